/*
 * Checks the HTML and CSV results reports built from a report template and from users' result
 * trees. Each test writes a template into the report templates folder before it makes a
 * tReportGenerator, and then asks for a report. Fake users build their result trees from results
 * added by fixtures, and a merged structure carries a teacher's selection across several users.
 * HTML output is either taken as the returned lines or read back from the file the recording
 * launcher was asked to open, and CSV output is read from the export folder. tReports captures the
 * messages each refusal produces.
 */
#include "users/uResultsReport.h"

#include "foundation/uOSCommon_Paths.h"
#include "support/kvProgStrLines.h"
#include "support/kvRecordingLauncher.h"
#include "support/kvReports.h"
#include "support/kvTempRoot.h"
#include "users/kvResultsTreeFixtures.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using enum tExerciseID;

// Builds one named template section. The content sits on its own line between the markers, and the
// mini templates' one-line outputs show that the parser drops those surrounding line breaks.
QString Section(const char* aName, const QString& aContent)
{
  return QStringLiteral("<!--TEMPLATE_SECTION_BEGIN %1-->\n%2\n<!--TEMPLATE_SECTION_END-->\n")
      .arg(QString::fromLatin1(aName), aContent);
}

// A template whose every section is one line naming the section and the variables given.
QByteArray MiniTemplate(const QString& aHeader, const QString& aUserHeader = "UH",
                        const QString& aBody = "B [[ResultLessonTitle]] [[ResultCorrectAnswer]]")
{
  // The workbook user header repeats the given user header after a WH prefix, so tests can tell
  // workbook parts from all-results parts. The fixed headers and footers are short markers that
  // are easy to find in the output lines.
  QString text;
  text += Section("ReportHeader", aHeader);
  text += Section("ReportFooter", "RF");
  text += Section("UserHeaderAllResults", aUserHeader);
  text += Section("UserFooterAllResults", "UF");
  text += Section("AllResultsHeader", "AH");
  text += Section("AllResultsBody", aBody);
  text += Section("AllResultsFooter", "AF");
  text += Section("UserHeaderWorkbook", "WH " + aUserHeader);
  text += Section("UserFooterWorkbook", "WF");
  return text.toUtf8();
}

// Minimal report user over an in-memory result list. GetOrganizedResults ignores the rebuild flag
// and hands back the same tree every time, and GetSelectedResult stays null until Build runs.
class tFakeUser : public iReportUser
{
public:
  tFakeUser(const QString& aName, const QString& aUserName) : fName(aName), fUserName(aUserName) {}
  QString FirstLastName() const override { return fName; }
  QString CloudUsername() const override { return fUserName; }
  tResultSumBase* GetSelectedResult() override { return fSelected; }
  tOrganizedResults* GetOrganizedResults(bool /*aForceRebuild*/) override { return &fTree; }

  // Build must run after fResults is filled, because AddResults reads the list at that point. The
  // all-results master node goes in first, so fTree[0] is that node and becomes the selection. An
  // optional course adds its structure after it, and sums are computed last, once every result is
  // placed.
  void Build(const tCourseStructure* aCourse = nullptr)
  {
    fTree.AddMasterItemAllResults(fResults);
    if (aCourse)
      fTree.AddStructureFromCourse(aCourse, true);
    fTree.AddResults(fResults);
    fTree.CalculateAllSums();
    fSelected = fTree[0];
  }

  QString fName, fUserName;
  tResultMemoryList fResults{true};
  tOrganizedResults fTree{tResultViewPermission::rvpAll};
  // Stays null until Build runs; a user who is never built has no selected node.
  tResultSumBase* fSelected = nullptr;
};

class tResultsReportTest : public tTempRootTest
{
protected:
  // Program strings the report looks up by number, so expected texts such as the title and the
  // captions are fixed in these tests.
  tProgStrLines fLines{{1, ":"},
                       {46, "&Results report"},
                       {400, "Interval identification"},
                       {4501, "All time"},
                       {4543, "Period"},
                       {5140, "Name"},
                       {6000, "Students"},
                       {6002, "Students"},
                       {6006, "Class"},
                       {6015, "All results"},
                       {6086, "Lesson"},
                       {6220, "Lesson:"},
                       {4606, "Score"},
                       {4507, "Attempts"}};
  // Records the URLs the generator asks to open, so no browser starts and OpenedReport can read
  // the file back.
  tRecordingLauncher fLauncher;

  void SetUp() override
  {
    tTempRootTest::SetUp();
    // gPath is initialised after the base SetUp has run; TemplateFile depends on it.
    gPath.Init();
  }
  void TearDown() override
  {
    // The class selection provider is global, so clearing it keeps a lambda set in one test from
    // reaching the reports of the next.
    SetReportClassSelectionProvider(nullptr);
    tTempRootTest::TearDown();
  }
  static QString TemplateFile() { return gPath.ReportTemplatesFolder() + "Default.html"; }
  static void WriteTemplate(const QByteArray& aBytes) { ASSERT_TRUE(WriteFileBytes(TemplateFile(), aBytes)); }
  static QByteArray ShippedTemplate()
  {
    // Reads the real template from the resources folder two levels above the test data folder, so
    // it can be checked and used as shipped.
    return ReadFileBytes(QDir::cleanPath(KV_TEST_DATA_DIR "/../../resources/ReportTemplates/Default.html"));
  }
  // The report the launcher was asked to open.
  QString OpenedReport()
  {
    // Exactly one open request is expected per test. The last URL is read, and when no request was
    // made an empty string comes back, so the caller's checks fail rather than crash.
    EXPECT_EQ(fLauncher.fUrls.size(), 1);
    if (fLauncher.fUrls.isEmpty())
      return {};
    const QByteArray bytes = ReadFileBytes(QUrl(fLauncher.fUrls.last()).toLocalFile());
    // The report file must begin with these three bytes, which are dropped before decoding.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    return QString::fromUtf8(bytes.mid(3));
  }
};

TEST_F(tResultsReportTest, SectionPlaceholders)
{
  tReports reports;
  tReportSection section;
  QString error;
  // ParseSection trims the leading spaces and the trailing line break, and variable names match
  // without regard to case, so both spellings fill from slot 0 and give "<h1>T</h1> and T!".
  ASSERT_TRUE(section.ParseSection("  <h1>[[ReportTitle]]</h1> and [[reporttitle]]!\r\n", error));
  tReportVariableValues values;
  values[0] = "T";
  EXPECT_EQ(section.GetFilledSection(values), "<h1>T</h1> and T!");

  // An unknown variable is dropped from the output and reported once under its lower-case name.
  // Slot 8 fills [[UserCount]], so a, nothing, b and 8 read as "ab8".
  ASSERT_TRUE(section.ParseSection("a[[NoSuchThing]]b[[UserCount]]", error));
  values[8] = "8";
  EXPECT_EQ(section.GetFilledSection(values), "ab8");
  EXPECT_EQ(reports.Take().filter("Unknown variable: nosuchthing").size(), 1);

  struct tCase
  {
    const char* Text;
    const char* Marker;
  };
  // An unpaired opening or closing marker, wherever it stands, makes ParseSection fail with an
  // error that quotes that marker.
  for (const tCase& c : {tCase{"x [[ReportTitle y", "\"[[\""}, tCase{"x ]] y", "\"]]\""},
                         tCase{"]] [[ReportTitle]]", "\"]]\""}, tCase{"[[ReportTitle]] [[", "\"[[\""}}) {
    SCOPED_TRACE(c.Text);
    error.clear();
    EXPECT_FALSE(section.ParseSection(c.Text, error));
    EXPECT_TRUE(error.contains(c.Marker)) << error.toStdString();
  }
}

TEST_F(tResultsReportTest, UnpairedMarkerInTheTemplateGivesNoReportAndAClearMessage)
{
  // The user count variable lacks its closing marker, so the header section cannot be parsed and
  // the whole template is unusable.
  WriteTemplate(MiniTemplate("[[ReportTitle]] [[UserCount"));
  tReports reports;
  tReportGenerator generator;
  EXPECT_FALSE(generator.TemplateIsUsable());
  tFakeUser user("Ann", "ann");
  user.Build();
  tResultReportData data;
  data.SingleUser = &user;
  EXPECT_FALSE(generator.GenerateShowHTMLReport(data));
  EXPECT_TRUE(fLauncher.fUrls.isEmpty());
  // A refused template yields neither an open request nor a report file.
  EXPECT_FALSE(QFile::exists(tReportGenerator::HTMLReportFileName()));
  const QStringList messages = reports.Take().filter("ReportHeader");
  ASSERT_EQ(messages.size(), 2);  // when loaded and when asked for a report
  EXPECT_TRUE(messages[0].contains("unpaired \"[[\"")) << messages[0].toStdString();
}

TEST_F(tResultsReportTest, TooLargeOrMissingTemplateIsRefused)
{
  tReportTemplate reportTemplate;
  // A template one byte over cReportTemplateMaxBytes is refused whatever its content.
  EXPECT_FALSE(reportTemplate.LoadFromBytes(QByteArray(cReportTemplateMaxBytes + 1, ' '), "big"));
  // No template was written in this test, so loading the file fails.
  EXPECT_FALSE(reportTemplate.LoadFromFile(TemplateFile()));
  // Renaming one section still lets the template load: the missing section is listed by name and
  // fills as empty rather than failing the load.
  EXPECT_TRUE(reportTemplate.LoadFromBytes(MiniTemplate("H").replace("ReportFooter", "Other"), "mini"));
  EXPECT_EQ(reportTemplate.MissingSections(), "ReportFooter");
  EXPECT_EQ(reportTemplate.GetFilledSection(tReportSectionID::rpsReportFooter, {}), "");
}

TEST_F(tResultsReportTest, ShippedTemplateHoldsEverySectionAndVariable)
{
  const QByteArray shipped = ShippedTemplate();
  ASSERT_FALSE(shipped.isEmpty());
  tReportTemplate reportTemplate;
  tReports reports;
  ASSERT_TRUE(reportTemplate.LoadFromBytes(shipped, "Default.html")) << reportTemplate.Error().toStdString();
  EXPECT_EQ(reportTemplate.MissingSections(), "");
  EXPECT_TRUE(reports.Take().isEmpty());  // no unknown variable
  // Marks each variable slot that some section uses; every slot from 0 to cReportVariableCount - 1
  // must appear at least once in the shipped template.
  std::vector<bool> used(cReportVariableCount, false);
  for (int i = 0; i < EnumCount<tReportSectionID>(); ++i)
    for (const tSectionVar& var : reportTemplate.Section(EnumFromOrd<tReportSectionID>(i)).SectionVars())
      used[size_t(var.VarID)] = true;
  for (int slot = 0; slot < cReportVariableCount; ++slot)
    EXPECT_TRUE(used[size_t(slot)]) << cReportVariableNames[size_t(slot)];
}

TEST_F(tResultsReportTest, SingleUserReportEscapesNamesAndTitlesAndIsOpened)
{
  WriteTemplate(ShippedTemplate());
  // The name with markup and quotes and the user name with an ampersand check HTML escaping of
  // user fields.
  tFakeUser user("<b>x</b>, \"y\"", "x&y");
  // The lesson title carries markup and quotes to check escaping inside the quoted lesson caption.
  AddResult(user.fResults, {.CourseID = 7, .Exercise = excIntvalId, .Score = 80, .LessonTitle = "<i>Say \"hi\"</i>"});
  // This result has the later date, so the report lists it first.
  AddResult(user.fResults, {.CourseID = 7, .Lesson = 1, .Exercise = excRhythmRead, .Score = 60, .Date = 45001});
  user.Build();
  tResultReportData data;
  data.SingleUser = &user;
  data.IncludeAllResults = true;

  tReportGenerator generator;
  ASSERT_TRUE(generator.TemplateIsUsable());
  ASSERT_TRUE(generator.GenerateShowHTMLReport(data));
  const QString html = OpenedReport();
  EXPECT_TRUE(fLauncher.fUrls.last().startsWith("file://"));
  EXPECT_TRUE(html.contains("&lt;b&gt;x&lt;/b&gt;, &quot;y&quot;"));
  EXPECT_TRUE(html.contains("x&amp;y"));
  EXPECT_FALSE(html.contains("<b>x</b>"));
  EXPECT_TRUE(html.contains("\"1.1 &lt;i&gt;Say &quot;hi&quot;&lt;/i&gt;\""));
  EXPECT_FALSE(html.contains("<i>Say"));
  // The program's own markup stays markup.
  EXPECT_TRUE(html.contains("<span style=\"white-space: nowrap\">"));
  EXPECT_TRUE(html.contains("<title>Results report</title>"));
  // Equal counts mean every line break in the file is CRLF.
  EXPECT_EQ(html.count("\r\n"), html.count("\n"));
  EXPECT_TRUE(html.endsWith("</html>\r\n"));
  // Newest result first.
  EXPECT_LT(html.indexOf("1.2 Lesson"), html.indexOf("Say"));
}

TEST_F(tResultsReportTest, TeacherSelectionGivesSubtitleAndBreadcrumbs)
{
  WriteTemplate(MiniTemplate("[[ReportSubTitle]]|[[ResultSelection]]|[[ResultSelectionCaption]]|"
                             "[[UserSelectionCaption]][[UserSelection]]|[[UserCount]]",
                             "[[StudentName]]"));
  // The provider returns class 3 with a name holding angle brackets, which must be escaped both in
  // the subtitle and in the class caption.
  SetReportClassSelectionProvider([] { return tReportClassSelection{3, "Class <A>"}; });
  const tCourseStructure course = MakeCourse(7, 1, 4, excIntvalId, true);
  tFakeUser a("Ann", "ann"), b("Bob", "bob");
  AddResult(a.fResults, {.CourseID = 7, .Lesson = 3, .Score = 80});
  a.Build(&course);
  b.Build(&course);
  tMergedOrganizedStructure merged;
  for (tFakeUser* user : {&a, &b})
    for (int i = 0; i < user->fTree.Count(); ++i)
      merged.CheckAddItem(*user->fTree[i]);
  // Items(1) is the course node, because each user's tree holds the all-results node first and the
  // course second.
  merged.SetSelectedRootItem(merged.Items(1));
  tEncodedIDsHelper position;
  // Encodes the interval exercise, module 0 and lesson 3 as the selected sub item, which the
  // report shows as lesson 1.4 under module 1.
  position.SetIDs(Ord(excIntvalId), 0, 3);
  merged.SetSelectedSubItem(int32_t(position.Value()));

  tResultReportData data;
  data.CloudUserList = std::vector<iReportUser*>{&a, &b};
  data.MergedStructure = &merged;
  tReportGenerator generator;
  const QStringList lines = generator.GenerateHTMLReport(data);
  ASSERT_EQ(lines.size(), 6);  // header, two workbook parts each of header and footer, footer
  // The subtitle elides the path between the course and the lesson with "...", while the selection
  // lists every level separated by line breaks.
  EXPECT_EQ(lines[0], "Class &lt;A&gt;: Course 7 &rsaquo; ... &rsaquo; 1.4 Lesson|"
                      "Course 7<br> &rsaquo; Interval identification<br> &rsaquo; 1: Module 1<br> &rsaquo; 1.4 "
                      "Lesson|Lesson|Class: Class &lt;A&gt;|2");
  // Only the workbook user header appears, once per student in list order, with the name kept on
  // one line.
  EXPECT_EQ(lines[1], "WH <span style=\"white-space: nowrap\">Ann</span>");
  EXPECT_EQ(lines[3], "WH <span style=\"white-space: nowrap\">Bob</span>");
}

TEST_F(tResultsReportTest, UserWithoutSelectionAndFilterWithoutResults)
{
  WriteTemplate(
      MiniTemplate("H", "[[StudentTotalLessons]][[StudentCompletedLessonsPercent]][[StudentTrainingTimeSeconds]]"
                        "[[StudentAttemptsCount]][[StudentScoreAllAttemptsPercent]]|[[StudentTrainingTimeCaption]]"
                        "[[StudentCompletedLessonsCaption]][[StudentPassedLessonsCaption]][[StudentAttemptsCaption]]"
                        "[[StudentScoreAllAttemptsCaption]]|[[StudentScoreBest]]"));
  // The text shown in place of a score when a student has none.
  tProgStrLines lines{{4548, "No results yet"}};
  tFakeUser idle("Ida", "ida");
  tFakeUser busy("Ben", "ben");
  AddResult(busy.fResults, {.CourseID = 7, .Score = 80, .Date = 45000});
  busy.Build();
  tMergedOrganizedStructure merged;
  merged.CheckAddItem(*busy.fTree[0]);
  merged.SetSelectedRootItem(merged.Items(0));

  tResultReportData data;
  data.CloudUserList = std::vector<iReportUser*>{&idle, &busy};
  data.MergedStructure = &merged;
  data.IncludeAllResults = true;
  // The filter keeps only chord results, and Ben has none, so no results table is written for him.
  data.ResultFilter.SetExerciseID(excChordId);  // leaves no result
  tReportGenerator generator;
  const QStringList report = generator.GenerateHTMLReport(data);
  // Ida has no tree node: her numbers and captions are empty; Ben's part holds only its
  // header and footer.
  EXPECT_EQ(report, (QStringList{"H", "||<span style=\"white-space: nowrap\">No results yet</span>", "UF",
                                 report.value(3), "UF", "RF"}));
  EXPECT_TRUE(report.value(3).startsWith("1-1%")) << report.value(3).toStdString();

  data.ResultFilter.SetExerciseID(excNone);
  const QStringList all = generator.GenerateHTMLReport(data);
  EXPECT_EQ(all.size(), 9);  // Ben's part gains the results table with one row
  // The body fills in the lesson caption and the correct-answer count of Ben's single interval
  // result.
  EXPECT_EQ(all[5], "B \"1.1 Lesson\" 8");
}

TEST_F(tResultsReportTest, CsvFilesQuoteFieldsAndUseSafeFileNames)
{
  WriteTemplate(MiniTemplate("H"));
  // The user name holds slashes and a colon; these are removed, so the results file gets the
  // suffix abc.
  tFakeUser user("<b>x</b>, \"y\"", "a/b:c");
  AddResult(user.fResults, {.CourseID = 7, .Exercise = excIntvalId, .Score = 80, .LessonTitle = "Say \"hi\", now"});
  AddResult(user.fResults, {.CourseID = 7, .Exercise = excRhythmRead, .Score = 60, .Date = 45001});
  user.Build();
  tMergedOrganizedStructure merged;
  merged.CheckAddItem(*user.fTree[0]);
  merged.SetSelectedRootItem(merged.Items(0));
  tResultReportData data;
  data.CloudUserList = std::vector<iReportUser*>{&user};
  data.MergedStructure = &merged;
  data.IncludeAllResults = true;

  // Neither the folder nor the one above it exists yet: every level is made.
  const QString folder = fRoot->FilePath("export/Desktop/KorvaneCSV");
  ASSERT_FALSE(QDir(fRoot->FilePath("export")).exists());
  tReportGenerator generator;
  ASSERT_TRUE(generator.GenerateCSVReport(folder, data));
  const QByteArray students = ReadFileBytes(folder + "/KorvaneCSV_Students.csv");
  ASSERT_TRUE(students.startsWith("\xEF\xBB\xBF"));
  const QStringList studentLines = QString::fromUtf8(students.mid(3)).split("\r\n");
  ASSERT_EQ(studentLines.size(), 3);  // header, one student, the end of the last line
  EXPECT_TRUE(studentLines[0].startsWith("Name,"));
  // A field holding a comma or a quote is wrapped in quotes with its inner quotes doubled, while
  // the user name has neither and stays bare.
  EXPECT_TRUE(studentLines[1].startsWith("\"<b>x</b>, \"\"y\"\"\",a/b:c,")) << studentLines[1].toStdString();
  EXPECT_EQ(studentLines[2], "");

  const QByteArray results = ReadFileBytes(folder + "/KorvaneCSV_Results_abc.csv");
  ASSERT_FALSE(results.isEmpty());
  const QStringList resultLines = QString::fromUtf8(results.mid(3)).split("\r\n");
  // Expects the header, two result rows with the newest first, and the empty tail after the last
  // CRLF.
  ASSERT_EQ(resultLines.size(), 4);
  EXPECT_TRUE(resultLines[2].contains(",\"1.1 Say \"\"hi\"\", now\",Course,")) << resultLines[2].toStdString();
  // The interval result scored 80 of its 10 questions, which gives the 8 correct answers at the
  // end of the row.
  EXPECT_TRUE(resultLines[2].endsWith(",10,8"));  // intervals count correct answers
  EXPECT_TRUE(resultLines[1].endsWith(",10,"));   // rhythm reading does not
  const QStringList info = QString::fromUtf8(ReadFileBytes(folder + "/KorvaneCSV_Info.txt").mid(3)).split("\r\n");
  EXPECT_EQ(info.value(0), "Students");
  EXPECT_EQ(info.value(2), "All results");
  EXPECT_EQ(info.value(4), "1");

  EXPECT_FALSE(generator.GenerateCSVReport(folder, tResultReportData{}));  // no student list
}

}  // namespace
