#pragma once
// Hand-written MusicXML for the import tests: small builders for partwise documents, a fixture
// that writes a document to a private folder and imports it into a fresh score, and a writer of
// compressed (.mxl) archives.

#include "library/uMusicXML.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_ImportMusicXml.h"
#include "support/kvWarnCatcher.h"
#include "theory/uToneLibrary.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace kvMusicXmlTest {

inline const QString cDecl = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)");

// <attributes> with divisions, key and time (a value below 0 leaves its element out).
inline QString Attr(int aDivisions, int aBeats = 4, int aBeatType = 4, int aFifths = 0)
{
  QString s = QStringLiteral("<attributes>");
  if (aDivisions >= 0)
    s += QStringLiteral("<divisions>%1</divisions>").arg(aDivisions);
  s += QStringLiteral("<key><fifths>%1</fifths></key>").arg(aFifths);
  if (aBeats >= 0)
    s += QStringLiteral("<time><beats>%1</beats><beat-type>%2</beat-type></time>").arg(aBeats).arg(aBeatType);
  return s + QStringLiteral("<clef><sign>G</sign><line>2</line></clef></attributes>");
}

// A pitched note; aExtra goes inside <note> after the type.
inline QString N(const QString& aStep, int aOctave, int aDuration, const QString& aType = QStringLiteral("quarter"),
                 const QString& aExtra = QString())
{
  return QStringLiteral("<note><pitch><step>%1</step><octave>%2</octave></pitch><duration>%3</duration>"
                        "<type>%4</type>%5</note>")
      .arg(aStep)
      .arg(aOctave)
      .arg(aDuration)
      .arg(aType, aExtra);
}

inline QString Rest(int aDuration, const QString& aType = QStringLiteral("quarter"))
{
  return QStringLiteral("<note><rest/><duration>%1</duration><type>%2</type></note>").arg(aDuration).arg(aType);
}

inline QString Measure(int aNumber, const QString& aContent)
{
  return QStringLiteral("<measure number=\"%1\">%2</measure>").arg(aNumber).arg(aContent);
}

// A partwise document with the given parts: pairs of (id, content of <part>).
inline QByteArray Partwise(const std::vector<std::pair<QString, QString>>& aParts, const QString& aHead = QString())
{
  QString s = cDecl + QStringLiteral("<score-partwise version=\"3.1\">") + aHead + QStringLiteral("<part-list>");
  for (const auto& [id, content] : aParts)
    s += QStringLiteral("<score-part id=\"%1\"><part-name>Voice %1</part-name></score-part>").arg(id);
  s += QStringLiteral("</part-list>");
  for (const auto& [id, content] : aParts)
    s += QStringLiteral("<part id=\"%1\">%2</part>").arg(id, content);
  return (s + QStringLiteral("</score-partwise>")).toUtf8();
}

inline QByteArray OnePart(const QString& aContent, const QString& aHead = QString())
{
  return Partwise({{QStringLiteral("P1"), aContent}}, aHead);
}

// A ZIP archive with the given entries (name, bytes).
inline bool WriteZip(const QString& aPath, const std::vector<std::pair<QString, QByteArray>>& aEntries)
{
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(aPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr)
    return false;
  for (const auto& [name, bytes] : aEntries) {
    // libzip reads the buffer when the archive is closed: give it a copy it frees itself (an
    // empty entry needs none).
    void* copy = bytes.isEmpty() ? nullptr : malloc(size_t(bytes.size()));
    if (copy != nullptr)
      memcpy(copy, bytes.constData(), size_t(bytes.size()));
    zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1);
    if (source == nullptr || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;
}

inline QByteArray Container(const QString& aFullPath)
{
  return (cDecl + QStringLiteral("<container><rootfiles><rootfile full-path=\"%1\" "
                                 "media-type=\"application/vnd.recordare.musicxml+xml\"/></rootfiles></container>")
                      .arg(aFullPath))
      .toUtf8();
}

}  // namespace kvMusicXmlTest

// Imports a document written to a private folder into a fresh owning score.
class tMusicXmlTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SetScreenScale(1.0);
    gToneLibrary = std::make_unique<tToneLibrary>();
    ASSERT_TRUE(fDir.isValid());
  }
  void TearDown() override
  {
    fImporter.reset();
    fList.reset();
    gToneLibrary.reset();
  }

  QString Write(const QByteArray& aBytes, const QString& aName = QStringLiteral("score.xml"))
  {
    const QString path = fDir.filePath(aName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(aBytes);
    return path;
  }

  tMusicXMLImportResult ImportFile(const QString& aPath)
  {
    fList = std::make_unique<tVoiceListStaff>(true, 0);
    fImporter = std::make_unique<tMusicXMLImporter>();
    return fImporter->ImportXmlFile(aPath, fList.get(), fStats);
  }

  tMusicXMLImportResult Import(const QByteArray& aBytes, const QString& aName = QStringLiteral("score.xml"))
  {
    return ImportFile(Write(aBytes, aName));
  }

  // The message text.
  QString Text() const { return fImporter->UnsupportedElements(); }
  bool HasKind(tMusicXMLImportErrorType aKind) const
  {
    const auto& kinds = fImporter->ErrorTypeList();
    return std::find(kinds.begin(), kinds.end(), aKind) != kinds.end();
  }
  // The imported voice of the n-th part (after any chord voices).
  tVoiceImportMusicXml* PartVoice(int aPart) const
  {
    int seen = 0;
    for (tVoiceStaff* voice : *fList)
      if (auto* imported = dynamic_cast<tVoiceImportMusicXml*>(voice)) {
        if (seen == aPart)
          return imported;
        ++seen;
      }
    return nullptr;
  }
  // The first note that is not a rest (a short first bar is padded with rests in front).
  static tNote* FirstNote(const tVoiceStaff* aVoice)
  {
    const int index = aVoice->GetFirstNoteIndex();
    return index >= 0 && index < aVoice->Count() ? aVoice->Items(index) : nullptr;
  }
  // Tones of the voice's notes (-1 for rests).
  static std::vector<int> Tones(const tVoiceStaff* aVoice)
  {
    std::vector<int> result;
    for (int i = 0; i < aVoice->Count(); ++i)
      result.push_back(aVoice->Items(i)->IsRest() ? -1 : aVoice->Items(i)->Tone());
    return result;
  }
  static std::vector<int32_t> Positions(const tVoiceStaff* aVoice)
  {
    std::vector<int32_t> result;
    for (int i = 0; i < aVoice->Count(); ++i)
      result.push_back(aVoice->GetNoteAbsolutePosition(i));
    return result;
  }

  QTemporaryDir fDir;
  std::unique_ptr<tVoiceListStaff> fList;
  std::unique_ptr<tMusicXMLImporter> fImporter;
  tMusicXMLImporterStats fStats;
  tWarnCatcher fWarnings;
};
