// Images named by a description or a name: placed inside the control's item rectangle, loaded
// through the window's paint manager and drawn with the bitmap drawing.

#include <algorithm>
#include <climits>

#include "vellum/core/base/dpi_scaler.h"
#include "vellum/core/base/ui_bounds.h"
#include "vellum/core/image/image_draw_info.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/render/paint_pass.h"
#include "vellum/core/render/render_engine.h"

namespace Vellum {

namespace {

bool Intersects(const RECT& a, const RECT& b) {
  RECT common;
  return IntersectRect(&common, &a, &b) != FALSE;
}

// Draws a loaded image's part (all 0: the whole image) into dest, where dest meets both the item
// and the paint rectangle.
void DrawLoaded(HDC dc, CPaintManagerUI* manager, const TUIImageInfo& image, const RECT& item,
                const RECT& paint, const RECT& dest, const RECT& source, const RECT& corners,
                BYTE fade, int rotate, bool gdiplus, bool hole, bool xtiled, bool ytiled) {
  RECT part = source;
  if (part.left == 0 && part.top == 0 && part.right == 0 && part.bottom == 0) {
    part = RECT{0, 0, image.width, image.height};
  }
  part.right = std::min(part.right, static_cast<LONG>(image.width));
  part.bottom = std::min(part.bottom, static_cast<LONG>(image.height));

  if (!Intersects(dest, item) || !Intersects(dest, paint)) return;

  const bool alpha = manager->IsLayered() ? true : image.has_alpha;
  if (gdiplus && image.gdiplus_image != nullptr) {
    CRenderUI::DrawImageGdiplus(dc, image.gdiplus_image, dest, paint, part, alpha, fade, rotate);
  } else {
    // An image already in the table without its GDI+ copy is drawn from its bitmap (unrotated)
    // rather than not at all.
    CRenderUI::DrawImage(dc, image.bitmap, dest, paint, part, corners, alpha, fade, hole, xtiled,
                         ytiled);
  }
}

}  // namespace

bool CRenderUI::DrawImageString(HDC dc, CPaintManagerUI* manager, const RECT& item,
                                const RECT& paint, const wchar_t* image, const wchar_t* modify,
                                HINSTANCE instance) {
  if (dc == nullptr || manager == nullptr) return false;
  // Drawn alone, the image still takes its memory DC from the window's pool.
  const CPaintPassUI pass(dc, manager->GetPaintDCPool());
  const TImageDrawInfo* info = manager->GetDrawInfo(image, modify);
  return DrawImageInfo(dc, manager, item, paint, info, instance);
}

bool CRenderUI::DrawImageInfo(HDC dc, CPaintManagerUI* manager, const RECT& item,
                              const RECT& paint, const TImageDrawInfo* info, HINSTANCE instance) {
  if (manager == nullptr || dc == nullptr || info == nullptr) return false;
  RECT dest = item;
  const RECT& written = info->dest;
  if (written.left != 0 || written.top != 0 || written.right != 0 || written.bottom != 0) {
    // A caller's own description may hold any numbers: the edges are summed in 64 bits and held
    // inside the integers, where one past them lies outside every paint rectangle anyway.
    auto at = [](LONG edge, LONG offset) {
      return static_cast<LONG>(Bounded(static_cast<long long>(edge) + offset, INT_MIN, INT_MAX));
    };
    dest.left = at(item.left, written.left);
    dest.top = at(item.top, written.top);
    dest.right = std::min(item.right, at(item.left, written.right));
    dest.bottom = std::min(item.bottom, at(item.top, written.bottom));
  }
  if (info->size.cx > 0 && info->size.cy > 0) {
    // The padding was scaled when the description was parsed; only the size is scaled here.
    const SIZE size = manager->GetDpiScaler()->Scale(info->size);
    dest = MakeImageDest(item, dest, size, info->align.GetData(), info->padding);
  }
  if (info->name.IsEmpty()) return false;
  const TUIImageInfo* image = manager->GetOrLoadImage(
      info->name.GetData(), info->res_type.IsEmpty() ? nullptr : info->res_type.GetData(),
      info->mask, false, info->gdiplus, instance);
  if (image == nullptr) return false;
  // The source and the corners are places in the image's pixels: scaled for the variant drawn for
  // the scale, as written for the plain image that stands in for a missing one.
  const bool plain = image->plain_stand_in;
  DrawLoaded(dc, manager, *image, item, paint, dest, plain ? info->written_source : info->source,
             plain ? info->written_corner : info->corner, info->fade, info->rotate, info->gdiplus,
             info->hole, info->xtiled, info->ytiled);
  return true;
}

bool CRenderUI::DrawImage(HDC dc, CPaintManagerUI* manager, const RECT& item, const RECT& paint,
                          const CUIString& name, const CUIString& type, const RECT& dest,
                          const RECT& source, const RECT& corners, DWORD mask, BYTE fade,
                          int rotate, bool gdiplus, bool hole, bool xtiled, bool ytiled,
                          HINSTANCE instance) {
  if (manager == nullptr || name.IsEmpty()) return false;
  TUIImageInfo* image =
      manager->GetOrLoadImage(name.GetData(), type.IsEmpty() ? nullptr : type.GetData(), mask,
                              false, gdiplus, instance);
  if (image == nullptr) return false;
  DrawLoaded(dc, manager, *image, item, paint, dest, source, corners, fade, rotate, gdiplus, hole,
             xtiled, ytiled);
  return true;
}

}  // namespace Vellum
