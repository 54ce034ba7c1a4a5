// The list's own calls that reach the application's code while a handler changes what the call is
// about: a selection scrolls its row into sight (running the size handlers of the rows placed and
// of the scroll bar) and gives it the focus; a click on a row first lets the other rows go, which
// a multiple-selection list tells; the header places its columns, running their size handlers.
// The handler removes the list (deleted at once, or later in a dialog's loop), moves it to another
// window, destroys the window, or removes or moves rows. A deleted list or row is never touched
// again, and a list that lives on names as selected the rows that are selected.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/host_window.h"
#include "vellum/controls/list/list.h"
#include "vellum/controls/list/list_element.h"
#include "vellum/controls/list/list_header.h"
#include "vellum/core/base/ui_delegate.h"
#include "vellum/core/base_controls/scroll_bar.h"
#include "vellum/core/layout/vertical_layout.h"
#include "vellum/core/window/window_impl_base.h"

namespace {

using namespace Vellum;
using testing_support::PumpFor;
using testing_support::WaitUntil;
using testing_support::HostWindow;
using testing_support::HostWindowBase;
using testing_support::OpenWindow;
using testing_support::Paint;

// Deleted memory is filled and kept: a read of it follows a wild pointer and faults, and a later
// write shows.
template <typename T>
using Buried = testing_support::Poisoned<T, 0xA5>;
using List = Buried<CListUI>;
using Row = Buried<CListLabelElementUI>;

LPARAM CentreOf(CControlUI* control) {
  const RECT pos = control->GetPos();
  return MAKELPARAM((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
}

// Adds count header columns of the given width.
void AddColumns(CListUI* list, int count, int width) {
  for (int i = 0; i < count; ++i) {
    auto* item = new CListHeaderItemUI();
    item->SetFixedWidth(width);
    list->Add(item);
  }
}

CListUI* MakeList(int rows) {
  auto* list = new List();
  list->SetFixedHeight(100);
  for (int i = 0; i < rows; ++i) {
    auto* row = new Row();
    row->SetText((L"r" + std::to_wstring(i)).c_str());
    row->SetFixedHeight(20);
    list->Add(row);
  }
  return list;
}

// Every row flagged selected is in the list's selection and the other way round, and the list's
// current selection names a selected row.
void ExpectSelectionHolds(CListUI* list) {
  std::set<int> selected;
  for (int i = list->GetNextSelItem(-1); i >= 0; i = list->GetNextSelItem(i)) selected.insert(i);
  EXPECT_EQ(static_cast<int>(selected.size()), list->GetSelectItemCount());
  for (int i = 0; i < list->GetCount(); ++i) {
    auto* row = static_cast<IListItemUI*>(list->GetItemAt(i)->GetInterface(L"ListItem"));
    EXPECT_EQ(row->IsSelected(), selected.count(i) == 1) << "row " << i;
  }
  if (list->GetCurSel() >= 0) {
    EXPECT_EQ(selected.count(list->GetCurSel()), 1u);
  }
}

// Keys held while a selection is made, as GetKeyState reads them.
class HeldKey {
 public:
  explicit HeldKey(int key) {
    BYTE keys[256] = {};
    if (key != 0) keys[key] = 0x80;
    ::SetKeyboardState(keys);
  }
  ~HeldKey() {
    BYTE keys[256] = {};
    ::SetKeyboardState(keys);
  }
};

enum class Ending {
  kRemoveAtOnce,
  kRemoveDelayedThenNestedLoop,
  kMoveToOtherWindow,
  kDestroyWindow,
  kRemoveTheSelectedRowAtOnce,
  kRemoveTheRowAboveAtOnce,
};

const char* NameOf(Ending ending) {
  static const char* const kNames[] = {"list removed at once",
                                       "list removed, deleted in a nested loop",
                                       "list moved to another window",
                                       "window destroyed",
                                       "selected row removed at once",
                                       "the row above it removed at once"};
  return kNames[static_cast<int>(ending)];
}

// A size handler that, once armed, ends the list (or its selected row) the way it is told.
class SizeEnder {
 public:
  SizeEnder(Ending ending, CListUI* list, CContainerUI* home, CContainerUI* away, int row)
      : ending_(ending), list_(list), home_(home), away_(away), row_(row) {
    list->OnDestroy += CDelegate<SizeEnder>(this, &SizeEnder::OnListDestroyed);
  }
  bool OnSize(void*) {
    if (!armed || acted) return true;
    acted = true;
    switch (ending_) {
      case Ending::kRemoveAtOnce:
        home_->SetDelayedDestroy(false);
        home_->Remove(list_);
        home_->SetDelayedDestroy(true);
        break;
      case Ending::kRemoveDelayedThenNestedLoop:
        home_->Remove(list_);
        WaitUntil([this] { return list_died; }, 2000);
        break;
      case Ending::kMoveToOtherWindow:
        home_->SetAutoDestroy(false);
        home_->Remove(list_);
        home_->SetAutoDestroy(true);
        away_->Add(list_);
        break;
      case Ending::kDestroyWindow:
        ::DestroyWindow(home_->GetManager()->GetPaintWindow());
        break;
      case Ending::kRemoveTheSelectedRowAtOnce:
      case Ending::kRemoveTheRowAboveAtOnce:
        list_->SetDelayedDestroy(false);
        list_->RemoveAt(ending_ == Ending::kRemoveTheSelectedRowAtOnce ? row_ : row_ - 1);
        list_->SetDelayedDestroy(true);
        break;
    }
    return true;
  }
  bool armed = false;
  bool acted = false;
  bool list_died = false;

 private:
  bool OnListDestroyed(void*) {
    list_died = true;
    return true;
  }
  Ending ending_;
  CListUI* list_;
  CContainerUI* home_;
  CContainerUI* away_;
  int row_;
};

// Selecting a row far down scrolls it into sight: the rows placed by the scroll and the scroll bar
// run their size handlers, and one of them ends the list, the window or the row. The selection
// then goes no further, neither into the deleted list or row nor to a notification, and a list
// that lives on keeps a selection that holds.
TEST(ListHandlers, ASelectionWhoseScrollingHandlerEndsTheListGoesNoFurther) {
  constexpr int kTarget = 25;
  const struct {
    const char* name;
    bool multi_select;
    int held_key;
    bool (*select)(CListUI* list);
    int selected;  // rows selected afterwards, row 2 having been selected before
  } calls[] = {
      {"select with focus", false, 0, [](CListUI* l) { return l->SelectItem(kTarget, true); }, 1},
      {"select", false, 0, [](CListUI* l) { return l->SelectItem(kTarget, false); }, 1},
      {"select one more", true, 0, [](CListUI* l) { return l->SelectMultiItem(kTarget, true); },
       2},
      {"select one more with Ctrl", true, VK_CONTROL,
       [](CListUI* l) { return l->SelectMultiItem(kTarget, true); }, 2},
      {"select a range with Shift", true, VK_SHIFT,
       [](CListUI* l) { return l->SelectMultiItem(kTarget, true); }, kTarget - 2 + 1},
  };
  for (const auto& call : calls) {
    for (const bool by_bar : {false, true}) {
      for (const Ending ending :
           {Ending::kRemoveAtOnce, Ending::kRemoveDelayedThenNestedLoop, Ending::kMoveToOtherWindow,
            Ending::kDestroyWindow, Ending::kRemoveTheSelectedRowAtOnce,
            Ending::kRemoveTheRowAboveAtOnce}) {
        SCOPED_TRACE(std::string(call.name) +
                     (by_bar ? ", the bar's handler: " : ", a row's handler: ") + NameOf(ending));
        HostWindow* window = OpenWindow(20);
        HostWindow* other = OpenWindow(360);
        ASSERT_TRUE(window != nullptr && other != nullptr);
        HWND hwnd = window->GetHWND();
        HWND other_hwnd = other->GetHWND();
        CListUI* list = MakeList(30);
        list->EnableScrollBar(true, false);
        list->SetMultiSelect(call.multi_select);
        window->Root()->Add(list);
        Paint(hwnd);
        list->SelectItem(2);
        SizeEnder ender(ending, list, window->Root(), other->Root(), kTarget);
        if (by_bar) {
          ASSERT_NE(list->GetVerticalScrollBar(), nullptr);
          list->GetVerticalScrollBar()->OnSize += CDelegate<SizeEnder>(&ender, &SizeEnder::OnSize);
        } else {
          for (int i = 0; i < list->GetCount(); ++i) {
            list->GetItemAt(i)->OnSize += CDelegate<SizeEnder>(&ender, &SizeEnder::OnSize);
          }
        }
        ender.armed = true;
        {
          HeldKey held(call.held_key);
          call.select(list);
        }
        EXPECT_TRUE(ender.acted);
        EXPECT_TRUE(List::Untouched()) << "the deleted list went on";
        EXPECT_TRUE(Row::Untouched()) << "a deleted row was touched";
        if (ending == Ending::kMoveToOtherWindow || ending == Ending::kRemoveTheSelectedRowAtOnce ||
            ending == Ending::kRemoveTheRowAboveAtOnce) {
          EXPECT_FALSE(ender.list_died);
          ExpectSelectionHolds(list);
        }
        if (ending == Ending::kMoveToOtherWindow) {
          EXPECT_EQ(list->GetSelectItemCount(), call.selected);
          EXPECT_TRUE(list->GetItemAt(kTarget)->GetInterface(L"ListItem") != nullptr &&
                      static_cast<CListLabelElementUI*>(list->GetItemAt(kTarget))->IsSelected());
        }
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
        ::DestroyWindow(other_hwnd);
        PumpFor(10);
        List::FreeAll();
        Row::FreeAll();
        HostWindow::FreeAll();
      }
    }
  }
}

// The first "itemselect" of a click on a row in a multiple-selection list tells that the other
// rows were let go; its handler may change the rows. The click then selects the row clicked, where
// it now stands, in the list it now belongs to.
TEST(ListHandlers, AClickSelectsTheRowClickedWhateverTheLettingGoHandlerDidToTheRows) {
  const struct {
    const char* name;
    void (*act)(CListUI* list, CControlUI* clicked, CListUI* other, CContainerUI* root);
    bool moves_away;
  } reactions[] = {
      {"a row above taken out",
       [](CListUI* l, CControlUI*, CListUI*, CContainerUI*) { l->RemoveAt(0); }, false},
      {"a row above deleted at once",
       [](CListUI* l, CControlUI*, CListUI*, CContainerUI*) {
         l->SetDelayedDestroy(false);
         l->RemoveAt(0);
         l->SetDelayedDestroy(true);
       },
       false},
      {"a row inserted above",
       [](CListUI* l, CControlUI*, CListUI*, CContainerUI*) { l->AddAt(new Row(), 0); }, false},
      {"the clicked row moved to the top",
       [](CListUI* l, CControlUI* clicked, CListUI*, CContainerUI*) {
         l->SetItemIndex(clicked, 0);
       },
       false},
      {"the clicked row moved to another list, this one deleted",
       [](CListUI* l, CControlUI* clicked, CListUI* other, CContainerUI* root) {
         auto* body = static_cast<CContainerUI*>(l->GetList());
         body->SetAutoDestroy(false);
         l->Remove(clicked);
         other->Add(clicked);
         root->SetDelayedDestroy(false);
         root->Remove(l);
         root->SetDelayedDestroy(true);
       },
       true},
  };
  for (const auto& reaction : reactions) {
    SCOPED_TRACE(reaction.name);
    HostWindow* window = OpenWindow(20);
    ASSERT_NE(window, nullptr);
    HWND hwnd = window->GetHWND();
    CContainerUI* root = window->Root();
    CListUI* list = MakeList(6);
    list->SetFixedHeight(160);
    list->SetMultiSelect(true);
    root->Add(list);
    CListUI* other = MakeList(2);
    other->SetFixedHeight(60);
    root->Add(other);
    Paint(hwnd);
    CControlUI* clicked = list->GetItemAt(3);
    struct Handler : INotifyUI {
      void Notify(TUINotification& msg) override {
        if (done || msg.type != L"itemselect" || msg.sender != list) return;
        done = true;
        act(list, clicked, other, root);
      }
      void (*act)(CListUI*, CControlUI*, CListUI*, CContainerUI*);
      CListUI* list;
      CControlUI* clicked;
      CListUI* other;
      CContainerUI* root;
      bool done = false;
    } handler;
    handler.act = reaction.act;
    handler.list = list;
    handler.clicked = clicked;
    handler.other = other;
    handler.root = root;
    window->GetPaintManager().AddNotifier(&handler);
    const LPARAM point = CentreOf(clicked);
    {
      HeldKey none(0);
      ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
      ::SendMessageW(hwnd, WM_LBUTTONUP, 0, point);
    }
    EXPECT_TRUE(handler.done);
    EXPECT_TRUE(List::Untouched()) << "the deleted list was touched";
    EXPECT_TRUE(static_cast<CListLabelElementUI*>(clicked)->IsSelected());
    CListUI* owner = reaction.moves_away ? other : list;
    EXPECT_GE(owner->GetItemIndex(clicked), 0);
    EXPECT_EQ(owner->GetCurSel(), owner->GetItemIndex(clicked));
    EXPECT_EQ(owner->GetSelectItemCount(), 1);
    ExpectSelectionHolds(owner);
    window->GetPaintManager().RemoveNotifier(&handler);
    ::DestroyWindow(hwnd);
    PumpFor(10);
    List::FreeAll();
    Row::FreeAll();
    HostWindow::FreeAll();
  }
}

// A column's size handler adds columns while the header places its columns: the header places
// none of them from widths worked out without them, and the next layout places them all.
TEST(ListHandlers, ColumnsAddedWhileTheHeaderPlacesItsColumnsArePlacedByTheNextLayout) {
  constexpr int kWidth = 60;
  constexpr int kAdded = 40;
  HostWindow* window = OpenWindow(20);
  ASSERT_NE(window, nullptr);
  HWND hwnd = window->GetHWND();
  CListUI* list = MakeList(3);
  AddColumns(list, 2, kWidth);
  window->Root()->Add(list);
  Paint(hwnd);
  struct Adder {
    bool OnSize(void*) {
      if (done) return true;
      done = true;
      AddColumns(list, kAdded, kWidth);
      return true;
    }
    CListUI* list;
    bool done = false;
  } adder{list};
  CListHeaderUI* header = list->GetHeader();
  header->GetItemAt(0)->OnSize += CDelegate<Adder>(&adder, &Adder::OnSize);
  // Laid out here rather than in a paint message, where the platform may swallow a fault.
  window->Root()->SetPos(window->Root()->GetPos(), false);
  ASSERT_TRUE(adder.done);
  ASSERT_EQ(header->GetCount(), 2 + kAdded);
  for (int i = 0; i < header->GetCount(); ++i) {
    const RECT pos = header->GetItemAt(i)->GetPos();
    if (::IsRectEmpty(&pos)) continue;
    EXPECT_EQ(pos.right - pos.left, kWidth) << "column " << i;
  }
  Paint(hwnd);
  const LONG left = header->GetPos().left;
  for (int i = 0; i < header->GetCount(); ++i) {
    const RECT pos = header->GetItemAt(i)->GetPos();
    EXPECT_EQ(pos.left, left + i * kWidth) << "column " << i;
    EXPECT_EQ(pos.right - pos.left, kWidth) << "column " << i;
  }
  ::DestroyWindow(hwnd);
  PumpFor(10);
  List::FreeAll();
  Row::FreeAll();
  HostWindow::FreeAll();
}

// Scrolling sideways moves the header's columns with the rows; a column's size handler that gives
// the list a new header (emptying the old one, which the list then deletes) ends the moving there.
TEST(ListHandlers, AScrollWhoseColumnHandlerReplacesTheHeaderMovesNoMoreOfIt) {
  // A fill whose counts are positive: a loop over the deleted header's items runs on.
  using Header = testing_support::Poisoned<CListHeaderUI, 0x11>;
  HostWindow* window = OpenWindow(20);
  ASSERT_NE(window, nullptr);
  HWND hwnd = window->GetHWND();
  CListUI* list = MakeList(3);
  ASSERT_TRUE(list->Add(new Header()));
  AddColumns(list, 3, 200);
  list->EnableScrollBar(true, true);
  window->Root()->Add(list);
  Paint(hwnd);
  struct Replacer {
    bool OnSize(void*) {
      if (done) return true;
      done = true;
      list->GetHeader()->RemoveAll();
      list->Add(new CListHeaderUI());
      // A message box's loop: the old header's deferred deletion runs in it.
      PumpFor(30);
      return true;
    }
    CListUI* list;
    bool done = false;
  } replacer{list};
  list->GetHeader()->GetItemAt(0)->OnSize += CDelegate<Replacer>(&replacer, &Replacer::OnSize);
  list->SetScrollPos(SIZE{50, 0});
  EXPECT_TRUE(replacer.done);
  EXPECT_TRUE(Header::Untouched()) << "the scroll went on in the deleted header";
  EXPECT_EQ(list->GetHeader()->GetCount(), 0);
  Paint(hwnd);
  ::DestroyWindow(hwnd);
  PumpFor(10);
  Header::FreeAll();
  List::FreeAll();
  Row::FreeAll();
  HostWindow::FreeAll();
}

}  // namespace

namespace {

// A header column added to a list in a window runs its "init" handlers, and one that deletes the
// list ends the adding there: nothing of the deleted list is counted afresh.
TEST(ListHandlers, AColumnWhoseInitHandlerDeletesTheListCountsNoColumnsOfIt) {
  for (const bool at : {false, true}) {
    SCOPED_TRACE(at ? "added at a place" : "added");
    HostWindow* window = OpenWindow(20);
    ASSERT_NE(window, nullptr);
    CListUI* list = MakeList(2);
    AddColumns(list, 1, 100);
    window->Root()->Add(list);
    struct Deleter {
      CContainerUI* home;
      CListUI* list;
      bool OnInit(void*) {
        home->SetDelayedDestroy(false);
        home->Remove(list);
        home->SetDelayedDestroy(true);
        return true;
      }
    } deleter{window->Root(), list};
    CControlWatchUI watch(list);
    auto* item = new CListHeaderItemUI();
    item->OnInit += CDelegate<Deleter>(&deleter, &Deleter::OnInit);
    if (at) {
      list->AddAt(item, 0);
    } else {
      list->Add(item);
    }
    EXPECT_FALSE(watch.IsAlive());
    EXPECT_TRUE(List::Untouched()) << "the deleted list counted its columns";
    ::DestroyWindow(window->GetHWND());
    PumpFor(10);
    List::FreeAll();
    Row::FreeAll();
    HostWindow::FreeAll();
  }
}

// A list that does not delete its children leaves its body and header alive when it goes. A
// column's size handler that deletes such a list while a scroll moves the columns ends the moving
// there: the column rectangles were the list's.
TEST(ListHandlers, AScrollWhoseColumnHandlerDeletesTheListRecordsNoColumnsInIt) {
  HostWindow* window = OpenWindow(20);
  ASSERT_NE(window, nullptr);
  HWND hwnd = window->GetHWND();
  CListUI* list = MakeList(3);
  AddColumns(list, 3, 200);
  list->EnableScrollBar(true, true);
  list->SetAutoDestroy(false);
  window->Root()->Add(list);
  Paint(hwnd);
  CControlUI* header = list->GetHeader();
  CControlUI* body = list->GetList();
  struct Deleter {
    CContainerUI* home;
    CListUI* list;
    bool done = false;
    bool OnSize(void*) {
      if (done) return true;
      done = true;
      home->SetDelayedDestroy(false);
      home->Remove(list);
      home->SetDelayedDestroy(true);
      return true;
    }
  } deleter{window->Root(), list};
  list->GetHeader()->GetItemAt(0)->OnSize += CDelegate<Deleter>(&deleter, &Deleter::OnSize);
  list->SetScrollPos(SIZE{50, 0});
  EXPECT_TRUE(deleter.done);
  EXPECT_TRUE(List::Untouched()) << "the scroll recorded columns in the deleted list";
  ::DestroyWindow(hwnd);
  PumpFor(10);
  delete header;
  delete body;
  List::FreeAll();
  Row::FreeAll();
  HostWindow::FreeAll();
}

}  // namespace
