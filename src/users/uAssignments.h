#pragma once
// Teacher assignments: courses assigned through the online service to one student (personal) or
// to a class, and the course file a user opened himself (the user assignment). gAssignments is
// the one list of the program. It reads the service's XML answers, keeps a cache of them in the
// online account's folder ("Assignment.da7", an encrypted container), writes and reads the
// assignment elements of the user XML, and answers which assignments of a kind there are and
// which of them are meant for the user asking.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "foundation/uXmlDef.h"
#include "users/uCourseSelected.h"

#include <QDomElement>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

enum class tAssignmentType : uint8_t { atNone, atPersonal, atClass, atUser, atAny, atCloud };
KV_ENUM_LAST(tAssignmentType, atCloud)

// "None", "Personal", "Class", "User", "Any", "Cloud".
QString AssignmentTypeToStr(tAssignmentType aType);

struct tAssignmentID
{
  int64_t AssignmentID = 0;  // given by the online service
  int64_t ExtendedID = 0;    // made by the program
  bool HasAssignmentID = false;
  bool IsExtended = false;
  bool IsExtendedHashed = false;

  static tAssignmentID Create(int64_t aAssignmentID);
  static tAssignmentID CreateExtendedID(int64_t aExtendedID, bool aIsExtendedHashed);
  static tAssignmentID CreateInvalid() { return {}; }
  // A service ID, or an ID made by the hash.
  bool IsValid() const { return HasAssignmentID || (IsExtended && IsExtendedHashed); }
  // Both IDs equal; the flags are not compared.
  bool IsEqual(const tAssignmentID& aOther) const
  {
    return AssignmentID == aOther.AssignmentID && ExtendedID == aOther.ExtendedID;
  }
  QString PrintStr() const;
};

// The addressee of an assignment, also used as a filter. ClassID -1 and Username "$" mean none.
struct tAssignmentIsForMeInfo;

struct tAssignmentTypeID
{
  tAssignmentType AssignmentType = tAssignmentType::atNone;
  int32_t ClassID = -1;
  QString Username = QStringLiteral("$");

  static tAssignmentTypeID CreateGeneric(tAssignmentType aAssignmentType, int32_t aClassID, const QString& aUsername);
  static tAssignmentTypeID AssignmentClass(int32_t aClassID);
  static tAssignmentTypeID AssignmentPersonal(const QString& aUsername);
  static tAssignmentTypeID None() { return CreateGeneric(tAssignmentType::atNone, -1, QStringLiteral("$")); }
  static tAssignmentTypeID Any() { return CreateGeneric(tAssignmentType::atAny, -1, QStringLiteral("$")); }
  static tAssignmentTypeID Cloud() { return CreateGeneric(tAssignmentType::atCloud, -1, QStringLiteral("$")); }
  static tAssignmentTypeID User() { return CreateGeneric(tAssignmentType::atUser, -1, QStringLiteral("$")); }

  bool IsValid() const { return !IsEqual(None()); }
  bool IsEqual(const tAssignmentTypeID& aOther) const
  {
    return AssignmentType == aOther.AssignmentType && ClassID == aOther.ClassID && Username == aOther.Username;
  }
  bool IsForMe(const tAssignmentIsForMeInfo& aIsForMeInfo) const;
  QString PrintStr(int aMinLength, bool aRightAlign) const;
};

// Who asks: the classes and the online user name of the user.
struct tAssignmentIsForMeInfo
{
  tArrayOfClassID Classes;
  QString Username = QStringLiteral("$");

  static tAssignmentIsForMeInfo Create(const tArrayOfClassID& aClasses, const QString& aUsername);
  // The filter that lets every assignment through.
  static tAssignmentIsForMeInfo ForAny() { return {}; }
  bool IsEqual(const tAssignmentIsForMeInfo& aOther) const
  {
    return Classes == aOther.Classes && Username == aOther.Username;
  }
  bool IsForAny() const { return IsEqual(ForAny()); }
};

class tAssignment
{
public:
  // The none type ID, empty path, workbook 0, invalid ID.
  tAssignment();
  // Hashed extended ID, workbook 0.
  tAssignment(const tAssignmentTypeID& aAssignmentTypeID, const QString& aCoursePath);
  // Invalid ID, empty path.
  tAssignment(const tAssignmentTypeID& aAssignmentTypeID, uint64_t aWorkbookID);
  // Hashed extended ID.
  tAssignment(const tAssignmentTypeID& aAssignmentTypeID, uint64_t aWorkbookID, const QString& aCoursePath);
  // The full constructor. A non-empty path of an assignment that is not atUser and lies outside
  // the cloud-cache folder is put under it.
  tAssignment(const tAssignmentTypeID& aAssignmentTypeID, const QString& aCoursePath, uint64_t aWorkbookID,
              const tAssignmentID& aAssignmentID);
  tAssignment(const tAssignment&) = delete;
  tAssignment& operator=(const tAssignment&) = delete;

  void Assign(const tAssignment& aAssignment);
  bool IsType(const tAssignmentTypeID& aAssignmentTypeID) const;
  static bool IsTimeValid(const QString& aTime) { return !aTime.isEmpty(); }
  // A deadline, a start date or an option text is set: features this program cannot honour.
  bool UnSupportedFeaturesFound() const;
  static int64_t GetExtendedHashed(const tAssignmentTypeID& aAssignmentTypeID, const QString& aCoursePath);
  static bool WorkbookIDIsValid(uint64_t aWorkbookID) { return aWorkbookID != 0; }

  const tAssignmentID& AssignmentID() const { return fAssignmentID; }
  void SetAssignmentID(const tAssignmentID& aValue) { fAssignmentID = aValue; }
  const QString& AssignedTime() const { return fAssignedTime; }
  void SetAssignedTime(const QString& aValue) { fAssignedTime = aValue; }
  const QString& Deadline() const { return fDeadline; }
  void SetDeadline(const QString& aValue) { fDeadline = aValue; }
  const QString& Startdate() const { return fStartdate; }
  void SetStartdate(const QString& aValue) { fStartdate = aValue; }
  const QString& Assignedby() const { return fAssignedby; }
  void SetAssignedby(const QString& aValue) { fAssignedby = aValue; }
  uint64_t WorkbookID() const { return fWorkbookID; }
  // A different value is stored; when the old and the new ID are both valid, the course
  // selection is cleared first.
  void SetWorkbookID(uint64_t aValue);
  const tAssignmentTypeID& AssignmentTypeID() const { return fAssignmentTypeID; }
  void SetAssignmentTypeID(const tAssignmentTypeID& aValue) { fAssignmentTypeID = aValue; }
  tAssignmentType AssignmentType() const { return fAssignmentTypeID.AssignmentType; }
  int32_t ClassID() const { return fAssignmentTypeID.ClassID; }
  const QString& Username() const { return fAssignmentTypeID.Username; }
  const QString& Options() const { return fOptions; }
  void SetOptions(const QString& aValue) { fOptions = aValue; }
  bool SelectedIngroup() const { return fSelectedIngroup; }
  void SetSelectedIngroup(bool aValue) { fSelectedIngroup = aValue; }
  bool Valid() const { return fValid; }
  void SetValid(bool aValue) { fValid = aValue; }
  tCourseSelected& CourseSelected() { return *fCourseSelected; }
  const tCourseSelected& CourseSelected() const { return *fCourseSelected; }
  // The stored path; when empty and the workbook ID is valid, the path gAssignments finds for it.
  QString CoursePath() const;

  // Date-times of the ISO 8601 texts (UTC, as days since 1899-12-30); -1.0 for an empty or
  // unreadable text. The setters write ISO 8601 in UTC.
  double DeadlineTime() const;
  void SetDeadlineTime(double aValue);
  double StartdateTime() const;
  void SetStartdateTime(double aValue);
  // "yyyy-mm-dd hh:nn:ss" in UTC; "-" for an empty (or unreadable) text.
  QString AssignedTimeFormat() const;
  QString DeadlineFormat() const;
  QString StartdateFormat() const;

  bool IsCoursePathEqual(const QString& aCoursePath) const;
  // "module.lesson" of the saved selection.
  QString GetCourseStateSaveState() const;
  void SetStateStr(const QString& aState);
  QString GetSelectedIngroupStr(bool aCompleteStr) const;
  QString GetAssigmentStr() const;

private:
  friend class tAssignments;
  void Init(const tAssignmentTypeID& aAssignmentTypeID, const QString& aCoursePath, uint64_t aWorkbookID,
            const tAssignmentID& aAssignmentID);

  tAssignmentID fAssignmentID;
  QString fAssignedTime;
  QString fDeadline;
  QString fStartdate;
  QString fAssignedby;
  uint64_t fWorkbookID = 0;
  tAssignmentTypeID fAssignmentTypeID;
  QString fOptions;
  bool fSelectedIngroup = false;
  bool fValid = true;
  std::unique_ptr<tCourseSelected> fCourseSelected;
  QString fCoursePath;
};

// Given a course path, delivers its course ID; true when the path is known.
using tGetCourseIDEvent = std::function<bool(const QString& aCoursePath, uint64_t& aCourseID)>;
// Given a course ID, delivers its course path; true when the ID is known.
using tGetCoursePathEvent = std::function<bool(uint64_t aCourseID, QString& aCoursePath)>;

class tAssignments
{
public:
  tAssignments() = default;
  tAssignments(const tAssignments&) = delete;
  tAssignments& operator=(const tAssignments&) = delete;

  // ---- The list (every change of membership re-sorts) ----
  int Length() const { return int(fItems.size()); }
  tAssignment* Items(int aIndex) const { return fItems.at(std::size_t(aIndex)).get(); }
  // Adds and sorts; returns the position at which it was appended.
  int Add(std::unique_ptr<tAssignment> aAssignment);
  void Insert(int aIndex, std::unique_ptr<tAssignment> aAssignment);
  std::unique_ptr<tAssignment> Extract(tAssignment* aAssignment);
  void Remove(tAssignment* aAssignment);
  void Delete(int aIndex);
  void Sort();

  int Count(const tAssignmentTypeID& aAssignmentTypeID) const;
  bool IsEmpty(const tAssignmentTypeID& aAssignmentTypeID) const { return Count(aAssignmentTypeID) == 0; }
  tAssignment* GetAssignment(int aIndex, const tAssignmentTypeID& aAssignmentTypeID) const;
  int IndexOfAssignment(const QString& aCoursePath, const tAssignmentTypeID& aAssignmentTypeID) const;
  int IndexOfAssignment(const tAssignmentID& aAssignmentID, const tAssignmentTypeID& aAssignmentTypeID) const;
  void Clear();
  void Clear(const tAssignmentTypeID& aAssignmentTypeID);
  void ClearInValid(const tAssignmentTypeID& aAssignmentTypeID);
  void SetValid(bool aValid, const tAssignmentTypeID& aAssignmentTypeID);

  void GetAssignedCourses(tCloudApiVersion aCloudApiVersion, const tAssignmentTypeID& aAssignmentTypeID,
                          QStringList& aCourseList) const;
  tAssignment* CreateSingleInstance(const tAssignmentTypeID& aAssignmentTypeID, const QString& aCoursePath,
                                    const QString& aCaller);
  void UpdateAssignment(tAssignment* aAssignment, uint64_t aWorkbookID, const QString& aCoursePath);
  bool CheckUnSupportedFeatures(const tAssignmentTypeID& aAssignmentTypeID, bool aForceClean);

  // ---- XML ----
  void ReadXMLassignmentsNodes(const QDomElement& aParent, tXMLMode aXMLMode,
                               const tAssignmentIsForMeInfo& aIsForMeInfo, bool aReplace);
  void WriteXMLassignmentsNodes(QDomElement& aParent, tXMLMode aXMLMode,
                                const tAssignmentIsForMeInfo& aIsForMeInfo) const;
  void ReadXMLassignmentstatesNodes(const QDomElement& aParent, tXMLMode aXMLMode,
                                    const tAssignmentIsForMeInfo& aIsForMeInfo, bool aReplace);
  void WriteXMLassignmentstatesNodes(QDomElement& aParent, tXMLMode aXMLMode,
                                     const tAssignmentIsForMeInfo& aIsForMeInfo) const;
  // Service answers (read from the stream's start). False when the answer could not be read;
  // what was read before an error stays.
  bool ReadXMLassignmentsNodeFromCloud(QIODevice& aStream, tXMLMode aXMLMode);
  bool ReadXMLassignmentNodeFromCloud(QIODevice& aStream, tXMLMode aXMLMode);
  QString GetAssignmentstateChangedStr() const;

  // ---- The cache file ----
  // Writes the cloud assignments through a temporary file that replaces the old cache only when
  // everything was written; false (old file kept) otherwise.
  bool SaveAssignments() const;
  bool LoadAssignments();
  bool AssignmentsFileExists() const;

  // ---- Course look-ups of the online course cache ----
  uint64_t GetCourseID(tAssignmentType aAssignmentType, const QString& aCoursePath) const;
  QString GetCoursePath(tAssignmentType aAssignmentType, uint64_t aCourseID) const;
  void UpdateCloudAssignmentsCourseIDs(bool aUpdateCourseID, bool aUpdateCoursePath, const QString& aCaller);

  bool UnSupportedFeaturesFound() const { return fUnSupportedFeaturesFound; }
  void SetUnSupportedFeaturesFound(bool aValue) { fUnSupportedFeaturesFound = aValue; }
  tGetCourseIDEvent OnGetCourseID;
  tGetCoursePathEvent OnGetCoursePath;

  // Size bound of the cache file and of a service answer (bytes as stored).
  static constexpr int64_t cMaxXmlBytes = 8 * 1024 * 1024;

private:
  tAssignment* FindCloud(const tAssignmentID& aAssignmentID) const;
  bool ReadAssignmentElement(const QDomElement& aElement, tXMLMode aXMLMode, bool aReplace);
  std::vector<std::unique_ptr<tAssignment>> fItems;
  bool fUnSupportedFeaturesFound = false;
};

extern tAssignments gAssignments;

// The ID attributes of an "assignment" or "assignmentstate" element.
tAssignmentID ReadXMLassignmentID(const QDomElement& aElement, tXMLMode aXMLMode);
bool WriteXMLassignmentID(QDomElement& aElement, tXMLMode aXMLMode, const tAssignmentID& aAssignmentID);
