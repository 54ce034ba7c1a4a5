#pragma once
// A framework window for the tests of handlers that change the tree: it deletes itself, and its
// manager, when it is destroyed, as program windows do, and its memory is poisoned and kept, like
// the controls' (see deleting_handler.h).

#include <windows.h>

#include "tests/support/ui_input.h"
#include "tests/vellum/support/deleting_handler.h"
#include "vellum/core/layout/container.h"
#include "vellum/core/window/window_impl_base.h"

namespace testing_support {
namespace {

class HostWindowBase : public Vellum::WindowImplBase {
 public:
  const wchar_t* GetWindowClassName() const override { return L"VellumHandlerTestHost"; }
  const wchar_t* GetSkinFile() override { return L"<Window><VerticalLayout/></Window>"; }
  void OnFinalMessage(HWND hwnd) override {
    WindowImplBase::OnFinalMessage(hwnd);
    delete this;
  }
  Vellum::CContainerUI* Root() {
    return static_cast<Vellum::CContainerUI*>(GetPaintManager().GetRoot()->GetInterface(L"Container"));
  }
};
using HostWindow = Poisoned<HostWindowBase>;

// A shown, foreground host window at the given left edge; null when it cannot be made.
inline HostWindow* OpenWindow(int x) {
  auto* window = new HostWindow();
  if (window->Create(nullptr, L"host", WS_POPUP | WS_VISIBLE, 0, x, 40, 320, 260) == nullptr) {
    delete window;
    return nullptr;
  }
  ::SetForegroundWindow(window->GetHWND());
  WaitUntil([&] { return ::GetForegroundWindow() == window->GetHWND(); }, 2000);
  return window;
}

inline void Paint(HWND hwnd) {
  ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PumpFor(10);
}

}  // namespace
}  // namespace testing_support
