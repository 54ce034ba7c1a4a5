// The paint manager's hover: the hover message, the tool tip it shows and the mouse leaving the
// window.

#include <windows.h>
#include <commctrl.h>

#include "vellum/core/manager/control.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/manager/paint_manager_internal.h"

namespace Vellum {

// ---- Hover and tool tips ----

bool CPaintManagerUI::HandleMouseHover(LPARAM lParam) {
  // The hover message ends this tracking request, so the flag is cleared before any handler runs.
  mouse_tracking_ = false;
  const POINT point = PointFromLParam(lParam);
  CControlUI* control = FindControl(point);
  if (control == nullptr) return false;
  if (event_hover_ != nullptr) {
    CPaintManagerWatchUI self(this);
    CControlWatchUI watch(control);
    // The event goes to event_hover_, which need not be the control just found under the point.
    SendEvent(event_hover_, UIEVENT_MOUSEHOVER, 0, lParam, MapKeyState());
    // The hover handler may have removed the control under the mouse, or closed the window: no
    // tool tip is shown for what is gone.
    if (!self.IsAlive() || !watch.IsInWindow()) return true;
  }
  // The text lives in a member because tooltip_.lpszText points into it after this method returns.
  tooltip_text_ = control->GetToolTip();
  if (tooltip_text_.IsEmpty()) return true;
  tooltip_ = {};
  tooltip_.cbSize = TTTOOLINFOW_V2_SIZE;
  // One tool covers the whole window, identified by its own handle; only its rectangle follows the
  // hovered control.
  tooltip_.uFlags = TTF_IDISHWND;
  tooltip_.hwnd = window_;
  tooltip_.uId = reinterpret_cast<UINT_PTR>(window_);
  tooltip_.hinst = GetInstance();
  tooltip_.lpszText = const_cast<wchar_t*>(tooltip_text_.GetData());
  tooltip_.rect = control->GetPos();
  if (tooltip_window_ == nullptr) {
    tooltip_window_ = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr,
                                        WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                                        nullptr, GetInstance(), nullptr);
    // The tool is added only when the tip window is created; later hovers update it through
    // TTM_SETTOOLINFOW below.
    if (tooltip_window_ == nullptr) return true;
    ::SendMessageW(tooltip_window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tooltip_));
  }
  ::SendMessageW(tooltip_window_, TTM_SETMAXTIPWIDTH, 0, control->GetToolTipWidth());
  // A tip already showing keeps its text and rectangle; only its width limit changes.
  if (!::IsWindowVisible(tooltip_window_)) {
    ::SendMessageW(tooltip_window_, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tooltip_));
    ::SendMessageW(tooltip_window_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tooltip_));
  }
  return true;
}

void CPaintManagerUI::HandleMouseLeave() {
  // The tip is hidden on every leave, even when no tracking was pending.
  if (tooltip_window_ != nullptr) {
    ::SendMessageW(tooltip_window_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tooltip_));
  }
  if (!mouse_tracking_) return;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  RECT window_rect{};
  ::GetWindowRect(window_, &window_rect);
  // An lParam of -1 reads as the point (-1, -1), outside every client coordinate, so no control
  // stays hot.
  LPARAM move_lparam = -1;
  if (!::IsIconic(window_) && ::GetActiveWindow() == window_ && ::PtInRect(&window_rect, cursor) &&
      ::SendMessageW(window_, WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y)) == HTCLIENT) {
    ::ScreenToClient(window_, &cursor);
    move_lparam = MAKELPARAM(cursor.x, cursor.y);
  }
  CPaintManagerWatchUI self(this);
  ::SendMessageW(window_, WM_MOUSEMOVE, 0, move_lparam);
  // The move handlers may destroy the window, so the flag is touched only while this manager
  // lives.
  if (self.IsAlive()) mouse_tracking_ = false;
}

}  // namespace Vellum
