/*
 * The arithmetic behind the IP address controls. It formats a 32-bit address as dotted text, maps
 * a point to one of four equal quarters, and keeps four octets clamped to 0..255. One of them is
 * active, and typed digits, arrows, Delete, Back and the wheel act on that one.
 */
#include "vellum/controls/ip_address/ip_octets.h"

namespace Vellum {
namespace {

constexpr int kOctetMax = 255;
constexpr int kDigitsPerOctet = 3;
constexpr int kLastOctet = 4;

// The digit of a main-keyboard or numpad digit key, or 0 for any other key.
wchar_t DigitOfKey(UINT virtual_key) {
  if (virtual_key >= '0' && virtual_key <= '9') return static_cast<wchar_t>(virtual_key);
  if (virtual_key >= VK_NUMPAD0 && virtual_key <= VK_NUMPAD9) {
    return static_cast<wchar_t>(L'0' + (virtual_key - VK_NUMPAD0));
  }
  return L'\0';
}

}  // namespace

CUIString FormatAddress(DWORD address) {
  CUIString text;
  text.SmallFormat(L"%d.%d.%d.%d", static_cast<int>((address >> 24) & 0xFF),
                   static_cast<int>((address >> 16) & 0xFF),
                   static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF));
  return text;
}

// Offsets on a border go to the left octet. A width of 100 gives a quarter of 25, so 25 is octet
// 1, 26 to 50 octet 2 and 51 to 75 octet 3. Anything past 75, including past the width, is octet
// 4, and a negative offset is octet 1.
int OctetAtOffset(long long width, long long offset) {
  const long long quarter = width / 4;
  if (offset <= quarter) return 1;
  if (offset <= 2 * quarter) return 2;
  if (offset > 3 * quarter) return 4;
  return 3;
}

int OctetFromDigits(const wchar_t* digits) {
  int value = 0;
  // Reading stops at a null pointer or the first non-digit. The clamp inside the loop keeps long
  // input from overflowing: "256" reads 2, 25, then returns 255 at the third digit.
  for (const wchar_t* p = digits; p != nullptr && *p >= L'0' && *p <= L'9'; ++p) {
    value = value * 10 + (*p - L'0');
    if (value > kOctetMax) return kOctetMax;
  }
  return value;
}

bool COctetEditor::AllZero() const {
  for (int octet : octets_) {
    if (octet != 0) return false;
  }
  return true;
}

CUIString COctetEditor::GetText() const {
  CUIString text;
  text.SmallFormat(L"%d.%d.%d.%d", octets_[0], octets_[1], octets_[2], octets_[3]);
  return text;
}

void COctetEditor::Press(long long width, long long offset) {
  typed_ = L"";
  active_ = OctetAtOffset(width, offset);
}

void COctetEditor::Step(int delta) {
  if (active_ == kNoOctet) return;
  int& octet = octets_[active_ - 1];
  octet += delta;
  // Clamped at both ends, so a step below 0 or above 255 changes nothing.
  if (octet < 0) octet = 0;
  if (octet > kOctetMax) octet = kOctetMax;
}

void COctetEditor::Wheel(bool away_from_user) { Step(away_from_user ? 1 : -1); }

void COctetEditor::MoveTo(int octet) {
  // The active octet already holds the value of its typed digits; moving on starts afresh.
  typed_ = L"";
  active_ = octet;
}

bool COctetEditor::KeyDown(UINT virtual_key) {
  if (active_ == kNoOctet) return false;
  // Clearing the typed digits makes the next digit start a fresh value in the cleared octet.
  if (virtual_key == VK_DELETE || virtual_key == VK_BACK) {
    octets_[active_ - 1] = 0;
    typed_ = L"";
  }
  // Each digit recomputes the octet from all the digits typed so far: 2, 5 and 6 give 2, 25 and
  // then 255. The third digit also clears the typed digits and moves on to the next octet, staying
  // on the fourth.
  if (const wchar_t digit = DigitOfKey(virtual_key)) {
    last_digit_ = digit;
    typed_ += digit;
    octets_[active_ - 1] = OctetFromDigits(typed_.GetData());
    if (typed_.GetLength() >= kDigitsPerOctet) {
      typed_ = L"";
      if (active_ < kLastOctet) ++active_;
    }
  }
  // Left from octet 1, and Right or a period from octet 4, leave the active octet where it is and
  // report false; Up and Down change the value, not the active octet.
  switch (virtual_key) {
    case VK_LEFT:
      if (active_ < 2) return false;
      MoveTo(active_ - 1);
      return true;
    case VK_RIGHT:
    case VK_DECIMAL:
    case VK_OEM_PERIOD:
      if (active_ > 3) return false;
      MoveTo(active_ + 1);
      return true;
    case VK_UP:
      Step(1);
      return false;
    case VK_DOWN:
      Step(-1);
      return false;
    default:
      return false;
  }
}

}  // namespace Vellum
