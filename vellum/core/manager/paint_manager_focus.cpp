// The paint manager's keyboard focus and tab order.

#include <windows.h>

#include "vellum/core/manager/control.h"
#include "vellum/core/manager/paint_manager.h"

namespace Vellum {

namespace {

struct TabSearch {
  CControlUI* focus;
  CControlUI* last;
  bool forward;
  bool next_is_it;
};

CControlUI* CALLBACK FindControlFromTab(CControlUI* control, LPVOID data) {
  auto* search = static_cast<TabSearch*>(data);
  if (control == search->focus) {
    if (search->forward) {
      search->next_is_it = true;
      return nullptr;
    }
    return search->last;
  }
  if ((control->GetControlFlags() & UIFLAG_TABSTOP) == 0) return nullptr;
  search->last = control;
  if (search->next_is_it || search->focus == nullptr) return control;
  return nullptr;
}

}  // namespace

// ---- Focus ----

// The focused control gets its kill-focus event and notification and the focus is cleared. False
// when the handlers destroyed this manager; a handler that moved the focus elsewhere keeps its
// choice, and the caller then stops too (focus_ is no longer null).
bool CPaintManagerUI::KillFocusOf(CControlUI* next) {
  CPaintManagerWatchUI self(this);
  CControlUI* old = focus_;
  CControlWatchUI watch(old);
  SendEvent(old, UIEVENT_KILLFOCUS, 0, 0, MapKeyState(), next);
  if (!self.IsAlive()) return false;
  // A control whose own kill-focus event removed or deleted it gets no notification.
  if (watch.IsInWindow()) SendNotify(old, L"killfocus");
  if (!self.IsAlive()) return false;
  if (focus_ == old) focus_ = nullptr;
  return true;
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
  if (destroying_) return;
  // Everything below calls into application code: the window's focus message, the old focus's
  // handlers and the new one's may each remove or delete the new control or destroy the window.
  CPaintManagerWatchUI self(this);
  CControlWatchUI next(control);
  if (::GetFocus() != window_ && control != focus_ && window_ != nullptr) ::SetFocus(window_);
  if (!self.IsAlive()) return;
  if (control != nullptr && !next.IsAlive()) control = nullptr;
  if (control == focus_) return;
  if (focus_ != nullptr) {
    if (!KillFocusOf(control) || focus_ != nullptr) return;
  }
  if (control == nullptr) return;
  if (!next.IsInWindow()) return;
  if (control->GetManager() != this || !control->IsVisible() || !control->IsEnabled()) return;
  focus_ = control;
  SendEvent(control, UIEVENT_SETFOCUS, 0, 0, MapKeyState());
  if (!self.IsAlive() || !next.IsInWindow()) return;
  SendNotify(control, L"setfocus");
}

void CPaintManagerUI::SetFocusNeeded(CControlUI* control) {
  CPaintManagerWatchUI self(this);
  if (window_ != nullptr) ::SetFocus(window_);
  if (!self.IsAlive() || control == nullptr) return;
  if (focus_ != nullptr) {
    if (!KillFocusOf(control) || focus_ != nullptr) return;
  }
  if (root_ == nullptr) return;
  TabSearch search{control, nullptr, false, false};
  focus_ = root_->FindControl(FindControlFromTab, &search,
                              UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
  focus_needed_ = true;
  root_->NeedUpdate();
}

bool CPaintManagerUI::SetNextTabControl(bool forward) {
  if (update_needed_ && forward) {
    focus_needed_ = true;
    if (window_ != nullptr) ::InvalidateRect(window_, nullptr, FALSE);
    return true;
  }
  if (root_ == nullptr) {
    focus_needed_ = false;
    return true;
  }
  const UINT flags = UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST;
  TabSearch search{focus_, nullptr, forward, false};
  CControlUI* control = root_->FindControl(FindControlFromTab, &search, flags);
  if (control == nullptr) {
    if (forward) {
      TabSearch wrap{nullptr, nullptr, true, false};
      control = root_->FindControl(FindControlFromTab, &wrap, flags);
    } else {
      control = search.last;
    }
  }
  if (control != nullptr) {
    // The focus change runs the application's handlers, which may destroy the window.
    CPaintManagerWatchUI self(this);
    SetFocus(control);
    if (!self.IsAlive()) return true;
  }
  focus_needed_ = false;
  return true;
}

}  // namespace Vellum
