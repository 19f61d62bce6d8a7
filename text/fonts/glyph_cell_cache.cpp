#include "text/fonts/glyph_cell_cache.h"

#include <list>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

struct CCell {
  std::string key;
  std::vector<std::uint32_t> pixels;
};

// Most recently used first; the map finds a key's place in the list. The map's keys are views of
// the cells' own keys, which stay where they are while their cells are kept.
struct CCells {
  std::list<CCell> order;
  std::unordered_map<std::string_view, std::list<CCell>::iterator> places;
  std::size_t bytes = 0;
};

CCells& Cells() {
  static CCells cells;
  return cells;
}

std::size_t BytesOf(const CCell& cell) { return cell.pixels.size() * sizeof(std::uint32_t); }

}  // namespace

const std::vector<std::uint32_t>* CGlyphCellCache::Find(const std::string& key) {
  CCells& cells = Cells();
  const auto found = cells.places.find(key);
  if (found == cells.places.end()) return nullptr;
  cells.order.splice(cells.order.begin(), cells.order, found->second);
  return &found->second->pixels;
}

void CGlyphCellCache::Store(std::string key, std::vector<std::uint32_t> pixels) {
  CCells& cells = Cells();
  cells.order.push_front(CCell{std::move(key), std::move(pixels)});
  cells.places[cells.order.front().key] = cells.order.begin();
  cells.bytes += BytesOf(cells.order.front());
  while (cells.bytes > kGlyphCellBudget && cells.order.size() > 1) {
    const CCell& oldest = cells.order.back();
    cells.bytes -= BytesOf(oldest);
    cells.places.erase(oldest.key);
    cells.order.pop_back();
  }
}

std::size_t CGlyphCellCache::GetCount() { return Cells().order.size(); }

void CGlyphCellCache::Clear() {
  CCells& cells = Cells();
  cells.order.clear();
  cells.places.clear();
  cells.bytes = 0;
}
