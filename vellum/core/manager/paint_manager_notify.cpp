// The paint manager's notifications (direct and through the deferred-work message), the deferred
// deletion of controls, and the lists of notifiers, filters and other registered parties.

#include <windows.h>

#include <deque>

#include "vellum/core/manager/control.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/manager/paint_manager_internal.h"

namespace Vellum {

// ---- Notifications ----

void CPaintManagerUI::SendNotify(TUINotification& msg, bool async) {
  // A window that is being torn down has no one left to tell.
  if (destroying_) return;
  msg.mouse_point = last_mouse_pos_;
  msg.timestamp = ::GetTickCount();
  if (use_virtual_wnd_ && msg.sender != nullptr) msg.virtual_wnd = msg.sender->GetVirtualWnd();
  if (!async) {
    DeliverNotify(msg);
    return;
  }
  async_notify_.Add(new TUINotification(msg));
  MarkListed(msg.sender, kListedQueue);
  PostAsyncNotify();
}

void CPaintManagerUI::SendNotify(CControlUI* sender, const wchar_t* type, WPARAM wParam,
                                 LPARAM lParam, bool async) {
  TUINotification msg;
  msg.sender = sender;
  msg.type = type;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, async);
}

namespace {
thread_local CHandlerListWalk* g_innermost_walk = nullptr;
}  // namespace

CHandlerListWalk::CHandlerListWalk(const CUIPtrArray& list)
    : list_(&list), outer_(g_innermost_walk) {
  g_innermost_walk = this;
}

// Walks end innermost first.
CHandlerListWalk::~CHandlerListWalk() { g_innermost_walk = outer_; }

void* CHandlerListWalk::Next() { return next_ < list_->GetSize() ? (*list_)[next_++] : nullptr; }

void CHandlerListWalk::EntryRemoved(const CUIPtrArray& list, int index) {
  for (CHandlerListWalk* walk = g_innermost_walk; walk != nullptr; walk = walk->outer_) {
    if (walk->list_ == &list && index < walk->next_) --walk->next_;
  }
}

void CPaintManagerUI::DeliverNotify(TUINotification& msg) {
  // Each handler may delete the sender or destroy the window: later notifiers are told of no
  // sender rather than a freed one, as a queued notification of a deleted control is, and none is
  // told anything once this manager died.
  CPaintManagerWatchUI self(this);
  CControlUI* const sender = msg.sender;
  CControlWatchUI sender_watch(sender);
  if (sender != nullptr && sender->OnNotify) sender->OnNotify(&msg);
  // A notifier may take itself or others out, or add one.
  CHandlerListWalk walk(notifiers_);
  while (self.IsAlive()) {
    auto* notifier = static_cast<INotifyUI*>(walk.Next());
    if (notifier == nullptr) return;
    if (msg.sender == sender && sender != nullptr && !sender_watch.IsAlive()) msg.sender = nullptr;
    notifier->Notify(msg);
  }
}

void CPaintManagerUI::PostAsyncNotify() {
  if (async_notify_posted_ || window_ == nullptr || destroying_) return;
  // wParam and lParam stay 0: a window that also receives tray callbacks on this message never
  // sees a tray notification code here.
  if (::PostMessageW(window_, kDeferredWorkMessage, 0, 0)) async_notify_posted_ = true;
}

void CPaintManagerUI::DoDeferredWork() {
  CPaintManagerWatchUI self(this);
  // Taken as delivered before anything here calls out: work that handlers queue from here on
  // (a control a "destroy" handler removes, a notification) posts the message again instead of
  // waiting for some unrelated later post.
  async_notify_posted_ = false;
  if (capture_release_owed_) {
    capture_release_owed_ = false;
    // Unless a press took the capture again since.
    if (!mouse_capture_ && window_ != nullptr && ::GetCapture() == window_) {
      ::ReleaseCapture();
      if (!self.IsAlive()) return;
    }
  }
  std::vector<CControlUI*> doomed;
  doomed.reserve(static_cast<size_t>(delayed_cleanup_.GetSize()));
  for (int i = 0; i < delayed_cleanup_.GetSize(); ++i) {
    doomed.push_back(static_cast<CControlUI*>(delayed_cleanup_[i]));
  }
  delayed_cleanup_.Empty();
  DeleteControls(this, doomed.data(), static_cast<int>(doomed.size()));
  if (!self.IsAlive()) return;
  // Held size handlers, in the order they were held; those they hold meanwhile run too.
  for (size_t i = 0; i < held_size_controls_.size(); ++i) {
    CControlUI* control = held_size_controls_[i];
    if (control == nullptr) continue;
    held_size_controls_[i] = nullptr;
    const auto entry = listed_.find(control);
    if (entry != listed_.end() && (entry->second &= ~kListedHeldSize) == 0) listed_.erase(entry);
    control->RunHeldSizeHandlers();
    if (!self.IsAlive()) return;
  }
  held_size_controls_.clear();
  while (self.IsAlive() && !async_notify_.IsEmpty()) {
    auto* msg = static_cast<TUINotification*>(async_notify_[0]);
    async_notify_.Remove(0);
    DeliverNotify(*msg);
    delete msg;
  }
}

void CPaintManagerUI::DeleteControls(CPaintManagerUI* manager, CControlUI* const* controls,
                                     int count) {
  if (manager == nullptr || manager->destroying_) {
    for (int i = 0; i < count; ++i) delete controls[i];
    return;
  }
  TDeletionBatch batch{controls, count, 0, manager->deletion_batches_};
  manager->deletion_batches_ = &batch;
  CPaintManagerWatchUI watch(manager);
  while (batch.next < batch.count) {
    delete controls[batch.next++];
    if (!watch.IsAlive()) return;  // its destruction deleted the rest
  }
  manager->deletion_batches_ = batch.outer;
}

struct CPaintManagerUI::TDetachBatch {
  // Each control of the batch, watched: a handler may delete one that has not let go yet.
  std::deque<CControlWatchUI> controls;
  TDetachBatch* outer;
};

void CPaintManagerUI::DetachControls(CPaintManagerUI* manager, CControlUI* const* controls,
                                     int count) {
  if (manager == nullptr || manager->destroying_) {
    for (int i = 0; i < count; ++i) {
      if (controls[i] != nullptr) controls[i]->SetManager(nullptr, nullptr, false);
    }
    return;
  }
  TDetachBatch batch{{}, manager->detach_batches_};
  for (int i = 0; i < count; ++i) batch.controls.emplace_back(controls[i]);
  manager->detach_batches_ = &batch;
  CPaintManagerWatchUI watch(manager);
  for (const CControlWatchUI& control : batch.controls) {
    if (control.IsAlive()) control.Get()->SetManager(nullptr, nullptr, false);
    if (!watch.IsAlive()) return;  // its destruction let go of the rest
  }
  manager->detach_batches_ = batch.outer;
}

void CPaintManagerUI::LoseDetachingControls() {
  for (TDetachBatch* batch = detach_batches_; batch != nullptr; batch = batch->outer) {
    for (const CControlWatchUI& watch : batch->controls) {
      CControlUI* control = watch.Get();
      if (control != nullptr && control->GetManager() == this) control->LoseWindowKeepingSubtree();
    }
  }
  detach_batches_ = nullptr;
}

void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
  if (control == nullptr) return;
  // Nothing may reach the control from the window while it waits to be deleted.
  if (!control->IsForgotten()) ForgetSubtrees(&control, 1, true);
  control->SetManager(this, nullptr, false);
  delayed_cleanup_.Add(control);
  PostAsyncNotify();
}

void CPaintManagerUI::HoldSizeHandlersOf(CControlUI* control) {
  if (control == nullptr) return;
  unsigned& listed = listed_[control];
  if ((listed & kListedHeldSize) != 0) return;
  listed |= kListedHeldSize;
  held_size_controls_.push_back(control);
  PostAsyncNotify();
}

bool CPaintManagerUI::AddOwnedEntry(CUIPtrArray& list, void* entry, CControlUI* owner) {
  if (!list.Add(entry)) return false;
  if (owner == nullptr) return true;
  for (const TOwnedEntry& owned : owned_entries_) {
    if (owned.list == &list && owned.entry == entry) return true;
  }
  owned_entries_.push_back({&list, entry, owner});
  MarkListed(owner, kListedInterfaces);
  return true;
}

void CPaintManagerUI::RemoveOwnedEntries(CControlUI* owner) {
  for (auto it = owned_entries_.begin(); it != owned_entries_.end();) {
    if (it->owner != owner) {
      ++it;
      continue;
    }
    while (RemoveFirst(*it->list, it->entry)) {
    }
    it = owned_entries_.erase(it);
  }
}

void CPaintManagerUI::RemoveInterfacesOf(CControlUI* owner) {
  if (owner == nullptr) return;
  for (CPaintManagerUI* manager : LivingPaintManagers()) manager->RemoveOwnedEntries(owner);
}

// The cross-casts find the control behind an interface while it is whole: at its death only the
// control base is left to ask.
bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
  return AddOwnedEntry(notifiers_, notifier, dynamic_cast<CControlUI*>(notifier));
}
bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) { return RemoveFirst(notifiers_, notifier); }
bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
  return AddOwnedEntry(message_filters_, filter, dynamic_cast<CControlUI*>(filter));
}
bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
  return RemoveFirst(message_filters_, filter);
}
bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) {
  return AddOwnedEntry(pre_message_filters_, filter, dynamic_cast<CControlUI*>(filter));
}
bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
  return RemoveFirst(pre_message_filters_, filter);
}
bool CPaintManagerUI::AddTranslateAccelerator(ITranslateAccelerator* translator) {
  return AddOwnedEntry(translate_accelerators_, translator,
                       dynamic_cast<CControlUI*>(translator));
}
bool CPaintManagerUI::RemoveTranslateAccelerator(ITranslateAccelerator* translator) {
  return RemoveFirst(translate_accelerators_, translator);
}
bool CPaintManagerUI::AddPostPaint(CControlUI* control) {
  if (!post_paint_controls_.Add(control)) return false;
  MarkListed(control, kListedPostPaint);
  return true;
}
bool CPaintManagerUI::RemovePostPaint(CControlUI* control) {
  return RemoveFirst(post_paint_controls_, control);
}
bool CPaintManagerUI::AddMouseLeaveNeeded(CControlUI* control) {
  if (mouse_leave_needed_.Find(control) >= 0) return false;
  if (!mouse_leave_needed_.Add(control)) return false;
  MarkListed(control, kListedMouseLeave);
  return true;
}
bool CPaintManagerUI::RemoveMouseLeaveNeeded(CControlUI* control) {
  return RemoveFirst(mouse_leave_needed_, control);
}

}  // namespace Vellum
