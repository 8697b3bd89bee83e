/*
 * Selects the analysis parameters for the shared sample rate and scales recording samples to
 * floats.
 */
#include "sound/uAudioDef_Params.h"

#include "sound/uAudioDef.h"

int GetSampleRateIndex()
{
  // Any rate other than 48000 Hz falls back to row 0.
  return tAudioDef::SampleRate() == 48000 ? 1 : 0;
}

const tSampleRateParameters& GetSampleRateParameters()
{
  return cSampleRateParameters[static_cast<size_t>(GetSampleRateIndex())];
}

tFloatBuffer RecBufToFloatBuf(const tRecBuf& aRecBuf)
{
  tFloatBuffer result(aRecBuf.size());
  for (size_t i = 0; i < aRecBuf.size(); ++i)
    result[i] = static_cast<float>(aRecBuf[i]) / 32768.0f;
  return result;
}
