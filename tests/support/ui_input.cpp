/*
 * Helpers that let a test drive windows on its own thread. PumpFor drains this thread's queue and
 * then sleeps until new input or its deadline. WaitUntil polls a predicate between 20 ms pumps.
 * The input functions fill INPUT arrays for SendInput and succeed only if every event was
 * injected.
 */
#include "tests/support/ui_input.h"

namespace testing_support {

void PumpFor(DWORD ms) {
  // With ms 0 the queue is drained once and the loop returns, because now is already at end.
  const ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    // The wait ends early on any new message, which the next pass dispatches. It never outlasts
    // the remaining time.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  for (;;) {
    if (done()) return true;
    // One last check after the deadline counts a condition that became true during the final pump.
    if (GetTickCount64() >= deadline) return done();
    PumpFor(20);
  }
}

bool ClickAt(POINT screen_point) {
  SetCursorPos(screen_point.x, screen_point.y);
  PumpFor(50);
  INPUT inputs[2] = {};
  inputs[0].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].type = INPUT_MOUSE;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  return SendInput(2, inputs, sizeof(INPUT)) == 2;
}

bool PressKey(WORD vk) {
  INPUT inputs[2] = {};
  for (auto& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    // Without the scan code Wine delivers some keys under another virtual key.
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, 0));
  }
  // The first event, with no flags, is the key down.
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  return SendInput(2, inputs, sizeof(INPUT)) == 2;
}

bool MoveMouse(const std::vector<POINT>& deltas) {
  std::vector<INPUT> inputs(deltas.size());
  for (size_t i = 0; i < deltas.size(); ++i) {
    inputs[i].type = INPUT_MOUSE;
    inputs[i].mi.dx = deltas[i].x;
    inputs[i].mi.dy = deltas[i].y;
    inputs[i].mi.dwFlags = MOUSEEVENTF_MOVE;
  }
  // With no deltas, SendInput is never called.
  if (inputs.empty()) return true;
  const UINT count = static_cast<UINT>(inputs.size());
  return SendInput(count, inputs.data(), sizeof(INPUT)) == count;
}

void HoverAt(POINT screen_point) {
  ::SetCursorPos(screen_point.x - 2, screen_point.y);
  PumpFor(30);
  MoveMouse({{2, 0}});
  PumpFor(60);
}

}  // namespace testing_support
