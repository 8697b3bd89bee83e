#include "kvScreenCheck_Plant.h"

#include "kvScreenCheck.h"
#include "kvScreenCheck_Recording.h"
#include "kvScreenCheck_Rules.h"

#include "controls/uCtrlSkinBtn.h"
#include "controls/uCtrlSwitch.h"
#include "foundation/uProgStr.h"
#include "glyphs/uTruetype.h"
#include "kernel/frInfoLayer.h"
#include "notation/uInstStaff.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "theory/uLabels.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QScrollBar>
#include <QStyle>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kvScreenCheck {

namespace {

// ---- finding a place ----

QRect RectIn(const QWidget* aWindow, const QWidget* aWidget)
{
  return QRect(aWidget->mapTo(aWindow, QPoint(0, 0)), aWidget->size());
}

// The overlays of the window, found as the rules find them.
bool InOverlay(const std::vector<QWidget*>& aOverlays, const QWidget* aWidget)
{
  for (const QWidget* w = aWidget; w; w = w->parentWidget())
    if (std::find(aOverlays.begin(), aOverlays.end(), w) != aOverlays.end())
      return true;
  return false;
}

// A widget a user sees: shown, within the window, the topmost widget at its centre (nothing laid
// over it), outside the overlays unless aInOverlay.
bool Seen(QWidget* aWindow, QWidget* aWidget, bool aInOverlay = false)
{
  if (!aWidget->isVisible() || aWidget->window() != aWindow || aWidget->width() < 4 || aWidget->height() < 4)
    return false;
  if (!aInOverlay && InOverlay(FindOverlays(aWindow), aWidget))
    return false;
  const QRect rect = RectIn(aWindow, aWidget);
  if (!QRect(QPoint(0, 0), aWindow->size()).contains(rect))
    return false;
  // Every parent holds it whole.
  for (const QWidget* w = aWidget->parentWidget(); w && w != aWindow; w = w->parentWidget())
    if (!RectIn(aWindow, w).contains(rect))
      return false;
  for (const QPoint at : {rect.center(), rect.topLeft() + QPoint(2, 2), rect.bottomRight() - QPoint(2, 2)}) {
    const QWidget* top = aWindow->childAt(at);
    if (!top || !(top == aWidget || aWidget->isAncestorOf(top)))
      return false;
  }
  return true;
}

// A label that shows one line of plain words (no picture, no markup, no wrapping).
bool PlainLabel(const QLabel* aLabel, int aLeast = 6)
{
  const QString text = aLabel->text().trimmed();
  return aLabel->pixmap().isNull() && !aLabel->wordWrap() && !Qt::mightBeRichText(text) && !text.contains(u'\n') &&
         text.size() >= aLeast && !text.contains(QChar(0x2026)) && aLabel->isEnabled();
}

template <typename tWidget, typename tAccept>
tWidget* FindSeen(QWidget* aWindow, tAccept aAccept, bool aInOverlay = false)
{
  for (tWidget* w : aWindow->findChildren<tWidget*>())
    if (Seen(aWindow, w, aInOverlay) && aAccept(w))
      return w;
  return nullptr;
}

double Advance(const QWidget* aWidget, const QString& aText)
{
  return QFontMetricsF(aWidget->font()).horizontalAdvance(aText);
}

// The commonest colour of the window's picture in aRect (the window's coordinates).
QColor CommonestColour(QWidget* aWindow, const QRect& aRect)
{
  const QImage grab = aWindow->grab(aRect).toImage();
  QHash<QRgb, int> counts;
  for (int y = 0; y < grab.height(); y += 2)
    for (int x = 0; x < grab.width(); x += 2)
      ++counts[grab.pixel(x, y) | 0xFF000000u];
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) {
      most = it.value();
      best = it.key();
    }
  return QColor::fromRgb(best);
}

// A grey that stands at aRatio : 1 against aBackground (lighter where it can be, else darker).
QColor GreyAt(const QColor& aBackground, double aRatio)
{
  const double behind = RelativeLuminance(aBackground);
  double wanted = aRatio * (behind + 0.05) - 0.05;
  if (wanted > 1)
    wanted = (behind + 0.05) / aRatio - 0.05;
  const double v = wanted <= 0.0031308 ? wanted * 12.92 : 1.055 * std::pow(wanted, 1 / 2.4) - 0.055;
  return QColor::fromRgbF(float(v), float(v), float(v));
}

// A style sheet with one more rule, so that what it held goes on holding.
QString WithRule(const QString& aSheet, const QString& aSelector, const QString& aDeclarations)
{
  // A sheet of bare declarations takes one more; a sheet of rules one more rule.
  if (!aSheet.trimmed().isEmpty() && !aSheet.contains(u'{'))
    return aSheet.trimmed() + (aSheet.trimmed().endsWith(u';') ? QStringLiteral(" ") : QStringLiteral("; ")) +
           aDeclarations;
  return aSheet + QStringLiteral("\n%1 { %2 }").arg(aSelector, aDeclarations);
}

// The shared state of one plant: what to put back.
struct tUndo
{
  std::vector<std::function<void()>> Steps;
  void Run()
  {
    for (auto it = Steps.rbegin(); it != Steps.rend(); ++it)
      (*it)();
    Steps.clear();
  }
};

tPlant Make(const QString& aRule, const QString& aName, std::function<QString(QWidget*, tUndo&)> aPlant)
{
  auto undo = std::make_shared<tUndo>();
  return {aRule, aName,
          [undo, aPlant](QWidget* aWindow) {
            undo->Run();
            return aPlant(aWindow, *undo);
          },
          [undo] { undo->Run(); }};
}

// Keeps what aRead reads of aWidget now, for aWrite to put back on undo.
template <typename tWidget, typename tRead, typename tWrite>
void Keep(tUndo& aUndo, tWidget* aWidget, tRead aRead, tWrite aWrite)
{
  QPointer<tWidget> widget(aWidget);
  aUndo.Steps.push_back([widget, value = aRead(aWidget), aWrite] {
    if (widget)
      aWrite(widget.data(), value);
  });
}

void KeepText(tUndo& aUndo, QLabel* aLabel)
{
  Keep(
      aUndo, aLabel, [](QLabel* l) { return std::make_pair(l->text(), l->toolTip()); },
      [](QLabel* l, const std::pair<QString, QString>& aKept) {
        l->setText(aKept.first);
        l->setToolTip(aKept.second);
      });
}

void KeepGeometry(tUndo& aUndo, QWidget* aWidget)
{
  Keep(
      aUndo, aWidget, [](QWidget* w) { return w->geometry(); }, [](QWidget* w, const QRect& r) { w->setGeometry(r); });
}

void KeepStyleSheet(tUndo& aUndo, QWidget* aWidget)
{
  Keep(
      aUndo, aWidget, [](QWidget* w) { return w->styleSheet(); },
      [](QWidget* w, const QString& aSheet) { w->setStyleSheet(aSheet); });
}

// Keeps a widget's style sheet and its palette: a style sheet's colour, once taken off again,
// leaves the palette it set behind (the colour the widget had from its parent is lost).
void KeepLook(tUndo& aUndo, QWidget* aWidget)
{
  struct tLook
  {
    QString Sheet;
    QPalette Palette;
    bool OwnPalette = false;
  };
  Keep(
      aUndo, aWidget,
      [](QWidget* w) {
        return tLook{w->styleSheet(), w->palette(), w->testAttribute(Qt::WA_SetPalette)};
      },
      [](QWidget* w, const tLook& aLook) {
        w->setStyleSheet(aLook.Sheet);
        // A palette of no roles of its own: the widget takes its parent's again.
        w->setPalette(aLook.OwnPalette ? aLook.Palette : QPalette());
      });
}

// The help overlay when it shows in aWindow.
tInfoLayerFrame* HelpIn(QWidget* aWindow)
{
  tInfoLayerFrame* help = tInfoLayerFrame::Instance();
  if (!help || !help->IsVisible() || !help->Rectangle_Background || help->Rectangle_Background->window() != aWindow)
    return nullptr;
  return help;
}

std::vector<QWidget*> Rings(tInfoLayerFrame* aHelp)
{
  std::vector<QWidget*> rings;
  for (QObject* child : aHelp->Rectangle_Background->children())
    if (auto* ring = qobject_cast<QWidget*>(child); ring && ring != aHelp->Rectangle_Popup && ring->isVisible())
      rings.push_back(ring);
  return rings;
}

bool IsButtonLike(const QWidget* aWidget)
{
  return qobject_cast<const QAbstractButton*>(aWidget) || qobject_cast<const tCtrlSkinBtnBase*>(aWidget);
}

// ---- the plants ----

QString PlantElided(QWidget* aWindow, tUndo& aUndo)
{
  // A label with room beside its words: its words shortened to 60 % of their width.
  QLabel* label = FindSeen<QLabel>(aWindow, [](QLabel* aLabel) {
    return PlainLabel(aLabel, 10) && aLabel->width() >= Advance(aLabel, aLabel->text()) + 8;
  });
  if (!label)
    return QString();
  KeepText(aUndo, label);
  const QString whole = label->text();
  const QString shown = QFontMetricsF(label->font()).elidedText(whole, Qt::ElideRight, Advance(label, whole) * 0.6);
  label->setToolTip(whole);
  label->setText(shown);
  return ElementInWindow(aWindow, Quoted(shown.simplified()));
}

QString PlantCutByNeighbour(QWidget* aWindow, tUndo& aUndo)
{
  // A label squeezed by the control beside it to 60 % of its words.
  QLabel* label = FindSeen<QLabel>(aWindow, [](QLabel* aLabel) {
    if (!PlainLabel(aLabel, 8) || !aLabel->parentWidget())
      return false;
    for (QObject* child : aLabel->parentWidget()->children())
      if (auto* w = qobject_cast<QWidget*>(child);
          w && w != aLabel && w->isVisible() && w->x() >= aLabel->geometry().right())
        return true;
    return false;
  });
  if (!label)
    return QString();
  KeepGeometry(aUndo, label);
  QRect geometry = label->geometry();
  geometry.setWidth(int(Advance(label, label->text()) * 0.6));
  label->setAlignment(label->alignment());
  label->setGeometry(geometry);
  return ElementInWindow(aWindow, Quoted(label->text().simplified()));
}

QString PlantCutInScrollArea(QWidget* aWindow, tUndo& aUndo)
{
  // A label inside a scroll area's page made half as high as its words; a scroll area that
  // scrolls is taken first.
  QLabel* chosen = nullptr;
  // The labels whose words show: not those of a page another lies over.
  QSet<const QWidget*> shown;
  for (const tElement& e : Record(aWindow).Elements)
    if (e.Kind == tElementKind::Text && !e.Hidden && e.Widget)
      shown.insert(e.Widget);
  for (const bool scrolling : {true, false}) {
    for (QAbstractScrollArea* area : aWindow->findChildren<QAbstractScrollArea*>()) {
      if (!area->isVisible() || (scrolling && !(area->verticalScrollBar() && area->verticalScrollBar()->isVisible())))
        continue;
      const QRect viewport = RectIn(aWindow, area->viewport());
      for (QLabel* label : area->viewport()->findChildren<QLabel*>()) {
        if (PlainLabel(label, 4) && label->isVisible() && viewport.contains(RectIn(aWindow, label)) &&
            !InOverlay(FindOverlays(aWindow), label) && shown.contains(label)) {
          chosen = label;
          break;
        }
      }
      if (chosen)
        break;
    }
    if (chosen)
      break;
  }
  if (!chosen)
    return QString();
  KeepGeometry(aUndo, chosen);
  const QFontMetricsF metrics(chosen->font());
  QRect geometry = chosen->geometry();
  // Its words' middle at the top edge: the lower half shows, the upper half is cut.
  const QRect words = QStyle::alignedRect(
      chosen->layoutDirection(), chosen->alignment(),
      QSize(int(metrics.horizontalAdvance(chosen->text())) + 1, int(metrics.height())), chosen->contentsRect());
  const int middle = geometry.top() + words.center().y();
  geometry.setHeight(std::max(2, int(metrics.height() / 2)));
  geometry.moveTop(middle - geometry.height() / 2);
  chosen->setGeometry(geometry);
  return ElementInWindow(aWindow, Quoted(chosen->text().simplified()));
}

QString PlantLaidOver(QWidget* aWindow, tUndo& aUndo)
{
  // A button of the page moved over the words of a label beside it (same parent) and raised.
  QAbstractButton* button = nullptr;
  QLabel* label = FindSeen<QLabel>(aWindow, [&](QLabel* aLabel) {
    if (!PlainLabel(aLabel, 6) || !aLabel->parentWidget())
      return false;
    for (QObject* child : aLabel->parentWidget()->children())
      if (auto* b = qobject_cast<QAbstractButton*>(child); b && Seen(aWindow, b) && b->width() < 240) {
        button = b;
        return true;
      }
    return false;
  });
  QWidget* control = button;
  if (!label) {
    // A skin button of the page beside a label.
    tCtrlSkinBtnBase* skin = nullptr;
    label = FindSeen<QLabel>(aWindow, [&](QLabel* aLabel) {
      if (!PlainLabel(aLabel, 6) || !aLabel->parentWidget())
        return false;
      for (QObject* child : aLabel->parentWidget()->children())
        if (auto* b = qobject_cast<tCtrlSkinBtnBase*>(child); b && Seen(aWindow, b) && b->width() < 240) {
          skin = b;
          return true;
        }
      return false;
    });
    control = skin;
  }
  if (!label || !control)
    return QString();
  KeepGeometry(aUndo, control);
  // Back under the sibling that lay above it.
  QPointer<QWidget> above;
  const QObjectList& siblings = control->parentWidget()->children();
  for (qsizetype i = siblings.indexOf(control) + 1; i < siblings.size() && !above; ++i)
    if (auto* w = qobject_cast<QWidget*>(siblings[i]))
      above = w;
  QPointer<QWidget> moved(control);
  aUndo.Steps.push_back([moved, above] {
    if (moved && above)
      moved->stackUnder(above);
    else if (moved)
      moved->lower();
  });
  const QFontMetricsF metrics(label->font());
  const QRect words =
      QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                          QSize(int(metrics.horizontalAdvance(label->text())) + 1, int(metrics.height())),
                          label->contentsRect())
          .translated(label->pos());
  QRect geometry = control->geometry();
  geometry.moveCenter(QPoint(words.left() + words.width() * 2 / 3, words.center().y()));
  control->setGeometry(geometry);
  control->raise();
  return ElementInWindow(aWindow, Quoted(label->text().simplified()));
}

QString PlantCallout(QWidget* aWindow, tUndo& aUndo)
{
  // The help's pop-up moved over a control other than the one its ring marks.
  tInfoLayerFrame* help = HelpIn(aWindow);
  if (!help)
    return QString();
  const std::vector<QWidget*> rings = Rings(help);
  if (rings.empty())
    return QString();
  QWidget* popup = help->Rectangle_Popup;
  const bool wasShown = popup->isVisible();
  QWidget* ring = rings.front();
  if (!wasShown)
    help->ShowPopup(ring);
  if (!popup->isVisible())
    return QString();
  KeepGeometry(aUndo, popup);
  QPointer<tInfoLayerFrame> frame(help);
  aUndo.Steps.push_back([frame, wasShown] {
    if (frame && !wasShown)
      frame->HidePopup();
  });
  // The controls the rings mark (the one the pop-up explains among them) are left aside.
  std::vector<QWidget*> marked;
  for (QWidget* r : rings)
    marked.push_back(PageWidgetAt(aWindow, FindOverlays(aWindow), RectIn(aWindow, r).center()));
  const std::vector<QWidget*> overlays = FindOverlays(aWindow);
  const QRect window(QPoint(0, 0), aWindow->size());
  for (QWidget* w : aWindow->findChildren<QWidget*>()) {
    if (!w->isVisible() || !IsButtonLike(w) || InOverlay(overlays, w) || w->width() > 300)
      continue;
    const QRect target = RectIn(aWindow, w);
    if (!window.contains(target) || std::any_of(marked.begin(), marked.end(), [w](QWidget* m) {
          return m && (m == w || w->isAncestorOf(m) || m->isAncestorOf(w));
        }))
      continue;
    QRect geometry = popup->geometry();
    geometry.moveCenter(popup->parentWidget()->mapFrom(aWindow, target.center()));
    geometry.moveLeft(std::clamp(geometry.left(), 0, std::max(0, popup->parentWidget()->width() - geometry.width())));
    geometry.moveTop(std::clamp(geometry.top(), 0, std::max(0, popup->parentWidget()->height() - geometry.height())));
    if (!QRect(geometry.topLeft() + popup->parentWidget()->mapTo(aWindow, QPoint(0, 0)), geometry.size())
             .intersects(target.adjusted(3, 3, -3, -3)))
      continue;
    popup->setGeometry(geometry);
    help->Rectangle_Background->update();
    return ElementInWindow(aWindow, QStringLiteral("callout of %1").arg(WidgetName(help->Rectangle_Background)));
  }
  return QString();
}

QString PlantContrast(QWidget* aWindow, tUndo& aUndo)
{
  // A label's words at 1.3 : 1 on what lies behind them.
  QLabel* label = FindSeen<QLabel>(aWindow, [](QLabel* aLabel) { return PlainLabel(aLabel, 4); });
  if (!label)
    return QString();
  KeepLook(aUndo, label);
  const QColor behind = CommonestColour(aWindow, RectIn(aWindow, label));
  label->setStyleSheet(WithRule(label->styleSheet(), QStringLiteral("QLabel"),
                                QStringLiteral("color: %1;").arg(GreyAt(behind, 1.3).name())));
  return ElementInWindow(aWindow, Quoted(label->text().simplified()));
}

// The colour of a label on a staff, reached from outside its class as the staff's own drawing
// reads it (the labels have no setter for it).
struct tLabelColourAccess : tLabelInArea
{
  static constexpr tAlphaColor tLabelInArea::*cColour = &tLabelColourAccess::fTextColor;
};

QString PlantStaffLabel(QWidget* aWindow, tUndo& aUndo)
{
  // A stave label of a shown staff coloured at 2 : 1 on the paper.
  // (The staff declares no meta-object of its own: found by its C++ type.)
  for (QWidget* widget : aWindow->findChildren<QWidget*>()) {
    auto* staff = dynamic_cast<tInstStaff*>(widget);
    if (!staff || !Seen(aWindow, staff) || !staff->GetVoices())
      continue;
    const tSheetParams& sheet = staff->GetVoices()->SheetParams();
    for (int s = 0; s < sheet.Staves().Count(); ++s) {
      const tStave& stave = *sheet.Staves()[s];
      if (!stave.HasVisibleLabelType(tStaveVoiceType::svtNormal) || stave.RowRects.empty())
        continue;
      tLabelStave* label = stave.GetStaveLabel(tStaveVoiceType::svtNormal);
      if (!label)
        continue;
      const QString caption = AccidentalSignsForDisplay(label->Caption(), u"{b}");
      if (caption.trimmed().isEmpty() || caption.contains(QStringLiteral("{b}"), Qt::CaseInsensitive))
        continue;
      const QColor paper = CommonestColour(aWindow, RectIn(aWindow, staff));
      const tAlphaColor kept = label->*tLabelColourAccess::cColour;
      QPointer<tInstStaff> keptStaff(staff);
      aUndo.Steps.push_back([keptStaff, label, kept] {
        if (keptStaff) {
          label->*tLabelColourAccess::cColour = kept;
          keptStaff->update();
        }
      });
      label->*tLabelColourAccess::cColour = GreyAt(paper, 2.0).rgba();
      staff->update();
      return ElementInWindow(aWindow, Quoted(caption));
    }
  }
  return QString();
}

QString PlantThumb(QWidget* aWindow, tUndo& aUndo)
{
  // A scroll bar whose thumb stands at 1.2 : 1 on its track.
  QScrollBar* bar = nullptr;
  for (QScrollBar* b : aWindow->findChildren<QScrollBar*>())
    if (b->maximum() > b->minimum() && b->isEnabled() && Seen(aWindow, b)) {
      bar = b;
      break;
    }
  if (!bar)
    return QString();
  KeepStyleSheet(aUndo, bar);
  const QColor track(0xE6, 0xE6, 0xE6);
  const QColor thumb = GreyAt(track, 1.2);
  const bool vertical = bar->orientation() == Qt::Vertical;
  bar->setStyleSheet(QStringLiteral("QScrollBar { background: %1; border: none; %3: 12px; }"
                                    "QScrollBar::handle { background: %2; min-%4: 24px; border: none; }"
                                    "QScrollBar::add-line, QScrollBar::sub-line { %4: 0px; border: none; }"
                                    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
                         .arg(track.name(), thumb.name(), vertical ? QStringLiteral("width") : QStringLiteral("height"),
                              vertical ? QStringLiteral("height") : QStringLiteral("width")));
  return ElementInWindow(aWindow, QStringLiteral("thumb of %1").arg(WidgetName(bar)));
}

// A ring of the help overlay on a small control that it holds whole.
QWidget* RingOnSmallControl(QWidget* aWindow, tInfoLayerFrame* aHelp, QWidget** aControl)
{
  for (QWidget* ring : Rings(aHelp)) {
    const QRect rect = RectIn(aWindow, ring);
    QWidget* under = PageWidgetAt(aWindow, FindOverlays(aWindow), rect.center());
    while (under && under != aWindow && !IsButtonLike(under) && !under->inherits("tCtrlBase"))
      under = under->parentWidget();
    if (!under || under == aWindow)
      continue;
    const QRect control = RectIn(aWindow, under);
    if (control.width() < 24 || control.height() < 24 || control.width() > 120 || control.height() > 120)
      continue;
    *aControl = under;
    return ring;
  }
  return nullptr;
}

QString PlantRingSmaller(QWidget* aWindow, tUndo& aUndo)
{
  // A ring shrunk to a third of the control it marks, on the control's middle.
  tInfoLayerFrame* help = HelpIn(aWindow);
  QWidget* control = nullptr;
  QWidget* ring = help ? RingOnSmallControl(aWindow, help, &control) : nullptr;
  if (!ring)
    return QString();
  KeepGeometry(aUndo, ring);
  const int side = std::max(8, std::min(control->width(), control->height()) / 3);
  QRect geometry(0, 0, side, side);
  geometry.moveCenter(ring->parentWidget()->mapFrom(aWindow, RectIn(aWindow, control).center()));
  ring->setGeometry(geometry);
  return ElementInWindow(aWindow, QStringLiteral("help ring %1").arg(ring->property("Tag").toInt()));
}

QString PlantRingOff(QWidget* aWindow, tUndo& aUndo)
{
  // A ring moved off its control, 120 px aside, into the window.
  tInfoLayerFrame* help = HelpIn(aWindow);
  if (!help)
    return QString();
  for (QWidget* ring : Rings(help)) {
    const QRect rect = ring->geometry();
    const QSize room = ring->parentWidget()->size();
    for (const QPoint by : {QPoint(-160, 0), QPoint(160, 0), QPoint(0, 160), QPoint(0, -160)}) {
      const QRect moved = rect.translated(by);
      if (!QRect(QPoint(0, 0), room).contains(moved))
        continue;
      KeepGeometry(aUndo, ring);
      ring->setGeometry(moved);
      return ElementInWindow(aWindow, QStringLiteral("help ring %1").arg(ring->property("Tag").toInt()));
    }
  }
  return QString();
}

QString PlantRingThroughWords(QWidget* aWindow, tUndo& aUndo)
{
  // A ring moved so that its right side runs through the middle of a word of the page.
  tInfoLayerFrame* help = HelpIn(aWindow);
  QWidget* ring = help && !Rings(help).empty() ? Rings(help).front() : nullptr;
  if (!ring)
    return QString();
  const QRect rect = RectIn(aWindow, ring);
  const double radius = (std::min(rect.width(), rect.height()) - 2) / 2.0;
  const QRect room(ring->parentWidget()->mapTo(aWindow, QPoint(0, 0)), ring->parentWidget()->size());
  const std::vector<QWidget*> overlays = FindOverlays(aWindow);
  tRecording recording = Record(aWindow);
  for (const tElement& e : recording.Elements) {
    // Words of the page under the overlay, seen whole.
    if (e.Kind != tElementKind::Text || e.Hidden || !e.Shown.isNull() || !e.Widget || IsSymbolFont(e.Font) ||
        InOverlay(overlays, e.Widget) || (!e.Clip.isNull() && !e.Clip.contains(e.Rect)))
      continue;
    for (const QRectF& word : WordBoxes(e)) {
      // A word wide enough that the ring's side, bent along its height, stays within it.
      if (word.width() < 24 || word.height() < 6 || word.height() > 1.5 * radius)
        continue;
      QRect moved = rect;
      moved.moveCenter(QPointF(word.center().x() - radius, word.center().y()).toPoint());
      if (!room.contains(moved))
        continue;
      KeepGeometry(aUndo, ring);
      ring->setGeometry(QRect(ring->parentWidget()->mapFrom(aWindow, moved.topLeft()), moved.size()));
      return ElementInWindow(aWindow, QStringLiteral("help ring %1 runs through the words %2")
                                          .arg(ring->property("Tag").toInt())
                                          .arg(Quoted(e.Text)));
    }
  }
  return QString();
}

QString PlantPopupTouch(QWidget* aWindow, tUndo& aUndo)
{
  // A pop-up panel on a dimming layer moved aside until its edge stands a pixel short of a text
  // (else a picture) under the layer that it did not cover, and where it covers nothing else: a
  // panel laid over the page's content may meet what lies there.
  tRecording recording = Record(aWindow);
  std::erase_if(recording.Elements, [](const tElement& aElement) { return aElement.Hidden; });
  tContext context{recording, FindOverlays(aWindow), {}, {}, {}};
  for (const tElementKind kind : {tElementKind::Text, tElementKind::Picture})
    for (const tDimmedPopup& popup : DimmedPopups(context)) {
      const QRectF panel = popup.PanelRect;
      const auto under = UnderDimming(context, popup);
      for (const auto& [e, whole] : under) {
        if (e->Kind != kind || whole.intersects(panel.adjusted(-4, -4, 4, 4)) || whole.top() < panel.top() ||
            whole.bottom() > panel.bottom())
          continue;
        // Beside it in its row: the panel's near edge moved to a pixel short of it.
        const double by =
            whole.left() >= panel.right() ? whole.left() - 1 - panel.right() : whole.right() + 1 - panel.left();
        const int shift = int(std::lround(by));
        const QRect moved = RectIn(aWindow, popup.Panel).translated(shift, 0);
        if (!popup.LayerRect.contains(QRectF(moved)) || LaidOverContent(under, panel.translated(shift, 0)))
          continue;
        KeepGeometry(aUndo, popup.Panel);
        popup.Panel->move(popup.Panel->pos() + QPoint(shift, 0));
        return ElementInWindow(aWindow, QStringLiteral("pop-up %1 touches %2 under its dimming layer")
                                            .arg(TypeName(popup.Panel), ElementName(*e)));
      }
    }
  return QString();
}

QString PlantHintArrow(QWidget* aWindow, tUndo& aUndo)
{
  // A first-use hint moved so that its arrow ends 150 px beside its control.
  for (const tPointerTarget& pointer : DefaultPointers()) {
    auto* hint = aWindow->findChild<QWidget*>(pointer.Hint);
    if (!hint || !hint->isVisible())
      continue;
    auto* arrow = hint->findChild<QWidget*>(pointer.Arrow);
    if (!arrow || !arrow->isVisible())
      continue;
    KeepGeometry(aUndo, hint);
    const QSize room = hint->parentWidget()->size();
    const QRect rect = hint->geometry();
    QPoint by = rect.left() >= 150 ? QPoint(-150, 0) : QPoint(150, 0);
    if (!QRect(QPoint(0, 0), room).contains(rect.translated(by)))
      by = rect.top() >= 150 ? QPoint(0, -150) : QPoint(0, 150);
    hint->move(rect.topLeft() + by);
    return ElementInWindow(aWindow, pointer.Hint);
  }
  return QString();
}

QString PlantCodeLike(QWidget* aWindow, tUndo& aUndo, const QString& aWritten)
{
  QLabel* label = FindSeen<QLabel>(aWindow, [&](QLabel* aLabel) {
    return PlainLabel(aLabel, 3) && aLabel->width() >= Advance(aLabel, aLabel->text() + aWritten) + 4;
  });
  if (!label)
    return QString();
  KeepText(aUndo, label);
  label->setText(label->text() + aWritten);
  return ElementInWindow(aWindow, Quoted(label->text().simplified()));
}

QString PlantSoft(QWidget* aWindow, tUndo& aUndo)
{
  // A label's picture replaced by one of half its pixels, drawn over the same size.
  // An icon: a picture of some detail in a label of an icon's size (a background picture that
  // fills a page is drawn at any size and counts as none).
  const QSize window = aWindow->size();
  QLabel* label = FindSeen<QLabel>(aWindow, [window](QLabel* aLabel) {
    const QPixmap pixmap = aLabel->pixmap();
    return !pixmap.isNull() && pixmap.width() >= 16 && pixmap.height() >= 16 &&
           aLabel->width() * aLabel->height() * 16 <= window.width() * window.height() &&
           pixmap.deviceIndependentSize().width() * pixmap.deviceIndependentSize().height() * 16 <=
               window.width() * window.height();
  });
  if (!label)
    return QString();
  QPointer<QLabel> kept(label);
  const QPixmap pixmap = label->pixmap();
  const bool scaled = label->hasScaledContents();
  aUndo.Steps.push_back([kept, pixmap, scaled] {
    if (kept) {
      kept->setScaledContents(scaled);
      kept->setPixmap(pixmap);
    }
  });
  // Half the screen's pixels across and along the size the picture is shown at (the label's, for
  // one that scales its picture to its size): a picture of more pixels than the screen shows (one
  // made for 200 % at 100 %) halved would still be sharp.
  const QSizeF shown =
      label->hasScaledContents() ? QSizeF(label->contentsRect().size()) : pixmap.deviceIndependentSize();
  const double ratio = label->devicePixelRatioF() / 2;
  QPixmap coarse =
      pixmap.scaled((shown * ratio).toSize().expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  coarse.setDevicePixelRatio(ratio);
  label->setPixmap(coarse);
  return ElementInWindow(aWindow, QStringLiteral("picture of %1").arg(WidgetName(label)));
}

QString PlantMargins(QWidget* aWindow, tUndo& aUndo)
{
  // What a box holds moved down near its bottom edge: far more room above than below.
  tRecording recording = Record(aWindow);
  std::erase_if(recording.Elements, [](const tElement& aElement) { return aElement.Hidden; });
  tContext context{recording, FindOverlays(aWindow), {}, {}, {}};
  for (const tBoxMargins& box : BoxMargins(context)) {
    // Margins the rule compares (a box's size, both kept), even now; moved so that 3 px stay
    // below, far less than above.
    if (!box.Box || box.Box->isWindow() || !box.Along || box.Top < 8 || box.Bottom < 8 || box.Top + box.Bottom > 60 ||
        std::abs(box.Top - box.Bottom) > 4)
      continue;
    const int by = int(std::floor(box.Bottom)) - 3;
    for (QObject* child : box.Box->children())
      if (auto* w = qobject_cast<QWidget*>(child); w && w->isVisible() && !w->isWindow()) {
        KeepGeometry(aUndo, w);
        w->move(w->pos() + QPoint(0, by));
      }
    return ElementInWindow(aWindow, WidgetName(box.Box));
  }
  return QString();
}

QString PlantEmptyHeading(QWidget* aWindow, tUndo& aUndo)
{
  // Everything under a heading label (a heading as the rule sees it: a band, or a bold or large
  // text) in its container hidden. Bands and bold headings first: a large text left alone in its
  // panel reads as a hint.
  tRecording recording = Record(aWindow);
  std::erase_if(recording.Elements, [](const tElement& aElement) { return aElement.Hidden; });
  tContext context{recording, FindOverlays(aWindow), {}, {}, {}};
  std::vector<tHeading> headings = Headings(context);
  std::stable_sort(headings.begin(), headings.end(), [](const tHeading& a, const tHeading& b) {
    return (a.Band || a.Text->Font.bold()) > (b.Band || b.Text->Font.bold());
  });
  for (const tHeading& found : headings) {
    auto* heading = qobject_cast<QLabel*>(found.Text->Widget.data());
    if (!heading || !Seen(aWindow, heading) || !PlainLabel(heading, 3) || !heading->parentWidget())
      continue;
    QWidget* container = heading->parentWidget();
    if (container->height() - heading->geometry().bottom() < std::max(48, 3 * heading->height()))
      continue;
    std::vector<QWidget*> under;
    bool textAbove = false;
    for (QObject* child : container->children())
      if (auto* w = qobject_cast<QWidget*>(child); w && w != heading && w->isVisible() && !w->isWindow()) {
        if (w->y() >= heading->geometry().bottom())
          under.push_back(w);
        else if (qobject_cast<QLabel*>(w) && !static_cast<QLabel*>(w)->text().isEmpty())
          textAbove = true;
      }
    if (under.empty() || (!found.Band && !found.Text->Font.bold() && !textAbove))
      continue;
    for (QWidget* w : under) {
      QPointer<QWidget> kept(w);
      aUndo.Steps.push_back([kept] {
        if (kept)
          kept->setVisible(true);
      });
      w->setVisible(false);
    }
    return ElementInWindow(aWindow, Quoted(heading->text()));
  }
  return QString();
}

QString PlantNeedlessScroll(QWidget* aWindow, tUndo& aUndo)
{
  // A scroll area's page made 200 px taller than its viewport, with nothing more in it (the
  // program's own scrolling pages are lists: see below).
  for (QScrollArea* area : aWindow->findChildren<QScrollArea*>()) {
    QWidget* page = area->widget();
    if (!area->isVisible() || !page || InOverlay(FindOverlays(aWindow), area) || area->viewport()->height() < 40 ||
        (area->verticalScrollBar() && area->verticalScrollBar()->isVisible()) ||
        area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
      continue;
    QPointer<QWidget> kept(page);
    const int least = page->minimumHeight();
    const QSize size = page->size();
    aUndo.Steps.push_back([kept, least, size] {
      if (kept) {
        kept->setMinimumHeight(least);
        kept->resize(size);
      }
    });
    page->setMinimumHeight(area->viewport()->height() + 200);
    page->resize(page->width(), area->viewport()->height() + 200);
    return ElementInWindow(aWindow, WidgetName(area));
  }
  // A list whose rows all show, with a blank row after them 200 px taller than its viewport.
  for (QListWidget* list : aWindow->findChildren<QListWidget*>()) {
    QWidget* viewport = list->viewport();
    if (!Seen(aWindow, list) || list->count() == 0 || viewport->height() < 40 ||
        (list->verticalScrollBar() && list->verticalScrollBar()->isVisible()) ||
        list->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff || list->flow() != QListView::TopToBottom ||
        list->visualItemRect(list->item(list->count() - 1)).bottom() >= viewport->height())
      continue;
    auto* blank = new QListWidgetItem;
    blank->setFlags(Qt::NoItemFlags);
    blank->setSizeHint(QSize(1, viewport->height() + 200));
    list->addItem(blank);
    QPointer<QListWidget> kept(list);
    aUndo.Steps.push_back([kept, blank] {
      if (kept)
        delete kept->takeItem(kept->row(blank));
    });
    return ElementInWindow(aWindow, WidgetName(list));
  }
  return QString();
}

QString PlantSwitchLook(QWidget* aWindow, tUndo& aUndo)
{
  // A switch that is on, coloured as when it is disabled.
  tCtrlSwitch* control = FindSeen<tCtrlSwitch>(aWindow, [](tCtrlSwitch* aSwitch) { return aSwitch->isEnabled(); });
  if (!control)
    return QString();
  QPointer<tCtrlSwitch> kept(control);
  const bool checked = control->IsChecked();
  const tAlphaColor normal = control->ColorOn();
  const tAlphaColor hover = control->ColorHover();
  aUndo.Steps.push_back([kept, checked, normal, hover] {
    if (kept) {
      kept->SetColorOn(normal);
      kept->SetColorHover(hover);
      kept->SetIsChecked(checked);
    }
  });
  control->SetIsChecked(true);
  control->SetColorOn(control->ColorDisabled());
  control->SetColorHover(control->ColorDisabled());
  return ElementInWindow(aWindow, WidgetName(control));
}

QString PlantRowAlign(QWidget* aWindow, tUndo& aUndo)
{
  // One row of a list (three or more rows of one kind, stacked) moved 8 px to the right.
  for (QWidget* parent : aWindow->findChildren<QWidget*>()) {
    if (!parent->isVisible() || InOverlay(FindOverlays(aWindow), parent))
      continue;
    QHash<QString, std::vector<QWidget*>> groups;
    for (QObject* child : parent->children())
      if (auto* w = qobject_cast<QWidget*>(child);
          w && Seen(aWindow, w) && !IsButtonLike(w) && !w->inherits("tCtrlBase"))
        groups[QStringLiteral("%1 %2 %3")
                   .arg(QString::fromLatin1(w->metaObject()->className()))
                   .arg(w->x())
                   .arg(w->width())]
            .push_back(w);
    for (const auto& rows : std::as_const(groups)) {
      if (rows.size() < 3)
        continue;
      // Rows that show words.
      const bool words = std::all_of(rows.begin(), rows.end(), [](QWidget* aRow) {
        return !aRow->findChildren<QLabel*>().isEmpty() || aRow->property("text").isValid() ||
               aRow->inherits("tCustomListBoxItem") || aRow->metaObject()->className() != QByteArray("QWidget");
      });
      if (!words)
        continue;
      QWidget* row = rows[rows.size() / 2];
      KeepGeometry(aUndo, row);
      row->move(row->pos() + QPoint(8, 0));
      return ElementInWindow(aWindow, QStringLiteral("a row of %1").arg(WidgetName(parent)));
    }
  }
  return QString();
}

}  // namespace

std::vector<tPlant> Plants()
{
  return {
      Make(QStringLiteral("elided-with-room"), QStringLiteral("a caption elided with room"), PlantElided),
      Make(QStringLiteral("cut"), QStringLiteral("a label cut by its neighbour"), PlantCutByNeighbour),
      Make(QStringLiteral("cut"), QStringLiteral("a label cut inside a scroll area"), PlantCutInScrollArea),
      Make(QStringLiteral("overlap"), QStringLiteral("a control laid over a text"), PlantLaidOver),
      Make(QStringLiteral("overlap"), QStringLiteral("a help callout over a control it does not explain"),
           PlantCallout),
      Make(QStringLiteral("overlap"), QStringLiteral("a pop-up panel touching a text or picture under its dimming layer"),
           PlantPopupTouch),
      Make(QStringLiteral("contrast"), QStringLiteral("a text at 1.3 : 1"), PlantContrast),
      Make(QStringLiteral("contrast"), QStringLiteral("a staff label at 2 : 1 on the paper"), PlantStaffLabel),
      Make(QStringLiteral("part-contrast"), QStringLiteral("a scroll-bar thumb at 1.2 : 1"), PlantThumb),
      Make(QStringLiteral("pointer"), QStringLiteral("a help ring smaller than its control"), PlantRingSmaller),
      Make(QStringLiteral("pointer"), QStringLiteral("a help ring off its control"), PlantRingOff),
      Make(QStringLiteral("pointer"), QStringLiteral("a help ring running through the words of a text"),
           PlantRingThroughWords),
      Make(QStringLiteral("pointer"), QStringLiteral("a hint arrow ending off its control"), PlantHintArrow),
      Make(QStringLiteral("written-like-code"), QStringLiteral("\"C#\" in a label"),
           [](QWidget* aWindow, tUndo& aUndo) { return PlantCodeLike(aWindow, aUndo, QStringLiteral(" C#")); }),
      Make(QStringLiteral("written-like-code"), QStringLiteral("fixed-do names \"Lab, Sib\" in a label"),
           [](QWidget* aWindow, tUndo& aUndo) { return PlantCodeLike(aWindow, aUndo, QStringLiteral(" Lab, Sib")); }),
      Make(QStringLiteral("written-like-code"), QStringLiteral("\"%d\" in a label"),
           [](QWidget* aWindow, tUndo& aUndo) { return PlantCodeLike(aWindow, aUndo, QStringLiteral(" %d")); }),
      Make(QStringLiteral("soft"), QStringLiteral("a soft icon"), PlantSoft),
      Make(QStringLiteral("margins"), QStringLiteral("a box's content against its bottom edge"), PlantMargins),
      Make(QStringLiteral("empty-heading"), QStringLiteral("a heading with nothing under it"), PlantEmptyHeading),
      Make(QStringLiteral("needless-scroll"), QStringLiteral("a scroll area that scrolls though its content fits"),
           PlantNeedlessScroll),
      Make(QStringLiteral("switch-look"), QStringLiteral("a switch on but drawn as disabled"), PlantSwitchLook),
      Make(QStringLiteral("row-align"), QStringLiteral("a list row whose text starts aside"), PlantRowAlign),
  };
}

}  // namespace kvScreenCheck
