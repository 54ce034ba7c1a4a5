// The view's walks (folding, opening every folder, carrying a check down, a double-clicked folder,
// a setting for every row, adding a subtree) call the application at each node they reach: a focus
// handler when a hidden row or part had the focus, a "selectchanged" handler for each folder button
// or check box, a child's "init" handler. Whatever such a handler does to a node (removes it,
// deleted later or at once, moves it elsewhere) or to the window (destroys it), the walk goes on
// only with the nodes still there and touches nothing that is gone. Views, nodes, buttons and
// windows here are poisoned when deleted, so a later read faults and a write shows.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/deleting_handler.h"
#include "tests/vellum/support/host_window.h"
#include "vellum/controls/tree/tree_node.h"
#include "vellum/controls/tree/tree_view.h"
#include "vellum/core/base/ui_delegate.h"
#include "vellum/core/base_controls/button.h"
#include "vellum/core/base_controls/option.h"
#include "vellum/core/layout/vertical_layout.h"
#include "vellum/core/window/window_impl_base.h"

namespace {

using namespace Vellum;
using testing_support::Poisoned;
using testing_support::PumpFor;
using testing_support::WaitUntil;
using testing_support::HostWindow;
using testing_support::HostWindowBase;

using Node = Poisoned<CTreeNodeUI>;
using View = Poisoned<CTreeViewUI>;

enum class Walk { kFoldNode, kOpenEveryFolder, kCheckDescendants, kDoubleClickFolder };
enum class Action { kRemove, kRemoveThenNestedLoop, kRemoveAtOnce, kMoveElsewhere, kDestroyWindow };

const char* NameOf(Walk walk) {
  static const char* const kNames[] = {"FoldNode", "OpenEveryFolder", "CheckDescendants",
                                       "DoubleClickFolder"};
  return kNames[static_cast<int>(walk)];
}

const char* NameOf(Action action) {
  static const char* const kNames[] = {"Remove", "RemoveThenNestedLoop", "RemoveAtOnce",
                                       "MoveElsewhere", "DestroyWindow"};
  return kNames[static_cast<int>(action)];
}

// The application's handler: on the first notification of its type from its sender, does its
// action to the victim node.
class Handler : public INotifyUI {
 public:
  Handler(Action action, CTreeViewUI* view, CContainerUI* elsewhere)
      : action_(action), view_(view), elsewhere_(elsewhere) {}

  void Watch(const wchar_t* type, CControlUI* sender, CTreeNodeUI* victim) {
    type_ = type;
    sender_ = sender;
    victim_ = victim;
    victim->OnDestroy += CDelegate<Handler>(this, &Handler::OnVictimDestroyed);
  }

  void Notify(TUINotification& msg) override {
    if (acted_ || msg.type != type_ || msg.sender != sender_) return;
    acted_ = true;
    auto* body = static_cast<CContainerUI*>(view_->GetList());
    switch (action_) {
      case Action::kRemove:
        EXPECT_TRUE(view_->Remove(victim_));
        break;
      case Action::kRemoveThenNestedLoop:
        EXPECT_TRUE(view_->Remove(victim_));
        // A message box's loop: the deferred deletion runs in it.
        WaitUntil([this] { return victim_died_; }, 2000);
        EXPECT_TRUE(victim_died_);
        break;
      case Action::kRemoveAtOnce:
        body->SetDelayedDestroy(false);
        EXPECT_TRUE(view_->Remove(victim_));
        body->SetDelayedDestroy(true);
        EXPECT_TRUE(victim_died_);
        break;
      case Action::kMoveElsewhere:
        // The row alone leaves through the body, as any container's child may, and joins another
        // container of the window.
        body->SetAutoDestroy(false);
        EXPECT_TRUE(body->Remove(victim_));
        body->SetAutoDestroy(true);
        EXPECT_TRUE(elsewhere_->Add(victim_));
        break;
      case Action::kDestroyWindow:
        ::DestroyWindow(view_->GetManager()->GetPaintWindow());
        break;
    }
  }

  bool acted() const { return acted_; }

 private:
  bool OnVictimDestroyed(void*) {
    victim_died_ = true;
    return true;
  }

  Action action_;
  CTreeViewUI* view_;
  CContainerUI* elsewhere_;
  const wchar_t* type_ = L"";
  CControlUI* sender_ = nullptr;
  CTreeNodeUI* victim_ = nullptr;
  bool acted_ = false;
  bool victim_died_ = false;
};

Node* MakeNode(const wchar_t* text) {
  auto* node = new Node();
  node->SetAttribute(L"text", text);
  return node;
}

std::vector<std::wstring> RowTexts(CTreeViewUI* view) {
  std::vector<std::wstring> rows;
  for (int i = 0; i < view->GetCount(); ++i) {
    rows.push_back(view->NodeAt(i)->GetItemButton()->GetText().GetData());
  }
  return rows;
}

using Rows = std::vector<std::wstring>;

// A window with a view of a { b, c }, d, whose b row holds a button besides its parts; the
// handler, once armed, outlives the window, whose end deletes what it was told of.
class TreeInWindow : public testing::Test {
 protected:
  void SetUp() override {
    window = new HostWindow();
    ASSERT_NE(window->Create(nullptr, L"host", WS_POPUP | WS_VISIBLE, 0, 20, 40, 320, 300), nullptr);
    hwnd = window->GetHWND();
    ::SetForegroundWindow(hwnd);
    WaitUntil([&] { return ::GetForegroundWindow() == hwnd; }, 2000);
    view = new View();
    view->SetFixedHeight(200);
    window->Root()->Add(view);
    elsewhere = new CVerticalLayoutUI();
    window->Root()->Add(elsewhere);
    view->SetVisibleCheckBtn(true);
    a = MakeNode(L"a");
    b = MakeNode(L"b");
    c = MakeNode(L"c");
    d = MakeNode(L"d");
    ASSERT_TRUE(view->Add(a));
    ASSERT_TRUE(a->Add(b));
    ASSERT_TRUE(a->Add(c));
    ASSERT_TRUE(view->Add(d));
    button = new Poisoned<CButtonUI>();
    button->SetFixedWidth(40);
    ASSERT_TRUE(b->AddToRow(button));
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpFor(10);
  }
  void TearDown() override {
    if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    PumpFor(10);
    handler.reset();
    View::FreeAll();
    Node::FreeAll();
    Poisoned<CButtonUI>::FreeAll();
    HostWindow::FreeAll();
  }

  Handler& Arm(Action action, const wchar_t* type, CControlUI* sender, CTreeNodeUI* victim) {
    handler = std::make_unique<Handler>(action, view, elsewhere);
    handler->Watch(type, sender, victim);
    window->GetPaintManager().AddNotifier(handler.get());
    return *handler;
  }
  // Nothing deleted was written to.
  static void ExpectGraveyardsUntouched() {
    EXPECT_TRUE(View::Untouched()) << "written into a deleted view";
    EXPECT_TRUE(Node::Untouched()) << "written into a deleted node";
    EXPECT_TRUE(Poisoned<CButtonUI>::Untouched());
    EXPECT_TRUE(HostWindow::Untouched());
  }
  // Every row a node of the view, whose children stand among its rows.
  void ExpectATree() const {
    for (int i = 0; i < view->GetCount(); ++i) {
      CTreeNodeUI* node = view->NodeAt(i);
      EXPECT_EQ(node->GetTreeView(), view);
      for (int j = 0; j < node->GetCountChild(); ++j) {
        EXPECT_EQ(node->GetChildNode(j)->GetParentNode(), node);
        EXPECT_GE(view->GetItemIndex(node->GetChildNode(j)), 0);
      }
    }
  }

  HostWindow* window = nullptr;
  HWND hwnd = nullptr;
  View* view = nullptr;
  CVerticalLayoutUI* elsewhere = nullptr;
  Node* a = nullptr;
  Node* b = nullptr;
  Node* c = nullptr;
  Node* d = nullptr;
  CButtonUI* button = nullptr;
  std::unique_ptr<Handler> handler;
};

class TreeWalkHandlerTest : public TreeInWindow,
                            public testing::WithParamInterface<std::tuple<Walk, Action>> {};

TEST_P(TreeWalkHandlerTest, AWalkGoesOnOnlyWithTheNodesItsHandlersLeft) {
  const Walk walk = std::get<0>(GetParam());
  const Action action = std::get<1>(GetParam());
  // Each walk reaches b's row (a's for the double click) by a call to the application.
  switch (walk) {
    case Walk::kFoldNode:
      // Hiding b's row takes the focus from its button.
      window->GetPaintManager().SetFocus(button);
      ASSERT_EQ(window->GetPaintManager().GetFocus(), button);
      Arm(action, L"killfocus", button, b);
      view->SetItemExpand(false, a);
      break;
    case Walk::kOpenEveryFolder:
      view->SetItemExpand(false);
      Arm(action, L"selectchanged", b->GetFolderButton(), b);
      view->SetItemExpand(true);
      break;
    case Walk::kCheckDescendants:
      Arm(action, L"selectchanged", b->GetCheckBox(), b);
      a->GetCheckBox()->Selected(true, true);
      break;
    case Walk::kDoubleClickFolder: {
      Arm(action, L"selectchanged", a->GetFolderButton(), a);
      TUIEvent event;
      event.type = UIEVENT_DBLCLICK;
      event.sender = a;
      event.mouse_point = POINT{5, 5};
      a->Event(event);
      break;
    }
  }

  EXPECT_TRUE(handler->acted());
  ExpectGraveyardsUntouched();
  if (action == Action::kDestroyWindow) {
    EXPECT_FALSE(::IsWindow(hwnd));
    return;
  }
  const bool a_left = walk == Walk::kDoubleClickFolder;
  CTreeNodeUI* victim = a_left ? a : b;
  const bool moved = action == Action::kMoveElsewhere;
  if (a_left) {
    // A row that leaves alone through the body leaves its child rows to the view.
    EXPECT_EQ(RowTexts(view), moved ? (Rows{L"b", L"c", L"d"}) : (Rows{L"d"}));
  } else {
    EXPECT_EQ(RowTexts(view), (Rows{L"a", L"c", L"d"}));
  }
  if (moved) {
    EXPECT_EQ(victim->GetTreeView(), nullptr);
    EXPECT_EQ(victim->GetParent(), elsewhere);
  }
  ExpectATree();
  // The walk did its work on the nodes that stayed.
  switch (walk) {
    case Walk::kFoldNode:
      ASSERT_EQ(a->GetCountChild(), 1);
      EXPECT_FALSE(c->IsVisible());
      EXPECT_TRUE(d->IsVisible());
      break;
    case Walk::kOpenEveryFolder:
      for (int i = 0; i < view->GetCount(); ++i) {
        EXPECT_TRUE(view->NodeAt(i)->IsVisible()) << i;
        EXPECT_FALSE(view->NodeAt(i)->GetFolderButton()->IsSelected()) << i;
      }
      break;
    case Walk::kCheckDescendants:
      ASSERT_EQ(a->GetCountChild(), 1);
      EXPECT_TRUE(c->GetCheckBox()->IsSelected());
      EXPECT_FALSE(d->GetCheckBox()->IsSelected());
      break;
    case Walk::kDoubleClickFolder:
      EXPECT_TRUE(d->IsVisible());
      EXPECT_FALSE(d->GetFolderButton()->IsSelected());
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWalkAndHandler, TreeWalkHandlerTest,
    testing::Combine(testing::Values(Walk::kFoldNode, Walk::kOpenEveryFolder, Walk::kCheckDescendants,
                                     Walk::kDoubleClickFolder),
                     testing::Values(Action::kRemove, Action::kRemoveThenNestedLoop,
                                     Action::kRemoveAtOnce, Action::kMoveElsewhere,
                                     Action::kDestroyWindow)),
    [](const testing::TestParamInfo<std::tuple<Walk, Action>>& info) {
      return std::string(NameOf(std::get<0>(info.param))) + "_" + NameOf(std::get<1>(info.param));
    });


// Hiding every row's check boxes or folder buttons takes the focus from the one that had it, and
// its handler may change the tree or end the window: the rows left get the setting all the same.
enum class Setting { kCheckBoxes, kFolderButtons };

class TreeSettingHandlerTest : public TreeInWindow,
                               public testing::WithParamInterface<std::tuple<Setting, Action>> {};

TEST_P(TreeSettingHandlerTest, HidingEveryRowsButtonReachesTheRowsItsFocusHandlerLeft) {
  const bool check_boxes = std::get<0>(GetParam()) == Setting::kCheckBoxes;
  const Action action = std::get<1>(GetParam());
  const auto part = [&](CTreeNodeUI* node) -> CControlUI* {
    return check_boxes ? static_cast<CControlUI*>(node->GetCheckBox()) : node->GetFolderButton();
  };
  window->GetPaintManager().SetFocus(part(b));
  ASSERT_EQ(window->GetPaintManager().GetFocus(), part(b));
  Arm(action, L"killfocus", part(b), b);
  if (check_boxes) {
    view->SetVisibleCheckBtn(false);
  } else {
    view->SetVisibleFolderBtn(false);
  }
  EXPECT_TRUE(handler->acted());
  ExpectGraveyardsUntouched();
  if (action == Action::kDestroyWindow) return;
  EXPECT_EQ(RowTexts(view), (Rows{L"a", L"c", L"d"}));
  ExpectATree();
  for (int i = 0; i < view->GetCount(); ++i) EXPECT_FALSE(part(view->NodeAt(i))->IsVisible()) << i;
}

INSTANTIATE_TEST_SUITE_P(
    BothSettingsEveryHandler, TreeSettingHandlerTest,
    testing::Combine(testing::Values(Setting::kCheckBoxes, Setting::kFolderButtons),
                     testing::Values(Action::kRemove, Action::kRemoveThenNestedLoop,
                                     Action::kRemoveAtOnce, Action::kMoveElsewhere,
                                     Action::kDestroyWindow)),
    [](const testing::TestParamInfo<std::tuple<Setting, Action>>& info) {
      return std::string(std::get<0>(info.param) == Setting::kCheckBoxes ? "CheckBoxes"
                                                                          : "FolderButtons") +
             "_" + NameOf(std::get<1>(info.param));
    });

// A subtree added to the view brings its child nodes into the window one by one; a child's "init"
// handler that ends the window ends the adding there.
TEST_F(TreeInWindow, ASubtreeWhoseChildsInitHandlerEndsTheWindowIsAddedNoFurther) {
  struct EndWindow {
    HWND hwnd;
    bool OnInit(void*) {
      ::DestroyWindow(hwnd);
      return true;
    }
  } end_window{hwnd};
  Node* e = MakeNode(L"e");
  Node* f = MakeNode(L"f");
  ASSERT_TRUE(e->Add(f));
  ASSERT_TRUE(e->Add(MakeNode(L"g")));
  f->OnInit += CDelegate<EndWindow>(&end_window, &EndWindow::OnInit);
  EXPECT_FALSE(view->Add(e));
  EXPECT_FALSE(::IsWindow(hwnd));
  ExpectGraveyardsUntouched();
}

// A child's "init" handler that takes the subtree's top node out of the view (the application
// keeps it, or it is deleted at once) ends the adding there: what of the subtree had not joined
// stays with the top node, as it was before the adding, and no row of it stays in the view. The
// same whether the subtree is added to the view or under one of its nodes.
TEST_F(TreeInWindow, ASubtreeWhoseChildsInitHandlerTakesItsTopOutIsAddedNoFurther) {
  struct TakeTopOut {
    CTreeViewUI* view;
    CTreeNodeUI* top;
    bool keep;
    bool OnInit(void*) {
      auto* body = static_cast<CContainerUI*>(view->GetList());
      body->SetAutoDestroy(!keep);
      body->SetDelayedDestroy(false);
      EXPECT_TRUE(view->Remove(top));
      body->SetAutoDestroy(true);
      body->SetDelayedDestroy(true);
      return true;
    }
  };
  for (const bool under_node : {false, true}) {
    for (const bool keep : {true, false}) {
      SCOPED_TRACE(std::string(under_node ? "under a node" : "to the view") + (keep ? ", kept" : ", deleted"));
      Node* e = MakeNode(L"e");
      Node* f = MakeNode(L"f");
      Node* g = MakeNode(L"g");
      ASSERT_TRUE(e->Add(f));
      ASSERT_TRUE(e->Add(g));
      TakeTopOut take{view, e, keep};
      f->OnInit += CDelegate<TakeTopOut>(&take, &TakeTopOut::OnInit);
      const Rows before = RowTexts(view);
      EXPECT_FALSE(under_node ? d->Add(e) : view->Add(e));
      EXPECT_EQ(RowTexts(view), before);
      EXPECT_EQ(d->GetCountChild(), 0);
      ExpectATree();
      if (keep) {
        EXPECT_EQ(e->GetTreeView(), nullptr);
        EXPECT_EQ(e->GetParentNode(), nullptr);
        ASSERT_EQ(e->GetCountChild(), 2);
        for (CTreeNodeUI* child : {static_cast<CTreeNodeUI*>(f), static_cast<CTreeNodeUI*>(g)}) {
          EXPECT_EQ(child->GetTreeView(), nullptr);
          EXPECT_EQ(child->GetParentNode(), e);
        }
        delete e;  // with its subtree, as a node outside any view
      }
      ExpectGraveyardsUntouched();
    }
  }
}

}  // namespace

// A node added under p (a child of b) whose own "init" handler, or its child's, takes p out of
// the view, for deletion later or at once: the new node goes with p, as a subtree goes with its
// top node, and nothing touches p once it is gone.
TEST_F(TreeInWindow, ANodeWhoseParentLeavesWhileItIsAddedUnderItGoesWithIt) {
  struct TakeParentOut {
    CTreeViewUI* view;
    CTreeNodeUI* parent;
    bool at_once;
    int died = 0;
    bool OnInit(void*) {
      auto* body = static_cast<CContainerUI*>(view->GetList());
      body->SetDelayedDestroy(!at_once);
      EXPECT_TRUE(view->Remove(parent));
      body->SetDelayedDestroy(true);
      return true;
    }
    bool OnDestroyed(void*) {
      ++died;
      return true;
    }
  };
  for (const bool own_init : {true, false}) {
    for (const bool at_once : {false, true}) {
      SCOPED_TRACE(std::string(own_init ? "its own init" : "its child's init") +
                   (at_once ? ", deleted at once" : ", deleted later"));
      Node* parent = MakeNode(L"p");
      ASSERT_TRUE(b->Add(parent));
      Node* e = MakeNode(L"e");
      Node* f = MakeNode(L"f");
      ASSERT_TRUE(e->Add(f));
      TakeParentOut take{view, parent, at_once};
      for (CTreeNodeUI* node : {static_cast<CTreeNodeUI*>(parent), static_cast<CTreeNodeUI*>(e),
                                static_cast<CTreeNodeUI*>(f)}) {
        node->OnDestroy += CDelegate<TakeParentOut>(&take, &TakeParentOut::OnDestroyed);
      }
      (own_init ? e : f)->OnInit += CDelegate<TakeParentOut>(&take, &TakeParentOut::OnInit);
      EXPECT_FALSE(parent->Add(e));
      WaitUntil([&] { return take.died == 3; }, 2000);
      EXPECT_EQ(take.died, 3);
      ExpectGraveyardsUntouched();
      EXPECT_EQ(RowTexts(view), (Rows{L"a", L"b", L"c", L"d"}));
      EXPECT_EQ(b->GetCountChild(), 0);
      ExpectATree();
    }
  }
}

// A node inserted among a node's children whose "init" handler takes it to another container is
// not left among them: the node's walks would reach it there.
TEST_F(TreeInWindow, ANodeInsertedAmongChildrenThatIsTakenElsewhereIsNotListedThere) {
  struct MoveElsewhere {
    CContainerUI* elsewhere;
    CControlUI* node;
    bool moved = false;
    bool OnInit(void*) {
      // Joining the other container runs the handlers again.
      if (moved) return true;
      moved = true;
      EXPECT_TRUE(elsewhere->Add(node));
      return true;
    }
  };
  for (const int index : {0, 2}) {
    SCOPED_TRACE(index);
    Node* e = MakeNode(L"e");
    MoveElsewhere move{elsewhere, e};
    e->OnInit += CDelegate<MoveElsewhere>(&move, &MoveElsewhere::OnInit);
    EXPECT_FALSE(a->AddAt(e, index));
    EXPECT_EQ(e->GetParent(), elsewhere);
    EXPECT_EQ(e->GetParentNode(), nullptr);
    ASSERT_EQ(a->GetCountChild(), 2);
    EXPECT_EQ(a->GetChildNode(0), b);
    EXPECT_EQ(a->GetChildNode(1), c);
    EXPECT_EQ(RowTexts(view), (Rows{L"a", L"b", L"c", L"d"}));
    ExpectATree();
    e->OnInit -= CDelegate<MoveElsewhere>(&move, &MoveElsewhere::OnInit);
  }
}
