/*
 * A label that shows a date and time as text built from a format pattern, and hosts a native
 * picker window opened from focus events. The time and the pattern live here; each change goes
 * through RefreshText, which sets the update flag and has FormatDateTimeText rebuild the label
 * text. OpenWindow asks CDateTimeWnd::Open for a window only when window_ is empty, then
 * initialises whatever window_ holds. SetPos keeps that window over the control's clipped
 * rectangle, and SetManager and the destructor hand it to the hosting helpers.
 */
#include "vellum/controls/date_time/date_time.h"

#include <cwchar>

#include "vellum/controls/date_time/date_time_text.h"
#include "vellum/controls/date_time/date_time_window.h"
#include "vellum/controls/native/native_child_window.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/markup/control_factory.h"

namespace Vellum {
namespace {

void RegisterDateTime(CControlFactory& factory) {
  factory.RegisterControl(L"CDateTimeUI", &CDateTimeUI::CreateControl);
}

// A namespace-scope object that hands RegisterDateTime to the control family registration, so
// markup can name CDateTimeUI.
const CControlFamilyRegistrar kRegistrar(&RegisterDateTime);

}  // namespace

// Starts at the current local time, with the text filled in before any attribute is applied.
CDateTimeUI::CDateTimeUI() : time_format_(L"yyyy-MM-dd HH:mm:ss") {
  ::GetLocalTime(&time_);
  RefreshText();
}

CDateTimeUI::~CDateTimeUI() { DestroyHostedWindow(window_); }

void CDateTimeUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // The hosting helper sees the new manager before the label switches to it.
  ReleaseHostedWindowOnMove(window_, manager);
  CLabelUI::SetManager(manager, parent, init);
}

CControlUI* CDateTimeUI::CreateControl() { return new CDateTimeUI(); }

const wchar_t* CDateTimeUI::GetClass() const { return L"DateTimeUI"; }

LPVOID CDateTimeUI::GetInterface(const wchar_t* name) {
  if (name != nullptr && std::wcscmp(name, L"DateTime") == 0) return this;
  return CLabelUI::GetInterface(name);
}

HWND CDateTimeUI::GetNativeWindow() const {
  return window_ != nullptr ? window_->GetHWND() : nullptr;
}

RECT CDateTimeUI::GetNativeWindowRect() const { return ClipToAncestors(this, item_rect_); }

void CDateTimeUI::SetTime(const SYSTEMTIME& time) {
  time_ = time;
  RefreshText();
}

void CDateTimeUI::SetTimeFormat(const wchar_t* format) {
  time_format_ = format;
  Invalidate();
  RefreshText();
}

void CDateTimeUI::RefreshText() {
  update_flag_ = kRefreshText;
  UpdateText();
}

void CDateTimeUI::UpdateText() {
  if (update_flag_ != kRefreshText) return;
  SetText(FormatDateTimeText(time_, time_format_.GetData()).GetData());
}

void CDateTimeUI::SetPos(RECT rect, bool invalidate) {
  // The native window follows only when the control's own placement went through.
  if (!PlaceItself(rect, invalidate)) return;
  if (window_ != nullptr) window_->MoveTo(GetNativeWindowRect());
}

bool CDateTimeUI::OpenWindow() {
  // Open and Init may run code that deletes this control; the watch turns that into a false
  // result.
  CControlWatchUI self(this);
  if (window_ == nullptr) CDateTimeWnd::Open(this);
  if (!self.IsAlive()) return false;
  if (window_ != nullptr) window_->Init();
  return self.IsAlive();
}

void CDateTimeUI::DoEvent(TUIEvent& event) {
  // The picker is no text field: the label's own cursor shows over it.
  if (event.type != UIEVENT_SETCURSOR && HandleHostEvent(this, window_ != nullptr, event)) return;
  if (HandleOpenOnFocusEvent(this, GetNativeWindow(), event, [](CLabelUI* control) {
        return static_cast<CDateTimeUI*>(control)->OpenWindow();
      })) {
    return;
  }
  CLabelUI::DoEvent(event);
}

void CDateTimeUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (_wcsicmp(name, L"timeformat") == 0) {
    SetTimeFormat(value);
  } else if (_wcsicmp(name, L"readonly") == 0) {
    SetReadOnly(ParseAttributeBool(value));
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

}  // namespace Vellum
