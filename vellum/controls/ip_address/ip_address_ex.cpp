/*
 * An IPv4 field edited in place, with no native window. COctetEditor holds the four octets and the
 * active one. DoEvent feeds it clicks, wheel turns and keys, then copies its dotted text into the
 * control. PaintText draws the octets itself, one per quarter of the text area, and highlights the
 * active octet.
 */
#include "vellum/controls/ip_address/ip_address_ex.h"

#include <cstdio>
#include <cwchar>

#include "vellum/controls/native/native_child_window.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/manager/paint_manager.h"

namespace Vellum {
namespace {

constexpr COLORREF kActiveText = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kActiveBackground = 0xFF9933;

}  // namespace

CIPAddressExUI::CIPAddressExUI() {
  SetReadOnly(true);
  RefreshText();
}

CControlUI* CIPAddressExUI::CreateControl() { return new CIPAddressExUI(); }

const wchar_t* CIPAddressExUI::GetClass() const { return L"IPAddressExUI"; }

LPVOID CIPAddressExUI::GetInterface(const wchar_t* name) {
  if (name != nullptr && std::wcscmp(name, L"IPAddress") == 0) return this;
  return CEditUI::GetInterface(name);
}

void CIPAddressExUI::RefreshText() { SetText(octets_.GetText().GetData()); }

void CIPAddressExUI::DoEvent(TUIEvent& event) {
  // The octets are edited here, not in a native edit window: past its own events the control
  // behaves as a plain label.
  switch (event.type) {
    case UIEVENT_KILLFOCUS:
      if (!IsEnabled()) break;
      octets_.Deactivate();
      Invalidate();
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
    case UIEVENT_RBUTTONDOWN:
      if (!IsEnabled()) break;
      // Width and offset are widened to 64 bits before subtracting. OctetAtOffset then picks the
      // quarter under the pointer: a width of 200 and a click 120 pixels in give octet 3.
      octets_.Press(static_cast<long long>(item_rect_.right) - item_rect_.left,
                    static_cast<long long>(event.mouse_point.x) - item_rect_.left);
      RefreshText();
      break;
    case UIEVENT_SCROLLWHEEL:
      if (!IsEnabled()) break;
      // The manager puts 1 in the low word for a turn towards the user.
      octets_.Wheel(LOWORD(event.wParam) == 0);
      RefreshText();
      break;
    case UIEVENT_KEYDOWN:
      if (!IsEnabled()) break;
      // KeyDown is true when an arrow or a period moved the active octet; that changes only the
      // highlight, not the text, so the control is repainted here.
      if (octets_.KeyDown(static_cast<UINT>(event.key_char))) Invalidate();
      RefreshText();
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CIPAddressExUI::PaintText(HDC dc) {
  ResolveDefaultColors();
  if (GetText().IsEmpty() || manager_ == nullptr) return;
  const RECT area = GetTextRect();
  // The fields' offsets in 64 bits: three quarters of a wide field pass the integers.
  const long long width = static_cast<long long>(area.right) - area.left;
  const UINT style = text_style_ | DT_SINGLELINE | DT_NOPREFIX;
  const bool enabled = IsEnabled();
  const COLORREF color = ArgbToColorRef(enabled ? text_color_ : disabled_text_color_);

  HGDIOBJ old_font = ::SelectObject(dc, manager_->GetFont(font_));
  const int old_mode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF old_color = ::SetTextColor(dc, color);
  const COLORREF old_background = ::GetBkColor(dc);
  auto draw_at = [&](long long x, const char* text) {
    RECT rect{static_cast<LONG>(area.left + x), area.top, area.right, area.bottom};
    ::DrawTextA(dc, text, -1, &rect, style);
  };
  // Dots sit on the quarter borders and each octet starts half a quarter in. A width of 200 puts
  // the dots at 50, 100 and 150 and the octets at 25, 75, 125 and 175.
  for (int i = 1; i <= 3; ++i) draw_at(i * width / 4, ".");
  // An all-zero address with no active octet shows only the three dots.
  if (!octets_.AllZero() || octets_.GetActiveOctet() != COctetEditor::kNoOctet) {
    for (int i = 1; i <= 4; ++i) {
      // Every octet stays within 0..255, so at most three digits and the terminator fit in four
      // chars.
      char digits[4] = {};
      std::snprintf(digits, sizeof(digits), "%d", octets_.GetOctet(i));
      const bool active = enabled && i == octets_.GetActiveOctet();
      ::SetBkMode(dc, active ? OPAQUE : TRANSPARENT);
      ::SetTextColor(dc, active ? kActiveText : color);
      ::SetBkColor(dc, kActiveBackground);
      draw_at((i - 1) * width / 4 + width / 8, digits);
    }
  }
  ::SetBkColor(dc, old_background);
  ::SetTextColor(dc, old_color);
  ::SetBkMode(dc, old_mode);
  ::SelectObject(dc, old_font);
}

}  // namespace Vellum
