#include "vellum/controls/tree/tree_view.h"

#include <optional>
#include <vector>

#include "vellum/controls/list/list_header.h"
#include "vellum/controls/tree/tree_names.h"
#include "vellum/controls/tree/tree_node.h"
#include "vellum/core/base_controls/option.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_attribute_values.h"

namespace Vellum {
namespace {

using tree_names::SameName;

// A folder button without a width of its own still indents by this much per level.
constexpr int kDefaultFolderIndent = 16;

// The node whose folder button or check box sent the notification: the button's row's node.
CTreeNodeUI* NodeOfRowButton(const TUINotification& msg) {
  if (msg.sender == nullptr || msg.sender->GetParent() == nullptr) return nullptr;
  return CTreeNodeUI::FromControl(msg.sender->GetParent()->GetParent());
}

}  // namespace

// Rows shown or hidden one at a time each ask the list to lay its rows out again, and each such
// request costs a repaint request to the window system. Within a walk over many rows the rows
// leave that to the view, which asks once when the outermost walk ends.
class CTreeViewUI::CRowUpdates {
 public:
  explicit CRowUpdates(CTreeViewUI* view) : view_(view), watch_(view) { ++view_->row_update_depth_; }
  ~CRowUpdates() {
    // The walk's handlers may have ended the window, and the view with it.
    if (!watch_.IsAlive()) return;
    if (--view_->row_update_depth_ > 0 || !view_->rows_moved_) return;
    view_->rows_moved_ = false;
    // What each row would have asked of its parent, the list body.
    CControlUI* body = view_->GetList();
    body->NeedUpdate();
    if (view_->manager_) view_->manager_->NeedUpdate();
  }
  CRowUpdates(const CRowUpdates&) = delete;
  CRowUpdates& operator=(const CRowUpdates&) = delete;

 private:
  CTreeViewUI* view_;
  CControlWatchUI watch_;
};

// One pass that opens or closes folders, or sets check boxes, over a subtree or the whole view.
// Setting a folder or check box sends its notice, and the view's delegate walks that node's
// subtree from it; the walk that set it then reaches the same subtree again, and so does every
// enclosing level and the pass over all rows. Within one pass each subtree is walked once: calls
// of the same kind and value join the running pass, anything else (a listener reacting to a
// notice meanwhile) runs as a pass of its own.
class CTreeViewUI::CWalk {
 public:
  enum Kind { kExpand = 1, kCheck = 2 };
  CWalk(CTreeViewUI* view, Kind kind, bool value)
      : view_(view),
        watch_(view),
        walk_(view->walk_),
        kind_(view->walk_kind_),
        value_(view->walk_value_) {
    if (view->walk_ != 0 && view->walk_kind_ == kind && view->walk_value_ == value) return;
    if (++view->last_walk_ == 0) ++view->last_walk_;
    view->walk_ = view->last_walk_;
    view->walk_kind_ = kind;
    view->walk_value_ = value;
  }
  ~CWalk() {
    if (!watch_.IsAlive()) return;
    view_->walk_ = walk_;
    view_->walk_kind_ = kind_;
    view_->walk_value_ = value_;
  }
  CWalk(const CWalk&) = delete;
  CWalk& operator=(const CWalk&) = delete;

 private:
  CTreeViewUI* view_;
  CControlWatchUI watch_;
  unsigned walk_;
  int kind_;
  bool value_;
};

// A node's children one after another, or the view's rows for a null node, where each step calls
// the application (a folder's or check box's notice, a focus handler of a row's part), which may
// remove, move or delete nodes, or end the window with the view. Each step asks again where the
// one before it stands now: the next one follows it while it is still there; where it left, the
// walk starts again from the first, and the walks find done what they did (a set check box or
// folder stays as it is, a subtree once walked is not walked again in the pass). Once the view
// has gone, or the node has left it, there is nothing further.
class CTreeViewUI::CNodeCursor {
 public:
  CNodeCursor(CTreeViewUI* view, CTreeNodeUI* node)
      : view_(view), view_watch_(view), node_(node), node_watch_(node) {}
  CNodeCursor(const CNodeCursor&) = delete;
  CNodeCursor& operator=(const CNodeCursor&) = delete;

  // The next one to visit; null at the end, and once there is nothing more to walk.
  CTreeNodeUI* Next() {
    if (!WalkGoesOn()) return nullptr;
    int index = current_ != nullptr && IsCurrentThere() ? index_ + 1 : 0;
    current_ = nullptr;
    // Rows of the list that are not nodes are passed over.
    for (; index < Count(); ++index) {
      current_ = At(index);
      if (current_ != nullptr) break;
    }
    index_ = index;
    current_watch_.reset();
    if (current_ != nullptr) current_watch_.emplace(current_);
    return current_;
  }

  // Whether the one Next gave is still there after the application was called: alive, the view
  // and node still there, and it still one of the node's children (or of the view's rows). What
  // nothing changed is always still there, so the walk never starts again without a change.
  bool IsCurrentThere() {
    if (current_ == nullptr || !WalkGoesOn() || !current_watch_->IsAlive()) return false;
    if (index_ >= Count() || At(index_) != current_) index_ = IndexOf(current_);
    return index_ >= 0;
  }

 private:
  bool WalkGoesOn() const {
    if (!view_watch_.IsAlive()) return false;
    return node_ == nullptr || (node_watch_.IsAlive() && node_->GetTreeView() == view_);
  }
  int Count() const { return node_ ? node_->GetCountChild() : view_->GetCount(); }
  CTreeNodeUI* At(int index) const {
    return node_ ? node_->GetChildNode(index) : view_->NodeAt(index);
  }
  int IndexOf(CTreeNodeUI* child) const {
    return node_ ? node_->child_nodes_.Find(child) : view_->RowOf(child);
  }

  CTreeViewUI* view_;
  CControlWatchUI view_watch_;
  CTreeNodeUI* node_;
  CControlWatchUI node_watch_;
  CTreeNodeUI* current_ = nullptr;
  int index_ = 0;
  std::optional<CControlWatchUI> current_watch_;
};

bool CTreeViewUI::WalkedInThisPass(const CTreeNodeUI* node) const {
  return walk_ != 0 && node->walk_ == walk_;
}

void CTreeViewUI::MarkWalked(CTreeNodeUI* node) { node->walk_ = walk_; }

int CTreeViewUI::RowOf(const CTreeNodeUI* node) const {
  // The list numbers its rows as they come, go and move, so the number is right but for a node
  // it has not numbered (one of another list, say).
  const int index = node->GetIndex();
  if (GetItemAt(index) == node) return index;
  return GetItemIndex(const_cast<CTreeNodeUI*>(node));
}

CTreeViewUI::CTreeViewUI() { GetHeader()->SetVisible(false); }

CControlUI* CTreeViewUI::CreateControl() { return new CTreeViewUI(); }

CTreeViewUI* CTreeViewUI::FromControl(CControlUI* control) {
  if (control == nullptr) return nullptr;
  if (control->GetInterface(kTreeViewInterface) == nullptr) return nullptr;
  return dynamic_cast<CTreeViewUI*>(control);
}

const wchar_t* CTreeViewUI::GetClass() const { return L"TreeViewUI"; }

LPVOID CTreeViewUI::GetInterface(const wchar_t* name) {
  if (name && SameName(name, kTreeViewInterface)) return static_cast<CTreeViewUI*>(this);
  if (name && SameName(name, kTreeViewBuildInterface)) return static_cast<ITreeViewUI*>(this);
  return CListUI::GetInterface(name);
}

int CTreeViewUI::GetListType() { return UILIST_TYPE_TREE; }

void CTreeViewUI::Notify(TUINotification& /*msg*/) {}

CTreeNodeUI* CTreeViewUI::NodeAt(int index) const { return CTreeNodeUI::FromControl(GetItemAt(index)); }

// ---- Adding and removing nodes ----------------------------------------------------------------------

bool CTreeViewUI::AddNode(CControlUI* node) { return Add(CTreeNodeUI::FromControl(node)); }

void CTreeViewUI::PrepareNode(CTreeNodeUI* node) {
  // The delegate lists ignore a delegate already attached, so a node that joins again is heard once.
  node->OnNotify += CDelegate<CTreeViewUI>(this, &CTreeViewUI::OnDBClickItem);
  node->GetFolderButton()->OnNotify += CDelegate<CTreeViewUI>(this, &CTreeViewUI::OnFolderChanged);
  node->GetCheckBox()->OnNotify += CDelegate<CTreeViewUI>(this, &CTreeViewUI::OnCheckBoxChanged);
  node->GetFolderButton()->SetVisible(visible_folder_btn_);
  node->GetCheckBox()->SetVisible(visible_check_btn_);
  if (item_min_width_ > 0) node->SetMinWidth(static_cast<int>(item_min_width_));
}

void CTreeViewUI::IndentNode(CTreeNodeUI* node) {
  CCheckBoxUI* folder = node->GetFolderButton();
  // The indent is stored as a padding, scaled when the row is laid out: it is made of the width
  // as stored, not of the scaled width, or each level would be scaled twice.
  int width = folder->GetUnscaledFixedSize().cx;
  if (width < 1) width = kDefaultFolderIndent;
  folder->SetLeadingIndent(
      folder->IsVisible() ? static_cast<long long>(node->GetTreeLevel()) * width : 0);
}

bool CTreeViewUI::JoinNode(CTreeNodeUI* node, int index) {
  PrepareNode(node);
  // The view's before its row joins: the node's own "init" handlers may take it out again, and
  // a node that leaves lets go of the view only while it is the view's.
  node->SetTreeView(this);
  CTreeNodeUI* parent = node->GetParentNode();
  // A node that leaves the view lets go of it (OnRowLeaving), so its view tells where it is without
  // a search of the rows for each node that joins.
  const bool parent_here = parent != nullptr && parent->GetTreeView() == this;
  CControlWatchUI watch(this);
  CControlWatchUI node_watch(node);
  // A parent that does not list the node yet (one adding it as a child) does not take it along
  // when it is deleted.
  CControlWatchUI parent_watch(parent);
  const bool joined = index < 0 ? CListUI::Add(node) : CListUI::AddAt(node, index);
  if (!watch.IsAlive() || !node_watch.IsAlive()) return false;
  if (!joined) {
    if (node->GetTreeView() == this && RowOf(node) < 0) LetNodeGo(node);
    return false;
  }
  // The "init" handlers may have taken the parent out of the view (one deleted at once deleted
  // this node with it if it listed it): what of its subtree had not joined yet stays with it,
  // this node too.
  if (parent_here && (!parent_watch.IsAlive() || parent->GetTreeView() != this)) {
    const int row = RowOf(node);
    auto* body = static_cast<CContainerUI*>(GetList());
    const bool auto_destroy = body->IsAutoDestroy();
    // Without its parent while it leaves, so that the parent keeps it among its children.
    node->SetParentNode(nullptr);
    body->SetAutoDestroy(false);
    CListUI::RemoveRows(row, 1);
    if (watch.IsAlive()) body->SetAutoDestroy(auto_destroy);
    if (node_watch.IsAlive()) node->SetParentNode(parent_watch.IsAlive() ? parent : nullptr);
    return false;
  }
  return true;
}

bool CTreeViewUI::Add(CTreeNodeUI* node) {
  if (!node || !node->GetInterface(kTreeNodeInterface)) return false;
  if (!JoinNode(node, -1)) return false;
  IndentNode(node);
  // A child's "init" handlers may end the window, and the view and node with it, or take the
  // node out of the view: the rest of its subtree then stays with it.
  CControlWatchUI watch(this);
  CControlWatchUI node_watch(node);
  for (int i = 0; i < node->GetCountChild(); ++i) {
    Add(node->GetChildNode(i));
    if (!watch.IsAlive() || !node_watch.IsAlive() || node->GetTreeView() != this) return false;
  }
  return true;
}

int CTreeViewUI::AddAt(CTreeNodeUI* node, int index) {
  if (!node || !node->GetInterface(kTreeNodeInterface)) return -1;
  if (!JoinNode(node, index)) return -1;
  IndentNode(node);
  // Each child's "init" handlers may take nodes out or end the window with the view.
  CControlWatchUI watch(this);
  CControlWatchUI node_watch(node);
  int next = index + 1;
  for (int i = 0; i < node->GetCountChild() && next >= 0; ++i) {
    next = AddAt(node->GetChildNode(i), next);
    if (!watch.IsAlive() || !node_watch.IsAlive() || node->GetTreeView() != this) return -1;
  }
  return next;
}

bool CTreeViewUI::AddAt(CTreeNodeUI* node, CTreeNodeUI* before) {
  if (!node || !before) return false;
  const int index = RowOf(before);
  if (index < 0) return false;
  // -1 too when a child's "init" handler took the node out or ended the window.
  if (AddAt(node, index) < 0) return false;
  IndentNode(node);
  return true;
}

void CTreeViewUI::LetNodeGo(CTreeNodeUI* node) {
  node->OnNotify -= CDelegate<CTreeViewUI>(this, &CTreeViewUI::OnDBClickItem);
  node->GetFolderButton()->OnNotify -= CDelegate<CTreeViewUI>(this, &CTreeViewUI::OnFolderChanged);
  node->GetCheckBox()->OnNotify -= CDelegate<CTreeViewUI>(this, &CTreeViewUI::OnCheckBoxChanged);
  node->SetTreeView(nullptr);
}

void CTreeViewUI::OnRowLeaving(CControlUI* row) {
  CTreeNodeUI* node = CTreeNodeUI::FromControl(row);
  if (node == nullptr || node->GetTreeView() != this) return;
  // The rows below it stay the view's, now without a parent; a node that leaves alone owns none
  // of them. Children that have not joined the view yet (it leaves while its subtree is being
  // added) stay its own.
  if (CTreeNodeUI* parent = node->GetParentNode()) parent->ForgetChild(node);
  node->SetParentNode(nullptr);
  for (int i = node->GetCountChild() - 1; i >= 0; --i) {
    CTreeNodeUI* child = node->GetChildNode(i);
    if (RowOf(child) < 0) continue;
    child->SetParentNode(nullptr);
    node->child_nodes_.Remove(i);
  }
  LetNodeGo(node);
}

CTreeViewUI::~CTreeViewUI() {
  // Nodes the list does not delete outlive the view: each leaves it alone, as a removed node does,
  // but all at once, so none looks for itself in its parent's child list. A node kept with its
  // view pointer would delete its children again, and its buttons would call this view.
  if (!RowsOutliveList()) return;
  for (int i = 0; i < GetCount(); ++i) {
    CTreeNodeUI* node = NodeAt(i);
    if (node == nullptr || node->GetTreeView() != this) continue;
    node->SetParentNode(nullptr);
    node->child_nodes_.Empty();
    LetNodeGo(node);
  }
}

int CTreeViewUI::SubtreeRowCount(CTreeNodeUI* node, int row) const {
  // Depth first, as AddAt places a node's subtree below it; an explicit stack keeps deep trees off
  // the call stack.
  std::vector<CTreeNodeUI*> pending{node};
  int count = 0;
  while (!pending.empty()) {
    CTreeNodeUI* next = pending.back();
    pending.pop_back();
    if (GetItemAt(row + count) != next) {
      // A subtree still being added: the nodes that have not joined come after those that have.
      return RowOf(next) < 0 ? count : -1;
    }
    ++count;
    for (int i = next->GetCountChild() - 1; i >= 0; --i) pending.push_back(next->GetChildNode(i));
  }
  return count;
}

void CTreeViewUI::RemoveChildNodes(CTreeNodeUI* node) {
  if (node->GetCountChild() == 0) return;
  const int row = RowOf(node);
  if (row < 0) return;
  const int rows = SubtreeRowCount(node, row);
  if (rows <= 1) return;
  // The children forget their parent first: each leaving row would otherwise search the parent's
  // child list for itself.
  for (int i = 0; i < node->GetCountChild(); ++i) node->GetChildNode(i)->SetParentNode(nullptr);
  node->child_nodes_.Empty();
  CListUI::RemoveRows(row + 1, rows - 1);
}

bool CTreeViewUI::Remove(CTreeNodeUI* node) {
  // A node that is not one of this view's rows is left as it is, subtree and all: removing its
  // children first would free rows of another view, or a subtree its own top node still owns.
  if (!node) return false;
  const int row = RowOf(node);
  if (row < 0) return false;
  // The subtree in the rows right below the node, where the view puts it, leaves in one removal:
  // node by node, each removal would shift every row after it.
  const int rows = SubtreeRowCount(node, row);
  if (rows > 0) {
    if (CTreeNodeUI* parent = node->GetParentNode()) parent->ForgetChild(node);
    return CListUI::RemoveRows(row, rows);
  }
  // Rows deleted at once run their "destroy" handlers, which may delete the view or the node.
  CControlWatchUI watch(this);
  CControlWatchUI node_watch(node);
  for (int i = node->GetCountChild() - 1; i >= 0; --i) {
    if (i >= node->GetCountChild()) continue;  // the handlers took more than one
    node->Remove(node->GetChildNode(i));
    if (!watch.IsAlive() || !node_watch.IsAlive()) return true;
  }
  // The parent must not keep pointing at a row the list is about to free: its expand, check and
  // last-node walks would reach it.
  if (CTreeNodeUI* parent = node->GetParentNode()) parent->ForgetChild(node);
  // The list's own removal by index: its Remove goes through RemoveAt, which comes back here.
  return CListUI::RemoveAt(RowOf(node));
}

bool CTreeViewUI::RemoveAt(int index) {
  CTreeNodeUI* node = NodeAt(index);
  if (node) return Remove(node);
  return CListUI::RemoveAt(index);
}

// ---- Folders and check boxes ------------------------------------------------------------------------

bool CTreeViewUI::OnFolderChanged(void* param) {
  auto* msg = static_cast<TUINotification*>(param);
  if (msg->type != L"selectchanged") return true;
  CTreeNodeUI* node = NodeOfRowButton(*msg);
  if (!node) return true;
  const bool expand = !node->GetFolderButton()->IsSelected();
  node->expanded_ = expand;
  SetItemExpand(expand, node);
  return true;
}

bool CTreeViewUI::OnDBClickItem(void* param) {
  auto* msg = static_cast<TUINotification*>(param);
  if (msg->type.CompareNoCase(L"treeitemdbclick") != 0) return false;
  CTreeNodeUI* node = CTreeNodeUI::FromControl(msg->sender);
  if (!node) return false;
  CCheckBoxUI* folder = node->GetFolderButton();
  // The folder's notice opens or closes the subtree already; in one pass the call below knows.
  CWalk walk(this, CWalk::kExpand, folder->IsSelected());
  CControlWatchUI watch(this);
  CControlWatchUI node_watch(node);
  folder->Selected(!folder->IsSelected(), true);
  // Its handlers, and those of the rows it showed or hid, may have taken the node out of the view
  // or ended the window.
  if (!watch.IsAlive() || !node_watch.IsAlive() || node->GetTreeView() != this) return true;
  const bool expand = !folder->IsSelected();
  node->expanded_ = expand;
  SetItemExpand(expand, node);
  return true;
}

bool CTreeViewUI::OnCheckBoxChanged(void* param) {
  auto* msg = static_cast<TUINotification*>(param);
  if (msg->type != L"selectchanged") return true;
  CTreeNodeUI* node = NodeOfRowButton(*msg);
  if (!node) return true;
  SetItemCheckBox(node->GetCheckBox()->IsSelected(), node);
  return true;
}

void CTreeViewUI::SetItemExpand(bool expand, CTreeNodeUI* node) {
  CRowUpdates rows(this);
  CWalk walk(this, CWalk::kExpand, expand);
  if (node) {
    if (WalkedInThisPass(node)) return;
    MarkWalked(node);
    // A folder opened on a row that is folded away itself shows nothing yet: its rows come when
    // the folders above open.
    if (expand && node->IsFoldedAway()) return;
    for (CNodeCursor children(this, node); CTreeNodeUI* child = children.Next();) {
      child->SetVisible(expand);
      if (!children.IsCurrentThere()) continue;
      // A closed folder below keeps its subtree hidden when an ancestor opens.
      if (child->GetCountChild() > 0 && !child->GetFolderButton()->IsSelected()) {
        SetItemExpand(expand, child);
      }
    }
    return;
  }
  for (CNodeCursor rows(this, nullptr); CTreeNodeUI* item = rows.Next();) {
    item->GetFolderButton()->Selected(!expand, true);
    if (!rows.IsCurrentThere()) continue;
    if (item->GetCountChild() > 0 && !item->GetFolderButton()->IsSelected()) {
      SetItemExpand(expand, item);
    }
  }
}

bool CTreeViewUI::SetItemCheckBox(bool selected, CTreeNodeUI* node) {
  CWalk walk(this, CWalk::kCheck, selected);
  if (node) {
    if (WalkedInThisPass(node)) return true;
    MarkWalked(node);
    for (CNodeCursor children(this, node); CTreeNodeUI* child = children.Next();) {
      child->GetCheckBox()->Selected(selected, true);
      if (children.IsCurrentThere() && child->GetCountChild() > 0) {
        SetItemCheckBox(selected, child);
      }
    }
    return true;
  }
  for (CNodeCursor rows(this, nullptr); CTreeNodeUI* item = rows.Next();) {
    item->GetCheckBox()->Selected(selected, true);
    if (rows.IsCurrentThere() && item->GetCountChild() > 0) SetItemCheckBox(selected, item);
  }
  return true;
}

// ---- Settings for every node ------------------------------------------------------------------------

void CTreeViewUI::SetVisibleFolderBtn(bool visible) {
  visible_folder_btn_ = visible;
  // A folder button that had the focus tells its handler, which may change the tree.
  for (CNodeCursor rows(this, nullptr); CTreeNodeUI* node = rows.Next();) {
    node->GetFolderButton()->SetVisible(visible);
  }
}

bool CTreeViewUI::GetVisibleFolderBtn() { return visible_folder_btn_; }

void CTreeViewUI::SetVisibleCheckBtn(bool visible) {
  visible_check_btn_ = visible;
  // A check box that had the focus tells its handler, which may change the tree.
  for (CNodeCursor rows(this, nullptr); CTreeNodeUI* node = rows.Next();) {
    node->GetCheckBox()->SetVisible(visible);
  }
}

bool CTreeViewUI::GetVisibleCheckBtn() { return visible_check_btn_; }

void CTreeViewUI::SetItemMinWidth(UINT width) {
  item_min_width_ = Bounded(width, kMaxControlExtent);
  for (int i = 0; i < GetCount(); ++i) {
    if (CControlUI* item = GetItemAt(i)) item->SetMinWidth(static_cast<int>(item_min_width_));
  }
  Invalidate();
}

UINT CTreeViewUI::GetItemMinWidth() { return item_min_width_; }

void CTreeViewUI::SetItemTextColor(DWORD color) {
  for (int i = 0; i < GetCount(); ++i) {
    if (CTreeNodeUI* node = NodeAt(i)) node->SetItemTextColor(color);
  }
}

void CTreeViewUI::SetItemHotTextColor(DWORD color) {
  for (int i = 0; i < GetCount(); ++i) {
    if (CTreeNodeUI* node = NodeAt(i)) node->SetItemHotTextColor(color);
  }
}

void CTreeViewUI::SetSelItemTextColor(DWORD color) {
  for (int i = 0; i < GetCount(); ++i) {
    if (CTreeNodeUI* node = NodeAt(i)) node->SetSelItemTextColor(color);
  }
}

void CTreeViewUI::SetSelItemHotTextColor(DWORD color) {
  for (int i = 0; i < GetCount(); ++i) {
    if (CTreeNodeUI* node = NodeAt(i)) node->SetSelItemHotTextColor(color);
  }
}

void CTreeViewUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (SameName(name, L"visiblefolderbtn")) {
    SetVisibleFolderBtn(SameName(value, L"TRUE"));
  } else if (SameName(name, L"visiblecheckbtn")) {
    SetVisibleCheckBtn(SameName(value, L"TRUE"));
  } else if (SameName(name, L"itemminwidth")) {
    SetItemMinWidth(static_cast<UINT>(ParseAttributeIntIn(value, 0, kMaxControlExtent)));
  } else if (SameName(name, L"itemtextcolor")) {
    SetItemTextColor(ParseAttributeColor(value, false));
  } else if (SameName(name, L"itemhottextcolor")) {
    SetItemHotTextColor(ParseAttributeColor(value, false));
  } else if (SameName(name, L"selitemtextcolor")) {
    SetSelItemTextColor(ParseAttributeColor(value, false));
  } else if (SameName(name, L"selitemhottextcolor")) {
    SetSelItemHotTextColor(ParseAttributeColor(value, false));
  } else {
    CListUI::SetAttribute(name, value);
  }
}

}  // namespace Vellum
