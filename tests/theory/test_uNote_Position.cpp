/*
 * Tests positions within bars, input cursors and note arrays, using tRecordingAnalytics to check
 * which internal warnings each call reports. tNotePosition comparison ignores the beat, and
 * absolute positions are bar times bar length plus position in bar. Beat numbers convert to and
 * from positions through special values. tInputCursor checks before-permission and sanity against
 * a count. tNoteArray keeps items sorted by note index, sums note lengths, compares only rest
 * entries and can free the notes it points to.
 */
#include "theory/uNote.h"

#include "support/kvRecordingAnalytics.h"

#include <gtest/gtest.h>

namespace {

// The internal reports recorded so far, as "Func: Text".
QStringList Reports(const tRecordingAnalytics& aAnalytics)
{
  QStringList result;
  // Only internal assert warnings are kept, each formatted as function name, colon and text.
  for (const auto& e : aAnalytics.Events())
    if (e.State == tAppStateChanged::ascMessageAssertWarningInternal)
      result << e.Info.Message.Func + QStringLiteral(": ") + e.Info.Message.Text;
  return result;
}

tNotePosition Pos(int32_t aBar, int32_t aPos, int32_t aBeat = tNotePosition::cNotABeat)
{
  return tNotePosition{aBar, aPos, aBeat};
}

}  // namespace

TEST(NotePosition, CompareAbsoluteAndRanges)
{
  EXPECT_EQ(Pos(2, 0).Compare(Pos(1, 6000)), 1);
  EXPECT_EQ(Pos(1, 6000).Compare(Pos(2, 0)), -1);
  // Compare ignores the beat, so 3 and 255 on the same bar and position compare equal.
  EXPECT_EQ(Pos(1, 840, 3).Compare(Pos(1, 840, 255)), 0);
  EXPECT_TRUE(Pos(1, 840, 3).IsEqual(Pos(1, 840)));
  EXPECT_EQ(Pos(1, 839).Compare(Pos(1, 840)), -1);

  // Bar times bar length plus position: 2 * 6720 + 840 = 14280; the static form gives 3 * 5040 +
  // 100 = 15220.
  EXPECT_EQ(Pos(2, 840).AbsolutePosition(6720), 14280);
  EXPECT_EQ(tNotePosition::Invalid().AbsolutePosition(6720), -1);
  EXPECT_EQ(tNotePosition::AbsolutePosition(3, 100, 5040), 15220);

  EXPECT_TRUE(tNotePosition::IsFullRange(tNotePosition::Invalid(), tNotePosition::Invalid()));
  EXPECT_FALSE(tNotePosition::IsFullRange(Pos(0, 0), tNotePosition::Invalid()));

  tNotePosition p = tNotePosition::Create(4, 420);
  // Create with only bar and position sets BeatInBar to -2, not to cNotABeat.
  EXPECT_EQ(p.BeatInBar, -2);
  EXPECT_FALSE(p.IsStart());
  p.SetPosition(0, 0);
  EXPECT_TRUE(p.IsStart());
  p.SetInvalid();
  EXPECT_FALSE(p.IsValid());
  EXPECT_EQ(p.PositionInBar, -1);
  EXPECT_EQ(Pos(3, 42).PrintStr(), QStringLiteral("BarNum:  3 PosInBar:  42 "));
}

TEST(NotePosition, InconsistentPositionsAreReported)
{
  tRecordingAnalytics analytics;
  // A negative position in bar still counts as valid, but a warning is reported.
  EXPECT_TRUE(Pos(1, -1).IsValid());
  EXPECT_FALSE(tNotePosition::IsFullRange(Pos(3, 0), Pos(1, 0)));
  const QStringList reports = Reports(analytics);
  ASSERT_EQ(reports.size(), 2);
  EXPECT_TRUE(reports[0].startsWith(QStringLiteral("tNotePosition.IsValid: ")));
  EXPECT_EQ(
      reports[1],
      QStringLiteral(
          "tNotePosition.IsFullRange: case not allowed start:BarNum:  3 PosInBar:   0  end:BarNum:  1 PosInBar:   0 "));
}

TEST(NotePosition, BeatConversions)
{
  struct tCase
  {
    int32_t Beat, BeatsInBar, BarLength, Expected;
  };
  // Beat length is bar length over beats, rounded down, and beat n starts at (n - 1) lengths: beat
  // 3 of 4 in 6720 gives 2 * 1680 = 3360, and beat 2 of 3 in 100 gives 33. Beat 255 gives 0, -3
  // gives the full bar, -2 gives -1, and zero beats per bar gives -1.
  for (const tCase& c : {tCase{3, 4, 6720, 3360}, tCase{255, 4, 6720, 0}, tCase{-3, 4, 6720, 6720},
                         tCase{-2, 4, 6720, -1}, tCase{2, 0, 6720, -1}, tCase{2, 3, 5040, 1680}, tCase{2, 3, 100, 33}})
    EXPECT_EQ(tNotePosition::BeatsToNotePosition(c.Beat, c.BeatsInBar, c.BarLength), c.Expected) << c.Beat;

  // Unlike the conversion above, beat n maps to n times the beat length: 2 * 1680 = 3360 and 255 *
  // 10 = 2550, while -2 and -3 map as before.
  EXPECT_EQ(tNotePosition::ScoreRefBeatToNotePosition(-2, 1680, 6720), -1);
  EXPECT_EQ(tNotePosition::ScoreRefBeatToNotePosition(-3, 1680, 6720), 6720);
  EXPECT_EQ(tNotePosition::ScoreRefBeatToNotePosition(2, 1680, 6720), 3360);
  EXPECT_EQ(tNotePosition::ScoreRefBeatToNotePosition(255, 10, 6720), 2550);

  tRecordingAnalytics analytics;
  struct tBack
  {
    int32_t Pos;
    bool ToBeat;
    int32_t Expected;
  };
  // Position 0 gives 255 only when converting to a beat; a full bar gives 0, and -1 gives 0 either
  // way. Exact multiples of 1680 divide out, so 3360 gives 2.
  for (const tBack& c : {tBack{0, true, 255}, tBack{6720, true, 0}, tBack{-1, true, 0}, tBack{-1, false, 0},
                         tBack{3360, false, 2}, tBack{5040, true, 3}})
    EXPECT_EQ(tNotePosition::ScoreRefNoteToBeatPosition(c.Pos, 1680, c.ToBeat, 6720), c.Expected) << c.Pos;
  EXPECT_TRUE(Reports(analytics).isEmpty());
  // 1000 is not a multiple of 1680; the call still returns 1 but reports the mismatch.
  EXPECT_EQ(tNotePosition::ScoreRefNoteToBeatPosition(1000, 1680, false, 6720), 1);
  EXPECT_EQ(Reports(analytics), QStringList{QStringLiteral(
                                    "tNotePosition.NoteToBeatPosition: Error Beat:1 Position:1000 BeatLength:1680")});

  tNotePosition ref;
  // With the flag set, beat 5 at position 0 becomes BeatInBar -3 with the position invalid;
  // without it, the beat becomes 0.
  ref.ScoreRefSetBeatPosition(5, 0, true);
  EXPECT_EQ(ref.BeatInBar, -3);
  EXPECT_EQ(ref.PositionInBar, -1);
  ref.ScoreRefSetBeatPosition(5, 0, false);
  EXPECT_EQ(ref.BeatInBar, 0);
}

TEST(InputCursor, BeforeNeedsPermissionAndSanityFollowsTheCount)
{
  tRecordingAnalytics analytics;
  // Asking for before without permission leaves IsBefore false and reports the refused request.
  tInputCursor refused(3, true, false);
  EXPECT_FALSE(refused.IsBefore());
  EXPECT_EQ(Reports(analytics),
            QStringList{QStringLiteral("tInputCursor.SetIsBefore: error IsBeforeAllowed:0 IsBefore:1")});

  // These pairs fix which index, flag and count combinations are sane; an index equal to the count
  // is sane only with IsBefore set, and a negative index is never sane here.
  EXPECT_TRUE(tInputCursor(5, true, true).IsSane(5));
  EXPECT_FALSE(tInputCursor(5, false, true).IsSane(5));
  EXPECT_TRUE(tInputCursor(3, false, false).IsSane(0));
  EXPECT_TRUE(tInputCursor(4, false, false).IsSane(5));
  EXPECT_FALSE(tInputCursor(-1, false, false).IsSane(0));

  tInputCursor c(2, true, true);
  EXPECT_TRUE(c.IsEqual(tInputCursor(2, true, true)));
  EXPECT_FALSE(c.IsEqual(tInputCursor(2, false, true)));
  EXPECT_EQ(c.PrintStr(), QStringLiteral("  2 IsBefore:1"));
  // Withdrawing permission also clears IsBefore, which PrintStr then shows as "-".
  c.SetIsBeforeAllowed(false);
  EXPECT_FALSE(c.IsBefore());
  EXPECT_EQ(c.PrintStr(), QStringLiteral("  2 IsBefore:-"));
  EXPECT_FALSE(tInputCursor().IsValid());
}

TEST(NoteArray, KeepsIndexOrderAndReportsBadIndexes)
{
  tNote a, b, c;
  a.SetRhythmProperties(tNoteValue::nvQuarter, tNoteType::ntNormal, false);
  b.SetRhythmProperties(tNoteValue::nvEighth, tNoteType::ntDotted, false);
  c.SetRhythmProperties(tNoteValue::nvHalf, tNoteType::ntNormal, true);
  tNoteArray arr;
  // Items are kept sorted by note index, so b at index 2 goes first even though it was added
  // second.
  arr.AddItem(5, &a);
  arr.AddItem(2, &b);
  ASSERT_EQ(arr.Count(), 2);
  EXPECT_EQ(arr.GetItem(0).NoteIndex, 2);
  EXPECT_EQ(arr.GetNote(0), &b);
  // Quarter plus dotted eighth: 1680 + 840 * 3 / 2 = 1680 + 1260.
  EXPECT_EQ(arr.NoteLength(), 1680 + 1260);

  tNoteArray more;
  more.AddItem(5, &c);  // equal indexes keep their order: a before c
  more.AddItem(1, &c);
  arr.AddItems(more);
  ASSERT_EQ(arr.Count(), 4);
  EXPECT_EQ(arr.GetItem(0).NoteIndex, 1);
  EXPECT_EQ(arr.GetNote(2), &a);
  EXPECT_EQ(arr.GetNote(3), &c);
  // c appears twice; IndexOfItem finds the entry at index 1, which sorts first.
  EXPECT_EQ(arr.IndexOfItem(&c), 0);
  EXPECT_TRUE(arr.HasItem(&b));

  arr.RemoveItem(0);
  arr.RemoveItem(0);
  EXPECT_EQ(arr.GetItem(0).NoteIndex, 5);
  EXPECT_EQ(arr.GetNote(0), &a);

  tRecordingAnalytics analytics;
  // Out-of-range reads return a null note or an empty item with index 0 and report a warning
  // instead of failing; Count is still 2 after the two removals.
  EXPECT_EQ(arr.GetNote(7), nullptr);
  const tNoteArrayItem none = arr.GetItem(-1);
  EXPECT_EQ(none.NoteIndex, 0);
  EXPECT_EQ(none.Note, nullptr);
  EXPECT_EQ(Reports(analytics),
            (QStringList{QStringLiteral("tNoteArray.GetNote: Warning out of range aIndex:7 Count:2"),
                         QStringLiteral("tNoteArray.GetItem: Warning out of range aIndex:-1 Count:2")}));
}

TEST(NoteArray, OnlyRestsCompareEqual)
{
  auto make = [](bool aRest) {
    auto n = std::make_unique<tNote>();
    n->SetRhythmProperties(tNoteValue::nvQuarter, tNoteType::ntNormal, aRest);
    return n;
  };
  auto r1 = make(true), r2 = make(true), p1 = make(false), p2 = make(false);
  tNoteArray rests1, rests2, pitched1, pitched2;
  rests1.AddItem(3, r1.get());
  rests2.AddItem(3, r2.get());
  pitched1.AddItem(3, p1.get());
  pitched2.AddItem(3, p2.get());
  // The flag selects the rest comparison: two equal rests match only when it is true, and pitched
  // notes never match.
  EXPECT_TRUE(rests1.IsEqual(rests2, true));
  EXPECT_FALSE(rests1.IsEqual(rests2, false));
  EXPECT_FALSE(pitched1.IsEqual(pitched2, true));

  // Visibility, note type and the item's note index each break the match.
  r2->SetOption(tNoteOption::opVisible, false);
  EXPECT_FALSE(rests1.IsEqual(rests2, true));
  r2->SetOption(tNoteOption::opVisible, true);
  r2->SetNoteType(tNoteType::ntDotted);
  EXPECT_FALSE(rests1.IsEqual(rests2, true));
  tNoteArray moved;
  moved.AddItem(4, r1.get());
  EXPECT_FALSE(rests1.IsEqual(moved, true));
}

TEST(NoteArray, FreeItemsDestroysTheNotes)
{
  tNoteArray arr;
  tNote* n = new tNote();
  arr.AddItem(0, n);
  // FreeItems destroys the notes themselves as well as emptying the array, after which index 0
  // yields null.
  arr.FreeItems();
  EXPECT_FALSE(tNote::IsSaneNote(n));
  EXPECT_EQ(arr.GetNote(0), nullptr);
  arr.Create();
  EXPECT_TRUE(arr.IsEmpty());
}
