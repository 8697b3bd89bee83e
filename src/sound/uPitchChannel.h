#pragma once
// The pitch-analysis channel: six calls that turn steps of float samples into a frequency, a
// log power and a confidence per step. A channel keeps the last "buffer size" samples (the
// analysis window) and moves it by one step per call, so a window longer than a step spans
// earlier steps.
//
// How a result relates to the audio:
//   - Frequency: the fundamental in Hz of the older half of the window (the periodicity search
//     compares that half with the samples one period later); 0 when the window is not clearly
//     periodic (confidence below cPitchChannelConfidenceGate when the gate is asked for), or
//     lies outside 40 Hz to 2.5 kHz. The periodicity search is aubio's "yinfast"; when the
//     window repeats as well after a half or a third of the period it found, that shorter
//     period is taken (notes that start sometimes read an octave or a twelfth too low).
//   - The moment the result describes lies PitchChannelDelaySamples() before the end of the
//     last step fed in.
//   - LogPower: 10·log10 of the mean square of the older half of the window (full scale = 1),
//     plus 40; digital silence gives -80. So 0 is a level of -40 dB below full scale.
//   - Confidence: 0 to 1, how periodic the window is (1 - the normalised difference at the
//     chosen period).

#include <cstdint>

struct tBelvoroChannel;

inline constexpr float cPitchChannelConfidenceGate = 0.6f;
inline constexpr double cPitchChannelMinFrequency = 40.0;
inline constexpr double cPitchChannelMaxFrequency = 2500.0;
// How well the window must repeat after a half or a third of the period found for that shorter
// period to be taken instead (normalised squared difference).
inline constexpr double cPitchChannelShorterPeriodLimit = 0.2;
// The offset that makes the trigger levels of the pitch detector (on above -5, off below -25)
// mean -45 dB and -65 dB below full scale.
inline constexpr double cPitchChannelLogPowerOffset = 40.0;

// A new channel for windows of aBufferSize samples moved by aStepSize samples. aGate: report 0 Hz
// for steps whose confidence is below the gate. aReserved must be -1. nullptr for sizes outside
// 64..16384, a step outside 1..aBufferSize or a rate that is not positive.
tBelvoroChannel* NewBelvoroChannel(int32_t aBufferSize, int32_t aStepSize, double aSampleRate, bool aGate,
                                   int32_t aReserved);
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
