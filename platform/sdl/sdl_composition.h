#pragma once
// The composition window of the SDL backend. The input methods of the Linux desktop leave the
// text being composed to the program (SDL asks them for it), so the backend shows it itself, as
// a small window over the picture: the composition in the composition font, black on white,
// underlined, its top-left corner at the point the engine placed it. It is drawn in the client
// area's coordinates, with the picture, so that in full screen it is scaled with the picture.

#include <SDL.h>

#include <string>

#include "platform/input_method.h"

namespace platform::sdl {

class CSdlComposition {
 public:
  CSdlComposition() = default;
  CSdlComposition(const CSdlComposition&) = delete;
  CSdlComposition& operator=(const CSdlComposition&) = delete;

  void SetPoint(int x, int y);
  void SetFont(const CompositionFont& font);
  // The composition (UTF-8); empty hides the window.
  void SetText(const std::string& text);
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  const CompositionFont& GetFont() const { return m_font; }
  bool IsShown() const { return !m_text.empty(); }

  // Draws the window with the window's renderer, the client area's top-left at (0, top) of its
  // coordinates. The picture of the text is made again only when the text or the font changed.
  void Draw(SDL_Renderer* renderer, int top);
  // Frees the picture of the text; its owner calls it before the renderer goes.
  void Release();

 private:
  int m_x = 0;
  int m_y = 0;
  CompositionFont m_font;
  std::string m_text;  // Shift-JIS, what the font can draw of the composition
  SDL_Texture* m_texture = nullptr;
  int m_width = 0;
  int m_height = 0;
};

}  // namespace platform::sdl
