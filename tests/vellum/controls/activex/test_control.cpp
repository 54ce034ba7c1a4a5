// A small OLE control for the host's tests: windowless or windowed by class id, recording every
// call it receives and what the site answered to the calls it made.

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <exdisp.h>

#include <cstdio>
#include <string>

#include "tests/vellum/controls/activex/fake_browser.h"
#include "tests/vellum/controls/activex/test_control.h"

namespace {

using test_control::Kind;

// Every object in the module appends here, one line per entry. The host reads the log through
// TestControlLog and empties it through TestControlClearLog.
std::wstring g_log;
// Backs the pointer TestControlLog returns, so that pointer stays valid while g_log keeps growing,
// up to the next TestControlLog call.
std::wstring g_log_copy;
// Holds no reference of its own: it is the site the newest SetClientSite got, and a destroyed
// object clears it if it still points at that object's site.
IOleClientSite* g_newest_site = nullptr;
// Changed only with interlocked calls in the object's constructor and destructor, and reported by
// TestControlLiveObjects.
LONG g_live_objects = 0;
// Set in DllMain. The window class and each windowed object's child window are created against
// this instance.
HINSTANCE g_instance = nullptr;
// As many controls do, the object asks its site for the focus: a windowless one when it is
// clicked, any one as it is activated in place.
bool g_focus_on_click = false;
bool g_focus_on_activate = false;

void Log(const std::wstring& line) {
  g_log += line;
  g_log += L'\n';
}

void LogLine(const wchar_t* line) { Log(line); }

// Formats the HRESULT as eight upper-case hex digits, so S_OK becomes 00000000 and E_NOTIMPL
// becomes 80004001.
std::wstring Hex(HRESULT hr) {
  wchar_t text[16];
  std::swprintf(text, 16, L"%08lX", static_cast<unsigned long>(hr));
  return text;
}

// Yields left,top,right,bottom, so a rect from (0,0) to (100,50) reads 0,0,100,50.
std::wstring RectText(const RECT& r) {
  return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) +
         L"," + std::to_wstring(r.bottom);
}

bool RegisterWindowClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = g_instance;
  wc.lpszClassName = test_control::kWindowClass;
  // An earlier registration counts as success, so every windowed object after the first reuses the
  // class.
  return ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// One object serves all these interfaces. Its kind decides in QueryInterface which of them it
// admits, while the sites, child window and active flag are shared by all of them.
class TestObject final : public IOleObject,
                   public IOleInPlaceObjectWindowless,
                   public IOleInPlaceActiveObject,
                   public IViewObjectEx,
                   public IPersistStreamInit,
                   public IObjectWithSite,
                   public IOleControl,
                   public IRunnableObject {
 public:
  explicit TestObject(Kind kind) : kind_(kind) { ::InterlockedIncrement(&g_live_objects); }

  // Every kind except kWindowed counts as windowless.
  bool windowless() const { return kind_ != test_control::kWindowed; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // For the view ids, kWindowless admits IViewObject, IViewObject2 and IViewObjectEx, and
    // kWindowed the first two. kWindowlessPlainView admits only IViewObject, and kWindowlessNoView
    // none of them.
    if (iid == IID_IUnknown || iid == IID_IOleObject) {
      *out = static_cast<IOleObject*>(this);
    } else if (iid == IID_IOleInPlaceObject || (iid == IID_IOleInPlaceObjectWindowless && windowless())) {
      *out = static_cast<IOleInPlaceObjectWindowless*>(this);
    } else if (iid == IID_IOleInPlaceActiveObject) {
      *out = static_cast<IOleInPlaceActiveObject*>(this);
    } else if ((iid == IID_IViewObject && kind_ != test_control::kWindowlessNoView) ||
               (iid == IID_IViewObject2 &&
                (kind_ == test_control::kWindowless || kind_ == test_control::kWindowed)) ||
               (iid == IID_IViewObjectEx && kind_ == test_control::kWindowless)) {
      *out = static_cast<IViewObjectEx*>(this);
    } else if (iid == IID_IPersistStreamInit) {
      *out = static_cast<IPersistStreamInit*>(this);
    } else if (iid == IID_IObjectWithSite) {
      *out = static_cast<IObjectWithSite*>(this);
    } else if (iid == IID_IWebBrowser2 && kind_ == test_control::kWindowed) {
      // Stands in for the browser so that a browser control can host this object: a tear-off
      // whose document takes a UI handler; it asks the object for every other interface.
      *out = fake_browser::NewBrowser(static_cast<IOleObject*>(this), &LogLine);
      // Returns before the AddRef below, because the new browser already carries its one reference
      // and takes its own on the object.
      return S_OK;
    } else if (iid == IID_IOleControl) {
      *out = static_cast<IOleControl*>(this);
    } else if (iid == IID_IRunnableObject) {
      *out = static_cast<IRunnableObject*>(this);
    } else {
      return E_NOINTERFACE;
    }
    // Adds one reference for each pointer handed out, which the caller releases.
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG count = --refs_;
    if (count == 0) {
      // A host that lets go of the last reference while the object is still working in one of
      // its calls would have it go on in freed memory: that is logged, and the object dies after.
      if (calls_ > 0) {
        Log(L"Released during a call");
        // Returns with refs_ at zero and the object still alive. The InCall destructor later finds
        // both counts at zero and deletes it.
        return count;
      }
      Log(L"Destroyed");
      delete this;
    }
    return count;
  }

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override {
    Log(site ? L"SetClientSite" : L"SetClientSite(null)");
    // The new site is AddRef'd before the old one is released, so passing the same site again
    // keeps it alive.
    if (site) site->AddRef();
    if (site_) site_->Release();
    site_ = site;
    g_newest_site = site;
    return S_OK;
  }
  STDMETHODIMP GetClientSite(IOleClientSite** site) override {
    *site = site_;
    // The caller gets an added reference, or null when no site is set.
    if (site_) site_->AddRef();
    return S_OK;
  }
  STDMETHODIMP SetHostNames(LPCOLESTR app, LPCOLESTR) override {
    Log(std::wstring(L"SetHostNames(") + (app ? app : L"") + L")");
    return S_OK;
  }
  STDMETHODIMP Close(DWORD) override {
    Log(L"Close");
    // Close and InPlaceDeactivate share Deactivate, which does nothing when the object is not
    // active.
    Deactivate();
    return S_OK;
  }
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) override {
    Log(L"DoVerb(" + std::to_wstring(verb) + L"," + (rect ? RectText(*rect) : L"-") + L")");
    if (site == nullptr) return E_INVALIDARG;
    // Only the three activation verbs are handled. Any other verb is logged and then gets
    // E_NOTIMPL.
    if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_UIACTIVATE && verb != OLEIVERB_SHOW) {
      return E_NOTIMPL;
    }
    // Keeps the object alive through the calls into the site below, since any of them may release
    // it.
    InCall call(this);
    // An object that is already active skips activation and returns S_OK, but UI activation and
    // the focus request below still run.
    HRESULT hr = active_ ? S_OK : (windowless() ? ActivateWindowless(site, parent) : ActivateWindowed(site));
    // in_place_site_ is null when activation failed before a site was taken.
    if (SUCCEEDED(hr) && verb == OLEIVERB_UIACTIVATE && in_place_site_ != nullptr) {
      Log(L"OnUIActivate=" + Hex(in_place_site_->OnUIActivate()));
    }
    // The focus request is made whether or not activation succeeded.
    if (g_focus_on_activate) AskForFocus(site);
    return hr;
  }
  STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override {
    Log(L"SetExtent(" + std::to_wstring(aspect) + L"," + std::to_wstring(size->cx) + L"," +
        std::to_wstring(size->cy) + L")");
    return S_OK;
  }
  STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override {
    *status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_ACTIVATEWHENVISIBLE |
              (windowless() ? OLEMISC_SETCLIENTSITEFIRST : 0);
    return S_OK;
  }
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleWindow (of both the in-place and the active object)
  STDMETHODIMP GetWindow(HWND* window) override {
    *window = window_;
    // Only a windowed object that managed to create its child window has a handle. Otherwise the
    // caller gets null and E_FAIL.
    return window_ ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }

  // IOleInPlaceObject(Windowless)
  STDMETHODIMP InPlaceDeactivate() override {
    Log(L"InPlaceDeactivate");
    Deactivate();
    return S_OK;
  }
  STDMETHODIMP UIDeactivate() override { return S_OK; }
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override {
    Log(L"SetObjectRects(" + RectText(*position) + L"|" + RectText(*clip) + L")");
    // The child window follows the position rect. The clip rect is only logged.
    if (window_) {
      ::MoveWindow(window_, position->left, position->top, position->right - position->left,
                   position->bottom - position->top, TRUE);
    }
    return S_OK;
  }
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnWindowMessage(UINT message, WPARAM, LPARAM lParam, LRESULT* result) override {
    wchar_t text[64];
    // The short casts keep negative coordinates, so a low word of 0xFFFB logs as -5. A left click
    // at (10,20) logs OnWindowMessage(0201,10,20).
    std::swprintf(text, 64, L"OnWindowMessage(%04X,%d,%d)", message, (int)(short)LOWORD(lParam),
                  (int)(short)HIWORD(lParam));
    Log(text);
    *result = 0;
    // Guards the object across the focus request, since the site may release the object meanwhile.
    InCall call(this);
    if (g_focus_on_click && message == WM_LBUTTONDOWN) AskForFocus(site_);
    return S_OK;
  }
  STDMETHODIMP GetDropTarget(IDropTarget** target) override {
    *target = nullptr;
    return E_NOTIMPL;
  }

  // IOleInPlaceActiveObject
  STDMETHODIMP TranslateAccelerator(LPMSG msg) override {
    Log(L"TranslateAccelerator(" + std::to_wstring(msg ? msg->message : 0) + L")");
    return S_OK;
  }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

  // IViewObjectEx
  STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds,
                    LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
    if (bounds == nullptr) return E_INVALIDARG;
    const RECT rect{bounds->left, bounds->top, bounds->right, bounds->bottom};
    Log(L"Draw(" + std::to_wstring(aspect) + L"," + RectText(rect) + L")");
    // Fills the bounds with the fixed colour, whatever aspect is asked for, and deletes the brush
    // right after.
    HBRUSH brush = ::CreateSolidBrush(test_control::kDrawColor);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
    return S_OK;
  }
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
  STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
  STDMETHODIMP GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL) override { return E_NOTIMPL; }
  STDMETHODIMP GetRect(DWORD, LPRECTL) override { return E_NOTIMPL; }
  STDMETHODIMP GetViewStatus(DWORD* status) override {
    *status = VIEWSTATUS_OPAQUE;
    return S_OK;
  }
  // Hit only in the left half of the bounds.
  STDMETHODIMP QueryHitPoint(DWORD, LPCRECT bounds, POINT point, LONG, DWORD* hit) override {
    Log(L"QueryHitPoint(" + std::to_wstring(point.x) + L"," + std::to_wstring(point.y) + L")");
    // The midpoint is the right edge, and PtInRect excludes the right edge. With bounds from 0 to
    // 100, x = 49 is a hit and x = 50 is outside.
    const RECT left_half{bounds->left, bounds->top, (bounds->left + bounds->right) / 2, bounds->bottom};
    *hit = ::PtInRect(&left_half, point) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
  }
  STDMETHODIMP QueryHitRect(DWORD, LPCRECT, LPCRECT, LONG, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) override {
    return E_NOTIMPL;
  }

  // IPersistStreamInit
  STDMETHODIMP GetClassID(CLSID* clsid) override {
    *clsid = test_control::ClassId(kind_);
    return S_OK;
  }
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(LPSTREAM) override { return E_NOTIMPL; }
  STDMETHODIMP Save(LPSTREAM, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP InitNew() override {
    Log(L"InitNew");
    return S_OK;
  }

  // IObjectWithSite
  STDMETHODIMP SetSite(IUnknown* site) override {
    // No site is stored here, which is why GetSite always fails.
    Log(site ? L"SetSite" : L"SetSite(null)");
    return S_OK;
  }
  STDMETHODIMP GetSite(REFIID, void** out) override {
    *out = nullptr;
    return E_FAIL;
  }

  // IOleControl
  STDMETHODIMP GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
  STDMETHODIMP OnMnemonic(MSG*) override { return E_NOTIMPL; }
  STDMETHODIMP OnAmbientPropertyChange(DISPID) override { return S_OK; }
  STDMETHODIMP FreezeEvents(BOOL) override { return S_OK; }

  // IRunnableObject: the host's running locks are logged.
  STDMETHODIMP GetRunningClass(CLSID* clsid) override {
    *clsid = test_control::ClassId(kind_);
    return S_OK;
  }
  STDMETHODIMP Run(LPBINDCTX) override { return S_OK; }
  BOOL STDMETHODCALLTYPE IsRunning() override { return TRUE; }
  STDMETHODIMP LockRunning(BOOL lock, BOOL last_unlock_closes) override {
    Log(L"LockRunning(" + std::to_wstring(lock ? 1 : 0) + L"," +
        std::to_wstring(last_unlock_closes ? 1 : 0) + L")");
    return S_OK;
  }
  STDMETHODIMP SetContainedObject(BOOL) override { return S_OK; }

 private:
  // Counts the calls the object is working in, and deletes it after the last one when the host let
  // go of it meanwhile.
  class InCall {
   public:
    // calls_ also counts nested calls. The object is deleted only when the outermost call ends
    // with no reference left.
    explicit InCall(TestObject* object) : object_(object) { ++object_->calls_; }
    ~InCall() {
      if (--object_->calls_ == 0 && object_->refs_ == 0) {
        Log(L"Destroyed");
        delete object_;
      }
    }

   private:
    TestObject* object_;
  };

  // Only a site with IOleInPlaceSiteWindowless is asked. With no site, or another kind of site,
  // nothing is requested or logged.
  void AskForFocus(IOleClientSite* site) {
    IOleInPlaceSiteWindowless* wsite = nullptr;
    if (site == nullptr ||
        FAILED(site->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&wsite)))) {
      return;
    }
    // No reference of its own for the call, as an object calls the site it keeps.
    wsite->Release();
    Log(L"SetFocus=" + Hex(wsite->SetFocus(TRUE)));
  }

  // Private, so the object is deleted only from Release or from InCall.
  ~TestObject() {
    if (window_) ::DestroyWindow(window_);
    if (in_place_site_) in_place_site_->Release();
    if (site_) site_->Release();
    // Compares only the pointer value, which is still valid to compare after the Release above.
    if (g_newest_site == site_) g_newest_site = nullptr;
    ::InterlockedDecrement(&g_live_objects);
  }

  // Asks for the frame and document window only to log the result. Both pointers are released at
  // once, and the rects and frame info are discarded.
  void TakeWindowContext() {
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof(info);
    HRESULT hr = in_place_site_->GetWindowContext(&frame, &document, &position, &clip, &info);
    Log(L"GetWindowContext=" + Hex(hr));
    if (frame) frame->Release();
    if (document) document->Release();
  }

  // The site is kept in in_place_site_ with the reference the query gave, to be released in
  // Deactivate. CanInPlaceActivate and CanWindowlessActivate are only logged, not obeyed.
  HRESULT ActivateWindowless(IOleClientSite* site, HWND parent) {
    IOleInPlaceSiteWindowless* wsite = nullptr;
    HRESULT hr = site->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&wsite));
    Log(L"QueryInterface(IOleInPlaceSiteWindowless)=" + Hex(hr));
    if (FAILED(hr)) return hr;
    in_place_site_ = wsite;
    Log(L"CanInPlaceActivate=" + Hex(wsite->CanInPlaceActivate()));
    Log(L"CanWindowlessActivate=" + Hex(wsite->CanWindowlessActivate()));
    BOOL no_redraw = FALSE;
    hr = wsite->OnInPlaceActivateEx(&no_redraw, ACTIVATE_WINDOWLESS);
    Log(L"OnInPlaceActivateEx=" + Hex(hr));
    if (FAILED(hr)) return hr;
    HWND window = nullptr;
    hr = wsite->GetWindow(&window);
    // Logs whether the site's window is the parent that DoVerb was given.
    Log(L"GetWindow=" + Hex(hr) + (window == parent ? L" (paint window)" : L" (other)"));
    TakeWindowContext();
    active_ = true;
    return S_OK;
  }

  // Asks for the site's window before and after OnInPlaceActivate and logs whether the two match.
  // It then makes a child window that covers the host's client area.
  HRESULT ActivateWindowed(IOleClientSite* site) {
    IOleInPlaceSite* isite = nullptr;
    HRESULT hr = site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&isite));
    Log(L"QueryInterface(IOleInPlaceSite)=" + Hex(hr));
    if (FAILED(hr)) return hr;
    in_place_site_ = isite;
    Log(L"CanInPlaceActivate=" + Hex(isite->CanInPlaceActivate()));
    HWND first = nullptr;
    Log(L"GetWindow=" + Hex(isite->GetWindow(&first)));
    hr = isite->OnInPlaceActivate();
    Log(L"OnInPlaceActivate=" + Hex(hr));
    if (FAILED(hr)) return hr;
    HWND host = nullptr;
    hr = isite->GetWindow(&host);
    Log(L"GetWindow=" + Hex(hr) + (host == first ? L" (same)" : L" (different)"));
    TakeWindowContext();
    RECT client{};
    ::GetClientRect(host, &client);
    // If registration fails, no window is made and the failure is logged, yet activation still
    // reports S_OK.
    if (RegisterWindowClass()) {
      window_ = ::CreateWindowExW(0, test_control::kWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                  client.right, client.bottom, host, nullptr, g_instance, nullptr);
    }
    Log(window_ ? L"CreateWindow" : L"CreateWindow failed");
    Log(L"ShowObject=" + Hex(site->ShowObject()));
    active_ = true;
    return S_OK;
  }

  // The active_ check makes repeat calls do nothing. The in-place site is told of the deactivation
  // and released here.
  void Deactivate() {
    if (!active_) return;
    active_ = false;
    if (window_) {
      ::DestroyWindow(window_);
      window_ = nullptr;
    }
    if (in_place_site_) {
      Log(L"OnInPlaceDeactivate=" + Hex(in_place_site_->OnInPlaceDeactivate()));
      in_place_site_->Release();
      in_place_site_ = nullptr;
    }
  }

  // Starts at one, for whoever creates the object. Factory::CreateInstance gives that reference
  // back after its query.
  ULONG refs_ = 1;
  Kind kind_;
  IOleClientSite* site_ = nullptr;
  IOleInPlaceSite* in_place_site_ = nullptr;
  HWND window_ = nullptr;
  bool active_ = false;
  // Depth of the calls in progress, kept by InCall.
  int calls_ = 0;
};

// Each factory serves one kind. The instances live in g_factories for the whole life of the
// module.
class Factory : public IClassFactory {
 public:
  explicit Factory(Kind kind) : kind_(kind) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IClassFactory) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  // Returns fixed counts, because the factories are globals that are never freed, so references
  // are not tracked.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    Log(L"CreateInstance");
    TestObject* object = new TestObject(kind_);
    // The new object starts with 1 reference. A successful query makes it 2, and the Release
    // leaves the caller's one. A failed query leaves 0, so the object logs Destroyed and is freed.
    HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  Kind kind_;
};

// The order matters, because DllGetClassObject pairs the factory at index i with the Kind value i
// + 1.
Factory g_factories[] = {Factory(test_control::kWindowless), Factory(test_control::kWindowed),
                         Factory(test_control::kWindowlessPlainView),
                         Factory(test_control::kWindowlessNoView)};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                                          LPVOID* out) {
  *out = nullptr;
  // For each factory, only the one kind whose index matches is compared with clsid. So factory i
  // answers the class id of Kind i + 1 and no other.
  for (Factory& factory : g_factories) {
    for (BYTE kind = 1; kind <= 4; ++kind) {
      if (&factory == &g_factories[kind - 1] &&
          ::IsEqualCLSID(clsid, test_control::ClassId(static_cast<Kind>(kind)))) {
        return factory.QueryInterface(iid, out);
      }
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __declspec(dllexport) const wchar_t* TestControlLog() {
  // Copies the log so the pointer returned stays valid while later calls keep appending to g_log.
  g_log_copy = g_log;
  return g_log_copy.c_str();
}
extern "C" __declspec(dllexport) void TestControlClearLog() { g_log.clear(); }
extern "C" __declspec(dllexport) IOleClientSite* TestControlClientSite() { return g_newest_site; }
extern "C" __declspec(dllexport) LONG TestControlLiveObjects() { return g_live_objects; }
extern "C" __declspec(dllexport) void TestControlAskForFocus(BOOL on_click, BOOL on_activate) {
  g_focus_on_click = on_click != FALSE;
  g_focus_on_activate = on_activate != FALSE;
}
extern "C" __declspec(dllexport) void TestControlAskForHostInfo(BOOL ask) {
  fake_browser::SetAskForHostInfo(ask != FALSE);
}
