// Messages from a MIDI keyboard: the input filter, the packed-message helper and the held-note
// and controller bookkeeping that the receiver keeps.
// Input: any bytes, taken three at a time as status, first and second data byte (at most 4096
// messages: far more than a keyboard sends between two checks).
#include "kvFuzzSupport.h"

#include "sound/uMidi.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize > 3 * 4096)
    return 0;
  tMidiInList list;
  for (size_t i = 0; i + 3 <= aSize; i += 3) {
    tMidiData message = tMidiData(aData[i]) | tMidiData(aData[i + 1]) << 8 | tMidiData(aData[i + 2]) << 16;
    if (!MidiInAccepts(message))
      continue;
    // As the input list hands it on: a note-on with velocity 0 is a note-off.
    if ((message & 0xF0) == 0x90 && (message & 0xFF0000) == 0)
      tMidiDataHelper::SetDataType(message, tMidiDataType::mtNoteOff);
    const QString text = tMidiDataHelper::DebugStr(message);
    if (!text.startsWith(QStringLiteral("CH ")))
      std::abort();
    switch (tMidiDataHelper::GetDataType(message)) {
      case tMidiDataType::mtNoteOn: list.AddNotesOn(uint8_t(tMidiDataHelper::GetNote(message))); break;
      case tMidiDataType::mtNoteOff: list.RemoveNotesOn(uint8_t(tMidiDataHelper::GetNote(message))); break;
      case tMidiDataType::mtControlChange:
        list.SetMidiCtrlsOn(uint8_t(tMidiDataHelper::GetController(message)),
                            uint8_t(tMidiDataHelper::GetControllerValue(message)));
        break;
      case tMidiDataType::mtProgramChange: tMidiDataHelper::GetProgram(message); break;
      case tMidiDataType::mtOther: std::abort();  // the filter let through what it must not
    }
    if (list.MidiNotesOnCount < 0 || list.MidiNotesOnCount > 128)
      std::abort();
    for (int n = 1; n < list.MidiNotesOnCount; ++n)
      if (list.MidiNotesOn[size_t(n - 1)] > list.MidiNotesOn[size_t(n)])
        std::abort();
  }
  return 0;
}
