#include "theory/uKey.h"

#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

using enum tScaleMode;
using enum tPreferedAccidentalMethod;

namespace {

std::unique_ptr<tNote> NoteWith(int aTone, int aScaleDegree)
{
  auto note = std::make_unique<tNote>();
  note->SetTone(aTone);
  note->SetScaleDegree(int8_t(aScaleDegree));
  return note;
}

// A key in a minor or major mode with its root placed.
std::unique_ptr<tKey> KeyWithRoot(int aSignature, tScaleMode aMode, int aRoot)
{
  auto key = std::make_unique<tKey>(aSignature);
  key->SetScale(aMode);
  key->SetScaleRootMidiTone(aRoot);
  return key;
}

}  // namespace

TEST(Key, SignatureWrapsOnceAndIgnoresTheValueHeld)
{
  tKey key(0);
  key.SetSignature(-7);
  EXPECT_EQ(key.Signature(), 5);
  key.SetSignature(7);
  EXPECT_EQ(key.Signature(), -5);
  // Values from files far outside the circle land in -6..6 as well.
  for (const auto& [value, stored] :
       {std::pair{18, 6}, {-18, -6}, {19, -5}, {1000, 4}, {INT32_MAX, -5}, {INT32_MIN, 4}}) {
    key.SetSignature(value);
    EXPECT_EQ(key.Signature(), stored) << value;
  }
  key.SetSignature(7);

  key.SetStepImiditone(64);
  key.SetSignature(-5);
  EXPECT_EQ(key.StepImiditone(), 64);  // the same value changes nothing
  key.SetSignature(2);
  EXPECT_EQ(key.StepImiditone(), 60);  // a new signature forgets the step-input reference
}

TEST(Key, ModeAndDerivedRootValues)
{
  tKey key(0);
  key.SetScale(roMinor);
  EXPECT_EQ(key.Scale(), roMinor);
  EXPECT_EQ(key.ScaleRootRelTone(), 9);
  EXPECT_EQ(key.ScaleRootAbsoluteTone(), 9);
  EXPECT_EQ(key.ScaleRootAbsoluteDegree(), 5);
  EXPECT_EQ(key.ScaleTones().TonesCount(), 8);

  tKey dMajor(2);
  EXPECT_EQ(dMajor.KeyRootAbsoluteTone(), 2);
  dMajor.SetScale(roDorian);  // E dorian
  EXPECT_EQ(dMajor.ScaleRootAbsoluteTone(), 4);
  EXPECT_EQ(dMajor.ScaleRootAbsoluteDegree(), 2);
  EXPECT_TRUE(dMajor.IsMinorLikeMode());

  // A root given as a relative tone in any octave: kept as 0..11 with its accidental.
  dMajor.SetScaleRootRelativeTone(66 - 60 - 12, 1);  // F# below the root, written as Gb
  EXPECT_EQ(dMajor.ScaleRootRelTone(), 6);
  EXPECT_EQ(dMajor.ScaleRootRelAccidental(), 1);
  EXPECT_EQ(dMajor.ScaleRootAbsoluteTone(), 8);

  // The signature's root and root step for every signature.
  const int roots[13] = {6, 1, 8, 3, 10, 5, 0, 7, 2, 9, 4, 11, 6};
  const int steps[13] = {4, 1, 5, 2, 6, 3, 0, 4, 1, 5, 2, 6, 3};
  for (int s = -6; s <= 6; ++s) {
    tKey k(s);
    EXPECT_EQ(k.KeyRootAbsoluteTone(), roots[s + 6]) << s;
    EXPECT_EQ(k.ScaleRootAbsoluteDegree(), steps[s + 6]) << s;
  }
}

TEST(Key, ScaleRootFollowsSignatureAndModeRules)
{
  {
    auto key = KeyWithRoot(0, roMajor, 60);
    EXPECT_EQ(key->ScaleTones().Tones[0].Tone, 60);
    key->SetSignature(2);
    EXPECT_EQ(key->ScaleRootMidiTone(), 62);
    EXPECT_EQ(key->ScaleTones().Tones[0].Tone, 62);  // the scale moves with its root
  }
  {
    auto key = KeyWithRoot(0, roMajor, 60);
    key->SetSignature(-6);
    EXPECT_EQ(key->ScaleRootMidiTone(), 66);  // 6 above goes up
  }
  {
    auto key = KeyWithRoot(0, roMajor, 66);
    key->SetSignature(-1);  // F: 5 below 66 is nearer than 7 above
    EXPECT_EQ(key->ScaleRootMidiTone(), 65);
    key->SetSignature(1);  // G: 2 above
    EXPECT_EQ(key->ScaleRootMidiTone(), 67);
    key->SetSignature(-2);  // Bb: 70 is 3 above
    EXPECT_EQ(key->ScaleRootMidiTone(), 70);
  }
  tKey gMajor(1);
  gMajor.SetScale(roMajor);
  gMajor.SetScaleRootMidiTone(65);
  EXPECT_EQ(gMajor.ScaleRootMidiTone(), 55);  // at or below the given tone
  gMajor.SetScaleRootMidiTone(67);
  EXPECT_EQ(gMajor.ScaleRootMidiTone(), 67);
  gMajor.SetScaleRootMidiTone(-5);
  EXPECT_EQ(gMajor.ScaleRootMidiTone(), -1);
}

TEST(Key, SpellingFollowsTheScaleDegree)
{
  tKey key(0);
  struct tCase
  {
    int Tone, Degree, Code, DegreeAfter;
  };
  const tCase cases[] = {
      {61, 0, -1, 0},  // C sharp
      {61, 1, 1, 1},   // D flat
      {63, 0, -1, 1},  // a triple sharp is never written: D sharp
      {60, 1, 2, 1},   // D double flat
      {65, 2, -1, 2},  // E sharp
  };
  for (const tCase& c : cases) {
    auto note = NoteWith(c.Tone, c.Degree);
    key.CalculateAccidental(note.get(), false);
    EXPECT_EQ(note->AbsoluteAccidental().Code(), c.Code) << c.Tone << "/" << c.Degree;
    EXPECT_EQ(note->ScaleDegree(), c.DegreeAfter) << c.Tone << "/" << c.Degree;
  }
  // Simplified, E sharp becomes F and C flat becomes B.
  auto eSharp = NoteWith(65, 2);
  key.CalculateAccidental(eSharp.get(), true);
  EXPECT_EQ(eSharp->AbsoluteAccidental().Code(), 0);
  EXPECT_EQ(eSharp->ScaleDegree(), 3);
  auto cFlat = NoteWith(59, 0);
  key.CalculateAccidental(cFlat.get(), true);
  EXPECT_EQ(cFlat->AbsoluteAccidental().Code(), 0);
  EXPECT_EQ(cFlat->ScaleDegree(), 6);

  // In E flat major the degree counts from E flat: degree 2 of 67 is G natural.
  tKey eFlat(-3);
  auto g = NoteWith(67, 2);
  eFlat.CalculateAccidental(g.get(), false);
  EXPECT_EQ(g->AbsoluteAccidental().Code(), 0);
  EXPECT_EQ(eFlat.CalculateScaleDegree(tBasicNote{68, 0, 0, tChordQuality::cqNone}), 3);  // A flat
}

TEST(Key, NotesWithoutToneAreLeftAlone)
{
  tWarnCatcher warnings;
  tKey key(0);
  key.CalculateAccidental(nullptr, false);
  auto rest = NoteWith(61, 0);
  rest->SetRest(true);
  key.CalculateAccidental(rest.get(), false);
  EXPECT_EQ(rest->AbsoluteAccidental().Code(), 0);
  EXPECT_TRUE(warnings.Contains("tKey.CalculateAccidental: aNote not assigned"));
  EXPECT_TRUE(warnings.Contains("tKey.CalculateAccidental: aNote.IsARest"));
}

TEST(Key, SimplifyAccidentalsShiftsAVoiceWithOneKindOfDoubleAccidental)
{
  tKey key(0);
  tNoteList voice;
  voice.Add(NoteWith(62, 0).release());  // C double sharp
  voice.Add(NoteWith(64, 1).release());  // D double sharp
  voice.Add(NoteWith(67, 4).release());  // G
  key.CalculateAccidentals(&voice);
  ASSERT_EQ(voice[0]->AbsoluteAccidental().Code(), -2);
  ASSERT_EQ(voice[1]->AbsoluteAccidental().Code(), -2);
  EXPECT_TRUE(key.SimplifyAccidentals(&voice));
  EXPECT_EQ(voice[0]->AbsoluteAccidental().Code(), 0);
  EXPECT_EQ(voice[0]->ScaleDegree(), 1);
  EXPECT_EQ(voice[1]->ScaleDegree(), 2);
  EXPECT_EQ(voice[2]->ScaleDegree(), 5);  // every note moves: G is now written A double flat
  EXPECT_EQ(voice[2]->AbsoluteAccidental().Code(), 2);

  tNoteList mixed;
  mixed.Add(NoteWith(62, 0).release());  // C double sharp
  mixed.Add(NoteWith(60, 1).release());  // D double flat
  key.CalculateAccidentals(&mixed);
  EXPECT_FALSE(key.SimplifyAccidentals(&mixed));
  EXPECT_EQ(mixed[0]->ScaleDegree(), 0);
  EXPECT_EQ(mixed[1]->ScaleDegree(), 1);
}

TEST(Key, SignatureAccidentals)
{
  tKey dMajor(2);
  EXPECT_EQ(dMajor.FixedAccidentalAtTone(66), -1);
  EXPECT_EQ(dMajor.FixedAccidentalAtTone(61), -1);
  EXPECT_EQ(dMajor.FixedAccidentalAtTone(67), 0);
  tKey fMajor(-1);
  EXPECT_EQ(fMajor.FixedAccidentalAtTone(66), 0);
  EXPECT_EQ(fMajor.FixedAccidentalAtTone(70), 1);
  tKey eFlat(-3);
  for (int step = 0; step < 7; ++step)
    EXPECT_EQ(eFlat.FixedAccidentalAtStep(step + 14), (step == 6 || step == 2 || step == 5) ? 1 : 0) << step;
  EXPECT_TRUE(eFlat.IsDiatonicInKey(63));
  EXPECT_FALSE(eFlat.IsDiatonicInKey(64));

  // The accidentals in force in a bar start from the signature; a black key counts on the step
  // of its sharp spelling.
  tCurrentAccidentals current(dMajor);
  EXPECT_EQ(current.GetCurrent(61), -1);
  EXPECT_EQ(current.GetCurrent(60), -1);
  EXPECT_EQ(current.GetCurrent(62), 0);
  current.SetCurrent(61, 0);
  EXPECT_EQ(current.GetCurrent(60), 0);
  EXPECT_EQ(current.GetCurrent(72), -1);  // another octave keeps its own entry

  tWarnCatcher warnings;
  current.SetCurrent(62, tAccidental::cNoSign);
  EXPECT_EQ(current.GetCurrent(62), 0);
  EXPECT_EQ(current.GetCurrent(128), 0);
  EXPECT_EQ(warnings.Count(), 2);
  current.ResetToKeySignature(dMajor);
  EXPECT_EQ(current.GetCurrent(60), -1);
}

TEST(Key, PreferredAccidentalsByMethod)
{
  struct tCase
  {
    tPreferedAccidentalMethod Method;
    int Codes[5];  // tones 61, 63, 66, 68, 70 in C major
  };
  const tCase cases[] = {
      {pamAllFlat, {1, 1, 1, 1, 1}},
      {pamAllSharp, {-1, -1, -1, -1, -1}},
      {pamMelodic, {-1, 1, -1, -1, 1}},
  };
  for (const tCase& c : cases) {
    tKey key(0);
    key.SetPreferedAccidentalMethod(c.Method);
    const int tones[5] = {61, 63, 66, 68, 70};
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(key.GetPreferredAccidental(tones[i]), c.Codes[i])
          << PreferedAccidentalMethodName(c.Method).toStdString() << " " << tones[i];
  }
  // Tones of the key take the signature's accidental.
  tKey aMajor(3);
  aMajor.SetPreferedAccidentalMethod(pamAllFlat);
  EXPECT_EQ(aMajor.GetPreferredAccidental(68), -1);
  EXPECT_EQ(aMajor.GetPreferredAccidental(64), 0);

  // In A minor the leading tone is spelled G sharp from the scale root, B flat stays flat.
  auto aMinor = KeyWithRoot(0, roMinor, 57);
  aMinor->SetPreferedAccidentalMethod(pamAllFlat);
  EXPECT_EQ(aMinor->GetPreferredAccidental(68), -1);
  EXPECT_EQ(aMinor->GetPreferredAccidental(70), 1);
}

TEST(Key, ChordTonesAreSpelledFromTheChordRoot)
{
  tKey key(0);
  key.SetPreferedAccidentalMethod(pamChords);
  key.SetChordRootMidiTone(60);
  EXPECT_EQ(key.GetPreferredAccidental(68), -1);  // augmented fifth: G sharp
  EXPECT_EQ(key.GetPreferredAccidental(70), 1);   // minor seventh: B flat
  EXPECT_EQ(key.GetPreferredAccidental(66), 1);   // diminished fifth: G flat
  EXPECT_EQ(key.GetPreferredAccidental(63), 1);   // minor third: E flat
  key.SetChordRootMidiTone(62);                   // D: the third F sharp
  EXPECT_EQ(key.GetPreferredAccidental(66), -1);

  tWarnCatcher warnings;
  key.SetChordRootMidiTone(-1);
  EXPECT_EQ(key.GetPreferredAccidental(61), 0);
  EXPECT_TRUE(warnings.Contains("tKey.GetPreferredAccidental: ChordRootMidiTone not set"));
}

TEST(Key, CustomAccidentals)
{
  tWarnCatcher warnings;
  tKey key(0);
  EXPECT_EQ(key.GetCustomAccidentalAbsolute(61), 0);
  key.SetCustomAccidentalAbsolute(61, -1);
  EXPECT_TRUE(warnings.Contains("tKey.GetCustomAccidentalAbsolute: Custom Accidentals not initialized"));
  EXPECT_TRUE(warnings.Contains("tKey.SetCustomAccidentalAbsolute: Custom Accidentals not initialized"));

  key.ResetCustomAccidentals(pamMelodic, 60);
  EXPECT_EQ(key.CustomAccidentalRefTone(), 60);
  EXPECT_EQ(key.GetCustomAccidentalIndex(61), 13);
  EXPECT_EQ(key.GetCustomAccidentalIndex(59), 11);
  EXPECT_EQ(key.GetCustomAccidentalIndex(48), 12);
  EXPECT_EQ(key.GetCustomAccidentalAbsolute(61), -1);
  EXPECT_EQ(key.GetCustomAccidentalAbsolute(63), 1);
  EXPECT_EQ(key.GetCustomAccidentalAbsolute(64), 0);
  EXPECT_EQ(key.GetCustomAccidentalAbsolute(58), 0);  // below the reference: entries 0..11 hold 0

  key.ResetCustomAccidentals(pamAllSharp, 60);
  EXPECT_EQ(key.GetCustomAccidentalAbsolute(63), -1);
  warnings.Clear();
  key.ResetCustomAccidentals(pamChords, 60);
  EXPECT_TRUE(warnings.Contains("unsupported value of aPreferedAccidentalMethod:pamChords"));
  EXPECT_EQ(key.GetCustomAccidentalAbsolute(63), -1);  // unchanged

  // Notes written against the preferred spelling become custom entries.
  tKey flat(0);
  flat.ResetCustomAccidentals(pamAllFlat, 60);
  tNoteList voice;
  auto dSharp = NoteWith(63, 1);
  flat.CalculateAccidental(dSharp.get(), false);
  ASSERT_EQ(dSharp->AbsoluteAccidental().Code(), -1);
  voice.Add(dSharp.release());
  voice.Add(NoteWith(70, 6).release());  // B flat, as preferred
  flat.CalculateAccidentals(&voice);
  flat.DetectAndSetCustomAccidentals(&voice);
  flat.SetPreferedAccidentalMethod(pamCustom);
  EXPECT_EQ(flat.GetPreferredAccidental(63), -1);
  EXPECT_EQ(flat.GetPreferredAccidental(70), 1);
}

TEST(Key, StepInput)
{
  tKey cMajor(0);
  const tBasicNote eFlat = cMajor.CalculateToneFromKeyboard(2, 1);
  EXPECT_EQ(eFlat.Tone, 63);
  EXPECT_EQ(eFlat.Accidental, 1);
  const tBasicNote belowC = cMajor.CalculateToneFromKeyboard(-1, 0);
  EXPECT_EQ(belowC.Tone, 59);
  EXPECT_EQ(belowC.Accidental, 0);

  // Without an accidental a black key moves to a white one: up in a flat key, down in a sharp
  // key.
  tKey dFlat(-5);
  dFlat.SetStepImiditone(61);
  const tBasicNote up = dFlat.CalculateToneFromKeyboard(0, tAccidental::cNoSign);
  EXPECT_EQ(up.Tone, 62);
  EXPECT_EQ(up.Accidental, 0);
  tKey dMajor(2);
  dMajor.SetStepImiditone(62);
  const tBasicNote down = dMajor.CalculateToneFromKeyboard(2, tAccidental::cNoSign);
  EXPECT_EQ(down.Tone, 65);
  EXPECT_EQ(down.Accidental, 0);
  // The code applies to the key's step tone, F sharp here.
  const tBasicNote fSharp = dMajor.CalculateToneFromKeyboard(2, 0);
  EXPECT_EQ(fSharp.Tone, 66);
  EXPECT_EQ(fSharp.Accidental, -1);
  const tBasicNote fDoubleSharp = dMajor.CalculateToneFromKeyboard(2, -1);
  EXPECT_EQ(fDoubleSharp.Tone, 67);
  EXPECT_EQ(fDoubleSharp.Accidental, -2);
}

TEST(Key, DegreesAndRelativeTones)
{
  auto aMinor = KeyWithRoot(0, roMinor, 57);
  auto e = NoteWith(64, -1);
  aMinor->CalculateScaleDegree(e.get());
  EXPECT_EQ(e->ScaleDegree(), 4);
  EXPECT_EQ(aMinor->GetScaleDegree(60), 2);
  EXPECT_EQ(aMinor->GetRelativeNote(69), 0);
  EXPECT_EQ(aMinor->GetRelativeNote(55), 10);
  aMinor->SetTwoOctaveNumbering(true);
  EXPECT_EQ(aMinor->GetRelativeNote(76), 19);

  tKey dMajor(2);
  EXPECT_EQ(dMajor.GetScaleDegree(66), 2);
  EXPECT_EQ(dMajor.GetScaleDegree(61), 6);  // spelled with sharps in a sharp key: C sharp
  dMajor.SetChordRootMidiTone(62);
  EXPECT_EQ(dMajor.GetRelativeChordNote(69), 7);
  EXPECT_EQ(dMajor.GetRelativeChordNote(76), 2);
  dMajor.SetTwoOctaveNumbering(true);
  EXPECT_EQ(dMajor.GetRelativeChordNote(76), 14);

  EXPECT_EQ(tKey::CalcAccidentalValue(61, 60), -1);
  EXPECT_EQ(tKey::CalcAccidentalValue(61, 62), 1);
  EXPECT_EQ(tKey::CalcAccidentalValue(66, 60), 6);
}

TEST(Key, AssignResetAndAdjust)
{
  auto source = KeyWithRoot(-2, roMinor, 55);
  tKey copy(0);
  copy.Assign(source.get());
  EXPECT_EQ(copy.Signature(), -2);
  EXPECT_EQ(copy.ScaleRootRelTone(), 9);
  EXPECT_EQ(copy.ScaleRootMidiTone(), 55);
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Signature(), -2);

  source->Reset();
  EXPECT_EQ(source->Signature(), 0);
  EXPECT_EQ(source->ScaleRootMidiTone(), -1);

  // The key becomes the major key of (key root - relative tone - offset): F for an offset of -5.
  tKey key(0);
  key.AdjustKeyToRoot(-5);
  EXPECT_EQ(key.Signature(), -1);

  EXPECT_EQ(tKey::GetKeySignatureName(-6), "Gb");
  EXPECT_EQ(tKey::GetKeySignatureName(0), "C");
  EXPECT_EQ(tKey(6).GetKeySignatureName(), "F#");
}
