// Bars and the sheet parameters: defaults, margins, labels, bar highlighting and the flow of
// bars into rows.

#include "score/uSheet.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

int32_t RoundToInt(double aValue)
{
  return int32_t(std::nearbyint(aValue));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tStaffBar

void tStaffBar::Assign(const tStaffBar& aStaffBar)
{
  RowIndex = aStaffBar.RowIndex;
  fBarRect = aStaffBar.fBarRect;
  StaveLinesTop = aStaffBar.StaveLinesTop;
  StaveLinesBottom = aStaffBar.StaveLinesBottom;
  LineType = aStaffBar.LineType;
}

bool tStaffBar::SetBarWidth(int32_t aNewWidth)
{
  // Only the width is compared, so a bar of equal width at another x keeps its place and the
  // result is False. A changed bar moves to x 0 until the bars are flowed again.
  if (GetBarWidth() == aNewWidth)
    return false;
  fBarRect.Left = 0;
  fBarRect.Right = aNewWidth;
  return true;
}

// ---------------------------------------------------------------------------------------------
// tStaffBars

void tStaffBars::Assign(const tStaffBars* aStaffBars)
{
  // A null source only asserts and leaves the list as it is. Copying from itself returns early;
  // otherwise clearing fItems would destroy the bars being copied. The placeholder rectangle is
  // not copied.
  kvAssert(aStaffBars != nullptr, "tStaffBars.Assign: aStaffBars not assigned");
  if (aStaffBars == nullptr || aStaffBars == this)
    return;
  fItems.clear();
  for (const auto& bar : aStaffBars->fItems) {
    auto copy = std::make_unique<tStaffBar>();
    copy->Assign(*bar);
    fItems.push_back(std::move(copy));
  }
  fRealBarCountIsZero = aStaffBars->fRealBarCountIsZero;
}

void tStaffBars::SetBarCount(int aBarCount, int32_t aInitWidth, bool aRealBarCountIsZero)
{
  fRealBarCountIsZero = aRealBarCountIsZero;
  // New bars sit at x 0, aInitWidth wide with zero height; bars already present keep their
  // rectangles.
  while (Count() < aBarCount) {
    auto bar = std::make_unique<tStaffBar>();
    bar->SetBarRect({0, 0, aInitWidth, 0});
    fItems.push_back(std::move(bar));
  }
  // A negative aBarCount removes nothing, and the check below then reports the mismatch: -1 with 3
  // bars reports "aBarCount:-1 <> Count:3".
  if (aBarCount >= 0 && Count() > aBarCount)
    fItems.resize(size_t(aBarCount));
  if (Count() != aBarCount)
    kvAssert(false,
             "_WARNINTERNAL_" + OSFormat("tStaffBars.SetBarCount: aBarCount:%d <> Count:%d", {aBarCount, Count()}));
}

tStaffBar& tStaffBars::GetItems(int aBarNum) const
{
  // Out of range with bars present, the call reports and returns bar 0 rather than throwing:
  // asking for bar 5 of 3 answers bar 0.
  if (aBarNum >= 0 && aBarNum < Count())
    return *fItems[size_t(aBarNum)];
  const QString text = OSFormat("tStaffBars.GetItems: out of range BarNum:%d Count:%d", {aBarNum, Count()});
  if (fItems.empty())
    throw std::out_of_range(text.toStdString());
  kvAssert(false, "_WARNINTERNAL_" + text);
  return *fItems.front();
}

int tStaffBars::GetBarAtPoint(int32_t aX, int32_t aY) const
{
  // In the placeholder state only the placeholder's clickable rectangle counts, and it answers bar
  // 0. Otherwise the first bar in list order that contains the point wins.
  if (IsPlaceholder())
    return RectContains(fRealBarCountIsZeroRect, aX, aY) ? 0 : -1;
  for (int i = 0; i < Count(); ++i)
    if (RectContains(fItems[size_t(i)]->BarRect(), aX, aY))
      return i;
  return -1;
}

// The test is RowIndex >= aRow, so a row with no bars answers the first bar of a later row. The
// answer is -1 only when aRow is past every bar's row.
int tStaffBars::GetFirstBarInRow(int aRow) const
{
  for (int i = 0; i < Count(); ++i)
    if (fItems[size_t(i)]->RowIndex >= aRow)
      return i;
  return -1;
}

int tStaffBars::GetLastBarInRow(int aRow) const
{
  // With RowIndex [0,0,1,1,1], row 1 starts at bar 2 and the loop runs on to bar 4; row 0 ends at
  // bar 1.
  int result = GetFirstBarInRow(aRow);
  if (result < 0)
    return -1;
  while (result + 1 < Count() && fItems[size_t(result + 1)]->RowIndex == aRow)
    ++result;
  return result;
}

tRect tStaffBars::RealBarCountIsZeroRect() const
{
  // Getter and setter both work only while the flag is set and the placeholder bar exists.
  if (!IsPlaceholder()) {
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tStaffBars.GetRealBarCountIsZeroRect: RealBarCountIsZero:%d Count:%d",
                                                {int(fRealBarCountIsZero), Count()}));
    return {};
  }
  return fRealBarCountIsZeroRect;
}

void tStaffBars::SetRealBarCountIsZeroRect(const tRect& aValue)
{
  if (!IsPlaceholder()) {
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tStaffBars.SetRealBarCountIsZeroRect: RealBarCountIsZero:%d Count:%d",
                                                {int(fRealBarCountIsZero), Count()}));
    return;
  }
  fRealBarCountIsZeroRect = aValue;
}

// ---------------------------------------------------------------------------------------------
// tStaticSheetParams

tStaticSheetParams::tStaticSheetParams()
    : fBars(std::make_unique<tStaffBars>()), fStaves(std::make_unique<tSystem>(nullptr))
{
  // The call is qualified: during construction only this class's version could run anyway.
  // tSheetParams starts with its fRowCount of 0 rather than calling its override here.
  tStaticSheetParams::SetDefaultValues();
}

tStaticSheetParams::~tStaticSheetParams() = default;

void tStaticSheetParams::SetDefaultValues()
{
  // ScreenScale must already be set. This is only asserted; the defaults below are set either way.
  kvAssert(ScreenScale() > 0, "_WARNINTERNAL_tStaticSheetParams.SetDefaultValues: fScreenScale not set");
  fLineHeight = 10;
  // The line height is assigned directly rather than through SetLineHeight, whose early return on
  // an equal value would skip the staves. Pixel margins then follow from 10: left 195 gives
  // (1950+50) div 100 = 20, and right 95 gives 10.
  fStaves->SetLineHeight(10);
  SetBarMarginLeftScaled(195);
  SetBarMarginRightScaled(95);
  // The minimums are cleared first, so the system margins become exactly 16, 16, 8, 8 pixels (160
  // % and 80 % at line height 10).
  fMinSystemMarginsPixels = {0, 0, 0, 0};
  SetSystemMarginsScaled({160, 160, 80, 80});
  using enum tSheetParamsOption;
  fOptions = {soShowKeySignatures,    soShowTimeSignatures,        soShowBarPlaying, soShowInputCursor,
              soShowTonicOrFirstTone, soEnsureBarPlayingIsVisible, soShowBarlines};
  fShortestNoteValue = tNoteValue::nvWhole;
  fContainsAccidentals = true;
  fShowsTonicOnStave = -1;
}

void tStaticSheetParams::Assign(const tStaticSheetParams* aSheetParams)
{
  if (aSheetParams == nullptr || aSheetParams == this)
    return;
  const tStaticSheetParams& s = *aSheetParams;
  // Bars and staves are copied deeply; tSystem::Assign also takes the source's line height. The
  // margin setters use the current line height. SetLineHeight then recomputes every pixel margin
  // when the source's height differs, so the pixels are right in either case.
  fBars->Assign(s.fBars.get());
  fStaves->Assign(s.fStaves.get());
  ClefLeft = s.ClefLeft;
  KeySignatureLeft = s.KeySignatureLeft;
  TonicTonesLeft = s.TonicTonesLeft;
  TimeSignatureLeft = s.TimeSignatureLeft;
  RowHeight = s.RowHeight;
  SystemRowRects = s.SystemRowRects;
  fScoreRect = s.fScoreRect;
  SetBarMarginLeftScaled(s.fBarMarginLeftScaled);
  SetBarMarginRightScaled(s.fBarMarginRightScaled);
  SetSystemMarginsScaled(s.fSystemMarginsScaled);
  SetLineHeight(s.fLineHeight);
  fOptions = s.fOptions;
  fContainsAccidentals = s.fContainsAccidentals;
  fShortestNoteValue = s.fShortestNoteValue;
  // A source without a label, or with an empty caption, leaves this object's page label as it is.
  if (s.fPageLabel && !s.fPageLabel->Caption().isEmpty())
    SetPageLabel(s.fPageLabel->Caption());
}

void tStaticSheetParams::SetLineHeight(int32_t aValue)
{
  // An equal value recomputes nothing. fLineHeight is stored first because GetScaled reads it: at
  // 20 the left margin of 195 % becomes (3900+50) div 100 = 39.
  if (aValue == fLineHeight)
    return;
  fLineHeight = aValue;
  fStaves->SetLineHeight(aValue);
  fBarMarginLeftPixel = int16_t(GetScaled(fBarMarginLeftScaled));
  fBarMarginRightPixel = int16_t(GetScaled(fBarMarginRightScaled));
  SetSystemMarginsScaled(fSystemMarginsScaled);
}

void tStaticSheetParams::SetBarMarginLeftScaled(int16_t aValue)
{
  fBarMarginLeftScaled = aValue;
  fBarMarginLeftPixel = int16_t(GetScaled(aValue));
}

void tStaticSheetParams::SetBarMarginRightScaled(int16_t aValue)
{
  fBarMarginRightScaled = aValue;
  fBarMarginRightPixel = int16_t(GetScaled(aValue));
}

void tStaticSheetParams::SetSystemMarginsScaled(const tRect& aValue)
{
  tRect& s = fSystemMarginsScaled;
  // -1 means "keep this side": {-1, 200, -1, -1} changes only the top. Each pixel side is then the
  // larger of the scaled side and its minimum, so 160 % at line height 10 gives 16, or 20 under a
  // minimum of 20.
  if (aValue.Left != -1)
    s.Left = aValue.Left;
  if (aValue.Top != -1)
    s.Top = aValue.Top;
  if (aValue.Right != -1)
    s.Right = aValue.Right;
  if (aValue.Bottom != -1)
    s.Bottom = aValue.Bottom;
  const tRect& m = fMinSystemMarginsPixels;
  fSystemMarginsPixels = {std::max(GetScaled(s.Left), m.Left), std::max(GetScaled(s.Top), m.Top),
                          std::max(GetScaled(s.Right), m.Right), std::max(GetScaled(s.Bottom), m.Bottom)};
}

void tStaticSheetParams::SetMinimumSystemMargins(const tRect& aValue)
{
  tRect minimum = fMinSystemMarginsPixels;
  if (aValue.Left != -1)
    minimum.Left = aValue.Left;
  if (aValue.Top != -1)
    minimum.Top = aValue.Top;
  if (aValue.Right != -1)
    minimum.Right = aValue.Right;
  if (aValue.Bottom != -1)
    minimum.Bottom = aValue.Bottom;
  // If the merged minimum is unchanged, nothing is recomputed; otherwise the pixel margins are
  // rebuilt from the stored scaled ones.
  if (minimum == fMinSystemMarginsPixels)
    return;
  fMinSystemMarginsPixels = minimum;
  SetSystemMarginsScaled(fSystemMarginsScaled);
}

void tStaticSheetParams::SetPageLabel(const QString& aCaption)
{
  if (!fPageLabel)
    fPageLabel = std::make_unique<tLabelPage>(aCaption);
  fPageLabel->SetCaption(aCaption);
}

bool tStaticSheetParams::SetPageLabelFromStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData)
{
  // An empty label is created so the stream has somewhere to go; it stays even if the read fails.
  if (!fPageLabel)
    fPageLabel = std::make_unique<tLabelPage>(QString());
  return fPageLabel->ReadFromStream(aStream, aVersion, aHasUnknownData);
}

void tStaticSheetParams::SetStaveLabel(int aStaveIndex, const QString& aCaption, tLabelStyle aStyle)
{
  SetStaveLabel(tStaveVoiceType::svtNormal, aStaveIndex, aCaption, aStyle);
}

void tStaticSheetParams::SetStaveLabel(tStaveVoiceType aType, int aStaveIndex, const QString& aCaption,
                                       tLabelStyle aStyle)
{
  tStave* stave = fStaves->Items(aStaveIndex);
  if (stave == nullptr)
    return;
  tLabelStave* label = stave->GetStaveLabel(aType);
  if (label != nullptr) {
    // An empty caption removes an existing label and creates none. The style is applied only when
    // a label remains afterwards.
    if (aCaption.isEmpty()) {
      stave->SetStaveLabel(aType, nullptr);
      label = nullptr;
    } else {
      label->SetCaption(aCaption);
    }
  } else if (!aCaption.isEmpty()) {
    stave->SetStaveLabel(aType, std::make_unique<tLabelStave>(aCaption));
    label = stave->GetStaveLabel(aType);
  }
  if (label != nullptr)
    label->SetStyle(aStyle);
}

bool tStaticSheetParams::SetStaveLabelFromStream(tStaveVoiceType aType, int aStaveIndex, QIODevice& aStream,
                                                 tVoiceListVersion aVersion, bool& aHasUnknownData)
{
  tStave* stave = fStaves->Items(aStaveIndex);
  if (stave == nullptr)
    return false;
  // As with the page label, an empty label is created first and kept whatever the read returns.
  if (stave->GetStaveLabel(aType) == nullptr)
    stave->SetStaveLabel(aType, std::make_unique<tLabelStave>(QString()));
  return stave->GetStaveLabel(aType)->ReadFromStream(aStream, aVersion, aHasUnknownData);
}

void tStaticSheetParams::RemoveStaveLabel(tStaveVoiceType aType, int aStaveIndex)
{
  if (tStave* stave = fStaves->Items(aStaveIndex))
    stave->SetStaveLabel(aType, nullptr);
}

tLabelStave* tStaticSheetParams::GetStaveLabel(tStaveVoiceType aType, int aStaveIndex) const
{
  const tStave* stave = fStaves->Items(aStaveIndex);
  return stave != nullptr ? stave->GetStaveLabel(aType) : nullptr;
}

tRectF tStaticSheetParams::GetBarPlayingRect(int aBarNum, bool aAllowBarNumAboveCount) const
{
  const int count = fBars->Count();
  // With aAllowBarNumAboveCount, the placeholder state counts as out of range even for bar 0. Out
  // of range and allowed, the last bar is used. Out of range and not allowed, or with no bars, the
  // result is empty.
  const bool inRange = aBarNum >= 0 && aBarNum < count && !(aAllowBarNumAboveCount && fBars->RealBarCountIsZero());
  int barNum = aBarNum;
  if (!inRange) {
    if (!aAllowBarNumAboveCount || count < 1)
      return {};
    barNum = count - 1;
  }
  const tStaffBar& bar = fBars->GetItems(barNum);
  tRectF result = RectToRectF(bar.BarRect());
  // The strip is GetScaled(30) high at the bar's bottom: (300+50) div 100 = 3 pixels at line
  // height 10.
  result.Top = result.Bottom - GetScaled(30);
  if (!inRange) {
    if (fBars->RealBarCountIsZero()) {
      // The placeholder strip is five line heights wide (50 at 10). Past the last real bar, the
      // strip moves one bar width to its right, where a next bar would go.
      result.Right = result.Left + 0.1 * fLineHeight * 50;
    } else {
      result.Left = result.Right;
      result.Right = result.Left + bar.GetBarWidth();
    }
  }
  return result;
}

tRectF tStaticSheetParams::GetPlayCursorRect(int aBarNum) const
{
  if (aBarNum < 0 || aBarNum >= fBars->Count())
    return {};
  tRectF result = RectToRectF(fBars->GetItems(aBarNum).BarRect());
  // The bottom loses 0.35 line heights, 3.5 at line height 10, kept as a fraction.
  result.Bottom -= 0.1 * fLineHeight * 3.5;
  return result;
}

tRect tStaticSheetParams::GetStaveRectOfNote(const tNote* aNote, const QString& aDebugCallStack) const
{
  // Each step reports with the caller's trace and returns an empty rectangle. The stave comes from
  // the note's DestStave, the row from its bar's RowIndex.
  if (aNote == nullptr) {
    kvAssert(false, "_WARNINTERNAL_" + aDebugCallStack + ">GetStaveRectOfNote: aNote not assigned");
    return {};
  }
  const tStave* stave = fStaves->Items(aNote->DestStave());
  if (stave == nullptr) {
    kvAssert(false,
             "_WARNINTERNAL_" + aDebugCallStack +
                 OSFormat(">GetStaveRectOfNote: DestStave=%d Count=%d ", {aNote->DestStave(), fStaves->Count()}));
    return {};
  }
  const int barNum = aNote->BarNum();
  if (barNum < 0 || barNum >= fBars->Count()) {
    kvAssert(false, "_WARNINTERNAL_" + aDebugCallStack +
                        OSFormat(">GetStaveRectOfNote: BarNum=%d Count=%d ", {barNum, fBars->Count()}));
    return {};
  }
  const int row = fBars->GetItems(barNum).RowIndex;
  if (row < 0 || row >= int(stave->RowRects.size())) {
    kvAssert(false, "_WARNINTERNAL_" + aDebugCallStack +
                        OSFormat(">GetStaveRectOfNote: RowIndex=%d Count=%d ", {row, int(stave->RowRects.size())}));
    return {};
  }
  return stave->RowRects[size_t(row)];
}

void tStaticSheetParams::MakeTestSetup()
{
  // The two staves are added after any existing ones; nothing is cleared.
  fStaves->AddStave(tClefType::ctG, tStaveGroupType::sgtGrandStaffBegin);
  fStaves->AddStave(tClefType::ctF, tStaveGroupType::sgtGrandStaffEnd);
}

// ---------------------------------------------------------------------------------------------
// tSheetParams

tSheetParams::tSheetParams()
{
  // With the owner set, staves added later get RowRects sized to the current row count.
  Staves().SetOwner(this);
}

void tSheetParams::SetDefaultValues()
{
  tStaticSheetParams::SetDefaultValues();
  // The rows are dropped: SystemRowRects and every stave's RowRects become empty.
  SetRowCount(0);
}

void tSheetParams::Assign(const tStaticSheetParams* aSheetParams)
{
  tStaticSheetParams::Assign(aSheetParams);
  // The base Assign already copied SystemRowRects and the staves. Here the row count is taken,
  // only from a tSheetParams source, and everything is resized to match it.
  if (const auto* source = dynamic_cast<const tSheetParams*>(aSheetParams); source != nullptr && source != this)
    SetRowCount(source->fRowCount);
}

void tSheetParams::SetRowCount(int aValue)
{
  // Negative values become 0. Resizing keeps existing rectangles and adds default ones.
  fRowCount = std::max(0, aValue);
  SystemRowRects.resize(size_t(fRowCount));
  for (const auto& stave : Staves())
    stave->RowRects.resize(size_t(fRowCount));
}

int32_t tSheetParams::FiveLineHeights() const
{
  return RoundToInt(0.1 * LineHeight() * 50);
}

void tSheetParams::SetBarCount(int aBarCount, int32_t aInitWidth, bool aRealBarCountIsZero)
{
  Bars().SetBarCount(aBarCount, aInitWidth == -1 ? FiveLineHeights() : aInitWidth, aRealBarCountIsZero);
}

void tSheetParams::FlowBars(int32_t aStaffWidth)
{
  try {
    // Bars run left to right from FirstBarLeft at the top margin. A bar wraps to a new row,
    // RowHeight lower, when its right edge would pass maxRight, unless it is first in its row (it
    // then stays there and overhangs) or notation is horizontal. Example: staff width 300 and
    // right margin 16 give maxRight 284. With FirstBarLeft 60 and bars 100 wide: 60–160, 160–260,
    // then 360 > 284, so the third bar goes to row 2 at 60–160.
    const int32_t maxRight = aStaffWidth - SystemMargins().Right;
    // Without staves the stave lines have no margins to keep.
    const tSystem& staves = Staves();
    // The first stave's top margin and the last stave's bottom margin make StaveLinesTop and
    // StaveLinesBottom the outer lines of the whole system in each bar.
    const int32_t linesTopMargin = staves.Count() > 0 ? staves[0]->TopMargin() : 0;
    const int32_t linesBottomMargin = staves.Count() > 0 ? staves[staves.Count() - 1]->BottomMargin() : 0;
    const bool horizontal = GetOption(tSheetParamsOption::soHorizontalNotation);
    int32_t x = FirstBarLeft;
    int32_t y = SystemMargins().Top;
    int rows = 1;
    int barsInRow = 0;
    for (int i = 0; i < Bars().Count(); ++i) {
      tStaffBar& bar = Bars()[i];
      const int32_t width = bar.GetBarWidth();
      int32_t right = x + width;
      if (right > maxRight && barsInRow > 0 && !horizontal) {
        x = FirstBarLeft;
        ++rows;
        barsInRow = 0;
        y += RowHeight;
        right = x + width;
      }
      bar.SetBarRect({x, y, right, y + RowHeight});
      bar.RowIndex = int16_t(rows - 1);
      bar.StaveLinesTop = y + linesTopMargin;
      bar.StaveLinesBottom = y + RowHeight - linesBottomMargin;
      ++barsInRow;
      x = right;
    }
    // The row count follows the flow, which resizes SystemRowRects and every stave's RowRects
    // before CalculateBarsAndRows fills them.
    SetRowCount(rows);
  } catch (const std::exception& e) {
    // Exceptions are shown, not passed on; if one is thrown before SetRowCount, bars already
    // placed keep their new rectangles and the row count stays old.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tSheetParams.FlowBars"), e);
  }
}

void tSheetParams::CalculateBarsAndRows(int32_t aStaffWidth)
{
  try {
    const int32_t maxRight = aStaffWidth - SystemMargins().Right;
    kvAssert(maxRight >= 1, "_WARNINTERNAL_tSheetParams.CalculateBarsAndRows: aStaffWidth < SystemMargins.Right");

    // RowHeight must be set before FlowBars, which reads it. It is the sum of the staves' total
    // heights plus 1, or 4 line heights plus 1 (41 at 10) with no staves.
    int32_t h = 0;
    for (const auto& stave : Staves())
      h += stave->GetTotalHeight();
    if (h == 0)
      h = 4 * LineHeight();
    RowHeight = int16_t(h + 1);
    tRect r{SystemMargins().Left, SystemMargins().Top, maxRight, SystemMargins().Top + h + 1};

    if (Bars().Count() > 0) {
      FlowBars(aStaffWidth);
    } else {
      // With no bars, one placeholder bar spans from FirstBarLeft to maxRight. Its clickable
      // rectangle is five line heights wide (50 at 10), and GetBarAtPoint tests only that
      // rectangle.
      SetBarCount(1, FiveLineHeights(), true);
      tStaffBar& bar = Bars()[0];
      bar.SetBarRect({FirstBarLeft, r.Top, maxRight, r.Bottom});
      const tRect& placed = bar.BarRect();
      Bars().SetRealBarCountIsZeroRect(
          {placed.Left, placed.Top, RoundToInt(placed.Left + 0.1 * LineHeight() * 50), placed.Bottom});
      SetRowCount(1);
    }

    // Row rectangles: a row ends at its last bar; a score of one row reaches the right margin.
    int row = 0;
    const int barCount = Bars().Count();
    for (int i = 0; i < barCount && row < RowCount(); ++i) {
      const bool isLast = i == barCount - 1;
      // A row ends at bar i when it is the last bar or the next bar has a higher RowIndex. With
      // RowIndex [0,0,1], row 0 ends at bar 1's right edge and row 1 at bar 2's. Only a single-row
      // score stretches to maxRight.
      if (isLast || Bars()[i + 1].RowIndex > row) {
        r.Right = (row == 0 && isLast) ? maxRight : Bars()[i].BarRect().Right;
        SystemRowRects[size_t(row)] = r;
        r.Offset(0, RowHeight);
        ++row;
      }
    }

    // The score reaches the full staff width and ends the bottom margin below the last row, or
    // below the top margin when there are no rows.
    const int32_t lastRowBottom = RowCount() > 0 ? SystemRowRects.back().Bottom : SystemMargins().Top;
    SetScoreRect({0, 0, aStaffWidth, lastRowBottom + SystemMargins().Bottom});

    if (RowCount() > 0) {
      tRect s = SystemRowRects[0];
      for (const auto& stave : Staves()) {
        // Staves are stacked down the first row, each StaveHeight tall between its margins, then
        // copied to every row shifted by j × RowHeight. At line height 10 with margins 30/26 and
        // height 41: row top 16 puts stave 0 at 46–87 and stave 1 at 143–184.
        s.Top += stave->TopMargin();
        s.Bottom = s.Top + stave->StaveHeight();
        for (int j = 0; j < RowCount() && j < int(stave->RowRects.size()); ++j) {
          tRect rowRect = s;
          rowRect.Offset(0, j * RowHeight);
          rowRect.Right = SystemRowRects[size_t(j)].Right;
          stave->RowRects[size_t(j)] = rowRect;
        }
        s.Top = s.Bottom + stave->BottomMargin();
      }
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tSheetParams.CalculateBarsAndRows"), e);
  }
}

int tSheetParams::GetSystemRowOfPoint(int32_t aX, int32_t aY) const
{
  if (SystemRowRects.empty())
    return -1;
  // A negative aX is replaced by the first row's left edge, so only y decides the row.
  const int32_t x = aX < 0 ? SystemRowRects[0].Left : aX;
  for (int i = 0; i < int(SystemRowRects.size()); ++i)
    if (RectContains(SystemRowRects[size_t(i)], x, aY))
      return i;
  return -1;
}

bool tSheetParams::GetStaveAndRow(int32_t aX, int32_t aY, int& aStaveIndex, int& aRowIndex,
                                  bool aIncludeStaveMarkingRect) const
{
  int32_t x = aX;
  // Clamping x to the row's left edge lets clicks on markings left of the row still find it. The
  // stave tests below use the unclamped aX.
  if (aIncludeStaveMarkingRect && !SystemRowRects.empty())
    x = std::max(x, SystemRowRects[0].Left);
  aRowIndex = GetSystemRowOfPoint(x, aY);
  aStaveIndex = -1;
  if (aRowIndex < 0)
    return true;
  for (int i = 0; i < Staves().Count(); ++i) {
    const tStave* stave = Staves()[i];
    if (int(stave->RowRects.size()) < aRowIndex + 1) {
      aStaveIndex = i;
      break;
    }
    // The first stave in order whose rectangle contains the point wins, so where margins overlap
    // the upper stave answers. A miss leaves aStaveIndex at -1, and the result is still True.
    if ((aIncludeStaveMarkingRect && RectContains(stave->GetRowRectMarkingClickRect(aRowIndex), aX, aY)) ||
        RectContains(stave->GetRowRectWithMargins(aRowIndex), aX, aY)) {
      aStaveIndex = i;
      break;
    }
  }
  return true;
}

tRectF tSheetParams::GetRowRectMarkingChordsShowRect(int aStaveIndex, int aRowIndex) const
{
  const tStave* stave = Staves().Items(aStaveIndex);
  if (stave == nullptr)
    return {};
  tRectF result = stave->GetRowRectMarkingShowRect(aRowIndex);
  // The marking keeps its height but moves to the top of the system row. A row outside
  // SystemRowRects leaves the rectangle as the stave gives it.
  if (aRowIndex >= 0 && aRowIndex < int(SystemRowRects.size())) {
    const double height = result.Height();
    result.Top = SystemRowRects[size_t(aRowIndex)].Top;
    result.Bottom = result.Top + height;
  }
  return result;
}
