#pragma once
// Diatonic arithmetic: counting in steps of the white keys (C D E F G A B) instead of
// semitones. All tones are MIDI tones; the functions have no state.

#include "theory/uNote.h"

class tDiatonic
{
public:
  // The tone's pitch class is a white key.
  static bool IsDiatonicMidiTone(int aMidiTone);
  // Staff steps from one tone to the other, negative downwards (black keys count as the
  // white key below them).
  static int DiatonicDistance(int aFromMidi, int aToMidi);
  // The white-key tone aAddDiatonic steps above (below when negative) aFromMidi.
  static int MidiAddDiatonic(int aFromMidi, int aAddDiatonic);
  // The step 0..6 of a tone counted from the mode's root step.
  static int NoteToStep(int aMidiNote, tScaleMode aScale, bool aUseSharps);
  // NoteToStep of a tone given relative to the mode's root.
  static int RelativeNoteToStep(int aRelativeNote, tScaleMode aScale, bool aUseSharps);
  // 0 for a white key; for a black key +1 with sharps, else -1.
  static int NoteToAccidental(int aMidiNote, bool aUseSharps);
  // The mode's root within the octave: 0, 2, 4, 5, 7, 9, 11; 12 for roUnknown.
  static int ScaleModeToMidiTone(tScaleMode aScaleMode);
  // Pitch class of the tonic of a key signature (sharps positive, flats negative) in a mode.
  static int KeyToMidiTone(int aKey, tScaleMode aScaleMode);
};
