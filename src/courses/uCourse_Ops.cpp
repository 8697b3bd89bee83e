// The course the program uses: loading from course containers, stepping through lessons, copying
// lessons from other courses and the rules a lesson's permissions follow.
#include "courses/uCourse.h"
#include "courses/uCourseAssets.h"
#include "courses/uCourseContainer.h"
#include "courses/uCourse_Internal.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary_Stream.h"
#include "setup/uExSetup.h"
#include "theory/uToneLibrary.h"
#include "users/uEnumString.h"

#include <QBuffer>
#include <QRegularExpression>

bool tCourse::LoadFromFile(const QString& aPath, tLessonVersion& aLessonVersion)
{
  // On failure the version stays lvNotSet unless a loader set it.
  aLessonVersion = tLessonVersion::lvNotSet;
  tCourseContainerComponents components;
  tCourseContainer::CourseContainerComponents(components, aPath, tCourseComponentType::ccpAll);
  bool loaded = false;
  // A path that resolves to a course container loads through its components. Any other path is
  // read as a plain course file. The full-course flag is set only on success.
  if (components.ContainerType() != tCourseContainerType::cctNotSet) {
    loaded = LoadFromCourseComponents(components, aLessonVersion);
    components.FreeStreams();
  } else {
    loaded = tFileCourse::LoadFromFile(aPath, aLessonVersion);
  }
  if (loaded)
    SetIsFullCourseLoaded(true);
  return loaded;
}

bool tCourse::LoadFromCourseComponents(const tCourseContainerComponents& aComponents, tLessonVersion& aLessonVersion)
{
  aLessonVersion = tLessonVersion::lvNotSet;
  const tCourseContainerType type = aComponents.ContainerType();
  // Only these three container kinds hold a loadable course.
  if (type != tCourseContainerType::cctFullCourses && type != tCourseContainerType::cctFullCoursesAssets &&
      type != tCourseContainerType::cctComponents)
    return false;
  // The course component must load first. Only after it succeeds are the container's config and
  // language stored in the header.
  bool result = LoadFromCourseComponent(aComponents, tCourseComponentType::ccpCourse, aLessonVersion);
  if (!result)
    return false;
  Header().fCourseConfig = aComponents.CourseConfigRec;
  Header().fCourseLanguage = aComponents.Language;
  if (type == tCourseContainerType::cctComponents)
    result = LoadFromCourseComponent(aComponents, tCourseComponentType::ccpLanguage, aLessonVersion);
  if (result && (type == tCourseContainerType::cctFullCoursesAssets || type == tCourseContainerType::cctComponents)) {
    // Assets come before images because each image is loaded into the assets object the asset step
    // creates.
    result = LoadFromCourseComponent(aComponents, tCourseComponentType::ccpAssets, aLessonVersion);
    if (result)
      result = LoadFromCourseComponent(aComponents, tCourseComponentType::ccpImage, aLessonVersion);
  }
  return result;
}

bool tCourse::LoadFromCourseComponent(const tCourseContainerComponents& aComponents, tCourseComponentType aType,
                                      tLessonVersion& aLessonVersion)
{
  const QString containerType = CourseContainerTypeToStr(aComponents.ContainerType());
  const QString componentType = CourseComponentTypeToStr(aType);
  const int count = aComponents.ComponentCount(aType);
  // More than one component of a kind is only expected for images. Otherwise a warning is written
  // and all of them are still loaded.
  if (count > 1 && aType != tCourseComponentType::ccpImage)
    kvWarnInternal(OSFormat(QStringLiteral("tCourse.LoadFromCourseComponent: ContainerType:%s ComponentType:%s "
                                           "GetComponentCount:%d"),
                            {containerType, componentType, count}));
  // The result is that of the last component loaded. Components skipped for a bad path leave it
  // unchanged, and a count of zero gives false.
  bool result = false;
  for (int i = 0; i < count; ++i) {
    tCourseContainerComponent component;
    if (!aComponents.GetComponent(aType, i, component) || component.Path.isEmpty()) {
      kvWarnInternal(
          OSFormat(QStringLiteral("tCourse.LoadFromCourseComponent: error ContainerType:%s "
                                  "ComponentType:%s (%s) Path:%s"),
                   {containerType, componentType, CourseComponentTypeToStr(component.ComponentType), component.Path}));
      continue;
    }
    // The component's bytes are wrapped in a read-only QBuffer so each loader reads from the start
    // of its own stream.
    QByteArray bytes = component.Stream;
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    switch (aType) {
      case tCourseComponentType::ccpCourse:
        // A course whose version is outside the supported set counts as failed even when the
        // stream itself was read.
        result = LoadCourseFromStream(stream, aLessonVersion) && kvCourse::IsSupportedVersion(aLessonVersion);
        if (result)
          SetFilePath(component.Path + cStdCourseLanguageDelimiter + aComponents.Language);
        else
          kvWarnInternal(OSFormat(QStringLiteral("tCourse.LoadFromCourseComponent: error LoadCourseFromStream "
                                                 "failed ContainerType:%s ComponentType:%s Path:%s"),
                                  {containerType, componentType, component.Path}));
        break;
      case tCourseComponentType::ccpAssets:
      case tCourseComponentType::ccpImage:
        if (aType == tCourseComponentType::ccpAssets) {
          // The assets are created using the lesson version the course load just put in the
          // header.
          Header().fAssets = tCourseAssets::LoadCreateFromStream(&stream, Header().fLessonVersion);
          result = Header().fAssets != nullptr;
        } else {
          // An image needs assets created first. It is stored under the component's name, with a
          // type taken from the path's extension.
          result = Header().fAssets != nullptr &&
                   Header().fAssets->LoadAssetFromStream(component.Name,
                                                         tAssetContainer::ExtensionToType(component.Path), &stream);
        }
        if (!result)
          kvWarnInternal(OSFormat(QStringLiteral("tCourse.LoadFromFile: error tCourseAssets.LoadCreateFromComponent "
                                                 "failed ContainerType:%s ComponentType:%s Path:%s"),
                                  {containerType, componentType, component.Path}));
        break;
      case tCourseComponentType::ccpLanguage: {
        // Any line-break convention splits the UTF-8 text into lines for ImportAllText.
        static const QRegularExpression cBreak(QStringLiteral("\r\n|\r|\n"));
        result = ImportAllText(QString::fromUtf8(bytes).split(cBreak), nullptr, true, false);
        if (!result)
          kvWarnInternal(OSFormat(QStringLiteral("tCourse.LoadFromFile: error ImportAllText failed ContainerType:%s "
                                                 "ComponentType:%s Path:%s"),
                                  {containerType, componentType, component.Path}));
        break;
      }
      default: result = false; break;
    }
  }
  return result;
}

bool tCourse::SafeIncrementModuleAndLesson(tModuleNLesson& aModuleAndLesson) const
{
  const tCourseModuleList* modules = GetActiveModuleList();
  const int moduleCount = modules ? modules->Count() : 0;
  // A module outside the active list, or no list at all, gives a warning and false, leaving the
  // position unchanged.
  if (aModuleAndLesson.Module < 0 || aModuleAndLesson.Module >= moduleCount) {
    kvWarnInternal(QStringLiteral("tCourse.SafeIncrementModuleAndLesson: out of range: aModuleAndLesson.Module=") +
                   QString::number(aModuleAndLesson.Module));
    return false;
  }
  // Steps within a module first. For example, module 1 holding 3 lessons at lesson 2 moves to
  // module 2, lesson 0, while at lesson 0 it moves to lesson 1.
  if (aModuleAndLesson.Lesson < modules->Items(aModuleAndLesson.Module)->Count() - 1) {
    ++aModuleAndLesson.Lesson;
    return true;
  }
  // At the last lesson of the last module, false is returned and the position stays unchanged.
  if (aModuleAndLesson.Module == moduleCount - 1)
    return false;
  ++aModuleAndLesson.Module;
  aModuleAndLesson.Lesson = 0;
  return true;
}

// ---- Lessons from other courses ---------------------------------------------------------------

namespace {

// Loops below run over exercise ordinals from excNone up to this value.
constexpr int cLastExercise = Ord(tExerciseID::excMelodyImit);

// The chord setup of a lesson whose list of aLibrary can hold custom definitions, else nullptr.
tChordExSetup* CustomCapableChordSetup(tCourseLesson& aLesson, const tToneLibrary& aLibrary)
{
  // The result is the chord setup only when aLibrary's list of its definition type supports custom
  // tones.
  tExSetupBase* setup = aLesson.ExSetup();
  if (!setup || setup->ExerciseSetupType() != tExerciseSetupType::xstChord)
    return nullptr;
  tChordExSetup* chord = setup->AsChord();
  const tToneDefinitionList* list = aLibrary.GetToneDefinitionList(chord->ToneDefinitionType());
  return list && list->CanHaveCustomTones() ? chord : nullptr;
}

}  // namespace

std::unique_ptr<tCourseLessonsChecked> tCourse::CreateLessonsChecked() const
{
  auto checked = std::make_unique<tCourseLessonsChecked>();
  // One flag per lesson, all false, sized to this course's current lists for every exercise,
  // excNone included.
  for (int e = 0; e <= cLastExercise; ++e) {
    const tExerciseID exercise = EnumFromOrd<tExerciseID>(e);
    const tCourseModuleList& list = GetModuleList(exercise);
    std::vector<tCourseModuleChecked>& modules = checked->ModuleLists[exercise];
    modules.resize(size_t(list.Count()));
    for (int m = 0; m < list.Count(); ++m)
      modules[size_t(m)].Lessons.assign(size_t(list.Items(m)->Count()), false);
  }
  return checked;
}

void tCourse::ImportLessonsFromCourse(const tCourse& aSource, const tCourseLessonsChecked& aChecked, int aTargetModule)
{
  // Only mixed-mode courses may import. aTargetModule below zero means after the last module, and
  // values at or beyond Count() throw.
  kvAssert(GetOrganizeType() == tOrganizeType::ttOrganizeMixedMode,
           QStringLiteral("tCourse.ImportLessonsFromCourse: Import only supported for mixed mode courses"));
  tCourseModuleList& target = *GetActiveModuleList();
  if (aTargetModule >= target.Count())
    throw std::out_of_range("tCourse.ImportLessonsFromCourse: target module out of range");
  // The target's lesson version is raised to at least the source's.
  Header().RaiseLessonVersion(aSource.Header().fLessonVersion);

  // Where loose lessons go; whole modules are inserted after it, one after the other.
  tCourseModule* looseModule = nullptr;
  tCourseModule* defaultModule = nullptr;
  if (aTargetModule >= 0) {
    defaultModule = target.Items(aTargetModule);
  } else if (target.Count() > 0) {
    defaultModule = target.Items(target.Count() - 1);
  } else {
    // An empty target gets a placeholder module for loose lessons. It is removed again if nothing
    // lands in it.
    target.AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, QString()));
    looseModule = defaultModule = target.Items(0);
  }
  // Whole modules are inserted right after the default module, keeping the source's order.
  int insertAt = target.IndexOf(defaultModule) + 1;

  std::vector<tCourseLesson*> copies;
  for (int e = 0; e <= cLastExercise; ++e) {
    const tExerciseID exercise = EnumFromOrd<tExerciseID>(e);
    const tCourseModuleList& sourceList = aSource.GetModuleList(exercise);
    const std::vector<tCourseModuleChecked>& checkedModules = aChecked.ModuleLists[exercise];
    for (int m = 0; m < sourceList.Count() && m < int(checkedModules.size()); ++m) {
      const tCourseModule* sourceModule = sourceList.Items(m);
      tCourseModule* destination = defaultModule;
      // A checked module becomes a new module with the source's title. Lessons of unchecked
      // modules go into the default module.
      if (checkedModules[size_t(m)].Checked) {
        target.InsertModule(insertAt, std::make_unique<tCourseModule>(0, tExerciseID::excNone, sourceModule->Title()));
        destination = target.Items(insertAt++);
      }
      for (int l = 0; l < sourceModule->Count(); ++l) {
        if (!aChecked.IsLessonChecked(exercise, m, l))
          continue;
        // Each chosen lesson is deep-copied. The raw pointers are kept so the tone and score
        // fixups below can reach the copies.
        std::unique_ptr<tCourseLesson> copy = tCourseLesson::Create(sourceModule->Items(l));
        copies.push_back(copy.get());
        destination->AddLesson(std::move(copy));
      }
    }
  }
  if (looseModule && looseModule->Count() == 0)
    target.RemoveModule(looseModule);

  // Custom tone definitions the copies use come into this course's library, renumbered where
  // their ids are taken.
  if (const tToneLibrary* sourceLibrary = aSource.OwnToneLibrary()) {
    tToneLibraryIDs toneIDs;
    // Only tone IDs used by the checked lessons are collected.
    aSource.GetCustomToneIDsInUse(toneIDs, &aChecked);
    if (toneIDs.Count() > 0) {
      // Without its own library, the course gets one seeded from the program's library, and its
      // lessons are pointed at it before merging.
      if (!OwnToneLibrary()) {
        auto library = std::make_unique<tToneLibrary>();
        if (gToneLibrary)
          library->Assign(*gToneLibrary);
        SetOwnToneLibrary(std::move(library));
        SetLessonsToneDefinitions();
      }
      tToneLibraryRemap remap;
      // The merge fills remap with the new ID of each imported definition whose ID was taken. The
      // copied chord setups are then pointed at this course's list and renumbered with it.
      OwnToneLibrary()->MergeToneLibrary(*sourceLibrary, &toneIDs, remap);
      for (tCourseLesson* copy : copies)
        if (tChordExSetup* chord = CustomCapableChordSetup(*copy, *OwnToneLibrary())) {
          chord->SetOwnToneDefinitionList(OwnToneLibrary()->GetToneDefinitionList(chord->ToneDefinitionType()));
          chord->RemapCustomIndexes(remap.GetRemap(chord->ToneDefinitionType()));
        }
    }
  }
  // A copy still pointing at a list of the source's library would outlive it: it takes this
  // course's list of its type, or the program's.
  for (tCourseLesson* copy : copies) {
    // Only pitch setups with their own list need this. Without a library of its own, the course
    // passes nullptr.
    auto* pitch = dynamic_cast<tPitchExSetup*>(copy->ExSetup());
    if (!pitch || !pitch->HasOwnToneDefinitionList())
      continue;
    tToneDefinitionList* own = pitch->GetToneDefinitionList();
    tToneDefinitionList* ours =
        OwnToneLibrary() ? OwnToneLibrary()->GetToneDefinitionList(own->ToneDefinitionType()) : nullptr;
    if (own != ours)
      pitch->SetOwnToneDefinitionList(ours);
  }

  // The scores the copies use come into this course's score list.
  std::vector<int64_t> scoreIDs;
  // Score IDs are collected from the checked lessons only.
  aSource.GetScoreIDsInUse(scoreIDs, &aChecked);
  if (!scoreIDs.empty() && aSource.ScoreLibrary()) {
    // The list does not own its scores. The copies belong to this course's score library through
    // AddScoreCopy.
    tScoreList scores(false);
    CopyScores(scoreIDs, *aSource.ScoreLibrary(), scores);
    for (tCourseLesson* copy : copies)
      if (tExSetupBase::ExSetupHasScores(copy->ExSetup()))
        copy->ExSetup()->AsScoreLib()->ScoreReferenceList().ReplaceScores(scores);
  }
}

tLibScore* tCourse::AddScoreCopy(tLibScore* aScore)
{
  // The course's score library is created on first need.
  if (!ScoreLibrary())
    SetScoreLibrary(std::make_unique<tStreamScoreLib>());
  return ScoreLibrary()->AddCopyOfScore(aScore);
}

void tCourse::CopyScores(const std::vector<int64_t>& aScoreIDs, const tStreamScoreLib& aSource, tScoreList& aScores)
{
  // IDs the source does not know are skipped, so aScores can hold fewer entries than aScoreIDs.
  aScores.Clear();
  aScores.SetOwnsObjects(false);
  for (int64_t id : aScoreIDs)
    if (tLibScore* score = aSource.GetScoreByUniqueID(id, false))
      aScores.Add(AddScoreCopy(score));
}

// ---- Lesson rules -------------------------------------------------------------------------------

void tCourse::SetLessonExerciseID(tCourseLesson& aLesson, tExerciseID aExerciseID)
{
  // The order matters: the exercise changes, then permissions and tone definitions are set, and
  // only then are the chords checked against the now-assigned list.
  aLesson.SetExerciseID(aExerciseID);
  UpdateLessonPermissions(aLesson);
  tExSetupBase* setup = aLesson.ExSetup();
  if (setup && setup->ExerciseSetupType() == tExerciseSetupType::xstChord)
    setup->AsChord()->VerifySelectedChords();
}

void tCourse::SetLessonToneDefinitions(tCourseLesson& aLesson)
{
  // Nothing happens without the course's own library or for exercises with no definition type.
  if (!OwnToneLibrary())
    return;
  const tToneDefinitionType type = tEnumString::ExerciseDefinitionType(aLesson.GetExerciseID());
  if (type == tToneDefinitionType::tdtNone)
    return;
  if (auto* pitch = dynamic_cast<tPitchExSetup*>(aLesson.ExSetup()))
    pitch->SetOwnToneDefinitionList(OwnToneLibrary()->GetToneDefinitionList(type));
}

void tCourse::UpdateLessonPermissions(tCourseLesson& aLesson)
{
  using enum tControlledSetting;
  using enum tExerciseID;
  tExSetupBase* setup = aLesson.ExSetup();
  // Instruction lessons and lessons without a setup keep their permissions as they are.
  if (!setup || aLesson.HasOption(tLessonOption::loInstructionLesson))
    return;
  SetLessonToneDefinitions(aLesson);
  tExPermissions& permissions = setup->Permissions();
  // Forcing a setting: its checked state so, and the user may not change it.
  const auto force = [&](tControlledSetting aSetting, bool aOn) {
    permissions.SetChecked(aSetting, aOn);
    permissions.SetEnabled(aSetting, false);
  };
  static constexpr tControlledSetting cInstruments[] = {lsPiano, lsGuitar, lsSolfege, lsMidiIn};
  bool update = false;
  const tExerciseID exercise = aLesson.GetExerciseID();
  // Melody reading and imitation lock the wave setting on and every instrument off. Melody
  // dictation re-enables all of them. Other exercises leave these five settings alone.
  if (exercise == excMelodyRead || exercise == excMelodyImit) {
    force(lsWave, true);
    for (tControlledSetting instrument : cInstruments)
      force(instrument, false);
    update = true;
  } else if (exercise == excMelodyDict) {
    permissions.SetEnabled(lsWave, true);
    for (tControlledSetting instrument : cInstruments)
      permissions.SetEnabled(instrument, true);
    update = true;
  }
  // Where auto-answer is available it is locked off. Only interval singing evaluates by tone
  // count; every other exercise has evaluation disabled.
  if (permissions.GetAvailable(lsAutoAnswer)) {
    force(lsAutoAnswer, false);
    permissions.SetAutoEvaluateType(exercise == excIntvalSing ? tAutoAnswerFileV6::aaToneCount
                                                              : tAutoAnswerFileV6::aaDisabled);
    update = true;
  }
  // Voice soloing is always locked off. UpdatePermissions runs only when something above changed
  // or voice soloing is available.
  force(lsVoiceSoloing, false);
  if (update || permissions.GetAvailable(lsVoiceSoloing))
    permissions.UpdatePermissions();
}
