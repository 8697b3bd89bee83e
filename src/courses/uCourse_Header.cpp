// The course header: reset, titles, the unique course id, versions and the header chunk.

#include "courses/uCourse.h"
#include "courses/uCourseAssets.h"
#include "courses/uCourse_Internal.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uSharedFiles.h"

#include <QBuffer>
#include <QFileInfo>

#include <cmath>

// Course ids of earlier standard courses and the standard-course index each maps to;
// GetStdCourseIndexIdFromCourseID searches them from the last entry.
const std::vector<tEarlierStdCourse> cEarlierStdCourses = {
    {5434277473349419886ull, tStdCourseIndexId::citStdCourse},
    {10191871790522866880ull, tStdCourseIndexId::citStdCourse},
};

namespace {

constexpr uint16_t cHeaderOptionsRequired = 0x00FE;   // bits 1 to 7 set
constexpr uint16_t cHeaderOptionsForbidden = 0xFF00;  // bits 8 to 15 clear

// The low 32 bits of the truncated value (a date read from a file may be anything: values that
// no 64-bit integer holds give 0).
uint32_t DateStamp(double aValue)
{
  const double truncated = std::trunc(aValue);
  // Written as a negated test so that NaN fails too; the limits sit just inside the int64_t range.
  // A value of -1 gives 0xFFFFFFFF through the unsigned conversion.
  if (!(truncated > -9.2e18 && truncated < 9.2e18))
    return 0;
  return uint32_t(uint64_t(int64_t(truncated)));
}

}  // namespace

tCourseHeader::tCourseHeader()
{
  // Reset supplies the defaults, so a new header and a reset one are alike.
  Reset();
}

tCourseHeader::~tCourseHeader() = default;

void tCourseHeader::Reset()
{
  fTitle.clear();
  // A negative date means not yet stamped; SaveToStream then sets it to the current time.
  fCreationDate = -1.0;
  fLockCourseID = false;
  fExtraData = {};
  fAssets.reset();
  fLessonVersion = tLessonVersion::lvNotSet;
  // 255 sets bits 0 to 7, which passes the option test in LoadFromStream.
  fOptions = 255;
  fOrganizeType = tOrganizeType::ttOrganizeNotSet;
  fFilePath.clear();
  fCourseConfig = tCourseConfigRec();
  fCourseLanguage.clear();
  fIsFullCourseLoaded = false;
  fDescription.clear();
  fAuthor.clear();
  fIDPart = 0;
  for (auto& headers : fModuleHeaders)
    headers.clear();
}

void tCourseHeader::InitNewCourse(const QString& aAuthor)
{
  Reset();
  fAuthor = aAuthor;
  // New courses start in mixed mode.
  fOrganizeType = tOrganizeType::ttOrganizeMixedMode;
}

QString tCourseHeader::GetTitle() const
{
  // Fallbacks in order: the stored title, then the file name without extension, then a fixed
  // program string.
  if (!fTitle.isEmpty())
    return fTitle;
  QString name = QFileInfo(fFilePath).fileName();
  RemoveFileExtInPlace(name);
  if (!name.isEmpty())
    return name;
  return gProgStr.Lines(4352);
}

uint64_t tCourseHeader::GetUniqueCourseID() const
{
  // The high 32 bits come from the scaled creation date, rounded by adding 0.5 and truncating; the
  // low 32 bits are fIDPart.
  return (uint64_t(DateStamp(fCreationDate * 864000.0 + 0.5)) << 32) | fIDPart;
}

uint64_t tCourseHeader::GetUniqueCourseIDOld() const
{
  // Same as above, but rounded with std::nearbyint, which in the default rounding mode takes ties
  // to even: a scaled value of 2.5 gives 3 above and 2 here.
  return (uint64_t(DateStamp(std::nearbyint(fCreationDate * 864000.0))) << 32) | fIDPart;
}

bool tCourseHeader::IsCourseID(uint64_t aCourseID) const
{
  // Ids made with either rounding identify the course.
  return aCourseID == GetUniqueCourseID() || aCourseID == GetUniqueCourseIDOld();
}

bool tCourseHeader::HasOption(int aBit) const
{
  // Bits outside 0 to 15 are reported as absent instead of shifting out of range.
  return aBit >= 0 && aBit <= 15 && (fOptions & (1u << aBit)) != 0;
}

void tCourseHeader::RaiseLessonVersion(tLessonVersion aLessonVersion)
{
  // The version only rises; a lower one is ignored.
  if (aLessonVersion > fLessonVersion)
    fLessonVersion = aLessonVersion;
}

bool tCourseHeader::HasAssetImage(tCourseAssetImageIndex aIndex) const
{
  return fAssets && fAssets->GetImageSize(aIndex) > 0;
}

bool tCourseHeader::HasAssetText(tCourseAssetStrIndex aIndex) const
{
  return fAssets && !fAssets->GetAssetString(aIndex).isEmpty();
}

tLessonVersion tCourseHeader::GetSaveLessonVersion()
{
  return gPath.IsOnPlayAccount() ? tLessonVersion::lv72 : tLessonVersion::lv71;
}

tStdCourseIndexId tCourseHeader::GetStdCourseIndexIdFromCourseID(uint64_t aCourseID)
{
  // Id 0 is never a standard course; it is also what GetUniqueCourseIDFromFile returns when no
  // header can be read.
  if (aCourseID == 0)
    return tStdCourseIndexId::citNotStdCourse;
  // Searched from the end, so a later entry wins when an id appears twice.
  for (auto it = cEarlierStdCourses.rbegin(); it != cEarlierStdCourses.rend(); ++it)
    if (it->CourseID == aCourseID)
      return it->IndexId;
  return tStdCourseIndexId::citNotStdCourse;
}

tLessonVersion tCourseHeader::GetLessonVersion(uint32_t aOuterID)
{
  using enum tLessonVersion;
  switch (aOuterID) {
    case cCourseIdKVTF: return lv60;
    case cCourseIdKC61: return lv61;
    case cCourseIdKC70: return lv70;
    case cCourseIdKC71: return lv71;
    case cCourseIdKC72: return lv72;
    default: break;
  }
  // Ids that match no known version are judged by their two low bytes: "K" followed by "C" means a
  // newer format.
  const uint8_t b0 = uint8_t(aOuterID & 0xFF);
  const uint8_t b1 = uint8_t((aOuterID >> 8) & 0xFF);
  if (b0 == 'K' && b1 == 'C')
    return lvFuture;
  // Two other byte pairs raise an alert first; every unknown id still gives lvNotSet.
  if (b0 == 0xA5 && b1 == 0x5E)
    OSShowMessageHint(tOSMessageType::omtAlert,
                      QStringLiteral("tCourseHeader.GetLessonVersion: Course from Korvane 4 cannot be opened by "
                                     "this version of Korvane"),
                      QString());
  else if (b0 == 0xAA && b1 == 0x5E)
    OSShowMessageHint(tOSMessageType::omtAlert,
                      QStringLiteral("tCourseHeader.GetLessonVersion: Course from Korvane 5 cannot be opened by "
                                     "this version of Korvane"),
                      QString());
  return lvNotSet;
}

uint32_t tCourseHeader::OuterIDOfVersion(tLessonVersion aLessonVersion)
{
  using enum tLessonVersion;
  switch (aLessonVersion) {
    case lv60: return cCourseIdKVTF;
    case lv61: return cCourseIdKC61;
    case lv70: return cCourseIdKC70;
    case lv71: return cCourseIdKC71;
    case lv72: return cCourseIdKC72;
    // Versions without an outer id, such as lvNotSet and lvFuture, give 0.
    default: return 0;
  }
}

// ---- The header chunk ------------------------------------------------------------------------

bool tCourseHeader::LoadFromStream(QIODevice& aStream, tLessonVersion& aLessonVersion)
{
  using enum tLessonVersion;
  // The chunk holds, in this order: the organisation word, the creation date, the id part, the
  // options word (from lv72), eight extra bytes (from lv70), the module header count and entries,
  // then title, description and author. SaveToStream writes the same order.
  fLessonVersion = aLessonVersion;
  uint16_t organize = 0;
  double creationDate = 0;
  uint32_t idPart = 0;
  if (!StreamReadWord(aStream, organize) || !StreamReadDouble(aStream, creationDate) ||
      !StreamReadCardinal(aStream, idPart))
    return false;
  // Only the three organisations exist; another value is no course of ours.
  const uint8_t organizeByte = uint8_t(organize & 0xFF);
  // Only the low byte is checked and stored; the high byte is ignored.
  if (organizeByte > Ord(tOrganizeType::ttOrganizeMixedMode))
    return false;
  fOrganizeType = EnumFromOrd<tOrganizeType>(organizeByte);
  fCreationDate = creationDate;
  fIDPart = idPart;
  if (aLessonVersion >= lv72) {
    uint16_t options = 0;
    if (!StreamReadWord(aStream, options))
      return false;
    // Any forbidden bit set, or any required bit missing, marks a newer format: the version is
    // reported to the caller as lvFuture and loading stops.
    if ((options & cHeaderOptionsForbidden) != 0 || (options & cHeaderOptionsRequired) != cHeaderOptionsRequired) {
      aLessonVersion = lvFuture;
      fLessonVersion = lvFuture;
      return false;
    }
    fOptions = options;
  }
  if (aLessonVersion >= lv70) {
    if (aStream.read(reinterpret_cast<char*>(fExtraData.data()), 8) != 8)
      return false;
  }
  uint16_t entryCount = 0;
  if (!StreamReadWord(aStream, entryCount))
    return false;
  for (int i = 0; i < entryCount; ++i) {
    tModuleHeader entry;
    if (!StreamReadWord(aStream, entry.ModuleIndex) || !StreamReadWord(aStream, entry.LessonCount) ||
        !StreamReadByte(aStream, entry.ExerciseID) || !StreamReadString(aStream, entry.Title) ||
        !StreamReadString(aStream, entry.Reserved))
      return false;
    // Entries for unknown exercises are read in full and then dropped, which keeps the stream
    // aligned for the next entry.
    if (entry.ExerciseID > Ord(tExerciseID::excMelodyImit))
      continue;
    // Entries are appended, so the header must start empty, as the fresh one in
    // LoadCreateHeaderFromStream does.
    fModuleHeaders[EnumFromOrd<tExerciseID>(entry.ExerciseID)].push_back(entry);
  }
  return StreamReadString(aStream, fTitle) && StreamReadString(aStream, fDescription) &&
         StreamReadString(aStream, fAuthor);
}

int tCourseHeader::SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  using enum tLessonVersion;
  // The date is stamped again on every save unless the id is locked and a date exists, so an
  // unlocked course gets a new unique id each time it is saved.
  if (fCreationDate < 0 || !fLockCourseID)
    fCreationDate = gClock().Now();
  // The body goes to a buffer first so that its size can precede it in the chunk.
  QBuffer body;
  body.open(QIODevice::WriteOnly);
  StreamWriteWord(body, uint16_t(Ord(fOrganizeType)));
  StreamWriteDouble(body, fCreationDate);
  StreamWriteCardinal(body, fIDPart);
  if (aLessonVersion >= lv72)
    StreamWriteWord(body, fOptions);
  if (aLessonVersion >= lv70)
    body.write(reinterpret_cast<const char*>(fExtraData.data()), 8);
  size_t entryCount = 0;
  for (const auto& headers : fModuleHeaders)
    entryCount += headers.size();
  kvAssert(entryCount <= 0xFFFF, QStringLiteral("tCourseHeader.SaveToStream: too many modules"));
  // The count is written as a 16-bit word, hence the limit asserted above.
  StreamWriteWord(body, uint16_t(entryCount));
  // Entries go out exercise by exercise in enum order; the reserved string is always written
  // empty.
  for (const auto& headers : fModuleHeaders)
    for (const tModuleHeader& entry : headers) {
      StreamWriteWord(body, entry.ModuleIndex);
      StreamWriteWord(body, entry.LessonCount);
      StreamWriteByte(body, entry.ExerciseID);
      StreamWriteString(body, entry.Title);
      StreamWriteString(body, QString());
    }
  StreamWriteString(body, fTitle);
  StreamWriteString(body, fDescription);
  StreamWriteString(body, fAuthor);

  int written = StreamWriteCardinal(aStream, cChunkIdKVTH);
  written += StreamWriteCardinal(aStream, uint32_t(body.data().size()));
  written += int(aStream.write(body.data()));
  // The total of bytes written for the chunk id, the size word and the body, as the writers report
  // them.
  return written;
}

// ---- Header only -----------------------------------------------------------------------------

std::unique_ptr<tCourseHeader> tCourseHeader::LoadCreateHeaderFromStream(QIODevice* aStream,
                                                                         tLessonVersion& aLessonVersion)
{
  using enum tLessonVersion;
  // Stays lvNotSet when the stream cannot even give an outer id.
  aLessonVersion = lvNotSet;
  if (!aStream) {
    kvWarnInternal(QStringLiteral("tCourseHeader.LoadCreateHeaderFromStream: aStream not assigned"));
    return nullptr;
  }
  std::unique_ptr<tCourseHeader> header;
  try {
    uint32_t outerID = 0, contentSize = 0;
    if (!StreamReadCardinal(*aStream, outerID) || !StreamReadCardinal(*aStream, contentSize))
      return nullptr;
    aLessonVersion = GetLessonVersion(outerID);
    // Unknown versions, lv63 and newer formats are not read.
    if (aLessonVersion == lvNotSet || aLessonVersion == lv63 || aLessonVersion == lvFuture)
      return nullptr;
    // Chunks must lie within the content size that the outer header declares.
    const int64_t contentEnd = aStream->pos() + int64_t(contentSize);
    uint32_t chunkID = 0, chunkSize = 0;
    QByteArray body;
    // The header chunk must come first and must fit inside the content.
    if (!kvCourse::ReadChunkHeader(*aStream, chunkID, chunkSize) || chunkID != cChunkIdKVTH ||
        aStream->pos() + int64_t(chunkSize) > contentEnd || !kvCourse::ReadChunkBody(*aStream, chunkSize, body))
      return nullptr;
    header = std::make_unique<tCourseHeader>();
    QBuffer headerBody(&body);
    headerBody.open(QIODevice::ReadOnly);
    // LoadFromStream may change aLessonVersion to lvFuture when it does not understand the options
    // word.
    if (!header->LoadFromStream(headerBody, aLessonVersion))
      return nullptr;
    // An assets chunk directly after the header is optional: if any check fails, the header is
    // returned without assets.
    if (aStream->pos() < contentEnd && kvCourse::ReadChunkHeader(*aStream, chunkID, chunkSize) &&
        chunkID == cChunkIdKVTA && aStream->pos() + int64_t(chunkSize) <= contentEnd &&
        kvCourse::ReadChunkBody(*aStream, chunkSize, body)) {
      header->fAssets = std::make_unique<tCourseAssets>();
      QBuffer assetBody(&body);
      assetBody.open(QIODevice::ReadOnly);
      header->fAssets->LoadFromStream(assetBody, chunkSize, aLessonVersion);
    }
  } catch (const std::exception& e) {
    kvWarnInternal(QStringLiteral("tCourseHeader.LoadCreateHeaderFromStream: ") + QString::fromUtf8(e.what()));
  }
  return header;
}

std::unique_ptr<tCourseHeader> tCourseHeader::LoadCreateHeaderFromFile(const QString& aPath,
                                                                       tLessonVersion& aLessonVersion)
{
  aLessonVersion = tLessonVersion::lvNotSet;
  // Container course paths are not read here; they give null with a warning.
  if (kvCourse::IsContainerCoursePath(aPath)) {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseHeader.LoadCreateHeaderFromFile: not supporting StandardCourse "
                                           "aCoursePath:%s"),
                            {aPath}));
    return nullptr;
  }
  if (!OSFileExists(aPath))
    return nullptr;
  std::unique_ptr<QFile> file = tSharedFiles::OpenForRead(aPath, false);
  std::unique_ptr<tCourseHeader> header = LoadCreateHeaderFromStream(file.get(), aLessonVersion);
  if (!header) {
    kvWarnInternal(QStringLiteral("tCourseHeader.LoadCreateHeaderFromFile: result not assigned"));
    return nullptr;
  }
  // Recorded so that GetTitle can fall back to the file name.
  header->fFilePath = aPath;
  return header;
}

uint64_t tCourseHeader::GetUniqueCourseIDFromFile(const QString& aPath)
{
  tLessonVersion version = tLessonVersion::lvNotSet;
  std::unique_ptr<tCourseHeader> header = LoadCreateHeaderFromFile(aPath, version);
  // 0 when the file gives no header.
  return header ? header->GetUniqueCourseID() : 0;
}
