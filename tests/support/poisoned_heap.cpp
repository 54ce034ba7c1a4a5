// Linked into a program, this makes every deletion fill the freed block with 0xFD and hold it back
// from the heap for a while. Objects the framework deletes of its own accord (a container's scroll
// bars, a list's parts, a pop-up's window) are then poisoned as the tests' own Poisoned controls
// are: a call through a pointer that outlived its object meets a vtable of 0xFD bytes and faults at
// once, where the freed memory would otherwise still look like the object, or be another object
// already. A held block is checked when it finally goes back to the heap, and the blocks still held
// when the program ends are checked then: a write into one after its deletion ends the program
// with a message that tells its size and the offset written, and so does a second deletion.

#include <windows.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tests/support/poisoned_heap.h"

namespace {

constexpr unsigned char kFill = 0xFD;
// The deletions held back: the memory of the last this many stays poisoned and unused.
constexpr size_t kHeld = 1 << 15;

struct HeldBlock {
  void* memory;
  size_t size;
};

HeldBlock g_held[kHeld];
size_t g_next = 0;
SRWLOCK g_lock = SRWLOCK_INIT;
bool g_exit_check_set = false;

void CheckUntouched(const HeldBlock& held) {
  const auto* bytes = static_cast<const unsigned char*>(held.memory);
  for (size_t i = 0; i < held.size; ++i) {
    if (bytes[i] == kFill) continue;
    std::fprintf(stderr,
                 "poisoned heap: a deleted block of %u bytes at %p was written at offset %u "
                 "after its deletion\n",
                 static_cast<unsigned>(held.size), held.memory, static_cast<unsigned>(i));
    std::fflush(stderr);
    std::abort();
  }
}

// Whether the block starts as a deleted one does (an object's first bytes, its vtable, never do).
bool LooksPoisoned(const void* memory, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(memory);
  const size_t n = size < 8 ? size : 8;
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i] != kFill) return false;
  }
  return n > 0;
}

// Called with the lock held.
bool IsHeld(const void* memory) {
  for (const HeldBlock& held : g_held) {
    if (held.memory == memory) return true;
  }
  return false;
}

void CheckAllHeld() {
  AcquireSRWLockExclusive(&g_lock);
  for (const HeldBlock& held : g_held) {
    if (held.memory != nullptr) CheckUntouched(held);
  }
  ReleaseSRWLockExclusive(&g_lock);
}

}  // namespace

namespace testing_support {

void ReleaseHeldBlocks() {
  AcquireSRWLockExclusive(&g_lock);
  for (HeldBlock& held : g_held) {
    if (held.memory == nullptr) continue;
    CheckUntouched(held);
    std::free(held.memory);
    held = HeldBlock{nullptr, 0};
  }
  ReleaseSRWLockExclusive(&g_lock);
}

}  // namespace testing_support

void* operator new(std::size_t size) {
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // both operators above are malloc
void operator delete(void* memory) noexcept {
  if (memory == nullptr) return;
  const size_t size = _msize(memory);
  AcquireSRWLockExclusive(&g_lock);
  if (LooksPoisoned(memory, size) && IsHeld(memory)) {
    std::fprintf(stderr, "poisoned heap: a block of %u bytes at %p was deleted twice\n",
                 static_cast<unsigned>(size), memory);
    std::fflush(stderr);
    std::abort();
  }
  std::memset(memory, kFill, size);
  if (!g_exit_check_set) {
    g_exit_check_set = true;
    std::atexit(CheckAllHeld);
  }
  const HeldBlock oldest = g_held[g_next];
  g_held[g_next] = HeldBlock{memory, size};
  g_next = (g_next + 1) % kHeld;
  ReleaseSRWLockExclusive(&g_lock);
  if (oldest.memory == nullptr) return;
  CheckUntouched(oldest);
  std::free(oldest.memory);
}
#pragma GCC diagnostic pop

void operator delete[](void* memory) noexcept { ::operator delete(memory); }
void operator delete(void* memory, std::size_t) noexcept { ::operator delete(memory); }
void operator delete[](void* memory, std::size_t) noexcept { ::operator delete(memory); }
