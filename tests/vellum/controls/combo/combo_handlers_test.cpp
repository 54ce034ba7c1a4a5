// The combo's own calls that reach the application's code (its drop-down's notifications, the size
// handlers of rows coming home from an open drop-down, the init handlers of rows joining it) while
// a handler ends the combo: removes it (deleted at once, or later in a dialog's loop), moves it to
// another window, or destroys its window. The combo must not be touched once deleted, and one that
// moved keeps a state that holds in its new window.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/host_window.h"
#include "vellum/controls/combo/combo.h"
#include "vellum/controls/combo/combo_wnd.h"
#include "vellum/controls/list/list.h"
#include "vellum/controls/list/list_element.h"
#include "vellum/core/base/ui_delegate.h"
#include "vellum/core/layout/vertical_layout.h"
#include "vellum/core/window/window_impl_base.h"

namespace {

using namespace Vellum;
using testing_support::PumpFor;
using testing_support::WaitUntil;
using testing_support::HostWindow;
using testing_support::HostWindowBase;

// Deleted memory is filled and kept: a read of it follows a wild pointer and faults, and a later
// write shows. The fill has none of the bits of the combo's button states, so that setting one of
// them in a deleted combo changes the fill.
template <typename T>
using Buried = testing_support::Poisoned<T, 0xA5>;
static_assert((0xA5 & (UICOMBO_STATE_PUSHED | UICOMBO_STATE_PRESSED)) == 0);

// A host window, painted once.
HostWindow* OpenWindow(int x) {
  HostWindow* window = testing_support::OpenWindow(x);
  if (window != nullptr) testing_support::Paint(window->GetHWND());
  return window;
}

CListLabelElementUI* MakeRow() {
  auto* row = new CListLabelElementUI();
  row->SetText(L"row");
  row->SetFixedHeight(20);
  return row;
}

enum class Ending {
  kRemoveAtOnce,
  kRemoveDelayedThenNestedLoop,
  kMoveToOtherWindow,
  kDestroyWindow,
};

const char* NameOf(Ending ending) {
  static const char* const kNames[] = {"removed at once", "removed, deleted in a nested loop",
                                       "moved to another window", "window destroyed"};
  return kNames[static_cast<int>(ending)];
}

// The application's handler: ends the combo once, the way it is told, from a notification, a size
// handler or an init handler.
class Ender : public INotifyUI {
 public:
  Ender(Ending ending, CComboUI* combo, CContainerUI* home, CContainerUI* away)
      : ending_(ending), combo_(combo), home_(home), away_(away) {
    combo->OnDestroy += CDelegate<Ender>(this, &Ender::OnComboDestroyed);
  }

  void Notify(TUINotification& msg) override {
    if (msg.sender == combo_ && msg.type == notification) End();
  }
  bool OnSize(void*) {
    if (armed) End();
    return true;
  }
  // Only while the control is set up for the drop-down's window.
  bool OnInit(void* param) {
    if (static_cast<CControlUI*>(param)->GetManager() != home_->GetManager()) End();
    return true;
  }

  const wchar_t* notification = L"";
  bool armed = false;
  bool acted = false;
  bool died = false;

 private:
  void End() {
    if (acted) return;
    acted = true;
    switch (ending_) {
      case Ending::kRemoveAtOnce:
        home_->SetDelayedDestroy(false);
        home_->Remove(combo_);
        home_->SetDelayedDestroy(true);
        break;
      case Ending::kRemoveDelayedThenNestedLoop:
        home_->Remove(combo_);
        // A message box's loop: the deferred deletion runs in it.
        WaitUntil([this] { return died; }, 2000);
        break;
      case Ending::kMoveToOtherWindow:
        home_->SetAutoDestroy(false);
        home_->Remove(combo_);
        home_->SetAutoDestroy(true);
        away_->Add(combo_);
        break;
      case Ending::kDestroyWindow:
        ::DestroyWindow(home_->GetManager()->GetPaintWindow());
        break;
    }
  }
  bool OnComboDestroyed(void*) {
    died = true;
    return true;
  }

  Ending ending_;
  CComboUI* combo_;
  CContainerUI* home_;
  CContainerUI* away_;
};

// What the combo is doing when the handler runs, and how many rows it has after it went on in
// another window.
struct Call {
  const char* name;
  void (*run)(CComboUI* combo, Ender* ender, HWND hwnd);
  int rows_after;
};

void Press(CComboUI* combo, HWND hwnd) {
  const RECT pos = combo->GetPos();
  const LPARAM centre = MAKELPARAM((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, centre);
  if (::IsWindow(hwnd)) ::SendMessageW(hwnd, WM_LBUTTONUP, 0, centre);
}

// The first row's size handler runs as the row comes home from the open drop-down.
void OpenThenArmFirstRow(CComboUI* combo, Ender* ender) {
  ASSERT_TRUE(combo->Activate());
  ASSERT_NE(combo->GetDropDown(), nullptr);
  combo->GetItemAt(0)->OnSize += CDelegate<Ender>(ender, &Ender::OnSize);
  ender->armed = true;
}

const Call kCalls[] = {
    {"a press whose predropdown handler acts",
     [](CComboUI* combo, Ender* ender, HWND hwnd) {
       ender->notification = L"predropdown";
       Press(combo, hwnd);
     },
     3},
    {"a press whose dropdown handler acts",
     [](CComboUI* combo, Ender* ender, HWND hwnd) {
       ender->notification = L"dropdown";
       Press(combo, hwnd);
     },
     3},
    {"removing a row of the open drop-down",
     [](CComboUI* combo, Ender* ender, HWND) {
       OpenThenArmFirstRow(combo, ender);
       combo->Remove(combo->GetItemAt(0));
     },
     2},
    {"removing a row of the open drop-down by number",
     [](CComboUI* combo, Ender* ender, HWND) {
       OpenThenArmFirstRow(combo, ender);
       combo->RemoveAt(0);
     },
     2},
    {"removing every row of the open drop-down",
     [](CComboUI* combo, Ender* ender, HWND) {
       OpenThenArmFirstRow(combo, ender);
       combo->RemoveAll();
     },
     0},
    {"inserting a row the open drop-down sets up",
     [](CComboUI* combo, Ender* ender, HWND) {
       ASSERT_TRUE(combo->Activate());
       CListLabelElementUI* row = MakeRow();
       row->OnInit += CDelegate<Ender>(ender, &Ender::OnInit);
       combo->AddAt(row, 0);
     },
     4},
};

TEST(ComboHandlers, ACallWhoseHandlerEndsTheComboTouchesItNoMore) {
  for (const Call& call : kCalls) {
    for (const Ending ending : {Ending::kRemoveAtOnce, Ending::kRemoveDelayedThenNestedLoop,
                                Ending::kMoveToOtherWindow, Ending::kDestroyWindow}) {
      SCOPED_TRACE(std::string(call.name) + ", " + NameOf(ending));
      HostWindow* window = OpenWindow(20);
      HostWindow* other = OpenWindow(360);
      ASSERT_TRUE(window != nullptr && other != nullptr);
      HWND hwnd = window->GetHWND();
      HWND other_hwnd = other->GetHWND();
      ::SetForegroundWindow(hwnd);
      WaitUntil([&] { return ::GetForegroundWindow() == hwnd; }, 2000);
      auto* combo = new Buried<CComboUI>();
      combo->SetFixedHeight(24);
      for (int i = 0; i < 3; ++i) combo->Add(MakeRow());
      window->Root()->Add(combo);
      ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      PumpFor(20);
      combo->SelectItem(1);
      Ender ender(ending, combo, window->Root(), other->Root());
      window->GetPaintManager().AddNotifier(&ender);

      call.run(combo, &ender, hwnd);
      PumpFor(30);
      EXPECT_TRUE(ender.acted);
      EXPECT_TRUE(Buried<CComboUI>::Untouched()) << "the deleted combo was written to";
      if (ending == Ending::kMoveToOtherWindow) {
        // It goes on in the other window, closed and unpushed, with every row at home.
        EXPECT_FALSE(ender.died);
        EXPECT_EQ(combo->GetManager(), &other->GetPaintManager());
        EXPECT_EQ(combo->GetDropDown(), nullptr);
        EXPECT_EQ(combo->GetButtonState() & UICOMBO_STATE_PUSHED, 0u);
        EXPECT_EQ(combo->GetCount(), call.rows_after);
        for (int i = 0; i < combo->GetCount(); ++i) {
          EXPECT_EQ(combo->GetItemAt(i)->GetParent(), combo) << "row " << i;
          EXPECT_EQ(combo->GetItemAt(i)->GetManager(), &other->GetPaintManager()) << "row " << i;
        }
        EXPECT_LT(combo->GetCurSel(), combo->GetCount());
      } else {
        EXPECT_TRUE(ender.died);
      }
      if (::IsWindow(hwnd)) {
        window->GetPaintManager().RemoveNotifier(&ender);
        ::DestroyWindow(hwnd);
      }
      ::DestroyWindow(other_hwnd);
      PumpFor(20);
      Buried<CComboUI>::FreeAll();
      HostWindow::FreeAll();
    }
  }
}

// The drop-down's rows go home through their init handlers, child by child. One that runs a
// message loop in which the drop-down window goes for good (a second close, say) while the main
// window paints: the rows not yet home, and their children, still belong to the drop-down's window
// until they are, so its manager must live until every row is home (a paint would reach it).
TEST(ComboHandlers, ADropDownClosedForGoodWhileItsRowsGoHomeLivesUntilTheyAre) {
  HostWindow* window = OpenWindow(20);
  ASSERT_NE(window, nullptr);
  HWND hwnd = window->GetHWND();
  auto* combo = new CComboUI();
  combo->SetFixedHeight(24);
  for (int i = 0; i < 2; ++i) {
    auto* row = new CVerticalLayoutUI();
    row->SetFixedHeight(20);
    auto* inner = new CVerticalLayoutUI();
    inner->Add(new CControlUI());
    row->Add(inner);
    combo->Add(row);
  }
  window->Root()->Add(combo);
  // Changed in the loop: the paint's search for what to lay out passes through the combo's rows.
  auto* after = new CControlUI();
  window->Root()->Add(after);
  testing_support::Paint(hwnd);
  ASSERT_TRUE(combo->Activate());
  ASSERT_NE(combo->GetDropDown(), nullptr);
  struct Closer {
    HWND main;
    HWND drop_down;
    CControlUI* after;
    CControlUI* last_row;
    int calls = 0;
    bool manager_outlived_window = false;
    bool OnInit(void*) {
      if (calls++ > 0 || !::IsWindow(drop_down)) return true;
      // The last row is still the drop-down's: its manager must outlive the window.
      CPaintManagerWatchUI manager(last_row->GetManager());
      ::DestroyWindow(drop_down);
      manager_outlived_window = manager.IsAlive();
      // Two paints: what the rows' going home asked for, and then a search through the rows for
      // what changed.
      ::RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      after->NeedUpdate();
      ::RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      PumpFor(20);
      return true;
    }
  } closer{hwnd, combo->GetDropDown()->GetHWND(), after, combo->GetItemAt(1)};
  // The first row's inner box joins the combo's window again before the first row itself does.
  static_cast<CContainerUI*>(combo->GetItemAt(0))->GetItemAt(0)->OnInit +=
      CDelegate<Closer>(&closer, &Closer::OnInit);
  ::SendMessageW(closer.drop_down, WM_CLOSE, 0, 0);
  PumpFor(20);
  EXPECT_EQ(closer.calls, 1);
  EXPECT_TRUE(closer.manager_outlived_window);
  EXPECT_FALSE(::IsWindow(closer.drop_down));
  EXPECT_EQ(combo->GetDropDown(), nullptr);
  for (int i = 0; i < combo->GetCount(); ++i) {
    auto* row = static_cast<CContainerUI*>(combo->GetItemAt(i));
    EXPECT_EQ(row->GetParent(), combo);
    EXPECT_EQ(row->GetManager(), &window->GetPaintManager());
    EXPECT_EQ(row->GetItemAt(0)->GetManager(), &window->GetPaintManager());
  }
  testing_support::Paint(hwnd);
  ::DestroyWindow(hwnd);
  PumpFor(10);
  HostWindow::FreeAll();
}

}  // namespace

namespace {

// Choosing a row gives it the focus first; its focus handler may remove it, empty the combo, or
// insert a row above it. Every "itemselect" then names the row the combo has chosen when it is
// sent, and the chosen row is the one flagged selected.
TEST(ComboHandlers, AnItemSelectNamesTheRowChosenWhateverTheFocusHandlerDidToTheRows) {
  enum class Change { kRemoveItAtOnce, kRemoveItLater, kEmptyTheCombo, kInsertARowAbove };
  const struct {
    const char* name;
    Change change;
  } kCases[] = {
      {"the row removed at once", Change::kRemoveItAtOnce},
      {"the row removed, deleted later", Change::kRemoveItLater},
      {"the combo emptied", Change::kEmptyTheCombo},
      {"a row inserted above it", Change::kInsertARowAbove},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    HostWindow* window = OpenWindow(20);
    ASSERT_NE(window, nullptr);
    HWND hwnd = window->GetHWND();
    auto* combo = new CComboUI();
    combo->SetFixedHeight(24);
    for (int i = 0; i < 3; ++i) combo->Add(MakeRow());
    window->Root()->Add(combo);
    testing_support::Paint(hwnd);
    struct Changer : INotifyUI {
      CComboUI* combo;
      CControlUI* row;
      Change change;
      bool changed = false;
      std::vector<std::pair<int, int>> told;  // the index sent, and the combo's choice then
      bool OnEvent(void* param) {
        if (changed || static_cast<TUIEvent*>(param)->type != UIEVENT_SETFOCUS) return true;
        changed = true;
        switch (change) {
          case Change::kRemoveItAtOnce:
            combo->SetDelayedDestroy(false);
            combo->Remove(row);
            combo->SetDelayedDestroy(true);
            break;
          case Change::kRemoveItLater:
            combo->Remove(row);
            break;
          case Change::kEmptyTheCombo:
            combo->RemoveAll();
            break;
          case Change::kInsertARowAbove:
            combo->AddAt(MakeRow(), 0);
            break;
        }
        return true;
      }
      void Notify(TUINotification& msg) override {
        if (msg.sender == combo && msg.type == L"itemselect") {
          told.emplace_back(static_cast<int>(msg.wParam), combo->GetCurSel());
        }
      }
    } changer;
    changer.combo = combo;
    changer.row = combo->GetItemAt(2);
    changer.change = test_case.change;
    changer.row->OnEvent += CDelegate<Changer>(&changer, &Changer::OnEvent);
    window->GetPaintManager().AddNotifier(&changer);
    combo->SelectItem(2, true);
    PumpFor(20);
    EXPECT_TRUE(changer.changed);
    for (const auto& [sent, chosen] : changer.told) EXPECT_EQ(sent, chosen);
    for (int i = 0; i < combo->GetCount(); ++i) {
      auto* row = static_cast<IListItemUI*>(combo->GetItemAt(i)->GetInterface(L"ListItem"));
      EXPECT_EQ(row->IsSelected(), i == combo->GetCurSel()) << "row " << i;
    }
    window->GetPaintManager().RemoveNotifier(&changer);
    ::DestroyWindow(hwnd);
    PumpFor(10);
    HostWindow::FreeAll();
  }
}

}  // namespace

namespace {

// A row added to a combo or a list whose "init" handler takes it to another container does not
// join, and keeps no owner: its clicks and keys would go on calling the combo or list it never
// joined, which may be gone by then.
TEST(ComboHandlers, ARowTakenElsewhereByItsInitHandlerKeepsNoOwner) {
  for (const bool list_owner : {false, true}) {
    SCOPED_TRACE(list_owner ? "a list" : "a combo");
    HostWindow* window = OpenWindow(20);
    ASSERT_NE(window, nullptr);
    CContainerUI* owner = list_owner ? static_cast<CContainerUI*>(new CListUI()) : new CComboUI();
    owner->SetFixedHeight(60);
    window->Root()->Add(owner);
    auto* elsewhere = new CVerticalLayoutUI();
    window->Root()->Add(elsewhere);
    struct Taker {
      CContainerUI* elsewhere;
      CControlUI* row;
      bool taken = false;
      bool OnInit(void*) {
        // Joining the other container runs the handlers again.
        if (taken) return true;
        taken = true;
        EXPECT_TRUE(elsewhere->Add(row));
        return true;
      }
    };
    CListLabelElementUI* row = MakeRow();
    Taker taker{elsewhere, row};
    row->OnInit += CDelegate<Taker>(&taker, &Taker::OnInit);
    EXPECT_FALSE(owner->Add(row));
    EXPECT_TRUE(taker.taken);
    EXPECT_EQ(row->GetParent(), elsewhere);
    EXPECT_EQ(row->GetOwner(), nullptr);
    ::DestroyWindow(window->GetHWND());
    PumpFor(10);
    HostWindow::FreeAll();
  }
}

// A row removed from a combo or a list and deleted at once runs its "destroy" handler, which
// removes the chosen row further down. The choice then follows both removals: the row chosen in
// the end, if any, is the one flagged selected, and no row is flagged that is not chosen.
TEST(ComboHandlers, ARowsDestroyHandlerThatRemovesTheChosenRowLeavesAChoiceThatHolds) {
  for (const bool list_owner : {false, true}) {
    SCOPED_TRACE(list_owner ? "a list" : "a combo");
    HostWindow* window = OpenWindow(20);
    ASSERT_NE(window, nullptr);
    CContainerUI* owner = nullptr;
    IListOwnerUI* chooser = nullptr;
    if (list_owner) {
      auto* list = new CListUI();
      owner = list;
      chooser = list;
    } else {
      auto* combo = new CComboUI();
      owner = combo;
      chooser = combo;
    }
    owner->SetFixedHeight(200);
    for (int i = 0; i < 8; ++i) owner->Add(MakeRow());
    window->Root()->Add(owner);
    testing_support::Paint(window->GetHWND());
    owner->SetDelayedDestroy(false);
    ASSERT_TRUE(chooser->SelectItem(5, false));
    struct Remover {
      CContainerUI* owner;
      CControlUI* chosen;
      bool OnDestroy(void*) {
        EXPECT_TRUE(owner->Remove(chosen));
        return true;
      }
    } remover{owner, owner->GetItemAt(5)};
    owner->GetItemAt(2)->OnDestroy += CDelegate<Remover>(&remover, &Remover::OnDestroy);
    ASSERT_TRUE(owner->RemoveAt(2));
    ASSERT_EQ(owner->GetCount(), 6);
    const int chosen = chooser->GetCurSel();
    EXPECT_LT(chosen, owner->GetCount());
    for (int i = 0; i < owner->GetCount(); ++i) {
      auto* row = static_cast<IListItemUI*>(owner->GetItemAt(i)->GetInterface(L"ListItem"));
      EXPECT_EQ(row->IsSelected(), i == chosen) << "row " << i;
    }
    ::DestroyWindow(window->GetHWND());
    PumpFor(10);
    HostWindow::FreeAll();
  }
}

}  // namespace
