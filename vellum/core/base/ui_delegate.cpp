#include "vellum/core/base/ui_delegate.h"

namespace Vellum {

namespace {

// The lists firing now on this thread, innermost first. A delegate may delete the object that
// owns the list it was fired from (a control's event handler deleting the control): the firing must
// then stop without reading the freed list. Kept apart from the lists themselves, which thousands
// of controls carry five of each, as a chain through the firings' own frames: nothing to construct
// or destroy, so a list that dies after the thread's other objects still finds it.
// A delegate may also take itself or others out of the list being fired: `next` moves back with
// an entry taken out before it, so the one after is still called.
struct TFiring {
  const CDelegateList* list;
  bool alive;
  TFiring* outer;
  int next;
};
thread_local TFiring* g_innermost_firing = nullptr;

}  // namespace

CDelegateList::~CDelegateList() {
  for (TFiring* firing = g_innermost_firing; firing != nullptr; firing = firing->outer) {
    if (firing->list == this) firing->alive = false;
  }
  for (int i = 0; i < delegates_.GetSize(); ++i) delete static_cast<CDelegateBase*>(delegates_[i]);
}

CDelegateList& CDelegateList::operator+=(const CDelegateBase& delegate) {
  for (int i = 0; i < delegates_.GetSize(); ++i) {
    const auto* attached = static_cast<const CDelegateBase*>(delegates_[i]);
    if (attached != nullptr && attached->Equals(delegate)) return *this;
  }
  CDelegateBase* copy = delegate.Copy();
  if (!delegates_.Add(copy)) delete copy;
  return *this;
}

CDelegateList& CDelegateList::operator-=(const CDelegateBase& delegate) {
  for (int i = 0; i < delegates_.GetSize(); ++i) {
    auto* attached = static_cast<CDelegateBase*>(delegates_[i]);
    if (attached != nullptr && attached->Equals(delegate)) {
      delegates_.Remove(i);
      delete attached;
      for (TFiring* firing = g_innermost_firing; firing != nullptr; firing = firing->outer) {
        if (firing->list == this && i < firing->next) --firing->next;
      }
      break;
    }
  }
  return *this;
}

bool CDelegateList::operator()(void* param) {
  if (delegates_.IsEmpty()) return true;
  TFiring firing{this, true, g_innermost_firing, 0};
  g_innermost_firing = &firing;
  bool answer = true;
  while (firing.next < delegates_.GetSize()) {
    auto* delegate = static_cast<CDelegateBase*>(delegates_[firing.next++]);
    if (delegate == nullptr) continue;
    answer = (*delegate)(param);
    // A list that died with its owner answers false: whoever fired it must not go on with the
    // owner either.
    if (!firing.alive) answer = false;
    if (!answer) break;
  }
  // Firings end innermost first, so this one is the innermost.
  g_innermost_firing = firing.outer;
  return answer;
}

}  // namespace Vellum
