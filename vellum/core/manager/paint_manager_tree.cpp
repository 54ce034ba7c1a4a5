// The paint manager's control tree: attaching the root, initialising controls, forgetting those
// that go away, and the look-ups by name, point and class.

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vellum/core/layout/container.h"
#include "vellum/core/manager/control.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/manager/paint_manager_internal.h"
#include "vellum/core/window/shadow_window.h"

namespace Vellum {

namespace {

CControlUI* CALLBACK FindControlFromPoint(CControlUI* control, LPVOID data) {
  return ::PtInRect(&control->GetPos(), *static_cast<POINT*>(data)) ? control : nullptr;
}

CControlUI* CALLBACK AddToNameMap(CControlUI* control, LPVOID data) {
  // A control waiting for its deletion is found by no name.
  if (control->IsForgotten()) return nullptr;
  const CUIString name = control->GetName();
  if (!name.IsEmpty()) static_cast<CUIStringMap*>(data)->Set(name.GetData(), control);
  return nullptr;
}

struct ClassSearch {
  const wchar_t* class_name;
  CUIPtrArray* found;
};

CControlUI* CALLBACK CollectByClass(CControlUI* control, LPVOID data) {
  auto* search = static_cast<ClassSearch*>(data);
  if (std::wcscmp(search->class_name, L"*") == 0 ||
      std::wcscmp(control->GetClass(), search->class_name) == 0) {
    search->found->Add(control);
  }
  return nullptr;
}

CControlUI* CALLBACK CollectEvery(CControlUI* control, LPVOID data) {
  static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
  return nullptr;
}

CControlUI* CALLBACK Unforget(CControlUI* control, LPVOID) {
  control->MarkForgotten(false);
  return nullptr;
}

}  // namespace

// ---- The control tree ----

bool CPaintManagerUI::AttachRootControl(CControlUI* root) {
  if (root == nullptr) return false;
  if (shadow_ != nullptr) shadow_->Create(this);
  // The tree the window shows already: sending it to the clean-up would delete it under the
  // window, which would go on painting and finding it.
  if (root == root_) return true;
  // A control of this tree (or of another) would die with the tree it is in: it leaves its
  // parent first and is kept.
  if (root->GetParent() != nullptr && !DetachFromParent(root)) return false;
  // An earlier root that waits for deletion comes back whole.
  if (RemoveFirst(delayed_cleanup_, root)) root->FindControl(Unforget, nullptr, 0);
  // The old focus's kill-focus handlers may end the window, or delete the new root: then it is
  // not taken.
  CPaintManagerWatchUI self(this);
  CControlWatchUI new_root(root);
  SetFocus(nullptr);
  if (!self.IsAlive() || !new_root.IsAlive()) return false;
  event_key_ = nullptr;
  event_hover_ = nullptr;
  event_click_ = nullptr;
  event_rclick_ = nullptr;
  if (root_ != nullptr) {
    post_paint_controls_.Empty();
    CPaintManagerUI::ForgetSubtrees(&root_, 1, true);
    AddDelayedCleanup(root_);
  }
  root_ = root;
  first_layout_ = true;
  update_needed_ = true;
  focus_needed_ = true;
  return InitControls(root, nullptr);
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
  if (control == nullptr) return false;
  // Init handlers may delete or move what they are given, or end the window: names are entered
  // for what is still here afterwards.
  CPaintManagerWatchUI self(this);
  CControlWatchUI watch(control);
  control->SetManager(this, parent != nullptr ? parent : control->GetParent(), true);
  if (!self.IsAlive() || !watch.IsAlive()) return false;
  // A tree the handlers took out (a root replaced meanwhile waits for its deletion) names nothing.
  if (control->GetManager() == this && !control->IsForgotten()) {
    control->FindControl(AddToNameMap, &name_map_, 0);
  }
  return true;
}

bool CPaintManagerUI::HoldsInTree(const CControlUI* control) const {
  if (root_ == nullptr) return false;
  for (const CControlUI* step = control; step != nullptr; step = step->GetParent()) {
    if (step == root_) return true;
  }
  return false;
}

bool CPaintManagerUI::DetachFromParent(CControlUI* control) {
  CControlUI* parent = control->GetParent();
  if (parent == nullptr) return true;
  auto* container = static_cast<CContainerUI*>(parent->GetInterface(L"Container"));
  if (container == nullptr) return false;
  // Taken out as a kept child: it leaves the windows it was in, but it does not die.
  const bool auto_destroy = container->IsAutoDestroy();
  container->SetAutoDestroy(false);
  const bool removed = container->Remove(control);
  container->SetAutoDestroy(auto_destroy);
  return removed && control->GetParent() == nullptr;
}

void CPaintManagerUI::RenameControl(CControlUI* control, const wchar_t* old_name) {
  if (control == nullptr) return;
  const CUIString name = control->GetName();
  const bool had_old_name = old_name != nullptr && old_name[0] != L'\0';
  for (CPaintManagerUI* manager : LivingPaintManagers()) {
    if (manager->destroying_) continue;
    CUIStringMap& names = manager->name_map_;
    bool listed = false;
    if (had_old_name && names.GetSize() > 0 && names.Find(old_name, false) == control) {
      names.Remove(old_name);
      listed = true;
    }
    // A control that no window found by name yet is entered only where its tree is shown; one
    // that is on its way out (forgotten, or detached for deletion) stays out.
    if (!listed) {
      listed = manager == control->GetManager() && !control->IsForgotten() &&
               manager->HoldsInTree(control);
    }
    if (listed && !name.IsEmpty()) names.Set(name.GetData(), control);
  }
}

void CPaintManagerUI::MarkFoundControls() {
  for (int i = 0; i < found_controls_.GetSize(); ++i) {
    MarkListed(static_cast<CControlUI*>(found_controls_[i]), kListedFound);
  }
}

void CPaintManagerUI::ForgetControl(CControlUI* control) {
  if (control == nullptr) return;
  ForgetControls(&control, 1);
}

void CPaintManagerUI::MarkListed(CControlUI* control, unsigned tables) {
  if (control != nullptr) listed_[control] |= tables;
}

void CPaintManagerUI::ForgetControls(CControlUI* const* controls, size_t count) {
  // The listed ones, and the tables to pass over once for all of them.
  std::unordered_set<CControlUI*> listed;
  unsigned tables = 0;
  for (size_t i = 0; i < count; ++i) {
    CControlUI* control = controls[i];
    if (control == event_key_) event_key_ = nullptr;
    if (control == event_hover_) event_hover_ = nullptr;
    if (control == event_click_) {
      event_click_ = nullptr;
      // The capture served the pushed control's drag; nothing is left to receive it.
      if (mouse_capture_) {
        mouse_capture_ = false;
        drag_pending_ = false;
        capture_release_owed_ = true;
        PostAsyncNotify();
      }
    }
    if (control == event_rclick_) event_rclick_ = nullptr;
    if (control == focus_) focus_ = nullptr;
    // A forgotten control's name went with its subtree.
    if (name_map_.GetSize() > 0 && !control->IsForgotten()) {
      const CUIString name = control->GetName();
      if (!name.IsEmpty() && name_map_.Find(name.GetData(), false) == control) {
        name_map_.Remove(name.GetData());
      }
    }
    if (listed_.empty()) continue;
    const auto entry = listed_.find(control);
    if (entry == listed_.end()) continue;
    tables |= entry->second;
    listed.insert(control);
    listed_.erase(entry);
  }
  if (tables == 0) return;
  // A single control, the common removal, is compared rather than hashed for each entry.
  CControlUI* const only = listed.size() == 1 ? *listed.begin() : nullptr;
  auto is_listed = [&listed, only](void* item) {
    if (only != nullptr) return item == only;
    return listed.count(static_cast<CControlUI*>(item)) != 0;
  };

  if ((tables & kListedTimers) != 0) {
    const bool window_alive = ::IsWindow(window_) != FALSE;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [&](const TTimerInfo& timer) {
                                   if (listed.count(timer.control) == 0) return false;
                                   if (!timer.killed && window_alive && timer.window == window_) {
                                     ::KillTimer(timer.window, timer.win32_id);
                                   }
                                   return true;
                                 }),
                  timers_.end());
  }
  if ((tables & kListedGroups) != 0) {
    // Each group is passed over once, however many of its members go.
    std::unordered_map<CUIPtrArray*, CUIString> groups;
    for (CControlUI* control : listed) {
      const auto range = control_groups_.equal_range(control);
      for (auto it = range.first; it != range.second; ++it) {
        groups.emplace(it->second.members, it->second.name);
      }
      control_groups_.erase(range.first, range.second);
    }
    std::unordered_set<CUIPtrArray*> emptied;
    for (const auto& group : groups) {
      group.first->RemoveWhere(is_listed);
      if (group.first->IsEmpty()) emptied.insert(group.first);
    }
    // A removal by name walks a bucket's chain; past as many removals as there are buckets, one
    // pass over the whole map costs less, so many rows with a group each go in linear time.
    if (static_cast<int>(emptied.size()) > option_groups_.GetBucketCount()) {
      option_groups_.RemoveWhere([&emptied](const wchar_t*, void* data) {
        return emptied.count(static_cast<CUIPtrArray*>(data)) != 0;
      });
    } else {
      for (CUIPtrArray* group : emptied) option_groups_.Remove(groups[group].GetData());
    }
    for (CUIPtrArray* group : emptied) delete group;
  }
  if ((tables & kListedQueue) != 0) {
    // Queued notifications from it keep their place with no sender.
    for (int i = 0; i < async_notify_.GetSize(); ++i) {
      auto* msg = static_cast<TUINotification*>(async_notify_[i]);
      if (msg->sender != nullptr && listed.count(msg->sender) != 0) msg->sender = nullptr;
    }
  }
  if ((tables & kListedMouseLeave) != 0) mouse_leave_needed_.RemoveWhere(is_listed);
  if ((tables & kListedHeldSize) != 0) {
    for (CControlUI*& held : held_size_controls_) {
      if (held != nullptr && is_listed(held)) held = nullptr;
    }
  }
  if ((tables & kListedPostPaint) != 0) post_paint_controls_.RemoveWhere(is_listed);
  if ((tables & kListedNativeWindows) != 0) {
    // The controls' native windows stay theirs to destroy; the manager only stops printing them.
    for (int i = native_window_controls_.GetSize() - 1; i >= 0; --i) {
      if (!is_listed(native_window_controls_[i])) continue;
      native_window_controls_.Remove(i);
      native_windows_.Remove(i);
    }
  }
  if ((tables & kListedFound) != 0) found_controls_.RemoveWhere(is_listed);
  if ((tables & kListedInterfaces) != 0) {
    for (auto it = owned_entries_.begin(); it != owned_entries_.end();) {
      if (listed.count(it->owner) == 0) {
        ++it;
        continue;
      }
      while (RemoveFirst(*it->list, it->entry)) {
      }
      it = owned_entries_.erase(it);
    }
  }
}

void CPaintManagerUI::ForgetDyingControl(CControlUI* control) {
  if (control == nullptr) return;
  for (CPaintManagerUI* manager : LivingPaintManagers()) manager->ForgetControls(&control, 1);
}

void CPaintManagerUI::ForgetSubtrees(CControlUI* const* tops, int count, bool dying) {
  std::vector<CPaintManagerUI*>& living = LivingPaintManagers();
  // With no manager left nothing can hold the controls, and nothing below needs to look.
  if (living.empty()) return;
  std::vector<CControlUI*> controls;
  for (int i = 0; i < count; ++i) {
    if (tops[i] != nullptr) tops[i]->FindControl(CollectEvery, &controls, 0);
  }
  for (CPaintManagerUI* manager : living) manager->ForgetControls(controls.data(), controls.size());
  if (dying) {
    for (CControlUI* control : controls) control->MarkForgotten();
  }
}

void CPaintManagerUI::ForgetLentSubtrees(CControlUI* const* tops, int count) {
  std::vector<CControlUI*> controls;
  for (int i = 0; i < count; ++i) {
    if (tops[i] != nullptr) tops[i]->FindControl(CollectEvery, &controls, 0);
  }
  ForgetControls(controls.data(), controls.size());
}

void CPaintManagerUI::DropSideTables() {
  focus_ = nullptr;
  event_key_ = nullptr;
  event_hover_ = nullptr;
  event_click_ = nullptr;
  event_rclick_ = nullptr;
  RemoveAllTimers();
  RemoveAllOptionGroups();
  name_map_.RemoveAll();
  found_controls_.Empty();
  post_paint_controls_.Empty();
  mouse_leave_needed_.Empty();
  native_windows_.Empty();
  native_window_controls_.Empty();
  for (const TOwnedEntry& owned : owned_entries_) {
    while (RemoveFirst(*owned.list, owned.entry)) {
    }
  }
  owned_entries_.clear();
  listed_.clear();
}

CControlUI* CPaintManagerUI::FindControl(const wchar_t* name) const {
  if (name == nullptr) return nullptr;
  return static_cast<CControlUI*>(name_map_.Find(name));
}

CControlUI* CPaintManagerUI::FindControl(POINT point) const {
  if (root_ == nullptr) return nullptr;
  return root_->FindControl(FindControlFromPoint, &point,
                            UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CUIPtrArray* CPaintManagerUI::FindControlsByClass(CControlUI* parent, const wchar_t* class_name) {
  found_controls_.Empty();
  CControlUI* start = parent != nullptr ? parent : root_;
  if (start == nullptr || class_name == nullptr) return &found_controls_;
  ClassSearch search{class_name, &found_controls_};
  start->FindControl(CollectByClass, &search, 0);
  MarkFoundControls();
  return &found_controls_;
}

}  // namespace Vellum
