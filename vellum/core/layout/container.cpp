#include "vellum/core/layout/container.h"

#include <optional>
#include <unordered_set>
#include <vector>

#include "vellum/core/base/ui_bounds.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/dialog_builder.h"
#include "vellum/core/render/render_engine.h"
#include "vellum/core/base_controls/scroll_bar.h"

namespace Vellum {
namespace {

bool Intersects(const RECT& a, const RECT& b) {
  RECT unused;
  return IntersectRect(&unused, &a, &b) != FALSE;
}

CControlUI* CALLBACK Unforget(CControlUI* control, LPVOID) {
  control->MarkForgotten(false);
  return nullptr;
}

}  // namespace

CContainerUI::CContainerUI() = default;

CControlUI* CContainerUI::CreateControl() { return new CContainerUI(); }

CContainerUI::~CContainerUI() {
  // Children go at once: the manager must not find them later with a dead parent. Nothing is
  // repainted for a dying container: whoever took it out of its tree repainted its place, and a
  // whole subtree waiting for deferred deletion asked the window to repaint once per container.
  delayed_destroy_ = false;
  // A child still joining (its init handlers ran a loop that deleted this container) is in no
  // list of this container, and goes on without it.
  for (TJoining& joining : joining_) {
    if (!joining.watch.IsGone() && joining.control->parent_ == this) joining.control->parent_ = nullptr;
  }
  ReleaseAllChildren();
  // A bar's "destroy" handlers may turn the bars off, or on again: each bar leaves its member
  // before it goes, and bars made meanwhile go as well.
  while (vertical_scroll_bar_ != nullptr || horizontal_scroll_bar_ != nullptr) {
    CScrollBarUI*& member = vertical_scroll_bar_ != nullptr ? vertical_scroll_bar_ : horizontal_scroll_bar_;
    CScrollBarUI* bar = member;
    member = nullptr;
    delete bar;
  }
}

const wchar_t* CContainerUI::GetClass() const { return L"ContainerUI"; }

void CContainerUI::LoseWindow() {
  // The bars are deleted after the children, with this container.
  if (vertical_scroll_bar_) vertical_scroll_bar_->LoseWindow();
  if (horizontal_scroll_bar_) horizontal_scroll_bar_->LoseWindow();
  CControlUI::LoseWindow();
}

LPVOID CContainerUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"IContainer") == 0) return static_cast<IContainerUI*>(this);
  if (name && _wcsicmp(name, L"Container") == 0) return static_cast<CContainerUI*>(this);
  return CControlUI::GetInterface(name);
}

// ---- The child list -------------------------------------------------------------------------------

CControlUI* CContainerUI::GetItemAt(int index) const {
  if (index < 0 || index >= items_.GetSize()) return nullptr;
  return static_cast<CControlUI*>(items_[index]);
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
  if (!control) return -1;
  return items_.Find(control);
}

bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
  // This list's own place: a class whose lookup answers for other children (a list answers for
  // its body's rows) would move the wrong entry.
  const int current = control ? items_.Find(control) : -1;
  if (current < 0) return false;
  // The index is checked first: taking the child out and failing to put it back would drop a
  // child that is still attached to this container.
  if (index < 0 || index >= items_.GetSize()) return false;
  NeedUpdate();
  ++children_version_;
  items_.Remove(current);
  return items_.InsertAt(index, control);
}

int CContainerUI::GetCount() const { return items_.GetSize(); }

bool CContainerUI::Add(CControlUI* control) {
  if (!control) return false;
  // A child whose init handlers took it elsewhere (a lent row its owner removed) is not put in.
  if (manager_ && !InitChild(control)) return false;
  ++children_version_;
  if (!items_.Add(control)) return false;
  return HideInHiddenContainer(control);
}

bool CContainerUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  // Checked before the child is attached, so a refused child is left as it was given.
  if (index < 0 || index > items_.GetSize()) return false;
  // A child whose init handlers took it elsewhere (a lent row its owner removed) is not put in.
  if (manager_ && !InitChild(control)) return false;
  // The init handlers may have removed children: the place is then at most the end.
  if (index > items_.GetSize()) index = items_.GetSize();
  ++children_version_;
  if (!items_.InsertAt(index, control)) return false;
  return HideInHiddenContainer(control);
}

bool CContainerUI::HideInHiddenContainer(CControlUI* control) {
  if (IsVisible()) {
    NeedUpdate();
    return true;
  }
  // Hiding a child that took the focus in its init handlers runs its kill-focus handlers, which
  // may remove or move it, or delete this container: it is in the list already, where they find
  // it, and the caller learns whether it is still here.
  CControlWatchUI self(this);
  CControlWatchUI child(control);
  control->SetInheritedVisible(false);
  // Looked up in this container's own list: a class whose lookup answers for other children (a
  // list answers for its body's rows) would call its own new child absent, and the caller would
  // delete a control that the window holds.
  return self.IsAlive() && child.IsAlive() && items_.Find(control) >= 0;
}

bool CContainerUI::InitChild(CControlUI* control) {
  CControlWatchUI self(this);
  CControlWatchUI child(control);
  // The child's init handlers may take this container to another window, or out of every window.
  // The child, not yet in the list, was not taken along: it leaves the window it was set up for,
  // where nothing of the container is any more, and follows the container to where it is now.
  while (manager_ != nullptr) {
    CPaintManagerUI* window = manager_;
    CPaintManagerWatchUI window_watch(window);
    auto joining = joining_.emplace(joining_.end(), control, &control->watch_hub_);
    window->InitControls(control, this);
    if (!self.IsAlive()) {
      // A loop in the handlers deleted this container: the child, set up for a place that is
      // gone, leaves the window and is the caller's again.
      if (child.IsAlive() && window_watch.IsAlive() && control->GetParent() == nullptr &&
          control->GetManager() == window) {
        CPaintManagerUI::ForgetSubtrees(&control, 1, false);
        CPaintManagerUI::DetachControls(window, &control, 1);
      }
      return false;
    }
    joining_.erase(joining);
    if (!child.IsAlive() || control->GetParent() != this) return false;
    if (manager_ == window) return true;
    if (!window_watch.IsAlive()) {
      // That window ended meanwhile: nothing of it is left to let go of the child, and the child
      // must not reach for it.
      control->LoseWindowWithSubtree();
      return false;
    }
    CPaintManagerUI::ForgetSubtrees(&control, 1, false);
    control->SetManager(nullptr, this, false);
    if (!self.IsAlive() || !child.IsAlive()) return false;
  }
  return true;
}

void CContainerUI::ReleaseChildren(CControlUI* const* children, int count) {
  if (count <= 0) return;
  if (auto_destroy_) {
    // A container that is itself dying was forgotten with its whole subtree already.
    if (!forgotten_) CPaintManagerUI::ForgetSubtrees(children, count, true);
    if (delayed_destroy_ && manager_) {
      for (int i = 0; i < count; ++i) manager_->AddDelayedCleanup(children[i]);
      return;
    }
    // A child's "destroy" handler may end the window, and this container with it: the window's
    // end then deletes the children still to go.
    CPaintManagerUI::DeleteControls(manager_, children, count);
    return;
  }
  // Kept children leave the window: nothing of it may hold them, and they hold nothing of it (the
  // manager may be gone before they are added elsewhere or deleted).
  if (forgotten_) {
    for (int i = 0; i < count; ++i) {
      if (children[i]) children[i]->FindControl(Unforget, nullptr, 0);
    }
  } else {
    CPaintManagerUI::ForgetSubtrees(children, count, false);
  }
  CPaintManagerUI::DetachControls(manager_, children, count);
}

bool CContainerUI::Remove(CControlUI* control) {
  if (!control) return false;
  const int index = items_.Find(control);
  if (index < 0) return false;
  return RemoveRange(index, 1);
}

bool CContainerUI::RemoveAt(int index) {
  CControlUI* control = GetItemAt(index);
  if (!control) return false;
  return Remove(control);
}

bool CContainerUI::RemoveRange(int first, int count) {
  if (first < 0 || count <= 0 || count > items_.GetSize() - first) return false;
  NeedUpdate();
  // Out of the list before they go, so that nothing reaches a half-destroyed child through it.
  ++children_version_;
  if (count == 1) {
    CControlUI* child = static_cast<CControlUI*>(items_[first]);
    items_.Remove(first);
    ReleaseChildren(&child, 1);
    return true;
  }
  std::vector<CControlUI*> children;
  children.reserve(static_cast<size_t>(count));
  for (int i = first; i < first + count; ++i) children.push_back(static_cast<CControlUI*>(items_[i]));
  int position = 0;
  items_.RemoveWhere([&position, first, count](void*) {
    const int index = position++;
    return index >= first && index < first + count;
  });
  ReleaseChildren(children.data(), count);
  return true;
}

void CContainerUI::RemoveAll() {
  // Asked for before the children go: the "destroy" handlers of those deleted at once may end
  // the window, and this container with it.
  NeedUpdate();
  ReleaseAllChildren();
}

void CContainerUI::ReleaseAllChildren() {
  // Taken out of the list first, so that nothing deleted here is reachable through it.
  std::vector<CControlUI*> children;
  children.reserve(static_cast<size_t>(items_.GetSize()));
  for (int i = 0; i < items_.GetSize(); ++i) {
    if (items_[i] != nullptr) children.push_back(static_cast<CControlUI*>(items_[i]));
  }
  items_.Empty();
  ++children_version_;
  ReleaseChildren(children.data(), static_cast<int>(children.size()));
}

// ---- Lending ---------------------------------------------------------------------------------------

void CContainerUI::TakeOut(int first, int count) {
  NeedUpdate();
  ++children_version_;
  int position = 0;
  items_.RemoveWhere([&position, first, count](void*) {
    const int index = position++;
    return index >= first && index < first + count;
  });
}

bool CContainerUI::HandBack(CControlUI* child) {
  const int index = child ? items_.Find(child) : -1;
  if (index < 0) return false;
  TakeOut(index, 1);
  if (manager_) manager_->ForgetLentSubtrees(&child, 1);
  return true;
}

void CContainerUI::HandBackAll() {
  std::vector<CControlUI*> children;
  children.reserve(static_cast<size_t>(items_.GetSize()));
  for (int i = 0; i < items_.GetSize(); ++i) {
    if (items_[i] != nullptr) children.push_back(static_cast<CControlUI*>(items_[i]));
  }
  TakeOut(0, items_.GetSize());
  if (manager_ && !children.empty()) {
    manager_->ForgetLentSubtrees(children.data(), static_cast<int>(children.size()));
  }
}

void CContainerUI::TakeBackLent(CControlUI* child, CControlUI* lender, bool rejoin) {
  if (child == nullptr || lender == nullptr) return;
  // Init again: a family takes up its window state where it is initialised (a GIF's frame timer
  // that moved to the pop-up comes back to the lender's window). Names and option groups of the
  // lender's window were never let go, and registering them again changes nothing.
  child->SetManager(lender->GetManager(), lender, rejoin && lender->GetManager() != nullptr);
}

// ---- Tree propagation -----------------------------------------------------------------------------

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  ++children_version_;
  // The child layouts among the children build their files as they join: from one count.
  std::optional<CIncludeAttachScope> includes;
  if (init && manager != nullptr) includes.emplace();
  // The children's handlers may run a loop that deletes the parent this container is joining.
  CControlWatchUI parent_watch(parent);
  if (!PassManagerOn(manager, init)) return;
  // The bars' init handlers may delete this container, give it another place (that placement
  // holds), or turn the bars off and on. A bar turned on meanwhile was made for the window this
  // container had before, and is given this one too.
  CControlWatchUI self(this);
  const unsigned placement = placements_;
  auto overtaken = [&] { return !self.IsAlive() || placements_ != placement; };
  if (vertical_scroll_bar_) vertical_scroll_bar_->SetManager(manager, this, init);
  if (overtaken()) return;
  if (horizontal_scroll_bar_) horizontal_scroll_bar_->SetManager(manager, this, init);
  if (overtaken()) return;
  for (;;) {
    CScrollBarUI* behind = nullptr;
    for (CScrollBarUI* bar : {vertical_scroll_bar_, horizontal_scroll_bar_}) {
      if (bar != nullptr && (bar->GetManager() != manager || bar->GetParent() != this)) behind = bar;
    }
    if (behind == nullptr) break;
    behind->SetManager(manager, this, init);
    if (overtaken()) return;
  }
  if (parent != nullptr && !parent_watch.IsAlive()) parent = nullptr;
  CControlUI::SetManager(manager, parent, init);
}

bool CContainerUI::PassManagerOn(CPaintManagerUI* manager, bool init) {
  // The children's init handlers run application code, which may take children out (kept,
  // deleted or moved away), put others in, or delete this container. The walk goes through the
  // children it began with that are still here, then gives the manager to those put in meanwhile
  // (they were set up for the manager this container had then), and ends once this one died or
  // a handler gave it another place meanwhile (a pop-up that lent it took it back): the later
  // placement is the one that holds.
  CControlWatchUI self(this);
  const unsigned placement = ++placements_;
  std::vector<CControlUI*> children;
  children.reserve(static_cast<size_t>(items_.GetSize()));
  for (int i = 0; i < items_.GetSize(); ++i) children.push_back(static_cast<CControlUI*>(items_[i]));
  unsigned version = children_version_;
  std::unordered_set<const void*> present;
  bool changed = false;
  for (CControlUI* child : children) {
    if (children_version_ != version) {
      version = children_version_;
      changed = true;
      present.clear();
      for (int i = 0; i < items_.GetSize(); ++i) present.insert(items_[i]);
    }
    // Only compared: a child taken out may have been deleted.
    if (changed && present.count(child) == 0) continue;
    child->SetManager(manager, this, init);
    if (!self.IsAlive() || placements_ != placement) return false;
  }
  if (!changed && children_version_ == version) return true;
  for (int i = 0; i < items_.GetSize(); ++i) {
    auto* child = static_cast<CControlUI*>(items_[i]);
    if (child->GetManager() == manager) continue;
    child->SetManager(manager, this, init);
    if (!self.IsAlive() || placements_ != placement) return false;
  }
  return true;
}

void CContainerUI::SetVisible(bool visible) {
  if (visible_ == visible) return;
  CControlWatchUI watch(this);
  CControlUI::SetVisible(visible);
  PassVisibilityOn(watch);
}

void CContainerUI::PassVisibilityOn(const CControlWatchUI& watch) {
  // A child that loses the focus here tells the application, whose handler may delete this
  // container, or take children out or put others in: the walk goes through the children it
  // began with that are still here (one taken out may be deleted), and those put in meanwhile
  // took the visibility as they joined. The caller's own change may have deleted it already.
  if (!watch.IsAlive()) return;
  std::vector<CControlUI*> children;
  children.reserve(static_cast<size_t>(items_.GetSize()));
  for (int i = 0; i < items_.GetSize(); ++i) children.push_back(static_cast<CControlUI*>(items_[i]));
  const unsigned version = children_version_;
  for (CControlUI* child : children) {
    if (!watch.IsAlive()) return;
    if (children_version_ != version && items_.Find(child) < 0) continue;
    child->SetInheritedVisible(IsVisible());
  }
}

void CContainerUI::SetInheritedVisible(bool visible) {
  CControlWatchUI watch(this);
  CControlUI::SetInheritedVisible(visible);
  PassVisibilityOn(watch);
}

void CContainerUI::SetEnabled(bool enable) {
  if (enabled_ == enable) return;
  enabled_ = enable;
  for (int i = 0; i < items_.GetSize(); ++i) {
    static_cast<CControlUI*>(items_[i])->SetEnabled(enable);
  }
  Invalidate();
}

void CContainerUI::SetMouseEnabled(bool enable) {
  if (vertical_scroll_bar_) vertical_scroll_bar_->SetMouseEnabled(enable);
  if (horizontal_scroll_bar_) horizontal_scroll_bar_->SetMouseEnabled(enable);
  CControlUI::SetMouseEnabled(enable);
}

void CContainerUI::Move(SIZE offset, bool invalidate) {
  CControlUI::Move(offset, invalidate);
  if (vertical_scroll_bar_ && vertical_scroll_bar_->IsVisible()) {
    vertical_scroll_bar_->Move(offset, false);
  }
  if (horizontal_scroll_bar_ && horizontal_scroll_bar_->IsVisible()) {
    horizontal_scroll_bar_->Move(offset, false);
  }
  for (int i = 0; i < items_.GetSize(); ++i) {
    auto* child = static_cast<CControlUI*>(items_[i]);
    if (child && child->IsVisible()) child->Move(offset, false);
  }
}

// ---- Settings -------------------------------------------------------------------------------------

RECT CContainerUI::GetInset() const { return ScaleValue(inset_); }
void CContainerUI::SetInset(RECT inset) {
  inset_ = Bounded(inset, kMaxPaddingExtent);
  NeedUpdate();
}
int CContainerUI::GetChildPadding() const { return ScaleValue(child_padding_); }
void CContainerUI::SetChildPadding(int padding) {
  child_padding_ = Bounded(padding, kMaxPaddingExtent);
  NeedUpdate();
}
UINT CContainerUI::GetChildAlign() const { return child_align_; }
void CContainerUI::SetChildAlign(UINT align) {
  child_align_ = align;
  NeedUpdate();
}
UINT CContainerUI::GetChildVAlign() const { return child_valign_; }
void CContainerUI::SetChildVAlign(UINT align) {
  child_valign_ = align;
  NeedUpdate();
}
bool CContainerUI::IsAutoDestroy() const { return auto_destroy_; }
void CContainerUI::SetAutoDestroy(bool auto_destroy) { auto_destroy_ = auto_destroy; }
bool CContainerUI::IsDelayedDestroy() const { return delayed_destroy_; }
void CContainerUI::SetDelayedDestroy(bool delayed) { delayed_destroy_ = delayed; }
bool CContainerUI::IsMouseChildEnabled() const { return mouse_child_enabled_; }
void CContainerUI::SetMouseChildEnabled(bool enable) { mouse_child_enabled_ = enable; }

bool CContainerUI::IsFixedScrollbar() const { return fixed_scrollbar_; }
void CContainerUI::SetFixedScrollbar(bool fixed) {
  fixed_scrollbar_ = fixed;
  Invalidate();
}

void CContainerUI::SetShowScrollbar(bool show) {
  show_scrollbar_ = show;
  if (vertical_scroll_bar_) vertical_scroll_bar_->SetShow(show);
  if (horizontal_scroll_bar_) horizontal_scroll_bar_->SetShow(show);
}

void CContainerUI::SetScrollStepSize(int size) {
  if (size > 0) scroll_step_size_ = Bounded(size, kMaxControlExtent);
}
int CContainerUI::GetScrollStepSize() const { return ScaleValue(scroll_step_size_); }

int CContainerUI::FindSelectable(int index, bool forward) const {
  const int count = items_.GetSize();
  if (count <= 0) return -1;
  if (index < 0) index = 0;
  if (index >= count) index = count - 1;
  auto selectable = [this](int i) {
    auto* child = static_cast<CControlUI*>(items_[i]);
    return child && child->GetInterface(L"ListItem") != nullptr && child->IsVisible() &&
           child->IsEnabled();
  };
  if (forward) {
    for (int i = index; i < count; ++i) {
      if (selectable(i)) return i;
    }
    return -1;
  }
  for (int i = index; i >= 0; --i) {
    if (selectable(i)) return i;
  }
  return FindSelectable(0, true);
}

// ---- Geometry -------------------------------------------------------------------------------------

RECT CContainerUI::GetInsetRect() const {
  RECT rc = item_rect_;
  const RECT inset = GetInset();
  rc.left += inset.left;
  rc.top += inset.top;
  rc.right -= inset.right;
  rc.bottom -= inset.bottom;
  return rc;
}

RECT CContainerUI::GetContentRect() const {
  RECT rc = GetInsetRect();
  if (vertical_scroll_bar_ && vertical_scroll_bar_->IsVisible()) {
    rc.right -= vertical_scroll_bar_->GetFixedWidth();
  }
  if (horizontal_scroll_bar_ && horizontal_scroll_bar_->IsVisible()) {
    rc.bottom -= horizontal_scroll_bar_->GetFixedHeight();
  }
  return rc;
}

RECT CContainerUI::GetClientPos() const {
  RECT rc = GetInsetRect();
  if (vertical_scroll_bar_ && vertical_scroll_bar_->IsVisible()) {
    const auto pos = static_cast<LONG>(vertical_scroll_bar_->GetScrollPos());
    rc.top -= pos;
    rc.bottom -= pos;
    rc.bottom += static_cast<LONG>(vertical_scroll_bar_->GetScrollRange());
    rc.right -= vertical_scroll_bar_->GetFixedWidth();
  }
  if (horizontal_scroll_bar_ && horizontal_scroll_bar_->IsVisible()) {
    const auto pos = static_cast<LONG>(horizontal_scroll_bar_->GetScrollPos());
    rc.left -= pos;
    rc.right -= pos;
    rc.right += static_cast<LONG>(horizontal_scroll_bar_->GetScrollRange());
    rc.bottom -= horizontal_scroll_bar_->GetFixedHeight();
  }
  return rc;
}

void CContainerUI::SetPos(RECT rect, bool invalidate) {
  if (!PlaceItself(rect, invalidate)) return;
  if (items_.IsEmpty()) return;
  const RECT rc = GetClientPos();
  for (int i = 0; i < items_.GetSize(); ++i) {
    auto* child = static_cast<CControlUI*>(items_[i]);
    if (!child || !child->IsVisible()) continue;
    if (child->IsFloat()) {
      if (!PlaceFloating(i)) return;
      continue;
    }
    LONG width = rc.right - rc.left;
    if (width < child->GetMinWidth()) width = child->GetMinWidth();
    if (width > child->GetMaxWidth()) width = child->GetMaxWidth();
    LONG height = rc.bottom - rc.top;
    if (height < child->GetMinHeight()) height = child->GetMinHeight();
    if (height > child->GetMaxHeight()) height = child->GetMaxHeight();
    if (!PlaceChild(child, RECT{rc.left, rc.top, rc.left + width, rc.top + height}, false)) return;
  }
}

bool CContainerUI::PlaceFloating(int index) {
  CControlWatchUI watch(this);
  SetFloatPos(index);
  return watch.IsAlive();
}

void CContainerUI::SetFloatPos(int index) {
  CControlUI* child = GetItemAt(index);
  if (!child || !child->IsVisible() || !child->IsFloat()) return;
  const SIZE xy = child->GetFixedXY();
  const int width = child->GetFixedWidth();
  const int height = child->GetFixedHeight();
  const UINT align = child->GetFloatAlign();
  const LONG outer_width = item_rect_.right - item_rect_.left;
  const LONG outer_height = item_rect_.bottom - item_rect_.top;
  RECT pos{0, 0, 0, 0};
  if (align != 0) {
    pos = RECT{0, 0, width, height};
    LONG dx = xy.cx;
    if ((align & UIFLOAT_HCENTER) != 0) {
      dx = (outer_width - width) / 2;
    } else if ((align & UIFLOAT_RIGHT) != 0) {
      dx = outer_width - width;
    }
    LONG dy = xy.cy;
    if ((align & UIFLOAT_VCENTER) != 0) {
      dy = (outer_height - height) / 2;
    } else if ((align & UIFLOAT_BOTTOM) != 0) {
      dy = outer_height - height;
    }
    OffsetRect(&pos, dx, dy);
    OffsetRect(&pos, item_rect_.left, item_rect_.top);
  } else {
    // The fractions are held by their setter, so a share of the parent's extent is a whole number
    // (cut toward zero) far inside 64 bits. The place stays within the layout's reach; the width
    // and height, either sign, within the extent bound at this window's scale, as a fixed size is
    // held: the drawing and the families' own arithmetic rely on no control being larger, however
    // wide the parent and the fractions.
    const TFloatPercent percent = child->GetFloatPercent();
    auto share = [](LONG extent, double fraction) { return static_cast<long long>(extent * fraction); };
    const long long base_x = static_cast<long long>(xy.cx < 0 ? item_rect_.right : item_rect_.left) + xy.cx;
    const long long base_y = static_cast<long long>(xy.cy < 0 ? item_rect_.bottom : item_rect_.top) + xy.cy;
    const long long left = share(outer_width, percent.left) + base_x;
    const long long top = share(outer_height, percent.top) + base_y;
    const long long right = share(outer_width, percent.right) + width + base_x;
    const long long bottom = share(outer_height, percent.bottom) + height + base_y;
    const int max_extent = ScaleValue(kMaxControlExtent);
    pos.left = LayoutBounded(left);
    pos.top = LayoutBounded(top);
    pos.right = pos.left + Bounded(right - left, max_extent);
    pos.bottom = pos.top + Bounded(bottom - top, max_extent);
  }
  child->SetPos(pos, false);
}

// ---- Painting -------------------------------------------------------------------------------------

bool CContainerUI::DoPaint(HDC dc, const RECT& paint, CControlUI* stop) {
  RECT area;
  if (!IntersectRect(&area, &paint, &item_rect_)) return true;

  CClipRegionUI clip;
  CRenderUI::ClipToRect(dc, area, clip);
  CControlUI::DoPaint(dc, paint, stop);

  if (!items_.IsEmpty()) {
    // Painting up to a stop control walks every child before it.
    int first = 0;
    int end = items_.GetSize();
    if (stop == nullptr) GetPaintRun(paint, &first, &end);
    const RECT content = GetContentRect();
    RECT inner;
    if (!IntersectRect(&inner, &paint, &content)) {
      for (int i = first; i < end; ++i) {
        auto* child = static_cast<CControlUI*>(items_[i]);
        if (child == stop) return false;
        if (!child || !child->IsVisible() || !Intersects(paint, child->GetPos())) continue;
        if (!child->IsFloat() || !Intersects(item_rect_, child->GetPos())) continue;
        if (!child->Paint(dc, paint, stop)) return false;
      }
    } else {
      CClipRegionUI child_clip;
      CRenderUI::ClipToRect(dc, inner, child_clip);
      for (int i = first; i < end; ++i) {
        auto* child = static_cast<CControlUI*>(items_[i]);
        if (child == stop) return false;
        if (!child || !child->IsVisible() || !Intersects(paint, child->GetPos())) continue;
        if (child->IsFloat()) {
          if (!Intersects(item_rect_, child->GetPos())) continue;
          // A floating child may reach outside the content area: it paints under the outer clip.
          CRenderUI::RestoreOuterClip(dc, child_clip);
          const bool go_on = child->Paint(dc, paint, stop);
          CRenderUI::ReapplyClip(dc, child_clip);
          if (!go_on) return false;
        } else {
          if (!Intersects(content, child->GetPos())) continue;
          if (!child->Paint(dc, paint, stop)) return false;
        }
      }
    }
  }

  for (CScrollBarUI* bar : {vertical_scroll_bar_, horizontal_scroll_bar_}) {
    if (!bar || !bar->IsVisible()) continue;
    if (bar == stop) return false;
    if (Intersects(paint, bar->GetPos()) && !bar->Paint(dc, paint, stop)) return false;
  }
  return true;
}

void CContainerUI::GetPaintRun(const RECT& paint, int* first, int* end) {
  const int count = items_.GetSize();
  *first = 0;
  *end = count;
  if (rows_version_ != children_version_) {
    rows_version_ = children_version_;
    children_in_rows_ = true;
    const CControlUI* previous = nullptr;
    for (int i = 0; i < count && children_in_rows_; ++i) {
      const auto* child = static_cast<const CControlUI*>(items_[i]);
      // A child tells its parent when it moves: one that does not know this container as its
      // parent could move unnoticed.
      if (!child || child->GetParent() != this) {
        children_in_rows_ = false;
      } else if (previous) {
        const RECT& before = previous->GetPos();
        const RECT& now = child->GetPos();
        children_in_rows_ = now.top >= before.top && now.bottom >= before.bottom;
      }
      previous = child;
    }
  }
  if (!children_in_rows_) return;
  auto child_at = [this](int i) -> const RECT& {
    return static_cast<const CControlUI*>(items_[i])->GetPos();
  };
  // The first child reaching below the band's top, then the first one starting at or below its bottom.
  int low = 0;
  int high = count;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (child_at(middle).bottom <= paint.top) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  *first = low;
  high = count;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (child_at(middle).top < paint.bottom) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  *end = low;
}

}  // namespace Vellum
