#include "sound/uAudioDevices.h"

#include "sound/uAlsaMessages.h"

#include <portaudio.h>

#include <atomic>
#include <mutex>

void tAudioDeviceApi::AddDeviceChangeCallback(tAudioDeviceChangeProc, tAudioDeviceChangeProc) {}

bool tAudioDeviceApi::IsDefaultOutputBluetooth()
{
  return false;
}

namespace {
std::mutex gPaMutex;
int gPaUsers = 0;
std::atomic<uint64_t> gPaInitializations{0};
std::atomic<uint64_t> gPaDeviceListReads{0};
}  // namespace

tPortAudioSession::tPortAudioSession()
{
  std::lock_guard lock(gPaMutex);
  if (gPaUsers == 0) {
    // Initialising probes every device; the ALSA library's complaints about missing ones are not
    // for the terminal.
    const tAlsaMessagesAside aside;
    gPaInitializations.fetch_add(1, std::memory_order_relaxed);
    if (Pa_Initialize() != paNoError)
      return;
  }
  ++gPaUsers;
  fOk = true;
}

tPortAudioSession::~tPortAudioSession()
{
  if (!fOk)
    return;
  std::lock_guard lock(gPaMutex);
  if (--gPaUsers == 0) {
    const tAlsaMessagesAside aside;
    Pa_Terminate();
  }
}

uint64_t PaInitializeCount()
{
  return gPaInitializations.load(std::memory_order_relaxed);
}

uint64_t PaListDevicesCount()
{
  return gPaDeviceListReads.load(std::memory_order_relaxed);
}

std::vector<tPaDeviceEntry> PaListDevices(bool aInput, int aSampleRate)
{
  gPaDeviceListReads.fetch_add(1, std::memory_order_relaxed);
  const tAlsaMessagesAside aside;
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
