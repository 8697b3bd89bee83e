// Question scores: options and their groups, resetting for a new question, the real-time
// reference against the program's clock, editable answers, and keyboard shortcuts.

#include "score/kvVoiceListBuilders.h"
#include "score/kvVoiceShapes.h"
#include "support/kvFakeClock.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "theory/uNote_PlayType.h"

#include "foundation/uOSDialogs.h"

#include <gtest/gtest.h>

using namespace kvScoreTest;
using enum tNoteValue;
using enum tVoiceRole;
using enum tGroupId;
using enum tQuestionRelation;

namespace {

// An option with the given id and one element per tone.
std::unique_ptr<tMultipleChoiceOption> Option(int32_t aId, std::initializer_list<int> aTones = {60})
{
  auto option = std::make_unique<tMultipleChoiceOption>();
  option->SetOptionID(aId);
  // Each tone becomes one element; the chord grouping tests below rely on the element count.
  for (int tone : aTones)
    option->Add(std::make_unique<tMultipleChoiceOptElem>(tone, 0));
  return option;
}

// Group ids in list order, so a whole list can be checked with one comparison.
std::vector<tGroupId> Groups(const tMultipleChoiceOptionList& aList)
{
  std::vector<tGroupId> result;
  for (const auto& option : aList)
    result.push_back(option->GroupId());
  return result;
}

// Selection marks in list order, for the same kind of whole-list checks.
std::vector<tQuestionRelation> Relations(const tMultipleChoiceOptionList& aList)
{
  std::vector<tQuestionRelation> result;
  for (const auto& option : aList)
    result.push_back(option->QuestionRelation());
  return result;
}

}  // namespace

// The base fixture only fixes the screen scale and collects warnings; the real-time fixture builds
// on it.
class tQuestionScoreTest : public ::testing::Test
{
protected:
  void SetUp() override { SetScreenScale(1.0); }
  tWarnCatcher fWarnings;
};

// ---- options ----

TEST_F(tQuestionScoreTest, WhichQuestionScoresHaveOptions)
{
  // A chord progression score has an option list from the start, and its chord quality set starts
  // empty.
  tVoiceListChordProg progression;
  ASSERT_NE(progression.MultipleChoice(), nullptr);
  EXPECT_TRUE(progression.ChordQualitySet().IsEmpty());
  progression.SetChordQualitySet({tChordQuality::cqMaj, tChordQuality::cqMi, tChordQuality::cq7});
  EXPECT_EQ(progression.ChordQualityCount(), 3);
  progression.MultipleChoice()->Add(Option(7));
  progression.MultipleChoice()->SetLayout(tMultipleChoiceLayout::mlGroups);
  progression.MultipleChoice()->SetGroupName(giTwo, QStringLiteral("second"));

  // A real-time score has no option list of its own until it copies one from a score that has one,
  // together with the layout and group names.
  tVoiceListRealTime realTime;
  EXPECT_EQ(realTime.MultipleChoice(), nullptr);
  realTime.AssignVoicelist(&progression, true);
  ASSERT_NE(realTime.MultipleChoice(), nullptr);
  ASSERT_EQ(realTime.MultipleChoice()->Count(), 1);
  EXPECT_EQ(realTime.MultipleChoice()->Items(0)->OptionID(), 7);
  EXPECT_EQ(realTime.MultipleChoice()->Layout(), tMultipleChoiceLayout::mlGroups);
  EXPECT_EQ(realTime.MultipleChoice()->GetGroupName(giTwo), QStringLiteral("second"));

  // From a question without options the options go.
  tVoiceListQuestion plain(false);
  // The copy does not keep the old options when the source has none.
  realTime.AssignVoicelist(&plain, true);
  EXPECT_EQ(realTime.MultipleChoice(), nullptr);
}

TEST_F(tQuestionScoreTest, SelectingAndMarkingOptions)
{
  tMultipleChoiceOptionList list;
  // The id 4 appears twice, so both of those options are marked selected below.
  for (int32_t id : {3, 4, 5, 4})
    list.Add(Option(id));

  // The call returns true only when a mark changed, so the same call a second time returns false.
  EXPECT_TRUE(list.SetSelectedID(4));
  EXPECT_EQ(Relations(list), (std::vector{qrNotSelected, qrSelected, qrNotSelected, qrSelected}));
  EXPECT_FALSE(list.SetSelectedID(4));
  // An id nobody has: every option unselected, True because some were selected.
  EXPECT_TRUE(list.SetSelectedID(99));
  EXPECT_EQ(Relations(list), (std::vector{qrNotSelected, qrNotSelected, qrNotSelected, qrNotSelected}));
  EXPECT_FALSE(list.SetSelectedID(99));

  // The first id is marked correct and the second wrong; every other option is marked not
  // selected.
  EXPECT_TRUE(list.SetCorrectWrongID(5, 3));
  EXPECT_EQ(Relations(list), (std::vector{qrWrong, qrNotSelected, qrCorrect, qrNotSelected}));
  EXPECT_FALSE(list.SetCorrectWrongID(5, 3));

  bool isNew = false;
  list.Items(0)->SetTitle(QStringLiteral("m3"));
  // An existing item is emptied of elements and its mark is reset, but its title stays and isNew
  // is false.
  tMultipleChoiceOption* cleared = list.GetClearedItem(0, isNew);
  EXPECT_FALSE(isNew);
  EXPECT_EQ(cleared->Count(), 0);
  EXPECT_EQ(cleared->Title(), QStringLiteral("m3"));
  EXPECT_EQ(cleared->QuestionRelation(), qrNotSelected);
  // An index past the end appends a single item, at index 4 and not 10, and sets isNew.
  tMultipleChoiceOption* appended = list.GetClearedItem(10, isNew);
  EXPECT_TRUE(isNew);
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.Items(4), appended);
}

TEST_F(tQuestionScoreTest, IntervalOptionsAreGroupedByOctave)
{
  // Supplies program text lines by number for the length of the test; the group names below are
  // read from them.
  tProgStrLines lines{{531, "Unison to 7th"}, {532, "Octave to 14th"}, {533, "Two octaves"}, {534, "Three octaves"}};
  tMultipleChoiceOptionList list;
  for (int32_t id : {0, 7, 12, 19, 24, 36, -5, -13})
    list.Add(Option(id));
  list.DetectGroups(tToneDefinitionType::tdtInterval);
  // 0 and 7 fall in the first group, 12 and 19 in the second, 24 in the third and 36 in the
  // fourth; the negative ids -5 and -13 land in the first and fourth groups.
  EXPECT_EQ(Groups(list), (std::vector{giOne, giOne, giTwo, giTwo, giThree, giFour, giOne, giFour}));
  EXPECT_EQ(list.Layout(), tMultipleChoiceLayout::mlPiano);
  EXPECT_EQ(list.GetGroupName(giOne), QStringLiteral("Unison to 7th"));
  EXPECT_EQ(list.GetGroupName(giFour), QStringLiteral("Three octaves"));
}

TEST_F(tQuestionScoreTest, ChordOptionsAreGroupedByTheirNumberOfTones)
{
  tProgStrLines lines{{525, "Triads"}, {526, "Four-note chords"}, {527, "Larger chords"}};
  {
    tMultipleChoiceOptionList list;
    // Only triads: the list stays in one group with the default layout.
    list.Add(Option(0, {60, 64, 67}));
    list.Add(Option(1, {60, 63, 67}));
    list.DetectGroups(tToneDefinitionType::tdtChord);
    EXPECT_EQ(list.Layout(), tMultipleChoiceLayout::mlDefault);
    EXPECT_EQ(Groups(list), (std::vector{giOne, giOne}));
  }
  {
    tMultipleChoiceOptionList list;
    list.Add(Option(0, {60, 64, 67}));
    list.Add(Option(1, {60, 64, 67, 70}));
    list.Add(Option(2, {60, 63, 67}));
    // Mixing three- and four-element options switches to the group layout, with triads in the
    // first group and four-note chords in the second.
    list.DetectGroups(tToneDefinitionType::tdtChordInversion);
    EXPECT_EQ(list.Layout(), tMultipleChoiceLayout::mlGroups);
    EXPECT_EQ(Groups(list), (std::vector{giOne, giTwo, giOne}));
    EXPECT_EQ(list.GetGroupName(giOne), QStringLiteral("Triads"));
    EXPECT_EQ(list.GetGroupName(giTwo), QStringLiteral("Four-note chords"));
  }
  {
    // Four-note and larger chords: the groups start at giOne, skipping the empty triads.
    tMultipleChoiceOptionList list;
    list.Add(Option(0, {60, 64, 67, 70, 74}));
    list.Add(Option(1, {60, 64, 67, 70}));
    list.DetectGroups(tToneDefinitionType::tdtChord);
    EXPECT_EQ(Groups(list), (std::vector{giTwo, giOne}));
    EXPECT_EQ(list.GetGroupName(giTwo), QStringLiteral("Larger chords"));
  }
  tMultipleChoiceOptionList scales;
  scales.SetLayout(tMultipleChoiceLayout::mlPiano);
  // Detecting groups for scales resets the piano layout to the default, even on an empty list.
  scales.DetectGroups(tToneDefinitionType::tdtScale);
  EXPECT_EQ(scales.Layout(), tMultipleChoiceLayout::mlDefault);
}

TEST_F(tQuestionScoreTest, OptionElementsFromAndToVoices)
{
  tVoiceListStaff score(true, 0);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* voice = AddVoice(score, vrQuestion);
  for (int tone : {60, 64, 67, 72})
    Append(*voice, tone, nvQuarter);
  // The backward voice is built first so that the option below can take its backward playing from
  // the voice.
  voice->FillBackwardVoice(false, nullptr);
  ASSERT_NE(voice->BackwardVoice(), nullptr);

  tMultipleChoiceOption option;
  // Notes 1 to 2 are both included, which gives 64 and 67.
  option.AddFromVoice(*voice, 1, 2);
  ASSERT_EQ(option.Count(), 2);
  EXPECT_EQ(option.Items(0)->MidiTone(), 64);
  EXPECT_EQ(option.Items(1)->MidiTone(), 67);
  ASSERT_NE(option.BackwardPlaying(), nullptr);
  EXPECT_EQ(option.BackwardPlaying()->Count(), voice->BackwardVoice()->Count());

  tMultipleChoiceElemList whole;
  // -1 for both start and end takes the whole voice; a start after the end takes nothing.
  whole.AddFromVoice(*voice, -1, -1);
  EXPECT_EQ(whole.Count(), 4);
  tMultipleChoiceElemList none;
  none.AddFromVoice(*voice, 3, 1);
  EXPECT_EQ(none.Count(), 0);
  // An end beyond the voice stops at its last note.
  tMultipleChoiceElemList clipped;
  clipped.AddFromVoice(*voice, 2, 40);
  EXPECT_EQ(clipped.Count(), 2);

  // Back into a voice without time: whole notes.
  auto standalone = tVoiceStandAlone::Create(true);
  whole.Items(0)->SetChordQuality(tChordQuality::cqMaj);
  // Converting into a stand-alone voice sets it to no time and gives whole notes; the chord
  // quality of each element is carried over.
  whole.ConvertToVoice(*standalone);
  EXPECT_EQ(standalone->TimeSignature()->Index(), tTimeSignatureIndex::tsNoTime);
  EXPECT_EQ(Shape(*standalone), "w60 w64 w67 w72");
  EXPECT_EQ(standalone->Items(0)->ChordQuality(), tChordQuality::cqMaj);
  // A voice in a timed score is refused.
  EXPECT_THROW(whole.ConvertToVoice(*voice), eAssertionFailed);

  // The third field is not kept: it comes back as 0, while the tone, the second field and the
  // chord quality are preserved.
  tMultipleChoiceOptElem elem(tBasicNote{62, -1, 3, tChordQuality::cqMi7});
  EXPECT_EQ(elem.AsBasicNote(), (tBasicNote{62, -1, 0, tChordQuality::cqMi7}));
}

TEST_F(tQuestionScoreTest, OptionCopiesLeaveShortcutsAndBackwardPlayingBehind)
{
  auto source = Option(12, {60, 72});
  source->SetTitle(QStringLiteral("Octave"));
  source->SetGroupId(giTwo);
  source->SetQuestionRelation(qrCorrect);
  source->SetKeyboardShortCut(0x4F, u'o', Qt::NoModifier);
  tMultipleChoiceOption copy;
  copy.Add(std::make_unique<tMultipleChoiceOptElem>(50, 0));
  // Assign replaces the element that was already there (50), so only the source's two tones
  // remain.
  copy.Assign(*source);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Items(1)->MidiTone(), 72);
  EXPECT_EQ(copy.Title(), QStringLiteral("Octave"));
  EXPECT_EQ(copy.OptionID(), 12);
  EXPECT_EQ(copy.GroupId(), giTwo);
  EXPECT_EQ(copy.QuestionRelation(), qrCorrect);
  // The shortcut is not copied, although title, id, group and mark are.
  EXPECT_FALSE(copy.HasKeyboardShortcut());
  // A value outside the accepted group ids raises eAssertionFailed.
  EXPECT_THROW(copy.SetGroupId(static_cast<tGroupId>(4)), eAssertionFailed);
}

TEST_F(tQuestionScoreTest, KeyboardShortcutsMatchByCharacterAndShift)
{
  tKeyboardShortCut shortcut;
  EXPECT_FALSE(shortcut.IsSet());
  // A character alone is enough for IsSet; the key code is 0 here.
  shortcut.SetValues(0, u'a', Qt::NoModifier);
  EXPECT_TRUE(shortcut.IsSet());
  EXPECT_TRUE(shortcut.CharMatch(u'a', Qt::NoModifier));
  // Matching needs the same character and the same shift state.
  EXPECT_FALSE(shortcut.CharMatch(u'a', Qt::ShiftModifier));
  EXPECT_FALSE(shortcut.CharMatch(u'b', Qt::NoModifier));
  tKeyboardShortCut other;
  // The character matches but the key code differs, so IsSame is false until Assign copies the
  // values.
  other.SetValues(0x41, u'a', Qt::NoModifier);
  EXPECT_FALSE(shortcut.IsSame(other));
  other.Assign(shortcut);
  EXPECT_TRUE(shortcut.IsSame(other));
  other.Clear();
  EXPECT_FALSE(other.IsSet());
}

// ---- a new question ----

TEST_F(tQuestionScoreTest, ResetKeepsTheQuestionVoicesEmptied)
{
  tVoiceListQuestion score(true);
  score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* question = AddVoice(score, vrQuestion);
  Append(*question, 60, nvWhole);
  // Layout before the reset: 0 question, 1 lead sheet chords, 2 their harmony, 3 answer, 4
  // accompaniment.
  auto* chords = AddChordVoice<tVoiceChordLeadSheet>(score, vrNone);
  AppendChord(*chords, 60, tChordQuality::cqMaj, nvWhole);
  tVoiceStaff* answer = AddVoice(score, vrAnswer);
  Append(*answer, 62, nvWhole);
  tVoiceStaff* accompaniment = AddVoice(score, vrAccompany);
  score.GenericItemList().AddRelatedItemType(question, tVoiceGenericItemType::vgtClapList);
  // One recorded clap gives the question's clap item content, which the reset must remove.
  static_cast<tVoiceItemClapList*>(score.GenericItemList().Items(0))
      ->AddAndLinkClap(0, 0, tAnswerInputMethod::aipKeyboard);
  score.GenericItemList().AddRelatedItemType(answer, tVoiceGenericItemType::vgtPitchList);
  score.SetSelectedVoice(question);

  // Chord voices are kept when asked, with their harmony voice.
  score.ResetVoiceList({chords});
  ASSERT_EQ(score.Count(), 3);
  EXPECT_EQ(score.Items(0), question);
  EXPECT_EQ(score.Items(1), chords);
  EXPECT_EQ(score.Items(2), chords->HarmonyVoice());
  EXPECT_EQ(question->Count(), 0);
  EXPECT_EQ(chords->Count(), 0);
  EXPECT_EQ(score.SelectedVoice(), question);
  EXPECT_FALSE(score.IsUpdating());
  ASSERT_EQ(score.GenericItemList().Count(), 1);
  EXPECT_EQ(score.GenericItemList().Items(0)->RelatedVoice(), question);
  EXPECT_FALSE(score.GenericItemList().Items(0)->HasContent());
  EXPECT_NE(accompaniment, nullptr);

  // With nothing asked for, only the question voices stay; a selection elsewhere is cleared.
  score.SetSelectedVoice(chords);
  // The selected chords are dropped, so the selection becomes -1 and the key root goes back to -1.
  score.ResetVoiceList({});
  ASSERT_EQ(score.Count(), 1);
  EXPECT_EQ(score.Items(0), question);
  EXPECT_EQ(score.SelectedVoiceIndex(), -1);
  EXPECT_EQ(score.Key().ScaleRootMidiTone(), -1);
}

// ---- real-time answers ----

class tRealTimeScoreTest : public tQuestionScoreTest
{
protected:
  void SetUp() override
  {
    tQuestionScoreTest::SetUp();
    fScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fQuestion = AddVoice(fScore, vrQuestion);
    // A leading whole-bar rest, then 60 and 62 as half notes; this rest bar is the one taken off
    // the reference below.
    Append(*fQuestion, -1, nvWhole);
    Append(*fQuestion, 60, nvHalf);
    Append(*fQuestion, 62, nvHalf);
  }

  // The program clock reads 500000 for the whole test, the value used when a time stamp of 0 is
  // passed.
  tFakeClock fClock{45000.5, 500000};
  tVoiceListPitch fScore;
  tVoiceStaff* fQuestion = nullptr;
};

TEST_F(tRealTimeScoreTest, ReferenceStartsAtTheFirstBarOfTheAnswer)
{
  EXPECT_TRUE(fScore.HasPitch());
  EXPECT_TRUE(fScore.WaitingForAnswer());
  // A new pitch score starts at tempo 90 and waits for an answer.
  EXPECT_EQ(fScore.RecordedTempo(), 90);
  EXPECT_EQ(fScore.LeadingBarsWithRests(), 1);

  // Time stamp 0 takes the clock; a pitch score adds 30 ms; the leading rest bar (2000 ms at
  // 120) is taken off while waiting for the answer.
  fScore.SetReferenceTimeStamp(0, 120);
  EXPECT_EQ(fScore.RecordedTempo(), 120);
  EXPECT_EQ(fScore.ReferenceTimeStamp(), 500000u + 30u - 2000u);
  // At 120 a 4/4 bar lasts 4 × 500 = 2000 ms, so the first note after the rest bar plays at 2000.
  EXPECT_EQ(fQuestion->Items(1)->PlayedPositionTime(), 2000);

  // Once the score is no longer waiting, no bar is taken off: 10000 + 30.
  fScore.SetWaitingForAnswer(false);
  fScore.SetReferenceTimeStamp(10000, 120);
  EXPECT_EQ(fScore.ReferenceTimeStamp(), 10030u);
  // A tempo of 0 is rejected with a warning, and the reference keeps its last value.
  fScore.SetReferenceTimeStamp(10000, 0);
  EXPECT_EQ(fScore.ReferenceTimeStamp(), 10030u);
  EXPECT_TRUE(fWarnings.Contains("tVoiceListRealTime.SetReferenceTimeStamp: aRecordedTempo invalid"));

  // Half a bar is 1000 ms: exactly there is not yet the next bar.
  EXPECT_FALSE(fScore.IsTimeStampNextBar(11030));
  EXPECT_TRUE(fScore.IsTimeStampNextBar(11031));
  EXPECT_TRUE(fScore.IsTimeStampNextBar(13031));
  EXPECT_TRUE(fWarnings.Contains("tVoiceListRealTime.IsTimeStampNextBar: TimeStamp is after next bar"));

  // The arguments are bars and beats at 120: 1 bar plus 2 beats is 2000 + 1000 = 3000, and -1 bar
  // -1 beat is -2500.
  fScore.AdjustReferenceTimeStamp(1, 2);
  EXPECT_EQ(fScore.ReferenceTimeStamp(), 10030u + 3000u);
  fScore.AdjustReferenceTimeStamp(-1, -1);
  EXPECT_EQ(fScore.ReferenceTimeStamp(), 10030u + 3000u - 2500u);
  // The reset sets the reference to 0 and switches back to taking the reference from the next bar.
  fScore.ResetReferenceTimeStamp();
  EXPECT_EQ(fScore.ReferenceTimeStamp(), 0u);
  EXPECT_TRUE(fScore.ReferenceFromNextBar());
}

TEST_F(tRealTimeScoreTest, FirstInputSetsTheReferenceOnce)
{
  // The fixture's score is still waiting, so the rest bar is taken off: 20030 - 2000.
  fScore.SetReferenceTimeStamp(20000, 120);
  const uint32_t reference = fScore.ReferenceTimeStamp();

  // Timed waiting with the reference from the next bar: one bar on.
  fScore.SetReferenceFromNextBar(true);
  // Timed waiting that takes the reference from the next bar moves it one 2000 ms bar on, and
  // waiting ends.
  fScore.FirstInputReceived(25000, 120);
  EXPECT_EQ(fScore.ReferenceTimeStamp(), reference + 2000u);
  EXPECT_FALSE(fScore.WaitingForAnswer());
  // Not waiting any more: nothing changes.
  fScore.FirstInputReceived(26000, 60);
  EXPECT_EQ(fScore.ReferenceTimeStamp(), reference + 2000u);

  // Untimed waiting: the first input is the reference.
  fScore.SetWaitingForAnswer(true);
  fScore.SetAnswerWaitTiming(tAnswerWaitTiming::uatUntimedWait);
  fScore.FirstInputReceived(30000, 60);
  EXPECT_FALSE(fScore.ReferenceFromNextBar());
  EXPECT_EQ(fScore.RecordedTempo(), 60);
  // At 60 one bar is 4000 ms, so the reference is the input time plus 30 minus the leading rest
  // bar.
  EXPECT_EQ(fScore.ReferenceTimeStamp(), 30030u - 4000u);
}

TEST_F(tRealTimeScoreTest, RecordedListsOfTheQuestion)
{
  // Before any recorded list exists, -1 is returned with a warning.
  EXPECT_EQ(fScore.GetUserAnswerListCount(fQuestion), -1);
  EXPECT_TRUE(fWarnings.Contains("tVoiceListRealTime.GetUserAnswerListCount: lVoiceGenericItem not assigned"));

  tVoiceItemPitchList* pitches = fScore.AddRelatedPitchList(fQuestion);
  ASSERT_NE(pitches, nullptr);
  // A null voice still finds the pitch list added above.
  EXPECT_EQ(fScore.GetRelatedPitchList(nullptr), pitches);
  pitches->ListOfPitch().Add(std::make_unique<tPitchItem>(60, 0, 0, 100));
  EXPECT_EQ(fScore.GetUserAnswerListCount(fQuestion), 1);
  // The setting passes down to the pitch list.
  fScore.SetOctaveIndependent(false);
  EXPECT_FALSE(pitches->OctaveIndependent());

  // The new tempo reaches the pitch list and the note times: at 60 the note after the rest bar
  // plays at 4000 ms.
  fScore.SetRecordedTempo(60);
  EXPECT_EQ(pitches->RecordedTempo(), 60);
  EXPECT_EQ(fQuestion->Items(1)->PlayedPositionTime(), 4000);
  EXPECT_FALSE(fScore.PolyphonicAnswering());

  tVoiceListRhythm rhythm;
  tVoiceStaff* voice = AddVoice(rhythm, vrQuestion);
  // A rhythm score gets a clap list linked to the voice, and it reports no pitch.
  tVoiceItemClapList* claps = rhythm.AddRelatedClapList(voice);
  ASSERT_NE(claps, nullptr);
  EXPECT_EQ(claps->RelatedVoice(), voice);
  EXPECT_FALSE(rhythm.HasPitch());

  // Copies take the tempo and the waiting state, not the reference.
  fScore.SetReferenceTimeStamp(9000, 100);
  tVoiceListRealTime copy;
  copy.AssignVoicelist(&fScore, true);
  EXPECT_EQ(copy.RecordedTempo(), 100);
  EXPECT_EQ(copy.ReferenceTimeStamp(), 0u);
  EXPECT_EQ(copy.Count(), 1);

  // Without a question voice the tempo is refused with a warning and stays at the default 90.
  tVoiceListPitch empty;
  empty.SetRecordedTempo(80);
  EXPECT_EQ(empty.RecordedTempo(), 90);
  EXPECT_TRUE(fWarnings.Contains("tVoiceListRealTime.SetRecordedTempo: QuestionVoice not assigned"));
}

// ---- editable answers ----

TEST_F(tQuestionScoreTest, EditVoiceIsTheSelectedVoice)
{
  tVoiceListEdit score(false);
  score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  score.SheetParams().Staves().AddStave(tClefType::ctPercussionLine, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* question = AddVoice(score, vrQuestion);
  Append(*question, 60, nvWhole);
  auto* answer = AddVoice<tVoiceEdit>(score, vrAnswer);
  question->SetRelatedVoices(answer);
  // A rhythm edit voice on the percussion stave, stave 1.
  auto* rhythm = AddVoice<tVoiceEditRhythm>(score, vrNone, 1);

  // Making the answer the edit voice also makes it the selected answer, reached either way.
  score.SetEditVoice(answer);
  EXPECT_EQ(score.EditVoice(), answer);
  EXPECT_EQ(score.EditVoiceIndex(), 1);
  EXPECT_EQ(score.SelectedAnswerVoice(), answer);
  EXPECT_EQ(score.AnswerVoiceSelected(), answer);
  // Selecting the question clears the edit voice, but the selected answer is still the answer
  // voice.
  score.SetSelectedVoice(question);
  EXPECT_EQ(score.EditVoice(), nullptr);
  EXPECT_EQ(score.SelectedAnswerVoice(), answer);

  tVoiceEdit outside(true, vrAnswer, QStringLiteral("outside"));
  // A voice outside the list is refused with index -1, and the selected answer is cleared.
  score.SetEditVoice(&outside);
  EXPECT_TRUE(fWarnings.Contains("tVoiceListEdit.SetEditVoice: Voice not in VoiceList Index:-1 Count:3"));
  EXPECT_EQ(score.SelectedAnswerVoice(), nullptr);

  // Accidentals only on a pitched stave of an answer that may be edited.
  score.SetEditVoice(answer);
  answer->AllowedTools().SetAccidentals(true);
  answer->SetIsReadOnly(false);
  EXPECT_TRUE(score.EditVoiceAccidentalsAllowed());
  // Read-only at score level passes down to the answer voice, which disallows accidentals.
  score.SetIsReadOnly(true);
  EXPECT_TRUE(answer->IsReadOnly());
  EXPECT_FALSE(score.EditVoiceAccidentalsAllowed());
  // The rhythm voice sits on the percussion stave, so accidentals stay off even when allowed and
  // editable.
  score.SetEditVoice(rhythm);
  rhythm->AllowedTools().SetAccidentals(true);
  rhythm->SetIsReadOnly(false);
  EXPECT_FALSE(score.EditVoiceAccidentalsAllowed());

  // The grayed-rest display reaches a rhythm answer voice.
  score.SetShowGrayedRests(false);
  EXPECT_FALSE(rhythm->ShowGrayedRests());

  // An answer voice that cannot be edited is reported.
  tVoiceListEdit plain(false);
  // A plain tVoiceStaff in the answer role is not an edit voice, so making the score read-only
  // warns.
  AddVoice(plain, vrAnswer);
  plain.SetIsReadOnly(true);
  EXPECT_TRUE(fWarnings.Contains("tVoiceListEdit.SetIsReadOnly: AnswerVoice wrong type"));
}

TEST_F(tQuestionScoreTest, EditScoresCopySolfegeSettingsAndKeepTheirEditVoice)
{
  tVoiceListEdit source(true);
  source.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* question = AddVoice(source, vrQuestion);
  Append(*question, 64, nvWhole);
  auto* answer = AddVoice<tVoiceEdit>(source, vrAnswer);
  question->SetRelatedVoices(answer);
  AddVoice(source, vrAccompany);
  source.SetSolfegeSettings({3, -1, {tSolfegeOption::soTwoOctaves}});

  tVoiceListEdit copy(false);
  copy.AssignVoicelist(&source, true);
  // An edit score copies the solfege settings; the plain question score below keeps its defaults.
  EXPECT_EQ(copy.SolfegeSettings(), (tSolfegeSettings{3, -1, {tSolfegeOption::soTwoOctaves}}));
  EXPECT_NE(copy.MultipleChoice(), nullptr);
  tVoiceListQuestion other(false);
  other.AssignVoicelist(&source, true);
  EXPECT_EQ(other.SolfegeSettings(), tSolfegeSettings{});
  EXPECT_EQ(other.SolfegeSettings().KeyStepI, 60);  // step I on middle C
  EXPECT_EQ(other.SolfegeSettings().OctaveOffsetFromStepI, 0);

  // Without a first tone shown nothing is reserved; with one, its accidental decides.
  bool wide = true;
  // With no first tone shown the call returns false and sets wide to false.
  EXPECT_FALSE(source.HasVisibleFirstTones(wide));
  EXPECT_FALSE(wide);
  answer->SetShowFirstTone(true);
  answer->SetFirstTone(source.Playtype(), question);
  EXPECT_TRUE(source.HasVisibleFirstTones(wide));

  // The reset keeps the edit voice besides the question.
  source.SetEditVoice(answer);
  // The accompaniment goes; the question and the edit voice stay, and the edit voice stays set.
  source.ResetVoiceList({});
  ASSERT_EQ(source.Count(), 2);
  EXPECT_EQ(source.EditVoice(), answer);
  EXPECT_EQ(source.Items(0), question);
}

TEST(tSolfegeSettingsTest, ButtonRangeAndDebugText)
{
  using enum tSolfegeOption;
  tSolfegeSettings s;
  s.KeyStepI = 62;
  s.OctaveOffsetFromStepI = 1;
  s.SetOption(soStickyUpdate, true);
  s.Clear();
  EXPECT_EQ(s.DebugStr(), "KeyStepI=60, OctaveOffset=0, []");

  struct tCase
  {
    bool TwoOctaves, TopTone;
    int Count;
  };
  // One octave gives 12 buttons, and two octaves give 24; the top tone adds one. Step I 57 with an
  // offset of -1 octave puts the first button at 45, so e.g. 25 buttons end at 45 + 25 - 1 = 69.
  for (const tCase c : {tCase{false, false, 12}, {false, true, 13}, {true, false, 24}, {true, true, 25}}) {
    s.Clear();
    s.KeyStepI = 57;
    s.OctaveOffsetFromStepI = -1;
    s.SetOption(soTwoOctaves, c.TwoOctaves);
    s.SetOption(soAddTopTone, c.TopTone);
    EXPECT_EQ(s.GetButtonCount(), c.Count);
    EXPECT_EQ(s.GetFirstButtonTone(), 45);
    EXPECT_EQ(s.GetHighestButtonTone(), 45 + c.Count - 1);
  }
  // The last case left both options on; the text lists them in option order with a trailing comma.
  EXPECT_EQ(s.DebugStr(), "KeyStepI=57, OctaveOffset=-1, [TwoOctaves,AddTopTone,]");
  s.SetOption(soTwoOctaves, false);
  EXPECT_EQ(s.DebugStr(), "KeyStepI=57, OctaveOffset=-1, [AddTopTone,]");
  EXPECT_FALSE(s.HasOption(tSolfegeOption(9)));
  // The value 9 is not a known option: setting it leaves the set holding only AddTopTone.
  s.SetOption(tSolfegeOption(9), true);
  EXPECT_EQ(s.Options, tSolfegeOptions().Include(soAddTopTone));
}
