#pragma once
// The lesson score reference editor: the passage of a library score that a question uses (first
// and last bar, optionally trimmed to positions inside them, picked on the staff) and the role
// of each voice: evaluated, accompanying or not included. It shows and plays the passage, says
// per voice why it cannot be evaluated, and enables the window's OK button only for a reference a
// question can use. Every change is written into the reference at once; the tone-library window
// decides whether it survives.

#include "foundation/uBasicDef.h"
#include "foundation/uOSCommon_Notify.h"
#include "library/uLessonScoreRefs.h"
#include "theory/uNote.h"

#include <QWidget>

#include <memory>

class QFrame;
class QGridLayout;
class QLabel;
class tCtrlSkinBtnIcon;
class tCtrlStepperCustom;
class tCtrlSwitch;
class tInstStaff;
class tMngrStandalone;
class tVoiceListStaff;

class tToneLibScoreRefEditFrame : public QWidget
{
  Q_OBJECT
public:
  static constexpr int cDesignedTopBarHeight = 227;
  static constexpr int cGridTop = 116;
  static constexpr int cRowHeight = 25;
  static constexpr int cMaxVoiceRows = 8;
  // Role types of the three buttons of a voice row.
  static constexpr int cRoleEvaluated = 0;
  static constexpr int cRoleAccompanying = 1;
  static constexpr int cRoleNotIncluded = 2;

  static tToneLibScoreRefEditFrame* CheckCreate();
  static tToneLibScoreRefEditFrame* Instance();
  static void FreeInstance();

  // Fills the editor for one reference; aOkButton is the window's OK (enabled only for a usable
  // reference). aPlaybackTempo below 1: the score's own tempo.
  void PrepareToShow(tScoreRefConfigSet aScoreRefConfig, tLessonScoreReference* aScoreRef, int aPlaybackTempo,
                     QWidget* aOkButton);
  // The window's OK: the passage applied once more as the question will take it.
  void OnOkClick();
  // Hides the editor and stops a playback; play cursor and event list off.
  void EndOfShow();

  // ---- handlers ----
  void Stepper_PositionChanged(tSender aSender);
  void Switch_TrimSelectionSwitch();
  void Button_TrimSelectionEditClick();
  void Button_TrimSelectionPreviewClick();
  void Button_PlayClick();
  void Button_RewindClick();
  void VoiceRoleTypeChanged(QObject* aSender, int aRoleType);
  void PlayerNotification(int32_t aTimeStamp, int32_t aBarNum, int32_t aBeatsInBar, int32_t aCurrentBeat);
  // The staff's pick of a note inside the shown passage while trim editing is active.
  void SubBarPositionChanged(QObject* aSender, const tNotePosition& aPosition);

  // The button of a voice and role type, nullptr (reported) when missing.
  tCtrlSkinBtnIcon* GetVoiceRoleTypeControl(int aVoiceIndex, int aRoleType) const;
  QLabel* GetVoiceCommentLabel(int aVoiceIndex) const;
  // Trim editing: the switch on, edit mode, and more than one bar.
  bool TrimEditingActive() const;
  bool IsPlaying() const;
  int VoiceCount() const { return fVoiceCount; }
  bool TrimSelectionEditMode() const { return fTrimSelectionEditMode; }
  const tNotePosition& TrimSelectionPositionStart() const { return fTrimSelectionPositionStart; }
  const tNotePosition& TrimSelectionPositionEnd() const { return fTrimSelectionPositionEnd; }
  tVoiceListStaff* VoiceList() const { return fVoiceList.get(); }
  tLessonScoreReference* ScoreRef() const { return fScoreRef; }

  QWidget* Layout_TopBar = nullptr;
  QFrame* Rectangle_TopBar = nullptr;
  QLabel* Label_QuestionBasedOn = nullptr;
  QLabel* Label_ScoreTitle = nullptr;
  QFrame* Rectangle_Config = nullptr;
  QLabel* Label_IncludedBars = nullptr;
  tCtrlStepperCustom* Stepper_StartBarNum = nullptr;
  tCtrlStepperCustom* Stepper_EndBarNum = nullptr;
  QLabel* Label_SelectedBars = nullptr;
  tCtrlSwitch* Switch_TrimSelection = nullptr;
  QLabel* Label_TrimSelection = nullptr;
  tCtrlSkinBtnIcon* Button_TrimSelectionEdit = nullptr;
  tCtrlSkinBtnIcon* Button_TrimSelectionPreview = nullptr;
  tCtrlSkinBtnIcon* Button_Rewind = nullptr;
  tCtrlSkinBtnIcon* Button_Play = nullptr;
  QFrame* Rectangle_ConfigVoices = nullptr;
  QLabel* Label_Voice = nullptr;
  QLabel* Label_Role = nullptr;
  QLabel* Label_Comment = nullptr;
  QLabel* Label_IncludedVoices = nullptr;
  QWidget* Grid_Included = nullptr;
  QGridLayout* Grid_IncludedLayout = nullptr;
  tInstStaff* Staff = nullptr;
  tMngrStandalone* MngrStandalone = nullptr;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  tToneLibScoreRefEditFrame();
  ~tToneLibScoreRefEditFrame() override;
  void LanguageChanged(tSender aSender);
  void GUINotify(tSender aSender, tGUINotifyEventType aEventType);
  void LayoutConfig();
  void BuildVoiceRows();
  void CreateVoiceRoleTypeControl(int aVoiceIndex, int aRoleType);
  void UpdateRoleButtons(int aVoiceIndex);
  void SetTrimSelectionEditMode(bool aEditMode);
  // Buttons, the staff's pick event and the passage after a change of switch, mode or bars.
  void UpdateTrimState();
  void UpdateSelectedBarsLabel();
  void StorePositions(bool aUpdate);
  void UpdateVoicelist(bool aReset);
  void UpdateVoiceComments();
  void UpdateOkButton();
  void StopPlayback();
  void EndOfPlayback();
  int32_t BarLength() const;

  tLessonScoreReference* fScoreRef = nullptr;
  tScoreRefConfigSet fScoreRefConfig;
  std::unique_ptr<tVoiceListStaff> fVoiceList;
  int fVoiceCount = 0;
  bool fIsUpdating = false;
  int fBarPlaying = -1;
  int fPlayBackTempo = -1;
  QWidget* fOkButton = nullptr;
  bool fTrimSelectionEditMode = false;
  tNotePosition fTrimSelectionPositionMin;
  tNotePosition fTrimSelectionPositionMax;
  tNotePosition fTrimSelectionPositionStart;
  tNotePosition fTrimSelectionPositionEnd;
  bool fPlayerNotificationSet = false;
};
