#include "vellum/core/markup/dialog_builder.h"

#include <algorithm>
#include <cwchar>
#include <list>
#include <memory>
#include <utility>

#include "vellum/core/layout/child_layout.h"
#include "vellum/core/layout/container.h"
#include "vellum/core/manager/control.h"
#include "vellum/core/markup/control_attribute_values.h"
#include "vellum/core/markup/control_factory.h"
#include "vellum/core/base/dpi_scaler.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/resources/resource_store.h"
#include "vellum/core/window/shadow_window.h"
#include "vellum/core/base/ui_events.h"

namespace Vellum {
namespace {

// An Include source longer than this is cut.
constexpr SIZE_T kIncludeSourceBuffer = 500;
constexpr SIZE_T kValueBuffer = 500;

// A control the builder has attached to a manager and not yet detached: the one whose attributes
// are being applied (with its subtree), and the tree nodes, which stay attached. An attribute may
// send a notification (an option's "selected" sends "selectchanged") whose handler destroys the
// window: its manager detaches them as it dies, while it can still be told, instead of leaving
// them pointing at freed memory.
struct TBuildAttachment {
  TBuildAttachment(CPaintManagerUI* manager, CControlUI* control, CControlUI* parent)
      : manager(manager), control(control), parent(parent) {}
  CPaintManagerUI* manager;
  CControlWatchUI control;
  CControlUI* parent;
};

// In a node list, so that the watches keep their addresses. Kept until the outermost build of the
// thread ends: a tree node stays attached all along.
std::list<TBuildAttachment>& BuildAttachments() {
  static thread_local std::list<TBuildAttachment> attachments;
  return attachments;
}

void DetachFromDyingManager(CPaintManagerUI* dying) {
  for (TBuildAttachment& attachment : BuildAttachments()) {
    if (attachment.manager != dying) continue;
    attachment.manager = nullptr;
    CControlUI* control = attachment.control.Get();
    if (control != nullptr && control->GetManager() == dying) {
      control->SetManager(nullptr, attachment.parent, false);
    }
  }
}

bool IsResourceElement(const wchar_t* name) {
  return _wcsicmp(name, L"Image") == 0 || _wcsicmp(name, L"Font") == 0 ||
         _wcsicmp(name, L"Default") == 0 || _wcsicmp(name, L"Style") == 0 ||
         _wcsicmp(name, L"Import") == 0;
}

// The attributes of one resource element by name; absent ones stay empty.
class ElementAttributes {
 public:
  explicit ElementAttributes(CXmlMarkupNode& node) : node_(node) {}
  bool Has(const wchar_t* name) { return Find(name) != nullptr; }
  const wchar_t* Get(const wchar_t* name) {
    const wchar_t* value = Find(name);
    return value ? value : L"";
  }
  bool Bool(const wchar_t* name) { return ParseAttributeBool(Get(name)); }
  int Int(const wchar_t* name, int fallback) {
    const wchar_t* value = Find(name);
    return value ? ParseAttributeInt(value) : fallback;
  }

 private:
  const wchar_t* Find(const wchar_t* name) {
    const int count = node_.GetAttributeCount();
    for (int i = 0; i < count; ++i) {
      if (_wcsicmp(node_.GetAttributeName(i), name) == 0) return node_.GetAttributeValue(i);
    }
    return nullptr;
  }
  CXmlMarkupNode& node_;
};

// The framework links no logging library of its own: skin faults it corrects go to the debugger
// output, where a skin author running the program under a debugger sees them.
void ReportDroppedMarkup(const wchar_t* what) {
  CUIString line;
  line.Format(L"skin builder: %s\n", what);
  ::OutputDebugStringW(line.GetData());
}

std::shared_ptr<int>& IncludeCountInProgress() {
  static thread_local std::shared_ptr<int> count;
  return count;
}

// How many attach scopes are open on this thread.
int& AttachScopeDepth() {
  static thread_local int depth = 0;
  return depth;
}

}  // namespace

CIncludeBudget::CIncludeBudget(std::shared_ptr<int> rest) {
  std::shared_ptr<int>& current = IncludeCountInProgress();
  if (current == nullptr) {
    current = rest ? std::move(rest) : std::make_shared<int>(CSkinBuilder::kMaxIncludes);
    started_here_ = true;
  }
  count_ = current;
}

CIncludeBudget::~CIncludeBudget() {
  // Within an attach the count stays for the other child layouts joining with this one.
  if (started_here_ && AttachScopeDepth() == 0) IncludeCountInProgress().reset();
}

CIncludeAttachScope::CIncludeAttachScope() {
  outermost_ = AttachScopeDepth()++ == 0 && IncludeCountInProgress() == nullptr;
}

CIncludeAttachScope::~CIncludeAttachScope() {
  --AttachScopeDepth();
  if (outermost_) IncludeCountInProgress().reset();
}

bool CIncludeBudget::Take() {
  if (*count_ <= 0) return false;
  --*count_;
  return true;
}

CSkinBuilder::CSkinBuilder() = default;
CSkinBuilder::~CSkinBuilder() { xml_.Release(); }

CControlUI* CSkinBuilder::Create(const wchar_t* skin, const wchar_t* type,
                                 IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                 CControlUI* parent) {
  if (skin == nullptr) return nullptr;
  if (!IS_INTRESOURCE(skin) && skin[0] != L'<') {
    const wchar_t* mapped = CResourceStore::GetInstance()->GetXmlPath(skin);
    if (mapped) skin = mapped;
  }

  if (IS_INTRESOURCE(skin)) {
    HINSTANCE module = instance_ ? instance_ : CPaintManagerUI::GetResourceModule();
    HRSRC resource = ::FindResourceW(module, skin, type);
    if (resource == nullptr) return nullptr;
    HGLOBAL loaded = ::LoadResource(module, resource);
    if (loaded == nullptr) return nullptr;
    const auto* bytes = static_cast<const BYTE*>(::LockResource(loaded));
    const DWORD size = ::SizeofResource(module, resource);
    if (bytes == nullptr || !xml_.LoadFromMem(bytes, size)) return nullptr;
    resource_type_ = type;
  } else if (skin[0] == L'<') {
    if (!xml_.Load(skin)) return nullptr;
  } else if (!xml_.LoadFromFile(skin)) {
    return nullptr;
  }
  return Create(callback, manager, parent);
}

CControlUI* CSkinBuilder::Create(IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                 CControlUI* parent) {
  callback_ = callback;
  CXmlMarkupNode root = xml_.GetRoot();
  if (!root.IsValid()) return nullptr;
  CPaintManagerWatchUI watch(manager);
  CPaintManagerWatchUI* outer_watch = manager_watch_;
  if (manager) {
    manager_watch_ = &watch;
    LoadResources(root, manager);
    // Sizing the window runs its procedure, which is the application's.
    if (_wcsicmp(root.GetName(), L"Window") == 0 && manager->GetPaintWindow()) {
      ApplyWindowAttributes(root, manager);
    }
    if (!watch.IsAlive()) manager = nullptr;
  }
  CControlUI* built = ParseChildren(&root, parent, manager);
  manager_watch_ = outer_watch;
  return built;
}

void CSkinBuilder::LoadResources(CXmlMarkupNode& root, CPaintManagerUI* manager) {
  for (CXmlMarkupNode node = root.GetChild(); node.IsValid(); node = node.GetSibling()) {
    const wchar_t* element = node.GetName();
    ElementAttributes attributes(node);
    if (_wcsicmp(element, L"Image") == 0) {
      const wchar_t* name = attributes.Get(L"name");
      if (name[0] == L'\0') continue;
      const wchar_t* type = attributes.Get(L"restype");
      manager->AddImage(name, type[0] != L'\0' ? type : nullptr,
                        ParseAttributeColor(attributes.Get(L"mask"), false), false, false,
                        attributes.Bool(L"shared"), nullptr);
    } else if (_wcsicmp(element, L"Font") == 0) {
      const int id = attributes.Int(L"id", -1);
      if (id < 0) continue;
      const wchar_t* face = attributes.Get(L"name");
      const int size = attributes.Int(L"size", 12);
      const bool bold = attributes.Bool(L"bold");
      const bool underline = attributes.Bool(L"underline");
      const bool italic = attributes.Bool(L"italic");
      const bool shared = attributes.Bool(L"shared");
      manager->AddFont(id, face, size, bold, underline, italic, shared);
      if (attributes.Bool(L"default")) {
        manager->SetDefaultFont(face, size, bold, underline, italic, shared);
      }
    } else if (_wcsicmp(element, L"Default") == 0) {
      const wchar_t* name = attributes.Get(L"name");
      if (name[0] == L'\0') continue;
      manager->AddDefaultAttributeList(name, attributes.Get(L"value"), attributes.Bool(L"shared"));
    } else if (_wcsicmp(element, L"Style") == 0) {
      const wchar_t* name = attributes.Get(L"name");
      if (name[0] == L'\0') continue;
      manager->AddStyle(name, attributes.Get(L"value"), attributes.Bool(L"shared"));
    } else if (_wcsicmp(element, L"Import") == 0) {
      const wchar_t* font_file = attributes.Get(L"fontfile");
      if (font_file[0] != L'\0') manager->AddFontFile(font_file);
    }
  }
}

void CSkinBuilder::ApplyWindowAttributes(CXmlMarkupNode& root, CPaintManagerUI* manager) {
  const int count = root.GetAttributeCount();
  for (int i = 0; i < count && (manager_watch_ == nullptr || manager_watch_->IsAlive()); ++i) {
    const wchar_t* name = root.GetAttributeName(i);
    const wchar_t* value = root.GetAttributeValue(i);
    auto is = [name](const wchar_t* attribute) { return _wcsicmp(name, attribute) == 0; };
    // These few names are matched exactly as written; a skin spelling them otherwise is ignored.
    auto is_exactly = [name](const wchar_t* attribute) { return wcscmp(name, attribute) == 0; };

    if (is(L"size")) {
      // Held before scaling as written for 96 DPI; the manager holds the scaled size within the
      // screens.
      const SIZE size =
          manager->GetDpiScaler()->Scale(ParseAttributeSizeIn(value, 0, kMaxWindowExtent));
      manager->SetInitSize(size.cx, size.cy);
    } else if (is(L"sizebox")) {
      manager->SetSizeBox(ParseAttributeRect(value));
    } else if (is(L"caption")) {
      manager->SetCaptionRect(ParseAttributeRect(value));
    } else if (is(L"roundcorner")) {
      const SIZE size = ParseAttributeSize(value);
      manager->SetRoundCorner(size.cx, size.cy);
    } else if (is(L"mininfo")) {
      const SIZE size = ParseAttributeSize(value);
      manager->SetMinInfo(size.cx, size.cy);
    } else if (is(L"maxinfo")) {
      const SIZE size = ParseAttributeSize(value);
      manager->SetMaxInfo(size.cx, size.cy);
    } else if (is(L"showdirty")) {
      manager->SetShowUpdateRect(ParseAttributeBool(value));
    } else if (is(L"opacity") || is(L"alpha")) {
      manager->SetOpacity(static_cast<BYTE>(ParseAttributeInt(value)));
    } else if (is_exactly(L"layeredopacity")) {
      manager->SetLayeredOpacity(static_cast<BYTE>(ParseAttributeInt(value)));
    } else if (is_exactly(L"layered") || is_exactly(L"bktrans")) {
      manager->SetLayered(ParseAttributeBool(value));
    } else if (is_exactly(L"layeredimage")) {
      manager->SetLayered(true);
      manager->SetLayeredImage(value);
    } else if (is_exactly(L"noactivate")) {
      manager->SetNoActivate(ParseAttributeBool(value));
    } else if (is(L"disabledfontcolor")) {
      manager->SetDefaultDisabledColor(ParseAttributeColor(value, false));
    } else if (is(L"defaultfontcolor")) {
      manager->SetDefaultFontColor(ParseAttributeColor(value, false));
    } else if (is(L"linkfontcolor")) {
      manager->SetDefaultLinkFontColor(ParseAttributeColor(value, false));
    } else if (is(L"linkhoverfontcolor")) {
      manager->SetDefaultLinkHoverFontColor(ParseAttributeColor(value, false));
    } else if (is(L"selectedcolor")) {
      manager->SetDefaultSelectedBkColor(ParseAttributeColor(value, false));
    } else if (is(L"shadowsize")) {
      manager->GetShadow()->SetSize(ParseAttributeInt(value));
    } else if (is(L"shadowsharpness")) {
      manager->GetShadow()->SetSharpness(static_cast<unsigned int>(ParseAttributeInt(value)));
    } else if (is(L"shadowdarkness")) {
      manager->GetShadow()->SetDarkness(static_cast<unsigned int>(ParseAttributeInt(value)));
    } else if (is(L"shadowposition")) {
      const SIZE offset = ParseAttributeSize(value);
      manager->GetShadow()->SetPosition(offset.cx, offset.cy);
    } else if (is(L"shadowcolor")) {
      manager->GetShadow()->SetColor(ParseAttributeColor(value, false));
    } else if (is(L"shadowcorner")) {
      manager->GetShadow()->SetShadowCorner(ParseAttributeRect(value));
    } else if (is(L"shadowimage")) {
      manager->GetShadow()->SetImage(value);
    } else if (is(L"showshadow")) {
      manager->GetShadow()->ShowShadow(ParseAttributeBool(value));
    } else if (is(L"gdiplustext")) {
      manager->SetUseGdiplusText(ParseAttributeBool(value));
    } else if (is(L"textrenderinghint")) {
      manager->SetTextRenderingHint(ParseAttributeInt(value));
    } else if (is(L"tooltiphovertime")) {
      manager->SetHoverTime(ParseAttributeInt(value));
    }
  }
}

void CSkinBuilder::ParseInclude(CXmlMarkupNode& node, CControlUI* parent,
                                CPaintManagerUI* manager, CIncludeBudget& budget) {
  wchar_t value[kValueBuffer] = {};
  int count = 1;
  if (node.GetAttributeValue(L"count", value, kValueBuffer)) count = ParseAttributeInt(value);
  wchar_t source[kIncludeSourceBuffer] = {};
  if (!node.GetAttributeValue(L"source", source, kIncludeSourceBuffer) || source[0] == L'\0') {
    return;
  }
  // A skin that includes itself (directly or through others) stops here instead of recursing
  // until the stack runs out.
  if (include_depth_ >= kMaxIncludeDepth) return;
  for (int i = 0; i < count; ++i) {
    if (!budget.Take()) {
      ReportDroppedMarkup(L"includes beyond the limit of a skin are not built");
      return;
    }
    // Built further down this stack, so the included builder joins this build's count.
    CSkinBuilder builder;
    builder.include_depth_ = include_depth_ + 1;
    builder.instance_ = instance_;
    CControlUI* included = nullptr;
    if (resource_type_ != nullptr) {
      included = builder.Create(MAKEINTRESOURCEW(ParseAttributeInt(source)), resource_type_,
                                callback_, manager, parent);
    } else {
      included = builder.Create(source, nullptr, callback_, manager, parent);
    }
    // Without a parent the included controls attached themselves nowhere and nobody else owns them.
    if (parent == nullptr && included != nullptr) {
      ReportDroppedMarkup(L"an include outside any control has nothing to join");
      delete included;
    }
  }
}

CControlUI* CSkinBuilder::CreateByName(const wchar_t* element_name, CPaintManagerUI* manager) {
  CUIString key;
  key.Format(L"C%sUI", element_name);
  CControlUI* control = CControlFactory::GetInstance()->CreateControl(key.GetData());
  if (control) return control;
  (void)manager;
  for (PluginControlCreator creator : CPaintManagerUI::GetControlCreators()) {
    control = creator(element_name);
    if (control) return control;
  }
  return callback_ ? callback_->CreateControl(element_name) : nullptr;
}

bool CSkinBuilder::AttachToParent(CControlUI* control, ITreeNodeUI* tree_node, CControlUI* parent,
                                  IContainerUI* container) {
  auto* parent_node = static_cast<ITreeNodeUI*>(parent->GetInterface(kTreeNodeBuildInterface));
  if (tree_node) {
    if (parent_node) return parent_node->AddChildNode(control);
    if (auto* view = static_cast<ITreeViewUI*>(parent->GetInterface(kTreeViewBuildInterface))) {
      return view->AddNode(control);
    }
  } else if (parent_node) {
    return parent_node->AddToRow(control);
  }
  return container->Add(control);
}

CControlUI* CSkinBuilder::ParseChildren(CXmlMarkupNode* node, CControlUI* parent,
                                 CPaintManagerUI* manager) {
  // Included documents are built further down the same stack, so one count serves all builders.
  static thread_local int nesting = 0;
  if (nesting >= kMaxNesting) {
    if (node->HasChildren()) ReportDroppedMarkup(L"elements nested too deeply are not built");
    return nullptr;
  }
  struct NestingGuard {
    NestingGuard() { ++nesting; }
    ~NestingGuard() {
      if (--nesting == 0) BuildAttachments().clear();
    }
  } guard;
  // Called on its own, not from Create: the manager is watched from here.
  CPaintManagerWatchUI own_watch(manager_watch_ == nullptr ? manager : nullptr);
  struct WatchScope {
    CPaintManagerWatchUI*& slot;
    CPaintManagerWatchUI* outer;
    ~WatchScope() { slot = outer; }
  } watch_scope{manager_watch_, manager_watch_};
  if (manager_watch_ == nullptr && manager != nullptr) manager_watch_ = &own_watch;
  auto manager_lives = [this] { return manager_watch_ != nullptr && manager_watch_->IsAlive(); };
  static const bool registered = [] {
    CPaintManagerUI::AddManagerGoneCallback(DetachFromDyingManager);
    return true;
  }();
  (void)registered;
  // Starts the count of this build, unless this is part of one already running (an included
  // document, a deeper level, a child layout's file).
  CIncludeBudget budget;
  CControlUI* first = nullptr;
  for (CXmlMarkupNode child = node->GetChild(); child.IsValid(); child = child.GetSibling()) {
    // A handler of an attribute's notification may have ended the window: the rest is built
    // without it.
    if (manager != nullptr && !manager_lives()) manager = nullptr;
    const wchar_t* element = child.GetName();
    if (IsResourceElement(element)) continue;
    if (_wcsicmp(element, L"Include") == 0) {
      ParseInclude(child, parent, manager, budget);
      continue;
    }

    if (parent == nullptr && first != nullptr) {
      // A tree has one root: later top-level elements would be built for nobody to own.
      ReportDroppedMarkup(L"a skin has one root control: later top-level elements are not built");
      continue;
    }
    CControlUI* control = CreateByName(element, manager);
    if (control == nullptr) continue;  // skipped together with its children
    if (auto* child_layout = static_cast<CChildLayoutUI*>(control->GetInterface(L"ChildLayout"))) {
      child_layout->ShareIncludeBudget(budget.Count());
    }
    if (child.HasChildren()) ParseChildren(&child, control, manager);
    if (manager != nullptr && !manager_lives()) manager = nullptr;

    auto* tree_node = static_cast<ITreeNodeUI*>(control->GetInterface(kTreeNodeBuildInterface));
    if (parent) {
      auto* container = static_cast<IContainerUI*>(parent->GetInterface(L"IContainer"));
      if (container == nullptr) {
        // Nothing can hold it: the control and the children just built under it go.
        delete control;
        return nullptr;
      }
      if (!AttachToParent(control, tree_node, parent, container)) {
        delete control;
        continue;
      }
    }

    if (manager) {
      // A tree node stays attached: its view looks up its buttons' notifications through the
      // manager, and a node's nested nodes are not the manager's children yet. It is initialised
      // once, with the rest of the tree, when the window takes it (or by an attached parent as it
      // joins), not here as well.
      CControlUI* tree_view = tree_node ? tree_node->GetTreeViewControl() : nullptr;
      std::list<TBuildAttachment>& attachments = BuildAttachments();
      attachments.emplace_back(manager, control, tree_view);
      const auto attachment = std::prev(attachments.end());
      control->SetManager(manager, tree_view, false);
      const wchar_t* defaults = manager->GetDefaultAttributeList(element);
      if (defaults) control->ApplyAttributeList(defaults);
      const int count = child.GetAttributeCount();
      for (int i = 0; i < count && attachment->control.IsAlive(); ++i) {
        control->SetAttribute(child.GetAttributeName(i), child.GetAttributeValue(i));
      }
      if (!attachment->control.IsAlive()) {
        // Deleted by a handler with the live parent it was built into: what is left of this
        // level is the parent's, or gone with it.
        attachments.erase(attachment);
        return nullptr;
      }
      if (!manager_lives()) {
        // Detached as the manager died; the rest goes on without it.
        manager = nullptr;
      } else if (tree_node == nullptr) {
        // The window attaches the whole tree at once when it takes the root.
        control->SetManager(nullptr, nullptr, false);
      }
      if (tree_node == nullptr) attachments.erase(attachment);
    }
    if (first == nullptr) first = control;
  }
  return first;
}

}  // namespace Vellum
