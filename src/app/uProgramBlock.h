#pragma once
// The program block: brings the foundation, the developer settings, the application object, the
// process-wide services and the start-up forms into being in a fixed order, runs the event loop
// and takes everything down again.

#include <QString>

#include <functional>
#include <memory>

class QApplication;
class QMainWindow;
class tKorKernel;
class tMainForm;

class tProgramBlock
{
public:
  // argc must outlive the block (the application object keeps a reference to it).
  tProgramBlock(int& argc, char** argv);
  ~tProgramBlock();
  tProgramBlock(const tProgramBlock&) = delete;
  tProgramBlock& operator=(const tProgramBlock&) = delete;

  // Runs the start-up, the event loop until the main window closes, and the shutdown; the
  // result is the process's exit code. An existing application object is used as it is.
  int Run();

  // Called with the name of each step as it begins (diagnostics, tests).
  std::function<void(const QString& aStep)> fOnStep;

  // The main window while it exists.
  QMainWindow* MainWindow() const;
  tMainForm* MainForm() const { return fMainWindow.get(); }
  // The kernel while it exists (made by ProjectfileBeforeCreate, freed by ProjectfileAfterRun).
  tKorKernel* Kernel() const;

  // Reports the beginning of step aName through fOnStep (also the start-up procedures' steps and
  // the names of the objects the after-run step frees).
  void Step(const char* aName);

private:
  void InitUnits();
  void FinaliseUnits();
  void CreateExerciseScreen();
  void RunMessageLoop();
  void Shutdown();

  int& fArgc;
  char** fArgv;
  std::unique_ptr<QApplication> fOwnApplication;
  std::unique_ptr<tMainForm> fMainWindow;
  int fExitCode = 0;
};

// The start-up and shutdown procedures the program block, the exercise screen and the main
// window run. Each reports its own errors; start-up goes on after them.
//
// The process-wide services before any form exists, the kernel last (also when an earlier step
// raised: that error is reported once the kernel exists). Always 1.
int ProjectfileBeforeCreate();
// After the forms: the user settings, the language, the local users, the classes, the common
// file (and the data files' update on the first run of a new version), the standard courses,
// the client id, the results view model; then the automatic login and the after-login steps.
// Without a login user, or on an error of the login, the application terminates.
void ProjectFileAfterCreate();
// The main window's close, after the kernel's PrepareForShutdown: no more posted messages, the
// online client and the downloads stop, an active exercise pauses, the microphone closes and the
// MIDI player stops its thread. Runs once; a second call does nothing.
void PrepareGlobalsForShutdown();
// Frees the process-wide objects in their fixed order, each under the exception-context text
// "ProjectfileAfterRun: <variable>". An error while one is closed is reported ("ProjectfileAfterRun:
// failed ExceptionContext:%s") and the rest are still freed; the context is empty afterwards.
void ProjectfileAfterRun();

// Asks the application to end before its event loop runs (no user could be logged in); the
// program block then skips the loop.
void ApplicationTerminate();
bool ApplicationTerminated();

// main(): runs a program block; an error that escapes it is shown and ends the process.
int RunProgram(int& argc, char** argv);
