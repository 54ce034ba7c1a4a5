// Seeded skin fuzzing: random skins of every registered control class with hostile attribute values,
// each loaded into a framework window, laid out at several sizes and DPI scales, painted (as the
// window paints itself, into a memory DC and into a bitmap), given random input and having random
// controls removed, moved and added through the public container calls, and controls of every class
// the factory makes added to random containers, shown and hidden (a refused control is deleted at
// once, and the trees walked). One process runs skins until the time budget is spent.
//
//   skin_fuzz.exe [--app] [seconds=60] [seed=1] [first-index=0] [excluded,element,names]
//   skin_fuzz.exe [--app] --replay <skin.xml in the program's folder> [runs=20]
//
// --app adds an application that does what applications do from their handlers: every control's
// event, notification, init, size and destroy delegates, the window's notifier and a message
// filter (for the control under the mouse or the focus) now and then remove the control that
// called them (with delayed destruction and then a 30 ms nested message loop, as a message box
// runs; at once, alone or with its siblings, where its container allows it; or kept), rename it,
// move it to another container or to a second window, turn its container's scroll bars or its own
// off or on, or destroy the window (which deletes itself and its manager). Freed memory is poisoned,
// so that a use after such a deletion faults where it happens.
//
// Run it from the build the tests run against, where undefined behaviour traps: an illegal
// instruction in the program's own code (a signed overflow, an out-of-range conversion, a bad shift
// or index) is a crash at once, wherever it happens, with its stack.
//
// Skin i of seed s is the same skin on every run: "skin_fuzz_current.xml" in the working folder holds
// the skin being run, and the first crash or hang prints its seed and index, the faulting address and
// the stack (module+offset per frame), then ends the process (exit code 2 for a crash, 3 for a hang,
// 6 for an answer of Add or AddAt that is not the truth: true without the control held, or false
// with it held).
// Heap figures come from walking every heap of the process (the C runtime's included, with the freed
// blocks held back poisoned, see Free); GDI and USER object counts from GetGuiResources, which Wine
// always answers with 0. SKIN_FUZZ_TRACE=1 prints each mutation, and with the figures the block
// sizes and the program's callers whose live blocks grew. A step that makes no progress for 15 s is
// a hang; SKIN_FUZZ_HANG_MS=<ms> sets another limit, to tell a slow step from one that never ends.

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "tests/support/fault_report.h"
#include "tests/vellum/support/factory_names.h"
#include "tests/vellum/support/image_fixtures.h"
#include "tests/vellum/support/memory_paint.h"
#include "vellum/controls/tree/tree_node.h"
#include "vellum/core/base/ui_delegate.h"
#include "vellum/core/base_controls/scroll_bar.h"
#include "vellum/core/layout/container.h"
#include "vellum/core/manager/control.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/control_factory.h"
#include "vellum/core/markup/dialog_builder.h"
#include "vellum/core/window/window_impl_base.h"

// ---- Where the C++ heap goes: every operator new of this program, with the code that asked -------------

// Each block carries a header with its size and the caller's address, so that the live bytes and the
// callers holding the most live blocks can be told apart from what the platform's own code keeps.
namespace allocations {

// A multiple of 16 bytes long, so that the block after it keeps the alignment the platform's heap
// gives (16 bytes on x64, 8 on x86). Not declared 16-aligned: on x86 the heap does not give that.
struct Header {
  size_t size;
  void* caller;
  // kLiveMark while the block is the program's, kHeldMark once it was deleted.
  uint32_t mark;
  uint32_t padding[sizeof(void*) == 8 ? 3 : 1];
};
static_assert(sizeof(Header) % 16 == 0, "the header keeps the block's alignment");
constexpr uint32_t kLiveMark = 0x4C495645;
constexpr uint32_t kHeldMark = 0x48454C44;
// Bytes after each block that nobody may write: a write past the end shows when it is deleted,
// instead of corrupting the platform heap's own records and hanging or crashing somewhere else.
constexpr size_t kTail = 16;
constexpr unsigned char kTailFill = 0xFB;

volatile LONG64 g_live_bytes = 0;
// Live blocks by caller, in a table that never allocates: a slot per caller address.
constexpr size_t kSlots = 8192;
struct Slot {
  void* volatile caller;
  volatile LONG count;
};
Slot g_slots[kSlots];

// The caller's slot, claimed on first use; null once the table is full.
Slot* SlotOf(void* caller) {
  size_t i = (reinterpret_cast<uintptr_t>(caller) >> 2) % kSlots;
  for (size_t probe = 0; probe < kSlots; ++probe, i = (i + 1) % kSlots) {
    void* seen = InterlockedCompareExchangePointer(const_cast<void**>(&g_slots[i].caller), caller, nullptr);
    if (seen == nullptr || seen == caller) return &g_slots[i];
  }
  return nullptr;
}

}  // namespace allocations

// The C heap of the whole program (the framework's own arrays and strings among it) is routed here
// by the linker, so that its blocks are poisoned, held and checked like the C++ ones.
extern "C" {
void* __real_malloc(size_t size);
void __real_free(void* block);
void* __wrap_malloc(size_t size);
void __wrap_free(void* block);
void* __wrap_calloc(size_t count, size_t size);
void* __wrap_realloc(void* block, size_t size);
}

namespace allocations {

void* Allocate(size_t size, void* caller) {
  auto* header = static_cast<Header*>(__real_malloc(size + sizeof(Header) + kTail));
  if (header == nullptr) return nullptr;
  header->size = size;
  header->caller = caller;
  header->mark = kLiveMark;
  std::memset(reinterpret_cast<unsigned char*>(header + 1) + size, kTailFill, kTail);
  InterlockedExchangeAdd64(&g_live_bytes, static_cast<LONG64>(size));
  if (Slot* slot = SlotOf(caller)) InterlockedIncrement(&slot->count);
  return header + 1;
}

// Freed blocks are poisoned and held back from the heap for a while: a call through a pointer
// that outlived its object meets a vtable of 0xFD bytes and faults where it happens, and a write
// into a held block is found when it goes back to the heap (the crash's stack is then where it was
// found, not where it was written; a replay with SKIN_FUZZ_TRACE tells the mutation).
constexpr unsigned char kFreedFill = 0xFD;
constexpr size_t kHeld = 1 << 14;
Header* g_held[kHeld];
size_t g_next_held = 0;
SRWLOCK g_held_lock = SRWLOCK_INIT;

void Free(void* block) {
  if (block == nullptr) return;
  Header* header = static_cast<Header*>(block) - 1;
  // Deleted twice, the block would be held twice and go back to the heap twice.
  if (header->mark != kLiveMark) {
    std::printf("a block at %p was deleted %s\n", block,
                header->mark == kHeldMark ? "twice" : "that this heap did not hand out");
    std::fflush(stdout);
    __builtin_trap();
  }
  const auto* tail = static_cast<const unsigned char*>(block) + header->size;
  for (size_t i = 0; i < kTail; ++i) {
    if (tail[i] != kTailFill) {
      std::printf("a block of %u bytes, allocated from %p, was written %u bytes past its end\n",
                  static_cast<unsigned>(header->size), header->caller, static_cast<unsigned>(i));
      std::fflush(stdout);
      __builtin_trap();
    }
  }
  header->mark = kHeldMark;
  InterlockedExchangeAdd64(&g_live_bytes, -static_cast<LONG64>(header->size));
  if (Slot* slot = SlotOf(header->caller)) InterlockedDecrement(&slot->count);
  std::memset(block, kFreedFill, header->size);
  AcquireSRWLockExclusive(&g_held_lock);
  Header* oldest = g_held[g_next_held];
  g_held[g_next_held] = header;
  g_next_held = (g_next_held + 1) % kHeld;
  ReleaseSRWLockExclusive(&g_held_lock);
  if (oldest == nullptr) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(oldest + 1);
  for (size_t i = 0; i < oldest->size; ++i) {
    if (bytes[i] != kFreedFill) {
      std::printf("a freed block of %u bytes, allocated from %p, was written at offset %u\n",
                  static_cast<unsigned>(oldest->size), oldest->caller, static_cast<unsigned>(i));
      __builtin_trap();
    }
  }
  __real_free(oldest);
}

// A block of this heap: one the C runtime allocated itself and hands over to be freed has no mark.
bool IsOurs(const void* block) {
  const unsigned int mark = (static_cast<const Header*>(block) - 1)->mark;
  return mark == kLiveMark || mark == kHeldMark;
}

void* NewOrThrow(size_t size, void* caller) {
  void* block = Allocate(size, caller);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace allocations

extern "C" {
void* __wrap_malloc(size_t size) { return allocations::Allocate(size, __builtin_return_address(0)); }
void __wrap_free(void* block) {
  if (block == nullptr) return;
  if (!allocations::IsOurs(block)) return __real_free(block);
  allocations::Free(block);
}
void* __wrap_calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  void* block = allocations::Allocate(count * size, __builtin_return_address(0));
  if (block != nullptr) std::memset(block, 0, count * size);
  return block;
}
// Always moves the block, so that a pointer kept into the old one meets poison.
void* __wrap_realloc(void* block, size_t size) {
  if (block == nullptr) return allocations::Allocate(size, __builtin_return_address(0));
  if (!allocations::IsOurs(block)) {
    std::printf("realloc of a block this heap did not hand out: %p\n", block);
    std::fflush(stdout);
    __builtin_trap();
  }
  if (size == 0) {
    allocations::Free(block);
    return nullptr;
  }
  void* moved = allocations::Allocate(size, __builtin_return_address(0));
  if (moved == nullptr) return nullptr;
  const size_t old_size = (static_cast<allocations::Header*>(block) - 1)->size;
  std::memcpy(moved, block, old_size < size ? old_size : size);
  allocations::Free(block);
  return moved;
}
}

void* operator new(size_t size) { return allocations::NewOrThrow(size, __builtin_return_address(0)); }
void* operator new[](size_t size) { return allocations::NewOrThrow(size, __builtin_return_address(0)); }
void operator delete(void* block) noexcept { allocations::Free(block); }
void operator delete[](void* block) noexcept { allocations::Free(block); }
void operator delete(void* block, size_t) noexcept { allocations::Free(block); }
void operator delete[](void* block, size_t) noexcept { allocations::Free(block); }

namespace {

using namespace Vellum;

// ---- What the generator knows: element names and the attributes their classes parse ------------------

const char* const kElements[] = {
    "Control", "Container", "VerticalLayout", "HorizontalLayout", "TileLayout", "TabLayout",
    "AnimationTabLayout", "ChildLayout", "Label", "Text", "Button", "Option", "CheckBox", "FadeButton",
    "ScrollBar", "Progress", "Slider", "Edit", "RichEdit", "Combo", "ComboBox", "List", "ListEx",
    "ListHeader", "ListHeaderItem", "ListContainerHeaderItem", "ListLabelElement", "ListTextElement",
    "ListTextExtElement", "ListContainerElement", "TreeView", "TreeNode", "Menu", "MenuElement",
    "DateTime", "HotKey", "IPAddress", "IPAddressEx", "GifAnim", "SequenceFrame", "Ring", "Loading",
    "RollText", "ColorPalette", "GroupBox", "WebBrowser", "ActiveX", "Flash", "VBox", "HBox", "Box",
    "TabBox", "TileBox", "ChildBox", "NoSuchClass"};

enum Kind { kInt, kBool, kColour, kRect, kSize, kImage, kText, kList, kFractions };

struct Attribute {
  const char* name;
  Kind kind;
};

// Read from the attribute setters of the control base, the containers and each control family.
const Attribute kAttributes[] = {
    {"pos", kRect}, {"float", kFractions}, {"floatalign", kText}, {"padding", kRect}, {"gradient", kText},
    {"bkcolor", kColour}, {"bkcolor2", kColour}, {"bkcolor3", kColour}, {"forecolor", kColour},
    {"bordercolor", kColour}, {"focusbordercolor", kColour}, {"colorhsl", kBool},
    {"bordersize", kRect}, {"leftbordersize", kInt}, {"topbordersize", kInt},
    {"rightbordersize", kInt}, {"bottombordersize", kInt}, {"borderstyle", kInt},
    {"borderround", kSize}, {"bkimage", kImage}, {"foreimage", kImage}, {"width", kInt},
    {"height", kInt}, {"minwidth", kInt}, {"minheight", kInt}, {"maxwidth", kInt},
    {"maxheight", kInt}, {"name", kText}, {"drag", kBool}, {"drop", kBool}, {"resourcetext", kBool},
    {"richevent", kBool}, {"text", kText}, {"tooltip", kText}, {"userdata", kText},
    {"enabled", kBool}, {"mouse", kBool}, {"keyboard", kBool}, {"visible", kBool},
    {"shortcut", kText}, {"menu", kBool}, {"cursor", kText}, {"virtualwnd", kText},
    {"style", kText}, {"innerstyle", kList},
    // containers
    {"inset", kRect}, {"mousechild", kBool}, {"vscrollbar", kBool}, {"hscrollbar", kBool},
    {"vscrollbarstyle", kList}, {"hscrollbarstyle", kList}, {"childpadding", kInt},
    {"childalign", kText}, {"childvalign", kText}, {"scrollstepsize", kInt},
    {"fixedscrollbar", kBool}, {"showscrollbar", kBool}, {"columns", kInt}, {"itemsize", kSize},
    {"selectedid", kInt}, {"animation_direction", kText}, {"xmlfile", kText},
    // labels, buttons, options
    {"align", kText}, {"valign", kText}, {"endellipsis", kBool}, {"wordbreak", kBool},
    {"noprefix", kBool}, {"font", kInt}, {"textcolor", kColour}, {"disabledtextcolor", kColour},
    {"textpadding", kRect}, {"showhtml", kBool}, {"multiline", kBool}, {"autocalcwidth", kBool},
    {"autocalcheight", kBool}, {"normalimage", kImage}, {"hotimage", kImage},
    {"pushedimage", kImage}, {"focusedimage", kImage}, {"disabledimage", kImage},
    {"hotforeimage", kImage}, {"pushedforeimage", kImage}, {"stateimage", kImage},
    {"statecount", kInt}, {"hotbkcolor", kColour}, {"pushedbkcolor", kColour},
    {"hottextcolor", kColour}, {"pushedtextcolor", kColour}, {"focusedtextcolor", kColour},
    {"hotfont", kInt}, {"pushedfont", kInt}, {"focuedfont", kInt}, {"group", kText},
    {"selected", kBool}, {"selectedimage", kImage}, {"selectedhotimage", kImage},
    {"selectedpushedimage", kImage}, {"selectedforeimage", kImage}, {"selectedbkcolor", kColour},
    {"selectedtextcolor", kColour}, {"selectedfont", kInt}, {"selectedstateimage", kImage},
    {"selectedstatecount", kInt}, {"ischeck", kBool}, {"bindtabindex", kInt},
    {"bindtablayoutname", kText}, {"autocheck", kBool},
    // scroll bar, progress, slider
    {"hor", kBool}, {"range", kInt}, {"value", kInt}, {"linesize", kInt}, {"showbutton1", kBool},
    {"showbutton2", kBool}, {"thumbimage", kImage}, {"thumbhotimage", kImage},
    {"thumbpushedimage", kImage}, {"min", kInt}, {"max", kInt}, {"isstretchfore", kBool},
    {"step", kInt}, {"thumbsize", kSize}, {"sendmove", kBool},
    // edits
    {"readonly", kBool}, {"numberonly", kBool}, {"password", kBool}, {"passwordchar", kText},
    {"maxchar", kInt}, {"nativetextcolor", kColour}, {"nativebkcolor", kColour},
    {"disabledbkcolor", kColour}, {"rich", kBool}, {"wantreturn", kBool}, {"wanttab", kBool},
    {"wantctrlreturn", kBool}, {"transparent", kBool}, {"autohscroll", kBool},
    {"autovscroll", kBool}, {"autoselall", kBool}, {"tipvalue", kText}, {"tipvaluecolor", kColour},
    {"tipvaluealign", kText},
    // lists, combos, trees, menus
    {"header", kText}, {"headerbkimage", kImage}, {"scrollselect", kBool}, {"multiselect", kBool},
    {"itemfont", kInt}, {"itemalign", kText}, {"itemvalign", kText}, {"itemendellipsis", kBool},
    {"itemtextpadding", kRect}, {"itemtextcolor", kColour}, {"itembkcolor", kColour},
    {"itembkimage", kImage}, {"itemaltbk", kBool}, {"itemselectedtextcolor", kColour},
    {"itemselectedbkcolor", kColour}, {"itemselectedimage", kImage}, {"itemhottextcolor", kColour},
    {"itemhotbkcolor", kColour}, {"itemhotimage", kImage}, {"itemdisabledtextcolor", kColour},
    {"itemdisabledbkcolor", kColour}, {"itemdisabledimage", kImage}, {"itemlinecolor", kColour},
    {"itemshowrowline", kBool}, {"itemshowcolumnline", kBool}, {"itemshowhtml", kBool},
    {"itemrselected", kBool}, {"dropbox", kList}, {"dropboxsize", kSize},
    {"dropboxinset", kRect}, {"arrowimage", kImage}, {"comboable", kBool}, {"checkable", kBool},
    {"checkboxwidth", kInt}, {"checkboxheight", kInt}, {"sepwidth", kInt}, {"sepimm", kBool},
    {"sepheight", kInt}, {"expland", kBool}, {"checkitem", kBool}, {"linetype", kInt},
    {"linepadding", kInt}, {"visiblefolderbtn", kBool}, {"visiblecheckbtn", kBool},
    {"multiexpanding", kBool}, {"icon", kImage}, {"iconsize", kSize}, {"scale", kBool},
    {"scaleheader", kBool}, {"editable", kBool},
    // the rest of the families
    {"spoke", kInt}, {"time", kInt}, {"thickness", kInt}, {"outradius", kInt},
    {"innerradius", kInt}, {"color", kColour}, {"autoplay", kBool}, {"autosize", kBool},
    {"frame_width", kInt}, {"frame_height", kInt}, {"total_frame", kInt}, {"elapse", kInt},
    {"sequenced_frame", kImage}, {"palletheight", kInt}, {"barheight", kInt}, {"timeformat", kText},
    {"homepage", kText}, {"autonavi", kBool}, {"clsid", kText}, {"modulename", kText},
    {"delaycreate", kBool}, {"linecolor", kColour}, {"showtext", kBool}, {"grouptype", kInt},
};

const char* const kWindowAttributes[][2] = {
    {"size", "s"}, {"sizebox", "r"}, {"caption", "r"}, {"roundcorner", "s"}, {"mininfo", "s"},
    {"maxinfo", "s"}, {"showdirty", "b"}, {"opacity", "i"}, {"layeredopacity", "i"},
    {"bktrans", "b"}, {"layered", "b"}, {"layeredimage", "m"}, {"noactivate", "b"},
    {"defaultfontcolor", "c"}, {"shadowsize", "i"}, {"shadowsharpness", "i"},
    {"shadowdarkness", "i"}, {"shadowposition", "s"}, {"shadowcolor", "c"}, {"shadowimage", "m"},
    {"showshadow", "b"}, {"gdiplustext", "b"}, {"textrenderinghint", "i"},
    {"tooltiphovertime", "i"},
};

// Element names left out of a run (the fourth argument, comma-separated): to look past one known
// fault while another is mended.
std::vector<std::string> g_excluded;

bool Excluded(const char* name) {
  for (const std::string& excluded : g_excluded) {
    if (_stricmp(excluded.c_str(), name) == 0) return true;
  }
  return false;
}

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

  std::string Int() {
    static const char* const kHostile[] = {
        "0",          "-1",          "1",         "2147483647", "-2147483648", "4294967295",
        "99999999999", "1048576",    "-1048576",  "65535",      "0x7fffffff",  "010",
        "abc",        "",            " 12",       "1e9",        "-0",          "32768",
        "16777216",   "1073741824",  "1234567890123456789012345678901234567890"};
    if (Chance(50)) return std::to_string(Below(400) - 20);
    return kHostile[Below(sizeof(kHostile) / sizeof(kHostile[0]))];
  }
  std::string Colour() {
    static const char* const kForms[] = {"#FF000000", "#zz", "", "FFFFFFFF", "#", "#00000000",
                                         "#FFFFFFFFFFFF", " \t#80FF0000"};
    if (Chance(60)) {
      char text[16];
      std::snprintf(text, sizeof(text), "#%08X", static_cast<unsigned>(rng_()));
      return text;
    }
    return kForms[Below(sizeof(kForms) / sizeof(kForms[0]))];
  }
  std::string Numbers(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += Chance(95) ? "," : (Chance(50) ? ";" : "");
      text += Int();
    }
    if (Chance(10)) text += ",";
    if (Chance(10) && !text.empty()) text.resize(text.size() / 2);
    return text;
  }
  std::string Image() {
    // Two real images (written at start), so that nine-grid parts reach the drawing calls.
    static const char* const kFiles[] = {"missing.png",  "", "sub/none.bmp", "..\\..\\x.png",
                                         "img/none.gif", "fz_grid.png", "fz_glass.png"};
    std::string file = kFiles[Below(sizeof(kFiles) / sizeof(kFiles[0]))];
    if (Chance(40)) return file;
    std::string text = "file='" + file + "'";
    static const char* const kParts[] = {"source", "dest", "corner", "padding"};
    for (const char* part : kParts) {
      if (Chance(40)) text += std::string(" ") + part + "='" + Numbers(4) + "'";
    }
    if (Chance(30)) text += " fade='" + Int() + "'";
    if (Chance(30)) text += " rotate='" + Int() + "'";
    if (Chance(30)) text += " mask='" + Colour() + "'";
    if (Chance(20)) text += " xtiled='true' ytiled='true'";
    if (Chance(20)) text += " hole='true'";
    if (Chance(10)) text += " res='" + Int() + "' restype='PNG'";
    if (Chance(10)) text += " broken='";
    return text;
  }
  // A floating control's place as fractions of its parent: numbers that are no fraction, past
  // every range, or letters; or the plain switch.
  std::string Fractions() {
    static const char* const kHostile[] = {"nan",   "inf",        "-inf",        "1e308",
                                           "-1e308", "1e-308",    "abc",         "2147483647",
                                           "-2147483648", "4294967295", "1e18", "-0", "0x10"};
    if (Chance(20)) return Chance(50) ? "true" : "false";
    if (Chance(10)) return WideFractions();
    std::string text;
    for (int i = 0; i < 4; ++i) {
      if (i > 0) text += ",";
      if (Chance(40)) {
        text += kHostile[Below(sizeof(kHostile) / sizeof(kHostile[0]))];
      } else {
        text += std::to_string(Below(300) - 100) + "." + std::to_string(Below(100));
      }
    }
    return text;
  }
  // Fractions at or near the ends of their range, which in a wide parent would make a control
  // thousands of times wider than the parent.
  std::string WideFractions() {
    if (Chance(50)) return Chance(50) ? "-1024,0,1024,1" : "0,-1024,1,1024";
    std::string text;
    for (int i = 0; i < 4; ++i) {
      if (i > 0) text += ",";
      text += std::to_string(Below(2049) - 1024) + "." + std::to_string(Below(100));
    }
    return text;
  }
  // Tagged text whose pen moves, line heights and paragraph spacings take hostile numbers, in both
  // tag forms, over several lines.
  std::string TaggedText() {
    static const char* const kTags[] = {"x", "y", "p"};
    const bool braces = Chance(50);
    std::string text;
    const int tags = 1 + Below(Chance(10) ? 400 : 6);
    for (int i = 0; i < tags; ++i) {
      const char* tag = kTags[Below(3)];
      text += std::string(braces ? "{" : "&lt;") + tag + " " + Int() + (braces ? "}" : "&gt;") + "Wi";
      if (Chance(30)) text += braces ? "{n}" : "&lt;n&gt;";
      if (tag[0] == 'p' && Chance(50)) text += braces ? "{/p}" : "&lt;/p&gt;";
    }
    return text;
  }
  std::string Text() {
    if (Chance(10)) return TaggedText();
    static const char* const kTexts[] = {"", "x", "&amp;&lt;b&gt;bold&lt;/b&gt;", "{a}link{/a}",
                                         "fz1", "true", "false", "center", "right", "bottom",
                                         "vcenter", "null,left,top", "0.5,0.5,1,1", "hand",
                                         "skin_fuzz_child.xml", "skin_fuzz_current.xml"};
    if (Chance(5)) return std::string(static_cast<size_t>(Below(5000)), 'W');
    return kTexts[Below(sizeof(kTexts) / sizeof(kTexts[0]))];
  }
  std::string Value(Kind kind) {
    switch (kind) {
      case kInt: return Int();
      case kBool: return Chance(50) ? "true" : (Chance(50) ? "false" : "TRUE");
      case kColour: return Colour();
      case kRect: return Numbers(4);
      case kSize: return Numbers(2);
      case kImage: return Image();
      case kText: return Text();
      case kFractions: return Fractions();
      case kList: {
        std::string list;
        const int n = Below(4);
        for (int i = 0; i < n; ++i) {
          const Attribute& a = kAttributes[Below(sizeof(kAttributes) / sizeof(kAttributes[0]))];
          list += std::string(i ? "," : "") + a.name + "=&quot;" + Escape(a.kind == kList ? Int() : AttributeValue(a)) + "&quot;";
        }
        return list;
      }
    }
    return "";
  }
  // Wine's date-time picker has room for a few dozen fields of its format and overwrites its heap
  // past them (it says so itself: "out of memory; should reallocate. crash ahead."); the platform's
  // own picker takes any length. Formats stay within what Wine can show, so that the runs go on
  // past it to faults of the framework.
  std::string AttributeValue(const Attribute& a) {
    std::string value = Value(a.kind);
    if (std::strcmp(a.name, "timeformat") == 0 && value.size() > 24) value.resize(24);
    return value;
  }
  static std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
      switch (c) {
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&':
          // Already escaped entities stay as they are.
          out += '&';
          break;
        default: out += c;
      }
    }
    return out;
  }

  // `own` are attributes written first, before the random ones (which may repeat them).
  std::string Element(int depth, int* budget, const std::string& own = "") {
    const char* name = kElements[Below(sizeof(kElements) / sizeof(kElements[0]))];
    while (Excluded(name)) name = kElements[Below(sizeof(kElements) / sizeof(kElements[0]))];
    std::string xml = std::string("<") + name + own;
    const int attributes = Below(Chance(10) ? 40 : 8);
    for (int i = 0; i < attributes; ++i) {
      const Attribute& a = kAttributes[Below(sizeof(kAttributes) / sizeof(kAttributes[0]))];
      xml += std::string(" ") + a.name + "=\"" + Escape(AttributeValue(a)) + "\"";
    }
    if (--*budget <= 0 || depth > 60) return xml + "/>";
    int children = Below(4);
    if (Chance(3)) children = 200 + Below(3000);  // thousands of siblings
    if (Chance(5) && depth < 60) children = 1;     // deep nesting
    if (children == 0) return xml + "/>";
    xml += ">";
    for (int i = 0; i < children && *budget > 0; ++i) {
      if (Chance(3)) {
        xml += "<Include source=\"" + std::string(Chance(50) ? "skin_fuzz_child.xml" : "missing.xml") +
               "\" count=\"" + Int() + "\"/>";
      } else {
        xml += Element(depth + 1, budget);
      }
    }
    return xml + "</" + name + ">";
  }

  std::string Skin() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Window";
    for (const auto& a : kWindowAttributes) {
      if (!Chance(15)) continue;
      std::string value;
      switch (a[1][0]) {
        case 's': value = Numbers(2); break;
        case 'r': value = Numbers(4); break;
        case 'b': value = Chance(50) ? "true" : "false"; break;
        case 'i': value = Int(); break;
        case 'c': value = Colour(); break;
        default: value = Image(); break;
      }
      xml += std::string(" ") + a[0] + "=\"" + Escape(value) + "\"";
    }
    xml += ">";
    if (Chance(20)) xml += "<Font id=\"" + Int() + "\" name=\"Arial\" size=\"" + Int() + "\" default=\"true\"/>";
    if (Chance(20)) xml += "<Default name=\"Button\" value=\"" + Escape(Value(kList)) + "\"/>";
    if (Chance(20)) xml += "<Style name=\"fz\" value=\"" + Escape(Value(kList)) + "\"/>";
    if (Chance(10)) xml += "<Image name=\"a\" restype=\"PNG\"/>";
    int budget = Chance(10) ? 4000 : 60;
    const int top = Chance(10) ? 2 + Below(50) : 1;
    // The root is always a control the factory knows, so the window builds.
    xml += "<VerticalLayout>";
    if (Chance(3)) {
      // A chain of containers far deeper than any layout nests.
      const int depth = 100 + Below(3000);
      std::vector<bool> vertical;
      for (int i = 0; i < depth; ++i) {
        vertical.push_back(Chance(50));
        xml += vertical.back() ? "<VerticalLayout>" : "<HorizontalLayout inset=\"1,1,1,1\">";
      }
      xml += Element(1, &budget);
      for (int i = depth; i-- > 0;) xml += vertical[i] ? "</VerticalLayout>" : "</HorizontalLayout>";
    }
    if (Chance(15)) {
      // A parent a million pixels wide or tall, with a child floating over wide fractions of it.
      const bool wide = Chance(50);
      xml += wide ? "<HorizontalLayout width=\"1000000\">" : "<VerticalLayout height=\"1000000\">";
      xml += Element(1, &budget, " float=\"" + WideFractions() + "\"");
      xml += wide ? "</HorizontalLayout>" : "</VerticalLayout>";
    }
    for (int i = 0; i < top && budget > 0; ++i) xml += Element(1, &budget);
    xml += "</VerticalLayout>";
    if (top > 1) xml += "<Label/><Button/>";
    return xml + "</Window>\n";
  }

 private:
  std::mt19937 rng_;
};

std::wstring Widen(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  for (size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<unsigned char>(text[i]);
  return wide;
}

void WriteText(const char* path, const std::string& text) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// ---- Watching: the skin in progress, stacks of crashes and hangs ----------------------------------------

struct Progress {
  volatile LONG beat = 0;
  volatile LONG stage = 0;
  uint32_t seed = 0;
  volatile LONG index = 0;
};
Progress g_progress;
HANDLE g_main_thread = nullptr;
DWORD g_main_thread_id = 0;
std::string g_current_skin;

const char* const kStages[] = {"generate", "create", "layout", "paint", "input", "mutate", "destroy"};

void SetStage(int stage) {
  g_progress.stage = stage;
  InterlockedIncrement(&g_progress.beat);
}

// What the watchdog prints while the main thread is suspended, perhaps inside the C runtime or
// the heap, goes through the fault report's calls: no stdio, no allocation.
using testing_support::PrintFrame;
using testing_support::PrintStack;
using testing_support::SayFault;

void WriteRaw(const char* path, const std::string& text) {
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// The skin is written after the stack is printed: writing a file allocates, and a stopped main
// thread may hold the heap's lock (a heap it corrupted may never give it back).
void ReportSkin(const char* what) {
  SayFault("\n%s in skin seed %u index %ld during %s; run again with: 0 %u %ld\n", what, g_progress.seed,
      static_cast<long>(g_progress.index), kStages[g_progress.stage], g_progress.seed,
      static_cast<long>(g_progress.index));
}

void KeepFailedSkin() {
  WriteRaw("skin_fuzz_failed.xml", g_current_skin);
  SayFault("skin written to skin_fuzz_failed.xml\n");
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
  static volatile LONG reported = 0;
  if (InterlockedExchange(&reported, 1) != 0) ExitProcess(2);
  ReportSkin("CRASH");
  SayFault("exception 0x%08lx at\n", info->ExceptionRecord->ExceptionCode);
  PrintFrame(0, reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress));
  SayFault("stack:\n");
  PrintStack(info->ContextRecord);
  KeepFailedSkin();
  ExitProcess(2);
}

// The platform ends some callbacks that fault (a window procedure it calls for a paint, on x64) and
// goes on, leaving the frames between abandoned: the fault shows only later, if at all, as a hang or
// a crash somewhere else. A fault in this program, or in the C runtime it calls, is a crash at once.
LONG WINAPI OnFirstChanceException(EXCEPTION_POINTERS* info) {
  // A trapped undefined behaviour (the test build compiles every check to an illegal instruction).
  if (info->ExceptionRecord->ExceptionCode == EXCEPTION_ILLEGAL_INSTRUCTION &&
      testing_support::IsOwnCode(info->ExceptionRecord->ExceptionAddress)) {
    return OnUnhandledException(info);
  }
  if (info->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) return EXCEPTION_CONTINUE_SEARCH;
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(info->ExceptionRecord->ExceptionAddress), &module)) {
    return OnUnhandledException(info);  // no module: a call through a wild pointer
  }
  if (module == GetModuleHandleW(nullptr) || module == GetModuleHandleW(L"msvcrt.dll") ||
      module == GetModuleHandleW(L"ucrtbase.dll")) {
    return OnUnhandledException(info);
  }
  // Passed on, perhaps to be swallowed by the platform, but told: frames it abandons leave
  // whatever they had linked on the stack behind.
  SayFault("access violation passed on, reading or writing 0x%I64x:\n",
      static_cast<DWORD64>(info->ExceptionRecord->ExceptionInformation[1]));
  PrintStack(info->ContextRecord);
  return EXCEPTION_CONTINUE_SEARCH;
}

// A right click may open a context menu (a native edit's, a rich edit's), whose modal loop waits for
// the user: nobody is there, so it is closed as a user would close it, with Escape, once per level.
void DismissMenus() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(g_main_thread_id, &info)) return;
  if ((info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) == 0) return;
  HWND target = info.hwndMenuOwner ? info.hwndMenuOwner : info.hwndActive;
  PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 1);
  PostMessageW(target, WM_KEYUP, VK_ESCAPE, 1);
}

DWORD WINAPI Watchdog(LPVOID parameter) {
  const DWORD limit = static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter));
  LONG last = g_progress.beat;
  DWORD since = GetTickCount();
  for (;;) {
    Sleep(250);
    DismissMenus();
    const LONG now = g_progress.beat;
    if (now != last) {
      last = now;
      since = GetTickCount();
      continue;
    }
    if (GetTickCount() - since < limit) continue;
    SuspendThread(g_main_thread);
    static CONTEXT context;
    // Suspension is not immediate everywhere: the context may be refused for a moment.
    for (int attempt = 0; attempt < 40; ++attempt) {
      context.ContextFlags = CONTEXT_FULL;
      if (GetThreadContext(g_main_thread, &context)) break;
      Sleep(25);
    }
    ReportSkin("HANG");
    SayFault("no progress for %lu ms; main thread stack:\n", static_cast<unsigned long>(limit));
    PrintStack(&context);
    KeepFailedSkin();
    ExitProcess(3);
  }
}

// SKIN_FUZZ_TRACE=1 in the environment prints each mutation, to follow a failing skin's last steps.
bool Tracing() {
  char value[4] = {};
  static const bool tracing = GetEnvironmentVariableA("SKIN_FUZZ_TRACE", value, sizeof value) > 0 &&
                              value[0] == '1';
  return tracing;
}

void Trace(const char* what, CControlUI* control, CControlUI* where) {
  if (!Tracing()) return;
  std::printf("  %s %ls %p in", what, control ? control->GetClass() : L"-", static_cast<void*>(control));
  for (CControlUI* c = where; c != nullptr; c = c->GetParent()) {
    std::printf(" %ls %p%s", c->GetClass(), static_cast<void*>(c), c->GetParent() ? " <" : "");
  }
  std::printf("\n");
  std::fflush(stdout);
}

// ---- Counting: heap bytes and window-system objects ---------------------------------------------------

struct Figures {
  unsigned long long heap_bytes = 0;
  unsigned long long heap_blocks = 0;
  // Busy blocks by size, kept only while SKIN_FUZZ_TRACE=1 asks for the growth to be shown.
  std::map<size_t, long> blocks_by_size;
  DWORD gdi = 0;
  DWORD user = 0;
};

// Every heap of the process: the platform's own and the C runtime's, where the framework's blocks lie.
Figures Measure() {
  Figures figures;
  // The block sizes are noted in room taken before the walk: the walk must not change the heaps it walks.
  std::vector<size_t> sizes;
  if (Tracing()) sizes.reserve(size_t{1} << 21);
  HANDLE heaps[64];
  const DWORD count = std::min<DWORD>(GetProcessHeaps(64, heaps), 64);
  for (DWORD h = 0; h < count; ++h) {
    if (!HeapLock(heaps[h])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[h], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
        figures.heap_bytes += entry.cbData;
        ++figures.heap_blocks;
        if (sizes.size() < sizes.capacity()) sizes.push_back(entry.cbData);
      }
    }
    HeapUnlock(heaps[h]);
  }
  for (size_t size : sizes) ++figures.blocks_by_size[size];
  figures.gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  figures.user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  return figures;
}

// The block sizes whose count grew most since the last figures: what keeps growing, by its size.
void PrintGrowth(const Figures& last, const Figures& now) {
  std::vector<std::pair<long, size_t>> grown;
  for (const auto& [size, count] : now.blocks_by_size) {
    const auto old = last.blocks_by_size.find(size);
    const long delta = count - (old == last.blocks_by_size.end() ? 0 : old->second);
    if (delta > 0) grown.emplace_back(delta, size);
  }
  std::sort(grown.rbegin(), grown.rend());
  std::printf("  grown:");
  for (size_t i = 0; i < grown.size() && i < 12; ++i) {
    std::printf(" %zu bytes x%ld", grown[i].second, grown[i].first);
  }
  std::printf("\n");
}

// The C++ heap in use, and the callers whose live blocks grew most since the last call.
void PrintCallers() {
  static std::vector<LONG> last(allocations::kSlots, 0);
  std::vector<std::pair<LONG, size_t>> grown;
  for (size_t i = 0; i < allocations::kSlots; ++i) {
    const LONG count = allocations::g_slots[i].count;
    if (count > last[i]) grown.emplace_back(count - last[i], i);
    last[i] = count;
  }
  std::sort(grown.rbegin(), grown.rend());
  std::printf("  C++ live %lld bytes; grown callers:", static_cast<long long>(allocations::g_live_bytes));
  for (size_t i = 0; i < grown.size() && i < 8; ++i) {
    const auto caller = reinterpret_cast<uintptr_t>(allocations::g_slots[grown[i].second].caller);
    std::printf(" +0x%llx x%ld", static_cast<unsigned long long>(caller - reinterpret_cast<uintptr_t>(
                                                                        GetModuleHandleW(nullptr))),
                static_cast<long>(grown[i].first));
  }
  std::printf("\n");
}

void PrintFigures(const char* when, const Figures& f) {
  std::printf("%s: heap %llu bytes in %llu blocks, GDI objects %lu, USER objects %lu\n", when,
              f.heap_bytes, f.heap_blocks, static_cast<unsigned long>(f.gdi),
              static_cast<unsigned long>(f.user));
  std::fflush(stdout);
}

// ---- One skin ------------------------------------------------------------------------------------------

// The application mode (--app): handlers that change the tree while the framework calls them.
bool g_app_mode = false;
// The handlers' odds of meddling, in percent: notifications are few, events many, and size
// handlers run at every layout.
constexpr int kNotifyOdds = 12;
constexpr int kEventOdds = 3;
constexpr int kSizeOdds = 1;
// An init handler is not given the window to destroy, nor are the handlers of what it does (the
// destroy handlers of what it deletes, and those that run in its dialog's loop): the subtree being
// set up for the window is not in its tree yet, and would be left with a window that is gone.
void Meddle(CControlUI* sender, int odds, bool may_end_window = true);

// An application's message filter: it sees the window's messages before the manager does and now
// and then meddles with the control the message concerns (the one under the mouse, or the focus).
class MeddlingFilter : public IMessageFilterUI {
 public:
  explicit MeddlingFilter(CPaintManagerUI& manager) : manager_(manager) {}
  LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  CPaintManagerUI& manager_;
};

class FuzzWindow : public WindowImplBase {
 public:
  explicit FuzzWindow(const std::wstring& skin) : skin_(skin) {}
  const wchar_t* GetWindowClassName() const override { return L"VellumSkinFuzzWindow"; }
  const wchar_t* GetSkinFile() override { return skin_.c_str(); }
  // In the application mode a window deletes itself, and its manager, when it is destroyed, as
  // most program windows do; otherwise its owner deletes it after its life.
  void OnFinalMessage(HWND hwnd) override {
    if (!g_app_mode) return;
    WindowImplBase::OnFinalMessage(hwnd);
    delete this;
  }
  void Notify(TUINotification& msg) override {
    WindowImplBase::Notify(msg);
    if (g_app_mode) Meddle(msg.sender, kNotifyOdds);
  }
  CPaintManagerUI& Manager() { return GetPaintManager(); }
  void FilterMessages() {
    if (g_app_mode) GetPaintManager().AddMessageFilter(&filter_);
  }

 private:
  std::wstring skin_;
  MeddlingFilter filter_{GetPaintManager()};
};

// Messages dispatched by the pumps of the skin in progress, and the last of them.
struct Traffic {
  unsigned long messages = 0;
  UINT last = 0;
};
Traffic g_traffic;
// A skin's life pumps for about 50 ms; a queue that is never empty dispatches far more than this.
constexpr unsigned long kFloodLimit = 20000;
unsigned long g_busiest = 0;

// A window that keeps its own queue full (a paint that invalidates itself, a message that posts
// itself) never lets the pump end its time on an empty queue: the time is checked after every
// message, and the traffic is counted so that such a skin is reported instead of passing unseen.
void Pump(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  MSG msg;
  do {
    while (GetTickCount() - start < milliseconds && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      ++g_traffic.messages;
      g_traffic.last = msg.message;
    }
    Sleep(1);
  } while (GetTickCount() - start < milliseconds);
}

CControlUI* CALLBACK CollectAll(CControlUI* control, LPVOID data) {
  static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
  return nullptr;
}

std::vector<CControlUI*> AllControls(CPaintManagerUI& manager) {
  std::vector<CControlUI*> all;
  if (manager.GetRoot()) manager.GetRoot()->FindControl(CollectAll, &all, 0);
  return all;
}

IContainerUI* ContainerOf(CControlUI* control) {
  return control ? static_cast<IContainerUI*>(control->GetInterface(L"IContainer")) : nullptr;
}

// The victim's whole subtree as its containers list it. The parent chain is not enough: a combo's
// rows have the drop-down's layout for a parent while it is open, and moving an ancestor of the
// combo into one of its rows would make the tree a cycle, which no program builds.
std::vector<CControlUI*> SubtreeOf(CControlUI* control) {
  std::vector<CControlUI*> all;
  control->FindControl(CollectAll, &all, 0);
  if (std::find(all.begin(), all.end(), control) == all.end()) all.push_back(control);
  return all;
}

// ---- The application mode's handlers --------------------------------------------------------------------

// What the handlers meddle with: the skin's generator, and the second window controls move to.
struct Meddling {
  Generator* gen = nullptr;
  HWND main = nullptr;
  FuzzWindow* main_window = nullptr;
  HWND spare = nullptr;
  FuzzWindow* spare_window = nullptr;
  int depth = 0;
  int init_handlers = 0;  // init handlers in progress
  unsigned acts = 0;      // times a handler did something: a call it acted in may end elsewhere
  // Controls removed and kept by a handler, deleted after the skin's life (they belong to no window).
  std::vector<CControlUI*> kept;
};
Meddling g_meddling;

class Meddler {
 public:
  bool OnEvent(void* param) {
    Meddle(static_cast<TUIEvent*>(param)->sender, kEventOdds);
    return true;
  }
  bool OnSize(void* param) {
    Meddle(static_cast<CControlUI*>(param), kSizeOdds);
    return true;
  }
  bool OnNotify(void* param) {
    Meddle(static_cast<TUINotification*>(param)->sender, kNotifyOdds);
    return true;
  }
  // The control is dying: what its handler can still do is rename it or destroy its window.
  bool OnInit(void* param) {
    Meddle(static_cast<CControlUI*>(param), kNotifyOdds, false);
    return true;
  }
  bool OnDestroy(void* param) {
    Meddle(static_cast<CControlUI*>(param), kEventOdds);
    return true;
  }
};
Meddler g_meddler;

LRESULT MeddlingFilter::MessageHandler(UINT message, WPARAM, LPARAM lParam, bool&) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
      const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      Meddle(manager_.FindControl(point), kEventOdds);
      break;
    }
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_TIMER:
      Meddle(manager_.GetFocus(), kEventOdds);
      break;
    default:
      break;
  }
  return 0;
}

void Watch(CControlUI* control) {
  if (!g_app_mode || control == nullptr) return;
  control->OnEvent += CDelegate<Meddler>(&g_meddler, &Meddler::OnEvent);
  control->OnNotify += CDelegate<Meddler>(&g_meddler, &Meddler::OnNotify);
  control->OnSize += CDelegate<Meddler>(&g_meddler, &Meddler::OnSize);
  control->OnDestroy += CDelegate<Meddler>(&g_meddler, &Meddler::OnDestroy);
  control->OnInit += CDelegate<Meddler>(&g_meddler, &Meddler::OnInit);
}

void WatchAll(const std::vector<CControlUI*>& controls) {
  for (CControlUI* control : controls) Watch(control);
}

// The handler's move target: another container of the same window (or of the spare window), never
// one in the control's own subtree.
IContainerUI* MoveTarget(Generator& gen, CControlUI* control, CPaintManagerUI& manager) {
  const std::vector<CControlUI*> subtree = SubtreeOf(control);
  std::vector<IContainerUI*> targets;
  for (CControlUI* c : AllControls(manager)) {
    if (ContainerOf(c) && std::find(subtree.begin(), subtree.end(), c) == subtree.end()) {
      targets.push_back(ContainerOf(c));
    }
  }
  if (targets.empty()) return nullptr;
  return targets[gen.Below(static_cast<int>(targets.size()))];
}

// Runs a message loop for 30 ms, as a message box or dialog opened by a handler does: deferred
// deletions and queued notifications of every window run inside it. The queue need never run dry
// (a spinner whose paint takes longer than its timer period keeps it full), so the time is checked
// between messages too.
void NestedLoop() {
  MSG msg;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 30) {
    while (GetTickCount() - start < 30 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      ++g_traffic.messages;
    }
    Sleep(1);
  }
}

// Takes the control out of its holder without deleting it. Leaving runs handlers (a lost focus's),
// which may delete the holder: it is watched.
bool TakeOut(CContainerUI* holder, CControlUI* control) {
  CControlWatchUI holder_watch(holder);
  const bool auto_destroy = holder->IsAutoDestroy();
  holder->SetAutoDestroy(false);
  const bool removed = holder->Remove(control);
  if (holder_watch.IsAlive()) holder->SetAutoDestroy(auto_destroy);
  return removed;
}

// The application keeps the control, which belongs to no container, and deletes it after the skin.
void Keep(CControlUI* control) {
  std::vector<CControlUI*>& kept = g_meddling.kept;
  if (std::find(kept.begin(), kept.end(), control) == kept.end()) kept.push_back(control);
}

// Once the framework is back from a message or a call (not inside one: a window is given to the
// children before their parent), every control a window's tree holds belongs to its parent's
// window, which is that one or a living pop-up it lent the control to. One that kept another
// window, or none, is reached by the next call that needs its window once that window died: it is
// reported here, beside the input or change that made it. A control the application keeps out of
// every window holds none, nor does anything below it.
void CheckTree(CPaintManagerUI* manager, const std::vector<CControlUI*>& controls) {
  const CUIPtrArray& living = CPaintManagerUI::GetPaintManagers();
  // A bar turned on in a window has no parent: the container it scrolls, its owner, holds it.
  auto holder_of = [](CControlUI* control) -> CControlUI* {
    auto* bar = static_cast<CScrollBarUI*>(control->GetInterface(L"ScrollBar"));
    return bar != nullptr && bar->GetParent() == nullptr ? bar->GetOwner() : control->GetParent();
  };
  for (CControlUI* control : controls) {
    CPaintManagerUI* own = control->GetManager();
    CControlUI* holder = holder_of(control);
    const bool placed = holder != nullptr ? own == holder->GetManager() : own == manager;
    if (placed && (own == manager || living.Find(own) >= 0)) continue;
    SayFault("\nTREE INCONSISTENT: %ls %p in the window of %p holds window %p\n", control->GetClass(),
        static_cast<void*>(control), static_cast<void*>(manager), static_cast<void*>(own));
    for (CControlUI* c = control; c != nullptr; c = holder_of(c)) {
      SayFault("  %ls %p window %p\n", c->GetClass(), static_cast<void*>(c),
          static_cast<void*>(c->GetManager()));
    }
    for (int i = 0; i < living.GetSize(); ++i) {
      auto* other = static_cast<CPaintManagerUI*>(living[i]);
      SayFault("  window %p has the root %p\n", static_cast<void*>(other),
          static_cast<void*>(other->GetRoot()));
    }
    ReportSkin("BROKEN TREE");
    KeepFailedSkin();
    ExitProcess(5);
  }
}

// The skin's windows that still live. In the application mode a window deletes itself as it is
// destroyed: it is reached only while its handle is a window.
std::vector<FuzzWindow*> LiveWindows() {
  const Meddling& m = g_meddling;
  std::vector<FuzzWindow*> live;
  const std::pair<HWND, FuzzWindow*> windows[] = {{m.main, m.main_window}, {m.spare, m.spare_window}};
  for (const auto& [hwnd, window] : windows) {
    if (hwnd != nullptr && window != nullptr && IsWindow(hwnd)) live.push_back(window);
  }
  return live;
}

void CheckTrees() {
  const Meddling& m = g_meddling;
  for (FuzzWindow* window : LiveWindows()) CheckTree(&window->Manager(), AllControls(window->Manager()));
  for (CControlUI* kept : m.kept) {
    if (kept->GetParent() == nullptr) CheckTree(nullptr, SubtreeOf(kept));
  }
}

void Meddle(CControlUI* sender, int odds, bool may_end_window) {
  Meddling& m = g_meddling;
  if (m.gen == nullptr || sender == nullptr || m.depth > 1) return;
  Generator& gen = *m.gen;
  if (!gen.Chance(odds)) return;
  ++m.acts;
  CPaintManagerUI* manager = sender->GetManager();
  CControlUI* holder_control = sender->GetParent();
  IContainerUI* parent = ContainerOf(holder_control);
  auto* holder = dynamic_cast<CContainerUI*>(holder_control);
  const bool removable = parent != nullptr && parent->GetItemIndex(sender) >= 0;
  ++m.depth;
  if (!may_end_window) ++m.init_handlers;
  switch (gen.Below(8)) {
    case 0:  // removed with delayed destruction, then a dialog's loop
      Trace("handler-remove", sender, holder_control);
      if (removable) parent->Remove(sender);
      NestedLoop();
      break;
    case 1:  // removed and deleted at once, alone or with all its siblings
      if (removable && holder != nullptr) {
        const bool all = gen.Chance(25);
        Trace(all ? "handler-delete-all" : "handler-delete", sender, holder_control);
        const bool delayed = holder->IsDelayedDestroy();
        holder->SetDelayedDestroy(false);
        // The dying controls' own destroy handlers may destroy the window, and the holder with it.
        CControlWatchUI holder_watch(holder);
        if (all) {
          holder->RemoveAll();
        } else {
          holder->Remove(sender);
        }
        if (holder_watch.IsAlive()) holder->SetDelayedDestroy(delayed);
      }
      break;
    case 2:  // removed and kept
      if (removable && holder != nullptr) {
        Trace("handler-keep", sender, holder_control);
        CControlWatchUI watch(sender);
        if (TakeOut(holder, sender) && watch.IsAlive() && sender->GetParent() == nullptr) Keep(sender);
      }
      break;
    case 3: {  // renamed, perhaps to a name another control has
      static const wchar_t* const kNames[] = {L"a", L"b", L"closebtn", L"", L"list", L"x"};
      Trace("handler-rename", sender, holder_control);
      sender->SetName(kNames[gen.Below(6)]);
      break;
    }
    case 4:    // moved to another container of this window
    case 5: {  // or of the second window
      if (!removable || holder == nullptr || manager == nullptr) break;
      FuzzWindow* target_window = m.spare_window;
      const bool away = gen.Below(7) < 3 && target_window != nullptr && IsWindow(m.spare);
      IContainerUI* target = MoveTarget(gen, sender, away ? target_window->Manager() : *manager);
      if (target == nullptr) break;
      Trace(away ? "handler-move-away" : "handler-move", sender, dynamic_cast<CControlUI*>(target));
      CControlWatchUI watch(sender);
      CControlWatchUI target_watch(dynamic_cast<CControlUI*>(target));
      if (!TakeOut(holder, sender) || !watch.IsAlive() || sender->GetParent() != nullptr) break;
      // What joins runs its init handlers: they may take it elsewhere, delete it or keep it.
      if (target_watch.IsAlive() && target->Add(sender)) break;
      if (watch.IsAlive() && sender->GetParent() == nullptr) Keep(sender);
      break;
    }
    case 6: {  // the scroll bars of its container, or its own, turned off or on (off deletes them)
      auto* box = dynamic_cast<CContainerUI*>(gen.Chance(50) ? sender : holder_control);
      if (box == nullptr) break;
      Trace("handler-scroll-bars", sender, box);
      const bool vertical = gen.Chance(50);
      box->EnableScrollBar(vertical, gen.Chance(50));
      break;
    }
    default:  // the window destroyed
      if (m.init_handlers == 0 && manager != nullptr && IsWindow(manager->GetPaintWindow())) {
        Trace("handler-destroy-window", sender, holder_control);
        DestroyWindow(manager->GetPaintWindow());
      }
      break;
  }
  if (!may_end_window) --m.init_handlers;
  --m.depth;
}

bool InAnyWindow(CControlUI* control) {
  for (FuzzWindow* window : LiveWindows()) {
    const std::vector<CControlUI*> all = AllControls(window->Manager());
    if (std::find(all.begin(), all.end(), control) != all.end()) return true;
  }
  return false;
}

// Whether the target holds the control it said it took: below it in the tree, or, for a tree
// node, among its child nodes (a view makes them rows of its own; outside a view the node alone
// keeps them).
bool Holds(CControlUI* target, CControlUI* control) {
  CTreeNodeUI* node = CTreeNodeUI::FromControl(target);
  if (node != nullptr && CTreeNodeUI::FromControl(control) != nullptr) {
    for (int i = 0; i < node->GetCountChild(); ++i) {
      if (node->GetChildNode(i) == control) return true;
    }
    return false;
  }
  const std::vector<CControlUI*> below = SubtreeOf(target);
  return std::find(below.begin(), below.end(), control) != below.end();
}

void ReportWrongAnswer(const char* what, const char* call, CControlUI* target, bool target_alive,
                       CControlUI* control, bool control_alive) {
  SayFault("\nWRONG ANSWER to %s: %ls %p %s the %ls %p\n", call, target_alive ? target->GetClass() : L"(deleted)",
      static_cast<void*>(target), what, control_alive ? control->GetClass() : L"(deleted)",
      static_cast<void*>(control));
  if (control_alive) {
    SayFault("  it has the parent %p and the window %p%s\n", static_cast<void*>(control->GetParent()),
        static_cast<void*>(control->GetManager()),
        control->IsForgotten() ? ", forgotten (to be deleted)" : "");
  }
  CTreeNodeUI* node = target_alive ? CTreeNodeUI::FromControl(target) : nullptr;
  CTreeNodeUI* child = control_alive ? CTreeNodeUI::FromControl(control) : nullptr;
  if (node != nullptr) {
    SayFault("  the node's view %p, its row %d, %d child nodes, parent %ls %p\n",
        static_cast<void*>(node->GetTreeView()), node->GetNodeIndex(), node->GetCountChild(),
        node->GetParent() ? node->GetParent()->GetClass() : L"-", static_cast<void*>(node->GetParent()));
  }
  if (child != nullptr) {
    SayFault("  the child node's view %p, its row %d, %d child nodes, parent node %p\n",
        static_cast<void*>(child->GetTreeView()), child->GetNodeIndex(), child->GetCountChild(),
        static_cast<void*>(child->GetParentNode()));
  }
  ReportSkin("WRONG ANSWER");
  KeepFailedSkin();
  ExitProcess(6);
}

// An answer of Add or AddAt is the truth: true, and the target holds the control; false, and nothing
// holds it (no parent, in no window's tree, and no other window than it came with: a tree built for a
// window knows the window before it joins), so the caller owns it and deletes it. A call in which a
// handler acted may have ended elsewhere (an init handler took the control away, kept it or deleted
// it): the control is then the caller's only while nothing holds it. Returns whether the caller owns
// the control.
bool CallerOwns(bool answer, const char* call, CControlUI* target, const CControlWatchUI& target_watch,
                CControlUI* control, const CControlWatchUI& watch, unsigned acts_before,
                CPaintManagerUI* came_with) {
  const std::vector<CControlUI*>& kept = g_meddling.kept;
  if (g_meddling.acts != acts_before) {
    if (answer || !watch.IsAlive()) return false;
    return control->GetParent() == nullptr && std::find(kept.begin(), kept.end(), control) == kept.end();
  }
  const bool target_alive = target_watch.IsAlive();
  const bool alive = watch.IsAlive();
  if (answer) {
    if (!target_alive || !alive) {
      ReportWrongAnswer("took and lost", call, target, target_alive, control, alive);
    }
    if (!Holds(target, control)) {
      ReportWrongAnswer("said it took but does not hold", call, target, true, control, true);
    }
    return false;
  }
  if (!alive) ReportWrongAnswer("refused and deleted", call, target, target_alive, control, false);
  if (control->GetParent() != nullptr || control->GetManager() != came_with || InAnyWindow(control)) {
    ReportWrongAnswer("refused but keeps", call, target, target_alive, control, true);
  }
  return true;
}

// Adds the control at index, else at the end; a control that joins nowhere is deleted. Its init
// handlers (and those of its subtree) run as it joins: they may delete it or the target, take it
// elsewhere, or keep it for the application; each is looked at again before it is touched.
void JoinOrDelete(IContainerUI* target, CControlUI* control, int index, const char* source) {
  CControlWatchUI watch(control);
  auto* target_control = dynamic_cast<CControlUI*>(target);
  CControlWatchUI target_watch(target_control);
  const std::string call = std::string(source) + "'s AddAt(" + std::to_string(index) + ")";
  const std::string fallback = std::string(source) + "'s Add";
  CPaintManagerUI* const came_with = control->GetManager();
  unsigned acts = g_meddling.acts;
  const bool answer = target->AddAt(control, index);
  if (!CallerOwns(answer, call.c_str(), target_control, target_watch, control, watch, acts, came_with)) {
    return;
  }
  if (target_watch.IsAlive()) {
    acts = g_meddling.acts;
    const bool added = target->Add(control);
    if (!CallerOwns(added, fallback.c_str(), target_control, target_watch, control, watch, acts, came_with)) {
      return;
    }
  }
  delete control;
}

// A control of any class the factory makes, added with Add or AddAt (at -1 .. count + 1) to any
// container of the window, shown or hidden (itself or its parent hidden first); a refused control is
// deleted at once, and the caller walks every tree afterwards.
void AddMadeControl(Generator& gen, CPaintManagerUI& manager, const std::vector<CControlUI*>& all) {
  std::vector<CControlUI*> containers;
  for (CControlUI* c : all) {
    if (ContainerOf(c) != nullptr) containers.push_back(c);
  }
  if (containers.empty()) return;
  CControlUI* target = containers[gen.Below(static_cast<int>(containers.size()))];
  constexpr int kNames = static_cast<int>(sizeof(testing_support::kFactoryNames) /
                                          sizeof(testing_support::kFactoryNames[0]));
  const wchar_t* name = testing_support::kFactoryNames[gen.Below(kNames)].name;
  CControlUI* control = CControlFactory::GetInstance()->CreateControl(name);
  if (control == nullptr) return;
  control->SetName(L"made");
  const int hide = gen.Below(4);
  Trace("add-made", control, target);
  // Hiding runs handlers (a focus lost) that may end the target or the window.
  CControlWatchUI target_watch(target);
  if (hide == 1) target->SetVisible(false);
  if (hide == 2 && target->GetParent() != nullptr) target->GetParent()->SetVisible(false);
  if (!target_watch.IsInWindow() || target->GetManager() != &manager) {
    delete control;
    return;
  }
  IContainerUI* box = ContainerOf(target);
  Watch(control);
  CControlWatchUI watch(control);
  const unsigned acts = g_meddling.acts;
  const int slot = gen.Below(box->GetCount() + 3) - 1;
  const bool add = gen.Chance(30);
  const std::string call = add ? std::string("Add") : "AddAt(" + std::to_string(slot) + ")";
  const char* hidden = hide == 1 ? " of a hidden target" : hide == 2 ? " under a hidden parent" : "";
  const std::string what = "a made control's " + call + hidden;
  const bool answer = add ? box->Add(control) : box->AddAt(control, slot);
  if (CallerOwns(answer, what.c_str(), target, target_watch, control, watch, acts, nullptr)) delete control;
}

void Mutate(Generator& gen, FuzzWindow& window) {
  CPaintManagerUI& manager = window.Manager();
  std::vector<CControlUI*> all = AllControls(manager);
  if (gen.Chance(25)) {
    AddMadeControl(gen, manager, all);
    return;
  }
  if (all.size() < 2) return;
  CControlUI* victim = all[1 + gen.Below(static_cast<int>(all.size()) - 1)];
  IContainerUI* parent = ContainerOf(victim->GetParent());
  if (parent == nullptr || parent->GetItemIndex(victim) < 0) return;
  switch (gen.Below(3)) {
    case 0: {  // removed, destroyed with its subtree (now and then at once)
      auto* holder = dynamic_cast<CContainerUI*>(victim->GetParent());
      const bool at_once = holder != nullptr && gen.Chance(25);
      Trace(at_once ? "remove-at-once" : "remove", victim, victim->GetParent());
      if (!at_once) {
        parent->Remove(victim);
        break;
      }
      const bool delayed = holder->IsDelayedDestroy();
      holder->SetDelayedDestroy(false);
      CControlWatchUI holder_watch(holder);
      parent->Remove(victim);
      if (holder_watch.IsAlive()) holder->SetDelayedDestroy(delayed);
      break;
    }
    case 1: {  // moved under another container
      auto* holder = dynamic_cast<CContainerUI*>(victim->GetParent());
      if (holder == nullptr) return;
      const std::vector<CControlUI*> subtree = SubtreeOf(victim);
      std::vector<IContainerUI*> targets;
      for (CControlUI* c : all) {
        if (ContainerOf(c) && std::find(subtree.begin(), subtree.end(), c) == subtree.end()) {
          targets.push_back(ContainerOf(c));
        }
      }
      if (targets.empty()) return;
      IContainerUI* target = targets[gen.Below(static_cast<int>(targets.size()))];
      const int slot = gen.Below(target->GetCount() + 2) - 1;
      // The removal's handlers may end the target, the victim or the window.
      CControlWatchUI target_watch(dynamic_cast<CControlUI*>(target));
      CControlWatchUI victim_watch(victim);
      // Some containers only borrow their children and never delete them: theirs is kept.
      Trace("take", victim, holder);
      if (!TakeOut(holder, victim) || !victim_watch.IsAlive()) return;
      if (!target_watch.IsInWindow()) {
        Keep(victim);
        return;
      }
      Trace("move", victim, dynamic_cast<CControlUI*>(target));
      JoinOrDelete(target, victim, slot, "a move");
      break;
    }
    default: {  // a new control built from a small skin of its own
      int budget = 6;
      const std::string part = "<Window>" + gen.Element(1, &budget) + "</Window>";
      CSkinBuilder builder;
      // An attribute's notification may reach a handler that ends the window or the parent.
      CPaintManagerWatchUI window_watch(&manager);
      CControlWatchUI parent_watch(victim->GetParent());
      CControlUI* added = builder.Create(Widen(part).c_str(), nullptr, nullptr, &manager, nullptr);
      if (!window_watch.IsAlive() || !parent_watch.IsInWindow()) {
        Trace("add-abandoned", added, nullptr);
        delete added;
        return;
      }
      Trace("add", added, victim->GetParent());
      if (Tracing()) std::printf("    from %s\n", part.c_str());
      // Watched before it joins: its controls' init handlers run as it does.
      if (added != nullptr) WatchAll(SubtreeOf(added));
      if (added != nullptr) JoinOrDelete(parent, added, gen.Below(parent->GetCount() + 1), "a built control");
      break;
    }
  }
}

void Input(Generator& gen, HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  for (int i = 0; i < 12; ++i) {
    const int x = gen.Below(client.right + 40) - 20;
    const int y = gen.Below(client.bottom + 40) - 20;
    const LPARAM point = MAKELPARAM(x, y);
    static const UINT kMouse[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                  WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEWHEEL, WM_SETCURSOR};
    const UINT message = kMouse[gen.Below(8)];
    if (Tracing()) std::printf("  input 0x%04x at %d,%d\n", message, x, y);
    if (message == WM_MOUSEWHEEL) {
      SendMessageW(hwnd, message, MAKEWPARAM(0, gen.Chance(50) ? 120 : -120), point);
    } else {
      SendMessageW(hwnd, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, point);
    }
    if (g_app_mode) CheckTrees();
    if (gen.Chance(30)) {
      static const WPARAM kKeys[] = {VK_TAB, VK_RETURN, VK_ESCAPE, VK_DOWN, VK_UP, VK_LEFT,
                                     VK_RIGHT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_SPACE, 'A'};
      const WPARAM key = kKeys[gen.Below(13)];
      if (Tracing()) std::printf("  input key 0x%02x\n", static_cast<unsigned>(key));
      SendMessageW(hwnd, WM_KEYDOWN, key, 1);
      SendMessageW(hwnd, WM_CHAR, key == 'A' ? 'a' : key, 1);
      SendMessageW(hwnd, WM_KEYUP, key, 1);
      if (g_app_mode) CheckTrees();
    }
  }
  SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
}

// One skin's life in a window: laid out at several sizes and scales, painted, given input and having
// controls removed, moved and added. `skin` is the skin's text, or a file of the resource folder.
void LiveThrough(Generator& gen, const std::wstring& skin) {
  SetStage(1);
  // In the application mode the window deletes itself when it is destroyed: it is reached only
  // while its handle is a window.
  auto* window = new FuzzWindow(skin);
  if (window->Create(nullptr, L"fuzz", WS_POPUP | WS_CLIPCHILDREN, 0, 10, 10, 400, 300) == nullptr) {
    delete window;
    return;
  }
  HWND hwnd = window->GetHWND();
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  g_meddling = Meddling{};
  g_meddling.main = hwnd;
  g_meddling.main_window = window;
  if (g_app_mode) {
    g_meddling.gen = &gen;
    g_meddling.spare_window = new FuzzWindow(L"<Window><VerticalLayout><HorizontalLayout/>"
                                             L"<VerticalLayout/></VerticalLayout></Window>");
    g_meddling.spare = g_meddling.spare_window->Create(nullptr, L"spare", WS_POPUP, 0, 420, 10, 200, 200);
    if (g_meddling.spare == nullptr) {
      delete g_meddling.spare_window;
      g_meddling.spare_window = nullptr;
    } else {
      g_meddling.spare_window->FilterMessages();
    }
    window->FilterMessages();
    WatchAll(AllControls(window->Manager()));
  }

  static const SIZE kSizes[] = {{400, 300}, {1, 1}, {0, 0}, {37, 900}, {1200, 800}, {200, 20}};
  static const int kDpis[] = {96, 120, 144, 192};
  for (int round = 0; round < 3 && IsWindow(hwnd); ++round) {
    SetStage(2);
    const SIZE size = kSizes[gen.Below(6)];
    window->Manager().SetDPI(kDpis[gen.Below(4)]);
    SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    if (!IsWindow(hwnd)) break;
    SetStage(3);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    Pump(5);
    if (g_app_mode) CheckTrees();
    if (!IsWindow(hwnd)) break;
    testing_support::PaintIntoMemory(hwnd, window->Manager());
    if (!IsWindow(hwnd)) break;
    SetStage(4);
    Input(gen, hwnd);
    Pump(5);
    if (!IsWindow(hwnd)) break;
    SetStage(5);
    for (int i = 0; i < 4 && IsWindow(hwnd); ++i) {
      Mutate(gen, *window);
      // A holder left with a control the mutation deleted faults here: freed memory is poisoned.
      CheckTrees();
    }
    if (!IsWindow(hwnd)) break;
    UpdateWindow(hwnd);
    Pump(5);
    if (g_app_mode) CheckTrees();
  }
  SetStage(6);
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  if (!g_app_mode) {
    delete window;
    g_meddling = Meddling{};
  }
  if (g_app_mode) {
    if (g_meddling.spare != nullptr && IsWindow(g_meddling.spare)) DestroyWindow(g_meddling.spare);
    Pump(2);
    g_meddling.gen = nullptr;
    for (CControlUI* kept : g_meddling.kept) delete kept;
    g_meddling = Meddling{};
  }
  Pump(2);
}

void RunSkin(uint32_t seed, long index) {
  g_progress.index = index;
  SetStage(0);
  Generator gen(seed * 2654435761u ^ static_cast<uint32_t>(index) * 40503u);
  g_current_skin = gen.Skin();
  WriteText("skin_fuzz_current.xml", g_current_skin);
  if (Tracing()) std::printf("skin %u %ld\n", seed, index);
  // A child skin that includes itself and holds a child layout of itself, for includes and
  // "xmlfile" values that point at it.
  WriteText("skin_fuzz_child.xml",
            "<Window><HorizontalLayout><Include source=\"skin_fuzz_child.xml\"/>"
            "<Include source=\"skin_fuzz_child.xml\"/><ChildLayout xmlfile=\"skin_fuzz_child.xml\"/>"
            "<Label text=\"child\"/></HorizontalLayout></Window>");

  g_traffic = Traffic{};
  LiveThrough(gen, Widen(g_current_skin));
  // A platform call handed geometry it cannot take may write past its own blocks, which shows only
  // much later, as a crash or a hang anywhere: checked after every skin instead.
  if (!HeapValidate(GetProcessHeap(), 0, nullptr)) {
    ReportSkin("HEAP CORRUPTION");
    KeepFailedSkin();
    ExitProcess(4);
  }
  g_busiest = std::max(g_busiest, g_traffic.messages);
  if (g_traffic.messages > kFloodLimit) {
    ReportSkin("HANG");
    SayFault("%lu messages dispatched in one skin's life, the last 0x%04x: a window keeps its own queue full\n",
        g_traffic.messages, g_traffic.last);
    KeepFailedSkin();
    ExitProcess(3);
  }
  // The skin's text is this program's, not the framework's: it is not counted in the heap figures.
  std::string().swap(g_current_skin);
}

}  // namespace

// Replays a skin file of the resource folder (the program's folder, where the files it names lie
// too) through the same life once per seed from 1 to `runs`: a failed skin kept from an earlier run,
// or any skin at hand.
int Replay(const char* name, int runs) {
  std::printf("skin_fuzz: replaying %s %d times\n", name, runs);
  g_current_skin = std::string("(the file ") + name + ")";
  for (int run = 1; run <= runs; ++run) {
    g_progress.seed = static_cast<uint32_t>(run);
    g_progress.index = run;
    Generator gen(static_cast<uint32_t>(run) * 2654435761u);
    LiveThrough(gen, Widen(name));
  }
  std::printf("skin_fuzz: %d runs, no crash, no hang\n", runs);
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--app") == 0) {
    g_app_mode = true;
    argv[1] = argv[0];
    ++argv;
    --argc;
  }
  const bool replay = argc > 2 && std::strcmp(argv[1], "--replay") == 0;
  const DWORD seconds = argc > 1 ? static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)) : 60;
  const uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1;
  long index = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 0;
  char hang_text[16] = {};
  const DWORD hang_limit = GetEnvironmentVariableA("SKIN_FUZZ_HANG_MS", hang_text, sizeof hang_text) > 0
                               ? static_cast<DWORD>(std::strtoul(hang_text, nullptr, 10))
                               : 15000;
  if (argc > 4 && !replay) {
    std::string list = argv[4];
    for (size_t start = 0; start <= list.size();) {
      const size_t comma = std::min(list.find(',', start), list.size());
      if (comma > start) g_excluded.push_back(list.substr(start, comma - start));
      start = comma + 1;
    }
  }

  setvbuf(stderr, nullptr, _IONBF, 0);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(OnUnhandledException);
  AddVectoredExceptionHandler(1, OnFirstChanceException);
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_main_thread, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  g_main_thread_id = GetCurrentThreadId();
  g_progress.seed = seed;
  OleInitialize(nullptr);
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  // Skins name their includes and child layouts relative to the resource folder: the skin files are
  // written there too.
  SetCurrentDirectoryW(CPaintManagerUI::GetResourcePath().GetData());
  // The real images that skins may name: an opaque one, drawn by stretching, and a translucent one,
  // drawn by blending, each large enough for a nine-grid.
  WriteText("fz_grid.png", testing_support::EncodePng(8, 8, std::vector<testing_support::Rgba>(
                                                                64, {0x30, 0x60, 0x90, 0xFF})));
  WriteText("fz_glass.png", testing_support::EncodePng(8, 8, std::vector<testing_support::Rgba>(
                                                                 64, {0xC0, 0x40, 0x20, 0x80})));
  CreateThread(nullptr, 0, Watchdog, reinterpret_cast<LPVOID>(static_cast<uintptr_t>(hang_limit)), 0,
               nullptr);
  if (replay) return Replay(argv[2], argc > 3 ? std::atoi(argv[3]) : 20);

  std::printf("skin_fuzz: %lu s, seed %u, from index %ld%s (GDI and USER counts are always 0 under Wine)\n",
              static_cast<unsigned long>(seconds), seed, index,
              g_app_mode ? ", handlers that change the tree" : "");
  // One skin first, so that what the framework keeps once per process is in the first figures.
  RunSkin(seed, index++);
  const Figures before = Measure();
  PrintFigures("before", before);

  const DWORD start = GetTickCount();
  long skins = 1;
  Figures last = before;
  while (GetTickCount() - start < seconds * 1000) {
    RunSkin(seed, index++);
    ++skins;
    if (skins % 200 == 0) {
      const Figures now = Measure();
      std::printf("%ld skins, %lu s, heap %llu bytes, at most %lu messages in a skin\n", skins,
                  static_cast<unsigned long>((GetTickCount() - start) / 1000), now.heap_bytes, g_busiest);
      if (Tracing()) PrintGrowth(last, now);
      if (Tracing()) PrintCallers();
      last = now;
      std::fflush(stdout);
    }
  }
  const Figures after = Measure();
  PrintFigures("after", after);
  std::printf("%ld skins in %lu s, no crash, no hang; heap %+lld bytes\n", skins,
              static_cast<unsigned long>((GetTickCount() - start) / 1000),
              static_cast<long long>(after.heap_bytes) - static_cast<long long>(before.heap_bytes));
  return 0;
}
