/*
 * Checks the version-6 and version-7 stored records. Enumeration ordinals are compared with fixed
 * numbers. For each record type, Write must produce exact bytes, Read must give back an equal
 * record, short input must make Read fail, and an unknown code must raise eUnsupportedFeature
 * naming the class, field and value.
 */
#include "theory/uExSetupDataV6.h"

#include "support/kvTempRoot.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Also checks that the count Write returns equals the record's cSize, so a layout change without a
// matching size fails here.
QByteArray Written(const auto& aRecord)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_EQ(aRecord.Write(buffer), aRecord.cSize);
  return buffer.data();
}

template <class R>
R ReadBack(const QByteArray& aBytes, bool aExpectOk = true)
{
  // Copied because QBuffer reads through a pointer to a non-const array.
  QByteArray bytes = aBytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  R record;
  // Read's boolean result must match aExpectOk, and the record is returned either way.
  EXPECT_EQ(record.Read(buffer), aExpectOk);
  return record;
}

}  // namespace

// The last value of each enumeration pins how many codes it has; values in the middle pin the
// order. Numbers are those of the stored-format tables.
TEST(StoredCodesV6, OrdinalsFollowTheStoredTables)
{
  struct tCase
  {
    int Ord;
    int Expected;
  };
  const tCase cases[] = {
      {Ord(tChordQualityFileV6::cqV6_Dim7), 11},
      {Ord(tChordQualityFileV6::cqV6_9), 20},
      {Ord(tClefFileV6::ctV6PercussionStaff), 4},
      {Ord(tClefFileV6::ctV6G_8vb), 6},
      {Ord(tControlledSettingFileV6::lsV6_8), 8},
      {Ord(tControlledSettingFileV6::lsV6Metronome), 20},
      {Ord(tControlledSettingFileV6::lsV6NoteArticulation), 27},
      {Ord(tControlledSettingFileV6::lsV6_31), 31},
      {Ord(tToneNamingFileV6::tnRelativeDo_DoMinor), 4},
      {Ord(tToneNamingFileV6::tnDegreeRoman), 6},
      {Ord(tNoteArticulationFileV6::naMelodic), 4},
      {Ord(tMetronomeClickTypeFileV6::mcNotUsed), 4},
      {Ord(tNoteIdentificationFileV6::niUserChoice), 3},
      {Ord(tKeySignCycleFileV6::ksCyclicCCW), 2},
      {Ord(tPlayMethodFileV6::pcRandom), 3},
      {Ord(tPlayCombinationFileV6::poHarmForw), 3},
      {Ord(tChordVoicingFileV6::cvOpen), 2},
      {Ord(tChordProgVoicingFileV5::cpvRandomInversion), 2},
      {Ord(tCommonToneOptionsFileV6::ctolNearbyTones), 2},
      {Ord(tMelodyGeneratedTypeFileV6::mgtCustomScale), 2},
      {Ord(tAnswerInstFileV7::aiV7Audio), 5},
      {Ord(tAnswerInstFileV7::aiV7Text), 7},
      {Ord(tCountInPositionFileV71::cipQuestionAndAnswer), 3},
      {Ord(tKeySignatureFileV7::ksNat), 7},
      {Ord(tKeySignatureFileV7::ks7s), 14},
      {Ord(tRootNKeyFileV7::rnkSpecificRoot), 4},
      {Ord(tTempoSourceFileV7::tsFixed), 1},
      {Ord(tAutoAnswerFileV6::aaCorrectAnswer), 2},
      {Ord(tStaveOptionFileV6::ssoV6HasLabel), 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cases[i].Ord, cases[i].Expected) << "case " << i;
}

TEST(StoredCodesV6, PermissionRecordsHaveTheirByteLayout)
{
  using enum tControlledSettingFileV6;
  tExPermissionsFileV7 v7;
  v7.epEnabledSettings = {lsV6MultipleChoice, lsV6NoteArticulation};
  v7.epCheckedSettings = {lsV6Tempo};
  v7.epAllowedInputInst = {tAnswerInstFileV7::aiV7Staff, tAnswerInstFileV7::aiV7Text};
  v7.epToneNaming = tToneNamingFileV6::tnDegreeRoman;
  v7.epAutoNewQuestionThreshold = 80;
  v7.epMaxPlayQuestion = 3;
  v7.epAutoNewQuestionDelay = 2;
  v7.epAutoReplayQuestionDelay = 5;
  v7.epAnswerTimeLimit = 30;
  v7.epAutoEvaluateType = tAutoAnswerFileV6::aaCorrectAnswer;
  v7.epNoteArticulation = tNoteArticulationFileV6::naMelodic;
  v7.epMetronomeClickType = tMetronomeClickTypeFileV6::mcNotUsed;
  const QByteArray v7Bytes = Hex("01 00 00 08  00 02 00 00  88 06 50 03 02 05 1E 02 04 04");
  EXPECT_EQ(Written(v7), v7Bytes);
  EXPECT_EQ(ReadBack<tExPermissionsFileV7>(v7Bytes), v7);

  tExPermissionsFileV6 v6;
  v6.epEnabledSettings = {lsV6_31};
  v6.epCheckedSettings = {lsV6AutoAnswer};
  v6.epToneNaming = tToneNamingFileV6::tnFixedDo;
  v6.epNoteIdentification_Deprecated = tNoteIdentificationFileV6::niUserChoice;
  v6.epMaxPlayQuestion = 1;
  v6.epAutoNewQuestionDelay = 2;
  v6.epAutoReplayQuestionDelay = 3;
  v6.epAnswerTimeLimit = 4;
  v6.epAutoEvaluateType = tAutoAnswerFileV6::aaToneCount;
  v6.epNoteArticulation = tNoteArticulationFileV6::naStaccato;
  v6.epMetronomeClickType = tMetronomeClickTypeFileV6::mcCompound;
  const QByteArray v6Bytes = Hex("00 00 00 80  00 00 80 00  02 03 01 02 03 04 01 03 02");
  EXPECT_EQ(Written(v6), v6Bytes);
  EXPECT_EQ(ReadBack<tExPermissionsFileV6>(v6Bytes), v6);

  // Sixteen of the seventeen bytes, so Read must report failure.
  ReadBack<tExPermissionsFileV6>(v6Bytes.left(16), false);
}

TEST(StoredCodesV6, SmallRecordsHaveTheirByteLayout)
{
  tBasicNoteFileV6 bFlat{70, 1, 0, tChordQualityFileV6::cqV6_9};
  // One byte per field in order: 70 is 0x46, and cqV6_9's ordinal 20 is 0x14.
  EXPECT_EQ(Written(bFlat), Hex("46 01 00 14"));
  // -1 is written as FF in each signed field, and 200 fits its unsigned byte as C8.
  EXPECT_EQ(Written(tBasicNoteFileV6{-1, -1, 200, tChordQualityFileV6::cqV6_None}), Hex("FF FF C8 00"));

  tStaveFileV6 stave{tClefFileV6::ctV6G_8vb, {tStaveOptionFileV6::ssoV6HasLabel}};
  // The clef's ordinal 6 comes first, then one byte for the option set. ssoV6HasLabel, ordinal 1,
  // gives 02, the bit 1 << ordinal.
  EXPECT_EQ(Written(stave), Hex("06 02"));
  EXPECT_EQ(ReadBack<tStaveFileV6>(Hex("06 02")), stave);

  // A default range is unset and is written as FF FF; 48 and 72 go out as 30 and 48.
  EXPECT_EQ(Written(tPitchRangeFileV6{}), Hex("FF FF"));
  EXPECT_EQ(Written(tPitchRangeFileV6{48, 72}), Hex("30 48"));

  tChordItemFileV6 chord;
  chord.Tones[0] = {60, 0, 0, tChordQualityFileV6::cqV6_Maj};
  chord.Tones[11] = {67, -1, 3, tChordQualityFileV6::cqV6_None};
  chord.TonesCount = 2;
  const QByteArray chordBytes = Written(chord);
  // All twelve four-byte slots are written even with only two tones in use, then the count byte:
  // 12 * 4 + 1 = 49 bytes, with slot 11 at offset 44.
  ASSERT_EQ(chordBytes.size(), 49);
  EXPECT_EQ(chordBytes.left(4), Hex("3C 00 00 01"));
  EXPECT_EQ(chordBytes.mid(44), Hex("43 FF 03 00 02"));
  EXPECT_EQ(ReadBack<tChordItemFileV6>(chordBytes), chord);
}

TEST(StoredCodesV6, CodesWithoutMeaningRaise)
{
  // 07 and 0x15 lie just past the codes 6 and 20 checked above for ctV6G_8vb and cqV6_9.
  EXPECT_THROW(ReadBack<tStaveFileV6>(Hex("07 00")), eUnsupportedFeature);
  EXPECT_THROW(ReadBack<tBasicNoteFileV6>(Hex("3C 00 00 15")), eUnsupportedFeature);
  EXPECT_THROW(ReadBack<tExPermissionsFileV6>(Hex("00 00 00 00 00 00 00 00 07 00 00 00 00 00 00 00 00")),
               eUnsupportedFeature);
}

TEST(PitchRangeFileV6, SetAndExtend)
{
  tPitchRangeFileV6 r;
  r.Clear();
  EXPECT_FALSE(r.IsSet());
  EXPECT_TRUE((tPitchRangeFileV6{60, 60}).IsSet());
  EXPECT_FALSE((tPitchRangeFileV6{0, 72}).IsSet());
  // A low end of 0, or a low end above the high end, leaves the range unset; 60..60 counts as set.
  EXPECT_FALSE((tPitchRangeFileV6{72, 60}).IsSet());

  // Extending an unset range adopts the other range; after that each end only widens, and an unset
  // argument is ignored.
  r.ExtendWithRange({48, 72});
  EXPECT_EQ(r, (tPitchRangeFileV6{48, 72}));
  r.ExtendWithRange({40, 60});
  EXPECT_EQ(r, (tPitchRangeFileV6{40, 72}));
  r.ExtendWithRange({0, 100});  // not set: no change
  EXPECT_EQ(r, (tPitchRangeFileV6{40, 72}));
  r.ExtendWithRange({50, 80});
  EXPECT_EQ(r, (tPitchRangeFileV6{40, 80}));
  EXPECT_EQ(r.DebugStr(), QStringLiteral("(40,80)"));
}

TEST(StoredCodesV6, SwingByte)
{
  // The two flags form bits 0 and 1 of the stored byte, with the first flag in bit 0.
  EXPECT_EQ(SwingAsV6(false, false), 0);
  EXPECT_EQ(SwingAsV6(true, false), 1);
  EXPECT_EQ(SwingAsV6(false, true), 2);
  EXPECT_EQ(SwingAsV6(true, true), 3);
}

TEST(StoredCodesV6, TheErrorNamesClassFieldAndValue)
{
  try {
    // 9 lies beyond the clef codes and shows up in decimal in the message.
    ReadBack<tStaveFileV6>(Hex("09 00"));
    ADD_FAILURE() << "no exception";
  } catch (const eUnsupportedFeature& e) {
    EXPECT_STREQ(e.what(), "tStaveFileV6.Read: Unsupported value of Clef: 9");
  }
}
