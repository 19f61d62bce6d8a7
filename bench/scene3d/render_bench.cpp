// The software 3D renderer beside OSMesa (llvmpipe on one thread) on the same work: a textured
// model of 2,000 quads that turns one step per frame, built and drawn into an 800 x 600 picture
// in the flat and the smooth ("Glow") modes. OSMesa draws the same triangles with the same
// matrices: back faces culled, no depth test, alpha blending, nearest texels, one directional
// light over an ambient term. A second pair compares building alone: "Point" against "Flat" on
// a model of 5,000 vertices. After Google Benchmark's own table the program prints milliseconds
// per frame and their ratio. Each side's last frame must show the model: a side that drew
// (next to) nothing would time no work, so the program then says so and fails. Both sides draw on
// the calling thread alone, so the figures are processor time (run it pinned to one core).

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "foundation/file_path.h"
#include "foundation/pack_archive.h"
#include "platform/headless/headless_platform.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "scene3d/scene3d.h"
#include "tests/support/scratch_folders.h"
#include "tools/pack_writer/pack_writer.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kTextureSize = 64;
// The band of quads: kRings x kSegments quads around a torus.
constexpr int kRings = 40;
constexpr int kSegments = 50;
// The model for the build comparison: a grid of 5,000 vertices (50 x 100).
constexpr int kGridColumns = 100;
constexpr int kGridRows = 50;
// One step of the turn a frame, in radians.
constexpr double kTurnStep = 2 * std::numbers::pi / 4096;
constexpr double kFarZ = 1000;
// The fewest pixels a frame of the torus covers on either side; it covers tens of thousands.
constexpr int kMinDrawnPixels = 1000;
// The picture both sides clear to: opaque black (the same value in our pixels and OSMesa's BGRA).
constexpr std::uint32_t kClearColour = 0xFF000000u;

// Set when a side's frame showed no model; main then fails.
bool g_drewNothing = false;

// The frame, whose rows row(y) gives, must show the model: otherwise the benchmark stops with an
// error and the program fails at its end.
template <class Row>
void CheckDrawn(benchmark::State& state, const char* side, Row row) {
  int drawn = 0;
  for (int y = 0; y < kHeight; ++y) {
    const std::uint32_t* pixels = row(y);
    for (int x = 0; x < kWidth; ++x) drawn += pixels[x] != kClearColour ? 1 : 0;
  }
  if (drawn >= kMinDrawnPixels) return;
  std::fprintf(stderr, "%s drew %d pixels of the model, fewer than %d: its timing is void\n", side,
               drawn, kMinDrawnPixels);
  g_drewNothing = true;
  state.SkipWithError("the frame shows no model");
}

// A texture in a pack of its own, removed when the program ends.
class CTextureFile {
 public:
  CTextureFile() {
    CSurface texture;
    if (texture.Create(kTextureSize, kTextureSize) != 0) std::abort();
    for (int y = 0; y < kTextureSize; ++y) {
      for (int x = 0; x < kTextureSize; ++x) {
        const bool light = ((x / 8) + (y / 8)) % 2 == 0;
        texture.GetRow(y)[x] = light ? 0xFFE0C080u : 0xFF604020u;
      }
    }
    std::vector<unsigned char> png;
    if (EncodePng(texture, png) != 0) std::abort();
    CPackWriter writer(5);
    writer.AddMember("texture.png", std::string(png.begin(), png.end()), false);
    std::ofstream(m_folder.Path() / "Bench.dat", std::ios::binary) << writer.Build("Bench.dat");
    CPackArchive::ForgetIndexes();
    m_path = (m_folder.Path() / "Bench" / "texture.png").string();
    m_pixels.resize(static_cast<std::size_t>(kTextureSize * kTextureSize));
    for (int y = 0; y < kTextureSize; ++y) {
      for (int x = 0; x < kTextureSize; ++x)
        m_pixels[static_cast<std::size_t>(y * kTextureSize + x)] = texture.GetRow(y)[x];
    }
  }
  CTextureFile(const CTextureFile&) = delete;
  CTextureFile& operator=(const CTextureFile&) = delete;
  const std::string& Path() const { return m_path; }
  const std::vector<std::uint32_t>& Pixels() const { return m_pixels; }

 private:
  test_support::CScratchFolder m_folder{"velmora-render3d-bench"};
  std::string m_path;
  std::vector<std::uint32_t> m_pixels;
};

const CTextureFile* g_texture = nullptr;

// The torus of 2,000 quads, 300 units in front of the eye, and its texture coordinates.
struct CTorus {
  std::vector<CVector3> points;
  std::vector<double> u;
  std::vector<double> v;
  std::vector<int> quads;  // four corners each, wound as the renderer expects

  CTorus() {
    const double major = 120, minor = 50;
    for (int r = 0; r < kRings; ++r) {
      for (int s = 0; s < kSegments; ++s) {
        const double a = 2 * std::numbers::pi * r / kRings;
        const double b = 2 * std::numbers::pi * s / kSegments;
        points.emplace_back((major + minor * std::cos(b)) * std::cos(a), minor * std::sin(b),
                            (major + minor * std::cos(b)) * std::sin(a));
        u.push_back(static_cast<double>(r) / kRings);
        v.push_back(static_cast<double>(s) / kSegments);
      }
    }
    const auto at = [](int r, int s) { return (r % kRings) * kSegments + (s % kSegments); };
    for (int r = 0; r < kRings; ++r) {
      for (int s = 0; s < kSegments; ++s)
        quads.insert(quads.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1)});
    }
  }
};

const CTorus& Torus() {
  static const CTorus torus;
  return torus;
}

void SetCamera(CScene3D& scene) {
  scene.SetViewport(0, 0, kWidth, kHeight);
  scene.SetPerspective(0, kFarZ, std::numbers::pi / 2, static_cast<double>(kWidth) / kHeight);
  scene.SetLookAt(CVector3(0, 0, -1), CVector3(0, 0, 0), CVector3(0, 1, 0));
  scene.SetAmbientColour(0x808080);
  CVector3 light(-1, 1, -1);
  light.Normalize();
  scene.SetLightDirection(light);
}

CModel3D& AddTorus(CScene3D& scene, int mode) {
  const CTorus& torus = Torus();
  auto* model = new CModel3D;
  for (const CVector3& p : torus.points) model->AddVertex(p.x, p.y, p.z);
  model->AddSurface("Wood");
  CModelSurface& surface = model->GetSurface("Wood");
  surface.colour = 0xFFFFFFFFu;
  surface.diffuse = 0.8;
  surface.textured = true;
  model->SetTexture(0, CFilePath(g_texture->Path()));
  for (std::size_t q = 0; q < torus.quads.size(); q += 4) {
    CModelPolygon& polygon =
        model->AddQuad(torus.quads[q], torus.quads[q + 1], torus.quads[q + 2], torus.quads[q + 3]);
    for (int i = 0; i < 4; ++i) {
      polygon.u[i] = torus.u[static_cast<std::size_t>(torus.quads[q + i])];
      polygon.v[i] = torus.v[static_cast<std::size_t>(torus.quads[q + i])];
    }
  }
  model->RefreshVertexNormals();
  model->renderMode = mode;
  model->shown = true;
  model->position.Set(0, 0, 300);
  model->rotation.Set(0.5, 0, 0);
  scene.Root().AddChild(model);
  return *model;
}

void BM_OursFrame(benchmark::State& state, int mode) {
  CScene3D scene;
  SetCamera(scene);
  scene.ReserveLists();
  CModel3D& model = AddTorus(scene, mode);
  CSurface target;
  if (target.Create(kWidth, kHeight) != 0) std::abort();
  const auto frame = [&] {
    model.rotation.y += kTurnStep;
    target.FillRect(0xFF000000u, nullptr);
    scene.ClearLists();
    scene.Build();
    scene.Draw(target, nullptr);
    benchmark::DoNotOptimize(target.GetRow(kHeight / 2)[kWidth / 2]);
  };
  // One frame before timing, as on OSMesa's side.
  frame();
  for (auto _ : state) frame();
  CheckDrawn(state, "The software renderer", [&target](int y) { return target.GetRow(y); });
}

// The OSMesa context over a BGRA buffer, made once: llvmpipe on the calling thread alone.
class COsMesa {
 public:
  COsMesa() : m_buffer(static_cast<std::size_t>(kWidth * kHeight)) {
    setenv("LP_NUM_THREADS", "0", 1);
    m_context = OSMesaCreateContextExt(OSMESA_BGRA, 0, 0, 0, nullptr);
    if (m_context == nullptr ||
        !OSMesaMakeCurrent(m_context, m_buffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight))
      std::abort();
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // 90 degrees, the renderer's near plane at 1 unit from the eye.
    const double aspect = static_cast<double>(kWidth) / kHeight;
    glFrustum(-aspect, aspect, -1, 1, 1, kFarZ);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTextureSize, kTextureSize, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, g_texture->Pixels().data());
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat ambient[] = {0.5f, 0.5f, 0.5f, 1};
    const GLfloat diffuse[] = {0.8f, 0.8f, 0.8f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  }
  ~COsMesa() {
    glDeleteTextures(1, &m_texture);
    OSMesaDestroyContext(m_context);
  }
  COsMesa(const COsMesa&) = delete;
  COsMesa& operator=(const COsMesa&) = delete;
  // A row of the picture drawn last.
  const std::uint32_t* Row(int y) const { return m_buffer.data() + y * kWidth; }

 private:
  OSMesaContext m_context = nullptr;
  std::vector<std::uint32_t> m_buffer;
  GLuint m_texture = 0;
};

void BM_OsMesaFrame(benchmark::State& state, bool smooth) {
  static COsMesa context;
  const CTorus& torus = Torus();
  // The triangles of the quads (0, 1, 2) and (0, 2, 3) as arrays.
  std::vector<GLfloat> positions, normals, texels;
  std::vector<CVector3> vertexNormals(torus.points.size());
  for (std::size_t q = 0; q < torus.quads.size(); q += 4) {
    const CVector3& p0 = torus.points[static_cast<std::size_t>(torus.quads[q])];
    const CVector3& p1 = torus.points[static_cast<std::size_t>(torus.quads[q + 1])];
    const CVector3& p2 = torus.points[static_cast<std::size_t>(torus.quads[q + 2])];
    CVector3 n = (p1 - p0).Cross(p2 - p1);
    n.Normalize();
    for (int i = 0; i < 4; ++i) vertexNormals[static_cast<std::size_t>(torus.quads[q + i])] += n;
  }
  for (CVector3& n : vertexNormals) n.Normalize();
  for (std::size_t q = 0; q < torus.quads.size(); q += 4) {
    for (int corner : {0, 1, 2, 0, 2, 3}) {
      const auto index =
          static_cast<std::size_t>(torus.quads[q + static_cast<std::size_t>(corner)]);
      const CVector3& p = torus.points[index];
      const CVector3& n = vertexNormals[index];
      positions.insert(positions.end(), {GLfloat(p.x), GLfloat(p.y), GLfloat(p.z)});
      normals.insert(normals.end(), {GLfloat(-n.x), GLfloat(-n.y), GLfloat(-n.z)});
      texels.insert(texels.end(), {GLfloat(torus.u[index]), GLfloat(torus.v[index])});
    }
  }
  glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, positions.data());
  glNormalPointer(GL_FLOAT, 0, normals.data());
  glTexCoordPointer(2, GL_FLOAT, 0, texels.data());
  double turn = 0;
  const auto frame = [&] {
    turn += kTurnStep;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The eye at (0, 0, -1) looking along +z: a mirror in z turns the left-handed scene into
    // OpenGL's right-handed view.
    glScalef(1, 1, -1);
    glTranslatef(0, 0, 1);
    const GLfloat light[] = {-1, 1, -1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glTranslatef(0, 0, 300);
    glRotatef(static_cast<GLfloat>(turn * 180 / std::numbers::pi), 0, 1, 0);
    glRotatef(static_cast<GLfloat>(0.5 * 180 / std::numbers::pi), 1, 0, 0);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(positions.size() / 3));
    glFinish();
  };
  // One frame before timing: llvmpipe compiles the state's shaders on its first draw.
  frame();
  for (auto _ : state) frame();
  CheckDrawn(state, "OSMesa", [](int y) { return context.Row(y); });
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Building alone, without drawing: a grid of 5,000 vertices facing the eye.
void BM_BuildGrid(benchmark::State& state, int mode) {
  CScene3D scene;
  SetCamera(scene);
  scene.ReserveLists();
  auto* model = new CModel3D;
  for (int r = 0; r < kGridRows; ++r) {
    for (int c = 0; c < kGridColumns; ++c) model->AddVertex(c * 6 - 300, 150 - r * 6, 0);
  }
  for (int r = 0; r + 1 < kGridRows; ++r) {
    for (int c = 0; c + 1 < kGridColumns; ++c) {
      const int a = r * kGridColumns + c;
      model->AddQuad(a, a + 1, a + 1 + kGridColumns, a + kGridColumns);
    }
  }
  model->RefreshVertexNormals();
  model->AddSurface("Grey");
  model->GetSurface("Grey").colour = 0xFF808080u;
  model->GetSurface("Grey").diffuse = 0.8;
  model->renderMode = mode;
  model->shown = true;
  model->position.Set(0, 0, 300);
  scene.Root().AddChild(model);
  for (auto _ : state) {
    model->rotation.z += kTurnStep;
    scene.ClearLists();
    scene.Build();
    benchmark::DoNotOptimize(scene.GetDrawList().size());
  }
}

std::vector<CComparisonRow> RegisterAll() {
  benchmark::RegisterBenchmark("ours/flat", BM_OursFrame, kRender3DFlat)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ours/glow", BM_OursFrame, kRender3DGlow)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("osmesa/flat", BM_OsMesaFrame, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("osmesa/smooth", BM_OsMesaFrame, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("build/point", BM_BuildGrid, kRender3DPoint)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("build/flat", BM_BuildGrid, kRender3DFlat)
      ->Unit(benchmark::kMillisecond);
  return {{"2,000 textured quads, Flat", "ours/flat", "osmesa/flat"},
          {"2,000 textured quads, Glow", "ours/glow", "osmesa/smooth"}};
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  platform::headless::InstallHeadless();
  const CTextureFile texture;
  g_texture = &texture;
  const std::vector<CComparisonRow> rows = RegisterAll();
  CTimeKeepingReporter reporter(CTimeKeepingReporter::EClock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nA textured model of 2,000 quads turning a step a frame, 800 x 600, per frame:\n");
  PrintComparisonTable(reporter, rows, "OSMesa", 1e6, "milliseconds");
  std::printf("\nBuilding a 5,000-vertex grid, per frame:\n");
  PrintComparisonTable(reporter, {{"Point beside Flat", "build/point", "build/flat"}}, "Flat", 1e6,
                       "milliseconds");
  if (g_drewNothing) {
    std::fprintf(stderr, "\nA side drew no model (above): the comparison is void.\n");
    return 1;
  }
  return 0;
}
