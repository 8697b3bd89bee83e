/*
 * Tests writing and reading the course text format. It consists of star separator lines, a
 * "[****]" title, a description, "[+n+]" chord name lists, "[*n*]" activity headers, "[<<<n>>>]"
 * modules and "[-m.n-]" lessons with their text. Read wraps ImportFromStringList, which returns
 * success along with module, lesson and activity indices; these are -1 where none applies.
 * WithActivity prefixes a fixed title, description and activity header, so each case varies only
 * the activity body.
 */
#include "courses/uCourseTextParser.h"

#include "support/kvProgStrLines.h"

#include <gtest/gtest.h>

namespace {

using enum tExerciseID;
using enum tToneDefinitionType;

// The separator that export writes. Reading also accepts shorter runs of stars, as several tests
// below show.
const QString cStars = QString(31, QLatin1Char('*'));

struct tReadResult
{
  bool Ok = false;
  int Module = 0;
  int Lesson = 0;
  int Activity = 0;
  tCourseText Text;
};

tReadResult Read(const QStringList& aLines)
{
  tReadResult r;
  r.Ok = ImportFromStringList(aLines, r.Text, r.Module, r.Lesson, r.Activity);
  return r;
}

// A text with a title line and one activity whose body lines are given.
QStringList WithActivity(int aActivity, const QStringList& aBody)
{
  // The activity header carries the number given and a title, followed by the body lines.
  QStringList lines{
      cStars, "[****] T", cStars, "Description", "", cStars, QStringLiteral("[*%1*] TITLE").arg(aActivity), cStars};
  return lines + aBody;
}

tCourseText SmallCourse()
{
  // The description holds a CRLF, which export splits into two lines. "Leaps" is a module without
  // lessons.
  tCourseText text;
  text.CourseTitle = "Ear basics";
  text.CourseDescription = "First line\r\nSecond line";
  text.ChordNameLists[tdtChord] = "\"Maj7\", \"m7\"";
  text.Activities[excNone].Groups = {{"Warm-up", {{"Listen", ""}}}};
  text.Activities[excIntvalId].Groups = {
      {"Steps", {{"Seconds", "Half and whole steps.\r\nSing them."}, {"Thirds", ""}}},
      {"Leaps", {}},
  };
  return text;
}

TEST(tCourseTextTest, WrittenLinesReadBackToTheSameStructure)
{
  // Supplies the program string that export prints, upper-cased, as the heading of the interval
  // identification activity.
  tProgStrLines titles{{400, "Interval Identification"}};
  const tCourseText text = SmallCourse();
  QStringList lines;
  // "left over" does not appear in the expected output, so export replaces the list's contents.
  lines << "left over";
  text.ExportToStringList(lines);
  // The tdtChord name list is written as "[+3+]". excNone is "[*0*]" with no title, and
  // excIntvalId is "[*2*]". Each lesson's text, where present, is followed by an empty line.
  const QStringList expected{cStars,
                             "[****] Ear basics",
                             cStars,
                             "First line",
                             "Second line",
                             "",
                             cStars,
                             "[+3+] \"Maj7\", \"m7\"",
                             "",
                             cStars,
                             "[*0*]",
                             cStars,
                             "[<<<1>>>] Warm-up",
                             "[-1.1-] Listen",
                             "",
                             cStars,
                             "[*2*] INTERVAL IDENTIFICATION",
                             cStars,
                             "[<<<1>>>] Steps",
                             "[-1.1-] Seconds",
                             "Half and whole steps.",
                             "Sing them.",
                             "",
                             "[-1.2-] Thirds",
                             "",
                             "[<<<2>>>] Leaps"};
  EXPECT_EQ(lines, expected);

  const tReadResult r = Read(lines);
  ASSERT_TRUE(r.Ok);
  // A successful read still reports -1 for module and lesson.
  EXPECT_EQ(r.Module, -1);
  EXPECT_EQ(r.Lesson, -1);
  EXPECT_TRUE(r.Text == text) << r.Text.PrintCourseTextStr().toStdString();
  // The quoted, comma-separated names split into a list without their quotes.
  EXPECT_EQ(r.Text.ChordNameListAsArray(tdtChord), QStringList({"Maj7", "m7"}));
}

TEST(tCourseTextTest, TitlesAndTextsAreTrimmedAndCut)
{
  const QString longTitle = "  " + QString(300, QLatin1Char('x'));
  const tReadResult r =
      Read({"preamble", "[****]   Padded title   ", "****", "Text  ", "", "   ", "**********", "[*1*]", "**********",
            "[<<<1>>>]" + longTitle, "[-1.1-]  Lesson  ", "  body  ", "", "  ", "[-1.2-] Next", "", "**********"});
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Text.CourseTitle, "Padded title");
  EXPECT_EQ(r.Text.CourseDescription, "Text");
  const auto& groups = r.Text.Activities[excChordId].Groups;
  ASSERT_EQ(groups.size(), 1u);
  // The group title begins with two spaces, so the 255-character cut keeps 253 x's, and trimming
  // then removes the spaces.
  EXPECT_EQ(groups[0].Title, QString(253, QLatin1Char('x')));  // cut at 255, then trimmed
  ASSERT_EQ(groups[0].LessonCount(), 2);
  EXPECT_EQ(groups[0].Lessons[0].Title, "Lesson");
  // Lesson text loses trailing spaces but keeps leading ones.
  EXPECT_EQ(groups[0].Lessons[0].Text, "  body");
  EXPECT_EQ(groups[0].Lessons[1].Text, "");
}

TEST(tCourseTextTest, NumbersOutOfSequenceFailWithTheirPlace)
{
  struct tCase
  {
    const char* Name;
    QStringList Body;
    int Module, Lesson;
  };
  // A bad module reports its own number less one: "4" gives 3 and "0" gives -1. A bad lesson
  // reports its module's index and the position it should have taken, so the third lesson of
  // module 1 gives 0 and 2.
  const tCase cases[] = {
      {"modules 1, 2, 4", {"[<<<1>>>] a", "[<<<2>>>] b", "[<<<4>>>] c"}, 3, -1},
      {"module 0 first", {"[<<<0>>>] a"}, -1, -1},
      {"lessons 1.1, 1.2, 1.2", {"[<<<1>>>] a", "[-1.1-] x", "[-1.2-] y", "[-1.2-] z"}, 0, 2},
      {"second module starts at 2", {"[<<<1>>>] a", "[-1.1-] x", "[<<<2>>>] b", "[-2.2-] y"}, 1, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The failing activity's number, 9, is reported back in every case.
    const tReadResult r = Read(WithActivity(9, c.Body));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Module, c.Module);
    EXPECT_EQ(r.Lesson, c.Lesson);
    EXPECT_EQ(r.Activity, 9);
  }
}

TEST(tCourseTextTest, LessonMarkersCountOnlyTheirLessonNumber)
{
  // The module part before "." is not checked: 7.1 under module 1 is its first lesson.
  const tReadResult r = Read(WithActivity(3, {"[<<<1>>>] a", "[-7.1-] x", "[-2-] y"}));
  ASSERT_TRUE(r.Ok);
  const auto& groups = r.Text.Activities[excIntvalComp].Groups;
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(groups[0].LessonCount(), 2);
  EXPECT_EQ(groups[0].Lessons[1].Title, "y");
}

TEST(tCourseTextTest, ASecondBlockOfAnActivityContinuesItsNumbering)
{
  QStringList lines = WithActivity(2, {"[<<<1>>>] a", "[-1.1-] x"});
  // A second "[*2*]" block continues the module count, so "<<<2>>>" follows the first block's
  // module 1.
  lines << cStars << "[*2*] AGAIN" << cStars << "[<<<2>>>] b"
        << "[-2.1-] y";
  const tReadResult r = Read(lines);
  ASSERT_TRUE(r.Ok);
  ASSERT_EQ(r.Text.Activities[excIntvalId].GroupCount(), 2);
  EXPECT_EQ(r.Text.Activities[excIntvalId].Groups[1].Title, "b");

  lines = WithActivity(2, {"[<<<1>>>] a"});
  // Restarting at 1 fails with module 0, the restarted number less one, in activity 2.
  lines << cStars << "[*2*]" << cStars << "[<<<1>>>] again";
  const tReadResult restarted = Read(lines);
  EXPECT_FALSE(restarted.Ok);
  EXPECT_EQ(restarted.Module, 0);
  EXPECT_EQ(restarted.Lesson, -1);
  EXPECT_EQ(restarted.Activity, 2);
}

TEST(tCourseTextTest, LessonTextStopsAtAnyLessonOpening)
{
  // "[-" without "-]" ends the text; that line and those after it up to the next marker are
  // skipped.
  const tReadResult r =
      Read(WithActivity(1, {"[<<<1>>>] a", "[-1.1-] x", "keep", "cut [- here", "skipped", "[-1.2-] y", "text"}));
  ASSERT_TRUE(r.Ok);
  const auto& lessons = r.Text.Activities[excChordId].Groups[0].Lessons;
  ASSERT_EQ(lessons.size(), 2u);
  // Only "keep" survives: both "cut [- here" and "skipped" are dropped. The next lesson's text is
  // read normally.
  EXPECT_EQ(lessons[0].Text, "keep");
  EXPECT_EQ(lessons[1].Text, "text");
}

TEST(tCourseTextTest, UnreadableMarkersEndTheActivityOrTheText)
{
  // A lesson marker that is no number ends the activity and drops that module's lessons.
  tReadResult r = Read(WithActivity(1, {"[<<<1>>>] a", "[-1.1-] x", "[-1.b-] y", "[<<<2>>>] ignored"}));
  ASSERT_TRUE(r.Ok);
  ASSERT_EQ(r.Text.Activities[excChordId].GroupCount(), 1);
  EXPECT_EQ(r.Text.Activities[excChordId].Groups[0].LessonCount(), 0);

  // An activity that is no number ends the reading with success.
  r = Read(WithActivity(1, {"[<<<1>>>] a"}) + QStringList{cStars, "[*x*]", cStars, "[<<<1>>>] b"});
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Text.Activities[excChordId].GroupCount(), 1);

  // An activity number that names no exercise kind makes the text unreadable.
  for (const int activity : {15, -1, 99}) {
    SCOPED_TRACE(activity);
    r = Read(WithActivity(activity, {"[<<<1>>>] a"}));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Module, -1);
    EXPECT_EQ(r.Lesson, -1);
    EXPECT_EQ(r.Activity, -1);
  }
}

TEST(tCourseTextTest, HeaderAndChordNameLines)
{
  // A title marker with nothing after it gives an empty title.
  tReadResult r = Read({"[****]", cStars, "desc"});
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Text.CourseTitle, "");
  EXPECT_EQ(r.Text.CourseDescription, "desc");

  // Digits 7 to 9 and non-digits name no list; "+]" starts the names.
  r = Read(
      {"[****] T", cStars, "d", cStars, "[+6+]  \"Dorian\" ", "[+7+] \"x\"", "[+a+] \"y\"", "[+0+]\"a, b\", \"c\""});
  ASSERT_TRUE(r.Ok);
  // "[+6+]" fills the tdtScale list, trimmed. "[+0+]" fills tdtNone, where a comma inside quotes
  // stays part of a name. The "[+7+]" and "[+a+]" lines add nothing.
  EXPECT_EQ(r.Text.ChordNameLists[tdtScale], "\"Dorian\"");
  EXPECT_EQ(r.Text.ChordNameListAsArray(tdtNone), QStringList({"a, b", "c"}));
  EXPECT_TRUE(r.Text.HasCustomChordStrings());
  EXPECT_EQ(r.Text.ChordNameListAsArray(tdtChord), QStringList());

  // Failures without an index: too short, or no title line.
  for (const QStringList& lines : {QStringList{"[****] T", cStars}, QStringList{"a", "b", "c", "d"}}) {
    r = Read(lines);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Module, -1);
    EXPECT_EQ(r.Lesson, -1);
  }

  // The separator that ends the description must begin its line.
  r = Read({"[****] T", cStars, "a ********** b", "**********x", "[*1*]", cStars, "[<<<1>>>] m"});
  ASSERT_TRUE(r.Ok);
  // "**********x" begins its line and so ends the description. The activity after it is still
  // read.
  EXPECT_EQ(r.Text.CourseDescription, "a ********** b");
  EXPECT_EQ(r.Text.Activities[excChordId].GroupCount(), 1);
}

TEST(tCourseTextTest, ClearEmptiesEverything)
{
  tCourseText text = SmallCourse();
  text.Clear();
  // After Clear the text equals a default-constructed one.
  EXPECT_TRUE(text == tCourseText());
  QStringList lines;
  text.ExportToStringList(lines);
  // An empty text still writes a separator, "[****] " with its trailing space, another separator
  // and two empty lines. This reads back equal to the empty text.
  EXPECT_EQ(lines, QStringList({cStars, "[****] ", cStars, "", ""}));
  const tReadResult r = Read(lines);
  EXPECT_TRUE(r.Ok);
  EXPECT_TRUE(r.Text == text);
}

}  // namespace
