/*
 * Measures the rectangles of log entries with the styles, wrap edge and no-break characters that
 * the history uses. The entry functions choose positions from what came before and unite the
 * parts; an entry that follows on starts its text at 4 instead of 22, as no gap or name is needed
 * above it.
 */
#include "game/data/log_layout.h"

#include "decor/core/rect_list.h"
#include "foundation/file_path.h"
#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"
#include "game/data/voice_table.h"
#include "text/decors/static_text.h"
#include "text/fonts/text_style.h"

namespace {

// Ruby size and offset of the measuring text: the StaticText's own defaults.
constexpr int kRubySize = 8;
constexpr int kRubyOffset = 0;

CIntRect MeasureText(int x, int y, const std::string& markup, int itemId) {
  CIntRect rect;
  MeasureStaticText(rect, x, y, markup, kLogTextRightEdge, LogItemStyle(itemId), kRubySize,
                    kRubyOffset, 0, &LogNoBreakCharacters());
  return rect;
}

CIntRect MeasurePicture(int x, int y, const char* path) {
  CIntRect rect;
  GetImageItemRect(rect, x, y, CFilePath(path));
  return rect;
}

}  // namespace

const std::set<std::string>& LogNoBreakCharacters() {
  static const std::set<std::string> characters = [] {
    // The set is built once, in Shift-JIS, from the UTF-8 literal.
    const std::string sjis =
        ShiftJisFromUtf8("、。，．・：；？！）］｝〕〉》」』】’”ー…‥,.:;!?)]}");
    std::set<std::string> set;
    for (size_t i = 0; i < sjis.size();) {
      // A lead byte takes the next byte with it, so a full-width mark becomes one two-byte string
      // and "," a one-byte string; a lead byte at the very end counts as one.
      const size_t length =
          IsSjisLeadByte(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
      set.insert(sjis.substr(i, length));
      i += length;
    }
    return set;
  }();
  return characters;
}

const CFontStyle& LogItemStyle(int itemId) {
  switch (itemId) {
    case kLogItemTitle: return kHistoryHeadingStyle;
    case kLogItemSentence: return kHistoryDimStyle;
    default: return kHistoryTextStyle;
  }
}

CIntRect MeasureTitleEntry(const std::string& markup) {
  CIntRect rect;
  UnionRect(rect, MeasureText(4, kLogTitleTextY, markup, kLogItemTitle),
            MeasurePicture(0, 50, kLogTitlePicture));
  return rect;
}

CIntRect MeasureSentenceEntry(const std::string& markup, bool followsSentence) {
  return MeasureText(26, followsSentence ? 4 : 22, markup, kLogItemSentence);
}

CIntRect MeasureVoicedEntry(const std::string& voiceId, const std::string& markup,
                            bool sameSpeaker) {
  const CVoiceEntry* speaker = VoiceTable().Find(voiceId);
  // This check comes first, so an id missing from the voice table gives the text at 0 even when
  // sameSpeaker is true.
  if (speaker == nullptr) return MeasureText(90, 0, markup, kLogItemVoiced);
  if (sameSpeaker) return MeasureText(90, 4, markup, kLogItemVoiced);
  const CIntRect text = MeasureText(90, 22, markup, kLogItemVoiced);
  if (speaker->name.empty()) return text;
  CIntRect rect;
  // The name and the text share the top 22 in separate columns, at 8 and 90, so the union covers
  // whichever reaches lower.
  UnionRect(rect, MeasureText(8, 22, speaker->name, kLogItemVoiced), text);
  return rect;
}

CIntRect MeasureBorderEntry() { return MeasurePicture(5, 22, kLogBorderPicture); }
