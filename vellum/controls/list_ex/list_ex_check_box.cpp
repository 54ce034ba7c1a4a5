/*
 * Keeps the check flag and mouse state of a drawn check box and paints it from skin images.
 * ListExCheckBoxRect places the box inside an item. HandleMouse turns each forwarded mouse event
 * into state bits and tells the owner whether to repaint or notify. Paint picks one image from
 * checked_ and state_. A press starts on a button-down inside the box and toggles the check only
 * when the button is released inside it.
 */
#include "vellum/controls/list_ex/list_ex_check_box.h"

#include "vellum/core/base/ui_events.h"
#include "vellum/core/manager/control.h"
#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/render/render_engine.h"

namespace Vellum {
namespace {

// Written at 96 DPI and scaled with the item, as the box size is.
constexpr int kBoxLeftInset = 6;
// Captured marks that a press began on the box; pushed then follows whether the mouse is still
// over it.
constexpr UINT kPressed = UISTATE_CAPTURED | UISTATE_PUSHED;

bool Inside(const RECT& rect, POINT point) { return PtInRect(&rect, point) != FALSE; }

// Sets or clears bits; true when the state changed.
bool Apply(UINT* state, UINT bits, bool on) {
  const UINT before = *state;
  if (on) {
    *state |= bits;
  } else {
    *state &= ~bits;
  }
  // Comparing with the saved value lets callers repaint only on a real change, even when some of
  // the bits were already in the asked state.
  return *state != before;
}

}  // namespace

// Example at scale 1: an item from top 10 to bottom 40 with a 16 by 16 box gives top = 10 + (30 -
// 16) / 2 = 17, so the box is {left + 6, 17, left + 22, 33}.
RECT ListExCheckBoxRect(const CControlUI& item_control, SIZE stored_box) {
  const RECT& item = item_control.GetPos();
  const SIZE box = item_control.ScaleValue(stored_box);
  const LONG left = item.left + item_control.ScaleValue(kBoxLeftInset);
  const LONG top = item.top + (item.bottom - item.top - box.cy) / 2;
  return RECT{left, top, left + box.cx, top + box.cy};
}

// Names are matched without regard to case; true means the name was one of the box's, so the owner
// repaints instead of passing it on.
bool CListExCheckBox::SetAttribute(const wchar_t* name, const wchar_t* value) {
  struct TImageAttribute {
    const wchar_t* name;
    CUIString* field;
  };
  const TImageAttribute images[] = {
      {L"checkboxnormalimage", &normal_image_},     {L"checkboxhotimage", &hot_image_},
      {L"checkboxpushedimage", &pushed_image_},     {L"checkboxfocusedimage", &focused_image_},
      {L"checkboxdisabledimage", &disabled_image_}, {L"checkboxselectedimage", &selected_image_},
      {L"checkboxforeimage", &fore_image_},
  };
  if (_wcsicmp(name, L"checkboxwidth") == 0) {
    SetWidth(ParseAttributeInt(value));
    return true;
  }
  if (_wcsicmp(name, L"checkboxheight") == 0) {
    SetHeight(ParseAttributeInt(value));
    return true;
  }
  // The table ties each image attribute to the string it fills; the first match wins.
  for (const TImageAttribute& image : images) {
    if (_wcsicmp(name, image.name) == 0) {
      *image.field = value;
      return true;
    }
  }
  return false;
}

bool CListExCheckBox::SetChecked(bool checked) {
  // False when nothing changes, so the owners invalidate only on a real flip.
  if (checked_ == checked) return false;
  checked_ = checked;
  Apply(&state_, UISTATE_SELECTED, checked);
  return true;
}

void CListExCheckBox::SetWidth(int width) {
  // A negative value leaves the stored size as it was; larger values are held to
  // kMaxControlExtent.
  if (width >= 0) width_ = Bounded(width, kMaxControlExtent);
}

void CListExCheckBox::SetHeight(int height) {
  if (height >= 0) height_ = Bounded(height, kMaxControlExtent);
}

void CListExCheckBox::EndPress() { Apply(&state_, kPressed | UISTATE_HOT, false); }

CListExCheckBox::TResult CListExCheckBox::HandleMouse(int type, POINT point, const RECT& rect,
                                                      bool hover_tracks_position) {
  TResult result;
  const bool inside = Inside(rect, point);
  switch (type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // A double click starts a press just as a button-down does; outside the box nothing changes.
      if (inside) result.changed = Apply(&state_, kPressed, true);
      break;
    case UIEVENT_MOUSEMOVE:
      // During a press only the pushed bit moves with the mouse, and hot is left alone.
      if ((state_ & UISTATE_CAPTURED) != 0) {
        result.changed = Apply(&state_, UISTATE_PUSHED, inside);
      } else if (hover_tracks_position) {
        result.changed = Apply(&state_, UISTATE_HOT, inside);
      }
      break;
    case UIEVENT_BUTTONUP:
      // A release with no press that began on the box does nothing. After a press, changed is
      // always reported, because the press bits are cleared whether or not the check flipped.
      if ((state_ & UISTATE_CAPTURED) != 0) {
        if (inside) {
          SetChecked(!checked_);
          result.toggled = true;
        }
        Apply(&state_, kPressed, false);
        result.changed = true;
      }
      break;
    case UIEVENT_MOUSEENTER:
      if (inside) result.changed = Apply(&state_, UISTATE_HOT, true);
      break;
    case UIEVENT_MOUSELEAVE:
      // Leave clears hot wherever the point is, while enter sets it only when the point is inside
      // the box.
      result.changed = Apply(&state_, UISTATE_HOT, false);
      break;
    default:
      break;
  }
  return result;
}

void CListExCheckBox::Paint(HDC dc, CPaintManagerUI* manager, const RECT& rect, const RECT& paint,
                            bool focused, bool enabled) {
  auto draw = [&](const CUIString& image) {
    return !image.IsEmpty() &&
           CRenderUI::DrawImageString(dc, manager, rect, paint, image.GetData(), nullptr);
  };
  // A press shows only while the mouse moves over the box; a repaint ends it.
  state_ &= ~UISTATE_PUSHED;
  // A checked box with a selected image shows that image with the fore image over it, and the
  // focus and disabled bits are not refreshed on this path.
  if (checked_ && draw(selected_image_)) {
    draw(fore_image_);
    return;
  }
  Apply(&state_, UISTATE_FOCUSED, focused);
  Apply(&state_, UISTATE_DISABLED, !enabled);
  const CUIString* state_image = nullptr;
  // Disabled outranks hot, which outranks focused.
  if ((state_ & UISTATE_DISABLED) != 0) {
    state_image = &disabled_image_;
  } else if ((state_ & UISTATE_PUSHED) != 0) {
    state_image = &pushed_image_;
  } else if ((state_ & UISTATE_HOT) != 0) {
    state_image = &hot_image_;
  } else if ((state_ & UISTATE_FOCUSED) != 0) {
    state_image = &focused_image_;
  }
  // When the state has no image, or it fails to draw, the normal image is tried, and the fore
  // image is drawn only when neither one drew.
  if (state_image && draw(*state_image)) return;
  if (draw(normal_image_)) return;
  draw(fore_image_);
}

}  // namespace Vellum
