#pragma once
// A sound "card" made of files, for tests that go through PortAudio end to end: a self-contained
// ALSA configuration in a temporary folder (no include of the system's configuration), pointed
// at by ALSA_CONFIG_PATH while the object lives.
//   - "kvout": playback writes raw interleaved samples to OutputPath(); capture from it reads
//     silence.
//   - "kvin": capture reads the raw bytes given to the constructor (exact only when the stream's
//     format, channels and rate equal the file's: 16-bit mono at the test's rate here; a heavily
//     loaded machine may still drop a little input).
//   - one device that can never be opened: PortAudio's device scan fails an internal check when
//     every device it finds opens.
// aDevices chooses which of the two file devices exist (each one costs a slow probe in
// sanitizer builds); cNoDevices leaves only the unopenable one (a machine without sound devices).

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

class tAlsaFileDevice
{
public:
  static constexpr int cNoDevices = 0;
  static constexpr int cOutput = 1;
  static constexpr int cInput = 2;

  explicit tAlsaFileDevice(int aDevices, const QByteArray& aCaptureBytes = {});
  ~tAlsaFileDevice();
  tAlsaFileDevice(const tAlsaFileDevice&) = delete;
  tAlsaFileDevice& operator=(const tAlsaFileDevice&) = delete;

  bool IsValid() const { return fDir.isValid(); }
  QString OutputPath() const { return fDir.filePath("out.raw"); }
  QByteArray OutputBytes() const;

  static constexpr const char* cOutputName = "kvout";
  static constexpr const char* cInputName = "kvin";

private:
  QTemporaryDir fDir;
  std::optional<QByteArray> fSavedPath;
};

// ---- Cached ALSA configuration -----------------------------------------------------------------
// ALSA keeps the configuration it read first for the whole process. A library that opened an ALSA
// device before ALSA_CONFIG_PATH pointed at a file device (the synthesiser's audio driver does so
// when it starts) leaves that configuration behind, and PortAudio's next device scan lists the
// devices of the old configuration (none on a machine without sound cards). A file device calls
// this when it is made (tests of one suite share a process: an earlier test's synthesiser may
// have read the configuration); call it again when an ALSA user started between making the file
// device and PortAudio's scan: the next ALSA user reads the file device's configuration.
void AlsaForgetCachedConfiguration();
