/*
 * Tests how copying a range of a voice's dynamics keeps, trims, grays or drops each marking and
 * crescendo wedge, depending on where it lies against the range and on the assign mode. Helpers
 * build items at bar and tick positions in 4/4, giving each a note index of one per quarter. Most
 * cases fill a source list, run AssignRange or the static classification helpers over the fixed
 * range from bar 2 beat 2 to bar 3 beat 3, and check the target items. Copied bar numbers count
 * from the range's first bar. The last test checks the four indexes GetItemsInRange reports on a
 * sorted list.
 */
#include "score/uVoiceDynamics.h"

#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

#include <optional>

using enum tDynamicsMarking;
using enum tAssignMode;
using enum tDynamicsAssignRangeCase;

namespace {

// Ticks per bar, so a quarter is 6720 / 4 = 1680 ticks, the divisor used by IndexOf.
constexpr int32_t cBar = 6720;  // 4/4

tNotePosition Pos(int32_t aBar, int32_t aPositionInBar)
{
  tNotePosition p;
  p.BarNum = aBar;
  p.PositionInBar = aPositionInBar;
  return p;
}

// Note indexes follow the positions: one per quarter.
int32_t IndexOf(const tNotePosition& aPosition)
{
  // Example: Pos(2, 1680) gives (2 * 6720 + 1680) / 1680 = 9, the tenth quarter from the start.
  return (aPosition.BarNum * cBar + aPosition.PositionInBar) / 1680;
}

// Builds a plain marking from its name, with no linked stop (-1), and hands ownership to the list;
// the returned pointer is what the list gives back, cast back to the marking type.
tVoiceDynamicsMarking* AddMarking(tVoiceDynamicsList& aList, const char* aName, tNotePosition aAt)
{
  auto item = std::make_unique<tVoiceDynamicsMarking>(aName, QString(), IndexOf(aAt), -1, false);
  item->Point.Position = aAt;
  // Passes the point its own DM so the dynamics derived from it are refreshed after the position
  // is set.
  item->Point.UpdateDynamics(item->Point.DM);
  return static_cast<tVoiceDynamicsMarking*>(aList.AddDynamics(std::move(item)));
}

// Always builds a crescendo from p to f whose stop index and position are set independently of the
// start, so cases can place each end on either side of the range.
tVoiceDynamicsWedge* AddWedge(tVoiceDynamicsList& aList, tNotePosition aStart, tNotePosition aStop, bool aStopAtBar)
{
  auto item = std::make_unique<tVoiceDynamicsWedge>("crescendo", QString(), IndexOf(aStart), 1, false);
  item->Point.Position = aStart;
  item->Point.UpdateDynamics(dmP);
  item->PointStop.NoteIndex = IndexOf(aStop);
  item->PointStop.Position = aStop;
  item->PointStop.UpdateDynamics(dmF);
  item->StopAtBar = aStopAtBar;
  // A distinct coefficient lets the copy test check that it survives AssignRange unchanged.
  item->VelocityCoef = 0.25f;
  return static_cast<tVoiceDynamicsWedge*>(aList.AddDynamics(std::move(item)));
}

// Returns the single wedge in the list, or nullptr if there is none; a second wedge records a test
// failure and the last one found is returned.
const tVoiceDynamicsWedge* OnlyWedge(const tVoiceDynamicsList& aList)
{
  const tVoiceDynamicsWedge* found = nullptr;
  for (int i = 0; i < aList.Count(); ++i)
    if (auto* w = dynamic_cast<const tVoiceDynamicsWedge*>(aList[i])) {
      EXPECT_EQ(found, nullptr) << "one wedge expected";
      found = w;
    }
  return found;
}

// The range of the tests: from bar 2, beat 2 to bar 3, beat 3 (or to the end of bar 3).
const tNotePosition cStart = Pos(2, 1680);
// The end lies mid-bar, at beat 3 of bar 3.
const tNotePosition cEnd = Pos(3, 3360);
// The same end moved onto the bar line closing bar 3, which changes how a wedge running past it is
// cut.
const tNotePosition cEndAtBarLine = Pos(3, cBar);

}  // namespace

// Each case places one wedge around the fixed range and checks the case chosen from its ends;
// "stop at start bar" and its twin differ only in StopAtBar, and the flag alone changes the
// outcome.
TEST(VoiceDynamicsRange, ChangesAreClassifiedByWhereTheirEndsLie)
{
  struct tCase
  {
    const char* Name;
    tNotePosition Start, Stop;
    bool StopAtBar;
    tDynamicsAssignRangeCase Expected;
  };
  const tCase cases[] = {
      {"below", Pos(0, 0), Pos(1, 100), false, dacBelow},
      {"stop at start bar", Pos(1, 0), Pos(2, 0), true, dacBelowStopAtStartBar},
      {"stop at start bar without the flag", Pos(1, 0), Pos(2, 0), false, dacBelowInBarBefore},
      {"below to inside", Pos(1, 0), Pos(3, 0), false, dacBelowInside},
      {"below to after in the last bar", Pos(1, 0), Pos(3, 5040), false, dacBelowInBarAfter},
      {"below to end bar line", Pos(1, 0), Pos(4, 0), true, dacBelowStopAtEndBar},
      {"below to above", Pos(1, 0), Pos(4, 0), false, dacBelowAbove},
      {"inside", Pos(2, 3360), Pos(3, 3360), false, dacInside},
      {"inside to above", Pos(3, 0), Pos(5, 0), false, dacInsideAbove},
      {"first bar before the start", Pos(2, 0), Pos(2, 840), false, dacInBarBefore},
      {"last bar after the end", Pos(3, 5040), Pos(4, 0), true, dacInBarAfterStopAtEndBar},
      {"above", Pos(5, 0), Pos(6, 0), false, dacAbove},
  };
  for (const auto& c : cases) {
    tVoiceDynamicsList list;
    const auto* wedge = AddWedge(list, c.Start, c.Stop, c.StopAtBar);
    // The computed positions depend only on the wedge and the range, so no list has to be assigned
    // for classification.
    const auto positions = tVoiceDynamicsList::SetAssignRangeNotePositions(*wedge, cStart, cEnd, cBar);
    EXPECT_EQ(tVoiceDynamicsList::AssignRangeDynamicsCase(positions), c.Expected) << c.Name;
  }
}

// For each wedge placement and mode, checks whether a copy exists and its ends, dynamics,
// StopAtBar and Grayed flags; copied positions count bars from bar 2, so Pos(2, 3360) becomes
// Pos(0, 3360).
TEST(VoiceDynamicsRange, CopiedChangesPerCaseAndMode)
{
  struct tExpect
  {
    tNotePosition Start;
    tDynamicsMarking StartDM;
    tNotePosition Stop;
    tDynamicsMarking StopDM;
    bool StopAtBar;
    bool Grayed;
  };
  struct tCase
  {
    const char* Name;
    tNotePosition Start, Stop;
    bool StopAtBar;
    tNotePosition RangeEnd;
    tAssignMode Mode;
    // The preview cases show that a cut-off end gets dmNone, while grayed copies keep the source p
    // and f and are extended to the first bar or the bar line.
    std::optional<tExpect> Copy;  // nothing when the change is not copied
  };
  const tCase cases[] = {
      {"from before, preview: starts at the range start", Pos(1, 0), Pos(3, 0), false, cEnd, amPreview,
       tExpect{Pos(0, 1680), dmNone, Pos(1, 0), dmF, false, false}},
      {"from before, grayed: starts at the first bar", Pos(1, 0), Pos(3, 0), false, cEnd, amGrayed,
       tExpect{Pos(0, 0), dmP, Pos(1, 0), dmF, false, true}},
      {"inside, preview", Pos(2, 3360), Pos(3, 0), false, cEnd, amPreview,
       tExpect{Pos(0, 3360), dmP, Pos(1, 0), dmF, false, false}},
      {"inside, grayed", Pos(2, 3360), Pos(3, 0), false, cEnd, amGrayed,
       tExpect{Pos(0, 3360), dmP, Pos(1, 0), dmF, false, false}},
      {"inside, convert", Pos(2, 3360), Pos(3, 0), false, cEnd, amConvert,
       tExpect{Pos(0, 3360), dmP, Pos(1, 0), dmF, false, false}},
      {"to after, preview: cut at the range end", Pos(3, 0), Pos(5, 0), false, cEnd, amPreview,
       tExpect{Pos(1, 0), dmP, Pos(1, 3360), dmNone, false, false}},
      {"to after, preview, range ends at a bar line", Pos(3, 0), Pos(5, 0), false, cEndAtBarLine, amPreview,
       tExpect{Pos(1, 0), dmP, Pos(2, 0), dmNone, true, false}},
      {"to after, grayed: to the bar line", Pos(3, 0), Pos(5, 0), false, cEnd, amGrayed,
       tExpect{Pos(1, 0), dmP, Pos(2, 0), dmF, true, true}},
      {"first bar before the start, preview", Pos(2, 0), Pos(2, 840), false, cEnd, amPreview, std::nullopt},
      {"first bar before the start, grayed", Pos(2, 0), Pos(2, 840), false, cEnd, amGrayed,
       tExpect{Pos(0, 0), dmP, Pos(0, 840), dmF, false, true}},
      {"wholly before", Pos(0, 0), Pos(1, 100), false, cEnd, amGrayed, std::nullopt},
      {"stops at the start bar line, grayed", Pos(1, 0), Pos(2, 0), true, cEnd, amGrayed, std::nullopt},
      {"stops at the start bar line, preview", Pos(1, 0), Pos(2, 0), true, cEnd, amPreview, std::nullopt},
  };
  for (const auto& c : cases) {
    tVoiceDynamicsList source;
    AddWedge(source, c.Start, c.Stop, c.StopAtBar);
    // A marking inside the range gives the range an item alongside the wedge being tested.
    AddMarking(source, "mf", Pos(2, 5040));  // the range has an item
    // Sorted before copying, since range assignment works on the list in position order.
    source.Sort();
    tVoiceDynamicsList target;
    // The target starts empty here, so any wedge found in it came from the copy.
    target.AssignRange(&source, cStart, c.RangeEnd, cBar, c.Mode);
    const tVoiceDynamicsWedge* copy = OnlyWedge(target);
    // Stops the case if a copy exists when none is expected or the reverse, because the checks
    // below dereference the expected values.
    ASSERT_EQ(copy != nullptr, c.Copy.has_value()) << c.Name;
    if (!copy)
      continue;
    const tExpect& e = *c.Copy;
    EXPECT_TRUE(copy->Point.Position.IsEqual(e.Start))
        << c.Name << " " << copy->Point.Position.PrintStr().toStdString();
    EXPECT_EQ(copy->Point.DM, e.StartDM) << c.Name;
    EXPECT_TRUE(copy->PointStop.Position.IsEqual(e.Stop))
        << c.Name << " " << copy->PointStop.Position.PrintStr().toStdString();
    EXPECT_EQ(copy->PointStop.DM, e.StopDM) << c.Name;
    EXPECT_EQ(copy->StopAtBar, e.StopAtBar) << c.Name;
    EXPECT_EQ(copy->Grayed, e.Grayed) << c.Name;
    // Unlike the dynamics at a cut end, the velocity is not recomputed when an end is moved or
    // cut.
    EXPECT_EQ(copy->Point.Velocity, 49) << "velocities are those of the source";
    EXPECT_EQ(copy->VelocityCoef, 0.25f);
  }
}

// Preview keeps only markings inside the range; grayed mode also keeps those in the first bar
// before the start and the last bar after the end, flagged as grayed, and neither mode keeps
// markings in bars outside the range.
TEST(VoiceDynamicsRange, MarkingsOutsideTheRangeAreGrayedOrLeftOut)
{
  tVoiceDynamicsList source;
  AddMarking(source, "pp", Pos(1, 0));     // bar before the range
  AddMarking(source, "p", Pos(2, 0));      // first bar, before the start
  AddMarking(source, "mf", Pos(2, 3360));  // inside
  AddMarking(source, "f", Pos(3, 5040));   // last bar, after the end
  AddMarking(source, "ff", Pos(4, 0));     // after the range

  tVoiceDynamicsList preview;
  preview.AssignRange(&source, cStart, cEnd, cBar, amPreview);
  ASSERT_EQ(preview.Count(), 1);
  EXPECT_EQ(preview[0]->Point.DM, dmMF);
  EXPECT_TRUE(preview[0]->Point.Position.IsEqual(Pos(0, 3360)));
  EXPECT_FALSE(preview[0]->Grayed);

  tVoiceDynamicsList grayed;
  grayed.AssignRange(&source, cStart, cEnd, cBar, amGrayed);
  // The p, mf and f markings survive in position order; pp in bar 1 and ff in bar 4 lie outside
  // the range's bars.
  ASSERT_EQ(grayed.Count(), 3);
  const tDynamicsMarking dms[] = {dmP, dmMF, dmF};
  const bool gray[] = {true, false, true};
  // Bars 2 and 3 of the source become bars 0 and 1 of the copy.
  const int32_t bars[] = {0, 0, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(grayed[i]->Point.DM, dms[i]) << i;
    EXPECT_EQ(grayed[i]->Grayed, gray[i]) << i;
    EXPECT_EQ(grayed[i]->Point.Position.BarNum, bars[i]) << i;
  }
}

// Invalid start and end positions select the whole list without renumbering bars; a range with no
// items clears the target, and so does a null source.
TEST(VoiceDynamicsRange, FullRangeCopiesEverythingAndAnEmptyRangeNothing)
{
  tVoiceDynamicsList source;
  AddMarking(source, "p", Pos(1, 0));
  AddWedge(source, Pos(1, 1680), Pos(3, 0), false);
  AddMarking(source, "f", Pos(3, 0));

  tVoiceDynamicsList full;
  full.AssignRange(&source, tNotePosition::Invalid(), tNotePosition::Invalid(), cBar, amPreview);
  ASSERT_EQ(full.Count(), 3);
  EXPECT_EQ(full[1]->Point.Position.BarNum, 1) << "bar numbers unchanged";

  // Nothing starts in bars 5 and 6.
  tVoiceDynamicsList empty;
  // A pre-existing item shows that AssignRange replaces the target's contents instead of appending
  // to them.
  empty.AddDynamics(std::make_unique<tVoiceDynamicsWords>("old", QString(), 0, -1, false));
  empty.AssignRange(&source, Pos(5, 0), Pos(6, 0), cBar, amGrayed);
  EXPECT_EQ(empty.Count(), 0);

  tVoiceDynamicsList none;
  none.AssignRange(nullptr, cStart, cEnd, cBar, amGrayed);
  EXPECT_EQ(none.Count(), 0);
}

// The four indexes are: first item in the range's first bar, last item in its last bar, first item
// at or after the start, and last item at or before the end.
TEST(VoiceDynamicsRange, ItemsInRangeOfASortedList)
{
  tVoiceDynamicsList list;
  AddMarking(list, "pp", Pos(1, 0));     // 0
  AddMarking(list, "p", Pos(2, 0));      // 1: first of the first bar
  AddMarking(list, "mp", Pos(2, 3360));  // 2: first at or after the start
  AddMarking(list, "mf", Pos(3, 0));     // 3: last at or before the end
  AddMarking(list, "f", Pos(3, 5040));   // 4: last of the last bar
  AddMarking(list, "ff", Pos(4, 0));     // 5
  int fb, lb, fr, lr;
  ASSERT_TRUE(list.GetItemsInRange(cStart, cEnd, fb, lb, fr, lr));
  EXPECT_EQ(fb, 1);
  EXPECT_EQ(lb, 4);
  EXPECT_EQ(fr, 2);
  EXPECT_EQ(lr, 3);

  // The first bar of the range is empty: the first bar that has items counts.
  tVoiceDynamicsList gap;
  AddMarking(gap, "pp", Pos(1, 0));
  AddMarking(gap, "mf", Pos(3, 1680));
  AddMarking(gap, "ff", Pos(5, 0));
  // With no items in bar 2, and none in bar 4 at or before its first tick, the only item in
  // between, at index 1, fills all four results.
  ASSERT_TRUE(gap.GetItemsInRange(cStart, Pos(4, 0), fb, lb, fr, lr));
  EXPECT_EQ(fb, 1);
  EXPECT_EQ(fr, 1);
  EXPECT_EQ(lb, 1);
  EXPECT_EQ(lr, 1);
}
