#pragma once
// Records what is reported while it lives (message boxes are recorded, never shown); Take()
// gives each report as "function: text | hint" and forgets them.

#include "support/kvRecordingAnalytics.h"
#include "support/kvRecordingDialogs.h"

#include <QString>
#include <QStringList>

class tReports
{
public:
  QStringList Take()
  {
    QStringList texts;
    for (const auto& event : fAnalytics.Events())
      texts.append(event.Info.Message.Func + ": " + event.Info.Message.Text + " | " + event.Info.Message.Hint);
    fAnalytics.Clear();
    return texts;
  }
  // The messages only (the application-state reports left out), as Take gives them.
  QStringList TakeMessages()
  {
    QStringList texts;
    for (const auto& event : fAnalytics.Events())
      if (event.Info.Id == tAppStateInfoId::asiMessage)
        texts.append(event.Info.Message.Func + ": " + event.Info.Message.Text + " | " + event.Info.Message.Hint);
    fAnalytics.Clear();
    return texts;
  }
  tRecordingDialogs fDialogs;

private:
  tRecordingAnalytics fAnalytics;
};
