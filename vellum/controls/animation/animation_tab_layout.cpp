#include "vellum/controls/animation/animation_tab_layout.h"

#include "vellum/core/base/ui_events.h"
#include "vellum/core/manager/paint_manager.h"

namespace Vellum {

CAnimationTabLayoutUI::CAnimationTabLayoutUI() : CUIAnimation(this) {}

CControlUI* CAnimationTabLayoutUI::CreateControl() { return new CAnimationTabLayoutUI(); }

const wchar_t* CAnimationTabLayoutUI::GetClass() const { return L"AnimationTabLayoutUI"; }

LPVOID CAnimationTabLayoutUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"AnimationTabLayout") == 0) {
    return static_cast<CAnimationTabLayoutUI*>(this);
  }
  return CTabLayoutUI::GetInterface(name);
}

bool CAnimationTabLayoutUI::SelectItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  if (index == current_) return true;
  if (index > current_) {
    direction_sign_ = -1;
  } else {
    direction_sign_ = 1;
  }

  const int old = current_;
  current_ = index;
  // The pages' focus handlers, the size handlers of a slide that cannot start and the tab handlers
  // run below: any of them may remove or delete the layout, or end its window, or select another
  // page (or remove pages) themselves, and then the newest change stands as it left things.
  CControlWatchUI watch(this);
  auto overtaken = [&] { return watch.HasLeft() || current_ != index; };
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* page = GetItemAt(i);
    if (!page) continue;
    if (i == index) {
      // Taken before the page's handlers run: a page they remove is let go by Remove.
      control_ = page;
      control_visible_ = false;
      page->SetVisible(true);
      if (overtaken()) return true;
      page->SetFocus();
    } else {
      page->SetVisible(false);
    }
    if (overtaken()) return true;
  }
  NeedParentUpdate();
  // Hidden again until the first frame, so it never shows at its final place before sliding.
  if (control_) control_->SetVisible(false);
  if (overtaken()) return true;

  // A selection during a slide finds the layout away from its place: the place is still the one
  // the running slide started from.
  if (!IsAnimationRunning(kSlideAnimationId)) old_rect_ = item_rect_;
  const RECT place = old_rect_;
  current_rect_ = place;
  if (!vertical_) {
    const LONG shift =
        (ScaleValue(kHorizontalSlideOffset) - (place.right - place.left)) * direction_sign_;
    current_rect_.left += shift;
    current_rect_.right += shift;
  } else {
    const LONG shift = -(place.bottom - place.top) * direction_sign_;
    current_rect_.top += shift;
    current_rect_.bottom += shift;
  }
  StopAnimation(kSlideAnimationId);
  if (!StartAnimation(kSlideFrameElapse, kSlideFrameCount, kSlideAnimationId)) {
    // No frame will ever come to show the page: show it in place now.
    current_rect_ = old_rect_;
    ShowControlOnce();
    SetPos(old_rect_, true);
    if (overtaken()) return true;
  }

  if (manager_) {
    manager_->SetNextTabControl(true);
    if (overtaken()) return true;
    manager_->SendNotify(this, L"tabselect", static_cast<WPARAM>(current_),
                         static_cast<LPARAM>(old));
  }
  return true;
}

void CAnimationTabLayoutUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  if (manager != manager_ && IsAnimationRunning(kSlideAnimationId)) {
    // A slide cannot go on without its timer: the page shows in place at once.
    StopAnimation(kSlideAnimationId);
    current_rect_ = old_rect_;
    ShowControlOnce();
  }
  CTabLayoutUI::SetManager(manager, parent, init);
}

bool CAnimationTabLayoutUI::Remove(CControlUI* control) {
  // The slide's page may go while it slides in; the frames still to come must not reach it.
  if (control && control == control_) control_ = nullptr;
  return CTabLayoutUI::Remove(control);
}

void CAnimationTabLayoutUI::RemoveAll() {
  control_ = nullptr;
  CTabLayoutUI::RemoveAll();
}

void CAnimationTabLayoutUI::ShowControlOnce() {
  if (control_visible_) return;
  control_visible_ = true;
  if (control_) control_->SetVisible(true);
}

void CAnimationTabLayoutUI::OnAnimationStep(int total_frame, int current_frame, int) {
  ShowControlOnce();
  if (current_frame != total_frame) {
    if (!vertical_) {
      const LONG step = (old_rect_.right - old_rect_.left) * direction_sign_ / total_frame;
      current_rect_.left += step;
      current_rect_.right += step;
    } else {
      const LONG step = (old_rect_.bottom - old_rect_.top) * direction_sign_ / total_frame;
      current_rect_.top += step;
      current_rect_.bottom += step;
    }
  } else {
    current_rect_ = old_rect_;
    SetItemRect(old_rect_);
  }
  SetPos(current_rect_, true);
}

void CAnimationTabLayoutUI::OnAnimationStop(int) {
  // The size handlers of the layout and its page may remove or delete it, or end its window.
  CControlWatchUI watch(this);
  SetPos(old_rect_, true);
  if (watch.HasLeft()) return;
  NeedParentUpdate();
}

void CAnimationTabLayoutUI::DoEvent(TUIEvent& event) {
  if (event.type == UIEVENT_TIMER) {
    // A frame places the layout and its page, whose size handlers may take the layout away.
    CControlWatchUI watch(this);
    OnAnimationElapse(static_cast<int>(event.wParam));
    if (watch.HasLeft()) return;
  }
  CContainerUI::DoEvent(event);
}

void CAnimationTabLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && _wcsicmp(name, L"animation_direction") == 0 && value &&
      _wcsicmp(value, L"vertical") == 0) {
    vertical_ = true;
  }
  CTabLayoutUI::SetAttribute(name, value);
}

}  // namespace Vellum
