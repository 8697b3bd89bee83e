/*
 * Picks chord, interval, scale or progression questions from a bag of (item ID, play type) entries
 * and writes the chosen item into the question voice at a random root height that the key and the
 * tone range allow. SetExerciseSetup loads the tone definitions and settles the root rule.
 * GenerateQuestion cleans the staves, chooses the key, draws from the bag, chooses a variant,
 * builds the candidate root heights (GetAcceptedSteps or GetNextAcceptedSteps, then
 * GetAdjustedToneRange) and writes the notes with GetChordTones. The multiple-choice code reuses
 * GetChordTones and reads the question state that GenerateQuestion leaves (chord, variant, height,
 * step offset, reversal), so its options line up with the last question.
 */
#include "engine/uVoiceGeneratorQuestionList.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uRandom.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "score/uVoices_Derived.h"
#include "theory/uKey.h"
#include "theory/uNote_Diatonic.h"
#include "theory/uNote_PlayType.h"
#include "theory/uTimeSignature.h"

namespace {

// Item IDs that the scale rules below treat as natural and melodic minor.
constexpr int cNaturalMinor = 5;
constexpr int cMelodicMinor = 8;

// Shows aText as an alert; used where a question or option cannot be built as set up.
void ShowAlert(const QString& aText)
{
  OSShowMessage(tOSMessageType::omtAlert, 1, aText, QString());
}

}  // namespace

// Owns the defined tone list and the bag of pending questions.
tVGQuestionList::tVGQuestionList()
    : fDefinedChords(std::make_unique<tDefinedTonesDataList>()),
      fQuestionSelectionSet(std::make_unique<tQuestionItemList>())
{}

tVGQuestionList::~tVGQuestionList() = default;

// ---------------------------------------------------------------------------------------------
// Setup and reset

void tVGQuestionList::SetExerciseSetup(tExSetupBase* aExSetup)
{
  using enum tToneDefinitionType;
  // The base call sets fChordExSetup, which every following line reads.
  tVGChordExSetup::SetExerciseSetup(aExSetup);
  if (const tToneDefinitionList* list = fChordExSetup->ToneDefinitionList())
    fDefinedChords->UpdateFromToneDefinitionList(*list, fChordExSetup->ChordVoicing());
  const tToneDefinitionType type = fChordExSetup->ToneDefinitionType();
  fTonesAreChords = type == tdtChordProgression;
  fChordRootSelection = fChordExSetup->ChordRootSelection();
  // Single chords and inversions never use the interval-only root rule: they start from the
  // four-note check, which MakePossibleRootToneList steps down to triad and interval when the
  // chord is too small.
  if ((type == tdtChord || type == tdtChordInversion) && fChordRootSelection == tChordRootOptions::crDiatonicInterval)
    fChordRootSelection = tChordRootOptions::crDiatonic4Notes;
  // Progressions and scales always start on the root of the key.
  if (type == tdtChordProgression || type == tdtScale)
    fChordRootSelection = tChordRootOptions::crRootOfKey;
}

void tVGQuestionList::Reset()
{
  tVGChordExSetup::Reset();
  fQuestionChordID = -1;
  fQuestionChordVariant = 0;
  fQuestionSelectionSet->Clear();
  fQuestionChord = nullptr;
  fDefinedChords->ClearEvaluationCount();
  fRootToneIndex = -1;
  // MIDI tone 60 is also the fallback height when no candidate is left.
  fNoteHeight = 60;
  fQuestionReversed = false;
}

// ---------------------------------------------------------------------------------------------
// The bag

void tVGQuestionList::AddQuestionSelections()
{
  if (fChordExSetup == nullptr)
    return;
  const tUniqueIntegerList& checked = fChordExSetup->CheckedIDlist();
  // Before the first question the bag gets enough copies for a whole round. Example: QuestionCount
  // 10, three checked items, two play types: (10 - 1) / (3 * 2) + 1 = 2 copies each, 12 entries.
  // With loose distribution it is always 2 copies. Later refills add one copy.
  int copies = 1;
  if (fQuestionChordID < 0) {
    if (fLooseDistribution)
      copies = 2;
    else if (checked.Count() > 0) {
      const int questionCount = fChordExSetup->QuestionCount();
      kvAssert(questionCount != 0, QStringLiteral("tVGQuestionList.AddQuestionSelections: QuestionCount=0"));
      copies = (questionCount - 1) / (checked.Count() * int(fPlayTypes.size())) + 1;
    }
  }
  // One entry for every play type, checked ID and copy, so each combination is equally likely
  // within a fill.
  for (tPlayMethodFileV6 playType : fPlayTypes)
    for (int id : checked.Values())
      for (int c = 0; c < copies; ++c)
        fQuestionSelectionSet->Add(id, playType);
  // Descending and played forward only, melodic minor sounds as natural minor: not asked then.
  if (fDefinedChords->ToneDefinitionType() == tToneDefinitionType::tdtScale &&
      fChordExSetup->GetPlayMethod(tPlayMethodFileV6::pcDescending) &&
      fChordExSetup->GetPlayMethodOption(tPlayMethodFileV6::pcDescending) == tPlayCombinationFileV6::poForw &&
      checked.Contains(cNaturalMinor) && checked.Contains(cMelodicMinor))
    fQuestionSelectionSet->RemoveCombination(cMelodicMinor, tPlayMethodFileV6::pcDescending);
}

// Draws a random entry and deletes it, so each entry is asked once before the bag is refilled.
void tVGQuestionList::GetNewQuestionChordID(int& aQuestionChordID, tPlayMethodFileV6& aPlayType)
{
  if (fExampleMode)
    kvWarnInternal(QStringLiteral("tVGQuestionList.GetNewQuestionChordID: Not implemented for exampleMode"));
  const int checkedCount = fChordExSetup != nullptr ? fChordExSetup->CheckedIDlist().Count() : 0;
  // With loose distribution the bag is topped up as soon as fewer entries than checked items
  // remain, so items are not asked in strict rounds.
  if (fQuestionSelectionSet->Count() == 0 || (fLooseDistribution && fQuestionSelectionSet->Count() < checkedCount))
    AddQuestionSelections();
  if (fQuestionSelectionSet->Count() == 0) {
    kvAssert(false, QStringLiteral("_WARNINTERNAL_GetNewQuestionChordID: fQuestionSelectionSet.Count=") +
                        QString::number(fQuestionSelectionSet->Count()));
    // Second try after the assert, for the case where the first refill added nothing.
    AddQuestionSelections();
  }
  if (fExampleMode)
    kvWarnInternal(QStringLiteral("tVGQuestionList.PickRandomQuestionSelection: Not implemented for exampleMode"));
  const int count = fQuestionSelectionSet->Count();
  // Still empty means no checked IDs: ID 0, ascending.
  if (count == 0) {
    aQuestionChordID = 0;
    aPlayType = tPlayMethodFileV6::pcAscending;
  } else {
    // A single entry is taken without a random draw.
    const int position = count == 1 ? 0 : OSRandom(count);
    aQuestionChordID = fQuestionSelectionSet->Items(position)->ChordID();
    aPlayType = fQuestionSelectionSet->Items(position)->PlayType();
    fQuestionSelectionSet->Delete(position);
  }
  kvAssert(
      aQuestionChordID >= 0,
      OSFormat(QStringLiteral("_ERR_GetNewQuestionChordID: aQuestionChordID:%d out of range"), {aQuestionChordID}));
}

// Returns the current question to the bag as a new entry; calling it twice leaves two entries.
void tVGQuestionList::PutQuestionBackInSelectionSet()
{
  fQuestionSelectionSet->Add(fQuestionChordID, fQuestionPlaytype);
}

// ---------------------------------------------------------------------------------------------
// Generating

void tVGQuestionList::CleanStaves(tVoiceListStaff& aVoiceList) const
{
  tSystem& staves = aVoiceList.SheetParams().Staves();
  if (staves.Count() == 0) {
    kvWarnInternal(OSFormat(QStringLiteral("tVGQuestionList.CleanStaves: Count:%d"), {staves.Count()}));
    return;
  }
  // The first staff stays, and its partner too when it is part of a grand staff; the rest are
  // removed from the end.
  const int keep = staves.Items(0)->IsPartOfGrandStaff() ? 2 : 1;
  while (staves.Count() > keep) {
    const int before = staves.Count();
    staves.RemoveStave(before - 1);
    // Stops when RemoveStave leaves the count unchanged, which would otherwise loop forever.
    if (staves.Count() == before)
      break;
  }
}

// Falls back to variant 0 when the chosen index has no variant; null before any question.
const tChordDefinitionBase* tVGQuestionList::QuestionVariant() const
{
  if (fQuestionChord == nullptr)
    return nullptr;
  const tChordDefinitionBase* variant = fQuestionChord->GetChordVariant(fQuestionChordVariant);
  return variant != nullptr ? variant : fQuestionChord->GetChordVariant(0);
}

// Closed voicing may pick any variant, open voicing any but variant 0 when there are two or more
// (count 3 gives 1 or 2), other voicings variant 0.
int tVGQuestionList::ChooseVariant() const
{
  const int count = fQuestionChord->GetVariantCount();
  switch (fChordExSetup->ChordVoicing()) {
    case tChordVoicingFileV6::cvClosed: return OSRandom(count);
    case tChordVoicingFileV6::cvOpen: return count >= 2 ? 1 + OSRandom(count - 1) : 0;
    default: return 0;
  }
}

void tVGQuestionList::GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList)
{
  using enum tToneDefinitionType;
  if (fExampleMode)
    kvWarnInternal(QStringLiteral("tVGQuestionList.GenerateQuestion: Not implemented for exampleMode"));
  // The key must be chosen before the root heights, since MakePossibleRootToneList reads it.
  CleanStaves(aVoiceList);
  ChooseKey(aVoiceList);
  try {
    kvAssert(aVoice != nullptr && fChordExSetup != nullptr,
             QStringLiteral("_ERR_tVGQuestionList.GenerateQuestion: no question voice or setup"));
    const tToneDefinitionType type = fDefinedChords->ToneDefinitionType();
    // Kept so that a repeat of the same item does not reuse the same height.
    const int previousID = fQuestionChordID;
    GetNewQuestionChordID(fQuestionChordID, fQuestionPlaytype);
    fQuestionChord = fDefinedChords->GetItemByID(fQuestionChordID);
    kvAssert(fQuestionChord != nullptr,
             OSFormat(QStringLiteral("_ERR_tVGQuestionList.GenerateQuestion: no tone definition, id:%d"),
                      {fQuestionChordID}));
    aVoiceList.SetPlayChoice(fQuestionPlaytype);
    fQuestionChordVariant = ChooseVariant();

    tKey& key = aVoiceList.Key();
    if (fTonesAreChords) {
      // For progressions the key's scale comes from the progression's first variant.
      key.SetScale(fQuestionChord->GetChordVariant(0)->DetectScale());
      if (fChordExSetup->FixedRootTone())
        key.AdjustKeyToRoot(0);
    }
    const bool descending = fQuestionPlaytype == tPlayMethodFileV6::pcDescending;
    // Both the root index and the root offset depend on the direction, e.g. a descending interval
    // is rooted on its second tone.
    fRootToneIndex = fQuestionChord->GetRootToneIndex(type, fQuestionChordVariant, descending);
    fDefinedChordRootOffset = GetChordRootOffset(fQuestionChord, descending);

    // With no candidate height the voice is left as it was; an alert has already been shown.
    if (!MakePossibleRootToneList(aVoiceList))
      return;

    std::vector<uint8_t> candidates = fPossibleRootTones;
    // Removes the previous height by swapping in the last candidate. Example: {48, 55, 60}, same
    // ID, previous height 60: {48, 55}. A single candidate is kept even when it repeats.
    if (candidates.size() > 1 && fQuestionChordID == previousID)
      for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i] == fNoteHeight) {
          candidates[i] = candidates.back();
          candidates.pop_back();
          break;
        }
    fNoteHeight = candidates.empty() ? 60 : candidates[size_t(OSRandom(int(candidates.size())))];

    // EndUpdate is also called on the exception path, so the voice is never left in update mode.
    aVoice->BeginUpdate();
    try {
      aVoice->Clear();
      if (fTonesAreChords) {
        fNotationStepOffset = 0;
        fQuestionReversed = false;
        GetChordTones(aVoice, fQuestionChord, fQuestionChordVariant, fNoteHeight, 0, false);
        aVoiceList.SetKeyScaleRootMidiTone(aVoice);
      } else {
        // Without a root tone index the height itself gives the scale degree; otherwise the root
        // tone's key degree minus its defined step, so the root is written on its degree in the
        // key.
        if (fRootToneIndex <= 0)
          fNotationStepOffset = key.GetScaleDegree(fNoteHeight);
        else {
          const tChordDefinitionBase* variant = QuestionVariant();
          // Caps the root index at the last tone of the chosen variant.
          const int rootIndex = std::min(fRootToneIndex, variant->TonesCount() - 1);
          fNotationStepOffset = key.GetScaleDegree(fNoteHeight + fDefinedChordRootOffset) -
                                BasicNoteGetDefinedStep(variant->Tones[size_t(rootIndex)]);
        }
        fQuestionReversed = IsQuestionReversed(aVoiceList, aVoice);
        GetChordTones(aVoice, fQuestionChord, fQuestionChordVariant, fNoteHeight, fNotationStepOffset,
                      fQuestionReversed);
      }
      // Scales are shown without barlines.
      aVoiceList.SheetParams().SetOption(tSheetParamsOption::soShowBarlines, type != tdtScale);
    } catch (...) {
      aVoice->EndUpdate();
      throw;
    }
    aVoice->EndUpdate();
    aVoiceList.SetKeyScaleRootMidiTone(aVoice);

    if (fRootToneIndex >= 0 && fChordExSetup->GetQuestionRootIsStepI()) {
      if (fRootToneIndex >= aVoice->Count()) {
        kvWarnInternal(
            OSFormat(QStringLiteral("tVGQuestionList.GenerateQuestion: RootToneIndex:%d QuestionVoice.Count:%d"),
                     {fRootToneIndex, aVoice->Count()}));
        key.SetStepImiditone(-1);
      } else
        key.SetStepImiditone(aVoice->Items(fRootToneIndex)->Tone());
    } else
      key.SetStepImiditone(-1);
  } catch (const std::exception& e) {
    // Errors are shown and not passed on; the voice keeps whatever was written before the failure.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVGQuestionList.GenerateQuestion"), e);
  }
}

// The offset, within variant 0, of the tone that counts as the root; 0 when there is no definition
// or no tone.
int tVGQuestionList::GetChordRootOffset(const tDefinedTonesData* aChordDef, bool aDescending) const
{
  using enum tToneDefinitionType;
  if (aChordDef == nullptr)
    return 0;
  const tChordDefinitionBase* variant = aChordDef->GetChordVariant(0);
  if (variant == nullptr || variant->TonesCount() == 0)
    return 0;
  // Clamps the index so a short variant still yields a tone.
  const auto tone = [variant](int aIndex) {
    return int(variant->Tones[size_t(std::clamp(aIndex, 0, variant->TonesCount() - 1))].Tone);
  };
  const tToneDefinitionType type = fDefinedChords->ToneDefinitionType();
  switch (type) {
    case tdtInterval:
      if (fChordExSetup != nullptr && fChordExSetup->ChordVoicing() != tChordVoicingFileV6::cvRoot)
        kvWarnInternal(
            OSFormat(QStringLiteral("tVGQuestionList.GetChordRootOffset: tdtInterval: ChordVoicing:%d <> cvRoot"),
                     {Ord(fChordExSetup->ChordVoicing())}));
      // An ascending interval is rooted on its first tone, a descending one on its second.
      return aDescending ? tone(1) : tone(0);
    case tdtIntervalSing: return tone(0);
    case tdtChordInversion: return tone(aChordDef->GetRootToneIndex(type, 0, aDescending));
    // With a key the scale needs no offset; without one it is rooted on its first tone.
    case tdtScale: return fChordExSetup != nullptr && fChordExSetup->GetIsKeyPossible() ? 0 : tone(0);
    default: return 0;
  }
}

// Bit i of the result is set when a root height of pitch class i satisfies the root rule. b is the
// chord root's pitch class above the scale root: with root offset 0 and scale root 2, i = 2 gives
// b = PosMod(2 + 0 - 2 + 24, 12) = 0, which crRootOfKey accepts.
uint16_t tVGQuestionList::GetAcceptedSteps(tChordRootOptions aChordRootSelection, const tKey& aKey) const
{
  using enum tChordRootOptions;
  const tChordDefinitionBase* variant0 = fQuestionChord != nullptr ? fQuestionChord->GetChordVariant(0) : nullptr;
  const tChordDefinitionBase* chosen = QuestionVariant();
  const int toneCount = chosen != nullptr ? chosen->TonesCount() : 0;
  const int count0 = variant0 != nullptr ? variant0->TonesCount() : 0;
  // Chord tone k measured from the root: with variant 0 the tones are rotated from the root index,
  // wrapping around, otherwise index k is capped at the last tone.
  const auto chordTone = [&](int k) {
    if (count0 == 0)
      return 0;
    const int index = fQuestionChordVariant == 0 ? PosMod(fRootToneIndex + k, count0) : std::min(k, count0 - 1);
    return int(variant0->Tones[size_t(index)].Tone);
  };
  uint16_t result = 0;
  for (int i = 0; i < 12; ++i) {
    const int b = PosMod(i + fDefinedChordRootOffset - aKey.ScaleRootAbsoluteTone() + 24, 12);
    const bool rootDiatonic = tDiatonic::IsDiatonicMidiTone(b + aKey.ScaleRootRelTone() + 12);
    const auto toneDiatonic = [&](int k) {
      return tDiatonic::IsDiatonicMidiTone(PosMod(i + chordTone(k) - aKey.KeyRootAbsoluteTone() + 24, 12));
    };
    bool accepted = false;
    switch (aChordRootSelection) {
      case crAllTones: accepted = true; break;
      case crScaleTones: accepted = rootDiatonic; break;
      // Steps I, IV and V: 0, 5 and 7 semitones above the scale root.
      case crStep145: accepted = b == 0 || b == 5 || b == 7; break;
      case crRootOfKey: accepted = b == 0; break;
      case crDiatonicInterval:
      case crDiatonicTriad:
      case crDiatonic4Notes:
        // The diatonic rules check the root and the next tones against the key; the third and
        // fourth tones are checked only when the chosen variant has that many.
        accepted = rootDiatonic && toneDiatonic(1);
        if (accepted && aChordRootSelection != crDiatonicInterval && toneCount > 2)
          accepted = toneDiatonic(2);
        if (accepted && aChordRootSelection == crDiatonic4Notes && toneCount > 3)
          accepted = toneDiatonic(3);
        break;
    }
    if (accepted)
      result = uint16_t(result | (1u << i));
  }
  return result;
}

// Used when the setup allows no key: the candidate roots come from the key signatures instead.
uint16_t tVGQuestionList::GetNextAcceptedSteps(int aRootOffset)
{
  kvAssert(fChordExSetup == nullptr || !fChordExSetup->GetIsKeyPossible(),
           QStringLiteral("tVGQuestionList.GetNextAcceptedSteps must only be called in conjunction "
                          "withtVGPitchExSetup.ChooseKey. This is defined by ExerciseSetup.IsKeyPossible"));
  uint16_t roots = 0;
  if (fKeySignSelectType == tKeySignCycleFileV6::ksRandom)
    roots = fChordExSetup != nullptr ? fChordExSetup->KeySignaturesAsRootToneSet() : 0;
  else if (fKeySignsCount > 0) {
    int& index = CurrentKeySignIndex();
    if (index < 0 || index >= fKeySignsCount)
      index = 0;
    // The signature moves the root by fifths around the circle: 1 gives pitch class 7, -1 gives
    // PosMod(-7, 12) = 5. Cyclic selection uses one signature per call and then steps forward
    // (clockwise) or backward, wrapping at both ends.
    roots = uint16_t(1u << PosMod(7 * fKeySigns[size_t(index)], 12));
    if (fKeySignSelectType == tKeySignCycleFileV6::ksCyclicCW)
      index = index + 1 >= fKeySignsCount ? 0 : index + 1;
    else
      index = index <= 0 ? fKeySignsCount - 1 : index - 1;
  }
  if (aRootOffset == 0)
    return roots;
  uint16_t result = 0;
  for (int r = 0; r < 12; ++r)
    if (roots & (1u << r))
      result = uint16_t(result | (1u << PosMod(r - aRootOffset + 120, 12)));
  return result;
}

void tVGQuestionList::GetAdjustedToneRange(const tChordDefinitionBase& aVariant, tPitchRangeFileV6 aToneRange,
                                           int& aLow, int& aHigh) const
{
  // The heights at which the whole variant fits the range: low is the range's low minus the lowest
  // tone, high the range's high minus the highest tone.
  const tPitchRangeFileV6 span = aVariant.GetHighestAndLowestTone();
  aLow = aToneRange.Lo - span.Lo;
  aHigh = aToneRange.Hi - span.Hi;
  const int width = aHigh - aLow;
  // A window narrower than an octave is widened to 12 so every pitch class can occur. Example:
  // range 60..67, span 0..4: window 60..63, width 3, gives high 69 and low 57. Width -4 moves both
  // ends by (12 + 4) / 2 = 8.
  if (width < 12) {
    // A sung interval widens away from its direction: descending upward from low, ascending
    // downward from high.
    if (fDefinedChords->ToneDefinitionType() == tToneDefinitionType::tdtIntervalSing) {
      if (aVariant.IsDescending())
        aHigh = aLow + 12;
      else
        aLow = aHigh - 12;
    } else if (width >= 6)
      aHigh = aLow + 12;
    else if (width < 0) {
      const int move = (12 - width) / 2;
      aLow -= move;
      aHigh += move;
    } else {
      aHigh += 6;
      aLow = aHigh - 12;
    }
  }
  // Lower limits on both ends after widening.
  aLow = std::max(aLow, 12);
  aHigh = std::max(aHigh, 24);
}

bool tVGQuestionList::MakePossibleRootToneList(tVoiceListStaff& aVoiceList)
{
  using enum tChordRootOptions;
  fPossibleRootTones.clear();
  const tKey& key = aVoiceList.Key();
  const tChordDefinitionBase* variant = QuestionVariant();
  if (variant == nullptr || variant->TonesCount() == 0) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tVGQuestionList.MakePossibleRootToneList: item %d has no tones"), {fQuestionChordID}));
    return false;
  }
  const int toneCount = variant->TonesCount();
  const bool keyPossible = fChordExSetup->GetIsKeyPossible();
  tChordRootOptions selection = fChordRootSelection;
  uint16_t steps = 0;
  if (keyPossible) {
    // Falls back from four-note to triad to interval check when the chord has too few tones or no
    // step fits, so a rule that allows nothing is relaxed before giving up.
    if (selection == crDiatonic4Notes && (toneCount < 4 || GetAcceptedSteps(selection, key) == 0))
      selection = crDiatonicTriad;
    if (selection == crDiatonicTriad && (toneCount < 3 || GetAcceptedSteps(selection, key) == 0))
      selection = crDiatonicInterval;
    steps = GetAcceptedSteps(selection, key);
  } else
    steps = GetNextAcceptedSteps(fDefinedChordRootOffset);
  if (steps == 0) {
    ShowAlert(
        QStringLiteral("tVGQuestionList.MakePossibleRootToneList: Error: AcceptedSteps is empty") +
        QStringLiteral("\n") +
        OSFormat(QStringLiteral("Question:%s Key:%d IsKeyPossible:%d fChordRootSelection:%d lChordRootSelection:%d "
                                "fDefinedChordRootOffset:%d Key.ScaleRootAbsoluteTone:%d Key.ScaleRootRelTone:%d"),
                 {fQuestionChord->Name, key.Signature(), keyPossible ? 1 : 0, Ord(fChordRootSelection), Ord(selection),
                  fDefinedChordRootOffset, key.ScaleRootAbsoluteTone(), key.ScaleRootRelTone()}));
    // An empty step set is replaced by pitch class 0 only, so generation can go on after the
    // alert.
    steps = 1;
  }
  const tPitchRangeFileV6 range = fChordExSetup->ToneRange();
  int low = 0;
  int high = 0;
  GetAdjustedToneRange(*variant, range, low, high);
  // Every tone of the question stays a MIDI tone, whatever the range rules gave.
  const tPitchRangeFileV6 span = variant->GetHighestAndLowestTone();
  // Keeps each height in the window whose pitch class is accepted.
  for (int height = low; height <= high; ++height)
    if ((steps & (1u << PosMod(height, 12))) != 0 && height + span.Lo >= 1 && height + span.Hi <= 127)
      fPossibleRootTones.push_back(uint8_t(height));
  if (fPossibleRootTones.empty()) {
    ShowAlert(
        QStringLiteral("tVGQuestionList.MakePossibleRootToneList: Error: unable to choose a root tone with "
                       "current limitations on tone range") +
        QStringLiteral("\n") +
        OSFormat(QStringLiteral("Question:%s Tonerange:%d-%d AdjustedToneRange:%d-%d Key:%d fChordRootSelection:%d"),
                 {fQuestionChord->Name, int(range.Lo), int(range.Hi), low, high, key.Signature(),
                  Ord(fChordRootSelection)}));
    return false;
  }
  return true;
}

// A descending question not shown as block chords is written reversed; the list is then switched
// to ascending, with the descending play option as its order. This changes aVoiceList even when
// only the answer is read.
bool tVGQuestionList::IsQuestionReversed(tVoiceListStaff& aVoiceList, const tVoiceStaff* aVoice) const
{
  const bool reversed = aVoiceList.Playtype().PlayChoice() == tPlayMethodFileV6::pcDescending && aVoice != nullptr &&
                        !aVoice->StaffBlockChords();
  if (fChordExSetup == nullptr)
    return reversed;
  if (reversed) {
    aVoiceList.SetPlayChoice(tPlayMethodFileV6::pcAscending);
    aVoiceList.Playtype().SetAscOrder(fChordExSetup->GetPlayMethodOption(tPlayMethodFileV6::pcDescending));
  } else
    aVoiceList.Playtype().SetAscOrder(fChordExSetup->GetPlayMethodOption(tPlayMethodFileV6::pcAscending));
  return reversed;
}

bool tVGQuestionList::GetQuestionReversed(tVoiceListQuestion& aVoicelist)
{
  return IsQuestionReversed(aVoicelist, aVoicelist.QuestionVoiceSelected());
}

bool tVGQuestionList::GetQuestionIsDescending(const tVoiceStaff* aVoice)
{
  // Descending when the second tone is below the first; fewer than two tones counts as not
  // descending.
  return aVoice != nullptr && aVoice->Count() >= 2 && aVoice->Items(1)->Tone() < aVoice->Items(0)->Tone();
}

QString tVGQuestionList::GetQuestionName(const tVoiceStaff* aQuestionVoice, bool aAllowRootTone,
                                         bool aUseAccidentalSymbols) const
{
  // Empty before any question has been chosen.
  if (fQuestionChord == nullptr)
    return QString();
  return fQuestionChord->GetFullName(fDefinedChords->ToneDefinitionType(), fQuestionChordVariant, aQuestionVoice,
                                     aAllowRootTone, aUseAccidentalSymbols);
}

// Writes each tone as a whole note at aNoteHeight plus the tone, last tone first when reversed,
// with scale degree (defined step + step offset) mod 7. Example: defined step 2, offset 5: degree
// 0.
void tVGQuestionList::GetChordTones(tVoiceStaff* aDestVoice, const tDefinedTonesData* aChordDef, int aChordVariant,
                                    int aNoteHeight, int aNotationStepOffset, bool aQuestionReversed) const
{
  try {
    if (aDestVoice == nullptr || aChordDef == nullptr)
      return;
    const bool isScale = fDefinedChords->ToneDefinitionType() == tToneDefinitionType::tdtScale;
    const bool melodicMinor = isScale && aChordDef->ChordID == cMelodicMinor;
    const tDefinedTonesData* written = aChordDef;
    // Descending, melodic minor is the natural minor.
    if (melodicMinor && aQuestionReversed)
      if (const tDefinedTonesData* natural = fDefinedChords->GetItemByID(cNaturalMinor))
        written = natural;
    const tChordDefinitionBase* variant = written->GetChordVariant(aChordVariant);
    if (variant == nullptr)
      variant = written->GetChordVariant(0);
    aDestVoice->Clear();
    if (variant == nullptr)
      return;
    const int count = variant->TonesCount();
    for (int n = 0; n < count; ++n) {
      // Reversal changes only the order of the tones, not their heights.
      const tBasicNote& tone = variant->Tones[size_t(aQuestionReversed ? count - 1 - n : n)];
      auto note = std::make_unique<tNote>();
      note->SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
      note->SetTone(tone.Tone + aNoteHeight);
      const int definedStep = BasicNoteGetDefinedStep(tone);
      note->SetDefinedstep(int8_t(definedStep));
      note->SetScaleDegree(int8_t(PosMod(definedStep + aNotationStepOffset + 7, 7)));
      // Progression chords are written invisible, each ending its own bar.
      if (fTonesAreChords) {
        note->SetOption(tNoteOption::opVisible, false);
        note->SetChordQuality(tone.ChordQuality);
        note->SetLastIn(tLastIn::liBar);
      }
      if (aDestVoice->Key() != nullptr)
        aDestVoice->Key()->CalculateAccidental(note.get(), false);
      aDestVoice->AddMonophonicNote(note.release());
    }
    if (melodicMinor)
      aDestVoice->FillBackwardVoice(aQuestionReversed, nullptr);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcQuestionList.GetChordTones"), e);
  }
}

// ---------------------------------------------------------------------------------------------
// Multiple-choice options

void tVGQuestionList::UpdateMultipleChoice(tVoiceListQuestion& aVoiceList, bool aRebuild)
{
  try {
    tMultipleChoiceOptionList* options = aVoiceList.MultipleChoice();
    if (options == nullptr || fChordExSetup == nullptr)
      return;
    // A rebuild clears the options first and regroups them afterwards; otherwise existing options
    // are refilled in place.
    if (aRebuild)
      options->Clear();
    const std::vector<int>& checked = fChordExSetup->CheckedIDlist().Values();
    for (size_t i = 0; i < checked.size(); ++i)
      UpdateMultipleChoiceOption(aVoiceList, int(i), checked[i]);
    if (aRebuild)
      options->DetectGroups(fDefinedChords->ToneDefinitionType());
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVGQuestionList.UpdateMultipleChoice"), e);
  }
}

void tVGQuestionList::UpdateMultipleChoiceOption(tVoiceListQuestion& aVoiceList, int aPosition, int aChordID)
{
  const tDefinedTonesData* item = fDefinedChords->GetItemByID(aChordID);
  if (item == nullptr) {
    ShowAlert(QStringLiteral("tVGQuestionList.UpdateMultipleChoiceOption: An item was included in this exercise, but "
                             "no tone definition found, id:") +
              QString::number(aChordID));
    return;
  }
  // Title and ID are set only on a newly created option; the content is redrawn every time.
  bool isNew = false;
  tMultipleChoiceOption* option = aVoiceList.MultipleChoice()->GetClearedItem(aPosition, isNew);
  if (isNew) {
    option->SetTitle(item->NamePlainText());
    option->SetOptionID(aChordID);
  }
  kvAssert(Ord(option->GroupId()) <= Ord(tGroupId::giFour), QStringLiteral("Wrong group Id"));
  try {
    // The content is built in a stand-alone voice without time signature, in the list's key, and
    // then copied into the option.
    tVoiceStandAlone voice(true);
    voice.TimeSignature()->SetIndex(tTimeSignatureIndex::tsNoTime);
    voice.SetKey(&aVoiceList.Key());
    voice.SetAutoCalculateEnabled(false);
    AddMultipleChoiceContent(aVoiceList, *item, voice);
    option->AddFromVoice(voice, -1, -1);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcMultipleChoice.AddMultipleChoiceContent"), e);
  }
}

void tVGQuestionList::AddMultipleChoiceContent(tVoiceListQuestion& aVoiceList, const tDefinedTonesData& aItem,
                                               tVoiceStaff& aVoice) const
{
  const tChordDefinitionBase* variant0 = aItem.GetChordVariant(0);
  if (variant0 == nullptr)
    return;
  // Chords are drawn from variant 0 at the question height, each tone kept within MIDI 1..127,
  // with the defined step as degree.
  if (fTonesAreChords) {
    for (const tBasicNote& tone : variant0->Tones) {
      auto note = std::make_unique<tNote>();
      note->SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
      note->SetTone(std::clamp(tone.Tone + fNoteHeight, 1, 127));
      note->SetChordQuality(tone.ChordQuality);
      const int step = BasicNoteGetDefinedStep(tone);
      note->SetDefinedstep(int8_t(step));
      note->SetScaleDegree(int8_t(step));
      note->SetLastIn(tLastIn::liBar);
      aVoiceList.Key().CalculateAccidental(note.get(), false);
      aVoice.AddMonophonicNote(note.release());
    }
    return;
  }
  int variantIndex = 0;
  int height = 60;
  int stepOffset = 0;
  // Before any question the option is drawn from variant 0 at height 60 with no step offset.
  if (fQuestionChordID >= 0 && fQuestionChord != nullptr) {
    const tChordVoicingFileV6 voicing = fChordExSetup->ChordVoicing();
    // The option uses the question's variant when it has one; under open voicing it otherwise uses
    // variant 1 when there is more than one.
    if (voicing == tChordVoicingFileV6::cvClosed || voicing == tChordVoicingFileV6::cvOpen) {
      if (fQuestionChordVariant < aItem.GetVariantCount())
        variantIndex = fQuestionChordVariant;
      else if (voicing == tChordVoicingFileV6::cvOpen && aItem.GetVariantCount() > 1)
        variantIndex = 1;
    }
    const tChordDefinitionBase* itemVariant = aItem.GetChordVariant(variantIndex);
    const tChordDefinitionBase* questionVariant = QuestionVariant();
    if (itemVariant->TonesCount() > 0 && questionVariant->TonesCount() > 0) {
      const bool descendingInterval = fDefinedChords->ToneDefinitionType() == tToneDefinitionType::tdtInterval &&
                                      fQuestionPlaytype == tPlayMethodFileV6::pcDescending &&
                                      itemVariant->TonesCount() > 1 && questionVariant->TonesCount() > 1;
      const int index = descendingInterval ? 1 : 0;
      const tBasicNote& questionTone = questionVariant->Tones[size_t(index)];
      const tBasicNote& itemTone = itemVariant->Tones[size_t(index)];
      // Shifts the option so its matching tone (the second for a descending interval) sits where
      // the question's does. Example: question tone 4, item tone 3, question height 60: height 61,
      // so both sound at MIDI 64. The step offset is shifted the same way.
      height = fNoteHeight + (questionTone.Tone - itemTone.Tone);
      stepOffset = fNotationStepOffset + (BasicNoteGetDefinedStep(questionTone) - BasicNoteGetDefinedStep(itemTone));
    }
    const tPitchRangeFileV6 span = itemVariant->GetHighestAndLowestTone();
    // Up to 11 octave shifts down, then up, to bring the option's tones into MIDI 1..127.
    for (int i = 0; i < 11 && height + span.Hi > 127; ++i)
      height -= 12;
    for (int i = 0; i < 11 && height + span.Lo <= 0; ++i)
      height += 12;
  }
  GetChordTones(&aVoice, &aItem, variantIndex, height, stepOffset, fQuestionReversed);
}
