// Handlers that change the tree while the framework is still inside its own code: a mouse, focus
// or notification handler removes the control it concerns (kept, with delayed destruction and then
// a dialog's nested loop, at once), renames it, moves it to another window or destroys the window.
// Afterwards the window must neither store nor reach the control: nothing it keeps (pushed, right
// click, hover, focus) may send it another event, and a deleted control or window is never read
// again. Every control and window here is poisoned when deleted, so a read after the deletion faults
// at once.

#include <gtest/gtest.h>
#include <windows.h>
#include <windowsx.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/deleting_handler.h"
#include "tests/vellum/support/host_window.h"
#include "vellum/controls/activex/web_browser.h"
#include "vellum/controls/color_palette/color_palette.h"
#include "vellum/controls/combo/combo.h"
#include "vellum/controls/combo/combo_wnd.h"
#include "vellum/controls/edit/edit.h"
#include "vellum/controls/hot_key/hot_key.h"
#include "vellum/controls/list/list.h"
#include "vellum/controls/list/list_element.h"
#include "vellum/controls/list/list_header.h"
#include "vellum/controls/menu/menu.h"
#include "vellum/controls/rich_edit/rich_edit.h"
#include "vellum/controls/tree/tree_node.h"
#include "vellum/controls/tree/tree_view.h"
#include "vellum/core/base/ui_delegate.h"
#include "vellum/core/base_controls/button.h"
#include "vellum/core/base_controls/option.h"
#include "vellum/core/base_controls/scroll_bar.h"
#include "vellum/core/layout/container.h"
#include "vellum/core/layout/horizontal_layout.h"
#include "vellum/core/layout/tab_layout.h"
#include "vellum/core/layout/tile_layout.h"
#include "vellum/core/layout/vertical_layout.h"
#include "vellum/core/markup/dialog_builder.h"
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


LPARAM CentreOf(CControlUI* control) {
  const RECT pos = control->GetPos();
  return MAKELPARAM((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
}

enum class Trigger {
  kDoubleClick,
  kRightButtonDown,
  kMiddleButtonDown,
  kMouseLeave,
  kMouseEnter,
  kHover,
  kFocusChange,
  kItemActivate,
  kItemSelect,
  kClick,
  kSelectChanged,
  kDropDown,
  kTextChanged,
  kRichEditTextChanged,
};

enum class Action {
  kRemoveKept,
  kRemoveDelayedThenNestedLoop,
  kRemoveAtOnce,
  kRename,
  kMoveToOtherWindow,
  kDestroyWindow,
};

const char* NameOf(Trigger trigger) {
  static const char* const kNames[] = {"DoubleClick", "RightButtonDown", "MiddleButtonDown",
                                       "MouseLeave",  "MouseEnter",      "Hover",
                                       "FocusChange", "ItemActivate",    "ItemSelect",
                                       "Click",       "SelectChanged",   "DropDown",
                                       "TextChanged", "RichEditTextChanged"};
  return kNames[static_cast<int>(trigger)];
}

const char* NameOf(Action action) {
  static const char* const kNames[] = {"RemoveKept", "RemoveDelayedThenNestedLoop", "RemoveAtOnce",
                                       "Rename",     "MoveToOtherWindow",           "DestroyWindow"};
  return kNames[static_cast<int>(action)];
}

// What the application's handler does, once, to the control it is given; and what reaches that
// control afterwards.
class Script : public INotifyUI {
 public:
  Script(Action action, HostWindow* other) : action_(action), other_(other) {}

  void Act(CControlUI* subject) {
    if (acted_) return;
    acted_ = true;
    subject_ = subject;
    subject->OnDestroy += CDelegate<Script>(this, &Script::OnSubjectDestroyed);
    switch (action_) {
      case Action::kRemoveKept:
      case Action::kMoveToOtherWindow: {
        CContainerUI* holder = HolderOf(subject);
        holder->SetAutoDestroy(false);
        ASSERT_TRUE(RemoverOf(subject)->Remove(subject));
        holder->SetAutoDestroy(true);
        if (action_ == Action::kMoveToOtherWindow) {
          ASSERT_TRUE(other_->Root()->Add(subject));
        } else {
          kept_ = subject;
        }
        break;
      }
      case Action::kRemoveDelayedThenNestedLoop:
        ASSERT_TRUE(RemoverOf(subject)->Remove(subject));
        // A message box's loop: the deferred deletion runs in it.
        WaitUntil([this] { return subject_died_; }, 2000);
        EXPECT_TRUE(subject_died_);
        break;
      case Action::kRemoveAtOnce: {
        CContainerUI* holder = HolderOf(subject);
        holder->SetDelayedDestroy(false);
        IContainerUI* remover = RemoverOf(subject);
        ASSERT_TRUE(remover->Remove(subject));
        EXPECT_TRUE(subject_died_);
        holder->SetDelayedDestroy(true);
        break;
      }
      case Action::kRename:
        subject->SetName(L"renamed");
        break;
      case Action::kDestroyWindow:
        ::DestroyWindow(subject->GetManager()->GetPaintWindow());
        break;
    }
  }

  // The notification handler: acts on the sender of the first notification of its type.
  void Notify(TUINotification& msg) override {
    if (msg.type == notification_ && msg.sender != nullptr) Act(msg.sender);
  }
  void ActOnNotification(const wchar_t* type) { notification_ = type; }

  // Counts what reaches the subject after the handler acted. A control moved to the other window
  // gets nothing there either: that window is given no input.
  bool CountLate(void* param) {
    if (acted_) late_events_.push_back(static_cast<TUIEvent*>(param)->type);
    return true;
  }
  bool OnSubjectDestroyed(void*) {
    subject_died_ = true;
    return true;
  }

  bool acted() const { return acted_; }
  bool subject_died() const { return subject_died_; }
  CControlUI* kept() const { return kept_; }
  const std::vector<int>& late_events() const { return late_events_; }

 private:
  static CContainerUI* HolderOf(CControlUI* subject) {
    return dynamic_cast<CContainerUI*>(subject->GetParent());
  }
  // Rows go through their list, everything else through its parent.
  static IContainerUI* RemoverOf(CControlUI* subject) {
    CControlUI* remover = subject->GetParent();
    if (auto* row = static_cast<IListItemUI*>(subject->GetInterface(L"ListItem"))) {
      if (auto* owner = dynamic_cast<CControlUI*>(row->GetOwner())) remover = owner;
    }
    return static_cast<IContainerUI*>(remover->GetInterface(L"IContainer"));
  }

  Action action_;
  HostWindow* other_;
  const wchar_t* notification_ = L"";
  bool acted_ = false;
  bool subject_died_ = false;
  CControlUI* subject_ = nullptr;
  CControlUI* kept_ = nullptr;
  std::vector<int> late_events_;
};

// The handler of one event type on a control, acting on a control of the script's choice.
class EventHandler {
 public:
  EventHandler(Script* script, int type, CControlUI* subject)
      : script_(script), type_(type), subject_(subject) {}
  bool OnEvent(void* param) {
    if (static_cast<TUIEvent*>(param)->type == type_) script_->Act(subject_);
    return true;
  }

 private:
  Script* script_;
  int type_;
  CControlUI* subject_;
};

template <typename T>
T* Place(CContainerUI* root, T* control, int height) {
  control->SetFixedHeight(height);
  root->Add(control);
  return control;
}

// One framework window for a test, destroyed and freed after it (Close destroys it earlier, for a
// test that frees its own poisoned controls afterwards).
class InOneWindow : public testing::Test {
 protected:
  void SetUp() override {
    window = OpenWindow(20);
    ASSERT_NE(window, nullptr);
    hwnd = window->GetHWND();
    root = window->Root();
  }
  void TearDown() override {
    Close();
    HostWindow::FreeAll();
  }
  void Close() {
    if (hwnd != nullptr && ::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    hwnd = nullptr;
    PumpFor(10);
  }
  HostWindow* window = nullptr;
  HWND hwnd = nullptr;
  CContainerUI* root = nullptr;
};

class HandlerChangesTreeTest : public testing::TestWithParam<std::tuple<Trigger, Action>> {
 protected:
  void TearDown() override {
    Poisoned<CControlUI>::FreeAll();
    Poisoned<CListUI>::FreeAll();
    Poisoned<CListLabelElementUI>::FreeAll();
    Poisoned<CButtonUI>::FreeAll();
    Poisoned<COptionUI>::FreeAll();
    Poisoned<CComboUI>::FreeAll();
    Poisoned<CEditUI>::FreeAll();
    Poisoned<CRichEditUI>::FreeAll();
    HostWindow::FreeAll();
  }
};

TEST_P(HandlerChangesTreeTest, TheWindowKeepsNothingOfAControlItsHandlerChanged) {
  const Trigger trigger = std::get<0>(GetParam());
  const Action action = std::get<1>(GetParam());
  HostWindow* window = OpenWindow(20);
  HostWindow* other = OpenWindow(360);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(other, nullptr);
  HWND hwnd = window->GetHWND();
  HWND other_hwnd = other->GetHWND();
  CPaintManagerUI& manager = window->GetPaintManager();
  CContainerUI* root = window->Root();
  Script script(action, other);

  // The scene: the control the handler is given (subject), the one whose handler runs (source),
  // and the one the pointer goes to (target, the subject unless said otherwise).
  CControlUI* source = nullptr;
  CControlUI* subject = nullptr;
  CControlUI* target = nullptr;
  int event_type = 0;
  auto* first = Place(root, new Poisoned<CControlUI>(), 30);
  auto* second = Place(root, new Poisoned<CControlUI>(), 30);
  first->SetToolTip(L"first");
  second->SetToolTip(L"second");
  switch (trigger) {
    case Trigger::kDoubleClick: event_type = UIEVENT_DBLCLICK; break;
    case Trigger::kRightButtonDown: event_type = UIEVENT_RBUTTONDOWN; break;
    case Trigger::kMiddleButtonDown: event_type = UIEVENT_MBUTTONDOWN; break;
    case Trigger::kMouseEnter: event_type = UIEVENT_MOUSEENTER; break;
    case Trigger::kHover: event_type = UIEVENT_MOUSEHOVER; break;
    case Trigger::kMouseLeave: event_type = UIEVENT_MOUSELEAVE; break;
    case Trigger::kFocusChange: event_type = UIEVENT_KILLFOCUS; break;
    default: break;
  }
  if (event_type != 0) {
    source = first;
    // A leave or kill-focus handler changes the control that comes next.
    subject = (trigger == Trigger::kMouseLeave || trigger == Trigger::kFocusChange) ? second : first;
  } else {
    manager.AddNotifier(&script);
  }
  CListUI* list = nullptr;
  switch (trigger) {
    case Trigger::kItemActivate:
    case Trigger::kItemSelect: {
      list = Place(root, new Poisoned<CListUI>(), 90);
      for (int i = 0; i < 3; ++i) {
        auto* row = new Poisoned<CListLabelElementUI>();
        row->SetFixedHeight(20);
        row->SetText(L"row");
        list->Add(row);
      }
      subject = trigger == Trigger::kItemActivate ? list->GetItemAt(1) : list;
      script.ActOnNotification(trigger == Trigger::kItemActivate ? L"itemactivate" : L"itemselect");
      break;
    }
    case Trigger::kClick:
      subject = Place(root, new Poisoned<CButtonUI>(), 30);
      script.ActOnNotification(L"click");
      break;
    case Trigger::kSelectChanged: {
      auto* one = Place(root, new Poisoned<COptionUI>(), 30);
      auto* two = Place(root, new Poisoned<COptionUI>(), 30);
      one->SetGroup(L"pair");
      two->SetGroup(L"pair");
      one->Selected(true, false);
      // Clicking the second lets the first go first: its "selectchanged" is the one handled.
      subject = one;
      target = two;
      script.ActOnNotification(L"selectchanged");
      break;
    }
    case Trigger::kDropDown: {
      auto* combo = Place(root, new Poisoned<CComboUI>(), 24);
      for (int i = 0; i < 3; ++i) {
        auto* row = new CListLabelElementUI();
        row->SetText(L"choice");
        row->SetFixedHeight(20);
        combo->Add(row);
      }
      subject = combo;
      script.ActOnNotification(L"dropdown");
      break;
    }
    case Trigger::kTextChanged:
      subject = Place(root, new Poisoned<CEditUI>(), 26);
      script.ActOnNotification(L"textchanged");
      break;
    case Trigger::kRichEditTextChanged:
      // Sent by the text engine from within the call that types into it.
      subject = Place(root, new Poisoned<CRichEditUI>(), 26);
      script.ActOnNotification(L"textchanged");
      break;
    default:
      break;
  }
  Paint(hwnd);
  ASSERT_NE(subject, nullptr);
  if (target == nullptr) target = subject;
  // Counted first: the event during which the handler acts is not late.
  subject->OnEvent += CDelegate<Script>(&script, &Script::CountLate);
  EventHandler handler(&script, event_type, subject);
  if (source != nullptr) source->OnEvent += CDelegate<EventHandler>(&handler, &EventHandler::OnEvent);

  // The trigger; point is where the pointer rests afterwards.
  LPARAM point = CentreOf(target);
  bool focus_went_to_subject = false;
  switch (trigger) {
    case Trigger::kDoubleClick:
      ::SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
      break;
    case Trigger::kRightButtonDown:
      ::SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, point);
      break;
    case Trigger::kMiddleButtonDown:
      ::SendMessageW(hwnd, WM_MBUTTONDOWN, MK_MBUTTON, point);
      break;
    case Trigger::kMouseEnter:
      ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(300, 250));
      ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, point);
      break;
    case Trigger::kMouseLeave:
      ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, CentreOf(first));
      ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, point);
      break;
    case Trigger::kHover:
      ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, point);
      ::SendMessageW(hwnd, WM_MOUSEHOVER, 0, point);
      break;
    case Trigger::kFocusChange: {
      manager.SetFocus(first);
      ASSERT_EQ(manager.GetFocus(), first);
      CPaintManagerUI* own = &manager;
      manager.SetFocus(subject);
      if (::IsWindow(hwnd)) focus_went_to_subject = own->GetFocus() == subject;
      break;
    }
    case Trigger::kItemActivate:
      ::SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
      break;
    case Trigger::kItemSelect:
      point = CentreOf(list->GetItemAt(1));
      ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
      if (::IsWindow(hwnd)) ::SendMessageW(hwnd, WM_LBUTTONUP, 0, point);
      break;
    case Trigger::kClick:
    case Trigger::kSelectChanged:
    case Trigger::kDropDown:
      ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
      if (::IsWindow(hwnd)) ::SendMessageW(hwnd, WM_LBUTTONUP, 0, point);
      break;
    case Trigger::kTextChanged: {
      auto* edit = static_cast<CEditUI*>(subject);
      manager.SetFocus(edit);
      ASSERT_TRUE(WaitUntil([&] { return edit->GetNativeWindow() != nullptr; }, 2000));
      ::SendMessageW(edit->GetNativeWindow(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"x"));
      break;
    }
    case Trigger::kRichEditTextChanged:
      manager.SetFocus(subject);
      ASSERT_EQ(manager.GetFocus(), subject);
      ::SendMessageW(hwnd, WM_CHAR, 'x', 1);
      break;
  }
  ASSERT_TRUE(script.acted());

  const bool removed = action != Action::kRename;
  if (::IsWindow(hwnd)) {
    if (removed && trigger == Trigger::kFocusChange) {
      EXPECT_FALSE(focus_went_to_subject);
    }
    // What the window might still hold of the control: the pushed, right-click and hover places
    // and the focus. The close sends each of them its last event.
    POINT screen{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    ::ClientToScreen(hwnd, &screen);
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, point);
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, point);
    ::SendMessageW(hwnd, WM_MOUSEHOVER, 0, point);
    ::SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                   MAKELPARAM(screen.x, screen.y));
    ::SendMessageW(hwnd, WM_KEYDOWN, 'A', 0);
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
  }
  EXPECT_FALSE(::IsWindow(hwnd));
  PumpFor(20);
  if (removed) {
    EXPECT_TRUE(script.late_events().empty()) << "first late event " << script.late_events()[0];
  }
  if (action == Action::kRemoveDelayedThenNestedLoop || action == Action::kRemoveAtOnce) {
    EXPECT_TRUE(script.subject_died());
  }
  if (::IsWindow(other_hwnd)) ::DestroyWindow(other_hwnd);
  PumpFor(20);
  delete script.kept();
}

std::string CaseName(const testing::TestParamInfo<std::tuple<Trigger, Action>>& info) {
  return std::string(NameOf(std::get<0>(info.param))) + "_" + NameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    EveryTriggerAndAction, HandlerChangesTreeTest,
    testing::Combine(testing::Values(Trigger::kDoubleClick, Trigger::kRightButtonDown,
                                     Trigger::kMiddleButtonDown, Trigger::kMouseLeave,
                                     Trigger::kMouseEnter, Trigger::kHover, Trigger::kFocusChange,
                                     Trigger::kItemActivate, Trigger::kItemSelect, Trigger::kClick,
                                     Trigger::kSelectChanged, Trigger::kDropDown,
                                     Trigger::kTextChanged, Trigger::kRichEditTextChanged),
                     testing::Values(Action::kRemoveKept, Action::kRemoveDelayedThenNestedLoop,
                                     Action::kRemoveAtOnce, Action::kRename,
                                     Action::kMoveToOtherWindow, Action::kDestroyWindow)),
    CaseName);

}  // namespace

namespace {

// Destroys the window (which deletes itself and its manager) from a handler the first paint runs.
class WindowDestroyer : public INotifyUI {
 public:
  WindowDestroyer(HWND hwnd, const wchar_t* notification) : hwnd_(hwnd), notification_(notification) {}
  void Notify(TUINotification& msg) override {
    if (msg.type == notification_) Destroy();
  }
  bool OnSize(void*) {
    Destroy();
    return true;
  }
  int destroyed() const { return destroyed_; }

 private:
  void Destroy() {
    ++destroyed_;
    ::DestroyWindow(hwnd_);
  }
  HWND hwnd_;
  const wchar_t* notification_;
  int destroyed_ = 0;
};

// The first paint gives the first tab stop the focus, lays the tree out (running size handlers) and
// sends "windowinit"; a handler of any of them may destroy the window and delete its manager, and
// the paint then ends where it stands.
TEST(HandlerChangesTree, APaintWhoseHandlerDestroysTheWindowEndsThere) {
  enum class From { kWindowInit, kSize, kFirstFocus };
  for (const From from : {From::kWindowInit, From::kSize, From::kFirstFocus}) {
    SCOPED_TRACE(from == From::kSize         ? "a size handler"
                 : from == From::kFirstFocus ? "the first focus's notification"
                                             : "the window-init notification");
    auto* window = new HostWindow();
    ASSERT_NE(window->Create(nullptr, L"host", WS_POPUP, 0, 20, 40, 320, 260), nullptr);
    HWND hwnd = window->GetHWND();
    WindowDestroyer destroyer(hwnd, from == From::kFirstFocus ? L"setfocus" : L"windowinit");
    if (from == From::kSize) {
      auto* child = new CControlUI();
      window->Root()->Add(child);
      child->OnSize += CDelegate<WindowDestroyer>(&destroyer, &WindowDestroyer::OnSize);
    } else {
      if (from == From::kFirstFocus) window->Root()->Add(new CButtonUI());
      window->GetPaintManager().AddNotifier(&destroyer);
    }
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(hwnd);
    PumpFor(30);
    // The first focus is given in the paint after the first layout.
    if (::IsWindow(hwnd)) {
      ::InvalidateRect(hwnd, nullptr, FALSE);
      ::UpdateWindow(hwnd);
      PumpFor(30);
    }
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(destroyer.destroyed(), 1);
    EXPECT_TRUE(HostWindow::Untouched()) << "the paint went on in the deleted manager";
    HostWindow::FreeAll();
  }
}

}  // namespace

namespace {

// Deletes a control from its container at once when the control is placed.
class DeleteOnSize {
 public:
  DeleteOnSize(CContainerUI* parent, CControlUI* control) : parent_(parent), control_(control) {}
  bool OnSize(void*) {
    if (parent_->GetItemIndex(control_) < 0) return true;
    parent_->SetDelayedDestroy(false);
    parent_->Remove(control_);
    parent_->SetDelayedDestroy(true);
    ++deleted_;
    return true;
  }
  int deleted() const { return deleted_; }

 private:
  CContainerUI* parent_;
  CControlUI* control_;
  int deleted_ = 0;
};

// Scrolling to the end paints what is pending first, so that the range is current; a size handler
// of that paint that destroys the window deletes the scrolled box, which then scrolls no further.
TEST(HandlerChangesTree, ScrollingToTheEndStopsWhereThePaintBeforeItDestroysTheWindow) {
  for (const bool down : {true, false}) {
    SCOPED_TRACE(down ? "end down" : "end right");
    HostWindow* window = OpenWindow(20);
    ASSERT_NE(window, nullptr);
    HWND hwnd = window->GetHWND();
    auto* box = Place(window->Root(), new Poisoned<CVerticalLayoutUI>(), 100);
    box->EnableScrollBar(true, true);
    auto* child = Place(box, new CControlUI(), 300);
    child->SetFixedWidth(600);
    Paint(hwnd);
    WindowDestroyer destroyer(hwnd, L"");
    child->OnSize += CDelegate<WindowDestroyer>(&destroyer, &WindowDestroyer::OnSize);
    child->SetFixedHeight(400);  // laid out by the paint that scrolling runs first
    if (down) {
      box->EndDown();
    } else {
      box->EndRight();
    }
    EXPECT_EQ(destroyer.destroyed(), 1);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_TRUE(Poisoned<CVerticalLayoutUI>::Untouched()) << "the deleted box scrolled on";
    EXPECT_TRUE(HostWindow::Untouched());
    Poisoned<CVerticalLayoutUI>::FreeAll();
    HostWindow::FreeAll();
  }
}

// A layout to be deleted during its own layout: the box that goes (poisoned) and the control whose
// size handler deletes it.
struct DoomedLayout {
  CContainerUI* box;
  CControlUI* deleting;
};

// The box's own size handler deletes it, before it placed any of its children and bars.
template <typename T>
DoomedLayout SelfDeleting() {
  auto* box = new Poisoned<T>();
  box->EnableScrollBar(true, true);
  for (int i = 0; i < 3; ++i) {
    auto* child = new CControlUI();
    child->SetFixedHeight(20);
    box->Add(child);
  }
  return {box, box};
}

// A child two boxes down deletes the outer one, and the inner one with it.
template <typename T>
DoomedLayout DeletedByNestedChild() {
  auto* child = new CControlUI();
  auto* inner = new Poisoned<T>();
  inner->Add(child);
  auto* outer = new Poisoned<T>();
  outer->Add(inner);
  return {outer, child};
}

DoomedLayout ListDeletedByRowChild() {
  auto* child = new CControlUI();
  auto* row = new CListContainerElementUI();
  row->SetFixedHeight(30);
  row->Add(child);
  auto* list = new Poisoned<CListUI>();
  list->Add(row);
  return {list, child};
}

DoomedLayout ListDeletedByHeaderItem() {
  auto* item = new CListHeaderItemUI();
  auto* list = new Poisoned<CListUI>();
  list->Add(item);  // a header item goes to the header
  list->Add(new CListLabelElementUI());
  return {list, item};
}

// The bar shows as the rows are found to need more room than the list has.
DoomedLayout ListDeletedByItsBar() {
  auto* list = new Poisoned<CListUI>();
  list->EnableScrollBar(true, false);
  for (int i = 0; i < 10; ++i) {
    auto* row = new CListLabelElementUI();
    row->SetFixedHeight(30);
    list->Add(row);
  }
  return {list, list->GetVerticalScrollBar()};
}

DoomedLayout ComboDeletedByRow() {
  auto* row = new CListLabelElementUI();
  auto* combo = new Poisoned<CComboUI>();
  combo->Add(row);
  return {combo, row};
}

DoomedLayout RichEditDeletedByChild() {
  auto* child = new CControlUI();
  auto* edit = new Poisoned<CRichEditUI>();
  edit->Add(child);
  return {edit, child};
}

// A size handler that deletes a layout, its own control's or an ancestor's (as destroying the window
// deletes them all), ends the layout of every deleted box on the way back: none of them places
// another child, part or bar, or touches itself.
TEST(HandlerChangesTree, ALayoutDeletedByASizeHandlerStopsPlacing) {
  const struct {
    const char* name;
    DoomedLayout (*build)();
    bool (*untouched)();
    void (*free_all)();
  } cases[] = {
      {"container, itself", &SelfDeleting<CContainerUI>, &Poisoned<CContainerUI>::Untouched,
       &Poisoned<CContainerUI>::FreeAll},
      {"vertical, itself", &SelfDeleting<CVerticalLayoutUI>, &Poisoned<CVerticalLayoutUI>::Untouched,
       &Poisoned<CVerticalLayoutUI>::FreeAll},
      {"horizontal, itself", &SelfDeleting<CHorizontalLayoutUI>, &Poisoned<CHorizontalLayoutUI>::Untouched,
       &Poisoned<CHorizontalLayoutUI>::FreeAll},
      {"tile, itself", &SelfDeleting<CTileLayoutUI>, &Poisoned<CTileLayoutUI>::Untouched,
       &Poisoned<CTileLayoutUI>::FreeAll},
      {"tab, itself", &SelfDeleting<CTabLayoutUI>, &Poisoned<CTabLayoutUI>::Untouched,
       &Poisoned<CTabLayoutUI>::FreeAll},
      {"container, by a nested child", &DeletedByNestedChild<CContainerUI>, &Poisoned<CContainerUI>::Untouched,
       &Poisoned<CContainerUI>::FreeAll},
      {"vertical, by a nested child", &DeletedByNestedChild<CVerticalLayoutUI>,
       &Poisoned<CVerticalLayoutUI>::Untouched, &Poisoned<CVerticalLayoutUI>::FreeAll},
      {"horizontal, by a nested child", &DeletedByNestedChild<CHorizontalLayoutUI>,
       &Poisoned<CHorizontalLayoutUI>::Untouched, &Poisoned<CHorizontalLayoutUI>::FreeAll},
      {"tile, by a nested child", &DeletedByNestedChild<CTileLayoutUI>, &Poisoned<CTileLayoutUI>::Untouched,
       &Poisoned<CTileLayoutUI>::FreeAll},
      {"tab, by a nested child", &DeletedByNestedChild<CTabLayoutUI>, &Poisoned<CTabLayoutUI>::Untouched,
       &Poisoned<CTabLayoutUI>::FreeAll},
      {"list, by a row's child", &ListDeletedByRowChild, &Poisoned<CListUI>::Untouched, &Poisoned<CListUI>::FreeAll},
      {"list, by a header item", &ListDeletedByHeaderItem, &Poisoned<CListUI>::Untouched,
       &Poisoned<CListUI>::FreeAll},
      {"list, by its bar", &ListDeletedByItsBar, &Poisoned<CListUI>::Untouched, &Poisoned<CListUI>::FreeAll},
      {"combo, by a row", &ComboDeletedByRow, &Poisoned<CComboUI>::Untouched, &Poisoned<CComboUI>::FreeAll},
      {"rich edit, by a child", &RichEditDeletedByChild, &Poisoned<CRichEditUI>::Untouched,
       &Poisoned<CRichEditUI>::FreeAll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostWindow* window = OpenWindow(20);
    ASSERT_NE(window, nullptr);
    HWND hwnd = window->GetHWND();
    Paint(hwnd);
    CContainerUI* root = window->Root();
    const DoomedLayout doomed = c.build();
    doomed.deleting->SetFixedHeight(20);
    doomed.box->SetFixedHeight(80);
    DeleteOnSize deleter(root, doomed.box);
    doomed.deleting->OnSize += CDelegate<DeleteOnSize>(&deleter, &DeleteOnSize::OnSize);
    root->Add(doomed.box);
    // Laid out here rather than in a paint message, where the platform may swallow a fault.
    root->SetPos(root->GetPos(), false);
    EXPECT_EQ(deleter.deleted(), 1);
    EXPECT_TRUE(c.untouched()) << "the layout went on in a deleted box";
    EXPECT_EQ(root->GetCount(), 0);
    EXPECT_TRUE(::IsWindow(hwnd));
    ::DestroyWindow(hwnd);
    PumpFor(10);
    c.free_all();
    HostWindow::FreeAll();
  }
}

// Turns a box's scroll bars off, which deletes them, the first time the control it handles is
// placed; with again, turns them on anew right after (new bars, at the start of their range).
class BarsOffOnSize {
 public:
  BarsOffOnSize(CContainerUI* box, bool again) : box_(box), again_(again) {}
  bool OnSize(void*) {
    if (done_ > 0) return true;
    ++done_;
    box_->EnableScrollBar(false, false);
    if (again_) box_->EnableScrollBar(true, true);
    return true;
  }
  int done() const { return done_; }

 private:
  CContainerUI* box_;
  bool again_;
  int done_ = 0;
};

// A size handler that turns off the scroll bars of the box being laid out (a child's, or a bar's
// own, placed as the box shows and sizes its bars) takes them away in the middle of that layout: it
// goes on without them, and the next layout places the box as it now is.
TEST(HandlerChangesTree, ALayoutWhoseSizeHandlerTurnsItsBarsOffGoesOnWithoutThem) {
  enum class Who { kFirstChild, kVerticalBar, kHorizontalBar };
  const struct {
    const char* name;
    CContainerUI* (*make)();
    std::vector<Who> whos;  // the bars that show: a tile layout scrolls down only, a list's rows
                            // are as wide as its header
  } boxes[] = {
      {"vertical", [] { return static_cast<CContainerUI*>(new CVerticalLayoutUI()); },
       {Who::kFirstChild, Who::kVerticalBar, Who::kHorizontalBar}},
      {"horizontal", [] { return static_cast<CContainerUI*>(new CHorizontalLayoutUI()); },
       {Who::kFirstChild, Who::kVerticalBar, Who::kHorizontalBar}},
      {"tile", [] { return static_cast<CContainerUI*>(new CTileLayoutUI()); }, {Who::kFirstChild, Who::kVerticalBar}},
      {"list", [] { return static_cast<CContainerUI*>(new CListUI()); }, {Who::kFirstChild, Who::kVerticalBar}},
      {"rich edit", [] { return static_cast<CContainerUI*>(new CRichEditUI()); }, {Who::kVerticalBar}},
  };
  for (const auto& b : boxes) {
    for (const Who who : b.whos) {
      for (const bool again : {false, true}) {
        SCOPED_TRACE(std::string(b.name) +
                     (who == Who::kFirstChild ? ", a child" : who == Who::kVerticalBar ? ", the vertical bar" : ", the horizontal bar") +
                     (again ? ", then on again" : ""));
        HostWindow* window = OpenWindow(20);
        ASSERT_NE(window, nullptr);
        HWND hwnd = window->GetHWND();
        CContainerUI* box = Place(window->Root(), b.make(), 100);
        box->SetFixedWidth(150);
        box->EnableScrollBar(true, true);
        for (int i = 0; i < 3; ++i) {
          CControlUI* child = std::strcmp(b.name, "list") == 0 ? new CListLabelElementUI() : new CControlUI();
          child->SetFixedWidth(400);
          child->SetMinHeight(150);  // a horizontal layout never makes a child taller than the box
          Place(box, child, 150);
        }
        Paint(hwnd);
        // Scrolled, so that the next layout moves every child and runs their size handlers.
        box->SetScrollPos(SIZE{40, 40});
        CControlUI* handled = who == Who::kFirstChild    ? box->GetItemAt(0)
                              : who == Who::kVerticalBar ? static_cast<CControlUI*>(box->GetVerticalScrollBar())
                                                         : box->GetHorizontalScrollBar();
        ASSERT_TRUE(handled->IsVisible());
        BarsOffOnSize off(box, again);
        handled->OnSize += CDelegate<BarsOffOnSize>(&off, &BarsOffOnSize::OnSize);
        RECT pos = box->GetPos();
        ::OffsetRect(&pos, 0, 1);
        box->SetPos(pos, false);
        EXPECT_EQ(off.done(), 1);
        EXPECT_EQ(box->GetVerticalScrollBar() != nullptr, again);
        Paint(hwnd);
        EXPECT_TRUE(::IsWindow(hwnd));
        ::DestroyWindow(hwnd);
        PumpFor(10);
        HostWindow::FreeAll();
      }
    }
  }
}

// A scroll bar's "destroy" handler that turns its box's bars off or on again, or deletes the box,
// as the bar goes (turned off, or with its box): every bar is deleted once, the box goes on only
// while it lives, and a bar made meanwhile goes with its box. A bar deleted twice, or written after
// its deletion, ends the test program (the poisoned heap).
TEST(HandlerChangesTree, AScrollBarsDestroyHandlerMayTurnTheBarsOffOrOnOrDeleteItsBox) {
  enum class Does { kBarsOff, kBarsOn, kDeleteBox };
  struct OnBarDestroyed {
    CContainerUI* root;
    CContainerUI* box;
    Does does;
    int calls = 0;
    bool OnDestroy(void*) {
      ++calls;
      if (does == Does::kBarsOff) {
        box->EnableScrollBar(false, false);
      } else if (does == Does::kBarsOn) {
        box->EnableScrollBar(true, true);
      } else if (root->GetItemIndex(box) >= 0) {
        root->SetDelayedDestroy(false);
        root->Remove(box);
        root->SetDelayedDestroy(true);
      }
      return true;
    }
  };
  for (const bool with_box : {false, true}) {
    for (const Does does : {Does::kBarsOff, Does::kBarsOn, Does::kDeleteBox}) {
      if (with_box && does == Does::kDeleteBox) continue;
      SCOPED_TRACE(std::string(with_box ? "the box deleted" : "the bars turned off") + ", the handler " +
                   (does == Does::kBarsOff ? "turns them off" : does == Does::kBarsOn ? "turns them on" : "deletes the box"));
      HostWindow* window = OpenWindow(20);
      ASSERT_NE(window, nullptr);
      HWND hwnd = window->GetHWND();
      CContainerUI* root = window->Root();
      auto* box = Place(root, new Poisoned<CVerticalLayoutUI>(), 100);
      box->EnableScrollBar(true, true);
      Paint(hwnd);
      OnBarDestroyed handler{root, box, does};
      box->GetVerticalScrollBar()->OnDestroy += CDelegate<OnBarDestroyed>(&handler, &OnBarDestroyed::OnDestroy);
      if (with_box) {
        root->SetDelayedDestroy(false);
        root->Remove(box);
        root->SetDelayedDestroy(true);
      } else {
        box->EnableScrollBar(false, false);
      }
      EXPECT_EQ(handler.calls, 1);
      if (!with_box && does != Does::kDeleteBox) {
        // The handler ran as the vertical bar went; the call went on to the horizontal one after.
        EXPECT_EQ(box->GetVerticalScrollBar() != nullptr, does == Does::kBarsOn);
        EXPECT_EQ(box->GetHorizontalScrollBar(), nullptr);
      }
      EXPECT_TRUE(Poisoned<CVerticalLayoutUI>::Untouched()) << "the deleted box went on";
      Paint(hwnd);
      ::DestroyWindow(hwnd);
      PumpFor(10);
      Poisoned<CVerticalLayoutUI>::FreeAll();
      HostWindow::FreeAll();
    }
  }
}

// Deletes the list's row that is selected, at once, from the "itemselect" handler.
class DeleteSelectedRow : public INotifyUI {
 public:
  explicit DeleteSelectedRow(CListUI* list) : list_(list) {}
  void Notify(TUINotification& msg) override {
    if (msg.type != L"itemselect" || msg.sender != list_ || list_->GetCurSel() < 0) return;
    list_->SetDelayedDestroy(false);
    list_->RemoveAt(list_->GetCurSel());
    ++deleted;
  }
  int deleted = 0;

 private:
  CListUI* list_;
};

// Deletes the sender of one notification at once from its container; with a wParam given, only
// the notifications that carry it.
class DeleteSenderOn : public INotifyUI {
 public:
  DeleteSenderOn(CContainerUI* parent, const wchar_t* type, int only_wparam = kAnyWParam)
      : parent_(parent), type_(type), only_wparam_(only_wparam) {}
  void Notify(TUINotification& msg) override {
    if (msg.type != type_ || parent_->GetItemIndex(msg.sender) < 0) return;
    if (only_wparam_ != kAnyWParam && static_cast<int>(msg.wParam) != only_wparam_) return;
    parent_->SetDelayedDestroy(false);
    parent_->Remove(msg.sender);
    parent_->SetDelayedDestroy(true);
    ++deleted;
  }
  int deleted = 0;

 private:
  static constexpr int kAnyWParam = -2;
  CContainerUI* parent_;
  const wchar_t* type_;
  int only_wparam_;
};

// Selecting a row of a multiple-selection list first unselects the others and tells so; a handler
// of that which deletes the list ends the selection there.
TEST_F(InOneWindow, ASelectionWhoseUnselectingHandlerDeletesTheListEndsThere) {
  auto* list = Place(root, new Poisoned<CListUI>(), 200);
  list->SetMultiSelect(true);
  for (int i = 0; i < 3; ++i) Place(list, new CListLabelElementUI(), 20);
  Paint(hwnd);
  ASSERT_TRUE(list->SelectMultiItem(0, false));
  DeleteSenderOn deleter(root, L"itemselect", -1);  // the selection was emptied
  window->GetPaintManager().AddNotifier(&deleter);
  list->SelectItem(1, true);
  EXPECT_EQ(deleter.deleted, 1);
  EXPECT_TRUE(Poisoned<CListUI>::Untouched()) << "the deleted list went on selecting";
  window->GetPaintManager().RemoveNotifier(&deleter);
  Close();
  Poisoned<CListUI>::FreeAll();
}

// A browser control tells "showactivex" while its object is being created; a handler that deletes
// the control ends the creation there, and the browser's own set-up does not follow.
TEST(HandlerChangesTree, ABrowserDeletedWhileItShowsItsObjectIsNotSetUp) {
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  HostWindow* window = OpenWindow(20);
  ASSERT_NE(window, nullptr);
  HWND hwnd = window->GetHWND();
  CContainerUI* root = window->Root();
  DeleteSenderOn deleter(root, L"showactivex");
  window->GetPaintManager().AddNotifier(&deleter);
  Place(root, new Poisoned<CWebBrowserUI>(), 100);
  // Laid out here rather than in a paint message, where the platform may swallow a fault.
  root->SetPos(root->GetPos(), false);
  EXPECT_EQ(deleter.deleted, 1);
  EXPECT_TRUE(Poisoned<CWebBrowserUI>::Untouched()) << "the deleted browser went on";
  window->GetPaintManager().RemoveNotifier(&deleter);
  ::DestroyWindow(hwnd);
  PumpFor(10);
  Poisoned<CWebBrowserUI>::FreeAll();
  HostWindow::FreeAll();
  ::OleUninitialize();
}

// Deletes every row of a list but one when the one row's embedded object tells "showactivex":
// first those before it, then those after it from the last, so that the list's slots past its one
// row are left with the rows deleted last.
class DeleteOtherRows : public INotifyUI {
 public:
  DeleteOtherRows(CListUI* list, CControlUI* row) : list_(list), row_(row) {}
  void Notify(TUINotification& msg) override {
    if (msg.type != L"showactivex" || deleted != 0) return;
    auto* body = static_cast<CContainerUI*>(list_->GetList()->GetInterface(L"Container"));
    body->SetDelayedDestroy(false);
    while (list_->GetCount() > 1 && list_->GetItemAt(0) != row_) {
      if (list_->RemoveAt(0)) ++deleted;
    }
    while (list_->GetCount() > 1) {
      if (list_->RemoveAt(list_->GetCount() - 1)) ++deleted;
    }
    body->SetDelayedDestroy(true);
  }
  int deleted = 0;

 private:
  CListUI* list_;
  CControlUI* row_;
};

// A long list places a row out of sight when its position is read; an embedded object in the row
// is created then, and a handler of what it tells deletes the other rows. The list's record of
// the rows in sight is then out of date: the next hit test asks only the row it holds.
TEST(HandlerChangesTree, RowsDeletedWhileAReadPlacesARowAreReachedNoMore) {
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  HostWindow* window = OpenWindow(20);
  ASSERT_NE(window, nullptr);
  HWND hwnd = window->GetHWND();
  CContainerUI* root = window->Root();
  auto* list = Place(root, new CListUI(), 90);
  CListContainerElementUI* far_row = nullptr;
  for (int i = 0; i < 200; ++i) {
    if (i == 150) {
      far_row = Place(list, new CListContainerElementUI(), 20);
      far_row->Add(new CWebBrowserUI());
    } else {
      Place(list, new Poisoned<CListLabelElementUI>(), 20);
    }
  }
  Paint(hwnd);
  const RECT first_row = list->GetItemAt(0)->GetPos();
  DeleteOtherRows deleter(list, far_row);
  window->GetPaintManager().AddNotifier(&deleter);
  far_row->GetPos();
  window->GetPaintManager().RemoveNotifier(&deleter);
  ASSERT_EQ(deleter.deleted, 199) << "the row's object told nothing";
  const POINT in_first_row{(first_row.left + first_row.right) / 2,
                           (first_row.top + first_row.bottom) / 2};
  window->GetPaintManager().FindControl(in_first_row);
  EXPECT_TRUE(Poisoned<CListLabelElementUI>::Untouched()) << "a deleted row was reached";
  ::DestroyWindow(hwnd);
  PumpFor(10);
  Poisoned<CListLabelElementUI>::FreeAll();
  HostWindow::FreeAll();
  ::OleUninitialize();
}

// A press on a colour palette travels up to the row that holds it, which selects itself; the
// selection's handler deletes the row with the palette, and the palette does nothing more.
TEST_F(InOneWindow, APaletteDeletedWhileItsPressTravelsUpDoesNothingMore) {
  auto* list = Place(root, new CListUI(), 200);
  auto* row = new CListContainerElementUI();
  row->SetFixedHeight(150);
  auto* palette = new Poisoned<CColorPaletteUI>();
  row->Add(palette);
  list->Add(row);
  DeleteSelectedRow deleter(list);
  window->GetPaintManager().AddNotifier(&deleter);
  Paint(hwnd);
  const RECT pos = palette->GetPos();
  ASSERT_GT(pos.bottom, pos.top + 10);
  // In the bar at the bottom, whose press repaints the bar's strip.
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((pos.left + pos.right) / 2, pos.bottom - 2));
  EXPECT_EQ(deleter.deleted, 1);
  EXPECT_TRUE(Poisoned<CColorPaletteUI>::Untouched()) << "the deleted palette went on";
  window->GetPaintManager().RemoveNotifier(&deleter);
  Close();
  Poisoned<CColorPaletteUI>::FreeAll();
}

// A menu item keeps its sub-items out of its child list while it lays itself out, and puts them
// back afterwards: not into an item that its own size handler deleted meanwhile.
TEST_F(InOneWindow, AMenuItemWhoseSizeHandlerDeletesItGetsNothingPutBack) {
  Paint(hwnd);
  auto* menu = new CMenuUI();
  menu->SetFixedHeight(100);
  root->Add(menu);
  auto* item = new Poisoned<CMenuElementUI>();
  item->Add(new CControlUI());       // its own child
  item->Add(new CMenuElementUI());  // a sub-item
  menu->Add(item);
  DeleteOnSize deleter(menu, item);
  item->OnSize += CDelegate<DeleteOnSize>(&deleter, &DeleteOnSize::OnSize);
  root->SetPos(root->GetPos(), false);
  EXPECT_EQ(deleter.deleted(), 1);
  EXPECT_TRUE(Poisoned<CMenuElementUI>::Untouched()) << "the sub-items were put back into it";
  EXPECT_EQ(menu->GetCount(), 0);
  Close();
  Poisoned<CMenuElementUI>::FreeAll();
}

// Deletes one control, at once, when a notification of the given type arrives.
class DeleteOn : public INotifyUI {
 public:
  DeleteOn(const wchar_t* type, CControlUI* victim) : type_(type), victim_(victim) {}
  void Notify(TUINotification& msg) override {
    if (msg.type != type_ || deleted > 0) return;
    auto* parent = static_cast<CContainerUI*>(victim_->GetParent()->GetInterface(L"Container"));
    parent->SetDelayedDestroy(false);
    parent->Remove(victim_);
    parent->SetDelayedDestroy(true);
    ++deleted;
  }
  int deleted = 0;

 private:
  const wchar_t* type_;
  CControlUI* victim_;
};

// Hiding a control that has the focus takes the focus away, and the "killfocus" handler may delete
// the control or a container of it; the hiding then goes no further.
TEST(HandlerChangesTree, HidingWhoseFocusHandlerDeletesTheControlEndsThere) {
  enum class Hidden { kControl, kContainer, kSelectedRow };
  for (Hidden hidden : {Hidden::kControl, Hidden::kContainer, Hidden::kSelectedRow}) {
    HostWindow* window = OpenWindow(20);
    ASSERT_NE(window, nullptr);
    HWND hwnd = window->GetHWND();
    CContainerUI* root = window->Root();
    CControlUI* focused = nullptr;
    CControlUI* victim = nullptr;
    CControlUI* to_hide = nullptr;
    if (hidden == Hidden::kControl) {
      focused = victim = to_hide = Place(root, new Poisoned<CButtonUI>(), 30);
    } else if (hidden == Hidden::kContainer) {
      auto* box = Place(root, new Poisoned<CVerticalLayoutUI>(), 90);
      focused = Place(box, new CButtonUI(), 30);
      Place(box, new CButtonUI(), 30);
      victim = to_hide = box;
    } else {
      auto* list = Place(root, new CListUI(), 90);
      auto* row = Place(list, new Poisoned<CListLabelElementUI>(), 20);
      Place(list, new CListLabelElementUI(), 20);
      Paint(hwnd);
      ASSERT_TRUE(list->SelectItem(0));
      focused = victim = to_hide = row;
    }
    Paint(hwnd);
    window->GetPaintManager().SetFocus(focused);
    ASSERT_EQ(window->GetPaintManager().GetFocus(), focused);
    DeleteOn deleter(L"killfocus", victim);
    window->GetPaintManager().AddNotifier(&deleter);
    to_hide->SetVisible(false);
    EXPECT_EQ(deleter.deleted, 1) << static_cast<int>(hidden);
    EXPECT_TRUE(Poisoned<CButtonUI>::Untouched() && Poisoned<CVerticalLayoutUI>::Untouched() &&
                Poisoned<CListLabelElementUI>::Untouched())
        << static_cast<int>(hidden) << ": the hiding went on in a deleted control";
    EXPECT_EQ(window->GetPaintManager().GetFocus(), nullptr);
    window->GetPaintManager().RemoveNotifier(&deleter);
    ::DestroyWindow(hwnd);
    PumpFor(10);
    Poisoned<CButtonUI>::FreeAll();
    Poisoned<CVerticalLayoutUI>::FreeAll();
    Poisoned<CListLabelElementUI>::FreeAll();
    HostWindow::FreeAll();
  }
}

// Once armed, a row's size handler takes the combo out of its window (kept), or puts it into
// another one: while the combo takes its rows back from its drop-down, that closes the drop-down
// a second time from inside the first closing.
class MoveComboOnSize {
 public:
  MoveComboOnSize(CComboUI* combo, CContainerUI* home, CContainerUI* away)
      : combo_(combo), home_(home), away_(away) {}
  bool OnSize(void*) {
    if (!armed || moved > 0) return true;
    ++moved;
    if (away_ != nullptr) {
      away_->Add(combo_);
    } else {
      home_->SetAutoDestroy(false);
      home_->Remove(combo_);
      home_->SetAutoDestroy(true);
    }
    return true;
  }
  bool armed = false;
  int moved = 0;

 private:
  CComboUI* combo_;
  CContainerUI* home_;
  CContainerUI* away_;
};

TEST(HandlerChangesTree, ARowThatMovesItsComboWhileTheDropDownGivesRowsBackEndsTheReturn) {
  enum class Closing { kEscapeThenRemoved, kRemovedThenMovedAway };
  for (Closing closing : {Closing::kEscapeThenRemoved, Closing::kRemovedThenMovedAway}) {
    SCOPED_TRACE(static_cast<int>(closing));
    HostWindow* window = OpenWindow(20);
    HostWindow* other = OpenWindow(360);
    ASSERT_TRUE(window != nullptr && other != nullptr);
    HWND hwnd = window->GetHWND();
    HWND other_hwnd = other->GetHWND();
    CContainerUI* root = window->Root();
    auto* combo = Place(root, new CComboUI(), 24);
    for (int i = 0; i < 3; ++i) Place(combo, new CListLabelElementUI(), 20);
    MoveComboOnSize mover(combo, root,
                          closing == Closing::kRemovedThenMovedAway ? other->Root() : nullptr);
    combo->GetItemAt(1)->OnSize += CDelegate<MoveComboOnSize>(&mover, &MoveComboOnSize::OnSize);
    ::SetForegroundWindow(hwnd);
    ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == hwnd; }, 2000));
    // The window manager's own word on the activation comes after: the drop-down must not meet it.
    PumpFor(100);
    Paint(hwnd);
    ASSERT_TRUE(combo->Activate());
    ASSERT_NE(combo->GetDropDown(), nullptr);
    HWND popup = combo->GetDropDown()->GetHWND();
    ASSERT_TRUE(WaitUntil([&] { return ::GetFocus() == popup; }, 2000));
    PumpFor(60);
    ASSERT_NE(combo->GetDropDown(), nullptr);
    mover.armed = true;
    if (closing == Closing::kEscapeThenRemoved) {
      ::SendMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    } else {
      root->SetAutoDestroy(false);
      root->Remove(combo);
      root->SetAutoDestroy(true);
    }
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(popup); }, 2000));
    PumpFor(30);
    EXPECT_EQ(mover.moved, 1);
    EXPECT_EQ(combo->GetDropDown(), nullptr);
    // Every row is the combo's again, and nothing of the pop-up is left in it.
    for (int i = 0; i < combo->GetCount(); ++i) {
      EXPECT_EQ(combo->GetItemAt(i)->GetParent(), combo) << i;
    }
    if (closing == Closing::kEscapeThenRemoved) delete combo;
    ::DestroyWindow(hwnd);
    ::DestroyWindow(other_hwnd);
    PumpFor(10);
    HostWindow::FreeAll();
  }
}

// A long list places the rows out of sight only when something reads their position. The size
// handlers of a row placed so wait until the window's deferred work: a read never runs the
// application's code, so the list that read it (scrolling a selected row into view) goes on in one
// piece even when the handler deletes it.
TEST_F(InOneWindow, ARowPlacedWhenItsPositionIsReadTellsItsSizeAfterTheRead) {
  auto* list = Place(root, new Poisoned<CListUI>(), 90);
  for (int i = 0; i < 200; ++i) Place(list, new CListLabelElementUI(), 20);
  Paint(hwnd);
  CControlUI* far_row = list->GetItemAt(150);
  DeleteOnSize deleter(root, list);
  far_row->OnSize += CDelegate<DeleteOnSize>(&deleter, &DeleteOnSize::OnSize);
  const RECT read = far_row->GetPos();
  EXPECT_GT(read.top, list->GetPos().bottom) << "the row was placed where the list stacks it";
  EXPECT_EQ(deleter.deleted(), 0) << "the read ran the row's size handler";
  // Selecting the row scrolls it into view, which reads its place and moves it.
  list->SelectItem(150);
  EXPECT_EQ(deleter.deleted(), 0);
  EXPECT_TRUE(Poisoned<CListUI>::Untouched());
  EXPECT_TRUE(WaitUntil([&] { return deleter.deleted() == 1; }, 2000))
      << "the held size handler never ran";
  EXPECT_EQ(root->GetCount(), 0);
  EXPECT_TRUE(Poisoned<CListUI>::Untouched()) << "the deleted list went on";
  Close();
  Poisoned<CListUI>::FreeAll();
}

// Takes a row out of its list, kept, from the row's own size handler.
class KeepRowOnSize {
 public:
  KeepRowOnSize(CListUI* list, CControlUI* row) : list_(list), row_(row) {}
  bool OnSize(void*) {
    if (list_->GetItemIndex(row_) < 0) return true;
    // The rows are the body's to delete.
    auto* body = static_cast<CContainerUI*>(list_->GetList()->GetInterface(L"Container"));
    body->SetAutoDestroy(false);
    if (list_->Remove(row_)) ++kept;
    body->SetAutoDestroy(true);
    return true;
  }
  int kept = 0;

 private:
  CListUI* list_;
  CControlUI* row_;
};

// A row lays out its cells under the list's columns after its own layout; a row whose size
// handler took it out of its list has no columns to follow any more.
TEST_F(InOneWindow, ARowTakenOutOfItsListByItsSizeHandlerLaysOutNoCells) {
  Paint(hwnd);
  auto* list = Place(root, new CListUI(), 120);
  auto* column = new CListHeaderItemUI();
  column->SetFixedWidth(80);
  list->Add(column);
  auto* row = Place(list, new CListContainerElementUI(), 24);
  row->Add(new CControlUI());
  KeepRowOnSize keeper(list, row);
  row->OnSize += CDelegate<KeepRowOnSize>(&keeper, &KeepRowOnSize::OnSize);
  // Laid out here rather than in a paint message, where the platform may swallow a fault.
  root->SetPos(root->GetPos(), false);
  EXPECT_EQ(keeper.kept, 1);
  EXPECT_EQ(list->GetItemIndex(row), -1);
  EXPECT_EQ(row->GetOwner(), nullptr);
  Close();
  delete row;
}

// Takes a control out of its container (kept) or deletes the container, from a size handler.
class OnSizeDo {
 public:
  OnSizeDo(CContainerUI* parent, CControlUI* victim, bool keep)
      : parent_(parent), victim_(victim), keep_(keep) {}
  bool OnSize(void*) {
    if (!armed || done > 0 || parent_->GetItemIndex(victim_) < 0) return true;
    if (skip > 0) {
      --skip;
      return true;
    }
    ++done;
    parent_->SetAutoDestroy(!keep_);
    parent_->SetDelayedDestroy(false);
    parent_->Remove(victim_);
    parent_->SetAutoDestroy(true);
    parent_->SetDelayedDestroy(true);
    return true;
  }
  bool armed = true;
  int skip = 0;  // calls let pass before the one that acts
  int done = 0;

 private:
  CContainerUI* parent_;
  CControlUI* victim_;
  bool keep_;
};

// A hidden header still places its items for the rows' columns; an item whose size handler takes
// another item out leaves the list one column fewer to read.
TEST_F(InOneWindow, AHiddenHeaderItemThatTakesAnotherOutLeavesOneColumnFewer) {
  Paint(hwnd);
  auto* list = Place(root, new CListUI(), 120);
  CListHeaderItemUI* items[2];
  for (auto*& item : items) {
    item = new CListHeaderItemUI();
    item->SetFixedWidth(60);
    list->Add(item);
  }
  list->GetHeader()->SetVisible(false);
  Place(list, new CListLabelElementUI(), 20);
  OnSizeDo taker(list->GetHeader(), items[1], true);
  items[0]->OnSize += CDelegate<OnSizeDo>(&taker, &OnSizeDo::OnSize);
  // Laid out here rather than in a paint message, where the platform may swallow a fault.
  root->SetPos(root->GetPos(), false);
  EXPECT_EQ(taker.done, 1);
  EXPECT_EQ(list->GetListInfo()->column_count, 1);
  Close();
  delete items[1];
}

// Setting a scroll bar's range places the bar again, which runs its size handlers; one that
// deletes the scrolled box ends the box's scroll bar work there.
TEST_F(InOneWindow, AScrollBarWhoseSizeHandlerDeletesItsBoxEndsTheBarWork) {
  Paint(hwnd);
  auto* box = Place(root, new Poisoned<CVerticalLayoutUI>(), 100);
  box->EnableScrollBar(true, false);
  auto* tall = Place(box, new CControlUI(), 300);
  root->SetPos(root->GetPos(), false);
  ASSERT_TRUE(box->GetVerticalScrollBar()->IsVisible());
  OnSizeDo deleter(root, box, false);
  deleter.armed = false;
  box->GetVerticalScrollBar()->OnSize += CDelegate<OnSizeDo>(&deleter, &OnSizeDo::OnSize);
  // A taller child: the range changes while the bar stays. The bar is placed first, then placed
  // again by its new range, where the handler acts.
  tall->SetFixedHeight(400);
  deleter.armed = true;
  deleter.skip = 1;
  root->SetPos(root->GetPos(), false);
  EXPECT_EQ(deleter.done, 1);
  EXPECT_TRUE(Poisoned<CVerticalLayoutUI>::Untouched()) << "the deleted box went on";
  Close();
  Poisoned<CVerticalLayoutUI>::FreeAll();
}

}  // namespace

namespace {

// Counts the deaths of the controls whose "destroy" it handles, reaching their parent and window
// as a handler may: both must still be there (a deleted one is poisoned, and the read faults).
struct DeathCount {
  bool OnDestroy(void* param) {
    auto* control = static_cast<CControlUI*>(param);
    if (CControlUI* parent = control->GetParent()) parent->GetInterface(L"Container");
    if (CPaintManagerUI* manager = control->GetManager()) {
      if (CControlUI* root = manager->GetRoot()) root->GetInterface(L"Container");
    }
    ++deaths;
    return true;
  }
  int deaths = 0;
};

// Containers that delete children at once: the "destroy" handler of the first child ends the
// window, whose manager deletes the container with the tree while the container is still inside
// its removal. Every child dies all the same, and the deleted container is never touched again.
// With `from_below`, the window is ended by the first child's own child: the first child is then
// still being destroyed after the container and the window's manager have gone, and its own
// "destroy" handler finds neither.
template <typename Holder>
void HolderDiesInItsOwnRemoval(const char* what, CControlUI* (*make_child)(),
                               void (*fill)(Holder*, CControlUI* const*, int),
                               void (*remove)(Holder*), bool from_below = false) {
  SCOPED_TRACE(what);
  HostWindow* window = OpenWindow(20);
  ASSERT_NE(window, nullptr);
  HWND hwnd = window->GetHWND();
  auto* holder = Place(window->Root(), new Poisoned<Holder>(), 100);
  holder->SetDelayedDestroy(false);
  DeathCount count;
  CControlUI* children[3] = {make_child(), make_child(), make_child()};
  for (CControlUI* child : children) {
    child->SetFixedHeight(20);
    child->OnDestroy += CDelegate<DeathCount>(&count, &DeathCount::OnDestroy);
  }
  fill(holder, children, 3);
  WindowDestroyer destroyer(hwnd, L"");
  CControlUI* ender = children[0];
  if (from_below) ender = static_cast<CContainerUI*>(children[0]->GetInterface(L"Container"))->GetItemAt(0);
  ender->OnDestroy += CDelegate<WindowDestroyer>(&destroyer, &WindowDestroyer::OnSize);
  Paint(hwnd);
  remove(holder);
  EXPECT_EQ(destroyer.destroyed(), 1);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(count.deaths, 3);
  EXPECT_TRUE(Poisoned<Holder>::Untouched()) << "the deleted container was written to";
  Poisoned<Holder>::FreeAll();
  HostWindow::FreeAll();
}

CControlUI* NewControl() { return new CControlUI(); }
CControlUI* NewBoxOfOne() {
  auto* box = new CVerticalLayoutUI();
  box->Add(new CControlUI());
  return box;
}
CControlUI* NewRow() { return new CListLabelElementUI(); }
CControlUI* NewRowOfOne() {
  auto* row = new CListContainerElementUI();
  row->Add(new CControlUI());
  return row;
}
CControlUI* NewNode() { return new CTreeNodeUI(); }

template <typename Holder>
void AddEach(Holder* holder, CControlUI* const* children, int count) {
  for (int i = 0; i < count; ++i) holder->Add(children[i]);
}
// The first node holds the other two, so that removing it takes its subtree's rows along.
void AddNodes(CTreeViewUI* view, CControlUI* const* nodes, int) {
  view->Add(static_cast<CTreeNodeUI*>(nodes[0]));
  static_cast<CTreeNodeUI*>(nodes[0])->AddChildNode(nodes[1]);
  static_cast<CTreeNodeUI*>(nodes[0])->AddChildNode(nodes[2]);
}
template <typename Holder>
void RemoveFirst(Holder* holder) {
  holder->Remove(holder->GetItemAt(0));
}
template <typename Holder>
void RemoveAll(Holder* holder) {
  holder->RemoveAll();
}

TEST(HandlerChangesTree, AContainerEndedByTheDestroyHandlerOfAChildItDeletesGoesNoFurther) {
  HolderDiesInItsOwnRemoval<CVerticalLayoutUI>("box, remove all", NewControl, AddEach, RemoveAll);
  HolderDiesInItsOwnRemoval<CVerticalLayoutUI>("box, remove one", NewControl, AddEach, RemoveFirst);
  HolderDiesInItsOwnRemoval<CVerticalLayoutUI>("box, remove all, ended from below", NewBoxOfOne,
                                               AddEach, RemoveAll, true);
  HolderDiesInItsOwnRemoval<CListUI>("list, remove one, ended from below", NewRowOfOne, AddEach,
                                     RemoveFirst, true);
  HolderDiesInItsOwnRemoval<CTabLayoutUI>("tabs, remove all", NewControl, AddEach, RemoveAll);
  HolderDiesInItsOwnRemoval<CTabLayoutUI>("tabs, remove one", NewControl, AddEach, RemoveFirst);
  HolderDiesInItsOwnRemoval<CListUI>("list, remove all", NewRow, AddEach, RemoveAll);
  HolderDiesInItsOwnRemoval<CListUI>("list, remove one", NewRow, AddEach, RemoveFirst);
  HolderDiesInItsOwnRemoval<CComboUI>("combo, remove all", NewRow, AddEach, RemoveAll);
  HolderDiesInItsOwnRemoval<CComboUI>("combo, remove one", NewRow, AddEach, RemoveFirst);
  HolderDiesInItsOwnRemoval<CTreeViewUI>("tree, remove all", NewNode, AddNodes, RemoveAll);
  HolderDiesInItsOwnRemoval<CTreeViewUI>("tree, remove a node with its subtree", NewNode, AddNodes,
                                         [](CTreeViewUI* view) {
                                           view->Remove(static_cast<CTreeNodeUI*>(view->GetItemAt(0)));
                                         });
}

}  // namespace

namespace {

// An init handler that acts once on the control it is given, as the handlers above do.
class InitHandler {
 public:
  InitHandler(Action action, HostWindow* other) : action_(action), other_(other) {}
  bool OnInit(void* param) {
    if (acted_) return true;
    acted_ = true;
    auto* subject = static_cast<CControlUI*>(param);
    auto* holder = dynamic_cast<CContainerUI*>(subject->GetParent());
    IContainerUI* remover = holder;
    if (auto* combo = dynamic_cast<CComboUI*>(subject->GetParent())) remover = combo;
    // A lent row's parent is the pop-up's layout; the row is its combo's to remove.
    if (owner_ != nullptr) remover = owner_, holder = owner_;
    if (holder == nullptr) return true;
    switch (action_) {
      case Action::kRemoveKept:
      case Action::kMoveToOtherWindow:
        holder->SetAutoDestroy(false);
        removed_ = remover->Remove(subject);
        holder->SetAutoDestroy(true);
        if (removed_ && action_ == Action::kMoveToOtherWindow) {
          other_->Root()->Add(subject);
        } else if (removed_) {
          kept_ = subject;
        }
        break;
      case Action::kRemoveDelayedThenNestedLoop:
        removed_ = remover->Remove(subject);
        PumpFor(20);
        break;
      case Action::kRemoveAtOnce:
        holder->SetDelayedDestroy(false);
        removed_ = remover->Remove(subject);
        holder->SetDelayedDestroy(true);
        break;
      default:
        break;
    }
    return true;
  }
  void ActForOwner(CComboUI* owner) { owner_ = owner; }
  bool removed() const { return removed_; }
  CControlUI* kept() const { return kept_; }

 private:
  Action action_;
  HostWindow* other_;
  CComboUI* owner_ = nullptr;
  bool acted_ = false;
  bool removed_ = false;
  CControlUI* kept_ = nullptr;
};

// A box joins a window with its children; the init handler of the first takes it out of the box
// (kept, deleted at once or after a dialog's loop, moved to another window). The children after it
// join all the same: they have the window, are found by name, and an option is in its group.
TEST_F(InOneWindow, ChildrenAfterOneWhoseInitHandlerTookItOutJoinTheWindowAllTheSame) {
  HostWindow* other = OpenWindow(360);
  ASSERT_NE(other, nullptr);
  CPaintManagerUI& manager = window->GetPaintManager();
  for (const Action action : {Action::kRemoveKept, Action::kRemoveAtOnce,
                              Action::kRemoveDelayedThenNestedLoop, Action::kMoveToOtherWindow}) {
    SCOPED_TRACE(NameOf(action));
    InitHandler handler(action, other);
    auto* box = new CVerticalLayoutUI();
    auto* first = new CControlUI();
    first->SetName(L"first");
    first->OnInit += CDelegate<InitHandler>(&handler, &InitHandler::OnInit);
    box->Add(first);
    auto* label = new CControlUI();
    label->SetName(L"second");
    box->Add(label);
    auto* option = new COptionUI();
    option->SetName(L"third");
    option->SetGroup(L"joined");
    box->Add(option);
    ASSERT_TRUE(root->Add(box));
    EXPECT_TRUE(handler.removed());
    EXPECT_EQ(box->GetCount(), 2);
    EXPECT_EQ(label->GetManager(), &manager);
    EXPECT_EQ(option->GetManager(), &manager);
    EXPECT_EQ(manager.FindControl(L"second"), label);
    EXPECT_EQ(manager.FindControl(L"third"), option);
    EXPECT_EQ(manager.FindControl(L"first"), nullptr);
    ASSERT_NE(manager.GetOptionGroup(L"joined"), nullptr);
    EXPECT_EQ(manager.GetOptionGroup(L"joined")->GetSize(), 1);
    if (action == Action::kMoveToOtherWindow) {
      EXPECT_EQ(other->GetPaintManager().FindControl(L"first"), first);
    }
    delete handler.kept();
    root->Remove(box);
    PumpFor(10);
  }
  if (::IsWindow(other->GetHWND())) ::DestroyWindow(other->GetHWND());
  PumpFor(10);
}

// Where the init handler of a child joining a box takes the box: to another window, out of every
// window (kept), or out and back into the same place.
enum class BoxGoes { kToOtherWindow, kOutOfEveryWindow, kBackWhereItWas, kAwayAndItsWindowEnds };

class MoveBoxOnInit {
 public:
  MoveBoxOnInit(BoxGoes where, CContainerUI* box, CContainerUI* other_root)
      : where_(where), box_(box), other_root_(other_root) {}
  bool OnInit(void*) {
    if (acted_) return true;
    acted_ = true;
    auto* holder = static_cast<CContainerUI*>(box_->GetParent());
    holder->SetAutoDestroy(false);
    holder->Remove(box_);
    holder->SetAutoDestroy(true);
    if (where_ == BoxGoes::kToOtherWindow || where_ == BoxGoes::kAwayAndItsWindowEnds) {
      other_root_->Add(box_);
    }
    if (where_ == BoxGoes::kBackWhereItWas) holder->Add(box_);
    if (where_ == BoxGoes::kAwayAndItsWindowEnds) ::DestroyWindow(holder->GetManager()->GetPaintWindow());
    return true;
  }

 private:
  BoxGoes where_;
  CContainerUI* box_;
  CContainerUI* other_root_;
  bool acted_ = false;
};

// A child that joins a box is set up for the box's window before it is in the box's list, so a
// handler that takes the box elsewhere then does not take the child along. The child follows the
// box: it and its subtree have the box's window (none for a kept box), which finds their names and
// holds their option groups, while the window the box left holds nothing of them; that window
// ends first, and the child still reaches only what is alive. Should the window the child was set
// up for end in the handler, the child is refused and holds nothing of it.
TEST_F(InOneWindow, AChildWhoseInitHandlerMovesTheBoxItJoinsFollowsTheBox) {
  const struct {
    const char* name;
    BoxGoes where;
  } cases[] = {
      {"to another window", BoxGoes::kToOtherWindow},
      {"out of every window", BoxGoes::kOutOfEveryWindow},
      {"out and back where it was", BoxGoes::kBackWhereItWas},
      {"to another window, ending the first", BoxGoes::kAwayAndItsWindowEnds},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostWindow* first = OpenWindow(360);
    HostWindow* other = OpenWindow(380);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    auto* box = new CVerticalLayoutUI();
    ASSERT_TRUE(first->Root()->Add(box));
    MoveBoxOnInit mover(c.where, box, other->Root());
    auto* child = new CVerticalLayoutUI();
    child->SetName(L"child");
    child->OnInit += CDelegate<MoveBoxOnInit>(&mover, &MoveBoxOnInit::OnInit);
    auto* option = new COptionUI();
    option->SetName(L"grandchild");
    option->SetGroup(L"followed");
    child->Add(option);

    const HWND first_hwnd = first->GetHWND();
    if (c.where == BoxGoes::kAwayAndItsWindowEnds) {
      EXPECT_FALSE(box->Add(child));
      EXPECT_FALSE(::IsWindow(first_hwnd));
      EXPECT_EQ(box->GetCount(), 0);
      EXPECT_EQ(child->GetManager(), nullptr);
      EXPECT_EQ(child->GetParent(), nullptr);
      EXPECT_EQ(option->GetManager(), nullptr);
      delete child;
      ::DestroyWindow(other->GetHWND());
      PumpFor(10);
      continue;
    }
    ASSERT_TRUE(box->Add(child));
    CPaintManagerUI* home = c.where == BoxGoes::kToOtherWindow      ? &other->GetPaintManager()
                            : c.where == BoxGoes::kOutOfEveryWindow ? nullptr
                                                                    : &first->GetPaintManager();
    CPaintManagerUI* left = c.where == BoxGoes::kBackWhereItWas ? nullptr : &first->GetPaintManager();
    EXPECT_EQ(box->GetManager(), home);
    EXPECT_EQ(box->GetItemIndex(child), 0);
    EXPECT_EQ(child->GetParent(), box);
    EXPECT_EQ(child->GetManager(), home);
    EXPECT_EQ(option->GetManager(), home);
    if (home != nullptr) {
      EXPECT_EQ(home->FindControl(L"grandchild"), option);
      ASSERT_NE(home->GetOptionGroup(L"followed"), nullptr);
      EXPECT_EQ(home->GetOptionGroup(L"followed")->GetSize(), 1);
    }
    if (left != nullptr) {
      EXPECT_EQ(left->FindControl(L"grandchild"), nullptr);
      EXPECT_EQ(left->FindControl(L"child"), nullptr);
      const CUIPtrArray* group = left->GetOptionGroup(L"followed");
      EXPECT_TRUE(group == nullptr || group->GetSize() == 0);
    }
    ::DestroyWindow(first->GetHWND());
    PumpFor(10);
    if (c.where == BoxGoes::kOutOfEveryWindow) {
      delete box;
    } else if (c.where == BoxGoes::kToOtherWindow) {
      // A bar the child turns on takes its styles from the child's window.
      child->EnableScrollBar(true, true);
      EXPECT_EQ(child->GetVerticalScrollBar()->GetManager(), &other->GetPaintManager());
    }
    ::DestroyWindow(other->GetHWND());
    PumpFor(10);
  }
}

// Runs the given action once, from the first call.
class OnceOnCall {
 public:
  explicit OnceOnCall(std::function<void()> action) : action_(std::move(action)) {}
  bool OnCall(void*) {
    if (action_) std::exchange(action_, nullptr)();
    return true;
  }

 private:
  std::function<void()> action_;
};

// A box's bars are given its window after its children, and their init handlers may take the box
// to another window or turn a bar on (made for the window the box had until then). Wherever the
// box ends, it and both its bars have that window, and the box has its parent there.
TEST_F(InOneWindow, ABoxWhoseBarsInitHandlerMovesItOrTurnsABarOnEndsWholeInOneWindow) {
  HostWindow* other = OpenWindow(360);
  ASSERT_NE(other, nullptr);
  {
    SCOPED_TRACE("the vertical bar's handler moves the box to another window");
    auto* box = new CVerticalLayoutUI();
    box->EnableScrollBar(true, true);
    OnceOnCall mover([&] {
      root->SetAutoDestroy(false);
      root->Remove(box);
      root->SetAutoDestroy(true);
      other->Root()->Add(box);
    });
    box->GetVerticalScrollBar()->OnInit += CDelegate<OnceOnCall>(&mover, &OnceOnCall::OnCall);
    root->Add(box);
    EXPECT_EQ(box->GetManager(), &other->GetPaintManager());
    EXPECT_EQ(box->GetParent(), other->Root());
    EXPECT_EQ(box->GetVerticalScrollBar()->GetManager(), &other->GetPaintManager());
    EXPECT_EQ(box->GetHorizontalScrollBar()->GetManager(), &other->GetPaintManager());
  }
  {
    SCOPED_TRACE("the horizontal bar's handler turns the vertical one on");
    auto* box = new CVerticalLayoutUI();
    box->EnableScrollBar(false, true);
    OnceOnCall turner([&] { box->EnableScrollBar(true, true); });
    box->GetHorizontalScrollBar()->OnInit += CDelegate<OnceOnCall>(&turner, &OnceOnCall::OnCall);
    root->Add(box);
    EXPECT_EQ(box->GetManager(), &window->GetPaintManager());
    ASSERT_NE(box->GetVerticalScrollBar(), nullptr);
    EXPECT_EQ(box->GetVerticalScrollBar()->GetManager(), &window->GetPaintManager());
  }
  ::DestroyWindow(other->GetHWND());
  PumpFor(10);
}

// A menu item's size handler that takes the item to another window while its sub-items stand
// aside: the sub-items follow it there, and keep nothing of the first window once that ends.
TEST_F(InOneWindow, AMenuItemMovedByItsSizeHandlerTakesItsSubItemsAlong) {
  HostWindow* other = OpenWindow(360);
  ASSERT_NE(other, nullptr);
  Paint(hwnd);
  auto* menu = new CMenuUI();
  menu->SetFixedHeight(100);
  root->Add(menu);
  auto* item = new CMenuElementUI();
  item->Add(new CControlUI());  // its own child
  auto* sub_item = new CMenuElementUI();
  item->Add(sub_item);
  menu->Add(item);
  static_cast<CContainerUI*>(menu->GetList())->SetAutoDestroy(false);  // rows removed are kept
  OnceOnCall mover([&] {
    menu->Remove(item);
    other->Root()->Add(item);
  });
  item->OnSize += CDelegate<OnceOnCall>(&mover, &OnceOnCall::OnCall);
  root->SetPos(root->GetPos(), false);
  ASSERT_EQ(item->GetManager(), &other->GetPaintManager());
  EXPECT_EQ(sub_item->GetParent(), item);
  EXPECT_EQ(sub_item->GetManager(), &other->GetPaintManager());
  Close();
  EXPECT_EQ(sub_item->GetManager(), &other->GetPaintManager());
  Paint(other->GetHWND());
  ::DestroyWindow(other->GetHWND());
  PumpFor(10);
}

// A combo that leaves its window while its drop-down is open takes its rows home first; a row's
// size handler there may give the combo another place (here: another window). That placement
// holds: the combo and its rows have that window and the combo its parent there.
TEST_F(InOneWindow, AComboThatARowsSizeHandlerMovesWhileItLeavesWithItsDropDownOpenStaysMoved) {
  HostWindow* other = OpenWindow(360);
  ASSERT_NE(other, nullptr);
  auto* combo = Place(root, new CComboUI(), 24);
  CControlUI* rows[2] = {};
  for (CControlUI*& row : rows) {
    row = new CListLabelElementUI();
    row->SetText(L"row");
    combo->Add(row);
  }
  Paint(hwnd);
  ASSERT_TRUE(combo->Activate());
  ASSERT_NE(combo->GetDropDown(), nullptr);
  // Acts in the row's size event while the combo is out of the list but still leaving.
  OnceOnCall mover([&] { other->Root()->Add(combo); });
  struct WhileLeaving {
    CContainerUI* root;
    CComboUI* combo;
    OnceOnCall* mover;
    bool OnSize(void* param) {
      return root->GetItemIndex(combo) >= 0 || combo->GetParent() != root || mover->OnCall(param);
    }
  } while_leaving{root, combo, &mover};
  rows[0]->OnSize += CDelegate<WhileLeaving>(&while_leaving, &WhileLeaving::OnSize);
  root->SetAutoDestroy(false);
  root->Remove(combo);
  root->SetAutoDestroy(true);
  EXPECT_EQ(combo->GetDropDown(), nullptr);
  EXPECT_EQ(combo->GetManager(), &other->GetPaintManager());
  EXPECT_EQ(combo->GetParent(), other->Root());
  for (CControlUI* row : rows) {
    EXPECT_EQ(row->GetParent(), combo);
    EXPECT_EQ(row->GetManager(), &other->GetPaintManager());
  }
  ::DestroyWindow(other->GetHWND());
  PumpFor(10);
}

// A combo that leaves its window with its drop-down open (deleted, or taken out and kept) takes its
// rows home first, and lays them out there; a row's size handler may end the window, whose manager
// then dies while the combo is still leaving it. What the row lays out after that holds nothing of
// the dead window, and a kept combo is the caller's, out of every window.
TEST_F(InOneWindow, AComboLeavingWithItsDropDownOpenWhoseRowEndsTheWindowLeavesNothingOfIt) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "removed and kept" : "deleted");
    HostWindow* doomed = OpenWindow(360);
    ASSERT_NE(doomed, nullptr);
    const HWND doomed_hwnd = doomed->GetHWND();
    CContainerUI* holder = doomed->Root();
    auto* combo = Place(holder, new CComboUI(), 24);
    auto* row = new CHorizontalLayoutUI();
    auto* inside = new CControlUI();
    auto* after = new CControlUI();
    row->Add(inside);
    row->Add(after);
    combo->Add(row);
    Paint(doomed_hwnd);
    ASSERT_TRUE(combo->Activate());
    ASSERT_NE(combo->GetDropDown(), nullptr);
    OnceOnCall ender([&] { ::DestroyWindow(doomed_hwnd); });
    inside->OnSize += CDelegate<OnceOnCall>(&ender, &OnceOnCall::OnCall);
    // What the control placed after the one whose handler ended the window holds then.
    struct Recorder {
      CControlUI* control;
      HWND window;
      CPaintManagerUI* held = nullptr;
      bool OnSize(void*) {
        if (!::IsWindow(window)) held = control->GetManager();
        return true;
      }
    } recorder{after, doomed_hwnd};
    after->OnSize += CDelegate<Recorder>(&recorder, &Recorder::OnSize);
    holder->SetAutoDestroy(!keep);
    holder->SetDelayedDestroy(false);
    holder->Remove(combo);
    EXPECT_FALSE(::IsWindow(doomed_hwnd));
    EXPECT_EQ(recorder.held, nullptr);
    if (keep) {
      EXPECT_EQ(combo->GetManager(), nullptr);
      EXPECT_EQ(combo->GetParent(), nullptr);
      EXPECT_EQ(combo->GetDropDown(), nullptr);
      for (CControlUI* control : {static_cast<CControlUI*>(row), inside, after}) {
        EXPECT_EQ(control->GetManager(), nullptr);
      }
      delete combo;
    }
    PumpFor(10);
  }
}

// A combo's drop-down borrows the rows, which are set up for its window as they come; a row whose
// init handler takes it out of the combo there (kept, deleted at once, after a dialog's loop)
// leaves the combo for good, and the drop-down shows, and gives back, only the combo's rows.
TEST_F(InOneWindow, ARowWhoseInitHandlerTakesItOutWhileTheDropDownBorrowsItLeavesTheCombo) {
  for (const Action action : {Action::kRemoveKept, Action::kRemoveAtOnce,
                              Action::kRemoveDelayedThenNestedLoop}) {
    SCOPED_TRACE(NameOf(action));
    auto* combo = Place(root, new CComboUI(), 24);
    CControlUI* rows[3] = {};
    for (int i = 0; i < 3; ++i) {
      rows[i] = new CListLabelElementUI();
      rows[i]->SetText(L"row");
      combo->Add(rows[i]);
    }
    Paint(hwnd);
    InitHandler handler(action, nullptr);
    handler.ActForOwner(combo);
    rows[1]->OnInit += CDelegate<InitHandler>(&handler, &InitHandler::OnInit);
    ASSERT_TRUE(combo->Activate());
    EXPECT_TRUE(handler.removed());
    EXPECT_EQ(combo->GetCount(), 2);
    ASSERT_NE(combo->GetDropDown(), nullptr);
    CVerticalLayoutUI* shown = combo->GetDropDown()->GetLayout();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetCount(), 2);
    EXPECT_EQ(shown->GetItemIndex(rows[0]), 0);
    EXPECT_EQ(shown->GetItemIndex(rows[2]), 1);
    HWND popup = combo->GetDropDown()->GetHWND();
    ::SendMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(popup); }, 2000));
    EXPECT_EQ(rows[0]->GetParent(), combo);
    EXPECT_EQ(rows[2]->GetParent(), combo);
    EXPECT_EQ(rows[2]->GetManager(), &window->GetPaintManager());
    delete handler.kept();
    root->Remove(combo);
    PumpFor(10);
  }
}

}  // namespace

namespace {

// Closes the combo's drop-down from the init handler of a control in a row, while the drop-down
// borrows the row, and runs a dialog's loop in which the closing happens.
class CloseDropDownOnInit {
 public:
  CloseDropDownOnInit(CComboUI* combo, CPaintManagerUI* home) : combo_(combo), home_(home) {}
  bool OnInit(void* param) {
    auto* control = static_cast<CControlUI*>(param);
    if (acted_ || control->GetManager() == home_ || combo_->GetDropDown() == nullptr) return true;
    acted_ = true;
    ::PostMessageW(combo_->GetDropDown()->GetHWND(), WM_CLOSE, 0, 0);
    PumpFor(30);
    return true;
  }
  bool acted() const { return acted_; }

 private:
  CComboUI* combo_;
  CPaintManagerUI* home_;
  bool acted_ = false;
};

// The drop-down closes, and gives the rows back, while a row is still being set up for it: the
// row stays given back, and nothing of it keeps the closed drop-down's window.
TEST_F(InOneWindow, ARowGivenBackWhileTheDropDownStillSetsItUpStaysWithTheCombo) {
  CPaintManagerUI& home = window->GetPaintManager();
  auto* combo = Place(root, new CComboUI(), 24);
  auto* row = new CListContainerElementUI();
  auto* inside = new CControlUI();
  auto* after = new CControlUI();
  row->Add(inside);
  row->Add(after);
  combo->Add(row);
  combo->Add(new CListLabelElementUI());
  Paint(hwnd);
  CloseDropDownOnInit closer(combo, &home);
  inside->OnInit += CDelegate<CloseDropDownOnInit>(&closer, &CloseDropDownOnInit::OnInit);
  combo->Activate();
  PumpFor(30);
  EXPECT_TRUE(closer.acted());
  EXPECT_EQ(combo->GetDropDown(), nullptr);
  for (CControlUI* control : {static_cast<CControlUI*>(row), inside, after, combo->GetItemAt(1)}) {
    EXPECT_EQ(control->GetManager(), &home);
  }
  EXPECT_EQ(row->GetParent(), combo);
  EXPECT_EQ(inside->GetParent(), row);
}

}  // namespace

namespace {

// Destroys the window when the focused control hears of the window's new size.
class DestroyOnWindowSize {
 public:
  explicit DestroyOnWindowSize(HWND hwnd) : hwnd_(hwnd) {}
  bool OnEvent(void* param) {
    if (static_cast<TUIEvent*>(param)->type == UIEVENT_WINDOWSIZE && ::IsWindow(hwnd_)) {
      ::DestroyWindow(hwnd_);
    }
    return true;
  }

 private:
  HWND hwnd_;
};

// A new scale resizes the window, whose size event reaches the focused control; a handler that
// destroys the window there deletes the manager, which then goes no further.
TEST(HandlerChangesTree, AScaleChangeWhoseSizeEventDestroysTheWindowEndsThere) {
  HostWindow* window = OpenWindow(20);
  ASSERT_NE(window, nullptr);
  HWND hwnd = window->GetHWND();
  auto* button = Place(window->Root(), new CButtonUI(), 30);
  Paint(hwnd);
  button->SetFocus();
  DestroyOnWindowSize destroyer(hwnd);
  button->OnEvent += CDelegate<DestroyOnWindowSize>(&destroyer, &DestroyOnWindowSize::OnEvent);
  window->GetPaintManager().SetDPI(144);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_TRUE(HostWindow::Untouched()) << "the deleted manager went on with the new scale";
  HostWindow::FreeAll();
}

}  // namespace

namespace {

// Deletes the control at once from its box when it loses the focus.
class DeleteOnKillFocus {
 public:
  DeleteOnKillFocus(CContainerUI* box, CControlUI* control) : box_(box), control_(control) {}
  bool OnEvent(void* param) {
    if (static_cast<TUIEvent*>(param)->type != UIEVENT_KILLFOCUS || deleted_) return true;
    deleted_ = true;
    box_->SetDelayedDestroy(false);
    box_->Remove(control_);
    box_->SetDelayedDestroy(true);
    return true;
  }
  bool deleted() const { return deleted_; }

 private:
  CContainerUI* box_;
  CControlUI* control_;
  bool deleted_ = false;
};

// A field whose native window is open hears of the window's new size and gives the focus back to
// that window, which first takes it from the field; a kill-focus handler that deletes the field
// ends the size event there.
TEST_F(InOneWindow, AFieldDeletedAsTheWindowSizeMovesItsFocusHandlesTheSizeNoFurther) {
  auto* field = Place(root, new Poisoned<CHotKeyUI>(), 30);
  Paint(hwnd);
  // The window system may still be settling the window's activation and take the focus back
  // once, closing the native window on its kill focus: the focus is given again until it holds.
  for (int attempt = 0; attempt < 5 && field->GetNativeWindow() == nullptr; ++attempt) {
    window->GetPaintManager().SetFocus(nullptr);
    field->SetFocus();
    PumpFor(50);
  }
  ASSERT_NE(field->GetNativeWindow(), nullptr);
  DeleteOnKillFocus deleter(root, field);
  field->OnEvent += CDelegate<DeleteOnKillFocus>(&deleter, &DeleteOnKillFocus::OnEvent);
  ::SetWindowPos(hwnd, nullptr, 0, 0, 300, 240, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpFor(20);
  EXPECT_TRUE(deleter.deleted());
  EXPECT_TRUE(Poisoned<CHotKeyUI>::Untouched()) << "the deleted field went on with the size event";
  Close();
  Poisoned<CHotKeyUI>::FreeAll();
}

}  // namespace

namespace {

// Deletes a control at once from its parent, or destroys the window when `victim` is null, from a
// size or init handler or from the window size event; once.
class ActOnCall {
  CContainerUI* parent_;
  CControlUI* victim_;

 public:
  ActOnCall(CContainerUI* parent, CControlUI* victim, HWND hwnd)
      : parent_(parent), victim_(victim), hwnd_(hwnd) {}
  bool OnCall(void*) {
    Act();
    return true;
  }
  bool OnWindowSize(void* param) {
    if (static_cast<TUIEvent*>(param)->type == UIEVENT_WINDOWSIZE) Act();
    return true;
  }
  bool acted = false;
  HWND hwnd_;

 protected:
  void Act() {
    if (acted) return;
    acted = true;
    if (victim_ == nullptr) {
      ::DestroyWindow(hwnd_);
      return;
    }
    parent_->SetDelayedDestroy(false);
    parent_->Remove(victim_);
    parent_->SetDelayedDestroy(true);
  }
};

// The same when a notification of the given type arrives.
class ActOnNotification : public INotifyUI, public ActOnCall {
 public:
  ActOnNotification(const wchar_t* type, CContainerUI* parent, CControlUI* victim, HWND hwnd)
      : ActOnCall(parent, victim, hwnd), type_(type) {}
  void Notify(TUINotification& msg) override {
    if (msg.type == type_) Act();
  }

 private:
  const wchar_t* type_;
};

// A window whose skin holds a control with the init handler given, which runs while the window is
// being created.
ActOnCall* g_creation_handler = nullptr;
class InitHandledWindowBase : public HostWindowBase {
 public:
  const wchar_t* GetWindowClassName() const override { return L"VellumInitHandledWindowTest"; }
  const wchar_t* GetSkinFile() override {
    return L"<Window><VerticalLayout><Handled/></VerticalLayout></Window>";
  }
  void InitWindow() override { ++initialised; }
  CControlUI* CreateControl(const wchar_t* class_name) override {
    if (_wcsicmp(class_name, L"Handled") != 0) return nullptr;
    g_creation_handler->hwnd_ = hwnd_;
    auto* control = new CControlUI();
    control->OnInit += CDelegate<ActOnCall>(g_creation_handler, &ActOnCall::OnCall);
    return control;
  }
  int initialised = 0;
};
using InitHandledWindow = Poisoned<InitHandledWindowBase>;

// A window whose handler of an application message destroys it and leaves the message unhandled.
constexpr UINT kEndMessage = WM_APP + 7;
class EndedByItsHandlerWindowBase : public HostWindowBase {
 public:
  const wchar_t* GetWindowClassName() const override { return L"VellumEndedByItsHandlerTest"; }
  LRESULT HandleCustomMessage(UINT message, WPARAM, LPARAM, BOOL& handled) override {
    if (message == kEndMessage) ::DestroyWindow(hwnd_);
    handled = FALSE;
    return 0;
  }
};
using EndedByItsHandlerWindow = Poisoned<EndedByItsHandlerWindowBase>;

// A call into the framework whose own handler deletes the control it works on, or destroys the
// window: the framework touches neither again. Each case says whether its handler acted and
// whether the deleted memory stayed untouched.
struct CoreCallOut {
  const char* what;
  std::pair<bool, bool> (*run)(HostWindow* window);
};

std::pair<bool, bool> ScrollBarScrollDeletesIt(HostWindow* window) {
  CContainerUI* root = window->Root();
  auto* bar = Place(root, new Poisoned<CScrollBarUI>(), 120);
  bar->SetScrollRange(100);
  root->SetPos(root->GetPos(), false);
  ActOnNotification handler(L"scroll", root, bar, nullptr);
  window->GetPaintManager().AddNotifier(&handler);
  TUIEvent event;
  event.type = UIEVENT_BUTTONDOWN;
  event.sender = bar;
  const RECT pos = bar->GetPos();
  event.mouse_point = POINT{(pos.left + pos.right) / 2, pos.bottom - 20};  // the track
  bar->Event(event);
  window->GetPaintManager().RemoveNotifier(&handler);
  return {handler.acted, Poisoned<CScrollBarUI>::Untouched()};
}

std::pair<bool, bool> BoundTabSelectDeletesTheOption(HostWindow* window) {
  CContainerUI* root = window->Root();
  auto* option = Place(root, new Poisoned<COptionUI>(), 30);
  option->BindTabLayoutName(L"tabs");
  option->BindTabIndex(1);
  auto* tabs = Place(root, new CTabLayoutUI(), 60);
  tabs->SetName(L"tabs");
  tabs->Add(new CControlUI());
  tabs->Add(new CControlUI());
  root->SetPos(root->GetPos(), false);
  ActOnNotification handler(L"tabselect", root, option, nullptr);
  window->GetPaintManager().AddNotifier(&handler);
  option->Activate();
  window->GetPaintManager().RemoveNotifier(&handler);
  return {handler.acted, Poisoned<COptionUI>::Untouched()};
}

std::pair<bool, bool> ScrolledBoxDeletedByItsBarsSizeHandler(HostWindow* window) {
  CContainerUI* root = window->Root();
  auto* box = Place(root, new Poisoned<CVerticalLayoutUI>(), 100);
  box->EnableScrollBar(true, false);
  Place(box, new CControlUI(), 400);
  root->SetPos(root->GetPos(), false);
  ActOnCall handler(root, box, nullptr);
  box->GetVerticalScrollBar()->OnSize += CDelegate<ActOnCall>(&handler, &ActOnCall::OnCall);
  box->LineDown();
  return {handler.acted, Poisoned<CVerticalLayoutUI>::Untouched()};
}

std::pair<bool, bool> BoxJoiningWhoseBarsInitHandlerDeletesIt(HostWindow* window) {
  // The box joins with the holder it is in, which its bar's handler deletes it from.
  auto* holder = new CVerticalLayoutUI();
  auto* box = new Poisoned<CVerticalLayoutUI>();
  box->EnableScrollBar(true, true);
  holder->Add(box);
  ActOnCall handler(holder, box, nullptr);
  box->GetVerticalScrollBar()->OnInit += CDelegate<ActOnCall>(&handler, &ActOnCall::OnCall);
  window->Root()->Add(holder);
  return {handler.acted, Poisoned<CVerticalLayoutUI>::Untouched()};
}

std::pair<bool, bool> AttributeListHidingTheFocusDeletesIt(HostWindow* window) {
  CContainerUI* root = window->Root();
  auto* button = Place(root, new Poisoned<CButtonUI>(), 30);
  root->SetPos(root->GetPos(), false);
  button->SetFocus();
  ActOnNotification handler(L"killfocus", root, button, nullptr);
  window->GetPaintManager().AddNotifier(&handler);
  button->ApplyAttributeList(L"visible=\"false\" text=\"after\"");
  window->GetPaintManager().RemoveNotifier(&handler);
  return {handler.acted, Poisoned<CButtonUI>::Untouched()};
}

std::pair<bool, bool> SelectedIdAttributeDeletesTheTabs(HostWindow* window) {
  CContainerUI* root = window->Root();
  auto* tabs = Place(root, new Poisoned<CTabLayoutUI>(), 100);
  tabs->Add(new CControlUI());
  tabs->Add(new CControlUI());
  root->SetPos(root->GetPos(), false);
  ActOnNotification handler(L"tabselect", root, tabs, nullptr);
  window->GetPaintManager().AddNotifier(&handler);
  tabs->SetAttribute(L"selectedid", L"1");
  window->GetPaintManager().RemoveNotifier(&handler);
  return {handler.acted, Poisoned<CTabLayoutUI>::Untouched()};
}

std::pair<bool, bool> RestoreWhoseSizeEventEndsTheWindow(HostWindow* window) {
  HWND hwnd = window->GetHWND();
  auto* button = Place(window->Root(), new CButtonUI(), 30);
  ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  PumpFor(50);
  button->SetFocus();
  ActOnCall handler(nullptr, nullptr, hwnd);
  button->OnEvent += CDelegate<ActOnCall>(&handler, &ActOnCall::OnWindowSize);
  ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  return {handler.acted, HostWindow::Untouched()};
}

std::pair<bool, bool> NewRootWhoseOldFocusEndsTheWindow(HostWindow* window) {
  auto* button = Place(window->Root(), new CButtonUI(), 30);
  button->SetFocus();
  ActOnNotification handler(L"killfocus", nullptr, nullptr, window->GetHWND());
  window->GetPaintManager().AddNotifier(&handler);
  auto* next_root = new CVerticalLayoutUI();
  const bool taken = window->GetPaintManager().AttachRootControl(next_root);
  // Not taken by the window that ended: still the caller's.
  if (!taken) delete next_root;
  return {handler.acted && !taken, HostWindow::Untouched()};
}

std::pair<bool, bool> CreationWhoseInitHandlerEndsTheWindow(HostWindow*) {
  ActOnCall handler(nullptr, nullptr, nullptr);
  g_creation_handler = &handler;
  auto* window = new InitHandledWindow();
  const HWND created = window->Create(nullptr, L"ended", WS_POPUP | WS_VISIBLE, 0, 20, 40, 200, 100);
  g_creation_handler = nullptr;
  const bool untouched = InitHandledWindow::Untouched();
  InitHandledWindow::FreeAll();
  return {handler.acted && created == nullptr, untouched};
}

std::pair<bool, bool> MessageLeftUnhandledByTheHandlerThatEndedTheWindow(HostWindow*) {
  auto* window = new EndedByItsHandlerWindow();
  const HWND hwnd = window->Create(nullptr, L"ended", WS_POPUP | WS_VISIBLE, 0, 20, 40, 200, 100);
  if (hwnd != nullptr) ::SendMessageW(hwnd, kEndMessage, 0, 0);
  const bool ended = hwnd != nullptr && !::IsWindow(hwnd);
  const bool untouched = EndedByItsHandlerWindow::Untouched();
  EndedByItsHandlerWindow::FreeAll();
  return {ended, untouched};
}

// Destroys another window as its own window gains the focus.
class EndOnFocus : public IMessageFilterUI {
 public:
  explicit EndOnFocus(HWND victim) : victim_(victim) {}
  LRESULT MessageHandler(UINT message, WPARAM, LPARAM, bool&) override {
    if (message == WM_SETFOCUS && !acted) {
      acted = true;
      ::DestroyWindow(victim_);
    }
    return 0;
  }
  bool acted = false;

 private:
  HWND victim_;
};

// A window closing while it is active hands the focus to its owner, whose focus handler ends the
// closing window.
std::pair<bool, bool> CloseWhoseOwnersFocusEndsTheWindow(HostWindow* window) {
  auto* closing = new EndedByItsHandlerWindow();
  const HWND hwnd = closing->Create(window->GetHWND(), L"closing", WS_POPUP | WS_VISIBLE, 0, 40, 60,
                                    120, 80);
  if (hwnd == nullptr) return {false, true};
  ::SetForegroundWindow(hwnd);
  testing_support::WaitUntil([&] { return ::GetActiveWindow() == hwnd; }, 2000);
  EndOnFocus filter(hwnd);
  window->GetPaintManager().AddMessageFilter(&filter);
  ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
  window->GetPaintManager().RemoveMessageFilter(&filter);
  const bool untouched = EndedByItsHandlerWindow::Untouched();
  EndedByItsHandlerWindow::FreeAll();
  return {filter.acted && !::IsWindow(hwnd), untouched};
}

// No control of the subtree, its scroll bars and tree rows among them, points at a window.
bool NoneAttached(CControlUI* control) {
  if (control->GetManager() != nullptr) return false;
  auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
  for (int i = 0; container != nullptr && i < container->GetCount(); ++i) {
    if (!NoneAttached(container->GetItemAt(i))) return false;
  }
  return true;
}

// The builder attaches each control to the window while it applies the control's attributes, and
// keeps tree nodes attached: an option's "selected" notifies, and the handler ends the window.
std::pair<bool, bool> BuildWhoseOptionSelectionEndsTheWindow(HostWindow* window) {
  ActOnNotification handler(L"selectchanged", nullptr, nullptr, window->GetHWND());
  window->GetPaintManager().AddNotifier(&handler);
  CSkinBuilder builder;
  CControlUI* built = builder.Create(
      L"<Window><VerticalLayout><TreeView><TreeNode/></TreeView><Option selected=\"true\"/>"
      L"<Button text=\"after\"/></VerticalLayout></Window>",
      nullptr, nullptr, &window->GetPaintManager(), nullptr);
  // Still the caller's, attached to no window: deleting it reaches nothing of the one that went.
  const bool detached = built != nullptr && NoneAttached(built);
  delete built;
  return {handler.acted && detached, HostWindow::Untouched()};
}

// The same built into the window's root: the option goes with the window.
std::pair<bool, bool> BuildIntoTheWindowWhoseOptionSelectionEndsIt(HostWindow* window) {
  ActOnNotification handler(L"selectchanged", nullptr, nullptr, window->GetHWND());
  window->GetPaintManager().AddNotifier(&handler);
  CSkinBuilder builder;
  CControlUI* built =
      builder.Create(L"<Window><Option selected=\"true\"/><Button/></Window>", nullptr, nullptr,
                     &window->GetPaintManager(), window->Root());
  return {handler.acted && built == nullptr, HostWindow::Untouched()};
}

TEST(HandlerChangesTree, CoreCallOutsWhoseHandlerDeletesTheirSubjectGoNoFurther) {
  const CoreCallOut cases[] = {
      {"a scroll bar's scroll deletes the bar", ScrollBarScrollDeletesIt},
      {"an option's bound tab selection deletes the option", BoundTabSelectDeletesTheOption},
      {"a box scrolled by a line, deleted by its bar's size handler",
       ScrolledBoxDeletedByItsBarsSizeHandler},
      {"a box joining the window, deleted by its bar's init handler",
       BoxJoiningWhoseBarsInitHandlerDeletesIt},
      {"an attribute list hiding the focus, whose kill-focus deletes it",
       AttributeListHidingTheFocusDeletesIt},
      {"a tab layout's selected page attribute, whose tab selection deletes it",
       SelectedIdAttributeDeletesTheTabs},
      {"a restore whose window size event ends the window", RestoreWhoseSizeEventEndsTheWindow},
      {"a new root whose old focus ends the window", NewRootWhoseOldFocusEndsTheWindow},
      {"a window creation whose init handler ends the window", CreationWhoseInitHandlerEndsTheWindow},
      {"a message left unhandled by the handler that ended the window",
       MessageLeftUnhandledByTheHandlerThatEndedTheWindow},
      {"a close whose owner's focus ends the closing window", CloseWhoseOwnersFocusEndsTheWindow},
      {"a skin built for the window, whose option's selection ends the window",
       BuildWhoseOptionSelectionEndsTheWindow},
      {"a skin built into the window, whose option's selection ends the window",
       BuildIntoTheWindowWhoseOptionSelectionEndsIt},
  };
  for (const CoreCallOut& c : cases) {
    SCOPED_TRACE(c.what);
    HostWindow* window = OpenWindow(20);
    ASSERT_NE(window, nullptr);
    HWND hwnd = window->GetHWND();
    Paint(hwnd);
    const std::pair<bool, bool> result = c.run(window);
    EXPECT_TRUE(result.first) << "the handler did not act";
    EXPECT_TRUE(result.second) << "deleted memory was written to";
    if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    PumpFor(10);
    HostWindow::FreeAll();
    Poisoned<CScrollBarUI>::FreeAll();
    Poisoned<COptionUI>::FreeAll();
    Poisoned<CVerticalLayoutUI>::FreeAll();
    Poisoned<CButtonUI>::FreeAll();
    Poisoned<CTabLayoutUI>::FreeAll();
  }
}

}  // namespace

namespace {

// A box hidden while its first child has the focus: that child's kill-focus handler takes it out
// (kept or deleted at once); the children after it are hidden all the same.
TEST_F(InOneWindow, AChildTakenOutAsItsBoxIsHiddenSkipsNoSibling) {
  for (const bool delete_at_once : {false, true}) {
    SCOPED_TRACE(delete_at_once ? "deleted at once" : "kept");
    auto* box = Place(root, new CVerticalLayoutUI(), 90);
    auto* first = Place(box, new CButtonUI(), 30);
    CControlUI* rest[] = {Place(box, new CButtonUI(), 30), Place(box, new CButtonUI(), 30)};
    Paint(hwnd);
    first->SetFocus();
    box->SetAutoDestroy(delete_at_once);
    ActOnNotification handler(L"killfocus", box, first, hwnd);
    window->GetPaintManager().AddNotifier(&handler);
    box->SetVisible(false);
    window->GetPaintManager().RemoveNotifier(&handler);
    EXPECT_TRUE(handler.acted);
    for (CControlUI* sibling : rest) EXPECT_FALSE(sibling->IsVisible());
    if (!delete_at_once) delete first;
    root->Remove(box);
  }
}

}  // namespace

namespace {

// Letting go of the mouse capture sends the window WM_CAPTURECHANGED, where the application's
// handlers run: one that takes a control of the window away (kept, with delayed destruction then
// a nested loop, at once), renames it, moves it or ends the window finds the release stopped
// there, on a button's release, a context menu, a press on an edit and a pressed button removed.
enum class CaptureRelease { kButtonUp, kContextMenu, kEditPress, kPressedButtonRemoved };

const char* NameOf(CaptureRelease where) {
  static const char* const kNames[] = {"ButtonUp", "ContextMenu", "EditPress",
                                       "PressedButtonRemoved"};
  return kNames[static_cast<int>(where)];
}

class CaptureChangedFilter : public IMessageFilterUI {
 public:
  CaptureChangedFilter(Script* script, CControlUI* subject) : script_(script), subject_(subject) {}
  LRESULT MessageHandler(UINT message, WPARAM, LPARAM, bool&) override {
    if (armed && message == WM_CAPTURECHANGED) script_->Act(subject_);
    return 0;
  }
  bool armed = false;

 private:
  Script* script_;
  CControlUI* subject_;
};

class CaptureReleaseTest
    : public testing::TestWithParam<std::tuple<CaptureRelease, Action>> {
 protected:
  void TearDown() override {
    Poisoned<CButtonUI>::FreeAll();
    Poisoned<CEditUI>::FreeAll();
    HostWindow::FreeAll();
  }
};

TEST_P(CaptureReleaseTest, TheReleaseGoesNoFurtherOnceTheCaptureHandlerChangedTheWindow) {
  const CaptureRelease where = std::get<0>(GetParam());
  const Action action = std::get<1>(GetParam());
  HostWindow* window = OpenWindow(20);
  HostWindow* other = OpenWindow(360);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(other, nullptr);
  HWND hwnd = window->GetHWND();
  HWND other_hwnd = other->GetHWND();
  CPaintManagerUI& manager = window->GetPaintManager();
  CContainerUI* root = window->Root();
  auto* button = Place(root, new Poisoned<CButtonUI>(), 40);
  auto* edit = Place(root, new Poisoned<CEditUI>(), 30);
  auto* bystander = Place(root, new Poisoned<CButtonUI>(), 30);
  Paint(hwnd);

  CControlUI* subject = button;
  if (where == CaptureRelease::kEditPress) subject = edit;
  if (where == CaptureRelease::kPressedButtonRemoved) subject = bystander;
  Script script(action, other);
  CaptureChangedFilter filter(&script, subject);
  manager.AddMessageFilter(&filter);
  const LPARAM at_button = CentreOf(button);
  switch (where) {
    case CaptureRelease::kButtonUp:
      ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at_button);
      ASSERT_TRUE(manager.IsCaptured());
      filter.armed = true;
      ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at_button);
      break;
    case CaptureRelease::kContextMenu: {
      ::SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, at_button);
      manager.SetCapture();
      POINT screen{GET_X_LPARAM(at_button), GET_Y_LPARAM(at_button)};
      ::ClientToScreen(hwnd, &screen);
      filter.armed = true;
      ::SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                     MAKELPARAM(screen.x, screen.y));
      break;
    }
    case CaptureRelease::kEditPress: {
      const LPARAM at_edit = CentreOf(edit);
      filter.armed = true;
      ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at_edit);
      if (::IsWindow(hwnd)) ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at_edit);
      break;
    }
    case CaptureRelease::kPressedButtonRemoved:
      ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at_button);
      ASSERT_TRUE(manager.IsCaptured());
      filter.armed = true;
      root->SetDelayedDestroy(false);
      root->Remove(button);
      root->SetDelayedDestroy(true);
      PumpFor(50);
      break;
  }
  ASSERT_TRUE(script.acted());

  if (::IsWindow(hwnd)) {
    filter.armed = false;
    manager.RemoveMessageFilter(&filter);
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, at_button);
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at_button);
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at_button);
    PumpFor(50);
    Paint(hwnd);
    EXPECT_NE(::GetCapture(), hwnd);
    ::DestroyWindow(hwnd);
  }
  ::DestroyWindow(other_hwnd);
  PumpFor(20);
  delete script.kept();
  EXPECT_TRUE(Poisoned<CButtonUI>::Untouched());
  EXPECT_TRUE(Poisoned<CEditUI>::Untouched());
  EXPECT_TRUE(HostWindow::Untouched());
}

INSTANTIATE_TEST_SUITE_P(
    EveryReleaseAndAction, CaptureReleaseTest,
    testing::Combine(testing::Values(CaptureRelease::kButtonUp, CaptureRelease::kContextMenu,
                                     CaptureRelease::kEditPress,
                                     CaptureRelease::kPressedButtonRemoved),
                     testing::Values(Action::kRemoveKept, Action::kRemoveDelayedThenNestedLoop,
                                     Action::kRemoveAtOnce, Action::kRename,
                                     Action::kMoveToOtherWindow, Action::kDestroyWindow)),
    [](const testing::TestParamInfo<std::tuple<CaptureRelease, Action>>& info) {
      return std::string(NameOf(std::get<0>(info.param))) + "_" +
             NameOf(std::get<1>(info.param));
    });

}  // namespace

namespace {

// A box joins a container, and the init handler of the box's first child removes the container's
// parent with delayed destruction and runs a dialog's loop, where the container is deleted. The
// box's later init handlers find it without a parent, and the box is the caller's again, out of
// the window: nothing reads the deleted container.
TEST_F(InOneWindow, ABoxWhoseContainerDiesWhileItJoinsGoesOnWithoutIt) {
  using Box = Poisoned<CVerticalLayoutUI>;
  struct Handlers {
    CContainerUI* root = nullptr;
    CControlUI* outer = nullptr;
    CControlUI* box = nullptr;
    bool outer_died = false;
    bool box_had_parent_late = true;
    bool RemoveOuterThenLoop(void*) {
      root->Remove(outer);
      WaitUntil([this] { return outer_died; }, 2000);
      return true;
    }
    bool OuterDied(void*) {
      outer_died = true;
      return true;
    }
    bool ReadBoxParent(void*) {
      CControlUI* parent = box->GetParent();
      box_had_parent_late = parent != nullptr;
      if (parent != nullptr) parent->GetName();
      return true;
    }
  } handlers;
  auto* outer = Place(root, new Box(), 100);
  auto* target = new Box();
  outer->Add(target);
  Paint(hwnd);
  auto* box = new CVerticalLayoutUI();
  auto* first = new CControlUI();
  auto* second = new CControlUI();
  box->Add(first);
  box->Add(second);
  handlers.root = root;
  handlers.outer = outer;
  handlers.box = box;
  outer->OnDestroy += CDelegate<Handlers>(&handlers, &Handlers::OuterDied);
  first->OnInit += CDelegate<Handlers>(&handlers, &Handlers::RemoveOuterThenLoop);
  second->OnInit += CDelegate<Handlers>(&handlers, &Handlers::ReadBoxParent);

  EXPECT_FALSE(target->Add(box));
  EXPECT_TRUE(handlers.outer_died);
  EXPECT_FALSE(handlers.box_had_parent_late);
  EXPECT_EQ(box->GetParent(), nullptr);
  EXPECT_EQ(box->GetManager(), nullptr);
  delete box;
  Paint(hwnd);
  EXPECT_TRUE(Box::Untouched());
  Close();
  Box::FreeAll();
}

}  // namespace
