#pragma once
// Colours, symbol tables and small drawing helpers shared by the staff's painting files.

#include "controls/uVectorSymbols.h"
#include "foundation/uOSCommon_Text.h"
#include "score/uSheet.h"
#include "theory/uLabels.h"

#include <QPointF>
#include <QRectF>

class QPainter;

namespace kvStaffPaint {

inline constexpr tAlphaColor cColorBlack = 0xFF000000;
inline constexpr tAlphaColor cColorSelected = 0xFF4169E1;
inline constexpr tAlphaColor cColorGrayed = 0xFFC0C0C0;
inline constexpr tAlphaColor cColorDragged = 0xFF5D7ABA;
inline constexpr tAlphaColor cColorPreselected = 0xFF800000;

// A straight line with flat ends.
void StrokeLine(QPainter& aCanvas, QPointF aFrom, QPointF aTo, double aThickness, tAlphaColor aColor);
// A rectangle filled at an opacity, without outline.
void FillRect(QPainter& aCanvas, const QRectF& aRect, tAlphaColor aColor, double aOpacity);
// The brush or pen colour (solid brush).
void SetFillColor(QPainter& aCanvas, tAlphaColor aColor);
void SetStrokeColor(QPainter& aCanvas, tAlphaColor aColor);
tAlphaColor FillColor(const QPainter& aCanvas);
QRectF ToQRectF(const tRect& aRect);
QRectF ToQRectF(const tRectF& aRect);

// The clap symbol of a start evaluation and the length-bar colour of an end evaluation.
inline tVectorSymbolID ClapSymbol(tQuestionRelation aRelation)
{
  switch (aRelation) {
    case tQuestionRelation::qrCorrect: return tVectorSymbolID::vsClapCorrect;
    case tQuestionRelation::qrWrong: return tVectorSymbolID::vsClapWrong;
    default: return tVectorSymbolID::vsClapNormal;
  }
}
inline tAlphaColor ClapEndColor(tQuestionRelation aRelation)
{
  switch (aRelation) {
    case tQuestionRelation::qrPreselected: return 0xFFC0C0C0;
    case tQuestionRelation::qrSelected: return 0xFFFFFFFF;
    case tQuestionRelation::qrCorrect: return 0xFFA8D4AF;
    case tQuestionRelation::qrWrong: return 0xFFF5B2B6;
    default: return 0xFFCCD8EF;
  }
}

// The evaluation symbol of a note (vsNone for none).
inline tVectorSymbolID EvaluationSymbol(tNoteEvaluation aEvaluation)
{
  switch (aEvaluation) {
    case tNoteEvaluation::neLate: return tVectorSymbolID::vsArrowRight;
    case tNoteEvaluation::neEarly: return tVectorSymbolID::vsArrowLeft;
    case tNoteEvaluation::neHigh: return tVectorSymbolID::vsArrowUpYellow;
    case tNoteEvaluation::neLow: return tVectorSymbolID::vsArrowDownYellow;
    case tNoteEvaluation::neTooHigh: return tVectorSymbolID::vsArrowUpWrong;
    case tNoteEvaluation::neTooLow: return tVectorSymbolID::vsArrowDownWrong;
    case tNoteEvaluation::neWrong: return tVectorSymbolID::vsWrong;
    case tNoteEvaluation::neCorrect: return tVectorSymbolID::vsCorrect;
    default: return tVectorSymbolID::vsNone;
  }
}

// The colour of a right (lsCorrect) or wrong (lsWrong) answer on the staff's paper: the answer
// labels' own, which read there (the bright answer colours of the dark screens do not).
tAlphaColor AnswerColour(tLabelStyle aStyle);

// The look of a stave marking: fill colour, symbol and symbol scale.
struct tStaveMarkingLook
{
  tAlphaColor Color;
  tVectorSymbolID Symbol;
  double Scale;
};
inline tStaveMarkingLook StaveMarkingLook(tStaveMarkingType aType)
{
  using enum tStaveMarkingType;
  switch (aType) {
    case smtEvaluated: return {0xFF4169E1, tVectorSymbolID::vsVrEvaluated, 0.8};
    case smtWrong: return {AnswerColour(tLabelStyle::lsWrong), tVectorSymbolID::vsWrongSimple, 0.4};
    case smtCorrect: return {AnswerColour(tLabelStyle::lsCorrect), tVectorSymbolID::vsCorrectSimple, 0.6};
    case smtQuestion: return {0xFF4169E1, tVectorSymbolID::vsVrEvaluated, 0.8};
    case smtSolo: return {0xFFFFA500, tVectorSymbolID::vsSpeaker, 0.8};
    default: return {0x00000000, tVectorSymbolID::vsNone, 0};
  }
}

// The ink of a vector symbol drawn with its reference point at (aX, aY) at aScale: its paths'
// outlines, with the reach of the pens that stroke them (the pens are not scaled).
QRectF SymbolInk(tVectorSymbolID aSymbol, double aX, double aY, double aScale);

}  // namespace kvStaffPaint
