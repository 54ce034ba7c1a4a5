// Every number a skin gives a control is scaled once between the skin and the screen: a skin of
// fixed-size controls of every class, laid out at 96, 144 and 192 DPI, puts each control at its
// 96-DPI rectangle times the scale. Beside it the sizes the table does not reach: a tree that an
// application fills while it is shown (the skin's tree joins its window already built), a menu
// item whose fixed width is wider than its text, and the places inside controls that are no
// controls of their own (text areas, check boxes, a page of scrolling).

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/dib_surface.h"
#include "tests/vellum/support/image_fixtures.h"
#include "tests/vellum/support/skin_life.h"
#include "vellum/controls/color_palette/color_palette.h"
#include "vellum/controls/combo/combo.h"
#include "vellum/controls/combo/combo_wnd.h"
#include "vellum/controls/list/list_element.h"
#include "vellum/controls/list_ex/list_ex_element.h"
#include "vellum/controls/list_ex/list_ex_header_item.h"
#include "vellum/controls/menu/menu.h"
#include "vellum/controls/tree/tree_node.h"
#include "vellum/controls/tree/tree_view.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/base_controls/option.h"
#include "vellum/core/manager/control.h"
#include "vellum/core/layout/box_layout.h"
#include "vellum/core/layout/container.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/render/render_engine.h"

namespace {

using namespace Vellum;

constexpr int kDpis[] = {96, 144, 192};

// Each number is scaled and rounded on its own, and an edge is a sum of several of them (insets,
// paddings, sizes of the controls before it), so at 150 % an edge may lie a pixel or two from its
// 96-DPI place times the scale. A number scaled twice, or not at all, misses by far more.
constexpr int kRoundingDrift = 2;

// Every control class of the library with a fixed size; sizes the text decides (fonts do not
// scale in step with the DPI) are kept out. A field with a width and no height (edit, hot key,
// IP field) takes its row's height, so only its width comes from its own estimate.
constexpr const wchar_t* kEveryClassSkin =
    L"<Window><VerticalLayout inset=\"4,4,4,4\" childpadding=\"4\">"
    L"<HorizontalLayout height=\"24\" childpadding=\"4\">"
    L"<Control width=\"20\"/><Button width=\"40\" text=\"b\"/>"
    L"<Label width=\"40\" padding=\"2,2,2,2\" text=\"l\"/><Text width=\"40\" text=\"t\"/>"
    L"<Option width=\"30\"/><CheckBox width=\"30\"/><FadeButton width=\"30\"/>"
    L"<Edit width=\"90\"/><HotKey width=\"60\"/><IPAddressEx width=\"80\"/>"
    L"</HorizontalLayout>"
    L"<HorizontalLayout height=\"30\" childpadding=\"4\">"
    L"<IPAddress width=\"80\"/><DateTime width=\"80\"/><Progress width=\"60\" value=\"50\"/>"
    L"<Slider width=\"60\" thumbsize=\"10,10\" value=\"50\"/><ScrollBar width=\"60\" hor=\"true\"/>"
    L"<GifAnim width=\"30\"/><SequenceFrame width=\"30\"/><Ring width=\"30\"/>"
    L"<Loading width=\"30\"/><RollText width=\"60\" text=\"r\"/>"
    L"</HorizontalLayout>"
    L"<HorizontalLayout height=\"80\" childpadding=\"4\">"
    L"<Combo width=\"80\" height=\"24\"><ListLabelElement height=\"20\" text=\"a\"/></Combo>"
    L"<ComboBox width=\"80\" height=\"24\"><ListLabelElement height=\"20\" text=\"a\"/></ComboBox>"
    L"<GroupBox width=\"100\"><Control height=\"20\"/></GroupBox>"
    L"<RichEdit width=\"100\"/><ColorPalette width=\"80\"/><ActiveX width=\"40\"/>"
    L"<Flash width=\"30\"/><Container width=\"40\"><Control/></Container><ChildLayout width=\"20\"/>"
    L"</HorizontalLayout>"
    L"<HorizontalLayout height=\"100\" childpadding=\"4\">"
    L"<List width=\"140\"><ListHeader height=\"20\"><ListHeaderItem width=\"60\" text=\"h\"/>"
    L"<ListHeaderItem width=\"60\" text=\"i\"/></ListHeader>"
    L"<ListLabelElement height=\"20\" text=\"a\"/><ListTextElement height=\"20\"/>"
    L"<ListContainerElement height=\"20\"><Control width=\"30\"/></ListContainerElement></List>"
    L"<ListEx width=\"140\"><ListHeader height=\"20\"><ListContainerHeaderItem width=\"70\"/>"
    L"</ListHeader><ListTextExtElement height=\"20\"/></ListEx>"
    L"<TreeView width=\"160\"><TreeNode text=\"0\"><TreeNode text=\"1\"><TreeNode text=\"2\"/>"
    L"</TreeNode></TreeNode><TreeNode text=\"0\"/></TreeView>"
    L"<Menu width=\"120\"><MenuElement width=\"110\" height=\"24\"/>"
    L"<MenuElement width=\"110\" height=\"24\"/></Menu>"
    L"</HorizontalLayout>"
    L"<HorizontalLayout height=\"60\" childpadding=\"4\">"
    L"<TileLayout width=\"200\" itemsize=\"60,30\"><Control width=\"40\" height=\"20\"/>"
    L"<Control width=\"40\" height=\"20\"/><Control width=\"40\" height=\"20\"/>"
    L"<Control width=\"40\" height=\"20\"/></TileLayout>"
    L"<TabLayout width=\"80\"><Control padding=\"4,4,4,4\"/><Control/></TabLayout>"
    L"<AnimationTabLayout width=\"80\"><Control/></AnimationTabLayout>"
    L"<VerticalLayout width=\"80\" inset=\"2,2,2,2\" childpadding=\"2\"><Control height=\"20\"/>"
    L"<Control height=\"20\" width=\"40\"/></VerticalLayout>"
    L"</HorizontalLayout>"
    L"</VerticalLayout></Window>";

std::string Narrow(const wchar_t* text) {
  std::string narrow;
  for (; *text != L'\0'; ++text) narrow += static_cast<char>(*text);
  return narrow;
}

// Laid out and painted as the window paints itself.
void Settle(HWND hwnd) {
  ::InvalidateRect(hwnd, nullptr, FALSE);
  ::UpdateWindow(hwnd);
  testing_support::PumpFor(20);
  ::InvalidateRect(hwnd, nullptr, FALSE);
  ::UpdateWindow(hwnd);
}

struct Window {
  explicit Window(const wchar_t* skin) : window(skin) {}
  ~Window() {
    if (::IsWindow(window.GetHWND())) ::DestroyWindow(window.GetHWND());
    testing_support::PumpFor(0);
  }
  // Created at the screen's corner with the size given, scaled to the DPI, shown and laid out.
  bool ShowAt(const wchar_t* title, int width, int height, int dpi) {
    if (window.Create(nullptr, title, WS_POPUP, 0, 0, 0, width, height) == nullptr) return false;
    window.GetPaintManager().SetDPI(dpi);
    window.ShowWindow(true, false);
    Settle(window.GetHWND());
    return true;
  }
  testing_support::SkinLifeWindow window;
};

TEST(DpiScaling, EveryControlClassLandsAtItsPlaceTimesTheScale) {
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  // The pointer stays off the window: hovering opens sub-menus and moves hot states meanwhile.
  ::SetCursorPos(1270, 1010);
  Window w(kEveryClassSkin);
  ASSERT_NE(w.window.Create(nullptr, L"dpi scaling", WS_POPUP, 0, 0, 0, 600, 440), nullptr);
  w.window.ShowWindow(true, false);
  CPaintManagerUI& manager = w.window.GetPaintManager();
  const HWND hwnd = w.window.GetHWND();

  std::vector<CControlUI*> controls;
  std::vector<RECT> at96;
  for (int dpi : kDpis) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
    manager.SetDPI(dpi);
    Settle(hwnd);
    std::vector<CControlUI*> all;
    manager.GetRoot()->FindControl(testing_support::CollectSkinControl, &all, 0);
    if (dpi == 96) {
      controls = all;
      for (CControlUI* control : controls) at96.push_back(control->GetPos());
      continue;
    }
    ASSERT_EQ(all, controls) << "the tree changed with the DPI";
    for (size_t i = 0; i < controls.size(); ++i) {
      CControlUI* control = controls[i];
      if (!control->IsVisible()) continue;
      const RECT& was = at96[i];
      const RECT& is = control->GetPos();
      const LONG expected[] = {MulDiv(was.left, dpi, 96), MulDiv(was.top, dpi, 96),
                               MulDiv(was.right, dpi, 96), MulDiv(was.bottom, dpi, 96)};
      const LONG actual[] = {is.left, is.top, is.right, is.bottom};
      bool close_enough = true;
      for (int edge = 0; edge < 4; ++edge) {
        close_enough = close_enough && std::abs(actual[edge] - expected[edge]) <= kRoundingDrift;
      }
      EXPECT_TRUE(close_enough)
          << Narrow(control->GetClass()) << " #" << i << " at 96 DPI (" << was.left << ", "
          << was.top << ", " << was.right << ", " << was.bottom << "), now (" << is.left << ", "
          << is.top << ", " << is.right << ", " << is.bottom << "), due (" << expected[0] << ", "
          << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
    }
  }
}

// How an application fills a shown view: node by node, each under the one before, or a subtree
// built apart and then added whole.
enum class Filling { kNodeByNode, kSubtreeThenAdded };

// Where the text of each level's row starts, from the row's left edge, in a view shown at the DPI
// and filled with one chain of nodes, one per level.
std::vector<LONG> TextOffsetsPerLevel(Filling filling, int dpi, int levels) {
  Window w(L"<Window><VerticalLayout><TreeView name=\"tree\"/></VerticalLayout></Window>");
  if (!w.ShowAt(L"tree levels", 400, 300, dpi)) {
    ADD_FAILURE() << "no window";
    return {};
  }
  CPaintManagerUI& manager = w.window.GetPaintManager();
  const HWND hwnd = w.window.GetHWND();
  auto* tree = dynamic_cast<CTreeViewUI*>(manager.FindControl(L"tree"));
  if (tree == nullptr) {
    ADD_FAILURE() << "no tree";
    return {};
  }
  std::vector<CTreeNodeUI*> nodes;
  for (int level = 0; level < levels; ++level) {
    auto* node = new CTreeNodeUI();
    node->SetText(L"n");
    if (level > 0) {
      EXPECT_TRUE(nodes.back()->Add(node)) << "level " << level;
    } else if (filling == Filling::kNodeByNode) {
      EXPECT_TRUE(tree->Add(node));
    }
    nodes.push_back(node);
    if (filling == Filling::kNodeByNode) Settle(hwnd);
  }
  if (filling == Filling::kSubtreeThenAdded) {
    EXPECT_TRUE(tree->Add(nodes.front()));
  }
  Settle(hwnd);
  std::vector<LONG> offsets;
  for (CTreeNodeUI* node : nodes) {
    offsets.push_back(node->GetItemButton()->GetPos().left - node->GetPos().left);
  }
  return offsets;
}

TEST(DpiScaling, ATreeFilledWhileShownIndentsEachLevelAtTwiceItsOffsetAt192Dpi) {
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  ::SetCursorPos(1270, 1010);
  constexpr int kLevels = 4;
  for (Filling filling : {Filling::kNodeByNode, Filling::kSubtreeThenAdded}) {
    SCOPED_TRACE(filling == Filling::kNodeByNode ? "node by node" : "a subtree, then added");
    const std::vector<LONG> at96 = TextOffsetsPerLevel(filling, 96, kLevels);
    const std::vector<LONG> at192 = TextOffsetsPerLevel(filling, 192, kLevels);
    ASSERT_EQ(at96.size(), static_cast<size_t>(kLevels));
    ASSERT_EQ(at192.size(), static_cast<size_t>(kLevels));
    for (int level = 0; level < kLevels; ++level) {
      EXPECT_GT(at96[level], level == 0 ? 0 : at96[level - 1]) << "level " << level;
      EXPECT_EQ(at192[level], 2 * at96[level]) << "level " << level;
    }
  }
}

TEST(DpiScaling, AMenuItemWiderThanItsTextKeepsItsFixedWidthAtEveryDpi) {
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  ::SetCursorPos(1270, 1010);
  for (int dpi : kDpis) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
    Window w(L"<Window><VerticalLayout><Menu name=\"menu\"><MenuElement name=\"item\" "
             L"width=\"150\" height=\"24\" text=\"a\"/></Menu></VerticalLayout></Window>");
    ASSERT_TRUE(w.ShowAt(L"menu item", 300, 200, dpi));
    CPaintManagerUI& manager = w.window.GetPaintManager();
    // Laid out twice: the menu gives every item the widest item's width, so a width measured
    // short would shrink the item further on each layout.
    Settle(w.window.GetHWND());
    CControlUI* menu = manager.FindControl(L"menu");
    CControlUI* item = manager.FindControl(L"item");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(item, nullptr);
    const int due = MulDiv(150, dpi, 96);
    EXPECT_EQ(item->EstimateSize(SIZE{0, 0}).cx, due);
    EXPECT_EQ(menu->EstimateSize(SIZE{600, 400}).cx, due);
    EXPECT_EQ(item->GetFixedWidth(), due);
  }
}

// The text each paint draws, where it is drawn.
std::vector<std::pair<std::wstring, RECT>> g_drawn;
int WINAPI RecordDrawnText(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
  if ((format & DT_CALCRECT) == 0) {
    g_drawn.emplace_back(length < 0 ? std::wstring(text) : std::wstring(text, length), *rect);
  }
  return ::DrawTextW(dc, text, length, rect, format);
}

// The page numbers of the "scroll" notifications a window sends.
struct ScrollLog : INotifyUI {
  void Notify(TUINotification& msg) override {
    if (msg.type == L"scroll") pages.push_back(msg.wParam);
  }
  std::vector<WPARAM> pages;
};

RECT Inside(RECT rect, int dpi, RECT padding) {
  return RECT{rect.left + MulDiv(padding.left, dpi, 96), rect.top + MulDiv(padding.top, dpi, 96),
              rect.right - MulDiv(padding.right, dpi, 96),
              rect.bottom - MulDiv(padding.bottom, dpi, 96)};
}

TEST(DpiScaling, PartsInsideControlsAreScaledWithTheirControl) {
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  ::SetCursorPos(1270, 1010);
  constexpr int kDpi = 192;
  Window w(L"<Window mininfo=\"100,80\" maxinfo=\"1000,900\"><VerticalLayout>"
           L"<HorizontalLayout height=\"24\"><HotKey name=\"hotkey\" width=\"80\" height=\"24\"/>"
           L"<Combo name=\"combo\" width=\"80\" textpadding=\"6,2,6,2\">"
           L"<ListLabelElement text=\"C\"/></Combo></HorizontalLayout>"
           L"<ListEx height=\"80\" itemtextpadding=\"5,3,7,2\"><ListHeader height=\"20\">"
           L"<ListContainerHeaderItem name=\"head\" width=\"80\" text=\"X\" textpadding=\"3,2,4,1\" "
           L"checkable=\"true\" checkboxwidth=\"12\" checkboxheight=\"10\"/></ListHeader>"
           L"<ListTextExtElement name=\"row\" height=\"20\" checkboxwidth=\"12\" "
           L"checkboxheight=\"10\"/><ListTextExtElement name=\"exrow\"/></ListEx>"
           L"<List height=\"100\" itemtextpadding=\"5,3,7,2\"><ListHeader height=\"20\">"
           L"<ListHeaderItem name=\"column\" width=\"80\" text=\"H\" textpadding=\"3,2,4,1\"/>"
           L"</ListHeader><ListTextElement name=\"textrow\" height=\"20\"/>"
           L"<ListTextElement name=\"freerow\"/><ListLabelElement name=\"labelrow\" text=\"l\"/>"
           L"</List>"
           L"<VerticalLayout name=\"pages\" height=\"100\" inset=\"0,10,0,10\" vscrollbar=\"true\">"
           L"<Control height=\"200\"/><Control height=\"200\"/></VerticalLayout>"
           L"<HorizontalLayout height=\"60\">"
           L"<GroupBox name=\"group\" width=\"100\" text=\"G\" bordersize=\"1\"/>"
           L"<ColorPalette name=\"palette\" width=\"100\" palletheight=\"40\" barheight=\"10\" "
           L"thumbimage=\"dpi_thumb.png\"/>"
           L"<Combo name=\"drop\" width=\"60\" height=\"20\" dropboxsize=\"100,150\" "
           L"dropboxinset=\"0,4,0,0\"><ListLabelElement height=\"20\" text=\"x\"/>"
           L"<ListLabelElement height=\"20\" text=\"y\"/></Combo></HorizontalLayout>"
           L"<HorizontalLayout height=\"60\"><VerticalLayout width=\"100\">"
           L"<Label name=\"freelabel\" text=\"L\" textpadding=\"2,3,2,1\"/>"
           L"<Edit name=\"field\" width=\"90\"/></VerticalLayout>"
           L"<HorizontalLayout name=\"wide\" width=\"100\" hscrollbar=\"true\">"
           L"<Control width=\"400\"/></HorizontalLayout></HorizontalLayout>"
           L"<HorizontalLayout height=\"30\"><HorizontalLayout name=\"hsep\" width=\"100\" "
           L"sepwidth=\"6\"/><VerticalLayout name=\"vsep\" width=\"60\" height=\"20\" "
           L"sepheight=\"6\"/></HorizontalLayout>"
           L"</VerticalLayout></Window>");
  const testing_support::SolidPng thumb(L"dpi_thumb.png", 8, 8,
                                        testing_support::Rgba{0x10, 0x20, 0x30, 0xFF});
  ASSERT_TRUE(w.ShowAt(L"inner parts", 300, 520, kDpi));
  CPaintManagerUI& manager = w.window.GetPaintManager();
  auto* combo = dynamic_cast<CComboUI*>(manager.FindControl(L"combo"));
  ASSERT_NE(combo, nullptr);
  combo->SelectItem(0);
  CControlUI* hotkey = manager.FindControl(L"hotkey");
  ASSERT_NE(hotkey, nullptr);
  hotkey->SetText(L"K");
  auto* text_row = dynamic_cast<CListTextElementUI*>(manager.FindControl(L"textrow"));
  auto* row = dynamic_cast<CListTextExtElementUI*>(manager.FindControl(L"row"));
  ASSERT_NE(text_row, nullptr);
  ASSERT_NE(row, nullptr);
  text_row->SetText(0, L"T");
  row->SetText(0, L"E");

  g_drawn.clear();
  const DrawTextProc previous = CRenderUI::SetDrawTextProc(RecordDrawnText);
  Settle(w.window.GetHWND());
  CRenderUI::SetDrawTextProc(previous);
  // A padding, as the skin or the control gives it, between the control's edges and its text; a
  // row's cell takes its left and right edges from its column. A title sized by its text has only
  // its left and top edges given. A checkable column's text gives way to the 12-pixel check box.
  const struct {
    const wchar_t* text;
    const wchar_t* control;
    const wchar_t* column;
    RECT padding;
    bool sized_by_text;
  } kTexts[] = {{L"K", L"hotkey", nullptr, {4, 3, 4, 3}, false},
                {L"C", L"combo", nullptr, {6, 2, 6, 2}, false},
                {L"G", L"group", nullptr, {5 + 15, 0, 0, 0}, true},
                {L"T", L"textrow", L"column", {5, 3, 7, 2}, false},
                {L"H", L"column", nullptr, {3, 2, 4, 1}, false},
                {L"E", L"row", L"head", {5 + 12, 3, 7, 2}, false},
                {L"X", L"head", nullptr, {3 + 12, 2, 4, 1}, false}};
  for (const auto& text : kTexts) {
    SCOPED_TRACE(Narrow(text.control));
    CControlUI* control = manager.FindControl(text.control);
    ASSERT_NE(control, nullptr);
    RECT base = control->GetPos();
    if (text.column != nullptr) {
      CControlUI* column = manager.FindControl(text.column);
      ASSERT_NE(column, nullptr);
      base.left = column->GetPos().left;
      base.right = column->GetPos().right;
    }
    RECT due = Inside(base, kDpi, text.padding);
    bool drawn = false;
    for (const auto& [what, where] : g_drawn) {
      if (what != text.text) continue;
      drawn = true;
      if (text.sized_by_text) {
        due.right = due.left + (where.right - where.left);
        due.bottom = due.top + (where.bottom - where.top);
      }
      EXPECT_TRUE(EqualRect(&where, &due))
          << "drawn in (" << where.left << ", " << where.top << ", " << where.right << ", "
          << where.bottom << "), due (" << due.left << ", " << due.top << ", " << due.right
          << ", " << due.bottom << ")";
    }
    EXPECT_TRUE(drawn);
  }

  // A row without a height of its own is its font's height and the room around its text: the
  // text padding and 8 more, at the scale.
  for (const wchar_t* name : {L"labelrow", L"freerow", L"exrow"}) {
    SCOPED_TRACE(Narrow(name));
    CControlUI* free_row = manager.FindControl(name);
    ASSERT_NE(free_row, nullptr);
    const TUIFontInfo* font = manager.GetFontInfo(-1);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(free_row->GetHeight(), font->tm.tmHeight + MulDiv(3 + 2 + 8, kDpi, 96));
  }
  // So are a single-line label without a height (its padding and 8 more) and an edit without
  // one (6 more).
  const struct {
    const wchar_t* name;
    int room;
  } kFreeFields[] = {{L"freelabel", 3 + 1 + 8}, {L"field", 6}};
  for (const auto& field : kFreeFields) {
    SCOPED_TRACE(Narrow(field.name));
    CControlUI* control = manager.FindControl(field.name);
    ASSERT_NE(control, nullptr);
    const TUIFontInfo* font = manager.GetFontInfo(-1);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(control->GetHeight(), font->tm.tmHeight + MulDiv(field.room, kDpi, 96));
  }

  auto* head = dynamic_cast<CListContainerHeaderItemUI*>(manager.FindControl(L"head"));
  ASSERT_NE(head, nullptr);
  // A row's check box is the size of its header item's, as far in from the left edge.
  for (const auto& [box, item] : {std::make_pair(head->GetCheckBoxRect(), head->GetPos()),
                                  std::make_pair(row->GetCheckBoxRect(), row->GetPos())}) {
    EXPECT_EQ(box.left - item.left, MulDiv(6, kDpi, 96));
    EXPECT_EQ(box.right - box.left, MulDiv(12, kDpi, 96));
    EXPECT_EQ(box.bottom - box.top, MulDiv(10, kDpi, 96));
  }

  // A page of scrolling is the layout's height less its inset, both in pixels; a line is 8 and,
  // downwards, a line of the default font.
  auto* pages = dynamic_cast<CContainerUI*>(manager.FindControl(L"pages"));
  ASSERT_NE(pages, nullptr);
  pages->PageDown();
  const LONG paged = pages->GetScrollPos().cy;
  EXPECT_EQ(paged, pages->GetHeight() - 2 * MulDiv(10, kDpi, 96));
  pages->LineDown();
  EXPECT_EQ(pages->GetScrollPos().cy - paged,
            manager.GetDefaultFontInfo()->tm.tmHeight + MulDiv(8, kDpi, 96));
  auto* wide = dynamic_cast<CContainerUI*>(manager.FindControl(L"wide"));
  ASSERT_NE(wide, nullptr);
  wide->LineRight();
  EXPECT_EQ(wide->GetScrollPos().cx, MulDiv(8, kDpi, 96));
  // The page number a layout's "scroll" tells counts lines of its bar's line size at the scale:
  // 40 pixels down at 96 DPI are the sixth line of 8 at every DPI.
  {
    ScrollLog log;
    manager.AddNotifier(&log);
    pages->SetScrollPos(SIZE{0, MulDiv(40, kDpi, 96)});
    manager.RemoveNotifier(&log);
    EXPECT_EQ(log.pages, std::vector<WPARAM>{(40 + 8) / 8});
  }

  // The palette's field and bar: the thumb of the middle lightness half-way down the field, and
  // a press just above the bottom edge lands in the bar.
  auto* palette = dynamic_cast<CColorPaletteUI*>(manager.FindControl(L"palette"));
  ASSERT_NE(palette, nullptr);
  const RECT field = palette->GetPos();
  EXPECT_EQ(palette->GetPalletThumb().y - field.top, MulDiv(40, kDpi, 96) / 2);
  // Its thumb image fills a square of 8 at the scale, centred on the thumb.
  {
    RECT client{};
    ::GetClientRect(w.window.GetHWND(), &client);
    testing_support::Surface surface(client.right, client.bottom, 0xFF000000);
    palette->Paint(surface.dc(), field);
    const POINT at = palette->GetPalletThumb();
    int thumb_rows = 0;
    for (LONG y = field.top; y < field.bottom; ++y) {
      if ((surface.At(at.x, y) & 0xFFFFFF) == 0x102030) ++thumb_rows;
    }
    EXPECT_EQ(thumb_rows, MulDiv(8, kDpi, 96));
  }
  TUIEvent press;
  press.type = UIEVENT_BUTTONDOWN;
  press.sender = palette;
  press.mouse_point = POINT{(field.left + field.right) / 2, field.bottom - MulDiv(10, kDpi, 96) + 1};
  palette->Event(press);
  EXPECT_EQ(palette->GetSaturation(), 100);

  // A header item's separator, 4 wide and grabbed 4 further in, is that wide at the scale: a press
  // just inside the grip drags the column's edge, one a pixel further in does not.
  CControlUI* column = manager.FindControl(L"column");
  ASSERT_NE(column, nullptr);
  const int grab = MulDiv(4 + 4, kDpi, 96);
  const struct {
    int from_right;
    int width_after;
  } kGrabs[] = {{grab + 1, MulDiv(80, kDpi, 96)}, {grab, MulDiv(80, kDpi, 96) + 20}};
  for (const auto& grab_at : kGrabs) {
    SCOPED_TRACE(grab_at.from_right);
    const RECT item = column->GetPos();
    const POINT at{item.right - grab_at.from_right, (item.top + item.bottom) / 2};
    for (const auto& [type, x] : {std::make_pair(UIEVENT_BUTTONDOWN, at.x),
                                  std::make_pair(UIEVENT_MOUSEMOVE, at.x + 20),
                                  std::make_pair(UIEVENT_BUTTONUP, at.x + 20)}) {
      TUIEvent event;
      event.type = type;
      event.sender = column;
      event.mouse_point = POINT{x, at.y};
      column->Event(event);
    }
    EXPECT_EQ(column->GetFixedWidth(), grab_at.width_after);
  }

  // A layout's separator strip, 6 along its axis, is that wide at the scale: a press just inside
  // it drags the layout's edge, one a pixel further in does not.
  for (const auto& [name, vertical] : {std::make_pair(L"hsep", false), std::make_pair(L"vsep", true)}) {
    SCOPED_TRACE(Narrow(name));
    auto* box = dynamic_cast<CBoxLayoutUI*>(manager.FindControl(name));
    ASSERT_NE(box, nullptr);
    const RECT strip = box->GetThumbRect(false);
    const int sep = MulDiv(6, kDpi, 96);
    EXPECT_EQ(vertical ? strip.bottom - strip.top : strip.right - strip.left, sep);
    const int size = vertical ? box->GetFixedHeight() : box->GetFixedWidth();
    for (const auto& [in, size_after] : {std::make_pair(sep + 1, size), std::make_pair(sep, size + 20)}) {
      SCOPED_TRACE(in);
      const RECT pos = box->GetPos();
      const POINT at = vertical ? POINT{(pos.left + pos.right) / 2, pos.bottom - in}
                                : POINT{pos.right - in, (pos.top + pos.bottom) / 2};
      for (const auto& [type, moved] : {std::make_pair(UIEVENT_BUTTONDOWN, 0),
                                        std::make_pair(UIEVENT_MOUSEMOVE, 20),
                                        std::make_pair(UIEVENT_BUTTONUP, 20)}) {
        TUIEvent event;
        event.type = type;
        event.sender = box;
        event.mouse_point = vertical ? POINT{at.x, at.y + moved} : POINT{at.x + moved, at.y};
        box->Event(event);
      }
      EXPECT_EQ(vertical ? box->GetFixedHeight() : box->GetFixedWidth(), size_after);
    }
  }

  // The window's tracking sizes, as its manager answers for them, are the skin's at the scale.
  {
    MINMAXINFO info{};
    LRESULT result = 0;
    manager.MessageHandler(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info), result);
    EXPECT_EQ(info.ptMinTrackSize.x, MulDiv(100, kDpi, 96));
    EXPECT_EQ(info.ptMinTrackSize.y, MulDiv(80, kDpi, 96));
    EXPECT_EQ(info.ptMaxTrackSize.x, MulDiv(1000, kDpi, 96));
    EXPECT_EQ(info.ptMaxTrackSize.y, MulDiv(900, kDpi, 96));
    EXPECT_EQ(info.ptMaxSize.x, MulDiv(1000, kDpi, 96));
  }

  // The drop-down lays out the borrowed rows at its combo's scale, in a box of the scaled size:
  // its inset on top, the rows, and its frame (a border and an inset of 1 above and below).
  auto* drop = dynamic_cast<CComboUI*>(manager.FindControl(L"drop"));
  ASSERT_NE(drop, nullptr);
  ASSERT_TRUE(drop->Activate());
  ASSERT_NE(drop->GetDropDown(), nullptr);
  const HWND popup = drop->GetDropDown()->GetHWND();
  Settle(popup);
  RECT placed{};
  ::GetWindowRect(popup, &placed);
  EXPECT_EQ(placed.right - placed.left, MulDiv(100, kDpi, 96));
  EXPECT_EQ(placed.bottom - placed.top, MulDiv(4 + 20 + 20 + 4, kDpi, 96));
  for (int i = 0; i < drop->GetCount(); ++i) {
    EXPECT_EQ(drop->GetItemAt(i)->GetHeight(), MulDiv(20, kDpi, 96)) << "row " << i;
  }
  drop->GetDropDown()->PostMessage(WM_CLOSE);
  testing_support::WaitUntil([&] { return !::IsWindow(popup) && drop->GetDropDown() == nullptr; },
                             2000);
}

}  // namespace
