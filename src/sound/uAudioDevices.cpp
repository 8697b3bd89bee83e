#include "sound/uAudioDevices.h"

#include <portaudio.h>

#include <mutex>

void tAudioDeviceApi::AddDeviceChangeCallback(tAudioDeviceChangeProc, tAudioDeviceChangeProc) {}

bool tAudioDeviceApi::IsDefaultOutputBluetooth()
{
  return false;
}

namespace {
std::mutex gPaMutex;
int gPaUsers = 0;
}  // namespace

tPortAudioSession::tPortAudioSession()
{
  std::lock_guard lock(gPaMutex);
  if (gPaUsers == 0 && Pa_Initialize() != paNoError)
    return;
  ++gPaUsers;
  fOk = true;
}

tPortAudioSession::~tPortAudioSession()
{
  if (!fOk)
    return;
  std::lock_guard lock(gPaMutex);
  if (--gPaUsers == 0)
    Pa_Terminate();
}

std::vector<tPaDeviceEntry> PaListDevices(bool aInput, int aSampleRate)
{
  const tPortAudioSession session;
  std::vector<tPaDeviceEntry> result;
  if (!session.IsOk())
    return result;
  std::lock_guard lock(gPaMutex);
  const int count = Pa_GetDeviceCount();
  const PaDeviceIndex preferred = aInput ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
  for (int index = 0; index < count; ++index) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    if (!info)
      continue;
    const int channels = aInput ? info->maxInputChannels : info->maxOutputChannels;
    if (channels < 1)
      continue;
    tPaDeviceEntry entry;
    entry.Name = QString::fromUtf8(info->name);
    entry.Index = index;
    PaStreamParameters parameters{};
    parameters.device = index;
    parameters.channelCount = aInput ? 1 : 2;
    parameters.sampleFormat = paInt16;
    parameters.suggestedLatency = aInput ? info->defaultLowInputLatency : info->defaultLowOutputLatency;
    entry.Usable = channels >= parameters.channelCount &&
                   Pa_IsFormatSupported(aInput ? &parameters : nullptr, aInput ? nullptr : &parameters, aSampleRate) ==
                       paFormatIsSupported;
    // The system's default device comes first: it is the one taken when the user chose none.
    if (index == preferred)
      result.insert(result.begin(), entry);
    else
      result.push_back(entry);
  }
  return result;
}
