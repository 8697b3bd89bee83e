#include "sound/uAudioDef.h"

#include "foundation/uDeveloperSettings.h"

namespace {
bool gUseSamplerate48000 = false;
int gSampleRate = 44100;

class tAudioDefSwitches final : public tDeveloperAudioSwitches
{
public:
  bool UseSamplerate48000() const override { return tAudioDef::UseSamplerate48000(); }
  void SetUseSamplerate48000(bool aValue) override { tAudioDef::SetUseSamplerate48000(aValue); }
  bool UseLowLatencyInput() const override { return tAudioDef::fUseLowLatencyInput; }
  void SetUseLowLatencyInput(bool aValue) override { tAudioDef::fUseLowLatencyInput = aValue; }
};
}  // namespace

bool tAudioDef::fUseLowLatencyInput = false;

void tAudioDef::SetUseSamplerate48000(bool aValue)
{
  gUseSamplerate48000 = aValue;
  gSampleRate = aValue ? 48000 : 44100;
}

bool tAudioDef::UseSamplerate48000()
{
  return gUseSamplerate48000;
}

int tAudioDef::SampleRate()
{
  return gSampleRate;
}

void InstallAudioDefDeveloperSwitches()
{
  static tAudioDefSwitches switches;
  SetDeveloperAudioSwitches(&switches);
}
