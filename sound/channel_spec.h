#pragma once
// Channel specs: the channels a sound command or a sound wait names ("BGM1", "SE*", "*", comma
// lists), as the group kind and channel index of each item.

#include <string>

// One item of a channel spec: its group kind (1 for "*", every group) and channel index (-1 for
// every channel of the group). A malformed item is a fatal "Internal Error".
void ParseChannelSpec(const std::string& item, int& kind, int& index);
