// The MIDI input activity lamp of the preferences screen: a title, a lamp that lights for every
// incoming message and fades out over ten timer ticks, and the text of the last message (red
// capitals for a remote-control command). Its widgets are placed in the owning row.
#pragma once

#include "users/uUserSettings.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;
class tVMPreferences;

// The round lamp: a filled circle with a grey outline.
class tActivityLamp : public QWidget
{
public:
  explicit tActivityLamp(QWidget* aParent);
  QColor Fill() const { return fFill; }
  void SetFill(const QColor& aColor);

protected:
  void paintEvent(QPaintEvent* aEvent) override;

private:
  QColor fFill;
};

class tMidiActivity : public QObject
{
public:
  static constexpr QRgb cLampInactive = 0xFFD3D3D3;  // light grey
  static constexpr QRgb cLampActive = 0xFF32CD32;    // lime green
  static constexpr int cTimerInterval = 100;

  // Places the title (UI string 4712), the lamp and the value label in aOwner and listens to the
  // kernel's MIDI input activity events.
  tMidiActivity(QWidget* aOwner, tVMPreferences* aVMPreferences);
  ~tMidiActivity() override;

  void SetConnected(bool aValue);
  void DoMidiInActivity(tSender aSender, int32_t aValue);
  void DoMidiInActivityRemoteMessage(tSender aSender, uint32_t aValue, tMidiInRemoteMessageType aMessageType,
                                     tMidiInRemoteMessage aRemoteMessage);
  void SetActive(bool aActive);
  // One fade step (the timer's tick).
  void TimerEvent();

  bool Active() const { return fActive; }
  QColor LampColor() const;
  QString ValueText() const;
  QColor ValueColor() const;
  int TimerTag() const { return fTag; }
  bool TimerRunning() const;
  QLabel* Title() const { return fTitle; }
  tActivityLamp* Lamp() const { return fLamp; }
  QLabel* ValueLabel() const { return fValueStr; }

private:
  void ShowValue(const QString& aText, const QColor& aColor);

  uint32_t fValue = 0;
  bool fActive = false;
  int fTag = 0;
  // Owned by the row: the row may be freed first.
  QPointer<QLabel> fTitle;
  QPointer<tActivityLamp> fLamp;
  QPointer<QLabel> fValueStr;
  QTimer* fTimer = nullptr;
  tVMPreferences* fVMPreferences = nullptr;
};
