#include "sound/uAudioDevices.h"

#include "sound/uAlsaMessages.h"
#include "sound/uJackClient.h"
#include "sound/uMidiSystem.h"

#include <portaudio.h>

#include <QLatin1String>

#include <atomic>
#include <memory>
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
// PortAudio's own JACK client while it is initialised with one (it cannot be handed to the
// client owner: see sound/uJackClient.h).
std::unique_ptr<tJackLibraryClient> gPaJack;
}  // namespace

tPortAudioSession::tPortAudioSession()
{
  std::lock_guard lock(gPaMutex);
  if (gPaUsers == 0) {
    // Initialising probes every device; the ALSA library's complaints about missing ones are not
    // for the terminal.
    const tAlsaMessagesAside aside;
    const tJackLibraryGuard jack;
    if (!jack.MayOpen())
      return;
    gPaInitializations.fetch_add(1, std::memory_order_relaxed);
    if (Pa_Initialize() != paNoError)
      return;
    if (Pa_HostApiTypeIdToHostApiIndex(paJACK) >= 0)
      gPaJack = std::make_unique<tJackLibraryClient>();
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
    const tJackLibraryGuard jack;
    Pa_Terminate();
    gPaJack.reset();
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
  const PaHostApiIndex jack = Pa_HostApiTypeIdToHostApiIndex(paJACK);
  // The devices of a JACK server that has ended are gone, though PortAudio still lists them until
  // it is initialised again.
  const bool jackGone = gPaJack && gPaJack->ServerGone();
  for (int index = 0; index < count; ++index) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    if (!info)
      continue;
    // A JACK server's clients are recorded from by the program's own capture (PortAudio's JACK
    // streams cannot be stopped after their server ended); the program's own clients (the
    // synthesiser's output) are no devices to play to.
    if (jack >= 0 && info->hostApi == jack &&
        (aInput || jackGone || QLatin1String(info->name).startsWith(QLatin1String(tRtMidiSystem::cClientName))))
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
