/*
 * Lets the user enter a key combination in a label. The combination lives in key_ and modifiers_,
 * and the label shows its name. Focusing or clicking the control opens a CHotKeyWnd over the text
 * area through OpenWindow, and that window writes key_, modifiers_ and the text back. window_ is
 * set only while that window exists and is cleared by it. Each paint derives button_state_ from
 * focus and enablement, then picks the status image from it.
 */
#include "vellum/controls/hot_key/hot_key.h"

#include <cwchar>

#include "vellum/controls/hot_key/hot_key_name.h"
#include "vellum/controls/hot_key/hot_key_window.h"
#include "vellum/controls/native/native_child_window.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/markup/control_factory.h"
#include "vellum/core/render/render_engine.h"

namespace Vellum {
namespace {

// Room above and below the text of a hot-key control without a fixed height.

void RegisterHotKey(CControlFactory& factory) {
  factory.RegisterControl(L"CHotKeyUI", &CHotKeyUI::CreateControl);
}

const CControlFamilyRegistrar kRegistrar(&RegisterHotKey);

}  // namespace

CHotKeyUI::CHotKeyUI() {
  // This padding also bounds the native window through GetNativeWindowRect.
  text_padding_ = RECT{4, 3, 4, 3};
  bk_color_ = 0xFFFFFFFF;
}

CHotKeyUI::~CHotKeyUI() { DestroyHostedWindow(window_); }

void CHotKeyUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // Runs before the base switch, while manager_ still names the manager being left.
  ReleaseHostedWindowOnMove(window_, manager);
  CLabelUI::SetManager(manager, parent, init);
}

CControlUI* CHotKeyUI::CreateControl() { return new CHotKeyUI(); }

const wchar_t* CHotKeyUI::GetClass() const { return L"HotKeyUI"; }

LPVOID CHotKeyUI::GetInterface(const wchar_t* name) {
  if (name != nullptr && std::wcscmp(name, L"HotKey") == 0) return this;
  return CLabelUI::GetInterface(name);
}

UINT CHotKeyUI::GetControlFlags() const {
  // A disabled control is no tab stop and sets no cursor.
  return IsEnabled() ? (UIFLAG_TABSTOP | UIFLAG_SETCURSOR) : 0;
}

HWND CHotKeyUI::GetNativeWindow() const {
  return window_ != nullptr ? window_->GetHWND() : nullptr;
}

RECT CHotKeyUI::GetNativeWindowRect() const {
  // The font height stays 0 without a manager or a known font index.
  int font_height = 0;
  if (manager_ != nullptr) {
    const TUIFontInfo* font = manager_->GetFontInfo(font_);
    if (font != nullptr) font_height = font->tm.tmHeight;
  }
  return NativeTextArea(item_rect_, GetTextPadding(), font_height);
}

void CHotKeyUI::SetText(const wchar_t* text) {
  CLabelUI::SetText(text);
  // Keeps the native window's text in step while editing; null text shows as empty.
  if (window_ != nullptr) ::SetWindowTextW(window_->GetHWND(), text != nullptr ? text : L"");
  Invalidate();
}

void CHotKeyUI::SetVisible(bool visible) {
  CControlWatchUI watch(this);
  CLabelUI::SetVisible(visible);
  // The base call may run handlers that destroy this control, so no member is touched after that.
  if (!watch.IsAlive()) return;
  // Editing ends with the keyboard focus, so a control that becomes hidden while editing has the
  // manager's focus taken away.
  if (!IsVisible() && window_ != nullptr && manager_ != nullptr) manager_->SetFocus(nullptr);
}

void CHotKeyUI::SetInheritedVisible(bool visible) {
  CControlWatchUI watch(this);
  CLabelUI::SetInheritedVisible(visible);
  if (!watch.IsAlive()) return;
  if (!IsVisible() && window_ != nullptr && manager_ != nullptr) manager_->SetFocus(nullptr);
}

void CHotKeyUI::SetEnabled(bool enable) {
  CLabelUI::SetEnabled(enable);
  // Clears the hot state so that enabling the control again does not show a stale hot image.
  if (!IsEnabled()) button_state_ = 0;
}

void CHotKeyUI::SetNormalImage(const wchar_t* image) {
  normal_image_ = image;
  Invalidate();
}
void CHotKeyUI::SetHotImage(const wchar_t* image) {
  hot_image_ = image;
  Invalidate();
}
void CHotKeyUI::SetFocusedImage(const wchar_t* image) {
  focused_image_ = image;
  Invalidate();
}
void CHotKeyUI::SetDisabledImage(const wchar_t* image) {
  disabled_image_ = image;
  Invalidate();
}
void CHotKeyUI::SetNativeBkColor(DWORD color) { native_bk_color_ = color; }

void CHotKeyUI::GetHotKey(WORD& virtual_key, WORD& modifiers) const {
  virtual_key = key_;
  modifiers = modifiers_;
}

void CHotKeyUI::SetHotKey(WORD virtual_key, WORD modifiers) {
  key_ = virtual_key;
  modifiers_ = modifiers;
  if (window_ != nullptr) window_->SetHotKey(key_, modifiers_);
  // SetText also writes the name into the native window when one is open.
  SetText(HotKeyName(key_, modifiers_).GetData());
}

bool CHotKeyUI::OpenWindow() {
  CControlWatchUI self(this);
  // Opening runs notifications that may destroy the control; the watch reports that to callers.
  CHotKeyWnd::Open(this);
  return self.IsAlive();
}

void CHotKeyUI::DoEvent(TUIEvent& event) {
  // The host helper gets each event first, and an event it takes goes no further.
  if (HandleHostEvent(this, window_ != nullptr, event)) return;
  switch (event.type) {
    case UIEVENT_SETFOCUS: {
      if (!IsEnabled()) break;
      // Already editing: the focus event is consumed without reaching the label.
      if (window_ != nullptr) return;
      // The paint window takes the focus back from a native window that has just closed on its
      // kill focus (the manager moving its focus, a hidden container): that is no request to edit.
      HWND from = reinterpret_cast<HWND>(event.wParam);
      if (from != nullptr && !::IsWindow(from)) break;
      // The control is gone, so nothing of it may be touched, not even Invalidate.
      if (!OpenWindow()) return;
      Invalidate();
      break;
    }
    case UIEVENT_KILLFOCUS:
      if (IsEnabled()) Invalidate();
      break;
    // A click reopens editing only on a focused control with no open window; these events never
    // reach the label.
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
    case UIEVENT_RBUTTONDOWN:
      if (!IsEnabled()) return;
      if (manager_ != nullptr) {
        // The release runs the window's capture handlers, which may take the control away.
        CControlWatchUI self(this);
        manager_->ReleaseCapture();
        // The capture release ran handlers that took the control out of its window, so it opens
        // nothing.
        if (!self.IsInWindow()) return;
      }
      if (IsFocused() && window_ == nullptr) OpenWindow();
      return;
    // Swallowed so the label does not act on them.
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_BUTTONUP:
    case UIEVENT_CONTEXTMENU:
      return;
    case UIEVENT_MOUSEENTER:
      if (!IsEnabled()) break;
      button_state_ |= UISTATE_HOT;
      Invalidate();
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

void CHotKeyUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (std::wcscmp(name, L"normalimage") == 0) {
    SetNormalImage(value);
  } else if (std::wcscmp(name, L"hotimage") == 0) {
    SetHotImage(value);
  } else if (std::wcscmp(name, L"focusedimage") == 0) {
    SetFocusedImage(value);
  } else if (std::wcscmp(name, L"disabledimage") == 0) {
    SetDisabledImage(value);
  } else if (std::wcscmp(name, L"nativebkcolor") == 0) {
    SetNativeBkColor(ParseAttributeColor(value, false));
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

SIZE CHotKeyUI::EstimateSize(SIZE available) {
  // Only a control without a fixed height is sized from its font.
  if (fixed_height_ > 0) return CControlUI::EstimateSize(available);
  return EstimateFieldSize(*this, font_);
}

void CHotKeyUI::PaintStatusImage(HDC dc) {
  // Focus and enablement are rechecked on each paint. Disabled wins over focused, focused over
  // hot: a focused control under the mouse shows the focused image. An empty image, or one that
  // fails to draw, falls back to the normal image.
  button_state_ = IsFocused() ? (button_state_ | UISTATE_FOCUSED) : (button_state_ & ~UISTATE_FOCUSED);
  button_state_ =
      IsEnabled() ? (button_state_ & ~UISTATE_DISABLED) : (button_state_ | UISTATE_DISABLED);
  const CUIString* image = nullptr;
  if ((button_state_ & UISTATE_DISABLED) != 0) {
    image = &disabled_image_;
  } else if ((button_state_ & UISTATE_FOCUSED) != 0) {
    image = &focused_image_;
  } else if ((button_state_ & UISTATE_HOT) != 0) {
    image = &hot_image_;
  }
  if (image != nullptr && !image->IsEmpty() && DrawImage(dc, image->GetData())) return;
  if (!normal_image_.IsEmpty()) DrawImage(dc, normal_image_.GetData());
}

void CHotKeyUI::PaintText(HDC dc) {
  ResolveDefaultColors();
  const CUIString text = GetText();
  if (text.IsEmpty()) return;
  const RECT padding = GetTextPadding();
  // An item rectangle of 0,0,120,24 with padding 4,3,4,3 leaves 4,3,116,21 for the text.
  RECT rect = item_rect_;
  rect.left += padding.left;
  rect.top += padding.top;
  rect.right -= padding.right;
  rect.bottom -= padding.bottom;
  // DT_SINGLELINE is always added, whatever text_style_ holds.
  CRenderUI::DrawText(dc, manager_, rect, text.GetData(),
                      IsEnabled() ? text_color_ : disabled_text_color_, font_,
                      text_style_ | DT_SINGLELINE);
}

}  // namespace Vellum
