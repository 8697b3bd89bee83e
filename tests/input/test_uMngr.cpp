// The manager base: registration, the press lock, payload checks and dispatch, broadcasts, the
// exercise link and refreshes.

#include "kvInputFakes.h"

#include "foundation/uOSDialogs.h"
#include "support/kvReports.h"
#include "support/kvWarnCatcher.h"
#include "theory/uNote_RealTime.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using enum tInstEvent;
using enum tInstrumentType;

// Three fake instruments (a staff, a limited piano and tone names) joined to one recording
// manager, plus an exercise and edit voices that Register links to it.
class tMngrTest : public ::testing::Test
{
protected:
  tRecordingExercise fExercise;
  tVoiceListEdit fVoices{true};
  tRecordingMngr fMngr;
  tFakeInst fStaff{instStaff};
  tFakeLimitedInst fPiano{instPiano};
  tFakeInst fToneNames{instToneNames};

  void SetUp() override
  {
    // The casts give the initializer list one common element type, tInstBase*.
    for (tInstBase* inst :
         {static_cast<tInstBase*>(&fStaff), static_cast<tInstBase*>(&fPiano), static_cast<tInstBase*>(&fToneNames)})
      inst->SetInstrumentManager(&fMngr);
  }
  // Links the fixture's exercise, its procedure and the edit voices to the manager.
  void Register() { fMngr.RegisterExercise(&fExercise, fExercise.Proc(), &fVoices); }
  void ClearReceived()
  {
    fStaff.fReceived.clear();
    fPiano.fReceived.clear();
    fToneNames.fReceived.clear();
  }
};

// While the piano holds the press, the staff's tone enter is dropped; after the piano's mouse up
// the staff gets through and no locker remains.
TEST_F(tMngrTest, OneInstrumentOwnsAPressUntilItsRelease)
{
  tNote note(60, 0, -1, tNoteEvaluation::neNotEvaluated);
  fPiano.PostInstEvent(ieMouseDown, &note);
  fStaff.PostInstEvent(ieToneEnter, &note);
  fPiano.PostInstEvent(ieToneEnter, &note);
  fPiano.PostInstEvent(ieMouseUp, &note);
  fStaff.PostInstEvent(ieToneEnter, &note);
  EXPECT_EQ(fMngr.fCalls,
            (std::vector<QString>{"MouseDown:Piano", "ToneEnter:Piano", "MouseUp:Piano:note", "ToneEnter:Staff"}));
  EXPECT_EQ(fMngr.MouseDownLocker(), nullptr);
  // The right button (tone play) locks as well, and its release unlocks.
  fStaff.PostInstEvent(ieTonePlay, &note);
  fPiano.PostInstEvent(ieToneEnter, &note);
  fStaff.PostInstEvent(ieToneStop, {});
  EXPECT_EQ(fMngr.fCalls.back(), "MouseUp:Staff:nil:stop");
  EXPECT_EQ(fMngr.fCalls.size(), 6u);
}

TEST_F(tMngrTest, PressesAndMovesAreRebroadcastToEveryInstrumentWithTheirPayload)
{
  // A mouse down without a note reaches no handler but is still sent to all three instruments, the
  // sender included, with the manager as sender.
  fStaff.PostInstEvent(ieMouseDown, {});  // no note: no handler
  EXPECT_TRUE(fMngr.fCalls.empty());
  for (auto* inst : {&fStaff, &fToneNames})
    EXPECT_EQ(inst->Events(), std::vector<tInstEvent>{ieMouseDown});
  EXPECT_EQ(fPiano.Events(), std::vector<tInstEvent>{ieMouseDown});
  EXPECT_EQ(fStaff.fReceived[0].Sender, &fMngr);

  fStaff.PostInstEvent(ieMouseUp, {});
  fStaff.PostInstEvent(ieMouseMoveOnNote, {});
  fStaff.PostInstEvent(ieSelectedVoiceChanged, {});
  fStaff.PostInstEvent(ieNoteValueChange, {});  // not rebroadcast
  // Only mouse up and move on note reach handlers; the selected voice change is passed on without
  // a handler, and the note value change neither.
  EXPECT_EQ(fMngr.fCalls, (std::vector<QString>{"MouseUp:Staff:nil", "Move:nil"}));
  EXPECT_EQ(fPiano.Events(),
            (std::vector<tInstEvent>{ieMouseDown, ieMouseUp, ieMouseMoveOnNote, ieSelectedVoiceChanged}));
}

// Each wrong or missing payload gives exactly one warning, whose text ends with "): " and the
// reason, and no handler is called.
TEST_F(tMngrTest, WrongOrMissingPayloadsWarnAndCallNoHandler)
{
  tNote note(60, 0, -1, tNoteEvaluation::neNotEvaluated);
  auto playCursor = tInstMsgData::CreatePlayCursorInfo(tNotePosition::Create(1, 0), 0, tPlayCursorEventType::petClick);
  auto cursor = tInstMsgData::CreateInputCursorInfo(tInputCursor(3, true, true), 0);
  tListOfPitch pitches;
  struct tCase
  {
    tInstEvent Event;
    tInstData Data;
    const char* Warning;
  };
  const tCase cases[] = {
      {ieStaffCursorUpdate, playCursor.get(), "aData not tInputCursorInfo"},
      {ieStaffCursorUpdate, {}, "aData not assigned"},
      {ieStaffCursorUpdate, &note, "aData not tInputCursorInfo"},
      {ieToneEnter, {}, "aData not assigned"},
      {ieToneLeave, cursor.get(), "aData not tNote"},
      {ieMouseDown, &pitches, "aData not tNote"},
      {ieMouseUp, cursor.get(), "aData not tNote"},
      {ieChordQualityUpdate, cursor.get(), "aData not tChordQualityInfo"},
      {iePitchData, &note, "aData not tListOfPitch"},
      {ieInstrumentEnter, {}, "lNote not assigned"},
      {ieMultipleChoiceClickPrimary, &note, "aData not tMultipleChoiceOption"},
      {ieMidiNoteOn, cursor.get(), "aData not tMidiInputInfo"},
      {ieMouseDownOnNote, {}, "aData not assigned"},
      {ieCursorAccidentalChanged, &note, "aData not tAccidental"},
      {ieSetPlayCursorPosition, cursor.get(), "aData not tPlayCursorInfo"},
      {iePlaySelected, playCursor.get(), "aData not IsPlaySelectedInfo"},
  };
  // A new catcher per case, so each count covers one event only.
  for (const tCase& c : cases) {
    tWarnCatcher warnings;
    fMngr.ProcessInstEvent(&fStaff, c.Event, c.Data);
    EXPECT_EQ(warnings.Count(), 1) << InstEventName(c.Event).toStdString();
    EXPECT_TRUE(warnings.Messages().value(0).endsWith(QString("): ") + c.Warning))
        << warnings.Messages().join("|").toStdString();
  }
  EXPECT_TRUE(fMngr.fCalls.empty());

  // The full texts: class and method, sender type, event name and, where the payload is checked
  // for a note, "aData:nil".
  tWarnCatcher warnings;
  fMngr.ProcessInstEvent(&fStaff, ieStaffCursorUpdate, playCursor.get());
  fMngr.ProcessInstEvent(&fPiano, ieInstrumentEnter, {});
  EXPECT_EQ(
      warnings.Messages(),
      (QStringList{"tMngrBase.ProcessInstEvent(aSenderStaff aEvent: StaffCursorUpdate): aData not tInputCursorInfo",
                   "tMngrBase.ProcessInstEvent(aSenderPiano aEvent: InstrumentEnter aData:nil): lNote not assigned"}));
}

// Right payloads reach their handlers without a warning: the cursor's index 3 and the MIDI tone
// 60.
TEST_F(tMngrTest, RightPayloadsReachTheirHandlers)
{
  tWarnCatcher warnings;
  auto cursor = tInstMsgData::CreateInputCursorInfo(tInputCursor(3, true, true), 0);
  auto midi = tInstMsgData::CreateMidiInputInfo(true, 60, 90, 1);
  fStaff.PostInstEvent(ieStaffCursorUpdate, cursor.get());
  fStaff.PostInstEvent(ieMidiNoteOn, midi.get());
  EXPECT_EQ(fMngr.fCalls, (std::vector<QString>{"Cursor:3", "MidiOn:60"}));
  EXPECT_EQ(warnings.Count(), 0);

  // An instrument of another manager still gets through, with a report.
  tFakeInst stranger(instGuitar);
  tNote note(62, 0, -1, tNoteEvaluation::neNotEvaluated);
  // The guitar was never registered here; its event is still handled, with a warning.
  fMngr.PostInstEvent(&stranger, ieToneEnter, &note);
  EXPECT_EQ(fMngr.fCalls.back(), "ToneEnter:Guitar");
  EXPECT_TRUE(warnings.Contains("aEvent: ToneEnter): Message from non-registered instrument."));
}

// The limited piano gets a percussive note only with the cursor update, while the staff and tone
// names get all five events.
TEST_F(tMngrTest, PercussiveNotesNeverReachLimitedInstrumentsExceptWithTheCursor)
{
  tNote drum(38, 0, -1, tNoteEvaluation::neNotEvaluated);
  drum.SetPercussive(true);
  tNote tone(60, 0, -1, tNoteEvaluation::neNotEvaluated);
  for (tInstEvent event : {ieToneEnter, ieMouseDown, ieSelectedAdd, ieStaffCursorUpdate})
    fMngr.NotifyInstruments(event, &drum);
  fMngr.NotifyInstruments(ieToneEnter, &tone);
  EXPECT_EQ(fPiano.Events(), (std::vector<tInstEvent>{ieStaffCursorUpdate, ieToneEnter}));
  EXPECT_EQ(fStaff.Events().size(), 5u);
  EXPECT_EQ(fToneNames.Events().size(), 5u);
}

TEST_F(tMngrTest, RegisteringASecondExerciseUnregistersTheFirst)
{
  // Null voices, a null exercise and unregistering null all fail an assertion.
  EXPECT_THROW(fMngr.RegisterExercise(&fExercise, fExercise.Proc(), nullptr), eAssertionFailed);
  EXPECT_THROW(fMngr.RegisterExercise(nullptr, fExercise.Proc(), &fVoices), eAssertionFailed);
  EXPECT_THROW(fMngr.UnregisterExercise(nullptr), eAssertionFailed);
  Register();
  EXPECT_EQ(fMngr.GetVoices(), &fVoices);
  // Registering sends exercise assigned and then a complete refresh to the instruments, and
  // nothing to the exercise.
  EXPECT_EQ(fStaff.Events(), (std::vector<tInstEvent>{ieExerciseAssigned, ieCompleteRefresh}));
  EXPECT_TRUE(fExercise.fReports.empty());

  tRecordingExercise second;
  tVoiceListEdit voices(true);
  // A second registration tells the first exercise, through the manager, that it was unregistered.
  fMngr.RegisterExercise(&second, second.Proc(), &voices);
  EXPECT_EQ(fExercise.Events(), std::vector<tManagerEvent>{tManagerEvent::meManagerUnregister});
  EXPECT_EQ(fExercise.fReports[0].Sender, &fMngr);
  EXPECT_EQ(fMngr.RegisteredExercise(), &second);
  EXPECT_EQ(fMngr.GetVoices(), &voices);

  // Forwarded instrument events.
  auto leadIn = tInstMsgData::CreatePlayLeadInInfo(true, false, true);
  // These three instrument events are passed on to the exercise, and the lead-in payload arrives
  // as the same pointer.
  fStaff.PostInstEvent(ieSoloSelectedVoiceChanged, {});
  fStaff.PostInstEvent(ieStopPlaybackAnswer, {});
  fStaff.PostInstEvent(iePlayLeadIn, leadIn.get());
  EXPECT_EQ(second.Events(),
            (std::vector<tManagerEvent>{tManagerEvent::meSoloSelectedVoiceChanged, tManagerEvent::meStopPlaybackAnswer,
                                        tManagerEvent::mePlayLeadIn}));
  EXPECT_EQ(std::get<tInstMsgData*>(second.fReports.back().Data), leadIn.get());

  // A manager that goes away tells its exercise.
  {
    // Leaving this scope destroys the manager, which tells the exercise it registered.
    tMngrBase other;
    other.RegisterExercise(&second, second.Proc(), &voices);
  }
  EXPECT_EQ(second.Events().back(), tManagerEvent::meManagerUnregister);

  fMngr.UnregisterExercise(&second);
  tWarnCatcher warnings;
  // With no exercise, the voice change warns once and the unregister notice is dropped without a
  // warning.
  fMngr.NotifyExercise(tManagerEvent::meVoiceChanged, {}, 0);
  fMngr.NotifyExercise(tManagerEvent::meManagerUnregister, {}, 0);
  EXPECT_EQ(warnings.Messages(),
            QStringList{"tMngrBase.NotifyExercise: Sending message to exercise, but none is assigned"});
}

// Updates nest: Refresh(true) sends the evaluation animation at once, but the complete refresh
// waits for the outermost EndUpdate.
TEST_F(tMngrTest, RefreshesAreHeldBackUntilTheLastEndUpdate)
{
  fMngr.BeginUpdate();
  fMngr.BeginUpdate();
  fMngr.Refresh(true);
  fMngr.EndUpdate();
  EXPECT_EQ(fStaff.Events(), std::vector<tInstEvent>{ieEvaluationAnimation});
  fMngr.EndUpdate();
  EXPECT_EQ(fStaff.Events(), (std::vector<tInstEvent>{ieEvaluationAnimation, ieCompleteRefresh}));
  EXPECT_FALSE(fMngr.IsInUpdate());

  tWarnCatcher warnings;
  // An extra EndUpdate only warns, and the manager stays out of update.
  fMngr.EndUpdate();
  EXPECT_TRUE(warnings.Contains("tMngrBaseGlobal.EndUpdate"));
  EXPECT_FALSE(fMngr.IsInUpdate());
  // The interface's Refresh without arguments sends a complete refresh.
  static_cast<iFlowManagerAxs&>(fMngr).Refresh();
  EXPECT_EQ(fStaff.Events().back(), ieCompleteRefresh);
}

// Instruments added to, removed from or destroyed during a broadcast must not break it.
TEST_F(tMngrTest, InstrumentsThatGoAwayDuringABroadcastAreSkipped)
{
  auto late = std::make_unique<tFakeInst>(instGuitar);
  late->SetInstrumentManager(&fMngr);
  auto ladder = std::make_unique<tFakeInst>(instToneLadder);
  ladder->SetInstrumentManager(&fMngr);
  EXPECT_EQ(fMngr.InstToneLadder(), ladder.get());
  // The staff frees the guitar, the piano leaves, the tone names join a second time.
  fStaff.fOnEvent = [&](tInstEvent, tInstData) { late.reset(); };
  fPiano.fOnEvent = [&](tInstEvent, tInstData) { fPiano.SetInstrumentManager(nullptr); };
  fToneNames.fOnEvent = [&](tInstEvent, tInstData) {
    fToneNames.fOnEvent = nullptr;
    fMngr.RegisterInstrument(&fToneNames);
  };
  fMngr.NotifyInstruments(ieToneRangeChanged, {});
  // Each remaining instrument gets the event once; the guitar, freed by the staff, gets nothing,
  // and the second entry for the tone names is not reached in this broadcast.
  EXPECT_EQ(fPiano.Events().size(), 1u);
  EXPECT_EQ(fToneNames.Events().size(), 1u);
  EXPECT_EQ(ladder->Events().size(), 1u);
  // Registering again adds a second entry rather than being ignored.
  EXPECT_EQ(fMngr.InstList().size(), 4u);  // staff, tone names (twice), ladder

  // Destroying the ladder clears the manager's ladder pointer, as unregistering clears the staff
  // pointer.
  ladder.reset();
  EXPECT_EQ(fMngr.InstToneLadder(), nullptr);
  EXPECT_EQ(fMngr.InstStaff(), &fStaff);
  fMngr.UnRegisterInstrument(&fStaff);
  EXPECT_EQ(fMngr.InstStaff(), nullptr);
  QWidget plain;
  // A plain widget is no instrument, so registering or unregistering it fails an assertion.
  EXPECT_THROW(fMngr.RegisterInstrument(&plain), eAssertionFailed);
  EXPECT_THROW(fMngr.UnRegisterInstrument(&plain), eAssertionFailed);
}

TEST_F(tMngrTest, AFailingInstrumentIsReportedAndTheBroadcastGoesOn)
{
  tReports reports;
  // The staff throws on every event, to show one failing receiver does not stop the rest.
  fStaff.fOnEvent = [](tInstEvent, tInstData) { throw std::runtime_error("paint failed"); };
  fMngr.NotifyInstruments(ieClapDown, {});
  EXPECT_EQ(fToneNames.Events(), std::vector<tInstEvent>{ieClapDown});
  // The failure becomes one report with event, receiver and the exception's message.
  EXPECT_EQ(reports.Take(), QStringList{"tMngrBase.NotifyInstrument: aEvent=ClapDown, aReceiver=Staff | paint failed"});
}

// Multiple choice clicks: by default both buttons request evaluation, with the option as the
// payload.
TEST_F(tMngrTest, MultipleChoiceClicksAnswerOrPlay)
{
  Register();
  tMultipleChoiceOption option;
  option.SetOptionID(7);
  fStaff.PostInstEvent(ieMultipleChoiceClickPrimary, &option);
  fStaff.PostInstEvent(ieMultipleChoiceClickSecondary, &option);
  EXPECT_EQ(fExercise.Events(),
            (std::vector<tManagerEvent>{tManagerEvent::meRequestEvaluate, tManagerEvent::meRequestEvaluate}));
  EXPECT_EQ(std::get<tMultipleChoiceOption*>(fExercise.fReports[1].Data), &option);

  // Once only the primary click evaluates, the secondary plays option 7; with evaluation off the
  // primary plays it too, and with tone play off nothing happens, so reports stay at 2.
  fMngr.SetMultipleChoiceEvaluateEvents(tInstEventSet().Include(ieMultipleChoiceClickPrimary));
  fStaff.PostInstEvent(ieMultipleChoiceClickSecondary, &option);
  fMngr.SetMultipleChoiceDoEvaluate(false);
  fStaff.PostInstEvent(ieMultipleChoiceClickPrimary, &option);
  fMngr.SetPlayTones(false);
  fStaff.PostInstEvent(ieMultipleChoiceClickPrimary, &option);
  EXPECT_EQ(fMngr.fCalls, (std::vector<QString>{"PlayOption:7", "PlayOption:7"}));
  EXPECT_EQ(fExercise.fReports.size(), 2u);
}

TEST_F(tMngrTest, TheBarCursorGoesToStaffToneNamesAndToneLadderOnly)
{
  Register();
  ClearReceived();
  // The same bar twice: it is stored in the voices and sent only once, to the staff and tone
  // names, not to the piano.
  fMngr.SetBarPlaying(2);
  fMngr.SetBarPlaying(2);
  EXPECT_EQ(fVoices.BarPlaying(), 2);
  EXPECT_EQ(fStaff.Events(), std::vector<tInstEvent>{ieBarPlayingUpdated});
  EXPECT_EQ(fToneNames.Events(), std::vector<tInstEvent>{ieBarPlayingUpdated});
  EXPECT_TRUE(fPiano.Events().empty());
}

TEST_F(tMngrTest, KeyboardShortcutsAreOfferedToEveryInstrument)
{
  // Key 0 is turned down before any instrument is asked.
  EXPECT_FALSE(fMngr.ProcessKeyboardShortCut(0, 0, Qt::NoModifier));
  EXPECT_TRUE(fStaff.Events().empty());
  EXPECT_FALSE(fMngr.ProcessKeyboardShortCut(0x41, u'a', Qt::NoModifier));
  // Only the piano handles a key, and only Shift+C, by setting IsHandled on the shared payload.
  fPiano.fOnEvent = [](tInstEvent aEvent, tInstData aData) {
    auto* key = std::get<tHandledKeyboardShortCut*>(aData);
    if (aEvent == ieKeyboardShortcut && key->KeyChar() == u'c' && key->Shift() == Qt::ShiftModifier)
      key->IsHandled = true;
  };
  EXPECT_TRUE(fMngr.ProcessKeyboardShortCut(0x43, u'c', Qt::ShiftModifier));
  EXPECT_FALSE(fMngr.ProcessKeyboardShortCut(0x43, u'c', Qt::NoModifier));
}

// Managers, voices and profile ids follow each instrument.
TEST_F(tMngrTest, InstrumentsFollowTheirManager)
{
  tMngrBase other;
  // Moving the piano to another manager takes it off this manager's list, leaving two.
  fPiano.SetInstrumentManager(&other);
  EXPECT_EQ(fMngr.InstList().size(), 2u);
  EXPECT_EQ(other.InstList(), tInstList{&fPiano});
  EXPECT_EQ(fPiano.HoverTone(), nullptr);
  Register();
  EXPECT_EQ(fStaff.GetVoices(), &fVoices);
  // Registering gives voices only to instruments of this manager, not to the piano now under the
  // other.
  EXPECT_EQ(fPiano.GetVoices(), nullptr);
  EXPECT_EQ(fMngr.GetMainProfileID(&fPiano), tMainProfileID::ptPiano);
  tFakeInst guitar(instGuitar);
  EXPECT_EQ(fMngr.GetMainProfileID(&guitar), tMainProfileID::ptStrings);
  EXPECT_EQ(fMngr.GetMainProfileID(&fStaff), tMainProfileID::ptPrimary);
  tWarnCatcher warnings;
  // A null sender warns and falls back to the primary profile.
  EXPECT_EQ(fMngr.GetMainProfileID(nullptr), tMainProfileID::ptPrimary);
  EXPECT_TRUE(warnings.Contains("tMngrBase.GetMainProfileID: aSender not assigned"));
  EXPECT_EQ(tInstBase::GetDebugInfo(nullptr), "nil");
  EXPECT_EQ(guitar.InstrumentTypeStr(), "Guitar");
}

}  // namespace
