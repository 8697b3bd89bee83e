/*
 * Builds melody questions into a score voice. tVGMelody chooses the key and hands generation
 * either to a score-library source or to tVGMelodyGenerator, by the setup's melody source. The
 * generator first makes the rhythm, either through a rhythm generator fed from a rhythm setup
 * derived from the melody setup or as a row of whole notes. It then stores a chord index in each
 * note's alteration, picks a start tone and a scale, and fills the per-chord step table
 * fScaleNotes. Finally it walks the sounding notes, forward or backward, drawing each next step at
 * random from a weighted list in fPossibleSteps. If no pitch can be placed, the voice becomes one
 * whole note and an alert is shown.
 */
#include "engine/uVoiceGeneratorMelody.h"

#include "engine/uVoiceGeneratorRhythm.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uRandom.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "setup/uExSetup.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"
#include "theory/uTimeSignature.h"
#include "theory/uToneLibrary.h"
#include "theory/uToneLibrary_Definitions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using enum tNoteValue;
using enum tNoteType;
using enum tMelodyGeneratedTypeFileV6;

// The predefined progressions a melody may follow, by the setup's progression id 0..5.
constexpr int cMelodyProgressions[6] = {7, 8, 10, 32, 33, 34};
// Both scale ids take their scale degrees from cWhiteKeyStep instead of from the spelling. The
// chromatic id also gets the flat weighting in GeneratePitchTones.
constexpr int cChromaticScaleID = 10;
constexpr int cWholeToneScaleID = 9;
// The rhythm generator's "no first step" answer.
constexpr int cNoStep = -100;

// Division rounding toward minus infinity for positive b: -1 over 7 gives -1, where C++ division
// gives 0.
int FloorDiv(int a, int b)
{
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The remainder always lies in 0..b-1 for positive b, so Mod(-1, 12) is 11.
int Mod(int a, int b)
{
  return ((a % b) + b) % b;
}

// Base weight of a step of aDistance scale steps, by the note values of this and the last note.
int BaseWeight(int aDistance, tNoteValue aThis, tNoteValue aLast)
{
  // Values of quarter or longer, by enum order, allow leaps of up to 14 steps. Eighths allow up to
  // 4 steps and all other values only 1 or 2; between sixteenths, distance 2 weighs 2 and distance
  // 3 weighs 0. Distance 0 always weighs 0 here, because the caller weighs repeats itself.
  const auto atLeastQuarter = [](tNoteValue v) { return Ord(v) >= Ord(nvQuarter); };
  if (atLeastQuarter(aThis) || atLeastQuarter(aLast)) {
    static constexpr int cRow[] = {0, 3, 2, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1};
    return aDistance <= 14 ? cRow[aDistance] : 0;
  }
  if (aThis == nvEighth || aLast == nvEighth) {
    static constexpr int cRow[] = {0, 7, 4, 2, 1};
    return aDistance <= 4 ? cRow[aDistance] : 0;
  }
  static constexpr int cRow[] = {0, 6, 2};
  return aDistance <= 2 ? cRow[aDistance] : 0;
}

int Sign(int aValue)
{
  return (aValue > 0) - (aValue < 0);
}

tChordDefinitionStatic ScaleByID(const tMelodyExSetup& aSetup, int aID)
{
  // The setup's own tone definition list takes precedence. Without it the id indexes the
  // predefined scales. An id out of range gives an empty definition, which makes
  // GeneratePitchTones return false.
  if (const tToneDefinitionList* list = aSetup.GetToneDefinitionList())
    return list->GetDefinedByIDStatic(aID);
  if (aID >= 0 && aID < cPredefinedScaleCount)
    return gPredefinedTones().Scales[size_t(aID)];
  return {};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tVGMelodyGenerator

tVGMelodyGenerator::tVGMelodyGenerator() = default;
tVGMelodyGenerator::~tVGMelodyGenerator() = default;

// Converts a count of diatonic steps to major-scale semitones: 4 gives 7, and 9 gives 12 + 4 = 16.
// Counts outside 1..14 give 24.
int tVGMelodyGenerator::DiatonicStepsToSemiTones(int aSteps)
{
  static constexpr int cMajor[] = {0, 2, 4, 5, 7, 9, 11};
  if (aSteps <= 0 || aSteps > 14)
    return 24;
  return 12 * (aSteps / 7) + cMajor[aSteps % 7];
}

void tVGMelodyGenerator::SetExampleMode(bool aValue)
{
  tVGRandomGenerator::SetExampleMode(aValue);
  // The rhythm generator exists only after the first generated-rhythm question. When it is created
  // it takes fExampleMode.
  if (fRhythmGenerator)
    fRhythmGenerator->SetExampleMode(aValue);
}

void tVGMelodyGenerator::SetExerciseSetup(tExSetupBase* aExSetup)
{
  // The melody setup is kept next to the base setup. A setup of another type leaves it null, and
  // GenerateQuestion then returns without writing notes.
  fMeloExSetup = dynamic_cast<const tMelodyExSetup*>(aExSetup);
  kvAssert(fMeloExSetup != nullptr, QStringLiteral("tVGMelodyGenerator.SetExerciseSetup: aExSetup not tMelodyExSetup"));
  tVGRandomGenerator::SetExerciseSetup(aExSetup);
}

// -1 until a generated-rhythm question has created the rhythm generator.
int32_t tVGMelodyGenerator::BarCount() const
{
  return fRhythmGenerator ? fRhythmGenerator->BarCount() : -1;
}

void tVGMelodyGenerator::GenerateQuestion(tVoiceListStaff& aVoiceList,
                                          const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice)
{
  // The voice comes from the create-question event. After it is filled, a score without a time
  // signature gets every note as a whole note, and rests stay rests.
  GenerateIntoCreatedVoice(aVoiceList, aOnCreateQuestionVoice,
                           QStringLiteral("tVGMelody.GenerateQuestion: OnCreateQuestionVoice not assigned"),
                           [&](tVoiceStaff* aVoice) {
                             GenerateQuestion(aVoice, aVoiceList);
                             if (aVoiceList.TimeSignature().Index() == tTimeSignatureIndex::tsNoTime)
                               for (tNote* note : *aVoice)
                                 note->SetRhythmProperties(nvWhole, ntNormal, note->IsRest());
                           });
}

void tVGMelodyGenerator::GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList)
{
  if (aVoice == nullptr || fMeloExSetup == nullptr)
    return;
  aVoice->BeginUpdate();
  try {
    // The clef is reset to G before generating, and AutoSetClefOfStaves later sets it from the
    // tone range.
    aVoiceList.SheetParams().Staves().ResetToClef(tCleffSettingV6::csG);
    aVoice->SetHideNotes(false);
    GenerateRhythm(*aVoice, aVoiceList);
    // When no pitch can be placed, the voice is replaced by one whole note at tone 60 that ends
    // the bar, and the user is alerted.
    if (!GeneratePitchTones(*aVoice, aVoiceList)) {
      aVoice->Clear();
      auto* note = new tNote();
      note->SetRhythmProperties(nvWhole, ntNormal, false);
      note->SetTone(60);
      note->SetLastIn(tLastIn::liBar);
      aVoice->AddMonophonicNote(note);
      OSShowMessage(tOSMessageType::omtAlert, 1, gProgStr.Lines(1945), QString());
    }
    aVoiceList.UpdateStavesContentsInfo(true);
    aVoiceList.AutoSetClefOfStaves(fMeloExSetup->ToneRangeClef(), -1);
    for (tNote* note : *aVoice)
      note->SetEvaluation(tNoteEvaluation::neNotEvaluated);
  } catch (...) {
    aVoice->EndUpdate();
    throw;
  }
  aVoice->EndUpdate();
}

void tVGMelodyGenerator::GenerateRhythm(tVoiceStaff& aVoice, tVoiceListStaff& aVoiceList)
{
  const tMelodyExSetup& setup = *fMeloExSetup;
  if (setup.MelodySource() == tMelodySource::msGeneratedPitchRhythm) {
    // A rhythm setup is built from the melody setup. All note and rest values are cleared first.
    // Then the normal values without 32nds, the dotted and triplet values, patterns 0..15, the bar
    // count and swing are copied, and ties are switched off.
    auto rhythm = tRhythmExSetup::Create(tExerciseID::excNone);
    for (int t = 0; t < EnumCount<tNoteType>(); ++t) {
      rhythm->SetSelectedNoteValues(EnumFromOrd<tNoteType>(t), {});
      rhythm->SetSelectedRestValues(EnumFromOrd<tNoteType>(t), {});
    }
    tNoteValueSet normal = setup.GetSelectedNoteValues(ntNormal);
    normal.Exclude(nv32nd);
    rhythm->SetTimeSignatures(setup.TimeSignatures());
    rhythm->SetSelectedNoteValues(ntNormal, normal);
    rhythm->SetSelectedRestValues(ntNormal, setup.GetSelectedRestValues(ntNormal));
    for (tNoteType type : {ntDotted, ntTriplet}) {
      rhythm->SetSelectedNoteValues(type, setup.GetSelectedNoteValues(type));
      rhythm->SetSelectedRestValues(type, setup.GetSelectedRestValues(type));
    }
    for (int id = 0; id < 16; ++id)
      rhythm->SetSelectedPattern(id, setup.GetSelectedPattern(id));
    rhythm->SetBarCount(setup.BarCount());
    rhythm->SetSwing8th(setup.Swing8th());
    rhythm->SetSwing16th(setup.Swing16th());
    rhythm->SetTies(false);
    // The longest selected normal value, searched from whole downward. With none selected, a
    // quarter is used.
    tNoteValue longest = nvNotSet;
    for (int v = Ord(nvWhole); v >= Ord(nv32nd) && longest == nvNotSet; --v)
      if (normal.Contains(EnumFromOrd<tNoteValue>(v)))
        longest = EnumFromOrd<tNoteValue>(v);
    if (longest == nvNotSet)
      longest = nvQuarter;

    if (!fRhythmGenerator) {
      fRhythmGenerator = std::make_unique<tVGRhythmGenerator>();
      fRhythmGenerator->SetExampleMode(fExampleMode);
    }
    // The pattern list is rebuilt only when the rhythm asked for changes.
    if (!fRhythmSetup || !fRhythmSetup->IsEqual(*rhythm)) {
      fRhythmSetup = std::move(rhythm);
      fRhythmGenerator->SetExerciseSetup(fRhythmSetup.get());
    }
    // Unless the melody is one bar and the longest value is a whole note, the rhythm must end on
    // the longest selected value. With quarters and halves over two bars, it ends on a half.
    fRhythmGenerator->RequiredLastNoteValue =
        setup.BarCount() == 1 && longest == nvWhole ? nvNotSet : longest;
    // The voice's MIDI profile and stem setting are saved before the rhythm generator runs and
    // restored after it. Its notes then lose percussion and all get tone 60 until pitches are
    // placed.
    const tVoiceMidiProfile profile = aVoice.MidiProfile();
    const tStemDirectionSetting stems = aVoice.StoredStemDirectionSetting();
    fRhythmGenerator->GenerateQuestion(&aVoice, aVoiceList);
    aVoice.SetMidiProfile(profile);
    aVoice.SetStemDirectionSetting(stems);
    for (tNote* note : aVoice) {
      note->SetPercussive(false);
      if (!note->IsRest())
        note->SetTone(60);
    }
  } else {
    // Pitch-only melodies get no time signature, no swing and TonesCount whole notes, none of them
    // marked as ending a bar.
    aVoiceList.TimeSignature().SetIndex(tTimeSignatureIndex::tsNoTime);
    aVoiceList.SetSwingOptions(false, false);
    aVoice.Clear();
    for (int i = 0; i < setup.TonesCount(); ++i) {
      auto* note = new tNote();
      note->SetRhythmProperties(nvWhole, ntNormal, false);
      note->SetTone(60);
      note->SetAccentuation(0);
      note->SetLastIn(tLastIn::liNone);
      aVoice.AddMonophonicNote(note);
    }
  }
  // The last note always ends a bar, and BarEnds reads that mark.
  if (aVoice.Count() > 0)
    aVoice.Items(aVoice.Count() - 1)->SetLastIn(tLastIn::liBar);
}

namespace {

// Whether each note ends a bar: marked so, or its end falls on a bar line of the time.
std::vector<bool> BarEnds(const tVoiceStaff& aVoice, const tVoiceListStaff& aVoiceList)
{
  const tTimeSignature& time = aVoiceList.TimeSignature();
  // Without a time signature only the LastIn marks count. Otherwise a note also ends a bar when
  // its running end position is a whole multiple of the bar length.
  const int32_t barLength = time.Index() == tTimeSignatureIndex::tsNoTime ? 0 : time.BarLength();
  std::vector<bool> ends;
  int32_t position = 0;
  for (const tNote* note : aVoice) {
    position += note->Length();
    ends.push_back(note->LastIn() != tLastIn::liNone || (barLength > 0 && position % barLength == 0));
  }
  return ends;
}

}  // namespace

void tVGMelodyGenerator::AssignChords(tVoiceStaff& aVoice, tVoiceListStaff& aVoiceList,
                                      tChordDefinitionStatic& aProgression)
{
  const tMelodyExSetup& setup = *fMeloExSetup;
  // A note's alteration holds its chord index into the progression. Outside chord progressions
  // every note gets chord 0 and there is a single chord.
  aProgression = {};
  fChordsInProgression = 1;
  if (setup.GeneratedPitchType() != mgtChordProg) {
    for (tNote* note : aVoice)
      note->SetAlteration(0);
    return;
  }
  // The setup's progression id is clamped to 0..5 and mapped to a predefined progression. The
  // count of used chords is clamped to 1..cMelodyChordCount.
  const int id = cMelodyProgressions[std::clamp(setup.PredefinedProgressionID(), 0, 5)];
  aProgression = gPredefinedTones().ChordProgressions[size_t(id)];
  fChordsInProgression = std::clamp(aProgression.UsedCount(), 1, cMelodyChordCount);
  const std::vector<bool> barEnds = BarEnds(aVoice, aVoiceList);
  // Chords are dealt backwards from the last note, with a as the chord index plus one, starting at
  // the last chord. b starts at the note count and drops whenever the running tick sum passes the
  // modulo test. At a bar end before note k the chord moves back one: always when a is at least b,
  // otherwise only when OSRandom(range + 1) gives 1. a never goes below 1, so once chord 0 is
  // reached the earlier notes keep it.
  int a = fChordsInProgression;
  int b = aVoice.Count();
  int32_t sum = 0;
  for (int k = aVoice.Count() - 1; k >= 0; --k) {
    tNote* note = aVoice.Items(k);
    note->SetAlteration(a - 1);
    sum += tNote::GetLengthTicks(ntNormal, note->NoteValue());
    if (sum % 2688 < 1680)
      --b;
    if (k > 0 && barEnds[size_t(k - 1)] && a > 1) {
      const int range = (k != aVoice.Count() - 1 ? 3 : 0) + b / a;
      if (a >= b || OSRandom(range + 1) == 1)
        --a;
    }
  }
}

int tVGMelodyGenerator::ChooseRootTone(tVoiceListStaff& aVoiceList) const
{
  // Without a possible key, the start tone is drawn from the tone range. With a key, the scale is
  // set to major and a tone of the range with the root's pitch class is drawn: root 2 in 55..79
  // gives 62 or 74. A range holding no such tone gets one computed from the low limit, which may
  // lie outside the range.
  const int low = fToneRangeLimits.Lo;
  const int high = fToneRangeLimits.Hi;
  if (!fMeloExSetup->GetIsKeyPossible())
    return low + OSRandom(high - low);
  tKey& key = aVoiceList.Key();
  key.SetScale(tScaleMode::roMajor);
  const int root = key.ScaleRootAbsoluteTone();
  std::vector<int> candidates;
  for (int tone = low; tone <= high; ++tone)
    if (Mod(tone, 12) == root)
      candidates.push_back(tone);
  if (candidates.empty())
    return (low - root) / 12 * 12 + root;
  return candidates[size_t(OSRandom(int(candidates.size())))];
}

std::vector<tBasicNote> tVGMelodyGenerator::GetScaleDefinition(tVoiceListStaff& aVoiceList,
                                                               const tChordDefinitionStatic& aProgression,
                                                               bool& aDroppedOctave) const
{
  // Returns the scale tones and sets the key to match. A predefined scale whose first tone is a
  // white key takes the setup's tonic mode; otherwise the key root moves to that tone. A
  // progression sets the key from its detected scale and uses the predefined scale at the key's
  // root degree. A custom scale sets the custom mode.
  const tMelodyExSetup& setup = *fMeloExSetup;
  tKey& key = aVoiceList.Key();
  std::vector<tBasicNote> scale;
  switch (setup.GeneratedPitchType()) {
    case mgtScale: {
      const tChordDefinitionStatic definition = ScaleByID(setup, setup.PredefinedScaleID());
      for (int i = 0; i < definition.UsedCount(); ++i)
        scale.push_back(definition.Tones[size_t(i)]);
      if (scale.empty())
        break;
      if (kvSpelling::IsWhiteKey(scale[0].Tone + scale[0].Accidental))
        key.SetScale(setup.GetPlayTonicScaleMode());
      else
        key.SetScaleRootRelativeTone(scale[0].Tone - 60, scale[0].Accidental);
      break;
    }
    case mgtChordProg: {
      key.SetScale(aProgression.DetectScale());
      const tChordDefinitionStatic mode = gPredefinedTones().Scales[size_t(key.ScaleRootRelDegree())];
      for (int i = 0; i < mode.UsedCount(); ++i)
        scale.push_back(mode.Tones[size_t(i)]);
      break;
    }
    case mgtCustomScale:
      key.SetScale(setup.CustomScaleMode());
      scale = setup.CustomScale().Tones;
      break;
  }
  aDroppedOctave = false;
  // A last tone that lies whole octaves above the first is dropped, since BuildScaleNotes repeats
  // the scale per octave; 60..72 in eight tones becomes seven. aDroppedOctave lets ChooseFirstStep
  // count that tone back in.
  if (scale.size() >= 2) {
    const int span = scale.back().Tone - scale.front().Tone;
    if (span > 0 && span % 12 == 0) {
      scale.pop_back();
      aDroppedOctave = true;
    }
  }
  return scale;
}

void tVGMelodyGenerator::BuildScaleNotes(const std::vector<tBasicNote>& aScale, int aStartTone,
                                         const tChordDefinitionStatic& aProgression, const tVoiceListStaff& aVoiceList)
{
  const tMelodyExSetup& setup = *fMeloExSetup;
  const tKey& key = aVoiceList.Key();
  // Fills fScaleNotes[c][i - cMelodyStepLow] for each chord c and each step i from cMelodyStepLow
  // to cMelodyStepHigh. Steps wrap through the scale, adding an octave every n steps.
  const int n = int(aScale.size());
  const bool chordProg = setup.GeneratedPitchType() == mgtChordProg;
  const bool whiteKeySteps = setup.GeneratedPitchType() == mgtScale &&
                             (setup.PredefinedScaleID() == cWholeToneScaleID ||
                              setup.PredefinedScaleID() == cChromaticScaleID);
  static constexpr int cWhiteKeyStep[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
  const int rootDegree = whiteKeySteps ? 0 : key.ScaleRootRelDegree();
  bool alerted = false;
  for (int c = 0; c < cMelodyChordCount; ++c) {
    // The chord's pitch classes, its root placed in the progression's key.
    std::array<bool, 12> chordTones{};
    if (chordProg && c < fChordsInProgression) {
      const tBasicNote& root = aProgression.Tones[size_t(c)];
      const int chordID = ChordQualityToChordID(root.ChordQuality);
      if (chordID >= 0 && chordID < cPredefinedChordCount) {
        const tChordDefinitionStatic& chord = gPredefinedTones().Chords[size_t(chordID)];
        // The chord root's pitch class is the start tone shifted by the key root and by the
        // progression tone's offset from 60. Each chord tone is marked relative to the chord's
        // first tone.
        const int rootClass = aStartTone + key.ScaleRootRelTone() + root.Tone - 60;
        for (int k = 0; k < chord.UsedCount(); ++k)
          chordTones[size_t(Mod(rootClass + chord.Tones[size_t(k)].Tone - chord.Tones[0].Tone, 12))] = true;
      }
    }
    for (int i = cMelodyStepLow; i <= cMelodyStepHigh; ++i) {
      tSimplePitchNote& entry = fScaleNotes[size_t(c)][size_t(i - cMelodyStepLow)];
      entry = {};
      entry.Tone = -1;
      // Chords beyond the progression, and every chord when the scale is empty, get entries with
      // tone -1, which every reader treats as unusable.
      if (n == 0 || c >= fChordsInProgression)
        continue;
      // With the C major tones 60..71 and start 62: step 0 gives 62, step 7 gives 74, and step -1
      // takes the seventh tone, 71, one octave down, giving 61.
      const tBasicNote& scaleTone = aScale[size_t(Mod(i + 10 * n, n))];
      const int tone = aStartTone + (scaleTone.Tone - 60) + (FloorDiv(i + 5 * n, n) - 5) * 12;
      // Steps whose tone falls outside 11..119 also stay unusable.
      if (tone < 11 || tone > 119)
        continue;
      entry.Tone = int8_t(tone);
      entry.Accidental = scaleTone.Accidental;
      const int written = scaleTone.Tone + scaleTone.Accidental;
      entry.DefinedStep = int8_t(kvSpelling::FlatStep(written));
      entry.IsChordTone = chordProg && chordTones[size_t(Mod(tone, 12))];
      if (whiteKeySteps)
        entry.ScaleDegree = int8_t(cWhiteKeyStep[Mod(tone, 12)]);
      else {
        // A written pitch that is not a white key is reported at most once per call, and its
        // degree is still computed from the flat step.
        if (!kvSpelling::IsWhiteKey(written) && !alerted) {
          OSShowMessage(tOSMessageType::omtAlert, 1,
                        QStringLiteral("tVGMelodyGenerator.GeneratePitchTones: Error 355"), QString());
          alerted = true;
        }
        // The degree is the flat step counted from the key's root degree, modulo 7: flat step 4
        // over root degree 2 gives 2.
        entry.ScaleDegree = int8_t(Mod(kvSpelling::FlatStep(written) - rootDegree + 7, 7));
      }
    }
  }
}

int tVGMelodyGenerator::ChooseFirstStep(int aChord, int aScaleToneCount, bool aDroppedOctave, bool aOneNote) const
{
  const tMelodyExSetup& setup = *fMeloExSetup;
  // n counts the dropped octave tone back in. The search runs from one scale length below step 0
  // to just under two above, clipped to the table, so 7 tones plus a dropped octave search -8..15.
  const int n = aScaleToneCount + (aDroppedOctave ? 1 : 0);
  const int lowStep = std::max(-n, cMelodyStepLow);
  const int topStep = std::min(2 * n - 1, cMelodyStepHigh);
  const auto inRange = [&](int aStep) {
    if (aStep < cMelodyStepLow || aStep > cMelodyStepHigh)
      return false;
    const int tone = ScaleNotes(aChord, aStep).Tone;
    return tone > 0 && tone >= fToneRangeLimits.Lo && tone <= fToneRangeLimits.Hi;
  };
  const auto reachable = [&](int aFrom, int aTo) {
    return inRange(aTo) && std::abs(ScaleNotes(aChord, aTo).Tone - ScaleNotes(aChord, aFrom).Tone) <=
                               fMaxIntervalSemiTones;
  };
  const tFirstLastToneLimits limits = setup.FirstLastToneLimits();
  std::vector<int> candidates;
  for (int i = lowStep; i <= topStep; ++i) {
    if (!inRange(i))
      continue;
    // Under a chord progression, the first note must be a chord tone of its chord.
    if (setup.GeneratedPitchType() == mgtChordProg) {
      if (!ScaleNotes(aChord, i).IsChordTone)
        continue;
    } else if (!aOneNote && setup.CanChooseLastTone() && aScaleToneCount > 0) {
      const int position = Mod(i + 10 * aScaleToneCount, aScaleToneCount);
      bool allowed = false;
      // When the setup lets the tone be chosen and the melody has more than one note, the scale
      // position must be 0 for the root limits. Otherwise it must be 0, 2 or 4, or 0 or 1 for
      // scales of fewer than three tones.
      if (limits == tFirstLastToneLimits::fltFirstToneRoot || limits == tFirstLastToneLimits::fltLastToneRoot)
        allowed = position == 0;
      else if (aScaleToneCount < 3)
        allowed = position == 0 || position == 1;
      else
        allowed = position == 0 || position == 2 || position == 4;
      if (!allowed)
        continue;
      // The tone also needs a neighbouring step that is in range and within the largest interval,
      // so the melody can move on from it.
      if (!((i < topStep && reachable(i, i + 1)) || (i > lowStep && reachable(i, i - 1))))
        continue;
    }
    candidates.push_back(i);
  }
  // cNoStep makes GeneratePitchTones return false, which leads to the single-note fallback.
  if (candidates.empty())
    return cNoStep;
  return candidates[size_t(OSRandom(int(candidates.size())))];
}

void tVGMelodyGenerator::AddPossibleNewStep(int aStep, double aWeight)
{
  // The weight is rounded to a count of entries, so each step appears as often as its weight and a
  // uniform draw favours heavier steps. 1.5 adds 2; weights that round to 0 add nothing.
  const int count = int(std::nearbyint(aWeight));
  if (count <= 0)
    return;
  const int after = int(fPossibleSteps.size()) + count;
  if (after > cMaxPossibleSteps - 1 && !fBufferAlertShown) {
    // Shown once per melody: the candidates that fit are still used.
    OSShowMessage(tOSMessageType::omtAlert, 1,
                  QStringLiteral("tVGMelodyGenerator.GeneratePitchTones: AddPossibleNewStep: Error: buffer full"),
                  QString());
    fBufferAlertShown = true;
  }
  // A step whose entries would push the list past cMaxPossibleSteps is left out entirely, not cut
  // short.
  if (after > cMaxPossibleSteps)
    return;
  fPossibleSteps.insert(fPossibleSteps.end(), size_t(count), aStep);
}

bool tVGMelodyGenerator::GeneratePitchTones(tVoiceStaff& aVoice, tVoiceListStaff& aVoiceList)
{
  const tMelodyExSetup& setup = *fMeloExSetup;
  const tFirstLastToneLimits limits = setup.FirstLastToneLimits();
  // Limits on the last tone make the melody be built from the last note backwards.
  fGeneratedBackwards =
      limits == tFirstLastToneLimits::fltLastToneRoot || limits == tFirstLastToneLimits::fltLastTone135;
  fToneRangeLimits = setup.ToneRange();
  // A reversed range is swapped. The interval and ambitus limits become semitones from the setup's
  // diatonic counts.
  if (fToneRangeLimits.Lo > fToneRangeLimits.Hi)
    std::swap(fToneRangeLimits.Lo, fToneRangeLimits.Hi);
  fMaxIntervalSemiTones = DiatonicStepsToSemiTones(setup.MaxInterval());
  fMaxAmbitSemiTones = DiatonicStepsToSemiTones(setup.MaxAmbitus());
  fIsChromatic = setup.GeneratedPitchType() == mgtScale && setup.PredefinedScaleID() == cChromaticScaleID;
  fLowestMelodyTone = -1;
  fHighestMelodyTone = -1;
  fNotePrevious = nullptr;
  fNoteCurrent = nullptr;
  fBufferAlertShown = false;

  tChordDefinitionStatic progression;
  // The order matters. AssignChords sets fChordsInProgression, which BuildScaleNotes and chordOf
  // read. GetScaleDefinition sets the key after ChooseRootTone has read its root.
  AssignChords(aVoice, aVoiceList, progression);
  const int startTone = ChooseRootTone(aVoiceList);
  bool droppedOctave = false;
  const std::vector<tBasicNote> scale = GetScaleDefinition(aVoiceList, progression, droppedOctave);
  if (scale.empty())
    return false;
  BuildScaleNotes(scale, startTone, progression, aVoiceList);

  // The sounding notes in the order they are placed.
  std::vector<tNote*> order;
  for (tNote* note : aVoice)
    if (!note->IsRest())
      order.push_back(note);
  // A voice of rests alone has nothing to place and counts as success.
  if (order.empty())
    return true;
  if (fGeneratedBackwards)
    std::reverse(order.begin(), order.end());
  const std::vector<bool> barEnds = BarEnds(aVoice, aVoiceList);
  // BarEnds includes rests, so a bar-end flag is looked up by the note's index in the whole voice,
  // not in order.
  const auto endsBar = [&](const tNote* aNote) { return barEnds[size_t(aVoice.IndexOf(aNote))]; };
  const auto chordOf = [&](const tNote* aNote) {
    // Chord indices are clamped to the progression's chords.
    return std::clamp(aNote->Alteration(), int32_t(0), int32_t(fChordsInProgression - 1));
  };
  // place applies a table entry to a note and widens the lowest and highest tones used, which
  // bound the ambitus test.
  const auto place = [&](tNote* aNote, int aStep) {
    const tSimplePitchNote& entry = ScaleNotes(chordOf(aNote), aStep);
    aNote->SetSimplePitchNote(entry);
    aNote->SetScaleDegree(entry.ScaleDegree);
    aNote->SetDefinedstep(entry.DefinedStep);
    const int tone = entry.Tone;
    if (fLowestMelodyTone < 0 || tone < fLowestMelodyTone)
      fLowestMelodyTone = tone;
    if (fHighestMelodyTone < 0 || tone > fHighestMelodyTone)
      fHighestMelodyTone = tone;
  };

  // The first note in order, which is the last note when building backwards, gets its step from
  // ChooseFirstStep. A one-note melody skips the scale-position rule.
  int step = ChooseFirstStep(chordOf(order.front()), int(scale.size()), droppedOctave, order.size() == 1);
  if (step == cNoStep)
    return false;
  place(order.front(), step);
  fNoteCurrent = order.front();
  int lastDirection = 0;
  bool lastRepeated = false;
  for (size_t k = 1; k < order.size(); ++k) {
    fNotePrevious = fNoteCurrent;
    fNoteCurrent = order[k];
    tNote* note = fNoteCurrent;
    const tNote* neighbour = fNotePrevious;
    const int chord = chordOf(note);
    const int lastTone = neighbour->Tone();
    const bool lastForwardNote = !fGeneratedBackwards && k + 1 == order.size();
    fPossibleSteps.clear();
    for (int i = cMelodyStepLow; i <= cMelodyStepHigh; ++i) {
      const tSimplePitchNote& entry = ScaleNotes(chord, i);
      const int tone = entry.Tone;
      // A candidate needs a usable tone inside the range, a leap to it within the largest
      // interval, and an ambitus that stays within the limit once the tone is included.
      if (tone <= 0 || tone < fToneRangeLimits.Lo || tone > fToneRangeLimits.Hi ||
          std::abs(tone - lastTone) > fMaxIntervalSemiTones ||
          std::max(fHighestMelodyTone, tone) - std::min(fLowestMelodyTone, tone) > fMaxAmbitSemiTones)
        continue;
      // The distance counts table steps from the previous step, not semitones.
      const int distance = std::abs(i - step);
      double weight = 0;
      // In the chromatic scale every step weighs 1, except leaps of more than 5 steps on 16ths and
      // 32nds.
      if (fIsChromatic) {
        weight = 1;
        if ((note->NoteValue() == nv32nd || note->NoteValue() == nv16th) && distance > 5)
          weight = 0;
      } else {
        // A repeated tone weighs 1, but two repeats in a row are not allowed.
        if (distance == 0)
          weight = lastRepeated ? 0 : 1;
        else
          weight = BaseWeight(distance, note->NoteValue(), neighbour->NoteValue());
        // A chord tone weighs 1.5 times more while the chord goes on inside the bar, and twice as
        // much after a chord change or a bar end.
        if (entry.IsChordTone)
          weight *= chordOf(neighbour) == chord && !endsBar(neighbour) ? 1.5 : 2;
        // Moving on in the last direction doubles the weight.
        if (Sign(tone - lastTone) != 0 && Sign(tone - lastTone) == lastDirection)
          weight *= 2;
        // Backwards, a tone one semitone below the already placed later note is doubled; read
        // forwards, that is a semitone rise into it.
        if (fGeneratedBackwards) {
          if (tone == lastTone - 1)
            weight *= 2;
        } else {
          // Forwards, degree 6 lying a semitone under the next step's tone gets 1.5 unless the
          // last tone already is that upper tone. A semitone rise onto degree 0 is doubled.
          if (entry.ScaleDegree == 6 && i < cMelodyStepHigh && ScaleNotes(chord, i + 1).Tone == tone + 1 &&
              lastTone != tone + 1)
            weight *= 1.5;
          if (entry.ScaleDegree == 0 && tone - lastTone == 1)
            weight *= 2;
        }
      }
      AddPossibleNewStep(i, weight);
    }
    // On the last note of a forward melody, only steps on degrees 0, 2 or 4 are kept when any
    // remain.
    if (lastForwardNote) {
      std::vector<int32_t> triad;
      for (int32_t s : fPossibleSteps) {
        const int degree = ScaleNotes(chord, s).ScaleDegree;
        if (degree == 0 || degree == 2 || degree == 4)
          triad.push_back(s);
      }
      if (!triad.empty())
        fPossibleSteps = triad;
    }
    // With no candidates, the previous step is used again under this note's chord.
    int newStep = step;
    if (!fPossibleSteps.empty())
      newStep = fPossibleSteps[size_t(OSRandom(int(fPossibleSteps.size())))];
    if (ScaleNotes(chord, newStep).Tone <= 0) {
      // Nothing allowed and the step has no tone under this chord: the neighbour's pitch stays.
      note->SetTone(lastTone);
      note->SetScaleDegree(neighbour->ScaleDegree());
      note->SetDefinedstep(neighbour->Definedstep());
    } else
      place(note, newStep);
    // lastRepeated and lastDirection feed the weights of the next note.
    lastRepeated = note->Tone() == lastTone;
    lastDirection = Sign(note->Tone() - lastTone);
    step = newStep;
  }
  // Accidentals are worked out once over the whole voice, in the key that GetScaleDefinition set.
  aVoiceList.Key().CalculateAccidentals(&aVoice);
  return true;
}

// ---------------------------------------------------------------------------------------------
// tVGMelody

tVGMelody::tVGMelody() = default;
tVGMelody::~tVGMelody() = default;

tMelodyExSetup* tVGMelody::MelodySetup() const
{
  // Null when no setup is set or the setup is of another type; every caller below handles that.
  return dynamic_cast<tMelodyExSetup*>(fExerciseSetup);
}

bool tVGMelody::IsScoreLibrarySource() const
{
  const tMelodyExSetup* setup = MelodySetup();
  return setup != nullptr && setup->MelodySource() == tMelodySource::msScoreLibrary;
}

void tVGMelody::SetExampleMode(bool aValue)
{
  tVGPitchExSetup::SetExampleMode(aValue);
  if (fVGMelodyScoreLib)
    fVGMelodyScoreLib->SetExampleMode(aValue);
  if (fVGMelodyGenerator)
    fVGMelodyGenerator->SetExampleMode(aValue);
}

void tVGMelody::SetExerciseSetup(tExSetupBase* aExSetup)
{
  tVGPitchExSetup::SetExerciseSetup(aExSetup);
  tMelodyExSetup* setup = MelodySetup();
  if (setup == nullptr)
    return;
  // Only the source generator matching the setup's melody source receives the setup and the
  // example mode.
  if (setup->MelodySource() == tMelodySource::msScoreLibrary)
    SetSourceGeneratorSetup(fVGMelodyScoreLib, fExampleMode, setup);
  else
    SetSourceGeneratorSetup(fVGMelodyGenerator, fExampleMode, setup);
}

void tVGMelody::Reset()
{
  tVGPitchExSetup::Reset();
  if (fVGMelodyScoreLib)
    fVGMelodyScoreLib->Reset();
  if (fVGMelodyGenerator)
    fVGMelodyGenerator->Reset();
}

void tVGMelody::ChooseKey(tVoiceListStaff& aVoiceList)
{
  const tMelodyExSetup* setup = MelodySetup();
  // When the root and key come from the melody or are not transposed, the key stays and only the
  // tonic type is applied. Other settings use the base class's key choice.
  if (setup != nullptr &&
      (setup->RootNKey() == tRootNKeyFileV7::rnkMelody || setup->RootNKey() == tRootNKeyFileV7::rnkNoTranspose)) {
    ApplyTonicType(aVoiceList);
    return;
  }
  tVGPitchExSetup::ChooseKey(aVoiceList);
}

void tVGMelody::GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList)
{
  if (aVoice == nullptr)
    return;
  aVoice->BeginUpdate();
  try {
    ChooseKey(aVoiceList);
    if (IsScoreLibrarySource()) {
      if (fVGMelodyScoreLib)
        fVGMelodyScoreLib->GenerateNew(aVoice, aVoiceList);
    } else if (fVGMelodyGenerator) {
      // Generated melodies pass through GenerateUnlikeLast together with fHashOfLastVoice_.
      GenerateUnlikeLast(*fVGMelodyGenerator, aVoice, aVoiceList, fHashOfLastVoice_);
    }
    aVoiceList.UpdateTimeSignatureSettings(true);
    // Without a time signature, every note of the result becomes a whole note and rests stay
    // rests.
    if (aVoiceList.TimeSignature().Index() == tTimeSignatureIndex::tsNoTime)
      for (tNote* note : *aVoice)
        note->SetRhythmProperties(nvWhole, ntNormal, note->IsRest());
    aVoiceList.SetKeyScaleRootMidiTone(aVoice);
    aVoiceList.Playtype().SetNoteArticulation(tNoteArticulationFileV6::naMelodic);
  } catch (...) {
    aVoice->EndUpdate();
    throw;
  }
  aVoice->EndUpdate();
}

void tVGMelody::GenerateQuestion(tVoiceListStaff& aVoiceList, const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice)
{
  // This overload lets the source create the question voice, then looks it up as the first
  // question voice and reports when it is missing. It does not call BeginUpdate or EndUpdate.
  ChooseKey(aVoiceList);
  if (IsScoreLibrarySource()) {
    if (fVGMelodyScoreLib)
      fVGMelodyScoreLib->GenerateNew(aVoiceList, aOnCreateQuestionVoice);
  } else if (fVGMelodyGenerator)
    fVGMelodyGenerator->GenerateNew(aVoiceList, aOnCreateQuestionVoice);
  aVoiceList.UpdateTimeSignatureSettings(true);
  tVoiceStaff* question = aVoiceList.QuestionVoiceFirst();
  if (question == nullptr)
    kvWarnInternal(QStringLiteral("tVGMelody.GenerateQuestion: QuestionVoice not assigned"));
  else
    aVoiceList.SetKeyScaleRootMidiTone(question);
  aVoiceList.Playtype().SetNoteArticulation(tNoteArticulationFileV6::naMelodic);
}

int32_t tVGMelody::BarCount() const
{
  const tMelodyExSetup* setup = MelodySetup();
  if (setup == nullptr)
    return 1;
  // Pitch-only melodies count their tones as bars. Score-library items count bars only when they
  // carry a rhythm, and otherwise count their tones to evaluate.
  switch (setup->MelodySource()) {
    case tMelodySource::msGeneratedPitch: return setup->TonesCount();
    case tMelodySource::msGeneratedPitchRhythm: return setup->BarCount();
    default: break;
  }
  if (!fVGMelodyScoreLib)
    return 1;
  return fVGMelodyScoreLib->CurrentScoreHasRhythm() ? fVGMelodyScoreLib->BarCount()
                                                    : fVGMelodyScoreLib->NumTonesToEvaluate();
}

tNoteValue tVGMelody::ShortestNoteValue() const
{
  const tMelodyExSetup* setup = MelodySetup();
  if (setup == nullptr)
    return nvWhole;
  // Score-library melodies always report a quarter.
  if (setup->MelodySource() == tMelodySource::msScoreLibrary)
    return nvQuarter;
  tNoteValue shortest = nvWhole;
  const tNoteValueSet normal = setup->GetSelectedNoteValues(ntNormal);
  // The shortest selected normal value is found by walking from whole to 32nd and keeping the last
  // hit. Any shorter value inside a selected rhythm pattern then takes its place.
  for (int v = Ord(nvWhole); v >= Ord(nv32nd); --v)
    if (normal.Contains(EnumFromOrd<tNoteValue>(v)))
      shortest = EnumFromOrd<tNoteValue>(v);
  for (int id = 0; id < tRhythmGenerateExSetup::cPatternCount; ++id)
    if (setup->GetSelectedPattern(id))
      for (tNoteValue value : tRhythmGenerateExSetup::GetRhythmPattern(id))
        if (Ord(value) < Ord(shortest))
          shortest = value;
  return shortest;
}

int tVGMelody::GetTempo()
{
  // Score-library tempo comes from the library item. Otherwise a melody setup gives its fixed
  // tempo, and only without one does the base class decide.
  if (IsScoreLibrarySource() && fVGMelodyScoreLib)
    return fVGMelodyScoreLib->GetTempo();
  if (const tMelodyExSetup* setup = MelodySetup())
    return setup->TempoFixed();
  return tVGPitchExSetup::GetTempo();
}

bool tVGMelody::TempoChanged()
{
  if (IsScoreLibrarySource())
    return fVGMelodyScoreLib ? fVGMelodyScoreLib->TempoChanged() : false;
  return fVGMelodyGenerator ? fVGMelodyGenerator->TempoChanged() : false;
}
