/*
 * Records each URL and program request in public lists, answering from fSucceed and fInstalled;
 * the destructor installs no launcher rather than restoring an earlier one.
 */
#include "support/kvRecordingLauncher.h"

#include <QUrl>

tRecordingLauncher::tRecordingLauncher()
{
  SetShellLauncher(this);
}

tRecordingLauncher::~tRecordingLauncher()
{
  SetShellLauncher(nullptr);
}

bool tRecordingLauncher::OpenUrl(const QUrl& aUrl)
{
  fUrls.append(aUrl.toString(QUrl::FullyEncoded));
  return fSucceed;
}

bool tRecordingLauncher::IsProgramInstalled(const QString& aProgram)
{
  return fInstalled.contains(aProgram);
}

bool tRecordingLauncher::StartProgram(const QString& aProgram, const QStringList& aArguments)
{
  QStringList parts{aProgram};
  parts += aArguments;
  fPrograms.append(parts.join(QLatin1Char(' ')));
  return fSucceed;
}
