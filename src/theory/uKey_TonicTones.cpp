/*
 * Builds and keeps two lists of tonic-tone notes for a key: a fixed shown set (root, third, fifth
 * and octave) and a played set laid out over bars according to the tonic type and a time
 * signature. AddTonicTone makes every note, and TonicTonesBase moves the root by octaves so the
 * whole span stays inside the MIDI range 0..127. TonicTones returns the played list while tonic
 * tones are playing and the shown list otherwise. During playback UpdateTonicTonesPlayedOptions
 * marks the notes sounding at the current position, while UpdateTonicTonesShownOptions copies each
 * shown note's stored options onto it. The played notes take their stave from the first shown
 * note, so the shown list is best built first.
 */
#include "theory/uKey.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "theory/uTimeSignature.h"

#include <algorithm>

using enum tNoteOption;
using enum tTimesignTonictoneValueIndex;

namespace {

// Stored tonic-tone options: shown only is visible, sounding only is visible just while selected
// by playback, and played is both.
const tNoteOptions cShown{opVisible};
const tNoteOptions cSoundingOnly{opSelected};
const tNoteOptions cPlayed{opVisible, opSelected};

// The semitones from a scale's first tone to its tone aIndex. The scale is transposed to the root
// in 8-bit tones, which wrap above 127; the distance is taken modulo 256, exact for any scale
// spanning less than ten octaves.
int ScaleStep(const std::vector<tBasicNote>& aScale, size_t aIndex)
{
  return int8_t(uint8_t(aScale[aIndex].Tone - aScale[0].Tone));
}

}  // namespace

// Returning early on an unchanged type avoids rebuilding the key state.
void tKey::SetTonicType(tTonicType aValue)
{
  if (aValue == fTonicType)
    return;
  fTonicType = aValue;
  // A root of -1 means none is set; otherwise the current root is re-applied so the tonic tones
  // follow the new type.
  if (fScaleRootMidiTone >= 0)
    SetScaleRoot(fScaleRootMidiTone, true);
}

const tNoteList& tKey::TonicTones() const
{
  return IsPlayingTonicTones() ? fTonicTonesPlayed : fTonicTonesShown;
}

tNote* tKey::AddTonicTone(tNoteList& aList, int aFirstTone, bool aFirst, int aOffset, int aScaleDegree,
                          tNoteOptions aOptions, const tTimeSignature* aTimeSignature, int& aPosition, bool aAdvance,
                          int aLength)
{
  std::unique_ptr<tNote> note;
  // The first note is built from scratch as a hidden, unselected whole note with the key's fixed
  // accidental. Later notes copy the list's first note, so aOffset is measured from that note and
  // aFirstTone is ignored.
  if (aFirst || aList.Count() == 0) {
    note = std::make_unique<tNote>();
    note->SetTone(aFirstTone);
    note->SetNoteValue(tNoteValue::nvWhole);
    note->SetOption(opVisible, false);
    note->SetOption(opSelected, false);
    note->SetScaleDegree(int8_t(aScaleDegree));
    note->AbsoluteAccidental().SetValue(FixedAccidentalAtTone(aFirstTone));
  } else {
    const tNote* first = aList.First();
    note = tNote::CreateFrom(*first);
    note->SetTone(first->Tone() + aOffset);
    note->SetScaleDegree(int8_t(aScaleDegree));
    CalculateAccidental(note.get(), false);
  }
  note->SetTonicToneOptions(aOptions);
  // Place it.
  if (aTimeSignature != nullptr && aPosition != -1 && aTimeSignature->BarLength() > 0) {
    note->SetBarNum(aPosition / aTimeSignature->BarLength());
    note->SetPositionInBar(aPosition % aTimeSignature->BarLength());
  } else
    note->SetBarNum(-1);
  // A length of -1 leaves the played length unset, and the position then never advances.
  if (aLength != -1) {
    if (aAdvance)
      aPosition += aLength;
    note->SetPlayedLength(aLength);
  }
  tNote* result = note.get();
  // The list takes ownership; the returned pointer stays valid only as long as the note is in the
  // list.
  aList.Add(note.release());
  return result;
}

void tKey::SetTonicTonesShift(int aValue)
{
  if (aValue == fTonicTonesShift)
    return;
  fTonicTonesShift = aValue;
  // A root of 0 or below counts as unset here, so nothing is rebuilt.
  if (fScaleRootMidiTone <= 0)
    return;
  // The played list is not rebuilt here; the flag records that its root is out of date.
  if (fIsPlayingTonicTones)
    fIsPlayingTonicTonesRootToneChanged = true;
  UpdateTonicTonesShown();
}

int tKey::TonicTonesBase(int aLowOffset, int aHighOffset) const
{
  // Example: root 120, shift 0, span 0..12 gives 132 > 127 while 108 >= 0, so the base becomes
  // 108. Each loop stops before a move would push the other edge out of range.
  int base = fScaleRootMidiTone + fTonicTonesShift;
  while (base + aHighOffset > 127 && base - 12 + aLowOffset >= 0)
    base -= 12;
  while (base + aLowOffset < 0 && base + 12 + aHighOffset <= 127)
    base += 12;
  return base;
}

void tKey::UpdateTonicTonesShown()
{
  fTonicTonesShown.Clear();
  if (fTonicType != tTonicType::tncNone && fScaleRootMidiTone > 0) {
    const int base = TonicTonesBase(0, 12);
    int position = -1;
    // A minor third is 3 semitones and a major third is 4.
    const int third = IsMinorLikeMode() ? 3 : 4;
    // With base 60 in major the tones are 60, 64, 67 and 72, with scale degrees 0, 2, 4 and 0.
    AddTonicTone(fTonicTonesShown, base, true, 0, 0, cShown, nullptr, position, false, -1);
    AddTonicTone(fTonicTonesShown, base, false, third, 2, cShown, nullptr, position, false, -1);
    AddTonicTone(fTonicTonesShown, base, false, 7, 4, cShown, nullptr, position, false, -1);
    AddTonicTone(fTonicTonesShown, base, false, 12, 0, cShown, nullptr, position, false, -1);
  }
  // While playing, the played options govern visibility, so these are left alone.
  if (!IsPlayingTonicTones())
    UpdateTonicTonesShownOptions();
}

void tKey::UpdateTonicTonesPlayed(const tTimeSignature* aTimeSignature, int& aBarNum)
{
  // Clearing first leaves the list empty on every early return below.
  fTonicTonesPlayed.Clear();
  if (fTonicType == tTonicType::tncNone)
    return;
  if (aTimeSignature == nullptr) {
    kvWarnInternal(QStringLiteral("tKey.UpdateTonicTonesPlayed: aTimeSignature not assigned"));
    return;
  }
  if (fScaleRootMidiTone <= 0)
    return;
  const tTimeSignature& ts = *aTimeSignature;
  const int barLength = ts.BarLength();
  // p starts at the first tick of bar aBarNum and moves on as the tones are laid out.
  const int start = aBarNum * barLength;
  int p = start;
  const bool minor = IsMinorLikeMode();
  const int t3 = minor ? 3 : 4;
  // The span of the tones around the first one, so that all of them stay within the MIDI range.
  int low = fTonicType == tTonicType::tncCadence ? -7 : 0;
  int high = 12;
  // Scale types take their span from the scale's own steps, so high starts from 0 rather than 12.
  if (fTonicType == tTonicType::tncAscDesc || fTonicType == tTonicType::tncScale) {
    const std::vector<tBasicNote>& scale = fScaleTones.Tones;
    high = 0;
    for (size_t i = 0; i < scale.size(); ++i) {
      low = std::min(low, ScaleStep(scale, i));
      high = std::max(high, ScaleStep(scale, i));
    }
  }
  const int base = TonicTonesBase(low, high);
  auto L = [&ts](tTimesignTonictoneValueIndex aIndex) { return ts.GetNoteLength(ts.GetTonicToneLength(aIndex)); };
  tNoteList& list = fTonicTonesPlayed;
  // A chord: every tone starts at p and lasts aLength; the last one moves p on.
  auto chord = [&](std::initializer_list<std::pair<int, int>> aTones, int aLength, tNoteOptions aOptions) {
    size_t i = 0;
    for (const auto& [offset, degree] : aTones) {
      ++i;
      AddTonicTone(list, base, list.Count() == 0, offset, degree, aOptions, &ts, p, i == aTones.size(), aLength);
    }
  };

  switch (fTonicType) {
    case tTonicType::tncRootTones:
      AddTonicTone(list, base, true, 0, 0, cPlayed, &ts, p, true, L(ttvRootTone1));
      AddTonicTone(list, base, false, 12, 0, cPlayed, &ts, p, true, L(ttvRootTone2));
      break;
    case tTonicType::tncCadence:
      chord({{0, 0}, {t3, 2}, {7, 4}, {12, 0}}, L(ttvCadenceChord1), cSoundingOnly);
      chord({{-7, 3}, {5, 3}, {minor ? 8 : 9, 5}, {12, 7}}, L(ttvCadenceChord2), cSoundingOnly);
      chord({{-5, 4}, {2, 1}, {5, 3}, {11, 6}}, L(ttvCadenceChord3), cSoundingOnly);
      chord({{0, 0}, {t3, 2}, {7, 4}, {12, 0}}, L(ttvCadenceChord4), cSoundingOnly);
      break;
    case tTonicType::tncChord: chord({{0, 0}, {t3, 2}, {7, 4}, {12, 0}}, L(ttvRootChord), cSoundingOnly); break;
    case tTonicType::tncAscDesc: {
      const std::vector<tBasicNote>& scale = fScaleTones.Tones;
      // Scales of fewer than five tones play nothing.
      if (scale.size() < 5)
        break;
      const std::vector<int32_t> lengths = ts.GetScale5ToneLengths(int(scale.size()));
      // The order climbs five tones and comes back down, giving nine notes that use lengths[0..8].
      static constexpr int cOrder[9] = {0, 1, 2, 3, 4, 3, 2, 1, 0};
      for (int i = 0; i < 9; ++i) {
        const int index = cOrder[i];
        AddTonicTone(list, base, i == 0, ScaleStep(scale, size_t(index)), index, cPlayed, &ts, p, true,
                     ts.GetNoteLength(lengths[size_t(i)]));
      }
      break;
    }
    case tTonicType::tncAscendingChord: {
      // The tones enter one after another and all end together. For example, l10 = l11 = l12 = 1
      // with total 4 gives lengths 4, 3, 2 and 1, each ending at start + 4.
      const int l10 = L(ttvAscendingChordTone1), l11 = L(ttvAscendingChordTone2), l12 = L(ttvAscendingChordTone3);
      const int total = ts.GetNoteLength(
          ts.GetTonicToneLength(ttvAscendingChordTone1) + ts.GetTonicToneLength(ttvAscendingChordTone2) +
          ts.GetTonicToneLength(ttvAscendingChordTone3) + ts.GetTonicToneLength(ttvAscendingChordTone4));
      // p is moved by hand between tones; only the last tone advances it, by its remaining length,
      // to start + total.
      AddTonicTone(list, base, true, 0, 0, cPlayed, &ts, p, false, total);
      p += l10;
      AddTonicTone(list, base, false, t3, 2, cPlayed, &ts, p, false, total - l10);
      p += l11;
      AddTonicTone(list, base, false, 7, 4, cPlayed, &ts, p, false, total - l10 - l11);
      p += l12;
      AddTonicTone(list, base, false, 12, 0, cPlayed, &ts, p, true, total - l10 - l11 - l12);
      break;
    }
    case tTonicType::tncScale: {
      const std::vector<tBasicNote>& scale = fScaleTones.Tones;
      const std::vector<int32_t> lengths = ts.GetScaleToneLengths(int(scale.size()));
      for (size_t i = 0; i < scale.size(); ++i)
        AddTonicTone(list, base, i == 0, ScaleStep(scale, i), int(i), cPlayed, &ts, p, true,
                     ts.GetNoteLength(lengths[i]));
      break;
    }
    default: break;
  }

  // Only whole bars count. For example, a span of 2.5 bars adds 2 to aBarNum.
  if (barLength < 1)
    aBarNum = 0;
  else
    aBarNum += (p - start) / barLength;
  fIsPlayingTonicTonesRootToneChanged = false;
  // The played notes go on the same stave as the shown ones.
  if (fTonicTonesShown.Count() > 0) {
    const int stave = fTonicTonesShown.First()->DestStave();
    for (tNote* note : fTonicTonesPlayed)
      note->SetDestStave(stave);
  }
}

// Only bar numbers move; positions within the bar keep their values.
void tKey::UpdateTonicTonesPlayedBarNum(int aBarNumOffset)
{
  if (fTonicType == tTonicType::tncNone)
    return;
  for (tNote* note : fTonicTonesPlayed)
    note->SetBarNum(note->BarNum() + aBarNumOffset);
}

void tKey::ShowTonicTones(bool aIsPlayingTonicTones, int aBarNum, int aBarLength, int aBeatInBar, int aBeatsInBar)
{
  fIsPlayingTonicTones = aIsPlayingTonicTones;
  // Leaving playback also drops any pending root change.
  if (!aIsPlayingTonicTones)
    fIsPlayingTonicTonesRootToneChanged = false;
  if (IsPlayingTonicTones())
    UpdateTonicTonesPlayedOptions(aBarNum, aBarLength, aBeatInBar, aBeatsInBar);
  else
    UpdateTonicTonesShownOptions();
}

void tKey::UpdateTonicTonesPlayedOptions(int aBarNum, int aBarLength, int aBeatInBar, int aBeatsInBar)
{
  // When any timing value is -1, current stays -1 and the warning reports the values.
  int current = -1;
  if (aBarLength == -1 || aBeatInBar == -1 || aBeatsInBar == -1)
    kvWarnInternal(
        OSFormat(QStringLiteral("tKey.UpdateTonicTonesPlayedOptions: aBarNum:%2d aBarLength:%6d aBeatInBar:%d "
                                "aBeatsInBar:%d"),
                 {aBarNum, aBarLength, aBeatInBar, aBeatsInBar}));
  else
    current = aBarNum * aBarLength + tNotePosition::BeatsToNotePosition(aBeatInBar, aBeatsInBar, aBarLength);

  for (tNote* note : fTonicTonesPlayed) {
    const int start = note->BarNum() * aBarLength + note->PositionInBar();
    // A note sounds over the half-open span [start, start + length).
    const bool sounds = start <= current && current < start + note->PlayedLength();
    // A note is selected only if it sounds and its stored options allow selection.
    note->SetOption(opSelected, sounds && note->TonicToneOptions().Contains(opSelected));
  }
  for (tNote* note : fTonicTonesPlayed) {
    const bool selected = note->GetOption(opSelected);
    // A selected note is always visible.
    bool visible = selected || note->TonicToneOptions().Contains(opVisible);
    // Up and down the scale every tone but the top one appears twice: while one of the two
    // sounds, the other is not shown.
    if (visible && !selected && fTonicType == tTonicType::tncAscDesc)
      for (const tNote* other : fTonicTonesPlayed)
        if (other != note && other->GetOption(opSelected) && other->Tone() == note->Tone()) {
          visible = false;
          break;
        }
    note->SetOption(opVisible, visible);
  }
}

void tKey::UpdateTonicTonesShownOptions()
{
  for (tNote* note : fTonicTonesShown) {
    const tNoteOptions options = note->TonicToneOptions();
    const bool selected = options.Contains(opSelected);
    note->SetOption(opSelected, selected);
    note->SetOption(opVisible, selected || options.Contains(opVisible));
  }
}

tPitchRangeFileV6 tKey::ExtendToneRangeWithTonicTones(tPitchRangeFileV6 aToneRange) const
{
  // With fewer than two shown tones the range is returned unchanged.
  if (fTonicTonesShown.Count() <= 1)
    return aToneRange;
  // An unset range starts inverted (127, 0), so the shown tones alone decide it.
  int lo = aToneRange.IsSet() ? aToneRange.Lo : 127;
  int hi = aToneRange.IsSet() ? aToneRange.Hi : 0;
  for (const tNote* note : fTonicTonesShown) {
    lo = std::min(lo, note->Tone());
    hi = std::max(hi, note->Tone());
  }
  aToneRange.Lo = int8_t(lo);
  aToneRange.Hi = int8_t(hi);
  return aToneRange;
}
