#pragma once
// The control-button bar at the bottom of the exercise screen: four action buttons (new question,
// repeat and two exercise-specific ones) and between them an information area with the info
// text, a sub-text, a star rating or thumbs symbol and a silent-mode symbol. The bar shows the
// selected exercise's button settings, which it only points to.
//
// The four actions carry their button index (0 to 3) as their tag (QAction::data()); while a
// button is shown as playing its action carries the tag 4, which stops the question.

#include "controls/uCtrlBase.h"
#include "controls/uCtrlSkinBtn.h"
#include "controls/uHelpHints.h"
#include "controls/uTabAction.h"
#include "engine/uCtrlBtnSettings.h"
#include "foundation/uOSCommon_Text.h"

#include <QImage>
#include <QMarginsF>

#include <array>
#include <functional>

class QAction;

// An action's tag.
int ActionTag(const QAction* aAction);
void SetActionTag(QAction* aAction, int aTag);

class tCtrlBtnHost : public tCtrlDoubleBuffer, public iMultiHelpTopic
{
  Q_OBJECT
public:
  // What the actions execute; the sender is the action, its tag names the button (4: stop).
  using tActionExecuteEvent = std::function<void(QAction* aSender)>;

  explicit tCtrlBtnHost(QWidget* aOwner = nullptr);
  ~tCtrlBtnHost() override;

  void SetButtonActionExecuteEvent(tActionExecuteEvent aEvent);
  tCtrlBtnSettings* ButtonSettings() const { return fButtonSettings; }
  // Points to the settings (not owned) and updates all four buttons.
  void SetButtonSettings(tCtrlBtnSettings* aValue);
  void SetButtonText(int aButtonIndex, const QString& aText);
  // The action's enabled state and caption and the button's image from the settings.
  void UpdateButton(int aButtonIndex);
  QAction* GetButtonAction(int aIndex) const;
  tCtrlSkinBtnInternal* Button(int aIndex) const;
  // Only an enabled button 0 to 3 takes the focus; True when it did.
  bool SetFocusedButton(int aButtonIndex, bool aShowFocusEffect);
  // Shows a button as playing (stop image, tag 4), -1 for none; True when a button stopped or
  // started playing.
  bool SetPlayingButton(int aButtonIndex);
  int PlayingButtonIndex() const { return fPlayingButtonIndex; }
  // Executes the playing button's action (tag 4).
  void StopPlaying();
  // The additional text of button 1 and of button 3.
  void SetPlayQuestionLimitText(const QString& aText);
  void SetTimeLimitText(const QString& aText);
  // Executes the first enabled action whose shortcut matches (aKey a Qt::Key); False when none.
  bool ProcessShortCut(int aKey, Qt::KeyboardModifiers aShift);

  tSBTextSettings& ButtonTextSettings() { return fButtonTextSettings; }
  const QImage& Image(tCtrlBtnImageKind aKind) const { return fImageList[aKind]; }
  void SetImage(tCtrlBtnImageKind aKind, const QImage& aImage);
  const QImage& ImageBackGround() const { return fImageBackground; }
  void SetImageBackGround(const QImage& aImage);
  const QImage& ImageSilentMode() const { return fImageSilentMode; }
  void SetImageSilentMode(const QImage& aImage);

  const QString& InfoText() const { return fInfoText; }
  void SetInfoText(const QString& aValue);
  const QString& InfoTextSub() const { return fInfoTextSub; }
  void SetInfoTextSub(const QString& aValue);
  const QString& InfoTextSubTmp() const { return fInfoTextSubTmp; }
  void SetInfoTextSubTmp(const QString& aValue);
  // 0 to 5 stars, 6 perfect, anything else none.
  int StarRating() const { return fStarRating; }
  void SetStarRating(int aValue);
  // 1 thumbs up, -1 thumbs down, 0 none.
  int ThumbsUpDown() const { return fThumbsUpDown; }
  void SetThumbsUpDown(int aValue);
  bool ShowSilentModeSymbol() const { return fShowSilentModeSymbol; }
  void SetShowSilentModeSymbol(bool aValue);
  tScreenSizeAdaption ScreenSizeAdaption() const { return fScreenSizeAdaption; }
  void SetScreenSizeAdaption(tScreenSizeAdaption aValue);
  double SafeSideMargin() const { return fSafeSideMargin; }
  void SetSafeSideMargin(double aValue);
  const QMarginsF& Margins() const { return fMargins; }
  void SetMargins(const QMarginsF& aValue);
  const tTabAction& OnTabAction() const { return fTabAction; }
  void SetOnTabAction(tTabAction aValue) { fTabAction = std::move(aValue); }

  // The areas of the info text and the sub-text (logical units).
  const QRectF& InfoTextRect() const { return fInfoTextRect; }
  const QRectF& InfoTextSubRect() const { return fInfoTextSubRect; }
  // The silent-mode symbol's rectangle (logical units); empty without its image.
  QRectF SilentModeRect() const;
  // Where the thumbs symbol was drawn at the last paint (target units); empty when it was not.
  const QRectF& LastThumbsRect() const { return fLastThumbsRect; }

  tHelpTopicDataArray GetHelpTopics() override;

protected:
  void InternalPaint(QPainter& aCanvas) override;
  void resizeEvent(QResizeEvent* aEvent) override;

private:
  void Layout();
  void ButtonNavigation(int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDownEvent);
  bool CheckIndex(int aButtonIndex, const char* aMethod) const;
  tCtrlBtnImageKind ImageKindOf(int aButtonIndex) const;
  const QImage* ButtonImage(tCtrlBtnImageKind aKind) const;
  bool IsSmall() const { return fScreenSizeAdaption != tScreenSizeAdaption::ssaNormal; }

  tSBTextSettings fButtonTextSettings;
  tCtrlBtnSettings* fButtonSettings = nullptr;
  tTabAction fTabAction;
  int fThumbsUpDown = 0;
  bool fShowSilentModeSymbol = true;
  QImage fImageBackground;
  QImage fImageSilentMode;
  tEnumArray<tCtrlBtnImageKind, QImage> fImageList;
  std::array<tCtrlSkinBtnInternal*, cCtrlBtnCount> fButtonList{};
  std::array<QAction*, cCtrlBtnCount> fActionList{};
  QString fInfoText;
  QRectF fInfoTextRect;
  QString fInfoTextSub;
  QRectF fInfoTextSubRect;
  QString fInfoTextSubTmp;
  int fStarRating = -1;
  tScreenSizeAdaption fScreenSizeAdaption = tScreenSizeAdaption::ssaNormal;
  double fSafeSideMargin = 0;
  int fPlayingButtonIndex = -1;
  QMarginsF fMargins{4, 4, 4, 0};
  QRectF fLastThumbsRect;
  tActionExecuteEvent fExecuteEvent;
};
