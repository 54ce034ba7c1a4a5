/*
 * Runs the child window a windowed object is shown in. Taking focus or a click pushes the object
 * toward UI or in-place activation through DoVerb. Under a layered paint manager the window also
 * registers itself as a native window, blinks a caret flag on a timer and paints the object into
 * the DC that WM_PRINT hands it. DoVerb holds references and links a stack flag through deleted_,
 * so it can tell when the object's callbacks deleted this window. OnFinalMessage undoes the
 * registration Init made.
 */
#include "vellum/controls/activex/activex_window.h"

#include <ole2.h>

#include <utility>

#include "vellum/controls/activex/activex.h"
#include "vellum/controls/activex/activex_site.h"
#include "vellum/core/manager/paint_manager.h"

namespace Vellum {
namespace {

// The caret line of a printed window flips after this many blink-time ticks.
constexpr int kTicksPerCaretFlip = 10;

// Null at any missing link, so callers test only the result.
CPaintManagerUI* ManagerOf(CActiveXCtrl* site) {
  CActiveXUI* owner = site != nullptr ? site->GetOwner() : nullptr;
  return owner != nullptr ? owner->GetManager() : nullptr;
}

}  // namespace

CActiveXWnd::CActiveXWnd(CActiveXCtrl* site) : site_(site) {}

CActiveXWnd::~CActiveXWnd() {
  if (deleted_ != nullptr) *deleted_ = true;
}

const wchar_t* CActiveXWnd::GetWindowClassName() const { return L"ActiveXWnd"; }

HWND CActiveXWnd::Init(HWND parent) {
  if (Create(parent, L"UIActiveX", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
             0, 0, 0) == nullptr) {
    return nullptr;
  }
  // A layered window shows no child windows: it prints this one with its own content.
  CPaintManagerUI* manager = ManagerOf(site_);
  // Only layered managers register the window, and OnFinalMessage removes it under the same
  // layered test.
  if (manager != nullptr && manager->IsLayered()) manager->AddNativeWindow(site_->GetOwner(), hwnd_);
  return hwnd_;
}

bool CActiveXWnd::DoVerb(LONG verb) {
  // A local copy, because this object may be deleted during the call and site_ cannot be read
  // afterwards.
  CActiveXCtrl* const site = site_;
  CActiveXUI* owner = site != nullptr ? site->GetOwner() : nullptr;
  if (owner == nullptr || owner->object_ == nullptr) return true;
  // A deleted control lets go of the object and the site, and the site deletes this window:
  // both are held until the object returns.
  IOleObject* const object = owner->object_;
  object->AddRef();
  site->AddRef();
  bool deleted = false;
  // Nested calls chain their flags. Say A sets deleted_ to &a and the object calls back into B,
  // which sets &b and keeps &a as outer. The destructor sets b, B passes it on to a and answers
  // false, and A then sees a as true.
  bool* const outer = std::exchange(deleted_, &deleted);
  RECT rect = owner->GetPos();
  object->DoVerb(verb, nullptr, static_cast<IOleClientSite*>(site), 0, hwnd_, &rect);
  // Members are restored only while this object is alive.
  if (!deleted) {
    deleted_ = outer;
  } else if (outer != nullptr) {
    *outer = true;
  }
  // Only locals are used here, since this window may already be gone.
  site->Release();
  object->Release();
  return !deleted;
}

void CActiveXWnd::PrintObject(HDC dc) {
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  if (site_ != nullptr) site_->DrawView(dc, client);
  // The caret line is drawn only in the shown half of the blink, which WM_TIMER flips.
  if (!caret_shown_) return;
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!::GetGUIThreadInfo(::GetCurrentThreadId(), &info) || info.hwndCaret == nullptr) return;
  RECT caret = info.rcCaret;
  ::MapWindowPoints(info.hwndCaret, hwnd_, reinterpret_cast<POINT*>(&caret), 2);
  POINT top_left{caret.left, caret.top};
  // Only the top-left corner is tested, so a caret starting outside the client area is skipped.
  if (!::PtInRect(&client, top_left)) return;
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, caret.left, caret.top, nullptr);
  ::LineTo(dc, caret.left, caret.bottom);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

LRESULT CActiveXWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  CActiveXUI* owner = site_ != nullptr ? site_->GetOwner() : nullptr;
  CPaintManagerUI* manager = ManagerOf(site_);
  const bool layered = manager != nullptr && manager->IsLayered();
  switch (message) {
    case WM_CREATE:
      if (layered) ::SetTimer(hwnd_, kCaretTimerId, ::GetCaretBlinkTime(), nullptr);
      return 0;
    case WM_SETFOCUS:
      if (site_ != nullptr) {
        site_->SetFocused(true);
        // When activation deleted this window, it answers 0 and skips the default handler.
        if (!site_->IsUIActive() && !DoVerb(OLEIVERB_UIACTIVATE)) return 0;
      }
      break;
    case WM_KILLFOCUS:
      if (site_ != nullptr) site_->SetFocused(false);
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      ::BeginPaint(hwnd_, &ps);
      ::EndPaint(hwnd_, &ps);
      // This window only validates the region and draws nothing itself.
      return 0;
    }
    case WM_ERASEBKGND:
      // Answering 1 reports the background as erased whenever a view object exists.
      if (site_ != nullptr && site_->GetViewObject() != nullptr) return 1;
      break;
    case WM_MOUSEACTIVATE:
      if (owner != nullptr && owner->object_ != nullptr) {
        DWORD misc_status = 0;
        owner->object_->GetMiscStatus(DVASPECT_CONTENT, &misc_status);
        // A click activates the object in place unless its misc status forbids UI activation;
        // MA_NOACTIVATE means that activation deleted the window.
        if ((misc_status & OLEMISC_NOUIACTIVATE) == 0 && !site_->IsInPlaceActive() &&
            !DoVerb(OLEIVERB_INPLACEACTIVATE)) {
          return MA_NOACTIVATE;
        }
      }
      break;
    case WM_TIMER:
      if (wParam == kCaretTimerId) {
        // Ticks count only when layered: ticks one to nine just count, and the tenth resets the
        // count to 0 and flips caret_shown_.
        if (layered && ++caret_ticks_ >= kTicksPerCaretFlip) {
          caret_ticks_ = 0;
          caret_shown_ = !caret_shown_;
        }
        return 0;
      }
      break;
    case WM_MOUSEWHEEL:
      return 0;
    case WM_PRINT:
      // wParam carries the DC to print into.
      PrintObject(reinterpret_cast<HDC>(wParam));
      return 0;
    default:
      break;
  }
  return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void CActiveXWnd::OnFinalMessage(HWND hwnd) {
  CPaintManagerUI* manager = ManagerOf(site_);
  if (manager != nullptr && manager->IsLayered()) manager->RemoveNativeWindow(hwnd);
}

}  // namespace Vellum
