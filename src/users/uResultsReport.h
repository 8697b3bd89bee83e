#pragma once
// The results report: the results of one user, or of the students of a teacher's selection, as
// an HTML page built from an editable template, or as a set of CSV files.
//
// The template "Default.html" lies in the data root's "ReportTemplates/" folder (copied there
// from the program folder when it is missing). It holds nine named sections of HTML (the
// foundation's section template format) with placeholders "[[Name]]" for 68 report variables,
// matched without regard to case. A section with an unpaired "[[" or "]]" makes the template
// unusable: that is reported once, clearly, and no report is produced.
//
// Every text that comes from a user, a course file or the online service (names, titles, class
// names) is escaped for HTML before it goes into a variable; the program's own markup in the
// variables (the no-wrap span, the breadcrumb separators) is never escaped. In the CSV files
// every field is quoted as RFC 4180 asks. All files are UTF-8 with a byte-order mark and CR LF
// line ends.
//
// The users the report reads are behind iReportUser (the user profile and the cached students
// implement it); the teacher's class selection comes from an installable provider.

#include "foundation/uEnum.h"
#include "users/uResultsView.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

// ---------------------------------------------------------------------------------------------
// What the report reads of a user

class iReportUser
{
public:
  virtual ~iReportUser() = default;
  virtual QString FirstLastName() const = 0;
  // The online user name (fCloudUsername).
  virtual QString CloudUsername() const = 0;
  // The node the user has selected in the results screens; null when none.
  virtual tResultSumBase* GetSelectedResult() = 0;
  // The user's organised results, built when missing (or always with aForceRebuild); may be null.
  virtual tOrganizedResults* GetOrganizedResults(bool aForceRebuild) = 0;
};

// The teacher's class selection: the selected class id (0 or above a class, -1 the students in
// no class, below -1 none) and its text (the class name, or the text for students in no
// class). The classes unit installs the provider; without one there is no class selection.
struct tReportClassSelection
{
  int SelectedClassID = -2;
  QString ClassText;
};
using tReportClassSelectionProvider = std::function<tReportClassSelection()>;
void SetReportClassSelectionProvider(tReportClassSelectionProvider aProvider);
tReportClassSelection GetReportClassSelection();

struct tResultReportData
{
  // The students to report (teacher view), or none.
  std::optional<std::vector<iReportUser*>> CloudUserList;
  // The one user to report, or none.
  iReportUser* SingleUser = nullptr;
  // The teacher's merged result tree with its selection, or none.
  const tMergedOrganizedStructure* MergedStructure = nullptr;
  tFilterSettings ResultFilter;
  // List every single result under each student.
  bool IncludeAllResults = false;

  // The selected root of the merged structure is the all-results root (a merged structure is
  // required).
  bool IsAllResults() const;
};

// ---------------------------------------------------------------------------------------------
// Template

enum class tReportSectionID : uint8_t {
  rpsReportHeader,
  rpsReportFooter,
  rpsUserAllResultsHeader,
  rpsUserAllResultsFooter,
  rpsAllResultsHeader,
  rpsAllResultsBody,
  rpsAllResultsFooter,
  rpsUserWorkbookHeader,
  rpsUserWorkbookFooter
};
KV_ENUM_LAST(tReportSectionID, rpsUserWorkbookFooter)

// The section names in the template.
extern const tEnumArray<tReportSectionID, const char*> cReportSectionNames;

// The first 64 report variables; slots 64..67 (ResultCorrectAnswer, its caption, ResultScore,
// its caption) exist only by their names and values.
enum class tReportVariableID : uint8_t {
  rpvReportTitle,
  rpvReportSubTitle,
  rpvReportDateTime,
  rpvReportDateTimeCaption,
  rpvResultSelection,
  rpvResultSelectionCaption,
  rpvUserSelection,
  rpvUserSelectionCaption,
  rpvUserCount,
  rpvUserCountCaption,
  rpvStudentName,
  rpvStudentNameCaption,
  rpvStudentUserName,
  rpvStudentUserNameCaption,
  rpvStudentTotalLessons,
  rpvStudentTotalLessonsCaption,
  rpvStudentCompletedLessonsPercent,
  rpvStudentCompletedLessonsPercentCaption,
  rpvStudentCompletedLessonCount,
  rpvStudentCompletedLessonCountCaption,
  rpvStudentPassedLessonsPercent,
  rpvStudentPassedLessonsPercentCaption,
  rpvStudentPassedLessonCount,
  rpvStudentPassedLessonCountCaption,
  rpvStudentTrainingTimeSeconds,
  rpvStudentTrainingTimeSecondsCaption,
  rpvStudentScoreBestCompletedPercent,
  rpvStudentScoreBestCompletedPercentCaption,
  rpvStudentAttemptsCount,
  rpvStudentAttemptsCountCaption,
  rpvStudentScoreAllAttemptsPercent,
  rpvStudentScoreAllAttemptsPercentCaption,
  rpvStudentCompletedLessons,
  rpvStudentCompletedLessonsCaption,
  rpvStudentPassedLessons,
  rpvStudentPassedLessonsCaption,
  rpvStudentTrainingTime,
  rpvStudentTrainingTimeCaption,
  rpvStudentScoreBest,
  rpvStudentScoreBestCaption,
  rpvStudentAttempts,
  rpvStudentAttemptsCaption,
  rpvStudentScoreAllAttempts,
  rpvStudentScoreAllAttemptsCaption,
  rpvResultDateTime,
  rpvResultDateTimeCaption,
  rpvResultLessonTitle,
  rpvResultLessonTitleCaption,
  rpvResultWorkbookTitle,
  rpvResultWorkbookTitleCaption,
  rpvResultActivity,
  rpvResultActivityCaption,
  rpvResultDuration,
  rpvResultDurationCaption,
  rpvResultDurationSeconds,
  rpvResultDurationSecondsCaption,
  rpvResultAnswerTime,
  rpvResultAnswerTimeCaption,
  rpvResultAvgAnswerTimeSeconds,
  rpvResultAnswerTimeSecondsCaption,
  rpvResultScorePercent,
  rpvResultScorePercentCaption,
  rpvResultQuestionsAnswered,
  rpvResultQuestionsAnsweredCaption
};
KV_ENUM_LAST(tReportVariableID, rpvResultQuestionsAnsweredCaption)

inline constexpr int cReportVariableCount = 68;
extern const std::array<const char*, cReportVariableCount> cReportVariableNames;
using tReportVariableValues = std::array<QString, cReportVariableCount>;

// A template file is a page of HTML; anything larger is refused before it is read.
inline constexpr int64_t cReportTemplateMaxBytes = 1024 * 1024;

struct tSectionVar
{
  int32_t VarID = 0;
  // The position in the section text after every placeholder was removed.
  int32_t VarIndex = 0;
};

class tReportSection
{
public:
  // Trims the text, takes the placeholders out and remembers where they stood. A placeholder
  // whose name is no variable is reported and dropped. False (with aError set) when the text
  // holds an unpaired "[[" or "]]"; the placeholders before it are kept.
  bool ParseSection(const QString& aSectionString, QString& aError);
  // The section text with each variable's value inserted where its placeholder stood.
  QString GetFilledSection(const tReportVariableValues& aReportVariables) const;

  const QString& SectionHTML() const { return fSectionHTML; }
  const std::vector<tSectionVar>& SectionVars() const { return fSectionVars; }

private:
  QString fSectionHTML;
  std::vector<tSectionVar> fSectionVars;
};

class tReportTemplate
{
public:
  // False when the file cannot be read, is larger than cReportTemplateMaxBytes, or a section
  // holds an unpaired marker; Error() says why. Missing sections are reported and stay empty.
  bool LoadFromFile(const QString& aTemplateFilename);
  bool LoadFromBytes(const QByteArray& aBytes, const QString& aSourceName);
  QString GetFilledSection(tReportSectionID aReportSectionID, const tReportVariableValues& aReportVariables) const;

  const QString& Error() const { return fError; }
  const QString& MissingSections() const { return fMissingSections; }
  const tReportSection& Section(tReportSectionID aID) const { return fSections[aID]; }

private:
  tEnumArray<tReportSectionID, tReportSection> fSections;
  QString fError;
  QString fMissingSections;
};

// ---------------------------------------------------------------------------------------------
// Generator

class tReportGenerator
{
public:
  // Loads "Default.html" from the data root's report-templates folder; a template that cannot
  // be used is reported here and again at every request for a report.
  tReportGenerator();
  ~tReportGenerator();
  tReportGenerator(const tReportGenerator&) = delete;
  tReportGenerator& operator=(const tReportGenerator&) = delete;

  bool TemplateIsUsable() const { return fTemplateUsable; }
  const tReportTemplate& ReportTemplate() const { return *fReportTemplate; }

  // Writes "KorvaneReport.html" into the program's private temporary folder and opens it with
  // the desktop's handler. False (nothing written or opened) when the template is unusable or
  // the file cannot be written.
  bool GenerateShowHTMLReport(const tResultReportData& aReportData);
  // Writes "KorvaneCSV_Info.txt", "KorvaneCSV_Students.csv" and, with all results listed, one
  // "KorvaneCSV_Results_<online user name>.csv" per student into aDestFolder (created with every
  // missing folder above it). False when a file cannot be written.
  bool GenerateCSVReport(const QString& aDestFolder, const tResultReportData& aReportData);
  // The report's lines (without line ends).
  QStringList GenerateHTMLReport(const tResultReportData& aReportData);

  // The file name of the HTML report in the program's temporary folder.
  static QString HTMLReportFileName();
  // RFC 4180: a field holding a comma, a double quote, CR or LF is put in double quotes, with
  // each double quote doubled; aAlways quotes every field.
  static QString CSVField(const QString& aValue, bool aAlways = false);

private:
  bool WriteCSVReport(const QString& aDestFolder, const tResultReportData& aReportData);

  std::unique_ptr<tReportTemplate> fReportTemplate;
  bool fTemplateUsable = false;
};
