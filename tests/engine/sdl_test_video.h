// Shared by the SDL back-end tests: a video driver that needs no display, and pixel colours.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

namespace sdl_test {

// Points SDL at the "offscreen" (else "dummy") video driver, so the tests draw for real with
// the software renderer on any machine. Empty on success, else why neither driver works.
inline std::string UseHeadlessVideo() {
  std::string why;
  for (const char* driver : {"offscreen", "dummy"}) {
    SDL_setenv("SDL_VIDEODRIVER", driver, 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return {};
    }
    why += std::string(driver) + ": " + SDL_GetError() + "; ";
  }
  return "no headless SDL video driver: " + why;
}

struct Rgb {
  int r, g, b;
  bool Near(const Rgb& o, int tolerance = 3) const {
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
           std::abs(b - o.b) <= tolerance;
  }
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}
inline Rgb FromArgb(uint32_t p) {
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
          static_cast<int>(p & 0xFF)};
}

}  // namespace sdl_test
