/*
 * Draws the text being composed as a small texture copied over the window. The setters do no
 * drawing: a changed text or font frees the texture, and the next Draw builds it again. Moving the
 * point keeps it, as the position enters only at the final copy. Each Draw must get the renderer
 * that made the texture, unless Release came in between.
 */
#include "platform/sdl/sdl_composition.h"

#include <memory>
#include <vector>

#include "platform/fonts.h"
#include "platform/sjis_conversion.h"

namespace platform::sdl {
namespace {

// The height of a composition font that was never given (the system's default text size).
constexpr int kDefaultFontHeight = 16;
constexpr uint32_t kPaper = 0xFFFFFFFFu;
constexpr uint32_t kInk = 0xFF000000u;

}  // namespace

void CSdlComposition::Release() {
  if (m_texture != nullptr) SDL_DestroyTexture(m_texture);
  m_texture = nullptr;
}

void CSdlComposition::SetPoint(int x, int y) {
  m_x = x;
  m_y = y;
}

void CSdlComposition::SetFont(const CompositionFont& font) {
  if (font == m_font) return;
  m_font = font;
  Release();
}

void CSdlComposition::SetText(const std::string& text) {
  const std::string drawn = ShiftJisFromUtf8Dropping(text);
  // Compared after the conversion, so a UTF-8 change that leaves the Shift-JIS text the same keeps
  // the texture.
  if (drawn == m_text) return;
  m_text = drawn;
  Release();
}

void CSdlComposition::Draw(SDL_Renderer* renderer, int top) {
  if (m_text.empty() || renderer == nullptr) return;
  if (m_texture == nullptr) {
    FontRequest request;
    request.face = m_font.face;
    request.height = m_font.height > 0 ? m_font.height : kDefaultFontHeight;
    const std::unique_ptr<CFont> font = CFont::Create(request);
    // Nothing is cached on failure, so the next Draw tries again.
    if (font == nullptr) return;
    int width = 0;
    int height = 0;
    font->GetTextExtent(m_text, width, height);
    if (width <= 0 || height <= 0) return;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), kPaper);
    font->DrawText({pixels.data(), width, height, width}, 0, 0, m_text, kInk);
    // The composition's underline, dotted, on the cell's last row.
    uint32_t* underline = pixels.data() + static_cast<size_t>(height - 1) * width;
    // A width of 5 inks columns 0, 2 and 4.
    for (int x = 0; x < width; x += 2) underline[x] = kInk;
    m_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                  width, height);
    if (m_texture == nullptr) return;
    // The pitch is in bytes, four to a pixel: a row of 10 pixels takes 40.
    SDL_UpdateTexture(m_texture, nullptr, pixels.data(), width * 4);
    SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
    m_width = width;
    m_height = height;
  }
  // With top 20, the point (30, 40) lands at (30, 60).
  const SDL_Rect target{m_x, top + m_y, m_width, m_height};
  SDL_RenderCopy(renderer, m_texture, nullptr, &target);
}

}  // namespace platform::sdl
