#pragma once
// Collects the internal consistency reports ("_WARNINTERNAL_...") made while it lives: they
// reach analytics as events whose message is the class and method, ": " and the detail.

#include "support/kvRecordingAnalytics.h"

#include <QString>
#include <QStringList>

class tWarnCatcher
{
public:
  // Every report as "tClass.Method: detail", oldest first.
  QStringList Messages() const
  {
    QStringList result;
    for (const auto& event : fAnalytics.Events())
      if (event.State == tAppStateChanged::ascMessageAssertWarningInternal)
        result << event.Info.Message.Func + QStringLiteral(": ") + event.Info.Message.Text;
    return result;
  }
  bool Contains(const QString& aPart) const
  {
    for (const QString& m : Messages())
      if (m.contains(aPart))
        return true;
    return false;
  }
  int Count() const { return int(Messages().size()); }
  void Clear() { fAnalytics.Clear(); }

private:
  tRecordingAnalytics fAnalytics;
};
