/*
 * Gives a skinned top-level window its behaviour. HandleMessage passes each message to a fixed set
 * of On* handlers, then to HandleCustomMessage, then to the paint manager, and last to
 * CWindowWnd::HandleMessage. It stops at the first stage that handles the message, or as soon as
 * the manager reports itself deleted. OnCreate strips the caption style, builds the control tree
 * from the skin and attaches it, and only then registers for notifications and calls InitWindow;
 * OnFinalMessage undoes those registrations. With no system frame, OnNcHitTest maps points to
 * resize edges and a caption band, and OnSize shapes the window with a rounded region. OnClick
 * drives the caption buttons through system commands, and OnSysCommand then swaps the maximise and
 * restore buttons.
 */
#include "vellum/core/window/window_impl_base.h"

#include <windowsx.h>

#include <cwchar>

#include "vellum/core/manager/control.h"
#include "vellum/core/markup/dialog_builder.h"

namespace Vellum {
namespace {

// The title bar goes: the frame is the skin's own.
constexpr LONG kNoCaptionMask = static_cast<LONG>(0xFF3FFFFF);
// Added to the style in OnCreate, so painting of the window skips the areas of its child windows,
// and sibling windows clip one another.
constexpr LONG kClipStyles = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// Caption of the box shown when the skin cannot be built; kSkinErrorText is its message prefix,
// and the skin file name is appended to it.
constexpr const wchar_t* kSkinErrorCaption = L"Vellum";
// "Loading the resource file failed: "
constexpr const wchar_t* kSkinErrorText =
    L"\u52A0\u8F7D\u8D44\u6E90\u6587\u4EF6\u5931\u8D25\uFF1A";

// Looks up a control by name in the manager's tree; a name that the skin does not contain is
// ignored.
void SetControlVisible(CPaintManagerUI& manager, const wchar_t* name, bool visible) {
  CControlUI* control = manager.FindControl(name);
  if (control) control->SetVisible(visible);
}

}  // namespace

// Tells whether a control class only shows content, so that OnNcHitTest may treat it as caption.
// The comparison ignores case, so "LabelUI" matches "labelui", and a null name is never static.
bool IsStaticControlClass(const wchar_t* class_name) {
  static const wchar_t* const kStaticClasses[] = {
      L"controlui",       L"textui",          L"labelui",          L"containerui",
      L"horizontallayoutui", L"verticallayoutui", L"tablayoutui",  L"childlayoutui",
      L"dialoglayoutui",  L"progresscontainerui",
  };
  if (class_name == nullptr) return false;
  for (const wchar_t* name : kStaticClasses) {
    if (_wcsicmp(class_name, name) == 0) return true;
  }
  return false;
}

// Only "click" notifications are mapped here, and they go to OnClick.
BEGIN_NOTIFY_MAP(WindowImplBase, CNotifyPump)
  NOTIFY_TYPE_HANDLER(L"click", &WindowImplBase::OnClick)
END_NOTIFY_MAP()

WindowImplBase::WindowImplBase() = default;
WindowImplBase::~WindowImplBase() = default;

const wchar_t* WindowImplBase::GetSuperClassName() const { return nullptr; }
UINT WindowImplBase::GetClassStyle() const { return CS_DBLCLKS; }

// Runs after WM_NCDESTROY. It undoes the pre-message filter and notifier registrations made in
// OnCreate and has the manager forget the root tree.
void WindowImplBase::OnFinalMessage(HWND /*hwnd*/) {
  paint_manager_.RemovePreMessageFilter(this);
  paint_manager_.RemoveNotifier(this);
  paint_manager_.ForgetControl(paint_manager_.GetRoot());
}

// Matches the sender's name against the skin's caption buttons. Close posts WM_CLOSE with result
// 1, while minimise, maximise and restore go through WM_SYSCOMMAND, so OnSysCommand updates the
// max/restore buttons as it would for a system-menu command; any other name is ignored.
void WindowImplBase::OnClick(TUINotification& msg) {
  if (msg.sender == nullptr) return;
  const CUIString name = msg.sender->GetName();
  if (name == L"closebtn") {
    Close(1);
  } else if (name == L"minbtn") {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (name == L"maxbtn") {
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else if (name == L"restorebtn") {
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  }
}

// True only when the control and each of its ancestors up to the root have a static class. A label
// inside a vertical layout inside a horizontal layout qualifies, but a button does not, and
// neither does a label inside a button.
bool WindowImplBase::IsInStaticControl(CControlUI* control) {
  if (control == nullptr) return false;
  for (CControlUI* node = control; node != nullptr; node = node->GetParent()) {
    if (!IsStaticControlClass(node->GetClass())) return false;
  }
  return true;
}

// Result for the Return and Escape key-downs that MessageHandler passes on: 1 for Escape and 0 for
// anything else, Return included.
LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam) {
  return wParam == VK_ESCAPE ? TRUE : FALSE;
}

// Each pass-through handler like this one sets handled to FALSE, so the message continues to
// HandleCustomMessage, the paint manager and the default procedure.
LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

// While minimised, the message goes on to the default handling. Otherwise it stays handled, so the
// system paints no active or inactive frame; the result is TRUE when wParam is 0 and FALSE
// otherwise.
LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  if (::IsIconic(hwnd_)) {
    handled = FALSE;
    return 0;
  }
  return wParam == 0 ? TRUE : FALSE;
}

// Returning 0 with handled left TRUE skips the default non-client sizing, since the caption and
// border are drawn by the skin.
LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL& /*handled*/) { return 0; }

// Left handled, so the system draws no non-client frame.
LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, BOOL& /*handled*/) { return 0; }

// Turns the screen point into client coordinates and classifies it against the manager's size box
// and caption rect; everything else is HTCLIENT.
LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL& /*handled*/) {
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ScreenToClient(hwnd_, &point);
  RECT client{};
  ::GetClientRect(hwnd_, &client);

  // Resize edges exist only when the window is not maximised, and corners win over plain edges.
  // With a size box of 4 on each side and an 800x600 client, (2,2) gives HTTOPLEFT, (2,300) gives
  // HTLEFT and (798,599) gives HTBOTTOMRIGHT.
  if (!::IsZoomed(hwnd_)) {
    const RECT box = paint_manager_.GetSizeBox();
    const bool left = point.x < client.left + box.left;
    const bool right = point.x > client.right - box.right;
    if (point.y < client.top + box.top) {
      return left ? HTTOPLEFT : (right ? HTTOPRIGHT : HTTOP);
    }
    if (point.y > client.bottom - box.bottom) {
      return left ? HTBOTTOMLEFT : (right ? HTBOTTOMRIGHT : HTBOTTOM);
    }
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
  }

  // Caption left and right are insets from the client edges, while top and bottom are offsets from
  // the client top; a negative bottom stretches the band down to the client bottom.
  RECT caption = paint_manager_.GetCaptionRect();
  if (caption.bottom < 0) caption.bottom = client.bottom;
  if (point.x < client.left + caption.left || point.x >= client.right - caption.right) {
    return HTCLIENT;
  }
  // Inside the band, the window drags only where the point lands on a fully static chain of
  // controls. Buttons and other controls, or no control at all, stay HTCLIENT.
  if (point.y >= caption.top && point.y < caption.bottom) {
    return IsInStaticControl(paint_manager_.FindControl(point)) ? HTCAPTION : HTCLIENT;
  }
  return HTCLIENT;
}

// Fills MINMAXINFO from the work area of the monitor that holds the window (the primary one if
// none does) and from the skin's limits.
LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& /*handled*/) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  RECT work = monitor.rcWork;
  // The maximised position is relative to the window's own monitor.
  if ((monitor.dwFlags & MONITORINFOF_PRIMARY) == 0) ::OffsetRect(&work, -work.left, -work.top);

  // Example: a secondary monitor with work area (1920,0)-(3840,1040) yields ptMaxPosition (0,0)
  // and ptMaxSize 1920x1040.
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  const LONG width = work.right - work.left;
  const LONG height = work.bottom - work.top;
  info->ptMaxPosition = POINT{work.left, work.top};
  info->ptMaxSize = POINT{width, height};
  const SIZE max_info = paint_manager_.GetMaxInfo();
  // A zero max dimension in the skin falls back to the work-area size; the min size is copied as
  // it is.
  info->ptMaxTrackSize = POINT{max_info.cx != 0 ? max_info.cx : width,
                               max_info.cy != 0 ? max_info.cy : height};
  const SIZE min_info = paint_manager_.GetMinInfo();
  info->ptMinTrackSize = POINT{min_info.cx, min_info.cy};
  return 0;
}

LRESULT WindowImplBase::OnMouseWheel(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnMouseHover(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  // Skipped when minimised. Otherwise the region is built in window coordinates; for example, an
  // 800x600 window gets (0,0)-(801,601) with the corner ellipse from GetRoundCorner.
  if (wParam != SIZE_MINIMIZED) {
    const SIZE corner = paint_manager_.GetRoundCorner();
    RECT window{};
    ::GetWindowRect(hwnd_, &window);
    HRGN region = ::CreateRoundRectRgn(0, 0, window.right - window.left + 1,
                                       window.bottom - window.top + 1, corner.cx, corner.cy);
    // Once set, the region belongs to the system and must not be deleted; only a region the
    // window refused is ours to free.
    if (region && ::SetWindowRgn(hwnd_, region, TRUE) == 0) ::DeleteObject(region);
  }
  // Left unhandled so the paint manager also sees WM_SIZE.
  handled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnChar(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

// The handled flag is left TRUE, so the command is not passed on a second time; the default
// handling is called directly below instead.
LRESULT WindowImplBase::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam,
                                     BOOL& /*handled*/) {
  // The low four bits of a system command are used by the system itself.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    // SC_CLOSE becomes a synchronous WM_CLOSE sent through this window's own dispatch, in place of
    // the default system-command processing.
    SendMessage(WM_CLOSE);
    return 0;
  }
  // Zoom state before the command, compared afterwards to decide whether the max and restore
  // buttons need swapping.
  const bool was_zoomed = ::IsZoomed(hwnd_) != FALSE;
  // The default handling sends the size messages (and runs the move or size loop), whose
  // handlers may destroy the window, and with it this object; so may the focus handlers of a
  // caption button that is hidden.
  CPaintManagerWatchUI self(&paint_manager_);
  auto window_stays = [this, &self] { return self.IsAlive() && ::IsWindow(hwnd_); };
  const LRESULT result = CWindowWnd::HandleMessage(message, wParam, lParam);
  if (!window_stays()) return result;
  const bool zoomed = ::IsZoomed(hwnd_) != FALSE;
  // Only acts on a change: after SC_MAXIMIZE, maxbtn hides and restorebtn shows, and after a
  // restore from maximised the reverse happens. A command that leaves the state alone, such as a
  // move, touches neither button.
  if (zoomed != was_zoomed) {
    SetControlVisible(paint_manager_, L"maxbtn", !zoomed);
    if (!window_stays()) return result;
    SetControlVisible(paint_manager_, L"restorebtn", zoomed);
  }
  return result;
}

// Handles WM_CREATE: strips the caption bits, adds the clip styles, binds the paint manager to the
// window and builds the skin tree before notifications are wired.
LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL& /*handled*/) {
  LONG style = ::GetWindowLongW(hwnd_, GWL_STYLE);
  style &= kNoCaptionMask;
  style |= kClipStyles;
  ::SetWindowLongW(hwnd_, GWL_STYLE, style);

  // Init must come first, because the builder is given the manager; the filter routes key-downs to
  // MessageHandler.
  paint_manager_.Init(hwnd_, GetManagerName());
  paint_manager_.AddPreMessageFilter(this);

  CSkinBuilder builder;
  CControlUI* root = nullptr;
  // A null or empty skin type means GetSkinFile names a file. Otherwise it is a resource id
  // written as decimal text, so "101" loads resource 101 of that type.
  const wchar_t* skin_type = GetSkinType();
  if (skin_type == nullptr || skin_type[0] == L'\0') {
    root = builder.Create(GetSkinFile(), nullptr, this, &paint_manager_, nullptr);
  } else {
    root = builder.Create(MAKEINTRESOURCEW(_wtoi(GetSkinFile())), skin_type, this, &paint_manager_,
                          nullptr);
  }
  // A skin that cannot be built shows the error box and then ends the process with exit code 1.
  if (root == nullptr) {
    CUIString text(kSkinErrorText);
    text += GetSkinFile();
    ::MessageBoxW(nullptr, text.GetData(), kSkinErrorCaption, MB_ICONERROR);
    ::ExitProcess(1);
  }
  // The init handlers of the tree may destroy the window, and with it this object.
  CPaintManagerWatchUI self(&paint_manager_);
  paint_manager_.AttachRootControl(root);
  // Returning -1 from WM_CREATE makes CreateWindowEx fail, so a window destroyed during attachment
  // is reported as not created.
  if (!self.IsAlive() || !::IsWindow(hwnd_)) return -1;
  // Notifications and InitWindow come only after the tree is attached and the window is known to
  // still exist, so InitWindow can find controls by name.
  paint_manager_.AddNotifier(this);
  InitWindow();
  return 0;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

// Current window style, with the same caption bits cleared as in OnCreate.
LONG WindowImplBase::GetStyle() {
  return ::GetWindowLongW(hwnd_, GWL_STYLE) & kNoCaptionMask;
}

LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Starts as TRUE, so handlers that never touch it, such as OnNcHitTest, OnGetMinMaxInfo,
  // OnSysCommand and OnCreate, end dispatch with their own result.
  BOOL handled = TRUE;
  // A handler below may destroy the window, and with it this object, yet leave the message
  // unhandled: nothing more of it is reached then.
  CPaintManagerWatchUI self(&paint_manager_);
  switch (message) {
    case WM_CREATE: result = OnCreate(message, wParam, lParam, handled); break;
    case WM_CLOSE: result = OnClose(message, wParam, lParam, handled); break;
    case WM_DESTROY: result = OnDestroy(message, wParam, lParam, handled); break;
    case WM_NCACTIVATE: result = OnNcActivate(message, wParam, lParam, handled); break;
    case WM_NCCALCSIZE: result = OnNcCalcSize(message, wParam, lParam, handled); break;
    case WM_NCPAINT: result = OnNcPaint(message, wParam, lParam, handled); break;
    case WM_NCHITTEST: result = OnNcHitTest(message, wParam, lParam, handled); break;
    case WM_GETMINMAXINFO: result = OnGetMinMaxInfo(message, wParam, lParam, handled); break;
    case WM_MOUSEWHEEL: result = OnMouseWheel(message, wParam, lParam, handled); break;
    case WM_SIZE: result = OnSize(message, wParam, lParam, handled); break;
    case WM_CHAR: result = OnChar(message, wParam, lParam, handled); break;
    case WM_SYSCOMMAND: result = OnSysCommand(message, wParam, lParam, handled); break;
    case WM_KEYDOWN: result = OnKeyDown(message, wParam, lParam, handled); break;
    case WM_KILLFOCUS: result = OnKillFocus(message, wParam, lParam, handled); break;
    case WM_SETFOCUS: result = OnSetFocus(message, wParam, lParam, handled); break;
    case WM_LBUTTONUP: result = OnLButtonUp(message, wParam, lParam, handled); break;
    case WM_LBUTTONDOWN: result = OnLButtonDown(message, wParam, lParam, handled); break;
    case WM_MOUSEMOVE: result = OnMouseMove(message, wParam, lParam, handled); break;
    case WM_MOUSEHOVER: result = OnMouseHover(message, wParam, lParam, handled); break;
    default: handled = FALSE; break;
  }
  if (handled || self.IsDeleted()) return result;

  // Reached with handled set to FALSE; HandleCustomMessage must set it to TRUE to keep the message
  // from reaching the paint manager.
  result = HandleCustomMessage(message, wParam, lParam, handled);
  if (handled || self.IsDeleted()) return result;

  // A message the manager consumes returns the result the manager wrote. Otherwise the message
  // falls through to the window's default procedure, unless the handling deleted the manager.
  if (paint_manager_.MessageHandler(message, wParam, lParam, result)) return result;
  if (self.IsDeleted()) return result;
  return CWindowWnd::HandleMessage(message, wParam, lParam);
}

// Feeds every notification from the manager into the notify map, which sends clicks to OnClick.
void WindowImplBase::Notify(TUINotification& msg) { NotifyPump(msg); }

// Pre-message filter registered in OnCreate. Only Return and Escape key-downs are answered, with
// ResponseDefaultKeyEvent's result; every other message returns 0, and handled is never set.
LRESULT WindowImplBase::MessageHandler(UINT message, WPARAM wParam, LPARAM /*lParam*/,
                                       bool& /*handled*/) {
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    return ResponseDefaultKeyEvent(wParam);
  }
  return 0;
}

// Returns null for any class name, and QueryControlText returns null for any id and type.
CControlUI* WindowImplBase::CreateControl(const wchar_t* /*class_name*/) { return nullptr; }

const wchar_t* WindowImplBase::QueryControlText(const wchar_t* /*id*/, const wchar_t* /*type*/) {
  return nullptr;
}

}  // namespace Vellum
