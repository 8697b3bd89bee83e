#pragma once
// The course editor's model: the course in edit and what the editor does with it as a whole —
// new, open, save, save as, the check before saving, the activity to show first, the module
// last selected per activity, and the lesson plan of the course as an HTML page.
//
// The course object lives as long as the view model; new and open clear and refill it, so the
// editor's panels may keep pointers to it. Main thread only.

#include "courses/uCourse.h"
#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"

#include <QString>

#include <functional>
#include <memory>

class tHTMLtemplate;

// The logged-in user's first and last name, joined by a blank: the author of a new course. The
// start-up installs the answer of the main user list; until then the author stays empty.
using tCourseAuthorProvider = std::function<QString()>;
// Installs the provider; returns the one installed before.
tCourseAuthorProvider SetCourseAuthorProvider(tCourseAuthorProvider aProvider);

class tVMCourseEditor
{
public:
  // The lesson plan's template, in the report templates folder of the data root (copied there
  // from the program folder when missing).
  static constexpr const char* cLessonPlanTemplate = "WorkbookLessonPlan.html";
  // The largest template the lesson plan reads.
  static constexpr int64_t cLessonPlanTemplateMaxBytes = 1024 * 1024;

  tVMCourseEditor();
  ~tVMCourseEditor();
  tVMCourseEditor(const tVMCourseEditor&) = delete;
  tVMCourseEditor& operator=(const tVMCourseEditor&) = delete;

  // An empty mixed-mode course authored by the login user; always true.
  bool NewCourse();
  // False (a new empty course and a message naming the file) when the file does not load.
  bool OpenCourse(const QString& aFilename);
  // Writes the course over its own file. False when the course has no file yet (nothing is
  // written: the editor asks for a name), when the file has gone (a warning, nothing written)
  // and when the write fails; the course counts as changed until a write succeeded.
  bool SaveCourse();
  // Writes the course under a new name in that version; true when the write succeeded.
  bool SaveAsCourse(const QString& aFilename, tLessonVersion aLessonVersion);
  // False, after telling the user (UI string 6150), for a course without a single lesson.
  bool SaveCoursePreCheck();
  // By exercise: the first activity in display order whose list holds a module (excNone when
  // none); excNone for a mixed-mode course.
  tExerciseID GetActivityWithContent() const;
  int GetSelectedModule(tExerciseID aExerciseID) const { return fSelectedModule[aExerciseID]; }
  void SetSelectedModule(tExerciseID aExerciseID, int aValue) { fSelectedModule[aExerciseID] = aValue; }
  // Writes the lesson plan into the private temporary folder and opens it with the shell. The
  // file written, empty when the template was not usable (the user was told).
  QString CreateCourseOverviewReport();

  tCourse& Course() const { return *fCourse; }
  bool CourseChanged() const { return fCourseChanged; }
  void SetCourseChanged(bool aValue) { fCourseChanged = aValue; }

  // The lesson plan's text as written (lines ended by CR LF, no byte order mark) from a loaded
  // template; the file name it gets. Exposed for the tests and the fuzz harness.
  static QString BuildLessonPlan(const tCourse& aCourse, const tHTMLtemplate& aTemplate);
  static QString LessonPlanFileName(const tCourse& aCourse);

private:
  void ResetSelectedModules();
  bool WriteCourse(const QString& aFilename, tLessonVersion aLessonVersion, const char* aCaller);

  std::unique_ptr<tCourse> fCourse;
  bool fCourseChanged = false;
  tEnumArray<tExerciseID, int> fSelectedModule{};
};

// The sections a lesson plan template must hold, in order.
QStringList LessonPlanSections();
