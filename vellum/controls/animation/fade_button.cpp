/*
 * Cross-fades the button between its normal and hot images. A mouse entry or exit resets the fade
 * alpha, raises a one-shot flag and swaps which fade animation runs. Each timer frame turns its
 * frame number into the alpha and repaints. PaintStatusImage draws both images with complementary
 * alphas during a fade, and the image the last fade ended on otherwise.
 */
#include "vellum/controls/animation/fade_button.h"

#include <cwchar>

#include "vellum/core/base/ui_events.h"

namespace Vellum {
namespace {

// Builds the modifier string that DrawImage applies to draw an image at that alpha.
CUIString FadeModifier(int alpha) {
  wchar_t text[32];
  std::swprintf(text, sizeof(text) / sizeof(text[0]), L"fade='%d'", alpha);
  return CUIString(text);
}

}  // namespace

CFadeButtonUI::CFadeButtonUI() : CUIAnimation(this) {}

// Ends every running fade so no timer outlives the button.
CFadeButtonUI::~CFadeButtonUI() { StopAnimation(0); }

CControlUI* CFadeButtonUI::CreateControl() { return new CFadeButtonUI(); }

const wchar_t* CFadeButtonUI::GetClass() const { return L"FadeButtonUI"; }

LPVOID CFadeButtonUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"FadeButton") == 0) return static_cast<CFadeButtonUI*>(this);
  return CButtonUI::GetInterface(name);
}

void CFadeButtonUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // A fade half done ends where it stands; the next mouse entry or exit starts one afresh.
  if (manager != manager_) StopAnimation(0);
  CButtonUI::SetManager(manager, parent, init);
}

void CFadeButtonUI::SetNormalImage(const wchar_t* image) {
  CButtonUI::SetNormalImage(image);
  // A resting button draws the new normal image, not a stale one.
  last_image_ = GetNormalImage();
}

void CFadeButtonUI::DoEvent(TUIEvent& event) {
  // Timer events drive the fade only and never reach the base button.
  if (event.type == UIEVENT_TIMER) {
    OnAnimationElapse(static_cast<int>(event.wParam));
    return;
  }
  if (IsEnabled()) {
    // A second entry while fading in is left to the base button instead of restarting the fade.
    if (event.type == UIEVENT_MOUSEENTER && !IsAnimationRunning(kFadeInId)) {
      fade_alpha_ = 0;
      mouse_entered_ = true;
      StopAnimation(kFadeOutId);
      StartAnimation(kFadeElapse, kFadeFrames, kFadeInId);
      Invalidate();
      return;
    }
    if (event.type == UIEVENT_MOUSELEAVE && !IsAnimationRunning(kFadeOutId)) {
      fade_alpha_ = 0;
      mouse_left_ = true;
      StopAnimation(kFadeInId);
      StartAnimation(kFadeElapse, kFadeFrames, kFadeOutId);
      Invalidate();
      return;
    }
  }
  CButtonUI::DoEvent(event);
}

void CFadeButtonUI::OnAnimationStep(int total_frame, int current_frame, int) {
  // Frame 15 of 30 gives 127, and the last frame gives 255.
  fade_alpha_ = static_cast<BYTE>(static_cast<double>(current_frame) / total_frame * 255);
  // Frame 0 would give 0, so it is lifted to 10.
  if (fade_alpha_ == 0) fade_alpha_ = 10;
  Invalidate();
}

void CFadeButtonUI::PaintStatusImage(HDC dc) {
  RefreshState(false);

  const wchar_t* state_image = nullptr;
  if ((button_state_ & UISTATE_DISABLED) != 0) {
    state_image = GetDisabledImage();
  } else if ((button_state_ & UISTATE_PUSHED) != 0) {
    state_image = GetPushedImage();
  } else if ((button_state_ & UISTATE_FOCUSED) != 0) {
    state_image = GetFocusedImage();
  }
  // Disabled, pushed or focused images take precedence over the fade when they draw.
  if (state_image && state_image[0] != L'\0' && DrawImage(dc, state_image)) return;

  const wchar_t* normal_image = GetNormalImage();
  const wchar_t* hot_image = GetHotImage();
  if (normal_image[0] == L'\0') return;
  // The flags are consumed on the first paint after the event, so the fade's end image stays once
  // it stops.
  if (mouse_entered_) {
    mouse_entered_ = false;
    last_image_ = hot_image;
  }
  if (mouse_left_) {
    mouse_left_ = false;
    last_image_ = normal_image;
  }
  const bool fading_in = IsAnimationRunning(kFadeInId);
  if (fading_in || IsAnimationRunning(kFadeOutId)) {
    old_image_ = fading_in ? normal_image : hot_image;
    new_image_ = fading_in ? hot_image : normal_image;
    // The two alphas add up to 255: at 127 the outgoing image draws at 128.
    DrawImage(dc, old_image_.GetData(), FadeModifier(255 - fade_alpha_).GetData());
    DrawImage(dc, new_image_.GetData(), FadeModifier(fade_alpha_).GetData());
    return;
  }
  DrawImage(dc, last_image_.IsEmpty() ? normal_image : last_image_.GetData());
}

}  // namespace Vellum
