/*
 * Records mono 16-bit audio through PortAudio or, for a JACK server's clients, through a JACK
 * client of the program's own, and hands each filled buffer to clap or pitch detection. A backend
 * buffer of cRecBufSampleCount samples reaches WaveInCallback, which copies it into the current
 * recording buffer; ProcessCallback then time-stamps it, analyses it or posts it to the main
 * thread, updates the peak meter and moves on to the next of four buffers. tAudioInputApi keeps
 * the device list and the selected device and runs the start sequence, tAudioInputWin binds it to
 * a backend, and tAudioInputProcess adds the detectors. Results and meter levels reach the main
 * thread only through queued calls that are dropped once the owner is gone.
 */
#include "sound/uAudioInput.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uMainThread.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uWINutils.h"
#include "sound/uAudioDef.h"
#include "sound/uAudioDevices.h"
#include "sound/uJackClient.h"
#include "sound/uMidiSystem.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRegularExpression>
#include <QStringList>

#include <jack/jack.h>

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <thread>

// The caller's index of the running recording; set only when a start succeeds, and reset to 0 by
// StopAudioRecording and by every CloseDevice.
int32_t gWaveInIndex = 0;
// Without it StartAudioRecording returns false and StopAudioRecording only resets the index.
std::unique_ptr<tAudioInputProcess> gAudioInput;

namespace {

// Atomic because ApplicationCallback reads it on the audio thread while the main thread may set
// it.
std::atomic<tOSMessageHandler*> gAudioInMessageHandler{nullptr};

// Runs aProc on the main thread later, unless the object that aAlive belongs to is gone by then.
void QueueToMain(const std::shared_ptr<int>& aAlive, std::function<void()> aProc)
{
  // Only a weak reference travels with the call, so the queue never keeps the owner's token alive;
  // once the owner has dropped its token, lock fails and aProc is skipped.
  std::weak_ptr<int> alive = aAlive;
  RunOnMainThread([alive, proc = std::move(aProc)] {
    if (alive.lock())
      proc();
  });
}

// The user is told 100 ms later, so the message never interrupts the caller's own step: in the
// program's own message box over its window once the user interface has installed it, else in an
// information box.
void ShowLater(int aText, int aDetail)
{
  if (!gShowCustomMessageBox) {
    OSShowMessage(tOSMessageType::omtAlert, 3, gProgStr.Lines(aText), gProgStr.Lines(aDetail));
    return;
  }
  tDelayProcThread::Create(100, [text = gProgStr.Lines(aText), detail = gProgStr.Lines(aDetail)] {
    // Tested again when the delay ends, so a box that was removed in the meantime is not called.
    if (gShowCustomMessageBox)
      gShowCustomMessageBox(text, detail, {gProgStr.Lines(90)}, [](int) {});
  });
}

// ---------------------------------------------------------------------------------------------
// JACK capture on a client of the program's own (PortAudio's JACK streams cannot be stopped once
// their server has ended: the capture of a JACK server's client is ours)

class tJackCapture
{
public:
  ~tJackCapture()
  {
    // Closed first: no cycle runs after this.
    fClient.reset();
  }

  // Opens a client under the program's own name, registers one input port "in" with Process as its
  // callback, activates the client, and then connects the first audio output port of aOtherClient
  // to it. On failure aErrorText says which step failed: no server, another rate, the port or the
  // callback, or no output port to connect.
  bool Open(const QString& aOtherClient, int aSampleRate, int aFrames, tWaveInBackend::tBufferProc aOnBuffer,
            QString& aErrorText)
  {
    fOnBuffer = std::move(aOnBuffer);
    // Process hands the buffer over only when it is full, so every handed buffer has exactly
    // aFrames samples, whatever the server's period: 2048 frames with a period of 256 gives one
    // buffer every 8 cycles. A value below 1 is taken as 1.
    fBuffer.assign(size_t(std::max(aFrames, 1)), 0);
    fClient = tJackClient::Open(tRtMidiSystem::cClientName);
    if (!fClient) {
      aErrorText = QStringLiteral("no JACK server");
      return false;
    }
    bool ok = false;
    fClient->Use([&](jack_client_t* aClient) {
      // The lambda returns early here, so ok stays false and the error text set here is kept
      // below.
      if (int(jack_get_sample_rate(aClient)) != aSampleRate) {
        aErrorText = QStringLiteral("the JACK server runs at another sample rate");
        return;
      }
      fPort = jack_port_register(aClient, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
      ok = fPort && jack_set_process_callback(aClient, &tJackCapture::Process, this) == 0;
    });
    // An error text set inside the lambda is kept; only a failure without one gets the general
    // text.
    if (!ok || !fClient->Activate()) {
      if (aErrorText.isEmpty())
        aErrorText = QStringLiteral("the JACK client could not be started");
      return false;
    }
    fClient->Use([&](jack_client_t* aClient) {
      ok = false;
      // The escaped name is anchored at the start and followed by the colon, so "system" matches
      // "system:capture_1" but not "system2:capture_1".
      const QByteArray pattern = "^" + QRegularExpression::escape(aOtherClient).toUtf8() + ":";
      const char** ports = jack_get_ports(aClient, pattern.constData(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
      // Only the first matching port is connected: the capture is mono.
      if (ports && ports[0])
        ok = jack_connect(aClient, ports[0], jack_port_name(fPort)) == 0;
      jack_free(ports);
    });
    if (!ok)
      aErrorText = QStringLiteral("no such device");
    return ok;
  }

  // Cycles already run once the client is active; until this is set Process drops their samples.
  void Start() { fStarted.store(true); }

  void Stop()
  {
    fStarted.store(false);
    // A cycle that saw the capture started ends before this returns.
    while (fInCycle.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

private:
  // Runs on the JACK thread. fInCycle is raised for the whole cycle so that Stop can wait for it.
  static int Process(jack_nframes_t aFrames, void* aSelf)
  {
    const tJackCallbackScope scope;
    auto* self = static_cast<tJackCapture*>(aSelf);
    self->fInCycle.store(true);
    if (self->fStarted.load()) {
      const auto* samples = static_cast<const float*>(jack_port_get_buffer(self->fPort, aFrames));
      for (jack_nframes_t i = 0; i < aFrames; ++i) {
        // Clamped before scaling so out-of-range floats cannot overflow int16: 1.0 gives 32767,
        // -1.0 gives -32767, 0.25 gives 8192.
        const float sample = std::clamp(samples[i], -1.0f, 1.0f);
        self->fBuffer[self->fFilled++] = int16_t(std::lrint(sample * 32767.0f));
        // fFilled carries over between cycles, so a buffer may be completed in a later cycle than
        // the one that started it.
        if (self->fFilled == self->fBuffer.size()) {
          self->fFilled = 0;
          if (self->fOnBuffer)
            self->fOnBuffer(self->fBuffer.data(), int(self->fBuffer.size()));
        }
      }
    }
    self->fInCycle.store(false);
    return 0;
  }

  // Destroying it ends the callbacks, so the destructor resets it before the other members go.
  std::unique_ptr<tJackClient> fClient;
  jack_port_t* fPort = nullptr;
  tWaveInBackend::tBufferProc fOnBuffer;
  // The buffer being filled: handed over whole.
  std::vector<int16_t> fBuffer;
  // Samples already in fBuffer; it goes back to 0 each time the buffer is handed over.
  size_t fFilled = 0;
  // Set by Start, cleared by Stop; read on the JACK thread.
  std::atomic<bool> fStarted{false};
  // True while Process runs; Stop waits for it to go false.
  std::atomic<bool> fInCycle{false};
};

// ---------------------------------------------------------------------------------------------
// PortAudio capture

class tPaWaveIn final : public tWaveInBackend
{
public:
  // Closing first stops the stream and the JACK cycles before the members they use are destroyed.
  ~tPaWaveIn() override { Close(); }

  // PortAudio's input devices carry their PortAudio index as ID and come first, usable or not; the
  // JACK clients follow with ids from cJackDeviceBase.
  tAudioDeviceInfoList Devices() override
  {
    tAudioDeviceInfoList result;
    for (const auto& device : PaListDevices(true, tAudioDef::SampleRate()))
      result.push_back({device.Name, static_cast<uint32_t>(device.Index)});
    // Open resolves JACK ids against this stored list, so an id stays valid only until the next
    // call changes the list.
    fJackClients = JackAudioClients(true, tAudioDef::SampleRate());
    for (qsizetype i = 0; i < fJackClients.size(); ++i)
      result.push_back({fJackClients[i], cJackDeviceBase + uint32_t(i)});
    return result;
  }

  // Any earlier stream is closed first. Ids at or above cJackDeviceBase name a JACK client:
  // 0x10001 is the second one Devices listed. Any other id is a PortAudio device index, opened
  // under a session that keeps PortAudio initialised while the stream is open.
  bool Open(uint32_t aDeviceID, int aSampleRate, int aFrames, tBufferProc aOnBuffer, QString& aErrorText) override
  {
    Close();
    if (aDeviceID >= cJackDeviceBase) {
      const qsizetype index = qsizetype(aDeviceID - cJackDeviceBase);
      if (index >= fJackClients.size()) {
        aErrorText = QStringLiteral("no such device");
        return false;
      }
      fJack = std::make_unique<tJackCapture>();
      if (!fJack->Open(fJackClients[index], aSampleRate, aFrames, std::move(aOnBuffer), aErrorText)) {
        fJack.reset();
        return false;
      }
      return true;
    }
    fSession = std::make_unique<tPortAudioSession>();
    // A failed session or an unknown index both end as "no such device".
    const PaDeviceInfo* info = fSession->IsOk() ? Pa_GetDeviceInfo(static_cast<PaDeviceIndex>(aDeviceID)) : nullptr;
    if (!info) {
      aErrorText = QStringLiteral("no such device");
      fSession.reset();
      return false;
    }
    fOnBuffer = std::move(aOnBuffer);
    PaStreamParameters parameters{};
    parameters.device = static_cast<PaDeviceIndex>(aDeviceID);
    parameters.channelCount = 1;
    parameters.sampleFormat = paInt16;
    // Bounded: devices without real buffers (plugins) report huge defaults.
    parameters.suggestedLatency = std::min(info->defaultHighInputLatency, 0.2);
    // Mono 16-bit input only, with aFrames frames per callback so each callback fills one
    // recording buffer.
    const PaError error = Pa_OpenStream(&fStream, &parameters, nullptr, aSampleRate,
                                        static_cast<unsigned long>(aFrames), paClipOff, &tPaWaveIn::Callback, this);
    if (error != paNoError) {
      aErrorText = QString::fromUtf8(Pa_GetErrorText(error));
      // Cleared so that Start reports paBadStreamPtr and Close skips the stream.
      fStream = nullptr;
      fSession.reset();
      return false;
    }
    return true;
  }

  // A JACK capture only starts passing samples on; a PortAudio stream is started, and without a
  // stream the start fails with paBadStreamPtr.
  bool Start(QString& aErrorText) override
  {
    if (fJack) {
      fJack->Start();
      return true;
    }
    const PaError error = fStream ? Pa_StartStream(fStream) : paBadStreamPtr;
    if (error != paNoError)
      aErrorText = QString::fromUtf8(Pa_GetErrorText(error));
    return error == paNoError;
  }

  // Stops without closing, so Start can resume the same stream. Pa_IsStreamStopped gives 0 only
  // for a running stream; 1 or an error code leaves it alone.
  void Reset() override
  {
    if (fJack)
      fJack->Stop();
    if (fStream && Pa_IsStreamStopped(fStream) == 0)
      Pa_StopStream(fStream);
  }

  // The stream is aborted, dropping pending buffers, and closed before the session goes, so
  // PortAudio is never terminated under an open stream.
  void Close() override
  {
    fJack.reset();
    if (fStream) {
      Pa_AbortStream(fStream);
      Pa_CloseStream(fStream);
      fStream = nullptr;
    }
    fSession.reset();
  }

private:
  // Runs on PortAudio's audio thread; a call without input or frames is skipped, and the stream
  // always continues.
  static int Callback(const void* aInput, void*, unsigned long aFrames, const PaStreamCallbackTimeInfo*,
                      PaStreamCallbackFlags, void* aUserData)
  {
    auto* self = static_cast<tPaWaveIn*>(aUserData);
    if (aInput && aFrames > 0 && self->fOnBuffer)
      self->fOnBuffer(static_cast<const int16_t*>(aInput), static_cast<int>(aFrames));
    return paContinue;
  }

  std::unique_ptr<tPortAudioSession> fSession;
  PaStream* fStream = nullptr;
  tBufferProc fOnBuffer;
  // The JACK clients Devices listed last (their ids follow cJackDeviceBase), and the capture of
  // one of them.
  QStringList fJackClients;
  std::unique_ptr<tJackCapture> fJack;
};

}  // namespace

// The backend used when tAudioInputWin is given none.
std::unique_ptr<tWaveInBackend> NewPortAudioWaveIn()
{
  return std::make_unique<tPaWaveIn>();
}

// The handler receives the messages ApplicationCallback posts from the audio thread; null stops
// the posting.
void SetAudioInputMessageHandler(tOSMessageHandler* aHandler)
{
  gAudioInMessageHandler = aHandler;
}

bool StartAudioRecording(int32_t aIndex, tAudioProcessingType aAudioProcessingType)
{
  // A recording already running is not stopped first.
  if (!gAudioInput || !gAudioInput->Start(aAudioProcessingType, false))
    return false;
  gWaveInIndex = aIndex;
  return true;
}

void StopAudioRecording()
{
  if (gAudioInput && gAudioInput->IsRecording())
    gAudioInput->Stop();
  gWaveInIndex = 0;
}

// ---------------------------------------------------------------------------------------------
// tAudioInputApi

tAudioInputApi::tAudioInputApi() = default;

tAudioInputApi::~tAudioInputApi() = default;

// The order matters: the device list must exist, audio is initialised once, a device is chosen
// only when none is, and the processing type is set before the stream starts, since
// SetProcessingType requires that no recording runs. An empty list is reported with texts 227 and
// 228, any other failure with 225 and 226.
bool tAudioInputApi::Start(tAudioProcessingType aAudioProcessingType, bool aStopIfNeeded)
{
  if (aStopIfNeeded && IsRecording())
    Stop();
  ReadDeviceListIfMissing();
  if (fDeviceList.empty()) {
    ShowLater(227, 228);
    return false;
  }
  if (!fAudioInited)
    InitAudio();
  if (fAudioInited && !fDeviceIsOpen) {
    if (fDeviceName.isEmpty())
      SelectDevice(fUserChosenDeviceName);
    OpenDevice();
  }
  if (fAudioInited && fDeviceIsOpen) {
    SetProcessingType(aAudioProcessingType);
    StartStream();
  }
  const bool result = fAudioInited && fDeviceIsOpen && IsRecording();
  if (!result)
    ShowLater(225, 226);
  return result;
}

void tAudioInputApi::Stop()
{
  if (IsRecording())
    StopStream();
}

// Read once; later changes come in only through UpdateDevices.
void tAudioInputApi::ReadDeviceListIfMissing()
{
  if (fDeviceListRead)
    return;
  fDeviceList = GetDeviceList();
  fDeviceListRead = true;
}

void tAudioInputApi::ListDevices(QStringList& aList)
{
  aList.clear();
  ReadDeviceListIfMissing();
  for (const auto& device : fDeviceList)
    aList.append(device.Name);
}

// Gives an empty record when no listed device has aName, which SetDevice treats as no device.
tAudioDeviceInfo tAudioInputApi::DeviceByName(const QString& aName)
{
  kvAssert(fDeviceListRead, QStringLiteral("_WARNINTERNAL_tAudioInputApi.DeviceByName: fDeviceList not assigned"));
  for (const auto& device : fDeviceList)
    if (device.Name == aName)
      return device;
  return {};
}

// The user's choice, or the first listed device, is selected only on first use.
QString tAudioInputApi::DeviceName()
{
  if (fDeviceName.isEmpty())
    SelectDevice(fUserChosenDeviceName);
  return fDeviceName;
}

// With no device selected yet the choice only takes effect on the next selection.
void tAudioInputApi::SetUserChosenDeviceName(const QString& aValue)
{
  fUserChosenDeviceName = aValue;
  if (!fDeviceName.isEmpty() && fDeviceName != aValue)
    SelectDevice(aValue);
}

// Compared by name only: the same name with another ID changes nothing. An empty name leaves the
// device closed and the ID unchanged.
void tAudioInputApi::SetDevice(const tAudioDeviceInfo& aDevice)
{
  if (aDevice.Name == fDeviceName)
    return;
  // Taken before CloseDevice, which stops the recording and zeroes gWaveInIndex, so a running
  // recording can be started again on the new device.
  const tAudioInputState state{gWaveInIndex, IsRecording(), ProcessingType()};
  CloseDevice();
  fDeviceName = aDevice.Name;
  if (!fDeviceName.isEmpty()) {
    fDeviceID = aDevice.ID;
    if (state.IsRecording)
      StartAudioRecording(state.WaveInIndex, state.ProcessingType);
  }
}

// Tries aName first and then falls back to the first listed device. Example: with "Mic" selected
// and aName "USB" unlisted, DeviceByName gives an empty record, SetDevice closes "Mic" and clears
// the name, and the first listed device is selected.
void tAudioInputApi::SelectDevice(const QString& aName)
{
  ReadDeviceListIfMissing();
  if (!aName.isEmpty() && (fDeviceName.isEmpty() || aName != fDeviceName))
    SetDevice(DeviceByName(aName));
  const bool listed = std::any_of(fDeviceList.begin(), fDeviceList.end(),
                                  [&](const tAudioDeviceInfo& aDevice) { return aDevice.Name == fDeviceName; });
  if (!fDeviceName.isEmpty() && listed)
    return;
  SetDevice(fDeviceList.empty() ? tAudioDeviceInfo{} : fDeviceList.front());
}

// Only names in their order are compared; a list with the same names but other IDs counts as
// unchanged. The user's choice wins when listed, else the current device is kept if it is still
// listed.
bool tAudioInputApi::UpdateDevices()
{
  const tAudioDeviceInfoList list = GetDeviceList();
  bool changed = !fDeviceListRead || list.size() != fDeviceList.size();
  for (size_t i = 0; !changed && i < list.size(); ++i)
    changed = list[i].Name != fDeviceList[i].Name;
  if (!changed)
    return false;
  fDeviceList = list;
  fDeviceListRead = true;
  if (fDeviceList.empty()) {
    SetDevice({});
  } else {
    const bool userChoiceListed =
        std::any_of(fDeviceList.begin(), fDeviceList.end(),
                    [&](const tAudioDeviceInfo& aDevice) { return aDevice.Name == fUserChosenDeviceName; });
    SelectDevice(userChoiceListed ? fUserChosenDeviceName : fDeviceName);
  }
  return true;
}

void tAudioInputApi::DoDevicesChanged(tSender)
{
  if (UpdateDevices() && fOnDevicesChanged)
    fOnDevicesChanged(this);
}

// A zero average makes ProcessCallback start the time stamps from the first buffer's tick.
void tAudioInputApi::StartStream()
{
  fStopIt = false;
  fAvgTimeStamp = 0.0;
}

// -100 is the level BufferLevelDB gives for silence, so the meter reads empty.
void tAudioInputApi::StopStream()
{
  fStopIt = true;
  fIsRecording = false;
  SetPeakValue(-100);
}

void tAudioInputApi::NextRecordingBuffer()
{
  // Masked to two bits: 0, 1, 2, 3, 0, and so on.
  fRecordingBuf = (fRecordingBuf.load() + 1) & 3;
}

void tAudioInputApi::SetProcessingType(tAudioProcessingType aValue)
{
  kvAssert(!IsRecording(), QStringLiteral("_WARNINTERNAL_tAudioInputApi.SetProcessingType: Do not set audio "
                                          "processing type while recording"));
  fProcessingType = aValue;
}

void tAudioInputApi::CloseDevice()
{
  // Only the shared index is reset here; derived classes close the device itself.
  gWaveInIndex = 0;
}

void tAudioInputApi::ApplicationCallback(int aMessageID, int aData1, intptr_t aData2)
{
  if (tOSMessageHandler* handler = gAudioInMessageHandler.load())
    handler->PostMessage(aMessageID, aData1, aData2);
}

// Where the OS needs an explicit request, an undecided or denied state goes to RequestPermission,
// which then owns the completion. Otherwise recording starts unless permission was denied, and
// aCompletedEvent gets the state either way.
void tAudioInputApi::StartAudioCheckPermission(tAudioProcessingType aProcessingType,
                                               tRequestPermissionCompletedEvent aCompletedEvent)
{
  const tAudioInputPermission state = GetPermissionState();
  if (fOSRequiresManualPermissionRequest &&
      (state == tAudioInputPermission::aipDidNotAskYet || state == tAudioInputPermission::aipDenied)) {
    RequestPermission(aProcessingType, aCompletedEvent);
    return;
  }
  if (state != tAudioInputPermission::aipDenied)
    Start(aProcessingType, false);
  if (aCompletedEvent)
    aCompletedEvent(this, state);
}

QString tAudioInputApi::GetNoMicPermissionStr(bool aCallerIsPreferences)
{
  // Text 5605 for the preferences, 5604 elsewhere.
  return gProgStr.Lines(aCallerIsPreferences ? 5605 : 5604);
}

void tAudioInputApi::CheckNotifyRecordingPermission(tSender)
{
  const tAudioInputPermission state = GetPermissionState();
  if (state == tAudioInputPermission::aipDidNotAskYet || state == tAudioInputPermission::aipDenied)
    OSShowMessageHint(tOSMessageType::omtGeneral, GetNoMicPermissionStr(false), {});
}

void tAudioInputApi::SetPeakValue(int32_t aValue)
{
  // Stored atomically; the queued call reads the latest value when it runs, so several queued
  // calls show the newest level.
  fPeakmeterDB = aValue;
  if (!fOnPeakMeter1 && !fOnPeakMeter2)
    return;
  QueueToMain(fAlive, [this] {
    const int32_t level = fPeakmeterDB.load();
    // Names the handler that was running when an exception arrived; it appears in the message
    // together with the level.
    const char* failing = "OnPeakMeter1:";
    try {
      if (fOnPeakMeter1)
        fOnPeakMeter1(this, level);
      failing = "OnPeakMeter2:";
      if (fOnPeakMeter2)
        fOnPeakMeter2(this, level);
    } catch (const std::exception& e) {
      Stop();
      OSShowException(
          tOSMessageType::omtException,
          QStringLiteral("tAudioInputApi.SetPeakValue: ") + QString::fromUtf8(failing) + QString::number(level), e);
    }
  });
}

// ---------------------------------------------------------------------------------------------
// tAudioInputWin

tAudioInputWin::tAudioInputWin(std::unique_ptr<tWaveInBackend> aBackend)
    : fBackend(aBackend ? std::move(aBackend) : NewPortAudioWaveIn())
{
  // Both handlers capture this; the destructor clears them so the monitor never calls into a
  // destroyed object.
  if (gWindowsWndMsg) {
    gWindowsWndMsg->fOnAudioInputDeviceChange = [this](tSender aSender) { DoDevicesChanged(aSender); };
    gWindowsWndMsg->fOnAudioInputDeviceRemoved = [this](tSender aSender, const QString& aText) {
      DoDeviceRemoved(aSender, aText);
    };
  }
}

tAudioInputWin::~tAudioInputWin()
{
  if (gWindowsWndMsg) {
    gWindowsWndMsg->fOnAudioInputDeviceChange = nullptr;
    gWindowsWndMsg->fOnAudioInputDeviceRemoved = nullptr;
  }
  // Qualified so this class's close runs, stopping the recording and closing the backend before
  // the members go.
  tAudioInputWin::CloseDevice();
}

void tAudioInputWin::InitAudio()
{
  fRecBuf = {};
  fAudioInited = true;
}

// Frames of cRecBufSampleCount make each backend buffer fill exactly one recording buffer.
bool tAudioInputWin::OpenDevice()
{
  if (fDeviceIsOpen)
    CloseDevice();
  QString error;
  const bool result = fBackend->Open(
      fDeviceID, tAudioDef::SampleRate(), cRecBufSampleCount,
      [this](const int16_t* aSamples, int aCount) { WaveInCallback(aSamples, aCount); }, error);
  if (!result)
    OSShowMessageHint(tOSMessageType::_omtAlertDebug,
                      OSFormat(QStringLiteral("tAudioInputWin.OpenDevice: waveInOpen failed. result:%d :"), {1}),
                      error);
  fDeviceIsOpen = result;
  return result;
}

// An exception gives an empty list, which makes Start report that there is no device.
tAudioDeviceInfoList tAudioInputWin::GetDeviceList()
{
  try {
    return fBackend->Devices();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tAudioInputWin.GetDeviceList"), e);
    return {};
  }
}

bool tAudioInputWin::UpdateDevices()
{
  const bool result = tAudioInputApi::UpdateDevices();
  // Restarts the recording that DoDeviceRemoved interrupted, after the list has been read and a
  // device selected again; the state is then cleared so this happens only once.
  if (fStateBeforeTempClose.IsRecording)
    StartAudioRecording(fStateBeforeTempClose.WaveInIndex, fStateBeforeTempClose.ProcessingType);
  fStateBeforeTempClose = {};
  return result;
}

// Remembers whether a recording was running, and its index and type, then closes the device; the
// next device change reopens it through UpdateDevices.
void tAudioInputWin::DoDeviceRemoved(tSender, const QString&)
{
  fStateBeforeTempClose = {};
  fStateBeforeTempClose.IsRecording = IsRecording();
  if (fDeviceIsOpen) {
    if (IsRecording()) {
      fStateBeforeTempClose.WaveInIndex = gWaveInIndex;
      fStateBeforeTempClose.ProcessingType = ProcessingType();
    }
    CloseDevice();
  }
}

void tAudioInputWin::StartStream()
{
  tAudioInputApi::StartStream();
  if (!fDeviceIsOpen) {
    kvWarnInternal(QStringLiteral("tAudioInputWin.StartStream: fDeviceIsOpen:false"));
    return;
  }
  // A second start while recording leaves the backend alone.
  if (IsRecording())
    return;
  QString error;
  const bool started = fBackend->Start(error);
  if (!started)
    OSShowMessageHint(tOSMessageType::_omtAlertDebug, QStringLiteral("tAudioInputWin.StartStream: waveInStart failed"),
                      error);
  fIsRecording = started;
}

void tAudioInputWin::StopStream()
{
  tAudioInputApi::StopStream();
  // The base has set fStopIt, so no new callback touches the buffers; waiting for one already
  // running keeps the backend reset from cutting into it.
  while (fInProcessCallback.load())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  fBackend->Reset();
}

void tAudioInputWin::NextRecordingBuffer()
{
  // The stream hands every buffer over as it is filled; there is nothing to queue again.
  tAudioInputApi::NextRecordingBuffer();
}

// Recording is stopped before the backend is closed so no callback runs against a closed device.
void tAudioInputWin::CloseDevice()
{
  if (IsRecording())
    Stop();
  if (fDeviceIsOpen) {
    fBackend->Close();
    fDeviceIsOpen = false;
  }
  tAudioInputApi::CloseDevice();
}

// Copies at most cRecBufSampleCount samples into the current recording buffer and pads a short one
// with zeros: 1500 samples leave 548 zeros. fInProcessCallback marks the call for StopStream.
void tAudioInputWin::WaveInCallback(const int16_t* aSamples, int aCount)
{
  fInProcessCallback = true;
  if (!fStopIt.load() && IsRecording()) {
    tRecBuf& buffer = fRecBuf[static_cast<size_t>(fRecordingBuf.load())];
    const int count = std::min(aCount, cRecBufSampleCount);
    std::copy(aSamples, aSamples + count, buffer.begin());
    std::fill(buffer.begin() + count, buffer.end(), int16_t{0});
  }
  ProcessCallback();
  fInProcessCallback = false;
}

// ---------------------------------------------------------------------------------------------
// tAudioInputProcess

tAudioInputProcess::tAudioInputProcess(std::unique_ptr<tWaveInBackend> aBackend)
    : tAudioInputWin(std::move(aBackend)), PitchDetect(std::make_unique<tBelvoroPitchDetect>()),
      RhythmDetect(std::make_unique<tAudioRhythmDetect>())
{}

tAudioInputProcess::~tAudioInputProcess()
{
  // The stream must not reach the detectors while they go.
  tAudioInputWin::CloseDevice();
}

// The pitch detector is ready before the base marks audio as initialised.
void tAudioInputProcess::InitAudio()
{
  PitchDetect->InitAudio();
  tAudioInputWin::InitAudio();
}

void tAudioInputProcess::StartStream()
{
  tAudioInputWin::StartStream();
  RhythmDetect->StartStream();
  PitchDetect->StartStream();
}

void tAudioInputProcess::StopStream()
{
  tAudioInputWin::StopStream();
  RhythmDetect->StopStream();
  PitchDetect->StopStream();
}

void tAudioInputProcess::SetProcessingType(tAudioProcessingType aValue)
{
  tAudioInputWin::SetProcessingType(aValue);
  // Only aptPitchRealTime turns real-time detection on; every other type turns it off.
  PitchDetect->SetRealTimeDetection(aValue == tAudioProcessingType::aptPitchRealTime);
}

// The sum of squares over all 2048 samples is divided by 1024, so a buffer held at 32767 gives
// about +3 dB and one held at 3277 about -17 dB; an all-zero buffer gives -100.
int32_t tAudioInputProcess::BufferLevelDB(const tRecBuf& aRecBuf)
{
  double sum = 0.0;
  for (const int16_t sample : aRecBuf)
    sum += static_cast<double>(sample) * sample;
  if (sum == 0.0)
    return -100;
  return static_cast<int32_t>(std::nearbyint(20.0 * std::log10(std::sqrt(sum / 1024.0) / 32767.0)));
}

// Copies the buffer into the oldest of the posted slots, overwriting it, so the main thread can
// read it after the recording buffer has been refilled.
void tAudioInputProcess::KeepPostedBuffer(int32_t aIndex, int32_t aTimeStamp)
{
  std::lock_guard lock(fPostedMutex);
  tPostedBuffer& slot = fPosted[fNextPosted];
  fNextPosted = (fNextPosted + 1) % fPosted.size();
  slot.fIndex = aIndex;
  slot.fTimeStamp = aTimeStamp;
  slot.fSamples = fRecBuf[static_cast<size_t>(aIndex)];
}

// The main-thread half of the posted route: the slot must match both the buffer index and the time
// stamp, so a slot already overwritten, or already taken, gives false. Taken slots get index -1,
// and the analysis runs outside the lock.
bool tAudioInputProcess::GetMidiTone(int aData1, intptr_t aData2, tArrayOfPitchData& aPitchDataBuffer)
{
  aPitchDataBuffer.clear();
  tRecBuf samples;
  {
    std::lock_guard lock(fPostedMutex);
    const auto it = std::find_if(fPosted.begin(), fPosted.end(), [&](const tPostedBuffer& aSlot) {
      return aSlot.fIndex == aData1 && aSlot.fTimeStamp == static_cast<int32_t>(aData2);
    });
    if (it == fPosted.end())
      return false;
    samples = it->fSamples;
    it->fIndex = -1;
  }
  return PitchDetect->GetMidiTone(samples, static_cast<int32_t>(aData2), aPitchDataBuffer);
}

bool tAudioInputProcess::ProcessCallback()
{
  if (fStopIt.load() || !IsRecording())
    return false;
  try {
    const uint32_t now = OSTickCount();
    const tSampleRateParameters& parameters = GetSampleRateParameters();
    double average = fAvgTimeStamp.load();
    // Below 1 only right after StartStream reset it: the first buffer takes the current tick.
    if (average < 1.0)
      average = now;
    else
      average = (average + parameters.BufferLength) * 0.8 + now * 0.2;
    fAvgTimeStamp = average;
    const auto timeStamp = static_cast<int32_t>(std::nearbyint(average));
    const int32_t index = fRecordingBuf.load();
    const tRecBuf& buffer = fRecBuf[static_cast<size_t>(index)];

    switch (ProcessingType()) {
      case tAudioProcessingType::aptPitchRealTime:
      case tAudioProcessingType::aptPitchSlow:
        // Without a pitch handler the buffer goes to the main thread by message; with one it is
        // analysed here on the audio thread and only the samples are queued.
        if (!fOnPitchData) {
          // The main thread reads a copy: the buffer itself is filled again while it waits.
          KeepPostedBuffer(index, timeStamp);
          ApplicationCallback(cWaveSoundMessage, index, timeStamp);
        } else {
          tArrayOfPitchData samples;
          if (PitchDetect->GetMidiTone(buffer, timeStamp, samples))
            QueueToMain(fAlive, [this, samples = std::move(samples)] {
              try {
                if (fOnPitchData)
                  fOnPitchData(this, samples);
              } catch (const std::exception& e) {
                Stop();
                OSShowException(
                    tOSMessageType::omtException,
                    QStringLiteral("Recording stopped due to an error!\ntAudioInputProcess.ProcessCallback: "
                                   "Error calling OnPitchData"),
                    e);
              }
            });
        }
        break;
      case tAudioProcessingType::aptClaps: RhythmDetect->Findclap(buffer, timeStamp); break;
      case tAudioProcessingType::aptNone: break;
    }
    // The meter falls by at most 2 dB per buffer: from -10, a buffer at -40 shows -12.
    SetPeakValue(std::max(BufferLevelDB(buffer), fPeakmeterDB.load() - 2));
    // Advanced only after analysis, so the next callback fills the following buffer.
    NextRecordingBuffer();
  } catch (const std::exception& e) {
    // Further callbacks return at once; the recording is not otherwise stopped here.
    fStopIt = true;
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("Recording stopped due to an error!\ntAudioInputProcess.ProcessCallback:") +
                        PitchDetect->GetDebugInfo(),
                    e);
  }
  // False only when stopped or not recording; a caught exception still returns true.
  return true;
}
