/*
 * Checks the time signature table and its arithmetic by selecting each row on a fresh
 * `tTimeSignature` and comparing answers in ticks, where a quarter note is 1680 ticks. The tests
 * cover bar and beat lengths, beat groups, positions in a bar or group, metronome clicks and
 * no-time tempo doubling. `tTimeSignatureList` is checked through its static lookups and text
 * forms, and through its conversions to and from the older stored numbering. `tNoteInsertList` is
 * checked by splitting a tick span into insertable notes cut at bar and group edges. Warnings are
 * captured with `tWarnCatcher` so each test can assert which calls report a problem.
 */
#include "theory/uTimeSignature.h"

#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

using enum tTimeSignatureIndex;
using enum tMetronomeClickTypeFileV6;

namespace {

// Lists `BeatsInGroup` of each declared group, in order. It walks `GroupCount()`, not
// `EffectiveGroupCount()`, so a signature without declared groups yields an empty vector.
std::vector<int> GroupBeats(const tTimeSignature& aTs)
{
  std::vector<int> result;
  for (int k = 0; k < aTs.GroupCount(); ++k)
    result.push_back(aTs.GetGroups(k).BeatsInGroup);
  return result;
}

// Every test builds its signature this way, so the row takes effect only through `SetIndex`. Group
// and length answers below therefore reflect what `SetIndex` sets up.
std::unique_ptr<tTimeSignature> Make(tTimeSignatureIndex aIndex)
{
  auto ts = std::make_unique<tTimeSignature>();
  ts->SetIndex(aIndex);
  return ts;
}

}  // namespace

// A default-constructed object answers like the no-time row: its bar is 6720 ticks, four quarters
// of 1680.
TEST(TimeSignature, NewObjectHoldsNoTimeWithHalfNoteTempoBeat)
{
  tTimeSignature ts;
  EXPECT_EQ(ts.Index(), tsNoTime);
  EXPECT_EQ(ts.NoTimeTempoBaseBeat(), tNoteValue::nvHalf);
  EXPECT_FALSE(ts.HasRhythm());
  EXPECT_EQ(ts.BarLength(), 6720);
}

// Every row of the table as selected: beats, beat value, bar and beat ticks (object and list
// functions), metre kind and the groups after selection.
TEST(TimeSignature, AllNineteenRowsAfterSelection)
{
  using enum tNoteValue;
  using enum tMetreKind;
  // One expected row. `Beats`/`Unit` are the written upper and lower numbers, while `Bar`/`Beat`
  // are tick lengths. For example, 6/8 has 6 × 840 = 5040 ticks in a bar.
  struct tRow
  {
    tTimeSignatureIndex Index;
    int Beats, Unit;
    tNoteValue BeatValue;
    int Bar, Beat;
    tMetreKind Kind;
    std::vector<int> Groups;
  };
  const tRow rows[] = {
      {tsNotSet, 4, 4, nvQuarter, 6720, 1680, mkSimple, {1, 1, 1, 1}},
      {ts2_2, 2, 2, nvHalf, 6720, 3360, mkSimple, {1, 1}},
      {ts2_4, 2, 4, nvQuarter, 3360, 1680, mkSimple, {1, 1}},
      {ts3_4, 3, 4, nvQuarter, 5040, 1680, mkSimple, {1, 1, 1}},
      {ts4_4, 4, 4, nvQuarter, 6720, 1680, mkSimple, {1, 1, 1, 1}},
      {ts3_8, 3, 8, nvEighth, 2520, 840, mkSimple, {1, 1, 1}},
      {ts6_8, 6, 8, nvEighth, 5040, 840, mkCompound, {3, 3}},
      {ts3_2, 3, 2, nvHalf, 10080, 3360, mkSimple, {1, 1, 1}},
      {ts4_2, 4, 2, nvHalf, 13440, 3360, mkSimple, {1, 1, 1, 1}},
      {ts7_8, 7, 8, nvEighth, 5880, 840, mkSimple, {2, 2, 3}},
      {ts9_8, 9, 8, nvEighth, 7560, 840, mkCompound, {3, 3, 3}},
      {ts12_8, 12, 8, nvEighth, 10080, 840, mkCompound, {3, 3, 3, 3}},
      {ts5_4, 5, 4, nvQuarter, 8400, 1680, mkSimple, {1, 1, 1, 1, 1}},
      {ts4_8, 4, 8, nvEighth, 3360, 840, mkSimple, {2, 2}},
      {ts5_8, 5, 8, nvEighth, 4200, 840, mkSimple, {3, 2}},
      {ts6_4, 6, 4, nvQuarter, 10080, 1680, mkSimple, {3, 3}},
      {ts9_4, 9, 4, nvQuarter, 15120, 1680, mkCompound, {3, 3, 3}},
      {ts3_1, 3, 1, nvWhole, 20160, 6720, mkSimple, {1, 1, 1}},
      {tsNoTime, 2, 2, nvHalf, 6720, 3360, mkNoTime, {2}},
  };
  // Ties the table to the enum, so adding a signature index without adding a row fails here
  // instead of going untested.
  ASSERT_EQ(std::size(rows), size_t(EnumCount<tTimeSignatureIndex>()));
  for (const tRow& r : rows) {
    SCOPED_TRACE(TimeSignatureIndexName(r.Index).toStdString());
    auto ts = Make(r.Index);
    EXPECT_EQ(ts->BeatsInBar(), r.Beats);
    EXPECT_EQ(ts->BeatNoteValue(), r.BeatValue);
    EXPECT_EQ(ts->BarLength(), r.Bar);
    EXPECT_EQ(ts->BeatLength(), r.Beat);
    // The static list functions answer from the index alone, so they must agree with the object
    // after `SetIndex`.
    EXPECT_EQ(tTimeSignatureList::GetBarLength(r.Index), r.Bar);
    EXPECT_EQ(tTimeSignatureList::GetBeatLength(r.Index), r.Beat);
    EXPECT_EQ(tTimeSignatureList::GetBeatUnitValue(r.Index), r.Unit);
    EXPECT_EQ(ts->MetreKind(), r.Kind);
    EXPECT_EQ(GroupBeats(*ts), r.Groups);
    // The groups of a selected signature fill its bar exactly.
    int sum = 0;
    // Uses the effective count, which also covers rows whose groups come from a fallback. For 7/8
    // the groups are 1680 + 1680 + 2520 = 5880.
    for (int k = 0; k < ts->EffectiveGroupCount(); ++k)
      sum += ts->GetGroupLength(k);
    EXPECT_EQ(sum, r.Bar);
  }
}

// The tonic tone lengths are read from a per-row table. The no-time row gives one bar (6720) for
// cadence chord 1 and two bars (13440) for the root chord.
TEST(TimeSignature, TonicToneLengthsComeFromTheRow)
{
  using enum tTimesignTonictoneValueIndex;
  auto ts = Make(tsNoTime);
  EXPECT_EQ(ts->GetTonicToneLength(ttvCadenceChord1), 6720);
  EXPECT_EQ(ts->GetTonicToneLength(ttvRootChord), 13440);
  EXPECT_EQ(ts->GetTonicToneLength(ttvAscendingChordTone2), 1680);
  ts->SetIndex(ts9_8);
  EXPECT_EQ(ts->GetTonicToneLength(ttvCadenceChord4), 2520);
  EXPECT_EQ(ts->GetTonicToneLength(ttvCadenceTimeAfter), 7560);
  ts->SetIndex(ts7_8);
  EXPECT_EQ(ts->GetTonicToneLength(ttvCadenceChord3), 2520);
  EXPECT_EQ(ts->GetTonicToneLength(ttvAscendingChordToneTimeAfter), 5880);
  // Indexes outside the table, above or below it, answer -1 and do not read past it.
  EXPECT_EQ(ts->GetTonicToneLength(15), -1);
  EXPECT_EQ(ts->GetTonicToneLength(-1), -1);
}

TEST(TimeSignature, GroupArithmetic)
{
  auto ts = Make(ts6_8);
  // In 6/8 the groups are 3 + 3 eighths, so each is 2520 ticks long and tick 2520 opens group 1.
  EXPECT_EQ(ts->GetCurrentGroup(2520), 1);
  EXPECT_TRUE(ts->IsBeginningOfGroup(2520));
  // Tick 2519 is one tick before the end of group 0, so one tick is left.
  EXPECT_EQ(ts->GetEmptySpaceInGroup(2519), 1);
  EXPECT_EQ(ts->GetEmptySpaceInGroup(2520), 2520);
  // Positions are taken within the bar: 5140 is tick 100 of the next bar, and 2520 − 100 = 2420
  // remain in its first group.
  EXPECT_EQ(ts->GetEmptySpaceInGroup(5040 + 100), 2420);  // next bar
  EXPECT_EQ(ts->GetCurrentGroupLength(3000), 2520);

  // 7/8 groups are 2 + 2 + 3 eighths, that is 1680, 1680 and 2520 ticks. Group 2 starts at 3360,
  // so tick 4000 lies 640 into it, and tick 3400 leaves 2520 − 40 = 2480.
  ts->SetIndex(ts7_8);
  EXPECT_EQ(ts->GetCurrentGroup(3360), 2);
  EXPECT_EQ(ts->GetPositionInGroup(3360), 0);
  EXPECT_EQ(ts->GetPositionInGroup(4000), 640);
  EXPECT_EQ(ts->GetCurrentGroup(1679), 0);
  EXPECT_EQ(ts->GetCurrentGroup(1680), 1);
  EXPECT_EQ(ts->GetEmptySpaceInGroup(3400), 2480);
  EXPECT_EQ(ts->GetCurrentGroupLength(4000), 2520);
  // Group 3 does not exist in 7/8, and asking for its length answers 0.
  EXPECT_EQ(ts->GetGroupLength(3), 0);

  // Half-note metres split their groups in two: every quarter begins a sub-group.
  ts->SetIndex(ts2_2);
  // In 2/2 the quarter at 1680 starts a sub-group but the eighth at 840 does not. In 4/4, tick
  // 5040 (the fourth quarter) starts one.
  EXPECT_TRUE(ts->IsBeginningOfSubGroup(1680));
  EXPECT_FALSE(ts->IsBeginningOfSubGroup(840));
  ts->SetIndex(ts4_4);
  EXPECT_FALSE(ts->IsBeginningOfSubGroup(840));
  EXPECT_TRUE(ts->IsBeginningOfSubGroup(5040));
}

TEST(TimeSignature, BarPositions)
{
  auto ts = Make(ts3_4);
  // 3/4 bars are 5040 ticks. 10180 ticks gives bar 2 counted from zero at position 100, which is
  // not on a beat, so no beat number is set.
  const tNotePosition pos = ts->GetNotePosition(5040 * 2 + 100);
  EXPECT_EQ(pos.BarNum, 2);
  EXPECT_EQ(pos.PositionInBar, 100);
  EXPECT_EQ(pos.BeatInBar, tNotePosition::cNotABeat);
  // At 5040 a new bar begins, so a whole bar of space is reported, not zero.
  EXPECT_EQ(ts->GetEmptySpaceInBar(5040), 5040);
  EXPECT_EQ(ts->GetEmptySpaceInBar(5000), 40);
  EXPECT_FLOAT_EQ(ts->PercentOfBar(2520), 0.5f);
  EXPECT_TRUE(ts->IsBeginningOfBar(10080));
  EXPECT_TRUE(ts->IsBeginningOfBeat(1680));
  EXPECT_FALSE(ts->IsBeginningOfBeat(840));
  // Beats are counted across bars: with three beats a bar, beat 3 opens the second bar and beat 5
  // ends it.
  EXPECT_TRUE(ts->IsFirstBeatOfBar(3));
  EXPECT_TRUE(ts->IsLastBeatOfBar(5));
  // 5040 ticks at 120 quarters a minute are 1.5 s.
  EXPECT_EQ(ts->BarLengthAtTempo(120), 1500);
}

// The signature "not set" (reachable from an imported metre that matches no row) must answer
// every group question from one bar-long group instead of looping.
TEST(TimeSignature, NotSetAnswersGroupQuestionsWithoutHanging)
{
  // With `tsNotSet`, the effective group count is 1 and that one group spans the whole 6720-tick
  // bar. Tick 5000 therefore leaves 6720 − 5000 = 1720.
  auto ts = Make(tsNotSet);
  EXPECT_EQ(ts->EffectiveGroupCount(), 1);
  EXPECT_EQ(ts->GetGroupLength(0), 6720);
  EXPECT_EQ(ts->GetCurrentGroup(5000), 0);
  EXPECT_EQ(ts->GetEmptySpaceInGroup(5000), 1720);
  EXPECT_EQ(ts->GetEmptySpaceInGroup(0), 6720);
  EXPECT_EQ(ts->GetPositionInGroup(5000), 5000);
  EXPECT_EQ(ts->GetCurrentGroupLength(100), 6720);
  EXPECT_TRUE(ts->IsBeginningOfSubGroup(6720));
  EXPECT_FALSE(ts->IsBeginningOfSubGroup(1680));

  // The insert list must still fill 840..6720 exactly: its entries sum to 5880 ticks.
  const tNoteInsertList list(ts.get(), 840, 6720);
  int32_t sum = 0;
  for (const tNoteInsert& item : list.Entries())
    sum += item.GetLengthTicks();
  EXPECT_EQ(sum, 6720 - 840);
}

TEST(TimeSignature, EvenMetres)
{
  // Checks `IsEven()` for each listed index: true for the first six, including no-time, and false
  // for the eight in the second list.
  for (tTimeSignatureIndex i : {ts2_2, ts2_4, ts4_4, ts4_2, ts4_8, tsNoTime})
    EXPECT_TRUE(Make(i)->IsEven()) << TimeSignatureIndexName(i).toStdString();
  for (tTimeSignatureIndex i : {ts3_4, ts3_8, ts6_8, ts12_8, ts5_4, ts7_8, ts3_1, ts6_4})
    EXPECT_FALSE(Make(i)->IsEven()) << TimeSignatureIndexName(i).toStdString();
}

TEST(TimeSignature, NoTimeLengthsFollowTheTempoBeat)
{
  // Without doubling, a no-time length passes through unchanged and the tempo beat is a half note.
  auto ts = Make(tsNoTime);
  EXPECT_EQ(ts->GetNoteLength(1680), 1680);
  EXPECT_EQ(ts->GetTempoBaseBeat(), tNoteValue::nvHalf);
  // Doubling twice the length (1680 to 3360) and moves the tempo beat up to a whole note. A length
  // of -1 stays -1.
  ts->SetNoTimeTempoIsDouble(true);
  EXPECT_EQ(ts->GetNoteLength(1680), 3360);
  EXPECT_EQ(ts->GetNoteLength(-1), -1);
  EXPECT_EQ(ts->GetTempoBaseBeat(), tNoteValue::nvWhole);

  tTimeSignature copy;
  copy.SetIndex(ts3_4);
  // `Assign` carries both the index and the doubling flag, overwriting the 3/4 the copy held.
  copy.Assign(ts.get());
  EXPECT_EQ(copy.Index(), tsNoTime);
  EXPECT_EQ(copy.GetNoteLength(1680), 3360);

  // The doubling flag acts only in no-time. In 6/8 the length is unchanged and the tempo beat is
  // the eighth.
  ts->SetIndex(ts6_8);
  EXPECT_EQ(ts->GetNoteLength(1680), 1680);
  EXPECT_EQ(ts->GetTempoBaseBeat(), tNoteValue::nvEighth);
}

TEST(TimeSignature, ScaleToneLengths)
{
  auto ts = Make(ts4_4);
  // Zero tones give empty vectors.
  EXPECT_TRUE(ts->GetScaleToneLengths(0).empty());
  EXPECT_TRUE(ts->GetScale5ToneLengths(0).empty());
  const int q = 1680;
  // For 4/4, eight tones produce nine lengths and the last one is a whole bar (6720).
  // `GetScale5ToneLengths` instead ends with two bar lengths.
  EXPECT_EQ(ts->GetScaleToneLengths(8), (std::vector<int32_t>{2 * q, q, q, q, q, q, q, 4 * q, 6720}));
  EXPECT_EQ(ts->GetScale5ToneLengths(8), (std::vector<int32_t>{q, q, q, q, q, q, q, q, 6720, 6720}));
  ts->SetIndex(ts3_4);
  // In 3/4 the last entry becomes the 5040-tick bar, while the per-tone lengths stay as in 4/4.
  EXPECT_EQ(ts->GetScaleToneLengths(8), (std::vector<int32_t>{2 * q, q, q, q, q, q, q, 4 * q, 5040}));
  EXPECT_EQ(ts->GetScale5ToneLengths(5), (std::vector<int32_t>{3 * q, q, q, q, 3 * q, q, q, q, 5040, 5040}));
}

TEST(TimeSignature, Metronome)
{
  auto ts = Make(ts4_4);
  // 4/4 is simple, so a compound click request falls back to clicking every beat: four clicks.
  EXPECT_EQ(ts->GetEffectiveClickType(mcCompound), mcAll);
  EXPECT_EQ(ts->GetClickCount(mcCompound), 4);
  EXPECT_TRUE(ts->IsBeatOnClick(2, mcAll));
  EXPECT_TRUE(ts->IsBeatOnClick(0, mcFirstBeat));
  EXPECT_FALSE(ts->IsBeatOnClick(4, mcFirstBeat));
  EXPECT_FALSE(ts->IsBeatOnClick(0, mcNone));
  EXPECT_TRUE(ts->IsBeatOnLastClick(3, mcAll));

  // 6/8 keeps compound clicks: two clicks of three eighths each (2520 ticks), and beat 3 begins
  // the second and last click.
  ts->SetIndex(ts6_8);
  EXPECT_EQ(ts->GetEffectiveClickType(mcCompound), mcCompound);
  EXPECT_EQ(ts->GetClickCount(mcCompound), 2);
  EXPECT_EQ(ts->GetClickBeats(0, mcCompound), 3);
  EXPECT_EQ(ts->GetClickBeats(1, mcCompound), 3);
  EXPECT_EQ(ts->GetClickLengths(1, mcCompound), 2520);
  EXPECT_TRUE(ts->IsBeatOnClick(3, mcCompound));
  EXPECT_FALSE(ts->IsBeatOnClick(4, mcCompound));
  EXPECT_TRUE(ts->IsBeatOnLastClick(3, mcCompound));
  EXPECT_FALSE(ts->IsBeatOnLastClick(0, mcCompound));

  ts->SetIndex(ts12_8);
  EXPECT_EQ(ts->GetClickCount(mcCompound), 4);

  // No-time turns a click-on-every-beat request into compound, so one click spans its two beats.
  // Beat 2 is the next bar's click, and beat 1 is not on a click.
  ts->SetIndex(tsNoTime);
  EXPECT_EQ(ts->GetEffectiveClickType(mcAll), mcCompound);
  EXPECT_EQ(ts->GetClickCount(mcAll), 1);
  EXPECT_EQ(ts->GetClickBeats(0, mcAll), 2);
  EXPECT_TRUE(ts->IsBeatOnClick(2, mcAll));
  EXPECT_FALSE(ts->IsBeatOnClick(1, mcAll));
}

TEST(TimeSignature, NoteRsnip)
{
  auto ts = Make(ts4_4);
  EXPECT_TRUE(ts->GetNoteRsnip(1680, 2100));  // before on the beat
  EXPECT_FALSE(ts->GetNoteRsnip(420, 840));   // after on the half beat first
  EXPECT_TRUE(ts->GetNoteRsnip(840, 1260));   // before on the half beat
  EXPECT_TRUE(ts->GetNoteRsnip(1, 3));        // after off every division
  EXPECT_FALSE(ts->GetNoteRsnip(1, 105));
}

TEST(TimeSignatureList, TextsAndLookups)
{
  // 7/4 matches no row, so the nearest lookup answers `tsNotSet`.
  EXPECT_EQ(tTimeSignatureList::GetNearestTimeSignature(7, 4), tsNotSet);
  EXPECT_EQ(tTimeSignatureList::GetNearestTimeSignature(2, 2), ts2_2);
  EXPECT_EQ(tTimeSignatureList::GetNearestTimeSignature(3, 1), ts3_1);
  EXPECT_EQ(tTimeSignature::ToStr(tsNoTime), "-");
  EXPECT_EQ(tTimeSignature::ToStr(tsNotSet), "NotSet");
  EXPECT_EQ(tTimeSignature::ToStr(ts12_8), "12/8");
  EXPECT_EQ(tTimeSignatureList::GetAsString(tsNoTime), "2/2");
  // Listed signatures come out in table order, whatever the input order, joined with commas and
  // with "&" before the last.
  EXPECT_EQ(tTimeSignatureList::ListTimeSignaturesString({ts4_4, ts2_4, ts3_4}), "2/4, 3/4 & 4/4");
  EXPECT_EQ(tTimeSignatureList::ListTimeSignaturesString({ts6_8}), "6/8");
  EXPECT_EQ(tTimeSignatureList::ListTimeSignaturesString({}), "");
  // No-time and not-set are dropped, and the rest are ordered by visual index (3/1 at 1, 12/8 at
  // 17).
  EXPECT_EQ(tTimeSignatureList::ListTimeSignatures({ts12_8, ts3_1, tsNoTime, tsNotSet}),
            (tTimeSignatureIndexArray{ts3_1, ts12_8}));
  EXPECT_EQ(tTimeSignatureList::IndexToVisualIndex(tsNoTime), 0);
  EXPECT_EQ(tTimeSignatureList::IndexToVisualIndex(ts3_1), 1);
  EXPECT_EQ(tTimeSignatureList::IndexToVisualIndex(ts12_8), 17);
  EXPECT_EQ(tTimeSignatureList::IndexToVisualIndex(tsNotSet), -1);

  std::vector<tTimeSignatureListItem> list{{"old", ts2_2}};
  // The list is replaced, not appended to: the "old" entry is gone. It holds 18 entries, every
  // index but `tsNotSet`, with no-time first as "-/-".
  tTimeSignatureList::ListAllTimeSignatures(list);
  ASSERT_EQ(list.size(), 18u);
  EXPECT_EQ(list[0].Text, "-/-");
  EXPECT_EQ(list[1].Text, "3/1");
  EXPECT_EQ(list[1].Index, ts3_1);
  EXPECT_EQ(list[17].Text, "12/8");
  for (size_t i = 1; i < list.size(); ++i)
    EXPECT_EQ(tTimeSignatureList::IndexToVisualIndex(list[i].Index), int(i));

  int up = 0, down = 0;
  // For 9/4 the beat numbers are written back through the two reference arguments.
  tTimeSignatureList::GetBeatUpDown(ts9_4, up, down);
  EXPECT_EQ(up, 9);
  EXPECT_EQ(down, 4);
}

TEST(TimeSignatureList, NoteValuesOfUnitsAndHalfBars)
{
  tWarnCatcher warnings;
  EXPECT_EQ(tTimeSignatureList::GetBeatUnitNoteValue(ts6_8), tNoteValue::nvEighth);
  EXPECT_EQ(tTimeSignatureList::GetBeatUnitNoteValue(ts2_2), tNoteValue::nvHalf);
  EXPECT_TRUE(warnings.Messages().isEmpty());
  // A lower number of 1 is not supported: the call warns and answers a quarter.
  EXPECT_EQ(tTimeSignatureList::GetBeatUnitNoteValue(ts3_1), tNoteValue::nvQuarter);
  EXPECT_TRUE(warnings.Contains("unsupported value of BeatDown:1"));

  EXPECT_EQ(tTimeSignatureList::GetHalfBarNoteValue(ts4_2), tNoteValue::nvWhole);
  EXPECT_EQ(tTimeSignatureList::GetHalfBarNoteValue(ts4_8), tNoteValue::nvQuarter);
  // 3/4 has no half bar of one note value, so the answer is `nvNotSet` with a warning.
  EXPECT_EQ(tTimeSignatureList::GetHalfBarNoteValue(ts3_4), tNoteValue::nvNotSet);
  EXPECT_TRUE(warnings.Contains("Unsupported timeSignature:ts3_4"));
}

TEST(TimeSignatureList, StoredFormsOfTheOlderGeneration)
{
  tWarnCatcher warnings;
  EXPECT_EQ(TimeSignatureFromV6(0), tsNoTime);
  EXPECT_EQ(TimeSignatureFromV6(17), ts3_1);
  // 18 is past the older table, so it maps to `tsNotSet`.
  EXPECT_EQ(TimeSignatureFromV6(18), tsNotSet);
  EXPECT_EQ(TimeSignatureToV6(tsNoTime), 0);
  EXPECT_EQ(TimeSignatureToV6(ts6_8), 6);
  // Exactly one of the five calls above warns; mapping `tsNotSet` back adds the second warning and
  // answers 1.
  EXPECT_TRUE(warnings.Messages().size() == 1);
  EXPECT_EQ(TimeSignatureToV6(tsNotSet), 1);
  EXPECT_EQ(warnings.Messages().size(), 2);

  // The two-index set yields only bit 4, so one of the two indexes adds no bit.
  EXPECT_EQ(TimeSignatureSetToV6({ts6_4, ts4_4}), 1u << 4);
  EXPECT_EQ(TimeSignatureSetToV6({tsNoTime, ts5_8, ts3_1}), (1u << 0) | (1u << 14));
  // Bit 15 adds no member: only bits 0 and 3 come back as indexes.
  EXPECT_EQ(TimeSignatureSetFromV6(0x8000 | (1u << 0) | (1u << 3)), (tTimeSignatureIndexSet{tsNoTime, ts3_4}));
}

// ---------------------------------------------------------------------------------------------
// Note insert list

namespace {

// `Pos` is the tick within the entry's own bar, so an entry that starts a new bar reads 0. `Group`
// is that entry's group index.
struct tExpectedInsert
{
  int32_t Pos;
  tNoteType Type;
  tNoteValue Value;
  int32_t Group;
};

}  // namespace

TEST(NoteInsertList, SpansAreCutAtBarsAndGroups)
{
  using enum tNoteValue;
  const tNoteType N = tNoteType::ntNormal, D = tNoteType::ntDotted;
  struct tCase
  {
    tTimeSignatureIndex Index;
    int32_t Start, End;
    std::vector<tExpectedInsert> Entries;
  };
  // In 6/8 the span 840..2520 fills only the rest of group 0, 1680 ticks, which gives a plain
  // quarter. The next full group is a dotted quarter.
  const tCase cases[] = {
      {ts4_4, 0, 6720, {{0, N, nvWhole, 0}}},
      {ts2_2, 6720, 13440, {{0, N, nvWhole, 0}}},
      {ts3_4, 0, 5040, {{0, N, nvQuarter, 0}, {1680, N, nvQuarter, 1}, {3360, N, nvQuarter, 2}}},
      {ts6_8, 0, 5040, {{0, D, nvQuarter, 0}, {2520, D, nvQuarter, 1}}},
      {ts6_8, 840, 5040, {{840, N, nvQuarter, 0}, {2520, D, nvQuarter, 1}}},
      {ts4_4,
       840,
       6720,
       {{840, N, nvEighth, 0}, {1680, N, nvQuarter, 1}, {3360, N, nvQuarter, 2}, {5040, N, nvQuarter, 3}}},
      {ts4_4, 6720, 8400, {{0, N, nvQuarter, 0}}},
      {ts5_8, 1680, 5040, {{1680, N, nvEighth, 0}, {2520, N, nvQuarter, 1}, {0, N, nvEighth, 0}}},
      // An even metre never uses dotted values: the 1260 ticks left in a 4/8 group become an
      // eighth and a 16th, while 6/8 takes one dotted eighth.
      {ts4_8, 420, 1680, {{420, N, nvEighth, 0}, {1260, N, nv16th, 0}}},
      {ts6_8, 1260, 2520, {{1260, D, nvEighth, 0}}},
      {ts4_4, 1000, 1000, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << TimeSignatureIndexName(c.Index).toStdString() << " " << c.Start << ".."
                                    << c.End);
    auto ts = Make(c.Index);
    // Each span is cut at group and bar edges first, then each piece becomes one or more note
    // values.
    const tNoteInsertList list(ts.get(), c.Start, c.End);
    ASSERT_EQ(list.Count(), int(c.Entries.size()));
    for (int i = 0; i < list.Count(); ++i) {
      EXPECT_EQ(list[i].Pos, c.Entries[size_t(i)].Pos) << i;
      EXPECT_EQ(list[i].NoteType, c.Entries[size_t(i)].Type) << i;
      EXPECT_EQ(list[i].NoteValue, c.Entries[size_t(i)].Value) << i;
      EXPECT_EQ(list[i].GroupIndex, c.Entries[size_t(i)].Group) << i;
    }
  }
}

TEST(NoteInsertList, RecordsTheFilledPartOfTheGroup)
{
  auto ts = Make(ts6_8);
  // The group bounds recorded are the filled part, 840..2520, not the full group 0..2520.
  const tNoteInsertList list(ts.get(), 840, 2520);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].GroupStartPosition, 840);
  EXPECT_EQ(list[0].GroupEndPosition, 2520);
}

TEST(NoteInsertList, SpansThatDoNotAddUpEndEmpty)
{
  tWarnCatcher warnings;
  auto ts = Make(ts4_4);
  // 1000 ticks cannot be made of the note values used, so the list ends empty and the length check
  // warns.
  EXPECT_EQ(tNoteInsertList(ts.get(), 0, 1000).Count(), 0);
  EXPECT_TRUE(warnings.Contains("tNoteInsertList.CheckSumLength: error: Length:1000"));
  // Without a signature, nothing is built and a warning names the missing assignment.
  EXPECT_EQ(tNoteInsertList(nullptr, 0, 1680).Count(), 0);
  EXPECT_TRUE(warnings.Contains("tNoteInsertList.Create: TimeSignature not assigned"));
}
