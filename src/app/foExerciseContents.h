#pragma once
// The exercise screen: everything a running exercise shows and is answered with. The form itself
// is never shown; its Layout_Main is re-parented into the main window. The controls are stacked
// by tScreenElements in the order the selected exercise's GUI state gives.

#include "app/uScreenElements.h"
#include "foundation/uOSCommon_Notify.h"
#include "kernel/uKorKernel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class tCtrlBackground;
class tCtrlBtnHost;
class tCtrlClap;
class tCtrlImage;
class tCtrlImitationBars;
class tCtrlMicrophone;
class tCtrlQuestionProgress;
class tExcBase;
class tExGuiState;
class tImagesBackground;
class tImagesFrame;
class tImagesGuitar;
class tImagesPiano;
class tImagesStaff;
class tImagesTone;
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
class tMngrBase;
class tMngrClap;
class tMngrPitch;
class tMngrRhythmCorrection;
class tMngrTimedChordProg;
class tMngrTimedCursor;
class tMngrUntimedCursor;
class tNoteToolbar;
class tVMNoteToolbar;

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
  QLabel* Label_info2 = nullptr;
  // The first-use hints: one points at the control buttons, one at the exercise options.
  QWidget* Layout_InstructionsHere = nullptr;
  QLabel* Text_InstructionsHere = nullptr;
  QLabel* Image_Arrow = nullptr;
  QWidget* Layout_ExOptionsHere = nullptr;
  QLabel* Text_ExOptionsHere = nullptr;
  QLabel* Image_ExOptionsHere = nullptr;

  // The image sets the instruments paint with (owned by the form).
  tImagesFrame* ButtonImages = nullptr;
  tImagesBackground* ButtonBackground = nullptr;
  tImagesBackground* BackgroundImage = nullptr;
  tImagesTone* ToneImages = nullptr;
  tImagesGuitar* GuitarImages = nullptr;
  tImagesGuitar* GuitarImages2 = nullptr;
  tImagesPiano* PianoImages = nullptr;
  tImagesStaff* StaffImages = nullptr;

  // The seven answer-input managers (owned by the form).
  tMngrPitch* MngrPitch() const { return fMngrPitch.get(); }
  tMngrClap* MngrClap() const override { return fMngrClap.get(); }
  tMngrBase* MngrBase() const { return fMngrBase.get(); }
  tMngrTimedChordProg* MngrTimedChordProg() const { return fMngrTimedChordProg.get(); }
  tMngrUntimedCursor* MngrUntimedCursor() const { return fMngrUntimedCursor.get(); }
  tMngrTimedCursor* MngrTimedCursor() const { return fMngrTimedCursor.get(); }
  tMngrRhythmCorrection* MngrRhythmCorrection() const { return fMngrRhythmCorrection.get(); }
  tNoteToolbar* NoteToolbar() const { return fNoteToolbar.get(); }
  tVMNoteToolbar* VMNoteToolbar() const { return fVMNoteToolbar.get(); }

  tScreenElements& ScreenElements() const { return *fScreenElements; }

  // The start-up step that runs as the last step of the screen's creation (the program block
  // installs it; empty: none).
  static std::function<void()> fOnProjectFileAfterCreate;

  // Connects the manager aSenderExercise (a tExcBase) wants to the instruments and the exercise.
  void SetActiveManager(void* aSenderExercise);
  // The manager of a tManagerID ordinal; nullptr for none.
  tMngrBase* ManagerOfId(int aManagerId) const;

  // Shows the state's visible elements and lays the screen out, in one update of Layout_Main.
  void ApplyVisibleInstruments(const tExGuiState& aState);
  // The same for the selected exercise's state.
  void ApplyVisibleInstruments();
  // The GUI state the layout follows: the kernel's selected exercise's; nullptr without one.
  tExGuiState* SelectedGuiState() const;

  // ---- iExerciseScreen ----
  void SetActionPlayTonicVisible(bool aVisible) override;
  void SetActionUndoVisible(bool aVisible, bool aEnabled) override;
  void SetLayoutMainVisible(bool aVisible) override;
  void AudioInData(const tArrayOfPitchData& aPitchList) override;
  void MidiInData(tMidiData aMidiData) override;
  void SetMidiInputEnabled(bool aEnabled) override;
  bool MidiInputEnabled() const { return fMidiInputEnabled; }
  void MicrophoneDoClapDetected() override;
  void SetMicrophoneClapMode(bool aClapMode) override;
  void SetMicrophoneLocked(bool aLocked) override;
  void ExecuteControlButton(int aIndex) override;
  void StopPlaying() override;
  bool ClapPadVisible() const override;
  void UpdateFromSettings() override;
  void UpdateGUIfromProfiles() override;
  void UpdateClapIsAudible() override;
  // Visible elements from the selected exercise's permissions; recording and MIDI input follow.
  void UpdateWorkareaGUI() override;
  tInstStaff* ExerciseStaff() const override { return Staff; }
  tImagesStaff* ExerciseStaffImages() const override { return StaffImages; }
  tImagesTone* ExerciseToneImages() const override { return ToneImages; }
  tImagesBackground* ExerciseBackgroundImage() const override { return BackgroundImage; }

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
  // The clap pad's audible switch: the clap manager and the user's preference follow.
  void DoClapIsAudibleChanged(tSender aSender, bool aValue);
  // A click on the background or the bar lights claps (exercises with clap input, pad visible).
  void FormMouseDown(tSender aSender, Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint);
  void FormMouseUp(tSender aSender, Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint);
  // The selected exercise keeps the staff's zoom.
  void StaffZoomChanged(QObject* aSender, double aZoom);
  // A click on either first-use hint hides both.
  void Layout_InstructionsHereClick();
  // The "Start here" hint with its arrow's tip on the control button to be pressed first (the
  // focused one, else the first).
  void PlaceInstructionsHint();
  // How far the instructions' arrow moves sideways (its tip staying on aButton, the button it ends
  // on) so that it runs through no word or icon of what it passes over; 0 where none is in the way.
  int ClearInstructionsArrowShift(const QRect& aButton) const;
  // The control the options hint points at: the main window's exercise options button, above
  // the screen (without one, the screen's top right corner, where that button stands).
  void SetExOptionsHintTarget(QWidget* aButton);
  // The options hint with its arrow's tip on the options button's icon: the arrow runs up the lane
  // between the controls below the button and the screen's edge, past the question progress's
  // cells (which end short of it while it shows), its text stands left of its tail where the staff
  // shows nothing but its lines (see the definition).
  void PlaceExOptionsHint();
  // Lays the screen out for the selected exercise (nothing without one).
  void UpdateLayout();
  // The answer instruments (buttons, keyboards, fretboard) have given their room to the staff
  // while the evaluation of a wrong answer shows both answers there (see ShowEvaluationOnStaff).
  bool StaffHasAnswerInstrumentsRoom() const { return fStaffHasAnswerInstrumentsRoom; }

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  // Layout_Main fills the form while the form holds it.
  void resizeEvent(QResizeEvent* aEvent) override;

private:
  void Layout_MainResize();
  void CreateArtwork();
  void CreateHints();
  void FormCreate();
  void FormDestroy();
  // The exercise the screen serves: the kernel's selected one.
  tExcBase* SelectedExercise() const;
  // The evaluation shows: the staves of the answers come into view, clear of the note toolbar.
  // After a wrong answer, when they would need more height at a readable zoom than the staff has,
  // the answer instruments give their room to the staff first, until the next question.
  void ShowEvaluationOnStaff();
  // A new question (or another exercise): the answer instruments have their room again.
  void EndEvaluationOnStaff();
  // The room asked for below the lowest staff: the note toolbar's row.
  int EvaluationBottomRoom() const;
  // Before the staff paints the evaluation of a wrong answer: the answer instruments' room goes to
  // the staff when its answers need it; true when the staff's size changed (its paint waits).
  bool GiveAnswerInstrumentsRoomToStaff();
  // An answer instrument that can give room is shown.
  bool AnswerInstrumentShown() const;
  // The staff's answer staves, with aRoom control pixels below, are taller at the readable zoom
  // than the staff's view.
  bool AnswersNeedMoreRoom(int aRoom);
  void SetStaffHasAnswerInstrumentsRoom(bool aValue);

  std::unique_ptr<tMngrPitch> fMngrPitch;
  std::unique_ptr<tMngrClap> fMngrClap;
  std::unique_ptr<tMngrBase> fMngrBase;
  std::unique_ptr<tMngrTimedChordProg> fMngrTimedChordProg;
  std::unique_ptr<tMngrUntimedCursor> fMngrUntimedCursor;
  std::unique_ptr<tMngrTimedCursor> fMngrTimedCursor;
  std::unique_ptr<tMngrRhythmCorrection> fMngrRhythmCorrection;
  std::unique_ptr<tVMNoteToolbar> fVMNoteToolbar;
  std::unique_ptr<tNoteToolbar> fNoteToolbar;
  std::unique_ptr<tScreenElements> fScreenElements;
  tExGuiState* fGuiStateOverride = nullptr;
  bool fMidiInputEnabled = false;
  bool fLastShowFocusEffect = true;
  QPointer<QWidget> fExOptionsHintTarget;
  bool fStaffHasAnswerInstrumentsRoom = false;
  bool fAnswerRoomCheckPending = false;
  bool fPlacingInstructionsHint = false;
  bool fPlacingExOptionsHint = false;
  // A staff paint asked for the options hint to be aimed again (once the events are handled).
  bool fExOptionsHintPending = false;
};
