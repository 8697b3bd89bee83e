/*
 * Tests of tVoiceBase and its derived voices: id numbering, copying with Assign, liveness checks,
 * count filters, tone and range queries, durations, sorting, interval and chord-quality
 * comparison, related voices, question relations, basic notes and the sequence hash. The helpers
 * MakeVoice and Tones build a voice from a list of tones and read its tones back in list order, so
 * most tests compare plain vectors. Each test builds its own voices. The id tests do depend on the
 * shared counter, which every voice created in the process advances.
 */
#include "score/uVoices.h"

#include "foundation/uMurmurHash3.h"
#include "foundation/uStoredSeeds.h"
#include "score/kvScoreTestEnv.h"
#include "score/uVoices_Derived.h"
#include "theory/uNote_ChordDef.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

using kvScoreTest::MakeNote;

namespace {

// A plain voice of the tones (-1: a rest), quarter notes.
std::unique_ptr<tVoiceBase> MakeVoice(std::initializer_list<int> aTones, tVoiceRole aRole = tVoiceRole::vrNone)
{
  // The voice is named "v" and gets the role the caller passes. Each note is made with
  // kvScoreTest::MakeNote and handed over with release(), so the unique_ptr no longer holds it.
  auto voice = std::make_unique<tVoiceBase>(true, aRole, QStringLiteral("v"));
  for (int tone : aTones)
    voice->Add(MakeNote(tone).release());
  return voice;
}

// Reads the tones in the voice's iteration order, so the sorting tests check the order of the list
// itself.
std::vector<int> Tones(const tVoiceBase& aVoice)
{
  std::vector<int> result;
  for (const tNote* note : aVoice)
    result.push_back(note->GetTone());
  return result;
}

}  // namespace

// The checks run in order and each builds on the last: a fresh voice takes the counter's next
// value, and an id copied in from elsewhere pushes the counter past it. For example, if second is
// 7 then taken is 1007, "next" gets 1008, and "later" gets 1009 even though copy was set to 3 in
// between.
TEST(VoiceBase, IdsComeFromOneCounterThatMovesPastIdsTakenFromElsewhere)
{
  tVoiceBase first(true, tVoiceRole::vrNone, "a");
  tVoiceBase second(true, tVoiceRole::vrNone, "b");
  EXPECT_EQ(second.VoiceId(), first.VoiceId() + 1);

  // taken lies 1000 beyond the last id drawn, so the id of the next voice shows whether the
  // counter jumped to it.
  const int32_t taken = second.VoiceId() + 1000;
  tVoiceBase source(true, tVoiceRole::vrNone, "source");
  tVoiceBase copy(true, tVoiceRole::vrAnswer, "copy");
  source.SetVoiceId(taken);
  copy.Assign(&source, tVoiceAssignMethod::vamPropertiesOnly);
  EXPECT_EQ(copy.VoiceId(), taken);
  // The Assign with vamPropertiesOnly carried taken over into copy, so a new voice now draws taken
  // + 1.
  EXPECT_EQ(tVoiceBase(true, tVoiceRole::vrNone, "next").VoiceId(), taken + 1);

  // A lower id taken from elsewhere leaves the counter where it is.
  copy.SetVoiceId(3);
  // Setting copy to 3 leaves the counter at taken + 1, so "later" draws taken + 2.
  EXPECT_EQ(tVoiceBase(true, tVoiceRole::vrNone, "later").VoiceId(), taken + 2);
}

// Each thread draws 200 ids and, halfway through, moves the counter by setting a large id on its
// current voice. The test then checks that all 400 drawn ids are distinct and that the counter
// ends past the larger jump.
TEST(VoiceBase, VoicesMadeOnSeveralThreadsGetIdsOfTheirOwn)
{
  constexpr int cPerThread = 200;
  // ids[1] is filled only by the other thread and ids[0] only by this one, so the two vectors are
  // never written at the same time.
  std::vector<int32_t> ids[2];
  auto make = [](std::vector<int32_t>& aIds, int32_t aTaken) {
    for (int i = 0; i < cPerThread; ++i) {
      tVoiceBase voice(true, tVoiceRole::vrNone, "v");
      aIds.push_back(voice.VoiceId());
      // The id is pushed before it is changed, so the set holds the drawn ids and not start +
      // 50000 or start + 100000.
      if (i == cPerThread / 2)
        voice.SetVoiceId(aTaken);  // moves the counter while the other thread draws from it
    }
  };
  // start is drawn before either thread runs, so both jump targets lie ahead of everything the
  // threads draw.
  const int32_t start = tVoiceBase(true, tVoiceRole::vrNone, "start").VoiceId();
  std::thread other(make, std::ref(ids[1]), start + 100000);
  make(ids[0], start + 50000);
  other.join();
  std::set<int32_t> all(ids[0].begin(), ids[0].end());
  all.insert(ids[1].begin(), ids[1].end());
  // A duplicate drawn by both threads would shrink the set below 400.
  EXPECT_EQ(all.size(), size_t(2 * cPerThread));
  // Whichever jump ran last, the counter must end past start + 100000, the larger of the two ids
  // set.
  EXPECT_GT(tVoiceBase(true, tVoiceRole::vrNone, "after").VoiceId(), start + 100000);
}

// With vamCopyNotes the target gets its own note objects holding the same tones, as EXPECT_NE on
// the first pointers shows. The sort, limit and MIDI profile settings follow the source, but the
// MIDI instrument stays 0, and the role and name stay the target's.
TEST(VoiceBase, AssignCopiesNotesAndVoiceSettingsButNotIdentity)
{
  auto source = MakeVoice({64, 60});
  source->SetSortDescending(true);
  source->SetIncludeInLimited(true);
  source->SetMidiProfile(tVoiceMidiProfile::vmpChords);
  source->SetMidiInstrument(40);
  source->SetSorted(true);

  tVoiceBase target(true, tVoiceRole::vrAnswer, "target");
  target.Assign(source.get(), tVoiceAssignMethod::vamCopyNotes);
  EXPECT_EQ(Tones(target), (std::vector<int>{64, 60}));
  EXPECT_NE(target[0], (*source)[0]);
  EXPECT_TRUE(target.Sorted());
  EXPECT_TRUE(target.SortDescending());
  EXPECT_TRUE(target.IncludeInLimited());
  EXPECT_EQ(target.MidiProfile(), tVoiceMidiProfile::vmpChords);
  EXPECT_EQ(target.MidiInstrument(), 0);
  EXPECT_EQ(target.VoiceRole(), tVoiceRole::vrAnswer);
  EXPECT_EQ(target.VoiceName(), "target");
}

TEST(VoiceBase, LivenessAfterDestruction)
{
  auto voice = MakeVoice({60});
  // stale is kept only to be passed to IsSaneVoice once reset has destroyed the voice.
  const tVoiceBase* stale = voice.get();
  EXPECT_TRUE(tVoiceBase::IsSaneVoice(stale));
  voice.reset();
  EXPECT_FALSE(tVoiceBase::IsSaneVoice(stale));
  EXPECT_FALSE(tVoiceBase::IsSaneVoice(nullptr));
}

// Each case builds a voice from tones and grayed flags, then asks CheckCount for a minimum under a
// filter. An empty voice fails even a minimum of 0. nfoGrayedRest drops a grayed rest but counts a
// grayed note, and nfoGrayed drops the grayed note too. nfoGrayedRestRemovable drops the grayed
// rest but keeps a plain one. In the last two cases nfoRest leaves one of a rest and a note, which
// is below 2.
TEST(VoiceBase, CountChecksHonourEveryFilter)
{
  struct tNoteShape
  {
    int Tone;  // -1: a rest
    bool Grayed;
  };
  struct tCase
  {
    std::vector<tNoteShape> Notes;
    int Minimum;
    tNotesFilterOut Filter;
    bool Result;
  };
  using enum tNotesFilterOut;
  const tCase cases[] = {
      {{}, 0, nfoOff, false},
      {{{60, false}}, 0, nfoOff, true},
      {{{-1, true}}, 1, nfoGrayedRest, false},
      {{{60, true}}, 1, nfoGrayedRest, true},
      {{{60, true}}, 1, nfoGrayed, false},
      {{{-1, true}}, 1, nfoGrayedRestRemovable, false},
      {{{-1, false}}, 1, nfoGrayedRestRemovable, true},
      {{{-1, false}, {60, false}}, 2, nfoRest, false},
      {{{-1, false}, {60, false}}, 2, nfoOff, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    tVoiceBase voice(true, tVoiceRole::vrNone, "v");
    for (const tNoteShape& shape : cases[i].Notes) {
      auto note = MakeNote(shape.Tone);
      note->SetOption(tNoteOption::opGrayed, shape.Grayed);
      voice.Add(note.release());
    }
    EXPECT_EQ(voice.CheckCount(cases[i].Minimum, cases[i].Filter), cases[i].Result) << "case " << i;
  }
  // With one rest and one note, only one note counts as a non-rest, while both count as
  // non-grayed.
  auto mixed = MakeVoice({-1, 60});
  EXPECT_TRUE(mixed->CheckNonRestCount(1));
  EXPECT_FALSE(mixed->CheckNonRestCount(2));
  EXPECT_TRUE(mixed->CheckNonGrayedCount(2));
}

TEST(VoiceBase, TonesAndRanges)
{
  // A voice of rests only reports -1 for both ends of its range, for its first tone and for its
  // first non-rest index.
  auto rests = MakeVoice({-1, -1});
  int high = 0;
  int low = 0;
  rests->GetHighestAndLowestTone(high, low);
  EXPECT_EQ(high, -1);
  EXPECT_EQ(low, -1);
  EXPECT_EQ(rests->GetFirstTone(false), -1);
  EXPECT_EQ(rests->GetFirstTone(true), -1);
  EXPECT_FALSE(rests->ContainsNotes(true));
  EXPECT_EQ(rests->GetFirstNonRestIndex(), -1);
  EXPECT_EQ(rests->GetHighestAndLowestTone(), (tPitchRangeFileV6{-1, -1}));

  auto voice = MakeVoice({-1, 64, 55, 72, -1});
  // Only the 64 at index 1 is grayed. GetFirstTone(true) then gives -1, while the first non-rest,
  // non-grayed note is the 55 at index 2. The first non-grayed index is 0, because the rest there
  // is not grayed.
  voice->Items(1)->SetOption(tNoteOption::opGrayed, true);
  EXPECT_EQ(voice->GetFirstTone(false), 64);
  EXPECT_EQ(voice->GetFirstTone(true), -1);
  EXPECT_EQ(voice->GetLowestTone(), 55);
  EXPECT_EQ(voice->GetHighestAndLowestTone(), (tPitchRangeFileV6{55, 72}));
  EXPECT_EQ(voice->GetFirstNonRestIndex(), 1);
  EXPECT_EQ(voice->GetFirstNonGrayedIndex(), 0);
  EXPECT_EQ(voice->GetFirstNonRestAndNonGrayedIndex(false, false), 2);
  EXPECT_TRUE(voice->ContainsNotes(false));
  EXPECT_EQ(tVoiceBase(true, tVoiceRole::vrNone, "e").GetFirstTone(false), -1);
}

TEST(VoiceBase, TotalDurationClampsItsRange)
{
  // Quarters last 1680 and the half at index 1 lasts 3360, so the whole voice is 1680 + 3360 +
  // 1680 = 6720.
  auto voice = MakeVoice({60, 62, 64});
  voice->Items(1)->SetNoteValue(tNoteValue::nvHalf);
  EXPECT_EQ(voice->GetTotalDuration(0, -1), 6720);
  // The range end is inclusive and a start below 0 is clamped to 0, so items 0 and 1 give 1680 +
  // 3360 = 5040. An end past the last item stops at it (3360 + 1680), a reversed range gives 0,
  // and -1 as the end means up to the last note.
  EXPECT_EQ(voice->GetTotalDuration(-5, 1), 5040);
  EXPECT_EQ(voice->GetTotalDuration(1, 99), 5040);
  EXPECT_EQ(voice->GetTotalDuration(2, 1), 0);
  EXPECT_EQ(tVoiceBase(true, tVoiceRole::vrNone, "e").GetTotalDuration(0, -1), 0);
}

TEST(VoiceBase, SortedVoicesSortOnInsertionExceptDraggedNotes)
{
  tVoiceBase voice(true, tVoiceRole::vrNone, "v");
  voice.SetSorted(true);
  for (int tone : {64, 60, 67})
    voice.Add(MakeNote(tone).release());
  EXPECT_EQ(Tones(voice), (std::vector<int>{60, 64, 67}));

  // A note flagged opDragNote is appended after 67 and left out of the sorted order.
  auto dragged = MakeNote(50);
  dragged->SetOption(tNoteOption::opDragNote, true);
  voice.Add(dragged.release());
  EXPECT_EQ(Tones(voice), (std::vector<int>{60, 64, 67, 50}));

  tVoiceBase descending(true, tVoiceRole::vrNone, "d");
  descending.SetSortDescending(true);
  descending.SetSorted(true);
  for (int tone : {64, 60, 67})
    descending.Add(MakeNote(tone).release());
  EXPECT_EQ(Tones(descending), (std::vector<int>{67, 64, 60}));

  // Equal tones go by string; turning sorting on sorts what is there.
  tVoiceBase strings(true, tVoiceRole::vrNone, "s");
  // Three notes of tone 60 on strings 3, 1 and 2 are added unsorted, followed by a 55.
  for (int string : {3, 1, 2}) {
    auto note = MakeNote(60);
    note->SetOnString(string);
    strings.Add(note.release());
  }
  strings.Add(MakeNote(55).release());
  strings.SetSorted(true);
  std::vector<int> order;
  // Each note is encoded as tone * 10 + string, so 601 is tone 60 on string 1.
  for (const tNote* note : strings)
    order.push_back(note->GetTone() * 10 + note->GetOnString());
  EXPECT_EQ(order, (std::vector<int>{551, 601, 602, 603}));
  // Both calls are expected to give false: a range reaching past the end, and a range of one note.
  EXPECT_FALSE(strings.SortRange(0, 99));
  EXPECT_FALSE(strings.SortRange(2, 2));
}

// A voice of several chords (a progression's answer, sorted once it is judged): each chord's
// tones by tone, descending ones too, and the chords in the order of their bars and places.
TEST(VoiceBase, SortingAVoiceOfSeveralChordsKeepsTheirOrderInTime)
{
  for (const bool descending : {false, true}) {
    tVoiceBase voice(true, tVoiceRole::vrNone, "p");
    voice.SetSortDescending(descending);
    struct tTone
    {
      int Tone, Bar, Place;
    };
    // The notes form three time groups: bar 0 at place 0, bar 1 at place 0, and bar 1 at place
    // 1680. The 48 is the lowest tone, yet it stays last because its group comes last in time.
    for (const tTone& t : {tTone{70, 0, 0}, {58, 0, 0}, {62, 0, 0}, {63, 1, 0}, {51, 1, 0}, {55, 1, 0}, {48, 1, 1680}}) {
      auto note = MakeNote(t.Tone);
      note->SetBarNum(t.Bar);
      note->SetPositionInBar(t.Place);
      voice.Add(note.release());
    }
    voice.SetSorted(true);
    EXPECT_EQ(Tones(voice), descending ? (std::vector<int>{70, 62, 58, 63, 55, 51, 48})
                                       : (std::vector<int>{58, 62, 70, 51, 55, 63, 48}));
  }
}

// The other kind of voice: a staff voice places its notes one after the other in the order of
// the list, so their times say nothing of their tones. Sorted, it goes by tone alone, whether the
// notes come while it is sorted (each one sorts the voice) or before: a scale, a scale's answer.
// A staff voice of block chords keeps its chords in their order, each chord's tones by tone; a
// chord-symbol voice (a progression) keeps its chords in their order.
TEST(VoiceBase, ASortedStaffVoiceGoesByToneUnlessItHoldsChordsAtTimesOfTheirOwn)
{
  tTimeSignature time;
  time.SetIndex(tTimeSignatureIndex::ts4_4);
  struct tCase
  {
    const char* What;
    bool BlockChords;
    bool SortedWhileEntered;
    bool Descending;
    // A 0 in Entered adds no note; it marks the previous note as the last of its block chord.
    std::vector<int> Entered;  // 0 closes a block chord
    std::vector<int> Sorted;
  };
  const tCase cases[] = {
      {"notes entered into a sorted voice", false, true, false, {67, 60, 64, 72, 62}, {60, 62, 64, 67, 72}},
      {"... descending", false, true, true, {67, 60, 64, 72, 62}, {72, 67, 64, 62, 60}},
      {"notes sorted once entered", false, false, false, {71, 67, 60, 64}, {60, 64, 67, 71}},
      {"block chords", true, false, false, {70, 58, 62, 0, 63, 51, 55, 0}, {58, 62, 70, 51, 55, 63}},
      {"block chords, descending", true, false, true, {70, 58, 62, 0, 63, 51, 55, 0}, {70, 62, 58, 63, 55, 51}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    tVoiceStaff voice(true, tVoiceRole::vrAnswer, QStringLiteral("v"));
    voice.SetTimeSignature(&time);
    voice.SetStaffBlockChords(c.BlockChords);
    voice.SetSortDescending(c.Descending);
    voice.SetSorted(c.SortedWhileEntered);
    for (int tone : c.Entered) {
      if (tone == 0) {
        voice.Last()->SetLastInBlockChord(true);
        continue;
      }
      voice.AddMonophonicNote(MakeNote(tone, tNoteValue::nvWhole).release());
      // Positions are recomputed after every entry, so each block chord shares one time and
      // sorting keeps the chords in order.
      voice.SetAbsolutePositions();  // as the staff places them after each entry
    }
    // Sorting is switched on here in every case, including those already sorted while the notes
    // were entered.
    voice.SetSorted(true);
    EXPECT_EQ(Tones(voice), c.Sorted);
  }

  // A progression's chords, a chord symbol a bar, keep their order.
  tVoiceChordProg progression(true, tVoiceRole::vrAnswer, QStringLiteral("p"));
  progression.SetTimeSignature(&time);
  // Four whole-note major chords, one per bar, are entered in a non-ascending order to show that
  // SetSorted leaves them as entered.
  for (int root : {67, 60, 65, 62}) {
    auto chord = MakeNote(root, tNoteValue::nvWhole);
    chord->SetChordQuality(tChordQuality::cqMaj);
    progression.AddMonophonicNote(chord.release());
  }
  progression.SetAbsolutePositions();
  progression.SetSorted(true);
  EXPECT_EQ(Tones(progression), (std::vector<int>{67, 60, 65, 62}));
}

TEST(VoiceBase, IdenticalIntervalsAndChordQualities)
{
  tChordDefinitionBase triad;
  triad.SetTonesCount(3);
  triad.Tones[1].Tone = 4;
  triad.Tones[2].Tone = 7;
  struct tCase
  {
    std::initializer_list<int> Tones;
    int Forward;
    int Reversed;
  };
  // Each case gives the counts GetIdenticalIntervals returns against the triad with tones 4 and 7,
  // read forward and reversed. Ascending 60 64 67 gives 2 forward and 0 reversed, the descending
  // order swaps these, 60 64 66 gives 1 forward, and a single note gives 0.
  const tCase cases[] = {
      {{60, 64, 67}, 2, 0}, {{67, 64, 60}, 0, 2}, {{60, 64, 66}, 1, 0}, {{60}, 0, 0}, {{60, 64, 67, 72}, 2, 0},
  };
  for (const tCase& c : cases) {
    auto voice = MakeVoice(c.Tones);
    EXPECT_EQ(voice->GetIdenticalIntervals(triad, false), c.Forward);
    EXPECT_EQ(voice->GetIdenticalIntervals(triad, true), c.Reversed);
  }

  auto mine = MakeVoice({60, -1, 62, 64});
  auto theirs = MakeVoice({72, -1, 63});
  mine->Items(0)->SetChordQuality(tChordQuality::cqMi);
  theirs->Items(0)->SetChordQuality(tChordQuality::cqMi);
  mine->Items(2)->SetChordQuality(tChordQuality::cq7);
  int pitches = -1;
  int qualities = -1;
  // mine has a fourth note, 64, with no partner in theirs, and at index 2 the tones 62 and 63
  // differ as do the qualities, so neither position adds to either count.
  mine->GetIdenticalChordQuality(*theirs, pitches, qualities);
  EXPECT_EQ(pitches, 2);    // 60/72 and the two rests
  EXPECT_EQ(qualities, 2);  // cqMi twice and cqNone on the rests
}

TEST(VoiceBase, RelatedVoicesAndRoles)
{
  auto question = MakeVoice({}, tVoiceRole::vrQuestion);
  auto answer = MakeVoice({}, tVoiceRole::vrAnswer);
  auto result = MakeVoice({}, tVoiceRole::vrResult);
  auto accompany = MakeVoice({}, tVoiceRole::vrAccompany);
  // One call links both voices: each then reports the other as its RelatedVoice.
  question->SetRelatedVoices(answer.get());
  EXPECT_EQ(question->RelatedVoice(), answer.get());
  EXPECT_EQ(answer->RelatedVoice(), question.get());

  // tWarnCatcher collects every warning raised while it is in scope.
  tWarnCatcher warnings;
  answer->SetRelatedResultVoices(result.get());
  EXPECT_EQ(warnings.Count(), 0);
  EXPECT_EQ(answer->RelatedResultVoice(), result.get());
  EXPECT_EQ(result->RelatedVoice(), answer.get());

  // An accompany voice is not the expected role, so the call warns, yet it still links both
  // voices.
  accompany->SetRelatedResultVoices(result.get());
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.SetRelatedResultVoices: wrong VoiceRoles: Accompany - Result"));
  EXPECT_EQ(accompany->RelatedResultVoice(), result.get());
  EXPECT_EQ(result->RelatedVoice(), accompany.get());
  EXPECT_TRUE(accompany->GetIsAccompanyVoice());
  EXPECT_EQ(VoiceRoleName(tVoiceRole::vrStandalone), "Stdalone");
}

TEST(VoiceBase, QuestionRelations)
{
  auto voice = MakeVoice({60, 62, 64});
  EXPECT_EQ(tVoiceBase(true, tVoiceRole::vrNone, "e").GetQuestionRelation(), tQuestionRelation::qrNotSelected);
  voice->SetQuestionRelation(tQuestionRelation::qrPreselected);
  // The voice-level relation is preselected while one note is set to qrSelected; the voice's own
  // relation stays qrPreselected.
  voice->Items(1)->SetQuestionRelation(tQuestionRelation::qrSelected);
  EXPECT_EQ(voice->GetQuestionRelation(), tQuestionRelation::qrPreselected);
  EXPECT_EQ(voice->GetNumberOfPreselectedNotes(), 1);
  EXPECT_EQ(voice->GetNonPreSelectedCount(), 2);
}

TEST(VoiceBase, BasicNotesAreAppendedAsWholeNotes)
{
  tVoiceBase voice(true, tVoiceRole::vrNone, "v");
  // AddBasicNote returns the note it appended, so the test can check that pointer against
  // voice[0].
  tNote* note = voice.AddBasicNote(tBasicNote{62, -1, 0, tChordQuality::cqMaj});
  ASSERT_EQ(voice.Count(), 1);
  EXPECT_EQ(voice[0], note);
  EXPECT_EQ(note->GetTone(), 62);
  EXPECT_EQ(note->NoteValue(), tNoteValue::nvWhole);
  // The tBasicNoteV5 form also appends a whole note.
  EXPECT_EQ(voice.AddBasicNote(tBasicNoteV5{57, 0, 0, 2})->NoteValue(), tNoteValue::nvWhole);
  EXPECT_EQ(voice.Count(), 2);
}

TEST(VoiceBase, HashOfTheNoteSequence)
{
  // An empty voice hashes to 0 and not to the hash of zero bytes.
  EXPECT_EQ(tVoiceBase(true, tVoiceRole::vrNone, "e").GetHash(), 0u);

  // Two notes: 60 quarter natural, and a dotted half rest. Packing per note, little-endian:
  // tone bits 0-6, value bits 7-9, type bits 10-12, accidental + 2 bits 13-15, rest bit 16.
  auto voice = MakeVoice({60, -1});
  voice->Items(1)->SetRhythmProperties(tNoteValue::nvHalf, tNoteType::ntDotted, true);
  // The quarter has value code 4 and type 0, and its accidental of 0 is stored as 0 + 2.
  const uint32_t first = 60 | (4u << 7) | (0u << 10) | (2u << 13);
  // The rest stores tone 0, value code 5 for the half, type 1 for dotted, and sets bit 16.
  const uint32_t second = 0 | (5u << 7) | (1u << 10) | (2u << 13) | (1u << 16);
  // Each packed note contributes four bytes, low byte first, so the two notes hash as 8 bytes in
  // note order.
  const uint8_t bytes[8] = {uint8_t(first),  uint8_t(first >> 8),  uint8_t(first >> 16),  uint8_t(first >> 24),
                            uint8_t(second), uint8_t(second >> 8), uint8_t(second >> 16), uint8_t(second >> 24)};
  uint32_t expected = 0;
  // The expected value is MurmurHash3_x86_32 over those 8 bytes with cVoiceHashSeed.
  MurmurHash3_x86_32(bytes, 8, expected, cVoiceHashSeed);
  EXPECT_EQ(voice->GetHash(), expected);

  // Positions do not enter; the accidental does.
  auto same = MakeVoice({60, -1});
  same->Items(1)->SetRhythmProperties(tNoteValue::nvHalf, tNoteType::ntDotted, true);
  same->Items(0)->SetBarNum(3);
  same->Items(0)->SetPositionInBar(840);
  // Bar number and position in bar are left out of the packing, so moving the note leaves the hash
  // unchanged.
  EXPECT_EQ(same->GetHash(), expected);
  // An accidental code of -1 stores 1 in bits 13 to 15 instead of 2, which changes the packed
  // bytes and therefore the hash.
  same->Items(0)->AbsoluteAccidental().SetCode(-1);
  EXPECT_NE(same->GetHash(), expected);
}
