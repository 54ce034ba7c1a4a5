/*
 * Hosts a windowless rich edit engine for a CRichEditUI control and turns the engine's requests
 * for a DC, rectangles, formats, timers, caret, capture and scroll bars into calls on the owner
 * and its paint manager. Create builds the host, fills the character and paragraph formats and
 * host bits, then makes the engine, so its first queries already find them. After that the control
 * drives changes through the setters, which update the shared bits_ and format fields and then
 * tell the engine which property changed. The host is reference counted, and the engine it owns is
 * deactivated and released in its destructor. Once Orphan clears owner_, every callback falls back
 * to doing nothing or to a neutral result.
 */
#include "vellum/controls/rich_edit/text_host.h"

#include "vellum/controls/rich_edit/rich_edit.h"
#include "vellum/core/base_controls/scroll_bar.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/render/render_engine.h"

namespace Vellum {

const IID kIidTextServices = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
const IID kIidTextHost = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

namespace {

// Used to convert pixel sizes to the engine's HIMETRIC extent and font heights to twips.
constexpr LONG kHimetricPerInch = 2540;
constexpr LONG kTwipsPerInch = 1440;
// The character format fields the engine is told are valid; InitCharFormat fills each of them.
constexpr DWORD kCharFormatMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_SIZE | CFM_COLOR |
                                  CFM_FACE | CFM_OFFSET | CFM_CHARSET;
constexpr DWORD kParaFormatMask = 0x8001003F;
// The limit used when the owner gives 0 or less, 32767 characters.
constexpr LONG kDefaultLimit = 0x7FFF;

// One engine library for the whole process: it stays loaded, since a second engine library that
// once copied to the clipboard and was then unloaded takes the process down on a later copy.
PCreateTextServices CreateTextServicesProc() {
  // Runs once, on the first call. The module handle is never freed, and a failed load or lookup
  // caches null, so later calls return null without trying again.
  static const PCreateTextServices proc = []() -> PCreateTextServices {
    HMODULE module = LoadLibraryW(L"Msftedit.dll");
    if (module == nullptr) return nullptr;
    return reinterpret_cast<PCreateTextServices>(
        reinterpret_cast<void*>(GetProcAddress(module, "CreateTextServices")));
  }();
  return proc;
}

// ARGB keeps red in the third byte, COLORREF in the first.
COLORREF ArgbToColorRef(DWORD argb) {
  // For example, 0xFF336699 gives RGB(0x33, 0x66, 0x99); the alpha byte is dropped.
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

}  // namespace

// engine_rect_ starts at the screen's size so that text set before the first SetClientRect is
// wrapped to a usable width; the reference count starts at 1 for the caller of Create.
CTxtWinHost::CTxtWinHost(CRichEditUI* owner, DWORD style)
    : owner_(owner),
      style_(style),
      engine_rect_{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)} {}

// The engine is deactivated before it is released, and the measuring DC goes last because the
// engine may still use it until then.
CTxtWinHost::~CTxtWinHost() {
  if (text_services_ != nullptr) {
    text_services_->OnTxInPlaceDeactivate();
    text_services_->Release();
  }
  if (detached_dc_ != nullptr) DeleteDC(detached_dc_);
}

// On failure, Release drops the only reference, so the destructor also frees an engine that was
// made before a later step failed.
CTxtWinHost* CTxtWinHost::Create(CRichEditUI* owner, DWORD style, const wchar_t* text) {
  auto* host = new CTxtWinHost(owner, style);
  if (!host->InitEngine(text)) {
    host->Release();
    return nullptr;
  }
  return host;
}

CPaintManagerUI* CTxtWinHost::Manager() const { return owner_ != nullptr ? owner_->GetManager() : nullptr; }

// Prefers the paint manager's DC; otherwise it falls back to the lazily made memory DC, which is
// kept for reuse.
HDC CTxtWinHost::MeasureDC() const {
  CPaintManagerUI* manager = Manager();
  HDC dc = manager != nullptr ? manager->GetPaintDC() : nullptr;
  if (dc != nullptr) return dc;
  // The engine measures and lays out text whenever it is asked to, also for a control out of any
  // window; a null context makes it fault.
  if (detached_dc_ == nullptr) detached_dc_ = CreateCompatibleDC(nullptr);
  return detached_dc_;
}

// Rebuilds char_format_ from font, or from the stock GUI font when font is null or unreadable. The
// text color is taken from the owner, so SetFont has to put back a color set earlier.
void CTxtWinHost::InitCharFormat(HFONT font) {
  LOGFONTW log_font{};
  if (font == nullptr || GetObjectW(font, sizeof(log_font), &log_font) == 0) {
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(log_font), &log_font);
  }
  HDC dc = MeasureDC();
  // A screen DC is borrowed only if no measuring DC could be made at all, and it is released right
  // after its DPI is read.
  HDC screen = dc == nullptr ? GetDC(nullptr) : nullptr;
  const int dpi_y = GetDeviceCaps(dc != nullptr ? dc : screen, LOGPIXELSY);
  if (screen != nullptr) ReleaseDC(nullptr, screen);

  DWORD color = owner_ != nullptr ? owner_->GetTextColor() : 0;
  CPaintManagerUI* manager = Manager();
  if (manager != nullptr && manager->IsLayered()) CRenderUI::AvoidPureBlack(color);

  // Clearing the whole structure drops effects such as bold left over from a previous font.
  char_format_ = CHARFORMAT2W{};
  char_format_.cbSize = sizeof(char_format_);
  char_format_.dwMask = kCharFormatMask;
  // lfHeight is in pixels and negative for a character height. At 96 dpi, an lfHeight of -16 gives
  // -16 * -1440 / 96 = 240 twips.
  char_format_.yHeight = dpi_y > 0 ? log_font.lfHeight * -kTwipsPerInch / dpi_y : 0;
  if (log_font.lfWeight >= FW_BOLD) char_format_.dwEffects |= CFE_BOLD;
  if (log_font.lfItalic) char_format_.dwEffects |= CFE_ITALIC;
  if (log_font.lfUnderline) char_format_.dwEffects |= CFE_UNDERLINE;
  char_format_.crTextColor = ArgbToColorRef(color);
  char_format_.bCharSet = log_font.lfCharSet;
  char_format_.bPitchAndFamily = log_font.lfPitchAndFamily;
  // The face name is cut to LF_FACESIZE characters, terminator included.
  lstrcpynW(char_format_.szFaceName, log_font.lfFaceName, LF_FACESIZE);
}

// Left alignment with one tab stop. ES_CENTER is tested first, so it wins when ES_RIGHT is also
// set.
void CTxtWinHost::InitParaFormat() {
  para_format_ = PARAFORMAT2{};
  para_format_.cbSize = sizeof(para_format_);
  para_format_.dwMask = kParaFormatMask;
  para_format_.wAlignment = PFA_LEFT;
  para_format_.cTabCount = 1;
  para_format_.rgxTabs[0] = 720;
  if ((style_ & ES_CENTER) != 0) {
    para_format_.wAlignment = PFA_CENTER;
  } else if ((style_ & ES_RIGHT) != 0) {
    para_format_.wAlignment = PFA_RIGHT;
  }
}

bool CTxtWinHost::InitEngine(const wchar_t* text) {
  CPaintManagerUI* manager = Manager();
  InitCharFormat(manager != nullptr ? manager->GetFont(owner_->GetFont()) : nullptr);
  InitParaFormat();
  if (owner_->IsRich()) bits_ |= kTxtHostRichText;
  // Word wrap is on only when neither automatic nor bar-driven horizontal scrolling is requested.
  if ((style_ & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0) bits_ |= kTxtHostWordWrap;
  bits_ |= kTxtHostInPlaceActive;
  // Some engines read the back style only while they are created; the control confirms it after.
  if (owner_->IsTransparent()) bits_ |= kTxtHostTransparent;
  // A limit of 0 or less would leave the engine with no room at all: it means the default.
  limit_ = owner_->GetLimitText() > 0 ? static_cast<DWORD>(owner_->GetLimitText()) : kDefaultLimit;
  // Password mode never shows the text in clear, whatever the skin says.
  if ((style_ & ES_PASSWORD) != 0) password_char_ = L'*';

  const PCreateTextServices create = CreateTextServicesProc();
  if (create == nullptr) return false;
  IUnknown* unknown = nullptr;
  // this is handed to the engine without an AddRef; the host's lifetime is governed by the
  // control's reference alone.
  if (FAILED(create(nullptr, this, &unknown)) || unknown == nullptr) return false;
  void* services = nullptr;
  const HRESULT query = unknown->QueryInterface(kIidTextServices, &services);
  // The IUnknown is released once the query is done, which leaves the queried ITextServices
  // pointer as the host's only reference to the engine.
  unknown->Release();
  if (FAILED(query) || services == nullptr) return false;
  text_services_ = static_cast<ITextServices*>(services);

  // Null or empty text is not sent. A failed set returns false, and Create then destroys the host
  // and engine together.
  if (text != nullptr && *text != L'\0' && FAILED(text_services_->TxSetText(text))) return false;
  // The engine does not read the host's maximum length everywhere; telling it directly makes
  // typing stop at the limit too.
  LRESULT ignored = 0;
  // Sent after the text is set, so the initial text itself is not cut to the limit by this
  // message.
  text_services_->TxSendMessage(EM_EXLIMITTEXT, 0, static_cast<LPARAM>(limit_), &ignored);
  return true;
}

// ---- IUnknown ---------------------------------------------------------------------------------

HRESULT CTxtWinHost::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  // Both IID_IUnknown and the text host id hand back the same ITextHost pointer, with a reference
  // added.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIidTextHost)) {
    AddRef();
    *object = static_cast<ITextHost*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CTxtWinHost::AddRef() { return ++references_; }

ULONG CTxtWinHost::Release() {
  // The count is read into a local, so nothing touches the object after delete this.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// ---- ITextHost --------------------------------------------------------------------------------

HDC CTxtWinHost::TxGetDC() { return MeasureDC(); }

// Nothing is released, since TxGetDC hands out the manager's DC or the host's own DC, neither of
// which the engine owns.
INT CTxtWinHost::TxReleaseDC(HDC) { return 1; }

// SB_BOTH acts on both bars, and a bar the owner lacks is skipped. TRUE is returned even when
// nothing changed.
WINBOOL CTxtWinHost::TxShowScrollBar(INT bar, WINBOOL show) {
  if (owner_ == nullptr) return TRUE;
  CScrollBarUI* vertical = owner_->GetVerticalScrollBar();
  CScrollBarUI* horizontal = owner_->GetHorizontalScrollBar();
  if (vertical != nullptr && (bar == SB_VERT || bar == SB_BOTH)) vertical->SetVisible(show == TRUE);
  if (horizontal != nullptr && (bar == SB_HORZ || bar == SB_BOTH)) horizontal->SetVisible(show == TRUE);
  return TRUE;
}

WINBOOL CTxtWinHost::TxEnableScrollBar(INT bar, INT arrows) {
  if (owner_ == nullptr) return TRUE;
  const bool vertical = bar == SB_VERT || bar == SB_BOTH;
  const bool horizontal = bar == SB_HORZ || bar == SB_BOTH;
  // Each direction is enabled when the engine names it or when the owner already has that bar.
  owner_->EnableScrollBar(vertical || owner_->GetVerticalScrollBar() != nullptr,
                          horizontal || owner_->GetHorizontalScrollBar() != nullptr);
  // Only ESB_DISABLE_BOTH hides the named bars; any other arrows value shows them.
  const bool visible = arrows != ESB_DISABLE_BOTH;
  if (vertical && owner_->GetVerticalScrollBar() != nullptr) {
    owner_->GetVerticalScrollBar()->SetVisible(visible);
  }
  if (horizontal && owner_->GetHorizontalScrollBar() != nullptr) {
    owner_->GetHorizontalScrollBar()->SetVisible(visible);
  }
  return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollRange(INT bar, LONG min_pos, INT max_pos, WINBOOL) {
  if (owner_ == nullptr) return TRUE;
  CScrollBarUI* vertical = owner_->GetVerticalScrollBar();
  CScrollBarUI* horizontal = owner_->GetHorizontalScrollBar();
  if (vertical != nullptr && bar == SB_VERT) {
    // The engine's range covers the whole content, and the owner's bar covers only the hidden
    // part. For example, min 0, max 500 with a 200-pixel-high client area gives 300 and shows the
    // bar, while max 150 gives -50 and hides it. SB_BOTH matches neither branch.
    const LONG range = max_pos - min_pos - (client_rect_.bottom - client_rect_.top);
    if (range > 0) {
      vertical->SetVisible(true);
      vertical->SetScrollRange(range);
    } else {
      vertical->SetVisible(false);
    }
  } else if (horizontal != nullptr && bar == SB_HORZ) {
    const LONG range = max_pos - min_pos - (client_rect_.right - client_rect_.left);
    if (range > 0) {
      horizontal->SetVisible(true);
      horizontal->SetScrollRange(range);
    } else {
      horizontal->SetVisible(false);
    }
  }
  return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollPos(INT bar, INT pos, WINBOOL) {
  if (owner_ == nullptr) return TRUE;
  CScrollBarUI* vertical = owner_->GetVerticalScrollBar();
  CScrollBarUI* horizontal = owner_->GetHorizontalScrollBar();
  if (vertical != nullptr && bar == SB_VERT) {
    vertical->SetScrollPos(pos);
  } else if (horizontal != nullptr && bar == SB_HORZ) {
    horizontal->SetScrollPos(pos);
  }
  return TRUE;
}

void CTxtWinHost::TxInvalidateRect(LPCRECT rect, WINBOOL) {
  CPaintManagerUI* manager = Manager();
  if (manager == nullptr) return;
  // A null rectangle from the engine means the whole client area.
  manager->Invalidate(rect != nullptr ? *rect : client_rect_);
}

void CTxtWinHost::TxViewChange(WINBOOL) {
  // The owner decides through OnTxViewChanged whether a repaint is needed.
  if (owner_ != nullptr && owner_->OnTxViewChanged()) owner_->Invalidate();
}

WINBOOL CTxtWinHost::TxCreateCaret(HBITMAP bitmap, INT width, INT height) {
  // The size is kept even when there is no window, because TxSetCaretPos sizes the repaint area
  // from it.
  caret_width_ = width;
  caret_height_ = height;
  CPaintManagerUI* manager = Manager();
  if (manager == nullptr || manager->GetPaintWindow() == nullptr) return FALSE;
  caret_window_ = manager->GetPaintWindow();
  return CreateCaret(caret_window_, bitmap, width, height);
}

WINBOOL CTxtWinHost::TxShowCaret(WINBOOL show) {
  // The bit follows the engine's request before the manager is checked, so IsShowCaret is right
  // even out of a window.
  if (show) {
    bits_ |= kTxtHostShowCaret;
  } else {
    bits_ &= ~kTxtHostShowCaret;
  }
  CPaintManagerUI* manager = Manager();
  if (manager == nullptr) return FALSE;
  return show ? ShowCaret(manager->GetPaintWindow()) : HideCaret(manager->GetPaintWindow());
}

POINT CTxtWinHost::GetCaretPos() const {
  POINT point{0, 0};
  ::GetCaretPos(&point);
  return point;
}

WINBOOL CTxtWinHost::TxSetCaretPos(INT x, INT y) {
  CPaintManagerUI* manager = Manager();
  if (manager != nullptr && manager->IsLayered()) {
    // The layered window has no system caret on screen: the control draws it, so both the place it
    // leaves and the place it goes need painting.
    const POINT old = GetCaretPos();
    // Uses the size the caret had when last drawn, since TxCreateCaret may have changed
    // caret_width_ since then.
    const RECT old_rect{old.x, old.y, old.x + drawn_caret_width_, old.y + drawn_caret_height_};
    if ((bits_ & kTxtHostCaretRepaint) != 0) {
      manager->Invalidate(old_rect);
      bits_ &= ~kTxtHostCaretRepaint;
    }
    manager->Invalidate(old_rect);
    manager->Invalidate(RECT{x, y, x + caret_width_, y + caret_height_});
    drawn_caret_width_ = caret_width_;
    drawn_caret_height_ = caret_height_;
  }
  return ::SetCaretPos(x, y);
}

WINBOOL CTxtWinHost::TxSetTimer(UINT id, UINT timeout) {
  CPaintManagerUI* manager = Manager();
  if (manager == nullptr) return FALSE;
  // The manager refuses a timer of the same control and id that is still running; the engine sets
  // its timers again without killing them first.
  manager->KillTimer(owner_, id);
  bits_ |= kTxtHostTimer;
  return manager->SetTimer(owner_, id, timeout) ? TRUE : FALSE;
}

void CTxtWinHost::TxKillTimer(UINT id) {
  CPaintManagerUI* manager = Manager();
  if (manager != nullptr) manager->KillTimer(owner_, id);
  bits_ &= ~kTxtHostTimer;
}

// Deliberately left empty, so the engine's scroll request moves no pixels.
void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

void CTxtWinHost::TxSetCapture(WINBOOL capture) {
  CPaintManagerUI* manager = Manager();
  if (capture) {
    if (manager != nullptr) manager->SetCapture();
    bits_ |= kTxtHostCaptured;
  } else {
    // The release runs the window's capture handlers: the host's own state goes first.
    bits_ &= ~kTxtHostCaptured;
    if (manager != nullptr) manager->ReleaseCapture();
  }
}

void CTxtWinHost::TxSetFocus() {
  if (owner_ != nullptr) owner_->SetFocus();
}

void CTxtWinHost::TxSetCursor(HCURSOR cursor, WINBOOL) { ::SetCursor(cursor); }

WINBOOL CTxtWinHost::TxScreenToClient(LPPOINT point) {
  CPaintManagerUI* manager = Manager();
  // Points are converted relative to the paint window, which is the coordinate space the engine
  // works in here.
  return manager != nullptr ? ::ScreenToClient(manager->GetPaintWindow(), point) : FALSE;
}

WINBOOL CTxtWinHost::TxClientToScreen(LPPOINT point) {
  CPaintManagerUI* manager = Manager();
  return manager != nullptr ? ::ClientToScreen(manager->GetPaintWindow(), point) : FALSE;
}

HRESULT CTxtWinHost::TxActivate(LONG*) { return S_OK; }

HRESULT CTxtWinHost::TxDeactivate(LONG) { return S_OK; }

HRESULT CTxtWinHost::TxGetClientRect(LPRECT rect) {
  *rect = engine_rect_;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT rect) {
  *rect = RECT{0, 0, 0, 0};
  return S_OK;
}

HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** format) {
  *format = reinterpret_cast<const CHARFORMATW*>(&char_format_);
  return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** format) {
  *format = reinterpret_cast<const PARAFORMAT*>(&para_format_);
  return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int index) { return ::GetSysColor(index); }

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* style) {
  *style = (bits_ & kTxtHostTransparent) != 0 ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* length) {
  *length = limit_;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* scroll_bars) {
  *scroll_bars =
      style_ & (WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL);
  return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* ch) {
  *ch = password_char_;
  return NOERROR;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* pos) {
  *pos = accelerator_pos_;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL extent) {
  *extent = extent_;
  return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW*) { return S_OK; }

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT*) { return S_OK; }

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD mask, DWORD* bits) {
  // Combines the control's ES_* style with the host bits, then keeps only the bits in mask. The
  // selection is hidden unless ES_NOHIDESEL is set.
  DWORD result = 0;
  if ((style_ & ES_MULTILINE) != 0) result |= TXTBIT_MULTILINE;
  if ((bits_ & kTxtHostRichText) != 0) result |= TXTBIT_RICHTEXT;
  if ((style_ & ES_READONLY) != 0) result |= TXTBIT_READONLY;
  if ((style_ & ES_PASSWORD) != 0) result |= TXTBIT_USEPASSWORD;
  if ((style_ & ES_NOHIDESEL) == 0) result |= TXTBIT_HIDESELECTION;
  if ((bits_ & kTxtHostAutoWordSel) != 0) result |= TXTBIT_AUTOWORDSEL;
  if ((bits_ & kTxtHostWordWrap) != 0) result |= TXTBIT_WORDWRAP;
  if ((bits_ & kTxtHostAllowBeep) != 0) result |= TXTBIT_ALLOWBEEP;
  if ((bits_ & kTxtHostSaveSelection) != 0) result |= TXTBIT_SAVESELECTION;
  *bits = result & mask;
  return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD code, void* data) {
  // A resize request keeps the client area's top-left corner and takes the requested width and
  // height. For example, left 10 with a requested width of 300 gives right 310.
  if (code == EN_REQUESTRESIZE) {
    const auto* request = static_cast<const REQRESIZE*>(data);
    if (request != nullptr) {
      client_rect_.right = client_rect_.left + (request->rc.right - request->rc.left);
      client_rect_.bottom = client_rect_.top + (request->rc.bottom - request->rc.top);
      SetClientRect(client_rect_);
    }
    return S_OK;
  }
  // Any other code goes to the owner; an orphaned host answers S_OK.
  return owner_ != nullptr ? owner_->OnTxNotify(code, data) : S_OK;
}

// No input method context is supplied to the engine.
HIMC CTxtWinHost::TxImmGetContext() { return nullptr; }

void CTxtWinHost::TxImmReleaseContext(HIMC) {}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* width) {
  *width = selection_bar_width_;
  return S_OK;
}

// ---- Property changes -------------------------------------------------------------------------

void CTxtWinHost::SetClientRect(const RECT& rect) {
  // Stored before any check, so scroll range math and invalidation use the real area even when it
  // has no width.
  client_rect_ = rect;
  // The engine wraps all its text again whenever its area changes. An area of no width shows
  // nothing and would put every character on a line of its own, which with long text costs the
  // engine seconds: it keeps the last area that had a width. An area that did not change costs
  // nothing either, however often the window is laid out.
  if (rect.right <= rect.left) return;
  HDC dc = MeasureDC();
  HDC screen = dc == nullptr ? GetDC(nullptr) : nullptr;
  HDC measure = dc != nullptr ? dc : screen;
  // MulDiv rounds. A 200-pixel width at 96 dpi gives 200 * 2540 / 96 = 5291.67, rounded to 5292
  // HIMETRIC.
  const SIZEL extent{
      MulDiv(rect.right - rect.left, kHimetricPerInch, GetDeviceCaps(measure, LOGPIXELSX)),
      MulDiv(rect.bottom - rect.top, kHimetricPerInch, GetDeviceCaps(measure, LOGPIXELSY))};
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  if (EqualRect(&rect, &engine_rect_) && extent.cx == extent_.cx && extent.cy == extent_.cy) return;
  engine_rect_ = rect;
  extent_ = extent;
  // The engine is told only after engine_rect_ and extent_ hold the new values, so when it asks
  // again through TxGetClientRect and TxGetExtent it gets them.
  if (text_services_ != nullptr) {
    text_services_->OnTxPropertyBitsChange(TXTBIT_VIEWINSETCHANGE, TXTBIT_VIEWINSETCHANGE);
  }
}

void CTxtWinHost::LimitText(int limit) {
  // Follows the same rule as InitEngine: 0 or less means the default.
  limit_ = limit > 0 ? static_cast<DWORD>(limit) : kDefaultLimit;
  if (text_services_ == nullptr) return;
  LRESULT ignored = 0;
  // Sent directly, as in InitEngine, and followed by the max-length property change so both routes
  // carry the limit.
  text_services_->TxSendMessage(EM_EXLIMITTEXT, 0, static_cast<LPARAM>(limit_), &ignored);
  text_services_->OnTxPropertyBitsChange(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
}

void CTxtWinHost::SetTransparent(bool transparent) {
  if (transparent) {
    bits_ |= kTxtHostTransparent;
  } else {
    bits_ &= ~kTxtHostTransparent;
  }
  // The engine learns the back style itself from TxGetBackStyle, which reads the bit set above.
  if (text_services_ != nullptr) text_services_->OnTxPropertyBitsChange(TXTBIT_BACKSTYLECHANGE, 0);
}

void CTxtWinHost::SetRichTextFlag(bool rich) {
  if (rich) {
    bits_ |= kTxtHostRichText;
  } else {
    bits_ &= ~kTxtHostRichText;
  }
  if (text_services_ != nullptr) {
    // The value passed carries the new setting, so the engine need not query TxGetPropertyBits to
    // learn it.
    text_services_->OnTxPropertyBitsChange(TXTBIT_RICHTEXT, rich ? TXTBIT_RICHTEXT : 0);
  }
}

void CTxtWinHost::SetFont(HFONT font) {
  // InitCharFormat resets the color to the owner's text color, so a color set through SetColor is
  // saved here and put back after.
  const COLORREF color = char_format_.crTextColor;
  InitCharFormat(font);
  char_format_.crTextColor = color;
  if (text_services_ != nullptr) {
    text_services_->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
  }
}

void CTxtWinHost::SetColor(DWORD color) {
  CPaintManagerUI* manager = Manager();
  // Matches InitCharFormat: a layered window's color goes through the same adjustment before
  // conversion.
  if (manager != nullptr && manager->IsLayered()) CRenderUI::AvoidPureBlack(color);
  char_format_.crTextColor = ArgbToColorRef(color);
  if (text_services_ != nullptr) {
    text_services_->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
  }
}

void CTxtWinHost::LeaveWindow(HWND window, bool had_focus) {
  // Capture is released through TxSetCapture, so both the bit and the manager's capture are
  // cleared.
  if ((bits_ & kTxtHostCaptured) != 0) TxSetCapture(FALSE);
  bits_ &= ~static_cast<DWORD>(kTxtHostShowCaret | kTxtHostTimer);
  // The caret is touched only when the owner had focus in this very window and the engine's last
  // caret was made there.
  if (!had_focus || window == nullptr || caret_window_ != window) return;
  caret_window_ = nullptr;
  // The caret belongs to the thread: it is destroyed only while it is still the one made here.
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  // DestroyCaret acts on the thread's current caret, which may by now belong to another window.
  if (GetGUIThreadInfo(GetCurrentThreadId(), &info) && info.hwndCaret == window) DestroyCaret();
}

bool CTxtWinHost::SetActive(bool active) {
  // Without an engine, nothing can be activated, so false is returned.
  if (text_services_ == nullptr) return false;
  if (active) {
    // A failed activation clears the in-place bit, so GetHostBits does not report the host as
    // active.
    if (FAILED(text_services_->OnTxInPlaceActivate(nullptr))) {
      bits_ &= ~kTxtHostInPlaceActive;
      return false;
    }
    bits_ |= kTxtHostInPlaceActive;
  // Some engines read the back style only while they are created; the control confirms it after.
  if (owner_ != nullptr && owner_->IsTransparent()) bits_ |= kTxtHostTransparent;
    return true;
  }
  // Deactivation is not checked for failure, so the bit is always cleared and true is returned.
  text_services_->OnTxInPlaceDeactivate();
  bits_ &= ~kTxtHostInPlaceActive;
  return true;
}

}  // namespace Vellum
