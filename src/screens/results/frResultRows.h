#pragma once
// The rows of the results browser, on the column-list rows of the controls:
// - tListBoxItemModule: one group of the organised result tree (a master item, course, activity,
//   module or tone-definition group) with its completed lessons, score and training time;
// - tListBoxItemLesson: a lesson with its best result, one result, one attempt of a lesson, or
//   the summary row of hidden customised results.
// The rows configure their text fields, bars and symbols once, at creation; the base class
// paints them. (The course editor has unrelated rows of the same names: these live in the
// namespace frResults.)

#include "controls/uCustomListBoxItems.h"
#include "users/uResultsTree.h"

class tResultInfo;

namespace frResults {

enum class tResultType : uint8_t { retLesson, retResult, retAttempt, retBestAttempt };

// A group's title as the browser shows it. Lesson, module and tone-definition titles are often
// made from note, interval and chord names ("C#5", "7b9"), stored in their plain form: their
// accidentals are shown as signs. Course and master titles are shown as they are.
QString DisplayTitle(const tResultSumBase& aNode);

class tListBoxItemModule : public tCustomExpandListBoxItem
{
  Q_OBJECT
public:
  static constexpr tAlphaColor cBackground = 0xFF383838;
  static constexpr tAlphaColor cCaptionColor = 0xFFA9A9A9;
  static constexpr tAlphaColor cProgressColor = 0xFF0066FF;

  // aOwner must be a list box, which takes the row as its last row (another owner: an internal
  // warning and the row has no parent).
  tListBoxItemModule(QWidget* aOwner, tResultSumBase* aModule, tListBoxColumns* aColumns, bool aTitleOnly,
                     bool aAllowScore);

  tResultSumBase* ResultSumList() const { return fResultSumList; }

private:
  tResultSumBase* fResultSumList;  // not owned
};

class tListBoxItemLesson : public tCustomExpandListBoxItem
{
  Q_OBJECT
public:
  static constexpr tAlphaColor cLessonBackground = 0xFF585858;
  static constexpr tAlphaColor cResultBackground = 0xFF686868;
  static constexpr tAlphaColor cIncompleteText = 0xFFC0C0C0;
  static constexpr tAlphaColor cIncompleteBar = 0xFF808080;

  // A lesson row for a leaf node (which must be a tResultList). The caller puts it into its list.
  static tListBoxItemLesson* Create(QWidget* aOwner, tResultSumBase* aModule,
                                    const tDetailedResultIDs* aDetailedResultIDs, tListBoxColumns* aColumns);
  // A row for one result (retResult) or one attempt (retAttempt, retBestAttempt).
  static tListBoxItemLesson* CreateFromResult(QWidget* aOwner, tResultInfo* aResult,
                                              const tDetailedResultIDs* aDetailedResultIDs, tListBoxColumns* aColumns,
                                              tResultType aResultType);
  // The summary row of the customised results hidden under a limited permission.
  static tListBoxItemLesson* CreateHiddenResultsItem(QWidget* aOwner, tResultListAll* aAllResultsList,
                                                     tListBoxColumns* aColumns);

  // Symbols, text fields and bars from a result (nullptr: the title field only).
  void ConfigFromResult(tResultInfo* aResult);

  tResultList* ResultList() const { return fResultList; }
  tResultInfo* Result() const { return fResult; }
  tResultType ResultType() const { return fResultType; }
  tPassStatus PassStatus() const { return fPassStatus; }

private:
  tListBoxItemLesson(QWidget* aOwner, tListBoxColumns* aColumns);

  tResultList* fResultList = nullptr;
  const tDetailedResultIDs* fDetailedResultIDs = nullptr;  // not owned
  tResultInfo* fResult = nullptr;
  tResultType fResultType = tResultType::retLesson;
  tPassStatus fPassStatus = tPassStatus::pasNotSet;
};

}  // namespace frResults
