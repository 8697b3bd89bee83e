/*
 * Provides the tone arithmetic behind chord definitions: a key-bias heuristic that decides major
 * or minor, pitch range, symmetry and step look-ups. It also converts between the growable tone
 * vector of tChordDefinitionBase, the fixed 13-tone tChordDefinitionStatic and the 12-tone older
 * file record. The anonymous helpers work on a raw tone array plus a count, so the fixed record
 * and the vector share DetectScaleOf and RangeOf. The fixed record passes its count clamped by
 * UsedCount.
 */
#include "theory/uNote_ChordDef.h"

#include "foundation/uOSDialogs.h"
#include "theory/uNote_Records.h"

#include <algorithm>

namespace {

// Remainder in 0..aDivisor-1 even for negative values, so table indices stay in range.
constexpr int FloorMod(int aValue, int aDivisor)
{
  const int r = aValue % aDivisor;
  return r < 0 ? r + aDivisor : r;
}

bool IsMinorQuality(tChordQuality aQuality)
{
  using enum tChordQuality;
  switch (aQuality) {
    case cqMi:
    case cqMb5:
    case cqMi7:
    case cqMiMaj7:
    case cqDim7:
    case cqMi7b5:
    case cqMi6: return true;
    default: return false;
  }
}

bool IsDiminishedQuality(tChordQuality aQuality)
{
  using enum tChordQuality;
  return aQuality == cqMb5 || aQuality == cqDim7 || aQuality == cqMi7b5;
}

// Scale detection over the first aCount tones: the sum of the key biases, the last tone
// counted twice when its Tone is 0 (a progression that ends on the root chord).
tScaleMode DetectScaleOf(const tBasicNote* aTones, int aCount)
{
  if (aCount <= 0)
    return tScaleMode::roMajor;
  int sum = 0;
  for (int i = 0; i < aCount; ++i)
    sum += BasicNoteGetMajorKeyBias(aTones[i]);
  // Example: C, F, G, C as major chords give 1 + 1 + 0 + 1, plus 1 again for the closing C, so 4
  // and roMajor; an empty list counts as roMajor.
  if (aTones[aCount - 1].Tone == 0)
    sum += BasicNoteGetMajorKeyBias(aTones[aCount - 1]);
  return sum < 0 ? tScaleMode::roMinor : tScaleMode::roMajor;
}

tPitchRangeFileV6 RangeOf(const tBasicNote* aTones, int aCount)
{
  tPitchRangeFileV6 range{};
  range.Lo = 0;
  range.Hi = 0;
  if (aCount <= 0)
    return range;
  int8_t lo = aTones[0].Tone;
  int8_t hi = aTones[0].Tone;
  for (int i = 1; i < aCount; ++i) {
    lo = std::min(lo, aTones[i].Tone);
    hi = std::max(hi, aTones[i].Tone);
  }
  range.Lo = lo;
  range.Hi = hi;
  return range;
}

bool SameBasicNote(const tBasicNote& a, const tBasicNote& b)
{
  return a.Tone == b.Tone && a.Accidental == b.Accidental && a.Alteration == b.Alteration &&
         a.ChordQuality == b.ChordQuality;
}

}  // namespace

int BasicNoteGetDefinedStep(const tBasicNote& aNote)
{
  static constexpr int cStep[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
  // Example: Tone 4 with Accidental 1 gives pitch class 5, step 3; a black key such as 6 still
  // returns its table entry 4 after the warning.
  const int pitchClass = FloorMod(aNote.Tone + aNote.Accidental + 24, 12);
  switch (pitchClass) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10: kvAssert(false, "_WARNINTERNAL_tBasicNote.GetDefinedStep: Its a black key"); break;
    default: break;
  }
  return cStep[pitchClass];
}

int BasicNoteGetMajorKeyBias(const tBasicNote& aNote)
{
  const tChordQuality quality = aNote.ChordQuality;
  // Pitch classes 3, 8 and 10 always count for minor and 4, 9 and 11 for major; 0 and 5 follow the
  // chord's quality, 2 leans minor only when diminished and major when minor, and 7 counts for
  // minor only with a minor quality.
  switch (FloorMod(aNote.Tone + 120, 12)) {
    case 0:
    case 5: return IsMinorQuality(quality) ? -1 : 1;
    case 3:
    case 8:
    case 10: return -1;
    case 2:
      if (IsDiminishedQuality(quality))
        return -1;
      return IsMinorQuality(quality) ? 1 : 0;
    case 4:
    case 9:
    case 11: return 1;
    case 7: return IsMinorQuality(quality) ? -1 : 0;
    default:  // 1, 6
      return 0;
  }
}

// ---- tChordDefinitionStatic ----

int tChordDefinitionStatic::UsedCount() const
{
  return std::clamp<int>(TonesCount, 0, cBasicChordSize);
}

tScaleMode tChordDefinitionStatic::DetectScale() const
{
  return DetectScaleOf(Tones.data(), UsedCount());
}

bool tChordDefinitionStatic::IsSymmetricChordInversion() const
{
  const int count = UsedCount();
  // Only counts that divide 12 can split the octave evenly; a zero count never reaches the tone
  // reads.
  if (count != 1 && count != 2 && count != 3 && count != 4 && count != 6 && count != 12)
    return false;
  int lowest = Tones[0].Tone;
  for (int i = 1; i < count; ++i)
    lowest = std::min<int>(lowest, Tones[i].Tone);
  const int spacing = 12 / count;
  // Every tone must sit a multiple of 12 / count above the lowest: 0, 4, 8 with spacing 4 passes,
  // while 0, 4, 7 fails on 7 % 4 = 3.
  for (int i = 0; i < count; ++i)
    if (((Tones[i].Tone - lowest) % 12) % spacing != 0)
      return false;
  return true;
}

QString tChordDefinitionStatic::NamePlainText() const
{
  QString result = Name;
  result.replace(QStringLiteral("{b}"), QStringLiteral("b"), Qt::CaseInsensitive);
  return result;
}

tPitchRangeFileV6 tChordDefinitionStatic::GetHighestAndLowestTone() const
{
  return RangeOf(Tones.data(), UsedCount());
}

int tChordDefinitionStatic::GetBaseChordID() const
{
  if (Tones[0].Alteration == 255 && Tones[2].Alteration == 255)
    return -1;
  // Example: Alteration 5 on tone 0 and 1 on tone 2 give 261.
  return Tones[2].Alteration * 256 + Tones[0].Alteration;
}

int tChordDefinitionStatic::GetBaseChordInversion() const
{
  return Tones[1].Alteration;
}

// ---- tChordDefinitionBase ----

void tChordDefinitionBase::Assign(const tChordDefinitionBase& aChordDefinition)
{
  if (&aChordDefinition != this)
    Tones = aChordDefinition.Tones;
}

void tChordDefinitionBase::SetTonesCount(int aValue)
{
  // A negative count empties the array.
  Tones.resize(static_cast<size_t>(std::max(aValue, 0)), tBasicNote{});
}

tChordDefinitionStatic tChordDefinitionBase::AsChordDefinitionStatic() const
{
  tChordDefinitionStatic result;
  result.ChordID = -1;
  // A definition longer than the record keeps its first 13 tones in the record.
  result.TonesCount = std::min(TonesCount(), cBasicChordSize);
  for (int i = 0; i < result.TonesCount; ++i)
    result.Tones[static_cast<size_t>(i)] = Tones[static_cast<size_t>(i)];
  return result;
}

void tChordDefinitionBase::SetAsChordDefinitionStatic(const tChordDefinitionStatic& aValue)
{
  const int count = aValue.UsedCount();
  // Replaces the whole tone array; ChordID and Name of the record are not kept.
  Tones.assign(aValue.Tones.begin(), aValue.Tones.begin() + count);
}

tChordItemFileV6 tChordDefinitionBase::AsChordItemFileV6() const
{
  // Zero-initialised, so slots past the count stay zero in the record.
  tChordItemFileV6 result{};
  const int count = std::min(TonesCount(), 12);
  result.TonesCount = static_cast<uint8_t>(count);
  for (int i = 0; i < count; ++i)
    result.Tones[static_cast<size_t>(i)] = BasicNoteToV6(Tones[static_cast<size_t>(i)]);
  return result;
}

void tChordDefinitionBase::SetAsChordItemFileV6(const tChordItemFileV6& aValue)
{
  // The record has room for 12 tones; a larger count byte cannot describe more.
  const int count = std::min<int>(aValue.TonesCount, 12);
  // The vector gets exactly the record's count, and every kept slot is overwritten below.
  Tones.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    Tones[static_cast<size_t>(i)] = BasicNoteFromV6(aValue.Tones[static_cast<size_t>(i)]);
}

tScaleMode tChordDefinitionBase::DetectScale() const
{
  return DetectScaleOf(Tones.data(), TonesCount());
}

std::vector<int8_t> tChordDefinitionBase::GetAsArrayOfMidiTones() const
{
  std::vector<int8_t> result;
  result.reserve(Tones.size());
  for (const tBasicNote& tone : Tones)
    result.push_back(static_cast<int8_t>(tone.Tone + 60));
  return result;
}

tPitchRangeFileV6 tChordDefinitionBase::GetHighestAndLowestTone() const
{
  return RangeOf(Tones.data(), TonesCount());
}

bool tChordDefinitionBase::IsDescending() const
{
  return Tones.size() > 1 && Tones[1].Tone < Tones[0].Tone;
}

bool tChordDefinitionBase::IsEqual(const tChordDefinitionBase& aChordDef) const
{
  // The four-range form makes arrays of different length unequal.
  return std::equal(Tones.begin(), Tones.end(), aChordDef.Tones.begin(), aChordDef.Tones.end(), SameBasicNote);
}

void tChordDefinitionBase::TransposeToTone(int aFirstTone)
{
  if (Tones.empty())
    return;
  // Example: tones 2, 5, 9 moved to 0 give delta -2 and tones 0, 3, 7.
  const int delta = aFirstTone - Tones[0].Tone;
  for (tBasicNote& tone : Tones)
    tone.Tone = static_cast<int8_t>(tone.Tone + delta);
}
