/*
 * Spells MIDI tones in a key. It keeps a key signature folded into -6..6 and a scale root given
 * relative to the key root. From these it derives scale degrees, accidentals and names. Most
 * results come from one chain: PitchClass and the step tables turn a tone into a step, and
 * StepOffset turns a step back into a tone. CalcAccidentalValue then measures how far the sounding
 * tone is from the natural tone of the chosen step; positive codes are flats and negative codes
 * sharps, matching FixedAccidentalAtStep. Changing the signature re-places the scale root tone,
 * which transposes fScaleTones and refreshes the shown tonic tones. tCurrentAccidentals keeps
 * per-step accidentals seeded from the signature.
 */
#include "theory/uKey.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "theory/uNote_Diatonic.h"
#include "theory/uToneLibrary_Definitions.h"

#include <algorithm>
#include <cstdlib>

using namespace kvSpelling;
using enum tPreferedAccidentalMethod;

// ---------------------------------------------------------------------------------------------
// Spelling tables

namespace kvSpelling {

namespace {
// Each pitch class maps to a step 0-6. The two tables differ only on black keys: index 1 gives
// step 1 in cFlatStep and step 0 in cSharpStep.
constexpr int cFlatStep[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
constexpr int cSharpStep[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr int cStepTone[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr bool cWhite[12] = {true, false, true, false, true, true, false, true, false, true, false, true};
}  // namespace

int PitchClass(int aTone)
{
  // The second modulo keeps negative tones in 0..11: -1 gives 11.
  return ((aTone % 12) + 12) % 12;
}

bool IsWhiteKey(int aTone)
{
  return cWhite[PitchClass(aTone)];
}

int FlatStep(int aTone)
{
  return cFlatStep[PitchClass(aTone)];
}

int SharpStep(int aTone)
{
  return cSharpStep[PitchClass(aTone)];
}

int StepOffset(int aStep)
{
  // Floor division, so negative steps land in the octave below. Step -1 gives octave -1 and -12 +
  // cStepTone[6] = -1; step 7 gives 12.
  const int octave = aStep >= 0 ? aStep / 7 : -((-aStep + 6) / 7);
  return 12 * octave + cStepTone[aStep - 7 * octave];
}

}  // namespace kvSpelling

namespace {

int Mod7(int aValue)
{
  return ((aValue % 7) + 7) % 7;
}

// Root pitch class and root step of a key signature -6..6 (values outside are folded).
int SignatureRootTone(int aSignature)
{
  // Moves 7 semitones per signature unit: signature 2 gives 14 mod 12 = 2, and -1 gives -7 mod 12
  // = 5.
  return PitchClass(7 * aSignature);
}

int SignatureRootStep(int aSignature)
{
  // Moves 4 steps per signature unit: 2 gives 8 mod 7 = 1, and -1 gives -4 mod 7 = 3.
  return Mod7(4 * aSignature);
}

// Step indices in the order signature accidentals are added. FixedAccidentalAtStep uses only the
// first |signature| entries of one of the two arrays.
constexpr int cSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};  // F C G D A E B
constexpr int cFlatOrder[7] = {6, 2, 5, 1, 4, 0, 3};   // B E A D G C F

}  // namespace

QString PreferedAccidentalMethodName(tPreferedAccidentalMethod aValue)
{
  static const char* const cNames[] = {"pamAllFlat", "pamAllSharp", "pamChords", "pamMelodic", "pamCustom"};
  const int i = Ord(aValue);
  // Out-of-range ordinals are printed as numbers instead of indexing past cNames.
  return EnumInRange<tPreferedAccidentalMethod>(i) ? QString::fromLatin1(cNames[i]) : QString::number(i);
}

QString ToneNamingName(tToneNamingFileV6 aValue)
{
  static const char* const cNames[] = {
      "tnNone",         "tnStandard",   "tnFixedDo", "tnRelativeDo_LaMinor", "tnRelativeDo_DoMinor",
      "tnDegreeArabic", "tnDegreeRoman"};
  const int i = Ord(aValue);
  return EnumInRange<tToneNamingFileV6>(i) ? QString::fromLatin1(cNames[i]) : QString::number(i);
}

// ---------------------------------------------------------------------------------------------
// tKey: creation

tKey::tKey(int aKey) : fKeySignature(aKey) {}

tKey::~tKey() = default;

// A null key is ignored. Only these six fields are copied; custom accidentals, the chord root and
// the accidental method stay as they were.
void tKey::Assign(const tKey* aKey)
{
  if (aKey == nullptr)
    return;
  fKeySignature = aKey->fKeySignature;
  fScaleRootRelativeTone = aKey->fScaleRootRelativeTone;
  fScaleRootRelativeAccidental = aKey->fScaleRootRelativeAccidental;
  fStepImidiTone = aKey->fStepImidiTone;
  fScaleRootMidiTone = aKey->fScaleRootMidiTone;
  fTonicTonesShift = aKey->fTonicTonesShift;
}

void tKey::Reset()
{
  // The root is cleared first, so SetSignature(0) finds no root to re-place.
  SetScaleRootMidiTone(-1);
  fTonicTonesPlayed.Clear();
  fTonicTonesShown.Clear();
  SetSignature(0);
}

// ---------------------------------------------------------------------------------------------
// tKey: signature and scale root

void tKey::SetSignature(int aValue)
{
  if (aValue == fKeySignature)
    return;
  // Whole cycles of twelve fifths are dropped, so any value lands in -6..6 (values from a file
  // may lie far outside -18..18).
  if (aValue < -6 || aValue > 6) {
    // C++ % keeps the sign, so the result is moved back into -6..6 in a second step. 8 gives 8
    // then -4; -20 gives -8 then 4; 18 gives 6.
    aValue %= 12;
    if (aValue < -6)
      aValue += 12;
    else if (aValue > 6)
      aValue -= 12;
    // Folding can reach the current signature, in which case nothing changes.
    if (aValue == fKeySignature)
      return;
  }
  fKeySignature = aValue;
  // Clears the step reference, so GetStepImiditone falls back to the scale root. An existing root
  // is then re-placed on the nearest tone of the new root class.
  fStepImidiTone = -1;
  if (fScaleRootMidiTone >= 0)
    SetScaleRoot(fScaleRootMidiTone, true);
}

int tKey::KeyRootAbsoluteTone() const
{
  return SignatureRootTone(fKeySignature);
}

void tKey::SetScale(tScaleMode aValue)
{
  // roUnknown leaves the scale untouched.
  if (aValue == tScaleMode::roUnknown)
    return;
  fScaleRootRelativeTone = tDiatonic::ScaleModeToMidiTone(aValue);
  fScaleRootRelativeAccidental = 0;
  fScaleTones.SetAsChordDefinitionStatic(gPredefinedTones().ScaleModeToScaleTones(aValue));
}

void tKey::SetScaleRootRelativeTone(int aRelativeTone, int aAccidental)
{
  fScaleRootRelativeTone = PitchClass(aRelativeTone);
  fScaleRootRelativeAccidental = aAccidental;
}

tScaleMode tKey::GetScaleMode() const
{
  // The mode is the enum whose ordinal is the relative root's step: relative tone 9 gives step 5.
  // A black-key root has no mode, so it warns and returns roUnknown.
  if (!IsWhiteKey(fScaleRootRelativeTone)) {
    kvWarnInternal(QStringLiteral("tKey.GetScaleMode: Scale root is not diatonic"));
    return tScaleMode::roUnknown;
  }
  return EnumFromOrd<tScaleMode>(FlatStep(fScaleRootRelativeTone));
}

bool tKey::IsMinorLikeMode() const
{
  // roUnknown, returned for a black-key root, counts as not minor-like.
  switch (GetScaleMode()) {
    case tScaleMode::roDorian:
    case tScaleMode::roPhrygian:
    case tScaleMode::roMinor:
    case tScaleMode::roLocrian: return true;
    default: return false;
  }
}

int tKey::ScaleRootAbsoluteTone() const
{
  return PitchClass(KeyRootAbsoluteTone() + fScaleRootRelativeTone);
}

int tKey::ScaleRootRelDegree() const
{
  // The relative accidental is added before the step is looked up. A black-key result only warns,
  // and its flat-side step is still returned.
  const int tone = PitchClass(fScaleRootRelativeTone + fScaleRootRelativeAccidental);
  if (!IsWhiteKey(tone))
    kvWarnInternal(QStringLiteral("tKey.GetScaleRootRelDegree: Can only get the Scale if the ScaleRootRelTone "
                                  "corresponds to a white key"));
  return FlatStep(tone);
}

int tKey::ScaleRootAbsoluteDegree() const
{
  // Signature 2 has root step 1; with relative degree 5 the result is Mod7(6) = 6.
  return Mod7(SignatureRootStep(fKeySignature) + ScaleRootRelDegree());
}

void tKey::SetScaleRootMidiTone(int aValue)
{
  SetScaleRoot(aValue, false);
}

void tKey::SetScaleRoot(int aValue, bool aNearest)
{
  // A negative value means no root and also clears the tonic shift and tonic tones.
  if (aValue < 0) {
    fScaleRootMidiTone = -1;
    fTonicTonesShift = 0;
    fTonicTonesPlayed.Clear();
    fTonicTonesShown.Clear();
    return;
  }
  int root = aValue;
  const int rootClass = ScaleRootAbsoluteTone();
  // r is the root class in aValue's octave. Without aNearest the root is at or below aValue: 62
  // with class 0 gives 60. With aNearest the closest tone is taken: 62 with class 7 gives 67, 60
  // with class 11 gives 59, 70 with class 0 gives 72.
  if (PitchClass(aValue) != rootClass) {
    const int r = 12 * (aValue / 12) + rootClass;
    if (!aNearest)
      root = aValue < r ? r - 12 : r;
    else if (r > 11 && r - aValue > 6)
      root = r - 12;
    else if (aValue - r < 6)
      root = r;
    else
      root = r + 12;
  }
  // Tells the tonic playback that the root moved while it is playing.
  if (fIsPlayingTonicTones && root != fScaleRootMidiTone)
    fIsPlayingTonicTonesRootToneChanged = true;
  fScaleRootMidiTone = root;
  fScaleTones.TransposeToTone(root);
  UpdateTonicTonesShown();
}

int tKey::GetStepImiditone() const
{
  // 0 counts as unset here, as does -1. Without a step reference or a root, middle C (60) is used.
  if (fStepImidiTone > 0)
    return fStepImidiTone;
  if (fScaleRootMidiTone > 0)
    return fScaleRootMidiTone;
  return 60;
}

bool tKey::SolfegeMinorScale() const
{
  return GetScaleMode() == tScaleMode::roMinor &&
         gTonesNaming().CurrentToneNaming() == tToneNamingFileV6::tnRelativeDo_LaMinor;
}

void tKey::AdjustKeyToRoot(int aChordRootOffset)
{
  // Indexed by a pitch class. Signature 0, relative tone 0 and offset 7 give PitchClass(17) = 5,
  // so the signature becomes -1. The field is assigned directly, bypassing SetSignature's folding
  // and root update.
  static constexpr int cMajorSignature[12] = {0, -5, 2, -3, 4, -1, -6, 1, -4, 3, -2, 5};
  const int rootClass = PitchClass(KeyRootAbsoluteTone() - fScaleRootRelativeTone - aChordRootOffset + 24);
  fKeySignature = cMajorSignature[rootClass];
}

// ---------------------------------------------------------------------------------------------
// tKey: degrees and relative tones

bool tKey::IsDiatonicInKey(int aMidiTone) const
{
  // A tone is in the key when its distance from the key root is a white-key pitch class.
  return IsWhiteKey(aMidiTone - KeyRootAbsoluteTone());
}

int tKey::GetScaleDegree(int aMidiTone) const
{
  const int relative = aMidiTone - ScaleRootAbsoluteTone();
  // Flat spelling for signatures up to 0, sharp above: relative tone 6 is step 4 with flats and
  // step 3 with sharps.
  return fKeySignature < 1 ? FlatStep(relative) : SharpStep(relative);
}

int tKey::CalculateScaleDegree(const tBasicNote& aBasicNote) const
{
  // The written tone (tone plus accidental) is converted to a step, then made relative to the
  // scale root's step.
  return Mod7(FlatStep(aBasicNote.Tone + aBasicNote.Accidental) - ScaleRootAbsoluteDegree());
}

void tKey::CalculateScaleDegree(tNote* aNote) const
{
  if (aNote == nullptr || aNote->IsRest())
    return;
  const int written = aNote->Tone() + aNote->AbsoluteAccidental().Code();
  aNote->SetScaleDegree(int8_t(Mod7(FlatStep(written) - ScaleRootAbsoluteDegree())));
}

int tKey::GetRootForRelativeNote() const
{
  const int reference = GetStepImiditone();
  // With la-minor naming and the reference at the scale root, the reference drops to the key root
  // one octave up: root 69 with relative tone 9 gives 72.
  if (gTonesNaming().CurrentToneNaming() == tToneNamingFileV6::tnRelativeDo_LaMinor &&
      reference == fScaleRootMidiTone && fScaleRootRelativeTone > 0) {
    const int result = reference - fScaleRootRelativeTone + 12;
    if (PitchClass(result) != KeyRootAbsoluteTone())
      kvWarnInternal(QStringLiteral("tKey.GetRootForRelativeNote: (result mod 12) <> KeyRootAbsoluteTone"));
    return result;
  }
  return reference;
}

int tKey::GetRelativeNote(int aMidiTone) const
{
  return tTonesNaming::GetRelativeNote(aMidiTone, GetRootForRelativeNote(), fTwoOctaveNumbering, false);
}

int tKey::GetRelativeChordNote(int aMidiTone) const
{
  const int distance = aMidiTone - fChordRootMidiTone;
  // Two-octave numbering keeps distances 0..23; anything else folds to a pitch class.
  if (fTwoOctaveNumbering && distance >= 0 && distance < 24)
    return distance;
  return PitchClass(distance);
}

// The step of the reference tone's pitch class, spelled on the key's side.
int tKey::ReferenceStep(int aReferenceTone) const
{
  return fKeySignature <= 0 ? FlatStep(aReferenceTone) : SharpStep(aReferenceTone);
}

int tKey::GetRelativeAccidental(int aRelativeTone, int aMidiTone, bool aUseSharps) const
{
  const int k = tDiatonic::NoteToStep(aMidiTone, tScaleMode::roMajor, aUseSharps);
  // k is the tone's step measured from the reference's step, shifted up one octave by the +7. Its
  // natural tone is then compared with the relative tone placed above middle C.
  const int natural = StepOffset(k - ReferenceStep(GetRootForRelativeNote()) + 7);
  return CalcAccidentalValue(aRelativeTone + 60, natural);
}

int tKey::CalcAccidentalValue(int aMidiTone, int aNotationMidiTone)
{
  // Tones of 0 or below warn and count as unaltered.
  if (aMidiTone <= 0) {
    kvWarnInternal(OSFormat(QStringLiteral("tKey.CalcAccidentalValue: result:%d aMidiTone:%d aNotationMidiTone:%d"),
                            {0, aMidiTone, aNotationMidiTone}));
    return 0;
  }
  // Gives natural minus sounding in -5..6. Natural 11 with tone 70 gives PitchClass(18) - 5 = 1, a
  // flat.
  return PitchClass(aNotationMidiTone - (aMidiTone % 12) + 17) - 5;
}

// ---------------------------------------------------------------------------------------------
// tKey: signature accidentals and spelling

int tKey::FixedAccidentalAtStep(int aStep) const
{
  const int step = Mod7(aStep);
  // At most 7 steps carry a signature accidental. Signature 2 marks steps 3 and 0 with -1 (sharp);
  // flat signatures mark theirs with 1.
  const int count = std::min(std::abs(fKeySignature), 7);
  const int* order = fKeySignature > 0 ? cSharpOrder : cFlatOrder;
  for (int i = 0; i < count; ++i)
    if (order[i] == step)
      return fKeySignature < 0 ? 1 : -1;
  return 0;
}

int tKey::FixedAccidentalAtTone(int aMidiTone) const
{
  if (aMidiTone <= 0) {
    kvWarnInternal(QStringLiteral("tKey.FixedAccidentalAtTone: aMidiTone is undefined"));
    return 0;
  }
  // The tone's step is spelled on the key's side before the signature is consulted.
  return FixedAccidentalAtStep(fKeySignature > 0 ? SharpStep(aMidiTone) : FlatStep(aMidiTone));
}

void tKey::CalculateAccidental(tNote* aNote, bool aSimplify) const
{
  if (aNote == nullptr) {
    kvWarnInternal(QStringLiteral("tKey.CalculateAccidental: aNote not assigned"));
    return;
  }
  const int tone = aNote->Tone();
  if (tone <= 0)
    kvWarnInternal(OSFormat(QStringLiteral("tKey.CalculateAccidental: aNote.Tone:%d"), {tone}));
  if (aNote->IsRest())
    kvWarnInternal(QStringLiteral("tKey.CalculateAccidental: aNote.IsARest"));
  if (aNote->IsPercussive())
    kvWarnInternal(QStringLiteral("tKey.CalculateAccidental: aNote.IsPercussive"));
  if (tone <= 0)
    return;

  const int rootDegree = ScaleRootAbsoluteDegree();
  tAccidental& accidental = aNote->AbsoluteAccidental();
  int count = 0;
  // Takes the accidental the current degree needs. If the sounding tone plus that code is a white
  // key, the spelling is done; otherwise the degree moves one step toward the tone and the loop
  // repeats, giving up after 100 rounds. Tone 61 at degree 0 with root degree 0 gives -1, since 60
  // is white.
  for (; count < 100; ++count) {
    const int step = Mod7(rootDegree + aNote->ScaleDegree());
    accidental.SetValue(CalcAccidentalValue(tone, StepOffset(step)));
    const int code = accidental.Code();
    if (IsWhiteKey(tone + code))
      break;
    aNote->SetScaleDegree(int8_t(Mod7(aNote->ScaleDegree() + (code > 0 ? -1 : 1))));
  }
  if (count >= 100)
    kvWarnInternal(
        OSFormat(QStringLiteral("tKey.CalculateAccidental: Count:%d aNote.Tone:%d aNote.AbsoluteAccidental.Value:%d"),
                 {count, tone, accidental.Value()}));
  // Simplifying respells an altered white-key tone as its natural: the degree moves one step back
  // and the accidental is cleared.
  if (aSimplify && IsWhiteKey(tone) && accidental.Code() != 0) {
    aNote->SetScaleDegree(int8_t(Mod7(aNote->ScaleDegree() + (accidental.Code() > 0 ? -1 : 1))));
    accidental.SetValue(0);
  }
}

void tKey::CalculateAccidentals(tNoteList* aVoice) const
{
  if (aVoice == nullptr)
    return;
  for (tNote* note : *aVoice)
    if (note != nullptr && !note->IsRest())
      CalculateAccidental(note, false);
}

bool tKey::SimplifyAccidentals(tNoteList* aVoice) const
{
  if (aVoice == nullptr)
    return false;
  // Codes -2 and 2 are counted separately; notes without a tone are ignored.
  int doubleSharps = 0;
  int doubleFlats = 0;
  for (tNote* note : *aVoice) {
    if (note == nullptr || note->Tone() <= 0)
      continue;
    const int code = note->AbsoluteAccidental().Code();
    if (code == -2)
      ++doubleSharps;
    else if (code == 2)
      ++doubleFlats;
  }
  // Respelling happens only when exactly one kind of double accidental occurs; none, or both
  // kinds, returns false.
  if ((doubleSharps == 0) == (doubleFlats == 0))
    return false;
  // Every pitched note moves one degree the same way and gets its accidental recomputed.
  const int shift = doubleSharps > 0 ? 1 : -1;
  for (tNote* note : *aVoice) {
    if (note == nullptr || note->Tone() <= 0)
      continue;
    note->SetScaleDegree(int8_t(Mod7(note->ScaleDegree() + shift)));
    CalculateAccidental(note, false);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// tKey: preferred accidentals

int tKey::GetPreferredAccidental(int aMidiTone) const
{
  // Custom uses the stored table, chords spells against the chord root, and every other method
  // uses the key and relative-note rules.
  switch (fPreferedAccidentalMethod) {
    case pamCustom: {
      const int result = GetCustomAccidentalAbsolute(aMidiTone);
      if (!IsWhiteKey(aMidiTone + result))
        kvWarnInternal(
            OSFormat(QStringLiteral("tKey.GetPreferredAccidental: Custom prefered accidental is calculated wrong: "
                                    "MidiTone%d Acc:%d"),
                     {aMidiTone, result}));
      return result;
    }
    case pamChords: return PreferredAccidentalChords(aMidiTone);
    default: return PreferredAccidentalOther(aMidiTone);
  }
}

int tKey::PreferredAccidentalChords(int aMidiTone) const
{
  if (fChordRootMidiTone < 0) {
    kvWarnInternal(QStringLiteral("tKey.GetPreferredAccidental: ChordRootMidiTone not set"));
    return 0;
  }
  const int r = GetRelativeChordNote(aMidiTone);
  // Chord distances 8, 15 and 18 are spelled on the sharp side, all others on the flat side.
  const bool sharp = r == 8 || r == 15 || r == 18;
  const int relativeStep = sharp ? SharpStep(r + 24) : FlatStep(r + 24);
  // The natural tone of that step is built in the chord root's octave, counting from the chord
  // root's own step.
  const int natural = 12 * (fChordRootMidiTone / 12) + StepOffset(relativeStep + ReferenceStep(fChordRootMidiTone));
  const int result = CalcAccidentalValue(aMidiTone, natural);
  if (result < -2 || result > 2) {
    kvWarnInternal(OSFormat(QStringLiteral("tKey.GetPreferredAccidental: (1) Accidental out of range:%d"), {result}));
    return 0;
  }
  return result;
}

int tKey::PreferredAccidentalOther(int aMidiTone) const
{
  const bool black = !IsWhiteKey(aMidiTone);
  // Tones in the key take the signature's accidental. A black-key scale tone without one warns and
  // falls back to a flat.
  if (IsDiatonicInKey(aMidiTone)) {
    const int fixed = FixedAccidentalAtTone(aMidiTone);
    if (black && fixed == 0) {
      kvWarnInternal(QStringLiteral("tKey.GetPreferredAccidental: Scale tone on a black key, but no fixed accidental"));
      return 1;
    }
    return fixed;
  }
  const int r = GetRelativeNote(aMidiTone);
  int candidate = 0;
  // Spells by step from the reference tone when an explicit step reference is set (outside
  // la-minor solfege), or for all-flat in a flat key. Otherwise the choice rests on the relative
  // tone alone.
  if ((fStepImidiTone >= 0 && !SolfegeMinorScale()) || (fPreferedAccidentalMethod == pamAllFlat && fKeySignature < 0)) {
    const int reference = GetRootForRelativeNote();
    const int step = tDiatonic::NoteToStep(r, tScaleMode::roMajor, false);
    const int natural = 12 * (reference / 12) + StepOffset(step + ReferenceStep(reference));
    candidate = CalcAccidentalValue(aMidiTone, natural);
    if (candidate < -2 || candidate > 2) {
      kvWarnInternal(
          OSFormat(QStringLiteral("tKey.GetPreferredAccidental: (2) Accidental out of range:%d"), {candidate}));
      candidate = 0;
    }
  } else
    candidate = GetPreferredAccidentalRelative(r);

  // A candidate is kept only if it lands the sounding tone on a white key.
  if (candidate != 0 && IsWhiteKey(aMidiTone + candidate))
    return candidate;
  if (black || candidate == 0) {
    // When the reference is the scale root, the tone is spelled from its scale degree instead.
    if (GetStepImiditone() == fScaleRootMidiTone) {
      if (!IsWhiteKey(r))
        kvWarnInternal(OSFormat(QStringLiteral("tKey.GetPreferredAccidental: Relative tone:%d must be diatonic"), {r}));
      const int natural = StepOffset(Mod7(ScaleRootAbsoluteDegree() + FlatStep(r)));
      const int result = CalcAccidentalValue(aMidiTone, natural);
      if (result < -2 || result > 2) {
        kvWarnInternal(
            OSFormat(QStringLiteral("tKey.GetPreferredAccidental: (3) Accidental out of range:%d"), {result}));
        return black ? 1 : 0;
      }
      return result;
    }
    // The last fallback for black keys is a sharp under all-sharp and a flat otherwise.
    if (black)
      return fPreferedAccidentalMethod == pamAllSharp ? -1 : 1;
    return 0;
  }
  return 0;
}

int tKey::GetPreferredAccidentalRelative(int aRelativeTone) const
{
  if (IsWhiteKey(aRelativeTone))
    return 0;
  switch (fPreferedAccidentalMethod) {
    case pamAllSharp: return -1;
    case pamChords: {
      // The 8/15/18 sharp rule sees 0..23 only with two-octave numbering.
      const int relative = fTwoOctaveNumbering ? aRelativeTone : aRelativeTone % 12;
      if (fChordRootMidiTone == GetStepImiditone() && (relative == 8 || relative == 15 || relative == 18))
        return -1;
      return 1;
    }
    case pamMelodic: return MelodicAccidentalUseSharp(PitchClass(aRelativeTone)) ? -1 : 1;
    default: return 1;
  }
}

bool tKey::MelodicAccidentalUseSharp(int aRelativeTone) const
{
  if (aRelativeTone < 0 || aRelativeTone > 11)
    kvWarnInternal(OSFormat(QStringLiteral("tKey.MelodicAccidentalUseSharp: aRelativeTone:%d"), {aRelativeTone}));
  const bool laMinor = gTonesNaming().CurrentToneNaming() == tToneNamingFileV6::tnRelativeDo_LaMinor;
  // Minor-like modes outside la-minor naming use sharps only for relative tones 1 and 6; otherwise
  // 8 is also spelled with a sharp.
  if (IsMinorLikeMode() && !laMinor)
    return aRelativeTone == 1 || aRelativeTone == 6;
  return aRelativeTone == 1 || aRelativeTone == 6 || aRelativeTone == 8;
}

// ---------------------------------------------------------------------------------------------
// tKey: step input

tBasicNote tKey::CalculateToneFromKeyboard(int aStep, int aAccidental) const
{
  const int reference = GetStepImiditone();
  // The tone is reached from the reference by step. An explicit code lowers it, so flats
  // (positive) sound lower. Without a code, a black-key result moves up one semitone in keys with
  // signature 0 or below and down otherwise.
  int tone = reference + StepOffset(aStep);
  if (aAccidental != tAccidental::cNoSign)
    tone -= aAccidental;
  else if (!IsWhiteKey(tone))
    tone += fKeySignature <= 0 ? 1 : -1;
  const int natural = 12 * (reference / 12) + StepOffset(aStep + ReferenceStep(reference));
  // Pulls the tone to within two semitones of its step's natural, so the resulting accidental
  // stays in -2..2.
  while (std::abs(natural - tone) > 2)
    tone += natural > tone ? 1 : -1;
  tBasicNote result;
  result.Tone = int8_t(tone);
  result.Accidental = int8_t(natural - tone);
  return result;
}

// ---------------------------------------------------------------------------------------------
// tKey: custom accidentals

int tKey::GetCustomAccidentalIndex(int aMidiTone) const
{
  // A positive reference tone overrides the scale root class.
  const int reference = fCustomAccidentalRefTone > 0 ? fCustomAccidentalRefTone : ScaleRootAbsoluteTone();
  const int d = std::abs(aMidiTone - reference) % 12;
  // Tones at or above the reference use 12..23, tones below use 0..11. Reference 60: tone 64 gives
  // 16, 57 gives 9, and 48 gives 12 because a whole octave counts as distance 0.
  const int result = (aMidiTone < reference && d != 0) ? 12 - d : 12 + d;
  if (result < 0 || result > 23)
    kvWarnInternal(OSFormat(QStringLiteral("tKey.GetCustomAccidentalIndex: RefTone:%d aTone:%d result:%d"),
                            {reference, aMidiTone, result}));
  return result;
}

int tKey::GetCustomAccidentalAbsolute(int aMidiTone) const
{
  if (aMidiTone < 1) {
    kvWarnInternal(QStringLiteral("tKey.GetCustomAccidentalAbsolute: aMidiTone is undefined"));
    return 0;
  }
  if (fCustomAccidentals.empty()) {
    kvWarnInternal(QStringLiteral("tKey.GetCustomAccidentalAbsolute: Custom Accidentals not initialized"));
    return 0;
  }
  const int index = GetCustomAccidentalIndex(aMidiTone);
  return (index >= 0 && index < int(fCustomAccidentals.size())) ? fCustomAccidentals[size_t(index)] : 0;
}

void tKey::SetCustomAccidentalAbsolute(int aMidiTone, int aAccidental)
{
  if (aMidiTone < 1) {
    kvWarnInternal(QStringLiteral("tKey.SetCustomAccidentalAbsolute: aMidiTone is undefined"));
    return;
  }
  if (fCustomAccidentals.empty()) {
    kvWarnInternal(QStringLiteral("tKey.SetCustomAccidentalAbsolute: Custom Accidentals not initialized"));
    return;
  }
  const int index = GetCustomAccidentalIndex(aMidiTone);
  if (index >= 0 && index < int(fCustomAccidentals.size()))
    fCustomAccidentals[size_t(index)] = int8_t(aAccidental);
}

void tKey::ResetCustomAccidentals(tPreferedAccidentalMethod aPreferedAccidentalMethod, int aRefTone)
{
  // resize keeps any existing entries. Methods other than the three handled only warn and leave
  // the table as resize left it.
  fCustomAccidentals.resize(24, 0);
  fCustomAccidentalRefTone = aRefTone;
  switch (aPreferedAccidentalMethod) {
    case pamAllFlat: fCustomAccidentals.assign(24, 1); break;
    case pamAllSharp: fCustomAccidentals.assign(24, -1); break;
    case pamMelodic:
      for (int i = 0; i < 12; ++i) {
        int8_t code = 0;
        // Melodic fills the upper half from the melodic rule for each relative tone i and zeroes
        // the lower half.
        if (!IsWhiteKey(aRefTone + i))
          code = MelodicAccidentalUseSharp(i) ? -1 : 1;
        fCustomAccidentals[size_t(12 + i)] = code;
        fCustomAccidentals[size_t(i)] = 0;
      }
      break;
    default:
      kvWarnInternal(
          OSFormat(QStringLiteral("tKey.ResetCustomAccidentals: unsupported value of aPreferedAccidentalMethod:%s"),
                   {PreferedAccidentalMethodName(aPreferedAccidentalMethod)}));
      break;
  }
}

void tKey::DetectAndSetCustomAccidentals(const tNoteList* aVoice)
{
  if (aVoice == nullptr) {
    kvWarnInternal(QStringLiteral("tKey.DetectAndSetCustomAccidentals: Voice not assigned"));
    return;
  }
  for (tNote* note : *aVoice) {
    if (note == nullptr)
      continue;
    if (note->IsPercussive()) {
      kvWarnInternal(QStringLiteral("tKey.DetectAndSetCustomAccidentals: Percussive note with pitch not expected"));
      continue;
    }
    const int tone = note->Tone();
    if (tone <= 0)
      continue;
    const int code = note->AbsoluteAccidental().Code();
    // Only accidentals differing from the current preference are stored. The table must first be
    // created by ResetCustomAccidentals, or each store only warns.
    if (code != GetPreferredAccidental(tone))
      SetCustomAccidentalAbsolute(tone, code);
  }
}

// ---------------------------------------------------------------------------------------------
// tKey: names

QString tKey::GetKeySignatureName(int aKeySignature)
{
  // Indexed by signature + 6, so -6 gives Gb and 6 gives F#.
  static const char* const cNames[13] = {"Gb", "Db", "Ab", "Eb", "Bb", "F", "C", "G", "D", "A", "E", "B", "F#"};
  if (aKeySignature < -6 || aKeySignature > 6) {
    kvWarnInternal(OSFormat(QStringLiteral("tKey.GetKeySignatureName: aKeySignature:%d"), {aKeySignature}));
    return QString();
  }
  return QString::fromLatin1(cNames[aKeySignature + 6]);
}

QString tKey::GetToneName(int aMidiTone, const tAccidental* aAccidental, bool aUseAccidentalSymbols) const
{
  tTonesNaming& naming = gTonesNaming();
  // The symbol flag is set only for this call and then set to false, not restored to its previous
  // value.
  naming.SetUseAccidentalSymbols(aUseAccidentalSymbols);
  const QString result = naming.GetToneName(aMidiTone, aAccidental, this, false);
  naming.SetUseAccidentalSymbols(false);
  return result;
}

QString tKey::GetRelativeToneName(int aRelativeTone, const tAccidental* aAccidental,
                                  tToneNamingFileV6 aPreservetoneNaming) const
{
  return gTonesNaming().GetRelativeToneName(aRelativeTone, aAccidental, this, aPreservetoneNaming);
}

// ---------------------------------------------------------------------------------------------
// tCurrentAccidentals

tCurrentAccidentals::tCurrentAccidentals(const tKey& aKey)
{
  ResetToKeySignature(aKey);
}

void tCurrentAccidentals::ResetToKeySignature(const tKey& aKey)
{
  // Entry i takes the signature accidental of step i mod 7, so every octave starts with the same
  // accidentals.
  for (size_t i = 0; i < fCurrentAccidentalTypes.size(); ++i)
    fCurrentAccidentalTypes[i] = int8_t(aKey.FixedAccidentalAtStep(int(i)));
}

int tCurrentAccidentals::GetDiatonicNote(int aMidiTone)
{
  if (aMidiTone < 0) {
    kvWarnInternal(QStringLiteral("tCurrentAccidentals.GetDiatonicNote: MidiTone < 0"));
    return -1;
  }
  if (aMidiTone > 127) {
    kvWarnInternal(QStringLiteral("tCurrentAccidentals.GetDiatonicNote: MidiTone > cMaxMidiNote"));
    return -1;
  }
  // Seven entries per octave plus the sharp-spelled step: 61 gives 35 + 0 = 35, and 127 gives 70 +
  // 4 = 74.
  return 7 * (aMidiTone / 12) + SharpStep(aMidiTone);
}

int tCurrentAccidentals::GetCurrent(int aMidiTone) const
{
  const int index = GetDiatonicNote(aMidiTone);
  // An invalid tone reads as no accidental.
  return index < 0 ? 0 : fCurrentAccidentalTypes[size_t(index)];
}

void tCurrentAccidentals::SetCurrent(int aMidiTone, int aAccidental)
{
  // cNoSign is rejected, so it is never stored as a current accidental.
  if (aAccidental == tAccidental::cNoSign) {
    kvWarnInternal(QStringLiteral("Wrong value of aAccidental in tCurrentAccidentals.SetCurrent"));
    return;
  }
  const int index = GetDiatonicNote(aMidiTone);
  if (index >= 0)
    fCurrentAccidentalTypes[size_t(index)] = int8_t(aAccidental);
}
