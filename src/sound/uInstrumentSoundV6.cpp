/*
 * Reports whether a stored instrument sound uses the drum-kit bank.
 */
#include "sound/uInstrumentSoundV6.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

bool tInstrumentSoundV6::IsPercussive() const
{
  if (Channel == 9 && Bank != 128)
    kvWarnInternal(OSFormat("tInstrumentSoundV6.IsPercussive: Channel:%d Bank:%d", {int(Channel), int(Bank)}));
  return Bank == 128;
}
