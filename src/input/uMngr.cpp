/*
 * Routes events between answer instruments and the registered exercise. Instruments register into
 * fInstList; the staff and tone-ladder instruments and the current mouse-down locker are also kept
 * in their own fields, and all are dropped when the instrument's destroyed signal fires.
 * Instruments post events through PostInstEvent, which gates them with the mouse-down locker;
 * ProcessInstEvent then checks each payload against its event and calls the matching DoInstrument
 * handler. Mouse and voice events are then broadcast to every instrument, and exercise-level
 * events reach the exercise through its registered callback. Registering an exercise sets the
 * voice list, announces it to the instruments and refreshes them.
 */
#include "input/uMngr.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "sound/uMidiPlayer.h"
#include "theory/uNote_RealTime.h"

#include <algorithm>

namespace {

// "tMngrBase.ProcessInstEvent(aSenderPiano aEvent: MouseDown" (+ " aData:nil" without payload).
QString DispatchLocation(const tInstBase* aSender, tInstEvent aEvent, const tInstData& aData)
{
  // Built once per dispatch, it prefixes every warning and the exception message; warn closes it
  // with "): ".
  QString location = QStringLiteral("tMngrBase.ProcessInstEvent(aSender") + tInstBase::GetDebugInfo(aSender) +
                     QStringLiteral(" aEvent: ") + InstEventName(aEvent);
  if (IsNoData(aData))
    location += QStringLiteral(" aData:nil");
  return location;
}

// The payload as a structured record of one type; nullptr for none and for anything else.
tInstMsgData* DataMsg(const tInstData& aData)
{
  // get_if returns null when the variant holds another alternative, so a wrong payload type reads
  // as no message.
  const auto* msg = std::get_if<tInstMsgData*>(&aData);
  return msg ? *msg : nullptr;
}

template <class T>
T* DataAs(const tInstData& aData)
{
  const auto* p = std::get_if<T*>(&aData);
  return p ? *p : nullptr;
}

}  // namespace

tMngrBase::tMngrBase(QObject* aOwner)
    : tMngrBaseGlobal(aOwner), fMidiPlayer(gMidiPlayer),
      fMultipleChoiceEvaluateEvents(tInstEventSet()
                                        .Include(tInstEvent::ieMultipleChoiceClickPrimary)
                                        .Include(tInstEvent::ieMultipleChoiceClickSecondary))
{}

tMngrBase::~tMngrBase()
{
  // The exercise is told the manager is leaving. Then the destroyed connections are cut, so an
  // instrument destroyed later does not call back into this object.
  NotifyExercise(tManagerEvent::meManagerUnregister, {}, 0);
  for (const auto& connection : fDestroyedConnections)
    disconnect(connection);
}

// ---------------------------------------------------------------------------------------------
// Instruments

void tMngrBase::RegisterInstrument(QWidget* aInstrument)
{
  auto* instrument = dynamic_cast<tInstBase*>(aInstrument);
  kvAssert(instrument != nullptr, QStringLiteral("tMngrBase.RegisterInstrument: Instrument not tInstBase"));
  // There is no duplicate check, so registering twice lists the instrument twice. The destroyed
  // handler removes every entry.
  fInstList.push_back(instrument);
  fDestroyedConnections.push_back(
      connect(instrument, &QObject::destroyed, this, [this](QObject* aObject) { RemoveInstrument(aObject); }));
  // A later staff or tone-ladder instrument replaces the earlier one in its field.
  if (instrument->InstrumentType() == tInstrumentType::instStaff)
    fInstStaff = instrument;
  else if (instrument->InstrumentType() == tInstrumentType::instToneLadder)
    fInstToneLadder = instrument;
}

void tMngrBase::UnRegisterInstrument(QWidget* aInstrument)
{
  auto* instrument = dynamic_cast<tInstBase*>(aInstrument);
  kvAssert(instrument != nullptr, QStringLiteral("tMngrBase.UnRegisterInstrument: Instrument not tInstBase"));
  // Only one entry is removed. The destroyed signal is disconnected only when no entry remains.
  auto it = std::find(fInstList.begin(), fInstList.end(), instrument);
  if (it != fInstList.end())
    fInstList.erase(it);
  if (!IsRegistered(instrument))
    disconnect(instrument, &QObject::destroyed, this, nullptr);
  if (fInstStaff == instrument)
    fInstStaff = nullptr;
  if (fInstToneLadder == instrument)
    fInstToneLadder = nullptr;
  // The mouse-down lock survives while another entry of the same instrument is still listed.
  if (fMouseDownLocker == instrument && !IsRegistered(instrument))
    fMouseDownLocker = nullptr;
}

void tMngrBase::RemoveInstrument(const QObject* aInstrument)
{
  // Compared as QObject pointers, since this runs from the destroyed signal; all entries are
  // removed.
  std::erase_if(fInstList,
                [aInstrument](const tInstBase* aItem) { return static_cast<const QObject*>(aItem) == aInstrument; });
  if (static_cast<const QObject*>(fInstStaff) == aInstrument)
    fInstStaff = nullptr;
  if (static_cast<const QObject*>(fInstToneLadder) == aInstrument)
    fInstToneLadder = nullptr;
  if (static_cast<const QObject*>(fMouseDownLocker) == aInstrument)
    fMouseDownLocker = nullptr;
}

bool tMngrBase::IsRegistered(const tInstBase* aInstrument) const
{
  return std::find(fInstList.begin(), fInstList.end(), aInstrument) != fInstList.end();
}

// ---------------------------------------------------------------------------------------------
// Updates, settings

void tMngrBase::EndUpdate()
{
  tMngrBaseGlobal::EndUpdate();
  // Only the end of the outermost update refreshes.
  if (!IsInUpdate())
    Refresh(false);
}

void tMngrBase::SetReadOnly(bool aValue)
{
  fReadOnly = aValue;
}

void tMngrBase::SetVoiceList(tVoiceListStaff* aVoiceList)
{
  fVoices = aVoiceList;
}

void tMngrBase::SetBarPlaying(int aBarNum)
{
  if (fVoices == nullptr || aBarNum == fVoices->BarPlaying())
    return;
  fVoices->SetBarPlaying(aBarNum);
  // Handlers may register or unregister instruments, so the loop runs over a copy and skips any no
  // longer registered.
  const tInstList snapshot = fInstList;
  for (tInstBase* instrument : snapshot) {
    if (!IsRegistered(instrument))
      continue;
    using enum tInstrumentType;
    const tInstrumentType type = instrument->InstrumentType();
    // Only staff, tone-names and tone-ladder instruments receive the bar update.
    if (type == instStaff || type == instToneNames || type == instToneLadder)
      NotifyInstrument(tInstEvent::ieBarPlayingUpdated, instrument, {});
  }
}

tMainProfileID tMngrBase::GetMainProfileID(const tInstBase* aSender) const
{
  if (aSender == nullptr) {
    kvWarnInternal(QStringLiteral("tMngrBase.GetMainProfileID: aSender not assigned"));
    return tMainProfileID::ptPrimary;
  }
  switch (aSender->InstrumentType()) {
    case tInstrumentType::instPiano: return tMainProfileID::ptPiano;
    case tInstrumentType::instGuitar: return tMainProfileID::ptStrings;
    default: return tMainProfileID::ptPrimary;
  }
}

tVoiceStaff* tMngrBase::GetCursorVoice(const tInputCursorInfo& aInfo) const
{
  return fVoices ? fVoices->GetVoiceIndexVoice(aInfo.VoiceIndex) : nullptr;
}

tVoiceEdit* tMngrBase::GetCursorEditVoice(const tInputCursorInfo& aInfo) const
{
  return fVoices ? fVoices->GetVoiceIndexEditVoice(aInfo.VoiceIndex) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Posting and dispatch

bool tMngrBase::CheckMouseDownLocker(tInstBase* aSender, tInstEvent aEvent)
{
  using enum tInstEvent;
  if (aSender == nullptr) {
    kvWarnInternal(QStringLiteral("tMngrBase.CheckMouseDownLocker: aSender not assigned"));
    return false;
  }
  // Example: a piano mouse-down with no locker returns true and makes the piano the locker. A
  // guitar mouse-down then returns false. The piano's mouse-up clears the lock and returns true.
  if (aSender == fMouseDownLocker && (aEvent == ieMouseUp || aEvent == ieToneStop))
    fMouseDownLocker = nullptr;
  const bool result = fMouseDownLocker == nullptr || aSender == fMouseDownLocker;
  if (fMouseDownLocker == nullptr && (aEvent == ieMouseDown || aEvent == ieTonePlay || aEvent == ieMouseDownOnNote))
    fMouseDownLocker = aSender;
  return result;
}

void tMngrBase::PostInstEvent(QWidget* aSender, tInstEvent aEvent, tInstData aData)
{
  auto* sender = dynamic_cast<tInstBase*>(aSender);
  // A widget that is not an instrument is dropped silently. A null sender goes on to
  // CheckMouseDownLocker, which warns and refuses it.
  if (sender == nullptr && aSender != nullptr)
    return;
  if (!CheckMouseDownLocker(sender, aEvent))
    return;
  ProcessInstEvent(sender, aEvent, aData);
}

void tMngrBase::ProcessInstEvent(QWidget* aSender, tInstEvent aEvent, tInstData aData)
{
  auto* sender = dynamic_cast<tInstBase*>(aSender);
  const QString location = DispatchLocation(sender, aEvent, aData);
  auto warn = [&location](const char* aDetail) {
    kvWarnInternal(location + QStringLiteral("): ") + QLatin1String(aDetail));
  };
  try {
    // An unregistered sender only gets a warning and is still dispatched.
    if (sender == nullptr || !IsRegistered(sender))
      warn("Message from non-registered instrument.");
    tNote* note = DataNote(aData);
    const bool none = IsNoData(aData);
    tInstMsgData* msg = DataMsg(aData);

    using enum tInstEvent;
    switch (aEvent) {
      case ieToneEnter:
      case ieToneLeave:
        if (none)
          warn("aData not assigned");
        else if (note == nullptr)
          warn("aData not tNote");
        else if (aEvent == ieToneEnter)
          DoInstrumentToneEnter(sender, note);
        else
          DoInstrumentToneLeave(sender, note);
        break;
      case ieMouseDown:
      case ieTonePlay:
        // A mouse-down without a payload reaches no handler. Mouse-up below still calls its
        // handler, with a null note.
        if (!none && note == nullptr)
          warn("aData not tNote");
        else if (note != nullptr)
          DoInstrumentMouseDown(sender, note, aEvent == ieTonePlay);
        break;
      case ieMouseUp:
      case ieToneStop:
        if (!none && note == nullptr)
          warn("aData not tNote");
        else
          DoInstrumentMouseUp(sender, note, aEvent == ieToneStop);
        break;
      case ieMouseMoveOnNote:
        if (!none && note == nullptr)
          warn("aData not tNote");
        // The handler is called in every case, with a null note when the payload is absent or not
        // a note.
        DoInstrumentMouseMoveOnNote(sender, note);
        break;
      case ieSelectedVoiceChanged: DoInstrumentSelectedVoiceChanged(sender); break;
      case ieStaffCursorUpdate:
        if (none)
          warn("aData not assigned");
        else if (msg == nullptr || !msg->IsInputCursorInfo())
          warn("aData not tInputCursorInfo");
        else
          DoInstrumentStaffCursorUpdate(sender, msg->InputCursorInfo());
        break;
      case ieChordQualityUpdate:
        if (none)
          warn("aData not assigned");
        else if (msg == nullptr || !msg->IsChordQualityInfo())
          warn("aData not tChordQualityInfo");
        else
          SetChordQuality(sender, msg->ChordQualityInfo());
        break;
      case iePitchData:
        if (none)
          warn("aData not assigned");
        else if (auto* pitches = DataAs<tListOfPitch>(aData); pitches == nullptr)
          warn("aData not tListOfPitch");
        else
          DoInstrumentPitchData(sender, pitches);
        break;
      case ieNoteValueChange: DoInstrumentNoteValueChange(sender); break;
      case ieInstrumentEnter:
        // This case checks only for a note, so an absent payload gives the "lNote" warning.
        if (note == nullptr)
          warn("lNote not assigned");
        else
          DoInstrumentEnter(sender, note);
        break;
      case ieInstrumentLeave: DoInstrumentLeave(sender); break;
      case ieMultipleChoiceClickPrimary:
      case ieMultipleChoiceClickSecondary:
        if (none)
          warn("aData not assigned");
        else if (auto* option = DataAs<tMultipleChoiceOption>(aData); option == nullptr)
          warn("aData not tMultipleChoiceOption");
        else
          DoInstrumentMultipleChoiceClick(sender, aEvent, option);
        break;
      case ieMidiNoteOn:
      case ieMidiNoteOff:
        if (none)
          warn("aData not assigned");
        else if (msg == nullptr || !msg->IsMidiInputInfo())
          warn("aData not tMidiInputInfo");
        else if (aEvent == ieMidiNoteOn)
          DoInstrumentMidiNoteOn(sender, msg->MidiInputInfo());
        else
          DoInstrumentMidiNoteOff(sender, msg->MidiInputInfo());
        break;
      case ieMouseDownOnNote:
        if (none)
          warn("aData not assigned");
        else if (note == nullptr)
          warn("aData not tNote");
        else
          DoInstrumentMouseDownOnNote(sender, note);
        break;
      case ieCursorAccidentalChanged:
        if (none)
          warn("aData not assigned");
        else if (auto* accidental = DataAs<tAccidental>(aData); accidental == nullptr)
          warn("aData not tAccidental");
        else
          DoInstrumentAccidentalChange(sender, accidental);
        break;
      case ieSoloSelectedVoiceChanged: NotifyExercise(tManagerEvent::meSoloSelectedVoiceChanged, {}, 0); break;
      case ieStopPlaybackAnswer: NotifyExercise(tManagerEvent::meStopPlaybackAnswer, {}, 0); break;
      case ieSetPlayCursorPosition:
        if (none)
          warn("aData not assigned");
        else if (msg == nullptr || !msg->IsPlayCursorInfo())
          warn("aData not tPlayCursorInfo");
        else if (fMidiPlayer != nullptr && fMidiPlayer->PlayCursorEnabled())
          fMidiPlayer->SetPlayCursor(msg->PlayCursorInfo());
        break;
      // The lead-in payload is forwarded as it is, unchecked.
      case iePlayLeadIn: NotifyExercise(tManagerEvent::mePlayLeadIn, aData, 0); break;
      case iePlaySelected:
        if (none)
          warn("aData not assigned");
        else if (msg == nullptr || !msg->IsPlaySelectedInfo())
          warn("aData not IsPlaySelectedInfo");
        else
          DoInstrumentPlaySelected(sender, msg->PlaySelectedInfo());
        break;
      default: break;  // the manager's own events are not posted to it
    }

    // These four events are then broadcast to every registered instrument, the sender included,
    // even after a payload warning.
    if (aEvent == ieMouseDown || aEvent == ieMouseUp || aEvent == ieMouseMoveOnNote || aEvent == ieSelectedVoiceChanged)
      NotifyInstruments(aEvent, aData);
  } catch (const std::exception& e) {
    // Any exception from a handler is shown with the dispatch location, and the broadcast is
    // skipped.
    OSShowException(tOSMessageType::omtException, location + QStringLiteral(")"), e);
  }
}

void tMngrBase::NotifyInstruments(tInstEvent aEvent, tInstData aData)
{
  // Iterates over a copy, so handlers that change registration do not invalidate the loop.
  const tInstList snapshot = fInstList;
  for (tInstBase* instrument : snapshot)
    if (IsRegistered(instrument))
      NotifyInstrument(aEvent, instrument, aData);
}

void tMngrBase::NotifyInstrument(tInstEvent aEvent, tInstBase* aInstrument, tInstData aData)
{
  if (aInstrument == nullptr)
    return;
  const tNote* note = DataNote(aData);
  // Limited instruments do not receive percussive notes, except in staff-cursor updates.
  if (dynamic_cast<tInstLimited*>(aInstrument) != nullptr && note != nullptr && note->IsPercussive() &&
      aEvent != tInstEvent::ieStaffCursorUpdate)
    return;
  try {
    // Exceptions are caught per receiver, so one failing instrument does not stop the rest of a
    // broadcast.
    aInstrument->ProcessManagerEvent(this, aEvent, aData);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    OSFormat("tMngrBase.NotifyInstrument: aEvent=%s, aReceiver=%s",
                             {InstEventName(aEvent), tInstBase::GetDebugInfo(aInstrument)}),
                    e);
  }
}

void tMngrBase::NotifyExercise(tManagerEvent aEvent, tInstData aDataObject, int aDataInteger)
{
  if (!fExerciseProc) {
    // With no callback, the warning is skipped for the unregister message and when no exercise is
    // expected.
    if (aEvent != tManagerEvent::meManagerUnregister && ExpectsExercise())
      kvWarnInternal(QStringLiteral("tMngrBase.NotifyExercise: Sending message to exercise, but none is assigned"));
    return;
  }
  // The callback runs from a local copy, so UnregisterExercise clearing fExerciseProc inside the
  // callback does not drop the callable being run.
  const tExerciseProc proc = fExerciseProc;
  proc(this, aEvent, aDataObject, aDataInteger);
}

// ---------------------------------------------------------------------------------------------
// Multiple choice

void tMngrBase::DoInstrumentMultipleChoiceClick(tInstBase* /*aSender*/, tInstEvent aEvent,
                                                tMultipleChoiceOption* aOption)
{
  // Evaluation takes priority when it is enabled and the click is one of the two set in the
  // constructor; otherwise the option is only played, and only when fPlayTones is set.
  if (fMultipleChoiceDoEvaluate && fMultipleChoiceEvaluateEvents.Contains(aEvent))
    NotifyExercise(tManagerEvent::meRequestEvaluate, aOption, 0);
  else if (fPlayTones)
    PlayMultipleChoiceOption(aOption);
}

void tMngrBase::PlayMultipleChoiceOption(tMultipleChoiceOption* aOption)
{
  if (aOption == nullptr || fMidiPlayer == nullptr)
    return;
  // The forward voice is filled inside BeginUpdate/EndUpdate. The backward voice falls back to the
  // forward voice when the option has none.
  auto voice = tVoiceStandAlone::Create(true);
  voice->BeginUpdate();
  aOption->ConvertToVoice(*voice);
  voice->EndUpdate();
  std::unique_ptr<tVoiceStandAlone> backward;
  tVoiceStaff* backwardVoice = voice.get();
  if (aOption->BackwardPlaying() != nullptr) {
    backward = tVoiceStandAlone::Create(true);
    backward->SetAutoCalculateEnabled(false);
    aOption->BackwardPlaying()->ConvertToVoice(*backward);
    backwardVoice = backward.get();
  }
  // The calling exercise ID is cleared for this playback and restored afterwards.
  const tExerciseID calling = fMidiPlayer->CallingExerciseID();
  fMidiPlayer->SetCallingExerciseID(tExerciseID::excNone);
  fMidiPlayer->PlaySingleVoiceOnly(voice.get(), fVoices ? &fVoices->Playtype() : nullptr, backwardVoice);
  fMidiPlayer->SetCallingExerciseID(calling);
}

// ---------------------------------------------------------------------------------------------
// The exercise

void tMngrBase::RegisterExercise(tSender aSender, tExerciseProc aExerciseProc, tVoiceListStaff* aVoiceList)
{
  kvAssert(aSender != nullptr && aExerciseProc && aVoiceList != nullptr,
           QStringLiteral("tMngrBase.RegisterExercise: parameters not assigned"));
  // A previous exercise is unregistered first, so it gets its unregister message before being
  // replaced.
  if (fRegisteredExercise != nullptr)
    UnregisterExercise(fRegisteredExercise);
  fRegisteredExercise = aSender;
  fExerciseProc = std::move(aExerciseProc);
  kvAssert(aVoiceList != nullptr, QStringLiteral("tMngrBase.RegisterExercis: VoiceList not tVoiceListStaff"));
  SetVoiceList(aVoiceList);
  // Instruments learn of the exercise before the complete refresh.
  NotifyInstruments(tInstEvent::ieExerciseAssigned, {});
  Refresh(false);
}

void tMngrBase::UnregisterExercise(tSender aSender)
{
  kvAssert(aSender != nullptr, QStringLiteral("tMngrBase.UnregisterExercise: aSender not assigned"));
  // The exercise is notified before the callback is cleared, since NotifyExercise needs it.
  NotifyExercise(tManagerEvent::meManagerUnregister, {}, 0);
  fRegisteredExercise = nullptr;
  fExerciseProc = nullptr;
  SetVoiceList(nullptr);
}

bool tMngrBase::ProcessKeyboardShortCut(uint16_t aKey, char16_t aKeyChar, Qt::KeyboardModifiers aShift)
{
  // A call with neither key nor character returns false without asking any instrument.
  if (aKey == 0 && aKeyChar == 0)
    return false;
  tHandledKeyboardShortCut shortcut;
  // Every instrument gets the same record's address, and any of them may set IsHandled.
  shortcut.IsHandled = false;
  shortcut.SetValues(aKey, aKeyChar, aShift);
  NotifyInstruments(tInstEvent::ieKeyboardShortcut, &shortcut);
  return shortcut.IsHandled;
}

void tMngrBase::Refresh(bool aShowEvaluationAnimation)
{
  // During an update the complete refresh is skipped, and EndUpdate requests it later. The
  // animation is sent either way.
  if (!IsInUpdate())
    NotifyInstruments(tInstEvent::ieCompleteRefresh, {});
  if (aShowEvaluationAnimation)
    NotifyInstruments(tInstEvent::ieEvaluationAnimation, {});
}
