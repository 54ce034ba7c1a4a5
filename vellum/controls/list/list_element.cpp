/*
 * Implements the rows a list holds: plain label rows, multi-column text rows, and container rows
 * whose children sit under the header's columns. Each row answers the list's item interface
 * (index, owner, selection, activation) and hands the events it does not handle to its owner. The
 * selection, mouse, background and text steps are free functions that take the row and pointers to
 * its own state, because the plain rows and the container row have different base classes. A row
 * sitting in a list body first asks that body to place it or renumber the rows whenever its
 * position or index is read. RowPlacementOf and MeasureRowDirectly let the body reach a row's
 * placement record and read its size fields directly.
 */
#include "vellum/controls/list/list_element.h"

#include <algorithm>
#include <typeinfo>

#include "vellum/controls/list/list_body.h"
#include "vellum/controls/list/list_header.h"
#include "vellum/core/base/ui_bounds.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/base_controls/scroll_bar.h"
#include "vellum/core/layout/container.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/render/render_engine.h"
#include "vellum/core/resources/resource_store.h"

namespace Vellum {
namespace {

// Room above and below a row's text when the row has no height of its own, in the skin's 96-DPI
// pixels.
constexpr int kRowExtraHeight = 8;

// The high bit of GetKeyState is set while the key is held.
bool IsKeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// Repaints only the part of the row that can show. The row is clipped to its container's client
// area (its position less the inset and any visible scroll bar), then to every ancestor's
// rectangle. Nothing is repainted once a clip leaves it empty. Reading the row's position may
// first place an owed row.
void InvalidateVisiblePart(CControlUI* row) {
  if (!row->IsVisible()) return;
  CPaintManagerUI* manager = row->GetManager();
  CControlUI* parent = row->GetParent();
  // A parent that does not answer "Container" gets the whole row invalidated instead.
  auto* container = parent ? static_cast<CContainerUI*>(parent->GetInterface(L"Container")) : nullptr;
  if (!container) {
    row->Invalidate();
    return;
  }
  if (!manager) return;
  RECT rect = row->GetPos();
  RECT client = container->GetPos();
  const RECT inset = container->GetInset();
  client.left += inset.left;
  client.top += inset.top;
  client.right -= inset.right;
  client.bottom -= inset.bottom;
  // A visible bar takes its fixed size off the right or bottom: a 300-wide client with a 16-wide
  // vertical bar keeps 284.
  if (CScrollBarUI* bar = container->GetVerticalScrollBar(); bar && bar->IsVisible()) {
    client.right -= bar->GetFixedWidth();
  }
  if (CScrollBarUI* bar = container->GetHorizontalScrollBar(); bar && bar->IsVisible()) {
    client.bottom -= bar->GetFixedHeight();
  }
  if (!IntersectRect(&rect, &rect, &client)) return;
  // This starts above the container, since the row was already clipped to that container's client
  // area.
  for (CControlUI* above = parent->GetParent(); above; above = above->GetParent()) {
    const RECT bounds = above->GetPos();
    if (!IntersectRect(&rect, &rect, &bounds)) return;
  }
  manager->Invalidate(rect);
}

// The selection rules of a row, shared by the plain rows and the container row, which differ only in
// their base class.
bool SelectRow(CControlUI* row, IListItemUI* item, bool* selected, bool select) {
  // A disabled row is neither selected nor unselected, and the caller gets false.
  if (!row->IsEnabled()) return false;
  // The owner hears first, before the row's own flag changes, and the watch catches the row
  // leaving during that call.
  if (IListOwnerUI* owner = item->GetOwner()) {
    CControlWatchUI watch(row);
    owner->UnSelectItem(item->GetIndex(), true);
    // The owner's "itemselect" for the others may have removed or deleted this row.
    if (watch.HasLeft()) return false;
  }
  // When the flag already holds the wanted state, there is no repaint and no second call to the
  // owner.
  if (*selected == select) return true;
  *selected = select;
  // Repainted first: the owner's "itemselect" handlers may remove the row, and nothing touches it
  // after the owner is told.
  InvalidateVisiblePart(row);
  // Asked again: those handlers may also have moved the row, within its list or to another one
  // (deleting the list it left).
  IListOwnerUI* const owner = item->GetOwner();
  // The index is read after the handlers, so it is the row's current number in its current list.
  const int index = item->GetIndex();
  if (owner) {
    if (select) {
      owner->SelectItem(index, false);
    } else {
      owner->UnSelectItem(index, false);
    }
  }
  return true;
}

// A disabled row cannot be selected, but it can always be let go.
bool SelectRowMulti(CControlUI* row, bool* selected, bool select) {
  if (select && !row->IsEnabled()) return false;
  // Only the row's flag and its paint change here; the owner is not told.
  if (*selected != select) {
    *selected = select;
    InvalidateVisiblePart(row);
  }
  return true;
}

// A row that is hidden gives up its selection.
void DeselectHiddenRow(const CControlUI* row, IListOwnerUI* owner, bool* selected) {
  // Visible rows and unselected rows are left as they are.
  if (row->IsVisible() || !*selected) return;
  *selected = false;
  // The owner is told with index -1.
  if (owner) owner->SelectItem(-1, false);
}

// This is null when there is no owner or when the owner does not answer "IListOwner".
IListOwnerUI* ListOwnerOf(CControlUI* owner) {
  return owner ? static_cast<IListOwnerUI*>(owner->GetInterface(L"IListOwner")) : nullptr;
}

// The mouse handling every kind of row shares: a press selects (with Ctrl or Shift the owner extends
// the selection), the right button does so where the list asks for it, and the click and hover
// notifications. True when the event was handled.
bool HandleRowMouse(CControlUI* row, IListItemUI* item, IListOwnerUI* owner, UINT* button_state,
                    TUIEvent& event) {
  CPaintManagerUI* manager = row->GetManager();
  // With Ctrl or Shift held, the owner extends its selection by the row's index. Otherwise the row
  // selects itself alone through Select.
  auto select_step = [&] {
    if (IsKeyDown(VK_CONTROL) || IsKeyDown(VK_SHIFT)) {
      // Asked again: a "buttondown" handler may have moved the row to another list.
      if (IListOwnerUI* now = item->GetOwner()) now->SelectMultiItem(item->GetIndex(), false);
    } else {
      item->Select(true);
    }
  };
  switch (event.type) {
    case UIEVENT_RBUTTONDOWN:
      // When the list does not ask for it, the event is returned unhandled, so the caller's own
      // handling runs. A disabled row still swallows the press.
      if (!owner || !owner->GetListInfo()->right_button_selects) return false;
      if (row->IsEnabled()) select_step();
      return true;
    case UIEVENT_BUTTONDOWN:
      if (row->IsEnabled()) {
        // "buttondown" goes only to rich-event rows. If the row has left by the time it returns,
        // no selection follows, but the press still counts as handled.
        if (row->IsRichEvent() && manager) {
          CControlWatchUI watch(row);
          manager->SendNotify(row, L"buttondown");
          if (watch.HasLeft()) return true;
        }
        select_step();
      }
      return true;
    case UIEVENT_BUTTONUP:
      // A release only notifies; selection was settled on the press.
      if (row->IsEnabled() && manager) manager->SendNotify(row, L"itemclick");
      return true;
    case UIEVENT_MOUSEENTER:
      if (row->IsEnabled()) {
        *button_state |= UISTATE_HOT;
        InvalidateVisiblePart(row);
        if (row->IsRichEvent() && manager) manager->SendNotify(row, L"mouseenter");
      }
      return true;
    case UIEVENT_MOUSELEAVE:
      // This acts only on a hot row. SetEnabled(false) clears the state, so a disabled row sends
      // no "mouseleave".
      if ((*button_state & UISTATE_HOT) != 0) {
        *button_state &= ~UISTATE_HOT;
        InvalidateVisiblePart(row);
        if (row->IsRichEvent() && manager) manager->SendNotify(row, L"mouseleave");
      }
      return true;
    default:
      return false;
  }
}

// Later tests win: disabled over selected over hot over the given base. A selected hot row gets
// the selected colour.
DWORD ChooseTextColor(const TListDisplayInfo& info, DWORD base, UINT state, bool selected,
                      bool enabled) {
  DWORD color = base;
  if ((state & UISTATE_HOT) != 0) color = info.hot_text_color;
  if (selected) color = info.selected_text_color;
  if (!enabled) color = info.disabled_text_color;
  return color;
}

// The background of a row from its owner's settings. Returns without drawing the owner's grid
// where an image ends the painting.
void PaintRowBackground(CControlUI* row, HDC dc, const RECT& rect, const TListDisplayInfo& info,
                        int index, bool selected, UINT state, bool container_row) {
  // A colour of 0 means nothing is filled. Hot and selected colours replace the base only when
  // they are non-zero.
  DWORD color = info.bk_color;
  // With alternating backgrounds, odd rows get no base fill: row 3, neither hot nor selected, is
  // left unfilled.
  if (info.alternate_bk && index % 2 != 0) color = 0;
  if ((state & UISTATE_HOT) != 0 && info.hot_bk_color != 0) color = info.hot_bk_color;
  if (selected && info.selected_bk_color != 0) color = info.selected_bk_color;
  if (!row->IsEnabled() && info.disabled_bk_color != 0) {
    CRenderUI::DrawColor(dc, row->GetPaintRect(), row->GetAdjustColor(info.disabled_bk_color));
  } else if (color != 0) {
    CRenderUI::DrawColor(dc, row->GetPaintRect(), row->GetAdjustColor(color));
  }

  // This draws the image and, on a container row, the list's fore image over it. It returns
  // whether the image drew, which decides whether the painting ends.
  auto draw_with_fore = [&](const CUIString& image, const CUIString& fore) {
    if (image.IsEmpty() || !row->DrawImage(dc, image.GetData())) return false;
    if (container_row && !fore.IsEmpty()) row->DrawImage(dc, fore.GetData());
    return true;
  };
  // The fore image over a row's background is the list's: the row's own fore image is drawn by
  // the row's painting, after its children.
  if (!row->IsEnabled() && !info.disabled_image.IsEmpty() &&
      row->DrawImage(dc, info.disabled_image.GetData())) {
    return;
  }
  // The first of the disabled, selected and hot images that draws ends the painting, so no grid
  // lines are drawn over it.
  if (selected && draw_with_fore(info.selected_image, info.selected_fore_image)) return;
  if ((state & UISTATE_HOT) != 0 && draw_with_fore(info.hot_image, info.hot_fore_image)) return;

  // The row's own background image is skipped on odd rows when alternating. The painting goes on
  // to the grid either way.
  const CUIString row_image(row->GetBkImage());
  if (!row_image.IsEmpty()) {
    if (!info.alternate_bk || index % 2 == 0) draw_with_fore(row_image, info.fore_image);
  } else if (!info.bk_image.IsEmpty()) {
    // The list's background image ends a plain row's painting. A container row still gets its grid
    // lines.
    if (draw_with_fore(info.bk_image, info.fore_image) && !container_row) return;
  }

  // A line colour of 0 turns off both kinds of grid line.
  if (info.line_color == 0) return;
  if (info.show_row_line) {
    // The row line runs along the last pixel row of rect, while the fills above use the row's
    // paint rectangle.
    const RECT line{rect.left, rect.bottom - 1, rect.right, rect.bottom - 1};
    CRenderUI::DrawLine(dc, line, 1, row->GetAdjustColor(info.line_color));
  }
  if (info.show_column_line) {
    for (int i = 0; i < info.column_count; ++i) {
      // Each column line stands one pixel inside the header column's right edge and spans the
      // row's height.
      const RECT line{info.columns[i].right - 1, rect.top, info.columns[i].right - 1, rect.bottom};
      CRenderUI::DrawLine(dc, line, 1, row->GetAdjustColor(info.line_color));
    }
  }
}

// A row's one text in rect less the owner's (scaled) text padding.
void DrawLabelText(CControlUI* row, HDC dc, const RECT& rect, IListOwnerUI* owner, UINT state,
                   bool selected) {
  // There is no text without an owner to supply the font, colours and padding.
  if (!owner) return;
  const CUIString text = row->GetText();
  if (text.IsEmpty()) return;
  const TListDisplayInfo& info = *owner->GetListInfo();
  CPaintManagerUI* manager = row->GetManager();
  const RECT padding = row->ScaleValue(info.text_padding);
  RECT text_rect{rect.left + padding.left, rect.top + padding.top, rect.right - padding.right,
                 rect.bottom - padding.bottom};
  const DWORD color = ChooseTextColor(info, info.text_color, state, selected, row->IsEnabled());
  if (info.show_html) {
    // The link count is discarded: a label's text keeps no link rectangles.
    int links = 0;
    CRenderUI::DrawHtmlText(dc, manager, text_rect, text.GetData(), color, nullptr, nullptr, links,
                            info.font, info.text_style);
  } else {
    CRenderUI::DrawText(dc, manager, text_rect, text.GetData(), color, info.font, info.text_style);
  }
}

}  // namespace

// The height is the font's height plus the scaled top and bottom padding plus the scaled extra
// room. With a 16-pixel font, padding 2 and 2, and a scale that leaves values unchanged, that
// gives 2 + 2 + 16 + 8 = 28. A font that cannot be found counts as 0.
int ListTextRowHeight(const CControlUI& row, const TListDisplayInfo& info) {
  CPaintManagerUI* manager = row.GetManager();
  const TUIFontInfo* font = manager ? manager->GetFontInfo(info.font) : nullptr;
  const int font_height = font ? static_cast<int>(font->tm.tmHeight) : 0;
  const RECT padding = row.ScaleValue(info.text_padding);
  return padding.top + padding.bottom + font_height + row.ScaleValue(kRowExtraHeight);
}

// This returns null for any control that is not one of these row classes. It also refreshes
// height_ignores_width on every call.
TRowPlacement* RowPlacementOf(CControlUI* control) {
  TRowPlacement* placement = nullptr;
  if (auto* row = dynamic_cast<CListElementUI*>(control)) {
    placement = &row->placement_;
  } else if (auto* row = dynamic_cast<CListContainerElementUI*>(control)) {
    placement = &row->placement_;
  } else {
    return nullptr;
  }
  // Derived rows may estimate their height from the width; these three never do.
  const std::type_info& type = typeid(*control);
  // The test is on the exact dynamic type, so a class derived from any of the three gets false.
  placement->height_ignores_width = type == typeid(CListLabelElementUI) ||
                                    type == typeid(CListTextElementUI) ||
                                    type == typeid(CListContainerElementUI);
  return placement;
}

// The body is spared the virtual size estimate by reading the row's fields directly, only for the
// three exact classes. It fails, leaving the normal path, when the row's manager is not the one
// given or the row has no fixed height.
bool MeasureRowDirectly(CControlUI* control, const CPaintManagerUI* unscaled, TRowMeasure* out) {
  auto measure = [unscaled, out](const auto* row) {
    // A fixed height of 0 means the height comes from the font and padding, which this does not
    // work out.
    if (row->manager_ != unscaled || row->fixed_height_ == 0) return false;
    out->visible = row->visible_ && row->inherited_visible_;
    out->floating = row->float_;
    // The fixed height is held between the limits: fixed 30, minimum 40, maximum 100 gives 40.
    out->height = std::min(std::max(row->fixed_height_, row->min_height_), row->max_height_);
    out->pad_top = row->padding_.top;
    out->pad_bottom = row->padding_.bottom;
    return true;
  };
  const std::type_info& type = typeid(*control);
  if (type == typeid(CListContainerElementUI)) {
    return measure(static_cast<const CListContainerElementUI*>(control));
  }
  // Text rows are read even without an owner, as their size estimate then still returns the fixed
  // height.
  if (type != typeid(CListLabelElementUI) && type != typeid(CListTextElementUI)) return false;
  const auto* row = static_cast<const CListElementUI*>(control);
  // A label row without an owner measures nothing.
  if (!row->owner_ && type == typeid(CListLabelElementUI)) return false;
  return measure(row);
}

// ---- CListElementUI ---------------------------------------------------------------------------------

CListElementUI::CListElementUI() = default;

const wchar_t* CListElementUI::GetClass() const { return L"ListElementUI"; }

LPVOID CListElementUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"ListItem") == 0) return static_cast<IListItemUI*>(this);
  if (name && _wcsicmp(name, L"ListElement") == 0) return static_cast<CListElementUI*>(this);
  return CControlUI::GetInterface(name);
}

UINT CListElementUI::GetControlFlags() const { return UIFLAG_WANTRETURN; }

void CListElementUI::SetEnabled(bool enable) {
  CControlUI::SetEnabled(enable);
  // Disabling drops the hot state, so the row stops painting as hot and a later leave sends
  // nothing.
  if (!IsEnabled()) button_state_ = 0;
}

void CListElementUI::SetVisible(bool visible) {
  // The base's visibility change may delete the row, so the selection is touched only while it
  // lives.
  CControlWatchUI watch(this);
  CControlUI::SetVisible(visible);
  if (watch.IsAlive()) DeselectHiddenRow(this, owner_, &selected_);
}

const RECT& CListElementUI::GetPos() const {
  // The owed rectangle is worked out only while the body is still the row's parent. A row moved
  // elsewhere just returns its stored rectangle.
  if (placement_.body && placement_.body == parent_) {
    placement_.body->PlaceOwedRow(const_cast<CListElementUI*>(this), GetIndex());
  }
  return item_rect_;
}

bool CListElementUI::Activate() {
  // Nothing is sent when the base refuses to activate.
  if (!CControlUI::Activate()) return false;
  CControlWatchUI watch(this);
  if (manager_) manager_->SendNotify(this, L"itemactivate");
  // False when the handler removed or deleted the row (a "delete" that opens a dialog first).
  return !watch.HasLeft();
}

int CListElementUI::GetIndex() const {
  // The body renumbers the rows first, given the row's stale number as a hint, so index_ is
  // current when returned.
  if (placement_.body && placement_.body == parent_) placement_.body->BringRowNumbersUpToDate(index_);
  return index_;
}
void CListElementUI::SetIndex(int index) { index_ = index; }
IListOwnerUI* CListElementUI::GetOwner() { return owner_; }
void CListElementUI::SetOwner(CControlUI* owner) { owner_ = ListOwnerOf(owner); }
bool CListElementUI::IsSelected() const { return selected_; }
bool CListElementUI::IsExpanded() const { return false; }
bool CListElementUI::Expand(bool /*expand*/) { return false; }

bool CListElementUI::Select(bool select) {
  return SelectRow(this, this, &selected_, select);
}

bool CListElementUI::SelectMulti(bool select) { return SelectRowMulti(this, &selected_, select); }

void CListElementUI::InvalidateRow() { InvalidateVisiblePart(this); }

DWORD CListElementUI::RowTextColor(const TListDisplayInfo& info) const {
  return ChooseTextColor(info, info.text_color, button_state_, selected_, IsEnabled());
}

void CListElementUI::DoEvent(TUIEvent& event) {
  // A row that ignores the mouse still lets the list see mouse events.
  if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
    if (owner_) {
      owner_->DoEvent(event);
    } else {
      CControlUI::DoEvent(event);
    }
    return;
  }
  // A double click is swallowed even when disabled. The row is repainted only if it survived its
  // activation.
  if (event.type == UIEVENT_DBLCLICK) {
    if (IsEnabled()) {
      if (Activate()) InvalidateRow();
    }
    return;
  }
  if (event.type == UIEVENT_KEYDOWN && event.key_char == VK_RETURN && IsEnabled()) {
    if (Activate()) InvalidateRow();
    return;
  }
  if (owner_) {
    owner_->DoEvent(event);
  } else {
    CControlUI::DoEvent(event);
  }
}

void CListElementUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // Selects whatever the value says, as skins written for this framework expect.
  if (_wcsicmp(name, L"selected") == 0) {
    Select(true);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CListElementUI::DrawItemBk(HDC dc, const RECT& rect) {
  if (!owner_) return;
  PaintRowBackground(this, dc, rect, *owner_->GetListInfo(), GetIndex(), selected_, button_state_,
                     false);
}

// ---- CListLabelElementUI ----------------------------------------------------------------------------

CControlUI* CListLabelElementUI::CreateControl() { return new CListLabelElementUI(); }

const wchar_t* CListLabelElementUI::GetClass() const { return L"ListLabelElementUI"; }

LPVOID CListLabelElementUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"ListLabelElement") == 0) return this;
  return CListElementUI::GetInterface(name);
}

// A label row without an owner passes such events to the plain row, which hands them to the base
// control.
void CListLabelElementUI::DoEvent(TUIEvent& event) {
  if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
    if (owner_) {
      owner_->DoEvent(event);
    } else {
      CListElementUI::DoEvent(event);
    }
    return;
  }
  // Presses, hover and right clicks stop here. Double clicks, Enter and the rest go on to the
  // plain row's handling.
  if (HandleRowMouse(this, this, owner_, &button_state_, event)) return;
  CListElementUI::DoEvent(event);
}

// Without an owner the row takes no room at all.
SIZE CListLabelElementUI::EstimateSize(SIZE available) {
  if (!owner_) return SIZE{0, 0};
  SIZE size = GetFixedSize();
  if (size.cy == 0 && manager_) {
    const TListDisplayInfo& info = *owner_->GetListInfo();
    size.cy = ListTextRowHeight(*this, info);
  }
  // An unfixed width takes the whole available width, so the row stretches across the body.
  if (size.cx == 0) size.cx = available.cx;
  return size;
}

// A label row has no children: it paints its background and text into its own rectangle and always
// reports true.
bool CListLabelElementUI::DoPaint(HDC dc, const RECT& /*paint*/, CControlUI* /*stop*/) {
  DrawItemBk(dc, item_rect_);
  DrawItemText(dc, item_rect_);
  return true;
}

void CListLabelElementUI::DrawItemText(HDC dc, const RECT& rect) {
  DrawLabelText(this, dc, rect, owner_, button_state_, selected_);
}

// ---- CListTextElementUI -----------------------------------------------------------------------------

CControlUI* CListTextElementUI::CreateControl() { return new CListTextElementUI(); }

const wchar_t* CListTextElementUI::GetClass() const { return L"ListTextElementUI"; }

LPVOID CListTextElementUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"ListTextElement") == 0) return this;
  return CListLabelElementUI::GetInterface(name);
}

// The cursor flag is raised only while links were found in the last paint, so the hand cursor can
// be set over them.
UINT CListTextElementUI::GetControlFlags() const {
  return UIFLAG_WANTRETURN | (IsEnabled() && link_count_ > 0 ? UIFLAG_SETCURSOR : 0);
}

void CListTextElementUI::SetOwner(CControlUI* owner) {
  CListLabelElementUI::SetOwner(owner);
  // The text row also keeps the list interface, for the header's columns and the text callback
  // that the owner interface does not give.
  list_owner_ = owner ? static_cast<IListUI*>(owner->GetInterface(L"IList")) : nullptr;
}

// Null marks a column out of range or never set, which keeps it apart from one set to an empty
// string.
const wchar_t* CListTextElementUI::GetText(int column) const {
  if (column < 0 || column >= static_cast<int>(column_texts_.size()) || !column_text_set_[column]) {
    return nullptr;
  }
  // Resource text is looked up on each call into one scratch string. The pointer returned lasts
  // only until the next call.
  if (!IsResourceText()) return column_texts_[column].GetData();
  resource_text_scratch_ = CResourceStore::GetInstance()->GetText(column_texts_[column].GetData());
  return resource_text_scratch_.GetData();
}

void CListTextElementUI::SetText(int column, const wchar_t* text) {
  if (column < 0) return;
  // Both vectors grow together, so every column has a set flag. A null text clears the flag.
  if (column >= static_cast<int>(column_texts_.size())) {
    column_texts_.resize(column + 1);
    column_text_set_.resize(column + 1, false);
  }
  column_texts_[column] = text;
  column_text_set_[column] = text != nullptr;
  InvalidateRow();
}

void CListTextElementUI::SetTextColor(int column, DWORD color) {
  if (column < 0) return;
  if (column >= static_cast<int>(column_colors_.size())) {
    // New slots take the list's text colour as it is when they are added, or a fixed colour when
    // the row has no owner.
    const DWORD fallback = owner_ ? owner_->GetListInfo()->text_color : 0xFF000000;
    column_colors_.resize(column + 1, fallback);
  }
  column_colors_[column] = color;
  InvalidateRow();
}

// The link rectangles are those of the last paint. link_count_ grows only where links_ was
// allocated.
int CListTextElementUI::LinkAt(POINT point) const {
  for (int i = 0; i < link_count_; ++i) {
    if (PtInRect(&links_->rects[i], point)) return i;
  }
  return -1;
}

void CListTextElementUI::DoEvent(TUIEvent& event) {
  // Without a list owner, a mouse-disabled row goes on with its normal handling below.
  if (!IsMouseEnabled() && IsMouseEvent(event.type) && list_owner_) {
    list_owner_->DoEvent(event);
    return;
  }
  if (event.type == UIEVENT_SETCURSOR && LinkAt(event.mouse_point) >= 0) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    return;
  }
  // A release over a link sends "link" with the link's number and is swallowed, so no "itemclick"
  // follows.
  if (event.type == UIEVENT_BUTTONUP && IsEnabled()) {
    const int link = LinkAt(event.mouse_point);
    if (link >= 0) {
      if (manager_) manager_->SendNotify(this, L"link", static_cast<WPARAM>(link));
      return;
    }
  }
  // Hot-link tracking only repaints; the hot link is not used in the painting shown here.
  if (link_count_ > 0) {
    if (event.type == UIEVENT_MOUSEMOVE) {
      const int link = LinkAt(event.mouse_point);
      if (link != hot_link_) {
        InvalidateRow();
        hot_link_ = link;
      }
    } else if (event.type == UIEVENT_MOUSELEAVE && hot_link_ != -1) {
      InvalidateRow();
      hot_link_ = -1;
    }
  }
  CListLabelElementUI::DoEvent(event);
}

// The width is not stretched: it stays the fixed width or 0. The height comes from the font only
// with a manager and an owner.
SIZE CListTextElementUI::EstimateSize(SIZE /*available*/) {
  SIZE size{GetFixedWidth(), GetFixedHeight()};
  if (size.cy == 0 && manager_ && owner_) {
    const TListDisplayInfo& info = *owner_->GetListInfo();
    size.cy = ListTextRowHeight(*this, info);
  }
  return size;
}

// Each cell spans its header column sideways and the row's rect vertically, less the scaled text
// padding.
void CListTextElementUI::DrawItemText(HDC dc, const RECT& rect) {
  if (!list_owner_) return;
  const TListDisplayInfo& info = *list_owner_->GetListInfo();
  IListTextCallback* callback = list_owner_->GetTextCallback();
  // The links are gathered afresh on each paint.
  link_count_ = 0;
  const RECT padding = ScaleValue(info.text_padding);
  for (int i = 0; i < info.column_count; ++i) {
    RECT cell{info.columns[i].left + padding.left, rect.top + padding.top,
              info.columns[i].right - padding.right, rect.bottom - padding.bottom};
    const wchar_t* text = nullptr;
    DWORD color = 0;
    if (callback) {
      // The callback is given a state of 3 for disabled, 2 for selected, 1 for hot, else 0, in
      // that precedence.
      const int state = !IsEnabled() ? 3 : selected_ ? 2 : (button_state_ & UISTATE_HOT) ? 1 : 0;
      text = callback->GetItemText(this, GetIndex(), i);
      color = callback->GetItemTextColor(this, GetIndex(), i, state);
    } else {
      text = GetText(i);
      const DWORD base =
          i < static_cast<int>(column_colors_.size()) ? column_colors_[i] : info.text_color;
      color = ChooseTextColor(info, base, button_state_, selected_, IsEnabled());
    }
    if (!text) text = L"";
    if (info.show_html) {
      if (!links_) links_.reset(new TLinks());
      // found goes in as the slots still free and comes back as the links the cell filled. If the
      // first cell found 2, the next one fills from slot 2 with kMaxLinks - 2 slots.
      int found = kMaxLinks - link_count_;
      CRenderUI::DrawHtmlText(dc, manager_, cell, text, color, &links_->rects[link_count_],
                              &links_->texts[link_count_], found, info.font, info.text_style);
      link_count_ += found;
    } else {
      CRenderUI::DrawText(dc, manager_, cell, text, color, info.font, info.text_style);
    }
  }
  if (!links_) return;
  // The unused slots are cleared, so links from an earlier paint neither answer a hit test nor
  // show their text.
  for (int i = link_count_; i < kMaxLinks; ++i) {
    links_->rects[i] = RECT{0, 0, 0, 0};
    links_->texts[i].Empty();
  }
}

const RECT& CListTextElementUI::GetLinkRect(int link) const {
  static const RECT kNoLink{0, 0, 0, 0};
  // With no link buffer, every link reads as an empty rectangle.
  return links_ ? links_->rects[link] : kNoLink;
}

const CUIString& CListTextElementUI::GetLinkText(int link) const {
  static const CUIString kNoLink;
  return links_ ? links_->texts[link] : kNoLink;
}

// ---- CListContainerElementUI ------------------------------------------------------------------------

CListContainerElementUI::CListContainerElementUI() = default;

CControlUI* CListContainerElementUI::CreateControl() { return new CListContainerElementUI(); }

const wchar_t* CListContainerElementUI::GetClass() const { return L"ListContainerElementUI"; }

// Unlike the plain rows, this one does not answer "ListElement".
LPVOID CListContainerElementUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"ListItem") == 0) return static_cast<IListItemUI*>(this);
  if (name && _wcsicmp(name, L"ListContainerElement") == 0) {
    return static_cast<CListContainerElementUI*>(this);
  }
  return CContainerUI::GetInterface(name);
}

UINT CListContainerElementUI::GetControlFlags() const { return UIFLAG_WANTRETURN; }

void CListContainerElementUI::SetEnabled(bool enable) {
  CHorizontalLayoutUI::SetEnabled(enable);
  if (!IsEnabled()) button_state_ = 0;
}

void CListContainerElementUI::SetVisible(bool visible) {
  CControlWatchUI watch(this);
  CHorizontalLayoutUI::SetVisible(visible);
  if (watch.IsAlive()) DeselectHiddenRow(this, owner_, &selected_);
}

bool CListContainerElementUI::Activate() {
  if (!CControlUI::Activate()) return false;
  CControlWatchUI watch(this);
  if (manager_) manager_->SendNotify(this, L"itemactivate");
  // False when the handler removed or deleted the row (a "delete" that opens a dialog first).
  return !watch.HasLeft();
}

int CListContainerElementUI::GetIndex() const {
  if (placement_.body && placement_.body == parent_) placement_.body->BringRowNumbersUpToDate(index_);
  return index_;
}
void CListContainerElementUI::SetIndex(int index) { index_ = index; }
IListOwnerUI* CListContainerElementUI::GetOwner() { return owner_; }
void CListContainerElementUI::SetOwner(CControlUI* owner) { owner_ = ListOwnerOf(owner); }
bool CListContainerElementUI::IsSelected() const { return selected_; }
bool CListContainerElementUI::IsExpanded() const { return false; }
bool CListContainerElementUI::Expand(bool /*expand*/) { return false; }

bool CListContainerElementUI::Select(bool select) {
  return SelectRow(this, this, &selected_, select);
}

bool CListContainerElementUI::SelectMulti(bool select) { return SelectRowMulti(this, &selected_, select); }

void CListContainerElementUI::InvalidateRow() { InvalidateVisiblePart(this); }

void CListContainerElementUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (_wcsicmp(name, L"selected") == 0) {
    Select(true);
  } else {
    CHorizontalLayoutUI::SetAttribute(name, value);
  }
}

void CListContainerElementUI::DoEvent(TUIEvent& event) {
  if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
    if (owner_) {
      owner_->DoEvent(event);
    } else {
      CContainerUI::DoEvent(event);
    }
    return;
  }
  // Presses, hover and right clicks are handled as for the other rows, before this row's own
  // events.
  if (HandleRowMouse(this, this, owner_, &button_state_, event)) return;
  switch (event.type) {
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        if (Activate()) InvalidateRow();
      }
      return;
    case UIEVENT_KEYDOWN:
      if (event.key_char == VK_RETURN && IsEnabled()) {
        if (Activate()) InvalidateRow();
        return;
      }
      break;
    // Timers are passed on as a notification with the event's parameters, not to the owner.
    case UIEVENT_TIMER:
      if (manager_) manager_->SendNotify(this, L"timer", event.wParam, event.lParam);
      return;
    case UIEVENT_CONTEXTMENU:
      // Without a context menu in use, the event falls through to the owner.
      if (IsContextMenuUsed()) {
        if (manager_) manager_->SendNotify(this, L"menu", event.wParam, event.lParam);
        return;
      }
      break;
    default:
      break;
  }
  if (owner_) {
    owner_->DoEvent(event);
  } else {
    CControlUI::DoEvent(event);
  }
}

const RECT& CListContainerElementUI::GetPos() const {
  if (placement_.body && placement_.body == parent_) {
    placement_.body->PlaceOwedRow(const_cast<CListContainerElementUI*>(this), GetIndex());
  }
  return item_rect_;
}

// A row without an owner is not placed at all, and its children keep their positions.
void CListContainerElementUI::SetPos(RECT rect, bool invalidate) {
  if (!owner_) return;
  const int type = owner_->GetListType();
  const int tile_width = GetFixedWidth();
  if (type == UILIST_TYPE_LIST && tile_width > 0) {
    const int per_line = (rect.right - rect.left) / tile_width;
    if (per_line > 0) {
      const int height = rect.bottom - rect.top;
      const int index = GetIndex();
      rect.left += tile_width * (index % per_line);
      rect.right = rect.left + tile_width;
      // Wide, as any number of rows of any height may stand before this one.
      const long long rise = (static_cast<long long>(index) - index / per_line) * height;
      rect.top = LayoutBounded(rect.top - rise);
      rect.bottom = rect.top + height;
    }
  }
  // The owner is kept aside, so a move to another list during the size handler can be seen.
  IListOwnerUI* const owner = owner_;
  CControlWatchUI watch(this);
  CHorizontalLayoutUI::SetPos(rect, invalidate);
  // The row's size handler may have deleted it, or taken it out of its list or window.
  if (watch.HasLeft() || owner_ != owner) return;

  // Only lists and trees line the cells up under the header's columns.
  if (type != UILIST_TYPE_LIST && type != UILIST_TYPE_TREE) return;
  // Lists and trees are both lists behind their owner interface.
  CListHeaderUI* header = static_cast<IListUI*>(owner_)->GetHeader();
  if (!header || !header->IsVisible()) return;
  // A cell's size handler may also delete the list, and its header with it, while the row lives on.
  CControlWatchUI header_watch(header);
  // Cell i goes under header column i. The loop stops at the first missing column or once the
  // header is deleted.
  for (int i = 0; i < items_.GetSize() && header_watch.IsAlive(); ++i) {
    CControlUI* column = header->GetItemAt(i);
    if (!column) break;
    const RECT bounds = column->GetPos();
    // A column with a zero left and right edge is skipped, and its cell keeps its place.
    if (bounds.left == 0 && bounds.right == 0) continue;
    auto* cell = static_cast<CControlUI*>(items_[i]);
    RECT pos = cell->GetPos();
    pos.left = bounds.left;
    pos.right = bounds.right;
    // The cell keeps its own top and bottom. The placing stops as soon as PlaceChild reports
    // false.
    if (!PlaceChild(cell, pos, false)) return;
  }
}

// The background is painted first, so the base's painting of the children lands on top of it.
bool CListContainerElementUI::DoPaint(HDC dc, const RECT& paint, CControlUI* stop) {
  DrawItemBk(dc, item_rect_);
  return CHorizontalLayoutUI::DoPaint(dc, paint, stop);
}

void CListContainerElementUI::DrawItemText(HDC dc, const RECT& rect) {
  DrawLabelText(this, dc, rect, owner_, button_state_, selected_);
}

void CListContainerElementUI::DrawItemBk(HDC dc, const RECT& rect) {
  if (!owner_) return;
  PaintRowBackground(this, dc, rect, *owner_->GetListInfo(), GetIndex(), selected_, button_state_,
                     true);
}

}  // namespace Vellum
