// The paint manager's life cycle, its resource tables (fonts, images, parsed image descriptions,
// default attribute lists, styles, option groups, colours), the window attributes and DPI.

#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <vector>

#include "vellum/core/manager/control.h"
#include "vellum/core/base/dpi_scaler.h"
#include "vellum/core/base/ui_bounds.h"
#include "vellum/core/image/image_draw_info.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/manager/paint_manager_internal.h"
#include "vellum/core/manager/paint_manager_rules.h"
#include "vellum/core/render/paint_pass.h"
#include "vellum/core/render/render_engine.h"
#include "vellum/core/resources/resource_location.h"
#include "vellum/core/window/shadow_window.h"
#include "vellum/core/window/window_wnd.h"

namespace Vellum {

namespace {

// Font files are small; anything larger is not a font a skin would carry.
constexpr size_t kMaxFontFileSize = 64u * 1024u * 1024u;

struct ProcessState {
  CUIPtrArray managers;
  std::vector<CPaintManagerUI*> living;
  bool shared_initialised = false;
  bool use_hsl = false;
  short hue = 180;
  short saturation = 100;
  short lightness = 100;
  HPEN update_rect_pen = nullptr;
  std::vector<PluginControlCreator> creators;
  std::vector<CPaintManagerUI::ManagerGoneCallback> gone_callbacks;
};

ProcessState& Process() {
  static ProcessState state;
  return state;
}

// GDI+ is started once for the whole process and never shut down: images and fonts that use it are
// shared between windows and may outlive the manager that loaded them, so no manager may end it.
void StartGdiplusOnce() {
  static const bool started = [] {
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  (void)started;
}

LOGFONTW StockGuiLogFont() {
  LOGFONTW font{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
  return font;
}

void FreeFontInfo(TUIFontInfo* info) {
  if (info == nullptr) return;
  if (info->handle != nullptr) ::DeleteObject(info->handle);
  delete info;
}

void FreeStringTable(CUIStringMap& map) {
  map.ForEach([](const wchar_t*, void* data) { delete static_cast<CUIString*>(data); });
  map.RemoveAll();
}

CUIString FontKey(int id) {
  CUIString key;
  key.SmallFormat(L"%d", id);
  return key;
}

}  // namespace

HPEN GetUpdateRectPen() { return Process().update_rect_pen; }

CPaintManagerUI::TResourceSet& CPaintManagerUI::Shared() {
  static TResourceSet shared;
  return shared;
}

// Each manager owns its own resource set and DC pool. Lookups search the manager's own tables
// first and the process-wide set from Shared() second.
CPaintManagerUI::CPaintManagerUI() : resources_(new TResourceSet), dc_pool_(new CPaintDCPoolUI) {
  ProcessState& process = Process();
  TResourceSet& shared = Shared();
  // Only the first manager in the process seeds the shared colours and default font, creates the
  // update-rect pen, initialises the common controls and loads msimg32.dll; every later
  // constructor skips this block.
  if (!process.shared_initialised) {
    process.shared_initialised = true;
    shared.disabled_color = 0xFFA7A6AA;
    shared.font_color = 0xFF000000;
    shared.link_color = 0xFF0000FF;
    shared.link_hover_color = 0xFFD3215F;
    shared.selected_bk_color = 0xFFBAE4FF;
    LOGFONTW font = StockGuiLogFont();
    font.lfCharSet = DEFAULT_CHARSET;
    shared.default_font.handle = ::CreateFontIndirectW(&font);
    shared.default_font.face_name = font.lfFaceName;
    // Stored as a positive size, so a stock lfHeight of -11 is held as 11.
    shared.default_font.size = -font.lfHeight;
    shared.default_font.bold = font.lfWeight >= FW_BOLD;
    shared.default_font.underline = font.lfUnderline != FALSE;
    shared.default_font.italic = font.lfItalic != FALSE;
    process.update_rect_pen = ::CreatePen(PS_SOLID, 1, RGB(220, 0, 0));
    ::InitCommonControls();
    ::LoadLibraryW(L"msimg32.dll");
  }
  // Each manager starts with a copy of the shared colours as they stand when it is built. Later
  // shared changes reach it only through the SetDefault…(…, true) rule below.
  resources_->disabled_color = shared.disabled_color;
  resources_->font_color = shared.font_color;
  resources_->link_color = shared.link_color;
  resources_->link_hover_color = shared.link_hover_color;
  resources_->selected_bk_color = shared.selected_bk_color;

  StartGdiplusOnce();
  CShadowUI::RegisterShadowWindowClass(GetInstance());
  shadow_ = new CShadowUI;
  // Every constructed manager joins the living list at once, while the managers registry waits for
  // Init to attach a window.
  Process().living.push_back(this);
}

CPaintManagerUI::~CPaintManagerUI() {
  // The tables go whole before the tree: a dying control finds nothing of itself to take out,
  // and nothing it does registers, sends or handles anything here any more.
  destroying_ = true;
  std::vector<CPaintManagerUI*>& living = Process().living;
  // Leaving the living list before the callbacks run means a callback that walks
  // LivingPaintManagers() no longer meets this manager.
  living.erase(std::remove(living.begin(), living.end(), this), living.end());
  // From a copy: a callback may add another.
  const std::vector<ManagerGoneCallback> gone = Process().gone_callbacks;
  // Callbacks run before DropSideTables and before the root is deleted, so the manager's state is
  // still whole when they see it.
  for (ManagerGoneCallback callback : gone) callback(this);
  DropSideTables();
  // Subtrees leaving the window, kept, when one of their handlers ended it.
  LoseDetachingControls();
  // Controls a "destroy" handler that ended the window left undeleted, with their parents still
  // in the tree. The control each batch is deleting goes on being destroyed after this manager,
  // and perhaps its parent, have gone; what it still holds may be laid out meanwhile (a combo
  // takes its rows home from its drop-down, whose size handlers may end the window).
  for (TDeletionBatch* batch = deletion_batches_; batch != nullptr; batch = batch->outer) {
    // next indexes the control a batch will delete after the current one, so next - 1 is the
    // control whose delete is already under way. That control is only cut from the window; the
    // controls after it are deleted here, with next advanced so each is deleted once.
    if (batch->next > 0) batch->controls[batch->next - 1]->LoseWindowWithSubtree();
    while (batch->next < batch->count) delete batch->controls[batch->next++];
  }
  // The batches live with the deletions in progress, not with this manager, so the list is only
  // dropped.
  deletion_batches_ = nullptr;
  for (int i = 0; i < delayed_cleanup_.GetSize(); ++i) {
    delete static_cast<CControlUI*>(delayed_cleanup_[i]);
  }
  delayed_cleanup_.Empty();
  // Pending notifications are freed without ever being delivered.
  for (int i = 0; i < async_notify_.GetSize(); ++i) {
    delete static_cast<TUINotification*>(async_notify_[i]);
  }
  async_notify_.Empty();

  // root_ is cleared before the delete so that code run by dying controls finds no root through
  // this manager.
  CControlUI* root = root_;
  root_ = nullptr;
  delete root;

  // Only this manager's default font is freed here; the shared default font stays for the other
  // managers.
  if (resources_->default_font.handle != nullptr) ::DeleteObject(resources_->default_font.handle);
  resources_->default_font.handle = nullptr;
  // These calls pass false, so only this manager's own tables are emptied and the shared tables
  // are left intact.
  RemoveAllFonts(false);
  RemoveAllImages(false);
  RemoveAllStyle(false);
  RemoveAllDefaultAttributeList(false);
  RemoveAllOptionGroups();
  FreeStringTable(custom_attributes_);
  RemoveAllDrawInfos();
  RemoveAllTimers();

  if (tooltip_window_ != nullptr) {
    ::DestroyWindow(tooltip_window_);
    tooltip_window_ = nullptr;
  }
  // Releases the private fonts that AddFontFile registered; their handles were kept only for this.
  for (HANDLE font : font_resources_) ::RemoveFontMemResourceEx(font);
  font_resources_.clear();

  DeleteOffscreen();
  // The DC is released against window_, the window Init obtained it from.
  if (paint_dc_ != nullptr) ::ReleaseDC(window_, paint_dc_);
  paint_dc_ = nullptr;
  CUIPtrArray& managers = Process().managers;
  const int index = managers.Find(this);
  // The index is negative when Init never attached a window, because only Init adds a manager to
  // this registry.
  if (index >= 0) managers.Remove(index);
  if (drag_snapshot_ != nullptr) ::DeleteObject(drag_snapshot_);
  delete shadow_;
  delete dpi_scaler_;
}

// Each out pointer may be null and is then skipped. The return value says whether HSL adjustment
// is on; the three values come back either way.
bool CPaintManagerUI::GetHSL(short* hue, short* saturation, short* lightness) {
  const ProcessState& process = Process();
  if (hue != nullptr) *hue = process.hue;
  if (saturation != nullptr) *saturation = process.saturation;
  if (lightness != nullptr) *lightness = process.lightness;
  return process.use_hsl;
}

// Returns the process-wide list by reference, so callers add plugin creators straight into it.
std::vector<PluginControlCreator>& CPaintManagerUI::GetControlCreators() {
  return Process().creators;
}

const CUIPtrArray& CPaintManagerUI::GetPaintManagers() { return Process().managers; }

void CPaintManagerUI::AddManagerGoneCallback(ManagerGoneCallback callback) {
  std::vector<ManagerGoneCallback>& callbacks = Process().gone_callbacks;
  // A null callback, or one already registered, is ignored, so each registered callback runs
  // exactly once per destroyed manager.
  if (callback == nullptr ||
      std::find(callbacks.begin(), callbacks.end(), callback) != callbacks.end()) {
    return;
  }
  callbacks.push_back(callback);
}

std::vector<CPaintManagerUI*>& LivingPaintManagers() { return Process().living; }

void CPaintManagerUI::Init(HWND window, const wchar_t* name) {
  name_map_.Resize(83);
  // Re-initialising empties this manager's own tables; the shared tables and the parsed draw infos
  // are not touched here.
  RemoveAllFonts(false);
  RemoveAllImages(false);
  RemoveAllStyle(false);
  RemoveAllDefaultAttributeList(false);
  FreeStringTable(custom_attributes_);
  RemoveAllOptionGroups();
  RemoveAllTimers();
  // A null name is stored as an empty string.
  name_ = name != nullptr ? name : L"";
  // When Init is called again with the same window, the DC and the registry entry are kept as they
  // are.
  if (window != window_) {
    // The shadow belongs to the window the manager paints; attaching a root creates it again.
    if (shadow_ != nullptr) shadow_->LeaveParent();
    // The old DC must be released with the window it came from, so this happens before window_
    // changes.
    if (paint_dc_ != nullptr) ::ReleaseDC(window_, paint_dc_);
    window_ = window;
    // MeasureFont needs this DC. With a null window there is none, and fonts stay unmeasured until
    // a window is attached.
    paint_dc_ = window != nullptr ? ::GetDC(window) : nullptr;
    CUIPtrArray& managers = Process().managers;
    // The Find guard keeps a manager listed only once across repeated Init calls with different
    // windows.
    if (managers.Find(this) < 0) managers.Add(this);
  }
}

// ---- DPI ----

CDpiScaler* CPaintManagerUI::GetDpiScaler() {
  // The scaler is created lazily, so every scaled getter works before SetDPI has ever been called;
  // the destructor deletes it.
  if (dpi_scaler_ == nullptr) dpi_scaler_ = new CDpiScaler;
  return dpi_scaler_;
}

void CPaintManagerUI::SetDPI(int dpi) {
  CDpiScaler* scaler = GetDpiScaler();
  // The old scale is kept so the window's current size can be rescaled in proportion to the new
  // one.
  const int old_scale = scaler->GetScale();
  scaler->SetScale(dpi);
  // Fonts, images and draw infos are rebuilt even before a window exists, so the first paint
  // already uses the new scale.
  ResetDPIAssets();
  // Before the window exists there is nothing to move, lay out or tell.
  if (window_ == nullptr || !::IsWindow(window_)) return;
  // The window's size event reaches the focused control, whose handler may destroy the window and
  // this manager with it.
  CPaintManagerWatchUI self(this);
  // A maximised window keeps its size; it only gets the relayout and the posted message.
  if (!::IsZoomed(window_)) {
    RECT rect{};
    ::GetWindowRect(window_, &rect);
    // For a child window, GetWindowRect gives screen coordinates. These are mapped into the
    // parent's client area because SetWindowPos positions a child in its parent's coordinates;
    // without the mapping the child would jump.
    if ((::GetWindowLongPtrW(window_, GWL_STYLE) & WS_CHILD) != 0) {
      ::MapWindowPoints(HWND_DESKTOP, ::GetParent(window_), reinterpret_cast<POINT*>(&rect), 2);
    }
    const SIZE size = ScaleWindowSize({rect.right - rect.left, rect.bottom - rect.top}, old_scale,
                                      scaler->GetScale());
    ::SetWindowPos(window_, nullptr, rect.left, rect.top, size.cx, size.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // SetWindowPos delivers the size messages synchronously. If a handler destroyed this manager,
    // reading root_ or window_ afterwards would touch freed memory.
    if (!self.IsAlive()) return;
  }
  // The message is posted rather than sent, so its handlers run later from the message loop, after
  // this call has returned.
  if (root_ != nullptr) root_->NeedUpdate();
  ::PostMessageW(window_, kDpiChangedMessage, 0, 0);
}

void CPaintManagerUI::ResetDPIAssets() {
  // Draw infos were parsed with the old scaler and images may have been loaded for it. Clearing
  // them makes GetDrawInfo and GetOrLoadImage rebuild them at the new scale; only this manager's
  // images go.
  RemoveAllDrawInfos();
  RemoveAllImages(false);
  const LOGFONTW stock = StockGuiLogFont();
  CDpiScaler* scaler = GetDpiScaler();
  // Fonts without a handle are skipped. The new font is created before the old one is deleted, so
  // a failed creation keeps the old font working.
  auto rebuild = [&](TUIFontInfo* info) {
    if (info == nullptr || info->handle == nullptr) return;
    LOGFONTW font = MakeSkinLogFont(stock, info->face_name.GetData(), scaler->Scale(info->size),
                                    info->bold, info->underline, info->italic, true);
    font.lfQuality = CLEARTYPE_QUALITY;
    HFONT handle = ::CreateFontIndirectW(&font);
    if (handle == nullptr) return;
    ::DeleteObject(info->handle);
    info->handle = handle;
    // The metrics are zeroed because MeasureFont only measures a font whose tmHeight is 0; stale
    // metrics of the old size would otherwise stay.
    info->tm = {};
    MeasureFont(info);
  };
  resources_->fonts.ForEach([&](const wchar_t*, void* data) {
    rebuild(static_cast<TUIFontInfo*>(data));
  });
  rebuild(&resources_->default_font);
  // Shared fonts, including the shared default, are rebuilt at this manager's scale, so they
  // follow whichever manager changed DPI last.
  Shared().fonts.ForEach([&](const wchar_t*, void* data) {
    rebuild(static_cast<TUIFontInfo*>(data));
  });
  rebuild(&Shared().default_font);
  // The layered image's rectangles were scaled for the old DPI.
  if (layered_image_ != nullptr) {
    ParseLayeredImage();
    layered_changed_ = true;
  }

  if (root_ == nullptr) return;
  // Rich edits keep fonts of their own, so each is asked to refresh through its font-refresh
  // interface; a control without that interface is skipped.
  CUIPtrArray* rich_edits = FindControlsByClass(root_, L"RichEditUI");
  for (int i = 0; i < rich_edits->GetSize(); ++i) {
    auto* control = static_cast<CControlUI*>(rich_edits->GetAt(i));
    auto* refresh = static_cast<IFontRefreshUI*>(control->GetInterface(kFontRefreshInterface));
    if (refresh != nullptr) refresh->RefreshFont();
  }
}

// ---- Colours ----

#define VELLUM_DEFAULT_COLOR(Name, field)                                  \
  DWORD CPaintManagerUI::GetDefault##Name() const { return resources_->field; } \
  void CPaintManagerUI::SetDefault##Name(DWORD color, bool shared) {       \
    if (shared) {                                                          \
      const DWORD old = Shared().field;                                    \
      Shared().field = color;                                              \
      if (resources_->field == old) resources_->field = color;             \
    } else {                                                               \
      resources_->field = color;                                           \
    }                                                                      \
  }
// Each expansion defines a getter and a setter. With shared set, a manager follows the new shared
// colour only if it still had the old one. Example: shared and own font colour are both black;
// setting shared red makes both red. Had the manager been set to blue, it stays blue. Other
// managers are not updated by this call.
VELLUM_DEFAULT_COLOR(DisabledColor, disabled_color)
VELLUM_DEFAULT_COLOR(FontColor, font_color)
VELLUM_DEFAULT_COLOR(LinkFontColor, link_color)
VELLUM_DEFAULT_COLOR(LinkHoverFontColor, link_hover_color)
VELLUM_DEFAULT_COLOR(SelectedBkColor, selected_bk_color)
#undef VELLUM_DEFAULT_COLOR

// ---- Fonts ----

TUIFontInfo* CPaintManagerUI::MeasureFont(TUIFontInfo* info) {
  // Metrics are filled lazily, once: a font that is already measured (non-zero tmHeight), has no
  // handle, or meets a manager without a DC is returned unchanged.
  if (info == nullptr || info->tm.tmHeight != 0 || paint_dc_ == nullptr || info->handle == nullptr) {
    return info;
  }
  // The previous object is selected back into the DC afterwards, so measuring leaves the shared
  // paint DC's selection as it was.
  HGDIOBJ old = ::SelectObject(paint_dc_, info->handle);
  ::GetTextMetricsW(paint_dc_, &info->tm);
  ::SelectObject(paint_dc_, old);
  return info;
}

CUIStringMap& CPaintManagerUI::FontTable(bool shared) {
  // When force_shared_ is set, every add goes to the shared table whatever the argument says. The
  // RemoveAll… functions do not consult this flag.
  return shared || force_shared_ ? Shared().fonts : resources_->fonts;
}

namespace {
// Glyphs thousands of pixels high make every text paint crawl: no skin's font is this large. A
// font's size is held as it enters, so that it is found again by the size it was held at.
int FontSize(int size) { return Bounded(size, kMaxFontSize); }
}  // namespace

HFONT CPaintManagerUI::AddFont(int id, const wchar_t* face, int size, bool bold, bool underline,
                               bool italic, bool shared) {
  // The size is clamped before it is both scaled and stored. The table therefore holds the
  // unscaled size that GetFont(face, size, …) compares against, and ResetDPIAssets rescales from
  // it.
  size = FontSize(size);
  const LOGFONTW font = MakeSkinLogFont(StockGuiLogFont(), face, GetDpiScaler()->Scale(size), bold,
                                        underline, italic, false);
  HFONT handle = ::CreateFontIndirectW(&font);
  // If creation fails, nothing is stored and any earlier font under this id stays in place.
  if (handle == nullptr) return nullptr;
  auto* info = new TUIFontInfo;
  info->handle = handle;
  // The face name stored is the one MakeSkinLogFont wrote into the LOGFONT, and that is the name
  // GetFont later compares against.
  info->face_name = font.lfFaceName;
  info->size = size;
  info->bold = bold;
  info->underline = underline;
  info->italic = italic;
  MeasureFont(info);

  CUIStringMap& table = FontTable(shared);
  const CUIString key = FontKey(id);
  // Set returns whatever was stored under this id before; that font and its GDI handle are freed,
  // so adding to an existing id replaces it. The returned handle stays owned by the table.
  FreeFontInfo(static_cast<TUIFontInfo*>(table.Set(key.GetData(), info)));
  return handle;
}

void CPaintManagerUI::SetDefaultFont(const wchar_t* face, int size, bool bold, bool underline,
                                     bool italic, bool shared) {
  size = FontSize(size);
  const LOGFONTW font = MakeSkinLogFont(StockGuiLogFont(), face, GetDpiScaler()->Scale(size), bold,
                                        underline, italic, true);
  HFONT handle = ::CreateFontIndirectW(&font);
  // On failure the previous default font is left untouched.
  if (handle == nullptr) return;
  TUIFontInfo& target = shared ? Shared().default_font : resources_->default_font;
  if (target.handle != nullptr) ::DeleteObject(target.handle);
  target.handle = handle;
  target.face_name = font.lfFaceName;
  target.size = size;
  target.bold = bold;
  target.underline = underline;
  target.italic = italic;
  // The metrics are zeroed so MeasureFont measures the new font instead of keeping the old one's
  // metrics.
  target.tm = {};
  MeasureFont(&target);
}

TUIFontInfo* CPaintManagerUI::GetDefaultFontInfo() {
  // The manager's own default font counts only once it has a face name, which it gets from a
  // non-shared SetDefaultFont call; until then the shared default is used.
  TUIFontInfo* info = resources_->default_font.face_name.IsEmpty() ? &Shared().default_font
                                                                   : &resources_->default_font;
  return MeasureFont(info);
}

// GetFontInfo always falls back to a default font's info, which is never null, so the handle can
// be read directly; the handle itself is null if that font was never created.
HFONT CPaintManagerUI::GetFont(int id) { return GetFontInfo(id)->handle; }

TUIFontInfo* CPaintManagerUI::GetFontInfo(int id) {
  // Lookup order: a negative id means the default font; otherwise the manager's table, then the
  // shared table, then the default.
  if (id < 0) return GetDefaultFontInfo();
  const CUIString key = FontKey(id);
  auto* info = static_cast<TUIFontInfo*>(resources_->fonts.Find(key.GetData()));
  if (info == nullptr) info = static_cast<TUIFontInfo*>(Shared().fonts.Find(key.GetData()));
  if (info == nullptr) return GetDefaultFontInfo();
  return MeasureFont(info);
}

HFONT CPaintManagerUI::GetFont(const wchar_t* face, int size, bool bold, bool underline,
                               bool italic) {
  // Clamped the same way as in AddFont, so the same arguments find the font AddFont stored.
  size = FontSize(size);
  HFONT found = nullptr;
  auto match = [&](const wchar_t*, void* data) {
    const auto* info = static_cast<const TUIFontInfo*>(data);
    // A null face compares as an empty name. All five properties must match. A match in the
    // manager's table wins over the shared table, and there is no default fallback: null comes
    // back when nothing matches.
    if (found == nullptr && info->face_name == (face != nullptr ? face : L"") &&
        info->size == size && info->bold == bold && info->underline == underline &&
        info->italic == italic) {
      found = info->handle;
    }
  };
  resources_->fonts.ForEach(match);
  if (found == nullptr) Shared().fonts.ForEach(match);
  return found;
}

TUIFontInfo* CPaintManagerUI::GetFontInfo(HFONT font) {
  TUIFontInfo* found = nullptr;
  auto match = [&](const wchar_t*, void* data) {
    auto* info = static_cast<TUIFontInfo*>(data);
    if (found == nullptr && info->handle == font) found = info;
  };
  resources_->fonts.ForEach(match);
  if (found == nullptr) Shared().fonts.ForEach(match);
  // A handle that is in neither table, the default fonts' own handles included, yields the default
  // font's info.
  if (found == nullptr) return GetDefaultFontInfo();
  return MeasureFont(found);
}

bool CPaintManagerUI::AddFontFile(const wchar_t* file_name) {
  if (file_name == nullptr || file_name[0] == L'\0') return false;
  std::vector<BYTE> bytes;
  // The name is tried as a packaged resource first, then as a file on disk; both reads are limited
  // to kMaxFontFileSize.
  if (ReadResourceFile(file_name, kMaxFontFileSize, &bytes) != ResourceReadResult::kOk) {
    bytes.clear();
    if (ReadWholeFile(file_name, kMaxFontFileSize, &bytes) != ResourceReadResult::kOk) return false;
  }
  DWORD count = 0;
  // GDI registers the font privately to this process. It is not entered in any font table; AddFont
  // or SetDefaultFont can then name its face.
  HANDLE font = ::AddFontMemResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), nullptr,
                                       &count);
  if (font == nullptr) return false;
  // The handle is kept only so the destructor can remove the font again.
  font_resources_.push_back(font);
  return true;
}

void CPaintManagerUI::RemoveAllFonts(bool shared) {
  CUIStringMap& table = shared ? Shared().fonts : resources_->fonts;
  table.ForEach([](const wchar_t*, void* data) {
    FreeFontInfo(static_cast<TUIFontInfo*>(data));
  });
  table.RemoveAll();
}

// ---- Images ----

namespace {

TUIImageInfo* LoadNamedImage(const wchar_t* name, DWORD mask, bool gdiplus, HINSTANCE instance) {
  return gdiplus ? CRenderUI::LoadImageGdiplus(name, nullptr, mask, instance)
                 : CRenderUI::LoadImage(name, nullptr, mask, instance);
}

// HSL adjustment works on a pixel block apart from the bitmap: the adjusted pixels are written
// into the bitmap, the untouched copy stays for the next adjustment.
void KeepHslPixels(TUIImageInfo* image) {
  DIBSECTION dib{};
  // Only a DIB section with reachable pixel bits gets the copies; any other bitmap is left without
  // them.
  if (image->bitmap == nullptr ||
      ::GetObjectW(image->bitmap, sizeof(dib), &dib) != static_cast<int>(sizeof(dib)) ||
      dib.dsBm.bmBits == nullptr) {
    return;
  }
  // Four bytes per pixel, computed in size_t so large images do not overflow int: a 100 x 50 image
  // needs 20,000 bytes per copy.
  const size_t size = static_cast<size_t>(image->width) * image->height * 4;
  image->bits = static_cast<BYTE*>(std::malloc(size));
  image->hsl_bits = static_cast<BYTE*>(std::malloc(size));
  // Both copies are kept or neither is, so later code never finds just one of them.
  if (image->bits == nullptr || image->hsl_bits == nullptr) {
    std::free(image->bits);
    std::free(image->hsl_bits);
    image->bits = image->hsl_bits = nullptr;
    return;
  }
  std::memcpy(image->bits, dib.dsBm.bmBits, size);
  std::memcpy(image->hsl_bits, dib.dsBm.bmBits, size);
}

}  // namespace

TUIImageInfo* CPaintManagerUI::AddImage(const wchar_t* name, const wchar_t* type, DWORD mask,
                                        bool use_hsl, bool gdiplus, bool shared,
                                        HINSTANCE instance) {
  if (name == nullptr || name[0] == L'\0') return nullptr;
  TUIImageInfo* image = nullptr;
  // With a resource type given, the name must start with a digit and is read as a resource id:
  // "101" loads id 101, and "abc" is rejected. _wtoi stops at the first non-digit.
  if (type != nullptr && type[0] != L'\0') {
    if (!std::iswdigit(name[0])) return nullptr;
    const UINT id = static_cast<UINT>(_wtoi(name));
    image = gdiplus ? CRenderUI::LoadImageGdiplus(MAKEINTRESOURCEW(id), type, mask, instance)
                    : CRenderUI::LoadImage(id, type, mask, instance);
  } else {
    image = LoadNamedImage(name, mask, gdiplus, instance);
    const CUIString written(name);
    CUIString plain;
    // A named load that fails is retried without a scale mark when the name contains both '@' and
    // '.'. The flag records that the image came from a name other than the one asked for.
    if (image == nullptr && written.Find(L'@') >= 0 && written.Find(L'.') >= 0 &&
        CutDpiSuffix(written, &plain)) {
      image = LoadNamedImage(plain.GetData(), mask, gdiplus, instance);
      if (image != nullptr) image->plain_stand_in = true;
    }
    // A folder with a dot in its name got a scale mark too, which the cut above leaves in place.
    CUIString original;
    // The second retry runs only when it would try a name different from the first retry.
    if (image == nullptr && RemoveDpiMarks(written, &original) && original != plain) {
      image = LoadNamedImage(original.GetData(), mask, gdiplus, instance);
      if (image != nullptr) image->plain_stand_in = true;
    }
  }
  if (image == nullptr) return nullptr;

  image->use_hsl = use_hsl;
  image->res_type = type != nullptr ? type : L"";
  image->mask = mask;
  if (use_hsl) KeepHslPixels(image);
  // When HSL adjustment is on process-wide, a new image is adjusted at once with the current
  // values.
  short hue = 180, saturation = 100, lightness = 100;
  if (GetHSL(&hue, &saturation, &lightness)) {
    CRenderUI::AdjustImage(true, image, hue, saturation, lightness);
  }

  // The image is stored under the name that was asked for, even when it loaded from another name,
  // so the next lookup by that name hits.
  CUIStringMap& table = shared || force_shared_ ? Shared().images : resources_->images;
  auto* old = static_cast<TUIImageInfo*>(table.Set(name, image));
  // Replacing an entry frees the image it displaced; the identity check keeps the image just
  // stored from being freed.
  if (old != nullptr && old != image) CRenderUI::FreeImage(old);
  return image;
}

// Lookup only, never loads: the manager's table first, then the shared one.
TUIImageInfo* CPaintManagerUI::GetImage(const wchar_t* name) {
  if (name == nullptr) return nullptr;
  auto* image = static_cast<TUIImageInfo*>(resources_->images.Find(name));
  if (image == nullptr) image = static_cast<TUIImageInfo*>(Shared().images.Find(name));
  return image;
}

TUIImageInfo* CPaintManagerUI::GetOrLoadImage(const wchar_t* name, const wchar_t* type,
                                              DWORD mask, bool use_hsl, bool gdiplus,
                                              HINSTANCE instance) {
  TUIImageInfo* image = GetImage(name);
  // On a miss the image is loaded into this manager's table, unless force_shared_ sends it to the
  // shared table.
  if (image == nullptr) image = AddImage(name, type, mask, use_hsl, gdiplus, false, instance);
  return image;
}

void CPaintManagerUI::RemoveAllImages(bool shared) {
  CUIStringMap& table = shared ? Shared().images : resources_->images;
  table.ForEach([](const wchar_t*, void* data) {
    CRenderUI::FreeImage(static_cast<TUIImageInfo*>(data));
  });
  table.RemoveAll();
}

// ---- Parsed image descriptions ----

TImageDrawInfo* CPaintManagerUI::GetDrawInfo(const wchar_t* image, const wchar_t* modify) {
  CUIString key(image);
  key += CUIString(modify);
  // With both strings empty there is nothing to parse, and null is returned.
  if (key.IsEmpty()) return nullptr;
  auto* info = static_cast<TImageDrawInfo*>(draw_infos_.Find(key.GetData()));
  if (info != nullptr) return info;
  info = new TImageDrawInfo;
  // The description is parsed once with the current scaler and then cached per manager;
  // ResetDPIAssets clears the cache so the next call reparses at the new scale.
  info->Parse(image, modify, *GetDpiScaler());
  draw_infos_.Insert(key.GetData(), info);
  return info;
}

void CPaintManagerUI::RemoveAllDrawInfos() {
  draw_infos_.ForEach([](const wchar_t*, void* data) {
    delete static_cast<TImageDrawInfo*>(data);
  });
  draw_infos_.RemoveAll();
}

// ---- Default attribute lists and styles ----

void CPaintManagerUI::AddDefaultAttributeList(const wchar_t* class_name, const wchar_t* attributes,
                                              bool shared) {
  if (class_name == nullptr) return;
  CUIStringMap& table =
      shared || force_shared_ ? Shared().attribute_lists : resources_->attribute_lists;
  // A later list for the same class replaces the earlier one, and the displaced text is deleted.
  delete static_cast<CUIString*>(table.Set(class_name, new CUIString(attributes)));
}

const wchar_t* CPaintManagerUI::GetDefaultAttributeList(const wchar_t* class_name) const {
  if (class_name == nullptr) return nullptr;
  // The returned pointer stays valid until that entry is replaced or its table is emptied.
  auto* text = static_cast<CUIString*>(resources_->attribute_lists.Find(class_name));
  if (text == nullptr) text = static_cast<CUIString*>(Shared().attribute_lists.Find(class_name));
  return text != nullptr ? text->GetData() : nullptr;
}

void CPaintManagerUI::RemoveAllDefaultAttributeList(bool shared) {
  FreeStringTable(shared ? Shared().attribute_lists : resources_->attribute_lists);
}

void CPaintManagerUI::AddStyle(const wchar_t* name, const wchar_t* attributes, bool shared) {
  if (name == nullptr) return;
  CUIStringMap& table = shared || force_shared_ ? Shared().styles : resources_->styles;
  auto* text = new CUIString(attributes);
  // Unlike attribute lists, styles keep their first definition.
  if (!table.Insert(name, text)) delete text;  // the first definition stays
}

const wchar_t* CPaintManagerUI::GetStyle(const wchar_t* name) const {
  if (name == nullptr) return nullptr;
  auto* text = static_cast<CUIString*>(resources_->styles.Find(name));
  if (text == nullptr) text = static_cast<CUIString*>(Shared().styles.Find(name));
  return text != nullptr ? text->GetData() : nullptr;
}

void CPaintManagerUI::RemoveAllStyle(bool shared) {
  FreeStringTable(shared ? Shared().styles : resources_->styles);
}

// ---- Option groups ----

bool CPaintManagerUI::AddOptionGroup(const wchar_t* group, CControlUI* control) {
  // Joining is refused while the manager is being destroyed, so dying controls cannot re-enter a
  // group.
  if (group == nullptr || destroying_) return false;
  // Membership is known per control: a group of thousands is not searched for each new member.
  const auto range = control_groups_.equal_range(control);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.name == group) return false;
  }
  auto* controls = static_cast<CUIPtrArray*>(option_groups_.Find(group));
  if (controls == nullptr) {
    controls = new CUIPtrArray(6);
    if (!option_groups_.Insert(group, controls)) {
      delete controls;
      return false;
    }
  }
  // If the add fails, the group is dropped only when it is empty, which is the case when it was
  // created by this very call.
  if (!controls->Add(control)) {
    if (controls->IsEmpty()) {
      option_groups_.Remove(group);
      delete controls;
    }
    return false;
  }
  // The membership remembers the group's array so RemoveOptionGroup reaches it without searching
  // the group table.
  control_groups_.emplace(control, TGroupMembership{CUIString(group), controls});
  MarkListed(control, kListedGroups);
  return true;
}

CUIPtrArray* CPaintManagerUI::GetOptionGroup(const wchar_t* group) {
  if (group == nullptr) return nullptr;
  return static_cast<CUIPtrArray*>(option_groups_.Find(group));
}

void CPaintManagerUI::RemoveOptionGroup(const wchar_t* group, CControlUI* control) {
  if (group == nullptr) return;
  // Only a member is looked for in the group: a control that already left costs no search.
  CUIPtrArray* controls = nullptr;
  const auto range = control_groups_.equal_range(control);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.name == group) {
      controls = it->second.members;
      control_groups_.erase(it);
      break;
    }
  }
  if (controls == nullptr) return;
  // Members usually leave in the order they joined, or the last first: look from both ends.
  int index = -1;
  // Both ends are compared on each step. With five members, the order is index 0 and 4, then 1 and
  // 3, then 2.
  for (int front = 0, back = controls->GetSize() - 1; front <= back; ++front, --back) {
    if ((*controls)[front] == control) {
      index = front;
      break;
    }
    if ((*controls)[back] == control) {
      index = back;
      break;
    }
  }
  if (index >= 0) controls->Remove(index);
  // An emptied group is removed and freed, so GetOptionGroup returns null for it afterwards.
  if (controls->IsEmpty()) {
    option_groups_.Remove(group);
    delete controls;
  }
}

// Only the group arrays are freed; the member controls are not touched.
void CPaintManagerUI::RemoveAllOptionGroups() {
  option_groups_.ForEach([](const wchar_t*, void* data) {
    delete static_cast<CUIPtrArray*>(data);
  });
  option_groups_.RemoveAll();
  control_groups_.clear();
}

// ---- Window attributes ----

void CPaintManagerUI::SetInitSize(int cx, int cy) {
  // A window larger than all screens together shows nothing more, while every paint of it fills
  // the whole area (gigabytes for a size near the integer range).
  const SIZE screens = ScreensExtent();
  // Each side is clamped to the range 0 to the extent of all screens.
  init_size_ = {Bounded(cx, 0, screens.cx), Bounded(cy, 0, screens.cy)};
  // The window is resized here only before a root is attached; once a root is attached, this call
  // only stores the size.
  if (root_ == nullptr && window_ != nullptr) {
    ::SetWindowPos(window_, nullptr, 0, 0, init_size_.cx, init_size_.cy,
                   SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  }
}

void CPaintManagerUI::SetSizeBox(const RECT& size_box) {
  // The values are stored unscaled, and the getters below scale them on every read, so a DPI
  // change applies without setting them again.
  size_box_ = Bounded(size_box, kMaxWindowExtent);
}
void CPaintManagerUI::SetCaptionRect(const RECT& caption) {
  caption_ = Bounded(caption, kMaxWindowExtent);
}
void CPaintManagerUI::SetRoundCorner(int cx, int cy) {
  round_corner_ = {Bounded(cx, 0, kMaxBorderExtent), Bounded(cy, 0, kMaxBorderExtent)};
}
void CPaintManagerUI::SetMinInfo(int cx, int cy) {
  min_info_ = {Bounded(cx, 0, kMaxWindowExtent), Bounded(cy, 0, kMaxWindowExtent)};
}
void CPaintManagerUI::SetMaxInfo(int cx, int cy) {
  max_info_ = {Bounded(cx, 0, kMaxWindowExtent), Bounded(cy, 0, kMaxWindowExtent)};
}

// Every read scales by the current DPI, so callers get pixel values.
RECT CPaintManagerUI::GetSizeBox() { return GetDpiScaler()->Scale(size_box_); }
RECT CPaintManagerUI::GetCaptionRect() { return GetDpiScaler()->Scale(caption_); }
SIZE CPaintManagerUI::GetRoundCorner() { return GetDpiScaler()->Scale(round_corner_); }
SIZE CPaintManagerUI::GetMinInfo() { return GetDpiScaler()->Scale(min_info_); }
SIZE CPaintManagerUI::GetMaxInfo() { return GetDpiScaler()->Scale(max_info_); }

CShadowUI* CPaintManagerUI::GetShadow() { return shadow_; }

}  // namespace Vellum
