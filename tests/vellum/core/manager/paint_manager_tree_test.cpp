// What the window keeps of its tree follows the tree as the application changes it: a renamed
// control is found by its new name only, a root attached again (or taken from the tree itself) is
// kept, a partial layout lays each control out once without searching below it, and the
// found-control list never holds a control that left or died.

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/vellum/support/paint_manager_test_tree.h"
#include "vellum/core/base/ui_delegate.h"
#include "vellum/core/layout/container.h"
#include "vellum/core/layout/vertical_layout.h"
#include "vellum/core/manager/control.h"
#include "vellum/core/manager/paint_manager.h"

namespace Vellum {
namespace {

using testing_support::ManagedWindow;

// Counts the "destroy" of every control it watches, by name.
struct DestroyWatch {
  bool OnDestroy(void* param) {
    ++destroyed[static_cast<CControlUI*>(param)->GetName().GetData()];
    return true;
  }
  void Watch(CControlUI* control) { control->OnDestroy += CDelegate<DestroyWatch>(this, &DestroyWatch::OnDestroy); }
  std::map<std::wstring, int> destroyed;
};

CVerticalLayoutUI* NamedBox(const wchar_t* name) {
  auto* box = new CVerticalLayoutUI;
  box->SetName(name);
  return box;
}

CControlUI* NamedControl(const wchar_t* name) {
  auto* control = new CControlUI;
  control->SetName(name);
  return control;
}

// ---- Renames ----------------------------------------------------------------------------------------

enum class AfterRename { kStays, kRemovedKept, kRemovedAndDeleted };

TEST(PaintManagerNames, ARenameMovesTheEntryAndALeavingControlIsFoundByNoName) {
  struct Case {
    const char* label;
    const wchar_t* first_name;  // "" for a control that had none
    bool by_attribute;          // the skin's "name" attribute instead of SetName
    AfterRename after;
  };
  const Case cases[] = {
      {"renamed, stays", L"a", false, AfterRename::kStays},
      {"renamed by attribute, stays", L"a", true, AfterRename::kStays},
      {"unnamed, named", L"", false, AfterRename::kStays},
      {"renamed, then removed and kept", L"a", false, AfterRename::kRemovedKept},
      {"renamed, then removed and deleted", L"a", false, AfterRename::kRemovedAndDeleted},
      {"renamed by attribute, then removed and deleted", L"a", true,
       AfterRename::kRemovedAndDeleted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ManagedWindow window;
    CPaintManagerUI& manager = window.manager();
    CVerticalLayoutUI* root = NamedBox(L"root");
    CControlUI* child = NamedControl(c.first_name);
    root->Add(child);
    ASSERT_TRUE(manager.AttachRootControl(root));
    const bool had_name = c.first_name[0] != L'\0';
    if (had_name) {
      ASSERT_EQ(manager.FindControl(c.first_name), child);
    }

    if (c.by_attribute) {
      child->SetAttribute(L"name", L"b");
    } else {
      child->SetName(L"b");
    }
    EXPECT_EQ(manager.FindControl(L"b"), child) << "the new name finds it";
    if (had_name) {
      EXPECT_EQ(manager.FindControl(c.first_name), nullptr) << "the old name finds nothing";
    }

    if (c.after == AfterRename::kStays) continue;
    root->SetAutoDestroy(c.after == AfterRename::kRemovedAndDeleted);
    root->SetDelayedDestroy(false);
    ASSERT_TRUE(root->Remove(child));
    EXPECT_EQ(manager.FindControl(L"b"), nullptr);
    if (had_name) {
      EXPECT_EQ(manager.FindControl(c.first_name), nullptr);
    }
    if (c.after == AfterRename::kRemovedKept) {
      // Out of the window it may be renamed again; no window enters it, and back in it is found
      // by the name it has then.
      child->SetName(L"c");
      EXPECT_EQ(manager.FindControl(L"c"), nullptr);
      root->Add(child);
      EXPECT_EQ(manager.FindControl(L"c"), child);
      EXPECT_EQ(manager.FindControl(L"b"), nullptr);
    }
  }
}

// A control that two windows find by name (a sub-menu borrows rows from the menu that owns them)
// is found by its new name in both, and by neither once it dies.
TEST(PaintManagerNames, ARenameReachesEveryWindowThatFindsTheControl) {
  ManagedWindow lender;
  ManagedWindow borrower;
  CVerticalLayoutUI* root = NamedBox(L"root");
  CControlUI* row = NamedControl(L"row");
  root->Add(row);
  ASSERT_TRUE(lender.manager().AttachRootControl(root));
  CVerticalLayoutUI* other = NamedBox(L"other");
  ASSERT_TRUE(borrower.manager().AttachRootControl(other));
  borrower.manager().InitControls(row, other);  // registered there too, as a lent row is

  row->SetName(L"renamed");
  for (ManagedWindow* window : {&lender, &borrower}) {
    EXPECT_EQ(window->manager().FindControl(L"renamed"), row);
    EXPECT_EQ(window->manager().FindControl(L"row"), nullptr);
  }
  row->SetManager(&lender.manager(), root, false);
  root->SetDelayedDestroy(false);
  ASSERT_TRUE(root->Remove(row));
  for (ManagedWindow* window : {&lender, &borrower}) {
    EXPECT_EQ(window->manager().FindControl(L"renamed"), nullptr);
  }
}

// ---- Attaching a root -------------------------------------------------------------------------------

// An init handler of the new root's tree attaches another root: the tree it replaced waits for
// its deletion, and its names, entered after the handlers ran, would have overwritten the new
// root's and then named a deleted control. Only the new root's controls are found by name.
TEST(PaintManagerNames, ARootReplacedByItsOwnInitHandlerNamesNothing) {
  struct ReplaceRoot {
    Vellum::CPaintManagerUI* manager = nullptr;
    Vellum::CControlUI* other = nullptr;
    bool done = false;
    bool OnInit(void*) {
      if (!done) {
        done = true;
        manager->AttachRootControl(other);
      }
      return true;
    }
  } replace;
  ManagedWindow window;
  Vellum::CPaintManagerUI& manager = window.manager();
  auto* first = new Vellum::CVerticalLayoutUI();
  auto* first_button = new Vellum::CControlUI();
  first_button->SetName(L"closebtn");
  first->Add(first_button);
  auto* second = new Vellum::CVerticalLayoutUI();
  auto* second_button = new Vellum::CControlUI();
  second_button->SetName(L"closebtn");
  second->Add(second_button);
  replace.manager = &manager;
  replace.other = second;
  first_button->OnInit += Vellum::CDelegate<ReplaceRoot>(&replace, &ReplaceRoot::OnInit);

  manager.AttachRootControl(first);
  ASSERT_TRUE(replace.done);
  EXPECT_EQ(manager.GetRoot(), second);
  EXPECT_EQ(manager.FindControl(L"closebtn"), second_button);
  window.Pump();  // the replaced tree is deleted with the deferred work
  EXPECT_EQ(manager.FindControl(L"closebtn"), second_button);
}

TEST(PaintManagerAttachRoot, ARootAttachedAgainOrTakenFromTheTreeIsKept) {
  enum class NewRoot { kCurrentRoot, kChild, kGrandchild, kEarlierRootAwaitingDeletion };
  struct Case {
    const char* label;
    NewRoot new_root;
  };
  const Case cases[] = {
      {"the current root again", NewRoot::kCurrentRoot},
      {"a child of the current root", NewRoot::kChild},
      {"a control deeper in the current tree", NewRoot::kGrandchild},
      {"an earlier root not yet deleted", NewRoot::kEarlierRootAwaitingDeletion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ManagedWindow window;
    CPaintManagerUI& manager = window.manager();
    DestroyWatch watch;
    // root { box { leaf } , other }
    CVerticalLayoutUI* root = NamedBox(L"root");
    CVerticalLayoutUI* box = NamedBox(L"box");
    CControlUI* leaf = NamedControl(L"leaf");
    CControlUI* other = NamedControl(L"other");
    box->Add(leaf);
    root->Add(box);
    root->Add(other);
    for (CControlUI* control : {static_cast<CControlUI*>(root), static_cast<CControlUI*>(box),
                                leaf, other}) {
      watch.Watch(control);
    }
    ASSERT_TRUE(manager.AttachRootControl(root));

    CControlUI* new_root = nullptr;
    switch (c.new_root) {
      case NewRoot::kCurrentRoot: new_root = root; break;
      case NewRoot::kChild: new_root = box; break;
      case NewRoot::kGrandchild: new_root = leaf; break;
      case NewRoot::kEarlierRootAwaitingDeletion: {
        CVerticalLayoutUI* between = NamedBox(L"between");
        watch.Watch(between);
        ASSERT_TRUE(manager.AttachRootControl(between));
        new_root = root;
        break;
      }
    }
    ASSERT_TRUE(manager.AttachRootControl(new_root));
    window.Pump();  // the deferred deletion runs
    const std::wstring new_root_name = new_root->GetName().GetData();

    EXPECT_EQ(manager.GetRoot(), new_root);
    EXPECT_EQ(new_root->GetParent(), nullptr);
    EXPECT_EQ(new_root->GetManager(), &manager);
    EXPECT_EQ(watch.destroyed[new_root_name], 0) << "the new root lives";
    EXPECT_EQ(manager.FindControl(new_root_name.c_str()), new_root);
    switch (c.new_root) {
      case NewRoot::kCurrentRoot:
      case NewRoot::kEarlierRootAwaitingDeletion:
        EXPECT_TRUE(watch.destroyed.count(L"box") == 0 || watch.destroyed[L"box"] == 0);
        EXPECT_EQ(manager.FindControl(L"leaf"), leaf);
        EXPECT_EQ(manager.FindControl(L"other"), other);
        if (c.new_root == NewRoot::kEarlierRootAwaitingDeletion) {
          EXPECT_EQ(watch.destroyed[L"between"], 1);
        }
        break;
      case NewRoot::kChild:
        EXPECT_EQ(watch.destroyed[L"root"], 1);
        EXPECT_EQ(watch.destroyed[L"other"], 1);
        EXPECT_EQ(watch.destroyed[L"leaf"], 0) << "the new root's subtree lives";
        EXPECT_EQ(manager.FindControl(L"leaf"), leaf);
        EXPECT_EQ(manager.FindControl(L"other"), nullptr);
        break;
      case NewRoot::kGrandchild:
        EXPECT_EQ(watch.destroyed[L"root"], 1);
        EXPECT_EQ(watch.destroyed[L"box"], 1);
        EXPECT_EQ(manager.FindControl(L"box"), nullptr);
        break;
    }

    // The window goes on with it: another root takes its place and it is deleted then.
    ASSERT_TRUE(manager.AttachRootControl(NamedBox(L"last")));
    window.Pump();
    EXPECT_EQ(watch.destroyed[new_root_name], 1);
  }
}

// ---- Partial layout ---------------------------------------------------------------------------------

// Counts the searches that reach it: a control below a collected container is not searched.
class SearchCountingControl : public CControlUI {
 public:
  CControlUI* FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) override {
    if ((flags & UIFIND_UPDATETEST) != 0) ++update_searches;
    return CControlUI::FindControl(proc, data, flags);
  }
  int update_searches = 0;
};

// Counts each control's layouts by name, and runs an action in one control's size handler.
struct SizeWatch {
  bool OnSize(void* param) {
    auto* control = static_cast<CControlUI*>(param);
    ++layouts[control->GetName().GetData()];
    if (control == trigger && action) {
      auto run = action;
      action = nullptr;
      run();
    }
    return true;
  }
  void Watch(CControlUI* control) { control->OnSize += CDelegate<SizeWatch>(this, &SizeWatch::OnSize); }
  std::map<std::wstring, int> layouts;
  CControlUI* trigger = nullptr;
  void (*action)() = nullptr;
};

// A 200 x 100 window: root { box { inner, searched }, leaf }.
class PaintManagerPartialLayout : public testing::Test {
 protected:
  PaintManagerPartialLayout() : window_(false, 200, 100) {}
  void SetUp() override {
    ASSERT_NE(window_.hwnd(), nullptr);
    root_ = NamedBox(L"root");
    box_ = NamedBox(L"box");
    box_->SetFixedHeight(60);
    inner_ = NamedControl(L"inner");
    searched_ = new SearchCountingControl;
    searched_->SetName(L"searched");
    leaf_ = NamedControl(L"leaf");
    box_->Add(inner_);
    box_->Add(searched_);
    root_->Add(box_);
    root_->Add(leaf_);
    for (CControlUI* control : {static_cast<CControlUI*>(root_), static_cast<CControlUI*>(box_),
                                inner_, static_cast<CControlUI*>(searched_), leaf_}) {
      sizes_.Watch(control);
    }
    ASSERT_TRUE(m().AttachRootControl(root_));
    window_.ShowAndPaint();
    sizes_.layouts.clear();
    searched_->update_searches = 0;
  }
  CPaintManagerUI& m() { return window_.manager(); }
  bool Found(CControlUI* control) { return m().GetFoundControls()->Find(control) >= 0; }

  ManagedWindow window_;
  SizeWatch sizes_;
  CVerticalLayoutUI* root_ = nullptr;
  CVerticalLayoutUI* box_ = nullptr;
  CControlUI* inner_ = nullptr;
  SearchCountingControl* searched_ = nullptr;
  CControlUI* leaf_ = nullptr;
};

TEST_F(PaintManagerPartialLayout, EachControlThatNeedsALayoutIsLaidOutOnceAndNotSearchedBelow) {
  struct Case {
    const char* label;
    bool box, inner, leaf;  // which controls ask for a layout
    int box_layouts, inner_layouts, leaf_layouts;
  };
  const Case cases[] = {
      {"a container", true, false, false, 1, 1, 0},
      {"a container and one of its children", true, true, false, 1, 1, 0},
      {"a leaf", false, false, true, 0, 0, 1},
      {"a container and a leaf after it", true, false, true, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sizes_.layouts.clear();
    searched_->update_searches = 0;
    if (c.box) box_->NeedUpdate();
    if (c.inner) inner_->NeedUpdate();
    if (c.leaf) leaf_->NeedUpdate();
    window_.PaintNow();
    EXPECT_EQ(sizes_.layouts[L"box"], c.box_layouts);
    EXPECT_EQ(sizes_.layouts[L"inner"], c.inner_layouts);
    EXPECT_EQ(sizes_.layouts[L"leaf"], c.leaf_layouts);
    EXPECT_EQ(sizes_.layouts[L"root"], 0);
    EXPECT_EQ(Found(box_), c.box);
    EXPECT_EQ(Found(leaf_), c.leaf);
    if (c.box) {
      EXPECT_EQ(searched_->update_searches, 0) << "below a collected container";
      EXPECT_FALSE(Found(inner_));
    }
  }
}

CVerticalLayoutUI* g_box = nullptr;
CControlUI* g_leaf = nullptr;

TEST_F(PaintManagerPartialLayout, TheFoundListHoldsNoControlThatLeftOrDied) {
  enum class Then { kRemovedKept, kRemovedAndDeleted, kRemovedByAnEarlierSizeHandler };
  const Then cases[] = {Then::kRemovedKept, Then::kRemovedAndDeleted,
                        Then::kRemovedByAnEarlierSizeHandler};
  for (Then then : cases) {
    SCOPED_TRACE(static_cast<int>(then));
    box_->NeedUpdate();
    leaf_->NeedUpdate();
    g_box = box_;
    g_leaf = leaf_;
    if (then == Then::kRemovedByAnEarlierSizeHandler) {
      // The box is laid out first; its handler deletes the leaf, which was collected after it.
      root_->SetDelayedDestroy(false);
      sizes_.trigger = box_;
      sizes_.action = [] { static_cast<CContainerUI*>(g_leaf->GetParent())->Remove(g_leaf); };
    }
    sizes_.layouts.clear();
    window_.PaintNow();
    if (then == Then::kRemovedByAnEarlierSizeHandler) {
      EXPECT_EQ(sizes_.layouts[L"leaf"], 0) << "a deleted control is not laid out";
      EXPECT_FALSE(Found(leaf_));
      EXPECT_TRUE(Found(box_));
      return;
    }
    ASSERT_TRUE(Found(box_));
    ASSERT_TRUE(Found(leaf_));
    root_->SetAutoDestroy(then == Then::kRemovedAndDeleted);
    root_->SetDelayedDestroy(false);
    ASSERT_TRUE(root_->Remove(leaf_));
    EXPECT_FALSE(Found(leaf_));
    EXPECT_TRUE(Found(box_));
    if (then == Then::kRemovedKept) {
      delete leaf_;
      // Back as it was for the next case.
      leaf_ = NamedControl(L"leaf");
      sizes_.Watch(leaf_);
      root_->Add(leaf_);
      window_.PaintNow();
      root_->SetAutoDestroy(true);
    } else {
      leaf_ = NamedControl(L"leaf");
      sizes_.Watch(leaf_);
      root_->Add(leaf_);
      window_.PaintNow();
    }
  }
}

}  // namespace
}  // namespace Vellum
