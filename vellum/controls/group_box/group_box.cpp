/*
 * Draws a vertical layout as a titled frame. PaintBorder draws the line kFrameInset inside the
 * item rectangle and then calls PaintText again, so the title, filled with the background colour,
 * covers the line where they cross. PaintText measures the title with CalcTitleSize, starts it
 * kTitleIndent along the frame's top edge and aligns its top with the item rectangle's top. All
 * three distances are scaled at drawing time.
 */
#include "vellum/controls/group_box/group_box.h"

#include <algorithm>

#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/markup/control_factory.h"
#include "vellum/core/render/render_engine.h"

namespace Vellum {
namespace {

// The frame line runs this far inside the rectangle; the title starts this far along it. Written
// for 96 DPI, as a skin's numbers are, and scaled where they are drawn.
constexpr LONG kFrameInset = 5;
// Measured from the frame's left edge, so at 96 DPI the title begins 5 + 15 = 20 pixels from the
// control's left.
constexpr LONG kTitleIndent = 15;
// Only the starting height of the measuring rectangle; DT_CALCRECT replaces it with the text's own
// height.
constexpr LONG kTitleMeasureHeight = 20;

void RegisterGroupBoxFamily(CControlFactory& factory) {
  factory.RegisterControl(L"CGroupBoxUI", &CGroupBoxUI::CreateControl);
}

const CControlFamilyRegistrar kGroupBoxFamily(&RegisterGroupBoxFamily);

}  // namespace

// The top inset is 5 larger than the sides, leaving room below the title that straddles the top
// line.
CGroupBoxUI::CGroupBoxUI() { SetInset(RECT{20, 25, 20, 20}); }

CControlUI* CGroupBoxUI::CreateControl() { return new CGroupBoxUI(); }

const wchar_t* CGroupBoxUI::GetClass() const { return L"GroupBoxUI"; }

LPVOID CGroupBoxUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"GroupBox") == 0) return static_cast<CGroupBoxUI*>(this);
  return CVerticalLayoutUI::GetInterface(name);
}

void CGroupBoxUI::SetTextColor(DWORD color) {
  text_color_ = color;
  Invalidate();
}

void CGroupBoxUI::SetDisabledTextColor(DWORD color) {
  disabled_text_color_ = color;
  Invalidate();
}

void CGroupBoxUI::SetFont(int index) {
  font_ = index;
  Invalidate();
}

// Each attribute, including the three handled here, is also passed on to the base layout, since no
// else guards the call below.
void CGroupBoxUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && _wcsicmp(name, L"textcolor") == 0) {
    SetTextColor(ParseAttributeColor(value, false));
  } else if (name && _wcsicmp(name, L"disabledtextcolor") == 0) {
    SetDisabledTextColor(ParseAttributeColor(value, false));
  } else if (name && _wcsicmp(name, L"font") == 0) {
    SetFont(ParseAttributeInt(value));
  }
  CVerticalLayoutUI::SetAttribute(name, value);
}

// The width allowed is the larger of the available and fixed widths: 180 available with a fixed
// 200 measures within 200. DT_CALCRECT only measures, so the colour argument of 0 draws nothing.
SIZE CGroupBoxUI::CalcTitleSize(HDC dc, SIZE available) {
  RECT measured{0, 0, std::max<LONG>(available.cx, GetFixedXY().cx),
                ScaleValue(kTitleMeasureHeight)};
  CRenderUI::DrawText(dc, manager_, measured, GetText().GetData(), 0, font_,
                      text_style_ | DT_CALCRECT);
  return SIZE{measured.right - measured.left, measured.bottom - measured.top};
}

void CGroupBoxUI::PaintText(HDC dc) {
  const CUIString text = GetText();
  if (text.IsEmpty()) return;
  if (manager_) {
    // Zero counts as unset: the first paint under a manager stores the manager's default in the
    // field.
    if (text_color_ == 0) text_color_ = manager_->GetDefaultFontColor();
    if (disabled_text_color_ == 0) disabled_text_color_ = manager_->GetDefaultDisabledColor();
  }
  const int inset = ScaleValue(kFrameInset);
  RECT frame = item_rect_;
  InflateRect(&frame, -inset, -inset);
  const SIZE title =
      CalcTitleSize(dc, SIZE{frame.right - frame.left, frame.bottom - frame.top});
  // With an item rectangle of 0,0,200,100 at 96 DPI the frame is 5,5,195,95. A 60 by 16 title
  // gives 20,0,80,16, and the line at y = 5 runs through it.
  RECT title_rect{frame.left + ScaleValue(kTitleIndent), frame.top - inset, 0, 0};
  title_rect.right = title_rect.left + title.cx;
  title_rect.bottom = title_rect.top + title.cy;
  CRenderUI::DrawTextWithBkColor(dc, manager_, title_rect, text.GetData(),
                                 IsEnabled() ? text_color_ : disabled_text_color_, font_,
                                 text_style_, GetAdjustColor(bk_color_));
}

void CGroupBoxUI::PaintBorder(HDC dc) {
  // A border that scales below 1 pixel draws no frame, and the title is then not drawn a second
  // time.
  const int border = ScaleValue(border_size_);
  if (border < 1) return;
  const int inset = ScaleValue(kFrameInset);
  RECT frame = item_rect_;
  InflateRect(&frame, -inset, -inset);
  const DWORD colour = GetAdjustColor(border_color_);
  const SIZE round = ScaleValue(border_round_);
  // Round corners are used when either radius is positive.
  if (round.cx > 0 || round.cy > 0) {
    CRenderUI::DrawRoundRect(dc, frame, border, round.cx, round.cy, colour, 0);
  } else {
    CRenderUI::DrawRect(dc, frame, border, colour, 0);
  }
  // Again over the frame line, which would otherwise cross the title.
  PaintText(dc);
}

}  // namespace Vellum
