// The English lines of the results and editor screens that must read right in every place that
// shows them: checked on the shipped language file, not on test texts.
#include "controls/uCtrlPaint.h"
#include "foundation/uProgStr.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include <memory>

namespace {

// The shipped English file read by the program's own loader (a line it refuses reads empty).
std::unique_ptr<tProgStr> EnglishTable()
{
  auto table = std::make_unique<tProgStr>();
  EXPECT_TRUE(table->LoadLanguage(QStringLiteral(KV_RESOURCES_DIR "/Language/"), QStringLiteral("English_US"), false));
  return table;
}

TEST(ScreensTexts, LinesReadRightWhereTheyAreShown)
{
  const std::unique_ptr<tProgStr> lines = EnglishTable();
  struct tCase
  {
    int Line;
    const char* Why;
    QStringList MustSay;
    QStringList MustNotSay;
  };
  const tCase cases[] = {
      // The course editor refuses the standard courses with this line; the user must learn why.
      {5014, "a standard course opened in the course editor", {"standard course", "cannot be edited"}, {}},
      // The results browser's activity filter shows it for all exercises (and the report's filter).
      {6010, "the activity filter's entry for every activity", {"All"}, {"No "}},
      // The caption over the assignment manager's class tree, and before the classes a course
      // file is assigned to: no course is chosen there.
      {6250, "the caption of the classes", {"Classes"}, {"workbook", "using"}},
      // The prompt of a lesson's empty title field, while the lesson list shows the lesson under
      // the title its settings give it: the user must learn where that title comes from.
      {4408, "the prompt of an empty lesson title", {"Automatic"}, {}},
      // The title of two alerts: results from the online service a newer program made, and
      // course files of the online list a newer program made. It speaks of neither alone.
      {5020, "the title of the newer-version alerts of results and of course files", {}, {"result", "course"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Why);
    const QString text = lines->Lines(c.Line);
    ASSERT_FALSE(text.isEmpty()) << c.Line;
    for (const QString& word : c.MustSay)
      EXPECT_TRUE(text.contains(word, Qt::CaseInsensitive)) << c.Line << ": " << text.toStdString();
    for (const QString& word : c.MustNotSay)
      EXPECT_FALSE(text.contains(word)) << c.Line << ": " << text.toStdString();
  }
}

// The course editor, its menus, its help and its dialogs call what they edit a course, as the
// home screen and the lessons do: one thing, one name.
TEST(ScreensTexts, TheCourseEditorAndItsDialogsCallTheCourseACourse)
{
  const std::unique_ptr<tProgStr> lines = EnglishTable();
  const int editorLines[] = {17,   4352, 5017, 6100, 6104, 6105, 6108, 6128, 6150, 6156,
                             6158, 6160, 6161, 6162, 6163, 6167, 6180, 6182, 6810, 6812};
  for (const int line : editorLines) {
    const QString text = lines->Lines(line);
    ASSERT_FALSE(text.isEmpty()) << line;
    EXPECT_TRUE(text.contains(QStringLiteral("course"), Qt::CaseInsensitive)) << line << ": " << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("workbook"), Qt::CaseInsensitive)) << line << ": " << text.toStdString();
  }
}

// Every line the user reads calls a course a course: the online progress texts, the course
// files' questions and the home screen's assigned courses say the word the editor, the lessons
// and the online course files say. (Stored names and the service's fields keep theirs.)
TEST(ScreensTexts, NoLineCallsACourseAWorkbook)
{
  QFile file(QStringLiteral(KV_RESOURCES_DIR "/Language/English_US.lan"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  int lines = 0;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u';') || !line.contains(u'='))
      continue;
    ++lines;
    EXPECT_FALSE(line.contains(QStringLiteral("workbook"), Qt::CaseInsensitive)) << line.toStdString();
  }
  EXPECT_GT(lines, 1000) << "the whole file was read";
  // The online progress texts name what they load, as the course files' screen does.
  const std::unique_ptr<tProgStr> table = EnglishTable();
  for (const int line : {7004, 7005, 7010, 4544, 5024, 5262, 7050})
    EXPECT_TRUE(table->Lines(line).contains(QStringLiteral("course"), Qt::CaseInsensitive))
        << line << ": " << table->Lines(line).toStdString();
}

// The results browser's column titles at the header's 12 pt stand whole in the columns' default
// widths (a title wider than its column is cut to "Average...").
TEST(ScreensTexts, ResultColumnTitlesFitTheirColumns)
{
  const std::unique_ptr<tProgStr> lines = EnglishTable();
  const QFontMetricsF metrics(KitFont(12, false, nullptr));
  struct tColumn
  {
    int Line;
    int Width;
  };
  // Title, attempts, score, date, time, course, activity, duration, time per answer.
  for (const tColumn& c : {tColumn{6220, 300}, tColumn{4507, 70}, tColumn{4606, 160}, tColumn{4500, 90},
                           tColumn{4502, 50}, tColumn{16, 180}, tColumn{42, 180}, tColumn{4504, 70},
                           tColumn{4518, 70}}) {
    const QString title = lines->Lines(c.Line);
    ASSERT_FALSE(title.isEmpty()) << c.Line;
    EXPECT_LE(metrics.horizontalAdvance(title), c.Width - 2) << c.Line << ": " << title.toStdString();
  }
}

}  // namespace
