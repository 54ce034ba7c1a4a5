#pragma once

// What a test program or the skin fuzzer says when it faults: the exception, where, and the stack as
// module+offset per frame. Written with WriteFile to the standard error, with no allocation: a report
// may be made while the faulting thread holds the heap's lock.

#include <windows.h>

#include <cstdint>

namespace testing_support {

// One line through wvsprintfA (no %I64, no floating point beyond what it takes).
void SayFault(const char* format, ...);
// "  #nn module+0xoffset", or the bare address where no module holds it.
void PrintFrame(int n, DWORD64 address);
// Walks the stack from a thread context: unwind tables on x64, the frame-pointer chain on x86.
void PrintStack(const CONTEXT* start);
// True where the address lies in the program itself or in a module that is not the platform's
// (the project's DLLs that a test loads): the code whose faults are ours.
bool IsOwnCode(const void* address);

// Installed by the tests' main(): an illegal instruction in our own code (a trapped undefined
// behaviour: a signed overflow, an out-of-range conversion, a bad shift or index) is reported at
// once, even where the platform would swallow it (a window procedure it calls on x64), and so is
// any exception nobody handles; the program then ends with kFaultExitCode instead of waiting on
// the platform's debugger.
constexpr UINT kFaultExitCode = 3;
void InstallFaultReport();

}  // namespace testing_support
