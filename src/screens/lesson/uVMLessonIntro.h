#pragma once
// The lesson introduction's view model: before a course lesson starts it loads the lesson of the
// login user's selection into the kernel in example mode, makes an example of the lesson's
// material into its own score (shown by the frame's stand-alone staff or tone ladder), plays it,
// and on Begin starts the exercise, or for an instruction lesson moves on to the next lesson.
//
// Main thread only; needs the kernel (KorKernel) and a login user.

#include "foundation/uBasicDef.h"
#include "input/uInstBase.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class tCourseLesson;
class tExcBase;
class tMngrStandalone;
class tVoiceListQuestion;
class tVoiceListStaff;

using tVoiceListNotifyEvent = std::function<void(tSender aSender, tVoiceListStaff* aVoiceList)>;

class tVMLessonIntro
{
public:
  explicit tVMLessonIntro(tMngrStandalone* aInstrumentManager);
  // Takes the player's notification away when the player still exists.
  ~tVMLessonIntro();
  tVMLessonIntro(const tVMLessonIntro&) = delete;
  tVMLessonIntro& operator=(const tVMLessonIntro&) = delete;

  // Pauses the selected exercise, reloads the lesson and makes its first example.
  void PrepareToShow();
  // A new example; aUserClick also plays it (not for two play buttons).
  void NewExample(bool aUserClick);
  // The chord list: aIndex -1 makes the first chord's example silently, a click makes and plays.
  void DoExampleItemClicked(int aIndex);
  // Play button 1 or 2: stops what this button plays, else plays (voice 0 or 1 with two buttons).
  void DoPlayClicked(int aButtonNumber);
  void StopPlay(bool aClearBuffer);
  // True for an exercise lesson (the exercise is started); false for instruction lessons (the
  // next lesson is loaded in place, unless this is the last one) and without an exercise.
  bool DoBeginClicked();
  // The player's notification: beat 1 counts the bars, -2 (playing ended) stops.
  void DoPlayerNotification(int32_t aTimeStamp, int32_t aBarNum, int32_t aBeatsInBar, int32_t aCurrentBeat);

  // The staff's rows for an example: two bars a row from 5 bars, or from 3 bars with more than
  // one question or accompanying voice shown, else one; bar numbers from 5 bars of a metered
  // example.
  static void StaffRowLayout(int aBars, int aVisibleVoices, bool aHasRhythm, int& aBarsPerRow, bool& aBarNumbers);

  // ---- Texts and properties ----
  QString GetBeginButtonText() const;
  QString GetExampleDescription() const;
  QString GetPlayButtonText() const;
  QString GetPlayButton2Text() const;
  void GetExampleList(QStringList& aStrings) const;
  tToneDefinitionType GetToneDefinitionType() const;
  bool Has2PlayButtons() const;
  bool IsNewExampleButtonVisible() const;

  tCourseLesson* Lesson() const { return fLesson; }
  tExcBase* Exercise() const { return fExercise; }
  bool IsLastLesson() const;
  bool IsInstructionLesson() const;
  bool HasExamples() const { return fIsShowingExamples; }
  bool HasListOfExamples() const { return fHasListOfExamples; }
  tInstrumentType ExamplesInstrument() const;
  int PlayingButton() const { return fPlayingButton; }
  int BarPlaying() const { return fBarPlaying; }
  tVoiceListQuestion* QuestionVoiceList() const { return fQuestionVoiceList.get(); }
  int SavedLesson() const { return fSavedLesson; }
  int SavedModule() const { return fSavedModule; }

  // ---- Course pictures ----
  void AssignCourseBackgroundImageToBitmap(QImage* aBitmap) const;
  void AssignCourseImageToBitmap(QImage* aBitmap) const;
  std::unique_ptr<QImage> CreateCourseBitmap(int aBitmapScale) const;
  // The course's asset of that id; empty without course assets.
  QByteArray GetCourseAssetBytes(const QString& aDataID) const;

  // ---- Events (each called only when assigned) ----
  tIntegerNotifyEvent OnPlayingChanged;
  tBooleanNotifyEvent OnExampleListChanged;
  tNotifyEvent OnLessonChanged;
  tVoiceListNotifyEvent OnExampleChanged;
  tNotifyEvent OnBackgroundChanged;

private:
  void RefreshLesson();
  void UpdateLessonInfo();
  void UpdateExamples();
  void BeginPlay(int aIndex);
  void SetPlayerTempo();

  int fSavedLesson = -1;
  int fSavedModule = -1;
  int32_t fLessonIndex = 0;
  int32_t fModuleID = 0;
  tCourseLesson* fLesson = nullptr;
  tExcBase* fExercise = nullptr;
  bool fIsShowingExamples = false;
  bool fHasListOfExamples = true;
  uint64_t fCourseID = 0;
  int fPlayingButton = 0;
  int fBarPlaying = -1;
  std::unique_ptr<tVoiceListQuestion> fQuestionVoiceList;
  tMngrStandalone* fInstrumentManager;
};
