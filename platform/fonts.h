#pragma once
// The font files the program draws its own texts with.

namespace platform {

// Where Debian installs IPAGothic (package fonts-ipafont-gothic).
inline constexpr const char* kIpaGothicFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

}  // namespace platform
