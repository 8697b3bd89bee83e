// The real-time flow (reading exercises) and the imitation flow.

#include "engine/uExcBaseFlow.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "sound/uMidiPlayer.h"
#include "theory/uTimeSignature.h"

namespace {

using enum tFlowSectionIdentifier;
using enum tSectionBeatType;
using enum tPlayItem;
using enum tAnswerWaitTiming;

bool IsFirstBeat(tSectionBeatType aType)
{
  return aType == sbtFirstBeatOfSection || aType == sbtFirstBeatOfBar;
}

// The playing section lit for a flow section; false for sections without bar lights.
bool PlayingSectionOf(tFlowSectionIdentifier aSection, tPlayingSection& aPlayingSection)
{
  switch (aSection) {
    case fbiPlayTonicTones: aPlayingSection = tPlayingSection::psTonicTones; return true;
    case fbiFirstToneReminder: aPlayingSection = tPlayingSection::psFirstTone; return true;
    case fbiCountInQuestion: aPlayingSection = tPlayingSection::psCountInQuestion; return true;
    case fbiQuestionPlayStart: aPlayingSection = tPlayingSection::psQuestion; return true;
    case fbiCountInAnswer: aPlayingSection = tPlayingSection::psCountInAnswer; return true;
    case fbiAnswerRecordStart: aPlayingSection = tPlayingSection::psAnswer; return true;
    default: return false;
  }
}

int32_t PlayerTempo()
{
  return gMidiPlayer != nullptr ? gMidiPlayer->GetTempo(false) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tExcRealTimeFlow

tExcRealTimeFlow::tExcRealTimeFlow(iFlowExerciseAxs* aExcLink, tExControlSettings* aControlSettings,
                                   tExGuiState* aGUIstate, tExSharedRessourceHost* aSharedRes,
                                   tPlayItemSet aAllowedPlayItems)
    : tExcBaseFlow(aExcLink, aControlSettings, aGUIstate, aSharedRes, aAllowedPlayItems),
      fNextTimeSignature(std::make_unique<tTimeSignature>())
{
  fNextTimeSignature->SetIndex(tTimeSignatureIndex::tsNotSet);
}

tExcRealTimeFlow::~tExcRealTimeFlow() = default;

// Resets the time-signature change along with the base state: SetNextTimeSignature(tsNotSet) sets
// both references to -1, so bar tests and section beats fall back to the base computation.
void tExcRealTimeFlow::Clear()
{
  tExcBaseFlow::Clear();
  SetNextTimeSignature(tTimeSignatureIndex::tsNotSet);
  BarsWaitedForAnswer = -1;
}

// Does nothing without a manager; false opens the answer instrument for input, true closes it
// again.
void tExcRealTimeFlow::SetReadOnly(bool aValue)
{
  if (fManager != nullptr)
    fManager->SetReadOnly(aValue);
}

// Once playback stops, the answer instrument is closed, so no input is taken until a new answer
// section opens it.
void tExcRealTimeFlow::PlayingStopped()
{
  tExcBaseFlow::PlayingStopped();
  SetReadOnly(true);
}

// After a change of time signature during playback, beats are counted from the beat at which the
// new signature took over. Example: a change at beat 12 turns BeatCount 15 into beat 3 of the new
// signature.
bool tExcRealTimeFlow::IsFirstBeatOfBar() const
{
  if (fTimeSignatureFromBeat > 0 && fVoiceList != nullptr)
    return fVoiceList->TimeSignature().IsFirstBeatOfBar(BeatCount - fTimeSignatureFromBeat);
  return tExcBaseFlow::IsFirstBeatOfBar();
}

bool tExcRealTimeFlow::IsLastBeatOfBar() const
{
  if (fTimeSignatureFromBeat > 0 && fVoiceList != nullptr)
    return fVoiceList->TimeSignature().IsLastBeatOfBar(BeatCount - fTimeSignatureFromBeat);
  return tExcBaseFlow::IsLastBeatOfBar();
}

// False when the settings or the list are missing, or when the list's signature has no rhythm.
bool tExcRealTimeFlow::GetPlayWithMetronome() const
{
  return fControlSettings != nullptr && fControlSettings->GetChecked(tControlledSetting::lsPlayQuestionWithMetro) &&
         fVoiceList != nullptr && fVoiceList->TimeSignature().HasRhythm();
}

// Recording keeps the metronome on whenever the list waits for the answer or the answer is not
// polyphonic; otherwise it follows the play-with-metronome setting, here without the rhythm check.
bool tExcRealTimeFlow::GetRecordWithMetronome() const
{
  if (fRealTimeVoiceList != nullptr &&
      (fRealTimeVoiceList->AnswerWaitTiming() != uatNoWaiting || !fRealTimeVoiceList->PolyphonicAnswering()))
    return true;
  return fControlSettings != nullptr && fControlSettings->GetChecked(tControlledSetting::lsPlayQuestionWithMetro);
}

bool tExcRealTimeFlow::WaitsForAnswer() const
{
  return fRealTimeVoiceList != nullptr && fRealTimeVoiceList->AnswerWaitTiming() != uatNoWaiting;
}

void tExcRealTimeFlow::SetVoiceList(tVoiceListQuestion* aVoiceList)
{
  // On a failed cast, fVoiceList and fRealTimeVoiceList both keep their previous lists.
  auto* list = dynamic_cast<tVoiceListRealTime*>(aVoiceList);
  if (list == nullptr) {
    kvWarnInternal(QStringLiteral("tExcRealTimeFlow.SetVoiceList: VoiceList not tVoiceListRealTime"));
    return;
  }
  const tVoiceListQuestion* previous = fVoiceList;
  fVoiceList = list;
  fRealTimeVoiceList = list;
  // A list with another signature that arrives during playback marks the current beat and ticks as
  // the point from which the new signature counts.
  if (fIsPlaying != piNothing && previous != nullptr &&
      previous->TimeSignature().Index() != list->TimeSignature().Index()) {
    fTimeSignatureFromBeat = BeatCount;
    fTimeSignatureFromTicks = TicksAtBeat;
  }
  // Any pending next signature is dropped, since the new list now carries its own.
  fNextTimeSignature->SetIndex(tTimeSignatureIndex::tsNotSet);
}

void tExcRealTimeFlow::SetInstrumentManager(iFlowManagerAxs* aManager)
{
  tExcBaseFlow::SetInstrumentManager(aManager);
  // Null when the manager has no pitch interface; the answer-opening rule in ProcessBeat then
  // treats recording as non-audio.
  fManagerPitch = dynamic_cast<iFlowPitchManagerAxs*>(aManager);
}

void tExcRealTimeFlow::SetBeatFromPlayer(tFlowSectionIdentifier aIdentifier)
{
  if (gMidiPlayer != nullptr && gMidiPlayer->GetUseEventList())
    kvWarnInternal(QStringLiteral("tExcRealTimeFlow.SetBeatFromPlayer: UseEventList not tested"));
  // Without a change reference, the base computation from the player's buffer applies.
  if (fTimeSignatureFromBeat <= 0) {
    tExcBaseFlow::SetBeatFromPlayer(aIdentifier);
    return;
  }
  if (gMidiPlayer == nullptr || fVoiceList == nullptr) {
    kvWarnInternal(QStringLiteral("tExcBaseFlow.SetBeatFromPlayer: player or voice list not assigned"));
    return;
  }
  // The pending next signature takes precedence, because the buffer's end may already lie under
  // it.
  const tTimeSignature& signature =
      fNextTimeSignature->Index() != tTimeSignatureIndex::tsNotSet ? *fNextTimeSignature : fVoiceList->TimeSignature();
  // The player counts the buffer's beats from fTimeSignatureFromTicks in this signature's beat
  // length; that count is added to the beat at which the change took effect.
  fFlowSections.AddValues(aIdentifier, fTimeSignatureFromBeat + gMidiPlayer->GetLongestTrackBeatCount(
                                                                    signature.BeatLength(), fTimeSignatureFromTicks));
}

void tExcRealTimeFlow::SetNextTimeSignature(tTimeSignatureIndex aTimeSignature)
{
  if (gMidiPlayer != nullptr && gMidiPlayer->GetUseEventList())
    kvWarnInternal(QStringLiteral("tExcRealTimeFlow.SetNextTimeSignature: UseEventList not tested"));
  fNextTimeSignature->SetIndex(aTimeSignature);
  // Unsetting clears the reference, so beat counting reverts to the base class.
  if (aTimeSignature == tTimeSignatureIndex::tsNotSet) {
    fTimeSignatureFromBeat = -1;
    fTimeSignatureFromTicks = -1;
    return;
  }
  // Without a player or list, the index is stored but the reference is not moved.
  if (gMidiPlayer == nullptr || fVoiceList == nullptr)
    return;
  // A reference of -1 (none yet) becomes 0, so the first change counts from the start of the
  // buffer.
  fTimeSignatureFromBeat = std::max(fTimeSignatureFromBeat, 0);
  fTimeSignatureFromTicks = std::max(fTimeSignatureFromTicks, 0);
  // Moves the reference to the current end of the buffer, with the beats in between counted in the
  // old signature. Example: beat 0 at tick 0, duration 7680, beat length 480 gives beat 16 at tick
  // 7680; a partial beat is truncated.
  const int32_t duration = gMidiPlayer->GetLongestTrackDuration();
  const int32_t beatLength = fVoiceList->TimeSignature().BeatLength();
  if (beatLength > 0)
    fTimeSignatureFromBeat += (duration - fTimeSignatureFromTicks) / beatLength;
  fTimeSignatureFromTicks = duration;
}

void tExcRealTimeFlow::PlaybackFinished(bool aAborted)
{
  // The end of a recorded answer leads to its evaluation instead of the base handling.
  if (fIsPlaying == piQuestionRecordAnswer) {
    if (fExerciseLink != nullptr)
      fExerciseLink->EvaluateAnswer();
    return;
  }
  tExcBaseFlow::PlaybackFinished(aAborted);
}

void tExcRealTimeFlow::HandleAutoBarPlaying(tFlowSectionIdentifier aSection, tSectionBeatType aSectionBeatType,
                                            int aBarNum)
{
  // Any other case, and any list that does not wait for the answer, keeps the base bar stepping.
  if (fIsPlaying != piQuestionRecordAnswer || aSection != fbiAnswerRecordStart || !WaitsForAnswer()) {
    tExcBaseFlow::HandleAutoBarPlaying(aSection, aSectionBeatType, aBarNum);
    return;
  }
  // Only bar starts step the bar lights and the wait counter.
  if (!IsFirstBeat(aSectionBeatType))
    return;
  // While no input has arrived, the section's first bar switches the bar light off and starts the
  // counter at 0; each later bar adds one for CheckAddQuestionRepetition. After input, a reference
  // taken from the next bar makes this bar the answer's bar 0.
  if (fRealTimeVoiceList->WaitingForAnswer()) {
    if (aSectionBeatType == sbtFirstBeatOfSection) {
      SetBarPlaying(-1, true);
      BarsWaitedForAnswer = 0;
    } else
      ++BarsWaitedForAnswer;
  } else if (fRealTimeVoiceList->ReferenceFromNextBar())
    SetBarPlaying(0, true);
  else
    IncBarPlaying(true);
}

void tExcRealTimeFlow::ProcessBeat(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat,
                                   tFlowSectionIdentifier aSection, tSectionBeatType aSectionBeatType)
{
  tExcBaseFlow::ProcessBeat(aTimeStamp, aBarNum, aBeatsInBar, aCurrentBeat, aSection, aSectionBeatType);
  // Everything below applies only while an answer is being recorded into a real-time list.
  if (fIsPlaying != piQuestionRecordAnswer || fRealTimeVoiceList == nullptr)
    return;
  tVoiceListRealTime& list = *fRealTimeVoiceList;

  // Bar lights.
  tPlayingSection lit = tPlayingSection::psAnswer;
  // Sections without bar lights are skipped, and lit keeps its default value.
  if (fGUIstate != nullptr && PlayingSectionOf(aSection, lit)) {
    if (aSectionBeatType == sbtFirstBeatOfSection)
      fGUIstate->SetBarHighlightBySection(lit, 0);
    else if (aSectionBeatType == sbtFirstBeatOfBar &&
             (aSection == fbiCountInQuestion || aSection == fbiQuestionPlayStart || aSection == fbiCountInAnswer))
      fGUIstate->SetBarHighlightBySection(lit, BarPlaying);
  }

  // Opening the answer: one beat early, or on its first beat when the buffer starts with it or a
  // microphone waits for the first sound.
  const bool openOnFirstBeat = FirstSectionIs(fbiAnswerRecordStart) ||
                               (WaitsForAnswer() && fManagerPitch != nullptr && fManagerPitch->RecordingIsAudio());
  // When the answer does not open on its first beat, it opens on the beat before.
  const bool beatBeforeAnswer = !openOnFirstBeat && IsSectionAtNextBeat(fbiAnswerRecordStart);
  const bool answerStarts = aSection == fbiAnswerRecordStart && aSectionBeatType == sbtFirstBeatOfSection;
  if (beatBeforeAnswer || (openOnFirstBeat && answerStarts))
    SetReadOnly(false);

  // Timed waiting: one more metronome bar at the end of every bar without input.
  if (list.AnswerWaitTiming() == uatTimedWaitForBars && aSection == fbiAnswerRecordStart) {
    // On the last beat of a bar still without input, the repetition check runs first, then one
    // metronome bar is appended so playback goes on, and the answer's reference moves to that new
    // bar.
    if (aSectionBeatType == sbtLastBeatOfBar && list.WaitingForAnswer()) {
      CheckAddQuestionRepetition();
      if (gMidiPlayer != nullptr) {
        gMidiPlayer->SetMetronome(GetRecordWithMetronome());
        gMidiPlayer->AddBarsMetro(1, &list.TimeSignature(), true);
      }
      list.SetReferenceFromNextBar(true);
    } else if (IsFirstBeat(aSectionBeatType))
      list.SetReferenceFromNextBar(false);
  }

  // The time reference of the answer.
  const int32_t tempo = PlayerTempo();
  // While waiting, every bar start re-stamps the reference. On a bar's last beat after a tempo
  // change, the stamp is moved back to the bar's start: 4 beats in a 2000 ms bar go back 3 × 2000
  // / 4 = 1500 ms.
  if (WaitsForAnswer()) {
    if (aSection == fbiAnswerRecordStart && list.WaitingForAnswer()) {
      if (IsFirstBeat(aSectionBeatType))
        list.SetReferenceTimeStamp(aTimeStamp, tempo);
      else if (aSectionBeatType == sbtLastBeatOfBar && tempo != list.RecordedTempo() && aBeatsInBar > 0) {
        const int32_t barMs = list.TimeSignature().BarLengthAtTempo(tempo);
        list.SetReferenceTimeStamp(aTimeStamp - uint32_t((aBeatsInBar - 1) * barMs / aBeatsInBar), tempo);
      }
    }
  } else if (answerStarts)
    list.SetReferenceTimeStamp(aTimeStamp, tempo);
  else if (beatBeforeAnswer) {
    // This stamp is taken one beat before the answer starts, so the list then adjusts it.
    list.SetReferenceTimeStamp(aTimeStamp, tempo);
    list.AdjustReferenceTimeStamp(0, 1);
  }
}

void tExcRealTimeFlow::FirstPitchReceived(uint32_t aTimeStamp, bool /*aIsAudio*/)
{
  if (fRealTimeVoiceList == nullptr)
    return;
  tVoiceListRealTime& list = *fRealTimeVoiceList;
  const int32_t tempo = PlayerTempo();
  // Timed waiting appends metronome bars for the rest of the question: its bars minus the leading
  // rest bars minus the bar in progress. Example: 8 bars with 1 leading rest bar give 6, or 5 when
  // a bar was already appended and the input falls in the current bar.
  if (list.AnswerWaitTiming() == uatTimedWaitForBars) {
    const int leading = list.LeadingBarsWithRests();
    const bool next = list.IsTimeStampNextBar(aTimeStamp);
    int bars = BarsInQuestion - leading - 1;
    if (!next && list.ReferenceFromNextBar())
      --bars;
    if (bars > 0 && gMidiPlayer != nullptr)
      gMidiPlayer->AddBarsMetro(bars, &list.TimeSignature(), true);
    list.SetReferenceFromNextBar(next);
    if (AutoBarPlaying && !list.ReferenceFromNextBar())
      SetBarPlaying(0, true);
  } else if (list.AnswerWaitTiming() == uatUntimedWait) {
    if (fSharedRes != nullptr)
      fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
    if (gMidiPlayer != nullptr)
      gMidiPlayer->ClearAll(true, true);
    Clear();
    SetBeatFromPlayer(fbiAnswerRecordStart);
    if (gMidiPlayer != nullptr) {
      gMidiPlayer->SetMetronome(false);
      gMidiPlayer->AddBarsMetro(BarsInQuestion, &list.TimeSignature(), true);
    }
    AutoBarPlaying = true;
    if (gMidiPlayer != nullptr)
      gMidiPlayer->PlayBuffer(true);
  }
  // Runs in every case; for untimed waiting it runs only after the flow has been cleared and
  // playback has restarted.
  list.FirstInputReceived(aTimeStamp, tempo);
}

// ---------------------------------------------------------------------------------------------
// tExcImitationFlow

int tExcImitationFlow::GetCountInBarsAnswer() const
{
  // The answer has no count-in unless a count-in bar is present and the count-in is not placed
  // before the first or each question; otherwise it gets as many bars as the question.
  if (!GetHasCountInBar(false))
    return 0;
  if (fControlSettings->GetAvailable(tControlledSetting::lsCountInPos)) {
    const tCountInPositionFileV71 position = fControlSettings->CountInPosition();
    if (position == tCountInPositionFileV71::cipFirstQuestion || position == tCountInPositionFileV71::cipEachQuestion)
      return 0;
  }
  return GetCountInBarsQuestion();
}

bool tExcImitationFlow::IsLastForcedRepetition() const
{
  const int maximum = MaxPlayQuestion();
  // True when there is no limit (maximum 0 or below) or the limit is reached. Example: a maximum
  // of 3 with count 2 gives false, and count 3 gives true.
  return !(maximum > 0 && fPlayQuestionCount < maximum);
}

void tExcImitationFlow::PlaybackFinished(bool aAborted)
{
  // Untimed waiting after a played question: nothing follows in the buffer, so the answer is
  // opened and waits for input.
  if (fRealTimeVoiceList != nullptr && fRealTimeVoiceList->AnswerWaitTiming() == uatUntimedWait &&
      !FirstSectionIs(fbiAnswerRecordStart) && fIsPlaying != piUserAnswer) {
    // The question has been played; the answer starts with the user's first input.
    SetReadOnly(false);
    if (fGUIstate != nullptr)
      fGUIstate->SetBarHighlightBySection(tPlayingSection::psAnswer, 0);
    SetFlowText(AnswerRecordText);
    SetFlowSubText(gProgStr.Lines(1844));
    SetBarPlaying(-1, true);
    // Without a play limit, the question is repeated after eight bars at the recorded tempo: 2000
    // ms bars give 16000 ms.
    if (MaxPlayQuestion() == 0 && fSharedRes != nullptr && fSharedRes->SharedRessource() != nullptr) {
      const int32_t barMs = fRealTimeVoiceList->TimeSignature().BarLengthAtTempo(fRealTimeVoiceList->RecordedTempo());
      fSharedRes->SharedRessource()->AutoRepeatQuestionTimer->SetInterval(8 * barMs);
      fSharedRes->SetAutoRepeatQuestionTimerEnabled(true);
    }
    return;
  }
  tExcRealTimeFlow::PlaybackFinished(aAborted);
}

void tExcImitationFlow::CheckAddQuestionRepetition()
{
  // Forced repetition happens only without a play limit.
  if (MaxPlayQuestion() != 0 || fVoiceList == nullptr)
    return;
  const int limit = fVoiceList->TimeSignature().HasRhythm() ? 4 : 8;
  // This is called on a bar's last beat, before HandleAutoBarPlaying counts that bar, hence the
  // +1. With rhythm, the question repeats at the end of the fourth bar without input.
  if (BarsWaitedForAnswer + 1 < limit)
    return;
  if (QuestionPlayText.isEmpty())
    kvWarnInternal(QStringLiteral("tExcImitationFlow.CheckAddQuestionRepetition: QuestionPlayText is empty"));
  SetFlowText(QuestionPlayText);
  // The question is appended to the buffer between two section marks, so the answer section starts
  // after it; the instrument stays closed while the question plays.
  SetBeatFromPlayer(fbiQuestionPlayStart);
  if (gMidiPlayer != nullptr) {
    gMidiPlayer->SetMetronome(GetPlayWithMetronome());
    gMidiPlayer->AddVoiceList(fVoiceList, 0, -1);
  }
  SetBeatFromPlayer(fbiAnswerRecordStart);
  SetReadOnly(true);
}

void tExcImitationFlow::ProcessBeat(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat,
                                    tFlowSectionIdentifier aSection, tSectionBeatType aSectionBeatType)
{
  const bool timedWaiting = fRealTimeVoiceList != nullptr &&
                            fRealTimeVoiceList->AnswerWaitTiming() == uatTimedWaitForBars &&
                            fRealTimeVoiceList->WaitingForAnswer();
  // The answer's end is evaluated unless the list is still waiting for its first input in timed
  // mode; when evaluation stops playback, the beat is not processed further.
  if (GetIsAtSectionFinish(fbiAnswerRecordStart) && !timedWaiting) {
    if (fExerciseLink != nullptr)
      fExerciseLink->EvaluateAnswer();
    if (fIsPlaying == piNothing)
      return;
  }
  tExcRealTimeFlow::ProcessBeat(aTimeStamp, aBarNum, aBeatsInBar, aCurrentBeat, aSection, aSectionBeatType);
  if (fIsPlaying != piQuestionRecordAnswer || fRealTimeVoiceList == nullptr)
    return;
  // On a repeated question, the clap and pitch answers recorded for the selected voice are
  // emptied, and the view is refreshed only when something was cleared.
  if (aSection == fbiQuestionPlayStart && aSectionBeatType == sbtFirstBeatOfSection) {
    // The question is repeated: the answer so far no longer counts.
    if (QuestionIsAnswered && fExerciseLink != nullptr)
      fExerciseLink->SetAnswered(false);
    tVoiceStaff* voice = fRealTimeVoiceList->QuestionVoiceSelected();
    bool cleared = false;
    for (tVoiceGenericItemType type : {tVoiceGenericItemType::vgtClapList, tVoiceGenericItemType::vgtPitchList})
      if (auto* answers = dynamic_cast<tVoiceItemRealtimeList*>(
              voice != nullptr ? fRealTimeVoiceList->GenericItemList().GetRelated(voice, type) : nullptr);
          answers != nullptr && answers->HasContent()) {
        answers->ClearContent();
        cleared = true;
      }
    if (cleared && fManager != nullptr)
      fManager->Refresh();
  }
  // At the end of the question, the staff scrolls back to its start, and the last forced
  // repetition gets its own sub-text, chosen by whether the signature has rhythm.
  if (GetIsAtSectionFinish(fbiQuestionPlayStart)) {
    if (fGUIstate != nullptr)
      fGUIstate->NotifyGUI(tExcGuiProperty::egpStaffScrollToStart);
    if (IsLastForcedRepetition())
      SetFlowSubText(gProgStr.Lines(fRealTimeVoiceList->TimeSignature().HasRhythm() ? 842 : 1121));
  }
}
