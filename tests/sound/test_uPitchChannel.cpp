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
// (the end of the buffer plus the input latency the stamps allow for); aRule: a voicing decision
// in place of the channel's own; aRoomRules False: the channel's own decision without its room
// rules.
std::vector<tHeard> Listen(const tSungTake& aTake, const tPitchVoicingRule& aRule = {}, bool aRoomRules = true)
{
  tBelvoroPitchDetect detect;
  detect.SetVoicingRule(aRule);
  detect.SetRoomRules(aRoomRules);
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

// The voicing decision the channel's rules replaced: aubio's confidence alone.
bool ConfidenceAlone(const tPitchChannelStep& aStep)
{
  return aStep.fConfidence >= cPitchChannelConfidenceGate;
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
  const std::vector<tHeard> gateOnly = Listen(take, ConfidenceAlone);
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
  // Where the voice is silent the room rings on at the sung pitch, as periodic as the note itself,
  // and the channel's other rules hear much of it as a tone. Its room rules are made to take that
  // away: on the same take they must leave at most half of the samples between the notes that the
  // channel without them hears as a tone, while the voice is still heard wherever it sings (a
  // tone the room starts must not swallow the note sung after it). The goal for every sung take,
  // measured by bench_pitch on its sets, is a tone in under 3 % of the samples between the notes;
  // in reverberant rooms the channel does not reach it yet (docs/BENCHMARKS.md), so it is not
  // asserted here.
  struct tCase
  {
    const char* fName;
    uint32_t fSeed;
    bool fFemale;
    double fRoomSeconds;
  };
  const tCase cases[] = {{"female voice, 0.35 s room", 16, true, 0.35},
                         {"male voice, 0.6 s room", 2126, false, 0.6},
                         {"male voice, 0.6 s room, other melody", 126, false, 0.6}};
  for (const tCase& room : cases) {
    SCOPED_TRACE(room.fName);
    const tSungTake take = ReverberantMelody(room.fSeed, room.fFemale, room.fRoomSeconds);
    ASSERT_TRUE(take.fError.isEmpty()) << take.fError.toStdString();
    // Samples between the notes heard as a tone, and sung samples heard, by one decision.
    struct tCount
    {
      int fSilent = 0, fRinging = 0, fVoiced = 0, fHeardVoiced = 0;
    };
    const auto count = [&take](const std::vector<tHeard>& aHeard) {
      tCount result;
      for (const tHeard& sample : aHeard) {
        if (take.HertzAt(sample.fSeconds) > 0.0) {
          ++result.fVoiced;
          result.fHeardVoiced += sample.fTone;
        } else if (take.UnvoicedAround(sample.fSeconds, 0.012)) {
          ++result.fSilent;
          result.fRinging += sample.fTone;
        }
      }
      return result;
    };
    const tCount confidence = count(Listen(take, ConfidenceAlone));
    const tCount withoutRoom = count(Listen(take, {}, false));
    const tCount now = count(Listen(take));
    for (const tCount* listened : {&confidence, &withoutRoom, &now})
      ASSERT_GT(listened->fSilent, 300);
    // The take is a fair trial: aubio's confidence alone, and the channel without its room rules,
    // hear the room between the notes.
    EXPECT_GT(confidence.fRinging * 100, confidence.fSilent * 3) << confidence.fRinging << " of " << confidence.fSilent;
    EXPECT_GT(withoutRoom.fRinging * 100, withoutRoom.fSilent * 3)
        << withoutRoom.fRinging << " of " << withoutRoom.fSilent;
    // The stamps follow the pitch found, so the decisions judge nearly the same samples: their
    // shares are compared.
    EXPECT_LE(now.fRinging * withoutRoom.fSilent * 2, withoutRoom.fRinging * now.fSilent)
        << now.fRinging << " of " << now.fSilent << " samples between the notes are a tone, " << withoutRoom.fRinging
        << " of " << withoutRoom.fSilent << " without the room rules";
    // And fewer than aubio's confidence alone, the decision the channel's rules replaced.
    EXPECT_LE(now.fRinging * confidence.fSilent, confidence.fRinging * now.fSilent)
        << now.fRinging << " of " << now.fSilent << " with the channel's rules, " << confidence.fRinging << " of "
        << confidence.fSilent << " with aubio's confidence alone";
    EXPECT_GE(now.fHeardVoiced * 100, now.fVoiced * 99)
        << now.fHeardVoiced << " of " << now.fVoiced << " sung samples are a tone";
  }
}
