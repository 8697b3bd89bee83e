/*
 * Checks the melody exercise setup's binary records and its setting rules. A sample setup with a
 * value in every field is saved at three lesson versions and compared byte for byte with golden
 * records. Each golden is built from hex fragments plus the permission blocks the setup writes
 * itself, and is then loaded back. Other tests patch single bytes of a saved record to check
 * refused values and the tone-limit bytes. The rest check the setters' clamping, which settings
 * are offered, the auto titles and copying between melody exercises. Each test makes its own
 * setups through tMelodyExSetup::Create, so no state is shared between tests.
 */
#include "setup/uExSetup.h"
#include "setup/uExSetup_Base64.h"

#include "foundation/uOSDialogs.h"
#include "library/uLessonScoreRefs.h"
#include "support/kvProgStrLines.h"
#include "support/kvStreamBytes.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "theory/uNote_ChordDef.h"
#include "theory/uToneLibrary_Definitions.h"

#include <gtest/gtest.h>

namespace {

using enum tExerciseID;
using enum tLessonVersion;
using enum tMelodySource;
using enum tNoteValue;
using enum tNoteType;
using enum tTimeSignatureIndex;
using enum tExSetupSettingID;
using enum tFirstLastToneLimits;
using enum tMelodyGeneratedTypeFileV6;
using enum tControlledSetting;

// Returns the setup's own section as SaveToStream writes it at aVersion, gathered through the
// Bytes helper; the lambda passes SaveToStream's result on.
QByteArray Section(tExSetupBase& aSetup, tLessonVersion aVersion)
{
  return Bytes([&](QIODevice& s) { return aSetup.SaveToStream(s, aVersion); });
}

// Hex text with a space between bytes, so a failed comparison of two records prints readable byte
// lists instead of raw binary.
QString HexOf(const QByteArray& aBytes)
{
  return QString::fromLatin1(aBytes.toHex(' '));
}

// The permission blocks are pinned by the permission tests; here they are spliced in as written.
QByteArray PermissionsV7(const tExSetupBase& aSetup)
{
  return Bytes([&](QIODevice& s) { return aSetup.Permissions().AsFileV7().Write(s); });
}

// The version-6 form of the same block, spliced into the v6 record that the first test builds by
// hand.
QByteArray PermissionsV6(const tExSetupBase& aSetup)
{
  return Bytes([&](QIODevice& s) { return aSetup.Permissions().AsV6file().Write(s); });
}

QByteArray Le16(uint16_t aValue)
{
  QByteArray b;
  // Low byte first: 0x1234 gives the bytes 34 12, which is how the V7.1 addition word is placed in
  // the goldens.
  b.append(char(aValue & 0xFF)).append(char(aValue >> 8));
  return b;
}

tChordDefinitionBase Scale(std::initializer_list<tBasicNote> aTones)
{
  // Only the tones are set; every other field of the definition keeps its default.
  tChordDefinitionBase scale;
  scale.Tones = aTones;
  return scale;
}

// A melody-imitation setup with a value in every field of the records.
std::unique_ptr<tMelodyExSetup> Sample()
{
  auto setup = tMelodyExSetup::Create(excMelodyImit);
  setup->SetPlayTonicType(tTonicType::tncCadence);
  setup->SetMidiInstEvalVoice(20);
  setup->SetExpandScale(true);
  setup->SetSwing8th(true);
  setup->SetImitShowStaffBefore(true);
  setup->SetFirstIsSample(true);
  setup->SetMelodySource(msGeneratedPitchRhythm);
  setup->SetRootNKey(tRootNKeyFileV7::rnkSpecificKey);
  setup->SetKeySignatureCycle(tKeySignCycleFileV6::ksCyclicCW);
  setup->SetToneRangeOption(tToneRangeOption::trAlto);
  setup->SetTonesCount(7);
  setup->SetBarCount(3);
  setup->SetMaxAmbitus(5);
  setup->SetMaxInterval(4);
  setup->SetGeneratedPitchType(mgtCustomScale);
  setup->SetPredefinedScaleID(3);
  setup->SetPredefinedProgressionID(8);
  setup->SetCustomScaleMode(tScaleMode::roDorian);
  setup->SetFirstLastToneLimits(fltFirstTone135);
  setup->SetTimeSignatures({ts3_4, ts6_8});
  setup->SetSelectedNoteValues(ntNormal, {nvQuarter, nvHalf});
  setup->SetSelectedNoteValues(ntDotted, {nvQuarter});
  setup->SetSelectedNoteValues(ntTriplet, {nvEighth});
  setup->SetSelectedRestValues(ntNormal, {nvQuarter});
  setup->SetSelectedPattern(0, true);
  setup->SetSelectedPattern(4, true);
  // These three tones are what cCustomTones encodes: the byte 03, then one four-byte group per
  // tone starting with that tone's three values.
  setup->SetCustomScale(Scale({{0, 0, 0}, {2, 0, 0}, {3, 1, 0}}));
  return setup;
}

// The V7 record from the tonic type on, up to the option word: cadence (2), fixed tempo (1),
// tempo 100, evaluation 0; then (after the two instrument bytes) the option word: expand 8,
// swung eighths 0x10, play tonic 0x40, new key 0x80, bits 8-10, staff before 0x800, first is
// sample 0x1000.
const char* const cHeadV7 = "02 01 64 00 00";
const char* const cOptionsV7 = "FF D8 1F";
// From the melody source: pitch and rhythm (3), specific key (1), keys -1..1, cycle 1, root
// selection 0, alto range (6) 53..72, 7 tones, 3 bars, interval 4, ambitus 5, custom scale (2),
// scale 3, progression 8, Dorian (1), first tone 21, last tone free, 3/4 and 6/8, note values
// {quarter, half} {quarter} {eighth}, rests {quarter} {} {}, patterns 0 and 4.
const char* const cTailV7 = "03 01 C0 01 01 00 06 35 48 07 03 04 05 02 03 08 01 15 FF 48 00 30 10 08 10 00 00 11 00";
// Shared by the lv71 and lv72 goldens, which place it right after the V7.1 addition word.
const char* const cCustomTones = "03  00 00 00 00  02 00 00 00  03 01 00 00";

// ---------------------------------------------------------------------------------------------

TEST(MelodySetup, SectionsMatchTheirLayouts)
{
  // golden72 and golden71 differ in a single byte, the one between the head and the option word:
  // 14 (20, the evaluated voice's program set in Sample) at lv72 and FF at lv71.
  auto setup = Sample();
  const QByteArray perm7 = PermissionsV7(*setup);
  const QByteArray add = Le16(setup->Permissions().AsFileV71Add());
  // Four zero bytes that end each of the three golden sections.
  const QByteArray list = Hex("00 00 00 00");
  const QByteArray golden72 = Hex("4B 00 00 00") + perm7 + Hex(cHeadV7) + Hex("14") + Hex(cOptionsV7) + Hex(cTailV7) +
                              add + Hex(cCustomTones) + list;
  const QByteArray golden71 = Hex("4B 00 00 00") + perm7 + Hex(cHeadV7) + Hex("FF") + Hex(cOptionsV7) + Hex(cTailV7) +
                              add + Hex(cCustomTones) + list;
  QByteArray scaleItem = Hex("00 00 02 00  02 00 00 00  03 01 00 00");  // tone 0 carries Dorian + 1
  // Nine empty four-byte slots follow the three filled ones and then the byte 03, so the item is
  // 12 + 36 + 1 = 49 bytes.
  scaleItem += QByteArray(9 * 4, '\0') + Hex("03");
  const QByteArray v6Record =
      Hex("07 04 05 03  00 00 00 00 00 01 01 01 00 00 00 00 00  01 00 00  30 00 00 00 00 00  48 00") +
      Hex("01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00") + Hex("21 01 03 01 08 00 00 00") + PermissionsV6(*setup) +
      Hex("64 00  01 02 01 06 35 48") + scaleItem + Hex("D2 0F 00 00");
  // The fragments come to 28 + 16 + 8 + 8 + 49 + 4 = 113 bytes, so this holds only while the V6
  // permission block is 17 bytes long; a change there fails here rather than as a long byte diff.
  ASSERT_EQ(v6Record.size(), 130);
  const QByteArray golden63 = Hex("86 00 00 00") + v6Record + list;

  // Each version must write exactly its golden, including the leading four-byte size field.
  EXPECT_EQ(HexOf(Section(*setup, lv72)), HexOf(golden72));
  EXPECT_EQ(HexOf(Section(*setup, lv71)), HexOf(golden71));
  EXPECT_EQ(HexOf(Section(*setup, lv63)), HexOf(golden63));

  const struct
  {
    tLessonVersion Version;
    QByteArray Golden;
  } cases[] = {{lv72, golden72}, {lv71, golden71}, {lv63, golden63}};
  // Reading back must consume the whole golden and raise no warning; the fields checked are ones
  // that every one of the three versions stores.
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Version));
    auto back = tMelodyExSetup::Create(excMelodyImit);
    tReader r(c.Golden);
    tWarnCatcher warnings;
    // AtEnd afterwards shows that the loader also read the trailing four zero bytes and nothing
    // more.
    ASSERT_TRUE(back->LoadFromStream(r.Buffer, c.Version));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join('\n').toStdString();
    EXPECT_EQ(back->MelodySource(), msGeneratedPitchRhythm);
    EXPECT_EQ(back->RootNKey(), tRootNKeyFileV7::rnkSpecificKey);
    EXPECT_EQ(back->CustomScaleMode(), tScaleMode::roDorian);
    EXPECT_TRUE(back->CustomScale().IsEqual(setup->CustomScale()));
    EXPECT_EQ(back->ToneRangeOption(), tToneRangeOption::trAlto);
    EXPECT_EQ(back->MaxInterval(), 4);
    EXPECT_EQ(back->MaxAmbitus(), 5);
    EXPECT_EQ(back->PredefinedProgressionID(), 8);
    EXPECT_EQ(back->PlayTonicType(), tTonicType::tncCadence);
    EXPECT_TRUE(back->ExpandScale());
    // Only lv72 carries the evaluated voice's program.
    EXPECT_EQ(back->MidiInstEvalVoice(), c.Version == lv72 ? 20 : -1);
    // Only the newest version carries every field, so only there is the whole setup compared.
    if (c.Version == lv72) {
      EXPECT_TRUE(back->IsEqual(*setup));
    }
  }
}

TEST(MelodySetup, RefusedRecordsNameTheirFault)
{
  // The dictation setup's unaltered lv72 section is the base that each case patches.
  auto setup = tMelodyExSetup::Create(excMelodyDict);
  const QByteArray good = Section(*setup, lv72);
  const int r = 4;  // the record starts after the size field
  // Each case gives offset and value pairs to write into a copy of the record, the exact text the
  // refusal must carry, and the version to load with.
  const struct
  {
    std::vector<std::pair<int, uint8_t>> Bytes;
    const char* Message;
    tLessonVersion Version;
  } cases[] = {
      {{{r + 18, 7}}, "Melody: Unsupported value of TonicType", lv72},
      {{{r + 19, 2}}, "Melody: Unsupported value of TempoSource", lv72},
      {{{r + 27, 4}}, "Melody: Unsupported value of MelodySource", lv72},
      {{{r + 28, 5}}, "Melody: Unsupported value of RootNKey", lv72},
      {{{r + 31, 3}}, "Melody: Unsupported value of KeySignCycle", lv72},
      {{{r + 32, 1}}, "Melody: Unsupported value of ChordRootSelection", lv72},
      {{{r + 40, 3}}, "Melody: Unsupported value of Generated Type", lv72},
      {{{r + 22, 1}}, "Melody: Unsupported value of Evaluation setting", lv72},
      {{{r + 23, 0xFE}}, "Melody: Unsupported value of Instrument setting for Evaluated voice", lv72},
      {{{r + 23, 5}}, "Melody: Unsupported value of Instrument setting for Evaluated voice", lv71},
      {{{r + 24, 0}}, "Melody: Unsupported value of Instrument setting for Accompaniment voice(s)", lv72},
      {{{r + 26, 0x03}}, "Melody: Unsupported Option", lv72},               // bit 10 missing
      {{{r + 26, 0x27}}, "Melody: Unsupported Option", lv72},               // bit 13
      {{{r + 48, 0x02}}, "Melody: Unsupported Note value", lv72},           // 32nd notes
      {{{r + 49, 0x04}}, "Melody: Unsupported Note value", lv72},           // dotted 16ths
      {{{r + 54, 0x20}}, "Melody: Unsupported setting in Patterns", lv72},  // pattern 5
      {{{r + 46, 0x04}}, "Melody: Unsupported Time Signature", lv72},       // 2/4
      {{{r + 44, 1}, {r + 45, 21}}, "Melody: Unsupported combination of start/end tone", lv72},
      {{{r + 44, 255}, {r + 45, 255}}, "Melody: Unsupported setting of end tone", lv72},
      {{{r + 44, 3}, {r + 45, 255}}, "Melody: Unsupported setting of end tone", lv72},
      {{{r + 58, 14}}, "Melody: Unsupported number of custom scale tones", lv72},
  };
  for (const auto& c : cases) {
    QByteArray bytes = good;
    for (const auto& [offset, value] : c.Bytes)
      bytes[offset] = char(value);
    if (c.Version == lv71)
      bytes[r + 23] = char(c.Bytes.front().second);
    auto target = tMelodyExSetup::Create(excMelodyDict);
    // A value unlike the record's, so any field taken over before the throw would show in the
    // check at the end of the loop.
    target->SetTonesCount(9);
    tReader reader(bytes);
    try {
      target->LoadFromStream(reader.Buffer, c.Version);
      // Reached only when loading returned without throwing, which fails the case.
      ADD_FAILURE() << c.Message;
    } catch (const eUnsupportedFeature& e) {
      // The text must match exactly, so each case also pins which check refused the record.
      EXPECT_STREQ(e.what(), c.Message);
    }
    EXPECT_EQ(target->TonesCount(), 9);  // nothing was taken over
  }
  // The base64 reader turns a refused record into the defaults.
  auto target = tMelodyExSetup::Create(excMelodyDict);
  QByteArray bytes = good;
  // The same 2/4 time signature byte that the cases above refuse.
  bytes[r + 46] = 0x04;
  bytes += Hex("0F 00");
  target->SetTonesCount(9);
  tReader encoded(bytes);
  EXPECT_FALSE(target->SetAsBase64(lv72, ExSetupBase64Encode(encoded.Buffer)));
  // 5 is a new dictation setup's tone count, replacing the 9 set before, so the refusal reset the
  // setup instead of leaving it as it was.
  EXPECT_EQ(target->TonesCount(), 5);
}

TEST(MelodySetup, ToneLimitBytes)
{
  const struct
  {
    uint8_t First, Last;
    tFirstLastToneLimits Expected;
  } cases[] = {
      {1, 255, fltFirstToneRoot}, {21, 255, fltFirstTone135}, {255, 1, fltLastToneRoot}, {255, 21, fltLastTone135}};
  // Only the two tone-limit bytes are changed; 255 marks that end as free, as the 15 FF (first
  // tone 21, last free) in cTailV7 shows.
  auto setup = tMelodyExSetup::Create(excMelodyRead);
  for (const auto& c : cases) {
    QByteArray bytes = Section(*setup, lv72);
    bytes[4 + 44] = char(c.First);
    bytes[4 + 45] = char(c.Last);
    auto back = tMelodyExSetup::Create(excMelodyRead);
    tReader r(bytes);
    ASSERT_TRUE(back->LoadFromStream(r.Buffer, lv72));
    EXPECT_EQ(back->FirstLastToneLimits(), c.Expected);
    // Saving again must give back the patched bytes, so each limit maps to one byte pair and back.
    EXPECT_EQ(Section(*back, lv72), bytes);
  }
}

TEST(MelodySetup, VersionSixKeepsWhatItCanHold)
{
  // Sets values that version 6 cannot store as they are, then reads them back from an lv61
  // section.
  auto setup = tMelodyExSetup::Create(excMelodyDict);
  setup->SetMelodySource(msGeneratedRhythm);
  setup->SetFirstLastToneLimits(fltFirstToneRoot);
  setup->SetExpandScale(false);
  setup->SetCustomScale(Scale({{2, 0, 0}, {4, 0, 0}}));
  setup->SetCustomScaleMode(tScaleMode::roLocrian);
  auto back = tMelodyExSetup::Create(excMelodyDict);
  tReader r(Section(*setup, lv61));
  ASSERT_TRUE(back->LoadFromStream(r.Buffer, lv61));
  // A rhythm-only source isn't kept at lv61; it comes back as generated pitches, and the root
  // first tone comes back as fltLastTone135.
  EXPECT_EQ(back->MelodySource(), msGeneratedPitch);
  EXPECT_EQ(back->FirstLastToneLimits(), fltLastTone135);
  EXPECT_FALSE(back->ExpandScale());
  EXPECT_EQ(back->CustomScaleMode(), tScaleMode::roLocrian);
  EXPECT_TRUE(back->CustomScale().IsEqual(setup->CustomScale()));

  // Without the mode byte the first tone's pitch class tells the mode (D: Dorian).
  QByteArray bytes = Section(*setup, lv61);
  // Offset 79 of the record is the mode byte; with it zeroed, the reader takes the mode from the
  // first tone, which is 2 here.
  bytes[4 + 79] = 0;
  tReader r2(bytes);
  ASSERT_TRUE(back->LoadFromStream(r2.Buffer, lv61));
  EXPECT_EQ(back->CustomScaleMode(), tScaleMode::roDorian);
  // An unknown key mode is reported and read as random keys.
  bytes[4 + 73] = 7;
  tReader r3(bytes);
  tWarnCatcher warnings;
  // An unknown key mode is no refusal: loading still succeeds and only warns.
  ASSERT_TRUE(back->LoadFromStream(r3.Buffer, lv61));
  EXPECT_EQ(back->RootNKey(), tRootNKeyFileV7::rnkRandom);
  EXPECT_TRUE(warnings.Contains("tMelodyExSetup.SetAsMelodyV6file: unsupported _RootNkey:7"));
}

TEST(MelodySetup, IntervalAndAmbitusKeepEachOtherInLine)
{
  const struct
  {
    int Interval, Ambitus;
    bool SetAmbitus;
    int Value;
    int ExpectInterval, ExpectAmbitus;
  } cases[] = {{4, 3, true, 2, 2, 2},  {3, 3, true, 0, 3, 0},  {2, 3, false, 0, 0, 0},
               {2, 3, false, 5, 5, 5}, {2, 0, false, 6, 6, 0}, {2, 5, false, 3, 3, 5}};
  // Cases trace both directions: lowering the ambitus from 3 to 2 pulls an interval of 4 down to
  // 2; raising the interval from 2 to 5 raises the ambitus to 5; an ambitus of 0 stays 0 when the
  // interval moves to 6; an interval of 0 sets the ambitus to 0, while an ambitus of 0 leaves an
  // interval of 3.
  for (const auto& c : cases) {
    auto setup = tMelodyExSetup::Create(excMelodyDict);
    // Starting from ambitus 0 lets the first SetMaxInterval take the case's interval unchanged,
    // since an ambitus of 0 doesn't limit it.
    setup->SetMaxAmbitus(0);
    setup->SetMaxInterval(c.Interval);
    setup->SetMaxAmbitus(c.Ambitus);
    if (c.SetAmbitus)
      setup->SetMaxAmbitus(c.Value);
    else
      setup->SetMaxInterval(c.Value);
    EXPECT_EQ(setup->MaxInterval(), c.ExpectInterval) << c.Value;
    EXPECT_EQ(setup->MaxAmbitus(), c.ExpectAmbitus) << c.Value;
  }
}

TEST(MelodySetup, SettingVocabulary)
{
  auto setup = tMelodyExSetup::Create(excMelodyImit);
  // The generic integer setters clamp: 80 tones become 50, 0 bars become 1 and a tempo of 5000
  // becomes 500.
  setup->SetSettingInteger(ecsTones, 80);
  EXPECT_EQ(setup->TonesCount(), 50);
  setup->SetSettingInteger(ecsBars, 0);
  EXPECT_EQ(setup->BarCount(), 1);
  // Setting the ambitus to 2 also caps the largest interval at 2, as the ambitus setter does.
  setup->SetSettingInteger(ecsAmbit, 2);
  EXPECT_EQ(setup->GetSettingInteger(ecsLargestInterval), 2);
  setup->SetSettingInteger(ecsTempo, 5000);
  EXPECT_EQ(setup->TempoFixed(), 500);
  // Choosing the score library as material also switches the tempo source to the library.
  setup->SetSettingInteger(ecsGRPMusicalMaterial, Ord(msScoreLibrary));
  EXPECT_EQ(setup->TempoSource(), tTempoSourceFileV7::tsScoreLib);
  EXPECT_TRUE(setup->GetIsSettingSupported(ecsLibraryDefinedKey));
  EXPECT_FALSE(setup->GetIsSettingSupported(ecsPitchRange));  // no transposition

  // Generated pitches: interval, ambitus and end tones need two tones or more.
  setup->SetMelodySource(msGeneratedPitch);
  setup->SetTonesCount(1);
  EXPECT_FALSE(setup->GetIsSettingSupported(ecsLargestInterval));
  EXPECT_FALSE(setup->GetIsSettingSupported(ecsFirstLastTone));
  setup->SetTonesCount(2);
  EXPECT_TRUE(setup->GetIsSettingSupported(ecsAmbit) && setup->GetIsSettingSupported(ecsFirstLastTone));
  EXPECT_TRUE(setup->GetIsSettingSupported(ecsPitchRange));

  // Without rhythm there is no metronome and no count-in, and answers may end automatically.
  const tExPermissions& p = setup->Permissions();
  EXPECT_EQ(setup->GetHasRhythm(), tExSetupRhythmType::ertNoRhythm);
  EXPECT_FALSE(p.GetAvailable(lsMetronome) || p.GetAvailable(lsPlayCountIn));
  // Auto answer is offered exactly when the default constants don't force it off.
  EXPECT_TRUE(p.GetAvailable(lsAutoAnswer) == !p.ForcedOffDefaultSet().Contains(lsAutoAnswer));
  // p refers to the setup's own permissions, so the switch to rhythm shows through it without
  // fetching it again.
  setup->SetMelodySource(msGeneratedPitchRhythm);
  EXPECT_TRUE(p.GetAvailable(lsMetronome) && p.GetAvailable(lsPlayCountIn));
  EXPECT_FALSE(p.GetAvailable(lsAutoAnswer));
}

TEST(MelodySetup, KeysAndLastTonesOfScales)
{
  const struct
  {
    tMelodyGeneratedTypeFileV6 Type;
    int Scale;
    bool Expected;
  } cases[] = {{mgtScale, 10, false}, {mgtScale, 9, false}, {mgtScale, 8, true}, {mgtCustomScale, 10, true}};
  auto setup = tMelodyExSetup::Create(excMelodyDict);
  for (const auto& c : cases) {
    setup->SetGeneratedPitchType(c.Type);
    setup->SetPredefinedScaleID(c.Scale);
    EXPECT_EQ(setup->GetIsKeyPossible(), c.Expected) << c.Scale;
    EXPECT_EQ(setup->CanChooseLastTone(), c.Expected) << c.Scale;
  }
  // A predefined mode plays its tonic in that mode; a custom scale in its own mode.
  setup->SetGeneratedPitchType(mgtScale);
  setup->SetPredefinedScaleID(1);
  EXPECT_EQ(setup->GetPlayTonicScaleMode(), tScaleMode::roDorian);
  // The tonic is played with as many tones as the predefined scale in use.
  EXPECT_EQ(setup->GetPlayTonicScaleTones().TonesCount(), gPredefinedTones().Scales[1].UsedCount());
  setup->SetGeneratedPitchType(mgtCustomScale);
  setup->SetCustomScaleMode(tScaleMode::roLydian);
  EXPECT_EQ(setup->GetPlayTonicScaleMode(), tScaleMode::roLydian);
}

TEST(MelodySetup, TextsAndTheDefaultSetup)
{
  // Texts for the string ids the titles below are formatted from; '%d tones of %s' yields '5 tones
  // of' followed by the scale name.
  tProgStrLines lines{
      {938, "%.1f"}, {4480, "%d scores"}, {4482, "%d tones of %s"}, {4484, "%d bars of %s"}, {1923, "custom"}};
  auto setup = tMelodyExSetup::Create(excMelodyRead);
  EXPECT_EQ(setup->ToneDefinitionType(), tToneDefinitionType::tdtScale);
  // 1.2 is the note duration at the default tempo, formatted with '%.1f' to one decimal place.
  EXPECT_EQ(setup->GetNoteDurationAtTempoStr(), "1.2");
  EXPECT_EQ(setup->GetAutoTitle(), "5 tones of " + gPredefinedTones().Scales[0].NamePlainText());
  setup->SetGeneratedPitchType(mgtCustomScale);
  setup->SetMelodySource(msGeneratedPitchRhythm);
  // With rhythm the title counts bars, and with a custom scale it names the scale 'custom'.
  EXPECT_EQ(setup->GetAutoTitle(), "2 bars of custom");
  setup->SetMelodySource(msScoreLibrary);
  // A new setup's score library title reads 0 scores.
  EXPECT_EQ(setup->GetAutoTitle(), "0 scores");
  EXPECT_EQ(setup->CustomScale().TonesCount(), 7);
  EXPECT_EQ(setup->ToneRangeCustomLo(), 53);
  EXPECT_EQ(setup->ToneRangeCustomHi(), 72);
}

TEST(MelodySetup, CopyCarriesTheFirstToneHelpAcross)
{
  auto read = tMelodyExSetup::Create(excMelodyRead);  // offers playing the first tone
  read->Permissions().SetEnabled(lsPlayFirstTone, false);
  read->Permissions().SetChecked(lsPlayFirstTone, true);
  auto dict = tMelodyExSetup::Create(excMelodyDict);  // offers showing it
  tWarnCatcher warnings;
  // Assign carries the reading setup's forced, checked first-tone help across to show-first-tone
  // in dictation, and the next Assign carries it back to play-first-tone in imitation, without any
  // warning.
  dict->Assign(*read);
  EXPECT_FALSE(dict->Permissions().GetEnabled(lsShowFirstTone));
  EXPECT_TRUE(dict->Permissions().CheckedSet().Contains(lsShowFirstTone));
  auto imit = tMelodyExSetup::Create(excMelodyImit);
  imit->Assign(*dict);
  EXPECT_FALSE(imit->Permissions().GetEnabled(lsPlayFirstTone));
  EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join('\n').toStdString();
}

}  // namespace
