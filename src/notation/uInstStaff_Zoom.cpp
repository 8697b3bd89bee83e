// The staff's zoom (buttons, fitting a number of bars, two rows into the view) and the scrolling
// that is not the scroll bar's own: to the top, to the play cursor's row, panning and the
// automatic scroll toward the bar being played.
#include "notation/uInstStaff.h"

#include "controls/uCtrlSkinBtn.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uOSDialogs.h"
#include "score/uSheet.h"
#include "theory/uTimeSignature.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr int cZoomButtonSize = 34;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Zoom buttons

void tInstStaff::CreateInteraction()
{
  fSubBarPositionStart.SetInvalid();
  fSubBarPositionEnd.SetInvalid();
  QObject::connect(fBarPlayingScrollTimer, &QTimer::timeout, this, [this] { BarPlayingScrollTimerEvent(); });
  grabGesture(Qt::PanGesture);

  fZoomButtonSkinBtnHost = std::make_unique<tSkinBtnHost>();
  auto makeButton = [this](int aTag, tVectorSymbolID aSymbol) {
    auto* button = new tCtrlSkinBtnIcon(this);
    button->resize(cZoomButtonSize, cZoomButtonSize);
    button->SetTag(aTag);
    button->SetVectorSymbolID(aSymbol);
    button->SetVectorSymbolScale(0.6);
    button->SetVectorSymbolOffsetX(-1);
    button->SetVectorSymbolOffsetY(-1);
    button->SetButtonPosInGroup(tButtonPosInGroup::pigAlone);
    button->SetSkinBtnHost(fZoomButtonSkinBtnHost.get());
    button->OnClick = [this, button] { ZoomButtonClick(button); };
    button->installEventFilter(this);
    return button;
  };
  fZoomButtonPlus = makeButton(10, tVectorSymbolID::vsZoomPlus);
  fZoomButtonMinus = makeButton(-10, tVectorSymbolID::vsZoomMinus);
  fZoomLabel = new QLabel(this);
  fZoomLabel->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  QPalette palette = fZoomLabel->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(0xFFC0C0C0));
  fZoomLabel->setPalette(palette);
  fZoomLabel->hide();
  PlaceZoomButtons();
}

void tInstStaff::PlaceZoomButtons()
{
  if (fZoomButtonPlus == nullptr)
    return;
  const int plusX = width() - cZoomButtonSize - 20;
  fZoomButtonPlus->move(plusX, 2);
  fZoomButtonMinus->move(plusX - 2 - cZoomButtonSize, 2);
  const int labelLeft = fZoomButtonMinus->x();
  fZoomLabel->setGeometry(labelLeft, 2 + cZoomButtonSize, plusX + cZoomButtonSize - labelLeft, 20);
}

void tInstStaff::ZoomButtonClick(tCtrlSkinBtnIcon* aButton)
{
  if (aButton == nullptr)
    return;
  SetZoom(GetZoom() + aButton->Tag());
  fZoomLabel->setText(ZoomStr());
}

bool tInstStaff::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  if (aWatched == fZoomButtonPlus || aWatched == fZoomButtonMinus) {
    if (aEvent->type() == QEvent::Enter) {
      fZoomLabel->setText(ZoomStr());
      fZoomLabel->show();
    } else if (aEvent->type() == QEvent::Leave)
      fZoomLabel->hide();
  }
  return tInstOffscreenBase::eventFilter(aWatched, aEvent);
}

// ---------------------------------------------------------------------------------------------
// Fitting zoom

double tInstStaff::GetMinimumStaffWidth(int aBarsPerRow)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return 0;
  const double scale = StaffScreenScale();
  CalculateFirstBarElements(voices->SheetParams().SystemMargins().Left);
  const tSheetParams& sheet = voices->SheetParams();
  const tRect& client = FrameRects().frClient;
  const double frames = client.Left + std::max(0, width() - client.Right);
  const double a = sheet.FirstBarLeft + scale * (ScrollBarWidth() + 2 + frames);
  DoRecalculateBasicValues();
  const tTimeSignature& time = voices->TimeSignature();
  const int w = CalcNoteWidth(time.BarLength(), !time.HasRhythm());
  return (a + aBarsPerRow * (w + sheet.BarMarginLeft() + sheet.BarMarginRight())) / scale;
}

void tInstStaff::AutoAdjustZoom(int aBarsPerRow)
{
  try {
    SetZoom(100);
    while (GetMinimumStaffWidth(aBarsPerRow) > width()) {
      const double before = GetZoom();
      if (before <= 50)
        break;
      SetZoom(before - 10);
      if (GetZoom() == before)
        break;
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstStaff.AutoAdjustZoom"), e);
  }
}

bool tInstStaff::DoAutoZoom2rows()
{
  fDoAutoZoom = false;
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return false;
  const tSheetParams& sheet = voices->SheetParams();
  if (sheet.RowCount() < 2)
    return false;
  const double zoom = GetZoom();
  const double viewportHeight = fViewportBottom - fViewportTop;
  const double viewportWidth = fViewportRight - fViewportLeft;
  int c = -1;
  const double needed = sheet.SystemMargins().Top + 2.0 * sheet.RowHeight;
  if (needed > viewportHeight && needed > 0)
    c = 10 * int(std::floor(std::trunc(zoom * viewportHeight / needed) * 0.1));
  int e = -1;
  const tStaffBars& bars = sheet.Bars();
  if (bars.Count() >= 2 && bars.GetFirstBarInRow(0) == 0 && bars[1].RowIndex != 0) {
    const double available = viewportWidth - StaffScreenScale() * (ScrollBarWidth() + 2);
    const tRect& bar0 = bars[0].BarRect();
    const double neededWidth = bar0.Width() + bar0.Right + sheet.SystemMargins().Right;
    if (neededWidth > 0)
      e = 10 * int(std::floor(zoom * available / neededWidth * 0.1));
  }
  int target;
  if (e >= 100 && (c > e || c < 0))
    target = e;
  else if (c > 0)
    target = c;
  else
    return false;
  SetZoom(target);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Scrolling

namespace {
// The score pixels every staff of the row in view needs: from the top of its first (grand)
// staff to aRoom below its lowest, cut to the row's end (the score's bottom at the last row).
struct tRowSpan
{
  int Row = 0;
  int Top = 0;
  int Bottom = 0;
  int LowestTop = 0;
  bool Valid = false;
};

tRowSpan RowSpanInView(const tSheetParams& aSheet, double aViewportTop, int aRoom)
{
  tRowSpan span;
  const int rowCount = std::min(aSheet.RowCount(), int(aSheet.SystemRowRects.size()));
  const tSystem& staves = aSheet.Staves();
  if (rowCount < 1 || staves.Count() < 2)
    return span;
  // The row in view: the last one starting at or above the viewport's top.
  for (int r = 1; r < rowCount; ++r)
    if (aSheet.SystemRowRects[size_t(r)].Top <= aViewportTop)
      span.Row = r;
  const tRect first = staves.GetGrandRowRect(0, span.Row);
  const tRect lowest = staves.GetGrandRowRect(staves.Count() - 1, span.Row);
  if (first.IsEmpty() || lowest.IsEmpty())
    return span;
  const int rowEnd =
      span.Row == rowCount - 1 ? aSheet.ScoreRect().Bottom : int(aSheet.SystemRowRects[size_t(span.Row)].Bottom);
  span.Top = first.Top;
  span.LowestTop = lowest.Top;
  span.Bottom = std::min(rowEnd, lowest.Bottom + aRoom);
  span.Valid = span.Bottom > span.Top;
  return span;
}

// The smallest zoom, in steps of 10, at which the line height is 10 logical pixels: the staff's
// smallest texts (answer chips, step names, stave labels) are then drawn 10.8 pixels tall.
double ReadableZoom(const tInstStaff& aStaff)
{
  const double lineHeight = aStaff.LineHeight();
  if (lineHeight <= 0)
    return 100;
  // The zoom per pixel of line height holds the screen scale and the small screens' factor.
  const double zoomPerPixel = aStaff.GetZoom() / lineHeight;
  return 10 * std::ceil(zoomPerPixel * 10 * tInstStaff::StaffScreenScale() * 0.1 - 1e-9);
}

// A zoom that is not the user's setting: set without telling OnZoomChanged.
void SetZoomUnreported(tInstStaff& aStaff, double aZoom)
{
  const tStaffZoomChangedEvent notify = std::exchange(aStaff.OnZoomChanged, nullptr);
  aStaff.SetZoom(aZoom);
  aStaff.OnZoomChanged = notify;
}
}  // namespace

void tInstStaff::ScrollToTop()
{
  fScrollLowestStaves = false;
  // A zoom fitted to an evaluation gives way to the one set before, unreported as it was.
  if (fZoomBeforeFit > 0)
    SetZoomUnreported(*this, fZoomBeforeFit);
  fScrollBar->setValue(0);
}

void tInstStaff::ScrollToStart()
{
  // A later request to start from the beginning (a new question) supersedes a pending one.
  fScrollLowestStaves = false;
  // A zoom fitted to an evaluation gives way to the one set before, unreported as it was.
  if (fZoomBeforeFit > 0)
    SetZoomUnreported(*this, fZoomBeforeFit);
  tVoiceListStaff* voices = GetVoices();
  if (fPlayCursorEnabled && fPlayCursorPosition.IsValid() && voices != nullptr) {
    const tSheetParams& sheet = voices->SheetParams();
    const int bar = fPlayCursorPosition.BarNum;
    if (bar > 0 && bar < sheet.Bars().Count()) {
      const int row = sheet.Bars()[bar].RowIndex;
      if (row >= 0 && row < int(sheet.SystemRowRects.size())) {
        fScrollBar->setValue(sheet.SystemRowRects[size_t(row)].Top);
        return;
      }
    }
  }
  ScrollToTop();
}

bool tInstStaff::DoScrollLowestStavesIntoView()
{
  fScrollLowestStaves = false;
  tVoiceListStaff* voices = GetVoices();
  // Nothing to do while the whole score is seen at the set zoom and that zoom reads.
  if (voices == nullptr || (fScrollBar->isHidden() && fZoomBeforeFit <= 0 && GetZoom() >= ReadableZoom(*this)))
    return false;
  const tSheetParams& sheet = voices->SheetParams();
  const int room = int(std::nearbyint(fScrollLowestStavesRoom * StaffScreenScale()));
  tRowSpan span = RowSpanInView(sheet, fViewportTop, room);
  if (!span.Valid)
    return false;

  // The evaluation's zoom: the set one, raised to the readable zoom where it is below it, then
  // lowered in steps of 10 while the staves are taller than the view. It is not the user's
  // setting: it is not reported, and a new start returns to the set zoom. Every fit starts anew
  // from there, so that a view grown since the last fit gets its room back.
  const double viewportHeight = fViewportBottom - fViewportTop;
  const double setZoom = fZoomBeforeFit > 0 ? fZoomBeforeFit : GetZoom();
  const double shownZoom = GetZoom();
  const double startZoom = std::max(setZoom, ReadableZoom(*this));
  if (shownZoom != startZoom) {
    SetZoomUnreported(*this, startZoom);
    RunLayout();
    fBufferStale = true;
    span = RowSpanInView(sheet, fViewportTop, room);
  }
  for (int step = 0; span.Valid && step < 30 && span.Bottom - span.Top > viewportHeight; ++step) {
    const double zoom = GetZoom();
    double fitted = 10 * std::floor(zoom * viewportHeight / (span.Bottom - span.Top) * 0.1);
    fitted = std::max(50.0, std::min(fitted, zoom - 10));
    if (fitted >= zoom)
      break;
    SetZoomUnreported(*this, fitted);
    if (GetZoom() >= zoom)
      break;
    RunLayout();
    fBufferStale = true;
    span = RowSpanInView(sheet, fViewportTop, room);
  }
  const bool zoomed = GetZoom() != shownZoom;
  if (GetZoom() != setZoom)
    fZoomBeforeFit = setZoom;
  if (!span.Valid || fScrollBar->isHidden())
    return zoomed;

  // Far enough for the lowest staff and the room below it; when all of them fit, the first
  // staff stays whole too (when they do not, even at the smallest zoom, the lowest one wins).
  const int viewport = int(std::nearbyint(viewportHeight));
  if (span.Bottom <= fViewportBottom && span.Top >= fViewportTop)
    return zoomed;
  const int target = std::clamp(std::min(span.Bottom - viewport, span.LowestTop), 0, fScrollBar->maximum());
  if (target == fScrollBar->value())
    return zoomed;
  fScrollBar->setValue(target);
  return true;
}

void tInstStaff::SetScrollValues(QPointF aPosition, bool aAutoSwitch)
{
  if (aAutoSwitch && !IsPanningAllowed())
    return;
  if (aPosition.isNull())
    fScrollBeginScrollPos = QPointF(0, fScrollBar->value());
  else
    fScrollBar->setValue(int(std::nearbyint(fScrollBeginScrollPos.y() - aPosition.y() * StaffScreenScale())));
}

void tInstStaff::BarPlayingScrollTimerEvent()
{
  try {
    int v = fScrollBar->value() + fBarPlayingScrollDelta;
    // The scroll bar's maximum is the bitmap's height: Qt's maximum plus the page step.
    if (v >= fBarPlayingScrollTarget || fScrollBar->maximum() + fScrollBar->pageStep() <= v) {
      fBarPlayingScrollTimer->stop();
      v = fBarPlayingScrollTarget;
    }
    fScrollBar->setValue(v);
  } catch (const std::exception& e) {
    fBarPlayingScrollTimer->stop();
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstStaff.BarPlayingScrollTimerEvent"), e);
  }
}
