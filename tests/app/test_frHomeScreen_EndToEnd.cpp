// The home screen from the user's side, offscreen: a logged-in user over the standard courses, a
// course organised by exercise and a mixed one, results and a cached live-information text.
// Clicks choose a course, an activity and a lesson; Begin starts the exercise. The three pages are
// compared with their reviewed goldens (tests/data/app/homescreen_*; KV_GOLDEN_DIR writes new renders
// there for review instead).
#include "app/kvHomeFrameTestEnv.h"

#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uOSCommon_Paths.h"
#include "online/uCheckForInfo.h"
#include "support/kvImageCompare.h"
#include "users/uResults.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace kvHomeScreenTest;

namespace {

using enum tExerciseID;

class tHomeFrameEndToEndTest : public tHomeFrameTest
{
protected:
  void SetUp() override
  {
    tHomeFrameTest::SetUp();
    // The day's live information, cached.
    const QByteArray text =
        "\xEF\xBB\xBF" + QByteArray::number(TodayDayNumber()) +
        ";\r\nTWD;;;;;;;#<p><b>New this week:</b> chord progressions in the standard course.</p>\r\n";
    QFile file(gPath.LiveInfoFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  void TearDown() override
  {
    gLiveInfo.Init();
    tHomeFrameTest::TearDown();
  }

  // A finished attempt of a lesson of a course (15 questions, aCorrect right).
  void SaveResult(uint64_t aCourseID, tExerciseID aExercise, int aModule, int aLesson, int aCorrect)
  {
    auto result = std::make_unique<tResultInfo>();
    tExerciseType type;
    type.SetFromExerciseID(aExercise, tExSourceMaterial::esmNotSet);
    result->SetExerciseType(type);
    result->InitCourseResult(aCourseID, aModule, aLesson, -1, "Course", "Module", "Lesson");
    result->SetScore(float(aCorrect) * 100.0f / 15);
    result->SetQuestionsAnswered(15);
    result->SetQuestionsInLesson(15);
    result->SetDateTime(46000);
    result->SetPassLevels(95, 90);
    result->SetDurationS(60);
    result->SetAnswerDurationS(30);
    result->SetUserID(User().UserID());
    ASSERT_TRUE(gResultsLoginUser->SaveResult(*result));
  }

  QImage Grab()
  {
    QCoreApplication::processEvents();
    return fHost.grab().toImage();
  }
  void Look(const QImage& aImage, const QString& aName)
  {
    const QString dir = QStringLiteral(KV_TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    const QString scaled = aImage.devicePixelRatio() > 1 ? QStringLiteral("x2_") + aName : aName;
    aImage.save(QDir(dir).filePath(scaled));
    // At 100 %, against the reviewed golden (with KV_GOLDEN_DIR set: written there for review).
    if (aImage.devicePixelRatio() == 1.0 || !qgetenv("KV_GOLDEN_DIR").isEmpty()) {
      EXPECT_TRUE(MatchesGolden(aImage, QStringLiteral(KV_TEST_DATA_DIR "/app/") + aName));
    }
  }
  // The centre of a widget in the host's coordinates.
  QRect InHost(QWidget* aWidget) { return QRect(aWidget->mapTo(&fHost, QPoint(0, 0)), aWidget->size()); }
};

TEST_F(tHomeFrameEndToEndTest, ChooseCourseActivityAndLessonThenBegin)
{
  // Two own courses: the personal one organised by exercise, the user's own file mixed.
  const QString byExercise = WriteByExerciseCourse("personal.tut", "Intervals and chords");
  SetPersonalCourse(byExercise);
  WriteMixedOwnCourse("<p>Two modules of interval lessons.</p>");
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyAfterUserLogin);
  VM().RefreshContents(true, false);
  const int mixed = EntryIndexOf(tCourseType::ctUserAssigned);
  ASSERT_GE(mixed, 0);
  {
    const uint64_t id = Entry(mixed)->Item->CourseHeader()->GetUniqueCourseID();
    SaveResult(id, excIntvalId, 0, 0, 10);  // failed
    SaveResult(id, excIntvalId, 0, 1, 15);  // passed
  }
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyUpdateOrganizedResults);

  // The training-mode page: one entry per mode, stacked in the list, the live information shown.
  QImage page = Grab();
  const double dpr = page.devicePixelRatio();
  EXPECT_EQ(page.deviceIndependentSize(), QSizeF(1024, 750));
  EXPECT_FALSE(f.Rectangle_LiveInfo->isHidden());
  const int n = EntryCount();
  ASSERT_GE(n, 4);
  for (int i = 1; i < n; ++i)
    EXPECT_EQ(InHost(Entry(i)->Widget()).top(), InHost(Entry(i - 1)->Widget()).bottom() + 1) << i;
  EXPECT_EQ(InHost(f.Button_TrainingModeConfig).top(), InHost(Entry(n - 1)->Widget()).bottom() + 1);
  // The list's rows are painted (their captions are light on the dark ground).
  const QRect first = InHost(Entry(0)->CustomLabel());
  int light = 0;
  for (int x = first.left(); x < first.left() + 150 && x < first.right(); ++x)
    light += qGray(page.pixel(int(x * dpr), int(first.center().y() * dpr))) > 150 ? 1 : 0;
  EXPECT_GT(light, 3);
  Look(page, "homescreen_trainingmodes_1024x750.png");

  // The personal course: activities first.
  const int personal = EntryIndexOf(tCourseType::ctPersonalAssigned);
  ASSERT_GE(personal, 0);
  ClickEntry(personal);
  EXPECT_EQ(f.LessonSelectionStep(), tLessonSelectionStep::lsActivity);
  EXPECT_FALSE(f.Collection_Activity->isHidden());
  EXPECT_FALSE(f.Button_Lesson->isHidden());
  ASSERT_EQ(f.Collection_Activity->SectionCount(), 2);
  tCtrlCollectionItem* chords = f.Collection_Activity->Sections(1)->Items(0);
  page = Grab();
  Look(page, "homescreen_activity_1024x750.png");
  // Chords, then the lesson step through the lesson button.
  QTest::mouseClick(chords, Qt::LeftButton, {}, QPoint(40, 40));
  EXPECT_EQ(Mode().CurrentExerciseID(), excChordId);
  QTest::mouseClick(f.Button_Lesson, Qt::LeftButton);
  EXPECT_EQ(f.LessonSelectionStep(), tLessonSelectionStep::lsLesson);
  EXPECT_FALSE(f.TreeView_Lesson->isHidden());
  EXPECT_EQ(f.TreeView_Lesson->topLevelItemCount(), 1);

  // Back, then the mixed course: the lesson tree with the results' marks.
  QTest::mouseClick(f.SkinButton_Back, Qt::LeftButton, {}, QPoint(30, 19));
  EXPECT_EQ(f.LessonSelectionStep(), tLessonSelectionStep::lsTrainingMode);
  ClickEntry(mixed);
  EXPECT_EQ(f.LessonSelectionStep(), tLessonSelectionStep::lsLesson);
  ASSERT_EQ(f.TreeView_Lesson->topLevelItemCount(), 2);
  QTreeWidgetItem* module1 = f.TreeView_Lesson->topLevelItem(0);
  QTest::mouseClick(f.TreeView_Lesson->viewport(), Qt::LeftButton, {},
                    f.TreeView_Lesson->visualItemRect(module1).center());
  ASSERT_TRUE(module1->isExpanded());
  EXPECT_EQ(f.SelectedLessonItem(), module1->child(0));
  // The second lesson of the first module by a click.
  QTest::mouseClick(f.TreeView_Lesson->viewport(), Qt::LeftButton, {},
                    f.TreeView_Lesson->visualItemRect(module1->child(1)).center());
  EXPECT_EQ(f.SelectedLessonItem(), module1->child(1));
  EXPECT_EQ(Mode().Items(Mode().SelectedCourseIndex())->SelectedLesson().Lesson, 1);
  EXPECT_TRUE(f.Button_Begin->isEnabled());
  // The page by structure: tree rows of 21 pixels, the course title centred, Begin bottom right.
  EXPECT_EQ(f.TreeView_Lesson->visualItemRect(module1).height(), 21);
  EXPECT_EQ(InHost(f.Button_Begin), QRect(905, 689, 96, 33));
  EXPECT_TRUE(f.Label_CourseTitle->text().contains("Mixed course")) << f.Label_CourseTitle->text().toStdString();
  EXPECT_FALSE(f.Button_CourseDescription->isHidden());
  EXPECT_LT(InHost(f.fImageCourseIcon).right(), 512);
  EXPECT_GT(InHost(f.Button_CourseDescription).left(), 512);
  page = Grab();
  Look(page, "homescreen_lessons_1024x750.png");

  // Begin reaches the kernel's SetMode: the exercise screen is prepared.
  const int prepared = fPrepared;
  QTest::mouseClick(f.Button_Begin, Qt::LeftButton);
  EXPECT_GT(fPrepared + int(fScreens.size()), prepared);
}

}  // namespace
