/*
 * Implements the self-drawn single-line edit control and its hand-off to a native EDIT window.
 * While no window is open, PaintStatusImage and PaintText draw state images and either the text,
 * the tip or a password mask. Focus, or a click on an already focused control, calls OpenWindow,
 * which lets CEditWnd::Open create the window and store it in window_. While the window exists,
 * the setters and layout calls forward their changes to it. Any call that can run application
 * handlers is guarded by a CControlWatchUI, so that nothing touches members after the control was
 * removed or deleted.
 */
#include "vellum/controls/edit/edit.h"

#include <cwchar>

#include "vellum/controls/edit/edit_window.h"
#include "vellum/controls/native/native_child_window.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/markup/control_factory.h"
#include "vellum/core/render/render_engine.h"
#include "vellum/core/resources/resource_store.h"

namespace Vellum {
namespace {

// Room above and below the text of an edit without a fixed height.

void RegisterEdit(CControlFactory& factory) {
  factory.RegisterControl(L"CEditUI", &CEditUI::CreateControl);
}

const CControlFamilyRegistrar kRegistrar(&RegisterEdit);

}  // namespace

CUIString MaskPasswordText(const wchar_t* text, wchar_t password_char) {
  CUIString masked;
  if (text == nullptr) return masked;
  const wchar_t mask[2] = {password_char, L'\0'};
  // With a null text the result is empty, and "abc" with '*' gives "***". A password character of
  // L'\0' makes mask an empty string, so the result is empty for any text.
  for (const wchar_t* p = text; *p != L'\0'; p = ::CharNextW(p)) masked += mask;
  return masked;
}

CEditUI::CEditUI() {
  // Padding is 4 left and right, 3 top and bottom, on an opaque white background.
  text_padding_ = RECT{4, 3, 4, 3};
  bk_color_ = 0xFFFFFFFF;
}

CEditUI::~CEditUI() { DestroyHostedWindow(window_); }

void CEditUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // This runs with the incoming manager before the base class records it, so manager_ still names
  // the old one here.
  ReleaseHostedWindowOnMove(window_, manager);
  CLabelUI::SetManager(manager, parent, init);
}

CControlUI* CEditUI::CreateControl() { return new CEditUI(); }

const wchar_t* CEditUI::GetClass() const { return L"EditUI"; }

LPVOID CEditUI::GetInterface(const wchar_t* name) {
  if (name != nullptr && _wcsicmp(name, L"Edit") == 0) return this;
  return CLabelUI::GetInterface(name);
}

UINT CEditUI::GetControlFlags() const {
  // A disabled edit is skipped by tabbing and does not set the cursor.
  return IsEnabled() ? (UIFLAG_TABSTOP | UIFLAG_SETCURSOR) : 0;
}

HWND CEditUI::GetNativeWindow() const { return window_ != nullptr ? window_->GetHWND() : nullptr; }

RECT CEditUI::GetNativeWindowRect() const {
  // Stays 0 without a manager or with an unknown font index; NativeTextArea then gets a zero font
  // height.
  int font_height = 0;
  if (manager_ != nullptr) {
    const TUIFontInfo* font = manager_->GetFontInfo(font_);
    if (font != nullptr) font_height = font->tm.tmHeight;
  }
  return ClipToAncestors(this, NativeTextArea(item_rect_, GetTextPadding(), font_height));
}

bool CEditUI::OpenWindow() {
  // True does not mean a window is open: when the window could not be made, window_ stays null but
  // the control is still alive.
  if (window_ != nullptr) return true;
  CControlWatchUI self(this);
  CEditWnd::Open(this);
  return self.IsAlive();
}

void CEditUI::SetEnabled(bool enable) {
  CLabelUI::SetEnabled(enable);
  // Dropping every state bit clears a hot flag that the mouse-leave handler ignores while
  // disabled, so a re-enabled control does not come back hot.
  if (!IsEnabled()) button_state_ = 0;
}

void CEditUI::SetText(const wchar_t* text) {
  CLabelUI::SetText(text);
  // Stored as given: the native window gets this very text, and the two must agree. The control
  // base would turn "{\n}" into a line feed, which a one-line edit cannot hold anyway.
  text_ = text != nullptr ? text : L"";
  if (window_ != nullptr) {
    // The native window reports the new text as a change: a "textchanged" handler may remove or
    // delete this control, or end the window.
    CControlWatchUI watch(this);
    ::SetWindowTextW(window_->GetHWND(), text_.GetData());
    if (watch.HasLeft()) return;
  }
  Invalidate();
}

void CEditUI::SetPos(RECT rect, bool invalidate) {
  if (!PlaceItself(rect, invalidate)) return;
  if (window_ != nullptr) window_->MoveTo(GetNativeWindowRect());
}

void CEditUI::Move(SIZE offset, bool invalidate) {
  CLabelUI::Move(offset, invalidate);
  if (window_ != nullptr) window_->MoveTo(GetNativeWindowRect(), true);
}

void CEditUI::SetVisible(bool visible) {
  CControlWatchUI watch(this);
  CLabelUI::SetVisible(visible);
  if (!watch.IsAlive()) return;
  // Taking the manager's focus away ends editing on a hidden control, because the native window
  // closes when it loses the keyboard focus.
  if (!IsVisible() && window_ != nullptr && manager_ != nullptr) manager_->SetFocus(nullptr);
}

void CEditUI::SetInheritedVisible(bool visible) {
  CControlWatchUI watch(this);
  CLabelUI::SetInheritedVisible(visible);
  if (!watch.IsAlive()) return;
  // Same rule as SetVisible, for a control hidden through an ancestor.
  if (!IsVisible() && window_ != nullptr && manager_ != nullptr) manager_->SetFocus(nullptr);
}

void CEditUI::SetMaxChar(int max_char) {
  max_char_ = max_char;
  if (window_ != nullptr) {
    ::SendMessageW(window_->GetHWND(), EM_LIMITTEXT, static_cast<WPARAM>(max_char_), 0);
  }
}

void CEditUI::SetReadOnly(bool read_only) {
  if (read_only_ == read_only) return;
  read_only_ = read_only;
  if (window_ != nullptr) {
    ::SendMessageW(window_->GetHWND(), EM_SETREADONLY, read_only_ ? TRUE : FALSE, 0);
  }
  Invalidate();
}

void CEditUI::SetNumberOnly(bool number_only) {
  // Only the stored style changes; it reaches a native window when one next opens, where
  // CEditWnd::Init ORs extra_styles_ into its style.
  if (number_only) {
    extra_styles_ |= ES_NUMBER;
  } else {
    extra_styles_ &= ~static_cast<UINT>(ES_NUMBER);
  }
}

void CEditUI::SetPasswordMode(bool password) {
  if (password_ == password) return;
  password_ = password;
  Invalidate();
  if (window_ == nullptr) return;
  HWND hwnd = window_->GetHWND();
  LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
  style = password_ ? (style | ES_PASSWORD) : (style & ~static_cast<LONG>(ES_PASSWORD));
  ::SetWindowLongW(hwnd, GWL_STYLE, style);
  // The style alone is ignored by a live edit window: only the password character decides
  // whether its text is masked.
  ::SendMessageW(hwnd, EM_SETPASSWORDCHAR, password_ ? static_cast<WPARAM>(password_char_) : 0, 0);
  ::InvalidateRect(hwnd, nullptr, TRUE);
}

void CEditUI::SetPasswordChar(wchar_t ch) {
  if (password_char_ == ch) return;
  password_char_ = ch;
  // A window that is not in password mode keeps showing its text in clear.
  if (window_ != nullptr && password_) {
    ::SendMessageW(window_->GetHWND(), EM_SETPASSWORDCHAR, static_cast<WPARAM>(password_char_), 0);
    ::InvalidateRect(window_->GetHWND(), nullptr, TRUE);
  }
  // The self-drawn mask uses the new character even when no window is open.
  Invalidate();
}

void CEditUI::SetAutoSelAll(bool auto_sel_all) { auto_sel_all_ = auto_sel_all; }

void CEditUI::SetNormalImage(const wchar_t* image) {
  normal_image_ = image;
  Invalidate();
}
void CEditUI::SetHotImage(const wchar_t* image) {
  hot_image_ = image;
  Invalidate();
}
void CEditUI::SetFocusedImage(const wchar_t* image) {
  focused_image_ = image;
  Invalidate();
}
void CEditUI::SetDisabledImage(const wchar_t* image) {
  disabled_image_ = image;
  Invalidate();
}

CUIString CEditUI::GetTipValue() const {
  // With resource text, tip_ is the key the resource store looks up.
  if (!IsResourceText()) return tip_;
  return CResourceStore::GetInstance()->GetText(tip_.GetData());
}

void CEditUI::SetTipValue(const wchar_t* tip) {
  tip_ = tip;
  Invalidate();
}

void CEditUI::SetTipValueColor(DWORD color) {
  tip_color_ = color;
  Invalidate();
}

void CEditUI::SetNativeBkColor(DWORD color) {
  native_bk_color_ = color;
  if (window_ != nullptr) ::InvalidateRect(window_->GetHWND(), nullptr, TRUE);
}

void CEditUI::DoEvent(TUIEvent& event) {
  if (HandleHostEvent(this, window_ != nullptr, event)) return;
  switch (event.type) {
    case UIEVENT_SETFOCUS:
      if (!IsEnabled()) break;
      if (window_ == nullptr) {
        // A false return means the control is gone, so no member may be touched after it.
        if (!OpenWindow()) return;
        Invalidate();
      }
      break;
    case UIEVENT_KILLFOCUS:
      if (IsEnabled()) Invalidate();
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
    case UIEVENT_RBUTTONDOWN: {
      if (!IsEnabled()) break;
      if (manager_ != nullptr) {
        // The release runs the window's capture handlers, which may take the control away.
        CControlWatchUI self(this);
        manager_->ReleaseCapture();
        // Returns when the control is no longer in a window, whether removed or deleted.
        if (!self.IsInWindow()) return;
      }
      if (IsFocused() && window_ == nullptr) {
        if (!OpenWindow()) return;
        // A press inside the control that opened the window selects all of its text (0 to -1).
        if (window_ != nullptr && ::PtInRect(&item_rect_, event.mouse_point)) {
          ::SendMessageW(window_->GetHWND(), EM_SETSEL, 0, -1);
        }
        return;
      }
      // With auto-select-all, a press on an open window keeps the selection that Init made.
      if (window_ == nullptr || auto_sel_all_) return;
      HWND hwnd = window_->GetHWND();
      ::SendMessageW(hwnd, EM_SETSEL, static_cast<WPARAM>(-1), 0);
      const RECT padding = GetTextPadding();
      const POINT at{event.mouse_point.x - item_rect_.left - padding.left,
                     event.mouse_point.y - item_rect_.top - padding.top};
      ::SendMessageW(hwnd, WM_LBUTTONDOWN, event.wParam, MAKELPARAM(at.x, at.y));
      return;
    }
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_BUTTONUP:
    case UIEVENT_CONTEXTMENU:
      // Swallowed so that the label base class does not act on them while this control handles
      // editing.
      return;
    case UIEVENT_MOUSEENTER:
      if (!IsEnabled()) break;
      // Hot is set and repainted only on the first entry inside the item rectangle.
      if (::PtInRect(&item_rect_, event.mouse_point) && (button_state_ & UISTATE_HOT) == 0) {
        button_state_ |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      if (!IsEnabled()) break;
      button_state_ &= ~UISTATE_HOT;
      Invalidate();
      return;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CEditUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (_wcsicmp(name, L"readonly") == 0) {
    SetReadOnly(ParseAttributeBool(value));
  } else if (_wcsicmp(name, L"numberonly") == 0) {
    SetNumberOnly(ParseAttributeBool(value));
  } else if (std::wcscmp(name, L"autoselall") == 0) {
    SetAutoSelAll(value != nullptr && std::wcscmp(value, L"true") == 0);
  } else if (_wcsicmp(name, L"password") == 0) {
    SetPasswordMode(ParseAttributeBool(value));
  } else if (_wcsicmp(name, L"passwordchar") == 0) {
    // Only the first character counts; an empty value gives L'\0', which makes the self-drawn mask
    // empty.
    SetPasswordChar(value != nullptr ? value[0] : L'\0');
  } else if (_wcsicmp(name, L"maxchar") == 0) {
    SetMaxChar(ParseAttributeInt(value));
  } else if (_wcsicmp(name, L"normalimage") == 0) {
    SetNormalImage(value);
  } else if (_wcsicmp(name, L"hotimage") == 0) {
    SetHotImage(value);
  } else if (_wcsicmp(name, L"focusedimage") == 0) {
    SetFocusedImage(value);
  } else if (_wcsicmp(name, L"disabledimage") == 0) {
    SetDisabledImage(value);
  } else if (_wcsicmp(name, L"tipvalue") == 0) {
    SetTipValue(value);
  } else if (_wcsicmp(name, L"tipvaluecolor") == 0) {
    SetTipValueColor(ParseAttributeColor(value, false));
  } else if (_wcsicmp(name, L"nativetextcolor") == 0) {
    SetNativeTextColor(ParseAttributeColor(value, false));
  } else if (_wcsicmp(name, L"nativebkcolor") == 0) {
    SetNativeBkColor(ParseAttributeColor(value, false));
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

SIZE CEditUI::EstimateSize(SIZE available) {
  // A fixed height defers to the base estimate; otherwise the field size comes from the font.
  if (fixed_height_ > 0) return CControlUI::EstimateSize(available);
  return EstimateFieldSize(*this, font_);
}

void CEditUI::PaintStatusImage(HDC dc) {
  // Focus and disabled bits are recomputed from the live state on every paint, so only the hot bit
  // carries over between paints.
  button_state_ = IsFocused() ? (button_state_ | UISTATE_FOCUSED) : (button_state_ & ~UISTATE_FOCUSED);
  button_state_ =
      IsEnabled() ? (button_state_ & ~UISTATE_DISABLED) : (button_state_ | UISTATE_DISABLED);
  const struct {
    UINT bit;
    const CUIString& image;
  } states[] = {{UISTATE_DISABLED, disabled_image_},
                {UISTATE_FOCUSED, focused_image_},
                {UISTATE_HOT, hot_image_}};
  // Priority is disabled, then focused, then hot. For example, a focused and hot control shows
  // focused_image_. A state whose image is empty or fails to draw falls through, and normal_image_
  // is drawn only when no state image was drawn.
  for (const auto& state : states) {
    if ((button_state_ & state.bit) != 0 && !state.image.IsEmpty() &&
        DrawImage(dc, state.image.GetData())) {
      return;
    }
  }
  if (!normal_image_.IsEmpty()) DrawImage(dc, normal_image_.GetData());
}

void CEditUI::PaintText(HDC dc) {
  ResolveDefaultColors();
  const CUIString text = GetText();
  const CUIString tip = GetTipValue();
  CUIString shown;
  DWORD color = text_color_;
  // Text equal to the tip is drawn as the tip in tip_color_, and it is never masked, even in
  // password mode.
  if (text.IsEmpty() || text == tip) {
    shown = tip;
    color = tip_color_;
  } else if (password_) {
    shown = MaskPasswordText(text.GetData(), password_char_);
  } else {
    shown = text;
  }
  // The disabled colour replaces the tip colour too.
  if (!IsEnabled()) color = disabled_text_color_;
  if (shown.IsEmpty()) return;
  RECT rect = GetTextRect();
  // DT_SINGLELINE is always added, whatever text_style_ holds.
  CRenderUI::DrawText(dc, manager_, rect, shown.GetData(), color, font_,
                      text_style_ | DT_SINGLELINE);
}

}  // namespace Vellum
