/*
 * Tests tClasses and tEnrolledClasses against class records built byte by byte. The fixture logs
 * into a cloud account named "school" so that gPath.ClassFile() points into the temporary cache
 * folder. TearDown logs out again and clears the global assignments. The tClasses tests cover the
 * fixed 308-byte record layout, loading whole records only, keeping the selection across reloads,
 * the name-then-ID order, rewriting a single changed record, and the backup rule of a full save.
 * The tEnrolledClasses tests cover list order after removals and the count-prefixed stream form,
 * including counts the bytes cannot back.
 */
#include "users/uClasses.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uProgStr.h"
#include "support/kvReports.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "users/uAssignments.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// One class record laid out by hand: name at 0 (40 bytes), account at 40 (128), 128 zero bytes,
// local ID at 296, class ID at 300, teacher ID at 304, little-endian.
QByteArray Record(const QByteArray& aName, const QByteArray& aAccount, int32_t aClassID)
{
  // The buffer starts all zero, so a name or account shorter than its field ends up zero-padded.
  // Each replace() swaps out exactly as many bytes as it inserts, so the record stays 308 bytes as
  // long as every argument fits its field.
  QByteArray r(308, '\0');
  r.replace(0, aName.size(), aName);
  r.replace(40, aAccount.size(), aAccount);
  // Stores the class ID one byte at a time, lowest byte first. For example, ID 5 gives 05 00 00 00
  // at offsets 300 to 303.
  for (int i = 0; i < 4; ++i)
    r[300 + i] = char((uint32_t(aClassID) >> (8 * i)) & 0xFF);
  // Nonzero filler in the two ignored slots shows that reading skips them. Tests that compare
  // written bytes set these back to 0, because a written record carries zeros there.
  r[296] = 9;  // ignored when read
  r[304] = 9;  // ignored when read
  return r;
}

// Each test gets its own temporary root, a logged-in account (so the class file has a path) and a
// fresh tClasses. TearDown undoes these in reverse order.
class tClassesTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    // While an account is logged in, ClassFile() and GetCloudCacheFolderPath() name files in that
    // account's cache folder. Without a login both are empty.
    gPath.SetCloudAccountLoggedIn(true, QStringLiteral("school"), tCloudApiVersion::cavApi12);
    fClasses = std::make_unique<tClasses>();
  }
  void TearDown() override
  {
    fClasses.reset();
    gAssignments.Clear();
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    tTempRootTest::TearDown();
  }
  // Asked again on every call, so it follows the current login state.
  QString File() const { return gPath.ClassFile(); }
  std::unique_ptr<tClasses> fClasses;
};

TEST_F(tClassesTest, RecordLayout)
{
  // 0x01020304 gives four distinct ID bytes, so a swapped byte order would show. The 45-character
  // name is longer than the 40-byte name field.
  tClassInfo info(0x01020304, QString(45, u'n'), QStringLiteral("acc"));
  const QByteArray bytes = info.AsFileV6().ToBytes();
  ASSERT_EQ(bytes.size(), 308);
  QByteArray expected = Record(QByteArray(40, 'n'), "acc", 0x01020304);
  expected[296] = 0;
  expected[304] = 0;
  EXPECT_EQ(bytes, expected) << "a 45-character name keeps its first 40 bytes";

  tClassInfo short39(1, QString(39, u'a'), QString());
  // A 39-character name leaves the 40th byte of the field zero.
  EXPECT_EQ(short39.AsFileV6().ToBytes().at(39), '\0');
  // A multi-byte character that would not fit whole is dropped, never cut.
  tClassInfo umlaut(1, QString(39, u'a') + QChar(0xF6), QString());
  // 39 ASCII bytes plus a two-byte UTF-8 character would need 41 bytes. The round trip shows that
  // only the 39 'a's come back.
  tClassInfo back;
  back.SetAsFileV6(umlaut.AsFileV6());
  EXPECT_EQ(back.Name(), QString(39, u'a'));

  tFileClassV6 read;
  // The name field is decoded as UTF-8, and the 9s at 296 and 304 do not affect the result.
  ASSERT_TRUE(read.FromBytes(Record("Class \xC3\xB6", "acc", 12)));
  back.SetAsFileV6(read);
  EXPECT_EQ(back.Name(), QString::fromUtf8("Class \xC3\xB6"));
  EXPECT_EQ(back.CloudAccountname(), QStringLiteral("acc"));
  EXPECT_EQ(back.ClassID(), 12);
  // One byte short of a record is rejected.
  EXPECT_FALSE(read.FromBytes(QByteArray(307, '\0')));
}

TEST_F(tClassesTest, LoadingTakesWholeRecordsAndReportsATail)
{
  // The record with class ID 0 is not kept by LoadClasses. LoadClassFile with true as its second
  // argument keeps both records.
  ASSERT_TRUE(WriteFileBytes(File(), Record("B", "acc", 5) + Record("A", "acc", 0)));
  ASSERT_TRUE(fClasses->LoadClasses());
  ASSERT_EQ(fClasses->Count(), 1);
  EXPECT_EQ(fClasses->GetItem(0)->ClassID(), 5);
  // A successful load sets LastChange above zero.
  EXPECT_GT(fClasses->LastChange(), 0.0);

  ASSERT_TRUE(fClasses->LoadClassFile(File(), true));
  ASSERT_EQ(fClasses->Count(), 2);
  // "A" comes first although it is the second record in the file.
  EXPECT_EQ(fClasses->Names(0), QStringLiteral("A")) << "sorted by name";

  // The 84-byte tail is shorter than a record, so both whole records still load and the tail is
  // only reported.
  ASSERT_TRUE(WriteFileBytes(File(), Record("B", "acc", 5) + Record("A", "acc", 6) + QByteArray(84, 'x')));
  // Made before the load so that it collects the reports the load produces.
  tReports reports;
  EXPECT_TRUE(fClasses->LoadClasses());
  EXPECT_EQ(fClasses->Count(), 2);
  const QStringList texts = reports.Take();
  EXPECT_TRUE(texts.filter(QStringLiteral("lBytesRead > 0 at end of file")).size() >= 1)
      << texts.join('\n').toStdString();

  // A missing file is created empty.
  QFile::remove(File());
  // With the file gone, the load still succeeds, yields no classes and leaves an empty file in
  // place.
  EXPECT_TRUE(fClasses->LoadClasses());
  EXPECT_EQ(fClasses->Count(), 0);
  EXPECT_TRUE(QFile::exists(File()));
}

TEST_F(tClassesTest, TheSelectionSurvivesAReloadWhileItsClassIsThere)
{
  ASSERT_TRUE(WriteFileBytes(File(), Record("B", "acc", 5) + Record("A", "acc", 6)));
  ASSERT_TRUE(fClasses->LoadClasses());
  fClasses->SetSelectedClassID(5);
  ASSERT_TRUE(fClasses->LoadClasses());
  // ID 5 is still in the file, so the reload keeps the selection and resolves it to the reloaded
  // class B.
  EXPECT_EQ(fClasses->SelectedClassID(), 5);
  EXPECT_EQ(fClasses->SelectedClass()->Name(), QStringLiteral("B"));

  ASSERT_TRUE(WriteFileBytes(File(), Record("A", "acc", 6)));
  ASSERT_TRUE(fClasses->LoadClasses());
  // Class 5 is no longer in the file, so the selection becomes -2.
  EXPECT_EQ(fClasses->SelectedClassID(), -2);
  // A selection of -1 set on purpose survives a reload and resolves to no class.
  fClasses->SetSelectedClassID(-1);
  ASSERT_TRUE(fClasses->LoadClasses());
  EXPECT_EQ(fClasses->SelectedClassID(), -1);
  EXPECT_EQ(fClasses->SelectedClass(), nullptr);
  // Choosing an ID that is not loaded gives -2 at once, without a reload.
  fClasses->SetSelectedClassID(99);
  EXPECT_EQ(fClasses->SelectedClassID(), -2);
}

TEST_F(tClassesTest, ClassesWithEqualNamesAreAllKept)
{
  // Two names that differ only in case, plus a third name that sorts before both.
  ASSERT_TRUE(WriteFileBytes(File(), Record("maths", "acc", 9) + Record("Maths", "acc", 4) + Record("Art", "acc", 7)));
  ASSERT_TRUE(fClasses->LoadClasses());
  ASSERT_EQ(fClasses->Count(), 3);
  // Art (7) comes first, then the two maths classes in ascending ID order, 4 before 9, whatever
  // their case.
  EXPECT_EQ(fClasses->PrintClassIdStr(), QStringLiteral("{7,4,9}")) << "by name ignoring case, then by ID";
  EXPECT_EQ(fClasses->GetClass(9)->Name(), QStringLiteral("maths"));
  EXPECT_EQ(fClasses->GetClass(4)->Name(), QStringLiteral("Maths"));

  // MATHS with ID 3 sorts before 4 and 9 because it has the lowest ID among equal names.
  // CheckAddClass also writes the file, which then holds four 308-byte records.
  fClasses->CheckAddClass(std::make_unique<tClassInfo>(3, QStringLiteral("MATHS"), QStringLiteral("acc")));
  EXPECT_EQ(fClasses->PrintClassIdStr(), QStringLiteral("{7,3,4,9}"));
  EXPECT_EQ(ReadFileBytes(File()).size(), 4 * 308) << "the new class was saved";

  // An empty ID list gives "-". An unknown ID adds an empty title but keeps its separator, hence
  // "maths, ".
  EXPECT_EQ(fClasses->GetClassTitles({}), QStringLiteral("-"));
  EXPECT_EQ(fClasses->GetClassTitles({9, 7}), QStringLiteral("maths, Art"));
  EXPECT_EQ(fClasses->GetClassTitles({9, 100}), QStringLiteral("maths, "));
  // The unknown ID 100 is dropped. The filtered list follows the main list's order rather than the
  // request's, so Art (7) is first, and it holds the same objects as the main list.
  auto filtered = fClasses->GetFilteredClassList({9, 7, 100});
  ASSERT_EQ(filtered->Count(), 2);
  EXPECT_EQ(filtered->GetItem(0), fClasses->GetClass(7));
  // An empty filter gives the visible list all four classes.
  EXPECT_EQ(fClasses->GetVisibleClassList({})->Count(), 4);
  // A tClasses with nothing loaded prints empty braces.
  tClasses empty;
  EXPECT_EQ(empty.PrintClassIdStr(), QStringLiteral("{}"));
}

TEST_F(tClassesTest, CheckAddClassRewritesOnlyTheChangedRecord)
{
  const QByteArray original = Record("B", "acc", 5) + Record("A", "acc", 6);
  ASSERT_TRUE(WriteFileBytes(File(), original));
  ASSERT_TRUE(fClasses->LoadClasses());

  // The ID, name and account all equal the loaded record, so the file stays byte-identical.
  fClasses->CheckAddClass(std::make_unique<tClassInfo>(5, QStringLiteral("B"), QStringLiteral("acc")));
  EXPECT_EQ(ReadFileBytes(File()), original) << "nothing changed, nothing written";

  // Renaming class 5 rewrites only its own record, which is first in the file, with zeroed ignored
  // slots. The second record keeps its original bytes, including its 9s.
  fClasses->CheckAddClass(std::make_unique<tClassInfo>(5, QStringLiteral("C"), QStringLiteral("acc")));
  QByteArray expected = Record("C", "acc", 5);
  expected[296] = 0;
  expected[304] = 0;
  EXPECT_EQ(ReadFileBytes(File()), expected + original.mid(308));
  // "C" sorts after "A", so the renamed class moves to index 1.
  EXPECT_EQ(fClasses->Names(1), QStringLiteral("C")) << "the list stays sorted";
}

TEST_F(tClassesTest, SavingAllKeepsABackupUntilTheNewFileIsInPlace)
{
  const QByteArray original = Record("B", "acc", 5);
  ASSERT_TRUE(WriteFileBytes(File(), original));
  // The list was never loaded, so it holds only class Z. Record B, which is on disk, is not part
  // of it.
  fClasses->AddClass(std::make_unique<tClassInfo>(8, QStringLiteral("Z"), QStringLiteral("acc")));
  const QString backup = gPath.GetCloudCacheFolderPath() + QStringLiteral("Class.bak");

  // A leftover backup makes the full save fail, and the class file stays as it was.
  ASSERT_TRUE(WriteFileBytes(backup, "old"));
  EXPECT_FALSE(fClasses->SaveClasses(true));
  EXPECT_EQ(ReadFileBytes(File()), original);

  QFile::remove(backup);
  // With no backup in the way, the save succeeds and removes its backup. The file then holds only
  // class 8, because the unloaded record B is not written.
  EXPECT_TRUE(fClasses->SaveClasses(true));
  EXPECT_FALSE(QFile::exists(backup));
  EXPECT_EQ(ReadFileBytes(File()).mid(300, 4), QByteArray::fromHex("08000000"));
  EXPECT_EQ(ReadFileBytes(File()).size(), 308);
}

TEST_F(tClassesTest, ClassCoursePathsComeFromTheClassAssignments)
{
  ASSERT_TRUE(WriteFileBytes(File(), Record("A", "acc", 4) + Record("B", "acc", 9)));
  ASSERT_TRUE(fClasses->LoadClasses());
  // A class assignment for class 9 with a bare file name. The class's course path is that name
  // appended to the cloud cache folder.
  gAssignments.Add(std::make_unique<tAssignment>(tAssignmentTypeID::AssignmentClass(9), QStringLiteral("c.tut")));
  EXPECT_EQ(fClasses->GetClassCoursePath(9), gPath.GetCloudCacheFolderPath() + QStringLiteral("c.tut"));
  // Class 4 has no assignment, so its course path is empty.
  EXPECT_EQ(fClasses->GetClassCoursePath(4), QString());
  EXPECT_EQ(fClasses->GetClassesWithAssignedCourse(QStringLiteral("c.tut")), std::vector<int32_t>{9});
  // The not-in-class label shows the program string stored under 6306, wrapped in angle brackets.
  gProgStr.SetLines(6306, QStringLiteral("No class"));
  EXPECT_EQ(fClasses->GetStudentsNotInClassStr(), QStringLiteral("<No class>"));
}

TEST(EnrolledClasses, ListAndStreamForm)
{
  tEnrolledClasses enrolled;
  // 7 is enrolled twice; 0 and -3 are enrolled as well.
  for (int id : {4, 7, 9, 7, 0, -3})
    enrolled.Enroll(id);
  EXPECT_TRUE(enrolled.Changed());
  // Removing the same ID a second time reports false.
  EXPECT_TRUE(enrolled.Remove(4));
  EXPECT_FALSE(enrolled.Remove(4));
  // The duplicate 7 was kept once, so the list was 4, 7, 9, 0, -3. After removing 4 the order -3,
  // 7, 9, 0 matches filling the freed slot with the last ID. EnrolledClasses gives only 7 and 9,
  // leaving out 0 and -3.
  EXPECT_EQ(enrolled.ClassIDs(), (std::vector<int32_t>{-3, 7, 9, 0}));
  EXPECT_EQ(enrolled.EnrolledClasses(), (std::vector<int32_t>{7, 9}));

  tEnrolledClasses three;
  for (int id : {4, 7, 9})
    three.Enroll(id);
  three.Remove(4);
  // The same pattern with three IDs: removing 4 from 4, 7, 9 leaves 9, 7.
  EXPECT_EQ(three.ClassIDs(), (std::vector<int32_t>{9, 7}));

  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  // Returns the number of bytes written: a count and two IDs, four bytes each, makes 12. Saving
  // also clears Changed.
  EXPECT_EQ(three.SaveToStream(buffer), 12);
  EXPECT_FALSE(three.Changed());
  EXPECT_EQ(buffer.data(), QByteArray::fromHex("02000000"
                                               "09000000"
                                               "07000000"));

  tEnrolledClasses read;
  buffer.seek(0);
  // Reading from the start restores the IDs in their stored order.
  EXPECT_TRUE(read.LoadFromStream(buffer));
  EXPECT_EQ(read.ClassIDs(), (std::vector<int32_t>{9, 7}));
}

TEST(EnrolledClasses, AStoredCountIsBoundedByTheBytesPresent)
{
  struct
  {
    const char* Hex;
    std::vector<int32_t> Ids;
  } cases[] = {
      {"E8030000"
       "05000000"
       "06000000",
       {5, 6}},  // count 1000, two IDs present
      {"FFFFFFFF"
       "05000000",
       {}},          // negative count
      {"0200", {}},  // no whole count
  };
  // Each case starts with 99 enrolled and unsaved, so every load warns about overwriting unsaved
  // data. Each case fails, keeps only the IDs whose bytes are present, and leaves Changed false.
  for (const auto& c : cases) {
    QByteArray bytes = QByteArray::fromHex(c.Hex);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    tEnrolledClasses read;
    // Leaves the list changed, which is what triggers the warning checked below.
    read.Enroll(99);
    tWarnCatcher warnings;
    EXPECT_FALSE(read.LoadFromStream(buffer)) << c.Hex;
    EXPECT_EQ(read.ClassIDs(), c.Ids) << c.Hex;
    EXPECT_TRUE(warnings.Contains(QStringLiteral("overwriting unsaved data")));
    EXPECT_FALSE(read.Changed());
  }
}

}  // namespace
