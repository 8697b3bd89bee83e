// The student rows and the statistics row of the students' results screen.
#include "screens/results/frUsersResults.h"

#include "controls/uCtrlPaint.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "users/uResults.h"
#include "users/uResultsTree.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr tAlphaColor cBlack = 0xFF000000;

// Builds a text field in one expression. aText defaults to empty for fields that UpdateFromResults
// or UpdateFromData fill in later.
tItemTextField TextField(int aColumn, double aSize, tAlphaColor aColor, tTextAlign aAlign, const QMarginsF& aMargins,
                         const QString& aText = {})
{
  tItemTextField field;
  field.Init(aColumn, aSize, aColor, aAlign, aMargins, aText);
  return field;
}

tItemProcentBar Bar(int aColumn, tAlphaColor aFrontColor)
{
  tItemProcentBar bar;
  bar.Init(aColumn, -1, aFrontColor, QMarginsF(15, 23, -15, -6));
  return bar;
}

// Returns nullptr when aOwner is null or is not a TListBox, so the constructor can hand the base a
// null parent and warn.
TListBox* AsListBox(QWidget* aOwner)
{
  return qobject_cast<TListBox*>(aOwner);
}

const QMarginsF cValueMargins(0, 4, 0, -18);

// The statistics of students none of whom has results: no value.
const QString cNoValue = QStringLiteral("\u2013");

}  // namespace

// ---------------------------------------------------------------------------------------------
// Student row

tUserListBoxItem::tUserListBoxItem(QWidget* aOwner, tCloudCacheUser* aCloudCacheUser, tListBoxColumns* aColumns)
    : tCustomListBoxItem(AsListBox(aOwner), aColumns), fCloudCacheUser(aCloudCacheUser)
{
  // A wrong owner only warns: the row is still built, but with no parent list.
  if (AsListBox(aOwner) == nullptr)
    kvWarnInternal(QStringLiteral("tListBoxItemModule.Create: aOwner not TListBox"));
  SetHeight(cRowHeight);
  const QString name = OSFormat(QStringLiteral("%s (%s)"), {aCloudCacheUser->FirstLastName(), aCloudCacheUser->CloudUsername()});
  fTextFields.push_back(TextField(0, 17, cBlack, tTextAlign::taLeading, {}, name));
  // Fixed layout. Field 0 is the name, fields 1 to 5 hold columns 1 to 5, field 6 is the grey
  // attempts line under column 5, and field 7 is column 6. That makes 8 fields and 4 bars, which
  // ConfigDetailColumns and UpdateFromResults depend on.
  for (int column = 1; column <= 5; ++column)
    fTextFields.push_back(TextField(column, column == 5 ? 13 : 12, cBlack, tTextAlign::taCenter, cValueMargins));
  fTextFields.push_back(TextField(5, 11, cAttemptedColor, tTextAlign::taCenter, QMarginsF(0, 18, 0, -4)));
  fTextFields.push_back(TextField(6, 12, cBlack, tTextAlign::taCenter, cValueMargins));
  fProcentBars.push_back(Bar(1, cBarColor));
  fProcentBars.push_back(Bar(2, cBarColor));
  fProcentBars.push_back(Bar(4, 0));
  fProcentBars.push_back(Bar(6, 0));
}

void tUserListBoxItem::SelectResultRootItem(const tMergedRootItem* aMergedRootItem)
{
  fCloudCacheUser->SelectResultRoot(aMergedRootItem);
  // The detail list of the previous selection does not apply to a new root, so the detail columns
  // are dropped before the values are reread.
  ConfigDetailColumns(nullptr);
  UpdateFromResults();
}

void tUserListBoxItem::ApplySelection(const tDetailedResultIDs* aAllDetailedItems)
{
  ConfigDetailColumns(aAllDetailedItems);
  UpdateFromResults();
}

void tUserListBoxItem::ApplyFilter(const tFilterSettings* aResultFilter)
{
  if (tOrganizedResults* tree = fCloudCacheUser->GetOrganizedResults(false))
    tree->ApplyFilter(aResultFilter);
  UpdateFromResults();
}

void tUserListBoxItem::UpdateFromResults()
{
  tUserTextFields texts;
  tUserProcentBars percents;
  fCloudCacheUser->GetSelectedResultValues(texts, percents);
  // Text indices 1 to 7 match field indices 1 to 7 one to one; field 0, the name, is never
  // overwritten.
  for (int i = 1; i <= 7; ++i)
    fTextFields[size_t(i)].Text = texts[tUserTextFieldIndex(i)];
  // A value stands above its bar; without a bar ("No results yet") it stands level with the name.
  static constexpr size_t cFieldOfBar[4] = {1, 2, 4, 7};
  // Bars sit in columns 1, 2, 4 and 6, so bar 3 maps to field 7, not field 6, because field 6 is
  // the attempts line. A negative bar value moves its text to zero margins.
  for (size_t i = 0; i < 4; ++i) {
    tItemProcentBar& bar = fProcentBars[i];
    bar.SetValue(percents[tUserProcentBarIndex(i)]);
    fTextFields[cFieldOfBar[i]].Margins = bar.Value() < 0 ? QMarginsF() : cValueMargins;
  }
  update();
}

void tUserListBoxItem::ConfigDetailColumns(const tDetailedResultIDs* aDetailedItems)
{
  fDetailedItems = aDetailedItems;
  // Truncating to the constructor's 8 fields and 4 bars removes the detail fields and bars
  // appended by an earlier call. Without this they would pile up on each selection.
  fTextFields.resize(8);
  fProcentBars.resize(4);
  if (aDetailedItems == nullptr || aDetailedItems->Count() == 0)
    return;
  // Only a leaf result list with a best result gets detail columns; a module, an activity or a
  // student with no attempt shows none.
  auto* leaf = dynamic_cast<tResultList*>(fCloudCacheUser->GetSelectedResult());
  tResultInfo* best = leaf != nullptr ? leaf->BestResult() : nullptr;
  if (best == nullptr)
    return;
  for (int i = 0; i < best->QuestionItemCount(); ++i) {
    // Each question of the best result goes into the column of its position in the shared ID list.
    // For example, k = 2 gives uclDetailResults + 2 for every student, so the columns line up. An
    // ID not in the list asserts and is skipped.
    const int k = aDetailedItems->IndexOfID(best->GetQuestionItem(i).ID);
    kvAssert(k >= 0, QStringLiteral("tListBoxItemLesson.ConfigFromResult"));
    if (k < 0)
      continue;
    const int column = int(tUserColumnID::uclDetailResults) + k;
    fTextFields.push_back(TextField(column, 12, cBlack, tTextAlign::taCenter, cValueMargins, best->ResultPercentStr(i)));
    tItemProcentBar bar = Bar(column, 0);
    bar.SetValue(best->ResultPercent(i));
    fProcentBars.push_back(bar);
  }
}

void tUserListBoxItem::mouseDoubleClickEvent(QMouseEvent* aEvent)
{
  // The base handler runs first, then the screen's callback if one is set.
  tCustomListBoxItem::mouseDoubleClickEvent(aEvent);
  if (OnDoubleClick)
    OnDoubleClick(this);
}

void tUserListBoxItem::mousePressEvent(QMouseEvent* aEvent)
{
  tCustomListBoxItem::mousePressEvent(aEvent);
  if (OnMouseDown)
    OnMouseDown(this, aEvent);
}

void tUserListBoxItem::mouseMoveEvent(QMouseEvent* aEvent)
{
  tCustomListBoxItem::mouseMoveEvent(aEvent);
  if (ListBox() != nullptr)
    ListBox()->SetCursorShape(Qt::ArrowCursor);
}

// ---------------------------------------------------------------------------------------------
// Statistics row

tUserStatisticsListBoxItem::tUserStatisticsListBoxItem(QWidget* aOwner, tListBoxColumns* aColumns, int aDeltaheight)
    : tCustomListBoxItem(aOwner, aColumns)
{
  fAllowHover = false;
  fBackgroundColor = cBackground;
  // Worked example: with a row height of 36 and aDeltaheight 10, the height is 46 and half is 23.
  // The upper margins' last value is 9 - 23 + 2 = -12, and the lower margins are top 21, bottom 9.
  const double height = aColumns->RowHeight() + aDeltaheight;
  SetHeight(height);
  const double half = std::trunc(height / 2);
  const QMarginsF upper(0, 0, 0, (aDeltaheight - 1) - half + 2);
  const QMarginsF lower(0, half - 2, 0, aDeltaheight - 1);
  // Two fields per column, mean then median, so column c uses indices 2*(c-1) and 2*(c-1)+1.
  for (int column = 1; column <= 6; ++column) {
    fTextFields.push_back(TextField(column, 11, cBlack, tTextAlign::taCenter, upper));
    fTextFields.push_back(TextField(column, 11, cBlack, tTextAlign::taCenter, lower));
  }
}

void tUserStatisticsListBoxItem::UpdateFromData(const tUsersStatistics& aUsersStatistics, bool aAnyResults)
{
  for (int column = 1; column <= 6; ++column) {
    const tUserColumnID id = tUserColumnID(column);
    const tUserColumnStatistics& entry = aUsersStatistics[id];
    QString mean;
    QString median;
    // With no results, a dash replaces both values rather than showing averages of nothing.
    if (!aAnyResults) {
      mean = median = cNoValue;
    } else if (id == tUserColumnID::uclTrainingTime) {
      mean = DurationToText(entry.Average);
      median = DurationToText(entry.Median);
    } else {
      // Counts are formatted with one decimal; only the best-score and all-attempts columns get a
      // percent sign.
      mean = OSFormat(QStringLiteral("%5.1f"), {double(entry.Average)});
      median = OSFormat(QStringLiteral("%5.1f"), {double(entry.Median)});
      if (id == tUserColumnID::uclScoreBest || id == tUserColumnID::uclScoreAll) {
        mean += u'%';
        median += u'%';
      }
    }
    fTextFields[size_t(2 * (column - 1))].Text = OSFormat(QStringLiteral("%s: %s"), {gProgStr.Lines(4588), mean});
    fTextFields[size_t(2 * (column - 1) + 1)].Text = OSFormat(QStringLiteral("%s: %s"), {gProgStr.Lines(4590), median});
  }
  update();
}

void tUserStatisticsListBoxItem::Paint(QPainter& aCanvas)
{
  tCustomListBoxItem::Paint(aCanvas);
  // The top line starts at the left edge of the rectangle returned by GetColumnRect(0, 1) and runs
  // to the row's right edge.
  const double left = Columns()->GetColumnRect(0, 1).left() + 0.5;
  aCanvas.setPen(QPen(ToQColor(cTopLine), 2));
  aCanvas.drawLine(QPointF(left, 0), QPointF(width() + 0.5, 0));
}
