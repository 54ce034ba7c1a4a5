/*
 * Implements the base control: its identity, texts, stored geometry and limits, visibility, and
 * placement. Geometry is kept as it was set and scaled through the attached manager's DPI scaler
 * each time it is read. Setters that change geometry end in NeedParentUpdate, so the parent lays
 * its children out again. SetPos stores the rectangle, runs or defers the size handlers, then
 * repaints the union of the old and new places, clipped by each ancestor. Wherever application
 * handlers run (size, focus, destroy), a CControlWatchUI taken first tells whether the control
 * survived before any member is touched again.
 */
#include "vellum/core/manager/control.h"

#include "vellum/core/base/dpi_scaler.h"
#include "vellum/core/base/ui_bounds.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/resources/resource_store.h"

namespace Vellum {
namespace {

// A rectangle with zero or negative width or height counts as empty.
bool IsEmptyRect(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Returning null lets a walk go on, so every control it visits is cleared.
CControlUI* CALLBACK LoseWindowOf(CControlUI* control, LPVOID) {
  control->LoseWindow();
  return nullptr;
}

}  // namespace

CControlUI::CControlUI() = default;

CControlUI* CControlUI::CreateControl() { return new CControlUI(); }

CControlUI::~CControlUI() {
  // Whoever called out and watches this control learns of its death before anything below can
  // call out again.
  watch_hub_.ClearWatches();
  // Forgotten before the "destroy" handlers run: a handler that pumps messages must not reach the
  // half-destroyed control through a timer, filter or notifier of a window. Not only the manager
  // it is attached to: a control registers with the manager it is built for, and may be detached
  // from it (or moved to another) before it dies.
  CPaintManagerUI::ForgetDyingControl(this);
  // Destroy handlers run after the watches are cleared and the control is forgotten. They run
  // before the custom attributes are freed, so a handler can still read them.
  if (OnDestroy) OnDestroy(this);
  RemoveAllCustomAttribute();
}

// ---- Identity and place in the tree ----------------------------------------------------------------

CUIString CControlUI::GetName() const { return name_; }
void CControlUI::SetName(const wchar_t* name) {
  // A null name compares as empty, and an unchanged name skips the rename. The old name is copied
  // because name_ is overwritten before the manager is told.
  if (name_ == (name ? name : L"")) return;
  const CUIString old_name = name_;
  name_ = name;
  // A window that finds this control by its old name must find it by the new one instead: a
  // stale entry would outlive the control.
  CPaintManagerUI::RenameControl(this, old_name.GetData());
}
const wchar_t* CControlUI::GetClass() const { return L"ControlUI"; }

LPVOID CControlUI::GetInterface(const wchar_t* name) {
  // The match is case-insensitive, and an unknown name gives null.
  if (name && _wcsicmp(name, L"Control") == 0) return this;
  return nullptr;
}

UINT CControlUI::GetControlFlags() const { return 0; }
// Only a control that is both visible and enabled can be activated.
bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }
CPaintManagerUI* CControlUI::GetManager() const { return manager_; }

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  manager_ = manager;
  parent_ = parent;
  // Init runs only when init is set and a parent is given, so a control attached without a parent
  // is not initialised here.
  if (init && parent_) Init();
}

CControlUI* CControlUI::GetParent() const { return parent_; }

void CControlUI::LoseWindow() {
  manager_ = nullptr;
  parent_ = nullptr;
}

// UIFIND_ME_FIRST is passed so that a container clears itself before the walk reaches its
// children.
void CControlUI::LoseWindowWithSubtree() { FindControl(LoseWindowOf, nullptr, UIFIND_ME_FIRST); }

CControlUI* CALLBACK CControlUI::DropManagerOf(CControlUI* control, LPVOID) {
  control->manager_ = nullptr;
  return nullptr;
}

void CControlUI::LoseWindowKeepingSubtree() {
  // Only manager_ is cleared below the top, so the parent links inside the subtree stay whole.
  // Then the top alone loses its parent.
  FindControl(DropManagerOf, nullptr, UIFIND_ME_FIRST);
  parent_ = nullptr;
}

void CControlUI::Init() {
  // DoInit is the override point, and it runs before the OnInit delegates, so the handlers see a
  // control that is already initialised.
  DoInit();
  OnInit(this);
}

void CControlUI::DoInit() {}

CUIString CControlUI::GetVirtualWnd() const {
  const CUIString& own = rare_texts_.Get(&TRareTexts::virtual_wnd);
  // An empty name falls back to the nearest ancestor's name; it is empty when no ancestor has one.
  if (!own.IsEmpty()) return own;
  if (parent_) return parent_->GetVirtualWnd();
  return CUIString();
}

void CControlUI::SetVirtualWnd(const wchar_t* name) {
  rare_texts_.Store(&TRareTexts::virtual_wnd, name);
  // The manager's flag is only ever turned on here, even for an empty name.
  if (manager_) manager_->SetUseVirtualWnd(true);
}

// ---- Texts and flags --------------------------------------------------------------------------------

CUIString CControlUI::GetText() const {
  if (!resource_text_) return text_;
  // With resource_text_ set, text_ is a key looked up in the resource store.
  return CResourceStore::GetInstance()->GetText(text_.GetData());
}

void CControlUI::SetText(const wchar_t* text) {
  if (text_ == (text ? text : L"")) return;
  text_ = text;
  // The four characters "{\n}" become a newline, so "a{\n}b" is stored as "a", a line break, and
  // "b".
  text_.Replace(L"{\\n}", L"\n");
  Invalidate();
}

bool CControlUI::IsResourceText() const { return resource_text_; }
void CControlUI::SetResourceText(bool resource) {
  // Only a real change repaints.
  if (resource_text_ == resource) return;
  resource_text_ = resource;
  Invalidate();
}

bool CControlUI::IsDragEnabled() const { return drag_enabled_; }
void CControlUI::SetDragEnabled(bool enable) { drag_enabled_ = enable; }
bool CControlUI::IsDropEnabled() const { return drop_enabled_; }
void CControlUI::SetDropEnabled(bool enable) { drop_enabled_ = enable; }
bool CControlUI::IsRichEvent() const { return rich_event_; }
void CControlUI::SetRichEvent(bool enable) { rich_event_ = enable; }

CUIString CControlUI::GetToolTip() const {
  const CUIString& tooltip = rare_texts_.Get(&TRareTexts::tooltip);
  // The same resource_text_ flag decides whether the tooltip is a key or the text itself.
  if (!resource_text_) return tooltip;
  return CResourceStore::GetInstance()->GetText(tooltip.GetData());
}

void CControlUI::SetToolTip(const wchar_t* text) {
  // When Store reports false the replacement is skipped. Otherwise each "<n>" in the stored
  // tooltip becomes CR LF.
  if (!rare_texts_.Store(&TRareTexts::tooltip, text)) return;
  rare_texts_.Find()->tooltip.Replace(L"<n>", L"\r\n");
}

void CControlUI::SetToolTipWidth(int width) { tooltip_width_ = width; }
// The width is stored unscaled (300 by default) and scaled each time it is read.
int CControlUI::GetToolTipWidth() const { return ScaleValue(tooltip_width_); }
WORD CControlUI::GetCursor() const { return cursor_; }
void CControlUI::SetCursor(WORD cursor) {
  cursor_ = cursor;
  Invalidate();
}
wchar_t CControlUI::GetShortcut() const { return shortcut_; }
void CControlUI::SetShortcut(wchar_t ch) { shortcut_ = ch; }
bool CControlUI::IsContextMenuUsed() const { return menu_used_; }
void CControlUI::SetContextMenuUsed(bool used) { menu_used_ = used; }
const CUIString& CControlUI::GetUserData() const {
  return rare_texts_.Get(&TRareTexts::user_data);
}
void CControlUI::SetUserData(const wchar_t* text) {
  rare_texts_.Store(&TRareTexts::user_data, text);
}
UINT_PTR CControlUI::GetTag() const { return tag_; }
void CControlUI::SetTag(UINT_PTR tag) { tag_ = tag; }
bool CControlUI::IsUpdateNeeded() const { return update_needed_; }

// ---- Geometry ---------------------------------------------------------------------------------------

int CControlUI::ScaleValue(int value) const {
  // Without a manager or a scaler the value is returned unchanged; the same holds for the RECT and
  // SIZE forms.
  CDpiScaler* scaler = manager_ ? manager_->GetDpiScaler() : nullptr;
  return scaler ? scaler->Scale(value) : value;
}

RECT CControlUI::ScaleValue(const RECT& rect) const {
  CDpiScaler* scaler = manager_ ? manager_->GetDpiScaler() : nullptr;
  return scaler ? scaler->Scale(rect) : rect;
}

SIZE CControlUI::ScaleValue(SIZE size) const {
  CDpiScaler* scaler = manager_ ? manager_->GetDpiScaler() : nullptr;
  return scaler ? scaler->Scale(size) : size;
}

RECT CControlUI::GetRelativePos() const {
  // Offsets from the parent's top-left corner. A parent at (100, 50) and a child at (120, 60, 220,
  // 90) give (20, 10, 120, 40). Without a parent the result is all zeros.
  if (!parent_) return RECT{0, 0, 0, 0};
  const RECT& parent_pos = parent_->GetPos();
  RECT pos = item_rect_;
  OffsetRect(&pos, -parent_pos.left, -parent_pos.top);
  return pos;
}

RECT CControlUI::GetClientPos() const { return item_rect_; }
const RECT& CControlUI::GetPos() const { return item_rect_; }

bool CControlUI::PlaceItself(RECT rect, bool invalidate) {
  CControlWatchUI watch(this);
  // The base SetPos is called by its qualified name, so a derived override is not entered again.
  CControlUI::SetPos(rect, invalidate);
  return watch.IsAlive();
}

void CControlUI::RunHeldSizeHandlers() {
  // in_size_event_ keeps a handler from running the handlers again. The flag is reset only if the
  // control survived, because otherwise its storage is gone.
  if (in_size_event_ || !OnSize) return;
  CControlWatchUI watch(this);
  in_size_event_ = true;
  OnSize(this);
  if (watch.IsAlive()) in_size_event_ = false;
}

bool CControlUI::PlaceChild(CControlUI* child, RECT rect, bool invalidate) {
  // The watch is on this control, not the child: the caller needs to know whether it may go on.
  CControlWatchUI watch(this);
  child->SetPos(rect, invalidate);
  return watch.IsAlive();
}

void CControlUI::SetPos(RECT rect, bool invalidate) {
  // An inverted rectangle collapses to zero size; a left of 10 and a right of 5 give a right of
  // 10.
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.bottom < rect.top) rect.bottom = rect.top;

  // The repaint area starts from the old place, unless that was empty, so the repaint covers both
  // where the control was and where it is.
  RECT area = IsEmptyRect(item_rect_) ? rect : item_rect_;
  SetItemRect(rect);
  // Without a manager only the rectangle is stored, and update_needed_ stays as it was.
  if (!manager_) return;

  // While the manager holds size handlers, this control is queued for RunHeldSizeHandlers instead.
  // A handler that moves the control again while in_size_event_ is set runs no handlers.
  if (!in_size_event_ && OnSize && manager_->HoldsSizeHandlers()) {
    manager_->HoldSizeHandlersOf(this);
  } else if (!in_size_event_ && OnSize) {
    CControlWatchUI watch(this);
    in_size_event_ = true;
    OnSize(this);
    // A size handler that deleted this control ends the move; one that removed it leaves it
    // placed, but nothing of the window is asked to repaint for it.
    if (!watch.IsAlive()) return;
    in_size_event_ = false;
    if (manager_ == nullptr || IsForgotten()) return;
  }
  // update_needed_ is cleared only after the handlers, and only if the control is still in a
  // window.
  update_needed_ = false;

  if (!invalidate || !IsVisible()) return;
  // The union of the old and new places: an old place of (0, 0, 50, 20) and a new one of (10, 0,
  // 80, 20) give (0, 0, 80, 20).
  area.left = area.left < item_rect_.left ? area.left : item_rect_.left;
  area.top = area.top < item_rect_.top ? area.top : item_rect_.top;
  area.right = area.right > item_rect_.right ? area.right : item_rect_.right;
  area.bottom = area.bottom > item_rect_.bottom ? area.bottom : item_rect_.bottom;
  // Each ancestor clips the area. A hidden ancestor, or no overlap with one, means nothing is
  // invalidated.
  for (CControlUI* ancestor = parent_; ancestor; ancestor = ancestor->GetParent()) {
    if (!ancestor->IsVisible()) return;
    RECT clipped;
    if (!IntersectRect(&clipped, &area, &ancestor->GetPos())) return;
    area = clipped;
  }
  manager_->Invalidate(area);
}

void CControlUI::SetItemRect(const RECT& rect) {
  // The parent's version changes only on a real move, so what a container derived from its
  // children's places stays valid otherwise.
  if (EqualRect(&item_rect_, &rect)) return;
  item_rect_ = rect;
  if (parent_) ++parent_->children_version_;
}

void CControlUI::Move(SIZE offset, bool /*invalidate*/) {
  // The sum is taken in long long, so it cannot overflow before it is bounded. The invalidate
  // argument is ignored; the parent's re-layout does the moving.
  fixed_xy_.cx = Bounded(static_cast<long long>(fixed_xy_.cx) + offset.cx, kMaxPositionExtent);
  fixed_xy_.cy = Bounded(static_cast<long long>(fixed_xy_.cy) + offset.cy, kMaxPositionExtent);
  NeedParentUpdate();
}

int CControlUI::GetWidth() const { return item_rect_.right - item_rect_.left; }
int CControlUI::GetHeight() const { return item_rect_.bottom - item_rect_.top; }
int CControlUI::GetX() const { return item_rect_.left; }
int CControlUI::GetY() const { return item_rect_.top; }

// Padding is stored unscaled and scaled on read, like the other geometry getters.
RECT CControlUI::GetPadding() const { return ScaleValue(padding_); }
void CControlUI::SetPadding(RECT padding) {
  padding_ = Bounded(padding, kMaxPaddingExtent);
  NeedParentUpdate();
}

void CControlUI::SetLeadingIndent(long long indent) {
  // The whole padding is replaced: top, right and bottom become 0.
  padding_ = RECT{LayoutBounded(indent), 0, 0, 0};
  NeedParentUpdate();
}

SIZE CControlUI::GetFixedXY() const { return ScaleValue(fixed_xy_); }
void CControlUI::SetFixedXY(SIZE xy) {
  fixed_xy_ = Bounded(xy, kMaxPositionExtent);
  NeedParentUpdate();
}

SIZE CControlUI::GetFixedSize() const { return ScaleValue(SIZE{fixed_width_, fixed_height_}); }

int CControlUI::GetFixedWidth() const { return ScaleValue(fixed_width_); }
void CControlUI::SetFixedWidth(int width) {
  // A negative value is ignored. There is no check for an unchanged value, so setting the same
  // value still asks for a re-layout.
  if (width < 0) return;
  fixed_width_ = Bounded(width, kMaxControlExtent);
  NeedParentUpdate();
}

int CControlUI::GetFixedHeight() const { return ScaleValue(fixed_height_); }
void CControlUI::SetFixedHeight(int height) {
  if (height < 0) return;
  fixed_height_ = Bounded(height, kMaxControlExtent);
  NeedParentUpdate();
}

namespace {
// The minimum and maximum setters: a negative or unchanged value requests no re-layout.
bool StoreLimit(int* stored, int value) {
  // For example, SetMinWidth(-1) leaves the stored limit as it was and asks for no re-layout.
  if (value < 0) return false;
  value = Bounded(value, kMaxControlExtent);
  if (value == *stored) return false;
  *stored = value;
  return true;
}
}  // namespace

int CControlUI::GetMinWidth() const { return ScaleValue(min_width_); }
void CControlUI::SetMinWidth(int width) {
  if (StoreLimit(&min_width_, width)) NeedParentUpdate();
}
int CControlUI::GetMaxWidth() const { return ScaleValue(max_width_); }
void CControlUI::SetMaxWidth(int width) {
  if (StoreLimit(&max_width_, width)) NeedParentUpdate();
}
int CControlUI::GetMinHeight() const { return ScaleValue(min_height_); }
void CControlUI::SetMinHeight(int height) {
  if (StoreLimit(&min_height_, height)) NeedParentUpdate();
}
int CControlUI::GetMaxHeight() const { return ScaleValue(max_height_); }
void CControlUI::SetMaxHeight(int height) {
  if (StoreLimit(&max_height_, height)) NeedParentUpdate();
}

TFloatPercent CControlUI::GetFloatPercent() const { return float_percent_; }
void CControlUI::SetFloatPercent(TFloatPercent percent) {
  // Each fraction is bounded on its own.
  float_percent_ = TFloatPercent{BoundedFraction(percent.left, kMaxFloatFraction),
                                 BoundedFraction(percent.top, kMaxFloatFraction),
                                 BoundedFraction(percent.right, kMaxFloatFraction),
                                 BoundedFraction(percent.bottom, kMaxFloatFraction)};
  NeedParentUpdate();
}

void CControlUI::SetFloatAlign(UINT align) {
  float_align_ = align;
  NeedParentUpdate();
}
UINT CControlUI::GetFloatAlign() const { return float_align_; }

// The base ignores the offered room and returns the scaled fixed size. A fixed height of 0 is what
// makes a child adjustable in a vertical layout.
SIZE CControlUI::EstimateSize(SIZE /*available*/) { return GetFixedSize(); }

// ---- Visibility, enabling, focus --------------------------------------------------------------------

bool CControlUI::IsVisible() const { return visible_ && inherited_visible_; }

void CControlUI::SetVisible(bool visible) {
  if (visible_ == visible) return;
  // focused_ is cleared on any change, even when becoming visible. The parent re-lays out only
  // when the effective visibility changed; hiding a child whose ancestors already hid it asks for
  // nothing.
  const bool was_visible = IsVisible();
  visible_ = visible;
  focused_ = false;
  if (!visible && manager_ && manager_->GetFocus() == this) {
    // The focus handlers are the application's; one may delete this control.
    CControlWatchUI watch(this);
    manager_->SetFocus(nullptr);
    if (!watch.IsAlive()) return;
  }
  if (IsVisible() != was_visible) NeedParentUpdate();
}

void CControlUI::SetInheritedVisible(bool visible) {
  // Unlike SetVisible, this takes no watch and asks the parent for nothing.
  inherited_visible_ = visible;
  if (!visible && manager_ && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
}

bool CControlUI::IsEnabled() const { return enabled_; }
void CControlUI::SetEnabled(bool enable) {
  if (enabled_ == enable) return;
  enabled_ = enable;
  Invalidate();
}

bool CControlUI::IsMouseEnabled() const { return mouse_enabled_; }
void CControlUI::SetMouseEnabled(bool enable) { mouse_enabled_ = enable; }
bool CControlUI::IsKeyboardEnabled() const { return keyboard_enabled_; }
void CControlUI::SetKeyboardEnabled(bool enable) { keyboard_enabled_ = enable; }
bool CControlUI::IsFocused() const { return focused_; }

void CControlUI::SetFocus() {
  // Without a manager the request is dropped.
  if (manager_) manager_->SetFocus(this);
}

bool CControlUI::IsFloat() const { return float_; }
void CControlUI::SetFloat(bool is_float) {
  if (float_ == is_float) return;
  float_ = is_float;
  NeedParentUpdate();
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) != 0 && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) != 0 && !IsEnabled()) return nullptr;
  // A hit test needs mouse input enabled and data pointing to a POINT inside the item rectangle.
  // The base calls proc on this control alone.
  if ((flags & UIFIND_HITTEST) != 0) {
    if (!IsMouseEnabled() || !data) return nullptr;
    if (!PtInRect(&item_rect_, *static_cast<const POINT*>(data))) return nullptr;
  }
  return proc(this, data);
}

}  // namespace Vellum
