/*
 * Records rhythm answers as claps: presses from MIDI, audio or direct calls go through ClapDown,
 * which appends a clap to the clap list of the selected question voice, and ClapUp, which sets its
 * end offset. fClapIsDown and fDownClap tie each release to its own press, and DownClap rechecks
 * that this clap is still the list's last entry before it is used. Audio presses are closed by a
 * timer after cAutoClapUpMs unless released earlier. ClapSound plays and stops the clap sound
 * through MIDI or a wave file. The file also holds the rhythm-correction manager's cursor handling
 * and the standalone manager's overrides.
 */
#include "input/uMngr.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uDeveloperSettings.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "sound/uAudioOutput.h"
#include "sound/uMidiPlayer.h"
#include "theory/uNote_RealTime.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

QString gClapWaveFile;

namespace {

// Length of an automatically closed audio clap, and the interval of its timer.
constexpr int cAutoClapUpMs = 100;
// Half a thirty-second note is the shortest gap between two claps; never more than this.
constexpr int cMaxClapGapMs = 100;
// Keeps the low 31 bits of a tick count.
constexpr uint32_t cTickMask = 0x7FFFFFFFu;

// Milliseconds from aFrom to aTo on the 31-bit tick clock, across its wrap.
int TickDistance(int aFrom, int aTo)
{
  // Unsigned subtraction, then the mask, gives the forward distance even across the wrap: from
  // 0x7FFFFFF0 to 0x10 it is 0x80000020 masked to 32 ms.
  return int((uint32_t(aTo) - uint32_t(aFrom)) & cTickMask);
}

// The time stamp aTimeStamp as an offset from the reference time stamp.
int32_t OffsetFrom(uint32_t aReference, int64_t aTimeStamp)
{
  // Both values are cut to 32 bits before subtracting, so the result is the signed offset while
  // the two lie within about 24 days of each other.
  return int32_t(uint32_t(aTimeStamp) - aReference);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tMngrClap

tMngrClap::tMngrClap(QObject* aOwner)
    : tMngrBase(aOwner), fAutoClapUpTimer(std::make_unique<QTimer>()), fAudioOutput(gAudioOutput.get())
{
  fMidiMode = tMidiMode::mmRhythm;
  fAudioProcessingType = tAudioProcessingMode::apmClaps;
  // Only its interval is set here; ClapDown starts it, and the timeout handler or ClapUp stops it.
  fAutoClapUpTimer->setInterval(cAutoClapUpMs);
  QObject::connect(fAutoClapUpTimer.get(), &QTimer::timeout, this, [this] { AutoClapUpTimerTimer(); });
}

tMngrClap::~tMngrClap()
{
  fAutoClapUpTimer->stop();
  // Stops a clap sound still playing.
  ClapSound(false);
}

void tMngrClap::SetVoiceList(tVoiceListStaff* aVoiceList)
{
  // The base gets every list, rhythm or not; only a rhythm list is kept for clap recording.
  tMngrBase::SetVoiceList(aVoiceList);
  auto* rhythm = dynamic_cast<tVoiceListRhythm*>(aVoiceList);
  // A list of another kind is reported and fRhythmVoiceList stays as it was.
  if (aVoiceList != nullptr && rhythm == nullptr) {
    kvWarnInternal(OSFormat(QStringLiteral("tMngrClap: aVoicelist Assigned:%d is tVoiceListRhythm:%d"), {1, 0}));
    return;
  }
  if (rhythm != fRhythmVoiceList) {
    // The claps of the old list are not this manager's to close any more.
    fDownClap = nullptr;
    fAutoClapUpTag = nullptr;
  }
  fRhythmVoiceList = rhythm;
}

void tMngrClap::SetReadOnly(bool aValue)
{
  // Releases first, while the manager is still writable, so the open clap gets its end offset;
  // ClapUp skips that step in read-only mode.
  if (aValue && fClapIsDown)
    ClapUp(0, tAnswerInputMethod::aipNotSet);
  tMngrBase::SetReadOnly(aValue);
}

void tMngrClap::DoClapIsAudibleChanged(tSender /*aSender*/, bool aClapIsAudible)
{
  fClapIsAudible = aClapIsAudible;
}

void tMngrClap::DoClapDown(tSender /*aSender*/, tAnswerInputMethod aInputType)
{
  // Time stamp 0 means now; no accent.
  ClapDown(0, 0, aInputType);
}

void tMngrClap::DoClapUp(tSender /*aSender*/, tAnswerInputMethod aInputType)
{
  ClapUp(0, aInputType);
}

void tMngrClap::DoInstrumentMidiNoteOn(tInstBase* aSender, const tMidiInputInfo& aInfo)
{
  int8_t accent = 0;
  // The velocity counts as an accent only for the MIDI input instrument, with velocity use and
  // note-length evaluation on, and from 7 up.
  if (aSender != nullptr && aSender->InstrumentType() == tInstrumentType::instMidiInput && MidiInUseVelocity() &&
      fEvaluateNoteLength && aInfo.Note != nullptr && aInfo.Note->Accentuation() >= 7)
    accent = aInfo.Note->Accentuation();
  ClapDown(0, accent, tAnswerInputMethod::aipMidi);
}

void tMngrClap::DoInstrumentMidiNoteOff(tInstBase* /*aSender*/, const tMidiInputInfo& /*aInfo*/)
{
  ClapUp(0, tAnswerInputMethod::aipMidi);
}

tVoiceItemClapList* tMngrClap::SelectedClapList() const
{
  if (fRhythmVoiceList == nullptr)
    return nullptr;
  tVoiceStaff* question = fRhythmVoiceList->QuestionVoiceSelected();
  return question != nullptr ? fRhythmVoiceList->GenericItemList().GetRelatedClapList(question) : nullptr;
}

tClap* tMngrClap::DownClap() const
{
  if (fDownClap == nullptr)
    return nullptr;
  // Only this manager appends claps, and a press's clap stays the last one until the next
  // press: anything else means the list was cleared or replaced and the clap is gone.
  tVoiceItemClapList* claps = SelectedClapList();
  if (claps == nullptr || claps->ListOfClaps().Count() == 0)
    return nullptr;
  tListOfClaps& list = claps->ListOfClaps();
  // The address check fails when the list was cleared or refilled, so a stale pointer is never
  // returned.
  return &list[list.Count() - 1] == fDownClap ? fDownClap : nullptr;
}

void tMngrClap::ClapDown(int aTimeStamp, int8_t aAccentuation, tAnswerInputMethod aInputType)
{
  // Without a rhythm list nothing happens, not even the sound or the exercise event.
  if (fRhythmVoiceList == nullptr)
    return;
  if (aTimeStamp == 0)
    aTimeStamp = int(OSTickCount());
  tVoiceItemClapList* claps = SelectedClapList();
  if (claps == nullptr)
    return;

  // Too close to the previous attempt: ignored, but it still becomes the previous attempt.
  const int tempo = claps->RecordedTempo();
  int minGap = cMaxClapGapMs;
  if (tempo > 0)
    minGap = std::min(cMaxClapGapMs, int(std::nearbyint(210.0 * 60000.0 / 1680.0 / tempo)) / 2);
  const int previous = fPreviousClapTime;
  fPreviousClapTime = aTimeStamp;
  // previous == -1 means no earlier press, so the first press is never ignored.
  if (previous != -1 && TickDistance(previous, aTimeStamp) < minGap)
    return;

  if (fClapIsDown)
    ClapUp(aTimeStamp, tAnswerInputMethod::aipNotSet);
  if (fOnClapReceived)
    fOnClapReceived(true);
  NotifyExercise(tManagerEvent::meClapDown, {}, aTimeStamp);
  // No played sound for audio input, where the clap is already heard.
  if (aInputType != tAnswerInputMethod::aipAudio)
    ClapSound(true);

  fDownClap = nullptr;
  tVoiceStaff* question = fRhythmVoiceList->QuestionVoiceSelected();
  // A question voice without notes records nothing, but the press still goes down so that its
  // release closes the pad and the sound.
  if (!IsReadOnly() && question != nullptr && question->Count() > 0) {
    const int latency = gDeveloperSettings.GetInputLatencyCompensation(aInputType);
    // Latency compensation moves the clap before it is converted to an offset from the list's
    // reference time stamp.
    const int32_t offset = OffsetFrom(fRhythmVoiceList->ReferenceTimeStamp(), int64_t(aTimeStamp) + latency);
    fDownClap = claps->AddAndLinkClap(offset, aAccentuation, aInputType);
    NotifyInstruments(tInstEvent::ieClapDown, {});
  }
  // Set even when nothing was recorded, so the release still runs and stops the sound.
  fClapIsDown = true;
  if (aInputType == tAnswerInputMethod::aipAudio) {
    // The timer closes only this clap; a later press replaces the tag.
    fAutoClapUpTag = fDownClap;
    fAutoClapUpTimer->start();
  }
}

void tMngrClap::AutoClapUpTimerTimer()
{
  try {
    fAutoClapUpTimer->stop();
    tClap* tag = fAutoClapUpTag;
    fAutoClapUpTag = nullptr;
    // The timer acts on its own clap only if that clap is still the open press.
    tClap* clap = tag != nullptr && tag == DownClap() ? tag : nullptr;
    if (clap != nullptr && fRhythmVoiceList != nullptr) {
      // The end is the clap's absolute start plus cAutoClapUpMs, folded into the 31-bit tick range
      // like OSTickCount values.
      const int64_t end = int64_t(clap->TimeOffset()) + fRhythmVoiceList->ReferenceTimeStamp() + cAutoClapUpMs;
      int timeStamp = int(uint32_t(end) & cTickMask);
      // 0 would read as "now".
      if (timeStamp == 0)
        timeStamp = 1;
      ClapUp(timeStamp, tAnswerInputMethod::aipNotSet);
    } else {
      // No matching clap: releases any press still down at the current time.
      ClapUp(0, tAnswerInputMethod::aipNotSet);
    }
  } catch (const std::exception& e) {
    // Exceptions end here, so none leaves the timer's signal handler.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMngrClap.Timer_ClapAniTimer"), e);
  }
}

void tMngrClap::ClapUp(int aTimeStamp, tAnswerInputMethod /*aInputType*/)
{
  if (!fClapIsDown)
    return;
  // Whatever follows, the clap is up afterwards and only the clap of this press is closed.
  fClapIsDown = false;
  // Resolved before fDownClap is cleared, as DownClap reads it.
  tClap* clap = DownClap();
  fDownClap = nullptr;
  fAutoClapUpTimer->stop();
  fAutoClapUpTag = nullptr;
  if (fOnClapReceived)
    fOnClapReceived(false);
  ClapSound(false);

  if (IsReadOnly() || clap == nullptr || fRhythmVoiceList == nullptr)
    return;
  tVoiceItemClapList* claps = SelectedClapList();
  if (claps == nullptr)
    return;
  if (aTimeStamp == 0)
    aTimeStamp = int(OSTickCount());
  // The tempo is passed along with the end offset.
  clap->SetEndOffset(OffsetFrom(fRhythmVoiceList->ReferenceTimeStamp(), aTimeStamp), claps->RecordedTempo());
  if (fEvaluateNoteLength)
    claps->SetClapEndNoteIndex(*clap);
  NotifyInstruments(tInstEvent::ieClapUp, {});
}

void tMngrClap::ClapSound(bool aOn)
{
  using enum tUserClapInstr;
  if (aOn) {
    if (!fPlayTones || !fClapIsAudible)
      return;
    // A sound still playing is stopped first, so only one clap sound plays at a time.
    if (fToneSounding)
      ClapSound(false);
    switch (fClapSoundType) {
      case ciMidi:
        if (fMidiPlayer != nullptr)
          fMidiPlayer->NoteOn(nullptr, tMainProfile::Create(tMainProfileID::ptClap));
        break;
      case ciWave:
        if (fAudioOutput != nullptr)
          fLastClapPlaylistObject = fAudioOutput->PlayFile(gClapWaveFile, false);
        break;
      case ciNone: break;
    }
    // Records what was started so that the off branch stops that output even if the setting
    // changes meanwhile; ciNone also counts as sounding.
    fSoundingType = fClapSoundType;
    fToneSounding = true;
    return;
  }
  // Off stops what was started, also when the sound was switched off or changed meanwhile.
  if (!fToneSounding)
    return;
  if (fSoundingType == ciMidi && fMidiPlayer != nullptr)
    fMidiPlayer->NoteOff(nullptr, tMainProfile::Create(tMainProfileID::ptClap));
  // A wave playback is stopped whenever one is held, whatever the recorded type.
  if (fLastClapPlaylistObject) {
    if (fAudioOutput != nullptr)
      fAudioOutput->Stop(fLastClapPlaylistObject);
    fLastClapPlaylistObject.reset();
  }
  fToneSounding = false;
}

// ---------------------------------------------------------------------------------------------
// tMngrRhythmCorrection

void tMngrRhythmCorrection::DoInstrumentStaffCursorUpdate(tInstBase* /*aSender*/, const tInputCursorInfo& aInfo)
{
  try {
    tVoiceEdit* edit = GetCursorEditVoice(aInfo);
    if (edit == nullptr) {
      kvWarnInternal(QStringLiteral("tMngrRhythmCorrection.DoInstrumentStaffCursorUpdate: EditVoice not assigned"));
      return;
    }
    edit->SetInputCursor(aInfo.InputCursor);
    // When IsBefore is true the cursor is set but nothing is marked and the instruments are not
    // told.
    if (edit->GetInputCursor().IsBefore())
      return;
    tNote* selected = edit->GetSelectedItem();
    if (!edit->IsReadOnly() && selected != nullptr) {
      // Each cursor update on a note toggles its mark, so two updates on the same note restore it.
      selected->SetMarked(!selected->Marked());
      NotifyExercise(tManagerEvent::meUserIsActive, {}, 0);
    }
    // Sent even when nothing is selected; the payload then holds a null note, which DataNote reads
    // as nullptr just like no payload.
    NotifyInstruments(tInstEvent::ieStaffCursorUpdate, selected);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMngrRhythmCorrection.DoInstrumentStaffCursorUpdate"),
                    e);
  }
}

// ---------------------------------------------------------------------------------------------
// tMngrStandalone

void tMngrStandalone::SetVoiceList(tVoiceListStaff* aVoiceList)
{
  // Forwards to the base only, with none of the clap manager's rhythm-list handling.
  tMngrBase::SetVoiceList(aVoiceList);
}

void tMngrStandalone::RegisterExercise(tSender /*aSender*/, tExerciseProc /*aExerciseProc*/,
                                       tVoiceListStaff* /*aVoiceList*/)
{
  // The standalone manager takes no exercise; the call is reported and otherwise ignored.
  kvWarnInternal(QStringLiteral("RegisterExercise should not be used in tMngrStandalone"));
}

void tMngrStandalone::UnregisterExercise(tSender /*aSender*/)
{
  kvWarnInternal(QStringLiteral("UnregisterExercise should not be used in tMngrStandalone"));
}
