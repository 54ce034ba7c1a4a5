/*
 * Stacks a container's visible, non-floating children from top to bottom inside its content
 * rectangle, then sizes the scroll bars to the total the stack needs. SetPos makes two passes over
 * items_. The first estimates each child and splits the leftover height among the children that
 * report a height of 0. The second places the children in order and gives the last such child
 * whatever rounding left over. Floating children are placed on their own, and a separator strip at
 * one edge follows the dragged position while the control is captured.
 */
#include "vellum/core/layout/vertical_layout.h"

#include <algorithm>

#include "vellum/core/base/ui_bounds.h"
#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/base_controls/scroll_bar.h"
#include "vellum/core/base/ui_events.h"

namespace Vellum {

CVerticalLayoutUI::CVerticalLayoutUI() : CBoxLayoutUI(true) {}

CControlUI* CVerticalLayoutUI::CreateControl() { return new CVerticalLayoutUI(); }

const wchar_t* CVerticalLayoutUI::GetClass() const { return L"VerticalLayoutUI"; }

LPVOID CVerticalLayoutUI::GetInterface(const wchar_t* name) {
  // The name is matched case-insensitively; any other name falls through to the box layout's
  // lookup.
  if (name && _wcsicmp(name, L"VerticalLayout") == 0) return static_cast<CVerticalLayoutUI*>(this);
  return CBoxLayoutUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(RECT rect, bool invalidate) {
  // PlaceItself returns false when a size handler deleted this control, and then no member may be
  // touched.
  if (!PlaceItself(rect, invalidate)) return;
  const RECT rc = GetContentRect();
  const bool vbar = vertical_scroll_bar_ && vertical_scroll_bar_->IsVisible();
  const bool hbar = horizontal_scroll_bar_ && horizontal_scroll_bar_->IsVisible();

  if (items_.IsEmpty()) {
    ProcessScrollBar(rc, 0, 0);
    return;
  }

  SIZE available{rc.right - rc.left, rc.bottom - rc.top};
  // A visible bar adds its scroll range to the room, so children are laid out over the whole
  // scrollable extent rather than only the visible part.
  if (hbar) available.cx += static_cast<LONG>(horizontal_scroll_bar_->GetScrollRange());
  if (vbar) available.cy += static_cast<LONG>(vertical_scroll_bar_->GetScrollRange());
  const int child_padding = GetChildPadding();

  auto max_width_of = [](CControlUI* child) {
    // A fixed size above 0 stands in for the maximum, so a child is never offered more than its
    // fixed size.
    const int fixed = child->GetFixedWidth();
    return fixed > 0 ? fixed : child->GetMaxWidth();
  };
  auto max_height_of = [](CControlUI* child) {
    const int fixed = child->GetFixedHeight();
    return fixed > 0 ? fixed : child->GetMaxHeight();
  };

  // First pass: what the children with a height of their own take, and how many share the rest.
  // The sums over the children are wide: however many there are, they cannot wrap, and what is
  // placed from them is held within the layout's reach.
  int adjustable = 0;
  long long cy_fixed = 0;
  int estimated = 0;
  int cx_needed = 0;
  for (int i = 0; i < items_.GetSize(); ++i) {
    auto* child = static_cast<CControlUI*>(items_[i]);
    if (!child || !child->IsVisible() || child->IsFloat()) continue;
    const RECT pad = child->GetPadding();
    const SIZE child_available{
        std::min<LONG>(max_width_of(child), available.cx - pad.left - pad.right),
        std::min<LONG>(max_height_of(child), available.cy)};
    SIZE size = child->EstimateSize(child_available);
    // A height of 0 from EstimateSize marks a child that shares the leftover height; only its pads
    // count toward cy_fixed.
    if (size.cy == 0) {
      ++adjustable;
    } else {
      size.cy = std::max<LONG>(size.cy, child->GetMinHeight());
      size.cy = std::min<LONG>(size.cy, child->GetMaxHeight());
    }
    cy_fixed += size.cy + pad.top + pad.bottom;
    size.cx = std::max<LONG>(size.cx, 0);
    size.cx = std::max<LONG>(size.cx, child->GetMinWidth());
    size.cx = std::min<LONG>(size.cx, child->GetMaxWidth());
    cx_needed = std::max<int>(cx_needed, size.cx + pad.left + pad.right);
    ++estimated;
  }
  // Adds the gaps between children: one fewer than the children counted.
  cy_fixed += static_cast<long long>(estimated - 1) * child_padding;
  // For example, with 300 pixels of room, two fixed children of 50, two adjustable ones and a gap
  // of 10, cy_fixed is 100 + 3 × 10 = 130, and each adjustable child gets (300 − 130) / 2 = 85. A
  // negative leftover gives 0.
  const LONG cy_expand =
      adjustable > 0 ? LayoutBounded(std::max<long long>(0, (available.cy - cy_fixed) / adjustable))
                     : 0;

  long long y = rc.top;
  // Scrolling shifts the stack up by the scroll position. Centring or bottom alignment applies
  // only when no child absorbs the leftover, since otherwise nothing is left over.
  if (vbar) {
    y -= vertical_scroll_bar_->GetScrollPos();
  } else if (adjustable == 0) {
    if (child_valign_ == UICHILD_VALIGN_VCENTER) {
      y += (available.cy - cy_fixed) / 2;
    } else if (child_valign_ == UICHILD_VALIGN_BOTTOM) {
      y += available.cy - cy_fixed;
    }
  }

  // Second pass: place them; the last adjustable child takes the rounding leftovers.
  long long remaining_cy = available.cy;
  // After each step, cy_fixed_remaining is what the later children still need, gaps included,
  // taken from the first pass. remaining_cy is the room from this child's top down.
  long long cy_fixed_remaining = cy_fixed;
  int adjustable_seen = 0;
  int placed = 0;
  long long cy_needed = 0;
  for (int i = 0; i < items_.GetSize(); ++i) {
    auto* child = static_cast<CControlUI*>(items_[i]);
    if (!child || !child->IsVisible()) continue;
    if (child->IsFloat()) {
      if (!PlaceFloating(i)) return;
      continue;
    }
    const RECT pad = child->GetPadding();
    remaining_cy -= pad.top;
    cy_fixed_remaining -= pad.top + pad.bottom;
    if (placed > 0) cy_fixed_remaining -= child_padding;
    const SIZE child_available{
        std::min<LONG>(max_width_of(child), available.cx - pad.left - pad.right),
        std::min<LONG>(max_height_of(child), LayoutBounded(remaining_cy))};
    SIZE size = child->EstimateSize(child_available);
    if (size.cy != 0) {
      size.cy = std::max<LONG>(size.cy, child->GetMinHeight());
      size.cy = std::min<LONG>(size.cy, child->GetMaxHeight());
      cy_fixed_remaining -= size.cy;
    } else {
      ++adjustable_seen;
      size.cy = cy_expand;
      // The last adjustable child takes the room left after what later children still need, so the
      // stack ends at the bottom. With 301 pixels in the example above the share is still 85, and
      // this child gets 86 − 0 = 86.
      if (adjustable_seen == adjustable) {
        size.cy = LayoutBounded(
            std::max<long long>(0, remaining_cy - pad.bottom - cy_fixed_remaining));
      }
      size.cy = std::max<LONG>(size.cy, child->GetMinHeight());
      size.cy = std::min<LONG>(size.cy, child->GetMaxHeight());
    }

    size.cx = std::max<LONG>(size.cx, 0);
    // A width of 0 stretches the child across the content width less its side pads. The minimum
    // width is applied last, so it wins over the maximum.
    if (size.cx == 0) size.cx = available.cx - pad.left - pad.right;
    size.cx = std::min<LONG>(size.cx, child_available.cx);
    size.cx = std::max<LONG>(size.cx, child->GetMinWidth());

    // Read for each child: a size handler of the one before may have turned the bar off.
    const LONG scroll_range = CContainerUI::GetScrollRange().cx;
    const LONG scroll_pos = CContainerUI::GetScrollPos().cx;
    const LONG top = LayoutBounded(y + pad.top);
    RECT pos{0, top, 0, top + size.cy};
    // The centre position ignores the pads. The centre and the right edge move with the horizontal
    // scroll range, so children line up across the scrolled extent.
    if (child_align_ == UICHILD_ALIGN_CENTER) {
      const LONG x = (rc.left + rc.right) / 2 + scroll_range / 2 - scroll_pos;
      pos.left = x - size.cx / 2;
      pos.right = pos.left + size.cx;
    } else if (child_align_ == UICHILD_ALIGN_RIGHT) {
      const LONG edge = rc.right + scroll_range - scroll_pos;
      pos.left = edge - pad.right - size.cx;
      pos.right = edge - pad.right;
    } else {
      const LONG edge = rc.left - scroll_pos;
      pos.left = edge + pad.left;
      pos.right = pos.left + size.cx;
    }
    // False means this layout was deleted by the child's handlers; returning at once avoids
    // reading any member.
    if (!PlaceChild(child, pos, false)) return;

    y += size.cy + pad.top + pad.bottom + child_padding;
    cy_needed += size.cy + pad.top + pad.bottom;
    remaining_cy -= size.cy + pad.bottom + child_padding;
    ++placed;
  }
  // The needed height leaves out floating children.
  cy_needed += static_cast<long long>(estimated - 1) * child_padding;
  ProcessScrollBar(rc, cx_needed, LayoutBounded(cy_needed));
}

// ---- The separator --------------------------------------------------------------------------------

void CVerticalLayoutUI::SetSepHeight(int height) { sep_size_ = Bounded(height, kMaxControlExtent); }
int CVerticalLayoutUI::GetSepHeight() const { return sep_size_; }

// While the control is captured and use_new is set, the strip follows new_pos_; otherwise it
// follows the current rectangle. A positive size puts the strip at the bottom edge and a negative
// one at the top, held inside the rectangle. With top 0 and bottom 100, a size of 4 gives 96 to
// 100, −4 gives 0 to 4, and 200 gives 0 to 100.
RECT CVerticalLayoutUI::GetThumbRect(bool use_new) const {
  const RECT& rc = ((button_state_ & UISTATE_CAPTURED) != 0 && use_new) ? new_pos_ : item_rect_;
  RECT strip = rc;
  const int sep_size = ScaledSepSize();
  if (sep_size >= 0) {
    strip.bottom = rc.bottom;
    strip.top = std::max<LONG>(rc.bottom - sep_size, rc.top);
  } else {
    strip.top = rc.top;
    strip.bottom = std::min<LONG>(rc.top - sep_size, rc.bottom);
  }
  return strip;
}

void CVerticalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // A null name is ignored and a null value is read as empty. "sepheight" is matched
  // case-insensitively, and any other attribute goes to the box layout.
  if (!name) return;
  if (!value) value = L"";
  if (_wcsicmp(name, L"sepheight") == 0) {
    SetSepHeight(ParseAttributeInt(value));
  } else {
    CBoxLayoutUI::SetAttribute(name, value);
  }
}

}  // namespace Vellum
