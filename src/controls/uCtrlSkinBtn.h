#pragma once
// Skinned buttons: a tCtrlBase control that paints its background from a shared look preset
// (tSkinBtnHost) or from a strip of state pictures, with an optional icon, a text and a second
// text on top, in the look of its current state. Arrow keys, Tab and Space on a focused button are
// reported to the owner as navigation events.

#include "controls/uCtrlBase.h"
#include "controls/uCtrlPaint.h"

#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

enum class tButtonPosInGroup : uint8_t {
  pigAlone,
  pigLeft,
  pigMiddleHoriz,
  pigRight,
  pigTop,
  pigMiddleVert,
  pigBottom
};
KV_ENUM_LAST(tButtonPosInGroup, pigBottom)

// The rounded corners of a button at a position in its group.
tCorners ButtonPosCorners(tButtonPosInGroup aPos);

enum class tButtonNavigation : uint8_t {
  bnNone,
  bnLeftArrow,
  bnRightArrow,
  bnUpArrow,
  bnDownArrow,
  bnTabFwd,
  bnTabBwd,
  bnSpace,
  bnReceiveFocus
};
KV_ENUM_LAST(tButtonNavigation, bnReceiveFocus)

// aButtonID is the button's Tag.
using tButtonNavigationEvent = std::function<void(int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDownEvent)>;

enum class tTextAlign : uint8_t { taCenter, taLeading, taTrailing };
KV_ENUM_LAST(tTextAlign, taTrailing)

// The text look of a button: a colour per state, alignments, font size and the indents of the
// text rectangle (logical units).
class tSBTextSettings
{
public:
  tSBTextSettings();

  // Copies the colours, alignments, font size and indents.
  void Assign(const tSBTextSettings& aSBTextSettings);

  tAlphaColor GetStateColor(tSkinState aState) const { return fStateColors[aState]; }
  void SetStateColor(tSkinState aState, tAlphaColor aColor) { fStateColors[aState] = aColor; }
  tTextAlign HorizAlign() const { return fHorizAlign; }
  void SetHorizAlign(tTextAlign aValue) { fHorizAlign = aValue; }
  tTextAlign VertAlign() const { return fVertAlign; }
  void SetVertAlign(tTextAlign aValue) { fVertAlign = aValue; }
  double FontSize() const { return fFontSize; }
  void SetFontSize(double aValue) { fFontSize = aValue; }
  const QMarginsF& TextRectIndent() const { return fTextRectIndent; }
  void SetTextRectIndent(const QMarginsF& aValue) { fTextRectIndent = aValue; }

private:
  tSkinStateColorArray fStateColors;
  tTextAlign fHorizAlign = tTextAlign::taCenter;
  tTextAlign fVertAlign = tTextAlign::taCenter;
  double fFontSize = 15;
  QMarginsF fTextRectIndent{4, 2, 4, 2};
};

// A look preset shared by many buttons: one fill and one stroke per state, corner radii and the
// text settings. A change restyles every button using it at its next paint.
class tSkinBtnHost
{
public:
  tSkinBtnHost();
  tSkinBtnHost(const tSkinBtnHost&) = delete;
  tSkinBtnHost& operator=(const tSkinBtnHost&) = delete;

  // Copies both radii, every fill and stroke and the text settings.
  void Assign(const tSkinBtnHost& aSkinBtnHost);

  double XRadius() const { return fXRadius; }
  void SetXRadius(double aValue) { fXRadius = aValue; }
  double YRadius() const { return fYRadius; }
  void SetYRadius(double aValue) { fYRadius = aValue; }
  tBrush& GetStateFill(tSkinState aState) { return fStateFill[aState]; }
  const tBrush& GetStateFill(tSkinState aState) const { return fStateFill[aState]; }
  tStrokeBrush& GetStateStroke(tSkinState aState) { return fStateStroke[aState]; }
  const tStrokeBrush& GetStateStroke(tSkinState aState) const { return fStateStroke[aState]; }
  tSBTextSettings* TextSettings() const { return fTextSettings.get(); }

private:
  double fXRadius = 6;
  double fYRadius = 6;
  tEnumArray<tSkinState, tBrush> fStateFill;
  tEnumArray<tSkinState, tStrokeBrush> fStateStroke;
  std::unique_ptr<tSBTextSettings> fTextSettings;
};

class tCtrlSkinBtnBase : public tCtrlBase
{
  Q_OBJECT
public:
  explicit tCtrlSkinBtnBase(QWidget* aOwner = nullptr);
  // The given text settings are used instead of any preset's; the caller keeps them.
  tCtrlSkinBtnBase(QWidget* aOwner, tSBTextSettings* aTextSettings);

  tSkinBtnHost* SkinBtnHost() const { return fSkinBtnHost; }
  // Stores the preset; a button without text settings takes the preset's (shared, not copied).
  void SetSkinBtnHost(tSkinBtnHost* aValue);
  const QImage* IconImage() const { return fIconImage; }
  void SetIconImage(const QImage* aValue) { fIconImage = aValue; }
  QPointF IconImageOffset() const { return fIconImageOffset; }
  void SetIconImageOffset(QPointF aValue) { fIconImageOffset = aValue; }
  bool Checked() const { return fChecked; }
  void SetChecked(bool aValue);
  // Added to the target rectangle's top-left (left, top) and bottom-right (right, bottom) corners.
  const QRectF& FocusRectIndent() const { return fFocusRectIndent; }
  void SetFocusRectIndent(const QRectF& aValue) { fFocusRectIndent = aValue; }
  const QString& Text() const { return fText; }
  void SetText(const QString& aValue);
  const tButtonNavigationEvent& OnButtonNavigation() const { return fOnButtonNavigation; }
  void SetOnButtonNavigation(tButtonNavigationEvent aValue) { fOnButtonNavigation = std::move(aValue); }
  bool StretchImage() const { return fStretchButtonImage; }
  void SetStretchImage(bool aValue) { fStretchButtonImage = aValue; }
  double ImageScaling() const { return fImageScaling; }
  void SetImageScaling(double aValue) { fImageScaling = aValue; }
  tButtonPosInGroup ButtonPosInGroup() const { return fButtonPosInGroup; }
  void SetButtonPosInGroup(tButtonPosInGroup aValue) { fButtonPosInGroup = aValue; }
  const QString& TextAdditional() const { return fTextAdditional; }
  void SetTextAdditional(const QString& aValue);
  int TextAdditionalYpos() const { return fTextAddY; }
  void SetTextAdditionalYpos(int aValue) { fTextAddY = aValue; }
  bool ActionTextLinksToHint() const { return fActionTextLinksToHint; }
  void SetActionTextLinksToHint(bool aValue) { fActionTextLinksToHint = aValue; }
  // The state-picture strip (not owned): one row of equal cells at double resolution.
  const QImage* Image() const { return fButtonImage; }
  void SetImage(const QImage* aValue);
  tSBTextSettings* TextSettings() const { return fTextSettings; }

  // With an image: aWidthOffset + image width div 8 by aHeightOffset + image height div 2; without
  // one: 80 x 30.
  void SetButtonSizeFromImage(double aWidthOffset, double aHeightOffset);
  // Widens the button to its text plus the text indents, at least aMinWidth.
  void SetButtonWidthFromText(int aMinWidth);

  // Another widget whose area the text keeps clear of (a text beside the button that may reach
  // into it): where the text would run into it, the text starts aAfterGap right of its right edge
  // and is elided when the rest of the button cannot hold it. Not owned; nullptr for none.
  void SetTextKeepClearOf(QWidget* aWidget, double aAfterGap = 12);

  virtual tTextAlign GetTextHorizAlign() const;
  // The width of one cell of the state strip and the pixel offset of the cell for aState.
  virtual void GetButtonImageOffset(tSkinState aState, int& aWidth, int& aOffset) const;

protected:
  void InternalPaint(QPainter& aCanvas) override;
  bool event(QEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void keyReleaseEvent(QKeyEvent* aEvent) override;
  void focusInEvent(QFocusEvent* aEvent) override;
  void focusOutEvent(QFocusEvent* aEvent) override;
  void ActionChange() override;

  // The target rectangle reduced by the text indents (scaled), and moved right of the widget the
  // text keeps clear of where it would run into it; a centred text that leaves no trailing room
  // after it stands as far left as the rectangle allows, before its trailing room.
  QRectF GetTextRect() const;
  // The text as drawn in aRect: elided when it keeps clear of a widget and does not fit.
  QString DrawnText(const QRectF& aRect) const;
  // Room (target units) a subclass draws right of the text; the text, moved or elided, leaves it free.
  virtual double TextTrailingReserve() const { return 0; }
  // Where a text in aRect may end with aReserve of trailing room after it.
  double TextRightLimit(const QRectF& aRect, double aReserve) const;
  // Left edge (target units) a subclass draws its own content up to; the text starts right of it.
  virtual double TextLeadingReserve() const { return 0; }
  // The rectangle the word-wrapped text takes in GetTextRect.
  QRectF MeasureTextRect(const QRectF& aRect, QPainter& aCanvas) const;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

  tSkinBtnHost* fSkinBtnHost = nullptr;
  const QImage* fIconImage = nullptr;
  QPointF fIconImageOffset;
  bool fChecked = false;
  QRectF fFocusRectIndent{QPointF(4, 4), QPointF(-4, -4)};
  QString fText;
  tButtonNavigationEvent fOnButtonNavigation;
  bool fStretchButtonImage = false;
  double fImageScaling = 1.0;
  tButtonPosInGroup fButtonPosInGroup = tButtonPosInGroup::pigAlone;
  QString fTextAdditional;
  int fTextAddY = 0;
  bool fActionTextLinksToHint = false;
  const QImage* fButtonImage = nullptr;
  tSBTextSettings* fTextSettings = nullptr;
  // The glyph scale of the music-symbol buttons.
  double fScaleFactor = 1.0;

private:
  tButtonNavigation KeyNavigation(const QKeyEvent* aEvent) const;
  const QPaintDevice* PaintDevice() const;
  // The right edge (target units) the text must start after; -1 when nothing is in the way.
  double KeepClearRight() const;

  bool fHiddenByAction = false;
  QPointer<QWidget> fTextKeepClearOf;
  double fKeepClearGap = 12;
};

// The button placed on forms; no behaviour of its own.
class tCtrlSkinBtn : public tCtrlSkinBtnBase
{
  Q_OBJECT
public:
  using tCtrlSkinBtnBase::tCtrlSkinBtnBase;
};

// A button created in code: focusable.
class tCtrlSkinBtnInternal : public tCtrlSkinBtnBase
{
  Q_OBJECT
public:
  explicit tCtrlSkinBtnInternal(QWidget* aOwner = nullptr);
  tCtrlSkinBtnInternal(QWidget* aOwner, tSBTextSettings* aTextSettings);
};

// A button whose state strip has five cells: normal, down, checked and hovered, hovered, disabled.
class tCtrlSkinBtn5State : public tCtrlSkinBtnBase
{
  Q_OBJECT
public:
  using tCtrlSkinBtnBase::tCtrlSkinBtnBase;
  void GetButtonImageOffset(tSkinState aState, int& aWidth, int& aOffset) const override;
};
