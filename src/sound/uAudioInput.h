#pragma once
// Microphone input: the list of input devices and the user's choice, opening a device for 16-bit
// mono at the shared sample rate, the ring of four recording buffers, start and stop, the
// processing of every filled buffer on the audio thread (claps, pitch, the level meter), and
// how results reach the main thread.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "sound/uAudioAnalysis.h"
#include "sound/uAudioDef_Params.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class tOSMessageHandler;

enum class tAudioProcessingType : uint8_t { aptNone, aptClaps, aptPitchRealTime, aptPitchSlow };
KV_ENUM_LAST(tAudioProcessingType, aptPitchSlow)

enum class tAudioInputPermission : uint8_t { aipNotSupported, aipDidNotAskYet, aipDenied, aipGranted };
KV_ENUM_LAST(tAudioInputPermission, aipGranted)

struct tAudioInputState
{
  int32_t WaveInIndex = 0;
  bool IsRecording = false;
  tAudioProcessingType ProcessingType = tAudioProcessingType::aptNone;
};

using tPitchNotifyEvent = std::function<void(tSender aSender, const tArrayOfPitchData& aPitchList)>;
using tRequestPermissionCompletedEvent = std::function<void(tSender aSender, tAudioInputPermission aPermissionState)>;

// The message that announces a filled recording buffer for pitch detection on the main thread:
// Data1 = the buffer index (0 to 3), Data2 = the buffer's time stamp in ms.
inline constexpr int cWaveSoundMessage = 1281;

// The exercise kind that started the running recording, 0 when none.
extern int32_t gWaveInIndex;

// The capture side of the platform: the device list and one stream that delivers filled
// buffers of mono 16-bit samples on the audio thread.
class tWaveInBackend
{
public:
  using tBufferProc = std::function<void(const int16_t* aSamples, int aCount)>;

  virtual ~tWaveInBackend() = default;
  virtual tAudioDeviceInfoList Devices() = 0;
  // Opens the device for 16-bit mono at aSampleRate with buffers of aFrames samples.
  virtual bool Open(uint32_t aDeviceID, int aSampleRate, int aFrames, tBufferProc aOnBuffer, QString& aErrorText) = 0;
  virtual bool Start(QString& aErrorText) = 0;
  // Stops the stream; when it returns, no buffer call runs any more.
  virtual void Reset() = 0;
  virtual void Close() = 0;
};

// Capture through PortAudio, and from the clients of a running JACK server (listed after
// PortAudio's devices, by client name) through a JACK client of the program's own.
std::unique_ptr<tWaveInBackend> NewPortAudioWaveIn();

class tAudioInputApi
{
public:
  tAudioInputApi();
  virtual ~tAudioInputApi();
  tAudioInputApi(const tAudioInputApi&) = delete;
  tAudioInputApi& operator=(const tAudioInputApi&) = delete;

  // Slots in order.
  virtual bool ProcessCallback() = 0;
  virtual void InitAudio() = 0;
  virtual bool OpenDevice() = 0;
  virtual tAudioDeviceInfoList GetDeviceList() = 0;
  virtual bool UpdateDevices();
  virtual void StartStream();
  virtual void StopStream();
  virtual void NextRecordingBuffer();
  virtual void SetProcessingType(tAudioProcessingType aValue);
  virtual void CloseDevice();
  virtual tAudioInputPermission GetPermissionState() { return tAudioInputPermission::aipNotSupported; }
  virtual void RequestPermission(tAudioProcessingType, tRequestPermissionCompletedEvent) {}

  bool Start(tAudioProcessingType aAudioProcessingType, bool aStopIfNeeded);
  void Stop();
  void ListDevices(QStringList& aList);
  tAudioDeviceInfo DeviceByName(const QString& aName);
  QString DeviceName();
  const QString& UserChosenDeviceName() const { return fUserChosenDeviceName; }
  void SetUserChosenDeviceName(const QString& aValue);
  void DoDevicesChanged(tSender aSender);
  void ApplicationCallback(int aMessageID, int aData1, intptr_t aData2);
  void StartAudioCheckPermission(tAudioProcessingType aProcessingType,
                                 tRequestPermissionCompletedEvent aCompletedEvent);
  static QString GetNoMicPermissionStr(bool aCallerIsPreferences);
  void CheckNotifyRecordingPermission(tSender aSender);
  void SetPeakValue(int32_t aValue);

  bool IsRecording() const { return fIsRecording.load(); }
  bool DeviceIsOpen() const { return fDeviceIsOpen; }
  tAudioProcessingType ProcessingType() const { return fProcessingType.load(); }
  int32_t PeakmeterDB() const { return fPeakmeterDB.load(); }
  int32_t RecordingBuf() const { return fRecordingBuf.load(); }
  bool OSRequiresManualPermissionRequest() const { return fOSRequiresManualPermissionRequest; }
  const tRecBuf& RecBuf(int aIndex) const { return fRecBuf[static_cast<size_t>(aIndex & 3)]; }

  tNotifyEvent fOnDevicesChanged;
  tIntegerNotifyEvent fOnPeakMeter1;
  tIntegerNotifyEvent fOnPeakMeter2;
  tPitchNotifyEvent fOnPitchData;

protected:
  void SetDevice(const tAudioDeviceInfo& aDevice);
  void SelectDevice(const QString& aName);
  void ReadDeviceListIfMissing();

  bool fOSRequiresManualPermissionRequest = false;
  bool fAudioInited = false;
  bool fDeviceIsOpen = false;
  std::atomic<bool> fIsRecording{false};
  std::atomic<bool> fStopIt{false};
  std::atomic<tAudioProcessingType> fProcessingType{tAudioProcessingType::aptNone};
  tAudioDeviceInfoList fDeviceList;
  bool fDeviceListRead = false;
  uint32_t fDeviceID = 0;
  QString fDeviceName;
  QString fUserChosenDeviceName;
  std::atomic<int32_t> fRecordingBuf{0};
  std::atomic<int32_t> fPeakmeterDB{-100};
  std::atomic<double> fAvgTimeStamp{0.0};
  std::array<tRecBuf, 4> fRecBuf{};
  // Expires with the object: calls queued to the main thread check it first.
  std::shared_ptr<int> fAlive = std::make_shared<int>(0);
};

class tAudioInputWin : public tAudioInputApi
{
public:
  // Without a back-end, capture goes through PortAudio.
  explicit tAudioInputWin(std::unique_ptr<tWaveInBackend> aBackend = nullptr);
  ~tAudioInputWin() override;

  void InitAudio() override;
  bool OpenDevice() override;
  tAudioDeviceInfoList GetDeviceList() override;
  bool UpdateDevices() override;
  void StartStream() override;
  void StopStream() override;
  void NextRecordingBuffer() override;
  void CloseDevice() override;

  void DoDeviceRemoved(tSender aSender, const QString& aText);

protected:
  // Called by the back-end on the audio thread with each filled buffer.
  void WaveInCallback(const int16_t* aSamples, int aCount);

  std::unique_ptr<tWaveInBackend> fBackend;
  std::atomic<bool> fInProcessCallback{false};
  tAudioInputState fStateBeforeTempClose;
};

class tAudioInputProcess : public tAudioInputWin
{
public:
  explicit tAudioInputProcess(std::unique_ptr<tWaveInBackend> aBackend = nullptr);
  ~tAudioInputProcess() override;

  bool ProcessCallback() override;
  void InitAudio() override;
  void StartStream() override;
  void StopStream() override;
  void SetProcessingType(tAudioProcessingType aValue) override;

  // The main thread's side of message 1281: runs the pitch detector on the copy of buffer
  // aData1 that was taken when the message was posted with time stamp aData2. False (and no
  // samples) when that copy is no longer held.
  bool GetMidiTone(int aData1, intptr_t aData2, tArrayOfPitchData& aPitchDataBuffer);

  // The level of one buffer in dB (-100 for silence).
  static int32_t BufferLevelDB(const tRecBuf& aRecBuf);

  std::unique_ptr<tBelvoroPitchDetect> PitchDetect;
  std::unique_ptr<tAudioRhythmDetect> RhythmDetect;

private:
  struct tPostedBuffer
  {
    int32_t fIndex = -1;
    int32_t fTimeStamp = 0;
    tRecBuf fSamples{};
  };
  void KeepPostedBuffer(int32_t aIndex, int32_t aTimeStamp);

  std::mutex fPostedMutex;
  std::array<tPostedBuffer, 32> fPosted{};
  size_t fNextPosted = 0;
};

// The process-wide microphone input, made by the start-up and freed at shutdown.
extern std::unique_ptr<tAudioInputProcess> gAudioInput;
// The posted-message handler that carries message 1281 (the kernel's; nullptr: none).
void SetAudioInputMessageHandler(tOSMessageHandler* aHandler);

// Starts recording on the process-wide input for the exercise kind aIndex.
bool StartAudioRecording(int32_t aIndex, tAudioProcessingType aAudioProcessingType);
void StopAudioRecording();
