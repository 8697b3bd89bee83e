// Rows with sub-controls, master-detail lists, mode rows and the play rows' list helpers.
#include "controls/uCustomListBoxItems.h"

#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnSegmentedList.h"
#include "controls/uCtrlStepper.h"
#include "controls/uCtrlGuarded_Internal.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "theory/uKey.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>

namespace {

void SetControlTextColor(QWidget* aControl, tAlphaColor aColor)
{
  // All three roles get the colour, so labels (WindowText), check and radio buttons (ButtonText)
  // and editable text (Text) all show it.
  QPalette palette = aControl->palette();
  palette.setColor(QPalette::WindowText, ToQColor(aColor));
  palette.setColor(QPalette::ButtonText, ToQColor(aColor));
  palette.setColor(QPalette::Text, ToQColor(aColor));
  aControl->setPalette(palette);
}

void SetControlFontSize(QWidget* aControl, double aSize)
{
  aControl->setFont(KitFont(aSize, false, aControl));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tListBoxItemSubControls

tListBoxItemSubControls::tListBoxItemSubControls(QWidget* aOwner, bool aUseWhiteText, bool aUseCustomCtrls,
                                                 int aEnumValue)
    : tCustomListBoxItemSubCtrl(aOwner), fEnumValue(aEnumValue), fUseWhiteText(aUseWhiteText),
      fUseCustomCtrls(aUseCustomCtrls)
{
  // The owner becomes the list box that rows and radio groups are looked up from, so a null owner
  // is rejected at once.
  kvAssert(aOwner != nullptr, QStringLiteral("tListBoxItemSubControls.Create: aOwner not a toolkit object"));
}

void tListBoxItemSubControls::SetWhiteText(QWidget* aControl)
{
  // Only rows built with aUseWhiteText recolour their sub-controls; the others keep the palette
  // they inherit.
  if (fUseWhiteText)
    SetControlTextColor(aControl, 0xFFFFFFFF);
}

TSkLabel* tListBoxItemSubControls::CreateLabel(const QString& aText, bool aLarge)
{
  // The label is only parented and registered here; each caller decides whether and how
  // PlaceControl lays it out.
  auto* label = new TSkLabel(EnsureWidget());
  AttachSubControl(label);
  SetControlFontSize(label, aLarge ? 15 : 12);
  SetWhiteText(label);
  label->setText(aText);
  label->show();
  return label;
}

TSkLabel* tListBoxItemSubControls::AddLabel(const QString& aCaptionText)
{
  // fTextLabel is overwritten, so a second caption leaves the first one placed but no longer
  // reachable through the field. The label fills whatever the right-aligned controls leave,
  // indented 15 on the left and 10 on the right.
  fTextLabel = CreateLabel(aCaptionText, true);
  PlaceControl(fTextLabel, tSubAlign::saClient, QMarginsF(15, 0, 10, 0));
  return fTextLabel;
}

TSkLabel* tListBoxItemSubControls::AddSubLabel(const QString& aCaptionText, bool aIsMainItem)
{
  // Not placed: the caller sets its position itself.
  fTextLabel = CreateLabel(aCaptionText, aIsMainItem);
  return fTextLabel;
}

TSkLabel* tListBoxItemSubControls::AddDetailLabel(const QString& aDetailText)
{
  fDetailLabel = CreateLabel(aDetailText, true);
  // The label starts 200 wide, then adjustSize fits it to its text. It takes its width before
  // placement because saRight keeps the current width.
  fDetailLabel->resize(200, fDetailLabel->height());
  fDetailLabel->adjustSize();
  fDetailLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PlaceControl(fDetailLabel, tSubAlign::saRight, QMarginsF(0, 0, 15, 0));
  return fDetailLabel;
}

QCheckBox* tListBoxItemSubControls::AddSubCheckBox(bool aIsMainItem)
{
  // Main items get the 15-point font; other check boxes keep the default font size.
  fCheckBox = new QCheckBox(EnsureWidget());
  AttachSubControl(fCheckBox);
  if (aIsMainItem)
    SetControlFontSize(fCheckBox, 15);
  SetWhiteText(fCheckBox);
  fCheckBox->show();
  return fCheckBox;
}

QCheckBox* tListBoxItemSubControls::AddCheckBox(bool aIsMainItem)
{
  AddSubCheckBox(aIsMainItem);
  // The text sits 15 in from the row's left edge, filling the client area.
  PlaceControl(fCheckBox, tSubAlign::saClient, QMarginsF(15, 0, 0, 0));
  return fCheckBox;
}

TRadiobutton* tListBoxItemSubControls::AddSubRadioButton(bool aIsMainItem)
{
  // Only parented, grouped and styled here; AddRadioButton does the placing.
  fRadioButton = new TRadiobutton(EnsureWidget());
  AttachSubControl(fRadioButton);
  // Rows with the same tag form one group.
  fRadioButton->SetGroupName(QString::number(Tag()));
  // Qt's own exclusivity only covers sibling buttons under one parent. Here each row is a separate
  // parent, so the list box's group for this name keeps one button checked across rows. Without a
  // list box the button is left ungrouped.
  fRadioButton->setAutoExclusive(false);
  if (TListBox* box = ListBox())
    box->RadioGroup(fRadioButton->GroupName())->addButton(fRadioButton);
  SetWhiteText(fRadioButton);
  if (aIsMainItem)
    SetControlFontSize(fRadioButton, 15);
  fRadioButton->show();
  return fRadioButton;
}

TRadiobutton* tListBoxItemSubControls::AddRadioButton(bool aIsMainItem)
{
  AddSubRadioButton(aIsMainItem);
  // The tag carries the row's enum value, so a handler can tell which option was picked.
  fRadioButton->SetTag(fEnumValue);
  if (aIsMainItem) {
    // A main option takes the row's full height and is indented 15. Sub-options are indented 30 so
    // they read as nested under it.
    fRadioButton->resize(fRadioButton->width(), RoundInt(Height()));
    SetControlFontSize(fRadioButton, 15);
    PlaceControl(fRadioButton, tSubAlign::saClient, QMarginsF(15, 0, 0, 0));
  } else {
    PlaceControl(fRadioButton, tSubAlign::saClient, QMarginsF(30, 0, 0, 0));
  }
  return fRadioButton;
}

QComboBox* tListBoxItemSubControls::AddComboBox(const QString& aCaptionText)
{
  fComboBox = new QComboBox(EnsureWidget());
  AttachSubControl(fComboBox);
  fComboBox->show();
  // The combo is docked right with 2 above and below. A label is added only for a non-empty
  // caption, and it fills the space to the left.
  PlaceControl(fComboBox, tSubAlign::saRight, QMarginsF(0, 2, 10, 2));
  if (!aCaptionText.isEmpty())
    AddLabel(aCaptionText);
  return fComboBox;
}

tCtrlComboBox* tListBoxItemSubControls::AddSubCustomCombo(const QString& aCaptionText, bool)
{
  // Left unplaced, and the second argument is ignored. The caption label, if any, still fills the
  // client area.
  fCustomComboBox = new tCtrlComboBox(EnsureWidget());
  AttachSubControl(fCustomComboBox);
  fCustomComboBox->show();
  if (!aCaptionText.isEmpty())
    AddLabel(aCaptionText);
  return fCustomComboBox;
}

tCtrlStepperBase* tListBoxItemSubControls::AddStepper(const QString& aCaptionText)
{
  fStepperLo = CreateStepper();
  // Docked right like the plain combo box. The label is added after it and takes the remaining
  // width.
  PlaceControl(fStepperLo, tSubAlign::saRight, QMarginsF(0, 2, 10, 2));
  if (!aCaptionText.isEmpty())
    AddLabel(aCaptionText);
  return fStepperLo;
}

tCtrlSkinBtnSegmentedList* tListBoxItemSubControls::AddSubSegmentButtons(int aButtonCount)
{
  fSegmentButtons = new tCtrlSkinBtnSegmentedList(EnsureWidget(), aButtonCount);
  AttachSubControl(fSegmentButtons);
  fSegmentButtons->show();
  return fSegmentButtons;
}

void tListBoxItemSubControls::AddToneRangeSteppers(const tPitchRangeFileV6& aValues, double aRightMargin)
{
  // Both steppers cover 12 to 108 and show the value through the custom-text callback instead of
  // as a number.
  auto makeStepper = [this] {
    auto* stepper = new tCtrlStepper(EnsureWidget());
    AttachSubControl(stepper);
    stepper->SetValueMin(12);
    stepper->SetValueMax(108);
    // The tone's name as the user reads it: "D♭5", never "Db5".
    stepper->SetOnCustomText([](tSender, int aValue, QString& aText) {
      aText = AccidentalSignsForDisplay(gTonesNaming().GetStdToneNameWoctave(aValue, false));
    });
    stepper->show();
    return stepper;
  };
  fStepperHigh = makeStepper();
  fStepperLo = makeStepper();
  // The steppers are moved to their spots before PlaceControl, because saTopRight stores the
  // distance from the right edge at placement time. For example, with a row width of 400, stepper
  // widths of 100 and aRightMargin 10, the high stepper lands at x 290 and the low one at 160.
  const double highX = width() - fStepperHigh->width() - aRightMargin;
  fStepperHigh->move(RoundInt(highX), 29);
  fStepperHigh->SetValue(aValues.Hi);
  const double lowX = highX - 30 - fStepperLo->width();
  fStepperLo->move(RoundInt(lowX), 29);
  fStepperLo->SetValue(aValues.Lo);
  PlaceControl(fStepperHigh, tSubAlign::saTopRight, {});
  PlaceControl(fStepperLo, tSubAlign::saTopRight, {});
  fStepperHigh->SetOnValueChanged([this](tSender) { ToneRangeStepperChanged(); });
  fStepperLo->SetOnValueChanged([this](tSender) { ToneRangeStepperChanged(); });
}

void tListBoxItemSubControls::ToneRangeStepperChanged()
{
  // Nothing is reported until a handler is set and both steppers exist.
  if (!fOnToneRangeChanged || fStepperLo == nullptr || fStepperHigh == nullptr)
    return;
  // The int8_t casts hold, since both steppers are limited to 12..108.
  tToneRange range{int8_t(fStepperLo->Value()), int8_t(fStepperHigh->Value())};
  fOnToneRangeChanged(this, range);
  // The range is written back after the handler runs, so the steppers show whatever range the
  // handler leaves behind.
  fStepperLo->SetValue(range.Lo);
  fStepperHigh->SetValue(range.Hi);
}

void tListBoxItemSubControls::SetSubControlsEnabled(bool aEnabled)
{
  // Only the two combo kinds are affected; labels, steppers and buttons keep their state.
  if (fComboBox != nullptr)
    fComboBox->setEnabled(aEnabled);
  if (fCustomComboBox != nullptr)
    fCustomComboBox->setEnabled(aEnabled);
}

void tListBoxItemSubControls::PlaceControl(QWidget* aControl, tSubAlign aAlign, const QMarginsF& aMargins)
{
  // A control has at most one placement. Placing it again drops the old entry, so the control
  // moves to the end of the docking order.
  for (auto it = fPlacements.begin(); it != fPlacements.end(); ++it)
    if (it->Control == aControl) {
      fPlacements.erase(it);
      break;
    }
  // This distance is only read for saTopRight, which keeps the control this far from the right
  // edge on every realign.
  const double rightDistance = width() - aControl->x() - aControl->width();
  fPlacements.push_back({aControl, aAlign, aMargins, rightDistance});
  Realign();
}

void tListBoxItemSubControls::SetControlMargins(QWidget* aControl, const QMarginsF& aMargins)
{
  // Controls that were never placed are ignored, but the row is still realigned.
  for (tPlacement& placement : fPlacements)
    if (placement.Control == aControl)
      placement.Margins = aMargins;
  Realign();
}

void tListBoxItemSubControls::Realign()
{
  // Sides first, in the order added; then the controls that fill what is left.
  QRectF rest(0, 0, width(), height());
  // Each saRight control cuts its width plus margins off the right of rest. Example: in a row 300
  // wide, a combo 100 wide with right margin 10 spans 190..290 and rest ends at 190. A label with
  // margins 15,0,10 then spans 15..180.
  for (const tPlacement& p : fPlacements) {
    const QMarginsF& m = p.Margins;
    switch (p.Align) {
      case tSubAlign::saRight: {
        const double w = p.Control->width();
        const double right = rest.right() - m.right();
        p.Control->setGeometry(
            QRectF(right - w, rest.top() + m.top(), w, rest.height() - m.top() - m.bottom()).toRect());
        rest.setRight(right - w - m.left());
        break;
      }
      case tSubAlign::saTopRight:
        // The vertical position stays as it was; only x follows the row's width.
        p.Control->move(RoundInt(width() - p.RightDistance - p.Control->width()), p.Control->y());
        break;
      // Other alignments are placed once by their owners and are never moved here.
      default: break;
    }
  }
  // Every client control gets the same remaining rectangle, less its own margins, so two of them
  // overlap.
  for (const tPlacement& p : fPlacements)
    if (p.Align == tSubAlign::saClient)
      p.Control->setGeometry(rest.marginsRemoved(p.Margins).toRect());
}

void tListBoxItemSubControls::Resized()
{
  // Docked positions depend on the row's width, so each resize recomputes them.
  Realign();
}

// ---------------------------------------------------------------------------------------------
// tListBoxItemSubControlList

void tSubControlItem::SetVisible(bool aVisible)
{
  // Either half of a pair may be missing; only the existing widgets are toggled.
  if (TxtLabel != nullptr)
    TxtLabel->setVisible(aVisible);
  if (Stepper != nullptr)
    Stepper->setVisible(aVisible);
}

void tListBoxItemSubControlList::AddSubLabelStepper(const QString& aLabelText, TSkLabel*& aLabel,
                                                    tCtrlStepperBase*& aStepper)
{
  // Neither widget is placed. The pair is recorded so the visibility helpers and
  // GetBottomControlEdge can find both.
  aLabel = CreateLabel(aLabelText, false);
  aStepper = CreateStepper();
  fSubControlItems.push_back({aLabel, aStepper});
}

void tListBoxItemSubControlList::SetSubControlsVisible(bool aVisible)
{
  for (tSubControlItem& item : fSubControlItems)
    item.SetVisible(aVisible);
}

void tListBoxItemSubControlList::SetSubControlIndexVisible(int aIndex, bool aVisible)
{
  // An index outside the list is ignored without any warning.
  if (aIndex >= 0 && aIndex < SubItemCount())
    fSubControlItems[size_t(aIndex)].SetVisible(aVisible);
}

void tListBoxItemSubControlList::SetSubControlIdVisible(int aId, bool aVisible)
{
  // The id is matched against the stepper's tag. Only the first pair with that tag is toggled, and
  // pairs without a stepper never match.
  for (tSubControlItem& item : fSubControlItems)
    if (item.Stepper != nullptr && item.Stepper->Tag() == aId) {
      item.SetVisible(aVisible);
      return;
    }
}

double tListBoxItemSubControlList::GetBottomControlEdge(double aMinValue) const
{
  // The result never drops below aMinValue. For example, with aMinValue 40 and a visible stepper
  // at y 30 with height 25, the result is 55.
  double result = aMinValue;
  auto bottomOf = [](const QWidget* aControl) { return double(aControl->y() + aControl->height()); };
  // The segment buttons count even when hidden; the pairs count only while not explicitly hidden.
  if (fSegmentButtons != nullptr)
    result = std::max(result, bottomOf(fSegmentButtons));
  for (const tSubControlItem& item : fSubControlItems) {
    if (item.TxtLabel != nullptr && !item.TxtLabel->isHidden())
      result = std::max(result, bottomOf(item.TxtLabel));
    if (item.Stepper != nullptr && !item.Stepper->isHidden())
      result = std::max(result, bottomOf(item.Stepper));
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// tStepperInterchange and tMasterDetailListBoxSet

void tStepperInterchange::StepperChanged(tCtrlStepperBase* aStepper) const
{
  // Keeps High at least MinDistance above Low by pushing the stepper the user did not touch. With
  // MinDistance 2 and Low at 10, setting High to 11 moves Low to 9.
  if (StepperHigh == nullptr || StepperLow == nullptr)
    return;
  if (aStepper == StepperHigh) {
    if (StepperHigh->Value() < StepperLow->Value() + MinDistance)
      StepperLow->SetValue(StepperHigh->Value() - MinDistance);
  } else if (aStepper == StepperLow) {
    if (StepperHigh->Value() - MinDistance < StepperLow->Value())
      StepperHigh->SetValue(StepperLow->Value() + MinDistance);
  }
}

tMasterDetailListBoxSet::tMasterDetailListBoxSet(TListBox* aMasterList, TListBox* aDetailList)
    : fMasterList(aMasterList), fDetailList(aDetailList)
{
  SteppersInterchange.clear();
  // SetActive replaces any OnChange and OnMouseLeave handlers already set on the two lists.
  SetActive();
}

void tMasterDetailListBoxSet::SetActive()
{
  fMasterList->OnChange = [this](tSender) { MasterChange(); };
  // Leaving the detail list with the mouse clears its highlighted row.
  fDetailList->OnMouseLeave = [this](tSender) { fDetailList->SetItemIndex(-1); };
}

void tMasterDetailListBoxSet::MasterChange()
{
  const int index = fMasterList->ItemIndex();
  if (index < 0)
    return;
  TListBoxItem* item = fMasterList->ListItems(index);
  if (item == nullptr)
    return;
  // The master list's tag remembers the chosen id, so the parameterless ReBuildDetailList can
  // rebuild later without a current selection.
  fMasterList->SetTag(item->Tag());
  ReBuildDetailList(item->Tag());
}

void tMasterDetailListBoxSet::ReBuildDetailList()
{
  // A negative tag means no master item has been chosen, so nothing is rebuilt.
  if (fMasterList->Tag() >= 0)
    ReBuildDetailList(fMasterList->Tag());
}

void tMasterDetailListBoxSet::ReBuildDetailList(int aID)
{
  // BeginUpdate and EndUpdate stay paired even if the build handler throws; the exception is
  // passed on after the update ends.
  fDetailList->BeginUpdate();
  try {
    if (fOnBuildDetailList)
      fOnBuildDetailList(fDetailList, aID);
  } catch (...) {
    fDetailList->EndUpdate();
    throw;
  }
  fDetailList->EndUpdate();
}

TListBoxItem* tMasterDetailListBoxSet::AddMasterHeaderItem(const QString& aText)
{
  // Headers are unselectable and tagged -1, so they can never drive MasterChange. An empty text
  // makes a 20-high spacer; a text gets 35.
  auto* item = new TListBoxItem(fMasterList);
  item->SetSelectable(false);
  item->SetTag(-1);
  item->SetHeight(aText.isEmpty() ? 20 : 35);
  item->SetStyleLookup(QStringLiteral("ListBoxItemTranspHeaderStyle"));
  item->SetText(aText);
  return item;
}

TListBoxItem* tMasterDetailListBoxSet::AddMasterItem()
{
  auto* item = new TListBoxItem(fMasterList);
  item->SetHeight(66);
  item->SetStyleLookup(QStringLiteral("ListBoxItemTranspBottomDetailStyle"));
  item->SetFontSize(25);
  item->SetFontColor(0xFFFFFFFF);
  return item;
}

tListBoxItemSubControls* tMasterDetailListBoxSet::AddDetailFooterItem(const QString& aText)
{
  // A non-selectable row tagged -1 that has a white-text label, so it never stands for a detail
  // entry.
  auto* row = new tListBoxItemSubControls(fDetailList, true, false, -1);
  row->SetSelectable(false);
  row->SetTag(-1);
  row->SetHeight(44);
  if (!aText.isEmpty()) {
    TSkLabel* label = row->AddLabel(aText);
    // Clicks go through the label to the row underneath. A 6 bottom margin lifts the text off the
    // next row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->SetControlMargins(label, QMarginsF(15, 0, 15, 6));
  }
  return row;
}

tListBoxItemSubControls* tMasterDetailListBoxSet::AddDetailHeaderItem(const QString& aText)
{
  tListBoxItemSubControls* row = AddDetailFooterItem(aText);
  if (TSkLabel* label = row->TextLabel()) {
    // The footer layout is reused, but the gap moves to the top and the text gets the larger font.
    row->SetControlMargins(label, QMarginsF(15, 6, 6, 0));
    SetControlFontSize(label, 15);
  }
  return row;
}

// ---------------------------------------------------------------------------------------------
// tListBoxItemModeList

tListBoxItemModeList::tListBoxItemModeList(QWidget* aOwner) : TListBoxItem(aOwner)
{
  fCustomLabel = new TSkLabel(EnsureWidget());
  fCustomLabel->setWordWrap(false);
  fCustomLabel->setTextFormat(Qt::PlainText);
  SetControlFontSize(fCustomLabel, 35);
  SetControlTextColor(fCustomLabel, 0xFF000000);
  // The filter lets the row track the mouse entering and leaving the label.
  fCustomLabel->installEventFilter(this);
  fCustomLabel->show();
}

void tListBoxItemModeList::Resized()
{
  Relayout();
}

void tListBoxItemModeList::Relayout()
{
  // The label is inset 55 on the left. If there is a button, it is pinned to the right edge at
  // full row height, and the label stops one pixel before it.
  QRect r = rect().marginsRemoved(QMargins(55, 1, 3, 1));
  if (QWidget* button = ButtonWidget()) {
    button->setGeometry(width() - button->width(), 0, button->width(), height());
    r.setRight(std::min(r.right(), button->x() - 1));
  }
  fCustomLabel->setGeometry(r);
}

bool tListBoxItemModeList::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  if (aWatched == fCustomLabel) {
    // The hover changes run under KitGuarded with these names. The event is always passed on to
    // the base filter, so the label still gets it.
    if (aEvent->type() == QEvent::Enter)
      KitGuarded("tListBoxItemModeList.LabelMouseEnter", [this] { SetActive(true); });
    else if (aEvent->type() == QEvent::Leave)
      KitGuarded("tListBoxItemModeList.LabelMouseLeave", [this] { SetActive(false); });
  }
  return TListBoxItem::eventFilter(aWatched, aEvent);
}

void tListBoxItemModeList::SetActive(bool aValue)
{
  fActive = aValue;
  UpdateColors();
}

void tListBoxItemModeList::SetDimmedMode(bool aValue)
{
  fDimmedMode = aValue;
  UpdateColors();
}

void tListBoxItemModeList::SetErrorMode(bool aValue)
{
  fErrorMode = aValue;
  UpdateColors();
}

void tListBoxItemModeList::UpdateColors()
{
  // The checks run in priority order: active and error, then active, then error, then dimmed. So
  // an error overrides dimming even while the row is not active.
  if (fActive && fErrorMode)
    fCaptionColor = 0xFFFF0000;
  else if (fActive)
    fCaptionColor = 0xFFFFA500;
  else if (fErrorMode)
    fCaptionColor = 0x7FC0C0C0;
  else if (fDimmedMode)
    fCaptionColor = 0xFFC0C0C0;
  else
    fCaptionColor = 0xFFFFFFFF;
  SetControlTextColor(fCustomLabel, fCaptionColor);
}

// ---------------------------------------------------------------------------------------------
// tCustomPlayListBoxItem: list helpers

void tCustomPlayListBoxItem::ListBoxMouseMove(QObject* aSender, double aX, double aY,
                                              tCustomPlayListBoxItem*& aHoverItem)
{
  auto* box = qobject_cast<TListBox*>(aSender);
  if (box == nullptr) {
    kvWarnInternal(QStringLiteral("tCustomPlayListBoxItem.ListBoxMouseMove: aSender not TListbox"));
    return;
  }
  // While dragging, nothing changes, not even aHoverItem.
  if (box->AllowDrag())
    return;
  TListBoxItem* item = box->ItemByPoint(QPointF(aX, aY));
  // Hovering over a selectable item selects it. Hovering over a non-selectable one clears the
  // current selection. Empty space leaves the selection alone, but aHoverItem becomes null.
  if (item != nullptr) {
    if (item->Selectable()) {
      if (!item->IsSelected())
        item->SetIsSelected(true);
    } else if (TListBoxItem* selected = box->Selected()) {
      selected->SetIsSelected(false);
    }
  }
  aHoverItem = qobject_cast<tCustomPlayListBoxItem*>(item);
}

void tCustomPlayListBoxItem::ListBoxChange(TListBox* aListBox, tCustomPlayListBoxItem*& aHoverItem)
{
  // Index 0 is skipped; every other item must be a play item. A selected item shows the play
  // triangle unless it is playing. An unselected triangle is hidden unless the mouse is over that
  // item.
  for (int i = 1; i < aListBox->Count(); ++i) {
    auto* item = qobject_cast<tCustomPlayListBoxItem*>(aListBox->ListItems(i));
    kvAssert(item != nullptr, QStringLiteral("tCustomPlayListBoxItem.ListBoxChange: lItem not tCustomPlayListBoxItem"));
    if (item->IsSelected()) {
      if (item->PlayButtonState() != tPlayButtonState::pbsStopSquare)
        item->SetPlayButtonState(tPlayButtonState::pbsPlayTriangle);
    } else if (item->PlayButtonState() == tPlayButtonState::pbsPlayTriangle && item != aHoverItem) {
      item->SetPlayButtonState(tPlayButtonState::pbsHidden);
    }
  }
}

void tCustomPlayListBoxItem::PlayingStop(TListBox* aListBox, tCustomPlayListBoxItem* aHoverItem)
{
  // Every item still showing the stop square goes back to the triangle if hovered, or is hidden
  // otherwise.
  for (int i = 1; i < aListBox->Count(); ++i) {
    auto* item = qobject_cast<tCustomPlayListBoxItem*>(aListBox->ListItems(i));
    kvAssert(item != nullptr, QStringLiteral("tCustomPlayListBoxItem.PlayingStop: lItem not tCustomPlayListBoxItem"));
    if (item->PlayButtonState() == tPlayButtonState::pbsStopSquare)
      item->SetPlayButtonState(item == aHoverItem ? tPlayButtonState::pbsPlayTriangle : tPlayButtonState::pbsHidden);
  }
}

void tCustomPlayListBoxItem::PlayButtonClick()
{
  // Play calls its handler before showing the stop square, and stop restores the triangle before
  // calling its handler. A hidden button, or one without a handler, does nothing.
  if (fPlayButtonState == tPlayButtonState::pbsPlayTriangle && OnPlayClick) {
    OnPlayClick(this);
    SetPlayButtonState(tPlayButtonState::pbsStopSquare);
  } else if (fPlayButtonState == tPlayButtonState::pbsStopSquare && OnStopClick) {
    SetPlayButtonState(tPlayButtonState::pbsPlayTriangle);
    OnStopClick(this);
  }
}
