#pragma once
// Qt event handlers of the kit run their work through KitGuarded: an exception never escapes into
// Qt's event loop; it is reported (kind omtException) with the handler's name.

#include "foundation/uOSDialogs.h"

#include <QString>

#include <exception>

template <class F>
void KitGuarded(const char* aWhere, F&& aHandler)
{
  try {
    aHandler();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QString::fromLatin1(aWhere), e);
  }
}
