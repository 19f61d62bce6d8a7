#pragma once
// The layout the message log and the message history screen share: the item ids of the history's
// StaticText node with their text styles, and the measuring of an entry's items when the entry is
// recorded, so that the screen can scroll to any entry without laying the whole log out again.
// Each rectangle is relative to the entry's own origin; text wraps at the right edge 690.

#include <set>
#include <string>

#include "raster/geometry.h"

class CFontStyle;

// Item ids of the history node, which are also the kinds of the entries they show.
constexpr int kLogItemTitle = 100;     // a scene title
constexpr int kLogItemSentence = 101;  // a sentence
constexpr int kLogItemVoiced = 103;    // a speaker's name and line
// The right edge at which the history's text wraps.
constexpr int kLogTextRightEdge = 690;
// How far below an entry's origin a title's text starts: of all items the lowest, so no entry's
// measured rectangle starts further down.
constexpr int kLogTitleTextY = 61;
constexpr int kLogEntryDeepestTop = kLogTitleTextY;
// The pictures of a title's bar and of a new speaker's border.
constexpr const char* kLogTitlePicture = "General\\BackLog\\title.png";
constexpr const char* kLogBorderPicture = "General\\BackLog\\border.png";

// The characters that may hang past the right edge rather than open a line (closing brackets,
// stops, commas and marks, full-width and half-width), as Shift-JIS strings of one character:
// the history's text and the measuring of its entries both keep them on the line they end.
const std::set<std::string>& LogNoBreakCharacters();

// The style of an item id (size 22 white for titles, 18 grey for sentences, 18 white for voiced
// lines; face "G", no shadow, rim or emphasis).
const CFontStyle& LogItemStyle(int itemId);

// The title text at (4, 61), united with "General/BackLog/title.png" at (0, 50) when it exists.
CIntRect MeasureTitleEntry(const std::string& markup);
// The text at (26, 4) after another sentence, else at (26, 22).
CIntRect MeasureSentenceEntry(const std::string& markup, bool followsSentence);
// A speaker without an entry in the voice table: the text at (90, 0). Otherwise the same speaker
// as before: the text at (90, 4); a new one: the name (when not empty) at (8, 22) and the text
// at (90, 22).
CIntRect MeasureVoicedEntry(const std::string& voiceId, const std::string& markup,
                            bool sameSpeaker);
// "General/BackLog/border.png" at (5, 22).
CIntRect MeasureBorderEntry();
