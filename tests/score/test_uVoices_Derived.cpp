/*
 * Checks the specialised voices: chord voicing by rule, chord-symbol voices that drive a separate
 * harmony voice, rhythm answer voices with fixed bars and placeholder rests, harmony voices with
 * block-chord stems, and stand-alone voices. Every test runs on a fixture that gives each voice a
 * 4/4 metre, a system with a treble and a bass stave, a key and a global tone library created
 * fresh in SetUp and freed in TearDown. Notes are built with the shared test helpers and handed to
 * the voices with release(), so the voice owns them from then on. Results are mostly compared as
 * Shape strings of note value, tone and, when asked, bar and tick position.
 */
#include "score/uVoices_Derived.h"

#include "score/kvScoreTestEnv.h"
#include "score/kvVoiceShapes.h"
#include "theory/uKey.h"
#include "theory/uToneLibrary.h"

#include <gtest/gtest.h>

using kvScoreTest::MakeNote;
using kvScoreTest::Shape;
using enum tNoteValue;
using enum tChordQuality;

namespace {

// Builds a chord symbol note on scale degree 0; a slash bass is set only when aBass is zero or
// more, so the default -1 leaves a plain chord.
std::unique_ptr<tNote> Chord(int aRoot, tChordQuality aQuality, tNoteValue aValue = nvWhole, int aBass = -1)
{
  auto note = MakeNote(aRoot, aValue);
  note->SetChordQuality(aQuality);
  note->SetScaleDegree(0);
  if (aBass >= 0)
    note->SetChordBassTone(aBass);
  return note;
}

// Reduces a voicing to its tones in order so a whole chord compares against one int vector.
std::vector<int> Tones(const std::vector<tSimplePitchNote>& aPitches)
{
  std::vector<int> result;
  for (const tSimplePitchNote& pitch : aPitches)
    result.push_back(pitch.Tone);
  return result;
}

}  // namespace

class tSpecialVoiceTest : public ::testing::Test
{
protected:
  // Stave 0 is the treble and stave 1 the bass; tests that check destination staves depend on this
  // order.
  void SetUp() override
  {
    SetScreenScale(1.0);
    fTime.SetIndex(tTimeSignatureIndex::ts4_4);
    fSystem.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fSystem.AddStave(tClefType::ctF, tStaveGroupType::sgtNotGrouped);
    // CalculateChordVoicings reads the global tone library, so each test starts with a new one;
    // TearDown frees it so no library carries over.
    gToneLibrary = std::make_unique<tToneLibrary>();
  }
  void TearDown() override { gToneLibrary.reset(); }

  // Creates a voice of type T wired to the fixture's system, metre and key; the returned voice
  // refers to these members and must not outlive the fixture.
  template <class T>
  std::unique_ptr<T> Make(tVoiceRole aRole = tVoiceRole::vrQuestion)
  {
    auto voice = std::make_unique<T>(true, aRole, QStringLiteral("voice"));
    voice->SetSystem(&fSystem);
    voice->SetTimeSignature(&fTime);
    voice->SetKey(&fKey);
    return voice;
  }
  // A chord voice with its harmony voice on the same metre, staves and key; the test frees both.
  template <class T>
  std::unique_ptr<T> MakeChordVoice()
  {
    auto voice = Make<T>();
    fHarmony = voice->TakeHarmonyVoice();
    fHarmony->SetSystem(&fSystem);
    return voice;
  }

  tTimeSignature fTime;
  tSystem fSystem;
  tKey fKey{0};
  std::unique_ptr<tVoiceHarmony> fHarmony;
};

// ---------------------------------------------------------------------------------------------
// Chord voicing

TEST_F(tSpecialVoiceTest, ChordsAreVoicedByTheRules)
{
  struct tCase
  {
    const char* Name;
    // A function pointer rather than a note vector: vectors of unique_ptr cannot be copied out of
    // a braced initialiser, so each case builds its notes fresh when called. Captureless lambdas
    // convert to this pointer.
    std::vector<std::unique_ptr<tNote>> (*Notes)();
    // In these cases the second option field adds a root an octave below the chord, as 48 below C
    // major at 60 in the first case, and the last field sets the threshold in the deep-root and
    // inversion cases.
    tChordVoicingOptions Options;
    // One expected tone list per input note, in the same order.
    std::vector<std::vector<int>> Expected;
  };
  using enum tChordProgVoicingFileV5;
  std::vector<tCase> cases;
  cases.push_back({"C major in root position with the deep root",
                   [] {
                     std::vector<std::unique_ptr<tNote>> n;
                     n.push_back(Chord(60, cqMaj));
                     return n;
                   },
                   {cpvAllRoot, true, true, 0},
                   {{48, 60, 64, 67}}});
  cases.push_back({"G7 without its fifth",
                   [] {
                     std::vector<std::unique_ptr<tNote>> n;
                     n.push_back(Chord(67, cq7));
                     return n;
                   },
                   {cpvAllRoot, false, true, 0},
                   {{67, 71, 77}}});
  cases.push_back({"C, F and G voiced towards the top of G",
                   [] {
                     std::vector<std::unique_ptr<tNote>> n;
                     n.push_back(Chord(60, cqMaj));
                     n.push_back(Chord(65, cqMaj));
                     n.push_back(Chord(67, cqMaj));
                     return n;
                   },
                   {cpvLastIsRoot, false, true, 0},
                   {{64, 67, 72}, {65, 69, 72}, {67, 71, 74}}});
  // With the threshold 50 the deep root 48 counts as too close, so root and chord both drop: 48
  // becomes 36 and 60, 64, 67 become 48, 40 and 43.
  cases.push_back({"a deep root too close to the chord goes down two octaves",
                   [] {
                     std::vector<std::unique_ptr<tNote>> n;
                     n.push_back(Chord(60, cqMaj));
                     return n;
                   },
                   {cpvLastIsRoot, true, true, 50},
                   {{36, 40, 43, 48}}});
  // The bass tone 64 sits an octave below, at 52, in place of the deep root.
  cases.push_back({"a slash chord puts its bass below",
                   [] {
                     std::vector<std::unique_ptr<tNote>> n;
                     n.push_back(Chord(60, cqMaj, nvWhole, 64));
                     return n;
                   },
                   {cpvAllRoot, true, true, 0},
                   {{52, 60, 64, 67}}});
  cases.push_back({"C7b9 inverted drops the lower of two neighbours",
                   [] {
                     std::vector<std::unique_ptr<tNote>> n;
                     n.push_back(Chord(60, cq7b9));
                     return n;
                   },
                   {cpvLastIsRoot, false, true, 65},
                   {{58, 61, 64}}});
  // A single tone gets the deep octave too (64 gives 52), and a rest stays -1.
  cases.push_back({"single tones and rests",
                   [] {
                     std::vector<std::unique_ptr<tNote>> n;
                     n.push_back(MakeNote(64));
                     n.push_back(MakeNote(-1));
                     return n;
                   },
                   {cpvLastIsRoot, true, true, 0},
                   {{52}, {-1}}});
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The owning vector keeps the notes alive for the whole case; the call below only sees raw
    // pointers.
    const std::vector<std::unique_ptr<tNote>> notes = c.Notes();
    std::vector<const tNote*> pointers;
    for (const auto& note : notes)
      pointers.push_back(note.get());
    const auto voicings = CalculateChordVoicings(pointers, c.Options);
    // ASSERT stops the case before indexing Expected when the counts differ.
    ASSERT_EQ(voicings.size(), c.Expected.size());
    for (size_t k = 0; k < voicings.size(); ++k)
      EXPECT_EQ(Tones(voicings[k]), c.Expected[k]) << "chord " << k;
  }
}

TEST_F(tSpecialVoiceTest, VoicingWithoutAToneLibraryIsReported)
{
  // Freeing the library forces the warning path; one entry per chord still comes back, but empty.
  gToneLibrary.reset();
  const auto chord = Chord(60, cqMaj);
  tWarnCatcher warnings;
  const auto voicings = CalculateChordVoicings({chord.get()}, tChordVoicingOptions{});
  ASSERT_EQ(voicings.size(), 1u);
  EXPECT_TRUE(voicings[0].empty());
  EXPECT_TRUE(warnings.Contains("tone library not created"));
}

// ---------------------------------------------------------------------------------------------
// Chord-symbol voices

TEST_F(tSpecialVoiceTest, TheHarmonyVoiceSoundsTheChords)
{
  // Returns the chord-symbol voice; the fixture now holds its harmony voice in fHarmony.
  auto voice = MakeChordVoice<tVoiceChordQuality>();
  voice->SetVoicing(tChordProgVoicingFileV5::cpvAllRoot);
  // Notes added between BeginUpdate and EndUpdate are recalculated once, at EndUpdate, which also
  // rebuilds the harmony voice.
  voice->BeginUpdate();
  voice->AddMonophonicNote(Chord(60, cqMaj, nvHalf).release());
  voice->AddMonophonicNote(MakeNote(-1, nvHalf).release());
  voice->AddMonophonicNote(Chord(67, cq7, nvWhole).release());
  voice->EndUpdate();
  // With a half note of 3360 ticks the rest starts at 0:3360, and the whole-note G7 opens bar 1
  // with its deep root 55 (67 minus 12) and no fifth.
  EXPECT_EQ(Shape(*fHarmony, true), "h48@0:0 h60@0:0 h64@0:0 h67@0:0 hr@0:3360 w55@1:0 w67@1:0 w71@1:0 w77@1:0");
  // Only the fourth tone of the C major block ends the block, so tones 0 to 3 form one chord.
  EXPECT_TRUE(fHarmony->StaffBlockChords());
  EXPECT_TRUE(fHarmony->Items(3)->LastInBlockChord());
  EXPECT_FALSE(fHarmony->Items(2)->LastInBlockChord());
  // Only the first tone of a chord carries the chord label, and the sounded tones keep no chord
  // quality of their own.
  ASSERT_NE(fHarmony->Items(0)->NoteLabel(), nullptr);
  EXPECT_EQ(fHarmony->Items(0)->NoteLabel()->Style(), tLabelStyle::lsChord);
  EXPECT_EQ(fHarmony->Items(1)->NoteLabel(), nullptr);
  EXPECT_EQ(fHarmony->Items(0)->ChordQuality(), cqNone);
  EXPECT_EQ(fHarmony->VoiceRole(), tVoiceRole::vrHarmony);
  EXPECT_EQ(fHarmony->VoiceName(), QStringLiteral("voice - HarmonyVoice"));

  // The notes sounding with the chord at index 2.
  const auto single = voice->CreateSingleChordNotes(2);
  ASSERT_EQ(single.size(), 4u);
  EXPECT_EQ(single[0]->GetTone(), 55);
  EXPECT_TRUE(voice->CreateSingleChordNotes(7).empty());

  // Every edit is followed by the harmony voice.
  voice->DeleteNote(2);
  // Deleting the G7 removes its four tones from the harmony voice as well.
  EXPECT_EQ(Shape(*fHarmony), "h48 h60 h64 h67 hr");
  EXPECT_EQ(voice->GetToneNameList().count(QStringLiteral(" - ")), 1);
}

TEST_F(tSpecialVoiceTest, ChordVoicesSteerTheirHarmonyVoice)
{
  auto quality = MakeChordVoice<tVoiceChordQuality>();
  // A chord-quality voice starts muted, with hidden notes and an always-up stem setting.
  EXPECT_TRUE(quality->Mute());
  EXPECT_TRUE(quality->HideNotes());
  EXPECT_TRUE(quality->GetInputCursorVisible());
  EXPECT_EQ(quality->StoredStemDirectionSetting(), tStemDirectionSetting::sdAlwaysUp);
  // SetMute is passed on to the harmony voice, but the chord voice itself still reports muted.
  quality->SetMute(true);
  EXPECT_TRUE(fHarmony->Mute());
  quality->SetMute(false);
  EXPECT_FALSE(fHarmony->Mute());
  EXPECT_TRUE(quality->Mute());
  // For a chord-quality voice neither visibility nor the destination stave reach the harmony
  // voice, which stays hidden on stave 0.
  quality->SetVisible(true);
  quality->SetStaffDestStave(1);
  EXPECT_FALSE(fHarmony->Visible());
  EXPECT_EQ(fHarmony->StaffDestStave(), 0);
  // The MIDI attack offset and the begin-update count are passed on, so the harmony voice's update
  // nesting follows the chord voice's.
  quality->SetMidiAttackOffset(7);
  EXPECT_EQ(fHarmony->MidiAttackOffset(), 7);
  quality->BeginUpdate();
  EXPECT_EQ(fHarmony->BeginUpdateCount(), 1);
  quality->EndUpdate();
  EXPECT_EQ(fHarmony->BeginUpdateCount(), 0);
  fHarmony.reset();
  // The chord voice goes on without its harmony voice once the holder freed it.
  quality->AddMonophonicNote(Chord(60, cqMaj).release());
  EXPECT_EQ(quality->HarmonyVoice(), nullptr);

  // A progression voice, unlike the quality voice, passes its visibility and stave on to its
  // harmony voice.
  auto progression = MakeChordVoice<tVoiceChordProg>();
  progression->SetVisible(true);
  progression->SetStaffDestStave(1);
  EXPECT_TRUE(fHarmony->Visible());
  EXPECT_EQ(fHarmony->StaffDestStave(), 1);
}

TEST_F(tSpecialVoiceTest, AChordVoiceOutsideAScoreFreesItsHarmonyVoice)
{
  tVoiceHarmony* harmony = nullptr;
  {
    // Built directly, without TakeHarmonyVoice, so the chord voice still owns its harmony voice
    // and frees it when it leaves scope.
    tVoiceChordQuality voice(true, tVoiceRole::vrQuestion, QStringLiteral("alone"));
    harmony = voice.HarmonyVoice();
    ASSERT_NE(harmony, nullptr);
    // IsSaneVoice reports whether the pointer still names a live voice; after the scope it must be
    // false.
    EXPECT_TRUE(tVoiceBase::IsSaneVoice(harmony));
  }
  EXPECT_FALSE(tVoiceBase::IsSaneVoice(harmony));
}

TEST_F(tSpecialVoiceTest, ChordsReachOverTheRestsOfTheirBar)
{
  auto voice = MakeChordVoice<tVoiceChordLeadSheet>();
  voice->BeginUpdate();
  voice->AddMonophonicNote(Chord(60, cqMaj, nvQuarter).release());
  for (int k = 0; k < 3; ++k)
    voice->AddMonophonicNote(MakeNote(-1).release());
  voice->AddMonophonicNote(Chord(65, cqMaj, nvQuarter).release());
  voice->AddMonophonicNote(MakeNote(-1).release());
  voice->AddMonophonicNote(MakeNote(-1).release());
  voice->AddMonophonicNote(Chord(67, cqMaj, nvQuarter).release());
  voice->AddMonophonicNote(MakeNote(-1).release());
  voice->EndUpdate();
  // Each chord takes up the rests after it up to its bar line: C at a quarter plus three quarter
  // rests becomes a whole note, F plus two rests a dotted half of 5040 ticks, and G fills the bar
  // to 6720. The last rest begins bar 2, so it stays.
  voice->ExtendRootTones();
  EXPECT_EQ(Shape(*voice, true), "w60@0:0 h.65@1:0 q67@1:5040 qr@2:0");
  // Lead-sheet chords carry no labels in their harmony voice.
  EXPECT_EQ(fHarmony->Items(0)->NoteLabel(), nullptr);
  // Lead-sheet chords use the chords MIDI profile, and the harmony voice takes it over together
  // with an attack offset of -10.
  EXPECT_EQ(voice->MidiProfile(), tVoiceMidiProfile::vmpChords);
  EXPECT_EQ(fHarmony->MidiProfile(), tVoiceMidiProfile::vmpChords);
  EXPECT_EQ(fHarmony->MidiAttackOffset(), -10);
  EXPECT_TRUE(voice->IsLeadSheetChordVoice());
}

TEST_F(tSpecialVoiceTest, ALeadSheetPassageKeepsTheChordInForce)
{
  auto source = MakeChordVoice<tVoiceChordLeadSheet>();
  // The source's harmony voice is moved to a local so that each MakeChordVoice below can refill
  // fHarmony without freeing it while the source still uses it.
  std::unique_ptr<tVoiceHarmony> sourceHarmony = std::move(fHarmony);
  source->BeginUpdate();
  source->AddMonophonicNote(Chord(60, cqMaj, nvWhole).release());  // bar 0
  source->AddMonophonicNote(Chord(65, cqMaj, nvHalf).release());   // bar 1
  source->AddMonophonicNote(Chord(67, cq7, nvHalf).release());
  source->AddMonophonicNote(Chord(62, cqMi, nvWhole).release());  // bar 2
  source->AddMonophonicNote(MakeNote(-1, nvWhole).release());     // bar 3
  source->EndUpdate();

  struct tCase
  {
    const char* Name;
    tNotePosition Start;
    tNotePosition End;
    tAssignMode Mode;
    std::string Expected;
  };
  // Positions count in ticks with a quarter at 1680, so 1:3360 is beat 3 of bar 1, where the G7
  // starts, and 2:1680 lies inside the D minor chord.
  const std::vector<tCase> cases{
      {"a chord at the start", tNotePosition::Create(1, 3360), tNotePosition::Create(2, 0), tAssignMode::amConvert,
       "hr h67 w62"},
      {"the chord before the start stays", tNotePosition::Create(2, 1680), tNotePosition::Create(2, 5040),
       tAssignMode::amConvert, "w62"},
      {"the chord of the bar before is brought in", tNotePosition::Create(3, 0), tNotePosition::Create(3, 0),
       tAssignMode::amPreview, "w62"},
      {"grayed mode marks without converting", tNotePosition::Create(1, 3360), tNotePosition::Create(1, 3360),
       tAssignMode::amGrayed, "h65 h67"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto copy = MakeChordVoice<tVoiceChordLeadSheet>();
    copy->AssignRange(source.get(), c.Start, c.End, c.Mode, false);
    EXPECT_EQ(Shape(*copy), c.Expected);
    if (c.Mode == tAssignMode::amGrayed) {
      EXPECT_TRUE(copy->Items(0)->IsGrayed());
      EXPECT_FALSE(copy->Items(1)->IsGrayed());
    }
    // A rest made by conversion carries the removed option and no chord quality.
    if (c.Mode == tAssignMode::amConvert && copy->Items(0)->IsRest()) {
      EXPECT_TRUE(copy->Items(0)->GetOption(tNoteOption::opRemoved));
      EXPECT_EQ(copy->Items(0)->ChordQuality(), cqNone);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Rhythm answer voice

TEST_F(tSpecialVoiceTest, RhythmAnswersHaveFixedBars)
{
  auto voice = Make<tVoiceEditRhythm>(tVoiceRole::vrAnswer);
  // A rhythm answer offers note values from a 32nd to a whole note, plus the eraser.
  EXPECT_EQ(voice->AllowedTools().NoteValues(), (tNoteValueSet{nv32nd, nv16th, nvEighth, nvQuarter, nvHalf, nvWhole}));
  EXPECT_TRUE(voice->AllowedTools().Eraser());
  voice->SetNewNotationInputMode(true);
  // In the new notation input a fixed bar count fills the voice with one whole rest per bar, with
  // the cursor on the first.
  voice->SetBarCountFixed(2);
  EXPECT_EQ(Shape(*voice), "wr wr");
  EXPECT_EQ(voice->GetInputCursor().Index, 0);
  // The rests of a rhythm answer are percussive, as its notes are.
  EXPECT_TRUE(voice->Items(1)->IsPercussive());

  tNoteArray inserted;
  tNoteArray removed;
  std::unique_ptr<tNote> note = MakeNote(-2, nvHalf);
  note->SetPercussive(true);
  // On success the voice keeps the note, so the test gives up its ownership only after the call
  // returns true; notes pushed out of the voice come back in removed and are freed here.
  ASSERT_TRUE(voice->InsertNoteAtCursor(tInputCursor(0, false, false), note.get(), inserted, removed));
  note.release();
  removed.FreeItems();
  // Inserting the half note turns the two rests into four items; setting the same bar count again
  // leaves the voice as it is.
  EXPECT_EQ(voice->Count(), 4);
  voice->SetBarCountFixed(2);
  EXPECT_EQ(voice->Count(), 4);

  // Clear goes back to the fixed bars, not to an empty voice.
  voice->Clear();
  EXPECT_EQ(Shape(*voice), "wr wr");

  auto untimed = Make<tVoiceEditRhythm>(tVoiceRole::vrAnswer);
  // Without a metre there are no bars to fix, and the fixed count reads -1.
  fTime.SetIndex(tTimeSignatureIndex::tsNoTime);
  untimed->SetBarCountFixed(3);
  EXPECT_EQ(untimed->BarCountFixed(), -1);
}

TEST_F(tSpecialVoiceTest, RhythmAnswersCheckTheSpaceInTheBar)
{
  auto voice = Make<tVoiceEditRhythm>(tVoiceRole::vrAnswer);
  voice->SetNewNotationInputMode(true);
  voice->BeginUpdate();
  voice->AddMonophonicNote(MakeNote(-2, nvHalf).release());
  voice->AddMonophonicNote(MakeNote(-1, nvQuarter).release());
  voice->AddMonophonicNote(MakeNote(-1, nvQuarter).release());
  voice->EndUpdate();
  // Index 1 follows the half note, so beat 3 leaves 3360 ticks in the bar: a half fits there, a
  // dotted half of 5040 does not.
  const tInputCursor onBeat3(1, false, false);
  EXPECT_TRUE(voice->NoteValueFitsInBar(onBeat3, nvHalf, tNoteType::ntNormal));
  EXPECT_FALSE(voice->NoteValueFitsInBar(onBeat3, nvHalf, tNoteType::ntDotted));
  EXPECT_TRUE(voice->IsInsertAtCursorAllowed(onBeat3, nvHalf, tNoteType::ntNormal));

  // On the second note of a triplet group only the same triplet value may go.
  voice->Clear();
  voice->BeginUpdate();
  for (int k = 0; k < 3; ++k)
    voice->AddMonophonicNote(MakeNote(-1, nvEighth, tNoteType::ntTriplet).release());
  voice->AddMonophonicNote(MakeNote(-1, nvHalf).release());
  voice->AddMonophonicNote(MakeNote(-1, nvQuarter).release());
  voice->EndUpdate();
  // Tuplet positions must be worked out before the cursor checks, which depend on them.
  voice->CalculatePosInTuplet();
  const tInputCursor second(1, false, false);
  EXPECT_TRUE(voice->IsInsertAtCursorAllowed(second, nvEighth, tNoteType::ntTriplet));
  EXPECT_FALSE(voice->IsInsertAtCursorAllowed(second, nvQuarter, tNoteType::ntNormal));
  EXPECT_FALSE(voice->IsInsertAtCursorAllowed(second, nv16th, tNoteType::ntTriplet));

  // A permanent note refuses.
  voice->Items(3)->SetQuestionRelation(tQuestionRelation::qrPreselected);
  EXPECT_FALSE(voice->IsInsertAtCursorAllowed(tInputCursor(3, false, false), nvQuarter, tNoteType::ntNormal));
}

TEST_F(tSpecialVoiceTest, OldRhythmInputKeepsTheCursorOnPlaceholders)
{
  // No new notation input here, so the voice uses the old input with grayed rests as placeholders.
  auto voice = Make<tVoiceEditRhythm>(tVoiceRole::vrAnswer);
  voice->BeginUpdate();
  voice->AddMonophonicNote(MakeNote(-2, nvQuarter).release());
  for (int k = 0; k < 3; ++k) {
    tNote* rest = MakeNote(-1, nvQuarter).release();
    rest->SetOption(tNoteOption::opGrayed, true);
    voice->AddMonophonicNote(rest);
  }
  voice->EndUpdate();
  EXPECT_TRUE(voice->HasGrayedRests());
  // The first placeholder is reachable, the ones behind it are not.
  EXPECT_TRUE(voice->IsSetInputCursorAllowed(tInputCursor(1, false, true)));
  EXPECT_FALSE(voice->IsSetInputCursorAllowed(tInputCursor(2, false, true)));
  // Before a placeholder the cursor is put on it.
  voice->SetInputCursor(tInputCursor(1, true, true));
  EXPECT_TRUE(voice->GetInputCursor().IsEqual(tInputCursor(1, false, true)));
  // In the old input a quarter fits in the bar when the placeholders count as free.
  EXPECT_TRUE(voice->NoteValueFitsInBar(tInputCursor(1, false, true), nvHalf, tNoteType::ntDotted));

  // Stepping forward lands on the next placeholder itself.
  voice->SetInputCursorDirect(tInputCursor(0, false, true));
  EXPECT_EQ(voice->ShiftInputCursor(1), 1);
  EXPECT_TRUE(voice->GetInputCursorDirect().IsEqual(tInputCursor(1, false, true)));

  // Hiding grayed rests sets the skip-rest option on the placeholders only, not on the note at
  // index 0.
  voice->SetShowGrayedRests(false);
  EXPECT_TRUE(voice->Items(1)->GetOption(tNoteOption::opSkipRest));
  EXPECT_FALSE(voice->Items(0)->GetOption(tNoteOption::opSkipRest));
  voice->ConvertGrayedRestsToRests();
  EXPECT_FALSE(voice->HasGrayedRests());

  auto copy = Make<tVoiceEditRhythm>(tVoiceRole::vrAnswer);
  // The copy takes one fixed bar, matching the single 4/4 bar of four quarters, and does not show
  // grayed rests, as the source does not.
  copy->Assign(voice.get(), tVoiceAssignMethod::vamCopyNotes);
  EXPECT_EQ(copy->BarCountFixed(), 1);
  EXPECT_FALSE(copy->ShowGrayedRests());
}

// ---------------------------------------------------------------------------------------------
// Harmony and stand-alone voices

TEST_F(tSpecialVoiceTest, HarmonyVoicesTakeNoPartInSubBarSelection)
{
  tVoiceHarmony harmony(true, tVoiceRole::vrHarmony, QStringLiteral("harmony"));
  harmony.SetVisible(true);
  // Sub-bar selection is refused even for a visible harmony voice, here before it has a metre or a
  // system.
  EXPECT_FALSE(harmony.IsSubBarEnabled(true));
  harmony.SetTimeSignature(&fTime);
  harmony.SetSystem(&fSystem);
  harmony.AddMonophonicNote(MakeNote(60, nvEighth).release());
  // Bar lines, stems and played lengths are worked out; no beams.
  EXPECT_EQ(harmony.Items(0)->LastIn(), tLastIn::liDoubleLineBar);
  EXPECT_EQ(harmony.Items(0)->StemDirection(), tStemDirection::sdUp);
  EXPECT_FALSE(harmony.Items(0)->IsBeamed());
}

// A harmony chord's stem goes the way of its tone farthest from the middle line, counted in
// lines and spaces: up when that tone lies below the line, down when above; a chord as far
// above as below, and a tone on the line, go down. The tones of one chord share the direction.
TEST_F(tSpecialVoiceTest, HarmonyChordsTakeTheirStemFromTheToneFarthestFromTheMiddleLine)
{
  auto harmony = Make<tVoiceHarmony>(tVoiceRole::vrHarmony);
  harmony->SetStaffBlockChords(true);
  for (const kvScoreTest::tChordStemCase& c : kvScoreTest::ChordStemCases()) {
    SCOPED_TRACE(c.Name);
    // Hidden during the rebuild so the stems come from the block-chord rule alone; the visible
    // check follows below.
    harmony->SetVisible(false);
    harmony->Clear();
    harmony->SetStaffDestStave(c.Stave);
    harmony->BeginUpdate();
    // The chord between two quarter rests.
    auto rest = MakeNote(-1);
    rest->SetLastInBlockChord(true);
    harmony->AddMonophonicNote(rest.release());
    for (size_t k = 0; k < c.Tones.size(); ++k) {
      auto note = MakeNote(c.Tones[k]);
      note->SetDestStave(c.Stave);
      note->SetLastInBlockChord(k + 1 == c.Tones.size());
      harmony->AddMonophonicNote(note.release());
    }
    harmony->AddMonophonicNote(MakeNote(-1).release());
    harmony->EndUpdate();
    ASSERT_EQ(harmony->Count(), int(c.Tones.size()) + 2);
    for (int i = 1; i <= int(c.Tones.size()); ++i) {
      // Every chord tone starts after the quarter rest, at tick 1680, which shows they sound
      // together.
      ASSERT_EQ(harmony->GetNoteAbsolutePosition(i), 1680);
      EXPECT_EQ(harmony->Items(i)->StemDirection(), c.Stem) << harmony->Items(i)->GetTone();
    }
    // A voice made visible in a metre keeps its chords' stems.
    harmony->SetVisible(true);
    for (int i = 1; i <= int(c.Tones.size()); ++i)
      EXPECT_EQ(harmony->Items(i)->StemDirection(), c.Stem) << "visible, " << harmony->Items(i)->GetTone();
  }
}

// On a grand staff a wide chord is split between the staves; each part takes its stem from its
// own stave's middle line. A progression without a metre has stems too.
TEST_F(tSpecialVoiceTest, AHarmonyChordSplitOverAGrandStaffHasAStemPerStave)
{
  tSystem grand;
  grand.AddGrandStaff();
  // Without a metre the chord has no bars, yet the stems below must still be set.
  fTime.SetIndex(tTimeSignatureIndex::tsNoTime);
  auto harmony = Make<tVoiceHarmony>(tVoiceRole::vrHarmony);
  harmony->SetSystem(&grand);
  harmony->SetStaffBlockChords(true);
  harmony->BeginUpdate();
  // E3 G3 on the bass stave (above its middle line), E4 G4 on the treble stave (below its own).
  const int tones[] = {52, 55, 64, 67};
  for (int tone : tones) {
    auto note = MakeNote(tone, nvHalf);
    note->SetLastInBlockChord(tone == 67);
    harmony->AddMonophonicNote(note.release());
  }
  harmony->EndUpdate();
  // Stave assignment happens here, after EndUpdate, using the grand staff's own staves; the
  // asserts check the split before the stems are compared.
  harmony->CalculateNotesStave(&grand);
  ASSERT_EQ(harmony->Items(0)->DestStave(), 1);
  ASSERT_EQ(harmony->Items(3)->DestStave(), 0);
  // Each part follows its own stave: the bass tones lie above the bass middle line and point down,
  // the treble tones lie below theirs and point up.
  EXPECT_EQ(harmony->Items(0)->StemDirection(), tStemDirection::sdDown);
  EXPECT_EQ(harmony->Items(1)->StemDirection(), tStemDirection::sdDown);
  EXPECT_EQ(harmony->Items(2)->StemDirection(), tStemDirection::sdUp);
  EXPECT_EQ(harmony->Items(3)->StemDirection(), tStemDirection::sdUp);
}

TEST_F(tSpecialVoiceTest, AStandAloneVoiceHasItsOwnTimeSignature)
{
  // A stand-alone voice has a metre of its own from the start, so it works without a fixture.
  auto voice = tVoiceStandAlone::Create(true);
  EXPECT_EQ(voice->VoiceRole(), tVoiceRole::vrStandalone);
  EXPECT_EQ(voice->VoiceName(), QStringLiteral("StandaloneVoice"));
  ASSERT_NE(voice->TimeSignature(), nullptr);
  fTime.SetIndex(tTimeSignatureIndex::ts3_4);
  auto source = Make<tVoiceStaff>();
  source->AddMonophonicNote(MakeNote(60, nvHalf).release());
  // Assigning copies the source's metre into the voice's own object instead of sharing the
  // pointer, so the later change of fTime to 6/8 leaves the voice at 3/4.
  voice->Assign(source.get(), tVoiceAssignMethod::vamCopyNotes);
  EXPECT_NE(voice->TimeSignature(), &fTime);
  EXPECT_EQ(voice->TimeSignature()->Index(), tTimeSignatureIndex::ts3_4);
  fTime.SetIndex(tTimeSignatureIndex::ts6_8);
  EXPECT_EQ(voice->TimeSignature()->Index(), tTimeSignatureIndex::ts3_4);
  EXPECT_EQ(Shape(*voice), "h60");
}
