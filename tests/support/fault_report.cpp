/*
 * Turns a crash or a trapped illegal instruction into a stack report on standard error, then ends
 * the process. InstallFaultReport registers two entry points: a vectored handler that acts only on
 * illegal instructions in the project's own code, and an unhandled-exception filter for everything
 * else. Both lead to Report, which prints the exception code and faulting frame through PrintFrame
 * and then the stack through PrintStack. Buffers are static, so they are shared across calls;
 * Report's one-shot flag keeps a second report from reusing them.
 */
#include "tests/support/fault_report.h"

#include <cstdarg>

namespace testing_support {

void SayFault(const char* format, ...) {
  // wvsprintfA writes at most 1024 bytes, which is this buffer's size.
  static char line[1024];
  va_list arguments;
  va_start(arguments, format);
  const int length = wvsprintfA(line, format, arguments);
  va_end(arguments);
  DWORD written = 0;
  if (length > 0) WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
}

namespace {

HMODULE ModuleOf(const void* address) {
  HMODULE module = nullptr;
  // The flag leaves the module's reference count alone, so nothing must be freed afterwards. An
  // address in no module, such as heap, stack or null, yields nullptr.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(address), &module)) {
    return nullptr;
  }
  return module;
}

// The module's file name, ASCII with '?' for the rest. The wide call: the narrow one allocates.
const char* ModuleName(HMODULE module, char (&name)[MAX_PATH]) {
  static wchar_t wide[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, wide, MAX_PATH);
  DWORD i = 0;
  // At most MAX_PATH - 1 characters are copied, so the terminator always fits. A failed call gives
  // length 0 and an empty name.
  for (; i < length && i + 1 < MAX_PATH; ++i) name[i] = wide[i] < 128 ? static_cast<char>(wide[i]) : '?';
  name[i] = '\0';
  return name;
}

void Report(const char* what, EXCEPTION_POINTERS* info) {
  static volatile LONG reported = 0;
  // Only the first report prints. Any later one, such as a fault inside the report itself or one
  // on another thread, ends the process silently.
  if (InterlockedExchange(&reported, 1) != 0) ExitProcess(kFaultExitCode);
  SayFault("\n%s: exception 0x%08lx at\n", what, info->ExceptionRecord->ExceptionCode);
  PrintFrame(0, reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress));
  SayFault("stack:\n");
  PrintStack(info->ContextRecord);
  ExitProcess(kFaultExitCode);
}

LONG WINAPI OnFirstChance(EXCEPTION_POINTERS* info) {
  if (info->ExceptionRecord->ExceptionCode == EXCEPTION_ILLEGAL_INSTRUCTION &&
      IsOwnCode(info->ExceptionRecord->ExceptionAddress)) {
    Report("undefined behaviour trapped", info);
  }
  // Every other exception goes on to the normal handlers, so C++ and structured exceptions the
  // code catches still work.
  return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* info) {
  Report("unhandled exception", info);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void PrintFrame(int n, DWORD64 address) {
  const HMODULE module = ModuleOf(reinterpret_cast<const void*>(static_cast<uintptr_t>(address)));
  if (module == nullptr) {
    SayFault("  #%02d 0x%I64x\n", n, address);
    return;
  }
  char name[MAX_PATH];
  const char* base = ModuleName(module, name);
  // The name is cut after the last backslash: "C:\t\app.exe" becomes "app.exe". The HMODULE is the
  // module's base, so 0x401234 in a module at 0x400000 prints app.exe+0x1234.
  for (const char* c = name; *c; ++c) {
    if (*c == '\\') base = c + 1;
  }
  SayFault("  #%02d %s+0x%I64x\n", n, base, address - reinterpret_cast<uintptr_t>(module));
}

void PrintStack(const CONTEXT* start) {
  // CONTEXT must be 16-byte aligned on x64; a static copy is, a by-value argument may not be.
  static CONTEXT context;
  context = *start;
#ifdef _WIN64
  for (int n = 0; n < 48; ++n) {
    PrintFrame(n, context.Rip);
    // A zero Rip on frame 0 is still unwound, since a call through null leaves the caller's return
    // address on the stack. Later, zero marks the end of the chain.
    if (context.Rip == 0 && n > 0) break;
    DWORD64 image_base = 0;
    // A call through a null or stale pointer faults at an address of no function.
    PRUNTIME_FUNCTION function =
        context.Rip != 0 ? RtlLookupFunctionEntry(context.Rip, &image_base, nullptr) : nullptr;
    if (function == nullptr) {
      // A leaf function: the return address is at the top of the stack.
      if (IsBadReadPtr(reinterpret_cast<void*>(context.Rsp), sizeof(DWORD64))) break;
      context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
      context.Rsp += 8;
      continue;
    }
    void* handler_data = nullptr;
    DWORD64 establisher = 0;
    // The context is replaced in place by the caller's registers.
    RtlVirtualUnwind(UNW_FLAG_NHANDLER, image_base, context.Rip, function, &context, &handler_data,
                     &establisher, nullptr);
  }
#else
  PrintFrame(0, context.Eip);
  DWORD frame = context.Ebp;
  for (int n = 1; n < 48 && frame != 0; ++n) {
    if (IsBadReadPtr(reinterpret_cast<void*>(frame), 8)) break;
    const DWORD* pair = reinterpret_cast<const DWORD*>(frame);
    PrintFrame(n, pair[1]);
    // The stack grows down, so each caller's frame lies higher. A saved frame pointer that doesn't
    // rise ends the walk instead of looping.
    if (pair[0] <= frame) break;
    frame = pair[0];
  }
#endif
}

bool IsOwnCode(const void* address) {
  const HMODULE module = ModuleOf(address);
  if (module == nullptr) return false;
  if (module == GetModuleHandleW(nullptr)) return true;
  // The platform's modules are loaded from its system folder; everything else is the project's.
  static wchar_t system[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(system, MAX_PATH);
  static wchar_t path[MAX_PATH];
  if (length == 0 || GetModuleFileNameW(module, path, MAX_PATH) == 0) return false;
  return CompareStringOrdinal(path, static_cast<int>(length), system, static_cast<int>(length), TRUE) !=
         CSTR_EQUAL;
}

void InstallFaultReport() {
  // Priority 1 puts this handler ahead of other vectored handlers, before any frame-based handler
  // can catch the fault.
  AddVectoredExceptionHandler(1, OnFirstChance);
  SetUnhandledExceptionFilter(OnUnhandled);
}

}  // namespace testing_support
