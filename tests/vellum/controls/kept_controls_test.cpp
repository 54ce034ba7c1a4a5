// Controls taken out of a container that does not delete them, kept by the program while the window
// they left goes. Each control is first made to reach its manager (a group, a timer, a native
// window, an engine's registrations, an open drop-down, an embedded object), then removed, then its
// window is deleted; afterwards it is either deleted (nothing of the old window may be touched) or
// added into a second window, where it must work as it did in the first.

#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <functional>
#include <string>

#include "common/base/com_ptr.h"
#include "tests/support/ui_input.h"
#include "tests/vellum/controls/activex/test_control.h"
#include "tests/vellum/controls/activex/test_control_module.h"
#include "tests/vellum/controls/gif/gif_fixture.h"
#include "tests/vellum/support/native_host_window.h"
#include "tests/vellum/support/paint_manager_test_tree.h"
#include "vellum/controls/activex/activex.h"
#include "vellum/controls/activex/flash.h"
#include "vellum/controls/activex/web_browser.h"
#include "vellum/controls/animation/fade_button.h"
#include "vellum/controls/color_palette/color_palette.h"
#include "vellum/controls/combo/combo.h"
#include "vellum/controls/combo/combo_wnd.h"
#include "vellum/controls/date_time/date_time.h"
#include "vellum/controls/edit/edit.h"
#include "vellum/controls/gif/gif_anim.h"
#include "vellum/controls/gif/sequence_frame.h"
#include "vellum/controls/hot_key/hot_key.h"
#include "vellum/controls/ip_address/ip_address.h"
#include "vellum/controls/list/list.h"
#include "vellum/controls/list/list_element.h"
#include "vellum/controls/list/list_header.h"
#include "vellum/controls/list_ex/list_ex.h"
#include "vellum/controls/list_ex/list_ex_header_item.h"
#include "vellum/controls/loading/loading.h"
#include "vellum/controls/progress/slider.h"
#include "vellum/controls/rich_edit/rich_edit.h"
#include "vellum/controls/rich_edit/text_host.h"
#include "vellum/controls/ring/ring.h"
#include "vellum/controls/rolling_text/roll_text.h"
#include "vellum/controls/tree/tree_node.h"
#include "vellum/controls/tree/tree_view.h"
#include "vellum/core/base_controls/option.h"
#include "vellum/core/layout/vertical_layout.h"

namespace {

using namespace Vellum;
using testing_support::ManagedWindow;
using testing_support::NotificationLog;
using testing_support::PumpFor;
using testing_support::WaitUntil;

// A shown framework window: a root layout holding a "holder" for the control under test (its
// auto-destroy as asked) and room for the members a case adds beside it.
class TestWindow {
 public:
  // The holder sits inside the root, and the root is attached only after it holds the holder. The
  // notifier is added before the first show, so the log also sees notifications raised while the
  // window first paints.
  explicit TestWindow(bool holder_deletes) : window_(false, 360, 240) {
    root_ = new CVerticalLayoutUI();
    holder_ = new CVerticalLayoutUI();
    // With false, removing the control from the holder leaves it alive for the test to keep. With
    // true, the holder deletes it when it goes.
    holder_->SetAutoDestroy(holder_deletes);
    // A fixed height keeps the holder's size independent of what it holds. Members added later
    // stack below it in the root.
    holder_->SetFixedHeight(60);
    root_->Add(holder_);
    manager().AttachRootControl(root_);
    manager().AddNotifier(&log_);
    window_.ShowAndPaint();
    ::SetForegroundWindow(hwnd());
    // The result is ignored: a window that never comes to the foreground still runs the case, and
    // then its focus and keyboard checks are the ones that fail.
    WaitUntil([&] { return ::GetForegroundWindow() == hwnd(); }, 2000);
    Paint();
  }
  // Runs before the members are destroyed, and log_ is destroyed before window_. Removing it here
  // keeps the manager from holding a pointer to a log that no longer exists while the window tears
  // down.
  ~TestWindow() { manager().RemoveNotifier(&log_); }

  CPaintManagerUI& manager() { return window_.manager(); }
  HWND hwnd() const { return window_.hwnd(); }
  CVerticalLayoutUI* holder() { return holder_; }
  CVerticalLayoutUI* root() { return root_; }
  NotificationLog& log() { return log_; }
  void Paint() {
    // Each pass invalidates the whole client area, paints at once through RDW_UPDATENOW, and pumps
    // for 20 ms so that timers and posted messages run between passes. That is 60 ms of pumping in
    // all.
    for (int i = 0; i < 3; ++i) {
      ::RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      PumpFor(20);
    }
  }
  // A control beside the one under test, owned by the root.
  template <typename T>
  T* AddBeside(T* control) {
    // Controls added here belong to the root, not the holder, so taking the control under test out
    // of the holder never touches them.
    control->SetFixedHeight(24);
    root_->Add(control);
    // Painting gives the new control a position before any click or check relies on it.
    Paint();
    return control;
  }

 private:
  // Declared first, so it is destroyed after the root, the holder and the log that point into it.
  ManagedWindow window_;
  CVerticalLayoutUI* root_ = nullptr;
  CVerticalLayoutUI* holder_ = nullptr;
  NotificationLog log_;
};

// Files the cases load, made once.
struct Files {
  // An 8 by 6 GIF with three frames of different colours, made once per fixture. The file lasts as
  // long as the fixture, which outlives every window in a test.
  testing_support::TempFile gif{L"kept_controls.gif",
                                testing_support::EncodeGif(8, 6, {{0xFF0000, 5}, {0x00FF00, 5}, {0x0000FF, 5}})};
};

// StringFromGUID2 writes the braced text form of the class id, 39 characters with the terminator,
// so 64 leaves room to spare.
std::wstring ClassIdText(test_control::Kind kind) {
  wchar_t text[64] = {};
  ::StringFromGUID2(test_control::ClassId(kind), text, 64);
  return text;
}

// Takes one reading, then waits for a different one. A value that never changes makes WaitUntil
// time out, by default after 2000 ms, and the call returns false. For example, a frame counter
// read as "0" passes once it shows "1".
bool Changes(const std::function<std::wstring()>& read, DWORD timeout_ms = 2000) {
  const std::wstring first = read();
  return WaitUntil([&] { return read() != first; }, timeout_ms);
}

// ---- The steps the cases share ---------------------------------------------------------------

// A control into the holder (the default) or out of it again.
void PutInHolder(TestWindow& w, CControlUI* control) {
  // 30 pixels fits inside the holder's fixed 60.
  control->SetFixedHeight(30);
  // An ASSERT in a void helper returns only from the helper. The caller carries on, which is why
  // the case loops check HasFatalFailure.
  ASSERT_TRUE(w.holder()->Add(control));
  w.Paint();
}
void TakeFromHolder(TestWindow& w, CControlUI* control) { ASSERT_TRUE(w.holder()->Remove(control)); }

// Two members of the same group: selecting one leaves the other unselected, both ways.
void ExpectExclusive(COptionUI* one, COptionUI* other) {
  // Checked in both directions: a group that only cleared one way would still pass the first half.
  one->Selected(true);
  EXPECT_TRUE(one->IsSelected());
  EXPECT_FALSE(other->IsSelected());
  other->Selected(true);
  EXPECT_FALSE(one->IsSelected());
  EXPECT_TRUE(other->IsSelected());
}
// A member of the kept control's group in this window: the group is this window's alone.
template <typename T>
void GroupWithMember(TestWindow& w, CControlUI* control) {
  // The new member carries the group name "kept", the same as the kept control's. Because the
  // member exists only in this window, exclusivity here proves the control's group is registered
  // with this window's manager.
  auto* member = w.AddBeside(new T());
  member->SetGroup(L"kept");
  // The static_cast to COptionUI also serves CCheckBoxUI. The call compiles for both members, so
  // CCheckBoxUI converts to COptionUI.
  ExpectExclusive(static_cast<COptionUI*>(control), member);
}

// A native window over the control once it has the focus, a child of that window's paint window.
template <typename T>
HWND FocusNative(TestWindow& w, CControlUI* control) {
  auto* hosting = static_cast<T*>(control);
  // Focus is given through the manager, as a tab or a click would give it. The native window may
  // appear only after messages are pumped, hence the wait below.
  w.manager().SetFocus(hosting);
  // The result is ignored: after 2000 ms the getter is read anyway, and a missing window returns
  // null for the caller to assert on.
  WaitUntil([&] { return hosting->GetNativeWindow() != nullptr; }, 2000);
  return hosting->GetNativeWindow();
}
template <typename T>
void NativeInWindow(TestWindow& w, CControlUI* control) {
  HWND native = FocusNative<T>(w, control);
  ASSERT_NE(native, nullptr);
  // The native window must be a child of the window the control is in now, not of any earlier one.
  EXPECT_EQ(::GetParent(native), w.hwnd());
}
template <typename T>
void NativeGone(CControlUI* control, HWND old_window) {
  EXPECT_EQ(static_cast<T*>(control)->GetNativeWindow(), nullptr);
  // GW_CHILD returning null means the old window has no child windows of any kind left, not just
  // none belonging to this control.
  EXPECT_EQ(::GetWindow(old_window, GW_CHILD), nullptr);
}

// A window whose timer list holds the control's timers ticks them: read changes.
void ExpectTicking(TestWindow& w, const std::function<std::wstring()>& read) {
  // At least one timer in this manager's list, and a reading that then changes, together show that
  // this manager's timers tick the control.
  EXPECT_GE(w.manager().GetTimerCount(), 1u);
  EXPECT_TRUE(Changes(read));
}

std::wstring Text(int value) { return std::to_wstring(value); }

CListLabelElementUI* Row(const wchar_t* text) {
  auto* row = new CListLabelElementUI();
  row->SetText(text);
  row->SetFixedHeight(20);
  return row;
}

// The tree node lives in a tree view rather than in the holder.
CTreeViewUI* ViewOf(TestWindow& w, bool deletes) {
  // Item 0 of the root is the holder, so item 1 is the view made by an earlier call in this
  // window. The deletes flag only matters on the first call in each window.
  if (w.root()->GetCount() > 1) return static_cast<CTreeViewUI*>(w.root()->GetItemAt(1));
  auto* view = new CTreeViewUI();
  view->SetFixedHeight(120);
  // Reaches the view's inner list so that removing a node from the view keeps the node alive.
  if (!deletes) static_cast<CContainerUI*>(view->GetList())->SetAutoDestroy(false);
  w.root()->Add(view);
  return view;
}

// Each case supplies a set of steps. put and take default to the holder, and the tree node case
// replaces them with its view.
struct KeptCase {
  const char* name;
  CControlUI* (*make)(Files& files);
  // In the first window: reaches its manager (and shows that it does).
  void (*engage)(TestWindow& w, CControlUI* control);
  // Removed from the first window, which still exists: holds nothing of it.
  void (*detached)(CControlUI* control, HWND old_window);
  // In the second window: works there.
  void (*works)(TestWindow& w, CControlUI* control);
  // Defaults apply to every table entry that lists only five members.
  void (*put)(TestWindow& w, CControlUI* control) = &PutInHolder;
  void (*take)(TestWindow& w, CControlUI* control) = &TakeFromHolder;
};

// Used where the shared GetManager check after removal is all that can be seen of a detached
// control.
void NothingMore(CControlUI*, HWND) {}

// An embedded object (ActiveX, web browser) made in place in this window.
void ExpectObjectIn(TestWindow& w, CControlUI* c) {
  auto* control = static_cast<CActiveXUI*>(c);
  // IsCreated and a host window both have to hold before the parent check can mean anything.
  ASSERT_TRUE(control->IsCreated());
  ASSERT_NE(control->GetHostWindow(), nullptr);
  // The host window is a child of this window's paint window, which matters when the control
  // arrives from another window.
  EXPECT_EQ(::GetParent(control->GetHostWindow()), w.hwnd());
}

// Each entry is run twice by the test below: once deleted after its first window goes, once added
// to a second window.
const KeptCase kCases[] = {
    {"option", [](Files&) -> CControlUI* {
       auto* option = new COptionUI();
       option->SetGroup(L"kept");
       return option;
     },
     &GroupWithMember<COptionUI>, &NothingMore, &GroupWithMember<COptionUI>},
    {"check box", [](Files&) -> CControlUI* {
       auto* box = new CCheckBoxUI();
       box->SetGroup(L"kept");
       return box;
     },
     &GroupWithMember<CCheckBoxUI>, &NothingMore, &GroupWithMember<CCheckBoxUI>},
    {"gif", [](Files& files) -> CControlUI* {
       auto* gif = new CGifAnimUI();
       gif->SetAttribute(L"bkimage", files.gif.path().c_str());
       return gif;
     },
     [](TestWindow&, CControlUI* c) { ASSERT_TRUE(static_cast<CGifAnimUI*>(c)->IsPlaying()); },
     [](CControlUI* c, HWND) { EXPECT_FALSE(static_cast<CGifAnimUI*>(c)->IsPlaying()); },
     [](TestWindow& w, CControlUI* c) {
       auto* gif = static_cast<CGifAnimUI*>(c);
       EXPECT_TRUE(gif->IsPlaying());
       // The current frame index, read as text so Changes can compare successive readings.
       ExpectTicking(w, [gif] { return Text(static_cast<int>(gif->GetCurrentFrame())); });
     }},
    {"sequence frames", [](Files&) -> CControlUI* {
       auto* frames = new CSequenceFrameUI();
       // Three frames of 10 by 10, advanced every 30. The works step watches GetBkImage change, so
       // each frame shows up as a different background image string.
       frames->SetAttribute(L"sequenced_frame", L"sheet.png");
       frames->SetAttribute(L"elapse", L"30");
       frames->SetAttribute(L"total_frame", L"3");
       frames->SetAttribute(L"frame_width", L"10");
       frames->SetAttribute(L"frame_height", L"10");
       return frames;
     },
     [](TestWindow& w, CControlUI*) { ASSERT_GE(w.manager().GetTimerCount(), 1u); }, &NothingMore,
     [](TestWindow& w, CControlUI* c) {
       // The background image string changes as the frames advance, which proves the second
       // window's timer drives them.
       ExpectTicking(w, [c] { return std::wstring(c->GetBkImage()); });
     }},
    {"loading", [](Files&) -> CControlUI* {
       auto* loading = new CLoadingUI();
       loading->SetAttribute(L"time", L"30");
       return loading;
     },
     [](TestWindow& w, CControlUI*) { ASSERT_GE(w.manager().GetTimerCount(), 1u); }, &NothingMore,
     [](TestWindow& w, CControlUI* c) {
       auto* loading = static_cast<CLoadingUI*>(c);
       // The current spoke, read as text, advances only while this window's timer runs.
       ExpectTicking(w, [loading] { return Text(loading->GetCurrentSpoke()); });
     }},
    {"rolling text", [](Files&) -> CControlUI* {
       auto* roll = new CRollTextUI();
       roll->SetText(L"rolling along");
       return roll;
     },
     [](TestWindow&, CControlUI* c) {
       // The roll is started by hand in the first window. The detached step expects it stopped,
       // and the works step expects it running again in the second window without a new BeginRoll.
       ASSERT_TRUE(static_cast<CRollTextUI*>(c)->BeginRoll(CRollTextUI::kRollLeft, 30, 60000));
     },
     [](CControlUI* c, HWND) { EXPECT_FALSE(static_cast<CRollTextUI*>(c)->IsRolling()); },
     [](TestWindow& w, CControlUI* c) {
       auto* roll = static_cast<CRollTextUI*>(c);
       EXPECT_TRUE(roll->IsRolling());
       // Two or more timers in the second window. The roll brings its timers with it rather than
       // leaving them behind in the first window.
       EXPECT_GE(w.manager().GetTimerCount(), 2u);
       ExpectTicking(w, [roll] { return Text(roll->GetScrollPos()); });
     }},
    {"ring", [](Files& files) -> CControlUI* {
       auto* ring = new CRingUI();
       ring->SetAttribute(L"bkimage", files.gif.path().c_str());
       return ring;
     },
     [](TestWindow& w, CControlUI* c) {
       ASSERT_TRUE(static_cast<CRingUI*>(c)->HasImage());
       ASSERT_GE(w.manager().GetTimerCount(), 1u);
     },
     &NothingMore,
     [](TestWindow& w, CControlUI* c) {
       auto* ring = static_cast<CRingUI*>(c);
       // The angle is truncated to an int, so only whole-unit turns count as a change.
       ExpectTicking(w, [ring] { return Text(static_cast<int>(ring->GetAngle())); });
     }},
    {"fade button", [](Files&) -> CControlUI* { return new CFadeButtonUI(); },
     [](TestWindow&, CControlUI* c) {
       auto* fade = static_cast<CFadeButtonUI*>(c);
       // Started by hand in the first window. Removal has to stop it, and the second window starts
       // it again at 698.
       ASSERT_TRUE(fade->StartAnimation(1000, 30, CFadeButtonUI::kFadeInId));
     },
     [](CControlUI* c, HWND) {
       EXPECT_FALSE(static_cast<CFadeButtonUI*>(c)->IsAnimationRunning(CFadeButtonUI::kFadeInId));
     },
     [](TestWindow& w, CControlUI* c) {
       auto* fade = static_cast<CFadeButtonUI*>(c);
       EXPECT_TRUE(fade->StartAnimation(1000, 30, CFadeButtonUI::kFadeInId));
       // Starting the animation here has to register its timer with the second manager.
       EXPECT_GE(w.manager().GetTimerCount(), 1u);
     }},
    {"edit", [](Files&) -> CControlUI* { return new CEditUI(); }, &NativeInWindow<CEditUI>,
     &NativeGone<CEditUI>, &NativeInWindow<CEditUI>},
    {"date-time", [](Files&) -> CControlUI* { return new CDateTimeUI(); },
     &NativeInWindow<CDateTimeUI>, &NativeGone<CDateTimeUI>, &NativeInWindow<CDateTimeUI>},
    {"IP address", [](Files&) -> CControlUI* { return new CIPAddressUI(); },
     &NativeInWindow<CIPAddressUI>, &NativeGone<CIPAddressUI>, &NativeInWindow<CIPAddressUI>},
    {"hot key", [](Files&) -> CControlUI* { return new CHotKeyUI(); }, &NativeInWindow<CHotKeyUI>,
     &NativeGone<CHotKeyUI>, &NativeInWindow<CHotKeyUI>},
    {"rich edit", [](Files&) -> CControlUI* {
       auto* rich = new CRichEditUI();
       rich->SetText(L"kept");
       return rich;
     },
     [](TestWindow& w, CControlUI* c) {
       // The text host exists, and at least one timer is registered with the first manager, once
       // the control is shown.
       ASSERT_NE(static_cast<CRichEditUI*>(c)->GetTextHost(), nullptr);
       ASSERT_GE(w.manager().GetTimerCount(), 1u);
     },
     &NothingMore,
     [](TestWindow& w, CControlUI* c) {
       // Typing reaches the engine only through the window's message filter.
       EXPECT_GE(w.manager().GetTimerCount(), 1u);
       // Focus first: typing reaches the engine only through the focused control.
       w.manager().SetFocus(c);
       c->SetText(L"");
       ::SendMessageW(w.hwnd(), WM_CHAR, L'x', 0);
       EXPECT_EQ(std::wstring(c->GetText().GetData()), L"x");
     }},
    {"list", [](Files&) -> CControlUI* {
       auto* list = new CListUI();
       for (const wchar_t* text : {L"one", L"two", L"three"}) list->Add(Row(text));
       return list;
     },
     [](TestWindow& w, CControlUI* c) {
       auto* list = static_cast<CListUI*>(c);
       // The second argument is true, and the focus moves to the selected row in the same call, as
       // the next line checks.
       ASSERT_TRUE(list->SelectItem(1, true));
       ASSERT_EQ(w.manager().GetFocus(), list->GetItemAt(1));
     },
     &NothingMore,
     [](TestWindow& w, CControlUI* c) {
       auto* list = static_cast<CListUI*>(c);
       EXPECT_TRUE(list->SelectItem(2, true));
       EXPECT_EQ(w.manager().GetFocus(), list->GetItemAt(2));
       // Exactly one itemselect from the list in the second window's log. That window's log is
       // new, so nothing from the first window is counted.
       EXPECT_EQ(w.log().Count(L"itemselect", list), 1);
     }},
    {"list-ex", [](Files&) -> CControlUI* {
       auto* list = new CListExUI();
       for (const wchar_t* text : {L"one", L"two"}) list->Add(Row(text));
       return list;
     },
     [](TestWindow& w, CControlUI* c) {
       auto* list = static_cast<CListExUI*>(c);
       // RemoveNotifier succeeds only if the list had registered itself with this manager. The
       // list is added back so the window is left as it was found.
       ASSERT_TRUE(w.manager().RemoveNotifier(list));
       w.manager().AddNotifier(list);
     },
     &NothingMore,
     [](TestWindow& w, CControlUI* c) {
       // Listening to the new window's notifications, once.
       auto* list = static_cast<CListExUI*>(c);
       // True, then false, shows the list is registered with the second manager exactly once, not
       // twice and not only with the first.
       EXPECT_TRUE(w.manager().RemoveNotifier(list));
       EXPECT_FALSE(w.manager().RemoveNotifier(list));
       w.manager().AddNotifier(list);
     }},
    {"combo", [](Files&) -> CControlUI* {
       auto* combo = new CComboUI();
       for (const wchar_t* text : {L"one", L"two", L"three"}) combo->Add(Row(text));
       return combo;
     },
     [](TestWindow& w, CControlUI* c) {
       auto* combo = static_cast<CComboUI*>(c);
       // Activate opens the drop-down. The drop-down must still be there after 50 ms of pumping,
       // and it must be owned by this window.
       ASSERT_TRUE(combo->Activate());
       ASSERT_NE(combo->GetDropDown(), nullptr);
       PumpFor(50);
       ASSERT_NE(combo->GetDropDown(), nullptr);
       ASSERT_EQ(::GetWindow(combo->GetDropDown()->GetHWND(), GW_OWNER), w.hwnd());
     },
     [](CControlUI* c, HWND) {
       auto* combo = static_cast<CComboUI*>(c);
       // After removal the drop-down is closed, and every row is back under the combo itself with
       // no manager. They are not left under the drop-down's layout.
       EXPECT_EQ(combo->GetDropDown(), nullptr);
       for (int i = 0; i < combo->GetCount(); ++i) {
         EXPECT_EQ(combo->GetItemAt(i)->GetParent(), combo);
         EXPECT_EQ(combo->GetItemAt(i)->GetManager(), nullptr);
       }
     },
     [](TestWindow& w, CControlUI* c) {
       auto* combo = static_cast<CComboUI*>(c);
       ASSERT_TRUE(combo->Activate());
       ASSERT_NE(combo->GetDropDown(), nullptr);
       EXPECT_EQ(::GetWindow(combo->GetDropDown()->GetHWND(), GW_OWNER), w.hwnd());
       // Once the drop-down opens, row 0 is parented to its layout, so rows move back and forth
       // between the combo and the drop-down.
       EXPECT_EQ(combo->GetItemAt(0)->GetParent(), combo->GetDropDown()->GetLayout());
     }},
    {"tree node", [](Files&) -> CControlUI* {
       auto* node = new CTreeNodeUI();
       node->SetText(L"node");
       // The node's item button joins the group, so the group check works through the node's own
       // button.
       node->GetItemButton()->SetGroup(L"kept");
       return node;
     },
     [](TestWindow& w, CControlUI* c) {
       auto* node = static_cast<CTreeNodeUI*>(c);
       ASSERT_EQ(node->GetTreeView(), ViewOf(w, false));
       auto* member = w.AddBeside(new COptionUI());
       member->SetGroup(L"kept");
       ExpectExclusive(node->GetItemButton(), member);
     },
     [](CControlUI* c, HWND) { EXPECT_EQ(static_cast<CTreeNodeUI*>(c)->GetTreeView(), nullptr); },
     [](TestWindow& w, CControlUI* c) {
       auto* node = static_cast<CTreeNodeUI*>(c);
       EXPECT_EQ(node->GetTreeView(), ViewOf(w, true));
       // Node index 0: the node is the only node in the second window's view, and it does not keep
       // an index from the first view.
       EXPECT_EQ(node->GetNodeIndex(), 0);
       auto* member = w.AddBeside(new COptionUI());
       member->SetGroup(L"kept");
       ExpectExclusive(node->GetItemButton(), member);
     },
     [](TestWindow& w, CControlUI* c) {
       // The view's choice follows the holder: false in the first window, so that window's take
       // keeps the node, and true in the second, where the view deletes the node with the window.
       CTreeViewUI* view = ViewOf(w, w.holder()->IsAutoDestroy());
       ASSERT_TRUE(view->Add(static_cast<CTreeNodeUI*>(c)));
       w.Paint();
     },
     [](TestWindow& w, CControlUI* c) {
       // This view was made by put, so the deletes flag here has no effect.
       ASSERT_TRUE(ViewOf(w, false)->Remove(static_cast<CTreeNodeUI*>(c)));
     }},
    {"ActiveX", [](Files&) -> CControlUI* {
       auto* control = new CActiveXUI();
       control->SetAttribute(L"modulename", test_control::kModuleName);
       // The module name and class id make the control create the test object windowed.
       control->SetAttribute(L"clsid", ClassIdText(test_control::kWindowed).c_str());
       return control;
     },
     &ExpectObjectIn, &NothingMore, &ExpectObjectIn},
    {"web browser", [](Files&) -> CControlUI* { return new CWebBrowserUI(); },
     &ExpectObjectIn, &NothingMore,
     [](TestWindow& w, CControlUI* c) {
       ExpectObjectIn(w, c);
       EXPECT_NE(static_cast<CWebBrowserUI*>(c)->GetWebBrowser2(), nullptr);
     }},
};

class KeptControlsTest : public testing::Test {
 protected:
  // OLE is initialised per test for the embedded objects. TearDown runs after every window in the
  // test body has gone.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr))); }
  void TearDown() override { ::OleUninitialize(); }
  // Constructed with the fixture, before SetUp, so the GIF exists before any case is made.
  Files files_;
};

TEST_F(KeptControlsTest, ARemovedControlOutlivesItsWindowAndWorksInTheNext) {
  for (const KeptCase& c : kCases) {
    for (const bool move_on : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (move_on ? ", added to a second window" : ", deleted"));
      CControlUI* control = c.make(files_);
      // Kept on the heap so it can be deleted at a chosen point while the control lives on. Its
      // holder does not delete what is removed from it.
      auto* first = new TestWindow(false);
      c.put(*first, control);
      c.engage(*first, control);
      // A failed engage ends the whole test instead of running later steps and cases against a
      // control that never reached its manager.
      if (testing::Test::HasFatalFailure()) {
        delete first;
        return;
      }
      c.take(*first, control);
      // Holds for every case after take, whichever container the control was in.
      EXPECT_EQ(control->GetManager(), nullptr);
      c.detached(control, first->hwnd());
      // The window is deleted while the control still exists. Pumping afterwards lets any timer or
      // message posted for the old window run before anything else touches the control.
      delete first;
      PumpFor(30);
      if (!move_on) {
        // Nothing of the window that is gone may be reached from here.
        delete control;
        PumpFor(30);
        continue;
      }
      // This holder deletes its contents, so the control goes with this window at the end of the
      // iteration.
      TestWindow second(true);
      c.put(second, control);
      EXPECT_EQ(control->GetManager(), &second.manager());
      c.works(second, control);
    }
  }
}

}  // namespace

// ---- Rows that change owners -------------------------------------------------------------------

namespace {
// Named apart, so that helpers added beside these for other cases cannot collide with them.
namespace moving_rows {

// A click of the left button at the centre of rect, in the client area of a framework window.
void ClickIn(HWND hwnd, const RECT& rect) {
  // The integer centre, for example (60, 30) for the rect {10, 20, 110, 40}. The point is in
  // client coordinates of hwnd, which here is either the framework window or the drop-down.
  const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
  // Lets anything the click posted run before the caller checks the selection.
  PumpFor(20);
}

// Rows and owners are reached through the interface names they report, not through their concrete
// types.
IListOwnerUI* OwnerOf(CControlUI* owner) {
  return static_cast<IListOwnerUI*>(owner->GetInterface(L"IListOwner"));
}
IListItemUI* ItemOf(CControlUI* row) {
  return static_cast<IListItemUI*>(row->GetInterface(L"ListItem"));
}
CTreeNodeUI* Node(const wchar_t* text) {
  auto* node = new CTreeNodeUI();
  node->GetItemButton()->SetText(text);
  return node;
}
// Unchecked casts: callers pass only owners made by the matching kind.
CTreeViewUI* View(CControlUI* owner) { return static_cast<CTreeViewUI*>(owner); }
CComboUI* Combo(CControlUI* owner) { return static_cast<CComboUI*>(owner); }

// An owner of rows (a list, a tree view, a combo) whose container does not delete its rows, and
// the ways a program and a user reach those rows.
struct RowOwnerKind {
  const char* name;
  CControlUI* (*make)();
  CControlUI* (*make_row)(const wchar_t* text);
  bool (*add)(CControlUI* owner, CControlUI* row);
  // Takes the row out; the container keeps it.
  bool (*remove)(CControlUI* owner, CControlUI* row);
  // A user's click on the row, shown in the owner's window w.
  void (*click)(TestWindow& w, CControlUI* owner, CControlUI* row);
};

// The list's inner body, not the list, holds the rows, so auto-destroy is turned off on the body.
CControlUI* KeepingList() {
  auto* list = new CListUI();
  static_cast<CContainerUI*>(list->GetList())->SetAutoDestroy(false);
  return list;
}
CControlUI* KeepingView() {
  auto* view = new CTreeViewUI();
  static_cast<CContainerUI*>(view->GetList())->SetAutoDestroy(false);
  return view;
}
CControlUI* KeepingCombo() {
  auto* combo = new CComboUI();
  // The combo holds its rows itself, so auto-destroy is turned off on the combo directly.
  combo->SetAutoDestroy(false);
  return combo;
}
CControlUI* LabelRow(const wchar_t* text) { return Row(text); }
CControlUI* NodeRow(const wchar_t* text) { return Node(text); }
bool AddToList(CControlUI* owner, CControlUI* row) { return static_cast<CListUI*>(owner)->Add(row); }
// The row's position is already in the window's client coordinates, so the owner is not needed.
void ClickRow(TestWindow& w, CControlUI*, CControlUI* row) { ClickIn(w.hwnd(), row->GetPos()); }
// Rows of a combo are shown, and clicked, in its drop-down.
void ClickInDropDown(TestWindow&, CControlUI* owner, CControlUI* row) {
  // The rows are shown only while the drop-down is open. Opening it reparents them, so their
  // positions are in the drop-down's coordinates when the click is sent.
  ASSERT_TRUE(Combo(owner)->Activate());
  PumpFor(50);
  ASSERT_NE(Combo(owner)->GetDropDown(), nullptr);
  ClickIn(Combo(owner)->GetDropDown()->GetHWND(), row->GetPos());
  // The result is ignored, so a drop-down that stays open shows up only in the selection checks.
  WaitUntil([owner] { return Combo(owner)->GetDropDown() == nullptr; }, 2000);
}

// Four kinds. The second kind is a list whose rows are removed through its inner body, bypassing
// the list's own Remove.
const RowOwnerKind kRowOwners[] = {
    {"list", &KeepingList, &LabelRow, &AddToList,
     [](CControlUI* owner, CControlUI* row) { return static_cast<CListUI*>(owner)->Remove(row); },
     &ClickRow},
    {"list, rows taken out through its body", &KeepingList, &LabelRow, &AddToList,
     [](CControlUI* owner, CControlUI* row) {
       auto* body = static_cast<IContainerUI*>(
           static_cast<CListUI*>(owner)->GetList()->GetInterface(L"IContainer"));
       // Finds the row by index in the body, then removes it at that index.
       return body->RemoveAt(body->GetItemIndex(row));
     },
     &ClickRow},
    {"tree view", &KeepingView, &NodeRow,
     [](CControlUI* owner, CControlUI* row) {
       return View(owner)->Add(static_cast<CTreeNodeUI*>(row));
     },
     [](CControlUI* owner, CControlUI* row) {
       return View(owner)->Remove(static_cast<CTreeNodeUI*>(row));
     },
     &ClickRow},
    {"combo", &KeepingCombo, &LabelRow,
     [](CControlUI* owner, CControlUI* row) { return Combo(owner)->Add(row); },
     [](CControlUI* owner, CControlUI* row) { return Combo(owner)->Remove(row); },
     &ClickInDropDown},
};

// The owner in w's root, below the holder, with rows of the given texts; a list or view of the
// given height, so that every row is in sight.
CControlUI* OwnerWithRows(TestWindow& w, const RowOwnerKind& kind,
                          std::initializer_list<const wchar_t*> texts, int height) {
  CControlUI* owner = kind.make();
  // A combo shows only its closed box here, at 24 pixels. The others get the asked height so that
  // every row can be clicked.
  owner->SetFixedHeight(kind.click == &ClickInDropDown ? 24 : height);
  w.root()->Add(owner);
  // Each row is made fresh and handed to the owner, and every add is expected to succeed.
  for (const wchar_t* text : texts) EXPECT_TRUE(kind.add(owner, kind.make_row(text)));
  return owner;
}

std::wstring RowText(CControlUI* row) {
  // A tree node's text lives on its item button, not on the node.
  if (CTreeNodeUI* node = CTreeNodeUI::FromControl(row)) return node->GetItemButton()->GetText().GetData();
  return row->GetText().GetData();
}

// Which of the owner's rows say they are selected.
std::vector<int> FlaggedRows(CControlUI* owner) {
  // Reads each row's own flag, independent of the owner's GetCurSel, so a row still flagged after
  // leaving its owner is caught.
  auto* rows = static_cast<IContainerUI*>(owner->GetInterface(L"IContainer"));
  std::vector<int> flagged;
  for (int i = 0; i < rows->GetCount(); ++i) {
    if (ItemOf(rows->GetItemAt(i))->IsSelected()) flagged.push_back(i);
  }
  return flagged;
}

TEST_F(KeptControlsTest, ASelectedRowMovedToAnotherOwnerIsSelectedThereAndItsOldOwnerFollows) {
  for (const RowOwnerKind& kind : kRowOwners) {
    for (const bool by_click : {true, false}) {
      SCOPED_TRACE(std::string(kind.name) + (by_click ? ", clicked" : ", selected by SelectItem"));
      TestWindow w(true);
      // Both owners share one window and one log, so notifications from each can be counted apart
      // by sender.
      CControlUI* first = OwnerWithRows(w, kind, {L"a", L"b", L"c"}, 80);
      CControlUI* second = OwnerWithRows(w, kind, {L"x", L"y"}, 80);
      w.Paint();
      auto* rows = static_cast<IContainerUI*>(first->GetInterface(L"IContainer"));
      // Row 1 of a, b, c: the row "b".
      CControlUI* moved = rows->GetItemAt(1);
      // false: selected without moving the focus. The log is cleared next, so only what the
      // removal raises is counted.
      ASSERT_TRUE(OwnerOf(first)->SelectItem(1, false));
      w.log().entries.clear();

      // Out of the first owner: unselected, and the first owner selects the nearest row, as when
      // its selected row is deleted.
      ASSERT_TRUE(kind.remove(first, moved));
      EXPECT_FALSE(ItemOf(moved)->IsSelected());
      EXPECT_EQ(ItemOf(moved)->GetOwner(), nullptr);
      // After removing "b" the rows are a, c. The nearest row at the old index 1 is "c", and it
      // alone is flagged, with one itemselect.
      EXPECT_EQ(OwnerOf(first)->GetCurSel(), 1);
      EXPECT_EQ(RowText(rows->GetItemAt(1)), L"c");
      EXPECT_EQ(FlaggedRows(first), std::vector<int>{1});
      EXPECT_EQ(w.log().Count(L"itemselect", first), 1);

      // Into the second: selected there as any of its rows.
      ASSERT_TRUE(kind.add(second, moved));
      w.Paint();
      // Row 0 is selected first, so the click or SelectItem on row 2 is a real change and raises
      // its own itemselect.
      ASSERT_TRUE(OwnerOf(second)->SelectItem(0, false));
      w.log().entries.clear();
      if (by_click) {
        kind.click(w, second, moved);
      } else {
        EXPECT_TRUE(OwnerOf(second)->SelectItem(2, false));
      }
      // Index 2, flagged alone, and exactly one itemselect from the second owner, with none from
      // the first.
      EXPECT_EQ(OwnerOf(second)->GetCurSel(), 2);
      EXPECT_EQ(FlaggedRows(second), std::vector<int>{2});
      EXPECT_EQ(w.log().Count(L"itemselect", second), 1);
      EXPECT_EQ(w.log().Count(L"itemselect", first), 0);
      // The first owner's rows are its own business still.
      EXPECT_EQ(OwnerOf(first)->GetCurSel(), 1);
      EXPECT_EQ(FlaggedRows(first), std::vector<int>{1});
      PumpFor(30);
    }
  }
}

TEST_F(KeptControlsTest, RowsKeptPastTheirOwnerWorkInTheNextAndAreDeletedAlone) {
  for (const RowOwnerKind& kind : kRowOwners) {
    for (const bool move_on : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (move_on ? ", added to a second owner" : ", deleted"));
      // Declared outside the block so the rows outlive the first window, which closes at the
      // brace.
      std::vector<CControlUI*> kept;
      {
        TestWindow first(true);
        CControlUI* owner = OwnerWithRows(first, kind, {L"a", L"b", L"c"}, 120);
        auto* rows = static_cast<IContainerUI*>(owner->GetInterface(L"IContainer"));
        CTreeNodeUI* child = nullptr;
        if (kind.make_row == &NodeRow) {
          // A folder with a child, so the nodes are linked to each other as well as to the view.
          child = Node(L"a1");
          ASSERT_TRUE(View(owner)->NodeAt(0)->AddChildNode(child));
        }
        for (int i = 0; i < rows->GetCount(); ++i) kept.push_back(rows->GetItemAt(i));
        first.Paint();
        ASSERT_TRUE(OwnerOf(owner)->SelectItem(1, false));
        if (child) {
          EXPECT_EQ(View(owner)->NodeAt(1), child);
          EXPECT_EQ(child->GetParentNode(), View(owner)->NodeAt(0));
        }
        // The owner is taken out of its window and deleted; its rows are not.
        first.root()->SetAutoDestroy(false);
        ASSERT_TRUE(first.root()->Remove(owner));
        first.root()->SetAutoDestroy(true);
        delete owner;
        // Each kept row has lost every link: no manager, parent or owner, no selection, and for
        // nodes no view, parent node, children or folder handler.
        for (CControlUI* row : kept) {
          EXPECT_EQ(row->GetManager(), nullptr);
          EXPECT_EQ(row->GetParent(), nullptr);
          EXPECT_EQ(ItemOf(row)->GetOwner(), nullptr);
          EXPECT_FALSE(ItemOf(row)->IsSelected());
          if (CTreeNodeUI* node = CTreeNodeUI::FromControl(row)) {
            EXPECT_EQ(node->GetTreeView(), nullptr);
            EXPECT_EQ(node->GetParentNode(), nullptr);
            EXPECT_EQ(node->GetCountChild(), 0);
            EXPECT_FALSE(static_cast<bool>(node->GetFolderButton()->OnNotify));
          }
        }
      }
      PumpFor(30);
      if (move_on) {
        TestWindow second(true);
        // Row "x" takes index 0, so kept row i lands at index i + 1. In the list case the rows are
        // x, a, b, c, and clicking "a" makes the current selection 1.
        CControlUI* owner = OwnerWithRows(second, kind, {L"x"}, 120);
        for (CControlUI* row : kept) ASSERT_TRUE(kind.add(owner, row));
        second.Paint();
        for (int i = 0; i < static_cast<int>(kept.size()); ++i) {
          second.log().entries.clear();
          kind.click(second, owner, kept[i]);
          EXPECT_EQ(OwnerOf(owner)->GetCurSel(), i + 1);
          EXPECT_EQ(FlaggedRows(owner), std::vector<int>{i + 1});
          EXPECT_EQ(second.log().Count(L"itemselect", owner), 1);
          if (CTreeNodeUI* node = CTreeNodeUI::FromControl(kept[i])) {
            // The folder button reaches the view the node is in now.
            EXPECT_EQ(node->GetTreeView(), View(owner));
            // The folder button's handler was cleared on detach. Toggling it by a click here shows
            // it was wired again to the node's new view.
            CCheckBoxUI* folder = node->GetFolderButton();
            const bool closed = folder->IsSelected();
            ClickIn(second.hwnd(), folder->GetPos());
            EXPECT_NE(folder->IsSelected(), closed);
          }
        }
        // Every kept row is taken out before the second window goes, so its deleting containers
        // never delete them. They are then deleted one by one.
        for (CControlUI* row : kept) ASSERT_TRUE(kind.remove(owner, row));
        second.Paint();
      }
      // Each row alone: nothing of an owner may be reached, and no row takes another with it.
      for (CControlUI* row : kept) delete row;
      // Runs anything the deletions posted before the next kind starts.
      PumpFor(30);
    }
  }
}

}  // namespace moving_rows
}  // namespace


namespace {

// ---- What a leaving control lets go of ---------------------------------------------------------
// A control left in the middle of something its window holds for it (the focus, a press, a drag, an
// embedded object's registrations) is taken out, and joins either another window or the same one
// again; there it must hold nothing of the old state and take up what it needs anew.

namespace leaving {

// Made once per process and shared by every case. Its log collects what the test object sees.
const test_control::TestControlModule& Module() {
  static const test_control::TestControlModule module;
  return module;
}

POINT Centre(CControlUI* c) {
  const RECT r = c->GetPos();
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
void Send(TestWindow& w, UINT message, WPARAM wParam, POINT point) {
  ::SendMessageW(w.hwnd(), message, wParam, MAKELPARAM(point.x, point.y));
}
HWND CaretWindow() {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  ::GetGUIThreadInfo(::GetCurrentThreadId(), &info);
  // Null when no window of this thread shows a caret.
  return info.hwndCaret;
}
std::wstring RichText(CControlUI* c) { return c->GetText().GetData(); }
// Matches lines by prefix, so arguments after the opening bracket are ignored.
bool Logged(const std::wstring& prefix) {
  for (const std::wstring& line : Module().Log()) {
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}
// The in-place site of the newest embedded object.
com_ptr<IOleInPlaceSiteWindowless> WindowlessSite() {
  // Empty when the module has no client site or the site does not support the windowless
  // interface. Callers assert on it.
  com_ptr<IOleInPlaceSiteWindowless> site;
  if (IOleClientSite* client = Module().ClientSite()) {
    client->QueryInterface(IID_IOleInPlaceSiteWindowless, site.put_void());
  }
  return site;
}
CActiveXUI* Embedded(CActiveXUI* control, test_control::Kind kind) {
  control->SetAttribute(L"modulename", test_control::kModuleName);
  control->SetAttribute(L"clsid", ClassIdText(kind).c_str());
  return control;
}

// The rich edit's default font where it joins: a face and size no other window uses.
void BigDefaultFont(TestWindow& w) { w.manager().SetDefaultFont(L"Courier New", 30, true, false, false); }
// Used where the control needs nothing prepared in the window it joins.
void NothingToPrepare(TestWindow&) {}

// A windowless object takes a press on its hit area (the left half) through the window's filter.
void WindowlessTakesClicks(TestWindow& w, CControlUI* c) {
  ASSERT_TRUE(static_cast<CActiveXUI*>(c)->IsCreated());
  const RECT r = c->GetPos();
  // The log is cleared just before the press, so only messages from this press count.
  Module().ClearLog();
  // A quarter of the width is the middle of the left half. For a rect from 0 to 200 the press
  // lands at x = 50. It is sent to the paint window, so it reaches the object only through the
  // filter.
  Send(w, WM_LBUTTONDOWN, MK_LBUTTON, POINT{r.left + (r.right - r.left) / 4, (r.top + r.bottom) / 2});
  Send(w, WM_LBUTTONUP, 0, POINT{r.left + (r.right - r.left) / 4, (r.top + r.bottom) / 2});
  EXPECT_TRUE(Logged(L"OnWindowMessage(0201")) << "the press did not reach the object";
}
template <typename T>
void TranslatesKeys(TestWindow& w, CControlUI* c) {
  // RemoveTranslateAccelerator succeeds, then fails. This shows the control registered itself
  // exactly once with this manager, and it is added back after.
  auto* control = dynamic_cast<T*>(c);
  EXPECT_TRUE(w.manager().RemoveTranslateAccelerator(control));
  EXPECT_FALSE(w.manager().RemoveTranslateAccelerator(control));
  w.manager().AddTranslateAccelerator(control);
}
void HostWindowHidden(CControlUI* c, HWND) {
  HWND host = static_cast<CActiveXUI*>(c)->GetHostWindow();
  // The windowed object's host window survives removal and is only hidden.
  ASSERT_NE(host, nullptr);
  EXPECT_FALSE(::IsWindowVisible(host));
}
void WindowedShown(TestWindow& w, CControlUI* c) {
  ExpectObjectIn(w, c);
  EXPECT_TRUE(::IsWindowVisible(static_cast<CActiveXUI*>(c)->GetHostWindow()));
}

struct LeavingCase {
  const char* name;
  CControlUI* (*make)();
  void (*engage)(TestWindow& w, CControlUI* control);
  void (*left)(CControlUI* control, HWND old_window);
  void (*works)(TestWindow& w, CControlUI* control);
  // Runs on the joining window before the control is put into it. The rich edit uses this to set a
  // default font.
  void (*prepare)(TestWindow& w) = &NothingToPrepare;
};

const LeavingCase kLeavingCases[] = {
    {"rich edit, focused", []() -> CControlUI* {
       auto* rich = new CRichEditUI();
       rich->SetText(L"kept");
       return rich;
     },
     [](TestWindow& w, CControlUI* c) {
       // Focus through the manager puts the rich edit's caret in this window, which the detached
       // step later checks has gone.
       w.manager().SetFocus(c);
       ASSERT_TRUE(c->IsFocused());
       ASSERT_EQ(CaretWindow(), w.hwnd());
     },
     [](CControlUI* c, HWND old_window) {
       auto* rich = static_cast<CRichEditUI*>(c);
       EXPECT_FALSE(rich->IsFocused());
       // The caret must not stay in the old window once the control has left.
       EXPECT_NE(CaretWindow(), old_window);
       // Out of every window the engine still measures against a real context.
       EXPECT_NE(rich->GetTextHost()->TxGetDC(), nullptr);
       rich->SetText(L"detached");
       EXPECT_EQ(RichText(c), L"detached");
     },
     [](TestWindow& w, CControlUI* c) {
       auto* rich = static_cast<CRichEditUI*>(c);
       // Its format comes from this window's default font.
       LOGFONTW font{};
       // yHeight is in twips. An lfHeight of -40 at 96 pixels per inch gives 40 × 1440 / 96 = 600.
       ASSERT_NE(::GetObjectW(w.manager().GetFont(-1), sizeof(font), &font), 0);
       const CHARFORMAT2W& format = rich->GetTextHost()->GetCharFormat();
       EXPECT_EQ(format.yHeight,
                 font.lfHeight * -1440 / ::GetDeviceCaps(w.manager().GetPaintDC(), LOGPIXELSY));
       EXPECT_EQ(std::wstring(format.szFaceName), L"Courier New");
       EXPECT_NE(format.dwEffects & CFE_BOLD, 0u);
       // Keys go to it only once this window's focus is on it.
       ::SendMessageW(w.hwnd(), WM_CHAR, L'x', 0);
       EXPECT_EQ(RichText(c), L"detached");
       w.manager().SetFocus(c);
       rich->SetText(L"");
       ::SendMessageW(w.hwnd(), WM_CHAR, L'y', 0);
       EXPECT_EQ(RichText(c), L"y");
     },
     &BigDefaultFont},
    {"windowless ActiveX, focused and capturing", []() -> CControlUI* {
       return Embedded(new CActiveXUI(), test_control::kWindowless);
     },
     [](TestWindow& w, CControlUI* c) {
       WindowlessTakesClicks(w, c);
       ASSERT_EQ(static_cast<CActiveXUI*>(c)->GetHostWindow(), w.hwnd());
       com_ptr<IOleInPlaceSiteWindowless> site = WindowlessSite();
       ASSERT_TRUE(site);
       // The site is asked for the focus and the capture, and the capture lands on the paint
       // window.
       ASSERT_EQ(site->SetFocus(TRUE), S_OK);
       ASSERT_EQ(site->SetCapture(TRUE), S_OK);
       ASSERT_EQ(::GetCapture(), w.hwnd());
     },
     [](CControlUI*, HWND old_window) {
       com_ptr<IOleInPlaceSiteWindowless> site = WindowlessSite();
       ASSERT_TRUE(site);
       // S_FALSE from both shows the site gave up the focus and the capture, and the old window no
       // longer holds the mouse.
       EXPECT_EQ(site->GetFocus(), S_FALSE);
       EXPECT_EQ(site->GetCapture(), S_FALSE);
       EXPECT_NE(::GetCapture(), old_window);
     },
     [](TestWindow& w, CControlUI* c) {
       w.Paint();
       WindowlessTakesClicks(w, c);
       // The focus it had does not come with it: keys wait for the object to take the focus here.
       Module().ClearLog();
       ::SendMessageW(w.hwnd(), WM_KEYDOWN, 'A', 0);
       // No key message may reach the object until the object takes the focus in this window.
       EXPECT_FALSE(Logged(L"OnWindowMessage(0100"));
     }},
    {"windowed ActiveX", []() -> CControlUI* {
       return Embedded(new CActiveXUI(), test_control::kWindowed);
     },
     &WindowedShown, &HostWindowHidden, &WindowedShown},
    {"web browser", []() -> CControlUI* {
       return Embedded(new CWebBrowserUI(), test_control::kWindowed);
     },
     &WindowedShown, &HostWindowHidden,
     [](TestWindow& w, CControlUI* c) {
       WindowedShown(w, c);
       TranslatesKeys<CWebBrowserUI>(w, c);
     }},
    {"Flash", []() -> CControlUI* { return Embedded(new CFlashUI(), test_control::kWindowless); },
     &WindowlessTakesClicks, &NothingMore,
     [](TestWindow& w, CControlUI* c) {
       w.Paint();
       WindowlessTakesClicks(w, c);
       TranslatesKeys<CFlashUI>(w, c);
     }},
    {"slider, dragging", []() -> CControlUI* { return new CSliderUI(); },
     [](TestWindow& w, CControlUI* c) {
       // A press at the centre starts a thumb drag, which shows as the captured state.
       Send(w, WM_LBUTTONDOWN, MK_LBUTTON, Centre(c));
       ASSERT_NE(static_cast<CSliderUI*>(c)->GetButtonState() & UISTATE_CAPTURED, 0u);
     },
     [](CControlUI* c, HWND) {
       EXPECT_EQ(static_cast<CSliderUI*>(c)->GetButtonState() & UISTATE_CAPTURED, 0u);
     },
     [](TestWindow& w, CControlUI* c) {
       auto* slider = static_cast<CSliderUI*>(c);
       // After SetValue(10), a move near the right end with no button down must leave the value at
       // 10. Any stale drag from the first window would move it.
       slider->SetValue(10);
       EXPECT_EQ(slider->GetValue(), 10);
       const RECT r = c->GetPos();
       Send(w, WM_MOUSEMOVE, 0, POINT{r.right - 5, (r.top + r.bottom) / 2});
       EXPECT_EQ(slider->GetValue(), 10);
     }},
    {"colour palette, dragging", []() -> CControlUI* {
       auto* palette = new CColorPaletteUI();
       palette->SetPalletHeight(20);
       palette->SetBarHeight(5);
       return palette;
     },
     [](TestWindow& w, CControlUI* c) {
       const RECT r = c->GetPos();
       // The press lands in the 20-pixel palette band, 20 pixels in, and the thumb follows its x
       // at once.
       Send(w, WM_LBUTTONDOWN, MK_LBUTTON, POINT{r.left + 20, r.top + 5});
       ASSERT_EQ(static_cast<CColorPaletteUI*>(c)->GetPalletThumb().x, r.left + 20);
     },
     &NothingMore,
     [](TestWindow& w, CControlUI* c) {
       auto* palette = static_cast<CColorPaletteUI*>(c);
       const int hue = palette->GetHue();
       const int lightness = palette->GetLightness();
       const RECT r = c->GetPos();
       // A move elsewhere with no press leaves hue and lightness as they were.
       Send(w, WM_MOUSEMOVE, 0, POINT{r.right - 20, r.top + 15});
       EXPECT_EQ(palette->GetHue(), hue);
       EXPECT_EQ(palette->GetLightness(), lightness);
     }},
    {"header item, dragging its separator", []() -> CControlUI* { return new CListHeaderItemUI(); },
     [](TestWindow& w, CControlUI* c) {
       const RECT r = c->GetPos();
       // Two pixels inside the right edge is on the separator, so the press starts a width drag
       // rather than a click.
       Send(w, WM_LBUTTONDOWN, MK_LBUTTON, POINT{r.right - 2, (r.top + r.bottom) / 2});
       ASSERT_NE(static_cast<CListHeaderItemUI*>(c)->GetButtonState() &
                     CListHeaderItemUI::kStateDragging, 0u);
     },
     [](CControlUI* c, HWND) {
       EXPECT_EQ(static_cast<CListHeaderItemUI*>(c)->GetButtonState() &
                     (CListHeaderItemUI::kStateDragging | UISTATE_PUSHED), 0u);
     },
     [](TestWindow& w, CControlUI* c) {
       const int width = c->GetFixedWidth();
       const RECT r = c->GetPos();
       // Moving 60 pixels left of the edge would narrow the item if the drag had carried over. The
       // width must stay the same.
       Send(w, WM_MOUSEMOVE, 0, POINT{r.right - 60, (r.top + r.bottom) / 2});
       EXPECT_EQ(c->GetFixedWidth(), width);
     }},
    {"list-ex header item, pressing its check box", []() -> CControlUI* {
       auto* item = new CListContainerHeaderItemUI();
       item->SetAttribute(L"checkable", L"true");
       item->SetAttribute(L"checkboxwidth", L"12");
       item->SetAttribute(L"checkboxheight", L"12");
       return item;
     },
     [](TestWindow& w, CControlUI* c) {
       const RECT r = c->GetPos();
       // Ten pixels in falls inside the 12 by 12 check box, so the press captures the box rather
       // than the item.
       Send(w, WM_LBUTTONDOWN, MK_LBUTTON, POINT{r.left + 10, (r.top + r.bottom) / 2});
       ASSERT_NE(static_cast<CListContainerHeaderItemUI*>(c)->GetCheckBoxState() & UISTATE_CAPTURED,
                 0u);
     },
     [](CControlUI* c, HWND) {
       auto* item = static_cast<CListContainerHeaderItemUI*>(c);
       EXPECT_EQ(item->GetCheckBoxState() & (UISTATE_CAPTURED | UISTATE_PUSHED), 0u);
       EXPECT_EQ(item->GetButtonState() & (UISTATE_CAPTURED | UISTATE_PUSHED), 0u);
     },
     [](TestWindow& w, CControlUI* c) {
       auto* item = static_cast<CListContainerHeaderItemUI*>(c);
       const RECT r = c->GetPos();
       // With no press in this window, a move over the box must neither push it nor check it.
       Send(w, WM_MOUSEMOVE, 0, POINT{r.left + 10, (r.top + r.bottom) / 2});
       EXPECT_EQ(item->GetCheckBoxState() & UISTATE_PUSHED, 0u);
       EXPECT_FALSE(item->GetCheck());
     }},
};

}  // namespace leaving

TEST_F(KeptControlsTest, ALeavingControlLetsGoOfItsWindowAndTakesUpTheOneItJoins) {
  // The test object's module must load before any embedded case runs.
  ASSERT_TRUE(leaving::Module().loaded());
  for (const leaving::LeavingCase& c : leaving::kLeavingCases) {
    for (const bool same_window : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (same_window ? ", back into the same window"
                                                      : ", into another window"));
      CControlUI* control = c.make();
      // The first window's holder keeps what is removed from it. In the same-window branch the
      // control is taken out again before that window is deleted, and it is then deleted by hand.
      auto* first = new TestWindow(false);
      PutInHolder(*first, control);
      c.engage(*first, control);
      if (testing::Test::HasFatalFailure()) {
        delete first;
        return;
      }
      TakeFromHolder(*first, control);
      c.left(control, first->hwnd());
      if (same_window) {
        c.prepare(*first);
        PutInHolder(*first, control);
        c.works(*first, control);
        TakeFromHolder(*first, control);
        delete first;
        delete control;
      } else {
        {
          // This holder deletes the control when the block ends, so the first window is deleted
          // after the control has already gone.
          TestWindow second(true);
          c.prepare(second);
          PutInHolder(second, control);
          EXPECT_EQ(control->GetManager(), &second.manager());
          c.works(second, control);
        }
        delete first;
      }
      // Runs anything the deletions posted before the next case starts.
      PumpFor(30);
    }
  }
}

}  // namespace
