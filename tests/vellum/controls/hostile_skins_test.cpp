// Skins of the control families that once crashed or hung the framework on their way through a
// window's life: native child windows outliving their controls, a text engine inside a header item,
// registrations of controls the builder refused, timers of removed controls, and sizes that reached the
// platform unclamped.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/vellum/support/image_fixtures.h"
#include "tests/vellum/support/skin_life.h"
#include "vellum/core/manager/paint_manager.h"

namespace {

using testing_support::LiveThroughSkin;
using testing_support::Rgba;
using testing_support::SolidPng;

// Each case runs through LiveThroughSkin inside a SCOPED_TRACE, so a failure or fatal assertion
// names the skin that caused it. The image files stay on disk for the whole loop, because the
// skins refer to them by file name.
TEST(HostileControlSkins, EachLoadsPaintsTakesInputAndLosesControlsWithoutCrawling) {
  // Set before any window exists, so every case below builds its windows with the test executable
  // as the framework's instance.
  Vellum::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  // A single colour with no size given, next to a 64 by 8 image whose alpha is 0x80 (half
  // transparent). The skins reference them as hs_one.png and hs_wide.png, and the attributes use
  // them as bitmaps and as a frame sheet.
  const SolidPng one(L"hs_one.png", Rgba{0x20, 0x40, 0xC0, 0xFF});
  const SolidPng wide(L"hs_wide.png", 64, 8, Rgba{0xC0, 0x40, 0x20, 0x80});
  // Pairs a readable name for the trace with the skin markup that is fed to the builder.
  const struct {
    const char* name;
    const wchar_t* skin;
  } cases[] = {
      {"a rich edit inside a header item outside any list",
       L"<Window><ListContainerHeaderItem><RichEdit/></ListContainerHeaderItem></Window>"},
      {"a header item outside a list with out-of-range image descriptions and a hot key",
       L"<Window><ListEx><ListTextExtElement padding=\"1,0,1,2\" text=\"&lt;f Arial 9999 bold&gt;big\"/>"
       L"</ListEx><ListContainerHeaderItem checkboxdisabledimage=\"file='hs_one.png' dest='7,,50,1,2'\" "
       L"checkboxselectedimage=\"fade='99999' file='hs_wide.png' padding='200,0,50,1048576'\" "
       L"topbordersize=\"1048576\" dragable=\"true\" borderstyle=\"--3\"><HotKey forecolor=\"#FF00\"/>"
       L"</ListContainerHeaderItem></Window>"},
      {"native child windows deep inside a combo box's rows",
       L"<Window><VerticalLayout><Text/><DateTime/><Button/><ListHeader><ComboBox>"
       L"<ListContainerElement/><RichEdit vscrollbar=\"true\"><TreeView/><ListContainerElement>"
       L"<ListHeader float=\"0,0,1,1\" bordercolor=\"#-1\" scaleheader=\"false\"/>"
       L"<IPAddress borderround=\"3,- 5\"/></ListContainerElement>"
       L"<TreeNode inset=\"4,4,2,100\" menu=\"true\" rightbordersize=\"16\"/></RichEdit></ComboBox>"
       L"</ListHeader></VerticalLayout></Window>"},
      {"a rich edit built inside a subtree the builder refuses",
       L"<Window><Label><Combo><TreeView><TreeNode><RichEdit/></TreeNode></TreeView></Combo></Label>"
       L"</Window>"},
      {"a spinner built inside a subtree the builder refuses",
       L"<Window><ListTextElement><Combo><TreeView><TreeNode><Loading/></TreeNode></TreeView></Combo>"
       L"</ListTextElement></Window>"},
      {"a sequence of frames removed while its timer runs",
       L"<Window bktrans=\"yes\"><Label foreimage=\"padding='0,10,50,2' file='hs_one.png'\">"
       L"<Container rightbordersize=\"-2147483648\"><TreeView visible=\"0\"><TreeNode><GroupBox>"
       L"<ChildLayout hscrollbar=\"yes\"><ComboBox itemhotforeimage=\"file='hs_one.png'\">"
       L"<ListHeader bottombordersize=\"20\"><ListContainerHeaderItem checkboxheight=\"30\">"
       L"<SequenceFrame bkcolor=\"#7AF897E5\" sequenced_frame=\"hs_wide.png\"/>"
       L"</ListContainerHeaderItem></ListHeader></ComboBox></ChildLayout></GroupBox></TreeNode>"
       L"</TreeView></Container></Label></Window>"},
      {"a tree node's scroll bar longer than the integers",
       L"<Window><TreeView><TreeNode vscrollbar=\"true\" inset=\"50,-2147483647,100,abc\"/></TreeView>"
       L"</Window>"},
      {"a spinner of 2^31 spokes", L"<Window><VerticalLayout><Loading spoke=\"0x7fffffff\"/>"
       L"</VerticalLayout></Window>"},
      {"a huge window with a date-time control",
       L"<Window size=\"2147483647,2147483647\"><DateTime bkcolor=\"#0B732A87\"/></Window>"},
      {"a huge window with an edit", L"<Window size=\"2147483646,4294967295\"><Edit/></Window>"},
      {"a rich edit inside a rich edit, with a menu item inside",
       L"<Window><RichEdit><RichEdit><MenuElement><Container><ListContainerElement>"
       L"<ListContainerElement/></ListContainerElement></Container></MenuElement></RichEdit>"
       L"</RichEdit></Window>"},
      {"text paddings past the integers in a layered window",
       L"<Window bktrans=\"true\"><VerticalLayout><DateTime textpadding=\"7,99999999999,109,2147483647\"/>"
       L"<Label text=\"a\" textpadding=\"-2147483648,0,2147483647,-99999999999\"/>"
       L"<RichEdit text=\"b\" textpadding=\"2147483647,2147483647,0,0\"/>"
       L"<Combo textpadding=\"0,2147483647,0,2147483647\"><ListLabelElement text=\"c\"/></Combo>"
       L"<List itemtextpadding=\"2147483647,-2147483648,0,0\"><ListLabelElement text=\"d\"/></List>"
       L"</VerticalLayout></Window>"},
  };
  // Cases run one after another in one process, so anything a case leaves behind (a timer, a
  // native child window, a registration) is still there when the next case runs.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LiveThroughSkin(c.skin);
  }
}

// Clicked all over, then typed into wherever the clicks left the focus: characters, a combining
// mark, the editing keys, and the Unicode character message. (Marks of Lao or Hebrew typed after a
// Latin letter fault inside Wine's own glyph code, in any rich edit, nested or not: that is the
// platform's fault on valid text and stays out of this test.)
TEST(HostileControlSkins, NestedRichEditsTakeKeysAndMouseWithoutFaulting) {
  // Must come before the window below is built, as in the test above.
  Vellum::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  // The same skin as the nested rich edit case in the table above, kept alive here so it can be
  // driven by hand.
  testing_support::SkinLifeWindow window(
      L"<Window><RichEdit><RichEdit><MenuElement><Container><ListContainerElement>"
       L"<ListContainerElement/></ListContainerElement></Container></MenuElement></RichEdit>"
       L"</RichEdit></Window>");
  // A popup of 200 by 150 at the origin. The click grid below covers exactly this client area.
  ASSERT_NE(window.Create(nullptr, L"typed skin", WS_POPUP, 0, 0, 0, 200, 150), nullptr);
  HWND hwnd = window.GetHWND();
  window.ShowWindow(true, false);
  // Painting once before any input lays the controls out, so the clicks below land on positioned
  // controls.
  UpdateWindow(hwnd);
  // Mixed code points, including a space, a tab and a combining mark typed after other characters.
  // Each one is sent both as WM_CHAR and as WM_UNICHAR.
  const WPARAM characters[] = {L'a', 0x0e81, 0x4e2d, L' ', L'\t', 0x0301, L'7'};
  // Navigation and editing keys. VK_TAB can move the focus, so later clicks and keys may reach a
  // different control.
  const WPARAM keys[] = {VK_RETURN, VK_LEFT, VK_BACK, VK_DELETE, VK_HOME, VK_END, VK_TAB};
  // y runs 5, 25, … 145 (8 rows) and x runs 5, 45, … 165 (5 columns), giving 40 points. Each point
  // gets 3 mouse messages plus 7 characters and 7 keys sent as pairs, 31 messages in all.
  for (int y = 5; y < 150; y += 20) {
    for (int x = 5; x < 200; x += 40) {
      const LPARAM point = MAKELPARAM(x, y);
      SendMessageW(hwnd, WM_MOUSEMOVE, 0, point);
      SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
      SendMessageW(hwnd, WM_LBUTTONUP, 0, point);
      for (WPARAM ch : characters) {
        // An lParam of 1 is a repeat count of one with no other flags set.
        SendMessageW(hwnd, WM_CHAR, ch, 1);
        SendMessageW(hwnd, WM_UNICHAR, ch, 1);
      }
      for (WPARAM key : keys) {
        SendMessageW(hwnd, WM_KEYDOWN, key, 1);
        // 0xC0000001 sets the previous-state and transition bits with a repeat count of one, as a
        // real key release carries.
        SendMessageW(hwnd, WM_KEYUP, key, 0xC0000001);
      }
    }
  }
  // A full repaint after the input makes painting run over whatever text, caret and focus state
  // the input left behind.
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  DestroyWindow(hwnd);
  // Pumping after destruction dispatches the messages and timers posted during teardown before the
  // test ends.
  testing_support::PumpFor(20);
}

}  // namespace
