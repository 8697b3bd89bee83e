// The online course caches: the CSV files (bytes written by hand), the look-ups by id and path,
// the decisions which course files to download, and the assignments' look-ups.
#include "online/uCloudCourseCache.h"

#include "foundation/uOSCommon_Paths.h"
#include "online/uCloudConnect.h"
#include "support/kvReports.h"
#include "support/kvTempRoot.h"
#include "users/uAssignments.h"

#include <QFile>
#include <gtest/gtest.h>

#include <ostream>

// gtest picks this overload when an EXPECT_EQ on course items fails, and prints each item as {file
// name, title, author, course id, version} instead of raw bytes.
static void PrintTo(const tCourseListItem& aItem, std::ostream* aOut)
{
  *aOut << '{' << testing::PrintToString(aItem.Filename.toStdString()) << ", "
        << testing::PrintToString(aItem.Title.toStdString()) << ", "
        << testing::PrintToString(aItem.Author.toStdString()) << ", " << aItem.CourseID << ", " << aItem.Version << '}';
}

namespace {

// 2^63 = 9223372036854775808, the top bit of a 64-bit id: the CSV writer stores it as
// -9223372036854775808, so it checks that the signed text form reads back as the unsigned id.
constexpr uint64_t cHighID = uint64_t(1) << 63;

// Every test runs in a temporary data root with the paths initialised and the cloud account "acc"
// logged in under API 1.2, so the cloud-cache folder that the lists read and write exists.
class tCourseCacheTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    // The login must come before any CachePath call, because the cloud-cache file path depends on
    // the logged-in account.
    gPath.SetCloudAccountLoggedIn(true, QStringLiteral("acc"), tCloudApiVersion::cavApi12);
  }
  void TearDown() override
  {
    // Logging out before the temporary root goes away means the next test starts with no account
    // and sets its own.
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    tTempRootTest::TearDown();
  }
  static QString CachePath(const QString& aName) { return gPath.GetCloudCacheFilePath(aName); }
  // A downloaded course file in the cloud-cache folder.
  static void PlaceCourseFile(const QString& aName) { ASSERT_TRUE(WriteFileBytes(CachePath(aName), "tut")); }

  // Copies the items by value, so two lists can be compared whole with EXPECT_EQ and printed
  // through PrintTo.
  static std::vector<tCourseListItem> ItemsOf(const tCloudCoursesCacheList& aList)
  {
    std::vector<tCourseListItem> items;
    for (int i = 0; i < aList.Count(); ++i)
      items.push_back(*aList.Items(i));
    return items;
  }
  // Gathers the reports raised during a test; a test takes them and expects none unless a load
  // failed.
  tReports fReports;
};

// ---------------------------------------------------------------------------------------------
// The files

TEST_F(tCourseCacheTest, WritesTheFileByteForByteAndReadsItBack)
{
  // The three items cover the cases that need quoting: a comma, double quotes and CR LF; a bare LF
  // in the author; a lone CR in the title; an empty title; version -1; and ids at both ends of the
  // unsigned range.
  tCloudCoursesCacheOnline list;
  list.AddCourse("scales.tut", "Scales, \"major\"\r\nand minor", "Ann Lee", cHighID, 3);
  list.AddCourse("two words.tut", "", "line\nbreak", 42, -1);
  list.AddCourse("\xC3\x9C"
                 "bung.tut",
                 "cr\ronly", "O'Neil", UINT64_MAX, 12);
  ASSERT_TRUE(list.SaveToCache());

  // The expected bytes show the format: a UTF-8 byte-order mark, CR LF after each line, and a
  // field quoted only when it holds a comma, quote, CR or LF, with inner quotes doubled. The
  // apostrophe and the space in "two words.tut" stay unquoted, and UINT64_MAX is written as -1.
  const QByteArray expected = "\xEF\xBB\xBF"
                              "scales.tut,\"Scales, \"\"major\"\"\r\nand minor\",Ann Lee,-9223372036854775808,3\r\n"
                              "two words.tut,,\"line\nbreak\",42,-1\r\n"
                              "\xC3\x9C"
                              "bung.tut,\"cr\ronly\",O'Neil,-1,12\r\n";
  EXPECT_EQ(ReadFileBytes(CachePath("CourseList.csv")), expected);

  // A fresh list read from the same file gives equal items, so the signed ids read back as the
  // original unsigned values.
  tCloudCoursesCacheOnline again;
  EXPECT_TRUE(again.LoadFromCache());
  EXPECT_TRUE(again.HasBeenLoaded());
  EXPECT_EQ(ItemsOf(again), ItemsOf(list));
  EXPECT_TRUE(fReports.Take().isEmpty());
}

TEST_F(tCourseCacheTest, ReadsHandWrittenFiles)
{
  struct tCase
  {
    const char* Name;
    QByteArray Bytes;
    std::vector<tCourseListItem> Items;
    bool Loaded;
  };
  // A file with no byte-order mark, LF ends and no final line end still loads. A missing or
  // non-numeric fifth field gives version -1. Text after a closing quote is appended ("T"ail gives
  // Tail). A second byte-order mark becomes U+FEFF in the file name. A line with too few fields or
  // a bad id stops the load, keeping only the lines before it.
  const std::vector<tCase> cases = {
      {"no byte-order mark, LF, four fields, no last line end",
       "a.tut,T,A,5\nb.tut,T2,A2,6,2",
       {{"a.tut", "T", "A", 5, -1}, {"b.tut", "T2", "A2", 6, 2}},
       true},
      {"a version that is no number",
       "\xEF\xBB\xBF"
       "a.tut,T,A,5,x\r\n",
       {{"a.tut", "T", "A", 5, -1}},
       true},
      {"a quoted file name across a line end, text after its closing quote",
       "\"x\r\ny\",\"T\"ail,A,1,1\r\n",
       {{"x\r\ny", "Tail", "A", 1, 1}},
       true},
      {"the unsigned reading of a high id", "a,T,A,18446744073709551615,1\r\n", {{"a", "T", "A", UINT64_MAX, 1}}, true},
      {"only the byte-order mark", "\xEF\xBB\xBF", {}, true},
      {"a second byte-order mark belongs to the file name",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "a,T,A,1,1\r\n",
       {{QString(QChar(0xFEFF)) + "a", "T", "A", 1, 1}},
       true},
      {"a line of three fields stops the load",
       "\xEF\xBB\xBF"
       "a.tut,T,A,5,1\r\nb.tut,T,A\r\nc.tut,T,A,7,1\r\n",
       {{"a.tut", "T", "A", 5, 1}},
       false},
      {"a course id that is no number stops the load",
       "a.tut,T,A,5,1\r\nb.tut,T,A,x,1\r\nc.tut,T,A,7,1\r\n",
       {{"a.tut", "T", "A", 5, 1}},
       false},
      {"a line broken by an unquoted line break (as older files may hold) stops there",
       "a.tut,Two\r\nlines,A,5,1\r\n",
       {},
       false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(WriteFileBytes(CachePath("CourseList.csv"), c.Bytes));
    tCloudCoursesCacheOnline list;
    // The item added before loading never shows up in the expected items, so a load, even a failed
    // one, replaces what the list held.
    list.AddCourse("old.tut", "Old", "", 1, 1);
    EXPECT_EQ(list.LoadFromCache(), c.Loaded);
    EXPECT_EQ(list.HasBeenLoaded(), c.Loaded);
    EXPECT_EQ(ItemsOf(list), c.Items);
    const QStringList reports = fReports.Take();
    // A report appears exactly when the load fails, and the first report names the method and the
    // CSV item.
    EXPECT_EQ(reports.isEmpty(), c.Loaded) << reports.join("\n").toStdString();
    if (!c.Loaded) {
      EXPECT_TRUE(reports.value(0).contains("tCloudCoursesCacheOnline.LoadFromCache | CourseList.csv item"))
          << reports.value(0).toStdString();
    }
  }
}

TEST_F(tCourseCacheTest, AMissingOrOversizedFileLeavesTheListEmpty)
{
  tCloudCoursesCacheOnline list;
  list.AddCourse("old.tut", "Old", "", 1, 1);
  // With no file the load returns false and empties the list, but it raises no report.
  EXPECT_FALSE(list.LoadFromCache());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(fReports.Take().isEmpty());

  QByteArray big = "a.tut,T,A,5,1\r\n";
  // big starts as a 15-byte line and gets cMaxCacheFileBytes + 1 - 15 spaces appended, so the file
  // is one byte over the limit. The load rejects it without reading any item, and it leaves one
  // report.
  big.append(QByteArray(tCloudCoursesCacheList::cMaxCacheFileBytes + 1 - big.size(), ' '));
  ASSERT_TRUE(WriteFileBytes(CachePath("CourseList.csv"), big));
  EXPECT_FALSE(list.LoadFromCache());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.HasBeenLoaded());
  EXPECT_EQ(fReports.Take().size(), 1);
}

TEST_F(tCourseCacheTest, TheOnlineListIsUpdatedOnlyAfterAnAnswerSinceItWasClearedOrLoaded)
{
  tCloudCoursesCacheOnline list;
  EXPECT_FALSE(list.HasBeenUpdated());
  tXMLtutorData record;
  record.Filename = "a.tut";
  record.Title = "A";
  record.TutorID = 9;
  record.Version = 1;
  // Both calls carry TutorID 9, so the second replaces the first instead of adding another item.
  // That is why Count stays 1 with title A2 and version 2, and the author is empty because the
  // record set none.
  list.AddOrUpdateCourse(record);
  record.Title = "A2";
  record.Version = 2;
  list.AddOrUpdateCourse(record);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(*list.Items(0), tCourseListItem("a.tut", "A2", "", 9, 2));
  // CacheUpdated sets the updated flag and writes CourseList.csv, which the next line checks.
  list.CacheUpdated();
  EXPECT_TRUE(list.HasBeenUpdated());
  EXPECT_TRUE(QFile::exists(CachePath("CourseList.csv")));
  // Loading from the file clears the updated flag, because updated means an answer arrived after
  // the last load or clear.
  EXPECT_TRUE(list.LoadFromCache());
  EXPECT_FALSE(list.HasBeenUpdated());
  EXPECT_EQ(list.Count(), 1);
  list.CacheUpdated();
  // Clear resets both the updated and the loaded flag.
  list.Clear();
  EXPECT_FALSE(list.HasBeenUpdated());
  EXPECT_FALSE(list.HasBeenLoaded());
}

TEST_F(tCourseCacheTest, LocalItemsWhoseFilesAreGoneDropOutOnLoadSaveAndUpdate)
{
  PlaceCourseFile("kept.tut");
  // Only kept.tut exists in the cache folder, so loading drops gone.tut and rewrites
  // CourseListLocal.csv without it.
  ASSERT_TRUE(WriteFileBytes(CachePath("CourseListLocal.csv"), "\xEF\xBB\xBF"
                                                               "gone.tut,G,,1,1\r\nkept.tut,K,,2,1\r\n"));
  tCloudCoursesCacheLocal list;
  EXPECT_TRUE(list.LoadFromCache());
  EXPECT_EQ(ItemsOf(list), (std::vector<tCourseListItem>{{"kept.tut", "K", "", 2, 1}}));
  EXPECT_EQ(ReadFileBytes(CachePath("CourseListLocal.csv")), "\xEF\xBB\xBF"
                                                             "kept.tut,K,,2,1\r\n");

  list.AddCourse("new.tut", "N", "", 3, 1);
  // new.tut has no file yet, so CacheUpdated drops it again and Count stays 1.
  list.CacheUpdated();
  EXPECT_EQ(list.Count(), 1);
  PlaceCourseFile("new.tut");
  list.AddCourse("new.tut", "N", "", 3, 1);
  // With new.tut placed and kept.tut deleted, the save keeps only the item whose file is there.
  ASSERT_TRUE(QFile::remove(CachePath("kept.tut")));
  EXPECT_TRUE(list.SaveToCache());
  EXPECT_EQ(ReadFileBytes(CachePath("CourseListLocal.csv")), "\xEF\xBB\xBF"
                                                             "new.tut,N,,3,1\r\n");
  // Without an account there is no folder to look in: the items stay.
  gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
  // Logged out, the check cannot resolve the folder: it reports success and removes nothing.
  EXPECT_TRUE(list.CheckFilesExists());
  EXPECT_EQ(list.Count(), 1);
}

// ---------------------------------------------------------------------------------------------
// Look-ups

class tCloudCourseCacheTest : public tCourseCacheTest
{
protected:
  // Each test gets its own tCloudCourseCache with an empty online list and an empty local list.
  void SetUp() override
  {
    tCourseCacheTest::SetUp();
    fCache = std::make_unique<tCloudCourseCache>();
  }
  void TearDown() override
  {
    // The cache is destroyed before the base fixture logs out, so the assignment hooks it installs
    // are gone before the next test.
    fCache.reset();
    tCourseCacheTest::TearDown();
  }
  std::unique_ptr<tCloudCourseCache> fCache;
};

TEST_F(tCloudCourseCacheTest, AFullPathInsideTheCacheFolderFindsTheLocalItemOnly)
{
  fCache->OnlineList().AddCourse("a.tut", "Online", "", 5, 1);
  fCache->LocalList().AddCourse("a.tut", "Local", "", 5, 1);
  const QString full = CachePath("a.tut");
  EXPECT_EQ(fCache->LocalList().GetCourse(full)->Title, "Local");
  EXPECT_EQ(fCache->OnlineList().GetCourse(full), nullptr);
  tCourseListType type = tCourseListType::cltNotSet;
  EXPECT_EQ(fCache->GetCourse(tCourseIDType::citCoursePath, 0, full, type)->Title, "Local");
  EXPECT_EQ(type, tCourseListType::cltLocal);
  // The assignment inside the call resets the in/out type to cltNotSet, so the lookup searches
  // both lists and reports the online one as the list it found.
  EXPECT_EQ(fCache->GetCourse(tCourseIDType::citCoursePath, 0, "a.tut", type = tCourseListType::cltNotSet)->Title,
            "Online");
  EXPECT_EQ(type, tCourseListType::cltOnline);
  EXPECT_EQ(fCache->LocalList().GetCourse(QString()), nullptr);
}

TEST_F(tCloudCourseCacheTest, TheListTypeSaysWhereToLookAndWhereTheItemWasFound)
{
  fCache->OnlineList().AddCourse("on.tut", "Online", "", 5, 1);
  fCache->LocalList().AddCourse("loc.tut", "Local", "", 5, 1);
  fCache->LocalList().AddCourse("only.tut", "Only local", "", 6, 1);
  struct tCase
  {
    tCourseListType Asked;
    uint64_t ID;
    const char* Title;  // nullptr: none
    tCourseListType Found;
  };
  // cltNotSet searches the online list first and then the local list (id 5 is found online, id 6
  // only locally). A given type limits the search to that list. A miss, including id 0, sets the
  // type back to cltNotSet.
  const tCase cases[] = {
      {tCourseListType::cltNotSet, 5, "Online", tCourseListType::cltOnline},
      {tCourseListType::cltOnline, 5, "Online", tCourseListType::cltOnline},
      {tCourseListType::cltLocal, 5, "Local", tCourseListType::cltLocal},
      {tCourseListType::cltOnline, 6, nullptr, tCourseListType::cltNotSet},
      {tCourseListType::cltNotSet, 6, "Only local", tCourseListType::cltLocal},
      {tCourseListType::cltNotSet, 0, nullptr, tCourseListType::cltNotSet},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "asked " << Ord(c.Asked) << " id " << c.ID);
    tCourseListType type = c.Asked;
    const tCourseListItem* item = fCache->GetCourse(tCourseIDType::citCourseID, c.ID, {}, type);
    EXPECT_EQ(item ? item->Title : QString(), c.Title ? QString(c.Title) : QString());
    EXPECT_EQ(type, c.Found);
  }
  tCourseListType type = tCourseListType::cltNotSet;
  // With citNotSet no key is chosen, so nothing is found even though on.tut exists.
  EXPECT_EQ(fCache->GetCourse(tCourseIDType::citNotSet, 5, "on.tut", type), nullptr);
  // Without a list type both lists are searched; asking only the online list for a local course
  // gives an empty path or id 0.
  EXPECT_EQ(fCache->GetCoursePath(6), "only.tut");
  EXPECT_EQ(fCache->GetCoursePath(6, tCourseListType::cltOnline), "");
  EXPECT_EQ(fCache->GetCourseID("loc.tut"), 5u);
  EXPECT_EQ(fCache->GetCourseID("loc.tut", tCourseListType::cltOnline), 0u);
}

TEST_F(tCloudCourseCacheTest, AnswersTheAssignmentsLookUpsWhileItLives)
{
  fCache->OnlineList().AddCourse("on.tut", "Online", "", cHighID, 1);
  fCache->LocalList().AddCourse("loc.tut", "Local", "", 8, 1);
  // The cache installs both gAssignments callbacks when it is created, so assignments can turn a
  // course path into an id and back.
  ASSERT_TRUE(gAssignments.OnGetCourseID);
  ASSERT_TRUE(gAssignments.OnGetCoursePath);
  uint64_t id = 0;
  // A full cache path resolves through the local list to id 8, and the high id resolves to the
  // online item's bare file name.
  EXPECT_TRUE(gAssignments.OnGetCourseID(CachePath("loc.tut"), id));
  EXPECT_EQ(id, 8u);
  EXPECT_FALSE(gAssignments.OnGetCourseID("none.tut", id));
  QString path;
  EXPECT_TRUE(gAssignments.OnGetCoursePath(cHighID, path));
  EXPECT_EQ(path, "on.tut");
  EXPECT_FALSE(gAssignments.OnGetCoursePath(77, path));

  // Destroying the cache clears both callbacks, so no callback is left pointing at a freed cache.
  fCache.reset();
  EXPECT_FALSE(gAssignments.OnGetCourseID);
  EXPECT_FALSE(gAssignments.OnGetCoursePath);
}

TEST_F(tCloudCourseCacheTest, RemoveCoursesNotToDownloadKeepsNewAndChangedOnlineFiles)
{
  auto& online = fCache->OnlineList();
  auto& local = fCache->LocalList();
  online.AddCourse("v2.tut", "", "", 1, 3);
  local.AddCourse("v2.tut", "", "", 1, 2);
  online.AddCourse("v3.tut", "", "", 2, 3);
  local.AddCourse("v3.tut", "", "", 2, 3);
  online.AddCourse("new.tut", "", "", 3, 1);
  online.AddCourse("otherid.tut", "", "", 4, 1);
  local.AddCourse("otherid.tut", "", "", 40, 1);
  local.AddCourse("gone.tut", "", "", 5, 1);
  // v2.tut stays because its online version 3 is newer than local version 2. new.tut stays because
  // no local item has it. otherid.tut stays because the ids differ (4 online, 40 local). v3.tut is
  // dropped because the versions match, and gone.tut and "7" are dropped because the online list
  // lacks them. The kept names keep their order.
  QStringList names{"v2.tut", "v3.tut", "gone.tut", "new.tut", "7", "otherid.tut"};
  fCache->RemoveCoursesNotToDownload(names);
  EXPECT_EQ(names, (QStringList{"v2.tut", "new.tut", "otherid.tut"}));
}

TEST_F(tCloudCourseCacheTest, IntersectCourseIDsKeepsTheOnlineIdsAndNamesTheirFiles)
{
  fCache->OnlineList().AddCourse("eight.tut", "", "", 8, 1);
  fCache->LocalList().AddCourse("seven.tut", "", "", 7, 1);
  // Only 8 is in the online list, since 7 is local only and 9 is nowhere. The file names of the
  // kept ids are appended after the names already present.
  std::vector<uint64_t> ids{7, 8, 9};
  QStringList names{"before.tut"};
  fCache->OnlineList().IntersectCourseIDs(ids, names);
  EXPECT_EQ(ids, (std::vector<uint64_t>{8}));
  EXPECT_EQ(names, (QStringList{"before.tut", "eight.tut"}));
}

TEST_F(tCourseCacheTest, TheIdToPathListTakesTheFirstItemOfACourseId)
{
  tCloudCoursesCacheOnline list;
  list.AddCourse("first.tut", "", "", 5, 1);
  list.AddCourse("second.tut", "", "", 5, 2);
  list.AddCourse("six.tut", "", "", 6, 1);
  // The map holds full cache paths, and for the repeated id 5 the first item added wins over the
  // later, higher version.
  const std::map<uint64_t, QString> expected{{5, CachePath("first.tut")}, {6, CachePath("six.tut")}};
  EXPECT_EQ(list.GetAsIDFilenameList(), expected);
}

TEST_F(tCourseCacheTest, SortsByTheChosenTextCaseSensitively)
{
  tCloudCoursesCacheOnline list;
  // The sort compares case-sensitively, so upper case comes first: file names C < a < b give ids
  // 3, 2, 1; titles B < a < c give 2, 1, 3; authors C < a < b give 1, 3, 2.
  list.AddCourse("b", "a", "C", 1, 1);
  list.AddCourse("a", "B", "b", 2, 1);
  list.AddCourse("C", "c", "a", 3, 1);
  const auto order = [&list] {
    std::vector<uint64_t> ids;
    for (int i = 0; i < list.Count(); ++i)
      ids.push_back(list.Items(i)->CourseID);
    return ids;
  };
  list.SortByProperty(tCourseProperty::cpoFilename);
  EXPECT_EQ(order(), (std::vector<uint64_t>{3, 2, 1}));
  list.SortByProperty(tCourseProperty::cpoTitle);
  EXPECT_EQ(order(), (std::vector<uint64_t>{2, 1, 3}));
  list.SortByProperty(tCourseProperty::cpoAuthor);
  EXPECT_EQ(order(), (std::vector<uint64_t>{1, 3, 2}));
}

TEST_F(tCourseCacheTest, RemoveCoursesInCloudCacheDropsBlankNamesAndFilesThatAreThere)
{
  PlaceCourseFile("have.tut");
  // The blank " " and the empty name are dropped, and so is have.tut, both by bare name and by
  // full path, because its file exists. Only missing.tut is left to download.
  QStringList names{" ", "have.tut", "missing.tut", "", CachePath("have.tut")};
  tCloudCoursesCacheLocal::RemoveCoursesInCloudCache(names);
  EXPECT_EQ(names, (QStringList{"missing.tut"}));
}

}  // namespace
