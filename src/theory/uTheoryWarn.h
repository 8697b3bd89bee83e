#pragma once
// Internal consistency reports of the music-theory units: "_WARNINTERNAL_" followed by the class
// and method name, ": " and the detail. They are logged and the operation goes on.

#include <QString>

void WarnInternal(const QString& aDetail);
