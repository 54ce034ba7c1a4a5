/*
 * Event handling and painting shared by list header items, written as free functions over a
 * TListHeaderItemCore that the item owns. A press on the separator strip, widened by a grip,
 * starts a width drag when dragging is allowed; a press elsewhere marks the item pushed and sends
 * the click notification. Mouse moves during a drag turn the pointer's motion into a new fixed
 * width and ask the list to lay out again, and button-up ends the drag or the press. Painting
 * picks one state image by the order pushed, hot, focused, then draws the separator image over its
 * strip and the text inside the scaled padding.
 */
#include "vellum/controls/list/list_header_item_core.h"

#include "vellum/controls/list/list_header_geometry.h"
#include "vellum/core/base/dpi_scaler.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/render/render_engine.h"

namespace Vellum {
namespace {

// The list (the header's parent) lays its rows out against the new columns.
void RelayoutList(CControlUI& item) {
  if (CControlUI* header = item.GetParent()) header->NeedParentUpdate();
}

// The separator's strip and its grip are written for 96 DPI and hit and drawn in pixels.
bool SeparatorHit(const CControlUI& item, const TListHeaderItemCore& core, POINT point) {
  return HeaderSeparatorHit(item.GetPos(), item.ScaleValue(core.sep_width),
                            item.ScaleValue(kHeaderSeparatorGrip), point);
}

}  // namespace

// Keeps the focused bit; the painter refreshes it from real focus anyway.
void EndListHeaderItemPress(TListHeaderItemCore& core) {
  core.state &= ~static_cast<UINT>(UISTATE_CAPTURED | UISTATE_PUSHED | UISTATE_HOT);
}

bool HandleListHeaderItemEvent(CControlUI& item, TListHeaderItemCore& core, TUIEvent& event,
                               const wchar_t* click_notify) {
  CPaintManagerUI* manager = item.GetManager();
  // True means the event was consumed; false lets the caller pass it to the item's layout.
  switch (event.type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      item.Invalidate();
      return true;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (!item.IsEnabled()) return true;
      if (SeparatorHit(item, core, event.mouse_point)) {
        // A separator press on an item that may not be dragged does nothing: no pushed state and
        // no click.
        if (core.dragable) {
          core.state |= UISTATE_CAPTURED;
          // The drag is measured from the last point whose width was applied, so each accepted
          // move adds only its own step.
          core.last_drag_point = event.mouse_point;
        }
      } else {
        core.state |= UISTATE_PUSHED;
        if (manager) {
          CControlWatchUI watch(&item);
          manager->SendNotify(&item, click_notify);
          // The handler may have removed or deleted the header item.
          if (watch.HasLeft()) return true;
        }
        item.Invalidate();
      }
      return true;
    case UIEVENT_BUTTONUP:
      // Button-up sends no click, which went out on the press; it only ends the drag, relaying out
      // the list, or ends the press.
      if ((core.state & UISTATE_CAPTURED) != 0) {
        core.state &= ~UISTATE_CAPTURED;
        RelayoutList(item);
      } else if ((core.state & UISTATE_PUSHED) != 0) {
        core.state &= ~UISTATE_PUSHED;
        item.Invalidate();
      }
      return true;
    case UIEVENT_MOUSEMOVE:
      if ((core.state & UISTATE_CAPTURED) != 0) {
        // An item from 100 to 200 with a right-edge separator and a pointer 30 to the right gives
        // a right edge of 230, a width of 130 less the right padding. A width at or below the
        // minimum is ignored and the anchor point stays, so later moves are measured from the last
        // accepted point.
        const int dx = event.mouse_point.x - core.last_drag_point.x;
        const int width =
            DraggedColumnWidth(item.GetPos(), core.sep_width, dx, item.GetPadding().right);
        if (width > item.GetMinWidth()) {
          // The fixed width is kept as written for 96 DPI and scaled when read, so the pointer's
          // device pixels go back to that unit before they are stored.
          CDpiScaler* scaler = manager ? manager->GetDpiScaler() : nullptr;
          item.SetFixedWidth(scaler ? scaler->Unscale(width) : width);
          core.last_drag_point = event.mouse_point;
          RelayoutList(item);
        }
      }
      return true;
    case UIEVENT_SETCURSOR:
      if (item.IsEnabled() && core.dragable &&
          SeparatorHit(item, core, event.mouse_point)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
        return true;
      }
      // Outside the separator the event is left unhandled, so the ordinary cursor applies.
      return false;
    case UIEVENT_MOUSEENTER:
      if (item.IsEnabled()) {
        core.state |= UISTATE_HOT;
        item.Invalidate();
      }
      return true;
    case UIEVENT_MOUSELEAVE:
      if (item.IsEnabled()) {
        core.state &= ~UISTATE_HOT;
        item.Invalidate();
      }
      return true;
    default:
      return false;
  }
}

void PaintListHeaderItemImages(CControlUI& item, HDC dc, TListHeaderItemCore& core) {
  // The focused bit is refreshed from real focus on every paint, since focus changes only
  // invalidate.
  if (item.IsFocused()) {
    core.state |= UISTATE_FOCUSED;
  } else {
    core.state &= ~UISTATE_FOCUSED;
  }

  const CUIString* state_image = nullptr;
  if ((core.state & UISTATE_PUSHED) != 0) {
    state_image = &core.pushed_image;
  } else if ((core.state & UISTATE_HOT) != 0) {
    state_image = &core.hot_image;
  } else if ((core.state & UISTATE_FOCUSED) != 0) {
    state_image = &core.focused_image;
  }
  // A state without an image of its own shows the normal image instead.
  if (state_image) {
    if (state_image->IsEmpty() && !core.normal_image.IsEmpty()) {
      item.DrawImage(dc, core.normal_image.GetData());
    }
    if (!state_image->IsEmpty()) item.DrawImage(dc, state_image->GetData());
  } else if (!core.normal_image.IsEmpty()) {
    item.DrawImage(dc, core.normal_image.GetData());
  }

  if (core.sep_image.IsEmpty()) return;
  const RECT& pos = item.GetPos();
  // The strip is found in device pixels, moved to be relative to the item and unscaled for the
  // dest modifier: an item from 100 to 200 with a separator of 1 scaled to 2 gives 198 to 200,
  // then 98 to 100, then 49 to 50 at twice 96 DPI.
  RECT strip = HeaderSeparatorStrip(pos, item.ScaleValue(core.sep_width));
  OffsetRect(&strip, -pos.left, -pos.top);
  // Image destinations are written for 96 DPI, like every skin geometry.
  CPaintManagerUI* manager = item.GetManager();
  if (CDpiScaler* scaler = manager ? manager->GetDpiScaler() : nullptr) scaler->Unscale(&strip);
  core.sep_modify.Format(L"dest='%d,%d,%d,%d'", static_cast<int>(strip.left),
                         static_cast<int>(strip.top), static_cast<int>(strip.right),
                         static_cast<int>(strip.bottom));
  item.DrawImage(dc, core.sep_image.GetData(), core.sep_modify.GetData());
}

void PaintListHeaderItemText(CControlUI& item, HDC dc, TListHeaderItemCore& core,
                             int leading_width, UINT style) {
  CPaintManagerUI* manager = item.GetManager();
  // Colour 0 is replaced by the default font colour the first time the item paints, and kept in
  // the core afterwards.
  if (core.text_color == 0 && manager) core.text_color = manager->GetDefaultFontColor();
  const CUIString text = item.GetText();
  if (text.IsEmpty()) return;
  const RECT& pos = item.GetPos();
  // Stored as the skin wrote it, for 96 DPI.
  const RECT padding = item.ScaleValue(core.text_padding);
  // leading_width moves the text right past anything drawn before it; the header item passes 0.
  RECT rect{pos.left + padding.left + leading_width, pos.top + padding.top,
            pos.right - padding.right, pos.bottom - padding.bottom};
  if (core.show_html) {
    int links = 0;
    CRenderUI::DrawHtmlText(dc, manager, rect, text.GetData(), core.text_color, nullptr, nullptr,
                            links, core.font, style);
  } else {
    CRenderUI::DrawText(dc, manager, rect, text.GetData(), core.text_color, core.font, style);
  }
}

}  // namespace Vellum
