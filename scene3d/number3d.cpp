/*
 * Builds a row of textured quads, one for each digit position, and later only moves, remaps or
 * hides them. Start has the base class build and hang the mesh through BuildMesh, which fixes the
 * cell size, and then lets ShowValue place the digits, so BuildMesh must have run before a value
 * can be drawn. A "SetValue" message goes through the same ShowValue. The two methods share the
 * cell size and the rule that polygon k, with vertices 4k to 4k+3, belongs to position k counted
 * from the left.
 */
#include "scene3d/number3d.h"

#include <cstdlib>
#include <memory>

#include "raster/surface.h"
#include "scene3d/model3d.h"
#include "script/values/command_value.h"
#include "script/values/script_errors.h"

namespace {

// The 3D number's reports: a cell width or height that is neither an int nor "Auto".
constexpr int kNumberFileId = 20133;
constexpr int kLineCellWidth = 228;
constexpr int kLineCellHeight = 234;

constexpr const char* kAutoSize = "Auto";
constexpr double kNumber3dTextureEdge = 0.9999;
constexpr double kTexelMargin = 0.0001;

// Turns a size request into units; a bad request ends in the fatal report, so the function needs
// no return after it.
int CellExtent(const CVariant& request, int automatic, int line) {
  if (request.GetKind() == kKindInt) return request.GetInt();
  if (request.GetKind() == kKindString && request.GetString() == kAutoSize) return automatic;
  RaiseScriptInternalError(kNumberFileId, line);
}

// Writes the corners of quad k: top-left, top-right, bottom-right, bottom-left with y up, the
// row standing on y = 0; u from u0 to u1, v over the whole strip height.
void PlaceCell(CModel3D& model, int k, double x, double cw, double ch, double u0, double u1) {
  const int base = 4 * k;
  model.SetVertexPosition(base, x, 0, 0);
  model.SetVertexPosition(base + 1, x + cw, 0, 0);
  model.SetVertexPosition(base + 2, x + cw, ch, 0);
  model.SetVertexPosition(base + 3, x, ch, 0);
  CModelPolygon& quad = model.Polygons()[static_cast<std::size_t>(k)];
  // The quad lists its corners in the reverse of the vertex order, so entry 0 belongs to vertex
  // base + 3, the upper left one. That puts v = 0, the top row of the strip, at y = ch.
  const double u[4] = {u0, u1, u1, u0};
  const double v[4] = {0, 0, kNumber3dTextureEdge, kNumber3dTextureEdge};
  for (int i = 0; i < 4; ++i) {
    quad.u[i] = u[i];
    quad.v[i] = v[i];
  }
}

}  // namespace

C3DNumber::C3DNumber(int orderKey, int blendMode, bool smoothSampling, const CFilePath& strip,
                     const CVariant& cellWidth, const CVariant& cellHeight, int value,
                     int digitCount, bool fill, int align, int offset)
    : C3DMeshDecor(orderKey, CModel3D::kRenderDefault, blendMode, smoothSampling),
      m_strip(strip),
      m_widthRequest(cellWidth),
      m_heightRequest(cellHeight),
      m_digitCount(digitCount),
      m_fill(fill),
      m_value(value),
      m_align(align),
      m_offset(offset) {}

// The cell size and the prepared flag are copied too, but the base copies no node, so a clone
// builds its own mesh when started.
C3DNumber::C3DNumber(const C3DNumber& other) = default;

CDecor* C3DNumber::Clone() const { return new C3DNumber(*this); }

int C3DNumber::GetKind() const { return kDecor3DNumber; }

int C3DNumber::Prepare() {
  m_prepared = true;
  return 0;
}

void C3DNumber::Start() {
  if (!m_prepared) Prepare();
  // This creates the model; ShowValue would find none before it and would only store the number.
  C3DNode::Start();
  ShowValue(m_value);
}

void C3DNumber::ReceiveMessage(const CVariant& message) {
  if (message.GetKind() != kKindCommand) return;
  const CCommandValue& command = *message.GetCommand();
  if (command.GetName() != "SetValue") return;
  int value = 0;
  command.ReadParams({CParamSlot("value", &value)});
  ShowValue(value);
}

CNode3D* C3DNumber::BuildMesh() {
  // Held until it is complete: a bad size request ends the program from the middle.
  std::unique_ptr<CModel3D> model = NewModel();
  // The texture comes before the size requests because "Auto" is worked out from its width and
  // height.
  model->SetTexture(0, m_strip);
  AddPictureSurface(*model, "Image", 0xFFFFFFFFu, true);
  const CSurface* texture = model->GetTexture(0);
  const int stripWidth = texture != nullptr ? texture->GetWidth() : 0;
  const int stripHeight = texture != nullptr ? texture->GetHeight() : 0;
  // The division drops the remainder: a strip 205 wide gives cells 20 wide.
  m_cellWidth = CellExtent(m_widthRequest, stripWidth / 10, kLineCellWidth);
  m_cellHeight = CellExtent(m_heightRequest, stripHeight, kLineCellHeight);
  // Without a strip there is nothing to cut the cells from: every cell is 0 x 0.
  if (texture == nullptr) m_cellWidth = m_cellHeight = 0;
  const double cw = m_cellWidth, ch = m_cellHeight;
  const double u1 = stripWidth > 0 ? cw / stripWidth - kTexelMargin : 0;
  // The number of quads is fixed here; ShowValue indexes them by position and adds none.
  for (int k = 0; k < m_digitCount; ++k) {
    for (int i = 0; i < 4; ++i) model->AddVertex(0, 0, 0);
    CModelPolygon& quad = model->AddQuad(4 * k + 3, 4 * k + 2, 4 * k + 1, 4 * k);
    quad.normal.Set(0, 0, -1);
    quad.planeDistance = 0;
    PlaceCell(*model, k, k * cw, cw, ch, 0, u1);
  }
  model->RefreshVertexNormals();
  return model.release();
}

void C3DNumber::ShowValue(int value) {
  // Stored before the model is looked up, so a value set while the decor is stopped appears at the
  // next start.
  m_value = value;
  CModel3D* model = GetModel();
  if (model == nullptr) return;
  // Widened first, because the magnitude of the smallest int does not fit in an int.
  const long long magnitude = std::llabs(static_cast<long long>(value));
  const long long pitch = static_cast<long long>(m_cellWidth) + m_offset;
  // Starts at 1 so that zero counts as one digit.
  long long digits = 1;
  for (long long rest = magnitude; rest > 9; rest /= 10) ++digits;
  const long long spare = digits - m_digitCount;  // D - G
  const CSurface* texture = model->GetTexture(0);
  const double stripWidth = texture != nullptr ? texture->GetWidth() : 0;
  const double cw = m_cellWidth, ch = m_cellHeight;
  long long c = magnitude;
  // Runs from the units leftwards, c losing its last digit each time: 42 in five positions puts 2
  // in position 4 and 4 in position 3, then c is 0. With more digits than positions, only the
  // lowest ones are shown.
  for (int i = m_digitCount - 1; i >= 0; --i, c /= 10) {
    CModelPolygon& quad = model->Polygons()[static_cast<std::size_t>(i)];
    // The last position stays on even when c is 0, so the value 0 still shows a digit.
    quad.enabled = c != 0 || i == m_digitCount - 1 || m_fill;
    if (!quad.enabled) continue;
    long long x = 0;
    if (m_align == kAlignRight || m_fill) {
      x = i * pitch;
    } else if (m_align == kAlignLeft) {
      x = (i + spare) * pitch;
    } else if (m_align == kAlignCenter) {
      // Moves the left-aligned place by half the unused width. For 42 in five positions with pitch
      // 20, spare is -3, so the digits stand at 30 and 50, in the middle of a row 100 wide.
      x = (i + spare) * pitch - (pitch * spare) / 2;
    }
    // Digit 7 with cells 20 wide in a strip of 200 takes u from 0.7 to 0.7999; the margin keeps
    // sampling out of the digit 8 beside it.
    const double d = static_cast<double>(c % 10);
    const double u0 = stripWidth > 0 ? d * cw / stripWidth : 0;
    const double u1 = stripWidth > 0 ? (d + 1) * cw / stripWidth - kTexelMargin : 0;
    PlaceCell(*model, i, static_cast<double>(x), cw, ch, u0, u1);
  }
  Invalidate3D();
}
