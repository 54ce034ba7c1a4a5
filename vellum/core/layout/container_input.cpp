/*
 * Finds controls inside a container and routes its input. FindControl applies the flag tests to
 * the container, then searches the scroll bars, then the children, and last, unless
 * UIFIND_ME_FIRST asked it first, the container itself. DoEvent keeps the focus flag and turns
 * keys and wheel steps into scrolling calls for a bar that is shown and enabled; other events go
 * to the base control. During a point test the container is watched and its children's version is
 * recorded, so a child's search that deletes the container or changes its children ends the walk
 * with no result.
 */
#include "vellum/core/layout/container.h"

#include <optional>

#include "vellum/core/base_controls/scroll_bar.h"
#include "vellum/core/base/ui_events.h"

namespace Vellum {

// ---- Hit testing ----------------------------------------------------------------------------------

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) != 0 && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) != 0 && !IsEnabled()) return nullptr;
  const bool hit_test = (flags & UIFIND_HITTEST) != 0;
  // In a point test, data must point to a POINT: null data or a point outside item_rect_ gives no
  // control, and nothing inside is tried.
  if (hit_test && (!data || !PtInRect(&item_rect_, *static_cast<const POINT*>(data)))) {
    return nullptr;
  }
  // When proc accepts the container itself, the search returns nullptr instead of going on inside
  // it.
  if ((flags & UIFIND_UPDATETEST) != 0 && proc(this, data) != nullptr) return nullptr;

  CControlUI* result = nullptr;
  // With UIFIND_ME_FIRST the container is asked before its bars and children, but in a point test
  // only if it takes the mouse.
  if ((flags & UIFIND_ME_FIRST) != 0 && (!hit_test || IsMouseEnabled())) {
    result = proc(this, data);
    if (result) return result;
  }
  // The bars are searched before the children, so a bar wins over any child under the same point.
  if (!hit_test || IsMouseEnabled()) {
    if (vertical_scroll_bar_) {
      result = vertical_scroll_bar_->FindControl(proc, data, flags);
      if (result) return result;
    }
    if (horizontal_scroll_bar_) {
      result = horizontal_scroll_bar_->FindControl(proc, data, flags);
      if (result) return result;
    }
  }

  // A point test reaches the children only when mouse_child_enabled_ is set.
  if (!hit_test || mouse_child_enabled_) {
    const RECT content = GetContentRect();
    const int count = items_.GetSize();
    const bool top_first = (flags & UIFIND_TOP_FIRST) != 0;
    // A list below places the rows a point test reaches, which may call into the application,
    // whose code may change this container's children or delete it: the test ends then.
    std::optional<CControlWatchUI> self;
    if (hit_test) self.emplace(this);
    const unsigned version = children_version_;
    for (int n = 0; n < count; ++n) {
      // With UIFIND_TOP_FIRST the children are tried from last to first; with 3 children the
      // indexes are 2, 1, 0.
      auto* child = static_cast<CControlUI*>(items_[top_first ? count - 1 - n : n]);
      if (!child) continue;
      result = child->FindControl(proc, data, flags);
      if (self && (!self->IsAlive() || children_version_ != version)) return nullptr;
      if (!result) continue;
      if (!hit_test) return result;
      // A non-floating child's match counts only if the point is also in the content rect, so the
      // part of a scrolled child outside the inset is not hit; floating children skip this test.
      if (result->IsFloat() || PtInRect(&content, *static_cast<const POINT*>(data))) {
        return result;
      }
    }
  }

  // The container was already asked at the start, so it is not asked twice.
  if ((flags & UIFIND_ME_FIRST) != 0) return nullptr;
  if (hit_test && !IsMouseEnabled()) return nullptr;
  return proc(this, data);
}

// ---- Events ---------------------------------------------------------------------------------------

void CContainerUI::DoEvent(TUIEvent& event) {
  // When the container ignores the mouse, mouse events go to the parent, or to the base handler if
  // there is no parent.
  if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
    if (parent_) {
      parent_->DoEvent(event);
    } else {
      CControlUI::DoEvent(event);
    }
    return;
  }
  if (event.type == UIEVENT_SETFOCUS) {
    focused_ = true;
    return;
  }
  if (event.type == UIEVENT_KILLFOCUS) {
    focused_ = false;
    return;
  }
  // The vertical bar is checked first, so the horizontal bar only gets these keys when the
  // vertical one is missing, hidden or disabled.
  if (vertical_scroll_bar_ && vertical_scroll_bar_->IsVisible() &&
      vertical_scroll_bar_->IsEnabled()) {
    if (event.type == UIEVENT_KEYDOWN) {
      switch (event.key_char) {
        case VK_PRIOR: PageUp(); return;
        case VK_NEXT: PageDown(); return;
        case VK_END: EndDown(); return;
        case VK_HOME: HomeUp(); return;
        case VK_UP: LineUp(); return;
        case VK_DOWN: LineDown(); return;
        default: break;
      }
    } else if (event.type == UIEVENT_SCROLLWHEEL) {
      // The low word of wParam gives the wheel direction; any other value falls through to the
      // horizontal bar or the base.
      switch (LOWORD(event.wParam)) {
        case SB_LINEUP: LineUp(); return;
        case SB_LINEDOWN: LineDown(); return;
        default: break;
      }
    }
  }
  if (horizontal_scroll_bar_ && horizontal_scroll_bar_->IsVisible() &&
      horizontal_scroll_bar_->IsEnabled()) {
    if (event.type == UIEVENT_KEYDOWN) {
      // Up and down keys scroll sideways here.
      switch (event.key_char) {
        case VK_PRIOR: PageLeft(); return;
        case VK_NEXT: PageRight(); return;
        case VK_END: EndRight(); return;
        case VK_HOME: HomeLeft(); return;
        case VK_UP: LineLeft(); return;
        case VK_DOWN: LineRight(); return;
        default: break;
      }
    } else if (event.type == UIEVENT_SCROLLWHEEL) {
      switch (LOWORD(event.wParam)) {
        case SB_LINEUP: LineLeft(); return;
        case SB_LINEDOWN: LineRight(); return;
        default: break;
      }
    }
  }
  // Keys and wheel steps that no bar used, and all other events, go to the base control.
  CControlUI::DoEvent(event);
}

}  // namespace Vellum
