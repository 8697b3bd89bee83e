#include "kvScreenCheck_Rules.h"

#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlSkinBtn.h"
#include "controls/uHelpHints.h"
#include "controls/uCtrlSwitch.h"
#include "kernel/frInfoLayer.h"
#include "kernel/frProgress.h"
#include "kernel/uWordsShown.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <tuple>
#include <typeinfo>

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

// A control a user works: a button, a switch or other control of the kit, a slider, a field.
bool IsControl(const QWidget* aWidget)
{
  return qobject_cast<const QAbstractButton*>(aWidget) || aWidget->inherits("tCtrlBase") ||
         (qobject_cast<const QAbstractSlider*>(aWidget) && !qobject_cast<const QScrollBar*>(aWidget)) ||
         qobject_cast<const QComboBox*>(aWidget) || qobject_cast<const QLineEdit*>(aWidget) ||
         qobject_cast<const QAbstractSpinBox*>(aWidget);
}

QWidget* WidgetAt(const tContext& aContext, QPointF aPoint);

// The control of the page whose help topic a ring of the help overlay shows (nullptr: none, or
// the same topic on two controls).
QWidget* TopicControlOf(const tContext& aContext, const QWidget* aRing)
{
  const QString tag = TagString(aRing);
  QWidget* found = nullptr;
  for (QWidget* w : aContext.Window()->findChildren<QWidget*>()) {
    if (!w->isVisible() || aContext.OverlayOf(w) || !tHelpTopics::HasHelpTopic(w))
      continue;
    for (const tHelpTopicData& topic : tHelpTopics::GetControlTopics(w))
      if (topic.ToTagString() == tag) {
        if (found && found != w)
          return nullptr;
        found = w;
      }
  }
  return found;
}

bool LooksElided(const QString& aText)
{
  return aText.contains(QChar(0x2026));
}

}  // namespace

// ---- Context ----

double RelativeLuminance(QColor aColor)
{
  const auto channel = [](double aValue) {
    return aValue <= 0.04045 ? aValue / 12.92 : std::pow((aValue + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(aColor.redF()) + 0.7152 * channel(aColor.greenF()) + 0.0722 * channel(aColor.blueF());
}

double ContrastRatio(QColor aFirst, QColor aSecond)
{
  const double a = RelativeLuminance(aFirst);
  const double b = RelativeLuminance(aSecond);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QWidget* PageWidgetAt(QWidget* aWindow, const std::vector<QWidget*>& aOverlays, QPointF aPoint)
{
  QWidget* found = aWindow;
  bool deeper = true;
  while (deeper) {
    deeper = false;
    const QObjectList& children = found->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
      auto* child = qobject_cast<QWidget*>(*it);
      if (!child || !child->isVisible() || child->isWindow() ||
          std::find(aOverlays.begin(), aOverlays.end(), child) != aOverlays.end())
        continue;
      if (QRectF(QPointF(child->mapTo(aWindow, QPoint(0, 0))), QSizeF(child->size())).contains(aPoint)) {
        found = child;
        deeper = true;
        break;
      }
    }
  }
  return found;
}

QString Quoted(const QString& aText)
{
  QString text = aText.simplified();
  if (text.size() > 70)
    text = text.left(69) + QChar(0x2026);
  return QLatin1Char('"') + text + QLatin1Char('"');
}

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
         // The control button the information names: the one that has the focus (Start, where
         // the first question waits for it), else the first (New question).
         for (tCtrlBtnHost* host : aWindow->findChildren<tCtrlBtnHost*>()) {
           if (!host->isVisible())
             continue;
           QWidget* focused = aWindow->focusWidget();
           for (int i = 1; i <= 3 && focused; ++i)
             if (QWidget* button = host->Button(i); button == focused && button->isVisible())
               return button;
           return static_cast<QWidget*>(host->Button(0));
         }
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

// Whether the list aArea cuts a text (aRect) of a row it is too short to show two of: at any
// scroll position it shows one row and a piece of the next, whose words are cut (a band of 1.8
// rows of 64 px), which is its size's fault, not a row scrolled partly out of view. Only rows of
// an item view are known; cut along its scrolling direction.
bool ShorterThanTwoRows(const tContext& aContext, const QAbstractScrollArea* aArea, const QRectF& aRect, bool aCutAlong)
{
  const auto* view = qobject_cast<const QAbstractItemView*>(aArea);
  if (!view || !aCutAlong)
    return false;
  const QRectF viewport = aContext.RectOf(view->viewport());
  if (viewport.isEmpty())
    return false;
  // The row at the text, within the view (the text reaches past the edge that cuts it).
  const QPointF at(std::clamp(aRect.center().x(), viewport.left(), viewport.right() - 1),
                   std::clamp(aRect.center().y(), viewport.top(), viewport.bottom() - 1));
  const QModelIndex index = view->indexAt((at - viewport.topLeft()).toPoint());
  if (!index.isValid())
    return false;
  const int row = view->visualRect(index).height();
  return row > 0 && viewport.height() < 2 * row;
}

// Whether a part aRect of aWidget that its parents or the window cut (across, along) is only
// scrolled out of view: cut by the viewport of a scroll area in a direction it scrolls, or by a
// list of its own making beside its scroll bar.
bool ScrolledOutOfView(const tContext& aContext, const QWidget* aWidget, const QRectF& aRect, bool aCutAcross,
                       bool aCutAlong)
{
  QAbstractScrollArea* area = ScrollAreaAround(aWidget);
  // A header scrolls with its view.
  if (auto* header = qobject_cast<QHeaderView*>(area))
    if (auto* view = qobject_cast<QAbstractScrollArea*>(header->parentWidget()))
      area = view;
  // A list of its own making that scrolls: the part that cuts is its viewport, with a scroll
  // bar that scrolls right beside it, along the edge that cuts.
  bool scrolled = false;
  for (const QWidget* w = aWidget; w && w != aContext.Window() && !area; w = w->parentWidget()) {
    const QRectF cutter = aContext.RectOf(w);
    if (cutter.adjusted(-1, -1, 1, 1).contains(aRect))
      continue;
    const QWidget* around = w->parentWidget() ? w->parentWidget() : w;
    for (const QScrollBar* bar : around->findChildren<QScrollBar*>()) {
      if (!bar->isVisible() || bar->maximum() <= 0)
        continue;
      const QRectF r = aContext.RectOf(bar);
      if (bar->orientation() == Qt::Vertical && aCutAlong && !aCutAcross)
        scrolled = scrolled ||
                   (std::min(r.bottom(), cutter.bottom()) - std::max(r.top(), cutter.top()) > cutter.height() / 2 &&
                    r.left() >= cutter.right() - r.width() - 2 && r.left() <= cutter.right() + 24);
      else if (bar->orientation() == Qt::Horizontal && aCutAcross && !aCutAlong)
        scrolled = scrolled ||
                   (std::min(r.right(), cutter.right()) - std::max(r.left(), cutter.left()) > cutter.width() / 2 &&
                    r.top() >= cutter.bottom() - r.height() - 2 && r.top() <= cutter.bottom() + 24);
    }
    break;
  }
  if (scrolled)
    return true;
  if (area) {
    const QRectF viewport = aContext.RectOf(area->viewport()).adjusted(-1, -1, 1, 1);
    // Cut only by the viewport's edge in a direction the area scrolls: scrolled out of view.
    const bool scrollsAcross = area->horizontalScrollBar() && area->horizontalScrollBar()->isVisible();
    const bool scrollsAlong = area->verticalScrollBar() && area->verticalScrollBar()->isVisible();
    const bool byViewportAcross = aRect.left() < viewport.left() || aRect.right() > viewport.right();
    const bool byViewportAlong = aRect.top() < viewport.top() || aRect.bottom() > viewport.bottom();
    const bool acrossExplained = !aCutAcross || (scrollsAcross && byViewportAcross);
    const bool alongExplained = !aCutAlong || (scrollsAlong && byViewportAlong);
    if (acrossExplained && alongExplained && !ShorterThanTwoRows(aContext, area, aRect, aCutAlong))
      return true;
  }
  return false;
}

}  // namespace

// A text, or a small picture or drawn part of a control, partly outside its widget, a parent or
// the window; a text also partly outside a clip its painter set (a cell). A picture clipped by its
// own painter is a frame of a strip, no fault. A list scrolled so that a row is half shown is no
// fault either: a scroll area may cut its contents in the direction it scrolls; unless the list
// is too short to show two of its rows whole.
std::vector<tHit> RuleCut(const tContext& aContext)
{
  std::vector<tHit> hits;
  const QRectF window = aContext.RectOf(aContext.Window());
  const double windowArea = window.width() * window.height();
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
    const bool part = e.Kind == tElementKind::Picture ||
                      (e.Kind == tElementKind::Shape && !e.Line && std::min(e.Box.width(), e.Box.height()) > 3);
    if ((!text && !part) || e.Rect.isEmpty() || !e.Widget || Visible(e).isEmpty() ||
        (!text && qobject_cast<const QScrollBar*>(e.Widget.data())))
      continue;
    // A background: a picture or fill over all of its control (a picture that covers a page and
    // is cropped at its edges), or as large as a quarter of the window.
    if (!text && (e.Box.adjusted(-4, -4, 4, 4).contains(aContext.RectOf(e.Widget)) ||
                  e.Box.width() * e.Box.height() > windowArea / 4))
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
    if (ScrolledOutOfView(aContext, e.Widget, e.Rect, cutAcross, cutAlong))
      continue;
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
  // A control cut as a whole: a field, a frame or a face that fills all of it is a background to
  // the parts above, so a control whose words and marks stay whole while its parent or the window
  // cuts its foot or side (a stepper showing 22 of its 25 px) was let through. What the control
  // and its children draw is judged against what its parents leave of it; the control's own
  // parts (a stepper's buttons) are judged with it.
  // What each outermost control draws with its children, gathered in one pass over the recording:
  // each drawing goes to the outermost control among its widget and the widget's parents.
  QHash<const QWidget*, QRectF> drawn;
  for (const tElement& e : aContext.Recording.Elements) {
    if (!e.Widget || e.Rect.isEmpty() || e.Hidden)
      continue;
    const QWidget* owner = nullptr;
    const QWidget* w = e.Widget;
    for (; w && w != aContext.Window(); w = w->parentWidget())
      if (IsControl(w))
        owner = w;
    if (!owner || w != aContext.Window())
      continue;
    QRectF& r = drawn[owner];
    r = r.isNull() ? e.Rect : r.united(e.Rect);
  }
  for (QWidget* control : aContext.Window()->findChildren<QWidget*>()) {
    const auto found = drawn.constFind(control);
    if (found == drawn.cend() || !control->isVisible() || control->isWindow() || !control->parentWidget())
      continue;
    // Only what it draws within its own rectangle (a focus ring or shadow past it is no part).
    QRectF shows = found.value().intersected(aContext.RectOf(control));
    const QRectF clip = BoundsOf(aContext, control->parentWidget());
    if (shows.isEmpty() || !Meet(shows, clip, 0))
      continue;
    const QRectF tolerant = clip.adjusted(-1, -1, 1, 1);
    const bool cutAcross = shows.left() < tolerant.left() || shows.right() > tolerant.right();
    const bool cutAlong = shows.top() < tolerant.top() || shows.bottom() > tolerant.bottom();
    if ((!cutAcross && !cutAlong) || ScrolledOutOfView(aContext, control, shows, cutAcross, cutAlong))
      continue;
    const QString name = QStringLiteral("part of %1").arg(WidgetName(control));
    const auto same = std::find_if(hits.begin(), hits.end(), [&](const tHit& aHit) { return aHit.Element == name; });
    if (same == hits.end())
      hits.push_back({QStringLiteral("cut"), name, shows});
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

// Whether aWhole shortened with "…" can read aShown: what stands before the "…" begins it and
// what stands after it ends it.
bool ShortenedFrom(const QString& aShown, const QString& aWhole)
{
  const qsizetype dots = aShown.indexOf(QChar(0x2026));
  if (dots < 0 || aWhole.size() <= aShown.size() - 1)
    return false;
  const QString before = aShown.left(dots).trimmed();
  const QString after = aShown.mid(dots + 1).trimmed();
  return (!before.isEmpty() || !after.isEmpty()) && aWhole.startsWith(before) && aWhole.endsWith(after) &&
         aWhole != aShown;
}

// The whole text a widget holds that aShown was shortened from: a label's or a button's text, a
// control's caption, a "text" property, or the tool tip that gives it whole; empty when none.
QString WholeTextOf(const QWidget* aWidget, const QString& aShown)
{
  if (!aWidget)
    return QString();
  QStringList candidates;
  if (const auto* label = qobject_cast<const QLabel*>(aWidget))
    candidates << label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(aWidget))
    candidates << button->text();
  if (const auto* skin = qobject_cast<const tCtrlSkinBtnBase*>(aWidget))
    candidates << skin->Text();
  if (const QVariant text = aWidget->property("text"); text.canConvert<QString>())
    candidates << text.toString();
  candidates << aWidget->toolTip();
  for (QString candidate : candidates) {
    candidate.remove(u'&');
    candidate = candidate.simplified();
    if (ShortenedFrom(aShown.simplified(), candidate))
      return candidate;
  }
  return QString();
}

}  // namespace

// A text shortened with "…" beside room that would hold it whole: the shortenings the program
// reports (with the whole text and the room it gave), and the texts item views and headers
// shorten by themselves (the model holds the whole text, the columns the room).
std::vector<tHit> RuleElidedWithRoom(const tContext& aContext)
{
  std::vector<tHit> hits;
  QSet<int> reported;
  // The texts the program's shortening reported, judged by what it reported.
  QSet<int> heard;
  for (const tElision& elision : aContext.Elisions) {
    if (elision.Mode == Qt::ElideNone)
      continue;
    const double whole = QFontMetricsF(elision.Font).horizontalAdvance(elision.FullText);
    for (const tElement& e : aContext.Recording.Elements) {
      if (e.Kind != tElementKind::Text || reported.contains(e.Order) || Visible(e).isEmpty())
        continue;
      if (e.Text != elision.Shortened &&
          !(e.Text.size() > 1 && elision.Shortened.endsWith(e.Text) && LooksElided(e.Text)))
        continue;
      if (std::abs(e.Font.pointSizeF() - elision.Font.pointSizeF()) > 0.5 &&
          e.Font.pixelSize() != elision.Font.pixelSize())
        continue;
      heard.insert(e.Order);
      const double room = e.Box.width() + FreeRoomRight(aContext, e) + FreeAtRowEnd(aContext, e);
      if (whole <= room) {
        reported.insert(e.Order);
        hits.push_back({QStringLiteral("elided-with-room"),
                        QStringLiteral("%1 (whole: %2)").arg(Quoted(e.Text), Quoted(elision.FullText)), e.Box});
      }
    }
  }
  for (const tElement& e : aContext.Recording.Elements) {
    if (e.Kind != tElementKind::Text || !LooksElided(e.Text) || heard.contains(e.Order) || Visible(e).isEmpty())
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
    } else if (auto* tabs = qobject_cast<QTabBar*>(e.Widget.data())) {
      // A tab bar's own eliding: the tab's whole text against the room the bar leaves free
      // after its last tab.
      const int tab = tabs->tabAt(e.Widget->mapFrom(aContext.Window(), at.toPoint()));
      if (tab < 0)
        continue;
      whole = tabs->tabText(tab);
      whole.remove(u'&');
      shortfall = QFontMetricsF(e.Font).horizontalAdvance(whole) - e.Box.width();
      tElement last = e;
      last.Box = aContext.RectOf(tabs);
      last.Box.setLeft(last.Box.left() + tabs->tabRect(tabs->count() - 1).right() - 2);
      last.Box.setWidth(1);
      last.Box.setTop(e.Box.top());
      last.Box.setHeight(e.Box.height());
      spare = FreeRoomRight(aContext, last);
    } else {
      // A caption's own eliding (a label's, a button's, a title painted through the font
      // metrics' elidedText): the widget's whole text against the room beside the drawn one.
      whole = WholeTextOf(e.Widget, e.Text);
      shortfall = QFontMetricsF(e.Font).horizontalAdvance(whole) - e.Box.width();
      spare = FreeRoomRight(aContext, e) + FreeAtRowEnd(aContext, e);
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

// Where a picture painted before a text lies under it: its whole place within its clip. What an
// opaque fill painted later trims off it (a page's paper over its tiled background) lies under the
// text as well, so a remnant of a tile is background still.
QRectF UnderText(const tElement& aPicture)
{
  return aPicture.Clip.isNull() ? aPicture.Rect : aPicture.Rect.intersected(aPicture.Clip);
}

// The inked pixels of a label's picture (those more than half opaque), where the label places
// them in the window.
std::vector<QPointF> InkPoints(const tContext& aContext, const QLabel* aLabel)
{
  std::vector<QPointF> points;
  const QImage image = aLabel->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  const double ratio = image.devicePixelRatio();
  const QSizeF logical = QSizeF(image.size()) / ratio;
  const QRectF placed =
      QStyle::alignedRect(aLabel->layoutDirection(), aLabel->alignment(), logical.toSize(), aLabel->contentsRect())
          .translated(aContext.RectOf(aLabel).topLeft().toPoint());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 128)
        points.push_back(placed.topLeft() + QPointF(x + 0.5, y + 0.5) / ratio);
  return points;
}

// Whether every part of aRect lies on some picture painted before aOrder.
bool OnPictures(const QRectF& aRect, int aOrder, const std::vector<const tElement*>& aElements)
{
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const QPointF point(aRect.left() + aRect.width() * (i + 0.5) / 5, aRect.top() + aRect.height() * (j + 0.5) / 5);
      const bool on = std::any_of(aElements.begin(), aElements.end(), [&](const tElement* e) {
        return e->Kind == tElementKind::Picture && e->Order < aOrder && UnderText(*e).contains(point);
      });
      if (!on)
        return false;
    }
  return true;
}

}  // namespace

QString TypeName(const QWidget* aWidget)
{
  if (aWidget && aWidget->objectName().isEmpty() && aWidget->metaObject() == &QWidget::staticMetaObject) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*aWidget).name(), nullptr, nullptr, &status),
                                                std::free);
    if (status == 0 && name)
      return QString::fromLatin1(name.get()).remove(QStringLiteral("(anonymous namespace)::"));
  }
  return WidgetName(aWidget);
}

std::vector<tDimmedPopup> DimmedPopups(const tContext& aContext)
{
  std::vector<tDimmedPopup> popups;
  const QRectF window = aContext.RectOf(aContext.Window());
  const double windowArea = window.width() * window.height();
  QSet<const QWidget*> layers;
  const auto& elements = aContext.Recording.Elements;
  for (const tElement& e : elements) {
    // A dimming layer: a half-transparent fill over its whole widget, a large part of the window
    // (a tint on a card or a hover is no layer).
    if (e.Kind != tElementKind::Shape || !e.Filled || e.Opaque || !e.Fill.isValid() || e.Fill.alpha() < 0x30 ||
        !e.Widget || e.Widget == aContext.Window() || layers.contains(e.Widget))
      continue;
    const QRectF bounds = BoundsOf(aContext, e.Widget);
    const QRectF fill = e.Clip.isNull() ? e.Rect : e.Rect.intersected(e.Clip);
    if (bounds.width() * bounds.height() < windowArea / 16 ||
        fill.intersected(bounds).width() * fill.intersected(bounds).height() < 0.9 * bounds.width() * bounds.height())
      continue;
    layers.insert(e.Widget);
    // Its pop-ups: each child's largest opaque fill or picture, a panel smaller than the layer.
    for (QObject* object : e.Widget->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (!child || !child->isVisible() || child->isWindow())
        continue;
      QRectF panel;
      for (const tElement& p : elements) {
        if (p.Order <= e.Order || !p.Opaque || !p.Widget || !IsAncestorOrSelf(child, p.Widget) ||
            (p.Kind == tElementKind::Shape && !p.Filled))
          continue;
        const QRectF r = p.Clip.isNull() ? p.Rect : p.Rect.intersected(p.Clip);
        if (r.width() >= 40 && r.height() >= 40 && r.width() * r.height() > panel.width() * panel.height())
          panel = r;
      }
      if (panel.isEmpty() || panel.width() * panel.height() > 0.8 * bounds.width() * bounds.height())
        continue;
      popups.push_back({e.Widget, child, bounds, e.Order, panel});
    }
  }
  return popups;
}

std::vector<std::pair<const tElement*, QRectF>> UnderDimming(const tContext& aContext, const tDimmedPopup& aPopup)
{
  std::vector<std::pair<const tElement*, QRectF>> under;
  const QRectF window = aContext.RectOf(aContext.Window());
  // What the panel hides wholly was taken out of the recording's elements: it lies under the layer
  // all the same.
  std::vector<const tElement*> all;
  for (const tElement& e : aContext.Recording.Elements)
    all.push_back(&e);
  for (const tElement& e : aContext.Covered)
    all.push_back(&e);
  for (const tElement* element : all) {
    const tElement& e = *element;
    if (e.Order >= aPopup.LayerOrder || !e.Widget || e.Kind == tElementKind::Shape ||
        IsAncestorOrSelf(aPopup.Layer, e.Widget))
      continue;
    const QRectF whole = e.Clip.isNull() ? e.Rect : e.Rect.intersected(e.Clip);
    if (whole.isEmpty() || !aPopup.LayerRect.contains(whole.center()))
      continue;
    // Backgrounds: pictures as large as a screen's part, or behind the whole panel.
    if (e.Kind == tElementKind::Picture &&
        (whole.width() * whole.height() > window.width() * window.height() / 8 || whole.contains(aPopup.PanelRect)))
      continue;
    under.emplace_back(&e, whole);
  }
  return under;
}

bool LaidOverContent(const std::vector<std::pair<const tElement*, QRectF>>& aUnder, const QRectF& aPanel)
{
  const QRectF inside = aPanel.adjusted(8, 8, -8, -8);
  return std::any_of(aUnder.begin(), aUnder.end(), [&](const auto& aOne) {
    const QRectF covered = aOne.second.intersected(inside);
    return covered.width() * covered.height() >= 0.25 * aOne.second.width() * aOne.second.height();
  });
}

bool PanelTouches(const QRectF& aPanel, const QRectF& aWhole)
{
  return aWhole.intersects(aPanel.adjusted(-2, -2, 2, 2)) && !aWhole.intersects(aPanel.adjusted(2, 2, -2, -2));
}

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
      if (a.Widget == b.Widget && std::abs(a.Baseline.y() - b.Baseline.y()) < 0.5 && ra.intersected(rb).width() <= 2.5)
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
        if (behind && UnderText(b).adjusted(-1, -1, 1, 1).contains(ra))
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
  // A panel laid over the other on purpose (as large as a screen's part: a slid-in page): its own
  // opaque fill covers the whole area.
  const double windowArea = window.width() * window.height();
  const auto isPanel = [&](const QWidget* aWidget) {
    const QRectF r = aContext.RectOf(aWidget);
    return r.width() * r.height() >= windowArea / 8;
  };
  const auto coversWith = [&](const QWidget* aWidget, const QRectF& aArea) {
    if (!isPanel(aWidget))
      return false;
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
        if (aContext.OverlayOf(a) != aContext.OverlayOf(b) || aContext.OverlayOf(a) == a || aContext.OverlayOf(b) == b)
          continue;
        const QRectF ra = aContext.RectOf(a);
        const QRectF rb = aContext.RectOf(b);
        if (!Meet(ra, rb) || ra.contains(rb) || rb.contains(ra))
          continue;
        const QRectF common = ra.intersected(rb);
        if (!drawsIn(a, common) || !drawsIn(b, common) || coversWith(a, common) || coversWith(b, common))
          continue;
        hits.push_back(
            {QStringLiteral("overlap"), QStringLiteral("%1 and %2").arg(WidgetName(a), WidgetName(b)), common});
      }
  }
  // A control laid over a text: the text, hidden whole or in part, under an opaque part of a
  // control of its own layer that is not a panel laid over the page on purpose.
  QHash<int, const tElement*> byOrder;
  for (const tElement& e : elements)
    byOrder.insert(e.Order, &e);
  const auto laidOver = [&](const tElement& aText) {
    if (aText.Kind != tElementKind::Text || aText.CoveredBy < 0 || !aText.Widget)
      return;
    const tElement* cover = byOrder.value(aText.CoveredBy);
    if (!cover || !cover->Widget || cover->Widget == aText.Widget || IsAncestorOrSelf(cover->Widget, aText.Widget) ||
        aContext.OverlayOf(cover->Widget) != aContext.OverlayOf(aText.Widget) || IsEditable(cover->Widget))
      return;
    // The control on the text's side: the cover's ancestor that is a sibling of one of the text's.
    const QWidget* control = cover->Widget;
    while (control->parentWidget() && !IsAncestorOrSelf(control->parentWidget(), aText.Widget))
      control = control->parentWidget();
    if (isPanel(control))
      return;
    const QRectF ink = aText.Clip.isNull() ? aText.Rect : aText.Rect.intersected(aText.Clip);
    const QRectF over = cover->Clip.isNull() ? cover->Rect : cover->Rect.intersected(cover->Clip);
    if (!Meet(ink, over))
      return;
    hits.push_back({QStringLiteral("overlap"),
                    QStringLiteral("%1 under %2").arg(ElementName(aText), WidgetName(control)), ink.intersected(over)});
  };
  for (const tElement& e : elements)
    laidOver(e);
  for (const tElement& e : aContext.Covered)
    laidOver(e);
  // An overlay's callout (the help's pop-up, a first-use hint's words) over a control of the page
  // other than the one it explains, or over another part of the overlay (a help ring).
  for (QWidget* overlay : aContext.Overlays) {
    QRectF callout;
    const QWidget* explained = nullptr;
    tInfoLayerFrame* help = tInfoLayerFrame::Instance();
    std::vector<QWidget*> rings;
    if (help && overlay == help->Rectangle_Background.data()) {
      if (!help->Rectangle_Popup || !help->Rectangle_Popup->isVisible())
        continue;
      callout = aContext.RectOf(help->Rectangle_Popup);
      // The ring the pop-up's line runs from: the one nearest the pop-up's corner that faces it.
      const QPointF corner = tInfoLayerFrame::PopupCorner(callout, help->PopupDirection());
      double nearest = 1e9;
      QPointF centre;
      QWidget* nearestRing = nullptr;
      for (QObject* child : overlay->children()) {
        auto* ring = qobject_cast<QWidget*>(child);
        if (!ring || ring == help->Rectangle_Popup || !ring->isVisible())
          continue;
        rings.push_back(ring);
        const QPointF c = aContext.RectOf(ring).center();
        const double d = std::hypot(c.x() - corner.x(), c.y() - corner.y());
        if (d < nearest) {
          nearest = d;
          centre = c;
          nearestRing = ring;
        }
      }
      // Better: the line the layer draws from the ring to the pop-up's corner.
      for (const tElement& e : elements) {
        if (e.Widget != overlay || !e.Line)
          continue;
        const double half = e.PenWidth / 2;
        const QRectF line = e.Box.adjusted(half, half, -half, -half);
        const QPointF corners[4] = {line.topLeft(), line.topRight(), line.bottomRight(), line.bottomLeft()};
        for (int k = 0; k < 4; ++k)
          if (std::hypot(corners[k].x() - corner.x(), corners[k].y() - corner.y()) < 3) {
            centre = corners[(k + 2) % 4];
            nearest = 0;
            for (QWidget* ring : rings)
              if (aContext.RectOf(ring).contains(centre))
                nearestRing = ring;
          }
      }
      if (nearestRing)
        explained = TopicControlOf(aContext, nearestRing);
      if (!explained && nearest < 1e9)
        explained = WidgetAt(aContext, centre);
    } else {
      const auto pointer =
          std::find_if(aContext.Pointers.begin(), aContext.Pointers.end(),
                       [&](const tPointerTarget& aPointer) { return aPointer.Hint == overlay->objectName(); });
      if (pointer == aContext.Pointers.end() || !pointer->Target)
        continue;
      explained = pointer->Target(aContext.Window());
      for (const tElement& e : elements)
        if (e.Kind == tElementKind::Text && IsAncestorOrSelf(overlay, e.Widget))
          callout = callout.isNull() ? Visible(e) : callout.united(Visible(e));
    }
    if (callout.isEmpty())
      continue;
    const QString name = QStringLiteral("callout of %1").arg(WidgetName(overlay));
    for (QWidget* ring : rings)
      if (Meet(callout, aContext.RectOf(ring).adjusted(4, 4, -4, -4)))
        hits.push_back({QStringLiteral("overlap"),
                        QStringLiteral("%1 over help ring %2").arg(name).arg(ring->property("Tag").toInt()),
                        callout.intersected(aContext.RectOf(ring))});
    for (QWidget* w : aContext.Window()->findChildren<QWidget*>()) {
      if (!w->isVisible() || w->isWindow() || aContext.OverlayOf(w) || !IsControl(w) || isPanel(w) ||
          (explained && (IsAncestorOrSelf(w, explained) || IsAncestorOrSelf(explained, w))))
        continue;
      const QRectF r = BoundsOf(aContext, w);
      if (!Meet(callout, r, 2))
        continue;
      hits.push_back({QStringLiteral("overlap"),
                      QStringLiteral("%1 over %2 (it explains %3)")
                          .arg(name, WidgetName(w), explained ? WidgetName(explained) : QStringLiteral("nothing")),
                      callout.intersected(r)});
    }
  }
  // A first-use hint is read over the page: words it sets on a backdrop of their own have to
  // hide what lies under them (a staff's lines or notes showing through a backdrop's letters are a
  // fault), and its arrow keeps clear of the page's words and of the controls other than the one
  // it points at.
  for (const tPointerTarget& pointer : aContext.Pointers) {
    QWidget* hint = aContext.Window()->findChild<QWidget*>(pointer.Hint);
    if (!hint || !hint->isVisible() || aContext.OverlayOf(hint) != hint)
      continue;
    QWidget* target = pointer.Target ? pointer.Target(aContext.Window()) : nullptr;
    const QString hintName = WidgetName(hint);
    QSet<QString> named;
    const auto add = [&](const QString& aName, const QRectF& aRect) {
      if (!named.contains(aName)) {
        named.insert(aName);
        hits.push_back({QStringLiteral("overlap"), aName, aRect});
      }
    };
    // What the page shows: its texts, pictures and drawn parts (backgrounds aside).
    std::vector<const tElement*> page;
    for (const tElement& e : elements)
      if (e.Widget && !aContext.OverlayOf(e.Widget) && !Visible(e).isEmpty() &&
          !(e.Kind == tElementKind::Picture && e.Rect.width() * e.Rect.height() > windowArea / 8) &&
          !(e.Kind == tElementKind::Shape && e.Filled && e.Rect.width() * e.Rect.height() > windowArea / 8))
        page.push_back(&e);
    for (const tElement& words : elements) {
      if (words.Kind != tElementKind::Text || !words.Widget || !IsAncestorOrSelf(hint, words.Widget))
        continue;
      const QRectF ink = Visible(words);
      // The backdrop: a fill of the hint's under the words, round all of them; one of a full
      // colour hides what lies under it, one of a colour that is ever so little transparent lets
      // it through.
      const auto backdrop = std::find_if(elements.begin(), elements.end(), [&](const tElement& b) {
        return b.Kind == tElementKind::Shape && b.Filled && b.Order < words.Order && b.Widget &&
               IsAncestorOrSelf(hint, b.Widget) && b.Rect.adjusted(-1, -1, 1, 1).contains(ink);
      });
      if (backdrop == elements.end() || !backdrop->Fill.isValid())
        continue;
      if (backdrop->Fill.alpha() == 255) {
        // One of a full colour hides what lies under it: a word, a note, a clef or a bar line of the
        // page under it is lost to the reader. What holds the backdrop whole (the ground) and a line
        // that runs on beyond both its ends (a stave's line) only pass under it; pictures are the
        // page's ground here.
        const QRectF over = backdrop->Clip.isNull() ? backdrop->Rect : backdrop->Rect.intersected(backdrop->Clip);
        const auto hidden = [&](const tElement& e) {
          if (!e.Widget || aContext.OverlayOf(e.Widget) || e.Order > backdrop->Order || e.Kind == tElementKind::Picture)
            return false;
          const QRectF r = e.Clip.isNull() ? e.Rect : e.Rect.intersected(e.Clip);
          if (r.isEmpty() || !Meet(r, over, 1) || r.contains(over))
            return false;
          return !(r.height() <= 3 && r.left() < over.left() && r.right() > over.right());
        };
        for (const std::vector<tElement>* list : {&elements, &aContext.Covered})
          for (const tElement& e : *list)
            if (hidden(e))
              add(QStringLiteral("%1 under the words of %2").arg(ElementName(e), hintName), over.intersected(e.Rect));
        continue;
      }
      // A ground of pictures under all of the words (a paper's tiles) is what they are set on.
      std::vector<const tElement*> pictures;
      for (const tElement* e : page)
        if (e->Kind == tElementKind::Picture)
          pictures.push_back(e);
      const bool onGround = OnPictures(ink, words.Order, pictures);
      for (const tElement* e : page) {
        const QRectF r = Visible(*e);
        // What lies behind all of the words is the ground they are set on; a hairline (a staff's
        // line) meets them when it crosses their ink at all.
        if (e->Order > words.Order || r.contains(words.Box) || (onGround && e->Kind == tElementKind::Picture) ||
            !Meet(ink, r, 0))
          continue;
        add(QStringLiteral("%1 shows through the words of %2").arg(ElementName(*e), hintName), ink.intersected(r));
      }
    }
    for (QLabel* arrow : hint->findChildren<QLabel*>()) {
      if (!arrow->isVisible() || arrow->pixmap().isNull())
        continue;
      // Only what shows of it (a hint under a page laid over it shows nothing).
      QRectF shown;
      for (const tElement& e : elements)
        if (e.Widget == arrow && e.Kind == tElementKind::Picture)
          shown = shown.united(Visible(e));
      if (shown.isEmpty())
        continue;
      std::vector<QPointF> ink = InkPoints(aContext, arrow);
      std::erase_if(ink, [&](const QPointF& p) { return !shown.contains(p); });
      const auto inkIn = [&](const QRectF& aRect) {
        return std::count_if(ink.begin(), ink.end(), [&](const QPointF& p) { return aRect.contains(p); });
      };
      for (const tElement* e : page)
        if (e->Kind == tElementKind::Text && !(target && IsAncestorOrSelf(target, e->Widget)) &&
            inkIn(Visible(*e).adjusted(0.5, 0.5, -0.5, -0.5)) >= 2)
          add(QStringLiteral("picture of %1 runs through %2").arg(WidgetName(arrow), ElementName(*e)), Visible(*e));
      for (QWidget* w : aContext.Window()->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || aContext.OverlayOf(w) || !IsControl(w) || isPanel(w) ||
            (target && (IsAncestorOrSelf(w, target) || IsAncestorOrSelf(target, w))))
          continue;
        const QRectF r = BoundsOf(aContext, w);
        // A control a page laid over it hides is not seen.
        const bool seen = std::any_of(elements.begin(), elements.end(), [&](const tElement& e) {
          return e.Widget && IsAncestorOrSelf(w, e.Widget) && Visible(e).intersects(r);
        });
        if (seen && !r.isEmpty() && inkIn(r.adjusted(-2, -2, 2, 2)) > 0)
          add(QStringLiteral("picture of %1 touches %2").arg(WidgetName(arrow), WidgetName(w)), r);
      }
    }
  }
  // A pop-up panel whose edge touches a text or picture under its dimming layer: covering the
  // page is what a pop-up does, stopping a pixel short of what it does not cover looks like a
  // layout fault. A panel laid over the page's content (a dialog that plainly covers some of it)
  // is seen to lie on it, wherever its edges fall; one that stands beside the content has to keep
  // clear of it.
  for (const tDimmedPopup& popup : DimmedPopups(aContext)) {
    const auto under = UnderDimming(aContext, popup);
    if (LaidOverContent(under, popup.PanelRect))
      continue;
    for (const auto& [e, whole] : under)
      if (PanelTouches(popup.PanelRect, whole))
        hits.push_back(
            {QStringLiteral("overlap"),
             QStringLiteral("pop-up %1 touches %2 under its dimming layer").arg(TypeName(popup.Panel), ElementName(*e)),
             whole});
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
  // A ring or outline drawn on its own (not a line, not a frame along the window) whose stroke
  // comes to the window's edge, its last pixel on the window's last row or column or one short of
  // it: it reads as cut by the edge.
  const QRectF inside = aContext.RectOf(aContext.Window());
  QSet<QString> edged;
  for (const tElement& e : aContext.Recording.Elements) {
    if (e.Kind != tElementKind::Shape || e.Filled || e.Line || !e.Widget || found.contains(e.Widget))
      continue;
    const QRectF r = Visible(e);
    if (r.isEmpty() || r.width() > inside.width() / 4 || r.height() > inside.height() / 4)
      continue;
    const std::pair<double, const char*> sides[] = {{r.top() - inside.top(), "top"},
                                                    {inside.bottom() - r.bottom(), "bottom"},
                                                    {r.left() - inside.left(), "left"},
                                                    {inside.right() - r.right(), "right"}};
    for (const auto& [gap, side] : sides) {
      const QString name =
          QStringLiteral("%1 reaches the window's %2 edge").arg(WidgetName(e.Widget), QString::fromLatin1(side));
      if (gap < 1.5 && !edged.contains(name)) {
        edged.insert(name);
        hits.push_back({QStringLiteral("outside"), name, r});
      }
    }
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

double Ratio(QColor aFirst, QColor aSecond)
{
  return ContrastRatio(aFirst, aSecond);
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
  QHash<QRgb, int> all;
  const QRgb penRgb = pen.rgb();
  int nearPen = 0;
  // A few hundred pixels tell the colours of a large text as well as all of them.
  const int step = std::max(1, int(std::sqrt(double(area.width()) * area.height() / 900.0)));
  for (int y = area.top(); y <= area.bottom(); y += step) {
    const auto* line = reinterpret_cast<const QRgb*>(aGrab.constScanLine(y));
    for (int x = area.left(); x <= area.right(); x += step) {
      const QRgb pixel = line[x] | 0xFF000000u;
      ++all[pixel];
      if (Distance(pixel, penRgb) < 48)
        ++nearPen;
      else
        ++counts[pixel];
    }
  }
  const auto commonest = [](const QHash<QRgb, int>& aCounts, int& aBest) {
    QRgb colour = 0;
    aBest = -1;
    for (auto it = aCounts.cbegin(); it != aCounts.cend(); ++it)
      if (it.value() > aBest) {
        aBest = it.value();
        colour = it.key();
      }
    return colour;
  };
  int best = -1;
  QRgb background = commonest(counts, best);
  // Most of the box near the pen: the text stands on a background of nearly its own colour (its
  // ink never covers most of its box), the least readable of all.
  int others = 0;
  for (const int count : std::as_const(counts))
    others += count;
  if (pen.alpha() == 255 && nearPen > 0 && nearPen > others) {
    int most = 0;
    return std::make_pair(pen, QColor::fromRgb(commonest(all, most)));
  }
  if (counts.isEmpty())
    return std::nullopt;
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

// The colour a sign's ink shows in the picture: the pen over the background as far as half of its
// ink pixels reach (a hairline's stem and the thicker curve beside it read as the stem does: the
// sign is seen by its strokes, not by its darkest pixel). Invalid when the box shows no ink.
QColor SignInk(const QImage& aGrab, const QRectF& aBox, QColor aPen, QColor aBackground)
{
  const double r = aGrab.devicePixelRatio();
  const QRect area =
      QRectF(aBox.x() * r, aBox.y() * r, aBox.width() * r, aBox.height() * r).toAlignedRect().intersected(aGrab.rect());
  const double dr = aPen.red() - aBackground.red(), dg = aPen.green() - aBackground.green(),
               db = aPen.blue() - aBackground.blue();
  const double span = dr * dr + dg * dg + db * db;
  if (area.isEmpty() || span < 1)
    return QColor();
  std::vector<double> reach;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(aGrab.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb pixel = line[x];
      const double t = ((qRed(pixel) - aBackground.red()) * dr + (qGreen(pixel) - aBackground.green()) * dg +
                        (qBlue(pixel) - aBackground.blue()) * db) /
                       span;
      if (t >= cInk)
        reach.push_back(std::min(1.0, t));
    }
  }
  if (reach.size() < 4)
    return QColor();
  std::nth_element(reach.begin(), reach.begin() + reach.size() / 2, reach.end());
  const double half = reach[reach.size() / 2];
  return QColor::fromRgbF(float(aBackground.redF() + half * dr / 255), float(aBackground.greenF() + half * dg / 255),
                          float(aBackground.blueF() + half * db / 255));
}

// The signs among a text's words (a flat or sharp after a letter, an arrow, a tick: symbols, as
// against letters, figures and punctuation), each with its box: the text's box across the sign's
// advance. A font may draw its signs far thinner than its letters (a hairline flat beside bold
// letters), so that the sign reads much lighter than the text it stands in.
std::vector<std::pair<QString, QRectF>> SignsOf(const tElement& aText)
{
  std::vector<std::pair<QString, QRectF>> signs;
  const QString& text = aText.Text;
  // Outside the plain letters' range ("<" and "+" are drawn as the letters are).
  const auto isSign = [](QChar aChar) {
    return aChar.unicode() > 0x7F &&
           (aChar.category() == QChar::Symbol_Other || aChar.category() == QChar::Symbol_Math);
  };
  // Among letters or figures: a text that is a sign alone (a stepper's "−") is judged as a text.
  if (std::none_of(text.begin(), text.end(), isSign) ||
      std::none_of(text.begin(), text.end(), [](QChar aChar) { return aChar.isLetterOrNumber(); }))
    return signs;
  const QFontMetricsF metrics(aText.Font);
  const double whole = metrics.horizontalAdvance(text);
  if (whole <= 0)
    return signs;
  // The painter's scale, as the recorded box shows it.
  const double scale = aText.Box.width() / whole;
  for (int i = 0; i < text.size(); ++i) {
    if (!isSign(text.at(i)))
      continue;
    const double from = metrics.horizontalAdvance(text.left(i)) * scale;
    const double to = metrics.horizontalAdvance(text.left(i + 1)) * scale;
    if (to - from < 1)
      continue;
    signs.emplace_back(text.mid(i, 1), QRectF(aText.Box.left() + from, aText.Box.top(), to - from, aText.Box.height()));
  }
  return signs;
}

}  // namespace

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
    if (have < needed) {
      hits.push_back({QStringLiteral("contrast"),
                      QStringLiteral("%1 %2 on %3, %4 : 1")
                          .arg(ElementName(e), pen.name(), background.name())
                          .arg(have, 0, 'f', 2),
                      e.Box});
      continue;
    }
    // A text that reads is judged sign by sign as well: a sign drawn so thin that it reads far
    // lighter than its letters ("B♭" read as "B") is a fault of its own.
    if (IsSymbolFont(e.Font))
      continue;
    for (const auto& [sign, box] : SignsOf(e)) {
      tElement part = e;
      part.Box = box;
      part.Rect = box;
      const std::optional<std::pair<QColor, QColor>> signColours = TextColours(grab, part);
      if (!signColours)
        continue;
      // The sign's ink against the text's own pen (the letters'), over the sign's background.
      const QColor ink = SignInk(grab, box, pen, signColours->second);
      if (!ink.isValid())
        continue;
      const double signHas = Ratio(ink, signColours->second);
      if (signHas < needed)
        hits.push_back({QStringLiteral("contrast"),
                        QStringLiteral("%1, its %2 %3 on %4, %5 : 1")
                            .arg(ElementName(e), Quoted(sign), ink.name(), signColours->second.name())
                            .arg(signHas, 0, 'f', 2),
                        box});
    }
  }
  return hits;
}

// ---- tiny ----
namespace {

// The least font size (its em, in device-independent pixels) of a text that is meant to be read.
constexpr double cLeastSize = 9.0;

}  // namespace

// A text drawn in a font smaller than 9 px (6.75 pt at 100 %): too small to read at any scale.
// Music symbols (their fonts measure otherwise) are left out.
std::vector<tHit> RuleTiny(const tContext& aContext)
{
  std::vector<tHit> hits;
  for (const tElement& e : aContext.Recording.Elements) {
    if (e.Kind != tElementKind::Text || IsSymbolFont(e.Font) || e.Size <= 0 || e.Size >= cLeastSize ||
        Visible(e).isEmpty())
      continue;
    hits.push_back(
        {QStringLiteral("tiny"), QStringLiteral("%1, %2 px").arg(Quoted(e.Text)).arg(e.Size, 0, 'g', 2), e.Box});
  }
  return hits;
}

// ---- written like code ----
namespace {

// The fixed-do syllables (and their spellings "so" and "ti").
const QString cSyllables = QStringLiteral("(?:[Dd]o|[Rr]e|[Mm]i|[Ff]a|[Ss]ol|[Ss]o|[Ll]a|[Ss]i|[Tt]i)");

// A token of a text without the punctuation that ends a word in a sentence.
QString Bare(const QString& aToken)
{
  QString token = aToken;
  while (!token.isEmpty() && QStringLiteral(".!?\u2026\"'").contains(token.back()))
    token.chop(1);
  return token;
}

// A token that can only be a tone name: a fixed-do syllable or a letter with a sign (written or
// as a symbol) or an octave's number, a syllable with a flat written as "b" that no word spells
// ("Mib", "Solb"), or two syllables' flats side by side.
bool IsSureToneName(const QString& aToken)
{
  static const QRegularExpression signed_(
      QStringLiteral("^(?:%1|[A-G])(?:##|#|\u266F|\u266D|\u266E|\U0001D12A|\U0001D12B)\\d*$").arg(cSyllables));
  static const QRegularExpression numbered(QStringLiteral("^(?:%1|[A-G])(?:bb|b)?\\d+$").arg(cSyllables));
  static const QRegularExpression sureFlat(QStringLiteral("^(?:[Ss]ol|[Mm]i)bb?$"));
  const QString token = Bare(aToken);
  return signed_.match(token).hasMatch() || numbered.match(token).hasMatch() || sureFlat.match(token).hasMatch();
}

// A syllable with a flat written as "b" ("Lab", "Sib"): a tone name, or a word ("lab").
bool IsSyllableFlat(const QString& aToken)
{
  static const QRegularExpression flat(QStringLiteral("^%1bb?$").arg(cSyllables));
  return flat.match(Bare(aToken)).hasMatch();
}

// Any token that may name a tone: a bare syllable as well.
bool IsToneLike(const QString& aToken)
{
  static const QRegularExpression bare(QStringLiteral("^%1$").arg(cSyllables));
  return IsSureToneName(aToken) || IsSyllableFlat(aToken) || bare.match(Bare(aToken)).hasMatch();
}

// A fixed-do tone name with "#" or "b" written for its sign ("Fa#", "Sib"), as a part of aText;
// empty when none. A sharp is always a sign; a "b" only where the text shows tone names: an
// octave's number after it, a syllable no word spells ("Mib"), a tone name or a number beside it,
// a chord's quality after it, or a text (or the part after a caption's colon) of nothing but tone
// names; with aAmongToneNames, a text of the syllable alone.
QString FixedDoPart(const QString& aText, bool aAmongToneNames)
{
  static const QRegularExpression sharp(QStringLiteral("(?<!\\p{L})%1(?:##|#)(?![\\p{L}#])").arg(cSyllables));
  if (const QRegularExpressionMatch match = sharp.match(aText); match.hasMatch())
    return match.captured(0);
  static const QRegularExpression flat(QStringLiteral("(?<!\\p{L})%1bb?(?!\\p{L})").arg(cSyllables));
  static const QRegularExpression token(QStringLiteral("[^\\s,;/()\\[\\]{}|\u2013\u2014-]+"));
  static const QRegularExpression number(QStringLiteral("^\\d+$"));
  static const QRegularExpression quality(QStringLiteral("^(?:major|minor|maj|min|m|dim|aug|sus\\d*|add\\d+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
  QRegularExpressionMatchIterator it = flat.globalMatch(aText);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    const QString found = match.captured(0);
    const qsizetype end = match.capturedEnd(0);
    if ((end < aText.size() && aText.at(end).isDigit()) || IsSureToneName(found))
      return found;
    // The part of the text it stands in (after a caption's colon, up to the next one), as tokens.
    const qsizetype colon = aText.lastIndexOf(u':', match.capturedStart(0));
    const qsizetype nextColon = aText.indexOf(u':', end);
    const qsizetype from = colon + 1;
    const QString part = aText.mid(from, nextColon < 0 ? -1 : nextColon - from);
    QStringList tokens;
    qsizetype at = -1;
    for (QRegularExpressionMatchIterator t = token.globalMatch(part); t.hasNext();) {
      const QRegularExpressionMatch m = t.next();
      if (from + m.capturedStart(0) == match.capturedStart(0))
        at = tokens.size();
      tokens << m.captured(0);
    }
    // The syllable is a token of its own ("Lab." ends a sentence; "Lab's" is a word).
    if (at < 0 || Bare(tokens[at]) != found)
      continue;
    const auto tone = [&](const QString& aToken) {
      return IsSureToneName(aToken) || IsSyllableFlat(aToken) || number.match(Bare(aToken)).hasMatch();
    };
    if ((at > 0 && tone(tokens[at - 1])) ||
        (at + 1 < tokens.size() && (tone(tokens[at + 1]) || quality.match(Bare(tokens[at + 1])).hasMatch())))
      return found;
    if (std::all_of(tokens.begin(), tokens.end(), IsToneLike) && (tokens.size() >= 2 || colon >= 0 || aAmongToneNames))
      return found;
  }
  return QString();
}

}  // namespace

QString CodeLikePart(const QString& aText, bool aAmongToneNames)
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
      QRegularExpression(QStringLiteral(
          R"((?:\b\d+(?:st|nd|rd|th)|\b(?:maj|min|m|dim|aug|sus|add|[Ii]onian|[Dd]orian|[Pp]hrygian|[Ll]ydian|[Mm]ixolydian|[Aa]eolian|[Ll]ocrian|[Mm]ajor|[Mm]inor|[Dd]ominant|[Hh]armonic|[Mm]elodic|[Aa]ltered|[Dd]iminished|[Aa]ugmented)\d*|\b[A-G]\d*)\s*#\d)")),
      // A flat written "b" after a note letter, where a note name stands.
      QRegularExpression(
          QStringLiteral(R"((?<![A-Za-z])[A-G]b(?=\d|\s|$|[)\]\-/,;:]|maj|min|m\b|m7|dim|aug|sus|add|7))")),
      QRegularExpression(QStringLiteral(
          R"((?:\d|(?:\b\d+(?:st|nd|rd|th)|\b(?:maj|min|m|dim|aug|sus|add|[Ii]onian|[Dd]orian|[Pp]hrygian|[Ll]ydian|[Mm]ixolydian|[Aa]eolian|[Ll]ocrian|[Mm]ajor|[Mm]inor|[Dd]ominant|[Hh]armonic|[Mm]elodic|[Aa]ltered|[Dd]iminished|[Aa]ugmented)\d*|\b[A-G]\d*)\s*)b(5|6|9|11|13)(?!\d))")),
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
  return FixedDoPart(aText, aAmongToneNames);
}

// Texts written as code or file names: placeholders, markup, "#" and "b" for sharp and flat,
// identifiers.
std::vector<tHit> RuleWrittenLikeCode(const tContext& aContext)
{
  std::vector<tHit> hits;
  QSet<QString> seen;
  // Controls (and rows of labels under one parent) that show tone names one by one: an
  // instrument's keys, a list of names. Three texts of a single tone name make such a list.
  QHash<const QWidget*, int> toneNames;
  const auto groupOf = [](const QWidget* aWidget) {
    return qobject_cast<const QLabel*>(aWidget) && aWidget->parentWidget() ? aWidget->parentWidget() : aWidget;
  };
  for (const tElement& e : aContext.Recording.Elements)
    if (e.Kind == tElementKind::Text && e.Widget && IsToneLike(e.Text.trimmed()))
      ++toneNames[groupOf(e.Widget)];
  for (const tElement& e : aContext.Recording.Elements) {
    if (e.Kind != tElementKind::Text || IsSymbolFont(e.Font) || Visible(e).isEmpty() || IsEditable(e.Widget))
      continue;
    const QString part = CodeLikePart(e.Text, toneNames.value(groupOf(e.Widget)) >= 3);
    if (part.isEmpty() || seen.contains(e.Text))
      continue;
    seen.insert(e.Text);
    hits.push_back(
        {QStringLiteral("written-like-code"), QStringLiteral("%1 (%2)").arg(Quoted(e.Text), Quoted(part)), e.Box});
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

QWidget* WidgetAt(const tContext& aContext, QPointF aPoint)
{
  return PageWidgetAt(aContext.Window(), aContext.Overlays, aPoint);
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

// Whether the grab shows detail in aRect (device-independent pixels) outside aLeaveOut: sharp
// steps between neighbouring pixels, as an icon's strokes and edges make, on a share of it. A flat
// plate or a gradient has none; its own outer edge (a band at aRect's border) is left aside.
bool ShowsDetail(const QImage& aGrab, const QRectF& aRect, const QRectF& aLeaveOut)
{
  if (aGrab.isNull())
    return false;
  const double r = aGrab.devicePixelRatio();
  const QRect area = QRectF(aRect.x() * r, aRect.y() * r, aRect.width() * r, aRect.height() * r)
                         .toAlignedRect()
                         .adjusted(int(2 * r), int(2 * r), -int(2 * r), -int(2 * r))
                         .intersected(aGrab.rect().adjusted(1, 0, 0, 0));
  const QRectF out(aLeaveOut.x() * r, aLeaveOut.y() * r, aLeaveOut.width() * r, aLeaveOut.height() * r);
  int sampled = 0, steps = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(aGrab.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      if (out.contains(QPointF(x + 0.5, y + 0.5)))
        continue;
      ++sampled;
      const QRgb a = line[x], b = line[x - 1];
      if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 90)
        ++steps;
    }
  }
  return sampled > 0 && steps >= std::max(8.0, 0.02 * sampled);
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
  const QRectF placed =
      QStyle::alignedRect(label->layoutDirection(), label->alignment(), logical.toSize(), label->contentsRect())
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
    return *std::max_element(points.begin(), points.end(),
                             [&](QPointF a, QPointF b) { return distance(a, aFrom) < distance(b, aFrom); });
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

}  // namespace

std::vector<QRectF> WordBoxes(const tElement& aText)
{
  const QFontMetricsF metrics(aText.Font);
  const QRectF whole = InkOf(metrics, aText.Text);
  if (whole.width() <= 0 || whole.height() <= 0)
    return {aText.Rect};
  const double sx = aText.Rect.width() / whole.width();
  const double sy = aText.Rect.height() / whole.height();
  std::vector<QRectF> boxes;
  for (const QRectF& word : WordInkBoxes(metrics, aText.Text))
    boxes.emplace_back(aText.Rect.left() + (word.left() - whole.left()) * sx,
                       aText.Rect.top() + (word.top() - whole.top()) * sy, word.width() * sx, word.height() * sy);
  return boxes;
}

namespace {

// Whether a help ring's stroke (a circle, a band rounded at its ends, or a box with corners of
// radius aCorner where that is positive, drawn along the inside of aRing) runs through aBox: part of
// the box lies well inside the stroke and part well outside.
bool RingCrosses(const QRectF& aRing, const QRectF& aBox, double aCorner = 0)
{
  const QRectF stroke = aRing.adjusted(1, 1, -1, -1);
  const double half = std::min(stroke.width(), stroke.height()) / 2;
  const double radius = aCorner > 0 ? std::min(std::max(0.0, aCorner - 1), half) : half;
  // The rectangle the stroke's corners turn round (a segment for a band, a point for a circle).
  const QRectF middle = stroke.adjusted(radius, radius, -radius, -radius);
  const auto outside = [&](QPointF aPoint) {
    // Distance to the middle rectangle, less the radius: negative inside the ring.
    const QPointF nearest(std::clamp(aPoint.x(), middle.left(), std::max(middle.left(), middle.right())),
                          std::clamp(aPoint.y(), middle.top(), std::max(middle.top(), middle.bottom())));
    const double d = std::hypot(aPoint.x() - nearest.x(), aPoint.y() - nearest.y());
    if (d > 0)
      return d - radius;
    // Inside the middle rectangle: as far inside as its nearest side.
    return -radius - std::min({aPoint.x() - middle.left(), middle.right() - aPoint.x(), aPoint.y() - middle.top(),
                               middle.bottom() - aPoint.y()});
  };
  const QRectF box = aBox.adjusted(0.5, 0.5, -0.5, -0.5);
  if (box.isEmpty() || !box.intersects(aRing))
    return false;
  bool in = false, out = false;
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 6; ++j) {
      const double d = outside(QPointF(box.left() + box.width() * i / 6, box.top() + box.height() * j / 6));
      in = in || d < -1.5;
      out = out || d > 1.5;
    }
  return in && out;
}

}  // namespace

// A first-use hint's arrow ends on the control it names; a help ring sits on a control, not on
// the seam between two controls and not on the words of a text beside the control, and runs
// through the words of no text, those of its own control included.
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
      hits.push_back(
          {QStringLiteral("pointer"),
           QStringLiteral("%1 ends on %2, not on %3").arg(pointer.Hint, WidgetName(under), WidgetName(target)), at});
    }
  }
  tInfoLayerFrame* help = tInfoLayerFrame::Instance();
  QWidget* layer = help ? help->Rectangle_Background.data() : nullptr;
  if (!layer || !layer->isVisible() || layer->window() != aContext.Window())
    return hits;
  const auto controlOf = [&](const QWidget* aRing) { return TopicControlOf(aContext, aRing); };
  // Through the letters of a text of the page: the ring is read across the words it marks.
  for (QObject* child : layer->children()) {
    auto* ring = qobject_cast<QWidget*>(child);
    if (!ring || ring == help->Rectangle_Popup || !ring->isVisible())
      continue;
    const QRectF rect = aContext.RectOf(ring);
    const double corner = ring->property(tInfoLayerFrame::cRingCornerProperty).toDouble();
    QSet<QString> crossed;
    for (const tElement& e : aContext.Recording.Elements) {
      if (e.Kind != tElementKind::Text || !e.Widget || IsAncestorOrSelf(layer, e.Widget) || IsSymbolFont(e.Font) ||
          crossed.contains(e.Text))
        continue;
      const QRectF shown = Visible(e);
      if (!shown.intersects(rect))
        continue;
      const std::vector<QRectF> words = WordBoxes(e);
      if (std::none_of(words.begin(), words.end(),
                       [&](const QRectF& aWord) { return RingCrosses(rect, aWord.intersected(shown), corner); }))
        continue;
      crossed.insert(e.Text);
      hits.push_back({QStringLiteral("pointer"),
                      QStringLiteral("help ring %1 runs through the words %2")
                          .arg(ring->property("Tag").toInt())
                          .arg(Quoted(e.Text)),
                      shown.intersected(rect)});
    }
  }
  for (QObject* child : layer->children()) {
    auto* ring = qobject_cast<QWidget*>(child);
    if (!ring || ring == help->Rectangle_Popup || !ring->isVisible())
      continue;
    const QRectF rect = aContext.RectOf(ring);
    const QPointF centre = rect.center();
    QWidget* under = WidgetAt(aContext, centre);
    const QString name = QStringLiteral("help ring %1").arg(ring->property("Tag").toInt());
    // Off the control whose topic it shows.
    if (QWidget* owner = controlOf(ring)) {
      const QRectF ownerRect = BoundsOf(aContext, owner);
      if (!ownerRect.adjusted(-10, -10, 10, 10).contains(centre)) {
        hits.push_back({QStringLiteral("pointer"), QStringLiteral("%1 off %2").arg(name, WidgetName(owner)), rect});
        continue;
      }
    }
    // Smaller than the small control it rings: it runs through what the control shows.
    {
      const QWidget* control = under;
      while (control && control != aContext.Window() && !IsControl(control))
        control = control->parentWidget();
      if (control && control != aContext.Window()) {
        const QRectF whole = aContext.RectOf(control);
        const QRectF inner = rect.adjusted(3, 3, -3, -3);
        // What the control shows that the ring runs through: a piece of its ink partly inside
        // the ring and partly out. The plate the ring sits on (a face, a background larger than
        // the ring all round it) is no such piece; a picture larger than the ring all round that
        // shows detail around it (the icon the ring lies inside) is.
        const bool crosses =
            std::any_of(aContext.Recording.Elements.begin(), aContext.Recording.Elements.end(), [&](const tElement& e) {
              if (!IsAncestorOrSelf(control, e.Widget) || aContext.OverlayOf(e.Widget))
                return false;
              const QRectF r = Visible(e);
              if (r.isEmpty())
                return false;
              if (e.Kind != tElementKind::Text && r.adjusted(2, 2, -2, -2).contains(rect))
                return e.Kind == tElementKind::Picture && r.width() >= 1.5 * rect.width() &&
                       r.height() >= 1.5 * rect.height() &&
                       ShowsDetail(aContext.Recording.Grab, r, rect.adjusted(-3, -3, 3, 3));
              return r.intersects(inner) && !rect.adjusted(-2, -2, 2, 2).contains(r);
            });
        // A ring is drawn at one size; a control up to two and a half times as large is one it
        // should hold (a larger one, a panel, is marked at one of its parts).
        const double ringSize = std::max(rect.width(), double(tInfoLayerFrame::cCircleSize));
        if (whole.width() <= 2.5 * ringSize && whole.height() <= 2.5 * ringSize && crosses) {
          hits.push_back(
              {QStringLiteral("pointer"), QStringLiteral("%1 smaller than %2").arg(name, WidgetName(control)), rect});
          continue;
        }
      }
    }
    // On the words of a text beside a control (a label), not on a control. A band round all the
    // words of the label whose topic it shows holds that text; it lies on none of its words.
    if (const tElement* words = TextAt(aContext, centre, 1);
        words && words->Widget && qobject_cast<QLabel*>(words->Widget.data()) &&
        !(controlOf(ring) == words->Widget && rect.contains(Visible(*words)))) {
      hits.push_back(
          {QStringLiteral("pointer"), QStringLiteral("%1 on the words %2").arg(name, Quoted(words->Text)), rect});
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
      hits.push_back(
          {QStringLiteral("pointer"), QStringLiteral("%1 on a seam of %2").arg(name, WidgetName(under)), rect});
  }
  return hits;
}

}  // namespace kvScreenCheck

namespace kvScreenCheck {

// ---- the parts of controls a user must see ----
namespace {

// The commonest colour of the grab in aRect (device-independent pixels) outside aLeaveOut, and
// how many sampled pixels have it (0: nothing sampled).
std::pair<QColor, int> CommonestIn(const QImage& aGrab, const QRectF& aRect, const QRectF& aLeaveOut = QRectF())
{
  const double r = aGrab.devicePixelRatio();
  const QRect area = QRectF(aRect.x() * r, aRect.y() * r, aRect.width() * r, aRect.height() * r)
                         .toAlignedRect()
                         .intersected(aGrab.rect());
  const QRectF out(aLeaveOut.x() * r, aLeaveOut.y() * r, aLeaveOut.width() * r, aLeaveOut.height() * r);
  if (area.isEmpty())
    return {QColor(), 0};
  // A few hundred pixels of what is sampled (the part left out not counted: a thin strip beside
  // it is sampled pixel by pixel).
  const QRectF outIn = out.intersected(QRectF(area));
  const double sampled = double(area.width()) * area.height() - outIn.width() * outIn.height();
  const int step = std::max(1, int(std::sqrt(std::max(0.0, sampled) / 900.0)));
  QHash<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); y += step) {
    const auto* line = reinterpret_cast<const QRgb*>(aGrab.constScanLine(y));
    for (int x = area.left(); x <= area.right(); x += step)
      if (out.isEmpty() || !out.contains(QPointF(x + 0.5, y + 0.5)))
        ++counts[line[x] | 0xFF000000u];
  }
  QRgb colour = 0;
  int best = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > best) {
      best = it.value();
      colour = it.key();
    }
  return {QColor::fromRgb(colour), best};
}

// aRect with a quarter of its smaller side taken off each edge: its body, without edges and
// rounded corners.
QRectF Body(const QRectF& aRect)
{
  const double in = std::min(aRect.width(), aRect.height()) / 4;
  return aRect.adjusted(in, in, -in, -in);
}

// The colour a panel's outline is drawn in where it meets the page: along each side (its middle
// three quarters, away from rounded corners), going in from the pixel just outside aRect
// (device-independent pixels), the first pixel that differs from that one; the commonest of those.
// A border shows as itself wherever it lies inside the rectangle (a pixel in, or below a pointer
// that leaves the rectangle's top to the page); a panel without one shows its fill. Invalid when no
// side can be sampled (the panel fills the picture).
QColor OutlineColour(const QImage& aGrab, const QRectF& aRect)
{
  const double r = aGrab.devicePixelRatio();
  const QRect px = QRectF(aRect.x() * r, aRect.y() * r, aRect.width() * r, aRect.height() * r)
                       .toAlignedRect()
                       .intersected(aGrab.rect());
  if (px.width() < 8 || px.height() < 8)
    return QColor();
  const int depth = std::min(px.width(), px.height()) / 4;
  const auto pixel = [&](int aX, int aY) { return reinterpret_cast<const QRgb*>(aGrab.constScanLine(aY))[aX]; };
  QHash<QRgb, int> counts;
  // One side: aStart, the first pixel inside, stepping aIn inwards; sampled at aAlong steps.
  const auto side = [&](QPoint aFirstInside, QPoint aIn, QPoint aAlong, int aLength) {
    const QPoint outsideFirst = aFirstInside - aIn;
    if (!aGrab.rect().contains(outsideFirst) || !aGrab.rect().contains(outsideFirst + aAlong * (aLength - 1)))
      return;
    const int step = std::max(1, aLength / 64);
    for (int i = aLength / 8; i < aLength - aLength / 8; i += step) {
      const QPoint outside = outsideFirst + aAlong * i;
      const QRgb page = pixel(outside.x(), outside.y());
      QPoint p = outside + aIn;
      for (int d = 0; d < depth && Distance(pixel(p.x(), p.y()), page) <= 6; ++d)
        p += aIn;
      ++counts[pixel(p.x(), p.y()) | 0xFF000000u];
    }
  };
  side(px.topLeft(), QPoint(1, 0), QPoint(0, 1), px.height());
  side(px.topRight(), QPoint(-1, 0), QPoint(0, 1), px.height());
  side(px.topLeft(), QPoint(0, 1), QPoint(1, 0), px.width());
  side(px.bottomLeft(), QPoint(0, -1), QPoint(1, 0), px.width());
  QRgb colour = 0;
  int best = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > best) {
      best = it.value();
      colour = it.key();
    }
  return best > 0 ? QColor::fromRgb(colour) : QColor();
}

QString PartContrastName(const QString& aPart, const QString& aWidget, QColor aPart_, QColor aAround, double aRatio)
{
  return QStringLiteral("%1 of %2 %3 on %4, %5 : 1")
      .arg(aPart, aWidget, aPart_.name(), aAround.name())
      .arg(aRatio, 0, 'f', 2);
}

bool UnderOtherOverlay(const tContext& aContext, const QWidget* aWidget)
{
  const QWidget* layer = aContext.OverlayOf(aWidget);
  const QRectF rect = aContext.RectOf(aWidget);
  for (QWidget* overlay : aContext.Overlays)
    if (overlay != layer && overlay->isVisible() && !IsAncestorOrSelf(overlay, layer) &&
        aContext.RectOf(overlay).intersects(rect))
      return true;
  return false;
}

// Whether the recording shows anything of aWidget (not covered whole by what was painted later).
bool Shows(const tContext& aContext, const QWidget* aWidget)
{
  return std::any_of(aContext.Recording.Elements.begin(), aContext.Recording.Elements.end(),
                     [aWidget](const tElement& aElement) { return aElement.Widget == aWidget; });
}

// The filled shapes aWidget paints, in painting order.
std::vector<const tElement*> FilledShapesOf(const tContext& aContext, const QWidget* aWidget)
{
  std::vector<const tElement*> shapes;
  for (const tElement& e : aContext.Recording.Elements)
    if (e.Widget == aWidget && e.Kind == tElementKind::Shape && e.Filled)
      shapes.push_back(&e);
  return shapes;
}

// A control as a finding names it: its widget, and, when it has no name of its own, its caption
// or the text of its row that labels it (the nearest text of its parent on its left, level with it).
QString ControlName(const tContext& aContext, const QWidget* aControl)
{
  const QString widget = WidgetName(aControl);
  if (!aControl->objectName().isEmpty() || !aControl->parentWidget())
    return widget;
  // A button names itself by its caption.
  if (auto* button = qobject_cast<const QAbstractButton*>(aControl); button && !button->text().isEmpty())
    return QStringLiteral("%1 %2").arg(widget, Quoted(button->text()));
  const QRectF rect = aContext.RectOf(aControl);
  const tElement* label = nullptr;
  for (const tElement& e : aContext.Recording.Elements)
    if (e.Kind == tElementKind::Text && e.Widget && !IsSymbolFont(e.Font) &&
        IsAncestorOrSelf(aControl->parentWidget(), e.Widget) && !IsAncestorOrSelf(aControl, e.Widget) &&
        e.Box.right() <= rect.left() + 1 && e.Box.bottom() > rect.top() && e.Box.top() < rect.bottom() &&
        (!label || e.Box.right() > label->Box.right()))
      label = &e;
  return label ? QStringLiteral("%1 %2").arg(widget, Quoted(label->Text)) : widget;
}

}  // namespace

// The parts of a control a user must see to use it, against what lies around them, below 3 : 1:
// a scroll bar's thumb on its track, a slider's handle, a switch's knob.
std::vector<tHit> RulePartContrast(const tContext& aContext)
{
  std::vector<tHit> hits;
  const QImage& grab = aContext.Recording.Grab;
  if (grab.isNull())
    return hits;
  const auto judge = [&](const QString& aPart, const QString& aWidget, const QRectF& aPartRect, const QRectF& aAround) {
    const auto [part, partCount] = CommonestIn(grab, Body(aPartRect));
    // What lies around the part, its own edge (a rounded or shaded rim) aside; where the part
    // fills all but a pixel of its track, that pixel.
    auto [around, aroundCount] = CommonestIn(grab, aAround, aPartRect.adjusted(-1, -1, 1, 1));
    if (aroundCount == 0)
      std::tie(around, aroundCount) = CommonestIn(grab, aAround, aPartRect);
    if (partCount == 0 || aroundCount == 0)
      return;
    const double ratio = Ratio(part, around);
    if (ratio < 3.0)
      hits.push_back(
          {QStringLiteral("part-contrast"), PartContrastName(aPart, aWidget, part, around, ratio), aPartRect});
  };
  for (QAbstractSlider* slider : aContext.Window()->findChildren<QAbstractSlider*>()) {
    if (!slider->isVisible() || !slider->isEnabled() || slider->window() != aContext.Window() ||
        UnderOtherOverlay(aContext, slider) || !Shows(aContext, slider))
      continue;
    auto* bar = qobject_cast<QScrollBar*>(slider);
    if (bar && bar->maximum() <= bar->minimum())
      continue;
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_All;
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.upsideDown = slider->invertedAppearance();
    if (slider->orientation() == Qt::Horizontal)
      option.state |= QStyle::State_Horizontal;
    const QStyle::ComplexControl control = bar ? QStyle::CC_ScrollBar : QStyle::CC_Slider;
    const QRect handle = slider->style()->subControlRect(
        control, &option, bar ? QStyle::SC_ScrollBarSlider : QStyle::SC_SliderHandle, slider);
    const auto part = [&](QStyle::SubControl aPart) {
      return slider->style()->subControlRect(control, &option, aPart, slider);
    };
    // A scroll bar's track as the bar lays it out: the thumb and the pages before and after it. (A
    // style sheet's groove may be the base style's, short of the track by the base style's
    // arrows: a thumb that fills most of the track would leave nothing of that groove beside it.)
    QRect groove;
    if (bar) {
      groove = handle.united(part(QStyle::SC_ScrollBarSubPage)).united(part(QStyle::SC_ScrollBarAddPage));
      if (groove == handle)
        groove = part(QStyle::SC_ScrollBarGroove);
    }
    if (handle.isEmpty())
      continue;
    const QPointF origin = aContext.RectOf(slider).topLeft();
    const QRectF handleRect = QRectF(handle).translated(origin);
    // The track along the handle's thickness; a slider's handle is seen against its whole control.
    QRectF around = bar && !groove.isEmpty() ? QRectF(groove).translated(origin) : aContext.RectOf(slider);
    if (bar) {
      if (slider->orientation() == Qt::Vertical)
        around = QRectF(handleRect.left(), around.top(), handleRect.width(), around.height());
      else
        around = QRectF(around.left(), handleRect.top(), around.width(), handleRect.height());
    }
    judge(bar ? QStringLiteral("thumb") : QStringLiteral("handle"), WidgetName(slider), handleRect, around);
  }
  for (tCtrlSwitch* control : aContext.Window()->findChildren<tCtrlSwitch*>()) {
    if (!control->isVisible() || !control->isEnabled() || UnderOtherOverlay(aContext, control))
      continue;
    const std::vector<const tElement*> shapes = FilledShapesOf(aContext, control);
    if (shapes.empty())
      continue;
    // The knob is the last part the switch fills; the track holds it.
    const QRectF knob = Visible(*shapes.back());
    if (knob.isEmpty())
      continue;
    judge(QStringLiteral("knob"), WidgetName(control), knob, aContext.RectOf(control).adjusted(2, 2, -2, -2));
  }
  // A ticked check box: its indicator shows a mark (a tick) on its fill, or its fill itself
  // stands out from what lies around the box; a square of a colour near its panel's, with nothing
  // in it, does not tell that it is on.
  for (QCheckBox* box : aContext.Window()->findChildren<QCheckBox*>()) {
    if (!box->isVisible() || !box->isEnabled() || box->checkState() == Qt::Unchecked ||
        box->window() != aContext.Window() || UnderOtherOverlay(aContext, box) || !Shows(aContext, box))
      continue;
    QStyleOptionButton option;
    option.initFrom(box);
    option.state |= box->checkState() == Qt::Checked ? QStyle::State_On : QStyle::State_NoChange;
    const QRectF indicator =
        QRectF(box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box)).translated(aContext.RectOf(box).topLeft());
    if (indicator.width() < 4 || indicator.height() < 4)
      continue;
    // The fill: the commonest colour of the indicator's inside; the mark: the colour of its inside
    // farthest from the fill.
    const QRectF inside = indicator.adjusted(2, 2, -2, -2);
    const QColor fill = CommonestIn(grab, inside).first;
    double mark = 1;
    const double r = grab.devicePixelRatio();
    const QRect pixels = QRectF(inside.x() * r, inside.y() * r, inside.width() * r, inside.height() * r)
                             .toAlignedRect()
                             .intersected(grab.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(grab.constScanLine(y));
      for (int x = pixels.left(); x <= pixels.right(); ++x)
        mark = std::max(mark, Ratio(QColor::fromRgb(line[x]), fill));
    }
    if (mark >= 3.0)
      continue;
    judge(QStringLiteral("indicator"), ControlName(aContext, box), indicator, indicator.adjusted(-6, -6, 6, 6));
  }
  // A pop-up panel laid over the page (it covers part of a text or picture of another control):
  // its edge, its fill or a border drawn along it, must stand out from what it lies on, or the
  // user cannot see where it ends and the page goes on.
  const QRectF window = aContext.RectOf(aContext.Window());
  QSet<const QWidget*> judged;
  const auto& elements = aContext.Recording.Elements;
  for (const tElement& panel : elements) {
    if (!panel.Opaque || !panel.Widget || judged.contains(panel.Widget) || panel.Rect.width() < 80 ||
        panel.Rect.height() < 40 || panel.Rect.width() * panel.Rect.height() > window.width() * window.height() / 2 ||
        !panel.Shown.isNull() || UnderOtherOverlay(aContext, panel.Widget) || aContext.OverlayOf(panel.Widget))
      continue;
    const QRectF rect = panel.Rect.intersected(window);
    // The panel is its widget's whole background (not a selected row's fill in a list).
    const QRectF own = aContext.RectOf(panel.Widget);
    if (rect.width() * rect.height() < 0.8 * own.width() * own.height())
      continue;
    // Laid over some part of another control (not over the page's background).
    const auto laidOver = [&](const tElement& e) {
      return e.CoveredBy == panel.Order && e.Widget && !IsAncestorOrSelf(panel.Widget, e.Widget) &&
             !IsAncestorOrSelf(e.Widget, panel.Widget) && e.Rect.width() * e.Rect.height() < window.width() * window.height() / 4;
    };
    if (std::none_of(elements.begin(), elements.end(), laidOver) &&
        std::none_of(aContext.Covered.begin(), aContext.Covered.end(), laidOver))
      continue;
    // A part of a pop-up (a table in a dialog's panel) is judged by its pop-up.
    const bool inPanel = std::any_of(elements.begin(), elements.end(), [&](const tElement& e) {
      return e.Opaque && e.Widget && e.Widget != panel.Widget && e.Order < panel.Order &&
             IsAncestorOrSelf(e.Widget, panel.Widget) && e.Rect.adjusted(-1, -1, 1, 1).contains(panel.Rect) &&
             e.Rect.width() * e.Rect.height() < window.width() * window.height() / 2;
    });
    if (inPanel)
      continue;
    judged.insert(panel.Widget);
    const QColor fill = CommonestIn(grab, Body(rect)).first;
    // The border where it is drawn: a ring of the rectangle's outer pixels would weigh a 1-px
    // border against the fill beside it, and take the page where a pointer leaves a side to it.
    QColor rim = OutlineColour(grab, rect);
    if (!rim.isValid())
      rim = CommonestIn(grab, rect, rect.adjusted(2, 2, -2, -2)).first;
    const auto [around, count] = CommonestIn(grab, rect.adjusted(-4, -4, 4, 4).intersected(window), rect);
    if (count == 0)
      continue;
    const double ratio = std::max(Ratio(fill, around), Ratio(rim, around));
    if (ratio < 3.0)
      hits.push_back({QStringLiteral("part-contrast"),
                      PartContrastName(QStringLiteral("edge"), TypeName(panel.Widget),
                                       Ratio(fill, around) >= Ratio(rim, around) ? fill : rim, around, ratio),
                      rect});
  }
  return hits;
}

// ---- switch look ----
namespace {

// A colour laid over aBehind with its own alpha.
QColor Over(QColor aColor, QColor aBehind)
{
  const double a = aColor.alphaF();
  return QColor::fromRgbF(aColor.redF() * a + aBehind.redF() * (1 - a), aColor.greenF() * a + aBehind.greenF() * (1 - a),
                          aColor.blueF() * a + aBehind.blueF() * (1 - a));
}

}  // namespace

// A switch that is on and drawn in the look of the other state of its own: enabled but drawn in
// the colour it has when disabled (a user cannot tell that it may be switched), or disabled but
// drawn in the colour it has when enabled, the knob alone greyed (a user takes it for a switch
// to use, and a grey knob on a bright track reads as neither).
std::vector<tHit> RuleSwitchLook(const tContext& aContext)
{
  std::vector<tHit> hits;
  const QImage& grab = aContext.Recording.Grab;
  if (grab.isNull())
    return hits;
  for (tCtrlSwitch* control : aContext.Window()->findChildren<tCtrlSwitch*>()) {
    if (!control->isVisible() || !control->IsChecked() || control->window() != aContext.Window() ||
        UnderOtherOverlay(aContext, control))
      continue;
    const std::vector<const tElement*> shapes = FilledShapesOf(aContext, control);
    if (shapes.size() < 2)
      continue;
    const QRectF rect = aContext.RectOf(control);
    const QRectF knob = Visible(*shapes.back());
    const QColor drawn = CommonestIn(grab, rect.adjusted(3, 3, -3, -3), knob.adjusted(-2, -2, 2, 2)).first;
    const QColor behind = CommonestIn(grab, rect.adjusted(-4, -4, 4, 4), rect).first;
    // Each look: the state's fill laid over what lies around the switch.
    const QColor disabledOver = Over(QColor::fromRgba(control->ColorDisabled()), behind);
    const QColor enabledOver = Over(QColor::fromRgba(control->ColorOn()), behind);
    const bool enabled = control->isEnabled();
    // A disabled switch drawn as an enabled one: only where the two looks differ.
    const bool otherLook = enabled ? Distance(drawn.rgb(), disabledOver.rgb()) <= 24
                                   : Distance(drawn.rgb(), enabledOver.rgb()) <= 24 &&
                                         Distance(drawn.rgb(), disabledOver.rgb()) > 24;
    if (otherLook)
      hits.push_back({QStringLiteral("switch-look"),
                      QStringLiteral("%1 is %2 but drawn %3, as when %4")
                          .arg(ControlName(aContext, control), enabled ? QStringLiteral("on") : QStringLiteral("disabled"),
                               drawn.name(), enabled ? QStringLiteral("disabled") : QStringLiteral("enabled")),
                      rect});
  }
  return hits;
}

}  // namespace kvScreenCheck

namespace kvScreenCheck {

namespace {

bool IsMainForm(const QWidget* aWidget)
{
  return aWidget && aWidget->inherits("tMainForm");
}

// Elements painted by aWidget or its children, other than aWidget's own.
template <typename tVisit>
void ForDescendantElements(const tContext& aContext, const QWidget* aWidget, tVisit aVisit)
{
  for (const tElement& e : aContext.Recording.Elements)
    if (e.Widget && e.Widget != aWidget && IsAncestorOrSelf(aWidget, e.Widget))
      aVisit(e);
}

}  // namespace

// ---- margins ----
// A box (a panel, card or dialog that fills its own background) whose content stands nearer one
// edge than the opposite one: buttons nearer the bottom than the text is to the top, a bar nearer
// one side than the other. Only boxes the content fills for the most part, with margins of a
// box's size (a page with room to spare below is no box).
std::vector<tBoxMargins> BoxMargins(const tContext& aContext)
{
  std::vector<tBoxMargins> found;
  const QRectF window = aContext.RectOf(aContext.Window());
  std::vector<QWidget*> boxes;
  if (!IsMainForm(aContext.Window()))
    boxes.push_back(aContext.Window());
  for (QWidget* w : aContext.Window()->findChildren<QWidget*>())
    if (w->isVisible() && !w->isWindow())
      boxes.push_back(w);
  for (QWidget* box : boxes) {
    const QRectF rect = aContext.RectOf(box);
    // A dialog window is a box whatever its size: its layout sets its margins.
    const bool dialog = box == aContext.Window() && qobject_cast<QDialog*>(box);
    if (rect.width() < 40 || rect.height() < 24 ||
        (!dialog && rect.width() * rect.height() > window.width() * window.height() / 3) || IsControl(box) ||
        ScrollAreaAround(box) || qobject_cast<QAbstractScrollArea*>(box) || UnderOtherOverlay(aContext, box))
      continue;
    // Its own background: a fill or picture over (nearly) all of it.
    const bool filled =
        box->isWindow() ||
        std::any_of(aContext.Recording.Elements.begin(), aContext.Recording.Elements.end(), [&](const tElement& e) {
          return e.Widget == box && e.Kind != tElementKind::Text && (e.Filled || e.Kind == tElementKind::Picture) &&
                 e.Rect.adjusted(-2, -2, 2, 2).contains(rect.adjusted(2, 2, -2, -2));
        });
    if (!filled)
      continue;
    // The content: across, the controls and labels laid in the box (a label's words are ragged
    // on the right); along, what they show.
    QRectF across, along;
    ForDescendantElements(aContext, box, [&](const tElement& e) {
      const QRectF shown = Visible(e);
      if (shown.isEmpty())
        return;
      const QRectF wide = e.Kind == tElementKind::Text ? BoundsOf(aContext, e.Widget).intersected(rect) : shown;
      across = across.isNull() ? wide : across.united(wide);
      along = along.isNull() ? shown : along.united(shown);
    });
    if (across.isEmpty() || along.isEmpty())
      continue;
    tBoxMargins margins;
    margins.Box = box;
    margins.Rect = rect;
    margins.Left = across.left() - rect.left();
    margins.Right = rect.right() - across.right();
    margins.Top = along.top() - rect.top();
    margins.Bottom = rect.bottom() - along.bottom();
    // A band across the whole window (a toolbar) is no box that way: the window's edges set it.
    margins.Across = across.width() >= rect.width() / 2 && (dialog || rect.width() < 0.9 * window.width());
    margins.Along = along.height() >= rect.height() * 0.4 && (dialog || rect.height() < 0.9 * window.height());
    found.push_back(margins);
  }
  return found;
}

std::vector<tHit> RuleMargins(const tContext& aContext)
{
  std::vector<tHit> hits;
  // Content laid against an edge (a tab strip on a band's foot, a page running on) is attached
  // there on purpose: only margins both sides keep are compared.
  const auto uneven = [](double aOne, double aOther) {
    const double most = std::max(aOne, aOther);
    return aOne >= 2 && aOther >= 2 && most <= 64 && most - std::min(aOne, aOther) > std::max(6.0, most / 2);
  };
  // A title bar (a filled band across the top of its panel, holding its title) and what its panel
  // shows under it: the first text or control stands clear of the bar, as a page's first line
  // stands clear of its top.
  constexpr double cUnderBar = 10;
  const QRectF window = aContext.RectOf(aContext.Window());
  for (QWidget* bar : aContext.Window()->findChildren<QWidget*>()) {
    QWidget* panel = bar->parentWidget();
    if (!bar->isVisible() || !panel || bar->window() != aContext.Window() || IsControl(bar) ||
        UnderOtherOverlay(aContext, bar))
      continue;
    const QRectF band = aContext.RectOf(bar);
    const QRectF panelRect = aContext.RectOf(panel);
    // A panel's bar: not the window's own (its edges set it), nor a row of a list.
    if (band.height() < 24 || band.height() > 80 || band.width() < 0.9 * panelRect.width() ||
        std::abs(band.top() - panelRect.top()) > 1 || panelRect.height() < 3 * band.height() ||
        panelRect.width() >= 0.9 * window.width() || ScrollAreaAround(bar))
      continue;
    const auto& elements = aContext.Recording.Elements;
    const bool filled = std::any_of(elements.begin(), elements.end(), [&](const tElement& e) {
      return e.Widget == bar && e.Kind != tElementKind::Text && (e.Filled || e.Kind == tElementKind::Picture) &&
             e.Rect.adjusted(-2, -2, 2, 2).contains(band.adjusted(2, 2, -2, -2));
    });
    // It holds its title and nothing else: one text, no control.
    const auto titles = std::count_if(elements.begin(), elements.end(), [&](const tElement& e) {
      return e.Kind == tElementKind::Text && e.Widget && IsAncestorOrSelf(bar, e.Widget) && !Visible(e).isEmpty();
    });
    const bool controls = std::any_of(elements.begin(), elements.end(), [&](const tElement& e) {
      for (const QWidget* w = e.Widget; w && w != bar && IsAncestorOrSelf(bar, w); w = w->parentWidget())
        if (IsControl(w))
          return true;
      return false;
    });
    if (!filled || titles != 1 || controls)
      continue;
    // The first text or control under it (a scroll bar runs along the panel's side).
    const tElement* first = nullptr;
    for (const tElement& e : elements) {
      if (!e.Widget || !IsAncestorOrSelf(panel, e.Widget) || IsAncestorOrSelf(bar, e.Widget) || e.Line ||
          Visible(e).isEmpty() || e.Rect.top() < band.bottom() - 1 || e.Rect.width() >= 0.9 * panelRect.width() ||
          (e.Kind == tElementKind::Shape && std::min(e.Rect.width(), e.Rect.height()) < 3))
        continue;
      bool ofControl = false;
      for (const QWidget* w = e.Widget; w && !ofControl && w != panel; w = w->parentWidget())
        ofControl = IsControl(w) || qobject_cast<const QScrollBar*>(w);
      if (qobject_cast<const QScrollBar*>(e.Widget.data()) ||
          (e.Kind != tElementKind::Text && !ofControl))
        continue;
      if (!first || e.Rect.top() < first->Rect.top())
        first = &e;
    }
    if (!first)
      continue;
    // A page scrolled down runs on under the bar.
    if (QAbstractScrollArea* area = ScrollAreaAround(first->Widget))
      if (area->verticalScrollBar() && area->verticalScrollBar()->value() > area->verticalScrollBar()->minimum())
        continue;
    const double gap = first->Rect.top() - band.bottom();
    // Laid against the bar (a tab strip on its foot) it belongs to the bar.
    if (gap >= 1.5 && gap < cUnderBar)
      hits.push_back({QStringLiteral("margins"),
                      QStringLiteral("%1 stands %2 px under the title bar %3")
                          .arg(first->Kind == tElementKind::Text ? ElementName(*first) : WidgetName(first->Widget))
                          .arg(std::lround(gap))
                          .arg(WidgetName(bar)),
                      first->Rect.united(band)});
  }
  for (const tBoxMargins& box : BoxMargins(aContext)) {
    if (box.Across && uneven(box.Left, box.Right))
      hits.push_back({QStringLiteral("margins"),
                      QStringLiteral("%1: %2 px left, %3 px right")
                          .arg(WidgetName(box.Box))
                          .arg(std::lround(box.Left))
                          .arg(std::lround(box.Right)),
                      box.Rect});
    if (box.Along && uneven(box.Top, box.Bottom))
      hits.push_back({QStringLiteral("margins"),
                      QStringLiteral("%1: %2 px above, %3 px below")
                          .arg(WidgetName(box.Box))
                          .arg(std::lround(box.Top))
                          .arg(std::lround(box.Bottom)),
                      box.Rect});
  }
  return hits;
}

// ---- empty heading ----
// A heading (a text larger or bolder than the window's body text, or a band: a label that fills
// its own background across its container) with nothing under it, down to the next heading of
// its rank or its container's end.
std::vector<tHeading> Headings(const tContext& aContext)
{
  std::vector<tHeading> headings;
  const auto& elements = aContext.Recording.Elements;
  std::vector<double> sizes;
  for (const tElement& e : elements)
    if (e.Kind == tElementKind::Text && !IsSymbolFont(e.Font) && e.Size > 0)
      sizes.push_back(e.Size);
  if (sizes.empty())
    return headings;
  std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
  const double body = sizes[sizes.size() / 2];
  const auto isBand = [&](const tElement& e) {
    const auto* label = qobject_cast<const QLabel*>(e.Widget.data());
    if (!label || !label->parentWidget() ||
        aContext.RectOf(label).width() < 0.8 * aContext.RectOf(label->parentWidget()).width())
      return false;
    const QRectF words = Visible(e);
    return std::any_of(elements.begin(), elements.end(), [&](const tElement& f) {
      return f.Widget == label && f.Kind != tElementKind::Text && (f.Filled || f.Kind == tElementKind::Picture) &&
             f.Rect.adjusted(-2, -2, 2, 2).contains(words);
    });
  };
  for (const tElement& e : elements) {
    if (e.Kind != tElementKind::Text || IsSymbolFont(e.Font) || !e.Widget || IsControl(e.Widget) ||
        IsEditable(e.Widget) || ViewOfViewport(e.Widget) || qobject_cast<QHeaderView*>(e.Widget->parentWidget()) ||
        Visible(e).isEmpty())
      continue;
    if (isBand(e))
      headings.push_back({&e, true});
    else if (e.Font.bold() || e.Size >= 1.25 * body)
      headings.push_back({&e, false});
  }
  return headings;
}

std::vector<tHit> RuleEmptyHeading(const tContext& aContext)
{
  std::vector<tHit> hits;
  const auto& elements = aContext.Recording.Elements;
  // Each element's rank: 0 no heading, 1 a heading, 2 a band.
  std::vector<int> rank(elements.size(), 0);
  for (const tHeading& heading : Headings(aContext))
    rank[size_t(heading.Text - elements.data())] = heading.Band ? 2 : 1;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!rank[i])
      continue;
    const tElement& h = elements[i];
    const bool band = rank[i] == 2;
    // The container: the widget the heading is laid in, or the one that paints it with the rest.
    const QWidget* container = qobject_cast<const QLabel*>(h.Widget.data()) && h.Widget->parentWidget()
                                   ? h.Widget->parentWidget()
                                   : h.Widget.data();
    const QRectF bounds = BoundsOf(aContext, container);
    // A large text that is not bold heads its container only from its top: lower down it is a
    // message or a hint standing on its own.
    if (!h.Font.bold() && !band && h.Box.top() - bounds.top() > 3 * h.Box.height())
      continue;
    // Nor is a large text that is not bold and the only text of its panel a heading: it is a hint
    // in an empty page ("Choose the activity"), with nothing to head.
    if (!h.Font.bold() && !band && std::none_of(elements.begin(), elements.end(), [&](const tElement& e) {
          return &e != &h && e.Kind == tElementKind::Text && e.Widget && IsAncestorOrSelf(container, e.Widget) &&
                 !Visible(e).isEmpty();
        }))
      continue;
    double end = bounds.bottom();
    for (size_t j = 0; j < elements.size(); ++j) {
      const tElement& next = elements[j];
      if (j != i && rank[j] == rank[i] && next.Box.top() >= h.Box.bottom() - 1 && next.Font.bold() == h.Font.bold() &&
          (band || std::abs(next.Size - h.Size) < 0.5) && bounds.intersects(Visible(next)))
        end = std::min(end, next.Box.top());
    }
    // Under a band: from the band's foot (its own fill is not what stands under it).
    const double top = band ? std::max(h.Box.bottom(), aContext.RectOf(h.Widget).bottom()) : h.Box.bottom();
    const QRectF under(bounds.left(), top + 1, bounds.width(), end - top - 1);
    if (under.height() < std::max(24.0, 2 * h.Box.height()))
      continue;
    const bool something = std::any_of(elements.begin(), elements.end(), [&](const tElement& e) {
      if (&e == &h || !e.Widget || (!IsAncestorOrSelf(container, e.Widget) && !IsAncestorOrSelf(e.Widget, container)))
        return false;
      const QRectF r = Visible(e);
      // A background behind the heading too is not what stands under it.
      return !r.isEmpty() && Meet(r, under, 0.5) && !r.contains(h.Box);
    });
    if (!something)
      hits.push_back(
          {QStringLiteral("empty-heading"), QStringLiteral("%1 has nothing under it").arg(ElementName(h)), h.Box});
  }
  // A list's section headers: rows of a look of their own (the size, weight and colour of their
  // text) that head rows of another look, each section's header above its rows. A header followed
  // straight by another header, or the list's last row, heads nothing.
  for (QListView* view : aContext.Window()->findChildren<QListView*>()) {
    QAbstractItemModel* model = view->model();
    if (!view->isVisible() || !model || view->viewMode() != QListView::ListMode ||
        view->flow() != QListView::TopToBottom || UnderOtherOverlay(aContext, view))
      continue;
    QWidget* viewport = view->viewport();
    // Each row in view: its first text and that text's look.
    struct tListRow
    {
      const tElement* Text = nullptr;
      QString Look;
    };
    QMap<int, tListRow> rows;
    for (const tElement& e : elements) {
      if (e.Kind != tElementKind::Text || !e.Widget || !IsAncestorOrSelf(viewport, e.Widget) ||
          IsSymbolFont(e.Font) || Visible(e).isEmpty() || (e.Widget != viewport && IsControl(e.Widget)))
        continue;
      const QModelIndex index = view->indexAt(viewport->mapFrom(aContext.Window(), e.Box.center().toPoint()));
      if (!index.isValid())
        continue;
      tListRow& row = rows[index.row()];
      if (!row.Text || e.Box.left() < row.Text->Box.left() - 1 ||
          (e.Box.left() <= row.Text->Box.left() + 1 && e.Box.top() < row.Text->Box.top())) {
        row.Text = &e;
        row.Look = QStringLiteral("%1 %2 %3").arg(std::lround(e.Size)).arg(e.Font.bold()).arg(e.Pen.name());
      }
    }
    // A look is a header's when two or more of its rows head rows of another look, and its rows
    // are the fewer.
    QHash<QString, int> heading, count;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
      ++count[it->Look];
      const auto next = rows.constFind(it.key() + 1);
      if (next != rows.cend() && next->Look != it->Look)
        ++heading[it->Look];
    }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
      const QString& look = it->Look;
      if (heading.value(look) < 2 || 2 * count.value(look) >= int(rows.size()))
        continue;
      // What follows it: another header, or nothing when it is the list's last row.
      const bool last = it.key() == model->rowCount(view->rootIndex()) - 1;
      const auto next = rows.constFind(it.key() + 1);
      if (!last && (next == rows.cend() || next->Look != look))
        continue;
      // Rows of the header's look that all follow one another are a list of their own.
      if (!last && heading.value(look) * 2 < count.value(look))
        continue;
      hits.push_back({QStringLiteral("empty-heading"),
                      QStringLiteral("%1 has nothing under it").arg(ElementName(*it->Text)), it->Text->Box});
    }
  }
  return hits;
}

// ---- needless scroll ----
// A scroll area that scrolls though what its page shows fits in its viewport: the page is taller
// than its content asks, or a list's rows that show something all fit.
std::vector<tHit> RuleNeedlessScroll(const tContext& aContext)
{
  std::vector<tHit> hits;
  for (QScrollArea* area : aContext.Window()->findChildren<QScrollArea*>()) {
    QScrollBar* bar = area->verticalScrollBar();
    QWidget* page = area->widget();
    if (!area->isVisible() || !page || !bar || !bar->isVisible() || bar->maximum() <= 0 ||
        UnderOtherOverlay(aContext, area))
      continue;
    const QRectF pageRect = aContext.RectOf(page);
    double bottom = pageRect.top();
    for (QWidget* w : page->findChildren<QWidget*>())
      if (w->isVisibleTo(page) && !w->isWindow())
        bottom = std::max(bottom, aContext.RectOf(w).bottom());
    for (const tElement& e : aContext.Recording.Elements)
      if (e.Widget == page)
        bottom = std::max(bottom, e.Rect.bottom());
    double needed = bottom - pageRect.top();
    if (page->layout())
      needed += page->layout()->contentsMargins().bottom();
    if (needed <= area->viewport()->height() + 1)
      hits.push_back({QStringLiteral("needless-scroll"),
                      QStringLiteral("%1 scrolls by %2 px though its content (%3 px) fits in %4 px")
                          .arg(WidgetName(area))
                          .arg(bar->maximum())
                          .arg(std::lround(needed))
                          .arg(area->viewport()->height()),
                      aContext.RectOf(area)});
  }
  // A control that scrolls what it paints with a scroll bar of its own (a staff): what it shows,
  // its background aside, lies wholly within its view, though the bar scrolls.
  for (QScrollBar* bar : aContext.Window()->findChildren<QScrollBar*>()) {
    QWidget* owner = bar->parentWidget();
    if (!bar->isVisible() || bar->orientation() != Qt::Vertical || bar->maximum() <= bar->minimum() || !owner ||
        bar->window() != aContext.Window() || UnderOtherOverlay(aContext, bar))
      continue;
    // The bars of scroll areas are judged by their pages above.
    bool ofArea = false;
    for (const QWidget* w = bar; w && !ofArea; w = w->parentWidget())
      if (auto* area = qobject_cast<const QAbstractScrollArea*>(w))
        ofArea = area->verticalScrollBar() == bar || area->horizontalScrollBar() == bar;
    if (ofArea)
      continue;
    // What lies over part of it (a panel laid over the page) leaves no whole view to judge.
    if (std::any_of(aContext.Covered.begin(), aContext.Covered.end(), [owner](const tElement& aElement) {
          return aElement.Widget && IsAncestorOrSelf(owner, aElement.Widget);
        }))
      continue;
    const QRectF barRect = aContext.RectOf(bar);
    const QRectF view = aContext.RectOf(owner);
    QRectF shown;
    for (const tElement& e : aContext.Recording.Elements)
      if (e.Widget && IsAncestorOrSelf(owner, e.Widget) && !IsAncestorOrSelf(bar, e.Widget) && !e.Rect.isEmpty() &&
          !e.Rect.adjusted(-2, -2, 2, 2).contains(view.adjusted(2, 2, -barRect.width() - 2, -2)))
        shown = shown.isNull() ? e.Rect : shown.united(e.Rect);
    if (shown.isEmpty() || shown.top() < view.top() - 1 || shown.bottom() > view.bottom() + 1)
      continue;
    hits.push_back({QStringLiteral("needless-scroll"),
                    QStringLiteral("%1 scrolls by %2 px though what it shows (%3 px) fits in %4 px")
                        .arg(TypeName(owner))
                        .arg(bar->maximum() - bar->minimum())
                        .arg(std::lround(shown.height()))
                        .arg(std::lround(view.height())),
                    view});
  }
  // A list at its top whose rows all show within its viewport, though it scrolls: what lies
  // below them is blank (a trailing row that shows nothing).
  for (QListView* view : aContext.Window()->findChildren<QListView*>()) {
    QScrollBar* bar = view->verticalScrollBar();
    QAbstractItemModel* model = view->model();
    if (!view->isVisible() || !model || !bar || !bar->isVisible() || bar->maximum() <= 0 || bar->value() != 0 ||
        view->flow() != QListView::TopToBottom || UnderOtherOverlay(aContext, view))
      continue;
    QWidget* viewport = view->viewport();
    const QRectF port = aContext.RectOf(viewport);
    const int rows = model->rowCount(view->rootIndex());
    // A row that starts below the viewport is content that does not fit.
    if (rows == 0 || view->visualRect(model->index(rows - 1, 0, view->rootIndex())).top() >= viewport->height())
      continue;
    // What the list and its rows paint, its background and the rows' fills and rules across it
    // aside: a row is needed as far down as it shows something.
    std::vector<QRectF> ink;
    for (const tElement& e : aContext.Recording.Elements)
      if (e.Widget && IsAncestorOrSelf(viewport, e.Widget) && !e.Rect.isEmpty() &&
          !e.Rect.adjusted(-2, -2, 2, 2).contains(port) &&
          (e.Kind == tElementKind::Text || e.Rect.width() < 0.9 * port.width()))
        ink.push_back(e.Rect);
    double needed = 0;
    for (int row = 0; row < rows; ++row) {
      const QRectF cell = QRectF(view->visualRect(model->index(row, 0, view->rootIndex()))).translated(port.topLeft());
      if (cell.isEmpty() || cell.top() >= port.bottom())
        continue;
      double inkBottom = -1;
      for (const QRectF& shown : ink)
        if (shown.intersects(cell))
          inkBottom = std::max(inkBottom, std::min(shown.bottom(), cell.bottom()));
      if (inkBottom < 0)
        continue;
      // A row whose foot below the view is shorter than the blank of it in view above the view's
      // edge hides nothing there (a list paints only what lies in view): it is needed as far down
      // as its ink. Otherwise all of it.
      const double hidden = cell.bottom() - port.bottom();
      needed = std::max(needed, (hidden <= port.bottom() - inkBottom ? inkBottom : cell.bottom()) - port.top());
    }
    if (needed > 0 && needed <= viewport->height() + 1)
      hits.push_back({QStringLiteral("needless-scroll"),
                      QStringLiteral("%1 scrolls by %2 px though its rows (%3 px) fit in %4 px")
                          .arg(WidgetName(view))
                          .arg(bar->maximum())
                          .arg(std::lround(needed))
                          .arg(viewport->height()),
                      aContext.RectOf(view)});
  }
  return hits;
}

// ---- row alignment ----
// The rows of one list whose texts start at different x: rows are sibling widgets of one class,
// as wide and as high as each other and stacked, or the rows of a list view of one height (rows
// of different kinds, a module above its lessons, are indented on purpose). A column of texts
// aligned right or centred (labels of different widths) is judged by the edge or the middle its
// texts share.
std::vector<tHit> RuleRowAlign(const tContext& aContext)
{
  // Edges within this of each other are one column (a glyph's side bearing, a digit's width).
  constexpr double cRowSlack = 4;
  std::vector<tHit> hits;
  const auto& elements = aContext.Recording.Elements;
  // Each row's rectangle and the box of its first text, from the list's left.
  struct tRow
  {
    QRectF Rect;
    QRectF Text;
  };
  const auto report = [&](const QString& aList, const std::vector<tRow>& aRows, double aSlack) {
    if (aRows.size() < 3)
      return;
    // The texts' left edges, middles and right edges: the one most rows share sets the column.
    struct tEdge
    {
      const char* Verb;
      double (*Of)(const QRectF&);
    };
    const tEdge edges[] = {
        {"starts its text", [](const QRectF& aText) { return aText.left(); }},
        {"centres its text", [](const QRectF& aText) { return aText.center().x(); }},
        {"ends its text", [](const QRectF& aText) { return aText.right(); }},
    };
    const tEdge* best = nullptr;
    double common = 0;
    size_t most = 0;
    for (const tEdge& edge : edges)
      for (const tRow& row : aRows) {
        const double at = edge.Of(row.Text);
        const size_t same = size_t(std::count_if(aRows.begin(), aRows.end(), [&](const tRow& aRow) {
          return std::abs(edge.Of(aRow.Text) - at) <= aSlack;
        }));
        if (same > most) {
          most = same;
          common = at;
          best = &edge;
        }
      }
    if (!best || most * 2 <= aRows.size())
      return;
    for (const tRow& row : aRows)
      if (std::abs(best->Of(row.Text) - common) > aSlack)
        hits.push_back({QStringLiteral("row-align"),
                        QStringLiteral("a row of %1 %2 at %3 px, the others at %4 px")
                            .arg(aList, QString::fromLatin1(best->Verb))
                            .arg(std::lround(best->Of(row.Text)))
                            .arg(std::lround(common)),
                        row.Rect});
  };
  // Each widget's first text (the leftmost) and its font: rows whose first texts differ in size
  // or weight are rows of different ranks (a module above its lessons), indented on purpose.
  QHash<const QWidget*, QRectF> firstText;
  QHash<const QWidget*, QString> firstFont;
  for (const tElement& e : elements)
    if (e.Kind == tElementKind::Text && e.Widget && !IsSymbolFont(e.Font) && !Visible(e).isEmpty())
      for (const QWidget* w = e.Widget; w && w != aContext.Window(); w = w->parentWidget()) {
        auto found = firstText.find(w);
        if (found == firstText.end() || e.Box.left() < found->left()) {
          firstText.insert(w, e.Box);
          firstFont.insert(w, QStringLiteral("%1 %2").arg(std::lround(e.Size)).arg(e.Font.bold()));
        }
      }
  std::vector<QWidget*> parents{aContext.Window()};
  for (QWidget* w : aContext.Window()->findChildren<QWidget*>())
    if (w->isVisible() && !w->isWindow())
      parents.push_back(w);
  for (QWidget* parent : parents) {
    QHash<QString, std::vector<QWidget*>> groups;
    for (QObject* child : parent->children())
      if (auto* w = qobject_cast<QWidget*>(child);
          w && w->isVisible() && !w->isWindow() && firstText.contains(w) && !IsControl(w))
        groups[QStringLiteral("%1 %2 %3 %4")
                   .arg(QString::fromLatin1(w->metaObject()->className()))
                   .arg(w->width())
                   .arg(w->height())
                   .arg(firstFont.value(w))]
            .push_back(w);
    const double left = aContext.RectOf(parent).left();
    for (const auto& rows : std::as_const(groups)) {
      std::vector<tRow> starts;
      QSet<int> tops;
      for (QWidget* row : rows) {
        tops.insert(row->y());
        starts.push_back({aContext.RectOf(row), firstText.value(row).translated(-left, 0)});
      }
      if (tops.size() == int(rows.size()))
        report(WidgetName(parent), starts, cRowSlack);
    }
  }
  // A field on the line under the text that names it (a drop-down that took a line of its own):
  // the text stands over the start of what the field shows, or over its middle, not aside of it
  // (a value alone at the line's other end, a caption aligned right over a value on the left).
  for (QWidget* control : aContext.Window()->findChildren<QWidget*>()) {
    const bool isField = control->inherits("tCtrlComboBox") || qobject_cast<QComboBox*>(control) ||
                         qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractSpinBox*>(control);
    if (!control->isVisible() || control->window() != aContext.Window() || !isField || !control->parentWidget() ||
        UnderOtherOverlay(aContext, control))
      continue;
    const QRectF field = aContext.RectOf(control);
    if (field.width() < 80)
      continue;
    // What the field shows: its texts and marks, a background over all of it aside.
    QRectF shown;
    QString value;
    for (const tElement& e : elements)
      if (e.Widget && IsAncestorOrSelf(control, e.Widget) && !Visible(e).isEmpty() &&
          !e.Rect.adjusted(-2, -2, 2, 2).contains(field.adjusted(2, 2, -2, -2))) {
        shown = shown.isNull() ? e.Rect : shown.united(e.Rect);
        if (e.Kind == tElementKind::Text && value.isEmpty())
          value = e.Text;
      }
    if (shown.isEmpty())
      continue;
    // The text on the line above it, within its width, of a widget beside it in its parent.
    const tElement* label = nullptr;
    for (const tElement& e : elements)
      if (e.Kind == tElementKind::Text && e.Widget && !IsSymbolFont(e.Font) && !IsControl(e.Widget) &&
          IsAncestorOrSelf(control->parentWidget(), e.Widget) && !IsAncestorOrSelf(control, e.Widget) &&
          !Visible(e).isEmpty() && e.Box.bottom() <= field.top() + 1 &&
          e.Box.bottom() >= field.top() - std::max(12.0, field.height()) && e.Rect.left() >= field.left() - 1 &&
          e.Rect.right() <= field.right() + 1 && (!label || e.Box.bottom() > label->Box.bottom()))
        label = &e;
    if (!label)
      continue;
    // Alone on its line: a row's text with its control beside it is judged by the rows above.
    const bool alone = std::none_of(elements.begin(), elements.end(), [&](const tElement& e) {
      return &e != label && e.Widget && IsAncestorOrSelf(control->parentWidget(), e.Widget) &&
             !Visible(e).isEmpty() && e.Rect.width() < field.width() && e.Rect.bottom() > label->Box.top() + 2 &&
             e.Rect.top() < label->Box.bottom() - 2 && !e.Rect.adjusted(-2, -2, 2, 2).contains(label->Rect);
    });
    if (!alone || std::abs(label->Rect.left() - shown.left()) <= 2 * cRowSlack ||
        std::abs(label->Rect.center().x() - shown.center().x()) <= 2 * cRowSlack)
      continue;
    const QString name = value.isEmpty() ? WidgetName(control)
                                         : QStringLiteral("%1 %2").arg(WidgetName(control), Quoted(value));
    hits.push_back({QStringLiteral("row-align"),
                    QStringLiteral("%1 stands over %2 on the next line, %3 px from where it shows its value")
                        .arg(ElementName(*label), name)
                        .arg(std::lround(label->Rect.left() - shown.left())),
                    label->Box.united(field)});
  }
  // The rows of a list or tree view, each height and depth (each kind of row) on its own. The
  // view's delegate draws each row's text from the same place: their edges agree to the pixel.
  for (QAbstractItemView* view : aContext.Window()->findChildren<QAbstractItemView*>()) {
    auto* list = qobject_cast<QListView*>(view);
    if (!view->isVisible() || !view->model() || !(list || qobject_cast<QTreeView*>(view)) ||
        (list && (list->viewMode() != QListView::ListMode || list->flow() != QListView::TopToBottom)))
      continue;
    const QRectF viewport = aContext.RectOf(view->viewport());
    // Each row (by its place in the view): its first text, its rectangle and its kind.
    struct tViewRow
    {
      QRectF Text, Rect;
      int Kind = 0;
    };
    QMap<int, tViewRow> rows;
    for (const tElement& e : elements)
      if (e.Kind == tElementKind::Text && e.Widget == view->viewport() && !Visible(e).isEmpty()) {
        const QModelIndex index = view->indexAt(view->viewport()->mapFrom(aContext.Window(), e.Box.center().toPoint()));
        if (!index.isValid())
          continue;
        const QRect cell = view->visualRect(index);
        int depth = 0;
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
          ++depth;
        const QRectF text = e.Box.translated(-viewport.left(), 0);
        auto found = rows.find(cell.top());
        if (found == rows.end())
          rows.insert(cell.top(), {text, QRectF(0, cell.top(), viewport.width(), cell.height()).translated(viewport.topLeft()),
                                   cell.height() * 64 + depth});
        else if (text.left() < found->Text.left())
          found->Text = text;
      }
    QMap<int, std::vector<tRow>> kinds;
    for (const tViewRow& row : std::as_const(rows))
      kinds[row.Kind].push_back({row.Rect, row.Text});
    for (const std::vector<tRow>& kind : std::as_const(kinds))
      report(WidgetName(view), kind, 1.5);
  }
  return hits;
}

const std::vector<tNamedRule>& Rules()
{
  static const std::vector<tNamedRule> rules{
      {QStringLiteral("cut"), RuleCut},
      {QStringLiteral("elided-with-room"), RuleElidedWithRoom},
      {QStringLiteral("overlap"), RuleOverlap},
      {QStringLiteral("outside"), RuleOutside},
      {QStringLiteral("contrast"), RuleContrast},
      {QStringLiteral("part-contrast"), RulePartContrast},
      {QStringLiteral("tiny"), RuleTiny},
      {QStringLiteral("written-like-code"), RuleWrittenLikeCode},
      {QStringLiteral("soft"), RuleSoft},
      {QStringLiteral("pointer"), RulePointer},
      {QStringLiteral("margins"), RuleMargins},
      {QStringLiteral("empty-heading"), RuleEmptyHeading},
      {QStringLiteral("needless-scroll"), RuleNeedlessScroll},
      {QStringLiteral("switch-look"), RuleSwitchLook},
      {QStringLiteral("row-align"), RuleRowAlign},
  };
  return rules;
}

}  // namespace kvScreenCheck
