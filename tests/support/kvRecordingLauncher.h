#pragma once
// A desktop launcher that records what the program asks it to open or start, installed for its
// lifetime.

#include "foundation/uOSCommon_OS.h"

#include <QStringList>

class tRecordingLauncher : public tShellLauncher
{
public:
  tRecordingLauncher();
  ~tRecordingLauncher() override;
  tRecordingLauncher(const tRecordingLauncher&) = delete;
  tRecordingLauncher& operator=(const tRecordingLauncher&) = delete;

  bool OpenUrl(const QUrl& aUrl) override;
  bool IsProgramInstalled(const QString& aProgram) override;
  bool StartProgram(const QString& aProgram, const QStringList& aArguments) override;

  // The URLs opened, fully encoded.
  QStringList fUrls;
  // The programs started, each with its arguments separated by spaces.
  QStringList fPrograms;
  // The programs that count as installed.
  QStringList fInstalled;
  // What OpenUrl and StartProgram answer.
  bool fSucceed = true;
};
