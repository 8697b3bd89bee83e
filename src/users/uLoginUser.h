#pragma once
// The logged-in user: its profile with the custom exercise presets, the language it follows,
// its place in the selected course, and the backup of the user with its results.
//
// Backup archive (ZIP, deflate): "UserV7.kvb" the user file (local form, all sections, in the
// encrypted container), "ResultsV7.kvb" every result in the older record layout, and, when the
// results use the newer layout or double-file mode is on, "ResultsV8.kvb" in the newer one.
// Reading checks every entry name and size before anything is taken from the archive.

#include "foundation/uEnum.h"
#include "users/uResults_Lists.h"
#include "users/uCourseServices.h"
#include "users/uUserInfo.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

#include <cstdint>
#include <memory>
#include <stdexcept>

class QIODevice;
class tCourseLesson;
class tCustomExSetupPresets;
class tScoreLibraryBase;
struct tCourseStructure;

enum class tUserAuthentication : uint8_t { uaNone, uaLocal, uaCloudOnline, uaCloudOffline };
KV_ENUM_LAST(tUserAuthentication, uaCloudOffline)

// The result list of the logged-in user; the main user list creates it at login.
extern std::unique_ptr<tResultsLoginUser> gResultsLoginUser;

// A backup archive that cannot be read or written.
class eBackupError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* cBackupUserEntry = "UserV7.kvb";
inline constexpr const char* cBackupResultsV7Entry = "ResultsV7.kvb";
inline constexpr const char* cBackupResultsV8Entry = "ResultsV8.kvb";

// What the login user asks of the courses area (above users), which installs it at start-up.
// Without it there are no available standard courses, no course ids and no lesson titles.
class iLoginUserCourses
{
public:
  virtual ~iLoginUserCourses() = default;
  // language ":" xml ids joined by "," and ended by ";".
  virtual QString GetAvailableCoursesInLanguage(const QString& aLanguage) = 0;
  // The course cache's id of a standard course path.
  virtual uint64_t GetCourseIDFromPath(const QString& aCoursePath, tCourseCategory aCategory) = 0;
  // The id in a course file's header; 0 when unreadable.
  virtual uint64_t GetUniqueCourseIDFromFile(const QString& aCoursePath) = 0;
  // "module.lesson title" of a lesson of the course (numbers from 1); empty when there is none.
  virtual QString GetNumberedLessonTitle(const QString& aCoursePath, tExerciseID aExerciseID, int32_t aModule,
                                         int32_t aLesson) = 0;
};
// Installs the services (not owned; nullptr: none); returns the ones installed before.
iLoginUserCourses* SetLoginUserCourses(iLoginUserCourses* aCourses);

class tLoginUser : public tUserInfo
{
public:
  tLoginUser(bool aFullyLoaded, tScoreLibraryBase* aScoreLibrary);
  ~tLoginUser() override;

  bool IsLoginUser() const override { return true; }
  tCustomExSetupPresets* CustomExPresets() const override { return fCustomExPresets.get(); }
  void AfterLoad() override;
  // The base build, then the statistics, all-results (selected) and customised master items
  // and the structure of each course state's course.
  void BuildOrganizedResults() override;

  tUserAuthentication UserAuthentication() const { return fUserAuthentication; }
  void SetUserAuthentication(tUserAuthentication aValue);

  // The preferences' language-changed event: adjusts the tone namings of the program settings.
  void HandleLanguageChanged(const QString& aLanguage);
  // In cloud mode, a student of a school account (any account but the default one, or the
  // default one while enrolled in a class).
  bool IsSchoolStudent() const;
  // Makes sure a UI language is chosen after the settings were loaded.
  void PostProcessLoginUserLoad();
  bool UpdateCourseAssignments();
  // The course ids of the standard and user-assigned course states, then the selected state
  // again by its id.
  void UpdateCourseIDs();
  // The visible courses follow the standard courses available in the preferences' language.
  void UpdateAvailableCourses();
  // The title of what the user is working on: the exercise (customised) or the selected lesson.
  QString GetSelectedLessonTitle();

  // The selected lesson of aCourse for an exercise: its module and lesson indexes in the course's
  // module list of that exercise (the mixed list when the course is organised in mixed mode),
  // which the courses area turns into its lesson. False, after a warning, when the course, the
  // course mode or its selected course state is missing; a course other than the state's own
  // is warned about and still used. Indexes outside the lists raise std::out_of_range.
  bool GetSelectedLesson(const tCourseStructure* aCourse, tExerciseID aExerciseID, int32_t& aModuleIndex,
                         int32_t& aLessonIndex);
  // The selected course state's position in aCourse, made safe: a module outside the active
  // module list gives module 0 and lesson 0; a lesson outside the module gives lesson 0.
  void GetSafeSelectedLesson(const tCourseStructure* aCourse, int32_t& aModuleIndex, int32_t& aLessonIndex);
  // The next lesson, into the next module at a module's end; false at the course's end.
  bool SafeIncrementSelectedLesson(const tCourseStructure* aCourse);
  // aPriorlesson < 0: that many lessons back; else that lesson of the same module.
  bool SafePriorSelectedLesson(const tCourseStructure* aCourse, int32_t aPriorlesson);

  // Creates (overwrites) the file through a temporary file and writes the backup.
  bool ExportAllToFile(const QString& aFilename);
  // Writes the backup archive to aStream at its position; raises eBackupError when it cannot.
  void ExportAllToStream(QIODevice& aStream);
  // Takes the preferences and presets of the backup's user and merges its results into the
  // login result list. Raises eBackupError for an unreadable archive or a missing entry.
  void ImportAllFromFile(const QString& aFilename, bool& aDoUploadToCloud);

  // Bounds of the backup as read.
  static constexpr int64_t cMaxBackupBytes = 512 * 1024 * 1024;
  static constexpr int64_t cMaxBackupUserBytes = 16 * 1024 * 1024;
  static constexpr int64_t cMaxBackupResultsBytes = 512 * 1024 * 1024;

  // The factory presets of the program bundle (its "AID_FactoryPresetsXML" asset as XML; empty
  // when there is none). The courses area installs it; without it a login user has no factory
  // presets.
  static std::function<QByteArray()> fFactoryPresetsProvider;

private:
  // The exercise whose module list holds the position (excNone for a mixed-mode course); false
  // (after the warning of aCaller) without a course or a selected course state.
  bool ActiveExercise(const tCourseStructure* aCourse, const QString& aCaller, tExerciseID& aExercise) const;

  tUserAuthentication fUserAuthentication = tUserAuthentication::uaNone;
  bool fListensToLanguage = false;
  std::unique_ptr<tCustomExSetupPresets> fCustomExPresets;
};

// The entries of a backup archive held in memory; the names are checked first (only the three
// entry names above, each at most once, no folders) and each size against its bound. Raises
// eBackupError.
struct tBackupEntries
{
  QByteArray User;
  QByteArray ResultsV7;
  QByteArray ResultsV8;
  bool HasResultsV8 = false;
};
tBackupEntries ReadBackupArchive(const QByteArray& aArchive);
// A backup archive with the three entries (aResultsV8 null: without that entry). Raises
// eBackupError.
QByteArray WriteBackupArchive(const QByteArray& aUser, const QByteArray& aResultsV7, const QByteArray* aResultsV8);
