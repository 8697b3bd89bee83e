/*
 * Lays out titled sections of tiles in a vertically scrolling pane. The collection owns the
 * sections, each section owns its header and tiles, and all of them are children of an inner pane
 * that the scroll bar moves up by its value. UpdateControls stacks the sections and, when they are
 * taller than the widget, shows the bar and lays everything out again in the narrower width. Tile
 * clicks travel through their section to ItemSelected, and mouse moves over tiles or the
 * collection feed DragScroll.
 */
#include "controls/uCtrlCollection.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int cScrollBarWidth = 20;

// A plain widget that fills itself with one colour.
class tFilledWidget : public QWidget
{
public:
  tFilledWidget(QWidget* aParent, tAlphaColor aColor) : QWidget(aParent), fColor(aColor) {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(fColor));
  }

private:
  tAlphaColor fColor;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tiles and headers

tCtrlCollectionItem::tCtrlCollectionItem(QWidget* aParent) : QWidget(aParent)
{
  // Layout sets the real size. Tracking delivers moves with no button held, which DragScroll needs
  // in order to see that the button is up and end a drag.
  resize(250, 140);
  setMouseTracking(true);
}

void tCtrlCollectionItem::SetIsSelected(bool aValue)
{
  if (aValue == fIsSelected)
    return;
  fIsSelected = aValue;
  update();
}

void tCtrlCollectionItem::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const double w = width();
  // Selected tiles get a translucent fill under everything else; the icon that follows is drawn at
  // half its pixel size.
  if (fIsSelected)
    painter.fillRect(rect(), ToQColor(0x3CFFFFFF));
  // A tile without an icon shows none.
  if (ImageActivityIcon && !ImageActivityIcon->isNull())
    painter.drawImage(QRectF(44, 6, ImageActivityIcon->width() / 2.0, ImageActivityIcon->height() / 2.0),
                      *ImageActivityIcon);
  // The title shrinks by 2 from 18 until it is narrower than the tile; at 2 it stops whether or
  // not it fits.
  double titleSize = 18;
  while (titleSize > 2 && QFontMetricsF(KitFont(titleSize, false, this)).horizontalAdvance(ActivityTitle) >= w)
    titleSize -= 2;
  painter.setPen(Qt::white);
  painter.setFont(KitFont(titleSize, false, this));
  painter.drawText(QRectF(QPointF(0, 61), QPointF(w, 93)), Qt::AlignCenter, ActivityTitle);
  painter.setPen(ToQColor(0xFFC6C6C6));
  painter.setFont(KitFont(10, false, this));
  painter.drawText(QRectF(QPointF(10, 82), QPointF(w - 10, 127)), int(Qt::AlignCenter | Qt::TextWordWrap),
                   ActivityDescription);
  if (LockIcon && !LockIcon->isNull())
    painter.drawImage(QRectF(w - 43, 0, LockIcon->width() / 2.0, LockIcon->height() / 2.0), *LockIcon);
  // At 11 the lock text fits a box 51 wide at the right edge. Wider text with a space moves down
  // to 36 so it can wrap; wider text without one drops to 9 and, if still over 51, widens the box
  // to its rounded width plus 1, so a width of 55.4 gives d = 56.
  if (!LockText.isEmpty()) {
    double size = 11;
    double d = 51;
    double top = 26;
    const double textWidth = QFontMetricsF(KitFont(size, false, this)).horizontalAdvance(LockText);
    if (textWidth > 51) {
      if (LockText.contains(QLatin1Char(' '))) {
        top = 36;
      } else {
        size -= 2;
        const double smaller = QFontMetricsF(KitFont(size, false, this)).horizontalAdvance(LockText);
        if (smaller > 51)
          d = std::nearbyint(smaller) + 1;
      }
    }
    painter.setPen(ToQColor(LockTextColor));
    painter.setFont(KitFont(size, false, this));
    painter.drawText(QRectF(QPointF(w - d, top), QPointF(w, top + 40)), int(Qt::AlignCenter | Qt::TextWordWrap),
                     LockText);
  }
}

void tCtrlCollectionItem::mousePressEvent(QMouseEvent* aEvent)
{
  fPressed = aEvent->button() == Qt::LeftButton;
  aEvent->accept();
}

void tCtrlCollectionItem::mouseMoveEvent(QMouseEvent* aEvent)
{
  // Every move over a tile goes to DragScroll, so dragging on a tile scrolls the whole pane.
  if (OnDragMove)
    OnDragMove(aEvent);
  aEvent->accept();
}

void tCtrlCollectionItem::mouseReleaseEvent(QMouseEvent* aEvent)
{
  // A left press and a left release inside the tile make a click; a drag that ends on the tile
  // still counts here, and ItemSelected drops it.
  const bool click = fPressed && aEvent->button() == Qt::LeftButton && rect().contains(aEvent->position().toPoint());
  fPressed = false;
  aEvent->accept();
  if (click && OnClick)
    OnClick();
}

// A double click arrives as press, release, double click, release; fPressed stays false after the
// first release, so a left double click gives one OnClick and then one OnDblClick.
void tCtrlCollectionItem::mouseDoubleClickEvent(QMouseEvent* aEvent)
{
  aEvent->accept();
  if (OnDblClick)
    OnDblClick();
}

tCtrlCollectionHeader::tCtrlCollectionHeader(QWidget* aParent) : QWidget(aParent)
{
  // Events go to the pane beneath and on up to the collection, so a drag that starts on a header
  // still scrolls.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void tCtrlCollectionHeader::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(BackgroundColor));
  painter.setPen(Qt::white);
  painter.setFont(KitFont(FontSize, false, this));
  painter.drawText(QRectF(rect()), int(Qt::AlignCenter | Qt::TextWordWrap), Text);
}

// ---------------------------------------------------------------------------------------------
// Sections

tCtrlCollectionSection::tCtrlCollectionSection(QWidget* aOwner, tCtrlCollectionOptions* aOptions, int aIndexInList)
    : fOwner(aOwner), fCollectionHeader(std::make_unique<tCtrlCollectionHeader>(aOwner)), fOptions(aOptions),
      fIndexInList(aIndexInList)
{
  // The options are read once here; later changes do not reach this header, and Layout keeps using
  // its height.
  fCollectionHeader->resize(fCollectionHeader->width(), aOptions->SectionHeaderHeight);
  fCollectionHeader->BackgroundColor = aOptions->SectionHeaderBackgroundColor;
  fCollectionHeader->FontSize = aOptions->SectionHeaderFontSize;
  fCollectionHeader->show();
}

// The tag is the count before the append, so tags run 0, 1, 2 in order; clicks report the
// section's fIndexInList with the tile's tag.
tCtrlCollectionItem* tCtrlCollectionSection::AddItem()
{
  auto item = std::make_unique<tCtrlCollectionItem>(fOwner);
  tCtrlCollectionItem* tile = item.get();
  tile->SetTag(Count());
  tile->OnClick = [this, tile] {
    if (fOnSectionClicked)
      fOnSectionClicked(fIndexInList, tile->Tag());
  };
  tile->OnDblClick = [this, tile] {
    if (fOnSectionDblClick)
      fOnSectionDblClick(fIndexInList, tile->Tag());
  };
  tile->show();
  fItems.push_back(std::move(item));
  return tile;
}

// Fits as many columns as allow 10 between tiles, then shares out the spare width. With width 529
// and ItemWidth 250: span 539, columns 539 / 260 = 2, spare 269 - 250 = 19, and the tiles sit at
// aLeft + 9 and aLeft + 278.
int tCtrlCollectionSection::Layout(double aLeft, double aTop, double aWidth,
                                   const std::function<void(QMouseEvent*)>& aDragMove)
{
  const int itemW = fOptions->ItemWidth;
  const int itemH = fOptions->ItemHeight;
  const int headerH = fCollectionHeader->height();
  fCollectionHeader->setGeometry(int(std::lround(aLeft)), int(std::lround(aTop)), int(aWidth), headerH);
  const double y0 = aTop + headerH + 7;
  const double step = itemH + 7;
  const int span = int(std::nearbyint(aWidth + 10));
  // A layout narrower than one tile still has one column.
  const int columns = std::max(1, itemW + 10 > 0 ? span / (itemW + 10) : 1);
  const int spare = span / columns - itemW;
  const double leftMargin = aLeft + spare / 2;
  double lastRowTop = y0;
  for (int i = 0; i < Count(); ++i) {
    tCtrlCollectionItem* tile = fItems[size_t(i)].get();
    const double x = leftMargin + (i % columns) * (itemW + spare);
    const double y = y0 + (i / columns) * step;
    tile->setGeometry(int(std::lround(x)), int(std::lround(y)), itemW, itemH);
    tile->OnDragMove = aDragMove;
    lastRowTop = y;
  }
  // Returns one row step plus 7 below the last row. A 30-high header at 0, ItemHeight 140 and
  // three tiles in two columns give rows at 37 and 184 and a result of 338. A section without
  // tiles still takes one row.
  return int(std::nearbyint(lastRowTop + step)) + 7;
}

// ---------------------------------------------------------------------------------------------
// tCtrlCollection

tCtrlCollection::tCtrlCollection(QWidget* aOwner) : QWidget(aOwner)
{
  setMouseTracking(true);
  // The pane takes no mouse events of its own (they go on to the collection); its tiles do.
  fPaneControl = new QWidget(this);
  fPaneControl->setMouseTracking(true);
  fPaneControl->move(0, 0);
  // Stays hidden until the content overflows; the scroll bar is its child at (0, 0).
  fScrollBarBackground = new tFilledWidget(this, 0x40FFFFFF);
  fScrollBarBackground->hide();
  fVScrollBar = new QScrollBar(Qt::Vertical, fScrollBarBackground);
  fVScrollBar->setSingleStep(20);
  fVScrollBar->setFocusPolicy(Qt::NoFocus);
  // Tile and header geometry stays in pane coordinates, which therefore match scroll values.
  connect(fVScrollBar, &QScrollBar::valueChanged, this, [this](int aValue) { fPaneControl->move(0, -aValue); });
}

tCtrlCollection::~tCtrlCollection()
{
  fSections.clear();
}

tCtrlCollectionSection* tCtrlCollection::AddSection()
{
  auto section = std::make_unique<tCtrlCollectionSection>(fPaneControl, &fOptions, SectionCount());
  section->fOnSectionClicked = [this](int aSection, int aItem) { ItemSelected(aSection, aItem); };
  // The double-click callback as it is now; a later change does not reach this section.
  section->fOnSectionDblClick = OnItemDblClick;
  fSections.push_back(std::move(section));
  return fSections.back().get();
}

bool tCtrlCollection::ScrollBarShown() const
{
  return !fScrollBarBackground->isHidden();
}

// Each section starts where the previous Layout ended, beginning at (1, 0); the result is the
// content height.
int tCtrlCollection::LayoutSections(double aWidth)
{
  int top = 0;
  const auto drag = [this](QMouseEvent* aEvent) { DragScroll(aEvent); };
  for (const auto& section : fSections)
    top = section->Layout(1, top, aWidth, drag);
  return top;
}

void tCtrlCollection::UpdateControls()
{
  // The second pass, 20 narrower, runs only on overflow and can drop a column. A height of 400
  // with a final total of 520 gives a range of 0 to 120.
  double usedWidth = width() - 1;
  int total = LayoutSections(usedWidth);
  if (total > height()) {
    fScrollBarBackground->show();
    usedWidth = width() - cScrollBarWidth - 1;
    total = LayoutSections(usedWidth);
  } else {
    fScrollBarBackground->hide();
  }
  fScrollBarBackground->setGeometry(width() - cScrollBarWidth, 0, cScrollBarWidth, height());
  fVScrollBar->setGeometry(0, 0, cScrollBarWidth, height());
  fVScrollBar->setPageStep(std::max(1, height()));
  fVScrollBar->setRange(0, std::max(0, total - height()));
  fPaneControl->resize(int(usedWidth) + 1, total);
  fScrollBarBackground->raise();
}

void tCtrlCollection::Clear()
{
  // The pane keeps its old size until the next UpdateControls.
  fSelectedSection = -1;
  fSelectedItem = -1;
  fSections.clear();
}

int tCtrlCollection::GetMinItemWidth(int aColumnCount) const
{
  if (aColumnCount <= 0)
    return 0;
  // Width 561 and 2 columns give (561 - 20 - 10 - 1) / 2 = 265, and Layout at the resulting width
  // fits exactly 2 columns of that width.
  return int(std::trunc(double(width() - 20 - (aColumnCount - 1) * 10 - 1) / aColumnCount));
}

void tCtrlCollection::SelectItem(int aSectionIndex, int aItemIndex)
{
  // Indices are pulled down to the last section and its last item; an empty section or a negative
  // item means no selection. With two sections, the second holding 3 tiles, (5, 9) becomes (1, 2).
  if (aSectionIndex > SectionCount() - 1)
    aSectionIndex = SectionCount() - 1;
  if (aSectionIndex >= 0) {
    const int last = Sections(aSectionIndex)->Count() - 1;
    if (aItemIndex > last)
      aItemIndex = last;
    if (aItemIndex < 0)
      aSectionIndex = -1;
  }
  if (aSectionIndex != fSelectedSection || aItemIndex != fSelectedItem) {
    if (fSelectedSection >= 0 && fSelectedItem >= 0 && fSelectedSection < SectionCount() &&
        fSelectedItem < Sections(fSelectedSection)->Count())
      Sections(fSelectedSection)->Items(fSelectedItem)->SetIsSelected(false);
    if (aSectionIndex >= 0 && aItemIndex >= 0) {
      Sections(aSectionIndex)->Items(aItemIndex)->SetIsSelected(true);
      ScrollIntoView(aSectionIndex, aItemIndex);
    }
    fSelectedSection = aSectionIndex;
    fSelectedItem = aItemIndex;
  }
  update();
}

void tCtrlCollection::ScrollIntoView(int aSectionIndex, int aItemIndex)
{
  // If the span from the section header to the tile's bottom fits, the header goes to the top;
  // otherwise the tile's bottom goes to the bottom. With the header at 300, the bottom at 600 and
  // a height of 250, the value is 350.
  const QRect tile = Sections(aSectionIndex)->Items(aItemIndex)->geometry();
  const int headerY = Sections(aSectionIndex)->Header()->y();
  const int bottom = tile.y() + tile.height();
  if (height() > bottom - headerY)
    fVScrollBar->setValue(headerY);
  else
    fVScrollBar->setValue(bottom - height());
}

void tCtrlCollection::ItemSelected(int aSectionIndex, int aItemIndex)
{
  // A release that ends a drag of over 10 selects nothing; a move with the left button up clears
  // the flag.
  if (fIsDragging)
    return;
  SelectItem(aSectionIndex, aItemIndex);
  if (OnItemSelected)
    OnItemSelected(aSectionIndex, aItemIndex);
}

void tCtrlCollection::DragScroll(QMouseEvent* aEvent)
{
  if (!(aEvent->buttons() & Qt::LeftButton)) {
    fScrollAtClick = -1;
    fIsDragging = false;
    return;
  }
  // Uses global y because the tiles under the pointer move as the pane scrolls. The start is taken
  // at the first move with the button held, not at the press.
  const double globalY = aEvent->globalPosition().y();
  if (fScrollAtClick < 0) {
    fScrollAtClick = fVScrollBar->value();
    fGlobalPressY = globalY;
  }
  const double distance = globalY - fGlobalPressY;
  // The content follows the pointer: from value 100, a pointer 30 lower gives 70.
  fVScrollBar->setValue(int(std::lround(fScrollAtClick - distance)));
  fIsDragging = std::abs(distance) > 10;
}

void tCtrlCollection::mouseMoveEvent(QMouseEvent* aEvent)
{
  DragScroll(aEvent);
  aEvent->accept();
}

void tCtrlCollection::wheelEvent(QWheelEvent* aEvent)
{
  QWidget::wheelEvent(aEvent);
  if (!ScrollBarShown())
    return;
  // One notch (delta 120) scrolls by the single step of 20; a positive delta lowers the value.
  fVScrollBar->setValue(fVScrollBar->value() - fVScrollBar->singleStep() * aEvent->angleDelta().y() / 120);
  aEvent->accept();
}

void tCtrlCollection::resizeEvent(QResizeEvent* aEvent)
{
  QWidget::resizeEvent(aEvent);
  fVScrollBar->setPageStep(std::max(1, height()));
  if (fSections.empty())
    return;
  UpdateControls();
  if (fSelectedSection >= 0 && fSelectedItem >= 0)
    ScrollIntoView(fSelectedSection, fSelectedItem);
}

void tCtrlCollection::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  // The pane and its tiles paint over this fill and its faint 2-wide edge.
  painter.fillRect(rect(), ToQColor(fOptions.BackgroundColor));
  QPen pen(ToQColor(0x10FFFFFF));
  pen.setWidthF(2);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(rect()));
}
