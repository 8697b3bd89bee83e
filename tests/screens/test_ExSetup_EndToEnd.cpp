// A custom exercise set up by hand, headless: interval identification selected in the kernel
// (customised), another preset chosen with a click in the presets panel, two intervals checked
// through the view model with one played as an example, Begin, and the next question, as the
// MIDI player sends it, is one of the two.

#include "kernel/kvKernelTestEnv.h"

#include "screens/setup/frExSetupPresets.h"
#include "screens/setup/uVMExSetup.h"

#include "kvScreensRender.h"
#include "controls/uCtrlBtnHost.h"
#include "exercises/kvExcTestEnv.h"
#include "exercises/uExcChords.h"
#include "foundation/uProgStr.h"
#include "input/uInstButtons.h"
#include "setup/uExSetupPresets.h"
#include "theory/uToneLibrary.h"
#include "users/uLoginUser.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QTest>

#include <set>

namespace {

using enum tExerciseID;
using enum tExSetupSettingID;

class tExSetupEndToEndTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    tKernelTest::SetUp();
  }
  void TearDown() override
  {
    tKernelTest::TearDown();
  }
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
  // Made before SetUp, gone after TearDown.
  kvScreensTest::tFactoryPresets fFactoryPresets;
  kvScreensTest::tSharedStyling fStyling;
};

TEST_F(tExSetupEndToEndTest, APresetChosenTwoIntervalsCheckedAndBegun)
{
  kvExcTest::tManagerHost host(*Exercises().ExSharedRes());
  fKernel->AfterLogin();
  fKernel->SetMode(0, true, true);
  Mode().SetExSetupSource(tExSetupSource::ceCustomized);
  fKernel->SetMode(Ord(excIntvalId), true, false);
  auto* exercise = dynamic_cast<tExcIntervalId*>(Exercises().Selected());
  ASSERT_NE(exercise, nullptr);
  ASSERT_FALSE(fKernel->InCourseMode());
  tCustomExSetupPresets& presets = *User().CustomExPresets();
  ASSERT_GT(presets.Count(), 1);

  // The setup screen's part: the view model and the presets panel in a host.
  tVMExSetupMain main;
  ASSERT_TRUE(main.PrepareToShow(exercise->ExerciseSetup(), tExSetupShowMode::exmCustomNew));
  QWidget screen;
  screen.resize(600, 400);
  screen.show();
  tExSetupPresetsFrame panel;
  std::vector<tExSetupPreset*> chosen;
  panel.OnPresetSelected = [&](tSender, tExSetupPreset* aPreset) {
    chosen.push_back(aPreset);
    main.ActiveVMExSetup()->PrepareToShow(aPreset->ExSetupGetActive(), main.ActiveVMExSetup()->ShowMode());
  };
  panel.PrepareToShow(&screen, &presets, excIntvalId);
  QTest::qWait(tExSetupPresetsFrame::cSlideMs + 100);

  // Another preset, with a click.
  tExSetupPreset* before = presets.GetSelected(excIntvalId);
  int row = -1;
  for (int i = 0; i < panel.RowCount() && row < 0; ++i)
    if (panel.PresetRow(i) && panel.PresetRow(i)->Preset() != before)
      row = i;
  ASSERT_GE(row, 0);
  QListWidget& list = *panel.ListBox_Presets;
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
  QCoreApplication::processEvents();
  ASSERT_EQ(chosen.size(), 1u);
  tExSetupPreset* preset = chosen[0];
  EXPECT_EQ(presets.GetSelected(excIntvalId), preset);
  tVMExSetupChord& vm = main.VMExSetupChord();
  EXPECT_EQ(vm.ShowMode(), tExSetupShowMode::exmCustomNew);
  EXPECT_TRUE(vm.ExerciseSetup()->IsEqual(*preset->ExSetupGetActive()));

  // Two intervals checked; the presets keep up with the edited setup.
  tToneDefinitionList* defs = vm.ToneDefinitionList();
  ASSERT_NE(defs, nullptr);
  ASSERT_GT(defs->Count(), 7);
  const int a = defs->GetDefinedByIndexStatic(3).ChordID;
  const int b = defs->GetDefinedByIndexStatic(7).ChordID;
  vm.SetAllMultipleChoiceSelected(false);
  vm.ExSetupChord()->SetCheckedID(a, true);
  vm.ExSetupChord()->SetCheckedID(b, true);
  presets.DoSelectedExSetupChanged(&main, vm.ExerciseSetup());
  EXPECT_TRUE(preset->IsModified());

  // One of them as an example.
  fPlayer->System.ClearSent();
  ASSERT_TRUE(vm.CanPlayExample(ecsMultipleChoice, a));
  vm.PlayExample(ecsMultipleChoice, a);
  fPlayer->RunAll();
  EXPECT_EQ(SoundedTones().size(), 2u + 2u);  // ascending, then together

  // Begin: the exercise is reset with the preset and becomes active.
  bool changed = false;
  EXPECT_EQ(main.BeginClicked(changed), tExSetupCanClose::excOkToClose);
  EXPECT_TRUE(changed);
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedActive);
  ASSERT_NE(exercise->ExerciseSetup(), nullptr);
  EXPECT_TRUE(exercise->ExerciseSetup()->IsEqual(*vm.ExerciseSetup()));

  // Its next question is one of the two.
  fPlayer->System.ClearSent();
  Press(0);
  ASSERT_EQ(exercise->Stats().QuestionsAsked, 1);
  fPlayer->RunAll();
  const int asked = exercise->VGQuestionList()->QuestionChordID();
  EXPECT_TRUE(asked == a || asked == b) << asked;
  std::set<int> questionTones;
  tVoiceStaff* question = exercise->GetQuestionVoice();
  for (int i = 0; i < question->Count(); ++i)
    questionTones.insert(question->Items(i)->GetTone());
  const std::vector<int> sounded = SoundedTones();
  EXPECT_EQ(std::set<int>(sounded.begin(), sounded.end()), questionTones);
}

}  // namespace
