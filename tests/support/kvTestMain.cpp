// The main() of every test executable: an offscreen Qt application for the whole run, a
// private runtime folder, and nothing that touches the real home (each test that needs data
// files uses tTempRootTest).
//
// The tests run in a working folder of their own: a file written by a relative path lands
// there, never in the checkout or wherever the program was started. A test that leaves
// anything there is named, the leftovers are removed, and the run fails.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class tWorkingFolderWatch : public ::testing::EmptyTestEventListener
{
public:
  explicit tWorkingFolderWatch(const QString& aPath) : fPath(aPath) {}

  void OnTestEnd(const ::testing::TestInfo& aInfo) override
  {
    QDir dir(fPath);
    const QStringList left = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (left.isEmpty())
      return;
    const QString name = QStringLiteral("%1.%2").arg(aInfo.test_suite_name(), aInfo.name());
    std::printf("[  STRAY   ] %s left in the working folder: %s\n", qPrintable(name), qPrintable(left.join(", ")));
    std::fflush(stdout);
    fOffenders.append(name);
    for (const QString& entry : left) {
      const QString path = dir.filePath(entry);
      if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
      else
        QFile::remove(path);
    }
  }

  const QStringList& Offenders() const { return fOffenders; }

private:
  QString fPath;
  QStringList fOffenders;
};

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("JACK_NO_START_SERVER", "1");
  QTemporaryDir runtimeDir;
  if (runtimeDir.isValid()) {
    QFile::setPermissions(runtimeDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
  }
  // GoogleTest resolves a relative --gtest_output against the folder it was started in.
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);

  QTemporaryDir workingDir;
  tWorkingFolderWatch* watch = nullptr;
  if (workingDir.isValid() && QDir::setCurrent(workingDir.path())) {
    watch = new tWorkingFolderWatch(workingDir.path());
    ::testing::UnitTest::GetInstance()->listeners().Append(watch);  // owned by GoogleTest
  }
  int result = RUN_ALL_TESTS();
  if (watch && !watch->Offenders().isEmpty()) {
    std::printf("[  STRAY   ] %lld test(s) wrote into the working folder: %s\n",
                static_cast<long long>(watch->Offenders().size()), qPrintable(watch->Offenders().join(", ")));
    result = 1;
  }
  return result;
}
