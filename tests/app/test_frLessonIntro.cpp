// The lesson introduction frame: its layout rules on numbers, the frame over a 1024 x 750 host in
// normal and drop-down mode, the chord list, Begin, links, and a lesson from the introduction to
// the lesson finish.
#include "screens/lesson/frLessonFinish.h"
#include "screens/lesson/frLessonIntro.h"
#include "app/kvLessonIntroEnv.h"

#include "controls/uCtrlBase.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "engine/uExcBaseStats.h"
#include "controls/uCtrlBtnHost.h"
#include "exercises/uExcChords.h"
#include "input/uInstButtons.h"
#include "foundation/uAssetContainer.h"
#include "glyphs/uTruetype.h"
#include "kernel/frInfoLayer.h"
#include "support/kvRecordingLauncher.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kvLessonIntroTest {

TEST(tLessonIntroFrameRules, PanelBackgroundTitleAndList)
{
  // Parent heights 1000, 720, 650: panels 850, 690, 650; at most the panel's width, centred.
  EXPECT_EQ(tLessonIntroFrame::PanelBounds(QRectF(0, 0, 1200, 1000), 1024), QRectF(88, 0, 1024, 850));
  EXPECT_EQ(tLessonIntroFrame::PanelBounds(QRectF(0, 0, 1024, 720), 1024), QRectF(0, 0, 1024, 690));
  EXPECT_EQ(tLessonIntroFrame::PanelBounds(QRectF(0, 0, 900, 650), 1024), QRectF(0, 0, 900, 650));
  EXPECT_EQ(tLessonIntroFrame::PanelBounds(QRectF(0, 0, 1024, 700), 800), QRectF(112, 0, 800, 700));
  // The background covers the panel: wider panels scale by width, taller ones by height.
  EXPECT_EQ(tLessonIntroFrame::BackgroundBounds({1000, 500}, {400, 400}), QRectF(0, -250, 1000, 1000));
  EXPECT_EQ(tLessonIntroFrame::BackgroundBounds({500, 500}, {800, 400}), QRectF(0, 0, 1000, 500));
  EXPECT_TRUE(tLessonIntroFrame::BackgroundBounds({500, 500}, {800, 0.5}).isEmpty());
  // Widths: the design width with examples, else the screen's, at most 800.
  EXPECT_EQ(tLessonIntroFrame::WantedWidth(true, 700), 1024);
  EXPECT_EQ(tLessonIntroFrame::WantedWidth(false, 1280), 800);
  EXPECT_EQ(tLessonIntroFrame::WantedWidth(false, 700.4), 700);
  // The icon 8 pixels left of the centred title.
  EXPECT_EQ(tLessonIntroFrame::TitleX(1024, 300), 362);
  EXPECT_EQ(tLessonIntroFrame::IconX(1024, 300, 26), 362 - 26 - 8);
  // List items: 30 high from 7 items, else 44; the list's height by share, items and the staff.
  EXPECT_EQ(tLessonIntroFrame::ListItemHeight(7), 30);
  EXPECT_EQ(tLessonIntroFrame::ListItemHeight(6), 44);
  EXPECT_EQ(tLessonIntroFrame::ExampleListHeight(500, 0.63, 30, 7, 150), 210);   // all items
  EXPECT_EQ(tLessonIntroFrame::ExampleListHeight(500, 0.5, 44, 12, 150), 250);   // the share
  EXPECT_EQ(tLessonIntroFrame::ExampleListHeight(300, 0.63, 44, 12, 150), 150);  // the staff's minimum
}

class tLessonIntroFrameTest : public tLessonIntroTest
{
protected:
  void SetUp() override
  {
    tLessonIntroTest::SetUp();
    fSavedMetrics = ScreenMetrics;
    SetScreenMetricsForTest(1.0, QSizeF(1280, 800));
    fHost.resize(1024, 750);
    fHost.setAutoFillBackground(true);
    QPalette palette = fHost.palette();
    palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    fHost.setPalette(palette);
    fHost.show();
    SetMainForm(&fHost);
  }
  void TearDown() override
  {
    FreeInfoLayer();
    FreeLessonFinishFrame();
    FreeLessonIntroFrame();
    SetMainForm(nullptr);
    ScreenMetrics = fSavedMetrics;
    if (fBundle)
      gAssetContainer = std::move(fSavedAssets);
    tLessonIntroTest::TearDown();
  }
  tLessonIntroFrame& ShowFrame(int aModule, int aLesson, bool aDropDown)
  {
    Mode().SetExSetupSourceCourse(tSetModuleAndLessonMode::smmSelect, excIntvalId, aModule, aLesson, true);
    tLessonIntroFrame::CreateShow(&fHost, aDropDown);
    tLessonIntroFrame* frame = tLessonIntroFrame::Instance();
    EXPECT_NE(frame, nullptr);
    return *frame;
  }
  void SavePng(const QString& aName)
  {
    QDir().mkpath(QStringLiteral(KV_TEST_OUTPUT_DIR));
    fHost.grab().save(QStringLiteral(KV_TEST_OUTPUT_DIR "/") + aName);
  }

  // The program's pictures and music fonts, for renders that are looked at.
  void UseProgramBundle()
  {
    RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR));
    fSavedAssets = std::move(gAssetContainer);
    fBundle = true;
    gAssetContainer = std::make_unique<tAssetContainer>();
    gAssetContainer->LoadFromFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources.dat"));
  }

  tScreenMetrics fSavedMetrics;
  std::unique_ptr<tAssetContainer> fSavedAssets;
  bool fBundle = false;
  QWidget fHost;
  kvKernelTest::tFakeMainWindow fMainWindow;
};

TEST_F(tLessonIntroFrameTest, TheIntervalLessonOnA1024x750Host)
{
  UseProgramBundle();
  tLessonIntroFrame& frame = ShowFrame(0, 1, false);
  EXPECT_FALSE(frame.HtmlText->isVisible());  // until the slide ends
  frame.SetAnimationFinished(true, QStringLiteral("test"));
  QWidget* panel = frame.Rectangle_Main;
  ASSERT_EQ(panel->parentWidget(), &fHost);
  EXPECT_EQ(panel->geometry(), QRect(0, 0, 1024, 720));
  EXPECT_EQ(frame.Rectangle_Topbar->geometry(), QRect(0, 0, 1024, 52));
  EXPECT_EQ(frame.Rectangle_Bottombar->geometry(), QRect(0, 720 - 52, 1024, 52));
  EXPECT_EQ(frame.Layout_Examples->geometry(), QRect(1024 - 549, 52, 549, 720 - 104));
  EXPECT_TRUE(frame.Layout_Examples->isVisible());
  EXPECT_TRUE(frame.HtmlText->isVisible());
  EXPECT_LE(frame.HtmlText->geometry().right(), frame.Layout_Examples->x());
  EXPECT_EQ(frame.HtmlText->x(), 21);
  const QRect begin = frame.Button_Begin->geometry();
  EXPECT_EQ(begin.size(), QSize(160, 33));
  EXPECT_GT(begin.x(), 1024 - 200);
  EXPECT_TRUE(frame.Button_Begin->isVisible());
  EXPECT_EQ(frame.Button_Begin->text(), QStringLiteral("Begin"));
  EXPECT_TRUE(frame.SkinButton_Back->isVisible());
  EXPECT_FALSE(frame.SkinButton_LessonInfo->isEnabled());
  EXPECT_EQ(frame.Label_LessonTitle->text(), frame.VMLessonIntro().Lesson()->GetNumberedTitle());
  // The title is centred in the top bar.
  const QFontMetricsF metrics(frame.Label_LessonTitle->font());
  EXPECT_NEAR(frame.Label_LessonTitle->x(),
              tLessonIntroFrame::TitleX(1024, metrics.horizontalAdvance(frame.Label_LessonTitle->text())), 1);
  // The course icon (from the program's pictures), as high as the text, 8 pixels left of it.
  ASSERT_TRUE(frame.fImageCourseIcon->isVisible());
  EXPECT_NEAR(frame.fImageCourseIcon->height(), metrics.height(), 1);
  EXPECT_NEAR(frame.fImageCourseIcon->geometry().right() + 1 + 8, frame.Label_LessonTitle->x(), 1);
  // The description was fitted (its font size recorded).
  EXPECT_GE(frame.HtmlTextFontSize(), 14);
  // Intervals are listed, each with its example; the list replaces the play buttons.
  EXPECT_TRUE(frame.ListBox_ExampleList->isVisible());
  EXPECT_FALSE(frame.Layout_Buttons->isVisible());
  EXPECT_TRUE(frame.Staff->isVisible());
  EXPECT_FALSE(frame.ToneLadder->isVisible());
  // The example staff is on the exercise staff's paper (the picture's cream), not on bare white:
  // its empty lower part, grabbed.
  const QImage staff = frame.Staff->grab().toImage();
  ASSERT_GT(staff.height(), 60);
  const QColor paper = staff.pixelColor(staff.width() / 2, staff.height() - 20);
  EXPECT_NE(paper.rgb(), qRgb(255, 255, 255));
  EXPECT_GT(paper.lightness(), 200);
  SavePng(QStringLiteral("lesson_intro_intervals.png"));
  // Begin's help topic: an exercise lesson's.
  EXPECT_EQ(frame.BeginHelpStringID(), 6654);
}

TEST_F(tLessonIntroFrameTest, WithoutExamplesThePanelIsAtMost800Wide)
{
  tLessonIntroFrame& frame = ShowFrame(1, 1, false);
  EXPECT_FALSE(frame.Layout_Examples->isVisible());
  EXPECT_EQ(frame.Rectangle_Main->width(), 800);
  EXPECT_EQ(frame.Rectangle_Main->x(), (1024 - 800) / 2);
  SetScreenMetricsForTest(1.0, QSizeF(700, 600));
  ShowFrame(1, 2, false);
  EXPECT_EQ(frame.Rectangle_Main->width(), 700);
  frame.SetAnimationFinished(true, QStringLiteral("test"));
  SavePng(QStringLiteral("lesson_intro_instruction.png"));
  EXPECT_EQ(frame.Button_Begin->text(), QStringLiteral("Finish"));
  EXPECT_EQ(frame.BeginHelpStringID(), 6650);
  // The last instruction lesson's Begin goes home.
  frame.Button_BeginClick();
  EXPECT_EQ(fMainWindow.Calls.back(), QStringLiteral("Home"));
  // With examples again: the design width.
  ShowFrame(0, 1, false);
  EXPECT_EQ(frame.Rectangle_Main->width(), 1024);
}

TEST_F(tLessonIntroFrameTest, SevenChordsGetLowItemsAndAClickPlays)
{
  UseProgramBundle();
  tLessonIntroFrame& frame = ShowFrame(0, 2, false);
  frame.SetAnimationFinished(true, QStringLiteral("test"));
  QListWidget* list = frame.ListBox_ExampleList;
  ASSERT_EQ(list->count(), 7);
  EXPECT_EQ(list->item(0)->sizeHint().height(), 30);
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_TRUE(list->item(0)->text().startsWith(QString(9, QLatin1Char(' '))));
  EXPECT_LE(list->height(), 7 * 30);
  EXPECT_GE(frame.Staff->height(), int(frame.Staff->GetMinimumHeight()));
  EXPECT_EQ(frame.VMLessonIntro().PlayingButton(), 0);
  SavePng(QStringLiteral("lesson_intro_chords.png"));
  list->setCurrentRow(2);
  frame.ListBox_ExampleListItemClick(2);
  EXPECT_EQ(frame.VMLessonIntro().PlayingButton(), 1);
  // The interval lesson (intervals of its setup) lists fewer: 44 high.
  ShowFrame(0, 1, false);
  if (list->count() <= 6) {
    ASSERT_GT(list->count(), 0);
    EXPECT_EQ(list->item(0)->sizeHint().height(), 44);
  }
}

TEST_F(tLessonIntroFrameTest, RhythmErrorDetectionButtonsShowWhatPlays)
{
  tProgStrLines lines{{805, "Stop"}};
  tLessonIntroFrame& frame = ShowFrame(1, 0, false);
  frame.SetAnimationFinished(true, QStringLiteral("test"));
  EXPECT_FALSE(frame.ListBox_ExampleList->isVisible());
  EXPECT_TRUE(frame.Layout_Buttons->isVisible());
  EXPECT_TRUE(frame.Button_Play2->isVisible());
  const QString play2 = frame.Button_Play2->text();
  QTest::mouseClick(frame.Button_Play2, Qt::LeftButton);
  EXPECT_EQ(frame.Button_Play2->text(), QStringLiteral("Stop"));
  EXPECT_NE(frame.Button_Play->text(), QStringLiteral("Stop"));
  QTest::mouseClick(frame.Button_Play2, Qt::LeftButton);
  EXPECT_EQ(frame.Button_Play2->text(), play2);
  // Buttons: (W - 8) / 3 each, 4 apart.
  const int row = frame.Layout_Buttons->width();
  EXPECT_EQ(frame.Button_Play->x(), qRound((row - 8) / 3.0 + 4));
}

TEST_F(tLessonIntroFrameTest, DropDownBeginsFromTheLessonInfoButtonOnceInPlace)
{
  tProgStrLines lines{{5114, "Continue"}};
  tLessonIntroFrame& frame = ShowFrame(0, 1, true);
  EXPECT_FALSE(frame.SkinButton_Back->isVisible());
  EXPECT_FALSE(frame.Button_Begin->isVisible());
  EXPECT_EQ(frame.Button_Begin->text(), QStringLiteral("Continue"));
  EXPECT_TRUE(frame.SkinButton_LessonInfo->isEnabled());
  EXPECT_TRUE(frame.SkinButton_LessonInfo->VectorSymbolVisible());
  // During the slide Begin does nothing.
  frame.SkinButton_LessonInfo->Click();
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedPaused);
  EXPECT_FALSE(fMainWindow.Calls.contains(QStringLiteral("ShowDropDownView:0,1")));
  frame.SetAnimationFinished(true, QStringLiteral("test"));
  fKernel->fOnShowMicWizard = [](tSender, bool, bool, tMicWizardConfigMode) {};
  frame.SkinButton_LessonInfo->Click();
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedActive);
  EXPECT_EQ(fMainWindow.Calls.back(), QStringLiteral("ShowDropDownView:0,1"));
  EXPECT_FALSE(frame.HtmlText->isVisible());
  // The main window's slide out takes the panel back.
  frame.SetAnimationFinished(false, QStringLiteral("test"));
  EXPECT_NE(frame.Rectangle_Main->parentWidget(), &fHost);
}

TEST_F(tLessonIntroFrameTest, HelpLinksAndInstructionLessonsInPlace)
{
  tProgStrLines help{{6640, "Title"},  {6642, "Lesson"}, {6644, "Text"}, {6646, "Example"},
                     {6648, "Chords"}, {6650, "Home"},   {6653, "Next"}, {6654, "Start"}};
  tLessonIntroFrame& frame = ShowFrame(0, 0, false);
  frame.SetAnimationFinished(true, QStringLiteral("test"));
  EXPECT_EQ(frame.BeginHelpStringID(), 6653);
  // Begin on an instruction lesson loads the next lesson in place.
  QTest::mouseClick(frame.Button_Begin, Qt::LeftButton);
  EXPECT_EQ(Selected(), std::make_pair(0, 1));
  EXPECT_TRUE(frame.Layout_Examples->isVisible());
  EXPECT_EQ(frame.BeginHelpStringID(), 6654);

  // Links: only web and mail addresses open.
  tRecordingLauncher launcher;
  frame.HtmlTextOnUrlClick(QUrl(QStringLiteral("https://example.org/theory")));
  frame.HtmlTextOnUrlClick(QUrl(QStringLiteral("file:///bin/sh")));
  EXPECT_EQ(launcher.fUrls, QStringList{QStringLiteral("https://example.org/theory")});
  EXPECT_TRUE(fWarnings.Contains(QStringLiteral("tLessonIntroFrame.HtmlTextOnUrlClick: link not opened")));

  // The help overlay over the panel, reported to the main window.
  frame.SkinButton_HelpClick();
  ASSERT_NE(tInfoLayerFrame::Instance(), nullptr);
  EXPECT_TRUE(tInfoLayerFrame::Instance()->IsVisible());
  EXPECT_GE(tInfoLayerFrame::Instance()->HelpTopicList().Count(), 5);
  ASSERT_FALSE(fMainWindow.Windows.empty());
  EXPECT_EQ(fMainWindow.Windows.back(), std::make_pair(tWindowShowing::wsHelpOverlay, true));
  tInfoLayerFrame::Instance()->HideInfoLayer();
}

// From the introduction to the lesson finish: the example sounds, Begin starts the exercise, the
// right answers end the lesson, the finish panel suggests Next, and Next moves the user on.
TEST_F(tLessonIntroFrameTest, FromTheIntroductionToTheNextLesson)
{
  tProgStrLines lines{{4330, "Next lesson (%d)"}, {4324, "%s %s in lesson %d"}, {4314, "Go on"}};
  tInstMultipleChoice choices;
  choices.SetBounds(0, 0, 600, 100);
  choices.SetInstrumentManager(&fManagers->Untimed);
  fManagers->Untimed.SetMultipleChoiceEvaluateEvents({tInstEvent::ieMultipleChoiceClickPrimary});
  // The main window's answer to the lesson finish: the finish panel.
  int finished = 0;
  fKernel->fOnShowLessonFinish = [&](tSender, tExerciseStatistics* aStats) {
    ++finished;
    tLessonFinishFrame::CheckCreate()->ShowIt(&fHost, aStats, fKernel->InCourseMode(), true);
  };
  fKernel->fOnShowMicWizard = [](tSender, bool, bool, tMicWizardConfigMode) {};

  tLessonIntroFrame& frame = ShowFrame(0, 1, false);
  frame.SetAnimationFinished(true, QStringLiteral("test"));
  // An example (the lesson lists its intervals: a click makes and plays one) sounds on the output.
  fPlayer->System.ClearSent();
  frame.ListBox_ExampleList->setCurrentRow(1);
  frame.ListBox_ExampleListItemClick(1);
  fPlayer->RunAll();
  EXPECT_FALSE(SoundedTones().empty());
  EXPECT_EQ(SoundedTones(), ExampleTonesOf(frame.VMLessonIntro()));

  // Begin: the exercise runs.
  QTest::mouseClick(frame.Button_Begin, Qt::LeftButton);
  auto* exercise = dynamic_cast<tExcIntervalId*>(Exercises().Selected());
  ASSERT_NE(exercise, nullptr);
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedActive);
  EXPECT_EQ(fMainWindow.Calls.back(), QStringLiteral("ShowDropDownView:0,1"));

  // The one question, answered right, then the next question ends the lesson.
  QAction action;
  SetActionTag(&action, 0);
  Exercises().Action_CtrlBtnExecute(&action);
  fPlayer->RunAll();
  tMultipleChoiceOptionList* options = exercise->VoiceList()->MultipleChoice();
  tMultipleChoiceOption* right = nullptr;
  for (int i = 0; i < options->Count(); ++i)
    if (options->Items(i)->OptionID() == exercise->VGQuestionList()->QuestionChordID())
      right = options->Items(i);
  ASSERT_NE(right, nullptr);
  fManagers->Untimed.PostInstEvent(&choices, tInstEvent::ieMultipleChoiceClickPrimary, right);
  Exercises().Action_CtrlBtnExecute(&action);
  ASSERT_EQ(finished, 1);
  tLessonFinishFrame* finish = tLessonFinishFrame::Instance();
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ(finish->Rectangle_Main->parentWidget(), &fHost);
  EXPECT_EQ(finish->Label_Percent->text(), QStringLiteral("100 %"));
  EXPECT_EQ(finish->StarRating(), 6);
  EXPECT_EQ(tLessonFinishFrame::ButtonStyleName(finish->Button_NextLesson), QStringLiteral("ButtonOrangeStyle"));
  EXPECT_EQ(tLessonFinishFrame::ButtonText(finish->Button_NextLesson), QStringLiteral("Next lesson (3)"));
  QTest::mouseClick(finish->Button_NextLesson, Qt::LeftButton);
  EXPECT_EQ(Selected(), std::make_pair(0, 2));
  EXPECT_EQ(fMainWindow.Calls.back(),
            QStringLiteral("DoCloseLessonFinish:%1").arg(int(tNavigationOptionID::noiNextLesson)));
  SavePng(QStringLiteral("lesson_finish_after_intro.png"));
}

}  // namespace kvLessonIntroTest
