/*
 * Applies skin markup attributes to a control and holds the attribute-backed setters they end in.
 * ApplyAttributeList turns a style name or a list of name/value pairs into calls to SetAttribute.
 * SetAttribute parses the values of names it knows and stores any other name as a custom
 * attribute. The "style" and "innerstyle" names call back into ApplyAttributeList, under one depth
 * limit per thread. Colour, image and gradient setters repaint only when the stored value changes,
 * while border setters bound their widths and repaint on each call.
 */
#include <cstdlib>
#include <cwchar>
#include <new>

#include "vellum/core/manager/control.h"
#include "vellum/core/base/ui_bounds.h"
#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/manager/paint_manager.h"

namespace Vellum {
namespace {

// Bucket count for the custom-attribute map, which is created only when the first custom attribute
// arrives.
constexpr int kCustomAttributeBuckets = 83;

// Styles may name styles, and "style" and "innerstyle" values may do so again. A skin whose styles
// refer to each other in a circle would recurse until the stack runs out; nesting stops here
// instead (far deeper than any skin nests on purpose).
constexpr int kMaxAttributeListDepth = 16;

// Case-insensitive, so "BkColor" and "bkcolor" pick the same branch.
bool Is(const wchar_t* name, const wchar_t* expected) { return _wcsicmp(name, expected) == 0; }

}  // namespace

// ---- Attribute lists ----------------------------------------------------------------------------------

void CControlUI::ApplyAttributeList(const wchar_t* list) {
  if (!list) return;
  // One counter per thread, shared by every control, because a style applied to one control may
  // nest through another call.
  static thread_local int depth = 0;
  // The call at depth 16 returns without applying anything, which ends a circle of styles quietly.
  if (depth >= kMaxAttributeListDepth) return;
  // The destructor lowers the depth on every return path, including the early return after a style
  // was expanded.
  struct DepthGuard {
    DepthGuard() { ++depth; }
    ~DepthGuard() { --depth; }
  } guard;

  // When the whole list is itself a style name, that style's text is applied in its place and the
  // list is not parsed.
  if (manager_) {
    const wchar_t* style = manager_->GetStyle(list);
    if (style) {
      ApplyAttributeList(style);
      return;
    }
  }
  // An attribute may reach application code (hiding the focused control, selecting an option or
  // a page): once that has deleted the control, the rest of the list has nothing to apply to.
  CControlWatchUI self(this);
  for (const auto& pair : SplitAttributeList(list)) {
    // Checked before each pair, since the previous SetAttribute may have deleted this control.
    if (!self.IsAlive()) return;
    SetAttribute(pair.first.GetData(), pair.second.GetData());
  }
}

void CControlUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // A null value is read as empty, so the parsers and setters below never see null.
  if (!name) return;
  if (!value) value = L"";

  // When the name is "style" but the value names no style (or there is no manager), no later
  // branch matches, so "style" ends up stored as a custom attribute.
  if (Is(name, L"style") && manager_) {
    const wchar_t* style = manager_->GetStyle(value);
    if (style) {
      ApplyAttributeList(style);
      return;
    }
  }
  if (Is(name, L"innerstyle")) {
    ApplyAttributeList(value);
  } else if (Is(name, L"pos")) {
    // Example: "-30,10,-10,40" gives x = -10 (left is negative, so right is used), y = 10, width
    // |-10 - -30| = 20 and height 30.
    const RECT rect = ParseAttributeRectIn(value, -kMaxPositionExtent, kMaxPositionExtent);
    SetFixedXY(SIZE{rect.left >= 0 ? rect.left : rect.right, rect.top >= 0 ? rect.top : rect.bottom});
    SetFixedWidth(std::abs(rect.right - rect.left));
    SetFixedHeight(std::abs(rect.bottom - rect.top));
  } else if (Is(name, L"float")) {
    // Without a comma the value is a plain boolean; with one it is read as float percentages and
    // floating is turned on as well.
    if (std::wcschr(value, L',') == nullptr) {
      SetFloat(ParseAttributeBool(value));
    } else {
      SetFloatPercent(ParseFloatPercent(value));
      SetFloat(true);
    }
  } else if (Is(name, L"floatalign")) {
    // The current alignment is passed in, so the words adjust it rather than replace it.
    SetFloatAlign(ApplyFloatAlignWords(GetFloatAlign(), value));
  } else if (Is(name, L"padding")) {
    SetPadding(ParseAttributeRect(value));
  } else if (Is(name, L"gradient")) {
    SetGradient(value);
  } else if (Is(name, L"bkcolor") || Is(name, L"bkcolor1")) {
    SetBkColor(ParseAttributeColor(value, true));
  } else if (Is(name, L"bkcolor2")) {
    SetBkColor2(ParseAttributeColor(value, true));
  } else if (Is(name, L"bkcolor3")) {
    SetBkColor3(ParseAttributeColor(value, true));
  } else if (Is(name, L"forecolor")) {
    SetForeColor(ParseAttributeColor(value, true));
  } else if (Is(name, L"bordercolor")) {
    SetBorderColor(ParseAttributeColor(value, false));
  } else if (Is(name, L"focusbordercolor")) {
    SetFocusBorderColor(ParseAttributeColor(value, false));
  } else if (Is(name, L"colorhsl")) {
    SetColorHSL(ParseAttributeBool(value));
  } else if (Is(name, L"bordersize")) {
    if (std::wcschr(value, L',') == nullptr) {
      // A single number sets the uniform width and zeroes the per-side widths, so the uniform
      // width is the one that governs.
      SetBorderSize(ParseAttributeInt(value));
      SetBorderSize(RECT{0, 0, 0, 0});
    } else {
      SetBorderSize(ParseAttributeRect(value));
    }
  } else if (Is(name, L"leftbordersize")) {
    SetLeftBorderSize(ParseAttributeInt(value));
  } else if (Is(name, L"topbordersize")) {
    SetTopBorderSize(ParseAttributeInt(value));
  } else if (Is(name, L"rightbordersize")) {
    SetRightBorderSize(ParseAttributeInt(value));
  } else if (Is(name, L"bottombordersize")) {
    SetBottomBorderSize(ParseAttributeInt(value));
  } else if (Is(name, L"borderstyle")) {
    SetBorderStyle(ParseAttributeInt(value));
  } else if (Is(name, L"borderround")) {
    SetBorderRound(ParseAttributeSize(value));
  } else if (Is(name, L"bkimage")) {
    SetBkImage(value);
  } else if (Is(name, L"foreimage")) {
    SetForeImage(value);
  } else if (Is(name, L"width")) {
    SetFixedWidth(ParseAttributeInt(value));
  } else if (Is(name, L"height")) {
    SetFixedHeight(ParseAttributeInt(value));
  } else if (Is(name, L"minwidth")) {
    SetMinWidth(ParseAttributeInt(value));
  } else if (Is(name, L"minheight")) {
    SetMinHeight(ParseAttributeInt(value));
  } else if (Is(name, L"maxwidth")) {
    SetMaxWidth(ParseAttributeInt(value));
  } else if (Is(name, L"maxheight")) {
    SetMaxHeight(ParseAttributeInt(value));
  } else if (Is(name, L"name")) {
    SetName(value);
  } else if (Is(name, L"drag")) {
    SetDragEnabled(ParseAttributeBool(value));
  } else if (Is(name, L"drop")) {
    SetDropEnabled(ParseAttributeBool(value));
  } else if (Is(name, L"resourcetext")) {
    SetResourceText(ParseAttributeBool(value));
  } else if (Is(name, L"richevent")) {
    SetRichEvent(ParseAttributeBool(value));
  } else if (Is(name, L"text")) {
    SetText(value);
  } else if (Is(name, L"tooltip")) {
    SetToolTip(value);
  } else if (Is(name, L"userdata")) {
    SetUserData(value);
  } else if (Is(name, L"enabled")) {
    SetEnabled(ParseAttributeBool(value));
  } else if (Is(name, L"mouse")) {
    SetMouseEnabled(ParseAttributeBool(value));
  } else if (Is(name, L"keyboard")) {
    SetKeyboardEnabled(ParseAttributeBool(value));
  } else if (Is(name, L"visible")) {
    SetVisible(ParseAttributeBool(value));
  } else if (Is(name, L"shortcut")) {
    // Only the first character is used; an empty value passes L'\0'.
    SetShortcut(value[0]);
  } else if (Is(name, L"menu")) {
    SetContextMenuUsed(ParseAttributeBool(value));
  } else if (Is(name, L"cursor")) {
    const WORD cursor = CursorIdOfWord(value);
    // A word that maps to no cursor id leaves the current cursor unchanged.
    if (cursor != 0) SetCursor(cursor);
  } else if (Is(name, L"virtualwnd")) {
    SetVirtualWnd(value);
  } else {
    AddCustomAttribute(name, value);
  }
}

// ---- Custom attributes --------------------------------------------------------------------------------

void CControlUI::AddCustomAttribute(const wchar_t* name, const wchar_t* value) {
  // Empty names and values are ignored.
  if (!name || !value || name[0] == L'\0' || value[0] == L'\0') return;
  if (!custom_attributes_) {
    // On allocation failure the attribute is dropped and the map stays null, so a later call tries
    // again.
    custom_attributes_ = new (std::nothrow) CUIStringMap(kCustomAttributeBuckets);
    if (!custom_attributes_) return;
  } else if (custom_attributes_->Find(name)) {
    return;
  }
  auto* copy = new CUIString(value);
  // If the map refuses the entry, the copy is freed here, because the map owns only what it
  // accepted.
  if (!custom_attributes_->Insert(name, copy)) delete copy;
}

const wchar_t* CControlUI::GetCustomAttribute(const wchar_t* name) const {
  if (!name || !custom_attributes_) return nullptr;
  // The map stores untyped pointers; each value is a CUIString created by AddCustomAttribute.
  const auto* value = static_cast<const CUIString*>(custom_attributes_->Find(name));
  return value ? value->GetData() : nullptr;
}

void CControlUI::RemoveAllCustomAttribute() {
  if (!custom_attributes_) return;
  // Each stored string is freed before the map itself, since the map does not delete its values.
  for (int i = 0; i < custom_attributes_->GetSize(); ++i) {
    const wchar_t* key = custom_attributes_->GetAt(i);
    if (key) delete static_cast<CUIString*>(custom_attributes_->Find(key, false));
  }
  delete custom_attributes_;
  // Reset so that AddCustomAttribute creates a fresh map and GetCustomAttribute returns null until
  // then.
  custom_attributes_ = nullptr;
}

// ---- Colours, images and border ---------------------------------------------------------------------

namespace {

// Stores a value and reports whether it changed, for the setters that repaint only on a change.
template <typename T>
bool StoreChanged(T* stored, T value) {
  if (*stored == value) return false;
  *stored = value;
  return true;
}

bool StoreChangedText(CUIString* stored, const wchar_t* text) {
  // Null is compared as the empty string, so setting null on an empty slot counts as no change.
  if (*stored == (text ? text : L"")) return false;
  *stored = text;
  return true;
}

}  // namespace

DWORD CControlUI::GetBkColor() const { return bk_color_; }
void CControlUI::SetBkColor(DWORD color) {
  // A repeated identical colour, for example from a style applied twice, causes no repaint.
  if (StoreChanged(&bk_color_, color)) Invalidate();
}
DWORD CControlUI::GetBkColor2() const { return bk_color2_; }
void CControlUI::SetBkColor2(DWORD color) {
  if (StoreChanged(&bk_color2_, color)) Invalidate();
}
DWORD CControlUI::GetBkColor3() const { return bk_color3_; }
void CControlUI::SetBkColor3(DWORD color) {
  if (StoreChanged(&bk_color3_, color)) Invalidate();
}
DWORD CControlUI::GetForeColor() const { return fore_color_; }
void CControlUI::SetForeColor(DWORD color) {
  if (StoreChanged(&fore_color_, color)) Invalidate();
}
DWORD CControlUI::GetBorderColor() const { return border_color_; }
void CControlUI::SetBorderColor(DWORD color) {
  if (StoreChanged(&border_color_, color)) Invalidate();
}
DWORD CControlUI::GetFocusBorderColor() const { return focus_border_color_; }
void CControlUI::SetFocusBorderColor(DWORD color) {
  if (StoreChanged(&focus_border_color_, color)) Invalidate();
}
bool CControlUI::IsColorHSL() const { return color_hsl_; }
void CControlUI::SetColorHSL(bool color_hsl) {
  if (StoreChanged(&color_hsl_, color_hsl)) Invalidate();
}

const wchar_t* CControlUI::GetGradient() const {
  return rare_texts_.Get(&TRareTexts::gradient).GetData();
}
void CControlUI::SetGradient(const wchar_t* gradient) {
  // Setting the empty gradient on a control that has none changes nothing.
  CUIString* slot = rare_texts_.Slot(&TRareTexts::gradient, gradient);
  // A null slot means there is nothing to store, and no repaint is needed.
  if (slot && StoreChangedText(slot, gradient)) Invalidate();
}
const wchar_t* CControlUI::GetBkImage() const {
  return rare_texts_.Get(&TRareTexts::bk_image).GetData();
}
void CControlUI::SetBkImage(const wchar_t* image) {
  CUIString* slot = rare_texts_.Slot(&TRareTexts::bk_image, image);
  if (slot && StoreChangedText(slot, image)) Invalidate();
}
const wchar_t* CControlUI::GetForeImage() const {
  return rare_texts_.Get(&TRareTexts::fore_image).GetData();
}
void CControlUI::SetForeImage(const wchar_t* image) {
  CUIString* slot = rare_texts_.Slot(&TRareTexts::fore_image, image);
  if (slot && StoreChangedText(slot, image)) Invalidate();
}

// Border widths and the corner's diameters, whoever gives them, are held here: a width near the
// integer range makes the pens, the inset outlines and the round clip of every paint overflow.
// Below 0 they mean no border.
namespace {
// Example: -5 becomes 0, and a value above kMaxBorderExtent becomes kMaxBorderExtent.
int BorderExtent(int value) { return Bounded(value, 0, kMaxBorderExtent); }
}  // namespace

// Stored unscaled as the skin gives it; the getter returns it scaled by ScaleValue.
int CControlUI::GetBorderSize() const { return ScaleValue(border_size_); }
void CControlUI::SetBorderSize(int size) {
  // The uniform width repaints only on a change, while the per-side setters below repaint on every
  // call.
  if (StoreChanged(&border_size_, BorderExtent(size))) Invalidate();
}
RECT CControlUI::GetBorderRect() const { return ScaleValue(border_rect_); }
void CControlUI::SetBorderSize(RECT sizes) {
  // Each side is bounded on its own, so one oversized side does not affect the others.
  border_rect_ = RECT{BorderExtent(sizes.left), BorderExtent(sizes.top), BorderExtent(sizes.right),
                      BorderExtent(sizes.bottom)};
  Invalidate();
}
void CControlUI::SetLeftBorderSize(int size) {
  border_rect_.left = BorderExtent(size);
  Invalidate();
}
void CControlUI::SetTopBorderSize(int size) {
  border_rect_.top = BorderExtent(size);
  Invalidate();
}
void CControlUI::SetRightBorderSize(int size) {
  border_rect_.right = BorderExtent(size);
  Invalidate();
}
void CControlUI::SetBottomBorderSize(int size) {
  border_rect_.bottom = BorderExtent(size);
  Invalidate();
}
int CControlUI::GetBorderStyle() const { return border_style_; }
void CControlUI::SetBorderStyle(int style) {
  // The style number is stored as given, without bounds.
  border_style_ = style;
  Invalidate();
}
SIZE CControlUI::GetBorderRound() const { return ScaleValue(border_round_); }
void CControlUI::SetBorderRound(SIZE round) {
  // Both diameters are bounded like border widths, since they feed the same round clip when
  // painting.
  border_round_ = SIZE{BorderExtent(round.cx), BorderExtent(round.cy)};
  Invalidate();
}

}  // namespace Vellum
