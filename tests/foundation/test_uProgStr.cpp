#include "foundation/uBaseUtils.h"
#include "foundation/uProgStr.h"
#include "support/kvRecordingAnalytics.h"
#include "support/kvReports.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <stdexcept>
#include <vector>

namespace {

// The language files of the source tree (the build copies them into the program folder).
const QString cResourceLanguageFolder =
    QDir::cleanPath(QStringLiteral(KV_TEST_DATA_DIR "/../../resources/Language")) + "/";

class tProgStrTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    fFolder = fRoot->FilePath("Language") + "/";
    fTable = std::make_unique<tProgStr>();
  }

  // Writes a language file from its raw bytes.
  void WriteLanguage(const QString& aName, const QByteArray& aBytes)
  {
    ASSERT_TRUE(WriteFileBytes(fFolder + aName + ".lan", aBytes));
  }

  // "Func|Text" (and "|Hint" with aWithHint) of every report of that event, one a line.
  std::string Reports(tAppStateChanged aState, bool aWithHint = true) const
  {
    QStringList result;
    for (const tRecordingAnalytics::tEvent& event : fAnalytics.Events())
      if (event.State == aState)
        result.append(event.Info.Message.Func + "|" + event.Info.Message.Text +
                      (aWithHint ? "|" + event.Info.Message.Hint : QString()));
    return result.join('\n').toStdString();
  }
  // Internal warnings; their hint is the source location.
  std::string Warnings() const { return Reports(tAppStateChanged::ascMessageAssertWarningInternal, false); }

  QString fFolder;
  std::unique_ptr<tProgStr> fTable;
  tRecordingAnalytics fAnalytics;
  tRecordingDialogs fDialogs;
};

// A listener object with two methods, recording the calls in a shared log.
struct tListenerProbe
{
  QString fName;
  QStringList* fLog = nullptr;
  bool fThrow = false;

  void OnLoad(tSender)
  {
    fLog->append(fName);
    if (fThrow)
      throw std::runtime_error("listener failed");
  }
  void OnLoadOther(tSender) { fLog->append(fName + "-other"); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Language files

TEST_F(tProgStrTest, EntriesAreTakenByTheFileFormatRules)
{
  // A byte-order mark, and CR LF, LF and CR line ends mixed.
  WriteLanguage("Test", QByteArray("\xEF\xBB\xBF") + "; a comment line 20=not an entry\r\n"
                                                     "5010=Datei fehlt\r\n"
                                                     "5011 =trailing blank after the number\n"
                                                     "  12=leading blanks\r"
                                                     "+13=sign\r\n"
                                                     "14=a=b\n"
                                                     "15=semicolon; too late\n"
                                                     "1=;starts with a semicolon\n"
                                                     "16=a;b\n"
                                                     "0=zero\n"
                                                     "7100=last\n"
                                                     "7101=beyond\n"
                                                     "-1=negative\n"
                                                     "99999999999=overflow\n"
                                                     "0x11=hex\n"
                                                     "21=first\n"
                                                     "21=second\n"
                                                     "22=  kept as it stands  \n"
                                                     "23=\n"
                                                     "no equals sign\n"
                                                     "\n"
                                                     "24=\xC3\xA9t\xC3\xA9 \xE2\x99\xAD");
  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "Test", false));

  struct tCase
  {
    int fLine;
    const char* fText;
  };
  const std::vector<tCase> cases = {
      {5010, "Datei fehlt"},
      {5011, ""},
      {12, "leading blanks"},
      {13, "sign"},
      {14, "a=b"},
      {15, ""},
      {1, ";starts with a semicolon"},
      {16, "a;b"},
      {0, "zero"},
      {7100, "last"},
      {20, ""},
      {11, ""},
      {21, "second"},
      {22, "  kept as it stands  "},
      {23, ""},
      {24, "\xC3\xA9t\xC3\xA9 \xE2\x99\xAD"},
      {5005, "Error"},  // not in the file: the built-in text stays
  };
  for (const tCase& c : cases)
    EXPECT_EQ(fTable->Lines(c.fLine), QString::fromUtf8(c.fText)) << "line " << c.fLine;
  EXPECT_EQ(fTable->Lines(7101), "");
  EXPECT_EQ(fTable->Lines(-1), "");
  EXPECT_EQ(fTable->Language(), "Test");
  EXPECT_TRUE(fTable->LanguageIsLoaded());
}

TEST_F(tProgStrTest, LoadingAnotherLanguageReplacesTheWholeTable)
{
  WriteLanguage("First", "100=one hundred\n5005=Fehler\n5010=Fehlt\n");
  WriteLanguage("Second", "101=one hundred and one\n");
  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "First", false));
  EXPECT_EQ(fTable->Lines(5005), "Fehler");

  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "Second", false));
  EXPECT_EQ(fTable->Language(), "Second");
  EXPECT_EQ(fTable->Lines(100), "");
  EXPECT_EQ(fTable->Lines(101), "one hundred and one");
  EXPECT_EQ(fTable->Lines(5005), "Error");
  EXPECT_EQ(fTable->Lines(5010), "File not found");
}

TEST_F(tProgStrTest, MissingFileFailsAndLeavesTheLanguageAsItWas)
{
  WriteLanguage("First", "100=one hundred\n");
  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "First", false));
  fDialogs.Clear();
  EXPECT_FALSE(fTable->LoadLanguage(fFolder, "Missing", false));
  EXPECT_EQ(fTable->Language(), "First");
  EXPECT_EQ(fTable->Lines(100), "one hundred");
  // An alert names the file, after the language's "file not found".
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_EQ(fDialogs.Last().Text, "File not found\r\n" + fFolder + "Missing.lan");
  EXPECT_EQ(Reports(tAppStateChanged::ascMessageAlert, false),
            "|File not found\r\n" + (fFolder + "Missing.lan").toStdString());
}

TEST_F(tProgStrTest, UnreadableFileIsReportedAndFails)
{
  WriteLanguage("First", "100=one hundred\n");
  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "First", false));
  ASSERT_TRUE(QDir().mkpath(fFolder + "Broken.lan"));  // exists, but cannot be read as a file
  EXPECT_FALSE(fTable->LoadLanguage(fFolder, "Broken", false));
  EXPECT_EQ(fTable->Language(), "First");
  EXPECT_EQ(fTable->Lines(100), "one hundred");
  EXPECT_EQ(Reports(tAppStateChanged::ascMessageException, false),
            "|tProgStr.LoadLanguageError loading language file line:");
}

TEST_F(tProgStrTest, OversizedFileIsRefusedBeforeItIsRead)
{
  WriteLanguage("First", "100=one hundred\n");
  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "First", false));
  WriteLanguage("Huge", "100=huge\n");
  ASSERT_TRUE(QFile::resize(fFolder + "Huge.lan", cLanguageFileMaxBytes + 1));  // sparse: no disk spent
  fDialogs.Clear();
  EXPECT_FALSE(fTable->LoadLanguage(fFolder, "Huge", false));
  EXPECT_EQ(fTable->Language(), "First");
  EXPECT_EQ(fTable->Lines(100), "one hundred");
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_TRUE(fDialogs.Last().Text.contains("The file is too large")) << fDialogs.Last().Text.toStdString();
}

TEST_F(tProgStrTest, LoadFixesLinesWithoutTranslation)
{
  WriteLanguage("Test", "205=chord\n406=Name the %s\n407=No placeholder\n460=%s again\n1010=rhythm\n"
                        "5057=Alles aktuell\n248=F: 50%\n");
  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "Test", false));
  EXPECT_EQ(fTable->Lines(406), "Name the chord");
  EXPECT_EQ(fTable->Lines(407), "No placeholder");
  EXPECT_EQ(fTable->Lines(460), "rhythm again");
  // Always English, whatever the file holds.
  EXPECT_EQ(fTable->Lines(5057), "Korvane is up to date");
  EXPECT_EQ(fTable->Lines(248), "Q: %d/%s");
  EXPECT_EQ(fTable->Lines(4525),
            "Hidden results of customized exercises: %d. These results count only in the training time.");
  // Overwriting a text of the file is reported (with any "%" of the old text doubled).
  EXPECT_EQ(Warnings(), "tProgStr.AddTempLines|Overwrites nonempty line: 248=F: 50%%\n"
                        "tProgStr.AddTempLines|Overwrites nonempty line: 5057=Alles aktuell");
}

TEST_F(tProgStrTest, SystemTextsTakeTheLanguagesWordsWhenAsked)
{
  WriteLanguage("Test", "5116=Ja\n5117=Nein\n5008=Bestaetigen\n90=Gut\n");
  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "Test", true));
  EXPECT_EQ(tProgStr::SystemText("Yes"), "Ja");
  EXPECT_EQ(tProgStr::SystemText("Warning"), "Bestaetigen");
  EXPECT_EQ(tProgStr::SystemText("Cancel"), "Cancel");  // line 93 is empty in this language
  EXPECT_EQ(tProgStr::SystemText("yes"), "yes");        // compared case-sensitively
  // Qt's own dialogs ask for their standard buttons, some with a mnemonic.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "Ja");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), "Gut");
  EXPECT_EQ(QCoreApplication::translate("SomethingElse", "OK"), "OK");

  // A load without system texts leaves them as they were.
  WriteLanguage("Other", "5116=Oui\n");
  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "Other", false));
  EXPECT_EQ(tProgStr::SystemText("Yes"), "Ja");
}

// ---------------------------------------------------------------------------------------------
// Listeners

TEST_F(tProgStrTest, ListenersAreCalledInOrderAndAtOnceWhenALanguageIsLoaded)
{
  WriteLanguage("Test", "1=:\n");
  QStringList log;
  tListenerProbe a{"a", &log}, b{"b", &log}, c{"c", &log};
  fTable->AddNotifyMeOnLoad(&a, &tListenerProbe::OnLoad, "a");
  fTable->AddNotifyMeOnLoad(&b, &tListenerProbe::OnLoad, "b");
  EXPECT_TRUE(log.isEmpty());  // nothing loaded yet

  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "Test", false));
  EXPECT_EQ(log, QStringList({"a", "b"}));

  log.clear();
  fTable->AddNotifyMeOnLoad(&c, &tListenerProbe::OnLoad, "c");
  EXPECT_EQ(log, QStringList({"c"}));  // a language is loaded: called at once

  log.clear();
  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "Test", false));
  EXPECT_EQ(log, QStringList({"a", "b", "c"}));
}

TEST_F(tProgStrTest, AFailingListenerStopsTheOnesAfterIt)
{
  WriteLanguage("Test", "1=:\n");
  QStringList log;
  tListenerProbe a{"a", &log}, b{"b", &log, true}, c{"c", &log};
  fTable->AddNotifyMeOnLoad(&a, &tListenerProbe::OnLoad, "a");
  fTable->AddNotifyMeOnLoad(&b, &tListenerProbe::OnLoad, "b");
  fTable->AddNotifyMeOnLoad(&c, &tListenerProbe::OnLoad, "c");
  EXPECT_TRUE(fTable->LoadLanguage(fFolder, "Test", false));
  EXPECT_EQ(log, QStringList({"a", "b"}));
  EXPECT_EQ(Reports(tAppStateChanged::ascMessageException),
            "tProgStr.DoNotifyHasLoaded|failed Index:1 Count:3 Caller:b|listener failed");
}

TEST_F(tProgStrTest, RemovingAListenerMovesTheLastIntoItsPlace)
{
  WriteLanguage("Test", "1=:\n");
  QStringList log;
  tListenerProbe a{"a", &log}, b{"b", &log}, c{"c", &log}, d{"d", &log};
  fTable->AddNotifyMeOnLoad(&a, &tListenerProbe::OnLoad, "a");
  fTable->AddNotifyMeOnLoad(&b, &tListenerProbe::OnLoad, "b");
  fTable->AddNotifyMeOnLoad(&b, &tListenerProbe::OnLoadOther, "b-other");  // same object, another method
  fTable->AddNotifyMeOnLoad(&c, &tListenerProbe::OnLoad, "c");
  fTable->AddNotifyMeOnLoad(&b, &tListenerProbe::OnLoad, "b again");
  fTable->AddNotifyMeOnLoad(&d, &tListenerProbe::OnLoad, "d");

  // Both registrations of b.OnLoad go; b.OnLoadOther stays.
  fTable->RemoveNotify(&b, &tListenerProbe::OnLoad);
  EXPECT_EQ(fTable->NotifyEventCount(), 4);
  EXPECT_EQ(Warnings(), "tProgStr.RemoveNotify|Event found twice, LastIndex:4 Caller:b again");
  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "Test", false));
  EXPECT_EQ(log, QStringList({"a", "d", "b-other", "c"}));

  // An unknown listener changes nothing.
  fAnalytics.Clear();
  fTable->RemoveNotify(&b, &tListenerProbe::OnLoad);
  EXPECT_EQ(fTable->NotifyEventCount(), 4);
  EXPECT_EQ(Warnings(), "tProgStr.RemoveNotify|Event not found - EventListCount=4");

  // A closure is removed by its owner.
  int calls = 0;
  fTable->AddNotifyMeOnLoad(
      &calls, [&calls](tSender) { ++calls; }, "closure");
  EXPECT_EQ(calls, 1);
  fTable->RemoveNotify(&calls);
  EXPECT_EQ(fTable->NotifyEventCount(), 4);
}

TEST_F(tProgStrTest, ListenersMayRegisterAndRemoveListenersWhileTheyRun)
{
  WriteLanguage("Test", "1=:\n");
  int late = 0;
  // The first listener removes itself and registers a new one (which the table calls at once);
  // growing the list while it is walked must not disturb the walk.
  int owner = 0;
  fTable->AddNotifyMeOnLoad(
      &owner,
      [this, &owner, &late](tSender) {
        fTable->RemoveNotify(&owner);
        for (int i = 0; i < 20; ++i)
          fTable->AddNotifyMeOnLoad(
              &late, [&late](tSender) { ++late; }, "late");
      },
      "self-removing");
  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "Test", false));
  EXPECT_EQ(late, 20);
  EXPECT_EQ(fTable->NotifyEventCount(), 20);
}

// ---------------------------------------------------------------------------------------------
// Accessors

TEST_F(tProgStrTest, AccessorsPickTheirLines)
{
  QByteArray file;
  for (int line : {1930, 3100, 3102, 3124, 3148, 3149, 3160, 3174, 1510, 1515, 531, 534,
                   3200, 3212, 5184, 5185, 200,  6010, 1840, 5243, 5248, 5221, 5234})
    file += QByteArray::number(line) + "=L" + QByteArray::number(line) + "\n";
  file += "3194=%s up\n3196=%s down\n5186=%d times\n3106=Kleine {B}-Terz\n5222=Description.\n"
          "6000=with %s\n6001=inserted\n6002=plain\n";
  WriteLanguage("Deutsch", file);
  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "Deutsch", false));
  const tProgStr& t = *fTable;

  struct tCase
  {
    QString fActual;
    const char* fExpected;
  };
  const std::vector<tCase> cases = {
      {t.IntervalName(0, false, false), "L3100"},
      {t.IntervalName(1, false, false), "L3102"},
      {t.IntervalName(12, false, false), "L3124"},
      {t.IntervalName(24, false, false), "L3148"},
      {t.IntervalName(25, false, false), "L3149"},
      {t.IntervalName(36, false, false), "L3160"},
      {t.IntervalName(3, true, false), "Kleine b-Terz"},
      {t.IntervalName(3, true, true), "kleine b-terz"},  // German inside a sentence
      {t.IntervalName(37, false, false), ""},
      {t.DeltaInterval(0), "L1930"},
      {t.DeltaInterval(3), "L3174 up"},
      {t.DeltaInterval(-3), "L3174 down"},
      {t.DeltaInterval(10), "Error"},
      {t.DeltaInterval(-10), "Error"},
      {t.GetInversionName(0), "L1510"},
      {t.GetInversionName(5), "L1515"},
      {t.GetInversionName(6), "ERROR"},
      {t.OctaveNames(3), "L534"},
      {t.OctaveNames(-1), "Error"},
      {t.TemplateMelodies(12), "L3212"},
      {t.TemplateMelodies(13), "Error"},
      {t.GetReplayQuestionLimit(0), "L5184"},
      {t.GetReplayQuestionLimit(1), "L5185"},
      {t.GetReplayQuestionLimit(4), "4 times"},
      {t.ExerciseTitle(tExerciseID::excChordId), "L200"},
      {t.ExerciseTitle(tExerciseID::excNone), "L6010"},
      {t.ExerciseTitle(tExerciseID::excMelodyImit), "L1840"},
      {t.ExerciseGroupTitle(tExerciseGroup::egChords), "L5243"},
      {t.ExerciseGroupTitle(tExerciseGroup::egMelodies), "L5248"},
      {t.LineWithoutPeriod(1), "L5221"},
      {t.LineWithoutPeriod(2), "Description"},
      {t.LineWithoutPeriod(0), ""},
      {t.GetColon(2), ":  "},  // line 1 is empty here
      {t.WithFallBack({7000, 6002, 6001}), "plain"},
      {t.WithFallBack({7000, 7001}), ""},
      {t.WithFallBack({}), ""},
      {t.WithInsert(6000, 6001), "with inserted"},
      {t.WithInsert(6002, 6001), "plain"},
  };
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(cases[i].fActual, QString::fromUtf8(cases[i].fExpected)) << "case " << i;
  EXPECT_EQ(Warnings(), "tPredefinedTones.UpdateLanguageText|Undefined interval index: 37\n"
                        "tProgStr.WithFallBack|list is empty");
}

TEST_F(tProgStrTest, RatingOfAScore)
{
  WriteLanguage("Test", "250=100\n251=90s\n252=80s\n253=70s\n254=low\n255=failed\n");
  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "Test", false));
  struct tCase
  {
    float fScore;
    float fThreshold;
    const char* fExpected;
  };
  const std::vector<tCase> cases = {
      {85.4f, 70, "80s"}, {69.5f, 60, "70s"},  // rounds to 70
      {59, 60, "failed"}, {100, 60, "100"},   {99.4f, 60, "90s"}, {99.5f, 60, "100"},
      {0, 0, "low"},      {69.4f, 0, "low"},  {89.5f, 0, "90s"},  {80.5f, 0, "80s"},  // halves to even
  };
  for (const tCase& c : cases)
    EXPECT_EQ(fTable->GetScoreString(c.fScore, c.fThreshold), c.fExpected) << c.fScore << " " << c.fThreshold;
}

TEST_F(tProgStrTest, ToneAndStepNamesFallBackToBuiltInNames)
{
  WriteLanguage("Test", "3400=Do\n3416=Si bemol\n3406=Si\n3582=ganz\n");
  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "Test", false));
  const QStringList tones = {"Do", " ", "D", " ", "E", "F", " ", "G", " ", "A", "Si bemol", "Si"};
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(fTable->ToneNames(i), tones[i]) << i;
  const QStringList steps = {"0", "1/2", "ganz", "1 1/2", "2"};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(fTable->ScaleStepNames(i), steps[i]) << i;
  EXPECT_ANY_THROW(fTable->ToneNames(12));
  EXPECT_ANY_THROW(fTable->ToneNames(-1));
  EXPECT_ANY_THROW(fTable->ScaleStepNames(5));
}

TEST(tProgStrHelpersTest, TextHelpersAndLanguageTable)
{
  EXPECT_EQ(tProgStr::EscapeAmp("Tom & Jerry && co"), "Tom && Jerry &&&& co");
  EXPECT_EQ(tProgStr::RemoveAmp("&File &&x"), "File x");
  EXPECT_EQ(tProgStr::RemoveColon("  Name: \t"), "Name");
  EXPECT_EQ(tProgStr::RemoveSpaces(" a b  c "), "abc");
  EXPECT_EQ(IntToStrSigned(3), "+3");
  EXPECT_EQ(IntToStrSigned(0), "0");
  EXPECT_EQ(IntToStrSigned(-2), "-2");

  EXPECT_EQ(tLanguagesBase::LangCodeToLangName("DA"), "Dansk");
  EXPECT_EQ(tLanguagesBase::LangCodeToLangName("zh-hk"), "Chinese_trad");
  EXPECT_EQ(tLanguagesBase::LangCodeToLangName("xx"), "");
  EXPECT_EQ(tLanguagesBase::LangNameToLangCode("Chinese_trad"), "zh-Hant");  // the first row wins
  EXPECT_EQ(tLanguagesBase::LangNameToLangCode("Chinese_simp"), "zh-Hans");
  EXPECT_EQ(tLanguagesBase::LangNameToLangCode("deutsch"), "");  // exact comparison
  EXPECT_EQ(tLanguagesBase::LangNameToLangCode("Catala"), "ca");
}

TEST_F(tProgStrTest, LinkMarkupBecomesAnchors)
{
  WriteLanguage("Test", "4910=Theory book\n4911=Chapter %s\n4912=Forum\n4913=Songs\n");
  ASSERT_TRUE(fTable->LoadLanguage(fFolder, "Test", false));
  struct tCase
  {
    const char* fText;
    bool fAutoText;
    const char* fExpected;
  };
  const std::vector<tCase> cases = {
      {"See <link>http://x.example/a[the page]</link> or <link>y.example/b</link>.", false,
       "See <a href=\"https://x.example/a\">the page</a> or <a href=\"https://y.example/b\">https://y.example/b</a>."},
      {"<link>www.korvane.example/music-theory-online/ch04/chapter-4-5.html</link>", true,
       "<a href=\"https://www.korvane.example/music-theory-online/ch04/chapter-4-5.html\">Theory book - Chapter "
       "4.5</a>"},
      {"<link>https://www.korvane.example/music-theory-online/course-introduction.html</link>", true,
       "<a href=\"https://www.korvane.example/music-theory-online/course-introduction.html\">Theory book</a>"},
      {"<link>https://www.korvane.example/forum/</link>", true,
       "<a href=\"https://www.korvane.example/forum/\">Forum</a>"},
      {"<link>https://www.korvane.example/intervalsongs</link>", true,
       "<a href=\"https://www.korvane.example/intervalsongs\">Songs</a>"},
      {"<link>https://other.example/forum/</link>", true,  // not the program's web host
       "<a href=\"https://other.example/forum/\">https://other.example/forum/</a>"},
      {"<link>https://www.korvane.example/forum/</link>", false,
       "<a href=\"https://www.korvane.example/forum/\">https://www.korvane.example/forum/</a>"},
      {"</link>x<link>", false, "</link>x<link>"},    // no pair: nothing converted
      {"<link>x.example/?a=1&b=\"2\"</link>", false,  // the address cannot leave its attribute
       "<a href=\"https://x.example/?a=1&amp;b=&quot;2&quot;\">https://x.example/?a=1&b=\"2\"</a>"},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(fTable->ConvertLinksToHTML(c.fText, c.fAutoText), c.fExpected) << c.fText;
}

// ---------------------------------------------------------------------------------------------
// The shipped English texts

TEST_F(tProgStrTest, ShippedEnglishFileLoadsWithUsableTexts)
{
  const QString path = cResourceLanguageFolder + "English_US.lan";
  ASSERT_TRUE(QFile::exists(path)) << path.toStdString();

  // Every line of the file is a comment or an entry the loader takes (a semicolon late in a
  // text would silently drop the entry).
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList raw = QString::fromUtf8(file.readAll()).split(QRegularExpression("\r\n|\r|\n"), Qt::SkipEmptyParts);
  int entries = 0;
  for (const QString& line : raw) {
    if (line.startsWith(';'))
      continue;
    ++entries;
    const int number = line.left(line.indexOf('=')).toInt();
    EXPECT_TRUE(line.indexOf(';') < 0) << line.toStdString();
    EXPECT_GE(number, 0);
    EXPECT_LE(number, cProgStrMaxLine);
  }
  EXPECT_GT(entries, 250);

  int hookCalls = 0;
  const tOSFormatExceptionHook savedHook = gOSFormatExceptionHook;
  gOSFormatExceptionHook = [&hookCalls](const QString&, const std::exception&) { ++hookCalls; };
  ASSERT_TRUE(fTable->LoadLanguage(cResourceLanguageFolder, "English_US", false));
  EXPECT_EQ(Warnings(), "");  // the file sets none of the lines the loader fixes
  const tProgStr& t = *fTable;
  EXPECT_EQ(t.LanguageCode(), "en");

  // The accessors find texts for every value they accept.
  for (int i = 0; i <= 36; ++i)
    EXPECT_FALSE(t.IntervalName(i, true, true).isEmpty()) << i;
  for (int i = 1; i <= 9; ++i)
    EXPECT_FALSE(t.DeltaInterval(-i).contains('%')) << i;
  for (int i = 0; i < EnumCount<tExerciseID>(); ++i) {
    EXPECT_FALSE(t.ExerciseTitle(EnumFromOrd<tExerciseID>(i)).isEmpty()) << i;
    if (i > 0) {
      EXPECT_FALSE(t.LineWithoutPeriod(static_cast<uint8_t>(i)).isEmpty()) << i;
    }
  }
  for (int i = 0; i < EnumCount<tExerciseGroup>(); ++i)
    EXPECT_FALSE(t.ExerciseGroupTitle(EnumFromOrd<tExerciseGroup>(i)).isEmpty()) << i;
  for (int i = 0; i <= 5; ++i)
    EXPECT_FALSE(t.GetInversionName(i).isEmpty());
  for (int i = 0; i <= 12; ++i)
    EXPECT_FALSE(t.TemplateMelodies(i).isEmpty());
  for (int i = 0; i <= 3; ++i)
    EXPECT_FALSE(t.OctaveNames(i).isEmpty());
  for (int i = 250; i <= 255; ++i)
    EXPECT_FALSE(t.Lines(i).isEmpty());
  EXPECT_EQ(t.GetColon(1), ": ");
  EXPECT_EQ(t.ToneNames(10), "B");

  // Texts with placeholders take exactly the arguments their users pass.
  struct tFormatCase
  {
    int fLine;
    std::vector<QString> fTexts;
    std::vector<int> fNumbers;
  };
  const std::vector<tFormatCase> formats = {
      {3001, {"C"}, {}}, {3003, {"A"}, {}}, {3190, {"Third"}, {}}, {3192, {"Third"}, {}},
      {3194, {"x"}, {}}, {3196, {"x"}, {}}, {4911, {"4.5"}, {}},   {5002, {"a@b.example"}, {}},
      {4528, {}, {7}},   {5042, {}, {12}},  {5186, {}, {3}},
  };
  for (const tFormatCase& f : formats) {
    const QString text = t.Lines(f.fLine);
    ASSERT_FALSE(text.isEmpty()) << f.fLine;
    const QString result = f.fTexts.empty() ? OSFormat(text, {f.fNumbers[0]}) : OSFormat(text, {f.fTexts[0]});
    EXPECT_NE(result, text) << f.fLine;
    EXPECT_FALSE(result.contains('%')) << f.fLine;
  }
  // The interval chapter link of the help menu gets its descriptive text.
  EXPECT_EQ(
      t.ConvertLinksToHTML("<link>https://www.korvane.example/music-theory-online/ch04/chapter-4-5.html</link>", true),
      "<a href=\"https://www.korvane.example/music-theory-online/ch04/chapter-4-5.html\">"
      "Online music theory book - Chapter 4.5</a>");
  gOSFormatExceptionHook = savedHook;
  EXPECT_EQ(hookCalls, 0);
}

// Texts with a count read right for one and for many: formatted with a count of 1, no line puts
// that one before a plural noun ("1 attempts", "1 of 2 notes are right").
TEST_F(tProgStrTest, ShippedEnglishCountsReadRightForOne)
{
  ASSERT_TRUE(fTable->LoadLanguage(cResourceLanguageFolder, "English_US", false));
  // Line and the number of counts it takes (the lines with one text argument take it after them).
  struct tCountLine
  {
    int fLine;
    int fCounts;
    bool fTextAfter;
  };
  const tCountLine lines[] = {
      {260, 2, false},  {261, 2, false},  {814, 2, false},  {817, 1, false},  {1810, 2, false}, {1820, 2, false},
      {1822, 1, false}, {4524, 1, false}, {6365, 1, false}, {4575, 1, false}, {247, 1, false},  {5186, 1, false},
      {1997, 1, false}, {4480, 1, false}, {4482, 1, true},  {4484, 1, true},  {4192, 1, false}, {4523, 1, false},
      {4829, 1, false}, {6139, 1, false}, {1970, 1, false}, {1971, 1, false}, {1992, 1, false},
  };
  const QRegularExpression pluralAfterOne(
      QStringLiteral("(?<![\\d.,])1 (?:of \\d+ )?(?!is\\b|was\\b|has\\b)[a-z]+s\\b"));
  for (const tCountLine& l : lines) {
    const QString format = fTable->Lines(l.fLine);
    ASSERT_FALSE(format.isEmpty()) << l.fLine;
    const QString one = l.fTextAfter     ? OSFormat(format, {1, QStringLiteral("major scale")})
                        : l.fCounts == 2 ? OSFormat(format, {1, 2})
                                         : OSFormat(format, {1});
    EXPECT_FALSE(one.contains('%')) << l.fLine << " \"" << one.toStdString() << "\"";
    EXPECT_FALSE(pluralAfterOne.match(one).hasMatch()) << l.fLine << " \"" << one.toStdString() << "\"";
  }
  // A line that puts a count in its sentence keeps it away from a plural noun too, wherever it
  // stands in the file, also with a word or two between them ("%d score references").
  const QRegularExpression countThenPlural(
      QStringLiteral("(?<!of )%d (?:(?!is\\b|was\\b|has\\b|of\\b)[a-z]+ ){0,2}(?!is\\b|was\\b|has\\b)[a-z]+s\\b"));
  // The lines the program never shows with a count of one: the answer time limits (choices of 2
  // to 180 seconds) and the microphone check's clap count (always four). The setup screen's and
  // the microphone check's own tests show those counts.
  const std::set<int> neverOne = {4529, 5609};
  for (int line = 0; line <= cProgStrMaxLine; ++line) {
    const QString text = fTable->Lines(line);
    const bool found = countThenPlural.match(text).hasMatch();
    if (neverOne.count(line))
      EXPECT_TRUE(found) << line << ": no longer needs leaving out";
    else
      EXPECT_FALSE(found) << line << " \"" << text.toStdString() << "\"";
  }
}

// Every accidental a user reads in a note or chord name is its sign, whichever way the name was
// written; other letters b and other "#" stay.
TEST(tAccidentalSignsForDisplayTest, EveryWrittenAccidentalBecomesItsSign)
{
  const QString flat = QStringLiteral("\u266D");
  const QString sharp = QStringLiteral("\u266F");
  const std::pair<QString, QString> cases[] = {
      // Flats: the markup, after a note letter, before a degree or numeral, alone in brackets.
      {"B{b} Minor (1st inversion)", "B" + flat + " Minor (1st inversion)"},
      {"B{B} Major", "B" + flat + " Major"},
      {"Correct answer: Bb Minor", "Correct answer: B" + flat + " Minor"},
      {"Ebm7 - Abmaj7 - Db", "E" + flat + "m7 - A" + flat + "maj7 - D" + flat},
      {"Bbb", "B" + flat + flat},
      {"II m7(b5) - bII 7(b5) - I", "II m7(" + flat + "5) - " + flat + "II 7(" + flat + "5) - I"},
      {"bIII - bVI - bVII 7b9", flat + "III - " + flat + "VI - " + flat + "VII 7" + flat + "9"},
      {"Minor 3rd (b)", "Minor 3rd (" + flat + ")"},
      {"{b}3", flat + "3"},
      {"Altered {b}{b}7", "Altered " + flat + flat + "7"},
      {"Bbdim - Ebaug - Absus4 - Dbadd9",
       "B" + flat + "dim - E" + flat + "aug - A" + flat + "sus4 - D" + flat + "add9"},
      // Sharps, in the same places.
      {"Dominant 7th #5", "Dominant 7th " + sharp + "5"},
      {"Locrian #6, Lydian #2", "Locrian " + sharp + "6, Lydian " + sharp + "2"},
      {"7(#9) - C7#9", "7(" + sharp + "9) - C7" + sharp + "9"},
      {"Bb(#11) - F#(#9) - C(#11)",
       "B" + flat + "(" + sharp + "11) - F" + sharp + "(" + sharp + "9) - C(" + sharp + "11)"},
      {"[D3-C#5]", "[D3-C" + sharp + "5]"},
      {"F#m7 - C#maj7 - G##", "F" + sharp + "m7 - C" + sharp + "maj7 - G" + sharp + sharp},
      {"#IV - (#)", sharp + "IV - (" + sharp + ")"},
      {"{#}4", sharp + "4"},
      {"-1 (B) Trumpet in B{b}", "-1 (B) Trumpet in B" + flat},
      // Fixed-do names, as the tone naming writes them and capitalised.
      {"Sib Major, mib, Solb, Fa#m, do#",
       "Si" + flat + " Major, mi" + flat + ", Sol" + flat + ", Fa" + sharp + "m, do" + sharp},
      // Words keep their letter b, and a "#" that belongs to no name stays.
      {"About the absent Bass, Bebop and Ab-", "About the absent Bass, Bebop and A" + flat + "-"},
      {"Dominant 7th, b", "Dominant 7th, b"},
      {"Bravo: big Bbig, Doberman, Label, Sibling", "Bravo: big Bbig, Doberman, Label, Sibling"},
      {"Issue #x, a#b, #", "Issue #x, a#b, #"},
      {"", ""},
      // A doubled sign before a degree is two signs, as after a note letter and in the markup.
      {"Altered bb7 - b9 b13", "Altered " + flat + flat + "7 - " + flat + "9 " + flat + "13"},
      {"Lydian ##4, 7##9, Ebb7, Lab7",
       "Lydian " + sharp + sharp + "4, 7" + sharp + sharp + "9, E" + flat + flat + "7, La" + flat + "7"},
      {"Mixolydian b9,b13 - C7 #9", "Mixolydian " + flat + "9," + flat + "13 - C7 " + sharp + "9"},
      // Titles people write: words that only look like a name and a sign stay as written.
      {"Lab 2", "Lab 2"},
      {"Ear training lab", "Ear training lab"},
      {"Fab Four, Reb and Dob", "Fab Four, Reb and Dob"},
      {"Ebb and flow", "Ebb and flow"},
      {"Exercise #3", "Exercise #3"},
      {"Level #2: Bb major", "Level #2: B" + flat + " major"},
      // A number after a comma is read as the one before it: no degree follows a number sign,
      // whether the numbers are chord extensions or not.
      {"Op. 10 #2, #5", "Op. 10 #2, #5"},
      {"Lessons #4, #5: Altered #9, #11", "Lessons #4, #5: Altered " + sharp + "9, " + sharp + "11"},
      {"Op. 10 #2,#5", "Op. 10 #2,#5"},
      // A letter after a comma is no flat degree that pairs with a sharp.
      {"Ex #3,b", "Ex #3,b"},
      {"Abmelden, Absatz, Debussy", "Abmelden, Absatz, Debussy"},
      // Lettered lists: a letter b in brackets is a flat only after an interval or chord.
      {"Part (b)", "Part (b)"},
      {"b) second answer", "b) second answer"},
      {"Module (a) and (b)", "Module (a) and (b)"},
      {"Step 2b) chords", "Step 2b) chords"},
      // The number sign, however it is attached, and after words that are no chord symbol.
      {"Intervals (#2)", "Intervals (#2)"},
      {"No.#3, Ex.#3, Step-#2", "No.#3, Ex.#3, Step-#2"},
      {"Track A1 #2", "Track A1 #2"},
      {"Lesson 3b #4", "Lesson 3b #4"},
      {"Op. 9 #2", "Op. 9 #2"},
      // A raised degree after a scale or quality word, or paired with a flat degree.
      {"Harmonic minor #4", "Harmonic minor " + sharp + "4"},
      {"Altered #9, Major #5", "Altered " + sharp + "9, Major " + sharp + "5"},
      {"#4/b5", sharp + "4/" + flat + "5"},
      {"7(b9,#11)", "7(" + flat + "9," + sharp + "11)"},
      // A chord's extension in brackets after a space, as attached to it.
      {"C7 (#9), Cmaj7 (#11)", "C7 (" + sharp + "9), Cmaj7 (" + sharp + "11)"},
      {"Dominant 7th (#9)", "Dominant 7th (" + sharp + "9)"},
      {"C7 (b9, #11)", "C7 (" + flat + "9, " + sharp + "11)"},
      // A progression's step: a Roman numeral with the chord's quality right after it.
      {"bVIIdim - bIIIsus4 - bIIdim7 - bVIsus2 - bVIm(maj7) - #IVm7(b5)",
       flat + "VIIdim - " + flat + "IIIsus4 - " + flat + "IIdim7 - " + flat + "VIsus2 - " + flat + "VIm(maj7) - " +
           sharp + "IVm7(" + flat + "5)"},
      // A text that names fixed-do notes names them all with their signs.
      {"Lab et Mib majeur", "La" + flat + " et Mi" + flat + " majeur"},
      {"Reb, Mib, Solb", "Re" + flat + ", Mi" + flat + ", Sol" + flat},
      // ... but one fixed-do name makes no common word a note: such a word is a name only in a
      // list of names or before a key's quality. "Sib", which spells no word, is a name wherever
      // it stands.
      {"Fab work, Sib", "Fab work, Si" + flat},
      {"Sib: a fab lab", "Si" + flat + ": a fab lab"},
      {"Fab work: Reb - Lab - Sib", "Fab work: Re" + flat + " - La" + flat + " - Si" + flat},
      {"Fab Four; Mib majeur, Lab mineur", "Fab Four; Mi" + flat + " majeur, La" + flat + " mineur"},
      // A list of fixed-do notes runs through names without a sign, brackets, "=", arrows and the
      // small words that join names; a number or a key's quality goes with the name before it.
      {"Sib, Do, Lab", "Si" + flat + ", Do, La" + flat},
      {"Do, Re, Lab", "Do, Re, La" + flat},
      {"Lab, Sib, Do, Reb, Mib, Fa, Sol, Lab",
       "La" + flat + ", Si" + flat + ", Do, Re" + flat + ", Mi" + flat + ", Fa, Sol, La" + flat},
      {"Sol# (Lab)", "Sol" + sharp + " (La" + flat + ")"},
      {"Do# (Reb)", "Do" + sharp + " (Re" + flat + ")"},
      {"Mib (Lab)", "Mi" + flat + " (La" + flat + ")"},
      {"Sol# = Lab", "Sol" + sharp + " = La" + flat},
      {"Sib, then Lab", "Si" + flat + ", then La" + flat},
      {"de Sib \u00E0 Lab", "de Si" + flat + " \u00E0 La" + flat},
      {"Sib \u2192 Lab", "Si" + flat + " \u2192 La" + flat},
      {"Sib -> Dob", "Si" + flat + " -> Do" + flat},
      {"Sib majeur et Lab", "Si" + flat + " majeur et La" + flat},
      {"Si{b} - Lab, Sol\u266F (Reb)", "Si" + flat + " - La" + flat + ", Sol" + sharp + " (Re" + flat + ")"},
      {"Sib (A#), Lab (G#)", "Si" + flat + " (A" + sharp + "), La" + flat + " (G" + sharp + ")"},
      // ... but a word of the sentence right next to such a name keeps it a word, whatever list
      // stands beside it; a colon ends a list.
      {"Welcome to the Lab - Sib major", "Welcome to the Lab - Si" + flat + " major"},
      {"Sol# and Lab work", "Sol" + sharp + " and Lab work"},
      {"Sib, then the fab lab", "Si" + flat + ", then the fab lab"},
      {"The Lab's piano, Sib", "The Lab's piano, Si" + flat},
      {"Re: Lab", "Re: Lab"},
      {"Do lab work", "Do lab work"},
      {"Do lab 2", "Do lab 2"},
      // Half-diminished, diminished and augmented chords alike.
      {"Ebø7 - Bbø7 - C#°7 - Bb+", "E" + flat + "ø7 - B" + flat + "ø7 - C" + sharp + "°7 - B" + flat + "+"},
      // A private-use character of the user's own is never taken for a flat.
      {QString(QChar(0xE000)) + " Bb", QString(QChar(0xE000)) + " B" + flat},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(AccidentalSignsForDisplay(text).toStdString(), expected.toStdString()) << text.toStdString();
  // The staff asks for its flats as the markup, whichever way they were written.
  EXPECT_EQ(AccidentalSignsForDisplay("Bb - B{B} - F#m7(b5) - Lab 2", u"{b}"),
            "B{b} - B{b} - F" + sharp + "m7({b}5) - Lab 2");
  // The earlier name is the same routine.
  EXPECT_EQ(FlatSignsForDisplay("C# - Bb"), "C" + sharp + " - B" + flat);
}

// A text of any length is read to its end, the last sign as the first: a megabyte of one list in
// which each "#" reads as the one before it, or in which every "Lab" is a note only through the
// "Sib" at its end, and of lettered brackets with no space between.
TEST(tAccidentalSignsForDisplayTest, AMegabyteListIsReadToItsEnd)
{
  const QString flat = QStringLiteral("\u266D");
  const QString sharp = QStringLiteral("\u266F");
  constexpr qsizetype cLength = 1 << 20;
  const auto repeated = [](const QString& aUnit) { return aUnit.repeated(cLength / aUnit.size()); };
  const std::pair<QString, QString> cases[] = {
      {"Op. 10 " + repeated("#1, "), "Op. 10 " + repeated("#1, ")},
      {"Altered #9" + repeated(", #11"), "Altered " + sharp + "9" + repeated(", " + sharp + "11")},
      {repeated("Lab, ") + "Sib", repeated("La" + flat + ", ") + "Si" + flat},
      {repeated("A(b)"), repeated("A(b)")},
  };
  for (const auto& [text, expected] : cases) {
    ASSERT_GE(text.size(), cLength - 8);
    const QString shown = AccidentalSignsForDisplay(text);
    qsizetype differs = 0;
    while (differs < shown.size() && differs < expected.size() && shown[differs] == expected[differs])
      ++differs;
    EXPECT_EQ(shown.size(), expected.size()) << text.left(20).toStdString();
    EXPECT_EQ(differs, expected.size()) << text.left(20).toStdString() << ": \""
                                        << shown.mid(std::max<qsizetype>(differs - 20, 0), 40).toStdString()
                                        << "\" where \""
                                        << expected.mid(std::max<qsizetype>(differs - 20, 0), 40).toStdString()
                                        << "\" was expected";
  }
}

#ifndef NDEBUG
// The process-wide table belongs to the main thread: debug builds report a use from elsewhere
// (the report reaches the main thread through the event loop). Tables of its own are free.
TEST(tProgStrThreadTest, TheProcessTableReportsUseOffTheMainThread)
{
  tReports reports;
  tProgStr own;
  std::thread([&own] {
    (void)own.Lines(5005);
    (void)gProgStr.Lines(5005);
  }).join();
  QStringList texts;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        texts += reports.Take();
        return !texts.isEmpty();
      },
      5000));
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].startsWith("tProgStr.Lines: called off the main thread")) << texts[0].toStdString();
  (void)gProgStr.Lines(5005);
  QCoreApplication::processEvents();
  EXPECT_TRUE(reports.Take().isEmpty());
}
#endif
