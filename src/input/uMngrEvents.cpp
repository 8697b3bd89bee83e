/*
 * Maps each instrument event to its diagnostic name through a table indexed by the event's
 * ordinal.
 */
#include "input/uMngrEvents.h"

QString InstEventName(tInstEvent aEvent)
{
  static const char* const cNames[] = {
    "ToneEnter", "ToneLeave", "MouseDown", "MouseUp", "MouseMoveOnNote", "SelectedVoiceChanged",
    "StaffCursorUpdate", "ChordQualityUpdate", "PitchData", "NoteValueChange", "InstrumentEnter",
    "InstrumentLeave", "TonePlay", "ToneStop", "MultipleChoiceClickPrimary", "MultipleChoiceClickSecondary",
    "MidiNoteOn", "MidiNoteOff", "MouseDownOnNote", "CursorAccidentalChanged", "SoloSelectedVoiceChanged",
    "StopPlaybackAnswer", "SetPlayCursorPosition", "PlayLeadIn", "PlaySelected", "CompleteRefresh",
    "SelectedAdd", "SelectedDel", "EvaluationAnimation", "BarPlayingUpdated", "MultipleChoiceListChange",
    "ChordQualityListChange", "ToneRangeChanged", "NoteToolbarChanged", "KeyboardShortcut", "ExerciseAssigned",
    "ClapDown", "ClapUp"};
  // Stops the build when the table and the enum differ in length; the names must also stay in enum
  // order, which this check cannot see.
  static_assert(int(std::size(cNames)) == EnumCount<tInstEvent>());
  return QLatin1String(cNames[Ord(aEvent)]);
}
