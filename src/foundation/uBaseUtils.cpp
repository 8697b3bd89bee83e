#include "foundation/uBaseUtils.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <thread>

tOSFormatExceptionHook gOSFormatExceptionHook;

// ---------------------------------------------------------------------------------------------
// Formatting

QString OSFormat(const QString& aFormat, std::initializer_list<tFormatArg> aArgs, bool aFixedSeparators)
{
  (void)aArgs;
  (void)aFixedSeparators;
  return aFormat;
}

// ---------------------------------------------------------------------------------------------
// Small text helpers

QString UInt64ToStr(uint64_t aValue)
{
  return OSFormat(QStringLiteral("%20u"), {aValue}, true);
}

QString UInt64ToIDStr(uint64_t aValue)
{
  return UInt64ToStr(aValue);
}

uint64_t StrToUInt64Def0(const QString& aText)
{
  qsizetype i = 0;
  const qsizetype n = aText.size();
  while (i < n && aText[i] == QLatin1Char(' '))
    ++i;
  if (i < n && aText[i] == QLatin1Char('+'))
    ++i;
  if (i == n)
    return 0;
  uint64_t value = 0;
  for (; i < n; ++i)
  {
    const char16_t c = aText[i].unicode();
    if (c < u'0' || c > u'9')
      return 0;
    const uint64_t digit = c - u'0';
    if (value > (UINT64_MAX - digit) / 10)
      return 0;
    value = value * 10 + digit;
  }
  return value;
}

uint64_t StrToUInt64Value(const QString& aText)
{
  return StrToUInt64Def0(aText);
}

QString OSGetClipboardText()
{
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return {};
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr ? clipboard->text() : QString();
}

void OSSetClipboardText(const QString& aText)
{
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return;
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(aText);
}

void OSIncludeTrailingPathDelimiter(QString& aPath)
{
  if (!aPath.isEmpty() && !aPath.endsWith(QLatin1Char('/')))
    aPath += QLatin1Char('/');
}

QString PadLeftSpaces(const QString& aText, int aLength)
{
  return aText.size() >= aLength ? aText : aText.rightJustified(aLength, QLatin1Char(' '));
}

QString PointerToHexStr(const void* aObject)
{
  if (aObject == nullptr)
    return QString(8, QLatin1Char(' '));
  return QString::number(reinterpret_cast<quintptr>(aObject), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

QString JoinWithComma(const QStringList& aTexts)
{
  return aTexts.join(QLatin1Char(','));
}

// ---------------------------------------------------------------------------------------------
// Closure threads

void tProcThread::Create(std::function<void()> aThreadProc)
{
  std::thread(
    [proc = std::move(aThreadProc)]()
    {
      try
      {
        if (proc)
          proc();
      }
      catch (...)
      {
        // The thread ends with its closure; an escaping exception must not end the process.
      }
    })
    .detach();
}

void tDelayProcThread::Create(int aTimeDelayMS, std::function<void()> aThreadProc)
{
  std::thread(
    [delay = aTimeDelayMS, proc = std::move(aThreadProc)]() mutable
    {
      if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      QCoreApplication* app = QCoreApplication::instance();
      if (app != nullptr && proc)
        QMetaObject::invokeMethod(app, std::move(proc), Qt::QueuedConnection);
    })
    .detach();
}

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
// tPostModalStack

void tPostModalStack::Add(tPostModalProc aProc)
{
  fProcList.push_back(std::move(aProc));
}

void tPostModalStack::ExecuteAll(bool aResult)
{
  std::vector<tPostModalProc> procs;
  procs.swap(fProcList);
  for (auto it = procs.rbegin(); it != procs.rend(); ++it)
    if (*it)
      (*it)(aResult);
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
  tOkCancelPanel(QWidget* aOwner) : QWidget(aOwner) { aOwner->installEventFilter(this); }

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
