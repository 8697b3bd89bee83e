#pragma once
// The class chain of every answer instrument.
//
// tCtrlBackground paints a shared background picture (or opaque black); tCtrlFramed adds a
// shared frame picture cut into side pieces around a client rectangle; tInstBase is what every
// instrument shares: its manager and the manager's score, the hover tone with its enter and
// leave events, size limits and small-screen adaption. tInstLimited (the button instruments, the
// piano and the guitar) turns mouse buttons into press, play and stop events; tInstOffscreenBase
// (the staff and the text instruments) renders into a bitmap at the screen's pixel density and
// paints a part of it. tCtrlImage shows a picture at half size.
//
// Instruments post their events to their manager (the poster owns the payload) and receive the
// manager's broadcasts through ProcessManagerEvent. Everything runs on the main thread; no
// exception crosses a Qt event handler (they are reported with OSShowException).
//
// Geometry: setGeometry is not virtual, so SetBounds is what the screen calls; it runs Resized
// itself for a hidden control (which gets its resize event only when shown).

#include "controls/uCtrlBase.h"
#include "controls/uTabAction.h"
#include "foundation/uEnum.h"
#include "foundation/uOSCommon_Text.h"
#include "input/uInstGlobals.h"
#include "input/uInstImages.h"
#include "input/uMngrEvents.h"
#include "input/uMngrGlobals.h"
#include "score/uVoiceLists.h"

#include <QImage>
#include <QMarginsF>
#include <QMetaObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QPainter;
class tKey;

class tVoiceBase;
class tVoiceListChordProg;
class tVoiceListEdit;
class tVoiceListQuestion;
class tVoiceListStaff;

enum class tInstrumentType : uint8_t {
  instNotSet,
  instStaff,
  instPiano,
  instGuitar,
  instSolfege,
  instToneNames,
  instToneLadder,
  instMultipleChoice,
  instChordQuality,
  instMidiInput,
  instAudioInput
};
KV_ENUM_LAST(tInstrumentType, instAudioInput)

// ---------------------------------------------------------------------------------------------
// Background and frame

class tCtrlBackground : public QWidget
{
public:
  explicit tCtrlBackground(QWidget* aOwner = nullptr);
  ~tCtrlBackground() override;

  // The shared background picture (not owned); a change repaints. Cleared when it is destroyed.
  tImagesBackground* Background() const { return fBackground.data(); }
  void SetBackground(tImagesBackground* aValue);
  bool MouseEntered() const { return fMouseEntered; }
  // Fired after the background paint of an unframed control.
  tNotifyEvent OnPaint;
  tNotifyEvent OnMouseEnter;
  tNotifyEvent OnMouseLeave;
  tCtrlMouseEvent OnMouseDown;
  tCtrlMouseEvent OnMouseUp;

  // Repaints the whole control.
  void InvalidateAll();
  // Places the control (logical units, rounded to whole pixels) and lays it out.
  virtual void SetBounds(double aLeft, double aTop, double aWidth, double aHeight);
  // Paints the control onto aCanvas as paintEvent does (exceptions propagate).
  void PaintTo(QPainter& aCanvas);

  // Called after every resize; empty here.
  virtual void Resized() {}

protected:
  // The background paint: the picture over the local rectangle, or opaque black; then OnPaint.
  void PaintBackground(QPainter& aCanvas);
  virtual void DoPaint(QPainter& aCanvas);
  // The class and method that paint, resize and mouse handlers report a failure as.
  virtual QString HandlerLocation(const char* aMethod) const;
  // Runs aAction; an exception is reported at HandlerLocation(aMethod) and swallowed.
  void Guarded(const char* aMethod, const std::function<void()>& aAction) const;

  void paintEvent(QPaintEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  void enterEvent(QEnterEvent* aEvent) override;
  void leaveEvent(QEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();
  virtual void DoMouseDown(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint);
  virtual void DoMouseUp(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint);

private:
  QPointer<tImagesBackground> fBackground;
  QMetaObject::Connection fBackgroundGone;
  bool fMouseEntered = false;
};

class tCtrlFramed : public tCtrlBackground
{
public:
  explicit tCtrlFramed(QWidget* aOwner = nullptr);
  ~tCtrlFramed() override;

  tImagesFrame* Frames() const { return fFrames.data(); }
  // Stores the interior background only (no repaint).
  tImagesBackground* BackgroundInterior() const { return fBackgroundInterior.data(); }
  void SetBackgroundInterior(tImagesBackground* aValue) { fBackgroundInterior = aValue; }
  // Recut on every resize.
  const tFrameRects& FrameRects() const { return fFrameRects; }

  // ---- virtual operations, in slot order ----
  // A different frame is stored and FramesChanged(0) follows.
  virtual void SetFrames(tImagesFrame* aValue);
  // Kinds 0 and 1 recut the frame and repaint; others do nothing.
  virtual void FramesChanged(int aKind);
  // The interior background into the client rectangle; instruments draw their content here.
  virtual void PaintClient(QPainter& aCanvas, const QRectF& aClientRect);

  void Resized() override;

protected:
  // True with a frame whose picture is not empty.
  bool HasFrameImage() const;
  void DoPaint(QPainter& aCanvas) override;
  // Clears the frame reference when the frame set is destroyed; instruments add to it.
  virtual void FramesDestroyed();

private:
  QPointer<tImagesFrame> fFrames;
  QPointer<tImagesBackground> fBackgroundInterior;
  QMetaObject::Connection fFramesGone;
  tFrameRects fFrameRects;
};

// ---------------------------------------------------------------------------------------------
// Instrument base

class tInstBase : public tCtrlFramed
{
public:
  // The type must be set; instNotSet fails the assertion of a missing type.
  explicit tInstBase(tInstrumentType aInstrumentType, QWidget* aParent = nullptr);
  ~tInstBase() override;

  tInstrumentType InstrumentType() const { return fInstrumentType; }

  // Called by whoever configures the instrument once its properties are set: lays it out once.
  virtual void Loaded();

  tImagesTone* ToneImages() const { return fToneImages.data(); }
  tMngrBaseGlobal* InstrumentManager() const { return fInstrumentManager.data(); }
  // The drag-tone manager's hover tone (shared by every instrument of that manager); nullptr
  // with any other manager or none.
  tNote* HoverTone() const;
  // The tone under the mouse on this instrument; nullptr when none.
  tNote* InstrumentsHoverTone() const { return fInstrumentsHoverTone.get(); }

  tScreenSizeAdaption ScreenSizeAdaption() const { return fScreenSizeAdaption; }
  int SafeSideMargin() const { return fSafeSideMargin; }
  int SafeBottomMargin() const { return fSafeBottomMargin; }
  const QString& Caption() const { return fCaption; }
  void SetCaption(const QString& aValue) { fCaption = aValue; }
  // Margins inside the control that the layouts keep free (logical units).
  const QMarginsF& Margins() const { return fMargins; }
  void SetMargins(const QMarginsF& aValue) { fMargins = aValue; }
  int64_t InstTag() const { return fTag; }
  void SetInstTag(int64_t aValue) { fTag = aValue; }

  double MinimumHeight() const { return GetMinimumHeight(); }
  double MaximumHeight() const { return GetMaximumHeight(); }
  double MinimumWidth() const { return GetMinimumWidth(); }
  double MaximumWidth() const { return GetMaximumWidth(); }

  // ---- virtual operations, in slot order ----
  virtual double GetMaximumHeight() const { return 10000; }
  virtual double GetMaximumWidth() const { return 10000; }
  virtual double GetMinimumHeight() const { return 0; }
  virtual double GetMinimumWidth() const { return 0; }
  virtual void SetScreenSizeAdaption(tScreenSizeAdaption aValue) { fScreenSizeAdaption = aValue; }
  virtual void SetSafeSideMargin(int aValue) { fSafeSideMargin = aValue; }
  virtual void SetSafeBottomMargin(int aValue) { fSafeBottomMargin = aValue; }
  // Unregisters from the old manager and registers with the new one; an unchanged manager does
  // nothing, any change repaints. A destroyed manager is cleared as if set to none, followed by
  // ProcessManagerEvent(nullptr, ieCompleteRefresh).
  virtual void SetInstrumentManager(tMngrBaseGlobal* aValue);
  // Posts to the manager (nothing without one); the payload stays the poster's.
  virtual void PostInstEvent(tInstEvent aEvent, tInstData aData);
  virtual void SetToneImages(tImagesTone* aValue);
  virtual int GetLowestTone() const = 0;
  virtual int GetHighestTone() const = 0;
  // The tone of the hover tone; -1 without one.
  virtual int GetHoverMidiTone() const;
  // A broadcast of the manager; the base repaints on ieCompleteRefresh from its own manager.
  virtual void ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData);
  // aRequestedHeight raised to the minimum, then lowered to the maximum height.
  virtual double GetPreferredHeight(double aRequestedHeight) const;

  // With a frame: the height raised to the minimum height or lowered to the frame's maximum, the
  // width raised to the frame's minimum. Without one nothing is clamped.
  void SetBounds(double aLeft, double aTop, double aWidth, double aHeight) override;

  // The single place where tone enter and leave are decided (-1: the mouse left).
  void SetHoverMidiTone(int aTone);
  bool IsSmallSize() const { return fScreenSizeAdaption != tScreenSizeAdaption::ssaNormal; }

  // The type name ("NotSet", "Staff", "Piano", ..., "AudioInput"); "nil" for no instrument.
  static QString GetDebugInfo(const tInstBase* aInst);
  QString InstrumentTypeStr() const { return GetDebugInfo(this); }

  // The manager's score and its kinds; nullptr without.
  tVoiceListStaff* GetVoices() const;
  tVoiceListQuestion* GetVoiceListQuestion() const;
  tVoiceListEdit* GetVoiceListEdit() const;
  tVoiceListChordProg* GetVoiceListChordProg() const;
  // The score's key; nullptr without score.
  tKey* GetKey() const;
  // The key's name of the tone without accidental symbols; empty without a key.
  QString GetToneName(int aMidiTone, const tAccidental* aAccidental) const;
  // The same name as the user reads it, with the signs ("la♭", "F♯"): for drawing only.
  QString GetToneNameForDisplay(int aMidiTone, const tAccidental* aAccidental) const;
  // The drag-tone manager's drag state; dsOff with another manager or none.
  tDragState GetDragState() const;
  // The grey heading: font size 8, colour 0xFFAAAAAA, from (aX, aY) in a 200 x 14 box.
  void PrepareCaptionFont(QPainter& aCanvas) const;
  void DrawCaption(QPainter& aCanvas, double aX, double aY) const;

protected:
  void DoMouseLeave() override;
  QString HandlerLocation(const char* aMethod) const override;
  void FramesDestroyed() override;

private:
  void ManagerDestroyed();

  tInstrumentType fInstrumentType;
  QPointer<tMngrBaseGlobal> fInstrumentManager;
  QMetaObject::Connection fManagerGone;
  tNote* fManagersDragTone = nullptr;  // the drag-tone manager's, not owned
  std::unique_ptr<tNote> fInstrumentsHoverTone;
  QPointer<tImagesTone> fToneImages;
  tScreenSizeAdaption fScreenSizeAdaption = tScreenSizeAdaption::ssaNormal;
  int fSafeSideMargin = 0;
  int fSafeBottomMargin = 0;
  QString fCaption;
  QMarginsF fMargins;
  int64_t fTag = 0;
};

// The piano, guitar and button instruments: limited to a tone range, they never receive
// percussive notes.
class tInstLimited : public tInstBase
{
public:
  using tInstBase::tInstBase;

  // Asked to move the focus to the next or previous screen element when Tab leaves.
  tTabAction OnTabAction;

  // A hook for repainting the place of the previous tone; empty here.
  virtual void InvalidatePrevTone() {}

  // The inherited handling; ieToneEnter remembers its tone (after InvalidatePrevTone).
  void ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData) override;

  // Left: ieMouseDown with the hover tone; right with a hover tone: ieTonePlay after OnMouseDown.
  void LimitedMouseDown(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint);
  // OnMouseUp; then left: ieMouseUp, right: ieToneStop, both with the hover tone (or none).
  void LimitedMouseUp(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint);

  // The score's limited voice; nullptr without score.
  tVoiceBase* GetLimitedVoice() const;
  // Limits and sub range widened by the answer voice's range, then both as stored; unset ones
  // are (-1, -1).
  std::array<tPitchRangeFileV6, 4> GetToneRanges() const;
  int PrevTone() const { return fPrevTone; }

protected:
  void DoMouseDown(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint) override;
  void DoMouseUp(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint) override;

  int fPrevTone = -1;
};

// The instruments that render into a bitmap of the client size at the screen's pixel density.
class tInstOffscreenBase : public tInstBase
{
public:
  explicit tInstOffscreenBase(tInstrumentType aInstrumentType, QWidget* aParent = nullptr);
  ~tInstOffscreenBase() override;

  // Renders the instrument into the bitmap; empty here.
  virtual void PaintToOffscreenBmp(const QRectF& aClientRect);
  // Paints what the bitmap would show straight onto aCanvas (logical units, the client
  // rectangle), so that a recording paint device sees each text and shape on its own. False: this
  // instrument cannot, and its bitmap is copied as usual. Used only while PaintStraight() is on.
  virtual bool PaintClientStraight(QPainter& aCanvas, const QRectF& aClientRect);
  // Process-wide, main thread: while on, every instrument that can paints straight (the screen
  // check's recording switches it on around one render of a window).
  static void SetPaintStraight(bool aOn);
  static bool PaintStraight();

  void Resized() override;
  // Renders (unless the score is inside an update) and copies the viewport into the client.
  void PaintClient(QPainter& aCanvas, const QRectF& aClientRect) override;

  // Screen (logical) coordinates to bitmap pixels.
  int ScreenToBitmapX(double aX) const;
  int ScreenToBitmapY(double aY) const;

  const QImage& OffscreenBitmap() const { return fOffscreenBitmap; }
  // The part of the bitmap shown (bitmap pixels; left, top, right, bottom).
  double ViewportLeft() const { return fViewportLeft; }
  double ViewportTop() const { return fViewportTop; }
  double ViewportRight() const { return fViewportRight; }
  double ViewportBottom() const { return fViewportBottom; }

protected:
  QImage fOffscreenBitmap;
  double fViewportLeft = 0;
  double fViewportTop = 0;
  double fViewportRight = -1;
  double fViewportBottom = 0;
  bool fCanVScroll = false;
  bool fCanHScroll = false;
};

// A picture shown at half size (or smaller), centred.
class tCtrlImage : public QWidget
{
public:
  explicit tCtrlImage(QWidget* aOwner = nullptr);

  const QImage& Image() const { return fImage; }
  // Copies the picture.
  void SetImage(const QImage& aValue);
  bool FluidResize() const { return fFluidResize; }
  void SetFluidResize(bool aValue);
  const QMarginsF& Margins() const { return fMargins; }
  void SetMargins(const QMarginsF& aValue);

  // Where the picture goes in the control (logical units); empty without a picture.
  QRectF ImageRect() const;

protected:
  void paintEvent(QPaintEvent* aEvent) override;

private:
  QImage fImage;
  bool fFluidResize = true;
  QMarginsF fMargins;
};
