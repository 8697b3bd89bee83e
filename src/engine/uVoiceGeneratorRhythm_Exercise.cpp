// The rhythm exercises' generator and rhythm error detection (header uVoiceGeneratorRhythm.h).

#include "engine/uVoiceGeneratorRhythm.h"

#include "foundation/uOSDialogs.h"
#include "foundation/uRandom.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "setup/uExSetup.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"

#include <algorithm>

namespace {

using enum tNoteValue;
using enum tNoteType;
using enum tRhythmChangeType;

// Turns a melody source into text for the internal warning; a value outside the four named sources
// is written as its ordinal number.
QString MelodySourceName(tMelodySource aSource)
{
  switch (aSource) {
    case tMelodySource::msScoreLibrary: return QStringLiteral("msScoreLibrary");
    case tMelodySource::msGeneratedPitch: return QStringLiteral("msGeneratedPitch");
    case tMelodySource::msGeneratedRhythm: return QStringLiteral("msGeneratedRhythm");
    case tMelodySource::msGeneratedPitchRhythm: return QStringLiteral("msGeneratedPitchRhythm");
  }
  return QString::number(Ord(aSource));
}

// One note of a voice as plain values, so a voice can be rewritten from itself.
struct tCopiedNote
{
  tNoteValue NoteValue = nvQuarter;
  tNoteType NoteType = ntNormal;
  bool Rest = false;
  // -2 means no tone: CopyOf gives it to percussive notes, and the rcInsert case in ApplyChanges
  // uses it to mean that no neighbouring tone was found.
  int Tone = -2;
  bool Percussive = false;
  int PosInTuplet = 0;
  tLastIn LastIn = tLastIn::liNone;
  bool TiedBackward = false;
};

// Holds every property ApplyChanges rewrites, because ApplyChanges clears the target before
// writing and MakeChanges may pass the same voice as source and target.
tCopiedNote CopyOf(const tNote& aNote)
{
  tCopiedNote copy;
  copy.NoteValue = aNote.NoteValue();
  copy.NoteType = aNote.NoteType();
  copy.Rest = aNote.IsRest();
  copy.Percussive = aNote.IsPercussive();
  // A percussive note's stored tone is not carried over, so an inserted note beside it can never
  // take that tone.
  copy.Tone = copy.Percussive ? -2 : aNote.StoredTone();
  copy.PosInTuplet = aNote.PosInTuplet();
  copy.LastIn = aNote.LastIn();
  copy.TiedBackward = aNote.IsTiedBackward();
  return copy;
}

// Gives the value with the next lower ordinal, or nvNotSet at nv32nd and below. Elsewhere a higher
// ordinal counts as a longer value, and the rcDivide case splits a note into halves through this
// step.
tNoteValue Shorter(tNoteValue aValue)
{
  return Ord(aValue) <= Ord(nv32nd) ? nvNotSet : EnumFromOrd<tNoteValue>(Ord(aValue) - 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tVGRhythm

tVGRhythm::tVGRhythm() = default;
// Defined here rather than in the header because the unique_ptr members need the complete inner
// generator types to be destroyed.
tVGRhythm::~tVGRhythm() = default;

tScoreLibExSetup* tVGRhythm::ScoreLibSetup() const
{
  // Null when there is no setup or it is of another kind; the methods below treat null as "no
  // melody source", so neither inner generator is used for that setup.
  return dynamic_cast<tScoreLibExSetup*>(fExerciseSetup);
}

tRhythmExSetup* tVGRhythm::RhythmSetup() const
{
  return dynamic_cast<tRhythmExSetup*>(fExerciseSetup);
}

bool tVGRhythm::IsScoreLibrarySource() const
{
  const tScoreLibExSetup* setup = ScoreLibSetup();
  return setup != nullptr && setup->MelodySource() == tMelodySource::msScoreLibrary;
}

void tVGRhythm::MakePercussive(tVoiceStaff& aVoice, tVoiceListStaff& aVoiceList)
{
  aVoiceList.ConvertToPercussive({&aVoice});
}

// Inner generators made later get the mode from SetSourceGeneratorSetup, so only the existing ones
// are forwarded here.
void tVGRhythm::SetExampleMode(bool aValue)
{
  tBasicVoiceGenerator::SetExampleMode(aValue);
  if (fVGMelodyScoreLib)
    fVGMelodyScoreLib->SetExampleMode(aValue);
  if (fVGRhythmGenerator)
    fVGRhythmGenerator->SetExampleMode(aValue);
}

// Only the generator of the current source is made or updated; the other keeps its last setup
// until the source switches back. A setup that is not a tScoreLibExSetup updates neither.
void tVGRhythm::SetExerciseSetup(tExSetupBase* aExSetup)
{
  tBasicVoiceGenerator::SetExerciseSetup(aExSetup);
  tScoreLibExSetup* setup = ScoreLibSetup();
  if (setup == nullptr)
    return;
  if (setup->MelodySource() == tMelodySource::msScoreLibrary)
    SetSourceGeneratorSetup(fVGMelodyScoreLib, fExampleMode, setup);
  else
    SetSourceGeneratorSetup(fVGRhythmGenerator, fExampleMode, setup);
}

void tVGRhythm::Reset()
{
  tBasicVoiceGenerator::Reset();
  if (fVGMelodyScoreLib)
    fVGMelodyScoreLib->Reset();
  if (fVGRhythmGenerator)
    fVGRhythmGenerator->Reset();
}

void tVGRhythm::GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList)
{
  if (aVoice == nullptr)
    return;
  tStaticSheetParams& sheet = aVoiceList.SheetParams();
  // A library passage keeps its key and shows key signatures. A generated rhythm resets the score
  // to a percussion clef with signature 0 and hides key signatures.
  if (IsScoreLibrarySource()) {
    if (fVGMelodyScoreLib) {
      fVGMelodyScoreLib->GenerateNew(aVoice, aVoiceList);
      sheet.SetOption(tSheetParamsOption::soShowKeySignatures, true);
      if (const tRhythmExSetup* rhythm = RhythmSetup(); rhythm != nullptr && rhythm->ForcePercussive())
        MakePercussive(*aVoice, aVoiceList);
    }
  } else if (fVGRhythmGenerator) {
    const tScoreLibExSetup* setup = ScoreLibSetup();
    // A source other than msGeneratedRhythm is only warned about; the rhythm generator still fills
    // the voice.
    if (setup != nullptr && setup->MelodySource() != tMelodySource::msGeneratedRhythm)
      kvWarnInternal(QStringLiteral("tVGRhythm.GenerateQuestion: MelodySource:%1")
                         .arg(MelodySourceName(setup->MelodySource())));
    aVoiceList.Key().SetSignature(0);
    sheet.SetOption(tSheetParamsOption::soShowKeySignatures, false);
    sheet.Staves().ResetToClef(tCleffSettingV6::csPercussion);
    // Regenerates once when the result hashes like the previous question, so the same rhythm
    // seldom appears twice in a row.
    GenerateUnlikeLast(*fVGRhythmGenerator, aVoice, aVoiceList, fHashOfLastVoice);
    aVoice->SetMidiProfile(tVoiceMidiProfile::vmpClap);
    aVoice->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysUp);
  }
  // Accidentals follow the MIDI profile: a clap voice (a generated rhythm, or a library passage
  // made percussive) has none.
  sheet.SetContainsAccidentals(aVoice->MidiProfile() != tVoiceMidiProfile::vmpClap);
  aVoiceList.Playtype().SetNoteArticulation(tNoteArticulationFileV6::naMelodic);
}

void tVGRhythm::GenerateQuestion(tVoiceListStaff& aVoiceList, const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice)
{
  tStaticSheetParams& sheet = aVoiceList.SheetParams();
  if (IsScoreLibrarySource()) {
    if (fVGMelodyScoreLib) {
      fVGMelodyScoreLib->GenerateNew(aVoiceList, aOnCreateQuestionVoice);
      sheet.SetOption(tSheetParamsOption::soShowKeySignatures, true);
      if (const tRhythmExSetup* rhythm = RhythmSetup(); rhythm != nullptr && rhythm->ForcePercussive()) {
        // The question voices are taken as a copy first, and then each is made percussive.
        const tStaffVoiceArray voices = aVoiceList.QuestionVoices();
        for (tVoiceStaff* voice : voices)
          MakePercussive(*voice, aVoiceList);
      }
    }
  } else if (fVGRhythmGenerator)
    fVGRhythmGenerator->GenerateNew(aVoiceList, aOnCreateQuestionVoice);
  // Here accidentals follow the key-signature option, which the library path turns on and the
  // rhythm generator (per its event variant) turns off.
  sheet.SetContainsAccidentals(sheet.GetOption(tSheetParamsOption::soShowKeySignatures));
  aVoiceList.Playtype().SetNoteArticulation(tNoteArticulationFileV6::naMelodic);
}

// A missing inner generator gives 1 bar. A library score without rhythm gives 0, which callers see
// as no bars.
int32_t tVGRhythm::BarCount() const
{
  if (IsScoreLibrarySource()) {
    if (!fVGMelodyScoreLib) {
      kvWarnInternal(QStringLiteral("tVGRhythm.GetBarCount: fVGMelodyScoreLib not assigned"));
      return 1;
    }
    if (fVGMelodyScoreLib->CurrentScoreHasRhythm())
      return fVGMelodyScoreLib->BarCount();
    kvWarnInternal(QStringLiteral("tVGRhythm.GetBarCount: CurrentScoreHasRhythm=false"));
    return 0;
  }
  if (!fVGRhythmGenerator) {
    kvWarnInternal(QStringLiteral("tVGRhythm.GetBarCount: fVGRhythmGenerator not assigned"));
    return 1;
  }
  return fVGRhythmGenerator->BarCount();
}

tNoteValue tVGRhythm::ShortestNoteValue() const
{
  // With no score-library setup there is no source, and the whole note is the neutral answer.
  // Library passages always report a quarter.
  if (ScoreLibSetup() == nullptr)
    return nvWhole;
  if (IsScoreLibrarySource())
    return nvQuarter;
  return fVGRhythmGenerator ? fVGRhythmGenerator->ShortestNoteValue() : nvWhole;
}

int tVGRhythm::GetTempo()
{
  // Precedence: the library generator's tempo, then the setup's fixed tempo, then the base class's
  // tempo.
  if (IsScoreLibrarySource() && fVGMelodyScoreLib)
    return fVGMelodyScoreLib->GetTempo();
  if (const tScoreLibExSetup* setup = ScoreLibSetup())
    return setup->TempoFixed();
  return tBasicVoiceGenerator::GetTempo();
}

bool tVGRhythm::TempoChanged()
{
  // A source whose generator has not been made yet reports no change.
  if (IsScoreLibrarySource())
    return fVGMelodyScoreLib ? fVGMelodyScoreLib->TempoChanged() : false;
  return fVGRhythmGenerator ? fVGRhythmGenerator->TempoChanged() : false;
}

// ---------------------------------------------------------------------------------------------
// tRhythmChangeList

void tRhythmChangeList::Sort()
{
  // Stable, so changes with the same note index keep the order they were added in.
  std::stable_sort(fItems.begin(), fItems.end(),
                   [](const tRhythmChange& a, const tRhythmChange& b) { return a.NoteIndex < b.NoteIndex; });
}

// ---------------------------------------------------------------------------------------------
// tVGRhythmCorrection

tSetOfByte tVGRhythmCorrection::GetChangeIndexSet() const
{
  // Indexes outside 0..255 do not fit the bitset and are left out.
  tSetOfByte set;
  for (const tRhythmChange& change : ChosenChanges())
    if (change.NoteIndex >= 0 && change.NoteIndex < int(set.size()))
      set.set(size_t(change.NoteIndex));
  return set;
}

bool tVGRhythmCorrection::HasCandidates() const
{
  for (const tRhythmChangeList& list : fPossibleChanges)
    if (list.Count() > 0)
      return true;
  return false;
}

void tVGRhythmCorrection::CollectChanges(const tVoiceStaff& aSource, tNoteValue aShortest, bool aOnlyDivisions)
{
  // Every list is rebuilt from scratch, so the candidates of an earlier call with another shortest
  // value never remain.
  for (tRhythmChangeList& list : fPossibleChanges)
    list.Clear();
  const int count = aSource.Count();
  for (int i = 0; i < count; ++i) {
    const tNote& note = *aSource.Items(i);
    const tNote* previous = i > 0 ? aSource.Items(i - 1) : nullptr;
    const tNote* next = i + 1 < count ? aSource.Items(i + 1) : nullptr;
    const bool nextTiedBackward = next != nullptr && next->IsTiedBackward();
    if (!aOnlyDivisions) {
      // A note may become a rest only when it starts its own sound (not tied from before), neither
      // neighbour is a rest, and the next note is not tied to it. Removing it therefore never puts
      // two rests side by side or breaks a tie.
      if (!note.IsRest() && !note.IsTiedBackward() && (previous == nullptr || !previous->IsRest()) &&
          (next == nullptr || (!next->IsRest() && !nextTiedBackward)))
        fPossibleChanges[rcRemove].Add({i, rcRemove});
      // Any rest may become a note; its tone is found in ApplyChanges.
      if (note.IsRest())
        fPossibleChanges[rcInsert].Add({i, rcInsert});
    }
    // A division needs a value longer than aShortest, a normal or dotted type, and no tie on
    // either side. Example: with aShortest an eighth, a quarter note qualifies and an eighth does
    // not.
    if (Ord(note.NoteValue()) > Ord(aShortest) && (note.NoteType() == ntNormal || note.NoteType() == ntDotted) &&
        !note.IsRest() && !note.IsTiedBackward() && !nextTiedBackward)
      fPossibleChanges[rcDivide].Add({i, rcDivide});
  }
}

void tVGRhythmCorrection::ChooseChanges(int aMaxChanges)
{
  tRhythmChangeList& chosen = fChosenChanges[fExampleMode ? 1 : 0];
  chosen.Clear();
  // Each round first picks a type evenly among those with candidates and then a candidate of that
  // type. A type with few candidates is therefore as likely as one with many.
  while (chosen.Count() < aMaxChanges) {
    std::vector<tRhythmChangeType> types;
    for (int t = 0; t < EnumCount<tRhythmChangeType>(); ++t)
      if (fPossibleChanges[EnumFromOrd<tRhythmChangeType>(t)].Count() > 0)
        types.push_back(EnumFromOrd<tRhythmChangeType>(t));
    if (types.empty())
      break;
    const tRhythmChangeList& list = fPossibleChanges[types[size_t(OSRandom(int(types.size())))]];
    const tRhythmChange change = list.Items(OSRandom(list.Count()));
    chosen.Add(change);
    // Deletes every candidate within one index of the pick, the pick included, in all three lists.
    // Picking index 4 removes 3, 4 and 5, which keeps changes apart and lets the loop end once the
    // lists are empty.
    for (tRhythmChangeList& candidates : fPossibleChanges)
      for (int k = candidates.Count() - 1; k >= 0; --k)
        if (std::abs(candidates.Items(k).NoteIndex - change.NoteIndex) <= 1)
          candidates.Delete(k);
  }
  // ApplyChanges and GetChangeIndexSet read the changes in ascending note order.
  chosen.Sort();
}

void tVGRhythmCorrection::ApplyChanges(const tVoiceStaff& aSource, tVoiceStaff& aTarget) const
{
  // Copied before BeginUpdate/Clear because aSource and aTarget may be the same voice.
  std::vector<tCopiedNote> source;
  for (const tNote* note : aSource)
    source.push_back(CopyOf(*note));
  const tRhythmChangeList& chosen = ChosenChanges();

  aTarget.BeginUpdate();
  aTarget.Clear();
  tNote* previous = nullptr;
  // The tone of the last sounding note up to the current one. A rest never updates it, so an
  // inserted note takes the tone before it.
  int lastTone = -2;
  const auto add = [&](const tCopiedNote& aNote, bool aTiedBackward) {
    auto* note = new tNote();
    note->SetRhythmProperties(aNote.NoteValue, aNote.NoteType, aNote.Rest);
    if (!aNote.Rest)
      note->SetTone(aNote.Tone);
    if (aNote.Percussive)
      note->SetPercussive(true);
    if (aNote.PosInTuplet > 0)
      note->SetPosInTuplet(aNote.PosInTuplet);
    note->SetLastIn(aNote.LastIn);
    aTarget.AddMonophonicNote(note);
    // A tie is rebuilt only for an unchanged note that was tied backward. Changed notes are
    // written without ties.
    if (aTiedBackward && previous != nullptr)
      tNoteLinkList::CreateNoteLinkPairs(previous, note, tNoteLinkType::tstTie, tNotationPlacement::npNone);
    previous = note;
  };
  for (size_t i = 0; i < source.size(); ++i) {
    tCopiedNote note = source[i];
    if (!note.Rest)
      lastTone = note.Tone;
    const auto change = std::find_if(chosen.begin(), chosen.end(),
                                     [&](const tRhythmChange& c) { return c.NoteIndex == int(i); });
    if (change == chosen.end()) {
      add(note, note.TiedBackward);
      continue;
    }
    switch (change->ChangeType) {
      case rcRemove:
        // The same value becomes a rest; add skips SetTone for rests, so the kept tone is not
        // written.
        note.Rest = true;
        add(note, false);
        break;
      case rcInsert: {
        // The new note sounds like its neighbours: the tone before it, else the one after it.
        int tone = lastTone;
        for (size_t k = i + 1; tone == -2 && k < source.size(); ++k)
          if (!source[k].Rest)
            tone = source[k].Tone;
        note.Rest = false;
        note.Tone = tone;
        // With no sounding note anywhere in the voice, the inserted note is made percussive
        // instead of getting tone -2.
        note.Percussive = note.Percussive || tone == -2;
        add(note, false);
        break;
      }
      // A plain note becomes two notes of the shorter value. A dotted one becomes its undotted
      // value followed by the shorter value. Only the second part keeps the original LastIn.
      case rcDivide: {
        tCopiedNote first = note;
        tCopiedNote second = note;
        first.LastIn = tLastIn::liNone;
        first.NoteType = ntNormal;
        second.NoteType = ntNormal;
        second.NoteValue = Shorter(note.NoteValue);
        if (note.NoteType != ntDotted)
          first.NoteValue = second.NoteValue;
        add(first, false);
        add(second, false);
        break;
      }
    }
  }
  aTarget.EndUpdate();
}

void tVGRhythmCorrection::MakeChanges(tVoiceStaff& aSource, tVoiceStaff& aTarget, tVoiceListStaff& aVoiceList)
{
  // The shortest value comes from the library generator for a library passage, otherwise from
  // ShortestNoteValue().
  tNoteValue shortest = IsScoreLibrarySource() && ScoreLibGenerator() != nullptr
                            ? ScoreLibGenerator()->ShortestNoteValue(true)
                            : ShortestNoteValue();
  const tNoteValue given = shortest;
  CollectChanges(aSource, shortest, false);
  // When nothing qualifies, the shortest value is lowered one step at a time down to nv32nd,
  // allowing only divisions, until some candidate appears.
  while (!HasCandidates() && Ord(shortest) > Ord(nv32nd)) {
    shortest = Shorter(shortest);
    CollectChanges(aSource, shortest, true);
  }
  const tScoreLibExSetup* setup = ScoreLibSetup();
  // As a last resort, when the setup allows ties, the source's ties are cleared (this changes
  // aSource itself) and the candidates are collected again with the given value. Insertions are
  // then dropped.
  if (!HasCandidates() && setup != nullptr && setup->Ties() &&
      std::any_of(aSource.begin(), aSource.end(), [](const tNote* n) { return n->IsTied(); })) {
    for (tNote* note : aSource)
      note->ClearTied(false);
    CollectChanges(aSource, given, false);
    fPossibleChanges[rcInsert].Clear();
  }
  const tRhythmExSetup* rhythm = RhythmSetup();
  if (!HasCandidates()) {
    OSShowMessage(tOSMessageType::omtAlert, 1,
                  QStringLiteral("tVGRhythmCorrection.MakeChanges: could not make changes with the chosen setup"),
                  QString());
    // The question still shows this rhythm (without changes), never the previous question's.
    fChosenChanges[fExampleMode ? 1 : 0].Clear();
  } else
    ChooseChanges(rhythm != nullptr ? rhythm->MaxChanges() : 1);
  // Writing is skipped only when the voice would be rewritten into itself with nothing to change.
  if (&aSource != &aTarget || ChosenChanges().Count() > 0)
    ApplyChanges(aSource, aTarget);
  if (rhythm != nullptr && rhythm->ForcePercussive())
    MakePercussive(aTarget, aVoiceList);
}

void tVGRhythmCorrection::GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList)
{
  if (aVoice == nullptr)
    return;
  // aVoice gets the rhythm as written. The first question voice (which may be aVoice itself) gets
  // the changed copy.
  tVGRhythm::GenerateQuestion(aVoice, aVoiceList);
  tVoiceStaff* target = aVoiceList.QuestionVoiceFirst();
  if (target == nullptr) {
    kvWarnInternal(QStringLiteral("tVGRhythmCorrection.GenerateQuestion: QuestionVoice not assigned"));
    return;
  }
  if (fExampleMode) {
    // In example mode the changed version goes on a new percussion-line stave so both versions
    // show.
    const int stave =
        aVoiceList.SheetParams().Staves().AddStave(tClefType::ctPercussionLine, tStaveGroupType::sgtNotGrouped);
    target->SetStaffDestStave(stave);
  }
  MakeChanges(*aVoice, *target, aVoiceList);
}
