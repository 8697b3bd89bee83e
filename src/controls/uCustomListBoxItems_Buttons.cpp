// The rows' icon buttons and their steppers.
#include "controls/uCustomListBoxItems.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlStepper.h"
#include "foundation/uOSDialogs.h"

// Each call builds a new stepper: the custom kind when fUseCustomCtrls is set, the plain kind
// otherwise. It is attached to the row's widget as a sub-control and shown before the caller gets
// it.
tCtrlStepperBase* tListBoxItemSubControls::CreateStepper()
{
  tCtrlStepperBase* stepper = nullptr;
  if (fUseCustomCtrls)
    stepper = new tCtrlStepperCustom(EnsureWidget());
  else
    stepper = new tCtrlStepper(EnsureWidget());
  AttachSubControl(stepper);
  stepper->show();
  return stepper;
}

void tCustomPlayListBoxItem::SetPlayButtonState(tPlayButtonState aValue)
{
  // Setting the current state again returns at once, so the button is not moved or repainted
  // again.
  if (aValue == fPlayButtonState)
    return;
  fPlayButtonState = aValue;
  tCtrlSkinBtnIcon* button = fPlayButton;
  // The button is built on the first state change only. It starts hidden at 20x18, and later calls
  // reuse it through fPlayButton.
  if (button == nullptr) {
    button = new tCtrlSkinBtnIcon(EnsureWidget());
    AttachSubControl(button);
    button->hide();
    button->resize(20, 18);
    if (DataModule_Styling)
      button->SetSkinBtnHost(&DataModule_Styling->SkinBtnHost_ToolButton);
    // A std::exception from the click handler is caught and shown in a dialog, so it does not
    // leave the click callback.
    button->OnClick = [this] {
      try {
        PlayButtonClick();
      } catch (const std::exception& e) {
        OSShowException(tOSMessageType::omtException, QStringLiteral("tCustomPlayListBoxItem.PlayButtonClick"), e);
      }
    };
    fPlayButton = button;
  }
  // Puts the button 30 px in from the right edge and centres it vertically. For example, a 24 px
  // row with the 18 px button gives a top of 3.
  button->move(width() - 30, RoundInt((height() - button->height()) / 2.0));
  button->setVisible(aValue != tPlayButtonState::pbsHidden);
  // Only these two states change the symbol. Any other visible state keeps the symbol set before.
  if (aValue == tPlayButtonState::pbsPlayTriangle)
    button->SetVectorSymbolID(tVectorSymbolID::vsPlayTriangle);
  else if (aValue == tPlayButtonState::pbsStopSquare)
    button->SetVectorSymbolID(tVectorSymbolID::vsStopSquare);
  button->FullRepaint();
  update();
}

tCtrlSkinBtnIcon* tListBoxItemModeList::CreateCustomButton(double aOffsetX, double aOffsetY, double aScale,
                                                           tVectorSymbolID aSymbol, tSkinBtnHost* aSkinBtnHost)
{
  // Replaces any earlier button, so a row holds one at most.
  delete fButton;
  fButton = new tCtrlSkinBtnIcon(EnsureWidget());
  if (aSkinBtnHost != nullptr)
    fButton->SetSkinBtnHost(aSkinBtnHost);
  fButton->SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaLeading);
  fButton->SetVectorSymbolID(aSymbol);
  fButton->SetVectorSymbolOffsetX(aOffsetX);
  fButton->SetVectorSymbolOffsetY(aOffsetY);
  fButton->SetVectorSymbolScale(aScale);
  // Makes the button a square whose side is the row height, with a floor of 1 px.
  fButton->resize(RoundInt(std::max(1.0, Height())), RoundInt(std::max(1.0, Height())));
  fButton->show();
  // The offset and scale passed here are kept as defaults, so SetCustomButtonScale multiplies
  // these values and never the already scaled ones. For example, offset 2 and scale 0.8 under
  // SetCustomButtonScale(1.5) give 3 and 1.2.
  fCustomButtonScale = 1;
  fDefaultVectorSymbolOffsetY = aOffsetY;
  fDefaultVectorSymbolScale = aScale;
  Relayout();
  return fButton;
}

void tListBoxItemModeList::SetCustomButtonScale(double aValue)
{
  if (aValue == fCustomButtonScale)
    return;
  fCustomButtonScale = aValue;
  // A row without a button keeps the value only.
  if (fButton == nullptr)
    return;
  fButton->SetVectorSymbolOffsetY(fDefaultVectorSymbolOffsetY * aValue);
  fButton->SetVectorSymbolScale(fDefaultVectorSymbolScale * aValue);
}

QWidget* tListBoxItemModeList::ButtonWidget() const
{
  return fButton;
}
