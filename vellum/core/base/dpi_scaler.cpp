/*
 * Answers DPI questions through a replaceable platform object and converts numbers written for 96
 * DPI to the scale in use. The free functions all go through g_platform, which is the system
 * implementation unless SetDpiPlatform installed another. A monitor's DPI comes from Shcore on
 * Windows 8.1 and later and from the screen DC before that, with 96 whenever a query fails.
 * CDpiScaler keeps a percent (96 DPI is 100) and scales ints, points, sizes and rectangles with
 * MulDiv. Rectangles go through ConvertSides, which keeps their width even near the int limits.
 */
#include "vellum/core/base/dpi_scaler.h"

#include <algorithm>
#include <climits>

#include "vellum/core/base/ui_bounds.h"

#include "common/base/gdi_handles.h"

namespace Vellum {
namespace {

using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

class SystemDpiPlatform : public IDpiPlatform {
 public:
  // The mask asks for each of major, minor and service pack to be at or above the given value; the
  // answer is whether the running system passes.
  bool IsWindowsVersionOrGreater(WORD major, WORD minor, WORD service_pack_major) override {
    OSVERSIONINFOEXW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    info.dwMajorVersion = major;
    info.dwMinorVersion = minor;
    info.wServicePackMajor = service_pack_major;
    DWORDLONG condition = 0;
    condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, condition) != FALSE;
  }

  bool GetDpiForMonitor(HMONITOR monitor, HRESULT* result, UINT* dpi_x) override {
    // Shcore exists from Windows 8.1 on only, so it is looked up by name; the module stays loaded.
    static const GetDpiForMonitorFn get_dpi = [] {
      HMODULE shcore = LoadLibraryW(L"Shcore.dll");
      return shcore != nullptr
                 ? reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                 : nullptr;
    }();
    if (get_dpi == nullptr) return false;
    UINT dpi_y = 0;
    *result = get_dpi(monitor, kEffectiveDpi, dpi_x, &dpi_y);
    return true;
  }

  int GetScreenDpi() override {
    const ScopedScreenDc screen(GetDC(nullptr));
    // Without a screen DC the answer falls back to the 96 of an unscaled screen.
    if (!screen) return 96;
    return GetDeviceCaps(screen.get(), LOGPIXELSX);
  }

  HMONITOR MonitorFromPoint(POINT point) override { return ::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST); }

  void ShowMessageBox(const wchar_t* text, const wchar_t* caption) override {
    MessageBoxW(nullptr, text, caption, MB_OK);
  }
};

SystemDpiPlatform g_system_platform;
// Never null: SetDpiPlatform turns a null argument back into the system platform.
IDpiPlatform* g_platform = &g_system_platform;

}  // namespace

IDpiPlatform* SetDpiPlatform(IDpiPlatform* platform) {
  IDpiPlatform* previous = g_platform;
  g_platform = platform != nullptr ? platform : &g_system_platform;
  return previous;
}

bool IsWindowsVersionOrGreater(WORD major, WORD minor, WORD service_pack_major) {
  return g_platform->IsWindowsVersionOrGreater(major, minor, service_pack_major);
}

bool IsWindows8Point1OrGreater() { return IsWindowsVersionOrGreater(6, 3, 0); }

int GetDpiOfMonitor(HMONITOR monitor) {
  // Before 6.3 every monitor gets the one screen-DC DPI.
  if (!IsWindows8Point1OrGreater()) return g_platform->GetScreenDpi();
  HRESULT result = S_OK;
  UINT dpi_x = 96;
  // A missing Shcore falls back to 96 silently, while a failing HRESULT shows a box before falling
  // back to 96.
  if (!g_platform->GetDpiForMonitor(monitor, &result, &dpi_x)) return 96;
  if (result != S_OK) {
    g_platform->ShowMessageBox(L"GetDpiForMonitor failed", L"Notification");
    return 96;
  }
  return static_cast<int>(dpi_x);
}

int GetDpiOfPoint(int x, int y) {
  const POINT point = {x, y};
  return GetDpiOfMonitor(g_platform->MonitorFromPoint(point));
}

// Point (1,1) lies on the primary monitor, whose top-left corner is the screen origin.
int GetMainMonitorDpi() { return GetDpiOfPoint(1, 1); }

// For example, 144 becomes MulDiv(144,100,96) = 150, 1000 is held at 480 and gives 500, and 0 is
// held at 24 and gives 25. scale_ is therefore at least 25, and Unscale never divides by zero.
void CDpiScaler::SetScale(int dpi) { scale_ = MulDiv(Bounded(dpi, kMinDpi, kMaxDpi), 100, 96); }

// This is the inverse of SetScale: a scale of 150 gives 144.
int CDpiScaler::GetDPI() const { return MulDiv(scale_, 96, 100); }

// At scale 25, Scale(1) is MulDiv(1,25,100) = 0 and is raised to 1, and Scale(-1) becomes -1. Zero
// stays 0.
int CDpiScaler::Scale(int value) const {
  const int scaled = MulDiv(value, scale_, 100);
  if (scaled == 0 && value > 0) return 1;
  if (scaled == 0 && value < 0) return -1;
  return scaled;
}

RECT CDpiScaler::Scale(const RECT& rect) const {
  RECT scaled = rect;
  Scale(&scaled);
  return scaled;
}

namespace {

// A side of a rectangle taken in 64 bits: one from numbers near the integer limits spans more than
// an int. A side that fits an int is converted by `convert` as every other number is; a longer one
// in 64 bits at the same ratio. The far edge is held inside the integers.
template <class Convert>
void ConvertSides(RECT* rect, int numerator, int denominator, Convert convert) {
  auto side = [&](LONG from, LONG to) {
    // The extent is taken in 64 bits because LONG minus LONG can exceed an int. An extent that
    // fits goes through convert, so it follows the same rounding and the same one-pixel minimum as
    // every other number.
    const long long extent = static_cast<long long>(to) - from;
    if (extent >= INT_MIN && extent <= INT_MAX) return static_cast<long long>(convert(static_cast<int>(extent)));
    if (denominator == 0) return -1LL;  // as the platform's MulDiv answers
    // In floating point, held far inside 64 bits: the edge it lands on is held in an int anyway.
    const double converted = static_cast<double>(extent) * numerator / denominator;
    return static_cast<long long>(std::max(-4e18, std::min(4e18, converted)));
  };
  // Width and height come from the rectangle as given, before left and top change. Each far edge
  // is then the converted near edge plus the converted extent: at scale 150, the span 10..20 gives
  // left 15, width 15 and right 30.
  const long long width = side(rect->left, rect->right);
  const long long height = side(rect->top, rect->bottom);
  rect->left = convert(static_cast<int>(rect->left));
  rect->top = convert(static_cast<int>(rect->top));
  rect->right = Bounded(rect->left + width, INT_MIN, INT_MAX);
  rect->bottom = Bounded(rect->top + height, INT_MIN, INT_MAX);
}

}  // namespace

void CDpiScaler::Scale(RECT* rect) const {
  ConvertSides(rect, scale_, 100, [this](int value) { return Scale(value); });
}

SIZE CDpiScaler::Scale(SIZE size) const {
  Scale(&size);
  return size;
}

void CDpiScaler::Scale(SIZE* size) const {
  size->cx = Scale(static_cast<int>(size->cx));
  size->cy = Scale(static_cast<int>(size->cy));
}

void CDpiScaler::Scale(POINT* point) const {
  point->x = Scale(static_cast<int>(point->x));
  point->y = Scale(static_cast<int>(point->y));
}

// Unlike Scale, this has no one-pixel minimum: at scale 500, Unscale(1) is MulDiv(1,100,500),
// which rounds to 0.
int CDpiScaler::Unscale(int value) const { return MulDiv(value, 100, scale_); }

void CDpiScaler::Unscale(RECT* rect) const {
  ConvertSides(rect, 100, scale_, [this](int value) { return Unscale(value); });
}

}  // namespace Vellum
