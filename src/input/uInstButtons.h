#pragma once
// The answer instruments made of rows of framed buttons: the framed answer button (its answer
// state shown as a coloured frame behind it, which can blink), the button-row instrument base
// (creating, sizing and laying out the buttons, keyboard navigation and shortcuts), and two of
// its instruments: the multiple-choice buttons (plain rows, named groups or a keyboard-like
// arrangement) and the chord-quality buttons. The solfege keyboard is in uInstSolfege.

#include "controls/uCtrlSkinBtn.h"
#include "input/uInstBase.h"
#include "score/uVoiceLists.h"
#include "theory/uNote.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QTimer;
class tInstButton;

// The colour of a relation's frame fill: qrNotSelected gives the neutral 0xFFC0C0C0.
tAlphaColor QuestionRelationColor(tQuestionRelation aRelation);

// The frame behind an answer button: a rounded rectangle (radii 6 and 4) filled in the
// relation's colour, with an optional outline. A sibling of its button, never hit by the mouse.
class tButtonFrame : public QWidget
{
public:
  explicit tButtonFrame(QWidget* aParent);

  tAlphaColor FillColor() const { return fFillColor; }
  void SetFillColor(tAlphaColor aValue);
  const tStrokeBrush& Stroke() const { return fStroke; }
  void SetStroke(const tStrokeBrush& aValue);

protected:
  void paintEvent(QPaintEvent* aEvent) override;

private:
  tAlphaColor fFillColor = 0xFFC0C0C0;
  tStrokeBrush fStroke = tStrokeBrush::None(0);
};

class tCtrlSkinBtnFramed : public tCtrlSkinBtnInternal
{
public:
  // The frame is made in aOwner (the instrument), behind the button.
  tCtrlSkinBtnFramed(QWidget* aOwner, tSBTextSettings* aTextSettings);
  ~tCtrlSkinBtnFramed() override;

  int FrameThickness() const { return fFrameThickness; }
  // Stores it and moves the frame around the button.
  void SetFrameThickness(int aValue);
  tQuestionRelation QuestionRelation() const { return fQuestionRelation; }
  tNotifyEvent OnChange;
  const tKeyboardShortCut& KeyboardShortcut() const { return fKeyboardShortcut; }
  tKeyboardShortCut& KeyboardShortcut() { return fKeyboardShortcut; }
  tButtonFrame* Frame() const { return fFrame.data(); }
  QTimer* BlinkTimer() const { return fBlinkTimer; }
  int BlinkTicks() const { return fBlinkTicks; }

  // ---- virtual operations, in slot order ----
  virtual void BlinkTimerOnTimer();
  // A change stops a blink, colours the frame, shows or hides it and raises the button.
  virtual void SetQuestionRelation(tQuestionRelation aValue);

  // Places the button (rounded to whole pixels) and its frame around it.
  void SetBounds(double aLeft, double aTop, double aWidth, double aHeight);
  // Shows the frame and blinks it four times in one second (a hidden button does nothing).
  void Blink();
  // The button's frame follows its visibility.
  void setVisible(bool aVisible) override;

protected:
  // The frame is visible exactly when the button is and it shows a relation.
  void UpdateFrameVisibility();
  void UpdateFrameGeometry();
  void moveEvent(QMoveEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;

private:
  QPointer<tButtonFrame> fFrame;
  QTimer* fBlinkTimer;
  int fBlinkTicks = 0;
  int fFrameThickness = 3;
  tQuestionRelation fQuestionRelation = tQuestionRelation::qrNotSelected;
  tKeyboardShortCut fKeyboardShortcut;
};

class tCtrlSkinBtnChordQuality : public tCtrlSkinBtnFramed
{
public:
  using tCtrlSkinBtnFramed::tCtrlSkinBtnFramed;
  tChordQuality ChordQuality() const { return fChordQuality; }
  void SetChordQuality(tChordQuality aValue) { fChordQuality = aValue; }

private:
  tChordQuality fChordQuality = tChordQuality::cqNone;
};

class tCtrlSkinBtnMultipleChoice : public tCtrlSkinBtnFramed
{
public:
  using tCtrlSkinBtnFramed::tCtrlSkinBtnFramed;

  // The option shown (it belongs to the question's option list).
  tMultipleChoiceOption* MultipleChoiceOption() const { return fOption; }
  void SetMultipleChoiceOption(tMultipleChoiceOption* aValue) { fOption = aValue; }
  // The stored group when one is set, else the option's, giOne without option.
  tGroupId GUIGroupID() const;
  void SetGUIGroupID(tGroupId aValue) { fGUIGroupID = Ord(aValue); }
  void ClearGroupID() { fGUIGroupID = -1; }
  // The option's id; -1 without option.
  int GetChoiceID() const;

private:
  tMultipleChoiceOption* fOption = nullptr;
  int fGUIGroupID = -1;
};

// ---------------------------------------------------------------------------------------------
// The button-row instrument

class tInstButton : public tInstLimited
{
public:
  explicit tInstButton(tInstrumentType aInstrumentType, QWidget* aParent = nullptr);
  ~tInstButton() override;

  int ButtonCount() const { return int(fBtnList.size()); }
  tCtrlSkinBtnFramed* Button(int aIndex) const { return fBtnList.at(size_t(aIndex)); }
  const std::vector<tCtrlSkinBtnFramed*>& ButtonList() const { return fBtnList; }

  int ButtonBorderSpacing() const { return fButtonBorderSpacing; }
  int FrameThickness() const { return fFrameThickness; }
  void SetFrameThickness(int aValue);
  bool ButtonAlignCenter() const { return fButtonAlignCenter; }
  void SetButtonAlignCenter(bool aValue) { fButtonAlignCenter = aValue; }
  tSBTextSettings& ButtonTextSettings() const { return *fButtonTextSettings; }
  tSkinBtnHost* ButtonLayoutHost() const { return fButtonLayoutHost; }
  void SetButtonLayoutHost(tSkinBtnHost* aValue);
  int ButtonHeight() const { return fButtonHeight; }
  int ActualButtonSpacing() const { return fActualButtonSpacing; }
  double ForcedHeight() const { return fForcedHeight; }
  int MaxButtonWidth() const { return fMaxButtonWidth; }

  // ---- virtual operations, in slot order ----
  virtual bool IsCaptionVisible() const { return true; }
  virtual void UpdateFontSize(bool aNarrow);
  virtual void UpdateButtonHeight(int aRows);
  // Rows of buttons under the caption; sets the forced height.
  virtual void LayoutButtons();
  // Rebuilds the buttons from the manager's score.
  virtual void UpdateButtons() = 0;
  virtual void UpdateButtonStates() {}
  // Wires a button (a new framed button when aButton is nullptr) and returns it.
  virtual tCtrlSkinBtnFramed* CreateButton(int aIndex, tCtrlSkinBtnFramed* aButton);
  virtual void SetButtonBorderSpacing(int aValue);
  virtual void ButtonClick(tCtrlSkinBtnFramed* /*aSender*/) {}
  virtual void ButtonMouseDown(tCtrlSkinBtnFramed* /*aSender*/, Qt::MouseButton /*aButton*/,
                               Qt::KeyboardModifiers /*aShift*/, double /*aX*/, double /*aY*/)
  {}
  // List-order navigation of a focused button's keys (key-down only).
  virtual void DoButtonNavigation(int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDownEvent);

  // Appends or removes buttons at the end.
  void SetButtonCount(int aCount);
  // A negative index counts as 0; a visible button inside the list gets the focus.
  void SetFocusedButton(int aIndex);
  // Presses the first button with that shortcut; False when none has it or it is not set.
  bool ProcessKeyboardShortcut(const tKeyboardShortCut& aShortcut);

  double GetMinimumHeight() const override { return fForcedHeight; }
  double GetMinimumWidth() const override { return fMinWidth; }
  void SetScreenSizeAdaption(tScreenSizeAdaption aValue) override;
  void SetSafeSideMargin(int aValue) override;
  void SetSafeBottomMargin(int aValue) override;
  void SetInstrumentManager(tMngrBaseGlobal* aValue) override;
  void ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData) override;
  int GetLowestTone() const override { return -1; }
  int GetHighestTone() const override { return -1; }
  // Always the forced height.
  void SetBounds(double aLeft, double aTop, double aWidth, double aHeight) override;
  void Resized() override;
  void PaintClient(QPainter& aCanvas, const QRectF& aClientRect) override;
  // The buttons follow the instrument's visibility.
  void setVisible(bool aVisible) override;

  // Top of the first row.
  int GetTopOffset() const;
  // The longest button text in characters.
  int GetMaxTextLength() const;
  // Round(aFactor x 16) on small screens, else Round(aFactor x 30).
  int ScaledHeight(double aFactor) const;
  static int SmallFontSize(int aSize);
  int GetButtonMinWidth(bool aNarrow);
  // The rounded width of a text at a font size, measured off screen.
  int MeasureTextWidth(const QString& aText, double aFontSize) const;

protected:
  void changeEvent(QEvent* aEvent) override;
  void DoMouseDown(Qt::MouseButton /*aButton*/, Qt::KeyboardModifiers /*aShift*/, QPointF /*aPoint*/) override {}
  // The button at aIndex focused (when inside the list).
  void FocusButton(int aIndex);
  // The layout places its buttons through this, so the forced height is set even when it fails.
  void PlaceButton(tCtrlSkinBtnFramed* aButton, double aLeft, double aTop, double aWidth, double aHeight);
  // Called before SetButtonCount frees buttons, so nothing keeps pointing to them.
  virtual void ButtonsRemoving() {}

  std::vector<tCtrlSkinBtnFramed*> fBtnList;
  int fButtonBorderSpacing = 0;
  int fFrameThickness = 3;
  bool fButtonAlignCenter = false;
  std::unique_ptr<tSBTextSettings> fButtonTextSettings;
  tSkinBtnHost* fButtonLayoutHost = nullptr;
  int fButtonHeight = 45;
  int fActualButtonSpacing = 0;
  QImage fMeasureBitmap;
  double fMinWidth = 0;
  double fForcedHeight = 0;
  int fMaxButtonWidth = 300;
};

// ---------------------------------------------------------------------------------------------
// Multiple choice

class tButtonGroup : public std::vector<tCtrlSkinBtnMultipleChoice*>
{
public:
  tGroupId GroupID = tGroupId::giOne;
  int Columns = 1;
  int GroupX = 0;
  int GroupWidth = 0;
  int GroupY = 0;
  int GroupHeight = 0;

  int Count() const { return int(size()); }
  int GetRowCount() const { return (Count() - 1) / std::max(Columns, 1) + 1; }
  bool WouldLikeAnotherColumn() const { return Columns < 2 || Columns < Count(); }
};

// Groups in ascending GroupID order; owns the groups, not the buttons.
class tListOfButtonGroups
{
public:
  int Count() const { return int(fItems.size()); }
  tButtonGroup* Items(int aIndex) const { return fItems.at(size_t(aIndex)).get(); }
  void Clear() { fItems.clear(); }
  void Delete(int aIndex) { fItems.erase(fItems.begin() + aIndex); }
  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }

  // Into the group of its GUIGroupID, made (in order) when missing.
  void AddButton(tCtrlSkinBtnMultipleChoice* aButton);
  void DistributeColumns(int aMaxPossibleColumns, bool aIsSmallSize);
  int GetMaxRows() const;
  int GetGroupWithMostRows() const;
  // The last group with one column; -1 when none.
  int GetLastSingleColumnGroup() const;

private:
  std::vector<std::unique_ptr<tButtonGroup>> fItems;
};

class tInstMultipleChoice : public tInstButton
{
public:
  explicit tInstMultipleChoice(QWidget* aParent = nullptr);
  ~tInstMultipleChoice() override;

  int GroupSpacing() const { return fGroupSpacing; }
  void SetGroupSpacing(int aValue) { fGroupSpacing = aValue; }
  const tListOfButtonGroups& ListOfButtonGroups() const { return fListOfButtonGroups; }
  int PianoButtonWidth() const { return fButtonWidth; }
  bool IsActiveButtonID(int aID) const { return aID >= 0 && aID < 256 && fActiveButtonIDs[size_t(aID)]; }

  // The question's option list; nullptr without question score.
  tMultipleChoiceOptionList* GetOptionList() const;
  // The key rectangle of a tone in the piano layout.
  QRect PianoKeyRect(int aTone) const;

  bool IsCaptionVisible() const override;
  void LayoutButtons() override;
  void UpdateButtons() override;
  void UpdateButtonStates() override;
  tCtrlSkinBtnFramed* CreateButton(int aIndex, tCtrlSkinBtnFramed* aButton) override;
  void ButtonMouseDown(tCtrlSkinBtnFramed* aSender, Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, double aX,
                       double aY) override;
  void DoButtonNavigation(int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDownEvent) override;
  void PaintClient(QPainter& aCanvas, const QRectF& aClientRect) override;
  void ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData) override;

protected:
  void LayoutRows();
  void LayoutGroups();
  void LayoutPiano();
  // The group list is emptied with the buttons, so it never refers to freed ones.
  void ClearButtons();
  void ButtonsRemoving() override;

private:
  void FocusNearest(const tCtrlSkinBtnFramed* aFrom, tButtonNavigation aNavigation);

  int fGroupSpacing = 20;
  tListOfButtonGroups fListOfButtonGroups;
  int fButtonWidth = 0;
  std::array<bool, 256> fActiveButtonIDs{};
};

// ---------------------------------------------------------------------------------------------
// Chord quality

class tInstChordQuality : public tInstButton
{
public:
  explicit tInstChordQuality(QWidget* aParent = nullptr);

  void UpdateFontSize(bool aNarrow) override;
  void UpdateButtonHeight(int aRows) override;
  void LayoutButtons() override;
  void UpdateButtons() override;
  void UpdateButtonStates() override;
  tCtrlSkinBtnFramed* CreateButton(int aIndex, tCtrlSkinBtnFramed* aButton) override;
  void ButtonClick(tCtrlSkinBtnFramed* aSender) override;
  void DoButtonNavigation(int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDownEvent) override;
  void ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData) override;

protected:
  void DoMouseUp(Qt::MouseButton /*aButton*/, Qt::KeyboardModifiers /*aShift*/, QPointF /*aPoint*/) override {}
};
