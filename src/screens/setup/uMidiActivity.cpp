/*
 * Drives the MIDI input activity indicator. The constructor lays a title, a round lamp and a value
 * label side by side in the owning row and hooks the kernel's two MIDI input callbacks to this
 * object. Each incoming event shows its text (only when the value differs from the last one) and
 * lights the lamp, resetting the fade to full and restarting a 100 ms timer. Each tick blends the
 * lamp from the active colour toward the inactive one. When the fade runs out, the indicator goes
 * inactive: the text is cleared and the timer stops. The destructor unhooks the callbacks before
 * deleting the widgets.
 */
#include "screens/setup/uMidiActivity.h"

#include "foundation/uBaseUtils_Widgets.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/uKorKernel.h"
#include "screens/setup/uVMPreferences.h"
#include "sound/uMidi.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <exception>

tActivityLamp::tActivityLamp(QWidget* aParent) : QWidget(aParent), fFill(QColor::fromRgba(tMidiActivity::cLampInactive))
{
  setFixedSize(12, 12);
  setAttribute(Qt::WA_TranslucentBackground);
}

void tActivityLamp::SetFill(const QColor& aColor)
{
  // Skips the repaint when the colour is unchanged.
  if (fFill == aColor)
    return;
  fFill = aColor;
  update();
}

void tActivityLamp::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor::fromRgba(0xFF808080), 1));
  painter.setBrush(fFill);
  // Inset by half a pixel so the 1-pixel outline falls on pixel centres and is not clipped at the
  // widget's edges.
  painter.drawEllipse(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
}

tMidiActivity::tMidiActivity(QWidget* aOwner, tVMPreferences* aVMPreferences)
  : QObject(aOwner), fVMPreferences(aVMPreferences)
{
  fTitle = new QLabel(aOwner);
  fTitle->setTextFormat(Qt::PlainText);
  QFont font = fTitle->font();
  font.setPixelSize(15);
  fTitle->setFont(font);
  fTitle->setText(gProgStr[4712]);
  fTitle->setGeometry(15, 10, 150, 16);

  fLamp = new tActivityLamp(aOwner);
  // The lamp starts 10 pixels right of the title's measured text, not of its fixed 150-pixel
  // geometry, so it follows the length of the displayed title.
  const int lampX = fTitle->x() + int(std::lround(tLabelMeasure::GetLabelTextWidth(fTitle))) + 10;
  fLamp->move(lampX, 13);

  fValueStr = new QLabel(aOwner);
  fValueStr->setTextFormat(Qt::PlainText);
  fValueStr->setGeometry(lampX + fLamp->width() + 10, 11, 300, 16);

  fTimer = new QTimer(this);
  fTimer->setInterval(cTimerInterval);
  // With this as the context object, the connection ends when the indicator is destroyed.
  connect(fTimer, &QTimer::timeout, this, [this] { TimerEvent(); });
  fTitle->show();
  fLamp->show();
  fValueStr->show();
  // Hooks the kernel callbacks, then starts inactive: grey lamp, empty text, timer stopped.
  SetConnected(true);
  SetActive(false);
}

tMidiActivity::~tMidiActivity()
{
  // Unhooking first keeps the kernel from calling into an object being destroyed.
  SetConnected(false);
  // The widgets live in the owning row; take them away with the indicator.
  delete fTitle;
  delete fLamp;
  delete fValueStr;
}

void tMidiActivity::SetConnected(bool aValue)
{
  // Without a kernel there is nothing to hook. The callbacks are single slots, so connecting
  // replaces any earlier listener and disconnecting clears whatever is set.
  if (!KorKernel)
    return;
  if (aValue) {
    KorKernel->fOnMidiInActivity = [this](tSender aSender, int32_t aValue) { DoMidiInActivity(aSender, aValue); };
    KorKernel->fOnMidiInActivityRemoteMessage = [this](tSender aSender, uint32_t aValue,
                                                       tMidiInRemoteMessageType aType, tMidiInRemoteMessage aMessage) {
      DoMidiInActivityRemoteMessage(aSender, aValue, aType, aMessage);
    };
  } else {
    KorKernel->fOnMidiInActivity = nullptr;
    KorKernel->fOnMidiInActivityRemoteMessage = nullptr;
  }
}

void tMidiActivity::ShowValue(const QString& aText, const QColor& aColor)
{
  QPalette palette = fValueStr->palette();
  palette.setColor(QPalette::WindowText, aColor);
  fValueStr->setPalette(palette);
  fValueStr->setText(aText);
}

void tMidiActivity::DoMidiInActivity(tSender, int32_t aValue)
{
  // The label may already be gone with its row; the QPointer is then null.
  if (!fValueStr)
    return;
  // Only a changed value is reformatted; a repeat of the same message still relights the lamp
  // below.
  if (uint32_t(aValue) != fValue) {
    fValue = uint32_t(aValue);
    ShowValue(tMidiDataHelper::DebugStr(tMidiData(fValue)), Qt::black);
  }
  SetActive(true);
}

void tMidiActivity::DoMidiInActivityRemoteMessage(tSender, uint32_t aValue, tMidiInRemoteMessageType aMessageType,
                                                  tMidiInRemoteMessage aRemoteMessage)
{
  if (!fValueStr)
    return;
  if (aValue != fValue) {
    fValue = aValue;
    // Without a view model the title part is empty, and the text starts with ": ".
    const QString title =
      fVMPreferences ? fVMPreferences->MidiInRemoteMessageTypeToSettingsIdTitleStr(int(aMessageType)) : QString();
    ShowValue(QStringLiteral("%1: %2").arg(title, aRemoteMessage.RemoteMessageStr()).toUpper(),
              QColor::fromRgba(0xFFFF0000));
  }
  SetActive(true);
}

void tMidiActivity::SetActive(bool aActive)
{
  if (!fLamp || !fValueStr)
    return;
  if (aActive) {
    if (!fActive) {
      fActive = true;
      fLamp->SetFill(QColor::fromRgba(cLampActive));
    }
    // Every activity resets the fade to full and restarts the timer, so a steady stream of
    // messages keeps the lamp lit.
    fTag = 100;
    fTimer->start();
  } else {
    fActive = false;
    // Resetting fValue makes the next message show even when it equals the last one.
    fValue = 0;
    fLamp->SetFill(QColor::fromRgba(cLampInactive));
    fValueStr->clear();
    fTimer->stop();
  }
}

void tMidiActivity::TimerEvent()
{
  if (!fLamp)
    return;
  try {
    // fTag drops by 10 per tick from 100, so the eleventh tick after the last activity switches
    // the indicator off, about 1.1 s at 100 ms.
    if (fTag < 1) {
      SetActive(false);
      return;
    }
    auto step = [this](int aFrom, int aTo) {
      // Linear blend per channel: fTag 100 gives the active value, 0 the inactive one. For
      // example, a channel going from 200 to 100 at fTag 30 gives 200 + lrint(-100 * 0.3) = 170.
      return aFrom + int(std::lrint(double(aTo - aFrom) * fTag / 100.0));
    };
    const QColor from = QColor::fromRgba(cLampInactive);
    const QColor to = QColor::fromRgba(cLampActive);
    fLamp->SetFill(QColor(step(from.red(), to.red()), step(from.green(), to.green()), step(from.blue(), to.blue()), 255));
    fTag -= 10;
  } catch (const std::exception& e) {
    // Stopping the timer first keeps the message from being raised again on every tick.
    fTimer->stop();
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMidiActivity.TimerEvent"), e);
  }
}

QColor tMidiActivity::LampColor() const
{
  // These accessors dereference the QPointers unchecked, so they need the row's widgets still
  // alive.
  return fLamp->Fill();
}

QString tMidiActivity::ValueText() const
{
  return fValueStr->text();
}

QColor tMidiActivity::ValueColor() const
{
  return fValueStr->palette().color(QPalette::WindowText);
}

bool tMidiActivity::TimerRunning() const
{
  return fTimer->isActive();
}
