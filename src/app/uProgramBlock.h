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
  tKorKernel* Kernel() const { return fKernel.get(); }

private:
  void Step(const char* aName);
  void InitUnits();
  void FinaliseUnits();
  bool ProjectfileBeforeCreate();
  void CreateExerciseScreen();
  void RunMessageLoop();
  void Shutdown();

  int& fArgc;
  char** fArgv;
  std::unique_ptr<QApplication> fOwnApplication;
  std::unique_ptr<tKorKernel> fKernel;
  std::unique_ptr<tMainForm> fMainWindow;
  int fExitCode = 0;
};

// Asks the application to end before its event loop runs (no user could be logged in); the
// program block then skips the loop.
void ApplicationTerminate();
bool ApplicationTerminated();

// main(): runs a program block; an error that escapes it is shown and ends the process.
int RunProgram(int& argc, char** argv);
