#pragma once

// The parts of the paint manager that its source files share and nobody else needs.

#include <windows.h>
#include <windowsx.h>

#include <vector>

#include "vellum/core/image/image_draw_info.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/base/ui_ptr_array.h"
#include "vellum/core/base/ui_string_map.h"

namespace Vellum {

// One set of tables; every window has one and the process has one shared by all windows. The
// tables own what they point to.
struct CPaintManagerUI::TResourceSet {
  DWORD disabled_color = 0;
  DWORD font_color = 0;
  DWORD link_color = 0;
  DWORD link_hover_color = 0;
  DWORD selected_bk_color = 0;
  TUIFontInfo default_font;
  CUIStringMap fonts;            // decimal id -> TUIFontInfo*
  CUIStringMap images;           // name -> TUIImageInfo*
  CUIStringMap attribute_lists;  // class name -> CUIString*
  CUIStringMap styles;           // style name -> CUIString*
};

// The image that shapes a layered window.
struct CPaintManagerUI::TLayeredState {
  CUIString description;
  TImageDrawInfo info;
};

// Every manager from its construction to its destruction, windowed or not.
std::vector<CPaintManagerUI*>& LivingPaintManagers();

// The process-wide 1-pixel pen of the update-rectangle outline.
HPEN GetUpdateRectPen();

inline POINT PointFromLParam(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// A walk over one of the manager's lists of handlers (notifiers, message filters), which the
// handlers may shorten while it runs: an entry taken out at or before the walk's place moves the
// place back with it, so the entry after a removed one (the running handler itself, say) is still
// reached. Walks nest on a thread, innermost first.
class CHandlerListWalk {
 public:
  explicit CHandlerListWalk(const CUIPtrArray& list);
  ~CHandlerListWalk();
  CHandlerListWalk(const CHandlerListWalk&) = delete;
  CHandlerListWalk& operator=(const CHandlerListWalk&) = delete;

  // The next entry, or null at the end. Not to be asked once the list's owner died.
  void* Next();
  // Tells the walks over `list` that its entry at `index` was taken out.
  static void EntryRemoved(const CUIPtrArray& list, int index);

 private:
  const CUIPtrArray* list_;
  int next_ = 0;
  CHandlerListWalk* outer_;
};

// Takes out the first equal entry; false when there was none.
inline bool RemoveFirst(CUIPtrArray& list, void* item) {
  const int index = list.Find(item);
  if (index < 0 || !list.Remove(index)) return false;
  CHandlerListWalk::EntryRemoved(list, index);
  return true;
}

}  // namespace Vellum
