/*
 * Writes and reads the zip backup archive of a user: the user XML, the results in the version 7
 * format, and optionally in the version 8 format, each with checked names and size limits. It also
 * implements the login user: construction with the factory presets, reacting to a change of
 * program language, refreshing course ids and available courses, moving the selected lesson within
 * a course, and exporting or importing a full backup. State is shared through gResultsLoginUser
 * (the login user's results, which must exist before export or import), through gLoginUserCourses
 * (the course service, installed by SetLoginUserCourses; course methods warn or skip while it is
 * null) and through gFileCommonV7.
 */
#include "users/uLoginUser.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uSharedFiles.h"
#include "setup/uCustomExSetup.h"
#include "setup/uExSetupPresets.h"
#include "users/uCourseServices.h"
#include "users/uCourseStates.h"
#include "users/uFileCommon.h"
#include "users/uUserLists.h"
#include "users/uUserSettings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <stdexcept>

// Created and reset by the main user list whenever the login user changes.
std::unique_ptr<tResultsLoginUser> gResultsLoginUser;

// If this returns non-empty XML, each new tLoginUser loads its presets from it.
std::function<QByteArray()> tLoginUser::fFactoryPresetsProvider;

namespace {

iLoginUserCourses* gLoginUserCourses = nullptr;

QString ZipErrorText(zip_error_t* aError)
{
  return QString::fromUtf8(zip_error_strerror(aError));
}

// Adds aData as a deflated entry; the data must live until the archive is closed.
void AddEntry(zip_t* aArchive, const char* aName, const QByteArray& aData)
{
  // With freep 0, libzip neither copies nor frees the bytes.
  zip_source_t* source = zip_source_buffer(aArchive, aData.constData(), zip_uint64_t(aData.size()), 0);
  if (!source)
    throw eBackupError(std::string("Backup: cannot add ") + aName + ": " + zip_strerror(aArchive));
  // When zip_file_add fails, the archive has not taken the source, so it is freed here; once it
  // succeeds, the archive owns the source.
  const zip_int64_t index = zip_file_add(aArchive, aName, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(source);
    throw eBackupError(std::string("Backup: cannot add ") + aName + ": " + zip_strerror(aArchive));
  }
  if (zip_set_file_compression(aArchive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
    throw eBackupError(std::string("Backup: cannot compress ") + aName + ": " + zip_strerror(aArchive));
}

}  // namespace

iLoginUserCourses* SetLoginUserCourses(iLoginUserCourses* aCourses)
{
  // Returns the previously installed service so the caller can put it back.
  iLoginUserCourses* previous = gLoginUserCourses;
  gLoginUserCourses = aCourses;
  return previous;
}

// ---------------------------------------------------------------------------------------------
// The archive

QByteArray WriteBackupArchive(const QByteArray& aUser, const QByteArray& aResultsV7, const QByteArray* aResultsV8)
{
  zip_error_t error;
  zip_error_init(&error);
  // The archive is built entirely in memory inside a growable buffer source.
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!buffer) {
    const QString text = ZipErrorText(&error);
    zip_error_fini(&error);
    throw eBackupError("Backup: " + text.toStdString());
  }
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!archive) {
    const QString text = ZipErrorText(&error);
    zip_source_free(buffer);
    zip_error_fini(&error);
    throw eBackupError("Backup: " + text.toStdString());
  }
  zip_error_fini(&error);
  // zip_close releases the archive's reference to the buffer; this extra reference keeps the
  // buffer alive so the written bytes can be read back afterwards.
  zip_source_keep(buffer);
  try {
    AddEntry(archive, cBackupUserEntry, aUser);
    AddEntry(archive, cBackupResultsV7Entry, aResultsV7);
    if (aResultsV8)
      AddEntry(archive, cBackupResultsV8Entry, *aResultsV8);
  } catch (...) {
    // Discarding the archive drops its reference, and zip_source_free drops the one added by
    // zip_source_keep.
    zip_discard(archive);
    zip_source_free(buffer);
    throw;
  }
  if (zip_close(archive) != 0) {
    const std::string text = zip_strerror(archive);
    zip_discard(archive);
    zip_source_free(buffer);
    throw eBackupError("Backup: " + text);
  }
  QByteArray result;
  // The size comes from seeking to the end. An archive of zero bytes, or a short read, leaves
  // result empty, and that is reported as a failure below.
  if (zip_source_open(buffer) == 0) {
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    if (size > 0) {
      result.resize(qsizetype(size));
      if (zip_source_read(buffer, result.data(), zip_uint64_t(size)) != size)
        result.clear();
    }
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  if (result.isEmpty())
    throw eBackupError("Backup: the archive could not be written");
  return result;
}

tBackupEntries ReadBackupArchive(const QByteArray& aArchive)
{
  // Rejects an oversized input before libzip parses anything.
  if (aArchive.size() > tLoginUser::cMaxBackupBytes)
    throw eBackupError("Backup: the archive is too large");
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(aArchive.constData(), zip_uint64_t(aArchive.size()), 0, &error);
  // ZIP_CHECKCONS asks libzip to check the archive's consistency when it opens it.
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  if (!archive) {
    const QString text = ZipErrorText(&error);
    // The source is freed here only because opening failed; a successfully opened archive owns it.
    if (source)
      zip_source_free(source);
    zip_error_fini(&error);
    throw eBackupError("Backup: not a readable archive: " + text.toStdString());
  }
  zip_error_fini(&error);
  // Discards the archive, and with it the source, on every exit including each throw below.
  struct tCloser
  {
    zip_t* Archive;
    ~tCloser() { zip_discard(Archive); }
  } closer{archive};

  // Every name first: only the three entries, each once.
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0 || count > 3)
    throw eBackupError("Backup: unexpected number of entries");
  const char* const names[3] = {cBackupUserEntry, cBackupResultsV7Entry, cBackupResultsV8Entry};
  // The size limits follow the slot order of names, so both results entries share one limit.
  const int64_t bounds[3] = {tLoginUser::cMaxBackupUserBytes, tLoginUser::cMaxBackupResultsBytes,
                             tLoginUser::cMaxBackupResultsBytes};
  zip_int64_t indexOf[3] = {-1, -1, -1};
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
    if (!name)
      throw eBackupError("Backup: unreadable entry name");
    int slot = -1;
    for (int n = 0; n < 3; ++n)
      if (std::strcmp(name, names[n]) == 0)
        slot = n;
    // The unknown name is cut to 100 characters before it goes into the message.
    if (slot < 0)
      throw eBackupError(std::string("Backup: unexpected entry ") + QString::fromUtf8(name).left(100).toStdString());
    if (indexOf[slot] >= 0)
      throw eBackupError(std::string("Backup: duplicate entry ") + name);
    indexOf[slot] = i;
  }
  // Only the version 8 results entry may be missing.
  if (indexOf[0] < 0)
    throw eBackupError(std::string("Backup: missing entry ") + cBackupUserEntry);
  if (indexOf[1] < 0)
    throw eBackupError(std::string("Backup: missing entry ") + cBackupResultsV7Entry);

  auto readEntry = [&](int aSlot) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, zip_uint64_t(indexOf[aSlot]), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
      throw eBackupError(std::string("Backup: unreadable entry ") + names[aSlot]);
    // The stated size is checked against the slot's limit before the buffer is allocated.
    if (stat.size > zip_uint64_t(bounds[aSlot]))
      throw eBackupError(std::string("Backup: entry too large: ") + names[aSlot]);
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(indexOf[aSlot]), 0);
    if (!file)
      throw eBackupError(std::string("Backup: unreadable entry ") + names[aSlot] + ": " + zip_strerror(archive));
    QByteArray data(qsizetype(stat.size), '\0');
    zip_int64_t total = 0;
    // Reads until the stated size is reached or a read returns nothing or fails.
    while (total < zip_int64_t(stat.size)) {
      const zip_int64_t n = zip_fread(file, data.data() + total, zip_uint64_t(zip_int64_t(stat.size) - total));
      if (n <= 0)
        break;
      total += n;
    }
    // A stored size that lies is a damaged archive.
    char extra = 0;
    // Example: a stated size of 10 with 12 bytes stored reads 10 and then finds an extra byte; a
    // stated size of 10 with 8 bytes stored stops at 8. Both are thrown as damaged.
    const bool more = total == zip_int64_t(stat.size) && zip_fread(file, &extra, 1) > 0;
    zip_fclose(file);
    if (total != zip_int64_t(stat.size) || more)
      throw eBackupError(std::string("Backup: damaged entry ") + names[aSlot]);
    return data;
  };
  tBackupEntries entries;
  entries.User = readEntry(0);
  entries.ResultsV7 = readEntry(1);
  if (indexOf[2] >= 0) {
    entries.ResultsV8 = readEntry(2);
    entries.HasResultsV8 = true;
  }
  return entries;
}

// ---------------------------------------------------------------------------------------------
// tLoginUser

tLoginUser::tLoginUser(bool aFullyLoaded, tScoreLibraryBase* aScoreLibrary)
    : fCustomExPresets(std::make_unique<tCustomExSetupPresets>())
{
  // aFullyLoaded tells later saves and reloads whether all of the user's data is present.
  fFullyLoaded = aFullyLoaded;
  fCustomizedResultsPermit = tResultViewPermission::rvpAll;
  fPreferences->fOnLanguageChanged = [this](tSender, const QString& aLanguage) { HandleLanguageChanged(aLanguage); };
  fCustomExPresets->SetScoreLib(aScoreLibrary);
  // A failed load of the factory presets is shown, but construction goes on.
  if (fFactoryPresetsProvider) {
    QByteArray xml = fFactoryPresetsProvider();
    if (!xml.isEmpty()) {
      QBuffer stream(&xml);
      stream.open(QIODevice::ReadOnly);
      try {
        fCustomExPresets->LoadFromXMLStream(stream, true);
      } catch (const std::exception& e) {
        OSShowException(tOSMessageType::omtExceptionInternal, QStringLiteral("tLoginUser.Create"), e);
      }
      gProgStr.AddNotifyMeOnLoad(fCustomExPresets.get(), &tCustomExSetupPresets::LoadFactoryTitlesLanguage,
                                 QStringLiteral("tLoginUser.Create"));
      // Records the registration so the destructor removes only a notification that was actually
      // added.
      fListensToLanguage = true;
    }
  }
}

tLoginUser::~tLoginUser()
{
  if (fListensToLanguage)
    gProgStr.RemoveNotify(fCustomExPresets.get(), &tCustomExSetupPresets::LoadFactoryTitlesLanguage);
  // Clears the handler that captures this.
  if (fPreferences)
    fPreferences->fOnLanguageChanged = nullptr;
}

void tLoginUser::SetUserAuthentication(tUserAuthentication aValue)
{
  if (fUserAuthentication != aValue)
    fUserAuthentication = aValue;
}

void tLoginUser::AfterLoad()
{
  tXMLuser::AfterLoad();
  // Legacy base64 setups are converted only when no presets are present.
  if (fCustomExPresets->IsEmpty() && !fCustomExSetupBase64.isEmpty())
    ConvertLegacyCustomSetups(*fCustomExPresets, fCustomExSetupBase64);
}

void tLoginUser::HandleLanguageChanged(const QString& aLanguage)
{
  // Matching ignores case. Example: "Espanol" sets both tone namings to fixed do, "Italiano" sets
  // only ToneNaming, and a name containing "chinese" sets option bit 3 in the common data file
  // once, then marks the contact info as inside the firewall.
  const QString language = aLanguage.toLower();
  tUserSettings* settings = gUserSettings.get();
  if (language == u"espanol" || language == u"francais") {
    if (settings) {
      settings->D.ToneNaming = tToneNamingFileV6::tnFixedDo;
      settings->D.ToneNamingSinging = tToneNamingFileV6::tnFixedDo;
    }
  } else if (language == u"italiano" || language.contains(u"portugues")) {
    if (settings)
      settings->D.ToneNaming = tToneNamingFileV6::tnFixedDo;
  } else if (language.contains(u"chinese") && !gFileCommonV7.GetOption(3)) {
    // The option is changed between BeginUpdate and EndUpdate so that the read-modify-write of the
    // shared file is exclusive.
    gFileCommonV7.BeginUpdate();
    gFileCommonV7.SetOption(3, true);
    gFileCommonV7.EndUpdate();
    gContactInfo.fInsideFirewallChina = true;
  }
  // Runs for every language, since the available courses depend on the language.
  UpdateAvailableCourses();
}

void tLoginUser::UpdateCourseIDs()
{
  for (int i = 0; i < fCourseMode->Count(); ++i) {
    tCourseState* state = fCourseMode->Items(i);
    const bool standard = state->IsStandardCourse();
    // Only standard and user-assigned courses get ids: standard ones from path and category, the
    // others from the unique id in their file.
    if (!standard && state->CourseType() != tCourseType::ctUserAssigned)
      continue;
    const QString path = state->Path();
    if (path.isEmpty()) {
      kvWarnInternal(OSFormat(QStringLiteral("tLoginUser.UpdateCourseIDs: empty Path CourseType:%s"),
                              {CourseTypeToStr(state->CourseType())}));
      continue;
    }
    if (!gLoginUserCourses) {
      kvWarnInternal(QStringLiteral("tLoginUser.UpdateCourseIDs: gCourseCache not assigned"));
      continue;
    }
    state->SetCourseID(standard ? gLoginUserCourses->GetCourseIDFromPath(path, state->CourseCategory())
                                : gLoginUserCourses->GetUniqueCourseIDFromFile(path));
  }
  // The selection is re-resolved after the ids change.
  fCourseMode->UpdateSelectedCourseFromCourseID();
}

void tLoginUser::UpdateAvailableCourses()
{
  // "language:id,id;" - the part before the first ";", and its language before the first ":".
  auto split = [](const QString& aText, QString& aList) {
    // Example: "english:12,15;rest" gives the list "english:12,15" and the language "english".
    aList = aText.section(QLatin1Char(';'), 0, 0);
    return aList.section(QLatin1Char(':'), 0, 0);
  };
  const QString text =
      gLoginUserCourses ? gLoginUserCourses->GetAvailableCoursesInLanguage(fPreferences->Language()) : QString();
  QString after, before;
  const QString language = split(text, after);
  // If the previous list was for another language, the course mode gets an empty earlier list
  // instead of a list for a different language.
  if (split(fLastAvailableCoursesInLanguage, before) != language)
    before.clear();
  fCourseMode->UpdateAvailableCourses(before, after);
  fLastAvailableCoursesInLanguage = text;
}

QString tLoginUser::GetSelectedLessonTitle()
{
  switch (fCourseMode->ExSetupSource()) {
    case tExSetupSource::ceNotSet:
    case tExSetupSource::ceCustomized:
      // An exercise that is not in a course is titled with its exercise title followed by the
      // program string in parentheses.
      return OSFormat(QStringLiteral("%s (%s)"),
                      {gProgStr.ExerciseTitle(fCourseMode->CurrentExerciseID()), gProgStr.Lines(5264)});
    case tExSetupSource::ceCourse: {
      const tCourseState* state = fCourseMode->SelectedCourse();
      if (!state) {
        kvWarnInternal(QStringLiteral("tLoginUser.GetSelectedLessonTitle: SelectedCourse not assigned"));
        return QString();
      }
      const tModuleNLesson selected = state->SelectedLesson();
      const QString title =
          gLoginUserCourses ? gLoginUserCourses->GetNumberedLessonTitle(state->Path(), fCourseMode->CurrentExerciseID(),
                                                                        selected.Module, selected.Lesson)
                            : QString();
      if (title.isEmpty())
        kvWarnInternal(QStringLiteral("tLoginUser.GetSelectedLessonTitle: SelectedLesson not assigned"));
      return title;
    }
  }
  // Reached only for a source value that no case handles.
  kvWarnInternal(OSFormat(QStringLiteral("tLoginUser.GetSelectedLessonTitle: unsupported value of ExSetupSource:%d"),
                          {int(Ord(fCourseMode->ExSetupSource()))}));
  return QString();
}

void tLoginUser::BuildOrganizedResults()
{
  tUserInfo::BuildOrganizedResults();
  try {
    fOrganizedResults->AddMasterItemStatistics();
    // The all-results item, and with it the selected root item, exists only while a results list
    // exists.
    if (gResultsLoginUser)
      fSelectedRootItem = fOrganizedResults->AddMasterItemAllResults(*gResultsLoginUser);
    fOrganizedResults->AddMasterItemCustomized();
    for (int i = 0; i < fCourseMode->Count(); ++i) {
      const tCourseState* state = fCourseMode->Items(i);
      if (state->Path().isEmpty()) {
        kvWarnInternal(OSFormat(QStringLiteral("tLoginUser.BuildOrganizedResults: Error empty Path CourseType:%s"),
                                {CourseTypeToStr(state->CourseType())}));
        continue;
      }
      if (const tCourseStructure* course =
              GetCourseStructure(state->Path(), CourseTypeToCategory(state->CourseType())))
        fOrganizedResults->AddStructureFromCourse(course, true);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tLoginUser.BuildOrganizedResults: Error filling results"), e);
  }
}

bool tLoginUser::IsSchoolStudent() const
{
  if (!MainUserListCloudMode() || fCloudAccess != tUserAccess::xsStudent)
    return false;
  // Cloud-mode students are school students, except on the one account name checked here, where
  // they must belong to at least one class.
  return gPath.CloudAccountName().toLower() != u"korvane" || fClasses->Count() > 0;
}

void tLoginUser::PostProcessLoginUserLoad()
{
  const QString folder = gPath.LanguageFolder();
  const QString language = fPreferences->Language();
  // The stored language is kept only when it is set, the system language is not requested, and its
  // .lan file exists in the language folder; otherwise one is chosen from that folder.
  if (!language.isEmpty() && !fPreferences->GetOption(tUserSettingBoolean::usbUseSysLanguage) &&
      QFileInfo::exists(folder + language + QStringLiteral(".lan")))
    return;
  fPreferences->SetLanguage(tLanguages::ChooseLanguage(folder));
}

bool tLoginUser::UpdateCourseAssignments()
{
  try {
    // Exceptions are shown and turned into false.
    return UpdateAssignments(false);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tLoginUser.UpdateCourseAssignments"), e);
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// The course position

bool tLoginUser::ActiveExercise(const tCourseStructure* aCourse, const QString& aCaller, tExerciseID& aExercise) const
{
  if (!aCourse) {
    kvWarnInternal(aCaller + QStringLiteral(": aCourse not assigned"));
    return false;
  }
  if (!fCourseMode->SelectedCourse()) {
    kvWarnInternal(aCaller + QStringLiteral(": CourseMode.SelectedCourse not assigned"));
    return false;
  }
  // Every exercise of a mixed-mode course shares the excNone entry.
  aExercise = aCourse->OrganizeType == tOrganizeType::ttOrganizeMixedMode ? tExerciseID::excNone
                                                                                : fCourseMode->CurrentExerciseID();
  return true;
}

// Throws std::out_of_range when the stored module or lesson lies outside aCourse; a course that
// differs from the state's own course only gets a warning.
bool tLoginUser::GetSelectedLesson(const tCourseStructure* aCourse, tExerciseID aExerciseID, int32_t& aModuleIndex,
                                   int32_t& aLessonIndex)
{
  if (!aCourse) {
    kvWarnInternal(QStringLiteral("tLoginUser.GetSelectedLesson: aCourse not assigned"));
    return false;
  }
  if (!fCourseMode) {
    kvWarnInternal(QStringLiteral("tLoginUser.GetSelectedLesson: CourseMode not assigned"));
    return false;
  }
  const tCourseState* state = fCourseMode->SelectedCourse();
  if (!state) {
    kvWarnInternal(QStringLiteral("tLoginUser.GetSelectedLesson: CourseMode.SelectedCourse not assigned"));
    return false;
  }
  const tExerciseID exercise =
      aCourse->OrganizeType == tOrganizeType::ttOrganizeMixedMode ? tExerciseID::excNone : aExerciseID;
  const tCourseStructure* own = state->FullCourse();
  if (own && own->FilePath != aCourse->FilePath)
    kvWarnInternal(OSFormat(QStringLiteral("tUserInfo.GetSelectedLesson: aCourse:%s <> lCourseState.FullCourse:%s"),
                            {aCourse->FilePath, own->FilePath}));
  // The state's own entry for the exercise (an assigned course's lives in its assignment), as
  // stored: aCourse decides whether it is there.
  tModuleNLesson selected;
  state->CourseSelected().GetModuleAndLesson(tExerciseStateType::estCurrent, exercise, selected.Module,
                                             selected.Lesson);
  if (selected.Module < 0 || selected.Module >= aCourse->ModuleCount(exercise) || selected.Lesson < 0 ||
      selected.Lesson >= aCourse->LessonCount(exercise, selected.Module))
    throw std::out_of_range(OSFormat(QStringLiteral("tLoginUser.GetSelectedLesson: module %d lesson %d out of range"),
                                     {selected.Module, selected.Lesson})
                                .toStdString());
  aModuleIndex = selected.Module;
  aLessonIndex = selected.Lesson;
  return true;
}

// The outputs stay untouched when ActiveExercise fails. Example with 3 modules: a selection of
// (5,2) becomes (0,0), and (1,9) becomes (1,0) when module 1 has 4 lessons.
void tLoginUser::GetSafeSelectedLesson(const tCourseStructure* aCourse, int32_t& aModuleIndex, int32_t& aLessonIndex)
{
  tExerciseID exercise = tExerciseID::excNone;
  if (!ActiveExercise(aCourse, QStringLiteral("tLoginUser.GetSafeSelectedLesson"), exercise))
    return;
  const tModuleNLesson selected = fCourseMode->SelectedCourse()->SelectedLesson();
  aModuleIndex = selected.Module;
  aLessonIndex = selected.Lesson;
  if (aModuleIndex < 0 || aModuleIndex >= aCourse->ModuleCount(exercise)) {
    aModuleIndex = 0;
    aLessonIndex = 0;
  } else if (aLessonIndex < 0 || aLessonIndex >= aCourse->LessonCount(exercise, aModuleIndex)) {
    aLessonIndex = 0;
  }
}

// Example with lesson counts [2,0,3]: from (0,1), module 0 has no further lesson and module 1 is
// empty, so the result is (2,0); from (2,2) there is no next module and false is returned.
bool tLoginUser::SafeIncrementSelectedLesson(const tCourseStructure* aCourse)
{
  tExerciseID exercise = tExerciseID::excNone;
  if (!ActiveExercise(aCourse, QStringLiteral("tLoginUser.SafeIncrementSelectedLesson"), exercise))
    return false;
  const int32_t modules = aCourse->ModuleCount(exercise);
  int32_t module = 0, lesson = 0;
  GetSafeSelectedLesson(aCourse, module, lesson);
  // A course without modules clamps to (0,0) and ends here.
  if (module >= modules)
    return false;
  if (lesson + 1 < aCourse->LessonCount(exercise, module)) {
    ++lesson;
  } else {
    // The first lesson of the next module that has lessons.
    int32_t next = module + 1;
    while (next < modules && aCourse->LessonCount(exercise, next) <= 0)
      ++next;
    if (next >= modules)
      return false;
    module = next;
    lesson = 0;
  }
  fCourseMode->SelectedCourse()->SetSelectedLesson(tModuleNLesson{module, lesson});
  return true;
}

bool tLoginUser::SafePriorSelectedLesson(const tCourseStructure* aCourse, int32_t aPriorlesson)
{
  tExerciseID exercise = tExerciseID::excNone;
  if (!ActiveExercise(aCourse, QStringLiteral("tLoginUser.SafePriorSelectedLesson"), exercise))
    return false;
  tModuleNLesson selected = fCourseMode->SelectedCourse()->SelectedLesson();
  if (selected.Module < 0 || selected.Module >= aCourse->ModuleCount(exercise)) {
    kvWarnInternal(QStringLiteral("tLoginUser.SafePriorSelectedLesson: out of range: lSelectedLesson.Module=") +
                   QString::number(selected.Module));
    return false;
  }
  // A negative aPriorlesson moves back relative to the current lesson, while zero or more is an
  // absolute lesson index.
  const int32_t target = aPriorlesson < 0 ? selected.Lesson + aPriorlesson : aPriorlesson;
  if (target < 0) {
    // Example: from (2,1) with -2 the target is -1, so the selection becomes (1,0), the first
    // lesson of the previous module rather than its last; from module 0 it returns false.
    if (selected.Module == 0)
      return false;
    selected = tModuleNLesson{selected.Module - 1, 0};
  } else if (target < aCourse->LessonCount(exercise, selected.Module)) {
    selected.Lesson = target;
  }
  fCourseMode->SelectedCourse()->SetSelectedLesson(selected);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Backup

bool tLoginUser::ExportAllToFile(const QString& aFilename)
{
  auto file = tSharedFiles::OpenForWrite(aFilename, QString(), true);
  if (!file)
    return false;
  try {
    ExportAllToStream(*file);
  } catch (const std::exception& e) {
    // The partly written file is discarded; otherwise the result of committing it is returned.
    file->Discard();
    OSShowException(tOSMessageType::omtException, QStringLiteral("tLoginUser.ExportAllToFile"), e);
    return false;
  }
  return file->Commit();
}

void tLoginUser::ExportAllToStream(QIODevice& aStream)
{
  kvAssert(gResultsLoginUser != nullptr, QStringLiteral("tLoginUser.ExportToStream: gResultsLoginUser not assigned"));
  // Loads the results first so the archive holds them all.
  gResultsLoginUser->LoadResults();

  QBuffer user;
  user.open(QIODevice::ReadWrite);
  const bool loaded = fFullyLoaded;
  // Forced to true while the user XML is written, then set back to its earlier value.
  fFullyLoaded = true;
  const bool written =
      SaveToXMLStream(tCloudApiVersion::cavApi12, tUserXMLSections::All(), false, tXMLMode::xmlLocal, user, true);
  fFullyLoaded = loaded;
  if (!written)
    throw eBackupError("Backup: the user could not be written");

  QBuffer resultsV7;
  resultsV7.open(QIODevice::ReadWrite);
  gResultsLoginUser->SaveToStream(resultsV7, tResultDataVersion::rdv10);
  QByteArray v8;
  const bool withV8 =
      gResultsLoginUser->FileDataVersion() == tResultDataVersion::rdv20 || gPath.UseDoubleResultVersionFiles();
  if (withV8) {
    QBuffer resultsV8(&v8);
    resultsV8.open(QIODevice::WriteOnly);
    gResultsLoginUser->SaveToStream(resultsV8, tResultDataVersion::rdv20);
  }
  const QByteArray archive = WriteBackupArchive(user.data(), resultsV7.data(), withV8 ? &v8 : nullptr);
  if (aStream.write(archive) != archive.size())
    throw eBackupError("Backup: the archive could not be written");
}

void tLoginUser::ImportAllFromFile(const QString& aFilename, bool& aDoUploadToCloud)
{
  aDoUploadToCloud = false;
  kvAssert(gResultsLoginUser != nullptr,
           QStringLiteral("tLoginUser.ImportAllFromFile: gResultsLoginUser not assigned"));
  QFile file(aFilename);
  if (!file.open(QIODevice::ReadOnly))
    throw eBackupError("Backup: the file cannot be opened: " + aFilename.toStdString());
  // The file's size is checked before readAll; ReadBackupArchive checks the byte count again.
  if (file.size() > cMaxBackupBytes)
    throw eBackupError("Backup: the archive is too large");
  const tBackupEntries entries = ReadBackupArchive(file.readAll());
  file.close();

  // Only the preferences and the presets of the backup's user are taken.
  tLoginUser backupUser(false, fCustomExPresets->ScoreLibrary());
  // Without this, loading the backup's language would change the login user's tone naming and
  // common-data options.
  backupUser.Preferences().fOnLanguageChanged = nullptr;  // the program settings are the login user's
  QByteArray userBytes = entries.User;
  QBuffer userStream(&userBytes);
  userStream.open(QIODevice::ReadOnly);
  if (!backupUser.LoadFromXMLStream(tCloudApiVersion::cavDetect, tXMLMode::xmlLocal, userStream, true))
    throw eBackupError("Backup: the user entry cannot be read");
  fPreferences->Assign(backupUser.Preferences());
  fCustomExPresets->Assign(*backupUser.fCustomExPresets);

  // Version 8 results are used only when the backup has them and this installation uses that
  // format; otherwise the version 7 entry is imported.
  const bool useV8 = entries.HasResultsV8 && (gResultsLoginUser->FileDataVersion() == tResultDataVersion::rdv20 ||
                                              gPath.UseDoubleResultVersionFiles());
  QByteArray results = useV8 ? entries.ResultsV8 : entries.ResultsV7;
  QBuffer resultStream(&results);
  resultStream.open(QIODevice::ReadOnly);
  gResultsLoginUser->LoadResults();
  const bool cloud = MainUserListCloudMode();
  const int imported = gResultsLoginUser->ImportFromStream(
      resultStream, useV8 ? tResultDataVersion::rdv20 : tResultDataVersion::rdv10, cloud);
  // Results are saved, and the upload is asked for in cloud mode, only when at least one result
  // was imported; the message is shown either way.
  if (imported > 0) {
    gResultsLoginUser->SaveAllResults(false);
    aDoUploadToCloud = cloud;
  }
  OSShowMessage(tOSMessageType::omtGeneral, 1, gProgStr.Lines(4029), QString());
}
