#pragma once

// Bounds no real skin reaches, on the numbers that skins and callers give windows and controls. A
// number past its bound is held at the bound where it is stored, so that it never reaches an
// allocation, a loop or a drawing call as it is, and no rectangle that the layouts or the drawing
// build from it overflows an int, even scaled to twice its size. A number inside its bound is kept
// as given.

#include <windows.h>

#include <cmath>

namespace Vellum {

// A window side before DPI scaling.
constexpr int kMaxWindowExtent = 8192;
// A border's width and a corner's diameter.
constexpr int kMaxBorderExtent = 1024;
// A control's place in its parent ("pos"), either sign: far beyond any window, and far enough
// inside the integers that sizes taken between two places never overflow.
constexpr int kMaxPositionExtent = 1 << 20;
// A control's extents, either sign where the sign means something (a separator on the left):
// fixed, minimum and maximum sizes, item, thumb, drop-down, icon and check-box sizes, separator
// widths, line and step sizes. As far out as a place, so that a place and an extent, both at twice
// the scale, still add up inside the integers.
constexpr int kMaxControlExtent = 1 << 20;
// How far a layout reaches from the window's origin, either sign: children stacked one after
// another whose extents add up past it are piled at it, so that every place a layout computes, and
// every size taken between two of them, stays inside the integers however many children there are.
// Far beyond any window and any real scroll range.
constexpr int kMaxLayoutExtent = 1 << 29;
// Paddings, insets and gaps between children (text paddings among them), either sign.
constexpr int kMaxPaddingExtent = 8192;
// A font size, points or (negative) pixels.
constexpr int kMaxFontSize = 512;
// A floating control's place as a fraction of its parent's size, either sign: a thousand times the
// parent away, and a parent's extent times it still inside a 64-bit whole number.
constexpr double kMaxFloatFraction = 1024.0;

// `value` held within [low, high], and within [-limit, limit].
constexpr int Bounded(long long value, int low, int high) {
  return value < low ? low : value > high ? high : static_cast<int>(value);
}
constexpr int Bounded(long long value, int limit) { return Bounded(value, -limit, limit); }
// A place or a length that a layout sums up over its children, held within the layout's reach.
constexpr int LayoutBounded(long long value) { return Bounded(value, kMaxLayoutExtent); }
constexpr SIZE Bounded(SIZE size, int limit) {
  return SIZE{Bounded(size.cx, limit), Bounded(size.cy, limit)};
}
// A fraction held within [-limit, limit]. One that is no number (NaN, either infinity) is none: 0.
inline double BoundedFraction(double value, double limit) {
  if (!std::isfinite(value)) return 0.0;
  return value < -limit ? -limit : value > limit ? limit : value;
}
constexpr RECT Bounded(const RECT& rect, int limit) {
  return RECT{Bounded(rect.left, limit), Bounded(rect.top, limit), Bounded(rect.right, limit),
              Bounded(rect.bottom, limit)};
}

}  // namespace Vellum
