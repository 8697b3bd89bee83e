#pragma once
// Recording stand-ins of what the kernel calls above it: the exercise screen and the home
// screen's view model. Every test that needs a screen uses these; a member added to either
// interface gets its recording here, so that no fake stops compiling.

#include "kernel/uKorKernel.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kvKernelTest {

class tFakeExerciseScreen : public iExerciseScreen
{
public:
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
    Calls << QStringLiteral("LayoutMain:%1").arg(aVisible);
  }
  void AudioInData(const tArrayOfPitchData& aPitchList) override { AudioIn.push_back(aPitchList); }
  void MidiInData(tMidiData aMidiData) override { MidiIn.push_back(aMidiData); }
  void SetMidiInputEnabled(bool aEnabled) override { MidiInputEnabled.push_back(aEnabled); }
  void MicrophoneDoClapDetected() override { ++ClapFlashes; }
  void SetMicrophoneClapMode(bool aClapMode) override { ClapMode = aClapMode; }
  void SetMicrophoneLocked(bool aLocked) override { MicrophoneLocked.push_back(aLocked); }
  void ExecuteControlButton(int aIndex) override { ControlButtons.push_back(aIndex); }
  void StopPlaying() override { ++Stops; }
  bool ClapPadVisible() const override { return ClapPadShown; }
  void UpdateFromSettings() override { ++SettingsUpdates; }
  void UpdateGUIfromProfiles() override { ++ProfileUpdates; }
  void UpdateClapIsAudible() override { ++ClapAudibleUpdates; }
  void UpdateWorkareaGUI() override { ++WorkareaUpdates; }

  bool PlayTonicVisible = false;
  bool UndoVisible = false;
  bool UndoEnabled = false;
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
  int WorkareaUpdates = 0;
  QStringList Calls;

private:
  iExerciseScreen* fSaved;
};

class tFakeVMHomeScreen : public iVMHomeScreen
{
public:
  void RefreshContents(bool aFullRefresh, bool aScrollToSelected) override
  {
    Calls << QStringLiteral("Refresh:%1,%2").arg(aFullRefresh).arg(aScrollToSelected);
  }
  void SetVisible(bool aVisible) override { Calls << QStringLiteral("Visible:%1").arg(aVisible); }
  bool GetResumeSelectedActivity() const override { return Resume; }

  bool Resume = false;
  QStringList Calls;
};

}  // namespace kvKernelTest
