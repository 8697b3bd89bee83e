/*
 * Sorts a user's results into a tree of sum nodes and totals them for the results screens and
 * reports. Each node has a chain of group types: the first entry is the node's own level and the
 * next is its children's level. A result is offered top down through AddResultHere. A node takes
 * it when the result's key at its level equals the node's group ID, then passes it to its
 * children, and adds a child when no child takes it. tOrganizedResults is the top list: course
 * structures are added first, then results, then CalculateAllSums or ApplyFilter. CalculateSums
 * resets each node's totals and rebuilds them bottom up from the leaves. A process-wide
 * course-index lookup, installed with SetStdCourseIndexLookup, decides which course IDs are
 * standard courses.
 */
#include "users/uResultsTree.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uBasicDef_Order.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "theory/uToneLibrary.h"
#include "users/uEnumString.h"

#include <algorithm>
#include <cmath>

namespace {

using enum tResultGroupIDtype;
using enum tResultContentType;
using enum tResultAddReturnValue;

// A function-local static, so it exists on first use whatever the order of calls. It stays empty
// until SetStdCourseIndexLookup installs a function.
tStdCourseIndexLookup& StdCourseIndexLookup()
{
  static tStdCourseIndexLookup lookup;
  return lookup;
}

// Infinities and NaN from a division become 0 instead of an undefined conversion. nearbyint uses
// the current rounding mode, by default to nearest with ties to even: 87.5 gives 88 and 72.5 gives
// 72.
int RoundToInt(double aValue)
{
  if (!std::isfinite(aValue))
    return 0;
  return int(std::nearbyint(aValue));
}

// a / b, 0 when b is 0 (or the quotient is no number).
double SafeDiv(double a, double b)
{
  if (b == 0)
    return 0;
  // b can be nonzero and the quotient still be infinite (a huge a over a tiny b) or NaN (a NaN a);
  // both cases also give 0.
  const double q = a / b;
  return std::isfinite(q) ? q : 0;
}

// The two guessed types mark course nodes whose layout was built from the results alone.
// AddMasterItemStdCourse and AddStructureFromCourse set the non-guessed types when a course file
// supplied the structure.
bool IsGuessedContentType(tResultContentType aContentType)
{
  return aContentType == rctGuessMixedMode || aContentType == rctGuessOrgByExercise;
}

// The tone-definition type of the exercises whose results carry question items for the
// statistics tree; tdtNone for the others.
tToneDefinitionType StatisticsDefinitionType(tExerciseID aExerciseID)
{
  using enum tExerciseID;
  using enum tToneDefinitionType;
  // Must cover the same six exercises as HasStatisticsItems. tResultListStatistics::AddResultHere
  // checks one and indexes its type children with the other.
  switch (aExerciseID) {
    case excChordId: return tdtChord;
    case excIntvalId: return tdtInterval;
    case excChordInv: return tdtChordInversion;
    case excScaleId: return tdtScale;
    case excChordProg: return tdtChordProgression;
    case excIntvalSing: return tdtIntervalSing;
    default: return tdtNone;
  }
}

// Same six exercises as StatisticsDefinitionType; change both switches together.
bool HasStatisticsItems(tExerciseID aExerciseID)
{
  using enum tExerciseID;
  switch (aExerciseID) {
    case excChordId:
    case excIntvalId:
    case excChordInv:
    case excScaleId:
    case excChordProg:
    case excIntvalSing: return true;
    default: return false;
  }
}

// aName is written only when true is returned. False for tdtNone, a negative ID, an ID at or past
// the list's predefined count, or a definition with a UsedCount of 0.
bool LookupPredefinedName(tToneDefinitionType aType, int32_t aID, QString& aName)
{
  if (aType == tToneDefinitionType::tdtNone || aID < 0)
    return false;
  // Uses the global library's list when there is one. Otherwise a list is built for this call
  // only, and `own` frees it on return.
  tToneDefinitionList* list = gToneLibrary ? gToneLibrary->GetToneDefinitionList(aType) : nullptr;
  std::unique_ptr<tToneDefinitionList> own;
  if (!list) {
    own = tToneLibrary::CreateToneDefList(aType);
    list = own.get();
  }
  if (!list || aID >= list->PredefinedCount())
    return false;
  const tChordDefinitionStatic definition = list->GetDefinedByIDStatic(aID);
  if (definition.UsedCount() == 0)
    return false;
  aName = definition.NamePlainText();
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

tResultGroupIDlist ChainAllResults()
{
  // A chain ends with rgiResult. AddElement gives a child the chain without its first entry, so
  // the nodes get shorter chains level by level until a two-entry chain makes a leaf.
  return {rgiMaster, rgiResult};
}
tResultGroupIDlist ChainCustomized()
{
  return {rgiCourseID, rgiActivity, rgiResult};
}
tResultGroupIDlist ChainStatistics()
{
  return {rgiMaster, rgiToneDefinitionType, rgiToneDefinition, rgiResult};
}
tResultGroupIDlist ChainCourseByExercise()
{
  return {rgiCourseID, rgiActivity, rgiModule, rgiLesson, rgiResult};
}
tResultGroupIDlist ChainCourseMixedMode()
{
  return {rgiCourseID, rgiModule, rgiLesson, rgiResult};
}

// Only these four count as course content. Leaves with all-results, customized or statistics
// content are summed by other routines in tResultList::CalculateSums.
bool IsCourseContentType(tResultContentType aContentType)
{
  return aContentType == rctGuessMixedMode || aContentType == rctGuessOrgByExercise || aContentType == rctIsMixedMode ||
         aContentType == rctIsOrganizedByExercise;
}

// A result has no key for master, tone-definition or result levels, so those give -1. A node at
// such a level can match through the base ResultFitsHere only when its group ID is -1.
int64_t GetResultID(const tResultInfo& aResult, tResultGroupIDtype aIDType)
{
  switch (aIDType) {
    case rgiCourseID: return int64_t(aResult.UniqueCourseID());
    case rgiActivity: return Ord(aResult.ExerciseID());
    case rgiModule: return aResult.ModuleNumber();
    case rgiLesson: return aResult.LessonNumber();
    default: return -1;
  }
}

// Every later GetStdCourseIndexIdFromCourseID call uses the new function. An empty function makes
// every course ID a non-standard course again.
void SetStdCourseIndexLookup(tStdCourseIndexLookup aLookup)
{
  StdCourseIndexLookup() = std::move(aLookup);
}

// Without an installed lookup, every course is non-standard. AddResult and AddStructureFromCourse
// then build plain course nodes instead of tCourseResultList nodes.
tStdCourseIndexId GetStdCourseIndexIdFromCourseID(uint64_t aUniqueCourseID)
{
  const auto& lookup = StdCourseIndexLookup();
  return lookup ? lookup(aUniqueCourseID) : tStdCourseIndexId::citNotStdCourse;
}

// Empty when the type is tdtNone, the ID is out of range, or the definition is unused.
QString PredefinedToneDefinitionName(tToneDefinitionType aType, int32_t aID)
{
  QString name;
  LookupPredefinedName(aType, aID, name);
  return name;
}

// ---------------------------------------------------------------------------------------------
// tDetailedResultIDs

void tDetailedResultIDs::CheckAddDetailedItem(tExerciseID aExerciseID, int32_t aToneDefinitionID, const QString& aName)
{
  // An ID already in the list is ignored, so repeated passes over the same results add nothing.
  if (IndexOfID(aToneDefinitionID) >= 0)
    return;
  // Non-predefined items keep the caller's name and are appended in the order they arrive.
  if (!IsPredefinedItemID(aToneDefinitionID, true)) {
    fItems.push_back({aToneDefinitionID, aName});
    return;
  }
  // A predefined item takes its name from the tone library, not from aName. Both asserts expect
  // the exercise and ID to resolve to a definition.
  const tToneDefinitionType type = tEnumString::ExerciseDefinitionType(aExerciseID);
  kvAssert(type != tToneDefinitionType::tdtNone,
           QStringLiteral("tDetailedResultIDs.CheckAddDetailedItem: Invalid exerciseID"));
  QString name;
  const bool found = LookupPredefinedName(type, aToneDefinitionID, name);
  kvAssert(found, QStringLiteral("tDetailedResultIDs.CheckAddDetailedItem: Invalid tone definition ID"));
  // Finds the first item that is not a predefined item with a smaller ID, which keeps predefined
  // items ascending ahead of the others. Example: [P2, P5, custom] plus 3 gives [P2, P3, P5,
  // custom]; plus 7 gives [P2, P5, P7, custom].
  auto it = std::find_if(fItems.begin(), fItems.end(), [&](const tDetailedResultID& aItem) {
    return !(aItem.IsPredefined() && aItem.ToneDefinitionID < aToneDefinitionID);
  });
  fItems.insert(it, {aToneDefinitionID, name});
}

// Linear search; -1 when the ID is absent.
int tDetailedResultIDs::IndexOfID(int32_t aToneDefinitionID) const
{
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].ToneDefinitionID == aToneDefinitionID)
      return int(i);
  return -1;
}

// ---------------------------------------------------------------------------------------------
// tResultSumBase

tResultSumBase::tResultSumBase(const tResultGroupIDlist& aGroupIDchain, int64_t aIntegerID)
    : fGroupIDchain(aGroupIDchain), fGroupID(aIntegerID)
{}

tResultSumBase::~tResultSumBase() = default;

void tResultSumBase::SetContentType(tResultContentType aContentType)
{
  fContentType = aContentType;
}

// The default fit rule: the result's key at this node's level equals the node's group ID.
// Overridden by tResultListAll and tCourseResultList.
bool tResultSumBase::ResultFitsHere(const tResultInfo& aResult) const
{
  return GetResultID(aResult, GetIDtype()) == fGroupID;
}

// Marks every lesson counted under this node as completed and passed. Only valid on an instruction
// node, and only after the node's sums are built, because it copies fSumLessonCount.
void tResultSumBase::SetInstructionLessonCompleted()
{
  kvAssert(fIsInstructionLesson, QStringLiteral("tResultSumBase.SetInstructionLessonCompleted"));
  fSumLessonsCompletedAll = fSumLessonCount;
  fSumLessonsPassed = fSumLessonCount;
}

// Subclasses call this first and then add their own totals, so each recalculation starts from
// zero.
void tResultSumBase::CalculateSums(const tFilterSettings* /*aFilter*/)
{
  ResetSums();
}

// Every total is cleared, so totals from an earlier filter never remain. fSumUsesCorrectCount
// starts true, and the sums only clear it.
void tResultSumBase::ResetSums()
{
  fSumUsesCorrectCount = true;
  fSumQuestionsAnswered = 0;
  fScoreSumBestAttemptCompleted = 0;
  fScoreAllAttemptsWeightedScore = 0;
  fScoreAllAttemptsWeight = 0;
  fSumDuration = 0;
  fSumAvgAnswerDuration = 0;
  fSumLessonCount = 0;
  fSumLessonsPassed = 0;
  fSumLessonsCompletedAll = 0;
  fSumLessonsCompletedResult = 0;
  fSumLessonsAttempted = 0;
  fSumAttemptsAll = 0;
  fSumAttemptsScored = 0;
  fSumQuestionsCorrectPercent = 0;
}

tResultGroupIDtype tResultSumBase::GetIDtype() const
{
  kvAssert(!fGroupIDchain.empty(), QStringLiteral("tResultSumBase.GetIDtype"));
  // With an empty chain, the assert fires and rgiResult is returned so callers still get a value.
  return fGroupIDchain.empty() ? rgiResult : fGroupIDchain[0];
}

tResultGroupIDtype tResultSumBase::GetSubIDtype() const
{
  kvAssert(fGroupIDchain.size() >= 2, QStringLiteral("tResultSumBase.GetSubIDtype"));
  // A chain shorter than two (a leaf) asserts and reports rgiResult.
  return fGroupIDchain.size() >= 2 ? fGroupIDchain[1] : rgiResult;
}

// -1 when HasCourseProgress is false, and 0 with no lessons. Integer division truncates: 2 of 3
// gives 66. The int64_t product keeps a large count times 100 from overflowing int.
int tResultSumBase::LessonsCompletedPercent() const
{
  if (!HasCourseProgress())
    return -1;
  if (fSumLessonCount == 0)
    return 0;
  return int(int64_t(fSumLessonsCompletedAll) * 100 / fSumLessonCount);
}

// Same rules as LessonsCompletedPercent, counting passed lessons.
int tResultSumBase::LessonsPassedPercent() const
{
  if (!HasCourseProgress())
    return -1;
  if (fSumLessonCount == 0)
    return 0;
  return int(int64_t(fSumLessonsPassed) * 100 / fSumLessonCount);
}

// Empty when there is no course progress. Without a prefix and with detail, 2 of 3 lessons gives
// "66 %" followed by " (2/3)".
QString tResultSumBase::LessonsCompletedPercentStr(bool aIncludePrefix, bool aIncludeDetail) const
{
  if (!HasCourseProgress())
    return {};
  const int percent = LessonsCompletedPercent();
  QString text =
      aIncludePrefix ? OSFormat(gProgStr.Lines(4572), {percent}) : OSFormat(QStringLiteral("%d %%"), {percent});
  if (aIncludeDetail)
    text += OSFormat(QStringLiteral(" (%d/%d)"), {fSumLessonsCompletedAll, fSumLessonCount});
  return text;
}

// Unlike the completed version, this asserts instead of returning empty, and always appends the
// passed/total pair: "66 %  (2/3)" for 2 of 3.
QString tResultSumBase::LessonsPassedPercentStr(bool aIncludePrefix) const
{
  kvAssert(HasCourseProgress(),
           QStringLiteral("_WARNINTERNAL_tResultSumBase.LessonsPassedPercentStr: HasCourseProgress=false"));
  const QString format =
      aIncludePrefix ? gProgStr.Lines(4572) + QStringLiteral("  (%d/%d)") : QStringLiteral("%d %%  (%d/%d)");
  return OSFormat(format, {LessonsPassedPercent(), fSumLessonsPassed, fSumLessonCount});
}

QString tResultSumBase::LessonsCompletedDetailStr() const
{
  // The text chosen depends only on whether any lesson is passed. The first form shows
  // completed/total, the second the lesson count alone.
  if (fSumLessonsPassed > 0)
    return OSFormat(gProgStr.Lines(4574), {fSumLessonsCompletedAll, fSumLessonCount});
  return OSFormat(gProgStr.Lines(4575), {fSumLessonCount});
}

int tResultSumBase::SumScoreQuestions() const
{
  // With nothing answered the score is 100. The sum holds correct answers times 100, so dividing
  // by the answered count gives a percent: 7 of 8 gives 700 / 8 = 87.5, rounded to 88.
  if (fSumQuestionsAnswered == 0)
    return 100;
  return RoundToInt(SafeDiv(fSumQuestionsCorrectPercent, fSumQuestionsAnswered));
}

int tResultSumBase::GetSumQuestionsCorrect() const
{
  // Reverses the times-100 scaling: 700 gives 7. For results without correct counts the sum was
  // built from percent times answered, so 80 % of 9 gives 720 and reads back as 7 (7.2 rounded).
  return RoundToInt(fSumQuestionsCorrectPercent / 100.0);
}

QString tResultSumBase::SumScoreQuestionsStr(bool aIncludeCorrectTotal) const
{
  if (!aIncludeCorrectTotal)
    return GetScorePercentStr(SumScoreQuestions());
  // The correct/total form needs every summed result to carry real correct counts, which
  // fSumUsesCorrectCount records.
  kvAssert(fSumUsesCorrectCount, QStringLiteral("tResultSumBase.SumScoreQuestionsStr"));
  return OSFormat(QStringLiteral("%d %%  (%d/%d)"),
                  {SumScoreQuestions(), GetSumQuestionsCorrect(), fSumQuestionsAnswered});
}

int tResultSumBase::SumScoreAllAttempts() const
{
  // Weighted mean of the attempt scores. Weights 1 and 0.5 with scores 80 and 60 give (80 + 30) /
  // 1.5 = 73.3, shown as 73. With no weight the result is 0.
  if (fScoreAllAttemptsWeight > 0)
    return RoundToInt(SafeDiv(fScoreAllAttemptsWeightedScore, fScoreAllAttemptsWeight));
  return 0;
}

QString tResultSumBase::SumScoreAllAttemptsStr() const
{
  return GetScorePercentStr(SumScoreAllAttempts());
}

int tResultSumBase::SumScoreBestAttemptCompleted() const
{
  // The mean of the best completed score per completed lesson: lessons at 90 and 70 give 160 / 2 =
  // 80. 0 when no lesson is completed.
  if (fSumLessonsCompletedResult == 0)
    return 0;
  return RoundToInt(SafeDiv(fScoreSumBestAttemptCompleted, fSumLessonsCompletedResult));
}

QString tResultSumBase::GetScorePercentStr(int aScorePercent)
{
  return OSFormat(QStringLiteral("%s: %d %%"), {gProgStr.Lines(4606), aScorePercent});
}

QString tResultSumBase::GetScoreValues(int& aScorePercent) const
{
  // The content type picks the score. Statistics use the question percent with correct/total.
  // All-results and customized nodes use the weighted all-attempts score. Course nodes use the
  // best completed attempts, or -1 with a fixed text when no lesson is completed.
  if (fContentType == rctStatistics) {
    aScorePercent = SumScoreQuestions();
    return SumScoreQuestionsStr(true);
  }
  if (fContentType == rctAllResults || fContentType == rctCustomized) {
    aScorePercent = SumScoreAllAttempts();
    return SumScoreAllAttemptsStr();
  }
  if (fSumLessonsCompletedResult == 0) {
    aScorePercent = -1;
    return gProgStr.Lines(6364);
  }
  aScorePercent = SumScoreBestAttemptCompleted();
  return GetScorePercentStr(aScorePercent);
}

void tResultSumBase::CreateAndCalcDetailedResultIDs(const tFilterSettings* aResultFilter)
{
  // Created once and kept. Later calls add to the same list, and CheckAddDetailedItem skips known
  // IDs, so nothing is listed twice.
  if (!fDetailedResultIDs)
    fDetailedResultIDs = std::make_unique<tDetailedResultIDs>();
  AddDetailedResultItems(*fDetailedResultIDs, aResultFilter);
}

void tResultSumBase::GetTextAndPercentValues(const tResultSumBase* aNode, tUserTextFields& aTextValues,
                                             tUserProcentBars& aPercentValues)
{
  using enum tUserTextFieldIndex;
  using enum tUserProcentBarIndex;
  // aNode may be null: both percents are then -1, and their texts empty. -1 also means the node
  // has no course progress.
  const int completed = aNode ? aNode->LessonsCompletedPercent() : -1;
  const int passed = aNode ? aNode->LessonsPassedPercent() : -1;
  aTextValues[tfiCompletedLessons] = completed >= 0 ? aNode->LessonsCompletedPercentStr(false, true) : QString();
  aTextValues[tfiPassedLessons] = passed >= 0 ? aNode->LessonsPassedPercentStr(false) : QString();
  aPercentValues[pbiCompletedLessons] = completed;
  aPercentValues[pbiPassedLessons] = passed;

  // Cleared first so a value left in the caller's arrays never survives when the branch below does
  // not fill it.
  aTextValues[tfiTrainingTime].clear();
  aTextValues[tfiAttempts].clear();
  aTextValues[tfiAttemptedLessons].clear();
  const int attempts = aNode ? aNode->fSumAttemptsAll : 0;
  const int answered = aNode ? aNode->fSumQuestionsAnswered : 0;
  // Statistics nodes never show time, attempts or attempted lessons. Training time needs at least
  // one attempt, and the attempt counts need answered questions.
  if (aNode && aNode->fContentType != rctStatistics && (attempts > 0 || answered > 0)) {
    if (attempts > 0)
      aTextValues[tfiTrainingTime] = DurationToTextHM(aNode->fSumDuration);
    if (answered > 0) {
      aTextValues[tfiAttempts] = QString::number(attempts);
      // A lesson node skips the attempted-lessons count, which is at most 1 there.
      if (aNode->GetIDtype() != rgiLesson)
        aTextValues[tfiAttemptedLessons] = OSFormat(gProgStr.Lines(4575), {aNode->fSumLessonsAttempted});
    }
  }

  // The best score needs a completed lesson. Otherwise one fixed text is shown when there were
  // attempts, another when there were none, and the bar is -1.
  if (aNode && aNode->fSumLessonsCompletedResult > 0) {
    const int best = aNode->SumScoreBestAttemptCompleted();
    aTextValues[tfiScoreBest] = OSFormat(QStringLiteral("%d %% (%s)"),
                                         {best, OSFormat(gProgStr.Lines(4575), {aNode->fSumLessonsCompletedResult})});
    aPercentValues[pbiScoreBest] = best;
  } else {
    aTextValues[tfiScoreBest] = attempts > 0 ? gProgStr.Lines(6364) : gProgStr.Lines(4548);
    aPercentValues[pbiScoreBest] = -1;
  }

  // The answered count guards aNode: answered is 0 whenever aNode is null.
  if (answered > 0) {
    const int all = aNode->SumScoreAllAttempts();
    aTextValues[tfiScoreAll] =
        OSFormat(QStringLiteral("%d %% (%s)"), {all, OSFormat(gProgStr.Lines(6365), {aNode->fSumAttemptsScored})});
    aPercentValues[pbiScoreAll] = all;
  } else {
    aTextValues[tfiScoreAll] = attempts > 0 ? QString() : gProgStr.Lines(4548);
    aPercentValues[pbiScoreAll] = -1;
  }
}

// ---------------------------------------------------------------------------------------------
// tResultSumBaseList

tResultSumBase* tResultSumBaseList::GetItemByID(int64_t aID) const
{
  // First child with the ID, by linear search; nullptr when none.
  for (const auto& item : fItems)
    if (item->IDvalue() == aID)
      return item.get();
  return nullptr;
}

// The list takes ownership. The returned pointer stays valid while the list owns the item, even
// when the vector grows, because the vector holds unique_ptrs.
tResultSumBase* tResultSumBaseList::Add(std::unique_ptr<tResultSumBase> aItem)
{
  fItems.push_back(std::move(aItem));
  return fItems.back().get();
}

tResultSumBase* tResultSumBaseList::Insert(int aIndex, std::unique_ptr<tResultSumBase> aItem)
{
  // Out-of-range indexes are clamped: -3 inserts at the front, and an index past the end appends.
  aIndex = std::clamp(aIndex, 0, Count());
  return fItems.insert(fItems.begin() + aIndex, std::move(aItem))->get();
}

// ---------------------------------------------------------------------------------------------
// tResultList

tResultList::tResultList(const tResultGroupIDlist& aGroupIDchain, int64_t aIntegerID)
    : tResultSumBase(aGroupIDchain, aIntegerID), fOwnResultList(std::make_unique<tResultMemoryList>(false)),
      fResultList(fOwnResultList.get())
{}

// Adds each of this leaf's results to aList.
void tResultList::AddResultsToList(tResultMemoryList& aList) const
{
  for (int i = 0; i < fResultList->Count(); ++i)
    aList.Add(fResultList->Items(i));
}

void tResultList::SetInstructionLessonCompleted()
{
  tResultSumBase::SetInstructionLessonCompleted();
  // Also sets the pass status, so the lesson shows as passed.
  fPassStatus = tPassStatus::pasPassed;
}

// Skips results the filter rejects and lists every question item of the others by its
// tone-definition ID.
void tResultList::AddDetailedResultItems(tDetailedResultIDs& aDetailedItems, const tFilterSettings* aResultFilter) const
{
  for (int i = 0; i < fResultList->Count(); ++i) {
    const tResultInfo* result = fResultList->Items(i);
    if (aResultFilter && !aResultFilter->ResultAccepted(*result, false))
      continue;
    for (int q = 0; q < result->GetQuestionItemCount(); ++q) {
      const tQuestionItemRec item = result->GetQuestionItem(q);
      aDetailedItems.CheckAddDetailedItem(result->ExerciseID(), item.ID, item.Name);
    }
  }
}

tResultAddReturnValue tResultList::AddResultHere(tResultInfo* aResult)
{
  // A result that does not match this leaf's key is refused, so the parent tries the next child.
  if (!aResult || !ResultFitsHere(*aResult))
    return rarNoFitHere;
  fResultList->Add(aResult);
  tResultAddReturnValue answer = rarWasAdded;
  // The result is stored first and then checked. In a guessed mixed-mode course, a lesson that
  // already holds one exercise and receives another answers rarCourseNotMixedMode.
  // tOrganizedResults::AddResult then rebuilds the course by exercise.
  if (fContentType == rctGuessMixedMode && fExerciseID != tExerciseID::excNone && fExerciseID != aResult->ExerciseID())
    answer = rarCourseNotMixedMode;
  if (fExerciseID == tExerciseID::excNone)
    fExerciseID = aResult->ExerciseID();
  // A complete result beats an incomplete one. With equal completeness, the higher or equal
  // percent wins, so a later tie replaces the earlier best. Example: best incomplete at 95, new
  // complete at 60: the new one is taken.
  if (fCanHaveBestResult) {
    const bool complete = aResult->IsCompleted();
    bool take = false;
    if (!fBestResult)
      take = true;
    else if (complete != fBestResultIsComplete)
      take = complete;
    else
      take = aResult->ResultPercent(-1) >= fBestResult->ResultPercent(-1);
    if (take) {
      fBestResult = aResult;
      fBestResultIsComplete = complete;
      fPassStatus = aResult->PassStatus();
    }
  }
  return answer;
}

tResultSumBase* tResultList::AddElement(tResultGroupIDtype /*aIDType*/, int64_t /*aIntegerID*/)
{
  // A leaf has no children; reaching this means a chain ended one level too late.
  kvAssert(false, QStringLiteral("tResultList.AddElement should NEVER be called"));
  return nullptr;
}

int tResultList::GetFilterState(const tFilterSettings* aFilter, const tResultInfo& aResult) const
{
  // 3 means fully counted and 1 means skipped. SumAllAttempts also knows 2 (time and attempt
  // only), which tResultListAll returns.
  return !aFilter || aFilter->ResultAccepted(aResult, false) ? 3 : 1;
}

void tResultList::CalculateSums(const tFilterSettings* aFilter)
{
  // Totals are reset first, then the content type picks the routine. Course types sum the lesson,
  // statistics sum one question item, and every other type sums all attempts.
  tResultSumBase::CalculateSums(aFilter);
  if (IsCourseContentType(fContentType))
    SumLesson();
  else if (fContentType == rctStatistics)
    SumStatistics(aFilter);
  else
    SumAllAttempts(*fResultList, aFilter);
}

// Ignores any filter. The lesson counts once in the total even without results, so unattempted
// lessons lower the completed percentage. Every attempt adds time and weighted score; completion,
// pass, best score and question counts come from the best result alone.
void tResultList::SumLesson()
{
  fPassStatus = tPassStatus::pasNotSet;
  fSumLessonCount = 1;
  const int count = fResultList->Count();
  if (count > 0) {
    fSumLessonsAttempted = 1;
    fSumUsesCorrectCount = fResultList->Items(0)->UsesCorrectCount();
  }
  for (int i = 0; i < count; ++i) {
    const tResultInfo* result = fResultList->Items(i);
    fSumDuration += result->DurationDT();
    // An instruction lesson has no questions: its attempts weigh nothing.
    const double weight = std::min(SafeDiv(result->QuestionsAnswered(), result->QuestionsInLesson()), 1.0);
    fScoreAllAttemptsWeight += float(weight);
    fScoreAllAttemptsWeightedScore += float(weight * result->ResultPercent(-1));
  }
  fSumAttemptsAll = count;
  fSumAttemptsScored = count;
  if (fBestResult) {
    const int percent = fBestResult->ResultPercent(-1);
    // Only a complete best result adds a completed or passed lesson. An incomplete best still
    // supplies question counts and answer time.
    if (fBestResultIsComplete) {
      fSumLessonsCompletedAll = 1;
      fSumLessonsCompletedResult = 1;
      fSumLessonsPassed = fBestResult->IsPassed() ? 1 : 0;
      fScoreSumBestAttemptCompleted = percent;
    }
    // Both forms give percent units: 8 correct gives 800, and 75 % of 8 answered without correct
    // counts gives 600.
    fSumQuestionsCorrectPercent = fBestResult->UsesCorrectCount() ? fBestResult->CorrectAnswers() * 100
                                                                  : percent * fBestResult->QuestionsAnswered();
    fSumQuestionsAnswered = fBestResult->QuestionsAnswered();
    fSumAvgAnswerDuration = SafeDiv(fBestResult->AnswerDurationDT(), fBestResult->QuestionsAnswered());
    fPassStatus = fBestResult->PassStatus();
  }
}

void tResultList::SumAllAttempts(const tResultMemoryList& aResults, const tFilterSettings* aFilter)
{
  double answerTime = 0;
  for (int i = 0; i < aResults.Count(); ++i) {
    const tResultInfo* result = aResults.Items(i);
    const int state = GetFilterState(aFilter, *result);
    // State 1 skips the result. State 2 counts the attempt and its time only, and state 3 also
    // counts questions, score and lessons.
    if (state < 2)
      continue;
    ++fSumAttemptsAll;
    fSumDuration += result->DurationDT();
    if (state < 3)
      continue;
    const int percent = result->ResultPercent(-1);
    fSumQuestionsAnswered += result->QuestionsAnswered();
    answerTime += result->AnswerDurationDT();
    if (result->UsesCorrectCount())
      fSumQuestionsCorrectPercent += result->CorrectAnswers() * 100;
    else {
      fSumQuestionsCorrectPercent += percent * result->QuestionsAnswered();
      fSumUsesCorrectCount = false;
    }
    // Each scored attempt weighs 1 here, so the weight set after the loop equals the scored count
    // and the score is a plain mean.
    fScoreAllAttemptsWeightedScore += float(percent);
    ++fSumAttemptsScored;
    // Each non-customized scored attempt counts as one lesson, passed when its percent reaches the
    // result's downgrade score.
    if (!result->GetOption(tResultOption::roIsCustomized)) {
      ++fSumLessonCount;
      if (percent >= result->DowngradeScore())
        ++fSumLessonsPassed;
    }
  }
  fScoreAllAttemptsWeight = float(fSumAttemptsScored);
  // The answer time is averaged per answered question over all scored attempts, and is 0 with none
  // answered.
  fSumAvgAnswerDuration = SafeDiv(answerTime, fSumQuestionsAnswered);
}

// A statistics leaf's group ID is a question-item ID. Each accepted result adds its whole duration
// even when it lacks the item. Only that item's total and correct counts are added.
void tResultList::SumStatistics(const tFilterSettings* aFilter)
{
  for (int i = 0; i < fResultList->Count(); ++i) {
    const tResultInfo* result = fResultList->Items(i);
    if (aFilter && !aFilter->ResultAccepted(*result, true))
      continue;
    fSumDuration += result->DurationDT();
    const int index = result->QuestionItemIndexOfID(int32_t(fGroupID));
    if (index < 0)
      continue;
    const tQuestionItemRec item = result->GetQuestionItem(index);
    fSumQuestionsAnswered += item.Total;
    fSumQuestionsCorrectPercent += item.Correct * 100;
  }
}

// ---------------------------------------------------------------------------------------------
// tResultListAll

tResultListAll::tResultListAll(tResultMemoryList& aUserResultList, tResultViewPermission aCustomizedResultsPermissions)
    : tResultList(ChainAllResults(), 0), fCustomizedResultsPermissions(aCustomizedResultsPermissions)
{
  // Reads the user's result list in place instead of owning one, so that list must stay alive
  // while this node exists.
  fResultList = &aUserResultList;
  fOwnResultList.reset();
  fCanHaveBestResult = false;
  fContentType = rctAllResults;
  // Under limited permission, customized results are summed in a separate child. It is reached
  // through fCustomizedResults, not through the children list.
  if (fCustomizedResultsPermissions == tResultViewPermission::rvpLimited) {
    fCustomizedResults = std::make_unique<tResultList>(ChainAllResults(), 0);
    fCustomizedResults->SetContentType(rctCustomized);
    fCustomizedResults->SetCanHaveBestResult(false);
    fCustomizedResults->fParent = this;
  }
}

// Never takes results through the tree. CalculateSums reads the user's whole list directly.
bool tResultListAll::ResultFitsHere(const tResultInfo& /*aResult*/) const
{
  return false;
}

tResultAddReturnValue tResultListAll::AddResultHere(tResultInfo* /*aResult*/)
{
  return rarNoFitHere;
}

int tResultListAll::GetFilterState(const tFilterSettings* aFilter, const tResultInfo& aResult) const
{
  const int state = tResultList::GetFilterState(aFilter, aResult);
  // Only customized results the filter accepts are changed. Limited permission counts their time
  // and attempt only, full permission counts them fully, and any other permission leaves them out.
  if (state == 3 && aResult.GetOption(tResultOption::roIsCustomized)) {
    switch (fCustomizedResultsPermissions) {
      case tResultViewPermission::rvpLimited: return 2;
      case tResultViewPermission::rvpAll: return 3;
      default: return 1;
    }
  }
  return state;
}

void tResultListAll::CalculateSums(const tFilterSettings* aFilter)
{
  tResultSumBase::CalculateSums(aFilter);
  SumAllAttempts(*fResultList, aFilter);
  if (fCustomizedResults) {
    tResultMemoryList& own = *fCustomizedResults->fResultList;
    // Refilled on every call from the user's list, so it follows additions to that list. Its sums
    // use the plain leaf filter state, so customized results count fully there.
    own.Clear();
    for (int i = 0; i < fResultList->Count(); ++i)
      if (fResultList->Items(i)->GetOption(tResultOption::roIsCustomized))
        own.Add(fResultList->Items(i));
    fCustomizedResults->CalculateSums(aFilter);
  }
}

// ---------------------------------------------------------------------------------------------
// tResultSumList

tResultSumList::tResultSumList(const tResultGroupIDlist& aGroupIDchain, int64_t aIntegerID)
    : tResultSumBase(aGroupIDchain, aIntegerID)
{}

// The type reaches every node below, which takes part in deciding how the leaves are summed.
void tResultSumList::SetContentType(tResultContentType aContentType)
{
  tResultSumBase::SetContentType(aContentType);
  for (int i = 0; i < fSumList.Count(); ++i)
    fSumList.Items(i)->SetContentType(aContentType);
}

void tResultSumList::AddResultsToList(tResultMemoryList& aList) const
{
  for (int i = 0; i < fSumList.Count(); ++i)
    fSumList.Items(i)->AddResultsToList(aList);
}

void tResultSumList::SetInstructionLessonCompleted()
{
  tResultSumBase::SetInstructionLessonCompleted();
}

void tResultSumList::AddDetailedResultItems(tDetailedResultIDs& aDetailedItems,
                                            const tFilterSettings* aResultFilter) const
{
  for (int i = 0; i < fSumList.Count(); ++i)
    fSumList.Items(i)->AddDetailedResultItems(aDetailedItems, aResultFilter);
}

tResultAddReturnValue tResultSumList::AddResultHere(tResultInfo* aResult)
{
  // The node refuses the result unless it matches its own key. Otherwise a child takes it, or one
  // is created for it.
  if (!aResult || !ResultFitsHere(*aResult))
    return rarNoFitHere;
  return AddResultToChildren(aResult);
}

tStdCourseIndexId tResultSumList::CourseIndexId() const
{
  // Walks up through the parents to the nearest course node and calls tCourseResultList's own
  // version on it. With no course node above, the course is non-standard.
  for (const tResultSumBase* node = this; node; node = node->Parent())
    if (const auto* course = dynamic_cast<const tCourseResultList*>(node))
      return course->tCourseResultList::CourseIndexId();
  return tStdCourseIndexId::citNotStdCourse;
}

tResultAddReturnValue tResultSumList::AddResultToChildren(tResultInfo* aResult)
{
  // The first child that answers anything but rarNoFitHere ends the search, and its answer,
  // including rarCourseNotMixedMode, is passed up.
  for (int i = 0; i < fSumList.Count(); ++i) {
    const tResultAddReturnValue answer = fSumList.Items(i)->AddResultHere(aResult);
    if (answer != rarNoFitHere)
      return answer;
  }
  // No child takes it: the structure grows by a child for the result. For a course known from
  // its file that is worth an internal note (once, at the level where the structure ended).
  if (!fIsNewBranch && CourseIndexId() != tStdCourseIndexId::citStdCourse && !IsGuessedContentType(fContentType))
    OSShowMessage(tOSMessageType::omtAlertInternal, 1,
                  QStringLiteral("Warning (tResultSumList.AddResultHere): Known Workbook, but result doesn't fit its "
                                 "structure!\r\n") +
                      OSFormat(QStringLiteral("Result: %s - %s (localtime=%d)"),
                               {aResult->CourseTitle(), aResult->LessonTitleWithPrefix(),
                                DateTimeToFixed32(aResult->DateTime())}) +
                      QStringLiteral("\r\nStructure: ") + fTitle +
                      QStringLiteral("\r\nThe structure has now been extended to include the result"),
                  QString());
  // The new child is keyed by the result's value at the children's level and titled after that
  // level's type.
  const tResultGroupIDtype subType = GetSubIDtype();
  const int64_t id = GetResultID(*aResult, subType);
  tResultSumBase* child = AddElement(subType, id);
  switch (subType) {
    case rgiCourseID: child->SetTitle(aResult->CourseTitle()); break;
    case rgiActivity: child->SetTitle(gProgStr.ExerciseTitle(aResult->ExerciseID())); break;
    // Module numbers start at 0 in results, so module 0 is titled with 1.
    case rgiModule: child->SetTitle(OSFormat(gProgStr.Lines(6140), {int64_t(aResult->ModuleNumber()) + 1})); break;
    case rgiLesson: child->SetTitle(aResult->LessonTitleWithPrefix()); break;
    default: child->SetTitle(QStringLiteral("ERROR")); break;
  }
  // Set while the result runs down the new branch, so the levels created under it raise no warning
  // of their own. Cleared afterwards, so a later result that fits nowhere is reported again.
  child->fIsNewBranch = true;
  child->AddResultHere(aResult);
  child->fIsNewBranch = false;
  return rarWasAdded;
}

tResultSumBase* tResultSumList::AddElement(tResultGroupIDtype aIDType, int64_t aIntegerID)
{
  kvAssert(aIDType == GetSubIDtype(), OSFormat(QStringLiteral("tResultSumList.AddElement: aIDType:%d <> SubIDtype:%d"),
                                               {Ord(aIDType), Ord(GetSubIDtype())}));
  // The child gets the chain without its first entry. A course mixed-mode chain {course, module,
  // lesson, result} gives a module child with {module, lesson, result} (a sum list), and that
  // gives a lesson child with {lesson, result} (a leaf).
  tResultGroupIDlist childChain(fGroupIDchain.begin() + 1, fGroupIDchain.end());
  kvAssert(childChain.size() >= 2, QStringLiteral("Assertion failure"));
  std::unique_ptr<tResultSumBase> child;
  if (childChain[1] == rgiResult) {
    auto leaf = std::make_unique<tResultList>(childChain, aIntegerID);
    // Customized leaves keep no best result, so SumAllAttempts totals every attempt there.
    if (fContentType == rctCustomized)
      leaf->SetCanHaveBestResult(false);
    child = std::move(leaf);
  } else
    child = std::make_unique<tResultSumList>(childChain, aIntegerID);
  child->fParent = this;
  child->SetContentType(fContentType);
  return fSumList.Add(std::move(child));
}

void tResultSumList::CalculateSums(const tFilterSettings* aFilter)
{
  tResultSumBase::CalculateSums(aFilter);
  const int count = fSumList.Count();
  // A child that throws is reported and the others are still summed. Its totals then stay as
  // reset.
  for (int i = 0; i < count; ++i) {
    try {
      fSumList.Items(i)->CalculateSums(aFilter);
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException, QStringLiteral("tResultSumList.CalculateSums"), e);
    }
  }
  // Has to run after the children are summed, because it reads their passed counts. It also has to
  // run before their totals are added here, because it changes them.
  SettleInstructionLessons();
  double averageSum = 0;
  for (int i = 0; i < count; ++i) {
    const tResultSumBase* child = fSumList.Items(i);
    fSumQuestionsAnswered += child->fSumQuestionsAnswered;
    fScoreSumBestAttemptCompleted += child->fScoreSumBestAttemptCompleted;
    fScoreAllAttemptsWeight += child->fScoreAllAttemptsWeight;
    fScoreAllAttemptsWeightedScore += child->fScoreAllAttemptsWeightedScore;
    fSumDuration += child->fSumDuration;
    fSumQuestionsCorrectPercent += child->fSumQuestionsCorrectPercent;
    fSumLessonCount += child->fSumLessonCount;
    fSumLessonsPassed += child->fSumLessonsPassed;
    fSumLessonsCompletedAll += child->fSumLessonsCompletedAll;
    fSumLessonsCompletedResult += child->fSumLessonsCompletedResult;
    fSumLessonsAttempted += child->fSumLessonsAttempted;
    fSumAttemptsAll += child->fSumAttemptsAll;
    fSumAttemptsScored += child->fSumAttemptsScored;
    if (!child->fSumUsesCorrectCount)
      fSumUsesCorrectCount = false;
    averageSum += child->fSumAvgAnswerDuration;
  }
  // The mean of the children's averages, unweighted; children without answers count as 0. With no
  // children it is 0.
  fSumAvgAnswerDuration = SafeDiv(averageSum, count);
}

void tResultSumList::SettleInstructionLessons()
{
  const int count = fSumList.Count();
  if (count == 0)
    return;
  bool allInstruction = true;
  for (int i = 0; i < count; ++i)
    if (!fSumList.Items(i)->IsInstructionLesson())
      allInstruction = false;
  auto completeRun = [this](int aFrom, int aTo) {
    for (int k = aFrom; k < aTo; ++k)
      fSumList.Items(k)->SetInstructionLessonCompleted();
  };
  // A node made only of instruction lessons becomes one itself, so its parent settles it in turn.
  if (allInstruction) {
    fIsInstructionLesson = true;
    completeRun(0, count);
    return;
  }
  int runStart = -1;
  int lastOther = -1;
  for (int i = 0; i < count; ++i) {
    const tResultSumBase* child = fSumList.Items(i);
    if (child->IsInstructionLesson()) {
      if (runStart < 0)
        runStart = i;
      continue;
    }
    if (runStart >= 0 && child->fSumLessonsPassed > 0)
      completeRun(runStart, i);
    runStart = -1;
    lastOther = i;
  }
  if (runStart >= 0 && lastOther >= 0 && fSumList.Items(lastOther)->fSumLessonsPassed > 0)
    completeRun(runStart, count);
}

void tResultSumList::ConvertToExerciseBasedCourse()
{
  // Meant for a course-level node. Its results are gathered from the children, which are removed
  // from the last one back, then re-added under the by-exercise chain.
  kvAssert(GetIDtype() == rgiCourseID, QStringLiteral("tResultSumBase.ConvertToExerciseBasedCourse"));
  tResultMemoryList results(false);
  while (fSumList.Count() > 0) {
    fSumList.Items(fSumList.Count() - 1)->AddResultsToList(results);
    fSumList.RemoveLast();
  }
  results.Sort();
  fGroupIDchain = ChainCourseByExercise();
  SetContentType(rctGuessOrgByExercise);
  // Each result re-enters through this node's own fit check. The group ID is unchanged, so every
  // gathered result fits again.
  for (int i = 0; i < results.Count(); ++i)
    AddResultHere(results.Items(i));
}

// ---------------------------------------------------------------------------------------------
// tResultListStatistics

tResultListStatistics::tResultListStatistics() : tResultSumList(ChainStatistics(), 0)
{
  using enum tToneDefinitionType;
  fContentType = rctStatistics;
  // AddResultHere looks up a type's child at position Ord(type) - 1, so this order has to match
  // that indexing.
  for (tToneDefinitionType type :
       {tdtInterval, tdtIntervalSing, tdtChord, tdtChordInversion, tdtChordProgression, tdtScale}) {
    tResultSumBase* child = AddElement(rgiToneDefinitionType, Ord(type));
    child->SetTitle(tEnumString::ToneDefinitionType(type));
  }
}

// Files the result under one leaf per question item, creating leaves on demand. It always answers
// rarNoFitHere, so tOrganizedResults::AddResult goes on offering the result to the following top
// nodes and it is also sorted into its course.
tResultAddReturnValue tResultListStatistics::AddResultHere(tResultInfo* aResult)
{
  if (!aResult || !HasStatisticsItems(aResult->ExerciseID()))
    return rarNoFitHere;
  const tToneDefinitionType type = StatisticsDefinitionType(aResult->ExerciseID());
  const int typeIndex = Ord(type) - 1;
  auto* typeNode = typeIndex >= 0 && typeIndex < fSumList.Count()
                       ? dynamic_cast<tResultSumList*>(fSumList.Items(typeIndex))
                       : nullptr;
  kvAssert(typeNode, QStringLiteral("tResultListStatistics.AddResultHere: ExerciseID with detailed results, but no "
                                    "ToneDefinition type found"));
  for (int q = 0; q < aResult->GetQuestionItemCount(); ++q) {
    const tQuestionItemRec item = aResult->GetQuestionItem(q);
    auto* leaf = dynamic_cast<tResultList*>(typeNode->GetItemByID(item.ID));
    if (!leaf)
      leaf = typeNode->AddStatisticsLeaf(type, item);
    leaf->AppendResult(aResult);
  }
  return rarNoFitHere;
}

// Creates a statistics leaf titled by the tone library for predefined IDs, or by the item's own
// name otherwise. Predefined leaves stay ascending ahead of the others, and other leaves are
// appended.
tResultList* tResultSumList::AddStatisticsLeaf(tToneDefinitionType aType, const tQuestionItemRec& aItem)
{
  tResultGroupIDlist childChain(fGroupIDchain.begin() + 1, fGroupIDchain.end());
  auto leaf = std::make_unique<tResultList>(childChain, aItem.ID);
  leaf->fParent = this;
  leaf->SetContentType(fContentType);
  const bool predefined = IsPredefinedItemID(aItem.ID, true);
  leaf->SetTitle(predefined ? PredefinedToneDefinitionName(aType, aItem.ID) : aItem.Name);
  tResultList* result = leaf.get();
  if (!predefined) {
    fSumList.Add(std::move(leaf));
    return result;
  }
  int position = 0;
  while (position < fSumList.Count()) {
    const tResultSumBase* other = fSumList.Items(position);
    // Stops at the first child that is not predefined or has a larger ID, so the new leaf goes
    // after equal IDs.
    if (!(IsPredefinedItemID(int32_t(other->IDvalue()), true) && other->IDvalue() <= aItem.ID))
      break;
    ++position;
  }
  fSumList.Insert(position, std::move(leaf));
  return result;
}

// ---------------------------------------------------------------------------------------------
// tCourseResultList

tCourseResultList::tCourseResultList(const tResultGroupIDlist& aGroupIDchain, int64_t aIntegerID,
                                     tStdCourseIndexId aCourseIndexId)
    : tResultSumList(aGroupIDchain, aIntegerID), fCourseIndexId(aCourseIndexId)
{}

bool tCourseResultList::ResultFitsHere(const tResultInfo& aResult) const
{
  // A non-standard course node matches by its group ID alone. A standard course node takes any
  // nonzero course ID recorded with AddIDHere, so several course IDs of one kind share the node.
  if (fCourseIndexId == tStdCourseIndexId::citNotStdCourse)
    return tResultSumList::ResultFitsHere(aResult);
  const uint64_t id = aResult.UniqueCourseID();
  return id != 0 && std::find(fIDsAddedHere.begin(), fIDsAddedHere.end(), id) != fIDsAddedHere.end();
}

void tCourseResultList::AddIDHere(uint64_t aCourseID)
{
  // Duplicates are ignored.
  if (std::find(fIDsAddedHere.begin(), fIDsAddedHere.end(), aCourseID) == fIDsAddedHere.end())
    fIDsAddedHere.push_back(aCourseID);
}

// ---------------------------------------------------------------------------------------------
// tOrganizedResults

tOrganizedResults::tOrganizedResults(tResultViewPermission aCustomizedResultsPermit)
    : fCustomizedResultsPermit(aCustomizedResultsPermit)
{
  kvAssert(aCustomizedResultsPermit != tResultViewPermission::rvpNotSet,
           QStringLiteral("tOrganizedResults.Create: aCustomizedResultsPermit not set"));
}

tResultSumBase* tOrganizedResults::AddMasterItemStatistics()
{
  // Master nodes sit in GUI section 0; course nodes use 1 (active) and 2 (others).
  auto node = std::make_unique<tResultListStatistics>();
  node->SetTitle(gProgStr.Lines(21));
  node->SetGUIsection(0);
  return Add(std::move(node));
}

tResultSumBase* tOrganizedResults::AddMasterItemAllResults(tResultMemoryList& aResultList)
{
  auto node = std::make_unique<tResultListAll>(aResultList, fCustomizedResultsPermit);
  node->SetTitle(gProgStr.Lines(6015));
  node->SetGUIsection(0);
  return Add(std::move(node));
}

tResultSumBase* tOrganizedResults::AddMasterItemCustomized()
{
  auto node = std::make_unique<tResultSumList>(ChainCustomized(), 0);
  node->SetContentType(rctCustomized);
  node->SetTitle(gProgStr.Lines(5264));
  node->SetGUIsection(0);
  // Starts at the second display-order entry and builds one activity child per exercise, so each
  // shows even without results.
  for (size_t i = 1; i < cExerciseDisplayOrder.size(); ++i) {
    tResultSumBase* leaf = node->AddElement(rgiActivity, Ord(cExerciseDisplayOrder[i]));
    leaf->SetTitle(gProgStr.ExerciseTitle(cExerciseDisplayOrder[i]));
  }
  return Add(std::move(node));
}

tResultSumBase* tOrganizedResults::AddMasterItem(const tResultGroupIDlist& aGroupIDchain, int64_t aCourseID)
{
  auto node = std::make_unique<tResultSumList>(aGroupIDchain, aCourseID);
  // Course ID 0 gives customized content, and any other ID a guessed mixed-mode course.
  // AddStructureFromCourse replaces that with the type from the file.
  node->SetContentType(aCourseID != 0 ? rctGuessMixedMode : rctCustomized);
  return Add(std::move(node));
}

std::unique_ptr<tCourseResultList> tOrganizedResults::AddMasterItemStdCourse(tStdCourseIndexId aStdCourseIndexId,
                                                                             uint64_t aCourseID, bool aFromCourseFile)
{
  kvAssert(aStdCourseIndexId != tStdCourseIndexId::citNotStdCourse,
           QStringLiteral("tOrganizedResults.AddMasterItemStdCourse: Expected Standard Course here"));
  // citStdCourse and citEdition1 are organized by exercise; the other standard kinds are mixed
  // mode.
  const bool byExercise =
      aStdCourseIndexId == tStdCourseIndexId::citStdCourse || aStdCourseIndexId == tStdCourseIndexId::citEdition1;
  auto node = std::make_unique<tCourseResultList>(byExercise ? ChainCourseByExercise() : ChainCourseMixedMode(),
                                                  int64_t(aCourseID), aStdCourseIndexId);
  // Records the node's own course ID so its fit check takes results of that course. The caller
  // must add the returned node to a list.
  node->AddIDHere(aCourseID);
  if (byExercise)
    node->SetContentType(aFromCourseFile ? rctIsOrganizedByExercise : rctGuessOrgByExercise);
  else
    node->SetContentType(aFromCourseFile ? rctIsMixedMode : rctGuessMixedMode);
  return node;
}

namespace {

// Modules and lessons are keyed by their 0-based index, matching results' module and lesson
// numbers. A lesson level that does not create a leaf is warned about and skipped.
void AddModulesFromCourse(tResultSumBase& aParent, const std::vector<tCourseStructureModule>& aModules)
{
  for (size_t i = 0; i < aModules.size(); ++i) {
    tResultSumBase* module = aParent.AddElement(rgiModule, int64_t(i));
    module->SetTitle(QString::number(i + 1) + gProgStr.GetColon(1) + aModules[i].Title);
    const auto& lessons = aModules[i].Lessons;
    for (size_t j = 0; j < lessons.size(); ++j) {
      tResultSumBase* node = module->AddElement(rgiLesson, int64_t(j));
      auto* lesson = dynamic_cast<tResultList*>(node);
      if (!lesson) {
        kvWarnInternal(QStringLiteral("tOrganizedResults.AddStructureFromCourse: lResultLesson not tResultList"));
        continue;
      }
      lesson->SetTitle(lessons[j].NumberedTitle);
      lesson->SetIsInstructionLesson(lessons[j].HasOption(cLessonOptionInstruction));
      lesson->SetExerciseID(lessons[j].ExerciseID);
    }
  }
}

}  // namespace

void tOrganizedResults::AddStructureFromCourse(const tCourseStructure* aCourse, bool aIsActive)
{
  // A null course or one without a header is warned about and ignored.
  if (!aCourse) {
    kvWarnInternal(QStringLiteral("tOrganizedResults.AddStructureFromCourse: aCourse not assigned"));
    return;
  }
  if (!aCourse->HasHeader) {
    kvWarnInternal(QStringLiteral("tOrganizedResults.AddStructureFromCourse: aCourse.Header not assigned"));
    return;
  }
  try {
    const tStdCourseIndexId kind = GetStdCourseIndexIdFromCourseID(aCourse->UniqueCourseID);
    tResultSumBase* node = nullptr;
    if (kind != tStdCourseIndexId::citNotStdCourse)
      node = Add(AddMasterItemStdCourse(kind, aCourse->UniqueCourseID, true));
    else if (aCourse->OrganizeType == tOrganizeType::ttOrganizeByExercise) {
      node = AddMasterItem(ChainCourseByExercise(), int64_t(aCourse->UniqueCourseID));
      node->SetContentType(rctIsOrganizedByExercise);
    } else {
      node = AddMasterItem(ChainCourseMixedMode(), int64_t(aCourse->UniqueCourseID));
      node->SetContentType(rctIsMixedMode);
    }
    node->SetTitle(aCourse->Title);
    node->SetGUIsection(aIsActive ? 1 : 2);
    // By-exercise courses get an activity level, only for exercises with modules. Mixed-mode
    // courses list their modules directly.
    if (node->GetSubIDtype() == rgiActivity) {
      for (size_t i = 1; i < cExerciseDisplayOrder.size(); ++i) {
        const tExerciseID exercise = cExerciseDisplayOrder[i];
        const auto& modules = aCourse->GetModuleList(exercise);
        if (modules.empty())
          continue;
        tResultSumBase* activity = node->AddElement(rgiActivity, Ord(exercise));
        activity->SetTitle(gProgStr.ExerciseTitle(exercise));
        AddModulesFromCourse(*activity, modules);
      }
    } else
      AddModulesFromCourse(*node, aCourse->GetModuleList(tExerciseID::excNone));
  } catch (const std::exception& e) {
    // A node added before the exception stays in the list with whatever structure was built so
    // far.
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tOrganizedResults.AddStructureFromCourse aCourse:") + aCourse->Title, e);
  }
}

void tOrganizedResults::AddResults(const tResultMemoryList& aResultList)
{
  // A result that cannot be sorted in is reported; the others still are.
  for (int i = 0; i < aResultList.Count(); ++i) {
    try {
      AddResult(aResultList.Items(i));
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException, QStringLiteral("tOrganizedResults.AddResults"), e);
    }
  }
}

void tOrganizedResults::AddResult(tResultInfo* aResult)
{
  if (!aResult)
    return;
  // Only rarCourseNotMixedMode triggers the rebuild, and it needs a sum-list node.
  auto convertWhenAsked = [](tResultSumBase* aNode, tResultAddReturnValue aAnswer) {
    if (aAnswer != rarCourseNotMixedMode)
      return;
    auto* list = dynamic_cast<tResultSumList*>(aNode);
    kvAssert(list, QStringLiteral("tOrganizedResults.AddResult"));
    list->ConvertToExerciseBasedCourse();
  };
  // Top nodes are asked in order and the first taker wins. The statistics node never takes a
  // result, so the loop goes on past it.
  for (int i = 0; i < Count(); ++i) {
    const tResultAddReturnValue answer = Items(i)->AddResultHere(aResult);
    if (answer != rarNoFitHere) {
      convertWhenAsked(Items(i), answer);
      return;
    }
  }
  // Captured the first time a node must be created. Each new standard-course node is inserted at
  // that same position, so standard courses built from results come before the later appended
  // ones, the newest first.
  if (fMainItemCount < 1)
    fMainItemCount = Count();
  const uint64_t courseID = aResult->UniqueCourseID();
  const tStdCourseIndexId kind = GetStdCourseIndexIdFromCourseID(courseID);
  tResultSumBase* node = nullptr;
  if (kind != tStdCourseIndexId::citNotStdCourse) {
    // A result with a new course ID of an existing standard kind joins that node. Its ID is
    // recorded, so the node's fit check takes it now and takes later results of that ID on the
    // first pass.
    for (int i = 0; i < Count() && !node; ++i) {
      auto* course = dynamic_cast<tCourseResultList*>(Items(i));
      if (course && course->CourseIndexId() == kind) {
        course->AddIDHere(courseID);
        node = course;
      }
    }
    if (!node) {
      auto course = AddMasterItemStdCourse(kind, courseID, false);
      course->SetTitle(aResult->CourseTitle());
      course->SetGUIsection(2);
      node = Insert(fMainItemCount, std::move(course));
    }
  } else {
    node = AddMasterItem(ChainCourseMixedMode(), int64_t(courseID));
    node->SetTitle(aResult->CourseTitle());
    node->SetGUIsection(2);
  }
  // The new node is empty and matches the result's course, so the result lands there.
  convertWhenAsked(node, node->AddResultHere(aResult));
}

void tOrganizedResults::CalculateAllSums()
{
  // Sums without a filter. A node that throws is reported and the rest are still summed.
  for (int i = 0; i < Count(); ++i) {
    try {
      Items(i)->CalculateSums(nullptr);
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException, QStringLiteral("tOrganizedResults.CalculateAllSums"), e);
    }
  }
}

void tOrganizedResults::ApplyFilter(const tFilterSettings* aFilter)
{
  for (int i = 0; i < Count(); ++i) {
    const tResultContentType type = Items(i)->ContentType();
    // Only all-results, customized and statistics nodes follow the filter. Course nodes keep the
    // totals from CalculateAllSums.
    if (type != rctAllResults && type != rctCustomized && type != rctStatistics)
      continue;
    try {
      Items(i)->CalculateSums(aFilter);
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException, QStringLiteral("tOrganizedResults.ApplyFilter"), e);
    }
  }
}

tResultSumBase* tOrganizedResults::GetItemByContentType(tResultContentType aContentType) const
{
  // First top node with the type, or nullptr.
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->ContentType() == aContentType)
      return Items(i);
  return nullptr;
}

void tOrganizedResults::Clear()
{
  tResultSumBaseList::Clear();
  // Reset so the next AddResult that creates a node captures the insert position anew.
  fMainItemCount = -1;
}
