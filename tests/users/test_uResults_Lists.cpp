/*
 * Tests the result lists that load, append, rewrite, delete, merge, import and filter stored
 * results. Records turns hand-built results into file bytes in a given data version, writing four
 * fixed bytes before each record in rdv20. Tests write those bytes straight into the temporary
 * results folder and then compare exact file bytes after each operation. When a rewrite would drop
 * bad, foreign or unreadable records, the original is kept beside the new file as ".damaged". The
 * fixture fixes the clock and, after each test, logs the cloud account out and switches customized
 * uploads off, so global state does not leak between tests.
 */
#include "users/uResults_Lists.h"

#include "foundation/uOSCommon_Paths.h"
#include "support/kvFakeClock.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"

#include <QBuffer>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// date is the stored DateTime value. The three flags set the upload option, the teacher-assigned
// option and whether the result is customized rather than a course result.
struct tShape
{
  int32_t user;
  double date;
  bool doUpload = false;
  bool teacher = false;
  bool customized = false;
};

// Every result is a melody dictation with score 80 and 10 of 10 questions answered. Course results
// sit in course 77, so two shapes differ only in user, date and flags.
std::unique_ptr<tResultInfo> MakeResult(const tShape& aShape)
{
  auto r = std::make_unique<tResultInfo>();
  tExerciseType type;
  type.SetFromExerciseID(tExerciseID::excMelodyDict, tExSourceMaterial::esmNotSet);
  r->SetExerciseType(type);
  if (aShape.customized)
    r->InitCustomizedResult("Preset");
  else
    r->InitCourseResult(77, 0, 1, 2, "Course", "Module", "Lesson");
  r->SetUserID(aShape.user);
  r->SetDateTime(aShape.date);
  r->SetScore(80);
  r->SetQuestionsInLesson(10);
  r->SetQuestionsAnswered(10);
  r->SetOption(tResultOption::roDoUpload, aShape.doUpload);
  r->SetOption(tResultOption::roTeacherAssigned, aShape.teacher);
  return r;
}

// Each write is checked with EXPECT_TRUE, so a failed serialization fails the test while the loop
// goes on.
QByteArray Records(const std::vector<tShape>& aShapes, tResultDataVersion aVersion)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  for (const tShape& shape : aShapes) {
    if (aVersion == tResultDataVersion::rdv20)
      buffer.write("\x55\xAA\xFD\xFC", 4);
    EXPECT_TRUE(MakeResult(shape)->WriteToStream(buffer, aVersion, false));
  }
  return buffer.data();
}

// Keeps list order, so comparisons also check how a list sorts or filters.
std::vector<double> Dates(const tResultMemoryList& aList)
{
  std::vector<double> dates;
  for (int i = 0; i < aList.Count(); ++i)
    dates.push_back(aList[i]->DateTime());
  return dates;
}

class tResultFilesTest : public tTempRootTest
{
protected:
  // gPath.Init runs only after the base class has prepared the temporary root.
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
  }
  void TearDown() override
  {
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    gUploadCustomizedResults = false;
    tTempRootTest::TearDown();
  }
  // The fake clock sets "now" for date filtering; the filter test moves it on.
  tFakeClock fClock{45200.5};
};

}  // namespace

TEST_F(tResultFilesTest, BadChecksumsAtTheEndAreCountedAndTheFileRewrittenSafely)
{
  const QString file = gPath.GetResultsFile(1);
  const QByteArray good = Records({{1, 45001}, {1, 45002}, {1, 45003}}, tResultDataVersion::rdv10);
  QByteArray bad = Records({{1, 45004}, {1, 45005}, {1, 45006}}, tResultDataVersion::rdv10);
  // Flips one bit at three positions, 366 bytes apart, inside the appended block. Three bad
  // checksums follow, all after the last good record.
  for (int k = 0; k < 3; ++k)
    bad[k * 366 + 40] = char(bad[k * 366 + 40] ^ 1);
  ASSERT_TRUE(WriteFileBytes(file, good + bad));

  tWarnCatcher warnings;
  tResultsLoginUser list(1);
  list.LoadResults();
  EXPECT_EQ(Dates(list), (std::vector<double>{45001, 45002, 45003}));
  EXPECT_EQ(list.ResultsBadChecksumCount(), 3);
  EXPECT_EQ(list.ResultsLastBadChecksumCount(), 3);
  EXPECT_TRUE(
      warnings.Contains("LoadResultsFromFile(Res001.da6): 3 invalid results removed. Hereof 3 from end of file."));
  // Because the bad records all lie at the end, the file is rewritten with just the good bytes,
  // and nothing counts as unloaded afterwards.
  EXPECT_EQ(ReadFileBytes(file), good);
  EXPECT_EQ(ReadFileBytes(file + ".damaged"), good + bad);  // the damaged file is kept aside
  EXPECT_FALSE(list.FileHasUnloadedRecords());
}

TEST_F(tResultFilesTest, AnotherUsersRecordIsLeftOutAndLoadingGoesOn)
{
  const QString file = gPath.GetResultsFile(1);
  const QByteArray bytes = Records({{1, 45001}, {2, 45002}, {1, 45003}}, tResultDataVersion::rdv10);
  ASSERT_TRUE(WriteFileBytes(file, bytes));
  tWarnCatcher warnings;
  tResultsLoginUser list(1);
  list.LoadResults();
  // The record of user 2 is skipped with a warning, and the third record still loads.
  EXPECT_EQ(Dates(list), (std::vector<double>{45001, 45003}));
  EXPECT_TRUE(warnings.Contains("UserID in result:2 <> filenameID:1"));
  EXPECT_TRUE(list.FileHasUnloadedRecords());

  // A rewrite keeps the record it did not take: the old file stays beside the new one.
  ASSERT_TRUE(list.MergeResult(MakeResult({1, 45010}), false));
  // The rewrite drops the foreign record from the file, so the original bytes go to ".damaged" and
  // no ".bak" is left.
  ASSERT_TRUE(list.SaveAllResults(true));
  EXPECT_EQ(ReadFileBytes(file + ".damaged"), bytes);
  EXPECT_EQ(ReadFileBytes(file), Records({{1, 45001}, {1, 45003}, {1, 45010}}, tResultDataVersion::rdv10));
  EXPECT_FALSE(QFileInfo::exists(gPath.ResultsFolder() + "Res001.bak"));
}

TEST_F(tResultFilesTest, UnreadableTailIsKeptAsideBeforeARewrite)
{
  const QString file = gPath.GetResultsFile(1);
  // 100 bytes of 'x' after two valid records cannot be read as a record.
  const QByteArray bytes = Records({{1, 45001}, {1, 45002}}, tResultDataVersion::rdv10) + QByteArray(100, 'x');
  ASSERT_TRUE(WriteFileBytes(file, bytes));
  tResultsLoginUser list(1);
  list.LoadResults();
  EXPECT_EQ(list.Count(), 2);
  // Either flag may report the unreadable tail, and saving still keeps the original as ".damaged".
  EXPECT_TRUE(list.StoppedBeforeEnd() || list.FileHasUnloadedRecords());
  ASSERT_TRUE(list.SaveAllResults(false));
  EXPECT_EQ(ReadFileBytes(file + ".damaged"), bytes);
}

TEST_F(tResultFilesTest, DeleteResultsInTheOlderLayout)
{
  const QString file = gPath.GetResultsFile(1);
  // Day limit 45050: older results go unless teacher-assigned and still to be submitted; a
  // record of user 0 goes whatever its date.
  const std::vector<tShape> all = {
      {1, 45000.5}, {1, 45100.5}, {1, 45001.5, true, true}, {1, 45002.5, true, false}, {0, 45100.5}};
  const QByteArray bytes = Records(all, tResultDataVersion::rdv10);
  ASSERT_TRUE(WriteFileBytes(file, bytes));
  tResultsLoginUser list(1);

  int deleted = -1;
  // With true the call only counts: three would go (the old plain result, the old upload result
  // not assigned by a teacher, and the user 0 record), and the file is unchanged.
  ASSERT_TRUE(list.DeleteResults(45050.7, deleted, true));
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(ReadFileBytes(file), bytes);

  // The same limit now rewrites the file, leaving the newer result and the old teacher-assigned
  // upload.
  ASSERT_TRUE(list.DeleteResults(45050.7, deleted, false));
  EXPECT_EQ(deleted, 3);
  const QByteArray kept = Records({all[1], all[2]}, tResultDataVersion::rdv10);
  EXPECT_EQ(ReadFileBytes(file), kept);

  // Nothing to delete: the file stays byte for byte.
  ASSERT_TRUE(list.DeleteResults(45050.7, deleted, false));
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(ReadFileBytes(file), kept);
  EXPECT_FALSE(QFileInfo::exists(gPath.ResultsFolder() + "Res001.tmp"));
}

TEST_F(tResultFilesTest, AppendedResultsAndTheResultsStillToBeSubmitted)
{
  tResultsLoginUser list(4);
  tWarnCatcher warnings;
  auto foreign = MakeResult({5, 45000});
  // A result of another user is refused with a warning naming both IDs.
  EXPECT_FALSE(list.SaveResult(*foreign));
  EXPECT_TRUE(warnings.Contains("aResult.UserID(5)<>LoadedUserID(4)"));
  for (const tShape& shape : {tShape{4, 45001, true}, tShape{4, 45002, false}, tShape{4, 45003, true, false, true}})
    ASSERT_TRUE(list.SaveResult(*MakeResult(shape)));
  EXPECT_EQ(list.Count(), 0);  // appends go to the file only

  // Loading reads back what SaveResult appended, in date order.
  list.LoadResults();
  EXPECT_EQ(Dates(list), (std::vector<double>{45001, 45002, 45003}));
  // Only results flagged for upload are loaded, and the customized one is left out until
  // gUploadCustomizedResults allows it.
  list.LoadUnsubmittedCloudResults(0);
  EXPECT_EQ(Dates(list), (std::vector<double>{45001}));
  gUploadCustomizedResults = true;
  list.LoadUnsubmittedCloudResults(0);
  EXPECT_EQ(Dates(list), (std::vector<double>{45001, 45003}));
}

TEST_F(tResultFilesTest, DoubleFileModeMarksSubmittedResultsInBothFiles)
{
  // A cloud login with API 12 turns on double files, so every save goes to both the older file and
  // the ".da8" file.
  gPath.SetCloudAccountLoggedIn(true, "play", tCloudApiVersion::cavApi12);
  ASSERT_TRUE(gPath.UseDoubleResultVersionFiles());
  tResultsLoginUser list(6);
  ASSERT_TRUE(list.FilenameV8().endsWith("Res006.da8"));
  for (double date : {45001.0, 45002.0, 45003.0})
    ASSERT_TRUE(list.SaveResult(*MakeResult({6, date, true})));

  list.LoadResults();
  ASSERT_EQ(list.Count(), 3);
  // The first two were submitted.
  tResultMemoryList submitted(false);
  for (int i = 0; i < 2; ++i) {
    // Each result must be marked changed before ClearDoUploadFlag writes it, and the call empties
    // the list it was given.
    list[i]->SetOption(tResultOption::roDoUpload, false);
    list[i]->DataChanged();
    submitted.Add(list[i]);
  }
  ASSERT_TRUE(list.ClearDoUploadFlag(submitted));
  EXPECT_EQ(submitted.Count(), 0);

  // Both files are read in their own versions and must show the same flags with no bad checksums.
  for (auto [name, version] : {std::pair{list.Filename(), tResultDataVersion::rdv10},
                               std::pair{list.FilenameV8(), tResultDataVersion::rdv20}}) {
    tResultMemoryList stored(true);
    ASSERT_TRUE(stored.LoadFromFile(name, version));
    ASSERT_EQ(stored.Count(), 3) << name.toStdString();
    EXPECT_EQ(stored.ResultsBadChecksumCount(), 0);
    EXPECT_FALSE(stored[0]->GetOption(tResultOption::roDoUpload)) << name.toStdString();
    EXPECT_FALSE(stored[1]->GetOption(tResultOption::roDoUpload)) << name.toStdString();
    EXPECT_TRUE(stored[2]->GetOption(tResultOption::roDoUpload)) << name.toStdString();
  }

  // Deleting old results: a V8 result of an older day that is still to be submitted stays.
  int deleted = 0;
  // With limit 45010 all three results are older, but the third is still to be submitted, so two
  // are deleted.
  ASSERT_TRUE(list.DeleteResults(45010, deleted, false));
  EXPECT_EQ(deleted, 2);
  list.LoadResults();
  EXPECT_EQ(Dates(list), (std::vector<double>{45003}));
}

TEST(tResultMemoryList, MergeResult)
{
  tResultMemoryList list(true);
  EXPECT_TRUE(list.MergeResult(MakeResult({1, 45001}), false));
  // MergeResult returns false when nothing changes: adding a duplicate, or deleting a result that
  // is absent.
  EXPECT_FALSE(list.MergeResult(MakeResult({1, 45001}), false));  // a duplicate
  EXPECT_FALSE(list.MergeResult(MakeResult({1, 45002}), true));   // deletion of an absent one
  EXPECT_TRUE(list.MergeResult(MakeResult({1, 45000}), false));
  EXPECT_TRUE(list.MergeResult(MakeResult({1, 45001}), true));  // deletion of a present one
  EXPECT_EQ(Dates(list), (std::vector<double>{45000}));

  tResultMemoryList source(true);
  source.Add(MakeResult({1, 45005}).release());
  source.Add(MakeResult({1, 45000}).release());
  source.Add(MakeResult({1, 44000, false, false, true}).release());
  // The 45000 result is already present, so two of the three merge, and all three leave source.
  EXPECT_EQ(list.MergeResults(source), 2);
  EXPECT_EQ(source.Count(), 0);
  list.Sort();
  EXPECT_EQ(Dates(list), (std::vector<double>{44000, 45000, 45005}));
  list.UpdateUsedCourseIDs();
  // The customized result contributes course ID 0, and IDs come out ascending.
  EXPECT_EQ(*list.CourseIDsInList(), (std::vector<uint64_t>{0, 77}));
  std::vector<uint64_t> ids{77, 5};
  // Only missing IDs are appended, and the IDs already in the vector keep their order.
  list.AddCourseIDsInList(ids);
  EXPECT_EQ(ids, (std::vector<uint64_t>{77, 5, 0}));
}

TEST_F(tResultFilesTest, ImportFromABackup)
{
  tResultsLoginUser list(3);
  ASSERT_TRUE(list.MergeResult(MakeResult({3, 45001}), false));
  QByteArray backup = Records({{9, 45001}, {9, 45002}, {9, 45003, false, false, true}}, tResultDataVersion::rdv20);
  QBuffer stream(&backup);
  stream.open(QIODevice::ReadOnly);
  // The result dated 45001 is already in the list, so two of the three backup records are
  // imported.
  EXPECT_EQ(list.ImportFromStream(stream, tResultDataVersion::rdv20, true), 2);
  ASSERT_EQ(Dates(list), (std::vector<double>{45001, 45002, 45003}));
  // Imported records take the list's user ID instead of 9, get the upload flag unless customized,
  // and lose their checksum state.
  EXPECT_EQ(list[1]->UserID(), 3);
  EXPECT_TRUE(list[1]->GetOption(tResultOption::roDoUpload));
  EXPECT_FALSE(list[2]->GetOption(tResultOption::roDoUpload));  // customised, not submitted
  EXPECT_EQ(list[1]->ChecksumState(), tCheckSumstate::crcNotCalculated);
}

TEST_F(tResultFilesTest, Filter)
{
  tFilterSettings filter;
  EXPECT_TRUE(filter.IsAllTime());
  // Out-of-range ID 15 falls back to excNone, while 9 maps to melody dictation.
  filter.SafeSetExerciseID(15);
  EXPECT_EQ(filter.ExerciseID(), tExerciseID::excNone);
  filter.SafeSetExerciseID(9);
  EXPECT_EQ(filter.ExerciseID(), tExerciseID::excMelodyDict);

  // A custom range from 2023-08-13 to today, stored (an end of today is not stored: the
  // settings keep their own value, here 0 = today), and restored five days later.
  filter.SetDatesFromSettings(45152.4, 45200.2, 2);
  // Code 2 means a custom range, and the start 45152.4 is cut to day 45152.
  EXPECT_TRUE(filter.UsesCustomDateRange());
  EXPECT_EQ(filter.EffectiveFromDate(), 45152);
  double from = 0, to = 0;
  int code = 0;
  filter.GetDatesToSettings(from, to, code);
  EXPECT_EQ(from, 45152);
  EXPECT_EQ(to, 0);
  EXPECT_EQ(code, 2);
  fClock.SetNow(45205.5);
  tFilterSettings restored;
  restored.SetDatesFromSettings(from, to, code);
  EXPECT_TRUE(restored.UsesCustomDateRange());
  EXPECT_EQ(restored.EffectiveFromDate(), 45152);
  // Code 1 means all time. Code -7 counts back from today's day 45205 to 45198.
  restored.SetDatesFromSettings(from, to, 1);
  EXPECT_TRUE(restored.IsAllTime());
  restored.SetDatesFromSettings(from, to, -7);
  EXPECT_EQ(restored.EffectiveFromDate(), 45198);

  tResultMemoryList source(true);
  for (const tShape& shape :
       {tShape{1, 45190}, tShape{1, 45199}, tShape{1, 45204, false, false, true}, tShape{1, 45205.9}})
    source.Add(MakeResult(shape).release());
  tFilteredResultList filtered;
  filtered.Filter().Assign(restored);
  // With false, true, the list comes newest first and leaves out the customized result. With true,
  // false, it is oldest first and includes it. 45190 is before 45198, so it is left out both
  // times.
  filtered.FilterResults(source, false, true);
  EXPECT_EQ(Dates(filtered), (std::vector<double>{45205.9, 45199}));
  filtered.FilterResults(source, true, false);
  EXPECT_EQ(Dates(filtered), (std::vector<double>{45199, 45204, 45205.9}));
  EXPECT_EQ(source.Count(), 4);  // the filtered list refers to them only
}

TEST_F(tResultFilesTest, CachedOnlineUsersHaveTheirOwnResultFile)
{
  gPath.SetCloudAccountLoggedIn(true, "teacher", tCloudApiVersion::cavApi11);
  tResultsCloudCache cache(5, "ann/lee?");
  // The name "ann/lee?" loses its '/' and '?' in the file name, and with API 11 there is no ".da8"
  // file.
  EXPECT_EQ(cache.Filename(), gPath.GetCloudCacheFolderPath() + "Result_annlee.da6");
  EXPECT_TRUE(cache.FilenameV8().isEmpty());
  ASSERT_TRUE(WriteFileBytes(cache.Filename(),
                             Records({{5, 45001}, {5, 45002, false, false, true}}, tResultDataVersion::rdv10)));
  // With false, the customized cached result is not loaded.
  cache.LoadResults(false);
  EXPECT_EQ(Dates(cache), (std::vector<double>{45001}));
  EXPECT_FALSE(cache.DeleteResultFile());
}
