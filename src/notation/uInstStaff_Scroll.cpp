// The staff's vertical scrolling: the scroll bar at the client's right, the viewport that
// follows it, and the rows and bars fully in view.
#include "notation/uInstStaff.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uSheet.h"
#include "theory/uLabels.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <cmath>

// Takes the width from the style's scroll bar extent metric for this bar, so the bar's placement
// in Resized and the floating bar's margin in FitScoreHeight use the same number.
int tInstStaff::ScrollBarWidth() const
{
  return fScrollBar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, fScrollBar);
}

void tInstStaff::UpdateScrollBar()
{
  const double viewportHeight = fViewportBottom - fViewportTop;
  // The bar shows only while the client height in bitmap pixels is below the score height; the
  // maximum is score height minus viewport height, so the value is the viewport's top (score 1000,
  // viewport 400: maximum 600, page step 400).
  if (int(std::nearbyint(FrameRects().frClient.Height() * StaffScreenScale())) < fScoreHeight) {
    // The blocker keeps these settings from emitting valueChanged while the range and value are
    // reshaped.
    const QSignalBlocker blocker(fScrollBar);
    fScrollBar->setMinimum(0);
    fScrollBar->setMaximum(std::max(0, fScoreHeight - int(std::nearbyint(viewportHeight))));
    fScrollBar->setPageStep(std::max(1, int(std::nearbyint(viewportHeight))));
    fScrollBar->setValue(int(std::nearbyint(fViewportTop)));
    fScrollBar->show();
  } else
    fScrollBar->hide();
}

// Counts only rows that have both a row and a rect, and falls back to the score rect's bottom when
// there are none.
int tInstStaff::DrawnScoreBottom() const
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return 0;
  const tSheetParams& sheet = voices->SheetParams();
  const int rowCount = std::min(sheet.RowCount(), int(sheet.SystemRowRects.size()));
  int bottom = rowCount > 0 ? sheet.SystemRowRects[size_t(rowCount - 1)].Bottom : sheet.ScoreRect().Bottom;
  // Chips and other note labels hang below the last row, into the sheet's bottom margin.
  for (const tRect& label : fArrangedLabels)
    bottom = std::max(bottom, label.Bottom);
  // A chip's frame is its lowest ink: two pixels keep it off the view's edge.
  return bottom + int(std::nearbyint(2 * StaffScreenScale()));
}

void tInstStaff::FitScoreHeight(int aFloatingPosition)
{
  // The score is at least as tall as the view; the bitmap holds only the view (painting).
  const int clientHeight = int(std::nearbyint(StaffScreenScale() * FrameRects().frClient.Height()));
  // The score is never shorter than the view nor below one pixel; the scroll bar is only updated
  // when this height changes.
  const int height = std::max({DrawnScoreBottom(), clientHeight, 1});
  if (fScoreHeight != height) {
    fScoreHeight = height;
    // When the score shrank above the viewport's bottom, the viewport is moved up to end at the
    // new bottom with the client's height.
    if (fViewportBottom > height) {
      fViewportBottom = height;
      fViewportTop = fViewportBottom - clientHeight;
    }
    UpdateScrollBar();
  }
  const int scrollBarMargin = fScrollBar->isVisibleTo(this) ? ScrollBarWidth() : 0;
  // The floating bar is told only when its position or the scroll bar margin changed since the
  // last call.
  if (OnFitFloatingBar &&
      (aFloatingPosition != fToolbarFloatingPosition || scrollBarMargin != fToolbarScrollbarMargin)) {
    fToolbarFloatingPosition = aFloatingPosition;
    fToolbarScrollbarMargin = scrollBarMargin;
    OnFitFloatingBar(this, aFloatingPosition, scrollBarMargin);
  }
}

void tInstStaff::ScrollBarChange()
{
  // Keeps the viewport's height and moves it to the bar's value, then recomputes the rows and bars
  // in view before repainting.
  const double height = fViewportBottom - fViewportTop;
  fViewportTop = fScrollBar->value();
  fViewportBottom = fViewportTop + height;
  CalculateVisibleRows();
  InvalidateAll();
}

void tInstStaff::CalculateVisibleRows()
{
  try {
    tVoiceListStaff* voices = GetVoices();
    if (voices == nullptr)
      return;
    fVisibleRows.Clear();
    const tSheetParams& sheet = voices->SheetParams();
    const int rowCount = std::min(sheet.RowCount(), int(sheet.SystemRowRects.size()));
    // The top full row is the first whose top lies below the viewport's top; the last row is never
    // taken for it.
    for (int r = 0; r <= rowCount - 2; ++r) {
      const tRect& row = sheet.SystemRowRects[size_t(r)];
      if (row.Top > fViewportTop && row.Bottom > fViewportTop) {
        fVisibleRows.TopVisibleRowFull = r;
        break;
      }
    }
    // Searches from the last row up to the top full row (or row 0 when none was found) for the
    // lowest row ending above the viewport's bottom.
    for (int r = rowCount - 1; r >= std::max(fVisibleRows.TopVisibleRowFull, 0); --r) {
      const tRect& row = sheet.SystemRowRects[size_t(r)];
      if (row.Top < fViewportBottom && row.Bottom < fViewportBottom) {
        fVisibleRows.BottomVisibleRowFull = r;
        break;
      }
    }
    const tStaffBars& bars = sheet.Bars();
    if (bars.Count() < 1)
      return;
    const tRect view{int(std::nearbyint(fViewportLeft)), int(std::nearbyint(fViewportTop)),
                     int(std::nearbyint(fViewportRight)), int(std::nearbyint(fViewportBottom))};
    // A bar counts as in view only when its whole rect lies inside the rounded viewport.
    auto inView = [&](int aBar) {
      const tRect& r = bars[aBar].BarRect();
      return r.Left >= view.Left && r.Top >= view.Top && r.Right <= view.Right && r.Bottom <= view.Bottom;
    };
    for (int b = 0; b <= bars.Count() - 2; ++b)
      if (inView(b)) {
        fVisibleRows.FirstFullBar = b;
        break;
      }
    if (fVisibleRows.FirstFullBar >= 0)
      for (int b = bars.Count() - 1; b >= fVisibleRows.FirstFullBar; --b)
        if (inView(b)) {
          fVisibleRows.LastFullBar = b;
          break;
        }
  } catch (const std::exception& e) {
    // Errors are shown rather than passed on; rows and bars found so far stay set.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstStaff.CalculateVisibleRows"), e);
  }
}

double tInstStaff::GetMinimumHeight() const
{
  // Small screens allow a lower staff: 120 or 100 instead of 150.
  switch (ScreenSizeAdaption()) {
    case tScreenSizeAdaption::ssaSmall: return 120;
    case tScreenSizeAdaption::ssaVerySmall: return 100;
    case tScreenSizeAdaption::ssaNormal: break;
  }
  return 150;
}

void tInstStaff::Resized()
{
  tInstOffscreenBase::Resized();
  const tRect& client = FrameRects().frClient;
  const int width = ScrollBarWidth();
  // The scroll bar covers the client's full height at its right edge; a negative height is clamped
  // to 0.
  fScrollBar->setGeometry(client.Right - width, client.Top, width, std::max(client.Height(), 0));
  UpdateScrollBar();
  if (fPageLabel) {
    // The page label is laid out in the bitmap's pixels.
    fPageLabel->SetPageSize(1, int(std::nearbyint(client.Height() * StaffScreenScale())));
    fPageLabel->SetPageSize(0, int(std::nearbyint(client.Width() * StaffScreenScale())));
  }
  PlaceZoomButtons();
  // The bitmap takes the view's size at once (drawing at once needs it before the next paint).
  SyncBuffer();
  SetRecalculate(tCalcNeeded::cnSizeChange, false, "tInstStaff.Resized");
}
