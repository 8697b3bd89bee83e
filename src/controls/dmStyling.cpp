#include "controls/dmStyling.h"

#include <array>

std::unique_ptr<TDataModule_Styling> DataModule_Styling;

TDataModule_Styling& GetDataModuleStyling()
{
  if (!DataModule_Styling)
    DataModule_Styling = std::make_unique<TDataModule_Styling>();
  return *DataModule_Styling;
}

namespace {

// One preset: radius, then per state (normal, down, disabled, hover) the fill, the stroke and the
// text colour, then font size and text indents (left, top, right, bottom).
struct tPresetRow
{
  const char* Name;
  tSkinBtnHost TDataModule_Styling::*Member;
  double Radius;
  std::array<tBrush, 4> Fills;
  std::array<tStrokeBrush, 4> Strokes;
  std::array<tAlphaColor, 4> TextColors;
  double FontSize;
  QMarginsF Indent;
};

tBrush N()
{
  return tBrush::None();
}
tBrush S(tAlphaColor aColor)
{
  return tBrush::Solid(aColor);
}
tBrush G(tAlphaColor aTop, tAlphaColor aBottom)
{
  return tBrush::Gradient(aTop, aBottom);
}
// A gradient running from aBottom at the bottom to aTop at the top.
tBrush GUp(tAlphaColor aBottom, tAlphaColor aTop)
{
  return tBrush::Gradient(aTop, aBottom);
}
// An invisible stroke that still takes its width.
tStrokeBrush SN(double aThickness)
{
  return tStrokeBrush::None(aThickness);
}
tStrokeBrush SC(tAlphaColor aColor, double aThickness)
{
  return tStrokeBrush::Solid(aColor, aThickness);
}
// A stroke of thickness 0: neither paints nor shrinks the fill.
tStrokeBrush S0()
{
  return tStrokeBrush::Solid(0xFF000000, 0);
}

using M = TDataModule_Styling;

const std::array<tAlphaColor, 4> cTextTransparent{0xFFFFFFFF, 0xFF979797, 0xFF696969, 0xFFD2D2D2};
const std::array<tAlphaColor, 4> cTextTool{0xFFF0F0F0, 0xFF979797, 0xFF979797, 0xFFFFFFFF};
// The staff zoom buttons have no face at rest: their captions stand on the staff's light ground
// (normal, pressed, disabled, hover).
const std::array<tAlphaColor, 4> cTextZoom{0xFF505050, 0xFF000000, 0xFFA8A8A8, 0xFF202020};
const std::array<tAlphaColor, 4> cTextBlack{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
const std::array<tAlphaColor, 4> cTextWhite{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
// The home screen's view switch: white on blue and grey, black on the chosen half's orange.
const std::array<tAlphaColor, 4> cTextOnOrangeWhenDown{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF};
const std::array<tAlphaColor, 4> cTextStepper{0xFFDCDCDC, 0xFFFFFFFF, 0xFF5C5C5C, 0xFFFFFFFF};
const QMarginsF cIndent{4, 2, 4, 2};
const QMarginsF cIndentTool{2, 2, 4, 2};
const QMarginsF cIndentTile{4, 150, 4, 2};

const std::array<tPresetRow, 21>& PresetRows()
{
  static const std::array<tPresetRow, 21> rows = {{
      {"SkinBtnHost_Transparent",
       &M::SkinBtnHost_Transparent,
       6,
       {N(), N(), N(), N()},
       {SN(1), SN(1), SN(1), SN(1)},
       cTextTransparent,
       18,
       {32, 2, 4, 2}},
      // The tool buttons' face at rest: dark enough that the light caption reads on a white ground.
      {"SkinBtnHost_ToolButton",
       &M::SkinBtnHost_ToolButton,
       6,
       {S(0x96000000), N(), S(0x20000000), S(0xFF484848)},
       {SN(1), SN(1), SN(1), SN(1)},
       cTextTool,
       13,
       cIndentTool},
      {"SkinBtnHost_StaffZoom",
       &M::SkinBtnHost_StaffZoom,
       8,
       {N(), S(0xFF6CA4DF), N(), S(0x10000000)},
       {S0(), S0(), S0(), S0()},
       cTextZoom,
       15,
       cIndent},
      {"SkinBtnHost_Transparent_FS14",
       &M::SkinBtnHost_Transparent_FS14,
       6,
       {N(), N(), N(), N()},
       {SN(1), SN(1), SN(1), SN(1)},
       cTextTransparent,
       14,
       {32, 2, 4, 2}},
      {"SkinBtnHost_ExerciseContents_NoteToolbar",
       &M::SkinBtnHost_ExerciseContents_NoteToolbar,
       8,
       {S(0xE9EEEEE7), S(0xE95E75B9), S(0x10000000), S(0xFF6CA4DF)},
       {S0(), S0(), S0(), S0()},
       cTextBlack,
       15,
       cIndent},
      {"SkinBtnHost_ExerciseContents_MultipleChoice",
       &M::SkinBtnHost_ExerciseContents_MultipleChoice,
       3,
       {G(0xFF696969, 0xFF3D3D3D), G(0xFF494949, 0xFF2C2C2C), S(0xFF7F7F7F), G(0xFF6D6D6D, 0xFF1E1E1E)},
       {SC(0xFF232323, 2), SC(0xFF000000, 2), SC(0xFF000000, 2), SC(0xFF000000, 2)},
       cTextBlack,
       15,
       cIndent},
      {"SkinBtnHost_ExerciseContents_Purple",
       &M::SkinBtnHost_ExerciseContents_Purple,
       3,
       {GUp(0xFF501571, 0xFF9658CF), S(0xFF5D2D83), S(0xFF7F7F7F), GUp(0xFF5E1C94, 0xFFA263D6)},
       {SC(0xFF000000, 2), SC(0xFF000000, 2), SC(0xFF000000, 2), SC(0xFF000000, 2)},
       cTextBlack,
       15,
       cIndent},
      {"SkinBtnHost_Main_StaffZoom",
       &M::SkinBtnHost_Main_StaffZoom,
       8,
       {N(), S(0xFF6CA4DF), N(), S(0x10000000)},
       {S0(), S0(), S0(), S0()},
       cTextZoom,
       15,
       cIndent},
      {"SkinBtnHost_CourseEditLesson_Stepper",
       &M::SkinBtnHost_CourseEditLesson_Stepper,
       7,
       {S(0xFF000000), S(0xFF6200C4), S(0xFF000000), S(0xFF000000)},
       {SC(0xFFDCDCDC, 1.5), SC(0xFFFFFFFF, 1.5), SC(0xFF444444, 1), SC(0xFFFFFFFF, 1.5)},
       cTextStepper,
       12,
       cIndent},
      {"SkinBtnHost_ExerciseSettings_Stepper",
       &M::SkinBtnHost_ExerciseSettings_Stepper,
       7,
       {S(0xFF000000), S(0xFF6200C4), S(0xFF000000), S(0xFF000000)},
       {SC(0xFFDCDCDC, 1.5), SC(0xFFFFFFFF, 1.5), SC(0xFF444444, 1), SC(0xFFFFFFFF, 1.5)},
       cTextStepper,
       15,
       cIndent},
      // The chosen buttons of the setup screen in a deep gold: their white glyphs and texts read.
      {"SkinBtnHost_ExSetupMain",
       &M::SkinBtnHost_ExSetupMain,
       6,
       {S(0x32366252), S(0xFF8F6C1C), S(0x3C696969), S(0x32366252)},
       {SN(1), SN(1), SN(1), SC(0xFFFFFFFF, 1)},
       {0xFFFFFFFF, 0xFFFFFFFF, 0xFFC0C0C0, 0xFFFFFFFF},
       16,
       cIndent},
      {"SkinBtnHost_HomeScreen_Blue",
       &M::SkinBtnHost_HomeScreen_Blue,
       3,
       {S(0xFF1A3A81), S(0xFF19377C), G(0xFF000000, 0xFFFFFFFF), S(0xFF1E45A5)},
       {SC(0xFFD9D9D9, 1), SN(1), SN(1), SC(0xFFD9D9D9, 1)},
       cTextWhite,
       15,
       cIndentTile},
      {"SkinBtnHost_HomeScreen_Purple",
       &M::SkinBtnHost_HomeScreen_Purple,
       3,
       {S(0xFFA82682), S(0xFF9B2378), G(0xFF000000, 0xFFFFFFFF), S(0xFFC42A97)},
       {SC(0xFFD9D9D9, 1), SN(1), SN(1), SC(0xFFD9D9D9, 1)},
       cTextWhite,
       15,
       cIndentTile},
      // The orange and green tiles in deep tones, so that their white captions and pictures read
      // (4.5 : 1 or better at rest, pressed and hovered), as on the purple and blue tiles.
      {"SkinBtnHost_HomeScreen_Orange",
       &M::SkinBtnHost_HomeScreen_Orange,
       3,
       {S(0xFFB94E0E), S(0xFFA8470C), G(0xFF000000, 0xFFFFFFFF), S(0xFFC2530F)},
       {SC(0xFFD9D9D9, 1), SN(1), SN(1), SC(0xFFD9D9D9, 1)},
       cTextWhite,
       15,
       cIndentTile},
      {"SkinBtnHost_HomeScreen_OrangeDown",
       &M::SkinBtnHost_HomeScreen_OrangeDown,
       3,
       {S(0xFF1A3A81), S(0xFFFFA500), G(0xFF000000, 0xFFFFFFFF), S(0xFF737373)},
       {SN(1), SN(1), SN(1), SN(1)},
       cTextOnOrangeWhenDown,
       15,
       cIndent},
      {"SkinBtnHost_HomeScreen_Green",
       &M::SkinBtnHost_HomeScreen_Green,
       3,
       {S(0xFF4A7A00), S(0xFF436E00), G(0xFF000000, 0xFFFFFFFF), S(0xFF4F8200)},
       {SC(0xFFD9D9D9, 1), SN(1), SN(1), SC(0xFFD9D9D9, 1)},
       cTextWhite,
       15,
       cIndentTile},
      {"SkinBtnHost_Results_Navigation",
       &M::SkinBtnHost_Results_Navigation,
       9,
       {S(0xFF666666), G(0xFFD3D3D3, 0xFFFFFFFF), S(0xFF000000), S(0xFF666666)},
       {SN(1.5), SN(1), SN(1), SN(1)},
       {0xFFFFFFFF, 0xFF000000, 0xFFE5E5E5, 0xFFFFA500},
       12,
       {16, 1, 16, 2}},
      {"SkinBtnHost_ScoreRefEditor_TrimSwitch",
       &M::SkinBtnHost_ScoreRefEditor_TrimSwitch,
       6,
       {S(0xFF808080), S(0xFFFFA500), S(0x20000000), S(0xFFFF8C00)},
       {SN(1), SN(1), SN(1), SN(1)},
       cTextTool,
       13,
       cIndentTool},
      {"SkinBtnHost_ScoreRefEditor_TrimStepper",
       &M::SkinBtnHost_ScoreRefEditor_TrimStepper,
       10,
       {S(0xFF808080), S(0xFFFFA500), S(0x20000000), S(0xFFFF8C00)},
       {SC(0xFF808080, 1), SN(1), SN(1), SC(0xFFFF8C00, 1)},
       cTextTool,
       13,
       cIndentTool},
      {"SkinBtnHost_ScoreRefEditor_VoiceRole",
       &M::SkinBtnHost_ScoreRefEditor_VoiceRole,
       6,
       {S(0xFF808080), S(0xFF4169E1), S(0x20000000), S(0xFF0000CD)},
       {SN(1), SN(1), SN(1), SN(1)},
       cTextTool,
       13,
       cIndentTool},
      {"SkinBtnHost_ScoreRefEditor_PlayCursor",
       &M::SkinBtnHost_ScoreRefEditor_PlayCursor,
       6,
       {S(0xFF808080), N(), S(0x20000000), S(0xFF484848)},
       {SN(1), SN(1), SN(1), SN(1)},
       cTextTool,
       13,
       cIndentTool},
  }};
  return rows;
}

}  // namespace

TDataModule_Styling::TDataModule_Styling()
{
  for (const tPresetRow& row : PresetRows()) {
    tSkinBtnHost& host = this->*row.Member;
    host.SetXRadius(row.Radius);
    host.SetYRadius(row.Radius);
    for (int i = 0; i < EnumCount<tSkinState>(); ++i) {
      const auto state = EnumFromOrd<tSkinState>(i);
      host.GetStateFill(state) = row.Fills[size_t(i)];
      host.GetStateStroke(state) = row.Strokes[size_t(i)];
      host.TextSettings()->SetStateColor(state, row.TextColors[size_t(i)]);
    }
    tSBTextSettings& text = *host.TextSettings();
    text.SetHorizAlign(tTextAlign::taCenter);
    text.SetVertAlign(tTextAlign::taCenter);
    text.SetFontSize(row.FontSize);
    text.SetTextRectIndent(row.Indent);
  }

  // Normal, down, disabled, hover: the enabled captions read at well above 4.5 : 1 on the dark
  // faces and the bar's panel; the disabled one is plainly dimmer.
  const std::array<tAlphaColor, 4> ctrlBtnText{0xFFEDEDED, 0xFFD0D0D0, 0xFF6C6C6C, 0xFFFFFFFF};
  for (int i = 0; i < EnumCount<tSkinState>(); ++i)
    SBTextSettings_CtrlBtnHost.SetStateColor(EnumFromOrd<tSkinState>(i), ctrlBtnText[size_t(i)]);
  SBTextSettings_CtrlBtnHost.SetHorizAlign(tTextAlign::taCenter);
  SBTextSettings_CtrlBtnHost.SetVertAlign(tTextAlign::taTrailing);
  SBTextSettings_CtrlBtnHost.SetFontSize(10);
  SBTextSettings_CtrlBtnHost.SetTextRectIndent(cIndent);
}

tSkinBtnHost* TDataModule_Styling::FindSkinBtnHost(const QString& aName)
{
  for (const tPresetRow& row : PresetRows())
    if (aName == QLatin1String(row.Name))
      return &(this->*row.Member);
  return nullptr;
}

QString TDataModule_Styling::StyleSheet(const QString& aStyleLookup)
{
  // The stepper's plain buttons: dark halves of one pill around the value field.
  static const QString cStepperButton = QStringLiteral(
      "QPushButton { background-color: #3A3A3A; color: #FFFFFF; border: none; font-size: 16px; padding: 0px; %1 }"
      "QPushButton:hover { background-color: #505050; }"
      "QPushButton:pressed { background-color: #A9A9A9; color: #000000; }"
      "QPushButton:disabled { background-color: #2A2A2A; color: #707070; }");
  if (aStyleLookup == QLatin1String("stepperbuttonleft"))
    return cStepperButton.arg(QStringLiteral("border-top-left-radius: 4px; border-bottom-left-radius: 4px;"));
  if (aStyleLookup == QLatin1String("stepperbuttonright"))
    return cStepperButton.arg(QStringLiteral("border-top-right-radius: 4px; border-bottom-right-radius: 4px;"));
  // A section title of a transparent list: no background, grey text.
  if (aStyleLookup == QLatin1String("ListBoxItemTranspHeaderStyle"))
    return QStringLiteral("background: transparent; color: #A0A0A0;");
  // A large entry of a transparent list with a thin line at its bottom.
  if (aStyleLookup == QLatin1String("ListBoxItemTranspBottomDetailStyle"))
    return QStringLiteral("background: transparent; color: #FFFFFF; border-bottom: 1px solid #333333;");
  // The rows of the white lists of the preferences: headers, sub-headers and footers, rows that
  // only carry controls, and master entries with a detail line.
  if (aStyleLookup == QLatin1String("ListBoxItemHeaderWhiteStyle") ||
      aStyleLookup == QLatin1String("ListBoxItemFooterWhiteStyle") ||
      aStyleLookup == QLatin1String("ListBoxItemTransparentStyle"))
    return QStringLiteral("background: transparent; color: #6E6E6E;");
  if (aStyleLookup == QLatin1String("ListBoxItemSubHeaderWhiteStyle"))
    return QStringLiteral("background: #FFF4F4F4; color: #202020;");
  if (aStyleLookup == QLatin1String("ListBoxItemBottomDetailCustomStyle"))
    return QStringLiteral("background: transparent; color: #202020;");
  if (aStyleLookup == QLatin1String("transparentlistboxstyle"))
    return QStringLiteral("QListWidget { background: transparent; border: none; outline: none; }"
                          "QListWidget::item, QListWidget::item:selected, QListWidget::item:hover,"
                          " QListWidget::item:focus { background: transparent; border: none; }");
  // The scroll bars of every screen: no track and no arrows, a slim rounded handle (%1, edged
  // %2), %3 under the mouse.
  static const QString cSlimScrollBar = QStringLiteral(
      "QScrollBar:vertical { background: transparent; border: none; width: 12px; margin: 2px 2px 2px 0px; }"
      "QScrollBar:horizontal { background: transparent; border: none; height: 12px; margin: 0px 2px 2px 2px; }"
      "QScrollBar::handle { background: %1; border: %2; border-radius: 5px; }"
      "QScrollBar::handle:vertical { min-height: 28px; }"
      "QScrollBar::handle:horizontal { min-width: 28px; }"
      "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %3; }"
      "QScrollBar::add-line, QScrollBar::sub-line { border: none; background: none; width: 0px; height: 0px; }"
      "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }");
  // The program's look: translucent white edged in translucent black, so that it reads on the dark
  // screens (by its fill, 3 : 1 or more up to the mid grey of the results list) and on the light
  // panels (by its edge) alike; brighter under the mouse.
  if (aStyleLookup == QLatin1String("scrollbarstyle"))
    return cSlimScrollBar.arg(QStringLiteral("rgba(255, 255, 255, 160)"),
                              QStringLiteral("1px solid rgba(0, 0, 0, 120)"),
                              QStringLiteral("rgba(255, 255, 255, 200)"));
  // The staff's scroll bar on its paper (#F3F0E8): the same slim bar with a warm grey handle that
  // stands out from the paper at 3.5 : 1 (the translucent white one did at 1.06 : 1); darker under
  // the mouse.
  if (aStyleLookup == QLatin1String("paperscrollbarstyle"))
    return cSlimScrollBar.arg(QStringLiteral("#857D6E"), QStringLiteral("none"), QStringLiteral("#6B6355"));
  // The scroll bars of the light windows and panels (music library, course editor, preferences): a
  // light track and a grey handle that stands out from it at 3 : 1 or more (the platform's
  // near-white handle on its light grey track reached 1.2 : 1); darker under the mouse.
  if (aStyleLookup == QLatin1String("lightscrollbarstyle"))
    return QStringLiteral(
        "QScrollBar:vertical { background: #EDEDED; border: none; width: 14px; margin: 0px; }"
        "QScrollBar:horizontal { background: #EDEDED; border: none; height: 14px; margin: 0px; }"
        "QScrollBar::handle { background: #767676; border: none; border-radius: 4px; margin: 3px; }"
        "QScrollBar::handle:vertical { min-height: 28px; }"
        "QScrollBar::handle:horizontal { min-width: 28px; }"
        "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: #575757; }"
        "QScrollBar::add-line, QScrollBar::sub-line { border: none; background: none; width: 0px; height: 0px; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
  // The two looks of the program's plain action buttons: orange for the suggested action, blue
  // for the others. White does not read on the orange (2.5 : 1); a near-black caption does at rest,
  // hovered and pressed (4.5 : 1 or better).
  if (aStyleLookup == QLatin1String("ButtonOrangeStyle"))
    return QStringLiteral(
        "QPushButton { background-color: #F08A24; color: #181818; border: none; border-radius: 6px; padding: 2px 8px; }"
        "QPushButton:hover { background-color: #F59A3C; }"
        "QPushButton:pressed { background-color: #C86F16; }"
        "QPushButton:disabled { background-color: #5A4634; color: #A0A0A0; }");
  if (aStyleLookup == QLatin1String("ButtonBlueStyle"))
    return QStringLiteral(
        "QPushButton { background-color: #2F6FD0; color: #FFFFFF; border: none; border-radius: 6px; padding: 2px 8px; }"
        "QPushButton:hover { background-color: #4381E0; }"
        "QPushButton:pressed { background-color: #2459A8; }"
        "QPushButton:disabled { background-color: #34465E; color: #A0A0A0; }");
  return {};
}
