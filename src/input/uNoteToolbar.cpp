/*
 * Paints and lays out the note-tool buttons. Each tCtrlSkinBtnNoteTool paints its base skin, then
 * its tool's glyph in a colour chosen from its state. The glyph is drawn either with the shared
 * music-font renderer, whose line height is set per tool group, or as a vector symbol.
 * tNoteToolbar creates a button for each tool the view model supplies an action for, and lays the
 * visible ones out in one row. Buttons narrow when the row is too tight, with a gap wherever the
 * tool group changes. ArrangeButtons runs on parent resizes (through the event filter), on the
 * view model's buttons-changed callback, in SetFloating and in DoFitFloatingBar. The destructor
 * clears the view-model callbacks that capture this.
 */
#include "input/uNoteToolbar.h"

#include "controls/uCtrlPaint.h"
#include "controls/uHelpHints.h"
#include "foundation/uOSDialogs.h"
#include "glyphs/uTruetype.h"

#include <QAction>
#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

// ---------------------------------------------------------------------------------------------
// tCtrlSkinBtnNoteTool

tCtrlSkinBtnNoteTool::tCtrlSkinBtnNoteTool(QWidget* aOwner, tNoteToolElement aNoteToolElement)
    : tCtrlSkinBtnNoteBase(aOwner), fNoteToolElement(aNoteToolElement)
{}

void tCtrlSkinBtnNoteTool::SetNoteToolElement(tNoteToolElement aValue)
{
  // An unchanged element returns early and skips the repaint.
  if (fNoteToolElement == aValue)
    return;
  fNoteToolElement = aValue;
  FullRepaint();
}

tAlphaColor tCtrlSkinBtnNoteTool::GlyphColor() const
{
  // Checked or pressed is tested first, so a checked button that is disabled still gets the down
  // colour.
  if (fChecked || fCurrentState == tSkinState::bsDown)
    return cGlyphColorDown;
  if (!isEnabled() || fCurrentState == tSkinState::bsDisabled)
    return cGlyphColorDisabled;
  return cGlyphColorNormal;
}

void tCtrlSkinBtnNoteTool::ActionChange()
{
  tCtrlSkinBtnNoteBase::ActionChange();
  if (QAction* action = Action())
    setToolTip(action->toolTip());
  FullRepaint();
}

void tCtrlSkinBtnNoteTool::InternalPaint(QPainter& aCanvas)
{
  // The font family is saved before the canvas state and restored after it, in reverse order.
  SaveFontFamily(aCanvas);
  aCanvas.save();
  try {
    tCtrlSkinBtnNoteBase::InternalPaint(aCanvas);
    // The canvas state (scale, brush, pen) is restored below, also after a failure.
    if (fGlyphsReady)
      PaintGlyph(aCanvas, GlyphColor());
  } catch (const std::exception& e) {
    // A painting failure is shown and not rethrown, so the two restores below always run.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlSkinBtnNoteTool.InternalPaint"), e);
  }
  aCanvas.restore();
  RestoreFontFamily(aCanvas);
}

void tCtrlSkinBtnNoteTool::PaintGlyph(QPainter& aCanvas, tAlphaColor aColor)
{
  const QColor color = ToQColor(aColor);
  aCanvas.setBrush(QBrush(color, Qt::SolidPattern));
  aCanvas.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap));
  // StaffTruetype is shared, and the line height set here stays set for its next user, so every
  // glyph case sets its own height before drawing.
  tStaffTruetype& glyphs = *StaffTruetype;
  const auto lineHeight = [&glyphs](int aValue) {
    glyphs.SetLineheight(aValue);
    glyphs.Update();
  };
  // Glyphs are placed relative to the button's centre: on a 60×60 button cx = cy = 30, and a
  // note-value glyph is drawn at y 42.
  const int cx = width() / 2;
  const int cy = height() / 2;
  const tNoteToolElement tool = fNoteToolElement;
  switch (tNoteToolElementHelper::GetGroup(tool)) {
    using enum tNoteToolGroup;
    case ntgNoteValue:
      lineHeight(9);
      DrawNote(aCanvas, cx, cy + 12, tNoteToolElementHelper::AsNoteValue(tool), false);
      break;
    case ntgRestValue:
      lineHeight(9);
      DrawRest(aCanvas, cx, cy, tNoteToolElementHelper::AsNoteValue(tool), false);
      break;
    case ntgNoteType:
      lineHeight(10);
      // The dotted tool draws a single dot; any other note type draws its tuplet number above a
      // bracket that spans the button, 5 pixels in from each side.
      if (tool == tNoteToolElement::nteDotted) {
        glyphs.DrawDot(cx, cy);
      } else {
        DrawTupletNumber(cx, cy - 5, tNoteToolElementHelper::AsNoteType(tool));
        DrawBracket(QRectF(QPointF(5, cy), QPointF(width() - 5, cy + 5)));
      }
      break;
    case ntgAccidental: {
      lineHeight(10);
      // Flat and double-flat glyphs are drawn 3 pixels lower than the other accidentals.
      const bool flat = tool == tNoteToolElement::nteFlat || tool == tNoteToolElement::nteDoubleFlat;
      glyphs.DrawAccidental(cx, cy + (flat ? 3 : 0), tNoteToolElementHelper::AsAccidental(tool));
      break;
    }
    case ntgRestNoteToggle:
      lineHeight(7);
      // The rest/note toggle is a diagonal stroke from lower left to upper right, with a quarter
      // note on the left and a quarter rest on the right.
      aCanvas.drawLine(QPointF(cx - 15, cy + 23), QPointF(cx + 15, cy - 13));
      DrawRest(aCanvas, cx + 10, cy + 11, tNoteValue::nvQuarter, false);
      DrawNote(aCanvas, cx - 10, cy + 4, tNoteValue::nvQuarter, false);
      break;
    case ntgTied:
      lineHeight(10);
      // The tie tool is a cross-headed quarter note at x 13 with a downward tie curve running from
      // x 10 to 5 pixels short of the right edge.
      glyphs.DrawNoteWStem(13, cy, tNoteValue::nvQuarter, tNoteHeadStyle::nsCross, tStemDirection::sdNone,
                           QPoint(0, 0));
      glyphs.DrawTieCurve(10, width() - 5, cy, tStemDirection::sdDown);
      break;
    case ntgEdit:
    case ntgPlayCursor:
      switch (tool) {
        using enum tNoteToolElement;
        case nteUndo: tVectorSymbols::DrawColor(aCanvas, cx, cy + 8, 2.5, tVectorSymbolID::vsUndo, aColor); break;
        case nteEraser:
          tVectorSymbols::DrawColor(aCanvas, cx, cy + 15, 3.5, tVectorSymbolID::vsNoteEraser, aColor);
          break;
        case nteClearStaff: tVectorSymbols::DrawColor(aCanvas, cx, cy + 10, 2, tVectorSymbolID::vsClear, aColor); break;
        case ntePlayCursorSet:
          tVectorSymbols::DrawColor(aCanvas, cx, cy, 1, tVectorSymbolID::vsPlayCursor, aColor);
          break;
        case ntePlayCursorRewind:
          tVectorSymbols::DrawColor(aCanvas, cx, cy, 3, tVectorSymbolID::vsRewind, aColor);
          break;
        // Other edit and play-cursor tools draw no glyph.
        default: break;
      }
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// tNoteToolbar

tNoteToolbar::tNoteToolbar(QWidget* aButtonParent, tSkinBtnHost* aSkinBtnHost, tVMNoteToolbar* aVMNoteToolbar)
    : fParent(aButtonParent), fVMNoteToolbar(aVMNoteToolbar)
{
  // Every tool element is tried; a tool without an action (or any tool when there is no view
  // model) gets no button, and its slot stays null. Each loop over fToolButtons skips null slots.
  for (int i = 0; i < EnumCount<tNoteToolElement>(); ++i) {
    const auto tool = EnumFromOrd<tNoteToolElement>(i);
    QAction* action = aVMNoteToolbar != nullptr ? aVMNoteToolbar->GetNoteToolAction(tool) : nullptr;
    if (action == nullptr)
      continue;
    // fToolButtons holds QPointers, so a button its parent deletes later reads as null.
    auto* button = new tCtrlSkinBtnNoteTool(aButtonParent, tool);
    button->setFocusPolicy(Qt::NoFocus);
    button->SetSkinBtnHost(aSkinBtnHost);
    button->resize(cButtonSize, cButtonSize);
    button->SetAction(action);
    // Only buttons whose action is visible start shown; later visibility follows the action in
    // ArrangeButtons and BottomRoom.
    if (action->isVisible())
      button->show();
    fToolButtons[tool] = button;
  }
  // Because buttons now exist, this lays out the initial row.
  SetFloating(true);
  if (aButtonParent != nullptr)
    aButtonParent->installEventFilter(this);
  if (aVMNoteToolbar != nullptr) {
    // The callbacks capture this, which is why the destructor resets them.
    aVMNoteToolbar->OnCanFitToolCount = [this](tSender, int aCount, bool& aCanFit) {
      aCanFit = CanFitToolCount(aCount);
    };
    aVMNoteToolbar->OnButtonsChanged = [this](tSender) { ArrangeButtons(); };
    aVMNoteToolbar->OnSetHelpHint = [this](tNoteToolElement aTool, int aId) { DoSetHelpHint(aTool, aId); };
  }
}

tNoteToolbar::~tNoteToolbar()
{
  // fParent is a QPointer, so a parent that is already gone is skipped.
  if (fParent)
    fParent->removeEventFilter(this);
  if (fVMNoteToolbar != nullptr) {
    fVMNoteToolbar->OnCanFitToolCount = nullptr;
    fVMNoteToolbar->OnButtonsChanged = nullptr;
    fVMNoteToolbar->OnSetHelpHint = nullptr;
  }
}

void tNoteToolbar::SetFloating(bool aValue)
{
  fFloatingToolbar = aValue;
  // Layout runs once if at least one button still exists; the loop only tests for existence.
  for (const auto& button : fToolButtons)
    if (button) {
      ArrangeButtons();
      break;
    }
}

tCtrlSkinBtnNoteTool* tNoteToolbar::GetNoteToolButton(tNoteToolElement aToolElement) const
{
  // QPointer::data() gives nullptr once the button has been deleted.
  return fToolButtons[aToolElement].data();
}

void tNoteToolbar::DoFitFloatingBar(tSender /*aSender*/, int aPosition, int aRightMargin)
{
  fFloatingToolbarPosition = aPosition;
  fFloatingToolbarRightMargin = aRightMargin;
  if (fFloatingToolbar)
    ArrangeButtons();
}

double tNoteToolbar::SideMargin() const
{
  // The side margin is never below 10 pixels: a safe margin of 0 gives 10, one of 24 gives 24.
  return std::max(10.0, fSafeSideMargin);
}

bool tNoteToolbar::CanFitToolCount(int aToolCount) const
{
  if (!fParent)
    return true;
  // Without a parent any count fits. Example: width 500 and margin 10 leave 480, which holds 12
  // buttons of 40 but not 13.
  return fParent->width() - 2 * SideMargin() >= double(cMinButtonWidth) * aToolCount;
}

int tNoteToolbar::BottomRoom() const
{
  for (const auto& button : fToolButtons) {
    if (!button)
      continue;
    const QAction* action = button->Action();
    // A bound action's visibility decides; a button without an action uses its own hidden flag.
    // The first shown button is enough.
    if (action != nullptr ? action->isVisible() : !button->isHidden())
      return cButtonSize + cBottomMargin;
  }
  return 0;
}

void tNoteToolbar::DoSetHelpHint(tNoteToolElement aToolElement, int aProgStrID)
{
  if (tCtrlSkinBtnNoteTool* button = GetNoteToolButton(aToolElement))
    tHelpTopics::Add(button, aProgStrID, 0, 0, tReferencePoint::rpsCenter);
}

bool tNoteToolbar::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  // Only resizes of the parent trigger layout; the event is still passed on to the base filter.
  if (aWatched == fParent.data() && aEvent->type() == QEvent::Resize)
    ArrangeButtons();
  return QObject::eventFilter(aWatched, aEvent);
}

void tNoteToolbar::ArrangeButtons()
{
  if (!fParent)
    return;
  try {
    std::vector<tCtrlSkinBtnNoteTool*> visible;
    int gaps = 0;
    for (const auto& button : fToolButtons) {
      if (!button)
        continue;
      const QAction* action = button->Action();
      if (action != nullptr ? !action->isVisible() : button->isHidden())
        continue;
      // One gap is counted at each group change between visible neighbours, which must match the
      // gaps added while placing.
      if (!visible.empty() && tNoteToolElementHelper::GetGroup(visible.back()->NoteToolElement()) !=
                                  tNoteToolElementHelper::GetGroup(button->NoteToolElement()))
        ++gaps;
      visible.push_back(button.data());
    }

    double rowWidth = fParent->width();
    // A floating bar with a positive right margin gets a narrower row.
    if (fFloatingToolbar && fFloatingToolbarRightMargin > 0)
      rowWidth -= fFloatingToolbarRightMargin;
    const double side = SideMargin();
    const double space = rowWidth - 2 * side - cGroupGap * gaps;
    const int count = int(visible.size());
    int buttonWidth = cButtonSize;
    // Example: width 600, side 10 and 3 gaps give space 574; 10 buttons need 600 ≥ 574, so each
    // becomes floor(57.4) = 57. With 20 buttons floor(28.7) = 28 is raised to 40, and the row then
    // runs wider than the space.
    if (count > 0 && double(cButtonSize) * count >= space)
      buttonWidth = std::max(cMinButtonWidth, int(std::floor(space / count)));
    // Every button, hidden ones included, is resized, but only when the width differs from the
    // last layout.
    if (buttonWidth != fLastButtonWidth) {
      for (const auto& button : fToolButtons)
        if (button)
          button->resize(buttonWidth, button->height());
      fLastButtonWidth = buttonWidth;
    }

    // By default the row sits cButtonSize plus cBottomMargin above the parent's bottom; a positive
    // floating position reported by the staff replaces that.
    int top = fParent->height() - cButtonSize - cBottomMargin;
    if (fFloatingToolbar && fFloatingToolbarPosition > 0)
      top = fFloatingToolbarPosition;
    double x = side;
    for (int i = 0; i < count; ++i) {
      tCtrlSkinBtnNoteTool* button = visible[size_t(i)];
      if (i > 0 && tNoteToolElementHelper::GetGroup(visible[size_t(i - 1)]->NoteToolElement()) !=
                       tNoteToolElementHelper::GetGroup(button->NoteToolElement()))
        x += cGroupGap;
      button->move(RoundInt(x), top);
      // The position is taken over the whole row (first, last, middle, or alone), not within each
      // tool group.
      tButtonPosInGroup position = tButtonPosInGroup::pigMiddleHoriz;
      if (count == 1)
        position = tButtonPosInGroup::pigAlone;
      else if (i == 0)
        position = tButtonPosInGroup::pigLeft;
      else if (i == count - 1)
        position = tButtonPosInGroup::pigRight;
      // A button repaints only when its position in the row changes.
      if (button->ButtonPosInGroup() != position) {
        button->SetButtonPosInGroup(position);
        button->FullRepaint();
      }
      // The x position advances by each button's actual width, so the next button starts right
      // after it.
      x += button->width();
    }
  } catch (const std::exception& e) {
    // Layout errors are shown and not rethrown.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tNoteToolbar.ArrangeButtons"), e);
  }
}
