#include "sound/uAudioDef.h"

#include "foundation/uDeveloperSettings.h"

#include <atomic>

namespace {
// The rate follows from the one switch, so a reader on another thread never sees the two disagree.
std::atomic<bool> gUseSamplerate48000{false};

class tAudioDefSwitches final : public tDeveloperAudioSwitches
{
public:
  bool UseSamplerate48000() const override { return tAudioDef::UseSamplerate48000(); }
  void SetUseSamplerate48000(bool aValue) override { tAudioDef::SetUseSamplerate48000(aValue); }
  bool UseLowLatencyInput() const override { return tAudioDef::fUseLowLatencyInput; }
  void SetUseLowLatencyInput(bool aValue) override { tAudioDef::fUseLowLatencyInput = aValue; }
};
}  // namespace

void tAudioDef::SetUseSamplerate48000(bool aValue)
{
  gUseSamplerate48000 = aValue;
}

bool tAudioDef::UseSamplerate48000()
{
  return gUseSamplerate48000;
}

int tAudioDef::SampleRate()
{
  return gUseSamplerate48000 ? 48000 : 44100;
}

void InstallAudioDefDeveloperSwitches()
{
  static tAudioDefSwitches switches;
  SetDeveloperAudioSwitches(&switches);
}
