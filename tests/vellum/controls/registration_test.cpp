// Every class name the controls library registers, created by name from skin XML. A family whose
// static registrar the linker dropped fails here: the builder skips an element nothing creates.

#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <string>

#include "tests/vellum/support/factory_names.h"
#include "vellum/core/manager/control.h"
#include "vellum/core/markup/control_factory.h"
#include "vellum/core/manager/paint_manager.h"
#include "vellum/core/markup/dialog_builder.h"

namespace {

// One row pairs a skin element with the class name its control must report; the two differ in
// places, e.g. "ListEx" must yield "XListUI" and "Loading" stays "Loading" with no suffix.
struct Registered {
  const wchar_t* element;
  const wchar_t* class_name;
};

// One row per class of every family in vellum/controls.
const Registered kRegistered[] = {
    {L"Progress", L"ProgressUI"},
    {L"Slider", L"SliderUI"},
    {L"Loading", L"Loading"},
    {L"ColorPalette", L"ColorPaletteUI"},
    {L"Edit", L"EditUI"},
    {L"HotKey", L"HotKeyUI"},
    {L"Text", L"TextUI"},
    {L"GifAnim", L"GifAnimUI"},
    {L"SequenceFrame", L"SequenceFrameUI"},
    {L"List", L"ListUI"},
    {L"ListLabelElement", L"ListLabelElementUI"},
    {L"ListTextElement", L"ListTextElementUI"},
    {L"ListContainerElement", L"ListContainerElementUI"},
    {L"ListHeader", L"ListHeaderUI"},
    {L"ListHeaderItem", L"ListHeaderItemUI"},
    {L"Combo", L"ComboUI"},
    {L"ComboBox", L"ComboBoxUI"},
    {L"RichEdit", L"RichEditUI"},
    {L"ListEx", L"XListUI"},
    {L"ListContainerHeaderItem", L"ListContainerHeaderItemUI"},
    {L"ListTextExtElement", L"ListTextExElementUI"},
    {L"TreeView", L"TreeViewUI"},
    {L"TreeNode", L"TreeNodeUI"},
    {L"Menu", L"MenuUI"},
    {L"MenuElement", L"MenuElementUI"},
    {L"DateTime", L"DateTimeUI"},
    {L"IPAddress", L"IPAddressUI"},
    {L"IPAddressEx", L"IPAddressExUI"},
    {L"ActiveX", L"ActiveXUI"},
    {L"WebBrowser", L"WebBrowserUI"},
    {L"Flash", L"FlashUI"},
    {L"AnimationTabLayout", L"AnimationTabLayoutUI"},
    {L"FadeButton", L"FadeButtonUI"},
    {L"RollText", L"RollTextUI"},
    {L"Ring", L"RingUI"},
    {L"GroupBox", L"GroupBoxUI"},
};

// Lowercases each wide character with towlower, e.g. "HotKey" becomes "hotkey", to give the second
// spelling the test builds.
std::wstring Lower(std::wstring text) {
  for (wchar_t& ch : text) ch = static_cast<wchar_t>(towlower(ch));
  return text;
}

// Each row is built twice, as written and lowercased, so the 36 rows make 72 builds, each through
// a fresh builder sharing the one manager.
TEST(ControlsRegistration, EveryFamilyClassIsCreatedFromSkinXml) {
  Vellum::CPaintManagerUI manager;
  for (const Registered& row : kRegistered) {
    // Element names compare ignoring case.
    for (const std::wstring& element : {std::wstring(row.element), Lower(row.element)}) {
      // The test expects Create to hand back the probe element's own control, not one for the
      // Window root around it.
      const std::wstring xml = L"<Window><" + element + L" name=\"probe\"/></Window>";
      Vellum::CSkinBuilder builder;
      Vellum::CControlUI* control = builder.Create(xml.c_str(), nullptr, nullptr, &manager);
      // ASSERT stops the test at the first element nothing created, since a null control has no
      // class or name to check.
      ASSERT_NE(control, nullptr) << testing::PrintToString(element);
      EXPECT_STREQ(control->GetClass(), row.class_name) << testing::PrintToString(element);
      EXPECT_EQ(control->GetName(), L"probe");
      // The test owns each built control and frees it before the next build.
      delete control;
    }
  }
}

TEST(ControlFactory, EveryClassOfTheFrameworkAndEveryAliasIsCreatedByName) {
  using testing_support::kFactoryNames;
  // Ties the table's length to the class count plus six aliases, so a class added without its row
  // stops the build.
  static_assert(sizeof(kFactoryNames) / sizeof(kFactoryNames[0]) == testing_support::kFactoryClassCount + 6,
                "48 classes and 6 aliases");
  Vellum::CControlFactory* factory = Vellum::CControlFactory::GetInstance();
  for (const testing_support::FactoryName& row : kFactoryNames) {
    Vellum::CControlUI* control = factory->CreateControl(row.name);
    ASSERT_NE(control, nullptr) << testing::PrintToString(row.name);
    EXPECT_STREQ(control->GetClass(), row.class_name) << testing::PrintToString(row.name);
    // Freed at once, so no control outlives its row.
    delete control;
  }
  // An unknown name yields null rather than some default control, leaving nothing to delete.
  EXPECT_EQ(factory->CreateControl(L"CNoSuchControlUI"), nullptr);
}

}  // namespace
