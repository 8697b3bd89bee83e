// Copying the dynamics of a bar range: markings and words item by item, changes by where their
// two ends lie relative to the range, with one table of actions per case and copy mode.

#include "score/uVoiceDynamics.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

namespace {

using enum tDynamicsAssignRangeCondition;
using enum tDynamicsAssignRangeCase;

// One row per range-copy case: where the change's start and stop lie, and the action code each
// action type applies. Codes 2 to 6 go to the AEP, AEPS, APP and APPS types, and codes 7 to 11 go
// to AEG. Code 1 and any code the chosen type does not handle leave the copy untouched.
struct tCaseRow
{
  // Condition the start point must give, from SetAssignRangeDynamicsCondition with dactCP.
  tDynamicsAssignRangeCondition Start;
  // Condition the stop point must give, with dactCPS; only a stop can give darcSABS or darcSABE.
  tDynamicsAssignRangeCondition Stop;
  // One action code per action type: AEP, AEPS, AEG, APP, APPS.
  tEnumArray<tDynamicsAssignRangeActionType, uint8_t> Actions;
};

// Indexed by tDynamicsAssignRangeCase, so the rows must stay in enum order.
// AssignRangeDynamicsCase picks the row whose Start and Stop pair equals the change's conditions.
// Every code in the Below, BelowStopAtStartBar and Above rows is 1, so a change wholly before or
// after the range's bars is never copied.
const tEnumArray<tDynamicsAssignRangeCase, tCaseRow> cCases{
    {darcNotSet, darcNotSet, {0, 0, 0, 0, 0}},   // dacNotSet
    {darcBelow, darcBelow, {1, 1, 1, 1, 1}},     // dacBelow
    {darcBelow, darcSABS, {1, 1, 1, 1, 1}},      // dacBelowStopAtStartBar
    {darcBelow, darcInBarS, {3, 2, 7, 1, 1}},    // dacBelowInBarBefore
    {darcBelow, darcInside, {3, 2, 8, 5, 2}},    // dacBelowInside
    {darcBelow, darcInBarE, {3, 2, 11, 5, 6}},   // dacBelowInBarAfter
    {darcBelow, darcSABE, {3, 2, 11, 5, 6}},     // dacBelowStopAtEndBar
    {darcBelow, darcAbove, {3, 4, 11, 5, 6}},    // dacBelowAbove
    {darcInBarS, darcInBarS, {2, 2, 7, 1, 1}},   // dacInBarBefore
    {darcInBarS, darcInside, {2, 2, 8, 5, 2}},   // dacInBarBeforeInside
    {darcInBarS, darcInBarE, {2, 2, 11, 5, 6}},  // dacInBarBeforeInBarAfter
    {darcInBarS, darcSABE, {2, 4, 11, 5, 6}},    // dacInBarBeforeStopAtEndBar
    {darcInBarS, darcAbove, {2, 4, 11, 5, 6}},   // dacInBarBeforeAbove
    {darcInside, darcInside, {2, 2, 1, 2, 2}},   // dacInside
    {darcInside, darcInBarE, {2, 2, 10, 2, 6}},  // dacInsideInBarAfter
    {darcInside, darcSABE, {2, 4, 10, 2, 6}},    // dacInsideStopAtEndBar
    {darcInside, darcAbove, {2, 4, 10, 2, 6}},   // dacInsideAbove
    {darcInBarE, darcInBarE, {2, 2, 9, 1, 1}},   // dacInBarAfter
    {darcInBarE, darcSABE, {2, 4, 9, 1, 1}},     // dacInBarAfterStopAtEndBar
    {darcInBarE, darcAbove, {2, 4, 9, 1, 1}},    // dacInBarAfterAbove
    {darcAbove, darcAbove, {1, 1, 1, 1, 1}},     // dacAbove
};

// Case names in enum ordinal order, for warnings; DynamicsAssignRangeCaseName indexes it by
// ordinal.
constexpr std::array<const char*, 21> cCaseNames{"NotSet",
                                                 "Below",
                                                 "BelowStopAtStartBar",
                                                 "BelowInBarBefore",
                                                 "BelowInside",
                                                 "BelowInBarAfter",
                                                 "BelowStopAtEndBar",
                                                 "BelowAbove",
                                                 "InBarBefore",
                                                 "InBarBeforeInside",
                                                 "InBarBeforeInBarAfter",
                                                 "InBarBeforeStopAtEndBar",
                                                 "InBarBeforeAbove",
                                                 "Inside",
                                                 "InsideInBarAfter",
                                                 "InsideStopAtEndBar",
                                                 "InsideAbove",
                                                 "InBarAfter",
                                                 "InBarAfterStopAtEndBar",
                                                 "InBarAfterAbove",
                                                 "Above"};

// Tick 0 of bar aBarNum, with no beat; Cmp never looks at the beat.
tNotePosition BarStart(int32_t aBarNum)
{
  tNotePosition p;
  p.BarNum = aBarNum;
  p.PositionInBar = 0;
  p.BeatInBar = tNotePosition::cNotABeat;
  return p;
}

// Orders by bar, then tick in bar, and gives -1, 0 or 1; the beat field is ignored.
int Cmp(const tNotePosition& a, const tNotePosition& b)
{
  if (a.BarNum != b.BarNum)
    return a.BarNum < b.BarNum ? -1 : 1;
  if (a.PositionInBar != b.PositionInBar)
    return a.PositionInBar < b.PositionInBar ? -1 : 1;
  return 0;
}

// The start of the copy moved to aPosition, keeping its beat field.
void MoveTo(tDynamicsPoint& aPoint, const tNotePosition& aPosition)
{
  // Only bar and tick are copied, so the point's note index and beat stay those of its old note.
  aPoint.Position.BarNum = aPosition.BarNum;
  aPoint.Position.PositionInBar = aPosition.PositionInBar;
}

}  // namespace

QString DynamicsAssignRangeCaseName(tDynamicsAssignRangeCase aCase)
{
  // An ordinal past the name table gives an empty string rather than reading out of bounds.
  const int i = Ord(aCase);
  return i < int(cCaseNames.size()) ? QString::fromUtf8(cCaseNames[size_t(i)]) : QString();
}

// The six positions and two flags on one line, for the warning in AssignRangeDynamicsCase.
QString tDynamicsAssignRangeNotePositions::PrintStr() const
{
  return OSFormat(
      "P:%s PS:%s SB:%s SP:%s EP:%s EB:%s SAB:%d EPF:%d ",
      {P.PrintStr(), PS.PrintStr(), SB.PrintStr(), SP.PrintStr(), EP.PrintStr(), EB.PrintStr(), int(SAB), int(EPF)});
}

// The list is replaced by the items of aSourceList that fall in the bar range, with bars
// renumbered relative to the range's first bar, so that bar is 0. Markings and words are copied
// first, then changes, and a final Sort restores note order.
void tVoiceDynamicsList::AssignRange(const tVoiceDynamicsList* aSourceList, const tNotePosition& aPositionStart,
                                     const tNotePosition& aPositionEnd, int32_t aBarLength, tAssignMode aAssignMode)
{
  // Cleared first, so a null source or a range with no items leaves an empty list.
  Clear();
  if (!aSourceList)
    return;
  // A full range copies every item as it is, with no bar shift and nothing grayed.
  if (tNotePosition::IsFullRange(aPositionStart, aPositionEnd)) {
    Assign(aSourceList);
    return;
  }
  int firstInBar, lastInBar, firstInRange, lastInRange;
  if (!aSourceList->GetItemsInRange(aPositionStart, aPositionEnd, firstInBar, lastInBar, firstInRange, lastInRange))
    return;
  // Markings and words in the range's bars, including those before the range start or after its
  // end. AssignRangeDynamicsMarking drops those or grays them, depending on the mode.
  for (int i = firstInBar; i <= lastInBar; ++i) {
    const tVoiceDynamics& item = *aSourceList->Items(i);
    if (item.DT == tDynamicsType::dtMarking || item.DT == tDynamicsType::dtWords)
      AssignRangeDynamicsMarking(item, i, aPositionStart, firstInRange, lastInRange, aAssignMode);
  }
  // Starts at item 0, not firstInBar, so a change starting before the range's first bar is still
  // tested for a stop inside the range.
  for (int i = 0; i <= lastInBar; ++i)
    if (const auto* change = dynamic_cast<const tVoiceDynamicsChange*>(aSourceList->Items(i)))
      AssignRangeDynamicsChange(*change, aBarLength, aPositionStart, aPositionEnd, aAssignMode);
  // Copied changes are appended after the markings, so the line count and the order are worked out
  // again here.
  UpdateLines();
  Sort();
}

// Finds four item indexes by start position. The first and last item whose start bar lies in the
// range's bars, and the first and last whose start lies between aPositionStart and aPositionEnd
// inclusive. False when any of the four stays -1, for example an empty list or no item in those
// bars.
bool tVoiceDynamicsList::GetItemsInRange(const tNotePosition& aPositionStart, const tNotePosition& aPositionEnd,
                                         int& aFirstItemInBar, int& aLastItemInBar, int& aFirstItemInRange,
                                         int& aLastItemInRange) const
{
  aFirstItemInBar = aLastItemInBar = aFirstItemInRange = aLastItemInRange = -1;
  // Bars are walked upward from the start bar until a bar holds an item; the inner scan stops as
  // soon as both first indexes are found.
  for (int32_t bar = aPositionStart.BarNum; bar <= aPositionEnd.BarNum; ++bar) {
    if (aFirstItemInBar >= 0 && aFirstItemInRange >= 0)
      break;
    for (int i = 0; i < Count(); ++i) {
      const tNotePosition& p = Items(i)->Point.Position;
      if (p.BarNum == bar && aFirstItemInBar < 0)
        aFirstItemInBar = i;
      if (Cmp(p, aPositionStart) >= 0)
        aFirstItemInRange = i;
      if (aFirstItemInBar >= 0 && aFirstItemInRange >= 0)
        break;
    }
  }
  // The same search from the end bar downward, scanning items from the last, for the two last
  // indexes.
  for (int32_t bar = aPositionEnd.BarNum; bar >= aPositionStart.BarNum; --bar) {
    if (aLastItemInBar >= 0 && aLastItemInRange >= 0)
      break;
    for (int i = Count() - 1; i >= 0; --i) {
      const tNotePosition& p = Items(i)->Point.Position;
      if (p.BarNum == bar && aLastItemInBar < 0)
        aLastItemInBar = i;
      if (Cmp(p, aPositionEnd) <= 0)
        aLastItemInRange = i;
      if (aLastItemInBar >= 0 && aLastItemInRange >= 0)
        break;
    }
  }
  return aFirstItemInBar >= 0 && aLastItemInBar >= 0 && aFirstItemInRange >= 0 && aLastItemInRange >= 0;
}

// Gathers the six positions the conditions compare. EB is tick 0 of the bar after the end bar, and
// EPF is set when the range end equals aBarLength, that is, when the range ends on the bar line.
tDynamicsAssignRangeNotePositions tVoiceDynamicsList::SetAssignRangeNotePositions(const tVoiceDynamicsChange& aChange,
                                                                                  const tNotePosition& aPositionStart,
                                                                                  const tNotePosition& aPositionEnd,
                                                                                  int32_t aBarLength)
{
  tDynamicsAssignRangeNotePositions r;
  r.P = aChange.Point.Position;
  r.PS = aChange.PointStop.Position;
  r.SB = BarStart(aPositionStart.BarNum);
  r.SP = aPositionStart;
  r.EP = aPositionEnd;
  r.EB = BarStart(aPositionEnd.BarNum + 1);
  r.SAB = aChange.StopAtBar;
  r.EPF = aPositionEnd.PositionInBar == aBarLength;
  return r;
}

tDynamicsAssignRangeCondition
tVoiceDynamicsList::SetAssignRangeDynamicsCondition(const tDynamicsAssignRangeNotePositions& aDacPositions,
                                                    tDynamicsAssignRangeConditionType aType)
{
  // The tests run in this order, so each later test only sees points not caught earlier. Example:
  // SB bar 4 tick 0, SP bar 4 tick 240, EP bar 6 tick 480. Then bar 4 tick 100 gives InBarS, bar 6
  // tick 480 gives Inside, and bar 6 tick 700 gives InBarE.
  const bool isStop = aType == tDynamicsAssignRangeConditionType::dactCPS;
  const tNotePosition& p = isStop ? aDacPositions.PS : aDacPositions.P;
  const auto& d = aDacPositions;
  if (Cmp(p, d.SB) < 0)
    return darcBelow;
  // A stop exactly on the range's first bar line counts as SABS only when the change stops at a
  // bar line; otherwise it falls through to InBarS.
  if (isStop && Cmp(p, d.SB) == 0 && d.SAB)
    return darcSABS;
  if (Cmp(p, d.SP) < 0)
    return darcInBarS;
  if (Cmp(p, d.EP) <= 0)
    return darcInside;
  if (Cmp(p, d.EB) < 0)
    return darcInBarE;
  // A stop on the bar line after the range counts as SABE only with StopAtBar set; otherwise it is
  // Above.
  if (isStop && Cmp(p, d.EB) == 0 && d.SAB)
    return darcSABE;
  return darcAbove;
}

tDynamicsAssignRangeConditions
tVoiceDynamicsList::SetAssignRangeDynamicsConditions(const tDynamicsAssignRangeNotePositions& aDacPositions)
{
  tDynamicsAssignRangeConditions result;
  result[tDynamicsAssignRangeConditionType::dactCP] =
      SetAssignRangeDynamicsCondition(aDacPositions, tDynamicsAssignRangeConditionType::dactCP);
  result[tDynamicsAssignRangeConditionType::dactCPS] =
      SetAssignRangeDynamicsCondition(aDacPositions, tDynamicsAssignRangeConditionType::dactCPS);
  return result;
}

bool tVoiceDynamicsList::AssignRangeDynamicsConditionsIsEqual(tDynamicsAssignRangeCase aDac,
                                                              const tDynamicsAssignRangeConditions& aDacConditions)
{
  const tCaseRow& row = cCases[aDac];
  return row.Start == aDacConditions[tDynamicsAssignRangeConditionType::dactCP] &&
         row.Stop == aDacConditions[tDynamicsAssignRangeConditionType::dactCPS];
}

// Every row is tried. A pair that matches no row leaves dacNotSet and is reported, and
// DoAssignRangeDynamicsActions then copies nothing.
tDynamicsAssignRangeCase
tVoiceDynamicsList::AssignRangeDynamicsCase(const tDynamicsAssignRangeNotePositions& aDacPositions)
{
  const tDynamicsAssignRangeConditions conditions = SetAssignRangeDynamicsConditions(aDacPositions);
  tDynamicsAssignRangeCase dac = dacNotSet;
  for (int i = 0; i < EnumCount<tDynamicsAssignRangeCase>(); ++i) {
    const auto candidate = tDynamicsAssignRangeCase(i);
    if (AssignRangeDynamicsConditionsIsEqual(candidate, conditions))
      SetAssignRangeCase(dac, candidate);
  }
  if (dac == dacNotSet)
    kvWarnInternal(
        OSFormat("tVoiceDynamicsList.AssignRangeDynamicsCase: not set result:%s", {aDacPositions.PrintStr()}));
  return dac;
}

// Warns when a second row matches the same change; the later row wins.
void tVoiceDynamicsList::SetAssignRangeCase(tDynamicsAssignRangeCase& aDac, tDynamicsAssignRangeCase aValue)
{
  if (aDac != dacNotSet)
    kvWarnInternal(OSFormat("tVoiceDynamicsList.SetAssignRangeCase Error already set Dac:%s Value:%s",
                            {DynamicsAssignRangeCaseName(aDac), DynamicsAssignRangeCaseName(aValue)}));
  aDac = aValue;
}

// Grayed mode runs the AEP, AEPS and AEG actions; preview and convert run APP and APPS. Any other
// mode runs none, so no change is copied.
bool tVoiceDynamicsList::AssignRangeDynamicsActionAssignMode(tDynamicsAssignRangeActionType aType,
                                                             tAssignMode aAssignMode)
{
  using enum tDynamicsAssignRangeActionType;
  switch (aType) {
    case daatAEP:
    case daatAEPS:
    case daatAEG: return aAssignMode == tAssignMode::amGrayed;
    case daatAPP:
    case daatAPPS: return aAssignMode == tAssignMode::amPreview || aAssignMode == tAssignMode::amConvert;
  }
  return false;
}

bool tVoiceDynamicsList::DoAssignRangeDynamicsAction(tVoiceDynamicsChange& aChange, tDynamicsAssignRangeCase aDac,
                                                     const tDynamicsAssignRangeNotePositions& aDacPositions,
                                                     tDynamicsAssignRangeActionType aType)
{
  using enum tDynamicsAssignRangeActionType;
  // Local copy, because code 6 may be turned into 4 below.
  int code = cCases[aDac].Actions[aType];
  // Subtracted from every bar the action touches, so the copy's bars count from the range's first
  // bar.
  const int32_t barOffset = aDacPositions.SB.BarNum;
  // In preview and convert, an end moved to a range edge loses its marking; in grayed mode it
  // keeps it.
  const bool preview = aType == daatAPP || aType == daatAPPS;

  switch (aType) {
    case daatAEP:
    case daatAPP:
      switch (code) {
        // An end already in the range's bars only gets its bar renumbered.
        case 2: aChange.Point.Position.BarNum -= barOffset; return true;
        case 3:
        case 5:
          // Code 3 (grayed mode) pulls the start back to the first bar's first tick. Code 5 pulls
          // it to the range start.
          MoveTo(aChange.Point, code == 3 ? aDacPositions.SB : aDacPositions.SP);
          aChange.Point.Position.BarNum -= barOffset;
          if (preview)
            aChange.Point.DM = tDynamicsMarking::dmNone;
          return true;
        default: return false;
      }
    case daatAEPS:
    case daatAPPS:
      // When the range ends on the bar line, the stop goes to the next bar line as a stop-at-bar,
      // not to EP. Example: bar length 960, EP bar 6 tick 960 and SB bar 4. The stop moves to bar
      // 7 tick 0, which becomes bar 3 after the shift.
      if (code == 6 && aDacPositions.EPF)
        code = 4;
      switch (code) {
        case 2: aChange.PointStop.Position.BarNum -= barOffset; return true;
        case 4: {
          MoveTo(aChange.PointStop, aDacPositions.EB);
          if (preview)
            aChange.PointStop.DM = tDynamicsMarking::dmNone;
          aChange.PointStop.Position.BarNum -= barOffset;
          const int32_t bar = aChange.PointStop.Position.BarNum;
          // Continuing the example: UpdateStopAtBar(3, 2) sets StopBarNum to 2 and StopAtBar to
          // true, because 2 < 3.
          aChange.UpdateStopAtBar(bar, bar - 1);
          return true;
        }
        case 6:
          MoveTo(aChange.PointStop, aDacPositions.EP);
          if (preview)
            aChange.PointStop.DM = tDynamicsMarking::dmNone;
          // EP lies inside a bar, so a former stop-at-bar no longer holds.
          aChange.StopAtBar = false;
          aChange.PointStop.Position.BarNum -= barOffset;
          return true;
        default: return false;
      }
    case daatAEG:
      // Codes 7 to 11 mark a change that reaches outside the range; it is kept but grayed.
      if (code >= 7 && code <= 11) {
        aChange.Grayed = true;
        return true;
      }
      return false;
  }
  return false;
}

// Builds a copy of the class of aChange, so wedge and line flags survive, then runs each action
// type the mode allows. Example: dacInBarAfter has APP and APPS both 1, so it is dropped in
// preview. In grayed mode its AEG code is 9, so it is added grayed.
bool tVoiceDynamicsList::DoAssignRangeDynamicsActions(const tVoiceDynamicsChange& aChange,
                                                      tDynamicsAssignRangeCase aDac,
                                                      const tDynamicsAssignRangeNotePositions& aDacPositions,
                                                      tAssignMode aAssignMode)
{
  // Cases wholly before or after the range's bars are skipped before any copy is made.
  if (aDac == dacNotSet || aDac == dacBelow || aDac == dacAbove)
    return false;
  std::unique_ptr<tVoiceDynamics> copy = aChange.CreateSameClass();
  copy->Assign(aChange);
  auto* change = dynamic_cast<tVoiceDynamicsChange*>(copy.get());
  if (!change)
    return false;
  bool any = false;
  for (int t = 0; t < EnumCount<tDynamicsAssignRangeActionType>(); ++t) {
    const auto type = tDynamicsAssignRangeActionType(t);
    if (AssignRangeDynamicsActionAssignMode(type, aAssignMode) &&
        DoAssignRangeDynamicsAction(*change, aDac, aDacPositions, type))
      any = true;
  }
  if (any)
    AddDynamics(std::move(copy));
  return any;
}

bool tVoiceDynamicsList::AssignRangeDynamicsMarking(const tVoiceDynamics& aDynamics, int aIndex,
                                                    const tNotePosition& aPositionStart, int aFirstItemInRange,
                                                    int aLastItemInRange, tAssignMode aAssignMode)
{
  // Items in the range's bars but outside the range positions are copied, grayed, only in grayed
  // mode.
  const bool outside = aIndex < aFirstItemInRange || aIndex > aLastItemInRange;
  if (outside && aAssignMode != tAssignMode::amGrayed)
    return false;
  tVoiceDynamics* item = AddDynamics(aDynamics.CreateSameClass());
  item->Assign(aDynamics);
  // Only the bar is renumbered; the note index is kept as in the source.
  item->Point.Position.BarNum -= aPositionStart.BarNum;
  if (outside)
    item->Grayed = true;
  return true;
}

// The change's positions, its case, then the case's actions for the mode. Example: range bar 4
// tick 240 to bar 6 tick 480 with bar length 960. A change from bar 5 tick 0 to bar 7 tick 100 is
// dacInsideAbove. In preview its start becomes bar 1, and its stop moves to bar 2 tick 480 with no
// marking.
bool tVoiceDynamicsList::AssignRangeDynamicsChange(const tVoiceDynamicsChange& aChange, int32_t aBarLength,
                                                   const tNotePosition& aPositionStart,
                                                   const tNotePosition& aPositionEnd, tAssignMode aAssignMode)
{
  const tDynamicsAssignRangeNotePositions positions =
      SetAssignRangeNotePositions(aChange, aPositionStart, aPositionEnd, aBarLength);
  const tDynamicsAssignRangeCase dac = AssignRangeDynamicsCase(positions);
  return DoAssignRangeDynamicsActions(aChange, dac, positions, aAssignMode);
}
