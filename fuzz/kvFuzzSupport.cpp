/*
 * Prepares a fuzzing process once: an offscreen widget application, a private temporary folder
 * whose subfolders become the home and XDG data, config, cache and runtime roots, and Qt messages
 * silenced unless KV_FUZZ_VERBOSE is set. FuzzInit must run first, because FuzzFolder is empty
 * until then. FuzzWriteFile and FuzzEncrypted turn input bytes into files that the program reads.
 */
#include "kvFuzzSupport.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uSharedFiles.h"

#include <QBuffer>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Non-null once FuzzInit has run, so later calls to FuzzInit return at once.
QTemporaryDir* gTempDir = nullptr;
QString gFolder;

void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

void FuzzInit(int* aArgc, char*** aArgv)
{
  if (gTempDir)  // once per process (the replay runner also starts the seed writer)
    return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("JACK_NO_START_SERVER", "1");
  gTempDir = new QTemporaryDir();
  gFolder = gTempDir->path() + QLatin1Char('/');
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "HOME", "XDG_RUNTIME_DIR"}) {
    const QString path = gFolder + QString::fromLatin1(name);
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv(name, path.toLocal8Bit());
  }
  if (qEnvironmentVariableIsEmpty("KV_FUZZ_VERBOSE"))
    qInstallMessageHandler(QuietMessages);
  // The widget application: harnesses of the answer instruments make widgets.
  new QApplication(*aArgc, *aArgv);  // lives for the whole run
  gPath.Init();
}

const QString& FuzzFolder()
{
  return gFolder;
}

bool FuzzWriteFile(const QString& aPath, const QByteArray& aBytes)
{
  QFile f(aPath);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  // Returns false when the file cannot be opened, and also when fewer bytes are written than
  // given.
  return f.write(aBytes) == aBytes.size();
}

QByteArray FuzzEncrypted(const QByteArray& aPlain)
{
  // QBuffer needs a non-const array, which is why the input is copied first.
  QByteArray plain = aPlain;
  QBuffer input(&plain);
  input.open(QIODevice::ReadOnly);
  QByteArray out;
  QBuffer output(&out);
  output.open(QIODevice::WriteOnly);
  tSharedFiles::Encrypt(input, output);
  return out;
}
