// The column header row.
#include "controls/uCustomListBoxItems.h"

#include "controls/uCtrlPaint.h"
#include "controls/uCtrlGuarded_Internal.h"
#include "foundation/uOSDialogs.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

namespace {
// All header titles are created and measured at this point size: by the constructor,
// SetDetailFields, SetDetailItems and TitleWidth.
constexpr double cTitleFontSize = 12;
}  // namespace

tColumnHeaderListBoxItem::tColumnHeaderListBoxItem(QWidget* aOwner, tListBoxColumns* aColumns,
                                                   const QStringList& aDetailedItems, double aDeltaheight)
    : tCustomListBoxItem(aOwner, aColumns)
{
  // The header is aDeltaheight taller than a data row. The same amount becomes each title's bottom
  // margin, which keeps the titles at data-row height.
  SetHeight(fColumns->RowHeight() + aDeltaheight);
  fBackgroundColor = 0xFF484848;
  fAllowHover = false;
  fDragColumn = -1;
  fDetailColumnCount = int(aDetailedItems.size());
  // With detail items, the last column is only a template: its own title is skipped and detail
  // fields take its place. For example, 5 columns with 3 details give titles for columns 0..3,
  // then detail fields 4, 5 and 6.
  const int fixed = fDetailColumnCount > 0 ? fColumns->Count() - 1 : fColumns->Count();
  for (int i = 0; i < fixed; ++i) {
    tItemTextField field;
    field.Init(i, cTitleFontSize, 0xFFFFFFFF, tTextAlign::taLeading, QMarginsF(0, 0, 0, aDeltaheight),
               fColumns->GetColumnTitle(i));
    fTextFields.push_back(field);
  }
  if (fDetailColumnCount > 0)
    SetDetailFields(aDetailedItems, aDeltaheight);
  fMaximumWidth = fColumns->GetMaximumWidth(fDetailColumnCount);
  // The header's widget carries its column help topics for the help hints.
  EnsureWidget();
}

void tColumnHeaderListBoxItem::SetDetailFields(const QStringList& aDetailedItems, double aDeltaheight)
{
  // Detail fields begin at the last column's index and run past the column count. The resize drops
  // any older, longer tail of detail fields.
  const int first = fColumns->Count() - 1;
  fTextFields.resize(size_t(std::max(0, first + int(aDetailedItems.size()))));
  for (int i = 0; i < int(aDetailedItems.size()); ++i)
    fTextFields[size_t(first + i)].Init(first + i, cTitleFontSize, 0xFFFFFFFF, tTextAlign::taLeading,
                                        QMarginsF(0, 0, 0, aDeltaheight), aDetailedItems[i]);
}

void tColumnHeaderListBoxItem::SetDetailItems(const QStringList& aDetailedItems)
{
  // The extra height is recovered from the current height, so new fields get the same bottom
  // margin as those made in the constructor.
  const double extra = Height() - fColumns->RowHeight();
  fDetailColumnCount = int(aDetailedItems.size());
  // Without detail items the template column keeps a title field of its own.
  if (fDetailColumnCount == 0 && fColumns->Count() > 0) {
    fTextFields.resize(size_t(fColumns->Count()));
    fTextFields.back().Init(fColumns->Count() - 1, cTitleFontSize, 0xFFFFFFFF, tTextAlign::taLeading,
                            QMarginsF(0, 0, 0, extra), fColumns->GetColumnTitle(fColumns->Count() - 1));
  } else {
    SetDetailFields(aDetailedItems, extra);
  }
  fMaximumWidth = fColumns->GetMaximumWidth(fDetailColumnCount);
  update();
}

tHelpTopicDataArray tColumnHeaderListBoxItem::GetHelpTopics()
{
  return fColumns->GetColumnHelpTopics();
}

void tColumnHeaderListBoxItem::Paint(QPainter& aCanvas)
{
  tCustomListBoxItem::Paint(aCanvas);
  const double h = height();
  aCanvas.save();
  aCanvas.setPen(QPen(ToQColor(fColumns->RowSeperatorColor()), 1));
  // 1. dividers of the resizable columns
  for (int i = std::max(0, fColumns->LeadingLockedColumnCount()); i <= fColumns->Count() - 2; ++i)
    if (fColumns->GetColumnVisible(i)) {
      const double x = fColumns->GetColumnRect(i, 1).right() - 0.5;
      aCanvas.drawLine(QPointF(x, 0), QPointF(x, h - 2));
    }
  // 2. detail dividers
  if (fColumns->Count() > 0 && fColumns->GetColumnVisible(fColumns->Count() - 1)) {
    const tColumnItem& last = fColumns->GetItem(fColumns->Count() - 1);
    for (int i = 0; i < fDetailColumnCount; ++i) {
      // Detail dividers are evenly spaced by the last column's width, from its right edge outward.
      // With RightEdge 400 and Width 80, lines fall at 399.5, 479.5 and 559.5.
      const double x = last.RightEdge - 0.5 + double(i) * last.Width;
      aCanvas.drawLine(QPointF(x, 0), QPointF(x, h - 2));
    }
  }
  // 3. sort arrow
  const int sortColumn = fColumns->SortingColumnID();
  // The arrow is drawn only for a sort column in range, right aligned 4 px inside that column: up
  // when reversed, down otherwise.
  if (sortColumn >= 0 && sortColumn < fColumns->Count()) {
    QRectF r = fColumns->GetColumnRect(sortColumn, 1);
    r.setBottom(h);
    r.setRight(r.right() - 4);
    aCanvas.setFont(KitFont(10, false, aCanvas.device()));
    aCanvas.setPen(ToQColor(0xFFEEEEEE));
    aCanvas.drawText(r, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     fColumns->SortingReversed() ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
  }
  aCanvas.restore();
}

void tColumnHeaderListBoxItem::UpdateListBoxMaxWidth(TListBox* aListBox,
                                                     const std::vector<tListBoxColumns*>& aColumnSets)
{
  // m ends up as the widest of the given column sets (counted without detail columns) and of every
  // header row in the box (counted with its own details). Every one of them is told the box width.
  int m = 0;
  const double boxWidth = aListBox->width();
  for (tListBoxColumns* set : aColumnSets) {
    m = std::max(m, set->GetMaximumWidth(0));
    set->SetListBoxWidth(boxWidth);
  }
  for (int i = 0; i < aListBox->Count(); ++i)
    if (auto* header = qobject_cast<tColumnHeaderListBoxItem*>(aListBox->ListItems(i))) {
      header->Columns()->SetListBoxWidth(boxWidth);
      m = std::max(m, header->MaximumWidth());
    }
  aListBox->SetTag(m);
  // A box of 600 with m 750 gets item width 750. A box of 800 gets 0.
  aListBox->SetItemWidth(boxWidth > m ? 0 : m);
}

int tColumnHeaderListBoxItem::TitleWidth(const QString& aTitle, const QPaintDevice* aDevice)
{
  // The header writes its titles in the kit's 12 pt font, 6 px into their columns; 8 px more keep
  // a title clear of the next column's divider.
  constexpr int cTitlePadding = 6 + 8;
  // The advance is rounded up before the padding is added. For example, a 53.2 px title needs 54 +
  // 14 = 68.
  return int(std::ceil(QFontMetricsF(KitFont(cTitleFontSize, false, aDevice)).horizontalAdvance(aTitle))) +
         cTitlePadding;
}

void tColumnHeaderListBoxItem::WidenColumnsToTitles(tListBoxColumns& aColumns, int aFirst, int aLast,
                                                    const QPaintDevice* aDevice)
{
  // Columns only grow here, never shrink. aFirst is clamped to 0 and the loop stops at the last
  // column.
  for (int i = std::max(0, aFirst); i <= aLast && i < aColumns.Count(); ++i)
    if (const int width = TitleWidth(aColumns.GetColumnTitle(i), aDevice); width > aColumns.GetItem(i).Width)
      aColumns.SetColumnWidth(i, width);
}

std::vector<int> tColumnHeaderListBoxItem::ColumnTextWidths(const std::vector<const tCustomListBoxItem*>& aRows,
                                                            int aColumnCount, const QPaintDevice* aDevice)
{
  // A cell's text starts 6 into its column, moved by its margins; 8 more keep it clear of the next.
  constexpr double cCellPadding = 6 + 8;
  // Rows repeat their fonts and many of their texts: each font is made once, each text measured
  // once in it.
  struct tMeasure
  {
    QFontMetricsF Metrics;
    QHash<QString, double> Widths;
  };
  std::map<int, tMeasure> measures;
  std::vector<double> widest(size_t(std::max(aColumnCount, 0)), 0.0);
  for (const tCustomListBoxItem* row : aRows)
    for (const tItemTextField& field : row->fTextFields) {
      // Fields spanning several columns, empty texts and fields outside the column range do not
      // count toward any column's width.
      if (field.ColumnSpan != 1 || field.Text.isEmpty() || field.Column < 0 || field.Column >= aColumnCount)
        continue;
      const bool bold = field.FontStyles.Contains(tFontStyle::fsBold);
      const bool italic = field.FontStyles.Contains(tFontStyle::fsItalic);
      // The key is the size in quarter points, times 4, plus the bold and italic bits. For
      // example, 12 pt bold gives 48*4+2 = 194. Sizes that round to the same quarter point share
      // one metrics object.
      const int key = int(std::lround(field.FontSize * 4)) * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
      auto found = measures.find(key);
      if (found == measures.end()) {
        QFont font = KitFont(field.FontSize, bold, aDevice);
        font.setItalic(italic);
        found = measures.emplace(key, tMeasure{QFontMetricsF(font), {}}).first;
      }
      auto width = found->second.Widths.constFind(field.Text);
      if (width == found->second.Widths.constEnd())
        width = found->second.Widths.insert(field.Text, found->second.Metrics.horizontalAdvance(field.Text));
      double& column = widest[size_t(field.Column)];
      // A field's need is its text width plus 14 plus its left margin minus its right margin. Each
      // column keeps the largest need of any row.
      column = std::max(column, *width + cCellPadding + field.Margins.left() - field.Margins.right());
    }
  std::vector<int> widths;
  widths.reserve(widest.size());
  for (const double width : widest)
    widths.push_back(int(std::ceil(width)));
  return widths;
}

void tColumnHeaderListBoxItem::WidenColumnsToTexts(tListBoxColumns& aColumns,
                                                   const std::vector<const tCustomListBoxItem*>& aRows,
                                                   const std::vector<int>& aColumnIDs, double aTotalWidth,
                                                   const QPaintDevice* aDevice)
{
  double used = 0;
  for (int i = 0; i < aColumns.Count(); ++i)
    if (aColumns.GetColumnVisible(i))
      used += aColumns.GetItem(i).Width;
  // Room is the total width left over after the visible columns, rounded down. With no room,
  // nothing is measured.
  double room = std::floor(aTotalWidth - used);
  if (room <= 0)
    return;
  const std::vector<int> needs = ColumnTextWidths(aRows, aColumns.Count(), aDevice);
  // Columns are widened in aColumnIDs order, so earlier IDs take the room first. With room 50, a
  // 100 px column needing 130 becomes 130 and leaves 20. The next, 80 px and needing 120, gets
  // only 100, and the loop then stops.
  for (const int column : aColumnIDs) {
    if (room <= 0)
      break;
    if (column < 0 || column >= aColumns.Count() || !aColumns.GetColumnVisible(column))
      continue;
    const int width = aColumns.GetItem(column).Width;
    const int wider = std::min(needs[size_t(column)], width + int(room));
    if (wider > width) {
      aColumns.SetColumnWidth(column, wider);
      room -= wider - width;
    }
  }
}

void tColumnHeaderListBoxItem::mousePressEvent(QMouseEvent* aEvent)
{
  KitGuarded("tColumnHeaderListBoxItem.MouseDown", [&] {
    aEvent->accept();
    if (aEvent->button() != Qt::LeftButton)
      return;
    fIsMouseDown = true;
    const double x = aEvent->position().x();
    // A drag starts only on a column edge inside the header's maximum width. The reference is the
    // press point minus the column width, so each move sets width = x - reference. For example, a
    // press at 205 on a 100 px column gives 105, and a move to 230 makes the column 125 wide.
    if (x <= fMaximumWidth) {
      fDragColumn = fColumns->GetColumnEdgeAtX(RoundInt(x));
      if (fDragColumn >= 0)
        fMouseDownReferenceX = x - fColumns->GetItem(fDragColumn).Width;
    }
  });
}

void tColumnHeaderListBoxItem::mouseMoveEvent(QMouseEvent* aEvent)
{
  KitGuarded("tColumnHeaderListBoxItem.MouseMove", [&] {
    aEvent->accept();
    TListBox* owner = ListBox();
    if (owner == nullptr) {
      kvWarnInternal(QStringLiteral("tColumnHeaderListBoxItem.MouseMove: Owner not TListBox"));
      return;
    }
    const double x = aEvent->position().x();
    // During a drag, each move resizes the column, recomputes the maximum width and the box's item
    // width, and repaints the header and all rows.
    if (fDragColumn >= 0) {
      fColumns->SetColumnWidth(fDragColumn, RoundInt(x - fMouseDownReferenceX));
      fMaximumWidth = fColumns->GetMaximumWidth(fDetailColumnCount);
      UpdateListBoxMaxWidth(owner, {});
      RepaintWithSubItems();
      owner->RepaintItems();
      return;
    }
    // With no drag, the cursor shows what a press would do: resize on an edge, a pointing hand on
    // a clickable column, an arrow elsewhere.
    int column = -1;
    if (fColumns->GetColumnEdgeAtX(RoundInt(x)) >= 0 && x <= fMaximumWidth)
      owner->SetCursorShape(Qt::SizeHorCursor);
    else if (fColumns->GetClickableColumnAtX(RoundInt(x), column))
      owner->SetCursorShape(Qt::PointingHandCursor);
    else
      owner->SetCursorShape(Qt::ArrowCursor);
  });
}

void tColumnHeaderListBoxItem::mouseReleaseEvent(QMouseEvent* aEvent)
{
  KitGuarded("tColumnHeaderListBoxItem.MouseUp", [&] {
    aEvent->accept();
    // A release without a press seen by this header is ignored.
    if (!fIsMouseDown)
      return;
    fIsMouseDown = false;
    const double x = aEvent->position().x();
    int column = -1;
    // A release sorts by the clicked column only when the press did not start a column drag.
    if (fDragColumn < 0 && x <= fMaximumWidth && fColumns->GetClickableColumnAtX(RoundInt(x), column)) {
      fColumns->SetSortingColumnID(column);
      update();
    }
    if (TListBox* owner = ListBox()) {
      // The list box sees the release at the same screen point.
      QWidget* target = owner->viewport();
      // The forwarded release carries the same global point, mapped into the viewport's
      // coordinates.
      const QPointF p = target->mapFromGlobal(aEvent->globalPosition());
      QMouseEvent release(QEvent::MouseButtonRelease, p, aEvent->globalPosition(), aEvent->button(), aEvent->buttons(),
                          aEvent->modifiers());
      QApplication::sendEvent(target, &release);
      if (fDragColumn >= 0) {
        fDragColumn = -1;
        owner->RepaintItems();
      }
    }
    // The drag is cleared even when the header has no list box, so the next move does not resize.
    fDragColumn = -1;
  });
}
