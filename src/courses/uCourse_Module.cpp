// Modules and module lists. Module and lesson indexes always equal positions: every insert,
// remove, extract and move renumbers.

#include "courses/uCourse.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "setup/uExSetup.h"

#include <algorithm>

tCourseModule::tCourseModule(int32_t aModuleIndex, tExerciseID aExerciseID, const QString& aTitle)
    : fTitle(aTitle), fModuleIndex(aModuleIndex), fExerciseID(aExerciseID)
{}

// The nullptr_t tag selects a copy of title, index and exercise without lessons. Clone adds the
// deep lesson copies.
tCourseModule::tCourseModule(const tCourseModule& aModule, std::nullptr_t)
    : fTitle(aModule.fTitle), fModuleIndex(aModule.fModuleIndex), fExerciseID(aModule.fExerciseID)
{}

tCourseModule::~tCourseModule() = default;

std::unique_ptr<tCourseModule> tCourseModule::Clone() const
{
  auto module = std::make_unique<tCourseModule>(*this, nullptr);
  // Each lesson is copied through tCourseLesson::Create. AddLesson then gives the copies the same
  // module and lesson indexes in order.
  for (const auto& lesson : fLessons)
    module->AddLesson(tCourseLesson::Create(lesson.get()));
  return module;
}

int tCourseModule::IndexOf(const tCourseLesson* aLesson) const
{
  // Lessons are matched by identity, not by content. A lesson this module does not hold gives -1.
  for (size_t i = 0; i < fLessons.size(); ++i)
    if (fLessons[i].get() == aLesson)
      return int(i);
  return -1;
}

void tCourseModule::Renumber()
{
  // This pushes the module index and each position into every lesson, restoring
  // index-equals-position after any change in order.
  for (size_t i = 0; i < fLessons.size(); ++i) {
    fLessons[i]->SetModuleIndex(int16_t(fModuleIndex));
    fLessons[i]->SetLessonIndex(int32_t(i));
  }
}

int tCourseModule::AddLesson(std::unique_ptr<tCourseLesson> aLesson)
{
  // Appending needs no full renumber: only the new lesson gets indexes. The result is its
  // position.
  aLesson->SetModuleIndex(int16_t(fModuleIndex));
  aLesson->SetLessonIndex(int32_t(fLessons.size()));
  fLessons.push_back(std::move(aLesson));
  return int(fLessons.size()) - 1;
}

void tCourseModule::InsertLesson(int aPosition, std::unique_ptr<tCourseLesson> aLesson)
{
  // aPosition equal to Count() appends. Anything outside 0..Count() throws std::out_of_range.
  if (aPosition < 0 || aPosition > Count())
    throw std::out_of_range("tCourseModule.InsertLesson: index out of range");
  fLessons.insert(fLessons.begin() + aPosition, std::move(aLesson));
  Renumber();
}

int tCourseModule::RemoveLesson(tCourseLesson* aLesson)
{
  const int index = IndexOf(aLesson);
  if (index < 0)
    return -1;
  // Erasing the owning slot destroys the lesson, so aLesson must not be used after a successful
  // call. The result is its former position, or -1 when it was not held.
  fLessons.erase(fLessons.begin() + index);
  Renumber();
  return index;
}

std::unique_ptr<tCourseLesson> tCourseModule::ExtractLesson(tCourseLesson* aLesson)
{
  const int index = IndexOf(aLesson);
  if (index < 0)
    return nullptr;
  // This works like RemoveLesson but hands ownership to the caller. It gives nullptr when the
  // lesson is not held.
  std::unique_ptr<tCourseLesson> lesson = std::move(fLessons[size_t(index)]);
  fLessons.erase(fLessons.begin() + index);
  Renumber();
  return lesson;
}

void tCourseModule::MoveLesson(int aFrom, int aTo)
{
  if (aFrom < 0 || aFrom >= Count() || aTo < 0 || aTo >= Count())
    throw std::out_of_range("tCourseModule.MoveLesson: index out of range");
  std::unique_ptr<tCourseLesson> lesson = std::move(fLessons[size_t(aFrom)]);
  // Erasing before inserting makes aTo a position in the final order. For example, moving 0 to 2
  // in [A,B,C] gives [B,C,A].
  fLessons.erase(fLessons.begin() + aFrom);
  fLessons.insert(fLessons.begin() + aTo, std::move(lesson));
  Renumber();
}

void tCourseModule::SetModuleIndex(int32_t aIndex)
{
  fModuleIndex = aIndex;
  // Lessons keep the module index as int16_t, so the value is narrowed for each of them.
  for (const auto& lesson : fLessons)
    lesson->SetModuleIndex(int16_t(aIndex));
}

void tCourseModule::SetExerciseID(tExerciseID aExerciseID)
{
  // The check only covers a concrete exercise, so excNone can be set on a module whose lessons mix
  // exercises.
  if (aExerciseID != tExerciseID::excNone)
    for (const auto& lesson : fLessons)
      kvAssert(lesson->GetExerciseID() == aExerciseID,
               QStringLiteral("Error - cannot set exerciseID for a module that has lessons for other exerciseIDs"));
  fExerciseID = aExerciseID;
}

bool tCourseModule::HasAutoTitle() const
{
  using enum tExerciseID;
  // An auto title needs an empty stored title, at least one lesson and one of these three
  // exercises. The title is then taken from the first lesson's chord setup.
  return fTitle.isEmpty() && !fLessons.empty() &&
         (fExerciseID == excIntvalId || fExerciseID == excIntvalComp || fExerciseID == excChordInv);
}

QString tCourseModule::GetTitle() const
{
  if (!fTitle.isEmpty())
    return fTitle;
  if (HasAutoTitle()) {
    const tExSetupBase* setup = fLessons.front()->ExSetup();
    if (setup && setup->ExerciseSetupType() == tExerciseSetupType::xstChord)
      return setup->AsChord()->GetAutoTitleMain();
  }
  // This is the fallback when no auto title applies: a program string numbered one-based from the
  // module index.
  return OSFormat(gProgStr.Lines(6140), {fModuleIndex + 1});
}

void tCourseModule::GetLessonTitles(QStringList& aTitles, std::vector<tCourseLesson*>* aLessons) const
{
  aTitles.clear();
  // aLessons is optional. When given, it runs parallel to aTitles, entry for entry.
  if (aLessons)
    aLessons->clear();
  for (const auto& lesson : fLessons) {
    aTitles.append(lesson->GetNumberedTitle());
    if (aLessons)
      aLessons->push_back(lesson.get());
  }
}

tModuleHeader tCourseModule::GetModuleHeader() const
{
  tModuleHeader header;
  // The count and index are narrowed to 16 bits and the exercise ordinal to 8 bits for the header.
  header.LessonCount = uint16_t(fLessons.size());
  header.ModuleIndex = uint16_t(fModuleIndex);
  header.ExerciseID = uint8_t(Ord(fExerciseID));
  header.Title = fTitle;
  return header;
}

int tCourseModule::SaveLessonsToStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  int written = 0;
  for (const auto& lesson : fLessons) {
    // A fallback index at or beyond this module's lesson count is reset to -1 before writing.
    // Saving therefore changes the lessons in memory.
    if (lesson->FallbackLesson() >= Count())
      lesson->SetFallbackLesson(-1);
    written += lesson->SaveToStream(aStream, aLessonVersion);
  }
  return written;
}

// ---------------------------------------------------------------------------------------------

tCourseModuleList::~tCourseModuleList() = default;

int tCourseModuleList::IndexOf(const tCourseModule* aModule) const
{
  for (size_t i = 0; i < fModules.size(); ++i)
    if (fModules[i].get() == aModule)
      return int(i);
  return -1;
}

int tCourseModuleList::AddModule(std::unique_ptr<tCourseModule> aModule)
{
  // The new module takes the next position and the list's exercise ID. SetExerciseID asserts that
  // all of its lessons match that exercise.
  aModule->SetModuleIndex(int32_t(fModules.size()));
  aModule->SetExerciseID(fExerciseID);
  fModules.push_back(std::move(aModule));
  return int(fModules.size()) - 1;
}

void tCourseModuleList::InsertModule(int aPosition, std::unique_ptr<tCourseModule> aModule)
{
  if (aPosition < 0 || aPosition > Count())
    throw std::out_of_range("tCourseModuleList.InsertModule: index out of range");
  aModule->SetExerciseID(fExerciseID);
  fModules.insert(fModules.begin() + aPosition, std::move(aModule));
  // Renumbering runs over all modules, and each module passes its new index on to its lessons.
  RenumberModules();
}

void tCourseModuleList::RemoveModule(tCourseModule* aModule)
{
  const int index = IndexOf(aModule);
  // A module this list does not hold is ignored. Otherwise it is destroyed along with its lessons.
  if (index < 0)
    return;
  fModules.erase(fModules.begin() + index);
  RenumberModules();
}

void tCourseModuleList::MoveModule(int aFrom, int aTo)
{
  if (aFrom < 0 || aFrom >= Count() || aTo < 0 || aTo >= Count())
    throw std::out_of_range("tCourseModuleList.MoveModule: index out of range");
  std::unique_ptr<tCourseModule> module = std::move(fModules[size_t(aFrom)]);
  fModules.erase(fModules.begin() + aFrom);
  fModules.insert(fModules.begin() + aTo, std::move(module));
  RenumberModules();
}

void tCourseModuleList::RenumberModules()
{
  for (size_t i = 0; i < fModules.size(); ++i)
    fModules[i]->SetModuleIndex(int32_t(i));
}

void tCourseModuleList::AddLesson(std::unique_ptr<tCourseLesson> aLesson)
{
  if (!aLesson) {
    kvWarnInternal(QStringLiteral("tCourseModuleList.AddLesson: aCourseLesson not assigned"));
    return;
  }
  // The lesson's own ModuleIndex chooses the module, so it must already be set, as LoadFromStream
  // does.
  const int moduleIndex = aLesson->ModuleIndex();
  kvAssert(moduleIndex >= 0 && moduleIndex < Count(),
           QStringLiteral("Error adding lesson in tFileCourse.AddLesson: ModuleID=") + QString::number(moduleIndex) +
               QStringLiteral(" Out of range"));
  tCourseModule* module = Items(moduleIndex);
  // An exercise mismatch only triggers a warning; the lesson is still added.
  if (module->ExerciseID() != tExerciseID::excNone && module->ExerciseID() != aLesson->GetExerciseID())
    kvWarnInternal(OSFormat(QStringLiteral("tFileCourse.AddLesson: ExerciseID Module:%s <> CourseLesson:%s"),
                            {ExerciseIDName(module->ExerciseID()), ExerciseIDName(aLesson->GetExerciseID())}));
  module->AddLesson(std::move(aLesson));
}

bool tCourseModuleList::IsEmpty() const
{
  // A list with no modules also counts as empty.
  return std::all_of(fModules.begin(), fModules.end(), [](const auto& m) { return m->Count() == 0; });
}

int tCourseModuleList::SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  int written = 0;
  // Lessons are written module by module in order. The modules themselves get no chunk here.
  for (const auto& module : fModules)
    written += module->SaveLessonsToStream(aStream, aLessonVersion);
  return written;
}
