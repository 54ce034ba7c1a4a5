#include "vellum/core/layout/child_layout.h"

#include <memory>
#include <utility>
#include <vector>

#include "vellum/core/markup/dialog_builder.h"

namespace Vellum {

CChildLayoutUI::CChildLayoutUI() = default;

CControlUI* CChildLayoutUI::CreateControl() { return new CChildLayoutUI(); }

const wchar_t* CChildLayoutUI::GetClass() const { return L"ChildLayoutUI"; }

LPVOID CChildLayoutUI::GetInterface(const wchar_t* name) {
  if (name && _wcsicmp(name, L"ChildLayout") == 0) return static_cast<CChildLayoutUI*>(this);
  return CContainerUI::GetInterface(name);
}

namespace {

// A child layout builds its file when it is attached, and the built tree's own child layouts are
// attached (and so built) before that returns. A file that holds itself, directly or through
// others, would recurse until the stack runs out: a file already being built further up is not
// built again, and nesting stops at a depth no real skin reaches (another spelling of the same
// path still ends there).
constexpr size_t kMaxChildLayoutNesting = 16;

std::vector<CUIString>& FilesBeingBuilt() {
  static thread_local std::vector<CUIString> files;
  return files;
}

bool MayBuild(const CUIString& file) {
  const std::vector<CUIString>& files = FilesBeingBuilt();
  if (files.size() >= kMaxChildLayoutNesting) return false;
  for (const CUIString& open : files) {
    if (open.CompareNoCase(file.GetData()) == 0) return false;
  }
  return true;
}

}  // namespace

void CChildLayoutUI::Init() {
  std::shared_ptr<int> making_build_rest = std::move(include_budget_);
  if (xml_file_.IsEmpty()) return;
  if (!MayBuild(xml_file_)) return;
  // Held until the tree is added below: the child layouts in it build their files as they join,
  // and they are part of this build.
  CIncludeBudget budget(std::move(making_build_rest));
  if (!budget.Take()) return;
  FilesBeingBuilt().push_back(xml_file_);
  struct Unwind {
    ~Unwind() { FilesBeingBuilt().pop_back(); }
  } unwind;
  // The build tells the window of what it sets (a selected option sends "selectchanged"), and
  // what goes at once below runs its "destroy" handlers: either may delete this layout, or the
  // window with it.
  CControlWatchUI watch(this);
  CSkinBuilder builder;
  CControlUI* root = builder.Create(xml_file_.GetData(), nullptr, nullptr, manager_, nullptr);
  if (!watch.IsAlive()) {
    delete root;
    return;
  }
  // Each attach builds the file anew: the tree an earlier attach built goes, so a layout that is
  // moved or re-attached holds its file once.
  RemoveAll();
  if (!watch.IsAlive()) {
    delete root;
    return;
  }
  if (root) Add(root);
}

void CChildLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && _wcsicmp(name, L"xmlfile") == 0) {
    SetChildLayoutXML(value);
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

void CChildLayoutUI::SetChildLayoutXML(const wchar_t* file_name) { xml_file_ = file_name; }
const CUIString& CChildLayoutUI::GetChildLayoutXML() const { return xml_file_; }

}  // namespace Vellum
