// A real user profile feeds the results report: the report's view of a cached student builds the
// student's organised results and carries its names into the page.
#include "users/uCloudCacheUsers.h"
#include "users/uResultsReport.h"
#include "users/uUserInfo.h"

#include "foundation/uOSCommon_Paths.h"
#include "support/kvRecordingLauncher.h"
#include "support/kvTempRoot.h"
#include "users/kvResultsTreeFixtures.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class tUserInfoReportTest : public tTempRootTest
{
protected:
  tRecordingLauncher fLauncher;
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    // Cached students belong to a teacher's account: their results live in its cache folder.
    gPath.SetCloudAccountLoggedIn(true, QStringLiteral("school"), tCloudApiVersion::cavApi12);
  }
  void TearDown() override
  {
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    tTempRootTest::TearDown();
  }
};

TEST_F(tUserInfoReportTest, ACachedStudentIsReportedWithItsOwnResultsAndEscapedNames)
{
  QFile shipped(QDir::cleanPath(KV_TEST_DATA_DIR "/../../resources/ReportTemplates/Default.html"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  QDir().mkpath(gPath.ReportTemplatesFolder());
  QFile copy(gPath.ReportTemplatesFolder() + "Default.html");
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write(shipped.readAll());
  copy.close();

  tCloudCacheUser student;
  student.SetCloudUsername("ann&co");
  student.SetFirstLastName("<b>Ann</b> Lee");
  ASSERT_NE(student.GetResultList(), nullptr);
  AddResult(*student.GetResultList(),
            {.CourseID = 7, .Exercise = tExerciseID::excIntvalId, .Score = 90, .LessonTitle = "Thirds <and> sixths"});
  tUserInfoReportUser view(student);
  tOrganizedResults* tree = view.GetOrganizedResults(true);
  ASSERT_NE(tree, nullptr);
  // The results are sorted into the built tree and summed, as the results screens do.
  tree->AddResults(*student.GetResultList());
  tree->CalculateAllSums();
  student.SetSelectedRootItem((*tree)[0]);  // all results
  ASSERT_EQ(view.GetSelectedResult(), (*tree)[0]);
  EXPECT_EQ(view.FirstLastName(), "<b>Ann</b> Lee");

  tResultReportData data;
  data.SingleUser = &view;
  data.IncludeAllResults = true;
  tReportGenerator generator;
  ASSERT_TRUE(generator.GenerateShowHTMLReport(data));
  ASSERT_EQ(fLauncher.fUrls.size(), 1);
  QFile report(QUrl(fLauncher.fUrls.last()).toLocalFile());
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(report.readAll());
  EXPECT_TRUE(html.contains("&lt;b&gt;Ann&lt;/b&gt; Lee"));
  EXPECT_TRUE(html.contains("ann&amp;co"));
  EXPECT_TRUE(html.contains("Thirds &lt;and&gt; sixths"));
  EXPECT_FALSE(html.contains("<b>Ann</b>"));
}

}  // namespace
