// The rich edit calls into application code from inside its own work: the engine notifies a
// change from within a context-menu command, a press gives the window the focus (running the
// focused control's handlers), and a scroll moves the bars (running their size handlers). A handler
// there that removes the editor (kept, with delayed destruction then a nested loop, at once), moves
// it to another window or destroys the window ends the editor's work: nothing deleted is read or
// written again. The editor and the windows are poisoned when deleted, so such a read faults.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <tuple>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/deleting_handler.h"
#include "tests/vellum/support/host_window.h"
#include "vellum/controls/rich_edit/rich_edit.h"
#include "vellum/core/base/ui_delegate.h"
#include "vellum/core/base_controls/button.h"
#include "vellum/core/base_controls/scroll_bar.h"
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

using Editor = Poisoned<CRichEditUI>;

LPARAM CentreOf(CControlUI* control) {
  const RECT pos = control->GetPos();
  return MAKELPARAM((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
}

using Action = testing_support::HandlerAction;
using testing_support::NameOf;

// What the application's handler does, once, to the editor (a child of its window's root), once
// armed.
class Script : public INotifyUI, public testing_support::HandlerScript {
 public:
  Script(Action action, CControlUI* subject, HostWindow* other)
      : HandlerScript(action, subject, other, false) {}
  // "textchanged" of the editor.
  void Notify(TUINotification& msg) override {
    if (msg.type == L"textchanged" && msg.sender == subject()) Act();
  }
  // A control's set-focus event.
  bool OnSetFocusEvent(void* param) {
    if (static_cast<TUIEvent*>(param)->type == UIEVENT_SETFOCUS) Act();
    return true;
  }
  bool OnSize(void*) {
    Act();
    return true;
  }
};

// Where the handler runs.
enum class Trigger {
  // "textchanged" during a context-menu command sent to the window.
  kCutCommand,
  kPasteCommand,
  kClearCommand,
  kUndoCommand,
  // The set-focus event of the control focused in the window, as a press on the editor gives the
  // window the focus back.
  kPressIntoAnUnfocusedWindow,
  // A size handler of the vertical bar, as the editor scrolls: to a position, and to the end of
  // new text it selects.
  kScrollTo,
  kSetText,
};

const char* NameOf(Trigger trigger) {
  static const char* const kNames[] = {"CutCommand",  "PasteCommand",
                                       "ClearCommand", "UndoCommand",
                                       "PressIntoAnUnfocusedWindow", "ScrollTo",
                                       "SetText"};
  return kNames[static_cast<int>(trigger)];
}

bool PutOnClipboard(HWND owner, const wchar_t* text) {
  if (!::OpenClipboard(owner)) return false;
  ::EmptyClipboard();
  const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool put = false;
  if (memory != nullptr) {
    std::memcpy(::GlobalLock(memory), text, bytes);
    ::GlobalUnlock(memory);
    put = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!put) ::GlobalFree(memory);
  }
  ::CloseClipboard();
  return put;
}

std::wstring TallText() {
  std::wstring text;
  for (int i = 0; i < 60; ++i) text += L"line " + std::to_wstring(i) + L"\n";
  return text;
}

class RichEditHandlersTest : public testing::TestWithParam<std::tuple<Trigger, Action>> {
 protected:
  void TearDown() override {
    Editor::FreeAll();
    HostWindow::FreeAll();
  }
};

TEST_P(RichEditHandlersTest, TheEditorGoesNoFurtherOnceAHandlerTookItAway) {
  const Trigger trigger = std::get<0>(GetParam());
  const Action action = std::get<1>(GetParam());
  HostWindow* window = OpenWindow(20);
  HostWindow* other = OpenWindow(360);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(other, nullptr);
  HWND hwnd = window->GetHWND();
  HWND other_hwnd = other->GetHWND();
  CPaintManagerUI& manager = window->GetPaintManager();

  const bool scrolls = trigger == Trigger::kScrollTo || trigger == Trigger::kSetText;
  auto* edit = new Editor();
  if (scrolls) {
    edit->SetAttribute(L"vscrollbar", L"true");
    edit->SetAttribute(L"autovscroll", L"true");
  }
  edit->SetFixedHeight(scrolls ? 120 : 30);
  window->Root()->Add(edit);
  auto* button = new CButtonUI();
  button->SetFixedHeight(30);
  window->Root()->Add(button);
  Paint(hwnd);
  ASSERT_NE(edit->GetTextHost(), nullptr);
  const std::wstring tall = TallText();
  edit->SetText(scrolls ? tall.c_str() : L"hello");
  Paint(hwnd);

  Script script(action, edit, other);
  manager.AddNotifier(&script);
  switch (trigger) {
    case Trigger::kCutCommand:
    case Trigger::kPasteCommand:
    case Trigger::kClearCommand:
    case Trigger::kUndoCommand: {
      manager.SetFocus(edit);
      ASSERT_TRUE(edit->IsFocused());
      edit->SetSelAll();
      if (trigger == Trigger::kUndoCommand) edit->ReplaceSel(L"typed", true);
      if (trigger == Trigger::kPasteCommand) {
        ASSERT_TRUE(PutOnClipboard(other_hwnd, L"pasted"));
      }
      const UINT command = trigger == Trigger::kCutCommand     ? kRichEditCommandCut
                           : trigger == Trigger::kPasteCommand ? kRichEditCommandPaste
                           : trigger == Trigger::kClearCommand ? kRichEditCommandClear
                                                               : kRichEditCommandUndo;
      script.Arm();
      ::SendMessageW(hwnd, WM_COMMAND, command, 0);
      break;
    }
    case Trigger::kPressIntoAnUnfocusedWindow: {
      const LPARAM point = CentreOf(edit);
      manager.SetFocus(button);
      ASSERT_EQ(manager.GetFocus(), button);
      button->OnEvent += CDelegate<Script>(&script, &Script::OnSetFocusEvent);
      ::SetForegroundWindow(other_hwnd);
      ASSERT_TRUE(WaitUntil([&] { return ::GetFocus() == other_hwnd; }, 2000));
      script.Arm();
      ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
      if (::IsWindow(hwnd)) ::SendMessageW(hwnd, WM_LBUTTONUP, 0, point);
      break;
    }
    case Trigger::kScrollTo:
    case Trigger::kSetText: {
      CScrollBarUI* bar = edit->GetVerticalScrollBar();
      ASSERT_NE(bar, nullptr);
      ASSERT_TRUE(bar->IsVisible());
      ASSERT_GT(bar->GetScrollRange(), 40);
      edit->HomeUp();
      ASSERT_EQ(bar->GetScrollPos(), 0);
      bar->OnSize += CDelegate<Script>(&script, &Script::OnSize);
      script.Arm();
      if (trigger == Trigger::kScrollTo) {
        edit->SetScrollPos(SIZE{0, 40});
      } else {
        const std::wstring again = tall + L"more\n";
        edit->SetText(again.c_str());
      }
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
    // The window goes on, and reaches nothing of the editor: its filter and timers are gone.
    ::SendMessageW(hwnd, WM_COMMAND, kRichEditCommandSelectAll, 0);
    ::SendMessageW(hwnd, WM_CHAR, 'x', 1);
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    PumpFor(100);
    Paint(hwnd);
    ::DestroyWindow(hwnd);
  }
  if (action == Action::kMoveToOtherWindow) {
    // Where it went, it edits as any editor there.
    EXPECT_EQ(edit->GetManager(), &other->GetPaintManager());
    Paint(other_hwnd);
    other->GetPaintManager().SetFocus(edit);
    edit->SetText(L"moved");
    EXPECT_EQ(edit->GetText(), L"moved");
  }
  ::DestroyWindow(other_hwnd);
  PumpFor(20);
  delete script.kept();
  EXPECT_TRUE(Editor::Untouched());
  EXPECT_TRUE(HostWindow::Untouched());
}

std::string CaseName(const testing::TestParamInfo<std::tuple<Trigger, Action>>& info) {
  return std::string(NameOf(std::get<0>(info.param))) + "_" + NameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    EveryTriggerAndAction, RichEditHandlersTest,
    testing::Combine(testing::Values(Trigger::kCutCommand, Trigger::kPasteCommand,
                                     Trigger::kClearCommand, Trigger::kUndoCommand,
                                     Trigger::kPressIntoAnUnfocusedWindow, Trigger::kScrollTo,
                                     Trigger::kSetText),
                     testing::Values(Action::kRemoveKept, Action::kRemoveDelayedThenNestedLoop,
                                     Action::kRemoveAtOnce, Action::kMoveToOtherWindow,
                                     Action::kDestroyWindow)),
    CaseName);

}  // namespace
