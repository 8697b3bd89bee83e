#pragma once
// An on/off switch: a rounded track with a square knob that slides to the right when switched on.
// A click or Space/Enter toggles it; the arrow keys switch it on or off.

#include "controls/uCtrlBase.h"

#include <QTimer>

class tCtrlSwitch : public tCtrlBase
{
  Q_OBJECT
public:
  explicit tCtrlSwitch(QWidget* aOwner = nullptr);

  const tNotifyEvent& OnSwitch() const { return fOnSwitch; }
  void SetOnSwitch(tNotifyEvent aValue) { fOnSwitch = std::move(aValue); }
  bool IsChecked() const { return fIsChecked; }
  // Stores the value and repaints: no event, no slide.
  void SetIsChecked(bool aValue);
  bool DrawNewApproach() const { return fDrawNewApproach; }
  void SetDrawNewApproach(bool aValue);

  // The colours per state: fill when checked, fill when unchecked, edge.
  tAlphaColor ColorChecked(tSkinState aState) const { return fColorsChecked[aState]; }
  void SetColorChecked(tSkinState aState, tAlphaColor aColor);
  tAlphaColor ColorUnchecked(tSkinState aState) const { return fColorsUnchecked[aState]; }
  void SetColorUnchecked(tSkinState aState, tAlphaColor aColor);
  tAlphaColor ColorEdge(tSkinState aState) const { return fColorsEdge[aState]; }
  void SetColorEdge(tSkinState aState, tAlphaColor aColor);
  tAlphaColor ColorFocus() const { return fFocusColor; }
  void SetColorFocus(tAlphaColor aColor);

  tAlphaColor ColorOn() const { return fColorsChecked[tSkinState::bsNormal]; }
  void SetColorOn(tAlphaColor aColor) { SetColorChecked(tSkinState::bsNormal, aColor); }
  tAlphaColor ColorOnDown() const { return fColorsChecked[tSkinState::bsDown]; }
  void SetColorOnDown(tAlphaColor aColor) { SetColorChecked(tSkinState::bsDown, aColor); }
  tAlphaColor ColorDisabled() const { return fColorsChecked[tSkinState::bsDisabled]; }
  void SetColorDisabled(tAlphaColor aColor) { SetColorChecked(tSkinState::bsDisabled, aColor); }
  tAlphaColor ColorHover() const { return fColorsChecked[tSkinState::bsHover]; }
  void SetColorHover(tAlphaColor aColor) { SetColorChecked(tSkinState::bsHover, aColor); }
  tAlphaColor ColorOff() const { return fColorsUnchecked[tSkinState::bsNormal]; }
  void SetColorOff(tAlphaColor aColor) { SetColorUnchecked(tSkinState::bsNormal, aColor); }
  tAlphaColor ColorOffDown() const { return fColorsUnchecked[tSkinState::bsDown]; }
  void SetColorOffDown(tAlphaColor aColor) { SetColorUnchecked(tSkinState::bsDown, aColor); }
  tAlphaColor ColorOffDisabled() const { return fColorsUnchecked[tSkinState::bsDisabled]; }
  void SetColorOffDisabled(tAlphaColor aColor) { SetColorUnchecked(tSkinState::bsDisabled, aColor); }
  tAlphaColor ColorOffHover() const { return fColorsUnchecked[tSkinState::bsHover]; }
  void SetColorOffHover(tAlphaColor aColor) { SetColorUnchecked(tSkinState::bsHover, aColor); }
  tAlphaColor ColorEdgeNormal() const { return fColorsEdge[tSkinState::bsNormal]; }
  void SetColorEdgeNormal(tAlphaColor aColor) { SetColorEdge(tSkinState::bsNormal, aColor); }
  tAlphaColor ColorEdgeDown() const { return fColorsEdge[tSkinState::bsDown]; }
  void SetColorEdgeDown(tAlphaColor aColor) { SetColorEdge(tSkinState::bsDown, aColor); }
  tAlphaColor ColorEdgeDisabled() const { return fColorsEdge[tSkinState::bsDisabled]; }
  void SetColorEdgeDisabled(tAlphaColor aColor) { SetColorEdge(tSkinState::bsDisabled, aColor); }
  tAlphaColor ColorEdgeHover() const { return fColorsEdge[tSkinState::bsHover]; }
  void SetColorEdgeHover(tAlphaColor aColor) { SetColorEdge(tSkinState::bsHover, aColor); }

  // The knob's travel in percent while sliding, -1 at rest.
  int AnimationState() const { return fAnimationState; }
  // The slide timer (nullptr before the first toggle); tests call its handler directly.
  QTimer* AnimationTimer() const { return fTimer; }
  void AnimationTimerTick();

protected:
  void InternalPaint(QPainter& aCanvas) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void focusInEvent(QFocusEvent* aEvent) override;
  void focusOutEvent(QFocusEvent* aEvent) override;

private:
  // A toggle by the user: the new value, OnSwitch, the slide.
  void UserToggle();

  tNotifyEvent fOnSwitch;
  bool fIsChecked = false;
  bool fDrawNewApproach = false;
  int fAnimationState = -1;
  QTimer* fTimer = nullptr;
  tSkinStateColorArray fColorsChecked;
  tSkinStateColorArray fColorsUnchecked;
  tSkinStateColorArray fColorsEdge;
  tAlphaColor fFocusColor = 0xFFFFA500;
};
