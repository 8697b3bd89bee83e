// The microphone check in the main window's pop-up layer: the whole panel lies inside the window
// on both pages, in pitch and in clap mode, at the default size and at every size from the
// minimum up, also when the window changes size while the layer slides in; without any input
// device the check says so and shows its way out.

#include "app/kvHomeScreenTestEnv.h"

#include "app/foMain.h"
#include "controls/uCtrlLedMeter.h"
#include "controls/uCtrlMicrophone.h"
#include "controls/uCtrlPaint.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uOSCommon_Forms.h"
#include "foundation/uProgStr.h"
#include "kernel/frInfoLayer.h"
#include "screens/results/uVMResults.h"
#include "screens/setup/frMicTuningWizard.h"
#include "sound/kvFakeWaveIn.h"
#include "support/kvDelayedCalls.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>

#include <utility>
#include <vector>

namespace {

using namespace kvHomeScreenTest;

class tMicCheckWindowTest : public tHomeScreenTest
{
protected:
  void SetUp() override
  {
    tHomeScreenTest::SetUp();
    fModel.reset();
    fSavedAssets = std::move(gAssetContainer);
    gAssetContainer = std::make_unique<tAssetContainer>();
    ASSERT_TRUE(gAssetContainer->LoadFromFile(QCoreApplication::applicationDirPath() + "/Resources.dat"));
    gVMResults = tVMResults::Create();
    SetScreenWorkAreaProvider([] { return QRect(0, 0, 1920, 1080); });
    tMainForm::fAnimationsOff = true;
    tMicTuningFrame::SetAnimationsEnabled(false);
    fForm = std::make_unique<tMainForm>();
    fForm->CreateScreens();
    fForm->ShowHome();
    fForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
  }
  void TearDown() override
  {
    tMainForm::fAnimationsOff = false;
    tMicTuningFrame::SetAnimationsEnabled(true);
    fForm.reset();
    tMicTuningFrame::FreeInstance();
    FreeInfoLayer();
    gVMResults.reset();
    SetScreenWorkAreaProvider(nullptr);
    gAssetContainer = std::move(fSavedAssets);
    tHomeScreenTest::TearDown();
  }

  tMainForm& Form() { return *fForm; }
  // Resizes the window so that its client area has the size.
  void SetClientSize(QSize aSize)
  {
    const int menu = Form().height() - Form().Layout_Client()->height();
    Form().resize(aSize.width(), aSize.height() + menu);
    QCoreApplication::processEvents();
    ASSERT_EQ(Form().Layout_Client()->size(), aSize);
  }
  tMicTuningFrame* ShowCheck(bool aPercussive, bool aPage2)
  {
    Form().ShowMicTuningWizard(aPercussive, true, tMicWizardConfigMode::mcmLessonIntro);
    tMicTuningFrame* wizard = tMicTuningFrame::Instance();
    if (wizard && aPage2)
      wizard->Button_HelpClick();
    QCoreApplication::processEvents();
    return wizard;
  }
  void CloseCheck(tMicTuningFrame* aWizard)
  {
    aWizard->Close(false);
    ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
    QCoreApplication::processEvents();
  }
  // The rectangle of aWidget in the client area.
  QRect InClient(const QWidget* aWidget)
  {
    return QRect(aWidget->mapTo(Form().Layout_Client(), QPoint(0, 0)), aWidget->size());
  }
  // Everything the user needs of the panel lies inside the client area: the panel, its title,
  // the way on (Help on page 1, Skip on page 2) and the instructions, which fit their box.
  void ExpectWhollyInside(tMicTuningFrame* aWizard, bool aPage2)
  {
    const QRect client = Form().Layout_Client()->rect();
    EXPECT_TRUE(client.contains(InClient(aWizard->Rectangle_Main)))
        << "panel " << InClient(aWizard->Rectangle_Main).y() << "+" << aWizard->Rectangle_Main->height() << " in "
        << client.height();
    EXPECT_TRUE(client.contains(InClient(aWizard->Label_Title)));
    EXPECT_EQ(aWizard->IsShowingPage2(), aPage2);
    QWidget* way = aPage2 ? static_cast<QWidget*>(aWizard->Label_Skip) : aWizard->Button_Help;
    EXPECT_TRUE(way->isVisibleTo(aWizard->Rectangle_Main));
    EXPECT_TRUE(client.contains(InClient(way)));
    if (aPage2) {
      QString steps = aWizard->Label_Steps->text();
      steps.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      const QRect text =
          QFontMetrics(aWizard->Label_Steps->font(), aWizard->Label_Steps)
              .boundingRect(QRect(0, 0, aWizard->Label_Steps->width(), 1 << 20), Qt::TextWordWrap, steps);
      EXPECT_LE(text.height(), aWizard->Label_Steps->height());
      EXPECT_TRUE(client.contains(InClient(aWizard->LedMeter)));
      EXPECT_LE(InClient(aWizard->LedMeter).bottom(), InClient(aWizard->Rectangle_Main).bottom());
    }
  }

  // Where an element of the panel shows, in the panel: a label by the box its text takes (its
  // alignment and wrapping applied), any other part by its whole rectangle.
  static QRect ElementRect(const tMicTuningFrame* aWizard, const QWidget* aElement)
  {
    QRect box = aElement->contentsRect();
    // The microphone by the picture it draws at its foot (its box reaches up behind the request).
    if (aElement == aWizard->CtrlMicrophone)
      box = aWizard->CtrlMicrophone->LastDestRect().toAlignedRect();
    if (const auto* label = qobject_cast<const QLabel*>(aElement); label && label->pixmap().isNull()) {
      QString text = label->text();
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
      box = QFontMetrics(label->font(), label).boundingRect(box, flags, text);
    }
    return QRect(aElement->mapTo(aWizard->Rectangle_Main, box.topLeft()), box.size());
  }
  // Every element the panel shows lies inside the panel and overlaps no other.
  void ExpectNoOverlap(tMicTuningFrame* aWizard)
  {
    std::vector<QWidget*> parts = {aWizard->Label_Title,
                                   aWizard->Label_SubTitle,
                                   aWizard->Label_AskForAction,
                                   aWizard->Label_CheckMark,
                                   aWizard->Label_Skip,
                                   aWizard->CtrlMicrophone,
                                   aWizard->Label_Help,
                                   aWizard->Button_Help,
                                   aWizard->Label_Headset,
                                   aWizard->Image_Headset,
                                   aWizard->Label_Device,
                                   aWizard->ComboBox_DeviceList,
                                   aWizard->Button_OSAudioSettings,
                                   aWizard->LedMeter,
                                   aWizard->Label_TooHigh,
                                   aWizard->Label_IdealVolume,
                                   aWizard->Label_TooLow,
                                   aWizard->Label_PitchTone,
                                   aWizard->Label_PitchFreq,
                                   aWizard->Label_Steps,
                                   aWizard->Label_ClapSensitivity,
                                   aWizard->Label_ClapSensLow,
                                   aWizard->TrackBar_ClapSensitivity,
                                   aWizard->Label_ClapSensHi};
    for (tClapLamp* lamp : aWizard->Rectangle_Clap)
      parts.push_back(lamp);
    // A paint places the microphone's picture.
    (void)aWizard->Rectangle_Main->grab();
    std::vector<std::pair<QWidget*, QRect>> shown;
    for (QWidget* part : parts)
      if (part->isVisibleTo(aWizard->Rectangle_Main) && !ElementRect(aWizard, part).isEmpty())
        shown.emplace_back(part, ElementRect(aWizard, part));
    const QRect panel = aWizard->Rectangle_Main->rect();
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_TRUE(panel.contains(shown[i].second)) << shown[i].first->objectName().toStdString();
      for (size_t j = i + 1; j < shown.size(); ++j)
        EXPECT_FALSE(shown[i].second.intersects(shown[j].second))
            << shown[i].first->objectName().toStdString() << " and " << shown[j].first->objectName().toStdString();
    }
  }

  std::unique_ptr<tAssetContainer> fSavedAssets;
  std::unique_ptr<tMainForm> fForm;
};

TEST_F(tMicCheckWindowTest, BothPagesOfBothModesLieWhollyInsideTheWindowAtEverySizeFromTheMinimumUp)
{
  const QSize sizes[] = {{tMainForm::cDesignWidth, tMainForm::cDesignHeight},
                         {tMainForm::cMinWidth, tMainForm::cMinHeight - Form().menuBar()->height()},
                         {1024, 640},
                         {1260, 790},
                         {1920, 1040}};
  for (const QSize size : sizes) {
    SetClientSize(size);
    for (const bool percussive : {false, true})
      for (const bool page2 : {false, true}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << (percussive ? " claps" : " pitch")
                                        << (page2 ? " page 2" : " page 1"));
        tMicTuningFrame* wizard = ShowCheck(percussive, page2);
        ASSERT_NE(wizard, nullptr);
        ExpectWhollyInside(wizard, page2);
        ExpectNoOverlap(wizard);
        // A tall window shows the design layout.
        if (size.height() >= 1000)
          EXPECT_FALSE(wizard->IsCompact());
        CloseCheck(wizard);
      }
  }
}

// From the window's least height up, one pixel at a time, with the check open and shown anew:
// the whole panel stays inside and none of its elements overlap another; the compact form is
// taken only while the window is too low for the design, so once a height shows the design every
// greater height shows it too.
TEST_F(tMicCheckWindowTest, AtEveryWindowHeightFromTheMinimumUpThePanelIsInsideAndItsElementsOverlapNothing)
{
  const int least = tMainForm::cMinHeight - Form().menuBar()->height();
  const int most = 760;
  for (const bool percussive : {false, true})
    for (const bool page2 : {false, true}) {
      SCOPED_TRACE(testing::Message() << (percussive ? "claps" : "pitch") << (page2 ? " page 2" : " page 1"));
      SetClientSize({tMainForm::cMinWidth, least});
      tMicTuningFrame* wizard = ShowCheck(percussive, page2);
      ASSERT_NE(wizard, nullptr);
      bool designSeen = false;
      for (int height = least; height <= most; ++height) {
        SCOPED_TRACE(height);
        SetClientSize({tMainForm::cMinWidth, height});
        // Every seventh height the check is shown anew at that height.
        if ((height - least) % 7 == 0) {
          CloseCheck(wizard);
          wizard = ShowCheck(percussive, page2);
          ASSERT_NE(wizard, nullptr);
        }
        ExpectWhollyInside(wizard, page2);
        ExpectNoOverlap(wizard);
        if (designSeen)
          EXPECT_FALSE(wizard->IsCompact());
        designSeen = designSeen || !wizard->IsCompact();
        if (HasFailure())
          break;
      }
      CloseCheck(wizard);
    }
}

// The check covers the exercise screen: Help and the exercise options (the toolbar's buttons,
// their menu items and keys) and the lesson's setup wait until it is gone, so no help ring points
// at a control hidden behind the panel and nothing opens beneath it; a help overlay already shown
// goes when the check comes. Once the check is gone, each works again.
TEST_F(tMicCheckWindowTest, WhileTheCheckCoversTheExerciseScreenHelpOptionsAndSetupWaitUntilItIsGone)
{
  SetClientSize({tMainForm::cDesignWidth, tMainForm::cDesignHeight});
  fKernel->SetMode(Ord(tExerciseID::excIntvalSing), false, false);
  Form().DoShowExerciseScreen(nullptr, tExerciseScreenState::essShow);
  ASSERT_EQ(Form().WindowShowingMain(), tWindowShowing::wsExercise);
  const auto helpShown = [] { return tInfoLayerFrame::Instance() && tInfoLayerFrame::Instance()->IsVisible(); };

  tMicTuningFrame* wizard = ShowCheck(false, false);
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(wizard->Rectangle_Main->isVisible());
  Form().SkinButton_HelpClick(&Form());
  Form().MenuAction(QStringLiteral("MenuItem_Help"))->trigger();
  QTest::keyClick(&Form(), Qt::Key_F1);
  EXPECT_FALSE(helpShown());
  Form().Button_ExerciseOptionsClick();
  Form().MenuAction(QStringLiteral("MenuItem_ExerciseOptions"))->trigger();
  QTest::keyClick(&Form(), Qt::Key_F9);
  QCoreApplication::processEvents();
  EXPECT_FALSE(Form().ExerciseOptionsShown());
  EXPECT_FALSE(Form().Rectangle_SlideIn()->isVisible());
  Form().Button_LessonInfoClick();
  EXPECT_FALSE(Form().DropDownShown());
  EXPECT_TRUE(wizard->Rectangle_Main->isVisible());
  CloseCheck(wizard);
  ASSERT_TRUE(Form().Rectangle_PopUp()->isHidden());

  // The check gone, Help shows its rings; a check that comes takes them away.
  Form().SkinButton_HelpClick(&Form());
  ASSERT_TRUE(helpShown());
  EXPECT_GT(tInfoLayerFrame::Instance()->HelpTopicList().Count(), 0);
  wizard = ShowCheck(false, false);
  ASSERT_NE(wizard, nullptr);
  EXPECT_FALSE(helpShown());
  CloseCheck(wizard);

  // And the options open again.
  Form().Button_ExerciseOptionsClick();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Form().ExerciseOptionsShown());
  EXPECT_TRUE(Form().Rectangle_SlideIn()->isVisible());
}

TEST_F(tMicCheckWindowTest, AWindowResizedWhileTheLayerSlidesInOrWhileTheCheckIsOpenKeepsThePanelInside)
{
  SetClientSize({1260, 790});
  // The layer slides in while the window becomes lower.
  tMainForm::fAnimationsOff = false;
  tMicTuningFrame::SetAnimationsEnabled(true);
  Form().ShowMicTuningWizard(true, true, tMicWizardConfigMode::mcmLessonIntro);
  tMicTuningFrame* wizard = tMicTuningFrame::Instance();
  ASSERT_NE(wizard, nullptr);
  SetClientSize({tMainForm::cMinWidth, tMainForm::cDesignHeight});
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form().Rectangle_PopUp()->pos().y() == 0; }, 3000));
  QTest::qWait(50);
  EXPECT_EQ(Form().Rectangle_PopUp()->geometry(), Form().Layout_Client()->rect());
  ExpectWhollyInside(wizard, false);
  // Help: the panel sinks and rises at its full height, inside.
  wizard->Button_HelpClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->IsShowingPage2() && !wizard->IsMoving(); }, 5000));
  ExpectWhollyInside(wizard, true);
  // Open, the window goes to its smallest height and back.
  SetClientSize({tMainForm::cMinWidth, tMainForm::cMinHeight - Form().menuBar()->height()});
  ExpectWhollyInside(wizard, true);
  SetClientSize({1260, 790});
  ExpectWhollyInside(wizard, true);
  EXPECT_FALSE(wizard->IsCompact());
  CloseCheck(wizard);
}

// The window becomes lower while the panel rises to the help page: once it has risen it lies
// inside the lower window.
TEST_F(tMicCheckWindowTest, AWindowResizedWhileThePanelRisesToTheHelpPageKeepsItInside)
{
  SetClientSize({1260, 790});
  tMicTuningFrame* wizard = ShowCheck(false, false);
  ASSERT_NE(wizard, nullptr);
  tMainForm::fAnimationsOff = false;
  tMicTuningFrame::SetAnimationsEnabled(true);
  wizard->Button_HelpClick();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return wizard->IsShowingPage2() && wizard->FloatAnimation_Position->state() == QAbstractAnimation::Running;
      },
      5000));
  SetClientSize({tMainForm::cMinWidth, tMainForm::cMinHeight - Form().menuBar()->height()});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !wizard->IsMoving(); }, 5000));
  ExpectWhollyInside(wizard, true);
  CloseCheck(wizard);
}

TEST_F(tMicCheckWindowTest, AGrabOfTheWindowShowsTheWholeClapCheckAtTheDefaultSize)
{
  SetClientSize({tMainForm::cDesignWidth, tMainForm::cDesignHeight});
  tMicTuningFrame* wizard = ShowCheck(true, true);
  ASSERT_NE(wizard, nullptr);
  const QImage image = Form().grab().toImage();
  image.save(QDir(QStringLiteral(KV_TEST_OUTPUT_DIR)).filePath(QStringLiteral("miccheck_claps_page2_972x643.png")));
  // The panel's fill at its four corners, in the window's picture.
  const QRect panel(wizard->Rectangle_Main->mapTo(&Form(), QPoint(0, 0)), wizard->Rectangle_Main->size());
  const qreal dpr = image.devicePixelRatio();
  for (const QPoint corner : {panel.topLeft() + QPoint(2, 2), panel.topRight() + QPoint(-2, 2),
                              panel.bottomLeft() + QPoint(2, -2), panel.bottomRight() + QPoint(-2, -2)}) {
    const QPoint pixel(int(corner.x() * dpr), int(corner.y() * dpr));
    ASSERT_TRUE(image.rect().contains(pixel)) << corner.x() << "," << corner.y();
    EXPECT_EQ(image.pixelColor(pixel).rgb(), ToQColor(0xFF1E293A).rgb()) << corner.x() << "," << corner.y();
  }
  // Skip is drawn inside the picture (white letters on the panel).
  const QRect skip(wizard->Label_Skip->mapTo(&Form(), QPoint(0, 0)), wizard->Label_Skip->size());
  ASSERT_TRUE(QRect(QPoint(0, 0), image.size() / dpr).contains(skip));
  int white = 0;
  for (int y = skip.top(); y <= skip.bottom(); ++y)
    for (int x = skip.left(); x <= skip.right(); ++x)
      white += image.pixelColor(int(x * dpr), int(y * dpr)).lightness() > 200;
  EXPECT_GT(white, 10);
  CloseCheck(wizard);
}

// Page 2 before any tone is heard: the place of the tone's name shows nothing but the panel (no
// placeholder marks the user cannot read); a heard tone shows its name there.
TEST_F(tMicCheckWindowTest, BeforeAToneIsHeardThePlaceOfItsNameShowsOnlyThePanel)
{
  SetClientSize({tMainForm::cDesignWidth, tMainForm::cDesignHeight});
  tMicTuningFrame* wizard = ShowCheck(false, true);
  ASSERT_NE(wizard, nullptr);
  const auto foreign = [&] {
    const QImage image = wizard->Rectangle_Main->grab().toImage();
    const QRect tone(wizard->Label_PitchTone->mapTo(wizard->Rectangle_Main, QPoint(0, 0)),
                     wizard->Label_PitchTone->size());
    const qreal dpr = image.devicePixelRatio();
    int count = 0;
    for (int y = tone.top(); y <= tone.bottom(); ++y)
      for (int x = tone.left(); x <= tone.right(); ++x)
        count += image.pixelColor(int(x * dpr), int(y * dpr)).rgb() != ToQColor(0xFF1E293A).rgb();
    return count;
  };
  EXPECT_EQ(foreign(), 0);
  tArrayOfPitchData tone;
  for (int i = 0; i < 8; ++i) {
    tPitchData item;
    item.Timestamp = 1000;
    item.Tone = 57;
    item.Frequency = 220.0f;
    item.TriggerIsOpen = true;
    tone.push_back(item);
  }
  wizard->PitchDataReceived(nullptr, tone);
  EXPECT_GT(foreign(), 0);
  CloseCheck(wizard);
}

TEST_F(tMicCheckWindowTest, WithoutAnyInputDeviceTheCheckSaysSoOffersItsWayOutAndListensOnceOneComes)
{
  auto backend = std::make_unique<tFakeWaveIn>();
  tFakeWaveIn* waveIn = backend.get();
  waveIn->fDevices.clear();
  gAudioInput = std::make_unique<tAudioInputProcess>(std::move(backend));
  SetClientSize({tMainForm::cDesignWidth, tMainForm::cDesignHeight});
  tMicTuningFrame* wizard = ShowCheck(false, false);
  ASSERT_NE(wizard, nullptr);
  // Before a lesson the full page opens at once, with the reason and Skip.
  EXPECT_TRUE(wizard->IsShowingPage2());
  EXPECT_EQ(wizard->Label_SubTitle->text(), gProgStr.Lines(227) + u' ' + gProgStr.Lines(228));
  EXPECT_TRUE(wizard->Label_Skip->isVisibleTo(wizard->Rectangle_Main));
  EXPECT_EQ(wizard->ComboBox_DeviceList->count(), 0);
  EXPECT_FALSE(gAudioInput->IsRecording());
  ExpectWhollyInside(wizard, true);
  // A microphone is plugged in: the list shows it, the reason goes and the check listens.
  waveIn->fDevices = {{"Mic A", 0}};
  gAudioInput->DoDevicesChanged(nullptr);
  EXPECT_EQ(wizard->ComboBox_DeviceList->count(), 1);
  EXPECT_NE(wizard->Label_SubTitle->text(), gProgStr.Lines(227) + u' ' + gProgStr.Lines(228));
  EXPECT_TRUE(gAudioInput->IsRecording());
  // Skip leaves the check.
  QTest::mouseClick(wizard->Label_Skip, Qt::LeftButton);
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySkipMs));
  EXPECT_TRUE(Form().Rectangle_PopUp()->isHidden());
}

}  // namespace
