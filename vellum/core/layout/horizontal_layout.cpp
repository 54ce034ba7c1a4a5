/*
 * Lays out children left to right in one row and handles a separator strip set by the "sepwidth"
 * attribute. SetPos places the layout, then makes two passes over the children: the first
 * estimates the fixed widths and counts the children whose estimated width is zero, which share
 * what is left; the second places each child, aligns it vertically and adds up the space used.
 * That space goes to ProcessScrollBar, which shows, hides or resizes the bars against the content
 * rect. Placement stops when PlaceItself, PlaceChild or PlaceFloating returns false.
 */
#include "vellum/core/layout/horizontal_layout.h"

#include <algorithm>

#include "vellum/core/base/ui_bounds.h"
#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/base_controls/scroll_bar.h"
#include "vellum/core/base/ui_events.h"

namespace Vellum {

CHorizontalLayoutUI::CHorizontalLayoutUI() : CBoxLayoutUI(false) {}

CControlUI* CHorizontalLayoutUI::CreateControl() { return new CHorizontalLayoutUI(); }

const wchar_t* CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayoutUI"; }

LPVOID CHorizontalLayoutUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"HorizontalLayout") == 0) {
    return static_cast<CHorizontalLayoutUI*>(this);
  }
  return CBoxLayoutUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rect, bool invalidate) {
  if (!PlaceItself(rect, invalidate)) return;
  const RECT rc = GetContentRect();
  const bool vbar = vertical_scroll_bar_ && vertical_scroll_bar_->IsVisible();
  const bool hbar = horizontal_scroll_bar_ && horizontal_scroll_bar_->IsVisible();

  // With no children the bars are still processed, with no space needed, so a shown bar can be
  // hidden.
  if (items_.IsEmpty()) {
    ProcessScrollBar(rc, 0, 0);
    return;
  }

  // Only the vertical range widens the space: the children are laid out along the plain width.
  SIZE available{rc.right - rc.left, rc.bottom - rc.top};
  // A shown vertical bar adds its range to the height, so children can be as tall as the scrolled
  // content.
  if (vbar) available.cy += static_cast<LONG>(vertical_scroll_bar_->GetScrollRange());
  const int child_padding = GetChildPadding();

  // A fixed width caps the space a child is offered; otherwise its max width does.
  auto max_width_of = [](CControlUI* child) {
    const int fixed = child->GetFixedWidth();
    return fixed > 0 ? fixed : child->GetMaxWidth();
  };
  auto max_height_of = [](CControlUI* child) {
    const int fixed = child->GetFixedHeight();
    return fixed > 0 ? fixed : child->GetMaxHeight();
  };

  // The sums over the children are wide: however many there are, they cannot wrap, and what is
  // placed from them is held within the layout's reach.
  int adjustable = 0;
  long long cx_fixed = 0;
  int estimated = 0;
  for (int i = 0; i < items_.GetSize(); ++i) {
    auto* child = static_cast<CControlUI*>(items_[i]);
    if (!child || !child->IsVisible() || child->IsFloat()) continue;
    const RECT pad = child->GetPadding();
    const SIZE child_available{
        std::min<LONG>(max_width_of(child), available.cx),
        std::min<LONG>(max_height_of(child), available.cy - pad.top - pad.bottom)};
    SIZE size = child->EstimateSize(child_available);
    // A zero estimate marks the child as adjustable; only its padding counts toward the fixed sum.
    if (size.cx == 0) {
      ++adjustable;
    } else {
      size.cx = std::max<LONG>(size.cx, child->GetMinWidth());
      size.cx = std::min<LONG>(size.cx, child->GetMaxWidth());
    }
    cx_fixed += size.cx + pad.left + pad.right;
    ++estimated;
  }
  cx_fixed += static_cast<long long>(estimated - 1) * child_padding;
  // Each adjustable child gets an equal share of what is left: available 301, fixed 100, 2
  // adjustable gives 100 each; a negative leftover becomes 0.
  const LONG cx_expand =
      adjustable > 0 ? LayoutBounded(std::max<long long>(0, (available.cx - cx_fixed) / adjustable))
                     : 0;

  long long x = rc.left;
  // Alignment only moves the row when no bar scrolls it and no adjustable child would take the
  // free space.
  if (hbar) {
    x -= horizontal_scroll_bar_->GetScrollPos();
  } else if (adjustable == 0) {
    if (child_align_ == UICHILD_ALIGN_CENTER) {
      // With available 300 and cx_fixed 200, a centered row starts 50 pixels in.
      x += (available.cx - cx_fixed) / 2;
    } else if (child_align_ == UICHILD_ALIGN_RIGHT) {
      x += available.cx - cx_fixed;
    }
  }

  long long remaining_cx = available.cx;
  // Holds the fixed width still owed to the children after this one, so the last adjustable child
  // can take exactly what they leave.
  long long cx_fixed_remaining = cx_fixed;
  int adjustable_seen = 0;
  int placed = 0;
  long long cx_needed = 0;
  int cy_needed = 0;
  for (int i = 0; i < items_.GetSize(); ++i) {
    auto* child = static_cast<CControlUI*>(items_[i]);
    if (!child || !child->IsVisible()) continue;
    if (child->IsFloat()) {
      // Floating children are placed by their own rules and do not advance x.
      if (!PlaceFloating(i)) return;
      continue;
    }
    const RECT pad = child->GetPadding();
    remaining_cx -= pad.left;
    cx_fixed_remaining -= pad.left + pad.right;
    if (placed > 0) cx_fixed_remaining -= child_padding;
    const SIZE child_available{
        std::min<LONG>(max_width_of(child), LayoutBounded(remaining_cx)),
        std::min<LONG>(max_height_of(child), available.cy - pad.top - pad.bottom)};
    SIZE size = child->EstimateSize(child_available);
    if (size.cx != 0) {
      size.cx = std::max<LONG>(size.cx, child->GetMinWidth());
      size.cx = std::min<LONG>(size.cx, child->GetMaxWidth());
      cx_fixed_remaining -= size.cx;
    } else {
      ++adjustable_seen;
      size.cx = cx_expand;
      // The last adjustable child takes the leftover, including what integer division lost: with
      // 301 wide, A and B adjustable and C fixed at 100, A gets 100 and B gets 301 - 100 - 100 =
      // 101.
      if (adjustable_seen == adjustable) {
        size.cx = LayoutBounded(
            std::max<long long>(0, remaining_cx - pad.right - cx_fixed_remaining));
      }
      size.cx = std::max<LONG>(size.cx, child->GetMinWidth());
      size.cx = std::min<LONG>(size.cx, child->GetMaxWidth());
    }

    // The height never comes from the estimate: without a height of its own a child fills.
    LONG height = child->GetMaxHeight();
    if (height == 0) height = available.cy - pad.top - pad.bottom;
    height = std::max<LONG>(height, 0);
    height = std::min<LONG>(height, child_available.cy);
    // The min height is applied last, so it wins over the caps above.
    height = std::max<LONG>(height, child->GetMinHeight());

    // Read for each child: a size handler of the one before may have turned the bar off.
    const LONG scroll_range = CContainerUI::GetScrollRange().cy;
    const LONG scroll_pos = CContainerUI::GetScrollPos().cy;
    const LONG left = LayoutBounded(x + pad.left);
    RECT pos{left, 0, left + size.cx, 0};
    if (child_valign_ == UICHILD_VALIGN_VCENTER) {
      // With rc from 0 to 100, range 50 and position 20, the center line is 50 + 25 - 20 = 55.
      const LONG y = (rc.top + rc.bottom) / 2 + scroll_range / 2 - scroll_pos;
      pos.top = y - height / 2;
      pos.bottom = pos.top + height;
    } else if (child_valign_ == UICHILD_VALIGN_BOTTOM) {
      const LONG edge = rc.bottom + scroll_range - scroll_pos;
      pos.top = edge - pad.bottom - height;
      pos.bottom = edge - pad.bottom;
    } else {
      const LONG edge = rc.top - scroll_pos;
      pos.top = edge + pad.top;
      pos.bottom = pos.top + height;
    }
    if (!PlaceChild(child, pos, false)) return;

    // x moves past the child's width, both of its pads and the gap.
    x += size.cx + pad.left + pad.right + child_padding;
    cx_needed += size.cx + pad.left + pad.right;
    cy_needed = std::max<int>(cy_needed, height + pad.top + pad.bottom);
    remaining_cx -= size.cx + pad.right + child_padding;
    ++placed;
  }
  // The gaps are added once at the end, as in the first pass.
  cx_needed += static_cast<long long>(estimated - 1) * child_padding;
  ProcessScrollBar(rc, LayoutBounded(cx_needed), cy_needed);
}

// ---- The separator --------------------------------------------------------------------------------

void CHorizontalLayoutUI::SetSepWidth(int width) { sep_size_ = Bounded(width, kMaxControlExtent); }
int CHorizontalLayoutUI::GetSepWidth() const { return sep_size_; }

// The strip lies at the right edge for a positive size and at the left edge for a negative one:
// with rc from 0 to 200, size 4 gives 196 to 200 and size -4 gives 0 to 4. While captured and
// asked for the new position, it is measured from new_pos_.
RECT CHorizontalLayoutUI::GetThumbRect(bool use_new) const {
  const RECT& rc = ((button_state_ & UISTATE_CAPTURED) != 0 && use_new) ? new_pos_ : item_rect_;
  RECT strip = rc;
  const int sep_size = ScaledSepSize();
  if (sep_size >= 0) {
    strip.left = rc.right - sep_size;
    strip.right = rc.right;
  } else {
    strip.left = rc.left;
    strip.right = rc.left - sep_size;
  }
  return strip;
}

void CHorizontalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return;
  // A null value is parsed as an empty string.
  if (!value) value = L"";
  if (_wcsicmp(name, L"sepwidth") == 0) {
    SetSepWidth(ParseAttributeInt(value));
  } else {
    CBoxLayoutUI::SetAttribute(name, value);
  }
}

}  // namespace Vellum
