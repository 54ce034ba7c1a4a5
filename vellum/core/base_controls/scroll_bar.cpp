/*
 * Lays out, paints and drives a scroll bar made of two step buttons at its ends, a track between
 * them and a thumb whose length and place follow the range and the position. SetPos derives the
 * button and thumb rectangles from item_rect_, range_ and position_, and the setters of range,
 * position and buttons call it again. A button down pushes a button, captures the thumb or pages,
 * and starts a repeat timer whose ticks reach HandleTimer, which steps again after the delay ticks
 * or moves the position to where the thumb was dragged. A bar with an owner container hands its
 * steps, focus and unhandled events to that container, while a free bar moves its own position
 * with saturated 64-bit sums. Painting draws the background, buttons, thumb and rail, each from
 * the image of its state, and outlines a button or thumb that no image draws.
 */
#include "vellum/core/base_controls/scroll_bar.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "vellum/core/layout/container.h"
#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/base/dpi_scaler.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/render/render_engine.h"
#include "vellum/core/base/ui_events.h"

namespace Vellum {
namespace {

// Thickness across the bar in pixels: it goes into the fixed width of a vertical bar and into the
// fixed height of a horizontal one.
constexpr int kDefaultThickness = 16;
// Width of the outline PaintPart draws when no image of a part draws.
constexpr int kOutlineWidth = 2;

// An inverted rectangle counts as empty too, so a zeroed thumb rectangle is skipped by painting.
bool IsEmptyArea(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// A free bar's range and position may be any 64-bit number, so its own steps and shares are taken
// without overflow: a sum past the integers is held at their end, and a product that passes them
// is taken in extended precision (exact while it fits, as every layout's range does).
int64_t SaturatedSum(int64_t a, int64_t b) {
  int64_t sum;
  // On overflow the true sum lies past the end in b's direction (b cannot be 0 here), so INT64_MAX
  // plus 1 gives INT64_MAX and INT64_MIN minus 1 gives INT64_MIN.
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT64_MAX : INT64_MIN;
}

// value × numerator / denominator (denominator > 0), cut toward zero, held inside 64 bits.
int64_t ScaledShare(int64_t value, int64_t numerator, int64_t denominator) {
  int64_t product;
  // When the product fits, integer division cuts toward zero: 135 × 400 / 800 = 67.
  if (!__builtin_mul_overflow(value, numerator, &product)) return product / denominator;
  constexpr long double kLimit = 9223372036854775808.0L;  // 2^63
  // Only a product past 64 bits gets here; the quotient is clamped at ±2^63 before the cast
  // because converting a value outside int64_t is undefined.
  const long double share = static_cast<long double>(value) * numerator / denominator;
  if (share >= kLimit) return INT64_MAX;
  if (share <= -kLimit) return INT64_MIN;
  return static_cast<int64_t>(share);
}

}  // namespace

// Set up as a vertical bar: the thickness goes into the fixed width and the fixed height is 0.
CScrollBarUI::CScrollBarUI() {
  fixed_width_ = kDefaultThickness;
  fixed_height_ = 0;
}

CScrollBarUI::~CScrollBarUI() = default;

CControlUI* CScrollBarUI::CreateControl() { return new CScrollBarUI(); }

const wchar_t* CScrollBarUI::GetClass() const { return L"ScrollBarUI"; }

LPVOID CScrollBarUI::GetInterface(const wchar_t* name) {
  // The name is matched case-insensitively; any other name goes to the base control's lookup.
  if (name && _wcsicmp(name, L"ScrollBar") == 0) return this;
  return CControlUI::GetInterface(name);
}

CContainerUI* CScrollBarUI::GetOwner() const { return owner_; }
void CScrollBarUI::SetOwner(CContainerUI* owner) {
  // The owner is stored first because SetScrollRange bounds the range only while owner_ is set.
  owner_ = owner;
  // A bar that joins a layout takes up its reach (see SetScrollRange).
  if (owner_ && range_ > kMaxLayoutExtent) SetScrollRange(range_);
}

bool CScrollBarUI::IsShown() const { return shown_; }
// Only painting looks at shown_: DoPaint returns early for a hidden bar, while events are still
// handled.
void CScrollBarUI::SetShow(bool show) {
  shown_ = show;
  Invalidate();
}

bool CScrollBarUI::IsHorizontal() const { return horizontal_; }

void CScrollBarUI::SetHorizontal(bool horizontal) {
  // The thickness moves to the other fixed size only while that size is still 0, so an explicit
  // size is kept: a default vertical bar (width 16, height 0) turned horizontal gets width 0 and
  // height 16.
  if (horizontal_ == horizontal) return;
  horizontal_ = horizontal;
  if (horizontal_) {
    if (fixed_height_ == 0) {
      fixed_width_ = 0;
      fixed_height_ = kDefaultThickness;
    }
  } else if (fixed_width_ == 0) {
    fixed_width_ = kDefaultThickness;
    fixed_height_ = 0;
  }
  // An owned bar asks its container to lay out again; a free bar asks its parent.
  if (owner_) {
    owner_->NeedUpdate();
  } else {
    NeedParentUpdate();
  }
}

int64_t CScrollBarUI::GetScrollRange() const { return range_; }

void CScrollBarUI::SetScrollRange(int64_t range) {
  // The range of a layout's bar is the length that the layout's content reaches past its view, so
  // the layout's reach holds it: the layouts add it to their extents as a whole number. A bar that
  // no layout owns (an application's own) keeps any 64-bit range.
  if (range < 0) range = 0;
  // A negative range has already become 0; for an owned bar it then passes through LayoutBounded.
  if (owner_) range = LayoutBounded(range);
  if (range_ == range) return;
  range_ = range;
  // The position is pulled into the new range: a range cut from 100 to 40 with position 70 leaves
  // position 40.
  if (position_ > range_) position_ = range_;
  // Placing at the same item rectangle again recomputes the buttons and thumb for the new range or
  // position.
  SetPos(item_rect_, true);
}

int64_t CScrollBarUI::GetScrollPos() const { return position_; }

void CScrollBarUI::SetScrollPos(int64_t pos) {
  // Position is held in [0, range_]: with range 500, 800 gives 500, and a zero range pins it at 0.
  if (pos < 0) pos = 0;
  if (pos > range_) pos = range_;
  if (position_ == pos) return;
  position_ = pos;
  SetPos(item_rect_, true);
}

int CScrollBarUI::GetLineSize() const { return line_size_; }
// The line size is held through Bounded against kMaxControlExtent before any step uses it.
void CScrollBarUI::SetLineSize(int size) { line_size_ = Bounded(size, kMaxControlExtent); }

bool CScrollBarUI::GetShowButton1() const { return show_button1_; }
void CScrollBarUI::SetShowButton1(bool show) {
  // Showing or hiding a button changes the track length, so the parts are placed again.
  show_button1_ = show;
  SetPos(item_rect_, true);
}
bool CScrollBarUI::GetShowButton2() const { return show_button2_; }
void CScrollBarUI::SetShowButton2(bool show) {
  show_button2_ = show;
  SetPos(item_rect_, true);
}

// Each image getter returns the stored string's data; each setter stores the string and repaints
// without a new layout, since images do not move the parts.
#define VELLUM_SCROLL_BAR_IMAGE(Name, field)                                      \
  const wchar_t* CScrollBarUI::Get##Name() const { return field.GetData(); }     \
  void CScrollBarUI::Set##Name(const wchar_t* image) {                           \
    field = image;                                                               \
    Invalidate();                                                                \
  }
VELLUM_SCROLL_BAR_IMAGE(Button1NormalImage, button1_normal_image_)
VELLUM_SCROLL_BAR_IMAGE(Button1HotImage, button1_hot_image_)
VELLUM_SCROLL_BAR_IMAGE(Button1PushedImage, button1_pushed_image_)
VELLUM_SCROLL_BAR_IMAGE(Button1DisabledImage, button1_disabled_image_)
VELLUM_SCROLL_BAR_IMAGE(Button2NormalImage, button2_normal_image_)
VELLUM_SCROLL_BAR_IMAGE(Button2HotImage, button2_hot_image_)
VELLUM_SCROLL_BAR_IMAGE(Button2PushedImage, button2_pushed_image_)
VELLUM_SCROLL_BAR_IMAGE(Button2DisabledImage, button2_disabled_image_)
VELLUM_SCROLL_BAR_IMAGE(ThumbNormalImage, thumb_normal_image_)
VELLUM_SCROLL_BAR_IMAGE(ThumbHotImage, thumb_hot_image_)
VELLUM_SCROLL_BAR_IMAGE(ThumbPushedImage, thumb_pushed_image_)
VELLUM_SCROLL_BAR_IMAGE(ThumbDisabledImage, thumb_disabled_image_)
VELLUM_SCROLL_BAR_IMAGE(RailNormalImage, rail_normal_image_)
VELLUM_SCROLL_BAR_IMAGE(RailHotImage, rail_hot_image_)
VELLUM_SCROLL_BAR_IMAGE(RailPushedImage, rail_pushed_image_)
VELLUM_SCROLL_BAR_IMAGE(RailDisabledImage, rail_disabled_image_)
VELLUM_SCROLL_BAR_IMAGE(BkNormalImage, bk_normal_image_)
VELLUM_SCROLL_BAR_IMAGE(BkHotImage, bk_hot_image_)
VELLUM_SCROLL_BAR_IMAGE(BkPushedImage, bk_pushed_image_)
VELLUM_SCROLL_BAR_IMAGE(BkDisabledImage, bk_disabled_image_)
#undef VELLUM_SCROLL_BAR_IMAGE

void CScrollBarUI::SetVisible(bool visible) {
  // Changing visibility also clears the focus flag.
  visible_ = visible;
  focused_ = false;
}

void CScrollBarUI::SetEnabled(bool enable) {
  // After the base control sets the state, a disabled bar drops every hot, pushed and captured
  // flag of its parts.
  CControlUI::SetEnabled(enable);
  if (!IsEnabled()) {
    button1_state_ = 0;
    button2_state_ = 0;
    thumb_state_ = 0;
  }
}

void CScrollBarUI::SetFocus() {
  // An owned bar hands focus to its container; a free bar takes it itself.
  if (owner_) {
    owner_->SetFocus();
  } else {
    CControlUI::SetFocus();
  }
}

// ---- Placement ------------------------------------------------------------------------------------

namespace {

// The thumb's share of the track is the visible length over length plus range. Worked in 64 bits:
// a bar millions of pixels long (a huge inset or position) overflows the 32-bit product and the
// sum, which could wrap the divisor to zero; a free bar's range may be any 64-bit number.
int ThumbLength(int length, int track, int64_t range) {
  // Example: length 200, track 168, range 800 give whole 1000 and thumb 200 × 168 / 1000 = 33; a
  // whole of 0 or less gives the full track and avoids a zero divisor.
  const int64_t whole = SaturatedSum(length, range);
  if (whole <= 0) return track;
  return static_cast<int>(static_cast<int64_t>(length) * track / whole);
}

}  // namespace

void CScrollBarUI::SetPos(RECT rect, bool invalidate) {
  // When PlaceItself returns false the part rectangles are left as they were.
  if (!PlaceItself(rect, invalidate)) return;
  const RECT& rc = item_rect_;
  if (horizontal_) {
    const int t = GetFixedHeight();
    const int length = rc.right - rc.left;
    // The track is what is left of the length after the shown buttons, each a square of side t:
    // length 200, t 16 and both buttons shown give 168.
    const int track = length - (show_button1_ ? t : 0) - (show_button2_ ? t : 0);
    // A hidden button becomes an empty rectangle at its end of the bar, so the track starts or
    // ends at the bar's edge.
    button1_rect_ = show_button1_ ? RECT{rc.left, rc.top, rc.left + t, rc.top + t}
                                  : RECT{rc.left, rc.top, rc.left, rc.top};
    // A thumb is placed only when the track is longer than t; otherwise the buttons split the bar
    // and there is no thumb.
    if (t < track) {
      button2_rect_ = show_button2_ ? RECT{rc.right - t, rc.top, rc.right, rc.top + t}
                                    : RECT{rc.right, rc.top, rc.right, rc.top};
      thumb_rect_.top = rc.top;
      thumb_rect_.bottom = rc.top + t;
      // With no range the thumb fills the whole track between the buttons.
      if (range_ <= 0) {
        thumb_rect_.left = button1_rect_.right;
        thumb_rect_.right = button2_rect_.left;
      } else {
        int thumb = ThumbLength(length, track, range_);
        // The thumb is never shorter than the thickness t.
        if (thumb < t) thumb = t;
        // The offset after button1 is (track − thumb) × position / range: track 168, thumb 33,
        // position 400, range 800 give 135 × 400 / 800 = 67.
        thumb_rect_.left = button1_rect_.right +
                           static_cast<LONG>(ScaledShare(track - thumb, position_, range_));
        thumb_rect_.right = thumb_rect_.left + thumb;
        // A thumb that would reach past button2's near edge is moved back to end there.
        if (thumb_rect_.right > button2_rect_.left) {
          thumb_rect_.left = button2_rect_.left - thumb;
          thumb_rect_.right = button2_rect_.left;
        }
      }
    } else {
      // Too short for a thumb: each button gets at most half the length, so length 20 with t 16
      // gives two 10-pixel buttons, and the zeroed thumb is neither painted nor hit.
      const int size = std::min(t, length / 2);
      button1_rect_ = RECT{rc.left, rc.top, rc.left + size, rc.top + t};
      button2_rect_ = RECT{rc.right - size, rc.top, rc.right, rc.top + t};
      thumb_rect_ = RECT{0, 0, 0, 0};
    }
    return;
  }

  // The vertical layout mirrors the horizontal one, with the width as thickness and the height as
  // length.
  const int t = GetFixedWidth();
  const int length = rc.bottom - rc.top;
  const int track = length - (show_button1_ ? t : 0) - (show_button2_ ? t : 0);
  button1_rect_ = show_button1_ ? RECT{rc.left, rc.top, rc.left + t, rc.top + t}
                                : RECT{rc.left, rc.top, rc.left, rc.top};
  if (t < track) {
    button2_rect_ = show_button2_ ? RECT{rc.left, rc.bottom - t, rc.left + t, rc.bottom}
                                  : RECT{rc.left, rc.bottom, rc.left, rc.bottom};
    thumb_rect_.left = rc.left;
    thumb_rect_.right = rc.left + t;
    if (range_ <= 0) {
      thumb_rect_.top = button1_rect_.bottom;
      thumb_rect_.bottom = button2_rect_.top;
    } else {
      int thumb = ThumbLength(length, track, range_);
      if (thumb < t) thumb = t;
      // Here the share is taken in float: position 400 of range 800 gives 0.5 × 135 = 67 pixels
      // below button1.
      const float share = static_cast<float>(position_) / static_cast<float>(range_);
      thumb_rect_.top =
          button1_rect_.bottom + static_cast<LONG>(share * static_cast<float>(track - thumb));
      thumb_rect_.bottom = thumb_rect_.top + thumb;
      if (thumb_rect_.bottom > button2_rect_.top) {
        thumb_rect_.top = button2_rect_.top - thumb;
        thumb_rect_.bottom = button2_rect_.top;
      }
    }
  } else {
    // As in the horizontal case, each button takes at most half the length and the thumb is
    // emptied.
    const int size = std::min(t, length / 2);
    button1_rect_ = RECT{rc.left, rc.top, rc.left + t, rc.top + size};
    button2_rect_ = RECT{rc.left, rc.bottom - size, rc.left + t, rc.bottom};
    thumb_rect_ = RECT{0, 0, 0, 0};
  }
}

// ---- Steps ----------------------------------------------------------------------------------------

void CScrollBarUI::StepLineBack() {
  // An owned bar asks its container to scroll by a line; a free bar moves by line_size_, saturated
  // and then clamped by SetScrollPos.
  if (owner_) {
    if (horizontal_) {
      owner_->LineLeft();
    } else {
      owner_->LineUp();
    }
  } else {
    SetScrollPos(SaturatedSum(position_, -static_cast<int64_t>(line_size_)));
  }
}

void CScrollBarUI::StepLineForward() {
  if (owner_) {
    if (horizontal_) {
      owner_->LineRight();
    } else {
      owner_->LineDown();
    }
  } else {
    SetScrollPos(SaturatedSum(position_, line_size_));
  }
}

void CScrollBarUI::StepPageBack() {
  if (owner_) {
    if (horizontal_) {
      owner_->PageLeft();
    } else {
      owner_->PageUp();
    }
  } else {
    // A page is the bar's own length along its direction: a vertical bar 300 pixels high at
    // position 100 asks for −200, which SetScrollPos clamps to 0.
    SetScrollPos(SaturatedSum(position_, -static_cast<int64_t>(horizontal_ ? GetWidth() : GetHeight())));
  }
}

void CScrollBarUI::StepPageForward() {
  if (owner_) {
    if (horizontal_) {
      owner_->PageRight();
    } else {
      owner_->PageDown();
    }
  } else {
    SetScrollPos(SaturatedSum(position_, horizontal_ ? GetWidth() : GetHeight()));
  }
}

// ---- Events ---------------------------------------------------------------------------------------

void CScrollBarUI::DoEvent(TUIEvent& event) {
  // An owner may hand events back to its bar; a bar that is already inside its own DoEvent drops
  // such an event instead of passing it round without end.
  if (event_depth_ > 0) return;
  // Every way out lowers the depth again, except when a "scroll" handler has deleted the bar.
  struct DepthGuard {
    // The watch is set up before the handlers run, so the destructor can tell whether the bar
    // still exists before touching its counter.
    explicit DepthGuard(CScrollBarUI* bar) : bar_(bar), watch_(bar) { ++bar_->event_depth_; }
    ~DepthGuard() {
      if (watch_.IsAlive()) --bar_->event_depth_;
    }
    CScrollBarUI* bar_;
    CControlWatchUI watch_;
  } guard(this);

  // Events the bar does not handle go to its owner, or to the base control when there is none.
  auto pass_on = [this, &event] {
    if (owner_) {
      owner_->DoEvent(event);
    } else {
      CControlUI::DoEvent(event);
    }
  };
  auto notify_scroll = [this] {
    if (manager_) manager_->SendNotify(this, L"scroll");
  };
  const POINT pt = event.mouse_point;

  // With mouse input off, mouse events go straight on and leave the parts' states unchanged.
  if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
    pass_on();
    return;
  }
  switch (event.type) {
    // Focus changes stop here and reach neither the owner nor the base control.
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK: {
      // A disabled bar passes the click on.
      if (!IsEnabled()) break;
      // Scrolling the owner sends its "scroll", whose handler may remove or delete the owner and
      // this bar with it.
      CControlWatchUI watch(this);
      // Every press starts a fresh repeat: the counter and drag offset are reset and the repeat
      // timer starts, whichever part is hit.
      last_offset_ = 0;
      repeat_count_ = 0;
      if (manager_) manager_->SetTimer(this, kRepeatTimerId, kRepeatElapse);
      if (PtInRect(&button1_rect_, pt)) {
        button1_state_ |= UISTATE_PUSHED;
        StepLineBack();
      } else if (PtInRect(&button2_rect_, pt)) {
        button2_state_ |= UISTATE_PUSHED;
        StepLineForward();
      } else if (PtInRect(&thumb_rect_, pt)) {
        // Capturing the thumb records the mouse and the position at the grab; later moves are
        // measured from them.
        thumb_state_ |= UISTATE_PUSHED | UISTATE_CAPTURED;
        last_mouse_ = pt;
        last_position_ = position_;
      } else {
        // A click on the track pages toward it; a point exactly on the thumb's right or bottom
        // edge counts as neither before nor after, so nothing moves.
        const bool before = horizontal_ ? pt.x < thumb_rect_.left : pt.y < thumb_rect_.top;
        const bool after = horizontal_ ? pt.x > thumb_rect_.right : pt.y > thumb_rect_.bottom;
        if (before) {
          StepPageBack();
        } else if (after) {
          StepPageForward();
        }
      }
      // If the bar left its window during the step, nothing of it is touched, not even manager_.
      if (watch.HasLeft()) return;
      notify_scroll();
      return;
    }
    case UIEVENT_BUTTONUP: {
      // Release stops the repeat and clears only the first held part found, in the order thumb,
      // button1, button2, repainting only when a flag was cleared.
      repeat_count_ = 0;
      last_offset_ = 0;
      if (manager_) manager_->KillTimer(this, kRepeatTimerId);
      bool cleared = true;
      if ((thumb_state_ & UISTATE_CAPTURED) != 0) {
        thumb_state_ &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
      } else if ((button1_state_ & UISTATE_PUSHED) != 0) {
        button1_state_ &= ~UISTATE_PUSHED;
      } else if ((button2_state_ & UISTATE_PUSHED) != 0) {
        button2_state_ &= ~UISTATE_PUSHED;
      } else {
        cleared = false;
      }
      if (cleared) Invalidate();
      return;
    }
    case UIEVENT_MOUSEMOVE: {
      // While the thumb is captured a move only records the offset; HandleTimer applies it on the
      // next tick.
      if ((thumb_state_ & UISTATE_CAPTURED) != 0) {
        // The track as laid out, so that the thumb follows the mouse at every scale.
        const int64_t track = horizontal_
                                  ? (button2_rect_.left - button1_rect_.right) -
                                        (thumb_rect_.right - thumb_rect_.left)
                                  : (button2_rect_.top - button1_rect_.bottom) -
                                        (thumb_rect_.bottom - thumb_rect_.top);
        // The divisor is 0 when the thumb fills its track, and then the offset keeps its last
        // value.
        const int64_t divisor = track < 0 ? -track : track;
        if (divisor != 0) {
          const int64_t moved = horizontal_ ? static_cast<int64_t>(pt.x) - last_mouse_.x
                                            : static_cast<int64_t>(pt.y) - last_mouse_.y;
          // Pixels moved are turned into range units: 27 pixels on a free track of 135 with range
          // 800 give 27 × 800 / 135 = 160.
          last_offset_ = ScaledShare(moved, range_, divisor);
        }
        return;
      }
      // Hot tracking of the thumb: it loses the flag when the pointer leaves it and gains it only
      // while the bar is enabled.
      if ((thumb_state_ & UISTATE_HOT) != 0 && !PtInRect(&thumb_rect_, pt)) {
        thumb_state_ &= ~UISTATE_HOT;
        Invalidate();
      } else if (IsEnabled() && (thumb_state_ & UISTATE_HOT) == 0 && PtInRect(&thumb_rect_, pt)) {
        thumb_state_ |= UISTATE_HOT;
        Invalidate();
      }
      return;
    }
    case UIEVENT_CONTEXTMENU:
      return;
    case UIEVENT_TIMER:
      // Only the repeat timer is handled here; other timers are passed on.
      if (event.wParam == kRepeatTimerId) {
        HandleTimer();
        return;
      }
      break;
    case UIEVENT_MOUSEENTER:
      if (!IsEnabled()) break;
      // Entering marks both buttons hot, and the thumb too when the pointer is on it.
      button1_state_ |= UISTATE_HOT;
      button2_state_ |= UISTATE_HOT;
      if (PtInRect(&thumb_rect_, pt)) thumb_state_ |= UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      if (!IsEnabled()) break;
      button1_state_ &= ~UISTATE_HOT;
      button2_state_ &= ~UISTATE_HOT;
      thumb_state_ &= ~UISTATE_HOT;
      Invalidate();
      return;
    default:
      break;
  }
  pass_on();
}

void CScrollBarUI::HandleTimer() {
  // The owner's "scroll" handlers may remove or delete the owner and this bar with it.
  CControlWatchUI watch(this);
  // Ticks are counted from the press: a drag follows on every tick, while button and track repeats
  // wait until the count passes kRepeatDelayTicks.
  ++repeat_count_;
  if ((thumb_state_ & UISTATE_CAPTURED) != 0) {
    // Held to the range here, as the bar would hold it: the owner takes it as a 32-bit position.
    const int64_t target = std::max<int64_t>(0, std::min(SaturatedSum(last_position_, last_offset_), range_));
    if (owner_) {
      // The owner's current position is read so that only this bar's axis changes.
      SIZE pos = owner_->GetScrollPos();
      if (horizontal_) {
        pos.cx = static_cast<LONG>(target);
      } else {
        pos.cy = static_cast<LONG>(target);
      }
      owner_->SetScrollPos(pos, true);
    } else {
      SetScrollPos(target);
    }
    if (watch.HasLeft()) return;
    Invalidate();
  } else if ((button1_state_ & UISTATE_PUSHED) != 0) {
    if (repeat_count_ <= kRepeatDelayTicks) return;
    StepLineBack();
  } else if ((button2_state_ & UISTATE_PUSHED) != 0) {
    if (repeat_count_ <= kRepeatDelayTicks) return;
    StepLineForward();
  } else {
    if (repeat_count_ <= kRepeatDelayTicks) return;
    // The cursor is read again on every tick, so holding on the track pages toward where the
    // pointer is now and stops once the thumb lies under it.
    POINT pt{0, 0};
    ::GetCursorPos(&pt);
    if (manager_ && manager_->GetPaintWindow()) ::ScreenToClient(manager_->GetPaintWindow(), &pt);
    const bool before = horizontal_ ? pt.x < thumb_rect_.left : pt.y < thumb_rect_.top;
    const bool after = horizontal_ ? pt.x > thumb_rect_.right : pt.y > thumb_rect_.bottom;
    if (before) {
      StepPageBack();
    } else if (after) {
      StepPageForward();
    }
  }
  // Each tick that gets this far sends one "scroll"; ticks that end early during the delay send
  // none.
  if (watch.HasLeft()) return;
  if (manager_) manager_->SendNotify(this, L"scroll");
}

// ---- Attributes -----------------------------------------------------------------------------------

void CScrollBarUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // A null name is ignored and a null value is read as empty.
  if (!name) return;
  if (!value) value = L"";
  // The image attributes are tried first, each matched case-insensitively.
  static const struct {
    const wchar_t* name;
    void (CScrollBarUI::*setter)(const wchar_t*);
  } kImages[] = {
      {L"button1normalimage", &CScrollBarUI::SetButton1NormalImage},
      {L"button1hotimage", &CScrollBarUI::SetButton1HotImage},
      {L"button1pushedimage", &CScrollBarUI::SetButton1PushedImage},
      {L"button1disabledimage", &CScrollBarUI::SetButton1DisabledImage},
      {L"button2normalimage", &CScrollBarUI::SetButton2NormalImage},
      {L"button2hotimage", &CScrollBarUI::SetButton2HotImage},
      {L"button2pushedimage", &CScrollBarUI::SetButton2PushedImage},
      {L"button2disabledimage", &CScrollBarUI::SetButton2DisabledImage},
      {L"thumbnormalimage", &CScrollBarUI::SetThumbNormalImage},
      {L"thumbhotimage", &CScrollBarUI::SetThumbHotImage},
      {L"thumbpushedimage", &CScrollBarUI::SetThumbPushedImage},
      {L"thumbdisabledimage", &CScrollBarUI::SetThumbDisabledImage},
      {L"railnormalimage", &CScrollBarUI::SetRailNormalImage},
      {L"railhotimage", &CScrollBarUI::SetRailHotImage},
      {L"railpushedimage", &CScrollBarUI::SetRailPushedImage},
      {L"raildisabledimage", &CScrollBarUI::SetRailDisabledImage},
      {L"bknormalimage", &CScrollBarUI::SetBkNormalImage},
      {L"bkhotimage", &CScrollBarUI::SetBkHotImage},
      {L"bkpushedimage", &CScrollBarUI::SetBkPushedImage},
      {L"bkdisabledimage", &CScrollBarUI::SetBkDisabledImage},
  };
  for (const auto& image : kImages) {
    if (_wcsicmp(name, image.name) == 0) {
      (this->*image.setter)(value);
      return;
    }
  }
  if (_wcsicmp(name, L"hor") == 0) {
    SetHorizontal(ParseAttributeBool(value));
  } else if (_wcsicmp(name, L"linesize") == 0) {
    SetLineSize(ParseAttributeInt(value));
  } else if (_wcsicmp(name, L"range") == 0) {
    // Range and position come through ParseAttributeInt, so markup sets them only within the int
    // span.
    SetScrollRange(ParseAttributeInt(value));
  } else if (_wcsicmp(name, L"value") == 0) {
    SetScrollPos(ParseAttributeInt(value));
  } else if (_wcsicmp(name, L"showbutton1") == 0) {
    SetShowButton1(ParseAttributeBool(value));
  } else if (_wcsicmp(name, L"showbutton2") == 0) {
    SetShowButton2(ParseAttributeBool(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// ---- Painting -------------------------------------------------------------------------------------

bool CScrollBarUI::DoPaint(HDC dc, const RECT& /*paint*/, CControlUI* /*stop*/) {
  // A hidden bar paints nothing and still returns true.
  if (!shown_) return true;
  // Layers go back to front: colour, background image, state background, buttons, thumb, the rail
  // over the thumb and the border last.
  PaintBkColor(dc);
  PaintBkImage(dc);
  PaintBk(dc);
  PaintButton1(dc);
  PaintButton2(dc);
  PaintThumb(dc);
  PaintRail(dc);
  PaintBorder(dc);
  return true;
}

CUIString CScrollBarUI::MakeDestModify(const RECT& part) {
  // The scale is in percent, 100 when the manager or its DPI scaler is missing.
  const int scale =
      manager_ && manager_->GetDpiScaler() ? manager_->GetDpiScaler()->GetScale() : 100;
  // Offsets from item_rect_ are divided by the scale with rounding: at 150, an offset of 24
  // becomes 16, and a scale of 0 or less counts as 100.
  auto unscale = [scale](LONG value) { return MulDiv(value, 100, scale > 0 ? scale : 100); };
  CUIString modify;
  modify.SmallFormat(L"dest='%d,%d,%d,%d'", unscale(part.left - item_rect_.left),
                     unscale(part.top - item_rect_.top), unscale(part.right - item_rect_.left),
                     unscale(part.bottom - item_rect_.top));
  return modify;
}

bool CScrollBarUI::DrawStateImage(HDC dc, UINT state, const CUIString& normal,
                                  const CUIString& hot, const CUIString& pushed,
                                  const CUIString& disabled, const wchar_t* modify) {
  // The state image is picked in the order disabled, pushed, hot, each only when set; if it does
  // not draw, the normal image is tried, and false means nothing drew.
  const CUIString* chosen = nullptr;
  if ((state & UISTATE_DISABLED) != 0 && !disabled.IsEmpty()) {
    chosen = &disabled;
  } else if ((state & UISTATE_PUSHED) != 0 && !pushed.IsEmpty()) {
    chosen = &pushed;
  } else if ((state & UISTATE_HOT) != 0 && !hot.IsEmpty()) {
    chosen = &hot;
  }
  if (chosen && DrawImage(dc, chosen->GetData(), modify)) return true;
  return !normal.IsEmpty() && DrawImage(dc, normal.GetData(), modify);
}

void CScrollBarUI::PaintBk(HDC dc) {
  // The bar's background follows the thumb's state, disabled added when the bar is.
  UINT state = thumb_state_;
  if (!IsEnabled()) state |= UISTATE_DISABLED;
  DrawStateImage(dc, state, bk_normal_image_, bk_hot_image_, bk_pushed_image_,
                 bk_disabled_image_, nullptr);
}

void CScrollBarUI::PaintPart(HDC dc, const RECT& part, UINT state, const CUIString& normal,
                             const CUIString& hot, const CUIString& pushed,
                             const CUIString& disabled) {
  if (!IsEnabled()) state |= UISTATE_DISABLED;
  // The image is placed on the part's rectangle through a dest modifier relative to the item.
  image_modify_ = MakeDestModify(part);
  if (!DrawStateImage(dc, state, normal, hot, pushed, disabled, image_modify_.GetData())) {
    // With no image drawn, the part is outlined instead.
    CRenderUI::DrawRect(dc, part, kOutlineWidth, kOutlineColor);
  }
}

void CScrollBarUI::PaintButton1(HDC dc) {
  if (!show_button1_) return;
  PaintPart(dc, button1_rect_, button1_state_, button1_normal_image_, button1_hot_image_,
            button1_pushed_image_, button1_disabled_image_);
}

void CScrollBarUI::PaintButton2(HDC dc) {
  if (!show_button2_) return;
  PaintPart(dc, button2_rect_, button2_state_, button2_normal_image_, button2_hot_image_,
            button2_pushed_image_, button2_disabled_image_);
}

void CScrollBarUI::PaintThumb(HDC dc) {
  if (IsEmptyArea(thumb_rect_)) return;
  PaintPart(dc, thumb_rect_, thumb_state_, thumb_normal_image_, thumb_hot_image_,
            thumb_pushed_image_, thumb_disabled_image_);
}

void CScrollBarUI::PaintRail(HDC dc) {
  if (IsEmptyArea(thumb_rect_)) return;
  UINT state = thumb_state_;
  if (!IsEnabled()) state |= UISTATE_DISABLED;
  // The rail is a t-long piece centred on the thumb: a vertical thumb from 67 to 100 with t 16 has
  // centre 83 and a rail from 75 to 91.
  RECT rail = thumb_rect_;
  if (horizontal_) {
    const int t = GetFixedHeight();
    rail.left = (thumb_rect_.left + thumb_rect_.right) / 2 - t / 2;
    rail.right = rail.left + t;
  } else {
    const int t = GetFixedWidth();
    rail.top = (thumb_rect_.top + thumb_rect_.bottom) / 2 - t / 2;
    rail.bottom = rail.top + t;
  }
  image_modify_ = MakeDestModify(rail);
  DrawStateImage(dc, state, rail_normal_image_, rail_hot_image_, rail_pushed_image_,
                 rail_disabled_image_, image_modify_.GetData());
}

}  // namespace Vellum
