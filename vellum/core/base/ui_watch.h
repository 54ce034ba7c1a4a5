#pragma once

// Weak references for code that calls into the application and then goes on. A handler may remove,
// delete, rename or move the control that sent it, run a nested message loop in which deferred
// deletions happen, or destroy the window; the caller cannot tell from a pointer it read before.
//
// The watched object holds a CUIWatchHub; a CUIWatch on it (usually on the caller's stack) reads
// gone from the moment the hub is cleared, which the object does as it dies. Watches may be taken,
// nested and ended in any order; each costs nothing but its own links.

namespace Vellum {

class CUIWatch;

class CUIWatchHub {
 public:
  CUIWatchHub() = default;
  ~CUIWatchHub() { ClearWatches(); }
  CUIWatchHub(const CUIWatchHub&) = delete;
  CUIWatchHub& operator=(const CUIWatchHub&) = delete;

  // Every watch on this hub reads gone from now on.
  inline void ClearWatches();

 private:
  friend class CUIWatch;
  CUIWatch* first_ = nullptr;
};

// The hub holds the address of a watch that lives on the caller's stack for exactly as long as the
// watch does (its destructor takes it out again), which GCC's dangling-pointer check cannot see.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

class CUIWatch {
 public:
  explicit CUIWatch(CUIWatchHub* hub) : hub_(hub) {
    if (hub_ == nullptr) return;
    next_ = hub_->first_;
    if (next_ != nullptr) next_->previous_ = this;
    hub_->first_ = this;
  }
  ~CUIWatch() { Unlink(); }
  CUIWatch(const CUIWatch&) = delete;
  CUIWatch& operator=(const CUIWatch&) = delete;

  // The watched object died (or there was none to watch).
  bool IsGone() const { return hub_ == nullptr; }

 private:
  friend class CUIWatchHub;
  void Unlink() {
    if (hub_ == nullptr) return;
    if (previous_ != nullptr) {
      previous_->next_ = next_;
    } else {
      hub_->first_ = next_;
    }
    if (next_ != nullptr) next_->previous_ = previous_;
    hub_ = nullptr;
    next_ = previous_ = nullptr;
  }

  CUIWatchHub* hub_;
  CUIWatch* next_ = nullptr;
  CUIWatch* previous_ = nullptr;
};

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

inline void CUIWatchHub::ClearWatches() {
  while (first_ != nullptr) first_->Unlink();
}

}  // namespace Vellum
