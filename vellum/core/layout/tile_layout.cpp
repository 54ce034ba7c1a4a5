/*
 * Arranges children in a grid of equal-width cells, row by row, with a settable item size and
 * column count. SetPos takes the column count from the item width when one is set, otherwise from
 * columns_. Each row is as tall as the tallest estimate among the children it will hold, and each
 * child is centered in its cell. The height used goes to ProcessScrollBar to show or hide the
 * bars; a horizontal range only widens the cells.
 */
#include "vellum/core/layout/tile_layout.h"

#include <algorithm>

#include "vellum/core/base/ui_bounds.h"
#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/base_controls/scroll_bar.h"

namespace Vellum {
namespace {
// The height a row estimate may use: rows are as tall as their tallest child wants.
constexpr LONG kRowEstimateHeight = 9999;
}  // namespace

CTileLayoutUI::CTileLayoutUI() = default;

CControlUI* CTileLayoutUI::CreateControl() { return new CTileLayoutUI(); }

const wchar_t* CTileLayoutUI::GetClass() const { return L"TileLayoutUI"; }

LPVOID CTileLayoutUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"TileLayout") == 0) return static_cast<CTileLayoutUI*>(this);
  return CContainerUI::GetInterface(name);
}

// The size is stored unscaled and returned at the window's scale.
SIZE CTileLayoutUI::GetItemSize() const { return ScaleValue(item_size_); }

void CTileLayoutUI::SetItemSize(SIZE size) {
  // The size is bounded before the comparison, so a value that bounds to the current size triggers
  // no update.
  size = Bounded(size, kMaxControlExtent);
  if (item_size_.cx == size.cx && item_size_.cy == size.cy) return;
  item_size_ = size;
  NeedUpdate();
}

int CTileLayoutUI::GetColumns() const { return columns_; }

void CTileLayoutUI::SetColumns(int columns) {
  // A zero or negative count is ignored, and the previous count is kept.
  if (columns <= 0) return;
  columns_ = columns;
  NeedUpdate();
}

void CTileLayoutUI::SetPos(RECT rect, bool invalidate) {
  if (!PlaceItself(rect, invalidate)) return;
  RECT rc = GetInsetRect();
  if (items_.IsEmpty()) {
    ProcessScrollBar(rc, 0, 0);
    return;
  }
  const bool vbar = vertical_scroll_bar_ && vertical_scroll_bar_->IsVisible();
  const bool hbar = horizontal_scroll_bar_ && horizontal_scroll_bar_->IsVisible();
  // The space of visible bars is taken out, so tiles do not lie under them.
  if (vbar) rc.right -= vertical_scroll_bar_->GetFixedWidth();
  if (hbar) rc.bottom -= horizontal_scroll_bar_->GetFixedHeight();

  const LONG width = rc.right - rc.left;
  const SIZE item_size = GetItemSize();
  int columns = columns_;
  // With width 350 and item width 100 there are 3 columns; with width 80 the quotient is 0 and 1
  // column is used.
  if (item_size.cx > 0) {
    columns = width / item_size.cx;
    if (columns == 0) columns = 1;
  }
  if (columns <= 0) columns = 1;
  // The cells share the width by integer division: 350 / 3 gives 116, and the remainder stays
  // unused.
  LONG cell_width = width / columns;
  if (hbar) {
    // A shown horizontal bar spreads its range over the columns, widening each cell.
    cell_width = (width + static_cast<LONG>(horizontal_scroll_bar_->GetScrollRange())) / columns;
  }
  const int child_padding = GetChildPadding();

  // The rows' tops are summed wide: however many rows there are, they cannot wrap, and what is
  // placed from them is held within the layout's reach.
  long long tile_x = rc.left;
  long long tile_y = rc.top;
  if (hbar) tile_x -= horizontal_scroll_bar_->GetScrollPos();
  if (vbar) tile_y -= vertical_scroll_bar_->GetScrollPos();
  const long long row_start_x = tile_x;

  int placed = 0;
  LONG row_height = 0;
  long long cy_needed = 0;
  for (int i = 0; i < items_.GetSize(); ++i) {
    auto* child = static_cast<CControlUI*>(items_[i]);
    if (!child || !child->IsVisible()) continue;
    if (child->IsFloat()) {
      if (!PlaceFloating(i)) return;
      continue;
    }
    // The column comes from the count of placed children, so hidden and floating children take no
    // cell.
    const int column = placed % columns;

    if (column == 0) {
      // The row is as tall as the tallest estimate of the children it will hold.
      int in_row = 0;
      for (int j = i; j < items_.GetSize() && in_row < columns; ++j) {
        auto* member = static_cast<CControlUI*>(items_[j]);
        if (!member || !member->IsVisible() || member->IsFloat()) continue;
        const RECT pad = member->GetPadding();
        LONG available = cell_width - pad.left - pad.right;
        // Edge columns lose half a gap and inner ones a whole gap, as the cell below is narrowed.
        if (in_row == 0 || in_row == columns - 1) {
          available -= child_padding / 2;
        } else {
          available -= child_padding;
        }
        available = std::max<LONG>(available, member->GetMinWidth());
        available = std::min<LONG>(available, member->GetMaxWidth());
        // A large height is offered so that the estimate is not limited by the row.
        SIZE estimate = member->EstimateSize(SIZE{available, kRowEstimateHeight});
        estimate.cx = std::max<LONG>(estimate.cx, member->GetMinWidth());
        estimate.cx = std::min<LONG>(estimate.cx, member->GetMaxWidth());
        estimate.cy = std::max<LONG>(estimate.cy, member->GetMinHeight());
        estimate.cy = std::min<LONG>(estimate.cy, member->GetMaxHeight());
        // row_height keeps the running maximum and is reset only after a full row.
        row_height = std::max<LONG>(row_height, estimate.cy + pad.top + pad.bottom);
        ++in_row;
      }
    }

    const RECT pad = child->GetPadding();
    const POINT tile{LayoutBounded(tile_x), LayoutBounded(tile_y)};
    RECT cell{tile.x + pad.left, tile.y + pad.top, tile.x + cell_width - pad.right,
              tile.y + row_height};
    if (column != 0) cell.left += child_padding / 2;
    if (column != columns - 1) cell.right -= child_padding / 2;

    // A zero estimate fills the cell in that direction.
    SIZE size = child->EstimateSize(SIZE{cell.right - cell.left, cell.bottom - cell.top});
    if (size.cx == 0) size.cx = cell.right - cell.left;
    if (size.cy == 0) size.cy = cell.bottom - cell.top;
    size.cx = std::max<LONG>(size.cx, child->GetMinWidth());
    size.cx = std::min<LONG>(size.cx, child->GetMaxWidth());
    size.cy = std::max<LONG>(size.cy, child->GetMinHeight());
    size.cy = std::min<LONG>(size.cy, child->GetMaxHeight());
    // The child is centered in its cell: a cell from 0 to 116 and a width of 100 give a left edge
    // of 8.
    const LONG left = (cell.left + cell.right - size.cx) / 2;
    const LONG top = (cell.top + cell.bottom - size.cy) / 2;
    if (!PlaceChild(child, RECT{left, top, left + size.cx, top + size.cy}, true)) return;

    ++placed;
    // When a row fills, x returns to the row start and y moves down by the row height plus the
    // gap.
    if (placed % columns == 0) {
      tile_x = row_start_x;
      tile_y += row_height + child_padding;
      row_height = 0;
    } else {
      tile_x += cell_width;
    }
    // The position is read anew: the child's size handler may have turned the bar off.
    cy_needed = static_cast<long long>(cell.bottom) - rc.top + CContainerUI::GetScrollPos().cy;
  }
  // No width need is passed, so the horizontal bar is never asked to show here.
  ProcessScrollBar(rc, 0, LayoutBounded(cy_needed));
}

void CTileLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return;
  if (!value) value = L"";
  // The value is parsed as a size and bounded by SetItemSize.
  if (_wcsicmp(name, L"itemsize") == 0) {
    SetItemSize(ParseAttributeSize(value));
  } else if (_wcsicmp(name, L"columns") == 0) {
    SetColumns(ParseAttributeInt(value));
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

}  // namespace Vellum
