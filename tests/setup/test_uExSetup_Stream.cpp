/*
 * Pins the chord-family setup's stream sections byte for byte and checks how they load. It covers
 * golden lv72, lv71 and lv63 sections written by hand, and the permission words with their V71
 * additions. It changes one byte per stored field and checks the exception text each must raise.
 * It also checks loads that fail without changing the setup, and round trips through sections and
 * Base64 text for every chord exercise. Finally it covers what lv63, lv70 and lv71 can and cannot
 * hold. Offsets into the golden bytes count from the start of the section: four bytes of size,
 * then six of ids, then the record.
 */
#include "setup/uExSetup.h"

#include "foundation/uOSDialogs.h"
#include "support/kvStreamBytes.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "theory/uToneLibrary.h"

#include <gtest/gtest.h>

namespace {

using enum tExerciseID;
using enum tLessonVersion;
using enum tControlledSetting;

QByteArray Section(tExSetupBase& aSetup, tLessonVersion aVersion)
{
  return Bytes([&](QIODevice& s) { return aSetup.SaveToStream(s, aVersion); });
}

std::unique_ptr<tChordExSetup> Load(tExerciseID aExercise, const QByteArray& aBytes, tLessonVersion aVersion)
{
  // Expects success and full consumption without stopping the test, and returns the setup even
  // when either expectation failed.
  auto setup = tChordExSetup::Create(aExercise);
  tReader r(aBytes);
  EXPECT_TRUE(setup->LoadFromStream(r.Buffer, aVersion));
  EXPECT_TRUE(r.AtEnd());
  return setup;
}

// The message of the exception a load of aBytes raises ("" when it loads).
std::string LoadError(const QByteArray& aBytes, tLessonVersion aVersion = lv72)
{
  auto setup = tChordExSetup::Create(excChordId);
  tReader r(aBytes);
  // Returns "" both when the load succeeds and when it returns false without throwing.
  try {
    setup->LoadFromStream(r.Buffer, aVersion);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// The section of a fresh chord-identification setup, written by hand from the record layouts.
//   permissions: enabled and checked words are every mapped V6 bit except 15 (tone names,
//   forced off), plus 0xF0480100: 0xFFFF7BFF.
const char* const cPermissionsV7 = "FF 7B FF FF  FF 7B FF FF  FF 01 01 00 04 0A 00 00 00 02";
const char* const cChordFieldsV7 = "06 00 00 00  C0 01  00 03 01 00 02  01 35 48  00 00 00";  // play methods .. tempo
const char* const cPermissionsV6 = "FF 7B FF FF  FF 7B FF FF  01 01 00 04 0A 00 00 00 02";

QByteArray ChordIdLv72()
{
  // size 47, two ids (0, 1), the 39-byte record with option word 0xF840 (override follows, new
  // key each question), chord byte 0, reserved 0, then programs 0 and none.
  return Hex("2F 00 00 00  02 00 00 00 01 00") + Hex(cPermissionsV7) + Hex(cChordFieldsV7) + Hex("40 F8 00 00  00 FF");
}

QByteArray ChordIdLv63()
{
  // The lv63 section carries a 28-byte V6 record, then the 17-byte V6 permission block, then four
  // trailing bytes.
  return Hex("37 00 00 00  02 00 00 00 01 00") +
         Hex("06 00 00 00  00 00 00 00 00 01 01 01 00 00 00 00 00  00 00 03 10 00 02 01 35 48 00 00") +
         Hex(cPermissionsV6) + Hex("00 00 00 00");
}

// ---------------------------------------------------------------------------------------------
// Golden bytes

TEST(ExSetupStream, ChordSectionsMatchTheirLayouts)
{
  auto setup = tChordExSetup::Create(excChordId);
  setup->SetMidiInstEvalVoice(0);
  EXPECT_EQ(Section(*setup, lv72).toHex(' ').toStdString(), ChordIdLv72().toHex(' ').toStdString());
  // lv71 has no instrument override: bit 6 of the option word is clear and no word follows.
  QByteArray golden71 = ChordIdLv72().left(4 + 6 + 39);
  golden71[0] = char(45);
  golden71[4 + 6 + 35] = char(0x00);
  EXPECT_EQ(Section(*setup, tLessonVersion::lv71).toHex(' ').toStdString(), golden71.toHex(' ').toStdString());
  EXPECT_EQ(Section(*setup, lv63).toHex(' ').toStdString(), ChordIdLv63().toHex(' ').toStdString());
}

TEST(ExSetupStream, GoldenSectionsLoad)
{
  const auto lv72Setup = Load(excChordId, ChordIdLv72(), lv72);
  // The accompaniment program was written as none and reads back as -1.
  EXPECT_EQ(lv72Setup->MidiInstEvalVoice(), 0);
  EXPECT_EQ(lv72Setup->MidiInstAccompVoice(), -1);
  EXPECT_EQ(lv72Setup->LoadedLessonVersion(), lv72);
  auto fresh = tChordExSetup::Create(excChordId);
  fresh->SetMidiInstEvalVoice(0);
  // A loaded lv72 setup equals a fresh one, once the fresh one has program 0 too.
  EXPECT_TRUE(lv72Setup->IsEqual(*fresh));

  const auto lv63Setup = Load(excChordId, ChordIdLv63(), lv63);
  // The lv63 section restores the ids, the defaults for keys and range top, and the root-selection
  // and tonic values written into it.
  EXPECT_EQ(lv63Setup->CheckedIDlist().Values(), (std::vector<int>{0, 1}));
  EXPECT_EQ(lv63Setup->StoredChordRootSelection(), tChordRootOptions::crDiatonicInterval);
  EXPECT_EQ(lv63Setup->KeySignatures(), fresh->KeySignatures());
  EXPECT_EQ(lv63Setup->ToneRangeCustomHi(), 72);
  EXPECT_EQ(lv63Setup->PlayTonicType(), tTonicType::tncRootTones);
  // V6 records without a tone naming of "user's choice" force the stored naming.
  EXPECT_FALSE(lv63Setup->Permissions().GetEnabled(lsToneNaming));
}

TEST(ExSetupStream, PermissionWordsAndAdditions)
{
  // The empty set already yields 0xF0480100. The four settings add only bits 14, 20 and 27 on top,
  // and V6 bit 15 reads back as three settings at once.
  EXPECT_EQ(ControlledSettingsToV6({}), 0xF0480100u);
  EXPECT_EQ(ControlledSettingsToV6({lsSolfege, lsMetronome, lsNoteArticulation, lsClap}),
            0xF0480100u | (1u << 14) | (1u << 20) | (1u << 27));
  EXPECT_EQ(ControlledSettingsFromV6(1u << 15),
            (tControlledSettings{lsInstToneNames, lsClap, lsPlayQuestionWithMetro}));

  auto setup = tExSetupBase::CreateType(excMelodyImit);
  tExPermissions& p = setup->Permissions();
  p.SetCountInBars(3);
  p.SetCountInPosition(tCountInPositionFileV71::cipEachQuestion);
  p.SetEnabled(lsPlayQuestionWithMetro, false);
  p.SetEnabled(lsVoiceSoloing, true);
  p.SetChecked(lsInstToneLadder, false);
  p.SetAutoNewQuestionType(tAutoNewQuestionType::anqIfAboveThreshold);
  p.SetEnabled(lsShowEvalEachQuestion, false);
  const uint16_t word = p.AsFileV71Add();
  // Count-in bars and position fill the low bits, and each other change above sets one flag bit.
  EXPECT_EQ(word, 0x3 | (2 << 4) | (1 << 6) | (1 << 8) | (1 << 10) | (1 << 11) | (1 << 12));
  EXPECT_EQ(p.AsFileV71AddChord(), 0x1 | 0x2);

  auto other = tExSetupBase::CreateType(excMelodyImit);
  other->Permissions().SetAsFileV71Add(word);
  // Bit 11 is left out of the comparison; every other bit survives a write and a read.
  EXPECT_EQ(other->Permissions().AsFileV71Add() & ~(1u << 11), word & ~(1u << 11));
  EXPECT_TRUE(other->Permissions().CheckedSet().Contains(lsAutoNewQuestionThreshold));
  try {
    // An unknown bit refuses the whole word with the named text, as does the chord additions value
    // 8.
    other->Permissions().SetAsFileV71Add(0x4000);
    ADD_FAILURE();
  } catch (const eUnsupportedFeature& e) {
    EXPECT_STREQ(e.what(), "PermissionsV71: Unsupported setting");
  }
  EXPECT_THROW(other->Permissions().SetAsFileV71AddChord(8), eUnsupportedFeature);
}

// ---------------------------------------------------------------------------------------------
// Refused values: one byte of the golden lv72 section changed

TEST(ExSetupStream, UnsupportedStoredValuesAreRefusedByName)
{
  // Offsets in the section: 4 size + 6 ids, then the record.
  constexpr int r = 10;
  const struct
  {
    int Offset;
    uint8_t Value;
    const char* Text;
  } cases[] = {
      {r + 9, 7, "Permissions: Unsupported value of Tonenaming"},
      {r + 15, 3, "Permissions: Unsupported value of AutoEvaluateType = 3"},
      {r + 16, 5, "Permissions: Unsupported value of NoteArticulation"},
      {r + 17, 5, "Permissions: Unsupported value of MetronomeClickType"},
      {r + 14, 181, "Permissions: Unsupported value of Answer Time Limit"},
      {r + 8, 0x7F, "Permissions: Unsupported value of Allowed instrument"},
      {r + 3, 0x7F, "Permissions: Unsupported Forced setting"},  // enabled word without bit 31
      {r + 19, 4, "Chord: Unsupported value of AscendingMode"},
      {r + 20, 4, "Chord: Unsupported value of AscendingMode"},
      {r + 21, 5, "Chord: Unsupported value of RootNKey"},
      {r + 24, 3, "Chord: Unsupported value of KeySignCycle"},
      {r + 25, 5, "Chord: Unsupported value of ChordRootSelection"},
      {r + 26, 7, "Chord: Unsupported value of TonicType"},
      {r + 27, 3, "Chord: Unsupported value of Chord voicing"},
      {r + 28, 3, "Chord: Unsupported value of Chord progression voicing"},
      {r + 32, 3, "Chord: Unsupported value of Common tone option"},
      {r + 34, 1, "Chord: Unsupported value of tempo setting"},
      {r + 36, 0xE8, "Melody: Unsupported Option"},  // option word below 0xF000
      {r + 35, 0xC0, "Melody: Unsupported Option"},  // bit 7
      {r + 38, 1, "Chord: Unsupported setting"},
      {r + 29, 17, "Pitch: unsupported aToneRangeV7:17"},
      {r + 37, 8, "PermissionsV71Chord: Unsupported setting"},
      {r + 39, 0xFE, "Pitch: unsupported Instrument fMidiInstEvalVoice value:-2"},
      {r + 40, 0x80, "Pitch: unsupported fMidiInstAccompVoice value:-128"},
  };
  for (const auto& c : cases) {
    // Each case changes one byte of a fresh golden copy. The unchanged section must load, so each
    // failure comes from the changed byte.
    QByteArray bytes = ChordIdLv72();
    bytes[c.Offset] = char(c.Value);
    EXPECT_EQ(LoadError(bytes), c.Text) << c.Offset;
  }
  EXPECT_EQ(LoadError(ChordIdLv72()), "");
}

TEST(ExSetupStream, AnAccompanyingProgramAloneIsKept)
{
  auto setup = tChordExSetup::Create(excChordId);
  setup->SetMidiInstAccompVoice(89);
  const QByteArray section = Section(*setup, lv72);
  // Even with only the accompaniment program set, the two-byte override is written, with the
  // evaluation program as none.
  EXPECT_EQ(section.size(), 4 + 6 + 39 + 2);
  EXPECT_EQ(section.right(2), Hex("FF 59"));
  const auto back = Load(excChordId, section, lv72);
  EXPECT_EQ(back->MidiInstEvalVoice(), -1);
  EXPECT_EQ(back->MidiInstAccompVoice(), 89);
}

TEST(ExSetupStream, AFailedLoadLeavesTheSetupAsItWas)
{
  auto setup = tChordExSetup::Create(excIntvalId);
  setup->SetCheckedID(9, true);
  // Snapshot of the section, to show after three failed loads that nothing changed.
  const QByteArray before = Section(*setup, lv72);

  QByteArray badKey = ChordIdLv72();
  // The key-mode byte fails after the ids were already read; the comparison below shows the ids
  // were not taken over.
  badKey[10 + 21] = 9;  // key mode, after the ids were read
  tReader r1(badKey);
  EXPECT_THROW(setup->LoadFromStream(r1.Buffer, lv72), eUnsupportedFeature);

  // One byte more in the size field than the section holds: refused after everything was read.
  QByteArray badSize = ChordIdLv72();
  // The reader consumes 47 bytes, so the claimed 48 is reported only after the whole record was
  // read.
  badSize[0] = char(48);
  tReader r2(badSize);
  try {
    setup->LoadFromStream(r2.Buffer, lv72);
    ADD_FAILURE();
  } catch (const eAssertionFailed& e) {
    EXPECT_TRUE(
        QString(e.what()).contains("tChordExSetup.LoadFromStream: Exercise setup format has changed: read:47 size:48"));
  }
  // Cut short: False.
  tReader r3(ChordIdLv72().left(30));
  EXPECT_FALSE(setup->LoadFromStream(r3.Buffer, lv72));
  // After all three failures the section is byte-identical, and the setup still reports no loaded
  // version.
  EXPECT_EQ(Section(*setup, lv72), before);
  EXPECT_EQ(setup->LoadedLessonVersion(), lvNotSet);

  tReader r4(ChordIdLv72());
  // An unknown load version and an unset save version both assert, and the save writes nothing.
  EXPECT_THROW(setup->LoadFromStream(r4.Buffer, lvFuture), eAssertionFailed);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  EXPECT_THROW(setup->SaveToStream(out, lvNotSet), eAssertionFailed);
  EXPECT_EQ(out.size(), 0);
}

// ---------------------------------------------------------------------------------------------
// Round trips

// A chord setup with non-default values everywhere the records have a place.
void Vary(tChordExSetup& aSetup, int aSeed)
{
  // The seed varies the question count, the checked id and the evaluation program, so each
  // exercise kind gets different values.
  aSetup.SetQuestionCount(uint16_t(20 + aSeed));
  aSetup.SetCheckedID(aSeed % 3, true);
  aSetup.SetPlayMethod(tPlayMethodFileV6::pcHarmonic, true);
  aSetup.SetAscendingMode(tPlayCombinationFileV6::poForwHarm);
  aSetup.SetDescendingMode(tPlayCombinationFileV6::poHarmForw);
  aSetup.SetRootNKey(tRootNKeyFileV7::rnkSpecificRoot);
  aSetup.SetKeySignatures({});
  aSetup.SetKeySignatureSetting(-2, true);
  aSetup.SetKeySignatureSetting(3, true);
  aSetup.SetKeySignatureCycle(tKeySignCycleFileV6::ksCyclicCW);
  aSetup.SetChordRootSelection(tChordRootOptions::crStep145);
  aSetup.SetPlayTonic(true);
  aSetup.SetPlayTonicType(tTonicType::tncScale);
  aSetup.SetChordVoicing(tChordVoicingFileV6::cvOpen);
  aSetup.SetChordProg_Voicing(tChordProgVoicingFileV5::cpvLastIsRoot);
  aSetup.SetToneRangeOption(tToneRangeOption::trBaritone);
  aSetup.SetToneRangeCustomLo(41);
  aSetup.SetToneRangeCustomHi(77);
  aSetup.SetCommonToneType(tCommonToneOptionsFileV6::ctolFirstLastTone);
  aSetup.SetCommonToneSemitones(3);
  aSetup.SetOption(tChordExSetupOption::olChordProg_Remove5th, true);
  aSetup.SetNewKeyEachQuestion(false);
  aSetup.SetMidiInstEvalVoice(aSeed);
  aSetup.SetMidiInstAccompVoice(100);
  tExPermissions& p = aSetup.Permissions();
  // Only settings no chord kind fixes by constant.
  p.SetState(lsSolfege, tControlSettingState::cssForcedOn);
  p.SetState(lsPiano, tControlSettingState::cssForcedOff);
  p.SetIntegerValue(lsMaxPlayQuestion, 4);
  p.SetIntegerValue(lsAnswerTimeLimit, 240);  // stored as 180
  p.SetIntegerValue(lsAutoReplayQuestionDelay, 7);
  p.SetState(lsShowEvalEachQuestion, tControlSettingState::cssForcedOff);
}

TEST(ExSetupStream, EveryChordKindSurvivesLv72AndBase64)
{
  for (tExerciseID kind :
       {excChordId, excIntvalId, excIntvalComp, excChordInv, excScaleId, excChordProg, excIntvalSing}) {
    auto setup = tChordExSetup::Create(kind);
    Vary(*setup, Ord(kind));
    // The section round trip must reproduce the exercise kind, program, permission states and the
    // clamped time limit.
    const auto back = Load(kind, Section(*setup, lv72), lv72);
    // The section does not hold the question count (the Base64 text adds it).
    EXPECT_EQ(back->QuestionCount(), 15);
    back->SetQuestionCount(setup->QuestionCount());
    EXPECT_TRUE(back->IsEqual(*setup)) << Ord(kind);
    EXPECT_EQ(back->MidiInstAccompVoice(), 100);
    EXPECT_EQ(back->Permissions().AnswerTimeLimit(), 180);

    auto viaText = tChordExSetup::Create(kind);
    // The Base64 text also carries the question count, so no adjustment is needed here.
    EXPECT_TRUE(viaText->SetAsBase64(lv72, setup->GetAsBase64(lv72))) << Ord(kind);
    EXPECT_TRUE(viaText->IsEqual(*setup)) << Ord(kind);
    EXPECT_EQ(viaText->QuestionCount(), setup->QuestionCount());
  }
}

TEST(ExSetupStream, OlderVersionsKeepWhatTheyCanHold)
{
  for (tLessonVersion version : {lv63, lv70, lv71}) {
    auto setup = tChordExSetup::Create(excChordId);
    Vary(*setup, 5);
    setup->SetOption(tChordExSetupOption::olRandomFirstIsRoot, true);
    tWarnCatcher warnings;
    // Each older version is loaded with the reader of that same version.
    const auto back = Load(excChordId, Section(*setup, version), version);
    EXPECT_EQ(back->CheckedIDlist().Values(), setup->CheckedIDlist().Values());
    EXPECT_EQ(back->PlayMethodSet(), setup->PlayMethodSet());
    EXPECT_EQ(back->AscendingMode(), setup->AscendingMode());
    EXPECT_EQ(back->RootNKey(), setup->RootNKey());
    EXPECT_EQ(back->KeySignatures(), setup->KeySignatures());
    EXPECT_EQ(back->StoredChordRootSelection(), setup->StoredChordRootSelection());
    EXPECT_EQ(back->PlayTonic(), setup->PlayTonic());
    EXPECT_EQ(back->PlayTonicType(), setup->PlayTonicType());
    EXPECT_EQ(back->ToneRangeOption(), setup->ToneRangeOption());
    EXPECT_EQ(back->ToneRangeCustomLo(), 41);
    EXPECT_EQ(back->CommonToneSemitones(), 3);
    EXPECT_TRUE(back->Permissions().GetForcedOn(lsSolfege));
    EXPECT_TRUE(back->Permissions().GetForcedOff(lsPiano));
    EXPECT_EQ(back->Permissions().MaxPlayQuestion(), 4);
    // No program is written before lv72; the fresh setup's programs stay.
    EXPECT_EQ(back->MidiInstEvalVoice(), -1);
    // lv63 has no place for the random-first option or the new-key flag. The option is dropped
    // with a warning, and the flag reads back as true.
    if (version == lv63) {
      // V6 has no place for the random-first option or the new-key flag.
      EXPECT_FALSE(back->GetOption(tChordExSetupOption::olRandomFirstIsRoot));
      EXPECT_TRUE(back->NewKeyEachQuestion());
      EXPECT_TRUE(warnings.Contains("tChordExSetup.GetChordOptionsV6: unsupported lOption:4"));
    } else {
      EXPECT_EQ(back->Options(), setup->Options());
      EXPECT_FALSE(back->NewKeyEachQuestion());
      // From lv70 on, the options, the new-key flag and the eval-each-question permission all
      // survive.
      EXPECT_FALSE(back->Permissions().GetEnabled(lsShowEvalEachQuestion));
    }
  }
}

TEST(ExSetupStream, VersionSixDropsOuterKeysAndInstrumentRanges)
{
  auto comp = tChordExSetup::Create(excIntvalComp);
  comp->SetRootNKey(tRootNKeyFileV7::rnkSpecificKey);
  // All keys -7..7 are set, but V6 keeps only -6..5.
  for (int k = -7; k <= 7; ++k)
    comp->SetKeySignatureSetting(k, true);
  const auto back = Load(excIntvalComp, Section(*comp, lv63), lv63);
  for (int k = -7; k <= 7; ++k)
    EXPECT_EQ(back->GetKeySignatureSetting(k), k >= -6 && k <= 5) << k;

  const struct
  {
    tToneRangeOption Written, Read;
  } ranges[] = {
      {tToneRangeOption::trAltoCclef, tToneRangeOption::trAlto},
      {tToneRangeOption::trInstGuitar, tToneRangeOption::trInstGuitar},
      {tToneRangeOption::trInstBass, tToneRangeOption::trInstBass},
      {tToneRangeOption::trUserVoice, tToneRangeOption::trUserVoice},
  };
  for (const auto& c : ranges) {
    auto setup = tChordExSetup::Create(excChordId);
    setup->SetToneRangeOption(c.Written);
    EXPECT_EQ(Load(excChordId, Section(*setup, lv63), lv63)->ToneRangeOption(), c.Read) << Ord(c.Written);
  }
  // A custom range that happens to equal the piano's reads back as the piano's.
  auto custom = tChordExSetup::Create(excChordId);
  custom->SetToneRangeOption(tToneRangeOption::trCustom);
  custom->SetToneRangeCustomLo(24);
  custom->SetToneRangeCustomHi(108);
  // 24..108 equals GetToneRangeForOption(trInstPiano), so the custom range is written as the piano
  // option and reads back as such.
  EXPECT_EQ(Load(excChordId, Section(*custom, lv63), lv63)->ToneRangeOption(), tToneRangeOption::trInstPiano);

  // A key mode without V6 code cannot be written for V6.
  custom->SetRootNKey(tRootNKeyFileV7::rnkNoTranspose);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  // The save asserts instead of writing a section that could not be read back.
  EXPECT_THROW(custom->SaveToStream(out, lv63), eAssertionFailed);
}

TEST(ExSetupStream, VersionSixRecordsAreRepairedAsTheyLoad)
{
  // Answer time limit above 180 and an auto-evaluate code above 2 in a V6 record.
  QByteArray bytes = ChordIdLv63();
  // The V6 permission block begins after the size, the ids and the 28-byte V6 record.
  constexpr int perm = 10 + 28;
  // An auto-evaluate code above 2 is repaired to aaDisabled instead of being refused.
  bytes[perm + 14] = 9;  // auto-evaluate: becomes aaDisabled
  const auto back = Load(excChordId, bytes, lv63);
  EXPECT_EQ(back->Permissions().GetAutoEvaluateType(), tAutoAnswerFileV6::aaDisabled);
  // The time limit 200 is still refused, even though the auto-evaluate byte changed above has been
  // repaired.
  bytes[perm + 13] = char(200);
  EXPECT_NE(LoadError(bytes, lv63).find("tExPermissions.SetAsV6file: Unsupported value of Answer Time Limit"),
            std::string::npos);
  // Unknown V6 option bits are reported and dropped.
  QByteArray options = ChordIdLv63();
  // 10 + 28 + 17 = 55 is the first of the four trailing bytes after the permission block.
  options[10 + 45] = char(0x21);
  tWarnCatcher warnings;
  const auto withOptions = Load(excChordId, options, lv63);
  EXPECT_TRUE(withOptions->GetOption(tChordExSetupOption::olCommonTone));
  // The known option bit is kept, while bit 5 is reported and dropped.
  EXPECT_TRUE(warnings.Contains("tChordExSetup.SetChordOptionsV6: unsupported lOptionV6:5"));
}

// ---------------------------------------------------------------------------------------------
// Base64

TEST(ExSetupStream, Base64Texts)
{
  auto setup = tChordExSetup::Create(excScaleId);
  setup->SetQuestionCount(33);
  const QString text = setup->GetAsBase64(lv71);

  auto target = tChordExSetup::Create(excScaleId);
  target->SetCheckedID(9, true);
  // An empty text returns false and leaves the checked id set.
  EXPECT_FALSE(target->SetAsBase64(lv71, ""));
  EXPECT_TRUE(target->GetCheckedID(9));  // an empty text changes nothing
  EXPECT_TRUE(target->SetAsBase64(lv71, text));
  EXPECT_EQ(target->QuestionCount(), 33);
  EXPECT_TRUE(target->IsEqual(*setup));

  // Without the trailing question count the count is 15.
  QBuffer section;
  section.open(QIODevice::ReadWrite);
  setup->SaveToStream(section, lv71);
  // The raw section is encoded without the trailing question count, so loading it sets the count
  // to 15.
  const QString noCount = QString::fromLatin1(section.data().toBase64());
  target->SetQuestionCount(50);
  EXPECT_TRUE(target->SetAsBase64(lv71, noCount));
  EXPECT_EQ(target->QuestionCount(), 15);

  // A text that is no section resets the setup to its defaults.
  target->SetCheckedID(9, true);
  target->SetQuestionCount(50);
  // A text that holds no section returns false and resets the target to a fresh scale setup's
  // state, unlike the empty text.
  EXPECT_FALSE(target->SetAsBase64(lv71, "AAAAAAAA"));
  EXPECT_FALSE(target->GetCheckedID(9));
  EXPECT_EQ(target->QuestionCount(), 15);
  EXPECT_TRUE(target->IsEqual(*tChordExSetup::Create(excScaleId)));
  // Written for another version: refused the same way.
  EXPECT_FALSE(target->SetAsBase64(lv63, text));
}

}  // namespace
