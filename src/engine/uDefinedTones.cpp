/*
 * Builds the working copy of a tone-definition list that an exercise asks about, and matches a
 * played or sung voice back to one of its items. Each tDefinedTonesData item holds its voicing
 * variants, id, name and the counters of the current run. tDefinedTonesDataList owns the items and
 * reloads them from a tToneDefinitionList, loading built-in entries only while it is empty and
 * rebuilding voicing variants only where needed. GetMatchIdOfVoice compares a voice with every
 * variant of every item and collects (id, variant) candidates. tQuestionItemList is the question
 * bag of (id, play type) entries.
 */
#include "engine/uDefinedTones.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "score/uVoices.h"
#include "theory/uKey.h"

#include <QRegularExpression>

namespace {

// Wraps any integer, negative ones included, into 0..11; for example -1 gives ((-1 % 12) + 12) %
// 12 = 11, and 14 gives 2.
int PitchClassOf(int aTone)
{
  return ((aTone % 12) + 12) % 12;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tDefinedTonesData

void tDefinedTonesData::UpdateFromToneDefinition(const tChordDefinitionStatic& aDefinition)
{
  // The base class builds the variant first; the counters are then reset, so reloading a
  // definition also restarts its statistics.
  tVariantChord::UpdateFromToneDefinition(aDefinition);
  ClearCount();
  ChordID = aDefinition.ChordID;
  Name = aDefinition.Name;
}

void tDefinedTonesData::ClearCount()
{
  QuestionCount = 0;
  TrueCount = 0;
}

QString tDefinedTonesData::NamePlainText() const
{
  QString result = Name;
  result.replace(QStringLiteral("{b}"), QStringLiteral("b"), Qt::CaseInsensitive);
  return result;
}

int tDefinedTonesData::GetRootToneIndex(tToneDefinitionType aToneDefinitionType, int aChordVariant,
                                        bool aDescending) const
{
  using enum tToneDefinitionType;
  // Only intervals and chords choose a root by their tones; every other type, scales included,
  // takes note 0.
  switch (aToneDefinitionType) {
    case tdtInterval: {
      const tChordDefinitionBase* variant = GetChordVariant(0);
      const int count = variant != nullptr ? variant->TonesCount() : 0;
      if (count != 2)
        kvWarnInternal(
            OSFormat(QStringLiteral("tDefinedTonesData.GetRootToneIndex: tdtInterval: TonesCount:%d <> 2"), {count}));
      // An interval's root is its lower note: note 0 ascending, note 1 descending. A variant
      // without exactly two tones is only reported, and the index is still returned.
      return aDescending ? 1 : 0;
    }
    case tdtChord:
    case tdtChordInversion: {
      const tChordDefinitionBase* variant = GetChordVariant(aChordVariant);
      if (variant == nullptr)
        return 0;
      // The root is the first tone whose pitch class is 0; the +12 keeps small negative offsets in
      // range. For example, Tone -12 gives class 0 and is the root. With no such tone, or no such
      // variant, the result is 0.
      for (int i = 0; i < variant->TonesCount(); ++i)
        if (PitchClassOf(variant->Tones[size_t(i)].Tone + 12) == 0)
          return i;
      return 0;
    }
    default: return 0;
  }
}

QString tDefinedTonesData::GetFullName(tToneDefinitionType aToneDefinitionType, int aChordVariant,
                                       const tVoiceStaff* aVoice, bool aAllowRootTone, bool aUseAccidentalSymbols) const
{
  using enum tToneDefinitionType;
  QString result = aUseAccidentalSymbols ? Name : NamePlainText();
  const tToneNamingFileV6 naming = gTonesNaming().CurrentToneNaming();
  // The root's name is put in front only for chords, inversions and scales, and only under the two
  // naming systems that name absolute tones. The root note is read from the voice and spelled by
  // its key with the note's own accidental, which gives "<root> <name>".
  if (aAllowRootTone && aVoice != nullptr &&
      (aToneDefinitionType == tdtChord || aToneDefinitionType == tdtChordInversion ||
       aToneDefinitionType == tdtScale) &&
      (naming == tToneNamingFileV6::tnStandard || naming == tToneNamingFileV6::tnFixedDo)) {
    const int rootIndex = GetRootToneIndex(aToneDefinitionType, aChordVariant, false);
    if (rootIndex >= 0 && rootIndex < aVoice->Count() && aVoice->Key() != nullptr) {
      tNote* note = aVoice->Items(rootIndex);
      result = aVoice->Key()->GetToneName(note->Tone(), &note->AbsoluteAccidental(), aUseAccidentalSymbols) +
               QStringLiteral(" ") + result;
    }
  }
  // A sung interval gets one of two program texts, depending on whether the second note is lower
  // or higher. Equal tones leave the name unwrapped.
  if (aToneDefinitionType == tdtIntervalSing && aVoice != nullptr && aVoice->Count() >= 2 &&
      aVoice->Items(1)->Tone() != aVoice->Items(0)->Tone()) {
    const int line = aVoice->Items(1)->Tone() < aVoice->Items(0)->Tone() ? 3192 : 3190;
    result = OSFormat(gProgStr.Lines(line), {result});
  }
  return result;
}

int tDefinedTonesData::BaseChordInversion() const
{
  const tChordDefinitionBase* variant = GetChordVariant(0);
  kvAssert(variant != nullptr, QStringLiteral("tDefinedTonesData.GetBaseChordInversion: VariantCount=0"));
  kvAssert(variant->TonesCount() >= 2, QStringLiteral("tDefinedTonesData.GetBaseChordInversion: TonesCount=") +
                                           QString::number(variant->TonesCount()));
  // The inversion lives in the Alteration byte of tone 1 of variant 0, which is why at least two
  // tones are required.
  return variant->Tones[1].Alteration;
}

void tDefinedTonesData::SetBaseChordInversion(int aValue)
{
  const tChordDefinitionBase* variant = GetChordVariant(0);
  const int count = variant != nullptr ? variant->TonesCount() : 0;
  kvAssert(count >= 2, QStringLiteral("tDefinedTonesData.SetBaseChordInversion: TonesCount=") + QString::number(count));
  kvAssert(aValue >= 0 && aValue <= 255,
           QStringLiteral("tDefinedTonesData.SetBaseChordInversion: Inversion out of range: ") +
               QString::number(aValue));
  // The range check above guarantees the value fits the uint8_t Alteration byte.
  const_cast<tChordDefinitionBase*>(variant)->Tones[1].Alteration = uint8_t(aValue);
}

// ---------------------------------------------------------------------------------------------
// tDefinedTonesDataList

void tDefinedTonesDataList::SetCount(int aCount)
{
  // A negative count acts as 0. Items are removed from the end or appended as fresh defaults, so
  // the items that remain keep their data and counters.
  const size_t count = size_t(std::max(aCount, 0));
  while (fDataList.size() > count)
    fDataList.pop_back();
  while (fDataList.size() < count)
    fDataList.push_back(std::make_unique<tDefinedTonesData>());
}

void tDefinedTonesDataList::UpdateFromToneDefinitionList(const tToneDefinitionList& aToneDefinitionList,
                                                         tChordVoicingFileV6 aChordVoicing)
{
  fToneDefinitionType = aToneDefinitionList.ToneDefinitionType();
  const int oldCount = Count();
  SetCount(aToneDefinitionList.Count());
  const int predefined = std::min(aToneDefinitionList.PredefinedCount(), Count());
  // Built-in entries are copied only on the first load into an empty list, so later reloads keep
  // their counters and built variants.
  if (oldCount == 0) {
    for (int i = 0; i < predefined; ++i)
      fDataList[size_t(i)]->UpdateFromToneDefinition(aToneDefinitionList.GetDefinedByIndexStatic(i));
    fChordVoicing = tChordVoicingFileV6::cvRoot;
  }
  // Custom entries sit after the built-in ones and are copied again on every call that has any.
  if (aToneDefinitionList.CustomCount() > 0) {
    for (int i = predefined; i < Count(); ++i)
      fDataList[size_t(i)]->UpdateFromToneDefinition(aToneDefinitionList.GetDefinedByIndexStatic(i));
    fChordVoicing = tChordVoicingFileV6::cvRoot;
  }
  // After the first load the built-in items hold only root variants, so the next closed or open
  // request must rebuild them.
  if (oldCount == 0)
    fBuiltVoicing = tChordVoicingFileV6::cvRoot;
  // Built-in items keep the variants of the last voicing built; building the same voicing again
  // would give the same variants, so only the (reloaded) custom items build theirs.
  if (aChordVoicing == tChordVoicingFileV6::cvClosed || aChordVoicing == tChordVoicingFileV6::cvOpen) {
    for (int i = 0; i < Count(); ++i)
      if (i >= predefined || aChordVoicing != fBuiltVoicing)
        fDataList[size_t(i)]->SetChordVoicing(aChordVoicing);
    fBuiltVoicing = aChordVoicing;
  }
}

bool tDefinedTonesDataList::FindIndexByID(int aChordID, int& aIndex) const
{
  // Linear search; the first item with that id wins.
  for (int i = 0; i < Count(); ++i)
    if (fDataList[size_t(i)]->ChordID == aChordID) {
      aIndex = i;
      return true;
    }
  return false;
}

tDefinedTonesData* tDefinedTonesDataList::GetItemByID(int aChordID) const
{
  // Fast path for the common case where ids equal indexes, such as id 3 at index 3. Otherwise the
  // list is searched.
  if (aChordID >= 0 && aChordID < Count() && fDataList[size_t(aChordID)]->ChordID == aChordID)
    return fDataList[size_t(aChordID)].get();
  int index = -1;
  return FindIndexByID(aChordID, index) ? fDataList[size_t(index)].get() : nullptr;
}

void tDefinedTonesDataList::ClearEvaluationCount()
{
  for (auto& item : fDataList)
    item->ClearCount();
}

int tDefinedTonesDataList::CountItemsWithResults() const
{
  int result = 0;
  // An item counts once it has been asked at least once, whatever its results.
  for (const auto& item : fDataList)
    if (item->QuestionCount != 0)
      ++result;
  return result;
}

void tDefinedTonesDataList::GetMatchIdOfVoice(const tVoiceStaff* aVoice, bool aReverseOrder,
                                              const tUniqueIntegerList* aAllowedIDs, int& aAnswerID,
                                              int& aAnswerVariant) const
{
  // The outputs are reset first, so every early return reports "no match".
  aAnswerID = -1;
  aAnswerVariant = 0;
  if (aVoice == nullptr) {
    kvWarnInternal(QStringLiteral("tDefinedTonesDataList.GetMatchIdOfVoice: aVoice not assigned"));
    return;
  }
  const bool progression = fToneDefinitionType == tToneDefinitionType::tdtChordProgression;
  const int noteCount = aVoice->Count();
  // A progression can be matched from a single chord; every other type needs at least two notes.
  if (noteCount < (progression ? 1 : 2))
    return;
  try {
    tToneDefinitionIDlist candidates;
    if (progression) {
      bool complete = true;
      for (int n = 0; n < noteCount; ++n) {
        const tNote* note = aVoice->Items(n);
        // A progression is compared only when every note carries a chord quality and a
        // non-negative tone.
        if (note->ChordQuality() == tChordQuality::cqNone || note->Tone() < 0)
          complete = false;
      }
      if (complete && aVoice->Key() != nullptr)
        for (const auto& item : fDataList)
          for (int v = 0; v < item->GetVariantCount(); ++v) {
            const tChordDefinitionBase* variant = item->GetChordVariant(v);
            if (variant->TonesCount() != noteCount)
              continue;
            bool equal = true;
            for (int n = 0; n < noteCount && equal; ++n) {
              const tNote* note = aVoice->Items(n);
              const tBasicNote& tone = variant->Tones[size_t(n)];
              // A note matches when its quality is equal and its degree relative to the key equals
              // the variant tone's pitch class.
              equal = tone.ChordQuality == note->ChordQuality() &&
                      aVoice->Key()->GetRelativeNote(note->Tone()) == PitchClassOf(tone.Tone + 12);
            }
            if (equal)
              candidates.AddItem(item->ChordID, v);
          }
    } else {
      for (const auto& item : fDataList)
        for (int v = 0; v < item->GetVariantCount(); ++v) {
          const tChordDefinitionBase* variant = item->GetChordVariant(v);
          // Transposition-independent: the tone counts must be equal, and all noteCount-1
          // intervals of the voice must equal the variant's, read in reverse when aReverseOrder is
          // set.
          if (variant->TonesCount() != noteCount ||
              aVoice->GetIdenticalIntervals(*variant, aReverseOrder) != noteCount - 1)
            continue;
          candidates.AddItem(item->ChordID, v);
          // A reversed scale matching id 5 also offers id 8 with the same variant as a further
          // candidate.
          if (fToneDefinitionType == tToneDefinitionType::tdtScale && aReverseOrder && item->ChordID == 5)
            candidates.AddItem(8, v);
        }
    }
    if (candidates.Count() == 0)
      return;
    // Candidates keep the list's item and variant order. The first one is the default answer.
    aAnswerID = candidates.Items(0).ChordID;
    aAnswerVariant = candidates.Items(0).VariantIndex;
    // The loop does not stop at a hit, so the last allowed candidate after index 0 replaces the
    // first. If none is allowed, the first candidate stays.
    if (aAllowedIDs != nullptr && !aAllowedIDs->Contains(aAnswerID))
      for (int i = 1; i < candidates.Count(); ++i)
        if (aAllowedIDs->Contains(candidates.Items(i).ChordID)) {
          aAnswerID = candidates.Items(i).ChordID;
          aAnswerVariant = candidates.Items(i).VariantIndex;
        }
  } catch (const std::exception& e) {
    // An exception is shown to the user. The outputs keep whatever was assigned before it was
    // thrown.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tDefinedTonesDataList.GetIDOfVoice"), e);
  }
}

// ---------------------------------------------------------------------------------------------
// tQuestionItemList

int tQuestionItemList::RemoveCombination(int aChordID, tPlayMethodFileV6 aPlayType)
{
  int removed = 0;
  // The walk goes backwards so that Delete's shifting never skips an entry that is still
  // unvisited.
  for (int i = Count() - 1; i >= 0; --i)
    if (fItems[size_t(i)]->ChordID() == aChordID && fItems[size_t(i)]->PlayType() == aPlayType) {
      Delete(i);
      ++removed;
    }
  return removed;
}
