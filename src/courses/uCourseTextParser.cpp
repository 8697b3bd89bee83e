/*
 * Converts a course's texts to and from marked-up lines. tCourseText::ExportToStringList writes a
 * title line, the description, optional tone-definition name lines and then, for each activity,
 * module and lesson headers with their lesson text. ImportFromStringList reads such lines back
 * through tReader. tReader moves one shared line index, fLine, forward only: Read finds the title,
 * calls ReadHeader and ReadChordNames once, then loops over activity lines, calling ReadModule
 * until it reports the end of the activity or an error. Each helper leaves fLine on the first line
 * it did not consume, which is where the next helper starts.
 */
#include "courses/uCourseTextParser.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uProgStr.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <exception>

namespace {

// Writers use 31 asterisks while readers accept any line containing 10, so a written separator is
// always recognised.
const QString cSeparatorWritten = QString(31, QLatin1Char('*'));
const QString cSeparator = QString(10, QLatin1Char('*'));
const QString cCourseTitleMarker = QStringLiteral("[****]");
const QString cChordOpen = QStringLiteral("[+");
const QString cChordClose = QStringLiteral("+]");
const QString cActivityOpen = QStringLiteral("[*");
const QString cActivityClose = QStringLiteral("*]");
const QString cModuleOpen = QStringLiteral("[<<<");
const QString cModuleClose = QStringLiteral(">>>]");
const QString cLessonOpen = QStringLiteral("[-");
const QString cLessonClose = QStringLiteral("-]");
const QString cCrLf = QStringLiteral("\r\n");
constexpr int cMaxTitleLength = 255;

// Maps an exercise ordinal to a fixed name for PrintCourseTextStr; an ordinal outside the table,
// such as 15 or -1, is printed as its number.
QString ExerciseIdName(int aActivity)
{
  static const char* const cNames[] = {"excNone",       "excChordId",    "excIntvalId",   "excIntvalComp",
                                       "excRhythmImit", "excRhythmRead", "excRhythmCorr", "excChordInv",
                                       "excScaleId",    "excMelodyDict", "excChordProg",  "excRhythmDict",
                                       "excIntvalSing", "excMelodyRead", "excMelodyImit"};
  if (aActivity >= 0 && aActivity < int(std::size(cNames)))
    return QString::fromLatin1(cNames[aActivity]);
  return QString::number(aActivity);
}

// Appends a text that may hold line breaks as one item per line.
void AppendLines(QStringList& aDest, const QString& aText)
{
  // Every line-break style splits; an empty text still yields one empty item, so an empty
  // description is written as one blank line.
  static const QRegularExpression cBreak(QStringLiteral("\r\n|\r|\n"));
  aDest << aText.split(cBreak);
}

bool IsSeparator(const QString& aLine)
{
  return aLine.contains(cSeparator);
}

// The text between aOpen and the first aClose after it; false when the line lacks either.
bool Between(const QString& aLine, const QString& aOpen, const QString& aClose, QString& aInner, QString& aRest)
{
  const qsizetype open = aLine.indexOf(aOpen);
  if (open < 0)
    return false;
  const qsizetype from = open + aOpen.size();
  // The search for the close starts after the open marker, so in "[*]" the "*]" that overlaps "[*"
  // is not taken and the line holds no activity marker.
  const qsizetype close = aLine.indexOf(aClose, from);
  if (close < 0)
    return false;
  aInner = aLine.mid(from, close - from);
  aRest = aLine.mid(close + aClose.size());
  return true;
}

// Same rule as Between without extracting anything; callers test with this first, so Between's
// result can be ignored afterwards.
bool HasMarker(const QString& aLine, const QString& aOpen, const QString& aClose)
{
  const qsizetype open = aLine.indexOf(aOpen);
  return open >= 0 && aLine.indexOf(aClose, open + aOpen.size()) >= 0;
}

// On failure aNumber is 0 and the caller treats the marker as unreadable.
bool ToNumber(const QString& aText, int& aNumber)
{
  bool ok = false;
  aNumber = aText.toInt(&ok, 10);
  return ok;
}

// The cut comes before trimming, so leading blanks count towards the 255 characters.
QString Title(const QString& aText)
{
  return aText.left(cMaxTitleLength).trimmed();
}

// Unlike QString::trimmed this keeps leading white space, so the indentation of a text's first
// line survives.
QString TrimRight(const QString& aText)
{
  qsizetype end = aText.size();
  while (end > 0 && aText.at(end - 1).isSpace())
    --end;
  return aText.left(end);
}

// The reader's state: the lines and the current line.
class tReader
{
public:
  // The reader keeps references to the caller's lines and course text, so both must outlive it; it
  // is built and used within ImportFromStringList.
  tReader(const QStringList& aLines, tCourseText& aDest) : fLines(aLines), fDest(aDest) {}

  bool Read(int& aErrorModule, int& aErrorLesson, int& aErrorActivity);

private:
  // meNext: the module was stored and another may follow; meActivityEnd: stop this activity and
  // search for the next activity line; meError: a numbering error was recorded in the error
  // fields.
  enum class tModuleEnd { meNext, meActivityEnd, meError };

  bool HasLine() const { return fLine < fLines.size(); }
  const QString& Line() const { return fLines.at(fLine); }
  // The lines from the current one up to, not including, the first that aStop accepts (or the
  // end), each followed by CR LF, trailing white space removed.
  template <class tStop>
  QString TextUntil(tStop aStop)
  {
    QString text;
    for (; HasLine() && !aStop(Line()); ++fLine)
      text += Line() + cCrLf;
    // The CR LF after the last line goes as well: lines "a" and "b" give "a\r\nb".
    return TrimRight(text);
  }
  void ReadHeader();
  void ReadChordNames();
  tModuleEnd ReadModule(tActivityStrings& aActivity, int aActivityIndex);

  const QStringList& fLines;
  tCourseText& fDest;
  qsizetype fLine = 0;
  // These stay -1 until ReadModule finds a numbering error; Read copies them out only on meError.
  int fErrorModule = -1;
  int fErrorLesson = -1;
  int fErrorActivity = -1;
};

void tReader::ReadHeader()
{
  // Drops six characters, the length of the title marker when it opens the line, and then trims.
  fDest.CourseTitle = Title(Line().mid(6));
  // Skips the title line and the separator written after it; the description runs to the next line
  // that starts with a separator.
  fLine += 2;
  fDest.CourseDescription = TextUntil([](const QString& aLine) { return aLine.startsWith(cSeparator); });
}

void tReader::ReadChordNames()
{
  // fLine is on the separator that ended the description; only when the line after it holds a
  // chord marker is that separator stepped over and a run of chord lines read.
  if (fLine + 1 >= fLines.size() || !fLines.at(fLine + 1).contains(cChordOpen))
    return;
  ++fLine;
  // The run ends at the first line without "[+", which is left for the activity search.
  for (; HasLine() && Line().contains(cChordOpen); ++fLine) {
    const QString& line = Line();
    const qsizetype open = line.indexOf(cChordOpen) + cChordOpen.size();
    // A marker at the very end of the line leaves a null character, which fails the digit test
    // below.
    const QChar digit = open < line.size() ? line.at(open) : QChar();
    // Seven lists, 0 to 6: a line naming another type has no list to go into.
    if (digit < QLatin1Char('0') || digit > QLatin1Char('6'))
      continue;
    // The value is everything after the first "+]", trimmed: [+3+] "Maj7", "m7" stores "Maj7",
    // "m7" under type 3. A later line of the same type replaces an earlier one.
    const qsizetype close = line.indexOf(cChordClose);
    if (close < 0)
      continue;
    fDest.ChordNameLists[tToneDefinitionType(digit.unicode() - '0')] = line.mid(close + cChordClose.size()).trimmed();
  }
}

tReader::tModuleEnd tReader::ReadModule(tActivityStrings& aActivity, int aActivityIndex)
{
  // The module header; a separator or the end ends the activity.
  for (;; ++fLine) {
    if (!HasLine() || IsSeparator(Line()))
      return tModuleEnd::meActivityEnd;
    if (HasMarker(Line(), cModuleOpen, cModuleClose))
      break;
  }
  QString inner;
  QString rest;
  // The result is not checked because HasMarker has just found both markers on this line.
  Between(Line(), cModuleOpen, cModuleClose, inner, rest);
  ++fLine;
  int number = 0;
  // A module marker without a number ends the activity, not the whole read.
  if (!ToNumber(inner, number))
    return tModuleEnd::meActivityEnd;
  // Numbers must run 1, 2, 3 across all blocks of the same activity, because aActivity keeps the
  // groups of earlier blocks.
  if (number != aActivity.GroupCount() + 1) {
    // Example: with two modules read, a header [<<<5>>>] records module 4. The clamp keeps number
    // - 1 from overflowing when number is INT_MIN.
    fErrorModule = std::max(number, INT_MIN + 1) - 1;
    fErrorLesson = -1;
    fErrorActivity = aActivityIndex;
    return tModuleEnd::meError;
  }
  tGroupStrings group;
  group.Title = Title(rest);
  // The group is added before its lessons are read; store later moves the collected lessons into
  // it.
  aActivity.Groups.push_back(group);
  const int moduleIndex = aActivity.GroupCount() - 1;

  std::vector<tLessonStrings> lessons;
  // Called on each normal exit so the group gets its lessons; error exits leave it with none.
  auto store = [&] { aActivity.Groups.back().Lessons = std::move(lessons); };
  // When a lesson's text stops at a separator or a module header, this condition fails too, and
  // the loop ends at the final store.
  while (HasLine() && !IsSeparator(Line()) && !Line().contains(cModuleOpen)) {
    // The next lesson header; a separator, a module header or the end completes the module.
    for (;; ++fLine) {
      if (!HasLine() || IsSeparator(Line()) || Line().contains(cModuleOpen)) {
        store();
        return tModuleEnd::meNext;
      }
      if (HasMarker(Line(), cLessonOpen, cLessonClose))
        break;
    }
    Between(Line(), cLessonOpen, cLessonClose, inner, rest);
    ++fLine;
    // Only the part after the dot counts: [-3.2-] gives lesson 2, whatever module number comes
    // first.
    const qsizetype dot = inner.indexOf(QLatin1Char('.'));
    if (dot >= 0)
      inner = inner.mid(dot + 1);
    int lessonNumber = 0;
    if (!ToNumber(inner, lessonNumber))
      return tModuleEnd::meActivityEnd;  // the lessons read so far for this module are dropped
    // Lessons must run 1, 2, 3 within each module; the recorded lesson is the index expected, so a
    // third lesson numbered 4 records index 2.
    if (lessonNumber != int(lessons.size()) + 1) {
      fErrorModule = moduleIndex;
      fErrorLesson = int(lessons.size());
      fErrorActivity = aActivityIndex;
      return tModuleEnd::meError;
    }
    tLessonStrings lesson;
    lesson.Title = Title(rest);
    // A lesson's text also stops at the next lesson header, so consecutive lessons split apart.
    lesson.Text = TextUntil([](const QString& aLine) {
      return IsSeparator(aLine) || aLine.contains(cModuleOpen) || aLine.contains(cLessonOpen);
    });
    lessons.push_back(lesson);
  }
  store();
  return tModuleEnd::meNext;
}

bool tReader::Read(int& aErrorModule, int& aErrorLesson, int& aErrorActivity)
{
  aErrorModule = -1;
  aErrorLesson = -1;
  aErrorActivity = -1;
  // Fewer than three lines cannot hold a title, a separator and a description.
  if (fLines.size() < 3)
    return false;
  // Lines before the title marker, such as the opening separator, are skipped.
  while (HasLine() && !Line().contains(cCourseTitleMarker))
    ++fLine;
  if (!HasLine())
    return false;
  ReadHeader();
  ReadChordNames();

  for (;;) {
    // The next activity line.
    while (HasLine() && !HasMarker(Line(), cActivityOpen, cActivityClose))
      ++fLine;
    if (!HasLine())
      break;
    QString inner;
    QString rest;
    Between(Line(), cActivityOpen, cActivityClose, inner, rest);
    ++fLine;
    int activity = 0;
    // A non-numeric activity marker ends reading but keeps everything read so far, and Read
    // returns true.
    if (!ToNumber(inner, activity))
      break;
    // An activity that names no exercise kind makes the text unreadable.
    if (!EnumInRange<tExerciseID>(activity))
      return false;
    // The separators after the activity line are skipped so that ReadModule does not take the
    // first one as the end of the activity.
    while (HasLine() && IsSeparator(Line()))
      ++fLine;
    if (!HasLine())
      break;
    // A second block for the same activity number appends to the modules already read for it.
    tActivityStrings& strings = fDest.Activities[tExerciseID(activity)];
    tModuleEnd end = tModuleEnd::meNext;
    // Runs until one module reports the end of the activity or an error.
    while (end == tModuleEnd::meNext)
      end = ReadModule(strings, activity);
    if (end == tModuleEnd::meError) {
      aErrorModule = fErrorModule;
      aErrorLesson = fErrorLesson;
      aErrorActivity = fErrorActivity;
      return false;
    }
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tGroupStrings, tActivityStrings

void tGroupStrings::SetLessonCount(int aLessonCount)
{
  // Negative counts give an empty list.
  Lessons.resize(size_t(std::max(aLessonCount, 0)));
}

void tActivityStrings::SetGroupCount(int aGroupCount)
{
  Groups.resize(size_t(std::max(aGroupCount, 0)));
}

// ---------------------------------------------------------------------------------------------
// tCourseText

void tCourseText::Clear()
{
  // Every activity entry is kept, but all its modules are removed.
  CourseTitle.clear();
  CourseDescription.clear();
  for (QString& list : ChordNameLists)
    list.clear();
  for (tActivityStrings& activity : Activities)
    activity.Groups.clear();
}

QStringList tCourseText::ChordNameListAsArray(tToneDefinitionType aToneDefType) const
{
  if (!EnumInRange<tToneDefinitionType>(Ord(aToneDefType)))
    return {};
  QString text = ChordNameLists[aToneDefType];
  // Spaces after the comma between quoted names are removed first, so "Maj7", "m7" splits into
  // Maj7 and m7.
  text.replace(QStringLiteral("\", \""), QStringLiteral("\",\""));
  // Split at "," outside double quotes; the quotes themselves are removed.
  QStringList result;
  // An empty list gives no names; any other text gives at least one, and a trailing comma adds an
  // empty last name.
  if (text.isEmpty())
    return result;
  QString item;
  bool quoted = false;
  for (const QChar c : text) {
    if (c == QLatin1Char('"'))
      quoted = !quoted;
    else if (c == QLatin1Char(',') && !quoted) {
      result << item;
      item.clear();
    } else
      item += c;
  }
  result << item;
  return result;
}

bool tCourseText::HasCustomChordStrings() const
{
  return std::any_of(ChordNameLists.begin(), ChordNameLists.end(), [](const QString& s) { return !s.isEmpty(); });
}

QString tCourseText::PrintCourseTextStr() const
{
  // Lesson texts are appended directly after their title, with no separator.
  QString result = OSFormat(QStringLiteral("CourseTitle:%s CourseDescription:%s "), {CourseTitle, CourseDescription});
  for (int a = 0; a < EnumCount<tExerciseID>(); ++a) {
    const tActivityStrings& activity = Activities[tExerciseID(a)];
    result +=
        OSFormat(QStringLiteral("%sExercise:%s GroupCount:%d"), {cCrLf, ExerciseIdName(a), activity.GroupCount()});
    for (int g = 0; g < activity.GroupCount(); ++g) {
      const tGroupStrings& group = activity.Groups[size_t(g)];
      result += OSFormat(QStringLiteral("%s[<<<%d>>>] %s "), {cCrLf, g + 1, group.Title});
      for (int l = 0; l < group.LessonCount(); ++l) {
        const tLessonStrings& lesson = group.Lessons[size_t(l)];
        result += OSFormat(QStringLiteral("%s[-%d.%d-] %s "), {cCrLf, g + 1, l + 1, lesson.Title});
        if (!lesson.Text.isEmpty())
          result += lesson.Text;
      }
    }
  }
  return result;
}

void tCourseText::ExportToStringList(QStringList& aDestStrings) const
{
  aDestStrings.clear();
  // The reader drops the first six characters of this line and trims, so the title comes back as
  // written.
  aDestStrings << cSeparatorWritten << QStringLiteral("[****] ") + CourseTitle << cSeparatorWritten;
  AppendLines(aDestStrings, CourseDescription);
  // The blank line ends the description; the reader trims it off again.
  aDestStrings << QString();

  // The chord block directly follows a separator, which is where ReadChordNames looks for it.
  if (HasCustomChordStrings()) {
    aDestStrings << cSeparatorWritten;
    for (int t = 0; t < EnumCount<tToneDefinitionType>(); ++t) {
      const QString& list = ChordNameLists[tToneDefinitionType(t)];
      if (!list.isEmpty())
        aDestStrings << OSFormat(QStringLiteral("[+%d+] %s"), {t, list});
    }
    aDestStrings << QString();
  }

  for (int a = 0; a < EnumCount<tExerciseID>(); ++a) {
    const tActivityStrings& activity = Activities[tExerciseID(a)];
    // Activities without modules are not written at all.
    if (activity.Groups.empty())
      continue;
    aDestStrings << cSeparatorWritten;
    // Entry 0 has no exercise title; for the others the title means nothing to the reader.
    if (a == 0)
      aDestStrings << QStringLiteral("[*0*]");
    else
      aDestStrings << OSFormat(QStringLiteral("[*%d*] %s"), {a, gProgStr.ExerciseTitle(tExerciseID(a)).toUpper()});
    aDestStrings << cSeparatorWritten;
    for (int g = 0; g < activity.GroupCount(); ++g) {
      const tGroupStrings& group = activity.Groups[size_t(g)];
      aDestStrings << OSFormat(QStringLiteral("[<<<%d>>>] %s"), {g + 1, group.Title});
      for (int l = 0; l < group.LessonCount(); ++l) {
        const tLessonStrings& lesson = group.Lessons[size_t(l)];
        aDestStrings << OSFormat(QStringLiteral("[-%d.%d-] %s"), {g + 1, l + 1, lesson.Title});
        if (!lesson.Text.isEmpty())
          AppendLines(aDestStrings, lesson.Text);
        // A blank line after each lesson keeps lessons apart; the reader's TextUntil trims it from
        // the text.
        aDestStrings << QString();
      }
    }
  }
}

bool ImportFromStringList(const QStringList& aLines, tCourseText& aDestText, int& aErrorModule, int& aErrorLesson,
                          int& aErrorActivity)
{
  // Any std::exception while reading counts as an unreadable text with all error values -1;
  // aDestText may already hold part of the text.
  try {
    tReader reader(aLines, aDestText);
    return reader.Read(aErrorModule, aErrorLesson, aErrorActivity);
  } catch (const std::exception&) {
    aErrorModule = -1;
    aErrorLesson = -1;
    aErrorActivity = -1;
    return false;
  }
}
