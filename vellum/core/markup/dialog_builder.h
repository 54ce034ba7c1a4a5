#pragma once

// Turns a skin XML document into a control tree. The root's resource children (Image, Font,
// Default, Style, Import) fill the manager's tables, a root Window element's attributes set the
// window's attributes, and every other element becomes a control made by the control factory,
// else by the manager's plug-in creators, else by the builder callback. Elements nothing can
// create are skipped together with their children.
//
// A builder is short-lived: constructed, a document loaded by Create, destroyed once the trees it
// builds exist. The other Create builds from the loaded document again (a list's rows from one row
// skin). Each tree it returns belongs to the caller (to the window's manager once attached as its
// root).

#include <windows.h>

#include <memory>

#include "vellum/core/markup/xml_markup.h"

namespace Vellum {

class CControlUI;
class CIncludeBudget;
class CPaintManagerUI;
class CPaintManagerWatchUI;
class IContainerUI;
class IDialogBuilderCallback;
class ITreeNodeUI;

class CSkinBuilder {
 public:
  CSkinBuilder();
  ~CSkinBuilder();
  CSkinBuilder(const CSkinBuilder&) = delete;
  CSkinBuilder& operator=(const CSkinBuilder&) = delete;

  // skin is XML text (starting with "<"), a file name (resource folder or resource zip) or, below
  // 0x10000, a resource id (MAKEINTRESOURCEW) of the given type. Null when the document cannot be
  // had or yields no control.
  CControlUI* Create(const wchar_t* skin, const wchar_t* type = nullptr,
                     IDialogBuilderCallback* callback = nullptr,
                     CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
  // Builds from the document loaded by the other Create.
  CControlUI* Create(IDialogBuilderCallback* callback = nullptr,
                     CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);

  // The module resources are loaded from; null means the manager's resource module.
  void SetInstance(HINSTANCE instance) { instance_ = instance; }

  CXmlMarkup* GetMarkup() { return &xml_; }
  const wchar_t* GetLastErrorMessage() const { return xml_.GetLastErrorMessage(); }
  const wchar_t* GetLastErrorLocation() const { return xml_.GetLastErrorLocation(); }

  // Builds the children of node under parent; the first control made at this level, or null.
  CControlUI* ParseChildren(CXmlMarkupNode* node, CControlUI* parent = nullptr,
                     CPaintManagerUI* manager = nullptr);

  // Nested Include elements deeper than this are not followed, so a skin that includes itself
  // ends instead of recursing without limit.
  static constexpr int kMaxIncludeDepth = 16;
  // At most this many documents are included while one skin is built, however they nest: a skin
  // that includes itself several times over would otherwise build an exponential number of copies
  // within the depth limit, and a huge "count" would loop as long. The limit is per build: every
  // Create that is not part of a build already running starts with the whole count.
  static constexpr int kMaxIncludes = 256;
  // Elements nested deeper than this (counted through includes too) are skipped with their
  // children: the tree's recursive building, layout and painting would run the stack out.
  static constexpr int kMaxNesting = 256;

 private:
  void LoadResources(CXmlMarkupNode& root, CPaintManagerUI* manager);
  void ApplyWindowAttributes(CXmlMarkupNode& root, CPaintManagerUI* manager);
  void ParseInclude(CXmlMarkupNode& node, CControlUI* parent, CPaintManagerUI* manager,
                    CIncludeBudget& budget);
  CControlUI* CreateByName(const wchar_t* element_name, CPaintManagerUI* manager);
  // Adds control under parent: tree nodes through the node or view interfaces, anything else under
  // a node into its row, everything else into the parent's container. tree_node is control's own
  // node interface, or null.
  bool AttachToParent(CControlUI* control, ITreeNodeUI* tree_node, CControlUI* parent,
                      IContainerUI* container);

  CXmlMarkup xml_;
  IDialogBuilderCallback* callback_ = nullptr;
  const wchar_t* resource_type_ = nullptr;
  HINSTANCE instance_ = nullptr;
  int include_depth_ = 0;
  // The manager this builder attaches its controls to, watched while it builds: an attribute may
  // send a notification whose handler destroys the window, and the build goes on without it.
  CPaintManagerWatchUI* manager_watch_ = nullptr;
};

// The count of documents left to include in the skin being built on this thread. The outermost
// build starts it; builders made by Include elements and child layouts that build their files
// while it runs join it. Scopes nest strictly on one thread's stack.
class CIncludeBudget {
 public:
  // Joins the build in progress. Without one, starts a build counting from rest (what an earlier
  // build left, for the controls it made) or, when rest is null, from the whole count.
  explicit CIncludeBudget(std::shared_ptr<int> rest = nullptr);
  ~CIncludeBudget();
  CIncludeBudget(const CIncludeBudget&) = delete;
  CIncludeBudget& operator=(const CIncludeBudget&) = delete;

  // Takes one document from the count; false when none is left.
  bool Take();
  const std::shared_ptr<int>& Count() const { return count_; }

 private:
  std::shared_ptr<int> count_;
  bool started_here_ = false;
};

// Held while a tree joins a window. The child layouts in it build their files as they join, each
// from the count of the skin that made it; one joining again (a moved tree, a drop-down that shows
// borrowed rows) has no such count left, and without this every one of them would start a whole
// count of its own. Under the scope they all take from one.
class CIncludeAttachScope {
 public:
  CIncludeAttachScope();
  ~CIncludeAttachScope();
  CIncludeAttachScope(const CIncludeAttachScope&) = delete;
  CIncludeAttachScope& operator=(const CIncludeAttachScope&) = delete;

 private:
  bool outermost_ = false;
};

}  // namespace Vellum
