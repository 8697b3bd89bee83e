// The detail rows of every setting group: what each group shows, in which order and when, and
// which handler each control reports to.
#include "screens/setup/frExSetupMain.h"

#include "controls/uCtrlBtnPiano.h"
#include "controls/uCtrlCircleOfFifths.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlStepper.h"
#include "controls/uHelpHints.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "library/uLessonScoreRefs.h"
#include "theory/uTimeSignature.h"
#include "theory/uToneLibrary.h"
#include "theory/uToneLibrary_Definitions.h"
#include "users/uEnumString.h"

#include <QCheckBox>
#include <QLabel>

namespace {

using enum tExSetupSettingID;

// The major key signature of button i of the root-tone piano (its tonic i semitones above C).
constexpr int cKeyOfSemitone[12] = {0, -5, 2, -3, 4, -1, -6, 1, -4, 3, -2, 5};

// Check marks and radio dots are drawn in the text colour (white here): on a dark field.
template <class T>
std::vector<tRhythmBaseSelectionItem*> ItemsOf(const T& aList)
{
  // Builds the pointer vector in list order from any list type that offers Count and GetItem. An
  // empty list gives an empty vector, and AddImageButtonRow's callers only pass non-empty lists.
  std::vector<tRhythmBaseSelectionItem*> items;
  for (int i = 0; i < aList.Count(); ++i)
    items.push_back(aList.GetItem(i));
  return items;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Row builders

QCheckBox* tExSetupFrameCtrlBase::AddCheckBoxItem(tExSetupSettingID aSettingID, int aSubID, bool aChecked)
{
  // Returns nullptr, and adds no row, when the setup does not support the setting. Callers such as
  // the execution and swing groups test the result before using it.
  tExSetupBase* setup = Setup();
  if (!setup->GetSupportedSettings().Contains(aSettingID))
    return nullptr;
  auto* row = new tListBoxItemExSetup(DetailList(), aSettingID, aSubID);
  QCheckBox* box = row->AddCheckBox(aSubID < 0);
  tExSetupMainFrame::ReadableIndicator(box);
  // The setting's ordinal rides on the box itself, so the shared Checkbox_Change handler receives
  // a box that still carries which setting it belongs to.
  box->setProperty("Tag", Ord(aSettingID));
  // A negative sub ID marks the group's main box: it takes its caption and check state from the
  // setup. A sub box keeps the caller's aChecked and gets its text from the caller, as
  // AddMultipleChoiceItems does.
  if (aSubID < 0) {
    box->setText(tEnumString::ExSetupSetting(aSettingID, setup->ExerciseID()));
    box->setChecked(setup->GetSettingChecked(aSettingID));
    row->SetHeight(34);
    box->setFont(KitFont(15, false, box));
    row->SetControlMargins(box, QMarginsF(15, 6, 0, 0));
  } else {
    box->setChecked(aChecked);
    row->SetControlMargins(box, QMarginsF(15, 0, 0, 0));
  }
  // The help topic is keyed by setting and sub ID, so each chord definition row of the
  // multiple-choice list can carry its own topic.
  fVMExSetup->CheckAddHelpTopicValue(row->EnsureWidget(), aSettingID, aSubID);
  // Connected only after the initial check state is set, so filling the row never reaches
  // Checkbox_Change. With the box as context object, the connection ends when the box is
  // destroyed.
  QObject::connect(box, &QCheckBox::toggled, box, [this, box] { Checkbox_Change(box); });
  return box;
}

// With aInsertIndex >= 0 the row is created on the viewport and inserted at that index; otherwise
// it is appended to the list. aHeight > 0 makes a taller row with the radio pinned to its top 24
// px, leaving room below it. The pitch range group uses 58 px for the tone range steppers, and the
// melody generator uses the piano height for its custom scale row.
tListBoxItemExSetup* tExSetupFrameCtrlBase::AddRadioButtonItem(tExSetupSettingID aSettingID, int aValue,
                                                               bool aIsMainItem, int aHeight, int aInsertIndex)
{
  tExSetupBase* setup = Setup();
  TListBox* detail = DetailList();
  tListBoxItemExSetup* row;
  if (aInsertIndex >= 0) {
    row = new tListBoxItemExSetup(detail->viewport(), aSettingID, aValue);
    detail->InsertItem(aInsertIndex, row);
  } else {
    row = new tListBoxItemExSetup(detail, aSettingID, aValue);
  }
  // The row takes the viewport width before any placement, because the manual radio geometry below
  // is computed from row->width().
  row->resize(detail->viewport()->width(), row->height());
  if (aIsMainItem)
    row->SetHeight(24);
  TRadiobutton* radio = row->AddRadioButton(aIsMainItem);
  tExSetupMainFrame::ReadableIndicator(radio);
  if (aHeight > 0) {
    row->SetHeight(aHeight);
    row->PlaceControl(radio, tSubAlign::saNone, {});
    radio->setGeometry(15, 0, row->width() - 15, 24);
  }
  radio->setText(
      AccidentalSignsForDisplay(tEnumString::ExSetupSettingEnums(aSettingID, aValue, setup->AsScoreLib() != nullptr)));
  // Only the row whose value equals the stored integer starts checked. For example, a stored 3
  // checks the value-3 row and leaves every other row of the same setting unchecked.
  radio->setChecked(setup->GetSettingInteger(aSettingID) == aValue);
  fVMExSetup->CheckAddHelpTopicValue(row->EnsureWidget(), aSettingID, aValue);
  // As with the check boxes, the handler is attached after setChecked, so the initial state is not
  // reported as a change.
  QObject::connect(radio, &QRadioButton::toggled, radio, [this, radio] { Radiobutton_Change(radio); });
  return row;
}

// Adds one row per integer from the setting's minimum to its maximum, inclusive and ascending. If
// the minimum exceeds the maximum, no row is added.
void tExSetupFrameCtrlBase::AddRadioButtonItems(tExSetupSettingID aSettingID, bool aIsMainItem)
{
  tExSetupBase* setup = Setup();
  for (int value = setup->GetSettingIntegerMin(aSettingID); value <= setup->GetSettingIntegerMax(aSettingID); ++value)
    AddRadioButtonItem(aSettingID, value, aIsMainItem, 0, -1);
}

// With a given row, the stepper joins that row without a caption; the tempo group places it under
// its "fixed" radio this way. With nullptr, a new row captioned with the setting name is appended.
tListBoxItemExSetup* tExSetupFrameCtrlBase::AddStepperItem(tExSetupSettingID aSettingID, tListBoxItemExSetup* aRow)
{
  tExSetupBase* setup = Setup();
  tListBoxItemExSetup* row = aRow;
  tCtrlStepperBase* stepper;
  if (row != nullptr) {
    stepper = row->AddStepper(QString());
  } else {
    row = new tListBoxItemExSetup(DetailList(), aSettingID, -1);
    stepper = row->AddStepper(tEnumString::ExSetupSetting(aSettingID, setup->ExerciseID()));
  }
  row->SetHeight(29);
  stepper->SetValueMin(setup->GetSettingIntegerMin(aSettingID));
  stepper->SetValueMax(setup->GetSettingIntegerMax(aSettingID));
  stepper->SetValue(setup->GetSettingInteger(aSettingID));
  stepper->SetTag(Ord(aSettingID));
  // The handler is attached only after the range and value are set, so seeding the stepper cannot
  // call CtrlStepper_Change.
  stepper->SetOnValueChanged([this, stepper](tSender) { CtrlStepper_Change(stepper); });
  return row;
}

// aRow is in/out: when it is null, a standalone row is created and handed back through it. When it
// is given, the combo shares that row, as with the scale, custom-mode and common-tone-distance
// combos.
tCtrlComboBox* tExSetupFrameCtrlBase::AddComboBoxItem(tExSetupSettingID aSettingID, bool aEnabled,
                                                      tListBoxItemExSetup*& aRow)
{
  tExSetupBase* setup = Setup();
  const bool standAlone = aRow == nullptr;
  if (standAlone)
    aRow = new tListBoxItemExSetup(DetailList(), aSettingID, -1);
  const QString caption = tEnumString::ExSetupSetting(aSettingID, setup->ExerciseID()) + gProgStr.GetColon(0);
  tCtrlComboBox* combo = aRow->AddSubCustomCombo(caption, standAlone);
  const bool scoreLib = setup->AsScoreLib() != nullptr;
  // Each entry's ID is its setting value, so SelectItemByID can select the stored integer
  // directly. Entries cover the whole range from minimum to maximum.
  for (int value = setup->GetSettingIntegerMin(aSettingID); value <= setup->GetSettingIntegerMax(aSettingID); ++value)
    combo->AddItem(AccidentalSignsForDisplay(tEnumString::ExSetupSettingEnums(aSettingID, value, scoreLib)), value);
  combo->SetTag(Ord(aSettingID));
  combo->SelectItemByID(setup->GetSettingInteger(aSettingID));
  // OnChanged is assigned after the initial selection, so that selection does not reach
  // Combobox_Change.
  combo->OnChanged = [this, combo](tSender) { Combobox_Change(combo); };
  combo->setEnabled(aEnabled);
  return combo;
}

// ---------------------------------------------------------------------------------------------
// The groups

void tExSetupFrameCtrlBase::BuildDetailList(tExSetupSettingID aID)
{
  // Fills the detail list for the setting group aID. Only settings in the setup's visible set get
  // their optional rows. Each dynamic_cast yields null for other view-model kinds, and the groups
  // that need that kind then add nothing.
  tExSetupBase* setup = Setup();
  const tExSetupSettings visible = setup->GetVisibleSettings();
  auto* scoreLibVM = dynamic_cast<tVMExSetupScoreLib*>(fVMExSetup);
  auto* melodyVM = dynamic_cast<tVMExSetupMelody*>(fVMExSetup);
  auto instrumentCombo = [this](tExSetupSettingID aSetting) {
    tListBoxItemExSetup* row = nullptr;
    tCtrlComboBox* combo = AddComboBoxItem(aSetting, true, row);
    // Keeps the combo's right edge and narrows it to 220 px. For example, x 10 and width 300
    // become x 90 and width 220.
    combo->setGeometry(combo->x() + combo->width() - 220, combo->y(), 220, combo->height());
  };
  // Asserts when the setup is not a pitch setup, because the range and transposition groups read
  // pitch-only values from it.
  auto requirePitch = [setup]() {
    tPitchExSetup* pitch = setup->AsPitch();
    kvAssert(pitch != nullptr, QStringLiteral("tExSetupFrameCtrlBase.BuildDetailList: ExerciseSetup not tPitchExSetup"));
    return pitch;
  };

  switch (aID) {
    case ecsQuestionCount:
    case ecsBars:
    case ecsTones:
    // Each of these four groups is a single captioned stepper for its own setting.
    case ecsErrorCount: AddStepperItem(aID, nullptr); break;

    case ecsMultipleChoice: AddMultipleChoiceItems(); break;

    case ecsPitchRange: {
      tPitchExSetup* pitch = requirePitch();
      using enum tToneRangeOption;
      // The ranges appear in this fixed order. The custom range comes last in a 58 px row, so its
      // tone range steppers fit under its radio.
      for (tToneRangeOption range : {tr1octave, tr2octaves, tr3octaves, trUserVoice, trSoprano, trMezzoSoprano, trAlto,
                                     trAltoCclef, trContraAlto, trCounterTenor, trTenor, trBaritone, trBass,
                                     trInstPiano, trInstGuitar, trInstBass})
        AddRadioButtonItem(ecsPitchRange, Ord(range), true, 0, -1);
      tListBoxItemExSetup* custom = AddRadioButtonItem(ecsPitchRange, Ord(trCustom), true, 58, -1);
      custom->AddToneRangeSteppers(pitch->GetToneRangeCustom(), 10);
      custom->SetOnToneRangeChanged(
          [this](tSender aSender, tToneRange& aRange) { Stepper_ToneRangeChanged(aSender, aRange); });
      break;
    }

    case ecsGRPExecution:
      AddCheckBoxItem(ecsExecSimultan, -1, false);
      // Sub-options open only when the box exists (its setting is supported) and is currently
      // checked. The && stops before reading a setting whose box was not added.
      if (AddCheckBoxItem(ecsExecAsc, -1, false) && setup->GetSettingChecked(ecsExecAsc))
        SetPlayingOptionsVisible(ecsExecAsc, ecsExecAscOptions, true);
      if (AddCheckBoxItem(ecsExecDesc, -1, false) && setup->GetSettingChecked(ecsExecDesc))
        SetPlayingOptionsVisible(ecsExecDesc, ecsExecDescOptions, true);
      AddCheckBoxItem(ecsExecRandom, -1, false);
      if (visible.Contains(ecsMidiInstrValue)) {
        fLists->AddDetailHeaderItem(gProgStr.Lines(1710));
        instrumentCombo(ecsMidiInstrValue);
      }
      break;

    // Every radio here stores into ecsGRPTransposition, with a tRootNKeyFileV7 ordinal as its
    // value. The random and specific-key choices are always added; the other choices depend on
    // visibility. The three updates run once all of the group's rows exist.
    case ecsGRPTransposition: {
      tPitchExSetup* pitch = requirePitch();
      using enum tRootNKeyFileV7;
      if (visible.Contains(ecsNoTranspose))
        AddRadioButtonItem(ecsGRPTransposition, Ord(rnkNoTranspose), true, 0, -1);
      if (visible.Contains(ecsLibraryDefinedKey))
        AddRadioButtonItem(ecsGRPTransposition, Ord(rnkMelody), true, 0, -1);
      AddRadioButtonItem(ecsGRPTransposition, Ord(rnkRandom), true, 0, -1);
      AddKeySignatureItems(pitch);
      if (visible.Contains(ecsTranspDefRoot))
        AddRootToneItems(pitch);
      if (visible.Contains(ecsNewKeyEachQuestion))
        AddCheckBoxItem(ecsNewKeyEachQuestion, -1, false);
      UpdateKeyCycleChecked();
      UpdateKeysAndRootsEnabled();
      UpdateNewKeyEachQuestion();
      break;
    }

    case ecsGRPMusicalMaterial: {
      using enum tMelodySource;
      // The second member of each pair only decides visibility. The radio's value is the source
      // ordinal, stored under ecsGRPMusicalMaterial.
      const std::pair<tMelodySource, tExSetupSettingID> sources[] = {{msGeneratedRhythm, ecsGeneratedRhythm},
                                                                      {msGeneratedPitch, ecsMelodyGeneratedPitch},
                                                                      {msGeneratedPitchRhythm, ecsMelodyGeneratedPitchRhythm},
                                                                      {msScoreLibrary, ecsMelodyLibrary}};
      for (const auto& [source, setting] : sources)
        if (visible.Contains(setting))
          AddRadioButtonItem(ecsGRPMusicalMaterial, Ord(source), true, 0, -1);
      break;
    }

    case ecsLibraryQuestionList: AddScoreQuestionItems(); break;

    case ecsLibraryOptions:
      for (tExSetupSettingID id : {ecsImitShowStaffBefore, ecsLibraryShowAccompanying, ecsLibraryConvToRhythm,
                                   ecsEmphasizeEvaluated})
        AddCheckBoxItem(id, -1, false);
      break;

    case ecsGRPMelodyGenerator: AddMelodyGeneratorItems(); break;

    // When the tempo source is visible, the tempo stepper is placed inside the "fixed" radio row
    // without its own caption. Otherwise it stands alone with a caption.
    case ecsTempo:
      if (visible.Contains(ecsTempoSource)) {
        AddRadioButtonItem(ecsTempoSource, Ord(tTempoSourceFileV7::tsScoreLib), true, 0, -1);
        tListBoxItemExSetup* fixed = AddRadioButtonItem(ecsTempoSource, Ord(tTempoSourceFileV7::tsFixed), true, 0, -1);
        AddStepperItem(ecsTempo, fixed);
      } else {
        AddStepperItem(ecsTempo, nullptr);
      }
      // The note duration footer appears only for a melody setup whose source is generated pitch.
      if (melodyVM && melodyVM->ExSetupMelody() &&
          melodyVM->ExSetupMelody()->MelodySource() == tMelodySource::msGeneratedPitch)
        fLists->AddDetailFooterItem(melodyVM->ExSetupMelody()->GetNoteDurationAtTempoStr());
      // One shared instrument header covers both combos, added if at least one of them is visible.
      if (visible.Contains(ecsMidiInstrEvaluated) || visible.Contains(ecsMidiInstrAccomp)) {
        fLists->AddDetailHeaderItem(gProgStr.Lines(1710));
        if (visible.Contains(ecsMidiInstrEvaluated))
          instrumentCombo(ecsMidiInstrEvaluated);
        if (visible.Contains(ecsMidiInstrAccomp))
          instrumentCombo(ecsMidiInstrAccomp);
      }
      break;

    case ecsLargestInterval:
    case ecsAmbit:
      // Values 1 to 7 come first and 0 is appended last, giving eight rows with the 0 row at the
      // bottom.
      for (int value = 1; value <= 7; ++value)
        AddRadioButtonItem(aID, value, true, 0, -1);
      AddRadioButtonItem(aID, 0, true, 0, -1);
      break;

    case ecsFirstLastTone:
    case ecsChordVoicing:
    case ecsChordProgVoicing: AddRadioButtonItems(aID, true); break;

    case ecsTimeSignature:
      if (scoreLibVM)
        AddTimeSignatureItems(scoreLibVM->TimeSignatureSelection());
      break;

    case ecsNoteValues:
      if (scoreLibVM)
        AddNoteValueItems(scoreLibVM->NoteValueSelection());
      break;

    case ecsEvaluationLevel:
      // Adds levels 0 to count minus 1. A count of zero or less, or a non-rhythm view model, adds
      // none.
      if (auto* rhythm = dynamic_cast<tVMExSetupRhythm*>(fVMExSetup))
        for (int value = 0; value < rhythm->GetEvaluationSettingCount(); ++value)
          AddRadioButtonItem(ecsEvaluationLevel, value, true, 0, -1);
      break;

    case ecsGRPTimingModifiers:
      if (scoreLibVM) {
        AddCheckBoxItem(ecsImitShowStaffBefore, -1, false);
        AddCheckBoxItem(ecsTies, -1, false);
        if (visible.Contains(ecsSwing8) || visible.Contains(ecsSwing16)) {
          const bool allow = scoreLibVM->AllowSwing();
          for (tExSetupSettingID id : {ecsSwing8, ecsSwing16})
            if (QCheckBox* box = AddCheckBoxItem(id, -1, false))
              box->setEnabled(allow);
          if (!allow) {
            using enum tTimeSignatureIndex;
            fLists->AddDetailFooterItem(
                OSFormat(gProgStr.Lines(932),
                         {tTimeSignatureList::ListTimeSignaturesString(tTimeSignatureIndexSet{ts3_4, ts4_4, ts5_4})}));
          }
        }
      }
      break;

    case ecsPlayTonic:
      AddCheckBoxItem(ecsPlayTonic, -1, false);
      AddRadioButtonItems(ecsPlayTonic, false);
      break;

    case ecsCommonTone: {
      AddCheckBoxItem(ecsCommonTone, -1, false);
      const int min = setup->GetSettingIntegerMin(ecsCommonToneOption);
      const int max = setup->GetSettingIntegerMax(ecsCommonToneOption);
      for (int value = min; value <= max; ++value) {
        // The options are sub radios, not main items. The nearby-tones row also hosts the distance
        // combo in the same row, enabled only while the stored option equals 2.
        tListBoxItemExSetup* row = AddRadioButtonItem(ecsCommonToneOption, value, false, 0, -1);
        if (value == Ord(tCommonToneOptionsFileV6::ctolNearbyTones))
          AddComboBoxItem(ecsCommonToneDistance, setup->GetSettingInteger(ecsCommonToneOption) == 2, row);
      }
      break;
    }

    case ecsGRPOptions:
      for (tExSetupSettingID id : {ecsImitShowStaffBefore, ecsShowIntervalNames, ecsAddDeepRoot, ecsRemove5th})
        AddCheckBoxItem(id, -1, false);
      break;

    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Tone definitions

void tExSetupFrameCtrlBase::AddMultipleChoiceItems()
{
  // Adds nothing unless the view model is a chord one with a chord setup and a definition list.
  auto* chordVM = dynamic_cast<tVMExSetupChord*>(fVMExSetup);
  if (chordVM == nullptr || chordVM->ExSetupChord() == nullptr)
    return;
  tChordExSetup* chord = chordVM->ExSetupChord();
  tToneDefinitionList* list = chord->GetToneDefinitionList();
  if (list == nullptr)
    return;
  // The list stays in exercise setup mode while rows are built. The guard's destructor turns the
  // mode off when the function ends, including when an exception unwinds it.
  list->SetExerciseSetupMode(true);
  struct tModeGuard
  {
    tToneDefinitionList* List;
    ~tModeGuard() { List->SetExerciseSetupMode(false); }
  } guard{list};

  auto addDefinition = [&](int aIndex) {
    const tChordDefinitionStatic definition = list->GetDefinedByIndexStatic(aIndex);
    const bool checked = chord->GetCheckedID(definition.ChordID);
    // Only non-predefined definitions that have a dynamic record can be temporary. A temporary
    // definition gets a row only while it is checked, and that row is shown in italics.
    bool temporary = false;
    if (!list->IsPredefined(definition.ChordID))
      if (tChordDefinitionDynamic* dynamic = list->GetDefinedByIDDynamic(definition.ChordID))
        temporary = dynamic->IsTemporary();
    if (temporary && !checked)
      return;
    // The chord ID is the sub ID, so the row's help topic and its check state are tied to that
    // definition.
    QCheckBox* box = AddCheckBoxItem(ecsMultipleChoice, definition.ChordID, checked);
    if (box == nullptr)
      return;
    box->setText(AccidentalSignsForDisplay(definition.NamePlainText()));
    if (temporary) {
      QFont font = box->font();
      font.setItalic(true);
      box->setFont(font);
    }
  };

  const int n = list->Count();
  TListBox* detail = DetailList();
  if (list->ToneDefinitionType() == tToneDefinitionType::tdtIntervalSing && n > 0) {
    // Two columns: the cells run left, right, left, right; the left column holds 0 .. a - 1 and
    // the right one, under an empty cell, a .. 2a - 2. With an even count the last definition
    // stands alone in the left cell of a last line.
    detail->setViewMode(QListView::IconMode);
    detail->setFlow(QListView::LeftToRight);
    detail->setWrapping(true);
    detail->setResizeMode(QListView::Adjust);
    detail->setMovement(QListView::Static);
    // Half the viewport minus 8, but never below 1, so a very narrow viewport cannot produce a
    // zero or negative width.
    detail->SetItemWidth(std::max(1, detail->viewport()->width() / 2 - 8));
    // Worked example with n = 5: a = 3. The order is 0, blank, then 1, 3 and 2, 4, giving 0 and
    // blank on the first line, 1 and 3 on the second, and 2 and 4 on the third. Since n is odd,
    // nothing stands alone.
    const int a = (n + 1) / 2;
    addDefinition(0);
    auto* blank = new tListBoxItemExSetup(detail, ecsMultipleChoice, -1);
    // The blank cell only fills the right half of the first line; it cannot be selected.
    blank->SetSelectable(false);
    blank->SetHeight(19);
    for (int b = 1; b <= a - 1; ++b) {
      addDefinition(b);
      addDefinition(a + b - 1);
    }
    if (n % 2 == 0)
      addDefinition(n - 1);
  } else {
    for (int i = 0; i < n; ++i)
      addDefinition(i);
  }
  if (fCheckBox_SelectAll) {
    // fIsUpdating is held true for just this programmatic check of the select-all box, and is
    // lowered right after.
    fIsUpdating = true;
    fCheckBox_SelectAll->setChecked(chordVM->AllMultipleChoiceSelected());
    fIsUpdating = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Keys and roots

void tExSetupFrameCtrlBase::AddKeySignatureItems(tPitchExSetup* aSetup)
{
  // Adds the specific-key radio, then a non-selectable holder row. The frame's shared key settings
  // layout is moved into that row and sized to the viewport width.
  tExSetupMainFrame& frame = Frame();
  AddRadioButtonItem(ecsGRPTransposition, Ord(tRootNKeyFileV7::rnkSpecificKey), true, 0, -1);
  auto* holder = new TListBoxItem(DetailList());
  holder->SetSelectable(false);
  // Seeds all twelve keys, from -6 to 5, of the circle of fifths from the setup.
  for (int key = -6; key <= 5; ++key)
    frame.CircleOfFifths->SetKeySignatures(key, aSetup->GetKeySignatureSetting(key));
  const bool rootVisible = aSetup->GetSupportedSettings().Contains(ecsTranspChordRoot);
  frame.ComboBox_KeyChordRootPos->setVisible(rootVisible);
  frame.Label_KeyChordRootPos->setVisible(rootVisible);
  int height;
  if (rootVisible) {
    // Firing is switched off while the stored chord root position is selected, so seeding cannot
    // report a change. It is switched back on right after.
    frame.ComboBox_KeyChordRootPos->SetAllowFireOnChanged(false);
    // Only chord setups select a root position. If the stored position has no entry, the combo is
    // left with no selection (index -1).
    if (tChordExSetup* chord = aSetup->AsChord(); chord && !frame.ComboBox_KeyChordRootPos->SelectItemByID(
                                                               Ord(chord->ChordRootSelection())))
      frame.ComboBox_KeyChordRootPos->SetItemIndex(-1);
    frame.ComboBox_KeyChordRootPos->SetAllowFireOnChanged(true);
    // With the root position combo the holder takes fLayoutKeySettingsTag as its height; without
    // it, the circle's height.
    height = frame.fLayoutKeySettingsTag;
    fVMExSetup->CheckAddHelpTopic(frame.ComboBox_KeyChordRootPos, ecsTranspChordRoot, 0.2);
  } else {
    height = frame.CircleOfFifths->height();
  }
  holder->SetHeight(height);
  frame.Layout_KeySettings->setParent(holder->EnsureWidget());
  frame.Layout_KeySettings->setGeometry(0, 0, DetailList()->viewport()->width(), height);
  frame.Layout_KeySettings->show();
}

// Adds the specific-root radio and a holder row for the frame's single piano.
// AddMelodyGeneratorItems uses the same piano, and setParent moves it into whichever row was built
// last.
void tExSetupFrameCtrlBase::AddRootToneItems(tPitchExSetup* aSetup)
{
  tExSetupMainFrame& frame = Frame();
  AddRadioButtonItem(ecsGRPTransposition, Ord(tRootNKeyFileV7::rnkSpecificRoot), true, 0, -1);
  auto* holder = new TListBoxItem(DetailList());
  holder->SetSelectable(false);
  tCtrlBtnPiano* piano = frame.CtrlBtnPiano;
  const QMargins margins = piano->contentsMargins();
  // The piano's changes here are the list's own: it reports none while it is being set.
  auto onChanged = std::move(piano->OnChanged);
  piano->OnChanged = nullptr;
  // Root selection uses plain major naming with no sharps/flats and no relative tone naming.
  piano->SetSharpsAndFlats(false);
  piano->SetScale(tScaleMode::roMajor);
  piano->SetRelativeTonenaming(false);
  // The holder is the piano's height plus its top and bottom margins, and the piano is then placed
  // inside those margins.
  holder->SetHeight(piano->height() + margins.top() + margins.bottom());
  for (int i = 0; i < 12; ++i)
    piano->SetButtonChecked(i, aSetup->GetKeySignatureSetting(cKeyOfSemitone[i]));
  piano->OnChanged = std::move(onChanged);
  piano->setParent(holder->EnsureWidget());
  piano->move(margins.left(), margins.top());
  piano->show();
}

void tExSetupFrameCtrlBase::AddMelodyGeneratorItems()
{
  auto* melodyVM = dynamic_cast<tVMExSetupMelody*>(fVMExSetup);
  if (melodyVM == nullptr || melodyVM->ExSetupMelody() == nullptr)
    return;
  tMelodyExSetup* melody = melodyVM->ExSetupMelody();
  tExSetupMainFrame& frame = Frame();
  using enum tMelodyGeneratedTypeFileV6;
  // The stored generator choice decides which controls start enabled: the scale combo for
  // mgtScale, and the piano plus its mode combo for mgtCustomScale.
  const int generator = melody->GetSettingInteger(ecsGRPMelodyGenerator);
  tListBoxItemExSetup* scaleRow = AddRadioButtonItem(ecsGRPMelodyGenerator, Ord(mgtScale), true, 0, -1);
  AddComboBoxItem(ecsScale, generator == Ord(mgtScale), scaleRow);

  tCtrlBtnPiano* piano = frame.CtrlBtnPiano;
  const QMargins margins = piano->contentsMargins();
  // Room for the radio above the piano: 29 px plus the piano and its vertical margins. For
  // example, a 100 px piano with margins of 5 gives 139.
  const int rowHeight = RoundInt(piano->height() + 29 + margins.top() + margins.bottom());
  tListBoxItemExSetup* customRow = AddRadioButtonItem(ecsGRPMelodyGenerator, Ord(mgtCustomScale), true, rowHeight, -1);

  // As in AddRootToneItems, the handler is detached while the piano is reconfigured from the
  // stored custom scale, then restored.
  auto onChanged = std::move(piano->OnChanged);
  piano->OnChanged = nullptr;
  piano->SetScale(tScaleMode(melody->GetSettingInteger(ecsCustomScaleMode)));
  piano->SetSharpsAndFlats(true);
  piano->SetRelativeTonenaming(true);
  piano->SetTones(melody->CustomScale());
  piano->OnChanged = std::move(onChanged);
  piano->setParent(customRow->EnsureWidget());
  const int right = DetailList()->viewport()->width() - margins.right();
  const int bottom = rowHeight - margins.bottom();
  // The piano sits on the row's bottom margin. With a 139 px row, bottom = 134 and top = 34, so 29
  // px plus the top margin stay above it for the radio. Its width is at least 100.
  piano->setGeometry(margins.left(), bottom - piano->height(), std::max(100, right - margins.left()), piano->height());
  piano->setEnabled(generator == Ord(mgtCustomScale));
  piano->show();

  // The mode combo takes the piano's enabled state, so both follow the same generator choice.
  AddComboBoxItem(ecsCustomScaleMode, piano->isEnabled(), customRow);
}

// ---------------------------------------------------------------------------------------------
// The score question list

void tExSetupFrameCtrlBase::AddScoreQuestionItems()
{
  auto* scoreLibVM = dynamic_cast<tVMExSetupScoreLib*>(fVMExSetup);
  if (scoreLibVM == nullptr || scoreLibVM->ExSetupScoreLib() == nullptr)
    return;
  tScoreLibExSetup* setup = scoreLibVM->ExSetupScoreLib();
  tExSetupMainFrame& frame = Frame();
  {
    // The blocker keeps the random-order box from emitting toggled while it is set from the setup.
    // Blocking ends at the closing brace.
    const QSignalBlocker blocker(frame.CheckBox_RandomOrder);
    frame.CheckBox_RandomOrder->setChecked(setup->RandomOrder());
  }
  TListBox* detail = DetailList();
  const int n = setup->ScoreReferenceListCount(true);
  // Made outside the list and put at index 0 once the question rows stand, so that question row i
  // is list row i + 1.
  auto* header = new tColumnHeaderListBoxItem(detail->viewport(), frame.LibraryColumns(), QStringList(), -16);
  fListboxLibraryColumnHeader = header;
  header->SetSubItemCount(n);
  tLessonScoreRefList& list = setup->ScoreReferenceList();
  // Stops at the smaller of n and the list's count. Each row's tag is its index in the reference
  // list and its header sub-item slot.
  for (int i = 0; i < n && i < list.Count(); ++i) {
    auto* row = new tListBoxItemScoreLibRef(detail, frame.LibraryColumns(), list.Items(i));
    row->SetTag(i);
    row->OnPlayClick = [this](tSender aSender) { PlayButtonClick(aSender); };
    row->OnStopClick = [this](tSender aSender) { StopButtonClick(aSender); };
    // The frame filters each row's events, so it sees them before the row does.
    row->installEventFilter(&frame);
    header->SetSubItem(i, row);
  }
  // The header stands above the question rows.
  detail->InsertItem(0, header);
  // Run after the header is inserted, so the width update covers the header together with every
  // question row.
  tColumnHeaderListBoxItem::UpdateListBoxMaxWidth(detail, {});
}

// ---------------------------------------------------------------------------------------------
// Image buttons

tListBoxItemImageButtons* tExSetupFrameCtrlBase::AddImageButtonRow(
    tVMValueSelectionList& aList, const std::vector<tRhythmBaseSelectionItem*>& aItems, int aIndent,
    int aButtonWidth, bool aAllowToggle)
{
  // Every image button row reports clicks to ImageButtonsList_Change and is drawn at the frame's
  // scale factor.
  auto* row = new tListBoxItemImageButtons(DetailList(), &aList, aItems, aIndent, aButtonWidth, aAllowToggle,
                                           GetScaleFactor());
  row->fOnButtonClick = [this](tSender aSender) { ImageButtonsList_Change(aSender); };
  return row;
}

void tExSetupFrameCtrlBase::AddNoteValueItems(tVMNoteValueSelectionList& aList)
{
  fLists->AddDetailHeaderItem(gProgStr.LineWithoutColon(905));
  using enum tNoteType;
  // For each note type, a row of notes comes first, then a row of rests. Missing or empty lists
  // are skipped, so a type can add zero, one or two rows.
  for (tNoteType type : {ntNormal, ntDotted, ntTriplet, ntQuintuplet, ntSeptuplet}) {
    if (tNoteValueItemList* notes = aList.GetNoteValueList(type); notes && notes->Count() > 0)
      AddImageButtonRow(aList, ItemsOf(*notes), notes->GUIindent(), 72, true);
    if (tNoteValueItemList* rests = aList.GetRestValueList(type); rests && rests->Count() > 0)
      AddImageButtonRow(aList, ItemsOf(*rests), rests->GUIindent(), 72, true);
  }
  fLists->AddDetailHeaderItem(gProgStr.LineWithoutColon(907));
  // Pattern rows use wider 132 px buttons and follow under their own header, one row per non-empty
  // group.
  for (int group = 0; group < aList.SpecialPatternsGroupCount(); ++group)
    if (tNotePatternItemList* patterns = aList.GetSpecialPatterns(group); patterns && patterns->Count() > 0)
      AddImageButtonRow(aList, ItemsOf(*patterns), patterns->GUIindent(), 132, true);
}

void tExSetupFrameCtrlBase::AddTimeSignatureItems(tVMTimeSignatureSelectionList& aList)
{
  // Time signature rows use 60 px buttons and pass false for aAllowToggle. Empty or missing groups
  // add no row.
  for (int group = 0; group < aList.TimeSignaturesGroupCount(); ++group)
    if (tTimeSignatureItemList* signatures = aList.GetTimeSignatureGroup(group); signatures && signatures->Count() > 0)
      AddImageButtonRow(aList, ItemsOf(*signatures), signatures->GUIindent(), 60, false);
}
