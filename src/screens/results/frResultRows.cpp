// The rows of the results browser.
#include "screens/results/frResultRows.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "users/uResults.h"
#include "users/uResultsView.h"

namespace frResults {

namespace {

// Fully opaque white, used for titles and for the values of completed results.
constexpr tAlphaColor cWhite = 0xFFFFFFFF;

// A score's bar stands 10 clear of the dividers either side of its column, in the lower part of
// the row; its percentage is centred above it over the same width (a cell's text already starts
// 6 into its column).
constexpr QMarginsF cScoreBarMargins(10, 16, -10, -6);
// The percentage's own margins; ScoreField always uses them, so the score entry of the layout
// table in ConfigFromResult repeats them only for reference.
constexpr QMarginsF cScoreTextMargins(4, 0, -10, -12);
// ScoreField always uses this size, so the 11 in the layout table's score entry is not what sets
// the score text's size.
constexpr double cScoreTextSize = 11;

// A result column's index is its enum value; the detail columns follow cidDetailed at offsets 0,
// 1, 2 and so on.
int Col(tResultColumnID aColumn)
{
  return int(aColumn);
}

// Builds a field through Init so that callers can push it, or adjust its styles and span, in one
// expression.
tItemTextField TextField(int aColumn, double aSize, tAlphaColor aColor, tTextAlign aAlign, const QMarginsF& aMargins,
                         const QString& aText)
{
  tItemTextField field;
  field.Init(aColumn, aSize, aColor, aAlign, aMargins, aText);
  return field;
}

// A percentage over its bar, in bold: at 11 the thin strokes of "0 %" in the proportional font show
// grey on the result rows' background (about 4.2 : 1). That font's bold figures, signs and
// brackets are as wide as its regular ones, so the columns keep their widths.
tItemTextField ScoreField(int aColumn, tAlphaColor aColor, const QString& aText)
{
  // Centred over its column with the score margins, so the text sits above the bar drawn with
  // cScoreBarMargins in the same column.
  tItemTextField field = TextField(aColumn, cScoreTextSize, aColor, tTextAlign::taCenter, cScoreTextMargins, aText);
  field.FontStyles.Include(tFontStyle::fsBold);
  return field;
}

// Rows pass a percentage here; a value of -1 (set through SetValue) is what they use when there is
// no score to show.
tItemProcentBar Bar(int aColumn, int aValue, tAlphaColor aFrontColor, const QMarginsF& aMargins)
{
  tItemProcentBar bar;
  bar.Init(aColumn, aValue, aFrontColor, aMargins);
  return bar;
}

// Yields nullptr when aOwner is null or is not a TListBox; the module row constructor warns in
// that case.
TListBox* AsListBox(QWidget* aOwner)
{
  return qobject_cast<TListBox*>(aOwner);
}

}  // namespace

// Only master and course IDs keep their plain titles; every other ID type, activities included,
// goes through AccidentalSignsForDisplay.
QString DisplayTitle(const tResultSumBase& aNode)
{
  switch (aNode.GetIDtype()) {
    case tResultGroupIDtype::rgiMaster:
    case tResultGroupIDtype::rgiCourseID: return aNode.Title();
    default: return AccidentalSignsForDisplay(aNode.Title());
  }
}

// ---------------------------------------------------------------------------------------------
// Module rows

tListBoxItemModule::tListBoxItemModule(QWidget* aOwner, tResultSumBase* aModule, tListBoxColumns* aColumns,
                                       bool aTitleOnly, bool aAllowScore)
    : tCustomExpandListBoxItem(AsListBox(aOwner), aColumns), fResultSumList(aModule)
{
  // The base has already been built with a null list box, so in this case the row has no parent;
  // the warning is the only other effect.
  if (AsListBox(aOwner) == nullptr)
    kvWarnInternal(QStringLiteral("tListBoxItemModule.Create: aOwner not TListBox"));
  // Module rows are 40 high, the same row height the frame gives fModuleColumns.
  SetHeight(40);
  fBackgroundColor = cBackground;
  fDividerLineColumnLeft = 1;
  // A disabled row ignores clicks, because DoListBoxClick returns at once for rows that are not
  // enabled; the score rules below still use aAllowScore.
  setEnabled(aAllowScore);
  // Only module groups open in place to show their lessons. Every other group is entered through
  // navigation instead.
  fExpandValue = aModule->GetIDtype() == tResultGroupIDtype::rgiModule ? tExpandValue::evaCollapsed
                                                                         : tExpandValue::evaNone;
  // Captions sit in the upper part of the 40-pixel row, leaving the lower part for the bars and
  // the time value.
  const QMarginsF top(0, 4, 0, -20);
  // The title is always fTextFields[0], in column 1.
  fTextFields.push_back(TextField(1, 17, cWhite, tTextAlign::taLeading, {}, DisplayTitle(*aModule)));
  // Title-only rows (statistics groups in the overview) end here, with no captions, bars or time.
  if (aTitleOnly)
    return;
  // The order fixes the indices used below: 1 is the completed-lessons caption in column 2, 2 is
  // the score caption in column 4, and 3 and 4 are the training time's caption and value, both in
  // column 3, with 4 lower down.
  fTextFields.push_back(TextField(2, 12, cCaptionColor, tTextAlign::taCenter, top, {}));
  fTextFields.push_back(TextField(4, 12, cCaptionColor, tTextAlign::taCenter, top, {}));
  fTextFields.push_back(TextField(3, 12, cCaptionColor, tTextAlign::taCenter, top, {}));
  fTextFields.push_back(TextField(3, 12, cWhite, tTextAlign::taCenter, QMarginsF(0, 20, 0, -4), {}));
  const QMarginsF barMargins(15, 25, -15, -9);
  // Bar 0 shows lessons completed in column 2 and bar 1 shows the score in column 4. Both start at
  // 0 and are set below.
  fProcentBars.push_back(Bar(2, 0, cProgressColor, barMargins));
  fProcentBars.push_back(Bar(4, 0, 0, barMargins));

  fTextFields[1].Text = aModule->LessonsCompletedPercentStr(true, true);
  fProcentBars[0].SetValue(aModule->LessonsCompletedPercent());
  // True when the group has neither attempts nor answered questions.
  const bool nothing = aModule->SumAttemptsAll() == 0 && aModule->SumQuestionsAnswered() == 0;
  // Training time is shown only for groups that have activity and are not statistics groups.
  if (!nothing && aModule->ContentType() != tResultContentType::rctStatistics) {
    fTextFields[3].Text = gProgStr.Lines(4547);
    fTextFields[4].Text = DurationToText(aModule->SumDuration());
  }
  if (aModule->SumQuestionsAnswered() == 0) {
    fProcentBars[1].SetValue(-1);
    fTextFields[2].Text = aModule->SumAttemptsAll() == 0 ? gProgStr.Lines(4548) : QString();
  } else if (aAllowScore) {
    int percent = 0;
    // GetScoreValues returns the caption and sets percent for the bar.
    fTextFields[2].Text = aModule->GetScoreValues(percent);
    fProcentBars[1].SetValue(percent);
  } else {
    fProcentBars[1].SetValue(-1);
  }
}

// ---------------------------------------------------------------------------------------------
// Lesson, result and attempt rows

tListBoxItemLesson::tListBoxItemLesson(QWidget* aOwner, tListBoxColumns* aColumns)
    : tCustomExpandListBoxItem(aOwner, aColumns)
{
  // Lesson, result and attempt rows are 28 high, the row height given to fResultColumns.
  SetHeight(28);
  fDividerLineColumnLeft = 1;
}

tListBoxItemLesson* tListBoxItemLesson::Create(QWidget* aOwner, tResultSumBase* aModule,
                                               const tDetailedResultIDs* aDetailedResultIDs, tListBoxColumns* aColumns)
{
  // When the node is not a tResultList, the assertion fires and the row is returned bare, with no
  // title, symbols or bars.
  auto* list = dynamic_cast<tResultList*>(aModule);
  kvAssert(list != nullptr, QStringLiteral("tListBoxItemLesson.Create"));
  auto* row = new tListBoxItemLesson(aOwner, aColumns);
  row->fBackgroundColor = cLessonBackground;
  row->fDetailedResultIDs = aDetailedResultIDs;
  row->fResultList = list;
  row->fResultType = tResultType::retLesson;
  if (list == nullptr)
    return row;
  row->fPassStatus = list->PassStatus();
  // A lesson opens only when it has results of its own, which ExpandLesson then lists as attempt
  // rows.
  row->fExpandValue = list->GetIDtype() == tResultGroupIDtype::rgiLesson && list->ResultList().Count() > 0
                          ? tExpandValue::evaCollapsed
                          : tExpandValue::evaNone;
  // The best result may be nullptr. ConfigFromResult then makes only a title field that spans the
  // row.
  row->ConfigFromResult(list->BestResult());
  // Index 0 is always the title field that ConfigFromResult makes. It is overwritten with the
  // node's title, shown with accidental signs.
  row->fTextFields[0].Text = DisplayTitle(*list);
  return row;
}

tListBoxItemLesson* tListBoxItemLesson::CreateFromResult(QWidget* aOwner, tResultInfo* aResult,
                                                         const tDetailedResultIDs* aDetailedResultIDs,
                                                         tListBoxColumns* aColumns, tResultType aResultType)
{
  auto* row = new tListBoxItemLesson(aOwner, aColumns);
  row->fBackgroundColor = cResultBackground;
  row->fDetailedResultIDs = aDetailedResultIDs;
  row->fResultType = aResultType;
  row->fResult = aResult;
  // A null result leaves pasNotSet, so ConfigFromResult draws no pass mark.
  row->fPassStatus = aResult != nullptr ? aResult->PassStatus() : tPassStatus::pasNotSet;
  row->ConfigFromResult(aResult);
  // Attempt rows show no title, and their left divider starts at column 3 instead of 1.
  if (aResultType == tResultType::retAttempt || aResultType == tResultType::retBestAttempt) {
    row->fTextFields[0].Text.clear();
    row->fDividerLineColumnLeft = 3;
  }
  return row;
}

tListBoxItemLesson* tListBoxItemLesson::CreateHiddenResultsItem(QWidget* aOwner, tResultListAll* aAllResultsList,
                                                                tListBoxColumns* aColumns)
{
  auto* row = new tListBoxItemLesson(aOwner, aColumns);
  row->fBackgroundColor = cLessonBackground;
  row->fResultList = aAllResultsList;
  row->fResultType = tResultType::retLesson;
  // Each step is null-safe: a missing list or missing customised results gives 0 attempts and a
  // duration of 0.
  const tResultList* hidden = aAllResultsList != nullptr ? aAllResultsList->CustomizedResults() : nullptr;
  const int attempts = hidden != nullptr ? hidden->SumAttemptsAll() : 0;
  const double duration = hidden != nullptr ? hidden->SumDuration() : 0;
  tItemTextField title =
      TextField(1, 14, cWhite, tTextAlign::taLeading, QMarginsF(-10, 0, 0, 0), OSFormat(gProgStr.Lines(4525), {attempts}));
  title.FontStyles.Include(tFontStyle::fsItalic);
  title.ColumnSpan = 7;
  row->fTextFields.push_back(title);
  // The hidden results' total duration goes in its own column.
  row->fTextFields.push_back(
      TextField(Col(tResultColumnID::cidDuration), 12, cWhite, tTextAlign::taLeading, {}, DurationToText(duration)));
  return row;
}

void tListBoxItemLesson::ConfigFromResult(tResultInfo* aResult)
{
  // The mark is added only for a set pass status. Accepted and passed show the correct symbol at
  // 1.2 scale; any other set status shows the wrong symbol at 1.0.
  if (fPassStatus != tPassStatus::pasNotSet) {
    const bool good = fPassStatus == tPassStatus::pasAccepted || fPassStatus == tPassStatus::pasPassed;
    tItemVectorSymbol mark;
    const tVectorSymbolID symbol = good ? tVectorSymbolID::vsCorrect : tVectorSymbolID::vsWrong;
    const double scale = good ? 1.2 : 1.0;
    // Lesson marks stand at the left of column 0, result marks are centred in column 0, and
    // attempt marks stand right-aligned in the attempts column.
    switch (fResultType) {
      case tResultType::retLesson: mark.Init(0, symbol, scale, Qt::AlignLeft, QPointF(10, 6)); break;
      case tResultType::retResult: mark.Init(0, symbol, scale, Qt::AlignCenter, QPointF(0, 6)); break;
      case tResultType::retAttempt:
      case tResultType::retBestAttempt:
        mark.Init(Col(tResultColumnID::cidAttempts), symbol, scale, Qt::AlignRight, QPointF(-20, 6));
        break;
    }
    fVectorSymbols.push_back(mark);
    // The best attempt also gets a small thumbs-up at the left of the attempts column.
    if (fResultType == tResultType::retBestAttempt) {
      tItemVectorSymbol thumb;
      thumb.Init(Col(tResultColumnID::cidAttempts), tVectorSymbolID::vsThumpsUpWflag, 0.7, Qt::AlignLeft,
                 QPointF(10, 4));
      fVectorSymbols.push_back(thumb);
    }
  }
  // Only the text fields and bars are rebuilt here; fVectorSymbols is left as it is.
  fTextFields.clear();
  fProcentBars.clear();
  // The title field always comes first, so callers can rely on index 0.
  fTextFields.push_back(TextField(Col(tResultColumnID::cidTitle), 14, cWhite, tTextAlign::taLeading, {}, {}));
  if (aResult == nullptr) {
    // A lesson without results shows nothing in the other columns: its title may use the row.
    fTextFields.back().ColumnSpan = tItemTextField::cToRowEnd;
    return;
  }
  // Detail scores are shown only when the row has a non-empty set of detail IDs; otherwise the
  // loop at the end runs zero times.
  const int details =
      fDetailedResultIDs != nullptr && fDetailedResultIDs->Count() > 0 ? aResult->QuestionItemCount() : 0;
  tResultCalcValues values;
  // fResultList is null for rows made by CreateFromResult and set for lesson rows made by Create.
  values.SetValues(*aResult, fResultList);
  // Incomplete results get grey text and a grey bar. Completed results get white text and bar
  // colour 0, the colour the module rows' score bar also uses.
  const tAlphaColor textColor = values.fIsCompleted ? cWhite : cIncompleteText;
  const tAlphaColor barColor = values.fIsCompleted ? 0 : cIncompleteBar;
  // The first bar is always the overall score, in the score column.
  fProcentBars.push_back(Bar(Col(tResultColumnID::cidScore), aResult->ResultPercent(-1), barColor, cScoreBarMargins));
  struct tFieldLayout
  {
    tResultColumnID Column;
    double Size;
    bool White;
    tTextAlign Align;
    QMarginsF Margins;
  };
  // Title first, so fTextFields[0] is again the title after the rebuild. The Size given for the
  // score is not used, because ScoreField sets its own.
  const tFieldLayout layouts[] = {
      {tResultColumnID::cidTitle, 14, true, tTextAlign::taLeading, {}},
      {tResultColumnID::cidDate, 12, false, tTextAlign::taLeading, {}},
      {tResultColumnID::cidTime, 12, false, tTextAlign::taLeading, {}},
      {tResultColumnID::cidScore, 11, false, tTextAlign::taCenter, cScoreTextMargins},
      {tResultColumnID::cidCourse, 12, false, tTextAlign::taLeading, {}},
      {tResultColumnID::cidActivity, 12, false, tTextAlign::taLeading, {}},
      {tResultColumnID::cidAttempts, 12, false, tTextAlign::taCenter, {}},
      {tResultColumnID::cidDuration, 12, false, tTextAlign::taLeading, {}},
      {tResultColumnID::cidAvgAnswDuration, 12, false, tTextAlign::taLeading, {}},
  };
  // This also drops the title field added above. The loop adds it again first, with its text.
  fTextFields.clear();
  for (const tFieldLayout& field : layouts) {
    // A lesson's title is often its automatic title, made of note and chord names.
    QString text = values.GetTextValue(field.Column);
    if (field.Column == tResultColumnID::cidTitle)
      text = AccidentalSignsForDisplay(text);
    const tAlphaColor color = field.White ? cWhite : textColor;
    fTextFields.push_back(field.Column == tResultColumnID::cidScore
                              ? ScoreField(Col(field.Column), color, text)
                              : TextField(Col(field.Column), field.Size, color, field.Align, field.Margins, text));
  }
  // Each question item of the result gets a bar and a percentage in the detail column whose index
  // matches its ID.
  for (int i = 0; i < details; ++i) {
    // IndexOfID gives the item's offset among the detail columns. An ID that is not there fails
    // the assertion and is skipped.
    const int k = fDetailedResultIDs->IndexOfID(aResult->GetQuestionItem(i).ID);
    kvAssert(k >= 0, QStringLiteral("tListBoxItemLesson.ConfigFromResult"));
    if (k < 0)
      continue;
    const int column = Col(tResultColumnID::cidDetailed) + k;
    fProcentBars.push_back(Bar(column, aResult->ResultPercent(i), barColor, cScoreBarMargins));
    fTextFields.push_back(ScoreField(column, textColor, aResult->ResultPercentStr(i)));
  }
}

}  // namespace frResults
