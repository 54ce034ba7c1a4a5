/*
 * Option buttons and check boxes that hold a selected state, kept in selected_ and mirrored in the
 * UISTATE_SELECTED bit of button_state_. A grouped option is registered under its group name with
 * its window's paint manager when it joins the window or when its group changes, and it is removed
 * again on destruction. Selecting a grouped option unselects the other selected members found
 * through the paint managers; for COptionUI, members with the same non-empty group type are left
 * selected. Notify handlers may delete the control or take it out of its window, so after each
 * callout a CControlWatchUI check stops further work. Group and image names live in option_texts_,
 * a block created by the first Store.
 */
#include "vellum/core/base_controls/option.h"

#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/render/render_engine.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/base/ui_ptr_array.h"

namespace Vellum {
COptionUI::COptionUI() = default;

COptionUI::~COptionUI() {
  const wchar_t* group = GetGroup();
  // The manager's group list must not keep this option after it is destroyed.
  if (group[0] != L'\0' && manager_) manager_->RemoveOptionGroup(group, this);
}

CControlUI* COptionUI::CreateControl() { return new COptionUI(); }

const wchar_t* COptionUI::GetClass() const { return L"OptionUI"; }

LPVOID COptionUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"Option") == 0) return this;
  return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // The init handlers may delete the option or take it out of the window it joins.
  CControlWatchUI watch(this);
  CButtonUI::SetManager(manager, parent, init);
  // Stop if the option was deleted, or moved to another manager, while the base call ran.
  if (!watch.IsAlive() || manager_ != manager) return;
  const wchar_t* group = GetGroup();
  // Registering only on init means a group set before the option joins a window is registered
  // here, once.
  if (init && group[0] != L'\0' && manager_) manager_->AddOptionGroup(group, this);
}

const wchar_t* COptionUI::GetGroup() const {
  return option_texts_.Get(&TOptionTexts::group_name).GetData();
}

void COptionUI::SetGroup(const wchar_t* name) {
  const CUIString& old_group = option_texts_.Get(&TOptionTexts::group_name);
  // A null name clears the group; clearing an empty group, or setting the same name again, does
  // nothing.
  if (name == nullptr) {
    if (old_group.IsEmpty()) return;
  } else if (old_group == name) {
    return;
  }
  // old_group refers into the block that Store overwrites, so the option must leave its old group
  // before the new name is stored.
  if (!old_group.IsEmpty() && manager_) manager_->RemoveOptionGroup(old_group.GetData(), this);
  option_texts_.Store(&TOptionTexts::group_name, name);
  // Read again: the first group makes the block the name now lives in.
  const wchar_t* group = GetGroup();
  if (group[0] != L'\0' && manager_) manager_->AddOptionGroup(group, this);
  Selected(selected_, true);
}

const wchar_t* COptionUI::GetGroupType() const {
  return option_texts_.Get(&TOptionTexts::group_type).GetData();
}

void COptionUI::SetGroupType(const wchar_t* type) {
  option_texts_.Store(&TOptionTexts::group_type, type);
}

bool COptionUI::Activate() {
  if (!CButtonUI::Activate()) return false;
  CControlWatchUI watch(this);
  // An ungrouped option toggles, while a grouped option only becomes selected, so clicking a
  // selected option keeps it selected.
  Selected(GetGroup()[0] == L'\0' ? !selected_ : true, true);
  // Returns false when the watch reports that the option has left, and then skips the repaint.
  if (watch.HasLeft()) return false;
  Invalidate();
  return true;
}

void COptionUI::Selected(bool selected, bool notify) {
  // No change means no notification, so selecting twice sends one selectchanged.
  if (selected_ == selected) return;
  selected_ = selected;
  if (selected_) {
    button_state_ |= UISTATE_SELECTED;
  } else {
    button_state_ &= ~UISTATE_SELECTED;
  }
  if (manager_) {
    CControlWatchUI watch(this);
    // The names are copied so they stay valid if handlers run while peers are unselected and
    // change this option's texts.
    const CUIString group_name = GetGroup();
    // Only selecting makes the group exclusive; unselecting a member leaves the others alone.
    if (!group_name.IsEmpty() && selected_) {
      const CUIString group_type = option_texts_.Get(&TOptionTexts::group_type);
      // If this option is gone after its peers were unselected, it neither notifies nor repaints.
      if (!UnselectOthersInGroup(group_name, &group_type, notify)) return;
    }
    // Each unselected peer has already sent its own selectchanged, so a handler here sees the
    // group with this option selected.
    if (notify) manager_->SendNotify(this, L"selectchanged", 0, 0, false);
    if (watch.HasLeft()) return;
  }
  Invalidate();
}

// Returns false only when the option has left during a peer's handlers. Because handlers may
// change the groups, the search starts again after each unselect instead of walking a list.
bool COptionUI::UnselectOthersInGroup(const CUIString& group_name, const CUIString* exclusive_type,
                                      bool notify) {
  CControlWatchUI watch(this);
  // The selected member to unselect next, in any window that lists this option in the group: an
  // option lent to a pop-up (a combo's row, a sub-menu's item) is a member both there and in the
  // window it was lent from, whose members the pop-up does not show.
  auto selected_peer = [&]() -> COptionUI* {
    auto peer_in = [&](CPaintManagerUI* manager) -> COptionUI* {
      const CUIPtrArray* group = manager->GetOptionGroup(group_name.GetData());
      // The option's own window is searched by group name alone; any other window is searched only
      // if its group lists this option.
      if (group == nullptr || (manager != manager_ && group->Find(this) < 0)) return nullptr;
      for (int i = 0; i < group->GetSize(); ++i) {
        auto* member = static_cast<COptionUI*>(group->GetAt(i));
        if (member == this || !member->IsSelected()) continue;
        // Members sharing this option's non-empty group type may be selected together.
        if (exclusive_type != nullptr && !exclusive_type->IsEmpty() &&
            exclusive_type->CompareNoCase(member->GetGroupType()) == 0) {
          continue;
        }
        return member;
      }
      return nullptr;
    };
    if (manager_ == nullptr) return nullptr;
    // Peers are sought in the option's own window first, then in the other managers in list order.
    if (COptionUI* peer = peer_in(manager_)) return peer;
    const CUIPtrArray& managers = CPaintManagerUI::GetPaintManagers();
    for (int i = 0; i < managers.GetSize(); ++i) {
      auto* manager = static_cast<CPaintManagerUI*>(managers[i]);
      if (manager == manager_) continue;
      if (COptionUI* peer = peer_in(manager)) return peer;
    }
    return nullptr;
  };
  // A handler that selects members again cannot keep this going for ever.
  const CUIPtrArray* own = manager_ ? manager_->GetOptionGroup(group_name.GetData()) : nullptr;
  // Each pass unselects one peer. Example: 3 members in the own group plus a pop-up group of 2
  // that lists this option allows at most 5 unselects, even if handlers select members again.
  int passes = own ? own->GetSize() : 0;
  const CUIPtrArray& managers = CPaintManagerUI::GetPaintManagers();
  for (int i = 0; i < managers.GetSize(); ++i) {
    auto* manager = static_cast<CPaintManagerUI*>(managers[i]);
    if (manager == manager_) continue;
    const CUIPtrArray* group = manager->GetOptionGroup(group_name.GetData());
    if (group != nullptr && group->Find(this) >= 0) passes += group->GetSize();
  }
  while (passes-- > 0) {
    COptionUI* next = selected_peer();
    if (next == nullptr) break;
    // Unselecting skips the group branch in Selected, so this call does not unselect further
    // peers.
    next->Selected(false, notify);
    if (watch.HasLeft()) return false;
  }
  return true;
}

const wchar_t* COptionUI::GetSelectedStateImage() const {
  return option_texts_.Get(&TOptionTexts::selected_state_image).GetData();
}
// Each image setter repaints so the new image shows at once.
void COptionUI::SetSelectedStateImage(const wchar_t* image) {
  option_texts_.Store(&TOptionTexts::selected_state_image, image);
  Invalidate();
}
const wchar_t* COptionUI::GetSelectedImage() const {
  return option_texts_.Get(&TOptionTexts::selected_image).GetData();
}
void COptionUI::SetSelectedImage(const wchar_t* image) {
  option_texts_.Store(&TOptionTexts::selected_image, image);
  Invalidate();
}
const wchar_t* COptionUI::GetSelectedHotImage() const {
  return option_texts_.Get(&TOptionTexts::selected_hot_image).GetData();
}
void COptionUI::SetSelectedHotImage(const wchar_t* image) {
  option_texts_.Store(&TOptionTexts::selected_hot_image, image);
  Invalidate();
}
const wchar_t* COptionUI::GetSelectedPushedImage() const {
  return option_texts_.Get(&TOptionTexts::selected_pushed_image).GetData();
}
void COptionUI::SetSelectedPushedImage(const wchar_t* image) {
  option_texts_.Store(&TOptionTexts::selected_pushed_image, image);
  Invalidate();
}
const wchar_t* COptionUI::GetSelectedForeImage() const {
  return option_texts_.Get(&TOptionTexts::selected_fore_image).GetData();
}
void COptionUI::SetSelectedForeImage(const wchar_t* image) {
  option_texts_.Store(&TOptionTexts::selected_fore_image, image);
  Invalidate();
}
void COptionUI::SetSelectedStateCount(int count) {
  selected_state_count_ = count;
  Invalidate();
}
void COptionUI::SetSelectedFont(int index) {
  selected_font_ = index;
  Invalidate();
}

void COptionUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (_wcsicmp(name, L"group") == 0) {
    SetGroup(value);
  } else if (_wcsicmp(name, L"grouptype") == 0) {
    SetGroupType(value);
  } else if (_wcsicmp(name, L"selected") == 0) {
    // Selection from markup sends selectchanged and unselects grouped peers like a click.
    Selected(ParseAttributeBool(value), true);
  } else if (_wcsicmp(name, L"selectedimage") == 0) {
    SetSelectedImage(value);
  } else if (_wcsicmp(name, L"selectedhotimage") == 0) {
    SetSelectedHotImage(value);
  } else if (_wcsicmp(name, L"selectedpushedimage") == 0) {
    SetSelectedPushedImage(value);
  } else if (_wcsicmp(name, L"selectedforeimage") == 0) {
    SetSelectedForeImage(value);
  } else if (_wcsicmp(name, L"selectedstateimage") == 0) {
    SetSelectedStateImage(value);
  } else if (_wcsicmp(name, L"selectedstatecount") == 0) {
    SetSelectedStateCount(ParseAttributeInt(value));
  } else if (_wcsicmp(name, L"selectedbkcolor") == 0) {
    SetSelectedBkColor(ParseAttributeColor(value, false));
  } else if (_wcsicmp(name, L"selectedtextcolor") == 0) {
    SetSelectedTextColor(ParseAttributeColor(value, false));
  } else if (_wcsicmp(name, L"selectedfont") == 0) {
    SetSelectedFont(ParseAttributeInt(value));
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void COptionUI::PaintBkColor(HDC dc) {
  // A selected option with selected_bk_color_ 0 draws no background at all, not the button's.
  if (!selected_) {
    CButtonUI::PaintBkColor(dc);
    return;
  }
  if (selected_bk_color_ != 0) {
    CRenderUI::DrawColor(dc, paint_rect_, GetAdjustColor(selected_bk_color_));
  }
}

void COptionUI::PaintStatusImage(HDC dc) {
  // Unselected or disabled options use the button's images.
  if (!selected_ || !IsEnabled()) {
    CButtonUI::PaintStatusImage(dc);
    return;
  }
  // Without the block the selected look has no image to draw.
  TOptionTexts* found = option_texts_.Find();
  if (!found) return;
  TOptionTexts& texts = *found;
  // The selected look has no disabled frame: a disabled option paints the button's images.
  CutStateImages(texts.selected_state_image, selected_state_count_, true, texts.selected_image,
                 texts.selected_hot_image, texts.selected_pushed_image, nullptr);
  // The pushed image comes before the hot one. If the chosen image is empty or fails to draw, the
  // plain selected image is drawn instead.
  if ((button_state_ & UISTATE_PUSHED) != 0 && !texts.selected_pushed_image.IsEmpty()) {
    if (DrawImage(dc, texts.selected_pushed_image.GetData())) return;
  } else if ((button_state_ & UISTATE_HOT) != 0 && !texts.selected_hot_image.IsEmpty()) {
    if (DrawImage(dc, texts.selected_hot_image.GetData())) return;
  }
  if (!texts.selected_image.IsEmpty()) DrawImage(dc, texts.selected_image.GetData());
}

void COptionUI::PaintForeImage(HDC dc) {
  const wchar_t* selected_fore = GetSelectedForeImage();
  // The button's fore image is drawn when the option is unselected or the selected fore image is
  // empty or fails to draw.
  if (selected_ && selected_fore[0] != L'\0' && DrawImage(dc, selected_fore)) return;
  CButtonUI::PaintForeImage(dc);
}

void COptionUI::PaintText(HDC dc) {
  // The state bit is tested here; Selected keeps it equal to selected_.
  if ((button_state_ & UISTATE_SELECTED) == 0) {
    CButtonUI::PaintText(dc);
    return;
  }
  ResolveDefaultColors();
  const CUIString text = GetText();
  if (text.IsEmpty()) return;
  const RECT rect = GetTextRect();
  // A selected colour of 0 and a selected font of -1 fall back to the label's values; a disabled
  // selected option still uses the disabled colour.
  const DWORD enabled_colour = selected_text_color_ != 0 ? selected_text_color_ : text_color_;
  const int font = selected_font_ != -1 ? selected_font_ : font_;
  DrawLabelText(dc, rect, text, IsEnabled() ? enabled_colour : disabled_text_color_, font);
}

// ---- Check box ------------------------------------------------------------------------------------

CCheckBoxUI::CCheckBoxUI() = default;
CCheckBoxUI::~CCheckBoxUI() = default;

CControlUI* CCheckBoxUI::CreateControl() { return new CCheckBoxUI(); }

const wchar_t* CCheckBoxUI::GetClass() const { return L"CheckBoxUI"; }

LPVOID CCheckBoxUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"CheckBox") == 0) return this;
  return COptionUI::GetInterface(name);
}

void CCheckBoxUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // The attribute is passed on to COptionUI::SetAttribute as well.
  if (_wcsicmp(name, L"EnableAutoCheck") == 0) SetAutoCheck(ParseAttributeBool(value));
  COptionUI::SetAttribute(name, value);
}

void CCheckBoxUI::DoEvent(TUIEvent& event) {
  // With the mouse disabled, mouse events go to the parent, or to the button handler when there is
  // no parent.
  if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
    if (parent_) {
      parent_->DoEvent(event);
    } else {
      CButtonUI::DoEvent(event);
    }
    return;
  }
  // Checking happens on button down and double click. The event is consumed even when the point is
  // outside the control or the box is disabled.
  if (auto_check_ && (event.type == UIEVENT_BUTTONDOWN || event.type == UIEVENT_DBLCLICK)) {
    if (::PtInRect(&item_rect_, event.mouse_point) && IsEnabled()) {
      CControlWatchUI watch(this);
      // Selected sends selectchanged first; checkclick follows only if the box is still present.
      Selected(!selected_, true);
      if (watch.HasLeft()) return;
      if (manager_) manager_->SendNotify(this, L"checkclick", 0, 0, false);
      if (watch.HasLeft()) return;
      Invalidate();
    }
    return;
  }
  CButtonUI::DoEvent(event);
}

// Unlike COptionUI, a check box in a group unselects every selected member whatever its type, and
// unchecking it only repaints, without notifying.
void CCheckBoxUI::Selected(bool selected, bool notify) {
  if (selected_ == selected) return;
  selected_ = selected;
  if (selected_) {
    button_state_ |= UISTATE_SELECTED;
  } else {
    button_state_ &= ~UISTATE_SELECTED;
  }
  const wchar_t* group_name = GetGroup();
  if (manager_ && group_name[0] != L'\0') {
    if (!selected_) {
      Invalidate();
      return;
    }
    if (!UnselectOthersInGroup(group_name, nullptr, notify)) return;
  }
  if (manager_ && notify) {
    CControlWatchUI watch(this);
    // The first parameter carries the new state, 1 for checked and 0 for unchecked.
    manager_->SendNotify(this, L"selectchanged", selected_ ? 1 : 0, 0, false);
    if (watch.HasLeft()) return;
  }
  Invalidate();
}

}  // namespace Vellum
