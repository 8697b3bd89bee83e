#pragma once
// The bases of every drawn control: tCtrlDoubleBuffer (one painting entry point, InternalPaint,
// drawing straight onto the widget or into a back buffer at the screen's pixel density) and
// tCtrlBase (the four-state look driven by mouse, focus and enabled changes). Also the
// process-wide screen metrics that forms and controls read for their sizes.

#include "controls/uCtrlPaint.h"
#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"

#include <QImage>
#include <QMarginsF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;

// The look states, in the order that indexes every per-state array of the kit.
enum class tSkinState : uint8_t { bsNormal, bsDown, bsDisabled, bsHover };
KV_ENUM_LAST(tSkinState, bsHover)

using tSkinStateColorArray = tEnumArray<tSkinState, tAlphaColor>;

using tStateChangeEvent = std::function<void(tSender aSender, tSkinState aNewState)>;

// A mouse button going down or up on a control: the button (the right one too), the modifier
// keys and the point in the control's logical units. The sender is the control that fires it.
using tCtrlMouseEvent =
    std::function<void(tSender aSender, Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint)>;

// A control with one painting entry point. Without double buffering InternalPaint draws onto the
// widget in logical units; with it, into a premultiplied image of Round(width x screen scale) by
// Round(height x screen scale) pixels that a plain repaint only copies, redrawn after FullRepaint
// or a resize.
class tCtrlDoubleBuffer : public QWidget
{
  Q_OBJECT
public:
  explicit tCtrlDoubleBuffer(QWidget* aOwner = nullptr);
  ~tCtrlDoubleBuffer() override;

  // Switching on creates and sizes the back buffer; an unchanged value does nothing.
  void SetDoubleBufferEnabled(bool aEnabled);
  bool DoubleBufferEnabled() const { return fDoubleBufferEnabled; }
  // Marks the content for redrawing and invalidates the whole control.
  void FullRepaint();

  // The back buffer (nullptr while double buffering is off), the rectangle InternalPaint fills and
  // the factor from logical units to target units.
  const QImage* BufferBitmap() const { return fBufferBitmap.get(); }
  const QRectF& TargetRect() const { return fTargetRect; }
  double TargetScale() const { return fTargetScale; }
  // Runs a paint now: redraws the back buffer when due and copies it, or paints unbuffered, onto
  // aCanvas. paintEvent calls it with a painter on the widget.
  void Paint(QPainter& aCanvas);

  // What the toolkit's controls carry: an integer tag, a click event or an action that a click
  // executes, and whether the focus rectangle is suppressed (after a mouse press).
  int Tag() const { return fTag; }
  void SetTag(int aValue) { fTag = aValue; }
  std::function<void()> OnClick;
  // Fired on every press and release of a mouse button, before a click.
  tCtrlMouseEvent OnMouseDown;
  tCtrlMouseEvent OnMouseUp;
  QAction* Action() const { return fAction; }
  virtual void SetAction(QAction* aAction);
  bool DisableFocusEffect() const { return fDisableFocusEffect; }
  // A change while the control has the focus redraws it (the focus effect comes or goes).
  void SetDisableFocusEffect(bool aValue);
  // Runs OnClick when assigned, else the action (which does nothing while disabled).
  virtual void Click();

protected:
  virtual void InternalPaint(QPainter& aCanvas);
  void paintEvent(QPaintEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  // A buffered control draws its focus effect into the buffer: gaining or losing the focus redraws
  // it, or the buffer would keep the look of before.
  void focusInEvent(QFocusEvent* aEvent) override;
  void focusOutEvent(QFocusEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  // Fire OnMouseDown and OnMouseUp.
  void DoMouseDown(const QMouseEvent* aEvent);
  void DoMouseUp(const QMouseEvent* aEvent);
  // Called whenever the action changes; the base does nothing.
  virtual void ActionChange() {}

  bool fDoubleBufferEnabled = false;
  std::unique_ptr<QImage> fBufferBitmap;
  bool fNeedsRender = false;
  QRectF fTargetRect;
  double fTargetScale = 1;

private:
  void SetSize();

  // The size SetSize last worked for: a hidden widget gets its resize events only when shown, so
  // painting catches up first.
  QSize fSizedFor{-1, -1};
  int fTag = 0;
  QPointer<QAction> fAction;
  bool fDisableFocusEffect = false;
};

// A control with the four-state look. A state change repaints and raises OnStateChange.
class tCtrlBase : public tCtrlDoubleBuffer
{
  Q_OBJECT
public:
  explicit tCtrlBase(QWidget* aOwner = nullptr);

  tSkinState CurrentState() const { return fCurrentState; }
  const tStateChangeEvent& OnStateChange() const { return fOnStateChange; }
  void SetOnStateChange(tStateChangeEvent aEvent) { fOnStateChange = std::move(aEvent); }
  bool MouseIsDown() const { return fMouseIsDown; }

protected:
  // Stores a different state and calls DoStateChanged; an equal state does nothing.
  void SetCurrentState(tSkinState aState);
  virtual void DoStateChanged();

  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void leaveEvent(QEvent* aEvent) override;
  void focusOutEvent(QFocusEvent* aEvent) override;
  void changeEvent(QEvent* aEvent) override;

  tSkinState fCurrentState = tSkinState::bsNormal;
  tStateChangeEvent fOnStateChange;
  bool fMouseIsDown = false;

private:
  // A left press on this control whose release inside it is a click.
  bool fClickPressed = false;
};

// The screen's scale, work area and sizes; one global instance, ScreenMetrics, filled once by
// InitScreenMetrics after the application object exists and before any control is created.
struct tScreenMetrics
{
  double ScreenScale = 1.0;
  double InvScreenScale = 1.0;
  // The work area in logical units, each coordinate rounded to a whole number.
  QRectF WorkArea;
  QSizeF ScreenSize;
  // A second copy of the screen size: the width and height available to pop-up frames.
  QSizeF ClientSize;
  // The unsafe margins (left, top, right, bottom) of a device with notches; always 0 here.
  QMarginsF SafeAreaInsets;

  // Round(the larger of the left and right safe-area insets).
  int GetSafeSideMargin() const;
  // The desktop (all screens) in logical units.
  void GetDesktopSize(int& aWidth, int& aHeight) const;
  QRectF ToLogicalRect(const QRectF& aRect) const;
  // Calls aEvent(nullptr) once, at once: safe areas never change later here.
  void CallSafeAreaChanged(const std::function<void(tSender)>& aEvent) const;
};

extern tScreenMetrics ScreenMetrics;

// Fills ScreenMetrics from the primary screen (scale 1 without one), hands the scale to the
// score's ScreenScale() and the work area to the foundation's ScreenWorkArea().
void InitScreenMetrics();
// Test seam: the metrics as a screen of the given scale and logical size would give them.
void SetScreenMetricsForTest(double aScale, const QSizeF& aLogicalScreenSize);
