// The exercise setup screen's frame: components, texts, showing and placement, the bars, the
// presets glue, the key and root controls, the detail list's play button and the question list's
// Clone, Delete and Move.
#include "screens/setup/frExSetupMain.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlBtnPiano.h"
#include "controls/uCtrlCircleOfFifths.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uHelpHints.h"
#include "exercises/uExcList.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/frInfoLayer.h"
#include "kernel/iMainWindowServices.h"
#include "kernel/uKorKernel.h"
#include "library/uLessonScoreRefs.h"
#include "screens/setup/frExSetupPresets.h"
#include "theory/uKey.h"
#include "theory/uNote_Diatonic.h"
#include "users/uEnumString.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QListWidgetItem>

#include <algorithm>

namespace {

// Marks a control whose indicator colours are kept.
constexpr const char* cReadableIndicatorProperty = "kvReadableIndicator";

// Calls a function on its parent control after every polish of its style.
class tRepolishWatch : public QObject
{
public:
  // The watch is a child of the control, so it is destroyed with it. fApply is a plain function
  // pointer, so only a lambda without captures fits.
  tRepolishWatch(QWidget* aControl, void (*aApply)(QWidget*)) : QObject(aControl), fApply(aApply) {}

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override
  {
    // Polish and StyleChange are the points where a style sheet may reset the palette. The event
    // is always passed on, so the watch never swallows it.
    if (aEvent->type() == QEvent::Polish || aEvent->type() == QEvent::StyleChange)
      if (auto* widget = qobject_cast<QWidget*>(aWatched))
        fApply(widget);
    return QObject::eventFilter(aWatched, aEvent);
  }

private:
  void (*fApply)(QWidget*);
};

using enum tExSetupSettingID;

// A QPointer becomes null by itself when the frame is deleted. CreateShow then makes a new frame.
QPointer<tExSetupMainFrame>& Singleton()
{
  static QPointer<tExSetupMainFrame> gFrame;
  return gFrame;
}

void Fill(QWidget* aWidget, tAlphaColor aColor)
{
  // Without autoFillBackground the Window colour set below would not be painted.
  aWidget->setAutoFillBackground(true);
  QPalette palette = aWidget->palette();
  palette.setColor(QPalette::Window, ToQColor(aColor));
  aWidget->setPalette(palette);
}

QLabel* WhiteLabel(QWidget* aParent, double aSize)
{
  auto* label = new QLabel(aParent);
  label->setFont(KitFont(aSize, false, label));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(palette);
  return label;
}

// All three text roles are set so that the captions of labels, buttons and check boxes show white.
// The indicator colours are then made readable as well.
void WhiteText(QWidget* aControl, double aSize)
{
  aControl->setFont(KitFont(aSize, false, aControl));
  QPalette palette = aControl->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  palette.setColor(QPalette::ButtonText, Qt::white);
  palette.setColor(QPalette::Text, Qt::white);
  aControl->setPalette(palette);
  tExSetupMainFrame::ReadableIndicator(aControl);
}

// Every icon button of the screen shares the exercise-setup skin host; callers only place the
// button.
tCtrlSkinBtnIcon* IconButton(QWidget* aParent, tVectorSymbolID aSymbol, int aWidth, int aHeight)
{
  auto* button = new tCtrlSkinBtnIcon(aParent);
  button->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_ExSetupMain);
  button->SetVectorSymbolID(aSymbol);
  button->resize(aWidth, aHeight);
  return button;
}

// The key signature of the major key whose tonic lies i semitones above C.
constexpr int cKeyOfSemitone[12] = {0, -5, 2, -3, 4, -1, -6, 1, -4, 3, -2, 5};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

tExSetupMainFrame::tExSetupMainFrame(QWidget* aOwner) : QWidget(aOwner)
{
  // The frame stays hidden. ShowIt moves Rectangle_Main into the host, and that is what becomes
  // visible.
  hide();
  resize(cDesignWidth, cDesignHeight);
  // CreateComponents must run before any line below touches a control.
  CreateComponents();
  CheckBox_RandomOrder->resize(120, CheckBox_RandomOrder->height());

  // With this flag set, ParentPositionChanged sizes the screen to its content rather than to the
  // whole parent.
  fMinimizeHeight = true;
  fVMExSetupMain = std::make_unique<tVMExSetupMain>();
  // All three controllers share the same master and detail lists. ActiveFrameCtrl picks the one
  // matching the view model's active setup type.
  fExSetupFrames[tExerciseSetupType::xstChord] = std::make_unique<tExSetupFrameCtrlBase>(
      &fVMExSetupMain->VMExSetupChord(), ListBox_MasterList, ListBox_DetailList);
  fExSetupFrames[tExerciseSetupType::xstRhythm] = std::make_unique<tExSetupFrameCtrlBase>(
      &fVMExSetupMain->VMExSetupRhythm(), ListBox_MasterList, ListBox_DetailList);
  fExSetupFrames[tExerciseSetupType::xstMelody] = std::make_unique<tExSetupFrameCtrlBase>(
      &fVMExSetupMain->VMExSetupMelody(), ListBox_MasterList, ListBox_DetailList);
  // Five column widths. LanguageChanged sets the titles of columns 1 to 4; column 0 gets none.
  fLibraryColumns = std::make_unique<tListBoxColumns>(std::vector<int>{6, 240, 70, 90, 90}, 36, 1, false);
  fLibraryColumns->SetRowSeperatorColor(0xFFDDDDDD);
  fLibraryColumns->SetLastColumnFloats(true);

  // Only the chord controller is given the Select-all check box.
  fExSetupFrames[tExerciseSetupType::xstChord]->SetCheckboxSelectAll(CheckBox_SelectAll);

  Layout_ActionButtons->hide();
  Layout_KeySettings->hide();
  CtrlBtnPiano->hide();
  fLayoutKeySettingsTag = 269;

  // Each key-cycle button carries its enum ordinal as a Tag. SkinButton_KeyChoiceCWClick stores
  // the clicked button's Tag as the key-cycle setting.
  SkinButton_KeyChoiceCW->SetTag(Ord(tKeySignCycleFileV6::ksCyclicCW));
  SkinButton_KeyChoiceCCW->SetTag(Ord(tKeySignCycleFileV6::ksCyclicCCW));
  SkinButton_KeyChoiceRandom->SetTag(Ord(tKeySignCycleFileV6::ksRandom));

  // The tab order runs from the detail toolbar to the detail settings, then the bottom bar, then
  // the top bar.
  setTabOrder(Rectangle_DetailToolbar, Rectangle_DetailSettings);
  setTabOrder(Rectangle_DetailSettings, Rectangle_Bottombar);
  setTabOrder(Rectangle_Bottombar, Rectangle_Topbar);
  Label_SelectedPreset->hide();

  // LanguageChanged fills every translated text. The destructor removes this registration first.
  gProgStr.AddNotifyMeOnLoad(this, &tExSetupMainFrame::LanguageChanged, QStringLiteral("tExSetupMainFrame.Create"));
  tHelpTopics::Add(SkinButton_Presets, 5275, 0.0, 0.0, 0);

  // CreateCourseIcon must come first, because UpdateCourseIcon and AlignTitleBar use
  // fImageCourseIcon.
  CreateCourseIcon();
  UpdateCourseIcon();
}

tExSetupMainFrame::~tExSetupMainFrame()
{
  // Unregistering first means no language change reaches a frame that is partly torn down.
  gProgStr.RemoveNotify(this, &tExSetupMainFrame::LanguageChanged);
  // The presets panel first: its list lies in the detail area and must not outlive its filters.
  delete fExSetupPresetsFrame;
  fExSetupPresetsFrame = nullptr;
  // This runs only while Rectangle_Main still exists. When the host destroyed it, MainDestroyed
  // has already run, and the rows and controls inside it are gone.
  if (!fMainGuard.isNull()) {
    // Disconnecting stops the final delete of Rectangle_Main from calling MainDestroyed, and so
    // deleteLater, on a frame already being destroyed.
    QObject::disconnect(fMainDestroyed);
    Rectangle_Main->removeEventFilter(this);
    Rectangle_DetailSettings->removeEventFilter(this);
    Rectangle_Topbar->removeEventFilter(this);
    Rectangle_Bottombar->removeEventFilter(this);
    // These callbacks capture this. Clearing them keeps Clear below from calling back into the
    // frame.
    ListBox_DetailList->OnChange = nullptr;
    ListBox_DetailList->OnMouseMove = nullptr;
    ListBox_DetailList->OnMouseLeave = nullptr;
    ListBox_MasterList->OnChange = nullptr;
    // The shared controls come home before the rows that hold them go.
    if (!fKeySettingsGuard.isNull())
      Layout_KeySettings->setParent(this);
    if (!fPianoGuard.isNull())
      CtrlBtnPiano->setParent(this);
    // The rows are cleared only after the borrowed key settings and piano are back under the
    // frame.
    ListBox_DetailList->Clear();
    ListBox_MasterList->Clear();
  }
  // Both are raw pointers to rows; they are dropped before the rows' owners go.
  fSelectedItem = nullptr;
  fHoverItem = nullptr;
  // The controllers point into the view model (the constructor passed them its parts), so they are
  // reset before fVMExSetupMain.
  for (auto& ctrl : fExSetupFrames)
    ctrl.reset();
  fLibraryColumns.reset();
  fVMExSetupMain.reset();
  // Rectangle_Main may live in a host; it goes with the frame.
  delete fMainGuard.data();
}

void tExSetupMainFrame::MainDestroyed()
{
  // The host freed the visible screen with itself: the frame cannot be shown again, so the next
  // CreateShow makes a new one.
  if (Singleton().data() == this)
    Singleton() = nullptr;
  // These rows died with Rectangle_Main, so the pointers to them are cleared.
  fSelectedItem = nullptr;
  fHoverItem = nullptr;
  // deleteLater rather than delete, because this runs inside the destroyed signal of a child
  // widget.
  deleteLater();
}

void tExSetupMainFrame::CreateComponents()
{
  Rectangle_Main = new QWidget(this);
  Rectangle_Main->setObjectName(QStringLiteral("Rectangle_Main"));
  // The design size only holds until the first resize. Bars and lists are laid out in eventFilter
  // on every resize of Rectangle_Main.
  Rectangle_Main->resize(cDesignWidth, cDesignHeight);
  Fill(Rectangle_Main, 0xFF1E293A);

  // Top bar
  Rectangle_Topbar = new QWidget(Rectangle_Main);
  Fill(Rectangle_Topbar, 0x5A000000);
  SkinButton_Back = IconButton(Rectangle_Topbar, tVectorSymbolID::vsCircleArrowBack, 66, 52);
  Label_LessonTitle = WhiteLabel(Rectangle_Topbar, 22);
  Label_SelectedPreset = WhiteLabel(Rectangle_Topbar, 12);
  Label_SelectedPreset->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  Label_SelectedPreset->setCursor(Qt::PointingHandCursor);
  SkinButton_Help = IconButton(Rectangle_Topbar, tVectorSymbolID::vsCircleQuestionMark, 66, 52);
  SkinButton_Presets = IconButton(Rectangle_Topbar, tVectorSymbolID::vsStar, 66, 52);

  // Bottom bar
  Rectangle_Bottombar = new QWidget(Rectangle_Main);
  Fill(Rectangle_Bottombar, 0x5A000000);
  Button_Begin = new QPushButton(Rectangle_Bottombar);
  Button_Begin->setStyleSheet(TDataModule_Styling::StyleSheet(QStringLiteral("ButtonOrangeStyle")));
  Button_Begin->setFont(KitFont(15, false, Button_Begin));
  Button_Begin->resize(160, 33);
  // The width of 518 matches the centring in LayoutBottombar.
  SkinButton_LessonInfo = IconButton(Rectangle_Bottombar, tVectorSymbolID::vsBracketUp, 518, 33);
  SkinButton_LessonInfo->SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaTextTrailing);
  // The chevron keeps the lesson introduction's distance from the caption, also when the main
  // window sets the caption without a trailing blank.
  SkinButton_LessonInfo->SetVectorSymbolOffsetX(15);

  // Master list
  ListBox_MasterList = new TListBox(Rectangle_Main);
  // The chosen group in a deep blue: its white name and light summary read on it.
  ListBox_MasterList->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"
                                                   " QListWidget::item:selected { background: #1E4C80; }"));

  // Detail area
  Rectangle_DetailSettings = new QWidget(Rectangle_Main);
  Rectangle_DetailSettings->setObjectName(QStringLiteral("Rectangle_DetailSettings"));
  Rectangle_DetailSettings->setAttribute(Qt::WA_StyledBackground, true);
  Rectangle_DetailSettings->setStyleSheet(
      QStringLiteral("#Rectangle_DetailSettings { border-left: 1px solid #3A4A60; background: transparent; }"));
  Rectangle_DetailToolbar = new QWidget(Rectangle_DetailSettings);
  Fill(Rectangle_DetailToolbar, 0x1E000000);
  Label_DetailTitle = WhiteLabel(Rectangle_DetailToolbar, 18);
  Label_DetailTitle->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  CheckBox_SelectAll = new QCheckBox(Rectangle_DetailToolbar);
  WhiteText(CheckBox_SelectAll, 13);
  CheckBox_SelectAll->move(12, 40);
  CheckBox_RandomOrder = new QCheckBox(Rectangle_DetailToolbar);
  WhiteText(CheckBox_RandomOrder, 13);
  CheckBox_RandomOrder->move(12, 40);
  Button_ToneLibrary = new QPushButton(Rectangle_DetailToolbar);
  Button_ToneLibrary->setStyleSheet(TDataModule_Styling::StyleSheet(QStringLiteral("ButtonBlueStyle")));
  Button_ToneLibrary->setFont(KitFont(12, false, Button_ToneLibrary));
  Button_ToneLibrary->setGeometry(376, 36, 125, 22);
  // The buttons are 36 wide and stand 35 apart from x 288, so neighbours overlap by one pixel.
  // Their group position picks the rounded ends. LayoutDetailToolbar keeps the same 35 step.
  auto questionButton = [this](tVectorSymbolID aSymbol, int aX, tButtonPosInGroup aPos) {
    tCtrlSkinBtnIcon* button = IconButton(Rectangle_DetailToolbar, aSymbol, 36, 28);
    button->move(aX, 34);
    button->SetButtonPosInGroup(aPos);
    return button;
  };
  Button_QuestionAdd = questionButton(tVectorSymbolID::vsPlus, 288, tButtonPosInGroup::pigLeft);
  Button_QuestionEdit = questionButton(tVectorSymbolID::vsEditPen, 323, tButtonPosInGroup::pigMiddleHoriz);
  Button_QuestionClone = questionButton(tVectorSymbolID::vsClone, 358, tButtonPosInGroup::pigMiddleHoriz);
  Button_QuestionDelete = questionButton(tVectorSymbolID::vsBin, 393, tButtonPosInGroup::pigMiddleHoriz);
  Button_QuestionMoveUp = questionButton(tVectorSymbolID::vsArrowUp, 428, tButtonPosInGroup::pigMiddleHoriz);
  // The Tags -1 and 1 are the offsets Button_QuestionMoveClick receives; they are read at click
  // time.
  Button_QuestionMoveUp->SetTag(-1);
  Button_QuestionMoveDown = questionButton(tVectorSymbolID::vsArrowDown, 463, tButtonPosInGroup::pigRight);
  Button_QuestionMoveDown->SetTag(1);
  Rectangle_DetailToolbar->resize(505, 65);

  ListBox_DetailList = new TListBox(Rectangle_DetailSettings);
  ListBox_DetailList->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"));
  // Placing the play panel in the list's viewport makes it scroll and clip with the rows.
  // ListBox_DetailListChange moves it onto the selected row.
  Layout_ActionButtons = new QWidget(ListBox_DetailList->viewport());
  Layout_ActionButtons->resize(30, 20);
  Button_Play = IconButton(Layout_ActionButtons, tVectorSymbolID::vsPlayTriangle, 20, 18);
  Button_Play->move(5, 1);

  // Key settings (moved into a detail row while the transposition group shows them)
  Layout_KeySettings = new QWidget(this);
  Layout_KeySettings->resize(497, 269);
  CircleOfFifths = new tCtrlCircleOfFifths(Layout_KeySettings);
  // The circle's padding of 5 above and below lies inside its 220.
  CircleOfFifths->setGeometry(0, 0, 251, 220);
  CircleOfFifths->setContentsMargins(0, 5, 0, 5);
  Label_KeyChordRootPos = WhiteLabel(Layout_KeySettings, 14);
  Label_KeyChordRootPos->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label_KeyChordRootPos->setGeometry(-4, 224, 257, 44);
  ComboBox_KeyChordRootPos = new tCtrlComboBox(Layout_KeySettings);
  ComboBox_KeyChordRootPos->setGeometry(262, 236, 153, 20);
  ComboBox_KeyChordRootPos->SetIsFramed(false);
  Label_KeyCycle = WhiteLabel(Layout_KeySettings, 14);
  Label_KeyCycle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label_KeyCycle->setGeometry(330, 5, 135, 22);
  SkinButton_KeyChoiceCW = IconButton(Layout_KeySettings, tVectorSymbolID::vsArrowCW, 65, 52);
  SkinButton_KeyChoiceCW->SetButtonPosInGroup(tButtonPosInGroup::pigTop);
  SkinButton_KeyChoiceCW->move(400, 30);
  SkinButton_KeyChoiceCW->SetChecked(true);
  SkinButton_KeyChoiceCCW = IconButton(Layout_KeySettings, tVectorSymbolID::vsArrowCCW, 65, 52);
  SkinButton_KeyChoiceCCW->SetButtonPosInGroup(tButtonPosInGroup::pigMiddleVert);
  SkinButton_KeyChoiceCCW->move(400, 82);
  SkinButton_KeyChoiceRandom = IconButton(Layout_KeySettings, tVectorSymbolID::vsRandom, 65, 52);
  SkinButton_KeyChoiceRandom->SetButtonPosInGroup(tButtonPosInGroup::pigBottom);
  SkinButton_KeyChoiceRandom->move(400, 134);

  CtrlBtnPiano = new tCtrlBtnPiano(this);
  CtrlBtnPiano->resize(430, 86);
  CtrlBtnPiano->setContentsMargins(50, 5, 50, 10);
  CtrlBtnPiano->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_ExSetupMain);

  // Handlers
  Button_Begin->setAutoDefault(false);
  // Begin and the lesson-info button both lead to Button_BeginClick.
  QObject::connect(Button_Begin, &QPushButton::clicked, this, [this] { Button_BeginClick(); });
  SkinButton_LessonInfo->OnClick = [this] { Button_BeginClick(); };
  SkinButton_Back->OnClick = [this] { Button_BackClick(); };
  SkinButton_Help->OnClick = [this] { SkinButton_HelpClick(); };
  SkinButton_Presets->OnClick = [this] { SkinButton_PresetsClick(); };
  QObject::connect(Button_ToneLibrary, &QPushButton::clicked, this, [this] { Button_ToneLibraryClick(); });
  QObject::connect(CheckBox_RandomOrder, &QCheckBox::toggled, this, [this] { CheckBox_RandomOrderChange(); });
  CircleOfFifths->SetOnChanged([this](tSender aSender) { CircleOfFifthsChanged(aSender); });
  CtrlBtnPiano->OnChanged = [this](tSender aSender) { CtrlBtnPianoChanged(aSender); };
  // The three key-cycle buttons share one handler, which gets the clicked button so its Tag can be
  // read.
  for (tCtrlSkinBtnIcon* button : {SkinButton_KeyChoiceCW, SkinButton_KeyChoiceCCW, SkinButton_KeyChoiceRandom})
    button->OnClick = [this, button] { SkinButton_KeyChoiceCWClick(button); };
  ComboBox_KeyChordRootPos->OnChanged = [this](tSender) { ComboBox_KeyChordRootPosChanged(); };
  ListBox_DetailList->OnChange = [this](tSender) { ListBox_DetailListChange(); };
  ListBox_DetailList->OnMouseMove = [this](tSender, Qt::KeyboardModifiers, double aX, double aY) {
    ListBox_DetailListMouseMove(aX, aY);
  };
  // ItemOfCell maps the clicked cell to its row. A row that is not a score reference becomes
  // nullptr through the dynamic_cast, which clears the selection.
  QObject::connect(ListBox_DetailList, &QListWidget::itemClicked, this, [this](QListWidgetItem* aItem) {
    ListBox_DetailListItemClick(ListBox_DetailList->ItemOfCell(aItem));
  });
  Button_Play->OnClick = [this] { Button_ItemPlayClick(); };
  Button_QuestionAdd->OnClick = [this] { Button_QuestionAddClick(); };
  Button_QuestionEdit->OnClick = [this] { Button_QuestionEditClick(); };
  Button_QuestionClone->OnClick = [this] { Button_QuestionCloneClick(); };
  Button_QuestionDelete->OnClick = [this] { Button_QuestionDeleteClick(); };
  Button_QuestionMoveUp->OnClick = [this] { Button_QuestionMoveClick(Button_QuestionMoveUp->Tag()); };
  Button_QuestionMoveDown->OnClick = [this] { Button_QuestionMoveClick(Button_QuestionMoveDown->Tag()); };
  // The filter turns a click on the preset label into the Presets button's action.
  Label_SelectedPreset->installEventFilter(this);

  // These guards go null when a host destroys the widgets. The destructor uses them to decide what
  // it may still touch.
  fMainGuard = Rectangle_Main;
  fKeySettingsGuard = Layout_KeySettings;
  fPianoGuard = CtrlBtnPiano;
  // The connection is kept so the destructor can cut it before deleting Rectangle_Main itself.
  fMainDestroyed = QObject::connect(Rectangle_Main, &QObject::destroyed, this, [this] { MainDestroyed(); });
  Rectangle_Main->installEventFilter(this);
  Rectangle_DetailSettings->installEventFilter(this);
  Layout_KeySettings->installEventFilter(this);
  Rectangle_Topbar->installEventFilter(this);
  Rectangle_Bottombar->installEventFilter(this);
}

bool tExSetupMainFrame::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  if (aEvent->type() == QEvent::Resize) {
    if (aWatched == Rectangle_Main) {
      const int w = Rectangle_Main->width();
      const int h = Rectangle_Main->height();
      // A hidden bar gives its 52 pixels to the lists. For example, with h = 600 and both bars
      // shown, the lists start at 52 with height 496. With both bars hidden (the course editor)
      // they start at 0 with height 600.
      const int top = Rectangle_Topbar->isVisible() ? 52 : 0;
      const int bottom = Rectangle_Bottombar->isVisible() ? 52 : 0;
      Rectangle_Topbar->setGeometry(0, 0, w, 52);
      Rectangle_Bottombar->setGeometry(0, h - 52, w, 52);
      // The master list keeps a fixed width of 409; the detail area takes the rest of the width.
      ListBox_MasterList->setGeometry(0, top, 409, h - top - bottom);
      Rectangle_DetailSettings->setGeometry(409, top, w - 409, h - top - bottom);
    } else if (aWatched == Rectangle_DetailSettings) {
      LayoutDetailToolbar();
    } else if (aWatched == Layout_KeySettings) {
      Layout_KeySettingsResize();
    } else if (aWatched == Rectangle_Topbar) {
      LayoutTopbar();
    } else if (aWatched == Rectangle_Bottombar) {
      LayoutBottombar();
    }
  } else if (aEvent->type() == QEvent::MouseButtonDblClick && dynamic_cast<tListBoxItemScoreLibRef*>(aWatched)) {
    SetSelectedItem(static_cast<tListBoxItemScoreLibRef*>(aWatched));
    Button_QuestionEditClick();
    return true;
  } else if (aEvent->type() == QEvent::MouseButtonRelease && aWatched == Label_SelectedPreset) {
    SkinButton_PresetsClick();
    return true;
  } else if ((aEvent->type() == QEvent::Show || aEvent->type() == QEvent::Hide) &&
             (aWatched == Rectangle_Topbar || aWatched == Rectangle_Bottombar)) {
    QResizeEvent resize(Rectangle_Main->size(), Rectangle_Main->size());
    eventFilter(Rectangle_Main, &resize);
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

void tExSetupMainFrame::LayoutTopbar()
{
  const int w = Rectangle_Topbar->width();
  // Presets sits 4 pixels left of Help. For example, with w = 900 Help starts at 834 and Presets
  // at 764.
  SkinButton_Back->setGeometry(0, 0, 66, 52);
  SkinButton_Help->setGeometry(w - 66, 0, 66, 52);
  SkinButton_Presets->setGeometry(w - 66 - 66 - 4, 0, 66, 52);
  // The preset label first spans the whole bar at its bottom 17 pixels. AlignTitleBar narrows it
  // to its text when it is shown.
  Label_SelectedPreset->setGeometry(0, 52 - 17, w, 17);
  AlignTitleBar();
}

void tExSetupMainFrame::LayoutBottombar()
{
  const int w = Rectangle_Bottombar->width();
  // For example, with w = 900 Begin lands at x 728 and the lesson-info button at x 191, both at y
  // 9.
  Button_Begin->setGeometry(w - 160 - 12, (52 - 33) / 2, 160, 33);
  SkinButton_LessonInfo->setGeometry((w - 518) / 2, (52 - 33) / 2, 518, 33);
}

void tExSetupMainFrame::LayoutDetailToolbar()
{
  // Anchored right: the tone-library button 4 and the question buttons 6 from the right edge at
  // the design width of 505.
  const int w = Rectangle_DetailSettings->width();
  // For example, with w = 605 the shift is 100, so the tone-library button moves to 476 and the
  // question buttons start at 388.
  const int shift = w - 505;
  Rectangle_DetailToolbar->setGeometry(0, 0, w, Rectangle_DetailToolbar->height());
  Label_DetailTitle->setGeometry(0, 0, w, 38);
  Button_ToneLibrary->move(376 + shift, 36);
  int x = 288;
  for (QWidget* button :
       {static_cast<QWidget*>(Button_QuestionAdd), static_cast<QWidget*>(Button_QuestionEdit),
        static_cast<QWidget*>(Button_QuestionClone), static_cast<QWidget*>(Button_QuestionDelete),
        static_cast<QWidget*>(Button_QuestionMoveUp), static_cast<QWidget*>(Button_QuestionMoveDown)}) {
    button->move(x + shift, 34);
    x += 35;
  }
  const int toolbarHeight = Rectangle_DetailToolbar->height();
  // The list sits 5 pixels below the toolbar, and its height never goes below 0 in a small area.
  ListBox_DetailList->setGeometry(0, toolbarHeight + 5, w,
                                  std::max(0, Rectangle_DetailSettings->height() - toolbarHeight - 5));
  // The two-column list of interval singing keeps two cells a line.
  if (ListBox_DetailList->viewMode() == QListView::IconMode) {
    // Half the viewport less 8, at least 1. For example, a viewport 500 wide gives cells 242 wide.
    // doItemsLayout applies the new width at once.
    ListBox_DetailList->SetItemWidth(std::max(1, ListBox_DetailList->viewport()->width() / 2 - 8));
    ListBox_DetailList->doItemsLayout();
  }
}

// Static so that WhiteText, outside the class, can call it.
void tExSetupMainFrame::ReadableIndicator(QWidget* aControl)
{
  // The indicator's box is filled with Base and outlined with a shade of Window; its mark is
  // drawn in Text. A style sheet above the control replaces its palette whenever it polishes the
  // control (first when a box made on the hidden screen is shown): the colours are set again
  // after every polish.
  const auto apply = [](QWidget* aWidget) {
    QPalette palette = aWidget->palette();
    palette.setColor(QPalette::Base, QColor(0x2A, 0x36, 0x48));
    palette.setColor(QPalette::Window, QColor(0xE4, 0xEA, 0xF2));
    palette.setColor(QPalette::Text, Qt::white);
    aWidget->setPalette(palette);
  };
  apply(aControl);
  // The property stops a second watch from being added on repeated calls, while the palette is
  // still applied on each call.
  if (aControl->property(cReadableIndicatorProperty).toBool())
    return;
  aControl->setProperty(cReadableIndicatorProperty, true);
  aControl->installEventFilter(new tRepolishWatch(aControl, apply));
}

void tExSetupMainFrame::CreateCourseIcon()
{
  // The icon lets mouse events through to the bar and stays hidden until UpdateCourseIcon finds a
  // picture.
  fImageCourseIcon = new QLabel(Rectangle_Topbar);
  fImageCourseIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
  fImageCourseIcon->setScaledContents(true);
  fImageCourseIcon->hide();
  fImageCourseIcon->setGeometry(0, 0, 32, 32);
  Label_LessonTitle->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  Label_LessonTitle->setGeometry(0, 0, Label_LessonTitle->width(), 52);
  Label_SelectedPreset->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void tExSetupMainFrame::UpdateCourseIcon()
{
  // The customised-exercise icon from the program's pictures; without them (or without a
  // picture) the icon stays hidden.
  QImage icon;
  // Without gAssetContainer the image stays null, so the icon is cleared and hidden.
  if (gAssetContainer)
    fVMExSetupMain->AssignCourseImageToBitmap(&icon);
  fImageCourseIcon->setPixmap(icon.isNull() ? QPixmap() : QPixmap::fromImage(icon));
  fImageCourseIcon->setVisible(!icon.isNull());
  AlignTitleBar();
}

void tExSetupMainFrame::AlignTitleBar()
{
  // Early calls from resize events, made before CreateCourseIcon, do nothing.
  if (fImageCourseIcon == nullptr)
    return;
  const QFontMetrics metrics(Label_LessonTitle->font());
  const int textWidth = metrics.horizontalAdvance(Label_LessonTitle->text());
  const int textHeight = metrics.height();
  // An empty title measures 0 wide, and the previous positions are kept.
  if (textWidth <= 0 || textHeight <= 0)
    return;
  const int barWidth = Rectangle_Topbar->width();
  // The icon is square, as high as one line of the title font.
  fImageCourseIcon->resize(textHeight, textHeight);
  int titleHeight = 52;
  // isVisibleTo checks against the bar, so this also works while the whole screen is hidden. The
  // title gives up the preset label's height but overlaps it by 4: 52 - 17 + 4 = 39.
  if (Label_SelectedPreset->isVisibleTo(Rectangle_Topbar)) {
    titleHeight = 52 - Label_SelectedPreset->height() + 4;
    const int presetWidth = QFontMetrics(Label_SelectedPreset->font()).horizontalAdvance(Label_SelectedPreset->text());
    // The preset label is centred and made 2 pixels wider than its text.
    Label_SelectedPreset->setGeometry((barWidth - presetWidth) / 2, Label_SelectedPreset->y(), presetWidth + 2,
                                      Label_SelectedPreset->height());
  }
  // For example, with a bar 900 wide, a text 300 wide and a margin of 14, the text starts at 300.
  // The label gets x 286 and width 318, and the icon ends 8 pixels before the text.
  const int titleX = (barWidth - textWidth) / 2;
  // The label is as wide as its text plus its left margin, so that the margin never cuts the text.
  const int margin = Label_LessonTitle->contentsMargins().left();
  Label_LessonTitle->setGeometry(titleX - margin, 0, textWidth + margin + 4, titleHeight);
  fImageCourseIcon->move(titleX - fImageCourseIcon->width() - 8, (titleHeight - fImageCourseIcon->height()) / 2);
}

// ---------------------------------------------------------------------------------------------
// Texts

void tExSetupMainFrame::LanguageChanged(tSender)
{
  // Key signatures -6 to 5, the same twelve the circle and cKeyOfSemitone use.
  for (int key = -6; key <= 5; ++key) {
    CircleOfFifths->SetKeySignatureTextMajor(key, gTonesNaming().GetKeyNameForDisplay(key, tScaleMode::roMajor, true));
    CircleOfFifths->SetKeySignatureTextMinor(key, gTonesNaming().GetKeyNameForDisplay(key, tScaleMode::roMinor, true));
  }
  Label_KeyCycle->setText(gProgStr.Lines(1756));
  SkinButton_KeyChoiceCW->setToolTip(tEnumString::KeySignatureCycle(tKeySignCycleFileV6::ksCyclicCW));
  SkinButton_KeyChoiceCCW->setToolTip(tEnumString::KeySignatureCycle(tKeySignCycleFileV6::ksCyclicCCW));
  SkinButton_KeyChoiceRandom->setToolTip(tEnumString::KeySignatureCycle(tKeySignCycleFileV6::ksRandom));
  // The keys' names are only shown: with the signs ("la♭", "sol♯").
  const auto shownName = [](int aSemitone, int aAccidental) {
    return TextWithToneNamesShown([&] { return gTonesNaming().GetAbsoluteToneName(aSemitone, aAccidental); });
  };
  // A diatonic semitone gets one name for both piano slots. Any other semitone gets its name with
  // accidental +1 in the false slot and -1 in the true slot.
  for (int semitone = 0; semitone < 12; ++semitone) {
    if (tDiatonic::IsDiatonicMidiTone(semitone)) {
      const QString name = shownName(semitone, 0);
      CtrlBtnPiano->SetAbsoluteTonename(semitone, false, name);
      CtrlBtnPiano->SetAbsoluteTonename(semitone, true, name);
    } else {
      CtrlBtnPiano->SetAbsoluteTonename(semitone, false, shownName(semitone, 1));
      CtrlBtnPiano->SetAbsoluteTonename(semitone, true, shownName(semitone, -1));
    }
  }
  CtrlBtnPiano->UpdateButtonText();
  Label_KeyChordRootPos->setText(gProgStr.Lines(1757) + gProgStr.GetColon(0));
  // The combo box is refilled on each language change. Each item's ID is the option ordinal that
  // ComboBox_KeyChordRootPosChanged reads back.
  ComboBox_KeyChordRootPos->Clear();
  for (tChordRootOptions option :
       {tChordRootOptions::crAllTones, tChordRootOptions::crScaleTones, tChordRootOptions::crStep145,
        tChordRootOptions::crDiatonicInterval, tChordRootOptions::crRootOfKey})
    ComboBox_KeyChordRootPos->AddItem(tEnumString::ChordRootOption(option), Ord(option));
  CheckBox_SelectAll->setText(gProgStr.Lines(1979));
  // The box resizes to fit the caption in the new language.
  CheckBox_SelectAll->adjustSize();
  Button_ToneLibrary->setText(gProgStr.Lines(504) + QStringLiteral("..."));
  CheckBox_RandomOrder->setText(gProgStr.Lines(1954));
  fLibraryColumns->SetColumnTitle(1, gProgStr.Lines(1959));
  fLibraryColumns->SetColumnTitle(2, gProgStr.Lines(1960));
  fLibraryColumns->SetColumnTitle(3, gProgStr.Lines(1963));
  fLibraryColumns->SetColumnTitle(4, gProgStr.Lines(1962));
  Button_QuestionAdd->setToolTip(gProgStr.Lines(90));
}

// ---------------------------------------------------------------------------------------------
// Showing and placement

tExSetupMainFrame* tExSetupMainFrame::Instance()
{
  // nullptr before the first CreateShow and after the frame has been deleted.
  return Singleton().data();
}

void tExSetupMainFrame::CreateShow(QWidget* aParent, tExSetupShowMode aShowMode, tCustomExSetupPresets* aExSetupPresets,
                                   tExSetupBase* aExSetup, tNotifyEvent aSavePresetsEvent)
{
  // One frame is reused across showings, so aParent becomes its owner only at creation. Each
  // showing moves Rectangle_Main to its own aParent in ShowIt.
  if (Singleton().isNull())
    Singleton() = new tExSetupMainFrame(aParent);
  tExSetupMainFrame* frame = Singleton().data();
  frame->SetOnSavePresets(std::move(aSavePresetsEvent));
  frame->ShowIt(aParent, aShowMode, aExSetup, aExSetupPresets);
}

tExSetupFrameCtrlBase* tExSetupMainFrame::FrameCtrl(tExerciseSetupType aType) const
{
  // Callers of this and of ActiveFrameCtrl check for nullptr.
  return fExSetupFrames[aType].get();
}

tExSetupFrameCtrlBase* tExSetupMainFrame::ActiveFrameCtrl() const
{
  return FrameCtrl(fVMExSetupMain->ActiveExSetupType());
}

bool tExSetupMainFrame::ShowIt(QWidget* aParent, tExSetupShowMode aShowMode, tExSetupBase* aExSetup,
                               tCustomExSetupPresets* aExSetupPresets)
{
  using enum tExSetupShowMode;
  // The course editor must bring its own setup; every other mode must pass none and gets the setup
  // from the presets.
  kvAssert((aExSetup == nullptr) == (aShowMode != exmCourseEditor),
           QStringLiteral("tExSetupMainFrame.ShowIt: Wrong mode"));
  if (KorKernel && KorKernel->InCourseMode())
    kvWarnInternal(QStringLiteral("tExSetupMainFrame.ShowIt: InCourseMode is set"));

  // Handlers from an earlier showing are cleared so that a showing without presets never feeds the
  // old presets.
  fAddScoreEvent = nullptr;
  for (auto& ctrl : fExSetupFrames)
    if (ctrl)
      ctrl->fOnExSetupChangedNotify = nullptr;
  if (fExSetupPresetsFrame && fExSetupPresetsFrame->IsVisible())
    fExSetupPresetsFrame->DoHide(false);
  fExSetupPresets = aExSetupPresets;

  tExSetupBase* setup = aExSetup;
  if (aShowMode != exmCourseEditor && aExSetupPresets && KorKernel && KorKernel->Exercises()) {
    const tExerciseID exercise = KorKernel->Exercises()->GetSelectedExID();
    // The presets take the setup from their active exercise's selected preset: that exercise is
    // set first, or a showing for another exercise than the last one would copy a preset of the
    // other kind.
    aExSetupPresets->SetActiveExerciseID(exercise);
    setup = aExSetupPresets->GetSelectedExSetup(exercise);
    for (auto& ctrl : fExSetupFrames)
      if (ctrl)
        ctrl->fOnExSetupChangedNotify = [aExSetupPresets](tSender aSender, tExSetupBase* aSetup) {
          aExSetupPresets->DoSelectedExSetupChanged(aSender, aSetup);
        };
    aExSetupPresets->SetActiveExerciseID(exercise);
    tExSetupPreset* selected = aExSetupPresets->GetSelected(exercise);
    UpdatePresetLabel(this, selected);
    // The presets may outlive the frame (it goes with the window that holds it): a call after
    // that finds no frame and does nothing.
    const QPointer<tExSetupMainFrame> self(this);
    aExSetupPresets->SetOnSelectedModifiedChanged([self](tSender aSender, tExSetupPreset* aPreset) {
      if (self)
        self->UpdatePresetLabel(aSender, aPreset);
    });
    aExSetupPresets->SetOnPresetsModified(
        [self](tSender aSender, bool aSaveImmediately, tExSetupPreset* aPreset, const QString& aCaller) {
          if (self)
            self->PresetsModifiedHandler(aSender, aSaveImmediately, aPreset, aCaller);
        });
    // The preset is captured as a raw pointer. PresetSelected replaces the handler when the user
    // picks another preset.
    if (selected)
      fAddScoreEvent = [selected](tLibScore* aSource, tLibScore*& aDest) { selected->AddCopyOfScore(aSource, aDest); };
  }

  // Without a setup, or when the view model refuses (course mode), nothing is shown and no list
  // is built: a kind view model may hold no setup, or one of an earlier showing.
  if (setup == nullptr || !fVMExSetupMain->PrepareToShow(setup, aShowMode)) {
    Rectangle_Main->hide();
    return false;
  }

  // The play panel stays hidden until a row with a playable example is selected.
  Layout_ActionButtons->hide();
  if (tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl())
    ctrl->PrepareToShow(false);

  // The course editor shows neither bar. The resulting Show and Hide events make eventFilter lay
  // out the lists again.
  Rectangle_Topbar->setVisible(aShowMode != exmCourseEditor);
  if (aShowMode != exmCourseEditor) {
    Label_LessonTitle->setText(fVMExSetupMain->GetTitleStr());
    SkinButton_Back->setVisible(aShowMode == exmCustomNew);
    // AlignTitleBar widens the label by this left margin, 0 or 14, so the text itself stays
    // centred.
    Label_LessonTitle->setContentsMargins(aShowMode == exmCustomNew ? 0 : 14, 0, 0, 0);
    AlignTitleBar();
  }
  Rectangle_Bottombar->setVisible(aShowMode != exmCourseEditor);
  if (aShowMode != exmCourseEditor) {
    SkinButton_LessonInfo->SetText(gProgStr.Lines(300) + QStringLiteral(" "));
    SkinButton_LessonInfo->SetVectorSymbolVisible(false);
  }
  Button_Begin->setVisible(aShowMode == exmCustomNew);
  Button_Begin->setText(gProgStr.Lines(5256));

  // Rectangle_Main leaves the frame for the host, so the frame itself stays hidden while the
  // screen shows.
  Rectangle_Main->setParent(aParent);
  Rectangle_Main->show();
  Rectangle_Main->raise();
  return true;
}

void tExSetupMainFrame::ParentPositionChanged(const QRectF& aParentBounds)
{
  const double pw = aParentBounds.width();
  const double ph = aParentBounds.height();
  // The screen keeps its width and is centred horizontally, with the fraction cut off.
  const int x = int(std::trunc((pw - Rectangle_Main->width()) / 2));
  double y;
  double height;
  if (fMinimizeHeight) {
    y = 0;
    double available = ph - 10;
    // Above 700 pixels only 85 percent of the extra height counts. For example, ph = 1010 gives
    // available 1000, and then 700 + 300 * 0.85 = 955.
    if (available > 700)
      available = (available - 700) * 0.85 + 700;
    // Each master row counts 66 pixels. Hidden detail rows are skipped in the detail sum.
    double needed = ListBox_MasterList->Count() * 66.0;
    // The group shown may need more than the master rows (a long list of definitions): it gets
    // the room the window gives rather than scrolling in a panel cut short.
    double detail = Rectangle_DetailToolbar->height();
    for (int i = 0; i < ListBox_DetailList->Count(); ++i)
      if (const TListBoxItem* row = ListBox_DetailList->ListItems(i); row && !(row->Item() && row->Item()->isHidden()))
        detail += row->Height();
    needed = std::max(needed, detail);
    // isHidden rather than isVisible, so bars switched on while the screen is still hidden are
    // counted.
    if (!Rectangle_Topbar->isHidden())
      needed += 52;
    if (!Rectangle_Bottombar->isHidden())
      needed += 52;
    // For example, 8 master rows need 528 + 104 for both bars = 632, which is below 955, so the
    // screen is 632 high.
    height = available > needed ? needed : available;
  } else {
    y = 1;
    height = ph - 5;
  }
  Rectangle_Main->setGeometry(x, int(y), Rectangle_Main->width(), RoundInt(height));
  AlignTitleBar();
}

void tExSetupMainFrame::SavePresetsIfModified()
{
  // The save runs once per modification, and the flag is cleared only after the callback.
  if (fOnSavePresets && fPresetsModified) {
    fOnSavePresets(this);
    fPresetsModified = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Presets

void tExSetupMainFrame::UpdatePresetLabel(tSender, tExSetupPreset* aPreset)
{
  if (aPreset == nullptr) {
    Label_SelectedPreset->hide();
    AlignTitleBar();
    return;
  }
  Label_SelectedPreset->setText(OSFormat(gProgStr.Lines(2420), {aPreset->TitleCheckModified()}));
  // The label stays hidden only for an unmodified factory default while fPresetsPanelOpened is
  // unset. SkinButton_PresetsClick sets that flag.
  Label_SelectedPreset->setVisible(!(aPreset->IsFactoryDefault() && !aPreset->IsModified() && !fPresetsPanelOpened));
  AlignTitleBar();
}

void tExSetupMainFrame::PresetsModifiedHandler(tSender, bool aSaveImmediately, tExSetupPreset*, const QString&)
{
  // Unless aSaveImmediately is set, the save waits for a Begin that changes the setup.
  fPresetsModified = true;
  if (aSaveImmediately)
    SavePresetsIfModified();
}

void tExSetupMainFrame::SkinButton_PresetsClick()
{
  tVMExSetupBase* vm = fVMExSetupMain->ActiveVMExSetup();
  // The panel is made on first use as a child of the frame, and the destructor deletes it first.
  if (fExSetupPresetsFrame == nullptr) {
    fExSetupPresetsFrame = new tExSetupPresetsFrame(this);
    fExSetupPresetsFrame->OnPresetSelected = [this](tSender aSender, tExSetupPreset* aPreset) {
      PresetSelected(aSender, aPreset);
    };
  }
  fPresetsPanelOpened = true;
  if (fExSetupPresets && vm)
    UpdatePresetLabel(this, fExSetupPresets->GetSelected(vm->ExerciseID()));
  // The button toggles the panel. Opening it needs the kernel's exercise list for the selected
  // exercise.
  if (fExSetupPresetsFrame->IsVisible()) {
    fExSetupPresetsFrame->DoHide(true);
  } else if (KorKernel && KorKernel->Exercises()) {
    fExSetupPresetsFrame->PrepareToShow(Rectangle_DetailSettings, fExSetupPresets,
                                        KorKernel->Exercises()->GetSelectedExID());
  }
}

void tExSetupMainFrame::PresetSelected(tSender, tExSetupPreset* aPreset)
{
  tVMExSetupBase* vm = fVMExSetupMain->ActiveVMExSetup();
  if (vm == nullptr || aPreset == nullptr)
    return;
  // The active view model is prepared again with the preset's active setup in the same show mode.
  // The controller then rebuilds its lists from it.
  vm->PrepareToShow(aPreset->ExSetupGetActive(), vm->ShowMode());
  if (tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl())
    ctrl->PrepareToShow(true);
  // Scores added from now on are copied into the newly chosen preset.
  fAddScoreEvent = [aPreset](tLibScore* aSource, tLibScore*& aDest) { aPreset->AddCopyOfScore(aSource, aDest); };
  UpdatePresetLabel(this, aPreset);
}

// ---------------------------------------------------------------------------------------------
// Begin, Back, Help

void tExSetupMainFrame::Button_BeginClick()
{
  bool setupChanged = false;
  // BeginClicked reports through setupChanged whether the setup was altered, whatever it returns.
  const tExSetupCanClose result = fVMExSetupMain->BeginClicked(setupChanged);
  switch (result) {
    case tExSetupCanClose::excOkToClose:
      if (iMainWindowServices* services =
              MainWindowServicesOrWarn(QStringLiteral("tExSetupMainFrame.Button_BeginClick")))
        services->ShowDropDownView(false, true);
      break;
    case tExSetupCanClose::excResetExSetup:
      if (tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl())
        ctrl->ResetExSetup();
      if (iMainWindowServices* services =
              MainWindowServicesOrWarn(QStringLiteral("tExSetupMainFrame.Button_BeginClick")))
        services->ShowDropDownView(false, true);
      break;
    // With no scores the question list is selected and a hint is shown, and the screen stays open.
    case tExSetupCanClose::excNoScores:
      if (tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl())
        ctrl->SelectMasterItemByID(ecsLibraryQuestionList, true);
      OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr.Lines(1993), QString());
      break;
    default:
      kvAssert(false,
               QStringLiteral(
                   "tExSetupMainFrame.Button_BeginClick: Unsupported return value of VMExSetupMain.BeginClicked"));
      break;
  }
  // This runs for every result, so a changed setup is announced and the presets are saved even
  // when the screen stays open.
  if (setupChanged) {
    if (KorKernel)
      KorKernel->AppStateChanged(tAppStateChanged::ascExerciseBegin);
    SavePresetsIfModified();
  }
}

void tExSetupMainFrame::Button_BackClick()
{
  if (iMainWindowServices* services = MainWindowServicesOrWarn(QStringLiteral("tExSetupMainFrame.Button_BackClick")))
    services->SpeedButton_HomeClick(this);
}

void tExSetupMainFrame::SkinButton_HelpClick()
{
  tInfoLayerFrame* layer = tInfoLayerFrame::Instance();
  // The Help button toggles the info layer over Rectangle_Main.
  if (layer && layer->IsVisible())
    layer->HideInfoLayer();
  else
    tInfoLayerFrame::CreateShow(Rectangle_Main, MainWindowShowWindowAction(), Rectangle_Main);
}

// ---------------------------------------------------------------------------------------------
// Key and root controls

void tExSetupMainFrame::CircleOfFifthsChanged(tSender)
{
  tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl();
  tPitchExSetup* pitch =
      ctrl && ctrl->VMExSetup()->ExerciseSetup() ? ctrl->VMExSetup()->ExerciseSetup()->AsPitch() : nullptr;
  // Only pitch setups keep key signatures; for any other kind the circle changes nothing.
  if (pitch == nullptr)
    return;
  for (int key = -6; key <= 5; ++key)
    pitch->SetKeySignatureSetting(key, CircleOfFifths->GetKeySignatures(key));
  ctrl->ExSetupChanged();
  ctrl->UpdateNewKeyEachQuestion();
}

void tExSetupMainFrame::CtrlBtnPianoChanged(tSender)
{
  tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl();
  tExSetupBase* setup = ctrl ? ctrl->VMExSetup()->ExerciseSetup() : nullptr;
  if (setup == nullptr)
    return;
  // The master list's Tag holds the shown group. The piano serves both transposition and the
  // melody generator's custom scale.
  const int group = ListBox_MasterList->Tag();
  if (group == Ord(ecsGRPTransposition)) {
    tPitchExSetup* pitch = setup->AsPitch();
    if (pitch == nullptr)
      return;
    // Piano buttons map to major keys through cKeyOfSemitone. For example, button 2 sets key 2 and
    // button 1 sets key -5.
    for (int i = 0; i < 12; ++i)
      pitch->SetKeySignatureSetting(cKeyOfSemitone[i], CtrlBtnPiano->GetButtonChecked(i));
    ctrl->ExSetupChanged();
    ctrl->UpdateNewKeyEachQuestion();
  } else if (group == Ord(ecsGRPMelodyGenerator)) {
    if (tMelodyExSetup* melody = setup->AsMelody()) {
      melody->SetCustomScale(CtrlBtnPiano->Tones());
      ctrl->ExSetupChanged();
    }
  }
}

void tExSetupMainFrame::SkinButton_KeyChoiceCWClick(tCtrlSkinBtnIcon* aSender)
{
  tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl();
  tExSetupBase* setup = ctrl ? ctrl->VMExSetup()->ExerciseSetup() : nullptr;
  if (setup == nullptr || aSender == nullptr)
    return;
  // The Tag is the key-cycle ordinal the constructor put on each button.
  setup->SetSettingInteger(ecsKeyCycle, aSender->Tag());
  ctrl->UpdateKeyCycleChecked();
  ctrl->ExSetupChanged();
}

void tExSetupMainFrame::CheckBox_RandomOrderChange()
{
  tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl();
  tExSetupBase* setup = ctrl ? ctrl->VMExSetup()->ExerciseSetup() : nullptr;
  tScoreLibExSetup* scoreLib = setup ? setup->AsScoreLib() : nullptr;
  // The toggled signal also fires when the box is set from code. Comparing with the stored value
  // keeps a no-op from marking the setup changed.
  if (scoreLib == nullptr || scoreLib->RandomOrder() == CheckBox_RandomOrder->isChecked())
    return;
  scoreLib->SetRandomOrder(CheckBox_RandomOrder->isChecked());
  ctrl->ExSetupChanged();
}

void tExSetupMainFrame::ComboBox_KeyChordRootPosChanged()
{
  tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl();
  tExSetupBase* setup = ctrl ? ctrl->VMExSetup()->ExerciseSetup() : nullptr;
  tChordExSetup* chord = setup ? setup->AsChord() : nullptr;
  // There is no selection while LanguageChanged empties and refills the box, so such calls are
  // ignored.
  if (chord == nullptr || ComboBox_KeyChordRootPos->ItemIndex() < 0)
    return;
  chord->SetChordRootSelection(tChordRootOptions(ComboBox_KeyChordRootPos->GetSelectedID()));
  ctrl->ExSetupChanged();
}

void tExSetupMainFrame::Layout_KeySettingsResize()
{
  // The circle is centred. The cycle label and buttons keep their distance from the right edge of
  // the design width of 497; for example, a width of 597 puts the buttons at 500.
  CircleOfFifths->move(RoundInt((Layout_KeySettings->width() - CircleOfFifths->width()) * 0.5), CircleOfFifths->y());
  const int shift = Layout_KeySettings->width() - 497;
  Label_KeyCycle->move(330 + shift, Label_KeyCycle->y());
  for (tCtrlSkinBtnIcon* button : {SkinButton_KeyChoiceCW, SkinButton_KeyChoiceCCW, SkinButton_KeyChoiceRandom})
    button->move(400 + shift, button->y());
}

// ---------------------------------------------------------------------------------------------
// Detail list

void tExSetupMainFrame::ListBox_DetailListChange()
{
  tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl();
  TListBoxItem* row = ListBox_DetailList->Selected();
  tExSetupSettingID setting = ecsQuestionCount;
  int subID = -1;
  const bool canPlay =
      row && ctrl && ctrl->GetSelectedIDs(setting, subID) && ctrl->VMExSetup()->CanPlayExample(setting, subID);
  // Play shows only when the selected setting has an example to play, and never in the score
  // question list.
  Layout_ActionButtons->setVisible(canPlay && ListBox_MasterList->Tag() != Ord(ecsLibraryQuestionList));
  if (row) {
    const QRect cell = ListBox_DetailList->visualItemRect(row->Item());
    // The panel covers the right end of the selected row's cell, with the button centred in it.
    // For example, a cell 40 high puts the 18-pixel button at y 11.
    Layout_ActionButtons->setGeometry(cell.right() + 1 - Layout_ActionButtons->width(), cell.y(),
                                      Layout_ActionButtons->width(), cell.height());
    Button_Play->move(5, (cell.height() - Button_Play->height()) / 2);
    Layout_ActionButtons->raise();
  }
  // The score question list also uses the hover and play handling of its play rows.
  if (ListBox_MasterList->Tag() == Ord(ecsLibraryQuestionList))
    tCustomPlayListBoxItem::ListBoxChange(ListBox_DetailList, fHoverItem);
}

void tExSetupMainFrame::ListBox_DetailListMouseMove(double aX, double aY)
{
  tCustomPlayListBoxItem::ListBoxMouseMove(ListBox_DetailList, aX, aY, fHoverItem);
}

void tExSetupMainFrame::ListBox_DetailListItemClick(TListBoxItem* aItem)
{
  SetSelectedItem(dynamic_cast<tListBoxItemScoreLibRef*>(aItem));
}

void tExSetupMainFrame::Button_ItemPlayClick()
{
  if (tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl())
    ctrl->PlaySelected();
}

// ---------------------------------------------------------------------------------------------
// The score question list

tLessonScoreRefList* tExSetupMainFrame::ActiveScoreRefList() const
{
  tVMExSetupBase* vm = fVMExSetupMain->ActiveVMExSetup();
  return vm ? vm->GetScoreReferenceList() : nullptr;
}

void tExSetupMainFrame::SetSelectedItem(tListBoxItemScoreLibRef* aItem)
{
  if (fSelectedItem && fSelectedItem != aItem)
    fSelectedItem->SetIsMarked(false);
  fSelectedItem = aItem;
  if (fSelectedItem)
    fSelectedItem->SetIsMarked(true);
  // Row 0 holds no reference. Row i shows reference i - 1, which is why moving up needs index 2 or
  // more and moving down needs a row below.
  const int index = fSelectedItem ? fSelectedItem->Index() : -1;
  Button_QuestionEdit->setEnabled(fSelectedItem != nullptr);
  Button_QuestionClone->setEnabled(fSelectedItem != nullptr);
  Button_QuestionDelete->setEnabled(fSelectedItem != nullptr);
  Button_QuestionMoveUp->setEnabled(fSelectedItem != nullptr && index > 1);
  Button_QuestionMoveDown->setEnabled(fSelectedItem != nullptr && index < ListBox_DetailList->Count() - 1);
}

void tExSetupMainFrame::Button_QuestionCloneClick()
{
  if (fSelectedItem == nullptr) {
    kvWarnInternal(QStringLiteral("tExSetupMainFrame.Button_QuestionCloneClick: fSelectedItem not assigned"));
    return;
  }
  tLessonScoreRefList* list = ActiveScoreRefList();
  tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl();
  if (list == nullptr || ctrl == nullptr)
    return;
  const int index = fSelectedItem->Index();
  // The row must map to an existing reference; row 0 and stale rows are ignored.
  if (index < 1 || index - 1 >= list->Count())
    return;
  list->CloneItem(index - 1);
  if (fOnExSetupSettingChanged)
    fOnExSetupSettingChanged(this, ecsLibraryQuestionList, 1);
  ctrl->ExSetupChanged();
  // The rebuild makes new rows, so the selection is found again by row index rather than through
  // the old row.
  ctrl->ReBuildDetailList();
  SetSelectedItem(dynamic_cast<tListBoxItemScoreLibRef*>(ListBox_DetailList->ListItems(index)));
}

void tExSetupMainFrame::Button_QuestionDeleteClick()
{
  if (fSelectedItem == nullptr) {
    kvWarnInternal(QStringLiteral("tExSetupMainFrame.Button_QuestionDeleteClick: fSelectedItem not assigned"));
    return;
  }
  tLessonScoreRefList* list = ActiveScoreRefList();
  tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl();
  if (list == nullptr || ctrl == nullptr)
    return;
  const int index = fSelectedItem->Index();
  // The selection is dropped before the list is rebuilt, so no pointer to a removed row remains.
  SetSelectedItem(nullptr);
  if (index < 1 || index - 1 >= list->Count())
    return;
  list->Delete(index - 1);
  if (fOnExSetupSettingChanged)
    fOnExSetupSettingChanged(this, ecsLibraryQuestionList, -1);
  ctrl->ExSetupChanged();
  ctrl->ReBuildDetailList();
}

void tExSetupMainFrame::Button_QuestionMoveClick(int aOffset)
{
  if (fSelectedItem == nullptr) {
    kvWarnInternal(QStringLiteral("tExSetupMainFrame.Button_QuestionMoveUpClick: fSelectedItem not assigned"));
    return;
  }
  tLessonScoreRefList* list = ActiveScoreRefList();
  tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl();
  if (list == nullptr || ctrl == nullptr)
    return;
  const int index = fSelectedItem->Index();
  // CheckMove must accept moving the reference at index - 1 by aOffset, or nothing happens.
  if (index < 1 || !list->CheckMove(index - 1, aOffset))
    return;
  // The rows follow their references: each row of the two shows the reference now at its place
  // (its Tag, index - 1, stays right), and the mark moves with the moved reference.
  auto* target = dynamic_cast<tListBoxItemScoreLibRef*>(ListBox_DetailList->ListItems(index + aOffset));
  if (target == nullptr)
    return;
  // The list is not rebuilt here. For example, with row 3 and offset -1, row 3 gets reference 2,
  // row 2 gets reference 1, and the mark moves to row 2.
  fSelectedItem->SetScoreLibraryRef(list->Items(index - 1));
  target->SetScoreLibraryRef(list->Items(index - 1 + aOffset));
  tListBoxItemScoreLibRef* moved = target;
  SetSelectedItem(moved);
  ctrl->ExSetupChanged();
}
