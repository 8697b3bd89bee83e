// The presets panel offscreen on the login user's real presets (factory presets from the shipped
// file): sliding, the rows as drawn, choosing with and without unsaved changes, save as, rename
// in place and delete.
#include "kernel/kvKernelTestEnv.h"

#include "screens/setup/frExSetupPresets.h"
#include "screens/setup/uVMExSetup.h"

#include "kvScreensRender.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uProgStr.h"
#include "setup/uExSetupPresets.h"
#include "users/uLoginUser.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

using enum tExerciseID;

class tExSetupPresetsFrameTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    tKernelTest::SetUp();
    for (auto [id, text] : std::initializer_list<std::pair<int, const char*>>{
             {2400, "My presets"}, {2430, "Presets"}, {2406, "The preset \"%s\" has changes. Discard them?"}})
      gProgStr.SetLines(id, text);
    fHost.resize(600, 400);
    fHost.setObjectName(QStringLiteral("host"));
    fHost.setStyleSheet(QStringLiteral("#host { background: #101822; }"));
    fHost.show();
    fFrame = std::make_unique<tExSetupPresetsFrame>();
    fFrame->OnPresetSelected = [this](tSender, tExSetupPreset* aPreset) { fSelected.push_back(aPreset); };
  }
  void TearDown() override
  {
    fFrame.reset();
    tKernelTest::TearDown();
  }
  tCustomExSetupPresets& Presets() const { return *User().CustomExPresets(); }
  void Show()
  {
    fFrame->PrepareToShow(&fHost, &Presets(), excIntvalId);
    // Waited for by condition: on a loaded machine the slide's steps come late.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return fFrame->Rectangle_Main->x() == fHost.width() - fFrame->Rectangle_Main->width(); }, 10000));
    QTest::qWait(50);
  }
  QListWidget& List() const { return *fFrame->ListBox_Presets; }
  // Each row: "H:<text>" for headings, "F:<title>" or "U:<title>" for presets.
  QStringList Rows() const
  {
    QStringList rows;
    for (int i = 0; i < fFrame->RowCount(); ++i) {
      if (tListBoxItemPreset* row = fFrame->PresetRow(i))
        rows << (row->Preset()->IsFactory() ? "F:" : "U:") + row->Preset()->Title();
      else if (auto* label = qobject_cast<QLabel*>(List().itemWidget(List().item(i))))
        rows << "H:" + label->text();
    }
    return rows;
  }
  void ClickRow(int aRow)
  {
    QListWidgetItem* item = List().item(aRow);
    ASSERT_NE(item, nullptr);
    List().scrollToItem(item);
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, List().visualItemRect(item).center());
    QCoreApplication::processEvents();
  }
  int FirstUserRow() const
  {
    for (int i = 0; i < fFrame->RowCount(); ++i)
      if (tListBoxItemPreset* row = fFrame->PresetRow(i); row && !row->Preset()->IsFactory())
        return i;
    return -1;
  }
  void SaveRender(const QString& aName)
  {
    QDir().mkpath(QStringLiteral(KV_TEST_OUTPUT_DIR "/screens"));
    fFrame->Rectangle_Main->grab().save(QStringLiteral(KV_TEST_OUTPUT_DIR "/screens/") + aName);
  }

  // Made before SetUp, gone after TearDown.
  kvScreensTest::tFactoryPresets fFactoryPresets;
  kvScreensTest::tSharedStyling fStyling;
  QWidget fHost;
  std::unique_ptr<tExSetupPresetsFrame> fFrame;
  std::vector<tExSetupPreset*> fSelected;
};

TEST_F(tExSetupPresetsFrameTest, SlidesInAtTheRightEdgeAndFollowsTheHost)
{
  Show();
  QWidget* panel = fFrame->Rectangle_Main;
  EXPECT_TRUE(fFrame->IsVisible());
  EXPECT_EQ(panel->parentWidget(), &fHost);
  EXPECT_EQ(panel->geometry(), QRect(390, 0, 210, 400));
  fHost.resize(700, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->geometry(), QRect(490, 0, 210, 300));

  fFrame->DoHide(true);
  EXPECT_TRUE(QTest::qWaitFor([this] { return !fFrame->IsVisible(); }, 10000));
  fHost.resize(600, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->x(), 700);  // a hidden panel stays where it went

  // Shown and hidden again at once: it ends hidden.
  fFrame->PrepareToShow(&fHost, &Presets(), excIntvalId);
  fFrame->DoHide(true);
  EXPECT_TRUE(QTest::qWaitFor([this] { return !fFrame->IsVisible(); }, 10000));
}

TEST_F(tExSetupPresetsFrameTest, RowsAreListedAndDrawnAsTheirKindAndSelectionSay)
{
  tExSetupPreset* factory = Presets().GetSelected(excIntvalId);
  ASSERT_NE(factory, nullptr);
  ASSERT_TRUE(factory->IsFactory());
  if (factory->Title().isEmpty())
    factory->SetTitle("Default");  // factory titles come with a language load
  tExSetupPreset* user = Presets().SavePresetAs(factory);
  user->SetTitle("Mine");
  Presets().SetSelected(excIntvalId, factory);
  Show();

  const QStringList rows = Rows();
  ASSERT_GE(rows.size(), 4);
  EXPECT_EQ(rows.front(), "H:Presets");
  EXPECT_EQ(rows[rows.size() - 2], "H:My presets");
  EXPECT_EQ(rows.back(), "U:Mine");
  for (int i = 1; i < rows.size() - 2; ++i)
    EXPECT_TRUE(rows[i].startsWith("F:")) << rows[i].toStdString();

  // A factory preset selected: no edit button, Save and Delete off.
  tListBoxItemPreset* selectedRow = fFrame->RowOfPreset(factory);
  ASSERT_NE(selectedRow, nullptr);
  EXPECT_EQ(selectedRow->EditButton(), nullptr);
  EXPECT_FALSE(fFrame->SkinButton_Save->isEnabled());
  EXPECT_FALSE(fFrame->SkinButton_Delete->isEnabled());
  EXPECT_TRUE(fFrame->SkinButton_SaveAs->isEnabled());

  // Pixels at device-independent positions (the renders also run at a scale factor of 2).
  auto at = [](const QImage& aImage, int aX, int aY) {
    const double dpr = aImage.devicePixelRatio();
    return aImage.pixel(int(aX * dpr), int(aY * dpr));
  };
  const QImage selected = selectedRow->grab().toImage();
  EXPECT_EQ(int(selected.height() / selected.devicePixelRatio()), tListBoxItemPreset::cHeight);
  EXPECT_EQ(at(selected, 100, 0), 0xFF000000u);  // top line
  EXPECT_EQ(at(selected, 100, 1), 0xFF222222u);
  EXPECT_EQ(at(selected, 3, 10), 0xFFAD26CEu);  // the purple bar
  EXPECT_EQ(at(selected, 5, 30), 0xFFAD26CEu);
  EXPECT_EQ(at(selected, 6, 10), 0xFF222222u);
  EXPECT_EQ(at(selected, 100, tListBoxItemPreset::cHeight - 1), 0xFF222222u);  // no bottom line
  tListBoxItemPreset* userRow = fFrame->RowOfPreset(user);
  const QImage other = userRow->grab().toImage();
  EXPECT_EQ(at(other, 3, 10), 0xFF222222u);
  EXPECT_EQ(at(other, 100, tListBoxItemPreset::cHeight - 1), 0xFF000000u);
  ASSERT_NE(userRow->EditButton(), nullptr);
  EXPECT_FALSE(userRow->EditButton()->isVisible());
  SaveRender(selected.devicePixelRatio() > 1 ? QStringLiteral("ExSetupPresets@2x.png")
                                             : QStringLiteral("ExSetupPresets.png"));

  // The user preset chosen: its edit button shows, Save and Delete come on.
  ClickRow(rows.size() - 1);
  EXPECT_EQ(Presets().GetSelected(excIntvalId), user);
  ASSERT_FALSE(fSelected.empty());
  EXPECT_EQ(fSelected.back(), user);
  EXPECT_TRUE(userRow->EditButton()->isVisible());
  EXPECT_TRUE(fFrame->SkinButton_Delete->isEnabled());

  // A heading click returns to the selected row without an event.
  const size_t events = fSelected.size();
  ClickRow(0);
  EXPECT_EQ(List().currentRow(), rows.size() - 1);
  EXPECT_EQ(fSelected.size(), events);
}

TEST_F(tExSetupPresetsFrameTest, SaveAsRenameAndDelete)
{
  tExSetupPreset* factory = Presets().GetSelected(excIntvalId);
  Show();
  const int rowsBefore = fFrame->RowCount();

  // Save as on a factory preset: appended, selected, its title open for editing.
  fFrame->SkinButton_SaveAsClick();
  ASSERT_EQ(fFrame->RowCount(), rowsBefore + 1);
  tListBoxItemPreset* first = fFrame->PresetRow(rowsBefore);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->Preset()->IsFactory());
  EXPECT_EQ(Presets().GetSelected(excIntvalId), first->Preset());
  ASSERT_TRUE(first->EditMode());
  first->EditBox()->setText("Seconds and thirds");
  QTest::keyClick(first->EditBox(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_FALSE(first->EditMode());
  EXPECT_EQ(first->Preset()->Title(), "Seconds and thirds");
  EXPECT_EQ(first->Text()->text(), "Seconds and thirds");

  // An empty title keeps the old one.
  first->SetEditMode(true);
  first->EditBox()->clear();
  first->SetEditMode(false);
  EXPECT_EQ(first->Preset()->Title(), "Seconds and thirds");

  // Save as on a user preset: right below it.
  fFrame->SkinButton_SaveAsClick();
  QCoreApplication::processEvents();
  tListBoxItemPreset* second = fFrame->PresetRow(rowsBefore + 1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->Preset(), first->Preset());
  EXPECT_EQ(Presets().GetSelected(excIntvalId), second->Preset());
  second->SetEditMode(false);

  // Deleting the selected user preset selects the default.
  fSelected.clear();
  fFrame->SkinButton_DeleteClick();
  EXPECT_EQ(fFrame->RowCount(), rowsBefore + 1);
  EXPECT_EQ(fFrame->RowOfPreset(second ? nullptr : nullptr), nullptr);
  tExSetupPreset* now = Presets().GetSelected(excIntvalId);
  EXPECT_EQ(now, Presets().GetDefault(excIntvalId));
  ASSERT_EQ(fSelected.size(), 1u);
  EXPECT_EQ(fSelected[0], now);
  EXPECT_EQ(fFrame->PresetRow(List().currentRow())->Preset(), now);
  (void)factory;
}

TEST_F(tExSetupPresetsFrameTest, UnsavedChangesAreAskedForAndCancelKeepsThem)
{
  tExSetupPreset* factory = Presets().GetSelected(excIntvalId);
  Show();
  auto changed = tExSetupBase::CreateType(excIntvalId);
  changed->Assign(*factory->ExSetupGetActive());
  changed->SetSettingInteger(tExSetupSettingID::ecsQuestionCount,
                             changed->GetSettingInteger(tExSetupSettingID::ecsQuestionCount) + 3);
  Presets().DoSelectedExSetupChanged(nullptr, changed.get());
  ASSERT_TRUE(factory->IsModified());

  const int factoryRow = List().currentRow();
  int otherRow = -1;
  for (int i = 0; i < fFrame->RowCount() && otherRow < 0; ++i)
    if (fFrame->PresetRow(i) && fFrame->PresetRow(i)->Preset() != factory)
      otherRow = i;
  ASSERT_GE(otherRow, 0);

  fDialogs.AddModalResult(mrCancel);
  ClickRow(otherRow);
  QTest::qWait(20);
  fDialogs.CloseAsyncDialogs();
  QCoreApplication::processEvents();
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_EQ(fDialogs.Last().Text, "The preset \"" + factory->Title() + "\" has changes. Discard them?");
  EXPECT_EQ(List().currentRow(), factoryRow);
  EXPECT_EQ(Presets().GetSelected(excIntvalId), factory);
  EXPECT_TRUE(factory->IsModified());
  EXPECT_TRUE(fSelected.empty());

  // OK gives the changes up and selects the other preset.
  fDialogs.AddModalResult(mrOk);
  ClickRow(otherRow);
  QTest::qWait(20);
  fDialogs.CloseAsyncDialogs();
  QCoreApplication::processEvents();
  EXPECT_EQ(Presets().GetSelected(excIntvalId), fFrame->PresetRow(otherRow)->Preset());
  EXPECT_FALSE(factory->IsModified());
  ASSERT_EQ(fSelected.size(), 1u);
}

}  // namespace
