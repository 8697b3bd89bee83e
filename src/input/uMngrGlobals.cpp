/*
 * Converts a manager's audio mode to the microphone input's processing type, and keeps the update
 * counter from going below zero.
 */
#include "input/uMngrGlobals.h"

#include "foundation/uOSDialogs.h"

tAudioProcessingType AudioProcessingModeToType(tAudioProcessingMode aMode)
{
  switch (aMode) {
    case tAudioProcessingMode::apmNone: return tAudioProcessingType::aptNone;
    case tAudioProcessingMode::apmClaps: return tAudioProcessingType::aptClaps;
    case tAudioProcessingMode::apmPitchRealTime: return tAudioProcessingType::aptPitchRealTime;
    case tAudioProcessingMode::apmPitchSlow: return tAudioProcessingType::aptPitchSlow;
  }
  // Reached only for a value outside the four named modes, which then maps to no processing.
  return tAudioProcessingType::aptNone;
}

void tMngrBaseGlobal::EndUpdate()
{
  if (!IsInUpdate()) {
    kvWarnInternal(QStringLiteral("tMngrBaseGlobal.EndUpdate"));
    return;
  }
  --fBeginUpdateCount;
}
