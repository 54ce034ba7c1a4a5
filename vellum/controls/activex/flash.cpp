/*
 * Hosts the Flash player as an ActiveX control. After the base creates the object, it takes the
 * player's dispatch interface, connects itself as the event sink and registers as the manager's
 * key translator. ReleaseControl removes the registrations, disconnects the sink and then drops
 * the interface. Its IDispatch part accepts every event without acting on it.
 */
#include "vellum/controls/activex/flash.h"

#include <utility>

#include "vellum/controls/activex/activex_ids.h"
#include "vellum/controls/activex/object_calls.h"
#include "vellum/core/manager/paint_manager.h"

namespace Vellum {

CFlashUI::CFlashUI() { clsid_ = kFlashClsid; }

CFlashUI::~CFlashUI() {
  // Its own release runs first, so the sink is disconnected while flash_ is still held; the base
  // then lets go of the object, and the handler goes last.
  CFlashUI::ReleaseControl();
  CActiveXUI::ReleaseControl();
  if (event_handler_ != nullptr) std::exchange(event_handler_, nullptr)->Release();
}

void CFlashUI::SetFlashEventHandler(IDispatch* handler) {
  // Returning early on the same pointer keeps its only reference from being released.
  if (handler == event_handler_) return;
  if (handler != nullptr) handler->AddRef();
  IDispatch* old = std::exchange(event_handler_, handler);
  if (old != nullptr) old->Release();
}

CControlUI* CFlashUI::CreateControl() { return new CFlashUI(); }

const wchar_t* CFlashUI::GetClass() const { return L"FlashUI"; }

LPVOID CFlashUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"Flash") == 0) return static_cast<CFlashUI*>(this);
  return CActiveXUI::GetInterface(name);
}

void CFlashUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  CControlWatchUI watch(this);
  CActiveXUI::SetManager(manager, parent, init);
  // Stops when the base call deleted the control or it ended up under another manager.
  if (!watch.IsAlive() || manager_ != manager) return;
  // The window let go of the translator when the control left it; a control whose object was
  // let go of here registers again when it makes the next one.
  if (!init || manager_ == nullptr || object_ == nullptr) return;
  // Removing before adding keeps a single registration, whether or not one was still listed.
  manager_->RemoveTranslateAccelerator(this);
  manager_->AddTranslateAccelerator(this);
}

bool CFlashUI::DoCreateControl() {
  ReleaseControl();
  // The "showactivex" handlers may remove or delete the control while it is being created.
  CControlWatchUI watch(this);
  // creation_ should be exactly one higher after the base call. Any other value means another
  // creation ran inside it and did this setup itself.
  const unsigned creation = creation_ + 1;
  const bool created = CActiveXUI::DoCreateControl();
  if (watch.HasLeft() || object_ == nullptr || creation_ != creation) return created;
  if (manager_ != nullptr) manager_->AddTranslateAccelerator(this);
  GetControl(kIIDShockwaveFlash, reinterpret_cast<void**>(&flash_));
  ConnectEvents(true);
  return created;
}

void CFlashUI::ReleaseControl() {
  CPaintManagerUI::RemoveInterfacesOf(this);
  // The sink is disconnected before flash_ is released, since the connection is made through
  // flash_.
  ConnectEvents(false);
  if (flash_ != nullptr) std::exchange(flash_, nullptr)->Release();
}

void CFlashUI::ConnectEvents(bool connect) {
  ConnectEventSink(flash_, kDIIDShockwaveFlashEvents, static_cast<IDispatch*>(this), connect,
                   event_cookie_);
}

LRESULT CFlashUI::TranslateAccelerator(MSG* msg) {
  return TranslateKeyToObject(flash_, host_window_, msg);
}

STDMETHODIMP CFlashUI::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // Every answered interface is the same IDispatch pointer.
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != kDIIDShockwaveFlashEvents) {
    return E_NOINTERFACE;
  }
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

// The count is not tied to the control's lifetime.
STDMETHODIMP_(ULONG) CFlashUI::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&ref_count_)); }
STDMETHODIMP_(ULONG) CFlashUI::Release() { return static_cast<ULONG>(::InterlockedDecrement(&ref_count_)); }

STDMETHODIMP CFlashUI::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
STDMETHODIMP CFlashUI::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
STDMETHODIMP CFlashUI::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
// Every event is accepted with S_OK.
STDMETHODIMP CFlashUI::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return S_OK;
}

}  // namespace Vellum
