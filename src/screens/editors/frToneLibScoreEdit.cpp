// The library score viewer.
#include "screens/editors/frToneLibScoreEdit.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlStepper.h"
#include "controls/uCtrlSwitch.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "library/uScoreLibrary.h"
#include "notation/uInstStaff.h"
#include "score/uVoiceLists.h"
#include "screens/setup/uVMExSetup.h"
#include "setup/uExSetup_Permissions.h"
#include "sound/uMidiPlayer.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uUserPreferences.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The one viewer that CheckCreate builds and FreeInstance deletes; it stays null between a
// FreeInstance and the next CheckCreate.
tToneLibScoreEditFrame* gToneLibScoreEditFrame = nullptr;

// The text panel's fixed height: the three text rows at y 8, 38 and 68, each 22 high, end at 90,
// and the play buttons sit 12 above its bottom edge.
constexpr int cTopPanelHeight = 98;
// The x where the edits begin; each label runs from x 16 with width cEditLeft - 24 = 124, which
// leaves an 8 px gap before its edit.
constexpr int cEditLeft = 148;

// Plain text, so strings from the language table are never read as markup; the transparent
// background lets the panel's grey show through.
QLabel* MakeLabel(QWidget* aParent)
{
  auto* label = new QLabel(aParent);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(QStringLiteral("color: #202020; background: transparent; font-size: 13px;"));
  return label;
}

// A 40x28 tool button that draws a vector symbol; for the play button that symbol also serves as
// the state that IsPlaying reads.
tCtrlSkinBtnIcon* MakeSymbolButton(QWidget* aParent, tVectorSymbolID aSymbol)
{
  auto* button = new tCtrlSkinBtnIcon(aParent);
  button->resize(40, 28);
  button->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_ToolButton);
  button->SetVectorSymbolID(aSymbol);
  button->SetVectorSymbolScale(1.2);
  return button;
}

// Callers test the result for null, which it is at least whenever gLocalUsers is not set.
tLoginUser* CurrentLoginUser()
{
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

}  // namespace

// Used both ways: PrepareToShow shows this placeholder as an empty field, and FinishedShow writes
// it back into an emptied field before comparing.
const QString tToneLibScoreEditFrame::cEmptyField = QStringLiteral("-");

// A repeated call returns the same frame, so its settings and registrations persist between
// showings.
tToneLibScoreEditFrame* tToneLibScoreEditFrame::CheckCreate()
{
  if (!gToneLibScoreEditFrame)
    gToneLibScoreEditFrame = new tToneLibScoreEditFrame();
  return gToneLibScoreEditFrame;
}

tToneLibScoreEditFrame* tToneLibScoreEditFrame::Instance()
{
  return gToneLibScoreEditFrame;
}

// After this, Instance returns null and the next CheckCreate builds a fresh frame with fresh
// registrations.
void tToneLibScoreEditFrame::FreeInstance()
{
  delete gToneLibScoreEditFrame;
  gToneLibScoreEditFrame = nullptr;
}

// No parent: the frame is placed into a host window later.
tToneLibScoreEditFrame::tToneLibScoreEditFrame() : QWidget(nullptr)
{
  setObjectName(QStringLiteral("tToneLibScoreEditFrame"));
  resize(1040, 472);
  // The list the staff draws through MngrStandalone and the player plays; PrepareToShow refills it
  // for each score.
  fVoiceList = std::make_unique<tVoiceListStaff>(true, 0);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Rectangle_TopPanel = new QFrame(this);
  Rectangle_TopPanel->setObjectName(QStringLiteral("Rectangle_TopPanel"));
  Rectangle_TopPanel->setFixedHeight(cTopPanelHeight);
  Rectangle_TopPanel->setStyleSheet(QStringLiteral("#Rectangle_TopPanel { background: #F0F0F0; border: none; }"
                                                   "QLineEdit, QComboBox { font-size: 13px; }"));
  layout->addWidget(Rectangle_TopPanel);

  Label_Title = MakeLabel(Rectangle_TopPanel);
  Edit_Title = new QLineEdit(Rectangle_TopPanel);
  Label_Composer = MakeLabel(Rectangle_TopPanel);
  Edit_Composer = new QLineEdit(Rectangle_TopPanel);
  Label_Category = MakeLabel(Rectangle_TopPanel);
  ComboEdit_Category = new QComboBox(Rectangle_TopPanel);
  ComboEdit_Category->setEditable(true);
  ComboEdit_Category->setInsertPolicy(QComboBox::NoInsert);
  ComboEdit_Category->setMaxVisibleItems(16);
  // One y per text row, 30 px apart; the same three values recur in the right column that
  // LayoutTopPanel places.
  const int rows[3] = {8, 38, 68};
  QLabel* labels[3] = {Label_Title, Label_Composer, Label_Category};
  QWidget* edits[3] = {Edit_Title, Edit_Composer, ComboEdit_Category};
  for (int i = 0; i < 3; ++i) {
    labels[i]->setGeometry(16, rows[i], cEditLeft - 24, 22);
    edits[i]->setGeometry(cEditLeft, rows[i], 300, 22);
  }

  Label_Tempo = MakeLabel(Rectangle_TopPanel);
  Stepper_Tempo = new tCtrlStepper(Rectangle_TopPanel);
  Stepper_Tempo->SetFormatString(QStringLiteral("%d"));
  Stepper_Tempo->resize(100, 25);
  Label_Modality = MakeLabel(Rectangle_TopPanel);
  Combo_Modality = new tCtrlComboBox(Rectangle_TopPanel);
  Combo_Modality->SetIsFramed(true);
  Combo_Modality->resize(100, 20);
  Label_Swing8 = MakeLabel(Rectangle_TopPanel);
  Switch_Swing8 = new tCtrlSwitch(Rectangle_TopPanel);
  Switch_Swing8->resize(50, 22);
  Button_Rewind = MakeSymbolButton(Rectangle_TopPanel, tVectorSymbolID::vsRewind);
  Button_Play = MakeSymbolButton(Rectangle_TopPanel, tVectorSymbolID::vsPlayTriangle);

  // The staff takes all the height below the fixed top panel (stretch 1).
  Staff = new tInstStaff(this);
  layout->addWidget(Staff, 1);
  // The manager joins the staff to fVoiceList; PrepareToShow hands it the list only after the list
  // has been filled.
  MngrStandalone = new tMngrStandalone(this);
  Staff->SetInstrumentManager(MngrStandalone);

  // The ID field is hidden but still filled by PrepareToShow.
  Label_ScoreID = MakeLabel(Rectangle_TopPanel);
  Edit_ScoreID = new QLineEdit(Rectangle_TopPanel);
  Edit_ScoreID->setReadOnly(true);

  // The tempo limits of the exercises.
  const tExPermissions permissions(tExerciseID::excNone);
  Stepper_Tempo->SetValueMin(permissions.IntegerMinValue(tControlledSetting::lsTempo));
  Stepper_Tempo->SetValueMax(permissions.IntegerMaxValue(tControlledSetting::lsTempo));
  Staff->SetShowBarNumbers(true);
  Combo_Modality->SetStyleIsDark(true);
  Label_ScoreID->hide();
  Edit_ScoreID->hide();
  Button_Rewind->show();
  Button_Rewind->SetButtonPosInGroup(tButtonPosInGroup::pigLeft);
  Button_Play->SetButtonPosInGroup(tButtonPosInGroup::pigRight);
  // Play takes Rewind's size, so the left and right halves of the button group match.
  Button_Play->resize(Button_Rewind->size());

  Button_Play->OnClick = [this] { Button_PlayClick(); };
  Button_Rewind->OnClick = [this] { Button_RewindClick(); };
  Stepper_Tempo->SetOnValueChanged([this](tSender) { Stepper_TempoValueChanged(); });
  Switch_Swing8->SetOnSwitch([this](tSender) { Switch_Swing8Switch(); });
  // Later resizes of the panel reach eventFilter, which lays it out again; this call places the
  // controls for the starting size.
  Rectangle_TopPanel->installEventFilter(this);
  LayoutTopPanel();

  // Both registrations carry this frame and its handler, and the destructor removes them with the
  // same pair; the direct call sets the first texts before any language load arrives.
  gProgStr.AddNotifyMeOnLoad(this, &tToneLibScoreEditFrame::LanguageChanged,
                             QStringLiteral("tToneLibScoreEditFrame.Create"));
  tGUINotify::AddNotifyEvent(tGUINotifyEvent(this, &tToneLibScoreEditFrame::GUINotify),
                             QStringLiteral("tToneLibScoreEditFrame.Create"));
  LanguageChanged(this);
}

tToneLibScoreEditFrame::~tToneLibScoreEditFrame()
{
  // The registrations go first, so no later notification calls into a frame that is being
  // destroyed.
  tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, &tToneLibScoreEditFrame::GUINotify));
  gProgStr.RemoveNotify(this, &tToneLibScoreEditFrame::LanguageChanged);
  // The player's callback captured this frame; it is cleared only when this frame installed it,
  // which leaves any other callback in place.
  if (gMidiPlayer && fPlayerNotificationSet)
    gMidiPlayer->SetOnPlayerNotification({});
  // The unique_ptr fVoiceList is freed after this body, but the child staff and manager are
  // deleted later by QWidget, so they are detached first and never hold the freed list.
  Staff->SetInstrumentManager(nullptr);
  MngrStandalone->SetVoiceList(nullptr);
}

bool tToneLibScoreEditFrame::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  // Only resizes of the top panel trigger a layout; every event is still passed on to QWidget.
  if (aWatched == Rectangle_TopPanel && aEvent->type() == QEvent::Resize)
    LayoutTopPanel();
  return QWidget::eventFilter(aWatched, aEvent);
}

void tToneLibScoreEditFrame::LayoutTopPanel()
{
  // The right edge is at least 760, so on a narrower panel Play stays at x = 760 - 16 - 40 = 704
  // and y = 98 - 12 - 28 = 58, with Rewind directly to its left at x 664.
  const int right = std::max(Rectangle_TopPanel->width(), 760);
  // The right column: tempo, mode and swing rows beside the texts.
  const int labelLeft = cEditLeft + 300 + 40;
  // The right column starts at 148 + 300 + 40 = 488, 40 px past the edits' right edge; its
  // controls sit 120 further, at x 608.
  Label_Tempo->setGeometry(labelLeft, 8, 110, 22);
  Stepper_Tempo->move(labelLeft + 120, 6);
  Label_Modality->setGeometry(labelLeft, 38, 110, 22);
  Combo_Modality->move(labelLeft + 120, 39);
  Label_Swing8->setGeometry(labelLeft, 68, 110, 22);
  Switch_Swing8->move(labelLeft + 120, 68);
  // Rewind and play: anchored bottom right.
  Button_Play->move(right - 16 - Button_Play->width(), cTopPanelHeight - 12 - Button_Play->height());
  Button_Rewind->move(Button_Play->x() - Button_Rewind->width(), Button_Play->y());
}

void tToneLibScoreEditFrame::LanguageChanged(tSender)
{
  // Runs on every language load, so every caption and tooltip is set here and not in the
  // constructor.
  Label_Category->setText(gProgStr.Lines(1966));
  Label_Title->setText(gProgStr.Lines(1959));
  Label_Composer->setText(gProgStr.Lines(1967));
  Label_Swing8->setText(gProgStr.Lines(930));
  Label_Tempo->setText(gProgStr.Lines(936));
  Label_Modality->setText(gProgStr.Lines(2214));
  Button_Play->setToolTip(gProgStr.Lines(2283));
  Button_Rewind->setToolTip(gProgStr.Lines(2287));
  // Refilling the combo clears its selection, so the index is kept and restored; on the first call
  // the index is -1 and nothing is selected.
  const int selected = Combo_Modality->ItemIndex();
  Combo_Modality->Clear();
  // Each mode from roMajor to roLocrian gets its ordinal as the item ID, which lets PrepareToShow
  // select by Ord(ScaleMode()).
  for (int mode = Ord(tScaleMode::roMajor); mode <= Ord(tScaleMode::roLocrian); ++mode)
    Combo_Modality->AddItem(tTonesNaming::GetModalityStr(tScaleMode(mode)), mode);
  if (selected >= 0)
    Combo_Modality->SetItemIndex(selected);
}

void tToneLibScoreEditFrame::GUINotify(tSender, tGUINotifyEventType aEventType)
{
  using enum tGUINotifyEventType;
  // The user can be null; the branches below then fall back to the classical style, leave the zoom
  // alone and store nothing.
  tLoginUser* user = CurrentLoginUser();
  if (aEventType == gnyAfterUserLogin || aEventType == gnyPreferencesChanged) {
    const bool jazz = user && user->Preferences().GetOption(tUserSettingBoolean::usbStaffJazzStyle);
    Staff->SetTTFStyle(jazz ? tTTFStyle::ttJazz : tTTFStyle::ttClassical);
    if (user)
      Staff->SetZoom(user->Preferences().GetStaffZoom(tStaffZoomIndex::zixScoreEditor));
  } else if (aEventType == gnyBeforeLogOut && user) {
    // Before logout the staff's zoom is rounded to the nearest integer and saved under the
    // score-editor slot; for example, 112.4 becomes 112.
    user->Preferences().SetStaffZoom(tStaffZoomIndex::zixScoreEditor, int32_t(std::nearbyint(Staff->GetZoom())));
  }
}

// ---------------------------------------------------------------------------------------------
// Showing

void tToneLibScoreEditFrame::PrepareToShow(tLibScore* aScore)
{
  // A null score leaves every field and the staff as they were.
  if (!aScore)
    return;
  // While this is set, the tempo and swing handlers return at once, so filling the fields neither
  // retunes the player nor changes fVoiceList.
  fIsUpdating = true;
  fOrigScore = aScore;
  tVoiceListEdit* music = aScore->VoiceList();
  // The placeholder shows as an empty field; FinishedShow puts it back if the field is still
  // empty.
  ComboEdit_Category->setEditText(aScore->Category() == cEmptyField ? QString() : aScore->Category());
  Edit_Title->setText(aScore->Title());
  Edit_Composer->setText(aScore->Composer() == cEmptyField ? QString() : aScore->Composer());
  Stepper_Tempo->SetValue(aScore->Tempo());
  Combo_Modality->SelectItemByID(Ord(aScore->ScaleMode()));
  Switch_Swing8->SetIsChecked(music->Swing8th());
  // The ID is written as 16 hex digits, zero-padded and in upper case; for example, 0x1A becomes
  // 000000000000001A.
  Edit_ScoreID->setText(QStringLiteral("%1").arg(quint64(aScore->UniqueId()), 16, 16, QLatin1Char('0')).toUpper());

  // The manager is detached while the list is reassigned and resynced, and is reattached only once
  // the list is complete.
  MngrStandalone->SetVoiceList(nullptr);
  fVoiceList->AssignVoicelist(music, true);
  // Every real voice of the copy is made visible, whatever its visibility was in the score.
  for (int i = 0; i < fVoiceList->CountRealVoices(true); ++i)
    if (tVoiceStaff* voice = fVoiceList->RealVoices(i))
      voice->SetVisible(true);
  fVoiceList->UpdateTimeSignatureSettings(false);
  // The shortest note value picks the notation mode: a value comparing at or above nvEighth gives
  // time-proportional spacing, anything else gives tnPropFixed2.
  const tNoteValue shortest = fVoiceList->GetShortestNoteValue(false);
  Staff->SetTimeNotationMode(shortest >= tNoteValue::nvEighth ? tStaffTimeNotationMode::tnTimeProportional
                                                              : tStaffTimeNotationMode::tnPropFixed2);
  Staff->ScrollToTop();

  // The cursor can be placed by clicking and the player follows its event list; FinishedShow
  // undoes both settings.
  Staff->SetPlayCursorEnabled(true);
  Staff->SetPlayCursorEnabledClick(true);
  Staff->ResetPlayCursor();
  if (gMidiPlayer) {
    gMidiPlayer->SetPlayCursorEnabled(true);
    gMidiPlayer->SetUseEventList(true);
  }
  fVoiceList->SyncVoiceLengths();
  MngrStandalone->SetVoiceList(fVoiceList.get());
  // A full recalculation, because the voices, the notation mode and the manager's list have all
  // changed.
  Staff->SetRecalculate(tCalcNeeded::cnAll, true, "tToneLibScoreEditFrame.PrepareToShow");
  fIsUpdating = false;
}

bool tToneLibScoreEditFrame::FinishedShow()
{
  // A running playback is stopped through the play button's own path, so the icons and bar
  // highlight are reset too.
  if (IsPlaying())
    Button_PlayClick();
  Staff->SetPlayCursorEnabled(false);
  if (gMidiPlayer) {
    gMidiPlayer->SetPlayCursorEnabled(false);
    gMidiPlayer->ResetPlayCursor();
    gMidiPlayer->SetUseEventList(false);
  }
  // Empty fields get the placeholder before the comparison, so a score whose stored category or
  // composer is the placeholder does not count as changed.
  if (ComboEdit_Category->currentText().isEmpty())
    ComboEdit_Category->setEditText(cEmptyField);
  if (Edit_Composer->text().isEmpty())
    Edit_Composer->setText(cEmptyField);
  // With no score shown there is nothing to compare, and no change is reported.
  if (!fOrigScore)
    return false;
  tLibScore& score = *fOrigScore;
  // True as soon as any field differs; the mode is compared as the combo's item index against the
  // ordinal of the music's key scale.
  return ComboEdit_Category->currentText() != score.Category() || Edit_Title->text() != score.Title() ||
         Edit_Composer->text() != score.Composer() || Stepper_Tempo->Value() != score.Tempo() ||
         Ord(score.VoiceList()->Key().Scale()) != Combo_Modality->ItemIndex() ||
         Switch_Swing8->IsChecked() != score.VoiceList()->Swing8th();
}

void tToneLibScoreEditFrame::UpdateScore()
{
  // Writes nothing when no score has been shown.
  if (!fOrigScore)
    return;
  tLibScore& score = *fOrigScore;
  // The fields are written as they stand, including any placeholder that FinishedShow put into an
  // empty field.
  score.SetCategory(ComboEdit_Category->currentText());
  score.SetTitle(Edit_Title->text());
  score.SetComposer(Edit_Composer->text());
  score.SetTempo(Stepper_Tempo->Value());
  tVoiceListEdit* music = score.VoiceList();
  // With no item selected, the key's scale stays as it was.
  if (Combo_Modality->ItemIndex() >= 0)
    music->Key().SetScale(tScaleMode(Combo_Modality->GetSelectedID()));
  // The score keeps its own swing of sixteenths: only the eighths are edited here.
  music->SetSwingOptions(Switch_Swing8->IsChecked(), music->Swing16th());
  // Tells the score that its voice list was changed through the VoiceList pointer.
  score.VoiceListChanged();
}

// ---------------------------------------------------------------------------------------------
// Playing

bool tToneLibScoreEditFrame::IsPlaying() const
{
  // The play button's symbol is the only play state: anything but the triangle counts as playing.
  return Button_Play->VectorSymbolID() != tVectorSymbolID::vsPlayTriangle;
}

void tToneLibScoreEditFrame::Button_PlayClick()
{
  if (!IsPlaying()) {
    // -1 makes the first notification always update the manager's bar highlight.
    fBarPlaying = -1;
    if (gMidiPlayer) {
      // The callback is installed at each start, and the flag lets the destructor clear it.
      gMidiPlayer->SetOnPlayerNotification(
          [this](int32_t aTimeStamp, int32_t aBarNum, int32_t aBeatsInBar, int32_t aCurrentBeat) {
            PlayerNotification(aTimeStamp, aBarNum, aBeatsInBar, aCurrentBeat);
          });
      fPlayerNotificationSet = true;
    }
    // Plays the viewer's list at the stepper's current tempo, not at the tempo stored in the
    // score.
    tVMExSetupMain::PlayVoiceList(fVoiceList.get(), Stepper_Tempo->Value());
    // While playing, Play shows pause and Rewind becomes a stop button.
    Button_Play->SetVectorSymbolID(tVectorSymbolID::vsPause);
    Button_Rewind->SetVectorSymbolID(tVectorSymbolID::vsStopSquare);
  } else {
    Button_Play->SetVectorSymbolID(tVectorSymbolID::vsPlayTriangle);
    StopPlayback();
    Button_Rewind->SetVectorSymbolID(tVectorSymbolID::vsRewind);
  }
}

void tToneLibScoreEditFrame::Button_RewindClick()
{
  // Rewind's symbol picks the action: while it shows the rewind symbol the cursor only moves back;
  // otherwise playback stops and the cursor is reset to its start.
  if (Button_Rewind->VectorSymbolID() == tVectorSymbolID::vsRewind) {
    Staff->RewindPlayCursor();
    return;
  }
  StopPlayback();
  Staff->ResetPlayCursor();
  Button_Play->SetVectorSymbolID(tVectorSymbolID::vsPlayTriangle);
}

void tToneLibScoreEditFrame::StopPlayback()
{
  if (gMidiPlayer)
    gMidiPlayer->ClearAll(true, true);
  EndOfPlayback();
}

// Reached both from a manual stop and from the player's end notification, so the icons and bar
// highlight are reset either way.
void tToneLibScoreEditFrame::EndOfPlayback()
{
  Button_Play->SetVectorSymbolID(tVectorSymbolID::vsPlayTriangle);
  Button_Rewind->SetVectorSymbolID(tVectorSymbolID::vsRewind);
  fBarPlaying = -1;
  MngrStandalone->SetBarPlaying(-1);
}

void tToneLibScoreEditFrame::PlayerNotification(int32_t, int32_t aBarNum, int32_t, int32_t aCurrentBeat)
{
  // For any other beat, the manager is updated only when the bar number changes, so several beats
  // in one bar cause a single update.
  if (aCurrentBeat == -2) {
    EndOfPlayback();
    return;
  }
  if (aBarNum != fBarPlaying) {
    fBarPlaying = aBarNum;
    MngrStandalone->SetBarPlaying(aBarNum);
  }
}

void tToneLibScoreEditFrame::Stepper_TempoValueChanged()
{
  // Ignored while PrepareToShow fills the fields and when no player exists; otherwise the running
  // player takes the new tempo measured in the time signature's tempo base beat.
  if (fIsUpdating || !gMidiPlayer)
    return;
  gMidiPlayer->SetTempo(Stepper_Tempo->Value(), fVoiceList->TimeSignature().GetTempoBaseBeat());
}

void tToneLibScoreEditFrame::Switch_Swing8Switch()
{
  if (fIsUpdating)
    return;
  // Changes only the viewer's list, keeping its sixteenth swing; the score itself takes the switch
  // only through UpdateScore.
  fVoiceList->SetSwingOptions(Switch_Swing8->IsChecked(), fVoiceList->Swing16th());
}
