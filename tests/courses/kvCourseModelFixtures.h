#pragma once
// Shared pieces of the course-model and course-file tests: a fixture with a temporary data root,
// the program's tone library, a fake clock and the texts the model formats; library scores
// made from a small real score; byte helpers for hand-laid chunks.

#include "courses/uCourse.h"
#include "foundation/uMurmurHash3.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uStoredSeeds.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary.h"
#include "library/uScoreLibrary_Stream.h"
#include "score/kvVoiceListBuilders.h"
#include "setup/uExSetup.h"
#include "support/kvFakeClock.h"
#include "support/kvProgStrLines.h"
#include "support/kvStreamBytes.h"
#include "support/kvTempRoot.h"
#include "theory/uToneLibrary.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace kvCourseTest {

inline QByteArray U8(uint8_t aValue)
{
  return QByteArray(1, char(aValue));
}
inline QByteArray U16(uint16_t aValue)
{
  QByteArray b(2, '\0');
  b[0] = char(aValue & 0xFF);
  b[1] = char(aValue >> 8);
  return b;
}
inline QByteArray U32(uint32_t aValue)
{
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i)
    b[i] = char((aValue >> (8 * i)) & 0xFF);
  return b;
}
inline QByteArray F64(double aValue)
{
  QByteArray b(8, '\0');
  uint64_t raw = 0;
  std::memcpy(&raw, &aValue, 8);
  for (int i = 0; i < 8; ++i)
    b[i] = char((raw >> (8 * i)) & 0xFF);
  return b;
}
inline QByteArray Str16(const char* aText)
{
  const QByteArray utf8(aText);
  return U16(uint16_t(utf8.size())) + utf8;
}
// A chunk: the 4-byte id, the body's size and the body.
inline QByteArray Chunk(const char* aID, const QByteArray& aBody)
{
  return QByteArray(aID, 4) + U32(uint32_t(aBody.size())) + aBody;
}
// A whole course file: outer id, content size, chunks and, when asked, the trailer computed
// with the trailer seed.
inline QByteArray CourseFile(const char* aOuterID, const QByteArray& aChunks, bool aTrailer)
{
  QByteArray file = QByteArray(aOuterID, 4) + U32(uint32_t(aChunks.size())) + aChunks;
  if (aTrailer) {
    uint32_t hash = 0;
    file += U32(MurmurHash3_x86_32(file.constData(), int32_t(file.size()), hash, cCourseTrailerSeed));
  }
  return file;
}
// The setup's own stream for a version, from the setup area's writer.
inline QByteArray SetupBytes(tExSetupBase& aSetup, tLessonVersion aVersion)
{
  return Bytes([&](QIODevice& s) { return aSetup.SaveToStream(s, aVersion); });
}

// One voice in D major, 3/4, two bars, as a library score of its own hash.
inline std::unique_ptr<tLibScore> MakeScore(const QString& aTitle, uint32_t aHash, double aTime)
{
  using namespace kvScoreTest;
  tVoiceListStaff music(true, 2);
  music.TimeSignature().SetIndex(tTimeSignatureIndex::ts3_4);
  tVoiceStaff* voice = AddVoice(music, tVoiceRole::vrQuestion);
  Append(*voice, 62, tNoteValue::nvHalf, tNoteType::ntDotted);
  Append(*voice, 66, tNoteValue::nvHalf, tNoteType::ntDotted);
  auto score =
      std::make_unique<tLibScore>(QStringLiteral("Creator"), QStringLiteral("Anon"), aTitle, QStringLiteral("Folk"), 0,
                                  tScaleMode::roMajor, 96, tTimeSignatureIndex::ts3_4, false, 1, 0);
  score->SetBlobBytes(Write(music, tVoiceListVersion::vlv80));
  score->SetTimeStamp(aTime);
  score->SetBlobHash(aHash);
  score->VoiceList();
  return score;
}

// A custom chord (C, E flat, G sharp) of aID named aName in the library's chord list.
inline void AddCustomChord(tToneLibrary& aLibrary, int aID, const char* aName)
{
  tChordDefinitionStatic def;
  def.ChordID = aID;
  def.Tones[0].Tone = 60;
  def.Tones[1].Tone = 63;
  def.Tones[2].Tone = 68;
  def.TonesCount = 3;
  def.Name = QString::fromUtf8(aName);
  aLibrary.Chords()->SetCustomChord(aID, def);
}

// A reference to aScore in a score-library setup.
inline void AddReference(tExSetupBase& aSetup, tLibScore* aScore)
{
  tLessonScoreRefList& list = aSetup.AsScoreLib()->ScoreReferenceList();
  list.Add(tLessonScoreReference::CreateFromScore(aScore, list.ScoreRefConfig()));
}

class tCourseTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gToneLibrary = std::make_unique<tToneLibrary>();
    gToneLibrary->ChordInversions()->UpdateNames();
    fLines = std::make_unique<tProgStrLines>(std::initializer_list<std::pair<int, const char*>>{
        {4352, "Untitled"}, {5017, "Newer file"}, {6140, "Module %d"}, {6158, "Not saved"}, {6203, "Lesson %d"}});
  }
  void TearDown() override
  {
    fLines.reset();
    gToneLibrary.reset();
    tTempRootTest::TearDown();
  }

  tFakeClock fClock{45658.5};
  std::unique_ptr<tProgStrLines> fLines;
};

}  // namespace kvCourseTest
