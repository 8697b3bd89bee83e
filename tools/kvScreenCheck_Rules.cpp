#include "kvScreenCheck_Rules.h"

#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlSkinBtn.h"
#include "kernel/frInfoLayer.h"
#include "kernel/frProgress.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kvScreenCheck {

namespace {

// Two rectangles meet when they share more than this in both directions (pixels).
constexpr double cMeet = 1.0;
// A text and a mark of another control closer than this touch.
constexpr double cTouch = 3.5;
// The least gap kept free beside a text that is measured for room.
constexpr double cKeepClear = 4.0;

// The part of an element the user sees: within its clip, not under what was painted later.
QRectF Visible(const tElement& aElement)
{
  if (!aElement.Shown.isNull())
    return aElement.Shown;
  return aElement.Clip.isNull() ? aElement.Rect : aElement.Rect.intersected(aElement.Clip);
}

bool Meet(const QRectF& aFirst, const QRectF& aSecond, double aBy = cMeet)
{
  const QRectF common = aFirst.intersected(aSecond);
  return common.width() > aBy && common.height() > aBy;
}

bool IsAncestorOrSelf(const QWidget* aAncestor, const QWidget* aWidget)
{
  for (const QWidget* w = aWidget; w; w = w->parentWidget())
    if (w == aAncestor)
      return true;
  return false;
}

// The item view a widget is the viewport of.
QAbstractItemView* ViewOfViewport(const QWidget* aWidget)
{
  auto* view = aWidget ? qobject_cast<QAbstractItemView*>(aWidget->parentWidget()) : nullptr;
  return view && view->viewport() == aWidget ? view : nullptr;
}

// The scroll area whose viewport holds aWidget (nearest first).
QAbstractScrollArea* ScrollAreaAround(const QWidget* aWidget)
{
  for (const QWidget* w = aWidget; w; w = w->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
    if (area && area->viewport() == w)
      return area;
  }
  return nullptr;
}

bool IsEditable(const QWidget* aWidget)
{
  for (const QWidget* w = aWidget; w; w = w->parentWidget())
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        (qobject_cast<const QTextEdit*>(w) && !static_cast<const QTextEdit*>(w)->isReadOnly()))
      return true;
  return false;
}

bool IsEnabled(const QWidget* aWidget)
{
  return aWidget && aWidget->isEnabled();
}

QString Quoted(const QString& aText)
{
  QString text = aText.simplified();
  if (text.size() > 70)
    text = text.left(69) + QChar(0x2026);
  return QLatin1Char('"') + text + QLatin1Char('"');
}

bool LooksElided(const QString& aText)
{
  return aText.contains(QChar(0x2026));
}

} // namespace

// ---- Context ----

QWidget* tContext::OverlayOf(const QWidget* aWidget) const
{
  for (const QWidget* w = aWidget; w; w = w->parentWidget())
    for (QWidget* overlay : Overlays)
      if (overlay == w)
        return overlay;
  return nullptr;
}

QRectF tContext::RectOf(const QWidget* aWidget) const
{
  if (aWidget == Window())
    return QRectF(QPointF(0, 0), QSizeF(aWidget->size()));
  return QRectF(QPointF(aWidget->mapTo(Window(), QPoint(0, 0))), QSizeF(aWidget->size()));
}

std::vector<QWidget*> FindOverlays(QWidget* aWindow)
{
  std::vector<QWidget*> overlays;
  const auto add = [&](QWidget* aWidget) {
    if (aWidget && aWidget != aWindow && aWidget->isVisible() && aWindow->isAncestorOf(aWidget))
      overlays.push_back(aWidget);
  };
  if (tInfoLayerFrame* help = tInfoLayerFrame::Instance())
    add(help->Rectangle_Background);
  for (QWidget* widget : aWindow->findChildren<QWidget*>()) {
    const QString name = widget->objectName();
    if (name == QLatin1String("Layout_InstructionsHere") || name == QLatin1String("Layout_ExOptionsHere") ||
        name == QLatin1String("Rectangle_PopUp") || widget->inherits("tMicTuningFrame") ||
        widget->inherits("tCustomMessageBoxFrame") || widget->inherits("tProgressFrame"))
      add(widget);
    // The dimming layer of the kernel's dialogs, with the dialog on it.
    else if (auto* layer = qobject_cast<tFillLayer*>(widget); layer && layer->FillParent())
      add(widget);
  }
  return overlays;
}

std::vector<tPointerTarget> DefaultPointers()
{
  return {
      {QStringLiteral("Layout_InstructionsHere"), QStringLiteral("Image_Arrow"),
       [](QWidget* aWindow) -> QWidget* {
         // The first control button: New question, or Start.
         for (tCtrlBtnHost* host : aWindow->findChildren<tCtrlBtnHost*>())
           if (host->isVisible())
             return static_cast<QWidget*>(host->Button(0));
         return nullptr;
       }},
      {QStringLiteral("Layout_ExOptionsHere"), QStringLiteral("Image_ExOptionsHere"),
       [](QWidget* aWindow) { return aWindow->findChild<QWidget*>(QStringLiteral("SkinButton_ExerciseOptions")); }},
  };
}

QString WidgetName(const QWidget* aWidget)
{
  if (!aWidget)
    return QStringLiteral("(no widget)");
  // A viewport stands for its view.
  const QWidget* widget = aWidget;
  if (auto* area = qobject_cast<const QAbstractScrollArea*>(aWidget->parentWidget()))
    if (area->viewport() == aWidget)
      widget = area;
  const QString className = QString::fromLatin1(widget->metaObject()->className());
  return widget->objectName().isEmpty() ? className : QStringLiteral("%1 (%2)").arg(widget->objectName(), className);
}

QString ElementName(const tElement& aElement)
{
  switch (aElement.Kind) {
    case tElementKind::Text:
      if (IsSymbolFont(aElement.Font))
        return QStringLiteral("symbol of %1").arg(WidgetName(aElement.Widget));
      return Quoted(aElement.Text);
    case tElementKind::Picture: return QStringLiteral("picture of %1").arg(WidgetName(aElement.Widget));
    case tElementKind::Shape: return QStringLiteral("mark of %1").arg(WidgetName(aElement.Widget));
  }
  return QString();
}

// ---- cut ----
namespace {

// What the widget's own rectangle and those of its parents leave of it in the window.
QRectF BoundsOf(const tContext& aContext, const QWidget* aWidget)
{
  QRectF bounds = aContext.RectOf(aContext.Window());
  for (const QWidget* w = aWidget; w && w != aContext.Window(); w = w->parentWidget())
    bounds = bounds.intersected(aContext.RectOf(w));
  return bounds;
}

} // namespace

// A text, or a small picture or drawn part of a control, partly outside its widget, a parent or
// the window; a text also partly outside a clip its painter set (a cell). A picture clipped by its
// own painter is a frame of a strip, no fault. A list scrolled so that a row is half shown is no
// fault either: a scroll area may cut its contents in the direction it scrolls.
std::vector<tHit> RuleCut(const tContext& aContext)
{
  std::vector<tHit> hits;
  QHash<const QWidget*, QRectF> bounds;
  // A control that lays many pictures side by side (a keyboard's keys) shows a piece of a strip.
  QHash<const QWidget*, int> pictures;
  for (const tElement& e : aContext.Recording.Elements)
    if (e.Kind == tElementKind::Picture)
      ++pictures[e.Widget];
  for (const tElement& e : aContext.Recording.Elements) {
    const bool text = e.Kind == tElementKind::Text;
    if (!text && pictures.value(e.Widget) >= 20)
      continue;
    const bool small = e.Box.width() <= 96 && e.Box.height() <= 64;
    const bool part = (e.Kind == tElementKind::Picture && small) ||
                      (e.Kind == tElementKind::Shape && small && !e.Line && std::min(e.Box.width(), e.Box.height()) > 3);
    if ((!text && !part) || e.Rect.isEmpty() || !e.Widget || Visible(e).isEmpty() ||
        (!text && qobject_cast<const QScrollBar*>(e.Widget.data())))
      continue;
    auto found = bounds.constFind(e.Widget);
    if (found == bounds.constEnd())
      found = bounds.insert(e.Widget, BoundsOf(aContext, e.Widget));
    // A drawn part cut by its own control's edge belongs to a strip the control shows a piece of
    // (a keyboard); cut by a parent or the window, the control itself is cut.
    QRectF clip = text ? *found : BoundsOf(aContext, e.Widget->parentWidget());
    if (text && !e.OwnClip.isNull())
      clip = clip.intersected(e.OwnClip);
    if (!Meet(e.Rect, clip, 0))
      continue;
    // A stroke's pen reaches half its width past the shape: drawn parts get a pixel more.
    const double slack = text ? 1 : 2;
    const QRectF tolerant = clip.adjusted(-slack, -slack, slack, slack);
    const bool cutAcross = e.Rect.left() < tolerant.left() || e.Rect.right() > tolerant.right();
    const bool cutAlong = e.Rect.top() < tolerant.top() || e.Rect.bottom() > tolerant.bottom();
    if (!cutAcross && !cutAlong)
      continue;
    if (text && IsEditable(e.Widget))
      continue;
    QAbstractScrollArea* area = ScrollAreaAround(e.Widget);
    // A header scrolls with its view.
    if (auto* header = qobject_cast<QHeaderView*>(area))
      if (auto* view = qobject_cast<QAbstractScrollArea*>(header->parentWidget()))
        area = view;
    // A list of its own making that scrolls: a visible scroll bar beside the part that cuts.
    bool scrolled = false;
    for (const QWidget* w = e.Widget; w && w != aContext.Window(); w = w->parentWidget()) {
      if (aContext.RectOf(w).adjusted(-1, -1, 1, 1).contains(e.Rect))
        continue;
      const QWidget* around = w->parentWidget() ? w->parentWidget() : w;
      for (const QScrollBar* bar : around->findChildren<QScrollBar*>())
        if (bar->isVisible() && ((bar->orientation() == Qt::Vertical && cutAlong && !cutAcross) ||
                                 (bar->orientation() == Qt::Horizontal && cutAcross && !cutAlong)))
          scrolled = true;
      break;
    }
    if (scrolled)
      continue;
    if (area) {
      const QRectF viewport = aContext.RectOf(area->viewport()).adjusted(-1, -1, 1, 1);
      // Cut only by the viewport's edge in a direction the area scrolls: scrolled out of view.
      const bool scrollsAcross = area->horizontalScrollBar() && area->horizontalScrollBar()->isVisible();
      const bool scrollsAlong = area->verticalScrollBar() && area->verticalScrollBar()->isVisible();
      const bool byViewportAcross = e.Rect.left() < viewport.left() || e.Rect.right() > viewport.right();
      const bool byViewportAlong = e.Rect.top() < viewport.top() || e.Rect.bottom() > viewport.bottom();
      const bool acrossExplained = !cutAcross || (scrollsAcross && byViewportAcross);
      const bool alongExplained = !cutAlong || (scrollsAlong && byViewportAlong);
      if (acrossExplained && alongExplained)
        continue;
    }
    if (text) {
      hits.push_back({QStringLiteral("cut"), ElementName(e), e.Rect});
      continue;
    }
    // The drawn parts of one control make one finding.
    const QString name = QStringLiteral("part of %1").arg(WidgetName(e.Widget));
    const auto same = std::find_if(hits.begin(), hits.end(), [&](const tHit& aHit) { return aHit.Element == name; });
    if (same != hits.end())
      same->Rect = same->Rect.united(e.Rect);
    else
      hits.push_back({QStringLiteral("cut"), name, e.Rect});
  }
  return hits;
}

// ---- elided with room ----
namespace {

// A shape aText's own control paints after it in its row (a chevron, an arrow): it takes the room
// it stands in. Backgrounds and frames that hold the text take none.
bool ShapeAfterText(const tElement& aShape, const tElement& aText)
{
  if (aShape.Kind != tElementKind::Shape || aShape.Widget != aText.Widget || aShape.Hidden)
    return false;
  const QRectF rect = Visible(aShape);
  const QRectF& box = aText.Box;
  return !rect.isEmpty() && std::min(rect.bottom(), box.bottom()) - std::max(rect.top(), box.top()) > 1 &&
         rect.left() >= box.right() - 1 && !rect.contains(box);
}

// How far right of aElement's box the row is free: up to the next text or picture (or a shape its
// control paints after it), the next sibling control, the parent's edge or the window's edge, less
// a small gap.
double FreeRoomRight(const tContext& aContext, const tElement& aElement)
{
  const QWidget* widget = aElement.Widget;
  const QWidget* parent = widget && widget != aContext.Window() ? widget->parentWidget() : widget;
  double limit = std::min(aContext.RectOf(parent).right(), aContext.RectOf(aContext.Window()).right());
  const QRectF& box = aElement.Box;
  const auto sameRow = [&](const QRectF& aRect) {
    return std::min(aRect.bottom(), box.bottom()) - std::max(aRect.top(), box.top()) > 1;
  };
  const QWidget* overlay = aContext.OverlayOf(widget);
  for (const tElement& other : aContext.Recording.Elements) {
    if (&other == &aElement || aContext.OverlayOf(other.Widget) != overlay)
      continue;
    if (other.Kind == tElementKind::Shape && !ShapeAfterText(other, aElement))
      continue;
    const QRectF rect = Visible(other);
    if (rect.isEmpty() || !sameRow(rect) || rect.left() < box.right() - 1)
      continue;
    // A picture that holds the text (a background) is no obstacle.
    if (other.Kind == tElementKind::Picture && rect.contains(box))
      continue;
    limit = std::min(limit, rect.left());
  }
  if (parent && widget != parent)
    for (const QObject* child : parent->children()) {
      const auto* sibling = qobject_cast<const QWidget*>(child);
      if (!sibling || sibling == widget || !sibling->isVisible() || sibling->isWindow())
        continue;
      const QRectF rect = aContext.RectOf(sibling);
      if (sameRow(rect) && rect.left() >= box.right() - 1 && !rect.contains(box))
        limit = std::min(limit, rect.left());
    }
  return std::max(0.0, limit - cKeepClear - box.right());
}

// The room a painted row leaves free after its last text, picture or shape after the text, up to
// its control's edge: columns could give it to a shortened text.
double FreeAtRowEnd(const tContext& aContext, const tElement& aElement)
{
  const QRectF& box = aElement.Box;
  double last = box.right();
  for (const tElement& other : aContext.Recording.Elements) {
    if (other.Widget != aElement.Widget || (other.Kind == tElementKind::Shape && !ShapeAfterText(other, aElement)))
      continue;
    const QRectF rect = Visible(other);
    if (!rect.isEmpty() && std::min(rect.bottom(), box.bottom()) - std::max(rect.top(), box.top()) > 1)
      last = std::max(last, rect.right());
  }
  if (last <= box.right())
    return 0;
  // The columns are shared by the rows of one list, its title row among them: the end of a row is
  // free only as far as no other row of the list writes there.
  const QWidget* list = aElement.Widget ? aElement.Widget->parentWidget() : nullptr;
  const QRectF row = BoundsOf(aContext, aElement.Widget);
  if (list)
    for (const tElement& other : aContext.Recording.Elements) {
      if (!other.Widget || other.Widget == aElement.Widget || other.Widget->parentWidget() != list ||
          other.Kind == tElementKind::Shape)
        continue;
      const QRectF otherRow = BoundsOf(aContext, other.Widget);
      if (std::abs(otherRow.left() - row.left()) > 1 || std::abs(otherRow.width() - row.width()) > 1)
        continue;
      const QRectF rect = Visible(other);
      if (!rect.isEmpty())
        last = std::max(last, rect.right());
    }
  const double edge = row.right();
  return std::max(0.0, edge - cKeepClear - last);
}

// The room a row of an item view has to spare outside aColumn: columns wider than what they
// show, and the view's width beyond its last column.
double SpareInRow(QAbstractItemView* aView, int aColumn)
{
  QHeaderView* header = nullptr;
  if (auto* table = qobject_cast<QTableView*>(aView))
    header = table->horizontalHeader();
  else if (auto* tree = qobject_cast<QTreeView*>(aView))
    header = tree->header();
  QAbstractItemModel* model = aView->model();
  if (!header || !model || header->orientation() != Qt::Horizontal)
    return 0;
  double spare = 0;
  double used = 0;
  const QFontMetricsF headerMetrics(header->font());
  for (int c = 0; c < model->columnCount(aView->rootIndex()); ++c) {
    if (header->isSectionHidden(c))
      continue;
    const int width = header->sectionSize(c);
    used += width;
    if (c == aColumn)
      continue;
    const double title =
        headerMetrics.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 2 * cKeepClear + 12;
    const double wanted = std::max<double>(aView->sizeHintForColumn(c), title);
    spare += std::max(0.0, width - wanted);
  }
  spare += std::max(0.0, aView->viewport()->width() - used);
  return spare;
}

} // namespace

// A text shortened with "…" beside room that would hold it whole: the shortenings the program
// reports (with the whole text and the room it gave), and the texts item views and headers
// shorten by themselves (the model holds the whole text, the columns the room).
std::vector<tHit> RuleElidedWithRoom(const tContext& aContext)
{
  std::vector<tHit> hits;
  QSet<int> reported;
  for (const tElision& elision : aContext.Elisions) {
    if (elision.Mode == Qt::ElideNone)
      continue;
    const double whole = QFontMetricsF(elision.Font).horizontalAdvance(elision.FullText);
    for (const tElement& e : aContext.Recording.Elements) {
      if (e.Kind != tElementKind::Text || reported.contains(e.Order) || Visible(e).isEmpty())
        continue;
      if (e.Text != elision.Shortened && !(e.Text.size() > 1 && elision.Shortened.endsWith(e.Text) &&
                                           LooksElided(e.Text)))
        continue;
      if (std::abs(e.Font.pointSizeF() - elision.Font.pointSizeF()) > 0.5 && e.Font.pixelSize() != elision.Font.pixelSize())
        continue;
      const double room = e.Box.width() + FreeRoomRight(aContext, e) + FreeAtRowEnd(aContext, e);
      if (whole <= room) {
        reported.insert(e.Order);
        hits.push_back({QStringLiteral("elided-with-room"),
                        QStringLiteral("%1 (whole: %2)").arg(Quoted(e.Text), Quoted(elision.FullText)), e.Box});
      }
    }
  }
  for (const tElement& e : aContext.Recording.Elements) {
    if (e.Kind != tElementKind::Text || !LooksElided(e.Text) || reported.contains(e.Order) || Visible(e).isEmpty())
      continue;
    const QPointF at = e.Box.center();
    QString whole;
    double shortfall = 0;
    double spare = 0;
    if (QAbstractItemView* view = ViewOfViewport(e.Widget)) {
      const QPoint local = e.Widget->mapFrom(aContext.Window(), at.toPoint());
      const QModelIndex index = view->indexAt(local);
      if (!index.isValid())
        continue;
      whole = index.data(Qt::DisplayRole).toString();
      const double cell = view->visualRect(index).width();
      shortfall = QFontMetricsF(e.Font).horizontalAdvance(whole) + 2 * cKeepClear - cell;
      spare = SpareInRow(view, index.column());
    } else if (auto* header = qobject_cast<QHeaderView*>(e.Widget ? e.Widget->parentWidget() : nullptr);
               header && header->viewport() == e.Widget && header->model()) {
      const QPoint local = e.Widget->mapFrom(aContext.Window(), at.toPoint());
      const int section = header->logicalIndexAt(local);
      if (section < 0)
        continue;
      whole = header->model()->headerData(section, header->orientation()).toString();
      shortfall = QFontMetricsF(e.Font).horizontalAdvance(whole) + 2 * cKeepClear - header->sectionSize(section);
      if (auto* view = qobject_cast<QAbstractItemView*>(header->parentWidget()))
        spare = header->orientation() == Qt::Horizontal ? SpareInRow(view, section) : 0;
    } else {
      continue;
    }
    if (whole.isEmpty() || whole == e.Text)
      continue;
    if (shortfall <= spare) {
      reported.insert(e.Order);
      hits.push_back({QStringLiteral("elided-with-room"),
                      QStringLiteral("%1 (whole: %2)").arg(Quoted(e.Text), Quoted(whole)), e.Box});
    }
  }
  return hits;
}

// ---- overlap ----
namespace {

// Whether every part of aRect lies on some picture painted before aOrder.
bool OnPictures(const QRectF& aRect, int aOrder, const std::vector<const tElement*>& aElements)
{
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const QPointF point(aRect.left() + aRect.width() * (i + 0.5) / 5, aRect.top() + aRect.height() * (j + 0.5) / 5);
      const bool on = std::any_of(aElements.begin(), aElements.end(), [&](const tElement* e) {
        return e->Kind == tElementKind::Picture && e->Order < aOrder && Visible(*e).contains(point);
      });
      if (!on)
        return false;
    }
  return true;
}

} // namespace

// Two texts meet; a text meets another element's picture or symbol (a picture behind the whole
// text is its background); a text touches a mark of another control; two sibling controls that
// both show something where they meet. Only parts of one layer are compared: the window's own,
// or one overlay's.
std::vector<tHit> RuleOverlap(const tContext& aContext)
{
  std::vector<tHit> hits;
  const auto& elements = aContext.Recording.Elements;
  const QRectF window = aContext.RectOf(aContext.Window());
  std::vector<const tElement*> texts, others;
  for (const tElement& e : elements) {
    if (!e.Widget || Visible(e).isEmpty())
      continue;
    (e.Kind == tElementKind::Text ? texts : others).push_back(&e);
  }
  const auto pairKey = [](const tElement* a, const tElement* b) { return qMakePair(a->Order, b->Order); };
  QSet<QPair<int, int>> seen;
  for (size_t i = 0; i < texts.size(); ++i) {
    const tElement& a = *texts[i];
    const QRectF ra = Visible(a);
    const QWidget* layer = aContext.OverlayOf(a.Widget);
    for (size_t j = i + 1; j < texts.size(); ++j) {
      const tElement& b = *texts[j];
      const QRectF rb = Visible(b);
      if (!Meet(ra, rb) || aContext.OverlayOf(b.Widget) != layer)
        continue;
      // The same text drawn twice in one place (a shadow, a bold stroke) is one text.
      if (a.Text == b.Text && std::abs(ra.left() - rb.left()) < 3 && std::abs(ra.top() - rb.top()) < 3)
        continue;
      // Pieces of one line of one widget may share a pixel or two of their ink.
      if (a.Widget == b.Widget && std::abs(a.Baseline.y() - b.Baseline.y()) < 0.5 &&
          ra.intersected(rb).width() <= 2.5)
        continue;
      if (seen.contains(pairKey(&a, &b)))
        continue;
      seen.insert(pairKey(&a, &b));
      hits.push_back({QStringLiteral("overlap"), QStringLiteral("%1 and %2").arg(ElementName(a), ElementName(b)),
                      ra.intersected(rb)});
    }
    for (const tElement* other : others) {
      const tElement& b = *other;
      if (aContext.OverlayOf(b.Widget) != layer)
        continue;
      const QRectF rb = Visible(b);
      if (b.Kind == tElementKind::Picture) {
        // Pictures as large as a screen's part are backgrounds.
        if (rb.width() * rb.height() > window.width() * window.height() / 8)
          continue;
        if (!Meet(ra, rb))
          continue;
        const bool behind = b.Order < a.Order;
        if (behind && rb.adjusted(-1, -1, 1, 1).contains(ra))
          continue;
        // A text laid on a surface of pictures (keys, tiles) painted before it.
        if (behind && OnPictures(ra, a.Order, others))
          continue;
        if (behind && b.Widget != a.Widget && IsAncestorOrSelf(b.Widget, a.Widget))
          continue;
        hits.push_back({QStringLiteral("overlap"), QStringLiteral("%1 and %2").arg(ElementName(a), ElementName(b)),
                        ra.intersected(rb)});
      } else if (b.Kind == tElementKind::Shape) {
        // A mark or a small drawn part (a switch, a sign) of another control.
        const bool mark = std::max(rb.width(), rb.height()) <= 96 && std::min(rb.width(), rb.height()) <= 64;
        if (!mark || IsAncestorOrSelf(b.Widget, a.Widget))
          continue;
        // A shape behind the whole text is its background.
        if (b.Order < a.Order && rb.contains(ra))
          continue;
        if (!ra.adjusted(-cTouch, -cTouch, cTouch, cTouch).intersects(rb))
          continue;
        hits.push_back({QStringLiteral("overlap"), QStringLiteral("%1 touches %2").arg(ElementName(a), ElementName(b)),
                        ra.united(rb)});
      }
    }
  }
  // Sibling controls.
  QHash<const QWidget*, std::vector<const tElement*>> byWidget;
  for (const tElement& e : elements)
    if (e.Widget)
      byWidget[e.Widget].push_back(&e);
  // A text or picture of the control (or its children) in the area, covered or not.
  const auto drawsIn = [&](const QWidget* aWidget, const QRectF& aArea) {
    for (auto it = byWidget.cbegin(); it != byWidget.cend(); ++it)
      if (IsAncestorOrSelf(aWidget, it.key()))
        for (const tElement* e : it.value())
          if (const QRectF drawn = e->Clip.isNull() ? e->Rect : e->Rect.intersected(e->Clip);
              e->Kind != tElementKind::Shape && Meet(drawn, aArea, 0.5))
            return true;
    return false;
  };
  // A panel laid over the other on purpose: its own opaque fill covers the whole area.
  const auto coversWith = [&](const QWidget* aWidget, const QRectF& aArea) {
    for (const tElement* e : byWidget.value(aWidget))
      if (e->Opaque && (e->Clip.isNull() ? e->Rect : e->Rect.intersected(e->Clip)).contains(aArea))
        return true;
    return false;
  };
  std::vector<QWidget*> parents{aContext.Window()};
  for (QWidget* w : aContext.Window()->findChildren<QWidget*>())
    if (w->isVisible() && !w->isWindow())
      parents.push_back(w);
  for (QWidget* parent : parents) {
    std::vector<QWidget*> children;
    for (QObject* child : parent->children())
      if (auto* w = qobject_cast<QWidget*>(child); w && w->isVisible() && !w->isWindow())
        children.push_back(w);
    if (qobject_cast<QAbstractScrollArea*>(parent))
      continue;
    for (size_t i = 0; i < children.size(); ++i)
      for (size_t j = i + 1; j < children.size(); ++j) {
        QWidget* a = children[i];
        QWidget* b = children[j];
        if (aContext.OverlayOf(a) != aContext.OverlayOf(b) || aContext.OverlayOf(a) == a ||
            aContext.OverlayOf(b) == b)
          continue;
        const QRectF ra = aContext.RectOf(a);
        const QRectF rb = aContext.RectOf(b);
        if (!Meet(ra, rb) || ra.contains(rb) || rb.contains(ra))
          continue;
        const QRectF common = ra.intersected(rb);
        if (!drawsIn(a, common) || !drawsIn(b, common) || coversWith(a, common) || coversWith(b, common))
          continue;
        hits.push_back({QStringLiteral("overlap"),
                        QStringLiteral("%1 and %2").arg(WidgetName(a), WidgetName(b)), common});
      }
  }
  return hits;
}

// ---- outside ----
// A visible control that shows something outside the window; a page wider than its window, so
// that it scrolls sideways.
std::vector<tHit> RuleOutside(const tContext& aContext)
{
  std::vector<tHit> hits;
  const QRectF window = aContext.RectOf(aContext.Window()).adjusted(-0.5, -0.5, 0.5, 0.5);
  QHash<const QWidget*, QRectF> drawn;
  for (const tElement& e : aContext.Recording.Elements)
    if (e.Widget && e.Kind != tElementKind::Shape) {
      QRectF& r = drawn[e.Widget];
      r = r.isNull() ? e.Rect : r.united(e.Rect);
    }
  QSet<const QWidget*> found;
  for (QWidget* w : aContext.Window()->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->isWindow())
      continue;
    bool parentFound = false;
    QRectF visible = aContext.RectOf(w);
    for (const QWidget* a = w->parentWidget(); a && a != aContext.Window(); a = a->parentWidget()) {
      parentFound = parentFound || found.contains(a);
      visible = visible.intersected(aContext.RectOf(a));
    }
    if (parentFound || visible.isEmpty() || window.contains(visible))
      continue;
    // Only what shows: something the control or its children paint lies outside.
    bool shows = false;
    for (auto it = drawn.cbegin(); it != drawn.cend() && !shows; ++it)
      if (IsAncestorOrSelf(w, it.key()) && !window.contains(it.value().intersected(visible)) &&
          !it.value().intersected(visible).isEmpty())
        shows = true;
    if (!shows)
      continue;
    found.insert(w);
    hits.push_back({QStringLiteral("outside"), WidgetName(w), visible});
  }
  for (QAbstractScrollArea* area : aContext.Window()->findChildren<QAbstractScrollArea*>()) {
    if (!area->isVisible() || qobject_cast<QTextEdit*>(area))
      continue;
    QScrollBar* sideways = area->horizontalScrollBar();
    if (sideways && sideways->isVisible() && sideways->maximum() > 0)
      hits.push_back({QStringLiteral("outside"),
                      QStringLiteral("%1 scrolls sideways by %2 px").arg(WidgetName(area)).arg(sideways->maximum()),
                      aContext.RectOf(area)});
  }
  return hits;
}

// ---- contrast ----
namespace {

double Luminance(QColor aColor)
{
  const auto channel = [](double aValue) {
    return aValue <= 0.04045 ? aValue / 12.92 : std::pow((aValue + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(aColor.redF()) + 0.7152 * channel(aColor.greenF()) + 0.0722 * channel(aColor.blueF());
}

double Ratio(QColor aFirst, QColor aSecond)
{
  const double a = Luminance(aFirst);
  const double b = Luminance(aSecond);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

int Distance(QRgb aFirst, QRgb aSecond)
{
  return std::abs(qRed(aFirst) - qRed(aSecond)) + std::abs(qGreen(aFirst) - qGreen(aSecond)) +
         std::abs(qBlue(aFirst) - qBlue(aSecond));
}

// A pixel of a text reaching this far from the background towards the pen is ink; this far, the
// pen itself.
constexpr double cInk = 0.25;
constexpr double cFullInk = 0.85;
// A text of which fewer ink pixels than this share reach the pen is drawn thinner than a pixel.
constexpr double cShowsPen = 0.05;

// A text's colour (its pen over what lies behind) and the colour behind it: the commonest colour
// of its box in the picture that is not the text's own. A text drawn so thin that its strokes do
// not reach the pen (a small font) is seen in the colour its strokes' cores reach instead.
// Nothing when the picture does not show the text (covered by something painted later, or drawn
// in another colour than its pen).
std::optional<std::pair<QColor, QColor>> TextColours(const QImage& aGrab, const tElement& aText)
{
  const double ratio = aGrab.devicePixelRatio();
  const QRectF boxVisible = aText.Clip.isNull() ? aText.Box : aText.Box.intersected(aText.Clip);
  const QRect area =
      QRectF(boxVisible.x() * ratio, boxVisible.y() * ratio, boxVisible.width() * ratio, boxVisible.height() * ratio)
          .toAlignedRect()
          .intersected(aGrab.rect());
  if (area.isEmpty())
    return std::nullopt;
  QColor pen = aText.Pen;
  QHash<QRgb, int> counts;
  const QRgb penRgb = pen.rgb();
  int nearPen = 0;
  // A few hundred pixels tell the colours of a large text as well as all of them.
  const int step = std::max(1, int(std::sqrt(double(area.width()) * area.height() / 900.0)));
  for (int y = area.top(); y <= area.bottom(); y += step) {
    const auto* line = reinterpret_cast<const QRgb*>(aGrab.constScanLine(y));
    for (int x = area.left(); x <= area.right(); x += step) {
      const QRgb pixel = line[x] | 0xFF000000u;
      if (Distance(pixel, penRgb) < 48)
        ++nearPen;
      else
        ++counts[pixel];
    }
  }
  if (counts.isEmpty())
    return std::nullopt;
  QRgb background = 0;
  int best = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > best) {
      best = it.value();
      background = it.key();
    }
  if (pen.alpha() < 255) {
    const double a = pen.alphaF();
    pen = QColor::fromRgbF(pen.redF() * a + qRed(background) / 255.0 * (1 - a),
                           pen.greenF() * a + qGreen(background) / 255.0 * (1 - a),
                           pen.blueF() * a + qBlue(background) / 255.0 * (1 - a));
  }
  // The ink: pixels between the background and the pen (the pen laid over the background with
  // part of a pixel's cover), each with how far it reaches towards the pen.
  const double dr = pen.red() - qRed(background), dg = pen.green() - qGreen(background),
               db = pen.blue() - qBlue(background);
  const double span = dr * dr + dg * dg + db * db;
  if (span < 1)
    return nearPen > 0 ? std::optional(std::make_pair(pen, QColor::fromRgb(background))) : std::nullopt;
  std::vector<double> reach;
  int full = 0;
  for (int y = area.top(); y <= area.bottom(); y += step) {
    const auto* line = reinterpret_cast<const QRgb*>(aGrab.constScanLine(y));
    for (int x = area.left(); x <= area.right(); x += step) {
      const QRgb pixel = line[x];
      const double t = ((qRed(pixel) - qRed(background)) * dr + (qGreen(pixel) - qGreen(background)) * dg +
                        (qBlue(pixel) - qBlue(background)) * db) /
                       span;
      const double off = std::abs(qRed(pixel) - (qRed(background) + t * dr)) +
                         std::abs(qGreen(pixel) - (qGreen(background) + t * dg)) +
                         std::abs(qBlue(pixel) - (qBlue(background) + t * db));
      if (t < cInk || off > 48)
        continue;
      reach.push_back(std::min(1.0, t));
      if (t >= cFullInk)
        ++full;
    }
  }
  // Nothing of the text in its pen: covered, or drawn in another colour.
  if (reach.size() < 6 && nearPen == 0 && aText.Pen.alpha() == 255)
    return std::nullopt;
  // Strokes thinner than a pixel never reach the pen: such a text shows the colour its strokes'
  // cores reach.
  if (!reach.empty() && full < cShowsPen * double(reach.size())) {
    std::sort(reach.begin(), reach.end());
    const double core = reach[std::min(reach.size() - 1, size_t(0.9 * double(reach.size())))];
    pen = QColor::fromRgbF(qRed(background) / 255.0 + core * dr / 255, qGreen(background) / 255.0 + core * dg / 255,
                           qBlue(background) / 255.0 + core * db / 255);
  }
  return std::make_pair(pen, QColor::fromRgb(background));
}

} // namespace

void MarkDecorations(tRecording& aRecording)
{
  if (aRecording.Grab.isNull())
    return;
  for (tElement& e : aRecording.Elements) {
    if (e.Kind != tElementKind::Text || e.Hidden || e.Box.height() < 64)
      continue;
    const auto colours = TextColours(aRecording.Grab, e);
    if (colours && Ratio(colours->first, colours->second) < 2)
      e.Decoration = true;
  }
}

// A text against the colour behind it (the colour most pixels of its box have in the ordinary
// picture) below 4.5 : 1, or 3 : 1 for large text and for symbols. Texts of disabled controls,
// texts an overlay lies over, and texts the picture does not show (covered) are left out.
std::vector<tHit> RuleContrast(const tContext& aContext)
{
  std::vector<tHit> hits;
  const QImage& grab = aContext.Recording.Grab;
  if (grab.isNull())
    return hits;
  for (const tElement& e : aContext.Recording.Elements) {
    if (e.Kind != tElementKind::Text || !IsEnabled(e.Widget))
      continue;
    const QRectF visible = Visible(e);
    if (visible.width() < 2 || visible.height() < 2)
      continue;
    const QWidget* layer = aContext.OverlayOf(e.Widget);
    bool underOverlay = false;
    for (QWidget* overlay : aContext.Overlays)
      if (overlay != layer && overlay->isVisible() && !IsAncestorOrSelf(overlay, layer) &&
          aContext.RectOf(overlay).intersects(visible))
        underOverlay = true;
    if (underOverlay)
      continue;
    std::optional<std::pair<QColor, QColor>> colours = TextColours(grab, e);
    if (!colours)
      continue;
    const auto [pen, background] = *colours;
    const double points = e.Font.pixelSize() > 0 ? e.Font.pixelSize() * 0.75 : e.Font.pointSizeF();
    const bool large = IsSymbolFont(e.Font) || points >= 18 || (e.Font.bold() && points >= 14);
    const double needed = large ? 3.0 : 4.5;
    const double have = Ratio(pen, background);
    if (have < needed)
      hits.push_back({QStringLiteral("contrast"),
                      QStringLiteral("%1 %2 on %3, %4 : 1")
                          .arg(ElementName(e), pen.name(), background.name())
                          .arg(have, 0, 'f', 2),
                      e.Box});
  }
  return hits;
}

// ---- tiny ----
namespace {

// The least font size (its em, in device-independent pixels) of a text that is meant to be read.
constexpr double cLeastSize = 9.0;

} // namespace

// A text drawn in a font smaller than 9 px (6.75 pt at 100 %): too small to read at any scale.
// Music symbols (their fonts measure otherwise) are left out.
std::vector<tHit> RuleTiny(const tContext& aContext)
{
  std::vector<tHit> hits;
  for (const tElement& e : aContext.Recording.Elements) {
    if (e.Kind != tElementKind::Text || IsSymbolFont(e.Font) || e.Size <= 0 || e.Size >= cLeastSize ||
        Visible(e).isEmpty())
      continue;
    hits.push_back({QStringLiteral("tiny"), QStringLiteral("%1, %2 px").arg(Quoted(e.Text)).arg(e.Size, 0, 'g', 2),
                    e.Box});
  }
  return hits;
}

// ---- written like code ----
QString CodeLikePart(const QString& aText)
{
  static const QRegularExpression patterns[] = {
      // Placeholders and markup a person never writes.
      QRegularExpression(QStringLiteral(R"(\{[A-Za-z0-9_]{1,12}\})")),
      QRegularExpression(QStringLiteral(R"(%(\d+\$)?[-+ 0#]?\d*(\.\d+)?[sdfuxXc](?![A-Za-z]))")),
      QRegularExpression(QStringLiteral(R"(%[1-9](?![0-9]))")),
      QRegularExpression(QStringLiteral(R"(&(amp|lt|gt|quot|apos|nbsp|#\d+|#x[0-9a-fA-F]+);)")),
      QRegularExpression(QStringLiteral(R"(</?(b|i|u|p|br|font|span|div|a|html|body)\b[^<>]*>)")),
      // A sharp written "#" after a note letter, or before an altered degree.
      QRegularExpression(QStringLiteral(R"((?<![A-Za-z])[A-G]#)")),
      QRegularExpression(QStringLiteral(R"((?:\b\d+(?:st|nd|rd|th)|\b(?:maj|min|m|dim|aug|sus|add|[Ii]onian|[Dd]orian|[Pp]hrygian|[Ll]ydian|[Mm]ixolydian|[Aa]eolian|[Ll]ocrian|[Mm]ajor|[Mm]inor|[Dd]ominant|[Hh]armonic|[Mm]elodic|[Aa]ltered|[Dd]iminished|[Aa]ugmented)\d*|\b[A-G]\d*)\s*#\d)")),
      // A flat written "b" after a note letter, where a note name stands.
      QRegularExpression(QStringLiteral(
          R"((?<![A-Za-z])[A-G]b(?=\d|\s|$|[)\]\-/,;:]|maj|min|m\b|m7|dim|aug|sus|add|7))")),
      QRegularExpression(QStringLiteral(R"((?:\d|(?:\b\d+(?:st|nd|rd|th)|\b(?:maj|min|m|dim|aug|sus|add|[Ii]onian|[Dd]orian|[Pp]hrygian|[Ll]ydian|[Mm]ixolydian|[Aa]eolian|[Ll]ocrian|[Mm]ajor|[Mm]inor|[Dd]ominant|[Hh]armonic|[Mm]elodic|[Aa]ltered|[Dd]iminished|[Aa]ugmented)\d*|\b[A-G]\d*)\s*)b(5|6|9|11|13)(?!\d))")),
      // Identifiers: a language file's name, a stored enumeration value.
      QRegularExpression(QStringLiteral(R"(\b[A-Z][a-z]+_[A-Z]{2}\b)")),
      QRegularExpression(QStringLiteral(R"(\b\w+\.lan\b)")),
      QRegularExpression(QStringLiteral(R"(\b(exc|ew|wsa|seo|rps|bn|ctb|vs)[A-Z][A-Za-z]+\b)")),
  };
  for (const QRegularExpression& pattern : patterns) {
    const QRegularExpressionMatch match = pattern.match(aText);
    if (match.hasMatch())
      return match.captured(0);
  }
  return QString();
}

// Texts written as code or file names: placeholders, markup, "#" and "b" for sharp and flat,
// identifiers.
std::vector<tHit> RuleWrittenLikeCode(const tContext& aContext)
{
  std::vector<tHit> hits;
  QSet<QString> seen;
  for (const tElement& e : aContext.Recording.Elements) {
    if (e.Kind != tElementKind::Text || IsSymbolFont(e.Font) || Visible(e).isEmpty() || IsEditable(e.Widget))
      continue;
    const QString part = CodeLikePart(e.Text);
    if (part.isEmpty() || seen.contains(e.Text))
      continue;
    seen.insert(e.Text);
    hits.push_back({QStringLiteral("written-like-code"),
                    QStringLiteral("%1 (%2)").arg(Quoted(e.Text), Quoted(part)), e.Box});
  }
  return hits;
}

// ---- soft ----
// A picture drawn larger than its own pixels at the screen's scale, in a direction in which it
// holds detail: it shows blurred.
std::vector<tHit> RuleSoft(const tContext& aContext)
{
  std::vector<tHit> hits;
  const double ratio = aContext.Recording.Ratio;
  const QRectF window = aContext.RectOf(aContext.Window());
  for (const tElement& e : aContext.Recording.Elements) {
    if (e.Kind != tElementKind::Picture || Visible(e).isEmpty() || e.SourcePixels.isEmpty())
      continue;
    // A background stretched over a screen's part (a gradient, a texture) shows no pixels.
    if (e.Box.width() * e.Box.height() > window.width() * window.height() / 8)
      continue;
    const double wide = e.Box.width() * ratio;
    const double high = e.Box.height() * ratio;
    if (std::min(wide, high) < 8)
      continue;
    const double across = wide / e.SourcePixels.width();
    const double along = high / e.SourcePixels.height();
    // Enlarged in a direction in which the picture holds detail. A flat colour or a gradient (a
    // frame's edge, a bar's texture) drawn larger that way shows nothing blurred.
    const bool softAcross = across > 1.1 + 1.0 / e.SourcePixels.width() && !e.EvenAcross;
    const bool softAlong = along > 1.1 + 1.0 / e.SourcePixels.height() && !e.EvenAlong;
    if (softAcross || softAlong)
      hits.push_back({QStringLiteral("soft"),
                      QStringLiteral("%1, %2x%3 px drawn over %4x%5")
                          .arg(ElementName(e))
                          .arg(e.SourcePixels.width())
                          .arg(e.SourcePixels.height())
                          .arg(std::lround(wide))
                          .arg(std::lround(high)),
                      e.Box});
  }
  return hits;
}

// ---- pointer ----
namespace {

// The deepest visible widget of the window's own layer (overlays aside) at aPoint.
QWidget* WidgetAt(const tContext& aContext, QPointF aPoint)
{
  QWidget* found = aContext.Window();
  bool deeper = true;
  while (deeper) {
    deeper = false;
    const QObjectList& children = found->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
      auto* child = qobject_cast<QWidget*>(*it);
      if (!child || !child->isVisible() || child->isWindow() ||
          std::find(aContext.Overlays.begin(), aContext.Overlays.end(), child) != aContext.Overlays.end())
        continue;
      if (aContext.RectOf(child).contains(aPoint)) {
        found = child;
        deeper = true;
        break;
      }
    }
  }
  return found;
}

// The text of the window's own layer whose ink lies under aPoint.
const tElement* TextAt(const tContext& aContext, QPointF aPoint, double aBy)
{
  for (const tElement& e : aContext.Recording.Elements)
    if (e.Kind == tElementKind::Text && !aContext.OverlayOf(e.Widget) &&
        Visible(e).adjusted(-aBy, -aBy, aBy, aBy).contains(aPoint))
      return &e;
  return nullptr;
}

// The tip of an arrow picture: the stroke's two ends are its points farthest apart; the head is
// the end with more ink around it (the barbs), and its tip the point farthest from the tail.
std::optional<QPointF> ArrowTip(const tContext& aContext, const QWidget* aArrow)
{
  const auto* label = qobject_cast<const QLabel*>(aArrow);
  if (!label)
    return std::nullopt;
  const QPixmap pixmap = label->pixmap();
  if (pixmap.isNull())
    return std::nullopt;
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  const double ratio = image.devicePixelRatio();
  const QSizeF logical = QSizeF(image.size()) / ratio;
  const QRectF rect = aContext.RectOf(aArrow);
  // The picture as the label places it.
  const QRectF placed = QStyle::alignedRect(label->layoutDirection(), label->alignment(), logical.toSize(),
                                            label->contentsRect())
                            .translated(rect.topLeft().toPoint());
  std::vector<QPointF> points;
  QPointF sum;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 128) {
        points.push_back(placed.topLeft() + QPointF(x, y) / ratio);
        sum += points.back();
      }
  if (points.empty())
    return std::nullopt;
  const QPointF centre = sum / double(points.size());
  const auto distance = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
  const auto farthestFrom = [&](QPointF aFrom) {
    return *std::max_element(points.begin(), points.end(), [&](QPointF a, QPointF b) {
      return distance(a, aFrom) < distance(b, aFrom);
    });
  };
  const QPointF one = farthestFrom(centre);
  const QPointF other = farthestFrom(one);
  const double near = std::max(6.0, distance(one, other) / 8);
  const auto inkAround = [&](QPointF aEnd) {
    return std::count_if(points.begin(), points.end(), [&](QPointF p) { return distance(p, aEnd) < near; });
  };
  const QPointF tail = inkAround(one) >= inkAround(other) ? other : one;
  std::optional<QPointF> tip = farthestFrom(tail);
  return tip;
}

} // namespace

// A first-use hint's arrow ends on the control it names; a help ring sits on a control, not on
// the seam between two controls and not on the words of a text beside the control.
std::vector<tHit> RulePointer(const tContext& aContext)
{
  std::vector<tHit> hits;
  for (const tPointerTarget& pointer : aContext.Pointers) {
    auto* hint = aContext.Window()->findChild<QWidget*>(pointer.Hint);
    if (!hint || !hint->isVisible())
      continue;
    auto* arrow = hint->findChild<QWidget*>(pointer.Arrow);
    QWidget* target = pointer.Target ? pointer.Target(aContext.Window()) : nullptr;
    if (!arrow || !arrow->isVisible())
      continue;
    // A hint under another layer is not seen.
    if (std::none_of(aContext.Recording.Elements.begin(), aContext.Recording.Elements.end(),
                     [arrow](const tElement& aElement) { return aElement.Widget == arrow; }))
      continue;
    const std::optional<QPointF> tip = ArrowTip(aContext, arrow);
    if (!tip)
      continue;
    const QRectF at(*tip - QPointF(2, 2), QSizeF(4, 4));
    if (!target || !target->isVisible()) {
      hits.push_back({QStringLiteral("pointer"), QStringLiteral("%1 points at nothing shown").arg(pointer.Hint), at});
      continue;
    }
    const QRectF goal = aContext.RectOf(target).adjusted(-4, -4, 4, 4);
    if (!goal.contains(*tip)) {
      QWidget* under = WidgetAt(aContext, *tip);
      hits.push_back({QStringLiteral("pointer"),
                      QStringLiteral("%1 ends on %2, not on %3").arg(pointer.Hint, WidgetName(under), WidgetName(target)),
                      at});
    }
  }
  tInfoLayerFrame* help = tInfoLayerFrame::Instance();
  QWidget* layer = help ? help->Rectangle_Background.data() : nullptr;
  if (!layer || !layer->isVisible() || layer->window() != aContext.Window())
    return hits;
  for (QObject* child : layer->children()) {
    auto* ring = qobject_cast<QWidget*>(child);
    if (!ring || ring == help->Rectangle_Popup || !ring->isVisible())
      continue;
    const QRectF rect = aContext.RectOf(ring);
    const QPointF centre = rect.center();
    QWidget* under = WidgetAt(aContext, centre);
    const QString name = QStringLiteral("help ring %1").arg(ring->property("Tag").toInt());
    // On the words of a text beside a control (a label), not on a control.
    if (const tElement* words = TextAt(aContext, centre, 1);
        words && words->Widget && qobject_cast<QLabel*>(words->Widget.data())) {
      hits.push_back({QStringLiteral("pointer"), QStringLiteral("%1 on the words %2").arg(name, Quoted(words->Text)),
                      rect});
      continue;
    }
    // A seam: the point lies in a container between its children, with children on two sides.
    bool left = false, right = false, above = false, below = false;
    bool inChild = false;
    for (QObject* object : under->children()) {
      auto* c = qobject_cast<QWidget*>(object);
      if (!c || !c->isVisible() || c->isWindow())
        continue;
      const QRectF r = aContext.RectOf(c);
      if (r.contains(centre))
        inChild = true;
      const bool rowShared = r.top() < centre.y() + 25 && r.bottom() > centre.y() - 25;
      const bool columnShared = r.left() < centre.x() + 25 && r.right() > centre.x() - 25;
      if (rowShared && r.right() <= centre.x() && centre.x() - r.right() < 25)
        left = true;
      if (rowShared && r.left() >= centre.x() && r.left() - centre.x() < 25)
        right = true;
      if (columnShared && r.bottom() <= centre.y() && centre.y() - r.bottom() < 25)
        above = true;
      if (columnShared && r.top() >= centre.y() && r.top() - centre.y() < 25)
        below = true;
    }
    // Or between parts the control paints itself (cards of one strip), off all of them.
    if (!inChild && !((left && right) || (above && below))) {
      const QRectF whole = aContext.RectOf(under);
      bool onPart = false;
      bool partLeft = false, partRight = false, partAbove = false, partBelow = false;
      for (const tElement& e : aContext.Recording.Elements) {
        // Cards and tiles: filled shapes of some size (not an icon's pieces, not a caption).
        if (e.Widget != under || e.Kind != tElementKind::Shape || !e.Filled || e.Box.width() < 24 ||
            e.Box.height() < 24)
          continue;
        const QRectF r = Visible(e);
        if (r.isEmpty() || r.adjusted(-2, -2, 2, 2).contains(whole))
          continue;
        if (r.contains(centre))
          onPart = true;
        const bool rowShared = r.top() < centre.y() && r.bottom() > centre.y();
        const bool columnShared = r.left() < centre.x() && r.right() > centre.x();
        partLeft = partLeft || (rowShared && r.right() <= centre.x() && centre.x() - r.right() < 25);
        partRight = partRight || (rowShared && r.left() >= centre.x() && r.left() - centre.x() < 25);
        partAbove = partAbove || (columnShared && r.bottom() <= centre.y() && centre.y() - r.bottom() < 25);
        partBelow = partBelow || (columnShared && r.top() >= centre.y() && r.top() - centre.y() < 25);
      }
      if (!onPart && ((partLeft && partRight) || (partAbove && partBelow)))
        left = right = true;
    }
    if (!inChild && ((left && right) || (above && below)))
      hits.push_back({QStringLiteral("pointer"),
                      QStringLiteral("%1 on a seam of %2").arg(name, WidgetName(under)), rect});
  }
  return hits;
}

} // namespace kvScreenCheck
