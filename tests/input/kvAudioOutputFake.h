#pragma once
// A wave output without a device: the real playlist and mixer, no render thread. Tests read
// what is playing from its playlist and render it by hand.

#include "sound/uAudioOutput.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

class tPlaylistOnlyOutput final : public tAudioOutputApi
{
public:
  bool StartAudio() override { return true; }
  void StopAudio() override {}
  bool IsOutputBluetooth() override { return false; }
  tAudioDeviceInfoList GetDeviceList() override { return {}; }
};

// A 16-bit mono WAV file of aSamples samples of aValue at 44 100 Hz.
inline bool WriteWaveFile(const QString& aPath, int aSamples, int16_t aValue)
{
  auto le = [](QByteArray& aBytes, uint32_t aValue, int aSize) {
    for (int i = 0; i < aSize; ++i)
      aBytes.append(char((aValue >> (8 * i)) & 0xFF));
  };
  QByteArray data;
  for (int i = 0; i < aSamples; ++i)
    le(data, uint16_t(aValue), 2);
  QByteArray bytes("RIFF");
  le(bytes, uint32_t(36 + data.size()), 4);
  bytes += "WAVEfmt ";
  le(bytes, 16, 4);
  le(bytes, 1, 2);      // PCM
  le(bytes, 1, 2);      // mono
  le(bytes, 44100, 4);  // sample rate
  le(bytes, 88200, 4);  // bytes per second
  le(bytes, 2, 2);      // block align
  le(bytes, 16, 2);     // bits
  bytes += "data";
  le(bytes, uint32_t(data.size()), 4);
  bytes += data;
  QFile file(aPath);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
