#pragma once
// The message history's scene for its tests and its benchmark: the layout "BackLog.txt" with its
// pictures in the pack "General/BackLog", the "System" pack with the voices and the face "G"
// drawn from the gothic face as a raster font, the caller's two pictures, and logs of every kind
// of entry.

#include <memory>
#include <string>

class CMessageLog;
class CSurface;

namespace backlog_test {

// "General\BackLog\BackLog.txt".
extern const char* const kLayoutPath;
// The layout: "Log" a clipping window of 690 x 400 at (40, 100) over a dim panel; a vertical
// Slider whose bar is 406 high (a travel of 400 with the head) and whose head is a 1-pixel middle
// stretched to its length with a 3-pixel bottom under it; the five buttons, the paging ones
// moving the slider, whose changes come back as "Update". Every entry notes its name; "Enter"
// fades the old picture out and ends after 320 ms, "Exit" after 50 ms.
extern const char* const kLayout;

// The "System" pack: no play declarations, the voices "Mio", "Ren" and "Sora" (whose name is
// empty), and the face "G"; the font definitions loaded. After the game screen runner is made,
// which writes a pack of its own.
void WriteSystemPack();
// The layout's pack with its pictures; without the overlay "back.png" when withOverlay is false.
// The image cache is emptied.
void WriteLayoutPack(bool withOverlay, const std::string& layout = kLayout);

// Adds the count of entries in a cycle of every kind: a title, two sentences, two lines of Mio,
// one of Ren, a sentence and a border.
void FillLog(CMessageLog& log, int count);

// The backdrop the caller hands over: a blue-to-orange scene with a darker ground.
std::unique_ptr<CSurface> Scene();
// The screen as it was: plain grey.
std::unique_ptr<CSurface> OldScreen();

}  // namespace backlog_test
