// The comparator of idle_window_bench: the smallest SDL program that shows a picture, written as
// SDL's documentation shows it. An 800 x 600 window, the renderer SDL chooses, one streaming
// texture updated whole from the program's pixels, cleared, copied and presented every frame,
// 60 frames a second, until SIGTERM. The picture changes a little every frame, as a game's does.
#include <SDL.h>

#include <cstdint>
#include <vector>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("streaming texture", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 800, 600, 0);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer != nullptr ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STREAMING, 800, 600)
                          : nullptr;
  if (texture == nullptr) return 1;
  std::vector<uint32_t> pixels(800 * 600, 0xFF203040u);
  for (uint32_t frame = 0;; ++frame) {
    const Uint32 start = SDL_GetTicks();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 0;
      }
    }
    pixels[(frame * 7919u) % pixels.size()] = 0xFF000000u | frame;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), 800 * sizeof(uint32_t));
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    const Uint32 spent = SDL_GetTicks() - start;
    if (spent < 16) SDL_Delay(16 - spent);
  }
}
