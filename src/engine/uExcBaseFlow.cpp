/*
 * Turns the MIDI player's beat callbacks into a walk through the flow sections of one playback:
 * lead-in parts, count-in, question, second question section and answer recording. Setup is Clear,
 * then appending sections in rising beat order through MidiPlayerAddLeadIn, SetBeatFromPlayer and
 * CloneSection, then SetIsPlaying. For each beat, HeartBeat advances BeatCount, lets
 * tFlowSectionList find the section and beat type, and ProcessBeat updates the tonic-tone and
 * count-in display, the flow texts, the multiple-choice selection and the question play count.
 * PlayingStopped resets the state. tExcNonRealTimeFlow adds the user's replay pause and the
 * auto-repeat timer.
 */
#include "engine/uExcBaseFlow.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "score/uVoiceLists.h"
#include "sound/uMidiPlayer.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

namespace {

using enum tFlowSectionIdentifier;
using enum tSectionBeatType;
using enum tPlayItem;

// Indexed by the enum, so the order of these names must follow the enum's order.
const tEnumArray<tFlowSectionIdentifier, const char*> cSectionNames = {
    "fbiNotSet",           "fbiPlayTonicTones",    "fbiShowTonicTones",   "fbiFirstToneReminder",
    "fbiCountInQuestion",  "fbiQuestionPlayStart", "fbiQuestionSection2", "fbiCountInAnswer",
    "fbiAnswerRecordStart"};
const tEnumArray<tSectionBeatType, const char*> cBeatTypeNames = {"sbtNotSet", "sbtFirstBeatOfSection",
                                                                  "sbtFirstBeatOfBar", "sbtLastBeatOfBar", "sbtOther"};

bool IsCountIn(tFlowSectionIdentifier aSection)
{
  return aSection == fbiCountInQuestion || aSection == fbiCountInAnswer;
}

}  // namespace

QString FlowSectionName(tFlowSectionIdentifier aSection)
{
  return QString::fromLatin1(cSectionNames[aSection]);
}

QString SectionBeatTypeName(tSectionBeatType aType)
{
  return QString::fromLatin1(cBeatTypeNames[aType]);
}

// ---------------------------------------------------------------------------------------------
// tFlowSectionList

void tFlowSectionList::Clear()
{
  fItems.clear();
  fCurrentIndex = 0;
}

// Moves at most one section forward per call. The result is true when the following section starts
// on the same beat, and HeartBeat then calls again. For example, with sections at beats 0, 4, 8
// and 8, beat 8 moves from index 1 to 2 and returns true; the next call moves to index 3 and
// returns false.
bool tFlowSectionList::DetectSectionAndBeat(int aBeatCount, tFlowSectionIdentifier& aSection,
                                            tSectionBeatType& aSectionBeatType)
{
  aSection = fbiNotSet;
  aSectionBeatType = sbtNotSet;
  bool result = false;
  if (fItems.empty()) {
    kvWarnInternal(QStringLiteral("tFlowSectionList.DetectSectionAndBeat: Count=0"));
    return false;
  }
  // An index left out of range, for example by Clear, starts again at the first section.
  if (fCurrentIndex < 0 || fCurrentIndex >= Count())
    fCurrentIndex = 0;
  if (aBeatCount < fItems[size_t(fCurrentIndex)].Beat)
    kvWarnInternal(OSFormat(QStringLiteral("tFlowSectionList.DetectSectionAndBeat: aBeatCount:%3d is before current "
                                           "section Beat:%d"),
                            {aBeatCount, fItems[size_t(fCurrentIndex)].Beat}));
  if (fCurrentIndex + 1 < Count() && aBeatCount >= fItems[size_t(fCurrentIndex + 1)].Beat) {
    ++fCurrentIndex;
    if (fCurrentIndex + 1 < Count())
      result = aBeatCount == fItems[size_t(fCurrentIndex + 1)].Beat;
  }
  const tFlowSection& current = fItems[size_t(fCurrentIndex)];
  aSection = current.SectionID;
  // Only the first beat of a section is marked here. Any other beat is left sbtNotSet for the
  // caller to classify by bar position.
  aSectionBeatType = aBeatCount == current.Beat ? sbtFirstBeatOfSection : sbtNotSet;
  return result;
}

bool tFlowSectionList::CheckNextBeatIsSection(int aBeatCount, tFlowSectionIdentifier aSection) const
{
  const int next = fCurrentIndex + 1;
  // True only when the section right after the current one is aSection and starts exactly at
  // aBeatCount.
  return next >= 0 && next < Count() && fItems[size_t(next)].SectionID == aSection &&
         fItems[size_t(next)].Beat == aBeatCount;
}

tFlowSectionIdentifier tFlowSectionList::GetCurrentSection() const
{
  if (fCurrentIndex < 0 || fCurrentIndex >= Count())
    return fbiNotSet;
  return fItems[size_t(fCurrentIndex)].SectionID;
}

void tFlowSectionList::SetCurrentSectionIndex(tFlowSectionIdentifier aSection, int& aBeat)
{
  // An aBeat of -1 matches any beat, and the first matching section wins. Its beat is written back
  // through aBeat.
  for (int i = 0; i < Count(); ++i)
    if (fItems[size_t(i)].SectionID == aSection && (aBeat == -1 || fItems[size_t(i)].Beat == aBeat)) {
      fCurrentIndex = i;
      aBeat = fItems[size_t(i)].Beat;
      return;
    }
  kvWarnInternal(OSFormat(QStringLiteral("tFlowSectionList.SetCurrentSection: Section:%s Beat:%d not found"),
                          {FlowSectionName(aSection), aBeat}));
}

// ---------------------------------------------------------------------------------------------
// tExcBaseFlow

tExcBaseFlow::tExcBaseFlow(iFlowExerciseAxs* aExcLink, tExControlSettings* aControlSettings, tExGuiState* aGUIstate,
                           tExSharedRessourceHost* aSharedRes, tPlayItemSet aAllowedPlayItems)
    : fAllowedPlayItems(aAllowedPlayItems), fExerciseLink(aExcLink), fControlSettings(aControlSettings),
      fGUIstate(aGUIstate), fSharedRes(aSharedRes)
{
  // -1 means no multiple-choice option is selected at that section until one is set.
  for (int i = 0; i < EnumCount<tFlowSectionIdentifier>(); ++i)
    fSelectMultipleChoiceAtID[EnumFromOrd<tFlowSectionIdentifier>(i)] = -1;
}

void tExcBaseFlow::Clear()
{
  // BeatCount starts at -1 so the first HeartBeat increment makes it beat 0.
  BeatCount = -1;
  TicksAtBeat = -1;
  BarPlaying = -1;
  CountInText.clear();
  QuestionPlayText.clear();
  AnswerRecordText.clear();
  fFlowSections.Clear();
}

void tExcBaseFlow::SetIsPlaying(tPlayItem aValue)
{
  if (aValue != piNothing && !fAllowedPlayItems.Contains(aValue))
    kvWarnInternal(OSFormat(QStringLiteral("tExcBaseFlow.SetIsPlaying: IsPlaying:%d"), {Ord(aValue)}));
  fIsPlaying = aValue;
}

void tExcBaseFlow::SetBeatFromPlayer(tFlowSectionIdentifier aIdentifier)
{
  if (gMidiPlayer == nullptr || fVoiceList == nullptr) {
    kvWarnInternal(QStringLiteral("tExcBaseFlow.SetBeatFromPlayer: player or voice list not assigned"));
    return;
  }
  // The new section starts at the beat count of the player's longest track.
  fFlowSections.AddValues(aIdentifier,
                          gMidiPlayer->GetLongestTrackBeatCount(fVoiceList->TimeSignature().BeatLength(), 0));
}

void tExcBaseFlow::MidiPlayerAddLeadIn(tTimeSignature* aTimeSignature, bool aAllowCountIn, tKey* aKey,
                                       int aFirstMidiTone)
{
  if (gMidiPlayer == nullptr) {
    kvWarnInternal(QStringLiteral("tExcBaseFlow.MidiPlayerAddLeadIn: player not assigned"));
    return;
  }
  const int countInBars = aAllowCountIn ? GetCountInBarsQuestion() : 0;
  const tLeadInBeatMap beats = gMidiPlayer->AddLeadIn(aTimeSignature, countInBars, aKey, aFirstMidiTone);
  // Lead-in parts with a negative beat are absent and skipped. The rest are appended in this fixed
  // order, and since the section list only walks forward their beats must not decrease.
  const std::pair<int, tFlowSectionIdentifier> parts[] = {{beats.PlayTonicTones, fbiPlayTonicTones},
                                                          {beats.ShowTonicTones, fbiShowTonicTones},
                                                          {beats.FirstToneReminder, fbiFirstToneReminder},
                                                          {beats.CountIn, fbiCountInQuestion}};
  for (const auto& [beat, section] : parts)
    if (beat >= 0)
      fFlowSections.AddValues(section, beat);
}

void tExcBaseFlow::CloneSection(tFlowSectionIdentifier aSourceID, tFlowSectionIdentifier aDestinationID)
{
  if (fFlowSections.Count() == 0) {
    kvWarnInternal(QStringLiteral("tExcBaseFlow.CloneSection: Count:0"));
    return;
  }
  // Only the section appended last can be cloned. The copy starts on the same beat, which gives a
  // zero-length section that HeartBeat's loop handles on that beat.
  const tFlowSection& last = fFlowSections.Items(fFlowSections.Count() - 1);
  if (last.SectionID != aSourceID) {
    kvWarnInternal(QStringLiteral("tExcBaseFlow.CloneSection: Source is not last"));
    return;
  }
  fFlowSections.AddValues(aDestinationID, last.Beat);
}

bool tExcBaseFlow::DetectSectionAndBeatType(tFlowSectionIdentifier& aSection, tSectionBeatType& aSectionBeatType)
{
  const bool more = fFlowSections.DetectSectionAndBeat(BeatCount, aSection, aSectionBeatType);
  // Beats other than a section's first are classified by bar position, first beat of bar taking
  // precedence over last.
  if (aSectionBeatType == sbtNotSet)
    aSectionBeatType = IsFirstBeatOfBar() ? sbtFirstBeatOfBar : IsLastBeatOfBar() ? sbtLastBeatOfBar : sbtOther;
  fCurrentSection = aSection;
  fCurrentSectionBeatType = aSectionBeatType;
  return more;
}

void tExcBaseFlow::HeartBeat(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat, int aCurrentTicks)
{
  // Beats are ignored while nothing plays, which is why PlayingStopped sets piNothing first.
  if (fIsPlaying == piNothing)
    return;
  ++BeatCount;
  if (UpdateFlowFromBarNum && aBarNum >= 0) {
    const tFlowSectionIdentifier current = fFlowSections.GetCurrentSection();
    // With bar numbers from the player, a beat during the lead-in range (tonic tones up to the
    // question count-in, by enum order) jumps straight to the question start and takes over its
    // beat.
    if (Ord(current) >= Ord(fbiPlayTonicTones) && Ord(current) <= Ord(fbiCountInQuestion)) {
      int beat = -1;
      fFlowSections.SetCurrentSectionIndex(fbiQuestionPlayStart, beat);
      if (fFlowSections.GetCurrentSection() == fbiQuestionPlayStart)
        BeatCount = beat;
    }
  }
  TicksAtBeat = aCurrentTicks;
  // A current beat of -2 or -3 signals the end of playback, and -3 means it was aborted.
  // TicksAtBeat is still stored before that.
  if (aCurrentBeat == -2 || aCurrentBeat == -3) {
    PlaybackFinished(aCurrentBeat == -3);
    return;
  }
  bool more = true;
  // Repeats on one beat while several sections start on it, so each zero-length section is still
  // processed.
  while (more) {
    tFlowSectionIdentifier section = fbiNotSet;
    tSectionBeatType type = sbtNotSet;
    more = DetectSectionAndBeatType(section, type);
    if (AutoBarPlaying)
      HandleAutoBarPlaying(section, type, aBarNum);
    ProcessBeat(aTimeStamp, aBarNum, aBeatsInBar, aCurrentBeat, section, type);
    // Processing may have stopped the flow (the exercise stopped the question).
    if (fIsPlaying == piNothing || fFlowSections.Count() == 0)
      break;
  }
}

void tExcBaseFlow::PlaybackFinished(bool aAborted)
{
  // An aborted lead-in only switches off the tonic-tone or count-in display. A finished playback,
  // or any other abort, stops the question through the exercise as the end of playback.
  if (aAborted && fIsPlayingTonicTones)
    SetPlayingTonicTones(false, 0, -1, -1, -1);
  else if (aAborted && fIsPlayingCountIn)
    SetPlayingCountIn(false, 0, -1, -1, -1);
  else if (fExerciseLink != nullptr)
    fExerciseLink->StopQuestion(false, true);
}

void tExcBaseFlow::ProcessBeat(uint32_t /*aTimeStamp*/, int aBarNum, int aBeatsInBar, int aCurrentBeat,
                               tFlowSectionIdentifier aSection, tSectionBeatType aSectionBeatType)
{
  const int barLength = fVoiceList != nullptr ? fVoiceList->TimeSignature().BarLength() : 0;
  // During tonic tones each beat only updates that display, and no other section handling runs.
  if (aSection == fbiPlayTonicTones) {
    if (fVoiceList == nullptr)
      kvWarnInternal(QStringLiteral("tExcBaseFlow.ProcessBeat: TimeSignature not assigned"));
    else
      SetPlayingTonicTones(true, aBarNum, barLength, aCurrentBeat, aBeatsInBar);
    return;
  }
  // Count-in beats update the display on every beat and then go on to the section-start handling
  // below.
  if (IsCountIn(aSection)) {
    if (fVoiceList == nullptr)
      kvWarnInternal(QStringLiteral("tExcBaseFlow.ProcessBeat: TimeSignature not assigned"));
    else
      SetPlayingCountIn(true, aBarNum, barLength, aCurrentBeat, aBeatsInBar);
  }
  if (aSectionBeatType != sbtFirstBeatOfSection)
    return;
  // Leaving the tonic tones or a count-in switches that display off. Only one of the two is
  // switched off per call.
  if (aSection != fbiShowTonicTones && fIsPlayingTonicTones)
    SetPlayingTonicTones(false, 0, -1, -1, -1);
  else if (!IsCountIn(aSection) && fIsPlayingCountIn)
    SetPlayingCountIn(false, 0, -1, -1, -1);
  switch (aSection) {
    case fbiShowTonicTones:
      if (fIsPlayingTonicTones)
        SetPlayingTonicTones(false, 0, -1, -1, -1);
      break;
    case fbiFirstToneReminder: SetFlowText(gProgStr.Lines(847)); break;
    case fbiCountInQuestion:
    case fbiCountInAnswer: SetFlowText(CountInText.isEmpty() ? gProgStr.Lines(820) : CountInText); break;
    case fbiQuestionPlayStart:
      // Asking, repeating or recording shows QuestionPlayText only when one is set. Playing the
      // correct answer falls back to a program text, and playing the user's answer always shows a
      // program text.
      if (Ord(fIsPlaying) >= Ord(piQuestionAsk) && Ord(fIsPlaying) <= Ord(piQuestionRecordAnswer) &&
          !QuestionPlayText.isEmpty())
        SetFlowText(QuestionPlayText);
      else if (fIsPlaying == piQuestionCorrectAnswer)
        SetFlowText(QuestionPlayText.isEmpty() ? gProgStr.Lines(831) : QuestionPlayText);
      else if (fIsPlaying == piUserAnswer)
        SetFlowText(gProgStr.Lines(832));
      CheckSelectMultipleChoice(fbiQuestionPlayStart);
      // Each start of the question played for asking, repeating, recording or a multiple-choice
      // option counts towards the replay limit.
      if (fIsPlaying == piQuestionAsk || fIsPlaying == piQuestionAskRepeat || fIsPlaying == piQuestionRecordAnswer ||
          fIsPlaying == piMultipleChoiceOption)
        SetPlayQuestionCount(fPlayQuestionCount + 1);
      break;
    case fbiQuestionSection2:
      CheckSelectMultipleChoice(fbiQuestionSection2);
      // The second section counts as a play only when the section list begins with it, meaning
      // there was no question start before it.
      if (FirstSectionIs(fbiQuestionSection2))
        SetPlayQuestionCount(fPlayQuestionCount + 1);
      break;
    case fbiAnswerRecordStart:
      if (!AnswerRecordText.isEmpty())
        SetFlowText(AnswerRecordText);
      break;
    default: break;
  }
}

void tExcBaseFlow::BarStep(tSectionBeatType aSectionBeatType, int aBarNum, bool aUpdateManager)
{
  // With the player's bar numbers the cursor follows them. Otherwise it restarts at bar 0 on a
  // section start and moves up one bar at each first beat of a bar.
  if (UpdateFlowFromBarNum)
    SetBarPlaying(aBarNum, aUpdateManager);
  else if (aSectionBeatType == sbtFirstBeatOfSection)
    SetBarPlaying(0, aUpdateManager);
  else if (aSectionBeatType == sbtFirstBeatOfBar)
    SetBarPlaying(BarPlaying + 1, aUpdateManager);
}

void tExcBaseFlow::HandleAutoBarPlaying(tFlowSectionIdentifier aSection, tSectionBeatType aSectionBeatType, int aBarNum)
{
  if (!AutoBarPlaying)
    return;
  // Outside question and answer sections the cursor is hidden at each section start. A count-in
  // still counts bars internally without telling the manager.
  if (aSection != fbiQuestionPlayStart && aSection != fbiAnswerRecordStart) {
    if (aSectionBeatType == sbtFirstBeatOfSection && BarPlaying >= 0)
      SetBarPlaying(-1, true);
    if (IsCountIn(aSection))
      BarStep(aSectionBeatType, aBarNum, false);
    return;
  }
  BarStep(aSectionBeatType, aBarNum, true);
  // A bar index at or past BarsInQuestion is reported, except while the user's answer plays.
  if (fIsPlaying != piUserAnswer && BarPlaying >= BarsInQuestion)
    kvWarnInternal(OSFormat(
        QStringLiteral("tExcBaseFlow.HandleAutoBarPlaying: Section:%s SectionBeatType:%s BarNum:%d "
                       "BarPlaying:%d >= BarsInQuestion:%d"),
        {FlowSectionName(aSection), SectionBeatTypeName(aSectionBeatType), aBarNum, BarPlaying, BarsInQuestion}));
}

void tExcBaseFlow::PlayingStopped()
{
  // Stops beat handling first; Clear then resets the beat counters and the section list before the
  // displays are switched off.
  SetIsPlaying(piNothing);
  Clear();
  SetBarPlaying(-1, true);
  if (fGUIstate != nullptr)
    fGUIstate->SetCtrlBtnPlaying(-1, true);
  if (fIsPlayingTonicTones)
    SetPlayingTonicTones(false, 0, -1, -1, -1);
  if (fIsPlayingCountIn)
    SetPlayingCountIn(false, 0, -1, -1, -1);
  if (fGUIstate != nullptr)
    fGUIstate->NotifyGUI(tExcGuiProperty::egpStaffScrollToStart);
}

void tExcBaseFlow::SetPlayQuestionCount(int aValue)
{
  fPlayQuestionCount = aValue;
  UpdatePlayQuestionLimitText();
}

void tExcBaseFlow::SetBarPlaying(int aBarNum, bool aUpdateManager)
{
  BarPlaying = aBarNum;
  if (aUpdateManager && fManager != nullptr)
    fManager->SetBarPlaying(aBarNum);
}

bool tExcBaseFlow::FirstSectionIs(tFlowSectionIdentifier aIdentifier) const
{
  if (fFlowSections.Count() == 0)
    return false;
  const tFlowSection& first = fFlowSections.Items(0);
  if (first.Beat != 0)
    kvWarnInternal(QStringLiteral("tExcBaseFlow.FirstSectionIs: FirstSection BeatValue<>0"));
  return first.SectionID == aIdentifier;
}

bool tExcBaseFlow::IsInSection(tFlowSectionIdSet aSections) const
{
  return fIsPlaying != piNothing && aSections.Contains(fFlowSections.GetCurrentSection());
}

bool tExcBaseFlow::GetIsAtBeat(tFlowSectionIdentifier aIdentifier) const
{
  if (BeatCount < 0) {
    kvWarnInternal(QStringLiteral("tExcBaseFlow.GetIsAtBeat: BeatCount < 0"));
    return false;
  }
  return fFlowSections.GetCurrentSection() == aIdentifier && fCurrentSectionBeatType == sbtFirstBeatOfSection;
}

bool tExcBaseFlow::GetIsAtSectionFinish(tFlowSectionIdentifier aIdentifier) const
{
  const int current = fFlowSections.CurrentIndex();
  return fCurrentSectionBeatType == sbtFirstBeatOfSection && current > 0 && current < fFlowSections.Count() &&
         fFlowSections.Items(current - 1).SectionID == aIdentifier;
}

bool tExcBaseFlow::IsSectionAtNextBeat(tFlowSectionIdentifier aSection) const
{
  return BeatCount >= 0 && fFlowSections.CheckNextBeatIsSection(BeatCount + 1, aSection);
}

bool tExcBaseFlow::IsFirstBeatOfBar() const
{
  if (fVoiceList == nullptr) {
    kvWarnInternal(QStringLiteral("tExcBaseFlow.IsFirstBeatOfBar: fVoiceList not assigned"));
    return false;
  }
  return fVoiceList->TimeSignature().IsFirstBeatOfBar(BeatCount);
}

bool tExcBaseFlow::IsLastBeatOfBar() const
{
  if (fVoiceList == nullptr) {
    kvWarnInternal(QStringLiteral("tExcBaseFlow.IsLastBeatOfBar: fVoiceList not assigned"));
    return false;
  }
  return fVoiceList->TimeSignature().IsLastBeatOfBar(BeatCount);
}

int tExcBaseFlow::MaxPlayQuestion() const
{
  return fControlSettings != nullptr ? fControlSettings->GetIntegerValue(tControlledSetting::lsMaxPlayQuestion) : 0;
}

bool tExcBaseFlow::CheckAllowReplay() const
{
  const int maximum = MaxPlayQuestion();
  // Replay is refused only for an unanswered question with a positive limit already reached. For
  // example, with limit 3 and 3 plays the result is false; with limit 0 there is no limit.
  return !(!QuestionIsAnswered && maximum > 0 && fPlayQuestionCount >= maximum);
}

void tExcBaseFlow::UpdatePlayQuestionLimitText()
{
  if (fGUIstate == nullptr)
    return;
  const int maximum = MaxPlayQuestion();
  // The text shows the remaining plays, max(0, limit - plays). For example, limit 3 after 1 play
  // gives 2. It is cleared when there is no limit or the question is answered.
  if (maximum > 0 && !QuestionIsAnswered)
    fGUIstate->SetStringValue(tExcGuiProperty::egpPlayQuestionLimitText,
                              OSFormat(gProgStr.Lines(423), {std::max(0, maximum - fPlayQuestionCount)}));
  else
    fGUIstate->SetStringValue(tExcGuiProperty::egpPlayQuestionLimitText, QString());
}

bool tExcBaseFlow::GetHasCountInBar(bool aOnContinousRepetition) const
{
  using enum tControlledSetting;
  if (fControlSettings == nullptr)
    return false;
  // A count-in needs the setting to be checked and either available or forced on. During
  // continuous repetition it is dropped when the count-in position is the first question only.
  bool result = (fControlSettings->GetAvailable(lsPlayCountIn) || fControlSettings->GetForcedOn(lsPlayCountIn)) &&
                fControlSettings->GetChecked(lsPlayCountIn);
  if (result && aOnContinousRepetition && fControlSettings->GetAvailable(lsCountInPos) &&
      fControlSettings->CountInPosition() == tCountInPositionFileV71::cipFirstQuestion)
    result = false;
  return result;
}

int tExcBaseFlow::GetCountInBarsQuestion() const
{
  if (!GetHasCountInBar(false))
    return 0;
  // One bar when a count-in applies but its bar count is not adjustable.
  if (fControlSettings->GetAvailable(tControlledSetting::lsCountInBars))
    return fControlSettings->GetIntegerValue(tControlledSetting::lsCountInBars);
  return 1;
}

void tExcBaseFlow::SetFlowText(const QString& aText)
{
  // FlowTextOnSubText swaps the two info lines, and SetFlowSubText uses the opposite one.
  if (fGUIstate != nullptr)
    fGUIstate->SetStringValue(FlowTextOnSubText ? tExcGuiProperty::egpInfoTextSub : tExcGuiProperty::egpInfoText,
                              aText);
}

void tExcBaseFlow::SetFlowSubText(const QString& aText)
{
  if (fGUIstate != nullptr)
    fGUIstate->SetStringValue(FlowTextOnSubText ? tExcGuiProperty::egpInfoText : tExcGuiProperty::egpInfoTextSub,
                              aText);
}

void tExcBaseFlow::SetPlayingTonicTones(bool aOn, int aBarNum, int aBarLength, int aBeatInBar, int aBeatsInBar)
{
  // The text is set only when the display turns from off to on, so the repeated per-beat calls
  // during tonic tones do not rewrite it.
  const bool switchingOn = aOn && !fIsPlayingTonicTones;
  fIsPlayingTonicTones = aOn;
  if (fVoiceList != nullptr) {
    if (aOn)
      fVoiceList->Key().ShowTonicTones(true, aBarNum, aBarLength, aBeatInBar, aBeatsInBar);
    else
      fVoiceList->Key().ShowTonicTones(false, 0, -1, -1, -1);
  }
  if (fManager != nullptr)
    fManager->Refresh();
  if (switchingOn)
    SetFlowText(gProgStr.Lines(845));
}

void tExcBaseFlow::SetPlayingCountIn(bool aOn, int aBarNum, int aBarLength, int aBeatInBar, int aBeatsInBar)
{
  fIsPlayingCountIn = aOn;
  if (fVoiceList != nullptr) {
    if (aOn)
      fVoiceList->ShowCountIn(true, aBarNum, aBarLength, aBeatInBar, aBeatsInBar);
    else
      fVoiceList->ShowCountIn(false, 0, -1, -1, -1);
  }
  if (fManager != nullptr)
    fManager->Refresh();
}

void tExcBaseFlow::CheckSelectMultipleChoice(tFlowSectionIdentifier aIdentifier)
{
  // It is only reported when the flow is not on the first beat of that section; a selection set
  // for the section is still applied.
  if (!GetIsAtBeat(aIdentifier))
    kvWarnInternal(QStringLiteral("tExcBaseFlow.CheckSelectMultipleChoice: not at beat"));
  const int id = fSelectMultipleChoiceAtID[aIdentifier];
  if (id < 0)
    return;
  tMultipleChoiceOptionList* options = fVoiceList != nullptr ? fVoiceList->MultipleChoice() : nullptr;
  if (options == nullptr) {
    kvWarnInternal(QStringLiteral("tExcBaseFlow.CheckSelectMultipleChoice: fVoiceList.MultipleChoice not assigned"));
    return;
  }
  // The manager is refreshed only when the selection actually changed.
  if (options->SetSelectedID(id) && fManager != nullptr)
    fManager->Refresh();
}

// ---------------------------------------------------------------------------------------------
// tExcNonRealTimeFlow

void tExcNonRealTimeFlow::Clear()
{
  tExcBaseFlow::Clear();
  UserHasPausedReplay = false;
}

void tExcNonRealTimeFlow::CheckStartAutoRepeatTimer()
{
  if (fControlSettings == nullptr || !fControlSettings->GetChecked(tControlledSetting::lsAutoReplayQuestion))
    return;
  const int maximum = MaxPlayQuestion();
  // The timer is not started once the plays reach a positive limit, or after the user paused
  // replay. With limit 0 and a pause, plays >= 0 always holds, so it stays off.
  if ((maximum > 0 || UserHasPausedReplay) && fPlayQuestionCount >= maximum)
    return;
  if (fSharedRes != nullptr)
    fSharedRes->SetAutoRepeatQuestionTimerEnabled(true);
}
