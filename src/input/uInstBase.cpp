/*
 * A chain of widget classes for the instrument controls, each adding one layer. tCtrlBackground
 * paints a shared background image, or opaque black without one. It also routes Qt's paint,
 * resize, enter, leave and mouse events through Guarded into virtual Do* hooks, which call the
 * optional On* callbacks. tCtrlFramed computes frame rectangles in Resized and paints the frame
 * images with the client inside them. tInstBase binds the control to an instrument manager,
 * posting hover-tone events to it and reaching voices and key through it. tInstOffscreenBase
 * renders into a bitmap sized to the client area times the screen scale and copies a viewport of
 * it to the screen; tCtrlImage stands apart and draws one centred image.
 */
#include "input/uInstBase.h"

#include "controls/uCtrlPaint.h"
#include "foundation/uOSDialogs.h"
#include "input/uMngr.h"
#include "score/uVoiceEditable.h"
#include "theory/uKey.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// ---- what the control chain uses of the artwork sets ----

QRect ToQRect(const tRect& aRect)
{
  // tRect is converted through Left/Top and Width/Height, not through its right and bottom edges.
  return QRect(aRect.Left, aRect.Top, aRect.Width(), aRect.Height());
}

// The four side bands from corner to corner, in painting order: top, left, bottom, right.
std::array<tRect, 4> SideBands(const tFrameRects& aRects)
{
  // Each band is the union part of its side, so together the four cover the whole frame.
  return {aRects.frTop[tFrameHorzParts::fhUnion], aRects.frLeft[tFrameVertParts::fvUnion],
          aRects.frBottom[tFrameHorzParts::fhUnion], aRects.frRight[tFrameVertParts::fvUnion]};
}

// Frame rects in which the whole local rect is client, used when there are no frame images.
tFrameRects ClientOnly(const QRect& aLocalRect)
{
  tFrameRects rects;
  rects.ResetToClient(QRectF(aLocalRect));
  return rects;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tCtrlBackground

tCtrlBackground::tCtrlBackground(QWidget* aOwner) : QWidget(aOwner)
{
  // These controls never take keyboard focus.
  setFocusPolicy(Qt::NoFocus);
}

tCtrlBackground::~tCtrlBackground()
{
  // Disconnecting here stops the destroyed handler from running on a control that is itself being
  // destroyed.
  disconnect(fBackgroundGone);
}

void tCtrlBackground::SetBackground(tImagesBackground* aValue)
{
  // Setting the same background again changes nothing and does not repaint.
  if (fBackground.data() == aValue)
    return;
  disconnect(fBackgroundGone);
  fBackground = aValue;
  if (aValue)
    fBackgroundGone = QObject::connect(aValue, &QObject::destroyed, this, [this] {
      fBackground = nullptr;
      InvalidateAll();
    });
  InvalidateAll();
}

void tCtrlBackground::InvalidateAll()
{
  update();
}

void tCtrlBackground::SetBounds(double aLeft, double aTop, double aWidth, double aHeight)
{
  // Coordinates are rounded to whole pixels, and negative sizes become 0.
  const QRect bounds(RoundInt(aLeft), RoundInt(aTop), std::max(0, RoundInt(aWidth)), std::max(0, RoundInt(aHeight)));
  const bool resized = bounds.size() != size();
  setGeometry(bounds);
  // A visible control gets its resize event at once; a hidden one only when it is shown.
  if (resized && !isVisible())
    Guarded("Resize", [this] { Resized(); });
}

void tCtrlBackground::PaintTo(QPainter& aCanvas)
{
  DoPaint(aCanvas);
}

void tCtrlBackground::PaintBackground(QPainter& aCanvas)
{
  // Without a background the control is filled with opaque black; OnPaint then draws over either
  // one.
  if (fBackground)
    fBackground->Draw(&aCanvas, this);
  else
    aCanvas.fillRect(QRectF(rect()), ToQColor(0xFF000000));
  if (OnPaint)
    OnPaint(this);
}

void tCtrlBackground::DoPaint(QPainter& aCanvas)
{
  PaintBackground(aCanvas);
}

QString tCtrlBackground::HandlerLocation(const char* aMethod) const
{
  return QStringLiteral("tCtrlBackground.") + QLatin1String(aMethod);
}

// Runs a handler so that no exception escapes into Qt's event loop; any exception is shown with
// the location from the virtual HandlerLocation.
void tCtrlBackground::Guarded(const char* aMethod, const std::function<void()>& aAction) const
{
  try {
    aAction();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, HandlerLocation(aMethod), e);
  } catch (...) {
    OSShowException(tOSMessageType::omtException, HandlerLocation(aMethod), std::runtime_error("unknown exception"));
  }
}

void tCtrlBackground::paintEvent(QPaintEvent* /*aEvent*/)
{
  QPainter canvas(this);
  Guarded("Paint", [&] { DoPaint(canvas); });
}

void tCtrlBackground::resizeEvent(QResizeEvent* aEvent)
{
  QWidget::resizeEvent(aEvent);
  Guarded("Resize", [this] { Resized(); });
}

void tCtrlBackground::enterEvent(QEnterEvent* aEvent)
{
  QWidget::enterEvent(aEvent);
  Guarded("MouseEnter", [this] { DoMouseEnter(); });
}

void tCtrlBackground::leaveEvent(QEvent* aEvent)
{
  QWidget::leaveEvent(aEvent);
  Guarded("MouseLeave", [this] { DoMouseLeave(); });
}

void tCtrlBackground::mousePressEvent(QMouseEvent* aEvent)
{
  // Accepted before the handler runs, so the press does not travel on to the parent widget.
  aEvent->accept();
  Guarded("MouseDown", [&] { DoMouseDown(aEvent->button(), aEvent->modifiers(), aEvent->position()); });
}

void tCtrlBackground::mouseReleaseEvent(QMouseEvent* aEvent)
{
  aEvent->accept();
  Guarded("MouseUp", [&] { DoMouseUp(aEvent->button(), aEvent->modifiers(), aEvent->position()); });
}

void tCtrlBackground::DoMouseEnter()
{
  fMouseEntered = true;
  if (OnMouseEnter)
    OnMouseEnter(this);
}

void tCtrlBackground::DoMouseLeave()
{
  fMouseEntered = false;
  if (OnMouseLeave)
    OnMouseLeave(this);
}

void tCtrlBackground::DoMouseDown(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint)
{
  if (OnMouseDown)
    OnMouseDown(this, aButton, aShift, aPoint);
}

void tCtrlBackground::DoMouseUp(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint)
{
  if (OnMouseUp)
    OnMouseUp(this, aButton, aShift, aPoint);
}

// ---------------------------------------------------------------------------------------------
// tCtrlFramed

tCtrlFramed::tCtrlFramed(QWidget* aOwner) : tCtrlBackground(aOwner), fFrameRects(ClientOnly(QRect())) {}

tCtrlFramed::~tCtrlFramed()
{
  disconnect(fFramesGone);
}

// Installing frames recomputes the rects and repaints through FramesChanged(0); setting the same
// pointer again does nothing.
void tCtrlFramed::SetFrames(tImagesFrame* aValue)
{
  if (fFrames.data() == aValue)
    return;
  disconnect(fFramesGone);
  fFrames = aValue;
  if (aValue)
    fFramesGone = QObject::connect(aValue, &QObject::destroyed, this,
                                   [this] { Guarded("FreeNotification", [this] { FramesDestroyed(); }); });
  FramesChanged(0);
}

void tCtrlFramed::FramesDestroyed()
{
  fFrames = nullptr;
  InvalidateAll();
}

void tCtrlFramed::FramesChanged(int aKind)
{
  // Only kinds 0 and 1 affect layout; any other kind is ignored.
  if (aKind != 0 && aKind != 1)
    return;
  Resized();
  InvalidateAll();
}

void tCtrlFramed::PaintClient(QPainter& aCanvas, const QRectF& aClientRect)
{
  // The interior image is stretched over the client rect aligned to whole pixels.
  if (fBackgroundInterior)
    fBackgroundInterior->Draw(&aCanvas, QRectF(), QRectF(aClientRect.toAlignedRect()));
}

bool tCtrlFramed::HasFrameImage() const
{
  // A null or zero-width frame image counts as no frame, and the control paints as a plain
  // background.
  return fFrames && !fFrames->FrameImage().isNull() && fFrames->FrameImage().width() > 0;
}

void tCtrlFramed::Resized()
{
  // The frame images decide the client rect; without them the client is the whole control.
  if (HasFrameImage())
    fFrameRects = fFrames->FindClientRect(QRectF(rect()));
  else
    fFrameRects = ClientOnly(rect());
}

// With frames the order is: parent background under the side bands, then the frame images, then
// the client. Without frames, background and client cover the whole rect.
void tCtrlFramed::DoPaint(QPainter& aCanvas)
{
  if (!HasFrameImage()) {
    PaintBackground(aCanvas);
    PaintClient(aCanvas, QRectF(rect()));
    return;
  }
  if (Background()) {
    // The parent's picture continues under the frame's transparent corners.
    const QPoint position = pos();
    for (const tRect& band : SideBands(fFrameRects)) {
      const QRectF destination(ToQRect(band));
      // The source rect is shifted by the control's position because the background is in the
      // parent's coordinates and the destination in the control's.
      Background()->Draw(&aCanvas, destination.translated(position), destination);
    }
  }
  fFrames->Draw(&aCanvas, fFrameRects);
  PaintClient(aCanvas, QRectF(ToQRect(fFrameRects.frClient)));
}

// ---------------------------------------------------------------------------------------------
// tInstBase

tInstBase::tInstBase(tInstrumentType aInstrumentType, QWidget* aParent)
    : tCtrlFramed(aParent), fInstrumentType(aInstrumentType)
{
  kvAssert(aInstrumentType != tInstrumentType::instNotSet,
           QStringLiteral("tInstBase.Create: fInstrumentType must be set before calling inherited create"));
  // Mouse tracking delivers move events without a pressed button, which hovering needs.
  setMouseTracking(true);
}

tInstBase::~tInstBase()
{
  disconnect(fManagerGone);
}

// Runs Resized once after loading, inside Guarded.
void tInstBase::Loaded()
{
  Guarded("Loaded", [this] { Resized(); });
}

tNote* tInstBase::HoverTone() const
{
  // The manager's drag tone is reported only while the manager still exists.
  return fInstrumentManager ? fManagersDragTone : nullptr;
}

// Moves the control from the old manager to the new one. It unregisters from the old one, takes
// the hover tone when the new manager is a drag-tone manager, registers, and watches the manager
// for destruction.
void tInstBase::SetInstrumentManager(tMngrBaseGlobal* aValue)
{
  if (fInstrumentManager.data() == aValue)
    return;
  disconnect(fManagerGone);
  if (fInstrumentManager)
    fInstrumentManager->UnRegisterInstrument(this);
  fInstrumentManager = aValue;
  // Cleared before the cast, so a manager that is not a drag-tone manager leaves no stale tone.
  fManagersDragTone = nullptr;
  if (aValue) {
    if (auto* dragTone = dynamic_cast<tMngrDragTone*>(aValue))
      fManagersDragTone = dragTone->HoverTone();
    aValue->RegisterInstrument(this);
    fManagerGone = QObject::connect(aValue, &QObject::destroyed, this,
                                    [this] { Guarded("FreeNotification", [this] { ManagerDestroyed(); }); });
  }
  InvalidateAll();
}

void tInstBase::ManagerDestroyed()
{
  fInstrumentManager = nullptr;
  fManagersDragTone = nullptr;
  // The null sender keeps the base handler's refresh branch from firing, so the repaint comes from
  // InvalidateAll below; overrides still get the refresh event.
  ProcessManagerEvent(nullptr, tInstEvent::ieCompleteRefresh, {});
  InvalidateAll();
}

void tInstBase::FramesDestroyed()
{
  tCtrlFramed::FramesDestroyed();
}

void tInstBase::PostInstEvent(tInstEvent aEvent, tInstData aData)
{
  if (fInstrumentManager)
    fInstrumentManager->PostInstEvent(this, aEvent, aData);
}

void tInstBase::SetToneImages(tImagesTone* aValue)
{
  // Only stores the pointer; no repaint is requested.
  if (fToneImages.data() != aValue)
    fToneImages = aValue;
}

int tInstBase::GetHoverMidiTone() const
{
  return fInstrumentsHoverTone ? fInstrumentsHoverTone->Tone() : -1;
}

void tInstBase::ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData /*aData*/)
{
  // Only a complete refresh from the current manager triggers a repaint.
  if (aEvent == tInstEvent::ieCompleteRefresh && aSender != nullptr && aSender == fInstrumentManager.data())
    InvalidateAll();
}

double tInstBase::GetPreferredHeight(double aRequestedHeight) const
{
  // Clamped to the minimum first and to the maximum last, so the maximum wins if the two cross.
  return std::min(std::max(aRequestedHeight, GetMinimumHeight()), GetMaximumHeight());
}

void tInstBase::SetBounds(double aLeft, double aTop, double aWidth, double aHeight)
{
  // With frames, the height is clamped to the control's minimum and the frames' maximum, and the
  // width to the frames' minimum. Without frames the bounds pass through unchanged.
  if (Frames()) {
    if (aHeight < GetMinimumHeight())
      aHeight = GetMinimumHeight();
    else if (aHeight > Frames()->HeightMax())
      aHeight = Frames()->HeightMax();
    aWidth = std::max(aWidth, double(Frames()->WidthMin()));
  }
  tCtrlFramed::SetBounds(aLeft, aTop, aWidth, aHeight);
}

// Changes the hovered tone and posts the enter/leave events in order. Example: a move from 60 to
// 62 posts ToneLeave for 60, then ToneEnter for the same note object retuned to 62.
void tInstBase::SetHoverMidiTone(int aTone)
{
  if (aTone == GetHoverMidiTone())
    return;
  using enum tInstEvent;
  if (aTone == -1) {
    // Moved out first, so GetHoverMidiTone already reports -1 while ToneLeave is posted; the note
    // stays alive until that event has been posted.
    std::unique_ptr<tNote> leaving = std::move(fInstrumentsHoverTone);
    PostInstEvent(ieToneLeave, leaving.get());
    leaving.reset();
    PostInstEvent(ieInstrumentLeave, {});
  } else if (!fInstrumentsHoverTone) {
    fInstrumentsHoverTone = std::make_unique<tNote>(aTone, int8_t(0), -1, tNoteEvaluation::neNotEvaluated);
    PostInstEvent(ieInstrumentEnter, fInstrumentsHoverTone.get());
    // Checked again in case the posted event led back here and cleared the hover tone.
    if (fInstrumentsHoverTone)
      PostInstEvent(ieToneEnter, fInstrumentsHoverTone.get());
  } else {
    PostInstEvent(ieToneLeave, fInstrumentsHoverTone.get());
    if (fInstrumentsHoverTone) {
      fInstrumentsHoverTone->SetTone(aTone);
      PostInstEvent(ieToneEnter, fInstrumentsHoverTone.get());
    }
  }
}

void tInstBase::DoMouseLeave()
{
  // The hover tone is cleared before the base hook runs, so leave events precede OnMouseLeave.
  if (fInstrumentsHoverTone)
    SetHoverMidiTone(-1);
  tCtrlFramed::DoMouseLeave();
}

QString tInstBase::HandlerLocation(const char* aMethod) const
{
  return QStringLiteral("tInst") + InstrumentTypeStr() + QLatin1Char('.') + QLatin1String(aMethod);
}

QString tInstBase::GetDebugInfo(const tInstBase* aInst)
{
  static const char* const cNames[] = {"NotSet",       "Staff",     "Piano",      "Guitar",
                                       "Solfege",      "ToneNames", "ToneLadder", "MultipleChoice",
                                       "ChordQuality", "MidiInput", "AudioInput"};
  // Keeps the name table in step with the enum, since indexing by Ord would otherwise read past
  // the table.
  static_assert(int(std::size(cNames)) == EnumCount<tInstrumentType>());
  if (aInst == nullptr)
    return QStringLiteral("nil");
  return QLatin1String(cNames[Ord(aInst->fInstrumentType)]);
}

tVoiceListStaff* tInstBase::GetVoices() const
{
  return fInstrumentManager ? fInstrumentManager->GetVoices() : nullptr;
}

tVoiceListQuestion* tInstBase::GetVoiceListQuestion() const
{
  // Null without a manager or when the voices are of another kind; the two getters below behave
  // the same.
  return dynamic_cast<tVoiceListQuestion*>(GetVoices());
}

tVoiceListEdit* tInstBase::GetVoiceListEdit() const
{
  return dynamic_cast<tVoiceListEdit*>(GetVoices());
}

tVoiceListChordProg* tInstBase::GetVoiceListChordProg() const
{
  return dynamic_cast<tVoiceListChordProg*>(GetVoices());
}

tKey* tInstBase::GetKey() const
{
  tVoiceListStaff* voices = GetVoices();
  return voices ? &voices->Key() : nullptr;
}

QString tInstBase::GetToneName(int aMidiTone, const tAccidental* aAccidental) const
{
  const tKey* key = GetKey();
  // Without voices, and so without a key, the name is empty.
  return key ? key->GetToneName(aMidiTone, aAccidental, false) : QString();
}

QString tInstBase::GetToneNameForDisplay(int aMidiTone, const tAccidental* aAccidental) const
{
  return TextWithToneNamesShown([&] { return GetToneName(aMidiTone, aAccidental); });
}

tDragState tInstBase::GetDragState() const
{
  if (auto* dragTone = dynamic_cast<tMngrDragTone*>(fInstrumentManager.data()))
    return dragTone->DragState();
  // Managers that are not drag-tone managers report dragging as off.
  return tDragState::dsOff;
}

void tInstBase::PrepareCaptionFont(QPainter& aCanvas) const
{
  aCanvas.setPen(ToQColor(0xFFAAAAAA));
  aCanvas.setBrush(ToQColor(0xFFAAAAAA));
  aCanvas.setFont(KitFont(8, false, aCanvas.device()));
}

void tInstBase::DrawCaption(QPainter& aCanvas, double aX, double aY) const
{
  if (fCaption.isEmpty())
    return;
  // save/restore keeps the caption's pen, brush and font from leaking into later painting.
  aCanvas.save();
  PrepareCaptionFont(aCanvas);
  aCanvas.setOpacity(1);
  QTextOption option(Qt::AlignLeft | Qt::AlignTop);
  option.setWrapMode(QTextOption::NoWrap);
  // A fixed 200 by 14 box with no wrapping; longer captions run past the box or are cut off.
  aCanvas.drawText(QRectF(aX, aY, 200, 14), fCaption, option);
  aCanvas.restore();
}

// ---------------------------------------------------------------------------------------------
// tInstLimited

void tInstLimited::ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData)
{
  // Each entered tone repaints the previously entered one and becomes the new previous tone; -1
  // means there is none yet.
  tInstBase::ProcessManagerEvent(aSender, aEvent, aData);
  if (aEvent != tInstEvent::ieToneEnter)
    return;
  tNote* note = DataNote(aData);
  kvAssert(note != nullptr, QStringLiteral("tInstLimited.ProcessManagerEvent: aData not tNote"));
  if (fPrevTone != -1)
    InvalidatePrevTone();
  fPrevTone = note->Tone();
}

void tInstLimited::LimitedMouseDown(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint)
{
  // A left press posts MouseDown before the OnMouseDown callback; a right press plays the hover
  // tone after it, and only when there is one.
  if (aButton == Qt::LeftButton)
    PostInstEvent(tInstEvent::ieMouseDown, InstrumentsHoverTone());
  tInstBase::DoMouseDown(aButton, aShift, aPoint);
  if (aButton == Qt::RightButton && InstrumentsHoverTone())
    PostInstEvent(tInstEvent::ieTonePlay, InstrumentsHoverTone());
}

void tInstLimited::LimitedMouseUp(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint)
{
  // On release the callback runs first, then a left release posts MouseUp and a right release
  // stops the tone.
  tInstBase::DoMouseUp(aButton, aShift, aPoint);
  if (aButton == Qt::LeftButton)
    PostInstEvent(tInstEvent::ieMouseUp, InstrumentsHoverTone());
  else if (aButton == Qt::RightButton)
    PostInstEvent(tInstEvent::ieToneStop, InstrumentsHoverTone());
}

void tInstLimited::DoMouseDown(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint)
{
  LimitedMouseDown(aButton, aShift, aPoint);
}

void tInstLimited::DoMouseUp(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint)
{
  LimitedMouseUp(aButton, aShift, aPoint);
}

tVoiceBase* tInstLimited::GetLimitedVoice() const
{
  tVoiceListStaff* voices = GetVoices();
  return voices ? voices->LimitedVoice() : nullptr;
}

// Slots 2 and 3 hold the question's limit and sub range. Slots 0 and 1 hold the same ranges
// widened to include the limited voice's highest and lowest tones, but only when the voice has a
// range set. Any slot not filled stays value-initialized, and all four do when there is no
// question.
std::array<tPitchRangeFileV6, 4> tInstLimited::GetToneRanges() const
{
  std::array<tPitchRangeFileV6, 4> ranges{};
  tVoiceListQuestion* question = GetVoiceListQuestion();
  if (question == nullptr)
    return ranges;
  ranges[2] = question->ToneRangeLimits();
  ranges[3] = question->ToneRangeSub();
  if (const tVoiceBase* voice = question->LimitedVoice()) {
    const tPitchRangeFileV6 voiceRange = voice->GetHighestAndLowestTone();
    if (voiceRange.IsSet()) {
      ranges[0] = ranges[2];
      ranges[0].ExtendWithRange(voiceRange);
      ranges[1] = ranges[3];
      ranges[1].ExtendWithRange(voiceRange);
    }
  }
  return ranges;
}

// ---------------------------------------------------------------------------------------------
// tInstOffscreenBase

tInstOffscreenBase::tInstOffscreenBase(tInstrumentType aInstrumentType, QWidget* aParent)
    : tInstBase(aInstrumentType, aParent), fOffscreenBitmap(200, 200, QImage::Format_ARGB32_Premultiplied)
{
  // Starts as a transparent 200 by 200 bitmap until Resized sizes it to the client.
  fOffscreenBitmap.fill(Qt::transparent);
}

tInstOffscreenBase::~tInstOffscreenBase() = default;

void tInstOffscreenBase::PaintToOffscreenBmp(const QRectF& /*aClientRect*/) {}

namespace {
// One flag shared by every offscreen instrument, set and read through the static pair below.
bool gPaintStraight = false;
}

bool tInstOffscreenBase::PaintClientStraight(QPainter& /*aCanvas*/, const QRectF& /*aClientRect*/)
{
  return false;
}

void tInstOffscreenBase::SetPaintStraight(bool aOn)
{
  gPaintStraight = aOn;
}

bool tInstOffscreenBase::PaintStraight()
{
  return gPaintStraight;
}

// Sizes the bitmap to the client area times ScreenScale on each axis that cannot scroll, resetting
// the viewport there to start at 0. A scrollable axis keeps its bitmap size and only moves the
// viewport's far edge. Example: a 300 by 100 client at scale 2 without scrolling gives a 600 by
// 200 bitmap and viewport 0..600 by 0..200.
void tInstOffscreenBase::Resized()
{
  tInstBase::Resized();
  const double scale = ScreenMetrics.ScreenScale;
  const QRect client = ToQRect(FrameRects().frClient);
  const double w = client.width() * scale;
  const double h = client.height() * scale;
  int bitmapWidth = fOffscreenBitmap.width();
  int bitmapHeight = fOffscreenBitmap.height();
  if (fCanHScroll) {
    fViewportRight = fViewportLeft + w;
  } else {
    bitmapWidth = RoundInt(w);
    fViewportLeft = 0;
    fViewportRight = w;
  }
  if (fCanVScroll) {
    fViewportBottom = fViewportTop + h;
  } else {
    bitmapHeight = RoundInt(h);
    fViewportTop = 0;
    fViewportBottom = h;
  }
  // At least one pixel each way, so a collapsed control still has a valid image.
  bitmapWidth = std::max(bitmapWidth, 1);
  bitmapHeight = std::max(bitmapHeight, 1);
  // Reallocated only when the size changes, and then cleared to transparent.
  if (fOffscreenBitmap.width() != bitmapWidth || fOffscreenBitmap.height() != bitmapHeight) {
    fOffscreenBitmap = QImage(bitmapWidth, bitmapHeight, QImage::Format_ARGB32_Premultiplied);
    fOffscreenBitmap.fill(Qt::transparent);
  }
}

void tInstOffscreenBase::PaintClient(QPainter& aCanvas, const QRectF& aClientRect)
{
  // Hidden controls skip painting, including the offscreen render.
  if (!isVisible())
    return;
  try {
    tVoiceListStaff* voices = GetVoices();
    if (voices == nullptr) {
      tInstBase::PaintClient(aCanvas, aClientRect);
      return;
    }
    // Straight painting is tried only when enabled and the voices are not updating; a false return
    // falls back to the bitmap.
    if (PaintStraight() && !voices->IsUpdating() && PaintClientStraight(aCanvas, aClientRect))
      return;
    // While the voices update, the bitmap from the last render is shown unchanged.
    if (!voices->IsUpdating())
      PaintToOffscreenBmp(aClientRect);
    aCanvas.save();
    aCanvas.setOpacity(1);
    aCanvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The viewport is in bitmap pixels and is drawn into the client rect, which undoes the
    // ScreenScale factor.
    const QRectF source(fViewportLeft, fViewportTop, fViewportRight - fViewportLeft, fViewportBottom - fViewportTop);
    aCanvas.drawImage(QRectF(ToQRect(FrameRects().frClient)), fOffscreenBitmap, source);
    aCanvas.restore();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstOffscreenBase.PaintClient"), e);
  }
}

int tInstOffscreenBase::ScreenToBitmapX(double aX) const
{
  // Converts a screen x to a bitmap column. Example: client left 10, scale 2 and viewport left 0
  // map x = 15 to column 10.
  return RoundInt(fViewportLeft + ScreenMetrics.ScreenScale * (aX - FrameRects().frClient.Left));
}

int tInstOffscreenBase::ScreenToBitmapY(double aY) const
{
  return RoundInt(fViewportTop + ScreenMetrics.ScreenScale * (aY - FrameRects().frClient.Top));
}

// ---------------------------------------------------------------------------------------------
// tCtrlImage

tCtrlImage::tCtrlImage(QWidget* aOwner) : QWidget(aOwner) {}

void tCtrlImage::SetImage(const QImage& aValue)
{
  // A deep copy, so later changes to the caller's image do not show here.
  fImage = aValue.copy();
  update();
}

void tCtrlImage::SetFluidResize(bool aValue)
{
  fFluidResize = aValue;
  update();
}

void tCtrlImage::SetMargins(const QMarginsF& aValue)
{
  fMargins = aValue;
  update();
}

QRectF tCtrlImage::ImageRect() const
{
  // A null or zero-height image gives an empty rect, which makes paintEvent draw nothing.
  if (fImage.isNull() || fImage.height() <= 0)
    return {};
  // The scale depends only on the height left between the margins; the width is not checked.
  const double available = height() - fMargins.top() - fMargins.bottom();
  double scale = 0.5;
  // Normally half size. Fluid resizing shrinks the image to fit but never beyond half size;
  // otherwise it drops to a quarter when half does not fit. Example: a 200-high image with 80
  // available gives 0.4 when fluid and 0.25 when not.
  if (fFluidResize)
    scale = std::min(0.5, available / fImage.height());
  else if (fImage.height() * 0.5 > available)
    scale = 0.25;
  const double w = fImage.width() * scale;
  const double h = fImage.height() * scale;
  // Centred horizontally in the whole width and vertically in the space between the margins.
  return QRectF((width() - w) / 2, fMargins.top() + (available - h) / 2, w, h);
}

void tCtrlImage::paintEvent(QPaintEvent* /*aEvent*/)
{
  const QRectF target = ImageRect();
  if (target.isEmpty())
    return;
  QPainter canvas(this);
  canvas.setOpacity(1);
  canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
  canvas.drawImage(target, fImage);
}
