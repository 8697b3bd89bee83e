#pragma once
// Lists whose rows paint themselves by columns, and the rows and list machinery the screens share:
// - TListBox (a QListWidget whose rows are widgets) and TListBoxItem (one row of it);
// - tListBoxColumns / tListBoxDetailColumns: the column set shared by every row of one list
//   (widths, right edges, titles, visibility, sorting); the detail set repeats its last column
//   once per detail item;
// - tCustomListBoxItem and its expandable and play variants: rows holding text fields,
//   percentage bars and vector symbols per column;
// - tColumnHeaderListBoxItem: the header row (titles, dividers, sort arrow, edge dragging);
// - tListBoxItemSubControls / tListBoxItemSubControlList: rows carrying live controls;
// - tMasterDetailListBoxSet, tStepperInterchange and tListBoxItemModeList.

#include "controls/uCtrlSkinBtn.h"
#include "controls/uHelpHints.h"
#include "controls/uVectorSymbols.h"
#include "foundation/uBasicDef.h"
#include "theory/uExSetupDataV6.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QMarginsF>
#include <QPointF>
#include <QRadioButton>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

class QButtonGroup;
class QComboBox;
class tCtrlComboBox;
class tCtrlSkinBtnIcon;
class tCtrlSkinBtnSegmentedList;
class tCtrlStepperBase;
class TListBoxItem;

// The caption label of rows (a plain label here).
using TSkLabel = QLabel;

// ---------------------------------------------------------------------------------------------
// The list box

// A list whose rows are TListBoxItem records bound to the item cells: the list paints the rows in
// view from its viewport's paint event and hands pointer events to the row under the pointer, in
// row coordinates. A row that holds live controls has a widget of its own (TListBoxItem::Widget),
// a child of the viewport placed over the row's cell and shown only while the cell is in view, so
// that listing, filtering and clearing thousands of rows makes no widget per row. Every row keeps
// the width of its cell. Item width 0 makes the rows as wide as the viewport; a larger width makes
// them that wide and scrolls horizontally. Pointer positions of its events are in viewport
// coordinates.
class TListBox : public QListWidget
{
  Q_OBJECT
public:
  explicit TListBox(QWidget* aOwner = nullptr);
  ~TListBox() override;

  int Tag() const { return fTag; }
  void SetTag(int aValue) { fTag = aValue; }
  int ItemWidth() const { return fItemWidth; }
  void SetItemWidth(int aValue);
  bool AllowDrag() const { return fAllowDrag; }
  void SetAllowDrag(bool aValue) { fAllowDrag = aValue; }

  int Count() const { return count(); }
  // The row at an index; nullptr outside the list.
  TListBoxItem* ListItems(int aIndex) const;
  // The row bound to a cell; nullptr when none.
  TListBoxItem* ItemOfCell(const QListWidgetItem* aCell) const;
  // The widget of the row bound to a cell, else the widget set on it by setItemWidget (nullptr when
  // neither). Rows are not the view's index widgets; this hides QListWidget::itemWidget for that.
  QWidget* itemWidget(QListWidgetItem* aCell) const;
  // The rows whose cells are in the viewport now, top to bottom.
  const std::vector<TListBoxItem*>& RowsInView() const { return fRowsInView; }
  // The row at a point of the viewport; nullptr when none.
  TListBoxItem* ItemByPoint(QPointF aPoint) const;
  // The selected row's index; -1 when none is selected.
  int ItemIndex() const;
  // Selects that row (when selectable); -1 clears the selection.
  void SetItemIndex(int aValue);
  TListBoxItem* Selected() const;
  // Removes and frees every row in one model reset. The inherited QListWidget::clear() does the
  // same: the rows are freed when the model announces its reset, whoever called it.
  void Clear();
  // Removes and frees aCount rows from aIndex on (clamped to the list) in one removal.
  void RemoveItems(int aIndex, int aCount);
  // Puts rows that belong to no list at aIndex (clamped to 0..Count), in order, in one insertion.
  void InsertItems(int aIndex, const std::vector<TListBoxItem*>& aItems);
  // Updates nest; the rows are laid out once the last one ends.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return fUpdateCount; }
  // Repaints every row in view.
  void RepaintItems();
  // The cursor shown over the rows.
  void SetCursorShape(Qt::CursorShape aShape);
  Qt::CursorShape CursorShape() const;
  // The exclusive group of the radio buttons of every row with that group name.
  QButtonGroup* RadioGroup(const QString& aGroupName);

  // Called after the selection changed (not while updating).
  tNotifyEvent OnChange;
  // A pointer move over the list or any of its rows, in viewport coordinates.
  std::function<void(tSender aSender, Qt::KeyboardModifiers aShift, double aX, double aY)> OnMouseMove;
  tNotifyEvent OnMouseLeave;

  // Used by TListBoxItem: appends a row, removes it when the row goes away, applies its height.
  void AddItem(TListBoxItem* aItem);
  // Puts a row that belongs to no list at aIndex (clamped to 0..Count).
  void InsertItem(int aIndex, TListBoxItem* aItem);
  void ItemDestroyed(TListBoxItem* aItem);
  void ItemHeightChanged(TListBoxItem* aItem);

protected:
  bool viewportEvent(QEvent* aEvent) override;
  // The cells, then the rows in the exposed part that have no widget of their own.
  void paintEvent(QPaintEvent* aEvent) override;
  // Rows that cannot be selected leave the selection as it is.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& aIndex,
                                                       const QEvent* aEvent = nullptr) const override;
  // Rows are placed once the last update ends, not after every row added meanwhile.
  void updateEditorGeometries() override;
  void scrollContentsBy(int aDX, int aDY) override;

private:
  friend class TListBoxItem;
  friend class tListBoxRowWidget;
  // Notes which rows are in view, shows and places the widgets of those rows, hides the widgets of
  // the rows that left it, and gives every row the cells' width when that changed.
  void PlaceRows();
  void SelectionChanged();
  void ApplyItemSize(TListBoxItem* aItem);
  // Binds a row to its cell.
  void AttachItem(QListWidgetItem* aCell, TListBoxItem* aItem);
  // Takes the rows of cells aFirst..aLast off their cells and frees them; the cells stay.
  void ReleaseItems(int aFirst, int aLast);
  // Forgets a row that leaves the list (pointer hover, press and view records).
  void ForgetRow(TListBoxItem* aItem);
  // Hands a pointer event of the viewport to the row under it (the row pressed last while a button
  // is down); true when the row accepted it.
  bool RouteToRow(QMouseEvent* aEvent);
  void SetHoverRow(TListBoxItem* aItem);
  // An event that reached a row's widget: reported and handed to the row as a viewport event would
  // be; an event the row ignores goes on to the viewport, which does not hand it out again.
  void RowWidgetEvent(TListBoxItem* aItem, QWidget* aWidget, QEvent* aEvent);

  int fTag = 0;
  int fItemWidth = 0;
  bool fAllowDrag = false;
  int fUpdateCount = 0;
  std::map<QString, QButtonGroup*> fRadioGroups;
  QMetaObject::Connection fResetConnection;
  std::unordered_map<const QListWidgetItem*, TListBoxItem*> fRowOfCell;
  std::vector<TListBoxItem*> fRowsInView;
  // The width the rows were last given; -1 before the first placement.
  int fRowWidth = -1;
  // The row under the pointer (rows without a widget) and the row the pressed button belongs to.
  TListBoxItem* fHoverRow = nullptr;
  TListBoxItem* fPressRow = nullptr;
  // A pointer event a row's widget passed on to the viewport (type and screen point).
  struct tPassedOn
  {
    QEvent::Type Type = QEvent::None;
    QPointF Global;
  } fPassedOn;
};

// The widget of a row that holds live controls: a child of the list's viewport over the row's
// cell, parent of the row's controls; it paints through the row and hands its pointer events to
// the row.
class tListBoxRowWidget : public QWidget
{
  Q_OBJECT
public:
  tListBoxRowWidget(TListBoxItem* aRow, QWidget* aParent);
  TListBoxItem* Row() const { return fRow; }

protected:
  bool event(QEvent* aEvent) override;
  void paintEvent(QPaintEvent* aEvent) override;

private:
  friend class TListBoxItem;
  TListBoxItem* fRow;
};

// One row of a TListBox: what it paints and how it answers the pointer. Created with a TListBox as
// owner it appends itself to that list and the list frees it; with another owner it is that
// object's child. A row is no widget: it gets one (Widget) only when it holds live controls.
class TListBoxItem : public QObject
{
  Q_OBJECT
public:
  explicit TListBoxItem(QWidget* aOwner = nullptr);
  ~TListBoxItem() override;

  // The list the row belongs to (nullptr when none), and its cell.
  TListBox* ListBox() const { return fListBox; }
  QListWidgetItem* Item() const { return fItem; }
  int Index() const;
  bool IsSelected() const;
  void SetIsSelected(bool aValue);
  bool Selectable() const;
  void SetSelectable(bool aValue);
  int Tag() const { return fTag; }
  void SetTag(int aValue) { fTag = aValue; }
  double Height() const { return fHeight; }
  void SetHeight(double aValue);
  const QString& Text() const { return fText; }
  void SetText(const QString& aValue);
  double FontSize() const { return fFontSize; }
  void SetFontSize(double aValue);
  tAlphaColor FontColor() const { return fFontColor; }
  void SetFontColor(tAlphaColor aValue);
  // Applies the named look of the styling module (to the row's widget, made for it).
  void SetStyleLookup(const QString& aName);

  // The row's size: its cell's width and its rounded height; rect() is at (0, 0).
  int width() const { return fWidth; }
  int height() const { return fPixelHeight; }
  QSize size() const { return QSize(fWidth, fPixelHeight); }
  QRect rect() const { return QRect(0, 0, fWidth, fPixelHeight); }
  // Gives the row a width until its list places it, and a height (as SetHeight does).
  void resize(int aWidth, int aHeight);
  // A disabled row passes the pointer events it is sent on to the list untouched (and its widget
  // is disabled).
  bool isEnabled() const { return fEnabled; }
  void setEnabled(bool aValue);
  // The cell's rectangle in the viewport; rect() for a row in no list.
  QRect geometry() const;
  // Whether the row's cell is in the list's viewport (as of the last placement).
  bool IsInView() const { return fInView; }
  // Repaints the row's cell (a part of it, in row coordinates).
  void update();
  void update(const QRect& aRect);
  // Points of the row to and from the given widget's coordinates and the screen's (through the
  // viewport; a row in no list maps as if at the viewport's origin of no widget).
  QPointF mapTo(const QWidget* aWidget, QPointF aPoint) const;
  QPoint mapTo(const QWidget* aWidget, QPoint aPoint) const { return mapTo(aWidget, QPointF(aPoint)).toPoint(); }
  QPointF mapToGlobal(QPointF aPoint) const;
  QPointF mapFromGlobal(QPointF aPoint) const;
  // The row's widget; nullptr while it holds no live control.
  QWidget* Widget() const { return fWidget; }
  // The row's widget, made on first use: over the cell while in view, the parent of the row's
  // controls.
  QWidget* EnsureWidget();
  // What the row's fonts are measured on: its widget, else its list's viewport (nullptr when none).
  const QPaintDevice* PaintDevice() const;
  // The row a row's widget belongs to; nullptr for any other widget.
  static TListBoxItem* RowOfWidget(const QObject* aWidget);

  // Paints the row onto a canvas in row coordinates; the list (or the row's widget) calls it.
  virtual void Paint(QPainter& aCanvas);

protected:
  // Hands the pointer events the list sends to the row (in row coordinates) to the handlers
  // below; event filters installed on the row see them first.
  bool event(QEvent* aEvent) override;
  // As a widget's: the defaults ignore the event, so the list goes on with it (selection, drag);
  // a double click goes to the press handler.
  virtual void mousePressEvent(QMouseEvent* aEvent);
  virtual void mouseReleaseEvent(QMouseEvent* aEvent);
  virtual void mouseDoubleClickEvent(QMouseEvent* aEvent);
  virtual void mouseMoveEvent(QMouseEvent* aEvent);
  virtual void enterEvent(QEnterEvent* aEvent);
  virtual void leaveEvent(QEvent* aEvent);
  // After the row's width or height changed.
  virtual void Resized() {}

private:
  friend class TListBox;
  friend class tListBoxRowWidget;
  void SetRowWidth(int aWidth);
  // Shows and places the widget over the cell, or hides it.
  void PlaceWidget(const QRect* aCell);

  TListBox* fListBox = nullptr;
  QListWidgetItem* fItem = nullptr;
  tListBoxRowWidget* fWidget = nullptr;
  int fTag = 0;
  double fHeight = 19;
  int fWidth = 100;
  int fPixelHeight = 19;
  bool fInView = false;
  bool fEnabled = true;
  QString fText;
  double fFontSize = 14;
  tAlphaColor fFontColor = 0xFFFFFFFF;
};

// ---------------------------------------------------------------------------------------------
// Columns

struct tColumnItem
{
  int32_t Width = 0;
  // Right edge within the row, from the widths of the visible columns; a hidden column keeps its
  // last value.
  int32_t RightEdge = 0;
  QString Text;
  // The column's help topic (UI string); -1 or 0 for none.
  int32_t HelpTopicStrID = -1;
  bool Visible = true;
  bool AllowClick = false;

  int32_t LeftEdge() const { return RightEdge - Width; }
};

using tArrayOfInt = std::vector<int32_t>;

class tListBoxColumns
{
public:
  tListBoxColumns(const std::vector<int>& aDefaultWidthArray, double aRowHeight, int aLeadingLockedColumns,
                  bool aClickableColumns);
  virtual ~tListBoxColumns() = default;
  tListBoxColumns(const tListBoxColumns&) = delete;
  tListBoxColumns& operator=(const tListBoxColumns&) = delete;

  virtual bool GetColumnVisible(int aColumnID) const;
  // Left edge of aColumnID to the right edge of column aColumnID + aColumnSpan - 1, 0 to RowHeight;
  // a floating last column reaches ListBoxWidth.
  virtual QRectF GetColumnRect(int aColumnID, int aColumnSpan) const;
  // The rounded right edge of the last visible column (0 when none is visible).
  virtual int GetMaximumWidth(int aDetailColumnCount) const;
  // The column whose right edge lies less than 3 px from aX (locked columns never), else -1.
  virtual int GetColumnEdgeAtX(int aX) const;

  void SetColumnVisible(int aColumnID, bool aValue);
  QString GetColumnTitle(int aColumnID) const;
  void SetColumnTitle(int aColumnID, const QString& aTitle);
  tColumnItem& GetItem(int aColumnIndex);
  const tColumnItem& GetItem(int aColumnIndex) const;
  // Non-positive widths are ignored silently.
  void SetColumnWidth(int aColumnID, int aWidth);
  tArrayOfInt GetColumnWidthArray() const;
  void SetColumnWidthArray(const tArrayOfInt& aWidthArray);
  // The column rectangle with its top-left moved by (6, 0) and by the left and top margins, its
  // bottom-right by the right and bottom margins.
  QRectF GetColumnRectWithMargins(int aColumnID, int aColumnSpan, const QMarginsF& aMargins) const;
  // The first visible column whose right edge is beyond aX; true when it exists and is clickable.
  bool GetClickableColumnAtX(int aX, int& aColumn) const;
  tHelpTopicDataArray GetColumnHelpTopics() const;

  int Count() const { return int(fItems.size()); }
  int LeadingLockedColumnCount() const { return fLeadinglLockedColumnCount; }
  void SetLeadingLockedColumnCount(int aValue) { fLeadinglLockedColumnCount = aValue; }
  tAlphaColor RowSeperatorColor() const { return fRowSeperatorColor; }
  void SetRowSeperatorColor(tAlphaColor aValue) { fRowSeperatorColor = aValue; }
  const tNotifyEvent& OnColumnWidthChanged() const { return fOnColumnWidthChanged; }
  void SetOnColumnWidthChanged(tNotifyEvent aValue) { fOnColumnWidthChanged = std::move(aValue); }
  const tIntegerNotifyEvent& OnColumnClicked() const { return fOnColumnClicked; }
  void SetOnColumnClicked(tIntegerNotifyEvent aValue) { fOnColumnClicked = std::move(aValue); }
  int SortingColumnID() const { return fSortingColumnID; }
  // Only a clickable column: the same one again reverses the order, another one sorts ascending;
  // then OnColumnClicked.
  void SetSortingColumnID(int aValue);
  bool SortingReversed() const { return fSortingReversed; }
  bool LastColumnFloats() const { return fLastColumnFloats; }
  void SetLastColumnFloats(bool aValue) { fLastColumnFloats = aValue; }
  double ListBoxWidth() const { return fListBoxWidth; }
  void SetListBoxWidth(double aValue) { fListBoxWidth = aValue; }
  double RowHeight() const { return fRowHeight; }

protected:
  void UpdateEdges();
  // Asserts 0 <= aColumnID < Count with aWhere (unprefixed: raises).
  void CheckID(int aColumnID, const char* aWhere) const;

  int32_t fLeadinglLockedColumnCount = 0;
  tAlphaColor fRowSeperatorColor = 0xFF333333;
  tNotifyEvent fOnColumnWidthChanged;
  tIntegerNotifyEvent fOnColumnClicked;
  int32_t fSortingColumnID = -1;
  bool fSortingReversed = false;
  bool fLastColumnFloats = false;
  double fListBoxWidth = 0;
  std::vector<tColumnItem> fItems;
  double fRowHeight = 0;
};

// The last column is the template of the detail columns: detail id k >= Count lies (k - Count)
// template widths right of the last column; a row's detail cell i uses id Count - 1 + i.
class tListBoxDetailColumns : public tListBoxColumns
{
public:
  using tListBoxColumns::tListBoxColumns;

  bool GetColumnVisible(int aColumnID) const override;
  QRectF GetColumnRect(int aColumnID, int aColumnSpan) const override;
  int GetMaximumWidth(int aDetailColumnCount) const override;
  int GetColumnEdgeAtX(int aX) const override;
};

// ---------------------------------------------------------------------------------------------
// Cells

enum class tFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
KV_ENUM_LAST(tFontStyle, fsStrikeOut)
using tFontStyles = tSet<tFontStyle>;

struct tItemTextField
{
  // A span that reaches the row's last column, whatever columns the row has when it paints.
  static constexpr int32_t cToRowEnd = 1 << 20;

  int32_t Column = 0;
  int32_t ColumnSpan = 1;
  QString Text;
  tAlphaColor Color = 0xFFFFFFFF;
  double FontSize = 12;
  tFontStyles FontStyles;
  tTextAlign HorizAlign = tTextAlign::taLeading;
  // Added to the cell's corners: left and top to the top-left, right and bottom to the bottom-right.
  QMarginsF Margins;

  // Span 1, no font style.
  void Init(int aColumn, double aFontSize, tAlphaColor aColor, tTextAlign aHorizAlign, const QMarginsF& aMargins,
            const QString& aText);
};

struct tItemProcentBar
{
  bool fColorFromValue = false;
  int32_t fValue = 0;
  int32_t Column = 0;
  tAlphaColor FrontColor = 0xFF00FF00;
  QMarginsF Margins;

  // aFrontColor 0: the colour follows the value.
  void Init(int aColumn, int aValue, tAlphaColor aFrontColor, const QMarginsF& aMargins);
  int Value() const { return fValue; }
  void SetValue(int aValue);
  // The grey background and the coloured front part; nothing for a negative value.
  void Draw(QPainter& aCanvas, const QRectF& aRect) const;
  // The colour of a percentage: red below 50 and above 100, then orange, yellow-green, green.
  static tAlphaColor ColorOfValue(int aValue);
};

struct tItemVectorSymbol
{
  int32_t Column = 0;
  tVectorSymbolID VectorSymbolID = tVectorSymbolID::vsNone;
  double Scale = 1;
  // Qt::AlignTop, AlignBottom, AlignLeft or AlignRight move the point to that side of the cell;
  // anything else keeps the centre.
  Qt::Alignment Align = Qt::AlignCenter;
  QPointF Offset;

  void Init(int aColumn, tVectorSymbolID aVectorSymbolID, double aScale, Qt::Alignment aAlign, QPointF aOffset);
  QPointF GetSymbolPoint(const QRectF& aCellRect) const;
};

// ---------------------------------------------------------------------------------------------
// Rows

// A row whose sub-controls select it when the pointer moves over them.
class tCustomListBoxItemSubCtrl : public TListBoxItem
{
  Q_OBJECT
public:
  using TListBoxItem::TListBoxItem;

  // The mouse-move handler of every sub-control: the sender must carry this row (else an
  // assertion); the row is selected when it is not.
  void SubComponentMouseMove(QObject* aSender, Qt::KeyboardModifiers aShift, double aX, double aY);
  // Makes aControl a sub-control of this row: it carries the row and reports its moves.
  void AttachSubControl(QWidget* aControl);
  // The row a sub-control carries; nullptr when none.
  static QObject* RowOf(const QObject* aControl);

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
};

class tCustomListBoxItem : public tCustomListBoxItemSubCtrl
{
  Q_OBJECT
public:
  tCustomListBoxItem(QWidget* aOwner, tListBoxColumns* aColumns);
  ~tCustomListBoxItem() override;

  tListBoxColumns* Columns() const { return fColumns; }
  bool IsMarked() const { return fIsMarked; }
  void SetIsMarked(bool aValue);
  int SubItemCount() const { return int(fSubItems.size()); }
  void SetSubItemCount(int aValue);
  tCustomListBoxItem* GetSubItem(int aIndex) const { return fSubItems.at(size_t(aIndex)); }
  void SetSubItem(int aIndex, tCustomListBoxItem* aItem) { fSubItems.at(size_t(aIndex)) = aItem; }
  // Repaints this row and, recursively, its sub items.
  void RepaintWithSubItems();

  void Paint(QPainter& aCanvas) override;

  // Filled by the derived rows.
  std::vector<tItemTextField> fTextFields;
  std::vector<tItemProcentBar> fProcentBars;
  std::vector<tItemVectorSymbol> fVectorSymbols;
  tAlphaColor fBackgroundColor = 0;
  int32_t fDividerLineColumnLeft = 0;
  bool fAllowHover = true;

protected:
  std::vector<tCustomListBoxItem*> fSubItems;
  tListBoxColumns* fColumns;
  bool fIsMarked = false;
};

enum class tExpandValue : uint8_t { evaNone, evaCollapsed, evaExpanded };
KV_ENUM_LAST(tExpandValue, evaExpanded)

class tCustomExpandListBoxItem : public tCustomListBoxItem
{
  Q_OBJECT
public:
  using tCustomListBoxItem::tCustomListBoxItem;

  bool CanExpand() const { return fExpandValue != tExpandValue::evaNone; }
  bool IsExpanded() const { return fExpandValue == tExpandValue::evaExpanded; }
  void SetIsExpanded(bool aValue);
  void Paint(QPainter& aCanvas) override;

  tExpandValue fExpandValue = tExpandValue::evaNone;
};

enum class tPlayButtonState : uint8_t { pbsHidden, pbsPlayTriangle, pbsStopSquare };
KV_ENUM_LAST(tPlayButtonState, pbsStopSquare)

// A row with a play/stop button at its right, shown on the hovered or selected row.
class tCustomPlayListBoxItem : public tCustomListBoxItem
{
  Q_OBJECT
public:
  using tCustomListBoxItem::tCustomListBoxItem;

  tPlayButtonState PlayButtonState() const { return fPlayButtonState; }
  void SetPlayButtonState(tPlayButtonState aValue);
  // The button (nullptr before the first state change).
  tCtrlSkinBtnIcon* PlayButton() const { return fPlayButton; }
  tNotifyEvent OnPlayClick;
  tNotifyEvent OnStopClick;
  // What a click on the button does.
  void PlayButtonClick();

  // For the list box's mouse-move event: selects the selectable row under the point (or
  // deselects when the row there is not selectable); aHoverItem becomes the play row there.
  static void ListBoxMouseMove(QObject* aSender, double aX, double aY, tCustomPlayListBoxItem*& aHoverItem);
  // For the list box's change event: the selected row shows the play triangle, other rows showing
  // it are hidden unless hovered. Row 0 (the header) is never touched.
  static void ListBoxChange(TListBox* aListBox, tCustomPlayListBoxItem*& aHoverItem);
  // When playback ends: stop squares become the play triangle on the hover row, hidden elsewhere.
  static void PlayingStop(TListBox* aListBox, tCustomPlayListBoxItem* aHoverItem);

private:
  tPlayButtonState fPlayButtonState = tPlayButtonState::pbsHidden;
  tCtrlSkinBtnIcon* fPlayButton = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Header row

class tColumnHeaderListBoxItem : public tCustomListBoxItem, public iMultiHelpTopic
{
  Q_OBJECT
public:
  // aDetailedItems: the titles of the detail columns (one per detailed result).
  tColumnHeaderListBoxItem(QWidget* aOwner, tListBoxColumns* aColumns, const QStringList& aDetailedItems,
                           double aDeltaheight);

  int MaximumWidth() const { return fMaximumWidth; }
  int DetailColumnCount() const { return fDetailColumnCount; }
  int DragColumn() const { return fDragColumn; }
  void SetDetailItems(const QStringList& aDetailedItems);
  tHelpTopicDataArray GetHelpTopics() override;
  void Paint(QPainter& aCanvas) override;

  // m = the largest total width of the given sets and of the list's header rows; every set's
  // ListBoxWidth becomes the box's width; the box's tag takes m and its item width 0 when the box
  // is wider than m, else m.
  static void UpdateListBoxMaxWidth(TListBox* aListBox, const std::vector<tListBoxColumns*>& aColumnSets);
  // The width a column needs to show aTitle whole in the header (its font on aDevice, the title's
  // indent and a gap before the next column).
  static int TitleWidth(const QString& aTitle, const QPaintDevice* aDevice);
  // Each of the columns aFirst to aLast too narrow for its title is widened to show it whole.
  static void WidenColumnsToTitles(tListBoxColumns& aColumns, int aFirst, int aLast, const QPaintDevice* aDevice);
  // The width each of the columns 0 to aColumnCount - 1 needs to show the texts of aRows in it
  // whole (their fonts, the cell's indent and margins and a gap before the next column); 0 where
  // none has a text. Texts spanning columns are not counted. Each font and text is measured once.
  static std::vector<int> ColumnTextWidths(const std::vector<const tCustomListBoxItem*>& aRows, int aColumnCount,
                                           const QPaintDevice* aDevice);
  // Widens aColumnIDs, in the order given, towards the width their texts in aRows need, from the
  // room the visible columns leave in aTotalWidth; the rest of a column's text is left to elision.
  static void WidenColumnsToTexts(tListBoxColumns& aColumns, const std::vector<const tCustomListBoxItem*>& aRows,
                                  const std::vector<int>& aColumnIDs, double aTotalWidth, const QPaintDevice* aDevice);

protected:
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
  void SetDetailFields(const QStringList& aDetailedItems, double aDeltaheight);

  int32_t fMaximumWidth = 0;
  int32_t fDetailColumnCount = 0;
  int32_t fDragColumn = -1;
  double fMouseDownReferenceX = 0;
  bool fIsMouseDown = false;
};

// ---------------------------------------------------------------------------------------------
// Rows with sub-controls

// Low then high, MIDI tones.
struct tToneRange
{
  int8_t Lo = 0;
  int8_t Hi = 0;
};
using tToneRangeChangedEvent = std::function<void(tSender aSender, tToneRange& aNewToneRange)>;

class TRadiobutton : public QRadioButton
{
  Q_OBJECT
public:
  using QRadioButton::QRadioButton;
  int Tag() const { return fTag; }
  void SetTag(int aValue) { fTag = aValue; }
  QString GroupName() const { return fGroupName; }
  void SetGroupName(const QString& aValue) { fGroupName = aValue; }

private:
  int fTag = 0;
  QString fGroupName;
};

// How a sub-control is placed in its row.
enum class tSubAlign : uint8_t { saNone, saClient, saRight, saTopRight };
KV_ENUM_LAST(tSubAlign, saTopRight)

class tListBoxItemSubControls : public tCustomListBoxItemSubCtrl
{
  Q_OBJECT
public:
  // aOwner must be a widget (else an assertion); a TListBox takes the row as its last row.
  tListBoxItemSubControls(QWidget* aOwner, bool aUseWhiteText, bool aUseCustomCtrls, int aEnumValue);

  virtual QComboBox* AddComboBox(const QString& aCaptionText);
  virtual tCtrlComboBox* AddSubCustomCombo(const QString& aCaptionText, bool aIsStandAlone);

  TSkLabel* AddLabel(const QString& aCaptionText);
  TSkLabel* AddSubLabel(const QString& aCaptionText, bool aIsMainItem);
  TSkLabel* AddDetailLabel(const QString& aDetailText);
  QCheckBox* AddSubCheckBox(bool aIsMainItem);
  QCheckBox* AddCheckBox(bool aIsMainItem);
  TRadiobutton* AddSubRadioButton(bool aIsMainItem);
  TRadiobutton* AddRadioButton(bool aIsMainItem);
  tCtrlStepperBase* AddStepper(const QString& aCaptionText);
  tCtrlSkinBtnSegmentedList* AddSubSegmentButtons(int aButtonCount);
  void AddToneRangeSteppers(const tPitchRangeFileV6& aValues, double aRightMargin);
  // Enables the combo box and the custom combo box only.
  void SetSubControlsEnabled(bool aEnabled);

  int EnumValue() const { return fEnumValue; }
  void SetEnumValue(int aValue) { fEnumValue = aValue; }
  TSkLabel* TextLabel() const { return fTextLabel; }
  TSkLabel* DetailLabel() const { return fDetailLabel; }
  TRadiobutton* RadioButton() const { return fRadioButton; }
  QCheckBox* CheckBox() const { return fCheckBox; }
  QComboBox* ComboBox() const { return fComboBox; }
  tCtrlComboBox* CustomComboBox() const { return fCustomComboBox; }
  tCtrlStepperBase* Stepper() const { return fStepperLo; }
  tCtrlStepperBase* StepperHigh() const { return fStepperHigh; }
  tCtrlSkinBtnSegmentedList* SegmentButtons() const { return fSegmentButtons; }
  const tToneRangeChangedEvent& OnToneRangeChanged() const { return fOnToneRangeChanged; }
  void SetOnToneRangeChanged(tToneRangeChangedEvent aValue) { fOnToneRangeChanged = std::move(aValue); }

  // Places a control by alignment and margins (left, top, right, bottom) now and after resizes.
  void PlaceControl(QWidget* aControl, tSubAlign aAlign, const QMarginsF& aMargins);
  void SetControlMargins(QWidget* aControl, const QMarginsF& aMargins);
  // Lays the placed controls out again.
  void Realign();

protected:
  void Resized() override;
  // A label of the row: hit-testable, the row's sub-control, size 15 (large) or 12.
  TSkLabel* CreateLabel(const QString& aText, bool aLarge);
  // A stepper, skinned or plain as the row asks.
  tCtrlStepperBase* CreateStepper();
  void SetWhiteText(QWidget* aControl);

  int32_t fEnumValue;
  bool fUseWhiteText;
  bool fUseCustomCtrls;
  TSkLabel* fTextLabel = nullptr;
  TSkLabel* fDetailLabel = nullptr;
  TRadiobutton* fRadioButton = nullptr;
  QCheckBox* fCheckBox = nullptr;
  QComboBox* fComboBox = nullptr;
  tCtrlComboBox* fCustomComboBox = nullptr;
  tCtrlStepperBase* fStepperLo = nullptr;
  tCtrlStepperBase* fStepperHigh = nullptr;
  tCtrlSkinBtnSegmentedList* fSegmentButtons = nullptr;
  tToneRangeChangedEvent fOnToneRangeChanged;

private:
  void ToneRangeStepperChanged();

  struct tPlacement
  {
    QWidget* Control;
    tSubAlign Align;
    QMarginsF Margins;
    // saTopRight: the distance of the control's right side from the row's right edge.
    double RightDistance;
  };
  std::vector<tPlacement> fPlacements;
};

struct tSubControlItem
{
  TSkLabel* TxtLabel = nullptr;
  tCtrlStepperBase* Stepper = nullptr;

  void SetVisible(bool aVisible);
};

class tListBoxItemSubControlList : public tListBoxItemSubControls
{
  Q_OBJECT
public:
  using tListBoxItemSubControls::tListBoxItemSubControls;

  // A small label and a stepper, neither placed, appended as a pair.
  void AddSubLabelStepper(const QString& aLabelText, TSkLabel*& aLabel, tCtrlStepperBase*& aStepper);
  int SubItemCount() const { return int(fSubControlItems.size()); }
  const tSubControlItem& SubControlItem(int aIndex) const { return fSubControlItems.at(size_t(aIndex)); }
  void SetSubControlsVisible(bool aVisible);
  void SetSubControlIndexVisible(int aIndex, bool aVisible);
  // The first pair whose stepper's tag is aId.
  void SetSubControlIdVisible(int aId, bool aVisible);
  // The largest of aMinValue, the segment buttons' bottom and the bottoms of the visible labels
  // and steppers of the pairs.
  double GetBottomControlEdge(double aMinValue) const;

private:
  std::vector<tSubControlItem> fSubControlItems;
};

// ---------------------------------------------------------------------------------------------
// Master-detail lists and mode rows

struct tStepperInterchange
{
  tCtrlStepperBase* StepperHigh = nullptr;
  tCtrlStepperBase* StepperLow = nullptr;
  int32_t MinDistance = 0;

  // Keeps High - Low >= MinDistance by moving the other stepper of the pair.
  void StepperChanged(tCtrlStepperBase* aStepper) const;
};

class tMasterDetailListBoxSet
{
public:
  tMasterDetailListBoxSet(TListBox* aMasterList, TListBox* aDetailList);

  TListBox* Master() const { return fMasterList; }
  TListBox* Detail() const { return fDetailList; }
  const tIntegerNotifyEvent& OnBuildDetailList() const { return fOnBuildDetailList; }
  void SetOnBuildDetailList(tIntegerNotifyEvent aValue) { fOnBuildDetailList = std::move(aValue); }

  // Installs the master's change and the detail's mouse-leave handlers.
  void SetActive();
  // With the last selected master id (nothing before a selection).
  void ReBuildDetailList();
  // Calls OnBuildDetailList(detail list, aID) inside an update of the detail list.
  void ReBuildDetailList(int aID);
  TListBoxItem* AddMasterHeaderItem(const QString& aText);
  TListBoxItem* AddMasterItem();
  tListBoxItemSubControls* AddDetailFooterItem(const QString& aText);
  tListBoxItemSubControls* AddDetailHeaderItem(const QString& aText);

  std::vector<tStepperInterchange> SteppersInterchange;

private:
  void MasterChange();

  TListBox* fMasterList;
  TListBox* fDetailList;
  tIntegerNotifyEvent fOnBuildDetailList;
};

// A row of the list of training modes: one large caption that lights up under the pointer, can
// be dimmed or marked as an error, and may carry an icon button at its right.
class tListBoxItemModeList : public TListBoxItem
{
  Q_OBJECT
public:
  explicit tListBoxItemModeList(QWidget* aOwner);

  TSkLabel* CustomLabel() const { return fCustomLabel; }
  tCtrlSkinBtnIcon* CustomButton() const { return fButton; }
  double CustomButtonScale() const { return fCustomButtonScale; }
  // A new value scales the button's symbol y offset and scale from their defaults; on a row
  // without a button only the value is kept.
  void SetCustomButtonScale(double aValue);
  bool DimmedMode() const { return fDimmedMode; }
  void SetDimmedMode(bool aValue);
  bool ErrorMode() const { return fErrorMode; }
  void SetErrorMode(bool aValue);
  bool Active() const { return fActive; }
  void SetActive(bool aValue);
  void UpdateColors();
  tCtrlSkinBtnIcon* CreateCustomButton(double aOffsetX, double aOffsetY, double aScale, tVectorSymbolID aSymbol,
                                       tSkinBtnHost* aSkinBtnHost);
  // The caption's colour now.
  tAlphaColor CaptionColor() const { return fCaptionColor; }

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  void Resized() override;

private:
  QWidget* ButtonWidget() const;
  // Places the caption and the button.
  void Relayout();

  TSkLabel* fCustomLabel = nullptr;
  tCtrlSkinBtnIcon* fButton = nullptr;
  double fCustomButtonScale = 1;
  double fDefaultVectorSymbolOffsetY = 0;
  double fDefaultVectorSymbolScale = 1;
  bool fDimmedMode = false;
  bool fErrorMode = false;
  bool fActive = false;
  tAlphaColor fCaptionColor = 0xFF000000;
};
