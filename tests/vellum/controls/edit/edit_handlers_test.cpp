// Giving an edit new text while its native window is open makes that window report the change
// ("textchanged") from within the call. A handler there that removes the edit (kept, with delayed
// destruction then a nested loop, at once), moves it to another window or destroys the window ends
// the call: nothing deleted is read or written again. The edit and the windows are poisoned when
// deleted, so such a read faults.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/deleting_handler.h"
#include "tests/vellum/support/host_window.h"
#include "vellum/controls/edit/edit.h"
#include "vellum/core/base/ui_delegate.h"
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

using Edit = Poisoned<CEditUI>;

using Action = testing_support::HandlerAction;
using testing_support::NameOf;

// What the application's handler does, once, to the edit (a child of its window's root), once
// armed.
class Script : public INotifyUI, public testing_support::HandlerScript {
 public:
  Script(Action action, CControlUI* subject, HostWindow* other)
      : HandlerScript(action, subject, other, false) {}
  // "textchanged" of the edit.
  void Notify(TUINotification& msg) override {
    if (msg.type == L"textchanged" && msg.sender == subject()) Act();
  }
};

class EditHandlersTest : public testing::TestWithParam<Action> {
 protected:
  void TearDown() override {
    Edit::FreeAll();
    HostWindow::FreeAll();
  }
};

TEST_P(EditHandlersTest, NewTextGoesNoFurtherOnceATextChangedHandlerTookTheEditAway) {
  const Action action = GetParam();
  HostWindow* window = OpenWindow(20);
  HostWindow* other = OpenWindow(360);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(other, nullptr);
  HWND hwnd = window->GetHWND();
  HWND other_hwnd = other->GetHWND();
  CPaintManagerUI& manager = window->GetPaintManager();

  auto* edit = new Edit();
  edit->SetFixedHeight(26);
  window->Root()->Add(edit);
  Paint(hwnd);
  manager.SetFocus(edit);
  ASSERT_TRUE(WaitUntil([&] { return ::GetFocus() == edit->GetNativeWindow(); }, 2000));
  HWND native = edit->GetNativeWindow();

  Script script(action, edit, other);
  manager.AddNotifier(&script);
  script.Arm();
  edit->SetText(L"abc");
  ASSERT_TRUE(script.acted());

  if (action == Action::kDestroyWindow) {
    EXPECT_FALSE(::IsWindow(hwnd));
  } else {
    EXPECT_TRUE(::IsWindow(hwnd));
    if (action == Action::kRemoveDelayedThenNestedLoop || action == Action::kRemoveAtOnce) {
      EXPECT_TRUE(script.subject_died());
    }
    PumpFor(100);
    Paint(hwnd);
    ::DestroyWindow(hwnd);
  }
  // The native window went with the edit's place in its window.
  EXPECT_FALSE(::IsWindow(native));
  if (action == Action::kMoveToOtherWindow) {
    EXPECT_EQ(edit->GetManager(), &other->GetPaintManager());
    EXPECT_EQ(edit->GetText(), L"abc");
    Paint(other_hwnd);
  }
  ::DestroyWindow(other_hwnd);
  PumpFor(20);
  delete script.kept();
  EXPECT_TRUE(Edit::Untouched());
  EXPECT_TRUE(HostWindow::Untouched());
}

INSTANTIATE_TEST_SUITE_P(EveryAction, EditHandlersTest,
                         testing::Values(Action::kRemoveKept, Action::kRemoveDelayedThenNestedLoop,
                                         Action::kRemoveAtOnce, Action::kMoveToOtherWindow,
                                         Action::kDestroyWindow),
                         [](const testing::TestParamInfo<Action>& info) {
                           return std::string(NameOf(info.param));
                         });

}  // namespace
