#pragma once
// The artwork of the answer instruments: shared image sets that the exercise screen owns and the
// instruments draw with. A background (tImagesBackground), tone decorations (tImagesTone), a
// nine-part frame (tImagesFrame) and the richer frames of the guitar, the piano and the staff.
// The pictures come from the asset container by id (CreateExerciseScreenImages).
//
// A set is configured first and then told Loaded(): that cuts the frame picture and raises
// fOnChanged; fOnClientChanged is not raised before it. Pictures are copies the set owns.
// Frame pictures are cut on a straight-alpha copy: their client area is a rectangle of marker
// pixels (red, green and blue of cyan 0x00FFFF or magenta 0xFF00FF, alpha ignored), and cyan
// pixels on its edges mark the spans of the border that stretch.
//
// Canvas arguments are pointers: a missing canvas draws nothing. Main thread only.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "foundation/uOSCommon_Text.h"
#include "theory/uLabels.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QPainter;
class QWidget;
class tAssetContainer;

enum class tGuitarOption : uint8_t { gtShowFrets, gtShowDotInlays, gtLeftHanded, gtStringTuning };
KV_ENUM_LAST(tGuitarOption, gtStringTuning)
using tGuitarOptions = tSet<tGuitarOption>;

enum class tGuitarDotInlayScheme : uint8_t { dsCommon, dsRare, dsNone };
KV_ENUM_LAST(tGuitarDotInlayScheme, dsNone)

enum class tGuitarFretInlayScheme : uint8_t { fsAllFretsVisible, fsViolinFretsVisible, fsNoneFretsVisible };
KV_ENUM_LAST(tGuitarFretInlayScheme, fsNoneFretsVisible)

enum class tPianoImageType : uint8_t {
  pitNone,
  pitBlackKey,
  pitBlackKeyDown,
  pitWhiteKey,
  pitWhiteKeyDown,
  pitKeyHole,
  pitOctavePlusUp,
  pitOctavePlusDown,
  pitOctaveMinusUp,
  pitOctaveMinusDown,
  pitOctaveDisplay,
  pitMidiInstPlusUp,
  pitMidiInstPlusDown,
  pitMidiInstMinusUp,
  pitMidiInstMinusDown,
  pitMidiInstDisplay
};
KV_ENUM_LAST(tPianoImageType, pitMidiInstDisplay)
// The picture's property name ("BlackKey", ..., "MidiInstDisplay"); empty for pitNone.
QString PianoImageTypeName(tPianoImageType aType);

enum class tFrameVertParts : uint8_t { fvTop, fvMid, fvBottom, fvUnion };
KV_ENUM_LAST(tFrameVertParts, fvUnion)
enum class tFrameHorzParts : uint8_t { fhLeft, fhMid, fhRight, fhUnion };
KV_ENUM_LAST(tFrameHorzParts, fhUnion)
using tFrameVertRects = tEnumArray<tFrameVertParts, tRect>;
using tFrameHorzRects = tEnumArray<tFrameHorzParts, tRect>;

// The pieces of a frame. The corners belong to the rows (frTop[fhLeft] is the top-left corner);
// the columns run only between the rows.
struct tFrameRects
{
  tRect frClient;
  tFrameVertRects frLeft;
  tFrameVertRects frRight;
  tFrameHorzRects frTop;
  tFrameHorzRects frBottom;

  // A copy with every coordinate of the 17 rectangles halved (truncated).
  tFrameRects GetNonRetina() const;
  // frClient := the rounded rectangle, every piece empty.
  void ResetToClient(const QRectF& aClientRect);
  friend bool operator==(const tFrameRects&, const tFrameRects&) = default;
};

// Cuts a frame picture (see above). A picture without a marker gives its whole rectangle as the
// client and no pieces.
tFrameRects CutFrameImage(const QImage& aImage);

class tImagesBackground : public QObject
{
public:
  explicit tImagesBackground(QObject* aOwner = nullptr);

  const QImage& Picture() const { return fPicture; }
  void SetPicture(const QImage& aValue) { fPicture = aValue; }
  bool Stretched() const { return fStretched; }
  void SetStretched(bool aValue) { fStretched = aValue; }
  tAlphaColor Color() const { return fColor; }
  void SetColor(tAlphaColor aValue) { fColor = aValue; }

  // The end of the configuration: raises fOnChanged.
  void Loaded();

  // Without a picture: aDstRect filled with Color. Stretched: the whole picture into aDstRect.
  // Otherwise 1:1: the part of aDstRect's size at aSrcRect's top-left corner.
  void Draw(QPainter* aCanvas, const QRectF& aSrcRect, const QRectF& aDstRect) const;
  // Source and destination the control's local rectangle.
  void Draw(QPainter* aCanvas, const QWidget* aControl) const;

  tNotifyEvent fOnChanged;

private:
  QImage fPicture;
  bool fStretched = false;
  tAlphaColor fColor = 0xFF00FFFF;
};

class tImagesTone : public QObject
{
public:
  explicit tImagesTone(QObject* aOwner = nullptr);

  tAlphaColor HoverColor() const { return fHoverColor; }
  void SetHoverColor(tAlphaColor aValue) { fHoverColor = aValue; }
  tAlphaColor DragColor() const { return fDragColor; }
  void SetDragColor(tAlphaColor aValue) { fDragColor = aValue; }
  tAlphaColor DragFontColor() const { return fDragFontColor; }
  void SetDragFontColor(tAlphaColor aValue) { fDragFontColor = aValue; }

  virtual void DrawHover(QPainter* aCanvas, const QRectF& aDstRect) const;
  virtual void DrawDrag(QPainter* aCanvas, const QRectF& aDstRect) const;
  // qrNotSelected: a white "X"; otherwise a 30 x 20 rounded, shaded icon centred in aDstRect.
  virtual void DrawToneIcon(QPainter* aCanvas, const QRectF& aDstRect, tQuestionRelation aIconType) const;
  // The name centred in aDstRect in the instruments' proportional font, size 11.
  virtual void DrawToneName(QPainter* aCanvas, const QRectF& aDstRect, const QString& aToneName, tAlphaColor aFontColor,
                            bool aBold = false, bool aItalic = false) const;
  // The first-tone mark: a grey ring with a bold "1".
  static void DrawFirstTone(QPainter* aCanvas, const QRectF& aDstRect);

private:
  tAlphaColor fHoverColor = 0xFF0000FF;
  tAlphaColor fDragColor = 0xFF0000FF;
  tAlphaColor fDragFontColor = 0xFF000000;
};

class tImagesFrame : public QObject
{
public:
  explicit tImagesFrame(QObject* aOwner = nullptr);

  bool IsRetina() const { return fIsRetina; }
  void SetIsRetina(bool aValue) { fIsRetina = aValue; }
  const QImage& FrameImage() const { return fFrameImage; }
  // Copies and cuts the picture; raises fOnFrameChanged once loaded.
  void SetFrameImage(const QImage& aValue);
  // The cut pieces, in picture pixels.
  const tFrameRects& FrameRects() const { return fFrameRects; }

  // The end of the configuration: cuts the picture when it is at least 1 pixel wide.
  virtual void Loaded();
  bool IsLoading() const { return fLoading; }

  int LeftWidth() const;
  int RightWidth() const;
  int TopHeight() const;
  int BottomHeight() const;
  int WidthMin() const { return GetWidthMin(); }
  int HeightMax() const { return GetHeightMax(); }
  virtual int GetHeightMax() const;
  virtual int GetWidthMin() const;

  // The destination pieces for a control of these bounds: corners keep their size, edges
  // stretch along one axis, frClient is what lies inside. Without a picture: the bounds as the
  // client, no pieces.
  tFrameRects FindClientRect(const QRectF& aControlBounds) const;
  // Draws the twelve pieces from the picture into aDstFrameRects, full opacity.
  void Draw(QPainter* aCanvas, const tFrameRects& aDstFrameRects) const;

  tNotifyEvent fOnClientChanged;
  tNotifyEvent fOnFrameChanged;

protected:
  void RaiseClientChanged();
  void CutFrame();

  tFrameRects fFrameRects;

private:
  bool fIsRetina = false;
  bool fLoading = true;
  QImage fFrameImage;
};

class tImagesGuitar : public tImagesFrame
{
public:
  static constexpr int cStringPictureCount = 32;

  explicit tImagesGuitar(QObject* aOwner = nullptr);

  const QImage& DotInlay() const { return fDotInlay; }
  void SetDotInlay(const QImage& aValue) { fDotInlay = aValue; }
  const QImage& Fret() const { return fFret; }
  void SetFret(const QImage& aValue) { fFret = aValue; }
  const QImage& FretBoard() const { return fFretBoard; }
  void SetFretBoard(const QImage& aValue) { fFretBoard = aValue; }
  tGuitarDotInlayScheme DotInlayScheme() const { return fDotInlayScheme; }
  void SetDotInlayScheme(tGuitarDotInlayScheme aValue);
  tGuitarFretInlayScheme FretsVisible() const { return fFretsVisible; }
  void SetFretsVisible(tGuitarFretInlayScheme aValue);
  // Bit n set: fret n is drawn (1 to 24 for all, 2, 4, 5 and 7 for the violin, none).
  uint32_t VisibleFrets() const;
  bool PlaceOnFret() const { return fPlaceOnFret; }
  void SetPlaceOnFret(bool aValue) { fPlaceOnFret = aValue; }
  tAlphaColor StringTextColor() const { return fStringTextColor; }
  void SetStringTextColor(tAlphaColor aValue) { fStringTextColor = aValue; }
  tAlphaColor HeadColor() const { return fHeadColor; }
  void SetHeadColor(tAlphaColor aValue) { fHeadColor = aValue; }
  // The string pictures (8 x 8, premultiplied), index 0 the heaviest.
  const QImage& StringPicture(int aIndex) const { return fStrings[size_t(aIndex)]; }
  // The picture index of an open string's MIDI tone.
  static int StringPictureIndex(int aTuning);

  void DrawFretBoard(QPainter* aCanvas, const QRectF& aDstRect) const;
  void DrawFret(QPainter* aCanvas, const QRectF& aDstRect, bool aIsNutFret, bool aIsLeftHanded) const;
  // Raises "tImagesGuitar.DrawDotInlay: aDotCount <= 0" for a count below 1.
  void DrawDotInlay(QPainter* aCanvas, const QRectF& aDstRect, int aDotCount, tGuitarOptions aOptions) const;
  void DrawString(QPainter* aCanvas, const QRectF& aDstRect, int aTuning) const;

private:
  QImage fDotInlay;
  QImage fFret;
  QImage fFretBoard;
  tGuitarDotInlayScheme fDotInlayScheme = tGuitarDotInlayScheme::dsCommon;
  tGuitarFretInlayScheme fFretsVisible = tGuitarFretInlayScheme::fsAllFretsVisible;
  bool fPlaceOnFret = false;
  tAlphaColor fStringTextColor = 0xFFFFFFFF;
  tAlphaColor fHeadColor = 0xFF000000;
  std::array<QImage, cStringPictureCount> fStrings;
};

class tImagesPiano : public tImagesFrame
{
public:
  explicit tImagesPiano(QObject* aOwner = nullptr);

  // The pictures by type (pitNone: an empty picture).
  const QImage& GetImageByType(tPianoImageType aImageType) const;
  void SetImageByType(tPianoImageType aImageType, const QImage& aValue);
  const QImage& BlackKey() const { return GetImageByType(tPianoImageType::pitBlackKey); }
  const QImage& BlackKeyDown() const { return GetImageByType(tPianoImageType::pitBlackKeyDown); }
  const QImage& WhiteKey() const { return GetImageByType(tPianoImageType::pitWhiteKey); }
  const QImage& WhiteKeyDown() const { return GetImageByType(tPianoImageType::pitWhiteKeyDown); }
  const QImage& KeyHole() const { return GetImageByType(tPianoImageType::pitKeyHole); }
  const QImage& Selector() const { return fSelector; }
  void SetSelector(const QImage& aValue) { fSelector = aValue; }
  const QImage& SelectorHover() const { return fSelectorHover; }
  void SetSelectorHover(const QImage& aValue) { fSelectorHover = aValue; }

  void DrawBlackKey(QPainter* aCanvas, const QRectF& aDstRect) const;
  void DrawBlackKeyDown(QPainter* aCanvas, const QRectF& aDstRect) const;
  void DrawKeyHole(QPainter* aCanvas, const QRectF& aDstRect) const;
  // Into the rectangle moved down by half a pixel.
  void DrawWhiteKey(QPainter* aCanvas, const QRectF& aDstRect) const;
  void DrawWhiteKeyDown(QPainter* aCanvas, const QRectF& aDstRect) const;
  void PaintByType(tPianoImageType aImageType, QPainter* aCanvas, const QRectF& aDstRect) const;

  // The picture's whole rectangle from (0, 0).
  QRectF GetSrcRectByType(tPianoImageType aImageType) const;
  // The source rectangle, its size halved when IsRetina (not for the key hole).
  QRectF GetDstRectByType(tPianoImageType aImageType) const;

  bool HasBlackKey() const { return !BlackKey().isNull(); }
  bool HasWhiteKey() const { return !WhiteKey().isNull(); }
  bool HasKeyHole() const { return !KeyHole().isNull(); }
  bool HasSelector() const { return !fSelector.isNull(); }
  bool HasSelectorHover() const { return !fSelectorHover.isNull(); }
  QRectF RectKeyHole() const { return GetDstRectByType(tPianoImageType::pitKeyHole); }
  QRectF RectSelector() const;

  int BlackKeyWidth() const;
  int BlackKeyHeight() const;
  int WhiteKeyWidth() const;
  int WhiteKeyHeight() const;
  int GetHeightMax() const override;

private:
  tEnumArray<tPianoImageType, QImage> fImages;
  QImage fSelector;
  QImage fSelectorHover;
};

class tImagesStaff : public tImagesFrame
{
public:
  explicit tImagesStaff(QObject* aOwner = nullptr);

  const QImage& MouseAccidentals() const { return fMouseAccidentals; }
  void SetMouseAccidentals(const QImage& aValue) { fMouseAccidentals = aValue; }
  const QImage& StaffBackground() const { return fStaffBackground; }
  void SetStaffBackground(const QImage& aValue) { fStaffBackground = aValue; }
  tAlphaColor InputCursorColor() const { return fInputCursorColor; }
  void SetInputCursorColor(tAlphaColor aValue) { fInputCursorColor = aValue; }

  // The background tiled from the rectangle's top-left corner.
  void DrawStaffBackground(QPainter* aCanvas, const QRectF& aDstRect) const;
  // The accidental pop-up 1:1, its top at aTop, centred on aXpos.
  void DrawMouseAccidentals(QPainter* aCanvas, int aXpos, int aTop) const;
  virtual void DrawInputCursor(QPainter* aCanvas, const QRectF& aDstRect) const;

private:
  QImage fMouseAccidentals;
  QImage fStaffBackground;
  tAlphaColor fInputCursorColor = 0xFFFFFF00;
};

// The image sets of the exercise screen, owned by aOwner, configured and loaded, their pictures
// taken from aAssets by id.
struct tExerciseScreenImages
{
  tImagesBackground* BackgroundImage = nullptr;
  tImagesBackground* ButtonBackground = nullptr;
  tImagesFrame* ButtonImages = nullptr;
  tImagesTone* ToneImages = nullptr;
  tImagesGuitar* GuitarImages = nullptr;
  tImagesGuitar* GuitarImages2 = nullptr;
  tImagesPiano* PianoImages = nullptr;
  tImagesStaff* StaffImages = nullptr;
};
tExerciseScreenImages CreateExerciseScreenImages(QObject* aOwner, tAssetContainer& aAssets);
