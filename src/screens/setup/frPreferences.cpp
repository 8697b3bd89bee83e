// The preferences screen: master list, row builders per page, handlers and dependent rows.
#include "screens/setup/frPreferences.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtn.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlStepper.h"
#include "courses/uCourseIconAssets.h"
#include "foundation/uBaseUtils_Widgets.h"
#include "foundation/uElidedText.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/uKorKernel.h"
#include "screens/editors/uFrameHosting.h"
#include "sound/uAudioInput.h"
#include "sound/uMidi.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiOut.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <utility>

namespace {

using enum tPreferenceSettingID;

// The one preferences screen. CreateShow makes it, FreeInstance deletes it, and CreateShow also
// deletes it and starts afresh when Rectangle_Main has gone with a former host. Instance hands it
// out and is nullptr before the first show.
tPreferencesFrame* gPreferencesFrame = nullptr;

// The remote-control settings are read as groups of four consecutive IDs: an enable check box
// followed by three combo boxes. The page builder walks seven such groups from cRemoteFirst.
// ComboBox_Change and UpdateRemoteNumberOptions pick the group's third member by (id -
// cRemoteFirst) % 4 == 2. For example, first+6 gives 6 % 4 == 2, so a change there refills
// first+7.
constexpr int cRemoteFirst = int(RemoteNewQuestion);
constexpr int cRemoteLast = int(RemoteInsertToneNumber);
constexpr tAlphaColor cTextColor = 0xFF202020;
constexpr tAlphaColor cHeaderColor = 0xFF6E6E6E;
constexpr tAlphaColor cDetailColor = 0xFF6A6A6A;
// The room between the title band and a page's first row.
constexpr int cPageTopGap = 12;

// The dynamic property under which each control keeps a pointer to its row. SetRowOf writes it and
// RowOf reads it back, so a handler can get from the sending control to the setting it edits.
const char* const cTagRowProperty = "kvPreferenceRow";

// A header, sub-header or footer row: wrapped text in the colours of its kind.
class tPreferencesHeaderItem : public TListBoxItem
{
public:
  // A non-selectable text row for the master and detail lists. Its kind picks the font size and
  // the text's placement within the row.
  tPreferencesHeaderItem(TListBox* aOwner, tDetailHeaderItemType aType) : TListBoxItem(aOwner), fType(aType) {}
  tDetailHeaderItemType Type() const { return fType; }
  // At the top of a page: as high as its words at the row's width and the room under them, so
  // that its words stand right under the gap below the band.
  void SetFitToWords()
  {
    fFitToWords = true;
    Resized();
  }
  // Recomputes the height only after SetFitToWords and only once the row is wider than its 15 px
  // side margins. The height is the wrapped words' height rounded up, plus the 2 above and 5 below
  // that Paint leaves for a non-footer. For example, words 17.3 high at width-30 give 18 + 7 = 25.
  void Resized() override
  {
    if (!fFitToWords || width() <= 30)
      return;
    const bool sub = fType == tDetailHeaderItemType::dhtSubHeader;
    // The same font Paint sets, so the measured height matches what is drawn.
    const QFontMetricsF metrics(KitFont(sub ? 13 : 12, sub, PaintDevice()));
    const QRectF words =
        metrics.boundingRect(QRectF(0, 0, width() - 30, 10000), Qt::TextWordWrap | Qt::AlignLeft, Text());
    SetHeight(std::ceil(words.height()) + 2 + 5);
  }
  // An empty text draws nothing, which turns blank headers into plain gaps. Footers hang from the
  // top (4 above, 2 below); headers and sub-headers sit on the bottom (2 above, 5 below), close to
  // the row that follows them.
  void Paint(QPainter& aCanvas) override
  {
    if (Text().isEmpty())
      return;
    const bool footer = fType == tDetailHeaderItemType::dhtFooter;
    aCanvas.setFont(KitFont(fType == tDetailHeaderItemType::dhtSubHeader ? 13 : 12,
                            fType == tDetailHeaderItemType::dhtSubHeader, aCanvas.device()));
    aCanvas.setPen(ToQColor(FontColor()));
    const QRectF r = QRectF(rect()).adjusted(15, footer ? 4 : 2, -15, footer ? -2 : -5);
    aCanvas.drawText(r, Qt::TextWordWrap | Qt::AlignLeft | (footer ? Qt::AlignTop : Qt::AlignBottom), Text());
  }

private:
  tDetailHeaderItemType fType;
  bool fFitToWords = false;
};

// Stored as a plain QObject*. The pointer is not owned and must not outlive the row; rows and
// their controls are deleted together when the detail list is cleared.
void SetRowOf(QObject* aControl, tListBoxItemPreferences* aRow)
{
  aControl->setProperty(cTagRowProperty, QVariant::fromValue(static_cast<QObject*>(aRow)));
}

// Looks first at the property SetRowOf set, then at the row the sub-control base class records
// itself. A null control gives nullptr, and so does an owner that is not a
// tListBoxItemPreferences, which the handlers report as a warning.
tListBoxItemPreferences* RowOf(QObject* aControl)
{
  if (!aControl)
    return nullptr;
  auto* row = qobject_cast<tListBoxItemPreferences*>(aControl->property(cTagRowProperty).value<QObject*>());
  if (row)
    return row;
  return qobject_cast<tListBoxItemPreferences*>(tCustomListBoxItemSubCtrl::RowOf(aControl));
}

QString StepperFormat()
{
  return QStringLiteral("%d ") + gProgStr[153];
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rows

tListBoxItemPreferences::tListBoxItemPreferences(QWidget* aOwner, int aSettingID, int aEnumValue)
    : tListBoxItemSubControls(aOwner, false, false, aEnumValue), fSettingID(aSettingID)
{
  // The tag repeats the setting ID. Radiobutton_Change compares the two and refuses to store
  // anything when they differ.
  SetTag(aSettingID);
}

tPreferencesMasterItem::tPreferencesMasterItem(TListBox* aOwner) : TListBoxItem(aOwner) {}

// Repaints only on a real change, because UpdateMasterItemDetails resets every row's detail after
// each stored setting.
void tPreferencesMasterItem::SetDetailText(const QString& aValue)
{
  if (fDetailText == aValue)
    return;
  fDetailText = aValue;
  update();
}

// Without detail text the title fills the row, centred vertically. With detail text the title
// takes the upper 55 % (bottom-aligned) and the detail the rest. For example, a 44-high row leaves
// r 38 high, giving a title band 20.9 high and a detail band 17.1 high. Both texts are elided to
// the row's width.
void tPreferencesMasterItem::Paint(QPainter& aCanvas)
{
  if (IsSelected())
    aCanvas.fillRect(rect(), ToQColor(0xFFE8F1FB));
  const QRectF r = QRectF(rect()).adjusted(20, 3, -10, -3);
  aCanvas.setFont(KitFont(15, false, aCanvas.device()));
  aCanvas.setPen(ToQColor(cTextColor));
  const QRectF titleRect(r.left(), r.top(), r.width(), fDetailText.isEmpty() ? r.height() : r.height() * 0.55);
  aCanvas.drawText(titleRect, Qt::AlignLeft | (fDetailText.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom),
                   ElidedText(aCanvas.fontMetrics(), aCanvas.font(), Text(), Qt::ElideRight, r.width()));
  if (!fDetailText.isEmpty()) {
    aCanvas.setFont(KitFont(12, false, aCanvas.device()));
    aCanvas.setPen(ToQColor(cDetailColor));
    const QRectF detailRect(r.left(), titleRect.bottom(), r.width(), r.bottom() - titleRect.bottom());
    aCanvas.drawText(detailRect, Qt::AlignLeft | Qt::AlignVCenter,
                     ElidedText(aCanvas.fontMetrics(), aCanvas.font(), fDetailText, Qt::ElideRight, r.width()));
  }
  // A separator along the bottom pixel, indented 20 px. ListBox_MasterListChange keeps the
  // selection bar one pixel shorter than the row so this line stays visible.
  aCanvas.setPen(ToQColor(0xFFEAEAEA));
  aCanvas.drawLine(QPointF(20, height() - 0.5), QPointF(width(), height() - 0.5));
}

// ---------------------------------------------------------------------------------------------
// Life cycle

tPreferencesFrame* tPreferencesFrame::CreateShow(QWidget* aParent, int aMasterItem)
{
  // Without a host there is nothing to place Rectangle_Main in. The call warns and returns
  // nullptr, and leaves any existing instance unchanged.
  if (!aParent) {
    kvWarnInternal(QStringLiteral("tPreferencesFrame.CreateShow: aParent not TComponent"));
    return nullptr;
  }
  // fMainGuard is a QPointer to Rectangle_Main, so it reads null once that frame was destroyed
  // with a former host.
  if (gPreferencesFrame && !gPreferencesFrame->fMainGuard) {
    // A host that went away took the screen's rows along: start afresh.
    delete gPreferencesFrame;
    gPreferencesFrame = nullptr;
  }
  if (!gPreferencesFrame)
    gPreferencesFrame = new tPreferencesFrame();
  // The hosting object moves Rectangle_Main into aParent and fills it. The tPreferencesFrame
  // widget itself stays parentless.
  gPreferencesFrame->fHosting->Host(aParent);
  gPreferencesFrame->Rectangle_Main->raise();
  // Must be set before ShowSettings, because FillMasterList ends by selecting this master row and
  // building its page.
  gPreferencesFrame->fMasterItemSelected = aMasterItem;
  gPreferencesFrame->ShowSettings();
  return gPreferencesFrame;
}

tPreferencesFrame* tPreferencesFrame::Instance()
{
  return gPreferencesFrame;
}

void tPreferencesFrame::FreeInstance()
{
  delete gPreferencesFrame;
  gPreferencesFrame = nullptr;
}

// Builds the screen inside Rectangle_Main: the master list, fixed at 400 px, on the left, and the
// detail column on the right taking the remaining width. The detail column stacks the 40 px title
// band, the fixed top gap and the detail list.
tPreferencesFrame::tPreferencesFrame() : QWidget(nullptr), fVMPreferences(std::make_unique<tVMPreferences>())
{
  setObjectName(QStringLiteral("tPreferencesFrame"));
  resize(900, 700);
  Rectangle_Main = new QFrame(this);
  Rectangle_Main->setObjectName(QStringLiteral("Rectangle_Main"));
  Rectangle_Main->resize(900, 700);
  // Its lists' scroll bars in the light look: the window's translucent white handle is lost on
  // the white lists.
  Rectangle_Main->setStyleSheet(QStringLiteral("#Rectangle_Main { background: #FFFFFFFF; border: none; }") +
                                TDataModule_Styling::StyleSheet(QStringLiteral("lightscrollbarstyle")));
  auto* layout = new QHBoxLayout(Rectangle_Main);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  ListBox_MasterList = new TListBox(Rectangle_Main);
  ListBox_MasterList->setObjectName(QStringLiteral("ListBox_MasterList"));
  ListBox_MasterList->setFixedWidth(400);
  ListBox_MasterList->setStyleSheet(TDataModule_Styling::StyleSheet(QStringLiteral("transparentlistboxstyle")));
  ListBox_MasterList->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(ListBox_MasterList);
  // Clicks on a cell are mapped back to their row. Headers and blank rows are not selectable and
  // are ignored.
  connect(ListBox_MasterList, &QListWidget::itemClicked, this, [this](QListWidgetItem* aCell) {
    TListBoxItem* row = ListBox_MasterList->ItemOfCell(aCell);
    if (row && row->Selectable())
      ListBox_MasterListChange(row);
  });

  // The 6 px blue bar marking the chosen master row. It ignores the mouse so clicks reach the row
  // under it. ListBox_MasterListChange moves it into the chosen row's widget.
  Rectangle_SelectedItem = new QFrame(ListBox_MasterList->viewport());
  Rectangle_SelectedItem->setObjectName(QStringLiteral("Rectangle_SelectedItem"));
  Rectangle_SelectedItem->setStyleSheet(QStringLiteral("background: #FF1E90FF; border: none;"));
  Rectangle_SelectedItem->setAttribute(Qt::WA_TransparentForMouseEvents);
  Rectangle_SelectedItem->hide();

  Rectangle_Detail = new QFrame(Rectangle_Main);
  Rectangle_Detail->setObjectName(QStringLiteral("Rectangle_Detail"));
  Rectangle_Detail->setStyleSheet(
      QStringLiteral("#Rectangle_Detail { background: #FFFBFBFB; border: none; border-left: 1px solid #FFF5F5F5; }"));
  auto* detailLayout = new QVBoxLayout(Rectangle_Detail);
  detailLayout->setContentsMargins(1, 0, 0, 0);
  detailLayout->setSpacing(0);
  Rectangle_DetailTopBar = new QFrame(Rectangle_Detail);
  Rectangle_DetailTopBar->setObjectName(QStringLiteral("Rectangle_DetailTopBar"));
  Rectangle_DetailTopBar->setFixedHeight(40);
  Rectangle_DetailTopBar->setStyleSheet(QStringLiteral("#Rectangle_DetailTopBar { background: #FFF0F0F0; }"));
  auto* barLayout = new QVBoxLayout(Rectangle_DetailTopBar);
  barLayout->setContentsMargins(0, 0, 0, 0);
  Label_DetailTitle = new QLabel(Rectangle_DetailTopBar);
  Label_DetailTitle->setObjectName(QStringLiteral("Label_DetailTitle"));
  // The title fills the band, so that its centred text stands in the band's middle (a 35 high
  // title at the band's foot set it 2.5 px low).
  Label_DetailTitle->setFixedHeight(40);
  Label_DetailTitle->setAlignment(Qt::AlignCenter);
  Label_DetailTitle->setTextFormat(Qt::PlainText);
  Label_DetailTitle->setFont(KitFont(20, false, Label_DetailTitle));
  Label_DetailTitle->setStyleSheet(QStringLiteral("color: #FF202020; background: transparent;"));
  barLayout->addWidget(Label_DetailTitle);
  detailLayout->addWidget(Rectangle_DetailTopBar);
  // Every page starts the same distance under its title band, also while it is scrolled.
  detailLayout->addSpacing(cPageTopGap);
  ListBox_Detail = new TListBox(Rectangle_Detail);
  ListBox_Detail->setObjectName(QStringLiteral("ListBox_Detail"));
  ListBox_Detail->setStyleSheet(TDataModule_Styling::StyleSheet(QStringLiteral("transparentlistboxstyle")));
  ListBox_Detail->setSelectionMode(QAbstractItemView::NoSelection);
  detailLayout->addWidget(ListBox_Detail, 1);
  layout->addWidget(Rectangle_Detail, 1);

  // Made hidden and tagged with its setting ID. The audio page shows its output device through a
  // combo row of its own.
  ComboBox_AudioOutDevice = new QComboBox(Rectangle_Detail);
  ComboBox_AudioOutDevice->setObjectName(QStringLiteral("ComboBox_AudioOutDevice"));
  ComboBox_AudioOutDevice->setProperty("kvTag", int(AudioOutDevice));
  ComboBox_AudioOutDevice->hide();

  // The filter watches Rectangle_Main's resizes, which the hosting layout drives.
  Rectangle_Main->installEventFilter(this);
  fMainGuard = Rectangle_Main;
  // Parked until CreateShow hosts it. fMainGuard is set first, so the guard already tracks the
  // frame the hosting object takes over.
  fHosting = new tFrameHosting(this, Rectangle_Main, tFrameHosting::tPlacement::fpFill);
  fHosting->Park();
}

tPreferencesFrame::~tPreferencesFrame()
{
  // Unbinds only what ShowSettings bound. A screen that was never shown, or was already closed by
  // Aftershow, has no notify event or MIDI callback to remove.
  if (fListening) {
    tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, nullptr));
    if (gMidi)
      gMidi->fOnDevicesChanged = nullptr;
  }
  RemoveMidiInActivity();
  RemoveAudioPeakProgress();
  // Rectangle_Main is deleted through the hosting object only while it still exists. A host that
  // went away has already taken it along.
  if (fMainGuard)
    fHosting->DeleteMain();
}

void tPreferencesFrame::Park()
{
  if (fMainGuard)
    fHosting->Park();
}

bool tPreferencesFrame::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  // Only width changes act. For example, a resize from 900x700 to 900x650 is ignored, while 900 to
  // 1000 wide calls Rectangle_MainResize once and records 1000.
  if (aWatched == Rectangle_Main && aEvent->type() == QEvent::Resize && Rectangle_Main->width() != fLastWidth) {
    fLastWidth = Rectangle_Main->width();
    Rectangle_MainResize();
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

// Runs on every show. The view model is prepared before the lists are filled, so titles, details
// and the selected page read current values.
void tPreferencesFrame::ShowSettings()
{
  fVMPreferences->PrepareToShow();
  FillMasterList();
  UpdateMasterItemDetails();
  // Rebinding on each show replaces whatever callback the MIDI object held.
  if (gMidi)
    gMidi->fOnDevicesChanged = [this](tSender) { DoMidiDevicesChanged(); };
  // fListening keeps a repeated show from registering a second GUI notify event; the destructor
  // and Aftershow remove the single registration.
  if (!fListening)
    tGUINotify::AddNotifyEvent(
        tGUINotifyEvent(this, [this](tSender, tGUINotifyEventType aType) { DoGUINotify(aType); }),
        QStringLiteral("tPreferencesFrame.ShowSettings"));
  fListening = true;
}

// The counterpart of ShowSettings when the screen closes. It unbinds both notifications and stops
// the peak meter and any MIDI input this screen started. Only then does it have the view model
// apply its changes.
void tPreferencesFrame::Aftershow()
{
  if (gMidi)
    gMidi->fOnDevicesChanged = nullptr;
  if (fListening)
    tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, nullptr));
  fListening = false;
  RemoveMidiInActivity();
  RemoveAudioPeakProgress();
  fVMPreferences->ApplyChangesOnClose();
}

void tPreferencesFrame::ApplyChangesOnExit()
{
  fVMPreferences->ApplyChangesOnExit();
}

// ---------------------------------------------------------------------------------------------
// Master list

TListBoxItem* tPreferencesFrame::AddMasterItem(int aSettingID)
{
  // Rows are 44 high, which gives room for the title and the detail line Paint splits them into.
  auto* item = new tPreferencesMasterItem(ListBox_MasterList);
  item->SetHeight(44);
  item->SetText(fVMPreferences->GetSettingIDTitleStr(aSettingID, -100));
  // The tag holds the setting ID. FindMasterItem and UpdateMasterItemDetails look rows up by it.
  item->SetTag(aSettingID);
  item->SetStyleLookup(QStringLiteral("ListBoxItemBottomDetailCustomStyle"));
  return item;
}

TListBoxItem* tPreferencesFrame::AddMasterHeaderItem(const QString& aText)
{
  auto* item = new tPreferencesHeaderItem(ListBox_MasterList, tDetailHeaderItemType::dhtHeader);
  // Not selectable and tagged -1, so clicks, FindMasterItem (tag > 0) and UpdateMasterItemDetails
  // (tag > 100) all pass it over. An empty text makes it a 20-high gap.
  item->SetSelectable(false);
  item->SetTag(-1);
  item->SetHeight(aText.isEmpty() ? 20 : 30);
  item->SetText(aText);
  item->SetFontColor(cHeaderColor);
  item->SetStyleLookup(QStringLiteral("ListBoxItemHeaderWhiteStyle"));
  return item;
}

void tPreferencesFrame::FillMasterList()
{
  ListBox_MasterList->BeginUpdate();
  // The bar lives in the list's viewport, so clearing the rows leaves it alone.
  Rectangle_SelectedItem->setParent(ListBox_MasterList->viewport());
  Rectangle_SelectedItem->hide();
  ListBox_MasterList->Clear();
  // Five general entries, a heading, eight profile entries, a blank gap and three final entries.
  for (tPreferenceSettingID id : {VocalRange, GRPStaff, TransposingInstrument, HomeScreen, GRPOptions})
    AddMasterItem(int(id));
  AddMasterHeaderItem(gProgStr[4740]);
  for (tPreferenceSettingID id : {PrimaryProfile, GRPKeyboardSettings, GRPFingerboardSettings, GRPProfileMetronome,
                                  GRPProfileClap, GRPMidiDevices, GRPRemoteControl, GRPAudio})
    AddMasterItem(int(id));
  AddMasterHeaderItem(QString());
  for (tPreferenceSettingID id : {GRPResetApp, Developer, About})
    AddMasterItem(int(id));
  ListBox_MasterList->EndUpdate();
  // Selection runs after EndUpdate, so the bar is placed against the finished rows.
  SelectMasterItem();
}

TListBoxItem* tPreferencesFrame::FindMasterItem(int aSettingID) const
{
  for (int i = 0; i < ListBox_MasterList->Count(); ++i) {
    TListBoxItem* item = ListBox_MasterList->ListItems(i);
    // Only positive tags count, and only their low bytes are compared, so headers (-1) never
    // match. The first matching row wins.
    if (item->Tag() > 0 && uint8_t(item->Tag()) == uint8_t(aSettingID))
      return item;
  }
  return nullptr;
}

void tPreferencesFrame::SelectMasterItem()
{
  // An ID with no master row selects nothing, and the detail page stays as it was.
  if (TListBoxItem* item = FindMasterItem(fMasterItemSelected))
    ListBox_MasterListChange(item);
}

void tPreferencesFrame::ListBox_MasterListChange(QObject* aSender)
{
  auto* item = qobject_cast<TListBoxItem*>(aSender);
  if (!item) {
    kvWarnInternal(QStringLiteral("tPreferencesFrame.ListBox_MasterListChange: Sender not TListBoxItem"));
    return;
  }
  // Both the list's tag and the detail page use the low byte of the row's tag as the setting ID.
  const int id = uint8_t(item->Tag());
  ListBox_MasterList->SetTag(id);
  ListBox_MasterList->SetItemIndex(item->Index());
  Rectangle_SelectedItem->setParent(item->EnsureWidget());
  // One pixel shorter than the row so the row's bottom separator stays visible. The max keeps the
  // bar at least 1 high for a row of height 0 or 1.
  Rectangle_SelectedItem->setGeometry(0, 0, 6, std::max(1, item->height() - 1));
  Rectangle_SelectedItem->show();
  Rectangle_SelectedItem->raise();
  // The band's title comes from the same title call the master row uses, so both read alike.
  Label_DetailTitle->setText(fVMPreferences->GetSettingIDTitleStr(id, -100));
  ShowDetailSettings(id);
}

void tPreferencesFrame::ListBox_MasterListTap(QPointF aPoint)
{
  // The tap arrives in global coordinates; ItemByPoint needs the viewport's.
  const QPointF local = ListBox_MasterList->viewport()->mapFromGlobal(aPoint.toPoint());
  TListBoxItem* item = ListBox_MasterList->ItemByPoint(local);
  if (item && item->Selectable())
    ListBox_MasterListChange(item);
}

void tPreferencesFrame::UpdateMasterItemDetails()
{
  ListBox_MasterList->BeginUpdate();
  for (int i = 0; i < ListBox_MasterList->Count(); ++i) {
    auto* item = qobject_cast<tPreferencesMasterItem*>(ListBox_MasterList->ListItems(i));
    // Only rows tagged above 100 have a detail line; the rest keep none.
    if (item && item->Tag() > 100)
      item->SetDetailText(fVMPreferences->GetSettingIDSettingStr(item->Tag()));
  }
  ListBox_MasterList->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// Row builders

TListBoxItem* tPreferencesFrame::AddDetailHeaderItem(const QString& aText, tDetailHeaderItemType aType)
{
  auto* item = new tPreferencesHeaderItem(ListBox_Detail, aType);
  item->SetSelectable(false);
  item->SetTag(-1);
  // Blank headers are 20 high, texts up to 70 characters 32, longer texts 60. For example, 71
  // characters give 60. The fixed heights hold until SetFitToWords recomputes a page's first
  // heading.
  item->SetHeight(aText.isEmpty() ? 20 : aText.size() <= 70 ? 32 : 60);
  item->SetText(aText);
  switch (aType) {
    case tDetailHeaderItemType::dhtHeader:
      item->SetStyleLookup(QStringLiteral("ListBoxItemHeaderWhiteStyle"));
      item->SetFontColor(cHeaderColor);
      break;
    case tDetailHeaderItemType::dhtSubHeader:
      item->SetStyleLookup(QStringLiteral("ListBoxItemSubHeaderWhiteStyle"));
      item->SetFontColor(cTextColor);
      break;
    case tDetailHeaderItemType::dhtFooter:
      item->SetStyleLookup(QStringLiteral("ListBoxItemFooterWhiteStyle"));
      item->SetFontColor(cDetailColor);
      break;
    // An unknown kind warns and falls back to the header look, keeping the default font colour.
    default:
      kvWarnInternal(
          QStringLiteral("tPreferencesFrame.AddDetailHeaderItem: unsupported value of tDetailHeaderItemType"));
      item->SetStyleLookup(QStringLiteral("ListBoxItemHeaderWhiteStyle"));
      break;
  }
  return item;
}

TListBoxItem* tPreferencesFrame::AddDetailInfoItem(const QString& aText, tAlphaColor aColor)
{
  // A plain 32-high coloured line. The About page uses it for the update status.
  auto* item = new TListBoxItem(ListBox_Detail);
  item->SetSelectable(false);
  item->SetTag(-1);
  item->SetStyleLookup(QStringLiteral("ListBoxItemTranspHeaderStyle"));
  item->SetHeight(32);
  item->SetText(aText);
  item->SetFontColor(aColor);
  return item;
}

tListBoxItemSubControls* tPreferencesFrame::AddDetailTransparentItem(double aHeight)
{
  auto* item = new tListBoxItemSubControls(ListBox_Detail, false, false, -1);
  item->SetSelectable(false);
  item->SetTag(-1);
  item->SetStyleLookup(QStringLiteral("ListBoxItemTransparentStyle"));
  item->SetHeight(aHeight);
  // Sized to the viewport's width at once, so controls placed against the right edge (the peak
  // meter's geometry, PlaceControl at saRight) land there before the list lays the row out.
  item->resize(ListBox_Detail->viewport()->width(), int(aHeight));
  return item;
}

tListBoxItemPreferences* tPreferencesFrame::AddCheckboxItem(int aSettingID, int aInsertIndex)
{
  // With a negative index the list itself is the row's owner. Otherwise the row is made in the
  // viewport and InsertItem puts it at aInsertIndex; UpdateMidiOutDeviceControls uses this to put
  // a check box right after the percussion device row.
  auto* row = new tListBoxItemPreferences(
      aInsertIndex < 0 ? static_cast<QWidget*>(ListBox_Detail) : ListBox_Detail->viewport(), aSettingID, -1);
  if (aInsertIndex >= 0)
    ListBox_Detail->InsertItem(aInsertIndex, row);
  row->SetHeight(24);
  QCheckBox* box = row->AddCheckBox(true);
  box->setText(fVMPreferences->GetSettingIDTitleStr(aSettingID, -100));
  box->setChecked(fVMPreferences->GetSettingBool(aSettingID));
  SetRowOf(box, row);
  // Connected after setChecked, so the initial state stores nothing. Later programmatic changes
  // are held back by fIsUpdating in Checkbox_Change.
  connect(box, &QCheckBox::toggled, this, [this, box] { Checkbox_Change(box); });
  return row;
}

tListBoxItemPreferences* tPreferencesFrame::AddRadioButtonItem(int aSettingID, int aEnumValue, bool aIsMainItem,
                                                               double aHeight)
{
  auto* row = new tListBoxItemPreferences(ListBox_Detail, aSettingID, aEnumValue);
  row->resize(ListBox_Detail->viewport()->width(), row->height());
  // A main item is 24 high. A positive aHeight overrides that, and the button then keeps a bottom
  // margin of aHeight-24 so it stays in the top 24 px. For example, the 87-high custom range row
  // leaves 63 px below for its own controls.
  if (aIsMainItem)
    row->SetHeight(24);
  if (aHeight > 0)
    row->SetHeight(aHeight);
  TRadiobutton* button = row->AddRadioButton(aIsMainItem);
  if (aHeight > 0)
    row->SetControlMargins(button, QMarginsF(15, 0, 0, aHeight - 24));
  button->setText(fVMPreferences->GetSettingIDTitleStr(aSettingID, aEnumValue));
  // Checked when the stored integer equals this row's enum value, so at most one row of a group
  // matches a stored value.
  button->setChecked(fVMPreferences->GetSettingInteger(aSettingID) == aEnumValue);
  SetRowOf(button, row);
  connect(button, &QRadioButton::toggled, this, [this, button] { Radiobutton_Change(button); });
  return row;
}

tListBoxItemPreferences* tPreferencesFrame::AddStepperItem(int aSettingID, int aMin, int aMax, int aStep, int aWidth,
                                                           const QString& aFormat)
{
  // A setting the view model does not show gets no row, and the caller receives nullptr.
  if (!fVMPreferences->AllowShowSetting(aSettingID))
    return nullptr;
  auto* row = new tListBoxItemPreferences(ListBox_Detail, aSettingID, -1);
  row->SetHeight(29);
  tCtrlStepperBase* stepper = row->AddStepper(fVMPreferences->GetSettingIDTitleStr(aSettingID, -100));
  stepper->resize(aWidth, stepper->height());
  // An empty format leaves the stepper's own number format.
  if (!aFormat.isEmpty())
    stepper->SetFormatString(aFormat);
  stepper->SetValueMin(aMin);
  stepper->SetValueMax(aMax);
  stepper->SetValueStep(aStep);
  stepper->SetValue(fVMPreferences->GetSettingInteger(aSettingID));
  stepper->SetTag(aSettingID);
  SetRowOf(stepper, row);
  stepper->SetOnValueChanged([this, stepper](tSender) { CtrlStepper_Change(stepper); });
  row->Realign();
  return row;
}

// Looks the name up in the table first. Other names are split at the first underscore, and the
// rest becomes a bracketed region with its underscores as spaces. For example, "Name_XY_Z" reads
// "Name (XY Z)".
QString tPreferencesFrame::LanguageDisplayName(const QString& aLanguage)
{
  // The languages by the names of their files, as they call themselves.
  static const std::array<std::pair<const char*, const char*>, 28> cOwnNames{{
      {"English_US", "English (US)"},
      {"English_UK", "English (UK)"},
      {"Chinese_trad", "\u7E41\u9AD4\u4E2D\u6587"},
      {"Chinese_simp", "\u7B80\u4F53\u4E2D\u6587"},
      {"Czech", "\u010Ce\u0161tina"},
      {"Dansk", "Dansk"},
      {"Nederlands", "Nederlands"},
      {"Suomi", "Suomi"},
      {"Francais", "Fran\u00E7ais"},
      {"Deutsch", "Deutsch"},
      {"Greek", "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC"},
      {"Hebrew", "\u05E2\u05D1\u05E8\u05D9\u05EA"},
      {"Magyar", "Magyar"},
      {"Italiano", "Italiano"},
      {"Japanese", "\u65E5\u672C\u8A9E"},
      {"Korean", "\uD55C\uAD6D\uC5B4"},
      {"Norsk", "Norsk"},
      {"Polski", "Polski"},
      {"Portugues", "Portugu\u00EAs"},
      {"Portugues_Brazil", "Portugu\u00EAs (Brasil)"},
      {"Russian", "\u0420\u0443\u0441\u0441\u043A\u0438\u0439"},
      {"Srpski", "Srpski"},
      {"Slovak", "Sloven\u010Dina"},
      {"Slovene", "Sloven\u0161\u010Dina"},
      {"Turkish", "T\u00FCrk\u00E7e"},
      {"Espanol", "Espa\u00F1ol"},
      {"Catala", "Catal\u00E0"},
      {"Svenska", "Svenska"},
  }};
  for (const auto& [file, own] : cOwnNames)
    if (aLanguage == QLatin1String(file))
      return QString::fromUtf8(own);
  // Another file: its name, a region after "_" in brackets ("Name_XY" reads "Name (XY)").
  const qsizetype underscore = aLanguage.indexOf(u'_');
  // A name starting or ending with its underscore (such as "_XY" or "Name_"), or with none at all,
  // is shown as it is.
  if (underscore <= 0 || underscore == aLanguage.size() - 1)
    return aLanguage;
  QString region = aLanguage.mid(underscore + 1);
  region.replace(u'_', u' ');
  return aLanguage.left(underscore) + QStringLiteral(" (") + region + u')';
}

void tPreferencesFrame::FillCombo(tListBoxItemPreferences* aRow, int aSettingID)
{
  QComboBox* combo = aRow->ComboBox();
  int selected = -1;
  aRow->fChoices.clear();
  // The row keeps the choices in the same order as the combo's items. ComboBox_Change maps the
  // current index back to the choice through that order.
  fVMPreferences->GetStringListOptions(aSettingID, aRow->fChoices, selected);
  // Clearing and refilling emit currentIndexChanged. AddComboBoxItem and RefreshComboBoxItem set
  // fIsUpdating around this call so those signals store nothing.
  combo->clear();
  // The language list holds file names; the user reads each language's own name.
  for (const tPreferenceChoice& choice : aRow->fChoices)
    combo->addItem(aSettingID == int(Language) ? LanguageDisplayName(choice.Text) : choice.Text);
  // A selection of -1 leaves the combo with no current item.
  combo->setCurrentIndex(selected);
}

tListBoxItemPreferences* tPreferencesFrame::AddComboBoxItem(int aSettingID, bool aTrailingCaption, int aDropDownCount)
{
  auto* row = new tListBoxItemPreferences(ListBox_Detail, aSettingID, -1);
  row->SetHeight(29);
  QComboBox* combo = row->AddComboBox(fVMPreferences->GetSettingIDTitleStr(aSettingID, -100));
  combo->resize(200, combo->height());
  if (aDropDownCount > 0)
    combo->setMaxVisibleItems(aDropDownCount);
  // The flag is saved and restored rather than cleared, because ShowDetailSettings already holds
  // it while it builds the whole page.
  const bool updating = fIsUpdating;
  fIsUpdating = true;
  FillCombo(row, aSettingID);
  fIsUpdating = updating;
  SetRowOf(combo, row);
  connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { ComboBox_Change(combo); });
  // With a trailing caption the label stands right-aligned against the combo. The remote-control
  // rows use this.
  if (aTrailingCaption && row->TextLabel()) {
    row->TextLabel()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->SetControlMargins(row->TextLabel(), QMarginsF(15, 0, 10, 0));
  }
  if (row->TextLabel())
    row->TextLabel()->setTextFormat(Qt::PlainText);
  row->Realign();
  return row;
}

void tPreferencesFrame::AddPlayButton(tListBoxItemPreferences* aRow)
{
  // A play button at the row's right edge. Its click passes the row's setting ID to
  // FunctionButtonClick.
  auto* button = new tCtrlSkinBtnIcon(aRow->EnsureWidget());
  aRow->AttachSubControl(button);
  button->setFocusPolicy(Qt::StrongFocus);
  button->SetTag(aRow->SettingID());
  button->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_ExerciseContents_NoteToolbar);
  button->SetVectorSymbolID(tVectorSymbolID::vsPlayTriangle);
  button->SetVectorSymbolScale(1.5);
  button->resize(26, 25);
  const int id = aRow->SettingID();
  button->OnClick = [this, id] { FunctionButtonClick(id); };
  button->show();
  aRow->PlaceControl(button, tSubAlign::saRight, QMarginsF(0, 2, 10, 2));
  // The combo goes left of the button.
  aRow->PlaceControl(aRow->ComboBox(), tSubAlign::saRight, QMarginsF(0, 2, 10, 2));
}

void tPreferencesFrame::AddFunctionButtonItem(int aSettingID)
{
  // The button with 5 above and below it: the heading over it and the row under it keep their own
  // room (15 more under it made the About page scroll though it has room to spare).
  tListBoxItemSubControls* row = AddDetailTransparentItem(40);
  auto* button = new tCtrlSkinBtnInternal(row->EnsureWidget());
  row->AttachSubControl(button);
  button->SetTag(aSettingID);
  button->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_ExerciseContents_NoteToolbar);
  button->SetText(fVMPreferences->GetSettingIDTitleStr(aSettingID, -100));
  // The object name carries the setting's name, so the button can be found by name.
  button->setObjectName(QStringLiteral("Button_%1").arg(PreferenceSettingIDName(aSettingID)));
  button->resize(200, 30);
  button->OnClick = [this, aSettingID] { FunctionButtonClick(aSettingID); };
  button->show();
  // Placed at the right of a 40-high transparent row, 5 px above and below the 30-high button.
  row->PlaceControl(button, tSubAlign::saRight, QMarginsF(0, 5, 10, 5));
}

void tPreferencesFrame::AddVisibleHomeElementsItems()
{
  // Entries and course paths come as two lists matched by index. A path missing for an index gives
  // an empty path. The selection value is not used here.
  tPreferenceChoiceList entries;
  tPreferenceChoiceList paths;
  int selected = -1;
  fVMPreferences->GetStringListOptions(int(VisibleHomeElements), entries, selected);
  fVMPreferences->GetStringListOptions(int(VisibleHomeElementsPath), paths, selected);
  // One 36-high row per entry: the check box at 15 px, 24 wide; the icon 23 px square (36 * 0.66
  // rounded down) at x 54, y 6; the title from x 85 (54 + 23 + 8).
  for (size_t i = 0; i < entries.size(); ++i) {
    auto* row = new tListBoxItemPreferencesVisibleHomeElements(ListBox_Detail, int(VisibleHomeElements), -1);
    row->SetHeight(36);
    row->resize(ListBox_Detail->viewport()->width(), 36);
    QCheckBox* box = row->AddCheckBox(true);
    const int element = entries[i].Value;
    box->setProperty("kvElement", element);
    const bool checked = fVMPreferences->GetSettingListBool(int(VisibleHomeElements), element);
    box->setChecked(checked);
    SetRowOf(box, row);
    row->SetControlMargins(box, QMarginsF(15, 0, 0, 0));
    box->setFixedWidth(24);
    connect(box, &QCheckBox::toggled, this, [this, box] { CheckboxListVisibleHomeElements_Change(box); });
    QImage icon;
    tCourseIconAssets::AssignCourseImageToBitmap(element, i < paths.size() ? paths[i].Text : QString(), &icon);
    auto* image = new QLabel(row->EnsureWidget());
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int side = int(36 * 0.66);
    image->setGeometry(int(1.5 * 36), (36 - side) / 2, side, side);
    image->setScaledContents(true);
    if (!icon.isNull())
      image->setPixmap(QPixmap::fromImage(icon));
    // The icon and title look disabled while the element is unchecked.
    // CheckboxListVisibleHomeElements_Change updates both when the box toggles.
    image->setEnabled(checked);
    image->show();
    row->fImageCourseIcon = image;
    TSkLabel* title = row->AddSubLabel(entries[i].Text, true);
    title->setTextFormat(Qt::PlainText);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    title->setEnabled(checked);
    row->PlaceControl(title, tSubAlign::saClient, QMarginsF(image->x() + image->width() + 8, 0, 10, 0));
    row->fCourseTitle = title;
  }
}

void tPreferencesFrame::AddCustomRangeControls(tListBoxItemPreferences* aRow)
{
  // The steppers start from the stored low and high tones, narrowed to int8_t.
  // Stepper_ToneRangeChanged stores each change and hands back the stored values.
  aRow->AddToneRangeSteppers(tPitchRangeFileV6{int8_t(fVMPreferences->GetSettingInteger(int(CustomRangeLo))),
                                               int8_t(fVMPreferences->GetSettingInteger(int(CustomRangeHi)))},
                             10);
  aRow->SetOnToneRangeChanged([this](tSender, tToneRange& aRange) { Stepper_ToneRangeChanged(aRange); });
  auto* combo = new QComboBox(aRow->EnsureWidget());
  aRow->AttachSubControl(combo);
  aRow->fClefComboBox = combo;
  // This tag, above 100, makes ComboBox_Change store through the clef setting and the row's
  // fClefChoices instead of the row's own setting.
  combo->setProperty("kvTag", int(CustomRangeClef));
  int selected = -1;
  fVMPreferences->GetStringListOptions(int(CustomRangeClef), aRow->fClefChoices, selected);
  for (const tPreferenceChoice& choice : aRow->fClefChoices)
    combo->addItem(choice.Text);
  combo->setCurrentIndex(selected);
  // 150 wide, 10 from the right edge and 58 from the row's top, which puts it in the lower part of
  // the 87-high custom row next to the steppers.
  combo->setGeometry(aRow->width() - 150 - 10, 58, 150, 25);
  combo->show();
  aRow->PlaceControl(combo, tSubAlign::saTopRight, {});
  SetRowOf(combo, aRow);
  connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { ComboBox_Change(combo); });
  TSkLabel* label = aRow->AddSubLabel(gProgStr[5172] + gProgStr.GetColon(0), false);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The caption stands 10 px left of the combo, 300 wide and right-aligned. It is lowered so the
  // controls it may overlap stay on top.
  label->setGeometry(combo->x() - 10 - 300, combo->y(), 300, combo->height());
  aRow->PlaceControl(label, tSubAlign::saTopRight, {});
  label->lower();
}

void tPreferencesFrame::AddDeviceHeader(int aInstrumentSettingID, bool aBlankWhenNone)
{
  // An empty device text adds nothing, or a blank 20-high header when aBlankWhenNone.
  const QString text = fVMPreferences->GetProfileMidiDeviceStr(aInstrumentSettingID);
  if (!text.isEmpty())
    AddDetailHeaderItem(text, tDetailHeaderItemType::dhtHeader);
  else if (aBlankWhenNone)
    AddDetailHeaderItem(QString(), tDetailHeaderItemType::dhtHeader);
}

bool tPreferencesFrame::AddMidiInActivity()
{
  // Only a selected MIDI input has activity to show. The false result tells ShowDetailSettings not
  // to start the input.
  if (!gMidi || !gMidi->Input() || !gMidi->Input()->SelectedDevice())
    return false;
  tListBoxItemSubControls* row = AddDetailTransparentItem(40);
  // ShowDetailSettings finds this row by its name when the row comes first on a page.
  row->setObjectName(QStringLiteral("Row_MidiActivity"));
  // RemoveMidiInActivity normally clears it before a page is built. A leftover is reported and
  // deleted so only one exists.
  if (fMidiActivity) {
    kvWarnInternal(QStringLiteral("tPreferencesFrame.AddMidiInActivity: tMidiActivity already assigned"));
    delete fMidiActivity.data();
  }
  fMidiActivity = new tMidiActivity(row->EnsureWidget(), fVMPreferences.get());
  return true;
}

bool tPreferencesFrame::AddAudioPeakProgress()
{
  if (fAudioPeakProgress)
    kvWarnInternal(QStringLiteral("tPreferencesFrame.AddAudioPeakProgress: fAudioPeakProgress already assigned"));
  tListBoxItemSubControls* row = AddDetailTransparentItem(20);
  auto* bar = new QProgressBar(row->EnsureWidget());
  bar->setObjectName(QStringLiteral("ProgressBar_AudioPeak"));
  bar->setTextVisible(false);
  // A whole frame in the page's look (the style's own groove showed only its top and left edges
  // on the white page) and the level in the program's green.
  bar->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #767676; border-radius: 2px;"
                                    " background: #FFFFFF; }"
                                    "QProgressBar::chunk { background: #2E8B57; }"));
  // The bar runs from -65 to 0 and starts empty. DoAudioPeak clamps each value into this range.
  bar->setRange(-65, 0);
  bar->setValue(-65);
  bar->setGeometry(row->width() - 200 - 10, 4, 200, 12);
  bar->show();
  row->PlaceControl(bar, tSubAlign::saTopRight, {});
  fAudioPeakProgress = bar;
  // Marks the input as started here, so RemoveAudioPeakProgress stops it and unbinds the callback.
  fPeakMeterStarted = true;
  // Replaces any peak callback the audio input held with this screen's.
  if (gAudioInput)
    gAudioInput->fOnPeakMeter1 = [this](tSender, int32_t aValue) { DoAudioPeak(aValue); };
  // No exercise receives the microphone's pitches while the meter runs.
  gWaveInIndex = 0;
  return true;
}

void tPreferencesFrame::AddLabelRow(const QString& aLabel, const QString& aDetail)
{
  auto* row = new tListBoxItemSubControls(ListBox_Detail, false, false, -1);
  row->SetSelectable(false);
  row->SetTag(-1);
  // As high as the other rows of text alone (check and radio rows), not as a row with a box.
  row->SetHeight(24);
  row->AddLabel(aLabel)->setTextFormat(Qt::PlainText);
  row->AddDetailLabel(aDetail)->setTextFormat(Qt::PlainText);
}

void tPreferencesFrame::AddTextRow(const QString& aText, bool aMonospaced, double aHeight)
{
  auto* row = new tListBoxItemSubControls(ListBox_Detail, false, false, -1);
  row->SetSelectable(false);
  row->SetTag(-1);
  // Text rows are read-only labels with plain text, aligned to the top left.
  TSkLabel* label = row->AddLabel(aText);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The monospaced text keeps its lines unwrapped, and its height comes from the text itself, so
  // the height passed in is ignored.
  if (aMonospaced) {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPixelSize(13);
    font.setWeight(QFont::Thin);
    label->setFont(font);
    label->setWordWrap(false);
    aHeight = std::ceil(tLabelMeasure::GetLabelTextHeight(label, true));
  } else {
    label->setFont(KitFont(13, false, label));
    label->setWordWrap(true);
  }
  row->SetHeight(aHeight);
  row->Realign();
}

// ---------------------------------------------------------------------------------------------
// Pages

void tPreferencesFrame::AddPageRows(int aSettingID, TListBoxItem*& aCheckedRadio, bool& aPeakMeter, bool& aActivity)
{
  // Fills the detail list for one master entry. It reports through its out-parameters the checked
  // radio row (to scroll to), whether the peak meter was added, and whether MIDI activity was
  // added.
  tVMPreferences& vm = *fVMPreferences;
  using enum tDetailHeaderItemType;
  // A line number of 0 gives a blank header, which works as a 20-high gap between groups.
  auto header = [this](int aLine, tDetailHeaderItemType aType = dhtHeader) {
    return AddDetailHeaderItem(aLine > 0 ? gProgStr[aLine] : QString(), aType);
  };
  // Adds one main radio row per value and remembers the row matching the stored value.
  auto radios = [&](int aID, std::initializer_list<int> aValues) {
    for (int value : aValues) {
      TListBoxItem* row = AddRadioButtonItem(aID, value, true, -1);
      if (vm.GetSettingInteger(aID) == value)
        aCheckedRadio = row;
    }
  };
  const QString format = StepperFormat();
  switch (tPreferenceSettingID(aSettingID)) {
    case VocalRange: {
      header(1734);
      using enum tToneRangeOption;
      // The last option, custom, gets an 87-high row holding the range steppers and the clef
      // combo.
      for (tToneRangeOption option : {trSoprano, trMezzoSoprano, trAlto, trAltoCclef, trContraAlto, trCounterTenor,
                                      trTenor, trBaritone, trBass, trInstPiano, trInstGuitar, trInstBass, trCustom}) {
        const bool custom = option == trCustom;
        tListBoxItemPreferences* row = AddRadioButtonItem(aSettingID, int(option), true, custom ? 87 : -1);
        if (custom)
          AddCustomRangeControls(row);
        if (vm.GetSettingInteger(aSettingID) == int(option))
          aCheckedRadio = row;
      }
      header(4806, dhtFooter)->SetHeight(80);
      return;
    }
    case GRPStaff:
      header(196);
      radios(int(StaffJazzFont), {0, 1});
      header(163);
      radios(int(StaffNoteSpacing), {0, 2, 3});
      header(0);
      AddCheckboxItem(int(StaffMouseAccidentals));
      return;
    case TransposingInstrument:
      header(5630)->SetHeight(60);
      // Thirty-nine rows, from 12 down to -26. The stored one is scrolled to the centre after the
      // build.
      for (int value = 12; value >= -26; --value) {
        TListBoxItem* row = AddRadioButtonItem(aSettingID, value, true, -1);
        if (vm.GetSettingInteger(aSettingID) == value)
          aCheckedRadio = row;
      }
      return;
    case HomeScreen:
      header(4771);
      AddVisibleHomeElementsItems();
      header(63);
      AddCheckboxItem(int(ResumeTrainingMode));
      header(4774, dhtFooter);
      return;
    case GRPOptions:
      AddCheckboxItem(int(SoundEffects));
      header(0);
      AddComboBoxItem(int(Language), false, 16);
      header(180);
      AddStepperItem(int(AutoInsertToneDelay), 600, 4000, 100, 150, format);
      header(186, dhtFooter)->SetHeight(80);
      header(150);
      AddStepperItem(int(LatencyCompensateBuiltin), 0, 400, 10, 150, format);
      header(4780);
      AddCheckboxItem(int(AltCloudURL));
      header(4782, dhtFooter);
      return;
    case PrimaryProfile: radios(aSettingID, {0, 1, 2, 3, 4, 5, 6}); return;
    case GRPKeyboardSettings:
      AddDeviceHeader(int(KeyboardInstrument), false);
      AddComboBoxItem(int(KeyboardInstrument), false, -1);
      AddStepperItem(int(KeyboardAttack), 1, 127, 1, 150, {});
      AddStepperItem(int(KeyboardChannel), 1, 16, 1, 150, {});
      return;
    case GRPFingerboardSettings:
      AddComboBoxItem(int(StringProfile), false, -1);
      // Without a device header the instrument's rows follow the string choice at the rows' own
      // spacing (a blank row there set them apart by 49 against 29).
      AddDeviceHeader(int(FingerboardInstrument), false);
      AddComboBoxItem(int(FingerboardInstrument), false, -1);
      AddStepperItem(int(FingerboardAttack), 1, 127, 1, 150, {});
      AddStepperItem(int(FingerboardChannel), 1, 16, 1, 150, {});
      AddDetailHeaderItem(vm.GetSettingIDTitleStr(int(FingerboardColor), -100), dhtHeader);
      radios(int(FingerboardColor), {0, 1});
      header(0);
      AddCheckboxItem(int(FingerboardLefthanded));
      return;
    case GRPProfileMetronome:
      AddDeviceHeader(int(MetronomeInstrument), false);
      AddDetailHeaderItem(gProgStr.LineWithoutColon(115), dhtHeader);
      AddComboBoxItem(int(MetronomeInstrument), false, -1);
      AddStepperItem(int(MetronomeAttack), 1, 127, 1, 150, {});
      AddStepperItem(int(MetronomeChannel), 1, 16, 1, 150, {});
      AddDetailHeaderItem(gProgStr.LineWithoutColon(117), dhtHeader);
      AddComboBoxItem(int(Metronome1beatInstrument), false, -1);
      AddStepperItem(int(Metronome1beatAttack), 1, 127, 1, 150, {});
      return;
    case GRPProfileClap:
      AddDetailHeaderItem(gProgStr.LineWithoutColon(110), dhtHeader);
      AddDeviceHeader(int(ClapInstrument), false);
      AddComboBoxItem(int(ClapInstrument), false, -1);
      AddStepperItem(int(ClapAttack), 1, 127, 1, 150, {});
      AddStepperItem(int(ClapChannel), 1, 16, 1, 150, {});
      AddDetailHeaderItem(gProgStr.LineWithoutColon(109), dhtHeader);
      AddDeviceHeader(int(ClapSustainedInstrument), false);
      AddComboBoxItem(int(ClapSustainedInstrument), false, -1);
      AddStepperItem(int(ClapSustainedAttack), 1, 127, 1, 150, {});
      AddStepperItem(int(ClapSustainedChannel), 1, 16, 1, 150, {});
      return;
    case GRPMidiDevices:
      header(145);
      AddPlayButton(AddComboBoxItem(int(MidiOutDevicePitch), false, -1));
      AddPlayButton(AddComboBoxItem(int(MidiOutDevicePerc), false, -1));
      if (vm.AllowShowSetting(int(MidiOutProgChange)))
        AddCheckboxItem(int(MidiOutProgChange));
      header(140);
      AddComboBoxItem(int(MidiInDevice), false, -1);
      if (vm.AllowShowSetting(int(MidiInSingleToneInput)))
        AddCheckboxItem(int(MidiInSingleToneInput));
      aActivity = AddMidiInActivity();
      return;
    case GRPRemoteControl:
      aActivity = AddMidiInActivity();
      // Seven messages. Each is an enable check box at cRemoteFirst + 4 * message followed by its
      // three combos at +1..+3, with a blank gap after it. For example, message 2 uses first+8 for
      // the box and first+9..first+11 for the combos.
      for (int message = 0; message < 7; ++message) {
        const int enabled = cRemoteFirst + 4 * message;
        AddCheckboxItem(enabled);
        for (int part = 1; part <= 3; ++part)
          AddComboBoxItem(enabled + part, true, -1);
        header(0);
      }
      return;
    case GRPAudio: {
      header(107);
      AddComboBoxItem(int(AudioInDevice), false, -1);
      aPeakMeter = AddAudioPeakProgress();
      AddFunctionButtonItem(int(tPreferenceSettingID::ShowMicWizard));
      header(106);
      tListBoxItemPreferences* out = AddComboBoxItem(int(AudioOutDevice), false, -1);
      // The output device row is built but disabled.
      out->setEnabled(false);
      AddComboBoxItem(int(AudioBuffersize), false, -1);
      return;
    }
    case GRPResetApp:
      header(4824);
      AddFunctionButtonItem(int(tPreferenceSettingID::ResetSettings));
      // The two entries below are not added in cloud mode.
      if (!gPath.CloudMode()) {
        header(4827);
        AddFunctionButtonItem(int(tPreferenceSettingID::DeleteResults));
        header(4831);
        AddFunctionButtonItem(int(tPreferenceSettingID::ClearCloudCache));
      }
      return;
    case About:
      AddLabelRow(tVMPreferences::AboutBuildLabel(), vm.GetAboutBuildStr());
      AddLabelRow(QStringLiteral("OS"), vm.GetAboutOSStr());
      // The update rows appear only with a kernel that has update checks enabled. An availability
      // of 1 shows the status in red; 0 shows it in green with a check mark. Any other value, or
      // an empty status, adds no line.
      if (KorKernel && KorKernel->CheckForUpdatesEnabled()) {
        header(4915);
        AddFunctionButtonItem(int(tPreferenceSettingID::ManualCheckForUpdates));
        const int available = KorKernel->UpdatesAvailable();
        const QString text = KorKernel->GetCheckForUpdatesStr();
        if (available == 1 && !text.isEmpty())
          AddDetailInfoItem(text, 0xFFFF0000);
        else if (available == 0 && !text.isEmpty())
          AddDetailInfoItem(QStringLiteral("✓ ") + text, 0xFF008000);
      }
      header(4840);
      AddTextRow(vm.GetCreditsStr(), false, 380);
      return;
    case Developer:
      header(4839);
      AddFunctionButtonItem(int(tPreferenceSettingID::ResetDeveloperSettings));
      header(4838);
      header(4837, dhtSubHeader);
      // The developer settings are walked as a contiguous ID range, and only the ones the view
      // model enables get a row. The latency steppers below follow the same pattern.
      for (int id = int(DeveloperUseDX); id <= int(DeveloperShowNoteVelocity); ++id)
        if (vm.GetDeveloperSettingEnabled(id))
          AddCheckboxItem(id);
      AddDetailHeaderItem(gProgStr[150], dhtSubHeader);
      for (int id = int(LatencyCompensateInputKeyboard); id <= int(LatencyCompensateInputAudio); ++id)
        if (vm.GetDeveloperSettingEnabled(id))
          AddStepperItem(id, 0, 400, 10, 150, format);
      AddDetailHeaderItem(QString(), dhtFooter);
      header(4841);
      AddTextRow(vm.GetVersionInfoStr(), true, 0);
      return;
    default: return;
  }
}

void tPreferencesFrame::ShowDetailSettings(int aSettingID)
{
  ListBox_Detail->BeginUpdate();
  // The meter and the activity row go first, so the audio and MIDI input they started are stopped
  // before Clear deletes their rows.
  RemoveMidiInActivity();
  RemoveAudioPeakProgress();
  ListBox_Detail->Clear();
  TListBoxItem* checkedRadio = nullptr;
  bool peakMeter = false;
  bool activity = false;
  const bool updating = fIsUpdating;
  // Set for the whole build, so the initial values given to check boxes, radios and combos store
  // nothing.
  fIsUpdating = true;
  AddPageRows(aSettingID, checkedRadio, peakMeter, activity);
  // The first row's own room above its content would add to the gap under the band: a heading at
  // the top is as high as its words (and the room under them), the MIDI activity row drops the room
  // above its line, so that their words stand where the first control of the other pages stands.
  if (TListBoxItem* first = ListBox_Detail->Count() > 0 ? ListBox_Detail->ListItems(0) : nullptr) {
    auto* heading = dynamic_cast<tPreferencesHeaderItem*>(first);
    // A footer or an empty heading keeps its fixed height. Only a heading with words is fitted.
    if (heading && !heading->Text().isEmpty() && heading->Type() != tDetailHeaderItemType::dhtFooter) {
      heading->SetFitToWords();
    } else if (first->objectName() == QLatin1String("Row_MidiActivity") && first->Widget()) {
      constexpr int cActivityTopRoom = 10;
      // The row loses 10 px of height and every child moves up by the same 10.
      first->SetHeight(first->Height() - cActivityTopRoom);
      for (QObject* child : first->Widget()->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
          widget->move(widget->x(), widget->y() - cActivityTopRoom);
    }
  }
  fIsUpdating = updating;
  ListBox_Detail->EndUpdate();
  // The scroll runs after EndUpdate so the rows have their final positions. A page with no checked
  // radio starts at the top.
  if (checkedRadio && checkedRadio->Item())
    ListBox_Detail->scrollToItem(checkedRadio->Item(), QAbstractItemView::PositionAtCenter);
  else
    ListBox_Detail->scrollToTop();
  // The audio input and MIDI input start only after the page holds the rows that show their data.
  if (peakMeter && gAudioInput)
    gAudioInput->Start(tAudioProcessingType::aptNone, true);
  if (activity && gMidi && gMidi->Input()) {
    gMidi->Input()->Start(cPreferencesMidiInCaller);
    fMidiInStartedHere = true;
  }
}

// ---------------------------------------------------------------------------------------------
// Handlers

void tPreferencesFrame::Checkbox_Change(QObject* aSender)
{
  // Ignored while a page is built or a row refilled.
  if (fIsUpdating)
    return;
  tListBoxItemPreferences* row = RowOf(aSender);
  auto* box = qobject_cast<QCheckBox*>(aSender);
  if (!row || !box) {
    kvWarnInternal(QStringLiteral("tPreferencesFrame.Checkbox_Change: TagObject not tListBoxItemPreferences"));
    return;
  }
  fVMPreferences->SetSettingBool(row->SettingID(), box->isChecked());
  // A stored value can change a master row's detail line, so every row's detail is refreshed.
  UpdateMasterItemDetails();
}

void tPreferencesFrame::CheckboxListVisibleHomeElements_Change(QObject* aSender)
{
  if (fIsUpdating)
    return;
  auto* row = qobject_cast<tListBoxItemPreferencesVisibleHomeElements*>(RowOf(aSender));
  auto* box = qobject_cast<QCheckBox*>(aSender);
  if (!row || !box) {
    kvWarnInternal(QStringLiteral("tPreferencesFrame.CheckboxListVisibleHomeElements_Change: TagObject not "
                                  "tListBoxItemPreferencesVisibleHomeElements"));
    return;
  }
  const bool checked = box->isChecked();
  // The element ID travels on the box as a property. Unlike the other handlers, no master details
  // are refreshed here.
  fVMPreferences->SetSettingListBool(row->SettingID(), box->property("kvElement").toInt(), checked);
  if (row->fImageCourseIcon)
    row->fImageCourseIcon->setEnabled(checked);
  if (row->fCourseTitle)
    row->fCourseTitle->setEnabled(checked);
}

void tPreferencesFrame::Radiobutton_Change(QObject* aSender)
{
  auto* button = qobject_cast<TRadiobutton*>(aSender);
  if (!button) {
    kvWarnInternal(QStringLiteral("tPreferencesFrame.Radiobutton_Change: aSender not TRadiobutton"));
    return;
  }
  // Switching radios fires toggled on both the old and the new button. Only the newly checked one
  // stores its value.
  if (!button->isChecked() || fIsUpdating)
    return;
  tListBoxItemPreferences* row = RowOf(button);
  if (!row) {
    kvWarnInternal(QStringLiteral("tPreferencesFrame.Radiobutton_Change: TagObject not tListBoxItemPreferences"));
    return;
  }
  // The row's tag and setting ID are both set from the same ID. A mismatch is reported and nothing
  // is stored.
  if (row->SettingID() != row->Tag()) {
    kvWarnInternal(QStringLiteral("tPreferencesFrame.Radiobutton_Change: SettingID:%1 Tag:%2")
                       .arg(row->SettingID())
                       .arg(row->Tag()));
    return;
  }
  fVMPreferences->SetSettingInteger(row->SettingID(), row->EnumValue());
  UpdateMasterItemDetails();
}

void tPreferencesFrame::CtrlStepper_Change(QObject* aSender)
{
  auto* stepper = qobject_cast<tCtrlStepperBase*>(aSender);
  tListBoxItemPreferences* row = RowOf(aSender);
  if (!stepper || !row) {
    kvWarnInternal(QStringLiteral("tPreferencesFrame.CtrlStepper_Change: TagObject not tListBoxItemPreferences"));
    return;
  }
  // Steppers store even while a combo box is refilled.
  fVMPreferences->SetSettingInteger(row->SettingID(), stepper->Value());
  UpdateMasterItemDetails();
}

void tPreferencesFrame::Stepper_ToneRangeChanged(tToneRange& aNewToneRange)
{
  // The view model receives the new range, and the stored low and high are written back into
  // aNewToneRange. This way the caller's range holds the values as stored.
  fVMPreferences->SetCustomToneRange(tPitchRangeFileV6{aNewToneRange.Lo, aNewToneRange.Hi});
  aNewToneRange.Lo = int8_t(fVMPreferences->GetSettingInteger(int(CustomRangeLo)));
  aNewToneRange.Hi = int8_t(fVMPreferences->GetSettingInteger(int(CustomRangeHi)));
  UpdateMasterItemDetails();
}

void tPreferencesFrame::ComboBox_Change(QComboBox* aSender)
{
  if (fIsUpdating)
    return;
  tListBoxItemPreferences* row = RowOf(aSender);
  if (!row || !aSender) {
    kvWarnInternal(QStringLiteral("tPreferencesFrame.ComboBox_Change: TagObject not tListBoxItemPreferences"));
    return;
  }
  const int index = aSender->currentIndex();
  // A combo with no current item stores nothing.
  if (index < 0)
    return;
  const int ownTag = aSender->property("kvTag").toInt();
  // Combos tagged above 100 (the clef combo) store under their own tag with the row's
  // fClefChoices; all others use the row's setting and fChoices.
  const int id = ownTag > 100 ? ownTag : row->SettingID();
  const tPreferenceChoiceList& choices = ownTag > 100 ? row->fClefChoices : row->fChoices;
  // An index past the stored choices passes no choice, only the combo's shown text.
  const tPreferenceChoice* choice = size_t(index) < choices.size() ? &choices[size_t(index)] : nullptr;
  const tPreferenceChoice copy = choice ? *choice : tPreferenceChoice{};
  // The choice's own text (a language's file name), not the text shown for it.
  fVMPreferences->SetStringListOption(id, choice ? choice->Text : aSender->currentText(), choice ? &copy : nullptr);
  // A device choice for either MIDI output resyncs both device combos and the program-change check
  // box.
  if (id == int(MidiOutDevicePitch) || id == int(MidiOutDevicePerc))
    UpdateMidiOutDeviceControls();
  // Changing a group's third combo refills the fourth. For example, first+6 refills first+7.
  if (id >= cRemoteFirst && id <= cRemoteLast && (id - cRemoteFirst) % 4 == 2)
    UpdateRemoteNumberOptions(id);
  UpdateMasterItemDetails();
}

void tPreferencesFrame::FunctionButtonClick(int aSettingID)
{
  // IDs up to 100 do nothing.
  if (aSettingID <= 100)
    return;
  bool refresh = false;
  // The view model carries out the function and reports whether the shown values need refreshing.
  fVMPreferences->FunctionButtonClick(aSettingID, refresh);
  if (!refresh)
    return;
  if (aSettingID == int(tPreferenceSettingID::ResetDeveloperSettings))
    UpdateDeveloperControls();
  else
    UpdateMasterItemDetails();
}

void tPreferencesFrame::Rectangle_MainResize()
{
  // Only the About page is rebuilt on a width change; the other pages keep their rows.
  if (ShownPage() == int(About))
    ShowDetailSettings(int(About));
}

// ---------------------------------------------------------------------------------------------
// Dependent rows

bool tPreferencesFrame::FindDetailItem(int aSettingID, int& aIndex) const
{
  // Only preference rows count: headers, text rows and transparent rows are passed over. The first
  // row with the ID wins, and aIndex is -1 when none matches.
  for (int i = 0; i < ListBox_Detail->Count(); ++i) {
    auto* row = qobject_cast<tListBoxItemPreferences*>(ListBox_Detail->ListItems(i));
    if (row && row->SettingID() == aSettingID) {
      aIndex = i;
      return true;
    }
  }
  aIndex = -1;
  return false;
}

tListBoxItemPreferences* tPreferencesFrame::DetailItem(int aSettingID) const
{
  int index = -1;
  if (!FindDetailItem(aSettingID, index))
    return nullptr;
  return qobject_cast<tListBoxItemPreferences*>(ListBox_Detail->ListItems(index));
}

void tPreferencesFrame::UpdateMidiOutDeviceControls()
{
  tMidiOutList* outputs = gMidi ? gMidi->Output() : nullptr;
  if (outputs) {
    for (tPreferenceSettingID id : {MidiOutDevicePitch, MidiOutDevicePerc}) {
      tListBoxItemPreferences* row = DetailItem(int(id));
      // Each MIDI output combo is set to the choice whose pointer is the device actually in use.
      // The change happens under fIsUpdating so it stores nothing.
      tMidiOut* device = id == MidiOutDevicePitch ? outputs->PitchDevice() : outputs->PercussionDevice();
      if (!row || !device || !row->ComboBox())
        continue;
      for (size_t i = 0; i < row->fChoices.size(); ++i)
        if (row->fChoices[i].Pointer == device && row->ComboBox()->currentIndex() != int(i)) {
          const bool updating = fIsUpdating;
          fIsUpdating = true;
          row->ComboBox()->setCurrentIndex(int(i));
          fIsUpdating = updating;
        }
    }
  }
  int progIndex = -1;
  const bool hasRow = FindDetailItem(int(MidiOutProgChange), progIndex);
  const bool allowed = fVMPreferences->AllowShowSetting(int(MidiOutProgChange));
  // The program-change check box follows whether the view model allows it. It is inserted right
  // after the percussion device row, or deleted when it is no longer allowed.
  if (allowed && !hasRow) {
    int percIndex = -1;
    if (FindDetailItem(int(MidiOutDevicePerc), percIndex))
      AddCheckboxItem(int(MidiOutProgChange), percIndex + 1);
  } else if (!allowed && hasRow) {
    delete ListBox_Detail->ListItems(progIndex);
  }
}

void tPreferencesFrame::UpdateRemoteNumberOptions(int aTypeSettingID)
{
  // Only a group's third member maps to its number combo at +1. Any other ID maps to None.
  const int numberID =
      aTypeSettingID >= cRemoteFirst && aTypeSettingID <= cRemoteLast && (aTypeSettingID - cRemoteFirst) % 4 == 2
          ? aTypeSettingID + 1
          : int(None);
  tListBoxItemPreferences* row = DetailItem(numberID);
  if (!row || !row->ComboBox())
    return;
  FillCombo(row, numberID);
}

void tPreferencesFrame::UpdateDeveloperControls()
{
  for (int id = int(DeveloperUseDX); id <= int(LatencyCompensateInputAudio); ++id) {
    tListBoxItemPreferences* row = DetailItem(id);
    if (!row)
      continue;
    const bool updating = fIsUpdating;
    fIsUpdating = true;
    // Check boxes take the stored values under fIsUpdating.
    if (id <= int(DeveloperShowNoteVelocity) && row->CheckBox())
      row->CheckBox()->setChecked(fVMPreferences->GetSettingBool(id));
    else if (row->Stepper()) {
      // CtrlStepper_Change does not look at fIsUpdating, so the stepper's handler is detached
      // while it takes the stored value and reattached afterwards.
      const tNotifyEvent handler = row->Stepper()->OnValueChanged();
      row->Stepper()->SetOnValueChanged(nullptr);
      row->Stepper()->SetValue(fVMPreferences->GetSettingInteger(id));
      row->Stepper()->SetOnValueChanged(handler);
    }
    fIsUpdating = updating;
  }
}

void tPreferencesFrame::RefreshComboBoxItem(int aSettingID)
{
  tListBoxItemPreferences* row = DetailItem(aSettingID);
  if (!row || !row->ComboBox())
    return;
  const bool updating = fIsUpdating;
  fIsUpdating = true;
  // The flag is restored even when the refill throws, and the exception passes on.
  try {
    FillCombo(row, aSettingID);
  } catch (...) {
    fIsUpdating = updating;
    throw;
  }
  fIsUpdating = updating;
  row->update();
}

// ---------------------------------------------------------------------------------------------
// Notifications

void tPreferencesFrame::DoMidiDevicesChanged()
{
  // A change to the MIDI devices rebuilds the MIDI page only while that page is shown.
  if (ShownPage() == int(GRPMidiDevices))
    ShowDetailSettings(int(GRPMidiDevices));
}

void tPreferencesFrame::DoGUINotify(tGUINotifyEventType aType)
{
  // Both notices matter only to the audio page.
  if (ShownPage() != int(GRPAudio))
    return;
  if (aType == tGUINotifyEventType::gnyAudioDevicesChanged)
    RefreshComboBoxItem(int(AudioOutDevice));
  else if (aType == tGUINotifyEventType::gnyRecordingStateChanged)
    ShowDetailSettings(int(GRPAudio));
}

void tPreferencesFrame::DoAudioPeak(int aValue)
{
  if (fAudioPeakProgress)
    fAudioPeakProgress->setValue(std::clamp(aValue, -65, 0));
}

void tPreferencesFrame::RemoveMidiInActivity()
{
  // The activity widget is deleted with the QPointer's object, and the QPointer is then cleared.
  delete fMidiActivity.data();
  fMidiActivity = nullptr;
  if (fMidiInStartedHere) {
    fMidiInStartedHere = false;
    // The input is stopped only when this screen started it and the input still belongs to this
    // screen's caller index. Input another part took over keeps running.
    if (gMidiInIndex == cPreferencesMidiInCaller && gMidi && gMidi->Input())
      gMidi->Input()->Stop();
  }
}

void tPreferencesFrame::RemoveAudioPeakProgress()
{
  // The bar itself is owned by its row, so only the pointer is dropped here.
  fAudioPeakProgress = nullptr;
  if (!fPeakMeterStarted)
    return;
  fPeakMeterStarted = false;
  if (!gAudioInput)
    return;
  // The recording is stopped and the peak callback unbound only when this screen started the
  // meter.
  if (gAudioInput->IsRecording())
    gAudioInput->Stop();
  gAudioInput->fOnPeakMeter1 = nullptr;
}
