#pragma once
// Stand-ins of the answer-input tests: instruments of any type that record the manager's
// broadcasts, an exercise that records the manager's reports, and a drag-tone manager whose drag
// reactions are recorded.

#include "input/uMngr.h"

#include <functional>
#include <vector>

// An instrument that records what its manager sends it; fOnEvent runs after recording.
template <class Base>
class tRecordingInstrument : public Base
{
public:
  struct tReceived
  {
    QObject* Sender;
    tInstEvent Event;
    tInstData Data;
  };
  explicit tRecordingInstrument(tInstrumentType aType) : Base(aType) {}

  // A stand-in covers every tone.
  int GetLowestTone() const override { return 0; }
  int GetHighestTone() const override { return 127; }

  void ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData) override
  {
    fReceived.push_back({aSender, aEvent, aData});
    Base::ProcessManagerEvent(aSender, aEvent, aData);
    if (fOnEvent)
      fOnEvent(aEvent, aData);
  }
  std::vector<tInstEvent> Events() const
  {
    std::vector<tInstEvent> events;
    for (const auto& r : fReceived)
      events.push_back(r.Event);
    return events;
  }

  std::vector<tReceived> fReceived;
  std::function<void(tInstEvent, tInstData)> fOnEvent;
};
using tFakeInst = tRecordingInstrument<tInstBase>;
using tFakeLimitedInst = tRecordingInstrument<tInstLimited>;

class tRecordingExercise
{
public:
  struct tReport
  {
    QObject* Sender;
    tManagerEvent Event;
    tInstData Data;
    int Integer;
  };
  tExerciseProc Proc()
  {
    return [this](QObject* aSender, tManagerEvent aEvent, tInstData aData, int aInteger) {
      fReports.push_back({aSender, aEvent, aData, aInteger});
    };
  }
  std::vector<tManagerEvent> Events() const
  {
    std::vector<tManagerEvent> events;
    for (const auto& r : fReports)
      events.push_back(r.Event);
    return events;
  }
  std::vector<tReport> fReports;
};

// The handlers of the base manager, recorded by name.
class tRecordingMngr : public tMngrBase
{
public:
  std::vector<QString> fCalls;
  void DoInstrumentMouseDown(tInstBase* aSender, tNote*, bool aIsTonePlay) override
  {
    fCalls.push_back("MouseDown:" + tInstBase::GetDebugInfo(aSender) + (aIsTonePlay ? ":play" : ""));
  }
  void DoInstrumentMouseUp(tInstBase* aSender, tNote* aNote, bool aIsToneStop) override
  {
    fCalls.push_back("MouseUp:" + tInstBase::GetDebugInfo(aSender) + (aNote ? ":note" : ":nil") +
                     (aIsToneStop ? ":stop" : ""));
  }
  void DoInstrumentToneEnter(tInstBase* aSender, tNote*) override
  {
    fCalls.push_back("ToneEnter:" + tInstBase::GetDebugInfo(aSender));
  }
  void DoInstrumentStaffCursorUpdate(tInstBase*, const tInputCursorInfo& aInfo) override
  {
    fCalls.push_back(QStringLiteral("Cursor:%1").arg(aInfo.InputCursor.Index));
  }
  void DoInstrumentMidiNoteOn(tInstBase*, const tMidiInputInfo& aInfo) override
  {
    fCalls.push_back(QStringLiteral("MidiOn:%1").arg(aInfo.Note->GetTone()));
  }
  void DoInstrumentMouseMoveOnNote(tInstBase*, tNote* aNote) override
  {
    fCalls.push_back(QStringLiteral("Move:") + (aNote ? "note" : "nil"));
  }
  void PlayMultipleChoiceOption(tMultipleChoiceOption* aOption) override
  {
    fCalls.push_back(QStringLiteral("PlayOption:%1").arg(aOption->OptionID()));
  }
};

// A drag-tone manager that records the drag states it is asked to take (and takes them).
class tTestDragTone : public tMngrDragTone
{
public:
  std::vector<tDragState> fStates;
  void SetDragState(tDragState aState) override
  {
    fStates.push_back(aState);
    fDragState = aState;
  }
  // A state set directly, as a descendant's press would.
  void ForceState(tDragState aState) { fDragState = aState; }
};
