#include "vellum/controls/loading/loading.h"

#include <objidl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <gdiplus.h>

#include "vellum/controls/loading/loading_spokes.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/markup/control_factory.h"

namespace Vellum {
namespace {

// 3.14 rather than pi: the spokes keep the positions existing skins were drawn against (the last
// one stops just short of a full turn).
constexpr double kDegreesToRadians = 3.14 / 180.0;
constexpr int kMaxSpokes = 360;

// Decimal, "0x" hexadecimal or leading-0 octal.
int ParseCInteger(const wchar_t* value) {
  return value ? static_cast<int>(wcstol(value, nullptr, 0)) : 0;
}

// A radius or a thickness: no ring is larger than a window can be, and beyond that the platform's
// line drawing would be sent along billions of pixels for every spoke of every frame.
int ParseRingLength(const wchar_t* value) {
  return std::clamp(ParseCInteger(value), -kMaxWindowExtent, kMaxWindowExtent);
}

// The colour that ARGB colours drawn over each other in order, on nothing, leave.
Gdiplus::ARGB CompositeOf(const std::vector<DWORD>& colours, size_t count) {
  double alpha = 0.0;
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  for (size_t i = 0; i < count && i < colours.size(); ++i) {
    const DWORD colour = colours[i];
    const double a = ((colour >> 24) & 0xFF) / 255.0;
    red = ((colour >> 16) & 0xFF) * a + red * (1.0 - a);
    green = ((colour >> 8) & 0xFF) * a + green * (1.0 - a);
    blue = (colour & 0xFF) * a + blue * (1.0 - a);
    alpha = a + alpha * (1.0 - a);
  }
  if (alpha <= 0.0) return 0;
  auto channel = [alpha](double premultiplied) {
    return static_cast<Gdiplus::ARGB>(std::lround(std::min(255.0, premultiplied / alpha)));
  };
  return static_cast<Gdiplus::ARGB>(std::lround(alpha * 255.0)) << 24 | channel(red) << 16 |
         channel(green) << 8 | channel(blue);
}

void RegisterLoadingFamily(CControlFactory& factory) {
  factory.RegisterControl(L"CLoadingUI", &CLoadingUI::CreateControl);
}

const CControlFamilyRegistrar kLoadingFamily(&RegisterLoadingFamily);

}  // namespace

CLoadingUI::CLoadingUI() = default;

CLoadingUI::~CLoadingUI() {
  timer_not_started_ = true;
  if (manager_) manager_->KillTimer(this, kSpinTimerId);
}

CControlUI* CLoadingUI::CreateControl() { return new CLoadingUI(); }

const wchar_t* CLoadingUI::GetClass() const { return L"Loading"; }

LPVOID CLoadingUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"Loading") == 0) return this;
  return CControlUI::GetInterface(name);
}

void CLoadingUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  if (manager != manager_ && !timer_not_started_) {
    // The timer runs in the window being left, which may go before this control does.
    if (manager_) manager_->KillTimer(this, kSpinTimerId);
    timer_not_started_ = true;
  }
  CControlUI::SetManager(manager, parent, init);
}

void CLoadingUI::Init() {
  // The init handlers may delete the control.
  CControlWatchUI watch(this);
  CControlUI::Init();
  if (!watch.IsAlive()) return;
  spoke_angles_ = BuildSpokeAngles(spoke_count_);
  spoke_colors_ = BuildSpokeColours(color_, spoke_count_);
  const int built = static_cast<int>(spoke_angles_.size());
  if (current_spoke_ >= built) current_spoke_ = 0;
  // A manager without a window would start a thread timer that nothing ever stops.
  if (time_ > 0 && manager_ && manager_->GetPaintWindow() && timer_not_started_) {
    if (manager_->SetTimer(this, kSpinTimerId, static_cast<UINT>(time_))) {
      timer_not_started_ = false;
    }
  }
}

void CLoadingUI::DoEvent(TUIEvent& event) {
  if (event.type == UIEVENT_TIMER && event.wParam == kSpinTimerId) {
    current_spoke_ = NextSpoke(current_spoke_, static_cast<int>(spoke_angles_.size()));
    Invalidate();
    return;
  }
  CControlUI::DoEvent(event);
}

void CLoadingUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (_wcsicmp(name, L"style") == 0) {
    style_ = ParseAttributeInt(value);
  } else if (_wcsicmp(name, L"time") == 0) {
    time_ = ParseAttributeInt(value);
  } else if (_wcsicmp(name, L"spoke") == 0) {
    // Each spoke holds an angle and a colour and is drawn on every frame: more spokes than
    // degrees in a turn draw nothing more, and a huge count would reserve gigabytes.
    spoke_count_ = std::min(ParseCInteger(value), kMaxSpokes);
  } else if (_wcsicmp(name, L"thickness") == 0) {
    thickness_ = ParseRingLength(value);
  } else if (_wcsicmp(name, L"outradius") == 0) {
    outer_radius_ = ParseRingLength(value);
  } else if (_wcsicmp(name, L"innerradius") == 0) {
    inner_radius_ = ParseRingLength(value);
  } else if (_wcsicmp(name, L"color") == 0) {
    color_ = ParseAttributeColor(value, true);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CLoadingUI::PaintBkImage(HDC dc) {
  const int width = item_rect_.right - item_rect_.left;
  const int height = item_rect_.bottom - item_rect_.top;
  centre_x_ = static_cast<float>(width * 0.5);
  centre_y_ = static_cast<float>(height * 0.5);
  const int count = static_cast<int>(spoke_angles_.size());
  if (count < 1 || width <= 0 || height <= 0) return;
  // The ring is drawn only where it can be seen: a canvas of the whole control would cost memory
  // without bound for a large one.
  RECT clip{};
  RECT area{};
  if (::GetClipBox(dc, &clip) == ERROR || !::IntersectRect(&area, &item_rect_, &clip)) return;

  // The radii and the thickness are written for 96 DPI, as the control's size is.
  const int thickness = ScaleValue(thickness_);
  const int inner_radius = ScaleValue(inner_radius_);
  const int outer_radius = ScaleValue(outer_radius_);
  // Every point of the control lies within half the diagonal of its centre, and the centre within
  // the smaller radius of every spoke: a pen wider than twice their sum covers the whole control
  // with each spoke, which a fill does at a fraction of the cost of a line that wide.
  const double diagonal =
      std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
  const int nearer_radius = std::min(std::abs(inner_radius), std::abs(outer_radius));
  const bool spokes_cover_all = thickness >= diagonal + 2.0 * nearer_radius + 2.0;
  Gdiplus::Bitmap ring(area.right - area.left, area.bottom - area.top, PixelFormat32bppARGB);
  if (ring.GetLastStatus() != Gdiplus::Ok) return;
  {
    Gdiplus::Graphics canvas(&ring);
    canvas.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    canvas.TranslateTransform(static_cast<Gdiplus::REAL>(item_rect_.left - area.left),
                              static_cast<Gdiplus::REAL>(item_rect_.top - area.top));
    if (spokes_cover_all) {
      const Gdiplus::Color colour(CompositeOf(spoke_colors_, static_cast<size_t>(count)));
      const Gdiplus::SolidBrush brush(colour);
      canvas.FillRectangle(&brush, 0, 0, width, height);
    }
    for (int i = 0; i < count && !spokes_cover_all; ++i) {
      const double radians = spoke_angles_[(current_spoke_ + i) % count] * kDegreesToRadians;
      const double cosine = std::cos(radians);
      const double sine = std::sin(radians);
      const Gdiplus::PointF inner(static_cast<float>(centre_x_ + inner_radius * cosine),
                                  static_cast<float>(centre_y_ + inner_radius * sine));
      const Gdiplus::PointF outer(static_cast<float>(centre_x_ + outer_radius * cosine),
                                  static_cast<float>(centre_y_ + outer_radius * sine));
      Gdiplus::Pen pen(Gdiplus::Color(spoke_colors_[i]), static_cast<Gdiplus::REAL>(thickness));
      pen.SetStartCap(Gdiplus::LineCapRound);
      pen.SetEndCap(Gdiplus::LineCapRound);
      canvas.DrawLine(&pen, inner, outer);
    }
  }
  Gdiplus::Graphics target(dc);
  target.DrawImage(&ring, static_cast<INT>(area.left), static_cast<INT>(area.top),
                   static_cast<INT>(area.right - area.left), static_cast<INT>(area.bottom - area.top));
}

}  // namespace Vellum
