/*
 * Parses an image description of key='value' items into a TImageDrawInfo, and places an image of a
 * given size inside an item rectangle. Parse resets the record, stores both texts and takes the
 * whole image text as the name. It then runs ParseItems over the image text and then the modify
 * text, so ApplyItem's writes from the second override the first. Rectangles are read by ReadRect
 * and scaled with the scaler passed in, while the unscaled source and corner are kept beside the
 * scaled ones. MakeImageDest is independent of the parse: it aligns by words, shifts by the
 * padding and cuts at the item's right and bottom edges.
 */
#include "vellum/core/image/image_draw_info.h"

#include <cwchar>
#include <cwctype>

#include "vellum/core/base/dpi_scaler.h"

namespace Vellum {

namespace {

// Image coordinates and paddings beyond this reach no pixel of any real image or window, and
// scaled or added to an item's position they would overflow.
constexpr long kMaxImageCoordinate = 65535;

// Four decimal numbers, one separator character skipped after each; missing numbers read as 0.
RECT ReadRect(const wchar_t* text) {
  // Numbers not present stay 0, so "1,2" gives {1,2,0,0}.
  long values[4] = {};
  const wchar_t* p = text;
  for (long& value : values) {
    if (*p == L'\0') break;
    wchar_t* end = nullptr;
    value = std::wcstol(p, &end, 10);
    // wcstol already saturates at the LONG range on overflow; this narrows the result further to
    // the coordinate bound.
    if (value > kMaxImageCoordinate) value = kMaxImageCoordinate;
    if (value < -kMaxImageCoordinate) value = -kMaxImageCoordinate;
    // If no digits were read, end equals p, and the skip below still advances one character. In
    // "10, 20" the comma is skipped and wcstol passes over the blank before 20.
    p = end;
    if (*p != L'\0') ++p;
  }
  return RECT{values[0], values[1], values[2], values[3]};
}

SIZE ReadSize(const wchar_t* text) {
  RECT pair = ReadRect(text);
  // Only the first two numbers are used, as cx and cy.
  return SIZE{pair.left, pair.top};
}

// Only "true", in any letter case, is true; "1" or "yes" read as false.
bool ReadBool(const CUIString& value) { return value.CompareNoCase(L"true") == 0; }

// The terminator is excluded so that the skip loops stop at the end of the text.
bool IsBlank(wchar_t ch) { return ch != L'\0' && ch <= L' '; }

void ApplyItem(TImageDrawInfo* info, const CUIString& key, const CUIString& value,
               const CDpiScaler& scaler) {
  const wchar_t* text = value.GetData();
  // Either key replaces the whole text that Parse put in the name.
  if (key == L"file" || key == L"res") {
    info->name = value;
  } else if (key == L"restype") {
    info->res_type = value;
  } else if (key == L"dest") {
    // dest, source, corner and padding are scaled here, but size is not.
    info->dest = scaler.Scale(ReadRect(text));
  } else if (key == L"source") {
    info->written_source = ReadRect(text);
    info->source = scaler.Scale(info->written_source);
  } else if (key == L"corner") {
    info->written_corner = ReadRect(text);
    info->corner = scaler.Scale(info->written_corner);
  } else if (key == L"padding") {
    info->padding = scaler.Scale(ReadRect(text));
  } else if (key == L"mask") {
    if (*text == L'#') ++text;
    // "#FF00FF" and "FF00FF" both give 0xFF00FF; text with no hex digits gives 0.
    info->mask = static_cast<DWORD>(std::wcstoul(text, nullptr, 16));
  } else if (key == L"fade") {
    // The cast keeps the low byte, so "300" becomes 44.
    info->fade = static_cast<BYTE>(std::wcstol(text, nullptr, 10));
  } else if (key == L"rotate") {
    info->rotate = static_cast<int>(std::wcstol(text, nullptr, 10));
    // A later gdiplus='false' item still turns GDI+ off again.
    info->gdiplus = true;
  } else if (key == L"gdiplus") {
    info->gdiplus = ReadBool(value);
  } else if (key == L"hole") {
    info->hole = ReadBool(value);
  } else if (key == L"xtiled") {
    info->xtiled = ReadBool(value);
  } else if (key == L"ytiled") {
    info->ytiled = ReadBool(value);
  } else if (key == L"hsl") {
    info->hsl = ReadBool(value);
  } else if (key == L"size") {
    info->size = ReadSize(text);
  } else if (key == L"align") {
    info->align = value;
  }
}

// key='value' items separated by one blank. Returns at the first malformed item; the items read
// before it have been applied.
void ParseItems(TImageDrawInfo* info, const wchar_t* text, const CDpiScaler& scaler) {
  const wchar_t* p = text;
  while (*p != L'\0') {
    while (IsBlank(*p)) ++p;
    const wchar_t* key_start = p;
    while (*p != L'\0' && *p != L'=' && *p > L' ') ++p;
    // Text such as "='x'" yields an empty key, which ApplyItem matches to nothing.
    CUIString key(key_start, static_cast<int>(p - key_start));
    while (IsBlank(*p)) ++p;
    if (*p != L'=') return;
    ++p;
    while (IsBlank(*p)) ++p;
    if (*p != L'\'') return;
    ++p;
    const wchar_t* value_start = p;
    while (*p != L'\0' && *p != L'\'') ++p;
    // A value with no closing quote is dropped, and parsing ends.
    if (*p != L'\'') return;
    CUIString value(value_start, static_cast<int>(p - value_start));
    ++p;
    // An empty value '' is skipped, so it cannot clear an earlier item.
    if (!value.IsEmpty()) ApplyItem(info, key, value, scaler);
    // Only a space lets parsing continue; a tab, any other character or the end stops here. Extra
    // blanks after that space are skipped at the loop's top.
    if (*p != L' ') return;
    ++p;
  }
}

}  // namespace

void TImageDrawInfo::Clear() { *this = TImageDrawInfo(); }

void TImageDrawInfo::Parse(const wchar_t* image_text, const wchar_t* modify_text,
                           const CDpiScaler& scaler) {
  Clear();
  // Null texts are stored as empty strings.
  draw_string = image_text != nullptr ? image_text : L"";
  modify_string = modify_text != nullptr ? modify_text : L"";
  // A bare description such as "a.png" thus works as the file name.
  name = draw_string;
  ParseItems(this, draw_string.GetData(), scaler);
  ParseItems(this, modify_string.GetData(), scaler);

  const int scale = scaler.GetScale();
  if (scale != 100) {
    CUIString scaled_dot;
    scaled_dot.Format(L"@%d.", scale);
    name.Replace(L".", scaled_dot.GetData());
  }
}

}  // namespace Vellum

namespace Vellum {

RECT MakeImageDest(const RECT& item, const RECT& dest, SIZE size, const wchar_t* align,
                   const RECT& padding) {
  RECT placed = dest;
  const wchar_t* words = align != nullptr ? align : L"";
  // The words are tested as substrings in this order, so "left right" aligns left.
  if (std::wcsstr(words, L"left") != nullptr) {
    placed.left = item.left;
    placed.right = item.left + size.cx;
  } else if (std::wcsstr(words, L"hcenter") != nullptr) {
    // With item 0..100 and a width of 30, left is 35 and right is 65.
    placed.left = item.left + (item.right - size.cx - item.left) / 2;
    placed.right = placed.left + size.cx;
  } else if (std::wcsstr(words, L"right") != nullptr) {
    placed.left = item.right - size.cx;
    placed.right = item.right;
  }
  if (std::wcsstr(words, L"top") != nullptr) {
    placed.top = item.top;
    placed.bottom = placed.top + size.cy;
  } else if (std::wcsstr(words, L"vcenter") != nullptr) {
    placed.top = item.top + (item.bottom - item.top - size.cy) / 2;
    placed.bottom = placed.top + size.cy;
  } else if (std::wcsstr(words, L"bottom") != nullptr) {
    placed.top = item.bottom - size.cy;
    placed.bottom = placed.top + size.cy;
  }
  // Padding {2,0,5,0} moves the rectangle by 2 - 5 = -3 horizontally.
  OffsetRect(&placed, padding.left - padding.right, padding.top - padding.bottom);
  // Only the right and bottom edges are cut; left and top may still lie outside the item.
  if (placed.right > item.right) placed.right = item.right;
  if (placed.bottom > item.bottom) placed.bottom = item.bottom;
  return placed;
}

}  // namespace Vellum
