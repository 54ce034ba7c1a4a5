/*
 * Implements a column header of an editable list. It combines the shared list header item
 * behaviour kept in core_ with the column's editable, comboable and checkable flags and its own
 * check box. DoEvent lets the box see each mouse event first, with hover following the pointer,
 * and sends "listheaditemchecked". The shared header handler then takes the press, the separator
 * drag and "listheaderclick". Paint draws the shared images and then the box, and moves the title
 * right by the box's width when the column is checkable.
 */
#include "vellum/controls/list_ex/list_ex_header_item.h"

#include "vellum/core/base/ui_events.h"
#include "vellum/core/layout/container.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_attribute_values.h"

namespace Vellum {
namespace {

// Set as the minimum width in the constructor.
constexpr int kItemMinWidth = 16;

// Matching is by substring, so "left" clears the centre and right bits, while "center" and "right"
// add their bit without clearing the other. For example, "left center" yields DT_CENTER.
UINT ApplyHorizontalAlign(UINT style, const wchar_t* value) {
  if (wcsstr(value, L"left") != nullptr) style &= ~(DT_CENTER | DT_RIGHT);
  if (wcsstr(value, L"center") != nullptr) style |= DT_CENTER;
  if (wcsstr(value, L"right") != nullptr) style |= DT_RIGHT;
  return style;
}

}  // namespace

CListContainerHeaderItemUI::CListContainerHeaderItemUI() { SetMinWidth(kItemMinWidth); }

CControlUI* CListContainerHeaderItemUI::CreateControl() { return new CListContainerHeaderItemUI(); }

const wchar_t* CListContainerHeaderItemUI::GetClass() const { return L"ListContainerHeaderItemUI"; }

LPVOID CListContainerHeaderItemUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"ListContainerHeaderItem") == 0) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

UINT CListContainerHeaderItemUI::GetControlFlags() const {
  // The separator cursor is asked for only when there is a separator to drag and the item is
  // enabled.
  return IsEnabled() && core_.sep_width != 0 ? UIFLAG_SETCURSOR : 0;
}

void CListContainerHeaderItemUI::SetEnabled(bool enable) {
  CHorizontalLayoutUI::SetEnabled(enable);
  // A disabled item drops any hot, pushed, focused or captured state, so it never repaints as
  // pressed.
  if (!IsEnabled()) core_.state = 0;
}

void CListContainerHeaderItemUI::SetManager(CPaintManagerUI* manager, CControlUI* parent,
                                            bool init) {
  // Both the header press or separator drag and the box press are ended, since their release would
  // arrive in the window being left.
  if (manager != manager_) {
    EndListHeaderItemPress(core_);
    check_box_.EndPress();
  }
  CHorizontalLayoutUI::SetManager(manager, parent, init);
}

void CListContainerHeaderItemUI::SetDragable(bool dragable) {
  core_.dragable = dragable;
  // Captured marks a separator drag, which cannot go on once dragging is turned off.
  if (!core_.dragable) core_.state &= ~UISTATE_CAPTURED;
}

void CListContainerHeaderItemUI::SetTextColor(DWORD color) {
  core_.text_color = color;
  Invalidate();
}

void CListContainerHeaderItemUI::SetFont(int font) {
  core_.font = font;
  Invalidate();
}

void CListContainerHeaderItemUI::SetTextStyle(UINT style) {
  core_.text_style = style;
  Invalidate();
}

void CListContainerHeaderItemUI::SetShowHtml(bool show) {
  // An unchanged value skips the repaint.
  if (core_.show_html == show) return;
  core_.show_html = show;
  Invalidate();
}

void CListContainerHeaderItemUI::SetTextPadding(RECT padding) {
  // The padding is held to kMaxPaddingExtent before it is stored.
  core_.text_padding = Bounded(padding, kMaxPaddingExtent);
  Invalidate();
}

void CListContainerHeaderItemUI::SetNormalImage(const wchar_t* image) {
  core_.normal_image = image;
  Invalidate();
}

void CListContainerHeaderItemUI::SetHotImage(const wchar_t* image) {
  core_.hot_image = image;
  Invalidate();
}

void CListContainerHeaderItemUI::SetPushedImage(const wchar_t* image) {
  core_.pushed_image = image;
  Invalidate();
}

void CListContainerHeaderItemUI::SetFocusedImage(const wchar_t* image) {
  core_.focused_image = image;
  Invalidate();
}

void CListContainerHeaderItemUI::SetSepImage(const wchar_t* image) {
  core_.sep_image = image;
  Invalidate();
}

void CListContainerHeaderItemUI::SetColumnCheckable(bool checkable) {
  // Checkable changes both painting and the text's leading space, so any change invalidates.
  if (checkable_ == checkable) return;
  checkable_ = checkable;
  Invalidate();
}

void CListContainerHeaderItemUI::SetCheck(bool checked) {
  // Invalidates only when the flag flips and sends no notification, unlike a click.
  if (check_box_.SetChecked(checked)) Invalidate();
}

RECT CListContainerHeaderItemUI::GetCheckBoxRect() const {
  return ListExCheckBoxRect(*this, check_box_.GetSize());
}

int CListContainerHeaderItemUI::IndexInHeader() const {
  auto* header =
      parent_ ? static_cast<CContainerUI*>(parent_->GetInterface(L"Container")) : nullptr;
  // GetItemIndex takes a non-const item, hence the cast; an item outside a container reports -1.
  return header ? header->GetItemIndex(const_cast<CListContainerHeaderItemUI*>(this)) : -1;
}

void CListContainerHeaderItemUI::DoEvent(TUIEvent& event) {
  // With the mouse disabled, events go to the header, or to the base layout when there is no
  // parent.
  if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
    if (parent_) {
      parent_->DoEvent(event);
    } else {
      CHorizontalLayoutUI::DoEvent(event);
    }
    return;
  }

  // The box sees the event before the header handler, and the event then goes on to the header
  // handling unless the notification removed the item.
  if (checkable_ && IsEnabled() && IsMouseEvent(event.type)) {
    const CListExCheckBox::TResult result =
        check_box_.HandleMouse(event.type, event.mouse_point, GetCheckBoxRect(), true);
    if (result.changed || result.toggled) Invalidate();
    if (result.toggled && manager_) {
      CControlWatchUI watch(this);
      // wParam is the item's index in its header, which can be -1; lParam is 1 for checked and 0
      // for unchecked.
      manager_->SendNotify(this, L"listheaditemchecked", static_cast<WPARAM>(IndexInHeader()),
                           check_box_.IsChecked() ? 1 : 0);
      // The notification handler may delete the item, so members must not be touched after it.
      if (watch.HasLeft()) return;
    }
  }

  // True means the shared handler consumed the event, so the base layout does not see it.
  if (HandleListHeaderItemEvent(*this, core_, event, L"listheaderclick")) return;
  CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerHeaderItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // The order matters: check box names first, then the shared header attributes, then this item's
  // own, and last the layout's.
  if (check_box_.SetAttribute(name, value)) {
    Invalidate();
  } else if (SetListHeaderItemAttribute(*this, name, value)) {
    return;
  } else if (_wcsicmp(name, L"align") == 0) {
    SetTextStyle(ApplyHorizontalAlign(core_.text_style, value));
  } else if (_wcsicmp(name, L"editable") == 0) {
    SetColumnEditable(ParseAttributeBool(value));
  } else if (_wcsicmp(name, L"comboable") == 0) {
    SetColumnComboable(ParseAttributeBool(value));
  } else if (_wcsicmp(name, L"checkable") == 0) {
    SetColumnCheckable(ParseAttributeBool(value));
  } else {
    CHorizontalLayoutUI::SetAttribute(name, value);
  }
}

void CListContainerHeaderItemUI::PaintStatusImage(HDC dc) {
  PaintListHeaderItemImages(*this, dc, core_);
  // The box is drawn after the header images so that it lies on top of them.
  if (checkable_)
    check_box_.Paint(dc, manager_, GetCheckBoxRect(), paint_rect_, IsFocused(), IsEnabled());
}

void CListContainerHeaderItemUI::PaintText(HDC dc) {
  // Scaled the same way as the box's rectangle, so the title begins past the box.
  const int leading = checkable_ ? ScaleValue(check_box_.GetSize()).cx : 0;
  PaintListHeaderItemText(*this, dc, core_, leading, core_.text_style | DT_SINGLELINE);
}

}  // namespace Vellum
