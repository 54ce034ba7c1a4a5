/*
 * A label that shows an IPv4 address and, while it is edited, lends its rectangle to a
 * CIPAddressWnd. The native window writes into address_ and update_flag_, and UpdateText turns the
 * pending flag into label text. OpenWindow creates the window only when none exists and calls Init
 * on every opening, because a window hidden after an edit is kept for the next one.
 */
#include "vellum/controls/ip_address/ip_address.h"

#include <cwchar>

#include "vellum/controls/ip_address/ip_address_window.h"
#include "vellum/controls/ip_address/ip_octets.h"
#include "vellum/controls/ip_address/local_ip.h"
#include "vellum/controls/native/native_child_window.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/manager/paint_manager.h"

namespace Vellum {

CIPAddressUI::CIPAddressUI() {
  SetIP(GetLocalIP());
}

CIPAddressUI::~CIPAddressUI() { DestroyHostedWindow(window_); }

void CIPAddressUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  ReleaseHostedWindowOnMove(window_, manager);
  CLabelUI::SetManager(manager, parent, init);
}

CControlUI* CIPAddressUI::CreateControl() { return new CIPAddressUI(); }

const wchar_t* CIPAddressUI::GetClass() const { return L"IPAddressUI"; }

LPVOID CIPAddressUI::GetInterface(const wchar_t* name) {
  if (name != nullptr && std::wcscmp(name, L"IPAddress") == 0) return this;
  return CLabelUI::GetInterface(name);
}

HWND CIPAddressUI::GetNativeWindow() const {
  return window_ != nullptr ? window_->GetHWND() : nullptr;
}

void CIPAddressUI::SetIP(DWORD address) {
  address_ = address;
  update_flag_ = kRefreshText;
  UpdateText();
}

// kNothingPending and kCancelled leave the text as it is, so Escape keeps the address shown before
// the edit.
void CIPAddressUI::UpdateText() {
  if (update_flag_ == kRefreshText) {
    SetText(FormatAddress(address_).GetData());
  } else if (update_flag_ == kEmptyText) {
    SetText(L"");
  }
}

bool CIPAddressUI::OpenWindow() {
  CControlWatchUI self(this);
  // Open can run the application's handlers, which may delete this control, so the watch is
  // checked before any member is touched again.
  if (window_ == nullptr) CIPAddressWnd::Open(this);
  if (!self.IsAlive()) return false;
  // A window hidden after an earlier edit is reused here: only Init runs, which hands it the
  // address, shows it and focuses it again.
  if (window_ != nullptr) window_->Init();
  return self.IsAlive();
}

void CIPAddressUI::DoEvent(TUIEvent& event) {
  const bool window_shown = window_ != nullptr && ::IsWindowVisible(window_->GetHWND());
  if (HandleHostEvent(this, window_shown, event)) return;
  if (HandleOpenOnFocusEvent(this, GetNativeWindow(), event, [](CLabelUI* control) {
        return static_cast<CIPAddressUI*>(control)->OpenWindow();
      })) {
    return;
  }
  CLabelUI::DoEvent(event);
}

}  // namespace Vellum
