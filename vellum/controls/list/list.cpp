/*
 * A list control: a vertical layout whose own children are a header, holding the column items, and
 * a body, holding the rows. Calls that add, remove, move or select are routed to whichever of the
 * two a control belongs in. Beside the body, row_cache_ keeps records (control, row interface,
 * placement) for the body's rows from index 0 up; it may cover fewer rows, and a record counts
 * only while its control still stands at that index. Rows are renumbered at once, or lazily from
 * stale_from_, and selection_ keeps its indices in step with every insertion, removal and move.
 * Calls that can run application handlers watch the list and stop once it is deleted.
 */
#include "vellum/controls/list/list.h"

#include <algorithm>

#include "vellum/controls/list/list_body.h"
#include "vellum/controls/list/list_header.h"
#include "vellum/controls/list/list_row_join.h"
#include "vellum/controls/list/list_row_placement.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/base_controls/scroll_bar.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_attribute_values.h"

namespace Vellum {
namespace {

// The low word of a wheel event's wParam.
constexpr WORD kWheelUp = 0;
constexpr WORD kWheelDown = 1;

// The high bit of GetKeyState is set while the key is down, as of the message being handled.
bool IsKeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }
// Case-sensitive substring test, so one value may name several words.
bool Contains(const wchar_t* value, const wchar_t* word) { return wcsstr(value, word) != nullptr; }

}  // namespace

// The body gets this list as its owner; the header is added before the body, so it stands first
// among the list's own children.
CListUI::CListUI() {
  body_ = new CListBodyUI(this);
  header_ = new CListHeaderUI();
  Add(header_);
  Add(body_);
}

CListUI::~CListUI() {
  // Rows that outlive the list lose their ties to it first, while the body still holds them.
  LetKeptRowsGo();
  // The body goes after this destructor, or lives on when the list does not delete it: either way
  // it has no list from here.
  body_->owner_ = nullptr;
}

// True when the list or the body does not delete its children, so the rows may be left alive after
// the list is gone.
bool CListUI::RowsOutliveList() const {
  // The body is this list's child for the list's whole life; it goes after the list's destructor,
  // and with it the rows, unless one of the two does not delete its children.
  return body_ != nullptr && !(auto_destroy_ && body_->IsAutoDestroy());
}

// Placements, records and selection are dropped first; only then does the body let go of the rows.
void CListUI::LetKeptRowsGo() {
  if (!RowsOutliveList()) return;
  ReleaseAllRows();
  body_->LetRowsGo();
}

CControlUI* CListUI::CreateControl() { return new CListUI(); }

const wchar_t* CListUI::GetClass() const { return L"ListUI"; }

LPVOID CListUI::GetInterface(const wchar_t* name) {
  // Interface names are matched without case.
  if (name && _wcsicmp(name, L"List") == 0) return this;
  if (name && _wcsicmp(name, L"IList") == 0) return static_cast<IListUI*>(this);
  if (name && _wcsicmp(name, L"IListOwner") == 0) return static_cast<IListOwnerUI*>(this);
  return CVerticalLayoutUI::GetInterface(name);
}

UINT CListUI::GetControlFlags() const { return UIFLAG_TABSTOP; }

bool CListUI::IsHeaderItem(CControlUI* control) const {
  // Derived header items keep the interface of the list's own; the editable list's header items
  // answer their own name.
  return control && (control->GetInterface(L"ListHeaderItem") != nullptr ||
                     control->GetInterface(L"ListContainerHeaderItem") != nullptr);
}

void CListUI::UpdateColumnCount() {
  // SetPos indexes list_info_.columns below this count, so the count never exceeds
  // UILIST_MAX_COLUMNS even when the header has more items.
  list_info_.column_count = std::min(header_->GetCount(), UILIST_MAX_COLUMNS);
}

IListItemUI* CListUI::RowAt(int index) const {
  CControlUI* row = body_->GetItemAt(index);
  if (!row) return nullptr;
  // The record is used only while its control is still the body's row at that index; otherwise, or
  // past the end of the records, the row is asked for its interface.
  if (index < static_cast<int>(row_cache_.size()) && row_cache_[index].control == row) {
    return row_cache_[index].row;
  }
  return static_cast<IListItemUI*>(row->GetInterface(L"ListItem"));
}

TRowPlacement* CListUI::RowPlacementAt(int index, const CControlUI* row) const {
  // Null when the index is outside the records or the record belongs to another control, so a
  // stale record never hands out its placement.
  if (index < 0 || index >= static_cast<int>(row_cache_.size())) return nullptr;
  const TRowEntry& entry = row_cache_[index];
  return entry.control == row ? entry.placement : nullptr;
}

void CListUI::ReleaseRowPlacement(int index) {
  if (TRowPlacement* placement = RowPlacementAt(index, body_->GetItemAt(index))) {
    // With no body, the placement no longer leads a removed row back into the body.
    placement->body = nullptr;
  }
}

bool CListUI::IsSelectableRow(int index) const {
  CControlUI* row = body_->GetItemAt(index);
  // Disabled controls and body children without the row interface cannot be selected.
  return row && row->IsEnabled() && row->GetInterface(L"ListItem") != nullptr;
}

void CListUI::RenumberRows(int first, int last) {
  // The range is clipped to the rows that exist, so callers may pass a last index past the end or
  // a negative first.
  last = std::min(last, body_->GetCount() - 1);
  for (int i = std::max(first, 0); i <= last; ++i) {
    if (IListItemUI* row = RowAt(i)) row->SetIndex(i);
  }
}

void CListUI::MarkRowsRenumbered(int first, int last) {
  // Deferral is allowed only when every body row has a record and every recorded row has a
  // placement. Then only the lowest stale index is kept: stale from 5 and a change at 2 leave
  // stale from 2.
  const bool lazy = unplaced_rows_ == 0 && static_cast<int>(row_cache_.size()) == GetCount();
  if (lazy) {
    stale_from_ = std::min(stale_from_, std::max(first, 0));
    return;
  }
  // Pending numbers are applied first, so a stale range recorded earlier is not lost when this
  // range is numbered at once.
  BringRowNumbersUpToDate();
  RenumberRows(first, last);
}

void CListUI::BringRowNumbersUpToDate() const {
  if (stale_from_ == kNumbered) return;
  const int first = stale_from_;
  // Reset before renumbering, so anything reached from RenumberRows finds no range still pending.
  stale_from_ = kNumbered;
  const_cast<CListUI*>(this)->RenumberRows(first, GetCount() - 1);
}

void CListUI::NotifyItemSelect(int wParam, int lParam) {
  if (manager_) {
    manager_->SendNotify(this, L"itemselect", static_cast<WPARAM>(wParam),
                         static_cast<LPARAM>(lParam));
  }
}

// ---- The children -----------------------------------------------------------------------------------

CControlUI* CListUI::GetItemAt(int index) const { return body_->GetItemAt(index); }

// Counts only the rows in the body, not the header or the list's own children.
int CListUI::GetCount() const { return body_->GetCount(); }

int CListUI::GetItemIndex(CControlUI* control) const {
  // The header itself is a child of the list, header items are children of the header, and
  // everything else is looked up in the body.
  if (control && control->GetInterface(L"ListHeader") != nullptr) {
    return CVerticalLayoutUI::GetItemIndex(control);
  }
  if (IsHeaderItem(control)) return header_->GetItemIndex(control);
  return body_->GetItemIndex(control);
}

bool CListUI::Add(CControlUI* control) {
  if (!control) return false;
  if (control->GetInterface(L"ListHeader") != nullptr) {
    // Only an empty header is replaced. The new pointer is taken before the old header is removed,
    // so handlers run by the removal already see the new header.
    if (control != header_ && header_ && header_->GetCount() == 0) {
      CControlUI* old = header_;
      header_ = static_cast<CListHeaderUI*>(control->GetInterface(L"ListHeader"));
      // The old header deleted at once runs its "destroy" handlers, which may delete the list.
      CControlWatchUI watch(this);
      CVerticalLayoutUI::Remove(old);
      if (!watch.IsAlive()) return false;
    }
    if (header_) UpdateColumnCount();
    // Added once: a header already among the children stays where it is.
    if (CVerticalLayoutUI::GetItemIndex(control) >= 0) return true;
    return CVerticalLayoutUI::AddAt(control, 0);
  }
  if (IsHeaderItem(control)) {
    // The item's "init" handlers may delete the list.
    CControlWatchUI watch(this);
    const bool added = header_->Add(control);
    if (watch.IsAlive()) UpdateColumnCount();
    return added;
  }
  if (IListItemUI* row = static_cast<IListItemUI*>(control->GetInterface(L"ListItem"))) {
    // The row's "init" handlers may take it elsewhere or delete the list.
    if (!JoinListRow(this, control, row, GetCount(), [&] { return body_->Add(control); })) {
      return false;
    }
    TRowPlacement* placement = nullptr;
    // A record is appended only when the records covered every earlier row, so they always start
    // at index 0 with no gaps. Otherwise they stay short, and RowAt falls back to the interface.
    if (static_cast<int>(row_cache_.size()) == GetCount() - 1) {
      placement = RowPlacementOf(control);
      if (placement) placement->body = body_;
      // unplaced_rows_ counts recorded rows without a placement; while it is above zero,
      // renumbering is never deferred.
      if (!placement) ++unplaced_rows_;
      row_cache_.push_back(TRowEntry{control, row, placement});
    }
    body_->RecordAddedRow(control, placement);
    return true;
  }
  // Anything that is neither header, header item nor row joins the list's own children beside the
  // header and body.
  return CVerticalLayoutUI::Add(control);
}

bool CListUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  // A header always goes through Add, which puts it first, whatever index is asked for.
  if (control->GetInterface(L"ListHeader") != nullptr) return Add(control);
  if (IsHeaderItem(control)) {
    // The item's "init" handlers may delete the list.
    CControlWatchUI watch(this);
    const bool added = header_->AddAt(control, index);
    if (watch.IsAlive()) UpdateColumnCount();
    return added;
  }
  // A place outside the rows is refused before the row is touched.
  if (index < 0 || index > GetCount()) return false;
  // Unlike Add, a control without the row interface also goes into the body here, with a null row.
  IListItemUI* row = static_cast<IListItemUI*>(control->GetInterface(L"ListItem"));
  if (!JoinListRow(this, control, row, index, [&] { return body_->AddAt(control, index); })) {
    return false;
  }
  // A record is inserted only where the records reach, which keeps them gap-free from index 0.
  if (index <= static_cast<int>(row_cache_.size())) {
    TRowPlacement* placement = RowPlacementOf(control);
    if (placement) placement->body = body_;
    // Only real rows are counted, matching the decrement in RemoveRows.
    if (row && !placement) ++unplaced_rows_;
    row_cache_.insert(row_cache_.begin() + index, TRowEntry{control, row, placement});
  }
  // From the new row itself: the row it pushed down still answers the number the new row has.
  MarkRowsRenumbered(index, GetCount() - 1);
  selection_.InsertRow(index);
  return true;
}

bool CListUI::Remove(CControlUI* control) {
  if (IsHeaderItem(control)) {
    // A header item deleted at once runs its "destroy" handlers, which may delete the list.
    CControlWatchUI watch(this);
    const bool removed = header_->Remove(control);
    if (watch.IsAlive()) UpdateColumnCount();
    return removed;
  }
  // A control that is neither a header item nor in the body is refused.
  const int index = body_->GetItemIndex(control);
  if (index < 0) return false;
  return RemoveAt(index);
}

bool CListUI::RemoveAt(int index) { return RemoveRows(index, 1); }

bool CListUI::RemoveRows(int first, int count) {
  // Written as count > GetCount() - first so that first + count cannot overflow. With 5 rows,
  // first 3 and count 2 pass; count 3 is refused.
  if (first < 0 || count <= 0 || count > GetCount() - first) return false;
  const int current = selection_.Current();
  // Noted before anything is removed, because the selection is shifted below.
  const bool was_current = current >= first && current < first + count;
  for (int i = first; i < first + count; ++i) {
    // A removed row keeps the number it had in the list, as if every row had been numbered.
    if (IListItemUI* row = RowAt(i)) row->SetIndex(i);
    // A removed row may outlive the body (delayed destruction): it must not call back into it.
    ReleaseRowPlacement(i);
  }
  // The records and the selection follow the body before any row is deleted: the rows' "destroy"
  // handlers may remove or add other rows, which must find the list in step with its body.
  const int cached = static_cast<int>(row_cache_.size());
  if (first < cached) {
    const auto begin = row_cache_.begin() + first;
    // The records may cover only part of the removed range, so the end is clipped to them.
    const auto end = row_cache_.begin() + std::min(first + count, cached);
    for (auto it = begin; it != end; ++it) {
      // Recorded rows without a placement leave the unplaced count as their records go.
      if (it->row && !it->placement) --unplaced_rows_;
    }
    row_cache_.erase(begin, end);
  }
  selection_.RemoveRows(first, count);
  // Rows deleted at once run their "destroy" handlers, which may delete the list. The range was
  // checked above, so the body takes the rows out.
  CControlWatchUI watch(this);
  body_->RemoveRows(first, count);
  // The rows are out of the body even when a handler deleted the list, so the removal still
  // reports success.
  if (!watch.IsAlive()) return true;
  MarkRowsRenumbered(first, GetCount() - 1);
  // Unless a handler chose a row meanwhile.
  if (was_current && selection_.Current() < 0) {
    // With the current row gone, a selectable row is searched from the index where the removed
    // rows began, and selected without taking the focus.
    SelectItem(body_->FindSelectable(first, false), false);
  }
  return true;
}

void CListUI::ReleaseAllRows() {
  // Pending numbers are applied while the records still match the body, so each released row keeps
  // its true index.
  BringRowNumbersUpToDate();
  for (int i = 0; i < GetCount(); ++i) ReleaseRowPlacement(i);
  row_cache_.clear();
  unplaced_rows_ = 0;
  selection_.RemoveAllRows();
}

void CListUI::RemoveAll() {
  // The body lets the list release its rows first, whoever empties it.
  body_->RemoveAll();
}

void CListUI::HandBackRows() {
  // The list lets go of its rows before the body hands them back.
  ReleaseAllRows();
  body_->HandBackAll();
}

bool CListUI::SetItemIndex(CControlUI* control, int index) {
  if (control && control->GetInterface(L"ListHeader") != nullptr) {
    return CVerticalLayoutUI::SetItemIndex(control, index);
  }
  if (IsHeaderItem(control)) {
    // The column count is taken again because the move may change which items the header holds.
    const bool moved = header_->SetItemIndex(control, index);
    UpdateColumnCount();
    return moved;
  }
  const int old = body_->GetItemIndex(control);
  if (old < 0) return false;
  // Moving a row onto its own index succeeds without touching anything.
  if (old == index) return true;
  if (!body_->SetItemIndex(control, index)) return false;
  // The records are reordered only when both positions lie inside them; otherwise RowAt's control
  // check keeps a misplaced record from being used.
  if (old < static_cast<int>(row_cache_.size()) && index < static_cast<int>(row_cache_.size())) {
    const TRowEntry moved = row_cache_[old];
    row_cache_.erase(row_cache_.begin() + old);
    row_cache_.insert(row_cache_.begin() + index, moved);
  }
  // Only the span between the two positions changes numbers: moving row 5 to 2 renumbers rows 2 to
  // 5.
  MarkRowsRenumbered(std::min(old, index), std::max(old, index));
  selection_.MoveRow(old, index);
  return true;
}

// ---- Forwarded to the body --------------------------------------------------------------------------

int CListUI::GetChildPadding() const {
  // While the list lays out its header and body, its own padding applies; at any other time
  // callers see the body's, which spaces the rows.
  return laying_out_self_ ? child_padding_ : body_->GetChildPadding();
}
// Padding, delayed destruction and scrolling belong to the body, which holds the rows and their
// scroll bars.
void CListUI::SetChildPadding(int padding) { body_->SetChildPadding(padding); }
bool CListUI::IsDelayedDestroy() const { return body_->IsDelayedDestroy(); }
void CListUI::SetDelayedDestroy(bool delayed) { body_->SetDelayedDestroy(delayed); }
SIZE CListUI::GetScrollPos() const { return body_->GetScrollPos(); }
SIZE CListUI::GetScrollRange() const { return body_->GetScrollRange(); }
void CListUI::SetScrollPos(SIZE pos, bool notify) { body_->SetScrollPos(pos, notify); }
void CListUI::LineUp() { body_->LineUp(); }
void CListUI::LineDown() { body_->LineDown(); }
void CListUI::PageUp() { body_->PageUp(); }
void CListUI::PageDown() { body_->PageDown(); }
void CListUI::HomeUp() { body_->HomeUp(); }
void CListUI::EndDown() { body_->EndDown(); }
void CListUI::LineLeft() { body_->LineLeft(); }
void CListUI::LineRight() { body_->LineRight(); }
void CListUI::PageLeft() { body_->PageLeft(); }
void CListUI::PageRight() { body_->PageRight(); }
void CListUI::HomeLeft() { body_->HomeLeft(); }
void CListUI::EndRight() { body_->EndRight(); }
void CListUI::EnableScrollBar(bool vertical, bool horizontal) {
  body_->EnableScrollBar(vertical, horizontal);
}
CScrollBarUI* CListUI::GetVerticalScrollBar() const { return body_->GetVerticalScrollBar(); }
CScrollBarUI* CListUI::GetHorizontalScrollBar() const { return body_->GetHorizontalScrollBar(); }

// The plain list has no editable or combo columns, so these answer false and null.
bool CListUI::IsColumnEditable(int /*column*/) { return false; }
CRichEditUI* CListUI::GetEditControl() { return nullptr; }
bool CListUI::IsColumnComboable(int /*column*/) { return false; }
CComboBoxUI* CListUI::GetComboControl() { return nullptr; }

// ---- Layout -----------------------------------------------------------------------------------------

void CListUI::SetPos(RECT rect, bool invalidate) {
  ++layout_serial_;
  in_layout_ = true;
  // GetChildPadding reads this flag while the base class places the header and body.
  laying_out_self_ = true;
  {
    // The size handlers of the list and its header and body may delete the list.
    CControlWatchUI watch(this);
    CVerticalLayoutUI::SetPos(rect, invalidate);
    if (!watch.IsAlive()) return;
  }
  laying_out_self_ = false;
  // Counted again because the size handlers may have changed the header's items.
  UpdateColumnCount();

  // A hidden header still places its items, so the rows keep their columns.
  const bool hidden = !header_->IsVisible();
  if (hidden) {
    // A hidden header's items are made visible by inheritance for a moment and placed in a
    // zero-height strip as wide as the list, so they still get rectangles to copy into the
    // columns.
    for (int i = 0; i < header_->GetCount(); ++i) header_->GetItemAt(i)->SetInheritedVisible(true);
    if (!PlaceChild(header_, RECT{rect.left, 0, rect.right, 0}, false)) return;
    // The items' size handlers may have taken items out of the header.
    UpdateColumnCount();
  }
  for (int i = 0; i < list_info_.column_count; ++i) {
    CControlUI* item = header_->GetItemAt(i);
    // Invisible or floating items leave their column's rectangle as it was.
    if (item->IsVisible() && !item->IsFloat()) list_info_.columns[i] = item->GetPos();
  }
  if (hidden) {
    for (int i = 0; i < header_->GetCount(); ++i) header_->GetItemAt(i)->SetInheritedVisible(false);
  }
  // The body is placed again at its own rectangle after the columns are updated, so the rows lay
  // out against the new columns.
  if (!PlaceChild(body_, body_->GetPos(), invalidate)) return;
  in_layout_ = false;
}

void CListUI::Move(SIZE offset, bool invalidate) {
  CVerticalLayoutUI::Move(offset, invalidate);
  // A hidden header is moved by hand so its items' rectangles, which give the columns, stay in
  // step with the rows.
  if (!header_->IsVisible()) header_->Move(offset, false);
}

void CListUI::EnsureVisible(int index) {
  // Nothing scrolls while no row is current.
  if (selection_.Current() < 0) return;
  CControlUI* row = body_->GetItemAt(index);
  if (!row) return;
  const RECT item = row->GetPos();
  RECT area = body_->GetPos();
  const RECT inset = body_->GetInset();
  area.top += inset.top;
  area.bottom -= inset.bottom;
  // The visible rows end above a shown horizontal scroll bar.
  if (CScrollBarUI* bar = body_->GetHorizontalScrollBar(); bar && bar->IsVisible()) {
    area.bottom -= bar->GetFixedHeight();
  }
  if (item.top >= area.top && item.bottom < area.bottom) return;
  int dy = 0;
  // Scrolled by the least that shows the row. With an area from 100 to 300, a row at 80..100 gives
  // dy -20 and a row at 290..320 gives dy 20.
  if (item.top < area.top) dy = item.top - area.top;
  if (item.bottom > area.bottom) dy = item.bottom - area.bottom;
  Scroll(0, dy);
}

void CListUI::Scroll(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  SIZE pos = body_->GetScrollPos();
  pos.cx += dx;
  pos.cy += dy;
  body_->SetScrollPos(pos);
}

// ---- Events -----------------------------------------------------------------------------------------

void CListUI::DoEvent(TUIEvent& event) {
  // With the mouse disabled, mouse events go to the parent as if the list were not there.
  if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
    if (parent_) {
      parent_->DoEvent(event);
    } else {
      CVerticalLayoutUI::DoEvent(event);
    }
    return;
  }

  switch (event.type) {
    case UIEVENT_SETFOCUS:
      // Focus changes are only recorded here; the base class never sees them.
      focused_ = true;
      return;
    case UIEVENT_KILLFOCUS:
      focused_ = false;
      return;
    case UIEVENT_KEYDOWN:
      switch (event.key_char) {
        case VK_RETURN:
          if (selection_.Current() != -1) {
            if (CControlUI* row = body_->GetItemAt(selection_.Current())) row->Activate();
          }
          return;
        case VK_PRIOR:
          PageUp();
          return;
        case VK_NEXT:
          PageDown();
          return;
        case VK_END:
          // Searched forward from the last row: a disabled last row leaves nothing selected.
          SelectItem(body_->FindSelectable(GetCount() - 1, true), true);
          return;
        case VK_HOME:
          SelectItem(body_->FindSelectable(0, false), true);
          return;
        case VK_UP:
          if (selection_.Count() > 0) {
            const int smallest = selection_.Smallest();
            UnSelectAllItems();
            // The selection collapses to the row above its smallest index, stopping at row 0: with
            // {3, 5, 7} selected, Up selects row 2.
            SelectItem(std::max(smallest - 1, 0), true);
          }
          return;
        case VK_DOWN:
          if (selection_.Count() > 0) {
            const int largest = selection_.Largest();
            UnSelectAllItems();
            // The row below the largest, or the last row: with 8 rows and row 7 selected, Down
            // stays on 7.
            SelectItem(GetCount() >= largest + 2 ? largest + 1 : GetCount() - 1, true);
          }
          return;
        case 'A':
          // Ctrl+A selects all only in a multiple-selection list; a lone A is swallowed either
          // way.
          if (multi_select_ && IsKeyDown(VK_CONTROL)) {
            UnSelectAllItems();
            SelectAllItems();
          }
          return;
        default:
          break;
      }
      break;
    case UIEVENT_SCROLLWHEEL: {
      const WORD direction = LOWORD(event.wParam);
      // The wheel scrolls unless scroll-select is on in a single-selection list; then it moves the
      // selection one selectable row on. With nothing current, wheel down searches from row 0.
      const bool scroll = !scroll_select_ || multi_select_;
      if (direction == kWheelDown) {
        if (scroll) {
          LineDown();
        } else {
          SelectItem(body_->FindSelectable(selection_.Current() + 1, true), true);
        }
        return;
      }
      if (direction == kWheelUp) {
        if (scroll) {
          LineUp();
        } else {
          SelectItem(body_->FindSelectable(selection_.Current() - 1, false), true);
        }
        return;
      }
      // Any other low word goes to the base class.
      break;
    }
    default:
      break;
  }
  CVerticalLayoutUI::DoEvent(event);
}

// ---- Selection --------------------------------------------------------------------------------------

int CListUI::GetListType() { return UILIST_TYPE_LIST; }
TListDisplayInfo* CListUI::GetListInfo() { return &list_info_; }
int CListUI::GetCurSel() const { return selection_.First(); }
int CListUI::GetSelectItemCount() const { return selection_.Count(); }
int CListUI::GetNextSelItem(int after) const { return selection_.Next(after); }
CListHeaderUI* CListUI::GetHeader() const { return header_; }
CControlUI* CListUI::GetList() const { return body_; }
IListTextCallback* CListUI::GetTextCallback() const { return text_callback_; }
void CListUI::SetTextCallback(IListTextCallback* callback) { text_callback_ = callback; }
int CListUI::GetExpandedItem() const { return selection_.Expanded(); }
bool CListUI::IsMultiSelect() const { return multi_select_; }

void CListUI::SetMultiSelect(bool multi_select) {
  multi_select_ = multi_select;
  // Turning multiple selection off clears every selection, flags on the rows included.
  if (!multi_select_) UnSelectAllItems();
}

bool CListUI::SelectItem(int index, bool take_focus) {
  // Clearing the anchor makes the next Shift selection start from the row chosen now.
  selection_.SetAnchor(-1);
  // Unselecting the others tells a multiple-selection list's handlers, which may remove or delete
  // the list.
  CControlWatchUI watch(this);
  // Unselecting everything except index: a negative index unselects everything and returns false.
  UnSelectItem(index, true);
  if (watch.HasLeft() || index < 0) return false;
  // A row already selected stays selected without a second notification.
  if (selection_.Contains(index)) return true;
  IListItemUI* row = RowAt(index);
  if (!row) return false;
  CControlUI* control = body_->GetItemAt(index);
  // The row's Select calls back here (without focus); that nested call records the selection and
  // sends the one notification, so this one finds the current row unchanged.
  if (!row->Select(true)) return false;
  // The handler may have removed or deleted the list itself.
  if (watch.HasLeft()) return false;
  // An "itemselect" handler may have removed, added or moved rows: the selection moved with them,
  // and index may now name another row or none.
  if (body_->GetItemAt(index) != control) return true;
  const int previous = selection_.Current();
  selection_.SetCurrent(index);
  selection_.Add(index);
  const int now = ShowSelectedRow(control, index, take_focus);
  // Notified only when the row became current just now and is still selected in the body.
  if (now >= 0 && previous != index) NotifyItemSelect(now, 0);
  return true;
}

// Returns the row's index after scrolling and focusing, or -1 when the list left, the row died, or
// the row is no longer in the body and selected. The focus moves only when asked and while the row
// is still valid.
int CListUI::ShowSelectedRow(CControlUI* control, int index, bool take_focus) {
  CControlWatchUI watch(this);
  CControlWatchUI row(control);
  auto where = [&] {
    if (watch.HasLeft() || !row.IsAlive()) return -1;
    const int now = body_->GetItemIndex(control);
    return now >= 0 && selection_.Contains(now) ? now : -1;
  };
  EnsureVisible(index);
  const int now = where();
  if (now < 0 || !take_focus) return now;
  control->SetFocus();
  return where();
}

bool CListUI::SelectMultiItem(int index, bool take_focus) {
  if (!multi_select_) return SelectItem(index, take_focus);
  if (index < 0) {
    UnSelectAllItems();
    return true;
  }
  if (selection_.Anchor() == -1) {
    // The anchor is set on first use: the current row, or the row clicked when none is current.
    selection_.SetAnchor(selection_.Current() != -1 ? selection_.Current() : index);
  }
  if (!IsSelectableRow(index)) return false;
  IListItemUI* row = RowAt(index);
  CControlUI* control = body_->GetItemAt(index);

  // Ctrl toggles the one row and leaves the rest of the selection as it is.
  if (IsKeyDown(VK_CONTROL)) {
    if (!selection_.Contains(index)) {
      if (!row->SelectMulti(true)) return false;
      selection_.SetCurrent(index);
      selection_.Add(index);
      const int now = ShowSelectedRow(control, index, take_focus);
      if (now >= 0) NotifyItemSelect(now, 0);
    } else {
      if (!row->SelectMulti(false)) return false;
      if (selection_.Current() == index) selection_.SetCurrent(-1);
      selection_.Erase(index);
      NotifyItemSelect(-1, 0);
    }
    return true;
  }
  if (IsKeyDown(VK_SHIFT)) {
    const int anchor = selection_.Anchor();
    UnSelectAllItems();
    // Shift replaces the selection with the span between anchor and index, either way round,
    // skipping rows that cannot be selected: anchor 2 and index 5 select rows 2 to 5.
    for (int i = std::min(anchor, index); i <= std::max(anchor, index); ++i) {
      if (!IsSelectableRow(i)) continue;
      if (RowAt(i)->SelectMulti(true)) selection_.Add(i);
    }
    selection_.SetCurrent(index);
    const int now = ShowSelectedRow(control, index, take_focus);
    if (now >= 0) NotifyItemSelect(now, anchor);
    return true;
  }
  // Without a modifier the row joins the selection and the others stay selected.
  if (!row->SelectMulti(true)) return false;
  selection_.SetCurrent(index);
  selection_.Add(index);
  const int now = ShowSelectedRow(control, index, take_focus);
  if (now >= 0) NotifyItemSelect(now, 0);
  return true;
}

bool CListUI::UnSelectItem(int index, bool others) {
  if (!others) {
    // With others false, only this row is unselected, and only if it is selectable and selected.
    if (index < 0 || !IsSelectableRow(index) || !selection_.Contains(index)) return false;
    if (!RowAt(index)->SelectMulti(false)) return false;
    if (selection_.Current() == index) selection_.SetCurrent(-1);
    selection_.Erase(index);
    return true;
  }
  // Every other row leaves the selection, a disabled one too: disabling a row does not let it
  // outlive the selections that follow.
  const std::vector<int> selected = selection_.Order();
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    const int row = *it;
    if (row == index) continue;
    CControlUI* control = body_->GetItemAt(row);
    IListItemUI* item = RowAt(row);
    if (!control || !item) continue;
    // A row that refuses to be unselected stays only while it is enabled.
    if (!item->SelectMulti(false) && control->IsEnabled()) continue;
    selection_.Erase(row);
    if (selection_.Current() == row) selection_.SetCurrent(-1);
  }
  if (multi_select_) NotifyItemSelect(-1, -1);
  return true;
}

void CListUI::SelectAllItems() {
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* control = body_->GetItemAt(i);
    // Hidden and disabled rows are skipped; the current row ends as the last row selected.
    if (!control->IsVisible() || !control->IsEnabled()) continue;
    IListItemUI* row = RowAt(i);
    if (!row || !row->SelectMulti(true)) continue;
    selection_.Add(i);
    selection_.SetCurrent(i);
  }
  if (multi_select_) NotifyItemSelect(-1, -1);
}

void CListUI::UnSelectAllItems() {
  // Disabled rows are unflagged too: the set is emptied, and no row stays marked outside it.
  for (int index : selection_.Order()) {
    if (IListItemUI* row = RowAt(index)) row->SelectMulti(false);
  }
  selection_.ClearSelected();
}

bool CListUI::ExpandItem(int index, bool expand) {
  // Unless multi-expanding is on, the row expanded so far collapses first, even when expand is
  // false.
  if (selection_.Expanded() >= 0 && !list_info_.multi_expanding) {
    if (IListItemUI* row = RowAt(selection_.Expanded())) row->Expand(false);
    selection_.SetExpanded(-1);
  }
  if (expand) {
    CControlUI* control = body_->GetItemAt(index);
    IListItemUI* row = RowAt(index);
    if (!control || !control->IsVisible() || !row) return false;
    // Recorded before the row is asked, and taken back when the row refuses to expand.
    selection_.SetExpanded(index);
    if (!row->Expand(true)) {
      selection_.SetExpanded(-1);
      return false;
    }
  }
  NeedUpdate();
  return true;
}

// ---- Attributes -------------------------------------------------------------------------------------

void CListUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return;
  // A null name is ignored; a null value reads as empty.
  if (!value) value = L"";
  TListDisplayInfo& info = list_info_;
  auto colour = [this, value](DWORD* field) {
    *field = ParseAttributeColor(value, false);
    Invalidate();
  };
  auto image = [this, value](CUIString* field) {
    *field = value;
    Invalidate();
  };
  auto flag = [this, value](bool* field) {
    *field = ParseAttributeBool(value);
    Invalidate();
  };

  // These two are matched with case, names and values alike.
  if (wcscmp(name, L"multiselect") == 0) {
    // Only the exact value "true" turns it on; "TRUE" turns it off.
    SetMultiSelect(wcscmp(value, L"true") == 0);
  } else if (wcscmp(name, L"itemrselected") == 0) {
    const bool selects = wcscmp(value, L"true") == 0;
    // The layout is redone only when the setting changes.
    if (selects != info.right_button_selects) {
      info.right_button_selects = selects;
      NeedUpdate();
    }
  } else if (_wcsicmp(name, L"header") == 0) {
    // Only "hidden", in any case, hides the header; any other value shows it.
    header_->SetVisible(_wcsicmp(value, L"hidden") != 0);
  } else if (_wcsicmp(name, L"headerbkimage") == 0) {
    header_->SetBkImage(value);
  } else if (_wcsicmp(name, L"scrollselect") == 0) {
    SetScrollSelect(ParseAttributeBool(value));
  } else if (_wcsicmp(name, L"multiexpanding") == 0) {
    info.multi_expanding = ParseAttributeBool(value);
  } else if (_wcsicmp(name, L"itemfont") == 0) {
    info.font = ParseAttributeInt(value);
  } else if (_wcsicmp(name, L"itemalign") == 0) {
    // Each word found is applied in turn, so the last one wins: "left right" ends right-aligned,
    // and "vcenter" here also reads as center.
    if (Contains(value, L"left")) info.text_style &= ~(DT_CENTER | DT_RIGHT);
    if (Contains(value, L"center")) {
      info.text_style |= DT_CENTER;
      info.text_style &= ~DT_RIGHT;
    }
    if (Contains(value, L"right")) {
      info.text_style |= DT_RIGHT;
      info.text_style &= ~DT_CENTER;
    }
  } else if (_wcsicmp(name, L"itemvalign") == 0) {
    if (Contains(value, L"top")) info.text_style &= ~(DT_VCENTER | DT_BOTTOM);
    // Vertical centring forces a single line and drops word breaks.
    if (Contains(value, L"vcenter")) {
      info.text_style &= ~(DT_BOTTOM | DT_WORDBREAK);
      info.text_style |= DT_VCENTER | DT_SINGLELINE;
    }
    if (Contains(value, L"bottom")) {
      info.text_style |= DT_BOTTOM;
      info.text_style &= ~DT_VCENTER;
    }
  } else if (_wcsicmp(name, L"itemendellipsis") == 0) {
    if (ParseAttributeBool(value)) {
      info.text_style |= DT_END_ELLIPSIS;
    } else {
      info.text_style &= ~static_cast<UINT>(DT_END_ELLIPSIS);
    }
  } else if (_wcsicmp(name, L"itemtextpadding") == 0) {
    info.text_padding = ParseAttributeRectIn(value, -kMaxPaddingExtent, kMaxPaddingExtent);
    NeedUpdate();
  } else if (_wcsicmp(name, L"itemtextcolor") == 0) {
    colour(&info.text_color);
  } else if (_wcsicmp(name, L"itembkcolor") == 0) {
    colour(&info.bk_color);
  } else if (_wcsicmp(name, L"itemselectedtextcolor") == 0) {
    colour(&info.selected_text_color);
  } else if (_wcsicmp(name, L"itemselectedbkcolor") == 0) {
    colour(&info.selected_bk_color);
  } else if (_wcsicmp(name, L"itemhottextcolor") == 0) {
    colour(&info.hot_text_color);
  } else if (_wcsicmp(name, L"itemhotbkcolor") == 0) {
    colour(&info.hot_bk_color);
  } else if (_wcsicmp(name, L"itemdisabledtextcolor") == 0) {
    colour(&info.disabled_text_color);
  } else if (_wcsicmp(name, L"itemdisabledbkcolor") == 0) {
    colour(&info.disabled_bk_color);
  } else if (_wcsicmp(name, L"itemlinecolor") == 0) {
    colour(&info.line_color);
  } else if (_wcsicmp(name, L"itembkimage") == 0) {
    image(&info.bk_image);
  } else if (_wcsicmp(name, L"itemselectedimage") == 0) {
    image(&info.selected_image);
  } else if (_wcsicmp(name, L"itemhotimage") == 0) {
    image(&info.hot_image);
  } else if (_wcsicmp(name, L"itemdisabledimage") == 0) {
    image(&info.disabled_image);
  } else if (_wcsicmp(name, L"itemforeimage") == 0) {
    image(&info.fore_image);
  } else if (_wcsicmp(name, L"itemhotforeimage") == 0) {
    image(&info.hot_fore_image);
  } else if (_wcsicmp(name, L"itemselectedforeimage") == 0) {
    image(&info.selected_fore_image);
  } else if (_wcsicmp(name, L"itemaltbk") == 0) {
    flag(&info.alternate_bk);
  } else if (_wcsicmp(name, L"itemshowrowline") == 0) {
    flag(&info.show_row_line);
  } else if (_wcsicmp(name, L"itemshowcolumnline") == 0) {
    flag(&info.show_column_line);
  } else if (_wcsicmp(name, L"itemshowhtml") == 0) {
    const bool show = ParseAttributeBool(value);
    // Like itemrselected, this redoes the layout only when the value changes; colours, images and
    // flags only repaint.
    if (show != info.show_html) {
      info.show_html = show;
      NeedUpdate();
    }
  } else {
    // Names not matched above go to the vertical layout.
    CVerticalLayoutUI::SetAttribute(name, value);
  }
}

}  // namespace Vellum
