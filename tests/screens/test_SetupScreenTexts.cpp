// The English texts of the preferences and the microphone check as the language file ships them:
// option titles free of the flat placeholder, and lines that several rows or modes share reading
// right in each of them.
#include "screens/setup/uVMPreferences.h"

#include "screens/setup/uVMExSetup.h"

#include "engine/uExcBaseFlow.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uEnum.h"
#include "setup/uExSetup.h"
#include "setup/uExSetup_Permissions.h"
#include "users/uEnumString.h"

#include "support/kvProgStrLines.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>

namespace {

TEST(tSetupScreenTexts, TransposingInstrumentRowsShowNoFlatPlaceholder)
{
  const std::map<int, QString> english = tProgStrLines::EnglishEntries();
  tProgStrLines lines;
  for (int line = 5648; line <= 5686; ++line) {
    ASSERT_TRUE(english.count(line)) << line;
    lines.Set(line, english.at(line));
  }
  tVMPreferences vm;
  // A flat or sharp of a key name or an instrument's key reads as its sign, as everywhere else.
  static const QRegularExpression cWrittenSign(QStringLiteral("[A-G](?:b|#)(?![a-z])"));
  const QString flat = QStringLiteral("\u266D");
  bool sawFlat = false;
  for (int semitones = 12; semitones >= -26; --semitones) {
    const QString title = vm.GetSettingIDTitleStr(109, semitones);
    EXPECT_FALSE(title.contains(u'{') || title.contains(u'}')) << semitones << " " << title.toStdString();
    EXPECT_FALSE(cWrittenSign.match(title).hasMatch()) << semitones << " " << title.toStdString();
    sawFlat = sawFlat || title.contains("trumpet in B" + flat);
  }
  EXPECT_TRUE(sawFlat);
}

// The count lines that read "1 seconds" or "Clap 1 times" with a count of one are left out of the
// language file's count check because the program never gives them one: the answer time limit
// offers 2 seconds and more (the clap count of the microphone check is its fixed four, which the
// check's own test reads).
TEST(tSetupScreenTexts, TheAnswerTimeLimitNeverOffersOneSecond)
{
  const std::map<int, QString> english = tProgStrLines::EnglishEntries();
  tProgStrLines lines;
  lines.Set(4529, english.at(4529));
  lines.Set(5189, english.count(5189) ? english.at(5189) : QStringLiteral("Off"));
  tExPermissions permissions(tExerciseID::excChordId);
  const int count = permissions.EnumerationCount(tControlledSetting::lsAnswerTimeLimit);
  ASSERT_GT(count, 1);
  int seconds = 0;
  for (int i = 1; i < count; ++i) {
    QString text;
    int32_t id = -1;
    permissions.EnumerationElement(tControlledSetting::lsAnswerTimeLimit, i, text, id);
    EXPECT_GT(id, 1) << i << " " << text.toStdString();
    EXPECT_EQ(text, OSFormat(english.at(4529), {id})) << i;
    ++seconds;
  }
  EXPECT_EQ(seconds, count - 1);
}

// A melody's first or last tone is bound, never both: the setup's row and its choices name the end
// that is.
TEST(tSetupScreenTexts, TheToneLimitNamesTheEndItBinds)
{
  const std::map<int, QString> english = tProgStrLines::EnglishEntries();
  tProgStrLines lines;
  for (int line : {762, 1929, 1930, 1931, 1932})
    lines.Set(line, english.at(line));
  auto melody = tExSetupBase::CreateType(tExerciseID::excMelodyDict);
  tVMExSetupMain main;
  ASSERT_TRUE(main.PrepareToShow(melody.get(), tExSetupShowMode::exmCourseEditor));
  auto* shown = dynamic_cast<tMelodyExSetup*>(main.ActiveVMExSetup()->ExerciseSetup());
  ASSERT_NE(shown, nullptr);
  for (int i = 0; i < EnumCount<tFirstLastToneLimits>(); ++i) {
    const auto limits = EnumFromOrd<tFirstLastToneLimits>(i);
    const bool first =
        limits == tFirstLastToneLimits::fltFirstToneRoot || limits == tFirstLastToneLimits::fltFirstTone135;
    shown->SetFirstLastToneLimits(limits);
    for (const QString& text : {main.ActiveVMExSetup()->GetMasterListSettingStr(tExSetupSettingID::ecsFirstLastTone),
                                tEnumString::ExSetupSettingEnums(tExSetupSettingID::ecsFirstLastTone, i, false)}) {
      EXPECT_EQ(text.contains(QLatin1String("first"), Qt::CaseInsensitive), first) << i << " " << text.toStdString();
      EXPECT_EQ(text.contains(QLatin1String("last"), Qt::CaseInsensitive), !first) << i << " " << text.toStdString();
    }
  }
}

// The limit that binds a melody's end to the key's first degree has words of its own: the text
// of an interval of no size ("the same tone") says nothing of the key.
TEST(tSetupScreenTexts, TheRootLimitIsNotTheTextOfAnIntervalOfNoSize)
{
  const std::map<int, QString> english = tProgStrLines::EnglishEntries();
  tProgStrLines lines;
  for (int line : {1, 762, 1929, 1930, 1931, 1932})
    if (english.count(line))
      lines.Set(line, english.at(line));
  const QString sameTone = gProgStr.DeltaInterval(0);
  ASSERT_FALSE(sameTone.isEmpty());
  auto melody = tExSetupBase::CreateType(tExerciseID::excMelodyDict);
  tVMExSetupMain main;
  ASSERT_TRUE(main.PrepareToShow(melody.get(), tExSetupShowMode::exmCourseEditor));
  auto* shown = dynamic_cast<tMelodyExSetup*>(main.ActiveVMExSetup()->ExerciseSetup());
  ASSERT_NE(shown, nullptr);
  for (const auto limits : {tFirstLastToneLimits::fltFirstToneRoot, tFirstLastToneLimits::fltLastToneRoot}) {
    shown->SetFirstLastToneLimits(limits);
    const QString summary = main.ActiveVMExSetup()->GetMasterListSettingStr(tExSetupSettingID::ecsFirstLastTone);
    const QString choice = tEnumString::ExSetupSettingEnums(tExSetupSettingID::ecsFirstLastTone, Ord(limits), false);
    for (const QString& text : {summary, choice}) {
      SCOPED_TRACE(text.toStdString());
      EXPECT_FALSE(text.contains(sameTone, Qt::CaseInsensitive));
      // The limit's own line, after the end it binds.
      EXPECT_TRUE(text.contains(gProgStr.GetColon(1) + gProgStr[1932]));
    }
  }
}

// The replay limit's row, its choices and the imitation's instruction speak of one thing in one
// wording: the instruction names the limit as the row does, and a choice is a bare value that
// neither repeats the row's title nor ends in a full stop, as the values of the other rows.
TEST(tSetupScreenTexts, TheReplayLimitsRowAndChoicesShareOneWording)
{
  const std::map<int, QString> english = tProgStrLines::EnglishEntries();
  tProgStrLines lines;
  for (int line : {838, 839, 5183, 5184, 5185, 5186, 4529, 5189})
    lines.Set(line, english.at(line));
  const QString title = gProgStr[5183];
  ASSERT_FALSE(title.isEmpty());
  tExPermissions permissions(tExerciseID::excMelodyDict);
  const auto choices = [&permissions](tControlledSetting aSetting) {
    QStringList texts;
    for (int i = 0; i < permissions.EnumerationCount(aSetting); ++i) {
      QString text;
      int32_t id = -1;
      permissions.EnumerationElement(aSetting, i, text, id);
      texts << text;
    }
    return texts;
  };
  const QStringList limits = choices(tControlledSetting::lsMaxPlayQuestion);
  ASSERT_EQ(limits.size(), 11);
  const QStringList timeLimits = choices(tControlledSetting::lsAnswerTimeLimit);
  ASSERT_FALSE(timeLimits.isEmpty());
  for (const QString& other : timeLimits)
    ASSERT_FALSE(other.endsWith(u'.')) << other.toStdString();
  for (const QString& text : limits) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_FALSE(text.contains(title, Qt::CaseInsensitive));
    EXPECT_FALSE(text.endsWith(u'.'));
    for (int line : {838, 839})
      EXPECT_TRUE(OSFormat(gProgStr[line], {text}).contains(title, Qt::CaseInsensitive)) << line;
  }
}

// Every replay-limit choice says what the exercise then allows: the plays a text promises are the
// plays the flow lets the student have (the first play and the replays it allows).
TEST(tSetupScreenTexts, EveryReplayLimitChoiceSaysHowOftenTheQuestionIsPlayed)
{
  const std::map<int, QString> english = tProgStrLines::EnglishEntries();
  tProgStrLines lines;
  for (int line : {5183, 5184, 5185, 5186})
    lines.Set(line, english.at(line));
  constexpr int cUnlimited = 1000;
  // What a text promises, read the way a student reads it.
  const auto promisedPlays = [](const QString& aText) {
    static const QRegularExpression cPlays(QStringLiteral("^(\\d+)( \\(no replay\\))?$"));
    if (aText == QLatin1String("No limit"))
      return cUnlimited;
    const QRegularExpressionMatch match = cPlays.match(aText);
    if (!match.hasMatch())
      return -1;
    const int plays = match.captured(1).toInt();
    // "no replay" is said of one play, and only of it.
    return match.capturedLength(2) > 0 && plays != 1 ? -1 : plays;
  };
  int kindsWithLimit = 0;
  for (int k = 1; k < EnumCount<tExerciseID>(); ++k) {
    const auto kind = EnumFromOrd<tExerciseID>(k);
    tExControlSettings settings(kind);
    settings.SetDefaultValues();
    if (!settings.GetAvailable(tControlledSetting::lsMaxPlayQuestion))
      continue;
    ++kindsWithLimit;
    tExPermissions permissions(kind);
    const int count = permissions.EnumerationCount(tControlledSetting::lsMaxPlayQuestion);
    ASSERT_EQ(count, 11) << k;
    tExcNonRealTimeFlow flow(nullptr, &settings, nullptr, nullptr, {});
    for (int i = 0; i < count; ++i) {
      QString text;
      int32_t id = -1;
      permissions.EnumerationElement(tControlledSetting::lsMaxPlayQuestion, i, text, id);
      settings.SetIntegerValue(tControlledSetting::lsMaxPlayQuestion, id);
      // The first play is the question's; each further one is a replay the flow must allow.
      int plays = 1;
      flow.SetPlayQuestionCount(plays);
      while (plays < cUnlimited && flow.CheckAllowReplay())
        flow.SetPlayQuestionCount(++plays);
      EXPECT_EQ(promisedPlays(text), plays) << "kind " << k << ", choice " << i << ": " << text.toStdString();
    }
  }
  EXPECT_EQ(kindsWithLimit, EnumCount<tExerciseID>() - 3);  // none, rhythm and melody reading lack it
}

// A line shown in several places speaks of none of them alone.
TEST(tSetupScreenTexts, SharedLinesReadRightWhereverTheyShow)
{
  const std::map<int, QString> english = tProgStrLines::EnglishEntries();
  struct tCase
  {
    int fLine;
    const char* fMustNotSay;
    const char* fWhy;
  };
  const tCase cases[] = {
      {156, "input", "the device row under Audio output too"},
      {156, "output", "the device rows under Audio input, MIDI keyboard and in the microphone check"},
      {5613, "before the exercise", "the microphone check opened from the menu, over a running exercise"},
      {5615, "before the exercise", "the clap check opened from the menu, over a running exercise"},
      {5636, "above", "the device list stands beside the steps, not above them"},
      {150, "latency compensation", "the header over the one row titled with line 157, Latency compensation"},
  };
  for (const tCase& c : cases) {
    ASSERT_TRUE(english.count(c.fLine)) << c.fLine;
    EXPECT_FALSE(english.at(c.fLine).contains(QLatin1String(c.fMustNotSay), Qt::CaseInsensitive))
        << c.fLine << " \"" << english.at(c.fLine).toStdString() << "\": " << c.fWhy;
  }
}

}  // namespace

namespace {

// The device rows of the MIDI and audio pages are titled like every other row: without a colon
// (the device headers of the instrument pages keep "Pitch device: <name>").
TEST(tSetupScreenTexts, DeviceRowTitlesHaveNoColon)
{
  const std::map<int, QString> english = tProgStrLines::EnglishEntries();
  tProgStrLines lines;
  for (int line : {1, 148, 149, 156})
    lines.Set(line, english.at(line));
  tVMPreferences vm;
  for (int id : {148, 149, 151, 154, 156}) {
    const QString title = vm.GetSettingIDTitleStr(id, -100);
    EXPECT_FALSE(title.isEmpty()) << id;
    EXPECT_FALSE(title.trimmed().endsWith(u':')) << id << " " << title.toStdString();
  }
}

}  // namespace

namespace {

// MIDI is written in capitals on every page of the preferences, the developer's included.
TEST(tSetupScreenTexts, EveryPreferenceTitleWritesMIDIInCapitals)
{
  const std::map<int, QString> english = tProgStrLines::EnglishEntries();
  tProgStrLines lines;
  for (const auto& [line, text] : english)
    lines.Set(line, text);
  tVMPreferences vm;
  static const QRegularExpression cMidi(QStringLiteral("\\bmidi\\b"), QRegularExpression::CaseInsensitiveOption);
  int titled = 0;
  for (int id = 101; id <= 218; ++id) {
    const QString title = vm.GetSettingIDTitleStr(id, -100);
    auto it = cMidi.globalMatch(title);
    while (it.hasNext()) {
      EXPECT_EQ(it.next().captured(), QLatin1String("MIDI")) << id << " " << title.toStdString();
      ++titled;
    }
  }
  EXPECT_GE(titled, 2) << "the MIDI page and the developer's MIDI latency row";
}

}  // namespace
