#pragma once
// The two detectors that turn recording buffers into answers: claps and taps as sudden rises of
// energy in a mid-frequency band (tAudioRhythmDetect), and sung pitches through the
// pitch-analysis channel (tAudioPitchDetect, tBelvoroPitchDetect).

#include "foundation/uBasicDef.h"
#include "sound/uAudioDef_Params.h"
#include "sound/uPitchChannel.h"

#include <QString>

#include <array>
#include <atomic>
#include <complex>
#include <cstdint>
#include <memory>
#include <mutex>

// ---------------------------------------------------------------------------------------------
// Claps

class tAudioRhythmDetect
{
public:
  static constexpr std::array<int32_t, 7> cDetectEdge = {2800, 1400, 700, 360, 180, 60, 20};

  tAudioRhythmDetect();

  int32_t ClapSensitivity() const { return fClapSensitivity.load(); }
  // Kept within 0..6; the detection edge follows from it.
  void SetClapSensitivity(int32_t aValue);
  int32_t MinDetectEdge() const { return fMinDetectEdge.load(); }

  void StartStream();
  void StopStream() {}
  // Analyses one recording buffer whose time stamp is aTimestamp (ms), in eight sections of 256
  // samples; each clap found is sent with SendClap.
  void Findclap(const tRecBuf& aRecBuf, int32_t aTimestamp);
  // Queues OnClapDetected1 and then OnClapDetected2 (each when assigned) to the main thread.
  void SendClap(int32_t aTimeStamp);

  // The level of one 256-sample section (exposed for the calibration and the tests).
  int32_t SectionLevel(const int16_t* aSection);

  tIntegerNotifyEvent fOnClapDetected1;
  tIntegerNotifyEvent fOnClapDetected2;

private:
  bool fNewClapsAllowed = true;
  std::atomic<int32_t> fMinDetectEdge{700};  // set on the main thread, read on the audio thread
  std::array<std::complex<double>, 256> fFFTbuffer{};
  std::array<double, 129> fSpectrum{};
  int32_t fBuffersBelowSquelch = 0;
  int32_t fMinRecordedSum = 65535;
  std::atomic<int32_t> fClapSensitivity{2};
  // Expires with the detector: queued clap calls check it first.
  std::shared_ptr<int> fAlive = std::make_shared<int>(0);
};

// ---------------------------------------------------------------------------------------------
// Pitch

class tAudioPitchDetect
{
public:
  tAudioPitchDetect() = default;
  virtual ~tAudioPitchDetect() = default;
  tAudioPitchDetect(const tAudioPitchDetect&) = delete;
  tAudioPitchDetect& operator=(const tAudioPitchDetect&) = delete;

  // Slots in order.
  virtual void SetLowRangeDetection(bool aValue) { fLowRangeDetection = aValue; }
  virtual void SetRealTimeDetection(bool aValue) { fRealTime = aValue; }
  virtual void InitAudio() = 0;
  virtual void StartStream();
  virtual void StopStream() {}
  // Turns one recording buffer, time-stamped aTimeStamp (ms), into pitch samples (emptied first);
  // True when samples were produced.
  virtual bool GetMidiTone(const tRecBuf& aRecBuf, int32_t aTimeStamp, tArrayOfPitchData& aPitchDataBuffer) = 0;
  virtual QString GetDebugInfo() { return {}; }

  bool LowRangeDetection() const { return fLowRangeDetection; }
  bool RealTimeDetection() const { return fRealTime; }
  float ConcertPitch() const { return fConcertPitch; }
  void SetConcertPitch(float aValue) { fConcertPitch = aValue; }
  bool NoteIsOn() const { return fNoteIsOn; }

  int32_t FreqToMidi(float aFrequency, int32_t& aCents) const;
  float MidiToFreq(int32_t aMiditone) const;
  void ResetTrigger() { fNoteIsOn = false; }
  // The note trigger after one analysed step: a sounding note stays on while the power is above
  // -25 and a pitch is found; a new note starts above -5 with a pitch.
  void UpdateTrigger(double aLogPower, double aFrequency);

protected:
  bool fLowRangeDetection = false;
  bool fRealTime = false;
  float fConcertPitch = 440.0f;
  bool fNoteIsOn = false;
  int32_t fNextHistoryBuffer = 0;
  std::array<double, 4> fToneHistory{};
};

class tBelvoroPitchDetect : public tAudioPitchDetect
{
public:
  tBelvoroPitchDetect() = default;
  ~tBelvoroPitchDetect() override;

  void SetLowRangeDetection(bool aValue) override;
  void SetRealTimeDetection(bool aValue) override;
  void InitAudio() override;
  void StartStream() override;
  void StopStream() override;
  bool GetMidiTone(const tRecBuf& aRecBuf, int32_t aTimeStamp, tArrayOfPitchData& aPitchDataBuffer) override;
  QString GetDebugInfo() override;

  int32_t ProcessBufferSize() const { return fBufferSize; }
  void SetProcessBufferSize(int32_t aValue);
  int32_t SubBufferSize() const { return fSubBufferSize; }
  bool HasChannel();
  // The channels made from now on (the one in use is made again) decide with aRule in place of
  // their own; an empty rule gives them their own decision again.
  void SetVoicingRule(tPitchVoicingRule aRule);
  // The channels made from now on (the one in use is made again) decide without their room rules
  // when False (see NewBelvoroChannel).
  void SetRoomRules(bool aValue);

  // One pitch sample from the four slow-detection values (Hz, 0 = no note): their mean when at
  // least two are above 0 and all of those lie within one semitone, else Tone -1.
  void AverageHistory(const std::array<double, 4>& aHistory, tPitchData& aPitchData) const;

private:
  void NewChannel();
  void FreeChannel();
  void ProcessChannel(const float* aData, double* aFrequency, double* aLogPower, float* aConfidence);

  int32_t fBufferSize = 0;
  int32_t fSubBufferSize = 0;
  void* fBelvoroObject = nullptr;
  tBelvoroChannel* fBelvoroChannelObject = nullptr;
  tPitchVoicingRule fVoicingRule;
  bool fRoomRules = true;
  std::recursive_mutex fCriticalSection;
  int32_t fDebugStep = 0;
  int32_t fDebugProcessCount = -1;
};
