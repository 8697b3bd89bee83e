#pragma once
// The value stepper: an integer between a minimum and a maximum, shown formatted between a minus
// and a plus button. Held buttons repeat (faster and faster, bigger steps for big values), the
// arrow keys step, and dragging over the value moves it up and down (250 units cover the range).
// tCtrlStepper has plain push buttons; tCtrlStepperCustom has skinned icon buttons.

#include "controls/uCtrlBase.h"

#include <QPointF>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class tCtrlSkinBtnIcon;
class tSkinBtnHost;

enum class tStepperButtonStyle : uint8_t { sbsDefault, sbsPosInGroup };
KV_ENUM_LAST(tStepperButtonStyle, sbsPosInGroup)

// May replace the text shown for a value.
using TCustomTextEvent = std::function<void(tSender aSender, int aValue, QString& aCustomText)>;

class tCtrlStepperBase : public tCtrlBase
{
  Q_OBJECT
public:
  explicit tCtrlStepperBase(QWidget* aOwner = nullptr);
  ~tCtrlStepperBase() override;

  int Value() const { return fValue; }
  // Clamped to at most ValueMax, then to at least ValueMin; a change updates the text and calls
  // OnValueChanged.
  void SetValue(int aValue);
  int ValueMin() const { return fValueMin; }
  void SetValueMin(int aValue);
  int ValueMax() const { return fValueMax; }
  void SetValueMax(int aValue);
  int ValueStep() const { return fValueStep; }
  void SetValueStep(int aValue) { fValueStep = aValue; }
  const QString& FormatString() const { return fFormatString; }
  // Shows the value in the new format; the custom-text event is not asked here.
  void SetFormatString(const QString& aValue);
  const tNotifyEvent& OnValueChanged() const { return fOnValueChanged; }
  void SetOnValueChanged(tNotifyEvent aValue) { fOnValueChanged = std::move(aValue); }
  const TCustomTextEvent& OnCustomText() const { return fOnCustomText; }
  void SetOnCustomText(TCustomTextEvent aValue);
  tAlphaColor BackgroundColor() const { return fBackgroundColor; }
  void SetBackgroundColor(tAlphaColor aValue);

  // The value field's label (the shown text, its font and colour).
  QLabel* Label() const { return fLabel; }
  // The repeat timer; its tag (the direction) is kept beside it. Tests call its handler directly.
  QTimer* RepeatTimer() const { return fTimerRepeatClick; }
  int RepeatDirection() const { return fRepeatDirection; }
  void RepeatTimerTick();

  // Value := Value + aSteps x ValueStep.
  void StepBy(int aSteps);
  // The repeat in aDirection (-1 or +1): first tick after 500 ms.
  void StartRepeat(int aDirection);
  void StopRepeat();

protected:
  void focusInEvent(QFocusEvent* aEvent) override;
  void focusOutEvent(QFocusEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  // Places the children; the forms add their buttons.
  virtual void LayoutChildren();
  void UpdateLabel();
  void SetLabelColor(tAlphaColor aColor);
  void SetLabelFontSize(double aSize);

  QWidget* fRectangle = nullptr;
  QLabel* fLabel = nullptr;

private:
  tNotifyEvent fOnValueChanged;
  TCustomTextEvent fOnCustomText;
  int fValue = 50;
  int fValueMin = 0;
  int fValueMax = 100;
  int fValueStep = 1;
  QString fFormatString = QStringLiteral("%d");
  QPointF fMouseDownPoint;
  int fDragBeginValue = -1;
  // A drag is in progress (kept apart from the start value, which may itself be -1).
  bool fDragging = false;
  QTimer* fTimerRepeatClick = nullptr;
  int fRepeatDirection = 0;
  // Dark enough that the white value reads on the light panels (4.5 : 1 or better).
  tAlphaColor fBackgroundColor = 0x90000000;
  double fLabelFontSize = 16;
};

// The stepper with two plain push buttons, 25 wide, looked up as "stepperbuttonleft" and
// "stepperbuttonright". A click steps once; a press starts the repeat and the release stops it.
class tCtrlStepper : public tCtrlStepperBase
{
  Q_OBJECT
public:
  explicit tCtrlStepper(QWidget* aOwner = nullptr);

  QPushButton* MinusButton() const { return fMinusButton; }
  QPushButton* PlusButton() const { return fPlusButton; }

protected:
  void LayoutChildren() override;

private:
  QPushButton* fMinusButton = nullptr;
  QPushButton* fPlusButton = nullptr;
};

// The stepper with skinned icon buttons (minus and plus symbols). A press steps at once and starts
// the repeat; release, leaving the button or disabling stops it. A press within 4 units of a
// button counts as on it.
class tCtrlStepperCustom : public tCtrlStepperBase
{
  Q_OBJECT
public:
  explicit tCtrlStepperCustom(QWidget* aOwner = nullptr);

  tCtrlSkinBtnIcon* MinusButton() const { return fMinusButton; }
  tCtrlSkinBtnIcon* PlusButton() const { return fPlusButton; }
  tStepperButtonStyle ButtonStyle() const { return fButtonStyle; }
  // A change resets the height to 22 and restyles both buttons.
  void SetButtonStyle(tStepperButtonStyle aValue);
  // The minus button's preset; setting it sets both buttons' presets.
  tSkinBtnHost* SkinBtnHost() const;
  void SetSkinBtnHost(tSkinBtnHost* aValue);

protected:
  void LayoutChildren() override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void changeEvent(QEvent* aEvent) override;

private:
  void StyleButtons();
  // The button whose touch area (4 units around it) holds aPoint; nullptr when none.
  tCtrlSkinBtnIcon* ButtonAt(QPointF aPoint) const;
  // Passes a mouse event to a button at the same point, brought inside it.
  static void Forward(tCtrlSkinBtnIcon* aButton, QMouseEvent* aEvent, QPointF aPoint);

  tCtrlSkinBtnIcon* fMinusButton = nullptr;
  tCtrlSkinBtnIcon* fPlusButton = nullptr;
  tStepperButtonStyle fButtonStyle = tStepperButtonStyle::sbsDefault;
  // The button a forwarded press went to, until its release.
  tCtrlSkinBtnIcon* fPressedButton = nullptr;
};
