#pragma once
// The solfege keyboard: one framed button per semitone over one or two octaves from the key's
// step I (do, or la in la-based minor), laid out like a piano (scale steps in the lower row,
// chromatic tones in the upper row between them) and labelled in the current tone naming.
// Pressing a button makes its tone the hover tone and presses it, as a piano key would. The
// range follows the question's tone ranges and is stored in the question's solfege settings.

#include "input/uInstButtons.h"

#include <array>

class tSolfegeButton : public tCtrlSkinBtnFramed
{
public:
  using tCtrlSkinBtnFramed::tCtrlSkinBtnFramed;

  bool IsFirstTone() const { return fIsFirstTone; }
  void SetIsFirstTone(bool aValue);
  tQuestionRelation QuestionRelationTwo() const { return fQuestionRelationTwo; }

  // The framed button's behaviour, then the second relation is cleared.
  void SetQuestionRelation(tQuestionRelation aValue) override;
  // A second answer state shown as a 2-pixel outline in the relation's colour.
  virtual void SetQuestionRelationTwo(tQuestionRelation aValue);

  // The first-tone mark's rectangle (button coordinates).
  QRectF FirstToneRect() const;

protected:
  void InternalPaint(QPainter& aCanvas) override;

private:
  int OwnerFrameThickness() const;

  bool fIsFirstTone = false;
  tQuestionRelation fQuestionRelationTwo = tQuestionRelation::qrNotSelected;
};

class tInstSolfege : public tInstButton
{
public:
  explicit tInstSolfege(QWidget* aParent = nullptr);

  bool ReduceHeight() const { return fReduceHeight; }
  void SetReduceHeight(bool aValue);

  // The question's settings; the defaults without a question score.
  tSolfegeSettings GetSettings() const;
  // The key's step-I tone; 60 without score.
  int GetKeyStepTone() const;
  // First tone + aIndex; -1 (reported) outside the buttons.
  int ButtonIndexToTone(int aIndex) const;
  bool IsWithinRange(const tSolfegeSettings& aSettings, int aTone) const;
  int ToneToButtonIndex(const tSolfegeSettings& aSettings, int aTone) const;
  // The key's name in the program-wide naming, written plain; the buttons show it with the signs.
  QString GetButtonToneName(const tSolfegeSettings& aSettings, int aIndex) const;
  // Key height and the gap between the rows.
  void GetKeyHeights(int& aKeyHeight, int& aGap) const;

  void UpdateButtonTexts();
  void UpdateFirstToneMark();
  // Fits the settings to the question's ranges (see UpdateLayoutFromRange) and rebuilds.
  void UpdateRange(bool aToneRangeChanged);
  void UpdateLayoutFromRange(bool aToneRangeChanged, bool& aLayoutChanged, bool& aTextsChanged);
  void UpdateForcedHeight();

  void LayoutButtons() override;
  void UpdateButtons() override;
  void UpdateButtonStates() override;
  tCtrlSkinBtnFramed* CreateButton(int aIndex, tCtrlSkinBtnFramed* aButton) override;
  void ButtonMouseDown(tCtrlSkinBtnFramed* aSender, Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, double aX,
                       double aY) override;
  void DoButtonNavigation(int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDownEvent) override;
  void ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData) override;
  void SetScreenSizeAdaption(tScreenSizeAdaption aValue) override;
  void SetSafeBottomMargin(int aValue) override;
  int GetLowestTone() const override;
  int GetHighestTone() const override;

private:
  // The height set to the forced height when it differs.
  void ApplyForcedHeight();

  bool fReduceHeight = false;
};
