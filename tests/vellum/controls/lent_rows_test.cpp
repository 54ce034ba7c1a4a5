// Rows lent to a pop-up and handed back: a combo's drop-down and a sub-menu borrow their owner's
// rows while they are open. Lending is not leaving: after any number of openings and closings,
// whatever closed them, the owner's window still finds the rows by name, their options are in their
// groups and exclude each other, their timers run there, and the pop-up's manager is gone with
// nothing of them.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/native_host_window.h"
#include "vellum/controls/combo/combo.h"
#include "vellum/controls/combo/combo_wnd.h"
#include "vellum/controls/list/list_element.h"
#include "vellum/controls/loading/loading.h"
#include "vellum/controls/menu/menu.h"
#include "vellum/controls/menu/menu_observer.h"
#include "vellum/controls/menu/menu_wnd.h"
#include "vellum/core/base_controls/button.h"
#include "vellum/core/base_controls/option.h"
#include "vellum/core/layout/vertical_layout.h"
#include "vellum/core/manager/paint_manager.h"

namespace {

using namespace Vellum;
using testing_support::CentreOnScreen;
using testing_support::HoverAt;
using testing_support::NativeHostWindow;
using testing_support::PumpFor;
using testing_support::WaitUntil;

constexpr int kRows = 4;

// Builds a per-row name from a stem and an index, so Indexed(L"r", 2) gives L"r2"; the rows,
// options and spinners are named this way in both the combo and the menu.
std::wstring Indexed(const wchar_t* stem, int index) { return stem + std::to_wstring(index); }


// What the owner's window must still hold of the rows: each found by its name, the options in one
// group of kRows members that exclude each other, and the spinners turning on its timers.
void ExpectRowsAtHome(CPaintManagerUI& home, const std::function<CControlUI*(int)>& row_at) {
  // Each row must be found by name in the home manager and must report that manager as its own,
  // not a pop-up's.
  for (int i = 0; i < kRows; ++i) {
    CControlUI* row = row_at(i);
    EXPECT_EQ(home.FindControl(Indexed(L"r", i).c_str()), row) << i;
    EXPECT_EQ(row->GetManager(), &home) << i;
  }
  // All kRows options share the group "lent", so the group must hold exactly kRows members.
  CUIPtrArray* group = home.GetOptionGroup(L"lent");
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetSize(), kRows);
  auto* first = static_cast<COptionUI*>(home.FindControl(L"o0"));
  auto* last = static_cast<COptionUI*>(home.FindControl(Indexed(L"o", kRows - 1).c_str()));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  // Selecting the first and then the last option checks exclusion: if the group still works, the
  // second selection clears the first.
  first->Selected(true);
  last->Selected(true);
  EXPECT_FALSE(first->IsSelected());
  EXPECT_TRUE(last->IsSelected());
  // Clears the selection so the check leaves the group as it found it; later checks start with no
  // option selected.
  last->Selected(false);

  // GE rather than EQ: every row's spinner needs a timer on the home manager, but other controls
  // may hold timers too.
  EXPECT_GE(home.GetTimerCount(), static_cast<size_t>(kRows));
  auto* spinner = static_cast<CLoadingUI*>(home.FindControl(L"s0"));
  ASSERT_NE(spinner, nullptr);
  // Records the spoke now and waits up to 2000 ms for it to change, which only happens if the
  // spinner's timer still fires on this window.
  const int spoke = spinner->GetCurrentSpoke();
  EXPECT_TRUE(WaitUntil([&] { return spinner->GetCurrentSpoke() != spoke; }, 2000));
}

// ---- The combo ---------------------------------------------------------------------------------

CControlUI* MakeComboRow(int index) {
  // A list row holding a grouped option and a spinner, each 20 wide and on the row's left, named
  // r<i>, o<i> and s<i>.
  auto* row = new CListContainerElementUI();
  row->SetName(Indexed(L"r", index).c_str());
  row->SetFixedHeight(24);
  auto* option = new COptionUI();
  option->SetName(Indexed(L"o", index).c_str());
  option->SetGroup(L"lent");
  option->SetFixedWidth(20);
  row->Add(option);
  auto* spinner = new CLoadingUI();
  spinner->SetName(Indexed(L"s", index).c_str());
  spinner->SetAttribute(L"time", L"30");
  spinner->SetFixedWidth(20);
  row->Add(spinner);
  return row;
}

// The ways a drop-down is closed; each must hand the rows back the same way.
enum class ComboClose { kEscape, kPick, kFocusLost, kReturn };

TEST(LentRows, AComboKeepsItsRowsInItsWindowAcrossEveryOpeningAndClosing) {
  NativeHostWindow host;
  auto* combo = new CComboUI();
  for (int i = 0; i < kRows; ++i) combo->Add(MakeComboRow(i));
  host.Host(combo, 24);
  host.AddBelow(new CButtonUI());
  // Taken before any drop-down opens, so after each closing the count shows whether the pop-up's
  // manager was removed.
  const int managers = CPaintManagerUI::GetPaintManagers().GetSize();
  // Rows are reached through the combo, not by name, so a row that went missing from the window is
  // still compared against.
  auto row_at = [combo](int i) { return combo->GetItemAt(i); };
  ExpectRowsAtHome(host.manager(), row_at);

  // Escape comes again at the end, so a closing is also checked after the other kinds have already
  // run.
  const struct {
    const char* name;
    ComboClose close;
  } cases[] = {{"escape", ComboClose::kEscape},         {"a pick", ComboClose::kPick},
               {"focus lost", ComboClose::kFocusLost}, {"return", ComboClose::kReturn},
               {"escape again", ComboClose::kEscape}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(combo->Activate());
    ASSERT_NE(combo->GetDropDown(), nullptr);
    HWND popup = combo->GetDropDown()->GetHWND();
    // The drop-down is only used once it has focus; PumpFor then lets it handle pending messages
    // so row positions are current.
    ASSERT_TRUE(WaitUntil([&] { return ::GetFocus() == popup; }, 2000));
    PumpFor(60);
    CPaintManagerUI* borrower = &combo->GetDropDown()->GetManager();
    // While open, a row reports the drop-down's manager, yet the combo's window must still find it
    // and keep the group at full size.
    EXPECT_EQ(combo->GetItemAt(1)->GetManager(), borrower);
    // Lent, not gone: the combo's window still finds them while they are shown elsewhere.
    EXPECT_EQ(host.manager().FindControl(L"r1"), combo->GetItemAt(1));
    EXPECT_EQ(host.manager().GetOptionGroup(L"lent")->GetSize(), kRows);

    switch (c.close) {
      case ComboClose::kEscape:
        ::SendMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        break;
      case ComboClose::kReturn:
        ::SendMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
        break;
      case ComboClose::kPick: {
        // On the row, clear of the option and the spinner at its left.
        const RECT row = combo->GetItemAt(2)->GetPos();
        // Ten pixels in from the row's right edge at mid-height, e.g. a row spanning 0..200 by
        // 0..24 gives (190, 12), away from the 40 pixels of controls on the left; GetPos is in the
        // pop-up's client space, hence ClientToScreen.
        POINT point{row.right - 10, (row.top + row.bottom) / 2};
        ::ClientToScreen(popup, &point);
        ASSERT_TRUE(testing_support::ClickAt(point));
        break;
      }
      case ComboClose::kFocusLost:
        ::SetFocus(host.hwnd());
        break;
    }
    // Both the window and the combo's pointer to it must be gone before the rows are checked back
    // home.
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(popup) && combo->GetDropDown() == nullptr; },
                          2000));
    PumpFor(30);
    EXPECT_EQ(CPaintManagerUI::GetPaintManagers().GetSize(), managers);
    ExpectRowsAtHome(host.manager(), row_at);
    // Handing back must also restore each row's parent, not only its manager.
    for (int i = 0; i < kRows; ++i) EXPECT_EQ(combo->GetItemAt(i)->GetParent(), combo) << i;
  }
  // After an earlier failure the pick may not have happened, so the selection check would only add
  // noise.
  if (::testing::Test::HasFailure()) return;
  // Only the pick case changes the selection; the closings after it must leave row 2 selected.
  EXPECT_EQ(combo->GetCurSel(), 2) << "the pick selected its row";
}

// An option picked in a lent row belongs to its group in the combo's window too: the members the
// drop-down does not show (beside the combo, in another combo's rows) are unselected by the pick.
TEST(LentRows, AnOptionPickedInTheDropDownUnselectsTheMembersOfItsGroupOutsideIt) {
  // A larger host makes room for the combo, the option beside it and the second combo stacked
  // below.
  NativeHostWindow host(320, 200);
  auto* combo = new CComboUI();
  auto* other = new CComboUI();
  for (int i = 0; i < kRows; ++i) combo->Add(MakeComboRow(i));
  host.Host(combo, 24);
  auto* beside = host.AddBelow(new COptionUI());
  beside->SetGroup(L"lent");
  auto* row = new CListContainerElementUI();
  auto* in_other = new COptionUI();
  in_other->SetGroup(L"lent");
  row->Add(in_other);
  other->Add(row);
  host.AddBelow(other, 24);
  // Found through the host's manager while the drop-down is closed.
  auto* picked = static_cast<COptionUI*>(host.manager().FindControl(L"o1"));
  ASSERT_NE(picked, nullptr);

  const struct {
    const char* name;
    COptionUI* selected;
  } cases[] = {{"an option beside the combo", beside}, {"an option in another combo", in_other}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with the picked option unselected and one member outside the drop-down
    // selected.
    picked->Selected(false);
    c.selected->Selected(true);
    ASSERT_TRUE(combo->Activate());
    ASSERT_NE(combo->GetDropDown(), nullptr);
    HWND popup = combo->GetDropDown()->GetHWND();
    ASSERT_TRUE(WaitUntil([&] { return ::GetFocus() == popup; }, 2000));
    PumpFor(60);
    const RECT pos = picked->GetPos();
    // The option's centre in pop-up client coordinates, packed as the mouse position for the
    // messages sent straight to the pop-up.
    const LPARAM at = MAKELPARAM((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
    ::SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(popup, WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(
        WaitUntil([&] { return !::IsWindow(popup) && combo->GetDropDown() == nullptr; }, 2000));
    EXPECT_TRUE(picked->IsSelected());
    EXPECT_FALSE(c.selected->IsSelected());
  }
}

// ---- The sub-menu ------------------------------------------------------------------------------

std::wstring MenuXml() {
  // A root menu with "open" and an expandable "more"; the sub-items under "more" use the same
  // names and group as the combo rows so ExpectRowsAtHome applies.
  std::wstring xml =
      L"<Window><Menu name=\"root\" bkcolor=\"#FFFFFFFF\">"
      L"<MenuElement name=\"open\" text=\"Open\" />"
      L"<MenuElement name=\"more\" text=\"More\" expland=\"true\">";
  for (int i = 0; i < kRows; ++i) {
    xml += L"<MenuElement name=\"r" + std::to_wstring(i) + L"\" text=\"Item\">";
    xml += L"<Option name=\"o" + std::to_wstring(i) + L"\" group=\"lent\" width=\"16\" />";
    xml += L"<Loading name=\"s" + std::to_wstring(i) + L"\" time=\"30\" width=\"16\" />";
    xml += L"</MenuElement>";
  }
  xml += L"</MenuElement></Menu></Window>";
  return xml;
}


// Sub-menus and menu commands outlive a test body, so TearDown closes every menu and frees the
// commands.
class LentMenuItems : public ::testing::Test {
 protected:
  void TearDown() override {
    // Asks every open menu to close, then waits up to 2000 ms for the observer's receivers to
    // empty; a timeout is not treated as a failure here.
    GetMenuObserver().Broadcast(MENU_CLOSE_ALL, nullptr);
    WaitUntil([] { return GetMenuObserver().GetReceivers().empty(); }, 2000);
    // Each menu command message the host saw carries a TMenuCommand pointer in wParam, which is
    // deleted here.
    for (const MSG& msg : host_.seen()) {
      if (msg.message == kMenuCommandMessage) delete reinterpret_cast<TMenuCommand*>(msg.wParam);
    }
  }
  NativeHostWindow host_;
};

enum class MenuClose { kHoverElsewhere, kLeftKey, kDestroyed };

TEST_F(LentMenuItems, AMenuItemKeepsItsSubItemsInItsWindowAcrossEverySubMenu) {
  host_.Host(new CVerticalLayoutUI(), 30);
  const std::wstring xml = MenuXml();
  auto* menu = new CMenuWnd();
  // The menu gets its own window and manager; the host's manager is passed in.
  ASSERT_TRUE(menu->Init(nullptr, xml.c_str(), POINT{300, 200}, &host_.manager()));
  HWND menu_window = menu->GetHWND();
  ASSERT_TRUE(WaitUntil([&] { return ::GetFocus() == menu_window; }, 2000));
  PumpFor(80);
  // The menu's manager, not the host's, is the home of "more" and its sub-items.
  CPaintManagerUI& home = menu->GetManager();
  auto* more = static_cast<CMenuElementUI*>(home.FindControl(L"more"));
  ASSERT_NE(more, nullptr);
  // Counted after the root menu exists, so only a leftover sub-menu manager would change it.
  const int managers = CPaintManagerUI::GetPaintManagers().GetSize();
  auto item_at = [more](int i) -> CControlUI* { return more->GetSubItemAt(i); };
  ExpectRowsAtHome(home, item_at);

  const struct {
    const char* name;
    MenuClose close;
  } cases[] = {{"hover elsewhere", MenuClose::kHoverElsewhere},
               {"left key", MenuClose::kLeftKey},
               {"destroyed", MenuClose::kDestroyed},
               {"hover elsewhere again", MenuClose::kHoverElsewhere}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::SetFocus(menu_window);
    // Hovering "open" first means every case reaches "more" by a fresh move onto it, which is what
    // opens the sub-menu.
    HoverAt(CentreOnScreen(home.FindControl(L"open")));
    HoverAt(CentreOnScreen(more));
    ASSERT_TRUE(WaitUntil([&] { return more->GetMenuWnd() != nullptr; }, 2000));
    HWND sub = more->GetMenuWnd()->GetHWND();
    PumpFor(80);
    // While the sub-menu is open its manager holds the sub-items, yet home still finds them by
    // name.
    EXPECT_EQ(more->GetSubItemAt(0)->GetManager(), &more->GetMenuWnd()->GetManager());
    EXPECT_EQ(home.FindControl(L"r1"), more->GetSubItemAt(1));

    switch (c.close) {
      case MenuClose::kHoverElsewhere:
        // Moving onto a sibling item must close the sub-menu.
        HoverAt(CentreOnScreen(home.FindControl(L"open")));
        break;
      case MenuClose::kLeftKey:
        ::SendMessageW(sub, WM_KEYDOWN, VK_LEFT, 0);
        break;
      case MenuClose::kDestroyed:
        ::DestroyWindow(sub);
        break;
    }
    // The sub-menu's window and the item's pointer to it must both be gone.
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(sub) && more->GetMenuWnd() == nullptr; }, 2000));
    PumpFor(30);
    // No closing, destroying the sub-menu's window included, may take the root menu down with it.
    EXPECT_TRUE(::IsWindow(menu_window));
    EXPECT_EQ(CPaintManagerUI::GetPaintManagers().GetSize(), managers);
    ExpectRowsAtHome(home, item_at);
  }
}

}  // namespace
