// Button-row instruments: font and height rules, the row layout, framed buttons showing and
// blinking their relation, focus, shortcuts and arrow keys; the multiple-choice instrument on a
// real question score in its three layouts; the chord-quality instrument on a chord score.
#include "kvInputFakes.h"

#include "controls/dmStyling.h"
#include "foundation/uOSDialogs.h"
#include "input/uInstButtons.h"
#include "input/uMngr.h"
#include "input/uMngrMsg.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "support/kvImageCompare.h"
#include "support/kvReports.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"
#include "theory/uToneLibrary.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using enum tInstEvent;
using enum tQuestionRelation;

// Records every post with the option id or chord quality it carries.
class tClickRecorder : public tMngrBase
{
public:
  // One recorded post: the event and the value drawn from its data, which is an option id, a
  // chord-quality ordinal, a note tone, or -1 when none applies.
  struct tPost
  {
    tInstEvent Event;
    int Value;
    friend bool operator==(const tPost&, const tPost&) = default;
  };
  // The data variant is tested in a fixed order: option pointer, then a message with chord-quality
  // info, then a note. Any other data is recorded as -1. The post is then forwarded to the base
  // manager.
  void PostInstEvent(QWidget* aSender, tInstEvent aEvent, tInstData aData) override
  {
    int value = -1;
    if (auto* const* option = std::get_if<tMultipleChoiceOption*>(&aData))
      value = (*option)->OptionID();
    else if (auto* const* msg = std::get_if<tInstMsgData*>(&aData); msg && (*msg)->IsChordQualityInfo())
      value = Ord((*msg)->ChordQualityInfo().ChordQuality);
    else if (const tNote* note = DataNote(aData))
      value = note->Tone();
    fPosts.push_back({aEvent, value});
    tMngrBase::PostInstEvent(aSender, aEvent, aData);
  }
  std::vector<tPost> fPosts;
};

// A row of buttons with given texts.
class tRowInst : public tInstButton
{
public:
  tRowInst() : tInstButton(tInstrumentType::instMultipleChoice) {}
  // The button count is set first and the texts after, so Button(i) exists for every index in
  // fTexts.
  void UpdateButtons() override
  {
    SetButtonCount(int(fTexts.size()));
    for (int i = 0; i < ButtonCount(); ++i)
      Button(i)->SetText(fTexts[size_t(i)]);
  }
  // Stores the texts and rebuilds the row at once; tests call this instead of going through a
  // manager.
  void Fill(const QStringList& aTexts)
  {
    fTexts = aTexts;
    UpdateButtons();
  }
  // Records the pressed button's tag instead of posting anything, so the shortcut test can see
  // which button was hit. There, button 1 records 1, so the tag follows the button's index.
  void ButtonMouseDown(tCtrlSkinBtnFramed* aSender, Qt::MouseButton, Qt::KeyboardModifiers, double, double) override
  {
    fPressed.push_back(aSender->Tag());
  }
  QStringList fTexts;
  std::vector<int> fPressed;
};

class tInstButtonsTest : public ::testing::Test
{
protected:
  // Each test gets a fresh global tone library. TearDown detaches the voice list because every
  // score is a local that dies before the fixture's manager.
  void SetUp() override { gToneLibrary = std::make_unique<tToneLibrary>(); }
  void TearDown() override { fManager.SetVoiceList(nullptr); }

  // A question with options "Option n" (id n, the given groups).
  void AddOptions(tVoiceListQuestion& aScore, const std::vector<tGroupId>& aGroups, int aFirstID = 0)
  {
    for (size_t i = 0; i < aGroups.size(); ++i) {
      auto option = std::make_unique<tMultipleChoiceOption>();
      option->SetTitle(QStringLiteral("Option %1").arg(aFirstID + int(i)));
      option->SetOptionID(aFirstID + int(i));
      option->SetGroupId(aGroups[i]);
      aScore.MultipleChoice()->Add(std::move(option));
    }
  }
  static QPoint Centre(const QWidget* aWidget) { return aWidget->geometry().center(); }

  tClickRecorder fManager;
};

TEST_F(tInstButtonsTest, FontSizesFollowCountTextAndScreen)
{
  EXPECT_EQ(
      (std::vector<int>{tInstButton::SmallFontSize(20), tInstButton::SmallFontSize(25), tInstButton::SmallFontSize(30),
                        tInstButton::SmallFontSize(80), tInstButton::SmallFontSize(16), tInstButton::SmallFontSize(11),
                        tInstButton::SmallFontSize(9)}),
      (std::vector<int>{14, 15, 17, 28, 12, 9, 7}));
  struct tCase
  {
    QStringList Texts;
    tScreenSizeAdaption Adaption;
    double Expected;
  };
  const QString longText = QStringLiteral("A rather long option title");
  // The font size depends on the texts and the screen adaption. Three one-letter buttons get 80
  // normally and 28 on a small screen. Longer words drop to 30, four short texts to 25, and one
  // long title to 16, or 9 on a small screen.
  for (const tCase& c : {tCase{{"A", "B", "C"}, tScreenSizeAdaption::ssaNormal, 80},
                         tCase{{"A", "B", "C"}, tScreenSizeAdaption::ssaSmall, 28},
                         tCase{{"Third", "Fourth", "Fifth"}, tScreenSizeAdaption::ssaNormal, 30},
                         tCase{{"maj", "min", "dim", "aug"}, tScreenSizeAdaption::ssaNormal, 25},
                         tCase{{longText, "B", "C", "D"}, tScreenSizeAdaption::ssaNormal, 16},
                         tCase{{longText, "B", "C", "D"}, tScreenSizeAdaption::ssaSmall, 9}}) {
    tRowInst inst;
    inst.SetScreenSizeAdaption(c.Adaption);
    inst.Fill(c.Texts);
    inst.UpdateFontSize(false);
    EXPECT_EQ(inst.ButtonTextSettings().FontSize(), c.Expected) << c.Texts.join(',').toStdString();
  }
}

TEST_F(tInstButtonsTest, SevenShortButtonsMakeTwoRowsOfFive)
{
  tRowInst inst;
  inst.show();
  inst.Fill({"I", "II", "III", "IV", "V", "VI", "VII"});
  inst.resize(600, 200);
  EXPECT_EQ(inst.ButtonHeight(), 60);
  EXPECT_LE(inst.ButtonTextSettings().FontSize(), 20);
  for (int i = 0; i < 7; ++i) {
    const QRect r = inst.Button(i)->geometry();
    EXPECT_EQ(r, QRect((i % 5) * 120, (i / 5) * 60, 120, 60)) << i;
  }
  EXPECT_EQ(inst.ForcedHeight(), 120);
  EXPECT_EQ(inst.MinimumHeight(), 120);
  // Left on the first button of the second row and Up on the last one do nothing; Right moves
  // along the row.
  inst.SetFocusedButton(5);
  // The test expects Left from button 5 and Up from button 6 to leave focus where it is, Right
  // from 0 to move to 1, and Up from 4 to land on 5.
  inst.DoButtonNavigation(5, tButtonNavigation::bnLeftArrow, true);
  EXPECT_EQ(inst.focusWidget(), inst.Button(5));
  inst.SetFocusedButton(6);
  inst.DoButtonNavigation(6, tButtonNavigation::bnUpArrow, true);
  EXPECT_EQ(inst.focusWidget(), inst.Button(6));
  inst.DoButtonNavigation(0, tButtonNavigation::bnRightArrow, true);
  EXPECT_EQ(inst.focusWidget(), inst.Button(1));
  inst.DoButtonNavigation(4, tButtonNavigation::bnUpArrow, true);
  EXPECT_EQ(inst.focusWidget(), inst.Button(5));
}

TEST_F(tInstButtonsTest, OneRowStaysNarrowUnlessTheTextNeedsMore)
{
  tRowInst inst;
  inst.Fill({"A", "B"});
  // A hidden instrument is laid out by SetBounds, which ignores the height asked for.
  inst.SetBounds(0, 0, 1200, 500);
  EXPECT_EQ(inst.height(), 45);
  EXPECT_EQ(inst.MinimumHeight(), 120);
  // Two buttons in 1200 pixels are each 300 wide, not 600, so the row stays narrow.
  EXPECT_EQ(inst.Button(0)->width(), 300);
  EXPECT_EQ(inst.Button(1)->x(), 300);
}

// With the spacing the exercise screen gives its answer rows, the rows stand in the middle of the
// instrument: as much room below the last row as above the first, for one row and for several.
TEST_F(tInstButtonsTest, RowsStandInTheMiddleOfTheInstrument)
{
  // Counts of 2, 6 and 12 long texts give one row or several; with spacing 10 and frame 3, the
  // margin above the rows must equal the margin below.
  for (int count : {2, 6, 12}) {
    SCOPED_TRACE(count);
    tRowInst inst;
    inst.SetButtonBorderSpacing(10);
    inst.SetFrameThickness(3);
    inst.show();
    QStringList texts;
    for (int i = 0; i < count; ++i)
      texts << QStringLiteral("Major (%1 inversion)").arg(i);
    inst.Fill(texts);
    inst.resize(972, 300);
    ASSERT_GT(inst.ButtonCount(), 0);
    // The height the screen gives the instrument.
    const int height = int(inst.MinimumHeight());
    int top = height;
    int bottom = 0;
    for (int i = 0; i < inst.ButtonCount(); ++i) {
      top = std::min(top, inst.Button(i)->geometry().top());
      // QRect::bottom is inclusive, so +1 gives the first row below the button.
      bottom = std::max(bottom, inst.Button(i)->geometry().bottom() + 1);
    }
    EXPECT_GT(top, 0);
    EXPECT_EQ(height - bottom, top);
  }
}

TEST_F(tInstButtonsTest, FocusGoesToVisibleButtonsOnly)
{
  tRowInst inst;
  inst.show();
  inst.Fill({"A", "B", "C"});
  inst.SetFocusedButton(-5);
  EXPECT_EQ(inst.focusWidget(), inst.Button(0));
  inst.SetFocusedButton(3);
  EXPECT_EQ(inst.focusWidget(), inst.Button(0));
  inst.Button(2)->hide();
  inst.SetFocusedButton(2);
  EXPECT_EQ(inst.focusWidget(), inst.Button(0));
}

TEST_F(tInstButtonsTest, RelationFrameShowsHidesAndBlinks)
{
  tRowInst inst;
  inst.show();
  inst.Fill({"A", "B", "C"});
  inst.resize(600, 200);
  tCtrlSkinBtnFramed* button = inst.Button(1);
  // A point 2 pixels left of the button, halfway down, falls inside the frame, which reaches 3
  // pixels past each edge. The test reads the frame colour there.
  const QPoint band(button->x() - 2, button->y() + button->height() / 2);
  EXPECT_EQ(button->Frame()->geometry(), button->geometry().adjusted(-3, -3, 3, 3));
  // A correct relation shows the frame in its colour; not selected hides it, so the colour is
  // gone.
  button->SetQuestionRelation(qrCorrect);
  EXPECT_TRUE(button->Frame()->isVisibleTo(&inst));
  EXPECT_EQ(inst.grab().toImage().pixel(band), 0xFF69B547u);
  button->SetQuestionRelation(qrNotSelected);
  EXPECT_FALSE(button->Frame()->isVisibleTo(&inst));
  EXPECT_NE(inst.grab().toImage().pixel(band), 0xFF69B547u);

  // A blink toggles four times (one second of 250 ms ticks) and ends in the relation's look.
  button->SetQuestionRelation(qrWrong);
  button->Blink();
  EXPECT_TRUE(button->BlinkTimer()->isActive());
  EXPECT_EQ(button->BlinkTimer()->interval(), 250);
  std::vector<bool> shown;
  for (int tick = 0; tick < 4; ++tick) {
    // The timer slot is called directly, so the test never waits for real ticks; the ticks
    // alternate starting from hidden.
    button->BlinkTimerOnTimer();
    shown.push_back(button->Frame()->isVisibleTo(&inst));
  }
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
  EXPECT_FALSE(button->BlinkTimer()->isActive());
  // A relation change stops a running blink; a hidden button does not blink.
  button->Blink();
  button->SetQuestionRelation(qrCorrect);
  EXPECT_FALSE(button->BlinkTimer()->isActive());
  button->hide();
  EXPECT_FALSE(button->Frame()->isVisibleTo(&inst));
  button->Blink();
  EXPECT_FALSE(button->BlinkTimer()->isActive());
  EXPECT_FALSE(button->Frame()->isVisibleTo(&inst));
}

TEST_F(tInstButtonsTest, SharedShortcutPressesFirstButtonOfFirstInstrument)
{
  tRowInst first;
  tRowInst second;
  first.Fill({"A", "B", "C"});
  second.Fill({"D"});
  for (tRowInst* inst : {&first, &second})
    inst->SetInstrumentManager(&fManager);
  for (tCtrlSkinBtnFramed* button : {first.Button(1), first.Button(2), second.Button(0)})
    button->KeyboardShortcut().SetValues(Qt::Key_X, u'x', Qt::NoModifier);
  EXPECT_TRUE(fManager.ProcessKeyboardShortCut(Qt::Key_X, u'x', Qt::NoModifier));
  EXPECT_EQ(first.fPressed, (std::vector<int>{1}));
  EXPECT_TRUE(second.fPressed.empty());
  // A key no button uses is not handled.
  EXPECT_FALSE(fManager.ProcessKeyboardShortCut(Qt::Key_Y, u'y', Qt::NoModifier));

  tWarnCatcher warnings;
  // An empty shortcut is refused and logs a warning naming the method.
  EXPECT_FALSE(first.ProcessKeyboardShortcut(tKeyboardShortCut()));
  EXPECT_TRUE(warnings.Contains("tInstButton.ProcessKeyboardShortcut: ShortCut not set"));
}

// ---- multiple choice ----

TEST_F(tInstButtonsTest, MultipleChoiceClicksAndSpacePostTheOption)
{
  // Three options in one group; the instrument is shown, registered and sized before the manager
  // builds its buttons.
  tVoiceListQuestion score(true);
  AddOptions(score, {tGroupId::giOne, tGroupId::giOne, tGroupId::giOne});
  fManager.SetVoiceList(&score);
  tInstMultipleChoice inst;
  inst.show();
  inst.SetInstrumentManager(&fManager);
  inst.resize(600, 100);
  fManager.RegenerateMultipleChoiceInstrument();
  ASSERT_EQ(inst.ButtonCount(), 3);
  EXPECT_EQ(inst.Button(2)->Text(), "Option 2");

  // Left click posts the primary click with the option id (1), right click the secondary click
  // (2), and middle click posts nothing.
  QTest::mouseClick(inst.Button(1), Qt::LeftButton);
  QTest::mouseClick(inst.Button(2), Qt::RightButton);
  QTest::mouseClick(inst.Button(0), Qt::MiddleButton);
  using P = tClickRecorder::tPost;
  EXPECT_EQ(fManager.fPosts, (std::vector<P>{{ieMultipleChoiceClickPrimary, 1}, {ieMultipleChoiceClickSecondary, 2}}));

  fManager.fPosts.clear();
  // Space posts nothing with the final flag true; with it false, Space posts the primary click for
  // button 0's option (id 0).
  inst.DoButtonNavigation(0, tButtonNavigation::bnSpace, true);
  EXPECT_TRUE(fManager.fPosts.empty());
  inst.DoButtonNavigation(0, tButtonNavigation::bnSpace, false);
  EXPECT_EQ(fManager.fPosts, (std::vector<P>{{ieMultipleChoiceClickPrimary, 0}}));

  // Only the correct option blinks on the evaluation animation.
  score.MultipleChoice()->SetCorrectWrongID(2, 0);
  fManager.Refresh(true);
  EXPECT_EQ(inst.Button(2)->QuestionRelation(), qrCorrect);
  EXPECT_TRUE(inst.Button(2)->BlinkTimer()->isActive());
  EXPECT_FALSE(inst.Button(0)->BlinkTimer()->isActive());
  EXPECT_FALSE(inst.Button(1)->BlinkTimer()->isActive());
}

TEST_F(tInstButtonsTest, MultipleChoiceWithoutQuestionPaintsItsCaption)
{
  tInstMultipleChoice inst;
  inst.SetCaption(QStringLiteral("Answers"));
  inst.SetScreenSizeAdaption(tScreenSizeAdaption::ssaVerySmall);
  inst.show();
  inst.SetBounds(0, 0, 300, 0);
  EXPECT_TRUE(inst.IsCaptionVisible());
  const QImage shown = inst.grab().toImage();
  bool grey = false;
  // Scans the top-left 100 x 14 pixels for any pixel with red above 60, taken as caption text on
  // the darker ground.
  for (int y = 0; y < 14 && !grey; ++y)
    for (int x = 0; x < 100 && !grey; ++x)
      grey = qRed(shown.pixel(x, y)) > 60;
  EXPECT_TRUE(grey);
}

TEST_F(tInstButtonsTest, MultipleChoiceIgnoresAnotherManagersEvents)
{
  tVoiceListQuestion score(true);
  AddOptions(score, {tGroupId::giOne, tGroupId::giOne});
  fManager.SetVoiceList(&score);
  tClickRecorder other;
  tInstMultipleChoice inst;
  inst.SetInstrumentManager(&fManager);
  inst.ProcessManagerEvent(&other, ieMultipleChoiceListChange, {});
  EXPECT_EQ(inst.ButtonCount(), 0);
  inst.ProcessManagerEvent(&fManager, ieMultipleChoiceListChange, {});
  EXPECT_EQ(inst.ButtonCount(), 2);
}

TEST_F(tInstButtonsTest, PianoLayoutPutsTheOctaveIntoTheLowerOctave)
{
  tVoiceListQuestion score(true);
  AddOptions(score, std::vector<tGroupId>(12, tGroupId::giOne));
  AddOptions(score, {tGroupId::giTwo}, 12);
  score.MultipleChoice()->SetLayout(tMultipleChoiceLayout::mlPiano);
  fManager.SetVoiceList(&score);
  tInstMultipleChoice inst;
  inst.show();
  inst.SetInstrumentManager(&fManager);
  inst.resize(800, 200);
  fManager.RegenerateMultipleChoiceInstrument();
  const tListOfButtonGroups& groups = inst.ListOfButtonGroups();
  ASSERT_EQ(groups.Count(), 1);
  EXPECT_EQ(groups.Items(0)->GroupID, tGroupId::giOne);
  EXPECT_EQ(groups.Items(0)->Count(), 13);
  EXPECT_EQ(groups.Items(0)->Columns, 8);
  const int keyWidth = inst.PianoButtonWidth();
  // 800 pixels over 8 columns gives keys 100 wide.
  EXPECT_EQ(keyWidth, 100);
  const QRect octave = inst.Button(12)->geometry();
  const QRect c = inst.Button(0)->geometry();
  const QRect cSharp = inst.Button(1)->geometry();
  // Button 12 sits on C's row, seven white keys (700 pixels) to the right. Button 1 sits higher,
  // half a key right of C.
  EXPECT_EQ(octave.x(), c.x() + 7 * keyWidth);
  EXPECT_EQ(octave.y(), c.y());
  EXPECT_LT(cSharp.y(), c.y());
  EXPECT_EQ(cSharp.x(), c.x() + keyWidth / 2);
}

TEST_F(tInstButtonsTest, DistributeColumnsAmongGroups)
{
  tVoiceListQuestion score(true);
  AddOptions(score, {tGroupId::giOne, tGroupId::giOne, tGroupId::giOne, tGroupId::giOne, tGroupId::giThree,
                     tGroupId::giTwo, tGroupId::giTwo});
  score.MultipleChoice()->SetLayout(tMultipleChoiceLayout::mlGroups);
  fManager.SetVoiceList(&score);
  tInstMultipleChoice inst;
  inst.SetInstrumentManager(&fManager);
  fManager.RegenerateMultipleChoiceInstrument();
  // A separate group list is built from the instrument's buttons, so distribution can be tested
  // without a layout pass.
  tListOfButtonGroups groups;
  for (int i = 0; i < inst.ButtonCount(); ++i)
    groups.AddButton(static_cast<tCtrlSkinBtnMultipleChoice*>(inst.Button(i)));
  ASSERT_EQ(groups.Count(), 3);
  EXPECT_EQ(groups.Items(1)->GroupID, tGroupId::giTwo);  // kept in group order

  tWarnCatcher warnings;
  // Two columns cannot cover three groups: a warning is logged and every group falls back to 1
  // column.
  groups.DistributeColumns(2, false);
  EXPECT_TRUE(warnings.Contains("tListOfButtonGroups.DistributeColumns: Count:3 aMaxPossibleColumns:2"));
  for (const auto& group : groups)
    EXPECT_EQ(group->Columns, 1);
  // Seven columns: two each, the seventh to the group with most rows (four buttons).
  groups.DistributeColumns(7, false);
  EXPECT_EQ(groups.Items(0)->Columns, 3);
  EXPECT_EQ(groups.Items(1)->Columns, 2);
  EXPECT_EQ(groups.Items(2)->Columns, 2);
  // Further columns are dropped once the fullest group has one column per button.
  groups.DistributeColumns(20, false);
  EXPECT_EQ(groups.Items(0)->Columns, 4);
}

TEST_F(tInstButtonsTest, GroupListNeverKeepsFreedButtons)
{
  tVoiceListQuestion score(true);
  AddOptions(score, {tGroupId::giOne, tGroupId::giTwo, tGroupId::giTwo});
  score.MultipleChoice()->SetLayout(tMultipleChoiceLayout::mlGroups);
  fManager.SetVoiceList(&score);
  tInstMultipleChoice inst;
  inst.show();
  inst.SetInstrumentManager(&fManager);
  fManager.RegenerateMultipleChoiceInstrument();
  inst.resize(700, 150);
  EXPECT_EQ(inst.ListOfButtonGroups().Count(), 2);
  (void)inst.grab();

  // The count check of the group layout arrives in a resize: reported there, layout kept.
  tReports reports;
  // An option is added without regenerating, so the score has four options but the instrument
  // three buttons. The next resize must report the mismatch and keep button 2 where it was.
  AddOptions(score, {tGroupId::giTwo}, 3);
  const QRect before = inst.Button(2)->geometry();
  inst.resize(640, 150);
  EXPECT_TRUE(reports.Take().join('\n').contains("MultipleChoiceList.Count <> ButtonList.Count"));
  EXPECT_EQ(inst.Button(2)->geometry(), before);

  // Options gone (a score without them), then the manager gone: resize and paint read no button.
  tVoiceListStaff plain(true, 0);
  // A score without options makes regeneration drop every button and group. The resize and grab
  // that follow run with none.
  fManager.SetVoiceList(&plain);
  fManager.RegenerateMultipleChoiceInstrument();
  EXPECT_EQ(inst.ButtonCount(), 0);
  EXPECT_EQ(inst.ListOfButtonGroups().Count(), 0);
  inst.resize(500, 150);
  (void)inst.grab();

  fManager.SetVoiceList(&score);
  fManager.RegenerateMultipleChoiceInstrument();
  // Back on the question score, four buttons return: the three options plus the one added above.
  // Removing the manager clears them again.
  EXPECT_EQ(inst.ButtonCount(), 4);
  inst.SetInstrumentManager(nullptr);
  EXPECT_EQ(inst.ButtonCount(), 0);
  EXPECT_EQ(inst.ListOfButtonGroups().Count(), 0);
  inst.resize(650, 150);
  (void)inst.grab();
}

TEST_F(tInstButtonsTest, GroupedButtonsAfterEvaluationLookAsReviewed)
{
  tVoiceListQuestion score(true);
  tMultipleChoiceOptionList* options = score.MultipleChoice();
  const char* const titles[] = {"minor third", "major third", "fourth", "minor sixth", "major sixth", "octave"};
  for (int i = 0; i < 6; ++i) {
    auto option = std::make_unique<tMultipleChoiceOption>();
    option->SetTitle(QString::fromLatin1(titles[i]));
    option->SetOptionID(i);
    option->SetGroupId(i < 3 ? tGroupId::giOne : tGroupId::giTwo);
    options->Add(std::move(option));
  }
  options->SetGroupName(tGroupId::giOne, QStringLiteral("Small"));
  options->SetGroupName(tGroupId::giTwo, QStringLiteral("Large"));
  options->SetLayout(tMultipleChoiceLayout::mlGroups);
  fManager.SetVoiceList(&score);
  TDataModule_Styling styling;
  tInstMultipleChoice inst;
  inst.SetCaption(QStringLiteral("Intervals"));
  inst.SetButtonBorderSpacing(6);
  inst.SetButtonLayoutHost(&styling.SkinBtnHost_ExerciseContents_MultipleChoice);
  inst.show();
  inst.SetInstrumentManager(&fManager);
  inst.SetBounds(0, 0, 640, 0);
  fManager.RegenerateMultipleChoiceInstrument();
  // The student chose the major sixth; the minor third was right.
  options->SetCorrectWrongID(0, 4);
  fManager.Refresh(false);
  ASSERT_EQ(inst.Button(0)->QuestionRelation(), qrCorrect);
  ASSERT_EQ(inst.Button(4)->QuestionRelation(), qrWrong);
  // Compares the evaluated look against a stored reference image of the expected rendering.
  EXPECT_TRUE(MatchesGolden(inst.grab().toImage(),
                            QStringLiteral(KV_TEST_DATA_DIR "/input/multiple_choice_groups_evaluated.png")));
}

// ---- chord quality ----

class tChordQualityTest : public tInstButtonsTest
{
protected:
  // The quality set is given as 7, minor, major. An answer voice is added and made the limited
  // voice before the manager builds the buttons at 1200 x 100.
  void SetUp() override
  {
    tInstButtonsTest::SetUp();
    fScore.SetChordQualitySet(tChordQualitySet{tChordQuality::cq7, tChordQuality::cqMi, tChordQuality::cqMaj});
    fAnswer = new tVoiceStaff(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    fScore.Add(fAnswer);
    fScore.SetLimitedVoice(fAnswer);
    fManager.SetVoiceList(&fScore);
    fInst.show();
    fInst.SetInstrumentManager(&fManager);
    fInst.resize(1200, 100);
    fManager.RegenerateChordQualityInstrument();
  }
  // Appends a note on tone 60 to the answer voice, tagged with the given quality and relation.
  void AddChord(tChordQuality aQuality, tQuestionRelation aRelation)
  {
    auto* note = new tNote(60, 0, -1, tNoteEvaluation::neNotEvaluated);
    note->SetChordQuality(aQuality);
    note->SetQuestionRelation(aRelation);
    fAnswer->AddNote(note);
  }
  tVoiceListChordProg fScore;
  tVoiceStaff* fAnswer = nullptr;
  tInstChordQuality fInst;
};

TEST_F(tChordQualityTest, ButtonsInQualityOrderSizedForChords)
{
  ASSERT_EQ(fInst.ButtonCount(), 3);
  std::vector<tChordQuality> qualities;
  for (int i = 0; i < 3; ++i)
    qualities.push_back(static_cast<tCtrlSkinBtnChordQuality*>(fInst.Button(i))->ChordQuality());
  EXPECT_EQ(qualities, (std::vector<tChordQuality>{tChordQuality::cqMaj, tChordQuality::cqMi, tChordQuality::cq7}));
  EXPECT_EQ(fInst.Button(2)->Text(), tTonesNaming::GetChordQualityNameShort(tChordQuality::cq7, false));
  EXPECT_FALSE(fInst.Button(0)->Text().isEmpty());
  EXPECT_EQ(fInst.ButtonTextSettings().FontSize(), 20);
  EXPECT_EQ(fInst.ButtonHeight(), 45);
  // One centred row, each button at most 5 x 45 wide.
  EXPECT_EQ(fInst.Button(0)->width(), 225);
  EXPECT_EQ(fInst.Button(0)->x(), (1200 - 3 * 225) / 2);

  // A small screen drops the font to 14 and the height to 24 after a new layout.
  fInst.SetScreenSizeAdaption(tScreenSizeAdaption::ssaSmall);
  fInst.LayoutButtons();
  EXPECT_EQ(fInst.ButtonTextSettings().FontSize(), 14);
  EXPECT_EQ(fInst.ButtonHeight(), 24);

  // Without a chord score the old buttons stay and are laid out again.
  tVoiceListQuestion other(true);
  fManager.SetVoiceList(&other);
  fInst.resize(900, 100);
  fManager.RegenerateChordQualityInstrument();
  EXPECT_EQ(fInst.ButtonCount(), 3);
}

TEST_F(tChordQualityTest, ClickPostsTheQualityOrNoneOnceMarked)
{
  QTest::mouseClick(fInst.Button(1), Qt::LeftButton);
  using P = tClickRecorder::tPost;
  ASSERT_FALSE(fManager.fPosts.empty());
  EXPECT_EQ(fManager.fPosts.back(), (P{ieChordQualityUpdate, Ord(tChordQuality::cqMi)}));
  AddChord(tChordQuality::cqMi, qrSelected);
  fManager.Refresh(false);
  EXPECT_EQ(fInst.Button(1)->QuestionRelation(), qrSelected);
  QTest::mouseClick(fInst.Button(1), Qt::LeftButton);
  EXPECT_EQ(fManager.fPosts.back(), (P{ieChordQualityUpdate, Ord(tChordQuality::cqNone)}));
}

TEST_F(tChordQualityTest, SecondChordOfAQualityMarksItCorrect)
{
  AddChord(tChordQuality::cq7, qrWrong);
  fInst.ProcessManagerEvent(&fManager, ieStaffCursorUpdate, {});
  EXPECT_EQ(fInst.Button(2)->QuestionRelation(), qrWrong);
  AddChord(tChordQuality::cq7, qrWrong);
  fInst.ProcessManagerEvent(&fManager, ieStaffCursorUpdate, {});
  EXPECT_EQ(fInst.Button(2)->QuestionRelation(), qrCorrect);
  EXPECT_EQ(fInst.Button(0)->QuestionRelation(), qrNotSelected);
}

}  // namespace
