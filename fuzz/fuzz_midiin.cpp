// Messages from a MIDI keyboard: the input filter, the packed-message helper, the held-note
// and controller bookkeeping that the receiver keeps, and the kernel's remote control (the
// received-message word and its match against the user's seven stored remote messages).
// Input: any bytes, taken three at a time as status, first and second data byte (at most 4096
// messages: far more than a keyboard sends between two checks); the first 28 bytes are also
// the seven stored remote-message words (little-endian; zero where the input is shorter).
#include "kvFuzzSupport.h"

#include "kernel/uKorKernel.h"
#include "sound/uMidi.h"

#include <cstdlib>

namespace {

// The received word carries channel and data bytes; a match is the first enabled stored word of
// the same kind and number on the same or any channel.
void CheckRemote(const std::array<tMidiInRemoteMessage, 10>& aStored, tMidiData aMessage, bool aHasTurnedCtrlOn)
{
  const tMidiInRemoteMessage received = tKorKernel::ConvertMidiIn(aMessage, aHasTurnedCtrlOn);
  if ((received.Data & 0x0F) != (aMessage & 0x0F) || ((received.Data >> 16) & 0xFF) != ((aMessage >> 8) & 0xFF) ||
      (received.Data >> 24) != ((aMessage >> 16) & 0xFF) || (received.Data & 0xF0) != 0)
    std::abort();
  // Program changes are pressed and released at once; everything else is one of the two.
  const bool pressed = received.GetIsOn();
  const bool released = received.GetIsOff();
  if ((aMessage & 0xF0) == 0xC0 ? !(pressed && released) : pressed == released)
    std::abort();
  tMidiInRemoteMessageType type = tMidiInRemoteMessageType::mrtInsertTone;
  tMidiInRemoteMessage matched;
  const bool found = tKorKernel::MatchRemoteMessage(aStored, aMessage, aHasTurnedCtrlOn, type, matched);
  if (matched.Data != received.Data)
    std::abort();
  int first = -1;
  for (int t = 0; t <= Ord(tMidiInRemoteMessageType::mrtInsertTone) && first < 0; ++t) {
    const tMidiInRemoteMessage& s = aStored[size_t(t)];
    if (s.GetEnabled() && ((s.Data ^ received.Data) & 0xFFF000) == 0 &&
        (s.GetAllChannels() || s.GetChannel() == received.GetChannel()))
      first = t;
  }
  if (found != (first >= 0) || (found ? Ord(type) != first : type != tMidiInRemoteMessageType::mrtNewQuestion))
    std::abort();
}

}  // namespace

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
  std::array<tMidiInRemoteMessage, 10> stored{};
  for (size_t i = 0; i < 28 && i < aSize; ++i)
    stored[i / 4].Data |= uint32_t(aData[i]) << (8 * (i % 4));
  for (size_t i = 0; i + 3 <= aSize; i += 3) {
    tMidiData message = tMidiData(aData[i]) | tMidiData(aData[i + 1]) << 8 | tMidiData(aData[i + 2]) << 16;
    if (!MidiInAccepts(message))
      continue;
    // As the input list hands it on: a note-on with velocity 0 is a note-off.
    if ((message & 0xF0) == 0x90 && (message & 0xFF0000) == 0)
      tMidiDataHelper::SetDataType(message, tMidiDataType::mtNoteOff);
    bool hasTurnedCtrlOn = false;
    const QString text = tMidiDataHelper::DebugStr(message);
    if (!text.startsWith(QStringLiteral("CH ")))
      std::abort();
    switch (tMidiDataHelper::GetDataType(message)) {
      case tMidiDataType::mtNoteOn: list.AddNotesOn(uint8_t(tMidiDataHelper::GetNote(message))); break;
      case tMidiDataType::mtNoteOff: list.RemoveNotesOn(uint8_t(tMidiDataHelper::GetNote(message))); break;
      case tMidiDataType::mtControlChange:
        hasTurnedCtrlOn = list.SetMidiCtrlsOn(uint8_t(tMidiDataHelper::GetController(message)),
                                              uint8_t(tMidiDataHelper::GetControllerValue(message)));
        break;
      case tMidiDataType::mtProgramChange: tMidiDataHelper::GetProgram(message); break;
      case tMidiDataType::mtOther: std::abort();  // the filter let through what it must not
    }
    CheckRemote(stored, message, hasTurnedCtrlOn);
    if (list.MidiNotesOnCount < 0 || list.MidiNotesOnCount > 128)
      std::abort();
    for (int n = 1; n < list.MidiNotesOnCount; ++n)
      if (list.MidiNotesOn[size_t(n - 1)] > list.MidiNotesOn[size_t(n)])
        std::abort();
  }
  return 0;
}
