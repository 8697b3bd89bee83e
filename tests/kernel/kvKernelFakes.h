/*
 * Recording fakes for the two kernel-facing screens, which never act and only record. The exercise
 * screen and main-window fakes store what SetExerciseScreen or SetMainWindowServices returns when
 * they are built and pass it back in their destructors, so nested fakes must die in reverse order.
 * Copying is deleted so that no second object restores the same saved pointer. Flags keep the last
 * value, vectors and counters keep every call, and Calls holds a text trace for string comparison.
 * The home-screen fake does not install itself; a kernel gets it through SetVMHomeScreen.
 */
#pragma once
// Recording stand-ins of what the kernel calls above it: the exercise screen and the home
// screen's view model. Every test that needs a screen uses these; a member added to either
// interface gets its recording here, so that no fake stops compiling.

#include "kernel/iMainWindowServices.h"
#include "kernel/uKorKernel.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace kvKernelTest {

class tFakeExerciseScreen : public iExerciseScreen
{
public:
  // fSaved holds whatever the setter returns, and the destructor hands it back.
  tFakeExerciseScreen() : fSaved(SetExerciseScreen(this)) {}
  ~tFakeExerciseScreen() override { SetExerciseScreen(fSaved); }
  tFakeExerciseScreen(const tFakeExerciseScreen&) = delete;
  tFakeExerciseScreen& operator=(const tFakeExerciseScreen&) = delete;

  void SetActionPlayTonicVisible(bool aVisible) override { PlayTonicVisible = aVisible; }
  void SetActionUndoVisible(bool aVisible, bool aEnabled) override
  {
    UndoVisible = aVisible;
    UndoEnabled = aEnabled;
  }
  void SetLayoutMainVisible(bool aVisible) override
  {
    LayoutMainVisible = aVisible;
    // Kept both as the last value and as an entry in the ordered trace.
    Calls << QStringLiteral("LayoutMain:%1").arg(aVisible);
  }
  // Every batch is kept, in arrival order.
  void AudioInData(const tArrayOfPitchData& aPitchList) override { AudioIn.push_back(aPitchList); }
  void MidiInData(tMidiData aMidiData) override { MidiIn.push_back(aMidiData); }
  void SetMidiInputEnabled(bool aEnabled) override { MidiInputEnabled.push_back(aEnabled); }
  void MicrophoneDoClapDetected() override { ++ClapFlashes; }
  void SetMicrophoneClapMode(bool aClapMode) override { ClapMode = aClapMode; }
  void SetMicrophoneLocked(bool aLocked) override { MicrophoneLocked.push_back(aLocked); }
  void ExecuteControlButton(int aIndex) override { ControlButtons.push_back(aIndex); }
  void StopPlaying() override { ++Stops; }
  // Answers with ClapPadShown, which a test sets before the kernel asks.
  bool ClapPadVisible() const override { return ClapPadShown; }
  void UpdateFromSettings() override { ++SettingsUpdates; }
  void UpdateGUIfromProfiles() override { ++ProfileUpdates; }
  void UpdateClapIsAudible() override { ++ClapAudibleUpdates; }

  bool PlayTonicVisible = false;
  bool UndoVisible = false;
  bool UndoEnabled = false;
  // An int rather than a bool, so a test can tell a call that was never made (-1) from one made
  // with false (0).
  int LayoutMainVisible = -1;  // -1 never set
  std::vector<tArrayOfPitchData> AudioIn;
  std::vector<tMidiData> MidiIn;
  std::vector<bool> MidiInputEnabled;
  int ClapFlashes = 0;
  bool ClapMode = false;
  std::vector<bool> MicrophoneLocked;
  std::vector<int> ControlButtons;
  int Stops = 0;
  bool ClapPadShown = false;
  int SettingsUpdates = 0;
  int ProfileUpdates = 0;
  int ClapAudibleUpdates = 0;
  QStringList Calls;

private:
  // The exercise screen installed before this fake; the destructor restores it.
  iExerciseScreen* fSaved;
};

class tFakeVMHomeScreen : public iVMHomeScreen
{
public:
  void RefreshContents(bool aFullRefresh, bool aScrollToSelected) override
  {
    // Both flags go into one entry, so their combination in a single call can be checked.
    Calls << QStringLiteral("Refresh:%1,%2").arg(aFullRefresh).arg(aScrollToSelected);
  }
  void SetVisible(bool aVisible) override { Calls << QStringLiteral("Visible:%1").arg(aVisible); }
  bool GetResumeSelectedActivity() const override { return Resume; }

  bool Resume = false;
  QStringList Calls;
};

// The main window's services as the screens call them: every call is recorded in Calls; installs
// itself while it lives.
class tFakeMainWindow : public iMainWindowServices
{
public:
  // Installs and restores itself in the same way as the exercise-screen fake.
  tFakeMainWindow() : fSaved(SetMainWindowServices(this)) {}
  ~tFakeMainWindow() override { SetMainWindowServices(fSaved); }
  tFakeMainWindow(const tFakeMainWindow&) = delete;
  tFakeMainWindow& operator=(const tFakeMainWindow&) = delete;

  void ShowWindowAction(tSender /*aSender*/, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction,
                        tNotifyEvent aEvent) override
  {
    // The enums are traced as ints. The event cannot go into the text, so only the latest one is
    // kept in LastEvent, and each window with its show flag is kept in Windows.
    Calls << QStringLiteral("ShowWindowAction:%1,%2,%3").arg(int(aWindow)).arg(aShow).arg(int(aAction));
    Windows.push_back({aWindow, aShow});
    LastEvent = std::move(aEvent);
  }
  tWindowShowing WindowShowingMain() const override { return Main; }
  // The value written here is returned by WindowShowingMain, so the fake holds the state across
  // calls.
  void SetWindowShowingMain(tWindowShowing aValue) override { Main = aValue; }
  void ShowDropDownView(bool aShow, bool aAnimated) override
  {
    Calls << QStringLiteral("ShowDropDownView:%1,%2").arg(aShow).arg(aAnimated);
  }
  void ShowResults(bool aVisible, tShowSpecificUserResults* aUserData) override
  {
    // Only whether user data was passed is traced, not the pointer.
    Calls << QStringLiteral("ShowResults:%1,%2").arg(aVisible).arg(aUserData != nullptr);
  }
  void ShowPreferences(bool aShow, int aMasterItem) override
  {
    Calls << QStringLiteral("ShowPreferences:%1,%2").arg(aShow).arg(aMasterItem);
  }
  void ShowMicTuningWizard(bool aPercussive, bool aSetActiveWhenClosed, tMicWizardConfigMode aConfigMode) override
  {
    Calls << QStringLiteral("ShowMicTuningWizard:%1,%2,%3").arg(aPercussive).arg(aSetActiveWhenClosed).arg(int(aConfigMode));
  }
  void HideMicTuningWizard() override
  {
    // Counted as well as traced, so a test can check the count without searching Calls.
    ++HideMicTuningWizardCount;
    Calls << QStringLiteral("HideMicTuningWizard");
  }
  void DoCloseLessonFinish(tSender /*aSender*/, tNavigationOptionID aChoice) override
  {
    Calls << QStringLiteral("DoCloseLessonFinish:%1").arg(int(aChoice));
  }
  void SpeedButton_HomeClick(tSender /*aSender*/) override { Calls << QStringLiteral("Home"); }
  void SkinButton_HelpClick(tSender /*aSender*/) override { Calls << QStringLiteral("Help"); }
  // Widget and VMMainModel stay null unless a test assigns them.
  QWidget* MainWindowWidget() override { return Widget; }
  void SetBackgroundImageVisible(bool aVisible) override { Calls << QStringLiteral("Background:%1").arg(aVisible); }
  void BringExerciseScreenToFront() override { Calls << QStringLiteral("ExerciseScreenToFront"); }
  tVMMain* VMMain() override { return VMMainModel; }

  tWindowShowing Main = tWindowShowing::wsNone;
  std::vector<std::pair<tWindowShowing, bool>> Windows;
  tNotifyEvent LastEvent;
  int HideMicTuningWizardCount = 0;
  QWidget* Widget = nullptr;
  tVMMain* VMMainModel = nullptr;
  QStringList Calls;

private:
  iMainWindowServices* fSaved;
};

}  // namespace kvKernelTest
