/*
 * Holds pages and keeps the index of the selected one in current_, which is -1 when none is
 * selected. Add, AddAt and Remove keep current_ naming the same page as the indexes shift, and
 * hide each new page unless it becomes the first selection. SelectItem shows the chosen page,
 * hides the others and sends "tabselect". Focus, visibility, size and notify handlers may delete
 * the layout or change the selection, so the methods watch the layout and stop once it is gone or
 * overtaken. SetPos sizes only the selected page and the floating ones.
 */
#include "vellum/core/layout/tab_layout.h"

#include <algorithm>

#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/manager/paint_manager.h"

namespace Vellum {

CTabLayoutUI::CTabLayoutUI() = default;

CControlUI* CTabLayoutUI::CreateControl() { return new CTabLayoutUI(); }

const wchar_t* CTabLayoutUI::GetClass() const { return L"TabLayoutUI"; }

LPVOID CTabLayoutUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"TabLayout") == 0) return static_cast<CTabLayoutUI*>(this);
  return CContainerUI::GetInterface(name);
}

int CTabLayoutUI::GetCurSel() const { return current_; }

bool CTabLayoutUI::Add(CControlUI* control) {
  if (!CContainerUI::Add(control)) return false;
  // The first visible page added with nothing selected becomes the selection; every other page is
  // hidden, visible or not.
  if (current_ == -1 && control->IsVisible()) {
    current_ = GetItemIndex(control);
  } else {
    control->SetVisible(false);
  }
  return true;
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index)) return false;
  // The child's handlers may have moved the place it went to.
  index = GetItemIndex(control);
  if (current_ == -1 && control->IsVisible()) {
    current_ = index;
  } else {
    // An insert at or before the selected index shifts it: with current_ 2, an insert at 1 makes
    // it 3.
    if (current_ != -1 && index <= current_) ++current_;
    control->SetVisible(false);
  }
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* control) {
  if (!control) return false;
  // The index is read before removal, since the control leaves the list then.
  const int index = GetItemIndex(control);
  // A page deleted at once runs its "destroy" handlers, which may delete this layout.
  CControlWatchUI watch(this);
  if (!CContainerUI::Remove(control)) return false;
  // The layout was deleted by a handler; the removal itself succeeded.
  if (!watch.IsAlive()) return true;
  // When the selected page goes, the first remaining page is selected and shown, or -1 is kept if
  // none is left.
  if (index == current_) {
    if (GetCount() > 0) {
      current_ = 0;
      GetItemAt(0)->SetVisible(true);
    } else {
      current_ = -1;
    }
    NeedParentUpdate();
  } else if (index < current_) {
    --current_;
  }
  return true;
}

void CTabLayoutUI::RemoveAll() {
  // current_ is reset before the children go.
  current_ = -1;
  NeedParentUpdate();
  CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  // Choosing the current page returns true without running handlers or sending a notification.
  if (index == current_) return true;
  const int old = current_;
  // current_ is set before any handler runs, so overtaken can see whether a handler chose another
  // page.
  current_ = index;
  // Focus, size and tab handlers run below and may remove or delete the layout, or select
  // another page (or remove pages) themselves: the newest change then stands as it left things.
  CControlWatchUI watch(this);
  auto overtaken = [&] { return watch.HasLeft() || current_ != index; };
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* page = GetItemAt(i);
    if (!page) continue;
    if (i == index) {
      page->SetVisible(true);
      page->SetFocus();
      if (overtaken()) return true;
      // The layout is placed again so the newly shown page is sized.
      SetPos(item_rect_, true);
    } else {
      page->SetVisible(false);
    }
    if (overtaken()) return true;
  }
  NeedParentUpdate();
  if (manager_) {
    manager_->SetNextTabControl(true);
    if (overtaken()) return true;
    // wParam carries the new index and lParam the previous one, which may be -1.
    manager_->SendNotify(this, L"tabselect", static_cast<WPARAM>(current_),
                         static_cast<LPARAM>(old));
  }
  return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control) {
  const int index = GetItemIndex(control);
  if (index < 0) return false;
  return SelectItem(index);
}

void CTabLayoutUI::SetPos(RECT rect, bool invalidate) {
  if (!PlaceItself(rect, invalidate)) return;
  const RECT rc = GetInsetRect();

  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* page = GetItemAt(i);
    if (!page || !page->IsVisible()) continue;
    if (page->IsFloat()) {
      if (!PlaceFloating(i)) return;
      continue;
    }
    // Only the selected page is sized here; other visible, non-floating pages are not placed.
    if (i != current_) continue;
    const RECT pad = page->GetPadding();
    RECT area{rc.left + pad.left, rc.top + pad.top, rc.right - pad.right, rc.bottom - pad.bottom};
    const LONG width = area.right - area.left;
    const LONG height = area.bottom - area.top;
    SIZE size = page->EstimateSize(SIZE{width, height});
    // A zero estimate fills the area, but never below 0 when the padding is wider than the rect.
    if (size.cx == 0) size.cx = std::max<LONG>(0, width);
    if (size.cy == 0) size.cy = std::max<LONG>(0, height);
    size.cx = std::max<LONG>(size.cx, page->GetMinWidth());
    size.cx = std::min<LONG>(size.cx, page->GetMaxWidth());
    size.cy = std::max<LONG>(size.cy, page->GetMinHeight());
    size.cy = std::min<LONG>(size.cy, page->GetMaxHeight());
    // The page sits at the area's top-left corner, not centered.
    if (!PlaceChild(page, RECT{area.left, area.top, area.left + size.cx, area.top + size.cy}, true)) return;
  }
}

void CTabLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && _wcsicmp(name, L"selectedid") == 0) {
    // The page's focus handlers and "tabselect" may delete the layout.
    CControlWatchUI self(this);
    // An index out of range makes SelectItem return false; the attribute still goes to the base
    // afterwards.
    SelectItem(ParseAttributeInt(value ? value : L""));
    if (!self.IsAlive()) return;
  }
  CContainerUI::SetAttribute(name, value);
}

}  // namespace Vellum
