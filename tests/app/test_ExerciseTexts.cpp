// The exercises' UI strings read over the language file: every string that more than one exercise
// kind shows must read right in each of them. The strings each exercise unit reads are found in
// its source; a reviewed table says which kinds run each unit (and which strings a unit picks for
// one kind only). A shared string that names the subject of some kinds only (an interval, a chord,
// a rhythm, singing ...) is a fault: an interval sentence after a chord answer. The list of shared
// strings is printed for a person to read.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "support/kvProgStrLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>
#include <vector>

namespace {

using enum tExerciseID;
using tKinds = tSet<tExerciseID>;

const tKinds cAllKinds{excChordId,    excIntvalId,   excIntvalComp, excRhythmImit, excRhythmRead,
                       excRhythmCorr, excChordInv,   excScaleId,    excMelodyDict, excChordProg,
                       excRhythmDict, excIntvalSing, excMelodyRead, excMelodyImit};
const tKinds cRhythmKinds{excRhythmImit, excRhythmRead, excRhythmCorr, excRhythmDict};
const tKinds cMelodyKinds{excMelodyDict, excMelodyRead, excMelodyImit};
const tKinds cPitchedKinds = cAllKinds - cRhythmKinds;
// The kinds of the tones-identification family (one unit serves them all).
const tKinds cTonesId{excChordId, excIntvalId, excChordInv, excScaleId, excIntvalSing, excChordProg};
const tKinds cRealTime{excRhythmRead, excRhythmImit, excMelodyRead, excMelodyImit};

// The exercise units (sources under src/) and the kinds whose exercises run them.
struct tUnit
{
  const char* Pattern;  // a file name, or a stem ending in "*"
  tKinds Kinds;
};
const tUnit cUnits[] = {
    {"exercises/uExcBase*", cAllKinds},
    {"exercises/uExcList*", cAllKinds},
    {"exercises/uExcHooks*", cAllKinds},
    {"engine/uExcBaseFlow.cpp", cAllKinds},
    {"engine/uExcBaseFlow_RealTime.cpp", cRealTime},
    {"exercises/uExcChords.cpp", cTonesId},
    {"exercises/uExcChords_Answer.cpp", cTonesId},
    {"exercises/uExcChords_QuestionList.cpp", cTonesId},
    {"exercises/uExcChords_ChordProg.cpp", {excChordProg}},
    {"exercises/uExcChords_IntervalSinging.cpp", {excIntvalSing}},
    {"exercises/uExcDictation*", {excMelodyDict, excRhythmDict}},
    {"exercises/uExcImitation*", {excRhythmImit, excMelodyImit}},
    {"exercises/uExcIntervalComparison*", {excIntvalComp}},
    {"exercises/uExcMelodicReading*", {excMelodyRead}},
    {"exercises/uExcRealTime.cpp", {excMelodyRead, excMelodyImit}},
    {"exercises/uExcRealTime_Rhythm.cpp", {excRhythmRead, excRhythmImit}},
    {"exercises/uExcRhythmCorrection*", {excRhythmCorr}},
    {"engine/uAnswerEvaluators.cpp", cTonesId + tKinds{excIntvalComp}},
    {"engine/uAnswerEvaluators_Dictation.cpp", {excMelodyDict, excRhythmDict}},
    {"engine/uAnswerEvaluators_RealTime.cpp", cRealTime},
    {"engine/uVoiceGeneratorMelody*", cMelodyKinds},
    {"engine/uVoiceGeneratorRhythm*", cRhythmKinds + cMelodyKinds},
};

// Strings a shared unit picks for some of its kinds only.
const std::map<int, tKinds> cPickedForKinds = {
    // The question texts of the tones-identification family, one per kind.
    {211, {excChordId}},
    {411, {excIntvalId}},
    {1411, {excChordInv}},
    {1611, {excScaleId}},
    {2008, {excChordProg}},
    {1811, {excMelodyDict}},
    // Dictation: one text for each of the two kinds.
    {1104, {excRhythmDict}},
    {1802, {excMelodyDict}},
    {1810, {excMelodyDict}},
    {1820, {excMelodyDict}},
    {1822, {excMelodyDict}},
    // Imitation: the rhythm kind's and the melody kind's own texts.
    {802, {excRhythmImit}},
    {823, {excRhythmImit}},
    {838, {excRhythmImit}},
    {839, {excMelodyImit}},
    {1130, {excMelodyImit}},
    {1132, {excMelodyImit}},
    {1146, {excMelodyImit}},
    {1147, {excMelodyImit}},
    {1156, {excMelodyImit}},
    {1160, {excMelodyImit}},
    {1842, {excMelodyImit}},
    // The evaluators of one kind inside the evaluators' unit.
    {221, {excChordProg}},
    {223, {excChordProg}},
    {234, {excChordProg}},
    {260, {excChordProg}},
    {261, {excChordProg}},
    {233, {excIntvalComp}},
    // The flow's tonality and first-tone bars exist only where a key or a first tone is played.
    {845, cPitchedKinds},
    {847, cPitchedKinds},
};

// Words naming the subject of some kinds; a text may use one only when every kind showing it has
// that subject.
struct tSubject
{
  const char* Word;  // a word start, matched case-insensitively
  tKinds Kinds;
};
const tSubject cSubjects[] = {
    {"interval", {excIntvalComp, excIntvalId, excIntvalSing}},
    // Melodies from the score library may be chords.
    {"chord", {excChordId, excChordInv, excChordProg, excMelodyRead, excMelodyImit}},
    {"inversion", {excChordInv}},
    {"progression", {excChordProg}},
    {"scale", {excScaleId}},
    // Melodies have rhythms too.
    {"rhythm", cRhythmKinds + cMelodyKinds},
    {"melod", cMelodyKinds},
    {"clap", {excRhythmRead, excRhythmImit}},
    {"sing", {excIntvalSing, excMelodyRead, excMelodyImit}},
    {"sang", {excIntvalSing, excMelodyRead, excMelodyImit}},
    {"sung", {excIntvalSing, excMelodyRead, excMelodyImit}},
    {"tone", cPitchedKinds},
    {"pitch", cPitchedKinds},
};

QString SourceRoot()
{
  return QDir::cleanPath(QStringLiteral(KV_TEST_DATA_DIR "/../.."));
}

// The UI string numbers a source reads: the numbers in the arguments of the string table's calls
// and of the helpers that take a string number.
std::set<int> LinesRead(const QString& aSource)
{
  static const char* const cCallees[] = {"gProgStr.Lines", "gProgStr[",           "Line(",
                                         "PlayLimitText(", "PrepareFlowDisplay(", "VoiceShapedText("};
  static const QRegularExpression cNumber(QStringLiteral("(?<![\\w.])(\\d{3,4})(?![\\w.])"));
  std::set<int> lines;
  for (const char* callee : cCallees) {
    const QString name = QString::fromLatin1(callee);
    for (qsizetype at = aSource.indexOf(name); at >= 0; at = aSource.indexOf(name, at + 1)) {
      qsizetype open = at + name.size();
      if (!name.endsWith(u'(') && !name.endsWith(u'[')) {
        while (open < aSource.size() && aSource[open] == u' ')
          ++open;
        if (open >= aSource.size() || (aSource[open] != u'(' && aSource[open] != u'['))
          continue;
        ++open;
      }
      // The balanced argument list.
      int depth = 1;
      qsizetype end = open;
      for (; end < aSource.size() && depth > 0; ++end) {
        if (aSource[end] == u'(' || aSource[end] == u'[')
          ++depth;
        else if (aSource[end] == u')' || aSource[end] == u']')
          --depth;
      }
      auto numbers = cNumber.globalMatch(aSource.mid(open, end - open));
      while (numbers.hasNext())
        lines.insert(numbers.next().captured(1).toInt());
    }
  }
  return lines;
}

const tUnit* UnitOf(const QString& aRelativePath)
{
  for (const tUnit& unit : cUnits) {
    const QString pattern = QString::fromLatin1(unit.Pattern);
    if (pattern.endsWith(u'*') ? aRelativePath.startsWith(pattern.chopped(1)) : aRelativePath == pattern)
      return &unit;
  }
  return nullptr;
}

QString KindNames(tKinds aKinds)
{
  QStringList names;
  for (int i = 1; i < EnumCount<tExerciseID>(); ++i)
    if (aKinds.Contains(EnumFromOrd<tExerciseID>(i)))
      names << QString::number(i);
  return names.join(u',');
}

TEST(tExerciseTexts, StringsSeveralKindsShowReadRightInEach)
{
  // Which kinds show each string.
  std::map<int, tKinds> shownBy;
  for (const QString& area : {QStringLiteral("exercises"), QStringLiteral("engine")}) {
    const QDir dir(SourceRoot() + QStringLiteral("/src/") + area);
    const QStringList files = dir.entryList({QStringLiteral("*.cpp")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << dir.path().toStdString();
    for (const QString& name : files) {
      QFile file(dir.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const std::set<int> lines = LinesRead(QString::fromUtf8(file.readAll()));
      if (lines.empty())
        continue;
      const QString relative = area + u'/' + name;
      const tUnit* unit = UnitOf(relative);
      ASSERT_NE(unit, nullptr) << relative.toStdString() << " reads UI strings: say above which exercise kinds run it";
      for (int line : lines) {
        const auto picked = cPickedForKinds.find(line);
        shownBy[line] += picked != cPickedForKinds.end() ? picked->second * unit->Kinds : unit->Kinds;
      }
    }
  }
  // The base's own strings are among them (the scan works).
  ASSERT_EQ(shownBy[407], cAllKinds);
  ASSERT_EQ(shownBy[205], cAllKinds);

  const std::map<int, QString> texts = tProgStrLines::EnglishEntries();
  std::cout << "UI strings shown by several exercise kinds (line [kinds]: text):\n";
  int shared = 0;
  for (const auto& [line, kinds] : shownBy) {
    int count = 0;
    for (int i = 1; i < EnumCount<tExerciseID>(); ++i)
      count += kinds.Contains(EnumFromOrd<tExerciseID>(i)) ? 1 : 0;
    if (count < 2)
      continue;
    const auto text = texts.find(line);
    // Lines the loader writes itself (untranslated) are not in the file.
    if (text == texts.end())
      continue;
    ++shared;
    std::cout << "  " << line << " [" << KindNames(kinds).toStdString() << "]: " << text->second.toStdString() << "\n";
    EXPECT_FALSE(text->second.trimmed().isEmpty()) << line;
    for (const tSubject& subject : cSubjects) {
      const QRegularExpression word(QStringLiteral("\\b") + QString::fromLatin1(subject.Word),
                                    QRegularExpression::CaseInsensitiveOption);
      if (text->second.contains(word)) {
        const tKinds without = kinds - subject.Kinds;
        EXPECT_TRUE(without.IsEmpty()) << line << " \"" << text->second.toStdString() << "\" speaks of \""
                                       << subject.Word << "\" but kinds " << KindNames(without).toStdString()
                                       << " show it too";
      }
    }
  }
  EXPECT_GT(shared, 20);
}

// Texts the exercise screen and its options panel compose: a line shown as a row title reads as a
// title (a capital first letter), also where a choice is built around it; an evaluation names what
// it counted; sentences stacked as lines of the sub-text each end with a full stop.
TEST(tExerciseTexts, TitlesAndStackedSentencesReadAsSuch)
{
  const std::map<int, QString> texts = tProgStrLines::EnglishEntries();
  auto text = [&texts](int aLine) {
    const auto found = texts.find(aLine);
    return found == texts.end() ? QString() : QString(found->second).remove(u'&');
  };
  // The options panel's title of the automatic new question (and its alternative for exercises
  // that run their questions on), and the count-in choice formatted with that alternative.
  for (const QString& title : {text(375), text(376), text(5818).replace(QStringLiteral("%s"), text(376))}) {
    ASSERT_FALSE(title.isEmpty());
    EXPECT_TRUE(title.front().isUpper()) << title.toStdString();
  }
  // A wrong chord progression is told how many chords have the right root (the evaluation compares
  // the chords' roots, not all their tones) and how many the right quality.
  for (int line : {221, 260}) {
    EXPECT_TRUE(text(line).contains(QStringLiteral("root"))) << line << " \"" << text(line).toStdString() << "\"";
  }
  // Sub-text lines shown one under the other (rhythm error detection before the answer).
  for (int line : {1223, 1206}) {
    EXPECT_TRUE(text(line).endsWith(u'.')) << line << " \"" << text(line).toStdString() << "\"";
  }
}

}  // namespace
