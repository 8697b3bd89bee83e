// The rows' buttons and steppers that come from the icon-button kit.
#include "controls/uCustomListBoxItems.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlStepper.h"
#include "foundation/uOSDialogs.h"

tCtrlStepperBase* tListBoxItemSubControls::CreateStepper()
{
  auto* stepper = new tCtrlStepper(this);
  AttachSubControl(stepper);
  stepper->show();
  return stepper;
}

void tCustomPlayListBoxItem::SetPlayButtonState(tPlayButtonState aValue)
{
  if (aValue == fPlayButtonState)
    return;
  fPlayButtonState = aValue;
  if (fPlayButton == nullptr) {
    auto* button = new tCtrlSkinBtnInternal(this);
    AttachSubControl(button);
    button->hide();
    button->resize(20, 18);
    if (DataModule_Styling)
      button->SetSkinBtnHost(&DataModule_Styling->SkinBtnHost_ToolButton);
    button->OnClick = [this] { PlayButtonClick(); };
    fPlayButton = button;
  }
  fPlayButton->move(width() - 30, RoundInt((height() - fPlayButton->height()) / 2.0));
  fPlayButton->setVisible(aValue != tPlayButtonState::pbsHidden);
  update();
}

void tListBoxItemModeList::SetCustomButtonScale(double aValue)
{
  if (aValue == fCustomButtonScale)
    return;
  fCustomButtonScale = aValue;
}

QWidget* tListBoxItemModeList::ButtonWidget() const
{
  return nullptr;
}
