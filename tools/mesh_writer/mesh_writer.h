#pragma once
// Writes mesh object files: IFF chunks with big-endian numbers, in either form. The tests build
// their fixtures with it, and the demo its 3D object. Sizes are filled in when a chunk is closed,
// unless the writer is given one of its own.

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class CMeshWriter {
 public:
  void Id(const char* id) { m_bytes.append(id, 4); }
  void U1(unsigned value) { m_bytes.push_back(static_cast<char>(value & 0xFF)); }
  void U2(unsigned value) {
    U1(value >> 8);
    U1(value);
  }
  void I2(int value) { U2(static_cast<unsigned>(value) & 0xFFFF); }
  void U4(std::uint32_t value) {
    U2(value >> 16);
    U2(value);
  }
  void F4(float value) { U4(std::bit_cast<std::uint32_t>(value)); }
  void Vec(float x, float y, float z) { F4(x), F4(y), F4(z); }
  void S0(const std::string& text) {
    m_bytes.append(text);
    m_bytes.push_back('\0');
    if ((text.size() + 1) % 2 != 0) m_bytes.push_back('\0');
  }
  // An index of the newer form: two bytes below 0xFF00, else four with 0xFF in front.
  void VX(std::uint32_t index) {
    if (index < 0xFF00) {
      U2(index);
    } else {
      U4(index | 0xFF000000u);
    }
  }

  // A chunk (4-byte size) or sub-chunk (2-byte size); a declared size replaces the real one.
  void Open(const char* id, bool sub = false, std::int64_t declared = -1) {
    Id(id);
    m_open.push_back({m_bytes.size(), sub, declared});
    if (sub) {
      U2(0);
    } else {
      U4(0);
    }
  }
  void Close() {
    const COpen open = m_open.back();
    m_open.pop_back();
    const size_t start = open.at + (open.sub ? 2 : 4);
    const std::uint32_t size = open.declared >= 0
                                   ? static_cast<std::uint32_t>(open.declared)
                                   : static_cast<std::uint32_t>(m_bytes.size() - start);
    const int width = open.sub ? 2 : 4;
    for (int i = 0; i < width; ++i) {
      m_bytes[open.at + static_cast<size_t>(i)] =
          static_cast<char>(size >> (8 * (width - 1 - i)) & 0xFF);
    }
    if (open.declared < 0 && size % 2 != 0) U1(0);
  }

  // The FORM of a form type around what the test writes next.
  void Form(const char* type) {
    Open("FORM");
    Id(type);
  }
  void Points(std::initializer_list<float> xyz) {
    Open("PNTS");
    for (float value : xyz) F4(value);
    Close();
  }

  const std::string& Bytes() const { return m_bytes; }
  std::string& Bytes() { return m_bytes; }

 private:
  struct COpen {
    size_t at;
    bool sub;
    std::int64_t declared;
  };
  std::string m_bytes;
  std::vector<COpen> m_open;
};

// A mesh object of the newer form that holds only points, a thousand to a row along x, then up
// y: 12 bytes a point (a million make a 12 MB object).
inline std::string PointCloud(int points) {
  CMeshWriter w;
  w.Form("LWO2");
  w.Open("PNTS");
  for (int i = 0; i < points; ++i)
    w.Vec(static_cast<float>(i % 1000), static_cast<float>(i / 1000), 0);
  w.Close();
  w.Close();
  return w.Bytes();
}

// The corners of the cube of that half size about the origin (the unit cube by default) and its
// six quads (counter-clockwise seen from outside).
inline void CubePoints(CMeshWriter& w, float half = 1) {
  const float h = half;
  w.Points({-h, -h, -h, h, -h, -h, h, h, -h, -h, h, -h, -h, -h, h, h, -h, h, h, h, h, -h, h, h});
}
inline constexpr int kCubeFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};

// An LWOB object: the cube of surface "Red" (diffuse 0.8), then what the test adds to the
// polygons.
inline CMeshWriter LwobCube(const std::vector<std::vector<int>>& extra = {}, float half = 1) {
  CMeshWriter w;
  w.Form("LWOB");
  CubePoints(w, half);
  w.Open("SRFS");
  w.S0("Red");
  w.S0("Green");
  w.S0("Blue");
  w.Close();
  w.Open("POLS");
  for (const auto& face : kCubeFaces) {
    w.U2(4);
    for (int index : face) w.U2(static_cast<unsigned>(index));
    w.I2(1);
  }
  // Each extra row: the corners, then the surface number (and a detail count when negative).
  for (const auto& row : extra) {
    w.U2(static_cast<unsigned>(row.size() - 1));
    for (size_t i = 0; i + 1 < row.size(); ++i) w.U2(static_cast<unsigned>(row[i]));
    w.I2(row.back());
    if (row.back() < 0) w.U2(0);
  }
  w.Close();
  w.Open("SURF");
  w.S0("Red");
  w.Open("COLR", true);
  w.U1(255), w.U1(0), w.U1(0), w.U1(0);
  w.Close();
  w.Open("DIFF", true);
  w.I2(204);
  w.Close();
  w.Close();
  return w;
}
