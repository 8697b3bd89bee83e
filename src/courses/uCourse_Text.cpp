// The course's texts as course text markup: filling a tCourseText from the course, writing one
// into it, and importing markup (from a course container, the clipboard or the course editor)
// after checking that its modules and lessons match the course's.

#include "courses/uCourse.h"
#include "courses/uCourseTextParser.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "theory/uToneLibrary.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

namespace {

// Loops run from 0 up to and including this ordinal, covering each exercise.
constexpr int cLastExercise = Ord(tExerciseID::excMelodyImit);

// The lines of a text split at CR LF, CR or LF.
QStringList SplitLines(const QString& aText)
{
  // CR LF is tried first so that it counts as one break: a CR LF b gives two lines, not three with
  // an empty one in between.
  static const QRegularExpression cBreak(QStringLiteral("\r\n|\r|\n"));
  return aText.split(cBreak);
}

// The text without "<!--" ... "-->" comments, an unterminated comment kept: the rule of
// tHtml::RemoveComments, in one pass (the text may come from the clipboard, and removing
// comments one by one in place costs the square of its length).
QString WithoutComments(const QString& aText)
{
  static const QString cOpen = QStringLiteral("<!--");
  static const QString cClose = QStringLiteral("-->");
  QString result;
  result.reserve(aText.size());
  qsizetype from = 0;
  for (;;) {
    const qsizetype open = aText.indexOf(cOpen, from);
    // The close is searched for from the open itself, so "<!-->" ends its own comment. Example:
    // "a<!--b-->c<!--d" becomes "ac<!--d"; the last comment is kept because it never closes.
    const qsizetype close = open < 0 ? -1 : aText.indexOf(cClose, open);
    if (close < 0) {
      result += QStringView(aText).mid(from);
      return result;
    }
    result += QStringView(aText).mid(from, open - from);
    from = close + cClose.size();
  }
}

// The names of one list of the text; empty when the text carries none for it.
QStringList NamesOf(const tCourseText& aText, tToneDefinitionType aType)
{
  // An empty list tells ApplyCourseText to keep the course's own names for that type.
  return aText.ChordNameLists[aType].isEmpty() ? QStringList() : aText.ChordNameListAsArray(aType);
}

}  // namespace

// Parses the lines into a tCourseText and checks that it has the same modules and lessons as the
// course. It then applies the text, at once when aSilent, otherwise after the user confirms.
// Returns true whenever the text fits, even if the user later declines.
bool tCourse::ImportAllText(const QStringList& aLines, tCourseTextImportedProc aOnImported, bool aSilent, bool aClear)
{
  const QString fileName = QFileInfo(GetFilePath()).fileName();
  QString errorText;
  const auto alertText = [&] {
    return OSFormat(QStringLiteral("tCourse.ImportAllText: Error importing text in %s:%s%s"),
                    {fileName, QStringLiteral("\r\n"), errorText});
  };
  try {
    qsizetype size = 0;
    // Each line is counted with the 2 characters of the CR LF that joins it, so the bound is
    // checked before joining: three lines of 10 characters count 36. Text over the bound is never
    // parsed and gets the general error.
    for (const QString& line : aLines)
      size += line.size() + 2;
    tCourseText text;
    int errorModule = -1;
    int errorLesson = -1;
    int errorActivity = -1;
    bool parsed = false;
    if (size <= cCourseTextMaxBytes) {
      // Comments are removed from the joined text, so a comment may span lines, and only then is
      // the text split again.
      const QStringList lines = SplitLines(WithoutComments(aLines.join(QStringLiteral("\r\n"))));
      parsed = ImportFromStringList(lines, text, errorModule, errorLesson, errorActivity);
    }
    // Whether the text fits the course is decided here, never by whether an error text came out
    // (a language may lack the error's UI string).
    bool fits = parsed;
    if (!parsed) {
      // With no module position, the general error is shown. With a module but no lesson, the
      // module is reported out of sequence, numbered from 1. Otherwise the error names the lesson,
      // numbered from 1, and its module's title.
      if (errorModule < 0) {
        errorText = gProgStr.Lines(6162);
      } else if (errorLesson < 0) {
        errorText = OSFormat(QStringLiteral("Module %d out of sequence"), {errorModule + 1});
      } else {
        // A module the course does not have raises std::out_of_range here: reported below.
        if (!EnumInRange<tExerciseID>(errorActivity))
          throw std::out_of_range("tCourse.ImportAllText: activity out of range");
        const tCourseModuleList& list = GetModuleList(EnumFromOrd<tExerciseID>(errorActivity));
        errorText = OSFormat(gProgStr.Lines(6165), {errorLesson + 1, list.Items(errorModule)->GetTitle()});
      }
    } else {
      // Each exercise must have as many groups as the course has modules, and each group as many
      // lessons as its module. Every mismatch is listed, not just the first.
      for (int e = 0; e <= cLastExercise; ++e) {
        const tExerciseID exercise = EnumFromOrd<tExerciseID>(e);
        const tCourseModuleList& list = GetModuleList(exercise);
        const tActivityStrings& activity = text.Activities[exercise];
        if (activity.GroupCount() != list.Count()) {
          fits = false;
          errorText += gProgStr.ExerciseTitle(exercise) + QStringLiteral(", ");
          continue;
        }
        for (int m = 0; m < list.Count(); ++m)
          if (activity.Groups[size_t(m)].LessonCount() != list.Items(m)->Count()) {
            fits = false;
            errorText += gProgStr.ExerciseTitle(exercise) + gProgStr.GetColon(0) + list.Items(m)->GetTitle() +
                         QStringLiteral(", ");
          }
      }
      if (!fits) {
        // Drops the trailing ", " of the list.
        errorText.chop(2);
        errorText = OSFormat(gProgStr.Lines(6163), {errorText});
      }
    }

    if (fits) {
      // The dialog's answer may come after this method returns, so the lambda holds its own copy
      // of the text. aOnImported is called only after a Yes, and the silent path does not call it.
      if (aSilent) {
        ApplyCourseText(text, aClear, true);
      } else {
        OSMessageDialog(tOSMessageType::omtGeneral, gProgStr.Lines(6167), gProgStr.Lines(5090),
                        tMsgDlgButtons{tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo}, tMsgDlgType::mtConfirmation,
                        [this, text, aClear, aOnImported](tModalResult aModalResult) {
                          if (aModalResult != mrYes)
                            return;
                          ApplyCourseText(text, aClear, true);
                          if (aOnImported)
                            aOnImported(true);
                        });
      }
      return true;
    }

    // A silent import that does not fit asserts with the message; otherwise the user sees an
    // alert.
    if (aSilent)
      kvAssert(false, OSFormat(QStringLiteral("tCourse.ImportAllText: Error importing text in %s: %s"),
                               {fileName, errorText}));
    else
      OSShowMessageHint(tOSMessageType::omtAlert, alertText(), QString());
    return false;
  } catch (const std::exception& e) {
    // alertText reads errorText as it stood when the exception was raised, which may be empty.
    OSShowException(tOSMessageType::omtException, alertText(), e);
    return false;
  }
}

void tCourse::ApplyCourseText(const tCourseText& aCourseText, bool aClear, bool aOverwrite)
{
  // Clearing empties each text. Otherwise a new text replaces the course's when aOverwrite holds
  // or the course's text is empty. Example without overwrite: own "Intro" with new "Start" keeps
  // "Intro"; an empty own text takes "Start".
  const auto take = [&](const QString& aOwn, const QString& aNew) {
    return aClear ? QString() : (aOverwrite || aOwn.isEmpty()) ? aNew : aOwn;
  };
  tCourseHeader& header = Header();
  header.fTitle = take(header.fTitle, aCourseText.CourseTitle);
  header.fDescription = take(header.fDescription, aCourseText.CourseDescription);
  for (int e = 0; e <= cLastExercise; ++e) {
    const tExerciseID exercise = EnumFromOrd<tExerciseID>(e);
    const tCourseModuleList& list = GetModuleList(exercise);
    const std::vector<tGroupStrings>& groups = aCourseText.Activities[exercise].Groups;
    for (int m = 0; m < list.Count(); ++m) {
      // Without clearing, modules and lessons beyond what the text holds are left alone. When
      // clearing, every one is emptied through the static empty group and lesson.
      if (!aClear && m >= int(groups.size()))
        break;
      tCourseModule* module = list.Items(m);
      static const tGroupStrings cNoGroup;
      const tGroupStrings& group = aClear ? cNoGroup : groups[size_t(m)];
      module->SetTitle(take(module->Title(), group.Title));
      for (int l = 0; l < module->Count(); ++l) {
        if (!aClear && l >= group.LessonCount())
          break;
        tCourseLesson* lesson = module->Items(l);
        static const tLessonStrings cNoLesson;
        const tLessonStrings& strings = aClear ? cNoLesson : group.Lessons[size_t(l)];
        lesson->SetTitle(take(lesson->Title(), strings.Title));
        lesson->SetDescription(take(lesson->Description(), strings.Text));
      }
    }
  }
  // Clearing leaves the tone names alone.
  if (aClear)
    return;
  tToneLibrary* library = GetToneLibrary();
  if (!library)
    return;
  for (tToneDefinitionType type : {tToneDefinitionType::tdtChord, tToneDefinitionType::tdtScale}) {
    const QStringList names = NamesOf(aCourseText, type);
    if (names.isEmpty())
      continue;
    if (tToneDefinitionList* list = library->GetToneDefinitionList(type))
      list->SetAsTextList(names);
  }
}

// With aEmpty the result keeps the course's shape, with every group and lesson count, but all
// texts are empty and no tone names are added.
void tCourse::GetCourseText(tCourseText& aCourseText, bool aEmpty) const
{
  aCourseText.Clear();
  const auto give = [aEmpty](const QString& aText) { return aEmpty ? QString() : aText; };
  aCourseText.CourseTitle = give(Header().fTitle);
  aCourseText.CourseDescription = give(Header().fDescription);
  for (int e = 0; e <= cLastExercise; ++e) {
    const tExerciseID exercise = EnumFromOrd<tExerciseID>(e);
    const tCourseModuleList& list = GetModuleList(exercise);
    tActivityStrings& activity = aCourseText.Activities[exercise];
    // Counts are set before indexing, so Groups and Lessons can be written by position.
    activity.SetGroupCount(list.Count());
    for (int m = 0; m < list.Count(); ++m) {
      const tCourseModule* module = list.Items(m);
      tGroupStrings& group = activity.Groups[size_t(m)];
      group.Title = give(module->Title());
      group.SetLessonCount(module->Count());
      for (int l = 0; l < module->Count(); ++l) {
        group.Lessons[size_t(l)].Title = give(module->Items(l)->Title());
        group.Lessons[size_t(l)].Text = give(module->Items(l)->Description());
      }
    }
  }
  if (aEmpty)
    return;
  const tToneLibrary* library = GetToneLibrary();
  if (!library)
    return;
  for (tToneDefinitionType type : {tToneDefinitionType::tdtChord, tToneDefinitionType::tdtScale})
    if (const tToneDefinitionList* list = library->GetToneDefinitionList(type))
      aCourseText.ChordNameLists[type] = list->GetAsTextList();
}

void tCourse::CourseToText(QStringList& aLines, bool aEmpty) const
{
  tCourseText text;
  GetCourseText(text, aEmpty);
  text.ExportToStringList(aLines);
}

void tCourse::ImportFromClipboard(tCourseTextImportedProc aOnImported)
{
  // Clipboard text goes through a non-silent import that does not clear, so the user confirms
  // before it is applied over the course's texts.
  ImportAllText(SplitLines(OSGetClipboardText()), std::move(aOnImported), false, false);
}

void tCourse::ExportToClipboard() const
{
  QStringList lines;
  CourseToText(lines, false);
  // Lines are joined with CR LF, which SplitLines reads back as one break each.
  OSSetClipboardText(lines.join(QStringLiteral("\r\n")));
}
