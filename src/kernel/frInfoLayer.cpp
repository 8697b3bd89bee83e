#include "kernel/frInfoLayer.h"

#include "foundation/uOSDialogs.h"
#include "kernel/iMainWindowServices.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
QPointer<tInfoLayerFrame> gInfoLayer;

const QColor cOrange = QColor::fromRgba(0xFFFFA500);

// A topic's circle: orange ring, no fill; takes its own clicks (they do nothing).
class tHelpCircle : public QWidget
{
public:
  tHelpCircle(QWidget* aParent, tInfoLayerFrame* aFrame) : QWidget(aParent), fFrame(aFrame)
  {
    resize(tInfoLayerFrame::cCircleSize, tInfoLayerFrame::cCircleSize);
    setAttribute(Qt::WA_Hover);
  }

protected:
  void paintEvent(QPaintEvent* /*aEvent*/) override
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(cOrange, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
  void enterEvent(QEnterEvent* /*aEvent*/) override
  {
    if (fFrame)
      fFrame->ShowPopup(this);
  }
  void leaveEvent(QEvent* /*aEvent*/) override
  {
    if (fFrame)
      fFrame->HidePopup();
  }
  void mousePressEvent(QMouseEvent* aEvent) override { aEvent->accept(); }
  void mouseReleaseEvent(QMouseEvent* aEvent) override { aEvent->accept(); }

private:
  QPointer<tInfoLayerFrame> fFrame;
};

// The pop-up: dark fill, orange border.
class tHelpPopup : public QWidget
{
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent* /*aEvent*/) override
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(cOrange, 2));
    painter.setBrush(QColor::fromRgba(0x90000000));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 2, 2);
  }
};
}  // namespace

// The dark layer: closes the overlay on a click or a resize, draws the line to the pop-up.
class tInfoLayerBackground : public QWidget
{
public:
  tInfoLayerBackground(tInfoLayerFrame* aFrame) : QWidget(aFrame), fFrame(aFrame) {}

protected:
  void paintEvent(QPaintEvent* /*aEvent*/) override
  {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(0x70000000));
    if (fFrame)
      fFrame->PaintLine(painter);
  }
  void mousePressEvent(QMouseEvent* aEvent) override { aEvent->accept(); }
  void mouseReleaseEvent(QMouseEvent* aEvent) override
  {
    aEvent->accept();
    if (fFrame && rect().contains(aEvent->position().toPoint()))
      fFrame->Rectangle_BackgroundClick();
  }
  void resizeEvent(QResizeEvent* aEvent) override
  {
    QWidget::resizeEvent(aEvent);
    if (fFrame)
      fFrame->Rectangle_BackgroundResize();
  }
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override
  {
    if (aWatched == parent() && aEvent->type() == QEvent::Resize)
      setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(aWatched, aEvent);
  }

public:
  void FillParent(QWidget* aParent)
  {
    if (parentWidget())
      parentWidget()->removeEventFilter(this);
    setParent(aParent);
    if (aParent && aParent != fFrame) {
      aParent->installEventFilter(this);
      setGeometry(aParent->rect());
    }
  }

private:
  QPointer<tInfoLayerFrame> fFrame;
};

tInfoLayerFrame::tInfoLayerFrame(QWidget* aOwner) : QWidget(aOwner)
{
  setVisible(false);
  Rectangle_Background = new tInfoLayerBackground(this);
  Rectangle_Background->setVisible(false);
  Rectangle_Popup = new tHelpPopup(Rectangle_Background);
  Rectangle_Popup->setVisible(false);
  Label_Popup = new QLabel(Rectangle_Popup);
  QFont font = Label_Popup->font();
  font.setPixelSize(15);
  Label_Popup->setFont(font);
  Label_Popup->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
  Label_Popup->setWordWrap(true);
  Label_Popup->setAlignment(Qt::AlignLeading | Qt::AlignTop);
}

tInfoLayerFrame::~tInfoLayerFrame()
{
  fHelpTopicList.Clear();
  // The layer may live in another widget while it shows.
  if (Rectangle_Background && Rectangle_Background->parent() != this)
    delete Rectangle_Background.data();
}

void tInfoLayerFrame::CreateShow(QWidget* aRootControl, tShowWindowAction aShowWindowAction, QWidget* aParent)
{
  if (!gInfoLayer)
    gInfoLayer = new tInfoLayerFrame();
  gInfoLayer->fShowWindowAction = std::move(aShowWindowAction);
  gInfoLayer->ShowInfoLayer(aRootControl, aParent);
}

tInfoLayerFrame* tInfoLayerFrame::Instance()
{
  return gInfoLayer;
}

void tInfoLayerFrame::ShowInfoLayer(QWidget* aRootControl, QWidget* aParent)
{
  fCloseOnResize = false;
  Rectangle_Popup->setVisible(false);
  fPopupCircle = nullptr;
  QPointF origin;
  auto* background = static_cast<tInfoLayerBackground*>(Rectangle_Background.data());
  if (aParent) {
    background->FillParent(aParent);
    if (aRootControl)
      origin = -QPointF(aRootControl->pos());
  } else {
    QWidget* form = MainForm();
    if (!form)
      kvWarnInternal(QStringLiteral("tInfoLayerFrame.ShowInfoLayer: no main form"));
    background->FillParent(form ? form : static_cast<QWidget*>(this));
    // The topics are measured from the root control's parent; the layer covers the whole form
    // (its menu bar and any frame the root sits in included), so the origin is where that
    // parent lies in the form.
    if (form && aRootControl && form->isAncestorOf(aRootControl) && aRootControl->parentWidget())
      origin = QPointF(aRootControl->parentWidget()->mapTo(form, QPoint(0, 0)));
  }
  Rectangle_Background->setUpdatesEnabled(false);
  fHelpTopicList.Clear();
  fHelpTopicList.AddTopics(aRootControl, origin);
  for (int i = 0; i < fHelpTopicList.Count(); ++i) {
    tShowHelpData& entry = fHelpTopicList.Items(i);
    auto* circle = new tHelpCircle(Rectangle_Background, this);
    circle->setProperty("Tag", entry.HelpTopicData.fProgStringID);
    SetTagString(circle, entry.HelpTopicData.ToTagString());
    const QPointF topLeft = entry.CircleCenter - QPointF(cCircleSize / 2.0, cCircleSize / 2.0);
    circle->move(topLeft.toPoint());
    circle->setVisible(true);
    entry.Control = circle;
  }
  Rectangle_Background->setVisible(true);
  Rectangle_Background->raise();
  Rectangle_Background->setUpdatesEnabled(true);
  fCloseOnResize = true;
  ShowWindowAction(this, tWindowShowing::wsHelpOverlay, true, tWindowShowingAction::wsaNone, nullptr);
}

void tInfoLayerFrame::HideInfoLayer()
{
  Rectangle_Background->setVisible(false);
  static_cast<tInfoLayerBackground*>(Rectangle_Background.data())->FillParent(this);
  Rectangle_Popup->setVisible(false);
  fPopupCircle = nullptr;
  fHelpTopicList.Clear();
  ShowWindowAction(this, tWindowShowing::wsHelpOverlay, false, tWindowShowingAction::wsaNone, nullptr);
}

bool tInfoLayerFrame::IsVisible() const
{
  return !Rectangle_Background->isHidden();
}

void tInfoLayerFrame::ShowWindowAction(tSender aSender, tWindowShowing aWindow, bool aShow,
                                       tWindowShowingAction aAction, tNotifyEvent aEvent)
{
  if (!fShowWindowAction) {
    kvWarnInternal(QStringLiteral("tInfoLayerFrame.ShowWindowAction: ShowWindowAction not assigned"));
    return;
  }
  fShowWindowAction(aSender, aWindow, aShow, aAction, std::move(aEvent));
}

QPointF tInfoLayerFrame::PopupPosition(QPointF aCenter, Qt::Corner aDirection, QSizeF aPopupSize, int aPopUpOffsetX)
{
  QPointF position = aCenter;
  switch (aDirection) {
    case Qt::TopLeftCorner: position += QPointF(-aPopupSize.width(), -aPopupSize.height()); break;
    case Qt::TopRightCorner: position += QPointF(0, -aPopupSize.height()); break;
    case Qt::BottomLeftCorner: position += QPointF(-aPopupSize.width(), 0); break;
    case Qt::BottomRightCorner: break;
  }
  const QPoint signs = tHelpTopics::GetDirectionSigns(aDirection);
  return position + QPointF((aPopUpOffsetX * 40 + 50) * signs.x(), 50 * signs.y());
}

QPointF tInfoLayerFrame::PopupCorner(const QRectF& aPopup, Qt::Corner aDirection)
{
  switch (aDirection) {
    case Qt::TopLeftCorner: return aPopup.bottomRight();
    case Qt::TopRightCorner: return aPopup.bottomLeft();
    case Qt::BottomLeftCorner: return aPopup.topRight();
    case Qt::BottomRightCorner: return aPopup.topLeft();
  }
  return aPopup.topLeft();
}

void tInfoLayerFrame::ShowPopup(QWidget* aCircle)
{
  tHelpTopicData topic;
  if (!aCircle || !topic.FromTagString(TagString(aCircle)))
    return;
  const QString text = topic.GetHelpHintStr();
  const int popupWidth = PopupWidth(int(text.size()));
  const QMargins margins(10, 5, 7, 5);
  const int labelWidth = popupWidth - margins.left() - margins.right();
  const QRect measured = Label_Popup->fontMetrics().boundingRect(QRect(0, 0, labelWidth, 10000),
                                                                 Qt::TextWordWrap | Qt::AlignLeading, text);
  const int popupHeight = measured.height() + 20;
  Label_Popup->setText(text);
  Label_Popup->setGeometry(margins.left(), margins.top(), labelWidth, popupHeight - margins.top() - margins.bottom());
  const QPointF center = QRectF(aCircle->geometry()).center();
  fPopupDirection = tHelpTopics::GetPopUpDirection(center, QSizeF(Rectangle_Background->size()), popupHeight + 50);
  Rectangle_Popup->setProperty("Tag", int(fPopupDirection));
  const QPointF position = PopupPosition(center, fPopupDirection, QSizeF(popupWidth, popupHeight), topic.fPopUpOffsetX);
  Rectangle_Popup->setGeometry(QRectF(position, QSizeF(popupWidth, popupHeight)).toRect());
  fPopupCircle = aCircle;
  Rectangle_Popup->raise();
  Rectangle_Popup->setVisible(true);
  Rectangle_Background->update();
}

void tInfoLayerFrame::HidePopup()
{
  Rectangle_Popup->setVisible(false);
  Rectangle_Background->update();
}

void tInfoLayerFrame::PaintLine(QPainter& aPainter)
{
  if (Rectangle_Popup->isHidden() || !fPopupCircle)
    return;
  aPainter.setRenderHint(QPainter::Antialiasing);
  aPainter.setPen(QPen(cOrange, 2));
  aPainter.drawLine(QRectF(fPopupCircle->geometry()).center(),
                    PopupCorner(QRectF(Rectangle_Popup->geometry()), fPopupDirection));
}

void tInfoLayerFrame::Rectangle_BackgroundClick()
{
  HideInfoLayer();
}

void tInfoLayerFrame::Rectangle_BackgroundResize()
{
  if (IsVisible() && fCloseOnResize)
    HideInfoLayer();
}

void FreeInfoLayer()
{
  delete gInfoLayer.data();
}
