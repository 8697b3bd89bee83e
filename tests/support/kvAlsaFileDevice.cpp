/*
 * Writes raw sample files and an ALSA configuration into a temporary folder, then points
 * ALSA_CONFIG_PATH at that configuration until the object is destroyed. The configuration names
 * only the file devices chosen by aDevices, plus one hardware device that cannot be opened. The
 * constructor writes every file before it sets the variable and drops ALSA's cached configuration,
 * so the next ALSA reader finds the new file complete.
 */
#include "support/kvAlsaFileDevice.h"

#include <QFile>

#include <alsa/asoundlib.h>

namespace {

// False when the file cannot be opened or when fewer bytes were written than given; the
// constructor does not check the result.
bool WriteAll(const QString& aPath, const QByteArray& aBytes)
{
  QFile file(aPath);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(aBytes) == aBytes.size();
}

}  // namespace

tAlsaFileDevice::tAlsaFileDevice(int aDevices, const QByteArray& aCaptureBytes)
{
  // Without a temporary folder nothing is written and the environment is not changed; IsValid then
  // reports false.
  if (!fDir.isValid())
    return;
  const QString silence = fDir.filePath("silence.raw");
  const QString capture = fDir.filePath("in.raw");
  WriteAll(silence, QByteArray(4096, '\0'));
  // An empty aCaptureBytes gives 4096 zero bytes to capture from instead.
  WriteAll(capture, aCaptureBytes.isEmpty() ? QByteArray(4096, '\0') : aCaptureBytes);
  // Starts the output file empty, so OutputBytes reads only what playback writes.
  WriteAll(OutputPath(), {});

  QByteArray config;
  if (aDevices & cOutput)
    config += "pcm.kvout {\n  type file\n  slave.pcm { type null }\n  file \"" + OutputPath().toUtf8() +
              "\"\n  infile \"" + silence.toUtf8() + "\"\n  format \"raw\"\n}\n";
  if (aDevices & cInput)
    config += "pcm.kvin {\n  type file\n  slave.pcm { type null }\n  file \"/dev/null\"\n  infile \"" +
              capture.toUtf8() + "\"\n  format \"raw\"\n}\n";
  // This device is added whatever aDevices holds, including cNoDevices.
  config += "pcm.kvunplugged {\n  type hw\n  card 99\n}\n";
  const QString configPath = fDir.filePath("asound.conf");
  WriteAll(configPath, config);

  // Keeps the earlier value so the destructor can put it back; when there was none, the destructor
  // unsets the variable.
  if (qEnvironmentVariableIsSet("ALSA_CONFIG_PATH"))
    fSavedPath = qgetenv("ALSA_CONFIG_PATH");
  qputenv("ALSA_CONFIG_PATH", configPath.toUtf8());
  // A test that ran before in this process may have left ALSA holding another configuration.
  AlsaForgetCachedConfiguration();
}

tAlsaFileDevice::~tAlsaFileDevice()
{
  if (fSavedPath)
    qputenv("ALSA_CONFIG_PATH", *fSavedPath);
  else
    qunsetenv("ALSA_CONFIG_PATH");
}

QByteArray tAlsaFileDevice::OutputBytes() const
{
  QFile file(OutputPath());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ---- Cached ALSA configuration -----------------------------------------------------------------

void AlsaForgetCachedConfiguration()
{
  snd_config_update_free_global();
}
