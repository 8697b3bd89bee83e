// The developer-settings file: the whole input is the file.
#include "kvFuzzSupport.h"

#include "foundation/uDeveloperSettings.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  // Creates the settings file's folder once, so that each run's FuzzWriteFile can write the input
  // to tDeveloperSettings::FilePath().
  QDir().mkpath(QFileInfo(tDeveloperSettings::FilePath()).absolutePath());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  // The input bytes become the very file the settings object reads, and a run whose file cannot be
  // written is skipped.
  if (!FuzzWriteFile(tDeveloperSettings::FilePath(), FuzzBytes(aData, aSize)))
    return 0;
  tDeveloperSettings settings;
  settings.InitValues(false);
  // Reads the same file with the second flag set and then cleared, so one input runs through both
  // paths.
  settings.ReadFile(false, true);
  settings.ReadFile(false, false);
  (void)settings.IsModified();
  return 0;
}
