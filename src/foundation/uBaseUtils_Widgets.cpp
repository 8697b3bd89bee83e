/*
 * Provides buttons that call a closure on click, and an OK/Cancel strip along the bottom of a
 * widget. The strip runs a copied tPostModalStack with the pressed button's result and then
 * removes itself. The panel filters its owner's resize events to lay out itself and its two
 * buttons again. tLabelMeasure measures label text in a plain font of the label's family and size,
 * and counts wrapped lines by dividing the wrapped height by the height of one line.
 */
#include "foundation/uBaseUtils_Widgets.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <climits>
#include <cmath>
#include <memory>

// ---------------------------------------------------------------------------------------------
// tProcButton

tProcButton::tProcButton(QWidget* aOwner, std::function<void()> aOnClickProc)
    : QPushButton(aOwner), fOnClickProc(std::move(aOnClickProc)), fProcButtonProc(false)
{
  connect(this, &QPushButton::clicked, this, &tProcButton::DoClick);
}

tProcButton::tProcButton(QWidget* aOwner, tProcButtonProc aOnClickProc)
    : QPushButton(aOwner), fOnClickButtonProc(std::move(aOnClickProc)), fProcButtonProc(true)
{
  connect(this, &QPushButton::clicked, this, &tProcButton::DoClick);
}

void tProcButton::DoClick()
{
  // fProcButtonProc is fixed by the constructor used and picks which of the two closures is
  // called; the other stays empty.
  if (fProcButtonProc) {
    if (fOnClickButtonProc)
      fOnClickButtonProc(this);
  } else if (fOnClickProc)
    fOnClickProc();
}

// ---------------------------------------------------------------------------------------------
// OK/Cancel panel

namespace {

// Example: for an owner of 400×300, the panel sits at y 252 across the full width, OK at x 305 and
// Cancel at x 210, each 80 wide; a button 30 high sits at y 9.
constexpr int cPanelHeight = 48;
constexpr int cButtonWidth = 80;
constexpr int cOkRightOffset = 95;
constexpr int cCancelRightOffset = 190;

// Keeps the panel across the bottom of its owner and the buttons at their distance from the
// panel's right edge, vertically centred.
class tOkCancelPanel : public QWidget
{
public:
  explicit tOkCancelPanel(QWidget* aOwner) : QWidget(aOwner)
  {
    // Filters the owner, not itself, because the owner's size decides the panel's geometry.
    if (aOwner != nullptr)
      aOwner->installEventFilter(this);
  }

  void SetButtons(QWidget* aOk, QWidget* aCancel)
  {
    fOk = aOk;
    fCancel = aCancel;
    Place();
  }

  void Place()
  {
    QWidget* owner = parentWidget();
    if (owner == nullptr)
      return;
    setGeometry(0, owner->height() - cPanelHeight, owner->width(), cPanelHeight);
    PlaceButton(fOk, cOkRightOffset);
    PlaceButton(fCancel, cCancelRightOffset);
  }

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override
  {
    if (aWatched == parentWidget() && aEvent->type() == QEvent::Resize)
      Place();
    // Passes on the base result, so the resize still reaches the owner.
    return QWidget::eventFilter(aWatched, aEvent);
  }

private:
  void PlaceButton(QWidget* aButton, int aRightOffset)
  {
    if (aButton == nullptr)
      return;
    const int h = aButton->sizeHint().height();
    aButton->setGeometry(width() - aRightOffset, (cPanelHeight - h) / 2, cButtonWidth, h);
  }

  QWidget* fOk = nullptr;
  QWidget* fCancel = nullptr;
};

}  // namespace

tProcButton* AddOkCancelPanel(QWidget* aOwner, const tPostModalStack& aStack, const QString& aOkText,
                              const QString& aCancelText)
{
  // Copies the stack into one shared object, so both buttons run the same list and the caller's
  // aStack is left untouched.
  auto stack = std::make_shared<tPostModalStack>(aStack);
  auto* panel = new tOkCancelPanel(aOwner);
  QPointer<QWidget> guard(panel);

  auto finish = [stack, guard](bool aResult) {
    stack->ExecuteAll(aResult);
    // Deletion is delayed by 10 ms and done through deleteLater, so the button emitting clicked is
    // not destroyed inside its own handler. The QPointer skips deletion if the panel is already
    // gone. A second click before then finds the list already emptied by ExecuteAll.
    tDelayProcThread::Create(10, [guard]() {
      if (guard)
        guard->deleteLater();
    });
  };

  auto* ok = new tProcButton(panel, [finish]() { finish(true); });
  ok->setText(aOkText);
  auto* cancel = new tProcButton(panel, [finish]() { finish(false); });
  cancel->setText(aCancelText);
  panel->SetButtons(ok, cancel);
  panel->show();
  // The Cancel button is returned, not the panel or the OK button.
  return cancel;
}

// ---------------------------------------------------------------------------------------------
// tLabelMeasure

namespace {

QFont RegularFont(const QLabel& aLabel)
{
  QFont font;
  // Copies only the family and size, so weight, italics and other styling stay at their defaults.
  font.setFamilies(aLabel.font().families().isEmpty() ? QStringList{aLabel.font().family()}
                                                      : aLabel.font().families());
  if (aLabel.font().pointSizeF() > 0)
    font.setPointSizeF(aLabel.font().pointSizeF());
  else
    font.setPixelSize(aLabel.font().pixelSize());
  return font;
}

}  // namespace

double tLabelMeasure::GetLabelTextWidth(const QLabel* aLabel)
{
  if (!aLabel || aLabel->text().isEmpty())
    return 0;
  const QFontMetricsF fm(RegularFont(*aLabel));
  return fm.boundingRect(QRectF(), Qt::AlignLeft | Qt::AlignTop, aLabel->text()).width();
}

double tLabelMeasure::GetLabelTextHeight(const QLabel* aLabel)
{
  if (!aLabel || aLabel->text().isEmpty())
    return 0;
  const QFontMetricsF fm(RegularFont(*aLabel));
  return fm.boundingRect(QRectF(), Qt::AlignLeft | Qt::AlignTop, aLabel->text()).height();
}

int tLabelMeasure::GetLabelNumberOfLines(const QLabel* aLabel, double& aLineHeight)
{
  aLineHeight = 0;
  if (!aLabel)
    return -1;
  // Uses the label's own font here, unlike the width and height helpers above.
  const QFontMetricsF fm(aLabel->font());
  const QRectF wrapBox(0, 0, aLabel->width(), double(INT_MAX));
  // Wraps at the label's width with an unbounded height, so the result grows with the number of
  // wrapped lines.
  const double fullHeight = fm.boundingRect(wrapBox, Qt::TextWordWrap, aLabel->text()).height();
  aLineHeight = fm.boundingRect(QRectF(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("1")).height();
  if (aLineHeight == 0)
    return -1;
  // Example: a wrapped height of 48 with a line height of 16 gives 3 lines.
  return static_cast<int>(std::nearbyint(fullHeight / aLineHeight));
}

int tLabelMeasure::GetLabelNumberOfLines(const QLabel* aLabel)
{
  double lineHeight = 0;
  return GetLabelNumberOfLines(aLabel, lineHeight);
}

double tLabelMeasure::GetLabelTextHeight(const QLabel* aLabel, bool aMultipleLines)
{
  double lineHeight = 0;
  const int lines = GetLabelNumberOfLines(aLabel, lineHeight);
  // Without aMultipleLines, returns the height of one line (0 for a null label).
  if (!aMultipleLines)
    return lineHeight;
  if (lines > 0 && lineHeight > 0)
    return lines * lineHeight;
  return -1;
}
