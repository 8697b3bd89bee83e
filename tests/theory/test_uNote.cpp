/*
 * Checks tNote and the value types around it: defaults, whether a deleted note is still
 * recognised, the tone rules for percussive notes and rests, and tick lengths from note value and
 * type. It also covers tick and millisecond conversions, accidental rules by use, drawn
 * accidentals, 32-bit packing, beaming, stems and ties, slash chords, the basic-note forms,
 * Assign, options, labels and debug texts. Reports gathers the internal assertion warnings
 * recorded by a tRecordingAnalytics while it exists. Tests make one just before the calls they
 * watch, so they can check a call both warned and returned its value.
 */
#include "theory/uNote.h"

#include "support/kvRecordingAnalytics.h"

#include <gtest/gtest.h>

namespace {

// Keeps only internal assertion warnings, formatted "Func: Text", so one list comparison checks
// both where a warning came from and what it said.
QStringList Reports(const tRecordingAnalytics& aAnalytics)
{
  QStringList result;
  for (const auto& e : aAnalytics.Events())
    if (e.State == tAppStateChanged::ascMessageAssertWarningInternal)
      result << e.Info.Message.Func + QStringLiteral(": ") + e.Info.Message.Text;
  return result;
}

// Sets the tone before the rhythm, so a rest built here has its tone in place before it becomes a
// rest.
std::unique_ptr<tNote> MakeNote(int aTone, tNoteValue aValue, tNoteType aType = tNoteType::ntNormal, bool aRest = false)
{
  auto n = std::make_unique<tNote>();
  n->SetTone(aTone);
  n->SetRhythmProperties(aValue, aType, aRest);
  return n;
}

}  // namespace

TEST(Note, DefaultsOfANewNote)
{
  tNote n;
  EXPECT_TRUE(n.IsSane());
  EXPECT_EQ(n.Tone(), 60);
  EXPECT_EQ(n.OnString(), 1);
  EXPECT_EQ(n.NoteValue(), tNoteValue::nvNotSet);
  EXPECT_EQ(n.NoteValueEx(), tNoteValueEx::nvxNotSet);
  EXPECT_EQ(n.HeadStyle(), tNoteHeadStyle::nsNormal);
  EXPECT_EQ(n.Options(), tNoteOptions{tNoteOption::opVisible});
  EXPECT_EQ(n.QuestionRelation(), tQuestionRelation::qrSelected);
  EXPECT_EQ(n.Evaluation(), tNoteEvaluation::neNotEvaluated);
  EXPECT_EQ(n.EvaluationOfLength(), tNoteEvaluation::neLate);
  EXPECT_EQ(n.PosInTuplet(), -1);
  EXPECT_EQ(n.ScaleDegree(), -1);
  EXPECT_FALSE(n.IsSlashChord());
  EXPECT_EQ(n.RawPlayedLength(), -1);
  EXPECT_EQ(n.PlayedPositionTime(), -1);
  // A new note starts unplaced: Timing is the largest int32 and the played length and time are -1.
  EXPECT_EQ(n.Timing(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(n.Position().BarNum, 0);
  EXPECT_EQ(n.Position().PositionInBar, 0);
  EXPECT_EQ(n.AbsoluteAccidental().Use(), tAccidentalUse::auAbsolute);
  EXPECT_EQ(n.DrawnAccidental().Use(), tAccidentalUse::auDrawn);
  EXPECT_EQ(n.NoteLabel(), nullptr);

  // The arguments are tone, accidental code, string and evaluation. Both the absolute and the
  // drawn accidental take code -1.
  tNote sharp(61, -1, 3, tNoteEvaluation::neCorrect);
  EXPECT_EQ(sharp.Tone(), 61);
  EXPECT_EQ(sharp.AbsoluteAccidental().Code(), -1);
  EXPECT_EQ(sharp.DrawnAccidental().Code(), -1);
  EXPECT_EQ(sharp.OnString(), 3);
  EXPECT_EQ(sharp.Evaluation(), tNoteEvaluation::neCorrect);
}

TEST(Note, ADestroyedNoteIsNotAlive)
{
  tNote* n = new tNote();
  const tNote* alias = n;
  EXPECT_TRUE(tNote::IsSaneNote(alias));
  delete n;
  EXPECT_FALSE(tNote::IsSaneNote(alias));
  EXPECT_EQ(tNote::AsDebugStr(alias, false), QStringLiteral("X"));
  // A null note prints as "nil" and is not sane.
  EXPECT_EQ(tNote::AsDebugStr(nullptr, false), QStringLiteral("nil"));
  EXPECT_FALSE(tNote::IsSaneNote(nullptr));
}

TEST(Note, PercussiveAndRestToneRules)
{
  tNote n;
  n.SetChordQuality(tChordQuality::cqMi7);
  n.AbsoluteAccidental().SetCode(1);
  // Any tone below -1 makes the note percussive. That clears its string, chord quality and
  // accidental, and the tone reads -1.
  n.SetTone(-2);
  EXPECT_EQ(n.StoredTone(), -1);  // stored as 255
  EXPECT_TRUE(n.IsPercussive());
  EXPECT_EQ(n.Tone(), -1);
  EXPECT_EQ(n.OnString(), -1);
  EXPECT_EQ(n.ChordQuality(), tChordQuality::cqNone);
  EXPECT_EQ(n.AbsoluteAccidental().Code(), 0);

  tNote m;
  m.SetTone(-1);
  m.SetTone(-1);
  EXPECT_FALSE(m.IsPercussive());
  m.SetPercussive(true);
  m.SetPercussive(false);
  // SetTone(-1) on a note already holding -1 does not switch percussive back on.
  m.SetTone(-1);  // stored already: nothing changes
  EXPECT_FALSE(m.IsPercussive());
  EXPECT_EQ(m.Tone(), -1);

  tNote rest;
  rest.SetRest(true);
  EXPECT_EQ(rest.Tone(), -1);
  // A rest reports tone -1 but keeps its stored 60. NotationMidiTone returns 60 and also reports
  // the rest.
  EXPECT_EQ(rest.StoredTone(), 60);
  tRecordingAnalytics analytics;
  EXPECT_EQ(rest.NotationMidiTone(), 60);
  EXPECT_EQ(Reports(analytics), QStringList{QStringLiteral("tNote.GetNotationMidiTone: IsARest")});

  tNote bFlat(70, 1, 1, tNoteEvaluation::neNotEvaluated);
  // The notation tone adds the accidental code to the tone: 70 + 1 = 71.
  EXPECT_EQ(bFlat.NotationMidiTone(), 71);
}

TEST(Note, LengthsFromTheTickTables)
{
  using enum tNoteValue;
  using enum tNoteType;
  struct tCase
  {
    tNoteValue V;
    tNoteType T;
    int32_t Length;
    int32_t Combined;
  };
  // A quarter is 1680 ticks and a whole is 6720. Dotted values are 1.5 times as long: 1680 → 2520.
  // Tuplets scale the value, and LengthCombined is the whole group: 16th quintuplet 420 × 4 / 5 =
  // 336, × 5 = 1680; eighth triplet 840 × 2 / 3 = 560, × 3 = 1680.
  const tCase cases[] = {
      {nvNotSet, ntNormal, 6720, 6720},  {nvQuarter, ntNormal, 1680, 1680},  {nvQuarter, ntDotted, 2520, 2520},
      {nv16th, ntQuintuplet, 336, 1680}, {nvEighth, ntTriplet, 560, 1680},   {nv32nd, ntSeptuplet, 120, 840},
      {nvWhole, ntDotted, 10080, 10080}, {nvHalf, ntSeptuplet, 1920, 13440}, {nv32nd, ntDotted, 315, 315},
  };
  for (const tCase& c : cases) {
    auto n = MakeNote(60, c.V, c.T);
    EXPECT_EQ(n->Length(), c.Length) << n->PrintNoteTypeStr().toStdString();
    EXPECT_EQ(n->LengthCombined(), c.Combined) << n->PrintNoteTypeStr().toStdString();
  }
  EXPECT_EQ(MakeNote(60, nvEighth, ntDotted)->PrintNoteTypeStr(), QStringLiteral("nvEighth-ntDotted"));

  using enum tNoteValueEx;
  using enum tNoteTypeEx;
  struct tExCase
  {
    tNoteValueEx V;
    tNoteTypeEx T;
    int32_t Length;
  };
  // Extended dots add half, then a quarter, then an eighth: 420 × 1.75 = 735, 840 × 1.875 = 1575.
  // A breve septuplet is 13440 × 4 / 7 = 7680.
  const tExCase exCases[] = {
      {nvx64th, ntxNormal, 105},
      {nvxBreve, ntxNormal, 13440},
      {nvx16th, ntxDoubleDotted, 735},
      {nvxEighth, ntxTripleDotted, 1575},
      {nvxBreve, ntxTripleDotted, 25200},
      {nvxBreve, ntxSeptuplet, 7680},
      {nvx64th, ntxDotted, 0},
      {nvxFullBarRest, ntxFullBarRest, 0},
  };
  tRecordingAnalytics analytics;
  for (const tExCase& c : exCases) {
    tNote n;
    n.SetNoteValueEx(c.V);
    n.SetNoteTypeEx(c.T);
    EXPECT_EQ(n.LengthEx(), c.Length) << n.PrintNoteTypeExStr().toStdString();
  }
  // Each of the two results of 0 raises one report.
  EXPECT_EQ(Reports(analytics).count(QStringLiteral("tNote.GetLengthExTicks: result <= 0")), 2);
}

TEST(Note, ExtendedValuesAndFullBarRests)
{
  auto n = MakeNote(60, tNoteValue::nvEighth, tNoteType::ntTriplet);
  n->SetNoteValueEx(tNoteValueEx::nvxEighth);
  n->SetNoteTypeEx(tNoteTypeEx::ntxTriplet);
  // A triplet extended type gives false; a double-dotted one gives true.
  EXPECT_FALSE(n->IsNoteTypeEx());
  n->SetNoteTypeEx(tNoteTypeEx::ntxDoubleDotted);
  EXPECT_TRUE(n->IsNoteTypeEx());
  EXPECT_FALSE(n->IsAFullBarRest());
  // A full bar rest needs both the extended value and the extended type set.
  n->SetNoteValueEx(tNoteValueEx::nvxFullBarRest);
  n->SetNoteTypeEx(tNoteTypeEx::ntxFullBarRest);
  EXPECT_TRUE(n->IsAFullBarRest());
}

TEST(NoteValues, TicksAndTimeConversions)
{
  tNoteValue v{};
  tNoteType t{};
  struct tCase
  {
    int32_t Ticks;
    tNoteValue V;
    tNoteType T;
  };
  for (const tCase& c :
       {tCase{1680, tNoteValue::nvQuarter, tNoteType::ntNormal}, tCase{2240, tNoteValue::nvHalf, tNoteType::ntTriplet},
        tCase{3360, tNoteValue::nvHalf, tNoteType::ntNormal}, tCase{6720, tNoteValue::nvWhole, tNoteType::ntNormal},
        tCase{120, tNoteValue::nv32nd, tNoteType::ntSeptuplet}}) {
    // 2240 is a half triplet, 3360 × 2 / 3. 1000 and 105 match no plain value and type, so the
    // call returns false.
    ASSERT_TRUE(TicksToNoteValue(c.Ticks, v, t)) << c.Ticks;
    EXPECT_EQ(v, c.V) << c.Ticks;
    EXPECT_EQ(t, c.T) << c.Ticks;
  }
  EXPECT_FALSE(TicksToNoteValue(1000, v, t));
  EXPECT_FALSE(TicksToNoteValue(105, v, t));

  // At 120 beats per minute a quarter of 1680 ticks lasts 500 ms. At 60 an eighth lasts the same.
  EXPECT_EQ(MsToTicks(500, 120), 1680);
  EXPECT_DOUBLE_EQ(TicksToMs(1680, 120), 500.0);
  EXPECT_DOUBLE_EQ(TicksToMs(840, 60), 500.0);
  auto n = MakeNote(60, tNoteValue::nvHalf);
  EXPECT_DOUBLE_EQ(n->GetDurationAtTempo(60), 2000.0);
  // Once a played length is set, the duration follows it instead of the note value: 840 ticks at
  // 60 is 500 ms.
  n->SetPlayedLength(840);
  EXPECT_DOUBLE_EQ(n->GetDurationAtTempo(60), 500.0);
}

TEST(Accidental, ValueRulesByUse)
{
  using enum tAccidentalUse;
  struct tCase
  {
    tAccidentalUse Use;
    int Set;
    int8_t Code;
    int Value;
  };
  // Cursor accidentals store the negated value except 10, which stays. Absolute ones turn 10 into
  // 0 and clamp to −2 … 2. Drawn ones store what they get.
  const tCase cases[] = {
      {auCursor, 1, -1, 1},   {auCursor, 10, 10, 10}, {auCursor, -2, 2, -2},
      {auAbsolute, 10, 0, 0}, {auAbsolute, 5, 2, 2},  {auAbsolute, -7, -2, -2},
      {auAbsolute, 11, 2, 2}, {auDrawn, 10, 10, 10},  {auDrawn, -1, -1, -1},
  };
  for (const tCase& c : cases) {
    tAccidental a(c.Use, 0);
    a.SetValue(c.Set);
    EXPECT_EQ(a.Code(), c.Code) << "use " << Ord(c.Use) << " set " << c.Set;
    EXPECT_EQ(a.Value(), c.Value) << "use " << Ord(c.Use) << " set " << c.Set;
  }

  // Diminish moves a code one step towards 0 and leaves 10 as it is.
  for (auto [from, to] : {std::pair{2, 1}, {-2, -1}, {-1, 0}, {1, 0}, {0, 0}, {10, 10}}) {
    tAccidental a = tAccidental::CreateRaw(auDrawn, int8_t(from));
    a.Diminish();
    EXPECT_EQ(a.Code(), to) << from;
  }

  tAccidental drawn = tAccidental::CreateRaw(auDrawn, 10);
  drawn.SetDrawExtraNatural(true);
  tAccidental absolute(auAbsolute, 0);
  absolute.SetDrawExtraNatural(true);
  EXPECT_FALSE(absolute.DrawExtraNatural());
  absolute.Assign(drawn);  // takes the source's use, so the flag survives
  EXPECT_EQ(absolute.Use(), auDrawn);
  EXPECT_EQ(absolute.Code(), 10);
  EXPECT_TRUE(absolute.DrawExtraNatural());
  tAccidental plain = tAccidental::CreateRaw(auAbsolute, 10);
  tAccidental target(auAbsolute, 1);
  target.Assign(plain);
  // An absolute target turns a raw 10 into 0, just as SetValue does.
  EXPECT_EQ(target.Code(), 0);

  tRecordingAnalytics analytics;
  // A null source only raises the report.
  target.Assign(nullptr);
  EXPECT_EQ(Reports(analytics), QStringList{QStringLiteral("tAccidental.Assign: aAccidental not assigned")});
}

TEST(Note, DrawnAccidentalAgainstTheAccidentalInForce)
{
  struct tCase
  {
    int8_t Absolute;
    int InForce;
    bool Suppress;
    int8_t Drawn;
    bool ExtraNatural;
  };
  // The drawn code is 0 when the absolute code matches the one in force, and 10 for a natural
  // against an accidental. The extra natural comes only when the two codes have opposite signs, as
  // in 1 against −1 or −1 against 2. Suppress draws nothing.
  const tCase cases[] = {
      {-1, -1, false, 0, false},                           // F sharp with F sharp in force
      {0, -1, false, 10, false},                           // F natural with F sharp in force: a natural sign
      {0, 0, false, 0, false},   {1, -1, false, 1, true},  // B flat with a sharp in force: flat with a natural
      {1, 1, false, 0, false},   {1, 0, false, 1, false},   {2, 2, false, 0, false},   {2, 1, false, 2, false},
      {-1, 2, false, -1, true},  {-2, -2, false, 0, false}, {-2, 0, false, -2, false}, {-1, 0, true, 0, false},
  };
  for (const tCase& c : cases) {
    tNote n(66, c.Absolute, 1, tNoteEvaluation::neNotEvaluated);
    n.CalculateDrawnAccidental(c.InForce, c.Suppress);
    EXPECT_EQ(n.DrawnAccidental().Code(), c.Drawn) << int(c.Absolute) << " in " << c.InForce;
    EXPECT_EQ(n.DrawnAccidental().DrawExtraNatural(), c.ExtraNatural) << int(c.Absolute) << " in " << c.InForce;
  }
  tNote rest(60, -1, 1, tNoteEvaluation::neNotEvaluated);
  rest.SetRest(true);
  rest.CalculateDrawnAccidental(0, false);
  // A rest draws no accidental, whatever its stored code.
  EXPECT_EQ(rest.DrawnAccidental().Code(), 0);
}

TEST(Note, As32bitBinaryPacking)
{
  tNote cSharp(61, -1, 1, tNoteEvaluation::neNotEvaluated);
  cSharp.SetRhythmProperties(tNoteValue::nvEighth, tNoteType::ntDotted, false);
  // The tone fills the low 7 bits, the note value starts at bit 7, the accidental at bit 10 and
  // the note type at bit 13.
  EXPECT_EQ(cSharp.As32bitBinary(), 61u | 3u << 7 | 1u << 10 | 1u << 13);

  auto rest = MakeNote(60, tNoteValue::nvQuarter, tNoteType::ntNormal, true);
  // A rest packs tone 0, keeps its value and type, and sets bit 16.
  EXPECT_EQ(rest->As32bitBinary(), 4u << 7 | 2u << 13 | 1u << 16);

  // A note turned into a rest or an unpitched note keeps its old code stored; the packing
  // still counts it as no accidental, so equal rests pack equally.
  auto flatRest = MakeNote(70, tNoteValue::nvQuarter);
  flatRest->AbsoluteAccidental().SetCode(1);
  flatRest->SetRest(true);
  EXPECT_EQ(flatRest->As32bitBinary(), 4u << 7 | 2u << 13 | 1u << 16);
  auto unpitched = MakeNote(61, tNoteValue::nvQuarter);
  unpitched->AbsoluteAccidental().SetCode(-1);
  unpitched->SetTone(-2);
  // The unpitched note packs no accidental and, unlike a rest, no bit 16.
  EXPECT_EQ(unpitched->As32bitBinary(), 4u << 7 | 2u << 13);

  auto a = MakeNote(62, tNoteValue::nvHalf);
  auto b = MakeNote(62, tNoteValue::nvHalf, tNoteType::ntTriplet);
  b->AbsoluteAccidental().SetCode(2);
  b->SetLastInBlockChord(true);
  a->NoteLinkList().SetTiedNoteNext(b.get(), true, false);
  // Bit 17 is set on the tied-to note only, bit 18 marks the last note of a block chord, and code
  // 2 packs as 2 at bit 10.
  EXPECT_EQ(b->As32bitBinary(), 62u | 5u << 7 | 2u << 10 | 4u << 13 | 1u << 17 | 1u << 18);
  EXPECT_EQ(a->As32bitBinary() & (1u << 17), 0u);  // tied forward only
}

TEST(Note, BeamingToThePreviousNote)
{
  using enum tNoteValue;
  auto n = MakeNote(60, nv16th);
  n->SetBeamLeftCount(2);
  n->SetBeamRightCount(2);
  // With no previous note, both beam counts drop to 0.
  n->BeamToPrevNote(nullptr, false);
  EXPECT_EQ(n->BeamLeftCount(), 0);
  EXPECT_EQ(n->BeamRightCount(), 0);

  struct tCase
  {
    tNoteValue Prev;
    tNoteType PrevType;
    int PrevPos;
    tNoteValue Cur;
    tNoteType CurType;
    int CurPos;
    bool Split;
    int Beams;
  };
  using enum tNoteType;
  // The shared beam count is the smaller of the two values' counts (eighth 1, 16th 2, 32nd 3). A
  // split, or the start of a new tuplet group, cuts it to 1. Both notes take the count.
  const tCase cases[] = {
      {nv16th, ntNormal, -1, nv16th, ntNormal, -1, false, 2},
      {nv32nd, ntNormal, -1, nv32nd, ntNormal, -1, false, 3},
      {nv16th, ntNormal, -1, nv32nd, ntNormal, -1, false, 2},
      {nvEighth, ntNormal, -1, nv32nd, ntNormal, -1, false, 1},
      {nv16th, ntNormal, -1, nv16th, ntNormal, -1, true, 1},
      {nvEighth, ntTriplet, 3, nv16th, ntNormal, -1, false, 1},  // after a triplet
      {nv16th, ntTriplet, 1, nv16th, ntTriplet, 2, false, 2},    // inside one group
      {nv16th, ntTriplet, 3, nv16th, ntTriplet, 1, false, 1},    // a new group begins
  };
  for (const tCase& c : cases) {
    auto prev = MakeNote(60, c.Prev, c.PrevType);
    prev->SetPosInTuplet(c.PrevPos);
    auto cur = MakeNote(62, c.Cur, c.CurType);
    cur->SetPosInTuplet(c.CurPos);
    cur->BeamToPrevNote(prev.get(), c.Split);
    EXPECT_EQ(cur->BeamLeftCount(), c.Beams) << Ord(c.Prev) << "/" << Ord(c.Cur);
    EXPECT_EQ(prev->BeamRightCount(), c.Beams);
  }

  tRecordingAnalytics analytics;
  n->SetBeamLeftCount(1);
  n->SetIsBeamed(true);
  EXPECT_TRUE(n->IsBeamed());
  n->SetIsBeamed(false);
  EXPECT_FALSE(n->IsBeamed());
  // Only the call with true raises the report.
  EXPECT_EQ(Reports(analytics), QStringList{QStringLiteral("tNote.SetIsBeamed: only supports turning OFF beaming")});
  EXPECT_TRUE(MakeNote(60, nv32nd)->IsBeamable(false));
  EXPECT_FALSE(MakeNote(60, nvEighth, ntNormal, true)->IsBeamable(false));
  // A beamable rest needs true; a quarter is never beamable.
  EXPECT_TRUE(MakeNote(60, nvEighth, ntNormal, true)->IsBeamable(true));
  EXPECT_FALSE(MakeNote(60, nvQuarter)->IsBeamable(true));
}

TEST(Note, StemsAndTies)
{
  auto whole = MakeNote(60, tNoteValue::nvWhole);
  whole->SetStemDirection(tStemDirection::sdUp);
  // A whole note keeps no stem direction.
  EXPECT_EQ(whole->StemDirection(), tStemDirection::sdNone);

  auto a = MakeNote(60, tNoteValue::nvHalf);
  auto b = MakeNote(60, tNoteValue::nvQuarter);
  a->SetStemDirection(tStemDirection::sdUp);
  b->SetStemDirection(tStemDirection::sdDown);
  EXPECT_EQ(a->TieDirection(), tStemDirection::sdNone);
  a->NoteLinkList().SetTiedNoteNext(b.get(), true, false);
  EXPECT_TRUE(a->IsTied());
  EXPECT_TRUE(b->IsTiedBackward());
  // A tie bends away from its note's stem, so up gives down and down gives up.
  EXPECT_EQ(a->TieDirection(), tStemDirection::sdDown);
  EXPECT_EQ(b->TieDirection(), tStemDirection::sdUp);

  // Clearing the tie from the later note unties both ends.
  b->ClearTied(false);
  EXPECT_FALSE(b->IsTied());
  EXPECT_FALSE(a->IsTied());

  tRecordingAnalytics analytics;
  auto t = MakeNote(60, tNoteValue::nvEighth, tNoteType::ntTriplet);
  t->SetPosInTuplet(3);
  // Position 4 in a triplet is stored anyway and reported as "4/3".
  t->SetPosInTuplet(4);
  EXPECT_EQ(t->PosInTuplet(), 4);
  // Identical tuplet type means the same note value and the same tuplet type.
  EXPECT_TRUE(MakeNote(60, tNoteValue::nvEighth, tNoteType::ntTriplet)->GetIsTupletIdenticalType(*t));
  EXPECT_FALSE(MakeNote(60, tNoteValue::nv16th, tNoteType::ntTriplet)->GetIsTupletIdenticalType(*t));
  EXPECT_EQ(Reports(analytics), QStringList{QStringLiteral("tNote.SetPosInTuplet: 4/3")});
}

TEST(Note, SlashChords)
{
  tNote c(60, 0, 1, tNoteEvaluation::neNotEvaluated);
  c.SetChordQuality(tChordQuality::cqMaj);
  c.SetScaleDegree(1);
  // A bass tone makes Tone() return the bass, while the root tone and scale degree are kept aside.
  c.SetChordBassTone(64);
  EXPECT_TRUE(c.IsSlashChord());
  EXPECT_EQ(c.ChordRootTone(), 60);
  EXPECT_EQ(c.ChordBassTone(), 64);
  EXPECT_EQ(c.Tone(), 64);
  EXPECT_EQ(c.ChordRootScaleDegree(), 1);
  c.SetChordBassTone(62);  // another bass keeps the root
  EXPECT_EQ(c.ChordRootTone(), 60);
  // Removing the bass (-1) restores root tone and degree. A second -1 changes nothing.
  c.SetChordBassTone(-1);
  EXPECT_FALSE(c.IsSlashChord());
  EXPECT_EQ(c.Tone(), 60);
  EXPECT_EQ(c.ChordRootTone(), 60);
  EXPECT_EQ(c.ScaleDegree(), 1);
  c.SetChordBassTone(-1);  // not a slash chord: nothing
  EXPECT_EQ(c.Tone(), 60);

  tNote bb(70, 1, 1, tNoteEvaluation::neNotEvaluated);
  bb.SetChordQuality(tChordQuality::cq7);
  bb.SetChordBassTone(62);
  EXPECT_EQ(bb.ChordRootAccidental().Code(), 1);
  bb.AbsoluteAccidental().SetCode(0);
  // Clearing the bass restores the root accidental saved when the bass was set, even after the
  // code was changed to 0.
  bb.SetChordBassTone(-1);
  EXPECT_EQ(bb.AbsoluteAccidental().Code(), 1);
}

TEST(Note, BasicNoteForms)
{
  tNote n(61, -1, 4, tNoteEvaluation::neNotEvaluated);
  n.SetAlteration(0x1FF);
  n.SetChordQuality(tChordQuality::cqSus4);
  // The alteration 0x1FF comes back as 0xFF in both basic forms.
  EXPECT_EQ(n.AsBasicNote(), (tBasicNote{61, -1, 0xFF, tChordQuality::cqSus4}));
  EXPECT_EQ(n.AsBasicNoteV5(), (tBasicNoteV5{61, -1, 0xFF, 4}));
  n.SetOnString(9);
  // The V5 form gives string 9 as 0.
  EXPECT_EQ(n.AsBasicNoteV5().OnString, 0);

  tNote m;
  m.SetAsBasicNote({70, 1, 7, tChordQuality::cqMi7});
  EXPECT_EQ(m.Tone(), 70);
  EXPECT_EQ(m.AbsoluteAccidental().Code(), 1);
  EXPECT_EQ(m.Alteration(), 7);
  EXPECT_EQ(m.ChordQuality(), tChordQuality::cqMi7);
  m.SetAsBasicNoteV5({66, -1, 0, 2});
  EXPECT_EQ(m.Tone(), 66);
  EXPECT_EQ(m.AbsoluteAccidental().Code(), -1);
  EXPECT_EQ(m.OnString(), 2);

  tSimplePitchNote p;
  p.DefinedStep = 3;
  // SetFromBasicNote keeps DefinedStep, and the notation tone is 70 + 1 = 71.
  p.SetFromBasicNote({70, 1, 0, tChordQuality::cqNone});
  EXPECT_EQ(p.NotationMiditone(), 71);
  EXPECT_EQ(p.DefinedStep, 3);
  tNote q;
  q.SetScaleDegree(4);
  // Tone and accidental come from the simple note, but the scale degree set before stays.
  q.SetSimplePitchNote(p);
  EXPECT_EQ(q.Tone(), 70);
  EXPECT_EQ(q.AbsoluteAccidental().Code(), 1);
  EXPECT_EQ(q.ScaleDegree(), 4);
}

TEST(Note, AssignCopiesTheListedFieldsOnly)
{
  auto src = MakeNote(64, tNoteValue::nvHalf, tNoteType::ntDotted);
  src->AbsoluteAccidental().SetCode(-1);
  src->SetNoteValueEx(tNoteValueEx::nvxBreve);
  src->SetGrace(true);
  src->SetMarked(true);
  src->SetNoteIndex(9);
  src->SetPosition({3, 840, 2});
  src->SetOptions({tNoteOption::opGrayed});
  src->SetQuestionRelation(tQuestionRelation::qrPreselected);
  src->SetNoteLabel(QStringLiteral("x"), tLabelStyle::lsNone, tVerticalAlignment::vaTop, tHorizontalAlignment::haLeft);
  src->NoteArticulationList().Add(std::make_unique<tNoteArticulationMark>(
      QStringLiteral("accent"), QString{}, QString{}, QString{}, tNotationPlacement::npAbove, 0, 0));
  tNote other;
  src->NoteLinkList().SetTiedNoteNext(&other, true, false);

  tNote dst;
  dst.SetNoteValueEx(tNoteValueEx::nvxWhole);
  // The destination's extended value was set first, so seeing it unchanged proves Assign does not
  // copy it.
  dst.Assign(*src);
  EXPECT_EQ(dst.Tone(), 64);
  EXPECT_EQ(dst.NoteValue(), tNoteValue::nvHalf);
  EXPECT_EQ(dst.NoteType(), tNoteType::ntDotted);
  EXPECT_EQ(dst.AbsoluteAccidental().Code(), -1);
  EXPECT_EQ(dst.BarNum(), 3);
  EXPECT_EQ(dst.PositionInBar(), 840);
  EXPECT_EQ(dst.Options(), tNoteOptions{tNoteOption::opGrayed});
  EXPECT_EQ(dst.QuestionRelation(), tQuestionRelation::qrPreselected);
  // Not copied:
  EXPECT_EQ(dst.NoteValueEx(), tNoteValueEx::nvxWhole);
  EXPECT_FALSE(dst.Grace());
  EXPECT_FALSE(dst.Marked());
  EXPECT_EQ(dst.NoteIndex(), 0);
  // BeatInBar stays -2 while bar and position are copied, so Position is copied only in part.
  EXPECT_EQ(dst.Position().BeatInBar, -2);
  EXPECT_EQ(dst.NoteLabel(), nullptr);
  EXPECT_EQ(dst.NoteArticulationList().Count(), 0);
  // Links are copied by kind, without the linked note.
  ASSERT_EQ(dst.NoteLinkList().Count(), 1);
  EXPECT_EQ(dst.NoteLinkList()[0]->LinkType(), tNoteLinkType::tstTie);
  EXPECT_EQ(dst.NoteLinkList()[0]->Note(), nullptr);

  // CreateFrom makes a new note from the source's fields.
  auto copy = tNote::CreateFrom(*src);
  EXPECT_EQ(copy->Tone(), 64);
  auto restSrc = MakeNote(64, tNoteValue::nvQuarter, tNoteType::ntNormal, true);
  tNote restCopy;
  restCopy.Assign(*restSrc);
  // The rest source built by MakeNote keeps stored tone 64, but the copy stores -1.
  EXPECT_EQ(restCopy.StoredTone(), -1);  // a rest's tone is copied as "no tone"
}

TEST(Note, OptionsAndRelations)
{
  auto rest = MakeNote(60, tNoteValue::nvQuarter, tNoteType::ntNormal, true);
  rest->SetOption(tNoteOption::opGrayed, true);
  EXPECT_TRUE(rest->IsGrayedRest());
  // A grayed plain rest can be removed.
  EXPECT_TRUE(rest->IsGrayedRestRemovable());
  rest->SetQuestionRelation(tQuestionRelation::qrPreselected);
  // Graying overrides the relation: preselected alone makes the note permanent.
  EXPECT_FALSE(rest->Permanent());  // grayed notes are never permanent
  rest->SetOption(tNoteOption::opGrayed, false);
  EXPECT_TRUE(rest->Permanent());
  auto tripletRest = MakeNote(60, tNoteValue::nvEighth, tNoteType::ntTriplet, true);
  tripletRest->SetOption(tNoteOption::opGrayed, true);
  // A triplet rest counts as neither a non-tuplet rest nor a non-tuplet grayed rest.
  EXPECT_FALSE(tripletRest->IsGrayedRestNonTuplet());
  EXPECT_FALSE(tripletRest->IsARestNonTuplet());

  EXPECT_EQ(tNote::NoteEvalToQuestRelation(tNoteEvaluation::neWrong), tQuestionRelation::qrWrong);
  EXPECT_EQ(tNote::NoteEvalToQuestRelation(tNoteEvaluation::neCorrect), tQuestionRelation::qrCorrect);
  // Late has no relation of its own and maps to not selected. Selected maps back to not evaluated.
  EXPECT_EQ(tNote::NoteEvalToQuestRelation(tNoteEvaluation::neLate), tQuestionRelation::qrNotSelected);
  EXPECT_EQ(tNote::QuestRelationToNoteEval(tQuestionRelation::qrCorrect), tNoteEvaluation::neCorrect);
  EXPECT_EQ(tNote::QuestRelationToNoteEval(tQuestionRelation::qrWrong), tNoteEvaluation::neWrong);
  EXPECT_EQ(tNote::QuestRelationToNoteEval(tQuestionRelation::qrSelected), tNoteEvaluation::neNotEvaluated);

  auto n = MakeNote(60, tNoteValue::nvQuarter);
  n->SetBarNum(4);
  // The bar range includes its end bar: bar 4 lies within 1 to 4.
  EXPECT_TRUE(n->WithinBars({1, 4}));
  EXPECT_FALSE(n->WithinBars({1, 2}));
}

TEST(Note, LabelAndLayoutOffsets)
{
  tNote n;
  n.SetNoteLabel(QStringLiteral("C7"), tLabelStyle::lsCorrect, tVerticalAlignment::vaTop, tHorizontalAlignment::haLeft);
  tLabelNote* label = n.NoteLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->Framed());
  EXPECT_EQ(label->Style(), tLabelStyle::lsCorrect);
  // A correct-styled label is framed and uses text size 140; vaTop means not below the note.
  EXPECT_EQ(label->TextSize(), 140);
  EXPECT_FALSE(label->BelowNote());
  EXPECT_EQ(label->HorizontalPosition(), tHorizontalAlignment::haLeft);
  n.SetNoteLabel(QStringLiteral("C9"), tLabelStyle::lsChord, tVerticalAlignment::vaBottom,
                 tHorizontalAlignment::haCenter);
  // A second call reuses the label and only replaces its caption and style.
  EXPECT_EQ(n.NoteLabel(), label);  // the existing label is reused
  EXPECT_EQ(label->Caption(), QStringLiteral("C9"));

  n.SetXPos(100);
  n.SetYPos(40);
  n.SetNoteRect({90, 30, 110, 50});
  n.SetClickRect({85, 20, 115, 60});
  n.SetStemOriginOffset({8, -2});
  // The stem origin is the note position plus the offset: 100 + 8, 40 − 2.
  EXPECT_EQ(n.StemOrigin(), (tPoint{108, 38}));
  label->MoveX(0);
  const int32_t width = label->LabelRect().Width();
  ASSERT_GT(width, 0);
  // OffsetNote shifts x, the note rectangle and the click rectangle by 10. It recentres the label
  // on the new x with its width kept.
  n.OffsetNote(10);
  EXPECT_EQ(n.XPos(), 110);
  EXPECT_EQ(n.NoteRect(), (tRect{100, 30, 120, 50}));
  EXPECT_EQ(n.ClickRect(), (tRect{95, 20, 125, 60}));
  EXPECT_EQ(label->LabelRect().Left, 110 - width / 2);  // centred on the moved note, its width kept
  n.RemoveNoteLabel();
  EXPECT_EQ(n.NoteLabel(), nullptr);
}

TEST(Note, DebugTexts)
{
  tNote cSharp(61, -1, 1, tNoteEvaluation::neNotEvaluated);
  cSharp.SetRhythmProperties(tNoteValue::nvEighth, tNoteType::ntDotted, false);
  cSharp.SetOption(tNoteOption::opSelected, true);
  EXPECT_EQ(cSharp.AsDebugStr(false), QStringLiteral("#61/8'.s"));
  // True drops the pitch part and leaves value, dot and option marks.
  EXPECT_EQ(cSharp.AsDebugStr(true), QStringLiteral("8.s"));
  auto rest = MakeNote(60, tNoteValue::nvQuarter, tNoteType::ntTriplet, true);
  EXPECT_EQ(rest->AsDebugStr(false), QStringLiteral("r4_3"));
  // A note with no value set prints just its value's name.
  EXPECT_EQ(tNote().AsDebugStr(false), QStringLiteral("nvNotSet"));
  tNote chord(60, 0, 1, tNoteEvaluation::neNotEvaluated);
  chord.SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
  chord.SetChordQuality(tChordQuality::cqMi7);
  EXPECT_EQ(chord.AsDebugStr(false), QStringLiteral("60/1'Mi7"));
  // AsDebugTone prints the MIDI tone, or "nil" for a null note.
  EXPECT_EQ(tNote::AsDebugTone(&chord), QStringLiteral("60"));
  EXPECT_EQ(tNote::AsDebugTone(nullptr), QStringLiteral("nil"));
}
