/*
 * Turns a time-signature index into bar, beat and beat-group figures, and answers position,
 * metronome and stored-format questions from them. Every figure starts from one row of the
 * built-in table. SetTimeSignatureIndex copies that row's beats, unit and groups into the object,
 * and spreads a row's single stored group across the bar. The position methods then work from
 * BeatLength, BarLength and those groups, on tick positions reduced modulo the bar length. The
 * static list methods read the table and the display order directly, and the V6 functions map
 * indices and sets to and from the older ordinals and bits.
 */
#include "theory/uTimeSignature.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

#include <algorithm>
#include <cmath>

namespace {

using enum tTimeSignatureIndex;
using enum tMetreKind;

// Packs beats per group, parts per group and group ticks into one group, which keeps the table
// rows short.
constexpr tTimeSignatureGroup G(uint8_t aBeats, uint8_t aParts, int32_t aTicks)
{
  return tTimeSignatureGroup{aBeats, aParts, aTicks};
}

// Beats, unit, group count, stored groups, bar ticks, beat ticks, metre kind, tonic-tone lengths.
const std::array<tTimeSignatureRow, 19> cTimeSignatureTable{{
    /* tsNotSet */ {4,
                    4,
                    1,
                    {G(1, 1, 1680)},
                    6720,
                    1680,
                    mkSimple,
                    {3360, 1680, 1680, 3360, 3360, 6720, 6720, 3360, 3360, 6720, 1680, 1680, 1680, 5040, 3360}},
    /* ts2_2 */
    {2,
     2,
     1,
     {G(1, 2, 3360)},
     6720,
     3360,
     mkSimple,
     {3360, 1680, 1680, 6720, 6720, 6720, 6720, 3360, 3360, 6720, 3360, 3360, 3360, 3360, 6720}},
    /* ts2_4 */
    {2,
     4,
     1,
     {G(1, 1, 1680)},
     3360,
     1680,
     mkSimple,
     {3360, 1680, 1680, 3360, 3360, 3360, 3360, 3360, 3360, 3360, 1680, 1680, 1680, 5040, 3360}},
    /* ts3_4 */
    {3,
     4,
     1,
     {G(1, 1, 1680)},
     5040,
     1680,
     mkSimple,
     {5040, 3360, 1680, 5040, 5040, 5040, 5040, 1680, 3360, 5040, 1680, 1680, 1680, 5040, 5040}},
    /* ts4_4 */
    {4,
     4,
     1,
     {G(1, 1, 1680)},
     6720,
     1680,
     mkSimple,
     {3360, 1680, 1680, 6720, 6720, 6720, 6720, 3360, 3360, 6720, 1680, 1680, 1680, 1680, 6720}},
    /* ts3_8 */
    {3,
     8,
     1,
     {G(1, 1, 840)},
     2520,
     840,
     mkSimple,
     {2520, 1680, 840, 2520, 2520, 2520, 2520, 840, 1680, 2520, 840, 840, 840, 2520, 2520}},
    /* ts6_8 */
    {6,
     8,
     1,
     {G(3, 1, 2520)},
     5040,
     840,
     mkCompound,
     {2520, 1680, 840, 5040, 5040, 5040, 5040, 2520, 2520, 5040, 840, 840, 840, 2520, 5040}},
    /* ts3_2 */
    {3,
     2,
     1,
     {G(1, 2, 3360)},
     10080,
     3360,
     mkSimple,
     {3360, 3360, 3360, 10080, 10080, 10080, 10080, 3360, 6720, 10080, 3360, 3360, 3360, 10080, 10080}},
    /* ts4_2 */
    {4,
     2,
     4,
     {G(1, 2, 3360), G(1, 2, 3360), G(1, 2, 3360), G(1, 2, 3360)},
     13440,
     3360,
     mkSimple,
     {6720, 3360, 3360, 13440, 13440, 13440, 13440, 6720, 6720, 13440, 3360, 3360, 3360, 3360, 13440}},
    /* ts7_8 */
    {7,
     8,
     3,
     {G(2, 1, 1680), G(2, 1, 1680), G(3, 1, 2520)},
     5880,
     840,
     mkSimple,
     {1680, 1680, 2520, 5880, 5880, 5880, 5880, 3360, 2520, 5880, 1680, 1680, 2520, 5880, 5880}},
    /* ts9_8 */
    {9,
     8,
     1,
     {G(3, 1, 2520)},
     7560,
     840,
     mkCompound,
     {2520, 1680, 840, 2520, 7560, 7560, 7560, 2520, 5040, 7560, 2520, 2520, 2520, 7560, 7560}},
    /* ts12_8 */
    {12,
     8,
     1,
     {G(3, 1, 2520)},
     10080,
     840,
     mkCompound,
     {5040, 2520, 2520, 10080, 10080, 10080, 10080, 5040, 5040, 10080, 2520, 2520, 2520, 2520, 10080}},
    /* ts5_4 */
    {5,
     4,
     1,
     {G(1, 1, 1680)},
     8400,
     1680,
     mkSimple,
     {5040, 1680, 1680, 8400, 8400, 8400, 8400, 3360, 5040, 8400, 1680, 1680, 1680, 3360, 8400}},
    /* ts4_8 */
    {4,
     8,
     1,
     {G(2, 1, 1680)},
     3360,
     840,
     mkSimple,
     {1680, 840, 840, 3360, 3360, 3360, 3360, 1680, 1680, 3360, 840, 840, 840, 840, 3360}},
    /* ts5_8 */
    {5,
     8,
     2,
     {G(3, 1, 2520), G(2, 1, 1680)},
     4200,
     840,
     mkSimple,
     {2520, 840, 840, 4200, 4200, 4200, 4200, 1680, 2520, 4200, 840, 840, 840, 1680, 4200}},
    /* ts6_4 */
    {6,
     4,
     1,
     {G(3, 1, 5040)},
     10080,
     1680,
     mkSimple,
     {3360, 3360, 3360, 10080, 10080, 10080, 10080, 5040, 5040, 10080, 1680, 1680, 1680, 5040, 10080}},
    /* ts9_4 */
    {9,
     4,
     1,
     {G(3, 1, 5040)},
     15120,
     1680,
     mkCompound,
     {5040, 3360, 1680, 5040, 15120, 15120, 15120, 5040, 10080, 15120, 5040, 5040, 5040, 15120, 15120}},
    /* ts3_1 */
    {3,
     1,
     1,
     {G(1, 1, 6720)},
     20160,
     6720,
     mkSimple,
     {6720, 6720, 6720, 20160, 20160, 20160, 20160, 6720, 13440, 20160, 6720, 6720, 6720, 20160, 20160}},
    /* tsNoTime */
    {2,
     2,
     1,
     {G(2, 1, 6720)},
     6720,
     3360,
     mkNoTime,
     {6720, 3360, 3360, 6720, 6720, 13440, 6720, 6720, 6720, 6720, 3360, 1680, 1680, 6720, 6720}},
}};

// The 17 real signatures in menu order, without tsNotSet and tsNoTime; IndexToVisualIndex,
// DisplayOrder and the list methods all walk this order.
const std::array<tTimeSignatureIndex, 17> cDisplayOrder{ts3_1, ts2_2, ts3_2, ts4_2, ts2_4, ts3_4, ts4_4, ts5_4, ts6_4,
                                                        ts9_4, ts3_8, ts4_8, ts5_8, ts6_8, ts7_8, ts9_8, ts12_8};

// Maps the table's unit column to the beat note value. The values 1, 2, 4 and 8 cover every row;
// anything else yields nvNotSet.
tNoteValue UnitToNoteValue(int aUnit)
{
  switch (aUnit) {
    case 1: return tNoteValue::nvWhole;
    case 2: return tNoteValue::nvHalf;
    case 4: return tNoteValue::nvQuarter;
    case 8: return tNoteValue::nvEighth;
    default: return tNoteValue::nvNotSet;
  }
}

// Integer modulo that never divides by zero (0 for a divisor of 0).
int32_t SafeMod(int32_t aValue, int32_t aDivisor)
{
  return aDivisor == 0 ? 0 : aValue % aDivisor;
}

}  // namespace

QString TimeSignatureIndexName(tTimeSignatureIndex aIndex)
{
  // Names follow the enum order. An ordinal outside the enum is printed as its number, so a report
  // still shows the raw value.
  static const char* const cNames[] = {"tsNotSet", "ts2_2", "ts2_4", "ts3_4", "ts4_4",   "ts3_8", "ts6_8",
                                       "ts3_2",    "ts4_2", "ts7_8", "ts9_8", "ts12_8",  "ts5_4", "ts4_8",
                                       "ts5_8",    "ts6_4", "ts9_4", "ts3_1", "tsNoTime"};
  const int i = Ord(aIndex);
  return EnumInRange<tTimeSignatureIndex>(i) ? QString::fromLatin1(cNames[i]) : QString::number(i);
}

const tTimeSignatureRow& TimeSignatureRow(tTimeSignatureIndex aIndex)
{
  const int i = Ord(aIndex);
  // An index outside the enum falls back to row 0, the tsNotSet row, so a caller always gets a
  // row.
  return cTimeSignatureTable[size_t(EnumInRange<tTimeSignatureIndex>(i) ? i : 0)];
}

// ---------------------------------------------------------------------------------------------
// tTimeSignature

tTimeSignature::tTimeSignature()
{
  // The members start as tsNotSet, so this call differs from the stored index and gets past the
  // early return in SetTimeSignatureIndex.
  SetTimeSignatureIndex(tsNoTime);
}

void tTimeSignature::Assign(const tTimeSignature* aTimeSignature)
{
  // A null source leaves the object's current signature and base beat as they are.
  if (aTimeSignature == nullptr)
    return;
  fNoTimeTempoBaseBeat = aTimeSignature->fNoTimeTempoBaseBeat;
  // If both objects already share the index, the early return keeps the derived fields, which then
  // already match.
  SetTimeSignatureIndex(aTimeSignature->fTimeSignatureIndex);
}

void tTimeSignature::SetTimeSignatureIndex(tTimeSignatureIndex aValue)
{
  // The same index means the derived fields already match the row, so nothing is rebuilt.
  if (aValue == fTimeSignatureIndex)
    return;
  // An out-of-range value gets row 0's figures, while fTimeSignatureIndex keeps the value that was
  // passed in.
  const tTimeSignatureRow& row = TimeSignatureRow(aValue);
  fTimeSignatureIndex = aValue;
  fBeatsInBar = row.Beats;
  fBeatNoteValue = UnitToNoteValue(row.Unit);
  fGroupCount = row.GroupCount;
  // Cleared first, so slots past fGroupCount read as zeroed groups.
  fGroups = tTimeSignatureGroups{};
  // A row storing one group describes a repeating pattern of BarTicks / GroupLength copies. For
  // ts6_8, 5040 / 2520 gives 2 groups of 3 beats, and for ts4_4, 6720 / 1680 gives 4 groups of 1
  // beat. For tsNoTime, 6720 / 6720 gives 1.
  const int32_t repeats =
      (row.GroupCount == 1 && row.Groups[0].GroupLength > 0) ? row.BarTicks / row.Groups[0].GroupLength : 0;
  // Only a repeat of 2 or more spreads the group. A single repeat, or several stored groups such
  // as ts7_8's 2, 2 and 3 beats, copies the row's groups unchanged.
  if (repeats > 1) {
    // Capped at the five slots of the group array; ts5_4 fills all five.
    fGroupCount = std::min<int32_t>(repeats, int32_t(fGroups.size()));
    for (int32_t k = 0; k < fGroupCount; ++k)
      fGroups[size_t(k)] = row.Groups[0];
  } else
    fGroups = row.Groups;
  // Every table row has at least two beats, so this report fires only if the table is edited to
  // hold a zero.
  if (fBeatsInBar <= 0)
    kvAssert(false, QStringLiteral("_WARNINTERNAL_tTimeSignature.SetTimeSignatureIndex: fBeatsInBar=0"));
}

int32_t tTimeSignature::BeatNoteNumber(tNoteValue aValue)
{
  // Reverses UnitToNoteValue for 1 to 8 and extends it to 16 and 32.
  switch (aValue) {
    case tNoteValue::nvWhole: return 1;
    case tNoteValue::nvHalf: return 2;
    case tNoteValue::nvQuarter: return 4;
    case tNoteValue::nvEighth: return 8;
    case tNoteValue::nv16th: return 16;
    case tNoteValue::nv32nd: return 32;
    default: return 0;
  }
}

int32_t tTimeSignature::BeatLength() const
{
  // Taken from the note length code, not from the table's BeatTicks column.
  return tNote::GetLengthTicks(tNoteType::ntNormal, fBeatNoteValue);
}

int32_t tTimeSignature::BarLength() const
{
  // Computed rather than read from BarTicks, so it always agrees with BeatLength.
  return fBeatsInBar * BeatLength();
}

tMetreKind tTimeSignature::MetreKind() const
{
  return TimeSignatureRow(fTimeSignatureIndex).MetreKind;
}

int32_t tTimeSignature::BarLengthAtTempo(double aTempoQPM) const
{
  // The negated comparison sends zero, negative and NaN tempos all to 0.
  if (!(aTempoQPM > 0))
    return 0;
  return int32_t(std::nearbyint(TicksToMs(BarLength(), aTempoQPM)));
}

int32_t tTimeSignature::GetBarNum(int32_t aPosition) const
{
  const int32_t bar = BarLength();
  // A zero bar length yields bar 0 instead of a division by zero.
  return bar > 0 ? aPosition / bar : 0;
}

tNotePosition tTimeSignature::GetNotePosition(int32_t aPosition) const
{
  // Gives the bar number and the offset inside that bar; with a zero bar length both parts are 0.
  return tNotePosition::Create(GetBarNum(aPosition), SafeMod(aPosition, BarLength()));
}

int32_t tTimeSignature::GetEmptySpaceInBar(int32_t aPosition) const
{
  // Gives the ticks left to the next bar line, and a bar start counts as a whole empty bar. With a
  // bar of 6720, position 0 gives 6720 and position 6719 gives 1.
  return BarLength() - SafeMod(aPosition, BarLength());
}

float tTimeSignature::PercentOfBar(int32_t aPosition) const
{
  const int32_t bar = BarLength();
  // Returns a fraction, not a percentage: halfway through the bar gives 0.5.
  return bar > 0 ? float(aPosition % bar) / float(bar) : 0.0f;
}

bool tTimeSignature::IsBeginningOfBar(int32_t aPosition) const
{
  // SafeMod makes a zero bar length count every position as a bar start.
  return SafeMod(aPosition, BarLength()) == 0;
}

bool tTimeSignature::IsBeginningOfBeat(int32_t aPosition) const
{
  return SafeMod(aPosition, BeatLength()) == 0;
}

// ---- groups ----

int tTimeSignature::EffectiveGroupCount() const
{
  // SetTimeSignatureIndex spreads tsNotSet into four groups, but the group routines treat it as
  // one group that fills the bar.
  return fTimeSignatureIndex == tsNotSet ? 1 : fGroupCount;
}

tTimeSignatureGroup tTimeSignature::GetGroups(int aIndex) const
{
  // Checked against the five slots, not the group count, so an unused slot returns its zeroed
  // group.
  if (aIndex < 0 || aIndex >= int(fGroups.size()))
    return {};
  return fGroups[size_t(aIndex)];
}

int32_t tTimeSignature::GetGroupLength(int aIndex) const
{
  // Indices past the effective count give 0, which lets callers read several lengths without
  // checking the count first.
  if (aIndex < 0 || aIndex >= EffectiveGroupCount())
    return 0;
  if (fTimeSignatureIndex == tsNotSet)
    return BarLength();
  // Derived from the current beat length and the group's beats, not from the stored GroupLength.
  return BeatLength() * fGroups[size_t(aIndex)].BeatsInGroup;
}

int tTimeSignature::GetCurrentGroup(int32_t aPosition) const
{
  const int32_t p = SafeMod(aPosition, BarLength());
  // Subtracts group lengths until the remainder turns negative, and never moves past the last
  // group. With beat B and groups of 2, 2 and 3 beats, position 4B leaves 2B, then 0, then -3B, so
  // the result is group 2; position 3B gives group 1.
  int32_t a = p - GetGroupLength(0);
  int k = 0;
  while (a >= 0 && k < EffectiveGroupCount() - 1) {
    ++k;
    a -= GetGroupLength(k);
  }
  return k;
}

int32_t tTimeSignature::GetCurrentGroupLength(int32_t aPosition) const
{
  return GetGroupLength(GetCurrentGroup(aPosition));
}

int32_t tTimeSignature::GetEmptySpaceInGroup(int32_t aPosition) const
{
  // Take beat B with groups of 2, 2 and 3 beats. Position 5B drops 2B twice and ends in group 2
  // with p = B, so 3B - B = 2B remains. A group start returns that group's full length.
  int32_t p = SafeMod(aPosition, BarLength());
  const int last = EffectiveGroupCount() - 1;
  int k = 0;
  // Every step either moves to the next group or, in the last group, leaves p smaller; a group
  // without length ends the walk.
  while (GetGroupLength(k) > 0 && p >= GetGroupLength(k)) {
    p -= GetGroupLength(k);
    if (k < last)
      ++k;
  }
  return GetGroupLength(k) - p;
}

int32_t tTimeSignature::GetPositionInGroup(int32_t aPosition) const
{
  const int32_t p = SafeMod(aPosition, BarLength());
  const int n = EffectiveGroupCount();
  // Lengths past the effective count come back as 0, and the n checks keep those lengths from
  // choosing a branch.
  const int32_t g0 = GetGroupLength(0), g1 = GetGroupLength(1), g2 = GetGroupLength(2), g3 = GetGroupLength(3);
  // The test uses >, so a position exactly on a group boundary stays in the earlier group, where
  // the modulo still yields 0. A fifth group, as in ts5_4, falls into this branch and is reduced
  // by g3; this fits because all five groups there are equal.
  if (n >= 4 && p > g0 + g1 + g2)
    return SafeMod(p - g0 - g1 - g2, g3);
  if (n >= 3 && p > g0 + g1)
    return SafeMod(p - g0 - g1, g2);
  if (n < 2 || p <= g0)
    return SafeMod(p, g0);
  return SafeMod(p - g0, g1);
}

bool tTimeSignature::IsBeginningOfGroup(int32_t aPosition) const
{
  // True at the bar start and at every boundary, since a boundary counted in the earlier group
  // still reduces to 0.
  return GetPositionInGroup(aPosition) == 0;
}

bool tTimeSignature::IsBeginningOfSubGroup(int32_t aPosition) const
{
  const int32_t p = SafeMod(aPosition, BarLength());
  const int n = EffectiveGroupCount();
  const int32_t g0 = GetGroupLength(0), g1 = GetGroupLength(1), g2 = GetGroupLength(2);
  int k = 0;
  int32_t b = p;
  // Chooses the group the same way GetPositionInGroup does, and keeps b as the offset from that
  // group's start.
  if (n >= 4 && p > g0 + g1 + g2) {
    k = 3;
    b = p - g0 - g1 - g2;
  } else if (n >= 3 && p > g0 + g1) {
    k = 2;
    b = p - g0 - g1;
  } else if (n >= 2 && p > g0) {
    k = 1;
    b = p - g0;
  }
  // SplitGroupInParts cuts the group into equal sub-groups. ts2_2's one-beat groups split in 2
  // give a sub-group every half beat, while ts6_8's 3-beat groups split in 1 mark only group
  // starts. For tsNotSet, k stays 0 and the part is the whole bar.
  const int parts = fGroups[size_t(k)].SplitGroupInParts;
  const int32_t part = parts > 0 ? GetGroupLength(k) / parts : GetGroupLength(k);
  return SafeMod(b, part) == 0;
}

bool tTimeSignature::GetNoteRsnip(int32_t aPositionBefore, int32_t aPositionAfter) const
{
  const int32_t beat = BeatLength();
  // Scans grids from the beat down to a sixteenth of it, and the first grid that holds either
  // position decides. With beat B, before = B and after = B + B/4 give true at the beat grid,
  // while before = B/2 and after = B give false there. Under 16 ticks a beat makes the fine
  // divisors 0, and SafeMod then counts the before position as on the grid.
  for (int32_t divisor : {beat, beat / 2, beat / 4, beat / 8, beat / 16}) {
    if (SafeMod(aPositionBefore, divisor) == 0)
      return true;
    if (SafeMod(aPositionAfter, divisor) == 0)
      return false;
  }
  // Reached only when neither position lies on any of the five grids.
  return SafeMod(aPositionAfter, beat / 16) != 0;
}

// ---- beats and lengths ----

bool tTimeSignature::IsEven() const
{
  // A score without metre always counts as even.
  if (fTimeSignatureIndex == tsNoTime)
    return true;
  // Twice the beat note number must be a multiple of the beats. 4/4 gives 8 mod 4 = 0 and 4/8
  // gives 16 mod 4 = 0, so both are even; 3/4 gives 8 mod 3 = 2 and 6/8 gives 16 mod 6 = 4, so
  // neither is.
  return SafeMod(BeatNoteNumber() * 2, fBeatsInBar) == 0;
}

bool tTimeSignature::IsFirstBeatOfBar(int32_t aBeat) const
{
  // Beats count from 0, so in 3/4 beats 0, 3 and 6 start bars and beats 2, 5 and 8 end them. A
  // zero beat count makes every beat a first beat.
  return SafeMod(aBeat, fBeatsInBar) == 0;
}

bool tTimeSignature::IsLastBeatOfBar(int32_t aBeat) const
{
  // With zero beats no beat is a last beat.
  return fBeatsInBar > 0 && aBeat % fBeatsInBar == fBeatsInBar - 1;
}

void tTimeSignature::SetNoTimeTempoIsDouble(bool aIsDouble)
{
  // The doubled no-time tempo counts in whole notes, the normal one in half notes.
  fNoTimeTempoBaseBeat = aIsDouble ? tNoteValue::nvWhole : tNoteValue::nvHalf;
}

tNoteValue tTimeSignature::GetTempoBaseBeat() const
{
  // With metre, the tempo beat is the signature's own beat value; only tsNoTime uses the separate
  // base beat.
  if (HasRhythm())
    return fBeatNoteValue;
  if (fNoTimeTempoBaseBeat == tNoteValue::nvNotSet)
    kvAssert(false, QStringLiteral("_WARNINTERNAL_tTimeSignature.GetTempoBaseBeat: NoTimeTempoBaseBeat = nvNotSet"));
  return fNoTimeTempoBaseBeat;
}

int32_t tTimeSignature::GetNoteLength(int32_t aNoteLength) const
{
  // tsNoTime's row gives a half-note beat, number 2. A half-note base beat divides that by 2 and
  // keeps the length, while a whole-note base beat divides by 1 and doubles it.
  if (aNoteLength == -1 || HasRhythm())
    return aNoteLength;
  const int32_t divisor = BeatNoteNumber(fNoTimeTempoBaseBeat);
  // A base beat with no note number leaves the length unscaled rather than dividing by zero.
  if (divisor == 0)
    return aNoteLength;
  return aNoteLength * (BeatNoteNumber() / divisor);
}

int32_t tTimeSignature::GetTonicToneLength(int aValueIndex) const
{
  if (aValueIndex < 0 || aValueIndex >= EnumCount<tTimesignTonictoneValueIndex>())
    return -1;
  // Reads the column from the current row; tsNotSet and tsNoTime have rows of their own too.
  return TimeSignatureRow(fTimeSignatureIndex).TonicToneLengths[size_t(aValueIndex)];
}

std::vector<int32_t> tTimeSignature::GetScaleToneLengths(int aToneCount) const
{
  std::vector<int32_t> result;
  if (aToneCount <= 0 || fBeatsInBar <= 0)
    return result;
  const int32_t beat = BeatLength();
  const int32_t m = fBeatsInBar;
  const int n = aToneCount;
  // Holds n tone lengths plus one extra slot, all starting at one beat.
  result.assign(size_t(n) + 1, beat);
  // e is chosen so that, for two or more tones, they fill m * ((n + 1) / m + 1) beats, which is
  // whole bars. For 4/4 and n = 7: (8 / 4 + 1) * 4 - 7 = 5. The first tone takes 2 beats, e drops
  // to 4 and the last tone takes 5, so 2 + 5 + 5 = 12 beats, three bars.
  int32_t e = m * ((n + 1) / m + 1) - n;
  if (e > 1) {
    result[0] = 2 * beat;
    --e;
  }
  result[size_t(n) - 1] = beat * (e + 1);
  // The extra slot at index n holds the bar length.
  result[size_t(n)] = BarLength();
  return result;
}

std::vector<int32_t> tTimeSignature::GetScale5ToneLengths(int aToneCount) const
{
  std::vector<int32_t> result;
  if (aToneCount <= 0 || fBeatsInBar <= 0)
    return result;
  const int32_t beat = BeatLength();
  const int32_t m = fBeatsInBar;
  // The opening length makes the first four entries fill whole bars. For 4/4, 4 * (0 + 1) - 3 = 1
  // beat, so 1 + 3 = 4 beats; for 3/4, 3 * (1 + 1) - 3 = 3 beats, so 3 + 3 = two bars.
  const int32_t first = beat * (m * (3 / m + 1) - 3);
  // Always ten entries for any positive aToneCount: entries 0 and 4 take the opening length, and
  // entries 8 and 9 take the bar length.
  result.assign(10, beat);
  result[0] = first;
  result[4] = first;
  result[8] = BarLength();
  result[9] = BarLength();
  return result;
}

// ---- metronome ----

tMetronomeClickTypeFileV6 tTimeSignature::GetEffectiveClickType(tMetronomeClickTypeFileV6 aClickType) const
{
  using enum tMetronomeClickTypeFileV6;
  const tMetreKind kind = MetreKind();
  // A simple metre has only one-beat groups, so a compound request becomes a click on every beat;
  // a no-time score asked to click every beat gets the group click instead.
  if (aClickType == mcCompound && kind == mkSimple)
    return mcAll;
  if (aClickType == mcAll && kind == mkNoTime)
    return mcCompound;
  return aClickType;
}

int tTimeSignature::GetClickCount(tMetronomeClickTypeFileV6 aClickType) const
{
  // Non-compound modes click once per beat.
  if (GetEffectiveClickType(aClickType) != tMetronomeClickTypeFileV6::mcCompound)
    return fBeatsInBar;
  // After SetTimeSignatureIndex, tsNoTime keeps one group: its 2-beat group gives 2 / 2 = 1 click.
  // Spread rows such as ts6_8 report their group count, 2.
  if (fGroupCount == 1)
    return fGroups[0].BeatsInGroup > 0 ? fBeatsInBar / fGroups[0].BeatsInGroup : fBeatsInBar;
  return fGroupCount;
}

int tTimeSignature::GetClickBeats(int aClickIndex, tMetronomeClickTypeFileV6 aClickType) const
{
  if (GetEffectiveClickType(aClickType) != tMetronomeClickTypeFileV6::mcCompound)
    return 1;
  // Each compound click lasts one group's beats, so both of 6/8's clicks last 3.
  if (fGroupCount == 1)
    return fGroups[0].BeatsInGroup;
  return GetGroups(aClickIndex).BeatsInGroup;
}

int32_t tTimeSignature::GetClickLengths(int aClickIndex, tMetronomeClickTypeFileV6 aClickType) const
{
  // The click length in ticks is the beat length times the click's beats.
  return BeatLength() * GetClickBeats(aClickIndex, aClickType);
}

bool tTimeSignature::IsBeatOnClick(int32_t aBeat, tMetronomeClickTypeFileV6 aClickType) const
{
  using enum tMetronomeClickTypeFileV6;
  switch (GetEffectiveClickType(aClickType)) {
    // Compared without reducing to the bar, so only beat 0 itself clicks and not the first beat of
    // later bars.
    case mcFirstBeat: return aBeat == 0;
    case mcAll: return true;
    case mcCompound: {
      if (fGroupCount == 1)
        return SafeMod(aBeat, fGroups[0].BeatsInGroup) == 0;
      const int32_t r = SafeMod(aBeat, fBeatsInBar);
      int32_t sum = 0;
      // Adds group beats until the sum reaches the beat inside the bar, and the beat clicks only
      // when it lands exactly on a group start. For 6/8, beat 3 sums to 3 and clicks; beat 4
      // passes on to 6 and does not. Beat 0 skips the loop and clicks.
      for (int k = 0; sum < r && k < fGroupCount; ++k)
        sum += fGroups[size_t(k)].BeatsInGroup;
      return sum == r;
    }
    default: return false;
  }
}

bool tTimeSignature::IsBeatOnLastClick(int32_t aBeat, tMetronomeClickTypeFileV6 aClickType) const
{
  int32_t sum = 0;
  const int count = GetClickCount(aClickType);
  // Sums the beats of every click but the last, which is where the last click starts. This gives 3
  // for 6/8 in compound mode and 3 for 4/4 clicking every beat.
  for (int i = 0; i <= count - 2; ++i)
    sum += GetClickBeats(i, aClickType);
  return SafeMod(aBeat, fBeatsInBar) == sum;
}

QString tTimeSignature::ToStr(int aBeatUp, int aBeatDown)
{
  return OSFormat(QStringLiteral("%d/%d"), {aBeatUp, aBeatDown});
}

QString tTimeSignature::ToStr(tTimeSignatureIndex aTimeSignature)
{
  // NotSet and no-time get their own text, because their rows hold 4/4 and 2/2 figures.
  if (aTimeSignature == tsNotSet)
    return QStringLiteral("NotSet");
  if (aTimeSignature == tsNoTime)
    return QStringLiteral("-");
  const tTimeSignatureRow& row = TimeSignatureRow(aTimeSignature);
  return ToStr(row.Beats, row.Unit);
}

// ---------------------------------------------------------------------------------------------
// tTimeSignatureList

void tTimeSignatureList::GetBeatUpDown(tTimeSignatureIndex aIndex, int& aUp, int& aDown)
{
  const tTimeSignatureRow& row = TimeSignatureRow(aIndex);
  aUp = row.Beats;
  aDown = row.Unit;
}

int tTimeSignatureList::GetBeatUnitValue(tTimeSignatureIndex aIndex)
{
  return TimeSignatureRow(aIndex).Unit;
}

int32_t tTimeSignatureList::GetBarLength(tTimeSignatureIndex aIndex)
{
  // Read from the table columns, unlike tTimeSignature's BarLength and BeatLength, which are
  // computed.
  return TimeSignatureRow(aIndex).BarTicks;
}

int32_t tTimeSignatureList::GetBeatLength(tTimeSignatureIndex aIndex)
{
  return TimeSignatureRow(aIndex).BeatTicks;
}

tNoteValue tTimeSignatureList::GetBeatUnitNoteValue(tTimeSignatureIndex aIndex)
{
  const int unit = TimeSignatureRow(aIndex).Unit;
  switch (unit) {
    case 2: return tNoteValue::nvHalf;
    case 4: return tNoteValue::nvQuarter;
    case 8: return tNoteValue::nvEighth;
    // ts3_1's unit of 1 has no case here, so it is reported and returns a quarter.
    default:
      kvAssert(false,
               "_WARNINTERNAL_" +
                   OSFormat(QStringLiteral("tTimeSignatureList.GetBeatUnitNoteValue: unsupported value of BeatDown:%d"),
                            {unit}));
      return tNoteValue::nvQuarter;
  }
}

tNoteValue tTimeSignatureList::GetHalfBarNoteValue(tTimeSignatureIndex aIndex)
{
  // Only signatures that split into two equal halves are listed; any other is reported and yields
  // nvNotSet.
  switch (aIndex) {
    case ts2_2: return tNoteValue::nvHalf;
    case ts2_4: return tNoteValue::nvQuarter;
    case ts4_4: return tNoteValue::nvHalf;
    case ts4_2: return tNoteValue::nvWhole;
    case ts4_8: return tNoteValue::nvQuarter;
    default:
      kvAssert(false, "_WARNINTERNAL_" + OSFormat(QStringLiteral("tTimeSignatureList.GetHalfBarNoteValue: Unsupported "
                                                                 "timeSignature:%s in cTimeSignatureMidBarSet:%d"),
                                                  {TimeSignatureIndexName(aIndex), 0}));
      return tNoteValue::nvNotSet;
  }
}

tTimeSignatureIndex tTimeSignatureList::GetNearestTimeSignature(int aUp, int aDown)
{
  // Scans only the real signatures. tsNotSet's row also reads 4/4 and tsNoTime's reads 2/2, so
  // skipping them keeps ts4_4 and ts2_2 as the matches. No match, such as 7/4, gives tsNotSet.
  for (int i = Ord(ts2_2); i <= Ord(ts3_1); ++i) {
    const tTimeSignatureRow& row = cTimeSignatureTable[size_t(i)];
    if (row.Beats == aUp && row.Unit == aDown)
      return EnumFromOrd<tTimeSignatureIndex>(i);
  }
  return tsNotSet;
}

int tTimeSignatureList::IndexToVisualIndex(tTimeSignatureIndex aIndex)
{
  // Matches the order of ListAllTimeSignatures, where the no-metre entry comes first.
  if (aIndex == tsNoTime)
    return 0;
  for (size_t i = 0; i < cDisplayOrder.size(); ++i)
    if (cDisplayOrder[i] == aIndex)
      return int(i) + 1;
  return -1;
}

const std::array<tTimeSignatureIndex, 17>& tTimeSignatureList::DisplayOrder()
{
  return cDisplayOrder;
}

void tTimeSignatureList::ListAllTimeSignatures(std::vector<tTimeSignatureListItem>& aList)
{
  aList.clear();
  // The first entry stands for a score without metre, visual index 0.
  aList.push_back({QStringLiteral("-/-"), tsNoTime});
  // Each real signature's text comes from GetAsString as beats/unit.
  for (tTimeSignatureIndex index : cDisplayOrder)
    aList.push_back({GetAsString(index), index});
}

tTimeSignatureIndexArray tTimeSignatureList::ListTimeSignatures(tTimeSignatureIndexSet aTimeSignatureSet)
{
  tTimeSignatureIndexArray result;
  // The output follows display order whatever order the set has, and tsNotSet and tsNoTime are
  // never listed.
  for (tTimeSignatureIndex index : cDisplayOrder)
    if (aTimeSignatureSet.Contains(index))
      result.push_back(index);
  return result;
}

QString tTimeSignatureList::ListTimeSignaturesString(tTimeSignatureIndexSet aTimeSignatureSet)
{
  const tTimeSignatureIndexArray list = ListTimeSignatures(aTimeSignatureSet);
  QString result;
  for (size_t i = 0; i < list.size(); ++i) {
    // The last separator is " & " and earlier ones are ", ". A single entry gets no separator, and
    // an empty set gives an empty string.
    if (i > 0)
      result += (i + 1 == list.size()) ? QStringLiteral(" & ") : QStringLiteral(", ");
    result += GetAsString(list[i]);
  }
  return result;
}

QString tTimeSignatureList::GetAsString(tTimeSignatureIndex aIndex)
{
  const tTimeSignatureRow& row = TimeSignatureRow(aIndex);
  // Built from the row, so tsNoTime reads "2/2" and tsNotSet "4/4"; ToStr and
  // ListAllTimeSignatures give those two other text.
  return QString::number(row.Beats) + QLatin1Char('/') + QString::number(row.Unit);
}

// ---------------------------------------------------------------------------------------------
// Stored-format conversions

tTimeSignatureIndex TimeSignatureFromV6(int aValue)
{
  // The stored form uses 0 for no metre and otherwise the same ordinals 1 to 17 as
  // tTimeSignatureIndex.
  if (aValue == 0)
    return tsNoTime;
  if (aValue >= 1 && aValue <= 17)
    return EnumFromOrd<tTimeSignatureIndex>(aValue);
  kvAssert(false,
           "_WARNINTERNAL_" +
               OSFormat(QStringLiteral("TimeSignatureFromV6: unsupported value of tTimeSignatureFileV6:%d"), {aValue}));
  // Unknown stored values are reported and read as tsNotSet.
  return tsNotSet;
}

uint8_t TimeSignatureToV6(tTimeSignatureIndex aIndex)
{
  const int i = Ord(aIndex);
  if (i >= 1 && i <= 17)
    return uint8_t(i);
  if (aIndex == tsNoTime)
    return 0;
  kvAssert(false,
           "_WARNINTERNAL_" + OSFormat(QStringLiteral("TimeSignatureToV6: unsupported value of tTimeSignatureIndex:%s"),
                                       {TimeSignatureIndexName(aIndex)}));
  // tsNotSet and out-of-range indices are reported and written as 1, the stored value of ts2_2.
  return 1;
}

tTimeSignatureIndexSet TimeSignatureSetFromV6(uint16_t aValue)
{
  tTimeSignatureIndexSet result;
  // Bit 0 stands for no metre and bits 1 to 14 for ordinals ts2_2 to ts5_8; bit 15 is not read.
  for (int bit = 0; bit <= 14; ++bit)
    if (aValue & (1u << bit))
      result.Include(TimeSignatureFromV6(bit));
  return result;
}

uint16_t TimeSignatureSetToV6(tTimeSignatureIndexSet aSet)
{
  uint16_t result = 0;
  for (tTimeSignatureIndex index : aSet) {
    // Leaving out ts6_4, ts9_4 and ts3_1 keeps the bits written within the 0 to 14 range that
    // TimeSignatureSetFromV6 reads.
    if (index == ts6_4 || index == ts9_4 || index == ts3_1)
      continue;
    result = uint16_t(result | (1u << TimeSignatureToV6(index)));
  }
  return result;
}
