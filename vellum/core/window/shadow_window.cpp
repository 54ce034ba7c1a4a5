/*
 * Keeps a drop shadow in a layered, click-through window owned by a parent window, by subclassing
 * the parent's window procedure and following its move, size, show, paint and activation messages.
 * A process-wide map from parent handle to ParentEntry lets the static ParentProc find the shadow
 * for each message and the procedure to chain to. Create attaches and subclasses, LeaveParent
 * (also run by the destructor) detaches, and each setter stores its value and redraws. Update
 * renders the whole shadow into a 32-bit bitmap, from the nine-grid image or from the parent's
 * shape spread by a kernel, and hands it to UpdateLayeredWindow. The status_ bits record enabled,
 * shown and parent visible, and Update draws only while the shown bit is set.
 */
#include "vellum/core/window/shadow_window.h"

#include <cstring>
#include <map>
#include <vector>

#include "vellum/core/base/dpi_scaler.h"
#include "vellum/core/base/ui_bounds.h"
#include "vellum/core/image/image_draw_info.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/render/render_engine.h"
#include "vellum/core/render/shadow_kernel.h"

namespace Vellum {

namespace {

// Registered by RegisterShadowWindowClass; Create's CreateWindowExW needs that registration first.
constexpr wchar_t kShadowClassName[] = L"TovelShadowWnd";
// The bound for the setters, which also keeps each value within the signed char fields that store
// them.
constexpr int kMaxOffset = 35;

// A subclassed parent: its shadow (null once the shadow is gone while the subclass could not be
// taken off) and the procedure every message still goes on to.
struct ParentEntry {
  CShadowUI* shadow = nullptr;
  WNDPROC previous = nullptr;
};

// A function-local static, so the map exists on first use and is shared by every shadow in the
// process.
std::map<HWND, ParentEntry>& Parents() {
  static std::map<HWND, ParentEntry> parents;
  return parents;
}

// The window's shape as one span per row: the leftmost and rightmost pixel inside its region, or
// the whole row when the window has no region.
std::vector<ShadowSpan> ShapeSpans(HWND parent, int width, int height, int size) {
  // One span for each shadow row: the parent's rows sit at index size onwards, and the margin rows
  // above and below stay value-initialised. With height 100 and size 8 there are 116 spans, and
  // the parent fills 8 to 107.
  std::vector<ShadowSpan> spans(static_cast<size_t>(height + 2 * size));
  // The region is created so that GetWindowRgn has a target to copy into; ERROR from it means the
  // parent has no region, and then whole rows are used.
  HRGN region = CreateRectRgn(0, 0, width, height);
  const bool shaped = region != nullptr && GetWindowRgn(parent, region) != ERROR;
  for (int row = 0; row < height; ++row) {
    const int index = row + size;
    // A negative size moves indices out of range: with size -3 and height 100 there are 94 spans,
    // and rows 0 to 2 and 97 to 99 are skipped.
    if (index < 0 || index >= static_cast<int>(spans.size())) continue;
    ShadowSpan span;
    if (!shaped) {
      span.left = 0;
      span.right = width - 1;
    } else {
      int left = 0;
      while (left < width && !PtInRegion(region, left, row)) ++left;
      // A row with no pixel inside the region gets no span.
      if (left == width) continue;
      int right = width - 1;
      while (right > left && !PtInRegion(region, right, row)) --right;
      span.left = left;
      span.right = right;
    }
    // Shifts from the parent's columns to the shadow bitmap's, where the parent's column 0 is
    // column size.
    span.left += size;
    span.right += size;
    spans[index] = span;
  }
  if (region != nullptr) DeleteObject(region);
  return spans;
}

}  // namespace

// Detaching here keeps the map from holding a pointer to this shadow after it is destroyed.
CShadowUI::~CShadowUI() { LeaveParent(); }

void CShadowUI::LeaveParent() {
  if (parent_ != nullptr) {
    auto& parents = Parents();
    auto entry = parents.find(parent_);
    // Acts only while the entry still belongs to this shadow; a shadow that took the parent over
    // through Create keeps it.
    if (entry != parents.end() && entry->second.shadow == this) {
      // The old procedure goes back only while ours is the current one; writing it over a later
      // subclass would cut that subclass out of the chain.
      if (IsWindow(parent_) && entry->second.previous != nullptr &&
          GetWindowLongPtrW(parent_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&ParentProc)) {
        SetWindowLongPtrW(parent_, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(entry->second.previous));
        parents.erase(entry);
      } else {
        // Someone subclassed the parent after us: our procedure stays in the chain and passes
        // every message on.
        entry->second.shadow = nullptr;
      }
    }
  }
  parent_ = nullptr;
  parent_proc_ = nullptr;
  // The shadow window is owned by the parent and may already be gone with it, hence the IsWindow
  // check.
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
  // Clearing status_ drops the enabled bit as well, so OnParentMessage ignores size and show
  // messages until Create runs again.
  status_ = 0;
  update_pending_ = false;
}

void CShadowUI::FollowParent() {
  if (window_ == nullptr || parent_ == nullptr || (status_ & kStatusVisible) == 0) return;
  Update(parent_);
  // Update has just drawn the current state, so any pending redraw from a growing WM_SIZE is
  // settled.
  update_pending_ = false;
}

bool CShadowUI::RegisterShadowWindowClass(HINSTANCE instance) {
  // Only success is remembered: after a failure, registered stays false and the next call tries
  // again.
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  // The shadow window handles no messages of its own; its pixels come only from
  // UpdateLayeredWindow.
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  window_class.lpszClassName = kShadowClassName;
  // A class that already exists counts as registered, so another registration of the same class in
  // the process is no failure.
  registered = RegisterClassExW(&window_class) != 0 ||
               GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

void CShadowUI::Create(CPaintManagerUI* manager) {
  // ShowShadow(true) has to come first; otherwise Create does nothing.
  if (!show_ || manager == nullptr) return;
  HWND parent = manager->GetPaintWindow();
  if (parent == nullptr) return;

  // Attaching a root again must not subclass the window a second time (each subclass would call
  // the previous one: itself).
  if (window_ != nullptr && parent == parent_ && IsWindow(window_)) {
    manager_ = manager;
    Update(parent);
    return;
  }

  // Another window (the manager was bound to a new one): the old window keeps nothing of this
  // shadow, neither its procedure nor the shadow window it owns.
  if (parent_ != nullptr || window_ != nullptr) LeaveParent();

  manager_ = manager;
  parent_ = parent;
  auto& parents = Parents();
  auto existing = parents.find(parent);
  // An entry can outlive its shadow (shadow null) or belong to another one. It is reused, and the
  // procedure recorded there is chained to, instead of subclassing again.
  const bool already_subclassed = existing != parents.end();
  if (already_subclassed) {
    parent_proc_ = existing->second.previous;
    existing->second.shadow = this;
  }

  const LONG parent_style = GetWindowLongW(parent, GWL_STYLE);
  // WS_EX_TRANSPARENT lets mouse input pass through. The window is created with no size; Update
  // gives it its size and place.
  window_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClassName, nullptr,
                            static_cast<DWORD>((parent_style & 0x00400000L) | 0x80880000L),
                            CW_USEDEFAULT, 0, 0, 0, parent, nullptr,
                            CPaintManagerUI::GetInstance(), nullptr);

  // A hidden parent leaves the shadow only enabled, and a later show message shows it. A maximised
  // or minimised parent is visible, but the shadow stays hidden until a restoring WM_SIZE.
  if ((parent_style & WS_VISIBLE) == 0) {
    status_ = kStatusEnabled;
  } else if ((parent_style & (WS_MAXIMIZE | WS_MINIMIZE)) != 0) {
    status_ = kStatusEnabled | kStatusParentVisible;
  } else {
    status_ = kStatusEnabled | kStatusVisible | kStatusParentVisible;
    if (window_ != nullptr) ShowWindow(window_, SW_SHOWNOACTIVATE);
    Update(parent);
  }

  // The subclass comes last; SetWindowLongPtrW returns the procedure it replaces, which becomes
  // the one every message is passed on to.
  if (!already_subclassed) {
    parent_proc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ParentProc)));
    parents[parent] = ParentEntry{this, parent_proc_};
  }
}

LRESULT CALLBACK CShadowUI::ParentProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto& parents = Parents();
  auto entry = parents.find(window);
  if (entry == parents.end()) return DefWindowProcW(window, message, wparam, lparam);
  CShadowUI* shadow = entry->second.shadow;
  // Both are copied out because WM_NCDESTROY erases the entry before the message is passed on.
  const WNDPROC previous = entry->second.previous;
  if (shadow != nullptr) shadow->OnParentMessage(window, message, wparam, lparam);
  // The last message a window gets: the entry is dropped, and the shadow forgets its parent so
  // that LeaveParent no longer looks it up.
  if (message == WM_NCDESTROY) {
    parents.erase(window);
    if (shadow != nullptr && shadow->parent_ == window) shadow->parent_ = nullptr;
  }
  return previous != nullptr ? CallWindowProcW(previous, window, message, wparam, lparam)
                             : DefWindowProcW(window, message, wparam, lparam);
}

void CShadowUI::OnParentMessage(HWND parent, UINT message, WPARAM wparam, LPARAM lparam) {
  const bool enabled = (status_ & kStatusEnabled) != 0;
  switch (message) {
    case WM_DESTROY:
      // The shadow window is destroyed only for its own parent's WM_DESTROY.
      if (parent != parent_) break;
      if (window_ != nullptr) DestroyWindow(window_);
      window_ = nullptr;
      break;
    case WM_MOVE:
      if ((status_ & kStatusVisible) != 0) MoveShadow(parent);
      break;
    case WM_SIZE:
      if (!enabled) break;
      // Maximising or minimising keeps the parent-visible bit, so the next restoring WM_SIZE
      // brings the shadow back.
      if (wparam == SIZE_MAXIMIZED || wparam == SIZE_MINIMIZED) {
        HideShadowWindow(false);
      } else if ((status_ & kStatusParentVisible) != 0) {
        // Low word is width, high word is height: from 800x600, a size of 820x600 counts as grown
        // and waits for WM_PAINT, while 780x600 redraws at once.
        const bool grew = LOWORD(lparam) > LOWORD(last_parent_size_) ||
                          HIWORD(lparam) > HIWORD(last_parent_size_);
        // Shown first, so that an immediate redraw is not refused as invisible.
        const bool was_hidden = (status_ & kStatusVisible) == 0;
        if (was_hidden) status_ |= kStatusVisible;
        if (grew) {
          // A growing window paints its new area later; the shadow waits for that paint.
          update_pending_ = true;
        } else {
          Update(parent);
        }
        if (was_hidden && window_ != nullptr) ShowWindow(window_, SW_SHOWNOACTIVATE);
      }
      // Stored whether or not anything was drawn, so the next comparison uses the latest size.
      last_parent_size_ = lparam;
      break;
    case WM_PAINT:
      // Only a growing WM_SIZE sets the flag, so most paints pass through.
      if (update_pending_) {
        Update(parent);
        update_pending_ = false;
      }
      break;
    case WM_SHOWWINDOW:
      if (!enabled) break;
      if (wparam != 0) {
        status_ |= kStatusParentVisible;
        if ((status_ & kStatusVisible) == 0) ShowShadowWindow(parent, true);
      } else {
        HideShadowWindow(true);
      }
      break;
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
      if (enabled && window_ != nullptr) {
        // Inserting after the parent puts the shadow directly behind it in the z-order, so
        // activation does not raise it above the parent.
        SetWindowPos(window_, parent, 0, 0, 0, 0,
                     SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
      }
      break;
    case WM_WINDOWPOSCHANGED: {
      // The shadow is moved even while not enabled; only the show and hide handling below needs
      // the enabled bit.
      MoveShadow(parent);
      const auto* position = reinterpret_cast<const WINDOWPOS*>(lparam);
      if (position == nullptr || !enabled) break;
      // The parent-visible check keeps a show already handled through WM_SHOWWINDOW from being
      // handled twice.
      if ((position->flags & SWP_SHOWWINDOW) != 0 && (status_ & kStatusParentVisible) == 0) {
        status_ |= kStatusParentVisible;
        ShowShadowWindow(parent, true);
      } else if ((position->flags & SWP_HIDEWINDOW) != 0) {
        HideShadowWindow(true);
      }
      break;
    }
    case WM_EXITSIZEMOVE:
      // When a move or resize loop ends, the shadow is redrawn for the final size and shape.
      if ((status_ & kStatusVisible) != 0) Update(parent);
      break;
    default:
      break;
  }
}

void CShadowUI::ShowShadowWindow(HWND parent, bool update) {
  // The bit is set first because Update returns without it.
  status_ |= kStatusVisible;
  if (window_ != nullptr) ShowWindow(window_, SW_SHOWNOACTIVATE);
  if (update) Update(parent);
}

void CShadowUI::HideShadowWindow(bool clear_parent_visible) {
  if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
  // The cast back to BYTE is needed because ~ promotes to int.
  status_ &= static_cast<BYTE>(~kStatusVisible);
  if (clear_parent_visible) status_ &= static_cast<BYTE>(~kStatusParentVisible);
}

// The skin gives the shadow's numbers for 96 DPI and the setters keep them so; they become device
// pixels only here, at the scale of the window they shade, so that a change of DPI scales them
// afresh from what the skin wrote. They are held in int: 35 at five times the scale outgrows the
// signed byte that stores them.
int CShadowUI::ToDevice(int value) {
  return manager_ != nullptr ? manager_->GetDpiScaler()->Scale(value) : value;
}

POINT CShadowUI::ShadowOrigin(const RECT& parent_rect) {
  const int size = ToDevice(size_);
  // The shadow window extends size beyond the parent on every side, and image mode ignores the
  // offsets: a parent left at 100 with size 8 and x offset 3 at 96 DPI gives 95.
  return POINT{parent_rect.left + (image_mode_ ? 0 : ToDevice(x_offset_)) - size,
               parent_rect.top + (image_mode_ ? 0 : ToDevice(y_offset_)) - size};
}

void CShadowUI::MoveShadow(HWND parent) {
  if (window_ == nullptr) return;
  RECT parent_rect;
  if (!GetWindowRect(parent, &parent_rect)) return;
  const POINT origin = ShadowOrigin(parent_rect);
  // Only moves: no resize, redraw, activation or change of z-order.
  SetWindowPos(window_, nullptr, origin.x, origin.y, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOREDRAW);
}

void CShadowUI::Update(HWND parent) {
  if (!show_ || (status_ & kStatusVisible) == 0 || window_ == nullptr) return;
  RECT parent_rect;
  if (!GetWindowRect(parent, &parent_rect)) return;
  // Nothing to draw: image mode without an image, or colour mode with size 0.
  if (image_mode_ ? image_.IsEmpty() : size_ == 0) return;

  const int size = ToDevice(size_);
  const int parent_width = parent_rect.right - parent_rect.left;
  const int parent_height = parent_rect.bottom - parent_rect.top;
  // A 400x300 parent with size 10 gives a 420x320 shadow.
  const int width = parent_width + 2 * size;
  const int height = parent_height + 2 * size;
  if (width <= 0 || height <= 0) return;

  // Without its bitmap or DC the shadow has nothing to show: it stops here.
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return;
  BYTE* bits = nullptr;
  HBITMAP bitmap = CRenderUI::Create32BitDib(dc, width, -height, &bits);
  if (bitmap == nullptr || bits == nullptr) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(dc);
    return;
  }
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  // Every pixel starts fully transparent; the byte count is formed in size_t so that large windows
  // do not overflow int.
  std::memset(bits, 0, static_cast<size_t>(width) * height * 4);

  bool painted = true;
  if (image_mode_) {
    // When the image cannot be found, painted is false and the window keeps its previous content
    // and place.
    painted = PaintImage(dc, width, height);
  } else {
    PaintColor(parent, reinterpret_cast<DWORD*>(bits), width, height);
  }

  if (painted) {
    POINT destination = ShadowOrigin(parent_rect);
    // Resized first, without repainting, so that the layered update below covers the whole new
    // extent.
    MoveWindow(window_, destination.x, destination.y, width, height, FALSE);
    POINT source{0, 0};
    SIZE extent{width, height};
    // AC_SRC_ALPHA uses each pixel's own alpha, and the constant 255 applies no extra fading.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window_, nullptr, &destination, &extent, dc, &source, 0, &blend,
                        ULW_ALPHA);
  }
  // The bitmap is taken out of the context before deletion, since GDI does not delete a bitmap
  // still selected into a context.
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

bool CShadowUI::PaintImage(HDC dc, int width, int height) {
  if (manager_ == nullptr) return false;
  const TImageDrawInfo* info = manager_->GetDrawInfo(image_.GetData(), nullptr);
  if (info == nullptr) return false;
  TUIImageInfo* image = manager_->GetOrLoadImage(
      info->name.GetData(), info->res_type.IsEmpty() ? nullptr : info->res_type.GetData(),
      info->mask);
  if (image == nullptr) return false;
  // A plain image standing in for a missing variant of the scale is cut as written, in its own
  // 96-DPI pixels; a variant at the window's scale.
  const bool plain = image->plain_stand_in;
  RECT source = plain ? info->written_source : info->source;
  // An all-zero source rectangle stands for the whole image.
  if (source.left == 0 && source.top == 0 && source.right == 0 && source.bottom == 0) {
    source = RECT{0, 0, image->width, image->height};
  }
  const RECT whole{0, 0, width, height};
  const RECT corner = plain ? corner_ : manager_->GetDpiScaler()->Scale(corner_);
  // The whole bitmap is both the destination and the area painted, so the nine-grid is stretched
  // over the full shadow.
  CRenderUI::DrawImage(dc, image->bitmap, whole, whole, source, corner, true);
  return true;
}

void CShadowUI::PaintColor(HWND parent, DWORD* pixels, int width, int height) {
  RECT parent_rect;
  GetWindowRect(parent, &parent_rect);
  const int size = ToDevice(size_);
  const int sharpness = ToDevice(sharpness_);
  std::vector<ShadowSpan> spans =
      ShapeSpans(parent, parent_rect.right - parent_rect.left,
                 parent_rect.bottom - parent_rect.top, size);
  // The spans are shrunk by the amount the sharpness exceeds the size: at size 5 and sharpness 8
  // (device pixels) they shrink by 3.
  if (sharpness > size) ShrinkShadowSpans(&spans, sharpness - size);
  const ShadowKernel kernel = MakeShadowKernel(size, sharpness, darkness_, color_);
  PaintShadow(pixels, width, height, spans, kernel);
}

void CShadowUI::Redraw() {
  if (window_ != nullptr && parent_ != nullptr && (status_ & kStatusVisible) != 0) {
    Update(parent_);
  }
}

void CShadowUI::ShowShadow(bool show) { show_ = show; }

bool CShadowUI::SetSize(int size) {
  if (size < -kMaxOffset || size > kMaxOffset) return false;
  size_ = static_cast<signed char>(size);
  Redraw();
  return true;
}

bool CShadowUI::SetSharpness(unsigned int sharpness) {
  // The parameter is unsigned, so a negative int argument arrives as a large value and is refused.
  if (sharpness > static_cast<unsigned int>(kMaxOffset)) return false;
  sharpness_ = static_cast<BYTE>(sharpness);
  Redraw();
  return true;
}

bool CShadowUI::SetDarkness(unsigned int darkness) {
  if (darkness > 255) return false;
  darkness_ = static_cast<BYTE>(darkness);
  Redraw();
  return true;
}

bool CShadowUI::SetPosition(int x, int y) {
  if (x < -kMaxOffset || x > kMaxOffset || y < -kMaxOffset || y > kMaxOffset) return false;
  x_offset_ = static_cast<signed char>(x);
  y_offset_ = static_cast<signed char>(y);
  Redraw();
  return true;
}

bool CShadowUI::SetColor(COLORREF color) {
  color_ = color;
  Redraw();
  return true;
}

bool CShadowUI::SetShadowCorner(RECT corner) {
  if (corner.left < 0 || corner.top < 0 || corner.right < 0 || corner.bottom < 0) return false;
  // The corners cut the shadow image into nine parts; past a window's side they only overflow.
  corner_ = Bounded(corner, kMaxWindowExtent);
  Redraw();
  return true;
}

bool CShadowUI::SetImage(const wchar_t* image) {
  // Image mode is turned on here and nothing in this file turns it off.
  if (image == nullptr) return false;
  image_mode_ = true;
  image_ = image;
  Redraw();
  return true;
}

bool CShadowUI::CopyShadow(CShadowUI* other) {
  if (other == nullptr) return false;
  // Copying goes through the other's setters, so their range checks and redraws apply there too.
  if (image_mode_) {
    other->SetImage(image_.GetData());
    other->SetShadowCorner(corner_);
    other->SetSize(size_);
  } else {
    other->SetSize(size_);
    other->SetSharpness(sharpness_);
    other->SetDarkness(darkness_);
    other->SetColor(color_);
    other->SetPosition(x_offset_, y_offset_);
  }
  // ShowShadow only sets the flag; the other shadow appears when Create runs for it.
  other->ShowShadow(show_);
  return true;
}

}  // namespace Vellum
