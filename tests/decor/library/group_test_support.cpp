/*
 * Sets up scenes and pictures for decor tests: shown colour rectangles, a root linked to its
 * script context, and PNG bytes built row by row from a pixel function.
 */
#include "tests/decor/library/group_test_support.h"

namespace group_test {

std::vector<CIntRect> RunFrame(decor_test::CTestScreen& screen) {
  screen.root->PropagateTransform(CTransform2D());
  return screen.Frame();
}

CContextScreen::CContextScreen() {
  context.root = root.get();
  root->SetContext(&context);
}

CColor* AddColor(CDecor& parent, const std::string& path, int x, int y, int width, int height,
                 std::uint32_t colour, int orderKey) {
  // The order key comes third in the constructor, though last in this function's parameters.
  return decor_test::AddShown(parent, path, new CColor(x, y, orderKey, width, height, colour, 1));
}

picture_fixtures::Bytes MakeColourPng(int width, int height, bool alpha,
                                      const std::function<std::uint32_t(int, int)>& pixel) {
  picture_fixtures::SPngSpec spec;
  spec.width = width;
  spec.height = height;
  // PNG colour type 6 is RGBA and 2 is RGB, so this choice must match the bytes pushed per pixel
  // below.
  spec.colourType = alpha ? 6 : 2;
  for (int y = 0; y < height; ++y) {
    picture_fixtures::Bytes row;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t argb = pixel(x, y);
      // PNG wants red first and alpha last: 0x80FF2010 becomes FF 20 10, then 80 if alpha is set.
      row.push_back(static_cast<unsigned char>(argb >> 16));
      row.push_back(static_cast<unsigned char>(argb >> 8));
      row.push_back(static_cast<unsigned char>(argb));
      if (alpha) row.push_back(static_cast<unsigned char>(argb >> 24));
    }
    spec.rows.push_back(row);
  }
  return picture_fixtures::MakePng(spec);
}

}  // namespace group_test
