// Question scores: the question with its options, the real-time question with its recording
// tempo and time reference, the rhythm and pitch questions, and the question with an editable
// answer voice.

#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists_Internal.h"
#include "theory/uTimeSignature.h"

#include <algorithm>
#include <cmath>

using namespace kvVoiceKinds;

// ---------------------------------------------------------------------------------------------
// tVoiceListQuestion

// ---------------------------------------------------------------------------------------------
// Solfege buttons

void tSolfegeSettings::Clear()
{
  // The defaults are key step 60, no octave offset and an empty option set.
  KeyStepI = 60;
  OctaveOffsetFromStepI = 0;
  Options = tSolfegeOptions();
}

int tSolfegeSettings::GetButtonCount() const
{
  // One octave gives 12 buttons and two octaves give 24, and the top tone adds one more; with both
  // options the count is 25.
  int count = 12;
  if (Options.Contains(tSolfegeOption::soTwoOctaves))
    count += 12;
  if (Options.Contains(tSolfegeOption::soAddTopTone))
    count += 1;
  return count;
}

bool tSolfegeSettings::HasOption(tSolfegeOption aOption) const
{
  // Only options with an ordinal up to 7 are read here or written by SetOption. Higher ones read
  // as false and are ignored.
  return Ord(aOption) <= 7 && Options.Contains(aOption);
}

void tSolfegeSettings::SetOption(tSolfegeOption aOption, bool aValue)
{
  if (Ord(aOption) <= 7)
    Options.Set(aOption, aValue);
}

QString tSolfegeSettings::DebugStr() const
{
  // cNames is indexed by option ordinal up to soStickyUpdate, so its order must follow the enum.
  // Each name keeps its trailing comma, as in "[TwoOctaves,AddTopTone,]".
  static const char* const cNames[] = {"TwoOctaves", "AddTopTone", "PrefRomanTonenaming", "StickyUpdate"};
  QString list;
  for (int i = 0; i <= Ord(tSolfegeOption::soStickyUpdate); ++i)
    if (Options.Contains(tSolfegeOption(i)))
      list += QLatin1String(cNames[i]) + QLatin1Char(',');
  return OSFormat("KeyStepI=%d, OctaveOffset=%d, [%s]", {KeyStepI, OctaveOffsetFromStepI, list});
}

// ---------------------------------------------------------------------------------------------

tVoiceListQuestion::tVoiceListQuestion(bool aHasMultipleChoice) : tVoiceListStaff(true, 0)
{
  // The option list exists only when asked for; otherwise fMultipleChoiceOptions stays null.
  if (aHasMultipleChoice)
    fMultipleChoiceOptions = std::make_unique<tMultipleChoiceOptionList>();
}

tVoiceListQuestion::~tVoiceListQuestion() = default;

void tVoiceListQuestion::AssignVoicelist(const tVoiceListBase* aVoiceList, bool aAssignVoices)
{
  // The base part is copied first. A non-question source leaves the options as they are; a
  // question source's options are deep-copied, or dropped if it has none.
  tVoiceListStaff::AssignVoicelist(aVoiceList, aAssignVoices);
  const auto* source = dynamic_cast<const tVoiceListQuestion*>(aVoiceList);
  if (source == nullptr)
    return;
  if (source->fMultipleChoiceOptions) {
    if (!fMultipleChoiceOptions)
      fMultipleChoiceOptions = std::make_unique<tMultipleChoiceOptionList>();
    fMultipleChoiceOptions->Assign(*source->fMultipleChoiceOptions);
  } else {
    fMultipleChoiceOptions.reset();
  }
}

void tVoiceListQuestion::ResetVoiceList(const tStaffVoiceArray& aVoices)
{
  // tEnd's destructor calls EndUpdate, so the update bracket closes even when a later step throws.
  BeginUpdate();
  struct tEnd
  {
    tVoiceListQuestion* List;
    ~tEnd() { List->EndUpdate(); }
  } end{this};

  if (tVoiceBase* limited = LimitedVoice(); limited != nullptr && tVoiceBase::IsSaneVoice(limited))
    limited->Clear();

  // The kept set is the passed voices plus every question voice, plus the harmony voice of each
  // kept chord-symbol voice, so a kept chord voice never loses its harmony.
  tStaffVoiceArray keep = aVoices;
  const tStaffVoiceArray questions = QuestionVoices();
  keep.insert(keep.end(), questions.begin(), questions.end());
  for (tVoiceStaff* voice : *this)
    if (tVoiceStaff* harmony = HarmonyVoiceOf(voice); harmony != nullptr && StaffVoicesContains(keep, voice))
      keep.push_back(harmony);

  // A selection that will survive is remembered, and the index is parked at -1 through the Direct
  // setter; otherwise the selection is cleared through SetSelectedVoiceIndex.
  tVoiceStaff* selected =
      GetSelectedVoiceIndex() >= 0 && GetSelectedVoiceIndex() < Count() ? GetSelectedVoice() : nullptr;
  tVoiceStaff* remembered = nullptr;
  if (selected != nullptr && StaffVoicesContains(keep, selected)) {
    remembered = selected;
    SetSelectedVoiceIndexDirect(-1);
  } else {
    SetSelectedVoiceIndex(-1);
  }

  // Walking backwards means a removal never shifts voices not yet visited. Kept voices are emptied
  // and lose their related generic items, and the rest are removed.
  for (int i = Count() - 1; i >= 0; --i) {
    tVoiceStaff* voice = Items(i);
    if (StaffVoicesContains(keep, voice)) {
      voice->Clear();
      GenericItemList().ClearRelatedAllTypes(voice);
    } else {
      // A voice that a plain list lets go of leaves the update bracket with it.
      if (!OwnsObjects())
        voice->EndUpdate();
      Remove(voice);
    }
  }

  // The index is looked up again because removals shift positions. A voice selected at 3 returns
  // as 2 if voice 1 was removed.
  if (remembered != nullptr)
    SetSelectedVoiceIndexDirect(IndexOf(remembered));
}

// ---------------------------------------------------------------------------------------------
// tVoiceListRealTime

tVoiceListRealTime::tVoiceListRealTime() : tVoiceListQuestion(false) {}

void tVoiceListRealTime::AssignVoicelist(const tVoiceListBase* aVoiceList, bool aAssignVoices)
{
  // The tempo, the next-bar flag and the waiting state are copied from a real-time source; the
  // reference time stamp is not.
  tVoiceListQuestion::AssignVoicelist(aVoiceList, aAssignVoices);
  if (const auto* source = dynamic_cast<const tVoiceListRealTime*>(aVoiceList)) {
    fRecordedTempo = source->fRecordedTempo;
    fReferenceFromNextBar = source->fReferenceFromNextBar;
    fWaitingForAnswer = source->fWaitingForAnswer;
  }
}

int tVoiceListRealTime::GetUserAnswerListCount(tVoiceStaff* aRelatedVoice) const
{
  // Without a real-time list for the voice, both warnings are issued and -1 is returned.
  if (tVoiceItemRealtimeList* list = GenericItemList().GetRelatedRealtimeList(aRelatedVoice))
    return list->UserAnswerListCount();
  kvWarnInternal(QStringLiteral("tVoiceListRealTime.GetUserAnswerListCount: lVoiceGenericItem not assigned"));
  kvWarnInternal(
      QStringLiteral("tVoiceListRealTime.GetUserAnswerListCount: lVoiceGenericItem not tVoiceItemRealtimeList"));
  return -1;
}

void tVoiceListRealTime::SetRecordedTempo(int32_t aTempo)
{
  tVoiceStaff* question = QuestionVoiceSelected();
  if (question == nullptr) {
    kvWarnInternal(QStringLiteral("tVoiceListRealTime.SetRecordedTempo: QuestionVoice not assigned"));
    return;
  }
  // Played positions are recomputed only when the question has notes and either the tempo changed
  // or its first note has no position yet (negative). The tempo is then stored and passed on to
  // the question's generic items.
  if (question->Count() > 0 && (aTempo != fRecordedTempo || question->Items(0)->PlayedPositionTime() < 0))
    question->UpdatedPlayedPosition(aTempo);
  fRecordedTempo = aTempo;
  GenericItemList().SetRelatedRecordingTempo(question, aTempo);
}

void tVoiceListRealTime::SetReferenceTimeStamp(uint32_t aTimeStamp, int32_t aRecordedTempo)
{
  // A tempo of zero or below is rejected before any state changes.
  if (aRecordedTempo <= 0) {
    kvWarnInternal(QStringLiteral("tVoiceListRealTime.SetReferenceTimeStamp: aRecordedTempo invalid"));
    return;
  }
  if (aTimeStamp == 0)
    aTimeStamp = gClock().TickCount();
  // A pitch list sets the reference 30 clock ticks after the stamp; a stamp of 0 is first replaced
  // by the current tick count.
  fReferenceTimeStamp = fHasPitch ? aTimeStamp + 30 : aTimeStamp;
  SetRecordedTempo(aRecordedTempo);
  // While an answer is still awaited, the reference moves back one bar for each leading bar of
  // rests. With 2 such bars and a 2000 ms bar, it moves 4000 ms earlier.
  const int leading = LeadingBarsWithRests();
  if (leading > 0 && fWaitingForAnswer)
    AdjustReferenceTimeStamp(-leading, 0);
}

void tVoiceListRealTime::ResetReferenceTimeStamp()
{
  fReferenceTimeStamp = 0;
  fReferenceFromNextBar = true;
}

int32_t tVoiceListRealTime::BarLengthMs() const
{
  return TimeSignature().BarLengthAtTempo(fRecordedTempo);
}

void tVoiceListRealTime::AdjustReferenceTimeStamp(int aBarsOffset, int aBeatsOffset)
{
  // For 1 bar and 2 beats in a 4-beat bar, the factor is 1.5; with a 2000 ms bar the reference
  // moves 3000 ms later. The offset is rounded to the nearest value and wraps within uint32_t.
  const int beats = TimeSignature().BeatsInBar();
  // A signature without beats moves by whole bars only.
  const float factor = float(aBarsOffset) + (beats > 0 ? float(aBeatsOffset) / float(beats) : 0.0f);
  const int64_t offset = int64_t(std::nearbyint(double(BarLengthMs()) * double(factor)));
  fReferenceTimeStamp = uint32_t(int64_t(fReferenceTimeStamp) + offset);
}

bool tVoiceListRealTime::IsTimeStampNextBar(uint32_t aTimeStamp) const
{
  const int32_t barLength = BarLengthMs();
  // A bar length of zero or less never counts as the next bar.
  if (barLength <= 0)
    return false;
  // The difference is read as signed, so a stamp slightly before the reference gives a negative
  // fraction. Past half a bar counts as the next bar: with a 2000 ms bar, 1200 ms gives 0.6 and
  // true. Beyond one bar only a warning is issued.
  const float d = float(int32_t(aTimeStamp - fReferenceTimeStamp)) / float(barLength);
  if (d > 1)
    kvWarnInternal(QStringLiteral("tVoiceListRealTime.IsTimeStampNextBar: TimeStamp is after next bar"));
  return d > 0.5f;
}

void tVoiceListRealTime::FirstInputReceived(uint32_t aTimeStamp, int32_t aTempo)
{
  // Only the first input while waiting acts. In untimed mode that input becomes the reference at
  // the given tempo. In timed mode the reference moves one bar later if fReferenceFromNextBar is
  // set. Clearing the wait keeps later inputs from moving it again.
  if (!fWaitingForAnswer)
    return;
  if (fAnswerWaitTiming == tAnswerWaitTiming::uatUntimedWait) {
    fReferenceFromNextBar = false;
    SetReferenceTimeStamp(aTimeStamp, aTempo);
  } else if (fReferenceFromNextBar) {
    AdjustReferenceTimeStamp(1, 0);
  }
  fWaitingForAnswer = false;
}

void tVoiceListRealTime::SetReferenceFromNextBar(bool aValue)
{
  if (aValue != fReferenceFromNextBar)
    fReferenceFromNextBar = aValue;
}

int tVoiceListRealTime::LeadingBarsWithRests()
{
  tVoiceStaff* question = QuestionVoiceSelected();
  // With no question voice selected, this returns 0 leading bars.
  return question != nullptr ? question->GetLeadingBarsWithRests() : 0;
}

// ---------------------------------------------------------------------------------------------
// Rhythm and pitch questions

tVoiceItemClapList* tVoiceListRhythm::AddRelatedClapList(tVoiceStaff* aRelatedVoice)
{
  // The static_cast relies on AddRelatedItemType returning a clap list for vgtClapList.
  return static_cast<tVoiceItemClapList*>(
      GenericItemList().AddRelatedItemType(aRelatedVoice, tVoiceGenericItemType::vgtClapList));
}

tVoiceListPitch::tVoiceListPitch()
{
  // SetReferenceTimeStamp reads fHasPitch to add its 30-tick offset.
  fHasPitch = true;
}

tVoiceItemPitchList* tVoiceListPitch::AddRelatedPitchList(tVoiceStaff* aRelatedVoice)
{
  return static_cast<tVoiceItemPitchList*>(
      GenericItemList().AddRelatedItemType(aRelatedVoice, tVoiceGenericItemType::vgtPitchList));
}

tVoiceItemPitchList* tVoiceListPitch::GetRelatedPitchList(tVoiceStaff* aRelatedVoice)
{
  // A null voice means the currently selected question voice.
  return GenericItemList().GetRelatedPitchList(aRelatedVoice != nullptr ? aRelatedVoice : QuestionVoiceSelected());
}

void tVoiceListPitch::SetOctaveIndependent(bool aOctaveIndependent)
{
  // Every pitch list among the generic items is changed, whichever voice it belongs to.
  for (int i = 0; i < GenericItemList().Count(); ++i)
    if (auto* pitchList = dynamic_cast<tVoiceItemPitchList*>(GenericItemList().Items(i)))
      pitchList->SetOctaveIndependent(aOctaveIndependent);
}

// ---------------------------------------------------------------------------------------------
// tVoiceListEdit

tVoiceListEdit::tVoiceListEdit(bool aHasMultipleChoice) : tVoiceListQuestion(aHasMultipleChoice) {}

void tVoiceListEdit::AssignVoicelist(const tVoiceListBase* aVoiceList, bool aAssignVoices)
{
  tVoiceListQuestion::AssignVoicelist(aVoiceList, aAssignVoices);
  if (const auto* source = dynamic_cast<const tVoiceListEdit*>(aVoiceList))
    SetSolfegeSettings(source->SolfegeSettings());
}

void tVoiceListEdit::SetShowGrayedRests(bool aValue)
{
  // A rhythm edit voice gets the same grayed-rests setting as the list.
  tVoiceListQuestion::SetShowGrayedRests(aValue);
  if (auto* rhythm = dynamic_cast<tVoiceEditRhythm*>(GetEditVoice()))
    rhythm->SetShowGrayedRests(aValue);
}

void tVoiceListEdit::ResetVoiceList(const tStaffVoiceArray& aVoices)
{
  // The edit voice joins the kept voices, so the reset empties it but never removes it.
  tStaffVoiceArray voices = aVoices;
  if (tVoiceEdit* edit = GetEditVoice())
    voices.push_back(edit);
  tVoiceListQuestion::ResetVoiceList(voices);
}

tVoiceEdit* tVoiceListEdit::GetEditVoice() const
{
  // This returns null when the selected voice is not an edit voice.
  return AsEdit(GetSelectedVoice());
}

void tVoiceListEdit::SetEditVoice(tVoiceEdit* aValue)
{
  SetSelectedVoice(aValue);
  // When the voice is not in the list, the selection does not take it and only a warning is
  // issued.
  if (aValue != nullptr && GetSelectedVoice() == nullptr)
    kvWarnInternal(
        OSFormat("tVoiceListEdit.SetEditVoice: Voice not in VoiceList Index:%d Count:%d", {IndexOf(aValue), Count()}));
}

tVoiceEdit* tVoiceListEdit::GetSelectedAnswerVoice() const
{
  // A selected answer voice is returned as an edit voice. A selected question voice gives its
  // related answer voice, and any other role gives null.
  tVoiceStaff* selected = GetSelectedVoice();
  if (selected == nullptr)
    return nullptr;
  if (selected->VoiceRole() == tVoiceRole::vrAnswer)
    return AsEdit(selected);
  if (selected->VoiceRole() == tVoiceRole::vrQuestion)
    return selected->GetRelatedAnswerVoice();
  return nullptr;
}

void tVoiceListEdit::SetIsReadOnly(bool aValue)
{
  // The flag is stored and applied to every answer voice; an answer voice that is not an edit
  // voice is only warned about.
  fIsReadOnly = aValue;
  for (tVoiceStaff* voice : AnswerVoices()) {
    if (tVoiceEdit* edit = AsEdit(voice))
      edit->SetIsReadOnly(aValue);
    else
      kvWarnInternal(QStringLiteral("tVoiceListEdit.SetIsReadOnly: AnswerVoice wrong type"));
  }
}

bool tVoiceListEdit::HasVisibleFirstTones(bool& aHasDoubleAccidentals) const
{
  // The result is true if any edit voice shows its first tone. The out-flag is set when such a
  // tone's drawn accidental has value 2 or draws an extra natural.
  bool result = false;
  aHasDoubleAccidentals = false;
  for (tVoiceStaff* voice : *this) {
    const tVoiceEdit* edit = AsEdit(voice);
    if (edit == nullptr || !edit->VisibleFirstTone())
      continue;
    result = true;
    tAccidental& drawn = const_cast<tNote*>(edit->FirstTone())->DrawnAccidental();
    if (drawn.Value() == 2 || drawn.DrawExtraNatural())
      aHasDoubleAccidentals = true;
  }
  return result;
}

bool tVoiceListEdit::EditVoiceAccidentalsAllowed() const
{
  // Accidentals need an existing edit voice that allows them and is not read-only, and its
  // destination stave must exist and use a pitched clef.
  const tVoiceEdit* edit = GetEditVoice();
  if (edit == nullptr || !edit->AllowedTools().Accidentals() || edit->IsReadOnly())
    return false;
  const tStave* stave = SheetParams().Staves().Items(edit->StaffDestStave());
  return stave != nullptr && IsPitchedClef(stave->ClefType());
}

// ---------------------------------------------------------------------------------------------
// tVoiceListChordProg

tVoiceListChordProg::tVoiceListChordProg() : tVoiceListEdit(true) {}
