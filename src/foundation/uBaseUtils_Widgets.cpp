#include "foundation/uBaseUtils_Widgets.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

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
  if (fProcButtonProc)
  {
    if (fOnClickButtonProc)
      fOnClickButtonProc(this);
  }
  else if (fOnClickProc)
    fOnClickProc();
}

// ---------------------------------------------------------------------------------------------
// OK/Cancel panel

namespace {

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
  auto stack = std::make_shared<tPostModalStack>(aStack);
  auto* panel = new tOkCancelPanel(aOwner);
  QPointer<QWidget> guard(panel);

  auto finish = [stack, guard](bool aResult)
  {
    stack->ExecuteAll(aResult);
    tDelayProcThread::Create(10,
                             [guard]()
                             {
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
  return cancel;
}
