/*
 * Logs an internal consistency report as a Qt warning, tagged "_WARNINTERNAL_".
 */
#include "theory/uTheoryWarn.h"

#include <QtGlobal>

void WarnInternal(const QString& aDetail)
{
  qWarning("%s", qPrintable(QStringLiteral("_WARNINTERNAL_") + aDetail));
}
