// The training-mode list of the home screen: its entries, how they are built from the login
// user's course mode, and which entry is selected after a rebuild.
#include "screens/home/uVMHomeScreen.h"

#include "courses/uCourseCache.h"
#include "courses/uStandardCourses.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "users/uClasses.h"
#include "users/uCourseStates.h"
#include "users/uLogin.h"

#include <QFileInfo>

namespace {

// Indexes the table by the enum's ordinal, so the names must stay in the enum's order. It is used
// only in warning texts.
QString SourceName(tExSetupSource aSource)
{
  static const char* const cNames[] = {"ceNotSet", "ceCustomized", "ceCourse"};
  return QString::fromLatin1(cNames[Ord(aSource)]);
}

// Includes every id from excChordId to excMelodyImit, so it relies on those ids being contiguous.
tExerciseSet AllExercises()
{
  tExerciseSet all;
  for (int k = Ord(tExerciseID::excChordId); k <= Ord(tExerciseID::excMelodyImit); ++k)
    all.Include(tExerciseID(k));
  return all;
}

}  // namespace

// Returns nullptr when there is no user list or no login user. Otherwise it points into the login
// user's own object.
tCourseMode* LoginUserCourseMode()
{
  tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
  return user ? &user->CourseMode() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// tTrainingModeItem

tTrainingModeItem::tTrainingModeItem(tExSetupSource aExSetupSource, int aCourseModeIndex, tCourseType aCourseType,
                                     tCourseHeader* aCourseHeader, bool aIsValid)
    : fCourseHeader(aCourseHeader), fEnabled(aExSetupSource != tExSetupSource::ceCourse || (aCourseHeader && aIsValid)),
      fExSetupSource(aExSetupSource), fCourseType(aCourseType), fCourseModeIndex(aCourseModeIndex)
{}

// For example, a disabled course entry with aExtended gives its type name + " disabled Attach:0".
// An unsupported source gives only the warning and an empty base before the "Attach" part.
QString tTrainingModeItem::GetDebugTypeStr(bool aExtended) const
{
  QString result;
  switch (fExSetupSource) {
    case tExSetupSource::ceCustomized: result = QStringLiteral("Custom"); break;
    case tExSetupSource::ceCourse:
      result = CourseTypeToStr(fCourseType);
      if (aExtended && !fEnabled)
        result += QStringLiteral(" disabled");
      break;
    default:
      kvWarnInternal(
          OSFormat(QStringLiteral("tTrainingModeItem.GetDebugTypeStr: unsupported value of ExSetupSource:%s"),
                   {SourceName(fExSetupSource)}));
  }
  if (aExtended)
    result = OSFormat(QStringLiteral("%s Attach:%d"), {result, Ord(AttachedFunctionType)});
  return result;
}

bool tTrainingModeItem::HasAssetText(tCourseAssetStrIndex aAssetText) const
{
  if (fExSetupSource != tExSetupSource::ceCourse || !fCourseHeader)
    return false;
  if (fCourseType == tCourseType::ctPersonalAssigned || fCourseType == tCourseType::ctUserAssigned ||
      fCourseType == tCourseType::ctClassAssigned)
    return false;
  return fCourseHeader->HasAssetText(aAssetText);
}

// The customised entry has a fixed text. A course's description has its line breaks turned into BR
// tags, and it is blanked when it equals string 6147. Without a description, the sub-title stands
// in.
QString tTrainingModeItem::Description() const
{
  switch (fExSetupSource) {
    case tExSetupSource::ceCustomized: return gProgStr[5274];
    case tExSetupSource::ceCourse:
      if (fCourseHeader && !fCourseHeader->fDescription.isEmpty()) {
        const QString text = tHtml::LinebreaksToBR(fCourseHeader->fDescription);
        return text == gProgStr[6147] ? QString() : text;
      }
      return fTitleSub;
    default:
      kvWarnInternal(OSFormat(QStringLiteral("tTrainingModeItem.GetDescription: unsupported value of ExSetupSource:%s"),
                              {SourceName(fExSetupSource)}));
      return {};
  }
}

// A mismatch between being a course and having a header is only warned about. The steps then
// follow the header alone: none gives activity only, organised by exercise gives both, anything
// else gives lesson only.
tLessonSelectionSteps tTrainingModeItem::LessonOrganizing() const
{
  const bool isCourse = fExSetupSource == tExSetupSource::ceCourse;
  if (isCourse != (fCourseHeader != nullptr))
    kvWarnInternal(QStringLiteral("tTrainingModeItem.GetLessonOrganizing"));
  tLessonSelectionSteps steps;
  if (!fCourseHeader)
    steps.Include(tLessonSelectionStep::lsActivity);
  else if (fCourseHeader->fOrganizeType == tOrganizeType::ttOrganizeByExercise)
    steps.Include(tLessonSelectionStep::lsActivity).Include(tLessonSelectionStep::lsLesson);
  else
    steps.Include(tLessonSelectionStep::lsLesson);
  return steps;
}

// A course enables an exercise only when its first module header has at least one lesson. For
// example, an exercise with a single empty module stays off.
tExerciseSet tTrainingModeItem::EnabledExercises() const
{
  if (!fEnabled)
    return {};
  switch (fExSetupSource) {
    case tExSetupSource::ceCustomized: return AllExercises();
    case tExSetupSource::ceCourse: {
      tExerciseSet result;
      if (!LessonOrganizing().Contains(tLessonSelectionStep::lsActivity) || !fCourseHeader)
        return result;
      for (int k = Ord(tExerciseID::excChordId); k <= Ord(tExerciseID::excMelodyImit); ++k) {
        const auto& modules = fCourseHeader->fModuleHeaders[tExerciseID(k)];
        if (!modules.empty() && modules.front().LessonCount > 0)
          result.Include(tExerciseID(k));
      }
      return result;
    }
    default:
      kvWarnInternal(
          OSFormat(QStringLiteral("tTrainingModeItem.GetEnabledExercises: unsupported value of ExSetupSource:%s"),
                   {SourceName(fExSetupSource)}));
      return AllExercises();
  }
}

// The header's own category wins unless it is ccNotSet. After that, the customised source is
// checked, and last the category is derived from the course type.
tCourseCategory tTrainingModeItem::CourseCategory() const
{
  if (fCourseHeader && fCourseHeader->GetCourseCategory() != tCourseCategory::ccNotSet)
    return fCourseHeader->GetCourseCategory();
  if (fExSetupSource == tExSetupSource::ceCustomized)
    return tCourseCategory::ccCustomized;
  return CourseTypeToCategory(fCourseType);
}

bool tTrainingModeItem::IsStandardCourse() const
{
  return IsStandardCourseCategory(CourseCategory());
}

// A null result is not remembered, so the cache is asked again on each call until a course is had.
tCourse* tTrainingModeItem::FullCourse()
{
  kvAssert(fExSetupSource != tExSetupSource::ceCustomized, QStringLiteral("_ERR_tTrainingModeItem.GetFullCourse"));
  // A course that could not be had is asked for again next time.
  if (!fFullCourse && fCourseHeader && LessonOrganizing().Contains(tLessonSelectionStep::lsLesson))
    fFullCourse = gCourseCache.GetCourseWarnNewer(fCourseHeader->fFilePath, CourseCategory(), true);
  return fFullCourse;
}

// ---------------------------------------------------------------------------------------------
// tTrainingModeList

void tTrainingModeList::SetSelectedIndex(int aValue)
{
  // Any explicit selection drops the resume flag.
  fSelectedIndex = aValue;
  fResumeSelectedActivity = false;
}

void tTrainingModeList::SetSelectedActivityInitial(int aValue)
{
  fSelectedIndex = aValue;
  fResumeSelectedActivity = true;
}

tTrainingModeItem* tTrainingModeList::SelectedItem() const
{
  if (fSelectedIndex < 0 || fSelectedIndex >= Count()) {
    kvWarnInternal(OSFormat(QStringLiteral("tTrainingModeList.GetSelectedItem: SelectedIndex:%d Count:%d"),
                            {fSelectedIndex, Count()}));
    return nullptr;
  }
  return fItems[size_t(fSelectedIndex)].get();
}

// The loop does not stop at a match, so the last entry with that index wins. If nothing matches
// and the index is out of range, entry 0 is selected without the resume flag.
void tTrainingModeList::SelectFromCourseMode(int aCourseModeIndex)
{
  if (aCourseModeIndex < 0) {
    kvWarnInternal(QStringLiteral("tTrainingModeList.SelectFromCourseMode: aCourseModeIndex < 0"));
    return;
  }
  for (int i = 0; i < Count(); ++i)
    if (fItems[size_t(i)]->CourseModeIndex() == aCourseModeIndex)
      SetSelectedActivityInitial(i);
  if (Count() > 0 && (fSelectedIndex < 0 || fSelectedIndex >= Count()))
    SetSelectedIndex(0);
}

// Any failure is reported with the title of the course state being processed, and is not passed
// on.
void tTrainingModeList::UpdateFromUserMode(tCourseMode* aCourseMode, bool aFullUpdate)
{
  int current = -1;
  try {
    // 1.-3. What survives: only the standard courses of a plain refresh of the same course mode.
    fResumeSelectedActivity = false;
    fSelectedIndex = -1;
    int start = 0;
    // Entries are kept only for a plain refresh of the same course mode. In that case the loop
    // below skips the first tStandardCourses::Count() course states instead of rebuilding them.
    if (!fItems.empty()) {
      if (aFullUpdate || aCourseMode != fLastUpdatedUserMode) {
        fItems.clear();
      } else {
        start = tStandardCourses::Count();
        // Walks backwards so that each erase shifts only entries already visited.
        for (int i = Count() - 1; i >= 0; --i) {
          const tTrainingModeItem& item = *fItems[size_t(i)];
          if (!(item.ExSetupSource() == tExSetupSource::ceCourse && item.IsStandardCourse()))
            fItems.erase(fItems.begin() + i);
        }
      }
    }
    // Stored even when null, so the next call with a real course mode counts as a change and
    // rebuilds everything.
    fLastUpdatedUserMode = aCourseMode;
    if (!aCourseMode)
      return;

    // 4. One entry per course state that is shown.
    bool newer = false;
    for (int i = start; i < aCourseMode->Count(); ++i) {
      current = i;
      tCourseState& state = *aCourseMode->Items(i);
      tLessonVersion version = tLessonVersion::lvNotSet;
      // lvFuture marks a course file from a newer program; these are collected into one alert at
      // the end.
      tCourseHeader* header = gCourseCache.GetCourseHeader(state.Path(), state.CourseCategory(), version);
      const bool isNewer = version == tLessonVersion::lvFuture;
      newer = newer || isNewer;

      // A new course state gets the new-assignments function; a user-assigned course replaces it
      // with the clear-course function below.
      auto attach = state.StateStatus() == tCourseStateStatus::cssIsNew ? tTrainingModeAttachedType::atNewAssignments
                                                                        : tTrainingModeAttachedType::atNone;
      QString format = QStringLiteral("%s");
      bool add = false;
      bool subFromHeader = false;
      bool titled = false;
      // A standard course's path names its container and language: the container is the file.
      const QString fileName = QFileInfo(state.Path().section(QStringLiteral("::"), 0, 0)).fileName();
      const auto quoted = [](const QString& aText) { return QStringLiteral("\"%1\"").arg(aText); };

      // Personal and user-assigned courses always get an entry. A class-assigned one gets an entry
      // only when its class is known, and a standard course only when Visible is tsbTrue.
      switch (state.CourseType()) {
        case tCourseType::ctPersonalAssigned:
          format = gProgStr.LineWithoutColon(6384);
          subFromHeader = true;
          add = true;
          break;
        case tCourseType::ctUserAssigned:
          attach = tTrainingModeAttachedType::atClearCourse;
          add = true;
          if (header && !IsStandardCourseCategory(header->GetCourseCategory())) {
            // The course title goes into the quotes below, in one formatting step.
            format = OSFormat(gProgStr[5262], {quoted(header->GetTitle())});
            titled = true;
          } else {
            format = OSFormat(gProgStr[5262], {quoted(fileName)});
            subFromHeader = true;
          }
          break;
        case tCourseType::ctClassAssigned: {
          const auto* classState = dynamic_cast<const tCourseStateClassAssigned*>(&state);
          const tClassInfo* info = classState ? gClasses.GetClass(classState->ClassID()) : nullptr;
          if (info) {
            format = OSFormat(gProgStr[7082], {info->Name()});
            subFromHeader = true;
            add = true;
          }
          break;
        }
        default:
          if (state.IsStandardCourse()) {
            add = state.Visible() == tTriStateBoolean::tsbTrue;
            // A standard course whose header did not load: 5260 for the standard course, 5261
            // for every edition (the editions 2 to 9 included, which would else show "%s").
            if (add && !header)
              format = gProgStr[state.CourseType() == tCourseType::ctStandard ? 5260 : 5261];
          } else {
            kvWarnInternal(OSFormat(QStringLiteral("tTrainingModeList.UpdateFromUserMode: CourseType:%s not supported"),
                                    {CourseTypeToStr(state.CourseType())}));
          }
      }
      if (!add)
        continue;

      // The course-mode index i ties the entry back to its state, which SelectFromCourseMode
      // relies on.
      auto item =
          std::make_unique<tTrainingModeItem>(tExSetupSource::ceCourse, i, state.CourseType(), header, state.IsValid());
      item->AttachedFunctionType = attach;
      // 5. The title: the header's title in the format, unless the title came in already or the
      // header's title goes below.
      if (header && !subFromHeader && !titled)
        item->SetTitle(OSFormat(format, {header->GetTitle()}));
      else
        item->SetTitle(format);
      // 6. The line below.
      if (subFromHeader) {
        // Without a header, the line below names the file when it is from a newer program, and
        // shows the full path otherwise.
        if (header)
          item->SetTitleSub(header->GetTitle());
        else if (isNewer)
          item->SetTitleSub(OSFormat(gProgStr[5017], {fileName}));
        else
          item->SetTitleSub(OSFormat(gProgStr[7050], {state.Path()}));
      }
      Append(std::move(item));
    }
    // Reset here, so a failure in the steps below is not blamed on the last course.
    current = -1;

    // 5. The course mode's selected course.
    if (aCourseMode->ExSetupSource() == tExSetupSource::ceCourse) {
      // A selected course without a header falls back to entry 0.
      SelectFromCourseMode(aCourseMode->SelectedCourseIndex());
      if (fSelectedIndex >= 0 && fSelectedIndex < Count() && !fItems[size_t(fSelectedIndex)]->CourseHeader())
        SetSelectedIndex(0);
    }
    // 6. The customised exercises.
    if (aCourseMode->CustomIsVisible() == tTriStateBoolean::tsbTrue) {
      // The customised entry has no course-mode index (-1) and always comes last. It takes the
      // selection, with the resume flag, when the course mode's source is customised.
      auto item =
          std::make_unique<tTrainingModeItem>(tExSetupSource::ceCustomized, -1, tCourseType::ctStandard, nullptr, true);
      item->SetTitle(gProgStr[5264]);
      Append(std::move(item));
      if (aCourseMode->ExSetupSource() == tExSetupSource::ceCustomized)
        SetSelectedActivityInitial(Count() - 1);
    }
    // 7. Else the first entry that can be chosen.
    if (fSelectedIndex < 0)
      for (int i = 0; i < Count(); ++i)
        if (fItems[size_t(i)]->Enabled()) {
          // When no entry is enabled, the index stays -1, and SelectedItem will warn and return
          // nullptr.
          SetSelectedIndex(i);
          break;
        }
    // 8. One alert for all files of a newer program.
    if (newer)
      OSShowMessageHint(tOSMessageType::omtAlert, gProgStr[5018], QString());
  } catch (const std::exception& e) {
    // Fetching the title has its own try block, so a failure there cannot replace the original
    // report.
    QString title;
    try {
      if (aCourseMode && current >= 0 && current < aCourseMode->Count())
        title = aCourseMode->Items(current)->Title();
    } catch (const std::exception&) {
    }
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("tTrainingModeList.UpdateFromUserMode: CourseTitle:%s"), {title}), e);
  }
}

// With an activity step, the result is the course mode's current exercise. Otherwise it is the
// exercise of the login user's selected lesson in the course's mixed list. A cached course
// structure is used when there is one; otherwise a temporary one lives in own until return.
tExerciseID tTrainingModeList::GetSelectedExerciseID()
{
  tTrainingModeItem* item = SelectedItem();
  if (!item) {
    kvWarnInternal(QStringLiteral("tTrainingModeList.GetSelectedExerciseID: SelectedItem not assigned"));
    return tExerciseID::excNone;
  }
  tCourseMode* mode = LoginUserCourseMode();
  if (item->LessonOrganizing().Contains(tLessonSelectionStep::lsActivity))
    return mode ? mode->CurrentExerciseID() : tExerciseID::excNone;
  // A course organised as one mixed list: the kind of the selected lesson.
  tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
  tCourse* course = item->FullCourse();
  if (user && course) {
    std::unique_ptr<tCourseStructure> own;
    const tCourseStructure* structure = gCourseCache.FindCourseStructure(course);
    if (!structure) {
      own = tCourseCache::MakeCourseStructure(*course);
      structure = own.get();
    }
    int32_t module = -1;
    int32_t lesson = -1;
    // The module and lesson indexes refer to the excNone module list, which is the same list the
    // structure describes.
    if (user->GetSelectedLesson(structure, tExerciseID::excNone, module, lesson))
      return course->GetModuleList(tExerciseID::excNone).Items(module)->Items(lesson)->GetExerciseID();
  }
  kvWarnInternal(QStringLiteral("tTrainingModeList.GetSelectedExerciseID: SelectedLesson not assigned"));
  return tExerciseID::excNone;
}

// Resuming needs the flag set at selection time, the user's resume preference, and a run that is
// not the first after an upgrade.
bool tTrainingModeList::ResumeSelectedActivity() const
{
  tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
  return user && fResumeSelectedActivity && user->Preferences().GetOption(tUserSettingBoolean::usbResumeTrainingMode) &&
         !user->FirstRunAfterUpgrade();
}
