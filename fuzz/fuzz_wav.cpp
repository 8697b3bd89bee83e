// WAV sounds: the first byte chooses how the rest is read (even: a WAV file, odd: raw floats);
// the sound is then mixed, mono or stereo, as the wave output would play it.
#include "kvFuzzSupport.h"

#include "sound/uAudioOutput.h"

#include <QBuffer>

namespace {

class tFuzzOutput final : public tAudioOutputApi
{
public:
  bool StartAudio() override { return true; }
  void StopAudio() override {}
  bool IsOutputBluetooth() override { return false; }
  tAudioDeviceInfoList GetDeviceList() override { return {}; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize < 1)
    return 0;
  QByteArray bytes = FuzzBytes(aData + 1, aSize - 1);
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  static tFuzzOutput output;
  const bool raw = aData[0] & 1;
  const auto entry = raw ? output.PlayRawStream(stream, true) : output.PlayStream(stream, true);
  int16_t mix[2 * 256];
  output.RenderAudio(mix, 256, 2);
  output.Stop(entry);
  return 0;
}
