/*
 * Builds and keeps the row of internal skinned buttons. SetButtonCount adds or removes buttons at
 * the end of the row. Each new button gets its index as tag and a click handler that selects that
 * index. The buttons are then given their group positions and laid out side by side in equal
 * widths. SetItemIndex unchecks every button, checks the chosen one and calls OnChanged. The host
 * preset and the enabled state are copied down to every button.
 */
#include "controls/uCtrlSkinBtnSegmentedList.h"

#include <QEvent>

tCtrlSkinBtnSegmentedList::tCtrlSkinBtnSegmentedList(QWidget* aOwner, int aButtonCount) : QWidget(aOwner)
{
  SetButtonCount(aButtonCount);
}

void tCtrlSkinBtnSegmentedList::SetButtonCount(int aValue)
{
  aValue = std::max(0, aValue);
  if (aValue == ButtonCount())
    return;
  while (ButtonCount() > aValue) {
    delete fButtons.back();
    fButtons.pop_back();
  }
  while (ButtonCount() < aValue) {
    auto* button = new tCtrlSkinBtnInternal(this);
    button->SetSkinBtnHost(fSkinBtnHost);
    // The count before push_back is the new button's index, so tags run 0 .. count - 1 in row
    // order.
    button->SetTag(ButtonCount());
    button->setEnabled(isEnabled());
    button->OnClick = [this, button] {
      if (button->Tag() >= 0)
        SetItemIndex(button->Tag());
    };
    button->show();
    fButtons.push_back(button);
  }
  // A single button keeps its own position; three buttons become left, middle, right, so only the
  // outer corners round.
  if (fButtons.size() > 1)
    for (size_t i = 0; i < fButtons.size(); ++i)
      fButtons[i]->SetButtonPosInGroup(i == 0                     ? tButtonPosInGroup::pigLeft
                                       : i + 1 == fButtons.size() ? tButtonPosInGroup::pigRight
                                                                  : tButtonPosInGroup::pigMiddleHoriz);
  Layout();
  // A selection that lost its button (index 3 after shrinking to 2) drops to -1, and that change
  // also calls OnChanged.
  if (fItemIndex >= ButtonCount())
    SetItemIndex(-1);
}

void tCtrlSkinBtnSegmentedList::SetItemIndex(int aValue)
{
  if (aValue < 0)
    aValue = -1;
  if (aValue >= ButtonCount() || aValue == fItemIndex)
    return;
  fItemIndex = aValue;
  for (tCtrlSkinBtnInternal* button : fButtons)
    button->SetChecked(false);
  if (fItemIndex >= 0)
    fButtons[size_t(fItemIndex)]->SetChecked(true);
  if (OnChanged)
    OnChanged(this);
}

void tCtrlSkinBtnSegmentedList::SetSkinBtnHost(tSkinBtnHost* aValue)
{
  fSkinBtnHost = aValue;
  for (tCtrlSkinBtnInternal* button : fButtons)
    button->SetSkinBtnHost(aValue);
}

void tCtrlSkinBtnSegmentedList::Layout()
{
  if (fButtons.empty())
    return;
  // Integer division leaves the remainder uncovered at the right: 100 wide with 3 buttons gives
  // three 33-wide buttons at 0, 33 and 66.
  const int w = width() / ButtonCount();
  for (size_t i = 0; i < fButtons.size(); ++i)
    fButtons[i]->setGeometry(w * int(i), 0, w, height());
}

void tCtrlSkinBtnSegmentedList::resizeEvent(QResizeEvent* aEvent)
{
  QWidget::resizeEvent(aEvent);
  Layout();
}

void tCtrlSkinBtnSegmentedList::changeEvent(QEvent* aEvent)
{
  QWidget::changeEvent(aEvent);
  if (aEvent->type() == QEvent::EnabledChange)
    for (tCtrlSkinBtnInternal* button : fButtons)
      button->setEnabled(isEnabled());
}
