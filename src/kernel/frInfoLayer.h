#pragma once
// The help overlay: a dark layer over a screen with an orange circle on each control that carries
// a help topic; moving the mouse onto a circle shows the topic's text in a pop-up joined to the
// circle by an orange line. A click on the layer (not on a circle) or a resize closes it. One
// frame for the process (CreateShow); the main window learns of both transitions through the
// tShowWindowAction it passes (window wsHelpOverlay).
//
// Main thread only.

#include "controls/uHelpHints.h"
#include "foundation/uBasicDef.h"
#include "kernel/uWordsShown.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

class tInfoLayerFrame : public QWidget
{
  Q_OBJECT
public:
  static constexpr int cCircleSize = 50;
  // A ring round a picture that no circle inside the window holds is a box with corners of this
  // radius; the ring's widget carries it in the property cRingCornerProperty (none: a circle, or a
  // band rounded at its ends).
  static constexpr double cRingCorner = 12;
  static constexpr const char* cRingCornerProperty = "RingCorner";
  static constexpr int cNarrowPopup = 200;
  static constexpr int cWidePopup = 300;
  static constexpr int cNarrowTextLimit = 200;

  explicit tInfoLayerFrame(QWidget* aOwner = nullptr);
  ~tInfoLayerFrame() override;
  tInfoLayerFrame(const tInfoLayerFrame&) = delete;
  tInfoLayerFrame& operator=(const tInfoLayerFrame&) = delete;

  // Makes the one frame when there is none, keeps aShowWindowAction and shows the topics below
  // aRootControl: with aParent the layer fills aParent and the circles are placed relative to
  // aRootControl's position; without, the layer fills the application's main form.
  static void CreateShow(QWidget* aRootControl, tShowWindowAction aShowWindowAction, QWidget* aParent);
  // The one frame (nullptr before CreateShow and after FreeInfoLayer).
  static tInfoLayerFrame* Instance();

  void ShowInfoLayer(QWidget* aRootControl, QWidget* aParent);
  void HideInfoLayer();
  bool IsVisible() const;

  // ---- Layout rules (numbers only) ----
  // The pop-up's width for a text of aLength characters.
  static int PopupWidth(int aLength) { return aLength <= cNarrowTextLimit ? cNarrowPopup : cWidePopup; }
  // The pop-up's top-left for a circle centre, direction and size (aPopUpOffsetX: 0 or 1).
  static QPointF PopupPosition(QPointF aCenter, Qt::Corner aDirection, QSizeF aPopupSize, int aPopUpOffsetX);
  // The pop-up corner the line runs to: the one facing the circle.
  static QPointF PopupCorner(const QRectF& aPopup, Qt::Corner aDirection);
  // A ring's diameter: cCircleSize, or, centred on a control larger than that but small and about
  // as high as it is wide (a round button, the cloud; up to 2.5 rings across), as large as the
  // control and a little more, so that it goes round what the control shows instead of through it.
  static int RingSize(const QRectF& aControlBounds, QPointF aCircleCenter);
  // Where the pop-up goes: aPopup (its place by the rules above) unless it meets one of
  // aObstacles (the other rings and controls, with a gap of cObstacleGap); then moved towards its
  // circle's side (no nearer to the circle's centre than cPopupReach), else away from it
  // vertically, by the least that clears them all and keeps it inside aFrame. Unchanged when no
  // such place is found.
  static QRectF ClearOfObstacles(const QRectF& aPopup, QPointF aCenter, Qt::Corner aDirection,
                                 const std::vector<QRectF>& aObstacles, const QRectF& aFrame);
  static constexpr int cObstacleGap = 4;
  static constexpr int cPopupReach = 20;

  // Components.
  QPointer<QWidget> Rectangle_Background;
  QWidget* Rectangle_Popup;
  QLabel* Label_Popup;

  tShowHelpList& HelpTopicList() { return fHelpTopicList; }
  // The pop-up's direction and circle while it shows.
  Qt::Corner PopupDirection() const { return fPopupDirection; }

  // Mouse on and off a circle (the circles' enter and leave events).
  void ShowPopup(QWidget* aCircle);
  void HidePopup();

  // The circle whose pop-up shows (nullptr while none does): the ring the line runs from.
  QWidget* PopupCircle() const { return fPopupCircle; }

private:
  friend class tInfoLayerBackground;
  // The box of a topic's ring centred at aCentre: a ring of cCircleSize, unless that would run
  // through the words of the text it marks (aMarked, a label, at aMarkedBounds): then a band rounded
  // at its ends round the words (RoundTheText); or unless it would run through what the small control
  // under it shows (up to 2.5 rings across, its pixels rendered); then a ring round the piece of it
  // nearest the centre (an icon beside a caption), else round all of it (a face and its caption, for
  // a control about as high as it is wide), where such a ring runs through nothing of it or of the
  // controls beside it; else, for a control wider than high, a band rounded at its ends round the
  // whole control where no other control lies. Where that ring would still run through a word of
  // the page (the control's own caption, a title beside a chevron, a status line above a strip):
  // a band round all the control shows (RoundTheInk), else round the caption of the button under
  // the centre (RoundTheCaption), where either is clear; else a smaller ring on the same centre.
  QRectF FitRing(QPointF aCentre, QWidget* aMarked, const QRectF& aMarkedBounds) const;
  // For a label whose words aRing would run through: the band RoundTheInk puts round them.
  std::optional<QRectF> RoundTheText(const QRectF& aRing, QWidget* aMarked, const QRectF& aMarkedBounds) const;
  // The ring FitRing starts from: the one above, however it lies on the page's words.
  QRectF FitRingOnControl(QPointF aCentre, QWidget* aMarked, const QRectF& aMarkedBounds) const;
  // A band round all aMarked (at aMarkedBounds) shows, where that is a line or two high: 2 clear of
  // it above and below, its rounded ends beyond its first and last ink; none where it would leave
  // the layer or run through what another control shows or through a word of the page.
  std::optional<QRectF> RoundTheInk(QWidget* aMarked, const QRectF& aMarkedBounds) const;
  // A band round the caption of the control under aCentre that aMarked holds (a button of a row of
  // answers), inside that control; none where it would run through a word of the page.
  std::optional<QRectF> RoundTheCaption(QPointF aCentre, const QWidget* aMarked) const;
  // Whether a ring in aRing (a circle or a band, or a box with corners of radius aCorner) runs
  // through nothing the controls beside aMarked show (aMarked's ancestors and children aside).
  bool ClearOfOtherControls(const QRectF& aRing, const QWidget* aMarked, double aCorner = -1) const;
  // On a strip lower than a ring and wider than 2.5 rings (the question progress), the part the
  // ring is centred on: the run of the colour under aCentre along its row and its column (the
  // current question's cell), in aCentre's coordinates; empty elsewhere. A band holds it.
  static QRectF PartOfStrip(QPointF aCentre, QWidget* aMarked, const QRectF& aMarkedBounds);
  // A band round what a topic's ring must hold (aHold, centred on aCentre) where that is more than a
  // ring holds: 2 clear of it along its long sides, its rounded ends beyond its short ones; none
  // for a small one or where the band would leave the layer.
  std::optional<QRectF> HoldBand(QPointF aCentre, QSizeF aHold) const;
  // A ring on a picture (an icon, a face, a microphone) goes round all of it: where aRing, a circle,
  // is centred on the ink of a picture up to 2.5 rings across that it does not hold (with the
  // pictures that overlap it: the parts of one drawing), a circle round that ink, twice the least
  // gap clear of its farthest opaque pixel, where that stays inside the layer with a gap and runs
  // through no word; where it would not, a box with rounded corners (cRingCorner) the same gap round
  // the ink. On a control painted as one picture (aMarked, at aMarkedBounds), the piece of what it
  // shows under the centre. None otherwise.
  struct tRoundRing
  {
    QRectF Box;
    double Corner = 0;
  };
  std::optional<tRoundRing> RoundThePicture(const QRectF& aRing, QWidget* aMarked, const QRectF& aMarkedBounds) const;
  // A ring that runs through the caption of the control under aCentre (within aMarked), where no
  // band holds the caption inside the control's face: a box with small rounded corners the least
  // gap round the whole face, where it stays inside the layer, off the page's words and clear of
  // what the controls beside it show. None otherwise.
  std::optional<tRoundRing> RoundTheFace(QPointF aCentre, const QWidget* aMarked) const;
  // Whether a ring in aRing runs through a word of the page, those of the control it marks included:
  // across it, or (aGrazing) only under its stroke or within the gap a ring keeps. aCorner: the
  // radius of its corners (negative: half its smaller side).
  bool CrossesWords(const QRectF& aRing, bool aGrazing = true, double aCorner = -1) const;
  void ShowWindowAction(tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction,
                        tNotifyEvent aEvent);
  void Rectangle_BackgroundClick();
  void Rectangle_BackgroundResize();
  void PaintLine(class QPainter& aPainter);

  tShowHelpList fHelpTopicList;
  // The controls below the root while the layer shows, in the layer's coordinates: what a pop-up
  // keeps clear of (besides the rings), unless it explains them.
  struct tObstacle
  {
    QPointer<QWidget> Control;
    QRectF Bounds;
  };
  std::vector<tObstacle> fObstacles;
  // The smallest of the controls under aPoint (of those aWithin holds, itself included, when given).
  const tObstacle* SmallestControlAt(QPointF aPoint, const QWidget* aWithin = nullptr) const;
  // The words and the pictures the page shows under the layer, in the same coordinates.
  std::vector<tWordShown> fWords;
  std::vector<tPictureShown> fPictures;
  tShowWindowAction fShowWindowAction;
  bool fCloseOnResize = false;
  Qt::Corner fPopupDirection = Qt::TopLeftCorner;
  QPointer<QWidget> fPopupCircle;
};

// Frees the frame (at shutdown, before the application object).
void FreeInfoLayer();
