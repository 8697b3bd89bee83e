#include "kernel/frInfoLayer.h"

#include "foundation/uOSDialogs.h"
#include "kernel/iMainWindowServices.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
QPointer<tInfoLayerFrame> gInfoLayer;

// A control a user points at or types into (what a pop-up should not cover); scroll bars and
// panels are not.
bool IsPointedControl(const QWidget* aWidget)
{
  return qobject_cast<const QAbstractButton*>(aWidget) || aWidget->inherits("tCtrlBase") ||
         (qobject_cast<const QAbstractSlider*>(aWidget) && !qobject_cast<const QScrollBar*>(aWidget)) ||
         qobject_cast<const QComboBox*>(aWidget) || qobject_cast<const QLineEdit*>(aWidget) ||
         qobject_cast<const QAbstractSpinBox*>(aWidget);
}

const QColor cOrange = QColor::fromRgba(0xFFFFA500);

// A topic's circle: orange ring, no fill; takes its own clicks (they do nothing).
class tHelpCircle : public QWidget
{
public:
  tHelpCircle(QWidget* aParent, tInfoLayerFrame* aFrame, int aSize) : QWidget(aParent), fFrame(aFrame)
  {
    resize(aSize, aSize);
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
  // The controls a pop-up keeps clear of, in the same coordinates as the topics.
  fObstacles.clear();
  if (aRootControl) {
    const QPointF rootAt = origin + QPointF(aRootControl->pos());
    for (QWidget* w : aRootControl->findChildren<QWidget*>()) {
      if (!IsPointedControl(w) || !w->isVisibleTo(aRootControl) || Rectangle_Background->isAncestorOf(w))
        continue;
      fObstacles.push_back({w, QRectF(rootAt + QPointF(w->mapTo(aRootControl, QPoint(0, 0))), QSizeF(w->size()))});
    }
  }
  for (int i = 0; i < fHelpTopicList.Count(); ++i) {
    tShowHelpData& entry = fHelpTopicList.Items(i);
    const int size = RingSize(entry.ControlBounds, entry.CircleCenter);
    auto* circle = new tHelpCircle(Rectangle_Background, this, size);
    circle->setProperty("Tag", entry.HelpTopicData.fProgStringID);
    SetTagString(circle, entry.HelpTopicData.ToTagString());
    const QPointF topLeft = entry.CircleCenter - QPointF(size / 2.0, size / 2.0);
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
  fObstacles.clear();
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

int tInfoLayerFrame::RingSize(const QRectF& aControlBounds, QPointF aCircleCenter)
{
  const double w = aControlBounds.width();
  const double h = aControlBounds.height();
  const QPointF offCentre = aCircleCenter - aControlBounds.center();
  const bool centred = std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1;
  const bool small = w <= 2.5 * cCircleSize && h <= 2.5 * cCircleSize;
  const bool squarish = w > 0 && h > 0 && std::max(w, h) <= 1.25 * std::min(w, h);
  if (!centred || !small || !squarish || std::max(w, h) <= cCircleSize)
    return cCircleSize;
  return int(std::ceil(std::max(w, h))) + 4;
}

QRectF tInfoLayerFrame::ClearOfObstacles(const QRectF& aPopup, QPointF aCenter, Qt::Corner aDirection,
                                         const std::vector<QRectF>& aObstacles, const QRectF& aFrame)
{
  const auto clear = [&](const QRectF& aRect) {
    if (!aFrame.contains(aRect))
      return false;
    const QRectF kept = aRect.adjusted(-cObstacleGap, -cObstacleGap, cObstacleGap, cObstacleGap);
    return std::none_of(aObstacles.begin(), aObstacles.end(),
                        [&](const QRectF& aObstacle) { return kept.intersects(aObstacle); });
  };
  if (clear(aPopup) || !aFrame.contains(aPopup))
    return aPopup;
  const QPoint signs = tHelpTopics::GetDirectionSigns(aDirection);
  // The places where one of its edges just clears an obstacle: sideways towards the circle's side,
  // then up or down away from it; the nearest that clears them all.
  std::vector<QRectF> sideways;
  std::vector<QRectF> away;
  for (const QRectF& obstacle : aObstacles) {
    const QRectF towards = signs.x() > 0 ? aPopup.translated(obstacle.left() - cObstacleGap - aPopup.right(), 0)
                                         : aPopup.translated(obstacle.right() + cObstacleGap - aPopup.left(), 0);
    const bool reachesOver =
        signs.x() > 0 ? towards.left() >= aCenter.x() + cPopupReach : towards.right() <= aCenter.x() - cPopupReach;
    if (reachesOver && (signs.x() > 0 ? towards.left() < aPopup.left() : towards.left() > aPopup.left()))
      sideways.push_back(towards);
    const QRectF further = signs.y() < 0 ? aPopup.translated(0, obstacle.top() - cObstacleGap - aPopup.bottom())
                                         : aPopup.translated(0, obstacle.bottom() + cObstacleGap - aPopup.top());
    if (signs.y() < 0 ? further.top() < aPopup.top() : further.top() > aPopup.top())
      away.push_back(further);
  }
  const auto nearest = [&](std::vector<QRectF>& aPlaces) -> std::optional<QRectF> {
    std::sort(aPlaces.begin(), aPlaces.end(), [&](const QRectF& a, const QRectF& b) {
      const QPointF da = a.topLeft() - aPopup.topLeft();
      const QPointF db = b.topLeft() - aPopup.topLeft();
      return std::abs(da.x()) + std::abs(da.y()) < std::abs(db.x()) + std::abs(db.y());
    });
    for (const QRectF& place : aPlaces)
      if (clear(place))
        return place;
    return std::nullopt;
  };
  if (const std::optional<QRectF> place = nearest(sideways))
    return *place;
  if (const std::optional<QRectF> place = nearest(away))
    return *place;
  return aPopup;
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
  // Clear of the other rings and of the controls it does not explain.
  QWidget* explained = nullptr;
  std::vector<QRectF> obstacles;
  for (int i = 0; i < fHelpTopicList.Count(); ++i) {
    const tShowHelpData& entry = fHelpTopicList.Items(i);
    if (entry.Control == aCircle)
      explained = entry.TopicControl;
    else if (entry.Control)
      obstacles.push_back(QRectF(entry.Control->geometry()));
  }
  for (const tObstacle& obstacle : fObstacles)
    if (obstacle.Control && obstacle.Control->isVisible() &&
        !(explained && (explained == obstacle.Control || explained->isAncestorOf(obstacle.Control) ||
                        obstacle.Control->isAncestorOf(explained))))
      obstacles.push_back(obstacle.Bounds);
  const QRectF popup = ClearOfObstacles(QRectF(position, QSizeF(popupWidth, popupHeight)), center, fPopupDirection,
                                        obstacles, QRectF(Rectangle_Background->rect()));
  Rectangle_Popup->setGeometry(popup.toRect());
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
