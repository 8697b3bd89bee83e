#include "sound/uAudioDevices.h"

#include "sound/uAlsaMessages.h"
#include "sound/uJackClient.h"
#include "sound/uMidiSystem.h"

#include <jack/jack.h>
#include <pa_jack.h>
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

// PortAudio's JACK host API is of no use to the program (its devices are never listed), and a
// JACK client PortAudio held while its server ended would keep every other client from opening
// until PortAudio terminated, which an open stream prevents. So PortAudio is given a client name
// that PortAudio accepts and the JACK library refuses (longer than a client name may be): its
// JACK host API then finds no server, and PortAudio holds no JACK client. Should a library ever
// accept the name, PortAudio's client is registered as before (tJackLibraryClient).
void KeepPortAudioOffJack()
{
  static const QByteArray refusedName(jack_client_name_size(), 'k');
  PaJack_SetClientName(refusedName.constData());
}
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
    KeepPortAudioOffJack();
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
    {
      const tAlsaMessagesAside aside;
      const tJackLibraryGuard jack;
      Pa_Terminate();
    }
    // Its own client's close may wait for the thread that heard its server end, which is never
    // done under the guard (other threads' opens answer meanwhile; they open nothing while the
    // library's client is held and its server has gone).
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
  for (int index = 0; index < count; ++index) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    if (!info)
      continue;
    // A JACK server's clients are played to and recorded from by clients of the program's own.
    if (jack >= 0 && info->hostApi == jack)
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

QStringList JackAudioClients(bool aOutputs, int aSampleRate)
{
  QStringList clients;
  const auto probe = tJackClient::Open(QByteArray(tRtMidiSystem::cClientName) + "Probe");
  if (!probe)
    return clients;
  probe->Use([&](jack_client_t* aClient) {
    // The program plays and records at its own rate only: a server at another rate has no device
    // that could open.
    if (int(jack_get_sample_rate(aClient)) != aSampleRate)
      return;
    const char** ports =
        jack_get_ports(aClient, nullptr, JACK_DEFAULT_AUDIO_TYPE, aOutputs ? JackPortIsOutput : JackPortIsInput);
    for (const char** port = ports; port && *port; ++port) {
      const QString client = QString::fromUtf8(*port).section(QLatin1Char(':'), 0, 0);
      if (!client.startsWith(QLatin1String(tRtMidiSystem::cClientName)) && !clients.contains(client))
        clients << client;
    }
    jack_free(ports);
  });
  return clients;
}
