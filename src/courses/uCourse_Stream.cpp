// The course file: writer, reader and the file operations.

#include "courses/uCourse.h"
#include "courses/uCourseContainer.h"
#include "courses/uCourse_Internal.h"

#include "foundation/uAES.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uMurmurHash3.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uSharedFiles.h"
#include "foundation/uStoredSeeds.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary_Stream.h"
#include "setup/uExSetup.h"
#include "theory/uExSetupDataV6.h"
#include "theory/uToneLibrary.h"

#include <QBuffer>
#include <QFile>

#include <limits>

namespace kvCourse {

// Reads a chunk's 4-byte id, then its 4-byte size. The size is not read when reading the id fails,
// and false means the stream ended early.
bool ReadChunkHeader(QIODevice& aStream, uint32_t& aID, uint32_t& aSize)
{
  return StreamReadCardinal(aStream, aID) && StreamReadCardinal(aStream, aSize);
}

// True only when all aSize bytes were there. On a short read aBody holds what was read, and the
// caller stops.
bool ReadChunkBody(QIODevice& aStream, int64_t aSize, QByteArray& aBody)
{
  aBody = StreamReadUpTo(aStream, aSize);
  return aBody.size() == aSize;
}

// A path for which tCourseFormat::HasLanguage holds names a course inside a container;
// CourseFileExists refuses such paths.
bool IsContainerCoursePath(const QString& aPath)
{
  return tCourseFormat::HasLanguage(aPath);
}

// Only these five versions are read. Any other version, lvNotSet and lvFuture among them, makes
// loading fail.
bool IsSupportedVersion(tLessonVersion aLessonVersion)
{
  using enum tLessonVersion;
  return aLessonVersion == lv60 || aLessonVersion == lv61 || aLessonVersion == lv70 || aLessonVersion == lv71 ||
         aLessonVersion == lv72;
}

}  // namespace kvCourse

namespace {

// MurmurHash3 x86 32-bit of the first aCount bytes with the given seed. The count is narrowed to
// int32_t.
uint32_t HashBytes(const QByteArray& aBytes, int64_t aCount, uint32_t aSeed)
{
  uint32_t hash = 0;
  return MurmurHash3_x86_32(aBytes.constData(), int32_t(aCount), hash, aSeed);
}

}  // namespace

// ---- Writing ---------------------------------------------------------------------------------

int tFileCourse::UpdateAndSaveScoreLibrary(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  // The scores still referenced by lessons. With none, the library is dropped and nothing is
  // written, so the file carries no score chunks.
  std::vector<int64_t> ids;
  GetScoreIDsInUse(ids);
  if (ids.empty()) {
    fScoreLibrary.reset();
    return 0;
  }
  kvAssert(fScoreLibrary != nullptr,
           QStringLiteral("tFileCourse.UpdateAndSaveScoreLibrary: Assumed fScoreLibrary to be tStreamScoreLib here!"));
  // Unreferenced scores are pruned first. The library is then written twice: as the stream library
  // (vlv80 for lv72, vlv60 for older versions) and as a SQLite-backed copy keyed by the course's
  // unique id, always vlv80. On reading, the SQLite chunk is used only when no stream library came
  // before it. The return value is the sum of both byte counts.
  fScoreLibrary->RemoveUnusedScores(ids);
  int written = fScoreLibrary->SaveToStream(aStream, aLessonVersion == tLessonVersion::lv72 ? tVoiceListVersion::vlv80
                                                                                            : tVoiceListVersion::vlv60);
  tSQLiteStreamScoreLib database(fHeader->GetUniqueCourseID());
  database.Assign(*fScoreLibrary, true);
  database.WriteScoreListToSQL();
  written += database.SaveToStream(aStream, tVoiceListVersion::vlv80);
  return written;
}

bool tFileCourse::SaveCourseToStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  // A zero outer id means the version cannot be written, and nothing reaches the stream.
  const uint32_t outerID = tCourseHeader::OuterIDOfVersion(aLessonVersion);
  if (outerID == 0) {
    kvWarnInternal(QStringLiteral("tFileCourse.SaveCourseToStream: unsupported version ") +
                   LessonVersionName(aLessonVersion));
    return false;
  }
  try {
    // The header is taken from the modules before it is written below, because loading checks the
    // header's module and lesson counts against what is read.
    SetHeaderFromModules();
    // The body that follows the header is built first in its own buffer: the tone library (only
    // when lessons use customized tones), then the score library, then the module lists. The score
    // chunks come before the lessons because ReadLesson resolves score references against the
    // library read so far.
    QBuffer content;
    content.open(QIODevice::WriteOnly);
    if (UsesCustomizedTones()) {
      tToneLibrary* library = GetToneLibrary();
      kvAssert(library != nullptr, QStringLiteral("tFileCourse.SaveCourseToStream: no tone library"));
      library->SaveToStream(content, aLessonVersion);
    }
    UpdateAndSaveScoreLibrary(content, aLessonVersion);
    for (const auto& list : fModuleLists)
      list->SaveToStream(content, aLessonVersion);
    // The id part is a hash of that body. It is recomputed on each save unless it is locked and
    // already non-zero; a locked zero is still filled in.
    if (fHeader->fIDPart == 0 || !fHeader->fLockCourseID)
      fHeader->fIDPart = HashBytes(content.data(), content.data().size(), cCourseIdPartSeed);

    // The whole file is made in memory, so that the stream receives it complete or not at all.
    QByteArray file;
    QBuffer out(&file);
    out.open(QIODevice::WriteOnly);
    // Layout: outer id, content size, header, assets when present and non-empty, body, then from
    // lv70 a 4-byte trailer. The size counts every byte after the first 8 and before the trailer,
    // so a 1000-byte file without a trailer stores 992.
    StreamWriteCardinal(out, outerID);
    int64_t sizePosition = 0;
    StreamReserveCardinal(out, sizePosition);
    fHeader->SaveToStream(out, aLessonVersion);
    if (fHeader->fAssets && !fHeader->fAssets->IsEmpty())
      fHeader->fAssets->SaveToStream(out);
    out.write(content.data());
    const int64_t contentSize = file.size() - 8;
    kvAssert(contentSize <= int64_t(cCourseFileMaxBytes),
             QStringLiteral("tFileCourse.SaveCourseToStream: the course is too large"));
    StreamPatchCardinal(out, sizePosition, uint32_t(contentSize));
    // After the size is patched, the position is moved back to the end. The trailer hashes every
    // byte before it, the 8-byte prefix included.
    if (aLessonVersion >= tLessonVersion::lv70) {
      out.seek(file.size());
      StreamWriteCardinal(out, HashBytes(file, file.size(), cCourseTrailerSeed));
    }
    // True only when the stream took every byte. Exceptions raised while building are shown and
    // give false.
    return aStream.write(file) == file.size();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtExceptionInternal, QStringLiteral("tFileCourse.SaveCourseToStream"), e);
    return false;
  }
}

// The course is serialized into memory first, so a failed serialization only shows an alert and
// leaves the file untouched. Failing to create, write or commit the safe-write file throws
// eStreamError to the caller. The path becomes the course's only after a successful commit.
bool tFileCourse::SaveToFile(const QString& aFileName, tLessonVersion aLessonVersion)
{
  QBuffer memory;
  memory.open(QIODevice::WriteOnly);
  if (!SaveCourseToStream(memory, aLessonVersion)) {
    OSShowMessageHint(tOSMessageType::omtAlert, gProgStr.Lines(6158), QString());
    return false;
  }
  QString error;
  std::unique_ptr<tSafeWriteFile> file = tSafeWriteFile::Create(aFileName, false, error);
  if (!file)
    throw eStreamError(QStringLiteral("tFileCourse.SaveToFile: %1: %2").arg(aFileName, error).toStdString());
  if (file->write(memory.data()) != memory.data().size() || !file->Commit())
    throw eStreamError(
        QStringLiteral("tFileCourse.SaveToFile: %1: %2").arg(aFileName, file->CommitError()).toStdString());
  SetFilePath(aFileName);
  return true;
}

// ---- Reading ---------------------------------------------------------------------------------

std::unique_ptr<tCourseLesson> tFileCourse::ReadLesson(QIODevice& aStream, tLessonVersion& aLessonVersion,
                                                       bool& aUsesCustomizedTones)
{
  // The start position is kept so that any failure, an exception included, leaves the stream where
  // the lesson began.
  const int64_t position = aStream.pos();
  try {
    uint8_t exercise = 0;
    // The first byte is the exercise ordinal. A byte above excMelodyImit's ordinal is not read as
    // a lesson.
    if (StreamReadByte(aStream, exercise) && exercise <= Ord(tExerciseID::excMelodyImit)) {
      std::unique_ptr<tCourseLesson> lesson = tCourseLesson::CreateForExercise(EnumFromOrd<tExerciseID>(exercise));
      if (lesson->LoadFromStream(aStream, aLessonVersion)) {
        tExSetupBase* setup = lesson->ExSetup();
        // Rhythm and melody setups refer to scores. If a library has already been read, the
        // references are filled from it and the permissions are recomputed; if not, the references
        // are cleared.
        if (setup && (setup->ExerciseSetupType() == tExerciseSetupType::xstRhythm ||
                      setup->ExerciseSetupType() == tExerciseSetupType::xstMelody)) {
          tLessonScoreRefList& references = setup->AsScoreLib()->ScoreReferenceList();
          if (fScoreLibrary) {
            references.PopulateScores(*fScoreLibrary);
            setup->UpdatePermissions();
          } else {
            references.Clear();
          }
        }
        // This only sets the flag and never clears it, so it gathers over all lessons of the
        // course.
        if (setup && setup->UsesCustomizedTones())
          aUsesCustomizedTones = true;
        return lesson;
      }
    }
  } catch (const eUnsupportedFeature&) {
    // A lesson that needs an unsupported feature marks the version lvFuture. Loading then fails
    // without the internal warning, and LoadFromFileWarn tells the user.
    aLessonVersion = tLessonVersion::lvFuture;
  } catch (const std::exception& e) {
    kvWarnInternal(QStringLiteral("tFileCourse.ReadLesson: ") + QString::fromUtf8(e.what()));
  }
  aStream.seek(position);
  return nullptr;
}

bool tFileCourse::ReadChunks(QIODevice& aStream, int64_t aContentEnd, tLessonVersion& aLessonVersion,
                             bool& aUsesCustomizedTones)
{
  // Chunks follow one another up to aContentEnd, and ids not handled below are skipped whole.
  // Example: at position 100, a chunk of size 50 with aContentEnd 140 fails, since 150 > 140, so a
  // chunk never reads into the trailer.
  while (aStream.pos() < aContentEnd) {
    uint32_t id = 0, size = 0;
    if (!kvCourse::ReadChunkHeader(aStream, id, size))
      return false;
    // Every body is read from a buffer of exactly its size, and reading goes on at its end
    // whatever its reader consumed; a chunk reaching past the content fails.
    QByteArray body;
    if (aStream.pos() + int64_t(size) > aContentEnd || !kvCourse::ReadChunkBody(aStream, size, body))
      return false;
    QBuffer chunk(&body);
    chunk.open(QIODevice::ReadOnly);
    switch (id) {
      case cChunkIdKS75:
        if (!fScoreLibrary)
          fScoreLibrary = std::make_unique<tStreamScoreLib>();
        if (!fScoreLibrary->LoadFromStream(chunk, size))
          return false;
        break;
      case cChunkIdKVTA:
        fHeader->fAssets = std::make_unique<tCourseAssets>();
        fHeader->fAssets->LoadFromStream(chunk, size, aLessonVersion);
        break;
      case cChunkIdKVMD:
        // Used only when no KS75 chunk came first. Its scores are copied into a stream library,
        // which later lessons resolve against.
        if (!fScoreLibrary) {
          tSQLiteStreamScoreLib database(fHeader->GetUniqueCourseID());
          if (!database.LoadFromStream(chunk, size))
            return false;
          auto scores = std::make_unique<tStreamScoreLib>();
          scores->Assign(database, false);
          fScoreLibrary = std::move(scores);
        }
        break;
      case cChunkIdKVTD:
        if (!fToneLibrary)
          fToneLibrary = std::make_unique<tToneLibrary>();
        fToneLibrary->LoadFromStream(chunk, aLessonVersion);
        break;
      // The modules are rebuilt from the header as soon as it is read, before any later lesson
      // chunk is added.
      case cChunkIdKVTH:
        if (!fHeader->LoadFromStream(chunk, aLessonVersion))
          return false;
        SetModulesFromHeader();
        break;
      case cChunkIdKVTL: {
        // One unreadable lesson fails the whole course.
        std::unique_ptr<tCourseLesson> lesson = ReadLesson(chunk, aLessonVersion, aUsesCustomizedTones);
        if (!lesson)
          return false;
        AddLesson(std::move(lesson));
        break;
      }
      default: break;
    }
  }
  return true;
}

// For each exercise, the header's module count must equal the module list's, and each module's
// lesson count must equal the lessons actually added. Example: a header that promises 5 lessons in
// a module that received 4 fails the course.
bool tFileCourse::CheckStructure() const
{
  for (int e = 0; e <= Ord(tExerciseID::excMelodyImit); ++e) {
    const tExerciseID exercise = EnumFromOrd<tExerciseID>(e);
    const std::vector<tModuleHeader>& headers = fHeader->fModuleHeaders[exercise];
    const tCourseModuleList& list = *fModuleLists[exercise];
    if (int(headers.size()) != list.Count())
      return false;
    for (int m = 0; m < list.Count(); ++m)
      if (headers[size_t(m)].LessonCount != list.Items(m)->Count())
        return false;
  }
  return true;
}

bool tFileCourse::LoadCourseFromStream(QIODevice& aStream, tLessonVersion& aLessonVersion)
{
  using enum tLessonVersion;
  // The version stays lvNotSet until the outer id is read, so a caller sees lvNotSet when even the
  // first 8 bytes are missing.
  aLessonVersion = lvNotSet;
  // The read stops at the content bound plus 12 bytes: 8 for the outer id and size, and 4 for the
  // trailer.
  if (aStream.isSequential()) {
    // The trailer is checked before the chunks are read: a stream that cannot move is read
    // into memory first (within the bound of a course file).
    QByteArray bytes = StreamReadUpTo(aStream, int64_t(cCourseFileMaxBytes) + 12);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return LoadCourseFromStream(buffer, aLessonVersion);
  }
  const int64_t start = aStream.pos();
  uint32_t outerID = 0, contentSize = 0;
  if (!StreamReadCardinal(aStream, outerID) || !StreamReadCardinal(aStream, contentSize))
    return false;
  // The outer id also selects the version. An unsupported version returns false, with
  // aLessonVersion left at the version the id named.
  aLessonVersion = tCourseHeader::GetLessonVersion(outerID);
  if (!kvCourse::IsSupportedVersion(aLessonVersion))
    return false;
  const bool hasTrailer = aLessonVersion >= lv70;
  const int64_t contentEnd = start + 8 + int64_t(contentSize);

  bool result = true;
  // The content must be within the bound, and the stream must be long enough for it and, from
  // lv70, for the 4-byte trailer. The trailer is compared with the hash of the 8-byte prefix and
  // the content, and only then does reading go back to the first chunk at start + 8.
  if (int64_t(contentSize) > int64_t(cCourseFileMaxBytes) || aStream.size() < contentEnd + (hasTrailer ? 4 : 0)) {
    result = false;
  } else if (hasTrailer) {
    aStream.seek(start);
    const QByteArray covered = StreamReadUpTo(aStream, 8 + int64_t(contentSize));
    uint32_t trailer = 0;
    result = covered.size() == 8 + int64_t(contentSize) && StreamReadCardinal(aStream, trailer) &&
             trailer == HashBytes(covered, covered.size(), cCourseTrailerSeed);
    aStream.seek(start + 8);
  }

  bool usesCustomizedTones = false;
  if (result)
    result = ReadChunks(aStream, contentEnd, aLessonVersion, usesCustomizedTones);
  // After a trailer, the stream is left past it, where any following data would begin.
  if (result && hasTrailer)
    aStream.seek(contentEnd + 4);

  // Customized tones need the tone library from the file. For lv60 and lv61, the library gets new
  // ids and every lesson's tone references are remapped before the definitions are handed to the
  // lessons. In every other case, a failed read included, the library is dropped.
  if (result && usesCustomizedTones) {
    kvAssert(fToneLibrary != nullptr,
             QStringLiteral("tFileCourse.LoadCourseFromStream: No tone library found in course, but lessons use it"));
    if (aLessonVersion == lv60 || aLessonVersion == lv61) {
      tToneLibraryRemap remap;
      fToneLibrary->UpgradeIDs(remap);
      RemapCustomToneUse(remap);
    }
    SetLessonsToneDefinitions();
  } else {
    fToneLibrary.reset();
  }
  // The structure check runs only when everything before it succeeded.
  if (result)
    result = CheckStructure();
  // Warns when a supported version still failed to load. Unsupported versions returned earlier,
  // and a lesson that marked the version lvFuture fails without a warning.
  if (result != kvCourse::IsSupportedVersion(aLessonVersion))
    kvWarnInternal(QStringLiteral("tFileCourse.LoadCourseFromStream: Load course failed but version is supported!"));
  return result;
}

bool tFileCourse::CourseFileExists(const QString& aPath)
{
  // Container course paths are refused with an internal warning, and an empty path is never
  // treated as a file.
  if (kvCourse::IsContainerCoursePath(aPath)) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tFileCourse.CourseFileExists: not supporting StandardCourse aFilePath:%s"), {aPath}));
    return false;
  }
  return !aPath.isEmpty() && OSFileExists(aPath);
}

bool tFileCourse::LoadFromFile(const QString& aPath, tLessonVersion& aLessonVersion)
{
  aLessonVersion = tLessonVersion::lvNotSet;
  if (!CourseFileExists(aPath))
    return false;
  try {
    // A file above the bound is refused before it is read.
    const int64_t size = OSFileSize(aPath);
    // The bound is the content limit plus 12 bytes for the id, the size and the trailer. A
    // negative size is refused too.
    if (size < 0 || size > int64_t(cCourseFileMaxBytes) + 12)
      throw eReadError(QStringLiteral("the file is larger than a course file can be").toStdString());
    std::unique_ptr<QFile> file = tSharedFiles::OpenForRead(aPath, false);
    if (!file)
      throw eReadError(QStringLiteral("the file cannot be opened").toStdString());
    // The file is read whole into memory and closed before parsing, so LoadCourseFromStream works
    // on a random-access buffer.
    QByteArray bytes = StreamReadUpTo(*file, size);
    file.reset();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool loaded = LoadCourseFromStream(buffer, aLessonVersion);
    // The path is taken only when the course loaded with a supported version.
    if (!loaded || !kvCourse::IsSupportedVersion(aLessonVersion))
      return false;
    SetFilePath(aPath);
    return true;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tFileCourse.LoadFromFile: Error loading file: ") + aPath, e);
    return false;
  }
}

bool tFileCourse::LoadFromFileWarn(const QString& aPath)
{
  tLessonVersion version = tLessonVersion::lvNotSet;
  const bool loaded = LoadFromFile(aPath, version);
  // lvFuture is reported to the user along with the path. Any other failure is reported, if at
  // all, by LoadFromFile itself.
  if (version == tLessonVersion::lvFuture)
    OSShowMessageHint(tOSMessageType::omtAlert, gProgStr.Lines(5017) + QStringLiteral("\r\n") + aPath, QString());
  return loaded;
}
