/*
 * Draws a one-line choice control and runs its pop-up list. Items are (text, id) pairs in a vector
 * that grows by doubling from 5 slots, with fItemCount as the used part. SetItemIndex is the one
 * path that changes the selection and the shown text and fires OnChanged. DropDown builds the
 * Qt::Popup frame and its list on first use, then fills, places and toggles it. Keys from both the
 * control and the pop-up go to HandleKey, and a click in the list selects and closes.
 */
#include "controls/uCtrlComboBox.h"

#include "foundation/uElidedText.h"
#include "foundation/uOSDialogs.h"

#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QFontMetricsF>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int cMarkColumn = 24;

// A black pop-up with white items: a 24-unit mark column ("❤" for the selected item) and the
// text, leading-aligned without wrapping.
class tPopupItemDelegate : public QStyledItemDelegate
{
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override
  {
    aPainter->save();
    const QRectF r = aOption.rect;
    if (aOption.state & QStyle::State_Selected)
      aPainter->fillRect(r, QColor(0x60, 0x60, 0x60));
    aPainter->setPen(Qt::white);
    // FillPopup sets this role only on the selected item's row.
    if (aIndex.data(Qt::UserRole).toBool()) {
      aPainter->setFont(KitFont(10, false, aPainter->device()));
      aPainter->drawText(QRectF(r.left(), r.top(), cMarkColumn, r.height()), Qt::AlignCenter, QString(QChar(0x2764)));
    }
    aPainter->setFont(KitFont(13, false, aPainter->device()));
    aPainter->drawText(r.adjusted(cMarkColumn, 0, 0, 0), int(Qt::AlignLeft | Qt::AlignVCenter),
                       aIndex.data().toString());
    aPainter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override
  {
    // The fixed 20 must match ItemHeight, which FillPopup uses for the pop-up's height and offset.
    return QSize(QStyledItemDelegate::sizeHint(aOption, aIndex).width(), 20);
  }
};

// The pop-up frame: tells the combo box when it closes and hands keys to it.
class tComboPopup : public QFrame
{
public:
  // As a Qt::Popup it closes itself on a click outside; hideEvent then tells the combo box, so its
  // dropped-down flag follows.
  tComboPopup(tCtrlComboBox* aComboBox, std::function<void()> aOnClosed)
      : QFrame(aComboBox, Qt::Popup), fComboBox(aComboBox), fOnClosed(std::move(aOnClosed))
  {
    setStyleSheet(QStringLiteral("background-color: black; color: white; border: none;"));
  }

protected:
  void hideEvent(QHideEvent* aEvent) override
  {
    QFrame::hideEvent(aEvent);
    if (fOnClosed)
      fOnClosed();
  }
  // Keys the list ignores propagate to this frame and go on to HandleKey.
  void keyPressEvent(QKeyEvent* aEvent) override { fComboBox->HandleKey(aEvent); }

private:
  tCtrlComboBox* fComboBox;
  std::function<void()> fOnClosed;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// tPopupComboListBox

tPopupComboListBox::tPopupComboListBox(QWidget* aParent, tCtrlComboBox* aComboBox)
    : QListWidget(aParent), fComboBox(aComboBox)
{
  setItemDelegate(new tPopupItemDelegate(this));
  // Tracking makes the row under the hovering pointer current.
  setMouseTracking(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(true);
  setMinimumSize(16, 14);
}

void tPopupComboListBox::keyPressEvent(QKeyEvent* aEvent)
{
  aEvent->ignore();
}

void tPopupComboListBox::mousePressEvent(QMouseEvent* aEvent)
{
  // Replaces the list's own press handling; the choice waits for the release.
  fPressedPosition = aEvent->position();
  aEvent->accept();
}

void tPopupComboListBox::mouseMoveEvent(QMouseEvent* aEvent)
{
  if (QListWidgetItem* item = itemAt(aEvent->position().toPoint()))
    setCurrentItem(item);
  aEvent->accept();
}

void tPopupComboListBox::mouseReleaseEvent(QMouseEvent* aEvent)
{
  aEvent->accept();
  const QPointF p = aEvent->position();
  // Picks only after a recorded press (x of -1 means none) that is released less than 10 away: a
  // press at (30, 45) and a release at (34, 48) are 5 apart and count. Released over no item, it
  // just closes.
  if (fPressedPosition.x() <= 0 || std::hypot(p.x() - fPressedPosition.x(), p.y() - fPressedPosition.y()) >= 10)
    return;
  fPressedPosition = QPointF(-1, -1);
  if (QListWidgetItem* item = itemAt(p.toPoint()))
    fComboBox->SetItemIndex(row(item));
  fComboBox->CloseUp();
}

// ---------------------------------------------------------------------------------------------
// tCtrlComboBox

tCtrlComboBox::tCtrlComboBox(QWidget* aOwner) : tCtrlBase(aOwner)
{
  resize(width(), 20);
  setFocusPolicy(Qt::StrongFocus);
  SetStyleIsDark(false);
  // Gives 5 empty slots and index -1; OnChanged is not set yet, so nothing fires.
  Clear();
}

tCtrlComboBox::~tCtrlComboBox()
{
  // The pop-up must not call back while the combo box goes.
  delete fPopup;
  fPopup = nullptr;
}

void tCtrlComboBox::AddItem(const QString& aText, int aID)
{
  // Full storage doubles, to 5 at least: 5 slots become 10, then 20.
  if (fItemCount >= int(fItems.size()))
    fItems.resize(std::max<size_t>(5, fItems.size() * 2));
  fItems[size_t(fItemCount++)] = {aText, aID};
}

void tCtrlComboBox::SetItemText(int aIndex, const QString& aText)
{
  if (aIndex >= 0 && aIndex < fItemCount)
    fItems[size_t(aIndex)].Text = aText;
}

void tCtrlComboBox::Clear()
{
  fItems.assign(5, {});
  fItemCount = 0;
  SetItemIndex(-1);
}

tTextWithID tCtrlComboBox::GetItem(int aIndex) const
{
  kvAssert(aIndex >= 0 && aIndex < fItemCount, QStringLiteral("tCtrlComboBox.GetItem: aIndex out of range"));
  return fItems[size_t(aIndex)];
}

void tCtrlComboBox::SetItemIndex(int aValue)
{
  kvAssert(aValue >= -1 && aValue < fItemCount, QStringLiteral("tCtrlComboBox.SetItemIndex"));
  fItemIndex = aValue;
  fText = aValue >= 0 ? fItems[size_t(aValue)].Text : QString();
  update();
  if (OnChanged && fAllowFireOnChanged)
    OnChanged(this);
}

int tCtrlComboBox::GetSelectedID() const
{
  return fItemIndex >= 0 ? fItems[size_t(fItemIndex)].ID : -1;
}

bool tCtrlComboBox::SelectItemByID(int aID)
{
  // Events off while selecting; the caller's setting comes back afterwards, also on an exception.
  struct tRestore
  {
    tCtrlComboBox* Box;
    bool Allowed;
    ~tRestore() { Box->fAllowFireOnChanged = Allowed; }
  } restore{this, fAllowFireOnChanged};
  fAllowFireOnChanged = false;
  // The first item with the id wins; later duplicates are never selected.
  for (int i = 0; i < fItemCount; ++i)
    if (fItems[size_t(i)].ID == aID) {
      SetItemIndex(i);
      return true;
    }
  SetItemIndex(-1);
  return false;
}

void tCtrlComboBox::SetStyleIsDark(bool aStyleIsDark)
{
  fStateColors = aStyleIsDark ? tSkinStateColorArray{0xFF696969, 0xFF6200C4, 0xFF999999, 0xFFC0C0C0}
                              : tSkinStateColorArray{0xFFDCDCDC, 0xFF6200C4, 0xFF696969, 0xFFFFFFFF};
  // The text starts in the normal-state colour of the chosen set; DoStateChanged switches it with
  // the state.
  fTextColor = fStateColors[tSkinState::bsNormal];
  update();
}

void tCtrlComboBox::SetIsFramed(bool aValue)
{
  fIsFramed = aValue;
  update();
}

void tCtrlComboBox::SetFontSize(double aValue)
{
  fFontSize = aValue;
  update();
}

void tCtrlComboBox::DoStateChanged()
{
  fTextColor = fStateColors[fCurrentState];
  tCtrlBase::DoStateChanged();
}

void tCtrlComboBox::CreatePopup()
{
  auto* popup = new tComboPopup(this, [this] { PopupClosed(); });
  auto* layout = new QVBoxLayout(popup);
  // Zero margins let the list fill the frame; the frame is a child of the combo box, and the
  // destructor deletes it.
  layout->setContentsMargins(0, 0, 0, 0);
  fListBox = new tPopupComboListBox(popup, this);
  layout->addWidget(fListBox);
  fPopup = popup;
}

void tCtrlComboBox::PopupClosed()
{
  fDroppedDown = false;
}

void tCtrlComboBox::FillPopup(bool aByMouse)
{
  // The list is rebuilt on every opening, and the UserRole flag marks the selected row for the
  // delegate.
  fListBox->clear();
  for (int i = 0; i < fItemCount; ++i) {
    auto* item = new QListWidgetItem(fItems[size_t(i)].Text, fListBox);
    item->setData(Qt::UserRole, i == fItemIndex);
  }
  fListBox->setCurrentRow(fItemIndex);
  kvAssert(fListBox->ItemHeight() > 0, QStringLiteral("tCtrlComboBox.FillPopup"));
  const QFontMetricsF metrics(KitFont(fFontSize, false, this));
  // Width is the widest text plus the mark column and 16, at least 20; height is 20 per item,
  // capped by ScreenMetrics' client height when that is above 0.
  double popupWidth = 20;
  for (int i = 0; i < fItemCount; ++i)
    popupWidth = std::max(popupWidth, cMarkColumn + metrics.horizontalAdvance(fItems[size_t(i)].Text) + 16);
  double popupHeight = double(fItemCount) * fListBox->ItemHeight();
  if (ScreenMetrics.ClientSize.height() > 0)
    popupHeight = std::min(popupHeight, ScreenMetrics.ClientSize.height());
  // Below the control, right-aligned with it (10 further left when not framed), moved up so that
  // the selected item lies over the control.
  QPointF topLeft(width() - popupWidth - (fIsFramed ? 0 : 10), height() - (fItemIndex + 1) * fListBox->ItemHeight());
  // For a 20-high control with item 2 selected, the top is 20 - 3 * 20 = -40, so the rows sit at
  // -40, -20 and 0 and the selected row covers the control. With nothing selected, the list opens
  // just below.
  QPoint global = mapToGlobal(topLeft.toPoint());
  // Opened by mouse: kept on the screen under the pointer.
  if (aByMouse)
    if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
      const QRect area = screen->availableGeometry();
      // Keeps the whole pop-up inside the available area; a pop-up larger than the area keeps its
      // left or top edge there.
      global.setX(
          std::clamp(global.x(), area.left(), std::max(area.left(), area.left() + area.width() - int(popupWidth))));
      global.setY(
          std::clamp(global.y(), area.top(), std::max(area.top(), area.top() + area.height() - int(popupHeight))));
    }
  fPopup->setGeometry(QRect(global, QSize(int(std::ceil(popupWidth)), int(popupHeight))));
}

void tCtrlComboBox::DropDown()
{
  if (!fPopup)
    CreatePopup();
  // A drop-down on an open pop-up closes it; with no items nothing opens.
  if (fDroppedDown) {
    CloseUp();
    return;
  }
  if (fItemCount <= 0)
    return;
  // fMouseIsDown tells FillPopup whether the opening came from the mouse.
  FillPopup(fMouseIsDown);
  fDroppedDown = true;
  fPopup->show();
  // Focus moves with Qt::PopupFocusReason, which focusOutEvent lets pass without closing.
  fListBox->setFocus(Qt::PopupFocusReason);
}

void tCtrlComboBox::CloseUp()
{
  // Hiding also reaches PopupClosed; the flag is cleared here too for a pop-up that was not
  // visible.
  if (fPopup && fPopup->isVisible())
    fPopup->hide();
  fDroppedDown = false;
}

void tCtrlComboBox::mousePressEvent(QMouseEvent* aEvent)
{
  tCtrlBase::mousePressEvent(aEvent);
  if (aEvent->button() != Qt::LeftButton || !isEnabled())
    return;
  // DropDown reads fMouseIsDown before it is cleared.
  DropDown();
  // The control does not stay pressed while the list is open.
  fMouseIsDown = false;
  SetCurrentState(tSkinState::bsNormal);
}

void tCtrlComboBox::keyPressEvent(QKeyEvent* aEvent)
{
  tCtrlBase::keyPressEvent(aEvent);
  HandleKey(aEvent);
}

void tCtrlComboBox::HandleKey(QKeyEvent* aEvent)
{
  int key = aEvent->key();
  if (key == Qt::Key_Space)
    key = Qt::Key_Return;
  if (key == Qt::Key_Escape) {
    if (fDroppedDown)
      CloseUp();
    // Escape is consumed whether or not the list is open.
    aEvent->accept();
    return;
  }
  // While the list is open, keys move its current row; while it is closed, they move the selection
  // itself.
  int working = fDroppedDown && fListBox ? fListBox->currentRow() : fItemIndex;
  const int last = fItemCount - 1;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Return on an open list commits its row and then closes it through DropDown; on a closed
      // list it opens it.
      if (fDroppedDown)
        SetItemIndex(std::clamp(working, -1, last));
      DropDown();
      break;
    case Qt::Key_F4: DropDown(); break;
    case Qt::Key_Down:
      if (aEvent->modifiers().testFlag(Qt::AltModifier))
        DropDown();
      else if (working < last)
        ++working;
      break;
    case Qt::Key_Home: working = 0; break;
    case Qt::Key_End: working = last; break;
    case Qt::Key_Left:
    case Qt::Key_Up:
      if (working > 0)
        --working;
      break;
    case Qt::Key_Right:
      if (working < last)
        ++working;
      break;
    default: break;
  }
  // Without items every index is none.
  working = std::clamp(working, -1, last);
  // fDroppedDown is read after the switch, so a key that opened the list sets its row, and one
  // that closed it commits. When the list is closed, every key reaching here goes through
  // SetItemIndex, which fires OnChanged even when the index stays the same.
  if (fDroppedDown && fListBox)
    fListBox->setCurrentRow(working);
  else
    SetItemIndex(working);
  aEvent->accept();
}

void tCtrlComboBox::focusOutEvent(QFocusEvent* aEvent)
{
  tCtrlBase::focusOutEvent(aEvent);
  // Opening the pop-up moves the focus to it; any other loss closes the list.
  if (aEvent->reason() != Qt::PopupFocusReason && fDroppedDown)
    CloseUp();
}

void tCtrlComboBox::InternalPaint(QPainter& aCanvas)
{
  const double w = width();
  const double h = height();
  // The focus colour goes to the frame and chevron only; DisableFocusEffect turns it off.
  const bool focused = hasFocus() && !DisableFocusEffect();
  const QColor lineColor = ToQColor(focused ? 0xFFFFA500 : fTextColor);
  aCanvas.setFont(KitFont(fFontSize, false, aCanvas.device()));
  aCanvas.setPen(ToQColor(fTextColor));
  // Text is right-aligned and elided on the right, 3 in from the left and 19 clear of the chevron.
  const QRectF textRect(3, 1, std::max(0.0, w - 3 - 19), std::max(0.0, h - 1));
  aCanvas.drawText(textRect, int(Qt::AlignRight | Qt::AlignVCenter),
                   ElidedText(aCanvas.fontMetrics(), aCanvas.font(), fText, Qt::ElideRight, textRect.width()));
  QPen pen(lineColor);
  if (fIsFramed) {
    pen.setWidthF(1);
    aCanvas.setPen(pen);
    aCanvas.setBrush(Qt::NoBrush);
    // Half-unit offsets centre the 1-wide outline and the divider, 16 from the right, on pixels.
    aCanvas.drawPath(RoundRectPath(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4, cAllCorners));
    aCanvas.drawLine(QPointF(w - 16 + 0.5, 0.5), QPointF(w - 16 + 0.5, h - 0.5));
  }
  pen.setWidthF(2);
  aCanvas.setPen(pen);
  // Two 2-wide strokes meet 4 below the centre at (w - 8, h / 2 - 1) and form an 8-wide V.
  const QPointF centre(w - 8, h / 2 - 1);
  aCanvas.drawLine(centre + QPointF(-4, 0), centre + QPointF(0, 4));
  aCanvas.drawLine(centre + QPointF(4, 0), centre + QPointF(0, 4));
}
