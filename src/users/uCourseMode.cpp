/*
 * Decides which source supplies the next exercise's setup: none, the user's customised exercise,
 * or a lesson of the selected course. That choice is kept twice, once for the current selection
 * and once for the saved state. SetModuleAndLessonModeStateType maps each selection occasion to
 * one of those two copies. SetExSetupSourceCommon then changes only that copy and reports whether
 * anything changed. Standard courses are listed, picked and matched only through the installed
 * tCourseServices, and their visibility round-trips through a "Custom=1;id=0" string that keeps
 * items it cannot match.
 */
#include "users/uCourseMode.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QStringList>

// Indexed by enumerator order, so each name's position must follow tExerciseID's declaration.
const tEnumArray<tExerciseID, const char*> cExerciseXmlNames = {
    "Mixed",   "ChordId",    "IntvalId",  "IntvalComp", "RhythmImit", "RhythmRead", "RhythmCorr", "ChordInv",
    "ScaleId", "MelodyDict", "ChordProg", "RhythmDict", "IntvalSing", "MelodyRead", "MelodyImit"};
const tEnumArray<tExSetupSource, const char*> cExSetupSourceXmlNames = {"NotSet", "Customized", "Course"};

namespace {

// For diagnostics: a value outside the enum prints as its ordinal instead of indexing past the
// table.
QString SourceName(tExSetupSource aSource)
{
  return EnumInRange<tExSetupSource>(Ord(aSource)) ? QString::fromLatin1(cExSetupSourceXmlNames[aSource])
                                                   : QString::number(Ord(aSource));
}

QString ExerciseName(tExerciseID aExerciseID)
{
  return EnumInRange<tExerciseID>(Ord(aExerciseID)) ? QString::fromLatin1(cExerciseXmlNames[aExerciseID])
                                                    : QString::number(Ord(aExerciseID));
}

}  // namespace

// Intro, Begin and Reset work on the saved progress; NotSet, Select and Setup work on the
// selection being looked at.
tExerciseStateType SetModuleAndLessonModeStateType(tSetModuleAndLessonMode aMode)
{
  switch (aMode) {
    case tSetModuleAndLessonMode::smmIntro:
    case tSetModuleAndLessonMode::smmBegin:
    case tSetModuleAndLessonMode::smmReset: return tExerciseStateType::estSaveState;
    default: return tExerciseStateType::estCurrent;
  }
}

tCourseMode::tCourseMode() = default;

void tCourseMode::SetExSetupSource(tExSetupSource aValue)
{
  fExSetupSource[tExerciseStateType::estCurrent] = aValue;
  fExSetupSource[tExerciseStateType::estSaveState] = aValue;
}

void tCourseMode::SetCustomExerciseID(tExerciseID aValue)
{
  fCustomExerciseID[tExerciseStateType::estCurrent] = aValue;
  fCustomExerciseID[tExerciseStateType::estSaveState] = aValue;
}

// Reads only the estCurrent source; a course source takes the selected course's exercise, not
// fCustomExerciseID, and gives excNone when no course is selected.
tExerciseID tCourseMode::CurrentExerciseID() const
{
  switch (ExSetupSource()) {
    case tExSetupSource::ceNotSet: return tExerciseID::excNone;
    case tExSetupSource::ceCustomized: return fCustomExerciseID[tExerciseStateType::estCurrent];
    case tExSetupSource::ceCourse:
      return fSelectedCourse ? fSelectedCourse->CourseSelected().ExerciseID() : tExerciseID::excNone;
  }
  // Reached only for a value outside the three enumerators, since each case returns.
  kvWarnInternal(OSFormat(QStringLiteral("tCourseMode.GetExerciseID: unsupported value of ExSetupSource:%s"),
                          {SourceName(ExSetupSource())}));
  return tExerciseID::excNone;
}

// With no source the value is dropped, a customised source changes only the estCurrent copy, and a
// course source passes it to the selected course if there is one.
void tCourseMode::SetCurrentExerciseID(tExerciseID aValue)
{
  switch (ExSetupSource()) {
    case tExSetupSource::ceNotSet: return;
    case tExSetupSource::ceCustomized: fCustomExerciseID[tExerciseStateType::estCurrent] = aValue; return;
    case tExSetupSource::ceCourse:
      if (fSelectedCourse)
        fSelectedCourse->CourseSelected().SetExerciseID(aValue);
      return;
  }
  kvWarnInternal(OSFormat(QStringLiteral("tCourseMode.SetExerciseID: unsupported value of ExSetupSource:%s"),
                          {SourceName(ExSetupSource())}));
}

bool tCourseMode::SetExSetupSourceNotSet(tSetModuleAndLessonMode aMode)
{
  return SetExSetupSourceCommon(aMode, tExSetupSource::ceNotSet, tExerciseID::excNone, -1, -1, false);
}

bool tCourseMode::SetExSetupSourceCustomized(tSetModuleAndLessonMode aMode, tExerciseID aExerciseID)
{
  return SetExSetupSourceCommon(aMode, tExSetupSource::ceCustomized, aExerciseID, -1, -1, false);
}

bool tCourseMode::SetExSetupSourceCourse(tSetModuleAndLessonMode aMode, tExerciseID aExerciseID, int32_t aModule,
                                         int32_t aLesson, bool aForceToEXnone)
{
  return SetExSetupSourceCommon(aMode, tExSetupSource::ceCourse, aExerciseID, aModule, aLesson, aForceToEXnone);
}

// Example: smmBegin maps to estSaveState; if the saved source is already ceCourse, the saved
// module and lesson are already 2/3 with 2/3 passed, the exercise matches and the saved course ID
// equals the current one, nothing is written and the result is false.
bool tCourseMode::SetExSetupSourceCommon(tSetModuleAndLessonMode aMode, tExSetupSource aSource, tExerciseID aExerciseID,
                                         int32_t aModule, int32_t aLesson, bool aForceToEXnone)
{
  const tExerciseStateType type = SetModuleAndLessonModeStateType(aMode);
  bool result = false;
  const tExSetupSource oldSource = fExSetupSource[type];
  if (oldSource != aSource) {
    fExSetupSource[type] = aSource;
    result = true;
  }
  switch (aSource) {
    case tExSetupSource::ceNotSet: return result;
    case tExSetupSource::ceCustomized:
      // excNone is not a customised exercise: it warns and keeps the stored one, but a source
      // change made above still counts.
      if (aExerciseID == tExerciseID::excNone) {
        kvWarnInternal(OSFormat(QStringLiteral("tCourseMode.SetExSetupSourceCommon: not supported ExSetupSource:%s "
                                               "ExerciseId:%s"),
                                {SourceName(aSource), ExerciseName(aExerciseID)}));
      } else if (aExerciseID != fCustomExerciseID[type]) {
        fCustomExerciseID[type] = aExerciseID;
        result = true;
      }
      return result;
    case tExSetupSource::ceCourse: {
      if (!fSelectedCourse) {
        kvWarnInternal(QStringLiteral("tCourseMode.SetExSetupSourceCommon: no course selected"));
        return result;
      }
      const tExerciseID currentExercise = fSelectedCourse->GetExerciseID();
      int32_t oldModule = 0;
      int32_t oldLesson = 0;
      fSelectedCourse->GetModuleAndLesson(type, oldModule, oldLesson);
      // Forcing means the course must end on excNone, so only a non-none current exercise differs;
      // otherwise any mismatch with aExerciseID does.
      const bool exerciseDiffers =
          aForceToEXnone ? currentExercise != tExerciseID::excNone : currentExercise != aExerciseID;
      if (aModule != oldModule || aLesson != oldLesson || exerciseDiffers) {
        // An unexpected mismatch is logged with new and (old) values, and module and lesson are
        // still applied.
        if (!aForceToEXnone && currentExercise != aExerciseID)
          kvWarnInternal(
              OSFormat(QStringLiteral("tCourseMode.SetExSetupSourceCommon: Exercise not same "
                                      "ExSetupSource:%s (%s) ExerciseID:%s (%s) Module:%d (%d) "
                                      "Lesson:%d (%d) ForceToEXnone:%d"),
                       {SourceName(aSource), SourceName(oldSource), ExerciseName(aExerciseID),
                        ExerciseName(currentExercise), aModule, oldModule, aLesson, oldLesson, int(aForceToEXnone)}));
        fSelectedCourse->SetModuleAndLesson(type, aModule, aLesson, aForceToEXnone);
        result = true;
      }
      // A saved-state selection also copies the current selected course ID, so saved progress
      // refers to the course now selected.
      if (type == tExerciseStateType::estSaveState) {
        const uint64_t current = GetSelectedCourseID(tExerciseStateType::estCurrent);
        if (GetSelectedCourseID(tExerciseStateType::estSaveState) != current) {
          SetSelectedCourseID(tExerciseStateType::estSaveState, current);
          result = true;
        }
      }
      return result;
    }
  }
  kvWarnInternal(OSFormat(QStringLiteral("tCourseMode.SetExSetupSourceCommon: unsupported ExSetupSource:%s"),
                          {SourceName(aSource)}));
  return false;
}

// Without services or registered standard courses the selected course stays as it was.
void tCourseMode::ClearCourse()
{
  SetExSetupSource(tExSetupSource::ceCustomized);
  tCourseServices* services = CourseServices();
  if (services && services->StandardCount() > 0)
    SetSelectedCourse(services->StandardCourseType(0));
}

void tCourseMode::SetUserAssignedCourse(const QString& aCoursePath)
{
  if (aCoursePath.isEmpty()) {
    ClearCourse();
    return;
  }
  tCourseServices* services = CourseServices();
  // A path the services do not call standard, or any path when none are installed, becomes the
  // user-assigned course, created on first use. A standard path keeps the selected course and only
  // switches the source.
  if (!(services && services->GetIsStandardCourse(aCoursePath))) {
    if (!fCourseUserAssigned)
      Add(tCourseState::CreateType(tCourseType::ctUserAssigned));
    fSelectedCourse = fCourseUserAssigned;
    gAssignments.CreateSingleInstance(tAssignmentTypeID::User(), aCoursePath,
                                      QStringLiteral("tCourseMode.SetUserAssignedCourse"));
  }
  SetExSetupSource(tExSetupSource::ceCourse);
}

// Example: customised visible, A visible, B not set and kept tail "X=1" give
// "Custom=1;A=1;B=0;X=1"; not-set is written as 0.
QString tCourseMode::VisibleCoursesXML() const
{
  QString text = OSFormat(QStringLiteral("%s=%d"),
                          {QStringLiteral("Custom"), fCustomizedIsVisible == tTriStateBoolean::tsbTrue ? 1 : 0});
  tCourseServices* services = CourseServices();
  for (const auto& state : fItems)
    if (state->IsStandardCourse() && services)
      text += OSFormat(QStringLiteral(";%s=%d"), {services->GetXmlId(state->CourseType()),
                                                  state->Visible() == tTriStateBoolean::tsbTrue ? 1 : 0});
  if (!fUnknownVisibleCoursesXML.isEmpty())
    text += u';' + fUnknownVisibleCoursesXML;
  return text;
}

void tCourseMode::SetVisibleCoursesXML(const QString& aValue)
{
  fUnknownVisibleCoursesXML.clear();
  if (aValue.isEmpty())
    return;
  const QStringList items = aValue.split(u';');
  tCourseServices* services = CourseServices();
  QStringList unknown;
  for (int i = 0; i < items.size(); ++i) {
    const QString& item = items[i];
    // Empty items after the first (";;" or a trailing ";") are skipped; the first is always the
    // customised flag.
    if (item.isEmpty() && i > 0)
      continue;
    const qsizetype eq = item.indexOf(u'=');
    const QString name = eq < 0 ? QString() : item.left(eq);
    // Only the character after '=' counts, so "1" and "10" mean visible and anything else hidden;
    // an item without '=' has an empty name.
    const QString value = eq < 0 ? item.left(1) : item.mid(eq + 1, 1);
    const tTriStateBoolean visible = value == u"1" ? tTriStateBoolean::tsbTrue : tTriStateBoolean::tsbFalse;
    if (i == 0) {
      fCustomizedIsVisible = visible;
      if (name != u"Custom")
        kvWarnInternal(QStringLiteral("tCourseMode.SetVisibleCoursesXML: expected customized as first element"));
      continue;
    }
    tCourseType type = tCourseType::ctStandard;
    tCourseState* state = nullptr;
    if (services && services->GetCourseTypeFromXmlId(name, type))
      state = GetItemByCourseType(type);
    // Unknown ids, or types with no state here, are kept verbatim so VisibleCoursesXML writes them
    // back.
    if (!state) {
      unknown << item;
      continue;
    }
    // services is non-null here because state is only looked up through it; a never-visible course
    // stays hidden whatever the string says.
    state->SetVisible(services->GetVisibility(type) == tDefaultVisibility::dfvNever ? tTriStateBoolean::tsbFalse
                                                                                    : visible);
  }
  fUnknownVisibleCoursesXML = unknown.join(u';');
}

// Lists standard states in fItems order, skipping never-visible ones; the -1 customised entry
// always comes last.
void tCourseMode::ListVisible(tTextIntList& aStrList, bool aPaths) const
{
  tCourseServices* services = CourseServices();
  for (const auto& state : fItems)
    if (state->IsStandardCourse() && services &&
        services->GetVisibility(state->CourseType()) != tDefaultVisibility::dfvNever)
      aStrList.emplace_back(aPaths ? state->Path() : state->TitleWithLanguage(), Ord(state->CourseType()));
  aStrList.emplace_back(gProgStr.Lines(5264), -1);
}

void tCourseMode::VisibleCoursesList(tTextIntList& aStrList) const
{
  ListVisible(aStrList, false);
}

void tCourseMode::VisibleCoursesPathList(tTextIntList& aStrList) const
{
  ListVisible(aStrList, true);
}

// Not-set marks what VisibleCoursesUpdateNotSet later fills from the defaults.
void tCourseMode::VisibleCoursesReset()
{
  fCustomizedIsVisible = tTriStateBoolean::tsbNotSet;
  for (const auto& state : fItems)
    if (state->IsStandardCourse())
      state->SetVisible(tTriStateBoolean::tsbNotSet);
}

// Only not-set values change, so the user's choices survive; the customised flag becomes visible
// even without services.
void tCourseMode::VisibleCoursesUpdateNotSet(const QString& aLanguage)
{
  if (fCustomizedIsVisible == tTriStateBoolean::tsbNotSet)
    fCustomizedIsVisible = tTriStateBoolean::tsbTrue;
  tCourseServices* services = CourseServices();
  if (!services)
    return;
  for (const auto& state : fItems)
    if (state->IsStandardCourse() && state->Visible() == tTriStateBoolean::tsbNotSet)
      state->SetVisible(services->GetIsVisible(state->CourseType(), aLanguage));
}

// Matching is by substring: before "A;B", after "A;B;C" turns a language-matched C visible, while
// A keeps its setting.
void tCourseMode::UpdateAvailableCourses(const QString& aXmlCourseListBefore, const QString& aXmlCourseListAfter)
{
  tCourseServices* services = CourseServices();
  if (!services)
    return;
  for (const auto& state : fItems) {
    if (!state->IsStandardCourse() ||
        services->GetVisibility(state->CourseType()) != tDefaultVisibility::dfvLanguageMatch)
      continue;
    const QString id = services->GetXmlId(state->CourseType());
    // An empty id is skipped because every string contains it.
    if (!id.isEmpty() && aXmlCourseListAfter.contains(id) && !aXmlCourseListBefore.contains(id))
      state->SetVisible(tTriStateBoolean::tsbTrue);
  }
}
