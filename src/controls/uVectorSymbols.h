#pragma once
// The built-in vector symbols: 59 small shapes built in code (tick and cross marks, arrows, clap
// marks, transport symbols, toolbar symbols), drawn at any position, scale and colour. All are
// built once, on first use, and kept for the life of the process.
//
// Symbol coordinates are abstract units, y down, around the reference point (0, 0). Stroke
// thicknesses are not scaled: the path is transformed, not the painter.

#include "controls/uCtrlPaint.h"
#include "foundation/uEnum.h"

#include <QImage>
#include <QPainterPath>

#include <optional>

class QPainter;

enum class tVectorSymbolID : uint8_t {
  vsNone,
  vsCorrect,
  vsWrong,
  vsArrowRight,
  vsArrowLeft,
  vsArrowUpYellow,
  vsArrowDownYellow,
  vsArrowUpWrong,
  vsArrowDownWrong,
  vsArrowUp,
  vsArrowDown,
  vsArrowCW,
  vsArrowCCW,
  vsClapNormal,
  vsClapCorrect,
  vsClapWrong,
  vsNoteEraser,
  vsClear,
  vsClose,
  vsUndo,
  vsReturn,
  vsRandom,
  vsPlus,
  vsMinus,
  vsThumpsUp,
  vsThumpsUpWflag,
  vsDrawer,
  vsPlayTriangle,
  vsStopSquare,
  vsPause,
  vsRewind,
  vsEditPen,
  vsPreview,
  vsBracketUp,
  vsBracketDown,
  vsLock,
  vsUser,
  vsBin,
  vsClone,
  vsExport,
  vsImport,
  vsImportPlus,
  vsSelectAll,
  vsUnSelectAll,
  vsZoomPlus,
  vsZoomMinus,
  vsCircleQuestionMark,
  vsCircleInfo,
  vsCircleArrowBack,
  vsCirclePlay,
  vsCirclePlus,
  vsStar,
  vsSpeaker,
  vsVrEvaluated,
  vsVrAccompanying,
  vsVrNotIncluded,
  vsCorrectSimple,
  vsWrongSimple,
  vsPlayCursor
};
KV_ENUM_LAST(tVectorSymbolID, vsPlayCursor)

// One symbol: up to two paths with their fills and strokes (absent parts are not drawn).
class tVectorSymbol
{
public:
  // An id outside the enumeration builds the tick.
  explicit tVectorSymbol(tVectorSymbolID aSymbolID);

  const std::optional<QPainterPath>& Path() const { return fPath; }
  const std::optional<QPainterPath>& Path2() const { return fPath2; }
  const std::optional<tBrush>& Fill() const { return fFill; }
  const std::optional<tBrush>& Fill2() const { return fFill2; }
  // Outlines the main path, and the second one when it has no stroke of its own.
  const std::optional<tStrokeBrush>& Stroke() const { return fStroke; }
  const std::optional<tStrokeBrush>& Stroke2() const { return fStroke2; }

private:
  friend class tVectorSymbols;
  std::optional<QPainterPath> fPath;
  std::optional<QPainterPath> fPath2;
  std::optional<tBrush> fFill;
  std::optional<tBrush> fFill2;
  std::optional<tStrokeBrush> fStroke;
  std::optional<tStrokeBrush> fStroke2;
};

class tVectorSymbols
{
public:
  // The symbol's reference point at (aXpos, aYpos), its coordinates multiplied by aScale.
  static void Draw(QPainter& aCanvas, double aXpos, double aYpos, double aScale, tVectorSymbolID aSymbol);
  // The same with every present stroke and fill in aColor (a gradient takes it as its top colour).
  static void DrawColor(QPainter& aCanvas, double aXpos, double aYpos, double aScale, tVectorSymbolID aSymbol,
                        tAlphaColor aColor);
  // A new transparent image with the symbol at (width / 2 + aXpos, height / 2 + aYpos).
  static QImage GetRenderedBitmap(int aBitmapWidth, int aBitmapHeight, double aXpos, double aYpos, double aScale,
                                  tVectorSymbolID aSymbol);
  // The shared symbol of an id.
  static const tVectorSymbol& Symbol(tVectorSymbolID aSymbol);
};

// The instruments' painter: draws at a fixed scaling.
class tInstVectorSymbols : public tVectorSymbols
{
public:
  double Scaling() const { return fScaling; }
  void SetScaling(double aValue) { fScaling = aValue; }
  void DrawSymbol(QPainter& aCanvas, double aXpos, double aYpos, tVectorSymbolID aSymbol) const;

private:
  double fScaling = 1.0;
};

// Appends a straight arrow (vsArrowRight, vsArrowLeft, vsArrowUp or vsArrowDown) with shaft length
// aLength, moved down by aDY; any other id fails an assertion.
void AddArrowToPath(QPainterPath& aPath, tVectorSymbolID aID, double aLength, double aDY);
