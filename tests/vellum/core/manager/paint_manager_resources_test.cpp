// The paint manager's tables and window attributes, on message-only windows (no display needed).

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <memory>

#include "tests/vellum/support/paint_manager_test_tree.h"
#include "vellum/core/base/dpi_scaler.h"
#include "vellum/core/image/image_draw_info.h"
#include "vellum/core/manager/paint_manager.h"

namespace Vellum {
namespace {

using testing_support::ManagedWindow;

// Checks the paint manager's font, style, default-attribute, option-group, colour and image-draw
// tables, and the window attributes it scales by DPI. Each table exists per window and once more
// shared by every manager: lookups try the window's own table first and fall back to the shared
// one, and sharing is chosen per call or forced with SetForceSharedResources. The shared tables
// outlive the managers, so the fixture empties them after each test. Sizes are kept as written and
// scaled whenever SetDPI changes the scale, which also resizes an existing window and posts one
// notice.
LOGFONTW FontOf(HFONT font) {
  LOGFONTW info{};
  ::GetObjectW(font, sizeof(info), &info);
  return info;
}

class PaintManagerResources : public testing::Test {
 protected:
  void TearDown() override {
    // The shared tables outlive every manager: leave them empty for the next test.
    CPaintManagerUI cleaner;
    // A fresh manager's own tables are empty, so passing true clears what tests added to the
    // shared tables with AddFont's, AddStyle's or AddDefaultAttributeList's trailing true.
    cleaner.RemoveAllFonts(true);
    cleaner.RemoveAllImages(true);
    cleaner.RemoveAllStyle(true);
    cleaner.RemoveAllDefaultAttributeList(true);
  }
};

TEST_F(PaintManagerResources, FontIdsFallBackToTheDefaultFont) {
  ManagedWindow window;
  CPaintManagerUI& m = window.manager();
  TUIFontInfo* fallback = m.GetDefaultFontInfo();
  ASSERT_NE(fallback->handle, nullptr);
  EXPECT_GT(fallback->tm.tmHeight, 0) << "measured with the paint DC on first use";

  HFONT arial = m.AddFont(1, L"Arial", 14, true, false, false);
  ASSERT_NE(arial, nullptr);
  struct Case {
    int id;
    HFONT expected;
  };
  // Both the negative id and id 2, which was never added, give the default font; only id 1 is in a
  // table.
  const Case cases[] = {{-1, fallback->handle}, {1, arial}, {2, fallback->handle}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(m.GetFont(c.id), c.expected);
    EXPECT_EQ(m.GetFontInfo(c.id)->handle, c.expected);
  }
  const LOGFONTW logical = FontOf(arial);
  // The written size 14 is stored as a negative height, a character height rather than a cell
  // height, unscaled because this manager's DPI is never changed.
  EXPECT_EQ(logical.lfHeight, -14);
  EXPECT_EQ(logical.lfWeight, FW_BOLD);
  EXPECT_EQ(logical.lfCharSet, DEFAULT_CHARSET);

  EXPECT_EQ(m.GetFontInfo(arial)->size, 14);
  // This font is made outside the manager, so no table holds its handle.
  HFONT stranger = ::CreateFontW(-9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
  EXPECT_EQ(m.GetFontInfo(stranger), fallback) << "a handle of no table gives the default record";
  ::DeleteObject(stranger);

  EXPECT_EQ(m.GetFont(L"Arial", 14, true, false, false), arial);
  // A lookup by attributes must match the face's case and the bold flag exactly, or it finds
  // nothing.
  EXPECT_EQ(m.GetFont(L"arial", 14, true, false, false), nullptr) << "faces compare with case";
  EXPECT_EQ(m.GetFont(L"Arial", 14, false, false, false), nullptr);
}

TEST_F(PaintManagerResources, FontTablesWindowBeforeSharedAndReplacedById) {
  ManagedWindow window;
  CPaintManagerUI& m = window.manager();
  // The trailing true puts id 5 in the shared table.
  HFONT shared = m.AddFont(5, L"Arial", 10, false, false, false, true);
  EXPECT_EQ(m.GetFont(5), shared);
  HFONT own = m.AddFont(5, L"Arial", 11, false, false, false);
  EXPECT_EQ(m.GetFont(5), own) << "the window's table is asked first";
  // Adding an id the window's table already holds replaces that record: size 12 and underline now
  // come from it.
  HFONT replaced = m.AddFont(5, L"Arial", 12, false, true, false);
  EXPECT_EQ(m.GetFont(5), replaced);
  EXPECT_EQ(m.GetFontInfo(5)->size, 12);
  EXPECT_TRUE(m.GetFontInfo(5)->underline);
  // Without an argument only the window's own fonts are removed, which uncovers the shared font
  // with the same id.
  m.RemoveAllFonts();
  EXPECT_EQ(m.GetFont(5), shared);

  // A second window sees the shared font but not the first window's fonts.
  ManagedWindow other;
  EXPECT_EQ(other.manager().GetFont(5), shared);

  // Once sharing is forced, even an add without the shared flag lands in the shared table, so
  // another window finds it.
  m.SetForceSharedResources(true);
  HFONT forced = m.AddFont(6, L"Arial", 9, false, false, false);
  EXPECT_EQ(other.manager().GetFont(6), forced);
}

TEST_F(PaintManagerResources, FontFacesAreCutAndHeightsFollowTheScale) {
  ManagedWindow window;
  CPaintManagerUI& m = window.manager();
  // 144 DPI is 150 %, so the written 12 becomes 12 * 1.5 = 18, stored as -18.
  m.SetDPI(144);  // 150 %
  HFONT font = m.AddFont(3, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij", 12, false, false, true);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(FontOf(font).lfHeight, -18);
  EXPECT_TRUE(FontOf(font).lfItalic);
  EXPECT_EQ(m.GetFontInfo(3)->size, 12) << "the record keeps the size as written";
  // The 36-character face is cut to 31 characters, which fit the LOGFONTW face array of 32 with
  // its terminator.
  EXPECT_EQ(std::wstring(m.GetFontInfo(3)->face_name.GetData()).size(), 31u);

  m.SetDefaultFont(L"Arial", 10, true, false, false);
  TUIFontInfo* info = m.GetDefaultFontInfo();
  EXPECT_STREQ(info->face_name.GetData(), L"Arial");
  // The default font scales the same way: 10 * 1.5 = 15.
  EXPECT_EQ(FontOf(info->handle).lfHeight, -15);
  EXPECT_GT(info->tm.tmHeight, 0);

  // A new scale rebuilds every font from its written size.
  m.SetDPI(192);
  // At 192 DPI (200 %) the written sizes are scaled again from scratch: 12 * 2 = 24 and 10 * 2 =
  // 20, not 18 * 2.
  EXPECT_EQ(FontOf(m.GetFont(3)).lfHeight, -24);
  EXPECT_EQ(FontOf(m.GetDefaultFontInfo()->handle).lfHeight, -20);
}

TEST_F(PaintManagerResources, DefaultAttributeListsLastWinsAndStylesFirstWins) {
  ManagedWindow window;
  CPaintManagerUI& m = window.manager();
  m.AddDefaultAttributeList(L"Button", L"width=\"1\"");
  m.AddDefaultAttributeList(L"Button", L"width=\"2\"");
  // A second attribute list for the same class replaces the first, while a second style of the
  // same name, below, is ignored.
  EXPECT_STREQ(m.GetDefaultAttributeList(L"Button"), L"width=\"2\"");
  EXPECT_EQ(m.GetDefaultAttributeList(L"Label"), nullptr);

  m.AddStyle(L"big", L"height=\"40\"");
  m.AddStyle(L"big", L"height=\"50\"");
  EXPECT_STREQ(m.GetStyle(L"big"), L"height=\"40\"");
  EXPECT_EQ(m.GetStyle(L"small"), nullptr);

  m.AddStyle(L"wide", L"width=\"9\"", true);
  m.AddDefaultAttributeList(L"Label", L"text=\"shared\"", true);
  ManagedWindow other;
  EXPECT_STREQ(other.manager().GetStyle(L"wide"), L"width=\"9\"");
  EXPECT_STREQ(other.manager().GetDefaultAttributeList(L"Label"), L"text=\"shared\"");
  EXPECT_EQ(other.manager().GetStyle(L"big"), nullptr);

  // These removals leave the shared tables alone, so the shared "wide" style is still found.
  m.RemoveAllStyle();
  m.RemoveAllDefaultAttributeList();
  EXPECT_EQ(m.GetStyle(L"big"), nullptr);
  EXPECT_STREQ(m.GetStyle(L"wide"), L"width=\"9\"");
}

TEST_F(PaintManagerResources, OptionGroupsHoldEachControlOnce) {
  ManagedWindow window;
  CPaintManagerUI& m = window.manager();
  CControlUI a, b;
  EXPECT_TRUE(m.AddOptionGroup(L"g", &a));
  EXPECT_TRUE(m.AddOptionGroup(L"g", &b));
  // Adding a control already in the group is refused and leaves the group at two members.
  EXPECT_FALSE(m.AddOptionGroup(L"g", &a));
  ASSERT_NE(m.GetOptionGroup(L"g"), nullptr);
  EXPECT_EQ(m.GetOptionGroup(L"g")->GetSize(), 2);
  m.RemoveOptionGroup(L"g", &a);
  EXPECT_EQ(m.GetOptionGroup(L"g")->GetSize(), 1);
  m.RemoveOptionGroup(L"g", &b);
  EXPECT_EQ(m.GetOptionGroup(L"g"), nullptr) << "an emptied group goes away";
}

TEST_F(PaintManagerResources, SharedColoursReachWindowsThatKeptThem) {
  ManagedWindow first;
  ManagedWindow second;
  CPaintManagerUI& a = first.manager();
  CPaintManagerUI& b = second.manager();
  const DWORD original = a.GetDefaultFontColor();
  EXPECT_EQ(original, 0xFF000000u);
  EXPECT_EQ(a.GetDefaultDisabledColor(), 0xFFA7A6AAu);
  EXPECT_EQ(a.GetDefaultLinkFontColor(), 0xFF0000FFu);
  EXPECT_EQ(a.GetDefaultLinkHoverFontColor(), 0xFFD3215Fu);
  EXPECT_EQ(a.GetDefaultSelectedBkColor(), 0xFFBAE4FFu);

  b.SetDefaultFontColor(0xFF112233);  // the window's own colour
  a.SetDefaultFontColor(0xFF445566, true);
  // A's colour still equalled the old shared colour, so it follows the new one; b had its own
  // colour and keeps it.
  EXPECT_EQ(a.GetDefaultFontColor(), 0xFF445566u) << "still equal to the old shared colour";
  EXPECT_EQ(b.GetDefaultFontColor(), 0xFF112233u);
  ManagedWindow third;
  EXPECT_EQ(third.manager().GetDefaultFontColor(), 0xFF445566u) << "later windows copy the shared";
  // Puts the shared colour back, since it outlives this test.
  a.SetDefaultFontColor(original, true);
}

TEST_F(PaintManagerResources, DrawInfosAreCachedByImageAndModifyText) {
  ManagedWindow window;
  CPaintManagerUI& m = window.manager();
  EXPECT_EQ(m.GetDrawInfo(nullptr, nullptr), nullptr);
  // Null and empty texts both give no draw info instead of an empty record.
  EXPECT_EQ(m.GetDrawInfo(L"", L""), nullptr);

  TImageDrawInfo* plain = m.GetDrawInfo(L"file='a.png' dest='0,0,10,10'");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(m.GetDrawInfo(L"file='a.png' dest='0,0,10,10'"), plain);
  // The modify text is part of the cache key and overrides dest in its own record, leaving the
  // plain record's dest at 10.
  TImageDrawInfo* modified = m.GetDrawInfo(L"file='a.png' dest='0,0,10,10'", L"dest='1,1,5,5'");
  ASSERT_NE(modified, nullptr);
  EXPECT_NE(modified, plain);
  EXPECT_EQ(modified->dest.left, 1);
  EXPECT_EQ(modified->dest.right, 5);
  EXPECT_EQ(plain->dest.right, 10);
  EXPECT_STREQ(plain->name.GetData(), L"a.png");

  m.RemoveAllDrawInfos();
  TImageDrawInfo* again = m.GetDrawInfo(L"file='a.png' dest='0,0,10,10'");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->dest.right, 10);
}

TEST_F(PaintManagerResources, ScaledWindowAttributes) {
  ManagedWindow window;
  CPaintManagerUI& m = window.manager();
  m.SetSizeBox(RECT{4, 4, 4, 4});
  m.SetCaptionRect(RECT{0, 0, 0, 30});
  m.SetRoundCorner(6, 6);
  m.SetMinInfo(100, 80);
  m.SetMaxInfo(0, 500);
  // 192 DPI doubles every value set above: 4 to 8, 30 to 60, 6 to 12, 80 to 160, 500 to 1000.
  m.SetDPI(192);
  EXPECT_EQ(m.GetSizeBox().left, 8);
  EXPECT_EQ(m.GetCaptionRect().bottom, 60);
  EXPECT_EQ(m.GetRoundCorner().cx, 12);
  EXPECT_EQ(m.GetMinInfo().cy, 160);
  EXPECT_EQ(m.GetMaxInfo().cy, 1000);

  // WM_GETMINMAXINFO takes the sizes at the scale, and only where they are set.
  MINMAXINFO info{};
  // The 7s show which fields the handler leaves alone: the maximum width was set to 0, meaning
  // unset.
  info.ptMaxTrackSize = {7, 7};
  info.ptMaxSize = {7, 7};
  LRESULT result = 0;
  // The handler fills the structure but returns false, so the message still goes on to default
  // processing.
  EXPECT_FALSE(m.MessageHandler(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info), result));
  EXPECT_EQ(info.ptMinTrackSize.x, 200);
  EXPECT_EQ(info.ptMinTrackSize.y, 160);
  EXPECT_EQ(info.ptMaxTrackSize.x, 7);
  EXPECT_EQ(info.ptMaxTrackSize.y, 1000);
  EXPECT_EQ(info.ptMaxSize.y, 1000);

  // Above the minimum tracking size, which the window keeps to.
  m.SetInitSize(240, 180);
  EXPECT_EQ(m.GetInitSize().cx, 240);
  RECT rect{};
  ::GetWindowRect(window.hwnd(), &rect);
  EXPECT_EQ(rect.right - rect.left, 240) << "without a root the window takes the size";
  EXPECT_EQ(rect.bottom - rect.top, 180);
}

TEST_F(PaintManagerResources, SetDpiResizesTheWindowAndPostsOneNotice) {
  ManagedWindow window(true, 200, 100);
  CPaintManagerUI& m = window.manager();
  // Drains notices queued while the window was created, so the count below covers only this
  // SetDPI.
  window.TakeQueued(kDpiChangedMessage);
  m.SetDPI(144);
  EXPECT_EQ(m.GetDpiScaler()->GetScale(), 150);
  RECT rect{};
  ::GetWindowRect(window.hwnd(), &rect);
  // The 200 x 100 window is scaled by 150 % to 300 x 150.
  EXPECT_EQ(rect.right - rect.left, 300);
  EXPECT_EQ(rect.bottom - rect.top, 150);
  const std::vector<MSG> notices = window.TakeQueued(kDpiChangedMessage);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].message, static_cast<UINT>(WM_USER + 2));
}

// Before a window exists only the scale changes: nothing to move, no root to lay out, no notice.
TEST_F(PaintManagerResources, SetDpiBeforeTheWindowExistsChangesOnlyTheScale) {
  CPaintManagerUI m;
  m.AddFont(1, L"Arial", 10, false, false, false);
  m.SetDPI(192);
  EXPECT_EQ(m.GetDpiScaler()->GetScale(), 200);
  EXPECT_EQ(FontOf(m.GetFont(1)).lfHeight, -20);
  MSG msg;
  // No notice is posted because there is no window to resize.
  EXPECT_FALSE(::PeekMessageW(&msg, nullptr, kDpiChangedMessage, kDpiChangedMessage, PM_REMOVE));
  EXPECT_EQ(m.GetPaintWindow(), nullptr);
}

// Images and fonts live on after the manager that made them; GDI+ must outlive every manager.
TEST_F(PaintManagerResources, GdiplusOutlivesEveryManager) {
  { CPaintManagerUI first; }
  { CPaintManagerUI second; }
  // Both managers are gone; building and reading a GDI+ bitmap must still succeed.
  Gdiplus::Bitmap bitmap(4, 4, PixelFormat32bppARGB);
  EXPECT_EQ(bitmap.GetLastStatus(), Gdiplus::Ok);
  Gdiplus::Color color;
  EXPECT_EQ(bitmap.GetPixel(0, 0, &color), Gdiplus::Ok);
}

}  // namespace
}  // namespace Vellum
