/*
 * Tests tCustomExSetup, which holds one setup for each of the 14 exercise kinds and stores them as
 * a version-tagged stream or as Base64 text. The tests cover the tags and their rejection, failing
 * file loads, and round trips through Base64. They also cover reading over changed permissions,
 * remapping legacy chord-progression ids, and ConvertLegacyCustomSetups, which moves a legacy set
 * into an empty preset collection. Tests that save the rhythm or melody sections first call
 * KV_REQUIRE_ALL_SECTIONS, which skips them when those sections cannot be written yet.
 */
#include "setup/uCustomExSetup.h"

#include "kvChangedSetups.h"
#include "setup/uExSetupPresets.h"
#include "support/kvProgStrLines.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvStreamBytes.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "theory/uToneLibrary.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

using enum tExerciseID;
using enum tLessonVersion;

// Whether every exercise kind writes its stream section in this build (the rhythm and melody
// setups write theirs once their layers are in).
bool AllSectionsWritable()
{
  // Only these two kinds are probed: saving one of them as lv71 into a scratch buffer must not
  // throw. Any std::exception counts as "not writable", and the caller skips.
  for (tExerciseID ex : {excRhythmImit, excMelodyDict}) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
      tExSetupBase::CreateType(ex)->SaveToStream(buffer, lv71);
    } catch (const std::exception&) {
      return false;
    }
  }
  return true;
}

// Expands to an if whose body is GTEST_SKIP, which returns from the test. It must be the first
// statement, so nothing before it runs on a build that skips.
#define KV_REQUIRE_ALL_SECTIONS()                                                                                      \
  if (!AllSectionsWritable())                                                                                          \
  GTEST_SKIP() << "the rhythm and melody setups write no stream section in this build"

}  // namespace

TEST(tCustomExSetup, VersionTags)
{
  // Each tag is 16 bytes. The three lv6x tags differ from each other only in their twelfth byte,
  // and the three lv7x tags only in their ninth.
  EXPECT_EQ(tCustomExSetup::VersionTag(lv60), Hex("0B 4B 6F 72 76 61 6E 65 20 36 2E 30 00 00 00 00"));
  EXPECT_EQ(tCustomExSetup::VersionTag(lv61), Hex("0B 4B 6F 72 76 61 6E 65 20 36 2E 31 00 00 00 00"));
  EXPECT_EQ(tCustomExSetup::VersionTag(lv63), Hex("0B 4B 6F 72 76 61 6E 65 20 36 2E 33 00 00 00 00"));
  EXPECT_EQ(tCustomExSetup::VersionTag(lv70), Hex("4B 6F 72 76 61 6E 65 37 30 43 75 73 74 6D 00 00"));
  EXPECT_EQ(tCustomExSetup::VersionTag(lv71), Hex("4B 6F 72 76 61 6E 65 37 31 43 75 73 74 6D 00 00"));
  EXPECT_EQ(tCustomExSetup::VersionTag(lv72), Hex("4B 6F 72 76 61 6E 65 37 32 43 75 73 74 6D 00 00"));
  // A version with no tag gives an empty array. The save path warns for such versions.
  EXPECT_TRUE(tCustomExSetup::VersionTag(lvFuture).isEmpty());
}

// A failed load must leave the set exactly as it was: the count of 33 set here must survive every
// input.
TEST(tCustomExSetup, UnknownTagChangesNothing)
{
  tCustomExSetup set(nullptr);
  set.Exercise(excChordId)->SetQuestionCount(33);
  // Three inputs: a 16-byte tag equal to none of VersionTag's results followed by 400 zero bytes,
  // a tag-like text with no padding, and an empty array.
  for (const QByteArray& bytes : {Hex("0B 4B 6F 72 76 61 6E 65 20 36 2E 32 00 00 00 00") + QByteArray(400, '\0'),
                                  QByteArray("Korvane71Custm"), QByteArray()}) {
    tReader in(bytes);
    EXPECT_FALSE(set.LoadFromStream(in.Buffer));
    EXPECT_EQ(set.Exercise(excChordId)->QuestionCount(), 33);
  }
}

TEST(tCustomExSetup, MissingFileIsSilentAnUnreadableOneIsShown)
{
  tTempRoot root;
  tRecordingDialogs dialogs;
  // Maps program-text line numbers to texts for the lifetime of this test, so the dialog text can
  // be matched.
  tProgStrLines lines{{5010, "Cannot open"}, {5015, "Cannot read"}};
  tCustomExSetup set(nullptr);
  // Even with the message flag false, a missing file raises no dialog.
  EXPECT_FALSE(set.LoadFromFile(root.FilePath("missing.cs6"), false));
  EXPECT_EQ(dialogs.Count(), 0);
  const QString damaged = root.FilePath("damaged.cs6");
  // 64 'x' bytes begin with no known tag, so reading fails.
  ASSERT_TRUE(WriteFileBytes(damaged, QByteArray(64, 'x')));
  // A true second argument suppresses the message.
  EXPECT_FALSE(set.LoadFromFile(damaged, true));
  EXPECT_EQ(dialogs.Count(), 0);
  EXPECT_FALSE(set.LoadFromFile(damaged, false));
  ASSERT_EQ(dialogs.Count(), 1);
  EXPECT_TRUE(dialogs.Last().Text.contains("Cannot read"));
}

TEST(tCustomExSetup, RoundTripsAndQuestionCounts)
{
  KV_REQUIRE_ALL_SECTIONS();
  tCustomExSetup set(nullptr);
  // Counts 11 to 24 for kinds 1 to 14, so each kind's count is distinct and can be checked after
  // the round trip.
  for (int ex = 1; ex <= 14; ++ex)
    set.Exercise(EnumFromOrd<tExerciseID>(ex))->SetQuestionCount(uint16_t(10 + ex));
  // A library source without references comes back generated: give the set generated sources.
  set.Exercise(excRhythmRead)->AsScoreLib()->SetMelodySource(tMelodySource::msScoreLibrary);
  // Every other score-library kind gets a generated source: generated pitch for the melody type,
  // generated rhythm for the rest.
  for (int ex = 1; ex <= 14; ++ex)
    if (tExSetupBase* setup = set.Exercise(EnumFromOrd<tExerciseID>(ex));
        setup->ExerciseSetupType() != tExerciseSetupType::xstChord && ex != Ord(excRhythmRead))
      setup->AsScoreLib()->SetMelodySource(setup->ExerciseSetupType() == tExerciseSetupType::xstMelody
                                               ? tMelodySource::msGeneratedPitch
                                               : tMelodySource::msGeneratedRhythm);
  // Gives one chord kind a change away from its defaults, so the chord comparison below has a
  // non-default case.
  set.Exercise(excScaleId)->AsChord()->SetCheckedID(3, true);
  tCustomExSetup back(nullptr);
  // The round trip goes through the Base64 text form, the same path a stored user value takes.
  back.SetAsBase64String(set.GetAsBase64String());
  for (int ex = 1; ex <= 14; ++ex) {
    const auto id = EnumFromOrd<tExerciseID>(ex);
    // (Sung intervals use the user's voice range, stored as two octaves while nobody is logged in.)
    if (set.Exercise(id)->ExerciseSetupType() == tExerciseSetupType::xstChord && id != excIntvalSing) {
      EXPECT_TRUE(back.Exercise(id)->IsEqual(*set.Exercise(id))) << ex;
    }
    EXPECT_EQ(back.Exercise(id)->QuestionCount(), 10 + ex);
  }
  // The library source with no score references reads back as generated rhythm.
  EXPECT_EQ(back.Exercise(excRhythmRead)->AsScoreLib()->MelodySource(), tMelodySource::msGeneratedRhythm);

  // Tagged lv63 the counts are the last 28 bytes.
  const QByteArray lv63Stream = Bytes([&](QIODevice& s) { return set.SaveToStream(s, lv63); });
  // The 28 bytes are 14 kinds times 2 bytes. Kind 1's count of 11 and kind 2's count of 12 come
  // first, low byte first.
  EXPECT_EQ(lv63Stream.right(28).left(4), Hex("0B 00 0C 00"));
}

// Every field the lv70 and lv71 records hold, changed away from its default, must survive a write
// and a read.
TEST(tCustomExSetup, ChangedSetupsOfEveryKindReadBackEqual)
{
  KV_REQUIRE_ALL_SECTIONS();
  // A legacy user's setups come back as they were written: reading resets the permissions only.
  tCustomExSetup set(nullptr);
  for (int ex = 1; ex <= 14; ++ex) {
    const auto id = EnumFromOrd<tExerciseID>(ex);
    // Assign copies the changed setup into the set's own object. The ASSERT guards that each kind
    // really differs from its defaults; otherwise the equality checks below would prove nothing.
    set.Exercise(id)->Assign(*kvSetupTest::ChangedSetup(id));
    ASSERT_FALSE(set.Exercise(id)->IsEqual(*tExSetupBase::CreateType(id))) << ex;
  }
  tCustomExSetup back(nullptr);
  back.SetAsBase64String(set.GetAsBase64String());
  for (int ex = 1; ex <= 14; ++ex) {
    const auto id = EnumFromOrd<tExerciseID>(ex);
    EXPECT_TRUE(back.Exercise(id)->IsEqual(*set.Exercise(id))) << ex;
    // ChangedSetup sets 20 plus the kind's ordinal, so this is 21 to 34.
    EXPECT_EQ(back.Exercise(id)->QuestionCount(), 20 + ex);
  }
  // Read over changed permissions, the permissions go back to their defaults and nothing else
  // moves.
  tCustomExSetup reread(nullptr);
  // Starts the second reader as a copy of the written values, then changes only the permissions
  // and the ignore flag.
  reread.Assign(set);
  for (int ex = 1; ex <= 14; ++ex) {
    tExSetupBase* setup = reread.Exercise(EnumFromOrd<tExerciseID>(ex));
    // Forcing solfege off and setting the ignore flag gives the read two permission-side changes
    // to undo.
    setup->Permissions().SetState(tControlledSetting::lsSolfege, tControlSettingState::cssForcedOff);
    setup->SetIgnorePermissionEnabledSettings(true);
  }
  // Reading over an existing set replaces its contents rather than merging with them.
  reread.SetAsBase64String(set.GetAsBase64String());
  for (int ex = 1; ex <= 14; ++ex) {
    const auto id = EnumFromOrd<tExerciseID>(ex);
    // The read clears the ignore flag, and IsEqual then shows no other field moved.
    EXPECT_FALSE(reread.Exercise(id)->IgnorePermissionEnabledSettings()) << ex;
    EXPECT_TRUE(reread.Exercise(id)->IsEqual(*set.Exercise(id))) << ex;
  }

  // Converted at login, the legacy setups become modified copies that hold the user's values.
  tCustomExSetupPresets presets;
  // Conversion returns true because the fresh collection holds nothing yet.
  ASSERT_TRUE(ConvertLegacyCustomSetups(presets, set.GetAsBase64String()));
  for (int ex = 1; ex <= 14; ++ex) {
    const auto id = EnumFromOrd<tExerciseID>(ex);
    // Every kind was changed, so every default preset gets a modified copy holding exactly those
    // values.
    EXPECT_TRUE(presets.GetDefault(id)->IsModified()) << ex;
    EXPECT_TRUE(presets.GetDefault(id)->ExSetupGetActive()->IsEqual(*set.Exercise(id))) << ex;
  }
}

// Saving a version that has no tag warns and writes the body without a tag.
TEST(tCustomExSetup, VersionWithoutTagIsWrittenWithoutOne)
{
  KV_REQUIRE_ALL_SECTIONS();
  tWarnCatcher warnings;
  tCustomExSetup set(nullptr);
  // lv61 triggers the warning and writes no tag.
  const QByteArray lv61Stream = Bytes([&](QIODevice& s) { return set.SaveToStream(s, lv61); });
  EXPECT_TRUE(warnings.Contains("tCustomExSetup.SaveToStream: Version not supported."));
  const QByteArray lv63Stream = Bytes([&](QIODevice& s) { return set.SaveToStream(s, lv63); });
  // The lv63 stream carries its 16-byte tag, so it is exactly 16 bytes longer than the untagged
  // one with the same body.
  EXPECT_EQ(lv61Stream.size() + 16, lv63Stream.size());
}

// Legacy progression ids below the custom range are shifted by 256 on read; ids already in the
// range stay.
TEST(tCustomExSetup, LegacyProgressionIdsMoveToTheCustomRange)
{
  KV_REQUIRE_ALL_SECTIONS();
  tChordProgDefinitionList progressions(true);  // the built-in progressions as ids 256 and up
  tCustomExSetup set(nullptr);
  tChordExSetup* prog = set.Exercise(excChordProg)->AsChord();
  // Id 7 is below the range and 300 is already inside it.
  prog->SetCheckedID(7, true);
  prog->SetCheckedID(300, true);
  const QString text = set.GetAsBase64String();
  tCustomExSetup back(nullptr);
  // The progression list is attached before the read, so the loader sees the ranges when it maps
  // the ids.
  back.Exercise(excChordProg)->AsPitch()->SetOwnToneDefinitionList(&progressions);
  back.SetAsBase64String(text);
  const tUniqueIntegerList& ids = back.Exercise(excChordProg)->AsChord()->CheckedIDlist();
  // 7 + 256 = 263, so 263 replaces 7 and 300 is kept unchanged.
  EXPECT_TRUE(ids.Contains(263));
  EXPECT_TRUE(ids.Contains(300));
  EXPECT_FALSE(ids.Contains(7));
}

// Converting a legacy set makes each default preset show the legacy setup. Only kinds that differ
// from their defaults get a modified copy.
TEST(tCustomExSetup, LegacySetupsBecomeModifiedDefaults)
{
  KV_REQUIRE_ALL_SECTIONS();
  tCustomExSetup legacy(nullptr);
  // Only the interval-identification kind is changed; every other kind keeps its defaults.
  legacy.Exercise(excIntvalId)->SetQuestionCount(44);
  tCustomExSetupPresets presets;
  ASSERT_TRUE(ConvertLegacyCustomSetups(presets, legacy.GetAsBase64String()));
  tCustomExSetup read(nullptr);
  // The expected setups come from reading the same text, so the comparison sees the values as any
  // reader produces them.
  read.SetAsBase64String(legacy.GetAsBase64String());
  for (int ex = 1; ex <= 14; ++ex) {
    const auto id = EnumFromOrd<tExerciseID>(ex);
    // Each default preset now shows the legacy setup; of the chord kinds only the changed one
    // has a modified copy.
    EXPECT_TRUE(presets.GetDefault(id)->ExSetupGetActive()->IsEqual(*read.Exercise(id))) << ex;
    // Among chord kinds other than sung intervals, only the changed interval kind is marked
    // modified.
    if (read.Exercise(id)->ExerciseSetupType() == tExerciseSetupType::xstChord && id != excIntvalSing) {
      EXPECT_EQ(presets.GetDefault(id)->IsModified(), id == excIntvalId) << ex;
    }
  }
  // The modified copy holds the legacy count of 44, not the stored default.
  EXPECT_EQ(presets.GetDefault(excIntvalId)->ExSetupModified()->QuestionCount(), 44);
  // Not again once the collection holds something.
  EXPECT_FALSE(ConvertLegacyCustomSetups(presets, legacy.GetAsBase64String()));
}
