#include "kernel/frInfoLayer.h"

#include "foundation/uOSDialogs.h"
#include "kernel/iMainWindowServices.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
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

// What a control shows, in pieces: its opaque pixels (their centres, in the layer's coordinates),
// grouped where they lie within two pixels of each other (the letters of a word, the parts of an
// icon, a face with what is drawn on it).
struct tInkPiece
{
  std::vector<QPointF> Points;
  QRectF Bounds;
};

std::vector<tInkPiece> InkPieces(QWidget* aControl, QPointF aTopLeft)
{
  std::vector<tInkPiece> pieces;
  const double ratio = std::max(1.0, aControl->devicePixelRatioF());
  const int w = int(std::ceil(aControl->width() * ratio));
  const int h = int(std::ceil(aControl->height() * ratio));
  if (w <= 0 || h <= 0)
    return pieces;
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  aControl->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  const auto ink = [&](int aX, int aY) {
    return qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(aY))[aX]) > 64;
  };
  const int reach = std::max(1, int(std::lround(2 * ratio)));
  std::vector<int> piece(size_t(w) * size_t(h), -1);
  std::vector<QPoint> open;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (piece[size_t(y) * size_t(w) + size_t(x)] >= 0 || !ink(x, y))
        continue;
      const int id = int(pieces.size());
      pieces.emplace_back();
      tInkPiece& found = pieces.back();
      piece[size_t(y) * size_t(w) + size_t(x)] = id;
      open.assign(1, QPoint(x, y));
      while (!open.empty()) {
        const QPoint p = open.back();
        open.pop_back();
        const QPointF at = aTopLeft + QPointF((p.x() + 0.5) / ratio, (p.y() + 0.5) / ratio);
        found.Points.push_back(at);
        found.Bounds |= QRectF(at - QPointF(0.5 / ratio, 0.5 / ratio), QSizeF(1 / ratio, 1 / ratio));
        for (int qy = std::max(0, p.y() - reach); qy <= std::min(h - 1, p.y() + reach); ++qy)
          for (int qx = std::max(0, p.x() - reach); qx <= std::min(w - 1, p.x() + reach); ++qx) {
            int& mark = piece[size_t(qy) * size_t(w) + size_t(qx)];
            if (mark < 0 && ink(qx, qy)) {
              mark = id;
              open.emplace_back(qx, qy);
            }
          }
      }
    }
  return pieces;
}

// The box of all aControl shows (its face, where it paints one), in the layer's coordinates.
QRectF InkBounds(QWidget* aControl, QPointF aTopLeft)
{
  QRectF bounds;
  for (const tInkPiece& piece : InkPieces(aControl, aTopLeft))
    bounds |= piece.Bounds;
  return bounds;
}

// A ring's stroke is 2 wide, inside its box; what it goes round or past keeps this gap to it.
constexpr double cRingGap = 2;
// A picture opaque over more than this share of it is a plate or a background's tile.
constexpr double cPlateCoverage = 0.9;
// The smallest ring worth drawing round a part of a control.
constexpr double cSmallestRing = 20;

// Whether a ring in aBox (a circle, or a band rounded at its ends) runs through a piece: ink of it
// under the stroke (or within the gap of it), or ink on both sides of the stroke.
// The radius of the corners of a ring in aBox: aCorner, or (negative) half its smaller side.
double CornerOf(const QRectF& aBox, double aCorner)
{
  const double half = std::min(aBox.width(), aBox.height()) / 2;
  return aCorner < 0 ? half : std::min(aCorner, half);
}

bool Crosses(const tInkPiece& aPiece, const QRectF& aBox, double aCorner = -1)
{
  // The ring is the line of points at its corners' radius from its middle rectangle (a segment for
  // a band rounded at its ends, a point for a circle).
  const double radius = CornerOf(aBox, aCorner);
  const QPointF from = aBox.topLeft() + QPointF(radius, radius);
  const QPointF to = aBox.bottomRight() - QPointF(radius, radius);
  const double outer = radius + cRingGap;
  const double inner = radius - 2 - cRingGap;
  bool in = false;
  bool out = false;
  for (const QPointF& p : aPiece.Points) {
    const QPointF nearest(std::clamp(p.x(), from.x(), to.x()), std::clamp(p.y(), from.y(), to.y()));
    const double d = std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
    if (d > inner && d < outer)
      return true;
    (d <= inner ? in : out) = true;
    if (in && out)
      return true;
  }
  return false;
}

// A word's box as a piece: a point at the middle of each of its pixels.
tInkPiece BoxPiece(const QRectF& aBox)
{
  tInkPiece piece;
  piece.Bounds = aBox;
  const int columns = std::max(1, int(std::lround(aBox.width())));
  const int rows = std::max(1, int(std::lround(aBox.height())));
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x)
      piece.Points.emplace_back(aBox.left() + aBox.width() * (x + 0.5) / columns,
                                aBox.top() + aBox.height() * (y + 0.5) / rows);
  return piece;
}

// A band round aHeld: the stroke and the gap a ring keeps along its long sides, its rounded ends
// beyond its short ones, on whole pixels.
QRectF BandRound(const QRectF& aHeld)
{
  const double clearance = 2 + cRingGap;
  const double end = std::ceil(std::min(aHeld.width(), aHeld.height()) / 2 + clearance);
  return QRectF((aHeld.height() > aHeld.width() ? aHeld.adjusted(-clearance, -end, clearance, end)
                                                : aHeld.adjusted(-end, -clearance, end, clearance))
                    .toAlignedRect());
}

// Whether a ring in aBox plainly runs across a piece: part of it well inside the stroke's middle
// line, part well outside (what a reader sees cut; a piece the stroke only grazes is not).
bool CutsAcross(const tInkPiece& aPiece, const QRectF& aBox, double aCorner = -1)
{
  const double radius = CornerOf(aBox, aCorner);
  const QPointF from = aBox.topLeft() + QPointF(radius, radius);
  const QPointF to = aBox.bottomRight() - QPointF(radius, radius);
  const double middle = radius - 1;
  bool in = false;
  bool out = false;
  for (const QPointF& p : aPiece.Points) {
    const QPointF nearest(std::clamp(p.x(), from.x(), to.x()), std::clamp(p.y(), from.y(), to.y()));
    const double d = std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
    in = in || d < middle - 1.5;
    out = out || d > middle + 1.5;
    if (in && out)
      return true;
  }
  return false;
}

bool Crosses(const tInkPiece& aPiece, QPointF aCentre, double aSize)
{
  return Crosses(aPiece, QRectF(aCentre - QPointF(aSize / 2, aSize / 2), QSizeF(aSize, aSize)));
}

const QColor cOrange = QColor::fromRgba(0xFFFFA500);

// A topic's circle: orange ring, no fill; takes its own clicks (they do nothing). Round a wide
// control it is drawn as a band rounded at its ends.
class tHelpCircle : public QWidget
{
public:
  tHelpCircle(QWidget* aParent, tInfoLayerFrame* aFrame, QSize aSize) : QWidget(aParent), fFrame(aFrame)
  {
    resize(aSize);
    setAttribute(Qt::WA_Hover);
  }

protected:
  void paintEvent(QPaintEvent* /*aEvent*/) override
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(cOrange, 2));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double corner = property(tInfoLayerFrame::cRingCornerProperty).toDouble();
    const double radius = corner > 0 ? std::max(0.0, std::min(corner - 1, std::min(ring.width(), ring.height()) / 2))
                                     : std::min(ring.width(), ring.height()) / 2;
    painter.drawRoundedRect(ring, radius, radius);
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
  // The text stands in the middle of the box, as far from its top edge as from its bottom one.
  Label_Popup->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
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
  // The words a ring keeps off.
  fWords = aRootControl ? WordsShown(aRootControl, origin + QPointF(aRootControl->pos()), Rectangle_Background)
                        : std::vector<tWordShown>();
  fPictures = aRootControl ? PicturesShown(aRootControl, origin + QPointF(aRootControl->pos()), Rectangle_Background)
                           : std::vector<tPictureShown>();
  for (int i = 0; i < fHelpTopicList.Count(); ++i) {
    tShowHelpData& entry = fHelpTopicList.Items(i);
    const int size = RingSize(entry.ControlBounds, entry.CircleCenter);
    QSize box(size, size);
    QPointF topLeft = entry.CircleCenter - QPointF(size / 2.0, size / 2.0);
    double corner = -1;
    // What the ring must hold: what its topic asks, else the part of a strip it is centred on.
    QRectF part(entry.CircleCenter -
                    QPointF(entry.HelpTopicData.fHoldSize.width() / 2, entry.HelpTopicData.fHoldSize.height() / 2),
                entry.HelpTopicData.fHoldSize);
    if (part.isEmpty())
      part = PartOfStrip(entry.CircleCenter, entry.TopicControl, entry.ControlBounds);
    if (const std::optional<QRectF> held = HoldBand(part.center(), part.size())) {
      box = held->size().toSize();
      topLeft = held->topLeft();
    } else if (size == cCircleSize) {
      QRectF fitted = FitRing(entry.CircleCenter, entry.TopicControl, entry.ControlBounds);
      if (const std::optional<tRoundRing> round = RoundThePicture(fitted, entry.TopicControl, entry.ControlBounds)) {
        fitted = round->Box;
        corner = round->Corner;
      } else if (CrossesWords(fitted, false)) {
        if (const std::optional<tRoundRing> face = RoundTheFace(entry.CircleCenter, entry.TopicControl)) {
          fitted = face->Box;
          corner = face->Corner;
        }
      }
      box = QSize(int(std::lround(fitted.width())), int(std::lround(fitted.height())));
      topLeft = fitted.topLeft();
    }
    auto* circle = new tHelpCircle(Rectangle_Background, this, box);
    // A box with rounded corners says so; a circle or a band rounded at its ends does not.
    if (corner >= 0 && corner < std::min(box.width(), box.height()) / 2.0)
      circle->setProperty(cRingCornerProperty, corner);
    circle->setProperty("Tag", entry.HelpTopicData.fProgStringID);
    SetTagString(circle, entry.HelpTopicData.ToTagString());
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
  fWords.clear();
  fPictures.clear();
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

bool tInfoLayerFrame::ClearOfOtherControls(const QRectF& aRing, const QWidget* aMarked, double aCorner) const
{
  const QRectF reach = aRing.adjusted(-cRingGap, -cRingGap, cRingGap, cRingGap);
  for (const tObstacle& other : fObstacles) {
    if (!other.Control || other.Control == aMarked || other.Control->isAncestorOf(aMarked) ||
        aMarked->isAncestorOf(other.Control) || !other.Control->isVisible() || !other.Bounds.intersects(reach))
      continue;
    for (const tInkPiece& piece : InkPieces(other.Control, other.Bounds.topLeft()))
      if (Crosses(piece, aRing, aCorner))
        return false;
  }
  return true;
}

std::optional<QRectF> tInfoLayerFrame::RoundTheText(const QRectF& aRing, QWidget* aMarked,
                                                    const QRectF& aMarkedBounds) const
{
  const auto* label = qobject_cast<const QLabel*>(aMarked);
  if (!label || label->text().isEmpty() || !label->isVisible() || aMarkedBounds.isEmpty())
    return std::nullopt;
  const std::vector<tInkPiece> words = InkPieces(aMarked, aMarkedBounds.topLeft());
  if (std::none_of(words.begin(), words.end(), [&](const tInkPiece& aPiece) { return Crosses(aPiece, aRing); }))
    return std::nullopt;
  return RoundTheInk(aMarked, aMarkedBounds);
}

std::optional<QRectF> tInfoLayerFrame::HoldBand(QPointF aCentre, QSizeF aHold) const
{
  if (aHold.isEmpty() || (aHold.width() <= cCircleSize - 12 && aHold.height() <= cCircleSize - 12))
    return std::nullopt;
  const QRectF band = BandRound(QRectF(aCentre - QPointF(aHold.width() / 2, aHold.height() / 2), aHold));
  if (!QRectF(Rectangle_Background->rect()).contains(band))
    return std::nullopt;
  return band;
}

const tInfoLayerFrame::tObstacle* tInfoLayerFrame::SmallestControlAt(QPointF aPoint, const QWidget* aWithin) const
{
  const tObstacle* smallest = nullptr;
  const auto area = [](const QRectF& aRect) { return aRect.width() * aRect.height(); };
  for (const tObstacle& obstacle : fObstacles)
    if (obstacle.Control && obstacle.Bounds.contains(aPoint) &&
        (!aWithin || obstacle.Control == aWithin || aWithin->isAncestorOf(obstacle.Control)) &&
        (!smallest || area(obstacle.Bounds) < area(smallest->Bounds)))
      smallest = &obstacle;
  return smallest;
}

bool tInfoLayerFrame::CrossesWords(const QRectF& aRing, bool aGrazing, double aCorner) const
{
  const QRectF reach = aRing.adjusted(-cRingGap, -cRingGap, cRingGap, cRingGap);
  return std::any_of(fWords.begin(), fWords.end(), [&](const tWordShown& aWord) {
    if (!aWord.Box.intersects(reach))
      return false;
    const tInkPiece piece = BoxPiece(aWord.Box);
    return aGrazing ? Crosses(piece, aRing, aCorner) : CutsAcross(piece, aRing, aCorner);
  });
}

std::optional<QRectF> tInfoLayerFrame::RoundTheInk(QWidget* aMarked, const QRectF& aMarkedBounds) const
{
  if (!aMarked || !aMarked->isVisible() || aMarkedBounds.isEmpty())
    return std::nullopt;
  const std::vector<tInkPiece> pieces = InkPieces(aMarked, aMarkedBounds.topLeft());
  QRectF ink;
  for (const tInkPiece& piece : pieces)
    ink |= piece.Bounds;
  if (ink.isEmpty())
    return std::nullopt;
  // The control's own words, as the words a ring keeps off are measured (a letter's measured box
  // reaches a little past its pixels).
  for (const tWordShown& word : fWords)
    if (word.Painter && (word.Painter == aMarked || aMarked->isAncestorOf(word.Painter)) && word.Box.intersects(ink))
      ink |= word.Box;
  if (ink.height() > cCircleSize)
    return std::nullopt;
  const QRectF band = BandRound(ink);
  if (!QRectF(Rectangle_Background->rect()).contains(band) ||
      std::any_of(pieces.begin(), pieces.end(), [&](const tInkPiece& aPiece) { return Crosses(aPiece, band); }) ||
      !ClearOfOtherControls(band, aMarked) || CrossesWords(band))
    return std::nullopt;
  return band;
}

std::optional<QRectF> tInfoLayerFrame::RoundTheCaption(QPointF aCentre, const QWidget* aMarked) const
{
  if (!aMarked)
    return std::nullopt;
  const tObstacle* under = SmallestControlAt(aCentre, aMarked);
  if (!under)
    return std::nullopt;
  QRectF caption;
  for (const tWordShown& word : fWords)
    if (word.Painter && (word.Painter == under->Control || under->Control->isAncestorOf(word.Painter)) &&
        under->Bounds.intersects(word.Box))
      caption |= word.Box;
  if (caption.isEmpty() || caption.height() > cCircleSize)
    return std::nullopt;
  const QRectF band = BandRound(caption);
  // Inside what the control shows round its caption (its face, which may stand inside the
  // control's edges), a gap clear of that face's edge: a band on the edge runs along it.
  QRectF face = InkBounds(under->Control, under->Bounds.topLeft());
  const double inset = 2 + cRingGap;
  if (!face.contains(caption))
    face = under->Bounds;
  if (!face.adjusted(inset, inset, -inset, -inset).contains(band) || CrossesWords(band))
    return std::nullopt;
  return band;
}

std::optional<tInfoLayerFrame::tRoundRing> tInfoLayerFrame::RoundTheFace(QPointF aCentre, const QWidget* aMarked) const
{
  const tObstacle* under = aMarked ? SmallestControlAt(aCentre, aMarked) : nullptr;
  if (!under || !under->Control)
    return std::nullopt;
  const QRectF face = InkBounds(under->Control, under->Bounds.topLeft());
  // (A panel larger than a control, the marked area itself, is no face to ring.)
  if (face.isEmpty() || face.height() > 2.5 * cCircleSize || face.width() > Rectangle_Background->width() / 2.0)
    return std::nullopt;
  // The least gap round the face; corners on about the face's own, so that they keep that gap too.
  const double clearance = 2 + cRingGap;
  const QRectF box = face.adjusted(-clearance, -clearance, clearance, clearance);
  const double corner = clearance + 1;
  if (!QRectF(Rectangle_Background->rect()).contains(box) || CrossesWords(box, true, corner) ||
      !ClearOfOtherControls(box, under->Control, corner))
    return std::nullopt;
  return tRoundRing{box, corner};
}

std::optional<tInfoLayerFrame::tRoundRing> tInfoLayerFrame::RoundThePicture(const QRectF& aRing, QWidget* aMarked,
                                                                            const QRectF& aMarkedBounds) const
{
  if (aRing.width() != aRing.height())
    return std::nullopt;
  const QPointF centre = aRing.center();
  const double radius = aRing.width() / 2;
  const double largest = 2.5 * cCircleSize;
  // What a ring holds keeps a gap a reader sees to its stroke: twice the least one.
  const double clearance = 2 + 2 * cRingGap;
  // The pictures under the ring's centre that it marks. What the ring lies on is no such picture: a
  // control's whole face or back buffer, and a plate or a background's tile (opaque all over) larger
  // than the ring.
  std::vector<const tPictureShown*> under;
  for (const tPictureShown& picture : fPictures) {
    // (A ring fitted round a small control's whole face, a button's with its caption, marks that
    // face.)
    const bool face =
        picture.Painter && picture.Target.width() >= picture.Painter->width() - 1 &&
        picture.Target.height() >= picture.Painter->height() - 1 &&
        (aRing.width() <= cCircleSize || picture.Painter->width() > largest || picture.Painter->height() > largest);
    const bool plate =
        picture.Coverage > cPlateCoverage && std::max(picture.Ink.width(), picture.Ink.height()) > 2 * radius;
    if (picture.Ink.contains(centre) && picture.Ink.width() <= largest && picture.Ink.height() <= largest && !face &&
        !plate)
      under.push_back(&picture);
  }
  // The smallest of them, with those it overlaps (the parts of one drawing: a microphone and the
  // arcs of its level): the ring goes round all of them.
  QRectF held;
  QPointF heldCentre;
  double reach = 0;
  // The smallest picture alone (its centre and reach), for the last resort below.
  QPointF alone;
  double aloneReach = 0;
  const QWidget* painter = aMarked;
  if (!under.empty()) {
    const tPictureShown* smallest = *std::min_element(under.begin(), under.end(), [](auto* a, auto* b) {
      return a->Ink.width() * a->Ink.height() < b->Ink.width() * b->Ink.height();
    });
    std::vector<const tPictureShown*> parts;
    for (const tPictureShown* picture : under)
      if (picture->Ink.intersects(smallest->Ink)) {
        parts.push_back(picture);
        held |= picture->Ink;
      }
    heldCentre = parts.size() == 1 ? smallest->Ink.center() : held.center();
    alone = smallest->Ink.center();
    aloneReach = smallest->Reach;
    if (smallest->Painter)
      painter = smallest->Painter;
    for (const tPictureShown* picture : parts) {
      const QPointF off = picture->Ink.center() - heldCentre;
      reach = std::max(reach, std::hypot(off.x(), off.y()) + picture->Reach);
    }
  } else if (aMarked && aMarked->isVisible() && (aMarkedBounds.width() > largest || aMarkedBounds.height() > largest)) {
    // A large control painted as one picture (a pad with its gloves above its caption, window
    // wide): the piece of what it shows under the centre. (A small one FitRing has rung already.)
    for (const tInkPiece& piece : InkPieces(aMarked, aMarkedBounds.topLeft()))
      if (piece.Bounds.contains(centre) && piece.Bounds.width() <= largest && piece.Bounds.height() <= largest &&
          Crosses(piece, aRing)) {
        held = piece.Bounds;
        heldCentre = held.center();
        for (const QPointF& p : piece.Points)
          reach = std::max(reach, std::hypot(p.x() - heldCentre.x(), p.y() - heldCentre.y()));
        alone = heldCentre;
        aloneReach = reach;
        break;
      }
  }
  if (held.isEmpty())
    return std::nullopt;
  // A ring that holds it already stays.
  const QPointF off = heldCentre - centre;
  if (std::hypot(off.x(), off.y()) + reach <= radius - clearance)
    return std::nullopt;
  // Inside the layer, a gap clear of its edges.
  const QRectF frame = QRectF(Rectangle_Background->rect()).adjusted(cRingGap, cRingGap, -cRingGap, -cRingGap);
  const double size = std::ceil(2 * (reach + clearance));
  const QRectF round(heldCentre - QPointF(size / 2, size / 2), QSizeF(size, size));
  // Clear of what the controls beside it show.
  const auto clear = [&](const QRectF& aRing, double aCorner) {
    return !painter || ClearOfOtherControls(aRing, painter, aCorner);
  };
  if (size <= largest && frame.contains(round) && !CrossesWords(round) && clear(round, -1))
    return tRoundRing{round, size / 2};
  // Where no circle fits (a button at the window's foot), a box with rounded corners round it.
  const QRectF box = held.adjusted(-clearance, -clearance, clearance, clearance).toAlignedRect();
  const double corner = std::min(cRingCorner, std::min(box.width(), box.height()) / 2);
  if (frame.contains(box) && !CrossesWords(box, true, corner) && clear(box, corner))
    return tRoundRing{box, corner};
  // Else (a small microphone standing on the window's lowest rows, which no ring holds whole inside
  // it) a ring the least gap round its smallest part, moved into the layer by a pixel or two.
  const double least = std::ceil(2 * (aloneReach + 2 + cRingGap));
  QRectF moved(alone - QPointF(least / 2, least / 2), QSizeF(least, least));
  const QRectF layer(Rectangle_Background->rect());
  const QPointF shift(std::max(0.0, layer.left() - moved.left()) - std::max(0.0, moved.right() - layer.right()),
                      std::max(0.0, layer.top() - moved.top()) - std::max(0.0, moved.bottom() - layer.bottom()));
  moved.translate(shift);
  if (least <= largest && std::abs(shift.x()) <= 2 * cRingGap && std::abs(shift.y()) <= 2 * cRingGap &&
      !CrossesWords(moved) && clear(moved, -1))
    return tRoundRing{moved, least / 2};
  return std::nullopt;
}

QRectF tInfoLayerFrame::PartOfStrip(QPointF aCentre, QWidget* aMarked, const QRectF& aMarkedBounds)
{
  if (!aMarked || !aMarked->isVisible() || aMarkedBounds.height() > cCircleSize - 12 ||
      aMarkedBounds.width() <= 2.5 * cCircleSize || !aMarkedBounds.contains(aCentre))
    return QRectF();
  QImage image(aMarked->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  aMarked->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  const QPoint at = (aCentre - aMarkedBounds.topLeft()).toPoint();
  if (!image.rect().contains(at))
    return QRectF();
  // The run of the colour under the centre along its row and its column.
  const QRgb colour = image.pixel(at);
  if (qAlpha(colour) < 128)
    return QRectF();
  const auto same = [&](int aX, int aY) {
    const QRgb p = image.pixel(aX, aY);
    return std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
               std::abs(qBlue(p) - qBlue(colour)) + std::abs(qAlpha(p) - qAlpha(colour)) <
           48;
  };
  int left = at.x(), right = at.x(), top = at.y(), bottom = at.y();
  while (left > 0 && same(left - 1, at.y()))
    --left;
  while (right < image.width() - 1 && same(right + 1, at.y()))
    ++right;
  while (top > 0 && same(at.x(), top - 1))
    --top;
  while (bottom < image.height() - 1 && same(at.x(), bottom + 1))
    ++bottom;
  // The whole strip in one colour is no part of it.
  if (left == 0 && right == image.width() - 1)
    return QRectF();
  return QRectF(aMarkedBounds.topLeft() + QPointF(left, top), QSizeF(right - left + 1, bottom - top + 1));
}

QRectF tInfoLayerFrame::FitRing(QPointF aCentre, QWidget* aMarked, const QRectF& aMarkedBounds) const
{
  const QRectF fitted = FitRingOnControl(aCentre, aMarked, aMarkedBounds);
  if (!CrossesWords(fitted, false))
    return fitted;
  if (const std::optional<QRectF> band = RoundTheInk(aMarked, aMarkedBounds))
    return *band;
  if (const std::optional<QRectF> band = RoundTheCaption(aCentre, aMarked))
    return *band;
  // A strip too wide for a band (the lesson's progress, window wide, under the status line): a
  // smaller ring on the same centre, as large as keeps it off the words.
  if (fitted.width() == fitted.height())
    for (double size = fitted.width() - 2; size >= cSmallestRing; size -= 2) {
      const QRectF smaller(fitted.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
      if (!CrossesWords(smaller) && ClearOfOtherControls(smaller, aMarked))
        return smaller;
    }
  return fitted;
}

QRectF tInfoLayerFrame::FitRingOnControl(QPointF aCentre, QWidget* aMarked, const QRectF& aMarkedBounds) const
{
  const double size = cCircleSize;
  const QRectF ring(aCentre - QPointF(size / 2, size / 2), QSizeF(size, size));
  if (const std::optional<QRectF> band = RoundTheText(ring, aMarked, aMarkedBounds))
    return *band;
  const double largest = 2.5 * cCircleSize;
  // The control the ring lies on: the smallest of the controls under its centre.
  const tObstacle* under = SmallestControlAt(aCentre);
  if (!under || under->Bounds.width() > largest || under->Bounds.height() > largest)
    return ring;
  QWidget* control = under->Control;
  const std::vector<tInkPiece> pieces = InkPieces(control, under->Bounds.topLeft());
  QRectF inkBounds;
  for (const tInkPiece& piece : pieces)
    inkBounds |= piece.Bounds;
  // A ring whose box holds all the control shows, or one that runs through none of it, stays.
  if (pieces.empty() || ring.adjusted(-cRingGap, -cRingGap, cRingGap, cRingGap).contains(inkBounds) ||
      std::none_of(pieces.begin(), pieces.end(),
                   [&](const tInkPiece& aPiece) { return Crosses(aPiece, aCentre, size); }))
    return ring;
  const double w = under->Bounds.width();
  const double h = under->Bounds.height();
  const bool squarish = std::max(w, h) <= 1.25 * std::min(w, h);
  // A ring round aHeld: centred on them, a gap clear of their farthest ink; none if it would run
  // through another piece of the control or through what another control beside it shows, or if it
  // is larger than a ring where the control is not about as high as it is wide.
  const QRectF frame(Rectangle_Background->rect());
  const auto clearAt = [&](QPointF aRingCentre, double aRingSize) {
    if (std::any_of(pieces.begin(), pieces.end(),
                    [&](const tInkPiece& aPiece) { return Crosses(aPiece, aRingCentre, aRingSize); }))
      return false;
    return ClearOfOtherControls(
        QRectF(aRingCentre - QPointF(aRingSize / 2, aRingSize / 2), QSizeF(aRingSize, aRingSize)), control);
  };
  const auto roundThem = [&](const std::vector<const tInkPiece*>& aHeld) -> std::optional<QRectF> {
    QRectF bounds;
    for (const tInkPiece* piece : aHeld)
      bounds |= piece->Bounds;
    const QPointF centre = bounds.center();
    double farthest = 0;
    for (const tInkPiece* piece : aHeld)
      for (const QPointF& p : piece->Points)
        farthest = std::max(farthest, std::hypot(p.x() - centre.x(), p.y() - centre.y()));
    const double ringSize = std::ceil(2 * (farthest + 2 + cRingGap));
    if (ringSize < cSmallestRing || ringSize > largest || (ringSize > cCircleSize && !squarish))
      return std::nullopt;
    // Inside the layer where a shift of a pixel or two does it (a bar at the window's foot), else
    // where it is centred.
    const QRectF box(centre - QPointF(ringSize / 2, ringSize / 2), QSizeF(ringSize, ringSize));
    const QPointF shift(std::max(0.0, frame.left() - box.left()) - std::max(0.0, box.right() - frame.right()),
                        std::max(0.0, frame.top() - box.top()) - std::max(0.0, box.bottom() - frame.bottom()));
    if (!shift.isNull() && std::abs(shift.x()) <= 2 * cRingGap && std::abs(shift.y()) <= 2 * cRingGap &&
        clearAt(centre + shift, ringSize))
      return box.translated(shift);
    if (clearAt(centre, ringSize))
      return box;
    return std::nullopt;
  };
  // Round the piece the ring was meant for (the one nearest its centre), else round all of them.
  const tInkPiece* nearest = nullptr;
  double nearestDistance = 0;
  for (const tInkPiece& piece : pieces)
    for (const QPointF& p : piece.Points)
      if (const double d = std::hypot(p.x() - aCentre.x(), p.y() - aCentre.y()); !nearest || d < nearestDistance) {
        nearest = &piece;
        nearestDistance = d;
      }
  if (const std::optional<QRectF> round = roundThem({nearest}))
    return *round;
  std::vector<const tInkPiece*> all;
  for (const tInkPiece& piece : pieces)
    all.push_back(&piece);
  if (const std::optional<QRectF> round = roundThem(all))
    return *round;
  // A wide control no circle holds (a button of a row of answers, its word wider than a ring and
  // its neighbours close): a band round the control itself, clear of the controls beside it.
  const QRectF band = under->Bounds.adjusted(-cRingGap - 1, -cRingGap - 1, cRingGap + 1, cRingGap + 1);
  const bool bandClear =
      w > h && frame.contains(band) && std::none_of(fObstacles.begin(), fObstacles.end(), [&](const tObstacle& aOther) {
        return aOther.Control && aOther.Control != control && !aOther.Control->isAncestorOf(control) &&
               !control->isAncestorOf(aOther.Control) && aOther.Control->isVisible() && aOther.Bounds.intersects(band);
      });
  return bandClear ? band : ring;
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
  aPainter.save();
  aPainter.setRenderHint(QPainter::Antialiasing);
  aPainter.setPen(QPen(cOrange, 2));
  const QRectF ring(fPopupCircle->geometry());
  // A ring, a band or a box holds words, a picture or a whole control: its line starts at its edge,
  // not across what it holds (from the centre it ran through the settings gear it marked).
  const double corner = fPopupCircle->property(cRingCornerProperty).toDouble();
  QPainterPath outside;
  outside.addRect(QRectF(Rectangle_Background->rect()));
  QPainterPath held;
  if (ring.width() != ring.height() || corner > 0) {
    const double radius = CornerOf(ring, corner > 0 ? corner : -1);
    held.addRoundedRect(ring, radius, radius);
  } else
    held.addEllipse(ring);
  aPainter.setClipPath(outside.subtracted(held));
  aPainter.drawLine(ring.center(), PopupCorner(QRectF(Rectangle_Popup->geometry()), fPopupDirection));
  aPainter.restore();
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
