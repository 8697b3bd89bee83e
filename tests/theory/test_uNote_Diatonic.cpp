/*
 * Tests tDiatonic's mapping between MIDI tones and staff steps. Distances count white-key steps,
 * and adding steps always lands on a white key, with a black key counted from the white key below
 * it. A loop over many tones checks that adding and counting steps undo each other. Further cases
 * cover steps inside a mode with sharp or flat spelling, accidentals, mode roots and key
 * signatures.
 */
#include "theory/uNote_Diatonic.h"

#include <gtest/gtest.h>

using enum tScaleMode;

TEST(Diatonic, DistanceCountsStaffSteps)
{
  struct tCase
  {
    int From, To, Steps;
  };
  // For example, 60 to 64 is C to E, 2 steps. 61 to 62 is 1 because 61 counts as C. 0 to 127 is
  // ten octaves (70 steps) plus C to G (4), giving 74.
  const tCase cases[] = {
      {60, 64, 2}, {60, 72, 7}, {64, 60, -2}, {61, 62, 1}, {59, 60, 1}, {60, 48, -7}, {71, 72, 1}, {0, 127, 74},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(tDiatonic::DiatonicDistance(c.From, c.To), c.Steps) << c.From << " -> " << c.To;
}

TEST(Diatonic, AddingStepsLandsOnWhiteKeys)
{
  struct tCase
  {
    int From, Add, Result;
  };
  // For example, 64 - 9 goes down one octave of 7 steps to 52, then 2 more steps to 48. 5 - 3 goes
  // from F down to C at 0.
  const tCase cases[] = {
      {60, 2, 64}, {60, -1, 59}, {71, 1, 72},  {61, 1, 62},  // a black key moves from the key below
      {60, 0, 60}, {60, 7, 72},  {60, -7, 48}, {64, -9, 48}, {0, 0, 0}, {5, -3, 0},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(tDiatonic::MidiAddDiatonic(c.From, c.Add), c.Result) << c.From << " + " << c.Add;
}

TEST(Diatonic, AddingAndCountingStepsAreInverse)
{
  // Starting tones 24 to 99 with ±10 steps keep every result inside the MIDI range.
  for (int from = 24; from < 100; ++from)
    for (int add = -10; add <= 10; ++add) {
      const int to = tDiatonic::MidiAddDiatonic(from, add);
      EXPECT_TRUE(tDiatonic::IsDiatonicMidiTone(to));
      EXPECT_EQ(tDiatonic::DiatonicDistance(from, to), add) << from << " + " << add;
    }
}

TEST(Diatonic, StepsWithinModesAndSpellings)
{
  EXPECT_EQ(tDiatonic::NoteToStep(62, roMajor, false), 1);
  EXPECT_EQ(tDiatonic::NoteToStep(69, roMinor, false), 0);
  // With sharp spelling, 61 is C sharp on step 0; with flat spelling it is D flat on step 1.
  EXPECT_EQ(tDiatonic::NoteToStep(61, roMajor, true), 0);
  EXPECT_EQ(tDiatonic::NoteToStep(61, roMajor, false), 1);
  // 60 lies on the seventh step (6) of the mode whose root is 2 semitones up.
  EXPECT_EQ(tDiatonic::NoteToStep(60, roDorian, true), 6);
  EXPECT_EQ(tDiatonic::NoteToStep(64, roUnknown, true), 2);
  // Relative to the mode's root: 0 is always the first step.
  EXPECT_EQ(tDiatonic::RelativeNoteToStep(0, roPhrygian, true), 0);
  // Three semitones above the root, spelled flat, is the third step (2).
  EXPECT_EQ(tDiatonic::RelativeNoteToStep(3, roMinor, false), 2);
  // -1 wraps around to the last step (6).
  EXPECT_EQ(tDiatonic::RelativeNoteToStep(-1, roMajor, true), 6);
}

TEST(Diatonic, AccidentalsAndWhiteKeys)
{
  // The accidental is +1 when spelled sharp and -1 when spelled flat.
  EXPECT_EQ(tDiatonic::NoteToAccidental(61, true), 1);
  EXPECT_EQ(tDiatonic::NoteToAccidental(61, false), -1);
  EXPECT_EQ(tDiatonic::NoteToAccidental(60, true), 0);
  int whiteKeys = 0;
  for (int tone = 60; tone < 72; ++tone)
    whiteKeys += tDiatonic::IsDiatonicMidiTone(tone) ? 1 : 0;
  EXPECT_EQ(whiteKeys, 7);
}

TEST(Diatonic, RootsOfModesAndKeys)
{
  // The root of each of the eight mode ordinals. The last one, 12, is an octave above the first.
  const int roots[] = {0, 2, 4, 5, 7, 9, 11, 12};
  for (int mode = 0; mode < 8; ++mode)
    EXPECT_EQ(tDiatonic::ScaleModeToMidiTone(EnumFromOrd<tScaleMode>(mode)), roots[mode]);

  // The first argument counts sharps (positive) or flats (negative). The result is reduced to a
  // pitch class, so ±12 gives 0.
  EXPECT_EQ(tDiatonic::KeyToMidiTone(-1, roMinor), 2);  // D minor
  EXPECT_EQ(tDiatonic::KeyToMidiTone(2, roMajor), 2);   // D major
  EXPECT_EQ(tDiatonic::KeyToMidiTone(3, roMinor), 6);   // F sharp minor
  EXPECT_EQ(tDiatonic::KeyToMidiTone(-6, roMajor), 6);  // G flat major
  EXPECT_EQ(tDiatonic::KeyToMidiTone(0, roMixolydian), 7);
  EXPECT_EQ(tDiatonic::KeyToMidiTone(12, roMajor), 0);
  EXPECT_EQ(tDiatonic::KeyToMidiTone(-12, roMajor), 0);
}
