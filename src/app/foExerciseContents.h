#pragma once
// The exercise screen: everything a running exercise shows and is answered with. The form itself
// is never shown; its Layout_Main is re-parented into the main window. The controls are stacked
// by tScreenElements in the order the selected exercise's GUI state gives.

#include "app/uScreenElements.h"
#include "foundation/uOSCommon_Notify.h"
#include "kernel/uKorKernel.h"

#include <QWidget>

#include <memory>

class QAction;
class tCtrlBackground;
class tCtrlBtnHost;
class tCtrlClap;
class tCtrlImage;
class tCtrlImitationBars;
class tCtrlMicrophone;
class tCtrlQuestionProgress;
class tExGuiState;
class tInstAudioInput;
class tInstChordQuality;
class tInstGuitar;
class tInstMidiInput;
class tInstMultipleChoice;
class tInstPiano;
class tInstSolfege;
class tInstStaff;
class tInstToneLadder;
class tInstToneNames;

class tExerciseContentsForm : public QWidget, public iExerciseScreen
{
public:
  // Builds the components and installs the form as the kernel's exercise screen.
  explicit tExerciseContentsForm(QWidget* aParent = nullptr);
  // Removes the form as the kernel's exercise screen.
  ~tExerciseContentsForm() override;

  QWidget* Layout_Main = nullptr;
  tCtrlBackground* CtrlBackground = nullptr;
  tInstStaff* Staff = nullptr;
  tInstPiano* Piano = nullptr;
  tInstGuitar* Guitar = nullptr;
  tInstSolfege* SolfegeKeyboard = nullptr;
  tInstMultipleChoice* MultipleChoice = nullptr;
  tInstChordQuality* ChordQuality = nullptr;
  tInstToneNames* InstToneNames = nullptr;
  tInstToneLadder* InstToneLadder = nullptr;
  tCtrlBtnHost* ControlButtons = nullptr;
  tCtrlImitationBars* CtrlImitationBars = nullptr;
  tCtrlClap* CtrlClap = nullptr;
  tCtrlMicrophone* CtrlMicrophone = nullptr;
  tCtrlQuestionProgress* QuestionProgress = nullptr;
  tCtrlImage* QuestionMark = nullptr;
  tInstAudioInput* AudioInput = nullptr;
  tInstMidiInput* MidiInput = nullptr;
  QAction* Action_PlayTonic = nullptr;
  QAction* Action_Undo = nullptr;

  tScreenElements& ScreenElements() const { return *fScreenElements; }

  // Shows the state's visible elements and lays the screen out, in one update of Layout_Main.
  void ApplyVisibleInstruments(const tExGuiState& aState);
  // The GUI state the layout follows: the kernel's selected exercise's; nullptr without one.
  tExGuiState* SelectedGuiState() const;

  // ---- iExerciseScreen ----
  void SetActionPlayTonicVisible(bool aVisible) override;
  void SetActionUndoVisible(bool aVisible, bool aEnabled) override;
  void SetLayoutMainVisible(bool aVisible) override;
  void AudioInData(const tArrayOfPitchData& aPitchList) override;
  void MidiInData(tMidiData aMidiData) override;
  void SetMidiInputEnabled(bool aEnabled) override;
  void MicrophoneDoClapDetected() override;
  void SetMicrophoneClapMode(bool aClapMode) override;
  void SetMicrophoneLocked(bool aLocked) override;
  void ExecuteControlButton(int aIndex) override;
  void StopPlaying() override;
  bool ClapPadVisible() const override;
  void UpdateFromSettings() override {}
  void UpdateGUIfromProfiles() override {}
  void UpdateClapIsAudible() override {}

  // An explicit state for the layout (tests, previews); nullptr: the selected exercise's.
  void SetGuiStateOverride(tExGuiState* aState) { fGuiStateOverride = aState; }

  // One GUI property of the selected exercise changed: its value goes to the control concerned.
  void DoExcGuiPropertyChanged(tExcGuiProperties* aSender, tExcGuiProperty aProperty);
  // -1: the clap pad (when visible); 0..3: that control button.
  void SetButtonFocus(int aIndex);

  // The texts of the bar lights, the instruments' captions and the actions.
  void LoadLanguage(tSender aSender);
  // After a login and a change of the preferences: the user's settings reach the screen.
  void UpdateFromUserSettings(tSender aSender, tGUINotifyEventType aEventType);

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  void Layout_MainResize();

  std::unique_ptr<tScreenElements> fScreenElements;
  tExGuiState* fGuiStateOverride = nullptr;
  bool fMidiInputEnabled = false;
  bool fLastShowFocusEffect = true;
};
