#pragma once
// Sampled sounds apart from MIDI: a cache of sounds read from WAV files, the playlist of sounds
// that are playing, the mixer that renders the playlist into 16-bit buffers, and the platform
// output that feeds those buffers to the sound device (PortAudio, blocking writes on a render
// thread of its own; a JACK server's clients through a JACK client of the program's own).

#include "foundation/uBasicDef.h"
#include "sound/uAudioDef_Params.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The largest sample data a sound may hold (bytes: six minutes of 16-bit stereo at 44.1 kHz);
// longer sounds are refused.
inline constexpr int64_t cMaxSoundDataBytes = 64LL * 1024 * 1024;

// One sound, decoded into 16-bit samples per channel.
class tSoundObject
{
public:
  // Reads the sound from aStream (from its beginning): a WAV file, or with aRaw mono 32-bit
  // float samples. Without a stream, or when nothing valid could be read, the sound is one
  // silent sample.
  tSoundObject(QIODevice* aStream, bool aSingleUse, bool aRaw);

  const tSoundBufferInt16& SoundBuffer() const { return fSoundBuffer; }
  bool SingleUse() const { return fSingleUse; }
  void SetSingleUse(bool aValue) { fSingleUse = aValue; }
  bool ValidData() const { return fValidData; }
  void SetValidData(bool aValue) { fValidData = aValue; }

  int ChannelCount() const { return static_cast<int>(fSoundBuffer.size()); }
  void SetChannelCount(int aValue);
  int SampleCount() const;
  void SetSampleCount(int aValue);

private:
  void ReadRaw(QIODevice& aStream);
  void ReadWave(QIODevice& aStream);

  tSoundBufferInt16 fSoundBuffer;
  bool fSingleUse = false;
  bool fValidData = false;
};
using tSoundObjectPtr = std::shared_ptr<tSoundObject>;

// One playing sound. The playlist and the caller share it: an entry that has left the playlist
// stays valid for as long as the caller keeps it.
class tPlaylistObject
{
public:
  tPlaylistObject(tSoundObjectPtr aSoundObject, bool aAutoDelete)
      : SoundObject(std::move(aSoundObject)), fAutoDelete(aAutoDelete)
  {}

  bool AutoDelete() const { return fAutoDelete; }
  void SetAutoDelete(bool aValue) { fAutoDelete = aValue; }

  tSoundObjectPtr SoundObject;
  std::atomic<bool> Playing{true};
  int32_t Index = 0;
  float Volume = 1.0f;

private:
  bool fAutoDelete;
};
using tPlaylistObjectPtr = std::shared_ptr<tPlaylistObject>;

class tAudioOutputApi
{
public:
  tAudioOutputApi();
  virtual ~tAudioOutputApi();
  tAudioOutputApi(const tAudioOutputApi&) = delete;
  tAudioOutputApi& operator=(const tAudioOutputApi&) = delete;

  // Slots in order.
  virtual void SetBufferFrameCount(int32_t aValue);
  virtual bool HasDevice();
  virtual bool IsOtherDeviceName(const QString& aName);
  virtual bool IsOtherDevice(const tAudioDeviceInfo& aDevice);
  virtual void SelectDevice(const tAudioDeviceInfo& aDevice);
  virtual void SetVolume(uint16_t aValue);
  virtual uint16_t GetVolume();
  virtual bool UpdateDevices();
  virtual bool StartAudio() = 0;
  virtual void StopAudio() = 0;
  virtual bool IsOutputBluetooth() = 0;
  virtual tAudioDeviceInfoList GetDeviceList() = 0;

  // The cached sound of that file, read on first use; nullptr for an empty name or a file that
  // could not be read.
  tSoundObjectPtr PreloadFile(const QString& aFileName);
  tPlaylistObjectPtr PlayFile(const QString& aFileName, bool aAutoDelete);
  tPlaylistObjectPtr PlayStream(QIODevice& aStream, bool aAutoDelete);
  tPlaylistObjectPtr PlayRawStream(QIODevice& aStream, bool aAutoDelete);
  tPlaylistObjectPtr PlaySoundObject(const tSoundObjectPtr& aSoundObject, bool aAutoDelete);
  void Stop(const tPlaylistObjectPtr& aPlaylistObject);
  void StopAll();
  static void Pause(tPlaylistObject& aPlaylistObject) { aPlaylistObject.Playing = false; }
  static void Resume(tPlaylistObject& aPlaylistObject) { aPlaylistObject.Playing = true; }
  void PauseAll();
  void ResumeAll();
  void ClearCache();
  // Mixes the playlist into aFrameCount interleaved frames of aChannelCount channels.
  void RenderAudio(int16_t* aBufferPointer, int aFrameCount, int aChannelCount);

  void ListDevices(QStringList& aList);
  tAudioDeviceInfo DeviceByName(const QString& aName);
  void SetOutputDeviceName(const QString& aValue);
  const QString& OutputDeviceName() const { return fDeviceName; }
  uint32_t DeviceID() const { return fDeviceID; }
  void DoDevicesChanged(tSender aSender);
  QString PrintDeviceStr();
  QString PrintDeviceStr(const tAudioDeviceInfo& aDevice);

  int32_t BufferFrameCount() const { return fBufferFrameCount; }
  int PlaylistCount();
  int CacheCount();

  tNotifyEvent fOnDevicesChanged;

protected:
  void SelectFirstDevice();
  void RemoveEntry(const tPlaylistObjectPtr& aEntry);
  tPlaylistObjectPtr AddEntry(const tSoundObjectPtr& aSoundObject, bool aAutoDelete);
  tPlaylistObjectPtr PlayNewSound(QIODevice& aStream, bool aAutoDelete, bool aRaw);

  std::recursive_mutex fSynchronizer;
  std::vector<std::pair<QString, tSoundObjectPtr>> fSoundObjects;
  std::vector<tPlaylistObjectPtr> fPlaylist;
  float fVolume = 1.0f;
  tAudioDeviceInfoList fDeviceList;
  bool fDeviceListRead = false;
  uint32_t fDeviceID = 0;
  QString fDeviceName;
  int32_t fBufferFrameCount = 2048;
  std::atomic<bool> fShuttingDown{false};
};

// The platform output: a render thread that owns the PortAudio stream. Messages to it: open the
// selected device, close it, terminate. While the device is open the thread renders one buffer
// after the other and writes it (the write returns when the device has room, which is when a
// buffer has been played).
class tAudioOutputWin : public tAudioOutputApi
{
public:
  tAudioOutputWin();
  ~tAudioOutputWin() override;

  bool StartAudio() override;
  void StopAudio() override;
  bool IsOutputBluetooth() override { return false; }
  tAudioDeviceInfoList GetDeviceList() override;

  // Restarts the output after a device was removed.
  void DoDeviceRemoved(tSender aSender, const QString& aText);
  // True while the device is open (for diagnostics and tests).
  bool IsDeviceOpen() const { return fDeviceOpen.load(); }
  // Waits until the render thread has handled every message posted so far.
  void WaitIdle();

  static constexpr int cMsgTerminate = 1025;
  static constexpr int cMsgOpen = 1026;
  static constexpr int cMsgClose = 1027;

private:
  void PostThreadMessage(int aMessage);
  void StartRenderThread();
  void EndRenderThread();
  void Execute();

  std::thread fRenderThread;
  std::mutex fQueueMutex;
  std::condition_variable fQueueChanged;
  struct tMessage
  {
    int fMessage;
    int fDevice;  // -1: no device selected
    int fFrames;
    QString fName;  // the device's name (a JACK device is opened by it)
  };
  std::deque<tMessage> fMessages;
  bool fBusy = false;
  std::atomic<bool> fDeviceOpen{false};
  std::atomic<bool> fThreadFinished{true};
};

using tAudioOutput = tAudioOutputWin;

// The process-wide wave output, made by the start-up and freed at shutdown.
extern std::unique_ptr<tAudioOutput> gAudioOutput;
