#pragma once
// The program's look presets for skinned buttons, one data module created once at start-up (after
// the main window, before the exercise screen) and kept until the end. Code reads the presets as
// fields; forms name them (FindSkinBtnHost). Also the abstract source of sub-images that the
// setup screen's choice lists take.

#include "controls/uCtrlSkinBtn.h"

#include <QImage>
#include <QString>

#include <memory>

class TDataModule_Styling
{
public:
  TDataModule_Styling();
  TDataModule_Styling(const TDataModule_Styling&) = delete;
  TDataModule_Styling& operator=(const TDataModule_Styling&) = delete;

  // The preset of that name; nullptr for an unknown name.
  tSkinBtnHost* FindSkinBtnHost(const QString& aName);
  // The Qt style sheet of a named look of the toolkit's own widgets ("stepperbuttonleft",
  // "stepperbuttonright", "ListBoxItemTranspHeaderStyle", "ListBoxItemTranspBottomDetailStyle",
  // "ButtonOrangeStyle", "ButtonBlueStyle", "scrollbarstyle", "lightscrollbarstyle",
  // "paperscrollbarstyle");
  // empty for an unknown name. Needs no instance.
  static QString StyleSheet(const QString& aStyleLookup);

  tSkinBtnHost SkinBtnHost_Transparent;
  tSkinBtnHost SkinBtnHost_ToolButton;
  tSkinBtnHost SkinBtnHost_StaffZoom;
  tSkinBtnHost SkinBtnHost_Transparent_FS14;
  tSkinBtnHost SkinBtnHost_ExerciseContents_NoteToolbar;
  tSkinBtnHost SkinBtnHost_ExerciseContents_MultipleChoice;
  tSkinBtnHost SkinBtnHost_ExerciseContents_Purple;
  tSkinBtnHost SkinBtnHost_Main_StaffZoom;
  tSkinBtnHost SkinBtnHost_CourseEditLesson_Stepper;
  tSkinBtnHost SkinBtnHost_ExerciseSettings_Stepper;
  tSkinBtnHost SkinBtnHost_ExSetupMain;
  tSkinBtnHost SkinBtnHost_HomeScreen_Blue;
  tSkinBtnHost SkinBtnHost_HomeScreen_Purple;
  tSkinBtnHost SkinBtnHost_HomeScreen_Orange;
  tSkinBtnHost SkinBtnHost_HomeScreen_OrangeDown;
  tSkinBtnHost SkinBtnHost_HomeScreen_Green;
  tSkinBtnHost SkinBtnHost_Results_Navigation;
  tSkinBtnHost SkinBtnHost_ScoreRefEditor_TrimSwitch;
  tSkinBtnHost SkinBtnHost_ScoreRefEditor_TrimStepper;
  tSkinBtnHost SkinBtnHost_ScoreRefEditor_VoiceRole;
  tSkinBtnHost SkinBtnHost_ScoreRefEditor_PlayCursor;

  // The captions of the exercise screen's control-button bar (the bar takes a copy): light text at
  // the bottom of each button, under the button's face, dimmed while the button is disabled.
  tSBTextSettings SBTextSettings_CtrlBtnHost;
};

// The program-wide warning colour of texts that say why something cannot be used (the score
// reference editor's voice comments).
inline constexpr tAlphaColor cStylingWarningColor = 0xFFFF8A65;

// The one instance; GetDataModuleStyling makes it on first use.
extern std::unique_ptr<TDataModule_Styling> DataModule_Styling;
// The one instance, made when there is none yet: every screen reaches the presets through it,
// whichever is created first.
TDataModule_Styling& GetDataModuleStyling();

// A source of sub-images: the bitmap at a row and column of an image sheet.
class tImageListBase
{
public:
  virtual ~tImageListBase() = default;
  virtual QImage GetSubImage(int aRow, int aColumn) = 0;

  int Width() const { return fWidth; }
  void SetWidth(int aValue) { fWidth = aValue; }
  int Height() const { return fHeight; }
  void SetHeight(int aValue) { fHeight = aValue; }
  double Scale() const { return fScale; }
  void SetScale(double aValue) { fScale = aValue; }

protected:
  int fWidth = 0;
  int fHeight = 0;
  double fScale = 1;
};
