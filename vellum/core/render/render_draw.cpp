// Bitmap and shape drawing: nine-grid images with tiling, hole and fade, GDI+ images, solid fills,
// gradients, lines and outlines.

#include <objidl.h>

#include <algorithm>
#include <climits>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include <gdiplus.h>

#include "vellum/core/base/ui_bounds.h"
#include "vellum/core/render/paint_pass.h"
#include "vellum/core/render/render_engine.h"
#include "vellum/core/render/render_internal.h"

namespace Vellum {

namespace {

bool IsEmptyArea(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

bool Intersects(const RECT& a, const RECT& b) {
  RECT common;
  return IntersectRect(&common, &a, &b) != FALSE;
}

// The memory DC a draw takes its bitmap from: the one the paint pass keeps for that bitmap while a
// pass is open, else one of its own for the time of the draw.
class SourceDC {
 public:
  SourceDC(HDC compatible_with, HBITMAP bitmap)
      : dc_(CPaintPassUI::KeptSourceDC(compatible_with, bitmap)) {
    if (dc_ != nullptr) return;
    dc_ = own_dc_ = CreateCompatibleDC(compatible_with);
    if (own_dc_ != nullptr) old_ = SelectObject(own_dc_, bitmap);
  }
  ~SourceDC() {
    if (own_dc_ == nullptr) return;
    if (old_ != nullptr) SelectObject(own_dc_, old_);
    DeleteDC(own_dc_);
  }
  SourceDC(const SourceDC&) = delete;
  SourceDC& operator=(const SourceDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HDC own_dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// The largest part that a control within its bounds asks for: its extent at twice the scale.
constexpr long long kMaxPartExtent = 2LL * kMaxControlExtent;

// Draws the parts of one nine-grid image, each only where it meets the paint rectangle.
class PartPainter {
 public:
  PartPainter(HDC dc, HDC source_dc, const RECT& paint, bool blend, BYTE fade)
      : dc_(dc), source_dc_(source_dc), paint_(paint), blend_(blend) {
    function_ = {AC_SRC_OVER, 0, fade, AC_SRC_ALPHA};
    alpha_blend_ = CRenderUI::GetAlphaBlend();
  }

  void Draw(const RECT& dest, const RECT& source) const {
    if (IsEmptyArea(dest) || IsEmptyArea(source) || !Intersects(dest, paint_)) return;
    const long long width = static_cast<long long>(dest.right) - dest.left;
    const long long height = static_cast<long long>(dest.bottom) - dest.top;
    // A larger part (from a rectangle that was not built of bounded numbers) goes to the platform
    // only as the piece that the paint rectangle shows, with its share of the source: the
    // platform's stretch code faults on parts near the integer limit.
    if (width > kMaxPartExtent || height > kMaxPartExtent) {
      DrawShownPiece(dest, source, width, height);
      return;
    }
    Blit(dest.left, dest.top, static_cast<int>(width), static_cast<int>(height), source);
  }

  // The centre, tiled: along x only the tiles are stretched to the centre's height, along y only
  // to its width, along both they keep their size. The last tile of a row or column is cropped.
  // A source centre without width or height has nothing to tile and is left out. Rows and
  // columns that the paint rectangle does not reach are not visited.
  void Tile(const RECT& dest, const RECT& source, bool xtiled, bool ytiled) const {
    const long long tile_width = static_cast<long long>(source.right) - source.left;
    const long long tile_height = static_cast<long long>(source.bottom) - source.top;
    if (tile_width <= 0 || tile_height <= 0 || IsEmptyArea(dest)) return;
    const long long step_x = xtiled ? tile_width : static_cast<long long>(dest.right) - dest.left;
    const long long step_y = ytiled ? tile_height : static_cast<long long>(dest.bottom) - dest.top;
    const long long end_y = std::min<long long>(dest.bottom, paint_.bottom);
    const long long end_x = std::min<long long>(dest.right, paint_.right);
    for (long long y = FirstStep(dest.top, paint_.top, step_y); y < end_y; y += step_y) {
      const long long part_height = std::min<long long>(step_y, dest.bottom - y);
      const long long source_height = ytiled ? part_height : tile_height;
      for (long long x = FirstStep(dest.left, paint_.left, step_x); x < end_x; x += step_x) {
        const long long part_width = std::min<long long>(step_x, dest.right - x);
        const long long source_width = xtiled ? part_width : tile_width;
        Draw(RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + part_width),
                  static_cast<LONG>(y + part_height)},
             RECT{source.left, source.top, static_cast<LONG>(source.left + source_width),
                  static_cast<LONG>(source.top + source_height)});
      }
    }
  }

 private:
  // The first step from `start` whose tile can reach `shown` (the paint rectangle's near edge).
  static long long FirstStep(long long start, long long shown, long long step) {
    return shown <= start ? start : start + (shown - start) / step * step;
  }

  void Blit(int x, int y, int width, int height, const RECT& source) const {
    const long long source_width = static_cast<long long>(source.right) - source.left;
    const long long source_height = static_cast<long long>(source.bottom) - source.top;
    // No bitmap is that large: such a source comes from numbers past any image.
    if (source_width > INT_MAX || source_height > INT_MAX) return;
    if (blend_) {
      alpha_blend_(dc_, x, y, width, height, source_dc_, source.left, source.top,
                   static_cast<int>(source_width), static_cast<int>(source_height), function_);
    } else {
      StretchBlt(dc_, x, y, width, height, source_dc_, source.left, source.top,
                 static_cast<int>(source_width), static_cast<int>(source_height), SRCCOPY);
    }
  }

  // One stretch along one axis: destination offsets [from, to) inside the part onto source
  // offsets [source_from, source_to).
  struct Span {
    long long from, to, source_from, source_to;
  };

  // How the shown offsets [shown_from, shown_to) of a part `extent` long, drawn from a source
  // `source_extent` long, are stretched along one axis. The source pixels that map onto them are
  // taken whole and stretched onto exactly the part's piece that they cover there, wider than
  // the shown one, which the clip then cuts: each source seam lands where it lands in the whole
  // part, whatever the paint rectangle. Where one source pixel covers more of the part than the
  // platform may be handed at once, each of the few pixels shown goes alone onto its shown piece.
  static std::vector<Span> Spans(long long shown_from, long long shown_to, long long extent,
                                 long long source_extent) {
    // Exact in unsigned 64-bit, the same on every machine: an offset inside the part or the
    // source and an extent are each below 2^32, so their product, rounded up, stays below 2^64.
    auto scaled = [](long long offset, long long to, long long from, bool round_up) {
      const unsigned long long product =
          static_cast<unsigned long long>(offset) * static_cast<unsigned long long>(to);
      const unsigned long long divisor = static_cast<unsigned long long>(from);
      return static_cast<long long>((round_up ? product + divisor - 1 : product) / divisor);
    };
    const long long source_from = scaled(shown_from, source_extent, extent, false);
    const long long source_to =
        std::max(scaled(shown_to, source_extent, extent, true), source_from + 1);
    const long long from = scaled(source_from, extent, source_extent, false);
    const long long to = std::min(scaled(source_to, extent, source_extent, true), extent);
    if (to - from <= kMaxPartExtent) return {Span{from, to, source_from, source_to}};
    std::vector<Span> spans;
    for (long long pixel = source_from; pixel < source_to; ++pixel) {
      const long long pixel_from = std::max(scaled(pixel, extent, source_extent, false), shown_from);
      const long long pixel_to = std::min(scaled(pixel + 1, extent, source_extent, false), shown_to);
      if (pixel_from < pixel_to) spans.push_back(Span{pixel_from, pixel_to, pixel, pixel + 1});
    }
    return spans;
  }

  // The piece of `dest` inside the paint rectangle, stretched from the source pixels that map onto
  // it as they map in the whole part.
  void DrawShownPiece(const RECT& dest, const RECT& source, long long width,
                      long long height) const {
    RECT shown;
    if (!IntersectRect(&shown, &dest, &paint_)) return;
    const long long source_width = static_cast<long long>(source.right) - source.left;
    const long long source_height = static_cast<long long>(source.bottom) - source.top;
    const std::vector<Span> columns =
        Spans(static_cast<long long>(shown.left) - dest.left,
              static_cast<long long>(shown.right) - dest.left, width, source_width);
    const std::vector<Span> rows =
        Spans(static_cast<long long>(shown.top) - dest.top,
              static_cast<long long>(shown.bottom) - dest.top, height, source_height);
    const int saved = SaveDC(dc_);
    if (saved == 0) return;
    IntersectClipRect(dc_, shown.left, shown.top, shown.right, shown.bottom);
    // Each source pixel covers hundreds of the part's at least: smoothing between them shows
    // nothing, and the platform's smoothing of a stretch that large shades pixels by where the
    // clip starts. Whole source pixels, as the blending call always stretches.
    SetStretchBltMode(dc_, COLORONCOLOR);
    for (const Span& row : rows) {
      for (const Span& column : columns) {
        Blit(static_cast<int>(dest.left + column.from), static_cast<int>(dest.top + row.from),
             static_cast<int>(column.to - column.from), static_cast<int>(row.to - row.from),
             RECT{static_cast<LONG>(source.left + column.source_from),
                  static_cast<LONG>(source.top + row.source_from),
                  static_cast<LONG>(source.left + column.source_to),
                  static_cast<LONG>(source.top + row.source_to)});
      }
    }
    RestoreDC(dc_, saved);
  }

  HDC dc_;
  HDC source_dc_;
  RECT paint_;
  bool blend_;
  BLENDFUNCTION function_{};
  AlphaBlendProc alpha_blend_ = nullptr;
};

Gdiplus::Color ToGdiplusColor(DWORD argb) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(argb)); }

// The parts of `area` that the DC's clip lets through, in device units; false when the clip cannot be
// read.
bool ClippedParts(HDC dc, const RECT& area, std::vector<RECT>* parts) {
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  if (clip == nullptr) return false;
  const int has_clip = GetClipRgn(dc, clip);
  if (has_clip == 1) {
    const DWORD size = GetRegionData(clip, 0, nullptr);
    std::vector<BYTE> data(size);
    auto* region = reinterpret_cast<RGNDATA*>(data.data());
    if (size >= sizeof(RGNDATAHEADER) && GetRegionData(clip, size, region) == size) {
      const RECT* rects = reinterpret_cast<const RECT*>(region->Buffer);
      for (DWORD i = 0; i < region->rdh.nCount; ++i) {
        RECT part = {};
        if (IntersectRect(&part, &rects[i], &area)) parts->push_back(part);
      }
    }
  } else if (has_clip == 0) {
    parts->push_back(area);
  }
  DeleteObject(clip);
  return has_clip != -1;
}

// Whether memory row 0 of the DIB is its top row. The header read back from a DIB section does not say
// so on every system (Wine reports a positive height for a top-down section), so GDI is asked where a
// pixel about to be filled lies: two markers go into the two candidate rows and are put back after.
bool RowZeroIsTop(HDC dc, DWORD* pixels, int width, int height, const std::vector<RECT>& parts) {
  for (const RECT& part : parts) {
    for (LONG y = part.top; y < part.bottom; ++y) {
      if (y == height - 1 - y) continue;  // the middle row is the same row either way
      DWORD& as_top = pixels[static_cast<size_t>(y) * width + part.left];
      DWORD& as_bottom = pixels[static_cast<size_t>(height - 1 - y) * width + part.left];
      const DWORD saved_top = as_top, saved_bottom = as_bottom;
      as_top = 0x000001;
      as_bottom = 0x000002;
      // No flush: the caller flushed GDI's pending drawing, and GDI reads the markers from memory.
      const COLORREF seen = GetPixel(dc, part.left, y);
      as_top = saved_top;
      as_bottom = saved_bottom;
      return seen == RGB(0, 0, 1);
    }
  }
  return true;  // only middle rows are filled: both answers write the same pixels
}

// The 32-bit DIB section selected into the DC, when the DC draws on it plainly (text mapping, no moved
// origin, so logical units are its pixels): its pixels and size. False otherwise.
struct PlainDib {
  DWORD* pixels;
  int width;
  int height;
};

bool PlainDibOf(HDC dc, PlainDib* out) {
  POINT viewport = {}, window = {};
  if (GetMapMode(dc) != MM_TEXT || GetGraphicsMode(dc) != GM_COMPATIBLE || !GetViewportOrgEx(dc, &viewport) ||
      !GetWindowOrgEx(dc, &window) || viewport.x != 0 || viewport.y != 0 || window.x != 0 || window.y != 0) {
    return false;
  }
  auto* bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
  DIBSECTION dib = {};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib) || dib.dsBm.bmBits == nullptr ||
      dib.dsBm.bmBitsPixel != 32 || dib.dsBmih.biCompression != BI_RGB) {
    return false;
  }
  out->pixels = static_cast<DWORD*>(dib.dsBm.bmBits);
  out->width = dib.dsBm.bmWidth;
  out->height = dib.dsBm.bmHeight < 0 ? -dib.dsBm.bmHeight : dib.dsBm.bmHeight;
  return true;
}

// Where a drawing straight into the DC's plain DIB (PlainDibOf) lands: the part of the wanted area on
// the bitmap, the parts of it that the DC's clip lets through (none: nothing to draw), and whether
// memory row 0 is the top row. False where the DC is not that plain case or its clip cannot be read.
struct DibArea {
  PlainDib dib = {};
  RECT area = {};
  std::vector<RECT> parts;
  bool top_down = true;

  // The pixels of row y of the bitmap, counted from its top.
  DWORD* Row(LONG y) const {
    return dib.pixels + static_cast<size_t>(top_down ? y : dib.height - 1 - y) * dib.width;
  }
};

bool ClippedDibArea(HDC dc, const RECT& wanted, DibArea* out) {
  if (!PlainDibOf(dc, &out->dib)) return false;
  const RECT surface = {0, 0, out->dib.width, out->dib.height};
  if (!IntersectRect(&out->area, &wanted, &surface)) return true;
  if (!ClippedParts(dc, out->area, &out->parts)) return false;
  if (out->parts.empty()) return true;
  GdiFlush();
  out->top_down = RowZeroIsTop(dc, out->dib.pixels, out->dib.width, out->dib.height, out->parts);
  return true;
}

// Writes an opaque colour straight into the 32-bit DIB section selected into the DC, within its clip:
// the pixels a GDI+ fill gives (alpha byte 0xFF), without building a GDI+ Graphics for each of the
// many backgrounds of a paint pass. False, with nothing drawn, wherever the DC is not that plain case.
bool FillOpaqueIntoDib(HDC dc, const RECT& rect, DWORD color) {
  DibArea target;
  if (!ClippedDibArea(dc, rect, &target)) return false;
  const DWORD value = color | 0xFF000000;
  for (const RECT& part : target.parts) {
    for (LONG y = part.top; y < part.bottom; ++y) {
      DWORD* row = target.Row(y);
      std::fill(row + part.left, row + part.right, value);
    }
  }
  return true;
}

// The pixels a GDI+ pen covers when it outlines a rectangle of one size: runs of a row, relative to
// the rectangle's top-left corner. An opaque pen without smoothing covers a pixel wholly or not at
// all, and the same pixels wherever the rectangle lies, so what GDI+ drew once for a size is written
// again at any place without asking GDI+, whose drawing of one outline costs more than the rows of
// text around it (a scroll bar's parts, a row's border: the same few sizes in every paint).
struct OutlineRun {
  int y;
  int left;
  int right;
};
using OutlineRuns = std::vector<OutlineRun>;

class OutlineCoverage {
 public:
  // Null where GDI+ cannot draw that outline or the rectangle is too large to keep.
  static std::shared_ptr<const OutlineRuns> Of(const RECT& rect, int pen_width, int style) {
    const long long width = static_cast<long long>(rect.right) - rect.left;
    const long long height = static_cast<long long>(rect.bottom) - rect.top;
    if (width < 1 || height < 1 || width * height > kMaxPixels || pen_width < 1 || pen_width > kMaxPenWidth) {
      return nullptr;
    }
    const Key key{static_cast<int>(width), static_cast<int>(height), pen_width, style};
    static std::mutex lock;
    static std::list<std::pair<Key, std::shared_ptr<const OutlineRuns>>> kept;  // most recent first
    {
      std::lock_guard<std::mutex> hold(lock);
      for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->first == key) {
          kept.splice(kept.begin(), kept, it);
          return it->second;
        }
      }
    }
    std::shared_ptr<const OutlineRuns> runs = Measure(key);
    if (runs == nullptr) return nullptr;
    std::lock_guard<std::mutex> hold(lock);
    kept.emplace_front(key, runs);
    if (kept.size() > kKept) kept.pop_back();
    return runs;
  }

 private:
  static constexpr long long kMaxPixels = 1 << 18;
  static constexpr int kMaxPenWidth = 64;
  static constexpr size_t kKept = 64;

  struct Key {
    int width;
    int height;
    int pen_width;
    int style;
    bool operator==(const Key& other) const {
      return width == other.width && height == other.height && pen_width == other.pen_width &&
             style == other.style;
    }
  };

  // Draws the outline on a cleared bitmap with room for the pen around it and reads back what it
  // covered.
  static std::shared_ptr<const OutlineRuns> Measure(const Key& key) {
    const int margin = key.pen_width + 2;
    const int width = key.width + 2 * margin;
    const int height = key.height + 2 * margin;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height, 0);
    {
      Gdiplus::Bitmap bitmap(width, height, width * 4, PixelFormat32bppARGB,
                             reinterpret_cast<BYTE*>(pixels.data()));
      Gdiplus::Graphics graphics(&bitmap);
      if (graphics.GetLastStatus() != Gdiplus::Ok) return nullptr;
      Gdiplus::Pen pen(Gdiplus::Color(0xFFFFFFFF), static_cast<Gdiplus::REAL>(key.pen_width));
      pen.SetAlignment(Gdiplus::PenAlignmentInset);
      pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(key.style));
      if (graphics.DrawRectangle(&pen, margin, margin, key.width - 1, key.height - 1) != Gdiplus::Ok) {
        return nullptr;
      }
    }
    auto runs = std::make_shared<OutlineRuns>();
    for (int y = 0; y < height; ++y) {
      const DWORD* row = pixels.data() + static_cast<size_t>(y) * width;
      for (int x = 0; x < width;) {
        if ((row[x] >> 24) == 0) {
          ++x;
          continue;
        }
        const int left = x;
        while (x < width && (row[x] >> 24) != 0) ++x;
        runs->push_back(OutlineRun{y - margin, left - margin, x - margin});
      }
    }
    return runs;
  }
};

// Draws an opaque outline through GDI+ straight into the pixels of the DC's 32-bit DIB section, within
// the DC's clip. A GDI+ drawing on a DC copies the area out and back on some systems, which costs a
// border many times what drawing it does; an opaque pen leaves the same pixels either way. False, with
// nothing drawn, wherever the DC is not that plain case.
bool DrawOpaqueRectIntoDib(HDC dc, const RECT& rect, int width, DWORD color, int style) {
  // Only the pixels around the outline are handed to GDI+, whose drawing takes time by the size of
  // what it draws on; a pen, however aligned, reaches no further out than its width.
  RECT reach = rect;
  InflateRect(&reach, width + 2, width + 2);
  DibArea target;
  if (!ClippedDibArea(dc, reach, &target)) return false;
  if (target.parts.empty()) return true;
  if (const std::shared_ptr<const OutlineRuns> runs = OutlineCoverage::Of(rect, width, style)) {
    const DWORD value = color | 0xFF000000;
    for (const OutlineRun& run : *runs) {
      const LONG y = rect.top + run.y;
      for (const RECT& part : target.parts) {
        const LONG left = std::max<LONG>(rect.left + run.left, part.left);
        const LONG right = std::min<LONG>(rect.left + run.right, part.right);
        if (y < part.top || y >= part.bottom || left >= right) continue;
        DWORD* row = target.Row(y);
        std::fill(row + left, row + right, value);
      }
    }
    return true;
  }
  const PlainDib& dib = target.dib;
  const RECT& area = target.area;
  const INT stride = dib.width * 4;
  BYTE* origin = reinterpret_cast<BYTE*>(target.Row(area.top) + area.left);
  Gdiplus::Bitmap pixels(area.right - area.left, area.bottom - area.top, target.top_down ? stride : -stride,
                         PixelFormat32bppARGB, origin);
  Gdiplus::Graphics graphics(&pixels);
  if (graphics.GetLastStatus() != Gdiplus::Ok) return false;
  graphics.TranslateTransform(static_cast<Gdiplus::REAL>(-area.left), static_cast<Gdiplus::REAL>(-area.top));
  Gdiplus::Region clip;
  clip.MakeEmpty();
  for (const RECT& part : target.parts) {
    clip.Union(Gdiplus::Rect(part.left, part.top, part.right - part.left, part.bottom - part.top));
  }
  graphics.SetClip(&clip);
  Gdiplus::Pen pen(Gdiplus::Color(static_cast<Gdiplus::ARGB>(color)), static_cast<Gdiplus::REAL>(width));
  pen.SetAlignment(Gdiplus::PenAlignmentInset);
  pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(style));
  return graphics.DrawRectangle(&pen, static_cast<INT>(rect.left), static_cast<INT>(rect.top),
                                static_cast<INT>(rect.right - rect.left - 1),
                                static_cast<INT>(rect.bottom - rect.top - 1)) == Gdiplus::Ok;
}

}  // namespace

void CRenderUI::DrawImage(HDC dc, HBITMAP bitmap, const RECT& dest, const RECT& paint,
                          const RECT& source, const RECT& corners, bool alpha, BYTE fade,
                          bool hole, bool xtiled, bool ytiled) {
  if (dc == nullptr || bitmap == nullptr) return;
  const SourceDC source_dc(dc, bitmap);
  if (source_dc.get() == nullptr) return;
  const int old_mode = SetStretchBltMode(dc, HALFTONE);
  POINT old_origin{};
  SetBrushOrgEx(dc, 0, 0, &old_origin);

  const bool blend = alpha || fade < 255;
  const bool no_corners =
      corners.left == 0 && corners.top == 0 && corners.right == 0 && corners.bottom == 0;
  // Extents and offsets in 64 bits: the destination may be any rectangle, however far its edges lie.
  auto extent = [](LONG from, LONG to) { return static_cast<long long>(to) - from; };
  if (!blend && no_corners && extent(dest.left, dest.right) == extent(source.left, source.right) &&
      extent(dest.top, dest.bottom) == extent(source.top, source.bottom)) {
    RECT visible;
    if (IntersectRect(&visible, &dest, &paint)) {
      // The visible piece lies inside the destination, whose extents are the source's: the
      // source offsets stay inside the source's own edges.
      BitBlt(dc, visible.left, visible.top, static_cast<int>(extent(visible.left, visible.right)),
             static_cast<int>(extent(visible.top, visible.bottom)), source_dc.get(),
             static_cast<int>(source.left + extent(dest.left, visible.left)),
             static_cast<int>(source.top + extent(dest.top, visible.top)), SRCCOPY);
    }
  } else {
    const PartPainter painter(dc, source_dc.get(), paint, blend, fade);
    // The parts' edges are held inside the integers: a part that a far destination would push
    // past them lies past every paint rectangle, and comes out empty.
    auto edge = [](long long value) { return static_cast<LONG>(Bounded(value, INT_MIN, INT_MAX)); };
    const RECT& c = corners;
    const RECT& d = dest;
    const RECT& s = source;
    // Edges a corner in from an outer edge, on the destination and on the source alike.
    auto in = [&edge](LONG outer, LONG corner) { return edge(static_cast<long long>(outer) + corner); };
    auto back = [&edge](LONG outer, LONG corner) { return edge(static_cast<long long>(outer) - corner); };
    if (!hole) {
      const RECT centre{in(d.left, c.left), in(d.top, c.top), back(d.right, c.right),
                        back(d.bottom, c.bottom)};
      const RECT centre_source{in(s.left, c.left), in(s.top, c.top), back(s.right, c.right),
                               back(s.bottom, c.bottom)};
      if (!IsEmptyArea(centre) && Intersects(centre, paint)) {
        if (xtiled || ytiled) {
          painter.Tile(centre, centre_source, xtiled, ytiled);
        } else {
          painter.Draw(centre, centre_source);
        }
      }
    }
    if (c.left > 0 && c.top > 0) {
      painter.Draw({d.left, d.top, in(d.left, c.left), in(d.top, c.top)},
                   {s.left, s.top, in(s.left, c.left), in(s.top, c.top)});
    }
    if (c.top > 0) {
      painter.Draw({in(d.left, c.left), d.top, back(d.right, c.right), in(d.top, c.top)},
                   {in(s.left, c.left), s.top, back(s.right, c.right), in(s.top, c.top)});
    }
    if (c.right > 0 && c.top > 0) {
      painter.Draw({back(d.right, c.right), d.top, d.right, in(d.top, c.top)},
                   {back(s.right, c.right), s.top, s.right, in(s.top, c.top)});
    }
    if (c.left > 0) {
      painter.Draw({d.left, in(d.top, c.top), in(d.left, c.left), back(d.bottom, c.bottom)},
                   {s.left, in(s.top, c.top), in(s.left, c.left), back(s.bottom, c.bottom)});
    }
    if (c.right > 0) {
      painter.Draw({back(d.right, c.right), in(d.top, c.top), d.right, back(d.bottom, c.bottom)},
                   {back(s.right, c.right), in(s.top, c.top), s.right, back(s.bottom, c.bottom)});
    }
    if (c.left > 0 && c.bottom > 0) {
      painter.Draw({d.left, back(d.bottom, c.bottom), in(d.left, c.left), d.bottom},
                   {s.left, back(s.bottom, c.bottom), in(s.left, c.left), s.bottom});
    }
    if (c.bottom > 0) {
      painter.Draw({in(d.left, c.left), back(d.bottom, c.bottom), back(d.right, c.right), d.bottom},
                   {in(s.left, c.left), back(s.bottom, c.bottom), back(s.right, c.right), s.bottom});
    }
    if (c.right > 0 && c.bottom > 0) {
      painter.Draw({back(d.right, c.right), back(d.bottom, c.bottom), d.right, d.bottom},
                   {back(s.right, c.right), back(s.bottom, c.bottom), s.right, s.bottom});
    }
  }

  SetBrushOrgEx(dc, old_origin.x, old_origin.y, nullptr);
  if (old_mode != 0) SetStretchBltMode(dc, old_mode);
}

void CRenderUI::DrawImageGdiplus(HDC dc, Gdiplus::Image* image, const RECT& dest,
                                 const RECT& paint, const RECT& source, bool /*alpha*/, BYTE fade,
                                 int rotate) {
  if (dc == nullptr || image == nullptr) return;
  Gdiplus::Graphics graphics(dc);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  graphics.SetClip(Gdiplus::Rect(paint.left, paint.top, paint.right - paint.left,
                                 paint.bottom - paint.top));
  Gdiplus::ImageAttributes attributes;
  Gdiplus::ImageAttributes* used_attributes = nullptr;
  if (fade < 255) {
    Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0},
                                    {0, 1, 0, 0, 0},
                                    {0, 0, 1, 0, 0},
                                    {0, 0, 0, fade / 255.0f, 0},
                                    {0, 0, 0, 0, 1}}};
    attributes.SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault,
                              Gdiplus::ColorAdjustTypeBitmap);
    used_attributes = &attributes;
  }
  if (rotate != 0) {
    const Gdiplus::REAL centre_x = (dest.left + dest.right) / 2.0f;
    const Gdiplus::REAL centre_y = (dest.top + dest.bottom) / 2.0f;
    graphics.TranslateTransform(centre_x, centre_y);
    graphics.RotateTransform(static_cast<Gdiplus::REAL>(rotate));
    graphics.TranslateTransform(-centre_x, -centre_y);
  }
  graphics.DrawImage(image,
                     Gdiplus::Rect(dest.left, dest.top, dest.right - dest.left,
                                   dest.bottom - dest.top),
                     source.left, source.top, source.right - source.left,
                     source.bottom - source.top, Gdiplus::UnitPixel, used_attributes);
  graphics.ResetTransform();
}

void CRenderUI::DrawColor(HDC dc, const RECT& rect, DWORD color) {
  if (dc == nullptr || (color >> 24) == 0) return;
  if ((color >> 24) == 0xFF && FillOpaqueIntoDib(dc, rect, color)) return;
  Gdiplus::Graphics graphics(dc);
  Gdiplus::SolidBrush brush(ToGdiplusColor(color));
  graphics.FillRectangle(&brush, static_cast<INT>(rect.left), static_cast<INT>(rect.top),
                         static_cast<INT>(rect.right - rect.left),
                         static_cast<INT>(rect.bottom - rect.top));
}

void CRenderUI::DrawGradient(HDC dc, const RECT& rect, DWORD from, DWORD to, bool vertical,
                             int steps) {
  if (dc == nullptr || IsEmptyArea(rect)) return;
  const BYTE alpha = static_cast<BYTE>(((from >> 24) + (to >> 24)) / 2);
  if (alpha == 0) return;

  // The platform's gradient fill computes every pixel of the rectangle it is given, shown or not:
  // a control far taller than the window (a long list's body) is drawn only where the DC shows
  // it, with the colours the whole gradient has there.
  const GradientFillProc gradient_fill = GetGradientFill();
  RECT part = rect;
  if (gradient_fill != nullptr) {
    RECT clip;
    const int clip_kind = GetClipBox(dc, &clip);
    if (clip_kind == NULLREGION) return;
    if (clip_kind != ERROR && !IntersectRect(&part, &rect, &clip)) return;
  }

  // A part past the integers' width comes only from a rectangle the DC did not clip: no device
  // shows that much.
  const long long wide_width = static_cast<long long>(part.right) - part.left;
  const long long wide_height = static_cast<long long>(part.bottom) - part.top;
  if (wide_width > INT_MAX || wide_height > INT_MAX) return;
  const int width = static_cast<int>(wide_width);
  const int height = static_cast<int>(wide_height);
  HDC target = dc;
  RECT area = part;
  HBITMAP offscreen = nullptr;
  HDC offscreen_dc = nullptr;
  HGDIOBJ old_bitmap = nullptr;
  if (alpha < 255) {
    // Drawn opaque into a bitmap of its own, then blended on with the mean alpha.
    BYTE* bits = nullptr;
    offscreen = Create32BitDib(dc, width, -height, &bits);
    offscreen_dc = offscreen != nullptr ? CreateCompatibleDC(dc) : nullptr;
    if (offscreen_dc == nullptr) {
      if (offscreen != nullptr) DeleteObject(offscreen);
      return;
    }
    old_bitmap = SelectObject(offscreen_dc, offscreen);
    target = offscreen_dc;
    area = RECT{0, 0, width, height};
  }

  if (gradient_fill != nullptr) {
    // Each end of the part drawn takes the colour the whole gradient has there.
    const LONGLONG start = vertical ? rect.top : rect.left;
    const LONGLONG length = (vertical ? rect.bottom : rect.right) - start;
    const LONGLONG ends[2] = {vertical ? part.top : part.left, vertical ? part.bottom : part.right};
    auto channel = [&](int end, int bit) {
      const LONGLONG a = static_cast<LONGLONG>((from >> bit) & 0xFF) << 8;
      const LONGLONG b = static_cast<LONGLONG>((to >> bit) & 0xFF) << 8;
      return static_cast<COLOR16>(a + (b - a) * (ends[end] - start) / length);
    };
    TRIVERTEX vertices[2] = {};
    const POINT corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
    for (int i = 0; i < 2; ++i) {
      vertices[i].x = corners[i].x;
      vertices[i].y = corners[i].y;
      vertices[i].Red = channel(i, 16);
      vertices[i].Green = channel(i, 8);
      vertices[i].Blue = channel(i, 0);
      vertices[i].Alpha = 0xFF00;
    }
    GRADIENT_RECT mesh = {0, 1};
    gradient_fill(target, vertices, 2, &mesh, 1,
                  vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
  } else {
    int shift = 1;
    if (steps >= 64) {
      shift = 6;
    } else if (steps >= 32) {
      shift = 5;
    } else if (steps >= 16) {
      shift = 4;
    } else if (steps >= 8) {
      shift = 3;
    } else if (steps >= 4) {
      shift = 2;
    }
    const int bands = 1 << shift;
    const int length = vertical ? area.bottom - area.top : area.right - area.left;
    for (int u = 0; u < bands; ++u) {
      auto mix = [&](int bit) {
        const int a = static_cast<int>((from >> bit) & 0xFF);
        const int b = static_cast<int>((to >> bit) & 0xFF);
        return static_cast<BYTE>((a * u + b * (bands - u)) >> shift);
      };
      const int near_edge = length * u / bands;
      const int far_edge = length * (u + 1) / bands;
      if (far_edge - near_edge < 1) continue;
      RECT band = area;
      if (vertical) {
        band.bottom = area.bottom - near_edge;
        band.top = area.bottom - far_edge;
      } else {
        band.right = area.right - near_edge;
        band.left = area.right - far_edge;
      }
      HBRUSH brush = CreateSolidBrush(RGB(mix(16), mix(8), mix(0)));
      if (brush != nullptr) {
        FillRect(target, &band, brush);
        DeleteObject(brush);
      }
    }
  }

  if (offscreen_dc != nullptr) {
    // The gradient itself is opaque, so the constant alpha alone gives the blend.
    const BLENDFUNCTION function = {AC_SRC_OVER, 0, alpha, 0};
    GetAlphaBlend()(dc, part.left, part.top, width, height, offscreen_dc, 0, 0, width, height,
                    function);
    SelectObject(offscreen_dc, old_bitmap);
    DeleteDC(offscreen_dc);
    DeleteObject(offscreen);
  }
}

void CRenderUI::DrawLine(HDC dc, const RECT& rect, int width, DWORD color, int style) {
  if (dc == nullptr) return;
  HPEN pen = CreatePen(style, width, ToColorRef(color));
  if (pen == nullptr) return;
  HGDIOBJ old_pen = SelectObject(dc, pen);
  POINT old_position{};
  MoveToEx(dc, rect.left, rect.top, &old_position);
  LineTo(dc, rect.right, rect.bottom);
  MoveToEx(dc, old_position.x, old_position.y, nullptr);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

void CRenderUI::DrawRect(HDC dc, const RECT& rect, int width, DWORD color, int style) {
  if (dc == nullptr) return;
  if ((color >> 24) == 0xFF && DrawOpaqueRectIntoDib(dc, rect, width, color, style)) return;
  Gdiplus::Graphics graphics(dc);
  Gdiplus::Pen pen(ToGdiplusColor(color), static_cast<Gdiplus::REAL>(width));
  pen.SetAlignment(Gdiplus::PenAlignmentInset);
  pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(style));
  graphics.DrawRectangle(&pen, static_cast<INT>(rect.left), static_cast<INT>(rect.top),
                         static_cast<INT>(rect.right - rect.left - 1),
                         static_cast<INT>(rect.bottom - rect.top - 1));
}

void CRenderUI::DrawRoundRect(HDC dc, const RECT& rect, int width, int corner_width,
                              int /*corner_height*/, DWORD color, int style) {
  DrawRoundRectPath(dc, rect.left, rect.top, rect.right - rect.left - 1,
                    rect.bottom - rect.top - 1, corner_width / 2, width, color, false, 0, style);
}

void CRenderUI::DrawRoundRectPath(HDC dc, int x, int y, int width, int height, int radius,
                                  int pen_width, DWORD pen_color, bool fill, DWORD fill_color,
                                  int dash_style) {
  if (dc == nullptr) return;
  Gdiplus::Graphics graphics(dc);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Gdiplus::GraphicsPath path;
  // Corners wider than the rectangle meet in its middle: a larger radius only gives the platform's
  // arc code numbers to overflow on.
  radius = std::min(radius, std::max(0, std::min(width, height) / 2));
  if (radius > 0) {
    const INT r = radius;
    const INT d = 2 * radius;
    path.AddLine(x + r, y, x + width - r, y);
    path.AddArc(x + width - d, y, d, d, 270, 90);
    path.AddLine(x + width, y + r, x + width, y + height - r);
    path.AddArc(x + width - d, y + height - d, d, d, 0, 90);
    path.AddLine(x + width - r, y + height, x + r, y + height);
    path.AddArc(x, y + height - d, d, d, 90, 90);
    path.AddLine(x, y + height - r, x, y + r);
    path.AddArc(x, y, d, d, 180, 90);
    path.CloseFigure();
  } else {
    // Arcs of no size are no arcs: a plain rectangle.
    path.AddRectangle(Gdiplus::Rect(x, y, width, height));
  }
  if (fill) {
    Gdiplus::SolidBrush brush(ToGdiplusColor((fill_color >> 24) != 0 ? fill_color : pen_color));
    graphics.FillPath(&brush, &path);
  }
  Gdiplus::Pen pen(ToGdiplusColor(pen_color), static_cast<Gdiplus::REAL>(pen_width));
  pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(dash_style));
  graphics.DrawPath(&pen, &path);
}

}  // namespace Vellum
