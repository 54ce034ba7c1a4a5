#pragma once

// A container that fills itself, when initialised, with the tree of another skin file.

#include <windows.h>

#include <memory>
#include <utility>

#include "vellum/core/layout/container.h"
#include "vellum/core/base/ui_string.h"

namespace Vellum {

class CChildLayoutUI : public CContainerUI {
 public:
  CChildLayoutUI();

  static CControlUI* CreateControl();

  const wchar_t* GetClass() const override;
  LPVOID GetInterface(const wchar_t* name) override;
  // Builds the tree of the skin file; replaces the base Init (the init event source stays quiet).
  void Init() override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;

  void SetChildLayoutXML(const wchar_t* file_name);
  const CUIString& GetChildLayoutXML() const;

  // The skin builder that made this control shares its build's count of documents left to
  // include. The first build of the file (as the window takes the freshly built tree) is part of
  // that skin: the file is one of those documents, and its includes draw from the same count, so
  // a skin full of child layouts cannot multiply its documents without bound. Every later build
  // (the control attached again, or moved) runs on a count of its own, unless it happens while
  // another skin is being built.
  void ShareIncludeBudget(std::shared_ptr<int> budget) { include_budget_ = std::move(budget); }

 protected:
  CUIString xml_file_;
  // What the making build left, until the first attachment; null afterwards.
  std::shared_ptr<int> include_budget_;
};

}  // namespace Vellum
