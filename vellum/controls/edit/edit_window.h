#pragma once

// The native EDIT window of a CEditUI while it is being edited: a superclass of the system class
// "Edit" under the class name "EditWnd". Owned by itself (see native_child_window.h).

#include <windows.h>

#include "vellum/controls/native/native_child_window.h"

namespace Vellum {

class CEditUI;

class CEditWnd : public CNativeChildWindow {
 public:
  // Creates the window over the owner's text area with the owner's settings, shows it without
  // activation and gives it the focus; the owner's pointer holds it from the start. The pointer
  // is null again when the window could not be made, and whenever the application's handlers
  // took the owner away meanwhile (the owner may then be gone).
  static void Open(CEditUI* owner);

  const wchar_t* GetWindowClassName() const override;
  const wchar_t* GetSuperClassName() const override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void ForgetOwnerPointer() override;

 private:
  CEditWnd() = default;
  ~CEditWnd() override = default;

  bool Init(CEditUI* owner);
  CEditUI* Owner() const;

  bool initialised_ = false;
};

}  // namespace Vellum
