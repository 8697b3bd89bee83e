// Answers performed in time: sung or played pitches (tAEPitch) and claps or taps (tAERhythmClaps),
// compared with the question voice in milliseconds.

#include "engine/uAnswerEvaluators.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "setup/uExSetup.h"
#include "sound/uAudioAnalysis.h"
#include "sound/uAudioInput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using enum tNoteEvaluation;
using enum tQuestionRelation;

// Nearest integer; halves go to the even neighbour under the default rounding mode.
int RoundEven(double aValue)
{
  return int(std::nearbyint(aValue));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tAEPitch

tAEPitch::tAEPitch()
{
  // Without an audio input the converter stays null until SetPitchConverter, and MidiToFreq uses
  // its own formula.
  if (gAudioInput != nullptr)
    fPitchConverter = gAudioInput->PitchDetect.get();
}

float tAEPitch::MidiToFreq(int aTone) const
{
  if (fPitchConverter != nullptr)
    return fPitchConverter->MidiToFreq(aTone);
  // Equal temperament with tone 69 at 440 Hz: tone 81 gives 880.
  return float(440.0 * std::exp2((aTone - 69) / 12.0));
}

int tAEPitch::SeekNextNote(const tVoiceStaff& aVoice, int aNoteIndex) const
{
  kvAssert(aNoteIndex < aVoice.Count(), QStringLiteral("_ERR_tAEPitch.SeekNextNote: aNoteIndex>=aVoice.Count"));
  const bool rest = aVoice.Items(aNoteIndex)->IsRest();
  int next = aNoteIndex + 1;
  // A rest takes the following rests and a note takes the following tied notes; the result is the
  // index after the unit, at most Count.
  while (next < aVoice.Count() && (rest ? aVoice.Items(next)->IsRest() : aVoice.Items(next)->IsTiedBackward()))
    ++next;
  return next;
}

void tAEPitch::CalculateScoresAndStats(const tVoiceStaff& aVoice, const tVoiceListRealTime& aVoicelist,
                                       const tVoiceItemPitchList& aPitchList)
{
  // Times are milliseconds from the list's reference timestamp; each unit's stats go to the slot
  // of its first note, so later notes of a unit keep NoteLengthMS 0.
  const double tempo = aVoicelist.RecordedTempo();
  const int64_t reference = aVoicelist.ReferenceTimeStamp();
  const tListOfPitch& items = aPitchList.ListOfPitch();
  const bool octaveIndependent = aPitchList.OctaveIndependent();

  // The unit at aIndex: its end index and its time span.
  int unit = 0;
  int unitNext = 0;
  int32_t s = 0;
  int32_t e = 0;
  const auto openUnit = [&](int aIndex, int32_t aStart) {
    unit = aIndex;
    s = aStart;
    unitNext = SeekNextNote(aVoice, aIndex);
    double length = 0;
    for (int k = aIndex; k < unitNext; ++k)
      length += aVoice.Items(k)->GetDurationAtTempo(tempo);
    // Each unit is rounded once and starts at the previous end, so the units tile the time line
    // without gaps.
    e = s + RoundEven(length);
    fPitchStats[size_t(aIndex)].NoteLengthMS = e - s;
  };
  if (aVoice.Count() == 0)
    return;
  openUnit(0, 0);
  bool unitsLeft = true;
  const auto nextUnit = [&]() {
    if (unitNext >= aVoice.Count())
      unitsLeft = false;
    else
      openUnit(unitNext, e);
  };

  int p = 0;
  // Sweeps units and pitch items together: an item starting at or after the unit end moves the
  // unit on and keeps the item, and an item ending before the unit start is passed over.
  while (unitsLeft && p < items.Count()) {
    const tPitchItem& item = items[p];
    const int32_t b = int32_t(int64_t(item.TimeBegin()) - reference);
    const int32_t en = int32_t(int64_t(item.TimeEnd()) - reference);
    if (b >= e) {
      nextUnit();
      continue;
    }
    if (en <= s) {
      ++p;
      continue;
    }
    const int32_t overlap = std::min(en, e) - std::max(b, s);
    kvAssert(overlap >= 0, QStringLiteral("_ERR_tAEPitch.CalculateScoresAndStats: lPitchSegmentContribution<0"));
    kvAssert(overlap <= e - s, QStringLiteral("_ERR_tAEPitch.CalculateScoresAndStats: lPitchSegmentContribution OOF"));
    tPitchStats& stats = fPitchStats[size_t(unit)];
    const tNote& note = *aVoice.Items(unit);
    // A closed audio trigger counts as silence, sound over a rest counts as too high, and items
    // with a tone below 1 are skipped with a report.
    if (!item.GetOption(tPitchItemOption::pioAudioTriggerOpen))
      stats.NoAnswer += overlap;
    else if (item.MidiTone() < 1) {
      kvWarnInternal(QStringLiteral("tAEPitch.CalculateScoresAndStats: MidiTone=0"));
      ++p;
      continue;
    } else if (note.IsRest())
      stats.TooHigh += overlap;
    else if (item.Frequency() > 0) {
      const float noteFrequency = MidiToFreq(note.Tone());
      kvAssert(noteFrequency != 0, QStringLiteral("_ERR_tAEPitch.CalculateScoresAndStats: Frequency=0!!!, Tone=") +
                                       QString::number(note.Tone()));
      // Deviation in octaves, then in cents: below 35 is exact, up to 90 is high or low, and
      // beyond that too high or too low; 445 Hz against 440 Hz is about 20 cents, so exact. Octave
      // independence subtracts the nearest whole octave.
      double d = std::log2(double(item.Frequency()) / double(noteFrequency));
      if (octaveIndependent)
        d -= std::nearbyint(d);
      const double c = std::fabs(d * 1200);
      if (c < 35)
        stats.Exact += overlap;
      else if (d > 0)
        (c > 90 ? stats.TooHigh : stats.High) += overlap;
      else
        (c > 90 ? stats.TooLow : stats.Low) += overlap;
    } else {
      // Without a frequency the tones compare in semitones, and any difference is too high or too
      // low.
      int w = item.MidiTone() - note.Tone();
      if (octaveIndependent)
        w = PosMod(w + 126, 12) - 6;
      if (w == 0)
        stats.Exact += overlap;
      else
        (w < 0 ? stats.TooLow : stats.TooHigh) += overlap;
    }
    // An item running past the unit end stays for the next unit; one ending with the unit moves
    // both on.
    if (en > e)
      nextUnit();
    else if (en == e) {
      ++p;
      nextUnit();
    } else
      ++p;
  }
}

int tAEPitch::Evaluate(tVoiceStaff* aVoice, tVoiceListQuestion& aVoicelist)
{
  // Results reset first, so a failed check returns 0 with no stale counts.
  CorrectNotes = 0;
  EvaluatedNotes = 0;
  fCorrectAnswer = false;
  fPitchStats.clear();
  auto* list = dynamic_cast<tVoiceListPitch*>(&aVoicelist);
  kvAssert(list != nullptr, QStringLiteral("tAEPitch.Evaluate: aVoicelist not tVoiceListPitch"));
  kvAssert(aVoice != nullptr && aVoice->Count() > 0,
           QStringLiteral("tAEPitch.Evaluate: QuestionVoice (aVoice) is empty"));
  if (list == nullptr || aVoice == nullptr || aVoice->Count() == 0)
    return 0;
  tVoiceItemPitchList* pitchList = list->GetRelatedPitchList(aVoice);
  if (pitchList == nullptr)
    return 0;
  try {
    // Records are zeroed, one per note index, before the sweep fills the first note of each unit.
    fPitchStats.assign(size_t(aVoice->Count()), tPitchStats{});
    CalculateScoresAndStats(*aVoice, *list, *pitchList);

    for (int i = 0; i < aVoice->Count(); ++i) {
      tPitchStats& st = fPitchStats[size_t(i)];
      const tNote& note = *aVoice->Items(i);
      // Tied notes and zero-length slots, such as rests joined into a previous rest, get NoAnswer
      // 100.
      if (note.IsTiedBackward()) {
        if (st.NoteLengthMS != 0)
          kvWarnInternal(QStringLiteral("tAEPitch.CalculateScoresAndStats: Tied but NoteLengthMS <> 0"));
        st.NoAnswer = 100;
      } else if (st.NoteLengthMS <= 0)
        st.NoAnswer = 100;
      else {
        // Converts milliseconds to percent: 500 ms with 400 exact and 100 high gives 80 and 20,
        // NoAnswer 0; too high and too low round down, and NoAnswer takes the remainder, never
        // below 0.
        const float x = 100.0f / float(st.NoteLengthMS);
        st.Exact = RoundEven(x * float(st.Exact));
        st.High = RoundEven(x * float(st.High));
        st.Low = RoundEven(x * float(st.Low));
        st.TooHigh = int(std::floor(x * float(st.TooHigh)));
        st.TooLow = int(std::floor(x * float(st.TooLow)));
        st.NoAnswer = std::max(0, 100 - st.Exact - st.High - st.Low - st.TooHigh - st.TooLow);
      }
    }

    int sum = 0;
    for (int i = 0; i < aVoice->Count(); ++i) {
      tNote& note = *aVoice->Items(i);
      const tPitchStats& st = fPitchStats[size_t(i)];
      // Tied notes and pickup rests are not scored.
      if (note.IsTiedBackward() || (note.IsRest() && note.GetOption(tNoteOption::opPickupRest))) {
        note.SetQuestionRelation(qrNotSelected);
        note.SetEvaluation(neNotEvaluated);
        continue;
      }
      note.SetQuestionRelation(qrCorrect);
      int a = 0;
      // A rest is right when at least half of it is silent; its NoAnswer also serves as its
      // accuracy.
      if (note.IsRest()) {
        a = st.NoAnswer;
        if (a < 50) {
          note.SetEvaluation(neWrong);
          note.SetQuestionRelation(qrWrong);
        } else
          note.SetEvaluation(neCorrect);
      } else {
        // Accuracy is exact plus 60% of near misses: exact 30 and high 40 give floor(24) + 30 =
        // 54, correct. Otherwise the marks are tried in order: high, too high, low, too low.
        a = int(std::floor((st.High + st.Low) * 0.6)) + st.Exact;
        const int sharp = st.Exact + st.High + st.TooHigh;
        const int flat = st.Exact + st.Low + st.TooLow;
        tNoteEvaluation mark = neWrong;
        if (a >= 50)
          mark = neCorrect;
        else if (sharp > 49 && a > 10)
          mark = neHigh;
        else if (sharp > 49 && st.TooLow < 25)
          mark = neTooHigh;
        else if (flat > 49 && a > 10)
          mark = neLow;
        else if (flat > 49 && st.TooHigh < 25)
          mark = neTooLow;
        note.SetEvaluation(mark);
        // Below 20 the note also drops out of CorrectNotes.
        if (a < 20)
          note.SetQuestionRelation(qrWrong);
      }
      if (note.QuestionRelation() == qrCorrect)
        ++CorrectNotes;
      ++EvaluatedNotes;
      // Accuracy 50 or more earns full marks; 30 earns 60.
      sum += std::min(100, a * 100 / 50);
    }
    // A question without any scored note (all tied or pickup rests) has nothing to divide by.
    if (EvaluatedNotes < 1) {
      kvWarnInternal(QStringLiteral("tAEPitch.Evaluate: no evaluated notes"));
      return 0;
    }
    // Integer mean of the note scores; above 99 is correct.
    const int score = sum / EvaluatedNotes;
    fCorrectAnswer = score > 99;
    return score;
  } catch (const std::exception& e) {
    // Any std::exception is shown and scores 0.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tAEPitch.Evaluate"), e);
    return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// tAERhythmClaps

void tAERhythmClaps::Init(tExSetupBase* aExSetup)
{
  tBasicAnswerEvaluator::Init(aExSetup);
  // Null when the setup is another kind; EvaluateClaps then uses level 1.
  fRhythmExSetup = dynamic_cast<tRhythmExSetup*>(aExSetup);
  kvAssert(fRhythmExSetup != nullptr, QStringLiteral("tAERhythmClaps.Init: aExSetup not tRhythmExSetup"));
}

int tAERhythmClaps::Evaluate(tVoiceStaff* /*aNotUsed*/, tVoiceListQuestion& aVoicelist)
{
  fCorrectAnswer = false;
  EvaluatedNotes = 0;
  // Only a rhythm voice list is evaluated; any other kind reports and scores 0.
  auto* list = dynamic_cast<tVoiceListRhythm*>(&aVoicelist);
  kvAssert(list != nullptr, QStringLiteral("tAERhythmClaps.Evaluate: aVoicelist not tVoiceListRhythm"));
  if (list == nullptr)
    return 0;
  try {
    const int score = EvaluateClaps(aVoicelist);
    fCorrectAnswer = score > 99;
    return score;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tAERhythmClaps.Evaluate: Error calculating result"),
                    e);
    EvaluationMessage = gProgStr.Lines(5005);
    return 0;
  }
}

int tAERhythmClaps::EvaluateClaps(tVoiceListQuestion& aVoicelist)
{
  tVoiceStaff* voice = aVoicelist.QuestionVoiceSelected();
  tVoiceItemClapList* clapList = voice != nullptr ? aVoicelist.GenericItemList().GetRelatedClapList(voice) : nullptr;
  if (clapList == nullptr) {
    kvWarnInternal(QStringLiteral("tAERhythmClaps.Evaluate: lVoiceItemClapList not assigned"));
    return 0;
  }
  const double tempo = clapList->RecordedTempo();
  const tListOfClaps& claps = clapList->ListOfClaps();
  const int count = voice->Count();

  // Without claps every note is wrong and rests stay unmarked.
  if (claps.Count() == 0) {
    for (tNote* note : *voice)
      note->SetEvaluation(note->IsRest() ? neNotEvaluated : neWrong);
    EvaluationMessage = gProgStr.Lines(816);
    return 0;
  }

  // Level 0 gives 700 ms, level 2 gives 120 ms, and any other level 280 ms; deviations below a
  // sixth of it (46 ms at 280) cost nothing.
  int32_t tolerance = 280;
  const int level = fRhythmExSetup != nullptr ? fRhythmExSetup->EvaluationLevel() : 1;
  if (level == 0)
    tolerance = 700;
  else if (level == 2)
    tolerance = 120;
  const int32_t inner = tolerance / 6;

  // Played positions are refreshed for the recorded tempo before start() reads them.
  voice->UpdatedPlayedPosition(tempo);
  const auto start = [voice](int aNote) { return voice->Items(aNote)->PlayedPositionTime(); };

  // Only notes that are neither rests nor tied backward start a clap.
  std::vector<int> onsets;
  for (int i = 0; i < count; ++i)
    if (!voice->Items(i)->IsRest() && !voice->Items(i)->IsTiedBackward())
      onsets.push_back(i);
  // Deviation (ms) and clap of each note; -1: no clap.
  std::vector<int32_t> deviation(size_t(count), 32767);
  std::vector<int> clapOf(size_t(count), -1);

  int extra = 0;
  size_t p = 0;
  // Each clap moves p forward to the nearest unused onset, and p never goes back, so one onset
  // takes one clap. A clap takes that onset only when the next clap is farther from it; otherwise
  // it is extra and the onset waits. Once the onsets run out, every clap is extra.
  for (int j = 0; j < claps.Count(); ++j) {
    tClap& clap = claps[j];
    clap.SetEvaluation(-1, qrWrong, qrWrong);
    const int32_t t = clap.TimeOffset();
    while (p + 1 < onsets.size() && std::abs(t - start(onsets[p + 1])) < std::abs(t - start(onsets[p])))
      ++p;
    if (p >= onsets.size()) {
      ++extra;
      continue;
    }
    const int32_t onset = start(onsets[p]);
    if (j == claps.Count() - 1 || std::abs(onset - t) < std::abs(onset - claps[j + 1].TimeOffset())) {
      // Tied notes after the onset share its deviation and clap.
      for (int k = onsets[p]; k < count && (k == onsets[p] || voice->Items(k)->IsTiedBackward()); ++k) {
        deviation[size_t(k)] = t - onset;
        clapOf[size_t(k)] = j;
      }
      ++p;
    } else
      ++extra;
  }

  int skipped = 0;
  int wrong = 0;
  int penaltySum = 0;
  for (int i = 0; i < count; ++i) {
    tNote& note = *voice->Items(i);
    // Rests, and tied notes after the first note, are skipped and do not count in n.
    if (note.IsRest() || (note.IsTiedBackward() && i > 0)) {
      note.SetEvaluation(neNotEvaluated);
      ++skipped;
      continue;
    }
    int32_t penalty = 0;
    tNoteEvaluation mark = neCorrect;
    const int32_t dev = deviation[size_t(i)];
    // No clap costs the full tolerance. At 280 ms, a clap 100 ms late costs 100 - 46 = 54, which
    // adds 54*10000/280 = 1928; beyond the tolerance plus the free band, the note is wrong and the
    // penalty capped.
    if (clapOf[size_t(i)] < 0) {
      mark = neWrong;
      penalty = tolerance;
    } else if (std::abs(dev) >= inner) {
      mark = dev < 1 ? neEarly : neLate;
      penalty = std::abs(dev) - inner;
      if (penalty > tolerance) {
        penalty = tolerance;
        mark = neWrong;
      }
    }
    note.SetEvaluation(mark);
    // The deviation in milliseconds (the largest integer without a clap).
    note.SetTiming(clapOf[size_t(i)] < 0 ? std::numeric_limits<int32_t>::max() : dev);
    if (mark == neWrong)
      ++wrong;
    else
      claps[clapOf[size_t(i)]].SetEvaluation(i, qrCorrect, qrNotSelected);
    penaltySum += penalty * 10000 / tolerance;
  }

  const int n = count - skipped;
  EvaluatedNotes = n;
  // In hundredths of a percent, each extra clap costs 5000 before the mean: 4 notes, one extra and
  // a penalty of 1928 give 1732, score (10000 - 1732)/100 = 82.
  const int timing = n < 1 ? 10000 : (extra * 5000 + penaltySum) / n;
  int total = timing;
  int lengthErrors = 0;
  int lengthPenalty = 0;
  if (EvaluateNoteLength) {
    for (int i = 0; i < count; ++i) {
      tNote& note = *voice->Items(i);
      const tNoteEvaluation mark = note.Evaluation();
      // Release is judged only for notes with a clap that were early, late or correct.
      if (note.IsRest() || !(mark == neLate || mark == neEarly || mark == neCorrect) || clapOf[size_t(i)] < 0)
        continue;
      // The note's end includes its tied notes; the allowed early release grows with the last tied
      // note's duration, and the late margin is wider before a rest or at the end.
      int32_t end = start(i) + RoundEven(note.GetDurationAtTempo(tempo));
      int judged = i;
      while (judged + 1 < count && voice->Items(judged + 1)->IsTiedBackward()) {
        ++judged;
        end += RoundEven(voice->Items(judged)->GetDurationAtTempo(tempo));
      }
      tClap& clap = claps[clapOf[size_t(i)]];
      const int32_t r = clap.EndTimeOffset() - end;
      const int32_t earlyLimit = -RoundEven(voice->Items(judged)->GetDurationAtTempo(tempo) / 8) - 3 * inner - 100;
      const bool lastOrBeforeRest = judged + 1 >= count || voice->Items(judged + 1)->IsRest();
      const int32_t lateLimit = inner + (lastOrBeforeRest ? 80 : 20);
      if (r < earlyLimit) {
        ++lengthErrors;
        note.SetEvaluationOfLength(neEarly);
      } else if (r > lateLimit) {
        ++lengthErrors;
        note.SetEvaluationOfLength(neLate);
      } else {
        note.SetEvaluationOfLength(neCorrect);
        clap.SetEndPointEvaluation(qrCorrect);
      }
    }
    lengthPenalty = n < 1 ? 10000 : lengthErrors * 10000 / n;
    // With lengths judged, timing weighs 70% and length errors 30%.
    total = (7 * timing + 3 * lengthPenalty) / 10;
  }
  // Capped so the score never falls below 0.
  total = std::min(total, 10000);
  const int score = (10000 - total) / 100;

  if (score == 100)
    EvaluationMessage = gProgStr.Lines(250);
  else if (score >= 95)
    EvaluationMessage = gProgStr.Lines(251);
  else {
    // The share of wrong notes picks the message: all wrong, some wrong, mainly length errors, or
    // only timing.
    const int w = n < 1 ? 0 : wrong * 100 / n;
    if (w >= 100)
      EvaluationMessage = gProgStr.Lines(816);
    else if (w > 0)
      EvaluationMessage = OSFormat(gProgStr.Lines(814), {n - wrong, n});
    else if (EvaluateNoteLength && 2 * timing < lengthPenalty)
      EvaluationMessage = OSFormat(gProgStr.Lines(817), {lengthErrors});
    else
      EvaluationMessage = gProgStr.Lines(813);
  }
  return score;
}
