#pragma once
// What sits on top of the organised results tree for the result screens and the teacher's view
// of several students:
//   - the packed result position tEncodedIDsHelper (activity, module and lesson of a node in
//     32 bits), which selects a node across the trees of several students;
//   - the course structure check: a course known only from results may have been guessed as
//     mixed mode in one student's tree and by exercise in another's; the check decides per
//     course over all students and rebuilds the mixed-mode guesses by exercise where needed;
//   - the row texts of one result, the column captions and the per-column statistics record;
//   - the merged navigation tree over the trees of several students
//     (tMergedOrganizedStructure), with the selection and its breadcrumb.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "users/uResultsTree.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Packed result position

// Bits 0..10 the lesson (0x7FF: none), 11..21 the module (0x7FF: none), 22..27 the activity
// (the exercise; 0 = none), 28..31 zero.
class tEncodedIDsHelper
{
public:
  static constexpr uint32_t cClearedValue = 0x3FFFFF;
  static constexpr int cModuleLessonMask = 0x7FF;
  static constexpr int cActivityMask = 63;

  tEncodedIDsHelper() = default;
  explicit tEncodedIDsHelper(uint32_t aValue) : fValue(aValue) {}

  uint32_t Value() const { return fValue; }
  void SetValue(uint32_t aValue) { fValue = aValue; }

  void Clear();
  // Values above 63 are reported; the low 6 bits are stored and bits 28..31 cleared.
  void SetActivity(int aActivity);
  // Negative: none. 2048 or more is reported; the low 11 bits are stored.
  void SetModule(int aModule);
  void SetLesson(int aLesson);
  void SetIDs(int aActivity, int aModule, int aLesson);

  int GetActivity() const { return int((fValue >> 22) & cActivityMask); }
  // -1 for none.
  int GetModule() const;
  int GetLesson() const;
  uint32_t GetModuleLessonBits() const { return fValue & 0x3FFFFF; }

private:
  uint32_t fValue = cClearedValue;
};

// ---------------------------------------------------------------------------------------------
// Course structure check

class tCourseStructCheckElement
{
public:
  explicit tCourseStructCheckElement(int64_t aCourseID) : CourseID(aCourseID) {}

  // Appends a course-level node guessed as mixed mode.
  void AddElement(tResultSumList* aCourseNode);
  // Marks the course as organised by exercise when one lesson position holds two exercises
  // across the listed nodes.
  void CheckMixedAreByExercise();
  // Rebuilds every listed node by exercise and sums it again without a filter.
  void ConvertAllMixedToExercise();

  int64_t CourseID;
  bool IsOrganizedByExercise = false;
  // Created on demand; not owning.
  std::unique_ptr<std::vector<tResultSumList*>> ListOfMixedMode;
};

class tCourseStructureChecker
{
public:
  tCourseStructCheckElement* GetElementByCourseID(int64_t aCourseID) const;
  // Collects the guessed and by-exercise course nodes of one student's tree.
  void CheckAddOrganizedResult(const tOrganizedResults& aOrganizedResults);
  // Decides per course and converts.
  void VerifyAndConvert();
  int Count() const { return int(fItems.size()); }

private:
  std::vector<std::unique_ptr<tCourseStructCheckElement>> fItems;
};

// ---------------------------------------------------------------------------------------------
// Row values and captions

enum class tResultColumnID : uint8_t {
  cidExpand,
  cidTitle,
  cidAttempts,
  cidScore,
  cidDate,
  cidTime,
  cidCourse,
  cidActivity,
  cidDuration,
  cidAvgAnswDuration,
  cidDetailed
};
KV_ENUM_LAST(tResultColumnID, cidDetailed)

enum class tUserColumnID : uint8_t {
  uclName,
  uclCompletedLessons,
  uclPassedLessons,
  uclTrainingTime,
  uclScoreBest,
  uclAttempts,
  uclScoreAll,
  uclDetailResults
};
KV_ENUM_LAST(tUserColumnID, uclDetailResults)

using tResultTextValues = tEnumArray<tResultColumnID, QString>;

struct tResultCalcValues
{
  tResultTextValues fTextValues;
  // The row stands for a lesson's result list, not for a single attempt.
  bool fIsMainResult = false;
  bool fIsCompleted = false;

  // aLessonList: the lesson leaf the row stands for, or null for a single attempt.
  void SetValues(const tResultInfo& aResult, const tResultList* aLessonList);
  const QString& GetTextValue(tResultColumnID aColumn) const { return fTextValues[aColumn]; }
};

// The row texts of a result for the report (the score is always the result's own).
void SetResultTextValues(const tResultInfo& aResult, const tResultList* aLessonList, tResultTextValues& aTextValues);
QString GetUserColumnCaption(tUserColumnID aColumn);
QString GetResultColumnCaption(tResultColumnID aColumn);
// The date of a date-time in the short date format of the locale, and the average answer time
// of a result ("" when it answered nothing).
QString ResultDateText(double aDateTime);
QString AverageAnswerTimeText(const tResultInfo& aResult);

struct tUserColumnStatistics
{
  float Average = 0;
  float Median = 0;
  void Reset()
  {
    Average = 0;
    Median = 0;
  }
};

// Average (the running sum kept as a 32-bit float) and median (the middle value, or the mean of
// the two middle values) of one column's values; both 0 for no values.
tUserColumnStatistics CalculateColumnStatistics(const std::vector<double>& aValues);

// ---------------------------------------------------------------------------------------------
// Merged navigation tree

struct tSelectedResultItem
{
  tResultContentType ContentType = tResultContentType::rctAllResults;
  int64_t CourseID = 0;
};

class tMergedSubItem
{
public:
  tMergedSubItem() = default;
  tMergedSubItem(const tMergedSubItem&) = delete;
  tMergedSubItem& operator=(const tMergedSubItem&) = delete;

  int Count() const { return int(fItems.size()); }
  tMergedSubItem* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }
  int32_t Tag() const { return fTag; }

  // The tag becomes aTag with the node's level and ID; the children are made anew from the
  // node's children.
  void AddSubItems(const tResultSumBase& aNode, int32_t aTag);
  // Adds the children of the node (recursively) this sub item lacks.
  void AddMissingSubItems(const tResultSumBase& aNode);
  static int32_t AddIDtoTag(int32_t aTag, tResultGroupIDtype aIDType, int64_t aIDValue);
  static int32_t GetClearedTag() { return int32_t(tEncodedIDsHelper::cClearedValue); }
  // The first child at the position (an unset module or lesson of the child matches any).
  tMergedSubItem* GetSubItem(int32_t aPositionID, bool aRecursive) const;
  tMergedSubItem* AddChildSubItem(const tResultSumBase& aNode);

  QString Title;
  tExerciseID ExerciseID = tExerciseID::excNone;

private:
  std::vector<std::unique_ptr<tMergedSubItem>> fItems;
  int32_t fTag = GetClearedTag();
};

class tMergedRootItem
{
public:
  explicit tMergedRootItem(const tResultSumBase& aNode);

  const QString& GetTitle() const { return fMergedSubItem->Title; }
  const QString& Title() const { return GetTitle(); }
  bool SameType(const tResultSumBase& aResultMasterItem) const;
  bool SameType(tResultContentType aContentType, int64_t aIDValue) const;

  int64_t CourseID() const { return fCourseID; }
  tResultContentType ContentType() const { return fContentType; }
  const tResultGroupIDlist& IdTypeChain() const { return fIdTypeChain; }
  int GUISection() const { return fGUISection; }
  tMergedSubItem* SubItems() const { return fMergedSubItem.get(); }

private:
  int64_t fCourseID;
  tResultContentType fContentType;
  tResultGroupIDlist fIdTypeChain;
  int fGUISection;
  std::unique_ptr<tMergedSubItem> fMergedSubItem;
};

class tMergedOrganizedStructure
{
public:
  int Count() const { return int(fItems.size()); }
  tMergedRootItem* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }

  // Drops the roots; the selected IDs stay (a root of that kind added again is selected).
  void Clear() { fItems.clear(); }
  // A top node of one student's tree.
  void CheckAddItem(const tResultSumBase& aNode);
  void SetSelectedRootItem(const tMergedRootItem* aRootItem);
  tMergedRootItem* GetSelectedRootItem() const;
  tMergedSubItem* GetSelectedSubItem() const;
  // Root, activity, module and lesson titles down to the selection (at most four).
  QStringList GetSelectedBreadCrumbStrArray() const;
  QString GetSelectedBreadCrumbStr() const;
  tResultGroupIDtype GetSelectedLastIdType() const;

  const tSelectedResultItem& SelectedItemIDs() const { return fSelectedItemIDs; }
  tResultContentType SelectedContentType() const { return fSelectedItemIDs.ContentType; }
  int32_t SelectedSubItem() const { return fSelectedSubItem; }
  void SetSelectedSubItem(int32_t aValue) { fSelectedSubItem = aValue; }

private:
  std::vector<std::unique_ptr<tMergedRootItem>> fItems;
  tSelectedResultItem fSelectedItemIDs;
  int32_t fSelectedSubItem = tMergedSubItem::GetClearedTag();
};
