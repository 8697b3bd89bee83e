#pragma once
// The exercise setup screen's tests: the kernel with a login user (factory presets from the
// resources), the styling module, a recording main window and a host widget the screen is shown
// in. The screen (one per process) is owned by the host, so every test starts with a new one.

#include "kernel/kvKernelFakes.h"
#include "kernel/kvKernelTestEnv.h"

#include "kvScreensRender.h"
#include "foundation/uProgStr.h"
#include "controls/uCustomListBoxItems.h"
#include "screens/setup/frExSetupMain.h"
#include "setup/uExSetupPresets.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvWarnCatcher.h"
#include "users/uLoginUser.h"

#include <QCoreApplication>
#include <QFile>
#include <QWidget>

#include <memory>
#include <vector>

namespace kvScreensTest {

class tExSetupMainTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    tKernelTest::SetUp();
    fKernel->AfterLogin();
    // The screen's texts and choices come with the language.
    ASSERT_TRUE(gProgStr.LoadLanguage(QStringLiteral(KV_RESOURCES_DIR "/Language/"), QStringLiteral("English_US"), false));
    fHost = std::make_unique<QWidget>();
    fHost->resize(1000, 1000);
    fHost->show();
  }
  void TearDown() override
  {
    fHost.reset();
    QCoreApplication::processEvents();
    tKernelTest::TearDown();
  }

  tExSetupMainFrame& Frame() const { return *tExSetupMainFrame::Instance(); }

  // The course editor's showing of a setup of its own.
  tExSetupMainFrame& ShowEditor(tExSetupBase& aSetup)
  {
    tExSetupMainFrame::CreateShow(fHost.get(), tExSetupShowMode::exmCourseEditor, nullptr, &aSetup, nullptr);
    Frame().SetMinimizeHeight(false);
    Frame().ParentPositionChanged(QRectF(fHost->rect()));
    QCoreApplication::processEvents();
    return Frame();
  }

  // The exercise selected (customised) in the kernel and the screen shown as the main window does.
  tExSetupMainFrame& ShowCustom(tExerciseID aExercise, tExSetupShowMode aMode = tExSetupShowMode::exmCustomNew)
  {
    if (!fLoggedIn) {
      fKernel->SetMode(0, true, true);
      Mode().SetExSetupSource(tExSetupSource::ceCustomized);
      fLoggedIn = true;
    }
    fKernel->SetMode(Ord(aExercise), true, false);
    tExSetupMainFrame::CreateShow(fHost.get(), aMode, User().CustomExPresets(), nullptr, [this](tSender) { ++fSaves; });
    Frame().SetMinimizeHeight(true);
    Frame().ParentPositionChanged(QRectF(fHost->rect()));
    QCoreApplication::processEvents();
    return Frame();
  }

  TListBox& Master() const { return *Frame().ListBox_MasterList; }
  TListBox& Detail() const { return *Frame().ListBox_DetailList; }
  std::vector<int> MasterTags() const
  {
    std::vector<int> tags;
    for (int i = 0; i < Master().Count(); ++i)
      tags.push_back(Master().ListItems(i)->Tag());
    return tags;
  }
  // The detail rows that stand for a setting or a value (in list order).
  std::vector<tListBoxItemExSetup*> SettingRows() const
  {
    std::vector<tListBoxItemExSetup*> rows;
    for (int i = 0; i < Detail().Count(); ++i)
      if (auto* row = dynamic_cast<tListBoxItemExSetup*>(Detail().ListItems(i)))
        rows.push_back(row);
    return rows;
  }
  tListBoxItemExSetup* Row(tExSetupSettingID aSetting, int aValue) const
  {
    for (tListBoxItemExSetup* row : SettingRows())
      if (row->SettingID() == aSetting && row->EnumValue() == aValue)
        return row;
    return nullptr;
  }
  void Open(tExSetupSettingID aGroup)
  {
    ASSERT_TRUE(Frame().ActiveFrameCtrl()->SelectMasterItemByID(aGroup, true));
    QCoreApplication::processEvents();
  }

  std::unique_ptr<QWidget> fHost;
  kvKernelTest::tFakeMainWindow fMainWindow;
  int fSaves = 0;
  bool fLoggedIn = false;
  // Made before SetUp, gone after TearDown.
  kvScreensTest::tFactoryPresets fFactoryPresets;
  kvScreensTest::tSharedStyling fStyling;
};

}  // namespace kvScreensTest
