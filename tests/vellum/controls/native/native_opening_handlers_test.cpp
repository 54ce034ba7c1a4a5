// Opening the native window of a field (edit, hot key, date-time, IP address) sends the paint
// window messages the application sees: the new child's creation, and the paint window losing
// the keyboard to it. A window that answers these by taking the field away (kept, with delayed
// destruction then a nested loop, at once), moving it to another window or ending the window
// must find the opening stopped there: nothing deleted is read or written again, and no native
// window is left over where the field no longer is. The fields and windows are poisoned when
// deleted, so such a read faults.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <tuple>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/deleting_handler.h"
#include "tests/vellum/support/host_window.h"
#include "vellum/controls/date_time/date_time.h"
#include "vellum/controls/edit/edit.h"
#include "vellum/controls/hot_key/hot_key.h"
#include "vellum/controls/ip_address/ip_address.h"
#include "vellum/core/base/ui_events.h"

namespace {

using namespace Vellum;
using testing_support::HostWindow;
using testing_support::OpenWindow;
using testing_support::Paint;
using testing_support::Poisoned;
using testing_support::PumpFor;

using Action = testing_support::HandlerAction;
using testing_support::NameOf;

struct Family {
  const char* name;
  CLabelUI* (*make)();
  HWND (*native)(CControlUI* field);
  bool (*untouched)();
  void (*free_all)();
};

template <class Field>
Family FamilyOf(const char* name) {
  return Family{name, [] { return static_cast<CLabelUI*>(new Poisoned<Field>()); },
                [](CControlUI* field) { return static_cast<Field*>(field)->GetNativeWindow(); },
                &Poisoned<Field>::Untouched, &Poisoned<Field>::FreeAll};
}

const Family kFamilies[] = {
    FamilyOf<CEditUI>("Edit"),
    FamilyOf<CHotKeyUI>("HotKey"),
    FamilyOf<CDateTimeUI>("DateTime"),
    FamilyOf<CIPAddressUI>("IPAddress"),
};

// The message of the opening the window's filter acts on.
enum class Moment {
  kChildCreated,      // WM_PARENTNOTIFY of the native window's creation
  kWindowLosesFocus,  // WM_KILLFOCUS of the paint window, the keyboard going to the field
};

const char* NameOf(Moment moment) {
  return moment == Moment::kChildCreated ? "ChildCreated" : "WindowLosesFocus";
}

class Filter : public IMessageFilterUI, public testing_support::HandlerScript {
 public:
  Filter(Moment moment, Action action, CControlUI* subject, HostWindow* other)
      : HandlerScript(action, subject, other, false), moment_(moment) {}
  LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM, bool&) override {
    if (moment_ == Moment::kChildCreated && message == WM_PARENTNOTIFY &&
        LOWORD(wParam) == WM_CREATE) {
      Act();
    } else if (moment_ == Moment::kWindowLosesFocus && message == WM_KILLFOCUS) {
      Act();
    }
    return 0;
  }

 private:
  Moment moment_;
};

class NativeOpeningHandlersTest
    : public testing::TestWithParam<std::tuple<int, Moment, Action>> {
 protected:
  void TearDown() override {
    for (const Family& family : kFamilies) family.free_all();
    HostWindow::FreeAll();
  }
};

TEST_P(NativeOpeningHandlersTest, TheOpeningStopsWhereTheWindowTookTheFieldAway) {
  const Family& family = kFamilies[std::get<0>(GetParam())];
  const Moment moment = std::get<1>(GetParam());
  const Action action = std::get<2>(GetParam());
  HostWindow* window = OpenWindow(20);
  HostWindow* other = OpenWindow(360);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(other, nullptr);
  HWND hwnd = window->GetHWND();
  HWND other_hwnd = other->GetHWND();
  CPaintManagerUI& manager = window->GetPaintManager();
  ::SetForegroundWindow(hwnd);
  ASSERT_TRUE(testing_support::WaitUntil([&] { return ::GetFocus() == hwnd; }, 2000));

  CLabelUI* field = family.make();
  field->SetFixedHeight(26);
  window->Root()->Add(field);
  Paint(hwnd);
  // The window's first layout may have given its one tab stop the focus already.
  manager.SetFocus(nullptr);
  ASSERT_TRUE(testing_support::WaitUntil([&] { return family.native(field) == nullptr; }, 2000));
  ::SetFocus(hwnd);

  Filter filter(moment, action, field, other);
  manager.AddMessageFilter(&filter);
  filter.Arm();
  manager.SetFocus(field);
  ASSERT_TRUE(filter.acted());

  if (action == Action::kDestroyWindow) {
    EXPECT_FALSE(::IsWindow(hwnd));
  } else {
    manager.RemoveMessageFilter(&filter);
    if (action == Action::kRemoveDelayedThenNestedLoop || action == Action::kRemoveAtOnce) {
      EXPECT_TRUE(filter.subject_died());
    } else {
      // Out of the window it was opening in, the field has no native window there.
      EXPECT_EQ(family.native(field), nullptr);
    }
    // The window goes on without any window of the field left in it.
    PumpFor(50);
    Paint(hwnd);
    EXPECT_EQ(::GetWindow(hwnd, GW_CHILD), nullptr);
    ::DestroyWindow(hwnd);
  }
  if (action == Action::kMoveToOtherWindow) {
    // Where it went, it edits as any field there.
    EXPECT_EQ(field->GetManager(), &other->GetPaintManager());
    Paint(other_hwnd);
    other->GetPaintManager().SetFocus(field);
    PumpFor(20);
    EXPECT_NE(family.native(field), nullptr);
  }
  ::DestroyWindow(other_hwnd);
  PumpFor(20);
  delete filter.kept();
  EXPECT_TRUE(family.untouched());
  EXPECT_TRUE(HostWindow::Untouched());
}

std::string CaseName(const testing::TestParamInfo<std::tuple<int, Moment, Action>>& info) {
  return std::string(kFamilies[std::get<0>(info.param)].name) + "_" +
         NameOf(std::get<1>(info.param)) + "_" + NameOf(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    EveryFamilyMomentAndAction, NativeOpeningHandlersTest,
    testing::Combine(testing::Range(0, static_cast<int>(sizeof(kFamilies) / sizeof(kFamilies[0]))),
                     testing::Values(Moment::kChildCreated, Moment::kWindowLosesFocus),
                     testing::Values(Action::kRemoveKept, Action::kRemoveDelayedThenNestedLoop,
                                     Action::kRemoveAtOnce, Action::kMoveToOtherWindow,
                                     Action::kDestroyWindow)),
    CaseName);

}  // namespace
