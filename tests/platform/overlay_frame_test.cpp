// The menus' and dialogs' frames come out the same on every processor: ImGui measures the
// normals its lines and soft rims are laid along with the processor's approximate reciprocal
// square root, so another maker's processor puts their corners a ten-thousandth of a pixel
// elsewhere. Drawn by SDL's software renderer, a frame whose corners lie a hair either way shows
// the same pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "backends/imgui_impl_sdlrenderer.h"
#include "imgui.h"
#include "platform/sdl/sdl_dialogs.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 96;

// The frame's corners each moved by (dx, dy), drawn on a cleared picture; its pixels.
std::vector<uint32_t> Draw(SDL_Renderer* renderer, SDL_Surface* picture, ImDrawData& data,
                           const std::vector<std::vector<ImDrawVert>>& corners, float dx,
                           float dy) {
  for (int list = 0; list < data.CmdListsCount; ++list) {
    ImVector<ImDrawVert>& vertices = data.CmdLists[list]->VtxBuffer;
    for (int i = 0; i < vertices.Size; ++i) {
      vertices[i].pos.x = corners[list][i].pos.x + dx;
      vertices[i].pos.y = corners[list][i].pos.y + dy;
    }
  }
  SDL_SetRenderDrawColor(renderer, 0xF0, 0xF0, 0xF0, 0xFF);
  SDL_RenderClear(renderer);
  platform::sdl::RenderOverlayFrame(data);
  SDL_RenderPresent(renderer);
  const auto* pixels = static_cast<const uint32_t*>(picture->pixels);
  return std::vector<uint32_t>(pixels, pixels + kWidth * kHeight);
}

TEST(OverlayFrame, CornersAHairOffShowTheSamePixels) {
  SDL_Surface* picture =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(picture, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(picture);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  ImGuiContext* context = ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::GetIO().DisplaySize = ImVec2(kWidth, kHeight);
  ImGui_ImplSDLRenderer_Init(renderer);
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui::NewFrame();
  // A dialog's one-pixel borders as ImGui lays them, its smoothed lines as the style has them:
  // a frame on the pixels' middles, a title's separator on their edges, a check mark.
  ImDrawList* list = ImGui::GetForegroundDrawList();
  const ImU32 border = IM_COL32(0, 0, 0, 77);
  list->AddRect(ImVec2(8, 8), ImVec2(152, 88), border, 0.0f, 0, 1.0f);
  list->AddLine(ImVec2(9, 30), ImVec2(151, 30), border, 1.0f);
  const ImVec2 check[] = {ImVec2(20.3f, 50.7f), ImVec2(26.1f, 56.4f), ImVec2(37.8f, 43.2f)};
  list->AddPolyline(check, 3, IM_COL32(66, 150, 250, 255), 0, 2.6f);
  ImGui::Render();
  ImDrawData& data = *ImGui::GetDrawData();
  std::vector<std::vector<ImDrawVert>> corners;
  for (int i = 0; i < data.CmdListsCount; ++i) {
    const ImVector<ImDrawVert>& vertices = data.CmdLists[i]->VtxBuffer;
    corners.emplace_back(vertices.begin(), vertices.end());
  }

  const std::vector<uint32_t> placed = Draw(renderer, picture, data, corners, 0.0f, 0.0f);
  struct Hair {
    float dx;
    float dy;
  };
  // Each way along each axis, several times the largest error the approximation makes.
  constexpr Hair kHairs[] = {{3e-4f, 0.0f},  {-3e-4f, 0.0f},  {0.0f, 3e-4f},
                             {0.0f, -3e-4f}, {3e-4f, -3e-4f}, {-3e-4f, 3e-4f}};
  for (const Hair& hair : kHairs) {
    const std::vector<uint32_t> moved = Draw(renderer, picture, data, corners, hair.dx, hair.dy);
    int differing = 0;
    for (size_t i = 0; i < placed.size(); ++i) differing += placed[i] != moved[i] ? 1 : 0;
    EXPECT_EQ(differing, 0) << "corners moved by " << hair.dx << ", " << hair.dy;
  }
  // The frame was drawn at all.
  int drawn = 0;
  for (const uint32_t pixel : placed) drawn += (pixel & 0xFFFFFFu) != 0xF0F0F0u ? 1 : 0;
  EXPECT_GT(drawn, 400);

  ImGui_ImplSDLRenderer_Shutdown();
  ImGui::DestroyContext(context);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(picture);
}

}  // namespace
