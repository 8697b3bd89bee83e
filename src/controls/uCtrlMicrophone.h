#pragma once
// The microphone icon of the exercise screen and of the microphone calibration: it glows with the
// input level (or flashes on each detected clap in clap mode), shows a green level ring, and a red
// lock when the microphone may not be used. The microphone input's peak meter, the clap detector
// and the pitch manager's sounding state drive it.

#include "foundation/uBasicDef.h"

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <algorithm>

class QPainter;
class QTimer;

class tCtrlMicrophone : public QWidget
{
  Q_OBJECT
public:
  // The largest safe bottom margin taken.
  static constexpr int cMaxSafeBottomMargin = 15;
  // The level ring lies on the floor round the microphone's foot, seen from a little above: an
  // ellipse this many times as wide as high, behind the stand (the microphone is drawn over it).
  static constexpr double cRingFlatness = 4;
  // Room below the microphone's foot in normal size: the ring's front half (half its height and
  // half its 4-pixel pen) and a margin of 4 under it, so that it never reaches the window's edge.
  static constexpr int cRingBelowFoot = 12;
  // In small size the foot stands at least this high above the control's bottom, a safe margin or
  // not: on the window's lowest row it read as cut by the window's edge, and the help layer's ring
  // round the microphone needs this room under the foot to stay inside the window (as in normal size).
  static constexpr int cSmallFootRoom = cRingBelowFoot;

  explicit tCtrlMicrophone(QWidget* aOwner = nullptr);
  ~tCtrlMicrophone() override;

  // ---- the pictures (copied) ----
  const QImage& ImageActive() const { return fImageActive; }
  void SetImageActive(const QImage& aValue) { fImageActive = aValue.copy(); }
  const QImage& ImagePassive() const { return fImagePassive; }
  void SetImagePassive(const QImage& aValue) { fImagePassive = aValue.copy(); }
  const QImage& ImageBackground() const { return fImageBackground; }
  void SetImageBackground(const QImage& aValue) { fImageBackground = aValue.copy(); }
  const QImage& ImageActiveSmall() const { return fImageActiveSmall; }
  void SetImageActiveSmall(const QImage& aValue) { fImageActiveSmall = aValue.copy(); }
  const QImage& ImagePassiveSmall() const { return fImagePassiveSmall; }
  void SetImagePassiveSmall(const QImage& aValue) { fImagePassiveSmall = aValue.copy(); }
  const QImage& ImageHeadphones() const { return fImageHeadphones; }
  void SetImageHeadphones(const QImage& aValue) { fImageHeadphones = aValue.copy(); }

  // ---- the input ----
  // A peak in dB per input buffer: -50 dB and below show no glow, 0 dB 0.98, +1 dB full glow.
  // Ignored in clap mode.
  void DoPeakValueChanged(tSender aSender, int aPeakValueDB);
  // A pitch started or stopped sounding (kept for the owner; the icon does not show it).
  void DoSoundOnChanged(tSender aSender, bool aSoundIsOn);
  // A clap from the clap detector: full glow fading out over half a second. Only in clap mode.
  void DoClapDetected(tSender aSender);
  // One tick of the fade timer: the glow drops by 0.1 and the timer stops at none.
  void DoSlowFadeoutTimer();

  bool SoundIsOn() const { return fSoundIsOn; }
  // The glow shown, 0 to about 1.
  float PeakValue() const { return fPeakValue; }
  // Where the passive picture was last drawn; level changes repaint only this.
  const QRectF& LastDestRect() const { return fLastDestRect; }
  // The fade timer, nullptr before the first clap flash.
  QTimer* SlowFadeoutTimer() const { return fSlowFadeoutTimer; }

  // ---- the look ----
  bool ClapInputMode() const { return fClapInputMode; }
  void SetClapInputMode(bool aValue) { fClapInputMode = aValue; }
  int SafeBottomMargin() const { return fSafeBottomMargin; }
  // What the foot stands on in small size: the safe margin, at least cSmallFootRoom.
  int SmallFootRoom() const { return std::max(fSafeBottomMargin, cSmallFootRoom); }
  // Stores at most 15 and updates the height.
  void SetSafeBottomMargin(int aValue);
  bool IsSmallSize() const { return fIsSmallSize; }
  // Stores the value and updates the height: half the small active picture plus the safe bottom
  // margin in small size, else half the active picture plus the ring's reach below the foot.
  void SetIsSmallSize(bool aValue);
  bool MicrophoneLocked() const { return fMicrophoneLocked; }
  // Shown at the next paint.
  void SetMicrophoneLocked(bool aValue) { fMicrophoneLocked = aValue; }

  // Paints the whole icon onto aCanvas in the widget's units; paintEvent calls it.
  void Paint(QPainter& aCanvas);

protected:
  void paintEvent(QPaintEvent* aEvent) override;

private:
  void UpdateHeight();
  void InvalidateLastDestRect();

  bool fSoundIsOn = false;
  // Single precision on purpose: ten fade steps of 0.1 from 1 reach 0.
  float fPeakValue = 0;
  QImage fImageActive;
  QImage fImagePassive;
  QImage fImageBackground;
  QImage fImageActiveSmall;
  QImage fImagePassiveSmall;
  QImage fImageHeadphones;
  QRectF fLastDestRect;
  bool fClapInputMode = false;
  QTimer* fSlowFadeoutTimer = nullptr;
  int fSafeBottomMargin = 0;
  bool fIsSmallSize = false;
  bool fMicrophoneLocked = false;
};
