/*
 * Tests the operating-system glue: settings stored in the user's configuration file, and choosing
 * the interface language from the preferred system languages and the language files in a folder.
 * It also covers packing program versions, parsing kernel release texts, the tick counter, the
 * string checksum, and handing mail links, addresses and programs to the desktop. The clock, the
 * preferred-language list and the launcher are replaced through test support objects or providers,
 * so results are checked without the real desktop.
 */
#include "foundation/uOSCommon_OS.h"

#include "foundation/uOSCommon_Registry.h"
#include "foundation/uOSDialogs.h"
#include "support/kvReports.h"
#include "support/kvRecordingAnalytics.h"
#include "support/kvRecordingDialogs.h"
#include "foundation/uWINutils.h"
#include "kvVersion.h"
#include "support/kvFakeClock.h"
#include "support/kvRecordingLauncher.h"
#include "support/kvTempRoot.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------------------------------------
// Registry

TEST_F(tTempRootTest, RegistryValuesRoundTripThroughTheUsersConfigurationFile)
{
  {
    tOSregAccess access;
    // The file lies in the temporary root's configuration home, in a vendor folder and named after
    // the program.
    EXPECT_EQ(access.FilePath(), fRoot->ConfigHome() + "/Quillmere/Korvane Studio.ini");
    QSettings& registry = access.Registry();
    // kRegistryGroup and kRegistryGroupMidi are the groups read back below as "7.0" and
    // "7.0/MIDI".
    registry.beginGroup(kRegistryGroup);
    registry.setValue("LastUser", "Ada");
    registry.setValue("WindowLeft", 120);
    registry.endGroup();
    registry.beginGroup(kRegistryGroupMidi);
    registry.setValue("InputDevice", "Keyboard 1");
    registry.endGroup();
  }
  EXPECT_TRUE(QFileInfo::exists(fRoot->ConfigHome() + "/Quillmere/Korvane Studio.ini"));
  // A new access object, made after the first one is destroyed, reads the values back from the
  // file.
  tOSregAccess again;
  QSettings& registry = again.Registry();
  EXPECT_EQ(registry.value("7.0/LastUser").toString(), "Ada");
  EXPECT_EQ(registry.value("7.0/WindowLeft").toInt(), 120);
  EXPECT_EQ(registry.value("7.0/MIDI/InputDevice").toString(), "Keyboard 1");
}

// ---------------------------------------------------------------------------------------------
// Languages

class tLanguagesTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    // The chosen language is cached across calls, so each test starts and ends with the cache
    // cleared.
    tLanguages::ClearCachedLanguage();
    fFolder = fRoot->FilePath("Language/");
    QDir().mkpath(fFolder);
  }
  void TearDown() override
  {
    SetPreferredUILanguagesProvider(nullptr);
    tLanguages::ClearCachedLanguage();
    tTempRootTest::TearDown();
  }
  void Prefer(const QStringList& aCodes)
  {
    SetPreferredUILanguagesProvider([aCodes] { return aCodes; });
  }
  // Only the file's name without the .lan extension names the language; any content will do.
  void AddFile(const QString& aName) { ASSERT_TRUE(WriteFileBytes(fFolder + aName + ".lan", "1=x\n")); }

  tReports fReports;
  QString fFolder;
};

TEST_F(tLanguagesTest, PreferredCodesAreFollowedByTheirShorterForms)
{
  Prefer({"zh-Hant-TW", "en-US"});
  QStringList codes;
  tLanguages::GetOSLanguageCodePreferredList(codes);
  // Each code is followed by the forms made by dropping its last dash-separated part, one part at
  // a time. GetOSLanguageCode gives the first preferred code, or an empty string when there is
  // none.
  EXPECT_EQ(codes, QStringList({"zh-Hant-TW", "zh-Hant", "zh", "en-US", "en"}));
  EXPECT_EQ(tLanguages::GetOSLanguageCode(), "zh-Hant-TW");
  Prefer({});
  EXPECT_EQ(tLanguages::GetOSLanguageCode(), "");
}

TEST_F(tLanguagesTest, TheFirstPreferredLanguageWithAFileIsChosenAndKept)
{
  AddFile("English_US");
  AddFile("Dansk");
  Prefer({"da-DK", "en-US"});
  // The first preferred code, da-DK, is matched by the Dansk file before en-US is tried.
  EXPECT_EQ(tLanguages::ChooseLanguage(fFolder), "Dansk");
  // The choice is kept until it is cleared.
  Prefer({"fr-FR"});
  EXPECT_EQ(tLanguages::ChooseLanguage(fFolder), "Dansk");
  tLanguages::ClearCachedLanguage();
  // With the cache cleared, fr-FR has no file, so the English file is taken.
  EXPECT_EQ(tLanguages::ChooseLanguage(fFolder), "English_US");
  EXPECT_TRUE(fReports.Take().isEmpty());
}

TEST_F(tLanguagesTest, WithoutEnglishTheFolderFirstFileIsTakenAndWithoutFilesNothing)
{
  Prefer({"fr-FR"});
  AddFile("Suomi");
  AddFile("Magyar");
  QStringList names;
  tLanguages::GetOSLanguagePriorityList(names, fFolder);
  // No preferred code has a file and there is no English one, so the list ends with the folder's
  // first file, Magyar.
  EXPECT_EQ(names.last(), "Magyar");
  EXPECT_EQ(tLanguages::ChooseLanguage(fFolder), "Magyar");

  tLanguages::ClearCachedLanguage();
  const QString empty = fRoot->FilePath("Empty/");
  QDir().mkpath(empty);
  // A folder without language files gives an empty name and one report.
  EXPECT_EQ(tLanguages::ChooseLanguage(empty), "");
  const QStringList reports = fReports.Take();
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].contains("tLanguages.ChooseLanguage: No language found"));
}

// ---------------------------------------------------------------------------------------------
// Versions

TEST(tProgramVersionTest, PackedFormAndTexts)
{
  const tProgramVersion version{7, 8, 87};
  // Major and minor take one byte each and the release takes the low 16 bits: 7, 8 and 87 (0x57)
  // give 0x07080057.
  EXPECT_EQ(version.AsCardinal(), 0x07080057u);
  EXPECT_EQ(version.AsText(), "7.8.87");
  EXPECT_EQ(VersionCardinalToText(version.AsCardinal()), "7.8.87");
  EXPECT_EQ(VersionCardinalToText(0xFFFFFFFFu), "255.255.65535");

  struct tCase
  {
    const char* fText;
    uint32_t fPacked;
  };
  // Only three dot-separated decimal parts within those ranges parse. Too few or too many parts, a
  // non-digit, an empty part, a part out of range, a sign or an empty text give 0.
  const tCase cases[] = {
      {"7.8.87", 0x07080057u}, {"7.0.65535", 0x0700FFFFu}, {"7.8", 0},     {"7.x.87", 0}, {"7..87", 0},
      {"7.8.87.1", 0},         {"7.8.65536", 0},           {"256.0.1", 0}, {"-1.2.3", 0}, {"", 0},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(tProgramVersion::TextToCardinal(c.fText), c.fPacked) << c.fText;
}

TEST(tProgramVersionTest, TheOwnVersionComesFromTheBuild)
{
  tProgramVersion version;
  OSGetOwnFileVersion(version);
  // The version comes from the build's KV_VERSION constants, and the full text adds the platform
  // in parentheses.
  EXPECT_EQ(version.fMajor, KV_VERSION_MAJOR);
  EXPECT_EQ(version.fMinor, KV_VERSION_MINOR);
  EXPECT_EQ(version.fRelease, KV_VERSION_BUILD);
  EXPECT_TRUE(version.FullText().startsWith(QString("Korvane %1 (Linux").arg(version.AsText())));
  EXPECT_TRUE(version.FullText().endsWith(")"));
}

TEST(tOSVersionTest, KernelReleaseTexts)
{
  struct tCase
  {
    const char* fRelease;
    int fMajor, fMinor, fBuild;
  };
  // The first three numbers are taken from the front of the release. A fourth number or any suffix
  // is ignored, missing parts are 0, and a text without a leading number gives all zeros.
  const tCase cases[] = {
      {"6.1.0-18-amd64", 6, 1, 0},
      {"5.15.90.1-microsoft-standard-WSL2", 5, 15, 90},
      {"6.8", 6, 8, 0},
      {"4.19.0+", 4, 19, 0},
      {"", 0, 0, 0},
      {"rolling", 0, 0, 0},
  };
  for (const tCase& c : cases) {
    int major = -1, minor = -1, build = -1;
    ParseKernelRelease(c.fRelease, major, minor, build);
    EXPECT_EQ(major, c.fMajor) << c.fRelease;
    EXPECT_EQ(minor, c.fMinor) << c.fRelease;
    EXPECT_EQ(build, c.fBuild) << c.fRelease;
  }
  // OSVersionText(true) gives the platform name and exactly three version numbers.
  EXPECT_TRUE(QRegularExpression("^Linux \\d+\\.\\d+\\.\\d+$").match(OSVersionText(true)).hasMatch())
      << OSVersionText(true).toStdString();
}

// ---------------------------------------------------------------------------------------------
// Timer and checksum

TEST(tOSTickCountTest, FollowsTheProgramClock)
{
  tFakeClock clock(45000.0, 0x7FFFFFF0u);
  EXPECT_EQ(OSTickCount(), 0x7FFFFFF0u);
  clock.AdvanceMs(0x20);
  // 0x7FFFFFF0 plus 0x20 is 0x80000010, yet the counter reads 0x10: it wraps at 2^31, not at 2^32.
  EXPECT_EQ(OSTickCount(), 0x10u);
}

TEST(tStrCrc32Test, ChecksTheUtf16Bytes)
{
  // The checksum runs over the string's UTF-16 bytes, so non-ASCII text is covered too; an empty
  // string gives 0.
  EXPECT_EQ(StrCrc32("123456789"), 0xA290E877u);
  EXPECT_EQ(StrCrc32(QString::fromUtf8("Grüße")), 0x75740D0Du);
  EXPECT_EQ(StrCrc32(""), 0u);
}

// ---------------------------------------------------------------------------------------------
// Desktop hand-offs

TEST(tShellTest, MailLinksEncodeSubjectAndBody)
{
  struct tCase
  {
    const char* fSubject;
    const char* fBody;
    const char* fLink;
  };
  // Spaces, CR, LF, ampersand, hash and question mark are percent-encoded. The subject is added
  // whenever subject or body is set, even when it is empty, and the body only when it is not
  // empty.
  const tCase cases[] = {
      {"Two words", "", "mailto:help@korvane.example?subject=Two%20words"},
      {"", "", "mailto:help@korvane.example"},
      {"S", "line 1\r\nline 2", "mailto:help@korvane.example?subject=S&body=line%201%0D%0Aline%202"},
      {"", "B", "mailto:help@korvane.example?subject=&body=B"},
      {"A&B #2?", "", "mailto:help@korvane.example?subject=A%26B%20%232%3F"},
  };
  for (const tCase& c : cases) {
    tRecordingLauncher launcher;
    // The launcher records the URL instead of opening it; a new recorder per case keeps one URL
    // each time.
    EXPECT_TRUE(OSSendMail("help@korvane.example", c.fSubject, c.fBody));
    EXPECT_EQ(launcher.fUrls, QStringList({c.fLink}));
  }
}

TEST(tShellTest, FilesAndAddressesOpenWithTheDesktop)
{
  tRecordingLauncher launcher;
  EXPECT_TRUE(OSOpenURL("https://www.korvane.example/support/"));
  // A local path becomes a file URL with its space percent-encoded; an empty string opens nothing
  // and returns false.
  EXPECT_TRUE(OSOpenURL("/tmp/report 1.html"));
  EXPECT_FALSE(OSOpenURL(""));
  EXPECT_EQ(launcher.fUrls, QStringList({"https://www.korvane.example/support/", "file:///tmp/report%201.html"}));
  launcher.fSucceed = false;
  // The result follows the launcher's success.
  EXPECT_FALSE(OSOpenURL("https://www.korvane.example/"));
}

TEST(tShellTest, TheFeedbackMailNamesVersionAndSystem)
{
  // The subject is built from gProgramVersion and the system text, so a fixed version makes it
  // predictable; the version is reset at the end.
  gProgramVersion = tProgramVersion{7, 0, 12};
  tReports recorder;
  tRecordingLauncher launcher;
  OSSendFeedbackMail();
  ASSERT_EQ(launcher.fUrls.size(), 1);
  const QString expectedSubject = "?subject=Korvane%20feedback%20%287.0.12b%2F" +
                                  QString::fromLatin1(QUrl::toPercentEncoding(OSVersionText(true))) + "%29";
  EXPECT_TRUE(launcher.fUrls[0].startsWith("mailto:")) << launcher.fUrls[0].toStdString();
  EXPECT_TRUE(launcher.fUrls[0].endsWith(expectedSubject)) << launcher.fUrls[0].toStdString();
  EXPECT_EQ(recorder.fDialogs.Count(), 0);

  // When no mail program opens, the user is told the address.
  const QString savedLine = gProgStr.Lines(5002);
  // The line is swapped for a text with %s so the dialog has to show the contact address; the old
  // line is restored right after.
  gProgStr.SetLines(5002, "Please write to %s.");
  launcher.fSucceed = false;
  OSSendFeedbackMail();
  gProgStr.SetLines(5002, savedLine);
  ASSERT_EQ(recorder.fDialogs.Count(), 1);
  EXPECT_TRUE(recorder.fDialogs.Last().Text.contains(gContactInfo.GetURL(0)))
      << recorder.fDialogs.Last().Text.toStdString();
  // The failed hand-off also leaves one report.
  EXPECT_EQ(recorder.Take().size(), 1);
  gProgramVersion = tProgramVersion();
}

TEST(tShellTest, SoundSettingsOpenTheVolumeControlWhenInstalled)
{
  tRecordingLauncher launcher;
  OSOpenSoundSettings();
  // Without the volume control program installed nothing is started; once it is listed as
  // installed, it is launched by name.
  EXPECT_TRUE(launcher.fPrograms.isEmpty());
  launcher.fInstalled = QStringList({"pavucontrol"});
  OSOpenSoundSettings();
  EXPECT_EQ(launcher.fPrograms, QStringList({"pavucontrol"}));
}

}  // namespace
