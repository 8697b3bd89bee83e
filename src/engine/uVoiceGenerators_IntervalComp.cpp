/*
 * Makes interval-comparison questions: two different checked intervals of two whole notes each,
 * where the answer is which one is larger. SetExerciseSetup copies up to 37 checked interval
 * definitions with their tones made relative to middle C. GenerateQuestion draws the pair, places
 * it in the setup's tone range and the MIDI range (possibly sharing a tone), writes the four notes
 * and records the larger interval. UpdateMultipleChoice then splits those notes between options A
 * and B.
 */
#include "engine/uVoiceGenerators.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uRandom.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uKey.h"
#include "theory/uToneLibrary.h"

#include <cstdlib>

namespace {

constexpr int cMaxIntervals = 37;
// The step of a pitch class; a black key counts as the white key below.
constexpr int cWhiteKeyStep[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};

int Lowest(const tChordDefinitionStatic& aDef)
{
  return aDef.GetHighestAndLowestTone().Lo;
}

int Highest(const tChordDefinitionStatic& aDef)
{
  return aDef.GetHighestAndLowestTone().Hi;
}

int Size(const tChordDefinitionStatic& aDef)
{
  // The span in semitones between the first two tones, e.g. relative tones 0 and 4 give 4; fewer
  // than two tones give 0.
  return aDef.UsedCount() >= 2 ? aDef.Tones[1].Tone - aDef.Tones[0].Tone : 0;
}

// Moves a lower tone by octaves until every tone of the interval is a MIDI tone (1..127).
int IntoMidiRange(int aLowerTone, const tChordDefinitionStatic& aDef)
{
  // Each loop moves at most 11 octaves, downward first, so a lower tone of 130 with highest
  // relative tone 7 becomes 118.
  for (int i = 0; i < 11 && aLowerTone + Highest(aDef) > 127; ++i)
    aLowerTone -= 12;
  for (int i = 0; i < 11 && aLowerTone + Lowest(aDef) < 1; ++i)
    aLowerTone += 12;
  return aLowerTone;
}

}  // namespace

tVGIntervalComparison::tVGIntervalComparison() = default;

void tVGIntervalComparison::SetExerciseSetup(tExSetupBase* aExSetup)
{
  tVGChordExSetup::SetExerciseSetup(aExSetup);
  fDefinedChords.clear();
  const tToneDefinitionList* list = fChordExSetup->ToneDefinitionList();
  if (list == nullptr)
    return;
  for (int id : fChordExSetup->CheckedIDlist().Values()) {
    if (int(fDefinedChords.size()) >= cMaxIntervals)
      break;
    tChordDefinitionStatic def = list->GetDefinedByIDStatic(id);
    // Subtracting 60 makes tones relative to middle C, so an interval stored as 60 and 64 becomes
    // 0 and 4 and is placed later by adding a lower tone.
    for (int t = 0; t < def.UsedCount(); ++t)
      def.Tones[size_t(t)].Tone = int8_t(def.Tones[size_t(t)].Tone - 60);
    fDefinedChords.push_back(def);
  }
}

tChordDefinitionStatic tVGIntervalComparison::QuestionChord1() const
{
  return fQuestionChord1Index >= 0 && fQuestionChord1Index < int(fDefinedChords.size())
             ? fDefinedChords[size_t(fQuestionChord1Index)]
             : tChordDefinitionStatic();
}

tChordDefinitionStatic tVGIntervalComparison::QuestionChord2() const
{
  return fQuestionChord2Index >= 0 && fQuestionChord2Index < int(fDefinedChords.size())
             ? fDefinedChords[size_t(fQuestionChord2Index)]
             : tChordDefinitionStatic();
}

int tVGIntervalComparison::GetOctaveShift(int aLow, int aHigh, int aLowestTone, int aHighestTone)
{
  int shift = 0;
  // When too high, the shift goes down by whole octaves plus one: a range top of 105 with highest
  // tone 7 exceeds 108 by 4 and gives -12.
  if (aHigh + aHighestTone > 108)
    shift = -12 * ((aHigh + aHighestTone - 108) / 12) - 12;
  // Too low overrides too high: a range bottom of 15 with lowest tone 0 is 6 short of 21 and gives
  // +12.
  if (aLow + aLowestTone < 21)
    shift = 12 * ((21 - aLow - aLowestTone) / 12) + 12;
  return shift;
}

void tVGIntervalComparison::PickTwoIntervals()
{
  const int n = int(fDefinedChords.size());
  const int previous = fQuestionChord1Index;
  fQuestionChord1Index = OSRandom(n);
  if (fQuestionChord1Index == previous && n > 2)
    fQuestionChord1Index = OSRandom(n);
  // Redraws until the second index differs from the first, which needs at least two intervals;
  // GenerateQuestion checks this before calling.
  do
    fQuestionChord2Index = OSRandom(n);
  while (fQuestionChord2Index == fQuestionChord1Index);
}

void tVGIntervalComparison::AddInterval(tVoiceStaff& aVoice, const tChordDefinitionStatic& aInterval,
                                        int aLowerTone) const
{
  // Scale degrees count from the white-key step of the lower tone, e.g. lower tone 62 has pitch
  // class 2 and step 1, so a tone with defined step 2 gets degree 3.
  const int baseStep = cWhiteKeyStep[PosMod(aLowerTone, 12)];
  for (int t = 0; t < 2 && t < aInterval.UsedCount(); ++t) {
    const tBasicNote& tone = aInterval.Tones[size_t(t)];
    auto note = std::make_unique<tNote>();
    note->SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
    note->SetTone(aLowerTone + tone.Tone);
    const int step = BasicNoteGetDefinedStep(tone);
    note->SetDefinedstep(int8_t(step));
    note->SetScaleDegree(int8_t(PosMod(step + baseStep, 7)));
    // The first tone carries the interval's name below it; the second closes the block chord and
    // the bar.
    if (t == 0)
      note->SetNoteLabel(aInterval.Name, tLabelStyle::lsNone, tVerticalAlignment::vaBottom,
                         tHorizontalAlignment::haCenter);
    else {
      note->SetLastInBlockChord(true);
      note->SetLastIn(tLastIn::liBar);
    }
    aVoice.AddMonophonicNote(note.release());
  }
}

void tVGIntervalComparison::GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList)
{
  using enum tCommonToneOptionsFileV6;
  if (fExampleMode)
    kvWarnInternal(QStringLiteral("tVGIntervalComparison.GenerateQuestion: Not implemented for exampleMode"));
  if (aVoice == nullptr || fChordExSetup == nullptr)
    return;
  // Two different intervals are needed: with fewer the pair could never be drawn.
  if (fDefinedChords.size() < 2) {
    OSShowMessage(tOSMessageType::omtAlert, 1,
                  OSFormat(QStringLiteral("tVGIntervalComparison.GenerateQuestion: at least two intervals are needed, "
                                          "checked:%d"),
                           {int(fDefinedChords.size())}),
                  QString());
    return;
  }
  PickTwoIntervals();
  const tChordDefinitionStatic& first = fDefinedChords[size_t(fQuestionChord1Index)];
  const tChordDefinitionStatic& second = fDefinedChords[size_t(fQuestionChord2Index)];
  const int a1 = Size(first);
  const int a2 = Size(second);
  const tPlayMethodFileV6 playChoice = GetRandomPlayType();
  aVoiceList.SetPlayChoice(playChoice);

  const tPitchRangeFileV6 range = fChordExSetup->ToneRange();
  const int low = range.Lo;
  // Kept at least 1 so the draws below always have a value to pick from.
  const int width = std::max(range.Hi - range.Lo, 1);
  const int s1 = GetOctaveShift(low, range.Hi, Lowest(first), Highest(first));
  const int s2 = GetOctaveShift(low, range.Hi, Lowest(second), Highest(second));
  int l = 0;
  int h = 0;
  bool topInCommon = false;
  bool nearby = false;
  if (fChordExSetup->GetOption(tChordExSetupOption::olCommonTone)) {
    // Both intervals use one shift, the more negative one if either is negative and otherwise the
    // larger, so they fit the range together.
    const int s = (s1 < 0 || s2 < 0) ? std::min(s1, s2) : std::max(s1, s2);
    l = low + s + OSRandom(width);
    if (l == fLastNoteHeight1)
      l = low + s + OSRandom(width);
    h = l;
    const bool m = OSRandom(2) == 1;
    const tCommonToneOptionsFileV6 type = fChordExSetup->CommonToneType();
    // Descending playback shares the top for the first-tone and nearby types, and for first-last
    // on one coin face; other playback shares the top only for first-last on the other face.
    if (playChoice == tPlayMethodFileV6::pcDescending)
      topInCommon = type == ctolFirstTone || type == ctolNearbyTones || (type == ctolFirstLastTone && m);
    else
      topInCommon = type == ctolFirstLastTone && !m;
    // Raising the smaller interval's base by the size difference aligns the tops, e.g. sizes 7 and
    // 4 give h = l + 3, with both tops at l + 7.
    if (topInCommon) {
      const int d = std::abs(a1 - a2);
      if (a1 >= a2)
        h = l + d;
      else
        l = l + d;
    }
    if (type == ctolNearbyTones) {
      nearby = true;
      // The nearby type moves the second interval's base by 1 up to the setup's semitone count (at
      // least 1), up or down at random.
      const int move = 1 + OSRandom(std::max(fChordExSetup->CommonToneSemitones(), 1));
      h += OSRandom(2) == 1 ? move : -move;
    }
    // Both intervals move together, so what they share stays shared.
    const int movedL = IntoMidiRange(l, first);
    h += movedL - l;
    l = movedL;
    const int movedH = IntoMidiRange(h, second);
    l += movedH - h;
    h = movedH;
  } else {
    // Up to 100 draws look for a pair of lower tones that differs from the last question's pair;
    // the last draw is kept regardless.
    for (int attempt = 0; attempt < 100; ++attempt) {
      l = IntoMidiRange(low + s1 + OSRandom(width), first);
      h = IntoMidiRange(low + s2 + OSRandom(width), second);
      if (l != fLastNoteHeight1 || h != fLastNoteHeight2)
        break;
    }
  }
  fLastNoteHeight1 = l & 0xFF;
  fLastNoteHeight2 = h & 0xFF;

  aVoice->BeginUpdate();
  aVoice->Clear();
  AddInterval(*aVoice, first, l);
  AddInterval(*aVoice, second, h);
  // With the top shared, both top notes take the degree of the shared pitch class and each lower
  // note is spelled back from it by the defined-step difference, so the common tone is written the
  // same way twice.
  if (topInCommon && !nearby && aVoice->Count() == 4) {
    tNote* n0 = aVoice->Items(0);
    tNote* n1 = aVoice->Items(1);
    tNote* n2 = aVoice->Items(2);
    tNote* n3 = aVoice->Items(3);
    n1->SetScaleDegree(int8_t(cWhiteKeyStep[PosMod(l + a1, 12)]));
    n0->SetScaleDegree(int8_t(PosMod(n1->ScaleDegree() - n1->Definedstep() + n0->Definedstep() + 7, 7)));
    n3->SetScaleDegree(n1->ScaleDegree());
    n2->SetScaleDegree(int8_t(PosMod(n3->ScaleDegree() - n3->Definedstep() + n2->Definedstep() + 7, 7)));
  }
  for (tNote* note : *aVoice)
    aVoiceList.Key().CalculateAccidental(note, false);
  aVoiceList.Key().SimplifyAccidentals(aVoice);
  aVoice->EndUpdate();

  // Notes 0-1 are the first interval (A) and 2-3 the second (B); equal spans count as B being
  // larger.
  if (aVoice->Count() == 4)
    fLargestInterval =
        aVoice->Items(3)->Tone() - aVoice->Items(2)->Tone() < aVoice->Items(1)->Tone() - aVoice->Items(0)->Tone()
            ? tOptionIndex::biButtonA
            : tOptionIndex::biButtonB;
}

void tVGIntervalComparison::UpdateMultipleChoice(tVoiceListQuestion& aVoiceList, bool aShowIntervalNames)
{
  tMultipleChoiceOptionList* options = aVoiceList.MultipleChoice();
  if (options == nullptr)
    return;
  // Zero or one option is rebuilt as exactly two with IDs 0 and 1; an existing list of two or more
  // is reused.
  if (options->Count() <= 1) {
    options->Clear();
    options->SetLayout(tMultipleChoiceLayout::mlDefault);
    for (int id = 0; id < 2; ++id) {
      auto option = std::make_unique<tMultipleChoiceOption>();
      option->SetOptionID(id);
      options->Add(std::move(option));
    }
  }
  tMultipleChoiceOption* a = options->Items(0);
  tMultipleChoiceOption* b = options->Items(1);
  if (aShowIntervalNames) {
    a->SetTitle(QuestionChord1().Name);
    b->SetTitle(QuestionChord2().Name);
  } else {
    a->SetTitle(QStringLiteral("A"));
    b->SetTitle(QStringLiteral("B"));
    a->SetKeyboardShortCut(0, u'a', {});
    b->SetKeyboardShortCut(0, u'b', {});
  }
  a->Clear();
  b->Clear();
  tVoiceStaff* question = aVoiceList.QuestionVoiceSelected();
  const int count = question != nullptr ? question->Count() : 0;
  // The four notes split as in GenerateQuestion; an empty question voice leaves both options
  // empty.
  if (count == 4) {
    a->AddFromVoice(*question, 0, 1);
    b->AddFromVoice(*question, 2, 3);
  } else if (count != 0)
    kvWarnInternal(OSFormat(
        QStringLiteral("tVGIntervalComparison.UpdateMultipleChoice: Count:%d Expected 0 or 4 tones"), {count}));
}
