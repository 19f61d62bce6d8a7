#pragma once
// The pictures the screen effects read from "General\Effect\", drawn in code: the tests pack them
// as the game would ship them, the benchmark draws with them and the demo packs them with its
// scenes. Each is a 24-bit BMP, the form the game's effect pictures take.

#include <string>
#include <utility>
#include <vector>

class CSurface;

// A 24-bit bottom-up BMP of the surface's colour channels.
std::string EncodeBmp24(const CSurface& picture);

// Archive member names (Shift-JIS) and BMP bytes of every fixed effect picture: "Snow.bmp",
// "Bubble.bmp" (8 frames of 16 x 16), "Light_Blue.bmp", "Noise.bmp" (16 tiles of 64 x 64) and
// the three scene pictures "地面.bmp", "雲海.bmp" and "星空.bmp".
std::vector<std::pair<std::string, std::string>> MakeEffectPictures();
