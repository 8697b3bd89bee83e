/*
 * Tests the rhythm exercise setup. Sections for each lesson version are compared byte for byte
 * against golden bytes built from permission blocks written by their own record plus literal field
 * bytes. It checks that loads refuse single corrupted bytes without touching the target, and that
 * size mismatches only warn. It also covers bar scaling when copying between exercises, and how
 * the melody source steers tempo, key mode, validation, stored score references and the rhythm a
 * library score gives. Section turns a setup into bytes through SaveToStream, and tReader feeds
 * bytes back to LoadFromStream.
 */
#include "setup/uExSetup.h"

#include "foundation/uOSDialogs.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary.h"
#include "support/kvProgStrLines.h"
#include "support/kvStreamBytes.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

using enum tExerciseID;
using enum tLessonVersion;
using enum tMelodySource;
using enum tNoteValue;
using enum tNoteType;
using enum tTimeSignatureIndex;
using enum tExSetupSettingID;

QByteArray Section(tExSetupBase& aSetup, tLessonVersion aVersion)
{
  // The bytes include the leading four-byte size field, as every golden section below starts with
  // one.
  return Bytes([&](QIODevice& s) { return aSetup.SaveToStream(s, aVersion); });
}

QString HexOf(const QByteArray& aBytes)
{
  // Space-separated hex, so a failed comparison shows exactly which byte differs.
  return QString::fromLatin1(aBytes.toHex(' '));
}

// The permission blocks are pinned by the permission tests; here they are spliced in as written.
QByteArray PermissionsV7(const tExSetupBase& aSetup)
{
  return Bytes([&](QIODevice& s) { return aSetup.Permissions().AsFileV7().Write(s); });
}

QByteArray PermissionsV6(const tExSetupBase& aSetup)
{
  return Bytes([&](QIODevice& s) { return aSetup.Permissions().AsV6file().Write(s); });
}

QByteArray Le16(uint16_t aValue)
{
  QByteArray b;
  // Low byte first, like the size fields and option words in the golden strings.
  b.append(char(aValue & 0xFF)).append(char(aValue >> 8));
  return b;
}

// A rhythm-imitation setup with a value in every field of the record.
std::unique_ptr<tRhythmExSetup> Sample()
{
  auto setup = tRhythmExSetup::Create(excRhythmImit);
  setup->SetTies(true);
  setup->SetSwing16th(true);
  setup->SetSelectedPattern(0, true);
  setup->SetSelectedPattern(7, true);
  setup->SetSelectedNoteValues(ntDotted, {nvQuarter});
  setup->SetSelectedRestValues(ntTriplet, {nvEighth});
  setup->SetBarCount(3);
  setup->SetMaxChanges(4);
  setup->SetEvaluationLevel(2);
  setup->SetTempoFixed(300);
  // SetForcePercussive and SetImitShowStaffBefore are checked after reloading below. The program 5
  // set next survives only an lv72 round trip.
  setup->SetForcePercussive(true);
  setup->SetImitShowStaffBefore(true);
  setup->SetMidiInstEvalVoice(5);
  return setup;
}

// The record after the permissions, written from the layout: 4/4 (bit 4 of the V6 set), notes
// {eighth, quarter, half} and dotted {quarter}, triplet rests {eighth}, patterns 0 and 7, 3 bars,
// generated rhythm (2), 4 changes, level 2, tempo 300, then the option word.
const char* const cSampleFieldsV7 = "10 00  38 10 00 00 00  00 00 08 00 00  81 00  03 02 04 02  2C 01";

// ---------------------------------------------------------------------------------------------

TEST(RhythmSetup, SectionsMatchTheirLayouts)
{
  auto setup = Sample();
  const QByteArray perm7 = PermissionsV7(*setup);
  const QByteArray add = Le16(setup->Permissions().AsFileV71Add());
  // The list block closes every section except lv60's.
  const QByteArray list = Hex("00 00 00 00");  // no references
  // Options: ties 1, library as rhythm 2, swung 16ths 8, bits 4-9, staff before 0x400, and for
  // lv72 the override bit 0x800 with the override word (program 5, accompaniment none).
  const QByteArray golden72 =
      Hex("31 00 00 00") + perm7 + Hex(cSampleFieldsV7) + Hex("FB 0F") + add + Hex("05 FF") + Hex("10") + list;
  const QByteArray golden71 = Hex("2F 00 00 00") + perm7 + Hex(cSampleFieldsV7) + Hex("FB 07") + add + Hex("10") + list;
  const QByteArray golden70 = Hex("2F 00 00 00") + perm7 + Hex(cSampleFieldsV7) + Hex("FB 07 00 00") + Hex("10") + list;
  // The V6 record keeps the leading field bytes, but its tail differs and its permission block
  // comes last. lv63 then appends the trailing byte and the list, while lv60 ends after the
  // record.
  const QByteArray v6Record = Hex("10 00  38 10 00 00 00  00 00 08 00 00") +
                              Hex("01 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00") +
                              Hex("03 04 02 00  06 02  2C 01") + PermissionsV6(*setup);
  const QByteArray golden63 = Hex("3A 00 00 00") + v6Record + Hex("10") + list;
  const QByteArray golden60 = Hex("35 00 00 00") + v6Record;

  // lv72 carries 42 + 2 record bytes (the override), lv71 and lv70 42, the V6 versions 53.
  const struct
  {
    tLessonVersion Version;
    QByteArray Golden;
  } cases[] = {{lv72, golden72}, {lv71, golden71}, {lv70, golden70}, {lv63, golden63}, {lv60, golden60}};
  for (const auto& c : cases) {
    // Tags every failure in this iteration with the version ordinal.
    SCOPED_TRACE(int(c.Version));
    EXPECT_EQ(HexOf(Section(*setup, c.Version)), HexOf(c.Golden));
    auto back = tRhythmExSetup::Create(excRhythmImit);
    tReader r(c.Golden);
    tWarnCatcher warnings;
    // Each golden section must load, be consumed to its last byte and raise no warning.
    ASSERT_TRUE(back->LoadFromStream(r.Buffer, c.Version));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join('\n').toStdString();
    EXPECT_EQ(back->BarCount(), 3);
    EXPECT_EQ(back->NvSpecialPatterns(), 0x81);
    EXPECT_EQ(back->GetSelectedRestValues(ntTriplet), tNoteValueSet{nvEighth});
    EXPECT_TRUE(back->Ties() && back->Swing16th() && !back->Swing8th() && back->ForcePercussive());
    EXPECT_EQ(back->TempoFixed(), 300);
    // Only lv72 carries the program; for the older versions the fresh setup's -1 stays.
    EXPECT_EQ(back->MidiInstEvalVoice(), c.Version == lv72 ? 5 : -1);
    // The staff-before option has a bit only from lv70 on.
    if (c.Version >= lv70) {
      EXPECT_EQ(back->ImitShowStaffBefore(), true);
    }
    if (c.Version >= lv71) {
      // lv71 keeps everything except the program, so only lv72 reloads an equal setup.
      EXPECT_TRUE(back->IsEqual(*setup) == (c.Version == lv72));  // lv71 lost the override
    }
  }
}

TEST(RhythmSetup, RefusedRecordsNameTheirFault)
{
  auto setup = tRhythmExSetup::Create(excRhythmDict);
  const QByteArray good = Section(*setup, lv72);
  const int record = 4;  // the record starts after the size field
  const struct
  {
    int Offset;
    uint8_t Value;
    const char* Message;
  } cases[] = {
      {record + 31, 0x02, "Rhythm: Unsupported setting in Patterns"},  // pattern 9
      {record + 33, 4, "Rhythm: Unsupported value of MelodySource"},
      {record + 38, 0xE0, "Rhythm: Unsupported Option"},  // option word without bit 4
      {record + 39, 0x13, "Rhythm: Unsupported Option"},  // bit 12
      {record + 35, 3, "Rhythm: Unsupported Evaluation setting"},
  };
  for (const auto& c : cases) {
    QByteArray bytes = good;
    bytes[c.Offset] = char(c.Value);
    auto target = tRhythmExSetup::Create(excRhythmDict);
    // The value 7 survives only if the refused load took over none of the record.
    target->SetBarCount(7);
    tReader r(bytes);
    try {
      target->LoadFromStream(r.Buffer, lv72);
      // Reached only when the corrupted byte was accepted.
      ADD_FAILURE() << c.Message;
    } catch (const eUnsupportedFeature& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    EXPECT_EQ(target->BarCount(), 7);  // nothing was taken over
  }
  // A stream that ends inside the section changes nothing and answers False.
  tReader cut(good.left(good.size() - 2));
  EXPECT_FALSE(setup->LoadFromStream(cut.Buffer, lv72));
}

TEST(RhythmSetup, SizeWarningsDoNotStopReading)
{
  auto setup = tRhythmExSetup::Create(excRhythmImit);
  setup->SetBarCount(5);
  QByteArray bytes = Section(*setup, lv61);
  // The lv61 section is four size bytes plus a 58-byte record. Claiming 57 triggers both warnings
  // below, but the record is still read in full and the bar count 5 arrives.
  ASSERT_EQ(bytes.size(), 4 + 58);
  bytes[0] = char(57);
  auto back = tRhythmExSetup::Create(excRhythmImit);
  tReader r(bytes);
  tWarnCatcher warnings;
  EXPECT_TRUE(back->LoadFromStream(r.Buffer, lv61));
  EXPECT_EQ(back->BarCount(), 5);
  EXPECT_TRUE(warnings.Contains("the size of tRhythmExSetupV6file does not match"));
  EXPECT_TRUE(warnings.Contains("Exercise setup format has changed: read:58 size:57"));

  // An lv71 section whose option word announces an override still carries the two bytes.
  QByteArray section71 = Section(*setup, lv71);
  // Sets bit 3 of the byte at record offset 39, inserts two program bytes after the 42-byte
  // record, and raises the size field by 2 to match.
  section71[4 + 39] = char(uint8_t(section71[4 + 39]) | 0x08);
  section71.insert(4 + 42, Hex("07 FF"));
  section71[0] = char(uint8_t(section71[0]) + 2);
  tReader r71(section71);
  warnings.Clear();
  // The lv71 reader honours the bit: it reads program 7 and stops exactly at the end, without
  // warnings.
  EXPECT_TRUE(back->LoadFromStream(r71.Buffer, lv71));
  EXPECT_TRUE(r71.AtEnd());
  EXPECT_EQ(back->MidiInstEvalVoice(), 7);
  EXPECT_EQ(warnings.Count(), 0);
}

TEST(RhythmSetup, CopyingBetweenExercisesScalesTheBars)
{
  const struct
  {
    tExerciseID From;
    int Bars;
    tExerciseID To;
    // Read to imitation turns 8 bars into 2 and keeps 1, imitation to correction turns 1 into 2,
    // and the same exercise keeps 8.
    int Expected;
  } cases[] = {
      {excRhythmRead, 8, excRhythmImit, 2},
      {excRhythmImit, 1, excRhythmCorr, 2},
      {excRhythmRead, 1, excRhythmImit, 1},
      {excRhythmRead, 8, excRhythmRead, 8},
  };
  for (const auto& c : cases) {
    auto source = tRhythmExSetup::Create(c.From);
    source->SetBarCount(c.Bars);
    source->SetSelectedRestValues(ntNormal, {nvQuarter});
    source->SetEvaluationLevel(0);
    auto target = tRhythmExSetup::Create(c.To);
    // Assign carries the rest values and the evaluation level over unchanged; only the bar count
    // is adapted.
    target->Assign(*source);
    EXPECT_EQ(target->BarCount(), c.Expected) << int(c.From) << "->" << int(c.To);
    EXPECT_EQ(target->GetSelectedRestValues(ntNormal), tNoteValueSet{nvQuarter});
    EXPECT_EQ(target->EvaluationLevel(), 0);
  }
}

TEST(RhythmSetup, MelodySourceDrivesTempoTranspositionAndTheStoredList)
{
  auto setup = tRhythmExSetup::Create(excRhythmDict);
  EXPECT_EQ(setup->MelodySource(), msGeneratedRhythm);
  EXPECT_EQ(setup->ValidateData(), tExSetupValidationResult::evrOk);
  // Switching to the score library sets the tempo source and key mode to their library values, and
  // the setup no longer validates until the list has scores.
  setup->SetMelodySource(msScoreLibrary);
  EXPECT_EQ(setup->TempoSource(), tTempoSourceFileV7::tsScoreLib);
  EXPECT_EQ(setup->RootNKey(), tRootNKeyFileV7::rnkNoTranspose);
  EXPECT_EQ(setup->ValidateData(), tExSetupValidationResult::evrScoreListEmpty);
  EXPECT_EQ(setup->TempoControl(), tExSetupTempoControl::tclQuestionTempo);
  int32_t tempo = 0;
  // No tempo can be read from the setup while the tempo comes from the scores.
  EXPECT_FALSE(setup->GetTempo(tempo));
  EXPECT_TRUE(setup->GetIsSettingSupported(ecsLibraryConvToRhythm));
  EXPECT_TRUE(setup->GetIsSettingSupported(ecsLibraryOptions));

  setup->SetTempoSource(tTempoSourceFileV7::tsFixed);
  setup->SetRootNKey(tRootNKeyFileV7::rnkMelody);
  // Setting the same source again does not reapply those side effects, so the fixed tempo, 90 by
  // default, and rnkMelody both survive.
  setup->SetMelodySource(msScoreLibrary);  // unchanged: no side effects
  EXPECT_EQ(setup->TempoSource(), tTempoSourceFileV7::tsFixed);
  EXPECT_EQ(setup->RootNKey(), tRootNKeyFileV7::rnkMelody);
  EXPECT_TRUE(setup->GetTempo(tempo));
  EXPECT_EQ(tempo, 90);

  // References are counted, samples aside.
  auto& list = setup->ScoreReferenceList();
  EXPECT_EQ(setup->ScoreReferenceListCount(false), 0);
  // With the first reference counted as a sample, the single reference is left out under false and
  // counted under true.
  setup->SetFirstIsSample(true);
  EXPECT_EQ(setup->ScoreReferenceListCount(false), 0);
  list.Add(list.CreateScoreRef());
  list.Items(0)->SetScoreID(77);
  EXPECT_EQ(setup->ScoreReferenceListCount(false), 0);
  EXPECT_EQ(setup->ScoreReferenceListCount(true), 1);
  EXPECT_TRUE(tExSetupBase::ExSetupHasScores(setup.get()));

  // A generated source stores an empty list but keeps the references in memory, and still
  // equals its reloaded copy.
  auto generated = tRhythmExSetup::Create(excRhythmDict);
  generated->ScoreReferenceList().Assign(list);
  const QByteArray bytes = Section(*generated, lv72);
  // The last four bytes hold the zero-reference list of a generated source, while the references
  // in memory stay.
  EXPECT_EQ(bytes.right(4), Hex("00 00 00 00"));
  EXPECT_EQ(generated->ScoreReferenceList().Count(), 1);
  auto back = tRhythmExSetup::Create(excRhythmDict);
  tReader r(bytes);
  ASSERT_TRUE(back->LoadFromStream(r.Buffer, lv72));
  EXPECT_EQ(back->ScoreReferenceList().Count(), 0);
  // Equality ignores the list while the source is generated. Once both use the library, the
  // in-memory list of one and the empty list of the other make them differ.
  EXPECT_TRUE(back->IsEqual(*generated));
  back->SetMelodySource(msScoreLibrary);
  generated->SetMelodySource(msScoreLibrary);
  EXPECT_FALSE(back->IsEqual(*generated));
}

TEST(RhythmSetup, ReferenceListsAreConfiguredByExercise)
{
  using enum tScoreRefConfig;
  const struct
  {
    tExerciseID Exercise;
    tScoreRefConfigSet Config;
  } cases[] = {
      {excRhythmImit, {tsrcAccompanying}},
      {excRhythmRead, {tsrcAccompanying}},
      {excRhythmCorr, {}},
      {excRhythmDict, {tsrcAccompanying, tsrcMultiVoiceEvaluation}},
      {excMelodyDict, {tsrcAccompanying, tsrcPitchEvaluation, tsrcMultiVoiceEvaluation}},
      {excMelodyRead, {tsrcAccompanying, tsrcPitchEvaluation, tsrcChordVoiceEvaluation}},
      {excMelodyImit, {tsrcAccompanying, tsrcPitchEvaluation}},
  };
  for (const auto& c : cases) {
    const auto setup = tExSetupBase::CreateType(c.Exercise);
    // Each exercise's list is configured at creation; the set depends only on the exercise.
    EXPECT_EQ(setup->AsScoreLib()->ScoreReferenceList().ScoreRefConfig(), c.Config) << int(c.Exercise);
  }
}

TEST(RhythmSetup, RhythmOfLibraryScoresFollowsTheirTimeSignatures)
{
  using enum tExSetupRhythmType;
  auto setup = tRhythmExSetup::Create(excRhythmImit);
  setup->SetMelodySource(msScoreLibrary);
  auto& list = setup->ScoreReferenceList();
  // An empty list counts as always having rhythm.
  EXPECT_EQ(setup->GetHasRhythm(), ertRhythmAlways);  // empty list
  const auto score = [](tTimeSignatureIndex aTime) {
    return std::make_unique<tLibScore>("me", "", "t", "", 0, tScaleMode::roMajor, 100, aTime, false, 1, 4);
  };
  auto noTime = score(tsNoTime);
  auto inTime = score(ts3_4);
  const auto add = [&](tLibScore* aScore) {
    list.Add(list.CreateScoreRef());
    list.Items(list.Count() - 1)->SetScore(aScore);
  };
  add(nullptr);
  add(noTime.get());
  // A null score leaves the first reference unresolved, and the answer stays ertRhythmAlways.
  EXPECT_EQ(setup->GetHasRhythm(), ertRhythmAlways);  // the first resolves to no score
  list.Delete(0);
  tWarnCatcher warnings;
  // With a score without time signature first, the result is ertNoRhythm, reported with the
  // warning checked next.
  EXPECT_EQ(setup->GetHasRhythm(), ertNoRhythm);
  EXPECT_TRUE(warnings.Contains("tRhythmExSetup.GetHasRhythm: result:1 not ertRhythmAlways"));
  add(inTime.get());
  add(nullptr);  // an unresolved reference after the first is skipped
  // A 3/4 score next to the unmetered one gives rhythm only sometimes; the null reference at the
  // end is skipped.
  EXPECT_EQ(setup->GetHasRhythm(), ertRhythmSomeTimes);
}

TEST(RhythmGeneration, PatternsTimeSignaturesAndDefaults)
{
  auto setup = tRhythmExSetup::Create(excRhythmRead);
  EXPECT_EQ(setup->NoteTypesInUse(), tNoteTypeSet{ntNormal});
  EXPECT_EQ(setup->MaxBars(), 50);
  // Pattern 7 is eighth, quarter, eighth; pattern 4 is four sixteenths; pattern 8 has no entry.
  EXPECT_EQ(tRhythmGenerateExSetup::GetRhythmPattern(7), (tNoteValueArray{nvEighth, nvQuarter, nvEighth}));
  EXPECT_EQ(tRhythmGenerateExSetup::GetRhythmPattern(4), tNoteValueArray(4, nv16th));
  EXPECT_TRUE(tRhythmGenerateExSetup::GetRhythmPattern(8).empty());
  // 0x81 selects patterns 0 and 7, whose values are eighths and quarters. The empty selection
  // reports a whole note as the smallest value.
  EXPECT_EQ(GetPatternsNoteValues(0x81), (tNoteValueSet{nvEighth, nvQuarter}));
  EXPECT_EQ(GetPatternsSmallestNoteValue(0x81), nvEighth);
  EXPECT_EQ(GetPatternsSmallestNoteValue(0), nvWhole);

  // Pattern 16 is outside the pattern bits and is ignored, while 12 is accepted.
  setup->SetSelectedPattern(16, true);
  EXPECT_EQ(setup->NvSpecialPatterns(), 0);
  EXPECT_FALSE(setup->GetSelectedPattern(16));
  setup->SetSelectedPattern(12, true);
  EXPECT_TRUE(setup->GetSelectedPattern(12));

  const struct
  {
    tTimeSignatureIndexSet Set;
    tTimeSignatureIndex Expected;
  } cases[] = {{{ts6_8, ts3_4}, ts3_4}, {{tsNoTime}, tsNotSet}, {{}, tsNotSet}, {{ts3_1, tsNoTime}, ts3_1}};
  for (const auto& c : cases) {
    setup->SetTimeSignatures(c.Set);
    EXPECT_EQ(setup->GetTimeSignature(), c.Expected);
  }
  setup->SetTimeSignatures({ts3_4, ts4_4});
  // Setting one signature replaces the whole set.
  setup->SetTimeSignature(ts6_8);
  EXPECT_EQ(setup->TimeSignatures(), tTimeSignatureIndexSet{ts6_8});

  // Stored note-value bytes are bits over the stored value codes; code 0 reads as a whole note.
  EXPECT_EQ(tRhythmGenerateExSetup::NoteValuesToFile({nv32nd, nvWhole}), 0x42);
  EXPECT_EQ(tRhythmGenerateExSetup::NoteValuesFromFile(0x01), tNoteValueSet{nvWhole});
}

TEST(RhythmSetup, TitleNamesValuesRestsAndTies)
{
  // Gives the string ids the auto title uses fixed texts, so the assertions can look for them.
  tProgStrLines lines{{4450, "%s, one bar"}, {4455, "quarter"}, {4460, "%s notes"},
                      {4465, "R+T"},         {4466, "R"},       {4467, "T"}};
  auto setup = tRhythmExSetup::Create(excRhythmImit);
  setup->SetTimeSignatures({ts4_4});
  setup->SetSelectedNoteValues(ntNormal, {nvQuarter});
  setup->SetSelectedRestValues(ntNormal, {nvQuarter});
  const QString title = setup->GetAutoTitle();
  // The suffix names what the setup allows: rests only "R", rests and ties "R+T", ties only "T".
  EXPECT_TRUE(title.endsWith(" - R")) << title.toStdString();
  EXPECT_TRUE(title.contains("quarter notes")) << title.toStdString();
  setup->SetTies(true);
  EXPECT_TRUE(setup->GetAutoTitle().endsWith(" - R+T"));
  setup->SetSelectedRestValues(ntNormal, {});
  EXPECT_TRUE(setup->GetAutoTitle().endsWith(" - T"));
}

}  // namespace
