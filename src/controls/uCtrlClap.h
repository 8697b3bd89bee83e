#pragma once
// The clap pad of the rhythm exercises: a large picture of clapping hands that the user clicks, or
// taps with Space, Ctrl or the Down arrow, to clap a rhythm. It records nothing itself: it reports
// clap-down and clap-up through two callbacks (the exercise screen connects them to the clap
// manager) and shows the clap state the manager reports back through Clap. A toggle in its top
// right corner switches the audible clap sound on and off.

#include "controls/uCtrlBase.h"
#include "controls/uTabAction.h"
#include "foundation/uBasicDef.h"
#include "foundation/uOSCommon_Text.h"

#include <QImage>

#include <functional>

class tCtrlSkinBtnBase;

using tClapNotifyEvent = std::function<void(tSender aSender, tAnswerInputMethod aInputType)>;

class tCtrlClap : public tCtrlDoubleBuffer
{
  Q_OBJECT
public:
  // The UI string under the picture.
  static constexpr int cHintStringID = 3761;

  explicit tCtrlClap(QWidget* aOwner = nullptr);
  ~tCtrlClap() override;

  // The clap manager's clap state: repaints when it changes.
  void Clap(bool aDown);
  bool ClapIsDown() const { return fClapIsDown; }

  bool ClapIsAudible() const { return fClapIsAudible; }
  // Sets the toggle and reports a change through OnClapIsAudibleChanged.
  void SetClapIsAudible(bool aValue);

  tScreenSizeAdaption ScreenSizeAdaption() const { return fScreenSizeAdaption; }
  void SetScreenSizeAdaption(tScreenSizeAdaption aValue);
  bool ReduceSize() const { return fReduceSize; }
  void SetReduceSize(bool aValue);
  int SafeBottomMargin() const { return fSafeBottomMargin; }
  void SetSafeBottomMargin(int aValue) { fSafeBottomMargin = aValue; }

  // ---- the pictures (copied) ----
  const QImage& ImageClapDown() const { return fImageClapDown; }
  void SetImageClapDown(const QImage& aValue) { fImageClapDown = aValue.copy(); }
  const QImage& ImageClapUp() const { return fImageClapUp; }
  void SetImageClapUp(const QImage& aValue) { fImageClapUp = aValue.copy(); }
  const QImage& ImageClapIsAudible() const { return fImageClapIsAudible; }
  void SetImageClapIsAudible(const QImage& aValue);

  // ---- callbacks ----
  const tTabAction& OnTabAction() const { return fTabAction; }
  void SetOnTabAction(tTabAction aValue) { fTabAction = std::move(aValue); }
  const tClapNotifyEvent& OnClapDown() const { return fOnClapDown; }
  void SetOnClapDown(tClapNotifyEvent aValue) { fOnClapDown = std::move(aValue); }
  const tClapNotifyEvent& OnClapUp() const { return fOnClapUp; }
  void SetOnClapUp(tClapNotifyEvent aValue) { fOnClapUp = std::move(aValue); }
  const tBooleanNotifyEvent& OnClapIsAudibleChanged() const { return fOnClapIsAudibleChanged; }
  void SetOnClapIsAudibleChanged(tBooleanNotifyEvent aValue) { fOnClapIsAudibleChanged = std::move(aValue); }

  // The audible toggle, a child of the pad.
  tCtrlSkinBtnBase* ButtonClapIsAudible() const { return fButtonClapIsAudible; }
  // Where the picture was drawn at the last paint, in target units.
  const QRectF& LastPictureRect() const { return fLastPictureRect; }

  // Each releases its key when held: the flag is cleared and OnClapUp reports the keyboard.
  void SpaceKeyUp();
  void ArrowKeyUp();
  void CtrlKeyUp();

protected:
  void InternalPaint(QPainter& aCanvas) override;
  bool event(QEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void keyReleaseEvent(QKeyEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;

private:
  void UpdateHeight();

  tTabAction fTabAction;
  tClapNotifyEvent fOnClapDown;
  tClapNotifyEvent fOnClapUp;
  tBooleanNotifyEvent fOnClapIsAudibleChanged;
  bool fClapIsDown = false;
  bool fClapIsAudible = false;
  QImage fImageClapDown;
  QImage fImageClapUp;
  QImage fImageClapIsAudible;
  tCtrlSkinBtnBase* fButtonClapIsAudible = nullptr;
  // The toggle's distance from the right edge, kept on resize.
  int fButtonRightOffset = 0;
  bool fSpaceKeyIsDown = false;
  bool fArrowKeyIsDown = false;
  bool fCtrlKeyIsDown = false;
  tScreenSizeAdaption fScreenSizeAdaption = tScreenSizeAdaption::ssaNormal;
  bool fReduceSize = false;
  int fSafeBottomMargin = 0;
  QRectF fLastPictureRect;
};
