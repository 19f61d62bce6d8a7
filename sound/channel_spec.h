#pragma once
// Channel specs: the channels a sound command or a sound wait names ("BGM1", "SE*", "*", comma
// lists), as the group kind and channel index of each item. A sound command parses its spec
// once, when it compiles, and runs its action on the parsed items.

#include <string>
#include <vector>

// One item of a channel spec: its group kind (1 for "*", every group) and channel index (-1 for
// every channel of the group).
struct CChannelSpecItem {
  int kind = 0;
  int index = -1;
};

class CChannelSpec {
 public:
  CChannelSpec() = default;
  // Parses every comma-separated item in order; a malformed item is a fatal "Internal Error".
  // An empty text names no channel.
  explicit CChannelSpec(const std::string& text);

  const std::string& GetText() const { return m_text; }
  const std::vector<CChannelSpecItem>& GetItems() const { return m_items; }

 private:
  std::string m_text;
  std::vector<CChannelSpecItem> m_items;
};

// One item of a channel spec; a malformed item is a fatal "Internal Error".
void ParseChannelSpec(const std::string& item, int& kind, int& index);
