/*
 * Turns result trees into what the results views show and navigate. tEncodedIDsHelper packs an
 * activity, module and lesson into one 32-bit tag, which serves as a position for both the course
 * structure check and the merged navigation tree. The structure check groups guessed course nodes
 * by course ID. When the same module and lesson turn up under different exercises, it rebuilds
 * every mixed-mode guess of that course as organised by exercise and re-sums it. The merged tree
 * copies titles and tags from result nodes into roots and sub-items, and a selected tag is then
 * walked down that tree for breadcrumbs and the selected level.
 */
#include "users/uResultsView.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <array>

namespace {

using enum tResultGroupIDtype;
using enum tResultContentType;

// Names an exercise index for warning texts; an index outside the table is printed as its number
// instead.
QString ActivityName(int aActivity)
{
  static const std::array<const char*, 15> cNames = {"excNone",       "excChordId",    "excIntvalId",   "excIntvalComp",
                                                     "excRhythmImit", "excRhythmRead", "excRhythmCorr", "excChordInv",
                                                     "excScaleId",    "excMelodyDict", "excChordProg",  "excRhythmDict",
                                                     "excIntvalSing", "excMelodyRead", "excMelodyImit"};
  if (aActivity >= 0 && aActivity < int(cNames.size()))
    return QString::fromLatin1(cNames[size_t(aActivity)]);
  return QString::number(aActivity);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tEncodedIDsHelper

void tEncodedIDsHelper::Clear()
{
  // The cleared value must read back as no lesson, no module and activity 0, the unset state that
  // GetSubItem and GetSelectedLastIdType test for; the warning reports a cleared value that
  // decodes otherwise.
  fValue = cClearedValue;
  if (GetLesson() != -1 || GetModule() != -1 || GetActivity() != 0)
    kvWarnInternal(OSFormat(QStringLiteral("tEncodedIDsHelper.Clear: failed Lesson:%d Module:%d Activity:%s"),
                            {GetLesson(), GetModule(), ActivityName(GetActivity())}));
}

void tEncodedIDsHelper::SetActivity(int aActivity)
{
  // An activity above the mask is warned about but still stored, cut down to the mask bits.
  if (aActivity > cActivityMask)
    kvWarnInternal(OSFormat(QStringLiteral("tEncodedIDsHelper.SetActivity: aActivity:%s cModuleLessonMask:%d"),
                            {ActivityName(aActivity), cActivityMask}));
  // The activity lives from bit 22 upward; masking with 0x3FFFFF keeps the module and lesson bits
  // below it untouched.
  fValue = (fValue & 0x3FFFFF) | (uint32_t(aActivity & cActivityMask) << 22);
}

void tEncodedIDsHelper::SetModule(int aModule)
{
  if (aModule > cModuleLessonMask)
    kvWarnInternal(OSFormat(QStringLiteral("tEncodedIDsHelper.SetModule: aModule:%d cModuleLessonMask:%d"),
                            {aModule, cModuleLessonMask}));
  // A negative module is stored as the all-ones mask, which GetModule reads back as -1, so -1
  // round-trips through the tag.
  const uint32_t bits = aModule < 0 ? uint32_t(cModuleLessonMask) : uint32_t(aModule & cModuleLessonMask);
  // The module field sits from bit 11 upward, directly above the lesson field, and only its own
  // bits are replaced.
  fValue = (fValue & ~(uint32_t(cModuleLessonMask) << 11)) | (bits << 11);
}

void tEncodedIDsHelper::SetLesson(int aLesson)
{
  if (aLesson > cModuleLessonMask)
    kvWarnInternal(OSFormat(QStringLiteral("tEncodedIDsHelper.SetLesson: aLesson:%d cModuleLessonMask:%d"),
                            {aLesson, cModuleLessonMask}));
  // As with the module, a negative lesson is stored as the mask and read back as -1 by GetLesson.
  const uint32_t bits = aLesson < 0 ? uint32_t(cModuleLessonMask) : uint32_t(aLesson & cModuleLessonMask);
  fValue = (fValue & ~uint32_t(cModuleLessonMask)) | bits;
}

// Each setter touches only its own bits, so the three calls can come in any order.
void tEncodedIDsHelper::SetIDs(int aActivity, int aModule, int aLesson)
{
  SetActivity(aActivity);
  SetModule(aModule);
  SetLesson(aLesson);
}

int tEncodedIDsHelper::GetModule() const
{
  // The all-ones field value is the encoding of "no module".
  const int module = int((fValue >> 11) & cModuleLessonMask);
  return module == cModuleLessonMask ? -1 : module;
}

int tEncodedIDsHelper::GetLesson() const
{
  const int lesson = int(fValue & cModuleLessonMask);
  return lesson == cModuleLessonMask ? -1 : lesson;
}

// ---------------------------------------------------------------------------------------------
// Course structure check

void tCourseStructCheckElement::AddElement(tResultSumList* aCourseNode)
{
  // The list is made on first use; CheckMixedAreByExercise and ConvertAllMixedToExercise treat a
  // missing list as nothing to do.
  if (!ListOfMixedMode)
    ListOfMixedMode = std::make_unique<std::vector<tResultSumList*>>();
  ListOfMixedMode->push_back(aCourseNode);
}

void tCourseStructCheckElement::CheckMixedAreByExercise()
{
  if (!ListOfMixedMode)
    return;
  // Holds one entry per module-and-lesson position met across all mixed-mode nodes of this course,
  // each with the exercise it was first met under.
  std::vector<tEncodedIDsHelper> positions;
  for (const tResultSumList* node : *ListOfMixedMode) {
    for (int m = 0; m < node->Count(); ++m) {
      const tResultSumBase* moduleNode = node->Items(m);
      kvAssert(moduleNode->GetIDtype() == rgiModule,
               QStringLiteral("tCourseStructCheckElement.CheckMixedAreByExercise: lLessonList.IDtype<>rgiModule"));
      const auto* module = dynamic_cast<const tResultSumList*>(moduleNode);
      kvAssert(module,
               QStringLiteral("tCourseStructCheckElement.CheckMixedAreByExercise: lLessonList not tResultSumList"));
      // One helper serves a whole module; each lesson overwrites the lesson and activity bits, and
      // push_back stores a copy, so the reuse does not alter stored entries.
      tEncodedIDsHelper position;
      position.Clear();
      position.SetModule(int(module->IDvalue()));
      for (int l = 0; l < module->Count(); ++l) {
        const auto* lesson = dynamic_cast<const tResultList*>(module->Items(l));
        kvAssert(lesson && lesson->GetIDtype() == rgiLesson,
                 QStringLiteral("tCourseStructCheckElement.CheckMixedAreByExercise: lLessonList.IDtype<>rgiModule"));
        position.SetLesson(int(lesson->IDvalue()));
        position.SetActivity(Ord(lesson->ExerciseID()));
        // Matching compares module and lesson bits only, leaving the activity out so a differing
        // exercise can be detected.
        const auto found = std::find_if(positions.begin(), positions.end(), [&](const tEncodedIDsHelper& aOther) {
          return aOther.GetModuleLessonBits() == position.GetModuleLessonBits();
        });
        // Example: module 1 lesson 2 first seen under exercise 3 and later under exercise 5 means
        // the course is organised by exercise; one such conflict decides it, so the search stops
        // there.
        if (found == positions.end())
          positions.push_back(position);
        else if (found->GetActivity() != position.GetActivity()) {
          IsOrganizedByExercise = true;
          return;
        }
      }
    }
  }
}

void tCourseStructCheckElement::ConvertAllMixedToExercise()
{
  if (!ListOfMixedMode)
    return;
  for (tResultSumList* node : *ListOfMixedMode) {
    node->ConvertToExerciseBasedCourse();
    // Conversion removed the old children and their sums, so the node is summed again, unfiltered.
    node->CalculateSums(nullptr);
  }
}

tCourseStructCheckElement* tCourseStructureChecker::GetElementByCourseID(int64_t aCourseID) const
{
  for (const auto& element : fItems)
    if (element->CourseID == aCourseID)
      return element.get();
  return nullptr;
}

void tCourseStructureChecker::CheckAddOrganizedResult(const tOrganizedResults& aOrganizedResults)
{
  for (int i = 0; i < aOrganizedResults.Count(); ++i) {
    tResultSumBase* root = aOrganizedResults[i];
    const tResultContentType type = root->ContentType();
    // Only guessed course types and known by-exercise courses take part; known mixed-mode courses
    // and the non-course top nodes are skipped.
    if (type != rctGuessMixedMode && type != rctGuessOrgByExercise && type != rctIsOrganizedByExercise)
      continue;
    kvAssert(root->GetIDtype() == rgiCourseID,
             QStringLiteral("tCourseStructureChecker.CheckAddOrganizedResult: IDtype<>rgiCourseID"));
    auto* list = dynamic_cast<tResultSumList*>(root);
    kvAssert(list, QStringLiteral("tCourseStructureChecker.CheckAddOrganizedResult: lRootItem not tResultSumList"));
    // Nodes with the same course ID share one element, whatever order they arrive in.
    tCourseStructCheckElement* element = GetElementByCourseID(root->IDvalue());
    if (!element) {
      fItems.push_back(std::make_unique<tCourseStructCheckElement>(root->IDvalue()));
      element = fItems.back().get();
    }
    // Mixed-mode guesses wait for the check, while a by-exercise guess or a known by-exercise
    // course marks the whole course at once.
    if (type == rctGuessMixedMode)
      element->AddElement(list);
    else
      element->IsOrganizedByExercise = true;
  }
}

void tCourseStructureChecker::VerifyAndConvert()
{
  for (const auto& element : fItems) {
    // A course with no mixed-mode guess has nothing to convert.
    if (!element->ListOfMixedMode || element->ListOfMixedMode->empty())
      continue;
    // The check compares positions across nodes, so it runs only when the course is not yet marked
    // and has at least two mixed-mode nodes; a single unmarked mixed node stays as it is.
    if (!element->IsOrganizedByExercise && element->ListOfMixedMode->size() > 1)
      element->CheckMixedAreByExercise();
    if (element->IsOrganizedByExercise)
      element->ConvertAllMixedToExercise();
  }
}

// ---------------------------------------------------------------------------------------------
// Row values and captions

QString ResultDateText(double aDateTime)
{
  // Shows only the date part, in the current locale's short format; the time has its own column.
  return QLocale().toString(DateTimeToQDateTime(aDateTime).date(), QLocale::ShortFormat);
}

QString AverageAnswerTimeText(const tResultInfo& aResult)
{
  // A result that answered nothing has no average.
  if (aResult.QuestionsAnswered() <= 0)
    return {};
  // Divides the total answer duration by the answers given, for example 30 s over 10 answers gives
  // 3 s.
  return DurationToSecondsText(aResult.AnswerDurationDT() / aResult.QuestionsAnswered());
}

void SetResultTextValues(const tResultInfo& aResult, const tResultList* aLessonList, tResultTextValues& aTextValues)
{
  using enum tResultColumnID;
  // The expand and detailed columns are left empty here.
  aTextValues[cidExpand].clear();
  // Customised results show the bare lesson title; all others show it with its prefix.
  aTextValues[cidTitle] =
      aResult.GetOption(tResultOption::roIsCustomized) ? aResult.LessonTitle() : aResult.LessonTitleWithPrefix();
  aTextValues[cidDate] = ResultDateText(aResult.DateTime());
  aTextValues[cidTime] = OSTimeToText(aResult.DateTime(), false, false);
  aTextValues[cidScore] = aResult.ResultPercentStr(-1);
  aTextValues[cidCourse] = aResult.CourseTitle();
  aTextValues[cidActivity] = gProgStr.ExerciseTitle(aResult.ExerciseID());
  // The attempts column is filled only when a lesson leaf is passed, with the count of every
  // result held in that leaf.
  aTextValues[cidAttempts] = aLessonList ? QString::number(aLessonList->ResultList().Count()) : QString();
  aTextValues[cidDuration] = DurationToText(aResult.DurationDT());
  aTextValues[cidAvgAnswDuration] = AverageAnswerTimeText(aResult);
  aTextValues[cidDetailed].clear();
}

void tResultCalcValues::SetValues(const tResultInfo& aResult, const tResultList* aLessonList)
{
  // Passing a lesson leaf marks the lesson's main row; its completion then comes from the leaf's
  // sums (any completed result counts), otherwise from the result itself.
  fIsMainResult = aLessonList != nullptr;
  fIsCompleted = aLessonList ? aLessonList->SumLessonsCompletedResult() > 0 : aResult.IsCompleted();
  SetResultTextValues(aResult, aLessonList, fTextValues);
  // An uncompleted main row shows a program text in place of its score.
  if (fIsMainResult && !fIsCompleted)
    fTextValues[tResultColumnID::cidScore] = gProgStr.Lines(6364);
}

QString GetUserColumnCaption(tUserColumnID aColumn)
{
  using enum tUserColumnID;
  // A column without a caption here gets the text ERROR.
  switch (aColumn) {
    case uclName: return gProgStr.Lines(5140);
    case uclCompletedLessons: return gProgStr.Lines(6360);
    case uclPassedLessons: return gProgStr.Lines(6361);
    case uclTrainingTime: return gProgStr.LineWithoutColon(4547);
    case uclScoreBest: return gProgStr.Lines(6363);
    case uclAttempts: return gProgStr.Lines(4507);
    case uclScoreAll: return gProgStr.Lines(6362);
    default: return QStringLiteral("ERROR");
  }
}

QString GetResultColumnCaption(tResultColumnID aColumn)
{
  using enum tResultColumnID;
  switch (aColumn) {
    case cidTitle: return gProgStr.LineWithoutColon(6220);
    case cidAttempts: return gProgStr.Lines(4507);
    case cidScore: return gProgStr.Lines(4606);
    case cidDate: return gProgStr.Lines(4500);
    case cidTime: return gProgStr.Lines(4502);
    case cidCourse: return gProgStr.Lines(16);
    case cidActivity: return gProgStr.Lines(42);
    case cidDuration: return gProgStr.Lines(4504);
    case cidAvgAnswDuration: return gProgStr.Lines(4518);
    default: return QStringLiteral("ERROR");
  }
}

tUserColumnStatistics CalculateColumnStatistics(const std::vector<double>& aValues)
{
  tUserColumnStatistics statistics;
  if (aValues.empty())
    return statistics;
  // The empty case returned above keeps this division away from zero; the sum is kept in float.
  float sum = 0;
  for (const double value : aValues)
    sum += float(value);
  statistics.Average = sum / float(aValues.size());
  std::vector<double> sorted = aValues;
  std::sort(sorted.begin(), sorted.end());
  const size_t middle = sorted.size() / 2;
  // Example: {4, 1, 3, 2} sorts to 1, 2, 3, 4, middle is 2, median (2 + 3) / 2 = 2.5; {3, 1, 2}
  // gives middle 1 and median 2.
  statistics.Median = sorted.size() % 2 == 1 ? float(sorted[middle]) : float((sorted[middle - 1] + sorted[middle]) / 2);
  return statistics;
}

// ---------------------------------------------------------------------------------------------
// Merged navigation tree

int32_t tMergedSubItem::AddIDtoTag(int32_t aTag, tResultGroupIDtype aIDType, int64_t aIDValue)
{
  // Starts from the parent's tag and writes this level's ID into its bits; course and result
  // levels leave the tag unchanged, so a child's tag carries every level above it.
  tEncodedIDsHelper helper{uint32_t(aTag)};
  switch (aIDType) {
    case rgiActivity: helper.SetActivity(int(aIDValue)); break;
    case rgiModule: helper.SetModule(int(aIDValue)); break;
    case rgiLesson: helper.SetLesson(int(aIDValue)); break;
    default: break;
  }
  return int32_t(helper.Value());
}

void tMergedSubItem::AddSubItems(const tResultSumBase& aNode, int32_t aTag)
{
  // The own tag is set before the children are built, since each child derives its tag from it.
  fTag = AddIDtoTag(aTag, aNode.GetIDtype(), aNode.IDvalue());
  fItems.clear();
  if (const auto* list = dynamic_cast<const tResultSumList*>(&aNode))
    for (int i = 0; i < list->Count(); ++i)
      AddChildSubItem(*list->Items(i));
}

tMergedSubItem* tMergedSubItem::AddChildSubItem(const tResultSumBase& aNode)
{
  auto child = std::make_unique<tMergedSubItem>();
  child->Title = aNode.Title();
  // Only leaves carry an exercise ID; inner sub-items keep the default.
  if (const auto* leaf = dynamic_cast<const tResultList*>(&aNode))
    child->ExerciseID = leaf->ExerciseID();
  child->AddSubItems(aNode, fTag);
  fItems.push_back(std::move(child));
  return fItems.back().get();
}

void tMergedSubItem::AddMissingSubItems(const tResultSumBase& aNode)
{
  const auto* list = dynamic_cast<const tResultSumList*>(&aNode);
  if (!list)
    return;
  for (int i = 0; i < list->Count(); ++i) {
    const tResultSumBase& childNode = *list->Items(i);
    // Children are matched by the tag they would get, so the same activity, module or lesson under
    // this item counts as the same sub-item whatever its title.
    const int32_t tag = AddIDtoTag(fTag, childNode.GetIDtype(), childNode.IDvalue());
    tMergedSubItem* found = nullptr;
    for (const auto& item : fItems)
      if (item->fTag == tag) {
        found = item.get();
        break;
      }
    // An unmatched child is copied with its whole subtree, while a matched one is merged level by
    // level.
    if (!found)
      AddChildSubItem(childNode);
    else
      found->AddMissingSubItems(childNode);
  }
}

tMergedSubItem* tMergedSubItem::GetSubItem(int32_t aPositionID, bool aRecursive) const
{
  const tEncodedIDsHelper position{uint32_t(aPositionID)};
  for (const auto& item : fItems) {
    const tEncodedIDsHelper tag(uint32_t(item->fTag));
    // The activity must match exactly; an unset module or lesson in a tag matches any position, so
    // an activity item covers every position beneath it.
    if (tag.GetActivity() != position.GetActivity())
      continue;
    if (tag.GetModule() != -1 && tag.GetModule() != position.GetModule())
      continue;
    if (tag.GetLesson() != -1 && tag.GetLesson() != position.GetLesson())
      continue;
    // Example: position (activity 2, module 3, lesson 5) matches item (2, -1, -1), descends to (2,
    // 3, -1), then to (2, 3, 5), which is exact and returned. The search follows only the first
    // compatible child at each level.
    if (item->fTag != aPositionID && aRecursive)
      return item->GetSubItem(aPositionID, aRecursive);
    return item.get();
  }
  return nullptr;
}

tMergedRootItem::tMergedRootItem(const tResultSumBase& aNode)
    : fCourseID(aNode.IDvalue()), fContentType(aNode.ContentType()), fIdTypeChain(aNode.IDChain()),
      fGUISection(aNode.GUIsection()), fMergedSubItem(std::make_unique<tMergedSubItem>())
{
  fMergedSubItem->Title = aNode.Title();
  // The root sub-item starts from the cleared tag, so its children's tags hold only their own
  // level bits.
  fMergedSubItem->AddSubItems(aNode, tMergedSubItem::GetClearedTag());
}

bool tMergedRootItem::SameType(tResultContentType aContentType, int64_t aIDValue) const
{
  // Course roots match by course ID alone, so differently organised versions of one course share a
  // root; every other root matches by content type.
  const bool course = IsCourseContentType(aContentType);
  const bool rootCourse = IsCourseContentType(fContentType);
  if (course && rootCourse)
    return aIDValue == fCourseID;
  return !course && !rootCourse && aContentType == fContentType;
}

bool tMergedRootItem::SameType(const tResultSumBase& aResultMasterItem) const
{
  return SameType(aResultMasterItem.ContentType(), aResultMasterItem.IDvalue());
}

void tMergedOrganizedStructure::CheckAddItem(const tResultSumBase& aNode)
{
  for (const auto& root : fItems) {
    if (!root->SameType(aNode))
      continue;
    // Guessed courses differ from student to student: the root shows the union. Every other
    // root keeps the shape of the first student's node.
    if (root->ContentType() == rctGuessMixedMode || root->ContentType() == rctGuessOrgByExercise)
      root->SubItems()->AddMissingSubItems(aNode);
    return;
  }
  auto root = std::make_unique<tMergedRootItem>(aNode);
  const int section = root->GUISection();
  // New roots stay in GUI-section order, and equal sections keep arrival order.
  if (fItems.empty() || fItems.back()->GUISection() <= section) {
    fItems.push_back(std::move(root));
    return;
  }
  // Example: sections [1, 2, 4] with a new 3 stop the scan at index 1, so the insert at 2 gives
  // [1, 2, 3, 4].
  int position = int(fItems.size()) - 1;
  while (position >= 0 && fItems[size_t(position)]->GUISection() > section)
    --position;
  fItems.insert(fItems.begin() + (position + 1), std::move(root));
}

void tMergedOrganizedStructure::SetSelectedRootItem(const tMergedRootItem* aRootItem)
{
  // A null root keeps the previous selection.
  if (!aRootItem)
    return;
  fSelectedItemIDs.ContentType = aRootItem->ContentType();
  fSelectedItemIDs.CourseID = aRootItem->CourseID();
}

tMergedRootItem* tMergedOrganizedStructure::GetSelectedRootItem() const
{
  // The selection is kept as content type and course ID rather than a pointer, and is looked up
  // again on each call.
  for (const auto& root : fItems)
    if (root->SameType(fSelectedItemIDs.ContentType, fSelectedItemIDs.CourseID))
      return root.get();
  return nullptr;
}

tMergedSubItem* tMergedOrganizedStructure::GetSelectedSubItem() const
{
  const tMergedRootItem* root = GetSelectedRootItem();
  return root ? root->SubItems()->GetSubItem(fSelectedSubItem, true) : nullptr;
}

QStringList tMergedOrganizedStructure::GetSelectedBreadCrumbStrArray() const
{
  QStringList titles;
  const tMergedRootItem* root = GetSelectedRootItem();
  if (!root)
    return titles;
  titles << root->GetTitle();
  const tMergedSubItem* start = root->SubItems();
  // Collects the root title and at most three sub-item titles below it.
  while (titles.size() < 4) {
    // Each step takes the first compatible child of the previous item, one level at a time.
    const tMergedSubItem* child = start->GetSubItem(fSelectedSubItem, false);
    if (!child)
      break;
    titles << child->Title;
    start = child;
  }
  return titles;
}

QString tMergedOrganizedStructure::GetSelectedBreadCrumbStr() const
{
  return GetSelectedBreadCrumbStrArray().join(QStringLiteral(" > "));
}

tResultGroupIDtype tMergedOrganizedStructure::GetSelectedLastIdType() const
{
  const tMergedRootItem* root = GetSelectedRootItem();
  kvAssert(root, QStringLiteral("tMergedOrganizedStructure.GetSelectedLastIdType: no selected root item"));
  // Non-course roots end at results, and a missing root also yields rgiResult.
  if (!root || !IsCourseContentType(root->ContentType()))
    return rgiResult;
  const tEncodedIDsHelper position{uint32_t(fSelectedSubItem)};
  // The deepest level set in the selected tag wins: lesson, then module, then activity; a cleared
  // tag means the course itself.
  if (position.GetLesson() != -1)
    return rgiLesson;
  if (position.GetModule() != -1)
    return rgiModule;
  if (position.GetActivity() != 0)
    return rgiActivity;
  return rgiCourseID;
}
