#pragma once

// Animated GIF files made in the test: every frame one solid colour, each with or without its own
// delay (a graphic control extension). The loaders read them from a `TempFile`.

#include <windows.h>

#include <string>
#include <vector>

#include "tests/vellum/support/image_fixtures.h"

namespace testing_support {

struct GifFrame {
  DWORD rgb;  // 0x00RRGGBB
  int delay;  // hundredths of a second; negative: the frame has no delay entry at all
};

// A GIF89a of up to four distinct colours.
std::string EncodeGif(int width, int height, const std::vector<GifFrame>& frames);

}  // namespace testing_support
