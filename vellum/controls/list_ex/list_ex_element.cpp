/*
 * Holds one row's column texts and its single check box, and routes the row's mouse events in a
 * fixed order. Links come first, then a click offered to the editable list's editors, then the
 * check box, and last the base label element. DrawItemText records the link rectangles that later
 * events hit-test, so link handling follows the most recent paint. Check boxes and cell offers
 * need an owner that answers to the ListEx interface. SetText stores nothing until SetOwner has
 * set owner_list_.
 */
#include "vellum/controls/list_ex/list_ex_element.h"

#include "vellum/controls/list/list.h"
#include "vellum/controls/list_ex/list_ex.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/render/render_engine.h"

namespace Vellum {
namespace {

CUIString* TextAt(const CUIPtrArray& texts, int column) {
  // Columns beyond the stored texts, for example ones never set, read as null rather than out of
  // range.
  if (column < 0 || column >= texts.GetSize()) return nullptr;
  return static_cast<CUIString*>(texts[column]);
}

}  // namespace

CListTextExtElementUI::CListTextExtElementUI() = default;

CListTextExtElementUI::~CListTextExtElementUI() {
  // The row owns each stored string; null entries make delete a no-op.
  for (int i = 0; i < column_texts_.GetSize(); ++i)
    delete static_cast<CUIString*>(column_texts_[i]);
}

CControlUI* CListTextExtElementUI::CreateControl() { return new CListTextExtElementUI(); }

const wchar_t* CListTextExtElementUI::GetClass() const { return L"ListTextExElementUI"; }

LPVOID CListTextExtElementUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"ListTextExElement") == 0) return this;
  return CListLabelElementUI::GetInterface(name);
}

UINT CListTextExtElementUI::GetControlFlags() const {
  // The hand cursor is asked for only when the last paint found links; WANTRETURN is always set.
  return UIFLAG_WANTRETURN | (IsEnabled() && link_count_ > 0 ? UIFLAG_SETCURSOR : 0);
}

void CListTextExtElementUI::SetOwner(CControlUI* owner) {
  CListLabelElementUI::SetOwner(owner);
  // The owner may not be a list, in which case owner_list_ stays null and every column operation
  // is skipped.
  owner_list_ = owner ? static_cast<CListUI*>(owner->GetInterface(L"List")) : nullptr;
}

CListExUI* CListTextExtElementUI::EditableOwner() const {
  // A plain list yields null, so rows under it get no check boxes and no cell editing.
  if (!owner_list_ || !owner_list_->GetInterface(L"ListEx")) return nullptr;
  return static_cast<CListExUI*>(owner_list_);
}

int CListTextExtElementUI::FirstCheckableColumn() const {
  CListExUI* list = EditableOwner();
  if (!list) return -1;
  // The check box belongs to whichever checkable column comes first; the others only draw the same
  // box.
  const int count = list->GetListInfo()->column_count;
  for (int i = 0; i < count; ++i) {
    if (list->IsColumnCheckable(i)) return i;
  }
  return -1;
}

const wchar_t* CListTextExtElementUI::GetText(int column) const {
  const CUIString* text = TextAt(column_texts_, column);
  return text ? text->GetData() : nullptr;
}

void CListTextExtElementUI::SetText(int column, const wchar_t* text) {
  if (!owner_list_) return;
  const int count = owner_list_->GetListInfo()->column_count;
  // Only columns the list has are stored; the array is padded with nulls up to the list's column
  // count so SetAt stays in range.
  if (column < 0 || column >= count) return;
  while (column_texts_.GetSize() < count) column_texts_.Add(nullptr);
  CUIString* entry = TextAt(column_texts_, column);
  if (!entry) {
    // Setting null on a column with no text yet stores nothing and does not repaint.
    if (!text) return;
    column_texts_.SetAt(column, new CUIString(text));
  } else {
    // An equal text, with null compared as empty, skips the repaint.
    if (*entry == (text ? text : L"")) return;
    *entry = text;
  }
  InvalidateRow();
}

void CListTextExtElementUI::SetCheck(bool checked) {
  // The row invalidates only when the flag actually flips, and no notification is sent.
  if (check_box_.SetChecked(checked)) InvalidateRow();
}

RECT CListTextExtElementUI::GetCheckBoxRect() const {
  // The box's size is stored as the skin wrote it, as the header item's is.
  return ListExCheckBoxRect(*this, check_box_.GetSize());
}

int CListTextExtElementUI::LinkAt(POINT point) const {
  for (int i = 0; i < link_count_; ++i) {
    if (PtInRect(&link_rects_[i], point)) return i;
  }
  return -1;
}

int CListTextExtElementUI::ColumnAt(POINT point) const {
  if (!owner_list_) return -1;
  const TListDisplayInfo& info = *owner_list_->GetListInfo();
  const RECT padding = ScaleValue(info.text_padding);
  // Each cell spans its column's left and right and the row's top and bottom, shrunk by the list's
  // text padding scaled to the row.
  for (int i = 0; i < info.column_count; ++i) {
    const RECT cell{info.columns[i].left + padding.left, item_rect_.top + padding.top,
                    info.columns[i].right - padding.right, item_rect_.bottom - padding.bottom};
    if (PtInRect(&cell, point)) return i;
  }
  return -1;
}

void CListTextExtElementUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // A press that began in the old window has its release there, so it is ended before the row
  // moves.
  if (manager != manager_) check_box_.EndPress();
  CListLabelElementUI::SetManager(manager, parent, init);
}

void CListTextExtElementUI::DoEvent(TUIEvent& event) {
  // With the mouse disabled, mouse events go to the list as if the row were not there.
  if (!IsMouseEnabled() && IsMouseEvent(event.type) && owner_list_) {
    owner_list_->DoEvent(event);
    return;
  }
  if (event.type == UIEVENT_SETCURSOR && LinkAt(event.mouse_point) >= 0) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    return;
  }
  // A release over a link sends "link" with the link's index as wParam and goes no further, so it
  // neither offers a cell nor toggles the check.
  if (event.type == UIEVENT_BUTTONUP && IsEnabled()) {
    const int link = LinkAt(event.mouse_point);
    if (link >= 0) {
      if (manager_) manager_->SendNotify(this, L"link", static_cast<WPARAM>(link));
      return;
    }
  }
  // Invalidating only when the hot link changes keeps plain moves from repainting the row.
  if (event.type == UIEVENT_MOUSEMOVE) {
    const int link = LinkAt(event.mouse_point);
    if (link != hot_link_) {
      hot_link_ = link;
      InvalidateRow();
    }
  } else if (event.type == UIEVENT_MOUSELEAVE && hot_link_ != -1) {
    hot_link_ = -1;
    InvalidateRow();
  }

  CListExUI* list = EditableOwner();
  // Cells are offered only on a release while the list has focus, and column may be -1 with an
  // empty cell when the point is in no column.
  if (event.type == UIEVENT_BUTTONUP && list && list->IsFocused()) {
    const int column = ColumnAt(event.mouse_point);
    RECT cell{0, 0, 0, 0};
    if (column >= 0) {
      // The editors float in the list, so the cell goes into the list's coordinates.
      const RECT& bounds = list->GetListInfo()->columns[column];
      const RECT& list_pos = list->GetPos();
      // Example: a list at (100, 50), a column from 120 to 220 and a row from 80 to 100 give {121,
      // 1, 219, 19}, which the offset by (-100, 30) turns into {21, 31, 119, 49}.
      cell = RECT{bounds.left + 1, 1, bounds.right - 1, item_rect_.bottom - item_rect_.top - 1};
      OffsetRect(&cell, -list_pos.left, item_rect_.top - list_pos.top);
    }
    // The list's editors move the focus and call the application; a row deleted with its list,
    // or taken out of it, ends here.
    CControlWatchUI watch(this);
    // A false answer consumes the event, so neither the check box nor the base element sees it.
    if (!list->OfferCell(GetIndex(), column, cell, GetText(column)) || watch.HasLeft()) return;
  }

  const int checkable = FirstCheckableColumn();
  // The box is hit-tested against the first checkable column's rectangle, and hot never follows
  // mere moves.
  if (checkable >= 0 && IsEnabled() && IsMouseEvent(event.type)) {
    // A row has one check, however many columns show it.
    const CListExCheckBox::TResult result =
        check_box_.HandleMouse(event.type, event.mouse_point, GetCheckBoxRect(), false);
    if (result.changed || result.toggled) InvalidateRow();
    if (result.toggled && manager_) {
      CControlWatchUI watch(this);
      // wParam packs the row index in its low word and the checkable column in its high word;
      // lParam is 1 for checked and 0 for unchecked.
      manager_->SendNotify(this, L"listitemchecked",
                           MAKEWPARAM(static_cast<WORD>(GetIndex()), static_cast<WORD>(checkable)),
                           check_box_.IsChecked() ? 1 : 0);
      // The notification may remove or delete the row, so nothing after it may touch members.
      if (watch.HasLeft()) return;
    }
  }
  CListLabelElementUI::DoEvent(event);
}

void CListTextExtElementUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // Check box attributes are tried first, and anything else goes to the label element.
  if (check_box_.SetAttribute(name, value)) {
    InvalidateRow();
  } else {
    CListLabelElementUI::SetAttribute(name, value);
  }
}

SIZE CListTextExtElementUI::EstimateSize(SIZE /*available*/) {
  SIZE size = GetFixedSize();
  // A fixed height wins; otherwise the height comes from the list's display info, and only once
  // both a manager and an owner exist.
  if (size.cy == 0 && manager_ && owner_) {
    size.cy = ListTextRowHeight(*this, *owner_->GetListInfo());
  }
  return size;
}

bool CListTextExtElementUI::DoPaint(HDC dc, const RECT& paint, CControlUI* /*stop*/) {
  RECT area;
  // Rows outside the paint area are skipped but still report success, so painting continues.
  if (!IntersectRect(&area, &paint, &item_rect_)) return true;
  DrawItemBk(dc, item_rect_);
  // The box is drawn before the text, and the text is moved right by the box's width in checkable
  // columns.
  DrawCheckBoxes(dc);
  DrawItemText(dc, item_rect_);
  return true;
}

void CListTextExtElementUI::DrawCheckBoxes(HDC dc) {
  CListExUI* list = EditableOwner();
  if (!list) return;
  const int count = list->GetListInfo()->column_count;
  for (int i = 0; i < count; ++i) {
    if (!list->IsColumnCheckable(i)) continue;
    // Every checkable column paints the one box at the same rectangle.
    check_box_.Paint(dc, manager_, GetCheckBoxRect(), paint_rect_, IsFocused(), IsEnabled());
  }
}

void CListTextExtElementUI::DrawItemText(HDC dc, const RECT& rect) {
  if (!owner_list_) return;
  const TListDisplayInfo& info = *owner_list_->GetListInfo();
  IListTextCallback* callback = owner_list_->GetTextCallback();
  CListExUI* list = EditableOwner();
  const DWORD color = RowTextColor(info);
  const UINT style = info.text_style | DT_SINGLELINE;
  // Links are rebuilt on every paint; this count is what GetControlFlags and LinkAt read.
  link_count_ = 0;
  const RECT padding = ScaleValue(info.text_padding);
  // The text gives way to the check box as wide as the box is drawn.
  const LONG box_width = ScaleValue(check_box_.GetSize()).cx;
  for (int i = 0; i < info.column_count; ++i) {
    RECT cell{info.columns[i].left + padding.left, rect.top + padding.top,
              info.columns[i].right - padding.right, rect.bottom - padding.bottom};
    if (list && list->IsColumnCheckable(i)) cell.left += box_width;
    // A text callback on the list overrides the texts stored in the row.
    const wchar_t* text = callback ? callback->GetItemText(this, GetIndex(), i) : GetText(i);
    if (!text) text = L"";
    if (info.show_html) {
      // found goes in as the room left in the link arrays and comes back added to link_count_, so
      // the links of all columns together never exceed kMaxLinks.
      int found = kMaxLinks - link_count_;
      CRenderUI::DrawHtmlText(dc, manager_, cell, text, color, &link_rects_[link_count_],
                              &link_texts_[link_count_], found, info.font, style);
      link_count_ += found;
    } else {
      CRenderUI::DrawText(dc, manager_, cell, text, color, info.font, style);
    }
  }
  // Slots past the found links are cleared, so a link that has gone reads as an empty rectangle
  // and text.
  for (int i = link_count_; i < kMaxLinks; ++i) {
    link_rects_[i] = RECT{0, 0, 0, 0};
    link_texts_[i].Empty();
  }
}

}  // namespace Vellum
