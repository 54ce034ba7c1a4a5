#include "vellum/controls/combo/combo_wnd.h"

#include <windowsx.h>

#include <algorithm>

#include "vellum/controls/combo/combo.h"
#include "vellum/controls/combo/drop_down_placement.h"
#include "vellum/controls/list/list_interfaces.h"
#include "vellum/core/base/dpi_scaler.h"
#include "vellum/core/base_controls/scroll_bar.h"
#include "vellum/core/layout/vertical_layout.h"
#include "vellum/core/window/shadow_window.h"

namespace Vellum {
namespace {

// The space the layout's border and inset take above and below the rows.
constexpr int kFrameHeight = 4;

RECT WorkAreaOf(const RECT& screen_rect) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  HMONITOR monitor = ::MonitorFromRect(&screen_rect, MONITOR_DEFAULTTONEAREST);
  if (monitor && ::GetMonitorInfoW(monitor, &info)) return info.rcWork;
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

}  // namespace

// The layout showing the combo's rows. A borrowed row's parent is this layout while the window is
// open, so code that changes a row through its parent reaches it; taking a row out here would leave
// it in the combo (or free it under the combo), and adding one would show a control the combo does
// not have. Those calls are refused, and so is making the layout an owner; the window itself changes
// the rows through Borrow and GiveBack as the combo's rows change.
class CComboWnd::CRowsLayoutUI : public CVerticalLayoutUI {
 public:
  CRowsLayoutUI() { CVerticalLayoutUI::SetAutoDestroy(false); }

  // The rows are never this layout's to delete.
  void SetAutoDestroy(bool) override {}
  bool Add(CControlUI*) override { return false; }
  bool AddAt(CControlUI*, int) override { return false; }
  bool Remove(CControlUI*) override { return false; }
  bool RemoveAt(int) override { return false; }
  void RemoveAll() override {}
  bool SetItemIndex(CControlUI*, int) override { return false; }

  void Borrow(CControlUI* row, int index) { CVerticalLayoutUI::AddAt(row, index); }
  // Lending is not leaving: only the pop-up's window lets go of the rows, the combo's keeps them.
  void GiveBack(CControlUI* row) { HandBack(row); }
  void GiveBackAll() { HandBackAll(); }
  void Move(CControlUI* row, int index) { CVerticalLayoutUI::SetItemIndex(row, index); }
};

const wchar_t* CComboWnd::GetWindowClassName() const { return L"ComboWnd"; }

CVerticalLayoutUI* CComboWnd::GetLayout() const { return layout_; }

bool CComboWnd::Init(CComboUI* owner) {
  owner_ = owner;
  old_sel_ = owner->GetCurSel();
  pressed_on_row_ = false;
  CPaintManagerUI* owner_manager = owner->GetManager();
  HWND owner_window = owner_manager ? owner_manager->GetPaintWindow() : nullptr;
  if (!owner_window) {
    delete this;
    return false;
  }

  // The box's numbers are written for 96 DPI; the rows are still the combo's, estimated at its
  // window's scale, and the pop-up takes that scale too.
  const CDpiScaler* scaler = owner_manager->GetDpiScaler();
  const RECT combo = owner->GetPos();
  const SIZE drop_box = scaler->Scale(owner->GetDropBoxSize());
  const SIZE screens = ScreensExtent();
  const int width =
      std::min<int>(drop_box.cx > 0 ? drop_box.cx : combo.right - combo.left, screens.cx);
  // Summed wide: however many rows there are, the sum cannot wrap before it is cut to the box.
  long long rows_height = scaler->Scale(owner->GetDropBoxInset().top);
  for (int i = 0; i < owner->GetCount(); ++i) {
    CControlUI* row = owner->GetItemAt(i);
    if (!row->IsVisible()) continue;
    rows_height += row->EstimateSize(SIZE{width, drop_box.cy}).cy;
  }
  rows_height += scaler->Scale(kFrameHeight);
  const int height = static_cast<int>(std::min<long long>({rows_height, drop_box.cy, screens.cy}));

  RECT combo_on_screen = combo;
  ::MapWindowPoints(owner_window, HWND_DESKTOP, reinterpret_cast<POINT*>(&combo_on_screen), 2);
  const RECT rect = PlaceDropDown(combo_on_screen, width, height, WorkAreaOf(combo_on_screen));

  creating_ = true;
  const HWND made = Create(owner_window, nullptr, WS_POPUP, WS_EX_TOOLWINDOW, rect);
  creating_ = false;
  if (made == nullptr || closed_while_creating_) {
    if (made != nullptr && ::IsWindow(made)) ::DestroyWindow(made);
    delete this;
    return false;
  }
  HWND top = made;
  while (HWND up = ::GetParent(top)) top = up;
  // Showing activates the drop-down: the owner window's deactivation reaches the application,
  // whose code may close the drop-down (deleting this object) or end the combo with its window.
  CPaintManagerWatchUI window(&manager_);
  ::ShowWindow(made, SW_SHOW);
  if (!window.IsAlive()) return false;
  // The owner keeps an active caption while its drop-down has the focus.
  ::SendMessageW(top, WM_NCACTIVATE, TRUE, 0);
  return true;
}

void CComboWnd::OnCreate() {
  manager_.SetForceSharedResources(true);
  manager_.Init(hwnd_);
  // The borrowed rows are laid out here at the scale they were measured at in the combo's window.
  CPaintManagerUI* owner_manager = owner_->GetManager();
  manager_.GetDpiScaler()->SetScale(owner_manager->GetDpiScaler()->GetDPI());
  manager_.SetLayered(true);

  layout_ = new CRowsLayoutUI();
  layout_->SetManager(&manager_, nullptr, true);
  if (const wchar_t* defaults = owner_manager->GetDefaultAttributeList(L"VerticalLayout")) {
    layout_->ApplyAttributeList(defaults);
  }
  layout_->SetInset(RECT{1, 1, 1, 1});
  layout_->SetBkColor(0xFFFFFFFF);
  layout_->SetBorderColor(0xFFC6C7D2);
  layout_->SetBorderSize(1);
  layout_->EnableScrollBar();
  layout_->ApplyAttributeList(owner_->GetDropBoxAttributeList().GetData());
  // The rows' init handlers run here, and a message loop in one may close this window: the rows
  // count as borrowed from the first, so that a closing gives back those already here.
  // A row that left the combo meanwhile gives its place to the row after it.
  rows_borrowed_ = true;
  for (int i = 0; owner_ != nullptr && i < owner_->GetCount();) {
    CControlUI* row = owner_->GetItemAt(i);
    layout_->Borrow(row, i);
    if (owner_ != nullptr && owner_->GetItemAt(i) == row) ++i;
  }
  if (owner_ == nullptr) return;

  if (CShadowUI* shadow = owner_manager->GetShadow()) shadow->CopyShadow(manager_.GetShadow());
  if (owner_->IsShowShadow()) manager_.GetShadow()->ShowShadow(true);

  manager_.AttachRootControl(layout_);
  if (owner_ == nullptr) return;
  manager_.AddNotifier(this);
}

void CComboWnd::ReturnRows(bool rejoin) {
  if (!rows_borrowed_ || !owner_) return;
  rows_borrowed_ = false;
  returning_rows_ = true;
  TakeRowsHome(rejoin);
  returning_rows_ = false;
  if (delete_when_rows_returned_) delete this;
}

void CComboWnd::TakeRowsHome(bool rejoin) {
  layout_->GiveBackAll();
  const RECT empty{0, 0, 0, 0};
  // A row's size handler may delete the combo, or take it out of its window, which closes this
  // window and deletes it: from here on only the combo is touched, and only while it lives.
  CComboUI* const owner = owner_;
  CControlWatchUI watch(owner);
  // A row's init handler may take it out of the combo, or delete it: the row after it then has
  // its place.
  for (int i = 0; watch.IsAlive() && i < owner->GetCount();) {
    CControlUI* row = owner->GetItemAt(i);
    CControlWatchUI row_watch(row);
    CContainerUI::TakeBackLent(row, owner, rejoin);
    if (!watch.IsAlive() || !row_watch.IsAlive() || owner->GetItemAt(i) != row) continue;
    row->SetPos(empty, false);
    if (row_watch.IsAlive() && watch.IsAlive() && owner->GetItemAt(i) == row) ++i;
  }
  // Rows the handlers moved about may have been passed over: none stays the pop-up's.
  for (int i = 0; watch.IsAlive() && i < owner->GetCount(); ++i) {
    CControlUI* row = owner->GetItemAt(i);
    if (row->GetParent() != owner || row->GetManager() != owner->GetManager()) {
      CContainerUI::TakeBackLent(row, owner, false);
    }
  }
}

void CComboWnd::JoinRow(CControlUI* row, int index) {
  if (!rows_borrowed_ || !owner_ || !row) return;
  layout_->Borrow(row, index);
}

void CComboWnd::ReturnRow(CControlUI* row) {
  if (!rows_borrowed_ || !owner_ || !row) return;
  // Hover, focus and capture of the pop-up may point into the row; it goes home clean, and
  // takes up nothing there, for the combo is letting it go.
  layout_->GiveBack(row);
  CContainerUI::TakeBackLent(row, owner_, false);
  row->SetPos(RECT{0, 0, 0, 0}, false);
}

void CComboWnd::MoveRow(CControlUI* row, int index) {
  if (!rows_borrowed_ || !owner_ || !row) return;
  layout_->Move(row, index);
}

bool CComboWnd::IsRowAt(POINT point) const {
  for (CControlUI* control = manager_.FindControl(point); control && control != layout_;
       control = control->GetParent()) {
    if (control->GetInterface(L"ListItem")) return true;
  }
  return false;
}

void CComboWnd::EnsureVisible(int index) {
  if (!owner_ || !layout_ || owner_->GetCurSel() < 0) return;
  CControlUI* row = layout_->GetItemAt(index);
  if (!row) return;
  const RECT item = row->GetPos();
  RECT area = layout_->GetPos();
  const RECT inset = layout_->GetInset();
  area.top += inset.top;
  area.bottom -= inset.bottom;
  if (CScrollBarUI* bar = layout_->GetHorizontalScrollBar(); bar && bar->IsVisible()) {
    area.bottom -= bar->GetFixedHeight();
  }
  if (item.top >= area.top && item.bottom < area.bottom) return;
  int dy = 0;
  if (item.top < area.top) dy = item.top - area.top;
  if (item.bottom > area.bottom) dy = item.bottom - area.bottom;
  SIZE pos = layout_->GetScrollPos();
  pos.cy += dy;
  layout_->SetScrollPos(pos);
}

void CComboWnd::Notify(TUINotification& msg) {
  if (!owner_) return;
  if (msg.type == L"windowinit") {
    EnsureVisible(old_sel_);
  } else if (msg.type == L"click") {
    // Buttons inside rows report to the combo's window, which knows nothing of this one.
    if (CPaintManagerUI* owner_manager = owner_->GetManager()) {
      owner_manager->SendNotify(msg.sender, L"click", 0, 0);
    }
  }
}

LRESULT CComboWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The combo's handlers ("itemselect" from a key or the wheel, the focus going back) may delete
  // the combo, which closes this window at once and deletes this object with its manager.
  CPaintManagerWatchUI self(&manager_);
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_KILLFOCUS:
      if (reinterpret_cast<HWND>(wParam) != hwnd_) PostMessage(WM_CLOSE);
      break;
    case WM_CLOSE:
      ReturnRows();
      if (!self.IsAlive()) return 0;
      if (owner_) owner_->SetFocus();
      if (!self.IsAlive()) return 0;
      break;
    case WM_KEYDOWN:
      if (!owner_) break;
      if (wParam == VK_RETURN) {
        PostMessage(WM_KILLFOCUS);
      } else if (wParam == VK_ESCAPE) {
        owner_->SelectItem(old_sel_, true);
        if (!self.IsAlive()) return 0;
        // The rows placed by the scroll run their size handlers, which may delete the combo and
        // this window with it.
        EnsureVisible(old_sel_);
        if (!self.IsAlive()) return 0;
        PostMessage(WM_KILLFOCUS);
      } else {
        TUIEvent event;
        event.type = UIEVENT_KEYDOWN;
        event.key_char = static_cast<WORD>(wParam);
        event.timestamp = ::GetTickCount();
        owner_->DoEvent(event);
        if (self.IsAlive() && owner_) EnsureVisible(owner_->GetCurSel());
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      pressed_on_row_ = IsRowAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      break;
    case WM_LBUTTONUP:
      if (pressed_on_row_ && IsRowAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
        PostMessage(WM_KILLFOCUS);
      }
      pressed_on_row_ = false;
      break;
    case WM_MOUSEWHEEL: {
      TUIEvent event;
      event.type = UIEVENT_SCROLLWHEEL;
      event.wParam = MAKEWPARAM(GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
      event.timestamp = ::GetTickCount();
      if (owner_ && owner_->IsScrollSelect()) {
        owner_->DoEvent(event);
        if (self.IsAlive() && owner_) EnsureVisible(owner_->GetCurSel());
      } else if (layout_) {
        layout_->DoEvent(event);
      }
      return 0;
    }
    default:
      break;
  }
  LRESULT result = 0;
  if (manager_.MessageHandler(message, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void CComboWnd::OnFinalMessage(HWND /*hwnd*/) {
  ReturnRows();
  if (owner_) owner_->OnDropDownGone();
  owner_ = nullptr;
  manager_.RemoveNotifier(this);
  if (creating_) {
    closed_while_creating_ = true;
    // Not attached to the manager yet, the layout is no one else's.
    if (manager_.GetRoot() != layout_) delete layout_;
    layout_ = nullptr;
    return;
  }
  if (returning_rows_) {
    delete_when_rows_returned_ = true;
    return;
  }
  delete this;
}

}  // namespace Vellum
