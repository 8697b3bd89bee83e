// The tone library's progression editor.
#include "screens/editors/frToneLibChordProgEdit.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uProgStr.h"
#include "screens/editors/uFrameHosting.h"
#include "screens/editors/uToneLibEditWidgets.h"
#include "theory/uKey.h"
#include "theory/uToneLibrary.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace {

// The one editor of the process. CheckCreate makes it, and FreeInstance deletes it and sets this
// back to null.
tToneLibChordProgEditFrame* gToneLibChordProgEditFrame = nullptr;

// The names are indexed by semitones above the tonic, 0 to 11, and the combo box index is the same
// number.
const std::array<const char*, 12> cStepNames = {"I",  "bII", "II",  "bIII", "III",  "IV",
                                                "bV", "V",   "bVI", "VI",   "bVII", "VII"};

QLabel* MakeLabel(QWidget* aParent, int aX, int aY, double aFontSize)
{
  QLabel* label = MakeToneEditLabel(aParent, aFontSize, QStringLiteral("#1E2633"));
  label->move(aX, aY);
  return label;
}

}  // namespace

tToneLibChordProgEditFrame* tToneLibChordProgEditFrame::CheckCreate()
{
  if (!gToneLibChordProgEditFrame)
    gToneLibChordProgEditFrame = new tToneLibChordProgEditFrame();
  return gToneLibChordProgEditFrame;
}

tToneLibChordProgEditFrame* tToneLibChordProgEditFrame::Instance()
{
  return gToneLibChordProgEditFrame;
}

void tToneLibChordProgEditFrame::FreeInstance()
{
  delete gToneLibChordProgEditFrame;
  gToneLibChordProgEditFrame = nullptr;
}

QString tToneLibChordProgEditFrame::StepName(int aStep)
{
  // Any step outside 0 to cStepCount - 1 gives an empty string.
  return aStep >= 0 && aStep < cStepCount ? QString::fromLatin1(cStepNames[size_t(aStep)]) : QString();
}

tBasicNote tToneLibChordProgEditFrame::EncodeChord(int aStep, int aQualityIndex)
{
  // Marks the steps whose tone gets an accidental of 1, indexed like cStepNames.
  static constexpr std::array<bool, 12> cBlackKey = {false, true,  false, true,  false, false,
                                                     true,  false, true,  false, true,  false};
  tBasicNote chord;
  const int step = std::clamp(aStep, 0, cStepCount - 1);
  // The tone is 60 plus the clamped step. Step 7 ("V") gives 67 with accidental 0, and step 1
  // ("bII") gives 61 with accidental 1.
  chord.Tone = int8_t(60 + step);
  chord.Accidental = cBlackKey[size_t(step)] ? 1 : 0;
  chord.Alteration = 0;
  // Quality index i becomes ordinal i + 1. UpdateFromToneDefinition reverses this with - 1.
  chord.ChordQuality = tChordQuality(std::clamp(aQualityIndex, 0, cQualityCount - 1) + 1);
  return chord;
}

tToneLibChordProgEditFrame::tToneLibChordProgEditFrame() : QWidget(nullptr)
{
  setObjectName(QStringLiteral("tToneLibChordProgEditFrame"));
  resize(499, 458);
  Rectangle_Main = new QFrame(this);
  Rectangle_Main->setObjectName(QStringLiteral("Rectangle_Main"));
  Rectangle_Main->resize(499, 458);
  Rectangle_Main->setStyleSheet(QStringLiteral("#Rectangle_Main { background: rgba(193, 197, 209, 239); border: none; }"
                                               "QComboBox, QSpinBox { font-size: 13px; }"
                                               // Read-only, the chosen chords must still read.
                                               "QComboBox:disabled, QSpinBox:disabled { color: #404040; }"));

  Button_Edit = MakeToneEditButton(Rectangle_Main, 408, 8, QStringLiteral("ButtonOrangeStyle"));
  Button_Cancel = MakeToneEditButton(Rectangle_Main, 304, 424, QStringLiteral("ButtonBlueStyle"));
  Button_Save = MakeToneEditButton(Rectangle_Main, 396, 424, QStringLiteral("ButtonOrangeStyle"));
  Label_NameHeading = MakeLabel(Rectangle_Main, 16, 26, 18);
  Label_NameHeading->resize(481, 32);
  Label_NumberOfChords = MakeLabel(Rectangle_Main, 16, 66, 10);
  Label_NumberOfChords->resize(300, 20);
  SpinBox_ChordCount = new QSpinBox(Rectangle_Main);
  SpinBox_ChordCount->setGeometry(16, 88, 70, 24);
  // The spin box range matches the number of rows, so StepsChanged never reads a row past the
  // array.
  SpinBox_ChordCount->setRange(1, cMaxChords);
  Label_1ChordNumber = MakeLabel(Rectangle_Main, 24, 136, 11);
  Label_1ChordNumber->resize(36, 24);
  ComboBox_1Step = new QComboBox(Rectangle_Main);
  ComboBox_1Step->setGeometry(64, 136, 153, 24);
  ComboBox_1Quality = new QComboBox(Rectangle_Main);
  ComboBox_1Quality->setGeometry(240, 136, 137, 24);
  SkinButton_Play = new tCtrlSkinBtnIcon(Rectangle_Main);
  SkinButton_Play->setGeometry(448, 82, 40, 28);
  SkinButton_Play->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_ToolButton);
  SkinButton_Play->SetVectorSymbolID(tVectorSymbolID::vsPlayTriangle);
  SkinButton_Play->SetVectorSymbolScale(1.6);
  SkinButton_Play->OnClick = [this] { Button_PlayClick(); };

  // 1. The view model, without a staff.
  fVMToneLibraryEdit = std::make_unique<tVMToneLibraryEdit>(nullptr);
  // The view model calls this whenever the current definition changes. That call is how the rows
  // get filled.
  fVMToneLibraryEdit->fOnUpdateFromToneDefinition = [this](tSender aSender) { UpdateFromToneDefinition(aSender); };

  // 2. and 3. The rows: row 1 is designed, rows 2 to 8 take its bounds.
  fStepEditComponentList[0] = {Label_1ChordNumber, ComboBox_1Step, ComboBox_1Quality};
  // Rows 2 and up copy row 1's geometry. ShowStepRows then moves each one down to its own line.
  for (int k = 1; k < cMaxChords; ++k) {
    tStepEditRow& row = fStepEditComponentList[size_t(k)];
    row.ChordNumber = MakeLabel(Rectangle_Main, 0, 0, 11);
    row.ChordNumber->setGeometry(Label_1ChordNumber->geometry());
    row.Step = new QComboBox(Rectangle_Main);
    row.Step->setGeometry(ComboBox_1Step->geometry());
    row.Quality = new QComboBox(Rectangle_Main);
    row.Quality->setGeometry(ComboBox_1Quality->geometry());
  }
  for (int k = 0; k < cMaxChords; ++k) {
    tStepEditRow& row = fStepEditComponentList[size_t(k)];
    row.ChordNumber->setText(QString::number(k + 1) + gProgStr.GetColon(0));
    row.Step->setMaxVisibleItems(cStepCount);
    row.Quality->setMaxVisibleItems(cQualityCount);
    // Every combo box of every row calls the same handler. It rewrites all shown chords from the
    // rows, not just the one that changed.
    connect(row.Step, &QComboBox::currentIndexChanged, this, [this] { ComboBox_1StepChange(); });
    connect(row.Quality, &QComboBox::currentIndexChanged, this, [this] { ComboBox_1StepChange(); });
  }
  connect(SpinBox_ChordCount, &QSpinBox::valueChanged, this, [this] { SpinBox_ChordCountChange(); });
  connect(Button_Edit, &QPushButton::clicked, this, [this] { Button_EditClick(); });
  connect(Button_Save, &QPushButton::clicked, this, [this] { Button_SaveClick(); });
  connect(Button_Cancel, &QPushButton::clicked, this, [this] { Button_CancelClick(); });

  Button_Edit->hide();
  Button_Save->hide();
  Button_Cancel->hide();
  // At first only row 1 is shown.
  ShowStepRows(1);

  fHosting = new tFrameHosting(this, Rectangle_Main, tFrameHosting::tPlacement::fpCentre);
  fHosting->Park();
  // 4. The texts and lists.
  gProgStr.AddNotifyMeOnLoad(this, &tToneLibChordProgEditFrame::LanguageChanged,
                             QStringLiteral("tToneLibChordProgEditFrame.Create"));
  // This first call also fills every combo box, which are empty until now.
  LanguageChanged(this);
}

tToneLibChordProgEditFrame::~tToneLibChordProgEditFrame()
{
  gProgStr.RemoveNotify(this, &tToneLibChordProgEditFrame::LanguageChanged);
  fVMToneLibraryEdit.reset();
  fHosting->DeleteMain();
}

void tToneLibChordProgEditFrame::LanguageChanged(tSender)
{
  Button_Edit->setText(tProgStr::EscapeAmp(gProgStr.Lines(315)));
  Button_Save->setText(tProgStr::EscapeAmp(gProgStr.Lines(12)));
  Button_Cancel->setText(tProgStr::EscapeAmp(gProgStr.Lines(93)));
  Label_NumberOfChords->setText(gProgStr.Lines(396));

  QStringList steps;
  for (int i = 0; i < cStepCount; ++i)
    steps << FlatSignsForDisplay(StepName(i));
  QStringList qualities;
  for (int q = Ord(tChordQuality::cqMaj); q <= Ord(tChordQuality::cq9); ++q)
    qualities << FlatSignsForDisplay(tTonesNaming::GetChordQualityNameShort(tChordQuality(q), false));
  const tPredefinedTones& predefined = gPredefinedTones();
  // The first two quality names are replaced by the names of the first two predefined chords.
  qualities[0] = predefined.Chords[0].NamePlainText();
  qualities[1] = predefined.Chords[1].NamePlainText();

  // The flag is saved and restored, not just cleared, so a call made during an update does not end
  // that update early. Clearing and refilling the combo boxes fires currentIndexChanged, and the
  // flag keeps that from reaching StepsChanged.
  const bool wasUpdating = fIsUpdating;
  fIsUpdating = true;
  for (tStepEditRow& row : fStepEditComponentList) {
    // The row number comes from the row's offset in the array, counted from 1.
    row.ChordNumber->setText(QString::number(int(&row - fStepEditComponentList.data()) + 1) + gProgStr.GetColon(0));
    const int step = row.Step->currentIndex();
    const int quality = row.Quality->currentIndex();
    row.Step->clear();
    row.Step->addItems(steps);
    // A combo box that was empty had index -1, so max starts it at 0. Otherwise the choice made
    // before the refill is kept.
    row.Step->setCurrentIndex(std::max(step, 0));
    row.Quality->clear();
    row.Quality->addItems(qualities);
    row.Quality->setCurrentIndex(std::max(quality, 0));
  }
  fIsUpdating = wasUpdating;
}

// ---------------------------------------------------------------------------------------------
// Showing

void tToneLibChordProgEditFrame::ShowIt(QWidget* aParent, tToneDefinitionList* aToneDefinitionList,
                                        int aToneDefinitionID)
{
  fToneDefinitionList = aToneDefinitionList;
  // With a null list, nothing is prepared and the frame is only hosted.
  if (aToneDefinitionList)
    fVMToneLibraryEdit->PrepareToShow(aToneDefinitionList->GetDefinedByIDDynamic(aToneDefinitionID),
                                      aToneDefinitionList->ToneDefinitionType(), aToneDefinitionList);
  fHosting->Host(aParent);
}

bool tToneLibChordProgEditFrame::IsTooLong() const
{
  const tChordDefinitionDynamic* definition = fVMToneLibraryEdit->CurrentToneDefinition();
  // A definition with more chords than there are rows cannot be edited here, and SetEditState
  // hides Edit for it.
  return definition && definition->TonesCount() > cMaxChords;
}

void tToneLibChordProgEditFrame::UpdateFromToneDefinition(tSender)
{
  // Keeps the combo box and spin box handlers from writing back into the definition while it is
  // only being shown.
  fIsUpdating = true;
  const tChordDefinitionDynamic* definition = fVMToneLibraryEdit->CurrentToneDefinition();
  Label_NameHeading->setText(definition ? FlatSignsForDisplay(definition->NamePlainText()) : QString());
  const int count = definition ? std::min(definition->TonesCount(), cMaxChords) : 0;
  for (int i = 0; i < cMaxChords; ++i) {
    tStepEditRow& row = fStepEditComponentList[size_t(i)];
    int step = 0;
    int quality = 0;
    if (i < count) {
      const tBasicNote& chord = definition->Tones[size_t(i)];
      // Reduces any tone to 0 to 11, including negative tones. 67 gives 7, and -17 gives (-5 + 12)
      // % 12 = 7, because % can be negative in C++.
      step = ((chord.Tone + 12) % 12 + 12) % 12;
      quality = std::clamp(int(Ord(chord.ChordQuality)) - 1, 0, cQualityCount - 1);
    }
    row.Step->setCurrentIndex(step);
    row.Quality->setCurrentIndex(quality);
  }
  // At least 1, to match the spin box range. An empty definition shows one row at step 0 and
  // quality 0.
  SpinBox_ChordCount->setValue(std::max(count, 1));
  // Called directly because setValue does not fire valueChanged when the value stays the same, and
  // the rows must still be laid out.
  ShowStepRows(SpinBox_ChordCount->value());
  fIsUpdating = false;
}

void tToneLibChordProgEditFrame::ShowStepRows(int aCount)
{
  const int top = ComboBox_1Step->y();
  for (int k = 0; k < cMaxChords; ++k) {
    tStepEditRow& row = fStepEditComponentList[size_t(k)];
    // Row k sits at top + cRowDistance * k.
    const int y = top + cRowDistance * k;
    row.ChordNumber->move(row.ChordNumber->x(), y);
    row.Step->move(row.Step->x(), y);
    row.Quality->move(row.Quality->x(), y);
    // Row 1 is always shown, even for a count below 1.
    const bool visible = k == 0 || k < aCount;
    row.ChordNumber->setVisible(visible);
    row.Step->setVisible(visible);
    row.Quality->setVisible(visible);
  }
}

// ---------------------------------------------------------------------------------------------
// Editing

void tToneLibChordProgEditFrame::ComboBox_1StepChange()
{
  if (fIsUpdating)
    return;
  StepsChanged();
}

void tToneLibChordProgEditFrame::SpinBox_ChordCountChange()
{
  // The rows follow the count even during updates, but only a user change writes the definition.
  ShowStepRows(SpinBox_ChordCount->value());
  if (fIsUpdating)
    return;
  StepsChanged();
}

void tToneLibChordProgEditFrame::StepsChanged()
{
  // Without an edited definition, which happens when not editing, nothing is written.
  tChordDefinitionDynamic* edited = fVMToneLibraryEdit->EditedToneDefinition();
  if (!edited)
    return;
  const int count = SpinBox_ChordCount->value();
  // Chords past the count are dropped. Each remaining chord is rebuilt from its row.
  edited->SetTonesCount(count);
  for (int i = 0; i < count; ++i) {
    const tStepEditRow& row = fStepEditComponentList[size_t(i)];
    edited->Tones[size_t(i)] = EncodeChord(row.Step->currentIndex(), row.Quality->currentIndex());
  }
  // The name is recalculated from the chords. SaveEdit later saves the heading's text as the name.
  edited->AutoCalcName();
  Label_NameHeading->setText(FlatSignsForDisplay(edited->NamePlainText()));
}

bool tToneLibChordProgEditFrame::SaveEdit()
{
  const bool changed = fVMToneLibraryEdit->Save(Label_NameHeading->text());
  // An unchanged save is treated like a cancel. Either way the editor leaves the editing state,
  // and the method always reports success.
  SetEditState(changed ? tToneEditState::tesEditSaved : tToneEditState::tesEditCancelled);
  return true;
}

void tToneLibChordProgEditFrame::Button_SaveClick()
{
  SaveEdit();
}

void tToneLibChordProgEditFrame::Button_EditClick()
{
  SetEditState(tToneEditState::tesEditBegin);
}

void tToneLibChordProgEditFrame::Button_CancelClick()
{
  // Resets the voice from the saved definition before leaving the editing state.
  fVMToneLibraryEdit->UpdateVoiceFromToneDef();
  SetEditState(tToneEditState::tesEditCancelled);
}

void tToneLibChordProgEditFrame::Button_PlayClick()
{
  fVMToneLibraryEdit->Play();
}

void tToneLibChordProgEditFrame::SetEditState(tToneEditState aEditState)
{
  using enum tToneEditState;
  fEditState = aEditState;
  const bool editing = aEditState == tesEditBegin;
  // Edit is shown only outside editing, and never for a definition that is too long.
  Button_Edit->setVisible(
      (aEditState == tesEditAllowed || aEditState == tesEditSaved || aEditState == tesEditCancelled) && !IsTooLong());
  // Read-only in every state except tesEditBegin. The chord inputs are enabled only while editing.
  fVMToneLibraryEdit->SetReadOnly(!editing);
  SpinBox_ChordCount->setEnabled(editing);
  for (tStepEditRow& row : fStepEditComponentList) {
    row.Step->setEnabled(editing);
    row.Quality->setEnabled(editing);
  }
  Button_Save->setVisible(editing);
  Button_Cancel->setVisible(editing);
  // The owner is told about every state change, including cancel.
  if (fOnEditStateChanged)
    fOnEditStateChanged(this, aEditState);
}
