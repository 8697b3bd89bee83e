// Live information: the coded lines and their filters, the daily cache, the notification list,
// the test run with its dump files, and a full request table, against the fake web host.
#include "online/uCheckForInfo.h"

#include "foundation/uClock.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "online/uAsyncHTTP.h"
#include "support/kvDelayedCalls.h"
#include "support/kvFakeClock.h"
#include "support/kvFakeCloudService.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"

#include <QDate>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// 15 June 2026, noon.
double Noon(const QDate& aDate)
{
  return QDate(1899, 12, 30).daysTo(aDate) + 0.5;
}

const QString cExampleLine = QStringLiteral("SW;7.0.0;;!DK;;01012026;31122026;#<p>News</p>");

class tLiveInfoTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    fSavedVersion = gProgramVersion;
    gProgramVersion = tProgramVersion{7, 8, 87};
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
    fService.InstallAsOnlineAddress();
    gLiveInfo.Init();
  }
  void TearDown() override
  {
    fService.ReleaseHeld();
    (void)QTest::qWaitFor([] { return !gLiveInfo.RequestRunning(); }, 5000);
    RunDelayedCalls(10);
    gLiveInfo.Init();
    gAsyncHTTPManager.reset();
    gProgramVersion = fSavedVersion;
    tTempRootTest::TearDown();
  }

  void Serve(const QStringList& aLines, const char* aPath = "/download/kv_homeinfo.txt")
  {
    tFakeCloudService::tServedFile file;
    file.Data = aLines.join(QStringLiteral("\r\n")).toUtf8();
    fService.RemoveFile(QLatin1String(aPath));
    fService.ServeFile(QLatin1String(aPath), file);
  }
  int InfoRequests(const char* aPath = "/download/kv_homeinfo.txt") const
  {
    return static_cast<int>(fService.RequestsOf(QLatin1String(aPath)).size());
  }
  // Asks for the text and waits for the callback; false when none came.
  bool GetText(QString& aText, tLiveInfoUserKind aKind = tLiveInfoUserKind::likAny, const QString& aCountry = "SE")
  {
    bool called = false;
    gLiveInfo.GetInfoText(
        [&](tSender, const QString& aValue) {
          called = true;
          aText = aValue;
        },
        aKind, aCountry);
    (void)QTest::qWaitFor([&] { return called; }, 5000);
    return called;
  }

  tFakeClock fClock{Noon(QDate(2026, 6, 15))};
  tFakeCloudService fService;
  tProgramVersion fSavedVersion;
};

}  // namespace

// The example line: an online student outside Denmark on 7.8.87 during 2026 sees it; a teacher
// does not; any user does; a Danish student does not; an earlier version does not.
TEST(tInfoCodedDataTest, ExampleLineFilters)
{
  tFakeClock clock(Noon(QDate(2026, 6, 15)));
  tInfoCodedData data;
  ASSERT_TRUE(data.SetAsString(cExampleLine));
  EXPECT_EQ(data.HtmlInfoText, "<p>News</p>");
  EXPECT_EQ(data.DateFromAsStr(), "01012026");
  EXPECT_EQ(data.DateToAsStr(), "31122026");
  EXPECT_EQ(data.GetAsString(), "SW;7.0.0;;!DK;;01012026;31122026;#<p>News</p>");
  const uint32_t v7887 = tProgramVersion{7, 8, 87}.AsCardinal();
  const struct
  {
    tLiveInfoUserKind Kind;
    uint32_t Version;
    const char* Country;
    bool Expected;
  } cases[] = {
      {tLiveInfoUserKind::likCloudStudent, v7887, "SE", true},
      {tLiveInfoUserKind::likCloudTeacher, v7887, "SE", false},
      {tLiveInfoUserKind::likAny, v7887, "SE", true},
      {tLiveInfoUserKind::likCloudStudent, v7887, "DK", false},
      {tLiveInfoUserKind::likCloudStudent, v7887, "", true},
      {tLiveInfoUserKind::likCloudStudent, tProgramVersion{6, 9, 1}.AsCardinal(), "SE", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(data.IsInMainFilter(c.Kind, c.Version, QLatin1String(c.Country), "English_US"), c.Expected)
        << int(c.Kind) << " " << c.Country;
  // Without D the line is never the home-screen text.
  EXPECT_FALSE(data.ShowInLiveInfo(false, true));
  ASSERT_TRUE(data.SetAsString("SWD;7.0.0;;!DK;;01012026;31122026;#x"));
  EXPECT_TRUE(data.ShowInLiveInfo(false, true));
  clock.SetNow(Noon(QDate(2027, 1, 1)));
  EXPECT_FALSE(data.ShowInLiveInfo(false, true));
  EXPECT_TRUE(data.ShowInLiveInfo(true, false));  // show any: only the letter counts
}

TEST(tInfoCodedDataTest, LinesAndDates)
{
  tInfoCodedData data;
  EXPECT_FALSE(data.SetAsString("no hash"));
  EXPECT_FALSE(data.SetAsString("#starts with hash"));
  EXPECT_FALSE(data.SetAsString("WD;;;;;;;#"));
  // A 7-character date (one-digit day) is no bound; so are invalid dates.
  EXPECT_EQ(tInfoCodedData::DateFieldToDay("1012026"), -1);
  EXPECT_EQ(tInfoCodedData::DateFieldToDay("31022026"), -1);
  EXPECT_EQ(tInfoCodedData::DateFieldToDay("0101202a"), -1);
  EXPECT_EQ(tInfoCodedData::DateFieldToDay("31121899"), 1);
  ASSERT_TRUE(data.SetAsString("WD;;;;;1012026;;#x"));
  EXPECT_EQ(data.DateFrom, -1);
  // A header of fewer than eight fields is a coded line without letters, even after a full one.
  ASSERT_TRUE(data.SetAsString("SWDO;7.0.0;;DK;;01012026;31122026;#full"));
  ASSERT_TRUE(data.SetAsString("SWDO#short"));
  EXPECT_TRUE(data.fBits.IsEmpty());
  EXPECT_EQ(data.VersionFrom, 0u);
  EXPECT_TRUE(data.CountryCodes.isEmpty());
  EXPECT_EQ(data.DateFrom, -1);
  EXPECT_EQ(data.HtmlInfoText, "short");
}

// The first call downloads and caches; a second call that day answers from the cache at once;
// the next day downloads again.
TEST_F(tLiveInfoTest, DailyCache)
{
  Serve({QStringLiteral("W;;;;;;;#no D"), QStringLiteral("WD;;;;;;;#<b>today</b>")});
  QString text;
  ASSERT_TRUE(GetText(text));
  EXPECT_EQ(text, "<b>today</b>");
  EXPECT_EQ(InfoRequests(), 1);
  const int32_t today = TodayDayNumber();
  const QByteArray cache = ReadFileBytes(gPath.LiveInfoFile());
  EXPECT_TRUE(cache.startsWith("\xEF\xBB\xBF" + QByteArray::number(today) + ";\r\nW;;;;;;;#no D\r\n"));

  bool called = false;
  gLiveInfo.GetInfoText([&](tSender, const QString& aValue) { called = aValue == "<b>today</b>"; },
                        tLiveInfoUserKind::likAny, "SE");
  EXPECT_TRUE(called);  // before the call returned
  EXPECT_EQ(InfoRequests(), 1);

  fClock.SetNow(fClock.Now() + 1);
  Serve({QStringLiteral("WD;;;;;;;#tomorrow")});
  ASSERT_TRUE(GetText(text));
  EXPECT_EQ(text, "tomorrow");
  EXPECT_EQ(InfoRequests(), 2);

  // A damaged first cache line only forces a download.
  WriteFileBytes(gPath.LiveInfoFile(), "garbage\r\nWD;;;;;;;#cached\r\n");
  ASSERT_TRUE(GetText(text));
  EXPECT_EQ(text, "tomorrow");
  EXPECT_EQ(InfoRequests(), 3);
}

// The example line reaches an online student, not a teacher; a line with O and no D only enters
// the notification list; a short header after a full line is neither shown nor listed.
TEST_F(tLiveInfoTest, ChosenTextAndNotifications)
{
  Serve({QStringLiteral("SWD;7.0.0;;!DK;;01012026;31122026;#<p>students</p>"), QStringLiteral("SWO;;;;;;;#note"),
         QStringLiteral("D#short header"), QStringLiteral("garbage line"), QStringLiteral("TWD;;;;;;;#teachers")});
  QString text;
  ASSERT_TRUE(GetText(text, tLiveInfoUserKind::likCloudStudent));
  EXPECT_EQ(text, "<p>students</p>");
  EXPECT_EQ(gLiveInfo.NotificationCount(), 1);
  ASSERT_TRUE(GetText(text, tLiveInfoUserKind::likCloudTeacher));  // from the cache
  EXPECT_EQ(text, "teachers");
  EXPECT_EQ(gLiveInfo.NotificationCount(), 0);
  ASSERT_TRUE(GetText(text, tLiveInfoUserKind::likCloudStudent, "DK"));
  EXPECT_EQ(text, "");
  EXPECT_EQ(gLiveInfo.NotificationCount(), 1);
  EXPECT_EQ(InfoRequests(), 1);
}

// The test behaviours always download the test file; the test run writes both dump files and
// calls nothing back; a failed test download shows the alert.
TEST_F(tLiveInfoTest, TestRunAndFailures)
{
  tRecordingDialogs dialogs;
  Serve({QStringLiteral("WD;7.0.1;;;;;;#a"), QStringLiteral("broken")}, "/download/kv_homeinfo_test.txt");
  gLiveInfo.SetBehavior(tLiveInfo::tBehavior::cibUseTestTextAny);
  QString text;
  ASSERT_TRUE(GetText(text));
  EXPECT_EQ(text, "a");  // any line with D
  ASSERT_TRUE(GetText(text));
  EXPECT_EQ(InfoRequests("/download/kv_homeinfo_test.txt"), 2);

  gLiveInfo.PerformTest();
  ASSERT_TRUE(QTest::qWaitFor([&] { return InfoRequests("/download/kv_homeinfo_test.txt") == 3; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([] { return !gLiveInfo.RequestRunning(); }, 5000));
  EXPECT_EQ(ReadFileBytes(OSGetDesktopPath() + "InfoFile_Online.txt"), "\xEF\xBB\xBFWD;7.0.1;;;;;;#a\r\nbroken\r\n");
  EXPECT_EQ(ReadFileBytes(OSGetDesktopPath() + "InfoFile_Parsed.txt"),
            "\xEF\xBB\xBFWD;7.0.1;;;;;;#a\r\nParse ERROR\r\n");
  EXPECT_EQ(gLiveInfo.Behavior(), tLiveInfo::tBehavior::cibVerifyTestText);

  fService.RemoveFile("/download/kv_homeinfo_test.txt");
  gLiveInfo.SetBehavior(tLiveInfo::tBehavior::cibUseTestTextFilter);
  bool called = false;
  gLiveInfo.GetInfoText([&](tSender, const QString&) { called = true; }, tLiveInfoUserKind::likAny, "SE");
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.Count() > 0; }, 5000));
  EXPECT_TRUE(dialogs.Last().Text.startsWith("tLiveInfo.OnRequestFailure: Error downloading Test Info file:\r\n"));
  EXPECT_FALSE(called);
}

// With every slot busy nothing is requested and no event fires; the refused request is freed,
// so once a slot is free the test run requests the test file.
TEST_F(tLiveInfoTest, FullTable)
{
  tFakeCloudService::tScript hold;
  hold.Hold = true;
  hold.Times = -1;
  fService.ScriptRaw(hold);
  for (int i = 0; i < tAsyncHTTPManager::cSlotCount; ++i) {
    auto request = gAsyncHTTPManager->GetNewRequest(fService.ApiUrl(), tHTTPRequestMethod::hrmPost);
    ASSERT_TRUE(gAsyncHTTPManager->Start(request));
  }
  bool called = false;
  gLiveInfo.GetInfoText([&](tSender, const QString&) { called = true; }, tLiveInfoUserKind::likAny, "SE");
  EXPECT_FALSE(gLiveInfo.RequestRunning());
  fService.ClearScripts();
  fService.ReleaseHeld();
  ASSERT_TRUE(QTest::qWaitFor([] { return gAsyncHTTPManager->RequestCount() == 0; }, 10000));
  EXPECT_FALSE(called);
  EXPECT_EQ(InfoRequests(), 0);

  Serve({QStringLiteral("WD;;;;;;;#t")}, "/download/kv_homeinfo_test.txt");
  gLiveInfo.PerformTest();
  EXPECT_TRUE(gLiveInfo.RequestRunning());
  EXPECT_TRUE(QTest::qWaitFor([&] { return InfoRequests("/download/kv_homeinfo_test.txt") == 1; }, 5000));
}
