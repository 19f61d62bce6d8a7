/*
 * Bends a decor's picture or fill over a grid of nodes that moves from one map file's shape to
 * another's. Begin reads both maps, the second held to the size of the first, and Step follows the
 * eased progress and marks the decor for redrawing. Drawing and bounds share PlaceNodes, which
 * works out the node positions for the current progress and size and keeps them until either
 * changes. Each grid cell is then carried through the decor's transform and drawn as one quad.
 */
#include "actions/map_transform_action.h"

#include <algorithm>
#include <exception>
#include <string>

#include "decor/core/decor.h"
#include "decor/core/rect_list.h"
#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_reader.h"
#include "foundation/math2d.h"
#include "raster/quads.h"
#include "raster/surface.h"
#include "script/compiler/code_block.h"
#include "script/compiler/script_compiler.h"
#include "script/values/operator_table.h"
#include "script/values/script_errors.h"
#include "script/values/token_source.h"
#include "script/values/tokenizer.h"
#include "script/values/typed_literal.h"

namespace {

constexpr int kMapFileId = 20174;
// Each failure has its own line code, so a report tells which rule the map broke.
constexpr int kLineNoPicture = 194;
constexpr int kLineOpen = 280;
constexpr int kLineMapWord = 288;
constexpr int kLineSizeComma = 291;
constexpr int kLineTooFew = 296;
constexpr int kLineTooMany = 299;
constexpr int kLineOtherSize = 305;
constexpr int kLineOpenBrace = 309;
constexpr int kLinePointOpen = 315;
constexpr int kLinePointComma = 318;
constexpr int kLinePointClose = 321;
constexpr int kLineCloseBrace = 324;
constexpr int kLineTrailing = 326;
constexpr int kLineReadFailed = 331;

// One pixel in the 16.16 coordinates the quads take: 1.5 pixels become 98304.
constexpr double kFixedOne = 65536.0;
// How far from the picture a node may stand, in pixels: far beyond any picture, and near enough
// that the node's pixel rectangle and the cell arithmetic stay within the int range.
constexpr double kNodeReach = 1 << 20;

void Expect(CTokenSource& tokens, const char* symbol, int line) {
  if (tokens.ExpectSymbol(symbol) != kTokenSuccess) RaiseScriptSyntaxError(kMapFileId, line);
}

// Reads the word map, the columns, a comma, the rows, and then in braces one (x,y) pair per node,
// row by row with nothing between pairs. Anything after the closing brace is an error. A match,
// when given, fixes the size the grid must have.
void ReadGrid(CTokenizer& tokens, CMapGrid& grid, const CMapGrid* match) {
  std::string word;
  if (tokens.NextToken(word) != kTokenIdentifier || word != "map") {
    RaiseScriptSyntaxError(kMapFileId, kLineMapWord);
  }
  int columns = 0;
  int rows = 0;
  ParseSignedInteger(tokens, &columns);
  Expect(tokens, ",", kLineSizeComma);
  ParseSignedInteger(tokens, &rows);
  // Node spacing is divided by columns - 1 and rows - 1, so a side of one node would divide by
  // zero.
  if (columns < 2 || rows < 2) RaiseScriptSyntaxError(kMapFileId, kLineTooFew);
  // Checked before the grid is allocated: the size comes from outside.
  if (columns > kMaxMapSide || rows > kMaxMapSide) RaiseScriptSyntaxError(kMapFileId, kLineTooMany);
  // Both grids are read with the same node index, which holds only when their sides agree.
  if (match != nullptr && (columns != match->columns || rows != match->rows)) {
    RaiseScriptSyntaxError(kMapFileId, kLineOtherSize);
  }
  Expect(tokens, "{", kLineOpenBrace);
  grid.points.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  for (CIntPoint& point : grid.points) {
    Expect(tokens, "(", kLinePointOpen);
    ParseSignedInteger(tokens, &point.x);
    Expect(tokens, ",", kLinePointComma);
    ParseSignedInteger(tokens, &point.y);
    Expect(tokens, ")", kLinePointClose);
  }
  Expect(tokens, "}", kLineCloseBrace);
  if (!tokens.IsAtEnd()) RaiseScriptSyntaxError(kMapFileId, kLineTrailing);
  grid.columns = columns;
  grid.rows = rows;
}

// A node's pixel coordinate, truncated and kept within the reach.
int ClampedNode(double pixels) {
  // Clamped while still a double, so that far-off map values cannot reach the int arithmetic.
  return TruncToIntSaturated(std::clamp(pixels, -kNodeReach, kNodeReach));
}

// A 16.16 coordinate from a pixel one, saturated.
int ToFixed(double pixels) { return TruncToIntSaturated(pixels * kFixedOne); }

}  // namespace

// Starts from an empty grid, so nothing of an earlier map remains. An internal exception passes
// through as it is; another CException or a standard exception raised while reading becomes one
// script error with the read-failed code.
void ParseMapGrid(const char* text, int length, CMapGrid& grid, const CMapGrid* match) {
  grid = CMapGrid();
  try {
    CTokenizer tokens(text, length, true);
    COperatorTable operators;
    tokens.SetOperatorTable(operators);
    ReadGrid(tokens, grid, match);
  } catch (const CException_Internal&) {
    throw;  // a fatal report already shown
  } catch (const CException&) {
    RaiseScriptError(kMapFileId, kLineReadFailed, std::string());
  } catch (const std::exception&) {
    RaiseScriptError(kMapFileId, kLineReadFailed, std::string());
  }
}

void ReadMapFile(const CFilePath& file, CMapGrid& grid, const CMapGrid* match) {
  CFileReader reader;
  const int opened = reader.Open(file, false);
  // A result other than zero is a failed open, and its code goes into the load error.
  if (opened != 0) RaiseLoadError(kMapFileId, kLineOpen, static_cast<unsigned>(opened));
  ParseMapGrid(reader.GetData(), static_cast<int>(reader.GetSize()), grid, match);
}

CMapTransformAction::CMapTransformAction(const CFilePath& firstMap, const CFilePath& secondMap,
                                         unsigned timeMs, EaseFunction ease)
    : CTweenedPictureEffect(timeMs, ease), m_firstFile(firstMap), m_secondFile(secondMap) {}

// Takes over the base and the two paths only. The grids, placed nodes and decor are not copied, so
// a copy reads the files in its own Begin.
CMapTransformAction::CMapTransformAction(const CMapTransformAction& other)
    : CTweenedPictureEffect(other),
      m_firstFile(other.m_firstFile),
      m_secondFile(other.m_secondFile) {}

bool CMapTransformAction::Begin(CDecor& decor) {
  // A restarted action first lets go of the decor of its earlier run.
  End(decor);
  // Makes the placed nodes stale: the maps read below may differ even when progress and size are
  // the same as before.
  m_placedProgress = -1.0;
  m_decor = &decor;
  m_first = CMapGrid();
  m_second = CMapGrid();
  ReadMapFile(m_firstFile, m_first, nullptr);
  // Needs the first grid complete, as it sets the size.
  ReadMapFile(m_secondFile, m_second, &m_first);
  Step(decor, 0);
  return true;
}

void CMapTransformAction::Step(CDecor& decor, unsigned elapsedMs) {
  m_tween.Advance(elapsedMs);
  const double progress = GetProgress();
  // A step that leaves the progress unchanged asks for no redraw.
  if (progress == m_progress) return;
  decor.MarkDirty();
  m_progress = progress;
}

void CMapTransformAction::End(CDecor& decor) {
  m_decor = nullptr;
  CPictureEffect::End(decor);
}

// Does nothing while progress and size match the last call, so bounds and drawing in the same
// state share one computation. Otherwise it places every node and rebuilds the bounds.
void CMapTransformAction::PlaceNodes(int width, int height) {
  if (m_progress == m_placedProgress && width == m_placedWidth && height == m_placedHeight) return;
  m_placedProgress = m_progress;
  m_placedWidth = width;
  m_placedHeight = height;
  const int columns = m_first.columns;
  const int rows = m_first.rows;
  m_nodes.resize(m_first.points.size());
  m_nodeBounds = CIntRect();
  const double p = m_progress;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      const std::size_t k = static_cast<std::size_t>(i * columns + j);
      const CIntPoint from = m_first.points[k];
      const CIntPoint to = m_second.points[k];
      // The node's place in the undistorted picture, in whole pixels because the division is
      // between ints: width 100 with 4 columns gives 0, 33, 66 and 100.
      const double gx = j * width / (columns - 1);
      const double gy = i * height / (rows - 1);
      CIntPoint& node = m_nodes[k];
      // Map values are offsets from that place, blended by progress. With gx 50, from 10 and to
      // 30, the node stands at 60 at the start, 70 halfway and 80 at the end.
      node.x = ClampedNode(p * (double(to.x) - from.x) + gx + from.x);
      node.y = ClampedNode(p * (double(to.y) - from.y) + gy + from.y);
      // A node counts as one pixel wide and high, since a bare point would make an empty
      // rectangle.
      UnionRect(m_nodeBounds, m_nodeBounds, CIntRect(node.x, node.y, node.x + 1, node.y + 1));
    }
  }
}

// The decor's transform is applied here and not in PlaceNodes, so a decor that only moves or turns
// keeps its placed nodes.
void CMapTransformAction::MapCell(const CTransform2D& transform, int row, int column,
                                  CIntPoint out[4]) const {
  const int columns = m_first.columns;
  // Top left, top right, bottom right, bottom left: the order in which DrawPicture lists the
  // source corners. A change in one needs the same change in the other.
  const int corners[4][2] = {
      {row, column}, {row, column + 1}, {row + 1, column + 1}, {row + 1, column}};
  for (int i = 0; i < 4; ++i) {
    const CIntPoint node =
        m_nodes[static_cast<std::size_t>(corners[i][0] * columns + corners[i][1])];
    double p[2] = {double(node.x), double(node.y)};
    transform.TransformPoint(p);
    out[i] = CIntPoint(ToFixed(p[0]), ToFixed(p[1]));
  }
}

void CMapTransformAction::DrawPicture(CSurface& target, const CSurface& picture,
                                      const CTransform2D& transform, const CIntRect* srcRect,
                                      const CIntRect* clip, int blendMode, bool smooth,
                                      std::uint32_t) {
  // The cells sample the source rectangle where it lies in the picture, so a picture cut from a
  // sheet never shows its neighbours.
  const CIntRect source = srcRect != nullptr ? *srcRect : picture.GetBounds();
  const int sw = source.Width();
  const int sh = source.Height();
  // An empty source raises even before the action has begun, because this test comes first.
  if (sw <= 0 || sh <= 0) RaiseScriptInternalError(kMapFileId, kLineNoPicture);
  if (m_first.points.empty()) return;  // not begun
  PlaceNodes(sw, sh);
  // Truncated to the range 0 to 255: an alpha of 0.5 gives 127.
  const int opacity = static_cast<int>(transform.alpha * 255.0);
  const auto draw = smooth ? DrawTexturedQuadSmooth : DrawTexturedQuad;
  const int columns = m_first.columns;
  const int rows = m_first.rows;
  for (int r = 0; r + 1 < rows; ++r) {
    const int y0 = (source.top + r * sh / (rows - 1)) << 16;
    // One 16.16 step short of the next cell's start, so a cell does not sample the next one's
    // first row. With height 100 and 3 rows at top 0, the first cell runs from 0 to just under 50.
    const int y1 = ((source.top + (r + 1) * sh / (rows - 1)) << 16) - 1;
    for (int c = 0; c + 1 < columns; ++c) {
      // Uses the same whole-pixel division as PlaceNodes, so a cell with zero offsets lands where
      // its source lies.
      const int x0 = (source.left + c * sw / (columns - 1)) << 16;
      const int x1 = ((source.left + (c + 1) * sw / (columns - 1)) << 16) - 1;
      CIntPoint corners[4];
      MapCell(transform, r, c, corners);
      draw(target, corners[0], corners[1], corners[2], corners[3], clip, picture, CIntPoint(x0, y0),
           CIntPoint(x1, y0), CIntPoint(x1, y1), CIntPoint(x0, y1), opacity, blendMode);
    }
  }
}

void CMapTransformAction::DrawFill(CSurface& target, std::uint32_t colour,
                                   const CTransform2D& transform, int width, int height,
                                   const CIntRect* clip, int blendMode) {
  if (m_first.points.empty()) return;  // not begun
  PlaceNodes(width, height);
  // The colour's top byte is its own opacity, scaled by the transform's: 128 at alpha 0.5 gives
  // 64. It then replaces the old byte, with the lower three kept.
  const auto opacity = static_cast<std::uint32_t>((colour >> 24) * transform.alpha);
  if (opacity == 0) return;
  const std::uint32_t fill = opacity << 24 | (colour & 0x00FFFFFFu);
  for (int r = 0; r + 1 < m_first.rows; ++r) {
    for (int c = 0; c + 1 < m_first.columns; ++c) {
      CIntPoint corners[4];
      MapCell(transform, r, c, corners);
      FillQuad(target, corners[0], corners[1], corners[2], corners[3], clip, fill, blendMode);
    }
  }
}

// The bounds are in the picture's own pixels, before the decor's transform. They follow the nodes,
// so they may be larger or smaller than the picture; before Begin they are its plain rectangle.
void CMapTransformAction::GetBounds(int width, int height, CIntRect& out) {
  if (m_first.points.empty()) {
    out = CIntRect(0, 0, width, height);
    return;
  }
  PlaceNodes(width, height);
  out = m_nodeBounds;
}

// Only the paths are handed on. The maps are opened in Begin, so a missing or malformed file
// raises when the action starts, not while compiling. Without a time keyword the duration is 0.
void CompileMapTransformCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block) {
  std::string to;
  int time = 0;
  EaseFunction ease = easing::Linear;
  CFilePath first;
  CFilePath second;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"time", &time},
                                            {"step", &ease},
                                            {"begin", &first},
                                            {"end", &second}});
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(
      to, std::make_unique<CMapTransformAction>(first, second, static_cast<unsigned>(time), ease));
}
