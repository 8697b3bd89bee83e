#pragma once
// The notices a test machine without sound devices and without network gives while the whole
// program starts (reported once per process, by whichever test starts the sound first). Tests
// that expect "no messages" from the program leave these out.

#include <QString>
#include <QStringList>

#include <algorithm>

inline bool IsMachineNotice(const QString& aReport)
{
  static const char* const cNotices[] = {
      // No ALSA sequencer: no MIDI ports are listed.
      "no ALSA sequencer",
      // No sound card: the synthesiser runs without an audio driver.
      "no audio driver could be started",
  };
  for (const char* notice : cNotices)
    if (aReport.contains(QLatin1String(notice)))
      return true;
  return false;
}

inline QStringList WithoutMachineNotices(QStringList aReports)
{
  aReports.erase(std::remove_if(aReports.begin(), aReports.end(), IsMachineNotice), aReports.end());
  return aReports;
}
