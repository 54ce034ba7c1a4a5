/*
 * Tests the DPI queries and CDpiScaler. A fake platform is installed through SetDpiPlatform for
 * each test, answers with a configurable version, monitor-service result and screen DPI, and
 * records the points, monitors and message boxes the library asks for. The fixture's TearDown puts
 * the previous platform back. A second platform forwards every call to the real system except
 * message boxes, which it only records, so the library can be checked against the actual screen.
 * The scaler tests check how lengths round, how rectangles are built from edge plus extent, and
 * that rectangles stay ordered at the integer limits.
 */
#include "vellum/core/base/dpi_scaler.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "common/base/gdi_handles.h"

using Vellum::CDpiScaler;

namespace {

class FakeDpiPlatform : public Vellum::IDpiPlatform {
 public:
  // True when the requested major is lower, or equal with a minor no higher; the service-pack
  // argument is ignored. With the default 6.3, a request for 6.3 passes, and setting the minor to
  // 2 makes it fail.
  bool IsWindowsVersionOrGreater(WORD major, WORD minor, WORD) override {
    return major < version_major || (major == version_major && minor <= version_minor);
  }
  // The monitor is recorded even when the service is absent; returning false leaves result and
  // dpi_x untouched.
  bool GetDpiForMonitor(HMONITOR monitor, HRESULT* result, UINT* dpi_x) override {
    monitors.push_back(monitor);
    if (!has_shcore) return false;
    *result = shcore_result;
    *dpi_x = shcore_dpi;
    return true;
  }
  int GetScreenDpi() override { return screen_dpi; }
  HMONITOR MonitorFromPoint(POINT point) override {
    points.push_back(point);
    // A fixed handle lets a test check that the monitor found for the point is the one passed to
    // GetDpiForMonitor.
    return reinterpret_cast<HMONITOR>(0x1234);
  }
  void ShowMessageBox(const wchar_t* text, const wchar_t* caption) override {
    boxes.push_back(std::wstring(text) + L"|" + caption);
  }

  WORD version_major = 6, version_minor = 3;
  bool has_shcore = true;
  HRESULT shcore_result = S_OK;
  UINT shcore_dpi = 144;
  int screen_dpi = 120;
  std::vector<HMONITOR> monitors;
  std::vector<POINT> points;
  std::vector<std::wstring> boxes;
};

class DpiQueries : public testing::Test {
 protected:
  // The previous platform is kept so TearDown can restore it; otherwise later tests would call
  // into this fixture's destroyed fake.
  void SetUp() override { previous_ = Vellum::SetDpiPlatform(&fake_); }
  void TearDown() override { Vellum::SetDpiPlatform(previous_); }
  FakeDpiPlatform fake_;
  Vellum::IDpiPlatform* previous_ = nullptr;
};

}  // namespace

TEST_F(DpiQueries, UseTheMonitorServiceFromWindows81On) {
  EXPECT_TRUE(Vellum::IsWindows8Point1OrGreater());
  // 144 comes from shcore_dpi, not from screen_dpi's 120, so on 6.3 the monitor service answers,
  // for the monitor at point (1, 1).
  EXPECT_EQ(144, Vellum::GetMainMonitorDpi());
  ASSERT_EQ(1u, fake_.points.size());
  EXPECT_EQ(1, fake_.points[0].x);
  EXPECT_EQ(1, fake_.points[0].y);
  EXPECT_EQ(reinterpret_cast<HMONITOR>(0x1234), fake_.monitors.at(0));
  EXPECT_TRUE(fake_.boxes.empty());

  fake_.has_shcore = false;
  // An absent service yields 96 rather than the screen's 120, and shows no box, unlike a failing
  // HRESULT.
  EXPECT_EQ(96, Vellum::GetDpiOfPoint(500, 10));
  EXPECT_TRUE(fake_.boxes.empty());
}

TEST_F(DpiQueries, AFailingMonitorServiceShowsTheBoxOnEveryCall) {
  fake_.shcore_result = E_INVALIDARG;
  // A present service failing with E_INVALIDARG yields 96, and each call adds a box, with no
  // suppression after the first.
  EXPECT_EQ(96, Vellum::GetDpiOfMonitor(nullptr));
  EXPECT_EQ(96, Vellum::GetDpiOfMonitor(nullptr));
  EXPECT_EQ((std::vector<std::wstring>{L"GetDpiForMonitor failed|Notification",
                                       L"GetDpiForMonitor failed|Notification"}),
            fake_.boxes);
}

TEST_F(DpiQueries, UseTheScreenBeforeWindows81) {
  fake_.version_minor = 2;
  EXPECT_FALSE(Vellum::IsWindows8Point1OrGreater());
  EXPECT_EQ(120, Vellum::GetMainMonitorDpi());
  // Before 8.1 the monitor service is never asked, and the 120 comes from GetScreenDpi.
  EXPECT_TRUE(fake_.monitors.empty());
}

namespace {

// The real platform with the failure box recorded instead of shown, so that a failing monitor service
// cannot leave the test waiting on a modal box.
class SystemWithoutBoxes : public Vellum::IDpiPlatform {
 public:
  // Installing null puts the real platform in place, which the second call hands back.
  SystemWithoutBoxes() : previous_(Vellum::SetDpiPlatform(nullptr)), system_(Vellum::SetDpiPlatform(this)) {}
  ~SystemWithoutBoxes() override { Vellum::SetDpiPlatform(previous_); }
  bool IsWindowsVersionOrGreater(WORD major, WORD minor, WORD sp) override {
    return system_->IsWindowsVersionOrGreater(major, minor, sp);
  }
  bool GetDpiForMonitor(HMONITOR monitor, HRESULT* result, UINT* dpi_x) override {
    return system_->GetDpiForMonitor(monitor, result, dpi_x);
  }
  int GetScreenDpi() override { return system_->GetScreenDpi(); }
  HMONITOR MonitorFromPoint(POINT point) override { return system_->MonitorFromPoint(point); }
  void ShowMessageBox(const wchar_t* text, const wchar_t*) override { boxes.push_back(text); }

  Vellum::IDpiPlatform* system() { return system_; }
  std::vector<std::wstring> boxes;

 private:
  Vellum::IDpiPlatform* previous_;
  Vellum::IDpiPlatform* system_;
};

}  // namespace

TEST(DpiSystem, MatchesTheScreenOfThisSystem) {
  SystemWithoutBoxes platform;
  // 5.1 must pass on any system this runs on, and 99.0 must fail.
  EXPECT_TRUE(Vellum::IsWindowsVersionOrGreater(5, 1, 0));
  EXPECT_FALSE(Vellum::IsWindowsVersionOrGreater(99, 0, 0));
  const ScopedScreenDc screen(GetDC(nullptr));
  ASSERT_NE(nullptr, screen);
  const int screen_dpi = GetDeviceCaps(screen.get(), LOGPIXELSX);
  // Both paths report the same value here: Shcore's effective DPI follows the same setting.
  EXPECT_EQ(screen_dpi, Vellum::GetMainMonitorDpi());
  EXPECT_TRUE(platform.boxes.empty());

  // The real monitor service, found by name, whatever version the system reports.
  Vellum::IDpiPlatform* system = platform.system();
  HRESULT result = E_FAIL;
  UINT dpi_x = 0;
  // Calling the real platform directly skips the library's version check.
  ASSERT_TRUE(system->GetDpiForMonitor(system->MonitorFromPoint(POINT{1, 1}), &result, &dpi_x));
  EXPECT_EQ(S_OK, result);
  EXPECT_EQ(static_cast<UINT>(screen_dpi), dpi_x);
}

TEST(DpiScaler, ScalesValuesWithoutLosingNonZeroLengths) {
  struct Case {
    int dpi;
    int value;
    int scaled;
  };
  // At 144 DPI (150%), 3 gives 4.5 and is expected as 5, and -1 gives -2, symmetric with 1. At 48
  // DPI (50%), 1 and -1 stay at ±1 rather than dropping to 0.
  const Case cases[] = {
      {144, 1, 2}, {144, 3, 5}, {144, -1, -2}, {144, 0, 0}, {120, 1, 1}, {120, 2, 3},
      {96, 7, 7},  {96, -7, -7}, {48, 1, 1},   {48, -1, -1}, {48, 3, 2},  {192, 10, 20},
  };
  for (const Case& c : cases) {
    CDpiScaler scaler;
    scaler.SetScale(c.dpi);
    EXPECT_EQ(c.scaled, scaler.Scale(c.value)) << c.dpi << " dpi, value " << c.value;
  }
  CDpiScaler scaler;
  // A new scaler is at 100% and 96 DPI; at 144 DPI it is 150%, so Unscale(15) gives 10.
  EXPECT_EQ(100, scaler.GetScale());
  EXPECT_EQ(96, scaler.GetDPI());
  scaler.SetScale(144);
  EXPECT_EQ(150, scaler.GetScale());
  EXPECT_EQ(144, scaler.GetDPI());
  EXPECT_EQ(10, scaler.Unscale(15));
}

TEST(DpiScaler, ScalesRectanglesByEdgeAndExtent) {
  CDpiScaler scaler;
  scaler.SetScale(144);
  // Scaling right directly would give 3 (2 × 1.5), so the expected 4 shows that far edges are
  // built from the scaled near edge.
  RECT r = {1, 1, 2, 2};
  const RECT scaled = scaler.Scale(r);
  EXPECT_EQ(2, scaled.left);
  EXPECT_EQ(2, scaled.top);
  EXPECT_EQ(4, scaled.right);  // left 2 + width 1 -> 2
  EXPECT_EQ(4, scaled.bottom);
  scaler.Scale(&r);
  EXPECT_EQ(4, r.right);

  // Width 100 becomes 150, so right is 15 + 150 = 165. Height 40 becomes 60, so bottom is 30 + 60
  // = 90. Unscale restores each edge exactly.
  RECT wide = {10, 20, 110, 60};
  scaler.Scale(&wide);
  EXPECT_EQ(15, wide.left);
  EXPECT_EQ(30, wide.top);
  EXPECT_EQ(165, wide.right);
  EXPECT_EQ(90, wide.bottom);
  scaler.Unscale(&wide);
  EXPECT_EQ(10, wide.left);
  EXPECT_EQ(110, wide.right);
  EXPECT_EQ(60, wide.bottom);

  // A zero extent stays zero; 3 × 1.5 = 4.5 is expected as 5.
  SIZE size = scaler.Scale(SIZE{3, 0});
  EXPECT_EQ(5, size.cx);
  EXPECT_EQ(0, size.cy);
  POINT point = {-1, 4};
  scaler.Scale(&point);
  EXPECT_EQ(-2, point.x);
  EXPECT_EQ(6, point.y);
}

// A rectangle from numbers at the integer limits spans more than an int: its sides are converted
// in 64 bits and its far edges held inside the integers, each at or past its near edge.
TEST(DpiScaler, RectanglesSpanningTheIntegersStayOrdered) {
  // INT_MIN..INT_MAX spans 2^32 − 1. The last case is inverted, with right before left.
  const RECT cases[] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                        {-1, -1, INT_MAX, INT_MAX},
                        {INT_MIN, 0, 1, 1},
                        {INT_MAX, INT_MAX, INT_MIN, INT_MIN}};
  for (int dpi : {96, 144, 192, 480}) {
    CDpiScaler scaler;
    scaler.SetScale(dpi);
    for (const RECT& rect : cases) {
      SCOPED_TRACE(std::to_string(dpi) + " DPI, " + std::to_string(rect.left) + ".." + std::to_string(rect.right));
      RECT scaled = rect;
      scaler.Scale(&scaled);
      RECT unscaled = rect;
      scaler.Unscale(&unscaled);
      for (const RECT& r : {scaled, unscaled}) {
        // An inverted input must stay inverted after scaling or unscaling.
        if (rect.right >= rect.left) {
          EXPECT_GE(r.right, r.left);
          EXPECT_GE(r.bottom, r.top);
        } else {
          EXPECT_LE(r.right, r.left);
        }
      }
    }
  }
}
