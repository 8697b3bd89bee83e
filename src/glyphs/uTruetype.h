#pragma once
// The music-font glyph renderer: note heads with stems and flags, rests, dots, accidentals, clefs,
// time signatures, tuplet digits, chord symbols and texts with flat signs, drawn on a QPainter
// and sized from one number, the line height (the distance in pixels between two staff lines).
// Two styles, classical and jazz, differ in fonts, glyph placement and a few constants. The base
// class also draws the shapes no glyph covers (ties, parentheses, brackets, braces) from path
// templates (uTruetype_Paths.cpp).
//
// Glyphs are identified by the notation's own one-byte codes (207 black head, 98 flat, ...),
// mapped to the SMuFL code points of the packaged music fonts. Each glyph's origin (left end of
// its baseline) is put where the placement arithmetic puts a symbol box's top-left corner; the
// offsets (GetSymbolOffset) come from the fonts' SMuFL metadata so that the reference points keep
// their meaning (a note head's centre, a clef's line, an accidental's right edge).
//
// Colours: glyph outlines and texts are filled with the painter's brush; stems and path shapes
// are stroked with its pen (stems take the brush colour).

#include "glyphs/uPlacements.h"
#include "theory/uLabels.h"
#include "theory/uNote.h"

#include <QHash>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QFont;
class QPainter;

enum class tTTFStyle : uint8_t { ttNone, ttClassical, ttJazz };
KV_ENUM_LAST(tTTFStyle, ttJazz)

// ---------------------------------------------------------------------------------------------
// Fonts

// Loads the music fonts from aFolder/<package>/ (bravura, petaluma, petalumascript: the .otf and
// the SMuFL metadata.json, read once, refused above cMusicMetadataMaxBytes) and installs the
// substitutions from the notation's family names to the packaged fonts. Needs the application
// object. A family that fails is reported once as an internal warning and draws nothing.
// True when every family loaded.
bool RegisterMusicFonts(const QString& aFolder);
inline constexpr qint64 cMusicMetadataMaxBytes = 4 * 1024 * 1024;
// Makes the proportional font the application's font: the signs font built into aFolder
// (signs/KorvaneSigns-<style>.ttf) ahead of it for the flat, natural and sharp, the signs font and
// then the symbols font behind it for what it lacks; and the family the HTML panels name
// (cFontInterfaceNamed) a stand-in for that list. Without the built font the signs fall back as far
// as they must. Needs the application object.
void SetInterfaceFont(const QString& aFolder);
// True when glyphs of the family (one of the notation's family names) can be drawn.
bool MusicFontUsable(const QString& aFamily);

// The SMuFL code point of a glyph code (0 when the code has none). Digits "0".."9" (48..57) are
// the time-signature digits.
char16_t SmuflCodePoint(int aCode);

// The outline box and stem anchors of a glyph from the SMuFL metadata, in staff spaces, y up.
struct tSmuflGlyphMetrics
{
  bool Valid = false;
  QPointF BoxSW;
  QPointF BoxNE;
  bool HasStemUpNW = false;
  QPointF StemUpNW;
  bool HasStemDownSW = false;
  QPointF StemDownSW;
};
// The metadata of the music font of a style for a glyph code (invalid when not loaded).
tSmuflGlyphMetrics MusicGlyphMetrics(tTTFStyle aStyle, int aCode);
// The engraving defaults of a music font's metadata that the notation uses, in staff spaces.
struct tSmuflEngravingDefaults
{
  // How far a ledger line reaches past each side of its note head.
  double LedgerLineExtension = cSmuflLedgerLineExtension;
  static constexpr double cSmuflLedgerLineExtension = 0.4;  // when the font names none
};
// The engraving defaults of the music font of a style (the fallbacks when not loaded).
tSmuflEngravingDefaults MusicEngravingDefaults(tTTFStyle aStyle);
// Reads the boxes and anchors of the renderer's glyphs from a SMuFL metadata file, keyed by glyph
// code; false (aError says why, aMetrics empty) when the file is missing, larger than
// cMusicMetadataMaxBytes, not JSON, or lacks the box of one of the glyphs. aDefaults (when given)
// receives the file's engraving defaults; a value the file lacks, or gives outside 0..2 staff
// spaces, keeps its fallback.
bool ReadSmuflMetadata(const QString& aFile, QHash<int, tSmuflGlyphMetrics>& aMetrics, QString& aError,
                       tSmuflEngravingDefaults* aDefaults = nullptr);

// ---------------------------------------------------------------------------------------------
// The renderer

class tStaffTruetypeBase
{
public:
  tStaffTruetypeBase();
  virtual ~tStaffTruetypeBase();
  tStaffTruetypeBase(const tStaffTruetypeBase&) = delete;
  tStaffTruetypeBase& operator=(const tStaffTruetypeBase&) = delete;

  int Lineheight() const { return fLineHeight; }
  void SetLineheight(int aValue) { fLineHeight = aValue; }
  // The target painter (not owned).
  QPainter* Canvas() const { return fCanvas; }
  void SetCanvas(QPainter* aCanvas) { fCanvas = aCanvas; }
  const QString& FontName() const { return fFontName; }
  const QString& TextFontName() const { return fTextFontName; }

  // What is drawn is recorded into aLog while it is set (not owned; null: nothing recorded).
  void SetPlacementLog(tPlacementLog* aLog) { fPlacements = aLog; }
  tPlacementLog* PlacementLog() const { return fPlacements; }
  // While on, PaintText draws its texts as texts (in the same font and place) instead of filling
  // their outlines, so that a device recording the paint sees them as texts.
  void SetTextsAsTexts(bool aOn) { fTextsAsTexts = aOn; }

  // The painter's font becomes the music font at 100 % (four line heights).
  void Update();
  // The painter's font size := aPercent x line height x 0.04 pixels.
  void SetFontPercent(double aPercent);
  // (aPercent x line height + 50) div 100.
  int GetScaled(int aPercent) const;
  double GetScaledF(double aScale) const { return aScale * fLineHeight; }

  virtual void DrawNoteWStem(int aNoteX, int aNoteY, tNoteValue aNoteValue, tNoteHeadStyle aHeadStyle,
                             tStemDirection aStemDirection, QPoint aStemOrigin) = 0;
  virtual void DrawDot(double aX, double aY) = 0;
  virtual void DrawRedDot(double aX, double aY) = 0;
  virtual void DrawTimeSignature(int aX, int aY, int aUp, int aDown) = 0;
  virtual void DrawRest(double aX, double aY, tNoteValue aNoteValue) = 0;
  virtual void DrawAccidental(double aX, double aY, int aAccidental, double aScale = 1.0,
                              bool aDrawExtraNatural = false) = 0;
  virtual void DrawClef(int aX, int aY, tClefType aClefType) = 0;
  virtual void DrawTupletNumber(int aX, int aY, int aNumber) = 0;
  virtual void DrawFullNote(tNote& aNote, tStemDirection aStemDirection, bool aOffsetDot) = 0;
  virtual void DrawFullRest(double aX, double aY, tNoteValue aNoteValue, bool aDotted) = 0;

  // Shapes (uTruetype_Paths.cpp).
  void DrawTieCurve(int aLeft, int aRight, int aY, tStemDirection aTieDirection);
  void DrawParenthesis(int aX, int aTop, int aBottom, bool aStart);
  void DrawBracketSimple(const tRect& aRect, double aThickness, double aOffsetLeft);
  void DrawBracketStraight(const tRect& aRect, double aThickness, double aOffsetLeft, bool aDrawOnlyLine);
  void DrawBracketCurly(const tRect& aRect);
  void DrawBraceGrandStaff(const tRect& aRect);
  void DrawBraceLong(const tRect& aRect);
  int ParenthesisWidth() const;
  // How far a bracket's curve (with its outline) bulges past its ends.
  double ParenthesisBulge() const { return GetScaledF(0.5); }
  // How far left of the x it is drawn at a closing bracket's ends stand.
  int ParenthesisReach() const;

protected:
  // The drawing primitives every operation goes through. PaintGlyph fills the outline of glyph
  // aCode with its origin (left end of the baseline) at aOrigin, the font at aPercent; PaintText
  // fills aText with the painter's current font, its first line's top at the top of aBox (no
  // wrap); PaintPath fills (brush) or strokes (pen) a path.
  virtual void PaintGlyph(int aCode, QPointF aOrigin, double aPercent);
  virtual void PaintText(const QString& aText, const QRectF& aBox);
  virtual void PaintPath(const QPainterPath& aPath, bool aFill);
  // The outline box of glyph aCode drawn with its origin at aOrigin and the font at aPercent, in
  // the painter's coordinates: here the font's ascent and descent over the glyph's advance.
  virtual QRectF GlyphBox(int aCode, QPointF aOrigin, double aPercent) const;
  // A box in the painter's coordinates recorded in device pixels (with a log only).
  void Place(tPlacedKind aKind, const QRectF& aBox, int aCode = 0);

  // The music or text font at a pixel size for the painter's device.
  QFont MakeFont(const QString& aFamily, double aPixelSize) const;
  // The advance of a glyph at a percentage, and of a text in the painter's current font.
  double GlyphAdvance(int aCode, double aPercent) const;
  double TextAdvance(const QString& aText) const;
  double FontPercent() const { return fFontPercent; }

  int fLineHeight = 10;
  QPainter* fCanvas = nullptr;
  QString fFontName;
  QString fTextFontName;
  tPlacementLog* fPlacements = nullptr;
  Qt::BrushStyle fOldBrushStyle = Qt::SolidPattern;
  QString fFontPath;
  QString fTextFontPath;
  bool fUseIOSoffset = false;

private:
  void StrokeLine(QPointF aFrom, QPointF aTo, double aThickness);
  void FillTemplate(const QString& aTemplate, double aScaleX, double aScaleY, double aDX, double aDY);

  double fFontPercent = 100;
  bool fTextsAsTexts = false;
};

class tStaffTruetype : public tStaffTruetypeBase
{
public:
  tTTFStyle TTFStyle() const { return fTTFStyle; }

  void DrawNoteWStem(int aNoteX, int aNoteY, tNoteValue aNoteValue, tNoteHeadStyle aHeadStyle,
                     tStemDirection aStemDirection, QPoint aStemOrigin) override;
  void DrawDot(double aX, double aY) override;
  void DrawRedDot(double aX, double aY) override;
  void DrawTimeSignature(int aX, int aY, int aUp, int aDown) override;
  void DrawRest(double aX, double aY, tNoteValue aNoteValue) override;
  void DrawAccidental(double aX, double aY, int aAccidental, double aScale = 1.0,
                      bool aDrawExtraNatural = false) override;
  void DrawClef(int aX, int aY, tClefType aClefType) override;
  void DrawTupletNumber(int aX, int aY, int aNumber) override;
  // The base's three-argument form: normal head style.
  void DrawFullNote(tNote& aNote, tStemDirection aStemDirection, bool aOffsetDot) override;
  void DrawFullRest(double aX, double aY, tNoteValue aNoteValue, bool aDotted) override;
  // The x and y placement offsets of a glyph in pixels at the current line height.
  virtual void GetSymbolOffset(int aCode, double& aX, double& aY) = 0;

  void DrawFullNote(tNote& aNote, tStemDirection aStemDirection, bool aOffsetDot, tNoteHeadStyle aHeadStyle);
  void DrawText(double aX, double aY, const QString& aText, tAlphaColor aColor, int aScaledSize);
  void BeginDrawText(tAlphaColor aColor, int aScaledSize);
  void EndDrawText();
  void BeginDrawNote(tAlphaColor) {}
  void EndDrawNote() {}
  void DrawChordSymbol(tNote& aNote, int aRowTop, tAlphaColor aColor);
  // A stem of the renderer's thickness from the head's stem origin to y = aPixelTo, in the fill
  // colour (the staff draws the stems of beamed notes to their beam).
  void DrawStemTo(QPoint aStemOrigin, int aPixelTo);

  // The box of the glyph from the music font's metadata (the base's when it has none).
  QRectF GlyphBox(int aCode, QPointF aOrigin, double aPercent) const override;
  // How far a ledger line reaches past each side of a head, in pixels (the font's own default).
  double LedgerLineExtension() const;
  // The width of the head (or rest) as drawn: the jazz style draws heads at 85 to 91 %.
  double GetNoteHeadWidth(tNoteValue aNoteValue, tNoteHeadStyle aNoteHeadStyle, bool aIsRest);
  // The font percentage a head of the value is drawn at (100 in the classical style).
  double HeadPercent(tNoteValue aNoteValue) const;
  int TonicToneWidth();
  int FirstToneWidth();
  // The room of the tonic tones in brackets (the staff's layout leaves it before the time
  // signature); TonicTonesOffset: a bracket and the first tone's sign (with an extra natural).
  int TonicTonesWidth(bool aDoubleAccidentals);
  // The white between the tonic tones' column and the first tone's sign (line heights).
  static constexpr double cFirstToneGap = 0.5;
  double TonicTonesOffset(const tAccidental* aAccidental);
  int AccidentalWidth(int aAccidental) const;
  // The width of an accidental's outline box (the font's metadata; its advance when not loaded),
  // in pixels: some signs ink past their advance.
  double AccidentalInkWidth(int aAccidental) const;
  double NaturalSignWidth() const { return GetScaledF(0.59 + 0.4); }
  int ClefWidth(tClefType aClefType);
  // The outline boxes (painter coordinates) of the clef glyph DrawClef draws at (aX, aY) (empty
  // without one; sets the clef's font percentage) and of the digits DrawTimeSignature draws.
  QRectF ClefBox(int aX, int aY, tClefType aClefType);
  QRectF TimeSignatureBox(int aX, int aY, int aUp, int aDown) const;
  // The wider of the two numbers (the classical style: the upper number's width).
  int TimeSignatureWidth(int aUp, int aDown) const;
  // The jazz style's time-signature digits: their tallest is cJazzTimeSignatureHeight line
  // heights, the two numbers cJazzTimeSignatureGap apart about the middle line.
  double JazzTimeSignaturePercent() const;
  static constexpr double cJazzTimeSignatureHeight = 2.2;
  static constexpr double cJazzTimeSignatureGap = 0.25;
  int GetFlagWidth(bool aStemUp) const;
  // Percent of the line height.
  int GetStemLength(tNoteValue aNoteValue, bool aStemUp) const;
  QPoint GetStemStartpointOffset(tNoteHeadStyle aHeadStyle, tStemDirection aStemDirection) const;
  QPoint GetStemStartpointOffsetScaled(tNoteHeadStyle aHeadStyle, tStemDirection aStemDirection) const;
  double GetDotOffsetXToNote(tNoteValue aNoteValue) const;
  double GetDotOffsetXToRest(tNoteValue aNoteValue) const;
  // In line heights: aExtra + the distance of the accidental's sign from the note.
  static double AccidentalOffset(int aAccidental, double aExtra);
  static int SelectAccidentalGlyph(int aAccidental);
  // The clef's glyph (0: none); sets the font percentage of the clef.
  int SelectClefGlyph(tClefType aClefType);

protected:
  explicit tStaffTruetype(tTTFStyle aStyle);
  // The offsets of a glyph from the SMuFL metadata, in line heights (see the file comment).
  void MetadataOffset(int aCode, double& aX, double& aY) const;
  // The offset of a glyph of this style's table (its percussion clef aPercussionClef), in pixels;
  // an unknown glyph is reported as aClassName's and gives (0, 0).
  void StyleSymbolOffset(int aCode, int aPercussionClef, const char* aClassName, double& aX, double& aY) const;

  tTTFStyle fTTFStyle = tTTFStyle::ttNone;

private:
  void DrawStem(QPoint aStemOrigin, tNoteValue aNoteValue, bool aStemUp);
  // A glyph with its origin (left end of the baseline) and font percentage.
  struct tGlyphAt
  {
    int Code;
    QPointF Origin;
    double Percent;
  };
  // Where DrawTimeSignature puts each digit.
  std::vector<tGlyphAt> TimeSignatureGlyphs(int aX, int aY, int aUp, int aDown) const;
  // The origin of clef glyph aGlyph drawn at (aX, aY).
  QPointF ClefOrigin(int aX, int aY, int aGlyph);
  // The advance of a number's time-signature digits at a percentage.
  double NumberWidth(int aNumber, double aPercent) const;
  // Glyph aCode with the symbol box's top-left at (aLeft, aTop).
  void GlyphInBox(int aCode, double aLeft, double aTop, double aPercent) { PaintGlyph(aCode, {aLeft, aTop}, aPercent); }
  // A glyph placed by its box top (time-signature digits, the jazz chord signs).
  void GlyphsByTop(const std::vector<int>& aCodes, double aLeft, double aTop, double aPercent);
  double BaselineByTop(double aTop, double aPercent) const;
  bool IsJazz() const { return fTTFStyle == tTTFStyle::ttJazz; }

  double fTextPixelSize = 0;
};

class tClassicTruetype : public tStaffTruetype
{
public:
  explicit tClassicTruetype(const QString& aFolder);
  bool LoadFont() { return true; }
  void GetSymbolOffset(int aCode, double& aX, double& aY) override;
};

class tJazzTruetype : public tStaffTruetype
{
public:
  explicit tJazzTruetype(const QString& aFolder);
  bool LoadFont() { return true; }
  void GetSymbolOffset(int aCode, double& aX, double& aY) override;
};

// A new renderer of a style (nullptr for ttNone).
std::unique_ptr<tStaffTruetype> CreateStaffTruetype(tTTFStyle aStyle);
// The shared renderer of the controls that draw single symbols (may be null).
extern std::unique_ptr<tStaffTruetype> StaffTruetype;

// Keeps the shared renderer when it has aStyle already, else replaces it (ttNone frees it).
void SelectStaffTruetypeStyle(tTTFStyle aStyle);

// ---------------------------------------------------------------------------------------------
// Path strings: a small SVG-like language ("M x,y;c x1,y1 x2,y2 x,y;v -height;Z").

enum class tPathCommandType : uint8_t {
  pctNone,
  pctMoveTo,
  pctMoveToRel,
  pctLineTo,
  pctLineToRel,
  pctHLineTo,
  pctHLineToRel,
  pctVLineTo,
  pctVLineToRel,
  pctCurveTo,
  pctCurveToRel,
  pctClosePath
};
KV_ENUM_LAST(tPathCommandType, pctClosePath)

struct tPathCommandData
{
  tPathCommandType Command = tPathCommandType::pctNone;
  QPointF CommandPoints[4];
};
using tPathCommandDataList = std::vector<tPathCommandData>;

class tPathCommand
{
public:
  // Appends the commands of aStr; true only when every command parsed.
  static bool ParseCommands(tPathCommandDataList& aList, const QString& aStr);
  // Replays the commands into aPath (relative commands from the current point).
  static void AppendCommands(QPainterPath& aPath, const tPathCommandDataList& aList);
};

// The path templates ("height" is replaced by a number before parsing).
extern const char* const cPathCurlyBracket;
extern const char* const cPathGrandStaffBrace;
extern const char* const cPathLongBrace;
