// The list with 10,000 and 50,000 label rows against the platform list view in report mode, each
// doing the same steps in the same run: add every row, one layout, Ctrl+A, walk the selection,
// remove the first 1,000 rows one by one, scroll 100 lines, one full paint.
// Teardown, what closing the window costs: a fresh list of the same label rows, attached as the
// root of a manager and laid out once, timed while the manager is deleted (it deletes the whole
// tree), against DestroyWindow of a list view holding the same rows; once more after a class
// search of the manager has listed every control. A second table tears down lists whose rows hold
// options: rows of three options each in a group of the row's own (5,000 and 10,000 rows), and
// rows of one option all in one group (25,000 and 50,000 rows); these are also emptied with
// RemoveAll while the window stays (with the deferred deletion of the rows that follows), against
// the list view's LVM_DELETEALLITEMS. Each teardown
// case is also given as the time at the larger size over the time at the smaller, so growth
// beyond linear shows.
// One row changes: in a visible window, one row of a 50,000-row list takes a new text and a new
// height and the window paints (the partial layout and the update rectangle), against the list
// view's ListView_SetItemText of one row and the repaint after it; best of 20 changes per run.
// Each size is run several times (the first argument, 3 by default) and every step reports its
// best time on either side, so a busy machine disturbs the ratios less. The second argument
// divides the option cases' row counts (1 by default; 0 leaves them out), for a quick run.
// Runs under the virtual display: tools/wine-session.sh build/x86_64 tools/wine-run.sh ... list_bench.exe
//   list_bench.exe [runs] [option rows divisor] [one-row: only the one-row step]
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/bench_surface.h"
#include "vellum/controls/list/list.h"
#include "vellum/controls/list/list_element.h"
#include "vellum/core/base/ui_events.h"
#include "vellum/core/base/ui_ptr_array.h"
#include "vellum/core/base_controls/option.h"
#include "vellum/core/layout/horizontal_layout.h"
#include "vellum/core/manager/paint_manager.h"

namespace {

using bench::Now;
using bench::Seconds;

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr int kRowHeight = 20;
constexpr int kRemoved = 1000;
constexpr int kScrollLines = 100;

const char* const kSteps[] = {"add all", "layout", "Ctrl+A", "walk selection", "remove 1,000 first",
                              "scroll 100 lines", "full paint", "teardown", "teardown after find"};
constexpr int kStepCount = 9;
constexpr int kTeardownStep = 7;
constexpr int kTeardownAfterFindStep = 8;

struct Timings {
  double seconds[kStepCount] = {};

  void KeepBest(const Timings& run) {
    for (int i = 0; i < kStepCount; ++i) seconds[i] = std::min(seconds[i], run.seconds[i]);
  }
};

Timings Unmeasured() {
  Timings t;
  std::fill(std::begin(t.seconds), std::end(t.seconds), 1e9);
  return t;
}

void HoldControl(bool down) {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = down ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

Timings RunList(int rows, HWND window) {
  Timings t;
  Vellum::CPaintManagerUI manager;
  manager.Init(window);
  auto* list = new Vellum::CListUI();
  list->SetMultiSelect(true);
  list->EnableScrollBar(true, false);
  manager.AttachRootControl(list);
  bench::Canvas canvas(nullptr, kWidth, kHeight);

  LARGE_INTEGER start = Now();
  for (int i = 0; i < rows; ++i) {
    auto* row = new Vellum::CListLabelElementUI();
    row->SetFixedHeight(kRowHeight);
    row->SetText((L"Row " + std::to_wstring(i)).c_str());
    list->Add(row);
  }
  t.seconds[0] = Seconds(start, Now());

  start = Now();
  list->SetPos(RECT{0, 0, kWidth, kHeight}, false);
  t.seconds[1] = Seconds(start, Now());

  start = Now();
  HoldControl(true);
  Vellum::TUIEvent key;
  key.type = Vellum::UIEVENT_KEYDOWN;
  key.sender = list;
  key.key_char = 'A';
  list->Event(key);
  HoldControl(false);
  t.seconds[2] = Seconds(start, Now());

  start = Now();
  int walked = 0;
  for (int i = list->GetNextSelItem(-1); i != -1; i = list->GetNextSelItem(i)) ++walked;
  t.seconds[3] = Seconds(start, Now());
  if (walked != rows) std::printf("  (list walked %d of %d)\n", walked, rows);

  start = Now();
  for (int i = 0; i < kRemoved; ++i) list->RemoveAt(0);
  list->SetPos(RECT{0, 0, kWidth, kHeight}, false);
  t.seconds[4] = Seconds(start, Now());

  start = Now();
  for (int i = 0; i < kScrollLines; ++i) list->LineDown();
  t.seconds[5] = Seconds(start, Now());

  start = Now();
  list->Paint(canvas.dc, RECT{0, 0, kWidth, kHeight});
  GdiFlush();
  t.seconds[6] = Seconds(start, Now());
  return t;
}

HWND NewListView(HWND parent) {
  HWND view = ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 10,
                                10, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH | LVCF_TEXT;
  column.cx = kWidth - 20;
  column.pszText = const_cast<wchar_t*>(L"Rows");
  ListView_InsertColumn(view, 0, &column);
  return view;
}

void InsertRows(HWND view, int rows) {
  for (int i = 0; i < rows; ++i) {
    std::wstring text = L"Row " + std::to_wstring(i);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = text.data();
    ListView_InsertItem(view, &item);
  }
}

Timings RunListView(int rows, HWND parent) {
  Timings t;
  HWND view = NewListView(parent);
  bench::Canvas canvas(nullptr, kWidth, kHeight);

  LARGE_INTEGER start = Now();
  InsertRows(view, rows);
  t.seconds[0] = Seconds(start, Now());

  start = Now();
  ::SetWindowPos(view, nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  t.seconds[1] = Seconds(start, Now());

  start = Now();
  ListView_SetItemState(view, -1, LVIS_SELECTED, LVIS_SELECTED);
  t.seconds[2] = Seconds(start, Now());

  start = Now();
  int walked = 0;
  for (int i = ListView_GetNextItem(view, -1, LVNI_SELECTED); i != -1;
       i = ListView_GetNextItem(view, i, LVNI_SELECTED)) {
    ++walked;
  }
  t.seconds[3] = Seconds(start, Now());
  if (walked != rows) std::printf("  (list view walked %d of %d)\n", walked, rows);

  start = Now();
  for (int i = 0; i < kRemoved; ++i) ListView_DeleteItem(view, 0);
  t.seconds[4] = Seconds(start, Now());

  start = Now();
  for (int i = 0; i < kScrollLines; ++i) ListView_Scroll(view, 0, kRowHeight);
  t.seconds[5] = Seconds(start, Now());

  start = Now();
  ::SendMessageW(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc), PRF_CLIENT | PRF_ERASEBKGND);
  GdiFlush();
  t.seconds[6] = Seconds(start, Now());
  ::DestroyWindow(view);
  return t;
}

// ---- Teardown ----

enum class RowKind {
  kLabel,
  // A label row, and a class search of the manager run once before the teardown.
  kLabelFound,
  // A container row holding a horizontal layout of three options grouped by row ("row17").
  kThreeOptionsGroupPerRow,
  // A container row holding one option; every row's option is in the same group.
  kOneOptionOneGroup,
};

Vellum::CControlUI* NewRow(RowKind kind, int index) {
  if (kind == RowKind::kLabel || kind == RowKind::kLabelFound) {
    auto* row = new Vellum::CListLabelElementUI();
    row->SetFixedHeight(kRowHeight);
    row->SetText((L"Row " + std::to_wstring(index)).c_str());
    return row;
  }
  auto* row = new Vellum::CListContainerElementUI();
  row->SetFixedHeight(kRowHeight);
  if (kind == RowKind::kOneOptionOneGroup) {
    auto* option = new Vellum::COptionUI();
    option->SetText((L"Row " + std::to_wstring(index)).c_str());
    option->SetGroup(L"rows");
    row->Add(option);
    return row;
  }
  auto* options = new Vellum::CHorizontalLayoutUI();
  const std::wstring group = L"row" + std::to_wstring(index);
  for (const wchar_t* text : {L"One", L"Two", L"Three"}) {
    auto* option = new Vellum::COptionUI();
    option->SetText(text);
    option->SetGroup(group.c_str());
    options->Add(option);
  }
  row->Add(options);
  return row;
}

enum class Teardown {
  kDeleteManager,  // the window closes: the manager deletes its tree
  kRemoveAll,      // the list is emptied and the window stays
};

// The rows are added to a list that is already the root of a manager on a real window, as a
// window's list is filled, and laid out once; only the teardown is timed.
double ListTeardown(RowKind kind, int rows, HWND window, Teardown how = Teardown::kDeleteManager) {
  auto* manager = new Vellum::CPaintManagerUI();
  manager->Init(window);
  auto* list = new Vellum::CListUI();
  list->EnableScrollBar(true, false);
  manager->AttachRootControl(list);
  for (int i = 0; i < rows; ++i) list->Add(NewRow(kind, i));
  list->SetPos(RECT{0, 0, kWidth, kHeight}, false);
  if (list->GetCount() != rows) {
    std::printf("  (the list holds %d of %d rows)\n", list->GetCount(), rows);
  }
  if (kind == RowKind::kLabelFound) {
    const Vellum::CUIPtrArray* found = manager->FindControlsByClass(nullptr, L"*");
    if (found == nullptr || found->GetSize() < rows) {
      std::printf("  (the class search found %d controls)\n", found ? found->GetSize() : -1);
    }
  }
  const wchar_t* checked_group =
      kind == RowKind::kOneOptionOneGroup ? L"rows"
      : kind == RowKind::kThreeOptionsGroupPerRow ? L"row0"
                                                  : nullptr;
  if (checked_group != nullptr) {
    const Vellum::CUIPtrArray* group = manager->GetOptionGroup(checked_group);
    const int expected = kind == RowKind::kOneOptionOneGroup ? rows : 3;
    if (group == nullptr || group->GetSize() != expected) {
      std::printf("  (group %ls holds %d options of %d)\n", checked_group,
                  group ? group->GetSize() : -1, expected);
    }
  }

  const LARGE_INTEGER start = Now();
  if (how == Teardown::kRemoveAll) {
    list->RemoveAll();
    // The rows wait for the window's deferred work to delete them; the host window does not pass
    // messages on, so the work is done here as the manager does it when its message arrives.
    LRESULT result = 0;
    manager->MessageHandler(Vellum::kDeferredWorkMessage, 0, 0, result);
    const double seconds = Seconds(start, Now());
    if (list->GetCount() != 0 || manager->GetOptionGroup(checked_group) != nullptr) {
      std::printf("  (RemoveAll left %d rows or a group behind)\n", list->GetCount());
    }
    delete manager;
    return seconds;
  }
  delete manager;
  return Seconds(start, Now());
}

double ListViewTeardown(int rows, HWND parent, Teardown how = Teardown::kDeleteManager) {
  HWND view = NewListView(parent);
  InsertRows(view, rows);
  ::SetWindowPos(view, nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  const LARGE_INTEGER start = Now();
  if (how == Teardown::kRemoveAll) {
    ListView_DeleteAllItems(view);
    const double seconds = Seconds(start, Now());
    ::DestroyWindow(view);
    return seconds;
  }
  ::DestroyWindow(view);
  return Seconds(start, Now());
}

struct TeardownCase {
  const char* name;
  RowKind kind;
  int rows;
  // Best times: the manager deleted against DestroyWindow, RemoveAll against LVM_DELETEALLITEMS.
  double list = 1e9;
  double view = 1e9;
  double list_emptied = 1e9;
  double view_emptied = 1e9;
};

void PrintGrowth(const char* name, double list_small, double list_large, double view_small,
                 double view_large) {
  std::printf("  %-32s %6.2f times the time (list view %.2f)\n", name,
              list_small > 0 ? list_large / list_small : 0.0,
              view_small > 0 ? view_large / view_small : 0.0);
}

// ---- One row changes ----

constexpr int kChangedRow = 5;  // in sight after the first layout
constexpr int kChanges = 20;
constexpr int kChangedRows = 50000;

// A visible window whose messages go to the manager kept in its user data (none: the default).
LRESULT CALLBACK ManagedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* manager =
      reinterpret_cast<Vellum::CPaintManagerUI*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  LRESULT result = 0;
  if (manager != nullptr && manager->MessageHandler(message, wParam, lParam, result)) return result;
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void PumpWindow(HWND window) {
  MSG msg;
  while (::PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
}

// One row of the list, the root of the window's manager, takes a new text and a new height, and
// the window paints (the layout of what changed, then the update rectangle). Best of kChanges.
double ListOneRowChange(int rows, HWND window) {
  auto* manager = new Vellum::CPaintManagerUI();
  manager->Init(window);
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(manager));
  auto* list = new Vellum::CListUI();
  list->EnableScrollBar(true, false);
  manager->AttachRootControl(list);
  for (int i = 0; i < rows; ++i) list->Add(NewRow(RowKind::kLabel, i));
  ::InvalidateRect(window, nullptr, FALSE);
  ::UpdateWindow(window);
  PumpWindow(window);
  auto* row = list->GetItemAt(kChangedRow);
  double best = 1e9;
  for (int i = 0; i < kChanges; ++i) {
    const bool odd = i % 2 == 0;
    const LARGE_INTEGER start = Now();
    row->SetText(odd ? L"Row 5, changed" : L"Row 5");
    row->SetFixedHeight(odd ? kRowHeight + 10 : kRowHeight);
    ::UpdateWindow(window);
    ::GdiFlush();
    best = std::min(best, Seconds(start, Now()));
    PumpWindow(window);  // the "windowsize" that follows a layout, not part of the change
  }
  if (row->GetPos().bottom - row->GetPos().top != kRowHeight) {
    std::printf("  (the changed row is %ld high)\n", row->GetPos().bottom - row->GetPos().top);
  }
  ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  delete manager;
  return best;
}

// The same in a list view: one row's text, then the repaint.
double ListViewOneRowChange(int rows, HWND parent) {
  HWND view = NewListView(parent);
  // Filled without a repaint per row: a shown list view takes minutes for 50,000 rows otherwise.
  ::SendMessageW(view, WM_SETREDRAW, FALSE, 0);
  InsertRows(view, rows);
  ::SendMessageW(view, WM_SETREDRAW, TRUE, 0);
  ::SetWindowPos(view, nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  ::UpdateWindow(view);
  PumpWindow(view);
  double best = 1e9;
  std::wstring changed = L"Row 5, changed";
  std::wstring plain = L"Row 5";
  for (int i = 0; i < kChanges; ++i) {
    const LARGE_INTEGER start = Now();
    ListView_SetItemText(view, kChangedRow, 0, (i % 2 == 0 ? changed : plain).data());
    ::UpdateWindow(view);
    ::GdiFlush();
    best = std::min(best, Seconds(start, Now()));
    PumpWindow(view);
  }
  ::DestroyWindow(view);
  return best;
}

void ReportOneRowChange(int runs) {
  // A visible window this time: the change is timed with the paint that shows it.
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = ManagedProc;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"ListBenchPainted";
  ::RegisterClassExW(&window_class);
  HWND painted = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"ListBenchPainted", L"", WS_POPUP, 0, 0,
                                   kWidth, kHeight, nullptr, nullptr, window_class.hInstance,
                                   nullptr);
  ::ShowWindow(painted, SW_SHOWNOACTIVATE);
  double list_change = 1e9;
  double view_change = 1e9;
  for (int run = 0; run < runs; ++run) {
    list_change = std::min(list_change, ListOneRowChange(kChangedRows, painted));
    view_change = std::min(view_change, ListViewOneRowChange(kChangedRows, painted));
  }
  std::printf("%d rows, one row changes, best of %d x %d    list ms   list view ms   ratio\n",
              kChangedRows, runs, kChanges);
  std::printf("  %-38s %9.3f %14.3f %7.2f\n", "text and height, then the paint",
              list_change * 1e3, view_change * 1e3,
              view_change > 0 ? list_change / view_change : 0.0);
  ::DestroyWindow(painted);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int option_divisor = argc > 2 ? std::max(0, std::atoi(argv[2])) : 1;
  const bool only_one_row = argc > 3 && std::strcmp(argv[3], "one-row") == 0;
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&controls);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = bench::PassProc;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"ListBenchHost";
  ::RegisterClassExW(&window_class);
  HWND host = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"ListBenchHost", L"", WS_POPUP, 0, 0, kWidth,
                                kHeight, nullptr, nullptr, window_class.hInstance, nullptr);

  if (only_one_row) {
    ::DestroyWindow(host);
    ReportOneRowChange(runs);
    return 0;
  }

  constexpr int kLabelSizes[] = {10000, 50000};
  Timings label_list[2];
  Timings label_view[2];
  for (int size = 0; size < 2; ++size) {
    const int rows = kLabelSizes[size];
    Timings& list = label_list[size] = Unmeasured();
    Timings& view = label_view[size] = Unmeasured();
    for (int run = 0; run < runs; ++run) {
      Timings list_run = RunList(rows, host);
      list_run.seconds[kTeardownStep] = ListTeardown(RowKind::kLabel, rows, host);
      list_run.seconds[kTeardownAfterFindStep] = ListTeardown(RowKind::kLabelFound, rows, host);
      list.KeepBest(list_run);
      Timings view_run = RunListView(rows, host);
      view_run.seconds[kTeardownStep] = view_run.seconds[kTeardownAfterFindStep] =
          ListViewTeardown(rows, host);
      view.KeepBest(view_run);
    }
    std::printf("%d rows, best of %d      list ms   list view ms   ratio\n", rows, runs);
    for (int i = 0; i < kStepCount; ++i) {
      const double ratio = view.seconds[i] > 0 ? list.seconds[i] / view.seconds[i] : 0.0;
      std::printf("  %-20s %9.2f %14.2f %7.2f\n", kSteps[i], list.seconds[i] * 1e3,
                  view.seconds[i] * 1e3, ratio);
    }
  }

  // Each option kind at two sizes, the second twice the first.
  TeardownCase option_cases[] = {
      {"rows of 3 options, group per row", RowKind::kThreeOptionsGroupPerRow, 5000},
      {"rows of 3 options, group per row", RowKind::kThreeOptionsGroupPerRow, 10000},
      {"rows of 1 option, one group", RowKind::kOneOptionOneGroup, 25000},
      {"rows of 1 option, one group", RowKind::kOneOptionOneGroup, 50000},
  };
  if (option_divisor > 0) {
    for (TeardownCase& c : option_cases) {
      c.rows = std::max(1, c.rows / option_divisor);
      for (int run = 0; run < runs; ++run) {
        c.list = std::min(c.list, ListTeardown(c.kind, c.rows, host));
        c.view = std::min(c.view, ListViewTeardown(c.rows, host));
        c.list_emptied =
            std::min(c.list_emptied, ListTeardown(c.kind, c.rows, host, Teardown::kRemoveAll));
        c.view_emptied =
            std::min(c.view_emptied, ListViewTeardown(c.rows, host, Teardown::kRemoveAll));
      }
    }
    char title[40];
    std::snprintf(title, sizeof(title), "teardown, best of %d", runs);
    std::printf("%-41s %9s %14s %7s\n", title, "list ms", "list view ms", "ratio");
    for (const TeardownCase& c : option_cases) {
      std::printf("  %6d %-32s %9.2f %14.2f %7.2f\n", c.rows, c.name, c.list * 1e3, c.view * 1e3,
                  c.view > 0 ? c.list / c.view : 0.0);
    }
    std::printf("%-41s %9s %14s %7s\n", "emptied (RemoveAll, LVM_DELETEALLITEMS)", "list ms",
                "list view ms", "ratio");
    for (const TeardownCase& c : option_cases) {
      std::printf("  %6d %-32s %9.2f %14.2f %7.2f\n", c.rows, c.name, c.list_emptied * 1e3,
                  c.view_emptied * 1e3, c.view_emptied > 0 ? c.list_emptied / c.view_emptied : 0.0);
    }
  }

  std::printf("teardown, five times the rows (%d to %d)\n", kLabelSizes[0], kLabelSizes[1]);
  for (const int step : {kTeardownStep, kTeardownAfterFindStep}) {
    PrintGrowth(kSteps[step], label_list[0].seconds[step], label_list[1].seconds[step],
                label_view[0].seconds[step], label_view[1].seconds[step]);
  }
  if (option_divisor > 0) {
    std::printf("teardown, twice the rows\n");
    for (int i = 0; i < 4; i += 2) {
      PrintGrowth(option_cases[i].name, option_cases[i].list, option_cases[i + 1].list,
                  option_cases[i].view, option_cases[i + 1].view);
    }
    std::printf("emptied, twice the rows\n");
    for (int i = 0; i < 4; i += 2) {
      PrintGrowth(option_cases[i].name, option_cases[i].list_emptied,
                  option_cases[i + 1].list_emptied, option_cases[i].view_emptied,
                  option_cases[i + 1].view_emptied);
    }
  }
  ::DestroyWindow(host);
  ReportOneRowChange(runs);
  return 0;
}
