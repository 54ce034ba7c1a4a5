/*
 * Keeps the selected rows in order_ (selection order) and position_ (each row's place in order_,
 * -1 when unselected) in step on every change. Add and Erase touch only the entries they change.
 * InsertRow, RemoveRows and MoveRow renumber current_, anchor_, expanded_ and order_, then rebuild
 * position_ through Reindex. A row past the end of position_ counts as unselected.
 */
#include "vellum/controls/list/list_selection.h"

#include <algorithm>

namespace Vellum {

// Example: from 2 to 5 sends row 2 to 5 and row 4 to 3, and leaves row 6; a negative index (no
// row) passes through.
int RowAfterMove(int index, int from, int to) {
  if (index < 0) return index;
  if (index == from) return to;
  if (from < to && index > from && index <= to) return index - 1;
  if (to < from && index >= to && index < from) return index + 1;
  return index;
}

bool CListSelection::Contains(int index) const {
  return index >= 0 && index < static_cast<int>(position_.size()) && position_[index] >= 0;
}

void CListSelection::Add(int index) {
  if (index < 0 || Contains(index)) return;
  if (index >= static_cast<int>(position_.size())) position_.resize(index + 1, -1);
  // The row goes to the end of order_, so its position is the count before the push.
  position_[index] = static_cast<int>(order_.size());
  order_.push_back(index);
}

void CListSelection::Erase(int index) {
  if (!Contains(index)) return;
  const int at = position_[index];
  order_.erase(order_.begin() + at);
  position_[index] = -1;
  // Every entry after the erased one moves left by one, so its position is rewritten; order
  // {7,3,9} without 3 moves 9 from 2 to 1.
  for (int i = at; i < static_cast<int>(order_.size()); ++i) position_[order_[i]] = i;
}

void CListSelection::ClearSelected() {
  // Only the selected rows' slots are reset, not the whole vector.
  for (int row : order_) position_[row] = -1;
  order_.clear();
  current_ = -1;
}

int CListSelection::First() const { return order_.empty() ? -1 : order_.front(); }

int CListSelection::Next(int after) const {
  if (order_.empty()) return -1;
  if (after < 0) return order_.front();
  if (!Contains(after)) return -1;
  const size_t at = static_cast<size_t>(position_[after]) + 1;
  return at < order_.size() ? order_[at] : -1;
}

int CListSelection::Smallest() const {
  return order_.empty() ? -1 : *std::min_element(order_.begin(), order_.end());
}

int CListSelection::Largest() const {
  return order_.empty() ? -1 : *std::max_element(order_.begin(), order_.end());
}

void CListSelection::Reindex() {
  std::fill(position_.begin(), position_.end(), -1);
  for (size_t i = 0; i < order_.size(); ++i) {
    // After a shift an entry can lie past the end of position_, which grows to hold it.
    if (order_[i] >= static_cast<int>(position_.size())) position_.resize(order_[i] + 1, -1);
    position_[order_[i]] = static_cast<int>(i);
  }
}

void CListSelection::InsertRow(int index) {
  if (index < 0) return;
  auto shift = [index](int& row) {
    if (row >= index) ++row;
  };
  shift(current_);
  shift(anchor_);
  shift(expanded_);
  for (int& row : order_) shift(row);
  // An insert beyond the known slots changes none of them.
  if (index <= static_cast<int>(position_.size())) {
    position_.insert(position_.begin() + index, -1);
  }
  if (!order_.empty()) Reindex();
}

void CListSelection::RemoveRows(int first, int count) {
  if (first < 0 || count <= 0) return;
  const int end = first + count;
  const bool any_selected = !order_.empty();
  auto gone = [first, end](int row) { return row >= first && row < end; };
  // Example: first 2, count 3 turns row 3 into -1 and row 7 into 4.
  auto shift = [first, end, count](int& row) {
    if (row >= first && row < end) {
      row = -1;
    } else if (row >= end) {
      row -= count;
    }
  };
  shift(current_);
  shift(anchor_);
  shift(expanded_);
  // Removed rows leave order_ before the shift, so no -1 lands in it.
  order_.erase(std::remove_if(order_.begin(), order_.end(), gone), order_.end());
  for (int& row : order_) shift(row);
  const int known = static_cast<int>(position_.size());
  if (first < known) position_.erase(position_.begin() + first, position_.begin() + std::min(end, known));
  if (any_selected) Reindex();
}

void CListSelection::MoveRow(int from, int to) {
  if (from < 0 || to < 0 || from == to) return;
  current_ = RowAfterMove(current_, from, to);
  anchor_ = RowAfterMove(anchor_, from, to);
  expanded_ = RowAfterMove(expanded_, from, to);
  for (int& row : order_) row = RowAfterMove(row, from, to);
  Reindex();
}

void CListSelection::RemoveAllRows() {
  order_.clear();
  position_.clear();
  current_ = -1;
  anchor_ = -1;
  expanded_ = -1;
}

}  // namespace Vellum
