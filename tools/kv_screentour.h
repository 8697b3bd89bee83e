#pragma once
// The screen tour's own parts (tools/kv_screentour*.cpp; no header of the program's). The driver
// (kv_screentour.cpp: main, the waits, the pictures, the check of each state, the way home) and
// one file for each part of the program the tour visits:
//
//   kv_screentour_Home.cpp          the home screen, its training modes and its help overlay
//   kv_screentour_Lesson.cpp        a lesson of the first standard course, from its introduction
//                                   to its finish
//   kv_screentour_Exercises.cpp     the exercise screen of each kind: question, answers, help,
//                                   options (and how the tour answers: choices, staff, claps,
//                                   singing, marks)
//   kv_screentour_Preferences.cpp   every page of the preferences
//   kv_screentour_Results.cpp       the results and the music library
//   kv_screentour_Mic.cpp           the microphone wizard, the dialog shown without a
//                                   microphone, and the singer behind the tour's microphone
//   kv_screentour_Dialogs.cpp       the message box and the progress dialog
//   kv_screentour_Online.cpp        the online login and the teacher's screens
//   kv_screentour_CourseEditor.cpp  the course editor
//   kv_screentour_Plant.cpp         the planted mode: faults planted into a few of these states

#include "app/foMain.h"
#include "app/uProgramBlock.h"
#include "exercises/uExcList.h"
#include "foundation/uBasicDef.h"
#include "kernel/uKorKernel.h"
#include "kvScreenCheck_Plant.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class QWidget;
class TListBox;
class tExcBase;
class tExerciseContentsForm;
class tFakeCloudService;
class tHomeScreenFrame;
class tScreenCheck;
class tTrainingModeItem;

namespace kvScreenTour {

// A short name of a text for a picture's file name: lower case, words joined by "-".
QString Slug(const QString& aText);

// The faults the planted mode plants: the check's own, and with KV_TOUR_TEST_PLANT=1 one of the
// tour's (kv_screentour_Plant.cpp).
std::vector<kvScreenCheck::tPlant> TourPlants();

// ---------------------------------------------------------------------------------------------
// The microphone: a singer who sings prepared takes into a pipe that ALSA's default capture reads
//
// ALSA's file device reads its "infile" as fast as it is asked, so a plain file would be heard
// at many times its speed. A pipe read by the device is paced by whoever writes it: a thread here
// writes 4096 frames every 4096 / 44100 s, the take that is being sung or silence. Each write is
// one read of the device (PortAudio asks for whole periods of 4096 frames here), so no read ever
// finds half a period; and no more than two periods wait in the pipe, so what is sung is heard
// within a fifth of a second, also after the program did not listen for a while.
class tSinger
{
public:
  static constexpr int cRate = 44100;
  static constexpr int cChunkFrames = 4096;

  ~tSinger();

  // Loads the takes of aTakes and writes aHome/.asoundrc with the default capture reading a pipe
  // in aHome. False (and no device) when the takes or the pipe are missing.
  bool Open(const QString& aTakes, const QString& aHome);
  bool IsOpen() const { return fPipe >= 0; }
  // Takes the capture device away (the default device then records from nothing that opens) or
  // gives it back, as unplugging and plugging in a microphone would; the program notices when it
  // reads its device list again.
  bool SetCaptureDevice(bool aPresent);

  // Sings the tone aMidi for aMS milliseconds (from now on; what was being sung stops).
  void SingTone(int aMidi, int aMS) { SingNotes({{aMidi, aMS}}); }
  // Sings notes one after the other: a tone (MIDI number) or a rest (-1) for a number of
  // milliseconds each. A sung note ends 40 ms before its time with a short fade, as a singer
  // breathes between notes.
  void SingNotes(const std::vector<std::pair<int, int>>& aNotes);
  // Silence from now on, and nothing of the past waits in the pipe.
  void Hush();

private:
  void Loop();
  bool WriteConfig(bool aCapture);

  QString fHome;
  QString fPipePath;
  std::array<std::vector<int16_t>, 49> fTakes;
  int fPipe = -1;
  mutable std::mutex fLock;
  std::condition_variable fWake;
  std::deque<int16_t> fQueue;
  bool fStop = false;
  std::thread fThread;
};

// Counts the events the application delivers: a turn of the event loop that delivered none found
// nothing to do.
class tEventCounter : public QObject
{
public:
  int fCount = 0;
  bool eventFilter(QObject*, QEvent*) override
  {
    ++fCount;
    return false;
  }
};

class tTour
{
public:
  tTour(tProgramBlock& aBlock, QString aOutDir, tSinger& aSinger, bool aCheck, const QString& aAllowList);
  ~tTour();

  void Run();
  int Missed() const { return fMissed; }
  // The findings of the screen check (0 without --check).
  int FindingCount() const;
  // The planted mode instead of the tour (kv_screentour_Plant.cpp): the faults of aRule only
  // when it is not empty, planted into the states aStates only (as the summary names them) when
  // it is not empty. Call before Run.
  void SetUpPlants(const QString& aRule, const QStringList& aStates);
  // Prints how many planted faults each rule reported, and which were not reported or not taken
  // back; returns how many of these failures there were.
  int PlantSummary();

private:
  // ---- Helpers ----
  tMainForm* Form() const { return fBlock.MainForm(); }
  tHomeScreenFrame* Home() const { return Form() ? Form()->HomeScreen() : nullptr; }
  tExerciseContentsForm* Screen() const { return Form() ? Form()->ExerciseScreen() : nullptr; }
  static tExcBase* Selected()
  {
    return KorKernel && KorKernel->Exercises() ? KorKernel->Exercises()->Selected() : nullptr;
  }
  // A line of the list, with the seconds since the tour began; written at once (a tour that is
  // stopped keeps its list).
  void Note(const QString& aText)
  {
    const QString line = QStringLiteral("%1  %2").arg(fClock.elapsed() / 1000.0, 6, 'f', 1).arg(aText);
    fLastNoteMS = fClock.elapsed();
    QFile list(QDir(fOutDir).filePath(QStringLiteral("tour.txt")));
    if (list.open(QIODevice::WriteOnly | QIODevice::Append))
      list.write(line.toUtf8() + '\n');
  }
  // Runs the event loop until the program is idle: posted events and repaints done, no animation
  // running, no delayed call or blinking due soon, no online request under way. A state that
  // never comes to rest is left after cSettleTimeoutMS, and the list says why.
  static constexpr int cSettleTimeoutMS = 6000;
  void Settle();
  // Why the program is not at rest (empty: it is).
  QString Busy() const;
  // The screen check of the state just pictured.
  void Check(const QString& aState);
  bool WaitFor(const std::function<bool()>& aCondition, const QString& aWhat, int aTimeoutMS = 10000);
  // Writes the picture of aWindow (the main window when nullptr) as the next state.
  void Shot(const QString& aState, QWidget* aWindow = nullptr);
  // A dialog window of the platform that came up unasked (a message box): pictured with the
  // main window around it and closed, so that the tour goes on. Runs from its own timer.
  void WatchDialogs();
  // A state that was not reached keeps its number; the list says so.
  void Miss(const QString& aState, const QString& aWhy);
  static void Click(QWidget* aWidget, QPoint aAt = QPoint(-1, -1));
  static void ClickRow(TListBox* aList, int aRow);
  // Runs aInside from the event loop of a modal window that aOpen opens (aOpen returns when the
  // window has closed).
  static void WithModal(const std::function<void()>& aOpen, const std::function<void()>& aInside);
  // Back to the home screen's training-mode page from wherever the tour is.
  void GoHome();
  int ModeEntry(const std::function<bool(tTrainingModeItem*)>& aWhich) const;
  bool OpenMode(int aEntry);

  // ---- The parts of the tour ----
  void HomePages();
  void CourseLesson();
  void ExerciseKinds();
  void ExerciseKind(int aSection, int aTile, tExerciseID aID, const QString& aSlug);
  bool AskQuestion(const QString& aSlug, bool aShot);
  bool Answer(bool aRight, const QString& aSlug);
  // Presses the Start (or Try again) button of a recording exercise, where it has an enabled one.
  void StartRecording();
  // The answer of a real-time rhythm exercise, clapped on the clap pad in time (right) or off it.
  bool ClapAnswer(bool aRight);
  // Whether the exercise hears its answers from the microphone as sung tones.
  static bool Sung(tExcBase* aExercise);
  // The sung answer: the question's tone or melody (right), or each tone a whole tone higher
  // (wrong), sung in time where the exercise records in time.
  bool SungAnswer(bool aRight);
  // A dictation's answer entered as a user enters one: a melody's tones clicked on the piano
  // (right), or every second one a whole tone higher (wrong); a rhythm's beats clicked on the
  // percussion line with the toolbar's note value (wrong only). False when nothing could be
  // entered.
  bool EnterDictationAnswer(bool aRight);
  // The changed notes of a rhythm error detection, marked by clicks on the staff (right) or not.
  void MarkChangedNotes(bool aRight);
  void Preferences();
  void Results();
  void MusicLibrary(const QString& aPrefix);
  void MicWizard();
  // The dialog shown when no microphone is found, with the tour's capture device taken away.
  void NoMicrophone();
  void Dialogs();
  void Login();
  void TeacherScreens();
  void CourseEditor();

  // ---- The planted mode ----
  // The parts that lead to the states the faults are planted into, as far as they are wanted.
  void RunPlanted();
  // Whether a state still to plant into is one of aPatterns (a pattern ending in "-" stands for
  // any state that begins with it).
  bool PlantStateWanted(const QStringList& aPatterns) const;
  // Whether aState is one the faults are planted into (each once).
  bool PlantTarget(const QString& aState);
  // Plants each fault into aWindow's state in turn and checks that it is reported and taken back.
  void PlantInto(const QString& aState, QWidget* aWindow);
  struct tPlantRecord
  {
    QStringList Placed;
    QStringList Reported;
    QStringList NotUndone;
  };
  bool fPlant = false;
  std::vector<kvScreenCheck::tPlant> fPlants;
  std::vector<tPlantRecord> fPlantRecords;
  QStringList fPlantStates;

  tProgramBlock& fBlock;
  QString fOutDir;
  int fNumber = 0;
  int fMissed = 0;
  QElapsedTimer fClock;
  qint64 fLastNoteMS = 0;
  QTimer fDialogWatch;
  std::unique_ptr<tFakeCloudService> fService;
  tSinger& fSinger;
  std::unique_ptr<tScreenCheck> fCheck;
  int fScale = 1;
  tEventCounter fEvents;
};

}  // namespace kvScreenTour
