// Built with the C form of the interfaces: the fake browser fills in only the slots of the browser
// and document interfaces the browser control uses, and leaves the rest empty.
#define CINTERFACE
#define COBJMACROS

#include "tests/vellum/controls/activex/fake_browser.h"

#include <exdisp.h>
#include <mshtmhst.h>

namespace fake_browser {
namespace {

// {3050F3F0-98B5-11CF-BB82-00AA00BDCE0B}, absent from the import libraries.
const IID kIIDCustomDoc = {0x3050F3F0, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};

// Shared by every fake document in the module: SetAskForHostInfo sets it, and DocumentSetUIHandler
// reads it each time a non-null handler comes in.
bool g_ask_for_host_info = false;

// The vtable pointer must stay the first field, because a FakeDocument pointer is handed out as
// the ICustomDoc and IDispatch pointer and each method casts it back.
struct FakeDocument {
  ICustomDocVtbl* vtbl;
  LONG refs;
  LogLine log;
  IDocHostUIHandler* handler;
};

// Uses the same layout rule as FakeDocument, with vtbl first so the struct's address is the
// IWebBrowser2 pointer. object holds one reference to the wrapped object, and document, once made,
// holds one reference of the browser's own.
struct FakeBrowser {
  IWebBrowser2Vtbl* vtbl;
  LONG refs;
  IUnknown* object;
  FakeDocument* document;
  LogLine log;
};

// ---- document ----
HRESULT STDMETHODCALLTYPE DocumentQueryInterface(ICustomDoc* This, REFIID iid, void** out) {
  // The three ids all get the same pointer. Only the first slots of the document's table are
  // filled, and the layout serves each id alike.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kIIDCustomDoc) {
    *out = This;
    reinterpret_cast<FakeDocument*>(This)->refs++;
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}
ULONG STDMETHODCALLTYPE DocumentAddRef(ICustomDoc* This) {
  return ++reinterpret_cast<FakeDocument*>(This)->refs;
}
ULONG STDMETHODCALLTYPE DocumentRelease(ICustomDoc* This) {
  auto* self = reinterpret_cast<FakeDocument*>(This);
  const LONG refs = --self->refs;
  // At zero the document drops the handler it still holds before freeing itself.
  if (refs == 0) {
    if (self->handler != nullptr) IDocHostUIHandler_Release(self->handler);
    delete self;
  }
  return refs;
}
// Holds the handler as the browser's document does: a handler released while the document still
// holds it is called into after it is gone.
HRESULT STDMETHODCALLTYPE DocumentSetUIHandler(ICustomDoc* This, IDocHostUIHandler* handler) {
  auto* self = reinterpret_cast<FakeDocument*>(This);
  self->log(handler != nullptr ? L"SetUIHandler(set)" : L"SetUIHandler(null)");
  // AddRef comes before Release, so setting the same handler twice never frees it in between.
  if (handler != nullptr) IDocHostUIHandler_AddRef(handler);
  if (self->handler != nullptr) IDocHostUIHandler_Release(self->handler);
  self->handler = handler;
  if (g_ask_for_host_info && handler != nullptr) {
    DOCHOSTUIINFO info = {};
    info.cbSize = sizeof(info);
    IDocHostUIHandler_GetHostInfo(handler, &info);
    self->log(L"GetHostInfo");
  }
  return S_OK;
}

// ---- browser ----
HRESULT STDMETHODCALLTYPE BrowserQueryInterface(IWebBrowser2* This, REFIID iid, void** out) {
  auto* self = reinterpret_cast<FakeBrowser*>(This);
  // Only the browser ids are answered by the wrapper itself. Any other id goes to the wrapped
  // object, so the caller gets the object's own pointer and reference, not the browser's.
  if (iid == IID_IWebBrowser2 || iid == IID_IWebBrowserApp || iid == IID_IWebBrowser) {
    *out = This;
    self->refs++;
    return S_OK;
  }
  return IUnknown_QueryInterface(self->object, iid, out);
}
ULONG STDMETHODCALLTYPE BrowserAddRef(IWebBrowser2* This) {
  return ++reinterpret_cast<FakeBrowser*>(This)->refs;
}
ULONG STDMETHODCALLTYPE BrowserRelease(IWebBrowser2* This) {
  auto* self = reinterpret_cast<FakeBrowser*>(This);
  const LONG refs = --self->refs;
  if (refs == 0) {
    // This drops only the browser's hold on the document, which lives on while a caller of
    // get_Document still holds it.
    if (self->document != nullptr) DocumentRelease(reinterpret_cast<ICustomDoc*>(self->document));
    IUnknown_Release(self->object);
    delete self;
  }
  return refs;
}
HRESULT STDMETHODCALLTYPE BrowserGetDocument(IWebBrowser2* This, IDispatch** document) {
  auto* self = reinterpret_cast<FakeBrowser*>(This);
  if (self->document == nullptr) {
    // The table is built once, on first use. Value-initialising it leaves every slot but these
    // four null.
    static ICustomDocVtbl vtbl = [] {
      ICustomDocVtbl v{};
      v.QueryInterface = DocumentQueryInterface;
      v.AddRef = DocumentAddRef;
      v.Release = DocumentRelease;
      v.SetUIHandler = DocumentSetUIHandler;
      return v;
    }();
    // refs starts at 1 for the browser's own hold, and the increment below adds the caller's. The
    // first call leaves 2, and later calls hand out the same document.
    self->document = new FakeDocument{&vtbl, 1, self->log, nullptr};
  }
  self->document->refs++;
  *document = reinterpret_cast<IDispatch*>(self->document);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE BrowserNavigate2(IWebBrowser2*, VARIANT*, VARIANT*, VARIANT*, VARIANT*,
                                           VARIANT*) {
  return E_NOTIMPL;
}

}  // namespace

void* NewBrowser(void* object, LogLine log) {
  // Like the document's table, it is built once and has every unset slot null.
  static IWebBrowser2Vtbl vtbl = [] {
    IWebBrowser2Vtbl v{};
    v.QueryInterface = BrowserQueryInterface;
    v.AddRef = BrowserAddRef;
    v.Release = BrowserRelease;
    v.get_Document = BrowserGetDocument;
    v.Navigate2 = BrowserNavigate2;
    return v;
  }();
  auto* unknown = static_cast<IUnknown*>(object);
  // The browser keeps the object alive until BrowserRelease reaches zero. The new browser starts
  // at one reference, which belongs to the caller.
  IUnknown_AddRef(unknown);
  return new FakeBrowser{&vtbl, 1, unknown, nullptr, log};
}

void SetAskForHostInfo(bool ask) { g_ask_for_host_info = ask; }

}  // namespace fake_browser
