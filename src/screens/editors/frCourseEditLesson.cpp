// The lesson properties panel of the course editor.
#include "screens/editors/frCourseEditLesson.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnSegmentedList.h"
#include "controls/uCtrlStepper.h"
#include "controls/uCustomListBoxItems.h"
#include "controls/uHelpHints.h"
#include "courses/uCourse.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uElidedText.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "screens/editors/uFrameHosting.h"
#include "screens/setup/frExSetupMain.h"
#include "setup/uExSetup.h"
#include "setup/uExSetup_Permissions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVariantAnimation>

#include <cmath>

namespace {

// The one lesson panel shared by CreateShow, Instance and FreeInstance.
tLessonPropertiesFrame* gLessonPropertiesFrame = nullptr;
// When false, ExpandDetailCtrlSettingItem sets a row's new height at once instead of animating it.
// SetAnimateRows switches it for every later expansion.
bool gAnimateRows = true;

// The setting ids this panel handles. ExpandDetailCtrlSettingItem warns and returns for a row tag
// outside 100..149.
constexpr int cFirstID = 100;
constexpr int cLastID = 149;
constexpr int cValueRight = 15;  // value controls keep this distance from the row's right edge

// A master row: the group's name and, under it, a summary line.
class tLessonMasterItem : public TListBoxItem
{
public:
  explicit tLessonMasterItem(QWidget* aOwner) : TListBoxItem(aOwner) {}
  // The summary drawn under the group's name. UpdateMasterListSettings keeps it current, and an
  // empty one leaves only the name.
  QString fDetail;

  // The inset rectangle is split 60/40. For example, 60 px of inner height gives 36 px for the
  // name and 24 px for the summary, and each text is elided at the right to the rectangle's width.
  void Paint(QPainter& aCanvas) override
  {
    const QRectF r = QRectF(rect()).adjusted(15, 4, -6, -6);
    aCanvas.setPen(ToQColor(FontColor()));
    aCanvas.setFont(KitFont(FontSize(), false, aCanvas.device()));
    const QRectF top(r.left(), r.top(), r.width(), r.height() * 0.6);
    aCanvas.drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                     ElidedText(aCanvas.fontMetrics(), aCanvas.font(), Text(), Qt::ElideRight, top.width()));
    if (!fDetail.isEmpty()) {
      // The summary is lighter than the name and still reads on the chosen row's blue.
      aCanvas.setPen(IsSelected() ? QColor(0xD0, 0xD8, 0xE4) : QColor(0xA0, 0xA8, 0xB8));
      aCanvas.setFont(KitFont(13, false, aCanvas.device()));
      const QRectF bottom(r.left(), top.bottom(), r.width(), r.height() - top.height());
      QString line = fDetail;
      // Line breaks in a multi-line description become spaces, so it fits on the single summary
      // line before eliding.
      line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
      aCanvas.drawText(bottom, Qt::AlignLeft | Qt::AlignTop,
                       ElidedText(aCanvas.fontMetrics(), aCanvas.font(), line, Qt::ElideRight, bottom.width()));
    }
    // The divider sits at height − 0.5, so the 1-pixel line falls on the row's last pixel row
    // instead of being blurred over two.
    aCanvas.setPen(QColor(0x33, 0x33, 0x33));
    aCanvas.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
  }
};

// Ids whose setting is on/off: AddDetailCtrlSettingSubItems gives these rows two-segment buttons
// read and written with GetSettingChecked and SetSettingChecked, and ExpandDetailCtrlSettingItem
// shows those buttons when the setting is forced.
bool IsOnOffSetting(int aID)
{
  return aID == 109 || aID == 121 || aID == 127 || aID == 129 || (aID >= 132 && aID <= 137) ||
         (aID >= 141 && aID <= 149);
}

// The value id of a setting row's choice list (0: none).
int ChoiceIDOf(int aID)
{
  // Each listed row maps to the id one above it, which holds the choice made in its combo box. Row
  // 129's combo box is placed below its stepper pair instead of right under the segment buttons.
  switch (aID) {
    case 105: return 106;
    case 111: return 112;
    case 113: return 114;
    case 115: return 116;
    case 123: return 124;
    case 125: return 126;
    case 129: return 130;
    default: return 0;
  }
}

// The label shows plain text, so '&' and markup appear as typed. Its colour is set through the
// palette, alpha first, so the default 0xFFFFFFFF is opaque white.
QLabel* MakeLabel(QWidget* aParent, const QString& aText, double aSize, tAlphaColor aColor = 0xFFFFFFFF)
{
  auto* label = new QLabel(aParent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(KitFont(aSize, false, label));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ToQColor(aColor));
  label->setPalette(palette);
  label->setText(aText);
  return label;
}

}  // namespace

// ---- Creation ----------------------------------------------------------------------------------

tLessonPropertiesFrame* tLessonPropertiesFrame::CreateShow(QWidget* aParent, tCourseLesson* aLesson,
                                                           tCourseModule* aModule)
{
  // The panel is created on the first call only; DoShow loads the given lesson on every call.
  if (!gLessonPropertiesFrame)
    gLessonPropertiesFrame = new tLessonPropertiesFrame();
  gLessonPropertiesFrame->DoShow(aParent, aLesson, aModule);
  return gLessonPropertiesFrame;
}

tLessonPropertiesFrame* tLessonPropertiesFrame::Instance()
{
  return gLessonPropertiesFrame;
}

void tLessonPropertiesFrame::FreeInstance()
{
  delete gLessonPropertiesFrame;
  gLessonPropertiesFrame = nullptr;
}

void tLessonPropertiesFrame::SetAnimateRows(bool aValue)
{
  gAnimateRows = aValue;
}

// The controls are laid out for a 937×409 panel. Rectangle_MainResize later re-places them to
// whatever height the host gives.
tLessonPropertiesFrame::tLessonPropertiesFrame() : QWidget(nullptr)
{
  setObjectName(QStringLiteral("tLessonPropertiesFrame"));
  resize(937, 409);
  Rectangle_Main = new QFrame(this);
  Rectangle_Main->setObjectName(QStringLiteral("Rectangle_Main"));
  Rectangle_Main->resize(937, 409);
  Rectangle_Main->setStyleSheet(QStringLiteral(
      "#Rectangle_Main { background: #1E293A; border: none; }"
      "QLabel { color: #FFFFFF; background: transparent; }"
      "QRadioButton { color: #FFFFFF; background: transparent; spacing: 6px; }"
      "QRadioButton::indicator { width: 12px; height: 12px; border-radius: 7px; border: 1px solid #A0A8B8;"
      " background: #2A3650; }"
      "QRadioButton::indicator:checked { background: #6200C4; border: 2px solid #FFFFFF; width: 10px; height: 10px; }"
      "QLineEdit, QPlainTextEdit { background: #2A3650; border: 1px solid #3C4A63; border-radius: 2px;"
      " padding: 3px; }"
      "QPlainTextEdit { color: #FFFFFF; }"
      "QListWidget { background: transparent; border: none; }"
      "#Line_Top, #Line_Middle { background: #3C4A63; border: none; }") +
      // A dark panel in the course editor's light window: the scroll bars of the dark screens (the
      // window's handle margin would narrow their handle to a sliver).
      TDataModule_Styling::StyleSheet(QStringLiteral("scrollbarstyle")) +
      QStringLiteral("QScrollBar::handle { margin: 0px; }"));
  // The rectangle moves into a host that sets its size, so its resize is caught here rather than
  // in the panel's own resizeEvent.
  Rectangle_Main->installEventFilter(this);

  // Layout_Main keeps its 937-pixel width. Rectangle_MainResize only centres it and changes its
  // height.
  Layout_Main = new QWidget(Rectangle_Main);
  Layout_Main->setObjectName(QStringLiteral("Layout_Main"));
  Layout_Main->setGeometry(0, 0, 937, 409);

  Label_Title = MakeLabel(Layout_Main, QString(), 13, 0xFFDCDCDC);
  Label_Title->setGeometry(15, 6, 409, 20);
  Edit_Title = new QLineEdit(Layout_Main);
  Edit_Title->setGeometry(15, 28, 409, 34);
  Edit_Title->setFont(KitFont(16, false, Edit_Title));
  Edit_Title->setClearButtonEnabled(true);
  // A typed title in white; the prompt of an empty one greyer, and still readable on the field. (The
  // palette holds both: a style sheet's text colour would also set the prompt's, to half of it.)
  QPalette titlePalette = Edit_Title->palette();
  titlePalette.setColor(QPalette::Text, Qt::white);
  titlePalette.setColor(QPalette::PlaceholderText, QColor(0xA8, 0xAE, 0xBB));
  Edit_Title->setPalette(titlePalette);
  CheckBox_InstructionLesson = new QCheckBox(Layout_Main);
  CheckBox_InstructionLesson->setGeometry(441, 30, 400, 30);
  CheckBox_InstructionLesson->setFont(KitFont(15, false, CheckBox_InstructionLesson));
  auto* lineTop = new QFrame(Layout_Main);
  lineTop->setObjectName(QStringLiteral("Line_Top"));
  lineTop->setGeometry(15, 72, 907, 1);

  // The master list's selected row decides what the detail area shows.
  ListBox_MasterList = new TListBox(Layout_Main);
  ListBox_MasterList->setGeometry(15, 78, 409, 329);
  // The chosen group in the deep blue of the exercise setup's list: its white name and light
  // summary read on it.
  ListBox_MasterList->setStyleSheet(QStringLiteral("QListWidget::item:selected { background: #1E4C80; }"));
  auto* lineMiddle = new QFrame(Layout_Main);
  lineMiddle->setObjectName(QStringLiteral("Line_Middle"));
  lineMiddle->setGeometry(432, 78, 1, 329);
  // The detail list and the description memo share one area. BuildDetailList shows the memo with
  // the examples box for group 100, and the detail list for every other group.
  ListBox_DetailList = new TListBox(Layout_Main);
  ListBox_DetailList->setGeometry(441, 78, 481, 329);
  Memo_Description = new QPlainTextEdit(Layout_Main);
  Memo_Description->setGeometry(441, 78, 481, 292);
  Memo_Description->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  CheckBox_ShowExamples = new QCheckBox(Layout_Main);
  CheckBox_ShowExamples->setGeometry(441, 376, 481, 28);
  // The boxes as on the exercise setup screen: a dark box with a light edge and a white tick (no
  // style sheet rule of their own, which would have the style fill a ticked box with its accent).
  for (QCheckBox* box : {CheckBox_InstructionLesson, CheckBox_ShowExamples}) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    box->setPalette(palette);
    tExSetupMainFrame::ReadableIndicator(box);
  }

  // The set links the two lists: a change of master selection calls BuildDetailList with the
  // chosen row's id.
  fLists = new tMasterDetailListBoxSet(ListBox_MasterList, ListBox_DetailList);
  fLists->SetOnBuildDetailList([this](tSender, int aID) { BuildDetailList(aID); });
  connect(CheckBox_InstructionLesson, &QCheckBox::toggled, this, [this] {
    // fIsBuilding is true while LoadLessonTexts loads a lesson, so setChecked there does not
    // rebuild both lists.
    if (!fIsBuilding)
      CheckBox_InstructionLessonChange();
  });
  connect(Memo_Description, &QPlainTextEdit::textChanged, this, [this] {
    // Typing in the description refreshes group 100's summary in the master list.
    if (!fIsBuilding)
      UpdateMasterListSettings();
  });

  // Unlike the course header panel, which is centred, this rectangle fills its host.
  fHosting = new tFrameHosting(this, Rectangle_Main, tFrameHosting::tPlacement::fpFill);
  fHosting->Park();
  gProgStr.AddNotifyMeOnLoad(this, &tLessonPropertiesFrame::LanguageChanged,
                             QStringLiteral("tLessonPropertiesFrame.Create"));
  // Filled once now, so the texts are present before any language load notification.
  LanguageChanged(this);
  tHelpTopics::Add(Edit_Title, 6814, -100, 0, tReferencePoint::rpsCenter);
  tHelpTopics::Add(CheckBox_InstructionLesson, 6816, 20, 15, tReferencePoint::rpsTopLeft);
  tHelpTopics::Add(Memo_Description, 6818, 50, 50, tReferencePoint::rpsTopLeft);
}

tLessonPropertiesFrame::~tLessonPropertiesFrame()
{
  // The notification is removed first. The list set is deleted before the hosting removes the main
  // rectangle.
  gProgStr.RemoveNotify(this, &tLessonPropertiesFrame::LanguageChanged);
  delete fLists;
  fHosting->DeleteMain();
}

void tLessonPropertiesFrame::LanguageChanged(tSender)
{
  Label_Title->setText(gProgStr.Lines(6220));
  CheckBox_InstructionLesson->setText(tProgStr::EscapeAmp(gProgStr.Lines(6221)));
  CheckBox_ShowExamples->setText(tProgStr::EscapeAmp(gProgStr.Lines(6229)));
  Edit_Title->setPlaceholderText(gProgStr.Lines(4408));
}

void tLessonPropertiesFrame::Park()
{
  fHosting->Park();
}

bool tLessonPropertiesFrame::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  if (aWatched == Rectangle_Main && aEvent->type() == QEvent::Resize)
    Rectangle_MainResize();
  return QWidget::eventFilter(aWatched, aEvent);
}

// The height that shows the description row and one more master row. LeastHeight never returns
// less.
int tLessonPropertiesFrame::LeastHeightOfTwoRows()
{
  return cListTop + 2 * cMasterRowHeight + cMarginBottom;
}

// Each list's rows are summed with their heights rounded up, plus the frame at top and bottom. The
// detail list counts only while it is shown, so not on the description page. For example, three
// 60-px master rows with a 1-px frame give 182, and the result is the larger of
// LeastHeightOfTwoRows and cListTop + 182 + cMarginBottom.
int tLessonPropertiesFrame::LeastHeight() const
{
  const auto rowsOf = [](const TListBox* aList) {
    int rows = 2 * aList->frameWidth();
    for (int i = 0; i < aList->Count(); ++i)
      rows += int(std::ceil(aList->ListItems(i)->Height()));
    return rows;
  };
  int rows = rowsOf(ListBox_MasterList);
  if (!ListBox_DetailList->isHidden())
    rows = std::max(rows, rowsOf(ListBox_DetailList));
  return std::max(LeastHeightOfTwoRows(), cListTop + rows + cMarginBottom);
}

// Tells the owner through OnLeastHeightChanged, when it is set, that LeastHeight may now return
// another value.
void tLessonPropertiesFrame::LeastHeightChanged()
{
  // While the detail list is built, once at its end.
  if (OnLeastHeightChanged && !fIsBuilding)
    OnLeastHeightChanged();
}

void tLessonPropertiesFrame::Rectangle_MainResize()
{
  // The panel is as high as its host (the course editor's top panel, whose height the user
  // chooses): the two lists, the line between them and the description end a margin above its
  // bottom and scroll what they cannot show, rather than reaching under the part of the window
  // below.
  const int x = std::max(0, int((Rectangle_Main->width() - Layout_Main->width()) / 2));
  const int height = Rectangle_Main->height();
  Layout_Main->setGeometry(x, 0, Layout_Main->width(), height);
  // A host shorter than cListTop + cMarginBottom leaves the lists at zero height instead of a
  // negative one.
  const int listHeight = std::max(0, height - cListTop - cMarginBottom);
  ListBox_MasterList->setGeometry(15, cListTop, 409, listHeight);
  // No member keeps the middle line, so it is found by the object name given in the constructor.
  if (auto* line = Layout_Main->findChild<QFrame*>(QStringLiteral("Line_Middle")))
    line->setGeometry(432, cListTop, 1, listHeight);
  ListBox_DetailList->setGeometry(441, cListTop, 481, listHeight);
  // The check box under the description keeps its 28 and the gap of 6 above it, and ends with the
  // lists.
  CheckBox_ShowExamples->setGeometry(441, std::max(cListTop, height - cMarginBottom - 28), 481, 28);
  // The memo runs from the lists' top to 6 pixels above the check box. The check box is never
  // placed above cListTop, so on a very short host the memo's height becomes 0.
  Memo_Description->setGeometry(441, cListTop, 481, std::max(0, CheckBox_ShowExamples->y() - 6 - cListTop));
}

// ---- Showing -----------------------------------------------------------------------------------

void tLessonPropertiesFrame::DoShow(QWidget* aParent, tCourseLesson* aLesson, tCourseModule* aModule)
{
  // The lesson is required. When the module has an exercise, the lesson must also have its
  // exercise setup.
  kvAssert(aLesson != nullptr, QStringLiteral("tLessonPropertiesFrame.DoShow"));
  kvAssert(!(aModule && aModule->ExerciseID() != tExerciseID::excNone && !aLesson->ExSetup()),
           QStringLiteral("tLessonPropertiesFrame.DoShow"));
  fEditedLesson = aLesson;
  fModule = aModule;
  // The texts are loaded before the lists are built, because BuildMasterList reads the
  // instruction-lesson box to choose its rows.
  LoadLessonTexts();
  fHosting->Host(aParent);
  // BuildMasterList suppresses the selection change, so the detail list is built exactly once, by
  // RebuildDetailList at the end.
  BuildMasterList();
  UpdateMasterListSettings();
  RebuildDetailList();
}

void tLessonPropertiesFrame::LoadLessonTexts()
{
  // Keeps the toggled and textChanged handlers from rebuilding the lists or refreshing summaries
  // while the lesson's values are loaded.
  fIsBuilding = true;
  Edit_Title->setText(fEditedLesson->Title());
  Memo_Description->setPlainText(fEditedLesson->Description());
  CheckBox_InstructionLesson->setChecked(fEditedLesson->HasOption(tLessonOption::loInstructionLesson));
  // The box shows the inverse of loHideExamples, and SaveDataToLesson inverts it back.
  CheckBox_ShowExamples->setChecked(!fEditedLesson->HasOption(tLessonOption::loHideExamples));
  fIsBuilding = false;
}

// Writes the controls back into the lesson; the owner decides when. Without a lesson it does
// nothing.
void tLessonPropertiesFrame::SaveDataToLesson()
{
  if (!fEditedLesson)
    return;
  fEditedLesson->SetTitle(Edit_Title->text());
  fEditedLesson->SetDescription(Memo_Description->toPlainText());
  fEditedLesson->SetOption(tLessonOption::loInstructionLesson, CheckBox_InstructionLesson->isChecked());
  fEditedLesson->SetOption(tLessonOption::loHideExamples, !CheckBox_ShowExamples->isChecked());
}

// Leaving excNone can change whether the lesson has an exercise setup, which decides whether
// BuildMasterList adds groups 140 and 122. Any other exercise change only needs new detail rows.
void tLessonPropertiesFrame::ExerciseIDChanged(bool aFromExcNone)
{
  if (aFromExcNone) {
    BuildMasterList();
    UpdateMasterListSettings();
  }
  RebuildDetailList();
}

// The master list's Tag holds the selected group's id, so the detail list is rebuilt only when the
// changed value belongs to the group on show.
void tLessonPropertiesFrame::DoValueChanged(int aID)
{
  UpdateMasterListSettings();
  if (aID == ListBox_MasterList->Tag())
    RebuildDetailList();
}

void tLessonPropertiesFrame::RebuildDetailList()
{
  fLists->ReBuildDetailList();
}

// Maps each row or value id to its program string. 107 and 110 share one text, and aAlternative
// matters only for 105. An unknown id asserts and returns an empty string.
QString tLessonPropertiesFrame::LessonPropertyStr(int aID, bool aAlternative) const
{
  const tProgStr& s = gProgStr;
  switch (aID) {
    case 100: return s.LineWithoutColon(6228);
    case 101: return s.Lines(6240);
    case 102: return s.LineWithoutColon(6222);
    case 103: return s.LineWithoutColon(6223);
    case 104: return s.Lines(6232);
    case 105: return aAlternative ? s.Lines(376) : s.LineWithoutAmp(375);
    case 107:
    case 110: return s.Lines(5181);
    case 108: {
      QString text = s.Lines(5195);
      // The format placeholders are stripped so a format line can serve as a label. For example,
      // "A %d %%" becomes "A" after trimming.
      text.remove(QStringLiteral("%%")).remove(QStringLiteral("%d"));
      return text.trimmed();
    }
    case 109: return s.LineWithoutAmp(5180);
    case 111: return s.LineWithoutAmp(5183);
    case 113: return s.LineWithoutAmp(5188);
    case 115: return s.LineWithoutAmp(387);
    case 117: return s.LineWithoutColon(6225);
    case 118: return s.LineWithoutColon(6226);
    case 119: return s.LineWithoutColon(6224);
    case 120: return s.LineWithoutColon(6227);
    case 121: return s.Lines(5826);
    case 122: return s.LineWithoutAmp(29);
    case 123: return s.Lines(5166);
    case 125: return s.Lines(430);
    case 127: return s.Lines(940);
    case 128: return s.Lines(936);
    case 129: return s.Lines(939);
    case 130: return s.Lines(5816);
    case 131: return s.Lines(935);
    case 132: return s.LineWithoutAmp(386);
    case 133: return s.Lines(381);
    case 134: return s.Lines(384);
    case 135: return s.Lines(385);
    case 136: return s.LineWithoutAmp(968);
    case 137: return s.Lines(380);
    case 138: return s.Lines(5824);
    case 139: return s.Lines(6234);
    case 140: return s.LineWithoutAmp(245);
    case 141: return s.Lines(3782);
    case 142: return s.Lines(3784);
    case 143: return s.Lines(3704);
    case 144: return s.Lines(3780);
    case 145: return s.Lines(3786);
    case 146: return s.Lines(3788);
    case 147: return s.Lines(3789);
    case 148: return s.Lines(140);
    case 149: return s.Lines(32);
    default: break;
  }
  kvAssert(false, QStringLiteral("tLessonPropertiesFrame.LessonPropertyStr: Unknown ID"));
  return {};
}

// ---- Master list -------------------------------------------------------------------------------

void tLessonPropertiesFrame::AddMasterListItem(int aID)
{
  // ListBox_MasterList's Tag holds the selected group's id. A new row with that id is selected
  // again, so a rebuild keeps the user's group.
  auto* item = new tLessonMasterItem(ListBox_MasterList);
  item->SetHeight(cMasterRowHeight);
  item->SetStyleLookup(QStringLiteral("ListBoxItemTranspBottomDetailStyle"));
  item->SetFontSize(20);
  item->SetFontColor(0xFFFFFFFF);
  item->SetText(LessonPropertyStr(aID));
  item->SetTag(aID);
  if (ListBox_MasterList->Tag() == aID)
    ListBox_MasterList->SetItemIndex(item->Index());
}

void tLessonPropertiesFrame::BuildMasterList()
{
  // Selecting rows here must not build the detail list: DoShow and the callers rebuild it once.
  auto onChange = std::move(ListBox_MasterList->OnChange);
  ListBox_MasterList->OnChange = nullptr;
  ListBox_MasterList->BeginUpdate();
  ListBox_MasterList->Clear();
  AddMasterListItem(100);
  // An instruction lesson shows only the description group.
  if (!CheckBox_InstructionLesson->isChecked()) {
    AddMasterListItem(101);
    AddMasterListItem(117);
    // The exercise groups, under their header row, exist only when the lesson has an exercise
    // setup.
    if (fEditedLesson && fEditedLesson->ExSetup()) {
      fLists->AddMasterHeaderItem(gProgStr.Lines(4780));
      AddMasterListItem(140);
      AddMasterListItem(122);
    }
  }
  // When no row matched the old Tag, for example after group 140 vanished, the description row is
  // selected and the Tag is set to match it.
  if (ListBox_MasterList->ItemIndex() < 0) {
    ListBox_MasterList->SetItemIndex(0);
    ListBox_MasterList->SetTag(100);
  }
  ListBox_MasterList->EndUpdate();
  ListBox_MasterList->OnChange = std::move(onChange);
}

// Recomputes every group's summary. Header rows are skipped: they are either not tLessonMasterItem
// or have a negative tag. Only rows whose text actually changed are repainted.
void tLessonPropertiesFrame::UpdateMasterListSettings()
{
  if (!fEditedLesson)
    return;
  for (int i = 0; i < ListBox_MasterList->Count(); ++i) {
    auto* item = dynamic_cast<tLessonMasterItem*>(ListBox_MasterList->ListItems(i));
    if (!item || item->Tag() < 0)
      continue;
    QString detail;
    switch (item->Tag()) {
      case 100: detail = Memo_Description->toPlainText(); break;
      case 101:
        // For example, 20 questions with 5 supplemental ones give the label text followed by "20
        // (+5)".
        detail = OSFormat(QStringLiteral("%s %d (+%d)"), {gProgStr.Lines(6222), fEditedLesson->QuestionCount(),
                                                          int(fEditedLesson->SupplementalQuestions())});
        break;
      case 117:
        // The "%%" prints a literal percent sign, so a fail level of 60 gives the label text
        // followed by "60 %".
        detail = OSFormat(QStringLiteral("%s %d %%"), {gProgStr.Lines(6226), int(fEditedLesson->ResultFailLevel())});
        break;
      case 122:
      // These two groups have no summary line.
      case 140: break;
      default:
        kvWarnInternal(OSFormat(QStringLiteral("tLessonPropertiesFrame.UpdateMasterListSettings: Unsupported ID:%d"),
                                {item->Tag()}));
        break;
    }
    if (item->fDetail != detail) {
      item->fDetail = detail;
      item->update();
    }
  }
}

// Returns the first row with that tag, or nullptr. MasterIDs lists header rows' tags too.
TListBoxItem* tLessonPropertiesFrame::MasterRow(int aID) const
{
  for (int i = 0; i < ListBox_MasterList->Count(); ++i)
    if (ListBox_MasterList->ListItems(i)->Tag() == aID)
      return ListBox_MasterList->ListItems(i);
  return nullptr;
}

std::vector<int> tLessonPropertiesFrame::MasterIDs() const
{
  std::vector<int> ids;
  for (int i = 0; i < ListBox_MasterList->Count(); ++i)
    ids.push_back(ListBox_MasterList->ListItems(i)->Tag());
  return ids;
}

QString tLessonPropertiesFrame::MasterDetail(int aID) const
{
  auto* item = dynamic_cast<tLessonMasterItem*>(MasterRow(aID));
  return item ? item->fDetail : QString();
}

// ---- Detail list -------------------------------------------------------------------------------

int tLessonPropertiesFrame::DetailWidth() const
{
  // The width inside the frame on both sides. Every detail row and the positions of its controls
  // are computed from it.
  return ListBox_DetailList->width() - 2 * ListBox_DetailList->frameWidth();
}

std::vector<int> tLessonPropertiesFrame::DetailIDs() const
{
  std::vector<int> ids;
  for (int i = 0; i < ListBox_DetailList->Count(); ++i)
    ids.push_back(ListBox_DetailList->ListItems(i)->Tag());
  return ids;
}

// Returns nullptr when no row has the tag, or when the tagged row is not a
// tListBoxItemSubControls.
tListBoxItemSubControls* tLessonPropertiesFrame::DetailRow(int aID) const
{
  for (int i = 0; i < ListBox_DetailList->Count(); ++i)
    if (ListBox_DetailList->ListItems(i)->Tag() == aID)
      return dynamic_cast<tListBoxItemSubControls*>(ListBox_DetailList->ListItems(i));
  return nullptr;
}

// The pointer goes into fSettingRows and is no longer valid once BuildDetailList clears the map.
const tLessonPropertiesFrame::tSettingRow* tLessonPropertiesFrame::SettingRow(int aID) const
{
  auto it = fSettingRows.find(aID);
  return it == fSettingRows.end() ? nullptr : &it->second;
}

// Looks first for a plain stepper row with the id, then among the value steppers inside setting
// rows. For example, Stepper(110) is found in row 109's Pairs.
tCtrlStepperBase* tLessonPropertiesFrame::Stepper(int aID) const
{
  if (tListBoxItemSubControls* row = DetailRow(aID))
    return row->Stepper();
  for (const auto& [id, row] : fSettingRows) {
    auto it = row.Pairs.find(aID);
    if (it != row.Pairs.end())
      return it->second.second;
  }
  return nullptr;
}

QComboBox* tLessonPropertiesFrame::LessonCombo() const
{
  tListBoxItemSubControls* row = DetailRow(120);
  return row ? row->ComboBox() : nullptr;
}

void tLessonPropertiesFrame::BuildDetailList(int aID)
{
  // The old rows are deleted by Clear, so everything that points into them (the setting-row map,
  // the status label and the stepper couplings) is reset before anything new is added.
  fIsBuilding = true;
  ListBox_DetailList->Clear();
  fSettingRows.clear();
  fInstrumentStatus = nullptr;
  fLists->SteppersInterchange.clear();
  // Group 100 is the description page: the memo and its check box, with no detail rows.
  Memo_Description->setVisible(aID == 100);
  CheckBox_ShowExamples->setVisible(aID == 100);
  ListBox_DetailList->setVisible(aID != 100);
  if (!fEditedLesson) {
    fIsBuilding = false;
    return;
  }
  // Optional rows are added only when the lesson lists them as visible settings.
  const tLessonSettingIDs visible = fEditedLesson->GetVisibleSettings();
  const bool hasSetup = fEditedLesson->ExSetup() != nullptr;
  switch (aID) {
    case 101:
      AddDetailStepper(102);
      AddDetailSeparator();
      if (visible.Contains(104))
        AddDetailCheckBox(104);
      AddDetailStepper(103);
      if (hasSetup) {
        AddDetailHeader(gProgStr.Lines(4780));
        // Row 105 uses its alternative label only when 108 is visible and 107 is not.
        AddDetailCtrlSettingItem(105, false, false, visible.Contains(108) && !visible.Contains(107));
        for (int id : {109, 111, 113, 115})
          AddDetailCtrlSettingItem(id, false, false, false);
        if (visible.Contains(121))
          AddDetailCtrlSettingItem(121, false, false, false);
      }
      break;
    case 117: {
      AddDetailStepper(118, QStringLiteral("%d %%"));
      AddDetailCombo(120);
      AddDetailSeparator();
      AddDetailStepper(119, QStringLiteral("%d %%"));
      // Couples the 119 stepper (high) with the 118 stepper (low) at a minimum distance of 0.
      // CtrlStepper_Change hands every stepper change to each coupling.
      tStepperInterchange coupling;
      coupling.StepperHigh = Stepper(119);
      coupling.StepperLow = Stepper(118);
      coupling.MinDistance = 0;
      fLists->SteppersInterchange.push_back(coupling);
      break;
    }
    case 122:
      AddDetailCtrlSettingItem(125, false, false, false);
      AddDetailCtrlSettingItem(128, false, false, false);
      if (visible.Contains(129))
        AddDetailCtrlSettingItem(129, false, false, false);
      if (visible.Contains(127))
        AddDetailCtrlSettingItem(127, false, false, false);
      for (int id : {123, 132, 133, 134, 135, 136, 137})
        AddDetailCtrlSettingItem(id, false, false, false);
      // Row 138 takes the alternative texts for both radio buttons.
      AddDetailCtrlSettingItem(138, true, true, false);
      if (visible.Contains(139))
        AddDetailCheckBox(139);
      break;
    case 140:
      // The status row is placed above the instrument rows and filled at once; later clicks
      // refresh it through CheckUpdateInstrumentCtrlStatus.
      AddInstrumentStatusItem();
      CheckUpdateInstrumentCtrlStatus();
      AddDetailHeader(gProgStr.Lines(574));
      for (int id : {144, 146, 147, 142, 143, 145, 141})
        AddDetailCtrlSettingItem(id, false, false, false);
      AddDetailCtrlSettingItem(149, true, false, false);
      AddDetailHeader(gProgStr.Lines(576));
      AddDetailCtrlSettingItem(148, true, false, false);
      break;
    default: break;
  }
  // fIsBuilding is cleared first, because LeastHeightChanged does nothing while it is set.
  fIsBuilding = false;
  LeastHeightChanged();
}

void tLessonPropertiesFrame::AddDetailHeader(const QString& aText)
{
  tListBoxItemSubControls* row = fLists->AddDetailHeaderItem(aText);
  row->SetHeight(66);
  if (QLabel* label = row->TextLabel()) {
    label->setFont(KitFont(16, false, label));
    label->setAlignment(Qt::AlignCenter);
  }
}

void tLessonPropertiesFrame::AddDetailSeparator()
{
  // A separator is an empty footer row.
  fLists->AddDetailFooterItem(QString());
}

void tLessonPropertiesFrame::AddDetailStepper(int aID, const QString& aFormat)
{
  auto* row = new tListBoxItemSubControls(ListBox_DetailList, true, false, aID);
  row->SetTag(aID);
  row->SetHeight(cSettingRowHeight);
  row->resize(DetailWidth(), cSettingRowHeight);
  tCtrlStepperBase* stepper = row->AddStepper(LessonPropertyStr(aID));
  stepper->SetTag(aID);
  if (!aFormat.isEmpty())
    stepper->SetFormatString(aFormat);
  stepper->SetValueMin(fEditedLesson->GetSettingIntegerMin(aID));
  stepper->SetValueMax(fEditedLesson->GetSettingIntegerMax(aID));
  stepper->SetValue(fEditedLesson->GetSettingInteger(aID));
  // The stepper is captured, so the handler passes the exact stepper to CtrlStepper_Change, which
  // reads its Tag as the setting id.
  stepper->SetOnValueChanged([this, stepper](tSender) { CtrlStepper_Change(stepper); });
  AddHelpTopic(row->EnsureWidget(), aID);
}

void tLessonPropertiesFrame::AddDetailCheckBox(int aID)
{
  auto* row = new tListBoxItemSubControls(ListBox_DetailList, true, false, aID);
  row->SetTag(aID);
  // Check-box rows are 6 pixels taller than the other setting rows.
  row->SetHeight(cSettingRowHeight + 6);
  row->resize(DetailWidth(), cSettingRowHeight + 6);
  QCheckBox* box = row->AddCheckBox(true);
  box->setText(tProgStr::EscapeAmp(LessonPropertyStr(aID)));
  box->setChecked(fEditedLesson->GetSettingChecked(aID));
  // The lesson is changed directly. The building guard stops the setChecked made while loading
  // from writing the value back.
  connect(box, &QCheckBox::toggled, this, [this, aID](bool aChecked) {
    if (!fIsBuilding && fEditedLesson)
      fEditedLesson->SetSettingChecked(aID, aChecked);
  });
  AddHelpTopic(row->EnsureWidget(), aID);
}

void tLessonPropertiesFrame::AddDetailCombo(int aID)
{
  auto* row = new tListBoxItemSubControls(ListBox_DetailList, true, false, aID);
  row->SetTag(aID);
  row->SetHeight(cSettingRowHeight);
  row->resize(DetailWidth(), cSettingRowHeight);
  QComboBox* combo = row->AddComboBox(LessonPropertyStr(aID));
  combo->resize(200, combo->height());
  row->Realign();
  FillLessonCombo(combo);
  // The combo index maps to the value index + min. With a minimum of 0, the first entry stores 0
  // and the first lesson title stores 1.
  connect(combo, &QComboBox::currentIndexChanged, this, [this, aID](int aIndex) {
    if (!fIsBuilding && fEditedLesson && aIndex >= 0)
      SetLessonValue(aID, aIndex + fEditedLesson->GetSettingIntegerMin(aID));
  });
  AddHelpTopic(row->EnsureWidget(), aID);
}

void tLessonPropertiesFrame::FillLessonCombo(QComboBox* aCombo)
{
  QStringList titles;
  if (fModule)
    fModule->GetLessonTitles(titles);
  aCombo->clear();
  // A fixed first entry comes before the module's lesson titles. Without a module, or with no
  // titles, it is the only entry and the combo is disabled.
  aCombo->addItem(gProgStr.Lines(4327));
  aCombo->addItems(titles);
  const int index = fEditedLesson->GetSettingInteger(120) - fEditedLesson->GetSettingIntegerMin(120);
  // The reverse of the handler's mapping: value − min. A stored value outside the list selects the
  // fixed first entry.
  aCombo->setCurrentIndex(index >= 0 && index < aCombo->count() ? index : 0);
  aCombo->setEnabled(aCombo->count() > 1);
}

void tLessonPropertiesFrame::AddInstrumentStatusItem()
{
  tListBoxItemSubControls* row = fLists->AddDetailFooterItem(QString());
  row->SetHeight(80);
  QLabel* label = MakeLabel(row->EnsureWidget(), QString(), 13);
  label->setWordWrap(true);
  // The label lets mouse events through to the row beneath it.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->PlaceControl(label, tSubAlign::saClient, QMarginsF(15, 4, 15, 4));
  label->show();
  fInstrumentStatus = label;
}

void tLessonPropertiesFrame::AddDetailCtrlSettingItem(int aID, bool aAltUserChoice, bool aAltForced, bool aAltLabel)
{
  // An unavailable setting gets no row and no entry in fSettingRows, so later lookups for it find
  // nothing.
  if (!fEditedLesson->GetSettingAvailable(aID))
    return;
  const int width = DetailWidth();
  auto* row = new tListBoxItemSubControlList(ListBox_DetailList, true, true, aID);
  row->SetTag(aID);
  row->SetHeight(cSettingRowHeight);
  row->resize(width, cSettingRowHeight);
  tSettingRow& parts = fSettingRows[aID];
  // Reset to an empty tSettingRow, so nothing from an earlier entry under the same id carries
  // over.
  parts = tSettingRow();
  parts.Row = row;

  // The two radio buttons at the right edge: the forced one flush right, the user's choice left
  // of it.
  parts.Forced = row->AddSubRadioButton(false);
  // The radio tags are the values OnDetailCtrlRadioClicked writes as the setting's integer: 1 for
  // the user's choice, 2 for forced.
  parts.Forced->SetTag(2);
  parts.Forced->setText(tProgStr::EscapeAmp(gProgStr.Lines(aAltForced ? 561 : 570)));
  // Both text widths are measured once and cached, with a negative value meaning not yet measured.
  // The user's-choice width is always measured on string 558, even when 560 is shown, so both
  // button columns line up across rows.
  if (fTextWidthForceSetting < 0)
    fTextWidthForceSetting = parts.Forced->fontMetrics().horizontalAdvance(parts.Forced->text());
  const int forcedWidth = int(fTextWidthForceSetting) + 35;
  // For example, a detail width of 479 and a text width of 60 give forcedWidth 95 at x 384. A
  // 70-pixel user text gives 100 at x 284, and the label gets max(10, 479 − 95 − 100 − 20) = 264
  // pixels from x 15.
  parts.Forced->setGeometry(width - forcedWidth, 0, forcedWidth, cSettingRowHeight);

  parts.UserChoice = row->AddSubRadioButton(false);
  parts.UserChoice->SetTag(1);
  parts.UserChoice->setText(tProgStr::EscapeAmp(gProgStr.Lines(aAltUserChoice ? 560 : 558)));
  if (fTextWidthUserChoice < 0)
    fTextWidthUserChoice = parts.UserChoice->fontMetrics().horizontalAdvance(gProgStr.Lines(558));
  const int userWidth = int(fTextWidthUserChoice) + 30;
  parts.UserChoice->setGeometry(width - forcedWidth - userWidth, 0, userWidth, cSettingRowHeight);
  row->PlaceControl(parts.Forced, tSubAlign::saTopRight, {});
  row->PlaceControl(parts.UserChoice, tSubAlign::saTopRight, {});

  QLabel* label = row->AddSubLabel(LessonPropertyStr(aID, aAltLabel), true);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(15, 0, std::max(10, width - forcedWidth - userWidth - 20), cSettingRowHeight);

  // Every state other than cssUserMayChoose checks the forced button.
  const tControlSettingState state = EnumFromOrd<tControlSettingState>(fEditedLesson->GetSettingInteger(aID));
  (state == tControlSettingState::cssUserMayChoose ? parts.UserChoice : parts.Forced)->setChecked(true);
  for (TRadiobutton* radio : {parts.UserChoice, parts.Forced})
    connect(radio, &QRadioButton::toggled, this, [this, aID, radio](bool aChecked) {
      if (aChecked && !fIsBuilding)
        OnDetailCtrlRadioClicked(aID, radio->Tag());
    });

  AddDetailCtrlSettingSubItems(parts, aID);
  AddHelpTopic(row->EnsureWidget(), aID);
  // The row is expanded without animation, to its starting height.
  ExpandDetailCtrlSettingItem(aID, false);
}

// The stepper is 70 wide, cValueRight from the right edge, with its 200-pixel label ending 5
// pixels left of it. With a width of 479 the stepper sits at x 394 and the label at x 189. The
// return value is the new bottom, aTop + 22.
double tLessonPropertiesFrame::AddStepperPair(tSettingRow& aRow, int aValueID, double aTop)
{
  const int width = DetailWidth();
  QLabel* label = nullptr;
  tCtrlStepperBase* stepper = nullptr;
  aRow.Row->AddSubLabelStepper(LessonPropertyStr(aValueID), label, stepper);
  if (auto* custom = dynamic_cast<tCtrlStepperCustom*>(stepper))
    custom->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_CourseEditLesson_Stepper);
  stepper->SetTag(aValueID);
  stepper->setGeometry(width - cValueRight - 70, int(aTop), 70, 22);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setGeometry(stepper->x() - 5 - 200, int(aTop), 200, 22);
  aRow.Row->PlaceControl(stepper, tSubAlign::saTopRight, {});
  aRow.Row->PlaceControl(label, tSubAlign::saTopRight, {});
  stepper->SetValueMin(fEditedLesson->GetSettingIntegerMin(aValueID));
  stepper->SetValueMax(fEditedLesson->GetSettingIntegerMax(aValueID));
  stepper->SetValue(fEditedLesson->GetSettingInteger(aValueID));
  stepper->SetOnValueChanged([this, stepper](tSender) { CtrlStepper_Change(stepper); });
  aRow.Pairs[aValueID] = {label, stepper};
  return aTop + 22;
}

void tLessonPropertiesFrame::AddDetailCtrlSettingSubItems(tSettingRow& aRow, int aID)
{
  const int width = DetailWidth();
  // Sub controls stack below the top line: segment buttons 19 high, a choice combo 2 below that
  // and 22 high, each stepper pair 6 below and 22 high. For example, row 105 with both values
  // available ends at cSettingRowHeight + 2 + 22 + 6 + 22 + 6 + 22 = cSettingRowHeight + 80.
  double bottom = cSettingRowHeight;
  if (IsOnOffSetting(aID)) {
    tCtrlSkinBtnSegmentedList* segments = aRow.Row->AddSubSegmentButtons(2);
    segments->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_CourseEditLesson_Stepper);
    segments->GetButton(0)->SetText(gProgStr.Lines(569));
    segments->GetButton(1)->SetText(gProgStr.Lines(568));
    segments->setGeometry(width - cValueRight - 120, int(bottom), 120, 19);
    aRow.Row->PlaceControl(segments, tSubAlign::saTopRight, {});
    // Index 1 is the checked state, matching OnDetailCtrlSegmentButtonsClicked, which stores
    // aIndex == 1.
    segments->SetItemIndex(fEditedLesson->GetSettingChecked(aID) ? 1 : 0);
    segments->OnChanged = [this, aID, segments](tSender) {
      if (!fIsBuilding)
        OnDetailCtrlSegmentButtonsClicked(aID, segments->ItemIndex());
    };
    aRow.Segments = segments;
    bottom += 19;
  }
  const int choiceID = ChoiceIDOf(aID);
  // Row 129's combo is added below its stepper pair, further down.
  if (choiceID != 0 && aID != 129) {
    bottom = bottom + 2;
    tCtrlComboBox* combo = aRow.Row->AddSubCustomCombo(QString(), false);
    combo->setGeometry(width - cValueRight - 300, int(bottom), 300, 22);
    aRow.Row->PlaceControl(combo, tSubAlign::saTopRight, {});
    aRow.Choice = combo;
    aRow.ChoiceID = choiceID;
    bottom += 22;
  }
  if (aID == 105) {
    for (int valueID : {107, 108})
      if (fEditedLesson->GetSettingAvailable(valueID))
        bottom = AddStepperPair(aRow, valueID, bottom + 6);
  } else if (aID == 109) {
    bottom = AddStepperPair(aRow, 110, bottom + 6);
  } else if (aID == 129) {
    if (fEditedLesson->GetSettingAvailable(131))
      bottom = AddStepperPair(aRow, 131, bottom + 6);
    // Row 129's combo comes last, so the bottom is not advanced after it.
    bottom = bottom + 4;
    tCtrlComboBox* combo = aRow.Row->AddSubCustomCombo(QString(), false);
    combo->setGeometry(width - cValueRight - 300, int(bottom), 300, 22);
    aRow.Row->PlaceControl(combo, tSubAlign::saTopRight, {});
    aRow.Choice = combo;
    aRow.ChoiceID = choiceID;
  } else if (aID == 128) {
    // Row 128 has only a fixed, 68-pixel note under its top line.
    aRow.Note = MakeLabel(aRow.Row->EnsureWidget(), gProgStr.Lines(572), 12, 0xFFC8CED8);
    aRow.Note->setWordWrap(true);
    aRow.Note->setGeometry(15, cSettingRowHeight, width - 30, 68);
    aRow.Row->PlaceControl(aRow.Note, tSubAlign::saTopRight, {});
  }

  if (aRow.Choice) {
    tControlledSetting setting{};
    tExSetupBase* setup = fEditedLesson->ExSetup();
    // The items come from the setup's permission enumeration, each with its id. Without a setup,
    // or when the value id maps to no controlled setting, the combo stays empty.
    if (setup && tCourseLesson::SettingIDToControlledSetting(aRow.ChoiceID, setting)) {
      const tExPermissions& permissions = setup->Permissions();
      const int count = permissions.EnumerationCount(setting);
      for (int i = 0; i < count; ++i) {
        QString text;
        int32_t id = 0;
        permissions.EnumerationElement(setting, i, text, id);
        aRow.Choice->AddItem(text, id);
      }
      // When 108 is unavailable, row 105's second choice is relabelled.
      if (aID == 105 && !fEditedLesson->GetSettingAvailable(108) && count > 1)
        aRow.Choice->SetItemText(1, gProgStr.Lines(5192));
    }
    // Selection goes by the stored value's id, not by position.
    aRow.Choice->SelectItemByID(fEditedLesson->GetSettingInteger(aRow.ChoiceID));
    tCtrlComboBox* combo = aRow.Choice;
    const int choiceValueID = aRow.ChoiceID;
    combo->OnChanged = [this, aID, choiceValueID, combo](tSender) {
      if (!fIsBuilding)
        ComboControl_Change(aID, choiceValueID, combo);
    };
  }
}

void tLessonPropertiesFrame::AddHelpTopic(QWidget* aRow, int aID)
{
  // Steppers 102, 103, 118 and 119 and combo 120 get their hints on the control itself, and 104 on
  // its row. Other rows from 105 up take their hint from the permissions of their controlled
  // setting, and get none when that hint number is 0 or below.
  auto onStepper = [&](int aText) {
    if (tCtrlStepperBase* stepper = Stepper(aID))
      tHelpTopics::Add(stepper, aText, 0, 0, tReferencePoint::rpsCenter);
  };
  switch (aID) {
    case 102: onStepper(6822); return;
    case 103: onStepper(6826); return;
    case 118: onStepper(6830); return;
    case 119: onStepper(6834); return;
    case 104: tHelpTopics::Add(aRow, 6824, 25, 15, tReferencePoint::rpsTopLeft); return;
    case 120:
      if (QComboBox* combo = LessonCombo())
        tHelpTopics::Add(combo, 6832, 0, 0, tReferencePoint::rpsCenter);
      return;
    default: break;
  }
  tControlledSetting setting{};
  if (aID < 105 || !tCourseLesson::SettingIDToControlledSetting(aID, setting))
    return;
  const int hint = tExPermissions::ControlToHelpHint(setting, true);
  if (hint <= 0)
    return;
  // fIndentHelpTopic flips after each added hint, so the horizontal offsets of successive hinted
  // rows alternate between −0.3 and −0.4.
  tHelpTopics::Add(aRow, hint, fIndentHelpTopic ? -0.3 : -0.4, 0.0, 0);
  fIndentHelpTopic = !fIndentHelpTopic;
}

// The row's height is 6 below the lowest visible sub control, or cSettingRowHeight when none is
// shown. The sub controls are visible only while the setting is forced.
void tLessonPropertiesFrame::ExpandDetailCtrlSettingItem(int aID, bool aAnimate)
{
  if (aID < cFirstID || aID > cLastID) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tLessonPropertiesFrame.ExpandDetailCtrlSettingItem: Tag:%d Low:%d, High:%d"),
                 {aID, cFirstID, cLastID}));
    return;
  }
  auto it = fSettingRows.find(aID);
  if (it == fSettingRows.end())
    return;
  tSettingRow& row = it->second;
  const bool forced = EnumFromOrd<tControlSettingState>(fEditedLesson->GetSettingInteger(aID)) !=
                      tControlSettingState::cssUserMayChoose;
  auto bottomOf = [](const QWidget* w) { return double(w->y() + w->height()); };
  auto pair = [&](int aValueID) -> std::pair<QLabel*, tCtrlStepperBase*> {
    auto p = row.Pairs.find(aValueID);
    return p == row.Pairs.end() ? std::pair<QLabel*, tCtrlStepperBase*>{nullptr, nullptr} : p->second;
  };
  auto showPair = [&](int aValueID, bool aVisible, double& aBottom) {
    auto [label, stepper] = pair(aValueID);
    if (!stepper)
      return;
    label->setVisible(aVisible);
    stepper->setVisible(aVisible);
    if (aVisible)
      aBottom = std::max(aBottom, bottomOf(stepper));
  };
  double bottom = -1;
  if (row.Segments)
    row.Segments->setVisible(forced);
  if (row.Choice && aID != 129)
    row.Choice->setVisible(forced);
  if (row.Note)
    row.Note->setVisible(forced);

  switch (aID) {
    case 105: {
      // For row 105 the choice index decides the pairs: index 1 shows both 107 and 108, index 2 or
      // more shows only 107, and index 0 shows neither.
      const int index = row.Choice ? row.Choice->ItemIndex() : -1;
      if (forced)
        bottom = bottomOf(row.Choice);
      double pairs = -1;
      showPair(107, forced && index > 0, pairs);
      showPair(108, forced && index == 1, pairs);
      if (forced && index >= 1 && pairs > 0)
        bottom = pairs;
      break;
    }
    case 109: {
      // The 110 pair shows only when the setting is forced and the segment buttons stand at index
      // 1.
      const bool on = forced && row.Segments->ItemIndex() == 1;
      double pairs = -1;
      showPair(110, on, pairs);
      if (forced)
        bottom = on && pairs > 0 ? pairs : bottomOf(row.Segments);
      break;
    }
    case 129: {
      const bool on = forced && row.Segments->ItemIndex() == 1;
      double pairs = -1;
      showPair(131, on, pairs);
      // Unlike other rows, 129's combo depends on the segment buttons too, not on the forced state
      // alone.
      row.Choice->setVisible(on);
      if (on)
        bottom = bottomOf(row.Choice);
      else if (forced)
        bottom = bottomOf(row.Segments);
      break;
    }
    case 111:
    case 113:
    case 115:
    case 123:
    case 125:
      if (forced && row.Choice)
        bottom = bottomOf(row.Choice);
      break;
    case 128:
      if (forced)
        bottom = bottomOf(row.Note);
      break;
    // Row 138 never grows beyond its top line.
    case 138: break;
    default:
      if (forced && row.Segments)
        bottom = bottomOf(row.Segments);
      break;
  }

  // For example, a lowest bottom of 80 gives a row height of 86.
  const double height = bottom > 0 ? bottom + 6 : cSettingRowHeight;
  // A running animation is stopped first, so a quick second click starts from the height reached
  // so far.
  if (row.Animation)
    row.Animation->stop();
  // An unchanged height ends here, with no least-height notice.
  if (height == row.Row->Height())
    return;
  if (!aAnimate || !gAnimateRows) {
    row.Row->SetHeight(height);
    LeastHeightChanged();
    return;
  }
  // The animation is a child of the row, so it goes with the row, and DeleteWhenStopped frees it
  // when it ends.
  auto* animation = new QVariantAnimation(row.Row);
  animation->setStartValue(row.Row->Height());
  animation->setEndValue(height);
  animation->setDuration(200);
  animation->setEasingCurve(QEasingCurve::Linear);
  tListBoxItemSubControlList* target = row.Row;
  // The row is the context object, so height updates stop if the row is deleted mid-animation.
  connect(animation, &QVariantAnimation::valueChanged, target,
          [target](const QVariant& aValue) { target->SetHeight(aValue.toDouble()); });
  // The panel's least height follows once the row has its new height.
  connect(animation, &QVariantAnimation::finished, this, [this] { LeastHeightChanged(); });
  row.Animation = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- Events ------------------------------------------------------------------------------------

void tLessonPropertiesFrame::OnDetailCtrlRadioClicked(int aID, int aRadioTag)
{
  if (!fEditedLesson)
    return;
  // The clicked radio's tag is stored as the setting's value.
  fEditedLesson->SetSettingInteger(aID, aRadioTag);
  CheckUpdateInstrumentCtrlStatus();
  ExpandDetailCtrlSettingItem(aID, true);
  auto it = fSettingRows.find(aID);
  // Only when the setting is now forced are its segment buttons visible, and only then does their
  // value matter.
  if (it != fSettingRows.end() && it->second.Segments && it->second.Segments->isVisibleTo(it->second.Row->Widget())) {
    // The buttons show the forced value; as after a click on them, the forced answer
    // instruments are checked once this click has finished.
    const int index = fEditedLesson->GetSettingChecked(aID) ? 1 : 0;
    // The building guard keeps SetItemIndex from firing OnChanged. The handler is then called
    // once, explicitly.
    fIsBuilding = true;
    it->second.Segments->SetItemIndex(index);
    fIsBuilding = false;
    OnDetailCtrlSegmentButtonsClicked(aID, index);
  }
}

void tLessonPropertiesFrame::OnDetailCtrlSegmentButtonsClicked(int aID, int aIndex)
{
  if (!fEditedLesson)
    return;
  fEditedLesson->SetSettingChecked(aID, aIndex == 1);
  // Only 109 and 129 show or hide sub controls according to the segment buttons.
  if (aID == 109 || aID == 129)
    ExpandDetailCtrlSettingItem(aID, true);
  // After the click has finished: the correction may rebuild the list and so remove the row whose
  // button was clicked.
  QMetaObject::invokeMethod(
      this,
      [this, aID] {
        CorrectForcedInstruments(aID);
        CheckUpdateInstrumentCtrlStatus();
      },
      Qt::QueuedConnection);
}

void tLessonPropertiesFrame::ComboControl_Change(int aRowID, int aValueID, tCtrlComboBox* aCombo)
{
  // The combo stores the selected item's id under the value id. 106 is row 105's choice, which
  // decides which stepper pairs row 105 shows.
  SetLessonValue(aValueID, aCombo->GetSelectedID());
  if (aValueID == 106)
    ExpandDetailCtrlSettingItem(aRowID, true);
}

void tLessonPropertiesFrame::CtrlStepper_Change(tCtrlStepperBase* aStepper)
{
  // Each stepper's Tag is its setting id. Every coupling sees every change and acts only on its
  // own steppers.
  SetLessonValue(aStepper->Tag(), aStepper->Value());
  for (const tStepperInterchange& coupling : fLists->SteppersInterchange)
    coupling.StepperChanged(aStepper);
}

void tLessonPropertiesFrame::CheckBox_InstructionLessonChange()
{
  // The check box changes which groups exist, so both lists are rebuilt.
  BuildMasterList();
  UpdateMasterListSettings();
  RebuildDetailList();
}

void tLessonPropertiesFrame::SetLessonValue(int aID, int aValue)
{
  if (!fEditedLesson)
    return;
  fEditedLesson->SetSettingInteger(aID, aValue);
  // Every value change refreshes the group summaries, for example the question counts of group
  // 101.
  UpdateMasterListSettings();
}

// Returns whether the permissions changed the forced instruments. When they did, the detail list
// is rebuilt to show the corrected values.
bool tLessonPropertiesFrame::CorrectForcedInstruments(int aID)
{
  kvAssert(fEditedLesson != nullptr,
           QStringLiteral("tLessonPropertiesFrame.CorrectForcedInstruments: fEditedLesson not assigned"));
  kvAssert(fEditedLesson->ExSetup() != nullptr,
           QStringLiteral("tLessonPropertiesFrame.CorrectForcedInstruments: fEditedLesson.ExSetup not assigned"));
  tControlledSetting setting{};
  // A row id that maps to no controlled setting has nothing to correct.
  if (!tCourseLesson::SettingIDToControlledSetting(aID, setting))
    return false;
  const bool changed = fEditedLesson->ExSetup()->Permissions().CorrectForcedInstruments(setting);
  if (changed)
    RebuildDetailList();
  return changed;
}

void tLessonPropertiesFrame::CheckUpdateInstrumentCtrlStatus()
{
  // Does nothing unless the status row of group 140 exists and the lesson has a setup.
  if (!fInstrumentStatus || !fEditedLesson || !fEditedLesson->ExSetup())
    return;
  tExSetupBase* setup = fEditedLesson->ExSetup();
  QString upper;
  QString lower;
  setup->Permissions().GetUpperLowerInstrumentList(setup->ExerciseID(), upper, lower);
  // Three lines: a heading, then the upper and the lower instrument list, each after its own label
  // and a colon.
  fInstrumentStatus->setText(gProgStr.Lines(580) + QStringLiteral("\n") + gProgStr.Lines(3790) + gProgStr.GetColon(1) +
                             upper + QStringLiteral("\n") + gProgStr.Lines(3791) + gProgStr.GetColon(1) + lower);
}
