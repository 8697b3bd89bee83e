// The solfege keyboard on a real question score: its range fitted to the question's tone ranges,
// the piano-like key layout (also la-based minor), heights, two notes on one key, and the keys
// pressed by mouse and Space.
#include "kvInputFakes.h"
#include "kvShownToneNames.h"

#include "input/uInstSolfege.h"
#include "input/uMngr.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"
#include "theory/uToneLibrary.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using enum tInstEvent;
using enum tQuestionRelation;
using enum tSolfegeOption;

// Manager that records every event it is posted as a pair of event and tone, then hands it to the
// base manager so the normal dispatch still runs; a payload without a note is recorded with tone
// -1.
class tTonePosts : public tMngrBase
{
public:
  void PostInstEvent(QWidget* aSender, tInstEvent aEvent, tInstData aData) override
  {
    const tNote* note = DataNote(aData);
    // The null check is what turns note-less posts into -1, so the expected lists below can mix
    // events with and without notes.
    fPosts.push_back({aEvent, note ? note->Tone() : -1});
    // Recording happens before forwarding, so fPosts keeps the order in which the keyboard posted,
    // not the order of any handling.
    tMngrBase::PostInstEvent(aSender, aEvent, aData);
  }
  std::vector<std::pair<tInstEvent, int>> fPosts;
};

// Each test gets one question score, a recording manager reading it, and a shown solfege keyboard
// attached to that manager.
class tInstSolfegeTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A new global tone library for every test, created before anything names a tone.
    gToneLibrary = std::make_unique<tToneLibrary>();
    fManager.SetVoiceList(&fScore);
    fInst.show();
    fInst.SetInstrumentManager(&fManager);
    // Width 600 with height 0: the keyboard's height comes from its own layout, which the layout
    // test reads back as 125.
    fInst.SetBounds(0, 0, 600, 0);
  }
  void TearDown() override
  {
    // The tone naming is global, so resetting it keeps a naming chosen in one test from leaking
    // into the next.
    gTonesNaming().SetCurrentToneNaming(tToneNamingFileV6::tnStandard);
    // Detaching the score leaves the manager with no pointer to it during teardown.
    fManager.SetVoiceList(nullptr);
  }
  // The limits are stored as int8_t, so only tones in -128..127 fit; -1,-1 is used below as the
  // unset pair.
  void SetLimits(int aLow, int aHigh) { fScore.SetToneRangeLimits(tPitchRangeFileV6{int8_t(aLow), int8_t(aHigh)}); }

  tVoiceListQuestion fScore{false};
  tTonePosts fManager;
  tInstSolfege fInst;
};

// Each case resets the solfege settings, sets the question's tone range, refreshes, and checks the
// button count, the octave offset and the first and highest button tones.
TEST_F(tInstSolfegeTest, RangeFromTheQuestion)
{
  struct tCase
  {
    int Low, High, Buttons, Offset, First, Last;
  };
  // Worked cases: 60..72 fits one octave plus the top tone, 13 buttons 60..72; 55..72 needs two
  // octaves, 25 buttons from 48 (offset -1) to 72; 60..67 gives 12 buttons 60..71 with no top
  // tone; 62..71 still starts at 60.
  for (const tCase& c : {tCase{60, 72, 13, 0, 60, 72}, tCase{55, 72, 25, -1, 48, 72}, tCase{60, 67, 12, 0, 60, 71},
                         tCase{62, 71, 12, 0, 60, 71}}) {
    // The reset is needed because settings from the previous case would otherwise carry over into
    // this one.
    fScore.SetSolfegeSettings(tSolfegeSettings{});
    SetLimits(c.Low, c.High);
    fManager.Refresh(false);
    const tSolfegeSettings& settings = fScore.SolfegeSettings();
    EXPECT_EQ(fInst.ButtonCount(), c.Buttons) << c.Low << ".." << c.High;
    EXPECT_EQ(settings.OctaveOffsetFromStepI, c.Offset) << c.Low << ".." << c.High;
    EXPECT_EQ(settings.GetFirstButtonTone(), c.First);
    EXPECT_EQ(settings.GetHighestButtonTone(), c.Last);
    // A plain Refresh never marks the range sticky; the next test shows what does.
    EXPECT_FALSE(settings.HasOption(soStickyUpdate));
  }
  // More than two octaves do not fit: the limits are passed over as if unset.
  SetLimits(-1, -1);
  // The settings for unset limits serve as the reference value.
  fManager.Refresh(false);
  const tSolfegeSettings unset = fScore.SolfegeSettings();
  // 40..90 spans 50 semitones, more than the 25 buttons of two octaves can hold, so the result
  // must equal the unset reference.
  SetLimits(40, 90);
  fManager.Refresh(false);
  EXPECT_EQ(fScore.SolfegeSettings(), unset);
}

// NotifyToneRangeChanged, unlike Refresh, marks the fitted range as sticky.
TEST_F(tInstSolfegeTest, StickyTwoOctavesStay)
{
  SetLimits(55, 72);
  fManager.NotifyToneRangeChanged();
  EXPECT_TRUE(fScore.SolfegeSettings().HasOption(soStickyUpdate));
  EXPECT_EQ(fInst.ButtonCount(), 25);
  // On its own, 60..67 would give 12 buttons (see the previous test); the sticky flag keeps the
  // 25-button two-octave layout with its top tone.
  SetLimits(60, 67);
  fManager.Refresh(false);
  EXPECT_EQ(fInst.ButtonCount(), 25);
  EXPECT_TRUE(fScore.SolfegeSettings().HasOption(soTwoOctaves));
  EXPECT_TRUE(fScore.SolfegeSettings().HasOption(soAddTopTone));
}

// 13 keys over a width of 600: white keys in the lower row, black keys raised to the top offset.
TEST_F(tInstSolfegeTest, KeysAreLaidOutLikeAPiano)
{
  SetLimits(60, 72);
  fManager.Refresh(false);
  ASSERT_EQ(fInst.ButtonCount(), 13);
  EXPECT_EQ(fInst.GetTopOffset(), 10);
  // White keys sit 76 apart: button 12 is the eighth white key, 7 × 76 = 532, and button 1 (the
  // first black key) sits half a step in at 38, in the top row at y 10.
  EXPECT_EQ(fInst.Button(0)->geometry(), QRect(0, 69, 65, 45));
  EXPECT_EQ(fInst.Button(1)->geometry(), QRect(38, 10, 65, 45));
  EXPECT_EQ(fInst.Button(12)->geometry(), QRect(532, 69, 65, 45));
  // Forced and actual height agree at 125 because the fixture set height 0 and left the sizing to
  // the keyboard.
  EXPECT_EQ(fInst.ForcedHeight(), 125);
  EXPECT_EQ(fInst.height(), 125);
  // The key text comes from the same naming call the score would use for tone 60 in its key.
  EXPECT_EQ(fInst.Button(0)->Text(), gTonesNaming().GetToneNameWoctaveMarkings(60, nullptr, &fScore.Key(), false));

  // La-based minor: la first, the raised seventh left of the upper la.
  gTonesNaming().SetCurrentToneNaming(tToneNamingFileV6::tnRelativeDo_LaMinor);
  // Changing the scale does not move the keys by itself; LayoutButtons is called explicitly.
  fScore.Key().SetScale(tScaleMode::roMinor);
  fInst.LayoutButtons();
  EXPECT_EQ(fInst.Button(0)->x(), 0);
  EXPECT_EQ(fInst.Button(11)->x(), 468);
  EXPECT_EQ(fInst.Button(12)->x(), 504);
  // A smaller y puts button 11 in the raised row, left of button 12 (the upper la) and 36 pixels
  // from it.
  EXPECT_LT(fInst.Button(11)->y(), fInst.Button(12)->y());
}

// Small screens with reduced height use a fixed 57 pixels below the top offset.
TEST_F(tInstSolfegeTest, ReducedHeightOnSmallScreens)
{
  fInst.SetScreenSizeAdaption(tScreenSizeAdaption::ssaSmall);
  fInst.SetReduceHeight(true);
  EXPECT_EQ(fInst.ForcedHeight(), fInst.GetTopOffset() + 57);
  // A safe bottom margin above gap and frame adds the difference.
  fInst.SetSafeBottomMargin(10);
  // Of the 10-pixel margin, 3 are already covered by the gap and frame, so only 7 are added.
  EXPECT_EQ(fInst.ForcedHeight(), fInst.GetTopOffset() + 57 + 7);
  EXPECT_EQ(fInst.height(), fInst.GetTopOffset() + 57 + 7);
}

// Two answer notes on tone 64, one correct and one wrong, must share one key.
TEST_F(tInstSolfegeTest, TwoNotesOnOneKeyShowFillAndOutline)
{
  SetLimits(60, 72);
  auto* answer = new tVoiceStaff(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
  fScore.Add(answer);
  fScore.SetLimitedVoice(answer);
  for (tQuestionRelation relation : {qrCorrect, qrWrong}) {
    auto* note = new tNote(64, 0, -1, tNoteEvaluation::neNotEvaluated);
    note->SetQuestionRelation(relation);
    answer->AddNote(note);
  }
  fManager.Refresh(false);
  // Index 4 because the first button tone is 60 and 64 − 60 = 4.
  auto* key = static_cast<tSolfegeButton*>(fInst.Button(4));
  // The first note's relation is kept as the key's main one and the second as its second one;
  // having both thickens the frame from 3 to 4.
  EXPECT_EQ(key->QuestionRelation(), qrCorrect);
  EXPECT_EQ(key->QuestionRelationTwo(), qrWrong);
  EXPECT_EQ(key->FrameThickness(), 4);
  // The rendered keyboard is sampled at the key's vertical middle, 4 pixels and 1 pixel left of
  // its rectangle, where two different fixed colours are expected.
  const QImage shown = fInst.grab().toImage();
  const int midY = key->y() + key->height() / 2;
  EXPECT_EQ(shown.pixel(key->x() - 4, midY), 0xFFFF4F55u);
  EXPECT_EQ(shown.pixel(key->x() - 1, midY), 0xFF69B547u);
  // A new relation clears the outline.
  key->SetQuestionRelation(qrSelected);
  // Setting a single relation also resets the second one, and the frame goes back to 3.
  EXPECT_EQ(key->QuestionRelationTwo(), qrNotSelected);
  EXPECT_EQ(key->FrameThickness(), 3);
}

// The events a key press posts, in order, for a mouse click and for the Space key.
TEST_F(tInstSolfegeTest, KeysPressedByMouseAndSpace)
{
  SetLimits(60, 72);
  fManager.Refresh(false);
  fManager.fPosts.clear();
  // Button 2 is tone 62 (60 + 2); a click enters the instrument, then the tone, then presses and
  // releases.
  QTest::mouseClick(fInst.Button(2), Qt::LeftButton);
  using P = std::pair<tInstEvent, int>;
  EXPECT_EQ(fManager.fPosts,
            (std::vector<P>{{ieInstrumentEnter, 62}, {ieToneEnter, 62}, {ieMouseDown, 62}, {ieMouseUp, 62}}));
  fManager.fPosts.clear();
  // Space on button 4 first moves the hover: 62 is left and 64 entered, then the press (true)
  // posts mouse down and the release (false) posts mouse up.
  fInst.DoButtonNavigation(4, tButtonNavigation::bnSpace, true);
  fInst.DoButtonNavigation(4, tButtonNavigation::bnSpace, false);
  EXPECT_EQ(fManager.fPosts,
            (std::vector<P>{{ieToneLeave, 62}, {ieToneEnter, 64}, {ieMouseDown, 64}, {ieMouseUp, 64}}));

  tWarnCatcher warnings;
  // With 13 buttons the valid indexes are 0..12; 13 gives -1 and a warning naming the index, the
  // first button tone and the count.
  EXPECT_EQ(fInst.ButtonIndexToTone(13), -1);
  EXPECT_TRUE(warnings.Contains(
      "tInstSolfege.ButtonIndexToTone: out of range Index:13 FirstButtonTone:60 ButtonList.Count:13"));
}

// The keys' names as the user reads them, in letters and in fixed-do syllables: a black key's
// name carries the sharp sign ("do♯", "C♯"), and no key shows a written "#" or "b".
TEST_F(tInstSolfegeTest, KeyNamesCarryTheirSigns)
{
  SetLimits(60, 72);
  // Standard letter names and fixed-do syllables are both checked on the same 13 keys.
  for (const tToneNamingFileV6 naming : {tToneNamingFileV6::tnStandard, tToneNamingFileV6::tnFixedDo}) {
    gTonesNaming().SetCurrentToneNaming(naming);
    // Refreshing after each naming change rebuilds the key texts in the new naming.
    fManager.Refresh(false);
    ASSERT_EQ(fInst.ButtonCount(), 13);
    for (int i = 0; i < fInst.ButtonCount(); ++i) {
      const QString text = fInst.Button(i)->Text();
      // Button i is tone 60 + i, so only black keys may end in the sharp sign U+266F.
      EXPECT_EQ(text.endsWith(QStringLiteral("\u266F")), !kvSpelling::IsWhiteKey(60 + i)) << text.toStdString();
      EXPECT_FALSE(kvShownToneNames::HasWrittenSignAfterName(text)) << text.toStdString();
    }
  }
}

// Everything that reads the key's root is the same with the key chord shown or not: the root (the
// tonic at or below the question's first tone), the tones steps I..VIII enter, the solfege
// keyboard's buttons and their names, and the question's tones named in movable do with octave
// marks and in degrees. With the chord shown, its tones stand on their staves.
TEST_F(tInstSolfegeTest, WhatReadsTheKeysRootIsTheSameWithTheKeyChordShownOrNot)
{
  // One case: its staves, key signature, two-octave numbering, question tones and the root
  // expected for them.
  struct tCase
  {
    const char* Name;
    std::vector<std::pair<tClefType, tStaveGroupType>> Staves;
    int Signature;
    bool TwoOctaves;
    std::vector<int> Tones;
    int Root;
  };
  using enum tStaveGroupType;
  // Root traces: the first tone is 74 and the C at or below it is 72; for 61 the D at or below is
  // 50, since 62 is above; for 44 the A is 33; for 47 the C is 36; for 84 the root is 84 itself.
  const tCase cases[] = {
      {"treble, high above the root (C major from D5)",
       {{tClefType::ctG, sgtNotGrouped}},
       0,
       false,
       {74, 81, 86, 84},
       72},
      {"treble, below the tonic (D major from C#4)", {{tClefType::ctG, sgtNotGrouped}}, 2, false, {61, 62, 64, 66}, 50},
      {"treble, a chord high above the stave (C major, C6 E6 G6)",
       {{tClefType::ctG, sgtNotGrouped}},
       0,
       false,
       {84, 88, 91},
       84},
      {"bass (A major from G#2)", {{tClefType::ctF, sgtNotGrouped}}, 3, false, {44, 45, 47, 49}, 33},
      {"numbered over two octaves (D major from C#4)",
       {{tClefType::ctG, sgtNotGrouped}},
       2,
       true,
       {61, 62, 66, 69, 73, 74},
       50},
      {"grand staff (C major from B2)",
       {{tClefType::ctG, sgtGrandStaffBegin}, {tClefType::ctF, sgtGrandStaffEnd}},
       0,
       false,
       {47, 48, 52, 55, 60},
       36},
  };
  // What each run records, so the run with the key chord can be compared with the run without it.
  struct tSeen
  {
    int Root = -1;
    std::vector<int> Steps;
    int FirstButton = -1;
    int LastButton = -1;
    QStringList Names;
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // seen[0] holds the run without the key chord, seen[1] the run with it.
    tSeen seen[2];
    for (const bool shown : {false, true}) {
      SCOPED_TRACE(shown ? "key chord shown" : "no key chord");
      // A new score for each run, so nothing carries over from the other run.
      tVoiceListQuestion score(false);
      for (const auto& [clef, group] : c.Staves)
        score.SheetParams().Staves().AddStave(clef, group);
      tKey& key = score.Key();
      key.SetSignature(c.Signature);
      key.SetTwoOctaveNumbering(c.TwoOctaves);
      // The tonic type is the only setting that differs between the two runs.
      key.SetTonicType(shown ? tTonicType::tncChord : tTonicType::tncNone);
      tVoiceStaff* question = kvScoreTest::AddVoice(score, tVoiceRole::vrQuestion, 0);
      for (const int tone : c.Tones)
        kvScoreTest::Append(*question, tone, tNoteValue::nvQuarter);
      tVoiceStaff::SetNotesDestStave(*question, 0, true, true, &score.SheetParams().Staves());
      // The limits come from the question's own lowest and highest tones, and the root is set only
      // after that, from the question.
      score.SetToneRangeLimits(question->GetHighestAndLowestTone());
      score.SetKeyScaleRootMidiTone(question);
      // This score is local, so the manager is pointed back at the fixture score at the end of
      // each run, before this one is destroyed.
      fManager.SetVoiceList(&score);

      tSeen& now = seen[shown ? 1 : 0];
      now.Root = key.ScaleRootMidiTone();
      // Steps 0..7 are steps I..VIII with no accidental; step 0 must equal the root.
      for (int step = 0; step <= 7; ++step)
        now.Steps.push_back(key.CalculateToneFromKeyboard(step, tAccidental::cNoSign).Tone);
      // Both namings add the question's tone names and then the button texts to one list, in the
      // same order in both runs, so a single joined string compares them all.
      for (const tToneNamingFileV6 naming :
           {tToneNamingFileV6::tnRelativeDo_LaMinor, tToneNamingFileV6::tnDegreeArabic}) {
        gTonesNaming().SetCurrentToneNaming(naming);
        for (const int tone : c.Tones)
          now.Names << gTonesNaming().GetToneNameWoctaveMarkings(tone, nullptr, &key, false);
        // The refresh follows the naming change, so the button texts are read in the naming just
        // chosen.
        fManager.Refresh(false);
        for (int i = 0; i < fInst.ButtonCount(); ++i)
          now.Names << fInst.Button(i)->Text();
      }
      // Standard naming is restored before the settings are read, and it is also the state the
      // fixture's teardown expects.
      gTonesNaming().SetCurrentToneNaming(tToneNamingFileV6::tnStandard);
      const tSolfegeSettings settings = score.SolfegeSettings();
      now.FirstButton = settings.GetFirstButtonTone();
      now.LastButton = settings.GetHighestButtonTone();
      // Every question tone must have a button, so the fitted range covers the whole question.
      for (const int tone : c.Tones)
        EXPECT_GE(fInst.ToneToButtonIndex(settings, tone), 0) << "no button for " << tone;

      EXPECT_EQ(now.Root, c.Root);
      if (shown) {
        // The shown key chord has four tones, each checked against the score's staves.
        ASSERT_EQ(key.TonicTonesShown().Count(), 4);
        kvScoreTest::ExpectKeyChordOnItsStaves(key.TonicTonesShown(), score.SheetParams().Staves());
      }
      fManager.SetVoiceList(&fScore);
    }
    EXPECT_EQ(seen[1].Root, seen[0].Root);
    EXPECT_EQ(seen[1].Steps, seen[0].Steps);
    EXPECT_EQ(seen[0].Steps.front(), seen[0].Root) << "step I is the root";
    EXPECT_EQ(seen[1].FirstButton, seen[0].FirstButton);
    EXPECT_EQ(seen[1].LastButton, seen[0].LastButton);
    EXPECT_EQ(seen[1].Names.join(u' ').toStdString(), seen[0].Names.join(u' ').toStdString());
  }
}

}  // namespace
