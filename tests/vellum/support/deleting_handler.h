#pragma once

// For the tests of native-hosted fields whose "textchanged" handler deletes the control.

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "vellum/core/base/ui_events.h"
#include "vellum/core/layout/vertical_layout.h"
#include "vellum/core/manager/paint_manager.h"

namespace testing_support {
// Each test program's own copy: with external linkage GCC takes the kept memory for a mismatched
// allocation and warns at every deletion.
namespace {

// A control (or a window object) whose memory, once deleted, is filled with a pattern and kept
// instead of being freed: a read of it after its deletion then follows a wild pointer and faults
// at once rather than passing unseen in memory that still looks whole, and a write shows.
// The fill is one a test can tell from what it expects a late write to leave.
template <typename Control, unsigned char Fill = 0xFE>
class Poisoned : public Control {
 public:
  static void operator delete(void* memory, std::size_t size) {
    std::memset(memory, Fill, size);
    Graveyard().push_back({memory, size});
  }
  static void FreeAll() {
    for (const auto& grave : Graveyard()) ::operator delete(grave.first);
    Graveyard().clear();
  }
  // Whether nothing wrote to a deleted control after its death (a write there need not fault).
  static bool Untouched() {
    for (const auto& grave : Graveyard()) {
      const auto* bytes = static_cast<const unsigned char*>(grave.first);
      for (std::size_t i = 0; i < grave.second; ++i) {
        if (bytes[i] != Fill) return false;
      }
    }
    return true;
  }

 private:
  static std::vector<std::pair<void*, std::size_t>>& Graveyard() {
    static std::vector<std::pair<void*, std::size_t>> graveyard;
    return graveyard;
  }
};

// Deletes the sender of "textchanged" from its box while the notification is on its way, as an
// application's handler may.
class DeleteOnTextChanged : public Vellum::INotifyUI {
 public:
  explicit DeleteOnTextChanged(Vellum::CVerticalLayoutUI* box) : box_(box) {}
  void Notify(Vellum::TUINotification& msg) override {
    if (msg.type != L"textchanged" || msg.sender == nullptr) return;
    if (box_->GetItemIndex(msg.sender) < 0) return;
    box_->Remove(msg.sender);
    ++deleted;
  }
  int deleted = 0;

 private:
  Vellum::CVerticalLayoutUI* box_;
};

}  // namespace
}  // namespace testing_support
