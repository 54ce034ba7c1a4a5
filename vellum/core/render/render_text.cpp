// Plain text drawing through GDI or GDI+, and text measuring.

#include <objidl.h>

#include <algorithm>
#include <cwchar>

#include <gdiplus.h>

#include "vellum/core/base/ui_bounds.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/render/paint_pass.h"
#include "vellum/core/render/render_engine.h"
#include "vellum/core/render/render_internal.h"

namespace Vellum {

namespace {

// The procedure every GDI text draw in DrawText goes through; SetDrawTextProc swaps it, so
// whatever is set receives the device context, text, count, rectangle and style.
DrawTextProc g_draw_text = ::DrawTextW;

// A measured extent from GDI+, whole pixels within the layout's reach: a float past the integers,
// or no number at all, has no whole value to convert to.
LONG MeasuredExtent(Gdiplus::REAL extent) {
  // The comparison is negated so that NaN, for which every comparison is false, lands here too:
  // NaN, 0 and -3.5 all give 0.
  if (!(extent > 0.0f)) return 0;
  // Infinity, or for example 1e12, gives kMaxLayoutExtent instead of an out-of-range conversion.
  if (!(extent < static_cast<Gdiplus::REAL>(kMaxLayoutExtent))) return kMaxLayoutExtent;
  // The conversion truncates, so 42.7 becomes 42; the DT_CALCRECT branch adds one pixel back.
  return static_cast<LONG>(extent);
}

}  // namespace

// Returns the procedure it replaces so that a caller can put it back later; null restores
// ::DrawTextW.
DrawTextProc CRenderUI::SetDrawTextProc(DrawTextProc proc) {
  const DrawTextProc previous = g_draw_text;
  g_draw_text = proc != nullptr ? proc : ::DrawTextW;
  return previous;
}

void CRenderUI::DrawText(HDC dc, CPaintManagerUI* manager, RECT& rect, const wchar_t* text,
                         DWORD color, int font, UINT style) {
  // An empty or null text returns before anything changes, so a DT_CALCRECT caller gets its
  // rectangle back untouched.
  if (dc == nullptr || manager == nullptr || text == nullptr || *text == L'\0') return;
  // Layered windows, or managers asking for GDI+ text, never reach g_draw_text; the GDI+ path
  // measures and draws by itself.
  if (manager->IsLayered() || manager->IsUseGdiplusText()) {
    DrawTextGdiplus(dc, manager, rect, text, color, font, style);
    return;
  }
  // A transparent background leaves the pixels between the glyphs as they were.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ToColorRef(color));
  // Within a paint pass the font stays selected for the next text; elsewhere it is put back.
  HFONT handle = manager->GetFont(font);
  // KeepFont is asked first, and its answer decides whether the ScopedFont below is handed this
  // handle or null.
  const bool kept = CPaintPassUI::KeepFont(dc, handle);
  ScopedFont selected(dc, kept ? nullptr : handle);
  // Only the first "&#x" anywhere in the text counts, and then that one character is all that is
  // drawn; the text around it is not.
  const wchar_t* entity = std::wcsstr(text, L"&#x");
  if (entity != nullptr) {
    // One character given by its code: "&#x" then up to four hexadecimal digits, maybe ";".
    CUIString code(entity + 3, static_cast<int>(std::min<size_t>(std::wcslen(entity + 3), 4)));
    // The space is stripped before the semicolon, so "41; " loses both and becomes "41"; only one
    // of each is removed.
    if (!code.IsEmpty() && code[code.GetLength() - 1] == L' ') code = code.Left(code.GetLength() - 1);
    if (!code.IsEmpty() && code[code.GetLength() - 1] == L';') code = code.Left(code.GetLength() - 1);
    // Four hexadecimal digits at most keep the value within 0xFFFF, so the cast to wchar_t loses
    // nothing; wcstoul stops at the first character that is not a hexadecimal digit.
    const wchar_t character[2] = {static_cast<wchar_t>(std::wcstoul(code.GetData(), nullptr, 16)),
                                  L'\0'};
    g_draw_text(dc, character, 1, &rect, style);
  } else {
    // A count of -1 makes the procedure read the text up to its terminating null.
    g_draw_text(dc, text, -1, &rect, style);
  }
}

void CRenderUI::DrawTextWithBkColor(HDC dc, CPaintManagerUI* manager, RECT& rect,
                                    const wchar_t* text, DWORD color, int font, UINT style,
                                    DWORD background) {
  // The background is painted before the text, so the text lies on top; an empty text paints no
  // background either.
  if (manager == nullptr || text == nullptr || *text == L'\0') return;
  DrawColor(dc, rect, background);
  DrawText(dc, manager, rect, text, color, font, style);
}

void CRenderUI::DrawTextGdiplus(HDC dc, CPaintManagerUI* manager, RECT& rect, const wchar_t* text,
                                DWORD color, int font, UINT style) {
  if (dc == nullptr || manager == nullptr || text == nullptr || *text == L'\0') return;
  Gdiplus::Graphics graphics(dc);
  Gdiplus::Font gdiplus_font(dc, manager->GetFont(font));
  const int hint = manager->GetTextRenderingHint();
  graphics.SetTextRenderingHint(
      static_cast<Gdiplus::TextRenderingHint>(hint >= 1 && hint <= 5 ? hint : 0));
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);

  // Alpha 0xFE rather than opaque: text drawn on a layered window must not look like untouched
  // opaque pixels to the code that fixes up GDI output.
  Gdiplus::SolidBrush brush(Gdiplus::Color(0xFE, (color >> 16) & 0xFF, (color >> 8) & 0xFF,
                                           color & 0xFF));
  // The generic typographic format is copied, so the changes below stay local; it also lacks the
  // padding of the default format, which keeps the measured sizes tight.
  Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
  if ((style & DT_END_ELLIPSIS) != 0) format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  INT flags = format.GetFormatFlags();
  if ((style & DT_NOCLIP) != 0) flags |= Gdiplus::StringFormatFlagsNoClip;
  if ((style & DT_SINGLELINE) != 0) flags |= Gdiplus::StringFormatFlagsNoWrap;
  format.SetFormatFlags(flags);
  // DT_CENTER is tested before DT_RIGHT, so a style with both centres the text; DT_LEFT is zero,
  // which leaves it to the last branch.
  if ((style & DT_CENTER) != 0) {
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
  } else if ((style & DT_RIGHT) != 0) {
    format.SetAlignment(Gdiplus::StringAlignmentFar);
  } else {
    format.SetAlignment(Gdiplus::StringAlignmentNear);
  }
  // Likewise DT_VCENTER wins over DT_BOTTOM, and DT_TOP, being zero, falls through to Near.
  if ((style & DT_VCENTER) != 0) {
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  } else if ((style & DT_BOTTOM) != 0) {
    format.SetLineAlignment(Gdiplus::StringAlignmentFar);
  } else {
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
  }

  // Width and height are subtracted in long long, so rectangles at the ends of the LONG range do
  // not overflow before the conversion to float.
  const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(rect.left),
                              static_cast<Gdiplus::REAL>(rect.top),
                              static_cast<Gdiplus::REAL>(static_cast<long long>(rect.right) - rect.left),
                              static_cast<Gdiplus::REAL>(static_cast<long long>(rect.bottom) - rect.top));
  // With DT_CALCRECT nothing is drawn; left and top stay, and right and bottom move to fit: left
  // 10 and a measured width of 42.7 give 10 + 42 + 1 = 53.
  if ((style & DT_CALCRECT) != 0) {
    Gdiplus::RectF bounds;
    graphics.MeasureString(text, -1, &gdiplus_font, layout, &format, &bounds);
    rect.right = LayoutBounded(static_cast<long long>(rect.left) + MeasuredExtent(bounds.Width) + 1);
    rect.bottom = LayoutBounded(static_cast<long long>(rect.top) + MeasuredExtent(bounds.Height) + 1);
  } else {
    graphics.DrawString(text, -1, &gdiplus_font, layout, &format, &brush);
  }
}

SIZE CRenderUI::GetTextSize(HDC dc, CPaintManagerUI* manager, const wchar_t* text, int font) {
  SIZE size{0, 0};
  if (manager == nullptr || text == nullptr || *text == L'\0') return size;
  // Without a device context the screen's is borrowed and released again below.
  HDC measuring = dc != nullptr ? dc : GetDC(nullptr);
  if (measuring == nullptr) return size;
  {
    ScopedFont selected(measuring, manager->GetFont(font));
    GetTextExtentPoint32W(measuring, text, static_cast<int>(std::wcslen(text)), &size);
  }
  if (dc == nullptr) ReleaseDC(nullptr, measuring);
  return size;
}

}  // namespace Vellum
