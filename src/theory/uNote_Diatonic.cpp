#include "theory/uNote_Diatonic.h"

#include <array>

namespace {

// Step of a pitch class; a black key counts as the white key below (sharps) or above (flats).
constexpr std::array<int, 12> cStepSharp = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr std::array<int, 12> cStepFlat = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
// Tone of a step within the octave; entry 7 is the octave (roUnknown as a mode root).
constexpr std::array<int, 8> cToneOfStep = {0, 2, 4, 5, 7, 9, 11, 12};

// Remainder in 0..aDivisor-1 also for negative values, so that table look-ups stay inside
// their tables for any input (for tones 0..127 it equals the plain remainder).
constexpr int FloorMod(int aValue, int aDivisor)
{
  const int r = aValue % aDivisor;
  return r < 0 ? r + aDivisor : r;
}

constexpr int FloorDiv(int aValue, int aDivisor)
{
  return (aValue - FloorMod(aValue, aDivisor)) / aDivisor;
}

constexpr int PitchClass(int aTone)
{
  return FloorMod(aTone, 12);
}

}  // namespace

bool tDiatonic::IsDiatonicMidiTone(int aMidiTone)
{
  switch (PitchClass(aMidiTone)) {
    case 0:
    case 2:
    case 4:
    case 5:
    case 7:
    case 9:
    case 11: return true;
    default: return false;
  }
}

int tDiatonic::DiatonicDistance(int aFromMidi, int aToMidi)
{
  return cStepSharp[PitchClass(aToMidi)] - cStepSharp[PitchClass(aFromMidi)] + 7 * (aToMidi / 12 - aFromMidi / 12);
}

int tDiatonic::MidiAddDiatonic(int aFromMidi, int aAddDiatonic)
{
  // The offsets 70 and 120 keep the division positive for ten octaves downwards; FloorDiv and
  // FloorMod keep larger downward moves inside the tables as well.
  const int a = aAddDiatonic + cStepSharp[PitchClass(aFromMidi)] + 70;
  return 12 * (aFromMidi / 12) + 12 * FloorDiv(a, 7) + cToneOfStep[FloorMod(a, 7)] - 120;
}

int tDiatonic::NoteToStep(int aMidiNote, tScaleMode aScale, bool aUseSharps)
{
  const int step = aUseSharps ? cStepSharp[PitchClass(aMidiNote)] : cStepFlat[PitchClass(aMidiNote)];
  return FloorMod(step - Ord(aScale) + 7, 7);
}

int tDiatonic::RelativeNoteToStep(int aRelativeNote, tScaleMode aScale, bool aUseSharps)
{
  return NoteToStep(aRelativeNote + ScaleModeToMidiTone(aScale), aScale, aUseSharps);
}

int tDiatonic::NoteToAccidental(int aMidiNote, bool aUseSharps)
{
  if (IsDiatonicMidiTone(aMidiNote))
    return 0;
  return aUseSharps ? 1 : -1;
}

int tDiatonic::ScaleModeToMidiTone(tScaleMode aScaleMode)
{
  const int ord = Ord(aScaleMode);
  return (ord >= 0 && ord < 7) ? cToneOfStep[ord] : 12;
}

int tDiatonic::KeyToMidiTone(int aKey, tScaleMode aScaleMode)
{
  const int keyRoot = FloorMod(7 * aKey, 12);
  return (keyRoot + ScaleModeToMidiTone(aScaleMode)) % 12;
}
