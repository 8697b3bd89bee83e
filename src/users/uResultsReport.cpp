/*
 * Builds result reports for one user or a list of users, either as an HTML page filled from a
 * sectioned template or as a set of CSV files. A template is split into named sections. Each
 * section keeps its text with the [[Name]] markers removed and records where they stood, so
 * filling a section inserts the current variable values at those places. tReportFiller holds one
 * array of values that is filled in layers: report-wide values first, then each user, then each
 * result. Every section is filled from whatever the array holds at the moment it is added. HTML
 * output escapes user texts and adds colons and no-wrap spans, while CSV output writes the raw
 * texts into an info file, a students file and, for all-results reports, one results file per
 * user.
 */
#include "users/uResultsReport.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uHTMLtemplate.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

namespace {

// Every report variable by its slot.
enum tSlot : int {
  // A slot's value is its index both into cReportVariableNames and into tReportVariableValues, so
  // the two lists must stay in the same order. Each caption slot directly follows its value slot,
  // and WriteCSVReport relies on that by adding 1.
  sReportTitle,
  sReportSubTitle,
  sReportDateTime,
  sReportDateTimeCaption,
  sResultSelection,
  sResultSelectionCaption,
  sUserSelection,
  sUserSelectionCaption,
  sUserCount,
  sUserCountCaption,
  sStudentName,
  sStudentNameCaption,
  sStudentUserName,
  sStudentUserNameCaption,
  sStudentTotalLessons,
  sStudentTotalLessonsCaption,
  sStudentCompletedLessonsPercent,
  sStudentCompletedLessonsPercentCaption,
  sStudentCompletedLessonCount,
  sStudentCompletedLessonCountCaption,
  sStudentPassedLessonsPercent,
  sStudentPassedLessonsPercentCaption,
  sStudentPassedLessonCount,
  sStudentPassedLessonCountCaption,
  sStudentTrainingTimeSeconds,
  sStudentTrainingTimeSecondsCaption,
  sStudentScoreBestCompletedPercent,
  sStudentScoreBestCompletedPercentCaption,
  sStudentAttemptsCount,
  sStudentAttemptsCountCaption,
  sStudentScoreAllAttemptsPercent,
  sStudentScoreAllAttemptsPercentCaption,
  sStudentCompletedLessons,
  sStudentCompletedLessonsCaption,
  sStudentPassedLessons,
  sStudentPassedLessonsCaption,
  sStudentTrainingTime,
  sStudentTrainingTimeCaption,
  sStudentScoreBest,
  sStudentScoreBestCaption,
  sStudentAttempts,
  sStudentAttemptsCaption,
  sStudentScoreAllAttempts,
  sStudentScoreAllAttemptsCaption,
  sResultDateTime,
  sResultDateTimeCaption,
  sResultLessonTitle,
  sResultLessonTitleCaption,
  sResultWorkbookTitle,
  sResultWorkbookTitleCaption,
  sResultActivity,
  sResultActivityCaption,
  sResultDuration,
  sResultDurationCaption,
  sResultDurationSeconds,
  sResultDurationSecondsCaption,
  sResultAnswerTime,
  sResultAnswerTimeCaption,
  // Its caption is the next slot, sResultAnswerTimeSecondsCaption, which keeps the
  // value-then-caption pairing that WriteCSVReport's caption lookup needs.
  sResultAvgAnswerTimeSeconds,
  sResultAnswerTimeSecondsCaption,
  sResultScorePercent,
  sResultScorePercentCaption,
  sResultQuestionsAnswered,
  sResultQuestionsAnsweredCaption,
  sResultCorrectAnswer,
  sResultCorrectAnswerCaption,
  sResultScore,
  sResultScoreCaption
};

using tEscape = QString (*)(const QString&);

// The escape used for CSV output, where texts stay as they are and only CSVField quoting applies.
QString NoEscape(const QString& aText)
{
  return aText;
}
// The escape used for HTML output, so names and titles typed by users cannot add markup to the
// page.
QString HtmlEscape(const QString& aText)
{
  return tHtml::Escape(aText);
}

// The function-local static gives one provider shared by SetReportClassSelectionProvider and
// GetReportClassSelection. It is created on first use and stays empty until a provider is set.
tReportClassSelectionProvider& ClassSelectionProvider()
{
  static tReportClassSelectionProvider provider;
  return provider;
}

// A decimal number with up to 15 significant digits in the locale's format.
QString FloatToStr(double aValue)
{
  // With precision 15 in 'g' form, 90.5 prints as "90.5" in an English locale and as "90,5" in a
  // German one. In CSV, a decimal comma makes CSVField quote the field.
  return QLocale().toString(aValue, 'g', 15);
}

QString DateTimeText(double aDateTime)
{
  // Converts the program's double date-time to a QDateTime and prints it in the locale's short
  // date-and-time format.
  return QLocale().toString(DateTimeToQDateTime(aDateTime), QLocale::ShortFormat);
}

// Writes the lines as UTF-8 with a byte-order mark, each followed by CR LF, through a
// temporary file renamed over the old one.
bool WriteLines(const QString& aFileName, const QStringList& aLines)
{
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves an existing file as it was.
  QSaveFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly)) {
    OSShowMessage(tOSMessageType::omtAlert, 1,
                  OSFormat(QStringLiteral("The file \"%s\" could not be written."), {aFileName}), file.errorString());
    return false;
  }
  // These three bytes are the UTF-8 byte-order mark.
  QByteArray bytes("\xEF\xBB\xBF");
  for (const QString& line : aLines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  // Both a short write and a failed commit show the error and return false. An uncommitted
  // QSaveFile discards its temporary file.
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    OSShowMessage(tOSMessageType::omtAlert, 1,
                  OSFormat(QStringLiteral("The file \"%s\" could not be written."), {aFileName}), file.errorString());
    return false;
  }
  return true;
}

// The variables of one report, filled for HTML (user texts escaped) or for CSV (as they are).
class tReportFiller
{
public:
  // Only a reference to aData is kept, so the report data must outlive the filler. aEscape is
  // applied to every user-supplied text.
  tReportFiller(const tResultReportData& aData, tEscape aEscape) : fData(aData), fEscape(aEscape) {}

  // One value per slot, shared by all Fill methods. Each method overwrites only its own slots, so
  // report-wide values stay in place while user and result values change, and every section sees
  // all layers filled so far.
  tReportVariableValues fValues;

  void FillReportVariables();
  void FillUserVariables(iReportUser& aUser, const tResultSumBase* aNode);
  void FillResultVariables(const tResultInfo& aResult);
  void AddColonToCaptions(std::initializer_list<int> aSlots);
  void AddNoWrap(std::initializer_list<int> aSlots);

private:
  // Joins the filter's effective from and to dates as "from - to".
  QString FilterRangeText() const
  {
    return OSFormat(QStringLiteral("%s - %s"), {ResultDateText(fData.ResultFilter.EffectiveFromDate()),
                                                ResultDateText(fData.ResultFilter.EffectiveToDate())});
  }

  const tResultReportData& fData;
  tEscape fEscape;
};

// Clears every slot first, so no user or result value from an earlier report survives. It then
// fills the title, selection and user-count slots differently depending on whether a merged
// structure is present, and finally sets the column captions the same way in both cases.
void tReportFiller::FillReportVariables()
{
  for (QString& value : fValues)
    value.clear();
  auto& v = fValues;
  v[sReportDateTimeCaption] = gProgStr.Lines(4540);
  v[sReportDateTime] = DateTimeText(gClock().Now());
  if (fData.MergedStructure) {
    const tMergedOrganizedStructure& merged = *fData.MergedStructure;
    const tReportClassSelection classSelection = GetReportClassSelection();
    const QString classText = fEscape(classSelection.ClassText);
    const bool allResults = fData.IsAllResults();
    QStringList crumbs = merged.GetSelectedBreadCrumbStrArray();
    for (QString& crumb : crumbs)
      crumb = fEscape(crumb);
    // With a merged structure, the subtitle is the escaped class text and the selection is the
    // escaped breadcrumb path of the selected item.
    v[sReportTitle] = gProgStr.Lines(6000);
    v[sReportSubTitle] = classText;
    if (!allResults) {
      QStringList shortCrumbs = crumbs;
      // A long path is shortened for the subtitle. For example, crumbs A, B, C, D give "A › ... ›
      // D", while two or fewer crumbs are shown whole.
      if (shortCrumbs.size() > 2)
        shortCrumbs = QStringList{crumbs.first(), QStringLiteral("..."), crumbs.last()};
      v[sReportSubTitle] += gProgStr.GetColon(1) + shortCrumbs.join(QStringLiteral(" &rsaquo; "));
    }
    // The full path puts each level on its own line in HTML. WriteCSVReport later turns these HTML
    // marks back into plain text.
    v[sResultSelection] = crumbs.join(QStringLiteral("<br> &rsaquo; "));
    // Only an all-results selection gets a date range appended, and only when the filter is not
    // all time. Other selections get a caption from their last level instead.
    if (allResults && !fData.ResultFilter.GetIsAllTime())
      v[sResultSelection] += QStringLiteral(" (") + FilterRangeText() + QStringLiteral(")");
    if (!allResults) {
      // The caption names the kind of the last selected level. Any other level type leaves the
      // caption empty.
      switch (merged.GetSelectedLastIdType()) {
        case tResultGroupIDtype::rgiCourseID: v[sResultSelectionCaption] = gProgStr.Lines(6080); break;
        case tResultGroupIDtype::rgiActivity: v[sResultSelectionCaption] = gProgStr.Lines(6082); break;
        case tResultGroupIDtype::rgiModule: v[sResultSelectionCaption] = gProgStr.Lines(6084); break;
        case tResultGroupIDtype::rgiLesson: v[sResultSelectionCaption] = gProgStr.Lines(6086); break;
        default: break;
      }
    }
    v[sUserSelection] = classText;
    // The caption is set only when a class is selected (ID 0 or above). It carries its colon
    // already, which is why it is not passed to AddColonToCaptions.
    if (classSelection.SelectedClassID >= 0)
      v[sUserSelectionCaption] = gProgStr.Lines(6006) + gProgStr.GetColon(1);
    // A missing user list counts as 0 users.
    v[sUserCount] = QString::number(fData.CloudUserList ? fData.CloudUserList->size() : 0);
    v[sUserCountCaption] = gProgStr.Lines(6002);
  } else {
    // Without a merged structure, the selection is either an all-time text or the filter's date
    // range. The UserCount slot holds the escaped exercise title when the filter names an
    // exercise.
    v[sReportTitle] = gProgStr.LineWithoutAmp(46);
    v[sResultSelection] = fData.ResultFilter.GetIsAllTime() ? gProgStr.Lines(4501) : FilterRangeText();
    v[sResultSelectionCaption] = gProgStr.Lines(4543);
    if (fData.ResultFilter.ExerciseID() != tExerciseID::excNone)
      v[sUserCount] = fEscape(gProgStr.ExerciseTitle(fData.ResultFilter.ExerciseID()));
  }

  using enum tUserColumnID;
  using enum tResultColumnID;
  // Suffixes that tell the raw-number columns apart from their display columns in the captions,
  // such as a training time in seconds next to the formatted training time.
  const QString seconds = QStringLiteral(" (") + gProgStr.Lines(4582) + QStringLiteral(")");
  const QString percent = QStringLiteral(" (%)");
  // These captions are report-wide. FillUserVariables later blanks some of them for a user whose
  // value is empty.
  v[sStudentNameCaption] = GetUserColumnCaption(uclName);
  v[sStudentUserNameCaption] = gProgStr.Lines(4158);
  v[sStudentTotalLessonsCaption] = gProgStr.Lines(4580);
  v[sStudentCompletedLessonsPercentCaption] = GetUserColumnCaption(uclCompletedLessons) + percent;
  v[sStudentCompletedLessonCountCaption] = GetUserColumnCaption(uclCompletedLessons);
  v[sStudentPassedLessonsPercentCaption] = GetUserColumnCaption(uclPassedLessons) + percent;
  v[sStudentPassedLessonCountCaption] = GetUserColumnCaption(uclPassedLessons);
  v[sStudentTrainingTimeSecondsCaption] = GetUserColumnCaption(uclTrainingTime) + seconds;
  v[sStudentScoreBestCompletedPercentCaption] = GetUserColumnCaption(uclScoreBest) + percent;
  v[sStudentAttemptsCountCaption] = GetUserColumnCaption(uclAttempts);
  v[sStudentScoreAllAttemptsPercentCaption] = GetUserColumnCaption(uclScoreAll) + percent;
  v[sStudentCompletedLessonsCaption] = GetUserColumnCaption(uclCompletedLessons);
  v[sStudentPassedLessonsCaption] = GetUserColumnCaption(uclPassedLessons);
  v[sStudentTrainingTimeCaption] = GetUserColumnCaption(uclTrainingTime);
  v[sStudentScoreBestCaption] = GetUserColumnCaption(uclScoreBest);
  v[sStudentAttemptsCaption] = GetUserColumnCaption(uclAttempts);
  v[sStudentScoreAllAttemptsCaption] = GetUserColumnCaption(uclScoreAll);
  v[sResultDateTimeCaption] = GetResultColumnCaption(cidTime);
  v[sResultLessonTitleCaption] = GetResultColumnCaption(cidTitle);
  v[sResultWorkbookTitleCaption] = GetResultColumnCaption(cidCourse);
  v[sResultActivityCaption] = GetResultColumnCaption(cidActivity);
  v[sResultDurationCaption] = GetResultColumnCaption(cidDuration);
  v[sResultDurationSecondsCaption] = GetResultColumnCaption(cidDuration) + seconds;
  v[sResultAnswerTimeCaption] = GetResultColumnCaption(cidAvgAnswDuration);
  v[sResultAnswerTimeSecondsCaption] = GetResultColumnCaption(cidAvgAnswDuration) + seconds;
  v[sResultScoreCaption] = GetResultColumnCaption(cidScore);
  v[sResultScorePercentCaption] = GetResultColumnCaption(cidScore) + percent;
  v[sResultQuestionsAnsweredCaption] = gProgStr.Lines(4584);
  v[sResultCorrectAnswerCaption] = gProgStr.Lines(4586);
}

// When aNode is null, the user's selected result is used. If there is still no node, the numeric
// slots are cleared and the text helper receives null.
void tReportFiller::FillUserVariables(iReportUser& aUser, const tResultSumBase* aNode)
{
  auto& v = fValues;
  const tResultSumBase* node = aNode ? aNode : aUser.GetSelectedResult();
  v[sStudentName] = fEscape(aUser.FirstLastName());
  v[sStudentUserName] = fEscape(aUser.CloudUsername());
  const QString pc = QStringLiteral("%");
  if (node) {
    // All numbers are the node's sums. Percent slots get a trailing "%", so 75 becomes "75%".
    v[sStudentTotalLessons] = QString::number(node->SumLessonCount());
    v[sStudentCompletedLessonsPercent] = QString::number(node->LessonsCompletedPercent()) + pc;
    v[sStudentCompletedLessonCount] = QString::number(node->SumLessonsCompletedAll());
    v[sStudentPassedLessonsPercent] = QString::number(node->LessonsPassedPercent()) + pc;
    v[sStudentPassedLessonCount] = QString::number(node->SumLessonsPassed());
    // Multiplied by 86400, the number of seconds in a day, so 0.5 becomes 43200.
    v[sStudentTrainingTimeSeconds] = FloatToStr(node->SumDuration() * 86400);
    v[sStudentScoreBestCompletedPercent] = QString::number(node->SumScoreBestAttemptCompleted()) + pc;
    v[sStudentAttemptsCount] = QString::number(node->SumAttemptsScored());
    v[sStudentScoreAllAttemptsPercent] = QString::number(node->SumScoreAllAttempts()) + pc;
  } else
    for (const int slot : {sStudentTotalLessons, sStudentCompletedLessonsPercent, sStudentCompletedLessonCount,
                           sStudentPassedLessonsPercent, sStudentPassedLessonCount, sStudentTrainingTimeSeconds,
                           sStudentScoreBestCompletedPercent, sStudentAttemptsCount, sStudentScoreAllAttemptsPercent})
      v[size_t(slot)].clear();

  using enum tUserTextFieldIndex;
  tUserTextFields texts;
  tUserProcentBars bars;
  // Fills the display texts and percent bars from the node; the same call is made when the node is
  // null.
  tResultSumBase::GetTextAndPercentValues(node, texts, bars);
  v[sStudentCompletedLessons] = texts[tfiCompletedLessons];
  v[sStudentPassedLessons] = texts[tfiPassedLessons];
  v[sStudentTrainingTime] = texts[tfiTrainingTime];
  v[sStudentScoreBest] = texts[tfiScoreBest];
  v[sStudentScoreAllAttempts] = texts[tfiScoreAll];
  // Shown as "attempts (attempted lessons)", for example "7 (3)". It stays empty when there is no
  // attempts text, so the caption logic below can hide the caption.
  v[sStudentAttempts] = texts[tfiAttempts].isEmpty() ? QString()
                                                     : texts[tfiAttempts] + QStringLiteral(" (") +
                                                           texts[tfiAttemptedLessons] + QStringLiteral(")");

  using enum tUserColumnID;
  // Keeps a caption only while its value is non-empty, so a section never shows a caption with
  // nothing after it. The caption text has no colon at this point.
  auto captionWhenValue = [&](int aCaption, int aValue, tUserColumnID aColumn) {
    v[size_t(aCaption)] = v[size_t(aValue)].isEmpty() ? QString() : GetUserColumnCaption(aColumn);
  };
  captionWhenValue(sStudentTrainingTimeCaption, sStudentTrainingTime, uclTrainingTime);
  captionWhenValue(sStudentCompletedLessonsCaption, sStudentCompletedLessons, uclCompletedLessons);
  captionWhenValue(sStudentPassedLessonsCaption, sStudentPassedLessons, uclPassedLessons);
  captionWhenValue(sStudentAttemptsCaption, sStudentAttempts, uclAttempts);
  // The all-attempts caption depends on the percent bar rather than the text: a negative bar value
  // leaves the caption empty.
  v[sStudentScoreAllAttemptsCaption] =
      bars[tUserProcentBarIndex::pbiScoreAll] >= 0 ? GetUserColumnCaption(uclScoreAll) : QString();
}

// Fills only the result slots. User and report slots keep their values, so a body section can show
// both result and user data.
void tReportFiller::FillResultVariables(const tResultInfo& aResult)
{
  auto& v = fValues;
  v[sResultDurationSeconds] = FloatToStr(aResult.DurationS());
  // A result that answered nothing has no average answer time.
  v[sResultAvgAnswerTimeSeconds] = aResult.QuestionsAnswered() > 0
                                       ? FloatToStr(double(aResult.AnswerDurationS()) / aResult.QuestionsAnswered())
                                       : QString();
  v[sResultScorePercent] = QString::number(aResult.ResultPercent(-1)) + QStringLiteral("%");
  v[sResultQuestionsAnswered] = QString::number(aResult.QuestionsAnswered());
  // The correct-answer count is filled only for results that use one; otherwise the slot is empty.
  v[sResultCorrectAnswer] = aResult.UsesCorrectCount() ? QString::number(aResult.CorrectAnswers()) : QString();

  using enum tResultColumnID;
  tResultTextValues texts;
  // Produces the same display texts as the result columns on screen. Date and time are joined with
  // one space.
  SetResultTextValues(aResult, nullptr, texts);
  v[sResultDateTime] = texts[cidDate] + QStringLiteral(" ") + texts[cidTime];
  // The title is wrapped in double quotes in the slot. The CSV code takes the bare title for this
  // column instead.
  v[sResultLessonTitle] = QStringLiteral("\"") + fEscape(texts[cidTitle]) + QStringLiteral("\"");
  v[sResultWorkbookTitle] = fEscape(texts[cidCourse]);
  v[sResultActivity] = fEscape(texts[cidActivity]);
  v[sResultDuration] = texts[cidDuration];
  v[sResultAnswerTime] = texts[cidAvgAnswDuration];
  v[sResultScore] = texts[cidScore];
}

// Empty captions get no colon, so a caption blanked for a user stays blank. Each call appends
// again, so a slot is meant to be passed once after each refill.
void tReportFiller::AddColonToCaptions(std::initializer_list<int> aSlots)
{
  for (const int slot : aSlots)
    if (!fValues[size_t(slot)].isEmpty())
      fValues[size_t(slot)] += gProgStr.GetColon(1);
}

// Adds an HTML-only span that stops the browser from breaking the value across lines. Empty values
// stay empty so no empty span is written, and each call wraps again.
void tReportFiller::AddNoWrap(std::initializer_list<int> aSlots)
{
  for (const int slot : aSlots) {
    QString& value = fValues[size_t(slot)];
    if (!value.isEmpty())
      value = QStringLiteral("<span style=\"white-space: nowrap\">") + value + QStringLiteral("</span>");
  }
}

// The results of a node as the report lists them: newest first, through the report's filter.
void FilterNodeResults(const tResultSumBase& aNode, const tFilterSettings& aFilter, bool aMayShowCustomized,
                       tFilteredResultList& aFiltered)
{
  // Collects every result under the node into one list. The given filter then replaces the
  // filtered list's own filter before the results are filtered.
  tResultMemoryList results(false);
  aNode.AddResultsToList(results);
  aFiltered.Filter().Assign(aFilter);
  aFiltered.FilterResults(results, aMayShowCustomized, true);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

const std::array<const char*, cReportVariableCount> cReportVariableNames = {"ReportTitle",
                                                                            "ReportSubTitle",
                                                                            "ReportDateTime",
                                                                            "ReportDateTimeCaption",
                                                                            "ResultSelection",
                                                                            "ResultSelectionCaption",
                                                                            "UserSelection",
                                                                            "UserSelectionCaption",
                                                                            "UserCount",
                                                                            "UserCountCaption",
                                                                            "StudentName",
                                                                            "StudentNameCaption",
                                                                            "StudentUserName",
                                                                            "StudentUserNameCaption",
                                                                            "StudentTotalLessons",
                                                                            "StudentTotalLessonsCaption",
                                                                            "StudentCompletedLessonsPercent",
                                                                            "StudentCompletedLessonsPercentCaption",
                                                                            "StudentCompletedLessonCount",
                                                                            "StudentCompletedLessonCountCaption",
                                                                            "StudentPassedLessonsPercent",
                                                                            "StudentPassedLessonsPercentCaption",
                                                                            "StudentPassedLessonCount",
                                                                            "StudentPassedLessonCountCaption",
                                                                            "StudentTrainingTimeSeconds",
                                                                            "StudentTrainingTimeSecondsCaption",
                                                                            "StudentScoreBestCompletedPercent",
                                                                            "StudentScoreBestCompletedPercentCaption",
                                                                            "StudentAttemptsCount",
                                                                            "StudentAttemptsCountCaption",
                                                                            "StudentScoreAllAttemptsPercent",
                                                                            "StudentScoreAllAttemptsPercentCaption",
                                                                            "StudentCompletedLessons",
                                                                            "StudentCompletedLessonsCaption",
                                                                            "StudentPassedLessons",
                                                                            "StudentPassedLessonsCaption",
                                                                            "StudentTrainingTime",
                                                                            "StudentTrainingTimeCaption",
                                                                            "StudentScoreBest",
                                                                            "StudentScoreBestCaption",
                                                                            "StudentAttempts",
                                                                            "StudentAttemptsCaption",
                                                                            "StudentScoreAllAttempts",
                                                                            "StudentScoreAllAttemptsCaption",
                                                                            "ResultDateTime",
                                                                            "ResultDateTimeCaption",
                                                                            "ResultLessonTitle",
                                                                            "ResultLessonTitleCaption",
                                                                            "ResultWorkbookTitle",
                                                                            "ResultWorkbookTitleCaption",
                                                                            "ResultActivity",
                                                                            "ResultActivityCaption",
                                                                            "ResultDuration",
                                                                            "ResultDurationCaption",
                                                                            "ResultDurationSeconds",
                                                                            "ResultDurationSecondsCaption",
                                                                            "ResultAnswerTime",
                                                                            "ResultAnswerTimeCaption",
                                                                            "ResultAvgAnswerTimeSeconds",
                                                                            "ResultAnswerTimeSecondsCaption",
                                                                            "ResultScorePercent",
                                                                            "ResultScorePercentCaption",
                                                                            "ResultQuestionsAnswered",
                                                                            "ResultQuestionsAnsweredCaption",
                                                                            "ResultCorrectAnswer",
                                                                            "ResultCorrectAnswerCaption",
                                                                            "ResultScore",
                                                                            "ResultScoreCaption"};

// Indexed by tReportSectionID, so the order must match that enum. These are the section names
// looked up in the template, and all of them are required.
const tEnumArray<tReportSectionID, const char*> cReportSectionNames = {
    "ReportHeader",   "ReportFooter",     "UserHeaderAllResults", "UserFooterAllResults", "AllResultsHeader",
    "AllResultsBody", "AllResultsFooter", "UserHeaderWorkbook",   "UserFooterWorkbook"};

// Replaces the provider shared with GetReportClassSelection, which calls it on every query.
void SetReportClassSelectionProvider(tReportClassSelectionProvider aProvider)
{
  ClassSelectionProvider() = std::move(aProvider);
}

// Returns a default-constructed selection while no provider is set.
tReportClassSelection GetReportClassSelection()
{
  const auto& provider = ClassSelectionProvider();
  return provider ? provider() : tReportClassSelection{};
}

// When MergedStructure or its selected root is null, the result is false. Otherwise it is true
// only when the root's content type is all results.
bool tResultReportData::IsAllResults() const
{
  kvAssert(MergedStructure, QStringLiteral("tResultReportData.IsAllResults: MergedStructure not assigned"));
  const tMergedRootItem* root = MergedStructure ? MergedStructure->GetSelectedRootItem() : nullptr;
  return root && root->ContentType() == tResultContentType::rctAllResults;
}

// ---------------------------------------------------------------------------------------------
// tReportSection

bool tReportSection::ParseSection(const QString& aSectionString, QString& aError)
{
  // Resets the variable list and trims every character with a code up to the space character
  // (spaces, tabs, CR, LF and other control characters) from both ends.
  fSectionVars.clear();
  qsizetype b = 0;
  qsizetype e = aSectionString.size();
  while (b < e && aSectionString[b].unicode() <= u' ')
    ++b;
  while (e > b && aSectionString[e - 1].unicode() <= u' ')
    --e;
  fSectionHTML = aSectionString.mid(b, e - b);

  // The lowered names are built once, so matching ignores case: [[reporttitle]] and
  // [[ReportTitle]] both map to slot 0.
  static const QStringList cLowerNames = [] {
    QStringList names;
    for (const char* name : cReportVariableNames)
      names << QString::fromLatin1(name).toLower();
    return names;
  }();
  // Each turn removes the first marker and records its slot with its position in the text that has
  // no markers left. For example, "a[[UserCount]]b" becomes "ab" with the entry {8, 1}. Positions
  // therefore come out in ascending order.
  for (;;) {
    const qsizetype open = fSectionHTML.indexOf(QStringLiteral("[["));
    const qsizetype close = fSectionHTML.indexOf(QStringLiteral("]]"));
    // The loop ends when no complete pair is left. A stray marker is an error that names the
    // marker found first. In "]] [[", close comes before open, so "]]" is reported at position 0.
    if (open < 0 || close < 0 || close < open) {
      if (open >= 0 || close >= 0) {
        aError = OSFormat(QStringLiteral("tReportSection.ParseSection: Reading Report template: unpaired \"%s\" at "
                                         "character %d"),
                          {open >= 0 && (close < 0 || open < close) ? QStringLiteral("[[") : QStringLiteral("]]"),
                           int64_t(open >= 0 && (close < 0 || open < close) ? open : close)});
        return false;
      }
      return true;
    }
    // The whole marker is removed even when its name is unknown. An unknown variable is shown in
    // an alert and then disappears from the output without failing the parse.
    const QString name = fSectionHTML.mid(open + 2, close - open - 2).toLower();
    fSectionHTML.remove(open, close + 2 - open);
    const qsizetype slot = cLowerNames.indexOf(name);
    if (slot >= 0)
      fSectionVars.push_back({int32_t(slot), int32_t(open)});
    else
      OSShowMessage(tOSMessageType::omtAlert, 1,
                    QStringLiteral("tReportSection.ParseSection: Reading Report template: Unknown variable: ") + name,
                    QString());
  }
}

// Inserts from the last recorded position to the first, so an insertion never shifts a position
// still to be used. In "abcd" with variables at 1 and 3, inserting at 3 first keeps 1 correct.
// Entries outside the slot range or the text are skipped.
QString tReportSection::GetFilledSection(const tReportVariableValues& aReportVariables) const
{
  QString text = fSectionHTML;
  for (auto it = fSectionVars.rbegin(); it != fSectionVars.rend(); ++it)
    if (it->VarID >= 0 && it->VarID < cReportVariableCount && it->VarIndex >= 0 && it->VarIndex <= text.size())
      text.insert(it->VarIndex, aReportVariables[size_t(it->VarID)]);
  return text;
}

// ---------------------------------------------------------------------------------------------
// tReportTemplate

bool tReportTemplate::LoadFromFile(const QString& aTemplateFilename)
{
  // The size is checked before reading, and at most one byte more than the limit is read, so a
  // file that grew after the check is still refused by LoadFromBytes.
  QFile file(aTemplateFilename);
  if (!file.open(QIODevice::ReadOnly)) {
    fError = OSFormat(QStringLiteral("The report template \"%s\" could not be read: %s"),
                      {aTemplateFilename, file.errorString()});
    return false;
  }
  if (file.size() > cReportTemplateMaxBytes) {
    fError = OSFormat(QStringLiteral("The report template \"%s\" is larger than %d bytes."),
                      {aTemplateFilename, cReportTemplateMaxBytes});
    return false;
  }
  return LoadFromBytes(file.read(cReportTemplateMaxBytes + 1), aTemplateFilename);
}

bool tReportTemplate::LoadFromBytes(const QByteArray& aBytes, const QString& aSourceName)
{
  // Empties every section before anything else, so after a failed load no section keeps text from
  // an earlier template.
  fError.clear();
  fMissingSections.clear();
  for (tReportSection& section : fSections) {
    QString ignored;
    section.ParseSection({}, ignored);
  }
  if (aBytes.size() > cReportTemplateMaxBytes) {
    fError = OSFormat(QStringLiteral("The report template \"%s\" is larger than %d bytes."),
                      {aSourceName, cReportTemplateMaxBytes});
    return false;
  }
  // Every section name is passed as required. LoadFromStream returns those it did not find.
  QStringList required;
  for (const char* name : cReportSectionNames)
    required << QString::fromLatin1(name);
  tHTMLtemplate htmlTemplate;
  QBuffer buffer;
  // The bytes are read through an in-memory QBuffer. A std::exception from the template parser
  // becomes fError instead of reaching the caller.
  buffer.setData(aBytes);
  buffer.open(QIODevice::ReadOnly);
  try {
    fMissingSections = htmlTemplate.LoadFromStream(buffer, required);
  } catch (const std::exception& e) {
    fError = OSFormat(QStringLiteral("The report template \"%s\" could not be read: %s"),
                      {aSourceName, QString::fromUtf8(e.what())});
    return false;
  }
  // Sections missing from the template are skipped and stay empty, so filling them yields empty
  // text. A marker error in any section fails the whole load.
  for (int i = 0; i < EnumCount<tReportSectionID>(); ++i) {
    const auto id = EnumFromOrd<tReportSectionID>(i);
    const tHTMLtemplateSection* section = htmlTemplate.GetTemplateSection(QString::fromLatin1(cReportSectionNames[id]));
    if (!section)
      continue;
    QString error;
    if (!fSections[id].ParseSection(section->fHTMLContent, error)) {
      fError = OSFormat(QStringLiteral("The report template \"%s\" cannot be used: section %s: %s"),
                        {aSourceName, QString::fromLatin1(cReportSectionNames[id]), error});
      return false;
    }
  }
  // Missing sections only produce a warning; the template still counts as loaded.
  if (!fMissingSections.isEmpty())
    OSShowMessage(tOSMessageType::omtAlert, 1,
                  OSFormat(QStringLiteral("The report template \"%s\" lacks the sections %s; they are left out."),
                           {aSourceName, fMissingSections}),
                  QString());
  return true;
}

QString tReportTemplate::GetFilledSection(tReportSectionID aReportSectionID,
                                          const tReportVariableValues& aReportVariables) const
{
  return fSections[aReportSectionID].GetFilledSection(aReportVariables);
}

// ---------------------------------------------------------------------------------------------
// tReportGenerator

tReportGenerator::tReportGenerator() : fReportTemplate(std::make_unique<tReportTemplate>())
{
  // Copies the shipped template into the report templates folder when no copy exists there, then
  // loads the copy. fTemplateUsable records the result, and GenerateShowHTMLReport checks it
  // before using the template.
  const QString folder = gPath.ReportTemplatesFolder();
  const QString fileName = folder + QStringLiteral("Default.html");
  // The data root gets the program's template the first time; from then on the copy there is
  // the one a teacher may edit.
  const QString shipped = gPath.ProgramFolder() + QStringLiteral("ReportTemplates/Default.html");
  // The copy happens only when the target is absent, the shipped file exists and the folder can be
  // made. The copy's result is not checked; LoadFromFile then reports a file it cannot read.
  if (!OSFileExists(fileName) && OSFileExists(shipped) && OSForceDirectories(folder))
    OSCopyFile(shipped, fileName, true);
  fTemplateUsable = fReportTemplate->LoadFromFile(fileName);
  if (!fTemplateUsable)
    OSShowMessage(tOSMessageType::omtAlert, 1, fReportTemplate->Error(), QString());
}

tReportGenerator::~tReportGenerator() = default;

// Always the same name in the temp folder, so each HTML report replaces the previous one.
QString tReportGenerator::HTMLReportFileName()
{
  return gPath.TempFolder() + QStringLiteral("KorvaneReport.html");
}

// A field is quoted when aAlways is set or when it holds a comma, quote, CR or LF. Inner quotes
// are doubled, so the value a,"b" becomes "a,""b""".
QString tReportGenerator::CSVField(const QString& aValue, bool aAlways)
{
  const bool quote =
      aAlways || aValue.contains(u',') || aValue.contains(u'"') || aValue.contains(u'\r') || aValue.contains(u'\n');
  if (!quote)
    return aValue;
  QString quoted = aValue;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return QStringLiteral("\"") + quoted + QStringLiteral("\"");
}

QStringList tReportGenerator::GenerateHTMLReport(const tResultReportData& aReportData)
{
  using enum tReportSectionID;
  // Exactly one of SingleUser and CloudUserList must be assigned.
  kvAssert((aReportData.SingleUser != nullptr) != aReportData.CloudUserList.has_value(),
           QStringLiteral("tReportGenerator.GenerateHTMLReport: exactly one of SingleUser or CloudUserList must be "
                          "assigned"));
  QStringList lines;
  tReportFiller filler(aReportData, HtmlEscape);
  filler.FillReportVariables();
  // Colons are added once to the report-wide captions before any user is filled.
  filler.AddColonToCaptions({sStudentNameCaption, sStudentUserNameCaption, sStudentCompletedLessonsCaption,
                             sStudentPassedLessonsCaption, sStudentTrainingTimeCaption, sStudentScoreBestCaption,
                             sStudentAttemptsCaption, sStudentScoreAllAttemptsCaption});
  // Fills a section from the current values and appends it, so the order of Fill and add calls
  // decides which values each section shows.
  auto add = [&](tReportSectionID aSection) { lines << fReportTemplate->GetFilledSection(aSection, filler.fValues); };

  // In all-results mode with IncludeAllResults, the user's all-results item from the organized
  // tree replaces the selected result. Customized results are shown only when the tree permits all
  // of them.
  auto addUser = [&](iReportUser& aUser, bool aAllResults) {
    const tResultSumBase* node = aUser.GetSelectedResult();
    bool mayShowCustomized = false;
    if (aAllResults && aReportData.IncludeAllResults) {
      const tOrganizedResults* tree = aUser.GetOrganizedResults(false);
      node = tree ? tree->GetItemByContentType(tResultContentType::rctAllResults) : nullptr;
      mayShowCustomized = tree && tree->CustomizedResultsPermit() == tResultViewPermission::rvpAll;
    }
    filler.FillUserVariables(aUser, node);
    // Adds colons to the training-time and all-attempts captions, which FillUserVariables has just
    // set anew.
    filler.AddColonToCaptions({sStudentTrainingTimeCaption, sStudentScoreAllAttemptsCaption});
    filler.AddNoWrap({sStudentName, sStudentCompletedLessons, sStudentPassedLessons, sStudentTrainingTime,
                      sStudentScoreBest, sStudentAttempts, sStudentScoreAllAttempts});
    // Outside all-results mode, a user gets only the workbook header and footer, with no result
    // rows.
    if (!aAllResults) {
      add(rpsUserWorkbookHeader);
      add(rpsUserWorkbookFooter);
      return;
    }
    add(rpsUserAllResultsHeader);
    // Results are listed only when they are requested and the user has a node. The results header
    // and footer are written only when at least one result passes the filter, and each result
    // refills the result slots before its body section is added.
    if (aReportData.IncludeAllResults && node) {
      kvAssert(dynamic_cast<const tResultList*>(node), QStringLiteral("tReportGenerator.GenerateHTMLReport"));
      tFilteredResultList filtered;
      FilterNodeResults(*node, aReportData.ResultFilter, mayShowCustomized, filtered);
      if (filtered.Count() > 0) {
        add(rpsAllResultsHeader);
        for (int i = 0; i < filtered.Count(); ++i) {
          filler.FillResultVariables(*filtered[i]);
          filler.AddNoWrap({sResultDuration, sResultAnswerTime, sResultScore});
          add(rpsAllResultsBody);
        }
        add(rpsAllResultsFooter);
      }
    }
    add(rpsUserAllResultsFooter);
  };

  // The header sees only report-wide values. The footer is added after the last user, so it still
  // sees that user's values.
  add(rpsReportHeader);
  // Users from the list follow the merged structure's mode, and null entries are skipped. A single
  // user is always reported in all-results mode.
  if (aReportData.CloudUserList) {
    const bool allResults = aReportData.IsAllResults();
    for (iReportUser* user : *aReportData.CloudUserList)
      if (user)
        addUser(*user, allResults);
  } else
    addUser(*aReportData.SingleUser, true);
  add(rpsReportFooter);
  return lines;
}

bool tReportGenerator::GenerateShowHTMLReport(const tResultReportData& aReportData)
{
  // The load error is shown again, because the constructor's message may have been seen long
  // before.
  if (!fTemplateUsable) {
    OSShowMessage(tOSMessageType::omtAlert, 1, fReportTemplate->Error(), QString());
    return false;
  }
  // An exception during generation or writing is shown here. Write failures return false after
  // WriteLines has shown its own message.
  try {
    const QStringList lines = GenerateHTMLReport(aReportData);
    const QString fileName = HTMLReportFileName();
    if (!WriteLines(fileName, lines))
      return false;
    // Opens the written file and returns the result of OSOpenURL.
    return OSOpenURL(fileName);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tReportGenerator.GenerateShowHTMLReport"), e);
    return false;
  }
}

// Turns any std::exception from WriteCSVReport into a message and false.
bool tReportGenerator::GenerateCSVReport(const QString& aDestFolder, const tResultReportData& aReportData)
{
  try {
    return WriteCSVReport(aDestFolder, aReportData);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tReportGenerator.GenerateCSVReport"), e);
    return false;
  }
}

bool tReportGenerator::WriteCSVReport(const QString& aDestFolder, const tResultReportData& aReportData)
{
  // The CSV report needs a user list; there is no single-user form.
  kvAssert(aReportData.CloudUserList.has_value(),
           QStringLiteral("tReportGenerator.GenerateCSVReport: aReportData.CloudUserList not assigned"));
  QString folder = aDestFolder;
  // Every missing level is made (a home without "Desktop" is common).
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
    OSShowMessage(tOSMessageType::omtAlert, 1,
                  OSFormat(QStringLiteral("The folder \"%s\" could not be created."), {folder}), QString());
    return false;
  }
  // The trailing delimiter lets the file names below be appended directly.
  OSIncludeTrailingPathDelimiter(folder);
  const bool allResults = aReportData.IsAllResults();
  tReportFiller filler(aReportData, NoEscape);
  filler.FillReportVariables();
  auto& v = filler.fValues;

  // Turns the HTML path into plain text: "A<br> &rsaquo; B" becomes "A  >  B".
  QString selection = v[sResultSelection];
  selection.replace(QStringLiteral("&rsaquo;"), QStringLiteral(" > "));
  selection.remove(QStringLiteral("<br>"));
  // The info file holds one line each for the title, time, selection, user selection and user
  // count. Captions are not written.
  if (!WriteLines(folder + QStringLiteral("KorvaneCSV_Info.txt"),
                  {v[sReportTitle], v[sReportDateTime], selection, v[sUserSelection], v[sUserCount]}))
    return false;

  // These columns are always written. A selection other than all results adds the lesson and
  // best-score columns.
  std::vector<int> columns = {sStudentName,
                              sStudentUserName,
                              sStudentTrainingTime,
                              sStudentTrainingTimeSeconds,
                              sStudentScoreAllAttempts,
                              sStudentScoreAllAttemptsPercent,
                              sStudentAttemptsCount};
  if (!allResults)
    columns.insert(columns.end(),
                   {sStudentTotalLessons, sStudentCompletedLessons, sStudentCompletedLessonsPercent,
                    sStudentCompletedLessonCount, sStudentPassedLessons, sStudentPassedLessonsPercent,
                    sStudentPassedLessonCount, sStudentScoreBest, sStudentScoreBestCompletedPercent, sStudentAttempts});
  // Each caption follows its variable in the table of names.
  auto captionSlot = [](int aSlot) { return aSlot + 1; };
  // Builds one CSV row from either the caption slot or the value slot of each column. The captions
  // have no colon because AddColonToCaptions is never called for CSV.
  auto line = [&](const std::vector<int>& aSlots, bool aCaptions) {
    QStringList fields;
    for (const int slot : aSlots)
      fields << CSVField(v[size_t(aCaptions ? captionSlot(slot) : slot)]);
    return fields.join(u',');
  };
  // The header row is built before the first FillUserVariables call, which would blank captions
  // whose value is empty for a user.
  QStringList students{line(columns, true)};
  for (iReportUser* user : *aReportData.CloudUserList)
    if (user) {
      // Passing nullptr makes the user's selected result the node.
      filler.FillUserVariables(*user, nullptr);
      students << line(columns, false);
    }
  if (!WriteLines(folder + QStringLiteral("KorvaneCSV_Students.csv"), students))
    return false;

  // Result files are written only for an all-results selection with IncludeAllResults set.
  if (!aReportData.IncludeAllResults || !allResults)
    return true;
  const std::vector<int> resultColumns = {
      sResultDateTime, sResultLessonTitle,     sResultWorkbookTitle,     sResultActivity,
      sResultDuration, sResultDurationSeconds, sResultAnswerTime,        sResultAvgAnswerTimeSeconds,
      sResultScore,    sResultScorePercent,    sResultQuestionsAnswered, sResultCorrectAnswer};
  // The result captions are set only by FillReportVariables, so one header serves every user's
  // file.
  QStringList header;
  for (const int slot : resultColumns)
    header << CSVField(v[size_t(captionSlot(slot))]);
  bool ok = true;
  // Every non-null user gets a file that starts with the header, even when no result passes the
  // filter.
  for (iReportUser* user : *aReportData.CloudUserList) {
    if (!user)
      continue;
    QStringList lines{header.join(u',')};
    // Customized results are never included in CSV, because false is passed for them.
    if (const tResultSumBase* node = user->GetSelectedResult()) {
      kvAssert(dynamic_cast<const tResultList*>(node), QStringLiteral("tReportGenerator.GenerateCSVReport"));
      tFilteredResultList filtered;
      FilterNodeResults(*node, aReportData.ResultFilter, false, filtered);
      for (int i = 0; i < filtered.Count(); ++i) {
        filler.FillResultVariables(*filtered[i]);
        QStringList fields;
        for (const int slot : resultColumns) {
          // The slot already holds the title in quotes, and CSVField would double those quotes
          // into """Title""". The bare title with forced quoting gives "Title".
          if (slot == sResultLessonTitle) {
            // The bare title, quoted once.
            tResultTextValues texts;
            SetResultTextValues(*filtered[i], nullptr, texts);
            fields << CSVField(texts[tResultColumnID::cidTitle], true);
          } else
            fields << CSVField(v[size_t(slot)]);
        }
        lines << fields.join(u',');
      }
    }
    const QString name = OSMakeValidFileName(user->CloudUsername());
    // ok comes last, so each remaining user's file is still written after a failure. The result is
    // false if any write failed.
    ok = WriteLines(folder + OSFormat(QStringLiteral("KorvaneCSV_Results_%s.csv"), {name}), lines) && ok;
  }
  return ok;
}
