#include "vellum/controls/combo/combo.h"

#include "vellum/controls/combo/combo_wnd.h"
#include "vellum/controls/list/list_row_join.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/render/render_engine.h"

namespace Vellum {
namespace {

bool Contains(const wchar_t* value, const wchar_t* word) { return wcsstr(value, word) != nullptr; }

IListItemUI* AsRow(CControlUI* control) {
  return control ? static_cast<IListItemUI*>(control->GetInterface(L"ListItem")) : nullptr;
}

// A row leaving the combo leaves unselected: a kept flag would paint it selected in its next
// owner and make its Select there a no-op the owner never hears of. And it must not call the combo
// it left, which may go first.
void LetRowGo(CControlUI* control, IListOwnerUI* combo) {
  IListItemUI* row = AsRow(control);
  if (row == nullptr) return;
  if (row->IsSelected()) row->SelectMulti(false);
  if (row->GetOwner() == combo) row->SetOwner(nullptr);
}

}  // namespace

CComboUI::CComboUI() {
  // Rows of a combo centre their text vertically but may wrap it.
  list_info_.text_style = DT_VCENTER;
}

CComboUI::~CComboUI() {
  // The rows die with this container; an open drop-down must give them back and stop talking to
  // the combo before that.
  CloseDropDownNow();
  // Rows the container does not delete outlive the combo: they leave it as removed rows do.
  if (!auto_destroy_) {
    for (int i = 0; i < GetCount(); ++i) LetRowGo(GetItemAt(i), this);
  }
}

void CComboUI::CloseDropDownNow() {
  CComboWnd* drop_down = drop_down_;
  if (drop_down == nullptr) return;
  // The rows going home may run the application's code, which may close the drop-down again
  // (taking the combo out of its window) or destroy it with its owner window: this closing knows
  // it has begun, and touches the window object only while it exists.
  drop_down_ = nullptr;
  CPaintManagerWatchUI window(&drop_down->GetManager());
  drop_down->ReturnRows(false);
  if (window.IsDeleted()) return;
  drop_down->Detach();
  if (window.IsAlive()) ::DestroyWindow(drop_down->GetHWND());
}

void CComboUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  if (manager != manager_ && drop_down_ != nullptr) {
    // The rows going home run their size handlers, which may delete this combo or give it
    // another place: that placement holds.
    CControlWatchUI self(this);
    const unsigned placement = placements_;
    CloseDropDownNow();
    if (!self.IsAlive() || placements_ != placement) return;
    button_state_ &= ~UICOMBO_STATE_PUSHED;
  }
  CContainerUI::SetManager(manager, parent, init);
}

CControlUI* CComboUI::CreateControl() { return new CComboUI(); }

const wchar_t* CComboUI::GetClass() const { return L"ComboUI"; }

LPVOID CComboUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"Combo") == 0) return static_cast<CComboUI*>(this);
  if (name && _wcsicmp(name, L"IListOwner") == 0) return static_cast<IListOwnerUI*>(this);
  return CContainerUI::GetInterface(name);
}

UINT CComboUI::GetControlFlags() const { return UIFLAG_TABSTOP | UIFLAG_SETCURSOR; }

CUIString CComboUI::GetText() const {
  if (cur_sel_ < 0) return CContainerUI::GetText();
  CControlUI* row = GetItemAt(cur_sel_);
  return row ? row->GetText() : CContainerUI::GetText();
}

bool CComboUI::Activate() {
  if (!CControlUI::Activate()) return false;
  // The handlers of either notification may remove or delete the combo.
  CControlWatchUI watch(this);
  if (manager_) manager_->SendNotify(this, L"predropdown");
  if (watch.HasLeft()) return false;
  if (drop_down_) return true;
  drop_down_ = new CComboWnd();
  // The rows' init handlers run while the window is made, and may remove or delete the combo.
  if (!drop_down_->Init(this)) {
    // Init deletes the object when its window could not be made or closed meanwhile.
    if (!watch.IsAlive()) return false;
    drop_down_ = nullptr;
    return !watch.HasLeft();
  }
  if (watch.HasLeft()) return false;
  if (manager_) manager_->SendNotify(this, L"dropdown");
  if (watch.HasLeft()) return false;
  Invalidate();
  return true;
}

void CComboUI::OnDropDownGone() {
  drop_down_ = nullptr;
  button_state_ &= ~UICOMBO_STATE_PUSHED;
  Invalidate();
}

void CComboUI::SetEnabled(bool enable) {
  CContainerUI::SetEnabled(enable);
  if (!IsEnabled()) button_state_ = 0;
}

void CComboUI::SetPos(RECT rect, bool invalidate) {
  if (::EqualRect(&rect, &item_rect_)) return;
  if (drop_down_) drop_down_->Close(1);
  // Rows are laid out only in the drop-down, never inside the combo.
  const RECT empty{0, 0, 0, 0};
  for (int i = 0; i < GetCount(); ++i) {
    if (!PlaceChild(GetItemAt(i), empty, false)) return;
  }
  CControlUI::SetPos(rect, invalidate);
}

void CComboUI::Move(SIZE offset, bool invalidate) { CControlUI::Move(offset, invalidate); }

SIZE CComboUI::EstimateSize(SIZE available) {
  if (GetFixedHeight() != 0 || !manager_) return CControlUI::EstimateSize(available);
  return SIZE{GetFixedWidth(), manager_->GetDefaultFontInfo()->tm.tmHeight + 12};
}

bool CComboUI::DoPaint(HDC dc, const RECT& paint, CControlUI* stop) {
  return CControlUI::DoPaint(dc, paint, stop);
}

// ---- Rows -------------------------------------------------------------------------------------------

int CComboUI::GetListType() { return UILIST_TYPE_COMBO; }
TListDisplayInfo* CComboUI::GetListInfo() { return &list_info_; }
int CComboUI::GetCurSel() const { return cur_sel_; }
bool CComboUI::SelectMultiItem(int index, bool take_focus) { return SelectItem(index, take_focus); }
bool CComboUI::UnSelectItem(int /*index*/, bool /*others*/) { return false; }

void CComboUI::RenumberRows(int first) {
  for (int i = first; i < GetCount(); ++i) {
    if (IListItemUI* row = AsRow(GetItemAt(i))) row->SetIndex(i);
  }
}

bool CComboUI::Add(CControlUI* control) {
  // The row's "init" handlers may take it elsewhere or delete the combo.
  if (!JoinListRow(this, control, AsRow(control), GetCount(),
                   [&] { return CContainerUI::Add(control); })) {
    return false;
  }
  if (drop_down_) drop_down_->JoinRow(control, GetCount() - 1);
  return true;
}

bool CComboUI::AddAt(CControlUI* control, int index) {
  // A place outside the rows is refused before the row is touched.
  if (index < 0 || index > GetCount()) return false;
  if (!JoinListRow(this, control, AsRow(control), index,
                   [&] { return CContainerUI::AddAt(control, index); })) {
    return false;
  }
  RenumberRows(index + 1);
  if (cur_sel_ >= index) ++cur_sel_;
  // Last: the row's init handlers run in the drop-down's window, and may delete the combo.
  if (drop_down_) drop_down_->JoinRow(control, index);
  return true;
}

bool CComboUI::Remove(CControlUI* control) {
  if (GetItemIndex(control) < 0) return false;
  CControlWatchUI watch(this);
  if (drop_down_) {
    // Out of an open drop-down before it is freed. Placed at home again, the row runs its size
    // handlers, which may delete the combo or take the row out themselves.
    CControlWatchUI row(control);
    drop_down_->ReturnRow(control);
    if (!watch.IsAlive()) return false;
    if (!row.IsAlive() || GetItemIndex(control) < 0) return true;
  }
  // Looked up again: the handlers may have added or moved rows.
  const int index = GetItemIndex(control);
  LetRowGo(control, this);
  // The choice follows the rows before the row is deleted: its "destroy" handlers may remove or
  // add other rows, which must find the choice in step with the rows.
  const bool was_selected = index == cur_sel_;
  if (was_selected) {
    cur_sel_ = -1;
  } else if (index < cur_sel_) {
    --cur_sel_;
  }
  // A row deleted at once runs its "destroy" handlers, which may delete the combo.
  if (!CContainerUI::Remove(control)) return false;
  if (!watch.IsAlive()) return true;
  RenumberRows(index);
  // Unless a handler chose a row meanwhile.
  if (was_selected && cur_sel_ < 0) SelectItem(FindSelectable(index, false), false);
  return true;
}

// The container's RemoveAt goes through Remove, which keeps the rows and the selection in step.
bool CComboUI::RemoveAt(int index) {
  CControlUI* control = GetItemAt(index);
  return control && Remove(control);
}

void CComboUI::RemoveAll() {
  if (!ReturnLentRows()) return;
  cur_sel_ = -1;
  for (int i = 0; i < GetCount(); ++i) LetRowGo(GetItemAt(i), this);
  CContainerUI::RemoveAll();
}

bool CComboUI::ReturnLentRows() {
  CControlWatchUI watch(this);
  // Each row placed at home runs its size handlers, which may delete the combo or add, remove or
  // move rows: after a change the rows are looked through again from the end, so that none the
  // drop-down still shows is freed under it.
  for (int i = GetCount() - 1; i >= 0 && drop_down_ != nullptr;) {
    CControlUI* row = GetItemAt(i);
    if (row->GetParent() == this) {
      --i;
      continue;
    }
    const int count = GetCount();
    drop_down_->ReturnRow(row);
    if (!watch.IsAlive()) return false;
    i = (GetCount() == count && GetItemAt(i) == row) ? i - 1 : GetCount() - 1;
  }
  return true;
}

bool CComboUI::SetItemIndex(CControlUI* control, int index) {
  const int old_index = GetItemIndex(control);
  if (old_index < 0 || old_index == index) return old_index >= 0;
  const int selected = cur_sel_;
  CControlUI* selected_row = GetItemAt(selected);
  if (!CContainerUI::SetItemIndex(control, index)) return false;
  if (drop_down_) drop_down_->MoveRow(control, index);
  RenumberRows(old_index < index ? old_index : index);
  if (selected_row) cur_sel_ = GetItemIndex(selected_row);
  return true;
}

bool CComboUI::SelectItem(int index, bool take_focus) {
  if (index == cur_sel_) return true;
  const int previous = cur_sel_;
  if (cur_sel_ >= 0) {
    IListItemUI* row = AsRow(GetItemAt(cur_sel_));
    if (!row) return false;
    row->Select(false);
    cur_sel_ = -1;
  }
  if (index < 0 || GetCount() == 0) return false;
  if (index >= GetCount()) index = GetCount() - 1;
  CControlUI* control = GetItemAt(index);
  IListItemUI* row = AsRow(control);
  if (!row || !control->IsEnabled()) return false;
  cur_sel_ = index;
  CControlWatchUI watch(this);
  CControlWatchUI row_watch(control);
  if (drop_down_ || take_focus) control->SetFocus();
  // The focus handlers may have removed the combo or the row, changed the rows, or chosen another
  // row: this selection stands only while the row is still the chosen one, wherever it is now.
  if (watch.HasLeft()) return false;
  const int now = row_watch.IsAlive() ? GetItemIndex(control) : -1;
  if (now < 0 || cur_sel_ != now) return false;
  index = now;
  row->Select(true);
  if (watch.HasLeft()) return false;
  NotifyItemSelect(index, previous);
  if (watch.HasLeft()) return false;
  Invalidate();
  return true;
}

void CComboUI::NotifyItemSelect(int index, int previous) {
  if (manager_) manager_->SendNotify(this, L"itemselect", index, previous);
}

// ---- Events -----------------------------------------------------------------------------------------

void CComboUI::DoEvent(TUIEvent& event) {
  if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
    if (parent_) {
      parent_->DoEvent(event);
    } else {
      CContainerUI::DoEvent(event);
    }
    return;
  }
  switch (event.type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      Invalidate();
      break;
    case UIEVENT_BUTTONDOWN:
      if (IsEnabled()) {
        // The drop-down's handlers may delete the combo, move it or end its window; and a
        // drop-down they closed again, or that could not open, leaves nothing pushed.
        CControlWatchUI watch(this);
        Activate();
        if (watch.HasLeft()) return;
        button_state_ |= UICOMBO_STATE_PRESSED;
        if (drop_down_) button_state_ |= UICOMBO_STATE_PUSHED;
      }
      return;
    case UIEVENT_BUTTONUP:
      if (button_state_ & UICOMBO_STATE_PRESSED) {
        button_state_ &= ~UICOMBO_STATE_PRESSED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_CONTEXTMENU:
      return;
    case UIEVENT_KEYDOWN:
      if (!IsKeyboardEnabled()) break;
      switch (event.key_char) {
        case VK_UP:
        case VK_PRIOR:
          SelectItem(FindSelectable(cur_sel_ - 1, false), false);
          return;
        case VK_DOWN:
        case VK_NEXT:
          SelectItem(FindSelectable(cur_sel_ + 1, true), false);
          return;
        case VK_HOME:
          SelectItem(FindSelectable(0, false), false);
          return;
        case VK_END:
          SelectItem(FindSelectable(GetCount() - 1, true), false);
          return;
        case VK_F4:
          Activate();
          return;
        default:
          break;
      }
      break;
    case UIEVENT_SCROLLWHEEL:
      if (!scroll_select_) return;
      if (LOWORD(event.wParam) == 1) {
        SelectItem(FindSelectable(cur_sel_ + 1, true), false);
      } else {
        SelectItem(FindSelectable(cur_sel_ - 1, false), false);
      }
      return;
    case UIEVENT_MOUSEENTER:
      if (::PtInRect(&item_rect_, event.mouse_point)) {
        button_state_ |= UICOMBO_STATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      if (button_state_ & UICOMBO_STATE_HOT) {
        button_state_ &= ~UICOMBO_STATE_HOT;
        Invalidate();
      }
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

// ---- Painting ---------------------------------------------------------------------------------------

void CComboUI::ResolveDefaultColors() {
  if (!manager_) return;
  if (text_color_ == 0) text_color_ = manager_->GetDefaultFontColor();
  if (disabled_text_color_ == 0) disabled_text_color_ = manager_->GetDefaultDisabledColor();
}

RECT CComboUI::GetTextRect() const {
  const RECT padding = ScaleValue(text_padding_);
  RECT rect = item_rect_;
  rect.left += padding.left;
  rect.top += padding.top;
  rect.right -= padding.right;
  rect.bottom -= padding.bottom;
  return rect;
}

void CComboUI::PaintStatusImage(HDC dc) {
  if (IsFocused()) {
    button_state_ |= UICOMBO_STATE_FOCUSED;
  } else {
    button_state_ &= ~UICOMBO_STATE_FOCUSED;
  }
  if (!IsEnabled()) {
    button_state_ |= UICOMBO_STATE_DISABLED;
  } else {
    button_state_ &= ~UICOMBO_STATE_DISABLED;
  }
  const CUIString* state_image = nullptr;
  if (button_state_ & UICOMBO_STATE_DISABLED) {
    state_image = &disabled_image_;
  } else if (button_state_ & UICOMBO_STATE_PUSHED) {
    state_image = &pushed_image_;
  } else if (button_state_ & UICOMBO_STATE_HOT) {
    state_image = &hot_image_;
  } else if (button_state_ & UICOMBO_STATE_FOCUSED) {
    state_image = &focused_image_;
  }
  if (state_image && !state_image->IsEmpty() && DrawImage(dc, state_image->GetData())) return;
  if (!normal_image_.IsEmpty()) DrawImage(dc, normal_image_.GetData());
}

void CComboUI::PaintText(HDC dc) {
  ResolveDefaultColors();
  RECT rect = GetTextRect();
  const CUIString text = GetText();
  const DWORD color = IsEnabled() ? text_color_ : disabled_text_color_;
  if (show_html_) {
    int links = 0;
    CRenderUI::DrawHtmlText(dc, manager_, rect, text.GetData(), color, nullptr, nullptr, links,
                            font_, text_style_);
  } else {
    CRenderUI::DrawText(dc, manager_, rect, text.GetData(), color, font_, text_style_);
  }
}

// ---- Attributes -------------------------------------------------------------------------------------

void CComboUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return;
  if (!value) value = L"";
  TListDisplayInfo& info = list_info_;
  auto is = [name](const wchar_t* attribute) { return _wcsicmp(name, attribute) == 0; };
  auto colour = [this, value](DWORD* field) {
    *field = ParseAttributeColor(value, false);
    Invalidate();
  };
  auto image = [this, value](CUIString* field) {
    *field = value;
    Invalidate();
  };
  auto repainting_flag = [this, value](bool* field) {
    const bool on = ParseAttributeBool(value);
    if (on == *field) return;
    *field = on;
    Invalidate();
  };

  if (is(L"align")) {
    if (Contains(value, L"left")) text_style_ &= ~(DT_CENTER | DT_RIGHT | DT_SINGLELINE);
    if (Contains(value, L"center")) {
      text_style_ |= DT_CENTER;
      text_style_ &= ~DT_RIGHT;
    }
    if (Contains(value, L"right")) {
      text_style_ |= DT_RIGHT;
      text_style_ &= ~(DT_CENTER | DT_SINGLELINE);
    }
  } else if (is(L"valign")) {
    if (Contains(value, L"top")) {
      text_style_ &= ~(DT_VCENTER | DT_BOTTOM);
      text_style_ |= DT_SINGLELINE;
    }
    if (Contains(value, L"vcenter")) {
      text_style_ &= ~DT_BOTTOM;
      text_style_ |= DT_VCENTER | DT_SINGLELINE;
    }
    if (Contains(value, L"bottom")) {
      text_style_ &= ~DT_VCENTER;
      text_style_ |= DT_BOTTOM | DT_SINGLELINE;
    }
  } else if (is(L"endellipsis")) {
    if (ParseAttributeBool(value)) {
      text_style_ |= DT_END_ELLIPSIS;
    } else {
      text_style_ &= ~static_cast<UINT>(DT_END_ELLIPSIS);
    }
  } else if (is(L"wordbreak")) {
    if (ParseAttributeBool(value)) {
      text_style_ &= ~DT_SINGLELINE;
      text_style_ |= DT_WORDBREAK | DT_EDITCONTROL;
    } else {
      text_style_ &= ~(DT_WORDBREAK | DT_EDITCONTROL);
      text_style_ |= DT_SINGLELINE;
    }
  } else if (is(L"font")) {
    font_ = ParseAttributeInt(value);
    Invalidate();
  } else if (is(L"textcolor")) {
    colour(&text_color_);
  } else if (is(L"disabledtextcolor")) {
    colour(&disabled_text_color_);
  } else if (is(L"textpadding")) {
    text_padding_ = ParseAttributeRectIn(value, -kMaxPaddingExtent, kMaxPaddingExtent);
    Invalidate();
  } else if (is(L"showhtml")) {
    repainting_flag(&show_html_);
  } else if (is(L"showshadow")) {
    repainting_flag(&show_shadow_);
  } else if (is(L"normalimage")) {
    image(&normal_image_);
  } else if (is(L"hotimage")) {
    image(&hot_image_);
  } else if (is(L"pushedimage")) {
    image(&pushed_image_);
  } else if (is(L"focusedimage")) {
    image(&focused_image_);
  } else if (is(L"disabledimage")) {
    image(&disabled_image_);
  } else if (is(L"scrollselect")) {
    scroll_select_ = ParseAttributeBool(value);
  } else if (is(L"dropbox")) {
    drop_box_attributes_ = value;
  } else if (is(L"dropboxsize")) {
    drop_box_size_ = ParseAttributeSizeIn(value, -kMaxControlExtent, kMaxControlExtent);
  } else if (is(L"dropboxinset")) {
    drop_box_inset_ = ParseAttributeRectIn(value, -kMaxPaddingExtent, kMaxPaddingExtent);
  } else if (is(L"itemfont")) {
    info.font = ParseAttributeInt(value);
  } else if (is(L"itemalign")) {
    if (Contains(value, L"left")) info.text_style &= ~(DT_CENTER | DT_RIGHT);
    if (Contains(value, L"center")) {
      info.text_style |= DT_CENTER;
      info.text_style &= ~DT_RIGHT;
    }
    if (Contains(value, L"right")) {
      info.text_style |= DT_RIGHT;
      info.text_style &= ~DT_CENTER;
    }
  } else if (is(L"itemvalign")) {
    if (Contains(value, L"top")) info.text_style &= ~(DT_VCENTER | DT_BOTTOM);
    if (Contains(value, L"vcenter")) {
      info.text_style &= ~(DT_BOTTOM | DT_WORDBREAK);
      info.text_style |= DT_VCENTER | DT_SINGLELINE;
    }
    if (Contains(value, L"bottom")) {
      info.text_style |= DT_BOTTOM;
      info.text_style &= ~DT_VCENTER;
    }
  } else if (is(L"itemendellipsis")) {
    if (ParseAttributeBool(value)) {
      info.text_style |= DT_END_ELLIPSIS;
    } else {
      info.text_style &= ~static_cast<UINT>(DT_END_ELLIPSIS);
    }
  } else if (is(L"itemtextpadding")) {
    info.text_padding = ParseAttributeRectIn(value, -kMaxPaddingExtent, kMaxPaddingExtent);
    NeedUpdate();
  } else if (is(L"itemtextcolor")) {
    colour(&info.text_color);
  } else if (is(L"itembkcolor")) {
    colour(&info.bk_color);
  } else if (is(L"itembkimage")) {
    image(&info.bk_image);
  } else if (is(L"itemaltbk")) {
    info.alternate_bk = ParseAttributeBool(value);
  } else if (is(L"itemselectedtextcolor")) {
    colour(&info.selected_text_color);
  } else if (is(L"itemselectedbkcolor")) {
    colour(&info.selected_bk_color);
  } else if (is(L"itemselectedimage")) {
    image(&info.selected_image);
  } else if (is(L"itemhottextcolor")) {
    colour(&info.hot_text_color);
  } else if (is(L"itemhotbkcolor")) {
    colour(&info.hot_bk_color);
  } else if (is(L"itemhotimage")) {
    image(&info.hot_image);
  } else if (is(L"itemdisabledtextcolor")) {
    colour(&info.disabled_text_color);
  } else if (is(L"itemdisabledbkcolor")) {
    colour(&info.disabled_bk_color);
  } else if (is(L"itemdisabledimage")) {
    image(&info.disabled_image);
  } else if (is(L"itemlinecolor")) {
    colour(&info.line_color);
  } else if (is(L"itemshowhtml")) {
    info.show_html = ParseAttributeBool(value);
    Invalidate();
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

}  // namespace Vellum
