#pragma once
// What the exercise classes need of the areas above them: the kernel's services, the lesson in
// progress and the logged-in user. Each is a small interface that the higher area implements
// and installs at start-up (the setters return the previous one); until then the exercises do
// without (no kernel calls, the built-in settings and preferences). Tests install fakes.

#include "setup/uExSetup_Permissions.h"

#include <cstdint>

class tExSetupBase;
class tUserPreferences;
class tUserSettings;

// The kernel as the exercises call it.
class iExcKernel
{
public:
  virtual ~iExcKernel() = default;
  // A tempo of 0 or less is ignored; aCallingComponent 0 means the exercise itself.
  virtual void ChangeTempo(int aTempo, int aCallingComponent) = 0;
  // Microphone recording for the selected exercise on or off.
  virtual void SetWaveRecording(bool aTurnOn, bool aAllowChangeExerciseState) = 0;
  // The MIDI input instrument and devices for the selected exercise on or off.
  virtual void SetMidiInEnabled(bool aEnabled) = 0;
  // Ends the lesson (results, lesson-finish screen).
  virtual void LessonFinished() = 0;
  // Forces a controlled setting temporarily (the kernel's event of that name).
  virtual void OnCtrlSettingTempForceValue(tControlledSetting aControlSetting, bool aForce, bool aValue) = 0;
};
iExcKernel* SetExcKernel(iExcKernel* aKernel);
iExcKernel* ExcKernel();

// The lesson in progress as the exercise base reads it (the courses area's lesson implements it).
class iCourseLesson
{
public:
  virtual ~iCourseLesson() = default;
  // Not owned by the exercise; nullptr when the lesson has none.
  virtual tExSetupBase* ExerciseSetup() const = 0;
  virtual int QuestionCount() const = 0;
  virtual uint16_t SupplementalQuestionCount() const = 0;
  // In percent.
  virtual uint8_t ResultCorrectLevel() const = 0;
  virtual uint8_t ResultFailLevel() const = 0;
  // Bit 1 adaptive questions, bit 2 no question when the exercise is shown, bit 6 save the voice
  // list with the results.
  virtual bool HasOption(int aBit) const = 0;
};

inline constexpr int cLessonOptionAdaptiveQuestions = 1;
inline constexpr int cLessonOptionNoQuestionOnShow = 2;
inline constexpr int cLessonOptionSaveVoiceList = 6;

// The logged-in user's settings and preferences.
class iExcLoginUser
{
public:
  virtual ~iExcLoginUser() = default;
  virtual tUserSettings& Settings() = 0;
  virtual tUserPreferences& Preferences() = 0;
};
iExcLoginUser* SetExcLoginUser(iExcLoginUser* aLoginUser);
// The installed login user; before one is installed the process-wide settings (gUserSettings,
// else built-in defaults) and built-in default preferences (never saved).
iExcLoginUser& ExcLoginUser();
