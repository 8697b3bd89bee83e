// The lesson score reference editor.
#include "screens/editors/frToneLibScoreRefEdit.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlStepper.h"
#include "controls/uCtrlSwitch.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "library/uScoreLibrary.h"
#include "notation/uInstStaff.h"
#include "score/uVoiceLists.h"
#include "screens/editors/uToneLibEditWidgets.h"
#include "screens/setup/uVMExSetup.h"
#include "sound/uMidiPlayer.h"
#include "theory/uTimeSignature.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uUserPreferences.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The one editor that CheckCreate builds and FreeInstance deletes; it stays null between a
// FreeInstance and the next CheckCreate.
tToneLibScoreRefEditFrame* gToneLibScoreRefEditFrame = nullptr;

// The height of the black title strip; the grey config area begins at this y inside Layout_TopBar,
// and grid positions given in top-bar coordinates subtract it.
constexpr int cTopBarHeight = 60;
// Grid columns: the voice name, then one column per role button (31, 31 and 48 px wide), then the
// comment; their sum is 591.
constexpr int cColumnWidths[5] = {140, 31, 31, 48, 341};

tCtrlSkinBtnIcon* MakeSymbolButton(QWidget* aParent, tVectorSymbolID aSymbol, tButtonPosInGroup aPos)
{
  auto* button = new tCtrlSkinBtnIcon(aParent);
  button->resize(40, 28);
  button->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_ToolButton);
  button->SetVectorSymbolID(aSymbol);
  button->SetVectorSymbolScale(1.2);
  button->SetButtonPosInGroup(aPos);
  return button;
}

// A 71x22 stepper in the trim colours, showing whole numbers.
tCtrlStepperCustom* MakeStepper(QWidget* aParent, int aX, int aY)
{
  auto* stepper = new tCtrlStepperCustom(aParent);
  stepper->setGeometry(aX, aY, 71, 22);
  stepper->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_ScoreRefEditor_TrimStepper);
  stepper->SetBackgroundColor(0xFFFFA500);
  stepper->SetFormatString(QStringLiteral("%d"));
  return stepper;
}

// The voice holds a sounding note.
bool HasNote(const tVoiceStaff* aVoice)
{
  // False for a null voice and for a voice made only of rests; true at the first item that is not
  // a rest.
  if (!aVoice)
    return false;
  for (int i = 0; i < aVoice->Count(); ++i)
    if (!aVoice->Items(i)->IsRest())
      return true;
  return false;
}

QString CommentStyle(tAlphaColor aColor)
{
  // The alpha byte is dropped and the colour is printed as six lower-case hex digits; for example,
  // 0xFFFFFFFF gives #ffffff.
  return QStringLiteral("color: #%1; background: transparent;").arg(aColor & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

}  // namespace

tToneLibScoreRefEditFrame* tToneLibScoreRefEditFrame::CheckCreate()
{
  if (!gToneLibScoreRefEditFrame)
    gToneLibScoreRefEditFrame = new tToneLibScoreRefEditFrame();
  return gToneLibScoreRefEditFrame;
}

tToneLibScoreRefEditFrame* tToneLibScoreRefEditFrame::Instance()
{
  return gToneLibScoreRefEditFrame;
}

void tToneLibScoreRefEditFrame::FreeInstance()
{
  delete gToneLibScoreRefEditFrame;
  gToneLibScoreRefEditFrame = nullptr;
}

// No parent: the frame is placed into a host window later.
tToneLibScoreRefEditFrame::tToneLibScoreRefEditFrame() : QWidget(nullptr)
{
  setObjectName(QStringLiteral("tToneLibScoreRefEditFrame"));
  resize(1162, 866);
  fVoiceList = std::make_unique<tVoiceListStaff>(true, 0);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Layout_TopBar = new QWidget(this);
  Layout_TopBar->setObjectName(QStringLiteral("Layout_TopBar"));
  // The bar starts at its designed height; PrepareToShow raises it when the voice rows need more
  // room.
  Layout_TopBar->setFixedHeight(cDesignedTopBarHeight);
  layout->addWidget(Layout_TopBar);

  // The title strip and the config area are not in a layout; LayoutConfig places both inside
  // Layout_TopBar.
  Rectangle_TopBar = new QFrame(Layout_TopBar);
  Rectangle_TopBar->setObjectName(QStringLiteral("Rectangle_TopBar"));
  Rectangle_TopBar->setStyleSheet(QStringLiteral("#Rectangle_TopBar { background: #000000; border: none; }"));
  Label_QuestionBasedOn = MakeToneEditLabel(Rectangle_TopBar, 14, QStringLiteral("#C0C0C0"));
  Label_QuestionBasedOn->setGeometry(12, 4, 600, 20);
  Label_ScoreTitle = MakeToneEditLabel(Rectangle_TopBar, 24, QStringLiteral("#FFFFFF"));
  Label_ScoreTitle->setGeometry(12, 22, 1000, 36);

  Rectangle_Config = new QFrame(Layout_TopBar);
  Rectangle_Config->setObjectName(QStringLiteral("Rectangle_Config"));
  Rectangle_Config->setStyleSheet(QStringLiteral("#Rectangle_Config { background: #444444; border: none; }"));
  Label_IncludedBars = MakeToneEditLabel(Rectangle_Config, 10, QStringLiteral("#FFFFFF"));
  Label_IncludedBars->setGeometry(12, 8, 220, 20);
  Stepper_StartBarNum = MakeStepper(Rectangle_Config, 12, 30);
  Stepper_EndBarNum = MakeStepper(Rectangle_Config, 104, 30);
  Label_SelectedBars = MakeToneEditLabel(Rectangle_Config, 13, QStringLiteral("#FFFFFF"));
  Label_SelectedBars->setGeometry(12, 58, 220, 22);
  Switch_TrimSelection = new tCtrlSwitch(Rectangle_Config);
  Switch_TrimSelection->setGeometry(12, 88, 50, 22);
  Label_TrimSelection = MakeToneEditLabel(Rectangle_Config, 10, QStringLiteral("#FFFFFF"));
  Label_TrimSelection->setGeometry(70, 88, 160, 22);
  Button_TrimSelectionEdit = MakeSymbolButton(Rectangle_Config, tVectorSymbolID::vsEditPen, tButtonPosInGroup::pigLeft);
  Button_TrimSelectionPreview =
      MakeSymbolButton(Rectangle_Config, tVectorSymbolID::vsPreview, tButtonPosInGroup::pigRight);
  Button_Rewind = MakeSymbolButton(Rectangle_Config, tVectorSymbolID::vsRewind, tButtonPosInGroup::pigLeft);
  Button_Play = MakeSymbolButton(Rectangle_Config, tVectorSymbolID::vsPlayTriangle, tButtonPosInGroup::pigRight);
  Label_IncludedVoices = MakeToneEditLabel(Rectangle_Config, 10, QStringLiteral("#FFFFFF"));
  Label_IncludedVoices->setGeometry(240, 8, 400, 20);
  Rectangle_ConfigVoices = new QFrame(Rectangle_Config);
  Rectangle_ConfigVoices->setObjectName(QStringLiteral("Rectangle_ConfigVoices"));
  Rectangle_ConfigVoices->setStyleSheet(
      QStringLiteral("#Rectangle_ConfigVoices { background: #000000; border: none; }"));
  Rectangle_ConfigVoices->setGeometry(240, 30, 581, 20);
  Label_Voice = MakeToneEditLabel(Rectangle_ConfigVoices, 9, QStringLiteral("#FFFFFF"));
  Label_Voice->setGeometry(6, 0, 130, 20);
  Label_Role = MakeToneEditLabel(Rectangle_ConfigVoices, 9, QStringLiteral("#FFFFFF"));
  // The Role heading starts at column 1, x 140, above the first role button.
  Label_Role->setGeometry(cColumnWidths[0], 0, 110, 20);
  Label_Comment = MakeToneEditLabel(Rectangle_ConfigVoices, 9, QStringLiteral("#FFFFFF"));
  // The Comment heading starts at 140 + 31 + 31 + 48 + 6 = 256 and is 341 - 6 = 335 wide, lined up
  // with the comment labels' 6 px inner margin.
  Label_Comment->setGeometry(cColumnWidths[0] + cColumnWidths[1] + cColumnWidths[2] + cColumnWidths[3] + 6, 0,
                             cColumnWidths[4] - 6, 20);

  Grid_Included = new QWidget(Rectangle_Config);
  Grid_Included->setObjectName(QStringLiteral("Grid_Included"));
  // An empty grid here; BuildVoiceRows refills it for each score.
  Grid_IncludedLayout = new QGridLayout(Grid_Included);
  Grid_IncludedLayout->setContentsMargins(0, 0, 0, 0);
  Grid_IncludedLayout->setSpacing(0);
  // Minimum widths keep each column under its heading even while a column has no widget.
  for (int c = 0; c < 5; ++c)
    Grid_IncludedLayout->setColumnMinimumWidth(c, cColumnWidths[c]);
  // cGridTop is measured in the top bar, so 60 is subtracted to place the grid inside
  // Rectangle_Config.
  Grid_Included->move(240, cGridTop - cTopBarHeight);

  Staff = new tInstStaff(this);
  layout->addWidget(Staff, 1);
  MngrStandalone = new tMngrStandalone(this);
  Staff->SetInstrumentManager(MngrStandalone);
  Staff->SetShowBarNumbers(true);
  // This editor always uses the fixed-2 notation mode, whatever the notes' lengths.
  Staff->SetTimeNotationMode(tStaffTimeNotationMode::tnPropFixed2);

  // One handler serves both steppers and tells them apart by sender.
  Stepper_StartBarNum->SetOnValueChanged([this](tSender aSender) { Stepper_PositionChanged(aSender); });
  Stepper_EndBarNum->SetOnValueChanged([this](tSender aSender) { Stepper_PositionChanged(aSender); });
  Switch_TrimSelection->SetOnSwitch([this](tSender) { Switch_TrimSelectionSwitch(); });
  Button_TrimSelectionEdit->OnClick = [this] { Button_TrimSelectionEditClick(); };
  Button_TrimSelectionPreview->OnClick = [this] { Button_TrimSelectionPreviewClick(); };
  Button_Play->OnClick = [this] { Button_PlayClick(); };
  Button_Rewind->OnClick = [this] { Button_RewindClick(); };
  // Resizes of the top bar, including the height set by PrepareToShow, lay the config area out
  // again through eventFilter.
  Layout_TopBar->installEventFilter(this);
  LayoutConfig();

  gProgStr.AddNotifyMeOnLoad(this, &tToneLibScoreRefEditFrame::LanguageChanged,
                             QStringLiteral("tToneLibScoreRefEditFrame.Create"));
  tGUINotify::AddNotifyEvent(tGUINotifyEvent(this, &tToneLibScoreRefEditFrame::GUINotify),
                             QStringLiteral("tToneLibScoreRefEditFrame.Create"));
  LanguageChanged(this);
}

tToneLibScoreRefEditFrame::~tToneLibScoreRefEditFrame()
{
  tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, &tToneLibScoreRefEditFrame::GUINotify));
  gProgStr.RemoveNotify(this, &tToneLibScoreRefEditFrame::LanguageChanged);
  if (gMidiPlayer && fPlayerNotificationSet)
    gMidiPlayer->SetOnPlayerNotification({});
  // The staff's sub-bar callback captured this frame, so it is cleared before the frame goes away.
  Staff->OnSubBarPositionChanged = nullptr;
  // Detached in the same order as in the viewer: the child staff and manager outlive the freed
  // fVoiceList until QWidget deletes them.
  Staff->SetInstrumentManager(nullptr);
  MngrStandalone->SetVoiceList(nullptr);
}

bool tToneLibScoreRefEditFrame::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  if (aWatched == Layout_TopBar && aEvent->type() == QEvent::Resize)
    LayoutConfig();
  return QWidget::eventFilter(aWatched, aEvent);
}

void tToneLibScoreRefEditFrame::LayoutConfig()
{
  // The config area fills all of the top bar below the title strip, so a taller bar gives it the
  // added height.
  const int width = Layout_TopBar->width();
  const int height = Layout_TopBar->height();
  Rectangle_TopBar->setGeometry(0, 0, width, cTopBarHeight);
  Rectangle_Config->setGeometry(0, cTopBarHeight, width, height - cTopBarHeight);
  // The trim buttons sit at the left and Play and Rewind at the right, all with their bottoms 12
  // px above the config area's bottom.
  const int bottom = Rectangle_Config->height() - 12;
  Button_TrimSelectionEdit->move(12, bottom - Button_TrimSelectionEdit->height());
  Button_TrimSelectionPreview->move(12 + Button_TrimSelectionEdit->width(), Button_TrimSelectionEdit->y());
  Button_Play->move(width - 16 - Button_Play->width(), bottom - Button_Play->height());
  Button_Rewind->move(Button_Play->x() - Button_Rewind->width(), Button_Play->y());
}

void tToneLibScoreRefEditFrame::LanguageChanged(tSender)
{
  Label_QuestionBasedOn->setText(gProgStr.Lines(2250));
  Label_IncludedBars->setText(gProgStr.Lines(2231));
  Label_TrimSelection->setText(gProgStr.Lines(2278));
  QString voices = gProgStr.Lines(2254);
  // A trailing colon is removed from the heading, if the text has one.
  if (voices.endsWith(u':'))
    voices.chop(1);
  Label_IncludedVoices->setText(voices);
  Label_Voice->setText(gProgStr.Lines(2256));
  Label_Role->setText(gProgStr.Lines(2260));
  Label_Comment->setText(gProgStr.Lines(2258));
  Button_TrimSelectionEdit->setToolTip(gProgStr.Lines(2280));
  Button_TrimSelectionPreview->setToolTip(gProgStr.Lines(2281));
  Button_Play->setToolTip(gProgStr.Lines(2283));
  Button_Rewind->setToolTip(gProgStr.Lines(2287));
}

void tToneLibScoreRefEditFrame::GUINotify(tSender, tGUINotifyEventType aEventType)
{
  // Only the staff's style follows the user here; other events, zoom among them, are ignored.
  if (aEventType != tGUINotifyEventType::gnyAfterUserLogin && aEventType != tGUINotifyEventType::gnyPreferencesChanged)
    return;
  tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
  const bool jazz = user && user->Preferences().GetOption(tUserSettingBoolean::usbStaffJazzStyle);
  Staff->SetTTFStyle(jazz ? tTTFStyle::ttJazz : tTTFStyle::ttClassical);
}

int32_t tToneLibScoreRefEditFrame::BarLength() const
{
  // 0 when there is no reference or it has no score.
  return fScoreRef && fScoreRef->Score() ? fScoreRef->Score()->BarLength() : 0;
}

// ---------------------------------------------------------------------------------------------
// Showing

void tToneLibScoreRefEditFrame::PrepareToShow(tScoreRefConfigSet aScoreRefConfig, tLessonScoreReference* aScoreRef,
                                              int aPlaybackTempo, QWidget* aOkButton)
{
  // Without a score the method warns and returns before touching any state, so the previous
  // showing's state stays.
  tLibScore* score = aScoreRef ? aScoreRef->Score() : nullptr;
  if (!score) {
    kvWarnInternal(QStringLiteral("tToneLibScoreRefEditFrame.PrepareToShow: aScoreRef.Score not assigned"));
    return;
  }
  // 1.
  fIsUpdating = true;
  // Kept for later handlers: the config limits the role buttons, the tempo is used by Play, and
  // the OK button is enabled by UpdateOkButton.
  fScoreRefConfig = aScoreRefConfig;
  fScoreRef = aScoreRef;
  fPlayBackTempo = aPlaybackTempo;
  fOkButton = aOkButton;
  Label_ScoreTitle->setText(score->Title());

  // 2. The voice rows.
  BuildVoiceRows();
  // The bar grows to the grid's bottom plus 14 px when the voice rows pass the designed height,
  // and never shrinks below it.
  Layout_TopBar->setFixedHeight(std::max(cDesignedTopBarHeight, cGridTop + cRowHeight * fVoiceCount + 14));
  // Laid out at once, so the buttons move to the new bottom before the first paint.
  LayoutConfig();

  // 3. and 4. The passage.
  const int barCount = std::max(score->BarCount(), 1);
  // The whole score runs from bar 0 at 0 to the last bar at its full length; a score of 12 bars
  // gives bar 11 at BarLength, and a bar count of 0 is treated as 1.
  fTrimSelectionPositionMin = tNotePosition::Create(0, 0);
  fTrimSelectionPositionMax = tNotePosition::Create(barCount - 1, score->BarLength());
  // The steppers count bars from 1, so they run from 1 to barCount.
  for (tCtrlStepperCustom* stepper : {Stepper_StartBarNum, Stepper_EndBarNum}) {
    stepper->SetValueMin(1);
    stepper->SetValueMax(barCount);
  }
  const tNotePosition start = aScoreRef->PositionStart();
  // A valid stored start means the reference already has a passage; otherwise the whole score is
  // taken.
  if (start.IsValid()) {
    fTrimSelectionPositionStart = start;
    fTrimSelectionPositionEnd = aScoreRef->PositionEnd();
  } else {
    fTrimSelectionPositionStart = fTrimSelectionPositionMin;
    fTrimSelectionPositionEnd = fTrimSelectionPositionMax;
  }
  // Zero-based bars are shown one-based: bar 0 shows as 1.
  Stepper_StartBarNum->SetValue(fTrimSelectionPositionStart.BarNum + 1);
  Stepper_EndBarNum->SetValue(fTrimSelectionPositionEnd.BarNum + 1);

  // 5. Play cursor and event list.
  Staff->SetPlayCursorEnabled(true);
  // Clicking the staff places the play cursor for now; UpdateTrimState turns this off while trim
  // points are being picked.
  Staff->SetPlayCursorEnabledClick(true);
  if (gMidiPlayer) {
    gMidiPlayer->SetPlayCursorEnabled(true);
    gMidiPlayer->SetUseEventList(true);
  }
  // The staff now draws fVoiceList, which UpdateTrimState fills through StorePositions and
  // UpdateVoicelist.
  MngrStandalone->SetVoiceList(fVoiceList.get());

  // 6. The trim switch in the switch's newer look.
  fIsUpdating = false;
  using enum tSkinState;
  // The switch's colours are set for each skin state: checked, unchecked, edge and disabled.
  tCtrlSwitch& trim = *Switch_TrimSelection;
  trim.SetDrawNewApproach(true);
  trim.SetColorChecked(bsNormal, 0xFFFFA500);
  trim.SetColorChecked(bsDown, 0xFFFF8C00);
  trim.SetColorChecked(bsHover, 0xFFFF8C00);
  trim.SetColorUnchecked(bsNormal, 0x00000000);
  trim.SetColorUnchecked(bsDown, 0xFFA9A9A9);
  trim.SetColorUnchecked(bsHover, 0xFF808080);
  trim.SetColorEdge(bsNormal, 0xFFFFFFFF);
  trim.SetColorEdge(bsHover, 0xFFFFFFFF);
  trim.SetColorEdge(bsDown, 0xFFD3D3D3);
  trim.SetColorChecked(bsDisabled, 0xFF444444);
  trim.SetColorUnchecked(bsDisabled, 0xFF444444);
  trim.SetColorEdge(bsDisabled, 0xFF444444);
  // Sub-bar trimming needs a time signature: without one the switch and its label are hidden and
  // the switch is left unchecked.
  const bool hasTime = score->TimeSignature() != tTimeSignatureIndex::tsNoTime;
  trim.setVisible(hasTime);
  Label_TrimSelection->setVisible(hasTime);
  trim.SetIsChecked(hasTime && aScoreRef->GetIsSubBarActive());

  // 7.
  fTrimSelectionEditMode = !trim.IsChecked();
  // Edit mode starts on when trimming is off and in preview when a stored trim is on;
  // UpdateTrimState then sets the buttons, the staff callback and the shown list.
  UpdateTrimState();
  UpdateSelectedBarsLabel();
}

void tToneLibScoreRefEditFrame::BuildVoiceRows()
{
  // Every item and its widget is deleted; row heights are zeroed because a QGridLayout's rowCount
  // never shrinks, so the rows of a previous score would otherwise keep their height.
  while (QLayoutItem* item = Grid_IncludedLayout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (int r = 0; r < Grid_IncludedLayout->rowCount(); ++r)
    Grid_IncludedLayout->setRowMinimumHeight(r, 0);
  tLibScore& score = *fScoreRef->Score();
  // One row per voice plus one for the chords, capped at cMaxVoiceRows; for example, 3 voices with
  // chords give 4 rows.
  fVoiceCount = std::min(score.VoiceCount() + (score.Chords() ? 1 : 0), cMaxVoiceRows);
  for (int i = 0; i < fVoiceCount; ++i) {
    Grid_IncludedLayout->setRowMinimumHeight(i, cRowHeight);
    QLabel* name = MakeToneEditLabel(Grid_Included, 10, QStringLiteral("#FFFFFF"));
    name->setText(score.VoiceIndexStr(i));
    name->setFixedSize(cColumnWidths[0], cRowHeight);
    // The name is indented to the Voice heading's x, so it lines up under it.
    name->setContentsMargins(Label_Voice->x(), 0, 0, 0);
    Grid_IncludedLayout->addWidget(name, i, 0);
    // One button for each role; each is placed in column role + 1.
    for (int role = cRoleEvaluated; role <= cRoleNotIncluded; ++role)
      CreateVoiceRoleTypeControl(i, role);
    QLabel* comment = MakeToneEditLabel(Grid_Included, 9, QStringLiteral("#FFFFFF"));
    comment->setFixedSize(cColumnWidths[4], cRowHeight);
    comment->setContentsMargins(6, 0, 0, 0);
    // GetVoiceCommentLabel checks this tag against the row it looks up.
    comment->setProperty("Tag", i);
    Grid_IncludedLayout->addWidget(comment, i, 4);
  }
  // The grid is 591 wide and at least one row high, even with no voices.
  Grid_Included->resize(cColumnWidths[0] + cColumnWidths[1] + cColumnWidths[2] + cColumnWidths[3] + cColumnWidths[4],
                        cRowHeight * std::max(fVoiceCount, 1));
  // The buttons are set only after every row exists, because UpdateRoleButtons finds them through
  // the grid.
  for (int i = 0; i < fVoiceCount; ++i)
    UpdateRoleButtons(i);
}

void tToneLibScoreRefEditFrame::CreateVoiceRoleTypeControl(int aVoiceIndex, int aRoleType)
{
  // With accompaniment, the evaluated button is the left end of a three-button group; without it,
  // the button stands alone, and UpdateRoleButtons hides the other two.
  const bool accompaniment = fScoreRef->CanHaveAccompaniment();
  tVectorSymbolID symbol = tVectorSymbolID::vsNone;
  double scale = 1;
  tButtonPosInGroup pos = tButtonPosInGroup::pigAlone;
  int hint = 0;
  switch (aRoleType) {
    case cRoleEvaluated:
      symbol = tVectorSymbolID::vsVrEvaluated;
      // Each symbol is scaled against a 34 px row: the evaluated symbol at 1.2 times the row
      // ratio, the accompanying symbol at 1 and the not-included symbol at 0.6.
      scale = cRowHeight * 1.2 / 34;
      pos = accompaniment ? tButtonPosInGroup::pigLeft : tButtonPosInGroup::pigAlone;
      hint = 2261;
      break;
    case cRoleAccompanying:
      symbol = tVectorSymbolID::vsVrAccompanying;
      scale = cRowHeight / 34.0;
      pos = tButtonPosInGroup::pigMiddleHoriz;
      hint = 2262;
      break;
    case cRoleNotIncluded:
      symbol = tVectorSymbolID::vsVrNotIncluded;
      scale = cRowHeight * 0.6 / 34;
      pos = tButtonPosInGroup::pigRight;
      hint = 2263;
      break;
    default:
      kvWarnInternal(QStringLiteral("tToneLibScoreRefEditFrame.CreateVoiceRoleTypeControl: case not implemented"));
      return;
  }
  auto* button = new tCtrlSkinBtnIcon(Grid_Included);
  // Each button fills its 31 px column and is one pixel shorter than the row; it is aligned to the
  // cell's bottom left.
  button->setFixedSize(31, cRowHeight - 1);
  button->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_ScoreRefEditor_VoiceRole);
  button->SetVectorSymbolID(symbol);
  button->SetVectorSymbolScale(scale);
  button->SetButtonPosInGroup(pos);
  // The tag carries the voice index, which VoiceRoleTypeChanged reads and GetVoiceRoleTypeControl
  // checks.
  button->SetTag(aVoiceIndex);
  button->setToolTip(gProgStr.Lines(hint));
  // The role is captured for each button, so one handler serves all three roles.
  button->OnClick = [this, button, aRoleType] { VoiceRoleTypeChanged(button, aRoleType); };
  Grid_IncludedLayout->addWidget(button, aVoiceIndex, aRoleType + 1, Qt::AlignLeft | Qt::AlignBottom);
}

tCtrlSkinBtnIcon* tToneLibScoreRefEditFrame::GetVoiceRoleTypeControl(int aVoiceIndex, int aRoleType) const
{
  // Looks the button up by grid cell; on each failed check the method warns and returns null, and
  // callers skip a null button.
  QLayoutItem* item = Grid_IncludedLayout->itemAtPosition(aVoiceIndex, aRoleType + 1);
  if (!item || !item->widget()) {
    kvWarnInternal(QStringLiteral("tToneLibScoreRefEditFrame.GetVoiceRoleTypeControl: not assigned"));
    return nullptr;
  }
  auto* button = dynamic_cast<tCtrlSkinBtnIcon*>(item->widget());
  if (!button) {
    kvWarnInternal(QStringLiteral("tToneLibScoreRefEditFrame.GetVoiceRoleTypeControl: wrong type"));
    return nullptr;
  }
  // A tag that does not match the row means the cell holds another row's button, which is refused.
  if (button->Tag() != aVoiceIndex) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tToneLibScoreRefEditFrame.GetVoiceRoleTypeControl: Tag:%d <> aVoiceIndex:%d"),
                 {button->Tag(), aVoiceIndex}));
    return nullptr;
  }
  return button;
}

QLabel* tToneLibScoreRefEditFrame::GetVoiceCommentLabel(int aVoiceIndex) const
{
  QLayoutItem* item = Grid_IncludedLayout->itemAtPosition(aVoiceIndex, 4);
  if (!item || !item->widget()) {
    kvWarnInternal(QStringLiteral("tToneLibScoreRefEditFrame.GetVoiceCommentLabel: not assigned"));
    return nullptr;
  }
  auto* label = qobject_cast<QLabel*>(item->widget());
  if (!label) {
    kvWarnInternal(QStringLiteral("tToneLibScoreRefEditFrame.GetVoiceCommentLabel: wrong type"));
    return nullptr;
  }
  if (label->property("Tag").toInt() != aVoiceIndex) {
    kvWarnInternal(OSFormat(QStringLiteral("tToneLibScoreRefEditFrame.GetVoiceCommentLabel: Tag:%d <> aVoiceIndex:%d"),
                            {label->property("Tag").toInt(), aVoiceIndex}));
    return nullptr;
  }
  return label;
}

void tToneLibScoreRefEditFrame::UpdateRoleButtons(int aVoiceIndex)
{
  tLessonScoreReference& ref = *fScoreRef;
  const bool accompaniment = ref.CanHaveAccompaniment();
  // The enabled states follow these values: the evaluated button only for a voice that can be
  // evaluated; for such a voice, the accompanying button also needs the accompanying config and
  // more than one voice that can be evaluated, and the not-included button needs more than one
  // such voice.
  const bool canEvaluate = ref.VoiceCanBeEvaluated(aVoiceIndex);
  const bool single = ref.GetVoicesCanBeEvaluatedCount() <= 1;
  const bool evaluated = ref.GetVoiceIsEvaluated(aVoiceIndex);
  const bool accompanying = ref.GetVoiceIsAccompanying(aVoiceIndex);
  if (tCtrlSkinBtnIcon* button = GetVoiceRoleTypeControl(aVoiceIndex, cRoleEvaluated)) {
    button->setEnabled(canEvaluate);
    button->SetChecked(evaluated);
  }
  if (tCtrlSkinBtnIcon* button = GetVoiceRoleTypeControl(aVoiceIndex, cRoleAccompanying)) {
    // Both of the other roles are hidden when the reference cannot have accompaniment, which
    // leaves the evaluated button alone.
    button->setVisible(accompaniment);
    button->setEnabled(!(canEvaluate && (!fScoreRefConfig.Contains(tScoreRefConfig::tsrcAccompanying) || single)));
    button->SetChecked(accompanying);
  }
  if (tCtrlSkinBtnIcon* button = GetVoiceRoleTypeControl(aVoiceIndex, cRoleNotIncluded)) {
    button->setVisible(accompaniment);
    button->setEnabled(!(canEvaluate && single));
    // Not included is shown as the case of a voice that is neither evaluated nor accompanying.
    button->SetChecked(!evaluated && !accompanying);
  }
}

// ---------------------------------------------------------------------------------------------
// Bars and trimming

void tToneLibScoreRefEditFrame::Stepper_PositionChanged(tSender aSender)
{
  // Ignored while PrepareToShow sets the stepper values.
  if (fIsUpdating || !fScoreRef)
    return;
  const int32_t barLength = BarLength();
  const int startBar = Stepper_StartBarNum->Value() - 1;
  const int endBar = Stepper_EndBarNum->Value() - 1;
  // A single bar takes that bar whole; otherwise the stepper that moved sets its own end of the
  // passage and drags the other along when they cross: with the start at 5 and the end at 3, the
  // end stepper becomes 5.
  if (startBar == endBar) {
    fTrimSelectionPositionStart = tNotePosition::Create(startBar, 0);
    fTrimSelectionPositionEnd = tNotePosition::Create(endBar, barLength);
  } else if (aSender == Stepper_StartBarNum) {
    if (endBar < startBar) {
      Stepper_EndBarNum->SetValue(startBar + 1);
      fTrimSelectionPositionEnd = tNotePosition::Create(startBar, barLength);
    }
    fTrimSelectionPositionStart = tNotePosition::Create(startBar, 0);
  } else {
    if (endBar < startBar) {
      Stepper_StartBarNum->SetValue(endBar + 1);
      fTrimSelectionPositionStart = tNotePosition::Create(endBar, 0);
    }
    fTrimSelectionPositionEnd = tNotePosition::Create(endBar, barLength);
  }
  UpdateSelectedBarsLabel();
  // The positions are stored without a rebuild here; UpdateTrimState stores them again and
  // rebuilds the shown list.
  StorePositions(false);
  UpdateTrimState();
}

void tToneLibScoreRefEditFrame::UpdateSelectedBarsLabel()
{
  // Bars are counted inclusively: a start of 3 and an end of 7 give 5 bars out of the score's
  // total.
  const int bars = Stepper_EndBarNum->Value() - Stepper_StartBarNum->Value() + 1;
  const int total = fScoreRef && fScoreRef->Score() ? fScoreRef->Score()->BarCount() : 0;
  Label_SelectedBars->setText(OSFormat(gProgStr.Lines(2277), {bars, total}));
}

void tToneLibScoreRefEditFrame::Switch_TrimSelectionSwitch()
{
  if (fIsUpdating)
    return;
  UpdateTrimState();
}

void tToneLibScoreRefEditFrame::Button_TrimSelectionEditClick()
{
  SetTrimSelectionEditMode(true);
  UpdateTrimState();
}

void tToneLibScoreRefEditFrame::Button_TrimSelectionPreviewClick()
{
  SetTrimSelectionEditMode(false);
  UpdateTrimState();
}

void tToneLibScoreRefEditFrame::SetTrimSelectionEditMode(bool aEditMode)
{
  fTrimSelectionEditMode = aEditMode;
  // The trim buttons show only while the switch is on and visible; editing is disabled for a
  // single bar, where the start and end lie in one shown bar.
  const bool on = Switch_TrimSelection->IsChecked() && !Switch_TrimSelection->isHidden();
  Button_TrimSelectionEdit->setVisible(on);
  Button_TrimSelectionEdit->setEnabled(Stepper_StartBarNum->Value() != Stepper_EndBarNum->Value());
  Button_TrimSelectionEdit->SetChecked(aEditMode);
  Button_TrimSelectionPreview->setVisible(on);
  Button_TrimSelectionPreview->setEnabled(true);
  Button_TrimSelectionPreview->SetChecked(!aEditMode);
}

bool tToneLibScoreRefEditFrame::TrimEditingActive() const
{
  // All four conditions must hold; a hidden switch or a one-bar passage turns trim editing off
  // even in edit mode.
  return Switch_TrimSelection->IsChecked() && !Switch_TrimSelection->isHidden() && fTrimSelectionEditMode &&
         Button_TrimSelectionEdit->isEnabled();
}

void tToneLibScoreRefEditFrame::UpdateTrimState()
{
  SetTrimSelectionEditMode(fTrimSelectionEditMode);
  // The staff reports sub-bar clicks only while trim editing is active; otherwise the callback is
  // removed.
  if (TrimEditingActive())
    Staff->OnSubBarPositionChanged = [this](QObject* aSender, const tNotePosition& aPosition) {
      SubBarPositionChanged(aSender, aPosition);
    };
  else
    Staff->OnSubBarPositionChanged = nullptr;
  // The staff places the play cursor on a click only while no trim is picked there.
  Staff->SetPlayCursorEnabledClick(!TrimEditingActive());
  // Stores the positions and rebuilds the shown list, whose look depends on the trim state.
  StorePositions(true);
}

void tToneLibScoreRefEditFrame::SubBarPositionChanged(QObject*, const tNotePosition& aPosition)
{
  if (!TrimEditingActive())
    return;
  // The staff shows only the passage, so shown bar 0 is the start bar: for a passage of bars 4 to
  // 6, lastShown is 2, a click in shown bar 0 moves the start, one in shown bar 2 moves the end,
  // and clicks in bar 1 are ignored.
  const int lastShown = fTrimSelectionPositionEnd.BarNum - fTrimSelectionPositionStart.BarNum;
  if (aPosition.BarNum == 0)
    fTrimSelectionPositionStart.PositionInBar = aPosition.PositionInBar;
  else if (aPosition.BarNum == lastShown)
    fTrimSelectionPositionEnd.PositionInBar = aPosition.PositionInBar;
  StorePositions(true);
}

void tToneLibScoreRefEditFrame::StorePositions(bool aUpdate)
{
  if (!fScoreRef)
    return;
  tNotePosition start = fTrimSelectionPositionStart;
  tNotePosition end = fTrimSelectionPositionEnd;
  // With trimming off or hidden, whole bars are stored; the fields keep their sub-bar values, so
  // turning the switch on again brings them back.
  if (!Switch_TrimSelection->IsChecked() || Switch_TrimSelection->isHidden()) {
    start.PositionInBar = 0;
    end.PositionInBar = BarLength();
  }
  fScoreRef->SetPositionStart(start);
  fScoreRef->SetPositionEnd(end);
  if (aUpdate)
    UpdateVoicelist(true);
}

void tToneLibScoreRefEditFrame::UpdateVoicelist(bool aReset)
{
  if (!fScoreRef)
    return;
  // The list is drawn grayed while trim points are being picked and as a preview otherwise.
  const tAssignMode mode = TrimEditingActive() ? tAssignMode::amGrayed : tAssignMode::amPreview;
  fVoiceList->SetAssignMode(mode);
  fVoiceList->SetHasSubBarPositions(Switch_TrimSelection->IsChecked() && !Switch_TrimSelection->isHidden());
  fScoreRef->ApplyToVoicelist(*fVoiceList);
  // Copying the score's structure takes its assign mode along: the shown list keeps its own.
  fVoiceList->SetAssignMode(mode);
  // The comments are written first, because UpdateOkButton may then overwrite a comment's text or
  // colour with a warning.
  UpdateVoiceComments();
  UpdateOkButton();
  // A full reset follows a change of passage; a role change passes false, which keeps the play
  // cursor's selected note.
  if (aReset)
    Staff->ResetPlayCursor();
  else
    Staff->ResetPlayCursorSelectedNote();
  Staff->SetRecalculate(tCalcNeeded::cnAll, true, "tToneLibScoreRefEditFrame.UpdateVoicelist");
}

// ---------------------------------------------------------------------------------------------
// Voice roles, comments and OK

void tToneLibScoreRefEditFrame::VoiceRoleTypeChanged(QObject* aSender, int aRoleType)
{
  if (fIsUpdating || !fScoreRef)
    return;
  auto* sender = dynamic_cast<tCtrlSkinBtnIcon*>(aSender);
  if (!sender) {
    kvWarnInternal(QStringLiteral("tToneLibScoreRefEditFrame.VoiceRoleTypeChanged: wrong type"));
    return;
  }
  const int voice = sender->Tag();
  tLessonScoreReference& ref = *fScoreRef;
  // When only one voice may be evaluated, every other evaluated voice is switched to accompanying
  // if allowed, or to not included, both on its buttons and in the reference.
  if (aRoleType == cRoleEvaluated && !ref.CanHaveMultiVoiceEvaluation()) {
    for (int j = 0; j < fVoiceCount; ++j) {
      if (j == voice)
        continue;
      tCtrlSkinBtnIcon* evaluated = GetVoiceRoleTypeControl(j, cRoleEvaluated);
      if (!evaluated || !evaluated->Checked())
        continue;
      evaluated->SetChecked(false);
      tCtrlSkinBtnIcon* accompanying = GetVoiceRoleTypeControl(j, cRoleAccompanying);
      tCtrlSkinBtnIcon* notIncluded = GetVoiceRoleTypeControl(j, cRoleNotIncluded);
      const bool accompany = ref.CanHaveAccompaniment();
      if (accompanying)
        accompanying->SetChecked(accompany);
      if (notIncluded)
        notIncluded->SetChecked(!accompany);
      ref.SetVoiceIsEvaluated(j, false);
      ref.SetVoiceIsAccompanying(j, accompany);
    }
  }
  // Exactly one role button of the clicked voice stays checked, and the reference takes the same
  // role.
  for (int role = cRoleEvaluated; role <= cRoleNotIncluded; ++role)
    if (tCtrlSkinBtnIcon* button = GetVoiceRoleTypeControl(voice, role))
      button->SetChecked(role == aRoleType);
  ref.SetVoiceIsEvaluated(voice, aRoleType == cRoleEvaluated);
  ref.SetVoiceIsAccompanying(voice, aRoleType == cRoleAccompanying);
  UpdateVoicelist(false);
}

void tToneLibScoreRefEditFrame::UpdateVoiceComments()
{
  tLibScore& score = *fScoreRef->Score();
  for (int i = 0; i < fVoiceCount; ++i) {
    QLabel* comment = GetVoiceCommentLabel(i);
    if (!comment)
      continue;
    // Each comment is reset to white here; UpdateOkButton may colour it again afterwards.
    comment->setStyleSheet(CommentStyle(0xFFFFFFFF));
    const bool hasPitch = score.VoiceIndexHasPitch(i);
    // A voice without pitch, in a reference that requires pitch evaluation, gets only that
    // message.
    if (fScoreRef->RequirePitchEvaluation() && !hasPitch) {
      comment->setText(gProgStr.Lines(2269));
      continue;
    }
    // The comment reads the voice as shown in the trimmed list; an index past that list's real
    // voices counts as having no notes.
    const tVoiceStaff* shown = i < fVoiceList->CountRealVoices(true) ? fVoiceList->RealVoices(i) : nullptr;
    if (!HasNote(shown)) {
      comment->setText(gProgStr.Lines(2267));
      continue;
    }
    QString text;
    // At most one marker is chosen, in this order: converted, then polyphonic as shown, then
    // polyphonic in the score; the pitch text is appended when the voice has no pitch.
    if (shown->GetIsPolyphonicConverted())
      text = QStringLiteral("xConvertedMonophonic ");
    else if (shown->GetIsPolyphonic())
      text = QStringLiteral("xPolyphonic ");
    else if (score.VoiceIndexIsPolyphonic(i))
      text = QStringLiteral("xPolyphonicOrig ");
    if (!hasPitch)
      text += gProgStr.Lines(2269);
    comment->setText(text);
  }
}

void tToneLibScoreRefEditFrame::UpdateOkButton()
{
  tLessonScoreReference& ref = *fScoreRef;
  bool valid = false;
  // OK stays disabled unless at least one voice is evaluated and each evaluated voice shows notes
  // in the passage and can be evaluated.
  if (ref.GetVoicesEvaluatedCount() > 0) {
    valid = true;
    for (int i = 0; i < fVoiceCount; ++i) {
      if (!ref.GetVoiceIsEvaluated(i))
        continue;
      const tVoiceStaff* shown = i < fVoiceList->CountRealVoices(true) ? fVoiceList->RealVoices(i) : nullptr;
      if (!shown || !HasNote(shown) || !ref.VoiceCanBeEvaluated(i))
        valid = false;
      if (QLabel* comment = GetVoiceCommentLabel(i))
        comment->setStyleSheet(CommentStyle(valid ? 0xFFFFFFFF : cStylingWarningColor));
    }
  } else {
    // With no evaluated voice, the warning goes to the comment of the first voice that can be
    // evaluated, or of row 0 when no voice can be.
    int first = 0;
    for (int i = 0; i < fVoiceCount; ++i)
      if (ref.VoiceCanBeEvaluated(i)) {
        first = i;
        break;
      }
    if (fVoiceCount > 0)
      if (QLabel* comment = GetVoiceCommentLabel(first)) {
        comment->setText(gProgStr.Lines(2265));
        comment->setStyleSheet(CommentStyle(cStylingWarningColor));
      }
  }
  // Without an OK button only the comments change.
  if (fOkButton)
    fOkButton->setEnabled(valid);
}

// ---------------------------------------------------------------------------------------------
// Window's OK and end of the showing

void tToneLibScoreRefEditFrame::OnOkClick()
{
  if (!fScoreRef)
    return;
  // On OK the list is rebuilt in convert mode at whole-bar positions, and the mode is set again
  // after the apply, as in UpdateVoicelist.
  fVoiceList->SetAssignMode(tAssignMode::amConvert);
  fVoiceList->SetHasSubBarPositions(false);
  fScoreRef->ApplyToVoicelist(*fVoiceList);
  fVoiceList->SetAssignMode(tAssignMode::amConvert);
}

void tToneLibScoreRefEditFrame::EndOfShow()
{
  // The frame is hidden first, then any playback is stopped and the cursor and event-list settings
  // are undone.
  hide();
  if (IsPlaying())
    Button_PlayClick();
  Staff->SetPlayCursorEnabled(false);
  if (gMidiPlayer) {
    gMidiPlayer->SetPlayCursorEnabled(false);
    gMidiPlayer->ResetPlayCursor();
    gMidiPlayer->SetUseEventList(false);
  }
}

// ---------------------------------------------------------------------------------------------
// Playing

bool tToneLibScoreRefEditFrame::IsPlaying() const
{
  return Button_Play->VectorSymbolID() != tVectorSymbolID::vsPlayTriangle;
}

void tToneLibScoreRefEditFrame::Button_PlayClick()
{
  if (!IsPlaying()) {
    fBarPlaying = -1;
    if (gMidiPlayer) {
      gMidiPlayer->SetOnPlayerNotification(
          [this](int32_t aTimeStamp, int32_t aBarNum, int32_t aBeatsInBar, int32_t aCurrentBeat) {
            PlayerNotification(aTimeStamp, aBarNum, aBeatsInBar, aCurrentBeat);
          });
      fPlayerNotificationSet = true;
    }
    // Plays the reference at the tempo passed to PrepareToShow.
    tVMExSetupMain::PlayScoreReference(fScoreRef, fPlayBackTempo);
    Button_Play->SetVectorSymbolID(tVectorSymbolID::vsPause);
    Button_Rewind->SetVectorSymbolID(tVectorSymbolID::vsStopSquare);
  } else {
    // Stopping goes entirely through StopPlayback, which resets both icons and the bar highlight.
    StopPlayback();
  }
}

void tToneLibScoreRefEditFrame::Button_RewindClick()
{
  // While stopped, Rewind only moves the cursor back; while playing it stops playback and resets
  // the cursor.
  if (!IsPlaying()) {
    Staff->RewindPlayCursor();
    return;
  }
  StopPlayback();
  Staff->ResetPlayCursor();
}

void tToneLibScoreRefEditFrame::StopPlayback()
{
  if (gMidiPlayer)
    gMidiPlayer->ClearAll(true, true);
  EndOfPlayback();
}

void tToneLibScoreRefEditFrame::EndOfPlayback()
{
  Button_Play->SetVectorSymbolID(tVectorSymbolID::vsPlayTriangle);
  Button_Rewind->SetVectorSymbolID(tVectorSymbolID::vsRewind);
  fBarPlaying = -1;
  MngrStandalone->SetBarPlaying(-1);
}

void tToneLibScoreRefEditFrame::PlayerNotification(int32_t, int32_t aBarNum, int32_t, int32_t aCurrentBeat)
{
  // For any other beat, the manager is updated only when the bar number changes.
  if (aCurrentBeat == -2) {
    EndOfPlayback();
    return;
  }
  if (aBarNum != fBarPlaying) {
    fBarPlaying = aBarNum;
    MngrStandalone->SetBarPlaying(aBarNum);
  }
}
