#include "vellum/core/layout/container.h"

#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/base_controls/scroll_bar.h"

namespace Vellum {
namespace {

// A line of scrolling without a step of its own, at 96 DPI; the vertical one adds a line of text.
constexpr int kDefaultLineStep = 8;
// A layout re-places itself when it shows or hides a bar; children whose size follows the space
// they get could make that flip back and forth, so the nesting is bounded.
constexpr int kMaxScrollBarPlacementDepth = 4;

}  // namespace

// ---- Scroll bar placement -------------------------------------------------------------------------

void CContainerUI::ProcessScrollBar(RECT rect, int cx_required, int cy_required) {
  if (scroll_bar_depth_ >= kMaxScrollBarPlacementDepth) return;
  // Placing a bar (which setting its range or position does too), or this container again, runs
  // size handlers, which may delete this container: then nothing more of it is touched.
  CControlWatchUI self(this);
  struct DepthGuard {
    DepthGuard(int* depth, const CControlWatchUI& self) : depth_(depth), self_(self) { ++*depth_; }
    ~DepthGuard() {
      if (self_.IsAlive()) --*depth_;
    }
    int* depth_;
    const CControlWatchUI& self_;
  } guard(&scroll_bar_depth_, self);
  auto place_again = [this, &self] {
    SetPos(item_rect_, true);
    return self.IsAlive();
  };
  // Shows the bar at the start of the range given, or hides it with nothing to scroll. The same
  // handlers may turn the bars off, which deletes them: a bar that went is set up no further, and
  // the members are read anew after every call that may run them.
  auto show = [&self](CScrollBarUI* bar, int range) {
    CControlWatchUI watch(bar);
    bar->SetVisible(true);
    if (watch.IsAlive()) bar->SetScrollRange(range);
    if (!self.IsAlive()) return false;
    if (watch.IsAlive()) bar->SetScrollPos(0);
    return self.IsAlive();
  };
  auto hide = [&self](CScrollBarUI* bar) {
    CControlWatchUI watch(bar);
    bar->SetVisible(false);
    if (watch.IsAlive()) bar->SetScrollPos(0);
    if (!self.IsAlive()) return false;
    if (watch.IsAlive()) bar->SetScrollRange(0);
    return self.IsAlive();
  };
  // Gives the bar a new range; true when that lowered its position.
  auto lowered_by_range = [&self](CScrollBarUI* bar, int range, bool* lowered) {
    CControlWatchUI watch(bar);
    const int64_t old_pos = bar->GetScrollPos();
    bar->SetScrollRange(range);
    if (!self.IsAlive()) return false;
    *lowered = watch.IsAlive() && bar->GetScrollPos() < old_pos;
    return true;
  };

  if (horizontal_scroll_bar_) {
    const int over = cx_required - (rect.right - rect.left);
    if (over > 0 && !horizontal_scroll_bar_->IsVisible()) {
      if (!show(horizontal_scroll_bar_, over) || !place_again()) return;
    } else if (horizontal_scroll_bar_->IsVisible()) {
      if (over > 0) {
        const RECT bar{rect.left, rect.bottom, rect.right,
                       rect.bottom + horizontal_scroll_bar_->GetFixedHeight()};
        if (!PlaceChild(horizontal_scroll_bar_, bar, true)) return;
        if (horizontal_scroll_bar_ && horizontal_scroll_bar_->GetScrollRange() != over) {
          bool lowered = false;
          if (!lowered_by_range(horizontal_scroll_bar_, over, &lowered)) return;
          if (lowered && !place_again()) return;
        }
      } else {
        if (!hide(horizontal_scroll_bar_) || !place_again()) return;
      }
    }
  }

  if (vertical_scroll_bar_) {
    const int over = cy_required - (rect.bottom - rect.top);
    bool changed = false;
    if (over > 0 && !vertical_scroll_bar_->IsVisible()) {
      if (!show(vertical_scroll_bar_, over)) return;
      changed = true;
    } else if (vertical_scroll_bar_->IsVisible()) {
      if (over > 0) {
        const RECT bar{rect.right, rect.top, rect.right + vertical_scroll_bar_->GetFixedWidth(),
                       rect.bottom};
        if (!PlaceChild(vertical_scroll_bar_, bar, true)) return;
        if (vertical_scroll_bar_ && vertical_scroll_bar_->GetScrollRange() != over) {
          if (!lowered_by_range(vertical_scroll_bar_, over, &changed)) return;
        }
      } else {
        if (!hide(vertical_scroll_bar_)) return;
        changed = true;
      }
    }
    if (changed) place_again();
  }
}

// ---- Scrolling ------------------------------------------------------------------------------------

SIZE CContainerUI::GetScrollPos() const {
  SIZE pos{0, 0};
  if (vertical_scroll_bar_ && vertical_scroll_bar_->IsVisible()) {
    pos.cy = static_cast<LONG>(vertical_scroll_bar_->GetScrollPos());
  }
  if (horizontal_scroll_bar_ && horizontal_scroll_bar_->IsVisible()) {
    pos.cx = static_cast<LONG>(horizontal_scroll_bar_->GetScrollPos());
  }
  return pos;
}

SIZE CContainerUI::GetScrollRange() const {
  SIZE range{0, 0};
  if (vertical_scroll_bar_ && vertical_scroll_bar_->IsVisible()) {
    range.cy = static_cast<LONG>(vertical_scroll_bar_->GetScrollRange());
  }
  if (horizontal_scroll_bar_ && horizontal_scroll_bar_->IsVisible()) {
    range.cx = static_cast<LONG>(horizontal_scroll_bar_->GetScrollRange());
  }
  return range;
}

void CContainerUI::SetScrollPos(SIZE pos, bool notify) {
  // A bar given a new position is placed again, which runs its size handlers: they may delete
  // this container, or the bar itself by turning it off.
  CControlWatchUI self(this);
  auto move_bar = [&self](CScrollBarUI* bar, LONG to, LONG* moved) {
    CControlWatchUI bar_watch(bar);
    const int64_t old_pos = bar->GetScrollPos();
    bar->SetScrollPos(to);
    if (!self.IsAlive()) return false;
    if (bar_watch.IsAlive()) *moved = static_cast<LONG>(bar->GetScrollPos() - old_pos);
    return true;
  };
  LONG dy = 0;
  if (vertical_scroll_bar_ && vertical_scroll_bar_->IsVisible()) {
    if (!move_bar(vertical_scroll_bar_, pos.cy, &dy)) return;
  }
  LONG dx = 0;
  if (horizontal_scroll_bar_ && horizontal_scroll_bar_->IsVisible()) {
    if (!move_bar(horizontal_scroll_bar_, pos.cx, &dx)) return;
  }
  if (dx == 0 && dy == 0) return;

  for (int i = 0; i < items_.GetSize(); ++i) {
    auto* child = static_cast<CControlUI*>(items_[i]);
    if (!child || !child->IsVisible() || child->IsFloat()) continue;
    RECT rc = child->GetPos();
    OffsetRect(&rc, -dx, -dy);
    if (!PlaceChild(child, rc, true)) return;
  }
  Invalidate();

  if (notify && vertical_scroll_bar_ && manager_) {
    // The "linesize" attribute accepts 0 and negative values; the page number counts in steps
    // of at least one pixel so that it never divides by zero. The position is in device pixels,
    // so the line is taken at the window's scale: the same content gives the same number at
    // every DPI.
    int line = ScaleValue(vertical_scroll_bar_->GetLineSize());
    if (line <= 0) line = 1;
    const int64_t page = (vertical_scroll_bar_->GetScrollPos() + line) / line;
    manager_->SendNotify(this, L"scroll", static_cast<WPARAM>(page), 0);
  }
}

int CContainerUI::VerticalLineStep() const {
  const int step = GetScrollStepSize();
  if (step != 0) return step;
  if (!manager_) return kDefaultLineStep;
  const TUIFontInfo* font = manager_->GetDefaultFontInfo();
  return ScaleValue(kDefaultLineStep) + (font ? static_cast<int>(font->tm.tmHeight) : 0);
}

int CContainerUI::HorizontalLineStep() const {
  const int step = GetScrollStepSize();
  return step != 0 ? step : ScaleValue(kDefaultLineStep);
}

void CContainerUI::ScrollBy(LONG dx, LONG dy) {
  SIZE pos = GetScrollPos();
  pos.cx += dx;
  pos.cy += dy;
  SetScrollPos(pos);
}

void CContainerUI::LineUp() { ScrollBy(0, -VerticalLineStep()); }

void CContainerUI::LineDown() { ScrollBy(0, VerticalLineStep()); }

namespace {
int VerticalPageStep(const RECT& item, const RECT& scaled_inset, const CScrollBarUI* horizontal) {
  int step = (item.bottom - item.top) - scaled_inset.top - scaled_inset.bottom;
  if (horizontal && horizontal->IsVisible()) step -= horizontal->GetFixedHeight();
  return step;
}
}  // namespace

void CContainerUI::PageUp() {
  ScrollBy(0, -VerticalPageStep(item_rect_, GetInset(), horizontal_scroll_bar_));
}

void CContainerUI::PageDown() {
  ScrollBy(0, VerticalPageStep(item_rect_, GetInset(), horizontal_scroll_bar_));
}

void CContainerUI::HomeUp() {
  SIZE pos = GetScrollPos();
  pos.cy = 0;
  SetScrollPos(pos);
}

bool CContainerUI::PaintPending() {
  if (manager_ == nullptr || manager_->GetPaintWindow() == nullptr) return true;
  CControlWatchUI self(this);
  ::UpdateWindow(manager_->GetPaintWindow());
  return self.IsAlive();
}

void CContainerUI::EndDown() {
  if (!PaintPending()) return;
  SIZE pos = GetScrollPos();
  pos.cy = GetScrollRange().cy;
  SetScrollPos(pos);
}

void CContainerUI::LineLeft() { ScrollBy(-HorizontalLineStep(), 0); }

void CContainerUI::LineRight() { ScrollBy(HorizontalLineStep(), 0); }

namespace {
int HorizontalPageStep(const RECT& item, const RECT& scaled_inset, const CScrollBarUI* vertical) {
  int step = (item.right - item.left) - scaled_inset.left - scaled_inset.right;
  if (vertical && vertical->IsVisible()) step -= vertical->GetFixedWidth();
  return step;
}
}  // namespace

void CContainerUI::PageLeft() {
  ScrollBy(-HorizontalPageStep(item_rect_, GetInset(), vertical_scroll_bar_), 0);
}

void CContainerUI::PageRight() {
  ScrollBy(HorizontalPageStep(item_rect_, GetInset(), vertical_scroll_bar_), 0);
}

void CContainerUI::HomeLeft() {
  SIZE pos = GetScrollPos();
  pos.cx = 0;
  SetScrollPos(pos);
}

void CContainerUI::EndRight() {
  if (!PaintPending()) return;
  SIZE pos = GetScrollPos();
  pos.cx = GetScrollRange().cx;
  SetScrollPos(pos);
}

void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
  // A bar's "destroy" handlers run as it goes: they may turn the bars off or on themselves, or
  // delete this container. The bar leaves its member first, and this container is watched.
  CControlWatchUI self(this);
  auto drop = [&self](CScrollBarUI*& member) {
    CScrollBarUI* bar = member;
    member = nullptr;
    delete bar;
    return self.IsAlive();
  };
  if (vertical && !vertical_scroll_bar_) {
    vertical_scroll_bar_ = new CScrollBarUI();
    vertical_scroll_bar_->SetOwner(this);
    vertical_scroll_bar_->SetManager(manager_, nullptr, false);
    if (manager_) {
      const wchar_t* defaults = manager_->GetDefaultAttributeList(L"VScrollBar");
      if (defaults) vertical_scroll_bar_->ApplyAttributeList(defaults);
      vertical_scroll_bar_->SetShow(show_scrollbar_);
    }
  } else if (!vertical && vertical_scroll_bar_) {
    if (!drop(vertical_scroll_bar_)) return;
  }

  if (horizontal && !horizontal_scroll_bar_) {
    horizontal_scroll_bar_ = new CScrollBarUI();
    horizontal_scroll_bar_->SetHorizontal(true);
    horizontal_scroll_bar_->SetOwner(this);
    horizontal_scroll_bar_->SetManager(manager_, nullptr, false);
    if (manager_) {
      const wchar_t* defaults = manager_->GetDefaultAttributeList(L"HScrollBar");
      if (defaults) horizontal_scroll_bar_->ApplyAttributeList(defaults);
      horizontal_scroll_bar_->SetShow(show_scrollbar_);
    }
  } else if (!horizontal && horizontal_scroll_bar_) {
    if (!drop(horizontal_scroll_bar_)) return;
  }
  NeedUpdate();
}

CScrollBarUI* CContainerUI::GetVerticalScrollBar() const { return vertical_scroll_bar_; }
CScrollBarUI* CContainerUI::GetHorizontalScrollBar() const { return horizontal_scroll_bar_; }

void CContainerUI::ApplyScrollBarStyle(CScrollBarUI* bar, const wchar_t* style) {
  if (!bar || style == nullptr || style[0] == L'\0') return;
  // Without a manager there is no style table: the value is taken as an attribute list.
  const wchar_t* list = manager_ ? manager_->GetStyle(style) : nullptr;
  bar->ApplyAttributeList(list ? list : style);
}

}  // namespace Vellum
