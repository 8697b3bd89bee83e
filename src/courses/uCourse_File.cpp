// The course object: its module lists, the active list, tone definitions and score ids in use.

#include "courses/uCourse.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary_Stream.h"
#include "setup/uExSetup.h"
#include "theory/uToneLibrary.h"

#include <algorithm>
#include <functional>

namespace {

// Calls aVisit for every lesson of lists 0 to 14, modules and lessons in order (with aChecked,
// only for the lessons checked there).
void ForEachLesson(const tFileCourse& aCourse, const std::function<void(tCourseLesson&)>& aVisit,
                   const tCourseLessonsChecked* aChecked = nullptr)
{
  // Lists are visited in exercise order from excNone up to excMelodyImit; m and l are passed to
  // aChecked as the module and lesson indexes.
  for (int e = 0; e <= Ord(tExerciseID::excMelodyImit); ++e) {
    const tExerciseID exercise = EnumFromOrd<tExerciseID>(e);
    const tCourseModuleList& list = aCourse.GetModuleList(exercise);
    for (int m = 0; m < list.Count(); ++m) {
      const tCourseModule* module = list.Items(m);
      for (int l = 0; l < module->Count(); ++l)
        if (!aChecked || aChecked->IsLessonChecked(exercise, m, l))
          aVisit(*module->Items(l));
    }
  }
}

// The chord setup of a lesson whose tone-definition list can hold custom definitions: the list
// of its type in aLibrary, or the setup's own list without a library.
tChordExSetup* CustomCapableChordSetup(tCourseLesson& aLesson, const tToneLibrary* aLibrary)
{
  tExSetupBase* setup = aLesson.ExSetup();
  // Lessons without a setup, or with a non-chord setup, give null.
  if (!setup || setup->ExerciseSetupType() != tExerciseSetupType::xstChord)
    return nullptr;
  tChordExSetup* chord = setup->AsChord();
  const tToneDefinitionList* list =
      aLibrary ? aLibrary->GetToneDefinitionList(chord->ToneDefinitionType()) : chord->GetToneDefinitionList();
  return list && list->CanHaveCustomTones() ? chord : nullptr;
}

}  // namespace

// One module list per exercise ordinal up to excMelodyImit, each created with its exercise id; the
// other members index fModuleLists on the assumption that every entry is set.
tFileCourse::tFileCourse() : fHeader(std::make_unique<tCourseHeader>())
{
  for (int e = 0; e <= Ord(tExerciseID::excMelodyImit); ++e)
    fModuleLists[EnumFromOrd<tExerciseID>(e)] = std::make_unique<tCourseModuleList>(EnumFromOrd<tExerciseID>(e));
}

tFileCourse::~tFileCourse()
{
  // Lessons may point at the course's own definition lists: they go first.
  for (auto& list : fModuleLists)
    list.reset();
}

void tFileCourse::Clear()
{
  // Module lists are emptied before the tone library is reset, for the same reason the destructor
  // releases them first.
  ClearModuleLists();
  fHeader->Reset();
  fToneLibrary.reset();
  fScoreLibrary.reset();
}

void tFileCourse::ClearModuleLists()
{
  // The lists themselves stay allocated; only their contents go.
  for (auto& list : fModuleLists)
    list->Clear();
}

void tFileCourse::SetActiveExerciseID(tExerciseID aExerciseID)
{
  // Outside by-exercise organisation the active id is set to excNone, whatever is passed.
  if (GetOrganizeType() != tOrganizeType::ttOrganizeByExercise) {
    fActiveExerciseID = tExerciseID::excNone;
    return;
  }
  kvAssert(aExerciseID != tExerciseID::excNone,
           QStringLiteral("tFileCourse.SetActiveExerciseID: Cannot set ActiveExerciseID to excNone when OrganizeType = "
                          "ttOrganizeByExercise"));
  fActiveExerciseID = aExerciseID;
}

tCourseModuleList* tFileCourse::GetActiveModuleList() const
{
  // Each organisation allows one state of the active id, asserted here: by exercise uses the
  // active exercise's list, mixed mode uses the excNone list.
  switch (GetOrganizeType()) {
    case tOrganizeType::ttOrganizeByExercise:
      kvAssert(fActiveExerciseID != tExerciseID::excNone,
               QStringLiteral("tFileCourse.GetActiveModuleList: Wrong ActiveExerciseID"));
      return fModuleLists[fActiveExerciseID].get();
    case tOrganizeType::ttOrganizeMixedMode:
      kvAssert(fActiveExerciseID == tExerciseID::excNone,
               QStringLiteral("tFileCourse.GetActiveModuleList: Wrong ActiveExerciseID"));
      return fModuleLists[tExerciseID::excNone].get();
    default:
      // Reached when the organisation is not set; after the assertion the result is null.
      kvAssert(false, QStringLiteral("tFileCourse.GetActiveModuleList: Course.OrganizeType is not set"));
      return nullptr;
  }
}

void tFileCourse::AddLesson(std::unique_ptr<tCourseLesson> aLesson)
{
  if (!aLesson) {
    kvWarnInternal(QStringLiteral("tCourseModuleList.AddLesson: aCourseLesson not assigned"));
    return;
  }
  // Mixed mode puts every lesson into the excNone list; otherwise the lesson's own exercise id
  // picks the list.
  if (GetOrganizeType() == tOrganizeType::ttOrganizeMixedMode)
    fModuleLists[tExerciseID::excNone]->AddLesson(std::move(aLesson));
  else
    fModuleLists[aLesson->GetExerciseID()]->AddLesson(std::move(aLesson));
}

bool tFileCourse::IsEmpty() const
{
  // True only when every list is empty.
  return std::all_of(fModuleLists.begin(), fModuleLists.end(), [](const auto& list) { return list->IsEmpty(); });
}

tToneLibrary* tFileCourse::GetToneLibrary() const
{
  // The course's own library comes first; otherwise the global one is returned, with a warning
  // when that is null too.
  if (fToneLibrary)
    return fToneLibrary.get();
  if (!gToneLibrary)
    kvWarnInternal(QStringLiteral("tFileCourse.GetToneLibrary: ToneLibrary not assigned"));
  return gToneLibrary.get();
}

void tFileCourse::SetOwnToneLibrary(std::unique_ptr<tToneLibrary> aLibrary)
{
  fToneLibrary = std::move(aLibrary);
}

void tFileCourse::SetScoreLibrary(std::unique_ptr<tStreamScoreLib> aLibrary)
{
  fScoreLibrary = std::move(aLibrary);
}

bool tFileCourse::UsesCustomizedTones() const
{
  bool uses = false;
  // Every lesson is visited, even after one has been found.
  ForEachLesson(*this, [&](tCourseLesson& lesson) {
    if (lesson.ExSetup() && lesson.ExSetup()->UsesCustomizedTones())
      uses = true;
  });
  return uses;
}

void tFileCourse::GetScoreIDsInUse(std::vector<int64_t>& aScoreIDs, const tCourseLessonsChecked* aChecked) const
{
  aScoreIDs.clear();
  ForEachLesson(
      *this,
      [&](tCourseLesson& lesson) {
        if (!tExSetupBase::ExSetupHasScores(lesson.ExSetup()))
          return;
        std::vector<int64_t> ids;
        lesson.ExSetup()->AsScoreLib()->ScoreReferenceList().GetScoreIDs(ids);
        // Ids are added once each, in the order they are first met across lessons and their
        // reference lists.
        for (int64_t id : ids)
          if (std::find(aScoreIDs.begin(), aScoreIDs.end(), id) == aScoreIDs.end())
            aScoreIDs.push_back(id);
      },
      aChecked);
}

void tFileCourse::GetCustomToneIDsInUse(tToneLibraryIDs& aToneIDs, const tCourseLessonsChecked* aChecked) const
{
  // Ids are added to whatever aToneIDs already holds. Only chord setups whose list can hold custom
  // tones are read, and the setup's own list is used even when the course has a library.
  ForEachLesson(
      *this,
      [&](tCourseLesson& lesson) {
        tChordExSetup* chord = CustomCapableChordSetup(lesson, nullptr);
        if (!chord)
          return;
        const tToneDefinitionList* list = chord->GetToneDefinitionList();
        tUniqueIntegerList* ids = aToneIDs.GetToneDefList(list->ToneDefinitionType());
        // Types for which aToneIDs holds no list are skipped.
        if (!ids)
          return;
        for (int id : chord->CheckedIDlist().Values())
          if (!list->IsPredefined(id))
            ids->Add(id);
      },
      aChecked);
  // Sorted once, at the end.
  aToneIDs.Sort();
}

void tFileCourse::SetHeaderFromModules()
{
  // Rebuilds the header's module headers from the module lists; the assertion requires each
  // module's index to equal its position.
  for (int e = 0; e <= Ord(tExerciseID::excMelodyImit); ++e) {
    const tExerciseID exercise = EnumFromOrd<tExerciseID>(e);
    const tCourseModuleList& list = *fModuleLists[exercise];
    std::vector<tModuleHeader>& headers = fHeader->fModuleHeaders[exercise];
    headers.clear();
    for (int m = 0; m < list.Count(); ++m) {
      kvAssert(list.Items(m)->ModuleIndex() == m,
               QStringLiteral("tFileCourse.SetHeaderFromModules: Error in ModuleID - it is defined as the index into "
                              "the module list"));
      headers.push_back(list.Items(m)->GetModuleHeader());
    }
  }
}

void tFileCourse::SetModulesFromHeader()
{
  // Mixed mode forces the active id to excNone before the lists are rebuilt.
  if (GetOrganizeType() == tOrganizeType::ttOrganizeMixedMode)
    fActiveExerciseID = tExerciseID::excNone;
  for (int e = 0; e <= Ord(tExerciseID::excMelodyImit); ++e) {
    const tExerciseID exercise = EnumFromOrd<tExerciseID>(e);
    tCourseModuleList& list = *fModuleLists[exercise];
    // Each list is emptied and refilled with empty modules: only the index, exercise id and title
    // of each header are used here, and no lessons are created.
    list.Clear();
    const std::vector<tModuleHeader>& headers = fHeader->fModuleHeaders[exercise];
    for (size_t m = 0; m < headers.size(); ++m) {
      kvAssert(headers[m].ModuleIndex == m,
               QStringLiteral("tFileCourse.SetModulesFromHeader: Error in ModuleID - it is defined as the index into "
                              "the module list"));
      list.AddModule(std::make_unique<tCourseModule>(
          headers[m].ModuleIndex, EnumFromOrd<tExerciseID>(headers[m].ExerciseID), headers[m].Title));
    }
  }
}

void tFileCourse::SetLessonsToneDefinitions()
{
  // Without an own library the lessons keep the lists they have.
  if (!fToneLibrary)
    return;
  ForEachLesson(*this, [&](tCourseLesson& lesson) {
    tChordExSetup* chord = CustomCapableChordSetup(lesson, fToneLibrary.get());
    if (!chord)
      return;
    tToneDefinitionList* own = fToneLibrary->GetToneDefinitionList(chord->ToneDefinitionType());
    if (own && own->CanHaveCustomTones())
      chord->SetOwnToneDefinitionList(own);
  });
}

void tFileCourse::RemapCustomToneUse(const tToneLibraryRemap& aRemap)
{
  ForEachLesson(*this, [&](tCourseLesson& lesson) {
    // Without an own library fToneLibrary.get() is null, so the setup's own list decides whether
    // it is remapped.
    tChordExSetup* chord = CustomCapableChordSetup(lesson, fToneLibrary.get());
    if (chord)
      chord->RemapCustomIndexes(aRemap.GetRemap(chord->ToneDefinitionType()));
  });
}

void tFileCourse::SwapContent(tFileCourse& aOther) noexcept
{
  // All five members are exchanged, headers and libraries included, so each course keeps its
  // lessons together with the definition lists they may point at.
  std::swap(fToneLibrary, aOther.fToneLibrary);
  std::swap(fScoreLibrary, aOther.fScoreLibrary);
  std::swap(fActiveExerciseID, aOther.fActiveExerciseID);
  std::swap(fModuleLists, aOther.fModuleLists);
  std::swap(fHeader, aOther.fHeader);
}
