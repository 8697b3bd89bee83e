/*
 * Keeps where the user stands in each course he can train in. A base state holds a course type and
 * a lesson selection (tCourseSelected). The standard kind finds its path through the course
 * services. The assigned kinds send path, workbook ID and selection to one entry of gAssignments,
 * chosen by their type ID and an index. CreateType picks the kind for a course type. The list owns
 * the states and keeps them sorted by state type, then by visible index or class ID. It tracks the
 * selected state and raw pointers to the user and personal states, and TakeOut clears those
 * pointers when a state leaves. UpdateFromAssignment rebuilds the assigned states of one type ID
 * so that there is one per assignment, in the assignments' order.
 */
#include "users/uCourseStates.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "users/uClasses.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Used by the standard state's SetWorkbookID, which only warns; its GetWorkbookID returns 0 in
// every case.
const QString cStandardCannotSetWorkbook =
    QStringLiteral("tCourseStateStandard.SetWorkbookID: WorkbookID for standard course cannot be set");

}  // namespace

// ---------------------------------------------------------------------------------------------
// tCourseState

tCourseState::tCourseState(tCourseType aCourseType)
    : fCourseType(aCourseType), fCourseSelected(std::make_unique<tCourseSelected>())
{}

std::unique_ptr<tCourseState> tCourseState::CreateType(tCourseType aCourseType)
{
  // Passes the None() type ID, which the standard and user kinds ignore; a personal or class state
  // made this way takes the username or class ID that None() carries.
  return CreateType(aCourseType, tAssignmentTypeID::None());
}

std::unique_ptr<tCourseState> tCourseState::CreateType(tCourseType aCourseType,
                                                       const tAssignmentTypeID& aAssignmentTypeID)
{
  // For the assigned types, the kind comes from the course type alone; the type ID only supplies
  // the username or class ID. Every other type must fall in a standard category.
  switch (aCourseType) {
    case tCourseType::ctPersonalAssigned:
      return std::make_unique<tCourseStatePersonalAssigned>(aAssignmentTypeID.Username);
    case tCourseType::ctUserAssigned: return std::make_unique<tCourseStateUserAssigned>();
    case tCourseType::ctClassAssigned: return std::make_unique<tCourseStateClassAssigned>(aAssignmentTypeID.ClassID);
    default:
      if (IsStandardCourseCategory(CourseTypeToCategory(aCourseType)))
        return std::make_unique<tCourseStateStandard>(aCourseType);
      kvWarnInternal(QStringLiteral("tCourseState.CreateType: Not a Standard Course"));
      return nullptr;
  }
}

// The base version only warns and stores nothing. Only tCourseStateStandard overrides it, so
// SetVisible on an assigned state changes nothing and Visible() stays tsbTrue.
void tCourseState::SetIsVisible(tTriStateBoolean /*aValue*/)
{
  kvWarnInternal(QStringLiteral("tCourseState.SetIsVisible: Only standard courses can have their visibility changed"));
}

tModuleNLesson tCourseState::GetSelectedLesson() const
{
  // CourseSelected() is virtual: for an assigned state it resolves to the assignment's selection.
  // These base forwarders therefore work on this state's own fCourseSelected only for standard
  // states.
  return CourseSelected().SelectedLesson();
}

void tCourseState::SetSelectedLesson(tExerciseStateType aType, tModuleNLesson aValue)
{
  CourseSelected().SetSelectedLesson(aType, aValue);
}

void tCourseState::SetSelectedLesson(tModuleNLesson aValue)
{
  CourseSelected().SetSelectedLesson(aValue);
}

tExerciseID tCourseState::GetExerciseID() const
{
  return CourseSelected().ExerciseID();
}

void tCourseState::SetExerciseID(tExerciseID aValue)
{
  CourseSelected().SetExerciseID(aValue);
}

QString tCourseState::GetStateStr() const
{
  return CourseSelected().StateStr();
}

void tCourseState::SetStateStr(const QString& aValue)
{
  CourseSelected().SetStateStr(aValue);
}

tCourseSelected& tCourseState::GetCourseSelected() const
{
  // Made in the constructor, so it is never null here; assigned states use it only as a fallback
  // when they have no assignment.
  return *fCourseSelected;
}

void tCourseState::Assign(const tCourseState& aCourseState)
{
  fCourseType = aCourseState.fCourseType;
  // Copies the selection's contents into this state's current selection, which is the assignment's
  // for an assigned target. fCourseStateType, fCourseID, fStateStatus and fHasBeenSetFromXML are
  // not copied.
  CourseSelected().Assign(aCourseState.CourseSelected());
}

void tCourseState::Clear()
{
  CourseSelected().Clear();
}

bool tCourseState::IsSameCourseState(tCourseType aCourseType, const tAssignmentTypeID& /*aAssignmentTypeID*/) const
{
  // Matches on course type alone; the personal and class kinds add the username or class ID check.
  return fCourseType == aCourseType;
}

void tCourseState::GetModuleAndLesson(tExerciseID aExerciseID, int32_t& aModule, int32_t& aLesson) const
{
  const tCourseStructure* course = FullCourse();
  // A mixed-mode course ignores the exercise, and the excNone layout is used for the lookup and
  // for the counts below.
  if (course && course->OrganizeType == tOrganizeType::ttOrganizeMixedMode)
    aExerciseID = tExerciseID::excNone;
  // Reads the current selection for the exercise, then corrects it to the loaded course. Without a
  // loaded course, the counts are 0 and the result is -1, -1.
  CourseSelected().GetModuleAndLesson(tExerciseStateType::estCurrent, aExerciseID, aModule, aLesson);
  const int32_t count = course ? course->ModuleCount(aExerciseID) : 0;
  const auto lessons = [&](int32_t aIndex) { return course ? course->LessonCount(aExerciseID, aIndex) : 0; };
  // A module without lessons moves to the first module that has some. Example: modules 0..2 with
  // 0, 5 and 3 lessons and a stored module 0 give module 1. The move is written back into the
  // save-state selection, even from this const method.
  if (lessons(aModule) <= 0) {
    int32_t first = -1;
    for (int32_t i = 0; i < count && first < 0; ++i)
      if (lessons(i) > 0)
        first = i;
    if (first >= 0) {
      aModule = first;
      // The lesson written here is the one that was read, before the clamp below.
      CourseSelected().SetModuleAndLesson(tExerciseStateType::estSaveState, aExerciseID, aModule, aLesson);
    } else {
      // The course has no module with lessons.
      aModule = -1;
    }
  }
  // An out-of-range lesson resets to 0; for example, lesson 7 in a module of 5 lessons becomes 0.
  if (aModule == -1)
    aLesson = -1;
  else if (aLesson < 0 || aLesson >= lessons(aModule))
    aLesson = 0;
}

uint64_t tCourseState::CourseID() const
{
  // A standard state has workbook ID 0, so its CourseID is 0 until SetCourseID gives it one.
  return fCourseID != 0 ? fCourseID : WorkbookID();
}

const tCourseStructure* tCourseState::FullCourse() const
{
  // Looked up on each call from the current path and the category of fCourseType.
  return GetCourseStructure(Path(), CourseCategory());
}

QString tCourseState::Title() const
{
  const tCourseStructure* course = FullCourse();
  return course ? course->Title : QString();
}

QString tCourseState::TitleWithLanguage() const
{
  const QString title = Title();
  tCourseServices* services = CourseServices();
  if (!services)
    return title;
  // The language is compared whole and case-insensitively with the UI language. Only when it
  // differs is it cut at the first underscore after position 0. Example: "pt_BR" under an "en" UI
  // gives "Title (pt)".
  QString language = services->GetLanguageFromCoursePath(Path());
  if (language.isEmpty() || language.compare(gProgStr.Language(), Qt::CaseInsensitive) == 0)
    return title;
  const qsizetype underscore = language.indexOf(u'_', 1);
  if (underscore > 0)
    language.truncate(underscore);
  return OSFormat(QStringLiteral("%s (%s)"), {title, language});
}

QString tCourseState::GetCourseStateSaveState(bool aAsXmlState) const
{
  // Always reads the estSaveState entries, never the current ones.
  return aAsXmlState ? CourseSelected().GetStateStr(tExerciseStateType::estSaveState)
                     : CourseSelected().GetSelectedLessonStr(tExerciseStateType::estSaveState);
}

tModuleNLesson tCourseState::GetModuleAndLesson(tExerciseID aExerciseID) const
{
  tModuleNLesson result;
  GetModuleAndLesson(aExerciseID, result.Module, result.Lesson);
  return result;
}

void tCourseState::GetModuleAndLesson(tExerciseStateType aType, int32_t& aModule, int32_t& aLesson) const
{
  // Returns the stored pair for aType without the course corrections of the exercise-based
  // overload.
  const tModuleNLesson entry = CourseSelected().GetSelectedLesson(aType);
  aModule = entry.Module;
  aLesson = entry.Lesson;
}

void tCourseState::SetModuleAndLesson(tExerciseStateType aType, int32_t aModule, int32_t aLesson, bool aForceToEXnone)
{
  // Resets the exercise of both state types to excNone first; the pair itself is then stored for
  // aType only.
  if (aForceToEXnone) {
    CourseSelected().SetExerciseID(tExerciseStateType::estCurrent, tExerciseID::excNone);
    CourseSelected().SetExerciseID(tExerciseStateType::estSaveState, tExerciseID::excNone);
  }
  SetSelectedLesson(aType, tModuleNLesson{aModule, aLesson});
}

// ---------------------------------------------------------------------------------------------
// tCourseStateStandard

tCourseStateStandard::tCourseStateStandard(tCourseType aCourseType) : tCourseState(aCourseType)
{
  // The base constructor leaves cstNotSet; Sort groups the list by this value, so each kind's
  // constructor must set it.
  fCourseStateType = tCourseStateType::cstStandard;
}

QString tCourseStateStandard::GetCoursePath() const
{
  tCourseServices* services = CourseServices();
  // Resolved again on each call from the services' best match for the course type; empty without
  // services.
  return services ? services->GetCoursePathBestMatch(fCourseType) : QString();
}

void tCourseStateStandard::SetWorkbookID(uint64_t /*aValue*/)
{
  kvWarnInternal(cStandardCannotSetWorkbook);
}

void tCourseStateStandard::Assign(const tCourseState& aCourseState)
{
  tCourseState::Assign(aCourseState);
  // A non-standard source reports tsbTrue through the base GetIsVisible.
  fIsVisible = aCourseState.Visible();
}

// ---------------------------------------------------------------------------------------------
// tCourseStateAssigned and its kinds

tCourseStateAssigned::tCourseStateAssigned(tCourseType aCourseType) : tCourseState(aCourseType)
{
  // Only an intermediate value: each concrete kind's constructor overwrites it.
  fCourseStateType = tCourseStateType::cstAssigned;
}

tAssignmentTypeID tCourseStateAssigned::AssignmentTypeID() const
{
  // Built from the virtual hooks. The base hooks give atNone, -1 and "$", and the user kind
  // overrides only the assignment type.
  return tAssignmentTypeID::CreateGeneric(GetAssignmentType(), GetClassID(), GetUsername());
}

tAssignment* tCourseStateAssigned::Assignment() const
{
  const tAssignmentTypeID typeID = AssignmentTypeID();
  // Looked up on each call, so removing an assignment of this type ID shifts which entry the index
  // names.
  const int count = gAssignments.Count(typeID);
  if (count <= 0)
    return nullptr;
  // Clamps the mutable index into [0, count-1] as a side effect; for example, index 4 with 3
  // assignments becomes 2. With no assignments, it returns nullptr and leaves the index as it is.
  if (fAssignmentIndex > count - 1)
    fAssignmentIndex = count - 1;
  if (fAssignmentIndex < 0)
    fAssignmentIndex = 0;
  return gAssignments.GetAssignment(fAssignmentIndex, typeID);
}

int tCourseStateAssigned::SelectedAssignmentIndex() const
{
  // The assignment this state uses is expected to carry SelectedIngroup; when it does not, this
  // warns and sets it. The index returned is the one after the clamp in Assignment().
  if (tAssignment* a = Assignment(); a && !a->SelectedIngroup()) {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseStateAssigned.GetSelectedAssignmentIndex: error "
                                           "AssignmentIndex:%d SelectedIngroup:%d"),
                            {fAssignmentIndex, 0}));
    a->SetSelectedIngroup(true);
  }
  return fAssignmentIndex;
}

void tCourseStateAssigned::SetSelectedAssignmentIndex(int aValue)
{
  const int count = gAssignments.Count(AssignmentTypeID());
  // An out-of-range value only warns and leaves the index and the flags unchanged.
  if (aValue < 0 || aValue >= count) {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseStateAssigned.SetSelectedAssignmentIndex: error Index:%d Count:%d"),
                            {aValue, count}));
    return;
  }
  // Moves the SelectedIngroup flag from the old assignment to the new one, so the flag follows the
  // index.
  if (tAssignment* previous = Assignment())
    previous->SetSelectedIngroup(false);
  fAssignmentIndex = aValue;
  if (tAssignment* current = Assignment())
    current->SetSelectedIngroup(true);
}

QString tCourseStateAssigned::GetCoursePath() const
{
  // Each of these forwarders has a default when there is no assignment: an empty path, workbook ID
  // 0, not valid, an empty lesson, excNone or an empty state string.
  const tAssignment* a = Assignment();
  return a ? a->CoursePath() : QString();
}

uint64_t tCourseStateAssigned::GetWorkbookID() const
{
  const tAssignment* a = Assignment();
  return a ? a->WorkbookID() : 0;
}

void tCourseStateAssigned::SetWorkbookID(uint64_t aValue)
{
  if (tAssignment* a = Assignment())
    a->SetWorkbookID(aValue);
}

bool tCourseStateAssigned::GetIsValid() const
{
  const tAssignment* a = Assignment();
  return a && a->Valid();
}

tModuleNLesson tCourseStateAssigned::GetSelectedLesson() const
{
  const tAssignment* a = Assignment();
  return a ? a->CourseSelected().SelectedLesson() : tModuleNLesson{};
}

void tCourseStateAssigned::SetSelectedLesson(tExerciseStateType aType, tModuleNLesson aValue)
{
  // The setters do nothing without an assignment; nothing goes to the fallback selection.
  if (tAssignment* a = Assignment())
    a->CourseSelected().SetSelectedLesson(aType, aValue);
}

tExerciseID tCourseStateAssigned::GetExerciseID() const
{
  const tAssignment* a = Assignment();
  return a ? a->CourseSelected().ExerciseID() : tExerciseID::excNone;
}

void tCourseStateAssigned::SetExerciseID(tExerciseID aValue)
{
  if (tAssignment* a = Assignment())
    a->CourseSelected().SetExerciseID(aValue);
}

QString tCourseStateAssigned::GetStateStr() const
{
  const tAssignment* a = Assignment();
  return a ? a->CourseSelected().StateStr() : QString();
}

void tCourseStateAssigned::SetStateStr(const QString& aValue)
{
  tAssignment* a = Assignment();
  if (!a)
    return;
  bool success = false;
  // fHasBeenSetFromXML is set only when the assignment's selection accepts the string; nothing
  // here ever clears it.
  a->CourseSelected().SetStateStr(aValue, success);
  if (success)
    fHasBeenSetFromXML = true;
}

tCourseSelected& tCourseStateAssigned::GetCourseSelected() const
{
  tAssignment* a = Assignment();
  // Falls back to the own selection so that callers always get a reference; changes made there do
  // not reach any assignment.
  return a ? a->CourseSelected() : *fCourseSelected;
}

void tCourseStateAssigned::Assign(const tCourseState& aCourseState)
{
  tCourseState::Assign(aCourseState);
  const auto* source = dynamic_cast<const tCourseStateAssigned*>(&aCourseState);
  // Warns when the concrete kinds differ, but still copies the index from any assigned source.
  if (!source || typeid(*source) != typeid(*this))
    kvWarnInternal(QStringLiteral("tCourseStateAssigned.Assign: Cannot assign CourseStates of different types"));
  if (source)
    fAssignmentIndex = source->fAssignmentIndex;
}

void tCourseStateAssigned::Clear()
{
  // Clears only the assignment's selection; without an assignment, nothing is cleared.
  if (tAssignment* a = Assignment())
    a->CourseSelected().Clear();
}

bool tCourseStateAssigned::IsSameCourseState(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID) const
{
  // The user kind has no username or class ID, so for it the course type alone decides.
  return tCourseState::IsSameCourseState(aCourseType, aAssignmentTypeID);
}

void tCourseStateAssigned::GetModuleAndLesson(tExerciseID aExerciseID, int32_t& aModule, int32_t& aLesson) const
{
  // Without an assignment, the answer is -1, -1 and no course lookup is made.
  if (!Assignment()) {
    aModule = -1;
    aLesson = -1;
    return;
  }
  tCourseState::GetModuleAndLesson(aExerciseID, aModule, aLesson);
}

tCourseStatePersonalAssigned::tCourseStatePersonalAssigned(const QString& aUsername)
    : tCourseStateAssigned(tCourseType::ctPersonalAssigned), fUsername(aUsername)
{
  fCourseStateType = tCourseStateType::cstPersonalAssigned;
}

void tCourseStatePersonalAssigned::Assign(const tCourseState& aCourseState)
{
  tCourseStateAssigned::Assign(aCourseState);
  // The username is copied only from a personal source; any other source leaves it unchanged after
  // the warning.
  if (const auto* source = dynamic_cast<const tCourseStatePersonalAssigned*>(&aCourseState))
    fUsername = source->fUsername;
  else
    kvWarnInternal(
        QStringLiteral("tCourseStatePersonalAssigned.Assign: Cannot assign CourseStates of different types"));
}

bool tCourseStatePersonalAssigned::IsSameCourseState(tCourseType aCourseType,
                                                     const tAssignmentTypeID& aAssignmentTypeID) const
{
  // Needs both the course type and the type ID's username to match.
  return tCourseState::IsSameCourseState(aCourseType, aAssignmentTypeID) && aAssignmentTypeID.Username == fUsername;
}

tCourseStateClassAssigned::tCourseStateClassAssigned(int32_t aClassID)
    : tCourseStateAssigned(tCourseType::ctClassAssigned), fClassID(aClassID)
{
  fCourseStateType = tCourseStateType::cstClassAssigned;
}

void tCourseStateClassAssigned::Assign(const tCourseState& aCourseState)
{
  tCourseStateAssigned::Assign(aCourseState);
  // The class ID is copied only from a class source.
  if (const auto* source = dynamic_cast<const tCourseStateClassAssigned*>(&aCourseState))
    fClassID = source->fClassID;
  else
    kvWarnInternal(QStringLiteral("tCourseStateClassAssigned.Assign: Cannot assign CourseStates of different types"));
}

bool tCourseStateClassAssigned::IsSameCourseState(tCourseType aCourseType,
                                                  const tAssignmentTypeID& aAssignmentTypeID) const
{
  // Needs both the course type and the type ID's class ID to match.
  return tCourseState::IsSameCourseState(aCourseType, aAssignmentTypeID) && aAssignmentTypeID.ClassID == fClassID;
}

QString tCourseStateClassAssigned::ClassTitle() const
{
  return gClasses.GetClassName(fClassID);
}

tCourseStateUserAssigned::tCourseStateUserAssigned() : tCourseStateAssigned(tCourseType::ctUserAssigned)
{
  fCourseStateType = tCourseStateType::cstUserAssigned;
  // The user's own course lives in the user assignment: mark it as the one in use, or make one.
  // An existing one keeps its course and its lesson selection.
  const tAssignmentTypeID user = tAssignmentTypeID::User();
  // Index 0 matches the fAssignmentIndex this state starts with. So building a user state through
  // CreateType can add an assignment to gAssignments.
  if (gAssignments.Count(user) > 0)
    gAssignments.GetAssignment(0, user)->SetSelectedIngroup(true);
  else
    gAssignments.CreateSingleInstance(user, QString(), QStringLiteral("tCourseStateUserAssigned.CreateAssignment"));
}

// ---------------------------------------------------------------------------------------------
// tCourseStateList

tCourseStateList::tCourseStateList()
{
  if (tCourseServices* services = CourseServices()) {
    for (int i = 0; i < services->StandardCount(); ++i) {
      const tCourseType type = services->StandardCourseType(i);
      // The visible index is recorded before Add, because Sort orders the standard states by it. A
      // type that CreateType refuses still gets its index.
      fStandardCoursesVisibleIndex[type] = services->VisibleIndex(type);
      std::unique_ptr<tCourseState> state = tCourseState::CreateType(type);
      if (!state)
        continue;
      state->SetVisible(services->GetIsVisible(type, QString()));
      Add(std::move(state));
    }
  }
  // After the sorts, the front is the standard state with the lowest visible index.
  fSelectedCourse = fItems.empty() ? nullptr : fItems.front().get();
}

int tCourseStateList::IndexOf(const tCourseState* aCourseState) const
{
  // Matches by pointer identity, not by course type.
  for (int i = 0; i < Count(); ++i)
    if (fItems[std::size_t(i)].get() == aCourseState)
      return i;
  return -1;
}

void tCourseStateList::Clear()
{
  // Destroys every state and drops the pointers to them; fSelectedCourseID and the visible indices
  // are kept.
  fItems.clear();
  fSelectedCourse = nullptr;
  fCourseUserAssigned = nullptr;
  fCoursePersonalAssigned = nullptr;
}

int tCourseStateList::Add(std::unique_ptr<tCourseState> aCourseState)
{
  // A null state, such as a failed CreateType, adds nothing and returns -1.
  if (!aCourseState)
    return -1;
  // This is the count before the append. After Sort it can differ from the state's index: a
  // standard state added after three assigned states returns 3 but sorts to 0.
  const int position = Count();
  // A later personal or user state replaces the one tracked before.
  if (aCourseState->CourseType() == tCourseType::ctPersonalAssigned)
    fCoursePersonalAssigned = aCourseState.get();
  else if (aCourseState->CourseType() == tCourseType::ctUserAssigned)
    fCourseUserAssigned = aCourseState.get();
  fItems.push_back(std::move(aCourseState));
  Sort();
  return position;
}

std::unique_ptr<tCourseState> tCourseStateList::TakeOut(int aIndex)
{
  // at() throws std::out_of_range for an index outside the list, a negative one included after the
  // cast.
  std::unique_ptr<tCourseState> state = std::move(fItems.at(std::size_t(aIndex)));
  fItems.erase(fItems.begin() + aIndex);
  // The state is still alive in the local unique_ptr, so these pointer comparisons are sound after
  // the erase.
  if (fCourseUserAssigned == state.get())
    fCourseUserAssigned = nullptr;
  if (fCoursePersonalAssigned == state.get())
    fCoursePersonalAssigned = nullptr;
  if (fSelectedCourse == state.get())
    fSelectedCourse = fItems.empty() ? nullptr : fItems.front().get();
  return state;
}

void tCourseStateList::Delete(int aIndex)
{
  if (aIndex < 0 || aIndex >= Count())
    throw std::out_of_range(OSFormat(QStringLiteral("List index out of bounds (%d)"), {aIndex}).toStdString());
  // The state taken out is destroyed here. Removing one item keeps the order, so the Sort only
  // keeps the rule that every change ends sorted.
  TakeOut(aIndex);
  Sort();
}

void tCourseStateList::Delete(tCourseState* aCourseState)
{
  const int index = IndexOf(aCourseState);
  if (index < 0) {
    // A state not in this list only warns.
    kvWarnInternal(QStringLiteral("tCourseStateList.Delete: Course state not found"));
    return;
  }
  Delete(index);
}

void tCourseStateList::Sort()
{
  // Stable, and ordered by the tCourseStateType ordinal: standard, then the personal, class and
  // user states. Within the standard states it orders by visible index, and within the class
  // states by class ID. Any other tie keeps insertion order, and a kind that mismatches its state
  // type compares as equal.
  std::stable_sort(fItems.begin(), fItems.end(), [this](const auto& a, const auto& b) {
    if (a->CourseStateType() != b->CourseStateType())
      return Ord(a->CourseStateType()) < Ord(b->CourseStateType());
    if (a->CourseStateType() == tCourseStateType::cstStandard) {
      if (!dynamic_cast<const tCourseStateStandard*>(a.get()) || !dynamic_cast<const tCourseStateStandard*>(b.get())) {
        kvWarnInternal(QStringLiteral("tCourseStateList.Sort: expecting tCourseStateStandard"));
        return false;
      }
      return fStandardCoursesVisibleIndex[a->CourseType()] < fStandardCoursesVisibleIndex[b->CourseType()];
    }
    if (a->CourseStateType() == tCourseStateType::cstClassAssigned) {
      const auto* ca = dynamic_cast<const tCourseStateClassAssigned*>(a.get());
      const auto* cb = dynamic_cast<const tCourseStateClassAssigned*>(b.get());
      if (!ca || !cb) {
        kvWarnInternal(QStringLiteral("tCourseStateList.Sort: expecting tCourseStateClassAssigned"));
        return false;
      }
      return ca->ClassID() < cb->ClassID();
    }
    return false;
  });
}

tCourseState* tCourseStateList::GetItemByCourseType(tCourseType aCourseType) const
{
  // With None(), a class or personal type matches only a state whose class ID or username equals
  // None()'s.
  return GetItemByCourseType(aCourseType, tAssignmentTypeID::None());
}

tCourseState* tCourseStateList::GetItemByCourseType(tCourseType aCourseType,
                                                    const tAssignmentTypeID& aAssignmentTypeID) const
{
  // Returns the first match in sorted order. Standard and user types match on type alone, so the
  // type ID does not matter for them.
  for (const auto& state : fItems) {
    if (state->CourseType() != aCourseType)
      continue;
    if (aCourseType == tCourseType::ctClassAssigned) {
      const auto* c = dynamic_cast<const tCourseStateClassAssigned*>(state.get());
      if (!c || c->ClassID() != aAssignmentTypeID.ClassID)
        continue;
    } else if (aCourseType == tCourseType::ctPersonalAssigned) {
      const auto* p = dynamic_cast<const tCourseStatePersonalAssigned*>(state.get());
      if (!p || p->Username() != aAssignmentTypeID.Username)
        continue;
    }
    return state.get();
  }
  return nullptr;
}

QString tCourseStateList::GetCoursePath(tCourseType aCourseType) const
{
  return GetCoursePath(aCourseType, tAssignmentTypeID::None());
}

QString tCourseStateList::GetCoursePath(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID) const
{
  const tCourseState* state = GetItemByCourseType(aCourseType, aAssignmentTypeID);
  // Empty when no state matches.
  return state ? state->Path() : QString();
}

QString tCourseStateList::GetCourseTitle(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID) const
{
  const tCourseState* state = GetItemByCourseType(aCourseType, aAssignmentTypeID);
  return state ? state->Title() : QString();
}

bool tCourseStateList::DeleteCourseMode(tCourseType aCourseType)
{
  return DeleteCourseMode(aCourseType, tAssignmentTypeID::None());
}

bool tCourseStateList::DeleteCourseMode(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID)
{
  tCourseState* state = GetItemByCourseType(aCourseType, aAssignmentTypeID);
  // Removes only the first matching state; returns whether one was found.
  if (!state)
    return false;
  Delete(state);
  return true;
}

void tCourseStateList::SetSelectedCourse(tCourseType aCourseType)
{
  SetSelectedCourse(aCourseType, tAssignmentTypeID::None());
}

void tCourseStateList::SetSelectedCourse(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID)
{
  if (fItems.empty())
    kvWarnInternal(QStringLiteral("tCourseStateList.SetSelectedCourse: Setting selected course but there are not "
                                  "courses in list"));
  // Unlike SetSelectedCourseIndex, a miss leaves the selection nullptr and does not fall back to
  // the front.
  fSelectedCourse = GetItemByCourseType(aCourseType, aAssignmentTypeID);
  if (!fSelectedCourse && !fItems.empty())
    kvWarnInternal(QStringLiteral("tCourseStateList.SetSelectedCourse: Could not find this coursetype in list"));
}

int tCourseStateList::GetSelectedCourseIndex(tExerciseStateType aType) const
{
  // The current index comes from the selected pointer. The saved one is the first state whose
  // CourseID equals the saved ID, so a saved 0 matches the first standard state that has no course
  // ID set.
  if (aType == tExerciseStateType::estCurrent)
    return fSelectedCourse ? IndexOf(fSelectedCourse) : -1;
  for (int i = 0; i < Count(); ++i)
    if (fItems[std::size_t(i)]->CourseID() == fSelectedCourseID[tExerciseStateType::estSaveState])
      return i;
  return -1;
}

void tCourseStateList::SetSelectedCourseIndex(int aValue)
{
  // Out of range falls back to the first state, or to nullptr in an empty list.
  if (aValue >= 0 && aValue < Count())
    fSelectedCourse = fItems[std::size_t(aValue)].get();
  else
    fSelectedCourse = fItems.empty() ? nullptr : fItems.front().get();
}

uint64_t tCourseStateList::GetSelectedCourseID(tExerciseStateType aType)
{
  // The current ID is refreshed from the selected state on each call, which is why this is not
  // const. With no selection, it returns the last stored value.
  if (aType == tExerciseStateType::estCurrent && fSelectedCourse)
    fSelectedCourseID[aType] = fSelectedCourse->CourseID();
  return fSelectedCourseID[aType];
}

void tCourseStateList::SetSelectedCourseID(uint64_t aValue)
{
  fSelectedCourseID[tExerciseStateType::estCurrent] = aValue;
  fSelectedCourseID[tExerciseStateType::estSaveState] = aValue;
}

void tCourseStateList::UpdateSelectedCourseFromCourseID()
{
  const uint64_t saved = fSelectedCourseID[tExerciseStateType::estSaveState];
  // A search runs only when there is a selection and its CourseID differs from the saved ID; with
  // no match, the selection stays.
  if (fSelectedCourse && fSelectedCourse->CourseID() != saved) {
    for (const auto& state : fItems)
      if (state->CourseID() == saved) {
        fSelectedCourse = state.get();
        break;
      }
  }
  // With no selection at all, the front is taken without searching for the saved ID.
  if (!fSelectedCourse && !fItems.empty())
    fSelectedCourse = fItems.front().get();
}

void tCourseStateList::SetCreateCoursePath(const QString& aPath, tCourseType aCourseType,
                                           const tAssignmentTypeID& aAssignmentTypeID)
{
  // An empty path removes the state for this type and type ID.
  if (aPath.isEmpty()) {
    DeleteCourseMode(aCourseType, aAssignmentTypeID);
    return;
  }
  // The state is added before its assignment exists; it finds its assignment lazily, in
  // Assignment(), so this order works.
  if (!GetItemByCourseType(aCourseType, aAssignmentTypeID))
    Add(tCourseState::CreateType(aCourseType, aAssignmentTypeID));
  gAssignments.CreateSingleInstance(aAssignmentTypeID, aPath, QStringLiteral("tCourseStateList.SetCreateCoursePath"));
}

bool tCourseStateList::UpdateFromAssignment(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID)
{
  // Makes the list's states for aCourseType and this type ID mirror the type ID's assignments: one
  // state each, with its index equal to the assignment's position. Example: with assignments [A,
  // B] and states for paths B and C, the B state is kept in slot 1, C is removed, slot 0 is
  // created and the result is true.
  bool changed = false;
  try {
    const bool pairOk =
        (aCourseType == tCourseType::ctPersonalAssigned &&
         aAssignmentTypeID.AssignmentType == tAssignmentType::atPersonal) ||
        (aCourseType == tCourseType::ctClassAssigned && aAssignmentTypeID.AssignmentType == tAssignmentType::atClass);
    // A mismatched pair only warns, and the rebuild still goes on.
    if (!pairOk)
      kvWarnInternal(OSFormat(QStringLiteral("tCourseStateList.UpdateFromAssignment Conflicting types: CourseType:%s "
                                             "AssignmentType:%s"),
                              {CourseTypeToStr(aCourseType), AssignmentTypeToStr(aAssignmentTypeID.AssignmentType)}));
    tCourseState* selected = fSelectedCourse;
    // Worked out before any change. If the selected state is removed, TakeOut moves the selection
    // to the front, and the loop below gives it to the state of assignment 0 instead.
    const bool selectedMatched = selected && selected->IsSameCourseState(aCourseType, aAssignmentTypeID);
    bool selectedRemoved = false;
    const int count = gAssignments.Count(aAssignmentTypeID);
    // One slot per assignment; a negative count gives no slots.
    std::vector<std::unique_ptr<tCourseState>> keptStates(std::size_t(std::max(count, 0)));

    // Runs from the end so that each erase leaves the indices still to visit unchanged.
    for (int i = Count() - 1; i >= 0; --i) {
      tCourseState* state = fItems[std::size_t(i)].get();
      if (!state->IsSameCourseState(aCourseType, aAssignmentTypeID))
        continue;
      const int position = gAssignments.IndexOfAssignment(state->Path(), aAssignmentTypeID);
      // A second state with the same path finds its slot taken and is removed.
      if (position >= 0 && !keptStates[std::size_t(position)]) {
        // Kept: out of the list for the rebuild, selection and references untouched.
        keptStates[std::size_t(position)] = std::move(fItems[std::size_t(i)]);
        fItems.erase(fItems.begin() + i);
        // Set quietly so that the assignments' SelectedIngroup flags are left as they are.
        if (auto* assigned = dynamic_cast<tCourseStateAssigned*>(keptStates[std::size_t(position)].get()))
          assigned->SetSelectedAssignmentIndexQuiet(position);
      } else {
        selectedRemoved = selectedRemoved || state == selected;
        // The state returned is dropped and so destroyed.
        TakeOut(i);
        changed = true;
      }
    }
    for (int i = 0; i < count; ++i) {
      std::unique_ptr<tCourseState>& slot = keptStates[std::size_t(i)];
      if (!slot) {
        // CreateType returns nullptr for a type that is neither assigned nor standard; that slot
        // is then skipped.
        slot = tCourseState::CreateType(aCourseType, aAssignmentTypeID);
        if (!slot)
          continue;
        if (auto* assigned = dynamic_cast<tCourseStateAssigned*>(slot.get()))
          assigned->SetSelectedAssignmentIndexQuiet(i);
        const tAssignment* a = gAssignments.GetAssignment(i, aAssignmentTypeID);
        // A state whose assignment has no valid selection yet is marked cssIsNew.
        if (a && !a->CourseSelected().IsValid())
          slot->SetStateStatus(tCourseStateStatus::cssIsNew);
        changed = true;
      }
      tCourseState* state = slot.get();
      // Every matching state was taken out above, so they return in assignment order; Sort is
      // stable and keeps that order within their group.
      Add(std::move(slot));
      if (i == 0 && selectedMatched && selectedRemoved)
        fSelectedCourse = state;
    }
  } catch (const std::exception& error) {
    // Errors are shown in a dialog and swallowed; the result reports the changes made up to that
    // point.
    OSShowException(
        tOSMessageType::omtException,
        OSFormat(QStringLiteral("tCourseStateList.UpdateFromAssignment: aCourseType:%s AssignmentTypeID:%s"),
                 {CourseTypeToStr(aCourseType), aAssignmentTypeID.PrintStr(32, false)}),
        error);
  }
  return changed;
}

void tCourseStateList::ClearInValid(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID)
{
  // Warns for any type other than class-assigned but still runs.
  if (aCourseType != tCourseType::ctClassAssigned)
    kvWarnInternal(OSFormat(QStringLiteral("tCourseStateList.ClearInValid: error not implemented for CourseType:%s"),
                            {CourseTypeToStr(aCourseType)}));
  const int count = gAssignments.Count(aAssignmentTypeID);
  for (int i = 0; i < count; ++i) {
    const tAssignment* a = gAssignments.GetAssignment(i, aAssignmentTypeID);
    // Removes the state of each invalid assignment, found through that assignment's own type ID.
    if (a && !a->Valid())
      DeleteCourseMode(aCourseType, a->AssignmentTypeID());
  }
  // Then removes class states left without an assignment, walking from the end so that each
  // deletion keeps the lower indices valid.
  for (int i = Count() - 1; i >= 0; --i) {
    auto* state = dynamic_cast<tCourseStateClassAssigned*>(fItems[std::size_t(i)].get());
    if (state && state->CourseType() == aCourseType && !state->Assignment())
      DeleteCourseMode(aCourseType, tAssignmentTypeID::AssignmentClass(state->ClassID()));
  }
}

bool tCourseStateList::DeleteUnEnrolledClasses(const std::vector<int32_t>& aClassIDlist)
{
  bool deleted = false;
  // Walks from the end so that Delete keeps the lower indices valid. An empty list of IDs removes
  // every class state.
  for (int i = Count() - 1; i >= 0; --i) {
    const auto* state = dynamic_cast<const tCourseStateClassAssigned*>(fItems[std::size_t(i)].get());
    if (state && state->CourseType() == tCourseType::ctClassAssigned &&
        std::find(aClassIDlist.begin(), aClassIDlist.end(), state->ClassID()) == aClassIDlist.end()) {
      Delete(i);
      deleted = true;
    }
  }
  return deleted;
}
