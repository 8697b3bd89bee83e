#include "kvScreenCheck_Plant.h"

#include "kvScreenCheck.h"
#include "kvScreenCheck_Recording.h"
#include "kvScreenCheck_Rules.h"

#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlSkinBtn.h"
#include "controls/uCtrlSwitch.h"
#include "controls/uHelpHints.h"
#include "foundation/uProgStr.h"
#include "glyphs/uTruetype.h"
#include "kernel/frInfoLayer.h"
#include "kernel/frProgress.h"
#include "notation/uInstStaff.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "theory/uLabels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kvScreenCheck {

namespace {

// ---- what a plant expects ----

// A text the finding must hold as it stands.
QString Lit(const QString& aText)
{
  return QRegularExpression::escape(aText);
}

// What a rule measures and the plant does not fix: a colour read from the picture, a number.
const QString cColour = QStringLiteral("#[0-9a-f]{6}");
const QString cNumber = QStringLiteral("[0-9]+(?:\\.[0-9]+)?");

// The finding's element in aWindow: a window of its own names itself first.
QString InWindow(const QWidget* aWindow, const QString& aPattern)
{
  return Lit(ElementInWindow(aWindow, QString())) + aPattern;
}

// ---- finding a place ----

QRect RectIn(const QWidget* aWindow, const QWidget* aWidget)
{
  return QRect(aWidget->mapTo(aWindow, QPoint(0, 0)), aWidget->size());
}

// The layers laid over a window's page that its own controls are not compared with: the help
// overlay, the first-use hints, the pop-up layer, the microphone check, the message and progress
// dialogs and the dimming layers the kernel's dialogs lie on.
std::vector<QWidget*> Layers(QWidget* aWindow)
{
  std::vector<QWidget*> layers;
  const auto add = [&](QWidget* aWidget) {
    if (aWidget && aWidget != aWindow && aWidget->isVisible() && aWindow->isAncestorOf(aWidget))
      layers.push_back(aWidget);
  };
  if (tInfoLayerFrame* help = tInfoLayerFrame::Instance())
    add(help->Rectangle_Background);
  for (QWidget* widget : aWindow->findChildren<QWidget*>()) {
    const QString name = widget->objectName();
    if (name == QLatin1String("Layout_InstructionsHere") || name == QLatin1String("Layout_ExOptionsHere") ||
        name == QLatin1String("Rectangle_PopUp") || widget->inherits("tMicTuningFrame") ||
        widget->inherits("tCustomMessageBoxFrame") || widget->inherits("tProgressFrame"))
      add(widget);
    else if (auto* layer = qobject_cast<tFillLayer*>(widget); layer && layer->FillParent())
      add(widget);
  }
  return layers;
}

bool InLayer(const std::vector<QWidget*>& aLayers, const QWidget* aWidget)
{
  for (const QWidget* w = aWidget; w; w = w->parentWidget())
    if (std::find(aLayers.begin(), aLayers.end(), w) != aLayers.end())
      return true;
  return false;
}

// The deepest shown widget of the page (the layers aside) at aPoint of the window.
QWidget* PageWidgetUnder(QWidget* aWindow, const std::vector<QWidget*>& aLayers, QPoint aPoint)
{
  QWidget* found = aWindow;
  for (bool deeper = true; deeper;) {
    deeper = false;
    const QObjectList& children = found->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
      auto* child = qobject_cast<QWidget*>(*it);
      if (!child || !child->isVisible() || child->isWindow() ||
          std::find(aLayers.begin(), aLayers.end(), child) != aLayers.end())
        continue;
      if (RectIn(aWindow, child).contains(aPoint)) {
        found = child;
        deeper = true;
        break;
      }
    }
  }
  return found;
}

// A widget a user sees: shown, within the window, the topmost widget at its centre (nothing laid
// over it), outside the layers unless aInLayer.
bool Seen(QWidget* aWindow, QWidget* aWidget, bool aInLayer = false)
{
  if (!aWidget->isVisible() || aWidget->window() != aWindow || aWidget->width() < 4 || aWidget->height() < 4)
    return false;
  if (!aInLayer && InLayer(Layers(aWindow), aWidget))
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
         text.size() >= aLeast && !text.contains(QChar(0x2026)) && !text.contains(u'&') && aLabel->isEnabled();
}

template <typename tWidget, typename tAccept>
tWidget* FindSeen(QWidget* aWindow, tAccept aAccept, bool aInLayer = false)
{
  for (tWidget* w : aWindow->findChildren<tWidget*>())
    if (Seen(aWindow, w, aInLayer) && aAccept(w))
      return w;
  return nullptr;
}

double Advance(const QWidget* aWidget, const QString& aText)
{
  return QFontMetricsF(aWidget->font()).horizontalAdvance(aText);
}

// Where a label's words stand in the window, by its alignment (their advance, the font's height).
QRect WordsOf(const QWidget* aWindow, const QLabel* aLabel)
{
  const QFontMetricsF metrics(aLabel->font());
  return QStyle::alignedRect(aLabel->layoutDirection(), aLabel->alignment(),
                             QSize(int(std::ceil(metrics.horizontalAdvance(aLabel->text()))), int(metrics.height())),
                             aLabel->contentsRect())
      .translated(aLabel->mapTo(aWindow, QPoint(0, 0)));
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

// The contrast of two colours as the accessibility guidelines define it (1 to 21).
double Luminance(const QColor& aColor)
{
  const auto channel = [](double aValue) {
    return aValue <= 0.04045 ? aValue / 12.92 : std::pow((aValue + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(aColor.redF()) + 0.7152 * channel(aColor.greenF()) + 0.0722 * channel(aColor.blueF());
}

double Contrast(const QColor& aFirst, const QColor& aSecond)
{
  const double a = Luminance(aFirst), b = Luminance(aSecond);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A colour of hue aHue (a grey for -1) that stands as near aRatio : 1 against aBackground as eight
// bits allow, lighter than it where that reaches aRatio, else darker.
QColor ColourAt(const QColor& aBackground, double aRatio, int aHue)
{
  const double behind = Luminance(aBackground);
  const bool lighter = (1.05 / (behind + 0.05)) >= aRatio;
  QColor best;
  double off = 1e9;
  for (int l = 0; l <= 255; ++l) {
    // In eight bits a channel, as a style sheet or a painter's pen holds it.
    const QColor hsl = QColor::fromHsl(std::max(0, aHue), 220, l).toRgb();
    const QColor c = aHue < 0 ? QColor(l, l, l) : QColor(hsl.red(), hsl.green(), hsl.blue());
    if ((Luminance(c) > behind) != lighter)
      continue;
    const double miss = std::abs(Contrast(c, aBackground) - aRatio);
    if (miss < off) {
      off = miss;
      best = c;
    }
  }
  return best;
}

// A style sheet with one more rule, so that what it held goes on holding; the rule names the
// widget itself, so that it outweighs what the sheet says of its class.
QString WithRule(const QWidget* aWidget, const QString& aDeclarations)
{
  const QString sheet = aWidget->styleSheet();
  if (!sheet.trimmed().isEmpty() && !sheet.contains(u'{'))
    return sheet.trimmed() + (sheet.trimmed().endsWith(u';') ? QStringLiteral(" ") : QStringLiteral("; ")) +
           aDeclarations;
  const QString selector =
      QString::fromLatin1(aWidget->metaObject()->className()) +
      (aWidget->objectName().isEmpty() ? QString() : QStringLiteral("#") + aWidget->objectName());
  return sheet + QStringLiteral("\n%1 { %2 }").arg(selector, aDeclarations);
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

void KeepWidths(tUndo& aUndo, QWidget* aWidget)
{
  Keep(
      aUndo, aWidget, [](QWidget* w) { return std::make_pair(w->minimumWidth(), w->maximumWidth()); },
      [](QWidget* w, const std::pair<int, int>& aKept) {
        w->setMinimumWidth(aKept.first);
        w->setMaximumWidth(aKept.second);
      });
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
    bool Fill = false;
  };
  Keep(
      aUndo, aWidget,
      [](QWidget* w) {
        return tLook{w->styleSheet(), w->palette(), w->testAttribute(Qt::WA_SetPalette), w->autoFillBackground()};
      },
      [](QWidget* w, const tLook& aLook) {
        w->setStyleSheet(aLook.Sheet);
        // A palette of no roles of its own: the widget takes its parent's again.
        w->setPalette(aLook.OwnPalette ? aLook.Palette : QPalette());
        w->setAutoFillBackground(aLook.Fill);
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

// The control of the page whose help topic aRing shows (nullptr: none, or more than one).
QWidget* TopicControl(QWidget* aWindow, const QWidget* aRing, const std::vector<QWidget*>& aLayers)
{
  const QString tag = TagString(aRing);
  QWidget* found = nullptr;
  for (QWidget* w : aWindow->findChildren<QWidget*>()) {
    if (!w->isVisible() || InLayer(aLayers, w) || !tHelpTopics::HasHelpTopic(w))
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

bool IsButtonLike(const QWidget* aWidget)
{
  return qobject_cast<const QAbstractButton*>(aWidget) || qobject_cast<const tCtrlSkinBtnBase*>(aWidget);
}

// What the recording shows of aWidget: the place of its texts (or of its filled shapes), not
// covered by what was painted later.
QRectF PaintedOf(const tRecording& aRecording, const QWidget* aWidget, tElementKind aKind)
{
  QRectF painted;
  for (const tElement& e : aRecording.Elements)
    if (e.Widget == aWidget && e.Kind == aKind && !e.Hidden && (aKind != tElementKind::Shape || e.Filled))
      painted = painted.isNull() ? e.Rect : painted.united(e.Rect);
  return painted;
}

// ---- the plants ----

QString PlantElided(QWidget* aWindow, tUndo& aUndo)
{
  // A caption shortened with "…" where the room beside it holds what was left off, and a few
  // pixels more: its words, then more of the window's own words, up to the room it has (the
  // sibling beside it in its row, or its parent's edge), the last word left off.
  // The words of every text the window paints.
  QStringList pool;
  for (const tElement& e : Record(aWindow).Elements)
    if (e.Kind == tElementKind::Text && !e.Hidden && !IsSymbolFont(e.Font))
      for (const QString& word : e.Text.simplified().split(u' ', Qt::SkipEmptyParts))
        if (word.size() >= 2 && !pool.contains(word) &&
            std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetter(); }))
          pool << word;
  for (QLabel* label : aWindow->findChildren<QLabel*>()) {
    if (!PlainLabel(label, 4) || !Seen(aWindow, label) || !label->parentWidget() || label->indent() > 0)
      continue;
    const QRect words = WordsOf(aWindow, label);
    // The room: up to the next sibling in its row or the parent's edge; the caption may not run
    // past its own edge either (it would be cut), so the label has to reach that far.
    int limit = RectIn(aWindow, label->parentWidget()).right() + 1;
    for (QObject* child : label->parentWidget()->children())
      if (auto* w = qobject_cast<QWidget*>(child); w && w != label && w->isVisible() && !w->isWindow()) {
        const QRect r = RectIn(aWindow, w);
        if (std::min(r.bottom(), words.bottom()) - std::max(r.top(), words.top()) > 1 && r.left() >= words.right() &&
            !r.contains(words))
          limit = std::min(limit, r.left());
      }
    // A label short of the room it has is made to reach it (its layout keeps it at that width).
    QRect own = label->contentsRect().translated(label->mapTo(aWindow, QPoint(0, 0)));
    const int widen = own.right() + 1 < limit - 10 ? limit - 4 - (own.right() + 1) : 0;
    own.setRight(own.right() + widen);
    const QFontMetricsF metrics(label->font());
    // Where the label sets a text of aAdvance: its box's right end in the window.
    const QRect area = label->contentsRect().adjusted(0, 0, widen, 0).translated(label->mapTo(aWindow, QPoint(0, 0)));
    const auto rightOf = [&](double aAdvance) {
      return QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                 QSize(int(std::ceil(aAdvance)), int(metrics.height())), area)
                 .right() +
             1;
    };
    const double fits = std::min<double>(limit, own.right() + 1) - area.left();
    // Its own first words, then more of the window's, leaving room for one more word.
    QStringList first = label->text().simplified().split(u' ', Qt::SkipEmptyParts);
    while (first.size() > 1 && metrics.horizontalAdvance(first.join(u' ')) >= fits - 80)
      first.removeLast();
    QString base = first.join(u' ');
    if (metrics.horizontalAdvance(base) >= fits - 80)
      continue;
    for (const QString& word : pool) {
      if (metrics.horizontalAdvance(base + u' ' + word) >= fits - 80)
        break;
      base += u' ' + word;
    }
    // The last word: the one whose whole caption leaves least room over beside the shortened
    // one, once the 4 px the rule keeps clear beside a text and 2 px more are kept.
    QString whole, shown;
    double over = 1e9;
    for (const QString& word : pool) {
      if (word.size() < 3)
        continue;
      const QString candidate = base + u' ' + word;
      const QString shortened =
          metrics.elidedText(candidate, Qt::ElideRight, metrics.horizontalAdvance(base + u' ' + QChar(0x2026)));
      if (!shortened.endsWith(QChar(0x2026)) || shortened == candidate ||
          metrics.horizontalAdvance(shortened) > area.width())
        continue;
      const double spare = limit - 4 - rightOf(metrics.horizontalAdvance(shortened));
      const double left = spare - (metrics.horizontalAdvance(candidate) - metrics.horizontalAdvance(shortened)) - 2;
      if (left >= 0 && left < over) {
        over = left;
        whole = candidate;
        shown = shortened;
      }
    }
    if (whole.isEmpty() || over > 12)
      continue;
    KeepText(aUndo, label);
    KeepWidths(aUndo, label);
    KeepGeometry(aUndo, label);
    label->setFixedWidth(label->width() + widen);
    label->resize(label->width(), label->height());
    label->setToolTip(whole);
    label->setText(shown);
    return InWindow(aWindow, Lit(QStringLiteral("%1 (whole: %2)").arg(Quoted(shown), Quoted(whole))));
  }
  return QString();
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
  label->setGeometry(geometry);
  return InWindow(aWindow, Lit(Quoted(label->text())));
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
  const std::vector<QWidget*> layers = Layers(aWindow);
  for (const bool scrolling : {true, false}) {
    for (QAbstractScrollArea* area : aWindow->findChildren<QAbstractScrollArea*>()) {
      if (!area->isVisible() || (scrolling && !(area->verticalScrollBar() && area->verticalScrollBar()->isVisible())))
        continue;
      const QRect viewport = RectIn(aWindow, area->viewport());
      for (QLabel* label : area->viewport()->findChildren<QLabel*>()) {
        if (PlainLabel(label, 4) && label->isVisible() && viewport.contains(RectIn(aWindow, label)) &&
            !InLayer(layers, label) && shown.contains(label)) {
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
  return InWindow(aWindow, Lit(Quoted(chosen->text())));
}

QString PlantLaidOver(QWidget* aWindow, tUndo& aUndo)
{
  // A control beside a label (same parent) that paints an opaque face (a button's plate, a
  // field), moved and raised so that its face lies over the last 6 px of the label's words.
  const tRecording recording = Record(aWindow);
  for (QLabel* label : aWindow->findChildren<QLabel*>()) {
    if (!PlainLabel(label, 6) || !Seen(aWindow, label) || !label->parentWidget())
      continue;
    QWidget* parent = label->parentWidget();
    const QRect words = WordsOf(aWindow, label);
    for (QObject* child : parent->children()) {
      auto* control = qobject_cast<QWidget*>(child);
      if (!control || control == label || control->isWindow() || !Seen(aWindow, control) ||
          qobject_cast<QLabel*>(control) || control->width() > 240)
        continue;
      // Its face: its largest opaque fill or picture, of some size.
      QRectF face;
      for (const tElement& e : recording.Elements)
        if (e.Opaque && !e.Hidden && e.Widget && (e.Widget == control || control->isAncestorOf(e.Widget)) &&
            e.Kind != tElementKind::Text && e.Rect.width() * e.Rect.height() > face.width() * face.height())
          face = e.Rect;
      if (face.width() < 12 || face.height() < 12)
        continue;
      // The face's left edge 6 px inside the words' end, its middle on their middle.
      const QPointF offset = face.topLeft() - QPointF(RectIn(aWindow, control).topLeft());
      const QPoint at = (QPointF(words.right() + 1 - 6, words.center().y() - face.height() / 2) - offset).toPoint();
      const QRect moved(parent->mapFrom(aWindow, at), control->size());
      if (!parent->rect().contains(moved))
        continue;
      KeepGeometry(aUndo, control);
      // Back under the sibling that lay above it.
      QPointer<QWidget> above;
      const QObjectList& siblings = parent->children();
      for (qsizetype i = siblings.indexOf(control) + 1; i < siblings.size() && !above; ++i)
        if (auto* w = qobject_cast<QWidget*>(siblings[i]))
          above = w;
      QPointer<QWidget> kept(control);
      aUndo.Steps.push_back([kept, above] {
        if (kept && above)
          kept->stackUnder(above);
        else if (kept)
          kept->lower();
      });
      control->setGeometry(moved);
      control->raise();
      return InWindow(aWindow, Lit(QStringLiteral("%1 under %2").arg(Quoted(label->text()), WidgetName(control))));
    }
  }
  return QString();
}

QString PlantTouchesPart(QWidget* aWindow, tUndo& aUndo)
{
  // A drawn part of a control (a switch's track and knob first, else a check box's or another
  // small control's marks) moved beside the words of a label, 2 px after their ink, on their line.
  const tRecording recording = Record(aWindow);
  std::vector<QWidget*> controls;
  for (tCtrlSwitch* control : aWindow->findChildren<tCtrlSwitch*>())
    controls.push_back(control);
  for (QWidget* control : aWindow->findChildren<QWidget*>())
    if (IsButtonLike(control) && std::find(controls.begin(), controls.end(), control) == controls.end())
      controls.push_back(control);
  for (QWidget* control : controls) {
    if (!Seen(aWindow, control) || !control->parentWidget())
      continue;
    // Its own drawn parts, of a mark's size.
    QRectF part;
    for (const tElement& e : recording.Elements)
      if (e.Widget == control && e.Kind == tElementKind::Shape && !e.Hidden)
        part = part.isNull() ? e.Rect : part.united(e.Rect);
    if (part.width() < 6 || part.height() < 6 || part.width() > 90 || part.height() > 60 ||
        std::any_of(recording.Elements.begin(), recording.Elements.end(), [&](const tElement& e) {
          return e.Widget == control && e.Kind != tElementKind::Shape && !e.Hidden;
        }))
      continue;
    for (QLabel* label : aWindow->findChildren<QLabel*>()) {
      if (!PlainLabel(label, 4) || !Seen(aWindow, label) || label->isAncestorOf(control))
        continue;
      const QRectF ink = PaintedOf(recording, label, tElementKind::Text);
      if (ink.isEmpty())
        continue;
      const QPointF offset = part.topLeft() - QPointF(RectIn(aWindow, control).topLeft());
      const QPoint at = (QPointF(ink.right() + 2, ink.center().y() - part.height() / 2) - offset).toPoint();
      const QRect moved(control->parentWidget()->mapFrom(aWindow, at), control->size());
      if (!control->parentWidget()->rect().contains(moved))
        continue;
      KeepGeometry(aUndo, control);
      control->setGeometry(moved);
      control->raise();
      return InWindow(aWindow,
                      Lit(QStringLiteral("%1 touches mark of %2").arg(Quoted(label->text()), WidgetName(control))));
    }
  }
  return QString();
}

QString PlantCallout(QWidget* aWindow, tUndo& aUndo)
{
  // The help's pop-up moved beside a control other than the one its ring marks, 6 px over the
  // control's edge.
  tInfoLayerFrame* help = HelpIn(aWindow);
  if (!help)
    return QString();
  const std::vector<QWidget*> rings = Rings(help);
  if (rings.empty())
    return QString();
  QWidget* popup = help->Rectangle_Popup;
  QWidget* ring = help->PopupCircle() && help->PopupCircle()->isVisible() ? help->PopupCircle() : rings.front();
  const bool wasShown = popup->isVisible();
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
  const std::vector<QWidget*> layers = Layers(aWindow);
  // The controls the rings mark (the one the pop-up explains among them) are left aside.
  std::vector<QWidget*> marked;
  for (QWidget* r : rings) {
    marked.push_back(PageWidgetUnder(aWindow, layers, RectIn(aWindow, r).center()));
    marked.push_back(TopicControl(aWindow, r, layers));
  }
  const QRect window(QPoint(0, 0), aWindow->size());
  const QRect room(popup->parentWidget()->mapTo(aWindow, QPoint(0, 0)), popup->parentWidget()->size());
  const QList<QWidget*> all = aWindow->findChildren<QWidget*>();
  for (QWidget* w : all) {
    if (!w->isVisible() || !IsButtonLike(w) || InLayer(layers, w) || w->width() > 300 || w->width() < 12 ||
        w->height() < 12)
      continue;
    const QRect target = RectIn(aWindow, w);
    if (!window.contains(target) || std::any_of(marked.begin(), marked.end(), [w](QWidget* m) {
          return m && (m == w || w->isAncestorOf(m) || m->isAncestorOf(w));
        }))
      continue;
    // Beside it, to its right or else to its left, over 6 px of it, on its middle.
    QRect geometry(QPoint(0, 0), popup->size());
    geometry.moveTop(target.center().y() - geometry.height() / 2);
    geometry.moveLeft(target.right() + 1 - 6);
    if (!room.contains(geometry))
      geometry.moveRight(target.left() - 1 + 6);
    if (!room.contains(geometry))
      continue;
    // Over no ring and no other control of the page.
    const bool clear =
        std::none_of(rings.begin(), rings.end(),
                     [&](QWidget* r) { return RectIn(aWindow, r).intersects(geometry.adjusted(-4, -4, 4, 4)); }) &&
        std::none_of(all.cbegin(), all.cend(),
                     [&](QWidget* o) {
                       return o != w && o->isVisible() && !o->isWindow() && IsButtonLike(o) && !InLayer(layers, o) &&
                              !o->isAncestorOf(w) && !w->isAncestorOf(o) &&
                              RectIn(aWindow, o).intersects(geometry.adjusted(-2, -2, 2, 2));
                     });
    if (!clear)
      continue;
    popup->setGeometry(QRect(popup->parentWidget()->mapFrom(aWindow, geometry.topLeft()), geometry.size()));
    help->Rectangle_Background->update();
    QWidget* explained = TopicControl(aWindow, ring, layers);
    return InWindow(aWindow, Lit(QStringLiteral("callout of %1 over %2 (it explains %3)")
                                     .arg(WidgetName(help->Rectangle_Background), WidgetName(w),
                                          explained ? WidgetName(explained) : QStringLiteral("nothing"))));
  }
  return QString();
}

QString PlantContrast(QWidget* aWindow, tUndo& aUndo)
{
  // A label's words in a colour at 4.3 : 1 on its background, a little under the 4.5 : 1 of
  // ordinary text: the background the commonest colour behind it, filled in, so that it is even.
  QLabel* label = FindSeen<QLabel>(aWindow, [](QLabel* aLabel) {
    const QFont font = aLabel->font();
    const double points = font.pixelSize() > 0 ? font.pixelSize() * 0.75 : font.pointSizeF();
    return PlainLabel(aLabel, 4) && points < 17 && !(font.bold() && points >= 13.5);
  });
  if (!label)
    return QString();
  const QColor behind = CommonestColour(aWindow, RectIn(aWindow, label));
  QColor pen;
  for (const int hue : {30, 200, 120, 280}) {
    pen = ColourAt(behind, 4.3, hue);
    if (pen.isValid() && std::abs(Contrast(pen, behind) - 4.3) < 0.05)
      break;
    pen = QColor();
  }
  if (!pen.isValid())
    return QString();
  KeepLook(aUndo, label);
  label->setStyleSheet(WithRule(label, QStringLiteral("color: %1; background: %2;").arg(pen.name(), behind.name())));
  return InWindow(aWindow, Lit(QStringLiteral("%1 %2 on %3, %4 : 1")
                                   .arg(Quoted(label->text()), pen.name(), behind.name())
                                   .arg(Contrast(pen, behind), 0, 'f', 2)));
}

// The colour of a label on a staff, reached from outside its class as the staff's own drawing
// reads it (the labels have no setter for it).
struct tLabelColourAccess : tLabelInArea
{
  static constexpr tAlphaColor tLabelInArea::*cColour = &tLabelColourAccess::fTextColor;
};

QString PlantStaffLabel(QWidget* aWindow, tUndo& aUndo)
{
  // A stave label of a shown staff coloured at 2.9 : 1 on the paper: under what even large text
  // needs.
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
      label->*tLabelColourAccess::cColour = ColourAt(paper, 2.9, -1).rgba();
      staff->update();
      return InWindow(aWindow, Lit(Quoted(caption)) + QStringLiteral(" %1 on %1, %2 : 1").arg(cColour, cNumber));
    }
  }
  return QString();
}

QString PlantThumb(QWidget* aWindow, tUndo& aUndo)
{
  // A scroll bar whose thumb stands at 2.8 : 1 on its track, a little under the 3 : 1 a part a
  // user must see needs.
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
  const QColor thumb = ColourAt(track, 2.8, -1);
  const bool vertical = bar->orientation() == Qt::Vertical;
  bar->setStyleSheet(QStringLiteral("QScrollBar { background: %1; border: none; %3: 12px; }"
                                    "QScrollBar::handle { background: %2; min-%4: 24px; border: none; }"
                                    "QScrollBar::add-line, QScrollBar::sub-line { %4: 0px; border: none; }"
                                    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
                         .arg(track.name(), thumb.name(), vertical ? QStringLiteral("width") : QStringLiteral("height"),
                              vertical ? QStringLiteral("height") : QStringLiteral("width")));
  return InWindow(aWindow, Lit(QStringLiteral("thumb of %1 %2 on %3, %4 : 1")
                                   .arg(WidgetName(bar), thumb.name(), track.name())
                                   .arg(Contrast(thumb, track), 0, 'f', 2)));
}

// The control of the page under a ring's middle: the nearest button, switch or other control of
// the kit that holds it.
QWidget* ControlUnder(QWidget* aWindow, const std::vector<QWidget*>& aLayers, QPoint aPoint)
{
  QWidget* under = PageWidgetUnder(aWindow, aLayers, aPoint);
  while (under && under != aWindow && !IsButtonLike(under) && !under->inherits("tCtrlBase"))
    under = under->parentWidget();
  return under == aWindow ? nullptr : under;
}

QString PlantRingSmaller(QWidget* aWindow, tUndo& aUndo)
{
  // A ring on a small control shrunk to a third of it, on its middle: the ring runs through what
  // the control shows.
  tInfoLayerFrame* help = HelpIn(aWindow);
  if (!help)
    return QString();
  const std::vector<QWidget*> layers = Layers(aWindow);
  for (QWidget* ring : Rings(help)) {
    QWidget* control = ControlUnder(aWindow, layers, RectIn(aWindow, ring).center());
    if (!control || control->width() < 24 || control->height() < 24 || control->width() > 120 ||
        control->height() > 120)
      continue;
    KeepGeometry(aUndo, ring);
    const int side = std::max(8, std::min(control->width(), control->height()) / 3);
    QRect geometry(0, 0, side, side);
    geometry.moveCenter(ring->parentWidget()->mapFrom(aWindow, RectIn(aWindow, control).center()));
    ring->setGeometry(geometry);
    return InWindow(aWindow, Lit(QStringLiteral("help ring %1 smaller than %2")
                                     .arg(ring->property("Tag").toInt())
                                     .arg(WidgetName(control))));
  }
  return QString();
}

QString PlantRingOff(QWidget* aWindow, tUndo& aUndo)
{
  // A ring of a control's topic moved off it, 160 px aside, into the window.
  tInfoLayerFrame* help = HelpIn(aWindow);
  if (!help)
    return QString();
  const std::vector<QWidget*> layers = Layers(aWindow);
  for (QWidget* ring : Rings(help)) {
    QWidget* owner = TopicControl(aWindow, ring, layers);
    if (!owner)
      continue;
    const QRect rect = ring->geometry();
    const QSize room = ring->parentWidget()->size();
    const QRect ownerRect = RectIn(aWindow, owner).adjusted(-12, -12, 12, 12);
    for (const QPoint by : {QPoint(-160, 0), QPoint(160, 0), QPoint(0, 160), QPoint(0, -160)}) {
      const QRect moved = rect.translated(by);
      if (!QRect(QPoint(0, 0), room).contains(moved) ||
          ownerRect.contains(ring->parentWidget()->mapTo(aWindow, moved.center())))
        continue;
      KeepGeometry(aUndo, ring);
      ring->setGeometry(moved);
      return InWindow(aWindow, Lit(QStringLiteral("help ring %1 off %2")
                                       .arg(ring->property("Tag").toInt())
                                       .arg(WidgetName(owner))));
    }
  }
  return QString();
}

QString PlantRingThroughWords(QWidget* aWindow, tUndo& aUndo)
{
  // A ring moved so that its right side runs through the middle of a word of a text of the page.
  tInfoLayerFrame* help = HelpIn(aWindow);
  QWidget* ring = help && !Rings(help).empty() ? Rings(help).front() : nullptr;
  if (!ring)
    return QString();
  const QRect rect = RectIn(aWindow, ring);
  const double radius = (std::min(rect.width(), rect.height()) - 2) / 2.0;
  const QRect room(ring->parentWidget()->mapTo(aWindow, QPoint(0, 0)), ring->parentWidget()->size());
  const std::vector<QWidget*> layers = Layers(aWindow);
  const tRecording recording = Record(aWindow);
  for (const tElement& e : recording.Elements) {
    // Words of the page under the overlay, seen whole, in an ordinary font.
    if (e.Kind != tElementKind::Text || e.Hidden || !e.Shown.isNull() || !e.Widget || InLayer(layers, e.Widget) ||
        (!e.Clip.isNull() && !e.Clip.contains(e.Rect)) || e.Text.contains(u'\n'))
      continue;
    const QFontMetricsF metrics(e.Font);
    const double whole = metrics.horizontalAdvance(e.Text);
    if (whole <= 0 || e.Rect.height() > 1.5 * radius)
      continue;
    // The words laid along the ink as the font measures them.
    const double scale = e.Box.width() > 0 ? e.Box.width() / whole : 1;
    for (qsizetype at = 0; at < e.Text.size();) {
      const qsizetype end = e.Text.indexOf(u' ', at) < 0 ? e.Text.size() : e.Text.indexOf(u' ', at);
      const QString word = e.Text.mid(at, end - at);
      const double left = e.Box.left() + metrics.horizontalAdvance(e.Text.left(at)) * scale;
      const double width = metrics.horizontalAdvance(word) * scale;
      at = end + 1;
      // A word wide enough that the ring's side, bent along its height, stays within it.
      if (width < 24)
        continue;
      QRect moved = rect;
      moved.moveCenter(QPointF(left + width / 2 - radius, e.Rect.center().y()).toPoint());
      if (!room.contains(moved))
        continue;
      KeepGeometry(aUndo, ring);
      ring->setGeometry(QRect(ring->parentWidget()->mapFrom(aWindow, moved.topLeft()), moved.size()));
      return InWindow(aWindow, Lit(QStringLiteral("help ring %1 runs through the words %2")
                                       .arg(ring->property("Tag").toInt())
                                       .arg(Quoted(e.Text))));
    }
  }
  return QString();
}

QString PlantPopupTouch(QWidget* aWindow, tUndo& aUndo)
{
  // A pop-up panel on a dimming layer (a half-transparent fill over a large part of the window,
  // the page in sight under it) moved aside until its edge stands a pixel short of a text (else a
  // picture) of the page under the layer, covering nothing of the page.
  const tRecording recording = Record(aWindow);
  const QRect window(QPoint(0, 0), aWindow->size());
  for (const tElement& fill : recording.Elements) {
    if (fill.Kind != tElementKind::Shape || !fill.Filled || fill.Opaque || !fill.Fill.isValid() ||
        fill.Fill.alpha() < 0x30 || !fill.Widget || fill.Widget == aWindow)
      continue;
    QWidget* layer = fill.Widget;
    const QRect layerRect = RectIn(aWindow, layer).intersected(window);
    if (layerRect.width() * layerRect.height() * 16 < window.width() * window.height() ||
        !fill.Rect.adjusted(-2, -2, 2, 2).contains(QRectF(layerRect)))
      continue;
    for (QObject* object : layer->children()) {
      auto* panel = qobject_cast<QWidget*>(object);
      if (!panel || !panel->isVisible() || panel->isWindow())
        continue;
      // The panel's own opaque fill.
      QRectF plate;
      for (const tElement& p : recording.Elements)
        if (p.Order > fill.Order && p.Opaque && p.Widget && (p.Widget == panel || panel->isAncestorOf(p.Widget)) &&
            (p.Kind != tElementKind::Shape || p.Filled) && p.Rect.width() * p.Rect.height() > plate.width() * plate.height())
          plate = p.Rect;
      if (plate.width() < 40 || plate.height() < 40 ||
          plate.width() * plate.height() > 0.8 * layerRect.width() * layerRect.height())
        continue;
      // What lies under the layer: the page's texts and small pictures painted before it.
      std::vector<QRectF> under;
      for (const tElement& e : recording.Elements)
        if (e.Order < fill.Order && e.Widget && e.Kind != tElementKind::Shape && !layer->isAncestorOf(e.Widget) &&
            e.Widget != layer && layerRect.contains(e.Rect.center().toPoint()) &&
            (e.Kind == tElementKind::Text || e.Rect.width() * e.Rect.height() * 8 < window.width() * window.height()))
          under.push_back(e.Rect);
      for (const tElementKind kind : {tElementKind::Text, tElementKind::Picture})
        for (const tElement& e : recording.Elements) {
          if (e.Kind != kind || e.Order >= fill.Order || !e.Widget || e.Widget == layer || layer->isAncestorOf(e.Widget) ||
              !layerRect.contains(e.Rect.center().toPoint()) || e.Hidden)
            continue;
          const QRectF whole = e.Clip.isNull() ? e.Rect : e.Rect.intersected(e.Clip);
          if (whole.intersects(plate.adjusted(-4, -4, 4, 4)) || whole.top() < plate.top() || whole.bottom() > plate.bottom())
            continue;
          // Beside it in its row: the panel's near edge moved to a pixel short of it.
          const double by = whole.left() >= plate.right() ? whole.left() - 1 - plate.right() : whole.right() + 1 - plate.left();
          const int shift = int(std::lround(by));
          const QRectF moved = plate.translated(shift, 0);
          // Standing beside the page's content: laid over none of it (a quarter of a text or
          // picture under the panel's inside would make it a panel laid over the page).
          const QRectF inside = moved.adjusted(8, 8, -8, -8);
          if (!QRectF(layerRect).contains(QRectF(RectIn(aWindow, panel).translated(shift, 0))) ||
              std::any_of(under.begin(), under.end(), [&](const QRectF& r) {
                const QRectF covered = r.intersected(inside);
                return covered.width() * covered.height() >= 0.25 * r.width() * r.height();
              }))
            continue;
          KeepGeometry(aUndo, panel);
          panel->move(panel->pos() + QPoint(shift, 0));
          const QString name = e.Kind == tElementKind::Text ? Quoted(e.Text) : QStringLiteral("picture of %1").arg(WidgetName(e.Widget));
          return InWindow(aWindow, Lit(QStringLiteral("pop-up %1 touches %2 under its dimming layer")
                                           .arg(TypeName(panel), name)));
        }
    }
  }
  return QString();
}

// The program's first-use hints: the hint, its arrow, the control it points at.
struct tHint
{
  const char* Hint;
  const char* Arrow;
  QWidget* (*Target)(QWidget* aWindow);
};

const tHint cHints[] = {
    {"Layout_InstructionsHere", "Image_Arrow",
     [](QWidget* aWindow) -> QWidget* {
       for (tCtrlBtnHost* host : aWindow->findChildren<tCtrlBtnHost*>())
         if (host->isVisible())
           return static_cast<QWidget*>(host->Button(0));
       return nullptr;
     }},
    {"Layout_ExOptionsHere", "Image_ExOptionsHere",
     [](QWidget* aWindow) { return aWindow->findChild<QWidget*>(QStringLiteral("SkinButton_ExerciseOptions")); }},
};

QString PlantHintArrow(QWidget* aWindow, tUndo& aUndo)
{
  // A first-use hint moved aside by half its control's width and 12 px: its arrow, which ended on
  // the control, ends beside it.
  for (const tHint& pointer : cHints) {
    auto* hint = aWindow->findChild<QWidget*>(QString::fromLatin1(pointer.Hint));
    QWidget* target = pointer.Target(aWindow);
    if (!hint || !hint->isVisible() || !target || !target->isVisible())
      continue;
    auto* arrow = hint->findChild<QWidget*>(QString::fromLatin1(pointer.Arrow));
    if (!arrow || !arrow->isVisible())
      continue;
    const QSize room = hint->parentWidget()->size();
    const QRect rect = hint->geometry();
    const int across = target->width() / 2 + 12, along = target->height() / 2 + 12;
    for (const QPoint by : {QPoint(across, 0), QPoint(-across, 0), QPoint(0, along), QPoint(0, -along)}) {
      if (!QRect(QPoint(0, 0), room).contains(rect.translated(by)))
        continue;
      KeepGeometry(aUndo, hint);
      hint->move(rect.topLeft() + by);
      return InWindow(aWindow, Lit(QStringLiteral("%1 ends on ").arg(QString::fromLatin1(pointer.Hint))) +
                                   QStringLiteral(".+") + Lit(QStringLiteral(", not on %1").arg(WidgetName(target))));
    }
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
  return InWindow(aWindow, Lit(Quoted(label->text()) + QStringLiteral(" (\"")) + QStringLiteral(".+") +
                               Lit(QStringLiteral("\")")));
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
  return InWindow(aWindow, Lit(QStringLiteral("picture of %1, ").arg(WidgetName(label))) +
                               QStringLiteral("%1x%1 px drawn over %1x%1").arg(QStringLiteral("[0-9]+")));
}

// Sets aWidget's layout margins to aMargins, keeping them for undo.
void SetMargins(tUndo& aUndo, QWidget* aWidget, const QMargins& aMargins)
{
  Keep(
      aUndo, aWidget->layout(), [](QLayout* l) { return l->contentsMargins(); },
      [](QLayout* l, const QMargins& m) { l->setContentsMargins(m); });
  aWidget->layout()->setContentsMargins(aMargins);
  aWidget->layout()->activate();
}

QString PlantDialogMargins(QWidget* aWindow, tUndo& aUndo)
{
  // A dialog window whose content stands 24 px below its top edge and 4 px above its bottom one
  // (its layout's margins so set): uneven, as a user sees at once.
  if (!qobject_cast<QDialog*>(aWindow) || !aWindow->layout())
    return QString();
  const QMargins m = aWindow->layout()->contentsMargins();
  SetMargins(aUndo, aWindow, QMargins(m.left(), 24, m.right(), 4));
  return InWindow(aWindow, Lit(WidgetName(aWindow) + QStringLiteral(": ")) +
                               QStringLiteral("[0-9]+ px above, [0-9]+ px below"));
}

QString PlantBoxMargins(QWidget* aWindow, tUndo& aUndo)
{
  // A box of the page (a panel or card that fills its own background, its content standing as
  // far from its top edge as from its bottom one) whose content is moved down to 3 px above its
  // bottom edge.
  const tRecording recording = Record(aWindow);
  const QRect window(QPoint(0, 0), aWindow->size());
  for (QWidget* box : aWindow->findChildren<QWidget*>()) {
    if (!Seen(aWindow, box) || IsButtonLike(box) || box->inherits("tCtrlBase") ||
        qobject_cast<QAbstractScrollArea*>(box) || box->width() < 40 || box->height() < 24 ||
        box->width() * box->height() * 3 > window.width() * window.height())
      continue;
    bool inScrollArea = false;
    for (const QWidget* w = box->parentWidget(); w; w = w->parentWidget())
      inScrollArea = inScrollArea || qobject_cast<const QAbstractScrollArea*>(w);
    // Not under a layer (a hint lying over it).
    const std::vector<QWidget*> layers = Layers(aWindow);
    if (inScrollArea || InLayer(layers, box) || std::any_of(layers.begin(), layers.end(), [&](QWidget* l) {
          return RectIn(aWindow, l).intersects(RectIn(aWindow, box));
        }))
      continue;
    const QRectF rect(RectIn(aWindow, box));
    const bool filled = std::any_of(recording.Elements.begin(), recording.Elements.end(), [&](const tElement& e) {
      return e.Widget == box && !e.Hidden && e.Kind != tElementKind::Text &&
             (e.Filled || e.Kind == tElementKind::Picture) &&
             e.Rect.adjusted(-2, -2, 2, 2).contains(rect.adjusted(2, 2, -2, -2));
    });
    if (!filled)
      continue;
    // Its content: what its shown children paint, which fills most of its height, as far from
    // its top as from its bottom.
    std::vector<QWidget*> children;
    for (QObject* child : box->children())
      if (auto* w = qobject_cast<QWidget*>(child); w && w->isVisible() && !w->isWindow())
        children.push_back(w);
    QRectF ink;
    for (const tElement& e : recording.Elements)
      if (e.Widget && !e.Hidden && e.Widget != box && box->isAncestorOf(e.Widget))
        ink = ink.isNull() ? e.Rect : ink.united(e.Rect);
    const double top = ink.top() - rect.top(), bottom = rect.bottom() - ink.bottom();
    if (children.empty() || ink.isEmpty() || top < 6 || bottom < 6 || std::abs(top - bottom) > 4 ||
        top + bottom > 60 || ink.height() < 0.5 * rect.height())
      continue;
    const int by = int(std::floor(bottom)) - 3;
    for (QWidget* w : children) {
      KeepGeometry(aUndo, w);
      w->move(w->pos() + QPoint(0, by));
    }
    return InWindow(aWindow, Lit(WidgetName(box) + QStringLiteral(": ")) +
                                 QStringLiteral("[0-9]+ px above, [0-9]+ px below"));
  }
  return QString();
}

QString PlantEmptyHeading(QWidget* aWindow, tUndo& aUndo)
{
  // Everything under a heading label (bold, or larger than the window's body text with words
  // above it in its container) hidden.
  const tRecording recording = Record(aWindow);
  // The body text's size: the commonest among the texts painted.
  QHash<int, int> sizes;
  for (const tElement& e : recording.Elements)
    if (e.Kind == tElementKind::Text && !e.Hidden)
      ++sizes[int(std::lround(e.Size))];
  int body = 0, most = 0;
  for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
    if (it.value() > most) {
      most = it.value();
      body = it.key();
    }
  for (const bool bold : {true, false})
    for (const tElement& e : recording.Elements) {
      auto* heading = qobject_cast<QLabel*>(e.Widget.data());
      if (e.Kind != tElementKind::Text || e.Hidden || !heading || !PlainLabel(heading, 3) ||
          !Seen(aWindow, heading) || !heading->parentWidget())
        continue;
      // A band: a label that fills its own background across its container.
      const QRectF across(RectIn(aWindow, heading));
      const bool band =
          heading->width() * 10 >= heading->parentWidget()->width() * 9 &&
          std::any_of(recording.Elements.begin(), recording.Elements.end(), [&](const tElement& f) {
            return f.Widget == heading && f.Kind == tElementKind::Shape && f.Filled &&
                   f.Rect.adjusted(-2, -2, 2, 2).contains(across.adjusted(2, 2, -2, -2));
          });
      if (bold ? !(e.Font.bold() || band) : e.Size < 1.2 * body)
        continue;
      QWidget* item = heading;
      QWidget* container = heading->parentWidget();
      if (container->height() - item->geometry().bottom() < std::max(48, 3 * heading->height()))
        continue;
      std::vector<QWidget*> under;
      for (QObject* child : container->children())
        if (auto* w = qobject_cast<QWidget*>(child);
            w && w != item && w->isVisible() && !w->isWindow() && w->y() >= item->geometry().bottom())
          under.push_back(w);
      const int top = RectIn(aWindow, heading).top();
      const QList<QLabel*> labels = container->findChildren<QLabel*>();
      const bool textAbove = std::any_of(labels.cbegin(), labels.cend(), [&](QLabel* l) {
        return l != heading && l->isVisible() && !l->text().trimmed().isEmpty() && RectIn(aWindow, l).bottom() < top;
      });
      if (under.empty() || (!bold && !textAbove))
        continue;
      for (QWidget* w : under) {
        QPointer<QWidget> kept(w);
        aUndo.Steps.push_back([kept] {
          if (kept)
            kept->setVisible(true);
        });
        w->setVisible(false);
      }
      return InWindow(aWindow, Lit(QStringLiteral("%1 has nothing under it").arg(Quoted(heading->text()))));
    }
  return QString();
}

QString PlantNeedlessScroll(QWidget* aWindow, tUndo& aUndo)
{
  // A scroll bar that scrolls by 12 px: the scroll area's page made 12 px taller than its
  // viewport, with nothing more in it (the program's own scrolling pages are lists: see below).
  const std::vector<QWidget*> layers = Layers(aWindow);
  for (QScrollArea* area : aWindow->findChildren<QScrollArea*>()) {
    QWidget* page = area->widget();
    if (!area->isVisible() || !page || InLayer(layers, area) || area->viewport()->height() < 40 ||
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
    page->setMinimumHeight(area->viewport()->height() + 12);
    page->resize(page->width(), area->viewport()->height() + 12);
    return InWindow(aWindow, Lit(WidgetName(area) + QStringLiteral(" scrolls by ")) +
                                 QStringLiteral("[0-9]+ px though its content \\([0-9]+ px\\) fits in [0-9]+ px"));
  }
  // A list whose rows all show, with a blank row after them 12 px taller than its viewport.
  for (QListWidget* list : aWindow->findChildren<QListWidget*>()) {
    QWidget* viewport = list->viewport();
    if (!Seen(aWindow, list) || list->count() == 0 || viewport->height() < 40 ||
        (list->verticalScrollBar() && list->verticalScrollBar()->isVisible()) ||
        list->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff || list->flow() != QListView::TopToBottom ||
        list->visualItemRect(list->item(list->count() - 1)).bottom() >= viewport->height())
      continue;
    auto* blank = new QListWidgetItem;
    blank->setFlags(Qt::NoItemFlags);
    blank->setSizeHint(QSize(1, viewport->height() + 12));
    list->addItem(blank);
    QPointer<QListWidget> kept(list);
    aUndo.Steps.push_back([kept, blank] {
      if (kept)
        delete kept->takeItem(kept->row(blank));
    });
    return InWindow(aWindow, Lit(WidgetName(list) + QStringLiteral(" scrolls by ")) +
                                 QStringLiteral("[0-9]+ px though its rows \\([0-9]+ px\\) fit in [0-9]+ px"));
  }
  return QString();
}

QString PlantSwitchLook(QWidget* aWindow, tUndo& aUndo)
{
  // A switch that is on and enabled, drawn by the switch itself as it draws a disabled one: its
  // track in its disabled colour and a grey knob (the colour it gives its knob while it has the
  // focus set to the disabled knob's grey, and the focus given to it).
  tCtrlSwitch* control = FindSeen<tCtrlSwitch>(aWindow, [](tCtrlSwitch* aSwitch) { return aSwitch->isEnabled(); });
  if (!control)
    return QString();
  QPointer<tCtrlSwitch> kept(control);
  const bool checked = control->IsChecked();
  const tAlphaColor normal = control->ColorOn();
  const tAlphaColor hover = control->ColorHover();
  const tAlphaColor focus = control->ColorFocus();
  const Qt::FocusPolicy policy = control->focusPolicy();
  QPointer<QWidget> focused = QApplication::focusWidget();
  aUndo.Steps.push_back([kept, checked, normal, hover, focus, policy, focused] {
    if (kept) {
      kept->SetColorOn(normal);
      kept->SetColorHover(hover);
      kept->SetColorFocus(focus);
      kept->SetIsChecked(checked);
      kept->clearFocus();
      kept->setFocusPolicy(policy);
    }
    if (focused)
      focused->setFocus();
  });
  control->SetIsChecked(true);
  control->SetColorOn(control->ColorDisabled());
  control->SetColorHover(control->ColorDisabled());
  control->SetColorFocus(0xFFA0A0A0);
  control->setFocusPolicy(Qt::StrongFocus);
  control->setFocus(Qt::OtherFocusReason);
  // The rule names a switch by its widget and, for one without a name of its own, its row's text.
  return InWindow(aWindow, Lit(WidgetName(control)) + QStringLiteral("(?: \"[^\"]*\")?") +
                               Lit(QStringLiteral(" is on but drawn ")) + cColour +
                               Lit(QStringLiteral(", as when disabled")));
}

QString PlantRowAlign(QWidget* aWindow, tUndo& aUndo)
{
  // One row of a list (three or more rows of one kind, stacked) moved 8 px to the right.
  const std::vector<QWidget*> layers = Layers(aWindow);
  const tRecording recording = Record(aWindow);
  for (QWidget* parent : aWindow->findChildren<QWidget*>()) {
    if (!parent->isVisible() || InLayer(layers, parent))
      continue;
    QHash<QString, std::vector<QWidget*>> groups;
    for (QObject* child : parent->children())
      if (auto* w = qobject_cast<QWidget*>(child);
          w && Seen(aWindow, w) && !IsButtonLike(w) && !w->inherits("tCtrlBase"))
        groups[QStringLiteral("%1 %2 %3 %4")
                   .arg(QString::fromLatin1(w->metaObject()->className()))
                   .arg(w->x())
                   .arg(w->width())
                   .arg(w->height())]
            .push_back(w);
    for (const auto& rows : std::as_const(groups)) {
      if (rows.size() < 3)
        continue;
      // Rows that show words.
      // Rows that show words (paint a text, they or their children), not fields.
      const bool words = std::all_of(rows.begin(), rows.end(), [&](QWidget* aRow) {
        return !qobject_cast<QLineEdit*>(aRow) && !qobject_cast<QAbstractSpinBox*>(aRow) &&
               !qobject_cast<QComboBox*>(aRow) &&
               std::any_of(recording.Elements.begin(), recording.Elements.end(), [&](const tElement& e) {
                 return e.Kind == tElementKind::Text && !e.Hidden && e.Widget && !e.Text.trimmed().isEmpty() &&
                        (e.Widget == aRow || aRow->isAncestorOf(e.Widget));
               });
      });
      if (!words)
        continue;
      QWidget* row = rows[rows.size() / 2];
      KeepGeometry(aUndo, row);
      row->move(row->pos() + QPoint(8, 0));
      return InWindow(aWindow, Lit(QStringLiteral("a row of %1 ").arg(WidgetName(parent))) +
                                   QStringLiteral("[a-z ]+ at -?[0-9]+ px, the others at -?[0-9]+ px"));
    }
  }
  return QString();
}

QString PlantPastEdge(QWidget* aWindow, tUndo& aUndo)
{
  // A control of the window's own (a child of the window, its pages as a rule) moved right until
  // the last column of what it shows (its texts and pictures) lies a pixel past the window's edge.
  const tRecording recording = Record(aWindow);
  const std::vector<QWidget*> layers = Layers(aWindow);
  for (QObject* object : aWindow->children()) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w || w->isWindow() || !Seen(aWindow, w) || InLayer(layers, w))
      continue;
    double right = -1;
    for (const tElement& e : recording.Elements)
      if (e.Widget && !e.Hidden && e.Kind != tElementKind::Shape && (e.Widget == w || w->isAncestorOf(e.Widget)))
        right = std::max(right, e.Rect.right());
    if (right < 0)
      continue;
    const int by = int(std::ceil(aWindow->width() - right)) + 1;
    KeepGeometry(aUndo, w);
    w->move(w->pos() + QPoint(by, 0));
    return InWindow(aWindow, Lit(WidgetName(w)));
  }
  return QString();
}

QString PlantTiny(QWidget* aWindow, tUndo& aUndo)
{
  // A label's words in an 8 px font, a pixel under the least.
  QLabel* label = FindSeen<QLabel>(aWindow, [](QLabel* aLabel) { return PlainLabel(aLabel, 4); });
  if (!label)
    return QString();
  KeepLook(aUndo, label);
  label->setStyleSheet(WithRule(label, QStringLiteral("font-size: 8px;")));
  return InWindow(aWindow, Lit(QStringLiteral("%1, 8 px").arg(Quoted(label->text()))));
}

}  // namespace

std::vector<tPlant> Plants()
{
  return {
      Make(QStringLiteral("elided-with-room"), QStringLiteral("a caption elided with one word's room free"),
           PlantElided),
      Make(QStringLiteral("cut"), QStringLiteral("a label cut by its neighbour"), PlantCutByNeighbour),
      Make(QStringLiteral("cut"), QStringLiteral("a label cut inside a scroll area"), PlantCutInScrollArea),
      Make(QStringLiteral("overlap"), QStringLiteral("a text under another control"), PlantLaidOver),
      Make(QStringLiteral("overlap"), QStringLiteral("a text 2 px from a drawn part"), PlantTouchesPart),
      Make(QStringLiteral("overlap"), QStringLiteral("a help callout over a control it does not explain"),
           PlantCallout),
      Make(QStringLiteral("overlap"), QStringLiteral("a pop-up panel touching a text or picture under its dimming layer"),
           PlantPopupTouch),
      Make(QStringLiteral("contrast"), QStringLiteral("a coloured text at 4.3 : 1"), PlantContrast),
      Make(QStringLiteral("contrast"), QStringLiteral("a staff label at 2.9 : 1 on the paper"), PlantStaffLabel),
      Make(QStringLiteral("part-contrast"), QStringLiteral("a scroll-bar thumb at 2.8 : 1"), PlantThumb),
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
      Make(QStringLiteral("margins"), QStringLiteral("a box's content 3 px above its bottom edge"), PlantBoxMargins),
      Make(QStringLiteral("margins"), QStringLiteral("uneven margins inside a dialog window"), PlantDialogMargins),
      Make(QStringLiteral("empty-heading"), QStringLiteral("a heading with nothing under it"), PlantEmptyHeading),
      Make(QStringLiteral("needless-scroll"), QStringLiteral("a scroll area that scrolls by 12 px though its content fits"),
           PlantNeedlessScroll),
      Make(QStringLiteral("switch-look"), QStringLiteral("a switch on but drawn as disabled, grey knob and all"),
           PlantSwitchLook),
      Make(QStringLiteral("row-align"), QStringLiteral("a list row whose text starts aside"), PlantRowAlign),
      Make(QStringLiteral("outside"), QStringLiteral("a control a pixel past the window's edge"), PlantPastEdge),
      Make(QStringLiteral("tiny"), QStringLiteral("a label in an 8 px font"), PlantTiny),
  };
}

bool PlantReported(const tPlant& aPlant, const QString& aExpected, const QString& aRule, const QString& aElement)
{
  return !aExpected.isEmpty() && aRule == aPlant.Rule &&
         QRegularExpression(QRegularExpression::anchoredPattern(aExpected)).match(aElement).hasMatch();
}

}  // namespace kvScreenCheck
