#pragma once
// Sung-like test material for the pitch analysis, made at run time from Debian packages.
//
// espeak-ng speaks each syllable ("laa", "saa", "taa", ...) once; sox hands its samples over as
// raw 16-bit PCM. The spoken syllable is analysed in 5 ms frames (the vocal-tract filter as
// reflection coefficients, its gain, and whether the frame is voiced) and sung again through
// that filter: its voiced nucleus stretched to the note's length and excited by glottal pulses
// at a fundamental made here (the note's pitch with scoops, glides, vibrato, drift and a droop
// at the end), its unvoiced consonants (s, t, k, f, sh, h and the codas) excited by noise, and
// some notes released on a breath (the vowel whispered after the voice stops). Breaths between
// notes (the voice's "h", stretched), a room (reverberation and pink noise), the level and
// clipping are added after.
//
// So the truth is known by construction: the fundamental of every sample, and 0 wherever no
// glottal pulse was made (silence, breath, unvoiced consonants, room noise).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// One note of a phrase, as it is to be sung.
struct tSungPhraseNote
{
  QString fSyllable;        // a word espeak-ng speaks as one syllable, e.g. "saa"
  double fHertz = 220.0;    // the note's pitch
  double fSeconds = 0.5;    // length of the voiced part
  double fGapBefore = 0.3;  // s from the end of the voice of the note before (or from the start)
  bool fBreathBefore = false;
  bool fLegato = false;      // glides from the note before without a gap (fGapBefore is ignored)
  double fScoopCents = 0.0;  // starts this far below the pitch and rises into it
  double fVibratoCents = 0.0;
  double fVibratoHertz = 5.5;
  bool fDroop = false;           // the pitch sags at the end of the note
  bool fBreathyRelease = false;  // the voice stops before the breath: a whispered vowel follows
  bool fBreathyOnset = false;    // the breath starts before the voice (syllables without consonant)
};

struct tSungTakeOptions
{
  QString fVoice = QStringLiteral("en");  // espeak-ng voice
  double fVoicedDbfs = -20.0;             // RMS of the voiced parts, dB below full scale
  double fRoomNoiseDbfs = -70.0;          // RMS of the pink room noise; below -120: none
  double fHumDbfs = -200.0;               // RMS of a hum in the room (a fan); below -120: none
  double fHumHertz = 120.0;
  double fBreathDb = -20.0;     // RMS of a breath relative to the voiced level
  double fReverbSeconds = 0.0;  // the room's reverberation time (60 dB); 0: none
  double fReverbDb = -12.0;     // energy of the reverberation relative to the direct sound
  double fOverdriveDb = 0.0;    // gain before clipping at full scale (0: no clipping)
  uint32_t fSeed = 1;           // noise
};

// A random melody: aNotes notes between MIDI tones aLowTone and aHighTone moving mostly by steps,
// syllables from aSyllables, with scoops, vibrato, breaths in longer gaps and some legato.
struct tSungMelodyOptions
{
  int fNotes = 24;
  int fLowTone = 48;
  int fHighTone = 65;
  uint32_t fSeed = 1;
  double fVibratoCents = 35.0;
  double fScoopCents = 120.0;
  double fLegatoShare = 0.15;
  double fBreathShare = 0.6;  // of the gaps long enough for a breath
  double fBreathyReleaseShare = 0.35;
  double fBreathyOnsetShare = 0.5;
};

struct tSungNote
{
  double fVoicedStart = 0.0;  // s
  double fVoicedEnd = 0.0;    // s
  double fHertz = 0.0;
  bool fAfterGap = true;  // an unvoiced stretch lies before it (not sung legato)
  QString fSyllable;
};

struct tSungTake
{
  int fRate = 44100;
  std::vector<float> fSamples;  // what the microphone gives
  std::vector<float> fHertz;    // the voice's fundamental per sample; 0 where it is not voiced
  std::vector<tSungNote> fNotes;
  QString fError;  // why nothing was made (espeak-ng or sox missing or failing)

  // The fundamental at aSeconds (0: not voiced).
  double HertzAt(double aSeconds) const;
  // Whether the voice is unvoiced everywhere within aMargin seconds of aSeconds.
  bool UnvoicedAround(double aSeconds, double aMargin) const;
};

std::vector<tSungPhraseNote> MakeSungMelody(const tSungMelodyOptions& aOptions);
// The syllables of the random melodies: unvoiced and voiced onsets, some codas.
QStringList SungSyllables();
// Sings the phrase. The first voiced part starts after 0.3 s plus the first note's gap.
tSungTake MakeSungTake(const std::vector<tSungPhraseNote>& aPhrase, const tSungTakeOptions& aOptions);
