/*
 * Replaces the capture back-end so a test can see which device was opened and push buffers itself.
 * Open stores the callback, Start sets fStarted, and Reset and Close clear it. Deliver calls the
 * callback on the test's own thread, and only while the back-end is started.
 */
#pragma once
// A capture back-end that the test drives: buffers are delivered on the test's thread.

#include "sound/uAudioInput.h"

class tFakeWaveIn final : public tWaveInBackend
{
public:
  tAudioDeviceInfoList Devices() override { return fDevices; }
  bool Open(uint32_t aDeviceID, int, int, tBufferProc aOnBuffer, QString&) override
  {
    fOpen = true;
    fOpenedID = aDeviceID;
    fOnBuffer = std::move(aOnBuffer);
    return true;
  }
  bool Start(QString&) override { return fStarted = true; }
  void Reset() override { fStarted = false; }
  void Close() override { fOpen = fStarted = false; }

  void Deliver(const tRecBuf& aBuffer)
  {
    if (fStarted)
      fOnBuffer(aBuffer.data(), static_cast<int>(aBuffer.size()));
  }

  tAudioDeviceInfoList fDevices{{"Mic A", 0}, {"Mic B", 1}};
  bool fOpen = false;
  bool fStarted = false;
  uint32_t fOpenedID = 99;
  tBufferProc fOnBuffer;
};
