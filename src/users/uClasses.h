#pragma once
// The classes of the logged-in online account ("Class.da6" in its cloud-cache folder: 308-byte
// records one after the other, nothing else) with the class the teacher screens selected, and
// the per-user list of the classes a student is enrolled in.

#include "foundation/uBasicDef.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

// One stored class, 308 bytes, little-endian.
struct tFileClassV6
{
  static constexpr int cSize = 308;

  std::array<uint8_t, 40> _Name{};                 // UTF-8, zero-padded
  std::array<uint8_t, 128> _CloudAccountName{};    // UTF-8, zero-padded
  std::array<uint8_t, 128> _CourseTeacherQueue{};  // written as zeros, ignored when read
  int32_t _LocalID = 0;                            // written 0, ignored when read
  int32_t CloudID = 0;                             // the class ID
  int32_t TeacherUserID = 0;                       // written 0, ignored when read

  QByteArray ToBytes() const;
  // False unless aBytes holds exactly cSize bytes.
  [[nodiscard]] bool FromBytes(const QByteArray& aBytes);
};

class tClassInfo
{
public:
  tClassInfo() = default;
  tClassInfo(int32_t aClassID, const QString& aName, const QString& aCloudAccountname);

  int32_t ClassID() const { return fClassID; }
  void SetClassID(int32_t aValue) { fClassID = aValue; }
  const QString& Name() const { return fName; }
  void SetName(const QString& aValue) { fName = aValue; }
  const QString& CloudAccountname() const { return fCloudAccount; }
  void SetCloudAccountname(const QString& aValue) { fCloudAccount = aValue; }

  // Names and account names equal (case-sensitive); the class ID is not compared.
  bool IsEqual(const tClassInfo& aClass) const;
  // Copies name and account name, not the class ID.
  void Assign(const tClassInfo& aClass);
  tFileClassV6 AsFileV6() const;
  void SetAsFileV6(const tFileClassV6& aValue);

private:
  int32_t fClassID = 0;
  QString fName;
  QString fCloudAccount;
};

// A list of classes by name, each item pointing at its class. This list does not own them.
class tClassMemoryList
{
public:
  tClassMemoryList() = default;
  virtual ~tClassMemoryList() = default;
  tClassMemoryList(const tClassMemoryList&) = delete;
  tClassMemoryList& operator=(const tClassMemoryList&) = delete;

  int Count() const { return int(fItems.size()); }
  tClassInfo* GetItem(int aIndex) const { return fItems.at(std::size_t(aIndex)); }
  QString Names(int aIndex) const { return GetItem(aIndex)->Name(); }

  // Clears aClassList and fills it with every class, in list order.
  void ListClasses(tClassMemoryList& aClassList) const;
  QString GetClassName(int32_t aClassID) const;
  // Adds the class (at its sorted place when the list is sorted); returns its position.
  int AddClass(tClassInfo* aClass);
  tClassInfo* GetClass(int32_t aClassID) const;
  // The course path of the class's first assignment; empty when the class is not in the list
  // or has none.
  QString GetClassCoursePath(int32_t aClassID) const;
  std::vector<int32_t> GetClassesWithAssignedCourse(const QString& aCoursePath) const;
  // A non-owning list of the given classes, sorted by name (ignoring case), then by ID.
  std::unique_ptr<tClassMemoryList> GetFilteredClassList(const std::vector<int32_t>& aClassIDs) const;
  // "-" for no IDs; otherwise the names in the given order joined with ", ".
  QString GetClassTitles(const std::vector<int32_t>& aClassIDs) const;

  bool Sorted() const { return fSorted; }
  void SetSorted(bool aValue);

protected:
  virtual void ClearItems() { fItems.clear(); }
  std::vector<tClassInfo*> fItems;
  bool fSorted = false;
};

class tClasses : public tClassMemoryList
{
public:
  tClasses();

  // Frees all classes; a selected class ID of 0 or more becomes -2; LastChange -1.0.
  void Clear();
  // Takes the class over and adds it; returns its position.
  int AddClass(std::unique_ptr<tClassInfo> aClass);

  bool LoadClasses();
  // Reads the file (created empty when missing), sorted by name. Records with a class ID of 0
  // or less are taken only with aAll. False when the file cannot be opened.
  bool LoadClassFile(const QString& aFileName, bool aAll);
  // Writes one class's record over its old one, or after the last whole record.
  bool SaveClass(const tClassInfo& aClass);
  // Writes the whole file. With aRenameFirst the old file is kept as "Class.bak" until the new
  // one is in place; an existing "Class.bak" makes it fail without writing.
  bool SaveClasses(bool aRenameFirst);
  // A class from the online service: a known ID takes the new name and account (saved when they
  // differ) and aClass is dropped; an unknown one is added and saved.
  void CheckAddClass(std::unique_ptr<tClassInfo> aClass);

  int32_t SelectedClassID() const { return fSelectedClassID; }
  // A value of 0 or more that names no class becomes -2; negative values are kept.
  void SetSelectedClassID(int32_t aValue);
  tClassInfo* SelectedClass() const;
  QString GetStudentsNotInClassStr() const;
  std::unique_ptr<tClassMemoryList> GetVisibleClassList(const std::vector<int32_t>& aClassIDs) const;
  QString PrintClassIdStr() const;
  void ConvertClassFileToText(const QString& /*aFilename*/) {}

  double LastChange() const { return fLastChange; }
  void SetLastChange(double aValue) { fLastChange = aValue; }

  // Records read at most from one class file (about 30 MB); the rest is reported and left.
  static constexpr int cMaxClassRecords = 100000;

private:
  using tClassMemoryList::AddClass;
  void ClearItems() override;
  QString FileName() const;
  std::vector<std::unique_ptr<tClassInfo>> fOwned;
  int32_t fSelectedClassID = -2;
  double fLastChange = -1.0;
};

extern tClasses gClasses;

// The class IDs a student is enrolled in, in enrolment order.
class tEnrolledClasses
{
public:
  int Count() const { return int(fClassIDs.size()); }
  bool IsEnrolled(int32_t aClassID) const;
  void Enroll(int32_t aClassID);
  // Removes every occurrence, each time moving the last ID into the freed place.
  bool Remove(int32_t aClassID);
  void Clear();
  void Assign(const tEnrolledClasses& aEnrolledClasses);
  // The stored IDs above 0, in stored order.
  std::vector<int32_t> EnrolledClasses() const;
  // A 32-bit count, then the IDs (signed 32-bit, little-endian); returns the bytes written.
  int SaveToStream(QIODevice& aStream);
  // Reads the stream form. The count is bounded by the bytes present: a negative count reads as
  // empty, a count beyond the stream's end takes the IDs that are there; both are reported and
  // answer false.
  bool LoadFromStream(QIODevice& aStream);
  bool Changed() const { return fChanged; }
  void SetChanged(bool aValue) { fChanged = aValue; }
  const std::vector<int32_t>& ClassIDs() const { return fClassIDs; }

private:
  std::vector<int32_t> fClassIDs;
  bool fChanged = false;
};
