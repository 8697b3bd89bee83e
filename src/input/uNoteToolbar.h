#pragma once
// The note toolbar on screen: one tCtrlSkinBtnNoteTool per note tool of a tVMNoteToolbar, bound
// to the tool's action (caption, checked, enabled, visible and hint follow it; a click triggers
// it), kept in one row at the bottom of the parent control (the staff on the exercise screen).
// The row shrinks its buttons from 60 down to 40 pixels when it is too narrow and leaves a
// 2-pixel gap where the tool group changes. The toolbar answers the view model's fit question
// (OnCanFitToolCount), re-arranges on its OnButtonsChanged and attaches the help topics it asks
// for (OnSetHelpHint). The parent's resizes reach ArrangeButtons through an event filter.
//
// Each button paints its tool's glyph with the shared music-font renderer (setting its line
// height first) or a built-in vector symbol, in one colour for its state.

#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uEnum.h"
#include "input/uVMNoteToolbar.h"

#include <QObject>

class QEvent;
class QWidget;
class tSkinBtnHost;

class tCtrlSkinBtnNoteTool : public tCtrlSkinBtnNoteBase
{
public:
  static constexpr tAlphaColor cGlyphColorDown = 0xFFFBFBFB;
  static constexpr tAlphaColor cGlyphColorDisabled = 0xFFBFBFBF;
  static constexpr tAlphaColor cGlyphColorNormal = 0xFF4D4D4D;

  tCtrlSkinBtnNoteTool(QWidget* aOwner, tNoteToolElement aNoteToolElement);

  tNoteToolElement NoteToolElement() const { return fNoteToolElement; }
  void SetNoteToolElement(tNoteToolElement aValue);
  // The glyph's colour in the button's present state: checked or pressed, disabled, else normal.
  tAlphaColor GlyphColor() const;

protected:
  void InternalPaint(QPainter& aCanvas) override;
  // The base's following of the action, and the action's hint as the tooltip.
  void ActionChange() override;

private:
  void PaintGlyph(QPainter& aCanvas, tAlphaColor aColor);

  tNoteToolElement fNoteToolElement;
};

class tNoteToolbar : public QObject
{
public:
  static constexpr int cButtonSize = 60;
  static constexpr int cMinButtonWidth = 40;
  static constexpr int cGroupGap = 2;
  static constexpr int cBottomMargin = 10;

  // Creates the 28 buttons on aButtonParent (owned by it) with the look aSkinBtnHost and takes
  // over the parent's resizes and the view model's fit question, button changes and help hints.
  tNoteToolbar(QWidget* aButtonParent, tSkinBtnHost* aSkinBtnHost, tVMNoteToolbar* aVMNoteToolbar);
  // Gives the view model's events back; the buttons stay with their parent.
  ~tNoteToolbar() override;
  tNoteToolbar(const tNoteToolbar&) = delete;
  tNoteToolbar& operator=(const tNoteToolbar&) = delete;

  bool Floating() const { return fFloatingToolbar; }
  // Arranges once buttons exist.
  void SetFloating(bool aValue);
  double SafeSideMargin() const { return fSafeSideMargin; }
  void SetSafeSideMargin(double aValue) { fSafeSideMargin = aValue; }
  int LastButtonWidth() const { return fLastButtonWidth; }
  int FloatingToolbarPosition() const { return fFloatingToolbarPosition; }
  int FloatingToolbarRightMargin() const { return fFloatingToolbarRightMargin; }

  // The tool's button; nullptr once its parent has freed it.
  tCtrlSkinBtnNoteTool* GetNoteToolButton(tNoteToolElement aToolElement) const;
  // The staff's report of where a floating bar goes (top and right margin); arranges when floating.
  void DoFitFloatingBar(tSender aSender, int aPosition, int aRightMargin);
  // The visible buttons in one row at the bottom of the parent.
  void ArrangeButtons();
  // The fit check: the parent's width less twice the side margin holds aToolCount buttons of 40.
  bool CanFitToolCount(int aToolCount) const;
  // The height the row takes at the bottom of its parent (button height and bottom margin), 0
  // while no button is shown.
  int BottomRoom() const;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  double SideMargin() const;
  void DoSetHelpHint(tNoteToolElement aToolElement, int aProgStrID);

  bool fFloatingToolbar = false;
  int fLastButtonWidth = cButtonSize;
  tEnumArray<tNoteToolElement, QPointer<tCtrlSkinBtnNoteTool>> fToolButtons{};
  double fSafeSideMargin = 0;
  int fFloatingToolbarPosition = -1;
  int fFloatingToolbarRightMargin = -1;
  QPointer<QWidget> fParent;
  tVMNoteToolbar* fVMNoteToolbar = nullptr;
};
