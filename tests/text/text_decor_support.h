#pragma once
// What the suites of the typing text decors share: box-shaped raster glyphs and fonts made in
// the test, and a script context that records the text reports and the sounds.

#include <map>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "raster/geometry.h"
#include "tests/support/null_execution_context.h"
#include "tests/support/recording_sound.h"
#include "tools/raster_font_writer/raster_font_writer.h"

namespace text_fixture {

// A glyph `width` wide and `height` high, inked in its first `inked` columns.
inline CRasterGlyphBitmap Box(int width, int height, int inked) {
  CRasterGlyphBitmap glyph;
  glyph.width = static_cast<uint16_t>(width);
  glyph.widthPerPixel = static_cast<float>(width) / height;
  glyph.coverage.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < inked; ++x) glyph.coverage[static_cast<size_t>(y * width + x)] = 255;
  }
  return glyph;
}

// One size of a compact raster font: ascent 3/4 of the size, the glyphs given.
inline CRasterSizeSource BoxSize(int size, const std::map<unsigned, CRasterGlyphBitmap>& glyphs) {
  CRasterSizeSource source;
  source.size = static_cast<uint32_t>(size);
  for (CRasterClassRecord& record : source.classes) {
    record.ascent = static_cast<uint16_t>(size * 3 / 4);
    record.descent = static_cast<uint16_t>(size - size * 3 / 4);
    record.ascentPerPixel = 0.75f;
    record.descentPerPixel = 0.25f;
  }
  source.glyphs = glyphs;
  return source;
}

// A compact raster font of the sizes given.
inline std::string BoxFont(const std::vector<CRasterSizeSource>& sizes) {
  CRasterFontSource font;
  font.compact = true;
  font.sizes = sizes;
  return WriteRasterFont(font);
}

inline std::string BoxFont(int size, const std::map<unsigned, CRasterGlyphBitmap>& glyphs) {
  return BoxFont(std::vector<CRasterSizeSource>{BoxSize(size, glyphs)});
}

// What a script context hears from text decors.
class CTextReports : public velmora_test::CNullExecutionContext {
 public:
  CStageSound* GetSoundSystem() override { return &sound; }
  void OnTextLogged(const std::string& key, const std::string& markup, const CFilePath& voice,
                    bool bracketed, bool sameKey) override {
    log.push_back("logged " + key + " " + markup + " voice=" + voice.GetRawName() +
                  (bracketed ? " bracketed" : "") + (sameKey ? " same" : ""));
  }
  void OnTextBegin(CDecor*) override { log.push_back("begin"); }
  void OnTextEnd(CDecor*, const CIntPoint& end, int characters) override {
    log.push_back("end " + std::to_string(end.x) + "," + std::to_string(end.y) + " " +
                  std::to_string(characters));
  }
  void OnTextDecorRemoved(CDecor*) override { log.push_back("removed"); }

  std::vector<std::string> log;
  velmora_test::CRecordingSound sound;
};

}  // namespace text_fixture
