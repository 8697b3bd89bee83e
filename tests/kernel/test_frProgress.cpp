// The progress dialog: its two looks, the show count, the modal wait (nested too), what it draws,
// the accessors, and a real synchronising wait that the user cancels.
#include "kernel/frProgress.h"

#include "kernel/iMainWindowServices.h"
#include "online/uAsyncHTTP.h"
#include "online/uCloudSyncBase.h"
#include "support/kvFakeCloudService.h"
#include "support/kvProgStrLines.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a white 1024x750 host widget registered as the main form and a freshly installed
// dialog factory; TearDown undoes this in reverse order.
class tProgressFrameTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    fHost = std::make_unique<QWidget>();
    fHost->resize(1024, 750);
    // The opaque white fill is what the pixel test relies on: a half-transparent black layer over
    // white gives the grey value 128 it checks for.
    fHost->setAutoFillBackground(true);
    QPalette palette = fHost->palette();
    palette.setColor(QPalette::Window, Qt::white);
    fHost->setPalette(palette);
    fHost->show();
    SetMainForm(fHost.get());
    InstallProgressDialogFactory();
  }
  void TearDown() override
  {
    // The dialog is freed first, while the host its layer may have been moved into still exists,
    // and only then is the main form cleared and the host destroyed.
    FreeProgressDialog();
    SetMainForm(nullptr);
    fHost.reset();
  }
  tProgressFrame& Frame()
  {
    // The factory installed in SetUp yields a tProgressFrame. The last test shows that
    // gGetProgressGUI then returns the same object, so repeated calls in one test reach a single
    // frame.
    iProgressGUI* gui = gNewProgressGUI();
    return *dynamic_cast<tProgressFrame*>(gui);
  }
  // An empty handler. Assigning it is enough to stop ShowProgress from warning about a missing
  // OnCancel.
  static void NoCancel(tSender) {}

  std::unique_ptr<QWidget> fHost;
  // Collects the warnings raised during a test, so a test can look for a given message or count
  // them.
  tWarnCatcher fWarnings;
};

TEST_F(tProgressFrameTest, IndeterminateShowsTheIndicatorAndItsLabelOnly)
{
  tProgressFrame& frame = Frame();
  EXPECT_FALSE(frame.IsIndeterminate());
  frame.SetIndeterminate(true);
  EXPECT_TRUE(frame.IsIndeterminate());
  EXPECT_FALSE(frame.AniIndicator1->isHidden());
  EXPECT_TRUE(frame.AniIndicator1->Running());
  EXPECT_FALSE(frame.Label_InfProgress->isHidden());
  EXPECT_TRUE(frame.ProgressBar1->isHidden());
  EXPECT_TRUE(frame.Label_Progress->isHidden());

  frame.SetIndeterminate(false);
  EXPECT_FALSE(frame.IsIndeterminate());
  EXPECT_FALSE(frame.AniIndicator1->Running());
  EXPECT_TRUE(frame.Label_InfProgress->isHidden());
  EXPECT_FALSE(frame.ProgressBar1->isHidden());
  EXPECT_FALSE(frame.Label_Progress->isHidden());
  frame.SetMax(7);
  frame.SetValue(3);
  EXPECT_EQ(frame.GetMax(), 7);
  EXPECT_EQ(frame.GetValue(), 3);
  frame.SetText(QStringLiteral("Uploading 3 of 7"));
  EXPECT_EQ(frame.Label_Progress->text(), QStringLiteral("Uploading 3 of 7"));
  // One SetText fills both labels, so the message survives a switch between the bar look and the
  // indicator look.
  EXPECT_EQ(frame.Label_InfProgress->text(), QStringLiteral("Uploading 3 of 7"));
}

TEST_F(tProgressFrameTest, ShowsAreFlaggedNotCountedAndWarnWithoutCancel)
{
  // The string-table entries are in place before the frame is fetched, and the title is read from
  // entry 7001.
  tProgStrLines lines{{7001, "Online"}, {7002, "Please wait..."}, {7003, "Cancel"}};
  tProgressFrame& frame = Frame();
  EXPECT_EQ(frame.Label_Title->text(), QStringLiteral("Online"));
  EXPECT_EQ(frame.LayerParent(), fHost.get());

  // Without a cancel event: warned, shown all the same.
  frame.ShowProgress();
  EXPECT_TRUE(fWarnings.Contains(QStringLiteral("tProgressFrame.ShowProgress: OnCancel not assigned")));
  EXPECT_TRUE(frame.IsShowing());
  EXPECT_EQ(frame.Rectangle_Main->parentWidget(), fHost.get());
  EXPECT_TRUE(frame.Rectangle_Main->isVisible());
  // While shown, the layer is moved into the host and covers its whole client rectangle.
  EXPECT_EQ(frame.Rectangle_Main->geometry(), fHost->rect());

  // Twice shown, once closed: not showing (the count is not consulted), layer back in the frame.
  frame.SetCancelClickEvent(NoCancel);
  fWarnings.Clear();
  frame.ShowProgress();
  EXPECT_EQ(fWarnings.Count(), 0);
  // Each show raises the count, so two shows give 2 and one close brings it back to 1. IsShowing
  // is still false after that close, so the showing flag, not the count, decides.
  EXPECT_EQ(frame.ShowCount(), 2);
  frame.CloseProgress();
  EXPECT_FALSE(frame.IsShowing());
  EXPECT_EQ(frame.ShowCount(), 1);
  EXPECT_FALSE(frame.Rectangle_Main->isVisible());
  EXPECT_EQ(frame.Rectangle_Main->parentWidget(), &frame);

  // Not enabled: flagged as showing, nothing visible.
  frame.SetShowEnabled(false);
  frame.ShowProgress();
  EXPECT_TRUE(frame.IsShowing());
  EXPECT_FALSE(frame.Rectangle_Main->isVisible());
  EXPECT_EQ(frame.Rectangle_Main->parentWidget(), &frame);
  frame.CloseProgress();

  // A parent that is not a widget changes only the title.
  QObject notAWidget;
  // The parent is rejected because it is not a QWidget, so the layer parent stays the host and
  // only the title changes.
  frame.SetParentAndTitle(&notAWidget, QStringLiteral("Courses"));
  EXPECT_EQ(frame.LayerParent(), fHost.get());
  EXPECT_EQ(frame.Label_Title->text(), QStringLiteral("Courses"));
}

TEST_F(tProgressFrameTest, ShowModalWaitsForAResultAndKeepsOneAlreadySet)
{
  tProgressFrame& frame = Frame();
  frame.SetCancelClickEvent(NoCancel);
  // The queued call cannot run until ShowModal spins its event loop, so the result arrives during
  // the wait and ends it.
  QMetaObject::invokeMethod(
      fHost.get(), [&] { frame.SetModalResult(cModalResultYes); }, Qt::QueuedConnection);
  EXPECT_EQ(frame.ShowModal(), cModalResultYes);
  EXPECT_FALSE(frame.IsShowing());

  // A new show starts from 0 again.
  frame.ShowProgress();
  // ShowProgress resets the modal result to 0, so the Yes left over from the first wait does not
  // end the next one.
  EXPECT_EQ(frame.GetModalResult(), 0);
  // A running show that already holds a result: ShowModal returns it at once.
  frame.SetModalResult(cModalResultCancel);
  EXPECT_EQ(frame.ShowModal(), cModalResultCancel);
  EXPECT_FALSE(frame.IsShowing());

  // A wait inside a wait: one result ends both.
  int inner = -1;
  // The outer queued call starts a second ShowModal from inside the first wait and queues No for
  // it. That single result ends the inner wait and then the outer one, so both return No.
  QMetaObject::invokeMethod(
      fHost.get(),
      [&] {
        QMetaObject::invokeMethod(
            fHost.get(), [&] { frame.SetModalResult(cModalResultNo); }, Qt::QueuedConnection);
        inner = frame.ShowModal();
      },
      Qt::QueuedConnection);
  EXPECT_EQ(frame.ShowModal(), cModalResultNo);
  EXPECT_EQ(inner, cModalResultNo);
}

TEST_F(tProgressFrameTest, DrawsTheDimmingLayerAndTheWhitePanelCentred)
{
  tProgStrLines lines{{7001, "Online"}, {7002, "Please wait..."}};
  tProgressFrame& frame = Frame();
  frame.Button_Cancel->setText(QStringLiteral("Cancel"));
  frame.SetCancelClickEvent(NoCancel);
  frame.SetIndeterminate(true);
  frame.ShowProgress();
  const QImage image = fHost->grab().toImage();
  frame.CloseProgress();
  QDir().mkpath(QStringLiteral(KV_TEST_OUTPUT_DIR));
  image.save(QStringLiteral(KV_TEST_OUTPUT_DIR "/progress_dialog.png"));
  ASSERT_EQ(image.size(), QSize(1024, 750));
  // White under #7F000000: half grey.
  auto near = [](QRgb aPixel, int aGrey) {
    return std::abs(qRed(aPixel) - aGrey) <= 3 && std::abs(qGreen(aPixel) - aGrey) <= 3 &&
           std::abs(qBlue(aPixel) - aGrey) <= 3;
  };
  EXPECT_TRUE(near(image.pixel(5, 5), 128)) << std::hex << image.pixel(5, 5);
  // A 433x149 panel centred in 1024x750 starts at (295, 300), with integer division dropping the
  // half pixel. Its right() is 727 and its bottom() is 448, and the four pixels just outside those
  // edges must still be dimmed grey.
  const QRect panel((1024 - 433) / 2, (750 - 149) / 2, 433, 149);
  EXPECT_TRUE(near(image.pixel(panel.left(), panel.top()), 255));
  EXPECT_TRUE(near(image.pixel(panel.right(), panel.bottom()), 255));
  EXPECT_TRUE(near(image.pixel(panel.left() - 1, panel.top() + 70), 128));
  EXPECT_TRUE(near(image.pixel(panel.right() + 1, panel.top() + 70), 128));
  EXPECT_TRUE(near(image.pixel(panel.left() + 200, panel.top() - 1), 128));
  EXPECT_TRUE(near(image.pixel(panel.left() + 200, panel.bottom() + 1), 128));
}

// A text too long for one line wraps beside the busy indicator: its words keep at least as much
// room from the panel's right edge as the title keeps from its left one.
TEST_F(tProgressFrameTest, ALongTextKeepsTheMarginOfTheTitleOnTheRight)
{
  tProgressFrame& frame = Frame();
  frame.SetCancelClickEvent(NoCancel);
  frame.SetIndeterminate(true);
  frame.Label_Title->setText(QStringLiteral("Please wait..."));
  frame.SetText(QStringLiteral("Loading the workbooks of every class of the school with their lessons..."));
  frame.ShowProgress();
  QWidget* panel = frame.Label_Title->parentWidget();
  // Only the panel is grabbed, so x is measured from the panel's own edges. RGB32 gives qGray
  // plain opaque pixels to read.
  const QImage image = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
  frame.CloseProgress();
  // The dark ink of the texts (the indicator and the button are coloured).
  const auto inkIn = [&](const QWidget* aLabel) {
    const QRect area = aLabel->geometry().intersected(image.rect());
    int left = image.width();
    int right = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (qGray(image.pixel(x, y)) < 128) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    return std::pair{left, right};
  };
  const auto [titleLeft, titleRight] = inkIn(frame.Label_Title);
  const auto [textLeft, textRight] = inkIn(frame.Label_InfProgress);
  ASSERT_GE(titleRight, 0);
  ASSERT_GE(textRight, 0);
  // The right margin is width - 1 - textRight. For example, with a 433 px panel and ink ending at
  // x = 400, the margin is 32, so the title's ink must start at x <= 32.
  EXPECT_GE(image.width() - 1 - textRight, titleLeft)
      << "the text ends " << image.width() - 1 - textRight << " px from the right edge, the title starts " << titleLeft
      << " px from the left";
}

TEST_F(tProgressFrameTest, FreeingTheDialogClearsBothAccessors)
{
  tProgressFrame* frame = &Frame();
  EXPECT_EQ(gGetProgressGUI(), static_cast<iProgressGUI*>(frame));
  EXPECT_EQ(tProgressFrame::Instance(), frame);
  FreeProgressDialog();
  EXPECT_EQ(tProgressFrame::Instance(), nullptr);
  // FreeProgressDialog clears both factory accessors as well as the instance, so each of them
  // tests false as a boolean.
  EXPECT_FALSE(gNewProgressGUI);
  EXPECT_FALSE(gGetProgressGUI);
}

// The synchroniser's wait shows the dialog over the main form; Cancel ends it with False.
class tProgressSyncTest : public tProgressFrameTest
{
protected:
  void SetUp() override
  {
    tProgressFrameTest::SetUp();
    // The temporary root is created before the HTTP manager. The environment flag keeps requests
    // on loopback, and the fake service, with one user, is set up as the online address the sync
    // code will call.
    fRoot = std::make_unique<tTempRoot>();
    qputenv("KV_HTTP_LOOPBACK_ONLY", "1");
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
    fService.AddUser(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"));
    fService.InstallAsOnlineAddress();
  }
  void TearDown() override
  {
    // Held replies are released so pending requests can finish. The test then waits up to 10 s for
    // the manager to have none left before destroying it, and only then removes the temporary root
    // and the host.
    fService.ReleaseHeld();
    if (gAsyncHTTPManager)
      (void)QTest::qWaitFor([] { return gAsyncHTTPManager->RequestCount() == 0; }, 10000);
    gAsyncHTTPManager.reset();
    fRoot.reset();
    tProgressFrameTest::TearDown();
  }

  std::unique_ptr<tTempRoot> fRoot;
  tFakeCloudService fService;
};

TEST_F(tProgressSyncTest, CancelEndsTheSynchronisingWait)
{
  tCloudSyncKV sync;
  sync.SetCloudCredentials(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"));
  sync.WebConnector().SetApiVersion(tCloudApiVersion::cavApi12);
  // A held listtutors reply keeps the request pending, so the wait cannot end by itself and only
  // Cancel can finish it.
  tFakeCloudService::tScript held;
  held.Hold = true;
  fService.Script(QStringLiteral("listtutors"), held);
  ASSERT_NE(sync.WebConnector().ListTutors(), nullptr);

  bool sawLayer = false;
  QTimer clicker;
  // Polls every 5 ms until the dialog exists, is flagged as showing and has a visible layer. It
  // then stops polling, records whether the layer sits in the host in indeterminate mode, and
  // clicks Cancel.
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    tProgressFrame* frame = tProgressFrame::Instance();
    if (!frame || !frame->IsShowing() || !frame->Rectangle_Main->isVisible())
      return;
    clicker.stop();
    sawLayer = frame->Rectangle_Main->parentWidget() == fHost.get() && frame->IsIndeterminate();
    QTest::mouseClick(frame->Button_Cancel, Qt::LeftButton);
  });
  clicker.start(5);
  // Returns only after the Cancel click, and must report false.
  EXPECT_FALSE(sync.WaitForSyncOperations(QStringLiteral("test"), QString(), -1, true));
  EXPECT_TRUE(sawLayer);
  // The cancel click left cModalResultCancel as the modal result and closed the dialog.
  EXPECT_EQ(tProgressFrame::Instance()->GetModalResult(), cModalResultCancel);
  EXPECT_FALSE(tProgressFrame::Instance()->IsShowing());
}

}  // namespace
