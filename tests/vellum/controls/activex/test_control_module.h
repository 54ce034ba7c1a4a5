/*
 * Wraps the test DLL: the constructor loads it, the destructor frees it, and each accessor looks
 * up one named export through Proc and calls it at once. Nothing is checked before that call, so
 * tests assert loaded() first.
 */
#pragma once

// The test DLL's exports, for the tests that load it.

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/vellum/controls/activex/test_control.h"

namespace test_control {

// The test DLL's exports, loaded from beside the test program as the host loads it.
class TestControlModule {
 public:
  TestControlModule() : module_(::LoadLibraryW(test_control::kModuleName)) {}
  ~TestControlModule() {
    if (module_) ::FreeLibrary(module_);
  }
  bool loaded() const { return module_ != nullptr; }
  std::vector<std::wstring> Log() const {
    std::vector<std::wstring> lines;
    // The log is one string with a call a line; getline splits it at each newline, so "A\nB\n"
    // gives {A, B} with no empty last line.
    std::wstringstream in(Proc<test_control::LogProc>("TestControlLog")());
    for (std::wstring line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void ClearLog() const { Proc<test_control::ClearLogProc>("TestControlClearLog")(); }
  IOleClientSite* ClientSite() const {
    return Proc<test_control::ClientSiteProc>("TestControlClientSite")();
  }
  LONG LiveObjects() const { return Proc<test_control::LiveObjectsProc>("TestControlLiveObjects")(); }
  void AskForFocus(bool on_click, bool on_activate) const {
    Proc<test_control::AskForFocusProc>("TestControlAskForFocus")(on_click, on_activate);
  }
  void AskForHostInfo(bool ask) const {
    Proc<test_control::AskForHostInfoProc>("TestControlAskForHostInfo")(ask);
  }

 private:
  template <typename T>
  T Proc(const char* name) const {
    // GetProcAddress returns a generic function pointer; passing through void* converts it to the
    // typed pointer T.
    return reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(module_, name)));
  }
  HMODULE module_;
};

}  // namespace test_control
