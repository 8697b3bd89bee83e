/*
 * Checks the addresses gContactInfo returns for each URL id. They depend on the language loaded
 * into gProgStr, on entries in that language file, and on the flags fForceCJMarketingLinks,
 * fInsideFirewallChina and fUseBetaCloudApi. Each test writes a language file under a temporary
 * root and loads it. It then reads addresses by id and through the cloud accessors. Unknown ids
 * must fall back to the home page and report one warning to the recording analytics.
 */
#include "foundation/uProgStr.h"
#include "support/kvRecordingAnalytics.h"
#include "support/kvTempRoot.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class tContactInfoTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    // Both globals are reset only after the temporary root exists, so every test starts from the
    // default language and flags.
    tTempRootTest::SetUp();
    gProgStr.Init();
    gContactInfo.Init();
  }
  void TearDown() override
  {
    // Resetting again on teardown keeps a language or a flag set by one test out of the next test
    // run in the same process.
    gProgStr.Init();
    gContactInfo.Init();
    tTempRootTest::TearDown();
  }

  // Loads a language made of the given entries into the program's string table.
  void LoadLanguage(const QString& aName, const QByteArray& aEntries = "1=:\n")
  {
    // The file goes into the root's Language folder and is loaded from that folder. A failed
    // ASSERT here leaves only this helper, but gtest still marks the test as failed.
    const QString folder = fRoot->FilePath("Language") + "/";
    ASSERT_TRUE(WriteFileBytes(folder + aName + ".lan", aEntries));
    ASSERT_TRUE(gProgStr.LoadLanguage(folder, aName, false));
  }

  // Counts and keeps the analytics events sent during the test. Known ids must send none, and the
  // unknown-id test reads the warning that each one sends.
  tRecordingAnalytics fAnalytics;
};

// One expected address for one URL id.
struct tUrlCase
{
  uint8_t fUrlID;
  const char* fExpected;
};

void ExpectUrls(const std::vector<tUrlCase>& aCases, const char* aSituation)
{
  for (const tUrlCase& c : aCases)
    EXPECT_EQ(gContactInfo.GetURL(c.fUrlID), c.fExpected) << aSituation << ", id " << int(c.fUrlID);
}

}  // namespace

TEST_F(tContactInfoTest, DefaultAddresses)
{
  LoadLanguage("English_US");
  // Only the supported ids are listed; 1 and 11 are skipped and show up with the unknown ids
  // below.
  ExpectUrls({{0, "feedback@korvane.example"},
              {7, "https://www.korvane.example/support/"},
              {8, "https://cloud.korvane.example"},
              {9, "https://www.korvane.example/cloud/"},
              {10, "https://www.korvane.example/cloud/userpw-reset"},
              {12, "https://www.korvane.example/music-theory-online/course-introduction.html"},
              {13, "https://www.korvane.example/music-theory-online/ch04/chapter-4-5.html"},
              {14, "https://www.korvane.example/music-theory-online/ch05/chapter-5-1.html"},
              {15, "https://www.korvane.example/music-theory-online/ch04/chapter-4-2.html"}},
             "defaults");
  EXPECT_EQ(gContactInfo.UrlCloudServerFront(), "https://cloud.korvane.example");
  // The API address is the cloud front address followed by the API path.
  EXPECT_EQ(gContactInfo.UrlKorvaneCloudApi(), "https://cloud.korvane.example/api/1.2");
  EXPECT_EQ(fAnalytics.Count(), 0);
}

TEST_F(tContactInfoTest, OnlineServicePagesInTheUsersLanguage)
{
  LoadLanguage("Deutsch");
  // For Deutsch, id 8 gains a useLang query and id 9 gains a language folder in its path.
  ExpectUrls({{8, "https://cloud.korvane.example/?useLang=de"}, {9, "https://www.korvane.example/de/cloud/"}},
             "Deutsch");
  // The Chinese languages have the codes zh-Hans and zh-Hant, not zh.
  LoadLanguage("Chinese_simp");
  // so neither page gets a language part and both keep their defaults.
  ExpectUrls({{8, "https://cloud.korvane.example"}, {9, "https://www.korvane.example/cloud/"}}, "Chinese_simp");
}

TEST_F(tContactInfoTest, LanguageFileOverridesSupportAndPasswordPages)
{
  // Entry 5099 replaces the support page, id 7. Entry 4165 is empty, so id 10 keeps its default.
  LoadLanguage("Francais", "5099=http://aide.example/support\n4165=\n");
  ExpectUrls({{7, "http://aide.example/support"}, {10, "https://www.korvane.example/cloud/userpw-reset"}}, "overrides");
}

TEST_F(tContactInfoTest, RegionalVariants)
{
  LoadLanguage("Francais", "5099=aide.example/support\n");
  // The flags are plain public fields, set directly here; TearDown resets them.
  gContactInfo.fForceCJMarketingLinks = true;
  // With partner links forced, id 7 goes to the partner redirect even though the language file
  // names its own support page.
  ExpectUrls({{0, "feedback-cn@korvane.example"},
              {7, "https://partner-cn.korvane.example/redirect/?product=Korvane&referer=Help_support"},
              {8, "https://cloud.korvane.example/?useLang=fr"},  // the partner has no such page
              {9, "https://partner-cn.korvane.example/redirect/?product=Korvane&referer=More_info"},
              {10, "https://www.korvane.example/cloud/userpw-reset"},
              {14, "https://partner-cn.korvane.example/redirect/?product=Korvane&referer=Chrod_theory"}},
             "partner links");

  gContactInfo.fForceCJMarketingLinks = false;
  // On the regional network, the support page from the language file, written without a scheme,
  // comes back with https. The cloud front moves to the regional host.
  gContactInfo.fInsideFirewallChina = true;
  ExpectUrls({{0, "feedback@korvane.example"},  // no web address: unchanged
              {7, "https://aide.example/support"},
              {8, "https://cloud-cn.korvane.example/?useLang=fr"},
              {9, "https://www.korvane.example/fr/cloud/"}},
             "regional network");
  EXPECT_EQ(gContactInfo.UrlCloudServerFront(), "https://cloud-cn.korvane.example");
  // The beta flag is set while the regional flag is still on, and the regional host wins; the beta
  // host appears only once the regional flag is off.
  gContactInfo.fUseBetaCloudApi = true;
  EXPECT_EQ(gContactInfo.UrlKorvaneCloudApi(), "https://cloud-cn.korvane.example/api/1.2");
  gContactInfo.fInsideFirewallChina = false;
  EXPECT_EQ(gContactInfo.UrlKorvaneCloudApi(), "https://cloud-beta.korvane.example/api/1.2");
}

TEST_F(tContactInfoTest, UnknownIdGivesTheHomePageAfterAWarning)
{
  LoadLanguage("English_US");
  // 1 and 11 fall in gaps between supported ids, 16 is just past the last one, and 255 is the top
  // of the uint8_t range.
  for (uint8_t id : {uint8_t(1), uint8_t(11), uint8_t(16), uint8_t(255)}) {
    // Cleared each time so that exactly one warning is counted per id.
    fAnalytics.Clear();
    EXPECT_EQ(gContactInfo.GetURL(id), "https://www.korvane.example/") << int(id);
    ASSERT_EQ(fAnalytics.Count(), 1) << int(id);
    EXPECT_EQ(fAnalytics.Last().State, tAppStateChanged::ascMessageAssertWarningInternal);
    EXPECT_EQ(fAnalytics.Last().Info.Message.Text, QString("Unsupported UrlID:%1").arg(id));
  }
}
