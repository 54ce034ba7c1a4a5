/*
 * Wraps a Win32 window handle in an object. Create registers either a fresh class whose procedure
 * is __WndProc or a copy of an existing class whose procedure is __ControlProc, then creates the
 * window with the object as its creation parameter. On WM_NCCREATE the procedure stores the object
 * on the window, in its user data or, for a copied class, in a window property. From then on it
 * routes each message to the virtual HandleMessage, whose default hands it to old_wnd_proc_. On
 * WM_NCDESTROY it runs that procedure, unlinks the object, clears hwnd_ and calls OnFinalMessage.
 */
#include "vellum/core/window/window_wnd.h"

#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_attribute_values.h"

namespace Vellum {
namespace {

// The window property that carries the object of a superclassed window (its user data belongs to
// the class it copies).
constexpr const wchar_t* kObjectProperty = L"WndX";

}  // namespace

CWindowWnd::CWindowWnd() = default;

const wchar_t* CWindowWnd::GetSuperClassName() const { return nullptr; }
UINT CWindowWnd::GetClassStyle() const { return 0; }

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::CallWindowProcW(old_wnd_proc_, hwnd_, message, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND /*hwnd*/) {}

// Registers this object's class name with __WndProc. A class that already exists counts as
// success, so later windows of that class reuse the first registration.
bool CWindowWnd::RegisterWindowClass() {
  WNDCLASSW wc{};
  wc.style = GetClassStyle();
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hIcon = nullptr;
  wc.lpfnWndProc = &CWindowWnd::__WndProc;
  wc.hInstance = CPaintManagerUI::GetInstance();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = GetWindowClassName();
  if (::RegisterClassW(&wc) != 0) return true;
  return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Copies an existing class, looked up first among system classes and then in this module. It saves
// that class's procedure in old_wnd_proc_ for HandleMessage and __ControlProc, and registers the
// copy under GetWindowClassName with __ControlProc; old_wnd_proc_ is set even when the copy is
// already registered.
bool CWindowWnd::RegisterSuperclass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (!::GetClassInfoExW(nullptr, GetSuperClassName(), &wc) &&
      !::GetClassInfoExW(CPaintManagerUI::GetInstance(), GetSuperClassName(), &wc)) {
    return false;
  }
  old_wnd_proc_ = wc.lpfnWndProc;
  wc.lpfnWndProc = &CWindowWnd::__ControlProc;
  wc.hInstance = CPaintManagerUI::GetInstance();
  wc.lpszClassName = GetWindowClassName();
  if (::RegisterClassExW(&wc) != 0) return true;
  return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND parent, const wchar_t* name, DWORD style, DWORD ex_style, int x,
                        int y, int cx, int cy, HMENU menu) {
  // A non-null superclass name selects RegisterSuperclass; if either registration fails, null is
  // returned before any window is made.
  if (GetSuperClassName() != nullptr) {
    if (!RegisterSuperclass()) return nullptr;
  } else if (!RegisterWindowClass()) {
    return nullptr;
  }
  const HWND hwnd = ::CreateWindowExW(ex_style, GetWindowClassName(), name, style, x, y, cx, cy,
                                      parent, menu, CPaintManagerUI::GetInstance(), this);
  // A window that failed or was destroyed while it was being created has had its final message,
  // which may have deleted this object: then nothing more of it is touched. (The window procedure
  // keeps the handle while the window lives.)
  if (hwnd == nullptr) return nullptr;
  hwnd_ = hwnd;
  return hwnd_;
}

HWND CWindowWnd::Create(HWND parent, const wchar_t* name, DWORD style, DWORD ex_style,
                        const RECT& rect, HMENU menu) {
  // Converts a rectangle to a position and size: (10,20)-(410,320) becomes x 10, y 20, 400 wide
  // and 300 tall.
  return Create(parent, name, style, ex_style, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, menu);
}

// Hides the window when show is false; otherwise shows it in its normal state, activating it only
// when take_focus is set.
void CWindowWnd::ShowWindow(bool show, bool take_focus) {
  if (!::IsWindow(hwnd_)) return;
  ::ShowWindow(hwnd_, !show ? SW_HIDE : (take_focus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE));
}

// Posts rather than sends, so this returns before WM_CLOSE is handled; the result travels in
// wParam.
void CWindowWnd::Close(UINT result) {
  if (!::IsWindow(hwnd_)) return;
  ::PostMessageW(hwnd_, WM_CLOSE, static_cast<WPARAM>(result), 0);
}

// Centres on the owner window if there is one, else on the work area of the nearest monitor, then
// clamps the position to that monitor's work area.
void CWindowWnd::CenterWindow() {
  if (!::IsWindow(hwnd_)) return;
  RECT window{};
  ::GetWindowRect(hwnd_, &window);
  const LONG width = window.right - window.left;
  const LONG height = window.bottom - window.top;

  HWND owner = ::GetWindow(hwnd_, GW_OWNER);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(owner ? owner : hwnd_, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  RECT centre = work;
  if (owner) ::GetWindowRect(owner, &centre);

  // Example: with work area (0,0)-(1920,1040), no owner and an 800x600 window, x is 560 and y is
  // 220. A window 2000 wide gives x = -40, which is clamped to 0, so the left edge wins over the
  // right.
  LONG x = (centre.left + centre.right) / 2 - width / 2;
  LONG y = (centre.top + centre.bottom) / 2 - height / 2;
  if (x < work.left) {
    x = work.left;
  } else if (x + width > work.right) {
    x = work.right - width;
  }
  if (y < work.top) {
    y = work.top;
  } else if (y + height > work.bottom) {
    y = work.bottom - height;
  }
  ::SetWindowPos(hwnd_, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(hwnd_, message, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageW(hwnd_, message, wParam, lParam);
}

// Messages that arrive before WM_NCCREATE find no object yet and go to DefWindowProcW. WM_NCCREATE
// links the object through user data, and from then on every message goes to its HandleMessage.
LRESULT CALLBACK CWindowWnd::__WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWindowWnd* self = nullptr;
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    self = static_cast<CWindowWnd*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The class procedure handles WM_NCDESTROY first. The link and hwnd_ are then cleared before
    // OnFinalMessage, which may delete the object, so nothing of it is used afterwards.
    if (message == WM_NCDESTROY && self) {
      const LRESULT result = ::CallWindowProcW(self->old_wnd_proc_, hwnd, message, wParam, lParam);
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
      self->OnFinalMessage(hwnd);
      return result;
    }
  }
  if (self) return self->HandleMessage(message, wParam, lParam);
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// Works like __WndProc, but the link is a window property, because a copied class's user data
// belongs to the class it copies.
LRESULT CALLBACK CWindowWnd::__ControlProc(HWND hwnd, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  CWindowWnd* self = nullptr;
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    self = static_cast<CWindowWnd*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    ::SetPropW(hwnd, kObjectProperty, static_cast<HANDLE>(self));
  } else {
    self = static_cast<CWindowWnd*>(::GetPropW(hwnd, kObjectProperty));
    if (message == WM_NCDESTROY && self) {
      const LRESULT result = ::CallWindowProcW(self->old_wnd_proc_, hwnd, message, wParam, lParam);
      // Properties must be gone before the window is: removed, not merely set to null.
      ::RemovePropW(hwnd, kObjectProperty);
      self->hwnd_ = nullptr;
      self->OnFinalMessage(hwnd);
      return result;
    }
  }
  if (self) return self->HandleMessage(message, wParam, lParam);
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// Size of the virtual screen spanning all monitors; each dimension whose metric is not positive is
// replaced by kMaxWindowExtent on its own.
SIZE ScreensExtent() {
  const int width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  return SIZE{width > 0 ? width : kMaxWindowExtent, height > 0 ? height : kMaxWindowExtent};
}

}  // namespace Vellum
