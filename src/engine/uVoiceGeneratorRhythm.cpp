/*
 * Turns a rhythm exercise setup into a list of rhythm patterns (single notes and rests, tuplet
 * groups, fixed patterns and half-bar figures) plus a grid of lengths at which a pattern may end,
 * and then fills a percussion voice with a random rhythm of the setup's bar count.
 * SetExerciseSetup must run before GenerateQuestion, since the second returns at once without
 * patterns or time signatures. Each question picks one of the selected time signatures at random
 * and fills the bars pattern by pattern, choosing from candidates weighted by note type and
 * filtered by group, bar and grid rules. The chosen notes are planned first, short rest pairs are
 * merged, and only then are the notes written into the voice with ties, tuplet positions and a
 * closing double bar line.
 */
#include "engine/uVoiceGeneratorRhythm.h"

#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uRandom.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "theory/uKey.h"
#include "score/uVoices.h"
#include "setup/uExSetup.h"

#include <algorithm>

namespace {

using enum tNoteValue;
using enum tNoteType;
using enum tRestDefinition;
using enum tTimeSignatureIndex;

// Cap on the entries of one candidate list; addTo alerts when a list reaches one below it and adds
// nothing beyond it.
constexpr int cMaxPossiblePatterns = 200;
// Cap on the entries of the end-length grid fShortestnotes.
constexpr int cMaxShortestNotes = 13;
// Bound for the sums of the end-length grid; in compound meters, patterns of this length or twice
// it never count as fitting.
constexpr int32_t cHalfNoteTicks = 3360;

// Lower ordinals are shorter values, so one step down gives the next shorter value; nv32nd, the
// shortest, and nvNotSet give nvNotSet.
tNoteValue Shorter(tNoteValue aValue)
{
  return aValue == nv32nd || aValue == nvNotSet ? nvNotSet : EnumFromOrd<tNoteValue>(Ord(aValue) - 1);
}

// Meters where patterns may not cross the middle of the bar and where the half-bar figures are
// built.
bool IsEvenDuple(tTimeSignatureIndex aIndex)
{
  return aIndex == ts2_2 || aIndex == ts2_4 || aIndex == ts4_4 || aIndex == ts4_2 || aIndex == ts4_8;
}

// Meters where patterns of a half-note length or twice that never count as fitting.
bool IsCompound(tTimeSignatureIndex aIndex)
{
  return aIndex == ts3_8 || aIndex == ts6_8 || aIndex == ts9_8 || aIndex == ts12_8 || aIndex == ts5_8;
}

// Whether a pattern placed at aPosition in the bar (or one of its notes) starts before half the
// bar and ends after it while being shorter than a bar: a figure like quarter, half, quarter
// fills the bar but would still syncopate across its middle.
bool CrossesMiddleOfBar(const tRhythmPattern& aPattern, int32_t aPosition, int32_t aBarLength)
{
  const int32_t middle = aBarLength / 2;
  const auto crosses = [&](int32_t aStart, int32_t aLength) {
    // A length of a whole bar or more never counts as crossing.
    return aStart < middle && aStart + aLength > middle && aLength < aBarLength;
  };
  // The whole pattern is checked first, then each note at its own start: in a bar of 4 units, a
  // 1-unit note then a 2-unit note places the second at 1, which ends at 3 and crosses the middle
  // at 2.
  if (crosses(aPosition, aPattern.LengthTicks))
    return true;
  int32_t start = aPosition;
  for (int n = 0; n < aPattern.Count(); ++n) {
    const int32_t length = aPattern.GetItems(n).Length();
    if (crosses(start, length))
      return true;
    start += length;
  }
  return false;
}

// A note of the rhythm before it is written into the voice.
struct tPlannedNote
{
  tSetupNote Note;
  bool Rest = false;
  // Set only for sounding notes that follow a sounding note at the start of a group.
  bool TiedToPrevious = false;
  // The 1-based place of the note in its tuplet group; 0 for notes outside a tuplet.
  int PosInTuplet = 0;
};

}  // namespace

// The number of notes in one group of the tuplet type; 1 for normal, dotted and any other type.
int NoteTypeGroupCount(tNoteType aNoteType)
{
  switch (aNoteType) {
    case ntTriplet: return 3;
    case ntQuintuplet: return 5;
    case ntSeptuplet: return 7;
    default: return 1;
  }
}

// ---------------------------------------------------------------------------------------------
// tRhythmPattern

void tRhythmPattern::CalculateValues()
{
  // Reset first, so an empty list leaves a length of 0 and nvWhole as the shortest value.
  LengthTicks = 0;
  ShortestNoteValue = nvWhole;
  if (fNotelist.empty()) {
    kvWarnInternal(QStringLiteral("tRhythmPattern.CalculateValues: list is empty"));
    return;
  }
  for (const tSetupNote& note : fNotelist) {
    LengthTicks += note.Length();
    if (Ord(note.NoteValue) < Ord(ShortestNoteValue))
      ShortestNoteValue = note.NoteValue;
  }
}

// A pattern of one note with the given rest rule and tie flag.
std::unique_ptr<tRhythmPattern> tRhythmPattern::Create(tNoteValue aNote, tNoteType aNoteType,
                                                       tRestDefinition aRestDefinition, bool aTied)
{
  auto pattern = std::make_unique<tRhythmPattern>();
  pattern->Append({aNote, aNoteType, aRestDefinition, aTied});
  pattern->CalculateValues();
  return pattern;
}

// A full tuplet group of equal notes; none is tied, and each may become a rest only when
// aRestIsAllowed.
std::unique_ptr<tRhythmPattern> tRhythmPattern::CreateTuplet(tNoteValue aNote, tNoteType aNoteType, bool aRestIsAllowed)
{
  auto pattern = std::make_unique<tRhythmPattern>();
  for (int i = 0; i < NoteTypeGroupCount(aNoteType); ++i)
    pattern->Append({aNote, aNoteType, aRestIsAllowed ? rdfMayBecomeRest : rdfRestNotAllow, false});
  pattern->CalculateValues();
  return pattern;
}

// A fixed pattern from the setup's table, all normal notes; a note may become a rest only if its
// value is among aAllowedNormalRests.
std::unique_ptr<tRhythmPattern> tRhythmPattern::Create(int aSpecialPatternID, tNoteValueSet aAllowedNormalRests)
{
  auto pattern = std::make_unique<tRhythmPattern>();
  for (tNoteValue value : tRhythmGenerateExSetup::GetRhythmPattern(aSpecialPatternID))
    pattern->Append({value, ntNormal, aAllowedNormalRests.Contains(value) ? rdfMayBecomeRest : rdfRestNotAllow, false});
  pattern->CalculateValues();
  return pattern;
}

// Each entry packs the value in bits 0 to 7, the type in bits 8 to 15 and the rest rule in bits 16
// to 23. A zero rest field is read as rdfMayBecomeRest. A field out of range only warns and leaves
// that member as the default tSetupNote has.
std::unique_ptr<tRhythmPattern> tRhythmPattern::CreateNoteCombinations(const std::vector<uint32_t>& aNoteList)
{
  auto pattern = std::make_unique<tRhythmPattern>();
  for (uint32_t packed : aNoteList) {
    tSetupNote note;
    const uint32_t value = packed & 0xFF;
    const uint32_t type = (packed >> 8) & 0xFF;
    uint32_t rest = (packed >> 16) & 0xFF;
    if (rest == 0)
      rest = uint32_t(Ord(rdfMayBecomeRest));
    if (value > 6)
      kvWarnInternal(QStringLiteral("tRhythmPattern.DecodeNoteComb: NoteValue out of range"));
    else
      note.NoteValue = EnumFromOrd<tNoteValue>(int(value));
    if (type > 4)
      kvWarnInternal(QStringLiteral("tRhythmPattern.DecodeNoteComb: NoteType out of range"));
    else
      note.NoteType = EnumFromOrd<tNoteType>(int(type));
    if (rest > 3)
      kvWarnInternal(QStringLiteral("tRhythmPattern.DecodeNoteComb: RestDefinition out of range"));
    else
      note.RestDefinition = EnumFromOrd<tRestDefinition>(int(rest));
    pattern->Append(note);
  }
  pattern->CalculateValues();
  return pattern;
}

void tRhythmPattern::IncludePossibleRestValues(tAllNoteCombinationSet& aPossibleRestValues) const
{
  // Starts at the second note, so the first note of a pattern never adds its value; the set is
  // kept per note type.
  for (size_t i = 1; i < fNotelist.size(); ++i)
    if (fNotelist[i].RestDefinition == rdfMayBecomeRest)
      aPossibleRestValues[fNotelist[i].NoteType].Include(fNotelist[i].NoteValue);
}

// ---------------------------------------------------------------------------------------------
// tRhythmPatternList

void tRhythmPatternList::Clear()
{
  fPatternList.clear();
  // nvWhole is the longest value, so the first Add lowers it to that pattern's shortest.
  fShortestNoteValue = nvWhole;
  fPossibleRestValues = {};
}

void tRhythmPatternList::Add(std::unique_ptr<tRhythmPattern> aPattern)
{
  // A null or empty pattern is dropped with a warning.
  if (aPattern == nullptr || aPattern->Count() == 0) {
    kvWarnInternal(QStringLiteral("tRhythmPatternList.Add: aPattern is empty"));
    return;
  }
  if (Ord(aPattern->ShortestNoteValue) < Ord(fShortestNoteValue))
    fShortestNoteValue = aPattern->ShortestNoteValue;
  aPattern->IncludePossibleRestValues(fPossibleRestValues);
  fPatternList.push_back(std::move(aPattern));
}

void tRhythmPatternList::AddNote(tNoteValue aNote, tNoteType aNoteType, tRestDefinition aRestDefinition, bool aTied)
{
  Add(tRhythmPattern::Create(aNote, aNoteType, aRestDefinition, aTied));
}

void tRhythmPatternList::AddNoteRest(tNoteValue aNote, tNoteType aNoteType, bool aNoteAllowed, bool aRestAllowed)
{
  if (!aNoteAllowed && !aRestAllowed)
    return;
  // A rest-only value is skipped when an earlier pattern already has a later note of that value
  // and type that may become a rest, so this depends on the order of the Add calls.
  if (!aNoteAllowed && fPossibleRestValues[aNoteType].Contains(aNote))
    return;
  // Note and rest allowed gives rdfMayBecomeRest, note only gives rdfRestNotAllow, rest only gives
  // rdfDefinedAsRest.
  AddNote(aNote, aNoteType, aNoteAllowed ? (aRestAllowed ? rdfMayBecomeRest : rdfRestNotAllow) : rdfDefinedAsRest,
          false);
}

// ---------------------------------------------------------------------------------------------
// tVGRhythmGenerator

void tVGRhythmGenerator::SetExerciseSetup(tExSetupBase* aExSetup)
{
  // A wrong setup type asserts, yet the base setup still gets the pointer before the early return.
  auto* setup = dynamic_cast<tRhythmGenerateExSetup*>(aExSetup);
  kvAssert(setup != nullptr,
           QStringLiteral("tVGRhythmGenerator.SetExerciseSetup: aExSetup not tRhythmGenerateExSetup"));
  tVGRandomGenerator::SetExerciseSetup(aExSetup);
  if (setup == nullptr)
    return;

  fPossibleTimeSignatures.clear();
  // Time signatures are kept in ordinal order; with none selected, 4/4 is used, so the list is
  // never empty.
  for (int i = Ord(ts2_2); i <= Ord(tsNoTime); ++i)
    if (setup->TimeSignatures().Contains(EnumFromOrd<tTimeSignatureIndex>(i)))
      fPossibleTimeSignatures.push_back(EnumFromOrd<tTimeSignatureIndex>(i));
  if (fPossibleTimeSignatures.empty())
    fPossibleTimeSignatures.push_back(ts4_4);

  // Kept for the fixed patterns and for merging rest pairs after generation.
  fNormalRests = setup->GetSelectedRestValues(ntNormal);
  fPatterns.Clear();
  for (int id = 0; id < tRhythmGenerateExSetup::cPatternCount; ++id)
    if (setup->GetSelectedPattern(id))
      fPatterns.Add(tRhythmPattern::Create(id, fNormalRests));
  // Only the first possible time signature decides whether the half-bar figures are built, even
  // when more are selected. With v the half-bar value and s the next shorter one, they are s v s
  // and s with a dotted v in both orders. The middle or dotted note never becomes a rest, and the
  // s notes may only when s is an allowed normal rest.
  if (IsEvenDuple(fPossibleTimeSignatures.front())) {
    const tNoteValue v = tTimeSignatureList::GetHalfBarNoteValue(fPossibleTimeSignatures.front());
    const tNoteValue s = Shorter(v);
    if (s != nvNotSet) {
      const tRestDefinition sRest = fNormalRests.Contains(s) ? rdfMayBecomeRest : rdfRestNotAllow;
      const tNoteValueSet normal = setup->GetSelectedNoteValues(ntNormal);
      const tNoteValueSet dotted = setup->GetSelectedNoteValues(ntDotted);
      if (normal.Contains(v) && normal.Contains(s)) {
        auto pattern = tRhythmPattern::CreateNoteCombinations(
            {uint32_t(Ord(s)) | uint32_t(Ord(ntNormal)) << 8 | uint32_t(Ord(sRest)) << 16,
             uint32_t(Ord(v)) | uint32_t(Ord(ntNormal)) << 8 | uint32_t(Ord(rdfRestNotAllow)) << 16,
             uint32_t(Ord(s)) | uint32_t(Ord(ntNormal)) << 8 | uint32_t(Ord(sRest)) << 16});
        fPatterns.Add(std::move(pattern));
      }
      if (dotted.Contains(v) && normal.Contains(s)) {
        const uint32_t first = uint32_t(Ord(s)) | uint32_t(Ord(ntNormal)) << 8 | uint32_t(Ord(sRest)) << 16;
        const uint32_t dottedV = uint32_t(Ord(v)) | uint32_t(Ord(ntDotted)) << 8 | uint32_t(Ord(rdfRestNotAllow)) << 16;
        fPatterns.Add(tRhythmPattern::CreateNoteCombinations({first, dottedV}));
        fPatterns.Add(tRhythmPattern::CreateNoteCombinations({dottedV, first}));
      }
    }
  }
  // Single normal and dotted notes or rests come after the fixed patterns and figures, so the rest
  // skip in AddNoteRest sees all of them.
  for (tNoteType type : {ntNormal, ntDotted})
    for (int v = Ord(nv32nd); v <= Ord(nvWhole); ++v) {
      const tNoteValue value = EnumFromOrd<tNoteValue>(v);
      fPatterns.AddNoteRest(value, type, setup->GetSelectedNoteValues(type).Contains(value),
                            setup->GetSelectedRestValues(type).Contains(value));
    }
  // Tuplet groups are added only for selected note values; their rests follow the rest selection
  // of the same type.
  for (tNoteType type : {ntTriplet, ntQuintuplet, ntSeptuplet})
    for (int v = Ord(nv32nd); v <= Ord(nvWhole); ++v) {
      const tNoteValue value = EnumFromOrd<tNoteValue>(v);
      if (setup->GetSelectedNoteValues(type).Contains(value))
        fPatterns.Add(tRhythmPattern::CreateTuplet(value, type, setup->GetSelectedRestValues(type).Contains(value)));
    }
  // Passed to the sheet parameters with each generated question.
  fShortestNoteValue = fPatterns.ShortestNoteValue();

  // The grid of lengths at which a pattern may end.
  fShortestnotes.clear();
  // g1 is the shortest pattern length, and g2 is the shortest length that is not a multiple of g1.
  // Sums i*g1 + j*g2 below a half note that are multiples of neither are added. With g1 = 420 and
  // g2 = 560, the sums 980, 1400 and 1540 are added, while 1680 (3*g1 and 3*g2) is skipped.
  int32_t g1 = 0;
  for (int k = 0; k < fPatterns.Count(); ++k)
    if (g1 == 0 || fPatterns.GetItems(k).LengthTicks < g1)
      g1 = fPatterns.GetItems(k).LengthTicks;
  if (g1 > 0) {
    fShortestnotes.push_back(g1);
    int32_t g2 = 0;
    for (int k = 0; k < fPatterns.Count(); ++k) {
      const int32_t length = fPatterns.GetItems(k).LengthTicks;
      if (length % g1 != 0 && (g2 == 0 || length < g2))
        g2 = length;
    }
    if (g2 > 0) {
      fShortestnotes.push_back(g2);
      bool alerted = false;
      // The loop bounds keep each term below a half note; sums at or above one are skipped.
      for (int i = 1; i <= cHalfNoteTicks / g1; ++i)
        for (int j = 1; j <= cHalfNoteTicks / g2; ++j) {
          const int32_t sum = i * g1 + j * g2;
          if (sum >= cHalfNoteTicks || sum % g1 == 0 || sum % g2 == 0 ||
              std::find(fShortestnotes.begin(), fShortestnotes.end(), sum) != fShortestnotes.end())
            continue;
          // Once the list is full, further sums are dropped and the alert is shown only once per
          // setup.
          if (int(fShortestnotes.size()) >= cMaxShortestNotes) {
            // Shown once per setup; no length is stored beyond the full list.
            if (!alerted)
              OSShowMessage(tOSMessageType::omtAlert, 1,
                            QStringLiteral("tVGRhythmGenerator.SetExerciseSetup: List of note combinations exceeded"),
                            QString());
            alerted = true;
            continue;
          }
          fShortestnotes.push_back(sum);
        }
    }
  }

  fTiesEnabled = setup->Ties();
  fBarCount = setup->BarCount();
  fSwing8th = setup->Swing8th();
  fSwing16th = setup->Swing16th();
}

// Callers pass the space left after a pattern. Such a space is accepted when it is a whole bar or
// a multiple of any grid length, including zero. It is refused when negative, and with an empty
// grid only a whole bar passes.
bool tVGRhythmGenerator::EndsOnGrid(int32_t aPosition, int32_t aBarLength) const
{
  if (aPosition < 0)
    return false;
  if (aPosition == aBarLength)
    return true;
  for (int32_t length : fShortestnotes)
    if (length > 0 && aPosition % length == 0)
      return true;
  return false;
}

// Without a callback it only warns, and with a null voice it does nothing. The voice is added to
// the list once, and BeginUpdate is matched by EndUpdate even when aFill throws; the exception is
// rethrown.
void GenerateIntoCreatedVoice(tVoiceListStaff& aVoiceList, const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice,
                              const QString& aMissingEventText, const std::function<void(tVoiceStaff*)>& aFill)
{
  if (!aOnCreateQuestionVoice) {
    kvWarnInternal(aMissingEventText);
    return;
  }
  tVoiceStaff* voice = aOnCreateQuestionVoice();
  if (voice == nullptr)
    return;
  voice->BeginUpdate();
  try {
    if (!aVoiceList.Contains(voice))
      aVoiceList.Add(voice);
    aFill(voice);
  } catch (...) {
    voice->EndUpdate();
    throw;
  }
  voice->EndUpdate();
}

// Generates at most twice and keeps the second result when the first has the same hash as the last
// question. The final hash is stored either way, so a repeat is still possible.
void GenerateUnlikeLast(tBasicVoiceGenerator& aGenerator, tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList,
                        uint32_t& aLastHash)
{
  uint32_t hash = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    aGenerator.GenerateNew(aVoice, aVoiceList);
    hash = aVoice->GetHash();
    if (hash != aLastHash)
      break;
  }
  aLastHash = hash;
}

void tVGRhythmGenerator::GenerateQuestion(tVoiceListStaff& aVoiceList,
                                          const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice)
{
  GenerateIntoCreatedVoice(aVoiceList, aOnCreateQuestionVoice,
                           QStringLiteral("tVGRhythmGenerator.GenerateQuestion: OnCreateQuestionVoice not assigned"),
                           [&](tVoiceStaff* aVoice) {
                             // A rhythm question has no key: signature 0, key signatures hidden
                             // and a percussion clef on all staves.
                             aVoiceList.Key().SetSignature(0);
                             aVoiceList.SheetParams().SetOption(tSheetParamsOption::soShowKeySignatures, false);
                             aVoiceList.SheetParams().Staves().ResetToClef(tCleffSettingV6::csPercussion);
                             GenerateQuestion(aVoice, aVoiceList);
                           });
}

void tVGRhythmGenerator::GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList)
{
  if (aVoice == nullptr || fPatterns.Count() == 0 || fPossibleTimeSignatures.empty())
    return;
  aVoice->BeginUpdate();
  aVoice->Clear();
  aVoiceList.SetSwingOptions(fSwing8th, fSwing16th);
  tTimeSignature& signature = aVoiceList.TimeSignature();
  // Each question draws its own time signature from the selected ones.
  signature.SetIndex(fPossibleTimeSignatures[size_t(OSRandom(int(fPossibleTimeSignatures.size())))]);
  const tTimeSignatureIndex index = signature.Index();
  const int32_t barLength = signature.BarLength();
  const tNoteValue beatValue = signature.BeatNoteValue();

  // planned and starts stay parallel: starts[i] is the absolute tick position of planned[i].
  std::vector<tPlannedNote> planned;
  std::vector<int32_t> starts;
  // May a rest of aValue be placed at aPosition?
  const auto restAllowed = [&](tNoteValue aValue, int32_t aPosition) {
    if (planned.empty() || !planned.back().Rest || signature.IsBeginningOfGroup(aPosition % barLength))
      return true;
    return aValue == beatValue && planned.back().Note.NoteValue == beatValue;
  };

  int32_t position = 0;
  const int32_t total = fBarCount * barLength;
  // The barLength check guards the modulo; because no pattern is longer than the rest of its bar,
  // patterns never cross a bar line and the total is met exactly.
  while (barLength > 0 && position < total) {
    fPossiblePatterns.clear();
    fAltPossiblePatterns.clear();
    const int32_t p = position % barLength;
    const int32_t restOfBar = barLength - p;
    const int32_t groupLength = signature.GetCurrentGroupLength(p);
    const int32_t empty = signature.GetEmptySpaceInGroup(p);
    if (empty > groupLength)
      kvWarnInternal(QStringLiteral("tVGRhythmGenerator.GenerateQuestion: lEmptySpaceinGroup > lCurrentGroupSize"));
    // The part of the current group that is already filled.
    const int32_t used = groupLength - empty;
    const auto addTo = [](std::vector<int32_t>& aList, int aPattern, const char* aName) {
      if (int(aList.size()) == cMaxPossiblePatterns - 1)
        OSShowMessage(tOSMessageType::omtAlert, 1,
                      QStringLiteral("tVGRhythmGenerator.GenerateQuestion: AddPossiblePattern: ") +
                          QString::fromLatin1(aName) + QStringLiteral(" buffer full"),
                      QString());
      if (int(aList.size()) < cMaxPossiblePatterns)
        aList.push_back(aPattern);
    };

    const int32_t requiredLength =
        RequiredLastNoteValue != nvNotSet ? tNote::GetLengthTicks(ntNormal, RequiredLastNoteValue) : -1;
    // When exactly one note of the required value is left, the only candidates are single normal
    // notes of that value, and all fit rules are bypassed.
    if (requiredLength > 0 && total - position == requiredLength) {
      for (int k = 0; k < fPatterns.Count(); ++k) {
        const tRhythmPattern& pattern = fPatterns.GetItems(k);
        if (pattern.Count() == 1 && pattern.GetItems(0).NoteValue == RequiredLastNoteValue &&
            pattern.GetItems(0).NoteType == ntNormal)
          addTo(fPossiblePatterns, k, "PossibleNewStep");
      }
    } else
      for (int k = 0; k < fPatterns.Count(); ++k) {
        const tRhythmPattern& pattern = fPatterns.GetItems(k);
        const int32_t length = pattern.LengthTicks;
        if (length <= 0)
          continue;
        if (IsEvenDuple(index) && CrossesMiddleOfBar(pattern, p, barLength))
          continue;
        // A pattern fits inside the group's empty space, or when it spans at least a group and
        // starts at a group beginning, ends at a group beginning within the bar, or ends at the
        // bar end. Patterns that do not fit go to the fallback list.
        bool fits = length <= empty ||
                    (length >= groupLength &&
                     (signature.IsBeginningOfGroup(p) ||
                      (p + length < barLength && signature.IsBeginningOfGroup(p + length)) || p + length == barLength));
        if (IsCompound(index) && (length == cHalfNoteTicks || length == 2 * cHalfNoteTicks))
          fits = false;
        // The filled part of the group must be a multiple of half or a third of the pattern
        // length, which is always true at a group start. With 480 filled, a 1440 pattern passes
        // through its third of 480.
        const bool multiple =
            (length / 2 > 0 && used % (length / 2) == 0) || (length / 3 > 0 && used % (length / 3) == 0);
        if (!multiple || length > restOfBar)
          continue;
        // The space left in the group or in the bar must land on the grid.
        if (!EndsOnGrid(empty - length, barLength) && !EndsOnGrid(restOfBar - length, barLength))
          continue;
        const tSetupNote& first = pattern.GetItems(0);
        if (pattern.Count() == 1 && first.RestDefinition == rdfDefinedAsRest && !restAllowed(first.NoteValue, position))
          continue;
        // Entries repeat by weight, so the draw favours them: normal notes 3, normal rests and
        // dotted notes 2, tuplets 2 only at a position that is a multiple of their length and
        // otherwise 0, so they are never drawn there.
        int weight = 2;
        if (first.NoteType == ntNormal)
          weight = first.RestDefinition == rdfDefinedAsRest ? 2 : 3;
        else if (first.NoteType != ntDotted)
          weight = p % length == 0 ? 2 : 0;
        for (int w = 0; w < weight; ++w)
          if (fits)
            addTo(fPossiblePatterns, k, "PossibleNewStep");
          else
            addTo(fAltPossiblePatterns, k, "AltPossibleNewStep");
      }

    // With no candidate at all, an alert is shown and filling stops, leaving the rhythm shorter
    // than the bar count.
    if (fPossiblePatterns.empty() && fAltPossiblePatterns.empty()) {
      OSShowMessage(tOSMessageType::omtAlert, 1, gProgStr.Lines(942), QString());
      break;
    }
    // The fallback list is used only when no pattern fits.
    const std::vector<int32_t>& from = fPossiblePatterns.empty() ? fAltPossiblePatterns : fPossiblePatterns;
    const tRhythmPattern& pattern = fPatterns.GetItems(from[size_t(OSRandom(int(from.size())))]);

    for (int n = 0; n < pattern.Count(); ++n) {
      const tSetupNote& setupNote = pattern.GetItems(n);
      tPlannedNote note;
      note.Note = setupNote;
      const int32_t at = position % barLength;
      // Defined rests are always rests; other notes may become rests one time in four, when the
      // rest rule allows it at this position.
      if (setupNote.RestDefinition == rdfDefinedAsRest)
        note.Rest = true;
      else if (setupNote.RestDefinition == rdfMayBecomeRest && OSRandom(4) == 0 &&
               restAllowed(setupNote.NoteValue, position))
        note.Rest = true;
      // Ties link two sounding notes at a group beginning, with a one-in-two chance. A tie is
      // never made inside the bar when the two values are one step apart or less and either note
      // is at least a beat long; at the bar start, a tie across the bar line stays possible.
      if (fTiesEnabled && !note.Rest && !planned.empty() && !planned.back().Rest && signature.IsBeginningOfGroup(at)) {
        const tSetupNote& previous = planned.back().Note;
        const int32_t beat = tNote::GetLengthTicks(ntNormal, beatValue);
        const bool near = std::abs(Ord(setupNote.NoteValue) - Ord(previous.NoteValue)) <= 1;
        const bool long_ = setupNote.Length() >= beat || previous.Length() >= beat;
        const bool never = at != 0 && near && long_;
        if (!never && OSRandom(2) == 0)
          note.TiedToPrevious = true;
      }
      if (NoteTypeGroupCount(setupNote.NoteType) > 1)
        note.PosInTuplet = n % NoteTypeGroupCount(setupNote.NoteType) + 1;
      starts.push_back(position);
      planned.push_back(note);
      position += setupNote.Length();
    }
  }

  // Two rests of the next shorter value that end on a beat become one rest of the beat value.
  const tNoteValue shorter = Shorter(beatValue);
  if (shorter != nvNotSet && fNormalRests.Contains(beatValue) && fNormalRests.Contains(shorter)) {
    const int32_t beat = tNote::GetLengthTicks(ntNormal, beatValue);
    for (size_t i = 0; i + 1 < planned.size(); ++i) {
      const auto isShortRest = [&](const tPlannedNote& aNote) {
        return aNote.Rest && aNote.Note.NoteType == ntNormal && aNote.Note.NoteValue == shorter;
      };
      const int32_t end = starts[i + 1] + planned[i + 1].Note.Length();
      // The pair must start on a beat and end on a beat within the bar. With a quarter beat, two
      // eighth rests at the start of a beat become one quarter rest, and the erase keeps planned
      // and starts parallel.
      if (isShortRest(planned[i]) && isShortRest(planned[i + 1]) && (end % barLength) % beat == 0 &&
          starts[i] % beat == 0) {
        planned[i].Note.NoteValue = beatValue;
        planned.erase(planned.begin() + long(i) + 1);
        starts.erase(starts.begin() + long(i) + 1);
      }
    }
  }

  // If every planned note is a rest, the last one is made sounding so the question has at least
  // one note.
  if (!planned.empty() && std::none_of(planned.begin(), planned.end(), [](const tPlannedNote& n) { return !n.Rest; }))
    planned.back().Rest = false;
  tNote* previous = nullptr;
  for (size_t i = 0; i < planned.size(); ++i) {
    const tPlannedNote& plannedNote = planned[i];
    auto* note = new tNote();
    note->SetRhythmProperties(plannedNote.Note.NoteValue, plannedNote.Note.NoteType, plannedNote.Rest);
    if (!plannedNote.Rest)
      note->SetTone(-2);
    if (plannedNote.PosInTuplet > 0)
      note->SetPosInTuplet(plannedNote.PosInTuplet);
    // Only the last written note closes the rhythm with a double bar line.
    if (i + 1 == planned.size())
      note->SetLastIn(tLastIn::liDoubleLineBar);
    aVoice->AddMonophonicNote(note);
    // The tie is made only after the note has been added to the voice, and it links to the note
    // written just before.
    if (plannedNote.TiedToPrevious && previous != nullptr)
      tNoteLinkList::CreateNoteLinkPairs(previous, note, tNoteLinkType::tstTie, tNotationPlacement::npNone);
    previous = note;
  }
  // Every rhythm question uses stems up, the clap profile and the setup's shortest note value.
  aVoice->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysUp);
  aVoice->SetMidiProfile(tVoiceMidiProfile::vmpClap);
  aVoiceList.SheetParams().SetShortestNoteValue(fShortestNoteValue);
  aVoice->EndUpdate();
}
