#pragma once
// A temporary home for one test: XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and HOME all
// point into a fresh QTemporaryDir, restored afterwards.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

class tTempRoot
{
public:
  tTempRoot();
  ~tTempRoot();
  tTempRoot(const tTempRoot&) = delete;
  tTempRoot& operator=(const tTempRoot&) = delete;

  bool IsValid() const { return fDir.isValid(); }
  // The temporary folder itself ("/" at the end not included).
  QString Path() const { return fDir.path(); }
  // A path inside the temporary folder.
  QString FilePath(const QString& aRelative) const { return fDir.filePath(aRelative); }
  QString DataHome() const { return FilePath("data"); }
  QString ConfigHome() const { return FilePath("config"); }

private:
  QTemporaryDir fDir;
  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> fSaved;
};

// Base fixture for tests that touch data files or settings.
class tTempRootTest : public ::testing::Test
{
protected:
  std::unique_ptr<tTempRoot> fRoot;
  void SetUp() override
  {
    fRoot = std::make_unique<tTempRoot>();
    ASSERT_TRUE(fRoot->IsValid());
  }
  void TearDown() override { fRoot.reset(); }
};

// Reads a whole file (empty when it cannot be read).
QByteArray ReadFileBytes(const QString& aPath);
// Writes a whole file, creating folders; false on failure.
bool WriteFileBytes(const QString& aPath, const QByteArray& aBytes);
// Bytes from a hex text such as "24 4B 4F 52" (spaces and newlines ignored).
QByteArray Hex(const char* aText);
