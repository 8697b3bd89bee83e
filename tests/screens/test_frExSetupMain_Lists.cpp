// The exercise setup screen's lists: the master groups per kind, the detail rows of the groups,
// the controls' handlers writing into the setup, the image-button rows and the score question
// list's Clone, Delete and Move.

#include "screens/kvExSetupMainEnv.h"
#include "screens/kvPixelContrast.h"
#include "screens/kvScreensRender.h"

#include "controls/uCtrlBtnPiano.h"
#include "input/kvShownToneNames.h"
#include "controls/uCtrlCircleOfFifths.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlStepper.h"
#include "library/uLessonScoreRefs.h"
#include "screens/setup/uVMRhythmSelection.h"
#include "theory/uKey.h"
#include "theory/uToneLibrary.h"
#include "theory/uToneLibrary_Definitions.h"
#include "kernel/frInfoLayer.h"
#include "users/uEnumString.h"
#include "library/uScoreLibrary.h"

#include <map>

#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QLabel>

namespace {

using enum tExerciseID;
using enum tExSetupSettingID;
using enum tExSetupShowMode;
using kvScreensTest::tExSetupMainTest;

// The master rows a setup's kind gives, filtered by what the setup supports (blank and header
// rows are -1).
std::vector<int> ExpectedMaster(const tExSetupBase& aSetup, std::initializer_list<int> aRows)
{
  std::vector<int> rows;
  for (int id : aRows)
    if (id < 0 || aSetup.GetSupportedSettings().ContainsOrd(id))
      rows.push_back(id);
  return rows;
}

TEST_F(tExSetupMainTest, MasterListsPerKindAndTheirFirstGroup)
{
  auto chord = tExSetupBase::CreateType(excChordId);
  tExSetupMainFrame& frame = ShowEditor(*chord);
  EXPECT_EQ(MasterTags(), ExpectedMaster(*chord, {Ord(ecsMultipleChoice), Ord(ecsGRPExecution), -1, Ord(ecsPitchRange),
                                                  Ord(ecsGRPTransposition), Ord(ecsPlayTonic), -1, Ord(ecsChordVoicing),
                                                  Ord(ecsChordProgVoicing), Ord(ecsCommonTone), Ord(ecsGRPOptions)}));
  EXPECT_EQ(Master().Tag(), Ord(ecsMultipleChoice));
  EXPECT_EQ(Master().ListItems(2)->Height(), 20);  // a blank

  // A rhythm setup on generated pitches is switched to a generated rhythm.
  auto rhythm = tExSetupBase::CreateType(excRhythmDict);
  rhythm->AsScoreLib()->SetMelodySource(tMelodySource::msGeneratedPitch);
  ShowEditor(*rhythm);
  tScoreLibExSetup* shown = frame.VMExSetupMain().VMExSetupRhythm().ExSetupScoreLib();
  EXPECT_EQ(shown->MelodySource(), tMelodySource::msGeneratedRhythm);
  EXPECT_EQ(MasterTags(), ExpectedMaster(*shown, {Ord(ecsGRPMusicalMaterial), Ord(ecsBars), -1, Ord(ecsTimeSignature),
                                                  Ord(ecsNoteValues), Ord(ecsGRPTimingModifiers), -1, Ord(ecsTempo),
                                                  Ord(ecsEvaluationLevel), Ord(ecsErrorCount)}));
  EXPECT_EQ(Master().Tag(), Ord(ecsNoteValues));

  // Melody on generated pitches; the last-tone group only while the setup can choose it.
  auto melody = tExSetupBase::CreateType(excMelodyDict);
  melody->AsScoreLib()->SetMelodySource(tMelodySource::msGeneratedPitch);
  ShowEditor(*melody);
  tMelodyExSetup* m = frame.VMExSetupMain().VMExSetupMelody().ExSetupMelody();
  const int lastTone = m->CanChooseLastTone() ? Ord(ecsFirstLastTone) : Ord(ecsAmbit);
  std::vector<int> expected =
      ExpectedMaster(*m, {Ord(ecsGRPMusicalMaterial), Ord(ecsTones), -1, Ord(ecsGRPMelodyGenerator),
                          Ord(ecsLargestInterval), Ord(ecsAmbit), lastTone, Ord(ecsGRPOptions), -1, Ord(ecsTempo),
                          Ord(ecsPitchRange), Ord(ecsGRPTransposition), Ord(ecsPlayTonic)});
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  EXPECT_EQ(MasterTags(), expected);
  EXPECT_EQ(Master().Tag(), Ord(ecsGRPMusicalMaterial));

  // Another preset keeps the open group when it is still offered.
  Open(ecsTempo);
  frame.ActiveFrameCtrl()->PrepareToShow(true);
  EXPECT_EQ(Master().Tag(), Ord(ecsTempo));
  EXPECT_EQ(Frame().Label_DetailTitle->text(), tEnumString::ExSetupSetting(ecsTempo, excMelodyDict));
  // A score-library melody opens its question list first.
  auto library = tExSetupBase::CreateType(excMelodyDict);
  library->AsScoreLib()->SetMelodySource(tMelodySource::msScoreLibrary);
  ShowEditor(*library);
  EXPECT_EQ(Master().Tag(), Ord(ecsLibraryQuestionList));
}

TEST_F(tExSetupMainTest, PitchRangeAndTranspositionGroups)
{
  auto chord = tExSetupBase::CreateType(excChordId);
  tExSetupMainFrame& frame = ShowEditor(*chord);
  Open(ecsPitchRange);
  std::vector<tListBoxItemExSetup*> rows = SettingRows();
  ASSERT_EQ(rows.size(), 17u);
  for (tListBoxItemExSetup* row : rows)
    EXPECT_NE(row->RadioButton(), nullptr);
  EXPECT_EQ(rows.back()->EnumValue(), Ord(tToneRangeOption::trCustom));
  EXPECT_EQ(rows.back()->Height(), 58);
  EXPECT_NE(rows.back()->Stepper(), nullptr);
  EXPECT_NE(rows.back()->StepperHigh(), nullptr);
  EXPECT_EQ(frame.Rectangle_DetailToolbar->height(), frame.Label_DetailTitle->height());

  Open(ecsGRPTransposition);
  const tExSetupSettings visible = chord->GetVisibleSettings();
  EXPECT_NE(Row(ecsGRPTransposition, Ord(tRootNKeyFileV7::rnkRandom)), nullptr);
  EXPECT_EQ(Row(ecsGRPTransposition, Ord(tRootNKeyFileV7::rnkNoTranspose)) != nullptr,
            visible.Contains(ecsNoTranspose));
  tListBoxItemExSetup* keys = Row(ecsGRPTransposition, Ord(tRootNKeyFileV7::rnkSpecificKey));
  ASSERT_NE(keys, nullptr);
  // The key settings stand in the holder right after the specific-key row.
  TListBoxItem* holder = Detail().ListItems(keys->Index() + 1);
  EXPECT_EQ(frame.Layout_KeySettings->parentWidget(), holder->Widget());
  EXPECT_TRUE(frame.Layout_KeySettings->isVisibleTo(holder->Widget()));
  EXPECT_EQ(Row(ecsGRPTransposition, Ord(tRootNKeyFileV7::rnkSpecificRoot)) != nullptr,
            visible.Contains(ecsTranspDefRoot));
  EXPECT_EQ(frame.CtrlBtnPiano->isVisibleTo(&frame) || frame.CtrlBtnPiano->parentWidget() != &frame,
            visible.Contains(ecsTranspDefRoot));

  // Leaving the group gives the shared controls back to the frame, hidden.
  Open(ecsPitchRange);
  EXPECT_EQ(frame.Layout_KeySettings->parentWidget(), &frame);
  EXPECT_FALSE(frame.Layout_KeySettings->isVisibleTo(&frame));
}

// The key-signature rows are as high as the layout: its design height with the chord-root combo,
// the circle's own height (its padding of 5 lies inside it) without.
TEST_F(tExSetupMainTest, KeySignatureRowsAreAsHighAsTheCircleWithoutTheChordRootCombo)
{
  auto chord = tExSetupBase::CreateType(excChordId);
  auto melody = tExSetupBase::CreateType(excMelodyDict);
  melody->AsScoreLib()->SetMelodySource(tMelodySource::msGeneratedPitch);
  struct tCase
  {
    const char* What;
    tExSetupBase* Setup;
    int Height;
  };
  for (const tCase c : {tCase{"chord", chord.get(), 269}, tCase{"melody", melody.get(), 220}}) {
    SCOPED_TRACE(c.What);
    tExSetupMainFrame& frame = ShowEditor(*c.Setup);
    Open(ecsGRPTransposition);
    tListBoxItemExSetup* keys = Row(ecsGRPTransposition, Ord(tRootNKeyFileV7::rnkSpecificKey));
    ASSERT_NE(keys, nullptr);
    const bool rootShown = c.Setup->GetSupportedSettings().Contains(ecsTranspChordRoot);
    ASSERT_EQ(rootShown, c.Height == 269);
    EXPECT_EQ(frame.ComboBox_KeyChordRootPos->isVisibleTo(frame.Layout_KeySettings), rootShown);
    TListBoxItem* holder = Detail().ListItems(keys->Index() + 1);
    EXPECT_EQ(holder->Height(), c.Height);
    EXPECT_EQ(frame.Layout_KeySettings->height(), c.Height);
    // The circle stands whole inside the layout, with its padding inside itself.
    const QRect circle = frame.CircleOfFifths->geometry();
    EXPECT_EQ(circle.top(), 0);
    EXPECT_EQ(circle.height(), 220);
    EXPECT_LE(circle.bottom() + 1, c.Height);
    EXPECT_EQ(frame.CircleOfFifths->contentsMargins(), QMargins(0, 5, 0, 5));
    kvScreensTest::SaveRenderScaled(frame.Rectangle_Main, QStringLiteral("ExSetupMain_Keys_") + c.What);
  }
}

// The check boxes of the dark lists (a definition row, a setting row and the select-all box of the
// toolbar), checked and not: each box stands out from the row around it at 3 : 1 or more.
TEST_F(tExSetupMainTest, CheckBoxesReadOnTheDarkRows)
{
  tExSetupMainFrame& frame = ShowCustom(excChordId);
  int measured = 0;
  const auto checkReads = [&](QCheckBox* aBox) {
    if (!aBox->isVisible())
      return;
    ++measured;
    for (const bool checked : {false, true}) {
      SCOPED_TRACE(aBox->text().toStdString() + (checked ? " checked" : " not checked"));
      {
        const QSignalBlocker blocker(aBox);
        aBox->setChecked(checked);
      }
      QStyleOptionButton option;
      option.initFrom(aBox);
      const QRect indicator = aBox->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, aBox);
      const QRect area(aBox->mapTo(frame.Rectangle_Main, indicator.topLeft()), indicator.size());
      const QImage shot = frame.Rectangle_Main->grab().toImage();
      // The row beside the box: a band of 6 pixels on its left.
      const QColor row = kvScreensTest::DominantColor(shot, QRect(area.left() - 8, area.top(), 6, area.height()));
      EXPECT_GE(kvScreensTest::MaxContrast(shot, area, row), 3.0);
    }
  };
  // A definition row, the select-all box of the toolbar, and a setting row of another group.
  Open(ecsMultipleChoice);
  checkReads(frame.CheckBox_SelectAll);
  for (tListBoxItemExSetup* row : SettingRows())
    if (row->CheckBox()) {
      checkReads(row->CheckBox());
      break;
    }
  kvScreensTest::SaveRenderScaled(frame.Rectangle_Main, QStringLiteral("ExSetupMain_CheckBoxes"));
  Open(ecsGRPExecution);
  for (tListBoxItemExSetup* row : SettingRows())
    if (row->CheckBox()) {
      checkReads(row->CheckBox());
      break;
    }
  EXPECT_EQ(measured, 3);
}

// The readable colours of a check box's indicator on the dark rows, as grabbed: the fill of its box
// (the colour most of the box shows inside its outline) and how far its mark stands out from it.
struct tIndicatorLook
{
  QColor Fill;
  double MarkContrast = 1.0;
};

tIndicatorLook IndicatorLook(QCheckBox* aBox, QWidget* aScreen)
{
  const QImage shot = aScreen->grab().toImage();
  const qreal scale = shot.devicePixelRatio();
  QStyleOptionButton option;
  option.initFrom(aBox);
  const QRect indicator = aBox->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, aBox);
  const QRect area(aBox->mapTo(aScreen, indicator.topLeft()) * scale, indicator.size() * scale);
  // The fill: the indicator without its outline, where the mark leaves most pixels.
  const QRect inner = area.adjusted(int(2 * scale), int(2 * scale), int(-2 * scale), int(-2 * scale));
  tIndicatorLook look;
  look.Fill = kvScreensTest::DominantColor(shot, inner);
  look.MarkContrast = kvScreensTest::MaxContrast(shot, inner, look.Fill);
  return look;
}

class tExSetupIndicatorTest : public tExSetupMainTest
{};

// The setup screen's first showing, as the main window gives it: the screen is made in its hidden
// drop-down, under the program's style sheet, with the rows of its first group, and shown after.
// A style sheet above the check boxes polishes them as they first show. They look as the same
// rows made again on the shown screen: the same dark fill, and a mark that stands out from it at
// 3 : 1.
TEST_F(tExSetupIndicatorTest, ABoxMadeBeforeTheScreenShowsKeepsItsReadableColours)
{
  fHost->hide();
  fHost->setStyleSheet(TDataModule_Styling::StyleSheet(QStringLiteral("scrollbarstyle")));
  tExSetupMainFrame& frame = ShowCustom(excChordId);
  fHost->show();
  QCoreApplication::processEvents();
  ASSERT_EQ(Master().Tag(), Ord(ecsMultipleChoice));
  const auto firstCheckedBox = [this]() -> QCheckBox* {
    for (tListBoxItemExSetup* row : SettingRows())
      if (row->CheckBox() && row->CheckBox()->isVisible() && row->CheckBox()->isChecked())
        return row->CheckBox();
    return nullptr;
  };
  QCheckBox* early = firstCheckedBox();
  ASSERT_NE(early, nullptr);
  const tIndicatorLook first = IndicatorLook(early, frame.Rectangle_Main);

  // The same group made again on the shown screen.
  Open(ecsGRPExecution);
  Open(ecsMultipleChoice);
  QCheckBox* late = firstCheckedBox();
  ASSERT_NE(late, nullptr);
  const tIndicatorLook shown = IndicatorLook(late, frame.Rectangle_Main);
  EXPECT_GE(shown.MarkContrast, 3.0) << qPrintable(shown.Fill.name());

  EXPECT_EQ(first.Fill.name(), shown.Fill.name());
  EXPECT_GE(first.MarkContrast, 3.0) << qPrintable(first.Fill.name());
}

// The master list's chosen row: its summary ("2" chords) reads on the selection's colour, 4.5 : 1
// or better on the grabbed pixels; so do the summaries of the rows that are not chosen.
TEST_F(tExSetupMainTest, MasterSummariesReadOnAndOffTheSelection)
{
  tExSetupMainFrame& frame = ShowCustom(excChordId);
  Open(ecsMultipleChoice);
  const QImage shot = frame.Rectangle_Main->grab().toImage();
  int measured = 0;
  for (int i = 0; i < Master().Count(); ++i) {
    TListBoxItem* row = Master().ListItems(i);
    if (row->Tag() < 0 || !row->IsInView())
      continue;
    SCOPED_TRACE(row->Text().toStdString() + (row->IsSelected() ? " (chosen)" : ""));
    const QPoint topLeft = row->mapTo(frame.Rectangle_Main, QPoint(0, 0));
    // The summary line: the lower third of the row, from the text's left indent.
    const QRect summary(topLeft.x() + 15, topLeft.y() + 44, 120, 14);
    if (summary.bottom() >= shot.height())
      break;
    const QColor background = kvScreensTest::DominantColor(shot, summary);
    EXPECT_GE(kvScreensTest::MaxContrast(shot, summary, background), 4.5) << qPrintable(background.name());
    ++measured;
  }
  EXPECT_GE(measured, 3);
  ASSERT_NE(Master().Selected(), nullptr);
  EXPECT_EQ(Master().Selected()->Tag(), Ord(ecsMultipleChoice));
}

// A group without a summary (note values, options) shows its name alone in the middle of its
// row, with no empty line under it; a group with a summary keeps its name above the summary.
TEST_F(tExSetupMainTest, AGroupWithoutASummaryStandsInTheMiddleOfItsRow)
{
  int alone = 0;
  int withSummary = 0;
  for (tExerciseID kind : {excRhythmDict, excMelodyDict}) {
    SCOPED_TRACE(Ord(kind));
    tExSetupMainFrame& frame = ShowCustom(kind);
    const QImage shot = frame.Rectangle_Main->grab().toImage();
    const double ratio = shot.devicePixelRatio();
    for (int i = 0; i < Master().Count(); ++i) {
      TListBoxItem* row = Master().ListItems(i);
      if (row->Tag() < 0 || !row->IsInView())
        continue;
      const QString summary =
          frame.VMExSetupMain().ActiveVMExSetup()->GetMasterListSettingStr(tExSetupSettingID(row->Tag()));
      SCOPED_TRACE(row->Text().toStdString() + " / " + summary.toStdString());
      const QPoint topLeft = row->mapTo(frame.Rectangle_Main, QPoint(0, 0));
      // The text's columns, short of the separator line at the foot.
      const QRect area =
          QRectF(QPointF(topLeft.x() + 15, topLeft.y()) * ratio, QSizeF(row->width() - 25, row->height() - 2) * ratio)
              .toRect();
      if (area.bottom() >= shot.height())
        break;
      const QColor background = kvScreensTest::DominantColor(shot, area);
      int top = -1;
      int bottom = -1;
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
          if (kvScreensTest::ContrastRatio(shot.pixelColor(x, y), background) > 3) {
            top = top < 0 ? y : top;
            bottom = y;
            break;
          }
      ASSERT_GE(top, 0) << "the name is drawn";
      const double inkMiddle = (top + bottom) / 2.0 - area.top();
      const double rowMiddle = area.height() / 2.0;
      if (summary.isEmpty()) {
        EXPECT_NEAR(inkMiddle, rowMiddle, 3 * ratio);
        ++alone;
      } else {
        // Name and summary together fill the row from near its top to near its foot.
        EXPECT_LT(top - area.top(), area.height() / 4);
        EXPECT_GT(bottom - area.top(), area.height() * 2 / 3);
        ++withSummary;
      }
    }
  }
  EXPECT_GE(alone, 2);
  EXPECT_GE(withSummary, 4);
}

// The radio buttons of the musical material (a rhythm kind), chosen and not: each indicator stands
// out from the row around it at 3 : 1 or more, as the check boxes do.
TEST_F(tExSetupMainTest, RadioButtonsReadOnTheDarkRows)
{
  tExSetupMainFrame& frame = ShowCustom(excRhythmRead);
  Open(ecsGRPMusicalMaterial);
  int measured = 0;
  for (tListBoxItemExSetup* row : SettingRows()) {
    QRadioButton* radio = row->RadioButton();
    if (radio == nullptr || !radio->isVisible())
      continue;
    ++measured;
    SCOPED_TRACE(radio->text().toStdString() + (radio->isChecked() ? " chosen" : " not chosen"));
    QStyleOptionButton option;
    option.initFrom(radio);
    const QRect indicator = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
    const QRect area(radio->mapTo(frame.Rectangle_Main, indicator.topLeft()), indicator.size());
    const QImage shot = frame.Rectangle_Main->grab().toImage();
    const QColor around = kvScreensTest::DominantColor(shot, QRect(area.left() - 8, area.top(), 6, area.height()));
    EXPECT_GE(kvScreensTest::MaxContrast(shot, area, around), 3.0);
  }
  EXPECT_GE(measured, 2);
}

TEST_F(tExSetupMainTest, AscendingPlayingShowsItsOptionRowsUnderIt)
{
  auto setup = tExSetupBase::CreateType(excChordId);
  setup->SetSettingChecked(ecsExecAsc, false);
  tExSetupMainFrame& frame = ShowEditor(*setup);
  if (!setup->GetSupportedSettings().Contains(ecsExecAscOptions))
    GTEST_SKIP() << "no ascending options in this setup";
  Open(ecsGRPExecution);
  tListBoxItemExSetup* asc = Row(ecsExecAsc, -1);
  ASSERT_NE(asc, nullptr);
  const int count = Detail().Count();
  asc->CheckBox()->setChecked(true);
  ASSERT_EQ(Detail().Count(), count + 4);
  for (int value = 0; value < 4; ++value) {
    auto* row = dynamic_cast<tListBoxItemExSetup*>(Detail().ListItems(asc->Index() + 1 + value));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->SettingID(), ecsExecAscOptions);
    EXPECT_EQ(row->EnumValue(), value);
  }
  // The same request again changes nothing.
  frame.ActiveFrameCtrl()->SetPlayingOptionsVisible(ecsExecAsc, ecsExecAscOptions, true);
  EXPECT_EQ(Detail().Count(), count + 4);
  asc->CheckBox()->setChecked(false);
  EXPECT_EQ(Detail().Count(), count);
  EXPECT_FALSE(frame.VMExSetupMain().VMExSetupChord().ExerciseSetup()->GetSettingChecked(ecsExecAsc));
  // Reopened with the option checked, the rows are there at once.
  asc->CheckBox()->setChecked(true);
  Open(ecsPitchRange);
  Open(ecsGRPExecution);
  EXPECT_EQ(Row(ecsExecAscOptions, 0)->Index(), Row(ecsExecAsc, -1)->Index() + 1);
}

// Interval singing lists its definitions in two columns: 0 .. a - 1 on the left, a .. on the
// right under an empty cell; with an even count the last one closes the left column.
TEST_F(tExSetupMainTest, IntervalSingingDefinitionsStandInTwoColumns)
{
  auto setup = tExSetupBase::CreateType(excIntvalSing);
  ShowEditor(*setup);
  tToneDefinitionList* list = setup->AsPitch()->GetToneDefinitionList();
  ASSERT_NE(list, nullptr);
  const int n = list->Count();
  ASSERT_GT(n, 3);
  const int a = (n + 1) / 2;
  std::map<int, QRect> cellOfDefinition;
  for (tListBoxItemExSetup* row : SettingRows())
    if (row->EnumValue() >= 0)
      cellOfDefinition[row->EnumValue()] = Detail().visualItemRect(row->Item());
  ASSERT_EQ(int(cellOfDefinition.size()), n);
  const int left = cellOfDefinition[list->GetDefinedByIndexStatic(0).ChordID].x();
  for (int i = 0; i < n; ++i) {
    const QRect cell = cellOfDefinition[list->GetDefinedByIndexStatic(i).ChordID];
    const bool inLeftColumn = i < a || (n % 2 == 0 && i == n - 1);
    EXPECT_EQ(cell.x() == left, inLeftColumn) << i;
    if (i >= 1 && i < a && a + i - 1 < n) {
      EXPECT_EQ(cell.y(), cellOfDefinition[list->GetDefinedByIndexStatic(a + i - 1).ChordID].y()) << i;
    }
  }
  // The cell beside definition 0 is the empty one.
  auto* blank = dynamic_cast<tListBoxItemExSetup*>(Detail().ListItems(1));
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->EnumValue(), -1);
  EXPECT_FALSE(blank->Selectable());
}

TEST_F(tExSetupMainTest, SelectAllAndTheDefinitionBoxes)
{
  auto setup = tExSetupBase::CreateType(excChordId);
  tExSetupMainFrame& frame = ShowEditor(*setup);
  int changes = 0;
  frame.ActiveFrameCtrl()->fOnExSetupChangedNotify = [&](tSender, tExSetupBase*) { ++changes; };
  tChordExSetup* chord = frame.VMExSetupMain().VMExSetupChord().ExSetupChord();
  EXPECT_EQ(frame.Rectangle_DetailToolbar->height(), 66);
  ASSERT_TRUE(frame.CheckBox_SelectAll->isVisibleTo(&frame) || frame.CheckBox_SelectAll->isVisible());
  std::vector<QCheckBox*> boxes;
  for (tListBoxItemExSetup* row : SettingRows())
    if (row->CheckBox())
      boxes.push_back(row->CheckBox());
  ASSERT_GT(boxes.size(), 2u);

  frame.CheckBox_SelectAll->setChecked(true);
  frame.CheckBox_SelectAll->setChecked(false);
  EXPECT_EQ(chord->CheckedIDlist().Count(), 0);
  for (QCheckBox* box : boxes)
    EXPECT_FALSE(box->isChecked());
  EXPECT_GE(changes, 1);

  // Checking every definition one by one checks the select-all box.
  for (QCheckBox* box : boxes) {
    EXPECT_FALSE(frame.CheckBox_SelectAll->isChecked());
    box->setChecked(true);
  }
  EXPECT_TRUE(frame.CheckBox_SelectAll->isChecked());
  EXPECT_EQ(chord->CheckedIDlist().Count(), int(boxes.size()));
}

TEST_F(tExSetupMainTest, IntegerSettingsKeysAndRoots)
{
  auto setup = tExSetupBase::CreateType(excMelodyDict);
  setup->AsScoreLib()->SetMelodySource(tMelodySource::msGeneratedPitch);
  tExSetupMainFrame& frame = ShowEditor(*setup);
  tExSetupFrameCtrlBase& ctrl = *frame.ActiveFrameCtrl();
  tExSetupBase* shown = ctrl.VMExSetup()->ExerciseSetup();
  int changes = 0;
  ctrl.fOnExSetupChangedNotify = [&](tSender, tExSetupBase*) { ++changes; };

  // ecsTones 1 -> 2 rebuilds the master list, 2 -> 3 does not.
  shown->SetSettingInteger(ecsTones, 1);
  TListBoxItem* first = Master().ListItems(0);
  ctrl.IntegerValueChanged(ecsTones, 2);
  EXPECT_NE(Master().ListItems(0), first);
  EXPECT_EQ(shown->GetSettingInteger(ecsTones), 2);
  first = Master().ListItems(0);
  ctrl.IntegerValueChanged(ecsTones, 3);
  EXPECT_EQ(Master().ListItems(0), first);
  EXPECT_EQ(changes, 2);

  // A combo whose minimum is 1 reports item 0 as 1.
  tListBoxItemExSetup* row = nullptr;
  Open(ecsTempo);
  tCtrlComboBox* combo = nullptr;
  for (tExSetupSettingID id : {ecsLargestInterval, ecsAmbit, ecsScale, ecsCustomScaleMode, ecsTones})
    if (shown->GetSettingIntegerMin(id) == 1 && shown->GetSettingIntegerMax(id) > 1) {
      combo = ctrl.AddComboBoxItem(id, true, row);
      break;
    }
  ASSERT_NE(combo, nullptr);
  const auto id = tExSetupSettingID(combo->Tag());
  combo->SetItemIndex(1);
  combo->SetItemIndex(0);
  EXPECT_EQ(shown->GetSettingInteger(id), 1);

  // The transposition group: the piano's semitone 6 is six flats; a key-cycle button stores its tag.
  Open(ecsGRPTransposition);
  tPitchExSetup* pitch = shown->AsPitch();
  for (int key = -6; key <= 5; ++key)
    pitch->SetKeySignatureSetting(key, false);
  Master().SetTag(Ord(ecsGRPTransposition));
  frame.CtrlBtnPiano->SetButtonChecked(6, true);
  frame.CtrlBtnPianoChanged(nullptr);
  EXPECT_TRUE(pitch->GetKeySignatureSetting(-6));
  EXPECT_FALSE(pitch->GetKeySignatureSetting(6 > 5 ? 5 : 6));
  const int before = changes;
  frame.SkinButton_KeyChoiceCCW->Click();
  EXPECT_EQ(shown->GetSettingInteger(ecsKeyCycle), 2);
  EXPECT_TRUE(frame.SkinButton_KeyChoiceCCW->Checked());
  EXPECT_FALSE(frame.SkinButton_KeyChoiceCW->Checked());
  frame.SkinButton_KeyChoiceRandom->Click();
  EXPECT_EQ(shown->GetSettingInteger(ecsKeyCycle), 0);
  EXPECT_EQ(changes, before + 2);
}

TEST_F(tExSetupMainTest, ImageButtonRowsScaleWithTheList)
{
  auto setup = tExSetupBase::CreateType(excRhythmDict);
  tExSetupMainFrame& frame = ShowEditor(*setup);
  tExSetupFrameCtrlBase& ctrl = *frame.ActiveFrameCtrl();
  tVMNoteValueSelectionList& notes = frame.VMExSetupMain().VMExSetupRhythm().NoteValueSelection();
  tNoteValueItemList* normal = notes.GetNoteValueList(tNoteType::ntNormal);
  ASSERT_NE(normal, nullptr);
  ASSERT_GT(normal->Count(), 1);
  std::vector<tRhythmBaseSelectionItem*> items;
  for (int i = 0; i < normal->Count(); ++i)
    items.push_back(normal->GetItem(i));

  Detail().resize(482, Detail().height());
  EXPECT_DOUBLE_EQ(ctrl.GetScaleFactor(), 1.0);
  tListBoxItemImageButtons wide(nullptr, &notes, items, 1, 72, true, ctrl.GetScaleFactor());
  EXPECT_EQ(wide.Button(0)->x(), 92);
  EXPECT_EQ(wide.Button(1)->x(), 164);
  EXPECT_EQ(wide.Button(0)->height(), 68);

  Detail().resize(266, Detail().height());
  EXPECT_DOUBLE_EQ(ctrl.GetScaleFactor(), 0.5);
  tListBoxItemImageButtons narrow(nullptr, &notes, items, 0, 72, true, ctrl.GetScaleFactor());
  EXPECT_EQ(narrow.Button(0)->width(), 36);
  EXPECT_EQ(narrow.Button(0)->height(), 34);
  EXPECT_EQ(narrow.Button(0)->y(), 21);

  // A note button toggles; a time-signature button stays checked.
  tCtrlSkinBtnBase* note = wide.Button(0);
  const bool was = note->Checked();
  note->Click();
  EXPECT_NE(note->Checked(), was);
  tVMTimeSignatureSelectionList& signatures = frame.VMExSetupMain().VMExSetupRhythm().TimeSignatureSelection();
  ASSERT_GT(signatures.TimeSignaturesGroupCount(), 0);
  tTimeSignatureItemList* group = signatures.GetTimeSignatureGroup(0);
  std::vector<tRhythmBaseSelectionItem*> signatureItems{group->GetItem(0)};
  tListBoxItemImageButtons timeRow(nullptr, &signatures, signatureItems, 0, 60, false, 1.0);
  timeRow.Button(0)->Click();
  EXPECT_TRUE(timeRow.Button(0)->Checked());
  timeRow.Button(0)->Click();
  EXPECT_TRUE(timeRow.Button(0)->Checked());

  // The note-value group: headers and rows in the list.
  Open(ecsNoteValues);
  int imageRows = 0;
  for (int i = 0; i < Detail().Count(); ++i)
    imageRows += dynamic_cast<tListBoxItemImageButtons*>(Detail().ListItems(i)) != nullptr;
  EXPECT_GT(imageRows, 1);
}

class tQuestionListTest : public tExSetupMainTest
{
protected:
  tExSetupMainFrame& ShowThree()
  {
    fSetup = tExSetupBase::CreateType(excMelodyDict);
    tScoreLibExSetup* lib = fSetup->AsScoreLib();
    lib->SetMelodySource(tMelodySource::msScoreLibrary);
    for (const char* title : {"A", "B", "C"}) {
      fScores.push_back(std::make_unique<tLibScore>("me", "", title, "", 0, tScaleMode::roMajor, 100,
                                                    tTimeSignatureIndex::ts4_4, false, 1, 4));
      auto ref = lib->ScoreReferenceList().CreateScoreRef();
      ref->SetScore(fScores.back().get());
      lib->ScoreReferenceList().Add(std::move(ref));
    }
    tExSetupMainFrame& frame = ShowEditor(*fSetup);
    frame.SetOnExSetupSettingChanged([this](tSender, tExSetupSettingID aSetting, int aValue) {
      if (aSetting == ecsLibraryQuestionList)
        fReported.push_back(aValue);
    });
    frame.ActiveFrameCtrl()->fOnExSetupChangedNotify = [this](tSender, tExSetupBase*) { ++fChanges; };
    return frame;
  }
  tListBoxItemScoreLibRef* Question(int aListIndex) const
  {
    return dynamic_cast<tListBoxItemScoreLibRef*>(Detail().ListItems(aListIndex));
  }
  QStringList Titles() const
  {
    QStringList titles;
    for (int i = 1; i < Detail().Count(); ++i)
      titles << Question(i)->fTextFields[0].Text;
    return titles;
  }

  std::vector<std::unique_ptr<tLibScore>> fScores;
  std::unique_ptr<tExSetupBase> fSetup;
  std::vector<int> fReported;
  int fChanges = 0;
};

TEST_F(tQuestionListTest, RowsCloneDeleteAndMove)
{
  tExSetupMainFrame& frame = ShowThree();
  ASSERT_EQ(Master().Tag(), Ord(ecsLibraryQuestionList));
  ASSERT_EQ(Detail().Count(), 4);
  EXPECT_NE(dynamic_cast<tColumnHeaderListBoxItem*>(Detail().ListItems(0)), nullptr);
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(Question(i)->Tag(), i - 1);
  EXPECT_EQ(Titles(), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(frame.Rectangle_DetailToolbar->height(), 66);
  EXPECT_TRUE(frame.Button_QuestionClone->isVisibleTo(&frame) || frame.Button_QuestionClone->isVisible());

  // Move up is off on the first row, down on the last.
  frame.SetSelectedItem(Question(1));
  EXPECT_FALSE(frame.Button_QuestionMoveUp->isEnabled());
  EXPECT_TRUE(frame.Button_QuestionMoveDown->isEnabled());
  frame.SetSelectedItem(Question(3));
  EXPECT_TRUE(frame.Button_QuestionMoveUp->isEnabled());
  EXPECT_FALSE(frame.Button_QuestionMoveDown->isEnabled());
  // A refused move changes nothing.
  frame.Button_QuestionMoveClick(1);
  EXPECT_EQ(Titles(), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(fChanges, 0);

  // Move: no rebuild (the rows stay), no setting-change report, the mark follows.
  TListBoxItem* row2 = Detail().ListItems(2);
  frame.SetSelectedItem(Question(3));
  frame.Button_QuestionMoveClick(-1);
  EXPECT_EQ(Titles(), (QStringList{"A", "C", "B"}));
  EXPECT_EQ(Detail().ListItems(2), row2);
  EXPECT_EQ(frame.SelectedItem(), Question(2));
  EXPECT_TRUE(Question(2)->IsMarked());
  EXPECT_EQ(fChanges, 1);
  EXPECT_TRUE(fReported.empty());
  EXPECT_EQ(fSetup->AsScoreLib()->ScoreReferenceList().Items(1)->GetScore()->Title(), QStringLiteral("C"));

  // Clone of row 1: the copy stands behind it, row 1 stays marked, +1 reported.
  frame.SetSelectedItem(Question(1));
  frame.Button_QuestionCloneClick();
  EXPECT_EQ(Titles(), (QStringList{"A", "A", "C", "B"}));
  EXPECT_EQ(frame.SelectedItem(), Question(1));
  EXPECT_EQ(fReported, std::vector<int>{1});

  // Delete: nothing asked, nothing marked afterwards, -1 reported.
  tRecordingDialogs dialogs;
  frame.SetSelectedItem(Question(3));
  frame.Button_QuestionDeleteClick();
  EXPECT_EQ(Titles(), (QStringList{"A", "A", "B"}));
  EXPECT_EQ(frame.SelectedItem(), nullptr);
  EXPECT_EQ(dialogs.Count(), 0);
  EXPECT_EQ(fReported, (std::vector<int>{1, -1}));

  // Without a marked row the buttons warn and change nothing.
  tWarnCatcher warnings;
  frame.Button_QuestionCloneClick();
  frame.Button_QuestionDeleteClick();
  frame.Button_QuestionMoveClick(1);
  EXPECT_EQ(warnings.Messages(),
            (QStringList{"tExSetupMainFrame.Button_QuestionCloneClick: fSelectedItem not assigned",
                         "tExSetupMainFrame.Button_QuestionDeleteClick: fSelectedItem not assigned",
                         "tExSetupMainFrame.Button_QuestionMoveUpClick: fSelectedItem not assigned"}));
  EXPECT_EQ(Titles(), (QStringList{"A", "A", "B"}));
}

TEST_F(tQuestionListTest, PlaybackEndsTurnTheStopSymbolBack)
{
  tExSetupMainFrame& frame = ShowThree();
  tExSetupFrameCtrlBase& ctrl = *frame.ActiveFrameCtrl();
  Question(1)->SetPlayButtonState(tPlayButtonState::pbsStopSquare);
  Question(2)->SetPlayButtonState(tPlayButtonState::pbsStopSquare);
  frame.fHoverItem = Question(2);
  ctrl.MidiPlayerNotification(0, 0, 0, 1);  // not the end
  EXPECT_EQ(Question(1)->PlayButtonState(), tPlayButtonState::pbsStopSquare);
  ctrl.MidiPlayerNotificationEndOfPlayback();
  EXPECT_EQ(Question(1)->PlayButtonState(), tPlayButtonState::pbsHidden);
  EXPECT_EQ(Question(2)->PlayButtonState(), tPlayButtonState::pbsPlayTriangle);
}

// The transposition piano's keys, named in letters and in fixed-do syllables, flats and sharps:
// each black key's name carries its sign ("la♭", "sol♯"; "A♭", "G♯"), none a written "b" or "#".
TEST_F(tExSetupMainTest, TheTranspositionPianoNamesItsKeysWithTheSigns)
{
  auto chord = tExSetupBase::CreateType(excChordId);
  tExSetupMainFrame& frame = ShowEditor(*chord);
  tCtrlBtnPiano& piano = *frame.CtrlBtnPiano;
  piano.SetSharpsAndFlats(true);
  for (const tToneNamingFileV6 naming : {tToneNamingFileV6::tnStandard, tToneNamingFileV6::tnFixedDo}) {
    gTonesNaming().SetCurrentToneNaming(naming);
    frame.LanguageChanged(nullptr);
    int blackKeys = 0;
    for (int i = 0; i < 12; ++i) {
      // (a black key has a twin for its flat spelling)
      const bool black = piano.LinkedButton(i) != nullptr;
      blackKeys += black ? 1 : 0;
      const QString sharpName = piano.Button(i)->Text();
      EXPECT_EQ(sharpName.endsWith(QStringLiteral("\u266F")), black) << sharpName.toStdString();
      EXPECT_FALSE(kvShownToneNames::HasWrittenSignAfterName(sharpName)) << sharpName.toStdString();
      if (black) {
        const QString flatName = piano.LinkedButton(i)->Text();
        EXPECT_TRUE(flatName.endsWith(QStringLiteral("\u266D"))) << flatName.toStdString();
        EXPECT_FALSE(kvShownToneNames::HasWrittenSignAfterName(flatName)) << flatName.toStdString();
      }
    }
    EXPECT_EQ(blackKeys, 5);
  }
  gTonesNaming().SetCurrentToneNaming(tToneNamingFileV6::tnStandard);
  frame.LanguageChanged(nullptr);
}

}  // namespace

namespace {

// The melody generator: the scale row holds its combo; the custom-scale row is as high as the
// piano, the piano and the mode combo stand below its radio button, and both follow the choice.
TEST_F(tExSetupMainTest, MelodyGeneratorRows)
{
  auto setup = tExSetupBase::CreateType(excMelodyDict);
  setup->AsScoreLib()->SetMelodySource(tMelodySource::msGeneratedPitch);
  setup->SetSettingInteger(ecsGRPMelodyGenerator, Ord(tMelodyGeneratedTypeFileV6::mgtScale));
  tExSetupMainFrame& frame = ShowEditor(*setup);
  Open(ecsGRPMelodyGenerator);
  tListBoxItemExSetup* scale = Row(ecsGRPMelodyGenerator, Ord(tMelodyGeneratedTypeFileV6::mgtScale));
  tListBoxItemExSetup* custom = Row(ecsGRPMelodyGenerator, Ord(tMelodyGeneratedTypeFileV6::mgtCustomScale));
  ASSERT_NE(scale, nullptr);
  ASSERT_NE(custom, nullptr);
  EXPECT_TRUE(scale->RadioButton()->isChecked());
  ASSERT_NE(scale->CustomComboBox(), nullptr);
  EXPECT_TRUE(scale->CustomComboBox()->isEnabled());
  EXPECT_EQ(scale->Height(), 24 + 29);
  EXPECT_EQ(custom->RadioButton()->y(), 0);
  EXPECT_LE(custom->RadioButton()->height(), 24);
  EXPECT_EQ(frame.CtrlBtnPiano->parentWidget(), custom->Widget());
  EXPECT_GE(frame.CtrlBtnPiano->y(), custom->RadioButton()->height());
  EXPECT_FALSE(frame.CtrlBtnPiano->isEnabled());
  EXPECT_FALSE(custom->CustomComboBox()->isEnabled());

  custom->RadioButton()->setChecked(true);
  EXPECT_FALSE(scale->RadioButton()->isChecked());
  EXPECT_EQ(frame.VMExSetupMain().VMExSetupMelody().ExerciseSetup()->GetSettingInteger(ecsGRPMelodyGenerator),
            Ord(tMelodyGeneratedTypeFileV6::mgtCustomScale));
  EXPECT_TRUE(frame.CtrlBtnPiano->isEnabled());
  EXPECT_TRUE(custom->CustomComboBox()->isEnabled());
  EXPECT_FALSE(scale->CustomComboBox()->isEnabled());
}

}  // namespace

namespace {

// A temporary custom definition (from a merged preset) is listed, in italics, only while checked.
TEST_F(tExSetupMainTest, ATemporaryDefinitionIsListedOnlyWhileChecked)
{
  auto setup = tExSetupBase::CreateType(excChordId);
  tToneDefinitionList* list = setup->AsPitch()->GetToneDefinitionList();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->CanHaveCustomTones());
  tChordDefinitionDynamic* temporary = list->NewCustomItem();
  ASSERT_NE(temporary, nullptr);
  temporary->SetName(QStringLiteral("Borrowed"));
  temporary->SetIsTemporary(true);
  const int id = temporary->ChordID();
  setup->AsChord()->SetCheckedID(id, true);

  tExSetupMainFrame& frame = ShowEditor(*setup);
  tListBoxItemExSetup* row = Row(ecsMultipleChoice, id);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->CheckBox()->font().italic());
  EXPECT_EQ(row->CheckBox()->text(), QStringLiteral("Borrowed"));
  EXPECT_FALSE(Row(ecsMultipleChoice, SettingRows().front()->EnumValue())->CheckBox()->font().italic());

  row->CheckBox()->setChecked(false);
  EXPECT_FALSE(frame.VMExSetupMain().VMExSetupChord().ExSetupChord()->GetCheckedID(id));
  Open(ecsPitchRange);
  Open(ecsMultipleChoice);
  EXPECT_EQ(Row(ecsMultipleChoice, id), nullptr);
  EXPECT_FALSE(list->ExerciseSetupMode());
  EXPECT_TRUE(list->Delete(id, false));
}

// Help: the overlay over the screen, reported to the main window; a second click hides it.
TEST_F(tExSetupMainTest, HelpShowsAndHidesTheOverlay)
{
  tExSetupMainFrame& frame = ShowCustom(excChordId);
  frame.SkinButton_HelpClick();
  ASSERT_NE(tInfoLayerFrame::Instance(), nullptr);
  EXPECT_TRUE(tInfoLayerFrame::Instance()->IsVisible());
  ASSERT_FALSE(fMainWindow.Windows.empty());
  EXPECT_EQ(fMainWindow.Windows.back(), std::make_pair(tWindowShowing::wsHelpOverlay, true));
  frame.SkinButton_HelpClick();
  EXPECT_FALSE(tInfoLayerFrame::Instance()->IsVisible());
}

}  // namespace
