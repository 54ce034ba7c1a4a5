/*
 * Checks how the vertical, horizontal, tile, tab and child layouts place and keep their children,
 * how a layout's separator strip resizes it under mouse events, and how sizes scale with the
 * manager's DPI. Table cases go through Populate, which applies the container settings, adds one
 * SizedControl per Child and then calls SetPos once. CheckCases then compares each child's
 * rectangle with the expected one, in order. The other tests build their trees directly and feed
 * events through DoEvent. The Poisoned checks read static state that FreeAll clears after the
 * manager's scope has ended.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/vellum/support/container_test_controls.h"
#include "tests/vellum/support/deleting_handler.h"
#include "vellum/core/layout/child_layout.h"
#include "vellum/core/layout/horizontal_layout.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/base_controls/scroll_bar.h"
#include "vellum/core/layout/tab_layout.h"
#include "vellum/core/layout/tile_layout.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/layout/vertical_layout.h"

namespace {

using testing_support::NotificationRecorder;
using testing_support::Poisoned;
using testing_support::SameRect;
using testing_support::SizedControl;
using Vellum::CChildLayoutUI;
using Vellum::CContainerUI;
using Vellum::CControlUI;
using Vellum::CHorizontalLayoutUI;
using Vellum::CPaintManagerUI;
using Vellum::CTabLayoutUI;
using Vellum::CTileLayoutUI;
using Vellum::CVerticalLayoutUI;
using Vellum::TUIEvent;

// One child of a layout case: what it estimates (0,0 = its fixed size) and its settings.
struct Child {
  // Zero on an axis leaves that axis adjustable, so the child takes a share of the free space
  // instead of a set size.
  SIZE fixed{0, 0};
  RECT padding{0, 0, 0, 0};
  int min_height = 0;
  // A large default, so the cap matters only in cases that lower it.
  int max_height = 9999;
  int min_width = 0;
  // A negative width makes Populate build a SizedControl with no estimate; zero or more passes
  // this size to it.
  SIZE estimate{-1, -1};
};

// One placement scenario; expected holds one rectangle per child, in the order the children are
// added.
struct LayoutCase {
  const char* name;
  RECT pos;
  RECT inset;
  int child_padding;
  const wchar_t* align;   // "childalign" value or null
  const wchar_t* valign;  // "childvalign" value or null
  std::vector<Child> children;
  std::vector<RECT> expected;
};

// Applies every setting, child padding and alignment included, before SetPos, so the layout is
// placed once with its final state. made receives the new children so their positions can be read
// back afterwards.
void Populate(CContainerUI& layout, const LayoutCase& c, std::vector<CControlUI*>* made) {
  layout.SetInset(c.inset);
  layout.SetChildPadding(c.child_padding);
  if (c.align) layout.SetAttribute(L"childalign", c.align);
  if (c.valign) layout.SetAttribute(L"childvalign", c.valign);
  for (const Child& spec : c.children) {
    // Only a non-negative estimated width selects the estimating constructor; the default {-1,-1}
    // gives a plain SizedControl.
    auto* child = spec.estimate.cx >= 0 ? new SizedControl(spec.estimate) : new SizedControl();
    child->SetFixedWidth(spec.fixed.cx);
    child->SetFixedHeight(spec.fixed.cy);
    child->SetPadding(spec.padding);
    child->SetMinHeight(spec.min_height);
    child->SetMaxHeight(spec.max_height);
    child->SetMinWidth(spec.min_width);
    layout.Add(child);
    made->push_back(child);
  }
  layout.SetPos(c.pos, false);
}

// Each case gets a fresh layout from make, so no settings leak from one case to the next; failure
// messages carry the case name and child index.
void CheckCases(const std::vector<LayoutCase>& cases, CContainerUI* (*make)()) {
  for (const LayoutCase& c : cases) {
    CContainerUI* layout = make();
    std::vector<CControlUI*> children;
    Populate(*layout, c, &children);
    ASSERT_EQ(children.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < children.size(); ++i) {
      EXPECT_PRED2(SameRect, children[i]->GetPos(), c.expected[i]) << c.name << ", child " << i;
    }
    delete layout;
  }
}

// Case one: 100/3 = 33, so the rows are 0-33 and 33-66, and the last takes 66-100. Case two: a
// 290-high content area minus fixed 40+30, paddings 3+5 and three child paddings of 6 leaves 194,
// which is 97 for each adjustable child. The child capped at 20 does not pass its unused share to
// the other one, which keeps 59-156.
TEST(VerticalLayout, PlacementTable) {
  const std::vector<LayoutCase> cases = {
      {"three adjustable children share 100 pixels, the last takes the leftover",
       {0, 0, 50, 100}, {0, 0, 0, 0}, 0, nullptr, nullptr,
       {Child{}, Child{}, Child{}},
       {{0, 0, 50, 33}, {0, 33, 50, 66}, {0, 66, 50, 100}}},
      {"fixed and adjustable heights with inset, padding, child padding and a maximum",
       {0, 0, 200, 300}, {10, 5, 10, 5}, 6, nullptr, nullptr,
       {Child{{0, 40}, {2, 3, 4, 5}}, Child{}, Child{{50, 30}}, Child{{0, 0}, {}, 0, 20}},
       {{12, 8, 186, 48}, {10, 59, 190, 156}, {10, 162, 60, 192}, {10, 198, 190, 218}}},
      {"a minimum height raises an adjustable child",
       {0, 0, 40, 100}, {0, 0, 0, 0}, 0, nullptr, nullptr,
       {Child{{0, 0}, {}, 70}, Child{}},
       {{0, 0, 40, 70}, {0, 70, 40, 100}}},
      {"no adjustable child: bottom alignment", {0, 0, 100, 100}, {0, 0, 0, 0}, 10, nullptr,
       L"bottom", {Child{{0, 20}}, Child{{0, 30}}}, {{0, 40, 100, 60}, {0, 70, 100, 100}}},
      {"no adjustable child: centred", {0, 0, 100, 100}, {0, 0, 0, 0}, 10, nullptr, L"vcenter",
       {Child{{0, 20}}, Child{{0, 30}}}, {{0, 20, 100, 40}, {0, 50, 100, 80}}},
      {"an adjustable child makes the vertical alignment moot", {0, 0, 100, 100}, {0, 0, 0, 0},
       0, nullptr, L"bottom", {Child{{0, 20}}, Child{}}, {{0, 0, 100, 20}, {0, 20, 100, 100}}},
      {"centred horizontally ignores the side padding", {0, 0, 100, 50}, {0, 0, 0, 0}, 0,
       L"center", nullptr, {Child{{40, 10}, {7, 0, 3, 0}}}, {{30, 0, 70, 10}}},
      {"right aligned keeps the right padding", {0, 0, 100, 50}, {0, 0, 0, 0}, 0, L"right",
       nullptr, {Child{{40, 10}, {0, 0, 5, 0}}}, {{55, 0, 95, 10}}},
      {"an estimated width is lowered to what is available", {0, 0, 100, 50}, {0, 0, 0, 0}, 0,
       nullptr, nullptr, {Child{{0, 0}, {10, 0, 10, 0}, 0, 9999, 0, {150, 10}}},
       {{10, 0, 90, 10}}},
  };
  // The lambda captures nothing, so it converts to the plain function pointer CheckCases takes.
  CheckCases(cases, [] { return static_cast<CContainerUI*>(new CVerticalLayoutUI()); });
}

TEST(VerticalLayout, AVisibleBarIgnoresTheAlignmentAndWidensTheSpace) {
  CPaintManagerUI manager;
  CVerticalLayoutUI layout;
  layout.SetManager(&manager, nullptr, false);
  layout.EnableScrollBar(true, false);
  // Hidden before placing, so the layout itself has to decide to show the bar.
  layout.GetVerticalScrollBar()->SetVisible(false);
  layout.SetAttribute(L"childvalign", L"bottom");
  auto* first = new CControlUI();
  auto* second = new CControlUI();
  first->SetFixedHeight(60);
  second->SetFixedHeight(60);
  layout.Add(first);
  layout.Add(second);
  layout.SetPos(RECT{0, 0, 100, 100}, false);
  // 60+60 = 120 overflows the 100-high layout, so the bar appears with a range of 120-100 = 20.
  // The children narrow to 84, which leaves 16 pixels for the bar.
  ASSERT_TRUE(layout.GetVerticalScrollBar()->IsVisible());
  EXPECT_EQ(layout.GetVerticalScrollBar()->GetScrollRange(), 20);
  EXPECT_PRED2(SameRect, first->GetPos(), (RECT{0, 0, 84, 60}));
  EXPECT_PRED2(SameRect, second->GetPos(), (RECT{0, 60, 84, 120}));

  // Shrinking the content hides the bar again and gives the width back.
  second->SetFixedHeight(20);
  layout.SetPos(RECT{0, 0, 100, 100}, false);
  EXPECT_FALSE(layout.GetVerticalScrollBar()->IsVisible());
  EXPECT_EQ(layout.GetVerticalScrollBar()->GetScrollRange(), 0);
  // 60+20 = 80 fits in 100, so the bar hides and bottom alignment applies again: the children
  // start at 100-80 = 20.
  EXPECT_PRED2(SameRect, first->GetPos(), (RECT{0, 20, 100, 80}));
  EXPECT_PRED2(SameRect, second->GetPos(), (RECT{0, 80, 100, 100}));
}

// Case one: 300 minus widths 80 and 40 and two child paddings of 10 leaves 160 for the adjustable
// child (90-250). Bottom alignment gives 50-4-30 = 16. For the right-aligned group, 40+10+60 = 110
// ends at the inset edge 295, so it starts at 185.
TEST(HorizontalLayout, PlacementTable) {
  const std::vector<LayoutCase> cases = {
      {"an estimated height is ignored; the adjustable child takes the rest",
       {0, 0, 300, 50}, {0, 0, 0, 0}, 10, nullptr, nullptr,
       {Child{{0, 0}, {}, 0, 9999, 0, {80, 20}}, Child{}, Child{{40, 30}}},
       {{0, 0, 80, 50}, {90, 0, 250, 50}, {260, 0, 300, 30}}},
      {"centred vertically", {0, 0, 300, 50}, {0, 0, 0, 0}, 0, nullptr, L"vcenter",
       {Child{{100, 30}}, Child{{100, 0}}}, {{0, 10, 100, 40}, {100, 0, 200, 50}}},
      {"bottom aligned keeps the bottom padding", {0, 0, 300, 50}, {0, 0, 0, 0}, 0, nullptr,
       L"bottom", {Child{{40, 30}, {0, 0, 0, 4}}}, {{0, 16, 40, 46}}},
      {"no adjustable child: the group is right aligned", {0, 0, 300, 50}, {5, 0, 5, 0}, 10,
       L"right", nullptr, {Child{{40, 0}}, Child{{60, 0}}}, {{185, 0, 225, 50}, {235, 0, 295, 50}}},
      {"no adjustable child: centred", {0, 0, 300, 50}, {0, 0, 0, 0}, 0, L"center", nullptr,
       {Child{{100, 0}}}, {{100, 0, 200, 50}}},
      {"three adjustable children with padding share the rest, the last takes the leftover",
       {0, 0, 100, 20}, {0, 0, 0, 0}, 0, nullptr, nullptr,
       {Child{{0, 0}, {1, 2, 1, 2}}, Child{}, Child{}},
       {{1, 2, 33, 18}, {34, 0, 66, 20}, {66, 0, 100, 20}}},
      {"a minimum height holds against a smaller layout", {0, 0, 100, 20}, {0, 0, 0, 0}, 0,
       nullptr, nullptr, {Child{{30, 0}, {}, 40}}, {{0, 0, 30, 40}}},
  };
  CheckCases(cases, [] { return static_cast<CContainerUI*>(new CHorizontalLayoutUI()); });
}

// With itemsize 100 in a 350-wide layout there are three columns. Children without a fixed width
// fill cells of 116, which ends the row at 348. In the second case row 0 is 60 high because of its
// tallest child, so a 40-high child is centred at 10-50. Row 1 starts at 60+10 = 70.
TEST(TileLayout, PlacementTable) {
  const std::vector<LayoutCase> cases = {
      {"children fill their cells", {0, 0, 350, 400}, {0, 0, 0, 0}, 0, nullptr, nullptr,
       {Child{{0, 40}}, Child{{0, 40}}, Child{{0, 40}}, Child{{0, 40}}},
       {{0, 0, 116, 40}, {116, 0, 232, 40}, {232, 0, 348, 40}, {0, 40, 116, 80}}},
      {"children are centred in cells as tall as the row's tallest, with child padding",
       {0, 0, 350, 400}, {0, 0, 0, 0}, 10, nullptr, nullptr,
       {Child{{100, 40}}, Child{{100, 60}}, Child{{100, 40}}, Child{{100, 40}},
        Child{{100, 40}}},
       {{5, 10, 105, 50}, {124, 0, 224, 60}, {242, 10, 342, 50}, {5, 70, 105, 110},
        {124, 70, 224, 110}}},
  };
  CheckCases(cases, [] {
    auto* tile = new CTileLayoutUI();
    tile->SetAttribute(L"itemsize", L"100,0");
    return static_cast<CContainerUI*>(tile);
  });

  // Without an item size the column count holds; 0 or less is refused.
  CTileLayoutUI tile;
  tile.SetAttribute(L"columns", L"2");
  // Refused, so the earlier value of 2 stays.
  tile.SetAttribute(L"columns", L"0");
  EXPECT_EQ(tile.GetColumns(), 2);
  auto* a = new CControlUI();
  auto* b = new CControlUI();
  auto* c = new CControlUI();
  for (CControlUI* child : {a, b, c}) {
    child->SetFixedHeight(10);
    tile.Add(child);
  }
  // 101/2 = 50 per column; the spare pixel is left unused, and the third child wraps to a second
  // row at y 10.
  tile.SetPos(RECT{0, 0, 101, 100}, false);
  EXPECT_PRED2(SameRect, a->GetPos(), (RECT{0, 0, 50, 10}));
  EXPECT_PRED2(SameRect, b->GetPos(), (RECT{50, 0, 100, 10}));
  EXPECT_PRED2(SameRect, c->GetPos(), (RECT{0, 10, 50, 20}));
}

TEST(TabLayout, PagesComeAndGoAndTheCurrentOneFollows) {
  CTabLayoutUI tabs;
  auto* page0 = new CControlUI();
  auto* page1 = new CControlUI();
  auto* page2 = new CControlUI();
  EXPECT_EQ(tabs.GetCurSel(), -1);
  ASSERT_TRUE(tabs.Add(page0));
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_TRUE(page0->IsVisible());
  ASSERT_TRUE(tabs.Add(page1));
  EXPECT_FALSE(page1->IsVisible());
  EXPECT_EQ(tabs.GetCurSel(), 0);

  // Inserting before the current page keeps the same page current.
  ASSERT_TRUE(tabs.AddAt(page2, 0));
  EXPECT_EQ(tabs.GetCurSel(), 1);
  EXPECT_FALSE(page2->IsVisible());
  CControlUI refused;
  // Index 9 is past the three pages, so the insert is refused and the selection does not change.
  EXPECT_FALSE(tabs.AddAt(&refused, 9));
  EXPECT_EQ(tabs.GetCurSel(), 1);

  // page1 now sits at index 2.
  EXPECT_TRUE(tabs.SelectItem(page1));
  EXPECT_EQ(tabs.GetCurSel(), 2);
  EXPECT_TRUE(page1->IsVisible());
  EXPECT_FALSE(page0->IsVisible());
  EXPECT_FALSE(tabs.SelectItem(5));
  EXPECT_FALSE(tabs.SelectItem(-1));
  CControlUI stranger;
  EXPECT_FALSE(tabs.SelectItem(&stranger));

  // Removing the current page makes page 0 current and shows it.
  EXPECT_TRUE(tabs.Remove(page1));
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_TRUE(page2->IsVisible());
  // Removing a page before the current one keeps the same page current.
  EXPECT_TRUE(tabs.SelectItem(1));
  EXPECT_TRUE(tabs.Remove(page2));
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_EQ(tabs.GetItemAt(0), page0);
  tabs.RemoveAll();
  EXPECT_EQ(tabs.GetCurSel(), -1);
}

TEST(TabLayout, SelectingPlacesThePageAndNotifies) {
  CPaintManagerUI manager;
  NotificationRecorder recorder;
  manager.AddNotifier(&recorder);
  CTabLayoutUI tabs;
  tabs.SetManager(&manager, nullptr, false);
  tabs.SetInset(RECT{1, 2, 3, 4});
  auto* page0 = new CControlUI();
  auto* page1 = new CControlUI();
  page1->SetPadding(RECT{5, 5, 5, 5});
  page1->SetFixedWidth(30);
  tabs.Add(page0);
  tabs.Add(page1);
  tabs.SetPos(RECT{0, 0, 100, 80}, false);
  // The inset 1,2,3,4 in 100x80 gives every page 1,2 to 97,76.
  EXPECT_PRED2(SameRect, page0->GetPos(), (RECT{1, 2, 97, 76}));

  EXPECT_TRUE(tabs.SelectItem(1));
  // The padding of 5 and the fixed width of 30 inside that area give 6,7 to 36 and a bottom of
  // 76-5 = 71.
  EXPECT_PRED2(SameRect, page1->GetPos(), (RECT{6, 7, 36, 71}));
  auto selected = recorder.OfType(L"tabselect");
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].sender, &tabs);
  EXPECT_EQ(selected[0].wParam, 1u);
  EXPECT_EQ(selected[0].lParam, 0);
  // Selecting the current page again is no change and no notification.
  EXPECT_TRUE(tabs.SelectItem(1));
  EXPECT_EQ(recorder.OfType(L"tabselect").size(), 1u);

  // selectedid both selects the page and stays readable as a custom attribute.
  tabs.SetAttribute(L"selectedid", L"0");
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_STREQ(tabs.GetCustomAttribute(L"selectedid"), L"0");
}

TEST(LayoutSeparator, DraggingABottomSeparatorStopsAtTheMinimumHeight) {
  CPaintManagerUI manager;
  CVerticalLayoutUI layout;
  layout.SetManager(&manager, nullptr, false);
  // A positive height puts the strip along the bottom edge: 96-100 in a 100-high layout.
  layout.SetAttribute(L"sepheight", L"4");
  layout.SetMinHeight(50);
  layout.SetPos(RECT{0, 0, 100, 100}, false);
  EXPECT_EQ(layout.GetControlFlags(), Vellum::UIFLAG_SETCURSOR);
  EXPECT_PRED2(SameRect, layout.GetThumbRect(false), (RECT{0, 96, 100, 100}));

  auto send = [&layout](int type, int x, int y) {
    TUIEvent event;
    event.type = type;
    event.mouse_point = POINT{x, y};
    layout.DoEvent(event);
  };
  send(Vellum::UIEVENT_BUTTONDOWN, 50, 98);
  send(Vellum::UIEVENT_MOUSEMOVE, 50, 90);
  // The drag from 98 to 90 moves the edge up by 8, so the height is 100-8 = 92. The thumb
  // rectangle taken with true follows the dragged edge (88-92).
  EXPECT_EQ(layout.GetFixedHeight(), 92);
  EXPECT_PRED2(SameRect, layout.GetThumbRect(true), (RECT{0, 88, 100, 92}));
  // Below the minimum the edge stops at it; further moves the same way change nothing.
  send(Vellum::UIEVENT_MOUSEMOVE, 50, 30);
  EXPECT_EQ(layout.GetFixedHeight(), 50);
  send(Vellum::UIEVENT_MOUSEMOVE, 50, 20);
  EXPECT_EQ(layout.GetFixedHeight(), 50);
  // Moving down while still above the strip does nothing.
  send(Vellum::UIEVENT_MOUSEMOVE, 50, 25);
  EXPECT_EQ(layout.GetFixedHeight(), 50);
  // The position changes only when the button is released.
  send(Vellum::UIEVENT_BUTTONUP, 50, 25);
  EXPECT_PRED2(SameRect, layout.GetPos(), (RECT{0, 0, 100, 50}));

  // A press outside the strip starts nothing.
  send(Vellum::UIEVENT_BUTTONDOWN, 50, 10);
  send(Vellum::UIEVENT_MOUSEMOVE, 50, 40);
  EXPECT_EQ(layout.GetFixedHeight(), 50);
}

TEST(LayoutSeparator, ALeftSeparatorMovesTheLeftEdgeUpToTheMaximum) {
  CHorizontalLayoutUI layout;
  // A negative width puts a strip 6 wide along the left edge (0-6).
  layout.SetAttribute(L"sepwidth", L"-6");
  layout.SetMaxWidth(120);
  layout.SetPos(RECT{0, 0, 100, 40}, false);
  EXPECT_PRED2(SameRect, layout.GetThumbRect(false), (RECT{0, 0, 6, 40}));
  auto send = [&layout](int type, int x, int y) {
    TUIEvent event;
    event.type = type;
    event.mouse_point = POINT{x, y};
    layout.DoEvent(event);
  };
  send(Vellum::UIEVENT_BUTTONDOWN, 3, 10);
  // Moving from 3 to -7 pulls the left edge out by 10, giving 110. The move to -47 would give 150,
  // which the maximum of 120 cuts back; the release places the layout at -20 to 100.
  send(Vellum::UIEVENT_MOUSEMOVE, -7, 10);
  EXPECT_EQ(layout.GetFixedWidth(), 110);
  send(Vellum::UIEVENT_MOUSEMOVE, -47, 10);
  EXPECT_EQ(layout.GetFixedWidth(), 120);
  send(Vellum::UIEVENT_BUTTONUP, -47, 10);
  EXPECT_PRED2(SameRect, layout.GetPos(), (RECT{-20, 0, 100, 40}));
}

// A child whose height depends on its width the wrong way round: with the room a hidden bar
// leaves it needs the bar, and with the bar shown it no longer does.
class FlippingControl : public CControlUI {
 public:
  // In the 100-wide layout it asks for 120 and so needs the bar. At the 84 left beside the bar it
  // asks for 50 and no longer needs it, so the bar would switch on every pass.
  SIZE EstimateSize(SIZE available) override {
    return SIZE{0, available.cx > 90 ? 120 : 50};
  }
};

TEST(VerticalLayout, ABarThatKeepsFlippingEndsItsPlacement) {
  CPaintManagerUI manager;
  CVerticalLayoutUI layout;
  layout.SetManager(&manager, nullptr, false);
  layout.EnableScrollBar(true, false);
  layout.GetVerticalScrollBar()->SetVisible(false);
  layout.Add(new FlippingControl());
  layout.SetPos(RECT{0, 0, 100, 100}, false);  // returns instead of recursing without end
  // Reaching this line shows that SetPos returned.
  EXPECT_EQ(layout.GetCount(), 1);
}

TEST(ChildLayout, BuildsItsSkinWhenAttached) {
  CPaintManagerUI manager;
  CContainerUI root;
  root.SetManager(&manager, nullptr, false);
  auto* child = new CChildLayoutUI();
  // The attribute takes inline markup here, and the getter returns it unchanged.
  child->SetAttribute(L"xmlfile", L"<Window><Control name=\"inner\" height=\"12\"/></Window>");
  EXPECT_STREQ(child->GetChildLayoutXML().GetData(),
               L"<Window><Control name=\"inner\" height=\"12\"/></Window>");
  // Attaching to a root that has a manager builds the skin. The built control is parented to the
  // child layout and can be found by name through the manager.
  root.Add(child);
  ASSERT_EQ(child->GetCount(), 1);
  CControlUI* inner = child->GetItemAt(0);
  EXPECT_EQ(inner->GetParent(), child);
  EXPECT_EQ(inner->GetFixedHeight(), 12);
  EXPECT_EQ(manager.FindControl(L"inner"), inner);
  EXPECT_STREQ(child->GetClass(), L"ChildLayoutUI");
  EXPECT_EQ(child->GetInterface(L"ChildLayout"), child);

  // A skin that yields nothing leaves the layout empty.
  auto* empty = new CChildLayoutUI();
  empty->Add(new CControlUI());
  // The existing child goes and nothing replaces it.
  empty->SetAttribute(L"xmlfile", L"<Window></Window>");
  root.Add(empty);
  EXPECT_EQ(empty->GetCount(), 0);
}

// Removes a control at the first "selectchanged", as an application's handler may.
class RemoveOnSelectChanged : public Vellum::INotifyUI {
 public:
  RemoveOnSelectChanged(CContainerUI* from, CControlUI* control) : from_(from), control_(control) {}
  void Notify(Vellum::TUINotification& msg) override {
    // from_ is cleared after the first removal, so later notifications do nothing.
    if (msg.type != L"selectchanged" || from_ == nullptr) return;
    from_->Remove(control_);
    from_ = nullptr;
  }

 private:
  CContainerUI* from_;
  CControlUI* control_;
};

// The file's selected option tells the window while the layout builds it as the window takes the
// tree; a handler that deletes the layout, or the container holding it, ends the build there: the
// dead layout is not touched, and the tree built for it goes too.
TEST(ChildLayout, AHandlerThatDeletesTheLayoutDuringItsBuildEndsTheBuild) {
  // Runs once with the handler removing the layout itself and once with it removing the box that
  // holds the layout.
  for (const bool remove_container : {false, true}) {
    SCOPED_TRACE(remove_container ? "the container" : "the layout");
    {
      CPaintManagerUI manager;
      auto* root = new CVerticalLayoutUI();
      // Turned off on both containers so that the handler's removal takes effect during the build.
      root->SetDelayedDestroy(false);
      auto* box = new Poisoned<CVerticalLayoutUI>();
      box->SetDelayedDestroy(false);
      root->Add(box);
      auto* layout = new Poisoned<CChildLayoutUI>();
      layout->SetChildLayoutXML(L"<Window><Option name=\"inner\" selected=\"true\"/></Window>");
      box->Add(layout);
      // In the container case root removes box and with it the layout; otherwise box removes the
      // layout.
      RemoveOnSelectChanged remove = remove_container ? RemoveOnSelectChanged(root, box)
                                                      : RemoveOnSelectChanged(box, layout);
      manager.AddNotifier(&remove);
      // Attaching runs the build, which sends the option's selectchanged to the handler.
      ASSERT_TRUE(manager.AttachRootControl(root));
      // Removed here because remove is destroyed before manager at the end of the scope.
      manager.RemoveNotifier(&remove);
      EXPECT_EQ(root->GetCount(), remove_container ? 0 : 1);
      if (!remove_container) {
        EXPECT_EQ(box->GetCount(), 0);
      }
      EXPECT_TRUE(Poisoned<CChildLayoutUI>::Untouched());
      EXPECT_TRUE(Poisoned<CVerticalLayoutUI>::Untouched());
      EXPECT_EQ(manager.FindControl(L"inner"), nullptr) << "the built tree went with the layout";
    }
    // Called after the inner scope has closed, so the manager has already been destroyed.
    Poisoned<CChildLayoutUI>::FreeAll();
    Poisoned<CVerticalLayoutUI>::FreeAll();
  }
}

TEST(VerticalLayout, SizesInsetAndPaddingAreScaledAt150Percent) {
  CPaintManagerUI manager;
  // 144 DPI is 150% of 96, so inset 2→3, child padding 4→6, height 20→30 and side padding 2→3.
  manager.SetDPI(144);
  CVerticalLayoutUI layout;
  layout.SetManager(&manager, nullptr, false);
  layout.SetInset(RECT{2, 2, 2, 2});  // 3
  layout.SetChildPadding(4);          // 6
  auto* fixed = new CControlUI();
  fixed->SetFixedHeight(20);             // 30
  fixed->SetPadding(RECT{2, 0, 2, 0});  // 3
  auto* rest = new CControlUI();
  layout.Add(fixed);
  layout.Add(rest);
  layout.SetPos(RECT{0, 0, 150, 300}, false);
  // x runs from 3+3 = 6 to 150-3-3 = 144. rest starts at 33+6 = 39 and ends at 300-3 = 297.
  EXPECT_PRED2(SameRect, fixed->GetPos(), (RECT{6, 3, 144, 33}));
  EXPECT_PRED2(SameRect, rest->GetPos(), (RECT{3, 39, 147, 297}));
}

TEST(LayoutSeparator, TheDraggedPixelSizeHoldsAt150Percent) {
  CPaintManagerUI manager;
  manager.SetDPI(144);
  CVerticalLayoutUI layout;
  layout.SetManager(&manager, nullptr, false);
  layout.SetAttribute(L"sepheight", L"4");  // 6
  layout.SetPos(RECT{0, 0, 100, 150}, false);
  // The scaled 6-pixel strip lies at 144-150.
  EXPECT_PRED2(SameRect, layout.GetThumbRect(false), (RECT{0, 144, 100, 150}));
  TUIEvent event;
  event.type = Vellum::UIEVENT_BUTTONDOWN;
  event.mouse_point = POINT{50, 148};
  layout.DoEvent(event);
  event.type = Vellum::UIEVENT_MOUSEMOVE;
  event.mouse_point = POINT{50, 88};
  // The drag from 148 to 88 is 60 pixels up, so the height is 150-60 = 90.
  layout.DoEvent(event);
  EXPECT_EQ(layout.GetFixedHeight(), 90);  // stored as 60 at 96 DPI
  event.type = Vellum::UIEVENT_BUTTONUP;
  layout.DoEvent(event);
  EXPECT_EQ(layout.GetHeight(), 90);
}

}  // namespace
