/*
 * Paints the strip of section boxes from the per-section counts, the lit index and the flow
 * options on each repaint. Every paint rebuilds fBoxRects and fBoxRingPoints, which the help
 * placer set up in the constructor reads to put a help ring on the nearest box. InternalPaint lays
 * the boxes out left to right in cPlayingOrder, shrinking the question to a single box when there
 * are many, and hands each box to PaintBox. PaintBox fills the box, places its tinted icon, time
 * signature and label, and may move that box's ring point onto the icon. Most setters store a
 * value and call update().
 */
#include "controls/uCtrlImitationBars.h"

#include "controls/uHelpHints.h"
#include "controls/uVectorSymbols.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "theory/uTimeSignature.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

// Corner radius used both for the fill and for the outline path, so the outline follows the fill's
// corners.
constexpr double cBoxRadius = 5;
constexpr tAlphaColor cWhite = 0xFFFFFFFF;
constexpr tAlphaColor cBlack = 0xFF000000;
constexpr tAlphaColor cSilver = 0xFFC0C0C0;
// More boxes than this, counted over all sections, makes the question collapse into one box (see
// InternalPaint).
constexpr int cCollapseAbove = 8;

// The left-to-right order of the sections; the lit index and fBoxRects follow the same order.
constexpr std::array<tPlayingSection, 6> cPlayingOrder{tPlayingSection::psTonicTones,      tPlayingSection::psFirstTone,
                                                       tPlayingSection::psCountInQuestion, tPlayingSection::psQuestion,
                                                       tPlayingSection::psCountInAnswer,   tPlayingSection::psAnswer};

}  // namespace

tCtrlImitationBars::tCtrlImitationBars(QWidget* aOwner) : tCtrlDoubleBuffer(aOwner)
{
  setFocusPolicy(Qt::NoFocus);
  // 116 is the large-icon height for the normal screen size in SetLargeIcons, matching the
  // defaults of fLargeIcons and fScreenSizeAdaption.
  resize(width(), 116);
  // A help ring goes on the box nearest to its stored place (the first of two as near), never on
  // the gap between two boxes: on the box's icon, clear of its label.
  tHelpTopics::SetPlacer(this, [this](QWidget*, const tHelpTopicData& aTopic) -> std::optional<QPointF> {
    const QPointF stored = tHelpTopics::CircleCenter(aTopic, QRectF(QPointF(0, 0), QSizeF(size())), QPointF(0, 0));
    std::optional<QPointF> best;
    double bestDistance = 0;
    for (size_t i = 0; i < fBoxRects.size() && i < fBoxRingPoints.size(); ++i) {
      const QRectF& box = fBoxRects[i];
      // Distance from the point to the rectangle: 0 on each axis where the point lies within the
      // box's span, so a point inside a box gives 0 for it.
      const double dx = std::max({box.left() - stored.x(), 0.0, stored.x() - box.right()});
      const double dy = std::max({box.top() - stored.y(), 0.0, stored.y() - box.bottom()});
      const double distance = std::hypot(dx, dy);
      // Strict less-than keeps the first box on a tie; before the first paint there are no boxes
      // and nullopt is returned.
      if (!best || distance < bestDistance) {
        best = fBoxRingPoints[i];
        bestDistance = distance;
      }
    }
    return best;
  });
}

tCtrlImitationBars::~tCtrlImitationBars() = default;

namespace {

// Relative luminance of the red, green and blue bytes as in sRGB/WCAG; the alpha byte is ignored.
double RelativeLuminance(tAlphaColor aColor)
{
  auto channel = [](unsigned aValue) {
    const double c = aValue / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((aColor >> 16) & 0xFF) + 0.7152 * channel((aColor >> 8) & 0xFF) +
         0.0722 * channel(aColor & 0xFF);
}

// The icon's shape in one colour (its alpha kept): the section icons are drawn in the colour of the
// box's texts, so that they read on the box as the label does.
QImage Tinted(const QImage& aIcon, tAlphaColor aColor)
{
  QImage tinted(aIcon.size(), QImage::Format_ARGB32_Premultiplied);
  tinted.setDevicePixelRatio(aIcon.devicePixelRatio());
  tinted.fill(Qt::transparent);
  QPainter painter(&tinted);
  painter.drawImage(QPointF(0, 0), aIcon);
  // SourceIn keeps the new colour only where the icon already drew, with the icon's alpha, so the
  // shape survives and every pixel takes aColor.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(QRectF(QPointF(0, 0), aIcon.deviceIndependentSize()), ToQColor(aColor));
  return tinted;
}

}  // namespace

tAlphaColor tCtrlImitationBars::TextColorOn(tAlphaColor aFill)
{
  const double fill = RelativeLuminance(aFill);
  // WCAG contrast ratios against white (luminance 1) and black (0); they are equal near luminance
  // 0.179, so darker fills get white and a tie goes to white. Example: 0xFF6B4FB1 has luminance
  // about 0.119, giving 6.2 against white and 3.4 against black, so white.
  const double onWhite = 1.05 / (fill + 0.05);
  const double onBlack = (fill + 0.05) / 0.05;
  return onWhite >= onBlack ? cWhite : cBlack;
}

tAlphaColor tCtrlImitationBars::SectionColor(tPlayingSection aSection)
{
  // Sections that share an icon also share a fill; a value outside the enumeration falls through
  // to black.
  switch (aSection) {
    case tPlayingSection::psTonicTones:
    case tPlayingSection::psFirstTone: return 0xFF3A84CA;
    case tPlayingSection::psCountInQuestion:
    case tPlayingSection::psCountInAnswer: return 0xFF6B4FB1;
    case tPlayingSection::psQuestion: return 0xFFF7D208;
    case tPlayingSection::psAnswer: return 0xFF5EC150;
  }
  return cBlack;
}

void tCtrlImitationBars::Refresh()
{
  update();
}

// Only the two count-in setters repaint at once; after the inline count setters a Refresh is
// needed to show the change.
void tCtrlImitationBars::SetBarsCountInQuestion(int aValue)
{
  fBarCounts[Ord(tPlayingSection::psCountInQuestion)] = aValue;
  update();
}

void tCtrlImitationBars::SetBarsCountInAnswer(int aValue)
{
  fBarCounts[Ord(tPlayingSection::psCountInAnswer)] = aValue;
  update();
}

void tCtrlImitationBars::SetBarHighlight(int aValue)
{
  fBarHighlight = aValue;
  update();
}

void tCtrlImitationBars::SetShowContinousSymbol(bool aValue)
{
  // An unchanged value returns early, so no needless repaint.
  if (aValue == fShowContinousSymbol)
    return;
  fShowContinousSymbol = aValue;
  update();
}

void tCtrlImitationBars::SetLargeIcons(bool aValue)
{
  // An unchanged value returns before the height is recomputed; the height depends on the current
  // screen size adaption, so that should be set first.
  if (aValue == fLargeIcons)
    return;
  fLargeIcons = aValue;
  int height = 0;
  switch (fScreenSizeAdaption) {
    case tScreenSizeAdaption::ssaNormal: height = aValue ? 116 : 58; break;
    case tScreenSizeAdaption::ssaSmall: height = aValue ? 32 : 26; break;
    case tScreenSizeAdaption::ssaVerySmall: height = aValue ? 26 : 18; break;
  }
  resize(width(), height);
}

void tCtrlImitationBars::SetScreenSizeAdaption(tScreenSizeAdaption aValue)
{
  // Only the small sizes act: they set heights 32 and 26 whatever LargeIcons is and divide the
  // current side margins by 2 or 4. ssaNormal only stores the value. Margins raised by
  // SetSafeSideMargin before this call are divided too.
  fScreenSizeAdaption = aValue;
  if (aValue == tScreenSizeAdaption::ssaSmall) {
    resize(width(), 32);
    fMargins.setLeft(fMargins.left() / 2);
    fMargins.setRight(fMargins.right() / 2);
  } else if (aValue == tScreenSizeAdaption::ssaVerySmall) {
    resize(width(), 26);
    fMargins.setLeft(fMargins.left() / 4);
    fMargins.setRight(fMargins.right() / 4);
  }
}

void tCtrlImitationBars::SetSafeSideMargin(double aValue)
{
  fSafeSideMargin = aValue;
  // Only raises the margins: left 4 with aValue 10 becomes 10, left 20 stays 20.
  fMargins.setLeft(std::max(fMargins.left(), aValue));
  fMargins.setRight(std::max(fMargins.right(), aValue));
}

const QImage& tCtrlImitationBars::SectionIcon(tPlayingSection aSection) const
{
  switch (aSection) {
    case tPlayingSection::psTonicTones:
    case tPlayingSection::psFirstTone: return fImageIconTonality;
    case tPlayingSection::psCountInQuestion:
    case tPlayingSection::psCountInAnswer: return fImageIconCountIn;
    case tPlayingSection::psQuestion: return fImageIconQuestion;
    case tPlayingSection::psAnswer: return fImageIconAnswer;
  }
  return fImageIconQuestion;
}

QString tCtrlImitationBars::BoxLabel(tPlayingSection aSection, int aNumber, bool aCollapsed) const
{
  switch (aSection) {
    case tPlayingSection::psTonicTones: return fStrTonality;
    case tPlayingSection::psFirstTone: return fStrFirstTone;
    case tPlayingSection::psCountInQuestion:
    // Count-in boxes read get-ready when boxes stand for tones, count-in otherwise.
    case tPlayingSection::psCountInAnswer: return fBarIsTone ? fStrGetReady : fStrCountIn;
    case tPlayingSection::psQuestion:
      // A collapsed question shows its total filled into the count format, e.g. 12 question bars
      // give the bar-count text with 12; otherwise each box gets its 1-based number.
      if (aCollapsed)
        return OSFormat(fBarIsTone ? fStrToneCount : fStrBarCount, {BarsQuestion()});
      return OSFormat(fBarIsTone ? fStrToneNumber : fStrBarNumber, {aNumber});
    case tPlayingSection::psAnswer: return fStrAnswerText;
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// Painting

void tCtrlImitationBars::InternalPaint(QPainter& aCanvas)
{
  // Saved here and restored on every way out, including the two early returns below.
  aCanvas.save();
  try {
    using enum tPlayingSection;
    const bool reduced = IsReduced();
    const double signWidth = reduced ? 12 : 20;
    const double gap = reduced ? 5 : 10;
    int boxCount = 0;
    // Negative counts count as none, here and in the layout loop.
    for (int count : fBarCounts)
      boxCount += std::max(0, count);
    int highlight = fBarHighlight;

    // Many boxes: the question is drawn as one box, and a highlight inside or after it moves.
    const int questionStart =
        std::max(0, BarsTonality()) + std::max(0, BarsFirstTone()) + std::max(0, BarsCountInQuestion());
    const int questionCount = std::max(0, BarsQuestion());
    fBoxRects.clear();
    fBoxRingPoints.clear();
    // Example with counts 1,1,1,8,1,2: 14 boxes exceed cCollapseAbove, questionStart is 3 and the
    // 8 question boxes become one, leaving 7. A lit 5 (third question bar) becomes 3, the question
    // box; a lit 12 (first answer bar) becomes 12 - 7 = 5, still the first answer box.
    const bool collapsed = boxCount > cCollapseAbove && questionCount > 0;
    fBarsVisibleQuestion = collapsed ? 1 : BarsQuestion();
    if (collapsed) {
      boxCount -= questionCount - 1;
      if (highlight >= questionStart + questionCount)
        highlight -= questionCount - 1;
      else if (highlight >= questionStart)
        highlight = questionStart;
    }
    // The time signature goes on the first box after the tonic and first-tone boxes, the first
    // count-in box or else the first question box; -1 leaves it off. This index lies before the
    // question, so collapsing does not move it.
    const int timeSignatureBox = fTimeSignature != nullptr && fTimeSignature->HasRhythm()
                                     ? std::max(0, BarsTonality()) + std::max(0, BarsFirstTone())
                                     : -1;

    // The side margins, the start and end repeat signs (2 sign widths) and the continue symbol
    // (1.6 sign widths) are taken off before the boxes share the rest.
    double available = width() - fMargins.left() - fMargins.right();
    if (fShowQuestionRepetition != tFlowBarsQuestionRepetition::fbrNone)
      available -= 2 * signWidth;
    if (fShowContinousSymbol)
      available -= 1.6 * signWidth;
    // No boxes, or no room for them, paints nothing.
    if (boxCount <= 0) {
      // Restored here because returning skips the restore at the end.
      aCanvas.restore();
      return;
    }
    // Whole units per box after the gaps: 800 units for 7 boxes with gap 10 give trunc(740 / 7) =
    // 105.
    const double boxWidth = std::trunc((available - gap * (boxCount - 1)) / boxCount);
    if (boxWidth <= 0) {
      aCanvas.restore();
      return;
    }
    // 6% of the height above and below: at height 116 the boxes start at 6.96 and are
    // trunc(102.08) = 102 high.
    const double top = 0.06 * height();
    const double boxHeight = std::trunc(height() - 2 * top);

    const bool showRepeat = fShowQuestionRepetition != tFlowBarsQuestionRepetition::fbrNone;
    // The start sign goes before the count-in only with fbrBeforeCountIn and a count-in present;
    // otherwise before the question.
    const tPlayingSection repeatBefore =
        fShowQuestionRepetition == tFlowBarsQuestionRepetition::fbrBeforeCountIn && BarsCountInQuestion() > 0
            ? psCountInQuestion
            : psQuestion;

    double left = fMargins.left();
    int index = 0;
    for (tPlayingSection section : cPlayingOrder) {
      if (showRepeat && section == repeatBefore) {
        // The sign's band runs from the previous box's right edge (left - gap) over its own width,
        // so it sits in the gap.
        PaintRepeatSign(aCanvas, left - gap, left + signWidth, top, top + boxHeight, true);
        left += signWidth;
      }
      const int count = section == psQuestion ? (collapsed ? 1 : questionCount) : std::max(0, fBarCounts[Ord(section)]);
      for (int box = 0; box < count; ++box) {
        const QRectF rect(left, top, boxWidth, boxHeight);
        // Pushed before PaintBox, which may replace this box's ring point (back()) with its icon's
        // centre.
        fBoxRects.push_back(rect);
        fBoxRingPoints.push_back(rect.center());
        // index counts boxes as drawn, matching the adjusted highlight and timeSignatureBox.
        PaintBox(aCanvas, section, index == highlight, index == timeSignatureBox,
                 BoxLabel(section, box + 1, collapsed && section == psQuestion), rect);
        left += boxWidth + gap;
        ++index;
      }
      if (showRepeat && section == psQuestion) {
        PaintRepeatSign(aCanvas, left - gap, left + signWidth, top, top + boxHeight, false);
        left += signWidth;
      }
    }

    // Drawn after the last box, in the room taken off available.
    if (fShowContinousSymbol) {
      const double band = 1.6 * signWidth;
      tVectorSymbols::DrawColor(aCanvas, left, top + 0.7 * boxHeight, band / 8, tVectorSymbolID::vsReturn, cWhite);
    }
  } catch (const std::exception& e) {
    // A painting exception is reported with the method's name; the restore below still runs.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlImitationBars.Paint"), e);
  }
  aCanvas.restore();
}

void tCtrlImitationBars::PaintBox(QPainter& aCanvas, tPlayingSection aSection, bool aLit, bool aTimeSignature,
                                  const QString& aLabel, const QRectF& aRect)
{
  const bool reduced = IsReduced();
  // Texts start 8 units (reduced) or 22 units in; x then moves right past a leading icon and the
  // time signature.
  double x = aRect.left() + (reduced ? 8 : 22);
  const double boxHeight = aRect.height();
  const double centre = aRect.center().y();
  aCanvas.setRenderHint(QPainter::Antialiasing, true);
  FillRoundRect(aCanvas, aRect, cBoxRadius, cBoxRadius, cAllCorners, SectionColor(aSection));

  // The icon's size; a reduced box shows it before the texts, a normal one behind the label.
  const QImage& sectionIcon = SectionIcon(aSection);
  QImage icon;
  QSizeF iconSize;
  // An icon is used only on boxes over 14 units high, leaving more than 10 after 2 units above and
  // below.
  if (!sectionIcon.isNull() && boxHeight - 4 > 10) {
    icon = Tinted(sectionIcon, TextColorOn(SectionColor(aSection)));
    const double iconHeight = icon.deviceIndependentSize().height();
    const double iconWidth = icon.deviceIndependentSize().width();
    // Starts at a quarter and halves until the icon fits: a 200-unit icon in a 40-unit box gives
    // 50 > 36, then 25, so scale 0.125.
    double scale = 0.25;
    while (scale * iconHeight > boxHeight - 4)
      scale /= 2;
    iconSize = QSizeF(iconWidth * scale, iconHeight * scale);
    // Reduced boxes draw the icon opaque at the text start; clearing iconSize skips the background
    // icon below and leaves the ring point at the box centre.
    if (reduced) {
      aCanvas.setOpacity(1);
      aCanvas.drawImage(QRectF(QPointF(x, centre - iconSize.height() / 2), iconSize), icon);
      x += 14;
      iconSize = QSizeF();
    }
  }

  // Where the time signature and the label stand.
  const bool timeSignature = aTimeSignature && fTimeSignature != nullptr;
  const double timeSignatureX = x;
  if (timeSignature)
    x += reduced ? 20 : 30;
  // A label is drawn only if non-empty, with room before the box's right edge less 4, and beside a
  // time signature only on boxes at least 100 wide.
  const bool label = !aLabel.isEmpty() && aRect.right() - 4 > x && (!timeSignature || aRect.width() >= 100);
  const QRectF labelRect(QPointF(x, aRect.top()), QPointF(aRect.right() - 4, aRect.bottom()));
  const int labelFlags = int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
  const QFont labelFont = KitFont(reduced ? 11 : 14, true, aCanvas.device());
  // The right edge of what is written: the time signature's 30-unit column, the label's wrapped
  // bounds, or the box's left edge when neither is shown.
  double textRight = timeSignature ? timeSignatureX + 30 : aRect.left();
  if (label) {
    aCanvas.setFont(labelFont);
    textRight = std::max(textRight, aCanvas.boundingRect(labelRect, labelFlags, aLabel).right());
  }

  // The icon centred behind the texts, moved right of them where they would stand on it, and made
  // smaller (or left out) where the box has no room beside them.
  if (!iconSize.isEmpty()) {
    QRectF iconRect(aRect.center() - QPointF(iconSize.width() / 2, iconSize.height() / 2), iconSize);
    // On a box from 0 to 200 with a 50-unit icon at 75..125: texts ending at 120 give from 130 and
    // room 62, so the icon just moves to 130; texts ending at 160 leave room 22, so it shrinks to
    // 22 wide and is still drawn.
    const double from = textRight + 10;
    if (iconRect.left() < from) {
      const double room = aRect.right() - 8 - from;
      if (room < iconRect.width())
        iconRect = QRectF(QPointF(0, 0), iconRect.size() * std::max(0.0, room / iconRect.width()));
      iconRect.moveTo(from, centre - iconRect.height() / 2);
    }
    if (iconRect.width() >= 10) {
      aCanvas.setOpacity(0.5);
      aCanvas.drawImage(iconRect, icon);
      aCanvas.setOpacity(1);
      // Moves this box's ring point onto the icon, relying on InternalPaint having pushed this
      // box's point just before the call.
      if (!fBoxRingPoints.empty())
        fBoxRingPoints.back() = iconRect.center();
    }
  }

  // The outline lies inside the box, so that it covers whole pixels along the box's edges.
  const double penWidth = aLit ? 2 : 1;
  QPen pen(ToQColor(aLit ? cWhite : cBlack), penWidth);
  pen.setJoinStyle(Qt::RoundJoin);
  aCanvas.setPen(pen);
  aCanvas.setBrush(Qt::NoBrush);
  const QRectF outline = aRect.adjusted(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2);
  aCanvas.drawPath(RoundRectPath(outline, cBoxRadius, cBoxRadius, cAllCorners));

  // White reads on the violet boxes, not on the yellow, green and blue ones: the texts take
  // whichever of white and black stands out more from the box.
  aCanvas.setPen(ToQColor(TextColorOn(SectionColor(aSection))));
  if (timeSignature) {
    // Under 26 units high gives 13, under 40 gives 15, else 24; beats in the bar go above the
    // centre and the beat note below, in a 40-unit column starting 10 left of the time-signature
    // x.
    const double fontSize = boxHeight < 26 ? 13 : boxHeight < 40 ? 15 : 24;
    const double tx = timeSignatureX;
    aCanvas.setFont(KitFont(fontSize, true, aCanvas.device()));
    aCanvas.drawText(QRectF(QPointF(tx - 10, centre - fontSize - 1), QPointF(tx + 30, centre + 4)), Qt::AlignCenter,
                     QString::number(fTimeSignature->BeatsInBar()));
    aCanvas.drawText(QRectF(QPointF(tx - 10, centre - 3), QPointF(tx + 30, centre + fontSize)), Qt::AlignCenter,
                     QString::number(fTimeSignature->BeatNoteNumber()));
  }
  if (!label)
    return;
  aCanvas.setFont(labelFont);
  aCanvas.drawText(labelRect, labelFlags, aLabel);
}

void tCtrlImitationBars::PaintRepeatSign(QPainter& aCanvas, double aBandLeft, double aBandRight, double aTop,
                                         double aBottom, bool aStart)
{
  const bool reduced = IsReduced();
  const double stroke = reduced ? 2 : 4;
  const double lineOffset = reduced ? 2 : 5;
  const double dotRadius = reduced ? 2 : 4;
  const double dotHeight = reduced ? 3.2 : 8;
  // The start sign has its line left and dots right, the end sign is mirrored, so the dots face
  // the repeated boxes.
  const double centre = (aBandLeft + aBandRight) / 2;
  const double lineX = aStart ? centre - lineOffset : centre + lineOffset;
  const double dotX = aStart ? centre + lineOffset : centre - lineOffset;
  const double middle = (aTop + aBottom) / 2;

  aCanvas.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(ToQColor(cSilver), stroke, Qt::SolidLine, Qt::RoundCap);
  aCanvas.setPen(pen);
  // The line reaches 2 units beyond the boxes' top and bottom; the dots sit dotHeight above and
  // below the middle.
  aCanvas.drawLine(QPointF(lineX, aTop - 2), QPointF(lineX, aBottom + 2));
  aCanvas.setPen(Qt::NoPen);
  aCanvas.setBrush(ToQColor(cSilver));
  aCanvas.drawEllipse(QPointF(dotX, middle - dotHeight), dotRadius, dotRadius);
  aCanvas.drawEllipse(QPointF(dotX, middle + dotHeight), dotRadius, dotRadius);
  aCanvas.setBrush(Qt::NoBrush);
}
