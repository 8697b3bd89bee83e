#pragma once
// The vocabulary in which answer instruments, their manager and the registered exercise talk.
//
// tInstEvent: events 0 to 24 are posted by an instrument to its manager (some of them also travel
// back from the manager to every instrument); events 25 to 37 are only sent by the manager to
// its instruments. tManagerEvent: what a manager reports to its exercise through one callback.
//
// Payloads travel as tInstData, a variant of non-owning pointers, so that a receiver can tell
// every kind of payload apart and a wrong kind from none. The poster creates the payload, posts,
// and frees it after the post returns; receivers never keep it. Everything runs on the main
// thread and synchronously: a post returns after the whole dispatch.

#include "foundation/uEnum.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <variant>

class QObject;
class tAccidental;
class tHandledKeyboardShortCut;
class tInstMsgData;
class tListOfPitch;
class tMultipleChoiceOption;
class tNote;

enum class tInstEvent : uint8_t {
  ieToneEnter,
  ieToneLeave,
  ieMouseDown,
  ieMouseUp,
  ieMouseMoveOnNote,
  ieSelectedVoiceChanged,
  ieStaffCursorUpdate,
  ieChordQualityUpdate,
  iePitchData,
  ieNoteValueChange,
  ieInstrumentEnter,
  ieInstrumentLeave,
  ieTonePlay,
  ieToneStop,
  ieMultipleChoiceClickPrimary,
  ieMultipleChoiceClickSecondary,
  ieMidiNoteOn,
  ieMidiNoteOff,
  ieMouseDownOnNote,
  ieCursorAccidentalChanged,
  ieSoloSelectedVoiceChanged,
  ieStopPlaybackAnswer,
  ieSetPlayCursorPosition,
  iePlayLeadIn,
  iePlaySelected,
  ieCompleteRefresh,
  ieSelectedAdd,
  ieSelectedDel,
  ieEvaluationAnimation,
  ieBarPlayingUpdated,
  ieMultipleChoiceListChange,
  ieChordQualityListChange,
  ieToneRangeChanged,
  ieNoteToolbarChanged,
  ieKeyboardShortcut,
  ieExerciseAssigned,
  ieClapDown,
  ieClapUp
};
KV_ENUM_LAST(tInstEvent, ieClapUp)
using tInstEventSet = tSet<tInstEvent>;

// The diagnostic name: the value name without "ie" ("ToneEnter", ..., "ClapUp").
QString InstEventName(tInstEvent aEvent);

enum class tManagerEvent : uint8_t {
  meManagerUnregister,
  meVoiceChanged,
  meVoiceCleared,  // declared; no manager sends it
  meChordQualityChange,
  meRequestEvaluate,
  meDragStart,
  meDragStop,
  meClapDown,
  meClapUp,  // declared; no manager sends it
  meFirstPitchAudio,
  meFirstPitchMidi,
  meAudioPlaybackEnd,
  meUserIsActive,
  meSoloSelectedVoiceChanged,
  meStopPlaybackAnswer,
  mePlayLeadIn
};
KV_ENUM_LAST(tManagerEvent, mePlayLeadIn)

// The payload of an instrument or manager event: none, or one borrowed object of a known kind.
using tInstData = std::variant<std::monostate, tNote*, tInstMsgData*, tListOfPitch*, tMultipleChoiceOption*,
                               tAccidental*, tHandledKeyboardShortCut*>;

// True when the payload is absent.
inline bool IsNoData(const tInstData& aData)
{
  return std::holds_alternative<std::monostate>(aData);
}
// The payload as a note; nullptr for none and for another kind.
inline tNote* DataNote(const tInstData& aData)
{
  const auto* note = std::get_if<tNote*>(&aData);
  return note ? *note : nullptr;
}

// The exercise's callback: the manager as sender, the event, a payload (the clicked option of
// meRequestEvaluate, the lead-in payload of mePlayLeadIn) and an integer (time stamps in ms).
using tExerciseProc =
    std::function<void(QObject* aSender, tManagerEvent aEvent, tInstData aDataObject, int aDataInteger)>;
