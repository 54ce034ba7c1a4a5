/*
 * Turns a progress bar into a draggable slider. A press or double click captures the thumb and
 * jumps the value to the pointer, moves while captured make the value follow the pointer, and the
 * release sets the value and notifies "valuechanged"; wheel turns move the value by step_.
 * button_state_ carries the captured and hot flags: SetValue and PaintForeImage read them, and
 * SetEnabled and SetManager clear them. Thumb drawing and hit-testing both go through
 * SliderThumbRect and SliderValueFromPoint with the same DPI-scaled thumb size, so they always
 * agree.
 */
#include "vellum/controls/progress/slider.h"

#include <climits>

#include "vellum/controls/progress/progress_geometry.h"
#include "vellum/core/base/dpi_scaler.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_attribute_values.h"

namespace Vellum {
namespace {

// Single-line, horizontally centred text; the constructor writes it over whatever the progress
// base set.
constexpr UINT kSliderTextStyle = DT_SINGLELINE | DT_CENTER;
// The low word of a wheel event's wParam: 0 turned up, 1 turned down.
constexpr WORD kWheelUp = 0;
constexpr WORD kWheelDown = 1;

}  // namespace

CSliderUI::CSliderUI() { text_style_ = kSliderTextStyle; }

CSliderUI::~CSliderUI() = default;

CControlUI* CSliderUI::CreateControl() { return new CSliderUI(); }

const wchar_t* CSliderUI::GetClass() const { return L"SliderUI"; }

LPVOID CSliderUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"Slider") == 0) return this;
  return CProgressUI::GetInterface(name);
}

void CSliderUI::SetEnabled(bool enable) {
  CProgressUI::SetEnabled(enable);
  // A disabled slider drops its hot and captured flags, so a drag in progress ends without its
  // release being reported, and the thumb paints with the normal image.
  if (!IsEnabled()) button_state_ = 0;
}

void CSliderUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // Only a real change of manager clears the flags; handing the same manager again keeps a drag in
  // progress.
  if (manager != manager_) button_state_ &= ~static_cast<UINT>(UISTATE_CAPTURED | UISTATE_HOT);
  CProgressUI::SetManager(manager, parent, init);
}

void CSliderUI::SetValue(int value) {
  // Stops a programmatic value from fighting the user's drag; the drag's own updates write value_
  // directly and are not blocked by this.
  if ((button_state_ & UISTATE_CAPTURED) != 0) return;
  CProgressUI::SetValue(value);
}

RECT CSliderUI::GetThumbRect() const {
  // thumb_size_ is kept at 96 DPI and scaled here, so the same skin value gives a larger thumb on
  // a high-DPI manager.
  return SliderThumbRect(item_rect_, ScaleValue(thumb_size_), horizontal_,
                         TProgressRange{minimum_, maximum_, value_});
}

int CSliderUI::ValueFromPoint(POINT point) const {
  return SliderValueFromPoint(item_rect_, ScaleValue(thumb_size_), horizontal_,
                              TProgressRange{minimum_, maximum_, value_}, point);
}

void CSliderUI::SetThumbImage(const wchar_t* image) {
  thumb_image_ = image;
  Invalidate();
}

void CSliderUI::SetThumbHotImage(const wchar_t* image) {
  thumb_hot_image_ = image;
  Invalidate();
}

void CSliderUI::SetThumbPushedImage(const wchar_t* image) {
  thumb_pushed_image_ = image;
  Invalidate();
}

void CSliderUI::SetThumbSize(SIZE size) { thumb_size_ = Bounded(size, kMaxControlExtent); }
void CSliderUI::SetStep(int step) { step_ = step; }
void CSliderUI::SetSendMove(bool send_move) { send_move_ = send_move; }

void CSliderUI::DoEvent(TUIEvent& event) {
  if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
    if (parent_) {
      parent_->DoEvent(event);
    } else {
      CLabelUI::DoEvent(event);
    }
    return;
  }

  switch (event.type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (!IsEnabled()) break;
      // Capture is taken before the value is checked, so a press outside minimum..maximum leaves
      // the value alone but still starts a drag.
      button_state_ |= UISTATE_CAPTURED;
      {
        const int value = ValueFromPoint(event.mouse_point);
        if (value != value_ && value >= minimum_ && value <= maximum_) {
          value_ = value;
          Invalidate();
        }
      }
      UpdateText();
      return;
    case UIEVENT_BUTTONUP:
    case UIEVENT_RBUTTONUP:
      if (!IsEnabled()) break;
      // Capture is cleared before the notification, so a handler that calls SetValue is no longer
      // ignored.
      button_state_ &= ~UISTATE_CAPTURED;
      {
        // Every release within the range reports, also one that leaves the value as it was.
        const int value = ValueFromPoint(event.mouse_point);
        if (value >= minimum_ && value <= maximum_) {
          value_ = value;
          // The handler may remove or delete the slider; once the watch reports it has left,
          // nothing of it is touched.
          CControlWatchUI watch(this);
          if (manager_) manager_->SendNotify(this, L"valuechanged");
          if (watch.HasLeft()) return;
          Invalidate();
        }
      }
      UpdateText();
      return;
    case UIEVENT_CONTEXTMENU:
      return;
    case UIEVENT_SCROLLWHEEL: {
      const WORD direction = LOWORD(event.wParam);
      // The low word gives the direction; any other code, like any turn on a disabled slider, goes
      // to the base handling.
      if (!IsEnabled() || (direction != kWheelUp && direction != kWheelDown)) break;
      // A step past either end is refused by SetValue, so the value stays where it was; the
      // turn is reported all the same. Summed in 64 bits: a sum beyond an int is beyond the range.
      const long long step = direction == kWheelUp ? step_ : -static_cast<long long>(step_);
      const long long target = static_cast<long long>(value_) + step;
      // With value_ 5 and step_ 10 the target is 15, and SetValue decides whether it is taken;
      // with value_ at INT_MAX and step_ 1, SetValue is not even called, yet the turn is still
      // notified.
      if (target >= INT_MIN && target <= INT_MAX) SetValue(static_cast<int>(target));
      if (manager_) manager_->SendNotify(this, L"valuechanged");
      return;
    }
    case UIEVENT_MOUSEMOVE:
      if ((button_state_ & UISTATE_CAPTURED) != 0) {
        // While held, the value follows the pointer on every move; the text and the notification
        // come only with send move on, the repaint either way.
        value_ = ValueFromPoint(event.mouse_point);
        if (send_move_) {
          UpdateText();
          CControlWatchUI watch(this);
          if (manager_) manager_->SendNotify(this, L"movevaluechanged");
          if (watch.HasLeft()) return;
        }
        Invalidate();
      }
      // Hot tracking runs on every move over an enabled slider, held or not, and repaints each
      // time.
      if (IsEnabled()) {
        const RECT thumb = GetThumbRect();
        if (PtInRect(&thumb, event.mouse_point)) {
          button_state_ |= UISTATE_HOT;
        } else {
          button_state_ &= ~UISTATE_HOT;
        }
        Invalidate();
      }
      return;
    case UIEVENT_SETCURSOR:
      if (!IsEnabled()) break;
      ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      return;
    case UIEVENT_MOUSELEAVE:
      if (!IsEnabled()) break;
      button_state_ &= ~UISTATE_HOT;
      Invalidate();
      return;
    default:
      break;
  }
  // Events the slider did not finish, and those of a disabled slider, go straight to CControlUI,
  // bypassing any handling in CProgressUI and CLabelUI.
  CControlUI::DoEvent(event);
}

void CSliderUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // Names compare without case; unknown names go on to the progress bar.
  if (_wcsicmp(name, L"thumbimage") == 0) {
    SetThumbImage(value);
  } else if (_wcsicmp(name, L"thumbhotimage") == 0) {
    SetThumbHotImage(value);
  } else if (_wcsicmp(name, L"thumbpushedimage") == 0) {
    SetThumbPushedImage(value);
  } else if (_wcsicmp(name, L"thumbsize") == 0) {
    SetThumbSize(ParseAttributeSize(value));
  } else if (_wcsicmp(name, L"step") == 0) {
    SetStep(ParseAttributeInt(value));
  } else if (_wcsicmp(name, L"sendmove") == 0) {
    SetSendMove(ParseAttributeBool(value));
  } else {
    CProgressUI::SetAttribute(name, value);
  }
}

bool CSliderUI::DrawThumb(HDC dc, const CUIString& image) {
  // False when the image name is empty or DrawImage fails, so the caller can fall back to the
  // normal thumb image.
  return !image.IsEmpty() && DrawImage(dc, image.GetData(), thumb_modify_.GetData());
}

void CSliderUI::PaintForeImage(HDC dc) {
  CProgressUI::PaintForeImage(dc);

  RECT thumb = GetThumbRect();
  // The dest rectangle is made relative to the item's corner and unscaled to skin units: for
  // example, at 144 DPI a thumb at device offsets 30..45 is written as 20..30.
  OffsetRect(&thumb, -item_rect_.left, -item_rect_.top);
  if (CDpiScaler* scaler = manager_ ? manager_->GetDpiScaler() : nullptr) scaler->Unscale(&thumb);
  thumb_modify_.Format(L"dest='%d,%d,%d,%d'", static_cast<int>(thumb.left),
                       static_cast<int>(thumb.top), static_cast<int>(thumb.right),
                       static_cast<int>(thumb.bottom));

  // The pushed image while the thumb is held, otherwise the hot image while hovered; either one
  // falls back to the normal image when it is empty or fails to draw.
  if ((button_state_ & UISTATE_CAPTURED) != 0) {
    if (DrawThumb(dc, thumb_pushed_image_)) return;
  } else if ((button_state_ & UISTATE_HOT) != 0) {
    if (DrawThumb(dc, thumb_hot_image_)) return;
  }
  DrawThumb(dc, thumb_image_);
}

}  // namespace Vellum
