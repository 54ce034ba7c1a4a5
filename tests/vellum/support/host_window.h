#pragma once
// A framework window for the tests of handlers that change the tree: it deletes itself, and its
// manager, when it is destroyed, as program windows do, and its memory is poisoned and kept, like
// the controls' (see deleting_handler.h).

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/deleting_handler.h"
#include "vellum/core/base/ui_delegate.h"
#include "vellum/core/layout/container.h"
#include "vellum/core/window/window_impl_base.h"

namespace testing_support {
namespace {

class HostWindowBase : public Vellum::WindowImplBase {
 public:
  const wchar_t* GetWindowClassName() const override { return L"VellumHandlerTestHost"; }
  const wchar_t* GetSkinFile() override { return L"<Window><VerticalLayout/></Window>"; }
  void OnFinalMessage(HWND hwnd) override {
    WindowImplBase::OnFinalMessage(hwnd);
    delete this;
  }
  Vellum::CContainerUI* Root() {
    return static_cast<Vellum::CContainerUI*>(GetPaintManager().GetRoot()->GetInterface(L"Container"));
  }
};
using HostWindow = Poisoned<HostWindowBase>;

// A shown, foreground host window at the given left edge; null when it cannot be made.
inline HostWindow* OpenWindow(int x) {
  auto* window = new HostWindow();
  if (window->Create(nullptr, L"host", WS_POPUP | WS_VISIBLE, 0, x, 40, 320, 260) == nullptr) {
    delete window;
    return nullptr;
  }
  ::SetForegroundWindow(window->GetHWND());
  WaitUntil([&] { return ::GetForegroundWindow() == window->GetHWND(); }, 2000);
  return window;
}

inline void Paint(HWND hwnd) {
  ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PumpFor(10);
}

}  // namespace
}  // namespace testing_support

namespace testing_support {
namespace {

// What an application's handler does to the control it was called for.
enum class HandlerAction {
  kRemoveKept,
  kRemoveDelayedThenNestedLoop,
  kRemoveAtOnce,
  kMoveToOtherWindow,
  kDestroyWindow,
};

inline const char* NameOf(HandlerAction action) {
  static const char* const kNames[] = {"RemoveKept", "RemoveDelayedThenNestedLoop", "RemoveAtOnce",
                                       "MoveToOtherWindow", "DestroyWindow"};
  return kNames[static_cast<int>(action)];
}

// Does the action, once, to its subject (a child of its window's root) when a handler of the
// test calls Act: removed and kept, removed with delayed destruction and then a message box's
// loop (in which the deletion runs), removed and deleted at once, moved to the other window, or
// the window destroyed. Unarmed, Act does nothing until Arm.
class HandlerScript {
 public:
  HandlerScript(HandlerAction action, Vellum::CControlUI* subject, HostWindow* other,
                bool armed = true)
      : action_(action), subject_(subject), other_(other), armed_(armed) {
    subject->OnDestroy += Vellum::CDelegate<HandlerScript>(this, &HandlerScript::OnSubjectDestroyed);
  }
  HandlerScript(const HandlerScript&) = delete;
  HandlerScript& operator=(const HandlerScript&) = delete;

  void Act() {
    if (acted_ || !armed_) return;
    acted_ = true;
    auto* holder = static_cast<Vellum::CContainerUI*>(subject_->GetParent());
    switch (action_) {
      case HandlerAction::kRemoveKept:
      case HandlerAction::kMoveToOtherWindow:
        holder->SetAutoDestroy(false);
        ASSERT_TRUE(holder->Remove(subject_));
        holder->SetAutoDestroy(true);
        if (action_ == HandlerAction::kMoveToOtherWindow) {
          ASSERT_TRUE(other_->Root()->Add(subject_));
        } else {
          kept_ = subject_;
        }
        break;
      case HandlerAction::kRemoveDelayedThenNestedLoop:
        ASSERT_TRUE(holder->Remove(subject_));
        WaitUntil([this] { return subject_died_; }, 2000);
        EXPECT_TRUE(subject_died_);
        break;
      case HandlerAction::kRemoveAtOnce:
        holder->SetDelayedDestroy(false);
        ASSERT_TRUE(holder->Remove(subject_));
        EXPECT_TRUE(subject_died_);
        holder->SetDelayedDestroy(true);
        break;
      case HandlerAction::kDestroyWindow:
        ::DestroyWindow(subject_->GetManager()->GetPaintWindow());
        break;
    }
  }

  void Arm() { armed_ = true; }
  bool acted() const { return acted_; }
  bool subject_died() const { return subject_died_; }
  Vellum::CControlUI* kept() const { return kept_; }

 protected:
  Vellum::CControlUI* subject() const { return subject_; }

 private:
  bool OnSubjectDestroyed(void*) {
    subject_died_ = true;
    return true;
  }

  HandlerAction action_;
  Vellum::CControlUI* subject_;
  HostWindow* other_;
  bool armed_;
  bool acted_ = false;
  bool subject_died_ = false;
  Vellum::CControlUI* kept_ = nullptr;
};

}  // namespace
}  // namespace testing_support
