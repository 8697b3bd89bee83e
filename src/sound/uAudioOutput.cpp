/*
 * Turns WAVE files and raw float streams into per-channel 16-bit sample buffers, caches them by
 * file name, and mixes every playing playlist entry into interleaved output under fSynchronizer.
 * tAudioOutputWin keeps one render thread that takes open, close and terminate messages from a
 * queue filled by the main thread; each message carries the device and buffer size as they were
 * when it was posted. While a PortAudio stream or a JACK client is open, the thread mixes a buffer
 * with RenderAudio and writes it, and the write's wait for room sets the pace. With nothing open,
 * or while shutting down, the thread sleeps until a message arrives.
 */
#include "sound/uAudioOutput.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uMainThread.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uWINutils.h"
#include "sound/uAudioDef.h"
#include "sound/uAudioDevices.h"
#include "sound/uJackClient.h"
#include "sound/uMidiSystem.h"

#include <QFile>
#include <QRegularExpression>

#include <jack/jack.h>
#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <semaphore>
#include <stdexcept>

std::unique_ptr<tAudioOutput> gAudioOutput;

// ---------------------------------------------------------------------------------------------
// tSoundObject

namespace {

// Reads two bytes as a little-endian unsigned value; bytes 1 and 2 give 1 + 2*256 = 513.
uint16_t Le16(const char* aBytes)
{
  return static_cast<uint16_t>(static_cast<uint8_t>(aBytes[0]) | (static_cast<uint8_t>(aBytes[1]) << 8));
}

// The low half comes first, as in every RIFF size field.
uint32_t Le32(const char* aBytes)
{
  return static_cast<uint32_t>(Le16(aBytes)) | (static_cast<uint32_t>(Le16(aBytes + 2)) << 16);
}

// A short read counts as a failure, so callers never see a partly filled header.
bool ReadAt(QIODevice& aStream, qint64 aPos, char* aData, qint64 aCount)
{
  return aStream.seek(aPos) && aStream.read(aData, aCount) == aCount;
}

// Finds the next chunk named aId at or after aPos; on success aPos is the start of its content
// and aSize its size. Chunks are word-aligned: an odd size is followed by a pad byte.
bool FindChunk(QIODevice& aStream, qint64 aTotal, const char* aId, qint64& aPos, qint64& aSize)
{
  char header[8];
  // Only a whole 8-byte header inside aTotal is read; a size that points past the end ends the
  // loop with false.
  while (aPos + 8 <= aTotal) {
    if (!ReadAt(aStream, aPos, header, 8))
      return false;
    aPos += 8;
    aSize = Le32(header + 4);
    if (std::memcmp(header, aId, 4) == 0)
      return true;
    // Skips the content and its pad byte; a chunk of size 5 advances aPos by 6 past its header.
    aPos += aSize + (aSize & 1);
  }
  return false;
}

}  // namespace

// Reads from the stream's start; any exception, including one thrown for a stream that cannot seek
// back, is reported and leaves the data invalid.
tSoundObject::tSoundObject(QIODevice* aStream, bool aSingleUse, bool aRaw) : fSingleUse(aSingleUse)
{
  if (aStream) {
    try {
      if (aStream->isSequential() || !aStream->seek(0))
        throw std::runtime_error("the stream cannot be read from its beginning");
      if (aRaw)
        ReadRaw(*aStream);
      else
        ReadWave(*aStream);
    } catch (const std::exception& e) {
      fValidData = false;
      OSShowException(tOSMessageType::omtException, QStringLiteral("tSoundObject.Create"), e);
    }
  }
  // An invalid or stream-less sound still gets one channel holding one silent sample, so
  // RenderAudio can index it and drops it after one frame.
  if (!fValidData)
    fSoundBuffer.assign(1, std::vector<int16_t>(1, 0));
}

void tSoundObject::ReadRaw(QIODevice& aStream)
{
  // The stream is at position 0 here, so the whole content is read.
  const qint64 size = aStream.size();
  if (size > cMaxSoundDataBytes) {
    kvWarnInternal(OSFormat("tSoundObject.Create: raw size %d exceeds %d", {size, cMaxSoundDataBytes}));
    return;
  }
  const QByteArray bytes = aStream.read(size);
  // Samples are 4-byte native-order floats; trailing bytes are ignored, so 10 bytes give 2
  // samples.
  const qsizetype count = bytes.size() / 4;
  fSoundBuffer.assign(1, std::vector<int16_t>(static_cast<size_t>(count)));
  for (qsizetype i = 0; i < count; ++i) {
    float x;
    std::memcpy(&x, bytes.constData() + 4 * i, 4);
    // NaN becomes silence and values beyond full scale are clamped, so 0.5 gives 16384 and 3.0
    // gives 32767.
    if (std::isnan(x))
      x = 0.0f;
    x = std::clamp(x, -1.0f, 1.0f);
    fSoundBuffer[0][static_cast<size_t>(i)] = static_cast<int16_t>(std::nearbyint(static_cast<double>(x) * 32767.0));
  }
  // A stream with fewer than 4 bytes stays invalid.
  fValidData = count > 0;
}

void tSoundObject::ReadWave(QIODevice& aStream)
{
  const qint64 total = aStream.size();

  // The RIFF header of a WAVE form; other chunks are stepped over.
  qint64 pos = 0;
  bool riffFound = false;
  char header[12];
  // Top-level chunks before the RIFF/WAVE header are stepped over by their 8-byte header plus
  // size, without a pad byte.
  while (pos + 12 <= total && ReadAt(aStream, pos, header, 12)) {
    if (std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0) {
      pos += 12;
      riffFound = true;
      break;
    }
    pos += 8 + static_cast<qint64>(Le32(header + 4));
  }
  if (!riffFound)
    return;

  qint64 size = 0;
  if (!FindChunk(aStream, total, "fmt ", pos, size))
    return;
  // Only the first 16 bytes of the format block are used: format tag at 0, channel count at 2,
  // bits per sample at 14.
  char format[16];
  if (size < 16 || !ReadAt(aStream, pos, format, 16))
    return;
  const int audioFormat = Le16(format);
  const int channels = Le16(format + 2);
  const int bitsPerSample = Le16(format + 14);
  // Only uncompressed PCM with 16 bits and at least one channel is accepted; each rejection warns
  // and leaves the data invalid.
  if (audioFormat != 1) {
    kvWarnInternal(OSFormat("tSoundObject.Create: lWaveFormatHeader.AudioFormat:%d <> pcm:%d", {audioFormat, 1}));
    return;
  }
  if (bitsPerSample != 16) {
    kvWarnInternal(OSFormat("tSoundObject.Create: lWaveFormatHeader.BitsPerSample:%d <> %d", {bitsPerSample, 16}));
    return;
  }
  if (channels < 1) {
    kvWarnInternal(OSFormat("tSoundObject.Create: lWaveFormatHeader.NumChannels:%d", {channels}));
    return;
  }
  // The format block may be longer than the 16 bytes of plain PCM.
  pos += size + (size & 1);

  // The data chunk is searched only after the format chunk.
  if (!FindChunk(aStream, total, "data", pos, size))
    return;
  // A data size larger than the bytes left or the limit is rejected rather than truncated.
  if (size > total - pos || size > cMaxSoundDataBytes) {
    kvWarnInternal(OSFormat("tSoundObject.Create: data size %d, %d bytes present", {size, total - pos}));
    return;
  }
  // Counts whole frames; a stereo chunk of 10 bytes gives 2 frames, and the 2 extra bytes are not
  // read.
  const qint64 sampleCount = size / channels / 2;
  QByteArray bytes(static_cast<qsizetype>(sampleCount * channels * 2), Qt::Uninitialized);
  // A failed read after valid headers throws, and the constructor reports it.
  if (!ReadAt(aStream, pos, bytes.data(), bytes.size()))
    throw std::runtime_error("the sample data could not be read");
  fSoundBuffer.assign(static_cast<size_t>(channels), std::vector<int16_t>(static_cast<size_t>(sampleCount)));
  const char* source = bytes.constData();
  // Samples are interleaved by frame, so channel c of frame i sits at byte (i*channels + c)*2.
  for (qint64 i = 0; i < sampleCount; ++i)
    for (int c = 0; c < channels; ++c, source += 2)
      fSoundBuffer[static_cast<size_t>(c)][static_cast<size_t>(i)] = static_cast<int16_t>(Le16(source));
  fValidData = true;
}

void tSoundObject::SetChannelCount(int aValue)
{
  // New channels are filled with silence of the current length; a negative count removes every
  // channel.
  fSoundBuffer.resize(static_cast<size_t>(std::max(aValue, 0)),
                      std::vector<int16_t>(static_cast<size_t>(SampleCount())));
}

int tSoundObject::SampleCount() const
{
  return fSoundBuffer.empty() ? 0 : static_cast<int>(fSoundBuffer[0].size());
}

void tSoundObject::SetSampleCount(int aValue)
{
  // Lengthening pads each channel with silence; shortening cuts its end.
  for (auto& channel : fSoundBuffer)
    channel.resize(static_cast<size_t>(std::max(aValue, 0)));
}

// ---------------------------------------------------------------------------------------------
// tAudioOutputApi

tAudioOutputApi::tAudioOutputApi() = default;

tAudioOutputApi::~tAudioOutputApi()
{
  // Removing entries from the back while holding the lock also drops each single-use sound from
  // the cache before the cache is cleared.
  fShuttingDown = true;
  std::lock_guard lock(fSynchronizer);
  while (!fPlaylist.empty())
    RemoveEntry(fPlaylist.back());
  fSoundObjects.clear();
}

void tAudioOutputApi::SetBufferFrameCount(int32_t aValue)
{
  // The new size takes effect when the device is opened again; the close is issued before the
  // value changes.
  StopAudio();
  fBufferFrameCount = aValue;
  StartAudio();
}

bool tAudioOutputApi::HasDevice()
{
  return !fDeviceName.isEmpty();
}

bool tAudioOutputApi::IsOtherDeviceName(const QString& aName)
{
  return aName != fDeviceName;
}

bool tAudioOutputApi::IsOtherDevice(const tAudioDeviceInfo& aDevice)
{
  return IsOtherDeviceName(aDevice.Name);
}

void tAudioOutputApi::SelectDevice(const tAudioDeviceInfo& aDevice)
{
  // Devices are compared by name only, so a same-named device with another ID is ignored.
  if (!IsOtherDevice(aDevice))
    return;
  StopAudio();
  fDeviceID = aDevice.ID;
  fDeviceName = aDevice.Name;
  StartAudio();
}

void tAudioOutputApi::SetVolume(uint16_t aValue)
{
  const float level = static_cast<float>(aValue) / 100.0f;
  // The stored gain follows a square law: 50 gives 0.25, and GetVolume turns 0.25 back into
  // sqrt(0.25)*100 = 50.
  fVolume = level * level;
}

uint16_t tAudioOutputApi::GetVolume()
{
  return static_cast<uint16_t>(std::nearbyint(std::sqrt(static_cast<double>(fVolume)) * 100.0));
}

bool tAudioOutputApi::UpdateDevices()
{
  const QString previous = fDeviceName;
  // With the name cleared, a listed first device always counts as other, so it is stopped and
  // reopened even when it was already the one in use.
  fDeviceName.clear();
  fDeviceList = GetDeviceList();
  fDeviceListRead = true;
  // Always moves to the first listed device, not to the user's choice.
  SelectFirstDevice();
  // With no device left, the one that was open is closed too.
  if (!HasDevice())
    StopAudio();
  // True only when the selected name differs from the one before the reread.
  return fDeviceName != previous;
}

void tAudioOutputApi::SelectFirstDevice()
{
  if (!fDeviceListRead) {
    fDeviceList = GetDeviceList();
    fDeviceListRead = true;
  }
  // An empty list selects an empty entry; if no device was selected, that changes nothing.
  SelectDevice(fDeviceList.empty() ? tAudioDeviceInfo{} : fDeviceList.front());
}

tSoundObjectPtr tAudioOutputApi::PreloadFile(const QString& aFileName)
{
  if (aFileName.isEmpty())
    return nullptr;
  try {
    // The lock is held while the file loads, so RenderAudio waits until loading ends.
    std::lock_guard lock(fSynchronizer);
    for (const auto& [name, sound] : fSoundObjects)
      if (name == aFileName)
        return sound;
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
      throw std::runtime_error(file.errorString().toStdString());
    // A file that fails to parse still returns and is cached as the one-sample silent sound,
    // because the constructor handles its own errors.
    auto sound = std::make_shared<tSoundObject>(&file, false, false);
    fSoundObjects.emplace_back(aFileName, sound);
    return sound;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tAudioOutputApi.PreloadFile: Error loading file:") + aFileName, e);
    return nullptr;
  }
}

tPlaylistObjectPtr tAudioOutputApi::AddEntry(const tSoundObjectPtr& aSoundObject, bool aAutoDelete)
{
  std::lock_guard lock(fSynchronizer);
  // The returned pointer is the caller's handle for Stop.
  auto entry = std::make_shared<tPlaylistObject>(aSoundObject, aAutoDelete);
  fPlaylist.push_back(entry);
  return entry;
}

tPlaylistObjectPtr tAudioOutputApi::PlayFile(const QString& aFileName, bool aAutoDelete)
{
  const tSoundObjectPtr sound = PreloadFile(aFileName);
  return sound ? AddEntry(sound, aAutoDelete) : nullptr;
}

tPlaylistObjectPtr tAudioOutputApi::PlayNewSound(QIODevice& aStream, bool aAutoDelete, bool aRaw)
{
  // The stream is read fully before the lock is taken; several stream sounds share the placeholder
  // name, and each is found again by pointer when its entry ends.
  auto sound = std::make_shared<tSoundObject>(&aStream, true, aRaw);
  std::lock_guard lock(fSynchronizer);
  fSoundObjects.emplace_back(QStringLiteral("[Stream]"), sound);
  return AddEntry(sound, aAutoDelete);
}

tPlaylistObjectPtr tAudioOutputApi::PlayStream(QIODevice& aStream, bool aAutoDelete)
{
  return PlayNewSound(aStream, aAutoDelete, false);
}

tPlaylistObjectPtr tAudioOutputApi::PlayRawStream(QIODevice& aStream, bool aAutoDelete)
{
  return PlayNewSound(aStream, aAutoDelete, true);
}

tPlaylistObjectPtr tAudioOutputApi::PlaySoundObject(const tSoundObjectPtr& aSoundObject, bool aAutoDelete)
{
  return aSoundObject ? AddEntry(aSoundObject, aAutoDelete) : nullptr;
}

// Callers hold fSynchronizer.
void tAudioOutputApi::RemoveEntry(const tPlaylistObjectPtr& aEntry)
{
  const tPlaylistObjectPtr keep = aEntry;  // aEntry may refer to the playlist's own slot
  const auto it = std::find(fPlaylist.begin(), fPlaylist.end(), keep);
  if (it != fPlaylist.end())
    fPlaylist.erase(it);
  // A single-use sound leaves the cache with its entry, and the entry lets go of it; sounds loaded
  // from files stay cached for reuse.
  if (keep->SoundObject && keep->SoundObject->SingleUse()) {
    const auto cached = std::find_if(fSoundObjects.begin(), fSoundObjects.end(),
                                     [&](const auto& aItem) { return aItem.second == keep->SoundObject; });
    if (cached != fSoundObjects.end())
      fSoundObjects.erase(cached);
    keep->SoundObject.reset();
  }
}

void tAudioOutputApi::Stop(const tPlaylistObjectPtr& aPlaylistObject)
{
  // An entry that already finished is not in the playlist, but removing it still releases its
  // single-use sound.
  if (!aPlaylistObject)
    return;
  std::lock_guard lock(fSynchronizer);
  RemoveEntry(aPlaylistObject);
}

void tAudioOutputApi::StopAll()
{
  std::lock_guard lock(fSynchronizer);
  while (!fPlaylist.empty())
    RemoveEntry(fPlaylist.back());
}

void tAudioOutputApi::PauseAll()
{
  std::lock_guard lock(fSynchronizer);
  for (const auto& entry : fPlaylist)
    entry->Playing = false;
}

void tAudioOutputApi::ResumeAll()
{
  std::lock_guard lock(fSynchronizer);
  for (const auto& entry : fPlaylist)
    entry->Playing = true;
}

void tAudioOutputApi::ClearCache()
{
  std::lock_guard lock(fSynchronizer);
  // The playlist and cache are cleared together, so single-use sounds need no separate handling
  // here.
  fPlaylist.clear();
  fSoundObjects.clear();
}

int tAudioOutputApi::PlaylistCount()
{
  std::lock_guard lock(fSynchronizer);
  return static_cast<int>(fPlaylist.size());
}

int tAudioOutputApi::CacheCount()
{
  std::lock_guard lock(fSynchronizer);
  return static_cast<int>(fSoundObjects.size());
}

void tAudioOutputApi::RenderAudio(int16_t* aBufferPointer, int aFrameCount, int aChannelCount)
{
  // The lock keeps the main thread from changing the playlist during a whole buffer.
  std::lock_guard lock(fSynchronizer);
  int16_t* out = aBufferPointer;
  for (int frame = 0; frame < aFrameCount; ++frame) {
    for (int c = 0; c < aChannelCount; ++c) {
      int32_t sum = 0;
      // Entries are walked from the back, so removing entry i never shifts one not yet visited.
      for (auto i = static_cast<ptrdiff_t>(fPlaylist.size()) - 1; i >= 0; --i) {
        tPlaylistObject& entry = *fPlaylist[static_cast<size_t>(i)];
        if (!entry.Playing)
          continue;
        const tSoundObject* sound = entry.SoundObject.get();
        // An entry whose sound is missing or has run out is removed on its first visit.
        if (sound && entry.Index < sound->SampleCount()) {
          // A source with fewer channels reuses its last one, so a mono sound plays on both sides.
          const auto& channel = sound->SoundBuffer()[static_cast<size_t>(std::min(c, sound->ChannelCount() - 1))];
          const double value = static_cast<double>(channel[static_cast<size_t>(entry.Index)]) * fVolume * entry.Volume;
          // Each entry is scaled by master and entry volume and bounded to ±65536 before summing;
          // two entries of 30000 sum to 60000 and are then clamped to 32767.
          sum += static_cast<int32_t>(std::nearbyint(std::clamp(value, -65536.0, 65536.0)));
        } else {
          RemoveEntry(fPlaylist[static_cast<size_t>(i)]);
        }
      }
      // A loud mix saturates instead of wrapping round into full-scale clicks.
      *out++ = static_cast<int16_t>(std::clamp<int32_t>(sum, -32768, 32767));
    }
    // Positions advance once per frame after all channels are mixed; a paused entry keeps its
    // place, so a 3-sample sound is removed in the 4th frame.
    for (const auto& entry : fPlaylist)
      if (entry->Playing)
        ++entry->Index;
  }
}

void tAudioOutputApi::ListDevices(QStringList& aList)
{
  aList.clear();
  // The list is read on first use only; UpdateDevices rereads it.
  if (!fDeviceListRead) {
    fDeviceList = GetDeviceList();
    fDeviceListRead = true;
  }
  // Unusable PortAudio devices appear here as empty names.
  for (const auto& device : fDeviceList)
    aList.append(device.Name);
}

tAudioDeviceInfo tAudioOutputApi::DeviceByName(const QString& aName)
{
  kvAssert(fDeviceListRead, QStringLiteral("_WARNINTERNAL_tAudioOutputApi.DeviceByName: fDeviceList not assigned"));
  for (const auto& device : fDeviceList)
    if (device.Name == aName)
      return device;
  // An unknown name gives an empty entry.
  return {};
}

void tAudioOutputApi::SetOutputDeviceName(const QString& aValue)
{
  if (!fDeviceListRead) {
    fDeviceList = GetDeviceList();
    fDeviceListRead = true;
  }
  // A name that is not listed selects the empty entry, which clears the name, and the check below
  // then falls back to the first device.
  if (!aValue.isEmpty() && (!HasDevice() || IsOtherDeviceName(aValue)))
    SelectDevice(DeviceByName(aValue));
  const bool listed = std::any_of(fDeviceList.begin(), fDeviceList.end(),
                                  [&](const tAudioDeviceInfo& aDevice) { return aDevice.Name == fDeviceName; });
  // An empty value keeps the current device while it is still listed.
  if (fDeviceName.isEmpty() || !listed)
    SelectFirstDevice();
}

void tAudioOutputApi::DoDevicesChanged(tSender aSender)
{
  // Listeners hear only of a change in the selected device, not of every list change.
  if (UpdateDevices() && fOnDevicesChanged)
    fOnDevicesChanged(aSender);
}

QString tAudioOutputApi::PrintDeviceStr()
{
  return PrintDeviceStr(tAudioDeviceInfo{fDeviceName, fDeviceID});
}

QString tAudioOutputApi::PrintDeviceStr(const tAudioDeviceInfo& aDevice)
{
  return OSFormat(QStringLiteral("DeviceName:%s DeviceID:%d%s"),
                  {aDevice.Name, static_cast<int64_t>(aDevice.ID), aDevice.IsNoDevice() ? " - NoDevice" : ""});
}

// ---------------------------------------------------------------------------------------------
// Wave output to a JACK server's client, on a client of the program's own

namespace {

// The render thread writes whole buffers into a ring of two that the client's cycle empties. A
// write waits for a buffer's room (so a returning write still stands for "a buffer has been
// played"), but never longer than the server lives: it gives up once the server has ended.
class tJackPlayback
{
public:
  ~tJackPlayback()
  {
    // Closed first: no cycle runs after this.
    fClient.reset();
  }

  bool Open(const QString& aOtherClient, int aSampleRate, int aFrames)
  {
    fFrames = size_t(std::max(aFrames, 1));
    fRing.assign(2 * fFrames * 2, 0);
    fClient = tJackClient::Open(tRtMidiSystem::cClientName);
    if (!fClient)
      return false;
    bool ok = false;
    fClient->Use([&](jack_client_t* aClient) {
      if (int(jack_get_sample_rate(aClient)) != aSampleRate)
        return;
      fPorts[0] = jack_port_register(aClient, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
      fPorts[1] = jack_port_register(aClient, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
      ok = fPorts[0] && fPorts[1] && jack_set_process_callback(aClient, &tJackPlayback::Process, this) == 0;
    });
    if (!ok || !fClient->Activate())
      return false;
    // Left and right to the client's first two inputs (both to a client with one).
    fClient->Use([&](jack_client_t* aClient) {
      ok = false;
      const QByteArray pattern = "^" + QRegularExpression::escape(aOtherClient).toUtf8() + ":";
      const char** ports = jack_get_ports(aClient, pattern.constData(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
      if (ports && ports[0]) {
        const char* right = ports[1] ? ports[1] : ports[0];
        ok = jack_connect(aClient, jack_port_name(fPorts[0]), ports[0]) == 0 &&
             jack_connect(aClient, jack_port_name(fPorts[1]), right) == 0;
      }
      jack_free(ports);
    });
    return ok;
  }

  // Writes one buffer of interleaved stereo frames once there is room for it. False, without
  // writing, when the server has ended. A wait that aGiveUp ends (the render thread has a message
  // to handle: a server that stalls must not hold it) drops the buffer.
  bool Write(const int16_t* aSamples, const std::function<bool()>& aGiveUp = {})
  {
    while (fWritten.load(std::memory_order_relaxed) - fRead.load(std::memory_order_acquire) > fFrames) {
      if (fClient->ServerGone())
        return false;
      if (aGiveUp && aGiveUp())
        return true;
      (void)fRoom.try_acquire_for(std::chrono::milliseconds(50));
    }
    if (fClient->ServerGone())
      return false;
    const size_t capacity = fRing.size() / 2;
    size_t at = fWritten.load(std::memory_order_relaxed);
    for (size_t i = 0; i < fFrames; ++i, ++at) {
      fRing[2 * (at % capacity)] = aSamples[2 * i];
      fRing[2 * (at % capacity) + 1] = aSamples[2 * i + 1];
    }
    fWritten.store(at, std::memory_order_release);
    return true;
  }

private:
  static int Process(jack_nframes_t aFrames, void* aSelf)
  {
    const tJackCallbackScope scope;
    auto* self = static_cast<tJackPlayback*>(aSelf);
    auto* left = static_cast<float*>(jack_port_get_buffer(self->fPorts[0], aFrames));
    auto* right = static_cast<float*>(jack_port_get_buffer(self->fPorts[1], aFrames));
    JackBufferToRead(left);
    JackBufferToRead(right);
    const size_t capacity = self->fRing.size() / 2;
    size_t at = self->fRead.load(std::memory_order_relaxed);
    const size_t written = self->fWritten.load(std::memory_order_acquire);
    for (jack_nframes_t i = 0; i < aFrames; ++i) {
      // Silence when the render thread is late.
      if (at < written) {
        left[i] = float(self->fRing[2 * (at % capacity)]) / 32768.0f;
        right[i] = float(self->fRing[2 * (at % capacity) + 1]) / 32768.0f;
        ++at;
      } else {
        left[i] = right[i] = 0.0f;
      }
    }
    JackBufferWritten(left);
    JackBufferWritten(right);
    if (at != self->fRead.load(std::memory_order_relaxed)) {
      self->fRead.store(at, std::memory_order_release);
      self->fRoom.release();
    }
    return 0;
  }

  std::unique_ptr<tJackClient> fClient;
  jack_port_t* fPorts[2] = {nullptr, nullptr};
  // Frames of one buffer; the ring holds two buffers of stereo samples. Frames written and read
  // are counts that only grow.
  size_t fFrames = 0;
  std::vector<int16_t> fRing;
  std::atomic<size_t> fWritten{0};
  std::atomic<size_t> fRead{0};
  // Released by a cycle that read something.
  std::counting_semaphore<> fRoom{0};
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// tAudioOutputWin

tAudioOutputWin::tAudioOutputWin()
{
  // The device-change hook runs DoDevicesChanged; the render thread starts idle and waits for the
  // first message.
  if (gWindowsWndMsg)
    gWindowsWndMsg->fOnAudioOutputDeviceChange = [this](tSender) { DoDevicesChanged(this); };
  StartRenderThread();
}

tAudioOutputWin::~tAudioOutputWin()
{
  if (gWindowsWndMsg)
    gWindowsWndMsg->fOnAudioOutputDeviceChange = nullptr;
  // Setting the flag first stops the render loop from mixing; the queued close runs before the
  // terminate that EndRenderThread adds behind it.
  fShuttingDown = true;
  StopAudio();
  EndRenderThread();
}

tAudioDeviceInfoList tAudioOutputWin::GetDeviceList()
{
  tAudioDeviceInfoList result;
  try {
    // An unusable device keeps its place as an empty entry, so later PortAudio entries keep their
    // positions.
    for (const auto& device : PaListDevices(false, tAudioDef::SampleRate()))
      result.push_back(device.Usable ? tAudioDeviceInfo{device.Name, static_cast<uint32_t>(device.Index)}
                                     : tAudioDeviceInfo{});
    const QStringList jackClients = JackAudioClients(false, tAudioDef::SampleRate());
    // JACK clients follow with IDs counted up from cJackDeviceBase, which is how open() tells them
    // from PortAudio indices.
    for (qsizetype i = 0; i < jackClients.size(); ++i)
      result.push_back({jackClients[i], cJackDeviceBase + uint32_t(i)});
  } catch (const std::exception& e) {
    // On an error, the devices found so far are returned.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tAudioOutputWin.GetDeviceList"), e);
  }
  return result;
}

bool tAudioOutputWin::StartAudio()
{
  // Opening happens later on the render thread; the true result says nothing about success, which
  // shows in fDeviceOpen.
  PostThreadMessage(cMsgOpen);
  return true;
}

void tAudioOutputWin::StopAudio()
{
  PostThreadMessage(cMsgClose);
}

void tAudioOutputWin::DoDeviceRemoved(tSender, const QString&)
{
  // Close and terminate are queued in that order, the thread is joined, the list is reread, and a
  // new thread opens the newly selected device.
  StopAudio();
  EndRenderThread();
  DoDevicesChanged(this);
  StartRenderThread();
  StartAudio();
}

// The queue holds the message and, for an open, the device and buffer size as they were when
// it was posted, so the render thread never reads the selection while the main thread changes it.
void tAudioOutputWin::PostThreadMessage(int aMessage)
{
  std::lock_guard lock(fQueueMutex);
  // No device is sent as -1, which open() treats as "stay closed".
  const int device = HasDevice() ? static_cast<int>(fDeviceID) : -1;
  fMessages.push_back({aMessage, device, fBufferFrameCount, fDeviceName});
  fQueueChanged.notify_all();
}

void tAudioOutputWin::WaitIdle()
{
  std::unique_lock lock(fQueueMutex);
  // fBusy covers only the handling of a queued message, not a render pass; a finished thread
  // releases waiters even with messages left.
  fQueueChanged.wait(lock, [this] { return (fMessages.empty() && !fBusy) || fThreadFinished.load(); });
}

void tAudioOutputWin::StartRenderThread()
{
  {
    std::lock_guard lock(fQueueMutex);
    // Messages left by a previous thread are dropped.
    fMessages.clear();
    fThreadFinished = false;
  }
  // Only valid while no thread is joinable: assigning over a joinable std::thread terminates the
  // program.
  fRenderThread = std::thread([this] { Execute(); });
}

void tAudioOutputWin::EndRenderThread()
{
  if (!fRenderThread.joinable())
    return;
  // The terminate is queued behind any pending messages, so they are handled first.
  PostThreadMessage(cMsgTerminate);
  fRenderThread.join();
}

void tAudioOutputWin::Execute()
{
  std::unique_ptr<tPortAudioSession> session;
  PaStream* stream = nullptr;
  // Or a JACK server's client, played to by a client of our own.
  std::unique_ptr<tJackPlayback> jack;
  std::vector<int16_t> buffer;
  int frames = 0;

  // Aborting drops audio that is still queued; the PortAudio session and the JACK client are
  // released too.
  const auto close = [&] {
    if (stream) {
      Pa_AbortStream(stream);
      Pa_CloseStream(stream);
      stream = nullptr;
    }
    session.reset();
    jack.reset();
    fDeviceOpen = false;
  };
  const auto open = [&](int aDevice, int aFrames, const QString& aName) {
    close();
    // A negative device or zero frames leaves the output closed.
    if (aDevice < 0 || aFrames <= 0)
      return;
    if (uint32_t(aDevice) >= cJackDeviceBase) {
      jack = std::make_unique<tJackPlayback>();
      if (!jack->Open(aName, tAudioDef::SampleRate(), aFrames)) {
        jack.reset();
        return;
      }
      frames = aFrames;
      // Two samples per frame, since output is always stereo.
      buffer.assign(static_cast<size_t>(frames) * 2, 0);
      // The two buffers that circulate start out silent.
      jack->Write(buffer.data());
      jack->Write(buffer.data());
      fDeviceOpen = true;
      return;
    }
    session = std::make_unique<tPortAudioSession>();
    const PaDeviceInfo* info = session->IsOk() ? Pa_GetDeviceInfo(aDevice) : nullptr;
    if (!info) {
      session.reset();
      return;
    }
    PaStreamParameters parameters{};
    parameters.device = aDevice;
    parameters.channelCount = 2;
    parameters.sampleFormat = paInt16;
    // Bounded: devices without real buffers (plugins) report huge defaults.
    parameters.suggestedLatency = std::min(info->defaultHighOutputLatency, 0.2);
    // A blocking stream with no callback: Pa_WriteStream waits for room, which paces the loop.
    if (Pa_OpenStream(&stream, nullptr, &parameters, tAudioDef::SampleRate(), static_cast<unsigned long>(aFrames),
                      paClipOff, nullptr, nullptr) != paNoError) {
      stream = nullptr;
      session.reset();
      return;
    }
    if (Pa_StartStream(stream) != paNoError) {
      close();
      return;
    }
    frames = aFrames;
    buffer.assign(static_cast<size_t>(frames) * 2, 0);
    // The two buffers that circulate start out silent.
    Pa_WriteStream(stream, buffer.data(), static_cast<unsigned long>(frames));
    Pa_WriteStream(stream, buffer.data(), static_cast<unsigned long>(frames));
    fDeviceOpen = true;
  };

  // The name of the last device that failed to open, so the alert is not repeated for it.
  std::optional<QString> failedName;
  bool terminated = false;
  while (!terminated) {
    tMessage message{0, -1, 0, {}};
    {
      std::unique_lock lock(fQueueMutex);
      // Each pass clears fBusy and wakes WaitIdle before the next message is taken.
      fBusy = false;
      fQueueChanged.notify_all();
      // While a device is open, the loop does not block: it takes a message if one is queued, or
      // else gets message 0 and renders a buffer.
      const bool rendering = (stream || jack) && !fShuttingDown;
      if (!rendering)
        fQueueChanged.wait(lock, [this] { return !fMessages.empty(); });
      if (!fMessages.empty()) {
        message = fMessages.front();
        fMessages.pop_front();
        fBusy = true;
      }
    }
    switch (message.fMessage) {
      case cMsgTerminate: terminated = true; break;
      case cMsgOpen:
        open(message.fDevice, message.fFrames, message.fName);
        // A device chosen that does not open (busy, gone, or a JACK server that runs at another
        // rate by now): the user is told, once until a device opens again.
        if (fDeviceOpen)
          failedName.reset();
        else if (message.fDevice >= 0 && failedName != message.fName) {
          failedName = message.fName;
          RunOnMainThread([] { OSShowMessage(tOSMessageType::omtAlert, 3, gProgStr.Lines(229), gProgStr.Lines(232)); });
        }
        break;
      case cMsgClose: close(); break;
      default:
        // A buffer has been played: refill it, unless the output is shutting down.
        if (jack && !fShuttingDown) {
          RenderAudio(buffer.data(), frames, 2);
          // A server that ended takes its clients with it: closed as a device that went away.
          const auto messageWaits = [this] {
            std::lock_guard lock(fQueueMutex);
            return !fMessages.empty();
          };
          // False means the server ended, which is handled like a device that went away.
          if (!jack->Write(buffer.data(), messageWaits))
            close();
        } else if (stream && !fShuttingDown) {
          RenderAudio(buffer.data(), frames, 2);
          // The write blocks until the device has room; an underflow is tolerated.
          const PaError error = Pa_WriteStream(stream, buffer.data(), static_cast<unsigned long>(frames));
          // A device that went away fails every write: close it instead of spinning.
          if (error != paNoError && error != paOutputUnderflowed)
            close();
        }
        break;
    }
  }
  // Closes whatever is still open after terminate, then marks the thread finished so WaitIdle
  // returns.
  close();
  std::lock_guard lock(fQueueMutex);
  fBusy = false;
  fThreadFinished = true;
  fQueueChanged.notify_all();
}
