#pragma once
// Developer settings: switches and numbers for rendering, recording, exercise diagnostics and
// input latency, kept in the optional text file DeveloperSettingsFile() of the data root.
//
// The file holds one line "Name=value" per setting that differs from its start-up value, in id
// order; Boolean values are "true" or "false", integers decimal. Without differences there is
// no file.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"

#include <QString>

#include <array>
#include <cstdint>

enum class tDeveloperSettingId : uint8_t {
  dsNone,
  dsUseDX,
  dsUseDXInDX9Mode,
  dsUseDXSoftware,
  dsUseDirect2D,
  dsUseGDIPlusClearType,
  dsUseGPUCanvas,
  dsUseMetal,
  dsUseVulkan,
  dsUseSkia,
  dsUseSkiaRaster,
  dsUseSamplerate48000,
  dsUseLowLatencyInput,
  dsShowRhythmTiming,
  dsShowNoteVelocity,
  dsLatencyCompensateInputKeyboard,
  dsLatencyCompensateInputMouse,
  dsLatencyCompensateInputTouch,
  dsLatencyCompensateInputMidi,
  dsLatencyCompensateInputAudio,
};
KV_ENUM_LAST(tDeveloperSettingId, dsLatencyCompensateInputAudio)

// The file holds at most a few dozen short lines; a larger file is not read.
inline constexpr int64_t cDeveloperSettingsMaxBytes = 64 * 1024;

// The canvas switches of the user interface (ids dsUseDX to dsUseSkiaRaster). Qt renders
// without them; they are kept so that the settings file keeps its meaning for every value.
bool CanvasSwitch(tDeveloperSettingId aId);
void SetCanvasSwitch(tDeveloperSettingId aId, bool aValue);
// Restores the canvas switches to their defaults (for tests).
void ResetCanvasSwitches();

// The audio layer's switches that dsUseSamplerate48000 and dsUseLowLatencyInput mirror. The
// sound area installs its implementation at start-up; until then both read False and writes go
// nowhere.
class tDeveloperAudioSwitches
{
public:
  virtual ~tDeveloperAudioSwitches() = default;
  virtual bool UseSamplerate48000() const = 0;
  virtual void SetUseSamplerate48000(bool aValue) = 0;
  virtual bool UseLowLatencyInput() const = 0;
  virtual void SetUseLowLatencyInput(bool aValue) = 0;
};
// Installs the audio switches (not owned; nullptr removes them).
void SetDeveloperAudioSwitches(tDeveloperAudioSwitches* aSwitches);

struct tDeveloperSettings
{
  static constexpr int Count = EnumCount<tDeveloperSettingId>();

  static QString FileName(tDeveloperSettingId aId);
  static QString DisplayName(tDeveloperSettingId aId);
  static bool IsBoolean(tDeveloperSettingId aId);
  static bool IsExternal(tDeveloperSettingId aId);
  // The file: DeveloperSettingsFile of the data root.
  static QString FilePath();

  bool GetExternalSettingBool(tDeveloperSettingId aId) const;
  void SetExternalSettingBool(tDeveloperSettingId aId, bool aValue);
  int GetExternalSettingInteger(tDeveloperSettingId aId) const;
  void SetExternalSettingInteger(tDeveloperSettingId aId, int aValue);

  void InitValues(bool aFromExternal);
  void Load();
  bool ReadFile(bool aApply, bool aCompareOnly);
  // Writes the differing values (or deletes the file when none differ); False when the file
  // could not be written or deleted.
  bool WriteFile();
  bool Reset();
  bool EqualsStartup() const;
  bool IsModified() const;
  void SaveIfModified(bool& aModified, bool aWrite, bool aApply);
  bool ApplyToExternal();

  bool GetSettingBool(tDeveloperSettingId aId) const;
  int GetSettingInteger(tDeveloperSettingId aId) const;
  void SetSettingBool(tDeveloperSettingId aId, bool aValue);
  void SetSettingInteger(tDeveloperSettingId aId, int aValue);
  int GetStartupValue(tDeveloperSettingId aId) const { return fStartup[Ord(aId)]; }

  int GetInputLatencyCompensation(tAnswerInputMethod aInputMethod) const;

private:
  bool FileMatchesCurrent() const;

  std::array<int, Count> fStartup{};
  std::array<int, Count> fCurrent{};
};

// The process-wide developer settings.
extern tDeveloperSettings gDeveloperSettings;
