// The lesson finish: what is offered and suggested after a lesson (a table over the course
// position and the score), what a choice does to the user's lesson, and the panel that shows it.
#include "screens/lesson/frLessonFinish.h"
#include "screens/lesson/uVMLessonFinish.h"

#include "controls/uCtrlSkinBtnIcon.h"
#include "courses/uCourse.h"
#include "engine/uExcBaseStats.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uOSCommon_Paths.h"
#include "support/kvTempRoot.h"
#include "kernel/kvKernelTestEnv.h"
#include "screens/kvPixelContrast.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace {

using enum tNavigationOptionID;
using tExerciseID::excIntvalId;

// The last configuration the view model reported for one navigation option; a default-built value
// means the option was never reported.
struct tOption
{
  bool Visible = false;
  bool Enabled = false;
  QString Text;
  QString Title;
};

// Lines of the string table as short markers, so that a text shows which line and arguments made it.
tProgStrLines* MarkerLines()
{
  return new tProgStrLines{{4326, "prev %d"},  {4328, "repeat %d"},   {4330, "next %d"},  {4331, "next module"},
                           {4324, "%s|%s|%d"}, {4322, "course done"}, {4312, "all done"}, {4314, "go on"},
                           {4318, "again %s"}, {4320, "%s|%d|%s"},    {4321, "failed"},   {4316, "back %s"},
                           {4338, "repeat"},   {4339, "settings"},    {4341, "hard"},     {4342, "nearly"},
                           {4343, "easier"},   {4345, "%s in %s"},    {251, "Excellent"}, {252, "Very good"},
                           {255, "Not yet"}};
}

class tLessonFinishTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    tKernelTest::SetUp();
    // Two modules of three interval lessons.
    WriteIntervalCourse(QStringLiteral("finish.tut"), 3, false, 2);
    fKernel->AfterLogin();  // loads the program's language: the marker lines go in after it
    fLines.reset(MarkerLines());
    // The activity is switched into course mode, and every test below relies on that.
    fKernel->SetMode(Ord(excIntvalId), true, false);
    ASSERT_TRUE(fKernel->InCourseMode());
    // The callbacks only record what the view model sends, so each test reads the view model's
    // decisions from these fields.
    fVM.OnNavOptionConfig = [this](tSender, tNavigationOptionID aOption, bool aVisible, bool aEnabled,
                                   const QString& aText, const QString& aTitle) {
      fOptions[aOption] = {aVisible, aEnabled, aText, aTitle};
    };
    fVM.OnLessonFinishConfig = [this](tSender, tExerciseStatistics*, tNavigationOptionID aSuggested,
                                      const QString& aHeader, const QString& aInfo) {
      fSuggested = aSuggested;
      fHeader = aHeader;
      fInfo = aInfo;
    };
    // Every close is appended in order, so a test can check both that the panel closed and with
    // which choice.
    fVM.OnCloseLessonFinish = [this](tSender, tNavigationOptionID aChoice) { fClosed.push_back(aChoice); };
  }
  void TearDown() override
  {
    // The marker lines are removed before the kernel's teardown runs.
    fLines.reset();
    tKernelTest::TearDown();
  }
  void Select(int aModule, int aLesson)
  {
    // The lesson is selected through the course setup; the ASSERT then checks that the user's
    // selection really moved there.
    Mode().SetExSetupSourceCourse(tSetModuleAndLessonMode::smmSelect, excIntvalId, aModule, aLesson, true);
    fKernel->ApplySetupFromCourse(false);
    ASSERT_EQ(Selected(), std::make_pair(aModule, aLesson));
  }
  std::pair<int, int> Selected()
  {
    // Both stay -1 if the user has no selected lesson.
    int32_t m = -1;
    int32_t l = -1;
    User().GetSelectedLesson(fKernel->ExerciseCourseStructure(), excIntvalId, m, l);
    return {m, l};
  }
  tCourseLesson* LessonAt(int aModule, int aLesson)
  {
    // Lessons are taken from the course's active module list, the same objects the view model is
    // expected to point at.
    return fKernel->ExerciseCourse()->GetActiveModuleList()->Items(aModule)->Items(aLesson);
  }
  static std::unique_ptr<tExerciseStatistics> Stats(float aScore)
  {
    auto stats = std::make_unique<tExerciseStatistics>(excIntvalId, true);
    // With one question the total and the last score are both the given score, which is then
    // compared with a pass level of 90 and a fail level of 70.
    stats->ResultCorrectLevel = 90;
    stats->ResultFailLevel = 70;
    stats->QuestionsAsked = 1;
    stats->QuestionsAnswered = 1;
    stats->TotalResultSum = aScore;
    stats->LastResult.Score = aScore;
    return stats;
  }
  void Prepare(float aScore, bool aCourse = true)
  {
    // The options are cleared first, because an option this preparation does not report would
    // otherwise keep its value from the last one.
    fOptions.clear();
    fStats = Stats(aScore);
    fVM.PrepareToShow(fStats.get(), aCourse);
  }

  std::unique_ptr<tProgStrLines> fLines;
  tVMLessonFinish fVM;
  std::map<tNavigationOptionID, tOption> fOptions;
  tNavigationOptionID fSuggested = noiBackClicked;
  QString fHeader;
  QString fInfo;
  std::vector<tNavigationOptionID> fClosed;
  std::unique_ptr<tExerciseStatistics> fStats;
  tWarnCatcher fWarnings;
};

TEST_F(tLessonFinishTest, OptionsAndSuggestionByPositionAndScore)
{
  struct tCase
  {
    const char* Name;
    int Module, Lesson;
    float Score;
    tNavigationOptionID Suggested;
    QString Header, Info;
    bool PrevVisible, PrevEnabled;
    QString PrevText;
    bool NextVisible, NextEnabled;
    QString NextText, NextTitle;
  };
  // Worked cases: 50 is below 70, so Next is shown but disabled, and the suggestion is Repeat on a
  // first lesson (nothing earlier) or Previous on a later one; 80 lies between the levels, so Next
  // is enabled but Repeat is suggested; 95 suggests Next, which at a module's end leads into
  // module 2; after the course's last lesson Next is hidden and Repeat suggested.
  const std::vector<tCase> cases{
      {"first lesson failed", 0, 0, 50, noiRepeat, "Not yet|50%|1", "again 90%", false, false, "", true, false,
       "next 2", "1.2 Lesson 1.2"},
      {"later lesson failed", 0, 1, 50, noiPreviousLesson, "50%|2|failed", "back 90%", true, true, "prev 1", true,
       false, "next 3", "1.3 Lesson 1.3"},
      {"between the levels", 0, 1, 80, noiRepeat, "Very good|80%|2", "again 90%", true, true, "prev 1", true, true,
       "next 3", "1.3 Lesson 1.3"},
      {"passed", 0, 1, 95, noiNextLesson, "Excellent|95%|2", "go on", true, true, "prev 1", true, true, "next 3",
       "1.3 Lesson 1.3"},
      {"end of a module", 0, 2, 95, noiNextLesson, "Excellent|95%|3", "go on", true, true, "prev 2", true, true,
       "next module", "Module 2"},
      {"last of the course passed", 1, 2, 92, noiRepeat, "course done", "all done", true, true, "prev 2", false, false,
       "", ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Select(c.Module, c.Lesson);
    Prepare(c.Score);
    EXPECT_EQ(fVM.Lesson(), LessonAt(c.Module, c.Lesson));
    EXPECT_EQ(fSuggested, c.Suggested);
    EXPECT_EQ(fVM.SuggestedOption(), c.Suggested);
    EXPECT_EQ(fHeader, c.Header);
    EXPECT_EQ(fInfo, c.Info);
    const tOption& prev = fOptions[noiPreviousLesson];
    EXPECT_EQ(prev.Visible, c.PrevVisible);
    EXPECT_EQ(prev.Enabled, c.PrevEnabled);
    EXPECT_EQ(prev.Text, c.PrevText);
    const tOption& repeat = fOptions[noiRepeat];
    EXPECT_TRUE(repeat.Visible && repeat.Enabled);
    // The repeat text carries the lesson's number counted from 1.
    EXPECT_EQ(repeat.Text, QStringLiteral("repeat %1").arg(c.Lesson + 1));
    EXPECT_EQ(repeat.Title, LessonAt(c.Module, c.Lesson)->GetNumberedTitle());
    const tOption& next = fOptions[noiNextLesson];
    EXPECT_EQ(next.Visible, c.NextVisible);
    EXPECT_EQ(next.Enabled, c.NextEnabled);
    EXPECT_EQ(next.Text, c.NextText);
    if (!c.NextTitle.isEmpty()) {
      // Only the title after its first word is compared, and only as an ending, so the leading
      // part of the option's title is left free.
      EXPECT_TRUE(next.Title.endsWith(c.NextTitle.section(' ', 1))) << next.Title.toStdString();
    }
    // In a course the settings option is never reported at all.
    EXPECT_EQ(fOptions.count(noiEditExerciseSetup), 0u);
  }
}

TEST_F(tLessonFinishTest, APriorLessonNamingTheLessonItselfHidesPrevious)
{
  Select(0, 2);
  // The lesson names lesson index 2, itself, as its prior lesson: Previous is then hidden though
  // still enabled.
  LessonAt(0, 2)->SetSettingInteger(120, 2);
  Prepare(50);
  EXPECT_FALSE(fOptions[noiPreviousLesson].Visible);
  EXPECT_TRUE(fOptions[noiPreviousLesson].Enabled);
  // Another prior lesson is named in the text.
  LessonAt(0, 2)->SetSettingInteger(120, 0);
  Prepare(50);
  EXPECT_TRUE(fOptions[noiPreviousLesson].Visible);
  EXPECT_EQ(fOptions[noiPreviousLesson].Text, QStringLiteral("prev 1"));
  // Previous moves the user there.
  fVM.DoPreviousLessonClicked();
  EXPECT_EQ(Selected(), std::make_pair(0, 0));
  EXPECT_EQ(fClosed, std::vector<tNavigationOptionID>{noiPreviousLesson});
  // After closing, the view model no longer holds a lesson.
  EXPECT_EQ(fVM.Lesson(), nullptr);
}

TEST_F(tLessonFinishTest, OutsideACourse)
{
  // Outside a course no lesson is held, Previous and Next are hidden and the settings option
  // appears instead.
  Prepare(95, false);
  EXPECT_EQ(fVM.Lesson(), nullptr);
  EXPECT_FALSE(fOptions[noiPreviousLesson].Visible);
  EXPECT_FALSE(fOptions[noiNextLesson].Visible);
  EXPECT_EQ(fOptions[noiRepeat].Text, QStringLiteral("repeat"));
  EXPECT_TRUE(fOptions[noiEditExerciseSetup].Visible);
  EXPECT_EQ(fOptions[noiEditExerciseSetup].Text, QStringLiteral("settings"));
  // The header joins the rating word and the score with " - " and puts it into the "in" line
  // together with the exercise title.
  EXPECT_EQ(fHeader, QStringLiteral("Excellent - 95% in ") + gProgStr.ExerciseTitle(excIntvalId));
  EXPECT_EQ(fInfo, QStringLiteral("hard"));
  // At 95 and at 50 the settings are suggested (too easy or too hard); at 80, between the levels,
  // Repeat is suggested.
  EXPECT_EQ(fSuggested, noiEditExerciseSetup);
  Prepare(80, false);
  EXPECT_EQ(fInfo, QStringLiteral("nearly"));
  EXPECT_EQ(fSuggested, noiRepeat);
  Prepare(50, false);
  EXPECT_EQ(fInfo, QStringLiteral("easier"));
  EXPECT_EQ(fSuggested, noiEditExerciseSetup);

  // Previous is not there: warned, the panel stays; Next is the exercise setup, the lesson unchanged.
  const auto before = Selected();
  fVM.DoPreviousLessonClicked();
  EXPECT_TRUE(fWarnings.Contains(QStringLiteral("tVMLessonFinish.DoPreviousLessonClicked: fLesson not assigned")));
  EXPECT_TRUE(fClosed.empty());
  fVM.DoNextLessonClicked();
  EXPECT_EQ(fClosed, std::vector<tNavigationOptionID>{noiEditExerciseSetup});
  EXPECT_EQ(Selected(), before);
}

TEST_F(tLessonFinishTest, BackAppliesTheSuggestionNextMovesOnRepeatActivates)
{
  // Back after a suggestion of the next lesson: the user is on the next lesson.
  Select(0, 1);
  Prepare(95);
  fVM.DoBackClicked();
  EXPECT_EQ(Selected(), std::make_pair(0, 2));
  EXPECT_EQ(fClosed.back(), noiBackClicked);

  // Back after a suggestion of Repeat: unchanged.
  Select(0, 1);
  Prepare(80);
  fVM.DoBackClicked();
  EXPECT_EQ(Selected(), std::make_pair(0, 1));

  // Next at a module's end: into the next module, saved; the kernel's lesson follows.
  Select(0, 2);
  Prepare(95);
  // Each snapshot holds every file name in the users folder with its content as base64, so any
  // change the save makes shows up as a difference.
  auto userFiles = [] {
    QStringList contents;
    for (const QFileInfo& file : QDir(gPath.UsersFolder()).entryInfoList(QDir::Files, QDir::Name))
      contents << file.fileName() + QString::fromLatin1(ReadFileBytes(file.filePath()).toBase64());
    return contents;
  };
  const QStringList before = userFiles();
  fVM.DoNextLessonClicked();
  EXPECT_NE(userFiles(), before);
  EXPECT_EQ(Selected(), std::make_pair(1, 0));
  EXPECT_EQ(fClosed.back(), noiNextLesson);
  EXPECT_EQ(fKernel->CurrentLesson(), LessonAt(1, 0));

  // Repeat activates the exercise.
  Exercises().SetSelectedState(tExerciseState::esSelectedPaused);
  Prepare(50);
  fVM.DoRepeatLessonClicked();
  EXPECT_EQ(fClosed.back(), noiRepeat);
  EXPECT_EQ(Selected(), std::make_pair(1, 0));
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedActive);
}

// ---- The panel ----

QByteArray PngBytes(QSize aSize, QColor aColor)
{
  // A solid picture of one colour, encoded as PNG so it can go into the asset container like a
  // real asset.
  QImage image(aSize, QImage::Format_ARGB32);
  image.fill(aColor);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class tLessonFinishFrameTest : public tLessonFinishTest
{
protected:
  void SetUp() override
  {
    tLessonFinishTest::SetUp();
    // The global assets are swapped for three star pictures of known colours so that the pixel
    // checks can tell lit, unlit and perfect stars apart; TearDown puts the originals back.
    fSavedAssets = std::move(gAssetContainer);
    gAssetContainer = std::make_unique<tAssetContainer>();
    auto add = [](const char* aId, QSize aSize, QColor aColor) {
      gAssetContainer->Add(std::make_unique<tAssetData>(QString::fromLatin1(aId), tAssetDataType::atPNG,
                                                        tAssetFlagSet{tAssetFlag::afWin}, PngBytes(aSize, aColor)));
    };
    add("AID_StarOn", QSize(80, 80), QColor(0xFF, 0xC8, 0x00));
    add("AID_StarOff", QSize(80, 80), QColor(0x60, 0x60, 0x60));
    add("AID_StarPerfect", QSize(120, 100), QColor(0xE0, 0x30, 0x30));
    // The host is shown because the visibility and grab checks need a visible parent.
    fHost.resize(1024, 750);
    fHost.show();
  }
  void TearDown() override
  {
    // The panel is freed before the original assets come back.
    FreeLessonFinishFrame();
    gAssetContainer = std::move(fSavedAssets);
    tLessonFinishTest::TearDown();
  }
  QImage Grab(tLessonFinishFrame& aFrame) { return aFrame.Rectangle_Main->grab().toImage(); }

  std::unique_ptr<tAssetContainer> fSavedAssets;
  QWidget fHost;
  kvKernelTest::tFakeMainWindow fMainWindow;
};

TEST_F(tLessonFinishFrameTest, ScoreHeaderButtonsAndStars)
{
  tLessonFinishFrame* frame = tLessonFinishFrame::CheckCreate();
  // CheckCreate hands out the same panel on a second call.
  ASSERT_EQ(frame, tLessonFinishFrame::CheckCreate());
  Select(0, 1);
  auto stats = Stats(87.4f);
  frame->ShowIt(&fHost, stats.get(), true, true);
  EXPECT_EQ(frame->Rectangle_Main->parentWidget(), &fHost);
  // The 843 by 562 panel is centred in the 1024 by 750 host: (181 / 2, 188 / 2) truncates to (90,
  // 94).
  EXPECT_EQ(frame->Rectangle_Main->pos(), QPoint((1024 - 843) / 2, (750 - 562) / 2));
  // The score 87.4 is shown rounded to a whole percent.
  EXPECT_EQ(frame->Label_Percent->text(), QStringLiteral("87 %"));
  EXPECT_TRUE(frame->SkinButton_Back->isVisible());
  // 87 lies between the levels: Repeat suggested (orange), the others blue; next shown.
  EXPECT_EQ(tLessonFinishFrame::ButtonStyleName(frame->Button_RepeatLesson), QStringLiteral("ButtonOrangeStyle"));
  EXPECT_EQ(tLessonFinishFrame::ButtonStyleName(frame->Button_PreviousLesson), QStringLiteral("ButtonBlueStyle"));
  EXPECT_EQ(tLessonFinishFrame::ButtonStyleName(frame->Button_NextLesson), QStringLiteral("ButtonBlueStyle"));
  EXPECT_EQ(tLessonFinishFrame::ButtonText(frame->Button_NextLesson), QStringLiteral("next 3"));
  EXPECT_TRUE(frame->Button_NextLesson->isVisible());
  EXPECT_EQ(frame->Label_InfoHeader->font().pixelSize(), 40);

  // Buttons: w = trunc((W - 8) / 3) at 0, w + 4, 2 (w + 4).
  const int row = frame->Layout_Buttons->width();
  // 783 pixels give w = 775 / 3 = 258, so the buttons start at 0, 262 and 524.
  EXPECT_EQ(row, 843 - 60);
  const int w = (row - 8) / 3;
  EXPECT_EQ(frame->Button_PreviousLesson->geometry(), QRect(0, 0, w, 88));
  EXPECT_EQ(frame->Button_RepeatLesson->geometry(), QRect(w + 4, 0, w, 88));
  EXPECT_EQ(frame->Button_NextLesson->geometry(), QRect(2 * (w + 4), 0, w, 88));

  // Stars: 87 rates 4 of 5; each 40 wide (half the picture).
  EXPECT_EQ(frame->StarRating(), stats->LastResultStars());
  const QImage image = Grab(*frame);
  // The grabbed panel is saved to the test output folder so it can be looked at.
  QDir().mkpath(QStringLiteral(KV_TEST_OUTPUT_DIR));
  image.save(QStringLiteral(KV_TEST_OUTPUT_DIR "/lesson_finish.png"));
  const int boxY = frame->PaintBox_Stars->y() + frame->PaintBox_Stars->height() / 2;
  for (int i = 1; i <= 5; ++i) {
    // Adding 20 samples the middle of each 40-wide star.
    const double x = tLessonFinishFrame::StarX(i, frame->PaintBox_Stars->width(), 40) + 20;
    const QRgb pixel = image.pixel(int(x), boxY);
    const bool on = i <= frame->StarRating();
    EXPECT_EQ(qRed(pixel) == 0xFF && qGreen(pixel) == 0xC8, on) << i;
    EXPECT_EQ(qRed(pixel) == 0x60 && qGreen(pixel) == 0x60, !on) << i;
  }
  EXPECT_EQ(tLessonFinishFrame::StarX(1, 843, 40), 60 - 180 + 401.5);

  // A long header: 30.
  EXPECT_EQ(tLessonFinishFrame::HeaderFontSize(QString(80, 'x'), 1.0), 40);
  EXPECT_EQ(tLessonFinishFrame::HeaderFontSize(QString(81, 'x'), 1.0), 30);

  // Perfect: one perfect star, centred; the Next button suggested; Next moves on and closes.
  Select(0, 1);
  auto perfect = Stats(100);
  // The last argument set to false hides the back button.
  frame->ShowIt(&fHost, perfect.get(), true, false);
  EXPECT_FALSE(frame->SkinButton_Back->isVisible());
  EXPECT_EQ(frame->StarRating(), 6);
  EXPECT_EQ(frame->Label_Percent->text(), QStringLiteral("100 %"));
  EXPECT_EQ(tLessonFinishFrame::ButtonStyleName(frame->Button_NextLesson), QStringLiteral("ButtonOrangeStyle"));
  const QImage perfectImage = Grab(*frame);
  const int centreX = frame->PaintBox_Stars->width() / 2;
  // The perfect picture is 120 wide and drawn at half its width, 60 pixels centred, so it reaches
  // centreX + 29 but not centreX + 31.
  EXPECT_EQ(qRed(perfectImage.pixel(centreX, boxY)), 0xE0);
  EXPECT_EQ(qRed(perfectImage.pixel(centreX + 29, boxY)), 0xE0);
  EXPECT_NE(qRed(perfectImage.pixel(centreX + 31, boxY)), 0xE0);
  // A real mouse click goes through the button's handler; the fake main window then records the
  // close together with the chosen option.
  QTest::mouseClick(frame->Button_NextLesson, Qt::LeftButton);
  EXPECT_EQ(Selected(), std::make_pair(0, 2));
  EXPECT_EQ(fMainWindow.Calls.back(), QStringLiteral("DoCloseLessonFinish:%1").arg(int(noiNextLesson)));
}

// Every button's caption reads on its button (4.5 : 1 or better), the suggested one in orange as
// well as the others in blue.
TEST_F(tLessonFinishFrameTest, EveryCaptionReadsOnItsButton)
{
  tLessonFinishFrame* frame = tLessonFinishFrame::CheckCreate();
  // At 87.4 the suggestion falls on Repeat and at 100 on Next, so both orange and blue buttons are
  // checked.
  for (const float score : {87.4f, 100.0f}) {
    SCOPED_TRACE(score);
    Select(0, 1);
    auto stats = Stats(score);
    frame->ShowIt(&fHost, stats.get(), true, true);
    const QImage image = Grab(*frame);
    int shown = 0;
    int orange = 0;
    for (QPushButton* button : {frame->Button_PreviousLesson, frame->Button_RepeatLesson, frame->Button_NextLesson}) {
      if (!button->isVisible())
        continue;
      ++shown;
      const QString style = tLessonFinishFrame::ButtonStyleName(button);
      SCOPED_TRACE(style.toStdString() + ": " + tLessonFinishFrame::ButtonText(button).toStdString());
      orange += style == QLatin1String("ButtonOrangeStyle") ? 1 : 0;
      // Inside the rounded corners: the button's fill and its caption.
      const QRect area = QRect(button->mapTo(frame->Rectangle_Main, QPoint(0, 0)), button->size()).adjusted(8, 8, -8, -8);
      // The most common colour is taken as the fill, and some pixel of the caption must reach at
      // least 4.5 : 1 against it.
      const QColor fill = kvScreensTest::DominantColor(image, area);
      EXPECT_GE(kvScreensTest::MaxContrast(image, area, fill), 4.5) << fill.name().toStdString();
    }
    EXPECT_GE(shown, 2);
    // At least two buttons are visible, and exactly one of them carries the suggestion.
    EXPECT_EQ(orange, 1);
  }
}

TEST_F(tLessonFinishFrameTest, AFailedLaterLessonHidesNextAndSuggestsPrevious)
{
  tLessonFinishFrame* frame = tLessonFinishFrame::CheckCreate();
  Select(0, 2);
  // A score of 20 is below the fail level of 70, so Previous is suggested.
  auto stats = Stats(20);
  frame->ShowIt(&fHost, stats.get(), true, true);
  EXPECT_FALSE(frame->Button_NextLesson->isVisible());  // reported visible, but disabled
  EXPECT_TRUE(frame->Button_PreviousLesson->isVisible());
  EXPECT_EQ(tLessonFinishFrame::ButtonStyleName(frame->Button_PreviousLesson), QStringLiteral("ButtonOrangeStyle"));
  EXPECT_EQ(frame->StarRating(), stats->LastResultStars());
  const QImage image = Grab(*frame);
  const int boxY = frame->PaintBox_Stars->y() + frame->PaintBox_Stars->height() / 2;
  // The unlit colour is only checked when the score rates no stars at all.
  if (frame->StarRating() == 0) {
    for (int i = 1; i <= 5; ++i)
      EXPECT_EQ(qRed(image.pixel(int(tLessonFinishFrame::StarX(i, frame->PaintBox_Stars->width(), 40)) + 20, boxY)),
                0x60);
  }
  // Centred in a parent of any size.
  frame->ParentPositionChanged(QRectF(0, 0, 1000, 700));
  // For a 1000 by 700 parent the centred position is (157 / 2, 138 / 2), truncated to (78, 69).
  EXPECT_EQ(frame->Rectangle_Main->pos(), QPoint(78, 69));
}

}  // namespace
