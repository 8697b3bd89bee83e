/*
 * Checks list-box rows that host sub-controls: radio buttons grouped by the row's tag, captioned
 * combo boxes, tone-range and single steppers, labels, check boxes and segmented buttons, plus
 * rows holding lists of label and stepper pairs. Further tests cover a master list that drives a
 * detail list through a build callback, a stepper pair that keeps a minimum distance, and
 * mode-list rows. In those rows the caption colour follows error, dimmed and active states, and
 * the icon button scales with a factor. Rows are built on a list box or a plain owner and laid out
 * with the Layout helper before any geometry is read.
 */
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlStepper.h"
#include "controls/uCustomListBoxItems.h"
#include "foundation/uOSDialogs.h"
#include "kvControlsTest.h"
#include "support/kvRecordingDialogs.h"
#include "theory/uKey.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Shows the box, forces its items to be laid out and drains pending events, so the geometry checks
// that follow read the settled layout.
void Layout(TListBox& aBox)
{
  aBox.show();
  aBox.doItemsLayout();
  QCoreApplication::processEvents();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rows with sub-controls

TEST(tListBoxItemSubControlsTest, RowsWithTheSameTagShareOneRadioGroup)
{
  TListBox box;
  box.resize(400, 300);
  std::vector<tListBoxItemSubControls*> rows;
  // Tags 3, 3 and 4 put two rows in one group and one apart. The row values run 10, 11, 12 from
  // the vector's size. Only the first row passes true to AddRadioButton, which the x checks below
  // tie to the 15-pixel indent.
  for (int tag : {3, 3, 4}) {
    auto* row = new tListBoxItemSubControls(&box, true, false, 10 + int(rows.size()));
    row->SetTag(tag);
    row->SetHeight(40);
    row->AddRadioButton(rows.empty());
    rows.push_back(row);
  }
  Layout(box);
  EXPECT_EQ(rows[0]->RadioButton()->group(), rows[1]->RadioButton()->group());
  EXPECT_NE(rows[0]->RadioButton()->group(), rows[2]->RadioButton()->group());
  EXPECT_EQ(rows[1]->RadioButton()->Tag(), 11) << "the radio button carries the row's value";
  EXPECT_EQ(rows[0]->RadioButton()->GroupName(), "3");
  // Row 2 is checked first, then rows 0 and 1: checking row 1 unchecks row 0 in group "3", while
  // row 2, alone in group "4", stays checked.
  rows[2]->RadioButton()->setChecked(true);
  rows[0]->RadioButton()->setChecked(true);
  rows[1]->RadioButton()->setChecked(true);
  EXPECT_FALSE(rows[0]->RadioButton()->isChecked());
  EXPECT_TRUE(rows[2]->RadioButton()->isChecked()) << "another group";
  // The main item is placed 15 in, the others 30.
  EXPECT_EQ(rows[0]->RadioButton()->x(), 15);
  EXPECT_EQ(rows[1]->RadioButton()->x(), 30);
  // RowOf leads from a sub-control back to the row that holds it.
  EXPECT_EQ(tCustomListBoxItemSubCtrl::RowOf(rows[1]->RadioButton()), rows[1]);
}

TEST(tListBoxItemSubControlsTest, ComboBoxesAndCaptions)
{
  TListBox box;
  box.resize(400, 300);
  auto* plain = new tListBoxItemSubControls(&box, false, false, 0);
  auto* captioned = new tListBoxItemSubControls(&box, false, false, 0);
  plain->SetHeight(40);
  captioned->SetHeight(40);
  plain->AddComboBox(QString());
  captioned->AddComboBox(QStringLiteral("Instrument"));
  captioned->AddSubCustomCombo(QString(), false);
  Layout(box);
  EXPECT_EQ(plain->TextLabel(), nullptr);
  ASSERT_NE(captioned->TextLabel(), nullptr);
  // In a 40-high row of a 400-wide box the combo ends 10 from the right edge, with 2 pixels above
  // and below (2 + 36 + 2 = 40); the caption starts at 15 and stops 10 short of the combo.
  const QRect combo = captioned->ComboBox()->geometry();
  const QRect label = captioned->TextLabel()->geometry();
  EXPECT_EQ(combo.x() + combo.width(), captioned->width() - 10);
  EXPECT_EQ(combo.y(), 2);
  EXPECT_EQ(combo.height(), 36);
  EXPECT_EQ(label.x(), 15);
  EXPECT_EQ(label.x() + label.width(), combo.x() - 10) << "the caption fills the rest";
  EXPECT_EQ(captioned->TextLabel()->text(), "Instrument");

  // Disabling reaches both combos but leaves the caption label enabled.
  captioned->SetSubControlsEnabled(false);
  EXPECT_FALSE(captioned->ComboBox()->isEnabled());
  EXPECT_FALSE(captioned->CustomComboBox()->isEnabled());
  EXPECT_TRUE(captioned->TextLabel()->isEnabled());
}

TEST(tListBoxItemSubControlsTest, ToneRangeSteppers)
{
  QWidget owner;
  // Built on a plain owner instead of a list box, so the row can be resized directly.
  tListBoxItemSubControls row(&owner, true, false, 0);
  row.resize(400, 70);
  tPitchRangeFileV6 range;
  range.Lo = 60;
  range.Hi = 72;
  row.AddToneRangeSteppers(range, 10);
  tCtrlStepperBase* low = row.Stepper();
  tCtrlStepperBase* high = row.StepperHigh();
  ASSERT_NE(low, nullptr);
  ASSERT_NE(high, nullptr);
  // At width 400 the high stepper starts at 400 - 100 - 10 = 290 and the low one a further 30 +
  // 100 to the left, at 160, both at y 29; the allowed tones run 12 to 108.
  EXPECT_EQ(high->pos(), QPoint(400 - 100 - 10, 29));
  EXPECT_EQ(low->pos(), QPoint(400 - 100 - 10 - 30 - 100, 29));
  EXPECT_EQ(low->ValueMin(), 12);
  EXPECT_EQ(high->ValueMax(), 108);
  EXPECT_EQ(low->Value(), 60);
  EXPECT_EQ(high->Value(), 72);
  // The tones are named with the flat sign, as the user reads them elsewhere.
  const std::pair<int, QString> names[] = {{72, "C5"},
                                           {61, QStringLiteral("D\u266D4")},
                                           {70, QStringLiteral("B\u266D4")},
                                           {66, QStringLiteral("G\u266D4")},
                                           {12, "C0"},
                                           {108, "C8"}};
  // Each tone set on the low stepper renames its label: by these pairs 12 is C0 and 72 is C5, so
  // the octave number rises every 12 tones.
  for (const auto& [tone, name] : names) {
    low->SetValue(tone);
    EXPECT_EQ(low->Label()->text(), name) << tone;
  }

  // Without a handler nothing is corrected.
  low->SetValue(80);
  EXPECT_EQ(low->Value(), 80);
  low->SetValue(60);

  int calls = 0;
  // The handler gets the proposed range by reference and may rewrite it: low 80 against high 72
  // gives Lo 80 and Hi 72, which the swap turns into 72 and 80, and the steppers show the
  // corrected pair. The call count is only bounded below, as the handler may run more than once
  // per change.
  row.SetOnToneRangeChanged([&](tSender aSender, tToneRange& aRange) {
    EXPECT_EQ(aSender, &row);
    ++calls;
    if (aRange.Lo > aRange.Hi)
      std::swap(aRange.Lo, aRange.Hi);
  });
  low->SetValue(80);
  EXPECT_EQ(low->Value(), 72);
  EXPECT_EQ(high->Value(), 80);
  EXPECT_GE(calls, 1);

  // Anchored to the right edge.
  owner.show();
  // Once shown, widening to 500 moves both steppers by 100 (high to 390, low to 260), so they keep
  // their distance from the right edge.
  row.resize(500, 70);
  EXPECT_EQ(high->pos(), QPoint(500 - 100 - 10, 29));
  EXPECT_EQ(low->pos(), QPoint(500 - 100 - 10 - 30 - 100, 29));
}

TEST(tListBoxItemSubControlsTest, LabelsCheckBoxesAndOwner)
{
  tRecordingDialogs dialogs;
  // A null owner fails the assertion instead of building a row.
  EXPECT_THROW(tListBoxItemSubControls(nullptr, false, false, 0), eAssertionFailed);

  QWidget owner;
  tListBoxItemSubControls row(&owner, true, false, 5);
  row.resize(400, 40);
  TSkLabel* detail = row.AddDetailLabel(QStringLiteral("12 %"));
  // QRect::right() is the last pixel column, hence the + 1: the detail label ends 15 short of the
  // 400-wide row.
  EXPECT_EQ(detail->geometry().right() + 1, 400 - 15);
  EXPECT_TRUE(detail->alignment() & Qt::AlignRight);
  QCheckBox* check = row.AddCheckBox(true);
  EXPECT_EQ(check->x(), 15);
  EXPECT_EQ(check->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(tCustomListBoxItemSubCtrl::RowOf(check), &row);
  tCtrlStepperBase* stepper = row.AddStepper(QStringLiteral("Tempo"));
  // The stepper ends 10 pixels left of the detail label added before it, and its caption becomes
  // the row's text label.
  EXPECT_EQ(stepper->geometry().right() + 1, detail->x() - 10) << "right-aligned beside the detail";
  EXPECT_EQ(row.TextLabel()->text(), "Tempo");
  tCtrlSkinBtnSegmentedList* segments = row.AddSubSegmentButtons(3);
  EXPECT_EQ(row.SegmentButtons(), segments);
}

TEST(tListBoxItemSubControlListTest, PairsShowHideAndBottomEdge)
{
  QWidget owner;
  tListBoxItemSubControlList row(&owner, false, false, 0);
  row.resize(400, 100);
  TSkLabel* labels[3];
  tCtrlStepperBase* steppers[3];
  for (int i = 0; i < 3; ++i) {
    row.AddSubLabelStepper(QStringLiteral("L%1").arg(i), labels[i], steppers[i]);
    steppers[i]->SetTag(i == 0 ? 5 : 7);
  }
  ASSERT_EQ(row.SubItemCount(), 3);
  labels[0]->setGeometry(0, 10, 50, 20);
  steppers[0]->setGeometry(60, 10, 100, 25);  // bottom 35
  labels[1]->setGeometry(0, 50, 50, 20);
  steppers[1]->setGeometry(60, 50, 100, 25);  // bottom 75
  labels[2]->setGeometry(0, 80, 50, 20);
  steppers[2]->setGeometry(60, 80, 100, 25);  // bottom 105
  // Pairs 1 and 2 are hidden; index 7 lies past the three pairs and changes nothing.
  row.SetSubControlIndexVisible(1, false);
  row.SetSubControlIndexVisible(2, false);
  row.SetSubControlIndexVisible(7, false);  // ignored
  // With only pair 0 visible its lowest edge is 35, and the result is the larger of the argument
  // and that edge: 40 stays 40, 20 becomes 35.
  EXPECT_EQ(row.GetBottomControlEdge(40), 40);
  EXPECT_EQ(row.GetBottomControlEdge(20), 35);

  row.SetSubControlsVisible(true);
  // Pairs 1 and 2 both carry tag 7, but only pair 1, the first match, is hidden with its label. Id
  // 99 matches no pair, so pair 2's bottom of 105 is the edge.
  row.SetSubControlIdVisible(7, false);
  EXPECT_TRUE(steppers[1]->isHidden());
  EXPECT_TRUE(labels[1]->isHidden());
  EXPECT_FALSE(steppers[2]->isHidden()) << "only the first pair with the id";
  row.SetSubControlIdVisible(99, false);
  EXPECT_EQ(row.GetBottomControlEdge(0), 105);
}

// ---------------------------------------------------------------------------------------------
// Master-detail lists and mode rows

TEST(tMasterDetailListBoxSetTest, SelectingAMasterRebuildsTheDetails)
{
  TListBox master;
  TListBox detail;
  master.resize(200, 400);
  detail.resize(300, 400);
  tMasterDetailListBoxSet set(&master, &detail);
  std::vector<std::pair<tSender, int>> builds;
  // The callback must run while the detail list is inside an update; it records the sender and id
  // of each build.
  set.SetOnBuildDetailList([&](tSender aSender, int32_t aID) {
    EXPECT_GT(detail.UpdateCount(), 0) << "inside an update";
    builds.emplace_back(aSender, aID);
  });
  // The master's tag starts at -1; a selection replaces it with the chosen item's tag.
  master.SetTag(-1);
  TListBoxItem* header = set.AddMasterHeaderItem(QStringLiteral("Intervals"));
  TListBoxItem* spacer = set.AddMasterHeaderItem(QString());
  TListBoxItem* seven = set.AddMasterItem();
  seven->SetText(QStringLiteral("Seven"));
  seven->SetTag(7);
  TListBoxItem* nine = set.AddMasterItem();
  nine->SetTag(9);
  Layout(master);
  // A header with text is 35 high and an empty one 20; master items are 66 high with font size 25.
  // Headers are not selectable, keep tag -1 and get the header style name.
  EXPECT_EQ(header->Height(), 35);
  EXPECT_EQ(spacer->Height(), 20);
  EXPECT_EQ(seven->Height(), 66);
  EXPECT_EQ(seven->FontSize(), 25);
  EXPECT_FALSE(header->Selectable());
  EXPECT_EQ(header->Tag(), -1);
  EXPECT_EQ(header->objectName(), "ListBoxItemTranspHeaderStyle");

  // With no master item selected, a rebuild does not call the callback.
  set.ReBuildDetailList();
  EXPECT_TRUE(builds.empty()) << "nothing before a selection";

  // Selecting the item tagged 7 builds once, with the detail list as sender and 7 as id, and
  // copies the tag to the master; a later rebuild reuses that id.
  master.SetItemIndex(seven->Index());
  ASSERT_EQ(builds.size(), 1u);
  EXPECT_EQ(builds[0], std::make_pair(tSender(&detail), 7));
  EXPECT_EQ(master.Tag(), 7);
  set.ReBuildDetailList();
  EXPECT_EQ(builds.size(), 2u);
  EXPECT_EQ(builds[1].second, 7);

  // A click on the header row changes nothing.
  MouseDown(header->Widget(), {20, 10});
  MouseUp(header->Widget(), {20, 10});
  EXPECT_EQ(builds.size(), 2u);
  EXPECT_EQ(master.ItemIndex(), seven->Index());
  EXPECT_EQ(master.Tag(), 7);
  EXPECT_EQ(detail.UpdateCount(), 0);

  // A failing build still closes the update.
  tRecordingDialogs dialogs;
  // The exception reaches the caller, but the detail list's update count is back to zero, so the
  // list is not left inside an update.
  set.SetOnBuildDetailList([](tSender, int32_t) { throw std::runtime_error("no"); });
  EXPECT_THROW(set.ReBuildDetailList(), std::runtime_error);
  EXPECT_EQ(detail.UpdateCount(), 0);
}

TEST(tMasterDetailListBoxSetTest, DetailRowsAndLeavingTheDetailList)
{
  TListBox master;
  TListBox detail;
  detail.resize(300, 400);
  tMasterDetailListBoxSet set(&master, &detail);
  tListBoxItemSubControls* header = set.AddDetailHeaderItem(QStringLiteral("Range"));
  tListBoxItemSubControls* separator = set.AddDetailFooterItem(QString());
  auto* row = new tListBoxItemSubControls(&detail, true, false, 3);
  row->SetHeight(40);
  Layout(detail);
  // A detail header is 44 high. Its label starts at (15, 6), is 38 high so it reaches the row's
  // bottom, leaves 6 pixels at the right (15 + 6 = 21) and lets mouse events through. A footer
  // with empty text gets no label.
  EXPECT_EQ(header->Height(), 44);
  EXPECT_FALSE(header->Selectable());
  EXPECT_EQ(header->Tag(), -1);
  EXPECT_EQ(header->EnumValue(), -1);
  ASSERT_NE(header->TextLabel(), nullptr);
  EXPECT_TRUE(header->TextLabel()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(header->TextLabel()->geometry(), QRect(15, 6, header->width() - 21, 38));
  EXPECT_EQ(separator->TextLabel(), nullptr);

  // Only when the environment variable is set are extra rows added and the list saved as an image;
  // nothing in this block is asserted.
  if (qEnvironmentVariableIsSet("KV_SAVE_RENDERS")) {
    row->AddStepper(QStringLiteral("Tempo"));
    auto* checkRow = new tListBoxItemSubControls(&detail, true, false, 4);
    checkRow->SetHeight(40);
    checkRow->AddCheckBox(true)->setText(QStringLiteral("Play the root first"));
    auto* comboRow = new tListBoxItemSubControls(&detail, true, false, 5);
    comboRow->SetHeight(40);
    comboRow->AddComboBox(QStringLiteral("Instrument"))->addItem(QStringLiteral("Piano"));
    auto* rangeRow = new tListBoxItemSubControls(&detail, true, false, 6);
    rangeRow->SetHeight(70);
    Layout(detail);
    rangeRow->AddLabel(QStringLiteral("Range"))->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tPitchRangeFileV6 range;
    range.Lo = 48;
    range.Hi = 72;
    rangeRow->AddToneRangeSteppers(range, 10);
    detail.setStyleSheet(QStringLiteral("QListWidget { background: #202020; }"));
    Layout(detail);
    detail.grab().save(qEnvironmentVariable("KV_SAVE_RENDERS") + QStringLiteral("/detail_rows.png"));
  }
  // Selecting the row moves the list's item index to it; a Leave event on the viewport clears it
  // to -1.
  row->SetIsSelected(true);
  EXPECT_EQ(detail.ItemIndex(), row->Index());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(detail.viewport(), &leave);
  EXPECT_EQ(detail.ItemIndex(), -1);
}

TEST(tStepperInterchangeTest, KeepsTheMinimumDistance)
{
  tCtrlStepper high;
  tCtrlStepper low;
  // The pair keeps high at least 5 above low by moving the stepper that did not change. High 52
  // against low 50 pushes low to 47; low 58 against high 60 pushes high to 63; low 55 already
  // leaves 5, so high stays 60.
  const tStepperInterchange pair{&high, &low, 5};
  auto reset = [&] {
    high.SetValue(60);
    low.SetValue(50);
  };
  reset();
  high.SetValue(52);
  pair.StepperChanged(&high);
  EXPECT_EQ(low.Value(), 47);
  reset();
  low.SetValue(58);
  pair.StepperChanged(&low);
  EXPECT_EQ(high.Value(), 63);
  reset();
  low.SetValue(55);
  pair.StepperChanged(&low);
  EXPECT_EQ(high.Value(), 60) << "the distance is kept already";
  // A stepper outside the pair triggers no correction, even with low at 58.
  tCtrlStepper other;
  low.SetValue(58);
  pair.StepperChanged(&other);
  EXPECT_EQ(high.Value(), 60);
}

TEST(tListBoxItemModeListTest, CaptionColours)
{
  TListBox box;
  box.resize(400, 300);
  auto* row = new tListBoxItemModeList(&box);
  row->SetHeight(60);
  Layout(box);
  // The caption is opaque black until a state change first updates it. The label starts at x 55,
  // leaves 1 pixel above and below in the 60-high row and 3 at the right (55 + 3 = 58).
  EXPECT_EQ(row->CaptionColor(), 0xFF000000u) << "black until the first update";
  EXPECT_EQ(row->CustomLabel()->geometry(), QRect(55, 1, row->width() - 58, 58));
  // By state: error and active give 0xFFFF0000; error and inactive give 0x7FC0C0C0, which the
  // label's palette also takes; dimmed gives 0xFFC0C0C0, or 0xFFFFA500 when active; neither error
  // nor dimmed, inactive, gives 0xFFFFFFFF. Enter on the label makes the row active and Leave
  // clears it.
  row->SetErrorMode(true);
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(row->CustomLabel(), &enter);
  EXPECT_TRUE(row->Active());
  EXPECT_EQ(row->CaptionColor(), 0xFFFF0000u);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(row->CustomLabel(), &leave);
  EXPECT_FALSE(row->Active());
  EXPECT_EQ(row->CaptionColor(), 0x7FC0C0C0u);
  EXPECT_TRUE(row->ErrorMode());
  EXPECT_EQ(row->CustomLabel()->palette().color(QPalette::WindowText).rgba(), 0x7FC0C0C0u);
  row->SetErrorMode(false);
  row->SetDimmedMode(true);
  EXPECT_EQ(row->CaptionColor(), 0xFFC0C0C0u);
  row->SetActive(true);
  EXPECT_EQ(row->CaptionColor(), 0xFFFFA500u);
  row->SetActive(false);
  row->SetDimmedMode(false);
  EXPECT_EQ(row->CaptionColor(), 0xFFFFFFFFu);

  // Without a button the scale is only kept.
  EXPECT_EQ(row->CustomButton(), nullptr);
  row->SetCustomButtonScale(0.5);
  EXPECT_EQ(row->CustomButtonScale(), 0.5);
}

TEST(tListBoxItemModeListTest, ButtonScale)
{
  TListBox box;
  box.resize(400, 300);
  auto* row = new tListBoxItemModeList(&box);
  row->SetHeight(60);
  Layout(box);
  tSkinBtnHost host;
  // The button is made with offsets 3 and 4 and symbol scale 1.2 around the given host. It sits
  // against the row's right edge with the caption ending before it, and the factor starts at 1.
  tCtrlSkinBtnIcon* button = row->CreateCustomButton(3, 4, 1.2, tVectorSymbolID::vsArrowRight, &host);
  ASSERT_EQ(row->CustomButton(), button);
  EXPECT_EQ(button->SkinBtnHost(), &host);
  EXPECT_EQ(button->VectorSymbolHorizAlign(), tVectorSymbolAlign::vsaLeading);
  EXPECT_EQ(button->geometry().right() + 1, row->width()) << "at the right side";
  EXPECT_LE(row->CustomLabel()->geometry().right(), button->x());
  EXPECT_EQ(row->CustomButtonScale(), 1);
  // A factor rescales from the values given at creation: 0.5 gives offset y 4 × 0.5 = 2 and scale
  // 1.2 × 0.5 = 0.6 while offset x stays 3, and 2 later gives 8 and 2.4, replacing the 9 set by
  // hand. Setting the factor already in force leaves the button untouched, so the 9 survives that
  // call.
  row->SetCustomButtonScale(0.5);
  EXPECT_DOUBLE_EQ(button->VectorSymbolOffsetY(), 2);
  EXPECT_DOUBLE_EQ(button->VectorSymbolScale(), 0.6);
  EXPECT_DOUBLE_EQ(button->VectorSymbolOffsetX(), 3);
  button->SetVectorSymbolScale(9);
  row->SetCustomButtonScale(0.5);
  EXPECT_DOUBLE_EQ(button->VectorSymbolScale(), 9) << "an unchanged factor changes nothing";
  row->SetCustomButtonScale(2);
  EXPECT_DOUBLE_EQ(button->VectorSymbolOffsetY(), 8);
  EXPECT_DOUBLE_EQ(button->VectorSymbolScale(), 2.4);
}
