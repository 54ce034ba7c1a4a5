// The animated tab layout calls into application code from inside its own work: the focus handlers
// its change of page runs, and the size handlers of every frame of the slide. A handler there that
// removes the layout (kept, with delayed destruction then a nested loop, at once), moves it to
// another window or destroys the window ends the layout's work: nothing deleted is read or written
// again. The layout, its pages and the windows are poisoned when deleted, so such a read faults.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <tuple>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/deleting_handler.h"
#include "tests/vellum/support/host_window.h"
#include "vellum/controls/animation/animation_tab_layout.h"
#include "vellum/core/base/ui_delegate.h"
#include "vellum/core/base_controls/button.h"
#include "vellum/core/layout/vertical_layout.h"
#include "vellum/core/window/window_impl_base.h"

namespace {

using namespace Vellum;
using testing_support::Poisoned;
using testing_support::PumpFor;
using testing_support::WaitUntil;
using testing_support::HostWindow;
using testing_support::HostWindowBase;
using testing_support::OpenWindow;
using testing_support::Paint;

using Tabs = Poisoned<CAnimationTabLayoutUI>;
using Page = Poisoned<CVerticalLayoutUI>;
using Button = Poisoned<CButtonUI>;

using Action = testing_support::HandlerAction;
using testing_support::NameOf;

// What the application's handler does, once, to the layout (a child of its window's root).
class Script : public INotifyUI, public testing_support::HandlerScript {
 public:
  Script(Action action, CControlUI* subject, HostWindow* other)
      : HandlerScript(action, subject, other) {}

  // Acts on the notification of that type from that sender.
  void ActOnNotification(const wchar_t* type, CControlUI* sender) {
    notification_ = type;
    sender_ = sender;
  }
  void Notify(TUINotification& msg) override {
    if (msg.type == notification_ && msg.sender == sender_) Act();
  }

  // A size handler that acts at its call number `call` (from 1) after being armed.
  void ArmSizeHandler(int call) { size_calls_left_ = call; }
  bool OnSize(void*) {
    if (size_calls_left_ > 0 && --size_calls_left_ == 0) Act();
    return true;
  }

 private:
  const wchar_t* notification_ = L"";
  CControlUI* sender_ = nullptr;
  int size_calls_left_ = 0;
};

// Where the handler runs.
enum class Trigger {
  // The kill focus of a button on the page being left, as that page is hidden.
  kLeftPageHidden,
  // The kill focus of a button on the page being left, as the new page takes the focus.
  kNewPageFocused,
  // The kill focus of the new page itself, hidden again until the slide's first frame.
  kNewPageHiddenUntilTheSlide,
  // A size handler of the new page at the first frame, at the last frame, and when the slide stops.
  kFirstFrame,
  kLastFrame,
  kSlideStop,
};

const char* NameOf(Trigger trigger) {
  static const char* const kNames[] = {"LeftPageHidden", "NewPageFocused",
                                       "NewPageHiddenUntilTheSlide", "FirstFrame", "LastFrame",
                                       "SlideStop"};
  return kNames[static_cast<int>(trigger)];
}

class AnimationTabHandlersTest : public testing::TestWithParam<std::tuple<Trigger, Action>> {
 protected:
  void TearDown() override {
    Tabs::FreeAll();
    Page::FreeAll();
    Button::FreeAll();
    HostWindow::FreeAll();
  }
};

void Tick(CAnimationTabLayoutUI* tabs) {
  TUIEvent event;
  event.type = UIEVENT_TIMER;
  event.sender = tabs;
  event.wParam = CAnimationTabLayoutUI::kSlideAnimationId;
  tabs->Event(event);
}

TEST_P(AnimationTabHandlersTest, TheLayoutGoesNoFurtherOnceAHandlerTookItAway) {
  const Trigger trigger = std::get<0>(GetParam());
  const Action action = std::get<1>(GetParam());
  HostWindow* window = OpenWindow(20);
  HostWindow* other = OpenWindow(360);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(other, nullptr);
  HWND hwnd = window->GetHWND();
  HWND other_hwnd = other->GetHWND();
  CPaintManagerUI& manager = window->GetPaintManager();

  auto* tabs = new Tabs();
  tabs->SetFixedHeight(200);
  CVerticalLayoutUI* pages[2] = {new Page(), new Page()};
  CButtonUI* buttons[2] = {new Button(), new Button()};
  for (int i = 0; i < 2; ++i) {
    buttons[i]->SetFixedHeight(30);
    pages[i]->Add(buttons[i]);
  }
  // The page being left is page 0, except where the new page is page 0: the first page added
  // visible is the one shown.
  const bool back_to_first = trigger == Trigger::kNewPageFocused;
  const int from = back_to_first ? 1 : 0;
  const int to = 1 - from;
  if (back_to_first) pages[0]->SetVisible(false);
  tabs->Add(pages[0]);
  tabs->Add(pages[1]);
  window->Root()->Add(tabs);
  Paint(hwnd);
  ASSERT_EQ(tabs->GetCurSel(), from);

  Script script(action, tabs, other);
  manager.AddNotifier(&script);
  switch (trigger) {
    case Trigger::kLeftPageHidden:
    case Trigger::kNewPageFocused:
      manager.SetFocus(buttons[from]);
      ASSERT_EQ(manager.GetFocus(), buttons[from]);
      script.ActOnNotification(L"killfocus", buttons[from]);
      tabs->SelectItem(to);
      break;
    case Trigger::kNewPageHiddenUntilTheSlide:
      script.ActOnNotification(L"killfocus", pages[to]);
      tabs->SelectItem(to);
      break;
    case Trigger::kFirstFrame:
    case Trigger::kLastFrame:
    case Trigger::kSlideStop: {
      pages[to]->OnSize += CDelegate<Script>(&script, &Script::OnSize);
      ASSERT_TRUE(tabs->SelectItem(to));
      ASSERT_TRUE(tabs->IsAnimationRunning(CAnimationTabLayoutUI::kSlideAnimationId));
      // The frames come from here, without the window's messages in between.
      const int before = trigger == Trigger::kFirstFrame ? 0 : CAnimationTabLayoutUI::kSlideFrameCount;
      for (int i = 0; i < before; ++i) Tick(tabs);
      ASSERT_FALSE(script.acted());
      // The last frame places the layout, and the stop places it again.
      script.ArmSizeHandler(trigger == Trigger::kSlideStop ? 2 : 1);
      Tick(tabs);
      break;
    }
  }
  ASSERT_TRUE(script.acted());

  if (action == Action::kDestroyWindow) {
    EXPECT_FALSE(::IsWindow(hwnd));
  } else {
    EXPECT_TRUE(::IsWindow(hwnd));
    if (action == Action::kRemoveDelayedThenNestedLoop || action == Action::kRemoveAtOnce) {
      EXPECT_TRUE(script.subject_died());
    }
    // The window goes on: its timers, its layout and its painting reach nothing of the layout.
    PumpFor(300);
    Paint(hwnd);
    ::DestroyWindow(hwnd);
  }
  if (action == Action::kMoveToOtherWindow) {
    // Where it went, it slides and shows as any layout there.
    EXPECT_EQ(tabs->GetManager(), &other->GetPaintManager());
    Paint(other_hwnd);
    PumpFor(300);
    EXPECT_FALSE(tabs->IsAnimationRunning(CAnimationTabLayoutUI::kSlideAnimationId));
    EXPECT_TRUE(tabs->SelectItem(from));
    EXPECT_TRUE(WaitUntil(
        [&] { return !tabs->IsAnimationRunning(CAnimationTabLayoutUI::kSlideAnimationId); }, 2000));
    EXPECT_TRUE(tabs->GetItemAt(from)->IsVisible());
  }
  ::DestroyWindow(other_hwnd);
  PumpFor(20);
  delete script.kept();
  EXPECT_TRUE(Tabs::Untouched());
  EXPECT_TRUE(Page::Untouched());
  EXPECT_TRUE(Button::Untouched());
  EXPECT_TRUE(HostWindow::Untouched());
}

std::string CaseName(const testing::TestParamInfo<std::tuple<Trigger, Action>>& info) {
  return std::string(NameOf(std::get<0>(info.param))) + "_" + NameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    EveryTriggerAndAction, AnimationTabHandlersTest,
    testing::Combine(testing::Values(Trigger::kLeftPageHidden, Trigger::kNewPageFocused,
                                     Trigger::kNewPageHiddenUntilTheSlide, Trigger::kFirstFrame,
                                     Trigger::kLastFrame, Trigger::kSlideStop),
                     testing::Values(Action::kRemoveKept, Action::kRemoveDelayedThenNestedLoop,
                                     Action::kRemoveAtOnce, Action::kMoveToOtherWindow,
                                     Action::kDestroyWindow)),
    CaseName);

}  // namespace
