#pragma once
// Sample buffers, device records and the analysis parameters that go with the shared sample
// rate (tAudioDef::SampleRate): the types and class operations of the audio definitions that
// the wave output and the microphone input share.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Samples of a sound, one array per channel.
using tSoundBufferInt16 = std::vector<std::vector<int16_t>>;
using tFloatBuffer = std::vector<float>;

// The samples of one recording buffer (mono, signed 16-bit).
inline constexpr int cRecBufSampleCount = 2048;
using tRecBuf = std::array<int16_t, cRecBufSampleCount>;
using PRecBuf = const tRecBuf*;

// An audio device: its name and the number the audio back-end knows it by.
struct tAudioDeviceInfo
{
  QString Name;
  uint32_t ID = 0;

  bool IsEqual(const tAudioDeviceInfo& aDevice) const { return Name == aDevice.Name && ID == aDevice.ID; }
  bool IsNoDevice() const { return Name.isEmpty() && ID == 0; }
};
using tAudioDeviceInfoList = std::vector<tAudioDeviceInfo>;

// What the buffer timing and the clap analysis need to know about a sample rate.
struct tSampleRateParameters
{
  int32_t SampleRate;
  int32_t BufferLength;     // ms of one recording buffer (rounded down)
  int32_t SubBufferLength;  // half of it
  int32_t FirstIndex2Analyze;
  int32_t LastIndex2Analyze;
  float SectionFraction;
};

// Index 0: 44100 Hz, index 1: 48000 Hz.
inline constexpr std::array<tSampleRateParameters, 2> cSampleRateParameters = {{
    {44100, 46, 23, 5, 29, 1.0f / 24.0f},
    {48000, 42, 21, 5, 27, 1.0f / 22.0f},
}};

// 1 while the shared rate is 48000 Hz, else 0.
int GetSampleRateIndex();
// The row of the current rate.
const tSampleRateParameters& GetSampleRateParameters();
// The recording buffer as floats: each sample divided by 32768.
tFloatBuffer RecBufToFloatBuf(const tRecBuf& aRecBuf);
