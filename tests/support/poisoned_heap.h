#pragma once

// The poisoned heap of the test programs that link it (poisoned_heap.cpp): deleted blocks are
// filled and held back from the heap for a while.

namespace testing_support {

// Checks every held block and gives it back to the heap, for a test that counts the heap's blocks.
void ReleaseHeldBlocks();

}  // namespace testing_support
