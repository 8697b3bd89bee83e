#pragma once
// One user's results organised as a tree of sum nodes: all results, customised exercises by
// exercise kind, statistics per tone definition, and one subtree per course by exercise kind,
// module and lesson. Each node sums the results below it (lessons completed and passed, best
// and all-attempt scores, attempts, training time, questions answered and correct).
//
// The tree refers to results; it never owns them (they belong to the user's result list).
//
// Courses are a higher area. What the tree needs of a course file comes in as a plain
// tCourseStructure that the course area fills from its course object (tests write them by
// hand), and the standard-course kind of a course ID through an installable look-up.
//
// Every division of the sums (by the questions of a lesson, by questions answered, by the
// number of children) is guarded: a zero divisor gives 0. Summing goes on past a node that
// fails, so one bad result never leaves the rest of the tree without sums.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "users/uCourseServices.h"
#include "users/uResults_Lists.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Enumerations

enum class tResultGroupIDtype : uint8_t {
  rgiMaster,
  rgiCourseID,
  rgiActivity,
  rgiModule,
  rgiLesson,
  rgiResult,
  rgiToneDefinitionType,
  rgiToneDefinition
};
KV_ENUM_LAST(tResultGroupIDtype, rgiToneDefinition)

enum class tResultContentType : uint8_t {
  rctAllResults,
  rctCustomized,
  rctStatistics,
  rctGuessMixedMode,
  rctGuessOrgByExercise,
  rctIsMixedMode,
  rctIsOrganizedByExercise
};
KV_ENUM_LAST(tResultContentType, rctIsOrganizedByExercise)

enum class tResultAddReturnValue : uint8_t { rarNoFitHere, rarWasAdded, rarCourseNotMixedMode };
KV_ENUM_LAST(tResultAddReturnValue, rarCourseNotMixedMode)

enum class tResultViewPermission : uint8_t { rvpNotSet, rvpNone, rvpLimited, rvpAll };
KV_ENUM_LAST(tResultViewPermission, rvpAll)

enum class tUserTextFieldIndex : uint8_t {
  tfiName,
  tfiCompletedLessons,
  tfiPassedLessons,
  tfiTrainingTime,
  tfiScoreBest,
  tfiAttempts,
  tfiAttemptedLessons,
  tfiScoreAll,
  tfiDetailResults
};
KV_ENUM_LAST(tUserTextFieldIndex, tfiDetailResults)

enum class tUserProcentBarIndex : uint8_t {
  pbiCompletedLessons,
  pbiPassedLessons,
  pbiScoreBest,
  pbiScoreAll,
  pbiDetailResults
};
KV_ENUM_LAST(tUserProcentBarIndex, pbiDetailResults)

using tUserTextFields = tEnumArray<tUserTextFieldIndex, QString>;
using tUserProcentBars = tEnumArray<tUserProcentBarIndex, int>;

// Element 0 is a node's own level; a child's chain is its parent's without element 0; the last
// element is always rgiResult.
using tResultGroupIDlist = std::vector<tResultGroupIDtype>;

tResultGroupIDlist ChainAllResults();        // master, result
tResultGroupIDlist ChainCustomized();        // course, activity, result
tResultGroupIDlist ChainStatistics();        // master, tone-definition type, tone definition, result
tResultGroupIDlist ChainCourseByExercise();  // course, activity, module, lesson, result
tResultGroupIDlist ChainCourseMixedMode();   // course, module, lesson, result

// True for the four content types of courses (which have course progress).
bool IsCourseContentType(tResultContentType aContentType);

// The value of a result at a level: course ID, exercise, module number, lesson number; -1 at
// every other level.
int64_t GetResultID(const tResultInfo& aResult, tResultGroupIDtype aIDType);

// ---------------------------------------------------------------------------------------------
// Standard-course kinds of course structures (tCourseStructure: users/uCourseServices.h)

// The standard-course kind (tStdCourseIndexId, users/uCourseServices.h) of a unique course ID
// (citNotStdCourse when it is no standard course). The course
// area installs its table look-up at start-up; until then every course is a plain course.
using tStdCourseIndexLookup = std::function<tStdCourseIndexId(uint64_t aUniqueCourseID)>;
void SetStdCourseIndexLookup(tStdCourseIndexLookup aLookup);
tStdCourseIndexId GetStdCourseIndexIdFromCourseID(uint64_t aUniqueCourseID);

// ---------------------------------------------------------------------------------------------
// Detailed result IDs: the tone definitions asked in a node's results

struct tDetailedResultID
{
  int32_t ToneDefinitionID = 0;
  QString Name;
  bool IsPredefined() const { return IsPredefinedItemID(ToneDefinitionID, true); }
};

// Predefined entries first in ascending ID, custom entries after them in order of appearance.
class tDetailedResultIDs
{
public:
  int Count() const { return int(fItems.size()); }
  const tDetailedResultID& Items(int aIndex) const { return fItems[size_t(aIndex)]; }
  // An ID already listed is ignored; a custom ID is appended with aName; a predefined ID takes
  // its definition's plain name and is inserted in ID order. A predefined ID of an exercise
  // without definition type, or one that names no definition, is a consistency failure.
  void CheckAddDetailedItem(tExerciseID aExerciseID, int32_t aToneDefinitionID, const QString& aName);
  int IndexOfID(int32_t aToneDefinitionID) const;

private:
  std::vector<tDetailedResultID> fItems;
};

// The plain name of a predefined tone definition of a type (from the tone library when the
// program has one, else from the built-in tables); empty when the ID names no definition with
// tones.
QString PredefinedToneDefinitionName(tToneDefinitionType aType, int32_t aID);

// ---------------------------------------------------------------------------------------------
// Nodes

class tResultSumList;
class tResultList;

class tResultSumBase
{
public:
  // Create(aGroupIDchain, aIntegerID)
  tResultSumBase(const tResultGroupIDlist& aGroupIDchain, int64_t aIntegerID);
  virtual ~tResultSumBase();
  tResultSumBase(const tResultSumBase&) = delete;
  tResultSumBase& operator=(const tResultSumBase&) = delete;

  // ---- Virtual operations ----
  // Sets the content type of the node (and, on inner nodes, of the whole subtree).
  virtual void SetContentType(tResultContentType aContentType);
  // Appends the node's results (of the whole subtree) to aList.
  virtual void AddResultsToList(tResultMemoryList& aList) const = 0;
  // The result's value at the node's level equals the node's ID.
  virtual bool ResultFitsHere(const tResultInfo& aResult) const;
  // An instruction node counts its lessons as completed and passed.
  virtual void SetInstructionLessonCompleted();
  virtual void AddDetailedResultItems(tDetailedResultIDs& aDetailedItems,
                                      const tFilterSettings* aResultFilter) const = 0;
  virtual tResultAddReturnValue AddResultHere(tResultInfo* aResult) = 0;
  virtual tResultSumBase* AddElement(tResultGroupIDtype aIDType, int64_t aIntegerID) = 0;
  // Resets every sum, then sums the node (aFilter may be null: every result).
  virtual void CalculateSums(const tFilterSettings* aFilter);

  // ---- Properties ----
  tResultContentType ContentType() const { return fContentType; }
  const tResultGroupIDlist& IDChain() const { return fGroupIDchain; }
  tResultGroupIDtype GetIDtype() const;
  tResultGroupIDtype IDtype() const { return GetIDtype(); }
  // The chain's second element (the children's level).
  tResultGroupIDtype GetSubIDtype() const;
  int64_t IDvalue() const { return fGroupID; }
  const QString& Title() const { return fTitle; }
  void SetTitle(const QString& aValue) { fTitle = aValue; }
  int GUIsection() const { return fGUIsection; }
  void SetGUIsection(int aValue) { fGUIsection = aValue; }
  bool IsInstructionLesson() const { return fIsInstructionLesson; }
  void SetIsInstructionLesson(bool aValue) { fIsInstructionLesson = aValue; }
  tResultSumBase* Parent() const { return fParent; }
  const tDetailedResultIDs* DetailedResultIDs() const { return fDetailedResultIDs.get(); }

  bool SumUsesCorrectCount() const { return fSumUsesCorrectCount; }
  int32_t SumQuestionsAnswered() const { return fSumQuestionsAnswered; }
  int32_t ScoreSumBestAttemptCompleted() const { return fScoreSumBestAttemptCompleted; }
  float ScoreAllAttemptsWeightedScore() const { return fScoreAllAttemptsWeightedScore; }
  float ScoreAllAttemptsWeight() const { return fScoreAllAttemptsWeight; }
  double SumDuration() const { return fSumDuration; }
  double SumAvgAnswerDuration() const { return fSumAvgAnswerDuration; }
  int32_t SumLessonCount() const { return fSumLessonCount; }
  int32_t SumLessonsPassed() const { return fSumLessonsPassed; }
  int32_t SumLessonsCompletedAll() const { return fSumLessonsCompletedAll; }
  int32_t SumLessonsCompletedResult() const { return fSumLessonsCompletedResult; }
  int32_t SumLessonsAttempted() const { return fSumLessonsAttempted; }
  int32_t SumAttemptsAll() const { return fSumAttemptsAll; }
  int32_t SumAttemptsScored() const { return fSumAttemptsScored; }
  int32_t SumQuestionsCorrectPercent() const { return fSumQuestionsCorrectPercent; }

  // ---- Figures (integer percents) ----
  bool HasCourseProgress() const { return IsCourseContentType(fContentType); }
  int LessonsCompletedPercent() const;
  int LessonsPassedPercent() const;
  QString LessonsCompletedPercentStr(bool aIncludePrefix, bool aIncludeDetail) const;
  QString LessonsPassedPercentStr(bool aIncludePrefix) const;
  QString LessonsCompletedDetailStr() const;
  int SumScoreQuestions() const;
  int GetSumQuestionsCorrect() const;
  QString SumScoreQuestionsStr(bool aIncludeCorrectTotal) const;
  int SumScoreAllAttempts() const;
  QString SumScoreAllAttemptsStr() const;
  int SumScoreBestAttemptCompleted() const;
  static QString GetScorePercentStr(int aScorePercent);
  QString GetScoreValues(int& aScorePercent) const;
  void CreateAndCalcDetailedResultIDs(const tFilterSettings* aResultFilter);
  // The text fields and percent bars of a node; aNode may be null (a node without anything).
  // The name and detail-result texts are left as they are.
  static void GetTextAndPercentValues(const tResultSumBase* aNode, tUserTextFields& aTextValues,
                                      tUserProcentBars& aPercentValues);

protected:
  friend class tResultSumList;
  friend class tResultListAll;
  friend class tResultListStatistics;
  void ResetSums();

  tResultContentType fContentType = tResultContentType::rctAllResults;
  tResultGroupIDlist fGroupIDchain;
  int64_t fGroupID = 0;
  QString fTitle;
  tResultSumBase* fParent = nullptr;
  bool fSumUsesCorrectCount = true;
  int32_t fSumQuestionsAnswered = 0;
  int32_t fScoreSumBestAttemptCompleted = 0;
  float fScoreAllAttemptsWeightedScore = 0;
  float fScoreAllAttemptsWeight = 0;
  double fSumDuration = 0;
  double fSumAvgAnswerDuration = 0;
  int32_t fSumLessonCount = 0;
  int32_t fSumLessonsPassed = 0;
  int32_t fSumLessonsCompletedAll = 0;
  int32_t fSumLessonsCompletedResult = 0;
  int32_t fSumLessonsAttempted = 0;
  int32_t fSumAttemptsAll = 0;
  int32_t fSumAttemptsScored = 0;
  int32_t fGUIsection = 0;
  std::unique_ptr<tDetailedResultIDs> fDetailedResultIDs;
  int32_t fSumQuestionsCorrectPercent = 0;
  bool fIsInstructionLesson = false;
  // Set while a branch made for a result that fit nowhere is being filled.
  bool fIsNewBranch = false;
};

// An owning list of nodes.
class tResultSumBaseList
{
public:
  virtual ~tResultSumBaseList() = default;
  int Count() const { return int(fItems.size()); }
  tResultSumBase* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }
  tResultSumBase* operator[](int aIndex) const { return Items(aIndex); }
  // The first node with that ID; nullptr when none.
  tResultSumBase* GetItemByID(int64_t aID) const;
  tResultSumBase* Add(std::unique_ptr<tResultSumBase> aItem);
  tResultSumBase* Insert(int aIndex, std::unique_ptr<tResultSumBase> aItem);
  void Clear() { fItems.clear(); }
  void RemoveLast() { fItems.pop_back(); }

protected:
  std::vector<std::unique_ptr<tResultSumBase>> fItems;
};

// A leaf: a lesson, an exercise kind of the customised node, a tone definition, or all results.
class tResultList : public tResultSumBase
{
public:
  tResultList(const tResultGroupIDlist& aGroupIDchain, int64_t aIntegerID);

  void AddResultsToList(tResultMemoryList& aList) const override;
  void SetInstructionLessonCompleted() override;
  void AddDetailedResultItems(tDetailedResultIDs& aDetailedItems, const tFilterSettings* aResultFilter) const override;
  tResultAddReturnValue AddResultHere(tResultInfo* aResult) override;
  // Never allowed on a leaf.
  tResultSumBase* AddElement(tResultGroupIDtype aIDType, int64_t aIntegerID) override;
  void CalculateSums(const tFilterSettings* aFilter) override;
  // 3: counted and scored; 2: counted only; 1: left out.
  virtual int GetFilterState(const tFilterSettings* aFilter, const tResultInfo& aResult) const;

  const tResultMemoryList& ResultList() const { return *fResultList; }
  tResultInfo* BestResult() const { return fBestResult; }
  bool BestResultIsComplete() const { return fBestResultIsComplete; }
  tPassStatus PassStatus() const { return fPassStatus; }
  bool CanHaveBestResult() const { return fCanHaveBestResult; }
  void SetCanHaveBestResult(bool aValue) { fCanHaveBestResult = aValue; }
  tExerciseID ExerciseID() const { return fExerciseID; }
  void SetExerciseID(tExerciseID aValue) { fExerciseID = aValue; }
  // Appends without the fit check (statistics leaves).
  void AppendResult(tResultInfo* aResult) { fResultList->Add(aResult); }

protected:
  friend class tResultListAll;
  void SumAllAttempts(const tResultMemoryList& aResults, const tFilterSettings* aFilter);
  void SumLesson();
  void SumStatistics(const tFilterSettings* aFilter);

  tResultInfo* fBestResult = nullptr;
  bool fBestResultIsComplete = false;
  tPassStatus fPassStatus = tPassStatus::pasNotSet;
  bool fCanHaveBestResult = true;
  tExerciseID fExerciseID = tExerciseID::excNone;
  std::unique_ptr<tResultMemoryList> fOwnResultList;
  tResultMemoryList* fResultList = nullptr;
};

// The all-results node: reads the user's own result list.
class tResultListAll : public tResultList
{
public:
  tResultListAll(tResultMemoryList& aUserResultList, tResultViewPermission aCustomizedResultsPermissions);

  bool ResultFitsHere(const tResultInfo& aResult) const override;
  tResultAddReturnValue AddResultHere(tResultInfo* aResult) override;
  void CalculateSums(const tFilterSettings* aFilter) override;
  int GetFilterState(const tFilterSettings* aFilter, const tResultInfo& aResult) const override;

  // Present only with the limited permission: the customised results, scored fully.
  tResultList* CustomizedResults() const { return fCustomizedResults.get(); }
  tResultViewPermission CustomizedResultsPermissions() const { return fCustomizedResultsPermissions; }

private:
  std::unique_ptr<tResultList> fCustomizedResults;
  tResultViewPermission fCustomizedResultsPermissions;
};

// An inner node holding child nodes.
class tResultSumList : public tResultSumBase
{
public:
  tResultSumList(const tResultGroupIDlist& aGroupIDchain, int64_t aIntegerID);

  void SetContentType(tResultContentType aContentType) override;
  void AddResultsToList(tResultMemoryList& aList) const override;
  void SetInstructionLessonCompleted() override;
  void AddDetailedResultItems(tDetailedResultIDs& aDetailedItems, const tFilterSettings* aResultFilter) const override;
  tResultAddReturnValue AddResultHere(tResultInfo* aResult) override;
  tResultSumBase* AddElement(tResultGroupIDtype aIDType, int64_t aIntegerID) override;
  void CalculateSums(const tFilterSettings* aFilter) override;

  const tResultSumBaseList& SumList() const { return fSumList; }
  int Count() const { return fSumList.Count(); }
  tResultSumBase* Items(int aIndex) const { return fSumList.Items(aIndex); }
  tResultSumBase* GetItemByID(int64_t aID) const { return fSumList.GetItemByID(aID); }

  // Rebuilds a course node guessed as mixed mode as a course organised by exercise: its results
  // are collected, the children removed, and the results offered again in date order.
  void ConvertToExerciseBasedCourse();
  // The standard-course kind of the course this node belongs to (0 when none).
  tStdCourseIndexId CourseIndexId() const;
  // A statistics leaf for a question item: predefined IDs in ascending order, custom IDs after
  // them in order of arrival.
  tResultList* AddStatisticsLeaf(tToneDefinitionType aType, const tQuestionItemRec& aItem);

protected:
  // Offers the result to the children; a child is created when none takes it.
  tResultAddReturnValue AddResultToChildren(tResultInfo* aResult);
  void SettleInstructionLessons();

  tResultSumBaseList fSumList;
};

class tResultListStatistics : public tResultSumList
{
public:
  tResultListStatistics();
  // Sorts the result's question items into the leaves; always rarNoFitHere, so the result goes
  // on to the other top nodes.
  tResultAddReturnValue AddResultHere(tResultInfo* aResult) override;
};

class tCourseResultList : public tResultSumList
{
public:
  tCourseResultList(const tResultGroupIDlist& aGroupIDchain, int64_t aIntegerID, tStdCourseIndexId aCourseIndexId);

  bool ResultFitsHere(const tResultInfo& aResult) const override;

  tStdCourseIndexId CourseIndexId() const { return fCourseIndexId; }
  const std::vector<uint64_t>& IDsAddedHere() const { return fIDsAddedHere; }
  void AddIDHere(uint64_t aCourseID);

private:
  tStdCourseIndexId fCourseIndexId;
  std::vector<uint64_t> fIDsAddedHere;
};

// ---------------------------------------------------------------------------------------------

class tOrganizedResults : public tResultSumBaseList
{
public:
  explicit tOrganizedResults(tResultViewPermission aCustomizedResultsPermit);

  tResultSumBase* AddMasterItemStatistics();
  tResultSumBase* AddMasterItemAllResults(tResultMemoryList& aResultList);
  tResultSumBase* AddMasterItemCustomized();
  tResultSumBase* AddMasterItem(const tResultGroupIDlist& aGroupIDchain, int64_t aCourseID);
  // Not appended.
  std::unique_ptr<tCourseResultList> AddMasterItemStdCourse(tStdCourseIndexId aStdCourseIndexId, uint64_t aCourseID,
                                                            bool aFromCourseFile);
  // aCourse may be null (reported, nothing added).
  void AddStructureFromCourse(const tCourseStructure* aCourse, bool aIsActive);

  void AddResults(const tResultMemoryList& aResultList);
  void AddResult(tResultInfo* aResult);
  // Sums every top node without a filter; a node that fails is reported and the next one summed.
  void CalculateAllSums();
  // Re-sums the all-results, customised and statistics top nodes with the filter.
  void ApplyFilter(const tFilterSettings* aFilter);
  tResultSumBase* GetItemByContentType(tResultContentType aContentType) const;
  void Clear();

  int MainItemCount() const { return fMainItemCount; }
  tResultViewPermission CustomizedResultsPermit() const { return fCustomizedResultsPermit; }

private:
  int fMainItemCount = 0;
  tResultViewPermission fCustomizedResultsPermit;
};
