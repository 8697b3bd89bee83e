#pragma once
// The text instruments: the melody of the shown question voice as text while it is sung or
// played. tInstToneNames writes the tone names in rows like a line of text; tInstToneLadder
// draws one rung per semitone of the melody's range, names the rungs in the current naming
// system and places every note as a coloured box on its rung. Both draw the sung pitch as a
// curve over their notes.
//
// tInstTextBase holds the shared note list (one tInstTextNoteInfo per note), the painting
// pipeline and the pitch curve. The offscreen bitmap is a cache: Refresh marks it dirty and the
// next paint rebuilds everything (PaintToOffscreenBmp runs only then); pitch data arriving in
// between is drawn onto it incrementally, each batch as a path of its own.
//
// Geometry is in bitmap pixels (logical units times ScreenMetrics.ScreenScale). Every value
// that divides by the number of notes divides by at least 1, and a note's played duration of 0
// maps to the note's left edge, so no infinite or NaN coordinate reaches an integer conversion
// or a font size. Note infos are reached by index only through NoteInfo, which checks the index
// (a pitch item may name a note of a voice changed since the last paint) and raises
// std::out_of_range.
//
// Implementation files: uInstNoteNames.cpp (the base and the tone names),
// uInstNoteNames_Curve.cpp (the pitch curve), uInstNoteNames_Ladder.cpp (the tone ladder).

#include "controls/uVectorSymbols.h"
#include "input/uInstBase.h"

#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class tAccidental;
class tKey;
class tListOfPitch;
class tPitchItem;
class tVoiceItemPitchList;
class tVoiceStaff;

// One note of the shown voice as the text instruments lay it out.
struct tInstTextNoteInfo
{
  QString Text;  // the tone name as shown; "//" for a rest; empty for a note tied from the previous one
  double TextWidth = 0;
  double TextHeight = 0;
  int RelativeTone = 0;            // 0..11 from the ladder's root (tone ladder only)
  int8_t Accidental = 0;           // the accidental code shown (tone ladder)
  int8_t AccidentalRelative = 0;   // the accidental code of the relative tone in the key (tone ladder)
  QRectF Rect;                     // where the text or box is drawn (bitmap pixels)
  int Row = 0;                     // text row (tone names; 0 in the ladder)
  tAlphaColor Color = 0xFFFFFFFF;  // text colour (tone names)
};
using tInstTextNoteInfoList = std::vector<tInstTextNoteInfo>;

// What an offscreen instrument paints straight (PaintClientStraight) lands where its bitmap's copy
// would: aCanvas saved, clipped to aClient and mapped from aViewport (bitmap pixels) onto it. The
// caller restores aCanvas.
void BeginStraightPaint(QPainter& aCanvas, const QRectF& aClient, const QRectF& aViewport);

class tInstTextBase : public tInstOffscreenBase
{
public:
  static constexpr tAlphaColor cColorHighlighted = 0xFF87B3DF;
  static constexpr tAlphaColor cColorNotEvaluated = 0xFFFFFFFF;

  explicit tInstTextBase(tInstrumentType aInstrumentType, QWidget* aOwner = nullptr);
  ~tInstTextBase() override;

  // Empties the note list and the highlights.
  void Clear();
  void ClearHighlighted() { fHighlightedElements = 0; }
  // Marks the bitmap for rebuilding and invalidates the control.
  void Refresh();
  // Clears the highlights; for aBar >= 0 with a visible question voice marks every note index
  // below 64 in that bar; then Refresh.
  void SetBarPlaying(int aBar);

  bool OneToneMode() const { return fOneToneMode; }
  bool ShowPitchCurve() const { return fShowPitchCurve; }
  // A new value refreshes.
  void SetShowPitchCurve(bool aValue);
  uint64_t HighlightedElements() const { return fHighlightedElements; }
  bool DoRecalculate() const { return fDoRecalculate; }

  // The selected question voice of the instrument's score; nullptr without one.
  tVoiceStaff* GetShownQuestionVoice() const;

  // ---- inherited operations ----
  void Resized() override;
  double GetMinimumHeight() const override { return 200; }
  // Does not call the inherited handler.
  void ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData) override;
  // Repaints the bitmap only while it is marked for rebuilding.
  void PaintToOffscreenBmp(const QRectF& aClientRect) override;
  // The instrument's drawing made straight onto aCanvas where the bitmap's copy would stand
  // (clipped to the client), so that its texts reach a recording as texts. Always true.
  bool PaintClientStraight(QPainter& aCanvas, const QRectF& aClientRect) override;

  // ---- virtual operations, in slot order ----
  // Background, caption and layout; the subclasses then draw their content.
  virtual void PaintToCanvas(QPainter& aCanvas);
  // fOneToneMode: the voice has fewer than two notes.
  virtual void CalculateToneRange(tVoiceStaff& aVoice);
  virtual void CalculateFontSizes(tInstTextNoteInfoList& aNoteInfoList) = 0;
  virtual void CalculatePitchCurveThickness() = 0;
  virtual void BuildNoteInfos(tVoiceStaff& aVoice, tInstTextNoteInfoList& aNoteInfoList);
  virtual void MeasureTexts(QPainter& aCanvas, tInstTextNoteInfoList& aNoteInfoList);
  virtual void LayoutNotes(tVoiceStaff& aVoice, tInstTextNoteInfoList& aNoteInfoList) = 0;
  // The tone's name in the program-wide naming with its octave markings, as the user reads it
  // (with the signs "♭" and "♯"): for drawing only.
  virtual QString GetToneText(int aMidiTone, const tAccidental* aAccidental, const tKey* aKey) const;

  // The curve of pitch items of aPitchList (aPitches: only these items; nullptr: the whole list),
  // as one path stroked black at the curve thickness, then white at half of it.
  void DrawPitchCurve(QPainter& aCanvas, tVoiceItemPitchList* aPitchList, const tListOfPitch* aPitches = nullptr);
  // x of a time (ms) inside the note's rectangle: its played start and duration map linearly
  // onto the rectangle; a duration that is not positive gives the left edge.
  double CalculatePitchItemX(int aTime, int aTempo, int aNoteIndex) const;
  // y of the item's pitch, its distance from the written note folded into -6..+5 semitones,
  // kept inside the note's row.
  double CalculatePitchItemY(const tPitchItem& aItem, int aNoteIndex) const;

  // The checked access to the note list; std::out_of_range outside it.
  const tInstTextNoteInfo& NoteInfo(int aIndex) const;
  const tInstTextNoteInfoList& NoteInfoList() const { return fNoteInfoList; }
  const std::vector<QRectF>& RowRects() const { return fRowRects; }
  const QMarginsF& TextMargins() const { return fTextMargins; }
  double ClientWidth() const { return fClientWidth; }
  double ClientHeight() const { return fClientHeight; }
  double MaxTextWidth() const { return fMaxTextWidth; }
  double MaxTextHeight() const { return fMaxTextHeight; }
  double TextDeltaX() const { return fTextDeltaX; }
  double SemiToneDeltaY() const { return fSemiToneDeltaY; }
  double ToneFontSize() const { return fToneFontSize; }
  double PitchCurveThickness() const { return fPitchCurveThickness; }
  // The path the last DrawPitchCurve stroked (for checks of its strokes).
  const QPainterPath& LastCurvePath() const { return fLastCurvePath; }

  // The colour of a note's text by its evaluation (white when not evaluated).
  static tAlphaColor EvaluationColor(tNoteEvaluation aEvaluation);

protected:
  // Left and right s x 70 (at least the safe side margin), top s x 32, bottom s x 20; the client
  // size is the bitmap's less the margins.
  void CalculateMargins();
  // The number of notes as a divisor: at least 1.
  int NoteCountDivisor() const;
  // The question voice's pitch list; nullptr without one.
  tVoiceItemPitchList* ShownPitchList() const;
  // The checked access to the shown voice's notes; std::out_of_range outside it.
  static tNote* VoiceNote(const tVoiceStaff& aVoice, int aIndex);
  static double ScreenScale();

  uint64_t fHighlightedElements = 0;
  bool fOneToneMode = false;
  bool fShowPitchCurve = false;
  bool fDoRecalculate = true;
  QMarginsF fTextMargins;
  double fClientWidth = 0;
  double fClientHeight = 0;
  double fMaxTextWidth = 0;
  double fMaxTextHeight = 0;
  double fTextDeltaX = 0;
  double fSemiToneDeltaY = 10;
  bool fUsesNoteSpacing = false;
  double fToneFontSize = 16;
  double fPitchCurveThickness = 4;
  tInstTextNoteInfoList fNoteInfoList;
  std::vector<QRectF> fRowRects;

private:
  struct tCurveState
  {
    int PrevRow = -1;
    int PrevNote = -1;
  };
  void AddAudioPitchItem(QPainterPath& aPath, const tPitchItem& aItem, int aTempo, tCurveState& aState) const;
  void AddMidiPitchItem(QPainterPath& aPath, const tPitchItem& aItem, int aTempo) const;

  QPainterPath fLastCurvePath;
  bool fPaintingStraight = false;  // while PaintClientStraight runs
};

// The tone names in rows, like a line of text.
class tInstToneNames : public tInstTextBase
{
public:
  explicit tInstToneNames(QWidget* aOwner = nullptr);

  void PaintToCanvas(QPainter& aCanvas) override;
  // 0.5 x sqrt(client area / notes), limited to s x 16 .. s x 60.
  void CalculateFontSizes(tInstTextNoteInfoList& aNoteInfoList) override;
  // 0.4 x the semitone height.
  void CalculatePitchCurveThickness() override;
  void LayoutNotes(tVoiceStaff& aVoice, tInstTextNoteInfoList& aNoteInfoList) override;

  int GetLowestTone() const override { return 0; }
  int GetHighestTone() const override { return 127; }
};

// One rung of the tone ladder.
struct tGridLineInfo
{
  int Tone = 0;
  QString Name;
  QString NameSharp;
  QString NameFlat;
  int RelativeTone = 0;
  bool IsDiatonic = false;
};
using tGridLineInfoList = std::vector<tGridLineInfo>;

// A ladder of semitones with the notes as coloured boxes on their rungs.
class tInstToneLadder : public tInstTextBase
{
public:
  explicit tInstToneLadder(QWidget* aOwner = nullptr);
  ~tInstToneLadder() override;

  double GetMinimumHeight() const override { return 150; }
  int GetLowestTone() const override { return 0; }
  int GetHighestTone() const override { return 127; }

  void PaintToCanvas(QPainter& aCanvas) override;
  void CalculateToneRange(tVoiceStaff& aVoice) override;
  void CalculateFontSizes(tInstTextNoteInfoList& aNoteInfoList) override;
  void CalculatePitchCurveThickness() override;
  void BuildNoteInfos(tVoiceStaff& aVoice, tInstTextNoteInfoList& aNoteInfoList) override;
  void MeasureTexts(QPainter& aCanvas, tInstTextNoteInfoList& aNoteInfoList) override;
  void LayoutNotes(tVoiceStaff& aVoice, tInstTextNoteInfoList& aNoteInfoList) override;

  // The rungs of relative tone 0 to 11 are filled in these colours.
  static tAlphaColor RelativeToneColor(int aRelativeTone);
  // The symbol marking an evaluated note (vsNone for neNotEvaluated).
  static tVectorSymbolID EvaluationSymbol(tNoteEvaluation aEvaluation);

  int ToneHighestLine() const { return fToneHighestLine; }
  int ToneLowestLine() const { return fToneLowestLine; }
  int NotationRoot() const { return fNotationRoot; }
  bool IsAbsolute() const { return fIsAbsolute; }
  double BottomLineY() const { return fBottomLineY; }
  double MaxToneWidth() const { return fMaxToneWidth; }
  double LadderLeft() const { return fLadderLeft; }
  double LadderRight() const { return fLadderRight; }
  double LegendFontSize() const { return fLegendFontSize; }
  double VectorSymbolScaling() const { return fVectorSymbols->Scaling(); }
  // The rungs of the last paint, lowest first.
  const tGridLineInfoList& GridLines() const { return fGridLines; }

protected:
  void DrawLadder(QPainter& aCanvas, const tKey* aKey);
  void DrawNotes(QPainter& aCanvas, tVoiceStaff& aVoice);

private:
  int SharpSpelling(const tKey* aKey, int aTone) const;
  int FlatSpelling(const tKey* aKey, int aTone) const;

  int fToneHighestLine = 72;
  int fToneLowestLine = 60;
  int fNotationRoot = 60;
  bool fIsAbsolute = true;
  double fBottomLineY = 0;
  double fMaxToneWidth = 0;
  double fLadderLeft = 0;
  double fLadderRight = 0;
  uint16_t fSharpRelativeTonesUsed = 0;
  uint16_t fFlatRelativeTonesUsed = 0;
  uint16_t fTonesUsed = 0;
  std::unique_ptr<tInstVectorSymbols> fVectorSymbols;
  double fLegendFontSize = 10;
  tGridLineInfoList fGridLines;
};
