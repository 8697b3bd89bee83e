/*
 * Tests tCloudCacheUsers, which applies XML pages of users from the cloud, keeps one
 * User_<name>.da6 file per user in the account's cache folder, and records a sync time. It also
 * tests the tCloudFilteredUsers views built on top. The fixture logs into account "school",
 * reports cloud mode as on, and loads the account's cache before each test. Apply feeds one page
 * to UpdateUsersFromCloudXMLList with a given server time and returns the number of users applied.
 * The tests cover reading the cache back in a new session, skipping an unreadable file, dropping
 * inactive and unlisted users, class filters, request throttling and statistics over organised
 * results.
 */
#include "users/uCloudCacheUsers.h"

#include "foundation/uOSCommon_Paths.h"
#include "support/kvShortRetryPause.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "users/kvResultsTreeFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Every page claims a userCount of 3, and a cursor element is added only when one is given.
QByteArray Page(const QByteArray& aUsers, const QByteArray& aCursor = {})
{
  QByteArray page = "<answer><userCount>3</userCount>";
  if (!aCursor.isEmpty())
    page += "<cursor>" + aCursor + "</cursor>";
  return page + aUsers + "</answer>";
}

// In these tests, access 1 marks students; tia with access 2 is left out of the student filters
// below.
QByteArray User(const QByteArray& aName, int aAccess, const QByteArray& aClasses = {})
{
  QByteArray user = "<user><username>" + aName + "</username><firstname>" + aName +
                    "</firstname><lastname>Doe</lastname><access>" + QByteArray::number(aAccess) + "</access>";
  if (!aClasses.isEmpty())
    user += "<classes>" + aClasses + "</classes>";
  return user + "</user>";
}

class tCloudCacheTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    gPath.SetCloudAccountLoggedIn(true, "school", tCloudApiVersion::cavApi12);
    SetMainUserListCloudModeProvider([] { return true; });  // a teacher is logged in
    fCache = std::make_unique<tCloudCacheUsers>();
    fCache->LoadAccountUsers("school");
  }
  void TearDown() override
  {
    fCache.reset();
    SetMainUserListCloudModeProvider(nullptr);
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    tTempRootTest::TearDown();
  }
  int Apply(const QByteArray& aPage, int64_t aServerTime)
  {
    QByteArray page = aPage;
    QBuffer stream(&page);
    stream.open(QIODevice::ReadOnly);
    return fCache->UpdateUsersFromCloudXMLList(tCloudApiVersion::cavApi12, stream, aServerTime);
  }
  QStringList CacheFiles() const
  {
    return QDir(gPath.GetCloudCacheFolderPath()).entryList({"User_*.da6"}, QDir::Files, QDir::Name);
  }

  tShortRetryPause fPause;
  std::unique_ptr<tCloudCacheUsers> fCache;
};

TEST(CloudCacheUserID, IsTheLow24BitsOfTheCrcOfTheLowerCaseName)
{
  // The expected ID is the same for any case of the name, and the name is stored lower-cased.
  EXPECT_EQ(CloudCacheUserID("anna"), 8571824);
  EXPECT_EQ(CloudCacheUserID("ANNA"), 8571824);
  tCloudCacheUser user;
  user.SetCloudUsername("Anna");
  EXPECT_EQ(user.UserID(), 8571824);
  EXPECT_EQ(user.CloudUsername(), "anna");
}

TEST_F(tCloudCacheTest, PagesOfUsersAreCachedAndTheSyncTimeIsStoredAtTheLastPage)
{
  QByteArray first = Page(User("Anna", 1, "<class>4</class>") + User("ben", 1), "c2");
  QBuffer firstStream(&first);
  firstStream.open(QIODevice::ReadOnly);
  int total = 0;
  // Returns the page's cursor and sets total from userCount.
  EXPECT_EQ(fCache->PreprocessCloudXMLList(firstStream, total), "c2");
  EXPECT_EQ(total, 3);
  // The results imply the stored time is the server time minus 20000, clamped at 0. A server time
  // of -1 leaves it at 0, 15000 still gives 0, and 90000 gives 70000.
  EXPECT_EQ(Apply(first, -1), 2);
  EXPECT_EQ(fCache->LastSyncServertime(), 0);
  EXPECT_EQ(Apply(Page(User("tia", 2)), 15000), 1);
  EXPECT_EQ(fCache->LastSyncServertime(), 0) << "never below 0";
  EXPECT_EQ(Apply(Page(""), 90000), 0);
  EXPECT_EQ(fCache->LastSyncServertime(), 70000);
  EXPECT_EQ(CacheFiles(), (QStringList{"User_anna.da6", "User_ben.da6", "User_tia.da6"}));

  // A new session reads the cache back.
  tCloudCacheUsers reread;
  // The account name's case does not matter: "School" finds the cache written for "school",
  // including its sync time.
  reread.LoadAccountUsers("School");
  EXPECT_EQ(reread.Count(), 3);
  EXPECT_EQ(reread.LastSyncServertime(), 70000);
  tCloudCacheUser* anna = reread.FindUsername("ANNA");
  ASSERT_NE(anna, nullptr);
  EXPECT_EQ(anna->UserID(), 8571824);
  EXPECT_EQ(anna->FirstLastName(), "Anna Doe");
  EXPECT_TRUE(anna->Classes().IsEnrolled(4));
  EXPECT_EQ(reread.FindUserID(8571824), anna);
  // -1 matches no user.
  EXPECT_EQ(reread.FindUserID(-1), nullptr);
}

TEST_F(tCloudCacheTest, OneUnreadableCacheFileIsSkippedAndTheOthersLoad)
{
  Apply(Page(User("anna", 1) + User("ben", 1) + User("cy", 1)), 0);
  // Overwrites ben's cache file with bytes that are not a user file.
  ASSERT_TRUE(WriteFileBytes(gPath.GetCloudCacheFolderPath() + "User_ben.da6", "not a user file"));
  tWarnCatcher warnings;
  tCloudCacheUsers reread;
  reread.LoadAccountUsers("school");
  EXPECT_EQ(reread.Count(), 2);
  EXPECT_NE(reread.FindUsername("anna"), nullptr);
  EXPECT_NE(reread.FindUsername("cy"), nullptr);
  // The warning names the file that was skipped.
  EXPECT_TRUE(warnings.Contains("User_ben.da6"));
}

TEST_F(tCloudCacheTest, InactiveAndNoLongerListedUsersLeaveTheCache)
{
  Apply(Page(User("anna", 1) + User("ben", 1) + User("cy", 1)), 0);
  // An entry with state inactive removes ben from the list and deletes his file; it still counts
  // as one applied user.
  EXPECT_EQ(Apply(Page("<user><username>ben</username><state>inactive</state></user>"), -1), 1);
  EXPECT_EQ(fCache->FindUsername("ben"), nullptr);
  EXPECT_EQ(CacheFiles(), (QStringList{"User_anna.da6", "User_cy.da6"}));

  // A full download that no longer lists cy.
  fCache->PrepareForCleanup();
  EXPECT_EQ(fCache->LastSyncServertime(), 0);
  Apply(Page(User("anna", 1)), 50000);
  fCache->CleanupLocalCloudUsers();
  EXPECT_EQ(fCache->Count(), 1);
  EXPECT_EQ(CacheFiles(), QStringList{"User_anna.da6"});

  // Clearing the account cache empties the list, deletes every user file, and rewrites
  // SyncState.ini with a zero sync time.
  fCache->ClearAccountCache();
  EXPECT_EQ(fCache->Count(), 0);
  EXPECT_TRUE(CacheFiles().isEmpty());
  EXPECT_EQ(ReadFileBytes(gPath.GetCloudCacheFolderPath() + "SyncState.ini"), "LastSyncServertime=0");
}

TEST_F(tCloudCacheTest, FiltersByClassListOnlyStudents)
{
  Apply(Page(User("anna", 1, "<class>4</class>") + User("ben", 1) + User("cy", 1, "<class>4</class><class>7</class>") +
             User("tia", 2)),
        0);
  tCloudFilteredUsers filtered;
  // Class -1 selects students in no class, which is only ben, since tia is not a student. Class 4
  // selects anna and cy, and -2 selects nobody, shown as "-".
  filtered.FilterList(*fCache, -1);
  ASSERT_EQ(filtered.Count(), 1);
  EXPECT_EQ(filtered.Items(0)->CloudUsername(), "ben");
  filtered.FilterList(*fCache, 4);
  filtered.SortBy(tUserColumnID::uclName, true);
  EXPECT_EQ(filtered.GetFullNamesListStr(), "cy Doe, anna Doe");
  // The union of the filtered students' classes: anna has 4 and cy has 4 and 7.
  EXPECT_EQ(filtered.GetEnrolledClasses(), (std::vector<int32_t>{4, 7}));
  filtered.FilterList(*fCache, -2);
  EXPECT_EQ(filtered.GetFullNamesListStr(), "-");

  QStringList requested;
  filtered.FilterList(*fCache, 4);
  // Both students in class 4 are requested. A second call right away asks for none, because they
  // were just requested.
  filtered.GetResultRequestList(requested, 60);
  EXPECT_EQ(requested.size(), 2);
  requested.clear();
  filtered.GetResultRequestList(requested, 60);
  EXPECT_TRUE(requested.isEmpty()) << "asked a moment ago";
}

TEST_F(tCloudCacheTest, StatisticsOverTheStudentsOrganisedResults)
{
  Apply(Page(User("anna", 1) + User("ben", 1)), 0);
  for (const char* name : {"anna", "ben"}) {
    tCloudCacheUser* user = fCache->FindUsername(name);
    tResultShape shape;
    shape.CourseID = 77;
    shape.Score = 1.0f;
    // anna gets 3 results and ben gets 5, all in course 77, so both the average and the median of
    // attempts are 4.
    for (int lesson = 0; lesson < (user->CloudUsername() == "anna" ? 3 : 5); ++lesson) {
      shape.Lesson = lesson;
      AddResult(*user->GetResultList(), shape);
    }
  }
  tCloudFilteredUsers filtered;
  filtered.FilterList(*fCache, -1);
  ASSERT_EQ(filtered.Count(), 2);
  filtered.CheckBuildOrganizedResults({});
  tEnumArray<tUserColumnID, tUserColumnStatistics> statistics;
  filtered.CalculateStatistics(statistics);
  EXPECT_EQ(filtered.Items(0)->GetSortValue(tUserColumnID::uclAttempts), 3);
  EXPECT_EQ(filtered.Items(1)->GetSortValue(tUserColumnID::uclAttempts), 5);
  EXPECT_FLOAT_EQ(statistics[tUserColumnID::uclAttempts].Average, 4.0f);
  EXPECT_FLOAT_EQ(statistics[tUserColumnID::uclAttempts].Median, 4.0f);
  // With true, both sorts here put the larger value first: cy before anna earlier, and here ben (5
  // attempts) before anna (3).
  filtered.SortBy(tUserColumnID::uclAttempts, true);
  EXPECT_EQ(filtered.Items(0)->CloudUsername(), "ben");

  // The merged view's root selects the same kind of node in every student's tree.
  tCloudCacheUser* ben = filtered.Items(0);
  tResultSumBase* all = ben->GetSelectedResult();
  ASSERT_NE(all, nullptr);
  // merged is built from ben's selected node. A null root selects nothing and gives 0 attempts,
  // and selecting merged as the root gives back that same node.
  const tMergedRootItem merged(*all);
  ben->SelectResultRoot(nullptr);
  EXPECT_EQ(ben->GetSelectedResult(), nullptr);
  EXPECT_EQ(ben->GetSortValue(tUserColumnID::uclAttempts), 0);
  ben->SelectResultRoot(&merged);
  EXPECT_EQ(ben->GetSelectedResult(), all);

  // Nothing changed: no rebuild, the selection stays.
  filtered.CheckBuildOrganizedResults({});
  EXPECT_EQ(ben->GetSelectedResult(), all);
  fCache->ClearOrganizedResults();
  EXPECT_EQ(ben->GetSelectedResult(), nullptr);
}

}  // namespace
