// Linked into a program, this makes every deletion fill the freed block with 0xFD before the heap
// takes it back. Objects the framework deletes of its own accord (a container's scroll bars, a
// list's parts, a pop-up's window) are then poisoned as the tests' own Poisoned controls are: a
// call through a pointer that outlived its object meets a vtable of 0xFD bytes and faults at
// once, where the freed memory would otherwise still look like the object for a while.

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>

void* operator new(std::size_t size) {
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // both operators above are malloc
void operator delete(void* memory) noexcept {
  if (memory == nullptr) return;
  std::memset(memory, 0xFD, _msize(memory));
  std::free(memory);
}
#pragma GCC diagnostic pop

void operator delete[](void* memory) noexcept { ::operator delete(memory); }
void operator delete(void* memory, std::size_t) noexcept { ::operator delete(memory); }
void operator delete[](void* memory, std::size_t) noexcept { ::operator delete(memory); }
