// The calibration wizard on the real microphone input over the driven capture back-end, with the
// kernel, a recording main window and the page layout as the user sees it.
#include "screens/setup/frMicTuningWizard.h"

#include "controls/uCtrlLedMeter.h"
#include "controls/uCtrlMicrophone.h"
#include "foundation/uAssetContainer.h"
#include "exercises/uExcList.h"
#include "foundation/uOSCommon_Notify.h"
#include "kernel/kvKernelTestEnv.h"
#include "screens/kvScreensRender.h"
#include "sound/kvSoundSignals.h"
#include "support/kvDelayedCalls.h"
#include "support/kvFakeClock.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

using kvKernelTest::tFakeMainWindow;

namespace {

// An input whose system refuses the microphone.
class tDeniedInput : public tAudioInputProcess
{
public:
  using tAudioInputProcess::tAudioInputProcess;
  tAudioInputPermission GetPermissionState() override { return tAudioInputPermission::aipDenied; }
};

class tMicWizardTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    kvKernelTest::tKernelTest::SetUp();
    tMicTuningFrame::SetAnimationsEnabled(false);
    fHost = std::make_unique<QWidget>();
    fHost->resize(972, 643);
    // (A listener added after a login is first told of that login: not counted.)
    tGUINotify::AddNotifyEvent(tGUINotifyEvent(this,
                                               [this](tSender, tGUINotifyEventType aType) {
                                                 if (aType != tGUINotifyEventType::gnyAfterUserLogin)
                                                   fNotifications.push_back(aType);
                                               }),
                               QStringLiteral("tMicWizardTest"));
  }
  void TearDown() override
  {
    tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, nullptr));
    tMicTuningFrame::FreeInstance();
    tMicTuningFrame::SetAnimationsEnabled(true);
    fHost.reset();
    kvKernelTest::tKernelTest::TearDown();
  }

  tMicTuningFrame* Show(bool aPercussive, tMicWizardConfigMode aMode, bool aSetActive = true)
  {
    tMicTuningFrame* wizard =
        tMicTuningFrame::CreateShow(fHost.get(), aPercussive, aSetActive, aMode,
                                    [this](tSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction,
                                           tNotifyEvent) { fShown.emplace_back(aWindow, aShow); });
    wizard->ParentPositionChanged(QRectF(fHost->rect()));
    return wizard;
  }
  // Buffers of the driven back-end, 2048 samples each, the clock advanced per buffer.
  void Deliver(const tRecBuf& aBuffer)
  {
    fClock.AdvanceMs(46);
    fWaveIn->Deliver(aBuffer);
  }
  void Claps(tMicTuningFrame* aWizard, const std::vector<int>& aTimes)
  {
    for (int time : aTimes)
      aWizard->ClapDetected(nullptr, time);
  }
  static tArrayOfPitchData Pitch(float aFrequency, int aTimestamp, int aCount = 1)
  {
    tArrayOfPitchData data;
    for (int i = 0; i < aCount; ++i) {
      tPitchData item;
      item.Timestamp = aTimestamp;
      item.Tone = 69;
      item.Frequency = aFrequency;
      item.TriggerIsOpen = true;
      data.push_back(item);
    }
    return data;
  }

  tFakeClock fClock{45000.5, 100000};
  tFakeMainWindow fMainWindow;
  std::unique_ptr<QWidget> fHost;
  std::vector<std::pair<tWindowShowing, bool>> fShown;
  std::vector<tGUINotifyEventType> fNotifications;
  tProgStrLines fLines{{5604, "No permission"},   {5605, "Allow it in the settings"},
                       {5609, "Clap %d times"},   {5613, "Pitch intro"},
                       {5614, "sing now"},        {5615, "Clap intro"},
                       {5616, "clap now"},        {5626, "Frequency %s Hz"},
                       {5636, "Step one"},        {5637, "Step two"},
                       {5638, "Step two claps"},  {5639, "Step three"},
                       {5640, "Step four"},       {5641, "check"},
                       {5642, "Step four claps"}, {5644, "Step five"},
                       {5645, "Step six"},        {7003, "Skip"}};
};

}  // namespace

TEST_F(tMicWizardTest, TheLevelMeterRoundsHalvesToEvenAndStaysWithin0To40)
{
  const std::vector<std::pair<int, int>> cases = {{-100, 0}, {-60, 0},  {-57, 0}, {-54, 1}, {-51, 2},
                                                  {-48, 2},  {-20, 23}, {0, 38},  {3, 40},  {20, 40}};
  tMicTuningFrame* wizard = Show(false, tMicWizardConfigMode::mcmConfiguration);
  for (const auto& [db, level] : cases) {
    wizard->PeakMeterChanged(nullptr, db);
    EXPECT_EQ(wizard->LedMeter->Value(), level) << db << " dB";
  }
}

TEST_F(tMicWizardTest, FourEvenClapsPassAndCloseLaterUnevenOrOutOfTempoFail)
{
  struct tCase
  {
    std::vector<int> Times;
    bool Passes;
  };
  const std::vector<tCase> cases = {{{0, 500, 1000, 1500}, true},   {{0, 500, 1050, 1500}, false},
                                    {{0, 400, 800, 1201}, true},    {{0, 350, 700, 1050}, false},
                                    {{0, 1100, 2200, 3300}, false}, {{0, 1000, 2000, 3000}, true}};
  for (const tCase& c : cases) {
    fMainWindow.HideMicTuningWizardCount = 0;
    fShown.clear();
    KorKernel->SetMicWizShownWithSuccessRhythm(false);
    tMicTuningFrame* wizard = Show(true, tMicWizardConfigMode::mcmPreferences);
    Claps(wizard, c.Times);
    EXPECT_EQ(wizard->Label_CheckMark->isVisibleTo(wizard->Rectangle_Main), c.Passes);
    EXPECT_EQ(KorKernel->MicWizShownWithSuccessRhythm(), c.Passes);
    // Hidden at once after a pass; the rest of the close 650 ms later.
    EXPECT_EQ(fShown.back().second, !c.Passes);
    EXPECT_EQ(fMainWindow.HideMicTuningWizardCount, 0);
    ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySuccessMs));
    EXPECT_EQ(fMainWindow.HideMicTuningWizardCount, c.Passes ? 1 : 0);
    if (!c.Passes)
      wizard->Close(false);
    ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySuccessMs));
  }
}

TEST_F(tMicWizardTest, AFifthClapIsJudgedWithTheLastFourAndTheLampsGoRound)
{
  tMicTuningFrame* wizard = Show(true, tMicWizardConfigMode::mcmLessonIntro);
  wizard->Button_HelpClick();
  EXPECT_EQ(wizard->CurrentClapLamp(), -1);
  std::vector<int> lamps;
  std::vector<tAlphaColor> fills;
  for (int time : {0, 300, 800, 1300, 1800}) {
    wizard->ClapDetected(nullptr, time);
    lamps.push_back(wizard->CurrentClapLamp() + 1);
    // The lit lamp as drawn.
    const QImage picture = wizard->Rectangle_Clap[size_t(wizard->CurrentClapLamp())]->grab().toImage();
    fills.push_back(picture.pixel(20, 20));
  }
  EXPECT_EQ(lamps, (std::vector<int>{1, 2, 3, 4, 1}));
  for (tAlphaColor fill : fills)
    EXPECT_EQ(fill, tMicTuningFrame::cLitFill);
  const QImage unlit = wizard->Rectangle_Clap[1]->grab().toImage();
  EXPECT_EQ(unlit.pixel(20, 20), tMicTuningFrame::cUnlitFill);
  // 0, 300, 800, 1300 failed (300 ms is too short a gap); 300 to 1800 passes.
  EXPECT_TRUE(KorKernel->MicWizShownWithSuccessRhythm());
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySuccessMs));
}

TEST_F(tMicWizardTest, PagesFollowTheModeAndHelpExpandsToPageTwo)
{
  // A window with room for both pages of the design in either mode.
  fHost->resize(972, 720);
  tMicTuningFrame* wizard = Show(false, tMicWizardConfigMode::mcmLessonIntro);
  EXPECT_FALSE(wizard->IsShowingPage2());
  // Page 1 offers the way out too: nobody has to sing to leave it.
  EXPECT_TRUE(wizard->Label_Skip->isVisibleTo(wizard->Rectangle_Main));
  EXPECT_EQ(wizard->Label_Skip->text(), QStringLiteral("Skip"));
  EXPECT_TRUE(wizard->Button_Help->isVisibleTo(wizard->Rectangle_Main));
  // What the check does; what to do for it the request says, once.
  EXPECT_EQ(wizard->Label_SubTitle->text(), QStringLiteral("Pitch intro"));
  const int bottom = wizard->Rectangle_Main->y() + wizard->Rectangle_Main->height();
  wizard->Button_HelpClick();
  EXPECT_TRUE(wizard->IsShowingPage2());
  EXPECT_TRUE(wizard->Label_Skip->isVisibleTo(wizard->Rectangle_Main));
  EXPECT_EQ(wizard->Label_Skip->text(), QStringLiteral("Skip"));
  EXPECT_EQ(wizard->Rectangle_Main->height(), wizard->FullSizeHeight());
  // The panel grows upwards: its bottom stays where it was.
  EXPECT_EQ(wizard->Rectangle_Main->y() + wizard->Rectangle_Main->height(), bottom);
  EXPECT_EQ(wizard->Layout_Page2->height(), 384);
  wizard->Close(false);
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));

  wizard = Show(true, tMicWizardConfigMode::mcmConfiguration);
  EXPECT_TRUE(wizard->IsShowingPage2());
  EXPECT_EQ(wizard->Layout_Page2->height(), 424);
  EXPECT_TRUE(wizard->Rectangle_ClapSensitivity->isVisibleTo(wizard->Rectangle_Main));
  EXPECT_FALSE(wizard->Label_PitchTone->isVisibleTo(wizard->Rectangle_Main));
  EXPECT_EQ(wizard->Label_AskForAction->text(), QStringLiteral("Clap 4 times"));
  EXPECT_EQ(wizard->Label_Skip->text(), gProgStr.Lines(95));
  wizard->Close(false);
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));

  // In the preferences with the microphone allowed there is no subtitle.
  wizard = Show(false, tMicWizardConfigMode::mcmPreferences, false);
  EXPECT_TRUE(wizard->Label_SubTitle->text().isEmpty());
  EXPECT_EQ(wizard->Layout_Page2->height(), 384);
  wizard->Close(false);
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
}

// The level meter's band marks keep a gap before the level texts, whose words show whole; the
// panel keeps clear of the host's lower edge, in a window of the design's height and in a low one
// (the compact form).
TEST_F(tMicWizardTest, BandMarksKeepClearOfTheLevelTextsAndThePanelOfTheLowerEdge)
{
  fLines.Set(5620, QStringLiteral("Too loud"));
  fLines.Set(5621, QStringLiteral("Ideal volume"));
  fLines.Set(5622, QStringLiteral("Too quiet"));
  for (const auto& [height, percussive] :
       {std::pair{643, false}, std::pair{540, false}, std::pair{643, true}, std::pair{560, true}}) {
    SCOPED_TRACE(height);
    SCOPED_TRACE(percussive);
    fHost->resize(972, height);
    tMicTuningFrame* wizard = Show(percussive, tMicWizardConfigMode::mcmConfiguration);
    ASSERT_TRUE(wizard->IsShowingPage2());
    const QWidget* peak = wizard->LedMeter->parentWidget();
    for (const QLabel* label : {wizard->Label_TooHigh, wizard->Label_IdealVolume, wizard->Label_TooLow}) {
      SCOPED_TRACE(label->text().toStdString());
      const QRect text =
          label->fontMetrics().boundingRect(label->contentsRect(), int(label->alignment()), label->text());
      const QRect onPanel = text.translated(label->pos());
      EXPECT_LE(onPanel.right(), peak->width()) << "the text shows whole";
      for (const QFrame* mark :
           peak->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^Rectangle_LevelMark")))) {
        // A mark beside the text's lines ends at least 4 before it.
        if (mark->geometry().bottom() >= onPanel.top() && mark->geometry().top() <= onPanel.bottom())
          EXPECT_GE(onPanel.left() - (mark->x() + mark->width()), 4) << mark->objectName().toStdString();
      }
    }
    EXPECT_EQ(peak->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^Rectangle_LevelMark"))).size(), 3);
    const QRect panel = wizard->Rectangle_Main->geometry();
    // Clear of the host's lower edge, and of its upper one (the menu bar above it).
    EXPECT_GE(fHost->height() - (panel.y() + panel.height()), 8);
    EXPECT_GE(panel.y(), 8);
    wizard->Close(false);
    ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
  }
}

// The numbered steps stand one a line, the same room between every two: no blank line after
// some of them only.
TEST_F(tMicWizardTest, TheStepsStandOneALineWithoutBlankLinesBetweenSome)
{
  for (const bool percussive : {false, true}) {
    SCOPED_TRACE(percussive);
    tMicTuningFrame* wizard = Show(percussive, tMicWizardConfigMode::mcmConfiguration);
    const QStringList lines = wizard->Label_Steps->text().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.size(), percussive ? 6 : 4) << wizard->Label_Steps->text().toStdString();
    for (const QString& line : lines)
      EXPECT_TRUE(line.startsWith(QStringLiteral("Step "))) << line.toStdString();
    wizard->Close(false);
    ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
  }
}

// Without any microphone the wizard says so on its full page and waits for one: it does not ask
// the input to start, which would repeat the same sentence in a message box over it.
TEST_F(tMicWizardTest, WithoutAMicrophoneThePanelSaysSoAndNoMessageBoxRepeatsIt)
{
  fLines.Set(227, QStringLiteral("No microphone."));
  fLines.Set(228, QStringLiteral("Connect one."));
  auto backend = std::make_unique<tFakeWaveIn>();
  backend->fDevices.clear();
  gAudioInput = std::make_unique<tAudioInputProcess>(std::move(backend));
  auto boxes = std::make_shared<QStringList>();
  struct tRestore
  {
    tShowCustomMessageBox Previous = gShowCustomMessageBox;
    ~tRestore() { gShowCustomMessageBox = Previous; }
  } restore;
  gShowCustomMessageBox = [boxes](const QString& aTitle, const QString&, const QStringList&, tRefProcInteger) {
    *boxes << aTitle;
  };
  for (const auto mode : {tMicWizardConfigMode::mcmLessonIntro, tMicWizardConfigMode::mcmConfiguration}) {
    tMicTuningFrame* wizard = Show(false, mode);
    ASSERT_TRUE(RunDelayedCalls(200));
    EXPECT_TRUE(wizard->IsShowingPage2());
    EXPECT_EQ(wizard->Label_SubTitle->text(), QStringLiteral("No microphone. Connect one."));
    EXPECT_TRUE(boxes->isEmpty()) << boxes->join(u'|').toStdString();
    EXPECT_FALSE(gAudioInput->IsRecording());
    wizard->Close(false);
    ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
  }
}

TEST_F(tMicWizardTest, ARefusedMicrophoneIsExplainedAndLongInstructionsAreSmaller)
{
  auto backend = std::make_unique<tFakeWaveIn>();
  gAudioInput = std::make_unique<tDeniedInput>(std::move(backend));
  const QString crlf2 = QStringLiteral("\r\n\r\n");
  tMicTuningFrame* wizard = Show(false, tMicWizardConfigMode::mcmLessonIntro);
  EXPECT_EQ(wizard->Label_SubTitle->text(), QStringLiteral("No permission") + crlf2);
  EXPECT_FALSE(gAudioInput->IsRecording());
  const int designSize = wizard->Label_Steps->font().pointSize();
  wizard->Close(false);
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));

  fLines.Set(5637, QString(600, u'x'));
  wizard = Show(false, tMicWizardConfigMode::mcmPreferences);
  EXPECT_EQ(wizard->Label_SubTitle->text(), QStringLiteral("Allow it in the settings") + crlf2);
  EXPECT_GT(wizard->Label_Steps->text().size(), 600);
  EXPECT_EQ(wizard->Label_Steps->font().pointSize(), designSize - 2);
  wizard->Close(false);
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
}

TEST_F(tMicWizardTest, PitchDataShowsTheToneAtMostEvery50Ms)
{
  tMicTuningFrame* wizard = Show(false, tMicWizardConfigMode::mcmConfiguration);
  wizard->PitchDataReceived(nullptr, Pitch(440.0f, 1000, 8));
  EXPECT_EQ(wizard->Label_PitchTone->text(), QStringLiteral("A4"));
  EXPECT_EQ(wizard->Label_PitchFreq->text(), QStringLiteral("Frequency 440.0 Hz"));
  // 30 ms later the display stays; 51 ms after the last shown it changes.
  wizard->PitchDataReceived(nullptr, Pitch(466.16f, 1030, 8));
  EXPECT_EQ(wizard->Label_PitchFreq->text(), QStringLiteral("Frequency 440.0 Hz"));
  wizard->PitchDataReceived(nullptr, Pitch(466.16f, 1051, 8));
  // A sharp reads as its sign.
  EXPECT_EQ(wizard->Label_PitchTone->text(), QStringLiteral("A\u266F4"));
  wizard->Close(false);
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
}

// The check mark of a success stands where it meets none of the panel's other parts, shows whole
// and leaves the request its whole text, in a window of the design's height and in a low one.
TEST_F(tMicWizardTest, TheCheckMarkMeetsNothingAndShowsWhole)
{
  const auto english = kvScreensTest::EnglishLines({95, 5601, 5608, 5609, 5613, 5614, 5615, 5616, 7003});
  std::set<bool> compact;
  for (const int height : {643, 540})
    for (const bool percussive : {false, true}) {
      SCOPED_TRACE(testing::Message() << height << (percussive ? " claps" : " pitch"));
      fHost->resize(972, height);
      tMicTuningFrame* wizard = Show(percussive, tMicWizardConfigMode::mcmConfiguration);
      compact.insert(wizard->IsCompact());
      if (!percussive) {
        wizard->PitchDataReceived(nullptr, Pitch(440.0f, 1000, 50));
        ASSERT_TRUE(wizard->Label_CheckMark->isVisibleTo(wizard->Rectangle_Main));
      }
      const QRect mark = wizard->Label_CheckMark->geometry();
      for (QWidget* other : wizard->Rectangle_Main->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == wizard->Label_CheckMark || !other->isVisibleTo(wizard->Rectangle_Main))
          continue;
        EXPECT_FALSE(mark.intersects(other->geometry())) << other->objectName().toStdString();
      }
      const QLabel* ask = wizard->Label_AskForAction;
      EXPECT_LE(ask->fontMetrics().horizontalAdvance(ask->text()), ask->width());
      if (!percussive) {
        // The sign's ink lies inside its box: lime pixels, none on the box's edge.
        const QImage image = wizard->Label_CheckMark->grab().toImage();
        const auto lime = [&](int aX, int aY) {
          const QColor c = image.pixelColor(aX, aY);
          return c.green() > 160 && c.red() < 100 && c.blue() < 100;
        };
        int inside = 0;
        int onEdge = 0;
        for (int y = 0; y < image.height(); ++y)
          for (int x = 0; x < image.width(); ++x)
            if (lime(x, y))
              ++(x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1 ? onEdge : inside);
        EXPECT_GT(inside, image.width() * image.height() / 20);
        EXPECT_EQ(onEdge, 0);
      }
      wizard->Close(false);
      ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
    }
  EXPECT_EQ(compact, (std::set<bool>{false, true})) << "the design's form and the compact one";
}

TEST_F(tMicWizardTest, ASungA4ThroughTheInputShowsItsName)
{
  tMicTuningFrame* wizard = Show(false, tMicWizardConfigMode::mcmConfiguration);
  ASSERT_TRUE(gAudioInput->IsRecording());
  for (int b = 0; b < 12; ++b) {
    Deliver(SineBuffer(440.0, -20.0, int64_t(b) * 2048));
    QTest::qWait(60);  // the display changes at most every 50 ms of input time
  }
  QTest::qWait(20);
  EXPECT_EQ(wizard->Label_PitchTone->text(), gTonesNaming().GetStdToneNameWoctave(69, true));
  EXPECT_TRUE(wizard->Label_PitchFreq->text().startsWith(QStringLiteral("Frequency 44")));
  EXPECT_GT(wizard->LedMeter->Value(), 20);
  wizard->Close(false);
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
}

TEST_F(tMicWizardTest, AStablePitchConfirmsAndClosesOnlyBeforeALesson)
{
  tMicTuningFrame* wizard = Show(false, tMicWizardConfigMode::mcmConfiguration);
  wizard->PitchDataReceived(nullptr, Pitch(440.0f, 1000, 50));
  EXPECT_TRUE(wizard->Label_CheckMark->isVisibleTo(wizard->Rectangle_Main));
  EXPECT_TRUE(wizard->Label_AskForAction->styleSheet().contains(QStringLiteral("#ff00ff00")));
  EXPECT_TRUE(wizard->Label_PitchTone->styleSheet().contains(QStringLiteral("#ff00ff00")));
  EXPECT_EQ(fShown.back(), std::make_pair(tWindowShowing::wsMicrophoneWizard, true));
  EXPECT_FALSE(KorKernel->MicWizShownWithSuccessPitch());
  wizard->Close(false);
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));

  wizard = Show(false, tMicWizardConfigMode::mcmLessonIntro);
  wizard->PitchDataReceived(nullptr, Pitch(440.0f, 1000, 50));
  EXPECT_TRUE(KorKernel->MicWizShownWithSuccessPitch());
  EXPECT_EQ(fShown.back(), std::make_pair(tWindowShowing::wsMicrophoneWizard, false));
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySuccessMs));
  EXPECT_EQ(fMainWindow.HideMicTuningWizardCount, 2);
}

TEST_F(tMicWizardTest, ClosingResumesAPausedExerciseOrTellsThePreferences)
{
  fKernel->SetMode(int(tExerciseID::excIntvalSing), false, true);
  Exercises().SetSelectedState(tExerciseState::esSelectedPaused);
  tMicTuningFrame* wizard = Show(false, tMicWizardConfigMode::mcmLessonIntro);
  ASSERT_TRUE(gAudioInput->fOnPitchData);
  wizard->Close(false);
  EXPECT_FALSE(gAudioInput->IsRecording());
  EXPECT_EQ(fShown.back().second, false);
  EXPECT_EQ(Exercises().SelectedState(), tExerciseState::esSelectedPaused);
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
  EXPECT_EQ(fMainWindow.HideMicTuningWizardCount, 1);
  EXPECT_FALSE(gAudioInput->fOnPitchData);
  EXPECT_FALSE(gAudioInput->fOnPeakMeter2);
  EXPECT_EQ(Exercises().SelectedState(), tExerciseState::esSelectedActive);
  EXPECT_TRUE(fNotifications.empty());

  wizard = Show(false, tMicWizardConfigMode::mcmPreferences, false);
  wizard->Close(false);
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
  EXPECT_EQ(fNotifications, std::vector<tGUINotifyEventType>{tGUINotifyEventType::gnyRecordingStateChanged});
}

TEST_F(tMicWizardTest, AShowWithinTheCloseDelayKeepsItsMicrophoneAndItsExercisePaused)
{
  fKernel->SetMode(int(tExerciseID::excRhythmImit), false, true);
  Exercises().SetSelectedState(tExerciseState::esSelectedPaused);
  tMicTuningFrame* wizard = Show(true, tMicWizardConfigMode::mcmLessonIntro);
  Claps(wizard, {0, 500, 1000, 1500});
  ASSERT_EQ(fShown.back().second, false);
  // Shown again before the 650 ms are over.
  wizard = Show(true, tMicWizardConfigMode::mcmLessonIntro);
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySuccessMs));
  EXPECT_EQ(fMainWindow.HideMicTuningWizardCount, 0);
  EXPECT_TRUE(gAudioInput->RhythmDetect->fOnClapDetected2);
  EXPECT_TRUE(gAudioInput->IsRecording());
  EXPECT_EQ(Exercises().SelectedState(), tExerciseState::esSelectedPaused);
  // It still hears claps.
  gAudioInput->RhythmDetect->fOnClapDetected2(nullptr, 5000);
  EXPECT_EQ(wizard->CurrentClapLamp(), 0);
  wizard->Close(false);
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
  EXPECT_EQ(fMainWindow.HideMicTuningWizardCount, 1);
  EXPECT_EQ(Exercises().SelectedState(), tExerciseState::esSelectedActive);
}

TEST_F(tMicWizardTest, TheSliderSetsTheClapSensitivityWhichTheSettingsKeepOnClosing)
{
  tMicTuningFrame* wizard = Show(true, tMicWizardConfigMode::mcmConfiguration);
  EXPECT_EQ(wizard->TrackBar_ClapSensitivity->value(), gAudioInput->RhythmDetect->ClapSensitivity());
  wizard->TrackBar_ClapSensitivity->setValue(5);
  EXPECT_EQ(gAudioInput->RhythmDetect->ClapSensitivity(), 5);
  wizard->Close(false);
  EXPECT_EQ(gUserSettings->D.Wave.RhythmSensitiv, 5);
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
  // The device list shows the input's devices with the current one selected.
  EXPECT_EQ(wizard->ComboBox_DeviceList->count(), 2);
  EXPECT_EQ(wizard->ComboBox_DeviceList->currentText(), gAudioInput->DeviceName());
}

// Page 1 in the program's look: every text in the program's typeface, the way to help a button of
// the program's own (its blue, not the platform's light one), what to do said once (by the
// request, not again by the text over it), and the three columns at the bottom (the way to help,
// the microphone, the headphone hint) centred on one line.
TEST_F(tMicWizardTest, PageOneSaysWhatToDoOnceInTheProgramsLookWithItsColumnsOnOneLine)
{
  const auto english =
      kvScreensTest::EnglishLines({95, 5601, 5608, 5609, 5613, 5614, 5615, 5616, 5623, 5624, 5629, 7003});
  const QString family = QApplication::font().family();
  // The microphone's pictures at their size (160 square, drawn at half).
  std::unique_ptr<tAssetContainer> savedAssets = std::move(gAssetContainer);
  gAssetContainer = std::make_unique<tAssetContainer>();
  struct tRestore
  {
    std::unique_ptr<tAssetContainer>& Saved;
    ~tRestore() { gAssetContainer = std::move(Saved); }
  } restore{savedAssets};
  for (const char* id : {"AID_Mic_Active", "AID_Mic_Passive"}) {
    QImage picture(160, 160, QImage::Format_ARGB32);
    picture.fill(QColor(0xC0, 0xC0, 0xC0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    gAssetContainer->Add(std::make_unique<tAssetData>(QString::fromLatin1(id), tAssetDataType::atPNG,
                                                      tAssetFlagSet{tAssetFlag::afWin}, png));
  }
  for (const bool percussive : {false, true}) {
    SCOPED_TRACE(percussive ? "claps" : "pitch");
    tMicTuningFrame* wizard = Show(percussive, tMicWizardConfigMode::mcmLessonIntro);
    ASSERT_FALSE(wizard->IsShowingPage2());
    for (const QLabel* label : wizard->Rectangle_Main->findChildren<QLabel*>())
      if (label != wizard->Label_CheckMark && !label->text().isEmpty())
        EXPECT_EQ(label->font().family(), family) << label->objectName().toStdString();

    // Each sentence that tells the user what to do starts with the doing.
    const auto instructions = [](const QString& aText) {
      int count = 0;
      for (const QString& sentence : aText.split(QRegularExpression(QStringLiteral("[.!]\\s*")), Qt::SkipEmptyParts))
        count += sentence.trimmed().startsWith(QLatin1String("Sing")) ||
                 sentence.trimmed().startsWith(QLatin1String("Clap"));
      return count;
    };
    EXPECT_EQ(instructions(wizard->Label_AskForAction->text()), 1) << wizard->Label_AskForAction->text().toStdString();
    EXPECT_EQ(instructions(wizard->Label_SubTitle->text()), 0) << wizard->Label_SubTitle->text().toStdString();

    // The button's face: mostly the program's action blue (#2F6FD0).
    const QImage face = wizard->Button_Help->grab().toImage();
    int blue = 0;
    for (int y = 0; y < face.height(); ++y)
      for (int x = 0; x < face.width(); ++x) {
        const QColor c = face.pixelColor(x, y);
        blue += std::abs(c.red() - 0x2F) <= 12 && std::abs(c.green() - 0x6F) <= 12 && std::abs(c.blue() - 0xD0) <= 12;
      }
    EXPECT_GT(blue, face.width() * face.height() / 2);

    // Where each column shows something, on the page: the question's words and the button; the
    // microphone's picture as drawn; the headphones and the words of their note.
    wizard->CtrlMicrophone->grab();
    const auto textBox = [](const QLabel* aLabel) {
      return aLabel->fontMetrics()
          .boundingRect(aLabel->contentsRect(), int(aLabel->alignment()) | Qt::TextWordWrap, aLabel->text())
          .translated(aLabel->pos());
    };
    const QRectF help = QRectF(textBox(wizard->Label_Help)).united(QRectF(wizard->Button_Help->geometry()));
    const QRectF microphone = wizard->CtrlMicrophone->LastDestRect().translated(wizard->CtrlMicrophone->pos());
    const QRectF headphones = QRectF(textBox(wizard->Label_Headset)).united(QRectF(wizard->Image_Headset->geometry()));
    ASSERT_FALSE(microphone.isEmpty()) << "the microphone's picture is drawn";
    EXPECT_NEAR(help.center().y(), microphone.center().y(), 2);
    EXPECT_NEAR(headphones.center().y(), microphone.center().y(), 2);
    // And all of them on the page.
    for (const QRectF& column : {help, microphone, headphones}) {
      EXPECT_GE(column.top(), 0);
      EXPECT_LE(column.bottom(), wizard->Layout_Page1->height());
    }
    wizard->Close(false);
    ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
  }
}

// Over a screen dimmed by a translucent layer, the panel's veil makes the layer opaque from a little
// above the panel's top down, across the whole width, fading out above that: what lies behind the
// layer never shows cut by the panel's top edge or its sides, on either page; the veil leaves the
// panel itself alone.
TEST_F(tMicWizardTest, NothingBehindTheLayerShowsCutByThePanelsEdge)
{
  QWidget screen;
  screen.resize(972, 643);
  screen.setAutoFillBackground(true);
  QPalette white = screen.palette();
  white.setColor(QPalette::Window, Qt::white);
  screen.setPalette(white);
  auto* layer = new QWidget(&screen);
  layer->setGeometry(screen.rect());
  layer->setAutoFillBackground(true);
  QPalette dim = layer->palette();
  dim.setColor(QPalette::Window, QColor::fromRgba(0xE7202020));
  layer->setPalette(dim);
  tMicTuningFrame* wizard =
      tMicTuningFrame::CreateShow(layer, false, true, tMicWizardConfigMode::mcmLessonIntro,
                                  [](tSender, tWindowShowing, bool, tWindowShowingAction, tNotifyEvent) {});
  wizard->ParentPositionChanged(QRectF(layer->rect()));
  const auto near = [](QColor aColor, QRgb aWant, int aSlack) {
    return std::abs(aColor.red() - qRed(aWant)) <= aSlack && std::abs(aColor.green() - qGreen(aWant)) <= aSlack &&
           std::abs(aColor.blue() - qBlue(aWant)) <= aSlack;
  };
  for (const bool page2 : {false, true}) {
    SCOPED_TRACE(page2 ? "page 2" : "page 1");
    if (page2)
      wizard->Button_HelpClick();
    ASSERT_EQ(wizard->IsShowingPage2(), page2);
    const QImage image = screen.grab().toImage();
    const QRect panel = wizard->Rectangle_Main->geometry();
    ASSERT_TRUE(wizard->Backdrop() && wizard->Backdrop()->isVisibleTo(&screen));
    // Just above the panel and 20 above it (a line of text that close is hidden whole), beside its
    // sides and in the gap under it, across the width: the layer's colour, opaque.
    const int below = panel.top() + panel.height();
    for (const QPoint& point :
         {QPoint(panel.center().x(), panel.top() - 1), QPoint(panel.center().x(), panel.top() - 20),
          QPoint(2, panel.top() - 20), QPoint(image.width() - 3, panel.top() - 1),
          QPoint(panel.left() - 1, panel.center().y()), QPoint(2, panel.center().y()),
          QPoint(panel.left() + panel.width(), panel.center().y()), QPoint(panel.center().x(), below + 2)})
      if (QRect(QPoint(0, 0), image.size()).contains(point))
        EXPECT_TRUE(near(image.pixelColor(point), 0xFF202020, 4))
            << point.x() << "," << point.y() << ": " << image.pixelColor(point).name().toStdString();
    // Inside: the panel's own colour.
    EXPECT_TRUE(near(image.pixelColor(panel.left() + 3, panel.top() + 3), 0xFF1E293A, 4));
    // Well above the panel the white screen still shows dimmed, lighter than the layer's colour.
    if (panel.top() > 80) {
      const QColor far = image.pixelColor(2, panel.top() - 80);
      EXPECT_GT(far.red(), 0x20 + 12) << far.name().toStdString();
    }
  }
  tMicTuningFrame::FreeInstance();
}

TEST_F(tMicWizardTest, RendersBothPagesOfBothModes)
{
  const auto english = kvScreensTest::EnglishLines({95,   156,  182,  183,  5601, 5608, 5609, 5612, 5613, 5614,
                                                    5615, 5616, 5617, 5620, 5621, 5622, 5623, 5624, 5626, 5629,
                                                    5636, 5637, 5638, 5639, 5640, 5641, 5642, 5644, 5645, 7003});
  for (bool percussive : {false, true}) {
    tMicTuningFrame* wizard = Show(percussive, tMicWizardConfigMode::mcmLessonIntro);
    kvScreensTest::SaveRenderScaled(wizard->Rectangle_Main,
                                    QStringLiteral("micwizard_%1_page1").arg(percussive ? "claps" : "pitch"));
    wizard->Button_HelpClick();
    if (percussive)
      Claps(wizard, {0, 500});
    kvScreensTest::SaveRenderScaled(wizard->Rectangle_Main,
                                    QStringLiteral("micwizard_%1_page2").arg(percussive ? "claps" : "pitch"));
    wizard->Close(false);
    ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
  }
}
