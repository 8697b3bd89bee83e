#pragma once
// The library score viewer: one score of the score library on a staff, played with a play
// cursor, with its title, composer, category, tempo, mode and swing editable. The notes are not
// edited. The viewer shows a copy of the score's music; the score itself changes only through
// UpdateScore, which the score-library panel calls after OK when FinishedShow reported a change.

#include "foundation/uBasicDef.h"
#include "foundation/uOSCommon_Notify.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class tCtrlComboBox;
class tCtrlSkinBtnIcon;
class tCtrlStepper;
class tCtrlSwitch;
class tInstStaff;
class tLibScore;
class tMngrStandalone;
class tVoiceListStaff;

class tToneLibScoreEditFrame : public QWidget
{
  Q_OBJECT
public:
  // The database's placeholder for an empty category or composer.
  static const QString cEmptyField;

  // Creates the one viewer when it does not exist; returns it.
  static tToneLibScoreEditFrame* CheckCreate();
  static tToneLibScoreEditFrame* Instance();
  static void FreeInstance();

  // Fills the viewer for a score (the panel fills the category items first).
  void PrepareToShow(tLibScore* aScore);
  // Ends a showing; True when any field differs from the score.
  bool FinishedShow();
  // Writes the fields into the score (nothing goes to the database here).
  void UpdateScore();

  // ---- handlers ----
  void Button_PlayClick();
  void Button_RewindClick();
  void Stepper_TempoValueChanged();
  void Switch_Swing8Switch();
  // The MIDI player's notification: current beat -2 ends the playback.
  void PlayerNotification(int32_t aTimeStamp, int32_t aBarNum, int32_t aBeatsInBar, int32_t aCurrentBeat);

  bool IsPlaying() const;
  int BarPlaying() const { return fBarPlaying; }
  tVoiceListStaff* VoiceList() const { return fVoiceList.get(); }
  tLibScore* OrigScore() const { return fOrigScore; }

  QFrame* Rectangle_TopPanel = nullptr;
  QLabel* Label_Title = nullptr;
  QLineEdit* Edit_Title = nullptr;
  QLabel* Label_Composer = nullptr;
  QLineEdit* Edit_Composer = nullptr;
  QLabel* Label_Category = nullptr;
  QComboBox* ComboEdit_Category = nullptr;
  QLabel* Label_Tempo = nullptr;
  tCtrlStepper* Stepper_Tempo = nullptr;
  QLabel* Label_Modality = nullptr;
  tCtrlComboBox* Combo_Modality = nullptr;
  QLabel* Label_Swing8 = nullptr;
  tCtrlSwitch* Switch_Swing8 = nullptr;
  tCtrlSkinBtnIcon* Button_Rewind = nullptr;
  tCtrlSkinBtnIcon* Button_Play = nullptr;
  tInstStaff* Staff = nullptr;
  tMngrStandalone* MngrStandalone = nullptr;
  QLabel* Label_ScoreID = nullptr;
  QLineEdit* Edit_ScoreID = nullptr;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  tToneLibScoreEditFrame();
  ~tToneLibScoreEditFrame() override;
  void LanguageChanged(tSender aSender);
  void GUINotify(tSender aSender, tGUINotifyEventType aEventType);
  // Stops a playback: the player cleared with all notes off, the end handled.
  void StopPlayback();
  void EndOfPlayback();
  void LayoutTopPanel();

  bool fIsUpdating = false;
  std::unique_ptr<tVoiceListStaff> fVoiceList;
  int fBarPlaying = -1;
  tLibScore* fOrigScore = nullptr;
  bool fPlayerNotificationSet = false;
};
