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

enum class Action {
  kRemoveKept,
  kRemoveDelayedThenNestedLoop,
  kRemoveAtOnce,
  kMoveToOtherWindow,
  kDestroyWindow,
};

const char* NameOf(Action action) {
  static const char* const kNames[] = {"RemoveKept", "RemoveDelayedThenNestedLoop", "RemoveAtOnce",
                                       "MoveToOtherWindow", "DestroyWindow"};
  return kNames[static_cast<int>(action)];
}

// What the application's handler does, once, to the edit (a child of its window's root).
class Script : public INotifyUI {
 public:
  Script(Action action, CControlUI* subject, HostWindow* other)
      : action_(action), subject_(subject), other_(other) {
    subject->OnDestroy += CDelegate<Script>(this, &Script::OnSubjectDestroyed);
  }

  void Act() {
    if (acted_ || !armed_) return;
    acted_ = true;
    auto* holder = static_cast<CContainerUI*>(subject_->GetParent());
    switch (action_) {
      case Action::kRemoveKept:
      case Action::kMoveToOtherWindow:
        holder->SetAutoDestroy(false);
        ASSERT_TRUE(holder->Remove(subject_));
        holder->SetAutoDestroy(true);
        if (action_ == Action::kMoveToOtherWindow) {
          ASSERT_TRUE(other_->Root()->Add(subject_));
        } else {
          kept_ = subject_;
        }
        break;
      case Action::kRemoveDelayedThenNestedLoop:
        ASSERT_TRUE(holder->Remove(subject_));
        // A message box's loop: the deferred deletion runs in it.
        WaitUntil([this] { return subject_died_; }, 2000);
        EXPECT_TRUE(subject_died_);
        break;
      case Action::kRemoveAtOnce:
        holder->SetDelayedDestroy(false);
        ASSERT_TRUE(holder->Remove(subject_));
        EXPECT_TRUE(subject_died_);
        holder->SetDelayedDestroy(true);
        break;
      case Action::kDestroyWindow:
        ::DestroyWindow(subject_->GetManager()->GetPaintWindow());
        break;
    }
  }

  void Arm() { armed_ = true; }
  // "textchanged" of the edit.
  void Notify(TUINotification& msg) override {
    if (msg.type == L"textchanged" && msg.sender == subject_) Act();
  }

  bool acted() const { return acted_; }
  bool subject_died() const { return subject_died_; }
  CControlUI* kept() const { return kept_; }

 private:
  bool OnSubjectDestroyed(void*) {
    subject_died_ = true;
    return true;
  }

  Action action_;
  CControlUI* subject_;
  HostWindow* other_;
  bool armed_ = false;
  bool acted_ = false;
  bool subject_died_ = false;
  CControlUI* kept_ = nullptr;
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
