/*
 * Pairs a name with a class-name string for every control class of the framework, in one constexpr
 * table that tests walk to create each control by name. The 48 class entries come first and the
 * six layout aliases follow. A loop over the first kFactoryClassCount entries reaches only real
 * classes, and the rest map alias names to class names already listed.
 */
#pragma once

// Every class name of the framework, core and families, as the control factory knows it, then the
// short aliases of the layouts: a program that links the controls library can create each by name.

namespace testing_support {

// Both members point to string literals, so every entry stays valid for the whole run of the
// program.
struct FactoryName {
  const wchar_t* name;
  // This is not always name without its leading C: CListExUI pairs with XListUI and CLoadingUI
  // with Loading, so tests must read this field rather than derive it. An alias repeats its
  // class's value, as CVBoxUI and CVerticalLayoutUI both give VerticalLayoutUI.
  const wchar_t* class_name;
};

// Being inline constexpr, this is one array shared by every file that includes the header. Its 54
// entries are 48 classes then 6 aliases, matching kFactoryClassCount.
inline constexpr FactoryName kFactoryNames[] = {
    {L"CControlUI", L"ControlUI"},
    {L"CContainerUI", L"ContainerUI"},
    {L"CButtonUI", L"ButtonUI"},
    {L"CComboUI", L"ComboUI"},
    {L"CComboBoxUI", L"ComboBoxUI"},
    {L"CDateTimeUI", L"DateTimeUI"},
    {L"CEditUI", L"EditUI"},
    {L"CActiveXUI", L"ActiveXUI"},
    {L"CFlashUI", L"FlashUI"},
    {L"CGifAnimUI", L"GifAnimUI"},
    {L"CSequenceFrameUI", L"SequenceFrameUI"},
    {L"CGroupBoxUI", L"GroupBoxUI"},
    {L"CIPAddressUI", L"IPAddressUI"},
    {L"CIPAddressExUI", L"IPAddressExUI"},
    {L"CLabelUI", L"LabelUI"},
    {L"CListUI", L"ListUI"},
    {L"CListHeaderUI", L"ListHeaderUI"},
    {L"CListHeaderItemUI", L"ListHeaderItemUI"},
    {L"CListLabelElementUI", L"ListLabelElementUI"},
    {L"CListTextElementUI", L"ListTextElementUI"},
    {L"CListContainerElementUI", L"ListContainerElementUI"},
    {L"CMenuUI", L"MenuUI"},
    {L"CMenuElementUI", L"MenuElementUI"},
    {L"COptionUI", L"OptionUI"},
    {L"CCheckBoxUI", L"CheckBoxUI"},
    {L"CProgressUI", L"ProgressUI"},
    {L"CRichEditUI", L"RichEditUI"},
    {L"CScrollBarUI", L"ScrollBarUI"},
    {L"CSliderUI", L"SliderUI"},
    {L"CTextUI", L"TextUI"},
    {L"CTreeNodeUI", L"TreeNodeUI"},
    {L"CTreeViewUI", L"TreeViewUI"},
    {L"CWebBrowserUI", L"WebBrowserUI"},
    {L"CAnimationTabLayoutUI", L"AnimationTabLayoutUI"},
    {L"CChildLayoutUI", L"ChildLayoutUI"},
    {L"CHorizontalLayoutUI", L"HorizontalLayoutUI"},
    {L"CTabLayoutUI", L"TabLayoutUI"},
    {L"CTileLayoutUI", L"TileLayoutUI"},
    {L"CVerticalLayoutUI", L"VerticalLayoutUI"},
    {L"CRollTextUI", L"RollTextUI"},
    {L"CColorPaletteUI", L"ColorPaletteUI"},
    {L"CListExUI", L"XListUI"},
    {L"CListContainerHeaderItemUI", L"ListContainerHeaderItemUI"},
    {L"CListTextExtElementUI", L"ListTextExElementUI"},
    {L"CHotKeyUI", L"HotKeyUI"},
    {L"CFadeButtonUI", L"FadeButtonUI"},
    {L"CRingUI", L"RingUI"},
    {L"CLoadingUI", L"Loading"},
    // The aliases.
    {L"CBoxUI", L"ContainerUI"},
    {L"CHBoxUI", L"HorizontalLayoutUI"},
    {L"CVBoxUI", L"VerticalLayoutUI"},
    {L"CTabBoxUI", L"TabLayoutUI"},
    {L"CTileBoxUI", L"TileLayoutUI"},
    {L"CChildBoxUI", L"ChildLayoutUI"},
};

// The 48 classes come first; the aliases follow them.
inline constexpr int kFactoryClassCount = 48;

}  // namespace testing_support
