/*
 * Lays out a list's column header and implements its title items. The header measures every child
 * into a column record, lets HeaderColumnWidths share the content width among them, then places
 * the visible non-floating children left to right with those widths and their paddings. Header
 * items keep their press, drag, image and text settings in a TListHeaderItemCore and pass event
 * handling and painting to the core's free functions; the item class adds the "align" and "scale"
 * attributes and a height taken from the default font. Changes to a scale percent or to the
 * scale-header flag ask for a new layout rather than a repaint.
 */
#include "vellum/controls/list/list_header.h"

#include <algorithm>
#include <vector>

#include "vellum/controls/list/list_header_geometry.h"
#include "vellum/core/base/ui_bounds.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/base_controls/scroll_bar.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_attribute_values.h"

namespace Vellum {
namespace {

// Room around the text of a header (header) and of an item (item) without a height of its own, in
// the skin's 96-DPI pixels.
constexpr int kHeaderExtraHeight = 6;
constexpr int kItemExtraHeight = 14;
// The minimum width each header item gets in its constructor; a separator drag is only applied
// while the new width stays above the item's minimum.
constexpr int kItemMinWidth = 16;

// The default font's height in pixels, or 0 without a manager or a default font, so the heights
// below then fall back to the extra room alone.
int DefaultFontHeight(CPaintManagerUI* manager) {
  const TUIFontInfo* font = manager ? manager->GetDefaultFontInfo() : nullptr;
  return font ? static_cast<int>(font->tm.tmHeight) : 0;
}

// Matches by substring, so a value naming several alignments applies them in the order left,
// center, right, and the last one present wins: "left right" ends with DT_RIGHT. "left" clears
// both other bits, leaving DT_LEFT. Only the horizontal bits change; vertical and other flags in
// style are kept.
UINT ApplyHorizontalAlign(UINT style, const wchar_t* value) {
  if (wcsstr(value, L"left") != nullptr) style &= ~(DT_CENTER | DT_RIGHT);
  if (wcsstr(value, L"center") != nullptr) {
    style |= DT_CENTER;
    style &= ~DT_RIGHT;
  }
  if (wcsstr(value, L"right") != nullptr) {
    style |= DT_RIGHT;
    style &= ~DT_CENTER;
  }
  return style;
}

}  // namespace

// ---- CListHeaderUI ----------------------------------------------------------------------------------

CListHeaderUI::CListHeaderUI() = default;

CControlUI* CListHeaderUI::CreateControl() { return new CListHeaderUI(); }

const wchar_t* CListHeaderUI::GetClass() const { return L"ListHeaderUI"; }

LPVOID CListHeaderUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"ListHeader") == 0) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

void CListHeaderUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (_wcsicmp(name, L"scaleheader") == 0) {
    SetScaleHeader(ParseAttributeBool(value));
  } else {
    CHorizontalLayoutUI::SetAttribute(name, value);
  }
}

void CListHeaderUI::SetScaleHeader(bool scale) {
  if (scale_header_ == scale) return;
  scale_header_ = scale;
  NeedUpdate();
}

SIZE CListHeaderUI::EstimateSize(SIZE available) {
  SIZE size{0, GetFixedHeight()};
  // Without a fixed height the header is as tall as its tallest item, but at least the font height
  // plus 6 scaled pixels. Without a manager and a fixed height the answer is 0.
  if (size.cy == 0 && manager_) {
    for (int i = 0; i < items_.GetSize(); ++i) {
      auto* item = static_cast<CControlUI*>(items_[i]);
      size.cy = std::max(size.cy, item->EstimateSize(available).cy);
    }
    size.cy = std::max<LONG>(size.cy, DefaultFontHeight(manager_) + ScaleValue(kHeaderExtraHeight));
  }
  // The width sums every item's estimate, hidden and floating ones included, without paddings or
  // child padding, and never answers less than what is available: items of 100, 0 and 80 give 300
  // when 300 is available and 180 when 150 is.
  long long width = 0;
  for (int i = 0; i < items_.GetSize(); ++i) {
    width += static_cast<CControlUI*>(items_[i])->EstimateSize(available).cx;
  }
  size.cx = std::max<LONG>(LayoutBounded(width), available.cx);
  return size;
}

void CListHeaderUI::SetPos(RECT rect, bool invalidate) {
  if (!PlaceItself(rect, invalidate)) return;
  if (items_.IsEmpty()) return;
  const RECT content = GetInsetRect();
  const SIZE available{content.right - content.left, content.bottom - content.top};

  // Each item gets a record in item order, so widths[i] belongs to items_[i]; hidden and floating
  // items carry only their flags and HeaderColumnWidths gives them 0.
  std::vector<THeaderColumn> columns;
  columns.reserve(static_cast<size_t>(items_.GetSize()));
  std::vector<CControlUI*> items;
  items.reserve(static_cast<size_t>(items_.GetSize()));
  for (int i = 0; i < items_.GetSize(); ++i) {
    auto* item = static_cast<CControlUI*>(items_[i]);
    items.push_back(item);
    THeaderColumn column;
    column.visible = item->IsVisible();
    column.floating = item->IsFloat();
    if (column.visible && !column.floating) {
      const RECT pad = item->GetPadding();
      column.estimated_width = item->EstimateSize(available).cx;
      column.min_width = item->GetMinWidth();
      column.max_width = item->GetMaxWidth();
      column.padding_left = pad.left;
      column.padding_right = pad.right;
      // Only header items carry a scale percent; other children keep 0.
      if (auto* header_item = static_cast<CListHeaderItemUI*>(item->GetInterface(L"ListHeaderItem"))) {
        column.scale = header_item->GetScale();
      }
    }
    columns.push_back(column);
  }

  THeaderSpace space;
  space.content_width = available.cx;
  space.child_padding = GetChildPadding();
  space.scale_header = scale_header_;
  space.scale_base = available.cx;
  // A list's rows lose the width of its vertical bar; the scaled columns stay above them.
  if (parent_ && parent_->GetInterface(L"List") != nullptr) {
    auto* list = static_cast<CContainerUI*>(parent_->GetInterface(L"Container"));
    if (CScrollBarUI* bar = list ? list->GetVerticalScrollBar() : nullptr) {
      space.scale_base -= bar->GetFixedWidth();
    }
  }
  const std::vector<int> widths = HeaderColumnWidths(columns, space);

  long long x = content.left;  // wide: however many columns there are, it cannot wrap
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    // The items' size handlers may add, remove or move items: the widths are those of the items
    // measured, and the layout their change asked for places the others.
    if (i >= items_.GetSize() || items_[i] != items[i]) return;
    CControlUI* item = items[i];
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      if (!PlaceFloating(i)) return;
      continue;
    }
    const RECT pad = item->GetPadding();
    // The height is the fixed height, or else the content height less the vertical padding, held
    // within min and max; max is applied after min, so it wins when they conflict, and a padding
    // taller than the content gives 0 rather than a negative height.
    LONG height = item->GetFixedHeight();
    if (height == 0) height = available.cy - pad.top - pad.bottom;
    height = std::max<LONG>(height, item->GetMinHeight());
    height = std::min<LONG>(height, item->GetMaxHeight());
    height = std::max<LONG>(height, 0);
    const LONG left = LayoutBounded(x + pad.left);
    const RECT pos{left, content.top + pad.top, left + widths[i], content.top + pad.top + height};
    if (!PlaceChild(item, pos, false)) return;
    // The step is the column's width, both side paddings and the child padding, the same sum
    // HeaderColumnWidths counts as used, so the laid-out run matches the widths it computed.
    x += widths[i] + pad.left + pad.right + space.child_padding;
  }
}

void CListHeaderUI::DoPostPaint(HDC /*dc*/, const RECT& /*paint*/) {}

// ---- CListHeaderItemUI ------------------------------------------------------------------------------

CListHeaderItemUI::CListHeaderItemUI() { SetMinWidth(kItemMinWidth); }

CControlUI* CListHeaderItemUI::CreateControl() { return new CListHeaderItemUI(); }

const wchar_t* CListHeaderItemUI::GetClass() const { return L"ListHeaderItemUI"; }

LPVOID CListHeaderItemUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"ListHeaderItem") == 0) return this;
  // A header item is a container but not a layout others may place children in by its rules.
  return CContainerUI::GetInterface(name);
}

// Reports UIFLAG_SETCURSOR only for an enabled item with a separator; the SETCURSOR case of the
// shared handler also requires an enabled item and a separator hit before it sets the resize
// cursor.
UINT CListHeaderItemUI::GetControlFlags() const {
  return IsEnabled() && core_.sep_width != 0 ? UIFLAG_SETCURSOR : 0;
}

// A disabled item drops every state bit, hot, pushed, focused and a drag in progress included.
void CListHeaderItemUI::SetEnabled(bool enable) {
  CContainerUI::SetEnabled(enable);
  if (!IsEnabled()) core_.state = 0;
}

// Press, drag and hover are cleared only when the manager really changes, before the base class
// moves the item.
void CListHeaderItemUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  if (manager != manager_) EndListHeaderItemPress(core_);
  CHorizontalLayoutUI::SetManager(manager, parent, init);
}

void CListHeaderItemUI::SetDragable(bool dragable) {
  core_.dragable = dragable;
  if (!core_.dragable) core_.state &= ~kStateDragging;
}

// The width stays in the skin's 96-DPI units; the separator is scaled each time it is hit or
// drawn.
void CListHeaderItemUI::SetSepWidth(int width) { core_.sep_width = Bounded(width, kMaxControlExtent); }

void CListHeaderItemUI::SetTextColor(DWORD color) {
  core_.text_color = color;
  Invalidate();
}

void CListHeaderItemUI::SetFont(int font) {
  core_.font = font;
  Invalidate();
}

void CListHeaderItemUI::SetTextStyle(UINT style) {
  core_.text_style = style;
  Invalidate();
}

void CListHeaderItemUI::SetShowHtml(bool show) {
  if (core_.show_html == show) return;
  core_.show_html = show;
  Invalidate();
}

void CListHeaderItemUI::SetTextPadding(RECT padding) {
  core_.text_padding = Bounded(padding, kMaxPaddingExtent);
  Invalidate();
}

void CListHeaderItemUI::SetNormalImage(const wchar_t* image) {
  core_.normal_image = image;
  Invalidate();
}

void CListHeaderItemUI::SetHotImage(const wchar_t* image) {
  core_.hot_image = image;
  Invalidate();
}

void CListHeaderItemUI::SetPushedImage(const wchar_t* image) {
  core_.pushed_image = image;
  Invalidate();
}

void CListHeaderItemUI::SetFocusedImage(const wchar_t* image) {
  core_.focused_image = image;
  Invalidate();
}

void CListHeaderItemUI::SetSepImage(const wchar_t* image) {
  core_.sep_image = image;
  Invalidate();
}

// The percent is not bounded here; the header's layout uses it only in scale-header mode, and
// since widths are the header's work, the parent is asked to lay out again.
void CListHeaderItemUI::SetScale(int percent) {
  scale_ = percent;
  NeedParentUpdate();
}

// With the mouse turned off, mouse events go to the parent, or to the container base when there is
// none; other events still reach the shared handler.
void CListHeaderItemUI::DoEvent(TUIEvent& event) {
  if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
    if (parent_) {
      parent_->DoEvent(event);
    } else {
      CContainerUI::DoEvent(event);
    }
    return;
  }
  if (HandleListHeaderItemEvent(*this, core_, event, L"headerclick")) return;
  CHorizontalLayoutUI::DoEvent(event);
}

void CListHeaderItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (SetListHeaderItemAttribute(*this, name, value)) return;
  // Attributes the shared setter does not take fall to align, then scale, then the layout's own.
  if (_wcsicmp(name, L"align") == 0) {
    SetTextStyle(ApplyHorizontalAlign(core_.text_style, value));
  } else if (_wcsicmp(name, L"scale") == 0) {
    SetScale(ParseAttributeInt(value));
  } else {
    CHorizontalLayoutUI::SetAttribute(name, value);
  }
}

// Without a fixed height the item asks for its fixed width, 0 meaning a share of the free width,
// and the font height plus 14 scaled pixels: a 16-pixel font at a scale that keeps 14 as it is
// gives 30.
SIZE CListHeaderItemUI::EstimateSize(SIZE available) {
  if (GetFixedHeight() != 0) return CControlUI::EstimateSize(available);
  return SIZE{GetFixedWidth(), DefaultFontHeight(manager_) + ScaleValue(kItemExtraHeight)};
}

void CListHeaderItemUI::PaintStatusImage(HDC dc) { PaintListHeaderItemImages(*this, dc, core_); }

void CListHeaderItemUI::PaintText(HDC dc) {
  PaintListHeaderItemText(*this, dc, core_, 0, core_.text_style);
}

}  // namespace Vellum
