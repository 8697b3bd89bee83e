// Messages from a MIDI keyboard played into the answer: the MIDI input instrument on a real
// (untimed-cursor) manager with a small chord answer, in every MIDI mode.
// Input: a mode byte (bits 0..2: the manager's MIDI mode, mmNone to mmRhythm; bit 3: one-note
// input), then bytes taken three at a time as status, first and second data byte (at most 4096
// messages). Per message the held notes are updated first, as the kernel does.
// Checks: the held notes stay sorted; the hover tone is none or a key the input named, and none
// whenever no key is held.
#include "kvFuzzSupport.h"

#include "input/uInstExternal.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "sound/uMidi.h"
#include "theory/uTimeSignature.h"
#include "theory/uToneLibrary.h"

#include <bitset>
#include <memory>

namespace {

// The untimed-cursor manager, put into the MIDI mode the input asks for.
class tFuzzMngr : public tMngrUntimedCursor
{
public:
  void SetMidiMode(tMidiMode aMode) { fMidiMode = aMode; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  SetScreenScale(1.0);
  gToneLibrary = std::make_unique<tToneLibrary>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize < 1 || aSize > 1 + 3 * 4096)
    return 0;
  const int modeOrd = aData[0] & 0x07;
  if (modeOrd >= EnumCount<tMidiMode>())
    return 0;

  tSystem system;
  system.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceListEdit voices(false);
  voices.TimeSignature().SetIndex(tTimeSignatureIndex::tsNoTime);
  auto* answer = new tVoiceEdit(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
  answer->SetSystem(&system);
  answer->SetNewNotationInputMode(true);
  voices.Add(answer);
  voices.SetSelectedVoiceIndex(0);

  tFuzzMngr manager;
  manager.SetMidiMode(EnumFromOrd<tMidiMode>(modeOrd));
  manager.SetVoiceList(&voices);
  manager.SetReadOnly(false);

  tMidiInList held;
  tInstMidiInput keyboard;
  keyboard.SetMidiInput(&held);
  keyboard.SetOneNoteInput((aData[0] & 0x08) != 0);
  keyboard.SetInstrumentManager(&manager);

  std::bitset<128> named;
  auto play = [&](uint32_t aMessage) {
    const uint32_t status = aMessage & 0xF0;
    const auto note = uint8_t((aMessage >> 8) & 0x7F);
    if (status == 0x90 || status == 0x80)
      named.set(note);
    if (status == 0x90 && (aMessage & 0x7F0000) != 0)
      held.AddNotesOn(note);
    else if (status == 0x80 || status == 0x90)
      held.RemoveNotesOn(note);
    keyboard.MidiInData(aMessage);

    FuzzCheck(held.MidiNotesOnCount >= 0 && held.MidiNotesOnCount <= 128);
    for (int n = 1; n < held.MidiNotesOnCount; ++n)
      FuzzCheck(held.MidiNotesOn[size_t(n - 1)] <= held.MidiNotesOn[size_t(n)]);
    const int hover = keyboard.GetHoverMidiTone();
    FuzzCheck(hover == -1 || (hover >= 0 && hover < 128 && named.test(size_t(hover))));
    if (held.MidiNotesOnCount == 0)
      FuzzCheck(hover == -1);
  };
  for (size_t i = 1; i + 3 <= aSize; i += 3)
    play(uint32_t(aData[i]) | uint32_t(aData[i + 1]) << 8 | uint32_t(aData[i + 2]) << 16);
  // The player lets go of every key before the answer ends (a press still running when the
  // manager goes would leave its dragged tone in the answer).
  while (held.MidiNotesOnCount > 0)
    play(0x80u | uint32_t(held.MidiNotesOn[0]) << 8);
  keyboard.SetInstrumentManager(nullptr);
  manager.SetVoiceList(nullptr);
  return 0;
}
