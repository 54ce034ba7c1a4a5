/*
 * Holds the shared menu state: commands built from an item's fields, receivers that hear close
 * codes, the main window's manager, and each named item's check state. A menu item fills a command
 * with fixed-size copies of its strings and posts it to the main manager's window. Observers keep
 * a list of receivers and broadcast codes to them, last added first. Receivers track observers so
 * they can leave every observer's list.
 */
#include "vellum/controls/menu/menu_observer.h"

#include <algorithm>
#include <cwchar>

#include "vellum/core/manager/paint_manager.h"

namespace Vellum {

// Copies at most capacity - 1 characters and always terminates. With capacity 4 and text "abcdef"
// the field holds "abc". Null text gives an empty field.
void CopyMenuField(wchar_t* field, size_t capacity, const wchar_t* text) {
  if (!field || capacity == 0) return;
  size_t length = 0;
  if (text) {
    while (length + 1 < capacity && text[length] != L'\0') ++length;
    wmemcpy(field, text, length);
  }
  field[length] = L'\0';
}

TMenuCommand* MakeMenuCommand(const wchar_t* name, const wchar_t* user_data, const wchar_t* text,
                              bool checked) {
  auto* command = new TMenuCommand{};
  CopyMenuField(command->name, name);
  CopyMenuField(command->user_data, user_data);
  CopyMenuField(command->text, text);
  command->checked = checked ? TRUE : FALSE;
  return command;
}

// ---- Receiver -----------------------------------------------------------------------------------

void MenuReceiverImpl::AddObserver(MenuMenuObserverImplBase* observer) {
  observers_.push_back(observer);
}

void MenuReceiverImpl::RemoveObserver() {
  // RemoveReceiver does not call back here, so the list can be walked as it stands.
  for (MenuMenuObserverImplBase* observer : observers_) {
    if (observer) observer->RemoveReceiver(this);
  }
}

BOOL MenuReceiverImpl::Receive(int /*code*/, HWND /*window*/) { return FALSE; }

// ---- Observer -----------------------------------------------------------------------------------

void MenuObserverImpl::AddReceiver(MenuMenuReceiverImplBase* receiver) {
  if (!receiver) return;
  receivers_.push_back(receiver);
  receiver->AddObserver(this);
}

// Removes only the first match, so a receiver added twice stays listed once.
void MenuObserverImpl::RemoveReceiver(MenuMenuReceiverImplBase* receiver) {
  const auto found = std::find(receivers_.begin(), receivers_.end(), receiver);
  if (found != receivers_.end()) receivers_.erase(found);
}

BOOL MenuObserverImpl::Broadcast(int code, HWND window) {
  // By index, so a receiver that leaves during its Receive cannot make the walk read past the end.
  for (size_t i = receivers_.size(); i-- > 0;) {
    // Skips slots that vanished when receivers left during an earlier Receive. With three
    // receivers, if two leave at i = 2, the list has size 1, so i = 1 is skipped and i = 0 is
    // still delivered.
    if (i >= receivers_.size()) continue;
    if (MenuMenuReceiverImplBase* receiver = receivers_[i]) receiver->Receive(code, window);
  }
  return FALSE;
}

void MenuObserverImpl::SetMainManager(CPaintManagerUI* manager) {
  // A null manager is ignored. Only ForgetManager clears the stored one.
  if (manager) main_manager_ = manager;
}

void MenuObserverImpl::ForgetManager(CPaintManagerUI* manager) {
  if (manager != nullptr && main_manager_ == manager) main_manager_ = nullptr;
}

MenuObserverImpl& GetMenuObserver() {
  static MenuObserverImpl observer;
  // The main window's manager is held for the process; its end must not leave it behind for the
  // next menu to use.
  static const bool watching = [] {
    CPaintManagerUI::AddManagerGoneCallback(
        [](CPaintManagerUI* manager) { GetMenuObserver().ForgetManager(manager); });
    return true;
  }();
  (void)watching;
  return observer;
}

// ---- Check table --------------------------------------------------------------------------------

bool GetMenuCheck(const wchar_t* name) {
  CUIStringMap* table = GetMenuObserver().GetCheckTable();
  // A null or empty name always reads as unchecked and is never stored.
  if (!name || name[0] == L'\0' || !table) return false;
  const auto* info = static_cast<const TMenuCheckInfo*>(table->Find(name));
  return info && info->checked;
}

void SetMenuCheck(const wchar_t* name, bool checked) {
  CUIStringMap* table = GetMenuObserver().GetCheckTable();
  if (!name || name[0] == L'\0' || !table) return;
  if (auto* info = static_cast<TMenuCheckInfo*>(table->Find(name))) {
    info->checked = checked;
    return;
  }
  auto* info = new TMenuCheckInfo{};
  CopyMenuField(info->name, name);
  info->checked = checked;
  // A refused insert leaves nothing holding the new entry, so it is freed here.
  if (!table->Insert(name, info)) delete info;
}

}  // namespace Vellum
