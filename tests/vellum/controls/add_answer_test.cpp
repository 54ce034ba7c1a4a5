// What a container answers to Add and AddAt is what it did: true, and the control is its child (a
// walk of the window's tree from the root meets it below the container); false, and nothing of the
// window holds it — no parent, no window, no name, no option group, no list owner — so that the
// caller, who owns it again, may delete it. Every container class the factory makes is asked, with
// every kind of child the containers route apart, in every state a container can be in: shown or
// hidden (itself or an ancestor), the root, inside a layout or a row of its owner, or in no window
// yet, empty or holding a child of its own kind. A refused control is deleted and the window laid
// out and painted again: freed memory is poisoned, so a container that kept it faults there.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/vellum/support/factory_names.h"
#include "tests/vellum/support/paint_manager_test_tree.h"
#include "vellum/controls/list/list_interfaces.h"
#include "vellum/controls/tree/tree_node.h"
#include "vellum/core/base/ui_delegate.h"
#include "vellum/core/base_controls/option.h"
#include "vellum/core/layout/container.h"
#include "vellum/core/layout/vertical_layout.h"
#include "vellum/core/manager/control.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_factory.h"

namespace {

using namespace Vellum;

// Each container class with the child it is made for, and the container it is a row of, if any.
struct ContainerRow {
  const wchar_t* name;
  const wchar_t* own_kind;
  const wchar_t* owner;
};
const ContainerRow kContainers[] = {
    {L"CContainerUI", L"CLabelUI", nullptr},
    {L"CVerticalLayoutUI", L"CLabelUI", nullptr},
    {L"CHorizontalLayoutUI", L"CLabelUI", nullptr},
    {L"CTileLayoutUI", L"CLabelUI", nullptr},
    {L"CTabLayoutUI", L"CLabelUI", nullptr},
    {L"CAnimationTabLayoutUI", L"CLabelUI", nullptr},
    {L"CChildLayoutUI", L"CLabelUI", nullptr},
    {L"CGroupBoxUI", L"CLabelUI", nullptr},
    {L"CRichEditUI", L"CLabelUI", nullptr},
    {L"CListUI", L"CListLabelElementUI", nullptr},
    {L"CListExUI", L"CListTextExtElementUI", nullptr},
    {L"CTreeViewUI", L"CTreeNodeUI", nullptr},
    {L"CComboUI", L"CListLabelElementUI", nullptr},
    {L"CComboBoxUI", L"CListLabelElementUI", nullptr},
    {L"CMenuUI", L"CMenuElementUI", nullptr},
    {L"CListHeaderUI", L"CListHeaderItemUI", L"CListUI"},
    {L"CListHeaderItemUI", L"CLabelUI", L"CListUI"},
    {L"CListContainerHeaderItemUI", L"CLabelUI", L"CListExUI"},
    {L"CListContainerElementUI", L"CLabelUI", L"CListUI"},
    {L"CTreeNodeUI", L"CTreeNodeUI", L"CTreeViewUI"},
    {L"CMenuElementUI", L"CMenuElementUI", L"CMenuUI"},
};

// The kinds of child that containers route apart (a list sends rows to its body, header items to
// its header; a menu takes only its items; a tree node keeps child nodes in a list of its own).
const wchar_t* const kChildKinds[] = {
    L"CControlUI",          L"CButtonUI",         L"CVerticalLayoutUI",
    L"CListLabelElementUI", L"CListContainerElementUI", L"CTreeNodeUI",
    L"CListHeaderUI",       L"CListHeaderItemUI", L"CMenuElementUI",
};

enum class Call { kAdd, kAddAtMinusOne, kAddAtZero, kAddAtCount, kAddAtPastCount };
enum class Place { kNoWindowYet, kRoot, kInLayout, kRowOfOwner };
enum class Shown { kShown, kHidden, kAncestorHidden };

const char* NameOf(Call call) {
  static const char* const kNames[] = {"Add", "AddAt(-1)", "AddAt(0)", "AddAt(count)", "AddAt(count+1)"};
  return kNames[static_cast<int>(call)];
}
const char* NameOf(Place place) {
  static const char* const kNames[] = {"in no window yet", "the root", "inside a layout",
                                       "a row of its owner"};
  return kNames[static_cast<int>(place)];
}
const char* NameOf(Shown shown) {
  static const char* const kNames[] = {"shown", "hidden", "under a hidden ancestor"};
  return kNames[static_cast<int>(shown)];
}

std::string Narrow(const wchar_t* text) { return std::string(text, text + wcslen(text)); }

CControlUI* Create(const wchar_t* name) { return CControlFactory::GetInstance()->CreateControl(name); }

IContainerUI* AsContainer(CControlUI* control) {
  return static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
}

// The child under test, named; a layout holds a named member of an option group as well, so that
// what the window registers for a subtree is looked at too.
CControlUI* MakeChild(const wchar_t* kind) {
  CControlUI* child = Create(kind);
  child->SetName(L"probe");
  if (wcscmp(kind, L"CVerticalLayoutUI") == 0) {
    auto* option = static_cast<COptionUI*>(Create(L"COptionUI"));
    option->SetName(L"probe_option");
    option->SetGroup(L"probe_group");
    AsContainer(child)->Add(option);
  }
  return child;
}

CControlUI* CALLBACK Collect(CControlUI* control, LPVOID data) {
  static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
  return nullptr;
}
std::vector<CControlUI*> Walk(CControlUI* top) {
  std::vector<CControlUI*> all;
  if (top != nullptr) top->FindControl(Collect, &all, 0);
  return all;
}
bool Contains(const std::vector<CControlUI*>& controls, CControlUI* control) {
  return std::find(controls.begin(), controls.end(), control) != controls.end();
}

// A shown window whose root each case replaces; the replaced tree is deleted by the deferred work.
class Window {
 public:
  Window() : window_(false, 320, 240) {
    // Parked off the window: a pointer resting on a menu item with sub-items opens its sub-menu,
    // which borrows them into its own window, and that is not what the cases ask about.
    ::SetCursorPos(5, 5);
    window_.manager().AttachRootControl(new CVerticalLayoutUI());
    window_.ShowAndPaint();
  }
  CPaintManagerUI& manager() { return window_.manager(); }
  void Attach(CControlUI* root) { ASSERT_TRUE(manager().AttachRootControl(root)); }
  // Laid out and painted as the window paints itself, deferred work included.
  void Paint() {
    ::InvalidateRect(window_.hwnd(), nullptr, FALSE);
    // The deferred work that a paint queues may ask for another.
    for (int i = 0; i < 2; ++i) {
      ::UpdateWindow(window_.hwnd());
      window_.Pump();
    }
  }
  // The case's tree goes (in the deferred work); the next case starts from an empty window.
  void Clear() {
    Attach(new CVerticalLayoutUI());
    window_.Pump();
  }

 private:
  testing_support::ManagedWindow window_;
};

struct Case {
  const ContainerRow* container;
  const wchar_t* kind;
  Call call;
  Place place;
  Shown shown;
  bool filled;
};

std::string Describe(const Case& c) {
  return Narrow(c.container->name) + (c.filled ? " holding a child of its own kind" : " empty") + ", " +
         NameOf(c.place) + ", " + NameOf(c.shown) + ": " + NameOf(c.call) + " of a " + Narrow(c.kind);
}

// Runs one case; true when the container answered true.
bool RunCase(Window& window, const Case& c) {
  CControlUI* control = Create(c.container->name);
  IContainerUI* box = AsContainer(control);
  if (c.filled) {
    EXPECT_TRUE(box->Add(Create(c.container->own_kind)));
  }

  CControlUI* root = nullptr;
  CControlUI* above = nullptr;
  switch (c.place) {
    case Place::kNoWindowYet:
      break;
    case Place::kRoot:
      root = control;
      break;
    case Place::kInLayout:
      root = above = new CVerticalLayoutUI();
      EXPECT_TRUE(AsContainer(root)->Add(control));
      break;
    case Place::kRowOfOwner:
      root = new CVerticalLayoutUI();
      above = Create(c.container->owner);
      EXPECT_TRUE(AsContainer(root)->Add(above));
      EXPECT_TRUE(AsContainer(above)->Add(control));
      break;
  }
  if (c.shown == Shown::kHidden) control->SetVisible(false);
  if (c.shown == Shown::kAncestorHidden) above->SetVisible(false);
  if (root != nullptr) {
    window.Attach(root);
    window.Paint();
  }

  CControlUI* child = MakeChild(c.kind);
  const int count = box->GetCount();
  bool answer = false;
  switch (c.call) {
    case Call::kAdd: answer = box->Add(child); break;
    case Call::kAddAtMinusOne: answer = box->AddAt(child, -1); break;
    case Call::kAddAtZero: answer = box->AddAt(child, 0); break;
    case Call::kAddAtCount: answer = box->AddAt(child, count); break;
    case Call::kAddAtPastCount: answer = box->AddAt(child, count + 1); break;
  }
  if (root == nullptr) {
    root = control;
    window.Attach(root);
  }
  window.Paint();

  CPaintManagerUI& manager = window.manager();
  const std::vector<CControlUI*> tree = Walk(manager.GetRoot());
  CTreeNodeUI* node = CTreeNodeUI::FromControl(control);
  const bool child_node = node != nullptr && CTreeNodeUI::FromControl(child) != nullptr;
  bool listed = false;
  for (int i = 0; node != nullptr && i < node->GetCountChild(); ++i) {
    listed = listed || node->GetChildNode(i) == child;
  }
  if (answer) {
    // A tree node keeps its child nodes in a list of its own; in a view they are rows of the view.
    if (child_node) {
      EXPECT_TRUE(listed) << "not among the node's child nodes";
      if (node->GetTreeView() != nullptr) {
        EXPECT_TRUE(Contains(tree, child)) << "not in the window's tree";
      }
    } else {
      EXPECT_TRUE(Contains(Walk(control), child)) << "not below the container";
      EXPECT_TRUE(Contains(tree, child)) << "not in the window's tree";
      EXPECT_EQ(child->GetManager(), &manager);
    }
  } else {
    // The caller owns it again: nothing of the window may hold it.
    const bool held = Contains(tree, child);
    EXPECT_FALSE(held) << "refused, yet in the window's tree";
    EXPECT_EQ(child->GetParent(), nullptr) << "refused, yet it has a parent";
    EXPECT_EQ(child->GetManager(), nullptr) << "refused, yet it holds the window";
    EXPECT_EQ(manager.FindControl(L"probe"), nullptr) << "refused, yet the window finds it by name";
    EXPECT_EQ(manager.FindControl(L"probe_option"), nullptr) << "refused, yet the window finds its member";
    CUIPtrArray* group = manager.GetOptionGroup(L"probe_group");
    const bool grouped = group != nullptr && group->GetSize() > 0;
    EXPECT_FALSE(grouped) << "refused, yet its member is in the window's option group";
    auto* row = static_cast<IListItemUI*>(child->GetInterface(L"ListItem"));
    const bool owned = row != nullptr && row->GetOwner() != nullptr;
    EXPECT_FALSE(owned) << "refused, yet a list owns it";
    EXPECT_FALSE(listed) << "refused, yet among the node's child nodes";
    const bool free = !held && child->GetParent() == nullptr && child->GetManager() == nullptr &&
                      manager.FindControl(L"probe") == nullptr && !grouped && !owned && !listed;
    // Deleted only when nothing is seen to hold it, so that one wrong answer does not end the run
    // for every case after it; a holder that the checks above do not see faults on its next touch.
    if (free) {
      delete child;
      window.Paint();
      for (CControlUI* control_left : Walk(manager.GetRoot())) control_left->GetClass();
    }
  }
  window.Clear();
  return answer;
}

TEST(ContainerAddAnswer, TrueMeansTheContainerHoldsTheControlAndFalseThatNothingOfTheWindowDoes) {
  // Every class the factory makes that is a container has a row here.
  for (int i = 0; i < testing_support::kFactoryClassCount; ++i) {
    const wchar_t* name = testing_support::kFactoryNames[i].name;
    CControlUI* control = Create(name);
    ASSERT_NE(control, nullptr) << Narrow(name);
    const bool container = control->GetInterface(L"IContainer") != nullptr;
    delete control;
    const bool listed = std::any_of(std::begin(kContainers), std::end(kContainers),
                                    [&](const ContainerRow& row) { return wcscmp(row.name, name) == 0; });
    EXPECT_EQ(listed, container) << Narrow(name);
  }

  Window window;
  std::map<std::wstring, int> accepted;
  for (const ContainerRow& container : kContainers) {
    for (Place place : {Place::kNoWindowYet, Place::kRoot, Place::kInLayout, Place::kRowOfOwner}) {
      if (place == Place::kRowOfOwner && container.owner == nullptr) continue;
      for (Shown shown : {Shown::kShown, Shown::kHidden, Shown::kAncestorHidden}) {
        const bool has_ancestor = place == Place::kInLayout || place == Place::kRowOfOwner;
        if (shown == Shown::kAncestorHidden && !has_ancestor) continue;
        for (bool filled : {false, true}) {
          for (const wchar_t* kind : kChildKinds) {
            for (Call call : {Call::kAdd, Call::kAddAtMinusOne, Call::kAddAtZero, Call::kAddAtCount,
                              Call::kAddAtPastCount}) {
              const Case c{&container, kind, call, place, shown, filled};
              SCOPED_TRACE(Describe(c));
              if (RunCase(window, c)) ++accepted[container.name];
              if (HasFatalFailure()) return;
            }
          }
        }
      }
    }
  }
  // Every container takes something: the answers above were not all the same refusal.
  for (const ContainerRow& container : kContainers) {
    EXPECT_GT(accepted[container.name], 0) << Narrow(container.name);
  }
}

// What a row's "init" handlers see of the list it joins.
class InitRecord {
 public:
  bool OnInit(void* param) {
    auto* row = static_cast<IListItemUI*>(static_cast<CControlUI*>(param)->GetInterface(L"ListItem"));
    owner = row->GetOwner();
    index = row->GetIndex();
    ++calls;
    return true;
  }
  IListOwnerUI* owner = nullptr;
  int index = -2;
  int calls = 0;
};

TEST(ContainerAddAnswer, ARowsInitHandlersSeeItsOwnerAndIndexWhicheverCallJoinsIt) {
  Window window;
  for (const ContainerRow& container : kContainers) {
    CControlUI* control = Create(container.name);
    auto* owner = static_cast<IListOwnerUI*>(control->GetInterface(L"IListOwner"));
    if (owner == nullptr) {
      delete control;
      continue;
    }
    for (Call call : {Call::kAdd, Call::kAddAtCount, Call::kAddAtZero}) {
      SCOPED_TRACE(Narrow(container.name) + ": " + NameOf(call) + " of a " + Narrow(container.own_kind));
      CControlUI* list = Create(container.name);
      IContainerUI* box = AsContainer(list);
      for (int i = 0; i < 2; ++i) ASSERT_TRUE(box->Add(Create(container.own_kind)));
      window.Attach(list);
      window.Paint();
      InitRecord record;
      CControlUI* row = Create(container.own_kind);
      row->OnInit += CDelegate<InitRecord>(&record, &InitRecord::OnInit);
      const int count = box->GetCount();
      const bool joined = call == Call::kAdd        ? box->Add(row)
                          : call == Call::kAddAtZero ? box->AddAt(row, 0)
                                                     : box->AddAt(row, count);
      ASSERT_TRUE(joined);
      ASSERT_EQ(record.calls, 1);
      EXPECT_EQ(record.owner, static_cast<IListOwnerUI*>(list->GetInterface(L"IListOwner")));
      EXPECT_EQ(record.index, call == Call::kAddAtZero ? 0 : count);
      row->OnInit -= CDelegate<InitRecord>(&record, &InitRecord::OnInit);
      window.Clear();
    }
    delete control;
  }
}

}  // namespace
