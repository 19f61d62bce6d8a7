// Channel specs: which channels a script names, running a sound action on them, and whether
// and for how long they stay busy.
#include "sound/channel_spec.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/sjis_string.h"
#include "script/values/script_errors.h"
#include "sound/sound_actions.h"
#include "sound/sound_system.h"

namespace {

constexpr int kSpecFileId = 20527;
constexpr int kLineBusyWhat = 339;
constexpr int kLineRestWhat = 406;
constexpr int kLineUnknownItem = 465;

// 0xFFFFFFFF: busy until a sound ends; above every other rest time.
constexpr unsigned kEndless = 0xFFFFFFFFu;

// The first table is matched against the entire item, the second against its start. Whole groups
// take no index, so their indexLine stays 0.
struct CSpecWord {
  const char* word;
  int kind;
  int indexLine;  // the fatal line of a malformed index after the prefix
};
// Whole groups first, then the prefixes in the order they are tried.
constexpr CSpecWord kWholeGroups[] = {
    {"*", CSoundSystem::kKindAll, 0}, {"BGM*", kSoundGroupBGM, 0},       {"SE*", kSoundGroupSE, 0},
    {"VOICE*", kSoundGroupVoice, 0},  {"SYSTEM*", kSoundGroupSystem, 0},
};
// No word here begins another, so the order decides nothing yet. A longer word that starts with an
// existing one would have to precede it, because a matched prefix with a bad index is fatal and
// does not fall through.
constexpr CSpecWord kPrefixes[] = {
    {"BGM", kSoundGroupBGM, 443},
    {"SE", kSoundGroupSE, 449},
    {"VOICE", kSoundGroupVoice, 455},
    {"SYSTEM", kSoundGroupSystem, 461},
};

// Counts on RaiseScriptInternalError not returning, as no value follows the default case;
// GetChannelRestTime does the same.
bool IsChannelBusy(CSoundChannel& channel, int what) {
  switch (what) {
    case CSoundSystem::kWhatAll:
      return channel.GetSound().IsPlaying() || channel.HasVolumeAction() ||
             channel.HasPanAction() || channel.HasFrequencyAction();
    case CSoundSystem::kWhatPlay: return channel.GetSound().IsPlaying();
    case CSoundSystem::kWhatVolume: return channel.HasVolumeAction();
    case CSoundSystem::kWhatPan: return channel.HasPanAction();
    case CSoundSystem::kWhatFrequency: return channel.HasFrequencyAction();
    default: RaiseScriptInternalError(kSpecFileId, kLineBusyWhat);
  }
}

// For kWhatAll a stopped channel with 300 left on volume and 500 on pan gives 500. For kWhatPlay a
// stopped channel still gives the rest of its volume action.
unsigned GetChannelRestTime(CSoundChannel& channel, int what) {
  const auto volume = static_cast<unsigned>(channel.GetVolumeActionRestTime());
  switch (what) {
    case CSoundSystem::kWhatAll:
      if (channel.GetSound().IsPlaying()) return kEndless;
      return std::max({volume, static_cast<unsigned>(channel.GetPanActionRestTime()),
                       static_cast<unsigned>(channel.GetFrequencyActionRestTime())});
    case CSoundSystem::kWhatPlay: return channel.GetSound().IsPlaying() ? kEndless : volume;
    case CSoundSystem::kWhatVolume: return volume;
    case CSoundSystem::kWhatPan: return static_cast<unsigned>(channel.GetPanActionRestTime());
    case CSoundSystem::kWhatFrequency:
      return static_cast<unsigned>(channel.GetFrequencyActionRestTime());
    default: RaiseScriptInternalError(kSpecFileId, kLineRestWhat);
  }
}

}  // namespace

// Empty text must stop here, because an empty item matches no word in ParseChannelSpec and is
// fatal.
CChannelSpec::CChannelSpec(const std::string& text) : m_text(text) {
  if (text.empty()) return;
  std::vector<std::string> items;
  SplitString(',', text, items);
  for (const std::string& item : items) {
    CChannelSpecItem parsed;
    ParseChannelSpec(item, parsed.kind, parsed.index);
    m_items.push_back(parsed);
  }
}

// "SE12" gives kSoundGroupSE with 12, "SE*" the same kind with -1. Whole groups must be tried
// first, or "SE*" would match the prefix "SE" and fail on its index. Matching is exact: lower case
// or a leading space is fatal.
void ParseChannelSpec(const std::string& item, int& kind, int& index) {
  for (const CSpecWord& whole : kWholeGroups) {
    if (item == whole.word) {
      kind = whole.kind;
      index = -1;
      return;
    }
  }
  for (const CSpecWord& prefix : kPrefixes) {
    const std::string word = prefix.word;
    if (item.compare(0, word.size(), word) != 0) continue;
    // A non-empty run of digits without a leading zero (but "0" itself).
    const std::string digits = item.substr(word.size());
    int value = 0;
    // Refuses "SE" for lacking an index and "SE01" for its leading zero, while "SE0" passes.
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0') ||
        !ParseUnsignedInt(digits, &value))
      RaiseScriptInternalError(kSpecFileId, prefix.indexLine);
    kind = prefix.kind;
    index = value;
    return;
  }
  RaiseScriptInternalError(kSpecFileId, kLineUnknownItem);
}

// Calls visit on the active group of the kind, or on those of all four kinds in turn, skipping
// null ones. A visit returning true ends the walk and becomes the result, so callers use it both
// as answer and as stop signal.
template <class Visit>
bool CSoundSystem::VisitKind(int kind, Visit visit) {
  if (kind != kKindAll) {
    CSoundGroup* group = ActiveGroup(kind);
    return group != nullptr && visit(*group);
  }
  for (const int each : {kSoundGroupBGM, kSoundGroupSE, kSoundGroupVoice, kSoundGroupSystem}) {
    CSoundGroup* group = ActiveGroup(each);
    if (group != nullptr && visit(*group)) return true;
  }
  return false;
}

void CSoundSystem::RunActionOnSpec(const std::string& spec, CInstructionRoot& instruction) {
  RunActionOnSpec(CChannelSpec(spec), instruction);
}

void CSoundSystem::RunActionOnSpec(const CChannelSpec& spec, CInstructionRoot& instruction) {
  const int category = instruction.GetCategory();
  // This range check is what justifies the cast below: instructions of other categories are
  // ignored silently, and each category within the range must belong to a CSoundAction.
  if (category < kCategorySoundImmediate || category > kCategorySoundFrequency) return;
  auto& action = static_cast<CSoundAction&>(instruction);
  for (const CChannelSpecItem& item : spec.GetItems())
    RunActionOnKind(item.kind, action, item.index);
}

void CSoundSystem::RunActionOnKind(int kind, CSoundAction& action, int index) {
  VisitKind(kind, [&](CSoundGroup& group) {
    if (index != -1) {
      group.RunAction(index, action);
    } else {
      // Without an index the action reaches just the channels ForEachChannel visits, whereas a
      // given index goes straight to RunAction.
      group.ForEachChannel(
          [&](int channelIndex, CSoundChannel&) { group.RunAction(channelIndex, action); });
    }
    // False keeps VisitKind going, so "*" reaches every active group.
    return false;
  });
}

// One busy item is enough; a spec without items is not busy.
bool CSoundSystem::IsBusy(const std::string& spec, int what) {
  const CChannelSpec parsed(spec);
  for (const CChannelSpecItem& item : parsed.GetItems()) {
    if (IsKindBusy(item.kind, item.index, what)) return true;
  }
  return false;
}

bool CSoundSystem::IsKindBusy(int kind, int index, int what) {
  return VisitKind(kind, [&](CSoundGroup& group) {
    if (index != -1) {
      CSoundChannel* channel = group.GetChannel(index);
      return channel != nullptr && IsChannelBusy(*channel, what);
    }
    bool busy = false;
    // ForEachChannel is given no way to stop early, so the short circuit spares the remaining
    // channels the check once one is busy.
    group.ForEachChannel(
        [&](int, CSoundChannel& channel) { busy = busy || IsChannelBusy(channel, what); });
    return busy;
  });
}

// The longest rest among the items wins: 200 for "BGM1" and 500 for "SE2" make 500 for "BGM1,SE2".
// An empty spec gives 0.
unsigned CSoundSystem::GetRestTime(const std::string& spec, int what) {
  unsigned longest = 0;
  const CChannelSpec parsed(spec);
  for (const CChannelSpecItem& item : parsed.GetItems()) {
    const unsigned rest = GetKindRestTime(item.kind, item.index, what);
    if (rest == kEndless) return kEndless;
    longest = std::max(longest, rest);
  }
  return longest;
}

// The result is gathered in longest across groups, not taken from VisitKind. A channel that
// GetChannel does not find adds nothing, and kEndless survives each max because no unsigned value
// exceeds it.
unsigned CSoundSystem::GetKindRestTime(int kind, int index, int what) {
  unsigned longest = 0;
  VisitKind(kind, [&](CSoundGroup& group) {
    if (index != -1) {
      CSoundChannel* channel = group.GetChannel(index);
      if (channel != nullptr) longest = std::max(longest, GetChannelRestTime(*channel, what));
    } else {
      group.ForEachChannel([&](int, CSoundChannel& channel) {
        longest = std::max(longest, GetChannelRestTime(channel, what));
      });
    }
    return longest == kEndless;  // an endless rest ends the walk
  });
  return longest;
}
