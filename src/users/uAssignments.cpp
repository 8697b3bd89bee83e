/*
 * Keeps a sorted list of assignments. Each pairs an addressee (a class, a user name or the local
 * user) with IDs, times, options, a workbook ID and a course path stored under the cloud cache
 * path. The list is filled from XML: service answers are read in replace mode, which marks every
 * cloud assignment invalid, revalidates those present in the answer and removes the rest. The
 * local cache file is read without replacing, and SaveAssignments writes it back encrypted. Every
 * add, insert, removal or re-init sorts the list again, and indices from the look-ups count only
 * the items matching a type filter at that moment. Course paths and workbook IDs are translated
 * through the OnGetCourseID and OnGetCoursePath callbacks.
 */
#include "users/uAssignments.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uSharedFiles.h"
#include "foundation/uXmlDoc.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <algorithm>
#include <stdexcept>

// tAssignment::CoursePath looks up workbook IDs through this instance, whichever list the
// assignment belongs to.
tAssignments gAssignments;

namespace {

// Root tag of the cache file; LoadAssignments rejects a file whose root has any other name.
const QString cAssignmentsCacheRoot = QStringLiteral("assignmentscache");
// In local mode this is written as the id attribute of an assignment known only by its hashed
// extended ID, and the value itself goes in idextended. Because it contains a dot,
// ReadXMLassignmentID never takes it as a plain ID.
const QString cHashedIdMarker = QStringLiteral("1.1");

QString TypeName(tAssignmentType aType)
{
  return AssignmentTypeToStr(aType);
}

// An ISO 8601 text as UTC; invalid for an empty or unreadable text. A text without offset is
// taken as UTC, which is what the service sends.
QDateTime ParseUtc(const QString& aText)
{
  if (aText.isEmpty())
    return {};
  QDateTime value = QDateTime::fromString(aText.trimmed(), Qt::ISODateWithMs);
  if (!value.isValid())
    return {};
  if (value.timeSpec() == Qt::LocalTime)
    value.setTimeZone(QTimeZone::utc());
  return value.toUTC();
}

// Days since 1899-12-30 of the UTC wall time.
double UtcToDays(const QDateTime& aUtc)
{
  // An invalid time gives -1, which DaysToIsoUtc turns back into an empty text, so an unset time
  // survives a round trip.
  if (!aUtc.isValid())
    return -1.0;
  const QDateTime wall(aUtc.date(), aUtc.time(), QTimeZone::utc());
  const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
  // Counts milliseconds from the epoch and divides by 86,400,000 per day; noon of 1899-12-31 gives
  // 1.5.
  return double(epoch.msecsTo(wall)) / 86400000.0;
}

QString DaysToIsoUtc(double aDays)
{
  if (aDays < 0)
    return {};
  const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
  // Rounds to whole milliseconds. Any negative value, not only -1, yields an empty text.
  return epoch.addMSecs(qint64(std::llround(aDays * 86400000.0))).toString(Qt::ISODate);
}

QString FormatUtc(const QString& aText)
{
  const QDateTime value = ParseUtc(aText);
  // An empty or unreadable time shows as "-".
  return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QStringLiteral("-");
}

bool ParseInt64(const QString& aText, int64_t& aValue)
{
  bool ok = false;
  const qlonglong value = aText.trimmed().toLongLong(&ok, 10);
  if (ok)
    aValue = value;
  // Fails on blank text and on text that is not a whole base-10 number; aValue changes only on
  // success.
  return ok && !aText.trimmed().isEmpty();
}

QDomElement FirstChild(const QDomElement& aParent, const QString& aName)
{
  return aParent.firstChildElement(aName);
}

void AppendTextChild(QDomElement& aParent, const QString& aName, const QString& aText)
{
  QDomElement child = aParent.ownerDocument().createElement(aName);
  // An empty text still adds the element, just without a text node, so every field name appears in
  // the output.
  if (!aText.isEmpty())
    child.appendChild(aParent.ownerDocument().createTextNode(aText));
  aParent.appendChild(child);
}

bool IsCloudAssignment(const tAssignment& aAssignment)
{
  // The Cloud filter matches personal and class assignments only (see tAssignment::IsType).
  return aAssignment.IsType(tAssignmentTypeID::Cloud());
}

// The for-me test of an "assignment" element before it is read.
bool ElementIsForMe(const QDomElement& aElement, const tAssignmentIsForMeInfo& aIsForMeInfo)
{
  // A username child decides first, and without one a classid decides. An element with neither, or
  // with a classid that is not a number, is kept here, and ReadAssignmentElement drops it later if
  // it names no addressee.
  if (aIsForMeInfo.IsForAny())
    return true;
  const QDomElement user = FirstChild(aElement, QStringLiteral("username"));
  if (!user.isNull())
    return tAssignmentTypeID::AssignmentPersonal(user.text()).IsForMe(aIsForMeInfo);
  const QDomElement classElement = FirstChild(aElement, QStringLiteral("classid"));
  if (classElement.isNull())
    return true;
  bool ok = false;
  const int32_t classID = classElement.text().trimmed().toInt(&ok, 10);
  return !ok || tAssignmentTypeID::AssignmentClass(classID).IsForMe(aIsForMeInfo);
}

// Reads the children of an "assignment" element into an assignment.
void ReadAssignmentChildren(const QDomElement& aElement, tAssignment& aAssignment)
{
  tAssignmentTypeID typeID = aAssignment.AssignmentTypeID();
  // Children are read in document order, and a later one overrides an earlier one. If both classid
  // and username appear, whichever comes last sets the type; an unreadable classid leaves the type
  // unchanged.
  for (QDomElement child = aElement.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
    const QString name = child.tagName();
    const QString text = child.text();
    if (name == u"classid") {
      bool ok = false;
      const int32_t classID = text.trimmed().toInt(&ok, 10);
      if (ok) {
        typeID.ClassID = classID;
        typeID.AssignmentType = tAssignmentType::atClass;
      }
    } else if (name == u"username") {
      typeID.Username = text;
      typeID.AssignmentType = tAssignmentType::atPersonal;
    } else if (name == u"assignedtime") {
      aAssignment.SetAssignedTime(text);
    } else if (name == u"deadline") {
      aAssignment.SetDeadline(text);
    } else if (name == u"startdate") {
      aAssignment.SetStartdate(text);
    } else if (name == u"assignedby") {
      aAssignment.SetAssignedby(text);
    } else if (name == u"options") {
      aAssignment.SetOptions(text);
    } else if (name == u"workbookid") {
      // A text with a minus sign is read as signed and kept bit for bit, so "-1" becomes
      // 18446744073709551615. Any other text goes through StrToUInt64Def0.
      if (text.contains(u'-')) {
        int64_t value = 0;
        if (ParseInt64(text, value))
          aAssignment.SetWorkbookID(uint64_t(value));
      } else {
        aAssignment.SetWorkbookID(StrToUInt64Def0(text));
      }
    }
  }
  // The addressee gathered from the children is applied in one step at the end.
  aAssignment.SetAssignmentTypeID(typeID);
}

// The root element of a service answer or the cache; null after a report when unreadable.
IXMLDocument LoadDocument(QIODevice& aStream, tXMLEncryption aEncryption)
{
  // Oversized input is refused before parsing, and its size is logged.
  if (aStream.size() > tAssignments::cMaxXmlBytes) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tAssignments.LoadDocument: document of %d bytes refused"), {int64_t(aStream.size())}));
    return nullptr;
  }
  // Parsing starts from offset 0, wherever the stream's position was.
  aStream.seek(0);
  bool invalid = false;
  IXMLDocument doc = tXmlDoc::CreateXMLDoc(aStream, aEncryption, invalid);
  // A failed parse or a document without a root element gives null, which callers treat as nothing
  // read.
  if (!doc || doc->documentElement().isNull())
    return nullptr;
  return doc;
}

}  // namespace

QString AssignmentTypeToStr(tAssignmentType aType)
{
  // Indexed by the enum ordinal; an ordinal beyond the table yields an empty string.
  static const char* const cNames[] = {"None", "Personal", "Class", "User", "Any", "Cloud"};
  const auto i = std::size_t(Ord(aType));
  return i < std::size(cNames) ? QString::fromLatin1(cNames[i]) : QString();
}

// ---------------------------------------------------------------------------------------------
// tAssignmentID

tAssignmentID tAssignmentID::Create(int64_t aAssignmentID)
{
  tAssignmentID id;
  id.AssignmentID = aAssignmentID;
  id.HasAssignmentID = true;
  return id;
}

tAssignmentID tAssignmentID::CreateExtendedID(int64_t aExtendedID, bool aIsExtendedHashed)
{
  tAssignmentID id;
  id.ExtendedID = aExtendedID;
  id.IsExtended = true;
  id.IsExtendedHashed = aIsExtendedHashed;
  return id;
}

QString tAssignmentID::PrintStr() const
{
  // A real ID prints alone; an extended-only ID prints alone with the prefix Ex. With neither flag
  // set, both values print in narrower columns.
  if (HasAssignmentID)
    return OSFormat(QStringLiteral("Id:%-20d "), {AssignmentID});
  if (IsExtended)
    return OSFormat(QStringLiteral("Ex:%-20d "), {ExtendedID});
  return OSFormat(QStringLiteral("Id:%-8d Ex:%-8d "), {AssignmentID, ExtendedID});
}

// ---------------------------------------------------------------------------------------------
// tAssignmentTypeID and tAssignmentIsForMeInfo

tAssignmentTypeID tAssignmentTypeID::CreateGeneric(tAssignmentType aAssignmentType, int32_t aClassID,
                                                   const QString& aUsername)
{
  tAssignmentTypeID id;
  id.AssignmentType = aAssignmentType;
  id.ClassID = aClassID;
  id.Username = aUsername;
  return id;
}

tAssignmentTypeID tAssignmentTypeID::AssignmentClass(int32_t aClassID)
{
  // The "$" here and the -1 in AssignmentPersonal fill the field that the type does not use. In a
  // filter, IsType and IsForMe read "$" and -1 as wildcards.
  return CreateGeneric(tAssignmentType::atClass, aClassID, QStringLiteral("$"));
}

tAssignmentTypeID tAssignmentTypeID::AssignmentPersonal(const QString& aUsername)
{
  return CreateGeneric(tAssignmentType::atPersonal, -1, aUsername);
}

bool tAssignmentTypeID::IsForMe(const tAssignmentIsForMeInfo& aIsForMeInfo) const
{
  switch (AssignmentType) {
    // An info user name of "$" accepts every personal assignment, and an empty class list accepts
    // every class. Types other than personal and class always count as for me.
    case tAssignmentType::atPersonal: return aIsForMeInfo.Username == u"$" || aIsForMeInfo.Username == Username;
    case tAssignmentType::atClass:
      return aIsForMeInfo.Classes.empty() ||
             std::find(aIsForMeInfo.Classes.begin(), aIsForMeInfo.Classes.end(), ClassID) != aIsForMeInfo.Classes.end();
    default: return true;
  }
}

QString tAssignmentTypeID::PrintStr(int aMinLength, bool aRightAlign) const
{
  // Pads the type name to 11 characters, then pads the whole text to aMinLength. A class 5
  // assignment gives "Class      class5" before the final padding.
  QString text = TypeName(AssignmentType).leftJustified(11, u' ');
  switch (AssignmentType) {
    case tAssignmentType::atClass: text += QStringLiteral("class") + QString::number(ClassID); break;
    case tAssignmentType::atPersonal: text += Username; break;
    case tAssignmentType::atUser: text += u'-'; break;
    default: text += QStringLiteral("Unknown");
  }
  return aRightAlign ? text.rightJustified(aMinLength, u' ') : text.leftJustified(aMinLength, u' ');
}

tAssignmentIsForMeInfo tAssignmentIsForMeInfo::Create(const tArrayOfClassID& aClasses, const QString& aUsername)
{
  tAssignmentIsForMeInfo info;
  info.Classes = aClasses;
  info.Username = aUsername;
  return info;
}

// ---------------------------------------------------------------------------------------------
// tAssignment

tAssignment::tAssignment()
{
  // The default is a None-type assignment with no path, workbook 0 and an invalid ID.
  Init(tAssignmentTypeID::None(), {}, 0, tAssignmentID::CreateInvalid());
}

tAssignment::tAssignment(const tAssignmentTypeID& aAssignmentTypeID, const QString& aCoursePath)
{
  // An assignment made from a path gets a hashed extended ID from GetExtendedHashed, flagged as
  // hashed.
  Init(aAssignmentTypeID, aCoursePath, 0,
       tAssignmentID::CreateExtendedID(GetExtendedHashed(aAssignmentTypeID, aCoursePath), true));
}

tAssignment::tAssignment(const tAssignmentTypeID& aAssignmentTypeID, uint64_t aWorkbookID)
{
  // This constructor leaves the ID invalid, and WriteXMLassignmentID refuses an invalid ID in
  // every mode.
  Init(aAssignmentTypeID, {}, aWorkbookID, tAssignmentID::CreateInvalid());
}

tAssignment::tAssignment(const tAssignmentTypeID& aAssignmentTypeID, uint64_t aWorkbookID, const QString& aCoursePath)
{
  Init(aAssignmentTypeID, aCoursePath, aWorkbookID,
       tAssignmentID::CreateExtendedID(GetExtendedHashed(aAssignmentTypeID, aCoursePath), true));
}

tAssignment::tAssignment(const tAssignmentTypeID& aAssignmentTypeID, const QString& aCoursePath, uint64_t aWorkbookID,
                         const tAssignmentID& aAssignmentID)
{
  Init(aAssignmentTypeID, aCoursePath, aWorkbookID, aAssignmentID);
}

void tAssignment::Init(const tAssignmentTypeID& aAssignmentTypeID, const QString& aCoursePath, uint64_t aWorkbookID,
                       const tAssignmentID& aAssignmentID)
{
  fAssignmentID = aAssignmentID;
  fAssignedTime.clear();
  fDeadline.clear();
  fStartdate.clear();
  fAssignedby.clear();
  fWorkbookID = aWorkbookID;
  fAssignmentTypeID = aAssignmentTypeID;
  fOptions.clear();
  fSelectedIngroup = false;
  fValid = true;
  // Init also serves UpdateAssignment, so re-initialising drops the times, the options and any
  // selected lesson along with the old selection.
  fCourseSelected = std::make_unique<tCourseSelected>();
  fCoursePath = aCoursePath;
  // Course paths of non-user assignments are stored under the cloud cache path; user assignments
  // keep the path as given.
  if (!fCoursePath.isEmpty() && AssignmentType() != tAssignmentType::atUser && !gPath.IsCloudCachePath(fCoursePath))
    fCoursePath = gPath.AddCloudCachePath(fCoursePath, QStringLiteral("tAssignment.Create"));
}

void tAssignment::Assign(const tAssignment& aAssignment)
{
  if (&aAssignment == this)
    return;
  fAssignmentID = aAssignment.fAssignmentID;
  fAssignedTime = aAssignment.fAssignedTime;
  fDeadline = aAssignment.fDeadline;
  fStartdate = aAssignment.fStartdate;
  fAssignedby = aAssignment.fAssignedby;
  fAssignmentTypeID = aAssignment.fAssignmentTypeID;
  // SetWorkbookID may clear the course selection, but the selection copied a few lines below
  // replaces it anyway.
  SetWorkbookID(aAssignment.fWorkbookID);
  fOptions = aAssignment.fOptions;
  fSelectedIngroup = aAssignment.fSelectedIngroup;
  fValid = aAssignment.fValid;
  fCourseSelected->Assign(*aAssignment.fCourseSelected);
  // Uses CoursePath() rather than the field, so an empty source path is filled from the source's
  // workbook ID through the global list.
  fCoursePath = aAssignment.CoursePath();
  // The same cache-path rule as in Init; a path outside the cache is logged here before it is
  // moved in.
  if (!fCoursePath.isEmpty() && AssignmentType() != tAssignmentType::atUser && !gPath.IsCloudCachePath(fCoursePath)) {
    kvWarnInternal(OSFormat(QStringLiteral("tAssignment.Assign: warning AssignmentType:%s CoursePath:%s"),
                            {TypeName(AssignmentType()), fCoursePath}));
    fCoursePath = gPath.AddCloudCachePath(fCoursePath, QStringLiteral("tAssignment.Assign"));
  }
}

bool tAssignment::IsType(const tAssignmentTypeID& aAssignmentTypeID) const
{
  using enum tAssignmentType;
  // atAny matches everything and atCloud matches personal and class. Otherwise the types must be
  // equal, and then "$" or -1 in the filter act as wildcards. A class filter with -1 matches class
  // 5 and class 7, while a class 5 filter matches only class 5.
  const tAssignmentType filter = aAssignmentTypeID.AssignmentType;
  if (filter == atAny)
    return true;
  if (filter == atCloud && (AssignmentType() == atPersonal || AssignmentType() == atClass))
    return true;
  if (filter != AssignmentType())
    return false;
  switch (filter) {
    case atPersonal: return aAssignmentTypeID.Username == u"$" || aAssignmentTypeID.Username == Username();
    case atClass: return aAssignmentTypeID.ClassID == -1 || aAssignmentTypeID.ClassID == ClassID();
    // A user filter matches only in its generic form, with "$" and -1.
    case atUser: return aAssignmentTypeID.Username == u"$" && aAssignmentTypeID.ClassID == -1;
    default: return false;
  }
}

bool tAssignment::UnSupportedFeaturesFound() const
{
  // Any readable deadline or start date, or any options at all, count as unsupported features.
  return IsTimeValid(fDeadline) || IsTimeValid(fStartdate) || !fOptions.isEmpty();
}

int64_t tAssignment::GetExtendedHashed(const tAssignmentTypeID& aAssignmentTypeID, const QString& /*aCoursePath*/)
{
  // The hash input is the type name, a colon and the class ID or user name. aCoursePath does not
  // enter it, so assignments with the same addressee get the same hash.
  QString text = TypeName(aAssignmentTypeID.AssignmentType) + u':';
  switch (aAssignmentTypeID.AssignmentType) {
    case tAssignmentType::atClass: text += QString::number(aAssignmentTypeID.ClassID); break;
    case tAssignmentType::atPersonal: text += aAssignmentTypeID.Username; break;
    default: text += QStringLiteral("Unknown");
  }
  uint32_t h = 0;
  for (const QChar c : text)
    h = ((h << 5) | (h >> 27)) ^ c.unicode();
  return int64_t(int32_t(h));
}

void tAssignment::SetWorkbookID(uint64_t aValue)
{
  // Only a change from one valid ID to another clears the course selection. Setting the first
  // valid ID, or going to an invalid one, keeps it.
  if (aValue == fWorkbookID)
    return;
  if (WorkbookIDIsValid(fWorkbookID) && WorkbookIDIsValid(aValue))
    fCourseSelected->Clear();
  fWorkbookID = aValue;
}

QString tAssignment::CoursePath() const
{
  // An empty path is looked up through the global gAssignments from a valid workbook ID, and the
  // result is not stored.
  if (fCoursePath.isEmpty() && WorkbookIDIsValid(fWorkbookID))
    return gAssignments.GetCoursePath(AssignmentType(), fWorkbookID);
  return fCoursePath;
}

double tAssignment::DeadlineTime() const
{
  return UtcToDays(ParseUtc(fDeadline));
}
void tAssignment::SetDeadlineTime(double aValue)
{
  fDeadline = DaysToIsoUtc(aValue);
}
double tAssignment::StartdateTime() const
{
  return UtcToDays(ParseUtc(fStartdate));
}
void tAssignment::SetStartdateTime(double aValue)
{
  fStartdate = DaysToIsoUtc(aValue);
}
QString tAssignment::AssignedTimeFormat() const
{
  return FormatUtc(fAssignedTime);
}
QString tAssignment::DeadlineFormat() const
{
  return FormatUtc(fDeadline);
}
QString tAssignment::StartdateFormat() const
{
  return FormatUtc(fStartdate);
}

bool tAssignment::IsCoursePathEqual(const QString& aCoursePath) const
{
  const QString p = CoursePath();
  QString q = aCoursePath;
  // Two cache paths compare exactly, case included. Otherwise both must have a file name: the
  // argument is moved under the cache (for non-user types), and the two compare ignoring case.
  // Anything else counts as unequal.
  if (gPath.IsCloudCachePath(p) && gPath.IsCloudCachePath(q))
    return p == q;
  if (tKorvanePath::HasFileName(p) && tKorvanePath::HasFileName(q)) {
    if (AssignmentType() != tAssignmentType::atUser && !q.isEmpty() && !gPath.IsCloudCachePath(q))
      q = gPath.AddCloudCachePath(q, QStringLiteral("tAssignment.IsCoursePathEqual"));
    const bool result = p.compare(q, Qt::CaseInsensitive) == 0;
    kvWarnInternal(
        OSFormat(QStringLiteral("tAssignment.IsCoursePathEqual: result:%d CoursePath:%s (%s)"), {int(result), p, q}));
    return result;
  }
  kvWarnInternal(
      OSFormat(QStringLiteral("tAssignment.IsCoursePathEqual: HasFilename result:%d CoursePath:%s (%s)"), {0, p, q}));
  return false;
}

QString tAssignment::GetCourseStateSaveState() const
{
  return fCourseSelected->GetSelectedLessonStr(tExerciseStateType::estSaveState);
}

void tAssignment::SetStateStr(const QString& aState)
{
  fCourseSelected->SetStateStr(aState);
}

QString tAssignment::GetSelectedIngroupStr(bool aCompleteStr) const
{
  if (!fSelectedIngroup)
    return {};
  // The complete form is "selectedingroup" and the short form is "s"; the result is empty when not
  // selected.
  return aCompleteStr ? QStringLiteral("selectedingroup") : QStringLiteral("s");
}

QString tAssignment::GetAssigmentStr() const
{
  return OSFormat(QStringLiteral("%sType:%s AssignedTime:%-24s Deadline:%-24s Startdate:%-24s AssignedBy:%-8s "
                                 "WorkbookId:%s Options:%-36s "),
                  {fAssignmentID.PrintStr(), fAssignmentTypeID.PrintStr(32, false), fAssignedTime, fDeadline,
                   fStartdate, fAssignedby, UInt64ToStr(fWorkbookID), fOptions});
}

// ---------------------------------------------------------------------------------------------
// tAssignments: the list

int tAssignments::Add(std::unique_ptr<tAssignment> aAssignment)
{
  // Returns the length before the append. The sort that follows may move the new item, so the
  // value need not be its index afterwards.
  const int position = Length();
  fItems.push_back(std::move(aAssignment));
  Sort();
  return position;
}

void tAssignments::Insert(int aIndex, std::unique_ptr<tAssignment> aAssignment)
{
  // The index is clamped into range, but the sort right after decides the final position.
  aIndex = std::clamp(aIndex, 0, Length());
  fItems.insert(fItems.begin() + aIndex, std::move(aAssignment));
  Sort();
}

std::unique_ptr<tAssignment> tAssignments::Extract(tAssignment* aAssignment)
{
  // Hands back ownership of the matching pointer, or returns nullptr when it is not in the list.
  for (auto it = fItems.begin(); it != fItems.end(); ++it)
    if (it->get() == aAssignment) {
      std::unique_ptr<tAssignment> result = std::move(*it);
      fItems.erase(it);
      Sort();
      return result;
    }
  return nullptr;
}

void tAssignments::Remove(tAssignment* aAssignment)
{
  Extract(aAssignment);
}

void tAssignments::Delete(int aIndex)
{
  // Only Delete throws on a bad index; Extract and Remove ignore an unknown pointer.
  if (aIndex < 0 || aIndex >= Length())
    throw std::out_of_range(OSFormat(QStringLiteral("List index out of bounds (%d)"), {aIndex}).toStdString());
  fItems.erase(fItems.begin() + aIndex);
  Sort();
}

void tAssignments::Sort()
{
  // Sorts by type ordinal, then class ID for class items, user name ignoring case for personal
  // items, then AssignmentID and ExtendedID. stable_sort keeps equal items in their earlier order.
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) {
    if (a->AssignmentType() != b->AssignmentType())
      return Ord(a->AssignmentType()) < Ord(b->AssignmentType());
    if (a->AssignmentType() == tAssignmentType::atClass && a->ClassID() != b->ClassID())
      return a->ClassID() < b->ClassID();
    if (a->AssignmentType() == tAssignmentType::atPersonal) {
      const int c = a->Username().compare(b->Username(), Qt::CaseInsensitive);
      if (c != 0)
        return c < 0;
    }
    if (a->AssignmentID().AssignmentID != b->AssignmentID().AssignmentID)
      return a->AssignmentID().AssignmentID < b->AssignmentID().AssignmentID;
    return a->AssignmentID().ExtendedID < b->AssignmentID().ExtendedID;
  });
}

int tAssignments::Count(const tAssignmentTypeID& aAssignmentTypeID) const
{
  // An invalid filter counts nothing, and atAny counts everything without calling IsType.
  if (!aAssignmentTypeID.IsValid())
    return 0;
  if (aAssignmentTypeID.AssignmentType == tAssignmentType::atAny)
    return Length();
  return int(std::count_if(fItems.begin(), fItems.end(), [&](const auto& a) { return a->IsType(aAssignmentTypeID); }));
}

tAssignment* tAssignments::GetAssignment(int aIndex, const tAssignmentTypeID& aAssignmentTypeID) const
{
  int n = 0;
  // aIndex counts only the items matching the filter, so index 1 is the second match, not the
  // second item.
  for (const auto& a : fItems)
    if (a->IsType(aAssignmentTypeID) && n++ == aIndex)
      return a.get();
  kvWarnInternal(OSFormat(QStringLiteral("tAssignments.GetAssignment: warning Assignment not found Index:%d "
                                         "AssignmentType:%s"),
                          {aIndex, TypeName(aAssignmentTypeID.AssignmentType)}));
  return nullptr;
}

int tAssignments::IndexOfAssignment(const QString& aCoursePath, const tAssignmentTypeID& aAssignmentTypeID) const
{
  if (aCoursePath.isEmpty() || !aAssignmentTypeID.IsValid())
    return -1;
  int n = 0;
  for (const auto& a : fItems) {
    if (!a->IsType(aAssignmentTypeID))
      continue;
    // The returned index counts matching items only, and an item with an empty course path never
    // matches.
    if (!a->CoursePath().isEmpty() && a->IsCoursePathEqual(aCoursePath))
      return n;
    ++n;
  }
  return -1;
}

int tAssignments::IndexOfAssignment(const tAssignmentID& aAssignmentID,
                                    const tAssignmentTypeID& aAssignmentTypeID) const
{
  int n = 0;
  for (const auto& a : fItems) {
    if (!a->IsType(aAssignmentTypeID))
      continue;
    // Counts among matching items like the path overload, but without checking that the filter is
    // valid.
    if (a->AssignmentID().IsEqual(aAssignmentID))
      return n;
    ++n;
  }
  return -1;
}

void tAssignments::Clear()
{
  fItems.clear();
}

void tAssignments::Clear(const tAssignmentTypeID& aAssignmentTypeID)
{
  if (!aAssignmentTypeID.IsValid())
    return;
  // An invalid filter leaves the list untouched; otherwise every matching item goes, valid or not.
  std::erase_if(fItems, [&](const auto& a) { return a->IsType(aAssignmentTypeID); });
}

void tAssignments::ClearInValid(const tAssignmentTypeID& aAssignmentTypeID)
{
  // The sweep after SetValid or CheckUnSupportedFeatures has marked items invalid.
  std::erase_if(fItems, [&](const auto& a) { return a->IsType(aAssignmentTypeID) && !a->Valid(); });
}

void tAssignments::SetValid(bool aValid, const tAssignmentTypeID& aAssignmentTypeID)
{
  for (const auto& a : fItems)
    if (a->IsType(aAssignmentTypeID))
      a->SetValid(aValid);
}

void tAssignments::GetAssignedCourses(tCloudApiVersion aCloudApiVersion, const tAssignmentTypeID& aAssignmentTypeID,
                                      QStringList& aCourseList) const
{
  for (const auto& a : fItems) {
    if (!a->IsType(aAssignmentTypeID))
      continue;
    if (aCloudApiVersion == tCloudApiVersion::cavApi12) {
      // For API 1.2 the list gets workbook IDs. An item with workbook 0 and a course path is left
      // out, while one with workbook 0 and no path adds "0". Other versions get cache-relative
      // course paths, and a user filter adds nothing.
      if (!(a->WorkbookID() == 0 && !a->CoursePath().isEmpty()))
        aCourseList << UInt64ToStr(a->WorkbookID());
    } else if (aAssignmentTypeID.AssignmentType == tAssignmentType::atUser) {
      kvWarnInternal(OSFormat(QStringLiteral("tAssignments.GetAssignedCourses: warning AssignmentType:%s"),
                              {TypeName(aAssignmentTypeID.AssignmentType)}));
    } else {
      aCourseList << gPath.RemoveCloudCachePath(a->CoursePath(), QStringLiteral("tAssignments.GetAssignedCourses"));
    }
  }
}

tAssignment* tAssignments::CreateSingleInstance(const tAssignmentTypeID& aAssignmentTypeID, const QString& aCoursePath,
                                                const QString& aCaller)
{
  // More than one match is logged. The first match in sorted order is reused and revalidated, and
  // it is re-initialised first if its path differs.
  const int count = Count(aAssignmentTypeID);
  if (count > 1)
    kvWarnInternal(OSFormat(QStringLiteral("tAssignments.CreateSingleInstance: error Assignment Count:%d > 1 "
                                           "aCaller:%s"),
                            {count, aCaller}));
  if (count > 0) {
    tAssignment* assignment = GetAssignment(0, aAssignmentTypeID);
    if (assignment->CoursePath() != aCoursePath)
      UpdateAssignment(assignment, GetCourseID(aAssignmentTypeID.AssignmentType, aCoursePath), aCoursePath);
    assignment->SetValid(true);
    return assignment;
  }
  // Made with the path constructor, so it gets a hashed extended ID and a cache path.
  auto created = std::make_unique<tAssignment>(aAssignmentTypeID, aCoursePath);
  tAssignment* result = created.get();
  Add(std::move(created));
  return result;
}

void tAssignments::UpdateAssignment(tAssignment* aAssignment, uint64_t aWorkbookID, const QString& aCoursePath)
{
  if (!aAssignment)
    return;
  const tAssignmentTypeID typeID = aAssignment->AssignmentTypeID();
  aAssignment->Init(typeID, aCoursePath, aWorkbookID,
                    tAssignmentID::CreateExtendedID(tAssignment::GetExtendedHashed(typeID, aCoursePath), true));
  // The type stays, but Init resets the ID, so the list is sorted again.
  Sort();
}

bool tAssignments::CheckUnSupportedFeatures(const tAssignmentTypeID& aAssignmentTypeID, bool aForceClean)
{
  bool found = false;
  // First pass: matching assignments with a deadline, start date or options are marked invalid.
  // Nothing is removed in either pass, so indices stay fixed throughout.
  for (int i = Length() - 1; i >= 0; --i) {
    tAssignment& a = *fItems[std::size_t(i)];
    if (a.IsType(aAssignmentTypeID) && a.UnSupportedFeaturesFound()) {
      a.SetValid(false);
      found = true;
      kvWarnInternal(OSFormat(QStringLiteral("tAssignments.CheckUnSupportedFeatures: UnSupportedFeaturesFound "
                                             "Delete:%d Assignment:%s"),
                              {i, a.GetAssigmentStr()}));
    }
  }
  // Second pass: a matching item is marked invalid when a later item has an addressee it matches,
  // so only the last duplicate in sorted order survives. With two class 5 items at indices 2 and
  // 3, item 2 is marked and item 3 is kept.
  for (int i = Length() - 1; i >= 0; --i) {
    tAssignment& a = *fItems[std::size_t(i)];
    for (int j = Length() - 1; j > i; --j) {
      const tAssignment& b = *fItems[std::size_t(j)];
      if (a.IsType(aAssignmentTypeID) && a.IsType(b.AssignmentTypeID())) {
        a.SetValid(false);
        found = true;
        kvWarnInternal(OSFormat(QStringLiteral("tAssignments.CheckUnSupportedFeatures: MultipleAssignments found "
                                               "Delete:%d Assignment[%d]:%s Assignment[%d]:%s"),
                                {i, i, a.GetAssigmentStr(), j, b.GetAssigmentStr()}));
        break;
      }
    }
  }
  // Without aForceClean the marked items stay in the list, only invalid.
  if (aForceClean)
    ClearInValid(aAssignmentTypeID);
  return found;
}

// ---------------------------------------------------------------------------------------------
// XML

tAssignmentID ReadXMLassignmentID(const QDomElement& aElement, tXMLMode aXMLMode)
{
  tAssignmentID id = tAssignmentID::CreateInvalid();
  const QString idText = aElement.attribute(QStringLiteral("id"));
  int64_t value = 0;
  // A plain integer without a dot becomes a real ID. In local mode, the marker plus a numeric
  // idextended becomes a hashed extended ID; in service mode the marker is never accepted.
  if (ParseInt64(idText, value) && !idText.contains(u'.')) {
    id = tAssignmentID::Create(value);
  } else if (aXMLMode == tXMLMode::xmlLocal && idText == cHashedIdMarker &&
             ParseInt64(aElement.attribute(QStringLiteral("idextended")), value)) {
    id = tAssignmentID::CreateExtendedID(value, true);
  }
  if (!id.IsValid())
    kvWarnInternal(
        OSFormat(QStringLiteral("tAssignments.ReadXMLassignmentID: XMLMode:%s HasAssignmentID:%d "
                                "IsExtended:%d IsExtendedHashed:%d"),
                 {XMLModeToStr(aXMLMode), int(id.HasAssignmentID), int(id.IsExtended), int(id.IsExtendedHashed)}));
  return id;
}

bool WriteXMLassignmentID(QDomElement& aElement, tXMLMode aXMLMode, const tAssignmentID& aAssignmentID)
{
  if (aAssignmentID.HasAssignmentID) {
    aElement.setAttribute(QStringLiteral("id"), QString::number(aAssignmentID.AssignmentID));
    return true;
  }
  // Extended-only IDs are written only in local mode. In service mode nothing is written, the call
  // is logged and false is returned.
  if (aAssignmentID.IsValid() && aXMLMode == tXMLMode::xmlLocal) {
    aElement.setAttribute(QStringLiteral("id"), cHashedIdMarker);
    aElement.setAttribute(QStringLiteral("idextended"), QString::number(aAssignmentID.ExtendedID));
    return true;
  }
  kvWarnInternal(OSFormat(QStringLiteral("tAssignments.WriteXMLassignmentID: XMLMode:%s HasAssignmentID:%d "
                                         "IsExtended:%d IsExtendedHashed:%d"),
                          {XMLModeToStr(aXMLMode), int(aAssignmentID.HasAssignmentID), int(aAssignmentID.IsExtended),
                           int(aAssignmentID.IsExtendedHashed)}));
  return false;
}

tAssignment* tAssignments::FindCloud(const tAssignmentID& aAssignmentID) const
{
  // Searches only personal and class assignments.
  for (const auto& a : fItems)
    if (IsCloudAssignment(*a) && a->AssignmentID().IsEqual(aAssignmentID))
      return a.get();
  return nullptr;
}

bool tAssignments::ReadAssignmentElement(const QDomElement& aElement, tXMLMode aXMLMode, bool aReplace)
{
  const tAssignmentID id = ReadXMLassignmentID(aElement, aXMLMode);
  if (!id.IsValid())
    return false;
  // In replace mode, a known item still marked invalid by ReadXMLassignmentsNodes is revalidated
  // and reread. A valid one, such as a duplicate met earlier in the same answer, is left alone.
  // Outside replace mode known items never change, and either way this returns true.
  if (tAssignment* known = FindCloud(id)) {
    if (aReplace && !known->Valid()) {
      known->SetValid(true);
      ReadAssignmentChildren(aElement, *known);
      Sort();
    }
    return true;
  }
  // Created with the Cloud filter type, which ReadAssignmentChildren replaces with class or
  // personal when the element names either.
  auto created = std::make_unique<tAssignment>(tAssignmentTypeID::Cloud(), QString(), 0, id);
  ReadAssignmentChildren(aElement, *created);
  if (!IsCloudAssignment(*created)) {
    // Neither a class nor a user name: nobody it could be for, and no filter would ever reach it.
    kvWarnInternal(OSFormat(QStringLiteral("tAssignments.ReadXMLassignmentsNodes: no addressee %s"), {id.PrintStr()}));
    return false;
  }
  Add(std::move(created));
  return true;
}

void tAssignments::ReadXMLassignmentsNodes(const QDomElement& aParent, tXMLMode aXMLMode,
                                           const tAssignmentIsForMeInfo& aIsForMeInfo, bool aReplace)
{
  const tAssignmentTypeID cloud = tAssignmentTypeID::Cloud();
  // Mark and sweep: all cloud items go invalid, those found in the answer are revalidated, and the
  // sweep removes the rest, including items filtered out by aIsForMeInfo.
  if (aReplace)
    SetValid(false, cloud);
  for (QDomElement e = aParent.firstChildElement(QStringLiteral("assignment")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("assignment")))
    if (ElementIsForMe(e, aIsForMeInfo))
      ReadAssignmentElement(e, aXMLMode, aReplace);
  if (aReplace)
    ClearInValid(cloud);
  // Unsupported or duplicate items are marked invalid but kept, and the flag stays set once
  // raised.
  if (CheckUnSupportedFeatures(cloud, false))
    fUnSupportedFeaturesFound = true;
}

void tAssignments::WriteXMLassignmentsNodes(QDomElement& aParent, tXMLMode aXMLMode,
                                            const tAssignmentIsForMeInfo& aIsForMeInfo) const
{
  QDomDocument doc = aParent.ownerDocument();
  for (const auto& a : fItems) {
    // Only cloud items for the given addressee are written.
    if (!IsCloudAssignment(*a) || !a->AssignmentTypeID().IsForMe(aIsForMeInfo))
      continue;
    QDomElement e = doc.createElement(QStringLiteral("assignment"));
    aParent.appendChild(e);
    // The element is already in the parent when its ID cannot be written, so it stays there empty.
    // The readers skip elements without a valid ID.
    if (!WriteXMLassignmentID(e, aXMLMode, a->AssignmentID()))
      continue;
    if (a->AssignmentType() == tAssignmentType::atClass)
      AppendTextChild(e, QStringLiteral("classid"), QString::number(a->ClassID()));
    if (a->AssignmentType() == tAssignmentType::atPersonal)
      AppendTextChild(e, QStringLiteral("username"), a->Username());
    AppendTextChild(e, QStringLiteral("assignedtime"), a->AssignedTime());
    AppendTextChild(e, QStringLiteral("deadline"), a->Deadline());
    AppendTextChild(e, QStringLiteral("startdate"), a->Startdate());
    AppendTextChild(e, QStringLiteral("assignedby"), a->Assignedby());
    AppendTextChild(e, QStringLiteral("workbookid"), QString::number(a->WorkbookID()));
    AppendTextChild(e, QStringLiteral("options"), a->Options());
  }
}

void tAssignments::ReadXMLassignmentstatesNodes(const QDomElement& aParent, tXMLMode aXMLMode,
                                                const tAssignmentIsForMeInfo& aIsForMeInfo, bool aReplace)
{
  for (QDomElement e = aParent.firstChildElement(QStringLiteral("assignmentstate")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("assignmentstate"))) {
    const tAssignmentID id = ReadXMLassignmentID(e, aXMLMode);
    if (!id.IsValid())
      continue;
    tAssignment* a = FindCloud(id);
    // A state applies only to a known cloud item for this addressee. Outside replace mode it
    // applies only when the item has no valid selection yet.
    if (!a || !a->AssignmentTypeID().IsForMe(aIsForMeInfo) || !(aReplace || !a->CourseSelected().IsValid()))
      continue;
    const QDomElement lesson = FirstChild(e, QStringLiteral("selectedlesson"));
    if (!lesson.isNull()) {
      try {
        a->CourseSelected().SetSelectedLessonStr(lesson.text());
      } catch (const eConvertError& error) {
        kvWarnInternal(QStringLiteral("tAssignments.ReadXMLassignmentstatesNodes: ") + QString::fromUtf8(error.what()));
      }
    }
    if (!FirstChild(e, QStringLiteral("selectedingroup")).isNull())
      a->SetSelectedIngroup(true);
  }
}

void tAssignments::WriteXMLassignmentstatesNodes(QDomElement& aParent, tXMLMode aXMLMode,
                                                 const tAssignmentIsForMeInfo& aIsForMeInfo) const
{
  QDomDocument doc = aParent.ownerDocument();
  for (const auto& a : fItems) {
    if (!IsCloudAssignment(*a) || !a->AssignmentTypeID().IsForMe(aIsForMeInfo))
      continue;
    QDomElement e = doc.createElement(QStringLiteral("assignmentstate"));
    aParent.appendChild(e);
    if (!WriteXMLassignmentID(e, aXMLMode, a->AssignmentID()))
      continue;
    AppendTextChild(e, QStringLiteral("selectedlesson"), a->GetCourseStateSaveState());
    // selectedingroup is written as an empty marker element, and the reader only checks that it
    // exists.
    if (a->SelectedIngroup())
      e.appendChild(doc.createElement(QStringLiteral("selectedingroup")));
  }
}

bool tAssignments::ReadXMLassignmentsNodeFromCloud(QIODevice& aStream, tXMLMode aXMLMode)
{
  try {
    // Service answers are plain text, while the cache file is AES-encrypted (see LoadAssignments).
    IXMLDocument doc = LoadDocument(aStream, tXMLEncryption::xePlainText);
    if (!doc)
      return false;
    const QDomElement root = doc->documentElement();
    // A list answer nests assignment elements inside assignments elements, and each is read in
    // replace mode for any addressee.
    for (QDomElement e = root.firstChildElement(QStringLiteral("assignments")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("assignments")))
      ReadXMLassignmentsNodes(e, aXMLMode, tAssignmentIsForMeInfo::ForAny(), true);
    return true;
  } catch (const std::exception& error) {
    OSShowException(
        tOSMessageType::omtException,
        OSFormat(QStringLiteral("tAssignments.ReadXMLassignmentsNodeFromCloud: XMLMode:%s"), {XMLModeToStr(aXMLMode)}),
        error);
    return false;
  }
}

bool tAssignments::ReadXMLassignmentNodeFromCloud(QIODevice& aStream, tXMLMode aXMLMode)
{
  try {
    IXMLDocument doc = LoadDocument(aStream, tXMLEncryption::xePlainText);
    if (!doc)
      return false;
    const QDomElement root = doc->documentElement();
    // A single-assignment answer puts assignment elements directly under the root. They are read
    // in replace mode but without the mark and sweep, so other items stay.
    for (QDomElement e = root.firstChildElement(QStringLiteral("assignment")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("assignment")))
      ReadAssignmentElement(e, aXMLMode, true);
    return true;
  } catch (const std::exception& error) {
    OSShowException(
        tOSMessageType::omtException,
        OSFormat(QStringLiteral("tAssignments.ReadXMLassignmentNodeFromCloud: XMLMode:%s"), {XMLModeToStr(aXMLMode)}),
        error);
    return false;
  }
}

QString tAssignments::GetAssignmentstateChangedStr() const
{
  QString result;
  for (const auto& a : fItems)
    if (IsCloudAssignment(*a))
      result += OSFormat(QStringLiteral("%s:%s%s;"),
                         {a->AssignmentID().PrintStr(), a->GetCourseStateSaveState(), a->GetSelectedIngroupStr(false)});
  return result;
}

// ---------------------------------------------------------------------------------------------
// The cache file

bool tAssignments::SaveAssignments() const
{
  QByteArray plain;
  try {
    IXMLDocument doc = tXmlDoc::CreateXMLDoc(cAssignmentsCacheRoot);
    QDomElement root = doc->documentElement();
    // LoadAssignments reads this attribute back and accepts only cavApi12.
    root.setAttribute(QStringLiteral("apiversion"), QStringLiteral("1.2"));
    QDomElement list = doc->createElement(QStringLiteral("assignments"));
    root.appendChild(list);
    WriteXMLassignmentsNodes(list, tXMLMode::xmlLocal, tAssignmentIsForMeInfo::ForAny());
    const QByteArray text = doc->XML();
    // The XML declaration on the first line is cut off before encryption; with no line break at
    // all, the payload is empty.
    const qsizetype lineEnd = text.indexOf('\n');
    const QByteArray firstLine = lineEnd < 0 ? text : text.left(lineEnd);
    if (!firstLine.contains("?xml"))
      OSAssertHandler(QStringLiteral("tAssignments.SaveToXMLStream: pos ?xml"), __FILE__, __LINE__);
    plain = lineEnd < 0 ? QByteArray() : text.mid(lineEnd + 1);
  } catch (const std::exception& error) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tAssignments.SaveToXMLStream"), error);
    return false;
  }
  // The XML is built before the file is opened, so a build error leaves the existing cache file
  // untouched.
  auto file = tSharedFiles::OpenForWrite(gPath.AssignmentFile(), gProgStr.Lines(5031), true);
  if (!file)
    return false;
  try {
    QBuffer input(&plain);
    input.open(QIODevice::ReadOnly);
    tSharedFiles::Encrypt(input, *file);
  } catch (const std::exception& error) {
    // The partial output is discarded before the error is shown.
    file->Discard();
    OSShowException(tOSMessageType::omtException, QStringLiteral("tAssignments.SaveToXMLStream"), error);
    return false;
  }
  return file->Commit();
}

bool tAssignments::LoadAssignments()
{
  if (!AssignmentsFileExists())
    return false;
  try {
    auto file = tSharedFiles::OpenForRead(gPath.AssignmentFile(), false);
    if (!file)
      return false;
    IXMLDocument doc = LoadDocument(*file, tXMLEncryption::xeEncryptedAES);
    if (!doc)
      return false;
    const QDomElement root = doc->documentElement();
    // The root name is checked first, then the version; a missing apiversion defaults to cavApi12.
    if (root.tagName() != cAssignmentsCacheRoot)
      return false;
    const tCloudApiVersion version =
        StrToCloudApiVersion(root.attribute(QStringLiteral("apiversion")), tCloudApiVersion::cavApi12);
    if (version != tCloudApiVersion::cavApi12)
      return false;
    for (QDomElement e = root.firstChildElement(QStringLiteral("assignments")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("assignments")))
      ReadXMLassignmentsNodes(e, tXMLMode::xmlLocal, tAssignmentIsForMeInfo::ForAny(), false);
    // True only when the root has at least one child node; an empty cache counts as not loaded.
    return !root.firstChild().isNull();
  } catch (const std::exception& error) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tAssignments.LoadFromXMLStream:"), error);
    return false;
  }
}

bool tAssignments::AssignmentsFileExists() const
{
  return QFile::exists(gPath.AssignmentFile());
}

// ---------------------------------------------------------------------------------------------
// Course look-ups

uint64_t tAssignments::GetCourseID(tAssignmentType aAssignmentType, const QString& aCoursePath) const
{
  // User assignments and empty paths have no course ID and give 0; a missing callback is logged
  // and also gives 0.
  if (aAssignmentType == tAssignmentType::atUser || aCoursePath.isEmpty())
    return 0;
  if (!OnGetCourseID) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tAssignments.GetCourseID: CoursePath:%s OnGetCourseID not assigned"), {aCoursePath}));
    return 0;
  }
  uint64_t courseID = 0;
  return OnGetCourseID(aCoursePath, courseID) ? courseID : 0;
}

QString tAssignments::GetCoursePath(tAssignmentType aAssignmentType, uint64_t aCourseID) const
{
  if (!tAssignment::WorkbookIDIsValid(aCourseID))
    return {};
  if (!OnGetCoursePath) {
    kvWarnInternal(OSFormat(QStringLiteral("tAssignments.GetCoursePath: CourseID:%s OnGetCoursePath not assigned"),
                            {UInt64ToStr(aCourseID)}));
    return {};
  }
  QString path;
  if (!OnGetCoursePath(aCourseID, path))
    return {};
  // User assignments get the path as the callback returned it; other types get it under the cloud
  // cache path.
  if (aAssignmentType == tAssignmentType::atUser) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tAssignments.GetCoursePath: warning AssignmentType:%s"), {TypeName(aAssignmentType)}));
    return path;
  }
  return gPath.AddCloudCachePath(path, QStringLiteral("tAssignments.GetCoursePath"));
}

void tAssignments::UpdateCloudAssignmentsCourseIDs(bool aUpdateCourseID, bool aUpdateCoursePath, const QString& aCaller)
{
  // Updating may re-sort the list: walk a snapshot of the cloud assignments.
  std::vector<tAssignment*> cloud;
  for (const auto& a : fItems)
    if (IsCloudAssignment(*a))
      cloud.push_back(a.get());
  for (tAssignment* a : cloud) {
    const QString path = a->CoursePath();
    // Paths are compared in their cache-relative form.
    const QString relative = path.isEmpty() ? QString() : gPath.RemoveCloudCachePath(path, aCaller);
    const uint64_t foundID = path.isEmpty() ? 0 : GetCourseID(a->AssignmentType(), path);
    QString foundPath;
    if (tAssignment::WorkbookIDIsValid(a->WorkbookID())) {
      foundPath = GetCoursePath(a->AssignmentType(), a->WorkbookID());
      if (!foundPath.isEmpty())
        foundPath = gPath.RemoveCloudCachePath(foundPath, aCaller);
    }
    // With aUpdateCourseID, the workbook ID is replaced by the one found from the path. Only
    // otherwise, with aUpdateCoursePath, is the path replaced by the one found from the workbook
    // ID, through UpdateAssignment, which re-initialises the item.
    if (aUpdateCourseID) {
      if (foundID != 0 && foundID != a->WorkbookID())
        a->SetWorkbookID(foundID);
    } else if (aUpdateCoursePath) {
      if (!foundPath.isEmpty() && foundPath != relative)
        UpdateAssignment(a, a->WorkbookID(), foundPath);
    }
    // Every visited item ends valid, whether or not anything changed.
    a->SetValid(true);
  }
}
