#pragma once
// The home screen frame offscreen in a 1024 x 750 host that stands in for the main window (it
// paints a fixed dark background until the main window's picture comes): the home screen's test
// environment (kernel, local login user, standard courses, the English texts), the program's
// pictures from the built bundle, the results view model, a recording main window and launcher.

#include "screens/home/frHomeScreen.h"
#include "app/kvHomeScreenTestEnv.h"

#include "controls/uCtrlCollection.h"
#include "foundation/uAssetContainer.h"
#include "kernel/frInfoLayer.h"
#include "kernel/kvKernelFakes.h"
#include "screens/results/frCloudLogin.h"
#include "screens/results/uVMResults.h"
#include "support/kvRecordingLauncher.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace kvHomeScreenTest {

class tDarkHost : public QWidget
{
public:
  tDarkHost() { resize(tHomeScreenFrame::cDesignWidth, tHomeScreenFrame::cDesignHeight); }

protected:
  void paintEvent(QPaintEvent* /*aEvent*/) override
  {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0x1B, 0x25, 0x35));
    gradient.setColorAt(1, QColor(0x0C, 0x11, 0x1A));
    painter.fillRect(rect(), gradient);
  }
};

class tHomeFrameTest : public tHomeScreenTest
{
protected:
  void SetUp() override
  {
    tHomeScreenTest::SetUp();
    // The frame brings its own model.
    fModel.reset();
    fSavedAssets = std::move(gAssetContainer);
    gAssetContainer = std::make_unique<tAssetContainer>();
    ASSERT_TRUE(gAssetContainer->LoadFromFile(QCoreApplication::applicationDirPath() + "/Resources.dat"));
    gVMResults = tVMResults::Create();
    fMain.Widget = &fHost;
  }
  void TearDown() override
  {
    fFrame.reset();
    tLoginFrame::FreeInstance();
    FreeInfoLayer();
    gVMResults.reset();
    gAssetContainer = std::move(fSavedAssets);
    tHomeScreenTest::TearDown();
  }

  // The frame, shown in the host as the kernel shows it.
  void CreateFrame(bool aShow = true)
  {
    fFrame = std::make_unique<tHomeScreenFrame>();
    if (aShow) {
      fHost.show();
      Frame().VMHomeScreen().SetVisible(true);
      Frame().VMHomeScreen().RefreshContents(true, false);
      QCoreApplication::processEvents();
    }
  }
  tHomeScreenFrame& Frame() { return *fFrame; }
  tVMHomeScreen& VM() { return fFrame->VMHomeScreen(); }

  // The entries of the training-mode list.
  int EntryCount() { return Frame().ListBox_TrainingMode->Count(); }
  tHomeModeListItem* Entry(int aIndex)
  {
    return dynamic_cast<tHomeModeListItem*>(Frame().ListBox_TrainingMode->ListItems(aIndex));
  }
  int EntryIndexOf(tCourseType aCourseType)
  {
    for (int i = 0; i < EntryCount(); ++i)
      if (Entry(i)->Item->ExSetupSource() == tExSetupSource::ceCourse && Entry(i)->Item->CourseType() == aCourseType)
        return i;
    return -1;
  }
  int CustomizedEntry()
  {
    for (int i = 0; i < EntryCount(); ++i)
      if (Entry(i)->Item->ExSetupSource() == tExSetupSource::ceCustomized)
        return i;
    return -1;
  }
  // A click on an entry's caption, as the user makes it.
  void ClickEntry(int aIndex)
  {
    QLabel* label = Entry(aIndex)->CustomLabel();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, label->height() / 2));
  }
  // The window reports of the frame, as "window:shown".
  QStringList WindowReports() const
  {
    QStringList reports;
    for (const auto& [window, shown] : fMain.Windows)
      reports << QStringLiteral("%1:%2").arg(int(window)).arg(int(shown));
    return reports;
  }
  static QString Report(tWindowShowing aWindow, bool aShown)
  {
    return QStringLiteral("%1:%2").arg(int(aWindow)).arg(int(aShown));
  }

  // The user's own course "Mixed course" (mixed: two modules of two lessons).
  QString WriteMixedOwnCourse(const QString& aDescription = {})
  {
    const QString path = WriteCourse(
        "mixed.tut", "Mixed course",
        {{tExerciseID::excNone, tExerciseID::excIntvalId, 2}, {tExerciseID::excNone, tExerciseID::excIntvalId, 2}},
        aDescription);
    SetOwnCourse(path);
    return path;
  }
  // A course organised by exercise: intervals (two modules) and chords (one module).
  QString WriteByExerciseCourse(const QString& aFileName, const QString& aTitle)
  {
    return WriteCourse(aFileName, aTitle,
                       {{tExerciseID::excIntvalId, tExerciseID::excIntvalId, 2},
                        {tExerciseID::excIntvalId, tExerciseID::excIntvalId, 3},
                        {tExerciseID::excChordId, tExerciseID::excChordId, 2}});
  }

  tDarkHost fHost;
  kvKernelTest::tFakeMainWindow fMain;
  tRecordingLauncher fLauncher;
  std::unique_ptr<tHomeScreenFrame> fFrame;
  std::unique_ptr<tAssetContainer> fSavedAssets;
};

}  // namespace kvHomeScreenTest
