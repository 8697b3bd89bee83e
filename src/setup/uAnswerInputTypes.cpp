/*
 * Sets the five fields of a stored instrument sound and decides percussion by the bank alone; the
 * percussion channel without the percussion bank is reported as an internal warning.
 */
#include "setup/uAnswerInputTypes.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

void tInstrumentSoundV6::SetValues(uint16_t aChannel, uint16_t aInstrument, uint16_t aAttack, uint16_t aTone,
                                   uint16_t aBank)
{
  Channel = aChannel;
  Instrument = aInstrument;
  Attack = aAttack;
  Tone = aTone;
  Bank = aBank;
}

bool tInstrumentSoundV6::IsPercussive() const
{
  const bool percussive = Bank == cPercussionBank;
  if (!percussive && Channel == cPercussionChannel)
    kvWarnInternal(OSFormat("tInstrumentSoundV6.IsPercussive: channel 9 with bank %d", {int(Bank)}));
  return percussive;
}
