// The home screen's choice: training mode, activity, lesson and Begin. The selection lives in the
// login user's course mode; the frame hears of every change through the model's events.
#include "screens/home/uVMHomeScreen.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uExerciseGroupActivities.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "users/uCourseStates.h"
#include "users/uLogin.h"

namespace {

// A consistency check whose operation goes on: the assertion channel reports it, and an
// assertion failure it raises is not passed on.
void AssertAndContinue(const QString& aText)
{
  // Only eAssertionFailed is caught, so any other exception the check raises still reaches the
  // caller.
  try {
    kvAssert(false, aText);
  } catch (const eAssertionFailed&) {
  }
}

// The course mode of the login user; raises when there is none (the operations run under a
// handler or pass the error to their caller).
tCourseMode& CourseMode()
{
  // Callers that write to the course mode use this helper. Callers that only read it, or may run
  // with nobody logged in, call LoginUserCourseMode directly and test for null instead.
  tCourseMode* mode = LoginUserCourseMode();
  if (!mode)
    throw std::runtime_error("tVMHomeScreen: no login user");
  return *mode;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tActivitySection

void tActivitySection::ResetToGroup(tExerciseGroup aGroupID)
{
  // Every slot is cleared to excNone, so entries past ActivityCount never keep an activity from a
  // group the section held before.
  GroupID = aGroupID;
  ActivityCount = 0;
  Activities.fill(tExerciseID::excNone);
}

// The ID goes into slot ActivityCount and the count grows by one, so activities keep the order in
// which they were added. The check requires a free slot in the fixed-size array.
void tActivitySection::AddActivity(tExerciseID aExerciseID)
{
  kvAssert(ActivityCount < cMaxActivitiesInSection,
           QStringLiteral("tActivitySection.AddActivity: Adjust cMaxActivitiesInSection"));
  Activities[size_t(ActivityCount)] = aExerciseID;
  ++ActivityCount;
}

// The title is looked up from the program strings by GroupID, so it follows whatever group
// ResetToGroup last set.
QString tActivitySection::GroupTitle() const
{
  return gProgStr.ExerciseGroupTitle(GroupID);
}

// ---------------------------------------------------------------------------------------------
// tVMHomeScreen

tVMHomeScreen::tVMHomeScreen(QWidget* aBeginButton) : fBeginButton(aBeginButton) {}

// The kernel's pointer is cleared only while it still points at this model, so another registered
// model stays in place. The delayed refresh in CourseClearedClicked reads this pointer, so it
// cannot reach a model after it is destroyed.
tVMHomeScreen::~tVMHomeScreen()
{
  if (KorKernel && KorKernel->VMHomeScreen() == this)
    KorKernel->SetVMHomeScreen(nullptr);
}

// The Begin button may be null at construction. Every enable decision in the model passes through
// here.
void tVMHomeScreen::SetBeginEnabled(bool aEnabled)
{
  if (fBeginButton)
    fBeginButton->setEnabled(aEnabled);
}

// The look-up goes from the exercise's module list to the module index, then to the lesson index,
// with no range check. Callers either pass indexes they have checked or let a bad look-up raise.
tCourseLesson* tVMHomeScreen::LessonOf(tCourse& aCourse, tExerciseID aExerciseID, int aModule, int aLesson)
{
  return aCourse.GetModuleList(aExerciseID).Items(aModule)->Items(aLesson);
}

// The lesson list is told on every call. The module event follows only when aModuleChanged is set;
// for example, SetModeClicked passes -1, -1, null and false so the frame empties its list without
// a module change.
void tVMHomeScreen::FireLesson(int aModule, int aLesson, tCourseLesson* aCourseLesson, bool aModuleChanged)
{
  if (OnUpdateLessonList)
    OnUpdateLessonList(this, aModule, aLesson, aCourseLesson);
  if (aModuleChanged && OnSelectedModuleChanged)
    OnSelectedModuleChanged(this, aModule, aLesson, aCourseLesson);
}

// The mode list is rebuilt from the login user's course mode, which is null when nobody is logged
// in, before the frame redraws it. An exception from the frame's handler is shown and does not
// skip the resume step below.
void tVMHomeScreen::RefreshContents(bool aFullUpdate, bool aCheckResumeSelectedActivity)
{
  fTrainingModeList.UpdateFromUserMode(LoginUserCourseMode(), aFullUpdate);
  if (OnUpdateModeList) {
    try {
      OnUpdateModeList(this, fTrainingModeList);
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException, QStringLiteral("tVMHomeScreen.RefreshContents: OnUpdateModeList"),
                      e);
    }
  }
  // When asked, and the list reports that the last chosen activity should resume, the selection is
  // replayed through SetModeClicked. The activity and lesson events then fire as they would for a
  // click.
  if (aCheckResumeSelectedActivity && fTrainingModeList.ResumeSelectedActivity())
    SetModeClicked(fTrainingModeList.SelectedIndex());
}

void tVMHomeScreen::SetVisible(bool aVisible)
{
  if (OnSetVisible)
    OnSetVisible(this, aVisible);
}

// Runs the whole selection chain for one entry: store it, update the course mode, tell the frame
// which steps exist, then fill activities and lessons. Any exception ends the chain and is shown
// with the index.
void tVMHomeScreen::SetModeClicked(int aTrainingModeIndex)
{
  try {
    // 1.-3. The entry.
    if (aTrainingModeIndex < 0) {
      // A negative index means no entry is chosen: Begin is disabled and no event fires.
      SetBeginEnabled(false);
      return;
    }
    // An index past the end is reported, but the call goes on. SetSelectedIndex and SelectedItem
    // decide what follows, and a null item stops it below.
    if (aTrainingModeIndex >= fTrainingModeList.Count())
      AssertAndContinue(QStringLiteral("tVMHomeScreen.SetModeClicked: TrainingMode.Count=") +
                        QString::number(fTrainingModeList.Count()));
    fTrainingModeList.SetSelectedIndex(aTrainingModeIndex);
    tTrainingModeItem* item = fTrainingModeList.SelectedItem();
    if (!item) {
      kvWarnInternal(QStringLiteral("tVMHomeScreen.SetModeClicked: SelectedMode not assigned"));
      return;
    }
    // 4. The course mode follows.
    tCourseMode& mode = CourseMode();
    // The current exercise state takes the entry's setup source first, so the course look-ups
    // below work on the source just chosen.
    mode.SetExSetupSource(tExerciseStateType::estCurrent, item->ExSetupSource());
    const bool isCourse = item->ExSetupSource() == tExSetupSource::ceCourse;
    tCourse* course = nullptr;
    if (isCourse) {
      // A course entry whose full course cannot be had stops here without any event, after the
      // setup source has already changed.
      course = item->FullCourse();
      if (!course)
        return;
      mode.SetSelectedCourseIndex(item->CourseModeIndex());
    }
    // 5.-6. The steps the entry offers.
    const tExerciseSet enabled = item->EnabledExercises();
    const tLessonSelectionSteps steps = item->LessonOrganizing();
    // These two flags decide which of the later steps run; an entry may offer either, both or
    // neither.
    const bool hasActivity = steps.Contains(tLessonSelectionStep::lsActivity);
    const bool hasLesson = steps.Contains(tLessonSelectionStep::lsLesson);
    if (OnSelectedModeChanged)
      OnSelectedModeChanged(this, hasActivity, hasLesson);
    // This is read after the mode event. GetSelectedExercise may store a fallback exercise into
    // the course mode when the current one is not enabled.
    const tExerciseID ex = GetSelectedExercise();
    // 7. The activities.
    if (hasActivity) {
      // The sections are rebuilt before the exercise-list event, so the frame reads sections that
      // match the enabled set.
      UpdateActivitySections(enabled);
      // A course without any lesson has no activity to make active (a course organised by
      // exercise refuses excNone): it shows no lesson instead of failing.
      if (course && ex != tExerciseID::excNone)
        course->SetActiveExerciseID(ex);
      if (OnUpdateExerciselist)
        OnUpdateExerciselist(this, enabled, ex);
      if (OnSelectedActivityChanged)
        OnSelectedActivityChanged(this, ex);
      // With an activity step, Begin needs an exercise; the lesson step below may set it again.
      SetBeginEnabled(ex != tExerciseID::excNone);
    }
    // 8. The lessons.
    if (hasLesson) {
      // The lesson step is expected only under a course entry, where course was loaded above.
      kvAssert(isCourse, QStringLiteral("tVMHomeScreen.SetModeClicked: lSelectedMode.ExSetupSource<>ceCourse"));
      int32_t module = -1;
      int32_t lesson = -1;
      // The course-mode entry at the selected course index supplies the stored module and lesson
      // for this exercise. Both stay -1 when none is stored.
      mode.Items(mode.SelectedCourseIndex())->GetModuleAndLesson(ex, module, lesson);
      if (module >= 0) {
        const tCourseModuleList& modules = course->GetModuleList(ex);
        kvAssert(module < modules.Count(),
                 OSFormat(QStringLiteral("lSelectedModuleID:%d >= lModuleList.Count:%d"), {module, modules.Count()}));
        const tCourseModule& lessons = *modules.Items(module);
        kvAssert(lesson < lessons.Count(),
                 OSFormat(QStringLiteral("lSelectedLessonIndex:%d >= LessonList.Count:%d"), {lesson, lessons.Count()}));
        // The stored lesson is announced together with a module change. SetLessonClicked, as a
        // non-user click, then writes it back into the course mode after checking its range again.
        FireLesson(module, lesson, lessons.Items(lesson), true);
        SetLessonClicked(module, lesson, false);
      } else {
        // With no stored module, the frame gets an empty lesson list and no module event.
        FireLesson(-1, -1, nullptr, false);
      }
      // Begin ends enabled only when both indexes are set; for example, module 2 with lesson -1
      // leaves it disabled.
      SetBeginEnabled(module >= 0 && lesson >= 0);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tVMHomeScreen.SetModeClicked Index:") + QString::number(aTrainingModeIndex), e);
  }
}

// Returns the exercise the selection stands for. That is the user's current exercise if the entry
// enables it; otherwise it is the first enabled ID from excChordId to excMelodyImit, which is then
// stored as current.
tExerciseID tVMHomeScreen::GetSelectedExercise()
{
  tTrainingModeItem* item = fTrainingModeList.SelectedItem();
  if (!item)
    kvWarnInternal(QStringLiteral("tVMHomeScreen.GetSelectedExercise: SelectedMode not assigned"));
  tCourseMode* mode = LoginUserCourseMode();
  // No entry, no course mode or no activity step all give excNone, so an entry without activities
  // never names an exercise.
  if (!item || !mode || !item->LessonOrganizing().Contains(tLessonSelectionStep::lsActivity))
    return tExerciseID::excNone;
  const tExerciseSet enabled = item->EnabledExercises();
  const tExerciseID current = mode->CurrentExerciseID();
  if (enabled.Contains(current))
    return current;
  if (enabled.IsEmpty())
    return tExerciseID::excNone;
  // Example: if the current exercise is not enabled and the set holds two IDs in this range, the
  // one with the lower ordinal is returned and becomes current.
  for (int k = Ord(tExerciseID::excChordId); k <= Ord(tExerciseID::excMelodyImit); ++k)
    if (enabled.Contains(tExerciseID(k))) {
      mode->SetCurrentExerciseID(tExerciseID(k));
      return tExerciseID(k);
    }
  // This is reached only when the set holds no ID inside the scanned range.
  return tExerciseID::excNone;
}

// Sections are rebuilt from scratch: groups in enum order, activities in each group's table order.
// A section starts only at a group's first enabled activity, so no section is empty; if only the
// second group has enabled activities, one section results, with that group's ID.
void tVMHomeScreen::UpdateActivitySections(tExerciseSet aEnabled)
{
  fActivitySections.clear();
  for (int g = 0; g < EnumCount<tExerciseGroup>(); ++g) {
    const tExerciseGroup group = tExerciseGroup(g);
    bool started = false;
    for (tExerciseID activity : cExerciseGroupActivities[group]) {
      if (!aEnabled.Contains(activity))
        continue;
      if (!started) {
        fActivitySections.emplace_back();
        fActivitySections.back().ResetToGroup(group);
        started = true;
      }
      fActivitySections.back().AddActivity(activity);
    }
  }
}

// With no sections, a default section is returned. An index out of range falls back to section 0
// instead of raising.
tActivitySection tVMHomeScreen::GetActivitySection(int aSectionIndex) const
{
  if (fActivitySections.empty())
    return {};
  if (aSectionIndex < 0 || aSectionIndex >= ActivitySectionCount())
    aSectionIndex = 0;
  return fActivitySections[size_t(aSectionIndex)];
}

// Both outputs stay -1 when the selected exercise is in no section, excNone included; the first
// match wins.
void tVMHomeScreen::GetSelectedActivity(int& aSectionIndex, int& aActivityIndex)
{
  aSectionIndex = -1;
  aActivityIndex = -1;
  const tExerciseID ex = GetSelectedExercise();
  for (int s = 0; s < ActivitySectionCount(); ++s) {
    const tActivitySection& section = fActivitySections[size_t(s)];
    for (int a = 0; a < section.ActivityCount; ++a)
      if (section.Activities[size_t(a)] == ex) {
        aSectionIndex = s;
        aActivityIndex = a;
        return;
      }
  }
}

// Handles a click on an activity: store it as current, make it active in the course, and for
// lesson modes announce its stored lesson. With excNone all of that is skipped and Begin is only
// disabled.
void tVMHomeScreen::SetExerciseClicked(tExerciseID aExerciseID)
{
  tTrainingModeItem* item = fTrainingModeList.SelectedItem();
  if (!item) {
    kvWarnInternal(QStringLiteral("tVMHomeScreen.SetExerciseClicked: SelectedMode not assigned"));
    return;
  }
  const tLessonSelectionSteps steps = item->LessonOrganizing();
  // An entry without an activity step ignores the click and leaves Begin as it was.
  if (!steps.Contains(tLessonSelectionStep::lsActivity))
    return;
  if (aExerciseID != tExerciseID::excNone) {
    tCourseMode& mode = CourseMode();
    mode.SetCurrentExerciseID(aExerciseID);
    tCourse* course = item->ExSetupSource() == tExSetupSource::ceCourse ? item->FullCourse() : nullptr;
    if (course)
      course->SetActiveExerciseID(aExerciseID);
    if (OnSelectedActivityChanged)
      OnSelectedActivityChanged(this, aExerciseID);
    if (steps.Contains(tLessonSelectionStep::lsLesson) && course) {
      int32_t module = -1;
      int32_t lesson = -1;
      // Here the entry's own CourseModeIndex picks the course-mode entry, while SetModeClicked
      // uses the selected course index.
      mode.Items(item->CourseModeIndex())->GetModuleAndLesson(aExerciseID, module, lesson);
      // A kind without modules has no lesson to show: the look-up raises to the caller.
      FireLesson(module, lesson, LessonOf(*course, aExerciseID, module, lesson), true);
    }
  }
  SetBeginEnabled(aExerciseID != tExerciseID::excNone);
}

void tVMHomeScreen::SetLessonClicked(int aModuleID, int aLessonID, bool /*aUserClick*/)
{
  try {
    tTrainingModeItem* item = fTrainingModeList.SelectedItem();
    // This runs before the null-item test, so with no login user the handler shows the error even
    // when no entry is selected.
    tCourseMode& mode = CourseMode();
    if (!item) {
      SetBeginEnabled(false);
      return;
    }
    // 1.-2. The module.
    if (item->CourseModeIndex() != mode.SelectedCourseIndex())
      AssertAndContinue(QStringLiteral("tVMHomeScreen.SetLessonClicked"));
    // A negative module means the stored one is kept: the module of the selected lesson in the
    // selected course-mode entry is used.
    int module = aModuleID;
    if (module < 0)
      module = mode.Items(mode.SelectedCourseIndex())->SelectedLesson().Module;
    const tExerciseID ex = GetSelectedExercise();
    // 3. Inside the course's lists?
    tCourse* course = item->ExSetupSource() == tExSetupSource::ceCourse ? item->FullCourse() : nullptr;
    // A valid pair needs a loaded course, non-negative indexes, and both indexes inside the lists.
    // For example, module 1 of three modules whose second module holds 5 lessons accepts lessons 0
    // to 4.
    bool valid = course && module >= 0 && aLessonID >= 0;
    if (valid) {
      const tCourseModuleList& modules = course->GetModuleList(ex);
      valid = module < modules.Count() && aLessonID < modules.Items(module)->Count();
    }
    // 4. The course mode switches to the lesson.
    if (valid) {
      // Only a pair checked against the lists reaches the course mode here.
      mode.SetExSetupSourceCourse(tSetModuleAndLessonMode::smmSelect, ex, module, aLessonID,
                                  course->GetOrganizeType() == tOrganizeType::ttOrganizeMixedMode);
      tCourseLesson* lesson = LessonOf(*course, ex, module, aLessonID);
      // The module event fires only for a module the caller named. When -1 reused the stored
      // module, the frame hears no change.
      if (aModuleID >= 0 && OnSelectedModuleChanged)
        OnSelectedModuleChanged(this, aModuleID, aLessonID, lesson);
    }
    SetBeginEnabled(valid);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVMHomeScreen.SetLessonClicked"), e);
  }
}

// Announces the stored lesson of the selected course entry again; entries that are not courses are
// skipped.
void tVMHomeScreen::UpdateSelectedLesson()
{
  tTrainingModeItem* item = fTrainingModeList.SelectedItem();
  if (!item) {
    kvWarnInternal(QStringLiteral("tVMHomeScreen.UpdateSelectedLesson: SelectedMode not assigned"));
    return;
  }
  if (item->ExSetupSource() != tExSetupSource::ceCourse)
    return;
  try {
    tCourseMode& mode = CourseMode();
    const tExerciseID ex = GetSelectedExercise();
    kvAssert(fTrainingModeList.SelectedIndex() < mode.Count(),
             OSFormat(QStringLiteral("tVMHomeScreen.UpdateSelectedLesson: TrainingMode.SelectedIndex:%d Count:%d"),
                      {fTrainingModeList.SelectedIndex(), mode.Count()}));
    int32_t module = -1;
    int32_t lesson = -1;
    mode.Items(item->CourseModeIndex())->GetModuleAndLesson(ex, module, lesson);
    tCourse* course = item->FullCourse();
    if (!course)
      throw std::runtime_error("the course could not be loaded");
    // The lesson is resolved before the course is changed, so a look-up that raises leaves the
    // active exercise as it was. The handler then shows the error with the entry's title.
    tCourseLesson* selected = LessonOf(*course, ex, module, lesson);
    if (item->LessonOrganizing().Contains(tLessonSelectionStep::lsActivity))
      course->SetActiveExerciseID(ex);
    FireLesson(module, lesson, selected, true);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tVMHomeScreen.UpdateSelectedLesson: lSelectedMode:") + item->Title(), e);
  }
}

// The login user is saved only when SetExSetupSourceNotSet returns true and a kernel exists.
void tVMHomeScreen::ResetSelectedActivity()
{
  tCourseMode* mode = LoginUserCourseMode();
  if (mode && mode->SetExSetupSourceNotSet(tSetModuleAndLessonMode::smmReset) && KorKernel)
    KorKernel->SaveLoginUser(true, true, false, QStringLiteral("tVMHomeScreen.ResetSelectedActivity"));
}

// The entry is expected to be the user-assigned course; the check only reports otherwise. The
// user-assigned course mode is deleted either way.
void tVMHomeScreen::CourseClearedClicked(tTrainingModeItem* aTrainingModeItem)
{
  if (!aTrainingModeItem || aTrainingModeItem->CourseType() != tCourseType::ctUserAssigned)
    AssertAndContinue(QStringLiteral("tVMHomeScreen.CourseClearedClicked"));
  if (tCourseMode* mode = LoginUserCourseMode())
    mode->DeleteCourseMode(tCourseType::ctUserAssigned);
  // The entry goes once the click that removed it is over; the kernel's model is asked then, so
  // that nothing reaches a model that is gone by that time.
  tDelayProcThread::Create(10, [] {
    // The refresh is neither full nor does it replay a resumed selection.
    if (KorKernel && KorKernel->VMHomeScreen())
      KorKernel->VMHomeScreen()->RefreshContents(false, false);
  });
}

// A click is dropped while the kernel is changing exercise. With no exercise in the selection,
// excIntvalId is passed to SetMode instead.
void tVMHomeScreen::DoBeginClick(tSender /*aSender*/)
{
  if (!KorKernel || KorKernel->IsChangingExercise())
    return;
  // This reads the list's own selected exercise, not GetSelectedExercise.
  tExerciseID ex = fTrainingModeList.GetSelectedExerciseID();
  if (ex == tExerciseID::excNone)
    ex = tExerciseID::excIntvalId;
  KorKernel->SetMode(Ord(ex), true, true);
}
