// tVGMelodyScoreLib: questions from lesson score references (header uVoiceGenerators.h).

#include "engine/uVoiceGenerators.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uRandom.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary.h"
#include "score/uSheet.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "score/uVoices_Derived.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

#include <algorithm>
#include <limits>

namespace {

const QString cAccompanyName = QStringLiteral("Accompany");
const QString cAccompanyLeadSheetName = QStringLiteral("Accompany(LeadSheetVoice)");
const QString cEvaluatedLeadSheetName = QStringLiteral("Evaluated(LeadSheetVoice)");

bool IsChordVoice(const tVoiceStaff* aVoice)
{
  return dynamic_cast<const tVoiceChordQuality*>(aVoice) != nullptr;
}

// The passage of a reference within its score: a stored passage may name bars far outside the
// score, and nothing lies beyond the score's bars.
struct tPassage
{
  tNotePosition Start;
  tNotePosition End;
};

// Full-range passages come back as stored. Otherwise a start before bar -1 moves to bar 0,
// position 0, and an end past the last bar moves to the last bar at its full bar length. For
// example, with 8 bars and a stored end in bar 12, the end becomes bar 7 at BarLength(), while a
// start at bar -1 is kept.
tPassage PassageOf(tLessonScoreReference& aScoreRef, tLibScore& aScore, const tVoiceListStaff& aScoreList)
{
  tPassage passage{aScoreRef.PositionStart(), aScoreRef.PositionEnd()};
  if (!tNotePosition::IsFullRange(passage.Start, passage.End)) {
    // std::max keeps lastBar at 0 for an empty list, where BarCount() - 1 would give -1.
    const int32_t lastBar = std::max(aScoreList.BarCount() - 1, 0);
    if (passage.Start.BarNum < -1)
      passage.Start = tNotePosition::Create(0, 0);
    if (passage.End.BarNum > lastBar)
      passage.End = tNotePosition::Create(lastBar, aScore.BarLength());
  }
  return passage;
}

// The voices whose update bracket the generation opened; whatever is still open when the
// generation ends (also by an exception) is closed.
class tUpdateBrackets
{
public:
  ~tUpdateBrackets() { CloseAll(); }
  // Every voice opened here gets exactly one EndUpdate, either from CloseAll or from whoever
  // empties Voices() first.
  void Open(tVoiceStaff* aVoice)
  {
    aVoice->BeginUpdate();
    fVoices.push_back(aVoice);
  }
  // Updates are ended in reverse order of opening.
  void CloseAll()
  {
    while (!fVoices.empty()) {
      tVoiceStaff* voice = fVoices.back();
      fVoices.pop_back();
      voice->EndUpdate();
    }
  }
  // CompleteQuestion takes this vector and pops every voice as it ends its update, so the
  // destructor later finds nothing left and no voice is ended twice.
  std::vector<tVoiceStaff*>& Voices() { return fVoices; }

private:
  std::vector<tVoiceStaff*> fVoices;
};

// Copies the passage of aScoreVoice into aVoice, which joins the list at aInsertAt (-1: at the
// end) unless it is in it already; a lead-sheet voice brings its harmony voice right after it.
// False (reported) when there is nothing to copy.
bool CopyScoreVoice(const tPassage& aPassage, const tVoiceListStaff& aScore, const tVoiceStaff* aScoreVoice,
                    tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList, int aInsertAt, tUpdateBrackets& aBrackets)
{
  // Runs before the voice joins the list, so a null source or target changes nothing in
  // aVoiceList.
  if (aScoreVoice == nullptr || aVoice == nullptr) {
    kvWarnInternal(QStringLiteral("tVGMelodyScoreLib.GenerateQuestion: ScoreRef Voice type not supported"));
    return false;
  }
  // A voice already in the list, such as a given question voice, keeps its place; only a new voice
  // is inserted.
  if (!aVoiceList.Contains(aVoice)) {
    int index = aInsertAt;
    // Any index outside 0..Count(), including the -1 default, means appending.
    if (index < 0 || index > aVoiceList.Count())
      index = aVoiceList.Count();
    aVoiceList.Insert(index, aVoice);
    auto* chordVoice = dynamic_cast<tVoiceChordQuality*>(aVoice);
    // The harmony voice is inserted only into a list that owns its objects. TakeHarmonyVoice hands
    // it over, and it lands directly after the chord voice, which is why the given-voice loop
    // advances its insert position by 2 after a chord voice.
    if (chordVoice && chordVoice->HarmonyVoice() && aVoiceList.OwnsObjects())
      aVoiceList.Insert(index + 1, chordVoice->TakeHarmonyVoice().release());
  }
  // The update bracket opens before the copy, so all copying happens inside BeginUpdate; the
  // bracket stays open until CompleteQuestion or the tUpdateBrackets destructor closes it.
  aBrackets.Open(aVoice);
  aVoice->AssignRange(aScoreVoice, aPassage.Start, aPassage.End, tAssignMode::amConvert, false);
  aVoiceList.GenericItemList().AssignRange(aVoice, &aScore.GenericItemList(), aScoreVoice, aPassage.Start, aPassage.End,
                                           tVoiceGenericItemTypeSet{}, tAssignMode::amConvert);
  // Chord voices keep the MIDI profile they already have; every other copied voice becomes
  // primary.
  if (!IsChordVoice(aVoice))
    aVoice->SetMidiProfile(tVoiceMidiProfile::vmpPrimary);
  return true;
}

// Gives the mask bit for the voice's destination stave, as collected for CreateStavesInUse. Stave
// 3 gives 0x0008, and staves below 0 or above 15 add no bit.
uint16_t StaveBit(const tVoiceStaff* aVoice)
{
  const int stave = aVoice->StaffDestStave();
  return stave >= 0 && stave < 16 ? uint16_t(1u << stave) : 0;
}

void TakeTimeAndSwing(const tVoiceListStaff& aScore, tVoiceListStaff& aVoiceList)
{
  aVoiceList.TimeSignature().SetIndex(aScore.TimeSignature().Index());
  aVoiceList.SetSwingOptions(aScore.Swing8th(), aScore.Swing16th());
}

// When the score has no page label, a label already on the target is reset, so no label is carried
// over from an earlier question.
void TakePageLabel(const tVoiceListStaff& aScore, tVoiceListStaff& aVoiceList)
{
  const tLabelPage* label = aScore.SheetParams().PageLabel();
  if (label != nullptr)
    aVoiceList.SheetParams().SetPageLabel(label->Caption());
  else if (aVoiceList.SheetParams().PageLabel() != nullptr)
    aVoiceList.SheetParams().SetPageLabel(QString());
}

// Only rnkMelody and rnkNoTranspose take the whole key from the score; the scale is taken from the
// score in every case.
void TakeScoreKey(const tScoreLibExSetup& aSetup, const tVoiceListStaff& aScore, tVoiceListStaff& aVoiceList)
{
  if (aSetup.RootNKey() == tRootNKeyFileV7::rnkMelody || aSetup.RootNKey() == tRootNKeyFileV7::rnkNoTranspose)
    aVoiceList.Key().Assign(&aScore.Key());
  aVoiceList.Key().SetScale(aScore.Key().Scale());
}

}  // namespace

// ---- Setup, bag, current reference -----------------------------------------------------------

tScoreLibExSetup* tVGMelodyScoreLib::ScoreLibSetup() const
{
  // Null when no setup is assigned or when the assigned setup is of another type.
  return dynamic_cast<tScoreLibExSetup*>(fExerciseSetup);
}

void tVGMelodyScoreLib::SetExerciseSetup(tExSetupBase* aExSetup)
{
  tVGItemSelection::SetExerciseSetup(aExSetup);
  // Forgets the current reference of every mode, because the references belonged to the previous
  // setup.
  fCurrentScoreRef = {};
  const tScoreLibExSetup* setup = ScoreLibSetup();
  if (aExSetup != nullptr && setup == nullptr)
    kvWarnInternal(QStringLiteral("tVGMelodyScoreLib.SetExerciseSetup: ExerciseSetup not tScoreLibExSetup"));
  // The item count follows the reference list, and is 0 when the setup is not a tScoreLibExSetup.
  SetItemCount(setup ? setup->ScoreReferenceList().Count() : 0);
}

void tVGMelodyScoreLib::Reset()
{
  tVGItemSelection::Reset();
  // Cleared tempos make TempoChanged report true until a new reference has been chosen over an old
  // one.
  fPreviousScoreTempo = {};
}

tLessonScoreReference* tVGMelodyScoreLib::GetCurrentScoreRef() const
{
  // Only a present reference is checked. The first failing check is reported, and the reference is
  // returned either way.
  tLessonScoreReference* result = fCurrentScoreRef[Mode()];
  if (result == nullptr)
    return result;
  const auto report = [&](const char* aWhat) {
    kvWarnInternal(OSFormat(QStringLiteral("tVGMelodyScoreLib.GetCurrentScoreRef: %s ExampleMode:%d result:%d"),
                            {QString::fromLatin1(aWhat), int(fExampleMode), int(result != nullptr)}));
  };
  if (fExerciseSetup == nullptr)
    report("ExerciseSetup not assigned");
  else if (!tExSetupBase::IsSaneExSetup(fExerciseSetup))
    report("ExerciseSetup InSane");
  else if (!result->IsSane())
    report("ScoreRef InSane");
  return result;
}

tLessonScoreReference* tVGMelodyScoreLib::ChooseScoreRef(bool aForGivenVoice)
{
  const int mode = Mode();
  tLessonScoreReference* previous = fCurrentScoreRef[mode];
  // The outgoing reference's tempo is saved for TempoChanged before the new choice replaces it; 0
  // means no reference was there.
  fPreviousScoreTempo[mode] = previous != nullptr ? previous->Tempo() : 0;

  tScoreLibExSetup* setup = ScoreLibSetup();
  const int count = setup ? setup->ScoreReferenceList().Count() : 0;
  if (count < 1) {
    kvWarnInternal(OSFormat(aForGivenVoice
                                ? QStringLiteral("tVGMelodyScoreLib.GenerateQuestion: (2) ScoreReferenceList.Count:%d")
                                : QStringLiteral("tVGMelodyScoreLib.GenerateQuestion: ScoreReferenceList.Count:%d"),
                            {count}));
    return nullptr;
  }
  // Example mode always uses reference 0.
  int index = 0;
  if (!fExampleMode) {
    index = GetScoreIndex(setup->RandomOrder());
    // Reference 0 serves only examples; within a round the last reference comes twice.
    if (setup->FirstIsSample() && index < count - 1)
      ++index;
  }
  tLessonScoreReference* scoreRef = nullptr;
  if (aForGivenVoice)
    scoreRef = setup->ScoreReferenceList().Items(index);  // an index outside the list throws
  else {
    if (index < 0 || index >= count) {
      kvWarnInternal(OSFormat(QStringLiteral("tVGMelodyScoreLib.GenerateQuestion: ScoreIndex:%d out of range Count:%d"),
                              {index, count}));
      return nullptr;
    }
    scoreRef = setup->ScoreReferenceList().Items(index);
  }
  kvAssert(scoreRef != nullptr && scoreRef->IsSane(),
           QStringLiteral("tVGMelodyScoreLib.GenerateQuestion: NewScoreRef is InSane"));
  // The choice is stored before the score check, so a reference without a score still becomes
  // current; GetTempo and the other readers check Score() themselves.
  fCurrentScoreRef[mode] = scoreRef;
  // A reference that was not resolved against the library has no music to copy.
  if (scoreRef->Score() == nullptr) {
    kvWarnInternal(QStringLiteral("tVGMelodyScoreLib.GenerateQuestion: ScoreRef without score"));
    return nullptr;
  }
  return scoreRef;
}

// ---- Questions -------------------------------------------------------------------------------

void tVGMelodyScoreLib::GenerateQuestion(tVoiceListStaff& aVoiceList,
                                         const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice)
{
  // A null reference leaves aVoiceList unchanged.
  tLessonScoreReference* scoreRef = ChooseScoreRef(false);
  if (scoreRef == nullptr)
    return;
  // ChooseScoreRef returns a reference only when the setup exists, so this dereference follows
  // that check.
  const tScoreLibExSetup& setup = *ScoreLibSetup();
  tLibScore& libScore = *scoreRef->Score();
  const tVoiceListStaff& score = *libScore.VoiceList();
  const tPassage passage = PassageOf(*scoreRef, libScore, score);
  // From here on every copied voice stays inside its update. An early return or an exception
  // closes the updates through the destructor.
  tUpdateBrackets brackets;

  TakeTimeAndSwing(score, aVoiceList);
  bool chords = false;
  uint16_t staves = 0;
  tVoiceStaff* firstQuestionVoice = nullptr;
  tVoiceStaff* chordAnswerLeadSheet = nullptr;
  // Only voices that have a slot in the reference's voice flags are looked at.
  const int count = std::min(score.CountRealVoices(true), int(tLessonScoreReference::cVoiceFlagCount));
  for (int i = 0; i < count; ++i) {
    const tVoiceStaff* scoreVoice = score.RealVoices(i);
    if (scoreVoice == nullptr || !scoreRef->GetVoiceIsIncluded(i))
      continue;
    const bool evaluated = scoreRef->GetVoiceIsEvaluated(i);
    const bool accompanying = scoreRef->GetVoiceIsAccompanying(i);
    const bool chordVoice = IsChordVoice(scoreVoice);
    // chords becomes true at the first evaluated chord voice and stays true for the remaining
    // voices of the loop.
    if (chordVoice && evaluated)
      chords = true;
    // Each evaluated voice gets a question voice from the callback. An evaluated chord voice
    // additionally gets the lead-sheet copy below.
    if (evaluated) {
      if (!aOnCreateQuestionVoice)
        kvWarnInternal(QStringLiteral("tVGMelodyScoreLib.GenerateQuestion: OnCreateQuestionVoice not assigned"));
      else {
        tVoiceStaff* questionVoice = aOnCreateQuestionVoice();
        if (CopyScoreVoice(passage, score, scoreVoice, questionVoice, aVoiceList, -1, brackets)) {
          questionVoice->SetVisible(true);
          staves |= StaveBit(questionVoice);
          if (firstQuestionVoice == nullptr)
            firstQuestionVoice = questionVoice;
        }
      }
    }
    // Extra copies are made for accompanying voices that are not evaluated, and for evaluated
    // chord voices, which become the answer lead sheet.
    if ((accompanying && !evaluated) || (chordVoice && evaluated)) {
      tVoiceStaff* extra = nullptr;
      if (chordVoice)
        extra = chords ? new tVoiceChordLeadSheet(true, tVoiceRole::vrAnswer, cEvaluatedLeadSheetName)
                       : new tVoiceChordLeadSheet(true, tVoiceRole::vrAccompany, cAccompanyLeadSheetName);
      else
        extra = new tVoiceStaff(true, tVoiceRole::vrAccompany, cAccompanyName);
      if (!CopyScoreVoice(passage, score, scoreVoice, extra, aVoiceList, -1, brackets))
        continue;
      const bool evaluatedLeadSheet = chordVoice && evaluated;
      if (evaluatedLeadSheet)
        chordAnswerLeadSheet = extra;
      // With ShowAllVoices every extra voice is visible and claims its stave. Otherwise only the
      // evaluated lead sheet is shown, and it claims no stave bit here.
      if (setup.ShowAllVoices()) {
        extra->SetVisible(true);
        staves |= StaveBit(extra);
      } else
        extra->SetVisible(evaluatedLeadSheet);
    }
  }

  TakePageLabel(score, aVoiceList);
  aVoiceList.CreateStavesInUse(score.SheetParams().Staves(), staves);
  TakeScoreKey(setup, score, aVoiceList);
  // Without any question voice CompleteQuestion is skipped, fEvaluatedVoiceIsChords keeps its old
  // value, and the destructor of brackets ends the open updates.
  if (firstQuestionVoice == nullptr) {
    kvWarnInternal(QStringLiteral("tVGMelodyScoreLib.GenerateQuestion: QuestionVoice not assigned"));
    return;
  }
  CompleteQuestion(*scoreRef, aVoiceList, firstQuestionVoice, chordAnswerLeadSheet, chords, false, brackets.Voices());
  fEvaluatedVoiceIsChords[Mode()] = chords;
}

// Fills the given voice from the reference's evaluation voice and inserts the other included
// voices right after it. The null check on aVoice runs after ChooseScoreRef, so the current
// reference has already moved on.
void tVGMelodyScoreLib::GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList)
{
  tLessonScoreReference* scoreRef = ChooseScoreRef(true);
  if (scoreRef == nullptr)
    return;
  if (aVoice == nullptr) {
    kvWarnInternal(QStringLiteral("tVGMelodyScoreLib.GenerateQuestion: QuestionVoice not assigned"));
    return;
  }
  const tScoreLibExSetup& setup = *ScoreLibSetup();
  tLibScore& libScore = *scoreRef->Score();
  const tVoiceListStaff& score = *libScore.VoiceList();
  const tPassage passage = PassageOf(*scoreRef, libScore, score);
  tUpdateBrackets brackets;

  TakeTimeAndSwing(score, aVoiceList);
  const int evaluationIndex = scoreRef->EvaluationVoiceIndex();
  const tVoiceStaff* evaluationVoice = score.RealVoices(evaluationIndex);
  const bool chords = IsChordVoice(evaluationVoice);
  // A polyphonic result is reduced to one line, but only after a successful copy.
  if (CopyScoreVoice(passage, score, evaluationVoice, aVoice, aVoiceList, -1, brackets) && aVoice->GetIsPolyphonic())
    aVoice->ConvertPolyToMonophonic();
  TakePageLabel(score, aVoiceList);

  // A chord evaluation voice claims no stave bit, because CompleteQuestion gives it a new F-clef
  // stave of its own.
  uint16_t staves = chords ? 0 : StaveBit(aVoice);
  tVoiceStaff* chordAnswerLeadSheet = nullptr;
  // Extras are inserted in score order right after the given voice.
  int insertAt = aVoiceList.IndexOf(aVoice) + 1;
  const int count = std::min(score.CountRealVoices(true), int(tLessonScoreReference::cVoiceFlagCount));
  for (int i = 0; i < count; ++i) {
    const tVoiceStaff* scoreVoice = score.RealVoices(i);
    const bool isEvaluation = i == evaluationIndex;
    // The evaluation voice is skipped as an extra, unless it is a chord voice; in that case it is
    // also copied as the answer lead sheet.
    if (scoreVoice == nullptr || !scoreRef->GetVoiceIsIncluded(i) || (isEvaluation && !chords))
      continue;
    const bool chordVoice = IsChordVoice(scoreVoice);
    tVoiceStaff* extra = nullptr;
    if (chordVoice)
      extra = chords ? new tVoiceChordLeadSheet(true, tVoiceRole::vrAnswer, cEvaluatedLeadSheetName)
                     : new tVoiceChordLeadSheet(true, tVoiceRole::vrAccompany, cAccompanyLeadSheetName);
    else
      extra = new tVoiceStaff(true, tVoiceRole::vrAccompany, cAccompanyName);
    if (!CopyScoreVoice(passage, score, scoreVoice, extra, aVoiceList, insertAt, brackets))
      continue;
    // The next extra goes after this one, and past the harmony voice that follows a chord voice in
    // an owning list. For example, with the given voice at 0 and a chord extra at 1 with its
    // harmony voice at 2, the next insert position is 3.
    insertAt = aVoiceList.IndexOf(extra) + (chordVoice && aVoiceList.OwnsObjects() ? 2 : 1);
    const bool chordEvaluation = isEvaluation && chords;
    if (chordEvaluation)
      chordAnswerLeadSheet = extra;
    if (setup.ShowAllVoices()) {
      extra->SetVisible(true);
      staves |= StaveBit(extra);
    } else
      extra->SetVisible(chordEvaluation);
  }

  aVoiceList.CreateStavesInUse(score.SheetParams().Staves(), staves);
  if (!chords)
    aVoice->SetMidiProfile(tVoiceMidiProfile::vmpPrimary);
  TakeScoreKey(setup, score, aVoiceList);
  CompleteQuestion(*scoreRef, aVoiceList, aVoice, chordAnswerLeadSheet, chords, true, brackets.Voices());
  fEvaluatedVoiceIsChords[Mode()] = chords;
}

// Gives a chord question its own stave, transposes, ends the update brackets opened by the
// GenerateQuestion overloads, and then refreshes staves, clefs and MIDI attack offsets.
void tVGMelodyScoreLib::CompleteQuestion(tLessonScoreReference& aScoreRef, tVoiceListStaff& aVoiceList,
                                         tVoiceStaff* aQuestionVoice, tVoiceStaff* aChordAnswerLeadSheet, bool aChords,
                                         bool aGivenVoice, std::vector<tVoiceStaff*>& aUpdating)
{
  const tScoreLibExSetup& setup = *ScoreLibSetup();
  const tVoiceListStaff& score = *aScoreRef.Score()->VoiceList();
  const bool noTranspose = setup.RootNKey() == tRootNKeyFileV7::rnkNoTranspose;

  if (aChords) {
    const int stave = aVoiceList.SheetParams().Staves().AddStave(tClefType::ctF, tStaveGroupType::sgtNotGrouped);
    aQuestionVoice->SetStaffDestStave(stave);
    // The answer lead sheet shares the new stave only when the extra voices are hidden.
    if (!setup.ShowAllVoices() && aChordAnswerLeadSheet != nullptr)
      aChordAnswerLeadSheet->SetStaffDestStave(stave);
  }

  if (!noTranspose) {
    // base is the smallest move from the score's key root to the target key root. The octave
    // candidates are built from the question voice's tone range, and one of them is picked at
    // random.
    const int base = TransposeBase(score.Key().ScaleRootAbsoluteTone(), aVoiceList.Key().ScaleRootAbsoluteTone());
    const tPitchRangeFileV6 range = setup.ToneRange();
    int highest = 0;
    int lowest = 0;
    aQuestionVoice->GetHighestAndLowestTone(highest, lowest);
    const std::vector<int> candidates = GetPossibleTranspositions(highest, lowest, range.Lo, range.Hi, base);
    const int shift = candidates[size_t(OSRandom(int(candidates.size())))];
    for (tVoiceStaff* voice : aVoiceList) {
      // Harmony voices are not transposed here.
      if (voice->IsHarmonyVoice())
        continue;
      // In chord mode every voice except the question voice moves only by base, so it keeps its
      // octave. Without chords, all voices move by the same randomly chosen shift.
      voice->Transpose(aChords && voice != aQuestionVoice ? base : shift);
    }
  } else if (aChords)
    aQuestionVoice->TransposeToOctave(43);

  aVoiceList.SheetParams().SetShortestNoteValue(score.GetShortestNoteValue(false));
  aVoiceList.SyncVoiceLengths();
  // The updates end here, in reverse order of opening, before the stave and clef updates that
  // follow. Popping leaves nothing for the tUpdateBrackets destructor.
  while (!aUpdating.empty()) {
    tVoiceStaff* voice = aUpdating.back();
    aUpdating.pop_back();
    voice->EndUpdate();
  }
  aVoiceList.SetAllAutoCalcNotesStave(false);
  // The flag is false only for a chord question whose extra voices are hidden.
  aVoiceList.UpdateStavesContentsInfo(!(aChords && !setup.ShowAllVoices()));
  // Clefs are set automatically only when a transposition was done.
  if (!noTranspose)
    aVoiceList.AutoSetClefOfStaves(setup.ToneRangeClef(), aQuestionVoice->StaffDestStave());
  // The given-voice path computes attack offsets relative to the question voice; the other path
  // uses the whole list.
  if (aGivenVoice)
    aVoiceList.UpdateMidiAttackOffset(aQuestionVoice, setup.ReduceAccompaniment());
  else
    aVoiceList.UpdateMidiAttackOffset(setup.ReduceAccompaniment());
}

// ---- Transposition ---------------------------------------------------------------------------

int tVGMelodyScoreLib::TransposeBase(int aFromRoot, int aToRoot)
{
  // The root difference is folded into -6..6. From root 2 to root 11 the difference is 9, which
  // becomes -3; from 11 to 2 it is -9, which becomes 3. Exactly 6 and -6 stay as they are.
  int base = aToRoot - aFromRoot;
  if (base > 6)
    base -= 12;
  else if (base < -6)
    base += 12;
  return base;
}

// Tries the 15 octave offsets from -84 to 84 on top of aBase and returns aBase + offset for every
// offset that keeps the shifted range inside aRangeLow..aRangeHigh. For example, highest 72,
// lowest 60, base 2 and range 55..79: offset 0 leaves room 5 above and 7 below, so it fits; -12 is
// 5 too low and 12 is 7 too high, so the result is {2}.
std::vector<int> tVGMelodyScoreLib::GetPossibleTranspositions(int aHighest, int aLowest, int aRangeLow, int aRangeHigh,
                                                              int aBase)
{
  const int high = aHighest + aBase;
  const int low = aLowest + aBase;
  std::vector<int> candidates;
  bool remembered = false;
  int bestShortfall = std::numeric_limits<int>::min();
  int bestOffset = 0;
  for (int offset = -84; offset <= 84; offset += 12) {
    const int roomAbove = aRangeHigh - offset - high;
    const int roomBelow = offset + low - aRangeLow;
    if (roomAbove >= 0 && roomBelow >= 0) {
      candidates.push_back(aBase + offset);
      continue;
    }
    // For an offset that does not fit, the shortfall is the sum of the negative rooms. The strict
    // comparison keeps the first, lowest offset among those with the best shortfall.
    const int shortfall = std::min(roomAbove, 0) + std::min(roomBelow, 0);
    if (shortfall > bestShortfall) {
      bestShortfall = shortfall;
      bestOffset = offset;
      remembered = true;
    }
  }
  // The result always holds at least one value, which the caller's random pick depends on.
  if (candidates.empty())
    candidates.push_back(remembered ? aBase + bestOffset : 60);
  return candidates;
}

// ---- Tempo and the current score -------------------------------------------------------------

int tVGMelodyScoreLib::GetTempo()
{
  const tScoreLibExSetup* setup = ScoreLibSetup();
  if (setup == nullptr)
    return tVGItemSelection::GetTempo();
  tLessonScoreReference* scoreRef = fCurrentScoreRef[Mode()];
  // The question's own tempo is used only under tclQuestionTempo and only for a reference with a
  // score; every other case uses the fixed tempo.
  if (setup->TempoControl() == tExSetupTempoControl::tclQuestionTempo && scoreRef != nullptr &&
      scoreRef->Score() != nullptr)
    return scoreRef->Tempo();
  return setup->TempoFixed();
}

bool tVGMelodyScoreLib::TempoChanged()
{
  const tScoreLibExSetup* setup = ScoreLibSetup();
  if (setup == nullptr || setup->TempoControl() != tExSetupTempoControl::tclQuestionTempo)
    return false;
  tLessonScoreReference* scoreRef = fCurrentScoreRef[Mode()];
  const int32_t previous = fPreviousScoreTempo[Mode()];
  // Reports a change when there is no current reference or no tempo was saved before the last
  // choice.
  if (scoreRef == nullptr || previous == 0)
    return true;
  return scoreRef->Tempo() != previous;
}

int tVGMelodyScoreLib::BarCount() const
{
  tLessonScoreReference* scoreRef = fCurrentScoreRef[Mode()];
  if (scoreRef == nullptr || scoreRef->Score() == nullptr)
    return 1;
  const tNotePosition start = scoreRef->PositionStart();
  const tNotePosition end = scoreRef->PositionEnd();
  // A full-range reference counts all bars of the score; otherwise the count is both end bars
  // inclusive. For example, bars 2 to 5 give 4.
  if (tNotePosition::IsFullRange(start, end))
    return scoreRef->Score()->BarCount();
  return end.BarNum - start.BarNum + 1;
}

int tVGMelodyScoreLib::NumTonesToEvaluate() const
{
  tLessonScoreReference* scoreRef = fCurrentScoreRef[Mode()];
  if (scoreRef == nullptr || scoreRef->Score() == nullptr)
    return 1;
  // Counts all items of the score's evaluation voice, not only those in the passage; it falls back
  // to 1 when that voice is missing.
  const tVoiceStaff* voice = scoreRef->Score()->VoiceList()->RealVoices(scoreRef->EvaluationVoiceIndex());
  return voice != nullptr ? voice->Count() : 1;
}

bool tVGMelodyScoreLib::CurrentScoreHasRhythm() const
{
  const tLessonScoreReference* scoreRef = fCurrentScoreRef[Mode()];
  return scoreRef != nullptr && scoreRef->Score() != nullptr &&
         scoreRef->Score()->TimeSignature() != tTimeSignatureIndex::tsNoTime;
}

tNoteValue tVGMelodyScoreLib::ShortestNoteValue(bool aFromScore) const
{
  const tLessonScoreReference* scoreRef = fCurrentScoreRef[Mode()];
  if (aFromScore && scoreRef != nullptr && scoreRef->Score() != nullptr)
    return scoreRef->Score()->VoiceList()->GetShortestNoteValue(false);
  // Falls back to a quarter note when aFromScore is false or there is no score.
  return tNoteValue::nvQuarter;
}
