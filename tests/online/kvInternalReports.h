#pragma once
// The internal exception reports made while it lives (they are not shown; they reach analytics),
// each as "location | detail".

#include "support/kvRecordingAnalytics.h"

#include <QString>
#include <QStringList>

class tInternalReports
{
public:
  QStringList Texts() const
  {
    QStringList texts;
    for (const auto& event : fAnalytics.Events())
      if (event.State == tAppStateChanged::ascMessageExceptionInternal) {
        const auto& message = event.Info.Message;
        const QString where = message.Func.isEmpty()   ? message.Text
                              : message.Text.isEmpty() ? message.Func
                                                       : message.Func + QStringLiteral(": ") + message.Text;
        texts << where + QStringLiteral(" | ") + message.Hint;
      }
    return texts;
  }

private:
  tRecordingAnalytics fAnalytics;
};
