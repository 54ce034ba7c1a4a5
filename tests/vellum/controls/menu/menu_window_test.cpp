// Menus as real windows: a root menu built from XML and placed at a point, sub-menus opened by
// hovering and by keys, the part of the chain below a menu closed, a chosen item posted to the
// application's window, the focus leaving, and sub-menus whose window or owner goes away.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/deleting_handler.h"
#include "tests/vellum/support/native_host_window.h"
#include "vellum/controls/menu/menu.h"
#include "vellum/controls/menu/menu_observer.h"
#include "vellum/controls/menu/menu_wnd.h"
#include "vellum/core/base/dpi_scaler.h"
#include "vellum/core/base/ui_delegate.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/manager/paint_manager.h"

namespace {

using namespace Vellum;
using testing_support::CentreOnScreen;
using testing_support::HoverAt;
using testing_support::NativeHostWindow;
using testing_support::Poisoned;
using testing_support::PressKey;
using testing_support::PumpFor;
using testing_support::WaitUntil;

constexpr wchar_t kMenuXml[] =
    L"<Window>"
    L"<Menu name=\"root\" bkcolor=\"#FFFFFFFF\" itemtextpadding=\"30,0,0,0\">"
    L"  <MenuElement name=\"open\" text=\"Open\" />"
    L"  <MenuElement name=\"recent\" text=\"Recent\" expland=\"true\">"
    L"    <MenuElement name=\"first\" text=\"First\" expland=\"true\">"
    L"      <MenuElement name=\"deep\" text=\"Deep\" />"
    L"    </MenuElement>"
    L"    <MenuElement name=\"second\" text=\"Second\" />"
    L"  </MenuElement>"
    L"  <MenuElement linetype=\"true\" />"
    L"  <MenuElement name=\"wrap\" text=\"Word wrap\" checkitem=\"true\" ischeck=\"false\" />"
    L"</Menu>"
    L"</Window>";

RECT ScreenRect(HWND hwnd) {
  RECT rect{};
  ::GetWindowRect(hwnd, &rect);
  return rect;
}

std::wstring ClassName(HWND hwnd) {
  wchar_t name[64] = {};
  ::GetClassNameW(hwnd, name, 64);
  return name;
}



HWND SubMenuWindow(CMenuElementUI* item) {
  return item && item->GetMenuWnd() ? item->GetMenuWnd()->GetHWND() : nullptr;
}

class MenuWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    GetMenuObserver().Broadcast(MENU_CLOSE_ALL, nullptr);
    WaitUntil([] { return GetMenuObserver().GetReceivers().empty(); }, 2000);
    EXPECT_TRUE(GetMenuObserver().GetReceivers().empty());
    for (const MSG& msg : host_.seen()) {
      if (msg.message == kMenuCommandMessage) delete reinterpret_cast<TMenuCommand*>(msg.wParam);
    }
    GetMenuObserver().SetCheckTable(nullptr);
    for (int i = 0; i < table_.GetSize(); ++i) {
      delete static_cast<TMenuCheckInfo*>(table_.Find(table_.GetAt(i), false));
    }
  }

  // Shows the host and opens the root menu at the point; returns the menu's window.
  HWND OpenRoot(POINT point, UINT alignment = MENU_ALIGN_LEFT | MENU_ALIGN_TOP,
                const wchar_t* xml = kMenuXml) {
    if (!hosted_) {
      host_.Host(new CVerticalLayoutUI(), 30);
      hosted_ = true;
    }
    root_ = new CMenuWnd();
    if (!root_->Init(nullptr, xml, point, &host_.manager(), &table_, alignment)) {
      return nullptr;
    }
    HWND hwnd = root_->GetHWND();
    WaitUntil([&] { return ::GetFocus() == hwnd; }, 2000);
    PumpFor(80);
    return hwnd;
  }
  // With the pointer parked off the menus at `parked`, selects the root menu's first item and
  // opens its sub-menu with the Right key; the sub-menu's window, or null when none opened.
  HWND OpenFirstSubMenuByKey(const wchar_t* owner_name, POINT parked) {
    ::SetCursorPos(parked.x, parked.y);
    PumpFor(50);
    root_->GetMenuRoot()->SelectItem(0, true);
    PressKey(VK_RIGHT);
    CMenuElementUI* owner = Find(owner_name);
    WaitUntil([&] { return SubMenuWindow(owner) != nullptr; }, 2000);
    return SubMenuWindow(owner);
  }
  CMenuElementUI* Find(const wchar_t* name) {
    return static_cast<CMenuElementUI*>(root_->GetManager().FindControl(name));
  }
  bool WaitGone(HWND hwnd) {
    return WaitUntil([&] { return !::IsWindow(hwnd); }, 2000);
  }
  std::vector<TMenuCommand*> Commands() {
    std::vector<TMenuCommand*> commands;
    for (const MSG& msg : host_.seen()) {
      if (msg.message != kMenuCommandMessage) continue;
      commands.push_back(reinterpret_cast<TMenuCommand*>(msg.wParam));
    }
    return commands;
  }
  void ExpectSubItemsHome(CMenuElementUI* owner) {
    for (int i = 0; i < owner->GetSubItemCount(); ++i) {
      CMenuElementUI* item = owner->GetSubItemAt(i);
      EXPECT_EQ(item->GetManager(), owner->GetManager()) << i;
      EXPECT_EQ(item->GetParent(), owner) << i;
      EXPECT_FALSE(item->IsVisible()) << i;
    }
    EXPECT_EQ(owner->GetMenuWnd(), nullptr);
  }

  NativeHostWindow host_;
  bool hosted_ = false;
  CUIStringMap table_;
  CMenuWnd* root_ = nullptr;
};

TEST_F(MenuWindowTest, RootMenuOpensAtThePointAsTheAlignmentSays) {
  struct Case {
    UINT alignment;
    bool right;
    bool bottom;
  };
  const POINT point{400, 300};
  for (const Case& c : {Case{MENU_ALIGN_LEFT | MENU_ALIGN_TOP, false, false},
                        Case{MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM, true, true}}) {
    SCOPED_TRACE(c.alignment);
    HWND menu = OpenRoot(point, c.alignment);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ClassName(menu), L"DuiMenuWnd");
    EXPECT_EQ(::GetWindow(menu, GW_OWNER), host_.hwnd());
    EXPECT_NE(::GetWindowLongW(menu, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_NE(::GetWindowLongW(menu, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_TRUE(::IsWindowVisible(menu));
    const RECT rect = ScreenRect(menu);
    EXPECT_EQ(rect.right - rect.left, 150);
    EXPECT_EQ(rect.bottom - rect.top, 30 + 30 + 6 + 30);
    EXPECT_EQ(c.right ? rect.right : rect.left, point.x);
    EXPECT_EQ(c.bottom ? rect.bottom : rect.top, point.y);

    // Right-button messages and the context menu reach nothing.
    ::SendMessageW(menu, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 10));
    ::SendMessageW(menu, WM_RBUTTONUP, 0, MAKELPARAM(20, 10));
    ::SendMessageW(menu, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(menu), MAKELPARAM(420, 310));
    PumpFor(50);
    EXPECT_TRUE(::IsWindow(menu));
    EXPECT_TRUE(Commands().empty());

    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitGone(menu));
  }
}

TEST_F(MenuWindowTest, HoverOpensSubMenusAndHoveringTheRootClosesTheDeeperLevels) {
  HWND menu = OpenRoot(POINT{300, 200});
  ASSERT_NE(menu, nullptr);
  CMenuElementUI* recent = Find(L"recent");
  CMenuElementUI* first = Find(L"first");
  ASSERT_NE(recent, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->IsVisible());

  HoverAt(CentreOnScreen(recent));
  ASSERT_TRUE(WaitUntil([&] { return SubMenuWindow(recent) != nullptr; }, 2000));
  HWND second = SubMenuWindow(recent);
  WaitUntil([&] { return ::GetFocus() == second; }, 2000);
  PumpFor(80);
  EXPECT_EQ(::GetWindow(second, GW_OWNER), menu);
  EXPECT_EQ(first->GetManager(), &recent->GetMenuWnd()->GetManager());
  EXPECT_TRUE(first->IsVisible());
  // Beside the root, from the hovered item's top.
  const RECT root_rect = ScreenRect(menu);
  const RECT second_rect = ScreenRect(second);
  EXPECT_EQ(second_rect.left, root_rect.right);
  EXPECT_EQ(second_rect.top, root_rect.top + 30);
  EXPECT_EQ(second_rect.bottom - second_rect.top, 60);
  // Focus moved from the root to its sub-menu: nothing closed.
  EXPECT_TRUE(::IsWindow(menu));

  HoverAt(CentreOnScreen(first));
  ASSERT_TRUE(WaitUntil([&] { return SubMenuWindow(first) != nullptr; }, 2000));
  HWND third = SubMenuWindow(first);
  PumpFor(80);
  EXPECT_EQ(GetMenuObserver().GetReceivers().size(), 3u);

  HoverAt(CentreOnScreen(Find(L"open")));
  EXPECT_TRUE(WaitGone(second));
  EXPECT_TRUE(WaitGone(third));
  PumpFor(50);
  EXPECT_TRUE(::IsWindow(menu));
  EXPECT_EQ(GetMenuObserver().GetReceivers().size(), 1u);
  ExpectSubItemsHome(recent);
  ExpectSubItemsHome(first);
}

// Items a million pixels wide open menus no larger than the screens together: the window system is
// never asked for a window it may fail on.
TEST_F(MenuWindowTest, MenusAreNoLargerThanTheScreens) {
  constexpr wchar_t kWideMenuXml[] =
      L"<Window><Menu name=\"root\" bkcolor=\"#FFFFFFFF\">"
      L"<MenuElement name=\"wide\" text=\"Wide\" width=\"1048576\" expland=\"true\">"
      L"<MenuElement name=\"wider\" text=\"Wider\" width=\"1048576\"/></MenuElement>"
      L"</Menu></Window>";
  HWND menu = OpenRoot(POINT{0, 0}, MENU_ALIGN_LEFT | MENU_ALIGN_TOP, kWideMenuXml);
  ASSERT_NE(menu, nullptr);
  const int screens = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  EXPECT_EQ(ScreenRect(menu).right - ScreenRect(menu).left, screens);
  HWND wider = OpenFirstSubMenuByKey(L"wide", POINT{5, 400});
  ASSERT_NE(wider, nullptr);
  const RECT sub = ScreenRect(wider);
  EXPECT_LE(sub.right - sub.left, screens + 2);
}

// Menus take their application window's scale whole: at 192 DPI a root menu and its sub-menu are
// twice as wide and as tall as at 96, the room a sub-menu keeps beside its items included.
TEST_F(MenuWindowTest, MenusAtTwiceTheDpiAreTwiceAsLarge) {
  constexpr wchar_t kFixedMenuXml[] =
      L"<Window><Menu name=\"root\" bkcolor=\"#FFFFFFFF\">"
      L"<MenuElement name=\"owner\" width=\"120\" height=\"24\" expland=\"true\">"
      L"<MenuElement width=\"100\" height=\"20\"/><MenuElement width=\"80\" height=\"20\"/>"
      L"</MenuElement></Menu></Window>";
  SIZE root_at_96{};
  SIZE sub_at_96{};
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    if (hosted_) host_.manager().SetDPI(dpi);
    HWND menu = OpenRoot(POINT{100, 100}, MENU_ALIGN_LEFT | MENU_ALIGN_TOP, kFixedMenuXml);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(host_.manager().GetDpiScaler()->GetDPI(), dpi);
    HWND sub_menu = OpenFirstSubMenuByKey(L"owner", POINT{5, 600});
    ASSERT_NE(sub_menu, nullptr);
    const RECT root = ScreenRect(menu);
    const RECT sub = ScreenRect(sub_menu);
    const SIZE root_size{root.right - root.left, root.bottom - root.top};
    const SIZE sub_size{sub.right - sub.left, sub.bottom - sub.top};
    EXPECT_EQ(sub.left, root.right) << "the sub-menu opens to the right";
    if (dpi == 96) {
      root_at_96 = root_size;
      sub_at_96 = sub_size;
    } else {
      EXPECT_EQ(root_size.cx, 2 * root_at_96.cx);
      EXPECT_EQ(root_size.cy, 2 * root_at_96.cy);
      EXPECT_EQ(sub_size.cx, 2 * sub_at_96.cx);
      EXPECT_EQ(sub_size.cy, 2 * sub_at_96.cy);
    }
    GetMenuObserver().Broadcast(MENU_CLOSE_ALL, nullptr);
    ASSERT_TRUE(WaitUntil([] { return GetMenuObserver().GetReceivers().empty(); }, 2000));
  }
}

TEST_F(MenuWindowTest, KeysMoveOpenAndCloseOneLevelAtATime) {
  HWND menu = OpenRoot(POINT{300, 200});
  ASSERT_NE(menu, nullptr);
  CMenuElementUI* recent = Find(L"recent");
  CMenuUI* list = root_->GetMenuRoot();
  ASSERT_NE(list, nullptr);
  HoverAt(CentreOnScreen(Find(L"open")));
  EXPECT_EQ(list->GetCurSel(), 0);
  // Move the pointer off the menu so hovering plays no part from here.
  ::SetCursorPos(5, 5);
  PumpFor(50);
  list->SelectItem(0, true);
  PumpFor(30);

  struct Step {
    WORD key;
    int selected;
  };
  for (const Step& step : {Step{VK_DOWN, 1}, Step{VK_DOWN, 3}, Step{VK_UP, 1}}) {
    PressKey(step.key);
    WaitUntil([&] { return list->GetCurSel() == step.selected; }, 1000);
    EXPECT_EQ(list->GetCurSel(), step.selected);
  }
  PressKey(VK_RIGHT);
  ASSERT_TRUE(WaitUntil([&] { return SubMenuWindow(recent) != nullptr; }, 2000));
  HWND second = SubMenuWindow(recent);
  WaitUntil([&] { return ::GetFocus() == second; }, 2000);

  // Left closes only the sub-menu; the focus goes back to its owner item.
  PressKey(VK_LEFT);
  EXPECT_TRUE(WaitGone(second));
  PumpFor(80);
  EXPECT_TRUE(::IsWindow(menu));
  ExpectSubItemsHome(recent);
  EXPECT_EQ(root_->GetManager().GetFocus(), recent);

  PressKey(VK_RIGHT);
  ASSERT_TRUE(WaitUntil([&] { return SubMenuWindow(recent) != nullptr; }, 2000));
  second = SubMenuWindow(recent);
  WaitUntil([&] { return ::GetFocus() == second; }, 2000);
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(WaitGone(second));
  PumpFor(50);
  EXPECT_TRUE(::IsWindow(menu));
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(WaitGone(menu));
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuWindowTest, TheKeyboardAloneMovesOpensAndChooses) {
  CMenuUI* list = nullptr;
  auto open_root = [&] {
    // The pointer stays off the menus: only keys act.
    ::SetCursorPos(5, 5);
    PumpFor(30);
    HWND menu = OpenRoot(POINT{300, 200});
    list = menu ? root_->GetMenuRoot() : nullptr;
    return menu;
  };
  auto press = [](WORD key, const std::function<bool()>& done) {
    PressKey(key);
    return WaitUntil(done, 2000);
  };
  auto sub_list = [](CMenuElementUI* owner) {
    return owner->GetMenuWnd() ? owner->GetMenuWnd()->GetMenuRoot() : nullptr;
  };

  // Down into a new menu, Right into a sub-menu that starts on its first item, Return on a leaf.
  HWND menu = open_root();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCurSel(), -1);
  CMenuElementUI* recent = Find(L"recent");
  CMenuElementUI* first = Find(L"first");
  ASSERT_TRUE(press(VK_DOWN, [&] { return list->GetCurSel() == 0; }));
  ASSERT_TRUE(press(VK_DOWN, [&] { return list->GetCurSel() == 1; }));
  ASSERT_TRUE(press(VK_RIGHT, [&] { return sub_list(recent) != nullptr; }));
  HWND second = SubMenuWindow(recent);
  CMenuUI* second_list = sub_list(recent);
  EXPECT_EQ(second_list->GetCurSel(), 0);
  WaitUntil([&] { return ::GetFocus() == second; }, 2000);
  PumpFor(80);
  ASSERT_TRUE(press(VK_DOWN, [&] { return second_list->GetCurSel() == 1; }));
  PressKey(VK_RETURN);
  EXPECT_TRUE(WaitGone(second));
  EXPECT_TRUE(WaitGone(menu));
  PumpFor(50);
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_STREQ(Commands()[0]->name, L"second");

  // Up into a new menu takes the last item; Return toggles the check item.
  menu = open_root();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(press(VK_UP, [&] { return list->GetCurSel() == 3; }));
  PressKey(VK_RETURN);
  EXPECT_TRUE(WaitGone(menu));
  PumpFor(50);
  ASSERT_EQ(Commands().size(), 2u);
  EXPECT_STREQ(Commands()[1]->name, L"wrap");
  EXPECT_EQ(Commands()[1]->checked, TRUE);
  EXPECT_TRUE(GetMenuCheck(L"wrap"));

  // Return on an item with sub-items opens them on their first item, two levels down.
  menu = open_root();
  ASSERT_NE(list, nullptr);
  recent = Find(L"recent");
  first = Find(L"first");
  ASSERT_TRUE(press(VK_DOWN, [&] { return list->GetCurSel() == 0; }));
  ASSERT_TRUE(press(VK_DOWN, [&] { return list->GetCurSel() == 1; }));
  ASSERT_TRUE(press(VK_RETURN, [&] { return sub_list(recent) != nullptr; }));
  second = SubMenuWindow(recent);
  EXPECT_EQ(sub_list(recent)->GetCurSel(), 0);
  WaitUntil([&] { return ::GetFocus() == second; }, 2000);
  PumpFor(80);
  ASSERT_TRUE(press(VK_RETURN, [&] { return sub_list(first) != nullptr; }));
  HWND third = SubMenuWindow(first);
  EXPECT_EQ(sub_list(first)->GetCurSel(), 0);
  WaitUntil([&] { return ::GetFocus() == third; }, 2000);
  PumpFor(80);
  PressKey(VK_RETURN);
  EXPECT_TRUE(WaitGone(third));
  EXPECT_TRUE(WaitGone(second));
  EXPECT_TRUE(WaitGone(menu));
  PumpFor(50);
  ASSERT_EQ(Commands().size(), 3u);
  EXPECT_STREQ(Commands()[2]->name, L"deep");
}

TEST_F(MenuWindowTest, AnItemInNoWindowOpensNoSubMenu) {
  auto key = [](CMenuElementUI* item, WORD vk) {
    TUIEvent event;
    event.type = UIEVENT_KEYDOWN;
    event.key_char = vk;
    event.sender = item;
    item->DoEvent(event);
  };
  const struct {
    const char* what;
    std::function<void(CMenuElementUI*)> open;
  } cases[] = {
      {"asked to create its sub-menu", [](CMenuElementUI* item) { item->CreateMenuWnd(); }},
      {"right", [&](CMenuElementUI* item) { key(item, VK_RIGHT); }},
      {"return", [&](CMenuElementUI* item) { key(item, VK_RETURN); }},
      {"a sub-menu window made for it",
       [](CMenuElementUI* item) {
         EXPECT_FALSE((new CMenuWnd())->Init(item, L"", POINT{0, 0}, nullptr));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMenuElementUI item;
    item.Add(new CMenuElementUI());
    c.open(&item);
    PumpFor(30);
    EXPECT_EQ(item.GetMenuWnd(), nullptr);
    EXPECT_TRUE(GetMenuObserver().GetReceivers().empty());
  }
}

// The observer keeps the application window's manager for the whole process; when that window
// and its manager go away, a root menu opened later without a manager must not reach the dead one
// (for its window as parent, its scale, or the commands it would post).
TEST_F(MenuWindowTest, AMenuOpenedWithoutAManagerAfterTheMainWindowDiedOpensWithoutIt) {
  {
    auto main_window = std::make_unique<NativeHostWindow>();
    main_window->Host(new CVerticalLayoutUI(), 30);
    auto* menu = new CMenuWnd();
    ASSERT_TRUE(menu->Init(nullptr, kMenuXml, POINT{300, 200}, &main_window->manager(), nullptr));
    EXPECT_EQ(GetMenuObserver().GetMainManager(), &main_window->manager());
    GetMenuObserver().Broadcast(MENU_CLOSE_ALL, nullptr);
    ASSERT_TRUE(WaitUntil([] { return GetMenuObserver().GetReceivers().empty(); }, 2000));
  }
  EXPECT_EQ(GetMenuObserver().GetMainManager(), nullptr) << "the dead manager is forgotten";

  root_ = new CMenuWnd();
  ASSERT_TRUE(root_->Init(nullptr, kMenuXml, POINT{300, 200}, nullptr, nullptr));
  HWND menu = root_->GetHWND();
  ASSERT_TRUE(::IsWindow(menu));
  EXPECT_EQ(::GetWindow(menu, GW_OWNER), nullptr);
  PumpFor(50);
  // A chosen item has no window to tell, and still closes the menu.
  CMenuElementUI* leaf = Find(L"open");
  ASSERT_NE(leaf, nullptr);
  TUIEvent up;
  up.type = UIEVENT_BUTTONUP;
  up.sender = leaf;
  up.mouse_point = POINT{leaf->GetPos().left + 5, leaf->GetPos().top + 5};
  leaf->DoEvent(up);
  EXPECT_TRUE(WaitGone(menu));
}

TEST_F(MenuWindowTest, ChoosingALeafPostsItsRecordAndClosesEveryMenu) {
  HWND menu = OpenRoot(POINT{300, 200});
  ASSERT_NE(menu, nullptr);
  CMenuElementUI* recent = Find(L"recent");
  HoverAt(CentreOnScreen(recent));
  ASSERT_TRUE(WaitUntil([&] { return SubMenuWindow(recent) != nullptr; }, 2000));
  HWND second = SubMenuWindow(recent);
  PumpFor(80);

  // A click on the owner of the open sub-menu chooses nothing.
  testing_support::ClickAt(CentreOnScreen(recent));
  PumpFor(150);
  EXPECT_TRUE(::IsWindow(second));
  EXPECT_TRUE(Commands().empty());

  CMenuElementUI* leaf = static_cast<CMenuElementUI*>(recent->GetSubItemAt(1));
  ASSERT_NE(leaf, nullptr);
  testing_support::ClickAt(CentreOnScreen(leaf));
  EXPECT_TRUE(WaitGone(second));
  EXPECT_TRUE(WaitGone(menu));
  PumpFor(50);
  const std::vector<TMenuCommand*> commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_STREQ(commands[0]->name, L"second");
  EXPECT_STREQ(commands[0]->text, L"Second");
  EXPECT_EQ(commands[0]->checked, TRUE);  // a leaf toggles its state, check item or not

  // The check item: its state is the table's and the record carries the new one.
  menu = OpenRoot(POINT{300, 200});
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(Find(L"wrap")->GetChecked());
  testing_support::ClickAt(CentreOnScreen(Find(L"wrap")));
  EXPECT_TRUE(WaitGone(menu));
  PumpFor(50);
  ASSERT_EQ(Commands().size(), 2u);
  EXPECT_STREQ(Commands()[1]->name, L"wrap");
  EXPECT_EQ(Commands()[1]->checked, TRUE);
  EXPECT_TRUE(GetMenuCheck(L"wrap"));
}

TEST_F(MenuWindowTest, AClickOnAControlInsideAnItemReachesTheApplicationWindow) {
  HWND menu = OpenRoot(POINT{300, 200}, MENU_ALIGN_LEFT | MENU_ALIGN_TOP,
                       L"<Window><Menu bkcolor=\"#FFFFFFFF\">"
                       L"<MenuElement name=\"zoom\" text=\"Zoom\">"
                       L"<Control /><Button name=\"plus\" text=\"+\" width=\"40\" />"
                       L"</MenuElement></Menu></Window>");
  ASSERT_NE(menu, nullptr);
  CControlUI* plus = root_->GetManager().FindControl(L"plus");
  ASSERT_NE(plus, nullptr);
  testing_support::ClickAt(CentreOnScreen(plus));
  WaitUntil([&] { return host_.log().Count(L"click", plus) > 0; }, 2000);
  EXPECT_EQ(host_.log().Count(L"click", plus), 1);
  // The click was the button's: no item was chosen and the menu stays.
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(::IsWindow(menu));
}

TEST_F(MenuWindowTest, FocusLeavingTheMenusClosesThemAll) {
  HWND menu = OpenRoot(POINT{300, 200});
  ASSERT_NE(menu, nullptr);
  CMenuElementUI* recent = Find(L"recent");
  HoverAt(CentreOnScreen(recent));
  ASSERT_TRUE(WaitUntil([&] { return SubMenuWindow(recent) != nullptr; }, 2000));
  HWND second = SubMenuWindow(recent);
  WaitUntil([&] { return ::GetFocus() == second; }, 2000);

  ::SetFocus(host_.hwnd());
  EXPECT_TRUE(WaitGone(second));
  EXPECT_TRUE(WaitGone(menu));
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuWindowTest, SubMenuDestroyedWithoutCloseOrLosingItsOwnerHandsTheItemsBack) {
  HWND menu = OpenRoot(POINT{300, 200});
  ASSERT_NE(menu, nullptr);
  CMenuElementUI* recent = Find(L"recent");
  HoverAt(CentreOnScreen(recent));
  ASSERT_TRUE(WaitUntil([&] { return SubMenuWindow(recent) != nullptr; }, 2000));
  HWND second = SubMenuWindow(recent);
  PumpFor(80);

  // Destroyed as when its owner window goes: no WM_CLOSE comes first.
  ::DestroyWindow(second);
  PumpFor(50);
  EXPECT_FALSE(::IsWindow(second));
  ExpectSubItemsHome(recent);
  EXPECT_EQ(GetMenuObserver().GetReceivers().size(), 1u);

  // It opens again as before.
  ::SetFocus(menu);
  HoverAt(CentreOnScreen(Find(L"open")));
  HoverAt(CentreOnScreen(recent));
  ASSERT_TRUE(WaitUntil([&] { return SubMenuWindow(recent) != nullptr; }, 2000));
  second = SubMenuWindow(recent);
  PumpFor(80);

  // The owner item goes while its sub-menu is open: the sub-menu closes first.
  CMenuUI* list = root_->GetMenuRoot();
  ::SetCursorPos(5, 5);
  PumpFor(30);
  list->SetDelayedDestroy(false);
  ASSERT_TRUE(list->Remove(recent));
  EXPECT_FALSE(::IsWindow(second));
  PumpFor(80);
  EXPECT_TRUE(::IsWindow(menu));
  EXPECT_EQ(GetMenuObserver().GetReceivers().size(), 1u);
}

// A sub-item's init handler, run as the sub-menu hands the items back, may delete the item that
// owns them: the owner's end closes the sub-menu, which then touches neither the owner nor itself,
// whether it was closing (WM_CLOSE) or already being destroyed (its final message).
TEST_F(MenuWindowTest, AHandedBackItemMayDeleteTheOwnerOfTheSubMenu) {
  class DeleteOwner {
   public:
    DeleteOwner(CMenuUI* list, CMenuElementUI* owner, bool at_once)
        : list_(list), owner_(owner), at_once_(at_once) {
      owner->OnDestroy += CDelegate<DeleteOwner>(this, &DeleteOwner::OnOwnerDestroyed);
    }
    bool OnInit(void*) {
      if (acted_) return true;
      acted_ = true;
      list_->SetDelayedDestroy(!at_once_);
      EXPECT_TRUE(list_->Remove(owner_));
      // A message box's loop: the deferred deletion runs in it.
      if (!at_once_) WaitUntil([this] { return owner_died_; }, 2000);
      list_->SetDelayedDestroy(true);
      return true;
    }
    bool acted() const { return acted_; }
    bool owner_died() const { return owner_died_; }

   private:
    bool OnOwnerDestroyed(void*) {
      owner_died_ = true;
      return true;
    }
    CMenuUI* list_;
    CMenuElementUI* owner_;
    bool at_once_;
    bool acted_ = false;
    bool owner_died_ = false;
  };

  const struct {
    const char* name;
    bool close;  // else destroyed without WM_CLOSE
    bool at_once;
  } cases[] = {{"closed, deleted at once", true, true},
               {"closed, deleted after a nested loop", true, false},
               {"destroyed, deleted at once", false, true},
               {"destroyed, deleted after a nested loop", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND menu = OpenRoot(POINT{300, 200});
    ASSERT_NE(menu, nullptr);
    CMenuElementUI* recent = Find(L"recent");
    ASSERT_NE(recent, nullptr);
    const int managers = CPaintManagerUI::GetPaintManagers().GetSize();
    recent->CreateMenuWnd();
    HWND sub = SubMenuWindow(recent);
    ASSERT_NE(sub, nullptr);
    PumpFor(50);
    ASSERT_EQ(recent->GetSubItemAt(0)->GetManager(), &recent->GetMenuWnd()->GetManager());

    // The first item handed back deletes the owner; the others would come after it.
    DeleteOwner handler(root_->GetMenuRoot(), recent, c.at_once);
    recent->GetSubItemAt(0)->OnInit += CDelegate<DeleteOwner>(&handler, &DeleteOwner::OnInit);
    if (c.close) {
      ::SendMessageW(sub, WM_CLOSE, 0, 0);
    } else {
      ::DestroyWindow(sub);
    }
    EXPECT_TRUE(handler.acted());
    EXPECT_TRUE(handler.owner_died());
    EXPECT_FALSE(::IsWindow(sub));
    PumpFor(50);
    // The sub-menu's end ran to its close: the object and its manager are gone.
    EXPECT_EQ(CPaintManagerUI::GetPaintManagers().GetSize(), managers);
    EXPECT_TRUE(::IsWindow(menu));
    EXPECT_EQ(Find(L"recent"), nullptr);
    EXPECT_EQ(GetMenuObserver().GetReceivers().size(), 1u);

    GetMenuObserver().Broadcast(MENU_CLOSE_ALL, nullptr);
    ASSERT_TRUE(WaitGone(menu));
  }
}

// A sub-item's init handler runs while the sub-menu's window is being made. It may close that
// window in a message box's loop, destroy it, or delete the item that owns the sub-menu: the making
// then stops, touching neither the owner nor the window's object again, and the items already
// borrowed go home.
TEST_F(MenuWindowTest, ASubItemJoiningTheSubMenuMayEndItOrItsOwner) {
  using Item = Poisoned<CMenuElementUI>;
  enum class Act { kDeleteOwnerAtOnce, kDeleteOwnerInALoop, kCloseInALoop, kDestroyWindow };
  class EndOnInit {
   public:
    EndOnInit(CMenuUI* list, CMenuElementUI* owner, Act act) : list_(list), owner_(owner), act_(act) {
      owner->OnDestroy += CDelegate<EndOnInit>(this, &EndOnInit::OnOwnerDestroyed);
    }
    bool OnInit(void*) {
      if (acted_ || !owner_->GetMenuWnd()) return true;
      acted_ = true;
      HWND sub = owner_->GetMenuWnd()->GetHWND();
      switch (act_) {
        case Act::kDeleteOwnerAtOnce:
        case Act::kDeleteOwnerInALoop:
          list_->SetDelayedDestroy(act_ == Act::kDeleteOwnerInALoop);
          EXPECT_TRUE(list_->Remove(owner_));
          WaitUntil([this] { return owner_died_; }, 2000);
          list_->SetDelayedDestroy(true);
          break;
        case Act::kCloseInALoop:
          // As the focus leaving for a message box does.
          owner_->GetMenuWnd()->Close();
          WaitUntil([sub] { return !::IsWindow(sub); }, 2000);
          break;
        case Act::kDestroyWindow:
          ::DestroyWindow(sub);
          break;
      }
      window_ended_ = !::IsWindow(sub);
      return true;
    }
    bool acted() const { return acted_; }
    bool window_ended() const { return window_ended_; }
    bool owner_died() const { return owner_died_; }

   private:
    bool OnOwnerDestroyed(void*) {
      owner_died_ = true;
      return true;
    }
    CMenuUI* list_;
    CMenuElementUI* owner_;
    Act act_;
    bool acted_ = false;
    bool window_ended_ = false;
    bool owner_died_ = false;
  };

  const struct {
    const char* name;
    Act act;
  } cases[] = {{"owner deleted at once", Act::kDeleteOwnerAtOnce},
               {"owner deleted in a nested loop", Act::kDeleteOwnerInALoop},
               {"window closed in a nested loop", Act::kCloseInALoop},
               {"window destroyed", Act::kDestroyWindow}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND menu = OpenRoot(POINT{300, 200});
    ASSERT_NE(menu, nullptr);
    CMenuUI* list = root_->GetMenuRoot();
    auto* owner = new Item();
    owner->SetText(L"More");
    Item* sub_items[] = {new Item(), new Item(), new Item()};
    for (Item* sub_item : sub_items) owner->Add(sub_item);
    ASSERT_TRUE(list->Add(owner));
    PumpFor(50);
    const int managers = CPaintManagerUI::GetPaintManagers().GetSize();

    // The second item acts: the first is borrowed already, the third is still to come.
    EndOnInit handler(list, owner, c.act);
    sub_items[1]->OnInit += CDelegate<EndOnInit>(&handler, &EndOnInit::OnInit);
    owner->CreateMenuWnd();
    EXPECT_TRUE(handler.acted());
    EXPECT_TRUE(handler.window_ended());
    PumpFor(50);
    EXPECT_EQ(CPaintManagerUI::GetPaintManagers().GetSize(), managers);
    EXPECT_TRUE(::IsWindow(menu));
    EXPECT_EQ(GetMenuObserver().GetReceivers().size(), 1u);
    if (handler.owner_died()) {
      EXPECT_TRUE(Item::Untouched());
    } else {
      ExpectSubItemsHome(owner);
      EXPECT_EQ(owner->GetParent(), list->GetList());
    }

    GetMenuObserver().Broadcast(MENU_CLOSE_ALL, nullptr);
    ASSERT_TRUE(WaitGone(menu));
    Item::FreeAll();
  }
}

// A sub-item's init handler, run as the sub-menu hands the items back, may remove an item of the
// owner: every item the owner still has goes home all the same, none left pointing at the
// sub-menu's window.
TEST_F(MenuWindowTest, AHandedBackItemMayRemoveAnItemOfTheOwner) {
  class RemoveOnInit {
   public:
    RemoveOnInit(CMenuElementUI* owner, CMenuElementUI* victim) : owner_(owner), victim_(victim) {}
    bool OnInit(void*) {
      if (!armed_) return true;
      armed_ = false;
      EXPECT_TRUE(owner_->Remove(victim_));
      return true;
    }
    bool armed_ = false;

   private:
    CMenuElementUI* owner_;
    CMenuElementUI* victim_;
  };

  const struct {
    const char* name;
    int victim;  // the second item acts
  } cases[] = {{"an earlier item removed", 0}, {"the acting item removed", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND menu = OpenRoot(POINT{300, 200});
    ASSERT_NE(menu, nullptr);
    auto* owner = new CMenuElementUI();
    owner->SetText(L"More");
    CMenuElementUI* sub_items[] = {new CMenuElementUI(), new CMenuElementUI(),
                                   new CMenuElementUI(), new CMenuElementUI()};
    for (CMenuElementUI* sub_item : sub_items) owner->Add(sub_item);
    ASSERT_TRUE(root_->GetMenuRoot()->Add(owner));
    owner->CreateMenuWnd();
    HWND sub = SubMenuWindow(owner);
    ASSERT_NE(sub, nullptr);
    PumpFor(50);
    ASSERT_EQ(sub_items[3]->GetManager(), &owner->GetMenuWnd()->GetManager());

    RemoveOnInit handler(owner, sub_items[c.victim]);
    sub_items[1]->OnInit += CDelegate<RemoveOnInit>(&handler, &RemoveOnInit::OnInit);
    handler.armed_ = true;
    ::SendMessageW(sub, WM_CLOSE, 0, 0);
    EXPECT_FALSE(handler.armed_);
    EXPECT_FALSE(::IsWindow(sub));
    PumpFor(50);
    EXPECT_EQ(owner->GetSubItemCount(), 3);
    ExpectSubItemsHome(owner);

    GetMenuObserver().Broadcast(MENU_CLOSE_ALL, nullptr);
    ASSERT_TRUE(WaitGone(menu));
  }
}

TEST_F(MenuWindowTest, AChainThatMetTheRightEdgeKeepsOpeningToTheLeft) {
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HWND menu = OpenRoot(POINT{work.right - 200, 200});
  ASSERT_NE(menu, nullptr);
  CMenuElementUI* recent = Find(L"recent");
  CMenuElementUI* first = Find(L"first");
  HoverAt(CentreOnScreen(recent));
  ASSERT_TRUE(WaitUntil([&] { return SubMenuWindow(recent) != nullptr; }, 2000));
  PumpFor(80);
  HoverAt(CentreOnScreen(first));
  ASSERT_TRUE(WaitUntil([&] { return SubMenuWindow(first) != nullptr; }, 2000));
  PumpFor(80);
  const RECT root_rect = ScreenRect(menu);
  const RECT second_rect = ScreenRect(SubMenuWindow(recent));
  const RECT third_rect = ScreenRect(SubMenuWindow(first));
  EXPECT_EQ(second_rect.right, root_rect.left);
  EXPECT_EQ(third_rect.right, second_rect.left);
  EXPECT_EQ(third_rect.top, second_rect.top);
}

}  // namespace
