// The course editor's model: new, open, save (with the cached course following), the check
// before saving, the activity and module choice after opening, and the lesson plan.
#include "screens/kvScreensFixtures.h"

#include "foundation/uSharedFiles.h"
#include "support/kvRecordingLauncher.h"

#include <QUrl>

using namespace kvScreensTest;

namespace {

using enum tExerciseID;

class tVMCourseEditorTest : public tEditorTest
{
protected:
  // Puts a template into the data root's report templates folder.
  static void WriteTemplate(const QByteArray& aBytes)
  {
    // An ASSERT failure here returns from this helper only; the calling test carries on.
    QDir().mkpath(gPath.ReportTemplatesFolder());
    ASSERT_TRUE(WriteFileBytes(gPath.ReportTemplatesFolder() + "WorkbookLessonPlan.html", aBytes));
  }
  static QByteArray Section(const char* aName, const char* aContent)
  {
    // Each section is its content placed between a begin marker naming it and a shared end marker,
    // each on its own line.
    return QByteArray("<!--TEMPLATE_SECTION_BEGIN ") + aName + "-->\n" + aContent + "\n<!--TEMPLATE_SECTION_END-->\n";
  }
  // Every section; ModuleEnd keeps a placeholder that is never filled.
  static QByteArray TestTemplate()
  {
    return Section("DocHeader", "<h1>[[DocTitle]]</h1>") + Section("ActivityBegin", "<h2>[[ActivityTitle]]</h2>") +
           Section("ModuleBegin", "<h3>[[ModuleTitle]]</h3>") + Section("Lesson", "<li>[[LessonTitle]]</li>") +
           Section("ModuleEnd", "</ul>[[ModuleTitle]]") + Section("ActivityEnd", "</section>") +
           Section("DocFooter", "<p>end</p>\n</body>");
  }
  // Plan files go to the temp folder and are named from the course title.
  static QString PlanPath(const QString& aName) { return gPath.TempFolder() + aName + "-LessonPlan.html"; }
};

TEST_F(tVMCourseEditorTest, ANewCourseIsMixedAuthoredByTheLoginUserAndNeverSavedWithoutAName)
{
  tReports reports;
  tVMCourseEditor editor;
  // A fresh editor reports module 0 as selected for every activity.
  for (int i = 0; i < EnumCount<tExerciseID>(); ++i)
    EXPECT_EQ(editor.GetSelectedModule(EnumFromOrd<tExerciseID>(i)), 0) << i;
  EXPECT_FALSE(editor.CourseChanged());

  tCourse* course = &editor.Course();
  editor.Course().Header().fTitle = "Old";
  editor.SetCourseChanged(true);
  EXPECT_TRUE(editor.NewCourse());
  EXPECT_EQ(&editor.Course(), course);  // the same object, refilled
  EXPECT_EQ(course->GetOrganizeType(), tOrganizeType::ttOrganizeMixedMode);
  EXPECT_EQ(course->Header().fAuthor, "First Last");
  EXPECT_EQ(course->Header().fTitle, "");
  EXPECT_FALSE(editor.CourseChanged());

  // Never saved: no path, nothing written, the window asks for a name.
  editor.SetCourseChanged(true);
  EXPECT_FALSE(editor.SaveCourse());
  EXPECT_TRUE(editor.CourseChanged());
  EXPECT_EQ(reports.fDialogs.Count(), 0);

  // A course whose only module holds no lesson is empty.
  course->GetModuleList(excNone).AddModule(std::make_unique<tCourseModule>(0, excNone, "Empty"));
  EXPECT_FALSE(editor.SaveCoursePreCheck());
  ASSERT_EQ(reports.fDialogs.Count(), 1);
  EXPECT_EQ(reports.fDialogs.Last().Text, "The course holds no lesson");
  EXPECT_EQ(reports.Take(), QStringList());  // a general message, not reported
  // One lesson in module 0 is enough to pass, and the dialog count stays at one.
  auto lesson = tCourseLesson::CreateForExercise(excIntvalId);
  lesson->SetModuleIndex(0);
  course->AddLesson(std::move(lesson));
  EXPECT_TRUE(editor.SaveCoursePreCheck());
  EXPECT_EQ(reports.fDialogs.Count(), 1);
}

TEST_F(tVMCourseEditorTest, FilesThatDoNotOpenLeaveANewEmptyCourseAndTellTheUser)
{
  // A course file of a newer program: "KC73" with a plausible size.
  tFileCourse ear;
  FillEar(ear, "Ear");
  const QString good = SaveCourseFile(ear, "ear.tut");
  QByteArray newer = ReadFileBytes(good);
  newer[3] = '3';
  const QString newerPath = fRoot->FilePath("newer.tut");
  ASSERT_TRUE(WriteFileBytes(newerPath, newer));
  const QString standardPath = gPath.CoursesFolder() + "EarTraining.tut::English_US";

  struct tCase
  {
    QString Path;
    bool Alert;
    QString Text;
  };
  // Each case first opens a good course and marks it changed, which shows that a failed open
  // replaces it with a new empty course instead of keeping it.
  for (const tCase& c : {tCase{newerPath, true, "Newer file"},
                         tCase{fRoot->FilePath("missing.tut"), false, "The course cannot be opened"},
                         tCase{standardPath, false, "The course cannot be opened"}}) {
    SCOPED_TRACE(c.Path.toStdString());
    tReports reports;
    tVMCourseEditor editor;
    ASSERT_TRUE(editor.OpenCourse(good));
    editor.SetCourseChanged(true);
    EXPECT_FALSE(editor.OpenCourse(c.Path));
    EXPECT_FALSE(editor.CourseChanged());
    EXPECT_EQ(editor.Course().GetOrganizeType(), tOrganizeType::ttOrganizeMixedMode);
    EXPECT_TRUE(editor.Course().IsEmpty());
    EXPECT_EQ(editor.Course().GetModuleList(excNone).Count(), 0);
    EXPECT_EQ(editor.Course().GetFilePath(), "");
    EXPECT_EQ(editor.Course().Header().fAuthor, "First Last");
    ASSERT_GE(reports.fDialogs.Count(), 1);
    // The dialog text is the message, a blank line in CRLF form, then the path that was tried.
    EXPECT_EQ(reports.fDialogs.Last().Text, c.Text + "\r\n\r\n" + c.Path);
    // Only the alert reaches the reports (the standard path's refusal is an internal warning).
    const QStringList reported = reports.Take();
    EXPECT_EQ(reported.filter("Newer file").size(), c.Alert ? 1 : 0) << reported.join("\n").toStdString();
    EXPECT_EQ(reported.filter("cannot be opened").size(), 0);
  }
}

TEST_F(tVMCourseEditorTest, OpeningChoosesTheFirstActivityWithContentAndTheFirstModules)
{
  tReports reports;
  struct tCase
  {
    std::vector<tExerciseID> Lists;
    tExerciseID Activity;
  };
  // In the third case IntvalComp is chosen although MelodyDict was added first, so the choice
  // follows the order of the activities, not the order in which the lists were filled.
  for (const tCase& c : {tCase{{excChordId}, excChordId}, tCase{{excMelodyDict}, excMelodyDict},
                         tCase{{excMelodyDict, excIntvalComp}, excIntvalComp}}) {
    tFileCourse course;
    course.Header().InitNewCourse("T");
    course.Header().fOrganizeType = tOrganizeType::ttOrganizeByExercise;
    for (tExerciseID e : c.Lists) {
      tCourseModuleList& list = course.GetModuleList(e);
      list.AddModule(std::make_unique<tCourseModule>(0, e, "M"));
      auto lesson = tCourseLesson::CreateForExercise(e);
      lesson->SetModuleIndex(0);
      list.AddLesson(std::move(lesson));
    }
    const QString path = SaveCourseFile(course, "byexercise.tut");
    tVMCourseEditor editor;
    ASSERT_TRUE(editor.OpenCourse(path));
    EXPECT_EQ(editor.GetActivityWithContent(), c.Activity);
    for (int i = 0; i < EnumCount<tExerciseID>(); ++i) {
      const tExerciseID e = EnumFromOrd<tExerciseID>(i);
      const bool filled = std::find(c.Lists.begin(), c.Lists.end(), e) != c.Lists.end();
      // Lists with a module start at module 0, empty ones at -1.
      EXPECT_EQ(editor.GetSelectedModule(e), filled ? 0 : -1) << i;
    }
  }
  // A mixed course: no activity; the mixed list's entry is 0 when it holds a module.
  tFileCourse ear;
  FillEar(ear, "Ear");
  tVMCourseEditor editor;
  ASSERT_TRUE(editor.OpenCourse(SaveCourseFile(ear, "ear.tut")));
  EXPECT_EQ(editor.GetActivityWithContent(), excNone);
  EXPECT_EQ(editor.GetSelectedModule(excNone), 0);
  EXPECT_EQ(editor.GetSelectedModule(excChordId), -1);
  EXPECT_EQ(reports.Take(), QStringList());
}

TEST_F(tVMCourseEditorTest, SavingWritesLv71AndTheCachedCourseFollowsInTheSameObject)
{
  tReports reports;
  tVMCourseEditor editor;
  editor.NewCourse();
  FillEar(editor.Course(), "Ear");
  editor.SetCourseChanged(true);
  const QString path = fRoot->FilePath("saved.tut");
  // The header written for the current save version starts with "KC71".
  ASSERT_TRUE(editor.SaveAsCourse(path, tCourseHeader::GetSaveLessonVersion()));
  EXPECT_FALSE(editor.CourseChanged());
  EXPECT_EQ(editor.Course().GetFilePath(), path);
  EXPECT_EQ(ReadFileBytes(path).left(4), "KC71");

  // Another screen holds the course from the cache.
  tLessonVersion version{};
  // The cache hands out the course as another screen would hold it.
  tCourse* cached = gCourseCache.GetCourse(path, tCourseCategory::ccNotSet, true, version);
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->Header().fTitle, "Ear");

  editor.Course().Header().fTitle = "Ear, revised";
  editor.SetCourseChanged(true);
  ASSERT_TRUE(editor.SaveCourse());
  EXPECT_FALSE(editor.CourseChanged());
  EXPECT_EQ(ReadFileBytes(path).left(4), "KC71");
  // After the second save the cache gives back the same pointer with the new title, so screens
  // holding it see the change without reloading.
  EXPECT_EQ(gCourseCache.GetCourse(path, tCourseCategory::ccNotSet, true, version), cached);
  EXPECT_EQ(cached->Header().fTitle, "Ear, revised");
  EXPECT_EQ(reports.Take(), QStringList());
}

TEST_F(tVMCourseEditorTest, LostFilesAndFailedWritesKeepTheEditsMarkedUnsaved)
{
  tVMCourseEditor editor;
  editor.NewCourse();
  FillEar(editor.Course(), "Ear");
  const QString path = fRoot->FilePath("gone.tut");
  ASSERT_TRUE(editor.SaveAsCourse(path, tLessonVersion::lv71));

  // The file was deleted behind the editor's back: warned, nothing written, not saved.
  ASSERT_TRUE(QFile::remove(path));
  editor.SetCourseChanged(true);
  {
    tWarnCatcher warnings;
    EXPECT_FALSE(editor.SaveCourse());
    EXPECT_EQ(warnings.Messages(), QStringList{"tVMCourseEditor.SaveCourse: not exists File:" + path});
  }
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(editor.CourseChanged());

  // A file held by another reader cannot be replaced: reported, the old file stays.
  ASSERT_TRUE(editor.SaveAsCourse(path, tLessonVersion::lv71));
  const QByteArray before = ReadFileBytes(path);
  editor.Course().Header().fTitle = "Changed";
  editor.SetCourseChanged(true);
  {
    tReports reports;
    // While the file is held open through tSharedFiles, the save cannot replace it.
    std::unique_ptr<QFile> reader = tSharedFiles::OpenForRead(path, false);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(editor.SaveCourse());
    const QString reported = reports.Take().join("\n");
    EXPECT_TRUE(reported.contains("tVMCourseEditor.SaveCourse: " + path)) << reported.toStdString();
  }
  EXPECT_TRUE(editor.CourseChanged());
  EXPECT_EQ(ReadFileBytes(path), before);

  // Save as into a folder that does not exist, and in a version that cannot be written.
  for (const auto& [target, lessonVersion] : {std::pair{fRoot->FilePath("no/such/folder/x.tut"), tLessonVersion::lv71},
                                              std::pair{fRoot->FilePath("future.tut"), tLessonVersion::lvFuture}}) {
    tReports reports;
    EXPECT_FALSE(editor.SaveAsCourse(target, lessonVersion));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(editor.CourseChanged());
    EXPECT_EQ(editor.Course().GetFilePath(), path);
    EXPECT_GE(reports.fDialogs.Count(), 1);
  }
}

TEST_F(tVMCourseEditorTest, TheLessonPlanOfAMixedCourseListsModulesAndLessons)
{
  tRecordingLauncher launcher;
  tReports reports;
  WriteTemplate(TestTemplate());
  tVMCourseEditor editor;
  editor.NewCourse();
  FillEar(editor.Course(), "Ear");
  // Writes the plan, hands it to the launcher and returns the file path.
  const QString file = editor.CreateCourseOverviewReport();
  EXPECT_EQ(file, PlanPath("Ear"));
  // The file starts with a UTF-8 byte order mark and ends every line with CRLF. A mixed course has
  // no activity sections, Module 2 has no lesson yet still gets its begin and end, and the
  // ModuleEnd placeholder stays as written.
  EXPECT_EQ(ReadFileBytes(file), QByteArray("\xEF\xBB\xBF"
                                            "<h1>Ear</h1>\r\n"
                                            "<h3>1: Scales</h3>\r\n"
                                            "<li>1.1 One</li>\r\n"
                                            "<li>1.2 Two</li>\r\n"
                                            "</ul>[[ModuleTitle]]\r\n"
                                            "<h3>2: Module 2</h3>\r\n"
                                            "</ul>[[ModuleTitle]]\r\n"
                                            "<p>end</p>\r\n"
                                            "</body>\r\n"));
  EXPECT_EQ(launcher.fUrls, QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});

  // Nothing but the frame for an empty course; the plan of the same name is overwritten.
  editor.NewCourse();
  editor.Course().Header().fTitle = "Ear";
  EXPECT_EQ(editor.CreateCourseOverviewReport(), file);
  EXPECT_EQ(ReadFileBytes(file), QByteArray("\xEF\xBB\xBF<h1>Ear</h1>\r\n<p>end</p>\r\n</body>\r\n"));
  EXPECT_EQ(reports.Take(), QStringList());
}

TEST_F(tVMCourseEditorTest, TheLessonPlanByExerciseListsOnlyActivitiesWithModulesInDisplayOrder)
{
  tRecordingLauncher launcher;
  WriteTemplate(TestTemplate());
  tVMCourseEditor editor;
  // Melodic dictation is given before chord identification, but the plan lists chord
  // identification first, each activity between its begin and end sections.
  FillByExercise(editor.Course(), {excMelodyDict, excChordId});
  const QString file = editor.CreateCourseOverviewReport();
  EXPECT_EQ(QString::fromUtf8(ReadFileBytes(file)), QString::fromUtf8("\xEF\xBB\xBF"
                                                                      "<h1>By exercise</h1>\r\n"
                                                                      "<h2>Chord identification</h2>\r\n"
                                                                      "<h3>1: M</h3>\r\n"
                                                                      "<li>1.1 L</li>\r\n"
                                                                      "</ul>[[ModuleTitle]]\r\n"
                                                                      "</section>\r\n"
                                                                      "<h2>Melodic dictation</h2>\r\n"
                                                                      "<h3>1: M</h3>\r\n"
                                                                      "<li>1.1 L</li>\r\n"
                                                                      "</ul>[[ModuleTitle]]\r\n"
                                                                      "</section>\r\n"
                                                                      "<p>end</p>\r\n"
                                                                      "</body>\r\n"));
}

TEST_F(tVMCourseEditorTest, AnUnusableTemplateIsToldAndNothingIsWritten)
{
  tRecordingLauncher launcher;
  tVMCourseEditor editor;
  editor.NewCourse();
  FillEar(editor.Course(), "Ear");
  const QString alert = "tVMCourseEditor.CreateCourseOverviewReport: Invalid template:WorkbookLessonPlan.html";
  struct tCase
  {
    QByteArray Template;  // empty: no template at all
    QString Hint;         // the start of the hint
  };
  QByteArray big = TestTemplate();
  // One MiB of spaces pushes the template over the size limit while every section is still there.
  big += QByteArray(1024 * 1024, ' ');
  // Lesson and ModuleEnd are left out, and the hint names them in that order.
  const QByteArray lacking = Section("DocHeader", "a") + Section("ActivityBegin", "b") + Section("ModuleBegin", "c") +
                             Section("ActivityEnd", "d") + Section("DocFooter", "e");
  for (const tCase& c :
       {tCase{lacking, "Missing sections: Lesson, ModuleEnd"}, tCase{big, "The template is larger"}, tCase{{}, ""}}) {
    SCOPED_TRACE(c.Hint.toStdString());
    // Removed before each case so that the previous case's template is not read; the empty case
    // leaves no template at all.
    QFile::remove(gPath.ReportTemplatesFolder() + "WorkbookLessonPlan.html");
    if (!c.Template.isEmpty())
      WriteTemplate(c.Template);
    tReports reports;
    // An unusable template gives an empty path, one dialog, no file and no launch.
    EXPECT_EQ(editor.CreateCourseOverviewReport(), "");
    ASSERT_EQ(reports.fDialogs.Count(), 1);
    EXPECT_TRUE(reports.fDialogs.Last().Text.startsWith(alert + "\r\n\r\n" + c.Hint))
        << reports.fDialogs.Last().Text.toStdString();
    EXPECT_FALSE(QFile::exists(PlanPath("Ear")));
    EXPECT_TRUE(launcher.fUrls.isEmpty());
  }
}

TEST_F(tVMCourseEditorTest, TitlesAreEscapedInThePageAndMadeSafeInTheFileName)
{
  tRecordingLauncher launcher;
  WriteTemplate(TestTemplate());
  tVMCourseEditor editor;
  editor.NewCourse();
  FillEar(editor.Course(), "A/B <x>");
  editor.Course().GetModuleList(excNone)[0]->Items(0)->SetTitle("Do & re");
  const QString file = editor.CreateCourseOverviewReport();
  // "/", "<" and ">" are dropped from the file name and the space is kept: "A/B <x>" becomes "AB
  // x".
  EXPECT_EQ(QFileInfo(file).fileName(), "AB x-LessonPlan.html");
  EXPECT_EQ(QFileInfo(file).absolutePath() + "/", gPath.TempFolder());
  const QString page = QString::fromUtf8(ReadFileBytes(file));
  // In the page the same title is HTML-escaped instead.
  EXPECT_TRUE(page.contains("<h1>A/B &lt;x&gt;</h1>")) << page.toStdString();
  EXPECT_TRUE(page.contains("<li>1.1 Do &amp; re</li>"));
  EXPECT_EQ(launcher.fUrls.size(), 1);

  // A title with nothing usable for a file name takes the default title's name.
  editor.Course().Header().fTitle = "///";
  // "///" drops to nothing, so the name falls back to "Untitled".
  EXPECT_EQ(QFileInfo(editor.CreateCourseOverviewReport()).fileName(), "Untitled-LessonPlan.html");
}

TEST_F(tVMCourseEditorTest, TheShippedTemplateIsCopiedIntoTheDataRootAndHoldsEverySection)
{
  tRecordingLauncher launcher;
  tReports reports;
  // The shipped template is placed only in the program folder; the data root's folder does not
  // have it.
  QDir().mkpath(gPath.ProgramFolder() + "ReportTemplates");
  ASSERT_TRUE(QFile::copy(KV_RESOURCES_DIR "/ReportTemplates/WorkbookLessonPlan.html",
                          gPath.ProgramFolder() + "ReportTemplates/WorkbookLessonPlan.html"));
  tVMCourseEditor editor;
  FillByExercise(editor.Course(), {excChordId});
  const QString file = editor.CreateCourseOverviewReport();
  ASSERT_FALSE(file.isEmpty());
  // Generating the plan copied the template into the data root's templates folder.
  EXPECT_TRUE(QFile::exists(gPath.ReportTemplatesFolder() + "WorkbookLessonPlan.html"));
  const QString page = QString::fromUtf8(ReadFileBytes(file));
  for (const char* part :
       {"<title>By exercise - Lesson plan</title>", "Chord identification", "1: M", "1.1 L", "</html>"})
    EXPECT_TRUE(page.contains(part)) << part;
  // No "[[" is left, so every placeholder of the shipped template was filled.
  EXPECT_FALSE(page.contains("[["));
  EXPECT_EQ(reports.Take(), QStringList());
}

}  // namespace
