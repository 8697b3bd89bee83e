#pragma once
// Controls that draw a symbol over (or instead of) a skinned button's look: a plain vector-symbol
// control, the icon button (a vector symbol beside or instead of its text, in the text colour of
// its state) and the music-symbol buttons, which draw notation glyphs with the shared renderer
// StaffTruetype (a note or rest, plain, dotted or as a tuplet figure; a group of notes; a time
// signature). The note toolbar's buttons reuse the drawing helpers of tCtrlSkinBtnNoteBase.
//
// No Q_OBJECT here: the kit's moc unit would otherwise see the theory's note header beside the
// foundation's form helpers.

#include "controls/uCtrlSkinBtn.h"
#include "controls/uVectorSymbols.h"
#include "theory/uNote.h"

#include <QRectF>
#include <QStringList>
#include <QString>

#include <vector>

class QPainter;
class tStaffTruetype;

enum class tVectorSymbolAlign : uint8_t { vsaCenter, vsaLeading, vsaTrailing, vsaTextLeading, vsaTextTrailing };
KV_ENUM_LAST(tVectorSymbolAlign, vsaTextTrailing)

// One built-in vector symbol in one colour, centred on the control plus an offset.
class tCtrlVectorSymbol : public tCtrlDoubleBuffer
{
public:
  explicit tCtrlVectorSymbol(QWidget* aOwner = nullptr);

  double VectorSymbolScale() const { return fVectorSymbolScale; }
  void SetVectorSymbolScale(double aValue);
  tVectorSymbolID VectorSymbolID() const { return fVectorSymbolID; }
  void SetVectorSymbolID(tVectorSymbolID aValue);
  double VectorSymbolOffsetX() const { return fVectorSymbolOffsetX; }
  void SetVectorSymbolOffsetX(double aValue);
  double VectorSymbolOffsetY() const { return fVectorSymbolOffsetY; }
  void SetVectorSymbolOffsetY(double aValue);
  tAlphaColor VectorSymbolColor() const { return fVectorSymbolColor; }
  void SetVectorSymbolColor(tAlphaColor aValue);

protected:
  void InternalPaint(QPainter& aCanvas) override;

private:
  double fVectorSymbolScale = 1.0;
  tVectorSymbolID fVectorSymbolID = tVectorSymbolID::vsNone;
  double fVectorSymbolOffsetX = 0;
  double fVectorSymbolOffsetY = 0;
  tAlphaColor fVectorSymbolColor = 0xFF000000;
};

// A skinned button with a vector symbol in the text colour of its current state.
class tCtrlSkinBtnIcon : public tCtrlSkinBtn
{
public:
  explicit tCtrlSkinBtnIcon(QWidget* aOwner = nullptr);

  double VectorSymbolScale() const { return fVectorSymbolScale; }
  void SetVectorSymbolScale(double aValue);
  tVectorSymbolID VectorSymbolID() const { return fVectorSymbolID; }
  void SetVectorSymbolID(tVectorSymbolID aValue);
  double VectorSymbolOffsetX() const { return fVectorSymbolOffsetX; }
  void SetVectorSymbolOffsetX(double aValue);
  double VectorSymbolOffsetY() const { return fVectorSymbolOffsetY; }
  void SetVectorSymbolOffsetY(double aValue);
  tVectorSymbolAlign VectorSymbolHorizAlign() const { return fVectorSymbolHorizAlign; }
  void SetVectorSymbolHorizAlign(tVectorSymbolAlign aValue);
  bool VectorSymbolVisible() const { return fVectorSymbolVisible; }
  void SetVectorSymbolVisible(bool aValue);

  // Leading when the symbol leads (the text then starts at the left), else the text settings'.
  tTextAlign GetTextHorizAlign() const override;

protected:
  void InternalPaint(QPainter& aCanvas) override;
  // A symbol trailing the text stands right of it.
  double TextTrailingReserve() const override;
  // A symbol leading the text keeps the text a gap to its right.
  double TextLeadingReserve() const override;

private:
  double fVectorSymbolScale = 1.0;
  tVectorSymbolID fVectorSymbolID = tVectorSymbolID::vsNone;
  double fVectorSymbolOffsetX = 0;
  double fVectorSymbolOffsetY = 0;
  tVectorSymbolAlign fVectorSymbolHorizAlign = tVectorSymbolAlign::vsaCenter;
  bool fVectorSymbolVisible = true;
};

// The base of the buttons that draw notation glyphs. Its InternalPaint paints the skinned button
// and prepares the shared renderer (colours, canvas, line height Round(scale factor x 9)); the
// helpers draw with it, in canvas pixels.
class tCtrlSkinBtnNoteBase : public tCtrlSkinBtnInternal
{
public:
  explicit tCtrlSkinBtnNoteBase(QWidget* aOwner = nullptr);

  void DrawNote(QPainter& aCanvas, int aX, int aY, tNoteValue aNoteValue, bool aDotted);
  void DrawBeamedNotes(int aY, tNoteValue aNoteValue, const std::vector<int>& aXs);
  void DrawRest(QPainter& aCanvas, double aX, double aY, tNoteValue aNoteValue, bool aDotted);
  void DrawBracket(const QRectF& aRect);
  void DrawTupletNumber(int aX, int aY, tNoteType aNoteType);
  void SaveFontFamily(QPainter& aCanvas);
  void RestoreFontFamily(QPainter& aCanvas);

protected:
  void InternalPaint(QPainter& aCanvas) override;
  // True when the renderer was prepared (text settings and renderer present).
  bool fGlyphsReady = false;
  QPainter* fGlyphCanvas = nullptr;

private:
  QStringList fFontFamilyBackup;
};

// One note or rest, plain, dotted or as a tuplet figure.
class tCtrlSkinBtnNote : public tCtrlSkinBtnNoteBase
{
public:
  tCtrlSkinBtnNote(QWidget* aOwner, tNoteValue aNoteValue, tNoteType aNoteType, bool aRest, double aScaleFactor);

  tNoteValue NoteValue() const { return fNoteValue; }
  tNoteType NoteType() const { return fNoteType; }
  bool Rest() const { return fRest; }

protected:
  void InternalPaint(QPainter& aCanvas) override;

private:
  tNoteValue fNoteValue;
  tNoteType fNoteType;
  bool fRest;
};

// A group of notes, beamed or not.
class tCtrlSkinBtnNoteList : public tCtrlSkinBtnNoteBase
{
public:
  tCtrlSkinBtnNoteList(QWidget* aOwner, const tNoteValueArray& aNoteValues, bool aIsBeamed);

  const tNoteValueArray& NoteValues() const { return fNoteValues; }
  bool IsBeamed() const { return fIsBeamed; }

protected:
  void InternalPaint(QPainter& aCanvas) override;

private:
  tNoteValueArray fNoteValues;
  bool fIsBeamed;
};

// A time signature.
class tCtrlSkinBtnTimeSignature : public tCtrlSkinBtnInternal
{
public:
  tCtrlSkinBtnTimeSignature(QWidget* aOwner, int aTimeSignatureUp, int aTimeSignatureDown, double aScaleFactor);

  int TimeSignatureUp() const { return fTimeSignatureUp; }
  int TimeSignatureDown() const { return fTimeSignatureDown; }

protected:
  void InternalPaint(QPainter& aCanvas) override;

private:
  int fTimeSignatureUp;
  int fTimeSignatureDown;
};
