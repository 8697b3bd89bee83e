#pragma once
// The pitch-analysis channel: six calls that turn steps of float samples into a frequency, a
// log power and a confidence per step. A channel keeps the last "buffer size" samples (the
// analysis window) and moves it by one step per call, so a window longer than a step spans
// earlier steps.
//
// How a result relates to the audio:
//   - Frequency: the fundamental in Hz of the older half of the window (the periodicity search
//     compares that half with the samples one period later); 0 when it lies outside 40 Hz to
//     2.5 kHz or, when the gate is asked for, the voicing decision below finds no tone. The
//     periodicity search is aubio's "yinfast"; when the window repeats as well after a half or a
//     third of the period it found, that shorter period is taken (notes that start sometimes read
//     an octave or a twelfth too low).
//   - The voicing decision (gate) keeps a tone open from step to step, so that breath, unvoiced
//     consonants and room noise between sung notes give no tone:
//       * a tone opens when aubio's confidence reaches cPitchChannelConfidenceGate, the older half
//         stands at least cPitchChannelFloorMarginDb above the noise floor (the lowest level of the
//         last steps without a tone, cPitchChannelFloorSeconds of them), and the newer half of the
//         window goes on with the same period (normalised difference at most
//         cPitchChannelLookAheadLimit): a tone opens only where the window shows it lasting,
//         without waiting for later steps (so the latency and the time stamps stay as they were);
//       * an open tone holds while the pitch stays within cPitchChannelJumpCents of the last one
//         and the confidence is at least cPitchChannelHoldConfidence;
//       * a jump beyond that needs the opening confidence, the floor margin and a harmonic
//         spectrum (spectral flatness of the older half at most cPitchChannelJumpFlatness): the
//         whispered or breathed end of a note is noise shaped by the vowel and reads as a spurious
//         pitch near its formant.
//     * a room's reverberation rings on at the sung pitch after the voice stops, periodic enough
//       for every rule above. Where the sound stopped within a window (its newer half
//       cPitchChannelStopHalfDb or more below its older half, or one eighth of the window
//       cPitchChannelStopEighthDb or more below the eighth before it) at least
//       cPitchChannelTailAfterSteps and at most cPitchChannelTailSteps steps ago, and the older
//       half now lies cPitchChannelTailDropDb or more below the loudest step up to that stop and
//       still falls by cPitchChannelTailFallDb or more into the newer half, the step is the room's
//       tail: it is reported as no tone, while the tone stays open for the rules above. A voice
//       that still sings, however softly, holds its level or shows its own end within the window.
//       A step lies in a decay where its older half is cPitchChannelTailDropDb or more below the
//       loudest of the last 2 * cPitchChannelTailSteps + 1 steps (itself included) and the sound
//       does not stop within its window. Two more kinds of step are the room's and reported as no
//       tone (the tone stays open as above):
//       * a tone that opens in a decay falling by cPitchChannelRoomToneFallDb or more into the
//         newer half (the diffuse tail settles on some partial of the last note while it dies
//         away; a voice starting a note rises), or that opens within cPitchChannelRoomReopenSteps
//         steps after the sound stopped, at the pitch of the last tone (within
//         cPitchChannelRoomReopenCents), cPitchChannelTailDropDb or more below the loudest step
//         up to that stop and not rising into the newer half (the tail of the note just ended,
//         heard again after a step whose periodicity gave way): the whole tone, until its level
//         rises above the level it opened at;
//       * a held tone whose periodicity has weakened (confidence below
//         cPitchChannelFadingConfidence, and the newer half not going on with the period: a
//         look-ahead difference above cPitchChannelLookAheadLimit, where no tone would open) in a
//         decay still falling by cPitchChannelTailFallDb or more, while it lies
//         cPitchChannelFadingFloorDb or more above the noise floor (nearer the floor the noise
//         alone weakens the last periods of a voice): the voice has given way to breath and room.
//     aubio's own silence gate stays at digital silence: it judges the newest step, not the older
//     half a result describes, so the level is judged against the floor here instead.
//   - The moment the result describes lies PitchChannelDelaySamples() before the end of the
//     last step fed in.
//   - LogPower: 10·log10 of the mean square of the older half of the window (full scale = 1),
//     plus 40; digital silence gives -80. So 0 is a level of -40 dB below full scale.
//   - Confidence: 0 to 1, how periodic the window is (1 - the normalised difference at the
//     chosen period).

#include <cstdint>
#include <functional>

struct tBelvoroChannel;

inline constexpr float cPitchChannelConfidenceGate = 0.6f;
inline constexpr float cPitchChannelHoldConfidence = 0.5f;
inline constexpr double cPitchChannelLookAheadLimit = 0.25;
inline constexpr double cPitchChannelFloorMarginDb = 3.0;
inline constexpr double cPitchChannelFloorSeconds = 5.0;
inline constexpr double cPitchChannelJumpCents = 150.0;
inline constexpr double cPitchChannelJumpFlatness = 0.1;
inline constexpr double cPitchChannelStopHalfDb = 6.0;
inline constexpr double cPitchChannelStopEighthDb = 7.0;
inline constexpr int cPitchChannelTailAfterSteps = 3;
inline constexpr int cPitchChannelTailSteps = 6;
inline constexpr double cPitchChannelTailDropDb = 10.0;
inline constexpr double cPitchChannelTailFallDb = 1.0;
inline constexpr double cPitchChannelRoomToneFallDb = 3.0;
inline constexpr float cPitchChannelFadingConfidence = 0.65f;
inline constexpr double cPitchChannelFadingFloorDb = 10.0;
inline constexpr int cPitchChannelRoomReopenSteps = 2;
inline constexpr double cPitchChannelRoomReopenCents = 40.0;
inline constexpr double cPitchChannelMinFrequency = 40.0;
inline constexpr double cPitchChannelMaxFrequency = 2500.0;
// How well the window must repeat after a half or a third of the period found for that shorter
// period to be taken instead (normalised squared difference).
inline constexpr double cPitchChannelShorterPeriodLimit = 0.2;
// The offset that makes the trigger levels of the pitch detector (on above -5, off below -25)
// mean -45 dB and -65 dB below full scale.
inline constexpr double cPitchChannelLogPowerOffset = 40.0;

// What the voicing decision of one step starts from.
struct tPitchChannelStep
{
  double fFrequency = 0.0;  // Hz, within the range; never 0 when a rule is asked
  float fConfidence = 0.0f;
  double fLogPower = 0.0;
};
// A voicing decision in place of the channel's own: True when the step is a tone.
using tPitchVoicingRule = std::function<bool(const tPitchChannelStep&)>;

// A new channel for windows of aBufferSize samples moved by aStepSize samples. aGate: report 0 Hz
// for steps the voicing decision finds no tone in. aReserved must be -1. aRule: a decision the
// channel takes in place of its own (measurements compare decisions this way); empty: its own.
// aRoomRules False: its own decision without the room rules (the tests weigh them so); the
// decision's state is the same either way, as the room rules only report a tone they keep open
// as none. nullptr for sizes outside 64..16384, a step outside 1..aBufferSize or a rate that is
// not positive.
tBelvoroChannel* NewBelvoroChannel(int32_t aBufferSize, int32_t aStepSize, double aSampleRate, bool aGate,
                                   int32_t aReserved, tPitchVoicingRule aRule = {}, bool aRoomRules = true);
void FreeBelvoroChannel(tBelvoroChannel* aChannel);
// The analysis object inside the channel (nullptr without channel).
void* getBelvoroCoreChannel(tBelvoroChannel* aChannel);
// Analyses the next step (aStepSize floats, -1.0 to 1.0). False without channel or data.
bool processDataStepChannel(tBelvoroChannel* aChannel, const float* aData, double* aFrequency, double* aLogPower,
                            float* aConfidence);
int32_t getBufferSizeChannel(tBelvoroChannel* aChannel);
int32_t getStepSizeChannel(tBelvoroChannel* aChannel);

// Samples between the end of the last step fed in and the middle of the audio a result of that
// frequency describes (0 Hz: the middle of the older half of the window).
double PitchChannelDelaySamples(int32_t aBufferSize, double aFrequency, double aSampleRate);
