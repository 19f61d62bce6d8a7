#pragma once
// The demo's data folder of the build that the window tests run (VELMORA_DEMO_DATA, which their
// targets set).

#include <string>

inline const std::string kDemoData = VELMORA_DEMO_DATA;
