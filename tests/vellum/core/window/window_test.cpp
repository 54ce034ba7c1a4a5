/*
 * Tests the window layer: the raw window wrapper, notification-map dispatch, and the skin-driven
 * window base built on both. Test subclasses record the messages, close codes, clicks and
 * final-message state that reach them, so each test asserts on what the framework delivered rather
 * than on its internals. The frame tests share one skin, kFrameSkin, loaded into a window that
 * SetUp creates, shows and pumps, and that TearDown destroys if it still exists. PumpFor runs
 * between steps so that posted work finishes before assertions. The last tests push malformed
 * skins through a full window life and watch a separate helper process show its error box and
 * exit.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/skin_life.h"
#include "vellum/core/base_controls/button.h"
#include "vellum/core/layout/container.h"
#include "vellum/core/base_controls/label.h"
#include "vellum/core/window/notify_pump.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/window/window_impl_base.h"
#include "vellum/core/window/window_wnd.h"

namespace {

using namespace Vellum;
using testing_support::LiveThroughSkin;
using testing_support::PumpFor;
using testing_support::WriteSkinFile;

// ---- CWindowWnd ------------------------------------------------------------------------------------

class PlainWindow : public CWindowWnd {
 public:
  const wchar_t* GetWindowClassName() const override { return L"VellumTestPlainWindow"; }
  // Every message is recorded before the base handles it, so tests can check which message came
  // first and the wParam carried by each WM_CLOSE.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    messages.push_back(message);
    if (message == WM_CLOSE) close_results.push_back(wParam);
    return CWindowWnd::HandleMessage(message, wParam, lParam);
  }
  // Keeps both the handle passed in and what GetHWND reports at that moment, so a test can check
  // that the wrapper cleared its handle before this call.
  void OnFinalMessage(HWND hwnd) override {
    final_hwnd = hwnd;
    handle_at_final = GetHWND();
    ++finals;
  }
  std::vector<UINT> messages;
  std::vector<WPARAM> close_results;
  HWND final_hwnd = nullptr;
  // Starts non-null so that a later check against nullptr passes only if OnFinalMessage ran and
  // really saw a cleared handle.
  HWND handle_at_final = reinterpret_cast<HWND>(1);
  int finals = 0;
};

// Naming BUTTON as the superclass makes Create register this class as a copy of the system button
// class, so the button's own procedure still answers text messages.
class SuperButton : public PlainWindow {
 public:
  const wchar_t* GetWindowClassName() const override { return L"VellumTestSuperButton"; }
  const wchar_t* GetSuperClassName() const override { return L"BUTTON"; }
};

TEST(WindowWnd, OwnClassRoutesMessagesAndEndsWithTheFinalMessage) {
  PlainWindow window;
  HWND hwnd = window.Create(nullptr, L"plain", WS_POPUP, 0, 10, 20, 120, 80);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(window.GetHWND(), hwnd);
  // The wrapper is already attached when WM_NCCREATE arrives, so that message is the first one
  // HandleMessage sees.
  EXPECT_EQ(window.messages.front(), static_cast<UINT>(WM_NCCREATE));
  RECT rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.right - rect.left, 120);

  window.ShowWindow(true, false);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  window.ShowWindow(false);
  EXPECT_FALSE(IsWindowVisible(hwnd));

  // The code 7 must arrive as WM_CLOSE's wParam; pumping lets the close finish before the checks.
  window.Close(7);
  PumpFor(50);
  ASSERT_EQ(window.close_results.size(), 1u);
  EXPECT_EQ(window.close_results[0], 7u);
  // The default close destroyed the window; the object outlived it.
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(window.finals, 1);
  EXPECT_EQ(window.final_hwnd, hwnd);
  // Null here means GetHWND was already cleared when the final message ran, while final_hwnd still
  // holds the dead handle.
  EXPECT_EQ(window.handle_at_final, nullptr);
  EXPECT_EQ(window.GetHWND(), nullptr);

  // A second window of the same class registers again without harm.
  PlainWindow again;
  // The class is already registered by the first window, so Create must accept the second
  // registration attempt rather than fail.
  ASSERT_NE(again.Create(nullptr, L"again", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
  DestroyWindow(again.GetHWND());
}

TEST(WindowWnd, SuperclassKeepsTheCopiedClassBehaviour) {
  SuperButton button;
  HWND hwnd = button.Create(nullptr, L"caption", WS_POPUP | BS_PUSHBUTTON, 0, 0, 0, 80, 30);
  ASSERT_NE(hwnd, nullptr);
  // The property holds the object through its CWindowWnd base, so the test casts to that type
  // before comparing.
  EXPECT_EQ(GetPropW(hwnd, L"WndX"), static_cast<HANDLE>(static_cast<CWindowWnd*>(&button)));
  wchar_t text[32] = {};
  GetWindowTextW(hwnd, text, 32);  // answered by the button class's own procedure
  EXPECT_STREQ(text, L"caption");
  SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"other"));
  GetWindowTextW(hwnd, text, 32);
  EXPECT_STREQ(text, L"other");
  DestroyWindow(hwnd);
  // Destroying the window directly, without Close, still ends with exactly one final message and a
  // cleared handle.
  EXPECT_EQ(button.finals, 1);
  EXPECT_EQ(button.GetHWND(), nullptr);
}

// Names a superclass that does not exist, so the class cannot be copied or registered.
class SuperOfNothing : public PlainWindow {
 public:
  const wchar_t* GetWindowClassName() const override { return L"VellumTestSuperOfNothing"; }
  const wchar_t* GetSuperClassName() const override { return L"VellumNoSuchClassAnywhere"; }
};

TEST(WindowWnd, AClassThatCannotBeRegisteredCreatesNothing) {
  SuperOfNothing window;
  // A failed registration leaves no handle and no recorded message, and no window of the subclass
  // name exists.
  EXPECT_EQ(window.Create(nullptr, L"none", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
  EXPECT_EQ(window.GetHWND(), nullptr);
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(FindWindowW(L"VellumTestSuperOfNothing", nullptr), nullptr);
}

TEST(WindowWnd, CenterWindowCentresOverTheOwnerInsideTheWorkArea) {
  PlainWindow owner;
  ASSERT_NE(owner.Create(nullptr, L"owner", WS_POPUP, 0, 100, 100, 400, 300), nullptr);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(owner.GetHWND(), MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT work = monitor.rcWork;

  PlainWindow child;
  ASSERT_NE(child.Create(owner.GetHWND(), L"child", WS_POPUP, 0, 0, 0, 201, 101), nullptr);
  child.CenterWindow();
  RECT rect;
  GetWindowRect(child.GetHWND(), &rect);
  // The owner spans 100..500 by 100..400, so its centre is (300,250); halving 201 and 101 gives
  // 100 and 50, so the child lands at (200,200) and odd sizes round down.
  EXPECT_EQ(rect.left, (100 + 500) / 2 - 201 / 2);
  EXPECT_EQ(rect.top, (100 + 400) / 2 - 101 / 2);

  // An owner near the work area's left and bottom edges: the window is pushed back inside.
  SetWindowPos(owner.GetHWND(), nullptr, work.left - 150, work.bottom - 40, 200, 60,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The owner's centre is now work.left-50 and work.bottom-10, which would put the 201x101 child's
  // left 150 pixels outside and its bottom 41 pixels below; both are clamped to the work-area
  // edges.
  child.CenterWindow();
  GetWindowRect(child.GetHWND(), &rect);
  EXPECT_EQ(rect.left, work.left);
  EXPECT_EQ(rect.bottom, work.bottom);
  DestroyWindow(child.GetHWND());
  DestroyWindow(owner.GetHWND());
}

// ---- CNotifyPump -----------------------------------------------------------------------------------

class MapPump : public CNotifyPump {
 public:
  // Each handler appends a tag, so one list shows which entries ran and in what order.
  void OnSpecial(TUINotification&) { calls.push_back(L"special"); }
  void OnAnyClick(TUINotification& msg) { calls.push_back(L"any:" + std::wstring(msg.sender->GetName().GetData())); }
  // Gets the notification's wParam and lParam instead of the notification itself.
  void OnParams(WPARAM wParam, LPARAM lParam) {
    calls.push_back(L"params:" + std::to_wstring(wParam) + L"," + std::to_wstring(lParam));
  }
  std::vector<std::wstring> calls;
  DECLARE_NOTIFY_MAP()
};

// A type entry for every click, a control entry for clicks from "special", and a params entry for
// selectchanged with an empty control name, which matches any sender.
BEGIN_NOTIFY_MAP(MapPump, CNotifyPump)
  NOTIFY_TYPE_HANDLER(L"click", &MapPump::OnAnyClick)
  NOTIFY_CONTROL_HANDLER(L"click", L"special", &MapPump::OnSpecial)
  NOTIFY_PARAMS_HANDLER(L"selectchanged", L"", &MapPump::OnParams)
END_NOTIFY_MAP()

TUINotification Notification(const wchar_t* type, CControlUI* sender, WPARAM wParam = 0,
                             LPARAM lParam = 0) {
  // Fills only the fields the pump reads; all others keep their defaults.
  TUINotification msg;
  msg.type = type;
  msg.sender = sender;
  msg.wParam = wParam;
  msg.lParam = lParam;
  return msg;
}

TEST(NotifyPump, NamedEntriesWinAndTheEmptyNameServesTheRest) {
  MapPump pump;
  CControlUI special;
  special.SetName(L"special");
  CControlUI other;
  other.SetName(L"other");
  TUINotification msg = Notification(L"click", &special);
  // Only OnSpecial runs, although the type-only entry comes first in the map, so a named match
  // wins over order.
  EXPECT_TRUE(pump.LoopDispatch(msg));
  msg = Notification(L"click", &other);
  EXPECT_TRUE(pump.LoopDispatch(msg));
  msg = Notification(L"selectchanged", &other, 3, 4);
  EXPECT_TRUE(pump.LoopDispatch(msg));
  // Types compare exactly as written; no entry means no dispatch.
  msg = Notification(L"Click", &other);
  // "Click" differs from the map's "click" only in case and still finds no entry.
  EXPECT_FALSE(pump.LoopDispatch(msg));
  msg = Notification(L"timer", &other);
  EXPECT_FALSE(pump.LoopDispatch(msg));
  // Exactly three calls: each of the two failed dispatches added nothing.
  EXPECT_EQ(pump.calls, (std::vector<std::wstring>{L"special", L"any:other", L"params:3,4"}));
}

TEST(NotifyPump, VirtualWindowsTakeTheirNotificationsFirst) {
  MapPump outer;
  MapPump inner;
  ASSERT_TRUE(outer.AddVirtualWnd(L"Inner", &inner));
  // The same name in other letter case is refused, so virtual window names are compared without
  // case.
  EXPECT_FALSE(outer.AddVirtualWnd(L"INNER", &inner));
  CControlUI control;
  control.SetName(L"c");
  TUINotification msg = Notification(L"click", &control);
  // Lower case still reaches the window registered as "Inner".
  msg.virtual_wnd = L"inner";
  // The virtual window gets the notification first; having handled it, the outer window sees
  // nothing.
  outer.NotifyPump(msg);
  EXPECT_EQ(inner.calls.size(), 1u);
  EXPECT_TRUE(outer.calls.empty());
  // What the virtual window does not take comes back to the window itself.
  msg = Notification(L"unknown", &control);
  msg.virtual_wnd = L"inner";
  // No map has an "unknown" entry, so nothing is recorded anywhere.
  outer.NotifyPump(msg);
  // Removal matches without case too; the next click then finds no virtual window and falls to the
  // outer map.
  EXPECT_TRUE(outer.RemoveVirtualWnd(L"INNER"));
  msg = Notification(L"click", &control);
  msg.virtual_wnd = L"inner";
  outer.NotifyPump(msg);
  // The single outer call comes from the last click alone.
  EXPECT_EQ(outer.calls.size(), 1u);
}

// ---- WindowImplBase --------------------------------------------------------------------------------

class SkinWindow : public WindowImplBase {
 public:
  // Tests pass skin markup itself as the skin file, as kFrameSkin does.
  explicit SkinWindow(const wchar_t* skin) : skin_(skin) {}
  const wchar_t* GetWindowClassName() const override { return L"VellumTestSkinWindow"; }
  const wchar_t* GetSkinFile() override { return skin_.c_str(); }
  void InitWindow() override { ++inits; }
  // The base OnClick still runs, so the frame's named buttons such as closebtn keep their default
  // actions.
  void OnClick(TUINotification& msg) override {
    clicks.push_back(msg.sender->GetName().GetData());
    WindowImplBase::OnClick(msg);
  }
  // Records the close code; handled is TRUE while keep_open is set, which stops the default close
  // so the window survives for later checks.
  LRESULT OnClose(UINT, WPARAM wParam, LPARAM, BOOL& handled) override {
    closes.push_back(wParam);
    handled = keep_open ? TRUE : FALSE;
    return 0;
  }
  CControlUI* Find(const wchar_t* name) { return GetPaintManager().FindControl(name); }
  // WM_NCHITTEST takes screen coordinates, so client points are converted before sending.
  LRESULT HitTest(int client_x, int client_y) {
    POINT point{client_x, client_y};
    ClientToScreen(GetHWND(), &point);
    return SendMessage(WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
  }

  std::vector<std::wstring> clicks;
  std::vector<WPARAM> closes;
  bool keep_open = true;
  int inits = 0;

 private:
  std::wstring skin_;
};

// A 4-pixel size box on each edge, a 30-row caption, a minimum of 120x90 and a maximum width of
// 700; a maximum height of 0 leaves the work-area height. The caption row holds the title label
// (0..100), "other" (100..150) and the small buttons after it.
const wchar_t* const kFrameSkin =
    L"<Window size=\"300,200\" sizebox=\"4,4,4,4\" caption=\"0,0,0,30\" mininfo=\"120,90\" "
    L"maxinfo=\"700,0\">"
    L"<VerticalLayout><HorizontalLayout height=\"30\"><Label name=\"title\" width=\"100\"/>"
    L"<Button name=\"other\" width=\"50\"/><Button name=\"minbtn\" width=\"20\"/>"
    L"<Button name=\"maxbtn\" width=\"20\"/><Button name=\"restorebtn\" width=\"20\" visible=\"false\"/>"
    L"<Button name=\"closebtn\" width=\"20\"/></HorizontalLayout><Control name=\"body\"/>"
    L"</VerticalLayout></Window>";

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The paint manager gets the module instance before any skin window is created.
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    ASSERT_NE(window_.Create(nullptr, L"frame", WS_OVERLAPPEDWINDOW, 0, 100, 100, 300, 200),
              nullptr);
    // Showing, updating and pumping let layout and painting finish, so controls have positions
    // before the hit tests run.
    window_.ShowWindow(true, true);
    UpdateWindow(window_.GetHWND());
    PumpFor(50);
  }
  void TearDown() override {
    // Some tests may let the window close, so it is destroyed only if it still exists.
    if (IsWindow(window_.GetHWND())) DestroyWindow(window_.GetHWND());
  }
  SkinWindow window_{kFrameSkin};
};

TEST_F(FrameTest, TheWholeWindowIsClientAreaWithoutCaption) {
  HWND hwnd = window_.GetHWND();
  EXPECT_EQ(window_.inits, 1);
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  // WS_CAPTION is stripped even though WS_OVERLAPPEDWINDOW asked for it, and both clip flags are
  // added.
  EXPECT_EQ(style & WS_CAPTION, 0);
  EXPECT_EQ(style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  EXPECT_EQ(window_.GetStyle() & WS_CAPTION, 0);
  RECT window_rect;
  RECT client;
  GetWindowRect(hwnd, &window_rect);
  GetClientRect(hwnd, &client);
  // The client rect equals the window size, so there is no non-client border at all.
  EXPECT_EQ(client.right, window_rect.right - window_rect.left);
  EXPECT_EQ(client.bottom, window_rect.bottom - window_rect.top);
  RECT proposed{0, 0, 300, 200};
  // WM_NCCALCSIZE returns 0 and leaves the proposed rect unchanged, at width 300.
  EXPECT_EQ(SendMessageW(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&proposed)), 0);
  EXPECT_EQ(proposed.right, 300);
  EXPECT_EQ(SendMessageW(hwnd, WM_NCPAINT, 1, 0), 0);
  ASSERT_NE(window_.Find(L"title"), nullptr);
  // Controls built from the skin belong to this window's paint manager.
  EXPECT_EQ(window_.Find(L"title")->GetManager(), &window_.GetPaintManager());
}

TEST_F(FrameTest, HitTestsOfSizeBoxAndCaption) {
  struct Case {
    int x, y;
    LRESULT expected;
  };
  // Points within 4 pixels of an edge hit the size box, and points near two edges hit a corner:
  // (150,198) is 2 pixels above the 200-pixel bottom. Inside the 30-row caption, the label counts
  // as caption and a button as client.
  const Case cases[] = {
      {2, 2, HTTOPLEFT},       {150, 1, HTTOP},        {297, 2, HTTOPRIGHT},
      {1, 100, HTLEFT},        {298, 100, HTRIGHT},    {2, 197, HTBOTTOMLEFT},
      {150, 198, HTBOTTOM},    {297, 197, HTBOTTOMRIGHT},
      {50, 15, HTCAPTION},     // over the label
      {120, 15, HTCLIENT},     // over a button inside the caption
      {50, 100, HTCLIENT},     // below the caption
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_.HitTest(c.x, c.y), c.expected) << c.x << "," << c.y;
  }
}

// A caption-less pop-up, which Wine maximises itself (a window with a frame would wait for a window
// manager that Xvfb does not have).
TEST(WindowImplBaseMaximise, WhileMaximisedOnlyTheCaptionDecidesAndTheButtonsSwap) {
  SkinWindow window(kFrameSkin);
  ASSERT_NE(window.Create(nullptr, L"maximise", WS_POPUP | WS_VISIBLE | WS_MAXIMIZEBOX, 0, 100,
                          100, 300, 200),
            nullptr);
  UpdateWindow(window.GetHWND());
  PumpFor(50);
  // Maximising goes through WM_SYSCOMMAND as a user's action would, and pumping lets the resize
  // and relayout finish.
  window.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  PumpFor(100);
  ASSERT_TRUE(IsZoomed(window.GetHWND()));
  UpdateWindow(window.GetHWND());
  PumpFor(50);
  // (2,2) is inside the top-left size box, yet while maximised it reports caption, so sizing is
  // ignored.
  EXPECT_EQ(window.HitTest(2, 2), HTCAPTION);
  // Maximised shows restore instead of maximise.
  EXPECT_FALSE(window.Find(L"maxbtn")->IsVisible());
  EXPECT_TRUE(window.Find(L"restorebtn")->IsVisible());
  window.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  PumpFor(100);
  EXPECT_FALSE(IsZoomed(window.GetHWND()));
  EXPECT_TRUE(window.Find(L"maxbtn")->IsVisible());
  EXPECT_FALSE(window.Find(L"restorebtn")->IsVisible());
  // After the restore the same point is a corner again.
  EXPECT_EQ(window.HitTest(2, 2), HTTOPLEFT);
  DestroyWindow(window.GetHWND());
}

TEST_F(FrameTest, SystemCloseIsRecognisedWhateverItsLowBits) {
  // The low four bits of a system command are masked off, so SC_CLOSE with extra bits still
  // reaches OnClose once; keep_open keeps the window alive.
  window_.SendMessage(WM_SYSCOMMAND, SC_CLOSE | 0x2, 0);
  ASSERT_EQ(window_.closes.size(), 1u);
  EXPECT_TRUE(IsWindow(window_.GetHWND()));
}

TEST_F(FrameTest, MinMaxInfoComesFromTheWorkAreaAndTheSkin) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window_.GetHWND(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT work = monitor.rcWork;
  MINMAXINFO info{};
  // The zeroed structure is filled entirely by the window's handler.
  window_.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMaxPosition.x, work.left);
  EXPECT_EQ(info.ptMaxPosition.y, work.top);
  EXPECT_EQ(info.ptMaxSize.x, work.right - work.left);
  EXPECT_EQ(info.ptMaxSize.y, work.bottom - work.top);
  // Width 700 comes from maxinfo; the skin's height of 0 falls back to the work-area height.
  EXPECT_EQ(info.ptMaxTrackSize.x, 700);
  EXPECT_EQ(info.ptMaxTrackSize.y, work.bottom - work.top);
  EXPECT_EQ(info.ptMinTrackSize.x, 120);
  EXPECT_EQ(info.ptMinTrackSize.y, 90);
}

TEST_F(FrameTest, EveryWindowGetsARegion) {
  // An empty region for GetWindowRgn to copy into; it must be deleted afterwards.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(window_.GetHWND(), region), ERROR);
  RECT box;
  GetRgnBox(region, &box);
  // Even without round corners the window gets a region the size of the whole 300x200 window.
  EXPECT_EQ(box.right - box.left, 300);
  EXPECT_EQ(box.bottom - box.top, 200);
  DeleteObject(region);
}

class ResourceSkinWindow : public SkinWindow {
 public:
  // "201" is taken as a resource id because GetSkinType returns a type; the resource must be
  // present in the test executable.
  ResourceSkinWindow() : SkinWindow(L"201") {}
  const wchar_t* GetSkinType() override { return L"SKINXML"; }
};

TEST(WindowImplBaseSkin, ASkinTypeMakesTheSkinFileAResourceId) {
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  ResourceSkinWindow window;
  ASSERT_NE(window.Create(nullptr, L"resource", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
  EXPECT_NE(window.Find(L"resource_root"), nullptr);
  RECT rect;
  GetWindowRect(window.GetHWND(), &rect);
  // 160x90 replaces the 10x10 asked of Create, so the loaded skin's size wins.
  EXPECT_EQ(rect.right - rect.left, 160);
  EXPECT_EQ(rect.bottom - rect.top, 90);
  DestroyWindow(window.GetHWND());
}

TEST(WindowImplBaseRegion, RoundCornersCutTheWindowRegion) {
  SkinWindow window(L"<Window roundcorner=\"20,20\"><Control/></Window>");
  ASSERT_NE(window.Create(nullptr, L"round", WS_POPUP | WS_VISIBLE, 0, 50, 50, 200, 100), nullptr);
  // Resizing to 210x110 must rebuild the region; (0,0) falls in a cut corner, while the top middle
  // and the centre (105,55) stay inside.
  SetWindowPos(window.GetHWND(), nullptr, 0, 0, 210, 110, SWP_NOMOVE | SWP_NOZORDER);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(window.GetHWND(), region), ERROR);
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  EXPECT_TRUE(PtInRegion(region, 105, 0));
  EXPECT_TRUE(PtInRegion(region, 105, 55));
  DeleteObject(region);
  DestroyWindow(window.GetHWND());
}

TEST(WindowImplBaseCaption, ANegativeCaptionBottomMakesTheWholeHeightCaption) {
  SkinWindow window(
      L"<Window caption=\"0,0,0,-1\"><VerticalLayout><Control/><Button name=\"b\" height=\"20\"/>"
      L"</VerticalLayout></Window>");
  ASSERT_NE(window.Create(nullptr, L"caption", WS_POPUP | WS_VISIBLE, 0, 50, 50, 200, 100),
            nullptr);
  UpdateWindow(window.GetHWND());
  PumpFor(50);
  // With caption bottom -1 the whole height counts as caption, so the plain control at (100,50)
  // reports caption.
  EXPECT_EQ(window.HitTest(100, 50), HTCAPTION);
  // The 20-pixel button spans 80..100 of the 100-pixel height.
  EXPECT_EQ(window.HitTest(100, 90), HTCLIENT);  // the button at the bottom
  DestroyWindow(window.GetHWND());
}

TEST_F(FrameTest, ClickNotificationsReachOnClickAndCloseTheWindow) {
  CPaintManagerUI& manager = window_.GetPaintManager();
  // SendNotify delivers straight to OnClick without any mouse input.
  manager.SendNotify(window_.Find(L"other"), L"click");
  EXPECT_EQ(window_.clicks, (std::vector<std::wstring>{L"other"}));
  manager.SendNotify(window_.Find(L"closebtn"), L"click");
  // The close from closebtn arrives only after pumping, with wParam 1; keep_open keeps the window.
  PumpFor(50);
  ASSERT_EQ(window_.closes.size(), 1u);
  EXPECT_EQ(window_.closes[0], 1u);
}

TEST_F(FrameTest, ARealMouseClickOnAButtonReachesOnClick) {
  CControlUI* button = window_.Find(L"other");
  const RECT pos = button->GetPos();
  // The midpoint of the button in client coordinates, converted to screen for the simulated click.
  POINT point{(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2};
  ClientToScreen(window_.GetHWND(), &point);
  // Brings the window to the foreground so the simulated input reaches it.
  SetForegroundWindow(window_.GetHWND());
  ASSERT_TRUE(testing_support::ClickAt(point));
  // Input is delivered asynchronously, so the test waits up to two seconds for the click to be
  // recorded.
  testing_support::WaitUntil([&] { return !window_.clicks.empty(); }, 2000);
  EXPECT_EQ(window_.clicks, (std::vector<std::wstring>{L"other"}));
  // The press gave the button the focus, so the keyboard now activates it.
  EXPECT_TRUE(button->IsFocused());
  ASSERT_TRUE(testing_support::PressKey(VK_SPACE));
  testing_support::WaitUntil([&] { return window_.clicks.size() >= 2; }, 2000);
  EXPECT_EQ(window_.clicks, (std::vector<std::wstring>{L"other", L"other"}));
}

TEST_F(FrameTest, ReturnAndEscapeAreOfferedButNeverConsumed) {
  bool handled = false;
  // Escape returns TRUE and Return returns FALSE, while other keys return 0; handled stays false
  // in every case, so the keys pass on.
  EXPECT_EQ(window_.MessageHandler(WM_KEYDOWN, VK_ESCAPE, 0, handled), TRUE);
  EXPECT_EQ(window_.MessageHandler(WM_KEYDOWN, VK_RETURN, 0, handled), FALSE);
  EXPECT_EQ(window_.MessageHandler(WM_KEYDOWN, 'A', 0, handled), 0);
  EXPECT_FALSE(handled);
}

TEST(WindowImplBaseStatic, OnlyShowingAndPlacingClassesUpToTheRootCount) {
  // Names match without case, as "labelui" and "TEXTUI" show.
  for (const wchar_t* name : {L"ControlUI", L"labelui", L"TEXTUI", L"ContainerUI",
                              L"HorizontalLayoutUI", L"VerticalLayoutUI", L"TabLayoutUI",
                              L"ChildLayoutUI", L"DialogLayoutUI", L"ProgressContainerUI"}) {
    EXPECT_TRUE(IsStaticControlClass(name));
  }
  // Controls that take input are not static, and the empty name matches nothing.
  for (const wchar_t* name : {L"ButtonUI", L"OptionUI", L"EditUI", L"TileLayoutUI", L""}) {
    EXPECT_FALSE(IsStaticControlClass(name));
  }
}

// ---- Hostile skins ------------------------------------------------------------------------------

// Each skin once crashed or hung the framework on its way through a window's life: loaded, laid
// out, painted, given input, and having controls removed and added.
TEST(WindowImplBaseHostileSkins, EachLoadsPaintsTakesInputAndLosesControlsWithoutCrawling) {
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  // A child layout that loads its own file must stop recursing.
  WriteSkinFile(L"wh_child_self.xml",
                "<Window><VerticalLayout><ChildLayout xmlfile=\"wh_child_self.xml\"/>"
                "</VerticalLayout></Window>");
  // Two self-includes per level would double the work at each depth without a limit.
  WriteSkinFile(L"wh_fan.xml",
                "<Window><VerticalLayout bkcolor=\"#FF00FF00\"><Include source=\"wh_fan.xml\"/>"
                "<Include source=\"wh_fan.xml\"/></VerticalLayout></Window>");
  std::wstring many = L"<Window><Label/>";
  // 3000 buttons placed directly under Window, next to a label.
  for (int i = 0; i < 3000; ++i) many += L"<Button text=\"b\"/>";
  many += L"</Window>";
  const struct {
    const char* name;
    std::wstring skin;
  } cases[] = {
      {"a scroll bar longer than the integers", L"<Window><VerticalLayout vscrollbar=\"true\" "
       L"inset=\"50,-2147483647,100,abc\"><Control height=\"100\"/></VerticalLayout></Window>"},
      {"a child layout that holds itself",
       L"<Window><VerticalLayout><ChildLayout xmlfile=\"wh_child_self.xml\"/></VerticalLayout>"
       L"</Window>"},
      {"a skin that includes itself twice",
       L"<Window><VerticalLayout><Include source=\"wh_fan.xml\"/></VerticalLayout></Window>"},
      {"a huge window with a translucent colour",
       L"<Window size=\"2147483647,2147483647\"><Container bkcolor=\"20bcb445\"/></Window>"},
      {"a huge window with an opaque colour",
       L"<Window size=\"2147483646,4294967295\"><Container bkcolor=\"#FF123456\"/></Window>"},
      {"a huge layered window",
       L"<Window size=\"2147483647,2147483647\" bktrans=\"true\"><Control/></Window>"},
      {"a huge round border", L"<Window><Control bordersize=\"2\" bordercolor=\"#FFFF0000\" "
       L"borderround=\"2147483647,2147483647\" bkcolor=\"#FF0000FF\"/></Window>"},
      {"a border a million pixels thick", L"<Window><Control bordercolor=\"#66959575\" "
       L"topbordersize=\"1048576\" bordersize=\"1048576\"/></Window>"},
      {"thousands of top-level controls", many},
      {"a tab page given the focus inside a subtree the builder refuses",
       L"<Window><Label><HorizontalLayout><TabLayout selectedid=\"1\"><Label/><Container/></TabLayout>"
       L"</HorizontalLayout></Label></Window>"},
  };
  for (const auto& c : cases) {
    // Tags any failure with the case name.
    SCOPED_TRACE(c.name);
    LiveThroughSkin(c.skin);
  }
}

// ---- The skin failure, from a second process ----------------------------------------------------

struct FoundText {
  // Holds the first non-empty Static text found in the box.
  std::wstring text;
};

// Callback for EnumChildWindows; it returns FALSE to stop at the first Static child with text, and
// the class name is compared without case.
BOOL CALLBACK ReadStaticText(HWND child, LPARAM data) {
  wchar_t class_name[32] = {};
  GetClassNameW(child, class_name, 32);
  wchar_t text[256] = {};
  GetWindowTextW(child, text, 256);
  if (_wcsicmp(class_name, L"Static") == 0 && text[0] != L'\0') {
    reinterpret_cast<FoundText*>(data)->text = text;
    return FALSE;
  }
  return TRUE;
}

TEST(WindowImplBaseSkinFailure, ShowsTheErrorBoxAndEndsTheProcessWithOne) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring helper(path);
  // Looks for the helper beside the test executable; if the path had no separator, npos+1 wraps to
  // 0 and only the bare name remains.
  helper = helper.substr(0, helper.find_last_of(L"\\/") + 1) + L"vellum_skin_failure_helper.exe";
  std::wstring command = L"\"" + helper + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to its command line, so it gets the string's own buffer; the thread
  // handle is closed at once because only the process is waited on.
  ASSERT_TRUE(CreateProcessW(helper.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process));
  CloseHandle(process.hThread);

  HWND box = nullptr;
  // Comparing the signed difference of tick counts keeps the 30-second deadline correct across a
  // wraparound of GetTickCount.
  const DWORD end = GetTickCount() + 30000;
  while (box == nullptr && static_cast<LONG>(GetTickCount() - end) < 0) {
    HWND candidate = FindWindowW(L"#32770", L"Vellum");
    DWORD owner_process = 0;
    if (candidate) GetWindowThreadProcessId(candidate, &owner_process);
    // Only a dialog-class box with this title owned by the helper process counts.
    if (candidate && owner_process == process.dwProcessId) box = candidate;
    // Each turn waits 50 ms, and the loop ends early if the helper exits.
    if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
  }
  if (box == nullptr) {
    // Exit code 99 marks a forced end, so it cannot be taken for the helper's own exit code of 1.
    TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hProcess);
    FAIL() << "no error box appeared";
  }
  FoundText found;
  EnumChildWindows(box, &ReadStaticText, reinterpret_cast<LPARAM>(&found));
  // The expected text is a fixed message prefix followed by the missing skin file name.
  EXPECT_EQ(found.text,
            std::wstring(L"\u52A0\u8F7D\u8D44\u6E90\u6587\u4EF6\u5931\u8D25\uFF1A") +
                L"wb_missing_skin.xml");
  // Posting instead of sending avoids blocking on another process's dialog.
  PostMessageW(box, WM_COMMAND, IDOK, 0);

  DWORD exit_code = 0;
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
    // A helper still running after 30 seconds is ended with 99, so the final check fails.
    TerminateProcess(process.hProcess, 99);
  }
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  EXPECT_EQ(exit_code, 1u);
}

}  // namespace
