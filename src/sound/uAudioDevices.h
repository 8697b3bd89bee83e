#pragma once
// Device questions of the audio layer, and the one PortAudio session the wave output and the
// microphone input share.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

using tAudioDeviceChangeProc = std::function<void()>;

class tAudioDeviceApi
{
public:
  virtual ~tAudioDeviceApi() = default;
  virtual void AddDeviceChangeCallback(tAudioDeviceChangeProc aOnDeviceChangeInput,
                                       tAudioDeviceChangeProc aOnDeviceChangeOutput);
  virtual bool IsDefaultOutputBluetooth();
};

// Device changes arrive through the device monitor (tWindowsWndMsg), so registering does
// nothing here; no output is taken for a Bluetooth one.
class tAudioDevice : public tAudioDeviceApi
{
public:
  bool IsDefaultOutputBluetooth() override { return false; }
};

// ---------------------------------------------------------------------------------------------
// PortAudio

// Holds PortAudio initialised while it lives; the first holder initialises it, the last one
// terminates it. Streams hold one while they are open.
class tPortAudioSession
{
public:
  tPortAudioSession();
  ~tPortAudioSession();
  tPortAudioSession(const tPortAudioSession&) = delete;
  tPortAudioSession& operator=(const tPortAudioSession&) = delete;

  bool IsOk() const { return fOk; }

private:
  bool fOk = false;
};

struct tPaDeviceEntry
{
  QString Name;
  int Index = -1;       // PortAudio's device index
  bool Usable = false;  // supports the format asked for
};

// The devices with input (aInput) or output channels: the system's default device first, then
// the others in PortAudio's order. An output device is
// usable when it plays 16-bit stereo at aSampleRate, an input device when it records 16-bit
// mono at it. While no stream is open the list is read from a fresh session, so devices that
// came or went since are seen.
// The ALSA library's messages are set aside meanwhile (sound/uAlsaMessages.h). PortAudio's JACK
// devices are never listed: its JACK streams cannot be stopped once their server has ended (a
// stop or a blocking write waits for a cycle that never comes), so the wave input and output
// reach a JACK server's clients through clients of the program's own (JackAudioClients).
std::vector<tPaDeviceEntry> PaListDevices(bool aInput, int aSampleRate);

// A JACK server's clients as wave devices, as PortAudio would list them: the clients with audio
// outputs (aOutputs: to record from) or with audio inputs (to play to), never the program's own,
// in the server's port order. Their device ids are cJackDeviceBase + the index in this list.
// Empty when no server answers, or when it runs at another rate than aSampleRate (the program's,
// which is fixed: its streams open at no other rate).
constexpr uint32_t cJackDeviceBase = 0x10000;
QStringList JackAudioClients(bool aOutputs, int aSampleRate);

// How often PortAudio was initialised, and its device list read, since the process started
// (diagnostics: a program at rest does neither).
uint64_t PaInitializeCount();
uint64_t PaListDevicesCount();
