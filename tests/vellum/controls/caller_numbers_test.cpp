// The numbers an application hands the public setters of the controls and of the window: every
// setter that takes a number, called with the integer edges (and, for rectangles and sizes, with
// their sides spread from one edge to the other) on a shown window, which is then laid out, painted
// three ways, hovered and hit-tested at 96 and at 192 DPI. Nothing faults, and where a setter holds
// its number as the skin's attribute of the same name is held, the getter reads the held number,
// so that a caller's number gets the care a skin's gets.

#include <gtest/gtest.h>
#include <windows.h>
#include <windowsx.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/image_fixtures.h"
#include "tests/vellum/support/memory_paint.h"
#include "tests/vellum/support/skin_life.h"
#include "vellum/controls/color_palette/color_palette.h"
#include "vellum/controls/edit/edit.h"
#include "vellum/controls/group_box/group_box.h"
#include "vellum/controls/hot_key/hot_key.h"
#include "vellum/controls/ip_address/ip_address.h"
#include "vellum/controls/list/list_header.h"
#include "vellum/controls/list_ex/list_ex_header_item.h"
#include "vellum/controls/menu/menu.h"
#include "vellum/controls/progress/slider.h"
#include "vellum/controls/rich_edit/rich_edit.h"
#include "vellum/controls/rolling_text/roll_text.h"
#include "vellum/controls/tree/tree_view.h"
#include "vellum/core/base/dpi_scaler.h"
#include "vellum/core/base/ui_bounds.h"
#include "vellum/core/base_controls/label.h"
#include "vellum/core/base_controls/option.h"
#include "vellum/core/base_controls/scroll_bar.h"
#include "vellum/core/layout/container.h"
#include "vellum/core/layout/horizontal_layout.h"
#include "vellum/core/layout/tab_layout.h"
#include "vellum/core/layout/tile_layout.h"
#include "vellum/core/layout/vertical_layout.h"
#include "vellum/core/manager/control.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/window/shadow_window.h"

namespace {

using namespace Vellum;
using Numbers = std::vector<long long>;

// A caller's number: one edge for the setters of one number, and for rectangles and sizes the
// first sides (left, top, cx) at `low` and the far ones (right, bottom, cy) at `high`. Spread
// edges only go to setters of several numbers.
struct Edge {
  const char* said;
  int low;
  int high;
  bool spread;
};
const Edge kEdges[] = {
    {"INT_MIN", INT_MIN, INT_MIN, false},
    {"-1", -1, -1, false},
    {"0", 0, 0, false},
    {"1 << 24", 1 << 24, 1 << 24, false},
    {"INT_MAX", INT_MAX, INT_MAX, false},
    {"INT_MIN to INT_MAX", INT_MIN, INT_MAX, true},
    {"INT_MAX to INT_MIN", INT_MAX, INT_MIN, true},
};

// Only the low side is read, so a spread edge would give a one-number setter the same value as a
// plain edge: "INT_MIN to INT_MAX" gives INT_MIN again.
int N(const Edge& e) { return e.low; }
// The width takes the low side and the height the high side. For "INT_MAX to INT_MIN" this gives
// cx = INT_MAX and cy = INT_MIN.
SIZE S(const Edge& e) { return SIZE{e.low, e.high}; }
// Left and top take the low side, right and bottom the high one. For "INT_MIN to INT_MAX" the
// rectangle spans the whole int range, so right - left would not fit in an int.
RECT R(const Edge& e) { return RECT{e.low, e.low, e.high, e.high}; }
// Widened to long long in the order the getters report them, so a getter's result compares field
// by field with the row's held numbers.
Numbers Of(SIZE size) { return {size.cx, size.cy}; }
Numbers Of(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// Casts the probe to the class whose setter the row calls.
template <class T>
T* As(CControlUI* control) {
  auto* typed = dynamic_cast<T*>(control);
  // A row whose element does not make a control of the setter's class shows up here, under that
  // row's trace.
  EXPECT_NE(typed, nullptr) << "the probe is not of the setter's class";
  return typed;
}

// Held as the attributes hold them: border widths and corners, window sides, font sizes.
int Border(int v) { return Bounded(v, 0, kMaxBorderExtent); }
// Window sides, as the window's minimum and maximum size rows hold them.
int Side(int v) { return Bounded(v, 0, kMaxWindowExtent); }
// The upper bound is the system metric read at run time, so the expected initial size follows the
// machine's virtual screen.
int Screens(int v, int metric) { return Bounded(v, 0, GetSystemMetrics(metric)); }

// Matches the id of the skin's Font element, so the font size row resizes the font that its probe,
// a Label with font 7, draws with.
constexpr int kFontId = 7;

// Declared ahead because the window DPI row of the table calls it from its setter, before the
// definition below.
void Drive(CPaintManagerUI& manager, HWND hwnd);

// One public setter. The probe is the element named "probe" of the window (the element may carry
// attributes of its own after its name); rows of the window's own numbers use the manager.
// `get` reads what the setter stored and `held` says what that is at 96 DPI; both are null where
// the setter keeps every number as given or nothing reads it back.
struct Caller {
  const char* name;
  const wchar_t* element;
  // How many numbers the setter takes. A row with 1 is never given the spread edges.
  int fields;
  void (*set)(CControlUI* probe, CPaintManagerUI& manager, const Edge& e);
  Numbers (*get)(CControlUI* probe, CPaintManagerUI& manager);
  Numbers (*held)(const Edge& e);
};

// Each macro makes a lambda without captures, which converts to the function pointer its field
// holds. Because the macro is variadic, commas inside a body such as SetSel(e.low, e.high) stay
// part of that one argument. The void casts cover rows that use only the probe or only the
// manager.
#define SET(...) \
  [](CControlUI* c, CPaintManagerUI& m, const Edge& e) { (void)c; (void)m; __VA_ARGS__; }
// The braced list or Of(...) becomes Numbers, so a single getter reads as a one-element vector.
#define GET(...) [](CControlUI* c, CPaintManagerUI& m) -> Numbers { (void)c; (void)m; return __VA_ARGS__; }
// The expectation depends on the edge alone, never on the probe, so it is fixed before the setter
// runs.
#define HELD(...) [](const Edge& e) -> Numbers { return __VA_ARGS__; }

// Rows with held numbers spell out each rule. Fixed width held from -1 or INT_MIN is 0. The
// rolling step has 1 as its lower bound. The shadow's corners are all 0 when any side is negative,
// so "INT_MIN to INT_MAX" expects {0, 0, 0, 0}. The window DPI row also drives the window at the
// set DPI before the test's own two passes.
const Caller kCallers[] = {
    // Every control's own.
    {"border size", L"Label", 1, SET(c->SetBorderSize(N(e))), GET({c->GetBorderSize()}),
     HELD({Border(N(e))})},
    {"border sides", L"Label", 4, SET(c->SetBorderSize(R(e))), GET(Of(c->GetBorderRect())),
     HELD({Border(e.low), Border(e.low), Border(e.high), Border(e.high)})},
    {"left border side", L"Label", 1, SET(c->SetLeftBorderSize(N(e))),
     GET({c->GetBorderRect().left}), HELD({Border(N(e))})},
    {"top border side", L"Label", 1, SET(c->SetTopBorderSize(N(e))), GET({c->GetBorderRect().top}),
     HELD({Border(N(e))})},
    {"right border side", L"Label", 1, SET(c->SetRightBorderSize(N(e))),
     GET({c->GetBorderRect().right}), HELD({Border(N(e))})},
    {"bottom border side", L"Label", 1, SET(c->SetBottomBorderSize(N(e))),
     GET({c->GetBorderRect().bottom}), HELD({Border(N(e))})},
    {"border round with a border", L"Label bordersize=\"2\"", 2, SET(c->SetBorderRound(S(e))),
     GET(Of(c->GetBorderRound())), HELD({Border(e.low), Border(e.high)})},
    {"border style", L"Label bordersize=\"2\"", 1, SET(c->SetBorderStyle(N(e))), nullptr, nullptr},
    {"fixed place", L"Button", 2, SET(c->SetFixedXY(S(e))), GET(Of(c->GetFixedXY())),
     HELD({Bounded(e.low, kMaxPositionExtent), Bounded(e.high, kMaxPositionExtent)})},
    {"moved", L"Button", 2, SET(c->Move(S(e))), nullptr, nullptr},
    {"fixed width", L"Button", 1, SET(c->SetFixedWidth(N(e))), GET({c->GetFixedWidth()}),
     HELD({N(e) < 0 ? 0 : Bounded(N(e), kMaxControlExtent)})},
    {"fixed height", L"Button", 1, SET(c->SetFixedHeight(N(e))), GET({c->GetFixedHeight()}),
     HELD({N(e) < 0 ? 0 : Bounded(N(e), kMaxControlExtent)})},
    {"minimum width", L"Button", 1, SET(c->SetMinWidth(N(e))), nullptr, nullptr},
    {"minimum height", L"Button", 1, SET(c->SetMinHeight(N(e))), nullptr, nullptr},
    {"maximum width", L"Button", 1, SET(c->SetMaxWidth(N(e))), nullptr, nullptr},
    {"maximum height", L"Button", 1, SET(c->SetMaxHeight(N(e))), nullptr, nullptr},
    {"padding", L"Button", 4, SET(c->SetPadding(R(e))), GET(Of(c->GetPadding())),
     HELD(Of(Bounded(R(e), kMaxPaddingExtent)))},
    {"float align", L"Button float=\"true\"", 1, SET(c->SetFloatAlign(static_cast<UINT>(N(e)))),
     nullptr, nullptr},
    {"tooltip width", L"Button tooltip=\"a tip\"", 1, SET(c->SetToolTipWidth(N(e))), nullptr,
     nullptr},
    {"cursor", L"Button", 1, SET(c->SetCursor(static_cast<WORD>(N(e)))), nullptr, nullptr},
    {"tag", L"Button", 1, SET(c->SetTag(static_cast<UINT_PTR>(N(e)))), nullptr, nullptr},
    // Containers and layouts.
    {"inset", L"VerticalLayout", 4, SET(As<CContainerUI>(c)->SetInset(R(e))),
     GET(Of(As<CContainerUI>(c)->GetInset())), HELD(Of(Bounded(R(e), kMaxPaddingExtent)))},
    {"child padding", L"VerticalLayout", 1, SET(As<CContainerUI>(c)->SetChildPadding(N(e))),
     GET({As<CContainerUI>(c)->GetChildPadding()}), HELD({Bounded(N(e), kMaxPaddingExtent)})},
    {"child align", L"HorizontalLayout", 1,
     SET(As<CContainerUI>(c)->SetChildAlign(static_cast<UINT>(N(e)))), nullptr, nullptr},
    {"child vertical align", L"VerticalLayout", 1,
     SET(As<CContainerUI>(c)->SetChildVAlign(static_cast<UINT>(N(e)))), nullptr, nullptr},
    {"scroll step", L"VerticalLayout vscrollbar=\"true\"", 1,
     SET(As<CContainerUI>(c)->SetScrollStepSize(N(e))), nullptr, nullptr},
    {"separator width", L"HorizontalLayout", 1, SET(As<CHorizontalLayoutUI>(c)->SetSepWidth(N(e))),
     GET({As<CHorizontalLayoutUI>(c)->GetSepWidth()}), HELD({Bounded(N(e), kMaxControlExtent)})},
    {"separator height", L"VerticalLayout", 1, SET(As<CVerticalLayoutUI>(c)->SetSepHeight(N(e))),
     GET({As<CVerticalLayoutUI>(c)->GetSepHeight()}), HELD({Bounded(N(e), kMaxControlExtent)})},
    {"tile size", L"TileLayout", 2, SET(As<CTileLayoutUI>(c)->SetItemSize(S(e))),
     GET(Of(As<CTileLayoutUI>(c)->GetItemSize())), HELD(Of(Bounded(S(e), kMaxControlExtent)))},
    {"tile columns", L"TileLayout", 1, SET(As<CTileLayoutUI>(c)->SetColumns(N(e))), nullptr,
     nullptr},
    {"tab selected", L"TabLayout", 1, SET(As<CTabLayoutUI>(c)->SelectItem(N(e))), nullptr, nullptr},
    // Texts and buttons.
    {"label font", L"Label", 1, SET(As<CLabelUI>(c)->SetFont(N(e))), nullptr, nullptr},
    {"label text style", L"Label", 1, SET(As<CLabelUI>(c)->SetTextStyle(static_cast<UINT>(N(e)))),
     nullptr, nullptr},
    {"label text padding", L"Label", 4, SET(As<CLabelUI>(c)->SetTextPadding(R(e))),
     GET(Of(As<CLabelUI>(c)->GetTextPadding())), HELD(Of(Bounded(R(e), kMaxPaddingExtent)))},
    {"button states", L"Button", 1, SET(As<CButtonUI>(c)->SetStateCount(N(e))), nullptr, nullptr},
    {"button hot font", L"Button", 1, SET(As<CButtonUI>(c)->SetHotFont(N(e))), nullptr, nullptr},
    {"button pushed font", L"Button", 1, SET(As<CButtonUI>(c)->SetPushedFont(N(e))), nullptr,
     nullptr},
    {"button focused font", L"Button", 1, SET(As<CButtonUI>(c)->SetFocusedFont(N(e))), nullptr,
     nullptr},
    {"option selected states", L"Option selected=\"true\"", 1,
     SET(As<COptionUI>(c)->SetSelectedStateCount(N(e))), nullptr, nullptr},
    {"option selected font", L"Option selected=\"true\"", 1,
     SET(As<COptionUI>(c)->SetSelectedFont(N(e))), nullptr, nullptr},
    {"scroll bar line", L"ScrollBar", 1, SET(As<CScrollBarUI>(c)->SetLineSize(N(e))),
     GET({As<CScrollBarUI>(c)->GetLineSize()}), HELD({Bounded(N(e), kMaxControlExtent)})},
    // The families.
    {"progress minimum", L"Progress", 1, SET(As<CProgressUI>(c)->SetMinValue(N(e))), nullptr,
     nullptr},
    {"progress maximum", L"Progress", 1, SET(As<CProgressUI>(c)->SetMaxValue(N(e))), nullptr,
     nullptr},
    {"progress value", L"Progress showtext=\"true\"", 1, SET(As<CProgressUI>(c)->SetValue(N(e))),
     nullptr, nullptr},
    {"slider value", L"Slider", 1, SET(As<CSliderUI>(c)->SetValue(N(e))), nullptr, nullptr},
    {"slider step", L"Slider", 1, SET(As<CSliderUI>(c)->SetStep(N(e))), nullptr, nullptr},
    {"slider thumb", L"Slider", 2, SET(As<CSliderUI>(c)->SetThumbSize(S(e))),
     GET(Of(As<CSliderUI>(c)->GetThumbSize())), HELD(Of(Bounded(S(e), kMaxControlExtent)))},
    {"edit length", L"Edit", 1, SET(As<CEditUI>(c)->SetMaxChar(N(e))), nullptr, nullptr},
    {"rich edit font", L"RichEdit", 1, SET(As<CRichEditUI>(c)->SetFont(N(e))), nullptr, nullptr},
    {"rich edit length", L"RichEdit", 1, SET(As<CRichEditUI>(c)->SetLimitText(N(e))), nullptr,
     nullptr},
    {"rich edit text padding", L"RichEdit", 4, SET(As<CRichEditUI>(c)->SetTextPadding(R(e))),
     GET(Of(As<CRichEditUI>(c)->GetTextPadding())), HELD(Of(Bounded(R(e), kMaxPaddingExtent)))},
    {"rich edit tip align", L"RichEdit tipvalue=\"tip\"", 1,
     SET(As<CRichEditUI>(c)->SetTipValueAlign(static_cast<UINT>(N(e)))), nullptr, nullptr},
    {"rich edit selection", L"RichEdit text=\"some text\"", 2,
     SET(As<CRichEditUI>(c)->SetSel(e.low, e.high)), nullptr, nullptr},
    {"rich edit window style", L"RichEdit", 1, SET(As<CRichEditUI>(c)->SetWinStyle(N(e))), nullptr,
     nullptr},
    {"header item separator", L"ListHeaderItem", 1,
     SET(As<CListHeaderItemUI>(c)->SetSepWidth(N(e))),
     GET({As<CListHeaderItemUI>(c)->GetSepWidth()}), HELD({Bounded(N(e), kMaxControlExtent)})},
    {"header item font", L"ListHeaderItem", 1, SET(As<CListHeaderItemUI>(c)->SetFont(N(e))),
     nullptr, nullptr},
    {"header item text style", L"ListHeaderItem", 1,
     SET(As<CListHeaderItemUI>(c)->SetTextStyle(static_cast<UINT>(N(e)))), nullptr, nullptr},
    {"header item text padding", L"ListHeaderItem", 4,
     SET(As<CListHeaderItemUI>(c)->SetTextPadding(R(e))),
     GET(Of(As<CListHeaderItemUI>(c)->GetTextPadding())),
     HELD(Of(Bounded(R(e), kMaxPaddingExtent)))},
    {"header item scale", L"ListHeaderItem", 1, SET(As<CListHeaderItemUI>(c)->SetScale(N(e))),
     nullptr, nullptr},
    {"list-ex header item separator", L"ListContainerHeaderItem", 1,
     SET(As<CListContainerHeaderItemUI>(c)->SetSepWidth(N(e))),
     GET({As<CListContainerHeaderItemUI>(c)->GetSepWidth()}),
     HELD({Bounded(N(e), kMaxControlExtent)})},
    {"list-ex header item font", L"ListContainerHeaderItem", 1,
     SET(As<CListContainerHeaderItemUI>(c)->SetFont(N(e))), nullptr, nullptr},
    {"list-ex header item text style", L"ListContainerHeaderItem", 1,
     SET(As<CListContainerHeaderItemUI>(c)->SetTextStyle(static_cast<UINT>(N(e)))), nullptr,
     nullptr},
    {"list-ex header item text padding", L"ListContainerHeaderItem", 4,
     SET(As<CListContainerHeaderItemUI>(c)->SetTextPadding(R(e))),
     GET(Of(As<CListContainerHeaderItemUI>(c)->GetTextPadding())),
     HELD(Of(Bounded(R(e), kMaxPaddingExtent)))},
    {"tree item minimum width", L"TreeView", 1,
     SET(As<CTreeViewUI>(c)->SetItemMinWidth(static_cast<UINT>(N(e)))),
     GET({static_cast<int>(As<CTreeViewUI>(c)->GetItemMinWidth())}),
     HELD({Bounded(static_cast<UINT>(N(e)), kMaxControlExtent)})},
    {"palette height", L"ColorPalette", 1, SET(As<CColorPaletteUI>(c)->SetPalletHeight(N(e))),
     GET({As<CColorPaletteUI>(c)->GetPalletHeight()}), HELD({Bounded(N(e), kMaxControlExtent)})},
    {"palette bar height", L"ColorPalette", 1, SET(As<CColorPaletteUI>(c)->SetBarHeight(N(e))),
     nullptr, nullptr},
    {"menu icon size", L"MenuElement", 2, SET(As<CMenuElementUI>(c)->SetIconSize(e.low, e.high)),
     GET(Of(As<CMenuElementUI>(c)->GetIconSize())), HELD(Of(Bounded(S(e), kMaxControlExtent)))},
    {"menu line padding", L"MenuElement linetype=\"true\"", 4,
     SET(As<CMenuElementUI>(c)->SetLinePadding(R(e))),
     GET(Of(As<CMenuElementUI>(c)->GetLinePadding())), HELD(Of(Bounded(R(e), kMaxPaddingExtent)))},
    {"group box font", L"GroupBox text=\"group\"", 1, SET(As<CGroupBoxUI>(c)->SetFont(N(e))),
     nullptr, nullptr},
    {"rolling text step", L"RollText", 1, SET(As<CRollTextUI>(c)->SetRollStep(N(e))),
     GET({As<CRollTextUI>(c)->GetRollStep()}), HELD({Bounded(N(e), 1, kMaxControlExtent)})},
    {"IP address", L"IPAddress", 1, SET(As<CIPAddressUI>(c)->SetIP(static_cast<DWORD>(N(e)))),
     nullptr, nullptr},
    {"hot key", L"HotKey", 2,
     SET(As<CHotKeyUI>(c)->SetHotKey(static_cast<WORD>(e.low), static_cast<WORD>(e.high))), nullptr,
     nullptr},
    // The window's own numbers, which its skin's Window element sets too.
    {"window initial size", L"Label", 2, SET(m.SetInitSize(e.low, e.high)), GET(Of(m.GetInitSize())),
     HELD({Screens(e.low, SM_CXVIRTUALSCREEN), Screens(e.high, SM_CYVIRTUALSCREEN)})},
    {"window size box", L"Label", 4, SET(m.SetSizeBox(R(e))), GET(Of(m.GetSizeBox())),
     HELD(Of(Bounded(R(e), kMaxWindowExtent)))},
    {"window caption", L"Label", 4, SET(m.SetCaptionRect(R(e))), GET(Of(m.GetCaptionRect())),
     HELD(Of(Bounded(R(e), kMaxWindowExtent)))},
    {"window round corner", L"Label", 2, SET(m.SetRoundCorner(e.low, e.high)),
     GET(Of(m.GetRoundCorner())), HELD({Border(e.low), Border(e.high)})},
    {"window minimum size", L"Label", 2, SET(m.SetMinInfo(e.low, e.high)), GET(Of(m.GetMinInfo())),
     HELD({Side(e.low), Side(e.high)})},
    {"window maximum size", L"Label", 2, SET(m.SetMaxInfo(e.low, e.high)), GET(Of(m.GetMaxInfo())),
     HELD({Side(e.low), Side(e.high)})},
    // Driven at the DPI given as well, before the two that every row is driven at.
    {"window DPI", L"Label", 1, SET(m.SetDPI(N(e)); Drive(m, m.GetPaintWindow())),
     GET({m.GetDpiScaler()->GetDPI()}), HELD({Bounded(N(e), kMinDpi, kMaxDpi)})},
    {"window hover time", L"Label tooltip=\"a tip\"", 1, SET(m.SetHoverTime(N(e))), nullptr,
     nullptr},
    {"window text rendering hint", L"Label", 1,
     SET(m.SetUseGdiplusText(true); m.SetTextRenderingHint(N(e))), nullptr, nullptr},
    {"window opacity", L"Label", 1, SET(m.SetOpacity(static_cast<BYTE>(N(e)))), nullptr, nullptr},
    {"window layered opacity", L"Label", 1,
     SET(m.SetLayered(true); m.SetLayeredOpacity(static_cast<BYTE>(N(e)))), nullptr, nullptr},
    {"window layered inset", L"Label", 4, SET(m.SetLayered(true); m.SetLayeredInset(R(e))), nullptr,
     nullptr},
    {"window font size", L"Label font=\"7\"", 1,
     SET(m.AddFont(kFontId, L"Tahoma", N(e), false, false, false)),
     GET({m.GetFontInfo(kFontId)->size}), HELD({Bounded(N(e), kMaxFontSize)})},
    {"window default font size", L"Label", 1,
     SET(m.SetDefaultFont(L"Tahoma", N(e), true, false, false)), GET({m.GetDefaultFontInfo()->size}),
     HELD({Bounded(N(e), kMaxFontSize)})},
    {"shadow size", L"Label", 1, SET(m.GetShadow()->SetSize(N(e))), nullptr, nullptr},
    {"shadow sharpness", L"Label", 1,
     SET(m.GetShadow()->SetSharpness(static_cast<unsigned int>(N(e)))), nullptr, nullptr},
    {"shadow darkness", L"Label", 1,
     SET(m.GetShadow()->SetDarkness(static_cast<unsigned int>(N(e)))), nullptr, nullptr},
    {"shadow position", L"Label", 2, SET(m.GetShadow()->SetPosition(e.low, e.high)), nullptr,
     nullptr},
    {"shadow image corners", L"Label", 4,
     SET(m.GetShadow()->SetImage(L"cn_grid.png"); m.GetShadow()->SetSize(8);
         m.GetShadow()->SetShadowCorner(R(e))),
     GET(Of(m.GetShadow()->GetShadowCorner())),
     HELD(e.low < 0 || e.high < 0 ? Numbers{0, 0, 0, 0} : Of(Bounded(R(e), kMaxWindowExtent)))},
};

#undef SET
#undef GET
#undef HELD

// A bordered, round-cornered probe with nine-grid images beside a label, in a window with a
// shadow; the probe's element may carry attributes of its own.
std::wstring Skin(const Caller& caller) {
  // The row's element text goes right after the "<", so its own attributes come before the name.
  // "Label bordersize=\"2\"" gives <Label bordersize="2" name="probe" .../>. The 3-pixel corners
  // cut the 8 by 8 grid image into nine parts.
  std::wstring probe = std::wstring(L"<") + caller.element +
                       L" name=\"probe\" text=\"probe\" bordercolor=\"#FF204060\""
                       L" focusbordercolor=\"#FF406080\" bkcolor=\"#FFE0E0E0\""
                       L" bkimage=\"file='cn_grid.png' corner='3,3,3,3'\"/>";
  // The shadow is on from the skin, so the shadow rows act on a window that draws one. The Font
  // element with id 7 gives the font size row an existing font to replace.
  return L"<Window showshadow=\"true\"><Font id=\"7\" name=\"Tahoma\" size=\"12\"/>"
         L"<VerticalLayout><HorizontalLayout>" +
         probe + L"<Label text=\"after\"/></HorizontalLayout></VerticalLayout></Window>";
}

// Laid out and painted as the window paints itself, into a memory DC and into a bitmap; moved
// over, hovered and hit-tested across its client area, asked for its tracking sizes and resized.
void Drive(CPaintManagerUI& manager, HWND hwnd) {
  ::InvalidateRect(hwnd, nullptr, FALSE);
  ::UpdateWindow(hwnd);
  // Lets the paint from UpdateWindow, and anything it posted, run before the window is checked and
  // painted again.
  testing_support::PumpFor(0);
  // Every step below sends to hwnd. If a setter ended the window, Drive stops here, and the test
  // body notices through HasFatalFailure.
  ASSERT_TRUE(::IsWindow(hwnd));
  EXPECT_TRUE(testing_support::PaintIntoMemory(hwnd, manager));
  // Points are taken across the client rectangle, so the size of the window as the setters left it
  // decides where the probe is hovered.
  RECT client{};
  ::GetClientRect(hwnd, &client);
  for (int i = 0; i <= 4; ++i) {
    // Five points from the top-left corner to the bottom-right one along the diagonal. The last is
    // pulled in by one pixel so it stays inside the client area. For a client 240 by 200 they are
    // (0,0), (60,50), (120,100), (180,150) and (239,199).
    const POINT point{client.right * i / 4 - (i == 4), client.bottom * i / 4 - (i == 4)};
    // MAKELPARAM packs each coordinate into 16 bits. The client points here are non-negative and
    // within the window's size.
    const LPARAM at = MAKELPARAM(point.x, point.y);
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    ::SendMessageW(hwnd, WM_MOUSEHOVER, 0, at);
    // WM_NCHITTEST takes screen coordinates, unlike the mouse messages above, so the same point is
    // converted first.
    POINT screen = point;
    ::ClientToScreen(hwnd, &screen);
    ::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  }
  ::SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
  // Starts zeroed, so what the handler writes into it comes only from the window's own minimum and
  // maximum numbers.
  MINMAXINFO info{};
  ::SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // Grows the window by 10 pixels each way while keeping its place, z-order and activation. This
  // makes the window lay out and paint again at a new size.
  RECT window{};
  ::GetWindowRect(hwnd, &window);
  ::SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left + 10,
                 window.bottom - window.top + 10, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::InvalidateRect(hwnd, nullptr, FALSE);
  ::UpdateWindow(hwnd);
  // Runs the size and paint messages the resize queued before Drive returns to the next DPI or to
  // the window's destruction.
  testing_support::PumpFor(0);
}

TEST(CallerNumbers, EverySetterTakesTheIntegerEdgesAndHoldsWhatItsAttributeHolds) {
  // Gives the manager the executable's module handle before any window is created.
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  // The pointer stays off the windows: the tests hover with messages of their own.
  ::SetCursorPos(900, 700);
  // Provides the 8 by 8 image named cn_grid.png. Every skin's bkimage and the shadow image corners
  // row load it, so it lives for the whole loop.
  const testing_support::SolidPng grid(L"cn_grid.png", 8, 8,
                                       testing_support::Rgba{0x30, 0x60, 0x90, 0xFF});
  for (const Caller& caller : kCallers) {
    SCOPED_TRACE(caller.name);
    for (const Edge& edge : kEdges) {
      // Spread edges only add something for setters of two or four numbers. So a one-number row
      // runs 5 edges and every other row runs all 7.
      if (edge.spread && caller.fields == 1) continue;
      SCOPED_TRACE(edge.said);
      // Said before anything runs: a trap ends the program without the traces above.
      fprintf(stderr, "[ caller ] %s with %s\n", caller.name, edge.said);
      // A fresh window for each edge and row, so an extreme number left by one case never reaches
      // the next.
      testing_support::SkinLifeWindow window(Skin(caller));
      // A 240 by 200 popup at the screen's corner. If it fails, the test ends here.
      ASSERT_NE(window.Create(nullptr, L"caller numbers", WS_POPUP, 0, 0, 0, 240, 200), nullptr);
      // Shown, so that Drive's InvalidateRect and UpdateWindow make the window paint itself.
      window.ShowWindow(true, false);
      CPaintManagerUI& manager = window.GetPaintManager();
      HWND hwnd = window.GetHWND();
      // The held numbers are those at 96 DPI, so the setter runs and is read back at that scale.
      manager.SetDPI(96);
      // Rows of the window's own numbers still find the probe, because every skin carries one.
      // Their setters just ignore it.
      CControlUI* probe = manager.FindControl(L"probe");
      ASSERT_NE(probe, nullptr);
      // The probe is focused before the setter runs, so its focused state, with the skin's
      // focusbordercolor, is painted and hovered too.
      probe->SetFocus();
      caller.set(probe, manager, edge);
      // Rows with null functions only have to get through the setter and the drive.
      if (caller.get != nullptr && caller.held != nullptr) {
        // Read back right after the setter, before any DPI change or layout can change the number.
        EXPECT_EQ(caller.get(probe, manager), caller.held(edge)) << "the setter holds otherwise";
      }
      for (int dpi : {96, 192}) {
        SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
        // Set on the same window for each pass. 96 comes first, then 192 scales every held number
        // by two for layout and painting.
        manager.SetDPI(dpi);
        Drive(manager, hwnd);
        // A failed ASSERT inside Drive returns only from Drive. This check keeps a dead window
        // from being driven at the next DPI.
        if (HasFatalFailure()) break;
      }
      ::DestroyWindow(hwnd);
      // Lets the destruction messages run before the next window is created.
      testing_support::PumpFor(0);
      // Ends the whole test after a fatal failure in Drive, once this window is destroyed. No
      // further rows run on a process whose windows may be in an unknown state.
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
