// The sizes, places and paddings that a skin or a caller gives a control are held within bounds
// that no real skin reaches, whatever the number: each one, written as an attribute and handed to
// its setter, with numbers at and past the integer limits, for the control in a horizontal and in a
// vertical layout, with and without nine-grid background and focused images. The window is laid
// out and painted through WM_PAINT, into a memory DC and into a bitmap at 96, 144 and 192 DPI
// without faulting, every rectangle of its tree stays far inside the integers, and the getter
// answers a bounded number (the number itself where it was inside the bound). Children at those
// bounds, more of them than the integers can stack, are placed in order all the same. The window's
// shadow keeps its size and offset in their range whatever number the skin or a caller gives. The
// same holds for the numbers that are no sizes: a floating control's fractions of its parent (no
// number, infinite or past every range; a floating control of every class, hovered, in a parent a
// million pixels wide is no larger than the extent bound), scroll ranges and values (an
// application's own bar keeps its 64-bit range), the numbers of text tags, an image description's
// own rectangles, a tree's indent at any depth, a measured text past the bound, and a nine-grid part
// too tall for the platform, whose pieces match whatever the paint rectangle.

#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/dib_surface.h"
#include "tests/vellum/support/factory_names.h"
#include "tests/vellum/support/image_fixtures.h"
#include "tests/vellum/support/memory_paint.h"
#include "tests/vellum/support/skin_life.h"
#include "vellum/controls/color_palette/color_palette.h"
#include "vellum/controls/combo/combo.h"
#include "vellum/controls/list/list.h"
#include "vellum/controls/list/list_header.h"
#include "vellum/controls/list_ex/list_ex_check_box.h"
#include "vellum/controls/list_ex/list_ex_element.h"
#include "vellum/controls/list_ex/list_ex_header_item.h"
#include "vellum/controls/menu/menu.h"
#include "vellum/controls/progress/slider.h"
#include "vellum/controls/rich_edit/rich_edit.h"
#include "vellum/controls/text/text.h"
#include "vellum/controls/tree/tree_node.h"
#include "vellum/controls/tree/tree_view.h"
#include "vellum/core/base/dpi_scaler.h"
#include "vellum/core/base/ui_bounds.h"
#include "vellum/core/base_controls/label.h"
#include "vellum/core/base_controls/option.h"
#include "vellum/core/base_controls/scroll_bar.h"
#include "vellum/core/layout/container.h"
#include "vellum/core/layout/horizontal_layout.h"
#include "vellum/core/layout/tile_layout.h"
#include "vellum/core/layout/vertical_layout.h"
#include "vellum/core/image/image_draw_info.h"
#include "vellum/core/manager/control.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/render/render_engine.h"
#include "vellum/core/window/shadow_window.h"

namespace {

using namespace Vellum;
using Numbers = std::vector<long long>;

template <class T>
T* As(CControlUI* control) {
  return dynamic_cast<T*>(control);
}
RECT Square(int v) { return RECT{v, v, v, v}; }
Numbers Of(SIZE size) { return {size.cx, size.cy}; }
Numbers Of(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
Numbers SizeOf(const RECT& rect) { return {rect.right - rect.left, rect.bottom - rect.top}; }

using Setter = void (*)(CControlUI*, int);
using Getter = Numbers (*)(CControlUI*);

// One bounded number of a control: the element that carries it, its attribute (the number written
// `arity` times; none where only a call sets it), the setter a caller uses (none where the control
// has no setter of its own), the getter's numbers and the bound. `keeps` is the largest number the
// getter answers as given at 96 DPI (lower where a rule of the control's own holds it lower; 0
// where the getter answers something else). An element may carry attributes of its own after its
// name. A `pattern` writes the attribute (and what the setter takes as text) with each "%" the
// number, instead of the number `arity` times. `parent` are attributes of the layouts the control
// sits in; a `hovered` control has the pointer moved onto it (where it shows in the window) and
// off again at every DPI, and is painted hot.
struct Extent {
  const char* name;
  const wchar_t* element;
  const wchar_t* attribute;
  int arity;
  Setter set;
  Getter get;
  int bound;
  int keeps;
  const wchar_t* pattern = nullptr;
  const wchar_t* parent = L"";
  bool hovered = false;
};

constexpr int kExtent = kMaxControlExtent;
constexpr int kPadding = kMaxPaddingExtent;
constexpr int kPlace = kMaxPositionExtent;
constexpr int kReach = kMaxLayoutExtent;
constexpr int kFraction = static_cast<int>(kMaxFloatFraction);

// A fraction as a whole number the bound check can take; no number at all fails it.
long long Whole(double fraction) {
  return std::isfinite(fraction) && std::fabs(fraction) < 1e18 ? static_cast<long long>(fraction)
                                                                : LLONG_MAX;
}
Numbers Of(const TFloatPercent& p) { return {Whole(p.left), Whole(p.top), Whole(p.right), Whole(p.bottom)}; }

// Tagged text with the number as a pen move, a line height and a paragraph spacing, in both tag
// forms and over several lines.
constexpr const wchar_t* kTagPattern =
    L"{x %}W{y %}i{n}{p %}W{n}W{/p}&lt;x %&gt;W&lt;y %&gt;i&lt;n&gt;&lt;p %&gt;W&lt;/p&gt;";
std::wstring Written(const wchar_t* pattern, const std::wstring& number) {
  CUIString text(pattern);
  text.Replace(L"%", number.c_str());
  return text.GetData();
}
// The pattern as a caller hands it over, unescaped.
std::wstring Unescaped(const std::wstring& escaped) {
  CUIString text(escaped.c_str());
  text.Replace(L"&lt;", L"<");
  text.Replace(L"&gt;", L">");
  return text.GetData();
}
// Both bars of a layout shown with the number as range and value. The layout gets a child larger
// than its view each way: one without children places nothing, and one with nothing to scroll
// puts its ranges back to 0 before anything reads them.
void ScrollLayoutBars(CControlUI* c, int v) {
  auto* box = As<CContainerUI>(c);
  if (box->GetCount() == 0) {
    auto* content = new CLabelUI();
    content->SetFixedWidth(kMaxControlExtent);
    content->SetFixedHeight(kMaxControlExtent);
    box->Add(content);
  }
  for (CScrollBarUI* bar : {box->GetVerticalScrollBar(), box->GetHorizontalScrollBar()}) {
    if (bar == nullptr) continue;
    bar->SetVisible(true);
    bar->SetScrollRange(v);
    bar->SetScrollPos(v);
  }
}

// A caller's own description of an image in the control, drawn as the control draws its images:
// its destination, source and corners reach the number (its size) to either side of the control's
// corner, each scaled by the window's scaler at every DPI, not held by a parser.
void DrawCallersImage(CControlUI* c, int v) {
  CPaintManagerUI* manager = c->GetManager();
  if (manager == nullptr) return;
  const LONG outward = static_cast<LONG>(std::min<long long>(std::llabs(v), INT_MAX));
  // Laid out first: a control not yet placed shows nothing to draw in.
  ::UpdateWindow(manager->GetPaintWindow());
  const RECT item = c->GetPos();
  ASSERT_FALSE(::IsRectEmpty(&item));
  testing_support::Surface surface(240, 200, 0);
  for (int dpi : {96, 144, 192}) {
    CDpiScaler scaler;
    scaler.SetScale(dpi);
    TImageDrawInfo info;
    info.name = L"eb_grid.png";
    info.dest = scaler.Scale(RECT{-outward, -outward, outward, outward});
    info.source = scaler.Scale(RECT{-outward, -outward, outward, outward});
    info.corner = scaler.Scale(RECT{-outward, -outward, outward, outward});
    EXPECT_TRUE(CRenderUI::DrawImageInfo(surface.dc(), manager, item, item, &info))
        << "the image was not found";
  }
}

// Where the window's own text measure puts the label's tagged text.
Numbers MeasuredTags(CControlUI* c) {
  CPaintManagerUI* manager = c->GetManager();
  if (manager == nullptr) return {};
  RECT rect{0, 0, 200, 100};
  int links = 0;
  const CUIString text = c->GetText();
  CRenderUI::DrawHtmlText(manager->GetPaintDC(), manager, rect, text.GetData(), 0, nullptr, nullptr,
                          links, -1, DT_CALCRECT);
  return Of(rect);
}

const Extent kExtents[] = {
    // Every control's own.
    {"fixed width", L"Button", L"width", 1, [](CControlUI* c, int v) { c->SetFixedWidth(v); },
     [](CControlUI* c) { return Numbers{c->GetFixedWidth()}; }, kExtent, kExtent},
    {"fixed height", L"Button", L"height", 1, [](CControlUI* c, int v) { c->SetFixedHeight(v); },
     [](CControlUI* c) { return Numbers{c->GetFixedHeight()}; }, kExtent, kExtent},
    {"minimum width", L"Button", L"minwidth", 1, [](CControlUI* c, int v) { c->SetMinWidth(v); },
     [](CControlUI* c) { return Numbers{c->GetMinWidth()}; }, kExtent, kExtent},
    {"minimum height", L"Button", L"minheight", 1, [](CControlUI* c, int v) { c->SetMinHeight(v); },
     [](CControlUI* c) { return Numbers{c->GetMinHeight()}; }, kExtent, kExtent},
    {"maximum width", L"Button", L"maxwidth", 1, [](CControlUI* c, int v) { c->SetMaxWidth(v); },
     [](CControlUI* c) { return Numbers{c->GetMaxWidth()}; }, kExtent, kExtent},
    {"maximum height", L"Button", L"maxheight", 1, [](CControlUI* c, int v) { c->SetMaxHeight(v); },
     [](CControlUI* c) { return Numbers{c->GetMaxHeight()}; }, kExtent, kExtent},
    {"place", L"Button", L"pos", 4,
     [](CControlUI* c, int v) {
       c->SetFixedXY(SIZE{v, v});
     },
     [](CControlUI* c) { return Of(c->GetFixedXY()); }, kPlace, kPlace},
    {"place moved twice", L"Button", nullptr, 1,
     [](CControlUI* c, int v) {
       c->Move(SIZE{v, v});
       c->Move(SIZE{v, v});
     },
     [](CControlUI* c) { return Of(c->GetFixedXY()); }, kPlace, 0},
    {"padding", L"Button", L"padding", 4, [](CControlUI* c, int v) { c->SetPadding(Square(v)); },
     [](CControlUI* c) { return Of(c->GetPadding()); }, kPadding, kPadding},
    // Containers and layouts.
    {"inset", L"VerticalLayout", L"inset", 4,
     [](CControlUI* c, int v) { As<CContainerUI>(c)->SetInset(Square(v)); },
     [](CControlUI* c) { return Of(As<CContainerUI>(c)->GetInset()); }, kPadding, kPadding},
    {"child padding", L"VerticalLayout", L"childpadding", 1,
     [](CControlUI* c, int v) { As<CContainerUI>(c)->SetChildPadding(v); },
     [](CControlUI* c) { return Numbers{As<CContainerUI>(c)->GetChildPadding()}; }, kPadding,
     kPadding},
    {"scroll step", L"VerticalLayout", L"scrollstepsize", 1,
     [](CControlUI* c, int v) { As<CContainerUI>(c)->SetScrollStepSize(v); },
     [](CControlUI* c) { return Numbers{As<CContainerUI>(c)->GetScrollStepSize()}; }, kExtent,
     kExtent},
    {"separator width", L"HorizontalLayout", L"sepwidth", 1,
     [](CControlUI* c, int v) { As<CHorizontalLayoutUI>(c)->SetSepWidth(v); },
     [](CControlUI* c) { return Numbers{As<CHorizontalLayoutUI>(c)->GetSepWidth()}; }, kExtent,
     kExtent},
    {"separator height", L"VerticalLayout", L"sepheight", 1,
     [](CControlUI* c, int v) { As<CVerticalLayoutUI>(c)->SetSepHeight(v); },
     [](CControlUI* c) { return Numbers{As<CVerticalLayoutUI>(c)->GetSepHeight()}; }, kExtent,
     kExtent},
    {"tile size", L"TileLayout", L"itemsize", 2,
     [](CControlUI* c, int v) {
       As<CTileLayoutUI>(c)->SetItemSize(SIZE{v, v});
     },
     [](CControlUI* c) { return Of(As<CTileLayoutUI>(c)->GetItemSize()); }, kExtent, kExtent},
    // Texts, bars and the families.
    {"label text padding", L"Label", L"textpadding", 4,
     [](CControlUI* c, int v) { As<CLabelUI>(c)->SetTextPadding(Square(v)); },
     [](CControlUI* c) { return Of(As<CLabelUI>(c)->GetTextPadding()); }, kPadding, kPadding},
    {"scroll bar line", L"ScrollBar", L"linesize", 1,
     [](CControlUI* c, int v) { As<CScrollBarUI>(c)->SetLineSize(v); },
     [](CControlUI* c) { return Numbers{As<CScrollBarUI>(c)->GetLineSize()}; }, kExtent, kExtent},
    {"slider thumb", L"Slider", L"thumbsize", 2,
     [](CControlUI* c, int v) {
       As<CSliderUI>(c)->SetThumbSize(SIZE{v, v});
     },
     [](CControlUI* c) { return Of(As<CSliderUI>(c)->GetThumbSize()); }, kExtent, kExtent},
    {"combo drop-down", L"Combo", L"dropboxsize", 2, nullptr,
     [](CControlUI* c) { return Of(As<CComboUI>(c)->GetDropBoxSize()); }, kExtent, kExtent},
    {"combo drop-down inset", L"Combo", L"dropboxinset", 4, nullptr,
     [](CControlUI* c) { return Of(As<CComboUI>(c)->GetDropBoxInset()); }, kPadding, kPadding},
    {"combo text padding", L"Combo", L"textpadding", 4, nullptr,
     [](CControlUI* c) { return Of(As<CComboUI>(c)->GetTextPadding()); }, kPadding, kPadding},
    {"list item text padding", L"List", L"itemtextpadding", 4, nullptr,
     [](CControlUI* c) { return Of(As<CListUI>(c)->GetListInfo()->text_padding); }, kPadding,
     kPadding},
    {"rich edit text padding", L"RichEdit", L"textpadding", 4,
     [](CControlUI* c, int v) { As<CRichEditUI>(c)->SetTextPadding(Square(v)); },
     [](CControlUI* c) { return Of(As<CRichEditUI>(c)->GetTextPadding()); }, kPadding, kPadding},
    {"header item separator", L"ListHeaderItem", L"sepwidth", 1,
     [](CControlUI* c, int v) { As<CListHeaderItemUI>(c)->SetSepWidth(v); },
     [](CControlUI* c) { return Numbers{As<CListHeaderItemUI>(c)->GetSepWidth()}; }, kExtent,
     kExtent},
    {"header item text padding", L"ListHeaderItem", L"textpadding", 4,
     [](CControlUI* c, int v) { As<CListHeaderItemUI>(c)->SetTextPadding(Square(v)); },
     [](CControlUI* c) { return Of(As<CListHeaderItemUI>(c)->GetTextPadding()); }, kPadding,
     kPadding},
    {"list-ex header item separator", L"ListContainerHeaderItem", L"sepwidth", 1,
     [](CControlUI* c, int v) { As<CListContainerHeaderItemUI>(c)->SetSepWidth(v); },
     [](CControlUI* c) { return Numbers{As<CListContainerHeaderItemUI>(c)->GetSepWidth()}; },
     kExtent, kExtent},
    {"list-ex header item text padding", L"ListContainerHeaderItem", L"textpadding", 4,
     [](CControlUI* c, int v) { As<CListContainerHeaderItemUI>(c)->SetTextPadding(Square(v)); },
     [](CControlUI* c) { return Of(As<CListContainerHeaderItemUI>(c)->GetTextPadding()); },
     kPadding, kPadding},
    {"list-ex header item check box width", L"ListContainerHeaderItem", L"checkboxwidth", 1,
     nullptr,
     [](CControlUI* c) {
       return Numbers{SizeOf(As<CListContainerHeaderItemUI>(c)->GetCheckBoxRect())[0]};
     },
     kExtent, kExtent},
    {"list-ex header item check box height", L"ListContainerHeaderItem", L"checkboxheight", 1,
     nullptr,
     [](CControlUI* c) {
       return Numbers{SizeOf(As<CListContainerHeaderItemUI>(c)->GetCheckBoxRect())[1]};
     },
     kExtent, kExtent},
    {"list-ex row check box width", L"ListTextExtElement", L"checkboxwidth", 1, nullptr,
     [](CControlUI* c) {
       return Numbers{SizeOf(As<CListTextExtElementUI>(c)->GetCheckBoxRect())[0]};
     },
     kExtent, kExtent},
    {"list-ex row check box height", L"ListTextExtElement", L"checkboxheight", 1, nullptr,
     [](CControlUI* c) {
       return Numbers{SizeOf(As<CListTextExtElementUI>(c)->GetCheckBoxRect())[1]};
     },
     kExtent, kExtent},
    {"tree item minimum width", L"TreeView", L"itemminwidth", 1,
     [](CControlUI* c, int v) { As<CTreeViewUI>(c)->SetItemMinWidth(static_cast<UINT>(v)); },
     [](CControlUI* c) { return Numbers{As<CTreeViewUI>(c)->GetItemMinWidth()}; }, kExtent,
     kExtent},
    {"palette height", L"ColorPalette", L"palletheight", 1,
     [](CControlUI* c, int v) { As<CColorPaletteUI>(c)->SetPalletHeight(v); },
     [](CControlUI* c) { return Numbers{As<CColorPaletteUI>(c)->GetPalletHeight()}; }, kExtent,
     kExtent},
    {"palette bar height", L"ColorPalette", L"barheight", 1,
     [](CControlUI* c, int v) { As<CColorPaletteUI>(c)->SetBarHeight(v); },
     [](CControlUI* c) { return Numbers{As<CColorPaletteUI>(c)->GetBarHeight()}; }, kExtent, 150},
    {"menu icon size", L"MenuElement", L"iconsize", 2,
     [](CControlUI* c, int v) { As<CMenuElementUI>(c)->SetIconSize(v, v); },
     [](CControlUI* c) { return Of(As<CMenuElementUI>(c)->GetIconSize()); }, kExtent, kExtent},
    {"menu line padding", L"MenuElement", L"linepadding", 4,
     [](CControlUI* c, int v) { As<CMenuElementUI>(c)->SetLinePadding(Square(v)); },
     [](CControlUI* c) { return Of(As<CMenuElementUI>(c)->GetLinePadding()); }, kPadding, kPadding},
    {"menu item height", L"MenuElement", L"height", 1,
     [](CControlUI* c, int v) { c->SetFixedHeight(v); },
     [](CControlUI* c) { return Numbers{c->GetFixedHeight()}; }, kExtent, kExtent},
    // Numbers that are no extents, held where they enter all the same.
    {"floating fractions", L"Button", L"float", 4,
     [](CControlUI* c, int v) {
       c->SetFloatPercent(TFloatPercent{double(v), double(v), double(v), double(v)});
       c->SetFloat(true);
     },
     [](CControlUI* c) { return Of(c->GetFloatPercent()); }, kFraction, kFraction},
    // A bar that no layout owns is an application's own: it keeps any range and value.
    {"scroll bar range", L"ScrollBar", L"range", 1,
     [](CControlUI* c, int v) { As<CScrollBarUI>(c)->SetScrollRange(v); },
     [](CControlUI* c) { return Numbers{As<CScrollBarUI>(c)->GetScrollRange()}; }, INT_MAX,
     INT_MAX},
    {"scroll bar value", L"ScrollBar range=\"2147483647\"", L"value", 1,
     [](CControlUI* c, int v) {
       As<CScrollBarUI>(c)->SetScrollRange(INT_MAX);
       As<CScrollBarUI>(c)->SetScrollPos(v);
     },
     [](CControlUI* c) { return Numbers{As<CScrollBarUI>(c)->GetScrollPos()}; }, INT_MAX, INT_MAX},
    // A layout adds its bars' ranges to its own extents before it places its children again.
    {"vertical layout scroll range and value",
     L"VerticalLayout vscrollbar=\"true\" hscrollbar=\"true\"", nullptr, 1, ScrollLayoutBars,
     [](CControlUI* c) { return Of(As<CContainerUI>(c)->GetScrollRange()); }, kReach, 0},
    {"horizontal layout scroll range and value",
     L"HorizontalLayout vscrollbar=\"true\" hscrollbar=\"true\"", nullptr, 1, ScrollLayoutBars,
     [](CControlUI* c) { return Of(As<CContainerUI>(c)->GetScrollRange()); }, kReach, 0},
    {"tile layout scroll range and value", L"TileLayout vscrollbar=\"true\" hscrollbar=\"true\"",
     nullptr, 1, ScrollLayoutBars,
     [](CControlUI* c) { return Of(As<CContainerUI>(c)->GetScrollRange()); }, kReach, 0},
    // An image's own rectangles, read and scaled before any control holds them.
    {"image rectangles", L"Button", L"bkimage", 1, DrawCallersImage,
     [](CControlUI*) { return Numbers{}; }, kExtent, 0,
     L"file='eb_grid.png' source='-%,-%,%,%' dest='-%,-%,%,%' corner='%,%,%,%'"},
    {"combo box arrow strip", L"ComboBox", L"arrowimage", 1, nullptr,
     [](CControlUI*) { return Numbers{}; }, kExtent, 0, L"file='eb_grid.png' source='-%,0,%,%'"},
    {"text tag numbers", L"Label showhtml=\"true\"", L"text", 1,
     [](CControlUI* c, int v) { c->SetText(Unescaped(Written(kTagPattern, std::to_wstring(v))).c_str()); },
     MeasuredTags, kReach, 0, kTagPattern},
};

// The table, then a floating control of every class the factory makes, in layouts a million pixels
// wide: its fractions reach the number to either side of the parent and its top to the parent's,
// and whatever its fractions it is no larger than the extent bound.
const std::vector<Extent>& AllExtents() {
  static std::deque<std::string> names;
  static std::deque<std::wstring> elements;
  static std::vector<Extent> all(std::begin(kExtents), std::end(kExtents));
  if (all.size() > std::size(kExtents)) return all;
  for (int i = 0; i < testing_support::kFactoryClassCount; ++i) {
    const std::wstring name = testing_support::kFactoryNames[i].name;
    // The factory's "CButtonUI" is the skin's "Button".
    const std::wstring element = name.substr(1, name.size() - 3);
    names.push_back("floating " + std::string(element.begin(), element.end()));
    // No rounded border: the platform's anti-aliased path drawing faults on rounded rectangles
    // some hundred thousand pixels wide that cross the clip, inside the bounds.
    elements.push_back(element);
    all.push_back(Extent{names.back().c_str(), elements.back().c_str(), L"float", 1, nullptr,
                         [](CControlUI* c) { return SizeOf(c->GetPos()); }, kExtent, 0,
                         L"-%,0,%,1", L" width=\"1000000\" maxwidth=\"1000000\"", true});
  }
  return all;
}

// The numbers: as a skin writes them, and as a caller holds them (none for text that is no int).
struct Value {
  const wchar_t* text;
  bool is_int;
  int number;
};
const Value kValues[] = {
    {L"0", true, 0},
    {L"-1", true, -1},
    {L"1", true, 1},
    {L"1048576", true, 1 << 20},
    {L"16777216", true, 1 << 24},
    {L"1073741824", true, 1 << 30},
    {L"2147483647", true, 2147483647},
    {L"4294967295", false, 0},
    {L"-2147483648", true, -2147483647 - 1},
    {L"1234567890123456789012345678901234567890", false, 0},
    {L"abc", false, 0},
    // Numbers with a fraction's form, which the fractions read as such.
    {L"nan", false, 0},
    {L"inf", false, 0},
    {L"-inf", false, 0},
    {L"1e308", false, 0},
    {L"-1e308", false, 0},
    {L"1e-308", false, 0},
};

const int kDpis[] = {96, 144, 192};
// Far inside the integers: a rectangle past this was built from a number that got through.
constexpr long long kSaneCoordinate = 1LL << 30;

std::string Narrow(const wchar_t* text) { return std::string(text, text + wcslen(text)); }

// The control four times, each in a layout of its own: in a horizontal and in a vertical layout,
// without images and with nine-grid images (a background every control draws, a focused image
// that buttons draw while focused). A list-ex row sits in its list.
struct Place {
  const wchar_t* name;
  const char* said;
  bool horizontal;
  bool images;
};
const Place kPlaces[] = {
    {L"probe_h", "in a horizontal layout", true, false},
    {L"probe_hi", "in a horizontal layout with nine-grid images", true, true},
    {L"probe_v", "in a vertical layout", false, false},
    {L"probe_vi", "in a vertical layout with nine-grid images", false, true},
};

std::wstring Skin(const Extent& extent, const std::wstring& attribute) {
  std::wstring skin = L"<Window><VerticalLayout>";
  const bool own_text = extent.attribute != nullptr && wcscmp(extent.attribute, L"text") == 0;
  for (const Place& place : kPlaces) {
    std::wstring control = std::wstring(L"<") + extent.element + L" name=\"" + place.name + L"\"" +
                           (own_text ? L"" : L" text=\"probe\"");
    if (place.images) {
      control +=
          L" bkimage=\"file='eb_grid.png' corner='3,3,3,3'\""
          L" focusedimage=\"file='eb_grid.png' corner='2,2,2,2'\"";
    }
    control += attribute + L"/>";
    if (std::wstring(extent.element).rfind(L"ListTextExtElement", 0) == 0)
      control = L"<ListEx>" + control + L"</ListEx>";
    const wchar_t* layout = place.horizontal ? L"HorizontalLayout" : L"VerticalLayout";
    std::wstring placed = std::wstring(L"<") + layout + extent.parent + L">" + control +
                          L"<Label text=\"after\"/></" + layout + L">";
    // A layout with a size of its own sits in a horizontal layout, which gives it its width.
    if (*extent.parent != L'\0') placed = L"<HorizontalLayout>" + placed + L"</HorizontalLayout>";
    skin += placed;
  }
  return skin + L"</VerticalLayout></Window>";
}

// The window painted as it paints itself, into a memory DC and into a bitmap.
void PaintThreeWays(CPaintManagerUI& manager, HWND hwnd) {
  ::InvalidateRect(hwnd, nullptr, FALSE);
  ::UpdateWindow(hwnd);
  testing_support::PumpFor(0);
  EXPECT_TRUE(testing_support::PaintIntoMemory(hwnd, manager));
}

// The pointer moved onto the middle of what the window shows of a control, the window painted with
// it there, then moved off the window.
void HoverOver(CPaintManagerUI& manager, HWND hwnd, const wchar_t* name) {
  CControlUI* probe = manager.FindControl(name);
  RECT client{}, shown{};
  ::GetClientRect(hwnd, &client);
  if (probe == nullptr) return;
  const RECT pos = probe->GetPos();
  if (!::IntersectRect(&shown, &pos, &client)) return;
  const LPARAM at = MAKELPARAM((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2);
  ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  ::SendMessageW(hwnd, WM_MOUSEHOVER, 0, at);
  PaintThreeWays(manager, hwnd);
  ::SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
  testing_support::PumpFor(0);
}

// At each DPI: laid out and painted three ways with each image-bearing control focused in turn,
// then what the controls and their tree answer.
void PaintAtEveryDpi(testing_support::SkinLifeWindow& window, const Extent& extent,
                     const Value& value) {
  CPaintManagerUI& manager = window.GetPaintManager();
  HWND hwnd = window.GetHWND();
  for (int dpi : kDpis) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
    manager.SetDPI(dpi);
    ASSERT_TRUE(IsWindow(hwnd));
    for (const Place& place : kPlaces) {
      if (!place.images) continue;
      CControlUI* probe = manager.FindControl(place.name);
      ASSERT_NE(probe, nullptr);
      probe->SetFocus();
      PaintThreeWays(manager, hwnd);
    }
    if (extent.hovered) {
      for (const Place& place : kPlaces) HoverOver(manager, hwnd, place.name);
    }

    const long long bound = static_cast<long long>(extent.bound) * dpi / 96;
    for (const Place& place : kPlaces) {
      SCOPED_TRACE(place.said);
      CControlUI* probe = manager.FindControl(place.name);
      ASSERT_NE(probe, nullptr);
      for (long long number : extent.get(probe)) {
        EXPECT_LE(std::llabs(number), bound) << "the getter answers " << number;
      }
      if (dpi == 96 && value.is_int &&
          (value.number == 1 || value.number == kMaxControlExtent || value.number == INT_MAX) &&
          value.number <= extent.keeps) {
        for (long long number : extent.get(probe)) {
          EXPECT_EQ(number, value.number) << "a number inside the bound is not kept as given";
        }
      }
    }
    std::vector<CControlUI*> all;
    manager.GetRoot()->FindControl(testing_support::CollectSkinControl, &all, 0);
    for (CControlUI* control : all) {
      for (long long edge : Of(control->GetPos())) {
        EXPECT_LE(std::llabs(edge), kSaneCoordinate)
            << Narrow(control->GetClass()) << " placed at " << edge;
      }
    }
  }
}

enum class Given { kAttribute, kSetter };

TEST(ControlExtentBounds, EveryExtentAttributeAndSetterStaysBoundedThroughLayoutAndEveryPaint) {
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  // The pointer stays off the windows: hovering opens sub-menus and moves hot states meanwhile.
  ::SetCursorPos(600, 500);
  const testing_support::SolidPng grid(L"eb_grid.png", 8, 8,
                                       testing_support::Rgba{0x30, 0x60, 0x90, 0xFF});
  for (const Extent& extent : AllExtents()) {
    SCOPED_TRACE(extent.name);
    for (Given given : {Given::kAttribute, Given::kSetter}) {
      if (given == Given::kAttribute && extent.attribute == nullptr) continue;
      if (given == Given::kSetter && extent.set == nullptr) continue;
      for (const Value& value : kValues) {
        if (given == Given::kSetter && !value.is_int) continue;
        SCOPED_TRACE(std::string(given == Given::kAttribute ? "attribute " : "setter with ") +
                     Narrow(value.text));
        std::wstring attribute;
        if (given == Given::kAttribute) {
          std::wstring numbers = value.text;
          for (int i = 1; i < extent.arity; ++i) numbers += std::wstring(L",") + value.text;
          if (extent.pattern != nullptr) numbers = Written(extent.pattern, value.text);
          attribute = std::wstring(L" ") + extent.attribute + L"=\"" + numbers + L"\"";
        }
        testing_support::SkinLifeWindow window(Skin(extent, attribute));
        ASSERT_NE(window.Create(nullptr, L"extent bounds", WS_POPUP, 0, 0, 0, 240, 200), nullptr);
        window.ShowWindow(true, false);
        if (given == Given::kSetter) {
          for (const Place& place : kPlaces) {
            CControlUI* probe = window.GetPaintManager().FindControl(place.name);
            ASSERT_NE(probe, nullptr);
            extent.set(probe, value.number);
          }
        }
        PaintAtEveryDpi(window, extent, value);
        ::DestroyWindow(window.GetHWND());
        testing_support::PumpFor(0);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// More children at the bounds than the integers can stack, the space between them at its bound
// too: each layout stacks them in order, every one far inside the integers, with a scroll range
// that is no wrapped sum, before and after scrolling to the end, and the window paints.
struct Stack {
  const char* name;
  const wchar_t* open;  // up to the children; the container that scrolls is named "box"
  const wchar_t* child;
  const wchar_t* close;
  bool vertical;  // the axis the children stack along
  bool columns;   // the children are the list's columns
};
// The children are held at their largest size: a maximum of their own would cut a minimum down.
const Stack kStacks[] = {
    {"horizontal layout",
     L"<HorizontalLayout name=\"box\" childpadding=\"8192\" hscrollbar=\"true\">",
     L"<Button minwidth=\"1048576\" maxwidth=\"1048576\" padding=\"8192,0,8192,0\"/>",
     L"</HorizontalLayout>", false, false},
    {"vertical layout",
     L"<VerticalLayout name=\"box\" childpadding=\"8192\" vscrollbar=\"true\">",
     L"<Button minheight=\"1048576\" maxheight=\"1048576\" padding=\"0,8192,0,8192\"/>",
     L"</VerticalLayout>", true, false},
    {"tile layout",
     L"<TileLayout name=\"box\" columns=\"1\" childpadding=\"8192\" vscrollbar=\"true\">",
     L"<Button minheight=\"1048576\" maxheight=\"1048576\"/>", L"</TileLayout>", true, false},
    {"list", L"<List name=\"box\" vscrollbar=\"true\">",
     L"<ListLabelElement height=\"1048576\" maxheight=\"1048576\" text=\"r\"/>", L"</List>",
     true, false},
    // A floating row keeps the list from placing only the rows in sight: all are stacked at once.
    {"list with a floating row",
     L"<List name=\"box\" vscrollbar=\"true\">"
     L"<ListLabelElement float=\"true\" pos=\"0,0,10,10\"/>",
     L"<ListLabelElement height=\"1048576\" maxheight=\"1048576\" text=\"r\"/>", L"</List>",
     true, false},
    {"list of tiles", L"<List name=\"box\" vscrollbar=\"true\">",
     L"<ListContainerElement width=\"200\" height=\"1048576\" maxheight=\"1048576\"/>",
     L"</List>", true, false},
    {"list columns", L"<List name=\"box\" hscrollbar=\"true\"><ListHeader>",
     L"<ListHeaderItem width=\"1048576\" maxwidth=\"1048576\" text=\"c\"/>",
     L"</ListHeader></List>", false, true},
};
// At 96 DPI, 2048 children at the extent's bound alone pass the largest int.
constexpr int kStackedChildren = 2100;

void ExpectStackedInOrder(CContainerUI* box, bool vertical) {
  long long last = LLONG_MIN;
  int placed = 0;
  for (int i = 0; i < box->GetCount(); ++i) {
    CControlUI* child = box->GetItemAt(i);
    if (child->IsFloat()) continue;
    ++placed;
    const RECT pos = child->GetPos();
    for (long long edge : Of(pos)) {
      ASSERT_LE(std::llabs(edge), kSaneCoordinate) << "child " << i << " placed at " << edge;
    }
    ASSERT_LE(pos.left, pos.right) << "child " << i;
    ASSERT_LE(pos.top, pos.bottom) << "child " << i;
    const long long front = vertical ? pos.top : pos.left;
    ASSERT_GE(front, last) << "child " << i << " placed before the one ahead of it";
    last = front;
  }
  EXPECT_EQ(placed, kStackedChildren);
}

// At each DPI, at the start and scrolled to the end: painted three ways, then what is placed.
void CheckStack(const Stack& stack) {
  std::wstring skin = std::wstring(L"<Window><VerticalLayout>") + stack.open;
  for (int i = 0; i < kStackedChildren; ++i) skin += stack.child;
  skin += std::wstring(stack.close) + L"</VerticalLayout></Window>";
  testing_support::SkinLifeWindow window(skin);
  ASSERT_NE(window.Create(nullptr, L"stacked bounds", WS_POPUP, 0, 0, 0, 240, 200), nullptr);
  struct Closer {
    ~Closer() {
      ::DestroyWindow(hwnd);
      testing_support::PumpFor(0);
    }
    HWND hwnd;
  } closer{window.GetHWND()};
  window.ShowWindow(true, false);
  CPaintManagerUI& manager = window.GetPaintManager();
  auto* box = As<CContainerUI>(manager.FindControl(L"box"));
  ASSERT_NE(box, nullptr);
  CContainerUI* children = stack.columns ? As<CListUI>(box)->GetHeader() : box;
  ASSERT_NE(children, nullptr);
  for (int dpi : kDpis) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
    manager.SetDPI(dpi);
    for (bool at_end : {false, true}) {
      SCOPED_TRACE(at_end ? "scrolled to the end" : "at the start");
      PaintThreeWays(manager, window.GetHWND());
      ExpectStackedInOrder(children, stack.vertical);
      if (::testing::Test::HasFatalFailure()) return;
      const SIZE range = box->GetScrollRange();
      for (long long extent : {range.cx, range.cy}) {
        EXPECT_GE(extent, 0);
        EXPECT_LE(extent, kSaneCoordinate);
      }
      EXPECT_GT(stack.vertical ? range.cy : range.cx, 0) << "nothing to scroll";
      if (!at_end) box->SetScrollPos(range);
    }
    box->SetScrollPos(SIZE{0, 0});
  }
}

TEST(ControlExtentBounds, MoreChildrenAtTheBoundsThanTheIntegersHoldStackInOrder) {
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  ::SetCursorPos(600, 500);
  for (const Stack& stack : kStacks) {
    SCOPED_TRACE(stack.name);
    CheckStack(stack);
  }
}

// The window's shadow takes its size and its offset from the window's attributes or from calls:
// a number out of their narrow range is refused, so the shadow keeps a size and a place beside its
// window that no number can push out, and the window paints with it at every DPI.
TEST(ControlExtentBounds, TheWindowShadowsSizeAndOffsetStayInTheirRange) {
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  ::SetCursorPos(600, 500);
  constexpr int kShadowRange = 35;
  int shadows_drawn = 0;
  for (Given given : {Given::kAttribute, Given::kSetter}) {
    for (const Value& value : kValues) {
      if (given == Given::kSetter && !value.is_int) continue;
      SCOPED_TRACE(std::string(given == Given::kAttribute ? "attribute " : "setter with ") +
                   Narrow(value.text));
      std::wstring window_attributes = L" showshadow=\"true\"";
      if (given == Given::kAttribute) {
        window_attributes += std::wstring(L" shadowsize=\"") + value.text +
                             L"\" shadowposition=\"" + value.text + L"," + value.text + L"\"";
      }
      testing_support::SkinLifeWindow window(L"<Window" + window_attributes +
                                             L"><VerticalLayout/></Window>");
      ASSERT_NE(window.Create(nullptr, L"shadow bounds", WS_POPUP, 0, 100, 100, 240, 200),
                nullptr);
      CPaintManagerUI& manager = window.GetPaintManager();
      CShadowUI* shadow = manager.GetShadow();
      if (given == Given::kSetter) {
        shadow->SetSize(value.number);
        shadow->SetPosition(value.number, value.number);
      }
      window.ShowWindow(true, false);
      HWND hwnd = window.GetHWND();
      for (int dpi : kDpis) {
        SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
        manager.SetDPI(dpi);
        PaintThreeWays(manager, hwnd);
        EXPECT_LE(std::abs(shadow->GetSize()), kShadowRange);
        if (value.is_int && std::abs(value.number) <= 1) {
          EXPECT_EQ(shadow->GetSize(), value.number) << "a size inside the range is kept";
        }
        RECT parent{}, drawn{};
        ASSERT_TRUE(::GetWindowRect(hwnd, &parent));
        // A shadow of no size is never drawn; one that is sits off its window by its offset less
        // its size on each side.
        if (shadow->GetHWND() == nullptr || !::GetWindowRect(shadow->GetHWND(), &drawn) ||
            ::IsRectEmpty(&drawn)) {
          continue;
        }
        ++shadows_drawn;
        const Numbers window_edges = Of(parent), shadow_edges = Of(drawn);
        for (size_t i = 0; i < window_edges.size(); ++i) {
          EXPECT_LE(std::llabs(shadow_edges[i] - window_edges[i]), 2 * kShadowRange)
              << "a shadow edge " << shadow_edges[i] << " off its window's " << window_edges[i];
        }
      }
      ::DestroyWindow(hwnd);
      testing_support::PumpFor(0);
    }
  }
  EXPECT_GT(shadows_drawn, 0) << "no shadow was drawn to measure";
}

// A bar that no layout owns is an application's own, whose range is no layout's length: it keeps
// any 64-bit range, and laid out, painted, stepped and dragged at the far end of it the bar stays
// inside it and inside the window. A layout's own bar, given such a range, holds it within the
// layout's reach.
TEST(ControlExtentBounds, AnApplicationsOwnBarKeepsItsWholeRange) {
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  ::SetCursorPos(600, 500);
  testing_support::SkinLifeWindow window(
      L"<Window><VerticalLayout name=\"box\" vscrollbar=\"true\">"
      L"<ScrollBar name=\"bar\" height=\"120\"/></VerticalLayout></Window>");
  ASSERT_NE(window.Create(nullptr, L"own bar", WS_POPUP, 0, 0, 0, 240, 200), nullptr);
  window.ShowWindow(true, false);
  CPaintManagerUI& manager = window.GetPaintManager();
  HWND hwnd = window.GetHWND();
  auto* bar = As<CScrollBarUI>(manager.FindControl(L"bar"));
  auto* box = As<CContainerUI>(manager.FindControl(L"box"));
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(bar->GetOwner(), nullptr);
  auto send = [hwnd](UINT message, WPARAM buttons, LONG x, LONG y) {
    ::SendMessageW(hwnd, message, buttons, MAKELPARAM(x, y));
  };
  for (int64_t range : {(int64_t{1} << 29) + 1, int64_t{1} << 40, INT64_MAX}) {
    SCOPED_TRACE("range " + std::to_string(range));
    bar->SetScrollRange(range);
    EXPECT_EQ(bar->GetScrollRange(), range);
    bar->SetScrollPos(range - 1);
    EXPECT_EQ(bar->GetScrollPos(), range - 1);
    PaintThreeWays(manager, hwnd);
    const RECT r = bar->GetPos();
    const LONG middle = (r.left + r.right) / 2;
    // The arrow at the end steps past the end: the bar stops there.
    send(WM_LBUTTONDOWN, MK_LBUTTON, middle, r.bottom - 2);
    send(WM_LBUTTONUP, 0, middle, r.bottom - 2);
    EXPECT_EQ(bar->GetScrollPos(), range);
    // The thumb, at the end above the arrow, dragged back up a little.
    PaintThreeWays(manager, hwnd);
    const LONG thumb = r.bottom - bar->GetFixedWidth() - 4;
    send(WM_LBUTTONDOWN, MK_LBUTTON, middle, thumb);
    send(WM_MOUSEMOVE, MK_LBUTTON, middle, thumb - 20);
    testing_support::PumpFor(200);
    send(WM_LBUTTONUP, 0, middle, thumb - 20);
    EXPECT_GE(bar->GetScrollPos(), 0);
    EXPECT_LT(bar->GetScrollPos(), range) << "the dragged thumb did not move the bar back";
    EXPECT_EQ(bar->GetScrollRange(), range);
    PaintThreeWays(manager, hwnd);
    for (long long edge : Of(bar->GetPos())) EXPECT_LE(std::llabs(edge), kSaneCoordinate);
  }
  CScrollBarUI* own = box->GetVerticalScrollBar();
  ASSERT_NE(own, nullptr);
  own->SetScrollRange(int64_t{1} << 40);
  EXPECT_EQ(own->GetScrollRange(), kMaxLayoutExtent) << "a layout's bar keeps a range past its reach";
  ::DestroyWindow(hwnd);
  testing_support::PumpFor(0);
}

// The check box of list-ex rows and header items is a part with setters of its own.
TEST(ControlExtentBounds, ListExCheckBoxSizeStaysBounded) {
  for (const Value& value : kValues) {
    if (!value.is_int) continue;
    SCOPED_TRACE(Narrow(value.text));
    CListExCheckBox box;
    box.SetWidth(value.number);
    box.SetHeight(value.number);
    EXPECT_LE(std::llabs(box.GetSize().cx), kMaxControlExtent);
    EXPECT_LE(std::llabs(box.GetSize().cy), kMaxControlExtent);
    if (value.number == 1 || value.number == kMaxControlExtent) {
      EXPECT_EQ(box.GetSize().cx, value.number);
      EXPECT_EQ(box.GetSize().cy, value.number);
    }
  }
}

// A fraction is held where it enters: one that is no number is none, one past the range is held
// at its end, one inside it is kept exactly, however small.
TEST(ControlExtentBounds, FloatingFractionsAreHeldWhereTheyEnter) {
  const struct {
    const wchar_t* text;
    double held;
  } cases[] = {
      {L"nan", 0.0},         {L"inf", 0.0},          {L"-inf", 0.0},
      {L"1e308", 1024.0},    {L"-1e308", -1024.0},   {L"1e-308", 1e-308},
      {L"abc", 0.0},         {L"0.25", 0.25},        {L"-0.5", -0.5},
      {L"2147483647", 1024.0}, {L"-2147483648", -1024.0}, {L"1024", 1024.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    const std::wstring four = std::wstring(c.text) + L"," + c.text + L"," + c.text + L"," + c.text;
    CControlUI control;
    control.SetAttribute(L"float", four.c_str());
    EXPECT_TRUE(control.IsFloat());
    const TFloatPercent p = control.GetFloatPercent();
    for (double held : {p.left, p.top, p.right, p.bottom}) EXPECT_EQ(held, c.held);
  }
}

// A tree indents each level by its folder button's width however deep it goes: past the depth
// where the indent passes the padding bound, each level still sits one step further in.
TEST(ControlExtentBounds, ATreeIndentsEveryLevelPastThePaddingBound) {
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  ::SetCursorPos(600, 500);
  constexpr int kLevels = 700;  // levels of 16 pixels or more pass 8192 before level 513
  testing_support::SkinLifeWindow window(
      L"<Window><VerticalLayout><TreeView name=\"tree\" vscrollbar=\"true\"/></VerticalLayout></Window>");
  ASSERT_NE(window.Create(nullptr, L"deep tree", WS_POPUP, 0, 0, 0, 240, 200), nullptr);
  window.ShowWindow(true, false);
  CPaintManagerUI& manager = window.GetPaintManager();
  auto* tree = As<CTreeViewUI>(manager.FindControl(L"tree"));
  ASSERT_NE(tree, nullptr);
  // Built by calls, one level inside the other: deeper than a skin file nests.
  auto* parent = new CTreeNodeUI();
  parent->SetText(L"n");
  ASSERT_TRUE(tree->Add(parent));
  for (int level = 1; level < kLevels; ++level) {
    auto* child = new CTreeNodeUI();
    child->SetText(L"n");
    ASSERT_TRUE(parent->Add(child)) << "level " << level;
    parent = child;
  }
  PaintThreeWays(manager, window.GetHWND());
  std::vector<CControlUI*> all;
  manager.GetRoot()->FindControl(testing_support::CollectSkinControl, &all, 0);
  int nodes = 0;
  for (CControlUI* control : all) {
    auto* node = As<CTreeNodeUI>(control);
    if (node == nullptr) continue;
    ++nodes;
    const int level = node->GetTreeLevel();
    ASSERT_EQ(node->GetFolderButton()->GetPadding().left,
              level * node->GetFolderButton()->GetFixedWidth())
        << "level " << level;
  }
  EXPECT_EQ(nodes, kLevels);
  ::DestroyWindow(window.GetHWND());
  testing_support::PumpFor(0);
}

// A text sized to its measured width, measured past the extent bound (through the window's text
// call, as a platform that measures a long line in full would answer): its width is held at the
// bound, and a layout finds it unchanged, so the window settles instead of laying out for ever.
// A window that lays the text out for ever may do so inside one paint: past this many measures the
// text measures short, which ends the loop, and the test sees both.
constexpr int kMeasuresBeforeShort = 200;
int g_measures = 0;
int WINAPI MeasureFarPastTheBound(HDC, LPCWSTR, int, LPRECT rect, UINT format) {
  if ((format & DT_CALCRECT) == 0) return 16;
  ++g_measures;
  rect->right = rect->left + (g_measures > kMeasuresBeforeShort ? 10 : 3 * kMaxControlExtent);
  rect->bottom = rect->top + 16;
  return 16;
}

TEST(ControlExtentBounds, AnAutoWidthTextMeasuredPastTheBoundSettles) {
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  ::SetCursorPos(600, 500);
  struct Restore {
    ~Restore() { CRenderUI::SetDrawTextProc(previous); }
    DrawTextProc previous;
  } restore{CRenderUI::SetDrawTextProc(MeasureFarPastTheBound)};
  for (int dpi : kDpis) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
    g_measures = 0;
    testing_support::SkinLifeWindow window(
        L"<Window><HorizontalLayout><Text name=\"probe\" autocalcwidth=\"true\" text=\"WWWW\"/>"
        L"<Label text=\"after\"/></HorizontalLayout></Window>");
    ASSERT_NE(window.Create(nullptr, L"auto width", WS_POPUP, 0, 0, 0, 240, 200), nullptr);
    CPaintManagerUI& manager = window.GetPaintManager();
    manager.SetDPI(dpi);
    window.ShowWindow(true, false);
    PaintThreeWays(manager, window.GetHWND());
    testing_support::PumpFor(100);
    CControlUI* probe = manager.FindControl(L"probe");
    ASSERT_NE(probe, nullptr);
    EXPECT_LT(g_measures, kMeasuresBeforeShort) << "the window lays the text out again and again";
    EXPECT_EQ(probe->GetFixedWidth(), MulDiv(kMaxControlExtent, dpi, 96));
    g_measures = 0;
    for (int round = 0; round < 3; ++round) testing_support::PumpFor(100);
    EXPECT_EQ(g_measures, 0) << "the window lays the text out again and again";
    ::DestroyWindow(window.GetHWND());
    testing_support::PumpFor(0);
  }
}

// A nine-grid part taller and wider than the platform is handed at once is drawn as the piece that
// the paint rectangle shows: the source pixels under it keep their seams where they fall in the
// whole part, so paint rectangles draw their overlap alike, each pixel the colour of the source
// pixel over it, and nothing outside them.
TEST(ControlExtentBounds, ANineGridPartPastThePlatformsReachDrawsAlikeThroughEveryClip) {
  // A source of four columns and four rows, each pixel a colour of its own.
  constexpr int kSource = 4;
  HDC screen = ::GetDC(nullptr);
  BYTE* bits = nullptr;
  HBITMAP source = CRenderUI::Create32BitDib(screen, kSource, -kSource, &bits);
  ::ReleaseDC(nullptr, screen);
  ASSERT_NE(source, nullptr);
  auto* pixels = reinterpret_cast<DWORD*>(bits);
  for (int y = 0; y < kSource; ++y) {
    for (int x = 0; x < kSource; ++x) pixels[y * kSource + x] = 0xFF000000u | (0x30u * (x + 1) << 16) | (0x30u * (y + 1) << 8);
  }
  // The seam between the second and the third column and row falls at 60 in the surface. At 2^22
  // pixels each way each source pixel covers 2^20, and the two pixels that a paint rectangle
  // across the seam shows cover just as much as the platform is handed at once; larger parts show
  // pixels that each cover more than that, and go to the platform one by one (the platform draws
  // nothing of the two pixels of the largest part handed to it together).
  constexpr LONG kSeam = 60;
  const RECT clips[] = {{0, 0, 120, 120}, {25, 33, 100, 81}, {58, 3, 61, 119}};
  for (LONG part : {1L << 22, 1L << 24, 1L << 30, LONG_MAX - 1}) {
  SCOPED_TRACE("a part " + std::to_string(part) + " pixels each way");
  const RECT dest{kSeam - part / 2, kSeam - part / 2, kSeam + part / 2, kSeam + part / 2};
  for (bool blend : {false, true}) {
    SCOPED_TRACE(blend ? "blended" : "copied");
    std::vector<std::vector<DWORD>> drawn;
    for (const RECT& clip : clips) {
      testing_support::Surface surface(120, 120, 0x00ABCDEF);
      CRenderUI::DrawImage(surface.dc(), source, dest, clip, RECT{0, 0, kSource, kSource},
                           RECT{0, 0, 0, 0}, blend, 255, false, false, false);
      std::vector<DWORD> seen;
      for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x) seen.push_back(surface.At(x, y) & 0x00FFFFFF);
      }
      drawn.push_back(seen);
    }
    for (size_t i = 0; i < drawn.size(); ++i) {
      for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x) {
          const POINT at{x, y};
          const DWORD seen = drawn[i][y * 120 + x];
          if (!::PtInRect(&clips[i], at)) {
            ASSERT_EQ(seen, 0x00ABCDEFu) << "drawn outside paint rectangle " << i << " at " << x << "," << y;
            continue;
          }
          const DWORD own = pixels[(y < kSeam ? 1 : 2) * kSource + (x < kSeam ? 1 : 2)] & 0x00FFFFFF;
          ASSERT_EQ(seen, own) << "paint rectangle " << i << " at " << x << "," << y;
          for (size_t j = 0; j < i; ++j) {
            if (!::PtInRect(&clips[j], at)) continue;
            ASSERT_EQ(seen, drawn[j][y * 120 + x])
                << "paint rectangles " << j << " and " << i << " differ at " << x << "," << y;
          }
        }
      }
    }
  }
  }
  ::DeleteObject(source);
}

}  // namespace
