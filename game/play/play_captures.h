#pragma once
// The pictures the play screen takes of itself away from the screen: the scene without the menu
// layer for the message history, the scene with its texts (and then its frame) hidden for the hide
// screen, and the thumbnail a save stores.

class CDecor;
class CSurface;

// The screen's size.
inline constexpr int kCaptureWidth = 800;
inline constexpr int kCaptureHeight = 600;

// Draws the decor and its subtree, as they stand now, into the surface over (0, 0)-(800, 600).
// The decor lies at the origin of the screen (the root or one of its direct children).
void DrawTreeInto(CSurface& surface, CDecor& decor);
