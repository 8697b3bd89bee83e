#pragma once
// Shared machinery of the exercises: the four user-interface timers all exercises share (created
// once by the exercise list), the host through which an exercise reaches them, and an exercise's
// live copy of its lesson permissions with the choice of the upper and lower answer instrument.

#include "engine/uExcBaseGuiState.h"
#include "foundation/uEnum.h"
#include "foundation/uXmlPreferences.h"
#include "setup/uExSetup_Permissions.h"

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

// Declared in foundation/uOSCommon_Text.h (tsbNotSet, tsbFalse, tsbTrue). That header and
// theory/uNote.h both define tQuestionRelation, so this header, which the flow includes with the
// score, names the type without including it.
enum class tTriStateBoolean : uint8_t;

using tSenderEvent = std::function<void(void* aSender)>;

// A main-thread timer with a tag (the user-activity watch adds up milliseconds in it).
class tExcTimer
{
public:
  tExcTimer(int aInterval);
  ~tExcTimer();
  tExcTimer(const tExcTimer&) = delete;
  tExcTimer& operator=(const tExcTimer&) = delete;

  bool Enabled() const { return fTimer.isActive(); }
  void SetEnabled(bool aValue);
  int Interval() const { return fTimer.interval(); }
  // Restarts a running timer with the new interval.
  void SetInterval(int aValue);
  // Called on the main thread at every interval while enabled; nullptr removes it.
  void SetOnTimer(std::function<void(tExcTimer* aSender)> aHandler) { fOnTimer = std::move(aHandler); }
  int64_t Tag = 0;

private:
  QTimer fTimer;
  std::function<void(tExcTimer*)> fOnTimer;
};

class tExerciseSharedRessources
{
public:
  tExerciseSharedRessources();
  // Every timer is disabled and loses its handler before it is freed.
  ~tExerciseSharedRessources();
  tExerciseSharedRessources(const tExerciseSharedRessources&) = delete;
  tExerciseSharedRessources& operator=(const tExerciseSharedRessources&) = delete;

  void ResetActivityTimer() { UserActivityTimer->Tag = 0; }

  std::unique_ptr<tExcTimer> UserActivityTimer;
  std::unique_ptr<tExcTimer> AutoNewQuestionTimer;
  std::unique_ptr<tExcTimer> AutoRepeatQuestionTimer;
  std::unique_ptr<tExcTimer> AnswerTimeLimitTimer;
  tSenderEvent OnQuestionAndScoreChanged;
  tSenderEvent OnAssignManager;
};

class tExSharedRessourceHost
{
public:
  virtual ~tExSharedRessourceHost() = default;
  tExerciseSharedRessources* SharedRessource() const { return fSharedRessource; }
  void SetSharedRessource(tExerciseSharedRessources* aSharedRessource) { fSharedRessource = aSharedRessource; }

  // False without shared resources; setting them without is reported and does nothing.
  bool AutoNewQuestionTimerEnabled() const;
  void SetAutoNewQuestionTimerEnabled(bool aValue);
  bool AutoRepeatQuestionTimerEnabled() const;
  void SetAutoRepeatQuestionTimerEnabled(bool aValue);
  bool AnswerTimeLimitTimerEnabled() const;
  void SetAnswerTimeLimitTimerEnabled(bool aValue);
  // Raises OnQuestionAndScoreChanged with the host as sender.
  void QuestionAndScoreChanged();

private:
  tExerciseSharedRessources* fSharedRessource = nullptr;
};

// The answer instruments as the results store them (16-bit set).
enum class tAnswerInstrument : uint8_t {
  aiMultipleChoice,
  aiPiano,
  aiGuitar,
  aiStaff,
  aiSolfege,
  aiInstToneNames,
  aiNotSet,
  aiWave,
  aiMidi,
  aiInstToneLadder
};
KV_ENUM_LAST(tAnswerInstrument, aiInstToneLadder)
using tAnswerInstruments = tSet<tAnswerInstrument>;

class tExControlSettings : public tExPermissions
{
public:
  explicit tExControlSettings(tExerciseID aExerciseID);

  // A temporary override decides when set.
  bool GetChecked(tControlledSetting aSetting) const override;
  void SetTempChecked(tControlledSetting aSetting, tTriStateBoolean aValue) { fTempChecked[aSetting] = aValue; }
  // As the permissions, then OnCtrlSettingsVisibleChanged when the available set changed.
  void SetAvailable(tControlledSetting aSetting, bool aValue) override;
  void Assign(const tExPermissions& aExPermissions, bool aFullCopy) override;

  tControlledSettings ForcedOnSet() const;
  tControlledSettings ForcedOffSet() const;
  tAnswerInstruments GetAnswerInstruments() const;
  tVisibleElements VisibleUpper() const;
  void SetUpperInstrument(tVisibleElement aValue);
  void SetLowerInstrument(tVisibleElement aValue);
  // Chooses the upper and lower answer instruments from the forced ones and the screen order.
  void UpdateInstruments(const tGUIelementOrder& aGUIorder);

  tVisibleElement LowerInstrument() const { return fLowerInstrument; }
  tVisibleElement UpperInstrument() const { return fUpperInstrument; }
  bool LowerInstLocked() const { return fLowerInstLocked; }
  bool UpperInstLocked() const { return fUpperInstLocked; }
  // Empty means the default (staff, guitar, piano, solfege, tone names, tone ladder).
  tVisibleElements AllowedUpper;
  bool UserChangedMicInput = false;
  tSenderEvent OnCtrlSettingsVisibleChanged;

private:
  tVisibleElement fLowerInstrument = tVisibleElement::ewNone;
  tVisibleElement fUpperInstrument = tVisibleElement::ewNone;
  bool fLowerInstLocked = false;
  bool fUpperInstLocked = false;
  tEnumArray<tControlledSetting, tTriStateBoolean> fTempChecked{};
};
