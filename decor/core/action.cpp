#include "decor/core/action.h"

#include "decor/core/decor.h"
#include "script/values/script_interfaces.h"

namespace {

struct SCategoryChannel {
  int category;
  int channel;
};

// The 3D decors run their own actions (categories 12 to 14) apart from the channels, but those
// wake the waits of the same channels.
constexpr SCategoryChannel kCategoryChannels[] = {
    {kCategoryPictureEffect, kChannelEffect},
    {kCategoryOpacity, kChannelOpaque},
    {kCategoryScale, kChannelZoom},
    {kCategoryPosition, kChannelMove},
    {kCategoryAngle, kChannelRotate},
    {kCategoryShowHidePreset, kChannelEffect},
    {kCategoryColor, kChannelEffect},
    {kCategoryTempo, kChannelTempo},
    // Only sub-stages take these; their tweens end as Effect actions for the waits.
    {kCategorySubStageValue, kChannelEffect},
    {kCategory3DPosition, kChannelMove},
    {kCategory3DScale, kChannelZoom},
    {kCategory3DRotation, kChannelRotate},
};

}  // namespace

int ChannelOfCategory(int category) {
  for (const SCategoryChannel& entry : kCategoryChannels) {
    if (entry.category == category) return entry.channel;
  }
  return 0;
}

void CAction::Execute(CDecor&) {}
std::unique_ptr<CAction> CAction::CloneAction() const { return nullptr; }
bool CAction::Begin(CDecor&) { return true; }
void CAction::Step(CDecor&, unsigned) {}
bool CAction::IsRunning() const { return false; }
unsigned CAction::GetRestTime() const { return 0; }

void CAction::End(CDecor& decor) {
  CExecutionContext* context = decor.GetContext();
  const int channel = ChannelOfCategory(GetCategory());
  if (context && channel != 0) context->NotifyWait(channel);
}

std::unique_ptr<CPictureEffect> CAction::ClonePictureEffect() const { return nullptr; }
std::unique_ptr<CPictureParameter> CAction::ClonePictureParameter() const { return nullptr; }

void TakePictureEffect(CDecor& decor, std::unique_ptr<CPictureEffect>& slot, CAction& request) {
  std::unique_ptr<CPictureEffect> copy = request.ClonePictureEffect();
  if (!copy) return;
  FinishAction(decor, slot);
  slot = std::move(copy);
  slot->Begin(decor);
  decor.MarkDirty();
  // The frames step the effect from here on.
  decor.NoteTicking();
}

std::unique_ptr<CAction> CAction::PrepareCreation(const std::string&, CDecor*&,
                                                  std::string&) const {
  return nullptr;
}
