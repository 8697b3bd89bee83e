// The rows of the setup screen's detail list: a setting row, a row of image buttons and a row of
// the score question list.
#include "screens/setup/frExSetupMain.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uOSDialogs.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary.h"
#include "screens/setup/uVMRhythmSelection.h"
#include "theory/uTimeSignature.h"

#include <QCheckBox>
#include <QLabel>

// ---------------------------------------------------------------------------------------------
// tListBoxItemExSetup

tListBoxItemExSetup::tListBoxItemExSetup(QWidget* aOwner, tExSetupSettingID aSettingID, int aEnumValue)
    : tListBoxItemSubControls(aOwner, true, false, aEnumValue), fSettingID(aSettingID)
{
  // The tag holds the same id that SettingID() returns, so code that sees only a TListBoxItem,
  // such as SetPlayingOptionsVisible and GetSelectedIDs, can read it.
  SetTag(Ord(aSettingID));
}

tCtrlComboBox* tListBoxItemExSetup::AddSubCustomCombo(const QString& aCaptionText, bool aIsStandAlone)
{
  // Grows the row by 29 pixels and places a combo at x 262, 160 wide, ending 6 pixels above the
  // new bottom, with the text label right-aligned in the 257 pixels to its left. Unless the combo
  // is stand-alone, the radio button or checkbox is first pinned to the top of the row.
  QWidget* control = fRadioButton ? static_cast<QWidget*>(fRadioButton) : static_cast<QWidget*>(fCheckBox);
  if (!aIsStandAlone) {
    kvAssert(control != nullptr,
             QStringLiteral("tListBoxItemExSetup.AddComboBox: RadioButton and CheckBox not assigned"));
    if (control) {
      // The control keeps the top of the row, at the height it has (a main row's 24 at most).
      const int controlHeight = std::min(control->height() > 0 ? control->height() : 24, std::max(19, RoundInt(Height())));
      const int left = control->x() > 0 ? control->x() : 15;
      PlaceControl(control, tSubAlign::saNone, {});
      control->setGeometry(left, 0, std::max(100, width() - left), controlHeight);
    }
  }
  SetHeight(Height() + 29);
  // A row narrower than 430 is widened to the viewport width, or 482 with no list, so that the
  // fixed combo coordinates fit.
  if (width() < 430)
    resize(ListBox() ? ListBox()->viewport()->width() : 482, RoundInt(Height()));
  tCtrlComboBox* combo = tListBoxItemSubControls::AddSubCustomCombo(aCaptionText, false);
  const double bottom = Height() - 6;
  const double top = bottom - combo->height();
  PlaceControl(combo, tSubAlign::saNone, {});
  combo->setGeometry(262, RoundInt(top), 422 - 262, combo->height());
  if (fTextLabel) {
    // The combo takes the label's point size, or 15 when the label's font has no point size.
    combo->SetFontSize(fTextLabel->font().pointSizeF() > 0 ? fTextLabel->font().pointSizeF() : 15);
    PlaceControl(fTextLabel, tSubAlign::saNone, {});
    fTextLabel->setGeometry(0, RoundInt(top), 257, combo->height());
    fTextLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  return combo;
}

// ---------------------------------------------------------------------------------------------
// tListBoxItemImageButtons

tListBoxItemImageButtons::tListBoxItemImageButtons(QWidget* aOwner, tVMValueSelectionList* aValueSelectionList,
                                                   const std::vector<tRhythmBaseSelectionItem*>& aItems,
                                                   int aBtnIndent, int aButtonWidth, bool aAllowToggle,
                                                   double aScaleFactor)
    : TListBoxItem(aOwner), fItems(aItems), fBtnIndent(aBtnIndent), fAllowToggle(aAllowToggle),
      fValueSelectionList(aValueSelectionList)
{
  // The row is 76 high. Buttons are 68 times the scale factor high, centred vertically, and laid
  // side by side starting 20 pixels plus fBtnIndent button widths in. With scale 1, width 60 and
  // indent 1, button 0 sits at x 80 with its top at 4.
  SetSelectable(false);
  SetHeight(76);
  fButtons.resize(aItems.size(), nullptr);
  const int h = RoundInt(aScaleFactor * 68);
  const int w = RoundInt(aButtonWidth * aScaleFactor);
  const int top = (76 - h) / 2;
  const int count = int(aItems.size());
  for (int i = 0; i < count; ++i) {
    tRhythmBaseSelectionItem* item = aItems[size_t(i)];
    tCtrlSkinBtnBase* button;
    // The button kind follows the item's class; any other item gets a plain button with the item's
    // bitmap as its icon.
    if (auto* note = dynamic_cast<tNoteValueSelectionItem*>(item)) {
      button = new tCtrlSkinBtnNote(EnsureWidget(), note->NoteValue(), note->NoteType(), note->Rest(), aScaleFactor);
    } else if (auto* pattern = dynamic_cast<tNotePatternSelectionItem*>(item)) {
      button = new tCtrlSkinBtnNoteList(EnsureWidget(), tRhythmGenerateExSetup::GetRhythmPattern(pattern->PatternID()),
                                        pattern->PatternID() != 7);
    } else if (auto* signature = dynamic_cast<tTimeSignatureSelectionItem*>(item)) {
      // up and down start at 4 before GetBeatUpDown fills them in.
      int up = 4;
      int down = 4;
      tTimeSignatureList::GetBeatUpDown(signature->TimeSignature(), up, down);
      button = new tCtrlSkinBtnTimeSignature(EnsureWidget(), up, down, aScaleFactor);
    } else {
      button = new tCtrlSkinBtnInternal(EnsureWidget());
      button->SetIconImage(&item->Bitmap());
    }
    // The index is stored on the button so that ButtonClick can find its item.
    button->setProperty("ItemIndex", i);
    button->SetChecked(item->Selected());
    button->setEnabled(item->Enabled());
    // The first button is drawn as the group's left end, the last as its right end, and the others
    // as middle pieces; a single button counts as left.
    if (count == 1 || i == 0)
      button->SetButtonPosInGroup(tButtonPosInGroup::pigLeft);
    else if (i == count - 1)
      button->SetButtonPosInGroup(tButtonPosInGroup::pigRight);
    else
      button->SetButtonPosInGroup(tButtonPosInGroup::pigMiddleHoriz);
    button->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_ExSetupMain);
    const int left = (i + fBtnIndent) * w + 20;
    button->setGeometry(left, top, w, h);
    button->OnClick = [this, button] { ButtonClick(button); };
    button->show();
    fButtons[size_t(i)] = button;
  }
}

tListBoxItemImageButtons::~tListBoxItemImageButtons() = default;

void tListBoxItemImageButtons::UpdateButtons()
{
  // fButtons and fItems have the same length and order, both set in the constructor.
  for (size_t i = 0; i < fButtons.size(); ++i) {
    fButtons[i]->SetChecked(fItems[i]->Selected());
    fButtons[i]->setEnabled(fItems[i]->Enabled());
  }
}

void tListBoxItemImageButtons::ButtonClick(tCtrlSkinBtnBase* aButton)
{
  const int index = aButton->property("ItemIndex").toInt();
  if (index < 0 || index >= int(fItems.size()))
    return;
  // Without toggling, a click always leaves the button checked; with toggling it flips. The new
  // state goes to the selection list first, then to fOnButtonClick.
  aButton->SetChecked(fAllowToggle ? !aButton->Checked() : true);
  if (fValueSelectionList)
    fValueSelectionList->ItemClicked(fItems[size_t(index)], aButton->Checked());
  if (fOnButtonClick)
    fOnButtonClick(this);
}

// ---------------------------------------------------------------------------------------------
// tListBoxItemScoreLibRef

tListBoxItemScoreLibRef::tListBoxItemScoreLibRef(QWidget* aOwner, tListBoxColumns* aColumns,
                                                 tLessonScoreReference* aScoreLibraryRef)
    : tCustomPlayListBoxItem(aOwner, aColumns), fScoreLibraryRef(aScoreLibraryRef)
{
  SetHeight(36);
  // Four text columns, numbered 1 to 4 and sized 15, filled by RefreshText with the title, the
  // position range, the evaluated voices and the accompanying voices.
  fTextFields.resize(4);
  for (int i = 0; i < 4; ++i)
    fTextFields[size_t(i)].Init(i + 1, 15, 0xFFFFFFFF, tTextAlign::taLeading, QMarginsF(), QString());
  RefreshText();
}

void tListBoxItemScoreLibRef::RefreshText()
{
  tLessonScoreReference* ref = fScoreLibraryRef;
  // With no reference the texts keep their old values; a reference without a score gets an empty
  // title.
  if (ref != nullptr) {
    tLibScore* score = ref->GetScore();
    fTextFields[0].Text = score ? score->Title() : QString();
    fTextFields[1].Text = ref->PositionStartEndStr();
    fTextFields[2].Text = ref->GetVoicesEvaluatedStr();
    fTextFields[3].Text = ref->GetVoicesAccompanyingStr();
  }
  update();
}

tLessonScoreReference* tListBoxItemScoreLibRef::ScoreLibraryRef() const
{
  // Warns but still returns the pointer, which may be null.
  if (fScoreLibraryRef == nullptr || !fScoreLibraryRef->IsSane())
    kvWarnInternal(QStringLiteral("tListBoxItemScoreLibRef.ScoreLibraryRef: InSane"));
  return fScoreLibraryRef;
}

void tListBoxItemScoreLibRef::SetScoreLibraryRef(tLessonScoreReference* aScoreLibraryRef)
{
  fScoreLibraryRef = aScoreLibraryRef;
  RefreshText();
}

bool tListBoxItemScoreLibRef::FirstIsSample() const
{
  // The flag lives on the reference, so with no reference it reads false and SetFirstIsSample
  // drops the write.
  return fScoreLibraryRef != nullptr && fScoreLibraryRef->FirstIsSample;
}

void tListBoxItemScoreLibRef::SetFirstIsSample(bool aValue)
{
  if (fScoreLibraryRef != nullptr)
    fScoreLibraryRef->FirstIsSample = aValue;
}
