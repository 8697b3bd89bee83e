// The microphone check in the main window's pop-up layer: the whole panel lies inside the window
// on both pages, in pitch and in clap mode, at the default size and at every size from the
// minimum up, also when the window changes size while the layer slides in; without any input
// device the check says so and shows its way out.

#include "app/kvHomeScreenTestEnv.h"

#include "app/foMain.h"
#include "controls/uCtrlLedMeter.h"
#include "controls/uCtrlPaint.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uOSCommon_Forms.h"
#include "foundation/uProgStr.h"
#include "screens/results/uVMResults.h"
#include "screens/setup/frMicTuningWizard.h"
#include "sound/kvFakeWaveIn.h"
#include "support/kvDelayedCalls.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>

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
        // The design layout wherever it fits.
        EXPECT_EQ(wizard->IsCompact(), size.height() < (percussive ? 677 : 592));
        CloseCheck(wizard);
      }
  }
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
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return wizard->IsShowingPage2() && wizard->FloatAnimation_Position->state() != QAbstractAnimation::Running;
      },
      3000));
  QTest::qWait(300);
  ExpectWhollyInside(wizard, true);
  // Open, the window goes to its smallest height and back.
  SetClientSize({tMainForm::cMinWidth, tMainForm::cMinHeight - Form().menuBar()->height()});
  ExpectWhollyInside(wizard, true);
  SetClientSize({1260, 790});
  ExpectWhollyInside(wizard, true);
  EXPECT_FALSE(wizard->IsCompact());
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
