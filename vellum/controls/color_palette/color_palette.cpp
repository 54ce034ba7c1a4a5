#include "vellum/controls/color_palette/color_palette.h"

#include <algorithm>
#include <climits>

#include "vellum/controls/color_palette/hsl_strips.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/markup/control_factory.h"
#include "vellum/core/render/render_engine.h"

namespace Vellum {
namespace {

// The side of the square a thumb image is drawn in, at 96 DPI.
constexpr int kThumbSquare = 8;

void RegisterColorPaletteFamily(CControlFactory& factory) {
  factory.RegisterControl(L"CColorPaletteUI", &CColorPaletteUI::CreateControl);
}

const CControlFamilyRegistrar kColorPaletteFamily(&RegisterColorPaletteFamily);

// The control's width and a point's offset from its edge, and their products with the hue and
// saturation scales, in 64 bits: a control and a point may lie anywhere in the integers.
long long WidthOf(const RECT& rect) { return static_cast<long long>(rect.right) - rect.left; }
long long OffsetOf(LONG point, LONG edge) { return static_cast<long long>(point) - edge; }
// A value of 0..top taken from an offset into an extent (extent > 0), held to 0..top.
int ValueAt(long long offset, long long extent, int top) {
  return static_cast<int>(std::max(0LL, std::min(offset * top / extent, static_cast<long long>(top))));
}

RECT SquareAround(int x, int y, int side) {
  return RECT{x - side / 2, y - side / 2, x - side / 2 + side, y - side / 2 + side};
}

}  // namespace

CColorPaletteUI::CColorPaletteUI() = default;

CColorPaletteUI::~CColorPaletteUI() {
  // The bitmap is put out of the DC first: a bitmap still selected cannot be deleted.
  if (memory_dc_ && replaced_bitmap_) SelectObject(memory_dc_, replaced_bitmap_);
  if (bitmap_) DeleteObject(bitmap_);
  if (memory_dc_) DeleteDC(memory_dc_);
}

CControlUI* CColorPaletteUI::CreateControl() { return new CColorPaletteUI(); }

const wchar_t* CColorPaletteUI::GetClass() const { return L"ColorPaletteUI"; }

LPVOID CColorPaletteUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"ColorPalette") == 0) return this;
  return CControlUI::GetInterface(name);
}

DWORD CColorPaletteUI::GetSelectColor() const {
  return 0xFF000000 | HslToRgb(hue_ / 360.0, saturation_ / 200.0, lightness_ / 200.0);
}

void CColorPaletteUI::SetPalletHeight(int height) {
  pallet_height_ = Bounded(height, kMaxControlExtent);
}

void CColorPaletteUI::SetBarHeight(int height) {
  bar_height_ = Bounded(height, 0, kMaxBarHeight);
}

void CColorPaletteUI::SetThumbImage(const wchar_t* image) {
  if (thumb_image_ == (image ? image : L"")) return;
  thumb_image_ = image;
  NeedUpdate();
}

void CColorPaletteUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  if (manager != manager_) {
    button_state_ &= ~static_cast<UINT>(UISTATE_CAPTURED);
    pallet_drag_ = false;
    bar_drag_ = false;
  }
  CControlUI::SetManager(manager, parent, init);
}

void CColorPaletteUI::DoInit() {
  if (memory_dc_) return;
  memory_dc_ = CreateCompatibleDC(manager_ ? manager_->GetPaintDC() : nullptr);
  if (!memory_dc_) return;
  bitmap_ = CRenderUI::Create32BitDib(memory_dc_, kPaletteBitmapWidth, -kPaletteBitmapHeight, &bits_);
  if (!bitmap_) {
    DeleteDC(memory_dc_);
    memory_dc_ = nullptr;
    return;
  }
  replaced_bitmap_ = SelectObject(memory_dc_, bitmap_);
  GetObjectW(bitmap_, sizeof(bitmap_info_), &bitmap_info_);
  // A palette placed before it was initialised gets its strips now rather than at the next move.
  UpdatePallet();
  UpdateBar();
}

void CColorPaletteUI::UpdatePallet() {
  if (!bits_) return;
  GdiFlush();
  FillPalletStrip(bits_, bitmap_info_.bmWidthBytes, saturation_);
}

void CColorPaletteUI::UpdateBar() {
  if (!bits_) return;
  GdiFlush();
  FillBarStrip(bits_, bitmap_info_.bmWidthBytes, bar_height_, hue_, lightness_);
}

int CColorPaletteUI::PalletPixels() const { return ScaleValue(pallet_height_); }

int CColorPaletteUI::BarPixels() const { return ScaleValue(bar_height_); }

void CColorPaletteUI::SetPos(RECT rect, bool invalidate) {
  if (!PlaceItself(rect, invalidate)) return;
  pallet_thumb_.x = static_cast<LONG>(item_rect_.left + WidthOf(item_rect_) * hue_ / 360);
  pallet_thumb_.y = static_cast<LONG>(item_rect_.top + static_cast<long long>(200 - lightness_) *
                                                           PalletPixels() / 200);
  UpdatePallet();
  UpdateBar();
}

void CColorPaletteUI::TakePalletPoint(POINT point) {
  const int pallet = PalletPixels();
  hue_ = ValueAt(OffsetOf(point.x, item_rect_.left), WidthOf(item_rect_), 360);
  lightness_ = 200 - ValueAt(OffsetOf(point.y, item_rect_.top), pallet, 200);
  pallet_thumb_.x = std::max(item_rect_.left, std::min(point.x, item_rect_.right));
  pallet_thumb_.y = static_cast<LONG>(std::max<long long>(
      item_rect_.top, std::min<long long>(point.y, static_cast<long long>(item_rect_.top) + pallet)));
}

void CColorPaletteUI::TakeBarPoint(POINT point) {
  saturation_ = ValueAt(OffsetOf(point.x, item_rect_.left), WidthOf(item_rect_), 200);
}

void CColorPaletteUI::DoEvent(TUIEvent& event) {
  // Unhandled events travel up to the parents first, whose handlers may remove or delete the
  // palette (a row that selects itself on a press).
  CControlWatchUI watch(this);
  CControlUI::DoEvent(event);
  if (watch.HasLeft()) return;

  const RECT& r = item_rect_;
  const POINT p = event.mouse_point;
  const long long pallet_bottom = static_cast<long long>(r.top) + PalletPixels();
  const long long bar_top = static_cast<long long>(r.bottom) - BarPixels();
  // A control squeezed to no width, or a pallet of no height, has no point to take a value from.
  const bool has_width = r.right > r.left;
  const bool has_pallet = has_width && PalletPixels() > 0;
  switch (event.type) {
    case UIEVENT_BUTTONDOWN:
      if (has_pallet && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < pallet_bottom) {
        TakePalletPoint(p);
        button_state_ |= UISTATE_CAPTURED;
        pallet_drag_ = true;
        bar_drag_ = false;
        UpdateBar();
      }
      if (has_width && p.x >= r.left && p.x < r.right && p.y >= bar_top && p.y < r.bottom) {
        bar_drag_ = true;
        pallet_drag_ = false;
        button_state_ |= UISTATE_CAPTURED;
        TakeBarPoint(p);
        UpdatePallet();
      }
      break;
    case UIEVENT_BUTTONUP:
      if (IsEnabled() && manager_) {
        CControlWatchUI watch(this);
        manager_->SendNotify(this, L"colorchanged", GetSelectColor(), 0);
        // The handler may have removed or deleted the palette.
        if (watch.HasLeft()) return;
      }
      button_state_ &= ~UISTATE_CAPTURED;
      pallet_drag_ = false;
      bar_drag_ = false;
      break;
    case UIEVENT_MOUSEMOVE:
      if ((button_state_ & UISTATE_CAPTURED) == 0) {
        pallet_drag_ = false;
        bar_drag_ = false;
      }
      // The pallet follows the mouse only inside it (its right and bottom edges included); the
      // bar follows it anywhere.
      if (pallet_drag_) {
        if (has_pallet && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= pallet_bottom) {
          TakePalletPoint(p);
          UpdateBar();
        }
      } else if (bar_drag_ && has_width) {
        TakeBarPoint(p);
        UpdatePallet();
      }
      break;
    default:
      return;
  }
  Invalidate();
}

void CColorPaletteUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (wcscmp(name, L"palletheight") == 0) {
    SetPalletHeight(ParseAttributeInt(value));
  } else if (wcscmp(name, L"barheight") == 0) {
    SetBarHeight(ParseAttributeInt(value));
  } else if (wcscmp(name, L"thumbimage") == 0) {
    SetThumbImage(value);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CColorPaletteUI::PaintBkColor(HDC dc) { PaintPallet(dc); }

void CColorPaletteUI::PaintPallet(HDC dc) {
  if (!memory_dc_) return;
  const RECT& r = item_rect_;
  // The platform takes the width as an int; a control within its bounds is far narrower.
  const int width = static_cast<int>(std::min<long long>(WidthOf(r), INT_MAX));
  // The strips' rows in the bitmap are as the skin gave them; on the screen they are scaled.
  const int pallet = PalletPixels();
  const int bar = BarPixels();
  const int saved = SaveDC(dc);
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchBlt(dc, r.left, r.top, width, pallet, memory_dc_, 0, 1, kPalletColumns, kPalletRows,
             SRCCOPY);
  StretchBlt(dc, r.left, r.bottom - bar, width, bar, memory_dc_, 0, kBarTopRow, kBarColumns,
             bar_height_, SRCCOPY);
  if (!thumb_image_.IsEmpty()) {
    const int side = ScaleValue(kThumbSquare);
    CRenderUI::DrawImageString(dc, manager_, SquareAround(pallet_thumb_.x, pallet_thumb_.y, side),
                               paint_rect_, thumb_image_.GetData());
    CRenderUI::DrawImageString(
        dc, manager_,
        SquareAround(static_cast<int>(r.left + WidthOf(r) * saturation_ / 200), r.bottom - bar / 2,
                     side),
        paint_rect_, thumb_image_.GetData());
  }
  RestoreDC(dc, saved);
}

}  // namespace Vellum
