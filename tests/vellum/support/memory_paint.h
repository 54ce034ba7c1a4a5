// A framework window painted as printing and snapshots paint it, besides its own paint: into a
// memory DC of its client size (WM_PRINTCLIENT) and into a bitmap of the framework's own.
#pragma once

#include <windows.h>

#include <algorithm>

#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/render/render_engine.h"

namespace testing_support {

// False when the window went meanwhile or the framework's bitmap could not be made.
inline bool PaintIntoMemory(HWND hwnd, Vellum::CPaintManagerUI& manager) {
  RECT client{};
  ::GetClientRect(hwnd, &client);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP surface = ::CreateCompatibleBitmap(screen, std::max<LONG>(client.right, 1),
                                             std::max<LONG>(client.bottom, 1));
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(memory, surface);
  ::SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  ::SelectObject(memory, old);
  ::DeleteObject(surface);
  ::DeleteDC(memory);
  if (!::IsWindow(hwnd)) return false;
  HBITMAP bitmap = Vellum::CRenderUI::RenderWindowToBitmap(&manager, client);
  if (bitmap == nullptr) return false;
  ::DeleteObject(bitmap);
  return true;
}

}  // namespace testing_support
