/*
 * Hosts a windowless rich-text engine inside a container control. The engine lives in a
 * CTxtWinHost, created on the first DoInit, and every request to it goes through TxSendMessage,
 * which keeps the host referenced and watches the control because engine notifications can delete
 * it. Joining a manager registers a message filter and a caret-blink timer. Leaving one
 * unregisters them, tells the engine it lost the focus and marks the character format stale, so
 * the next DoInit applies font and colour again. Property setters cache their value in a field and
 * forward it when a host exists. SetPos lays out the text area, the scroll bars and the children,
 * checking after each step that could run handlers that the control and its bars still exist.
 */
#include "vellum/controls/rich_edit/rich_edit.h"

#include <cwchar>
#include <cwctype>
#include <vector>

#include "vellum/controls/rich_edit/text_host.h"
#include "vellum/core/base_controls/scroll_bar.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/render/render_engine.h"

namespace Vellum {

namespace {

constexpr int kDefaultLimit = 0x7FFF;
// The notifications asked of the engine in DoInit: text changes, dropped files and links, which
// OnTxNotify turns into "textchanged" or a WM_NOTIFY to the paint window.
constexpr DWORD kEngineEventMask = ENM_CHANGE | ENM_DROPFILES | ENM_LINK;

// Only exactly "true" counts; "True", "1" and every other value read as false.
bool IsTrue(const wchar_t* value) { return std::wcscmp(value, L"true") == 0; }

// Leading blanks and one "#" skipped, then hexadecimal.
DWORD ParseHexColor(const wchar_t* value) {
  while (*value != L'\0' && (*value == L' ' || *value == L'\t')) ++value;
  if (*value == L'#') ++value;
  // wcstoul in base 16: " #FF0000FF" and "FF0000FF" both give 0xFF0000FF; parsing stops at the
  // first non-hex character and gives 0 when there is none.
  return static_cast<DWORD>(std::wcstoul(value, nullptr, 16));
}

}  // namespace

CRichEditUI::CRichEditUI() = default;

CRichEditUI::~CRichEditUI() {
  // Out of every manager before the engine goes: its release may pump messages, which must not
  // reach this half-destroyed control through a filter or a timer.
  CPaintManagerUI::ForgetDyingControl(this);
  // host_ is cleared before the release, so nothing reached during the release sees a host on its
  // way out.
  if (host_ != nullptr) {
    CTxtWinHost* host = host_;
    host_ = nullptr;
    // A handler the engine's own call reached may be what deletes this control: the engine then
    // finishes that call with an orphaned host, which the call's reference keeps until it returns.
    host->Orphan();
    // Orphan cuts the host's link to this control; Release drops the control's reference, and an
    // engine call still in progress keeps its own.
    host->Release();
  }
}

CControlUI* CRichEditUI::CreateControl() { return new CRichEditUI(); }

const wchar_t* CRichEditUI::GetClass() const { return L"RichEditUI"; }

LPVOID CRichEditUI::GetInterface(const wchar_t* name) {
  if (std::wcscmp(name, L"RichEdit") == 0) return static_cast<CRichEditUI*>(this);
  if (std::wcscmp(name, kFontRefreshInterface) == 0) return static_cast<IFontRefreshUI*>(this);
  return CContainerUI::GetInterface(name);
}

UINT CRichEditUI::GetControlFlags() const {
  // A disabled rich edit is neither a tab stop nor asked for the cursor.
  return IsEnabled() ? (UIFLAG_TABSTOP | UIFLAG_SETCURSOR) : 0;
}

// Sizes like a plain control, bypassing the container's measurement of its children.
SIZE CRichEditUI::EstimateSize(SIZE available) { return CControlUI::EstimateSize(available); }

// ---- Initialisation ---------------------------------------------------------------------------

void CRichEditUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // LeaveWindow runs while manager_ still names the old manager, before the base switches to the
  // new one.
  if (manager != manager_) LeaveWindow();
  CContainerUI::SetManager(manager, parent, init);
}

void CRichEditUI::LeaveWindow() {
  // registered_ is set only by DoInit's registration, so the filter and the timer are removed at
  // most once per window.
  if (registered_) {
    // The window being left may go before this control does; its engine and text stay.
    if (manager_ != nullptr) {
      manager_->RemoveMessageFilter(this);
      manager_->KillTimer(this);
    }
    registered_ = false;
  }
  if (host_ == nullptr) return;
  // The window forgets its focus on a control that leaves without telling it; the engine must
  // hear it, or it keeps its caret and its focused state into the next window.
  const bool had_focus = focused_;
  if (focused_) {
    // The kill-focus reaches the engine before focused_ is cleared; had_focus keeps the earlier
    // state for the host.
    TxSendMessage(WM_KILLFOCUS, 0, 0, nullptr);
    focused_ = false;
  }
  // The host gets the window being left (null without a manager) and whether the engine had the
  // focus.
  host_->LeaveWindow(manager_ != nullptr ? manager_->GetPaintWindow() : nullptr, had_focus);
  format_stale_ = true;
}

void CRichEditUI::DoInit() {
  // The host is created once in the control's life and not retried: if creation fails, host_ stays
  // null and every engine call answers S_FALSE.
  if (!initialised_) {
    initialised_ = true;
    // style_ and text_ as set so far, including the skin's style attributes, go into the creation.
    host_ = CTxtWinHost::Create(this, style_, text_.GetData());
    if (host_ == nullptr) return;
    if (transparent_) host_->SetTransparent(true);
    LRESULT ignored = 0;
    // lParam 0 sets the language options to none; the event mask then limits the engine's
    // notifications to kEngineEventMask.
    TxSendMessage(EM_SETLANGOPTIONS, 0, 0, &ignored);
    TxSendMessage(EM_SETEVENTMASK, 0, kEngineEventMask, &ignored);
    host_->SetActive(true);
  }
  // Registration runs once per manager: right after creation, and again in the first DoInit after
  // each LeaveWindow.
  if (host_ == nullptr || manager_ == nullptr || registered_) return;
  registered_ = true;
  manager_->AddMessageFilter(this);
  manager_->SetTimer(this, kRichEditCaretTimerId, ::GetCaretBlinkTime());
  if (format_stale_) {
    // Joined after leaving a window: the character format comes from this window's fonts, DPI
    // and layering.
    format_stale_ = false;
    // font_ indexes the new manager's font table, so the same index may give another font in
    // another window.
    host_->SetFont(manager_->GetFont(font_));
    host_->SetColor(text_color_);
  }
  // The disabled colour overrides the text colour just applied, without changing text_color_.
  if (!IsEnabled()) host_->SetColor(manager_->GetDefaultDisabledColor());
}

void CRichEditUI::RefreshFont() {
  if (host_ != nullptr && manager_ != nullptr) host_->SetFont(manager_->GetFont(font_));
}

// ---- Properties -------------------------------------------------------------------------------

void CRichEditUI::SetEnabled(bool enable) {
  CContainerUI::SetEnabled(enable);
  // Before DoInit only the base state changes; DoInit applies the disabled colour once the host
  // exists.
  if (host_ == nullptr) return;
  if (IsEnabled()) {
    host_->SetColor(text_color_);
  } else if (manager_ != nullptr) {
    host_->SetColor(manager_->GetDefaultDisabledColor());
  }
}

void CRichEditUI::SetTransparent(bool transparent) {
  transparent_ = transparent;
  if (host_ != nullptr) host_->SetTransparent(transparent);
}

void CRichEditUI::SetRich(bool rich) {
  rich_ = rich;
  if (host_ != nullptr) host_->SetRichTextFlag(rich);
}

void CRichEditUI::SetFont(int index) {
  font_ = index;
  if (host_ != nullptr && manager_ != nullptr) host_->SetFont(manager_->GetFont(font_));
}

void CRichEditUI::SetTextColor(DWORD color) {
  text_color_ = color;
  if (host_ != nullptr) host_->SetColor(color);
}

void CRichEditUI::SetLimitText(int limit) {
  limit_ = limit;
  if (host_ != nullptr) host_->LimitText(limit);
}

void CRichEditUI::SetTextPadding(RECT padding) {
  // The padding is clamped to kMaxPaddingExtent and reaches the engine at the next layout, through
  // ClientRectFor.
  text_padding_ = Bounded(padding, kMaxPaddingExtent);
  NeedUpdate();
}

void CRichEditUI::SetNormalImage(const wchar_t* image) {
  normal_image_ = image;
  Invalidate();
}

void CRichEditUI::SetHotImage(const wchar_t* image) {
  hot_image_ = image;
  Invalidate();
}

void CRichEditUI::SetFocusedImage(const wchar_t* image) {
  focused_image_ = image;
  Invalidate();
}

void CRichEditUI::SetDisabledImage(const wchar_t* image) {
  disabled_image_ = image;
  Invalidate();
}

void CRichEditUI::SetTipValue(const wchar_t* tip) {
  tip_value_ = tip;
  Invalidate();
}

void CRichEditUI::SetTipValueColor(DWORD color) {
  tip_value_color_ = color;
  Invalidate();
}

void CRichEditUI::SetTipValueAlign(UINT align) {
  tip_value_align_ = align;
  Invalidate();
}

void CRichEditUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // Names and values compare with case: a skin's "ReadOnly" or "True" is not understood.
  auto is = [name](const wchar_t* attribute) { return std::wcscmp(name, attribute) == 0; };
  if (is(L"vscrollbar")) {
    // Style attributes only add bits: "false" leaves a bit that was set earlier.
    if (IsTrue(value)) style_ |= ES_DISABLENOSCROLL | WS_VSCROLL;
  } else if (is(L"autovscroll")) {
    if (IsTrue(value)) style_ |= ES_AUTOVSCROLL;
  } else if (is(L"hscrollbar")) {
    if (IsTrue(value)) style_ |= ES_DISABLENOSCROLL | WS_HSCROLL;
  } else if (is(L"autohscroll")) {
    if (IsTrue(value)) style_ |= ES_AUTOHSCROLL;
  } else if (is(L"multiline")) {
    // multiline is the one style attribute that both sets and clears its bit.
    if (IsTrue(value)) {
      style_ |= ES_MULTILINE;
    } else {
      style_ &= ~static_cast<DWORD>(ES_MULTILINE);
    }
  } else if (is(L"wanttab")) {
    SetWantTab(IsTrue(value));
  } else if (is(L"wantreturn")) {
    SetWantReturn(IsTrue(value));
  } else if (is(L"wantctrlreturn")) {
    SetWantCtrlReturn(IsTrue(value));
  } else if (is(L"transparent")) {
    SetTransparent(IsTrue(value));
  } else if (is(L"rich")) {
    SetRich(IsTrue(value));
  } else if (is(L"readonly")) {
    if (IsTrue(value)) {
      style_ |= ES_READONLY;
      read_only_ = true;
    }
  } else if (is(L"password")) {
    if (IsTrue(value)) style_ |= ES_PASSWORD;
  } else if (is(L"align")) {
    // The tests run in the order left, center, right, and the later match wins regardless of word
    // order: "center left" gives ES_CENTER, "left right" gives ES_RIGHT.
    if (std::wcsstr(value, L"left") != nullptr) {
      style_ &= ~static_cast<DWORD>(ES_CENTER | ES_RIGHT);
    }
    if (std::wcsstr(value, L"center") != nullptr) {
      style_ &= ~static_cast<DWORD>(ES_RIGHT);
      style_ |= ES_CENTER;
    }
    if (std::wcsstr(value, L"right") != nullptr) {
      style_ &= ~static_cast<DWORD>(ES_CENTER);
      style_ |= ES_RIGHT;
    }
  } else if (is(L"font")) {
    SetFont(ParseAttributeInt(value));
  } else if (is(L"textcolor")) {
    SetTextColor(ParseHexColor(value));
  } else if (is(L"maxchar")) {
    SetLimitText(ParseAttributeInt(value));
  } else if (is(L"normalimage")) {
    SetNormalImage(value);
  } else if (is(L"hotimage")) {
    SetHotImage(value);
  } else if (is(L"focusedimage")) {
    SetFocusedImage(value);
  } else if (is(L"disabledimage")) {
    SetDisabledImage(value);
  } else if (is(L"textpadding")) {
    SetTextPadding(ParseAttributeRect(value));
  } else if (is(L"tipvalue")) {
    SetTipValue(value);
  } else if (is(L"tipvaluecolor")) {
    SetTipValueColor(ParseHexColor(value));
  } else if (is(L"tipvaluealign")) {
    // Only the exact words are understood; any other value keeps the current alignment.
    if (std::wcscmp(value, L"left") == 0) {
      SetTipValueAlign(DT_SINGLELINE | DT_LEFT);
    } else if (std::wcscmp(value, L"center") == 0) {
      SetTipValueAlign(DT_SINGLELINE | DT_CENTER);
    } else if (std::wcscmp(value, L"right") == 0) {
      SetTipValueAlign(DT_SINGLELINE | DT_RIGHT);
    }
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

// ---- Text and the engine's operations ---------------------------------------------------------

HRESULT CRichEditUI::TxSendMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) const {
  // Without a host or its text services nothing is sent and *result is left as the caller set it,
  // which is why the callers start their result at 0.
  if (host_ == nullptr || host_->GetTextServices() == nullptr) return S_FALSE;
  LRESULT ignored = 0;
  if (result == nullptr) result = &ignored;
  // Return is swallowed and notified as "return" when returns are unwanted, or when Ctrl is held
  // and Ctrl+Return is unwanted: with want_return_ true, want_ctrl_return_ false and Ctrl down,
  // the key never reaches the engine.
  if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    if (!want_return_ || (ctrl && !want_ctrl_return_)) {
      if (manager_ != nullptr) {
        manager_->SendNotify(const_cast<CRichEditUI*>(this), L"return");
      }
      return S_OK;
    }
  }
  // The engine notifies changes from within the call, and a handler of the notification may delete
  // this control: the host, and with it the engine, stays until the engine has returned.
  CTxtWinHost* host = host_;
  host->AddRef();
  CControlWatchUI watch(const_cast<CRichEditUI*>(this));
  // engine_calls_ counts engine calls in progress, nested ones included; it is decremented only
  // when the control survived, so a deleted control is never written to.
  ++engine_calls_;
  const HRESULT answer = host->GetTextServices()->TxSendMessage(msg, wParam, lParam, result);
  if (watch.IsAlive()) --engine_calls_;
  host->Release();
  return answer;
}

// Every view change is accepted.
bool CRichEditUI::OnTxViewChanged() { return true; }

HRESULT CRichEditUI::OnTxNotify(DWORD code, void* data) {
  switch (code) {
    case EN_CHANGE:
      if (manager_ != nullptr) manager_->SendNotify(this, L"textchanged");
      break;
    case EN_MSGFILTER:
    case EN_REQUESTRESIZE:
    case EN_SELCHANGE:
    case EN_DROPFILES:
    case EN_PROTECTED:
    case EN_STOPNOUNDO:
    case EN_SAVECLIPBOARD:
    case EN_OLEOPFAILED:
    case EN_OBJECTPOSITIONS:
    case EN_LINK:
    case EN_DRAGDROPDONE: {
      // The engine's header is rewritten as if the paint window, under its own control ID, had
      // sent it; without a paint window or data the notification is dropped.
      if (data == nullptr || manager_ == nullptr || manager_->GetPaintWindow() == nullptr) break;
      HWND window = manager_->GetPaintWindow();
      auto* header = static_cast<NMHDR*>(data);
      header->hwndFrom = window;
      header->idFrom = static_cast<UINT_PTR>(::GetWindowLongPtrW(window, GWL_ID));
      header->code = code;
      ::SendMessageW(window, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(data));
      break;
    }
    default:
      break;
  }
  return S_OK;
}

CUIString CRichEditUI::GetText() const {
  if (host_ == nullptr) return text_;
  // GTL_DEFAULT with code page 1200 (UTF-16) gives the length in wide characters without the
  // terminator, for which the buffer adds one slot.
  GETTEXTLENGTHEX length_query{GTL_DEFAULT, 1200};
  LRESULT length = 0;
  TxSendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length_query), 0, &length);
  // A length of zero or less, including a query that sent nothing, gives an empty string.
  if (length <= 0) return CUIString();
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
  GETTEXTEX text_query{};
  // cb counts bytes, terminator slot included; the zero-filled buffer stays terminated even if the
  // copy fails.
  text_query.cb = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  text_query.flags = GT_DEFAULT;
  text_query.codepage = 1200;
  LRESULT copied = 0;
  TxSendMessage(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&text_query),
                reinterpret_cast<LPARAM>(buffer.data()), &copied);
  return CUIString(buffer.data());
}

void CRichEditUI::SetText(const wchar_t* text) {
  // text_ is also the text handed to the host's creation, so text set before DoInit is kept; null
  // becomes empty.
  text_ = text != nullptr ? text : L"";
  if (host_ == nullptr) return;
  // Selecting scrolls to the selection, which places the bars again and runs their size handlers:
  // they may delete this control.
  CControlWatchUI watch(this);
  SetSel(0, -1);
  if (!watch.IsAlive()) return;
  // can_undo false: replacing the whole text leaves no undo step for it.
  ReplaceSel(text_.GetData(), false);
}

bool CRichEditUI::CanUndo() const {
  LRESULT result = 0;
  TxSendMessage(EM_CANUNDO, 0, 0, &result);
  // True only for an answer of exactly 1; without a host result stays 0, so the answer is false.
  return result == 1;
}

bool CRichEditUI::CanRedo() const {
  LRESULT result = 0;
  TxSendMessage(EM_CANREDO, 0, 0, &result);
  return result == 1;
}

bool CRichEditUI::Undo() {
  LRESULT result = 0;
  TxSendMessage(EM_UNDO, 0, 0, &result);
  return result == 1;
}

bool CRichEditUI::Redo() {
  LRESULT result = 0;
  TxSendMessage(EM_REDO, 0, 0, &result);
  return result == 1;
}

void CRichEditUI::Cut() { TxSendMessage(WM_CUT, 0, 0, nullptr); }

void CRichEditUI::Copy() { TxSendMessage(WM_COPY, 0, 0, nullptr); }

void CRichEditUI::Paste() { TxSendMessage(WM_PASTE, 0, 0, nullptr); }

void CRichEditUI::Clear() { TxSendMessage(WM_CLEAR, 0, 0, nullptr); }

WORD CRichEditUI::GetSelectionType() const {
  LRESULT result = 0;
  TxSendMessage(EM_SELECTIONTYPE, 0, 0, &result);
  return LOWORD(result);
}

long CRichEditUI::GetTextLength(DWORD flags) const {
  GETTEXTLENGTHEX query{flags, 1200};
  LRESULT result = 0;
  TxSendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0, &result);
  return static_cast<long>(result);
}

void CRichEditUI::SetSel(long start, long end) {
  CHARRANGE range{start, end};
  // An end of -1 selects to the end of the text, which SetSelAll and SetText rely on.
  TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range), nullptr);
}

void CRichEditUI::SetSelAll() { SetSel(0, -1); }

void CRichEditUI::ReplaceSel(const wchar_t* text, bool can_undo) {
  TxSendMessage(EM_REPLACESEL, can_undo ? TRUE : FALSE, reinterpret_cast<LPARAM>(text), nullptr);
}

LONG CRichEditUI::GetNaturalHeight(LONG width) const {
  // -1 when the height cannot be measured; SetPos compares it with the client height, so -1 never
  // makes the bar appear.
  if (host_ == nullptr || host_->GetTextServices() == nullptr || manager_ == nullptr) return -1;
  SIZEL extent{-1, -1};
  LONG natural_width = width;
  LONG natural_height = 0;
  // natural_width goes in as the width to lay the text out at; natural_height comes back as the
  // height the laid-out text needs.
  host_->GetTextServices()->TxGetNaturalSize(DVASPECT_CONTENT, manager_->GetPaintDC(), nullptr,
                                             nullptr, TXTNS_FITTOCONTENT, &extent, &natural_width,
                                             &natural_height);
  return natural_height;
}

// ---- Scrolling --------------------------------------------------------------------------------

void CRichEditUI::SendScroll(UINT message, WORD code) {
  // Only the scroll code goes in the low word; the engine works out the new position itself.
  TxSendMessage(message, code, 0, nullptr);
}

void CRichEditUI::LineUp() { SendScroll(WM_VSCROLL, SB_LINEUP); }

void CRichEditUI::LineDown() {
  const CScrollBarUI* before_bar = GetVerticalScrollBar();
  const int64_t before = before_bar != nullptr ? before_bar->GetScrollPos() : 0;
  // The engine's scroll moves the bar, whose size handlers may delete this control, or the bar
  // by turning it off.
  CControlWatchUI watch(this);
  SendScroll(WM_VSCROLL, SB_LINEDOWN);
  if (!watch.IsAlive()) return;
  // In plain-text mode the engine may leave the last partial line unreachable: keep the bar at
  // the end of its range then.
  CScrollBarUI* bar = GetVerticalScrollBar();
  // For example, with the bar at 90 before and still at 90 after a line down, in a range of 100,
  // the bar is put at 100.
  if (!rich_ && bar != nullptr && bar->GetScrollPos() <= before) {
    bar->SetScrollPos(bar->GetScrollRange());
  }
}

void CRichEditUI::PageUp() { SendScroll(WM_VSCROLL, SB_PAGEUP); }
void CRichEditUI::PageDown() { SendScroll(WM_VSCROLL, SB_PAGEDOWN); }
void CRichEditUI::HomeUp() { SendScroll(WM_VSCROLL, SB_TOP); }
void CRichEditUI::EndDown() { SendScroll(WM_VSCROLL, SB_BOTTOM); }
void CRichEditUI::LineLeft() { SendScroll(WM_HSCROLL, SB_LINELEFT); }
void CRichEditUI::LineRight() { SendScroll(WM_HSCROLL, SB_LINERIGHT); }
void CRichEditUI::PageLeft() { SendScroll(WM_HSCROLL, SB_PAGELEFT); }
void CRichEditUI::PageRight() { SendScroll(WM_HSCROLL, SB_PAGERIGHT); }
void CRichEditUI::HomeLeft() { SendScroll(WM_HSCROLL, SB_LEFT); }
void CRichEditUI::EndRight() { SendScroll(WM_HSCROLL, SB_RIGHT); }

void CRichEditUI::SetScrollPos(SIZE pos, bool) {
  // A bar given a new position is placed again, which runs its size handlers, and so does the
  // engine's answer to the scroll: they may delete this control, or a bar by turning it off. The
  // bars are asked for again after each step.
  CControlWatchUI watch(this);
  // Positions are read before each bar moves, so only a bar whose position actually changed sends
  // a scroll to the engine.
  int64_t old_y = 0;
  int64_t old_x = 0;
  if (CScrollBarUI* vertical = GetVerticalScrollBar()) {
    old_y = vertical->GetScrollPos();
    vertical->SetScrollPos(pos.cy);
    if (!watch.IsAlive()) return;
  }
  if (CScrollBarUI* horizontal = GetHorizontalScrollBar()) {
    old_x = horizontal->GetScrollPos();
    horizontal->SetScrollPos(pos.cx);
    if (!watch.IsAlive()) return;
  }
  CScrollBarUI* vertical = GetVerticalScrollBar();
  if (vertical != nullptr && vertical->GetScrollPos() != old_y) {
    const int64_t wanted = vertical->GetScrollPos();
    // SB_THUMBPOSITION carries the position in the high word of wParam.
    TxSendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(wanted)), 0, nullptr);
    if (!watch.IsAlive()) return;
    // In plain-text mode the engine may pull a forward move back short of the end.
    vertical = GetVerticalScrollBar();
    if (!rich_ && vertical != nullptr && wanted > old_y && vertical->GetScrollPos() < wanted) {
      vertical->SetScrollPos(wanted);
      if (!watch.IsAlive()) return;
    }
  }
  CScrollBarUI* horizontal = GetHorizontalScrollBar();
  if (horizontal != nullptr && horizontal->GetScrollPos() != old_x) {
    const int64_t wanted = horizontal->GetScrollPos();
    TxSendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(wanted)), 0, nullptr);
  }
}

// ---- Layout -----------------------------------------------------------------------------------

RECT CRichEditUI::ClientRectFor(const RECT& content) const {
  // The padding is kept at 96 DPI and scaled on each call; SetPos and Move both use this, so the
  // text area is the same after either.
  const RECT padding = ScaleValue(text_padding_);
  return RECT{content.left + padding.left, content.top + padding.top,
              content.right - padding.right, content.bottom - padding.bottom};
}

void CRichEditUI::SetPos(RECT rect, bool invalidate) {
  if (!PlaceItself(rect, invalidate)) return;
  const RECT inset = GetInset();
  RECT content{item_rect_.left + inset.left, item_rect_.top + inset.top,
               item_rect_.right - inset.right, item_rect_.bottom - inset.bottom};
  RECT children = content;
  CScrollBarUI* vertical = GetVerticalScrollBar();
  CScrollBarUI* horizontal = GetHorizontalScrollBar();
  // With the vertical bar visible, the children are shifted up by the scroll position and
  // lengthened by the range, and the content loses the bar's width: content 0..100, position 30
  // and range 200 give children -30..270.
  if (vertical != nullptr && vertical->IsVisible()) {
    const LONG pos = static_cast<LONG>(vertical->GetScrollPos());
    children.top -= pos;
    children.bottom = children.bottom - pos + static_cast<LONG>(vertical->GetScrollRange());
    content.right -= vertical->GetFixedWidth();
    children.right -= vertical->GetFixedWidth();
  }
  if (horizontal != nullptr && horizontal->IsVisible()) {
    const LONG pos = static_cast<LONG>(horizontal->GetScrollPos());
    children.left -= pos;
    children.right = children.right - pos + static_cast<LONG>(horizontal->GetScrollRange());
    content.bottom -= horizontal->GetFixedHeight();
    children.bottom -= horizontal->GetFixedHeight();
  }

  if (host_ != nullptr) {
    const RECT client = ClientRectFor(content);
    {
      // The engine lays the text out again for the new rectangle and may move the bars from
      // there, which runs their size handlers.
      CControlWatchUI self(this);
      CControlWatchUI bar(vertical);
      host_->SetClientRect(client);
      if (!self.IsAlive()) return;
      // A bar deleted during the engine's layout takes no part in the auto-show check below.
      if (!bar.IsAlive()) vertical = nullptr;
    }
    // Only a hidden bar, or one this code showed itself, is auto-managed: it is shown when the
    // text's natural height exceeds the client height and hidden again once the text fits; a bar
    // the skin made visible is left alone.
    if (vertical != nullptr && (!vertical->IsVisible() || vscroll_auto_shown_)) {
      const LONG width = client.right - client.left + vertical->GetFixedWidth();
      const LONG natural = GetNaturalHeight(width);
      if (natural > client.bottom - client.top) {
        // Moving the bar places it: its size handlers may delete this control, or the bars.
        CControlWatchUI self(this);
        CControlWatchUI bar(vertical);
        vertical->SetScrollPos(0);
        if (!self.IsAlive()) return;
        if (bar.IsAlive()) vertical->SetVisible(true);
        // The bar counts as auto-shown only if it survived being moved to the top.
        vscroll_auto_shown_ = bar.IsAlive();
      } else if (vscroll_auto_shown_) {
        vscroll_auto_shown_ = false;
        CControlWatchUI self(this);
        vertical->SetVisible(false);
        if (!self.IsAlive()) return;
      }
    }
  }

  // Read anew before each placement: a bar's size handler may have turned the bars off.
  vertical = GetVerticalScrollBar();
  // The bar fills the strip just right of the content, whose width was taken off above; a failed
  // placement ends the layout.
  if (vertical != nullptr && vertical->IsVisible() &&
      !PlaceChild(vertical, RECT{content.right, content.top, content.right + vertical->GetFixedWidth(),
                                 content.bottom},
                  true)) {
    return;
  }
  horizontal = GetHorizontalScrollBar();
  if (horizontal != nullptr && horizontal->IsVisible() &&
      !PlaceChild(horizontal, RECT{content.left, content.bottom, content.right,
                                   content.bottom + horizontal->GetFixedHeight()},
                  true)) {
    return;
  }

  // Floating children place themselves; every other visible child gets the whole scrolled children
  // rectangle from its top-left corner, clamped to its min and max sizes, so they overlap rather
  // than stack.
  for (int i = 0; i < items_.GetSize(); ++i) {
    auto* child = static_cast<CControlUI*>(items_[i]);
    if (child == nullptr || !child->IsVisible()) continue;
    if (child->IsFloat()) {
      // A false placement answer ends the layout at once, as for the bars.
      if (!PlaceFloating(i)) return;
      continue;
    }
    LONG width = children.right - children.left;
    if (width < child->GetMinWidth()) width = child->GetMinWidth();
    if (width > child->GetMaxWidth()) width = child->GetMaxWidth();
    LONG height = children.bottom - children.top;
    if (height < child->GetMinHeight()) height = child->GetMinHeight();
    if (height > child->GetMaxHeight()) height = child->GetMaxHeight();
    if (!PlaceChild(child, RECT{children.left, children.top, children.left + width, children.top + height},
                    false)) {
      return;
    }
  }
}

void CRichEditUI::Move(SIZE offset, bool invalidate) {
  CContainerUI::Move(offset, invalidate);
  if (host_ == nullptr) return;
  // Same text area as a fresh placement: a move must not shift the text into the padding.
  host_->SetClientRect(ClientRectFor(GetContentRect()));
}

}  // namespace Vellum
