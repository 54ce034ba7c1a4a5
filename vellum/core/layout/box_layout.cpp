/*
 * Handles the separator strip that lets the user drag a box layout's size along its axis. A press
 * inside the strip captures the mouse, records the point and copies the item rectangle into
 * new_pos_. Each captured move goes to DragSeparator, which shifts one edge of new_pos_ within the
 * minimum and maximum size and stores the fixed size unscaled. In immediate mode the parent is
 * laid out on every move; otherwise the manager's post-paint pass draws the tracker until release,
 * when new_pos_ becomes the item rectangle. A separator size of 0 leaves every event to the
 * container.
 */
#include "vellum/core/layout/box_layout.h"

#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/base/dpi_scaler.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/render/render_engine.h"
#include "vellum/core/base/ui_events.h"

namespace Vellum {

CBoxLayoutUI::CBoxLayoutUI(bool vertical) : vertical_(vertical) {}

UINT CBoxLayoutUI::GetControlFlags() const {
  return IsEnabled() && sep_size_ != 0 ? UIFLAG_SETCURSOR : 0;
}

void CBoxLayoutUI::SetSepImmMode(bool immediate) {
  if (immediate_ == immediate) return;
  // A non-immediate drag registered this control for post-paint; leaving that mode mid-drag
  // unregisters it so no tracker stays drawn.
  if ((button_state_ & UISTATE_CAPTURED) != 0 && !immediate_ && manager_) {
    manager_->RemovePostPaint(this);
  }
  immediate_ = immediate;
}

bool CBoxLayoutUI::IsSepImmMode() const { return immediate_; }

void CBoxLayoutUI::DragSeparator(POINT pt) {
  // Member pointers pick top/bottom or left/right, so one body serves both axes.
  LONG RECT::*const near_edge = vertical_ ? &RECT::top : &RECT::left;
  LONG RECT::*const far_edge = vertical_ ? &RECT::bottom : &RECT::right;
  const LONG coord = vertical_ ? pt.y : pt.x;
  const LONG delta = coord - (vertical_ ? last_mouse_.y : last_mouse_.x);
  last_mouse_ = pt;
  RECT rc = new_pos_;
  const LONG old_size = new_pos_.*far_edge - new_pos_.*near_edge;
  const int min_size = vertical_ ? GetMinHeight() : GetMinWidth();
  const int max_size = vertical_ ? GetMaxHeight() : GetMaxWidth();
  const int sep_size = ScaledSepSize();
  if (sep_size > 0) {
    // Moves are ignored unless the pointer is over or beyond the strip: with the far edge at 200
    // and a size of 4, moving down at 190 is ignored, but at 197 it applies.
    if ((delta > 0 && coord < new_pos_.*far_edge - sep_size) ||
        (delta < 0 && coord > new_pos_.*far_edge)) {
      return;
    }
    rc.*far_edge += delta;
    // Reaching the minimum snaps to it exactly; if the size is already there, the move is dropped.
    // With near 0, far 50, min 40 and a delta of -20, far becomes 40.
    if (rc.*far_edge - rc.*near_edge <= min_size) {
      if (old_size <= min_size) return;
      rc.*far_edge = rc.*near_edge + min_size;
    }
    if (rc.*far_edge - rc.*near_edge >= max_size) {
      if (old_size >= max_size) return;
      rc.*far_edge = rc.*near_edge + max_size;
    }
  } else {
    // sep_size is negative here, so near_edge - sep_size is the strip's inner end.
    if ((delta > 0 && coord < new_pos_.*near_edge) ||
        (delta < 0 && coord > new_pos_.*near_edge - sep_size)) {
      return;
    }
    rc.*near_edge += delta;
    if (rc.*far_edge - rc.*near_edge <= min_size) {
      if (old_size <= min_size) return;
      rc.*near_edge = rc.*far_edge - min_size;
    }
    if (rc.*far_edge - rc.*near_edge >= max_size) {
      if (old_size >= max_size) return;
      rc.*near_edge = rc.*far_edge - max_size;
    }
  }

  // Taken before new_pos_ changes, so the old tracker's strip is repainted as well.
  RECT invalid = GetThumbRect(true);
  new_pos_ = rc;
  // The stored fixed size is unscaled, so that the dragged pixel size holds at every scale.
  const int size = rc.*far_edge - rc.*near_edge;
  CDpiScaler* scaler = manager_ ? manager_->GetDpiScaler() : nullptr;
  (vertical_ ? fixed_height_ : fixed_width_) = scaler ? scaler->Unscale(size) : size;
  if (immediate_) {
    SetItemRect(new_pos_);
    if (parent_) {
      // Relaying the parent at its current position moves the siblings to fit the new size.
      parent_->SetPos(parent_->GetPos(), true);
    } else {
      NeedParentUpdate();
    }
  } else {
    const RECT new_strip = GetThumbRect(true);
    const RECT item_strip = GetThumbRect(false);
    UnionRect(&invalid, &invalid, &new_strip);
    UnionRect(&invalid, &invalid, &item_strip);
    if (manager_) manager_->Invalidate(invalid);
  }
}

void CBoxLayoutUI::DoEvent(TUIEvent& event) {
  if (sep_size_ == 0) {
    CContainerUI::DoEvent(event);
    return;
  }
  const POINT pt = event.mouse_point;
  const bool captured = (button_state_ & UISTATE_CAPTURED) != 0;
  if (event.type == UIEVENT_SETCURSOR && IsEnabled()) {
    const RECT strip = GetThumbRect(false);
    if (PtInRect(&strip, pt)) {
      ::SetCursor(::LoadCursorW(nullptr, vertical_ ? IDC_SIZENS : IDC_SIZEWE));
      return;
    }
  } else if (event.type == UIEVENT_BUTTONDOWN && IsEnabled()) {
    const RECT strip = GetThumbRect(false);
    if (PtInRect(&strip, pt)) {
      button_state_ |= UISTATE_CAPTURED;
      last_mouse_ = pt;
      // The drag starts from the current item rectangle, and release commits new_pos_.
      new_pos_ = item_rect_;
      if (!immediate_ && manager_) manager_->AddPostPaint(this);
      return;
    }
  } else if (event.type == UIEVENT_BUTTONUP && captured) {
    button_state_ &= ~UISTATE_CAPTURED;
    SetItemRect(new_pos_);
    if (!immediate_ && manager_) manager_->RemovePostPaint(this);
    NeedParentUpdate();
    return;
  } else if (event.type == UIEVENT_MOUSEMOVE && captured) {
    DragSeparator(pt);
    return;
  }
  CContainerUI::DoEvent(event);
}

void CBoxLayoutUI::DoPostPaint(HDC dc, const RECT& /*paint*/) {
  if ((button_state_ & UISTATE_CAPTURED) != 0 && !immediate_) {
    CRenderUI::DrawColor(dc, GetThumbRect(true), kTrackerColor);
  }
}

void CBoxLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return;
  // A null value is treated as an empty one.
  if (!value) value = L"";
  if (_wcsicmp(name, L"sepimm") == 0) {
    SetSepImmMode(ParseAttributeBool(value));
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

}  // namespace Vellum
