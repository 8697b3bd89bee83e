#pragma once
// Text labels of a score (note, page and stave labels): caption, style, alignment, padding,
// colours and frame; their layout on a canvas and their record in the score stream. Also the
// mapping from a question relation to a label style (tLabelUtils).
//
// The canvas is a QPainter: text is measured with the painter's font.

#include "foundation/uEnum.h"

#include <QString>

#include <cstdint>

class QIODevice;
class QPainter;
enum class tVoiceListVersion : uint8_t;
enum class tQuestionRelation : uint8_t;

// An integer rectangle whose right and bottom edges are exclusive (width = Right - Left).
struct tRect
{
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  constexpr int32_t Width() const { return Right - Left; }
  constexpr int32_t Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr void Offset(int32_t aDeltaX, int32_t aDeltaY)
  {
    Left += aDeltaX;
    Right += aDeltaX;
    Top += aDeltaY;
    Bottom += aDeltaY;
  }
  friend constexpr bool operator==(const tRect&, const tRect&) = default;
};

struct tPoint
{
  int32_t X = 0;
  int32_t Y = 0;
  friend constexpr bool operator==(const tPoint&, const tPoint&) = default;
};

// ARGB colour, 8 bits each, alpha in the top byte.
using tAlphaColor = uint32_t;

enum class tLabelStyle : uint8_t { lsNone, lsCorrect, lsWrong, lsChord };
KV_ENUM_LAST(tLabelStyle, lsChord)

enum class tHorizontalAlignment : uint8_t { haLeft, haCenter, haRight };
KV_ENUM_LAST(tHorizontalAlignment, haRight)

enum class tVerticalAlignment : uint8_t { vaTop, vaCenter, vaBottom };
KV_ENUM_LAST(tVerticalAlignment, vaBottom)

class tLabelBase
{
public:
  explicit tLabelBase(const QString& aCaption);
  virtual ~tLabelBase() = default;
  tLabelBase(const tLabelBase&) = delete;
  tLabelBase& operator=(const tLabelBase&) = delete;

  virtual void SetStyle(tLabelStyle aStyle);
  virtual void SetCaption(const QString& aCaption);
  virtual void HorizontalLayoutChanged() {}
  virtual void VerticalLayoutChanged() {}
  // Copies horizontal position, text colour, frame flag and colour, caption, rectangle and
  // paddings (nothing for nullptr).
  virtual void Assign(const tLabelBase* aLabelBase);
  // Moves the rectangle to Left = aNewX keeping its width (widened to 2 x PadX when narrower);
  // the text origin moves by the same distance.
  virtual void MoveX(int32_t aNewX);
  virtual void MoveY(int32_t aNewY);
  // Sizes the rectangle horizontally from the caption's width on the canvas; PadX is a
  // percentage of aLineHeight here.
  virtual void CalcXPos(QPainter& aCanvas, int32_t aLineHeight);
  virtual void CalcYPos(QPainter& aCanvas);
  // Lays the label out, draws its frame when framed, then the caption at the text origin.
  virtual void DoRender(QPainter& aCanvas, int32_t aLineheight, bool aIsJazzFont);

  void DrawFrame(QPainter& aCanvas) const;

  // The score-stream record: flags, style and alignment codes, caption.
  int WriteToStream(QIODevice& aStream, tVoiceListVersion aVersion) const;
  [[nodiscard]] bool ReadFromStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData);

  uint8_t StyleAsV8() const;
  bool SetStyleFromV8(uint8_t aV8Style);
  bool SetAlignFromV8(uint8_t aV8AlignH, uint8_t aV8AlignV);

  const QString& Caption() const { return fCaption; }
  int32_t TextX() const { return fX; }
  int32_t TextY() const { return fY; }
  const tRect& LabelRect() const { return fRect; }
  int32_t PadX() const { return fPadX; }
  void SetPadX(int32_t aValue) { fPadX = aValue; }
  int32_t PadY() const { return fPadY; }
  void SetPadY(int32_t aValue) { fPadY = aValue; }
  tHorizontalAlignment HorizontalPosition() const { return fHorizontalPosition; }
  void SetHorizontalPosition(tHorizontalAlignment aValue);
  tVerticalAlignment VerticalPosition() const { return fVerticalPosition; }
  void SetVerticalPosition(tVerticalAlignment aValue);
  tLabelStyle Style() const { return fStyle; }
  bool Framed() const { return fFramed; }
  void SetFramed(bool aValue) { fFramed = aValue; }
  tAlphaColor TextColor() const { return fTextColor; }
  tAlphaColor FrameColour() const { return fFrameColour; }
  tAlphaColor FrameFillColour() const { return fFrameFillColour; }
  int32_t TextSize() const { return fTextSize; }
  void SetTextSize(int32_t aValue) { fTextSize = aValue; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool aValue) { fVisible = aValue; }

protected:
  QString fCaption;
  int32_t fX = 2;
  int32_t fY = 2;
  tRect fRect{0, 0, 10, 10};
  int32_t fPadX = 60;
  int32_t fPadY = 1;
  tHorizontalAlignment fHorizontalPosition = tHorizontalAlignment::haLeft;
  tVerticalAlignment fVerticalPosition = tVerticalAlignment::vaTop;
  tLabelStyle fStyle = tLabelStyle::lsNone;
  bool fFramed = false;
  tAlphaColor fFrameColour = 0;
  tAlphaColor fFrameFillColour = 0xFFFFFFFF;
  tAlphaColor fTextColor = 0xFF000000;
  int32_t fTextSize = 180;
  bool fVisible = true;
  bool fAlignWithSimilarLabels = false;

  // Places Left (haLeft, haCenter, haRight) in a box aWidth wide, keeping the rectangle's width.
  void LayoutHorizontally(int32_t aWidth);
  // Places Top (vaTop, vaBottom; vaCenter stays) in a box aHeight high, keeping the height.
  void LayoutVertically(int32_t aHeight);
};

// A label above or below one note; owned by the note.
class tLabelNote : public tLabelBase
{
public:
  explicit tLabelNote(const QString& aCaption);

  void SetStyle(tLabelStyle aStyle) override;
  void DoRender(QPainter& aCanvas, int32_t aLineheight, bool aIsJazzFont) override;

  bool BelowNote() const { return fVerticalPosition == tVerticalAlignment::vaBottom; }
  bool AlignOnStave() const { return fAlignWithSimilarLabels; }
  void SetAlignOnStave(bool aValue) { fAlignWithSimilarLabels = aValue; }
};

// A label laid out inside an area of its own (a page or a stave): the one implementation of
// tLabelPage and tLabelStave.
class tLabelInArea : public tLabelBase
{
public:
  void HorizontalLayoutChanged() override;
  void VerticalLayoutChanged() override;
  // From a label of the same class also the alignment and the area's size.
  void Assign(const tLabelBase* aLabelBase) override;
  void CalcXPos(QPainter& aCanvas, int32_t aLineHeight) override;
  void CalcYPos(QPainter& aCanvas) override;

protected:
  using tLabelBase::tLabelBase;
  int32_t AreaWidth() const { return fAreaWidth; }
  int32_t AreaHeight() const { return fAreaHeight; }
  // Index 0 the width, 1 the height; a changed value re-lays the label out.
  void SetAreaSize(int aIndex, int32_t aValue);

private:
  int32_t fAreaWidth = 0;
  int32_t fAreaHeight = 0;
};

// The page's label (the score's title), laid out inside the page.
class tLabelPage : public tLabelInArea
{
public:
  explicit tLabelPage(const QString& aCaption);

  int32_t PageWidth() const { return AreaWidth(); }
  int32_t PageHeight() const { return AreaHeight(); }
  void SetPageWidth(int32_t aValue) { SetAreaSize(0, aValue); }
  void SetPageHeight(int32_t aValue) { SetAreaSize(1, aValue); }
  // Index 0 the width, 1 the height; a changed value re-lays the label out.
  void SetPageSize(int aIndex, int32_t aValue) { SetAreaSize(aIndex, aValue); }
};

// A stave's label, laid out inside the stave.
class tLabelStave : public tLabelInArea
{
public:
  explicit tLabelStave(const QString& aCaption);

  int32_t StaveWidth() const { return AreaWidth(); }
  int32_t StaveHeight() const { return AreaHeight(); }
  void SetStaveWidth(int32_t aValue) { SetAreaSize(0, aValue); }
  void SetStaveHeight(int32_t aValue) { SetAreaSize(1, aValue); }
  void SetStaveSize(int aIndex, int32_t aValue) { SetAreaSize(aIndex, aValue); }
};

// Text measuring of the screens' labels (main thread only).
class tLabelUtils
{
public:
  // Measuring label widgets (GetLabelTextWidth and the others) is tLabelMeasure in
  // foundation/uBaseUtils_Widgets.h, where widgets are linked.
  static tLabelStyle QuestionRelationToLabelStyle(tQuestionRelation aQrel);
};
