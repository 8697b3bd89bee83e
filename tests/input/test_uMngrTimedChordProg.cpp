// The chord-progression manager on a real chord answer voice: qualities and roots, the cursor
// moving on, the root pressed again, held MIDI chords, and the bar sounding through the real MIDI
// player into a recording port.
#include "input/kvInputFakes.h"
#include "input/kvSynthRig.h"
#include "input/uInstButtons.h"
#include "input/uMngr.h"
#include "input/uUndo.h"
#include "input/uVMNoteToolbar.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "theory/uTimeSignature.h"
#include "theory/uToneLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using enum tChordQuality;
using enum tInstrumentType;
using enum tNoteValue;

class tChordProgTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    SetScreenScale(1.0);
    gToneLibrary = std::make_unique<tToneLibrary>();
    fSynth.Start(fRoot->Path() + "/");

    fSystem.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fVoices = std::make_unique<tVoiceListEdit>(false);
    fVoices->TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fAnswer = new tVoiceChordProg(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    fAnswer->SetSystem(&fSystem);
    fAnswer->SetModifyOnly(true);
    fAnswer->SetNewNotationInputMode(true);
    fAnswer->SetIsReadOnly(false);
    fAnswer->AllowedTools().SetUndo(true);
    fAnswer->AllowedTools().SetNoteValues({nvWhole});
    // C, a place without a root, F, G7.
    for (auto [tone, quality] :
         {std::pair{60, cqMaj}, std::pair{-1, cqMaj}, std::pair{65, cqMaj}, std::pair{67, cq7}}) {
      auto chord = std::make_unique<tNote>(tone, 0, -1, tNoteEvaluation::neNotEvaluated);
      chord->SetRhythmProperties(nvWhole, tNoteType::ntNormal, false);
      chord->SetChordQuality(quality);
      fAnswer->AddMonophonicNote(chord.release());
    }
    fVoices->Add(fAnswer);
    fVoices->SetSelectedVoiceIndex(0);
    fAnswer->SetInputCursorVisible(true);
    fAnswer->SetInputCursor(0, false);

    fMngr = std::make_unique<tMngrTimedChordProg>();
    fMngr->RegisterExercise(&fExercise, fExercise.Proc(), fVoices.get());
    fMngr->SetReadOnly(false);
    fMngr->SetUndoEnabled(true);
    fMngr->SetVMNoteToolbar(&fBar);
    fBar.OnCanFitToolCount = [](tSender, int, bool& aFits) { aFits = true; };
    fMngr->ResetNotetoolbarSettings(nullptr, nvWhole);
    fAnswer->UpdateHarmonyVoice();
    fSynth.System.ClearSent();
  }
  void TearDown() override
  {
    fMngr.reset();
    fVoices.reset();
    fSynth.Stop();
    gToneLibrary.reset();
    tTempRootTest::TearDown();
  }
  // "root:quality" of each chord, "-" for a rest.
  std::string Chords() const
  {
    std::string s;
    for (int i = 0; i < fAnswer->Count(); ++i) {
      const tNote* n = fAnswer->Items(i);
      s += (i ? " " : "") + (n->IsRest() ? std::string("-") : std::to_string(n->GetTone())) + ":" +
           std::to_string(Ord(n->ChordQuality()));
    }
    return s;
  }
  int Cursor() const { return fAnswer->InputCursor().Index; }
  // The keys of the note-ons the synthesiser port received since the last call.
  std::vector<int> Struck()
  {
    std::vector<int> keys;
    for (uint32_t word : fSynth.System.SentTo("Synth"))
      if ((word & 0xF0) == 0x90 && (word >> 16 & 0xFF) != 0)
        keys.push_back(int(word >> 8 & 0x7F));
    fSynth.System.ClearSent();
    return keys;
  }
  // The keys struck until aCount note-ons have come (the player's timer sends the later tones of a
  // chord a little after the first), or three seconds have passed.
  std::vector<int> StruckAtLeast(size_t aCount)
  {
    std::vector<int> keys;
    QElapsedTimer timer;
    timer.start();
    while (keys.size() < aCount && timer.elapsed() < 3000) {
      const std::vector<int> more = Struck();
      keys.insert(keys.end(), more.begin(), more.end());
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return keys;
  }
  static tMidiInputInfo Key(bool aOn, int aTone, int aHeld)
  {
    tMidiInputInfo info;
    info.IsNoteOn = aOn;
    info.Note = std::make_unique<tNote>(aTone, 0, -1, tNoteEvaluation::neNotEvaluated);
    info.NoteOnCount = aHeld;
    return info;
  }

  tSynthRig fSynth;
  tSystem fSystem;
  std::unique_ptr<tVoiceListEdit> fVoices;
  tVoiceChordProg* fAnswer = nullptr;
  tVMNoteToolbar fBar;
  tRecordingExercise fExercise;
  std::unique_ptr<tMngrTimedChordProg> fMngr;
  tFakeInst fQualities{instChordQuality};
  tFakeLimitedInst fPiano{instPiano};
  tFakeInst fMidiIn{instMidiInput};
};

TEST_F(tChordProgTest, AQualityKeepsTheRootAGivenRootReplacesItAndOneUndoRestoresTheChord)
{
  const std::string before = Chords();
  fMngr->SetChordQuality(&fQualities, {0, cqMi});
  EXPECT_EQ(Chords().substr(0, 5), "60:" + std::to_string(Ord(cqMi)) + " ") << Chords();
  EXPECT_EQ(fExercise.Events().back(), tManagerEvent::meChordQualityChange);
  EXPECT_FALSE(Struck().empty());  // the bar of the chord sounds
  EXPECT_TRUE(fMngr->DoUndo());
  EXPECT_EQ(Chords(), before);

  fAnswer->SetInputCursor(0, false);
  fMngr->SetChordQuality(&fQualities, {62, cq7});
  EXPECT_EQ(Chords().substr(0, 5), "62:" + std::to_string(Ord(cq7)) + " ") << Chords();
  EXPECT_TRUE(fMngr->DoUndo());
  EXPECT_EQ(Chords(), before);
}

TEST_F(tChordProgTest, AClickOnAChordQualityButtonGivesTheChordAtTheCursorItsQuality)
{
  // The real buttons (made by hand: this score is no chord-progression score).
  tInstChordQuality qualities;
  qualities.show();
  qualities.SetInstrumentManager(fMngr.get());
  qualities.SetButtonCount(2);
  static_cast<tCtrlSkinBtnChordQuality*>(qualities.Button(0))->SetChordQuality(cqMi);
  static_cast<tCtrlSkinBtnChordQuality*>(qualities.Button(1))->SetChordQuality(cq7);
  qualities.SetBounds(0, 0, 400, 0);
  fAnswer->SetInputCursor(2, false);
  QTest::mouseClick(qualities.Button(1), Qt::LeftButton);
  EXPECT_EQ(Chords(), "60:" + std::to_string(Ord(cqMaj)) + " -1:" + std::to_string(Ord(cqMaj)) + " 65:" +
                          std::to_string(Ord(cq7)) + " 67:" + std::to_string(Ord(cq7)));
  EXPECT_EQ(fExercise.Events().back(), tManagerEvent::meChordQualityChange);
}

TEST_F(tChordProgTest, TheCursorMovesOnOnlyWhenTheNextChordLacksARootOrAQuality)
{
  struct tCase
  {
    int At;
    int Expected;
  };
  // Behind chord 0 stands a place without a root; behind 1 (once given a root) F with both.
  for (const tCase& c : {tCase{0, 1}, tCase{2, 2}}) {
    fAnswer->SetInputCursor(c.At, false);
    fMngr->SetChordQuality(&fQualities, {0, cqMaj});
    EXPECT_EQ(Cursor(), c.Expected) << c.At;
  }
  fAnswer->Items(3)->SetChordQuality(cqNone);
  fAnswer->SetInputCursor(2, false);
  fMngr->SetChordQuality(&fQualities, {0, cqMi});
  EXPECT_EQ(Cursor(), 3);
  // From the MIDI keyboard the cursor waits for the keys to be released.
  fAnswer->SetInputCursor(0, false);
  fMngr->SetChordQuality(&fMidiIn, {0, cqMaj});
  EXPECT_EQ(Cursor(), 0);
}

TEST_F(tChordProgTest, TheSelectedChordsRootPressedAgainOnThePianoLeavesAGrayedRest)
{
  tNote c4(60, 0, -1, tNoteEvaluation::neNotEvaluated);
  fMngr->DoInstrumentEnter(&fPiano, &c4);
  fMngr->DoInstrumentMouseDown(&fPiano, &c4, false);
  ASSERT_EQ(fMngr->DragState(), tDragState::dsDragOn);
  fMngr->DoInstrumentMouseUp(&fPiano, &c4, false);
  const tNote* place = fAnswer->Items(0);
  EXPECT_TRUE(place->IsRest()) << Chords();
  EXPECT_TRUE(place->GetOption(tNoteOption::opGrayed));
  EXPECT_EQ(fAnswer->Count(), 4);

  // Another root is written with the quality of the chord it replaces.
  fAnswer->Items(2)->SetTone(65);
  fAnswer->SetInputCursor(2, false);
  tNote d4(62, 0, -1, tNoteEvaluation::neNotEvaluated);
  fMngr->DoInstrumentEnter(&fPiano, &d4);
  fMngr->DoInstrumentMouseDown(&fPiano, &d4, false);
  fMngr->DoInstrumentMouseUp(&fPiano, &d4, false);
  EXPECT_EQ(fAnswer->Items(2)->GetTone(), 62);
  EXPECT_EQ(fAnswer->Items(2)->ChordQuality(), cqMaj);
}

TEST_F(tChordProgTest, ReleasingOneKeyOfAHeldMidiChordKeepsTheCursorTheLastMovesIt)
{
  fMngr->DoInstrumentMidiNoteOn(&fMidiIn, Key(true, 62, 1));
  // No single tone: the bar of the harmony sounds, its root voiced below the key played (the
  // key brings no quality, so the chord is its root).
  const std::vector<int> struck = StruckAtLeast(1);
  EXPECT_EQ(std::count(struck.begin(), struck.end(), 62), 0);
  EXPECT_TRUE(std::any_of(struck.begin(), struck.end(), [](int aKey) { return aKey % 12 == 2; }));
  fMngr->DoInstrumentMidiNoteOn(&fMidiIn, Key(true, 65, 2));
  EXPECT_EQ(fAnswer->Items(0)->GetTone(), 65);
  fMngr->DoInstrumentMidiNoteOff(&fMidiIn, Key(false, 62, 1));
  EXPECT_EQ(Cursor(), 0);
  fMngr->DoInstrumentMidiNoteOff(&fMidiIn, Key(false, 65, 0));
  EXPECT_EQ(Cursor(), 1);
}

TEST_F(tChordProgTest, StaffPressesEnterNothingAndGrayedRestsAreNotToBeShown)
{
  const std::string before = Chords();
  tFakeInst staff{instStaff};
  tNote e4(64, 0, -1, tNoteEvaluation::neNotEvaluated);
  fMngr->DoInstrumentEnter(&staff, &e4);
  fMngr->DoInstrumentMouseDown(&staff, &e4, false);
  fMngr->DoInstrumentMouseUp(&staff, &e4, false);
  fMngr->DoInstrumentMouseDownOnNote(&staff, fAnswer->Items(0));
  EXPECT_EQ(Chords(), before);

  tWarnCatcher warnings;
  fMngr->SetShowGrayedRests(true);
  EXPECT_TRUE(warnings.Contains("tMngrTimedChordProg.SetShowGrayedRests: should not show grayed rests"));
  EXPECT_TRUE(fVoices->ShowGrayedRests());
}

TEST_F(tChordProgTest, AChordOptionSoundsItsVoicedChordWithoutTouchingTheAnswer)
{
  const std::string before = Chords();
  tMultipleChoiceOption option;
  auto chord = std::make_unique<tMultipleChoiceOptElem>(62, 0);
  chord->SetChordQuality(cqMi);
  option.Add(std::move(chord));
  fSynth.Player->SetCallingExerciseID(tExerciseID::excChordProg);
  fMngr->PlayMultipleChoiceOption(&option);
  const std::vector<int> keys = StruckAtLeast(3);
  // D minor: D, F and A among the keys struck at once.
  for (int pitchClass : {2, 5, 9})
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](int aKey) { return aKey % 12 == pitchClass; })) << pitchClass;
  EXPECT_EQ(Chords(), before);
  EXPECT_EQ(fSynth.Player->CallingExerciseID(), tExerciseID::excChordProg);  // put back
  fMngr->PlayMultipleChoiceOption(nullptr);
}

TEST_F(tChordProgTest, MovingTheCursorSoundsTheBarOfTheChordItLandsOn)
{
  const auto hasPitchClasses = [](const std::vector<int>& aKeys, std::initializer_list<int> aClasses) {
    for (int pitchClass : aClasses)
      if (std::none_of(aKeys.begin(), aKeys.end(), [&](int aKey) { return aKey % 12 == pitchClass; }))
        return false;
    return true;
  };
  // A staff click on F.
  fAnswer->SetVisible(true);
  tFakeInst staff{instStaff};
  tInputCursorInfo info;
  info.VoiceIndex = 0;
  info.InputCursor = tInputCursor(2, false, false);
  fMngr->DoInstrumentStaffCursorUpdate(&staff, info);
  EXPECT_EQ(Cursor(), 2);
  EXPECT_TRUE(hasPitchClasses(StruckAtLeast(3), {5, 9, 0}));  // F A C

  // Answered and read-only, Ctrl+Right moves on to G7.
  fMngr->SetIsAnswered(true);
  fMngr->SetReadOnly(true);
  fSynth.System.ClearSent();
  EXPECT_TRUE(fMngr->ProcessKeyboardShortCut(0x27, 0, Qt::ControlModifier));
  EXPECT_EQ(Cursor(), 3);
  EXPECT_TRUE(hasPitchClasses(StruckAtLeast(3), {7, 11, 5}));  // G B F
}

}  // namespace
