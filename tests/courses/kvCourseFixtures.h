#pragma once
// Shared pieces of the courses tests: a temporary data root with a program folder of its own
// (its "Courses/" folder holds the containers a test makes), the configuration list set up
// empty, hand-written configuration documents and ZIP containers made from hand-written
// entries.

#include "courses/uCourseConfig.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uSharedFiles.h"
#include "support/kvTempRoot.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <zip.h>

#include <utility>
#include <vector>

class tCourseTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    gPath.SetProgramFolder(fRoot->FilePath(QStringLiteral("program/")));
    QDir().mkpath(gPath.CoursesFolder());
    tCourseConfig::Initialize();
  }
  void TearDown() override
  {
    tCourseConfig::UnInitialize();
    gPath.Init();
    tTempRootTest::TearDown();
  }
};

using tZipEntries = std::vector<std::pair<QString, QByteArray>>;

// Writes a ZIP archive of the entries (deflated, or stored as they are) to aPath; false on
// failure.
inline bool WriteZip(const QString& aPath, const tZipEntries& aEntries, bool aStore = false)
{
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(aPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive)
    return false;
  for (const auto& [name, bytes] : aEntries) {
    // The source copies nothing: the bytes stay alive until zip_close below.
    zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    const zip_int64_t index = source ? zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (source)
        zip_source_free(source);
      zip_discard(archive);
      return false;
    }
    if (aStore && zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0) {
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;
}

inline QByteArray Encrypted(const QByteArray& aPlain)
{
  QByteArray plain = aPlain;
  QBuffer input(&plain);
  input.open(QIODevice::ReadOnly);
  QBuffer output;
  output.open(QIODevice::WriteOnly);
  tSharedFiles::Encrypt(input, output);
  return output.data();
}

struct tConfigText
{
  QString Prefix = QStringLiteral("Piano");
  QString IndexId = QStringLiteral("Edition4");
  QString ContainerType = QStringLiteral("Components");
  QString Languages = QStringLiteral("English_US;Deutsch");
  QString Valid = QStringLiteral("TRUE");
  // "name=path" pairs.
  QStringList Assets = {QStringLiteral("icon=images/icon.png"), QStringLiteral("back=images/back.png")};
};

// A configuration document as a container or an installation ships it.
inline QByteArray ConfigXml(const tConfigText& aText = {})
{
  QString assets;
  for (const QString& a : aText.Assets)
    assets += QStringLiteral("      <asset name=\"%1\">%2</asset>\n").arg(a.section('=', 0, 0), a.section('=', 1));
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                        "<courseconfig version=\"1.0\">\n"
                        "  <coursecontainer version=\"1.0\"/>\n"
                        "  <course type=\"install\">\n"
                        "    <configs>\n"
                        "      <config name=\"Valid\">%1</config>\n"
                        "      <config name=\"CourseVersion\">7.1.3</config>\n"
                        "      <config name=\"CourseIndexId\">%2</config>\n"
                        "      <config name=\"CourseIdStr\">piano-basics</config>\n"
                        "      <config name=\"CourseCategory\">StandardSomeFree</config>\n"
                        "      <config name=\"CourseContainerType\">%3</config>\n"
                        "      <config name=\"CoursePrefix\">%4</config>\n"
                        "      <config name=\"XmlId\">pianoBasics</config>\n"
                        "      <config name=\"XmlCourseId\">%4</config>\n"
                        "      <config name=\"XmlCourseIdMigrateFrom\">Old%4</config>\n"
                        "      <config name=\"DefaultVisibility\">LanguageMatch</config>\n"
                        "      <config name=\"CourseLanguages\">%5</config>\n"
                        "    </configs>\n"
                        "    <assets>\n"
                        "%6"
                        "    </assets>\n"
                        "  </course>\n"
                        "</courseconfig>\n")
      .arg(aText.Valid, aText.IndexId, aText.ContainerType, aText.Prefix, aText.Languages, assets)
      .toUtf8();
}

// Reads a configuration document from memory.
inline bool ReadConfig(const QByteArray& aXml, tCourseConfigRec& aRec, bool aInstall = false,
                       tXMLEncryption aEncryption = tXMLEncryption::xePlainText)
{
  QByteArray bytes = aXml;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return tCourseConfig::LoadFromXMLStream(buffer, aEncryption, aRec, aInstall);
}
