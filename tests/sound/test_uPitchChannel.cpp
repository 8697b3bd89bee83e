// The voicing decision of the pitch channel on short sung phrases: breaths, unvoiced consonants,
// whispered note ends, a fan humming in the room and a reverberant room ringing on after each note
// give no tone between the notes, and the notes themselves are heard.

#include "kvSungMaterial.h"
#include "sound/uAudioAnalysis.h"
#include "sound/uAudioDef_Params.h"
#include "sound/uPitchChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct tHeard
{
  double fSeconds;  // the moment of audio the sample describes
  double fHertz;
  bool fTone;  // trigger open and a tone found: what the exercises take as sung
};

// Real-time detection over the whole take, buffer by buffer, stamped as the input stamps them
// (the end of the buffer plus the input latency the stamps allow for).
std::vector<tHeard> Listen(const tSungTake& aTake)
{
  tBelvoroPitchDetect detect;
  detect.InitAudio();
  detect.SetRealTimeDetection(true);
  detect.StartStream();
  const int32_t latency = GetSampleRateParameters().SubBufferLength;
  std::vector<tHeard> heard;
  tArrayOfPitchData samples;
  for (size_t b = 0; (b + 1) * cRecBufSampleCount <= aTake.fSamples.size(); ++b) {
    tRecBuf buffer{};
    for (size_t i = 0; i < buffer.size(); ++i)
      buffer[i] = static_cast<int16_t>(
          std::lround(std::clamp(aTake.fSamples[b * cRecBufSampleCount + i] * 32768.0f, -32768.0f, 32767.0f)));
    const auto end = static_cast<int32_t>(std::lround((b + 1) * cRecBufSampleCount * 1000.0 / aTake.fRate));
    detect.GetMidiTone(buffer, end + latency, samples);
    for (const tPitchData& sample : samples)
      heard.push_back({sample.Timestamp / 1000.0, sample.Frequency, sample.TriggerIsOpen && sample.Tone > 0});
  }
  return heard;
}

// Four notes of a male voice: "saa" and "shaa" end on a breath (the vowel whispered), breaths
// before the second to fourth, "taa" scoops in with vibrato, "haa" starts breathy; a fan hums at
// 120 Hz under pink room noise.
tSungTake Phrase()
{
  std::vector<tSungPhraseNote> notes(4);
  notes[0].fSyllable = "saa", notes[0].fHertz = 196.0, notes[0].fSeconds = 0.5, notes[0].fGapBefore = 0.3;
  notes[0].fBreathyRelease = true;
  notes[1].fSyllable = "shaa", notes[1].fHertz = 220.0, notes[1].fSeconds = 0.45, notes[1].fGapBefore = 0.45;
  notes[1].fBreathBefore = true, notes[1].fBreathyRelease = true;
  notes[2].fSyllable = "taa", notes[2].fHertz = 246.9, notes[2].fSeconds = 0.5, notes[2].fGapBefore = 0.4;
  notes[2].fBreathBefore = true, notes[2].fScoopCents = 80.0, notes[2].fVibratoCents = 30.0;
  notes[3].fSyllable = "haa", notes[3].fHertz = 220.0, notes[3].fSeconds = 0.6, notes[3].fGapBefore = 0.45;
  notes[3].fBreathBefore = true, notes[3].fVibratoCents = 30.0, notes[3].fDroop = true;
  notes[3].fBreathyRelease = true;
  tSungTakeOptions options;
  options.fRoomNoiseDbfs = -56.0;
  options.fHumDbfs = -50.0;
  return MakeSungTake(notes, options);
}

// A melody of 24 notes (scoops, vibrato, breaths, whispered note ends, unvoiced consonants) in a
// reverberant room of aRoomSeconds, the reverberation 16 dB below the direct sound, under pink room
// noise; a female voice from A3 to F5 or a male one from A2 to E4.
tSungTake ReverberantMelody(uint32_t aSeed, bool aFemale, double aRoomSeconds)
{
  tSungMelodyOptions melody;
  melody.fSeed = aSeed;
  melody.fLowTone = aFemale ? 57 : 45;
  melody.fHighTone = aFemale ? 77 : 64;
  tSungTakeOptions options;
  options.fSeed = aSeed;
  if (aFemale)
    options.fVoice = QStringLiteral("en+f3");
  options.fRoomNoiseDbfs = -60.0;
  options.fReverbSeconds = aRoomSeconds;
  options.fReverbDb = -16.0;
  return MakeSungTake(MakeSungMelody(melody), options);
}

// Tones heard where the singer is silent, breathing or on a consonant, away from the voice by more
// than the half step a sample spans.
int StrayTones(const tSungTake& aTake, const std::vector<tHeard>& aHeard)
{
  int stray = 0;
  for (const tHeard& sample : aHeard)
    if (sample.fTone && aTake.UnvoicedAround(sample.fSeconds, 0.012)) {
      ++stray;
      ADD_FAILURE() << "a tone of " << sample.fHertz << " Hz at " << sample.fSeconds << " s";
    }
  return stray;
}

}  // namespace

TEST(tPitchChannelVoicingTest, BreathConsonantsAndRoomHumBetweenSungNotesGiveNoTone)
{
  const tSungTake take = Phrase();
  ASSERT_TRUE(take.fError.isEmpty()) << take.fError.toStdString();
  ASSERT_EQ(take.fNotes.size(), 4u);

  // The phrase is a fair trial: aubio's confidence alone hears the hum after a note as a tone.
  SetPitchVoicingRule([](const tPitchChannelStep& aStep) { return aStep.fConfidence >= cPitchChannelConfidenceGate; });
  const std::vector<tHeard> gateOnly = Listen(take);
  SetPitchVoicingRule({});
  int gateStray = 0;
  for (const tHeard& sample : gateOnly)
    gateStray += sample.fTone && take.UnvoicedAround(sample.fSeconds, 0.012);
  EXPECT_GT(gateStray, 0);

  const std::vector<tHeard> heard = Listen(take);
  EXPECT_EQ(StrayTones(take, heard), 0);
  // Every note is heard at its pitch for most of its length.
  for (const tSungNote& note : take.fNotes) {
    int inNote = 0, right = 0;
    for (const tHeard& sample : heard) {
      const double truth = take.HertzAt(sample.fSeconds);
      if (sample.fSeconds < note.fVoicedStart || sample.fSeconds >= note.fVoicedEnd || truth <= 0.0)
        continue;
      ++inNote;
      right += sample.fTone && std::abs(1200.0 * std::log2(sample.fHertz / truth)) <= 50.0;
    }
    EXPECT_GE(right, inNote * 9 / 10) << "the note \"" << note.fSyllable.toStdString() << "\" at " << note.fVoicedStart
                                      << " s: " << right << " of " << inNote;
  }
}

TEST(tPitchChannelVoicingTest, AReverberantRoomRingingOnAfterSungNotesGivesNoTone)
{
  // Where the voice is silent the room rings on at the sung pitch, as periodic as the note itself;
  // at most fMaxPerMille of those samples may be a tone, while the voice is still heard wherever it
  // sings (a tone the room starts must not swallow the note sung after it).
  struct tCase
  {
    const char* fName;
    uint32_t fSeed;
    bool fFemale;
    double fRoomSeconds;
    int fMaxPerMille;
  };
  // Female, 0.35 s: aubio's confidence alone makes about 14 % of those samples a tone, judging
  // only the steps three to six after the sound stopped 4.5 %, now 3.0 %. Male, 0.6 s: 9.0 % that
  // way, 8.6 % with the tones the room opens in a decay, now 7.1 % (seed 2126) and 13.1 % -> 9.5 %
  // (seed 126) with the tone the room opens again right after the stop at the note's pitch; a tone
  // opened by the room and kept as the room's until it closed took a whole note sung on from it
  // there (97 % of the sung samples heard).
  const tCase cases[] = {{"female voice, 0.35 s room", 16, true, 0.35, 35},
                         {"male voice, 0.6 s room", 2126, false, 0.6, 80},
                         {"male voice, 0.6 s room, other melody", 126, false, 0.6, 110}};
  for (const tCase& room : cases) {
    SCOPED_TRACE(room.fName);
    const tSungTake take = ReverberantMelody(room.fSeed, room.fFemale, room.fRoomSeconds);
    ASSERT_TRUE(take.fError.isEmpty()) << take.fError.toStdString();
    int silent = 0, ringing = 0, voiced = 0, heardVoiced = 0;
    for (const tHeard& sample : Listen(take)) {
      if (take.HertzAt(sample.fSeconds) > 0.0) {
        ++voiced;
        heardVoiced += sample.fTone;
      } else if (take.UnvoicedAround(sample.fSeconds, 0.012)) {
        ++silent;
        ringing += sample.fTone;
      }
    }
    ASSERT_GT(silent, 300);
    EXPECT_LE(ringing * 1000, silent * room.fMaxPerMille)
        << ringing << " of " << silent << " samples between the notes are a tone";
    EXPECT_GE(heardVoiced * 100, voiced * 99) << heardVoiced << " of " << voiced << " sung samples are a tone";
  }
}
