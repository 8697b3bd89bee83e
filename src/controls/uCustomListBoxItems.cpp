/*
 * Runs a list box whose rows are QObjects (TListBoxItem), each tied to one QListWidgetItem cell
 * through fRowOfCell, with the cells sized from the rows' heights. Rows without a widget are
 * painted into their cells by the list's paintEvent. A row that asks for a widget gets a
 * tListBoxRowWidget, kept in the viewport and placed over its cell by PlaceRows after layout and
 * scrolling. Mouse events on the viewport are shifted into row coordinates and sent to the row,
 * while events on a row widget go through RowWidgetEvent, and model resets and removals free or
 * detach the rows before their cells go. Column geometry (tListBoxColumns and its detail variant)
 * and cell decorations (text fields, percentage bars, symbols) feed the column-based row painting
 * at the end.
 */
#include "controls/uCustomListBoxItems.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlPaint.h"
#include "foundation/uBaseUtils.h"
#include "controls/uCtrlGuarded_Internal.h"
#include "foundation/uElidedText.h"
#include "foundation/uOSDialogs.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QPaintEvent>
#include <QPointer>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// The widget as the list box that owns it, else nullptr.
TListBox* AsListBox(QObject* aObject)
{
  // qobject_cast gives nullptr for any other object and for nullptr. The TListBoxItem constructor
  // uses this to choose between joining a list and taking a plain QObject parent.
  return qobject_cast<TListBox*>(aObject);
}

// Dynamic property on a sub-control that holds its owning row. AttachSubControl sets it and RowOf
// reads it.
constexpr char cRowProperty[] = "kvListBoxRow";

// The four mouse event types that are routed to rows; wheel, Enter and Leave are handled
// separately.
bool IsPointerEvent(QEvent::Type aType)
{
  return aType == QEvent::MouseButtonPress || aType == QEvent::MouseButtonRelease ||
         aType == QEvent::MouseButtonDblClick || aType == QEvent::MouseMove;
}

// The widget of a row that is also a help-topic holder: the help hints find the topics on it.
class tListBoxRowTopicWidget : public tListBoxRowWidget, public iMultiHelpTopic
{
public:
  // Made by EnsureWidget when the row itself implements iMultiHelpTopic, so fTopics is that same
  // row and each call asks the row afresh.
  tListBoxRowTopicWidget(TListBoxItem* aRow, QWidget* aParent, iMultiHelpTopic* aTopics)
      : tListBoxRowWidget(aRow, aParent), fTopics(aTopics)
  {}
  tHelpTopicDataArray GetHelpTopics() override { return fTopics->GetHelpTopics(); }

private:
  iMultiHelpTopic* fTopics;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TListBox

TListBox::TListBox(QWidget* aOwner) : QListWidget(aOwner)
{
  // Per-pixel scrolling suits rows of different heights (non-uniform item sizes). Mouse tracking
  // on the viewport delivers moves with no button held, which drive the hover row and OnMouseMove.
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setUniformItemSizes(false);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  connect(this, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  // Whoever resets the model (Clear, or the inherited clear()), the rows go while their cells
  // still exist.
  fResetConnection =
      connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { ReleaseItems(0, count() - 1); });
  // Cells taken away by the inherited item calls take their rows along (the row goes once control
  // returns to the event loop).
  connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int aFirst, int aLast) {
    // Unlike ReleaseItems, this path calls ForgetRow and hides the widget before deleteLater.
    // Cells that are not in fRowOfCell are skipped; this includes the cell of a row being
    // destroyed, because ItemDestroyed erases it before takeItem, so such a row is not deleted
    // twice.
    for (int i = aFirst; i <= aLast; ++i) {
      const auto found = fRowOfCell.find(item(i));
      if (found == fRowOfCell.end())
        continue;
      TListBoxItem* row = found->second;
      fRowOfCell.erase(found);
      ForgetRow(row);
      row->fItem = nullptr;
      row->fListBox = nullptr;
      row->PlaceWidget(nullptr);
      row->deleteLater();
    }
  });
}

TListBox::~TListBox()
{
  // The rows go first, while the list still knows them; the list widget's own clearing later
  // finds no rows.
  Clear();
  // Cut after Clear, so the model reset during QListWidget's own destruction no longer calls back
  // into this object.
  disconnect(fResetConnection);
}

void TListBox::SetItemWidth(int aValue)
{
  // Each cell's size hint uses this width, so an unchanged value skips the pass over all cells.
  // Cells without a row are passed over.
  if (aValue == fItemWidth)
    return;
  fItemWidth = aValue;
  for (int i = 0; i < count(); ++i)
    if (TListBoxItem* row = ListItems(i))
      ApplyItemSize(row);
}

TListBoxItem* TListBox::ItemOfCell(const QListWidgetItem* aCell) const
{
  const auto found = fRowOfCell.find(aCell);
  return found != fRowOfCell.end() ? found->second : nullptr;
}

// An out-of-range index, or a cell not attached through AttachItem, gives nullptr.
TListBoxItem* TListBox::ListItems(int aIndex) const
{
  if (aIndex < 0 || aIndex >= count())
    return nullptr;
  return ItemOfCell(item(aIndex));
}

// Callers going through TListBox see a row's own widget for attached cells. Other cells fall back
// to QListWidget's setItemWidget registry.
QWidget* TListBox::itemWidget(QListWidgetItem* aCell) const
{
  if (TListBoxItem* row = ItemOfCell(aCell))
    return row->Widget();
  return aCell != nullptr ? QListWidget::itemWidget(aCell) : nullptr;
}

TListBoxItem* TListBox::ItemByPoint(QPointF aPoint) const
{
  return ItemOfCell(itemAt(aPoint.toPoint()));
}

int TListBox::ItemIndex() const
{
  const QList<QListWidgetItem*> cells = selectedItems();
  // Single-selection mode leaves at most one selected cell; with none selected the result is -1.
  return cells.isEmpty() ? -1 : row(cells.first());
}

QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex& aIndex, const QEvent* aEvent) const
{
  // A click or key on a cell without ItemIsSelectable leaves the selection as it is, so rows set
  // unselectable can't be selected by the user.
  if (aIndex.isValid() && (aIndex.flags() & Qt::ItemIsSelectable) == 0)
    return QItemSelectionModel::NoUpdate;
  return QListWidget::selectionCommand(aIndex, aEvent);
}

void TListBox::SetItemIndex(int aValue)
{
  // Any out-of-range value, such as -1, clears both the current row and the selection, so no cell
  // stays selected.
  if (aValue < 0 || aValue >= count()) {
    setCurrentRow(-1);
    clearSelection();
    return;
  }
  setCurrentRow(aValue);
}

TListBoxItem* TListBox::Selected() const
{
  const QList<QListWidgetItem*> cells = selectedItems();
  return cells.isEmpty() ? nullptr : ItemOfCell(cells.first());
}

void TListBox::Clear()
{
  // Inside the update block, selection changes caused by the reset don't fire OnChange, and layout
  // waits for EndUpdate.
  BeginUpdate();
  // One model reset; the reset handler frees the rows first.
  clear();
  EndUpdate();
}

// Drops every non-owning pointer the list keeps to a row: the in-view list (fInView skips the
// search when the row is not in it) and the hover and press rows.
void TListBox::ForgetRow(TListBoxItem* aItem)
{
  if (aItem->fInView) {
    aItem->fInView = false;
    std::erase(fRowsInView, aItem);
  }
  if (fHoverRow == aItem)
    fHoverRow = nullptr;
  if (fPressRow == aItem)
    fPressRow = nullptr;
}

// Detaches and deletes the rows of cells aFirst..aLast (inclusive) while those cells still exist.
// All rows are unlinked first, then fRowsInView is pruned in one pass, then the rows are deleted.
// Each destructor therefore finds fListBox null and neither calls ItemDestroyed nor touches the
// cells. An empty list (aLast = -1) returns at once.
void TListBox::ReleaseItems(int aFirst, int aLast)
{
  if (aLast < aFirst)
    return;
  std::vector<TListBoxItem*> released;
  released.reserve(size_t(aLast - aFirst + 1));
  for (int i = aFirst; i <= aLast; ++i) {
    QListWidgetItem* cell = item(i);
    const auto found = fRowOfCell.find(cell);
    if (found == fRowOfCell.end())
      continue;
    TListBoxItem* row = found->second;
    fRowOfCell.erase(found);
    row->fItem = nullptr;
    row->fListBox = nullptr;
    released.push_back(row);
  }
  if (released.empty())
    return;
  // Among the rows in view, only the ones just released have a null fListBox.
  std::erase_if(fRowsInView, [](const TListBoxItem* aRow) { return aRow->fListBox == nullptr; });
  for (TListBoxItem* row : released) {
    row->fInView = false;
    if (fHoverRow == row)
      fHoverRow = nullptr;
    if (fPressRow == row)
      fPressRow = nullptr;
  }
  for (TListBoxItem* row : released)
    delete row;
}

void TListBox::RemoveItems(int aIndex, int aCount)
{
  // Clamped to the list: index 8 and count 5 in a list of 10 give first 8 and last 9. A negative
  // count removes nothing.
  const int first = std::clamp(aIndex, 0, count());
  const int last = std::min(count(), first + std::max(0, aCount)) - 1;
  if (last < first)
    return;
  BeginUpdate();
  // The rows first, then their cells in one removal (one pass over the persistent indexes instead
  // of one per row).
  ReleaseItems(first, last);
  // rowsAboutToBeRemoved then finds no rows for these cells, because ReleaseItems already erased
  // them from fRowOfCell.
  model()->removeRows(first, last - first + 1);
  EndUpdate();
}

void TListBox::InsertItems(int aIndex, const std::vector<TListBoxItem*>& aItems)
{
  if (aItems.empty())
    return;
  const int first = std::clamp(aIndex, 0, count());
  BeginUpdate();
  // All cells in one insertion, then the rows onto them.
  insertItems(first, QStringList(qsizetype(aItems.size())));
  // Rows are attached in order, so aItems[0] lands at first and each later row at the following
  // index.
  for (size_t i = 0; i < aItems.size(); ++i)
    AttachItem(item(first + int(i)), aItems[i]);
  EndUpdate();
}

// Calls nest: only the outermost pair switches updates and lays out. An EndUpdate without a
// matching BeginUpdate is ignored.
void TListBox::BeginUpdate()
{
  if (fUpdateCount++ == 0)
    setUpdatesEnabled(false);
}

void TListBox::EndUpdate()
{
  if (fUpdateCount == 0)
    return;
  if (--fUpdateCount == 0) {
    setUpdatesEnabled(true);
    // Lays out once everything that was deferred while the count was above zero, including the row
    // placement that updateEditorGeometries skipped.
    doItemsLayout();
  }
}

void TListBox::RepaintItems()
{
  // Rows out of view paint afresh when they come into view.
  for (TListBoxItem* row : fRowsInView)
    if (row->fWidget != nullptr)
      row->fWidget->update();
  // The viewport update repaints the rows drawn by paintEvent, which are the ones without a
  // widget.
  viewport()->update();
}

void TListBox::SetCursorShape(Qt::CursorShape aShape)
{
  viewport()->setCursor(aShape);
}

Qt::CursorShape TListBox::CursorShape() const
{
  return viewport()->cursor().shape();
}

// One exclusive QButtonGroup per name, made on the first request with the list as parent. Later
// calls with the same name return that group.
QButtonGroup* TListBox::RadioGroup(const QString& aGroupName)
{
  QButtonGroup*& group = fRadioGroups[aGroupName];
  if (group == nullptr) {
    group = new QButtonGroup(this);
    group->setExclusive(true);
  }
  return group;
}

// Links the row and the cell both ways and registers the cell. AddItem and InsertItem call it
// before the cell enters the model; InsertItems calls it right after.
void TListBox::AttachItem(QListWidgetItem* aCell, TListBoxItem* aItem)
{
  aItem->fListBox = this;
  aItem->fItem = aCell;
  fRowOfCell[aCell] = aItem;
  // A row's widget waits hidden in the viewport until its cell comes into view. It is made there
  // and stays there: a widget moved in from elsewhere would be polished again by the list's style
  // sheet and lose the text colours its owner had set meanwhile.
  if (aItem->fWidget != nullptr) {
    if (aItem->fWidget->parentWidget() != viewport())
      aItem->fWidget->setParent(viewport());
    aItem->fWidget->hide();
  }
  // A row joining after a layout gets the known cell width at once, instead of waiting for the
  // next PlaceRows.
  if (fRowWidth >= 0)
    aItem->SetRowWidth(fRowWidth);
  ApplyItemSize(aItem);
}

void TListBox::AddItem(TListBoxItem* aItem)
{
  // The cell takes the row's size before it joins the list.
  auto* cell = new QListWidgetItem();
  AttachItem(cell, aItem);
  addItem(cell);
}

void TListBox::InsertItem(int aIndex, TListBoxItem* aItem)
{
  auto* cell = new QListWidgetItem();
  AttachItem(cell, aItem);
  // The index is clamped, so any value past the end appends.
  insertItem(std::clamp(aIndex, 0, count()), cell);
}

// Called from a row's destructor. The row is forgotten and unlinked, and its cell is erased from
// the map before takeItem, so the removal handler skips it. The taken cell is then deleted here.
void TListBox::ItemDestroyed(TListBoxItem* aItem)
{
  QListWidgetItem* cell = aItem->fItem;
  ForgetRow(aItem);
  aItem->fItem = nullptr;
  aItem->fListBox = nullptr;
  if (cell == nullptr)
    return;
  fRowOfCell.erase(cell);
  const int row = this->row(cell);
  if (row >= 0)
    delete takeItem(row);
}

void TListBox::ItemHeightChanged(TListBoxItem* aItem)
{
  ApplyItemSize(aItem);
}

// Negative widths and heights size as 0. A row without a cell keeps its height until AttachItem
// applies it.
void TListBox::ApplyItemSize(TListBoxItem* aItem)
{
  if (aItem->fItem != nullptr)
    aItem->fItem->setSizeHint(QSize(std::max(0, fItemWidth), std::max(0, aItem->fPixelHeight)));
}

// Repaints always, but OnChange stays silent inside BeginUpdate/EndUpdate and runs guarded
// otherwise.
void TListBox::SelectionChanged()
{
  RepaintItems();
  if (fUpdateCount > 0 || !OnChange)
    return;
  KitGuarded("TListBox.OnChange", [this] { OnChange(this); });
}

// Sends Leave to the old hover row and Enter to the new one, with the cursor mapped into the new
// row's coordinates.
void TListBox::SetHoverRow(TListBoxItem* aItem)
{
  if (aItem == fHoverRow)
    return;
  if (TListBoxItem* old = std::exchange(fHoverRow, aItem)) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(old, &leave);
  }
  // The leave handler may have cleared the list.
  if (fHoverRow != nullptr && fHoverRow == aItem) {
    const QPointF local = aItem->mapFromGlobal(QCursor::pos());
    QEnterEvent enter(local, local, QCursor::pos());
    QCoreApplication::sendEvent(aItem, &enter);
  }
}

// Picks the row a viewport mouse event belongs to and resends it in that row's coordinates. The
// return value says whether the row accepted it.
bool TListBox::RouteToRow(QMouseEvent* aEvent)
{
  const QEvent::Type type = aEvent->type();
  // The enter and leave handlers may clear the list.
  QPointer<TListBoxItem> row;
  // Press and double-click remember the row under the pointer. Moves then go to that row while it
  // is set (a drag), or to the row under the pointer otherwise.
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
    row = ItemByPoint(aEvent->position());
    fPressRow = row;
  } else if (type == QEvent::MouseButtonRelease) {
    // A release belongs to the row the button was pressed on, as a widget's would.
    row = fPressRow;
    // fPressRow is cleared only when no button is still down, so releasing one of two held buttons
    // keeps the drag row.
    if (aEvent->buttons() == Qt::NoButton)
      fPressRow = nullptr;
  } else {
    row = fPressRow != nullptr ? fPressRow : ItemByPoint(aEvent->position());
    if (fPressRow == nullptr)
      SetHoverRow(row != nullptr && row->fWidget == nullptr ? row.data() : nullptr);
  }
  // (A row with a widget over its cell gets the pointer through that widget; what reaches the
  // viewport itself over such a row, or after a press made the widget, still goes to the row.)
  if (row == nullptr || row->fItem == nullptr)
    return false;
  // For example, a viewport point (30, 125) over a cell whose rect starts at (0, 100) reaches the
  // row as (30, 25).
  const QPointF local = aEvent->position() - QPointF(visualItemRect(row->fItem).topLeft());
  QMouseEvent event(type, local, aEvent->scenePosition(), aEvent->globalPosition(), aEvent->button(), aEvent->buttons(),
                    aEvent->modifiers(), aEvent->pointingDevice());
  event.setTimestamp(aEvent->timestamp());
  QCoreApplication::sendEvent(row, &event);
  return event.isAccepted();
}

void TListBox::RowWidgetEvent(TListBoxItem* aItem, QWidget* aWidget, QEvent* aEvent)
{
  const QEvent::Type type = aEvent->type();
  if (IsPointerEvent(type)) {
    auto* e = static_cast<QMouseEvent*>(aEvent);
    // OnMouseMove reports viewport coordinates, the same as for moves on the viewport itself.
    if (type == QEvent::MouseMove && OnMouseMove) {
      const QPointer<TListBoxItem> row(aItem);
      const QPointF p = aWidget->mapTo(viewport(), e->position());
      KitGuarded("TListBox.MouseMove", [&] { OnMouseMove(this, e->modifiers(), p.x(), p.y()); });
      // The move handler may have cleared the list and freed the row with its widget.
      if (row.isNull() || aItem->fListBox != this) {
        aEvent->accept();
        return;
      }
    }
    const QPointF global = e->globalPosition();
    // Accepted first so the row's handler decides. If the row ignores the event, fPassedOn records
    // its type and global position, and viewportEvent then neither reports nor routes the same
    // event again when Qt passes it on.
    aEvent->accept();
    QCoreApplication::sendEvent(aItem, aEvent);
    if (!aEvent->isAccepted())
      fPassedOn = {type, global};
    return;
  }
  // Entering a row's widget ends the hover of any widgetless row, which gets its Leave.
  if (type == QEvent::Enter)
    SetHoverRow(nullptr);
  aEvent->accept();
  QCoreApplication::sendEvent(aItem, aEvent);
}

// Pointer events on the viewport are reported to OnMouseMove and offered to a row. An event the
// row accepts stops here; others go on to QListWidget for selection and scrolling.
bool TListBox::viewportEvent(QEvent* aEvent)
{
  const QEvent::Type type = aEvent->type();
  if (IsPointerEvent(type)) {
    auto* e = static_cast<QMouseEvent*>(aEvent);
    // fPassedOn is taken by every pointer event, so a record can match at most the next one.
    const tPassedOn passed = std::exchange(fPassedOn, tPassedOn{});
    // What a row's widget passed on was reported and offered to its row already.
    if (passed.Type != type || passed.Global != e->globalPosition()) {
      if (type == QEvent::MouseMove && OnMouseMove)
        KitGuarded("TListBox.MouseMove",
                   [&] { OnMouseMove(this, e->modifiers(), e->position().x(), e->position().y()); });
      bool accepted = false;
      KitGuarded("TListBox.RowMouseEvent", [&] { accepted = RouteToRow(e); });
      if (accepted)
        return true;
    }
  } else if (type == QEvent::Leave) {
    // Leaving the viewport ends hover for widgetless rows and fires OnMouseLeave.
    SetHoverRow(nullptr);
    if (OnMouseLeave)
      KitGuarded("TListBox.MouseLeave", [this] { OnMouseLeave(this); });
  }
  return QListWidget::viewportEvent(aEvent);
}

void TListBox::paintEvent(QPaintEvent* aEvent)
{
  // The base class draws the cells (background, selection) first. Rows without widgets are then
  // painted on top in cell coordinates, clipped to their cell.
  QListWidget::paintEvent(aEvent);
  const QRect exposed = aEvent->rect();
  QPainter painter(viewport());
  const QFont font = viewport()->font();
  const QPen pen(viewport()->palette().color(viewport()->foregroundRole()));
  // Down the exposed part from cell to cell; hidden cells have no place and are passed over.
  int y = exposed.top();
  while (y <= exposed.bottom()) {
    const QModelIndex index = indexAt(QPoint(std::max(0, exposed.left()), y));
    if (!index.isValid())
      break;
    const QRect cell = visualRect(index);
    TListBoxItem* row = ItemOfCell(item(index.row()));
    if (row != nullptr && row->fWidget == nullptr && cell.intersects(exposed)) {
      painter.save();
      painter.translate(cell.topLeft());
      painter.setClipRect(QRect(QPoint(0, 0), cell.size()));
      painter.setFont(font);
      painter.setPen(pen);
      KitGuarded("TListBoxItem.Paint", [&] { row->Paint(painter); });
      painter.restore();
    }
    // Jumps to the first line below the current cell: a cell ending at 39 makes the next probe 40.
    // The y + 1 floor keeps the loop moving on an empty rect.
    y = std::max(y + 1, cell.bottom() + 1);
  }
}

void TListBox::updateEditorGeometries()
{
  // A visible list would otherwise lay out all its rows again for every row added; EndUpdate lays
  // them out once.
  if (fUpdateCount > 0)
    return;
  QListWidget::updateEditorGeometries();
  PlaceRows();
}

// Scrolling moves the cells, so row widgets are placed again unless an update block defers it.
void TListBox::scrollContentsBy(int aDX, int aDY)
{
  QListWidget::scrollContentsBy(aDX, aDY);
  if (fUpdateCount == 0)
    PlaceRows();
}

// Walks the visible cells top to bottom. Their rows are marked in view, given the cell width and
// have any widget placed over the cell, while rows that were in view but no longer are get their
// widgets hidden. The last visited cell's width becomes the list-wide row width.
void TListBox::PlaceRows()
{
  std::vector<TListBoxItem*> inView;
  const QRect port = viewport()->rect();
  // Starts from the known width, so a view with no cells changes nothing.
  int width = fRowWidth;
  // Down the viewport from cell to cell; hidden cells have no place and are passed over.
  int y = 0;
  while (y < port.height()) {
    const QModelIndex index = indexAt(QPoint(0, y));
    if (!index.isValid())
      break;
    const QRect cell = visualRect(index);
    if (TListBoxItem* row = ItemOfCell(item(index.row()))) {
      row->fInView = true;
      row->SetRowWidth(cell.width());
      row->PlaceWidget(&cell);
      inView.push_back(row);
    }
    width = cell.width();
    y = std::max(y + 1, cell.bottom() + 1);
  }
  // Compared with the previous in-view list; the search is linear in the number of visible rows.
  for (TListBoxItem* row : fRowsInView)
    if (std::find(inView.begin(), inView.end(), row) == inView.end()) {
      row->fInView = false;
      row->PlaceWidget(nullptr);
    }
  fRowsInView = std::move(inView);
  // Rows out of view keep the cells' width too, for whatever they lay out by it.
  if (width != fRowWidth && width >= 0) {
    fRowWidth = width;
    for (const auto& [cell, row] : fRowOfCell)
      row->SetRowWidth(width);
  }
}

// ---------------------------------------------------------------------------------------------
// tListBoxRowWidget

tListBoxRowWidget::tListBoxRowWidget(TListBoxItem* aRow, QWidget* aParent) : QWidget(aParent), fRow(aRow)
{
  // Off until SetStyleLookup turns it on, so a plain row widget draws only what its row paints.
  setAttribute(Qt::WA_StyledBackground, false);
  setMouseTracking(true);
  SetIsListBoxRow(this, true);
}

// Pointer, Enter and Leave events go to the row, through the list when the row is attached and
// directly otherwise. The widget always reports them as handled.
bool tListBoxRowWidget::event(QEvent* aEvent)
{
  const QEvent::Type type = aEvent->type();
  if (fRow != nullptr && (IsPointerEvent(type) || type == QEvent::Enter || type == QEvent::Leave)) {
    if (TListBox* box = fRow->fListBox) {
      box->RowWidgetEvent(fRow, this, aEvent);
    } else {
      aEvent->accept();
      QCoreApplication::sendEvent(fRow, aEvent);
    }
    return true;
  }
  return QWidget::event(aEvent);
}

// Paints the row in the widget's own coordinates; a widget whose row has gone paints nothing.
void tListBoxRowWidget::paintEvent(QPaintEvent*)
{
  if (fRow == nullptr)
    return;
  KitGuarded("TListBoxItem.Paint", [this] {
    QPainter painter(this);
    fRow->Paint(painter);
  });
}

// ---------------------------------------------------------------------------------------------
// TListBoxItem

TListBoxItem::TListBoxItem(QWidget* aOwner) : QObject(AsListBox(aOwner) ? nullptr : aOwner)
{
  // A list owner adds the row through AddItem and the row gets no QObject parent; any other owner
  // becomes its parent. fPixelHeight is set before AddItem so the cell's size hint starts right.
  fPixelHeight = RoundInt(fHeight);
  if (TListBox* box = AsListBox(aOwner))
    box->AddItem(this);
}

// Unlinks from the list first, which removes and deletes the cell. The widget's back pointer is
// then cleared before the widget is deleted, so its events and paints no longer reach this row.
TListBoxItem::~TListBoxItem()
{
  if (fListBox != nullptr)
    fListBox->ItemDestroyed(this);
  if (fWidget != nullptr) {
    fWidget->fRow = nullptr;
    delete fWidget;
  }
}

// Makes the row's widget on the first call and returns that same widget on later calls.
QWidget* TListBoxItem::EnsureWidget()
{
  if (fWidget != nullptr)
    return fWidget;
  // The parent is the list's viewport when the row is in a list, else the row's QObject parent if
  // that is a widget, else none.
  QWidget* parent = fListBox != nullptr ? fListBox->viewport() : qobject_cast<QWidget*>(QObject::parent());
  if (auto* topics = dynamic_cast<iMultiHelpTopic*>(this))
    fWidget = new tListBoxRowTopicWidget(this, parent, topics);
  else
    fWidget = new tListBoxRowWidget(this, parent);
  // The widget goes with the row, also when its parent goes first.
  connect(fWidget, &QObject::destroyed, this, [this] { fWidget = nullptr; });
  fWidget->resize(size());
  fWidget->setEnabled(fEnabled);
  if (fListBox == nullptr) {
    // A row in no list shows its widget within its owner, as a child widget would; a row without
    // an owner keeps it hidden until it joins a list (no window of its own).
    if (parent != nullptr)
      fWidget->show();
    else
      fWidget->hide();
  } else if (fInView && fItem != nullptr) {
    // A row already in view places its new widget over the cell at once; otherwise the widget
    // waits hidden for PlaceRows.
    const QRect cell = fListBox->visualItemRect(fItem);
    PlaceWidget(&cell);
  } else {
    PlaceWidget(nullptr);
  }
  return fWidget;
}

// The row's widget when there is one, else the list's viewport, else nullptr for a row in no list
// and without a widget.
const QPaintDevice* TListBoxItem::PaintDevice() const
{
  if (fWidget != nullptr)
    return fWidget;
  return fListBox != nullptr ? fListBox->viewport() : nullptr;
}

// Maps a row widget back to its row. Any other object, or a widget whose row has gone, gives
// nullptr.
TListBoxItem* TListBoxItem::RowOfWidget(const QObject* aWidget)
{
  auto* widget = qobject_cast<const tListBoxRowWidget*>(aWidget);
  return widget != nullptr ? widget->fRow : nullptr;
}

// nullptr hides the widget. A cell rect moves the widget into the viewport if needed, sets its
// geometry and shows it, and each of these steps is skipped when already in effect.
void TListBoxItem::PlaceWidget(const QRect* aCell)
{
  if (fWidget == nullptr)
    return;
  if (aCell == nullptr) {
    // Hidden explicitly: a widget only born hidden would be shown with its parent.
    if (!fWidget->isHidden() || !fWidget->testAttribute(Qt::WA_WState_ExplicitShowHide))
      fWidget->hide();
    return;
  }
  if (fListBox != nullptr && fWidget->parentWidget() != fListBox->viewport())
    fWidget->setParent(fListBox->viewport());
  if (fWidget->geometry() != *aCell)
    fWidget->setGeometry(*aCell);
  if (fWidget->isHidden())
    fWidget->show();
}

// An equal width does nothing. Otherwise the widget takes the new width and the row's height, then
// Resized() runs.
void TListBoxItem::SetRowWidth(int aWidth)
{
  if (aWidth == fWidth)
    return;
  fWidth = aWidth;
  if (fWidget != nullptr)
    fWidget->resize(fWidth, fPixelHeight);
  Resized();
}

// Widget-style resize: a height change goes through SetHeight so the cell's size hint follows.
void TListBoxItem::resize(int aWidth, int aHeight)
{
  if (aHeight != fPixelHeight)
    SetHeight(aHeight);
  SetRowWidth(aWidth);
}

// Kept on the row so a widget made later starts with the same state. A disabled row also ignores
// pointer events in event().
void TListBoxItem::setEnabled(bool aValue)
{
  fEnabled = aValue;
  if (fWidget != nullptr)
    fWidget->setEnabled(aValue);
}

int TListBoxItem::Index() const
{
  // -1 while the row is in no list or has no cell.
  return fListBox != nullptr && fItem != nullptr ? fListBox->row(fItem) : -1;
}

bool TListBoxItem::IsSelected() const
{
  return fItem != nullptr && fItem->isSelected();
}

// Selecting goes through setCurrentItem and is refused for unselectable rows. Deselecting only
// clears the cell's selected flag and leaves the current item as it is.
void TListBoxItem::SetIsSelected(bool aValue)
{
  if (fItem == nullptr || fListBox == nullptr || aValue == IsSelected())
    return;
  if (aValue) {
    if (Selectable())
      fListBox->setCurrentItem(fItem);
  } else {
    fItem->setSelected(false);
  }
}

bool TListBoxItem::Selectable() const
{
  // A row without a cell counts as selectable; the flag itself lives only on the cell.
  return fItem == nullptr || (fItem->flags() & Qt::ItemIsSelectable) != 0;
}

void TListBoxItem::SetSelectable(bool aValue)
{
  // Does nothing while the row has no cell.
  if (fItem == nullptr)
    return;
  Qt::ItemFlags flags = fItem->flags();
  flags.setFlag(Qt::ItemIsSelectable, aValue);
  fItem->setFlags(flags);
}

// fHeight keeps the fractional value. The widget and Resized follow only a change in whole pixels,
// but the list re-sizes the cell on every call.
void TListBoxItem::SetHeight(double aValue)
{
  fHeight = aValue;
  const int pixels = RoundInt(aValue);
  if (pixels != fPixelHeight) {
    fPixelHeight = pixels;
    if (fWidget != nullptr)
      fWidget->resize(fWidth, fPixelHeight);
    Resized();
  }
  if (fListBox != nullptr)
    fListBox->ItemHeightChanged(this);
}

void TListBoxItem::SetText(const QString& aValue)
{
  fText = aValue;
  update();
}

void TListBoxItem::SetFontSize(double aValue)
{
  fFontSize = aValue;
  update();
}

void TListBoxItem::SetFontColor(tAlphaColor aValue)
{
  fFontColor = aValue;
  update();
}

// The name goes on both the row and its widget. Making the widget here means a styled row is
// painted by its widget and no longer by the list's paintEvent.
void TListBoxItem::SetStyleLookup(const QString& aName)
{
  setObjectName(aName);
  QWidget* widget = EnsureWidget();
  widget->setObjectName(aName);
  widget->setAttribute(Qt::WA_StyledBackground, true);
  widget->setStyleSheet(TDataModule_Styling::StyleSheet(aName));
}

// In a list this is the cell's rect in viewport coordinates; otherwise it is the row's own rect.
QRect TListBoxItem::geometry() const
{
  if (fListBox != nullptr && fItem != nullptr)
    return fListBox->visualItemRect(fItem);
  return rect();
}

// A widget repaints itself. A widgetless row invalidates its cell in the viewport, and only while
// in view.
void TListBoxItem::update()
{
  if (fWidget != nullptr)
    fWidget->update();
  else if (fInView && fListBox != nullptr && fItem != nullptr)
    fListBox->viewport()->update(fListBox->visualItemRect(fItem));
}

void TListBoxItem::update(const QRect& aRect)
{
  if (fWidget != nullptr)
    fWidget->update(aRect);
  else if (fInView && fListBox != nullptr && fItem != nullptr) {
    const QRect cell = fListBox->visualItemRect(fItem);
    // aRect is in row coordinates: it is shifted by the cell's top-left and clipped to the cell.
    // For example, (10, 5, 20, 10) in a cell at (0, 100, 200, 22) becomes (10, 105, 20, 10).
    fListBox->viewport()->update(aRect.translated(cell.topLeft()).intersected(cell));
  }
}

// Row coordinates are cell coordinates. In a list the cell's top-left is added to get viewport
// coordinates, which are then mapped on to aWidget. Out of a list the widget maps the point, or
// the point comes back unchanged.
QPointF TListBoxItem::mapTo(const QWidget* aWidget, QPointF aPoint) const
{
  if (fListBox == nullptr)
    return fWidget != nullptr && aWidget != nullptr ? fWidget->mapTo(aWidget, aPoint) : aPoint;
  const QPointF inViewport = aPoint + QPointF(geometry().topLeft());
  return aWidget != nullptr ? fListBox->viewport()->mapTo(aWidget, inViewport) : inViewport;
}

QPointF TListBoxItem::mapToGlobal(QPointF aPoint) const
{
  if (fListBox == nullptr)
    return fWidget != nullptr ? fWidget->mapToGlobal(aPoint) : aPoint;
  return fListBox->viewport()->mapToGlobal(aPoint + QPointF(geometry().topLeft()));
}

QPointF TListBoxItem::mapFromGlobal(QPointF aPoint) const
{
  if (fListBox == nullptr)
    return fWidget != nullptr ? fWidget->mapFromGlobal(aPoint) : aPoint;
  return fListBox->viewport()->mapFromGlobal(aPoint) - QPointF(geometry().topLeft());
}

// Default row drawing: the text is elided at the right inside a box inset 15 px on the left and 6
// px on the right, vertically centred. Empty text draws nothing.
void TListBoxItem::Paint(QPainter& aCanvas)
{
  if (fText.isEmpty())
    return;
  aCanvas.setFont(KitFont(fFontSize, false, aCanvas.device()));
  aCanvas.setPen(ToQColor(fFontColor));
  const QRectF r = QRectF(rect()).adjusted(15, 0, -6, 0);
  aCanvas.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   ElidedText(aCanvas.fontMetrics(), aCanvas.font(), fText, Qt::ElideRight, r.width()));
}

// Gives the row widget-like handlers. A disabled row ignores pointer events and returns false, so
// they count as unhandled; other events go to the virtual handlers, whose defaults ignore mouse
// events.
bool TListBoxItem::event(QEvent* aEvent)
{
  if (!fEnabled && IsPointerEvent(aEvent->type())) {
    aEvent->ignore();
    return false;
  }
  switch (aEvent->type()) {
    case QEvent::MouseButtonPress: mousePressEvent(static_cast<QMouseEvent*>(aEvent)); return true;
    case QEvent::MouseButtonRelease: mouseReleaseEvent(static_cast<QMouseEvent*>(aEvent)); return true;
    case QEvent::MouseButtonDblClick: mouseDoubleClickEvent(static_cast<QMouseEvent*>(aEvent)); return true;
    case QEvent::MouseMove: mouseMoveEvent(static_cast<QMouseEvent*>(aEvent)); return true;
    case QEvent::Enter: enterEvent(static_cast<QEnterEvent*>(aEvent)); return true;
    case QEvent::Leave: leaveEvent(aEvent); return true;
    default: return QObject::event(aEvent);
  }
}

void TListBoxItem::mousePressEvent(QMouseEvent* aEvent)
{
  aEvent->ignore();
}

void TListBoxItem::mouseReleaseEvent(QMouseEvent* aEvent)
{
  aEvent->ignore();
}

void TListBoxItem::mouseDoubleClickEvent(QMouseEvent* aEvent)
{
  // Unless overridden, a double click acts as a second press.
  mousePressEvent(aEvent);
}

void TListBoxItem::mouseMoveEvent(QMouseEvent* aEvent)
{
  aEvent->ignore();
}

void TListBoxItem::enterEvent(QEnterEvent*) {}

void TListBoxItem::leaveEvent(QEvent*) {}

// ---------------------------------------------------------------------------------------------
// tListBoxColumns

tListBoxColumns::tListBoxColumns(const std::vector<int>& aDefaultWidthArray, double aRowHeight,
                                 int aLeadingLockedColumns, bool aClickableColumns)
    : fLeadinglLockedColumnCount(aLeadingLockedColumns), fRowHeight(aRowHeight)
{
  // Every column starts with the same clickability; the other fields keep their tColumnItem
  // defaults.
  for (int width : aDefaultWidthArray) {
    tColumnItem column;
    column.Width = width;
    column.AllowClick = aClickableColumns;
    fItems.push_back(column);
  }
  // Right edges must exist before any rect or edge query.
  UpdateEdges();
}

void tListBoxColumns::CheckID(int aColumnID, const char* aWhere) const
{
  kvAssert(aColumnID >= 0 && aColumnID < Count(), QString::fromLatin1(aWhere));
}

// Adds up the widths of visible columns only: widths 100, 50 (hidden) and 80 give right edges 100
// and 180. A hidden column keeps whatever RightEdge it had before.
void tListBoxColumns::UpdateEdges()
{
  int edge = 0;
  for (tColumnItem& column : fItems)
    if (column.Visible) {
      edge += column.Width;
      column.RightEdge = edge;
    }
}

bool tListBoxColumns::GetColumnVisible(int aColumnID) const
{
  CheckID(aColumnID, "tListBoxColumns.GetColumnVisible");
  return fItems[size_t(aColumnID)].Visible;
}

void tListBoxColumns::SetColumnVisible(int aColumnID, bool aValue)
{
  CheckID(aColumnID, "tListBoxColumns.SetColumnVisible");
  if (fItems[size_t(aColumnID)].Visible == aValue)
    return;
  fItems[size_t(aColumnID)].Visible = aValue;
  UpdateEdges();
}

QString tListBoxColumns::GetColumnTitle(int aColumnID) const
{
  CheckID(aColumnID, "tListBoxColumns.GetColumnTitle");
  return fItems[size_t(aColumnID)].Text;
}

void tListBoxColumns::SetColumnTitle(int aColumnID, const QString& aTitle)
{
  CheckID(aColumnID, "tListBoxColumns.SetColumnTitle");
  fItems[size_t(aColumnID)].Text = aTitle;
}

tColumnItem& tListBoxColumns::GetItem(int aColumnIndex)
{
  CheckID(aColumnIndex, "tListBoxColumns.GetItem");
  return fItems[size_t(aColumnIndex)];
}

const tColumnItem& tListBoxColumns::GetItem(int aColumnIndex) const
{
  CheckID(aColumnIndex, "tListBoxColumns.GetItem");
  return fItems[size_t(aColumnIndex)];
}

void tListBoxColumns::SetColumnWidth(int aColumnID, int aWidth)
{
  CheckID(aColumnID, "tListBoxColumns.SetColumnWidth");
  // Non-positive widths are ignored. A valid width re-derives the edges and fires
  // fOnColumnWidthChanged.
  if (aWidth <= 0)
    return;
  fItems[size_t(aColumnID)].Width = aWidth;
  UpdateEdges();
  if (fOnColumnWidthChanged)
    fOnColumnWidthChanged(this);
}

tArrayOfInt tListBoxColumns::GetColumnWidthArray() const
{
  tArrayOfInt widths;
  for (const tColumnItem& column : fItems)
    widths.push_back(column.Width);
  return widths;
}

void tListBoxColumns::SetColumnWidthArray(const tArrayOfInt& aWidthArray)
{
  // Uses at most as many widths as there are columns and skips non-positive ones. The change event
  // fires even when nothing changed.
  const size_t n = std::min(aWidthArray.size(), fItems.size());
  for (size_t i = 0; i < n; ++i)
    if (aWidthArray[i] > 0)
      fItems[i].Width = aWidthArray[i];
  UpdateEdges();
  if (fOnColumnWidthChanged)
    fOnColumnWidthChanged(this);
}

void tListBoxColumns::SetSortingColumnID(int aValue)
{
  CheckID(aValue, "tListBoxColumns.SetSortingColumnID");
  if (!fItems[size_t(aValue)].AllowClick)
    return;
  // Clicking the sorting column again flips the direction, and a new column starts unreversed;
  // non-clickable columns were turned away above. The click event fires on every accepted call.
  fSortingReversed = aValue == fSortingColumnID ? !fSortingReversed : false;
  fSortingColumnID = aValue;
  if (fOnColumnClicked)
    fOnColumnClicked(this, aValue);
}

// The rect runs from the first column's left edge to the last spanned column's right edge, at full
// row height. With fLastColumnFloats the last column stretches to the list width when that is
// wider, so a last column ending at 180 in a 250-wide list ends at 250.
QRectF tListBoxColumns::GetColumnRect(int aColumnID, int aColumnSpan) const
{
  const int last = aColumnID + aColumnSpan - 1;
  kvAssert(aColumnID >= 0 && aColumnSpan >= 1 && last < Count(), QStringLiteral("tListBoxColumns.GetColumnRect"));
  double right = fItems[size_t(last)].RightEdge;
  if (fLastColumnFloats && last == Count() - 1 && fListBoxWidth > right)
    right = fListBoxWidth;
  return QRectF(QPointF(fItems[size_t(aColumnID)].LeftEdge(), 0), QPointF(right, fRowHeight));
}

QRectF tListBoxColumns::GetColumnRectWithMargins(int aColumnID, int aColumnSpan, const QMarginsF& aMargins) const
{
  const QRectF r = GetColumnRect(aColumnID, aColumnSpan);
  // The left side gets a fixed 6 px indent plus the margin. Right and bottom margins are added as
  // given, so insetting those sides takes negative values.
  return QRectF(r.topLeft() + QPointF(6 + aMargins.left(), aMargins.top()),
                r.bottomRight() + QPointF(aMargins.right(), aMargins.bottom()));
}

// Right edge of the last visible column, or 0 if none is visible. The argument is used only by
// tListBoxDetailColumns.
int tListBoxColumns::GetMaximumWidth(int) const
{
  for (int i = Count() - 1; i >= 0; --i)
    if (fItems[size_t(i)].Visible)
      return fItems[size_t(i)].RightEdge;
  return 0;
}

int tListBoxColumns::GetColumnEdgeAtX(int aX) const
{
  // Looks for a visible column whose right edge is within 2 px of aX, skipping the leading locked
  // columns, and stops at the first edge past aX. With an edge at 180, x 178..182 gives that
  // column and x 170 gives -1.
  for (int i = std::max(0, fLeadinglLockedColumnCount); i < Count(); ++i) {
    const tColumnItem& column = fItems[size_t(i)];
    if (!column.Visible)
      continue;
    if (std::abs(column.RightEdge - aX) < 3)
      return i;
    if (column.RightEdge > aX)
      return -1;
  }
  return -1;
}

// aColumn becomes the visible column containing aX (the first right edge past it), or -1 beyond
// the last. The result says whether that column is clickable.
bool tListBoxColumns::GetClickableColumnAtX(int aX, int& aColumn) const
{
  aColumn = -1;
  for (int i = 0; i < Count(); ++i)
    if (fItems[size_t(i)].Visible && fItems[size_t(i)].RightEdge > aX) {
      aColumn = i;
      return fItems[size_t(i)].AllowClick;
    }
  return false;
}

tHelpTopicDataArray tListBoxColumns::GetColumnHelpTopics() const
{
  // One topic for each visible column with a positive string ID, anchored 28 px into the column at
  // half the row height.
  tHelpTopicDataArray topics;
  for (const tColumnItem& column : fItems)
    if (column.Visible && column.HelpTopicStrID > 0) {
      tHelpTopicData topic;
      topic.SetData(column.HelpTopicStrID, column.LeftEdge() + 28, RoundInt(fRowHeight * 0.5),
                    tReferencePoint::rpsTopLeft, 0);
      topics.push_back(topic);
    }
  return topics;
}

// ---------------------------------------------------------------------------------------------
// tListBoxDetailColumns

bool tListBoxDetailColumns::GetColumnVisible(int aColumnID) const
{
  // IDs past the last column are detail columns that repeat the last one, so they share its
  // visibility.
  if (aColumnID >= Count() && Count() > 0)
    return fItems.back().Visible;
  return tListBoxColumns::GetColumnVisible(aColumnID);
}

// Detail column IDs start at Count and sit after the last column, each at its width. With a last
// right edge of 300, width 50 and Count 4, ID 4 spans 300..350 and ID 6 spans 400..450.
QRectF tListBoxDetailColumns::GetColumnRect(int aColumnID, int aColumnSpan) const
{
  if (aColumnID < Count() || Count() == 0)
    return tListBoxColumns::GetColumnRect(aColumnID, aColumnSpan);
  const tColumnItem& last = fItems.back();
  const double left = last.RightEdge + double(aColumnID - Count()) * last.Width;
  return QRectF(left, 0, last.Width, fRowHeight);
}

// The right edge of the column before the last, plus one last-column width per detail column when
// the last column is visible. The last column itself counts only through aDetailColumnCount.
int tListBoxDetailColumns::GetMaximumWidth(int aDetailColumnCount) const
{
  if (Count() < 2)
    return tListBoxColumns::GetMaximumWidth(aDetailColumnCount);
  int width = fItems[size_t(Count() - 2)].RightEdge;
  if (fItems.back().Visible)
    width += aDetailColumnCount * fItems.back().Width;
  return width;
}

int tListBoxDetailColumns::GetColumnEdgeAtX(int aX) const
{
  const int result = tListBoxColumns::GetColumnEdgeAtX(aX);
  if (result >= 0 || Count() == 0)
    return result;
  const tColumnItem& last = fItems.back();
  const int w = last.Width;
  if (!last.Visible || w <= 0 || aX <= last.RightEdge)
    return result;
  // Past the last column, each boundary (last right edge + k * width) also counts within 2 px.
  // With right edge 300, width 50 and x 351, d = ((351 + 25 - 300) % 50) - 25 = 1, so the last
  // column's index comes back.
  const int d = ((aX + w / 2 - last.RightEdge) % w) - w / 2;
  return std::abs(d) < 3 ? Count() - 1 : -1;
}

// ---------------------------------------------------------------------------------------------
// Cells

void tItemTextField::Init(int aColumn, double aFontSize, tAlphaColor aColor, tTextAlign aHorizAlign,
                          const QMarginsF& aMargins, const QString& aText)
{
  Column = aColumn;
  ColumnSpan = 1;
  Text = aText;
  Color = aColor;
  FontSize = aFontSize;
  // The span and styles are reset, so a reused field carries nothing over from before.
  FontStyles = {};
  HorizAlign = aHorizAlign;
  Margins = aMargins;
}

void tItemProcentBar::Init(int aColumn, int aValue, tAlphaColor aFrontColor, const QMarginsF& aMargins)
{
  Column = aColumn;
  Margins = aMargins;
  // A front colour of 0 makes the colour follow the value through ColorOfValue on each SetValue.
  fColorFromValue = aFrontColor == 0;
  FrontColor = aFrontColor;
  SetValue(aValue);
}

void tItemProcentBar::SetValue(int aValue)
{
  fValue = aValue;
  if (fColorFromValue)
    FrontColor = ColorOfValue(aValue);
}

tAlphaColor tItemProcentBar::ColorOfValue(int aValue)
{
  // Five bands get their own colour: below 50 or above 100, 50–69, 70–89, 90–99, and exactly 100.
  if (aValue < 50 || aValue > 100)
    return 0xFFFF0000;
  if (aValue < 70)
    return 0xFFFFA500;
  if (aValue < 90)
    return 0xFF8EC400;
  if (aValue < 100)
    return 0xFF32BD20;
  return 0xFF00FF00;
}

void tItemProcentBar::Draw(QPainter& aCanvas, const QRectF& aRect) const
{
  // A negative value draws nothing.
  if (fValue < 0)
    return;
  // Margins work as in GetColumnRectWithMargins but without the 6 px indent: left and top inset,
  // right and bottom are added.
  const QRectF bar(aRect.topLeft() + QPointF(Margins.left(), Margins.top()),
                   aRect.bottomRight() + QPointF(Margins.right(), Margins.bottom()));
  // Filled length in pixels: a value of 40 on a 150 px bar gives 60.
  const int g = RoundInt(fValue * 0.01 * bar.width());
  aCanvas.save();
  aCanvas.setRenderHint(QPainter::Antialiasing, true);
  // Below 100 the rest of the bar is drawn as track, rounded only on its right when a filled part
  // meets it. The filled part is rounded only on its left unless it is full.
  if (fValue < 100) {
    if (fValue == 0)
      FillRoundRect(aCanvas, bar, 2, 2, cAllCorners, 0xFFD9D9D9);
    else
      FillRoundRect(aCanvas, QRectF(QPointF(bar.left() + g, bar.top()), bar.bottomRight()), 2, 2,
                    tCorners{tCorner::crTopRight, tCorner::crBottomRight}, 0xFFD9D9D9);
  }
  const QRectF front(bar.left(), bar.top(), g, bar.height());
  if (fValue == 100)
    FillRoundRect(aCanvas, front, 2, 2, cAllCorners, FrontColor);
  else if (fValue > 0)
    FillRoundRect(aCanvas, front, 2, 2, tCorners{tCorner::crTopLeft, tCorner::crBottomLeft}, FrontColor);
  aCanvas.restore();
}

void tItemVectorSymbol::Init(int aColumn, tVectorSymbolID aVectorSymbolID, double aScale, Qt::Alignment aAlign,
                             QPointF aOffset)
{
  Column = aColumn;
  VectorSymbolID = aVectorSymbolID;
  Scale = aScale;
  Align = aAlign;
  Offset = aOffset;
}

// Anchor point in the cell: the centre by default, moved to the edge named by Align on each axis,
// then shifted by Offset.
QPointF tItemVectorSymbol::GetSymbolPoint(const QRectF& aCellRect) const
{
  QPointF p = aCellRect.center();
  if (Align & Qt::AlignTop)
    p.setY(aCellRect.top());
  else if (Align & Qt::AlignBottom)
    p.setY(aCellRect.bottom());
  if (Align & Qt::AlignLeft)
    p.setX(aCellRect.left());
  else if (Align & Qt::AlignRight)
    p.setX(aCellRect.right());
  return p + Offset;
}

// ---------------------------------------------------------------------------------------------
// tCustomListBoxItemSubCtrl

void tCustomListBoxItemSubCtrl::SubComponentMouseMove(QObject* aSender, Qt::KeyboardModifiers, double, double)
{
  // Moving over any attached sub-control selects its row.
  auto* row = qobject_cast<TListBoxItem*>(RowOf(aSender));
  kvAssert(row != nullptr, QStringLiteral("tCustomListBoxItemSubCtrl.SubComponentMouseMove"));
  if (!row->IsSelected())
    row->SetIsSelected(true);
}

// Tags the control with this row and filters its events here, so its mouse moves reach
// SubComponentMouseMove. Mouse tracking makes those moves arrive with no button held.
void tCustomListBoxItemSubCtrl::AttachSubControl(QWidget* aControl)
{
  aControl->setProperty(cRowProperty, QVariant::fromValue<QObject*>(this));
  aControl->setMouseTracking(true);
  aControl->installEventFilter(this);
}

QObject* tCustomListBoxItemSubCtrl::RowOf(const QObject* aControl)
{
  return aControl != nullptr ? aControl->property(cRowProperty).value<QObject*>() : nullptr;
}

bool tCustomListBoxItemSubCtrl::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  // Moves on the row itself are not sub-control moves. The filter only observes and passes every
  // event on.
  if (aEvent->type() == QEvent::MouseMove && aWatched != this) {
    const auto* e = static_cast<QMouseEvent*>(aEvent);
    KitGuarded("tCustomListBoxItemSubCtrl.SubComponentMouseMove",
               [&] { SubComponentMouseMove(aWatched, e->modifiers(), e->position().x(), e->position().y()); });
  }
  return TListBoxItem::eventFilter(aWatched, aEvent);
}

// ---------------------------------------------------------------------------------------------
// tCustomListBoxItem

tCustomListBoxItem::tCustomListBoxItem(QWidget* aOwner, tListBoxColumns* aColumns)
    : tCustomListBoxItemSubCtrl(aOwner), fColumns(aColumns)
{
  // The base constructor's AddItem already sized the cell from the default height; SetHeight
  // re-sizes it to the columns' row height.
  if (fColumns != nullptr)
    SetHeight(fColumns->RowHeight());
}

tCustomListBoxItem::~tCustomListBoxItem() = default;

void tCustomListBoxItem::SetIsMarked(bool aValue)
{
  fIsMarked = aValue;
  update();
}

void tCustomListBoxItem::SetSubItemCount(int aValue)
{
  // Grows with nullptr slots or truncates; a negative count gives an empty list.
  fSubItems.resize(size_t(std::max(0, aValue)), nullptr);
}

// Repaints down the sub-item tree, skipping null slots and the row itself.
void tCustomListBoxItem::RepaintWithSubItems()
{
  update();
  for (tCustomListBoxItem* sub : fSubItems)
    if (sub != nullptr && sub != this)
      sub->RepaintWithSubItems();
}

void tCustomListBoxItem::Paint(QPainter& aCanvas)
{
  // Draws in layers, each over the previous one, in row coordinates. Without columns only the
  // background is drawn.
  const double w = width();
  const double h = height();
  aCanvas.save();
  // 1. background
  if (fBackgroundColor != 0)
    aCanvas.fillRect(QRectF(0, 0, w, h), ToQColor(fBackgroundColor));
  if (fColumns == nullptr) {
    aCanvas.restore();
    return;
  }
  // 2. row separator
  if (fDividerLineColumnLeft >= 0 && fDividerLineColumnLeft < fColumns->Count()) {
    // The separator runs along the bottom pixel row, from the chosen column's left edge to the
    // row's right end; an index out of range turns it off.
    aCanvas.setPen(QPen(ToQColor(fColumns->RowSeperatorColor()), 1));
    const double left = fColumns->GetItem(fDividerLineColumnLeft).LeftEdge();
    aCanvas.drawLine(QPointF(left, h - 0.5), QPointF(w, h - 0.5));
  }
  // 3. marked
  if (fIsMarked) {
    aCanvas.fillRect(QRectF(0, 0, w, h), ToQColor(0x181E90FF));
    aCanvas.fillRect(QRectF(0, 0, 6, h - 1), ToQColor(0xFF1E90FF));
  }
  // 4. percentage bars
  for (const tItemProcentBar& bar : fProcentBars)
    if (fColumns->GetColumnVisible(bar.Column))
      bar.Draw(aCanvas, fColumns->GetColumnRect(bar.Column, 1));
  // 5. text fields
  const bool hover = IsSelected() && fAllowHover;
  for (size_t i = 0; i < fTextFields.size(); ++i) {
    const tItemTextField& field = fTextFields[i];
    if (field.Text.isEmpty() || !fColumns->GetColumnVisible(field.Column))
      continue;
    // The span is cut to the columns that exist: column 3 with span 4 among 5 columns covers
    // columns 3 and 4.
    const int span = std::max(1, std::min(field.ColumnSpan, fColumns->Count() - field.Column));
    const QRectF r = fColumns->GetColumnRectWithMargins(field.Column, span, field.Margins);
    QFont font = KitFont(field.FontSize, field.FontStyles.Contains(tFontStyle::fsBold), aCanvas.device());
    font.setItalic(field.FontStyles.Contains(tFontStyle::fsItalic));
    font.setUnderline(field.FontStyles.Contains(tFontStyle::fsUnderline));
    font.setStrikeOut(field.FontStyles.Contains(tFontStyle::fsStrikeOut));
    aCanvas.setFont(font);
    aCanvas.setPen(ToQColor(i == 0 && hover ? 0xFFFFA500 : field.Color));
    const Qt::Alignment horiz = field.HorizAlign == tTextAlign::taCenter     ? Qt::AlignHCenter
                                : field.HorizAlign == tTextAlign::taTrailing ? Qt::AlignRight
                                                                             : Qt::AlignLeft;
    const QString text = ElidedText(aCanvas.fontMetrics(), aCanvas.font(), field.Text, Qt::ElideRight, r.width());
    aCanvas.drawText(r, horiz | Qt::AlignVCenter | Qt::TextSingleLine, text);
  }
  // 6. vector symbols
  for (const tItemVectorSymbol& symbol : fVectorSymbols) {
    // Each symbol is placed at its column's anchor point from GetSymbolPoint.
    const QPointF p = symbol.GetSymbolPoint(fColumns->GetColumnRect(symbol.Column, 1));
    tVectorSymbols::Draw(aCanvas, p.x(), p.y(), symbol.Scale, symbol.VectorSymbolID);
  }
  aCanvas.restore();
}

// ---------------------------------------------------------------------------------------------
// tCustomExpandListBoxItem

void tCustomExpandListBoxItem::SetIsExpanded(bool aValue)
{
  // Only records the state and repaints; whether the triangle shows at all is decided by CanExpand
  // in Paint.
  fExpandValue = aValue ? tExpandValue::evaExpanded : tExpandValue::evaCollapsed;
  update();
}

void tCustomExpandListBoxItem::Paint(QPainter& aCanvas)
{
  tCustomListBoxItem::Paint(aCanvas);
  if (!CanExpand() || fColumns == nullptr || fColumns->Count() == 0)
    return;
  const QRectF column0 = fColumns->GetColumnRect(0, 1);
  // The triangle is centred 8 px left of column 0's right edge at half height. It points down when
  // expanded (12 px wide, 6 px tall) and right when collapsed (the same size turned).
  const QPointF c(fColumns->GetItem(0).RightEdge - 8, column0.height() / 2);
  QPolygonF triangle;
  if (IsExpanded())
    triangle << c + QPointF(0, 3) << c + QPointF(6, -3) << c + QPointF(-6, -3);
  else
    triangle << c + QPointF(3, 0) << c + QPointF(-3, 6) << c + QPointF(-3, -6);
  aCanvas.save();
  aCanvas.setRenderHint(QPainter::Antialiasing, true);
  aCanvas.setPen(Qt::NoPen);
  aCanvas.setBrush(ToQColor(0xFFC0C0C0));
  aCanvas.drawPolygon(triangle);
  aCanvas.restore();
}
