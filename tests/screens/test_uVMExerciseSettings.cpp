// The exercise options view model over the real kernel with exercises of several kinds selected.
#include "screens/setup/uVMExerciseSettings.h"

#include "engine/uExcBaseShared.h"
#include "kernel/kvKernelTestEnv.h"
#include "controls/uHelpHints.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"

#include <QObject>
#include <QWidget>

using enum tGUIExerciseSetting;

namespace {

class tVMExerciseSettingsTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    kvKernelTest::tKernelTest::SetUp();
    // The titles of the sections and of the auto-new-question row are read from these string IDs
    // when the language loads. The first test expects "Answer input" without the ampersand, so
    // titles drop the mnemonic marker.
    fLines = std::make_unique<tProgStrLines>(
        std::initializer_list<std::pair<int, const char*>>{{245, "&Answer input"},
                                                           {566, "Question flow"},
                                                           {29, "Exercise settings"},
                                                           {375, "&Auto new question"},
                                                           {376, "Continuous questions"}});
    fVM = std::make_unique<tVMExerciseSettings>();
    fVM->DoLanguageLoaded(nullptr);  // no language file is loaded in tests
  }
  void TearDown() override
  {
    // The view model is freed before the string lines and the kernel, the reverse of construction.
    // Its destructor can then still unregister from the language notifier and the kernel
    // callbacks, which the freeing test checks.
    fVM.reset();
    fLines.reset();
    kvKernelTest::tKernelTest::TearDown();
  }
  // Switches the kernel to the given exercise kind, then recomputes which elements are visible.
  // Every visibility check below depends on this order.
  void Select(tExerciseID aKind)
  {
    fKernel->SetMode(Ord(aKind), false, false);
    fVM->DoSetVisibleElements(nullptr);
  }
  // Assumes GetElement returns an element for every key the tests pass.
  bool Visible(tGUIExerciseSetting aKey) const { return fVM->GetElement(aKey)->Visible(); }

  std::unique_ptr<tProgStrLines> fLines;
  std::unique_ptr<tVMExerciseSettings> fVM;
};

}  // namespace

// There are four sections: the first three take their titles from the table and the fourth has
// none. Index 4 is past cSectionCount and gives null. Item 2 of section 0 is MIDI input and
// section 3 starts with tempo.
TEST_F(tVMExerciseSettingsTest, SectionsAndEverythingHiddenWithoutExercise)
{
  fVM->DoLanguageLoaded(nullptr);
  const char* titles[] = {"Answer input", "Question flow", "Exercise settings", ""};
  for (int s = 0; s < tVMExerciseSettings::cSectionCount; ++s)
    EXPECT_EQ(fVM->GetSection(s)->Title(), titles[s]) << s;
  EXPECT_EQ(fVM->GetSection(4), nullptr);
  EXPECT_EQ(fVM->GetSection(0)->GetItem(2)->ExerciseSetting(), xseMidiIn);
  EXPECT_EQ(fVM->GetSection(3)->GetItem(0)->ExerciseSetting(), xseTempo);

  // Each element starts hidden and gets a counting change callback. With no exercise selected, two
  // visibility passes must leave every element as it is, so the count stays 0 and nothing is
  // available.
  int notified = 0;
  for (int s = 0; s < tVMExerciseSettings::cSectionCount; ++s)
    for (int i = 0; i < fVM->GetSection(s)->Count(); ++i) {
      tUIEMainExerciseSettingBase* element = fVM->GetSection(s)->GetItem(i);
      EXPECT_FALSE(element->Visible()) << GUIExerciseSettingName(element->ExerciseSetting()).toStdString();
      element->OnViewElementChanged = [&](tUIEbase*, QObject*, tSettingChangeTypes) { ++notified; };
    }
  fVM->DoSetVisibleElements(nullptr);
  fVM->DoSetVisibleElements(nullptr);
  EXPECT_EQ(notified, 0);
  EXPECT_TRUE(fVM->AvailableElements().IsEmpty());
}

// The speed choice and the tempo integer are never both visible for a kind. The lower instrument
// appears only for some kinds, and the upper instrument for every kind in the table.
TEST_F(tVMExerciseSettingsTest, AvailableKeysFollowTheSelectedExercise)
{
  struct tCase
  {
    tExerciseID fKind;
    bool fSpeed, fLower;
  };
  const tCase cases[] = {{tExerciseID::excChordId, true, true},
                         {tExerciseID::excMelodyDict, false, true},
                         {tExerciseID::excRhythmCorr, false, false},
                         {tExerciseID::excRhythmDict, false, false},
                         {tExerciseID::excIntvalSing, true, true}};
  for (const tCase& c : cases) {
    Select(c.fKind);
    SCOPED_TRACE(Ord(c.fKind));
    EXPECT_EQ(Visible(xseSpeed), c.fSpeed);
    EXPECT_EQ(Visible(xseTempo), !c.fSpeed);
    EXPECT_EQ(Visible(xseLowerScreenInstrument), c.fLower);
    EXPECT_TRUE(Visible(xseUpperScreenInstrument));
    // The auto-new-question row is renamed to "Continuous questions" exactly when the selected
    // exercise has the continuous-questions property.
    const bool continuous =
        Exercises().Selected()->ExerciseProperties().Contains(tExerciseProperty::epCanContinousQuestions);
    EXPECT_EQ(fVM->GetElement(xseAutoNewQuestion)->Title(),
              continuous ? QString("Continuous questions") : QString("Auto new question"));
  }
}

TEST_F(tVMExerciseSettingsTest, FreeingRemovesTheLanguageListenerAndTheKernelEvents)
{
  // Drops the fixture's view model first, so the listener count taken next is the baseline without
  // it.
  fVM.reset();
  const int listeners = gProgStr.NotifyEventCount();
  tWarnCatcher warnings;
  fVM = std::make_unique<tVMExerciseSettings>();
  // One view model adds exactly one language listener and installs the kernel's boolean-action
  // callback.
  EXPECT_EQ(gProgStr.NotifyEventCount(), listeners + 1);
  EXPECT_TRUE(fKernel->fOnCtrlSettingBooleanAction);
  fVM.reset();
  // Freeing it removes the listener and clears both kernel callbacks, and it must do so without
  // any warning.
  EXPECT_EQ(gProgStr.NotifyEventCount(), listeners);
  EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join(u'\n').toStdString();
  EXPECT_FALSE(fKernel->fOnCtrlSettingBooleanAction);
  EXPECT_FALSE(fKernel->fOnCtrlSettingsEnabledCheckedChanged);
  // A fresh view model is put back so TearDown finds the fixture in its usual state.
  fVM = std::make_unique<tVMExerciseSettings>();
}

TEST_F(tVMExerciseSettingsTest, ValuesChangedSavesOnceAndBookkeepingClears)
{
  fVM->SetValuesChanged(true);
  // CheckValuesChanged clears the pending flag. The second call finds nothing pending, and the
  // flag stays false.
  fVM->CheckValuesChanged();
  EXPECT_FALSE(fVM->ValuesChanged());
  fVM->CheckValuesChanged();
  EXPECT_FALSE(fVM->ValuesChanged());

  QObject row;
  auto* midi = dynamic_cast<tUIEexerciseSettingBool*>(fVM->GetElement(xseMidiIn));
  midi->ViewElementObject = &row;
  midi->ViewObjectGUIOrder = 3;
  int calls = 0;
  midi->OnCheckedChanged = [&](tUIEMainExerciseSettingBase*, QObject*) { ++calls; };
  // ClearGUIorders resets each element's GUI order to -1. ClearViewCallbacks drops
  // OnCheckedChanged, so the later SetChecked reaches no callback, while the row object pointer is
  // kept.
  fVM->ClearGUIorders();
  fVM->ClearViewCallbacks();
  midi->SetChecked(true);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(midi->ViewObjectGUIOrder, -1);
  EXPECT_EQ(midi->ViewElementObject, &row);
}

TEST_F(tVMExerciseSettingsTest, ApplyingValuesReachesTimersTempoAndExercise)
{
  Select(tExerciseID::excChordId);
  tExerciseSharedRessources& res = *Exercises().ExSharedRes();
  // The timer interval is the delay times 1000 plus 1: a delay of 0 gives 1, and 30 gives 30001.
  // The delay is also stored in the exercise's control settings.
  fVM->ApplyIntegerSetting(xseAutoNewQuestion, xseAutoNewQuestionDelay, 0, true);
  EXPECT_EQ(res.AutoNewQuestionTimer->Interval(), 1);
  fVM->ApplyIntegerSetting(xseAutoNewQuestion, xseAutoNewQuestionDelay, 30, true);
  EXPECT_EQ(res.AutoNewQuestionTimer->Interval(), 30001);
  EXPECT_EQ(Exercises().Selected()->ControlSettings().AutoNewQuestionDelay(), 30);
  fVM->ApplyIntegerSetting(xseAutoReplayQuestion, xseAutoReplayDelay, 2, true);
  EXPECT_EQ(res.AutoRepeatQuestionTimer->Interval(), 2001);

  // Choosing the slow speed stores tempo 70 on the exercise, the same value EnumToTempo gives for
  // teSlow. The speed radio then shows enum value 1.
  fVM->ApplyIntegerSetting(xseSpeed, xseSpeed, static_cast<int>(tTempoEnum::teSlow), true);
  EXPECT_EQ(Exercises().Selected()->GetTempo(false), 70);
  auto* speed = dynamic_cast<tUIEexerciseSettingSubVar*>(fVM->GetElement(xseSpeed));
  EXPECT_EQ(tUIESubRadio::EnumValueOfTag(speed->GetSubRadio()->SelectedTagValue()), 1);
}

TEST_F(tVMExerciseSettingsTest, EnabledCheckedAndTemporaryForce)
{
  Select(tExerciseID::excMelodyDict);
  tExControlSettings& settings = Exercises().Selected()->ControlSettings();
  // The settings ask for sustained articulation, but melody dictation does not offer the sustained
  // key, so the radio shows legato instead.
  settings.NoteArticulation = tNoteArticulationFileV6::naSustained;
  fVM->DoSetEnabledCheckedElements(&settings);
  auto* articulation = dynamic_cast<tUIEexerciseSettingSubVar*>(fVM->GetElement(xseNoteArticulation));
  ASSERT_FALSE(fVM->AvailableElements().Contains(xseNoteArticulationSustained));
  EXPECT_EQ(tUIESubRadio::EnumValueOfTag(articulation->GetSubRadio()->SelectedTagValue()),
            static_cast<int>(tNoteArticulationFileV6::naLegato));

  auto* playFirst = dynamic_cast<tUIEexerciseSettingBool*>(fVM->GetElement(xsePlayFirstTone));
  const bool stored = playFirst->Checked();
  const bool storedEnabled = playFirst->Enabled();
  // Forcing on sets the given checked value and disables the row. Forcing off restores both the
  // checked and the enabled state that were stored before.
  fVM->DoTempForceValue(tControlledSetting::lsPlayFirstTone, true, !stored);
  EXPECT_EQ(playFirst->Checked(), !stored);
  EXPECT_FALSE(playFirst->Enabled());
  fVM->DoTempForceValue(tControlledSetting::lsPlayFirstTone, false, !stored);
  EXPECT_EQ(playFirst->Checked(), stored);
  EXPECT_EQ(playFirst->Enabled(), storedEnabled);

  // Without control settings nothing happens but a report.
  fVM->DoSetEnabledCheckedElements(nullptr);
}

TEST_F(tVMExerciseSettingsTest, TempoPushedByTheKernelMovesOnlyTheIntegerElement)
{
  Select(tExerciseID::excMelodyDict);
  // For melody dictation a tempo pushed by the kernel lands in the tempo element's integer
  // sub-variable.
  fVM->DoSetElementIntegerValue(tControlledSetting::lsTempo, 90);
  auto* tempo = dynamic_cast<tUIEexerciseSettingSubVar*>(fVM->GetElement(xseTempo));
  EXPECT_EQ(tempo->GetSubInteger()->Value(), 90);

  Select(tExerciseID::excChordId);  // speed is a choice: nothing changes
  auto* speed = dynamic_cast<tUIEexerciseSettingSubVar*>(fVM->GetElement(xseSpeed));
  const int selected = speed->GetSubRadio()->SelectedItemindex();
  // Chord identification shows speed as a radio, so the pushed tempo changes neither the radio
  // selection nor the hidden tempo element, which keeps 90.
  fVM->DoSetElementIntegerValue(tControlledSetting::lsTempo, 200);
  EXPECT_EQ(speed->GetSubRadio()->SelectedItemindex(), selected);
  EXPECT_EQ(tempo->GetSubInteger()->Value(), 90);
}

TEST_F(tVMExerciseSettingsTest, HelpTopicsOfTheRowsAlternateTheirMarkers)
{
  // Help texts are string IDs; HelpTopicID returns the ID for keys with a help row and -1 for keys
  // without one.
  tProgStrLines help{{6510, "Upper help"}, {6512, "Lower help"}, {6514, "MIDI help"}, {6501, "Tempo help"},
                     {6520, "Auto new question help"}, {6546, ""}};
  struct tCase
  {
    tGUIExerciseSetting fKey;
    int fID;
  };
  const tCase cases[] = {{xseUpperScreenInstrument, 6510}, {xseLowerScreenInstrument, 6512}, {xseAutoShowStaff, -1},
                         {xseAutoBeginRecord, -1},         {xseSpeed, -1},                  {xseMidiIn, 6514},
                         {xseTempo, 6501},                 {xseAutoNewQuestion, 6520},      {xseSilentInput, -1},
                         {xseNoteArticulation, -1}};
  for (const tCase& c : cases)
    EXPECT_EQ(tVMExerciseSettings::HelpTopicID(c.fKey), c.fID) << GUIExerciseSettingName(c.fKey).toStdString();

  // Consecutive rows with help: x -0.4 (pop-up offset 0), then -0.25 (offset 1), and so on; a
  // row without help leaves the turn as it is.
  QWidget rows[4];
  const tGUIExerciseSetting keys[4] = {xseUpperScreenInstrument, xseAutoShowStaff, xseLowerScreenInstrument,
                                       xseMidiIn};
  // Each row widget gets a topic only when its key has help. Row 1, auto show staff, has none,
  // which the next line confirms.
  for (int i = 0; i < 4; ++i)
    fVM->CheckAddHelpTopic(&rows[i], keys[i]);
  EXPECT_FALSE(tHelpTopics::HasHelpTopic(&rows[1]));
  // Rows 0, 2 and 3 have help. Row 0 gets offset -80 with pop-up 0, row 2 gets -50 with pop-up 1,
  // and row 3 is back at -80 with pop-up 0, because row 1 did not advance the turn.
  const struct
  {
    int fRow, fID, fOffsetX, fPopUp;
  } markers[] = {{0, 6510, -80, 0}, {2, 6512, -50, 1}, {3, 6514, -80, 0}};
  for (const auto& m : markers) {
    const tHelpTopicDataArray topics = tHelpTopics::GetControlTopics(&rows[m.fRow]);
    // Each row carries exactly one relative topic with its string ID and a vertical offset of 0.
    ASSERT_EQ(topics.size(), 1u) << m.fRow;
    EXPECT_EQ(topics[0].fProgStringID, m.fID);
    EXPECT_EQ(topics[0].fReferencePoint, tReferencePoint::rpsIsRelative);
    EXPECT_EQ(topics[0].fPositionOffsetX, m.fOffsetX);
    EXPECT_EQ(topics[0].fPositionOffsetY, 0);
    EXPECT_EQ(topics[0].fPopUpOffsetX, m.fPopUp);
  }
}
