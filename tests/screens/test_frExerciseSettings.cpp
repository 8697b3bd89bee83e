// The exercise options panel offscreen over the real kernel: rows, geometry, the count-in row's
// lines, locked choices, changes from the panel and from the model, and what is drawn.
#include "screens/setup/frExerciseSettings.h"

#include "kernel/kvKernelTestEnv.h"
#include "screens/setup/uVMExerciseSettings.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlStepper.h"
#include "controls/uCtrlSwitch.h"
#include "foundation/uElidedText.h"
#include "kvScreensRender.h"
#include "support/kvProgStrLines.h"
#include "users/uUserPreferences.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include <cmath>

using enum tGUIExerciseSetting;

namespace {

class tExOptionsPanelTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    kvKernelTest::tKernelTest::SetUp();
    // Every line of the program's English texts, a comment after a text left out.
    fLines = tProgStrLines::English([](int, QString& aText) {
      aText = aText.section(u';', 0, 0).trimmed();
      return true;
    });
    fVM = std::make_unique<tVMExerciseSettings>();
    fVM->DoLanguageLoaded(nullptr);
    // Customised exercises, each with its setup and the user's settings.
    fKernel->AfterLogin();
    fKernel->SetMode(0, true, true);
    Mode().SetExSetupSource(tExSetupSource::ceCustomized);
    fHost = std::make_unique<QWidget>();
    fHost->setStyleSheet(QStringLiteral("background-color: #202020;"));
    fHost->resize(300, 700);
    fHost->show();
  }
  void TearDown() override
  {
    tExerciseSettingsFrame::FreeFrame();
    fHost.reset();
    fVM.reset();
    fLines.reset();
    kvKernelTest::tKernelTest::TearDown();
  }
  // Selects and activates the first exercise kind that offers every key and lets the user change
  // those of aUserMayChange; false when none does.
  bool SelectOffering(tGUIExerciseSettings aKeys, tGUIExerciseSettings aUserMayChange = {})
  {
    for (int kind = 1; kind < tEnumInfo<tExerciseID>::Count; ++kind) {
      fKernel->SetMode(kind, true, true);
      fVM->DoSetVisibleElements(nullptr);
      if (aKeys.IsSubsetOf(fVM->AvailableElements()) && aUserMayChange.IsSubsetOf(fVM->GetEnabledElements())) {
        fVM->DoSetEnabledCheckedElements(&Settings());
        return true;
      }
    }
    return false;
  }
  tExControlSettings& Settings() const { return Exercises().Selected()->ControlSettings(); }
  tExerciseSettingsFrame& Frame() const { return *tExerciseSettingsFrame::Frame(); }
  tListBoxItemExSetting* Row(tGUIExerciseSetting aKey) const { return Frame().RowOf(aKey); }
  tUIEexerciseSettingSubVar* SubVar(tGUIExerciseSetting aKey) const
  {
    return dynamic_cast<tUIEexerciseSettingSubVar*>(fVM->GetElement(aKey));
  }
  // The index of the box's item whose option has that enum value; -1 when not listed.
  static int ItemOfEnum(const tCtrlComboBox& aBox, int aEnumValue)
  {
    for (int i = 0; i < aBox.ItemCount(); ++i)
      if (tUIESubRadio::EnumValueOfTag(aBox.GetItem(i).ID) == aEnumValue)
        return i;
    return -1;
  }
  static void Settle(int aMs = tListBoxItemExSetting::cAnimationMs + 150) { QTest::qWait(aMs); }

  // Made before SetUp and freed after TearDown, so first among the members.
  kvScreensTest::tSharedStyling fStyling;
  std::unique_ptr<tProgStrLines> fLines;
  std::unique_ptr<tVMExerciseSettings> fVM;
  std::unique_ptr<QWidget> fHost;
};

}  // namespace

TEST(ExOptionsPanelGeometry, ComboBoxWidth)
{
  struct tCase
  {
    double fList, fText, fWidth;
  };
  for (const tCase& c : {tCase{300, 100, 165}, tCase{300, 250, 120}, tCase{300, 145, 120}, tCase{350, 0, 315}})
    EXPECT_DOUBLE_EQ(tListBoxItemExSetting::ComboBoxWidth(c.fList, c.fText), c.fWidth) << c.fText;
}

TEST_F(tExOptionsPanelTest, RowsFollowTheSectionsAndTheirGeometry)
{
  ASSERT_TRUE(SelectOffering({xseLowerScreenInstrument, xseAutoNewQuestion}));
  tExerciseSettingsFrame::CreateShow(fHost.get(), fVM.get());
  const TListBox& list = *Frame().ListBox_ExerciseSettings();
  EXPECT_EQ(list.parentWidget(), fHost.get());
  EXPECT_EQ(list.geometry(), fHost->rect());
  const double W = tExerciseSettingsFrame::ListBoxWidth();
  EXPECT_EQ(W, 300);

  // Headers: the untitled metronome section first and thin, the others titled.
  std::vector<QString> headers;
  std::vector<tGUIExerciseSetting> keys;
  for (int i = 0; i < list.Count(); ++i) {
    TListBoxItem* row = list.ListItems(i);
    if (auto* element = dynamic_cast<tListBoxItemExSetting*>(row)) {
      keys.push_back(EnumFromOrd<tGUIExerciseSetting>(element->Tag()));
      EXPECT_FALSE(row->Selectable());
      continue;
    }
    EXPECT_EQ(row->Tag(), -1);
    EXPECT_EQ(row->Height(), row->Text().isEmpty() ? 20 : 35);
    headers.push_back(row->Text());
  }
  EXPECT_EQ(headers, (std::vector<QString>{"", "Answer input", "Question flow", "Exercise settings"}));
  EXPECT_EQ(list.ListItems(0)->Text(), QString());

  // Rows in the order of the sections, one per visible element; hidden ones take a position.
  std::vector<tGUIExerciseSetting> expected;
  int position = 0;
  for (tUIEsection* section :
       {fVM->MetronomeSettings(), fVM->AnswerInput(), fVM->QuestionFlow(), fVM->ExerciseSettings()}) {
    ++position;  // the header
    for (int i = 0; i < section->Count(); ++i) {
      tUIEMainExerciseSettingBase* element = section->GetItem(i);
      EXPECT_EQ(element->ViewObjectGUIOrder, position++);
      if (element->Visible())
        expected.push_back(element->ExerciseSetting());
      else
        EXPECT_EQ(element->ViewElementObject, nullptr);
    }
  }
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(Frame().ListBoxItemCount(), position);
  EXPECT_EQ(Row(xseTempo) == nullptr, !fVM->GetElement(xseTempo)->Visible());

  // Controls at the right edge; combo boxes as wide as the row's text leaves.
  for (tGUIExerciseSetting key : keys) {
    tListBoxItemExSetting* row = Row(key);
    SCOPED_TRACE(GUIExerciseSettingName(key).toStdString());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Text(), fVM->GetElement(key)->Title());
    EXPECT_EQ(row->isEnabled(), fVM->GetElement(key)->Enabled());
    for (QWidget* control : {static_cast<QWidget*>(row->Switch()), static_cast<QWidget*>(row->Stepper()),
                             static_cast<QWidget*>(row->ComboBox())}) {
      if (!control)
        continue;
      if (control == row->ComboBox() && row->ComboBoxOnOwnLine()) {
        // On the line below the text, its value (after the box's margin of 3) starting where the
        // text starts, and inside the row.
        EXPECT_EQ(control->x() + 3, 15);
        EXPECT_EQ(control->y(), std::lround(30 + (30 - control->height()) / 2.0));
        EXPECT_LE(control->x() + control->width(), W - 5);
        continue;
      }
      EXPECT_EQ(control->x(), W - control->width() - 5);
      EXPECT_EQ(control->y(), std::lround((30 - control->height()) / 2.0));
    }
    if (row->Stepper()) {
      EXPECT_EQ(row->Stepper()->width(), 70);
    }
    if (row->ComboBox() && !row->ComboBoxOnOwnLine()) {
      EXPECT_EQ(row->ComboBox()->width(), std::lround(tListBoxItemExSetting::ComboBoxWidth(W, row->TextWidth())));
    }
  }
  // A row whose value takes the line below is two lines high. In this narrow list the lower
  // instrument's value would meet its title; in the drawer's width it stands beside it, in one line.
  tListBoxItemExSetting* lower = Row(xseLowerScreenInstrument);
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(lower->Height(), lower->ComboBoxOnOwnLine() ? 60 : 30);
  fHost->resize(tExerciseSettingsFrame::cRowDesignWidth, fHost->height());
  Settle();
  EXPECT_FALSE(lower->ComboBoxOnOwnLine());
  EXPECT_EQ(lower->Height(), 30);
  EXPECT_EQ(lower->ComboBox()->x() + lower->ComboBox()->width(), lower->width() - 5);

  // Building reports no change to the view model.
  EXPECT_FALSE(fVM->ValuesChanged());

  // Clearing frees the rows and unbinds the tree.
  tExerciseSettingsFrame::ClearAll();
  EXPECT_EQ(Frame().ListBox_ExerciseSettings()->Count(), 0);
  EXPECT_EQ(Frame().ListBoxItemCount(), 0);
  EXPECT_FALSE(fVM->GetElement(xseAutoNewQuestion)->OnViewElementChanged);
}

// A heading stands over rows: in every kind, each titled heading is followed by at least one
// row of its section before the next heading or the end of the list.
TEST_F(tExOptionsPanelTest, NoHeadingStandsOverASectionWithNothingToShow)
{
  int kindsWithAnEmptySection = 0;
  for (int kind = 1; kind < tEnumInfo<tExerciseID>::Count; ++kind) {
    SCOPED_TRACE(kind);
    fKernel->SetMode(kind, true, true);
    fVM->DoSetVisibleElements(nullptr);
    fVM->DoSetEnabledCheckedElements(&Settings());
    bool emptySection = false;
    for (tUIEsection* section :
         {fVM->MetronomeSettings(), fVM->AnswerInput(), fVM->QuestionFlow(), fVM->ExerciseSettings()}) {
      bool shown = false;
      for (int i = 0; i < section->Count(); ++i)
        shown = shown || section->GetItem(i)->Visible();
      emptySection = emptySection || !shown;
    }
    kindsWithAnEmptySection += emptySection ? 1 : 0;
    tExerciseSettingsFrame::CreateShow(fHost.get(), fVM.get());
    const TListBox& list = *Frame().ListBox_ExerciseSettings();
    QString openHeading;
    for (int i = 0; i < list.Count(); ++i) {
      TListBoxItem* row = list.ListItems(i);
      if (dynamic_cast<tListBoxItemExSetting*>(row)) {
        openHeading.clear();
        continue;
      }
      EXPECT_TRUE(openHeading.isEmpty()) << "\"" << openHeading.toStdString() << "\" heads nothing";
      openHeading = row->Text();
    }
    EXPECT_TRUE(openHeading.isEmpty()) << "\"" << openHeading.toStdString() << "\" ends the list";
  }
  EXPECT_GT(kindsWithAnEmptySection, 0) << "the fixture must meet a section with nothing to show";
}

TEST_F(tExOptionsPanelTest, CountInLinesOpenAndCloseWithItsSwitch)
{
  ASSERT_TRUE(SelectOffering({xsePlayCountIn, xseCountInBars, xseCountInPos}));
  // The lesson lets the user choose the count-in; it is off.
  for (tControlledSetting setting :
       {tControlledSetting::lsPlayCountIn, tControlledSetting::lsCountInBars, tControlledSetting::lsCountInPos})
    Settings().SetEnabled(setting, true);
  Settings().SetChecked(tControlledSetting::lsPlayCountIn, false);
  fVM->DoSetEnabledCheckedElements(&Settings());
  tExerciseSettingsFrame::CreateShow(fHost.get(), fVM.get());
  tListBoxItemExSetting* row = Row(xsePlayCountIn);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->Switch(), nullptr);
  ASSERT_EQ(row->SubItems().size(), 2u);
  EXPECT_EQ(row->Height(), 30);
  EXPECT_TRUE(row->ControlsAlignRight());

  // On: the lines below, one after the other; a box too narrow beside its label takes the line
  // below the label, across the row.
  QTest::mouseClick(row->Switch(), Qt::LeftButton);
  EXPECT_TRUE(Settings().GetChecked(tControlledSetting::lsPlayCountIn));
  EXPECT_TRUE(fVM->ValuesChanged());
  Settle();
  EXPECT_FALSE(row->ControlsAlignRight());
  int line = 1;
  for (int k = 0; k < 2; ++k) {
    const tSubItem& item = row->SubItems()[size_t(k)];
    QWidget* control = item.Control();
    EXPECT_TRUE(control->isVisible());
    const int top = int(std::lround(30 * line + (30 - control->height()) / 2.0));
    if (item.OwnLine) {
      // The label over the value, both starting at one x, inside the row.
      EXPECT_EQ(control->y(), top + 30);
      EXPECT_EQ(item.Text->y(), top);
      EXPECT_EQ(item.Text->x(), control->x() + 3);
      EXPECT_TRUE(item.Text->alignment() & Qt::AlignLeft);
      EXPECT_LE(control->x() + control->width(), 300 - 5);
      EXPECT_LE(item.Text->x() + item.Text->width(), 300 - 5);
    } else {
      EXPECT_EQ(control->y(), top);
      EXPECT_EQ(control->x(), 300 - control->width() - 5);
      // The label ends 10 before its control, at the same height.
      EXPECT_EQ(item.Text->geometry(), QRect(0, control->y(), control->x() - 10, control->height()));
    }
    // In small light grey type, aligned right before its control on its line.
    EXPECT_EQ(item.Text->font(), KitFont(12, false, item.Text));
    if (!item.OwnLine)
      EXPECT_TRUE(item.Text->alignment() & Qt::AlignRight);
    line += item.LineCount();
  }
  const double open = 30 * line;
  EXPECT_EQ(row->Height(), open);
  // The labels are drawn in that grey: the brightest pixel of a label's area is it.
  const QImage image = row->Widget()->grab().toImage();
  const QRect label = row->SubItems()[0].Text->geometry();
  int brightest = 0;
  QRgb colour = 0;
  for (int y = label.top(); y <= label.bottom(); ++y)
    for (int x = label.left(); x <= label.right(); ++x)
      if (qGray(image.pixel(x, y)) > brightest) {
        brightest = qGray(image.pixel(x, y));
        colour = image.pixel(x, y);
      }
  EXPECT_NEAR(qRed(colour), 0xDC, 12);
  EXPECT_NEAR(qGreen(colour), 0xDC, 12);
  EXPECT_NEAR(qBlue(colour), 0xDC, 12);

  // Off: the height slides back to 30 and the switch aligns right again.
  QTest::mouseClick(row->Switch(), Qt::LeftButton);
  QVariantAnimation* slide = row->HeightAnimation();
  ASSERT_NE(slide, nullptr);
  // It slides from the open height to the closed one over the animation's time (read from the
  // animation itself: a busy machine may pass the whole slide between two looks at the row).
  EXPECT_EQ(slide->duration(), tListBoxItemExSetting::cAnimationMs);
  EXPECT_DOUBLE_EQ(slide->startValue().toDouble(), open);
  EXPECT_DOUBLE_EQ(slide->endValue().toDouble(), 30);
  EXPECT_EQ(slide->state(), QAbstractAnimation::Running);
  Settle();
  EXPECT_EQ(row->Height(), 30);
  EXPECT_TRUE(row->ControlsAlignRight());
  EXPECT_EQ(row->Switch()->x(), row->width() - row->Switch()->width() - 5);
  EXPECT_FALSE(row->SubItems()[0].Control()->isVisible());
}

TEST_F(tExOptionsPanelTest, LockedChoiceListsEveryOptionAndPanelChangesDoNotRefillTheirBox)
{
  ASSERT_TRUE(SelectOffering({xseUpperScreenInstrument, xseLowerScreenInstrument, xsePiano}));
  {
    const tUIESubRadio* radio = SubVar(xseLowerScreenInstrument)->GetSubRadio();
    fVM->DoRadioClicked(radio->GetItem(radio->GetIndexOfEnumValue(Ord(xsePiano)))->TagValue());
    ASSERT_EQ(Settings().LowerInstrument(), tVisibleElement::ewPiano);
    fVM->SetValuesChanged(false);
  }
  tExerciseSettingsFrame::CreateShow(fHost.get(), fVM.get());
  tListBoxItemExSetting* lowerRow = Row(xseLowerScreenInstrument);
  tListBoxItemExSetting* upperRow = Row(xseUpperScreenInstrument);
  ASSERT_NE(lowerRow, nullptr);
  ASSERT_NE(upperRow, nullptr);
  tUIESubRadio* lower = SubVar(xseLowerScreenInstrument)->GetSubRadio();
  int offered = 0;
  for (int i = 0; i < lower->Count(); ++i)
    offered += lower->GetItem(i)->Enabled() && lower->GetItem(i)->Visible();
  EXPECT_EQ(lowerRow->ComboBox()->ItemCount(), offered);
  EXPECT_LT(offered, lower->Count());
  EXPECT_EQ(lowerRow->ComboBox()->GetSelectedID(), lower->SelectedTagValue());

  // The upper instrument picked in its box is the lower one: the lower box follows, the upper
  // box is not refilled from the change it made.
  tCtrlComboBox& upperBox = *upperRow->ComboBox();
  const tVisibleElement lowerBefore = Settings().LowerInstrument();
  const int pick = ItemOfEnum(upperBox, Ord(tVMExerciseSettings::FromVisibleElement(lowerBefore)));
  ASSERT_GE(pick, 0);
  {
    upperBox.SetItemText(pick, QStringLiteral("picked"));
    upperBox.SetItemIndex(pick);
    EXPECT_EQ(Frame().IsUpdating(), xseNone);
    EXPECT_EQ(upperBox.GetItem(pick).Text, QString("picked"));
    EXPECT_EQ(upperBox.ItemIndex(), pick);
    EXPECT_EQ(Settings().UpperInstrument(), lowerBefore);
    EXPECT_NE(Settings().LowerInstrument(), lowerBefore);
    EXPECT_EQ(lowerRow->ComboBox()->GetSelectedID(), lower->SelectedTagValue());
    EXPECT_EQ(tUIESubRadio::EnumValueOfTag(lowerRow->ComboBox()->GetSelectedID()),
              Ord(tVMExerciseSettings::FromVisibleElement(Settings().LowerInstrument())));
    EXPECT_TRUE(fVM->ValuesChanged());
  }

  // Locked (no instrument may change): the disabled box lists every option to show any value.
  tGUIExerciseSettings enabled = fVM->GetEnabledElements();
  for (tGUIExerciseSetting key :
       {xseLowerScreenInstrument, xseMultipleChoice, xsePiano, xseGuitar, xseSolfege, xseClap, xseWaveRadio})
    enabled.Exclude(key);
  SubVar(xseLowerScreenInstrument)->SetEnabledElements(enabled);
  EXPECT_FALSE(lowerRow->isEnabled());
  EXPECT_FALSE(lowerRow->ComboBox()->isEnabled());
  EXPECT_EQ(lowerRow->ComboBox()->ItemCount(), lower->Count());
  EXPECT_EQ(lowerRow->ComboBox()->GetSelectedID(), lower->SelectedTagValue());
}

TEST_F(tExOptionsPanelTest, SwitchesShowAndChangeTheirElements)
{
  ASSERT_TRUE(SelectOffering({xseSilentInput}));
  auto* silent = dynamic_cast<tUIEexerciseSettingBool*>(fVM->GetElement(xseSilentInput));
  fVM->ApplyBooleanSetting(silent, false, false);  // tones on click off
  tExerciseSettingsFrame::CreateShow(fHost.get(), fVM.get());
  tListBoxItemExSetting* row = Row(xseSilentInput);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->Switch()->IsChecked());

  // The model changes: the switch follows without reporting back.
  fVM->SetValuesChanged(false);
  silent->SetChecked(true);
  EXPECT_FALSE(row->Switch()->IsChecked());
  EXPECT_FALSE(fVM->ValuesChanged());

  // The user turns the silent input on: tones on click go off.
  ASSERT_TRUE(row->isEnabled());
  {
    QTest::mouseClick(row->Switch(), Qt::LeftButton);
    EXPECT_TRUE(row->Switch()->IsChecked());
    EXPECT_FALSE(silent->Checked());
    EXPECT_FALSE(Settings().GetChecked(tControlledSetting::lsPlayToneOnClick));
    EXPECT_TRUE(fVM->ValuesChanged());
  }

  // A tempo pushed by the kernel reaches the tempo row's stepper.
  if (SelectOffering({xseTempo})) {
    tExerciseSettingsFrame::CreateShow(fHost.get(), fVM.get());
    ASSERT_NE(Row(xseTempo), nullptr);
    fVM->DoSetElementIntegerValue(tControlledSetting::lsTempo, 99);
    EXPECT_EQ(Row(xseTempo)->Stepper()->Value(), 99);
  }
}

TEST_F(tExOptionsPanelTest, RenderedForLooking)
{
  fKernel->SetMode(Ord(tExerciseID::excMelodyDict), true, true);
  fVM->DoSetVisibleElements(nullptr);
  fVM->DoSetEnabledCheckedElements(&Settings());
  fVM->ApplyBooleanSetting(fVM->GetElement(xsePlayCountIn), true, false);
  fHost->resize(350, 760);
  tExerciseSettingsFrame::CreateShow(fHost.get(), fVM.get());
  Settle();
  const QString path = kvScreensTest::SaveRenderScaled(fHost.get(), QStringLiteral("ExerciseOptions"));
  EXPECT_TRUE(QFile::exists(path));
}

// In the drawer of the main window (350 wide), every option of every choice of every exercise kind
// shows whole in its box when the box shows it, the box stays inside its row, and the value keeps
// clear of the text on its line (the row's text, a line's label); a value on the line below its
// text starts where that text starts.
TEST_F(tExOptionsPanelTest, EveryOptionShowsWholeInItsBoxInEveryKind)
{
  // A box shows its value right-aligned between a margin of 3 and its chevron's 19.
  constexpr double cBoxLeftMargin = 3;
  constexpr double cBoxChevron = 19;
  constexpr double cTextLeft = 15;
  int shownBelow = 0;
  for (const int width : {350}) {
    SCOPED_TRACE(width);
    fHost->resize(width, 700);
    for (int kind = 1; kind < tEnumInfo<tExerciseID>::Count; ++kind) {
      SCOPED_TRACE(kind);
      fKernel->SetMode(kind, true, true);
      fVM->DoSetVisibleElements(nullptr);
      fVM->DoSetEnabledCheckedElements(&Settings());
      if (fVM->AvailableElements().Contains(xsePlayCountIn))
        fVM->ApplyBooleanSetting(fVM->GetElement(xsePlayCountIn), true, false);
      tExerciseSettingsFrame::CreateShow(fHost.get(), fVM.get());
      Settle(0);
      const TListBox& list = *Frame().ListBox_ExerciseSettings();
      for (int i = 0; i < list.Count(); ++i) {
        auto* row = dynamic_cast<tListBoxItemExSetting*>(list.ListItems(i));
        if (!row)
          continue;
        SCOPED_TRACE(row->Text().toStdString());
        std::vector<tCtrlComboBox*> boxes;
        if (row->ComboBox())
          boxes.push_back(row->ComboBox());
        for (const tSubItem& item : row->SubItems())
          if (item.ComboBox && item.ComboBox->isVisibleTo(row->Widget()))
            boxes.push_back(item.ComboBox);
        for (tCtrlComboBox* box : boxes) {
          auto* radio = dynamic_cast<tUIESubRadio*>(TagObject(box));
          ASSERT_NE(radio, nullptr);
          const QFontMetricsF metrics(KitFont(box->FontSize(), false, box));
          const int selected = box->ItemIndex();
          // Each value the box lists, shown as a pick would show it (the model left alone).
          for (int k = 0; k < box->ItemCount(); ++k) {
            box->SetAllowFireOnChanged(false);
            box->SetItemIndex(k);
            box->SetAllowFireOnChanged(true);
            row->FitComboBoxes(false);
            const QString option = box->ShownText();
            SCOPED_TRACE(option.toStdString());
            ASSERT_EQ(option, box->GetItem(k).Text);
            // The text on the box's line or the line above it: the row's, or the box's label.
            double textTop = 0;
            double textLeft = cTextLeft;
            double textRight = cTextLeft + row->TextWidth();
            for (const tSubItem& item : row->SubItems())
              if (item.ComboBox == box) {
                const QRect label = item.Text->geometry();
                const double advance = QFontMetricsF(item.Text->font()).horizontalAdvance(item.Text->text());
                // The label shows whole.
                EXPECT_GE(label.width(), advance) << item.Text->text().toStdString();
                textTop = label.y();
                textLeft = item.Text->alignment() & Qt::AlignRight ? label.x() + label.width() - advance : label.x();
                textRight = textLeft + advance;
              }
            const double room = box->width() - cBoxLeftMargin - cBoxChevron;
            const double advance = metrics.horizontalAdvance(option);
            const double valueLeft = box->x() + box->width() - cBoxChevron - advance;
            EXPECT_GE(box->x(), 0);
            EXPECT_LE(box->x() + box->width(), row->width());
            EXPECT_LE(box->y() + box->height(), row->Height());
            EXPECT_LE(advance, std::floor(room));
            if (box->y() - textTop < tListBoxItemExSetting::cLineHeight / 2) {
              EXPECT_GT(valueLeft, textRight);
            } else {
              ++shownBelow;
              EXPECT_NEAR(valueLeft, textLeft, 1.5);
            }
          }
          box->SetAllowFireOnChanged(false);
          box->SetItemIndex(selected);
          box->SetAllowFireOnChanged(true);
          row->FitComboBoxes(false);
        }
      }
    }
  }
  EXPECT_GT(shownBelow, 0) << "the fixture must meet a value too long to stand beside its text";
}

// A row's value stands on the row's line whenever it fits there, clear of the row's text; only a
// value that cannot stand beside the text takes the line below, starting where the text starts.
// The row follows each value picked, in the box or by the model.
TEST_F(tExOptionsPanelTest, AValueGoesBelowItsTextOnlyWhenItCannotStandBesideIt)
{
  constexpr double cBoxChevron = 19;
  constexpr double cTextLeft = 15;
  constexpr double cTextGap = 10;
  ASSERT_TRUE(SelectOffering({xseAutoEvaluate}, {xseAutoEvaluate}));
  fHost->resize(tExerciseSettingsFrame::cRowDesignWidth, 700);
  tExerciseSettingsFrame::CreateShow(fHost.get(), fVM.get());
  Settle();
  tListBoxItemExSetting* row = Row(xseAutoEvaluate);
  ASSERT_NE(row, nullptr);
  tCtrlComboBox* box = row->ComboBox();
  ASSERT_NE(box, nullptr);
  tUIESubRadio* radio = SubVar(xseAutoEvaluate)->GetSubRadio();
  ASSERT_NE(radio, nullptr);
  const double W = row->width();
  const double textRight = cTextLeft + row->TextWidth();
  const QFontMetricsF metrics(KitFont(box->FontSize(), false, box));
  int beside = 0;
  int below = 0;
  for (const bool byModel : {false, true})
    for (int k = 0; k < radio->Count(); ++k) {
      const tUIEbase* option = radio->GetItem(k);
      if (!option->Visible() || !option->Enabled())
        continue;
      SCOPED_TRACE(option->Title().toStdString() + (byModel ? " (model)" : " (box)"));
      if (byModel) {
        fVM->DoRadioClicked(option->TagValue());
      } else {
        const int item = ItemOfEnum(*box, tUIESubRadio::EnumValueOfTag(option->TagValue()));
        ASSERT_GE(item, 0);
        box->SetItemIndex(item);
      }
      Settle();
      ASSERT_EQ(box->ShownText(), option->Title());
      const double advance = metrics.horizontalAdvance(option->Title());
      // Whether the value, its chevron and a gap after the text fit between the text and the
      // row's right margin.
      const bool fits = textRight + cTextGap + advance + cBoxChevron <= W - 5;
      EXPECT_EQ(row->ComboBoxOnOwnLine(), !fits);
      if (fits) {
        ++beside;
        EXPECT_EQ(row->Height(), 30);
        EXPECT_LT(box->y(), 30);
        EXPECT_GE(box->x() + box->width() - cBoxChevron - advance, textRight + cTextGap);
      } else {
        ++below;
        EXPECT_EQ(row->Height(), 60);
        EXPECT_GE(box->y(), 30);
        EXPECT_NEAR(box->x() + box->width() - cBoxChevron - advance, cTextLeft, 1.5);
      }
      EXPECT_LE(box->x() + box->width(), W - 5);
    }
  EXPECT_GT(beside, 0) << "the fixture must meet a value that stands beside the text";
  EXPECT_GT(below, 0) << "the fixture must meet a value too long to stand beside the text";
}

// The rows of the question flow and the count-in keep their boxes on their texts' lines, as the
// rows with a switch or a stepper do: in every kind, with the count-in on (its lines open), at the
// drawer's row width. (A row whose title leaves no room, such as the automatic evaluation, may
// give its box the line below.)
TEST_F(tExOptionsPanelTest, EveryBoxStandsOnItsTextsLine)
{
  fHost->resize(tExerciseSettingsFrame::cRowDesignWidth, 2000);
  int boxes = 0;
  for (int kind = 1; kind < tEnumInfo<tExerciseID>::Count; ++kind) {
    SCOPED_TRACE(kind);
    fKernel->SetMode(kind, true, true);
    fVM->DoSetVisibleElements(nullptr);
    fVM->DoSetEnabledCheckedElements(&Settings());
    if (fVM->AvailableElements().Contains(xsePlayCountIn))
      fVM->ApplyBooleanSetting(fVM->GetElement(xsePlayCountIn), true, false);
    tExerciseSettingsFrame::CreateShow(fHost.get(), fVM.get());
    Settle(0);
    const TListBox& list = *Frame().ListBox_ExerciseSettings();
    ASSERT_EQ(tExerciseSettingsFrame::ListBoxWidth(), tExerciseSettingsFrame::cRowDesignWidth);
    for (int i = 0; i < list.Count(); ++i) {
      auto* row = dynamic_cast<tListBoxItemExSetting*>(list.ListItems(i));
      if (!row)
        continue;
      SCOPED_TRACE(row->Text().toStdString());
      const auto key = EnumFromOrd<tGUIExerciseSetting>(row->Tag());
      if (!tGUIExerciseSettings{xseAutoNewQuestion, xseMetronome, xseMaxPlayQuestion, xseAnswerTimeLimit,
                                xsePlayCountIn}
               .Contains(key))
        continue;
      if (row->ComboBox()) {
        EXPECT_FALSE(row->ComboBoxOnOwnLine());
        ++boxes;
      }
      for (const tSubItem& item : row->SubItems())
        if (item.ComboBox) {
          EXPECT_FALSE(item.OwnLine) << item.Text->text().toStdString();
          ++boxes;
        }
    }
  }
  EXPECT_GT(boxes, 10);
}

// The panel as the main window's drawer shows it: the list longer than the drawer, so its scroll
// bar (in the window's style) takes its part of the width. Every control stays inside its row,
// clear of the scroll bar, and every row's text shows whole and keeps clear of its control.
TEST_F(tExOptionsPanelTest, RowsKeepClearOfTheScrollBarAndTheirTextsOfTheirControls)
{
  constexpr int cTextGap = 10;
  fHost->setStyleSheet(TDataModule_Styling::StyleSheet(QStringLiteral("scrollbarstyle")) +
                       QStringLiteral("QWidget { background-color: #202020; }"));
  fHost->resize(tExerciseSettingsFrame::cDrawerWidth, 420);
  fKernel->SetMode(Ord(tExerciseID::excRhythmImit), true, true);
  fVM->DoSetVisibleElements(nullptr);
  fVM->DoSetEnabledCheckedElements(&Settings());
  ASSERT_TRUE(fVM->AvailableElements().Contains(xsePlayCountIn));
  fVM->ApplyBooleanSetting(fVM->GetElement(xsePlayCountIn), true, false);
  tExerciseSettingsFrame::CreateShow(fHost.get(), fVM.get());
  Settle();
  const TListBox& list = *Frame().ListBox_ExerciseSettings();
  ASSERT_TRUE(list.verticalScrollBar()->isVisible()) << "the fixture must show the scroll bar";
  const int room = list.viewport()->width();
  QStringList elided;
  SetElisionObserver([&elided](const tElision& aElision) { elided << aElision.FullText; });
  int rows = 0;
  for (int i = 0; i < list.Count(); ++i) {
    auto* row = dynamic_cast<tListBoxItemExSetting*>(list.ListItems(i));
    if (!row)
      continue;
    ++rows;
    SCOPED_TRACE(row->Text().toStdString());
    EXPECT_EQ(row->width(), room);
    std::vector<QWidget*> controls{row->Switch(), row->Stepper(), row->ComboBox()};
    for (const tSubItem& item : row->SubItems())
      if (item.Control() && item.Control()->isVisibleTo(row->Widget()))
        controls.push_back(item.Control());
    for (QWidget* control : controls) {
      if (!control)
        continue;
      EXPECT_GE(control->x(), 0);
      EXPECT_LE(control->x() + control->width(), room - 5) << control->metaObject()->className();
    }
    // The row's text in its font, from its indent of 15, ends a gap before the switch or stepper
    // beside it (a combo box's value keeps clear of it: see EveryOptionShowsWholeInItsBoxInEveryKind).
    const double textRight = 15 + row->TextWidth();
    for (QWidget* control : {static_cast<QWidget*>(row->Switch()), static_cast<QWidget*>(row->Stepper())})
      if (control)
        EXPECT_LE(textRight + cTextGap, control->x()) << control->metaObject()->className();
    row->Widget()->grab();
  }
  SetElisionObserver({});
  EXPECT_GT(rows, 5);
  EXPECT_EQ(elided, QStringList());
}
