// Chord identification set up on the screen as a user would: select-all off, two chords ticked,
// one octave as the pitch range, one chord played as an example, Begin; the exercise then asks
// one of the two chords within one octave.

#include "screens/kvExSetupMainEnv.h"

#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "exercises/kvExcTestEnv.h"
#include "exercises/uExcChords.h"
#include "input/uInstButtons.h"
#include "theory/uToneLibrary.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <set>

namespace {

using enum tExerciseID;
using enum tExSetupSettingID;
using kvScreensTest::tExSetupMainTest;

class tExSetupMainEndToEndTest : public tExSetupMainTest
{
protected:
  void Press(int aButton)
  {
    QAction action;
    SetActionTag(&action, aButton);
    Exercises().Action_CtrlBtnExecute(&action);
  }
  std::vector<int> SoundedTones() const
  {
    std::vector<int> sounded;
    for (uint32_t word : fPlayer->System.SentTo("Synth"))
      if ((word & 0xF0) == 0x90 && (word & 0x0F) != 9 && ((word >> 16) & 0x7F) > 0)
        sounded.push_back(int((word >> 8) & 0x7F));
    return sounded;
  }
  // On the indicator of check boxes and radio buttons (they span their row), else the centre.
  void Click(QWidget* aWidget)
  {
    const bool indicator = qobject_cast<QAbstractButton*>(aWidget) && !qobject_cast<QPushButton*>(aWidget);
    const QPoint at = indicator ? QPoint(8, aWidget->height() / 2) : aWidget->rect().center();
    QTest::mouseClick(aWidget, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
  }
};

TEST_F(tExSetupMainEndToEndTest, TwoChordsInOneOctaveSetUpAndBegun)
{
  kvExcTest::tManagerHost host(*Exercises().ExSharedRes());
  fHost->resize(914, 900);
  tExSetupMainFrame& frame = ShowCustom(excChordId);
  auto* exercise = dynamic_cast<tExcChordId*>(Exercises().Selected());
  ASSERT_NE(exercise, nullptr);

  // The screen: master rows 66 high (blanks 20), the 66-high toolbar over the chord boxes.
  const QImage shot = frame.Rectangle_Main->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  for (int i = 0; i < Master().Count(); ++i) {
    TListBoxItem* row = Master().ListItems(i);
    EXPECT_EQ(row->Height(), row->Tag() < 0 ? 20 : 66);
    EXPECT_EQ(Master().visualItemRect(row->Item()).height(), row->Tag() < 0 ? 20 : 66);
  }
  EXPECT_EQ(frame.Rectangle_DetailToolbar->height(), 66);
  EXPECT_GE(frame.ListBox_DetailList->y(), frame.Rectangle_DetailToolbar->height());
  EXPECT_TRUE(frame.CheckBox_SelectAll->isVisible());

  // Select-all off, two chords ticked by click.
  tVMExSetupChord& vm = frame.VMExSetupMain().VMExSetupChord();
  frame.CheckBox_SelectAll->setChecked(true);
  Click(frame.CheckBox_SelectAll);
  ASSERT_FALSE(frame.CheckBox_SelectAll->isChecked());
  EXPECT_EQ(vm.ExSetupChord()->CheckedIDlist().Count(), 0);
  std::vector<tListBoxItemExSetup*> chordRows;
  for (tListBoxItemExSetup* row : SettingRows())
    if (row->CheckBox() && row->EnumValue() >= 0 && !row->CheckBox()->text().isEmpty())
      chordRows.push_back(row);
  ASSERT_GT(chordRows.size(), 4u);
  const int a = chordRows[1]->EnumValue();
  const int b = chordRows[3]->EnumValue();
  Click(chordRows[1]->CheckBox());
  Click(chordRows[3]->CheckBox());
  EXPECT_TRUE(vm.ExSetupChord()->GetCheckedID(a));
  EXPECT_TRUE(vm.ExSetupChord()->GetCheckedID(b));
  EXPECT_EQ(vm.ExSetupChord()->CheckedIDlist().Count(), 2);

  // One chord played as an example through the play button of its row.
  Detail().SetItemIndex(chordRows[1]->Index());
  QCoreApplication::processEvents();
  ASSERT_TRUE(frame.Layout_ActionButtons->isVisible());
  fPlayer->System.ClearSent();
  frame.Button_Play->Click();
  fPlayer->RunAll();
  EXPECT_FALSE(SoundedTones().empty());

  // The pitch range: one octave.
  Open(ecsPitchRange);
  tListBoxItemExSetup* octave = Row(ecsPitchRange, Ord(tToneRangeOption::tr1octave));
  ASSERT_NE(octave, nullptr);
  Click(octave->RadioButton());
  ASSERT_TRUE(octave->RadioButton()->isChecked());
  EXPECT_EQ(vm.ExSetupChord()->ToneRangeOption(), tToneRangeOption::tr1octave);

  // Begin.
  fMainWindow.Calls.clear();
  fAnalytics.Clear();
  Click(frame.Button_Begin);
  EXPECT_EQ(fMainWindow.Calls, QStringList{QStringLiteral("ShowDropDownView:0,1")});
  const std::vector<tAppStateChanged> kinds = StateKinds();
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), tAppStateChanged::ascExerciseBegin), 1);
  EXPECT_EQ(fSaves, 1);
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedActive);

  // The exercise asks one of the two in one octave: its setup's range, and the chord's lowest tone
  // in that octave or in the octave below (the generator widens a root window narrower than an
  // octave so that every root can be asked).
  fPlayer->System.ClearSent();
  Press(0);
  ASSERT_EQ(exercise->Stats().QuestionsAsked, 1);
  fPlayer->RunAll();
  const int asked = exercise->VGQuestionList()->QuestionChordID();
  EXPECT_TRUE(asked == a || asked == b) << asked;
  const tPitchRangeFileV6 range = exercise->ExerciseSetup()->AsPitch()->GetAToneRange(tToneRangeOption::tr1octave);
  std::set<int> questionTones;
  tVoiceStaff* question = exercise->GetQuestionVoice();
  EXPECT_EQ(exercise->ExerciseSetup()->AsPitch()->ToneRangeOption(), tToneRangeOption::tr1octave);
  for (int i = 0; i < question->Count(); ++i)
    questionTones.insert(question->Items(i)->GetTone());
  ASSERT_FALSE(questionTones.empty());
  EXPECT_GE(*questionTones.begin(), range.Lo - 12);
  EXPECT_LE(*questionTones.begin(), range.Hi);
  const std::vector<int> sounded = SoundedTones();
  EXPECT_EQ(std::set<int>(sounded.begin(), sounded.end()), questionTones);
}

}  // namespace
