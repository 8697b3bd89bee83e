// The setup list controller: the master list of a setup kind, opening a group, the handlers of
// the controls it builds and the example playback of the detail rows.
#include "screens/setup/frExSetupMain.h"

#include "controls/uCtrlBtnPiano.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlStepper.h"
#include "foundation/uElidedText.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "library/uLessonScoreRefs.h"
#include "theory/uToneLibrary.h"
#include "sound/uMidiPlayer.h"
#include "users/uEnumString.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

using enum tExSetupSettingID;

// A master row: the group's name and, under it, the summary of its current value.
class tListBoxItemExSetupMaster : public TListBoxItem
{
public:
  explicit tListBoxItemExSetupMaster(QWidget* aOwner) : TListBoxItem(aOwner) {}
  // Summary text set by UpdateMasterListSettings with its ampersands doubled; when it is empty the
  // row draws its name alone.
  QString fDetail;

  // Draws the name in the top 62% of an inset rectangle and the summary, with line breaks turned
  // into spaces, in the rest, each elided on the right. A selected row gets a translucent white
  // wash and a brighter summary colour. For a 66-high row the inset is 55 high, so the name gets
  // about 34 pixels and the summary about 21.
  void Paint(QPainter& aCanvas) override
  {
    const QRectF r = QRectF(rect()).adjusted(15, 5, -10, -6);
    if (IsSelected())
      aCanvas.fillRect(rect(), QColor(255, 255, 255, 28));
    aCanvas.setPen(ToQColor(FontColor()));
    aCanvas.setFont(KitFont(FontSize(), false, aCanvas.device()));
    // A group without a summary shows its name alone, in the middle of the row.
    const QRectF top(r.left(), r.top(), r.width(), fDetail.isEmpty() ? r.height() : r.height() * 0.62);
    aCanvas.drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                     ElidedText(aCanvas.fontMetrics(), aCanvas.font(), Text(), Qt::ElideRight, top.width()));
    if (!fDetail.isEmpty()) {
      aCanvas.setPen(IsSelected() ? QColor(0xF0, 0xF4, 0xFA) : QColor(0xA0, 0xB0, 0xC8));
      aCanvas.setFont(KitFont(13, false, aCanvas.device()));
      const QRectF bottom(r.left(), top.bottom(), r.width(), r.height() - top.height());
      QString line = fDetail;
      line.replace(QLatin1Char('\n'), QLatin1Char(' '));
      // The summary doubles "&" for the original's label; it is drawn as it reads.
      line.replace(QStringLiteral("&&"), QStringLiteral("&"));
      aCanvas.drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                       ElidedText(aCanvas.fontMetrics(), aCanvas.font(), line, Qt::ElideRight, bottom.width()));
    }
    // A thin separator on the last pixel row, drawn after the texts so it lies on top of them.
    aCanvas.setPen(QColor(0x3A, 0x4A, 0x60));
    aCanvas.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

tExSetupFrameCtrlBase::tExSetupFrameCtrlBase(tVMExSetupBase* aVMExSetup, TListBox* aMasterList, TListBox* aDetailList)
    : fLists(std::make_unique<tMasterDetailListBoxSet>(aMasterList, aDetailList)), fVMExSetup(aVMExSetup)
{
  // The list set calls back here whenever the master selection changes, so opening any group goes
  // through ReBuildDetailList(aSender, aID).
  fLists->SetOnBuildDetailList([this](tSender aSender, int aID) { ReBuildDetailList(aSender, aID); });
}

tExSetupFrameCtrlBase::~tExSetupFrameCtrlBase()
{
  fVMExSetup = nullptr;
}

tExSetupMainFrame& tExSetupFrameCtrlBase::Frame() const
{
  // Returns the singleton frame when there is one; otherwise walks up from the master list to the
  // first ancestor that is a tExSetupMainFrame. The assert fires only when neither finds a frame.
  tExSetupMainFrame* frame = tExSetupMainFrame::Instance();
  if (frame == nullptr) {
    // A frame that is being made is not the singleton yet: the lists' parent leads to it.
    for (QWidget* w = MasterList(); w != nullptr; w = w->parentWidget())
      if (auto* f = dynamic_cast<tExSetupMainFrame*>(w))
        return *f;
  }
  kvAssert(frame != nullptr, QStringLiteral("tExSetupFrameCtrlBase.Frame: no frame"));
  return *frame;
}

void tExSetupFrameCtrlBase::SetCheckboxSelectAll(QCheckBox* aCheckbox)
{
  fCheckBox_SelectAll = aCheckbox;
  // The checkbox is the connection's context object, so the lambda is dropped along with the
  // checkbox. Toggles go to CheckBox_SelectAllChange, which ignores those made while fIsUpdating
  // is set.
  QObject::connect(aCheckbox, &QCheckBox::toggled, aCheckbox, [this] { CheckBox_SelectAllChange(); });
}

// ---------------------------------------------------------------------------------------------
// Master list

void tExSetupFrameCtrlBase::AddMasterSetting(tExSetupSettingID aSetting)
{
  tExSetupBase* setup = Setup();
  // A setting the current setup does not support adds no row, so each kind's layout in
  // BuildMasterList can name every possible row and let this call filter them.
  if (!setup->GetSupportedSettings().Contains(aSetting))
    return;
  auto* row = new tListBoxItemExSetupMaster(MasterList());
  row->SetHeight(66);
  row->SetStyleLookup(QStringLiteral("ListBoxItemTranspBottomDetailStyle"));
  row->Widget()->setStyleSheet(QString());
  row->SetFontSize(25);
  row->SetFontColor(0xFFFFFFFF);
  row->SetText(tEnumString::ExSetupSetting(aSetting, setup->ExerciseID()));
  // The tag carries the setting id; UpdateMasterListSettings finds these rows by their type and
  // reads the id back from the tag.
  row->SetTag(Ord(aSetting));
  fVMExSetup->CheckAddHelpTopicValue(row->EnsureWidget(), aSetting, -1);
}

void tExSetupFrameCtrlBase::AddMasterBlank()
{
  // A header with empty text serves as a spacer between blocks of rows.
  fLists->AddMasterHeaderItem(QString());
}

void tExSetupFrameCtrlBase::BuildMasterList()
{
  TListBox* master = MasterList();
  tExSetupBase* setup = Setup();
  // Rows are added without opening a group: the list set acts only on a real selection change.
  auto onChange = std::move(master->OnChange);
  master->OnChange = nullptr;
  master->BeginUpdate();
  try {
    // The tag holds the open group's id and is saved around Clear() so that it survives the
    // rebuild; PrepareToShow uses it to reselect the same group.
    const int openGroup = master->Tag();
    master->Clear();
    master->SetTag(openGroup);
    const tExSetupSettings supported = setup->GetSupportedSettings();
    // True when at least one of the ids is supported. It decides whether a blank and a block of
    // rows would show anything at all.
    auto anySupported = [&supported](std::initializer_list<tExSetupSettingID> aIDs) {
      for (tExSetupSettingID id : aIDs)
        if (supported.Contains(id))
          return true;
      return false;
    };
    // Each AddMasterSetting call may add nothing, so the sequences below are the most rows a kind
    // can show, in display order.
    switch (setup->ExerciseSetupType()) {
      case tExerciseSetupType::xstChord:
        AddMasterSetting(ecsMultipleChoice);
        AddMasterSetting(ecsGRPExecution);
        AddMasterBlank();
        AddMasterSetting(ecsPitchRange);
        AddMasterSetting(ecsGRPTransposition);
        AddMasterSetting(ecsPlayTonic);
        if (anySupported({ecsChordVoicing, ecsChordProgVoicing, ecsCommonTone, ecsShowIntervalNames, ecsAddDeepRoot,
                          ecsRemove5th})) {
          AddMasterBlank();
          AddMasterSetting(ecsChordVoicing);
          AddMasterSetting(ecsChordProgVoicing);
          AddMasterSetting(ecsCommonTone);
          // The options group row is added only when at least one of its member settings exists.
          if (anySupported({ecsShowIntervalNames, ecsAddDeepRoot, ecsRemove5th}))
            AddMasterSetting(ecsGRPOptions);
        }
        break;
      case tExerciseSetupType::xstRhythm: {
        tScoreLibExSetup* scoreLib = setup->AsScoreLib();
        // A rhythm setup shows only the score library or a generated rhythm; any other source is
        // switched to generated rhythm in the setup itself before the rows are chosen.
        if (scoreLib->MelodySource() != tMelodySource::msScoreLibrary &&
            scoreLib->MelodySource() != tMelodySource::msGeneratedRhythm)
          scoreLib->SetMelodySource(tMelodySource::msGeneratedRhythm);
        AddMasterSetting(ecsGRPMusicalMaterial);
        if (scoreLib->MelodySource() == tMelodySource::msGeneratedRhythm) {
          AddMasterSetting(ecsBars);
          fLists->AddMasterHeaderItem(gProgStr.Lines(1919));
          AddMasterSetting(ecsTimeSignature);
          AddMasterSetting(ecsNoteValues);
          AddMasterSetting(ecsGRPTimingModifiers);
        } else {
          fLists->AddMasterHeaderItem(gProgStr.Lines(1958));
          AddMasterSetting(ecsLibraryQuestionList);
          AddMasterSetting(ecsLibraryOptions);
        }
        AddMasterBlank();
        AddMasterSetting(ecsTempo);
        AddMasterSetting(ecsEvaluationLevel);
        AddMasterSetting(ecsErrorCount);
        break;
      }
      case tExerciseSetupType::xstMelody: {
        tMelodyExSetup* melody = setup->AsMelody();
        const tMelodySource source = melody->MelodySource();
        AddMasterSetting(ecsGRPMusicalMaterial);
        // Generated pitch gets a tone count row and generated pitch and rhythm gets a bar count
        // row. Both get the generator block, and only pitch and rhythm also gets the rhythm block.
        if (source == tMelodySource::msGeneratedPitch)
          AddMasterSetting(ecsTones);
        if (source == tMelodySource::msGeneratedPitchRhythm)
          AddMasterSetting(ecsBars);
        if (source == tMelodySource::msGeneratedPitch || source == tMelodySource::msGeneratedPitchRhythm) {
          fLists->AddMasterHeaderItem(gProgStr.Lines(1918));
          AddMasterSetting(ecsGRPMelodyGenerator);
          AddMasterSetting(ecsLargestInterval);
          AddMasterSetting(ecsAmbit);
          // This row depends on CanChooseLastTone; IntegerValueChanged compares that answer before
          // and after each change and rebuilds this list when it flips.
          if (melody->CanChooseLastTone())
            AddMasterSetting(ecsFirstLastTone);
          AddMasterSetting(ecsGRPOptions);
        }
        if (source == tMelodySource::msGeneratedPitchRhythm) {
          fLists->AddMasterHeaderItem(gProgStr.Lines(1919));
          AddMasterSetting(ecsTimeSignature);
          AddMasterSetting(ecsNoteValues);
          AddMasterSetting(ecsGRPTimingModifiers);
        }
        if (source == tMelodySource::msScoreLibrary) {
          fLists->AddMasterHeaderItem(gProgStr.Lines(1958));
          AddMasterSetting(ecsLibraryQuestionList);
          AddMasterSetting(ecsLibraryOptions);
        }
        AddMasterBlank();
        AddMasterSetting(ecsTempo);
        AddMasterSetting(ecsPitchRange);
        AddMasterSetting(ecsGRPTransposition);
        AddMasterSetting(ecsPlayTonic);
        break;
      }
      default: break;
    }
    // The question count row is left out in course editor mode.
    if (fVMExSetup->ShowMode() != tExSetupShowMode::exmCourseEditor) {
      AddMasterBlank();
      AddMasterSetting(ecsQuestionCount);
    }
  } catch (...) {
    master->EndUpdate();
    master->OnChange = std::move(onChange);
    throw;
  }
  master->EndUpdate();
  master->OnChange = std::move(onChange);
}

void tExSetupFrameCtrlBase::UpdateMasterListSettings()
{
  TListBox* master = MasterList();
  // Refreshes only the summaries. Rows of another type, such as headers and blanks, and rows with
  // a negative tag are skipped. Call this after BuildMasterList, because a rebuild creates rows
  // with empty summaries.
  for (int i = 0; i < master->Count(); ++i) {
    auto* row = dynamic_cast<tListBoxItemExSetupMaster*>(master->ListItems(i));
    if (row == nullptr || row->Tag() < 0)
      continue;
    row->fDetail = tProgStr::EscapeAmp(fVMExSetup->GetMasterListSettingStr(tExSetupSettingID(row->Tag())));
    row->update();
  }
}

void tExSetupFrameCtrlBase::PrepareToShow(bool aKeepSelection)
{
  BuildMasterList();
  UpdateMasterListSettings();
  // With aKeepSelection, the group whose id is in the master tag is reselected and rebuilt if its
  // row still exists. Otherwise the list set is activated and the first group for the setup kind
  // is opened. An unknown kind stops after building the list and opens nothing.
  if (aKeepSelection && MasterList()->Tag() >= 0 &&
      SelectMasterItemByID(tExSetupSettingID(MasterList()->Tag()), false))
    return;
  fLists->SetActive();
  // The tone library button is offered only for chord setups whose tone list can take custom
  // tones; ReBuildDetailList reads this flag.
  fAllowShowEditLibraryButton = false;
  tExSetupBase* setup = Setup();
  tExSetupSettingID first;
  switch (setup->ExerciseSetupType()) {
    case tExerciseSetupType::xstChord:
      first = ecsMultipleChoice;
      if (tToneDefinitionList* list = setup->AsPitch()->GetToneDefinitionList())
        fAllowShowEditLibraryButton = list->CanHaveCustomTones();
      break;
    case tExerciseSetupType::xstRhythm:
      // Rhythm opens note values for a generated rhythm and the question list for the score
      // library; melody opens musical material unless its source is the score library.
      first = setup->AsScoreLib()->MelodySource() == tMelodySource::msGeneratedRhythm ? ecsNoteValues
                                                                                        : ecsLibraryQuestionList;
      break;
    case tExerciseSetupType::xstMelody:
      first = setup->AsScoreLib()->MelodySource() != tMelodySource::msScoreLibrary ? ecsGRPMusicalMaterial
                                                                                     : ecsLibraryQuestionList;
      break;
    default: return;
  }
  // A new showing opens the first group even when its row is the selected one already.
  MasterList()->SetTag(-1);
  // With index -1 no row matches ItemIndex, so SelectMasterItemByID sets the index and the list
  // set's change handler opens the group.
  MasterList()->SetItemIndex(-1);
  SelectMasterItemByID(first, true);
}

bool tExSetupFrameCtrlBase::SelectMasterItemByID(tExSetupSettingID aSettingID, bool aWarnIfNotFound)
{
  // A row that is already selected is rebuilt directly, because setting the same index again would
  // raise no change. Otherwise setting the index lets the list set open the group. Returns false,
  // with an optional internal warning, when no row has the id, for example a group the setup does
  // not support.
  TListBox* master = MasterList();
  for (int i = 0; i < master->Count(); ++i) {
    TListBoxItem* row = master->ListItems(i);
    if (row != nullptr && row->Tag() == Ord(aSettingID)) {
      if (master->ItemIndex() == i) {
        // Selecting the selected row again rebuilds its group.
        master->SetTag(row->Tag());
        fLists->ReBuildDetailList(row->Tag());
      } else {
        master->SetItemIndex(i);
      }
      return true;
    }
  }
  if (aWarnIfNotFound)
    kvWarnInternal(QStringLiteral("tExSetupFrameCtrlBase.SelectMasterItemByID: ID not found: ") +
                   QString::number(Ord(aSettingID)));
  return false;
}

// ---------------------------------------------------------------------------------------------
// Opening a group

void tExSetupFrameCtrlBase::ReBuildDetailList(tSender, int aExSetupSettingsID)
{
  // Readies the shared frame for a new group: clears the selection and hover, hides the action
  // buttons, key settings and piano, sets up the toolbar for the group, and then clears and
  // refills the detail list.
  tExSetupMainFrame& frame = Frame();
  frame.SetSelectedItem(nullptr);
  frame.fHoverItem = nullptr;
  frame.Layout_ActionButtons->hide();
  // The action buttons, key settings and piano are moved away from the detail rows before the list
  // is cleared below, so they are no longer children of rows that are removed.
  frame.Layout_ActionButtons->setParent(DetailList()->viewport());
  frame.Layout_KeySettings->hide();
  frame.Layout_KeySettings->setParent(&frame);
  frame.CtrlBtnPiano->hide();
  frame.CtrlBtnPiano->setParent(&frame);

  const bool questionList = aExSetupSettingsID == Ord(ecsLibraryQuestionList);
  const bool multipleChoice = aExSetupSettingsID == Ord(ecsMultipleChoice);
  frame.CheckBox_RandomOrder->setVisible(questionList);
  // The question editing buttons and the random order box show only for the score question list.
  // Select All shows only for multiple choice, and the tone library button also needs
  // fAllowShowEditLibraryButton from PrepareToShow.
  for (QWidget* button : {static_cast<QWidget*>(frame.Button_QuestionAdd), static_cast<QWidget*>(frame.Button_QuestionEdit),
                          static_cast<QWidget*>(frame.Button_QuestionClone),
                          static_cast<QWidget*>(frame.Button_QuestionDelete),
                          static_cast<QWidget*>(frame.Button_QuestionMoveUp),
                          static_cast<QWidget*>(frame.Button_QuestionMoveDown)})
    button->setVisible(questionList);
  frame.CheckBox_SelectAll->setVisible(multipleChoice);
  frame.Button_ToneLibrary->setVisible(multipleChoice && fAllowShowEditLibraryButton);
  // With a toolbar row, the toolbar reaches 8 pixels below the tone library button whether or not
  // that button is shown. A button at y 40 that is 32 high gives 80. Otherwise the toolbar is just
  // the title label's height.
  const int toolbarHeight = (multipleChoice || questionList)
                                ? frame.Button_ToneLibrary->y() + frame.Button_ToneLibrary->height() + 8
                                : frame.Label_DetailTitle->height();
  frame.Rectangle_DetailToolbar->resize(frame.Rectangle_DetailToolbar->width(), toolbarHeight);
  frame.Rectangle_DetailToolbar->update();
  // The detail list follows the toolbar's height.
  QResizeEvent resize(frame.Rectangle_DetailSettings->size(), frame.Rectangle_DetailSettings->size());
  QCoreApplication::sendEvent(frame.Rectangle_DetailSettings, &resize);
  frame.Label_DetailTitle->setText(
      tEnumString::ExSetupSetting(tExSetupSettingID(aExSetupSettingsID), Setup()->ExerciseID()));

  TListBox* detail = DetailList();
  // Reset with the list so that no pointer to the previous group's header is kept.
  fListboxLibraryColumnHeader = nullptr;
  detail->BeginUpdate();
  try {
    detail->Clear();
    // A previous group may have switched the list to another view mode, flow or wrapping; these
    // lines reset it to a single vertical column before the build.
    detail->setViewMode(QListView::ListMode);
    detail->setFlow(QListView::TopToBottom);
    detail->setWrapping(false);
    detail->SetItemWidth(0);
    BuildDetailList(tExSetupSettingID(aExSetupSettingsID));
  } catch (...) {
    detail->EndUpdate();
    throw;
  }
  detail->EndUpdate();
  // The score rows exist only after the build, so the sample flag of the first reference is
  // applied here.
  if (questionList && dynamic_cast<tVMExSetupScoreLib*>(fVMExSetup))
    UpdateFirstIsSample();
}

void tExSetupFrameCtrlBase::ReBuildDetailList()
{
  // Refreshes the summaries first, then asks the list set to rebuild the open group.
  UpdateMasterListSettings();
  fLists->ReBuildDetailList();
}

void tExSetupFrameCtrlBase::ResetExSetup()
{
  // Does the same as ReBuildDetailList(): summaries first, then the open group.
  UpdateMasterListSettings();
  fLists->ReBuildDetailList();
}

void tExSetupFrameCtrlBase::ExSetupChanged()
{
  // The handlers end here: the summaries are refreshed, then the optional listener receives the
  // controller and the setup.
  UpdateMasterListSettings();
  if (fOnExSetupChangedNotify)
    fOnExSetupChangedNotify(this, Setup());
}

// ---------------------------------------------------------------------------------------------
// Keys and roots

void tExSetupFrameCtrlBase::UpdateKeysAndRootsEnabled()
{
  // A setup that is not a pitch setup has no key or root controls, so nothing happens. The key
  // controls are enabled only for a specific key, and the piano only for a specific root.
  tPitchExSetup* pitch = Setup() ? Setup()->AsPitch() : nullptr;
  if (pitch == nullptr)
    return;
  tExSetupMainFrame& frame = Frame();
  SetEnabledSubControls(frame.Layout_KeySettings, pitch->RootNKey() == tRootNKeyFileV7::rnkSpecificKey);
  frame.CtrlBtnPiano->setEnabled(pitch->RootNKey() == tRootNKeyFileV7::rnkSpecificRoot);
}

void tExSetupFrameCtrlBase::UpdateKeyCycleChecked()
{
  tExSetupMainFrame& frame = Frame();
  const int cycle = Setup()->GetSettingInteger(ecsKeyCycle);
  // Each key cycle button's tag holds the cycle value it stands for, so only buttons whose tag
  // equals the stored cycle end up checked.
  for (tCtrlSkinBtnIcon* button :
       {frame.SkinButton_KeyChoiceCW, frame.SkinButton_KeyChoiceCCW, frame.SkinButton_KeyChoiceRandom})
    button->SetChecked(button->Tag() == cycle);
}

void tExSetupFrameCtrlBase::UpdateNewKeyEachQuestion()
{
  tPitchExSetup* pitch = Setup() ? Setup()->AsPitch() : nullptr;
  if (pitch == nullptr)
    return;
  // Only the main row (enum value -1) of the new key each question setting that has a checkbox is
  // touched, and the loop stops at the first one. If that group is not open, no row matches and
  // nothing changes.
  for (int i = 0; i < DetailList()->Count(); ++i) {
    auto* row = dynamic_cast<tListBoxItemExSetup*>(DetailList()->ListItems(i));
    if (row && row->SettingID() == ecsNewKeyEachQuestion && row->EnumValue() == -1 && row->CheckBox()) {
      row->CheckBox()->setEnabled(pitch->CanChooseMultipleKeys());
      return;
    }
  }
}

void tExSetupFrameCtrlBase::SetEnabledSubControls(QWidget* aControl, bool aEnabled)
{
  // Only direct widget children change; aControl's own enabled state is left as it is.
  for (QObject* child : aControl->children())
    if (auto* widget = qobject_cast<QWidget*>(child))
      widget->setEnabled(aEnabled);
}

// ---------------------------------------------------------------------------------------------
// Rows and ids

tListBoxItemExSetup* tExSetupFrameCtrlBase::GetDetailItemByID(tExSetupSettingID aSettingID, int aEnumValue)
{
  // Matches both the setting and the enum value, so a main row and its option rows stay distinct.
  // A miss fires the assert and returns null, so callers must check the result.
  for (int i = 0; i < DetailList()->Count(); ++i) {
    auto* row = dynamic_cast<tListBoxItemExSetup*>(DetailList()->ListItems(i));
    if (row && row->SettingID() == aSettingID && row->EnumValue() == aEnumValue)
      return row;
  }
  kvAssert(false, QStringLiteral("tExSetupFrameCtrlBase.GetDetailItemByID: No Item found"));
  return nullptr;
}

bool tExSetupFrameCtrlBase::GetSelectedIDs(tExSetupSettingID& aSettingID, int& aSubID)
{
  // A negative master tag means no group is open. Setting rows report their own id and enum value;
  // other rows, such as score references, report the open group's id and use their tag as the sub
  // id.
  if (MasterList()->Tag() < 0)
    return false;
  TListBoxItem* row = DetailList()->Selected();
  if (row == nullptr)
    return false;
  if (auto* setting = dynamic_cast<tListBoxItemExSetup*>(row)) {
    aSettingID = tExSetupSettingID(setting->Tag());
    aSubID = setting->EnumValue();
  } else {
    aSettingID = tExSetupSettingID(MasterList()->Tag());
    aSubID = row->Tag();
  }
  return true;
}

double tExSetupFrameCtrlBase::GetScaleFactor() const
{
  // Rows are laid out for 432 pixels of usable width (the list width less 50) and are only ever
  // scaled down. A 482-wide list gives 1.0; a 400-wide list gives 350/432, about 0.81.
  const int w = RoundInt(DetailList()->width()) - 50;
  return w < 432 ? w / 432.0 : 1.0;
}

void tExSetupFrameCtrlBase::UpdateFirstIsSample()
{
  auto* scoreLib = dynamic_cast<tVMExSetupScoreLib*>(fVMExSetup);
  if (scoreLib == nullptr || scoreLib->ExSetupScoreLib() == nullptr)
    return;
  // Nothing happens unless the row at index 1 is a score reference row.
  auto* first = dynamic_cast<tListBoxItemScoreLibRef*>(DetailList()->ListItems(1));
  if (first == nullptr)
    return;
  first->SetFirstIsSample(scoreLib->ExSetupScoreLib()->FirstIsSample());
  first->RefreshText();
}

void tExSetupFrameCtrlBase::SetPlayingOptionsVisible(tExSetupSettingID aMainID, tExSetupSettingID aOptionsID,
                                                     bool aVisible)
{
  // Adds or removes the four option rows directly under the main row of aMainID. It first checks
  // whether the row just below is already an option row, so repeating the current visibility does
  // nothing.
  if (!Setup()->GetSupportedSettings().Contains(aOptionsID))
    return;
  TListBox* detail = DetailList();
  int mainIndex = -1;
  for (int i = 0; i < detail->Count() && mainIndex < 0; ++i)
    if (TListBoxItem* row = detail->ListItems(i); row && row->Tag() == Ord(aMainID))
      mainIndex = i;
  kvAssert(mainIndex >= 0, QStringLiteral("tExSetupChordFrameCtrl.SetPlayingOptionsVisible: lMainIndex<0"));
  if (mainIndex < 0)
    return;
  TListBoxItem* next = detail->ListItems(mainIndex + 1);
  const bool shown = next != nullptr && next->Tag() == Ord(aOptionsID);
  if (shown == aVisible)
    return;
  if (aVisible) {
    // Each insert goes to mainIndex + 1, so inserting 3 down to 0 leaves the options in order 0,
    // 1, 2, 3 under the main row.
    for (int value = 3; value >= 0; --value)
      AddRadioButtonItem(aOptionsID, value, false, 0, mainIndex + 1);
  } else {
    // Each delete moves the following row up to mainIndex + 1, so four passes remove the four
    // option rows.
    for (int k = 0; k < 4; ++k)
      if (TListBoxItem* row = detail->ListItems(mainIndex + 1))
        delete row;
  }
}

// ---------------------------------------------------------------------------------------------
// Handlers

void tExSetupFrameCtrlBase::Checkbox_Change(QCheckBox* aSender)
{
  // Changes the code makes itself set fIsUpdating, so checkboxes set from code are not handled as
  // user edits.
  if (fIsUpdating)
    return;
  // The checkbox sits inside a widget of its row, and the row is found through that parent.
  auto* row =
      dynamic_cast<tListBoxItemExSetup*>(aSender ? TListBoxItem::RowOfWidget(aSender->parentWidget()) : nullptr);
  kvAssert(row != nullptr, QStringLiteral("tExSetupFrameCtrlBase.Checkbox_Change"));
  if (row == nullptr)
    return;
  CheckboxValueChanged(row->SettingID(), row->EnumValue(), aSender->isChecked());
}

void tExSetupFrameCtrlBase::CheckboxValueChanged(tExSetupSettingID aSettingID, int aSubID, bool aValue)
{
  if (fIsUpdating)
    return;
  // Multiple choice values are stored per sub id in the chord setup rather than through
  // SetSettingChecked. The Select All box is then set to match, with fIsUpdating on so that its
  // own handler does nothing.
  if (aSettingID == ecsMultipleChoice) {
    if (auto* chord = dynamic_cast<tVMExSetupChord*>(fVMExSetup)) {
      chord->ExSetupChord()->SetCheckedID(aSubID, aValue);
      if (fCheckBox_SelectAll) {
        fIsUpdating = true;
        fCheckBox_SelectAll->setChecked(chord->AllMultipleChoiceSelected());
        fIsUpdating = false;
      }
    }
  }
  // Turning ascending or descending execution on or off shows or hides its four playing options
  // right away.
  if (aSettingID == ecsExecAsc)
    SetPlayingOptionsVisible(ecsExecAsc, ecsExecAscOptions, aValue);
  else if (aSettingID == ecsExecDesc)
    SetPlayingOptionsVisible(ecsExecDesc, ecsExecDescOptions, aValue);
  // Multiple choice and the two transposition defaults are not stored here as plain checked
  // settings.
  if (aSettingID != ecsMultipleChoice && aSettingID != ecsTranspDefKey && aSettingID != ecsTranspDefRoot)
    Setup()->SetSettingChecked(aSettingID, aValue);
  ExSetupChanged();
}

void tExSetupFrameCtrlBase::IntegerValueChanged(tExSetupSettingID aSettingID, int aValue)
{
  tExSetupBase* setup = Setup();
  auto* melodyVM = dynamic_cast<tVMExSetupMelody*>(fVMExSetup);
  tMelodyExSetup* melody = melodyVM ? melodyVM->ExSetupMelody() : nullptr;
  const bool couldChooseLast = melody && melody->CanChooseLastTone();
  // The master list is rebuilt only when its rows can change: a new musical material, a tone count
  // crossing 2 (1 to 3 does, 3 to 5 does not), or a flip of CanChooseLastTone between before and
  // after the store.
  const int stored = setup->GetSettingInteger(aSettingID);
  const bool rebuild = (aSettingID == ecsGRPMusicalMaterial && aValue != stored) ||
                       (aSettingID == ecsTones && ((stored < 2) != (aValue < 2)));
  setup->SetSettingInteger(aSettingID, aValue);
  if (rebuild || (melody && melody->CanChooseLastTone() != couldChooseLast)) {
    BuildMasterList();
    UpdateMasterListSettings();
  }
  ExSetupChanged();
  // For generated pitch melodies, the row at index 1 has its label set to the note duration at the
  // new tempo.
  if (aSettingID == ecsTempo && melody && melody->MelodySource() == tMelodySource::msGeneratedPitch) {
    auto* footer = dynamic_cast<tListBoxItemSubControls*>(DetailList()->ListItems(1));
    kvAssert(footer != nullptr,
             QStringLiteral("tExSetupMelodyFrameCtrl.IntegerValueChanged: lItem not tListBoxItemSubControls"));
    if (footer && footer->TextLabel())
      footer->TextLabel()->setText(melody->GetNoteDurationAtTempoStr());
  }
  if (aSettingID == ecsCustomScaleMode)
    Frame().CtrlBtnPiano->SetScale(tScaleMode(aValue));
  // Musical material changes also go to the frame's listener, after the setup, the master list and
  // the summaries are updated.
  if (aSettingID == ecsGRPMusicalMaterial && Frame().OnExSetupSettingChanged())
    Frame().OnExSetupSettingChanged()(this, ecsGRPMusicalMaterial, aValue);
}

void tExSetupFrameCtrlBase::Radiobutton_Change(TRadiobutton* aSender)
{
  // Only the button that turns checked acts, and its tag is the value stored. Some groups then
  // update the controls that depend on the choice.
  if (aSender == nullptr || !aSender->isChecked())
    return;
  auto* row = dynamic_cast<tListBoxItemExSetup*>(TListBoxItem::RowOfWidget(aSender->parentWidget()));
  if (row == nullptr)
    return;
  const tExSetupSettingID setting = row->SettingID();
  IntegerValueChanged(setting, aSender->Tag());
  switch (setting) {
    case ecsGRPTransposition: {
      // Transposition enables the matching key or root controls and runs the frame's circle of
      // fifths or piano change handler. For other choices it refreshes whether new key each
      // question can be used. The master list is rebuilt afterwards.
      UpdateKeysAndRootsEnabled();
      tPitchExSetup* pitch = Setup()->AsPitch();
      if (pitch && pitch->RootNKey() == tRootNKeyFileV7::rnkSpecificKey)
        Frame().CircleOfFifthsChanged(nullptr);
      else if (pitch && pitch->RootNKey() == tRootNKeyFileV7::rnkSpecificRoot)
        Frame().CtrlBtnPianoChanged(nullptr);
      else
        UpdateNewKeyEachQuestion();
      BuildMasterList();
      UpdateMasterListSettings();
      break;
    }
    case ecsGRPMelodyGenerator: {
      const int value = aSender->Tag();
      // Only the scale and custom scale rows have sub controls here. Each is enabled only while
      // its own value is chosen, and the piano follows custom scale.
      for (int i = 0; i < DetailList()->Count(); ++i) {
        auto* item = dynamic_cast<tListBoxItemExSetup*>(DetailList()->ListItems(i));
        if (item == nullptr || item->SettingID() != ecsGRPMelodyGenerator)
          continue;
        if (item->EnumValue() == Ord(tMelodyGeneratedTypeFileV6::mgtScale))
          item->SetSubControlsEnabled(value == Ord(tMelodyGeneratedTypeFileV6::mgtScale));
        else if (item->EnumValue() == Ord(tMelodyGeneratedTypeFileV6::mgtCustomScale))
          item->SetSubControlsEnabled(value == Ord(tMelodyGeneratedTypeFileV6::mgtCustomScale));
      }
      Frame().CtrlBtnPiano->setEnabled(value == Ord(tMelodyGeneratedTypeFileV6::mgtCustomScale));
      break;
    }
    case ecsCommonToneOption:
      // The sub controls of common tone option 2 are enabled only while 2 is the stored value.
      for (int i = 0; i < DetailList()->Count(); ++i) {
        auto* item = dynamic_cast<tListBoxItemExSetup*>(DetailList()->ListItems(i));
        if (item && item->SettingID() == ecsCommonToneOption && item->EnumValue() == 2)
          item->SetSubControlsEnabled(Setup()->GetSettingInteger(ecsCommonToneOption) == 2);
      }
      break;
    default: break;
  }
}

void tExSetupFrameCtrlBase::CtrlStepper_Change(tCtrlStepperBase* aSender)
{
  IntegerValueChanged(tExSetupSettingID(aSender->Tag()), aSender->Value());
}

void tExSetupFrameCtrlBase::Combobox_Change(tCtrlComboBox* aSender)
{
  const auto setting = tExSetupSettingID(aSender->Tag());
  // Combo item indexes start at 0 and the setting starts at its minimum: with a minimum of 2, item
  // index 3 stores 5.
  IntegerValueChanged(setting, Setup()->GetSettingIntegerMin(setting) + aSender->ItemIndex());
}

void tExSetupFrameCtrlBase::ImageButtonsList_Change(tSender)
{
  // A click may change several items at once, so every image button row rereads its items.
  for (int i = 0; i < DetailList()->Count(); ++i)
    if (auto* row = dynamic_cast<tListBoxItemImageButtons*>(DetailList()->ListItems(i)))
      row->UpdateButtons();
  ExSetupChanged();
}

void tExSetupFrameCtrlBase::Stepper_ToneRangeChanged(tSender, tToneRange& aNewToneRange)
{
  tPitchExSetup* pitch = Setup()->AsPitch();
  if (pitch == nullptr)
    return;
  tPitchRangeFileV6 range;
  range.Lo = aNewToneRange.Lo;
  range.Hi = aNewToneRange.Hi;
  // The setup may adjust the requested range, so the stored range is written back into
  // aNewToneRange and the caller can show what was kept.
  pitch->SetToneRangeCustom(range);
  const tPitchRangeFileV6 kept = pitch->GetToneRangeCustom();
  aNewToneRange.Lo = kept.Lo;
  aNewToneRange.Hi = kept.Hi;
  ExSetupChanged();
}

void tExSetupFrameCtrlBase::CheckBox_SelectAllChange()
{
  auto* chord = dynamic_cast<tVMExSetupChord*>(fVMExSetup);
  // Acts only on a user toggle while the multiple choice group is open in a chord setup.
  if (fIsUpdating || MasterList()->Tag() != Ord(ecsMultipleChoice) || chord == nullptr || !fCheckBox_SelectAll)
    return;
  const bool value = fCheckBox_SelectAll->isChecked();
  chord->SetAllMultipleChoiceSelected(value);
  // Row checkboxes are set with fIsUpdating on, so CheckboxValueChanged ignores each one; the
  // setup was already updated as a whole just above.
  fIsUpdating = true;
  for (int i = 0; i < DetailList()->Count(); ++i)
    if (auto* row = dynamic_cast<tListBoxItemSubControls*>(DetailList()->ListItems(i)); row && row->CheckBox())
      row->CheckBox()->setChecked(value);
  fIsUpdating = false;
  ExSetupChanged();
}

// ---------------------------------------------------------------------------------------------
// Example playback

void tExSetupFrameCtrlBase::PlaySelected()
{
  tExSetupSettingID setting = ecsQuestionCount;
  int subID = -1;
  // The defaults are overwritten when a detail row is selected; with nothing selected, nothing
  // plays.
  if (!GetSelectedIDs(setting, subID))
    return;
  // The player keeps the handler beyond the screen's life: it acts only while the frame (which
  // owns this controller) exists.
  if (gMidiPlayer)
    gMidiPlayer->SetOnPlayerNotification(
        [this, frame = QPointer<tExSetupMainFrame>(&Frame())](int32_t aTimeStamp, int32_t aBarNum,
                                                               int32_t aBeatsInBar, int32_t aCurrentBeat) {
          if (frame)
            MidiPlayerNotification(aTimeStamp, aBarNum, aBeatsInBar, aCurrentBeat);
        });
  fVMExSetup->PlayExample(setting, subID);
}

void tExSetupFrameCtrlBase::MidiPlayerNotification(int, int, int, int aCurrentBeat)
{
  // Only the end-of-playback mark -2 is handled, and only when this controller is the frame's
  // active one. The detail rows' playing state is then cleared, passing the hover row.
  if (aCurrentBeat != -2)
    return;
  tExSetupMainFrame* frame = tExSetupMainFrame::Instance();
  if (frame == nullptr || frame->ActiveFrameCtrl() != this)
    return;
  tCustomPlayListBoxItem::PlayingStop(DetailList(), frame->fHoverItem);
}

void tExSetupFrameCtrlBase::MidiPlayerNotificationEndOfPlayback()
{
  // Sends the end mark directly, as the player would at the end of playback.
  MidiPlayerNotification(-1, 0, -1, -2);
}

void tExSetupFrameCtrlBase::PlayButtonClick(tSender)
{
  PlaySelected();
  // The end-of-playback handling runs right after PlayExample returns.
  MidiPlayerNotificationEndOfPlayback();
}

void tExSetupFrameCtrlBase::StopButtonClick(tSender)
{
  // Clears the player, then resets the rows' playing display through the same end-of-playback
  // path.
  if (gMidiPlayer)
    gMidiPlayer->ClearAll(true, true);
  MidiPlayerNotificationEndOfPlayback();
}
