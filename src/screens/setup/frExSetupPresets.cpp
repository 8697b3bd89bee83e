/*
 * A sliding preset panel lists one exercise's factory and user presets as row widgets inside a
 * QListWidget, split under two heading rows. PrepareToShow moves Rectangle_Main into a host
 * widget, fills the list from tCustomExSetupPresets and animates the panel in from the host's
 * right edge; DoHide slides it out or hides it at once. Row selection arrives through
 * currentRowChanged or a click on the current row, is confirmed when the selected preset has
 * unsaved changes, and is stored in the presets object before OnPresetSelected is raised.
 * fIgnoreListBoxChanges and signal blockers keep list changes made by the code from being taken as
 * user selections. Rows reach the presets object through a property on the list, and renames go
 * back to the frame through OnPresetRename.
 */
#include "screens/setup/frExSetupPresets.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uHelpHints.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

namespace {

// The name of a list property that holds the presets pointer, so that a row can reach
// tCustomExSetupPresets without a pointer of its own.
constexpr char cPresetsProperty[] = "kvExSetupPresets";

// Returns null before the styling module exists; the buttons then keep their default host.
tSkinBtnHost* TransparentHost()
{
  return DataModule_Styling ? &DataModule_Styling->SkinBtnHost_Transparent : nullptr;
}

tCustomExSetupPresets* PresetsOfList(const QListWidget* aList)
{
  // Returns null for a null list or a list whose property was never set, because an invalid
  // QVariant yields a null void*.
  return aList ? static_cast<tCustomExSetupPresets*>(aList->property(cPresetsProperty).value<void*>()) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tListBoxItemPreset

tListBoxItemPreset::tListBoxItemPreset(QListWidget* aOwner, tExSetupPreset* aPreset, int aInsertIndex)
    : QWidget(nullptr), fList(aOwner), fItem(new QListWidgetItem), fPreset(aPreset)
{
  // Only the height of the size hint is used; the list, in Adjust resize mode, sets the width.
  fItem->setSizeHint(QSize(0, cHeight));
  if (aInsertIndex < 0)
    aOwner->addItem(fItem);
  else
    aOwner->insertItem(aInsertIndex, fItem);

  fText = new QLabel(this);
  fText->setTextFormat(Qt::PlainText);
  fText->setWordWrap(true);
  fText->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  // The label lets mouse events through, so a click on the title reaches the list and selects the
  // row.
  fText->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont font = fText->font();
  font.setPixelSize(13);
  fText->setFont(font);
  fText->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
  fText->setText(aPreset->Title());

  // Factory presets get no edit button and so cannot be renamed from their row; LayoutChildren
  // then reserves no width for one.
  if (!aPreset->IsFactory()) {
    fEditButton = new tCtrlSkinBtnIcon(this);
    if (tSkinBtnHost* host = TransparentHost())
      fEditButton->SetSkinBtnHost(host);
    fEditButton->SetVectorSymbolID(tVectorSymbolID::vsEditPen);
    fEditButton->SetButtonPosInGroup(tButtonPosInGroup::pigAlone);
    fEditButton->setToolTip(gProgStr[2414]);
    fEditButton->OnClick = [this] { SetEditMode(!fEditMode); };
    // The button stays hidden until UpdateSelectedStatus finds this row selected.
    fEditButton->hide();
  }
  aOwner->setItemWidget(fItem, this);
  LayoutChildren();
}

bool tListBoxItemPreset::IsSelected() const
{
  return fItem && fList->currentItem() == fItem;
}

void tListBoxItemPreset::LayoutChildren()
{
  // For example, on a 210-pixel row with a button, the text runs from x 10 with width 168, the
  // button sits at x 178 with width 32, and the edit box starts at x 4 with width 174.
  const int buttonWidth = fEditButton ? 32 : 0;
  fText->setGeometry(10, -1, std::max(0, width() - 10 - buttonWidth), height() + 2);
  if (fEditButton)
    fEditButton->setGeometry(width() - buttonWidth, 0, buttonWidth, height());
  if (fEditBox)
    fEditBox->setGeometry(4, 0, std::max(0, width() - 4 - buttonWidth), height());
}

void tListBoxItemPreset::resizeEvent(QResizeEvent* aEvent)
{
  QWidget::resizeEvent(aEvent);
  LayoutChildren();
}

void tListBoxItemPreset::paintEvent(QPaintEvent* /*aEvent*/)
{
  // One-pixel lines along the top and (unless selected) the bottom row of pixels.
  QPainter painter(this);
  const QRect r = rect();
  painter.fillRect(r, QColor::fromRgba(0xFF222222));
  painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), Qt::black);
  // Selection is read from the list's current item, so a row shows a change only after update(),
  // which UpdateSelectedStatus calls.
  if (IsSelected())
    painter.fillRect(QRect(r.left(), r.top(), 6, r.height()), QColor::fromRgba(0xFFAD26CE));
  else
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Qt::black);
}

void tListBoxItemPreset::SetEditMode(bool aValue)
{
  // When OnEditTitle is bound, a request to start editing goes to that handler and the row stays
  // out of edit mode; requests to leave edit mode still run below.
  if (aValue && OnEditTitle) {
    OnEditTitle(this);
    return;
  }
  // A second request for the same mode returns here. Leaving twice (focus loss and the deferred
  // Enter) therefore commits only once, and entering twice creates only one edit box.
  if (aValue == fEditMode)
    return;
  fEditMode = aValue;
  if (aValue) {
    fText->hide();
    fEditBox = new QLineEdit(this);
    fEditBox->setText(fPreset->Title());
    // The row filters the edit box's events so that focus loss or Enter ends the edit.
    fEditBox->installEventFilter(this);
    LayoutChildren();
    fEditBox->show();
    fEditBox->setFocus();
    return;
  }
  QLineEdit* edit = fEditBox;
  const QString text = edit ? edit->text() : QString();
  // An empty title is not applied: the preset keeps its old title and no modified notification is
  // raised.
  if (!text.isEmpty()) {
    RenamePreset(text);
    // After the rename, the presets object's OnSelectedModifiedChanged handler, if set, is told
    // about this preset.
    if (tCustomExSetupPresets* presets = PresetsOfList(fList))
      if (presets->OnSelectedModifiedChanged())
        presets->OnSelectedModifiedChanged()(this, fPreset);
  }
  // The label is reloaded from the preset, so it shows whatever title the rename stored.
  fText->setText(fPreset->Title());
  fText->show();
  if (edit) {
    edit->removeEventFilter(this);
    edit->hide();
    edit->deleteLater();  // freed on the next turn: this may run inside the edit's own event
  }
  fEditBox = nullptr;
}

bool tListBoxItemPreset::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  if (aWatched == fEditBox) {
    if (aEvent->type() == QEvent::FocusOut) {
      SetEditMode(false);
    } else if (aEvent->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(aEvent)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter is swallowed, and the edit ends on a zero-delay timer after this key event has
        // been handled.
        QTimer::singleShot(0, this, [this] { SetEditMode(false); });
        return true;
      }
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

void tListBoxItemPreset::RenamePreset(const QString& aTitle)
{
  // Without a handler the rename is dropped with a warning, and the label keeps the old title.
  if (!OnPresetRename) {
    kvWarnInternal(QStringLiteral("tListBoxItemPreset.RenamePreset: OnPresetRename not assigned"));
    return;
  }
  OnPresetRename(this, fPreset, aTitle);
}

void tListBoxItemPreset::UpdateSelectedStatus()
{
  const bool selected = IsSelected();
  // Leaving edit mode here commits the typed title, so moving the selection away from an edited
  // row saves its text.
  if (!selected)
    SetEditMode(false);
  if (fEditButton)
    fEditButton->setVisible(selected);
  update();
}

// ---------------------------------------------------------------------------------------------
// tExSetupPresetsFrame

tExSetupPresetsFrame::tExSetupPresetsFrame(QWidget* aOwner) : QWidget(aOwner)
{
  // The frame itself stays hidden; only Rectangle_Main is shown, inside the host.
  hide();
  Rectangle_Main = new QWidget(this);
  Rectangle_Main->setObjectName(QStringLiteral("Rectangle_Main"));
  // Its own style sheet, so that a host's style sheet does not paint over the black fill.
  Rectangle_Main->setAttribute(Qt::WA_StyledBackground);
  Rectangle_Main->setStyleSheet(QStringLiteral("#Rectangle_Main { background: #000000; }"));
  // This size is provisional; PrepareToShow sets the real geometry from the host.
  Rectangle_Main->resize(cPanelWidth, 400);
  Rectangle_Main->hide();

  // The animation moves only the x position and keeps the current y.
  FloatAnimation_SlideIn = new QVariantAnimation(Rectangle_Main);
  FloatAnimation_SlideIn->setDuration(cSlideMs);
  connect(FloatAnimation_SlideIn, &QVariantAnimation::valueChanged, Rectangle_Main,
          [this](const QVariant& aValue) { Rectangle_Main->move(aValue.toInt(), Rectangle_Main->y()); });
  connect(FloatAnimation_SlideIn, &QVariantAnimation::finished, Rectangle_Main, [this] {
    // Tag 0 marks a slide-out, whose end hides the panel; after a slide-in (tag 1) the panel stays
    // visible.
    if (fSlideTag == 0)
      Rectangle_Main->hide();
  });

  ListBox_Presets = new QListWidget(Rectangle_Main);
  ListBox_Presets->setFrameShape(QFrame::NoFrame);
  // The list never takes keyboard focus.
  ListBox_Presets->setFocusPolicy(Qt::NoFocus);
  ListBox_Presets->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox_Presets->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  ListBox_Presets->setResizeMode(QListView::Adjust);
  // Items paint no background of their own, so only the row and heading widgets paint.
  ListBox_Presets->setStyleSheet(
      QStringLiteral("QListWidget { background: transparent; border: none; outline: none; }"
                     "QListWidget::item, QListWidget::item:selected { background: transparent; border: none; }"));
  connect(ListBox_Presets, &QListWidget::currentRowChanged, this, [this] { ListBox_PresetsChange(); });
  // Clicking the current row emits no currentRowChanged, so viewport clicks are filtered to catch
  // that case.
  ListBox_Presets->viewport()->installEventFilter(this);

  Rectangle_Toolbar = new QWidget(Rectangle_Main);
  Rectangle_Toolbar->setObjectName(QStringLiteral("Rectangle_Toolbar"));
  Rectangle_Toolbar->setAttribute(Qt::WA_StyledBackground);
  Rectangle_Toolbar->setStyleSheet(QStringLiteral("#Rectangle_Toolbar { background: rgba(255, 255, 255, 14); }"));
  auto makeButton = [this](int aX, tVectorSymbolID aSymbol) {
    auto* button = new tCtrlSkinBtnIcon(Rectangle_Toolbar);
    if (tSkinBtnHost* host = TransparentHost())
      button->SetSkinBtnHost(host);
    button->SetVectorSymbolID(aSymbol);
    button->SetButtonPosInGroup(tButtonPosInGroup::pigAlone);
    // Each button is 68 by 48 at y 4. At x 2, 70 and 138 they sit side by side and end at x 206,
    // inside the 210-pixel panel and the 52-pixel toolbar.
    button->setGeometry(aX, 4, 68, 48);
    return button;
  };
  SkinButton_Save = makeButton(2, tVectorSymbolID::vsImport);
  SkinButton_SaveAs = makeButton(70, tVectorSymbolID::vsImportPlus);
  SkinButton_Delete = makeButton(138, tVectorSymbolID::vsBin);
  SkinButton_Delete->SetVectorSymbolScale(0.9);
  SkinButton_Delete->SetVectorSymbolOffsetY(9);
  SkinButton_Save->OnClick = [this] { SkinButton_SaveClick(); };
  SkinButton_SaveAs->OnClick = [this] { SkinButton_SaveAsClick(); };
  SkinButton_Delete->OnClick = [this] { SkinButton_DeleteClick(); };
  // Resizes of Rectangle_Main are filtered to lay out the toolbar and the list.
  Rectangle_Main->installEventFilter(this);

  tHelpTopics::Add(SkinButton_Save, 2408, 0, 0, tReferencePoint::rpsCenter);
  tHelpTopics::Add(SkinButton_SaveAs, 2410, 0, 0, tReferencePoint::rpsCenter);
  tHelpTopics::Add(SkinButton_Delete, 2418, 0, 0, tReferencePoint::rpsCenter);
  gProgStr.AddNotifyMeOnLoad(this, &tExSetupPresetsFrame::LanguageChanged,
                             QStringLiteral("tExSetupPresetsFrame.Create"));
  // LanguageChanged is registered for later string reloads and called once now to set the first
  // tooltips.
  LanguageChanged(nullptr);
}

tExSetupPresetsFrame::~tExSetupPresetsFrame()
{
  gProgStr.RemoveNotify(this, &tExSetupPresetsFrame::LanguageChanged);
  if (fParent)
    fParent->removeEventFilter(this);
  // The main rectangle may live in the host by now; its children must not reach the filter while
  // they go.
  Rectangle_Main->removeEventFilter(this);
  ListBox_Presets->viewport()->removeEventFilter(this);
  // Deleted explicitly: once moved into the host, it is no longer a child that is freed with this
  // frame.
  delete Rectangle_Main;
}

void tExSetupPresetsFrame::LanguageChanged(tSender /*aSender*/)
{
  // These are the same string IDs as the constructor's help topics, re-applied after a language
  // change.
  const std::pair<tCtrlSkinBtnIcon*, int> hints[] = {
      {SkinButton_Save, 2408}, {SkinButton_SaveAs, 2410}, {SkinButton_Delete, 2418}};
  for (const auto& [button, id] : hints) {
    tHelpTopics::ModifyStringID(button, id);
    button->setToolTip(gProgStr[id]);
  }
}

bool tExSetupPresetsFrame::IsVisible() const
{
  // This ignores whether the host itself is on screen. It stays true during a slide-out until the
  // finished handler hides the panel.
  return Rectangle_Main->isVisibleTo(Rectangle_Main->parentWidget());
}

int tExSetupPresetsFrame::RowCount() const
{
  return ListBox_Presets->count();
}

tListBoxItemPreset* tExSetupPresetsFrame::PresetRow(int aRow) const
{
  QListWidgetItem* item = ListBox_Presets->item(aRow);
  return item ? dynamic_cast<tListBoxItemPreset*>(ListBox_Presets->itemWidget(item)) : nullptr;
}

tListBoxItemPreset* tExSetupPresetsFrame::RowOfPreset(const tExSetupPreset* aPreset) const
{
  // A linear scan; heading rows yield null from PresetRow and are skipped.
  for (int i = 0; i < RowCount(); ++i)
    if (tListBoxItemPreset* row = PresetRow(i); row && row->Preset() == aPreset)
      return row;
  return nullptr;
}

void tExSetupPresetsFrame::StartSlide(int aTag, int aFrom, int aTo)
{
  // Any running slide is stopped first, and the new tag decides what the finished handler does at
  // the end.
  FloatAnimation_SlideIn->stop();
  fSlideTag = aTag;
  FloatAnimation_SlideIn->setStartValue(aFrom);
  FloatAnimation_SlideIn->setEndValue(aTo);
  FloatAnimation_SlideIn->start();
}

void tExSetupPresetsFrame::PrepareToShow(QWidget* aParent, tCustomExSetupPresets* aExSetupPresets,
                                         tExerciseID aExerciseID)
{
  fExSetupPresets = aExSetupPresets;
  fExerciseID = aExerciseID;
  // Moving to another host drops the filter from the old one, so old-host resizes no longer move
  // the panel.
  if (fParent && fParent != aParent)
    fParent->removeEventFilter(this);
  fParent = aParent;
  aParent->installEventFilter(this);  // installing twice keeps one filter
  Rectangle_Main->setParent(aParent);
  // The panel starts just past the host's right edge at full height. For example, on an 800-pixel
  // host it slides from x 800 to x 590.
  Rectangle_Main->setGeometry(aParent->width(), 0, cPanelWidth, aParent->height());
  FillPresetList();
  Rectangle_Main->show();
  // The panel is raised so it lies above the host's other children.
  Rectangle_Main->raise();
  StartSlide(1, aParent->width(), aParent->width() - cPanelWidth);
}

void tExSetupPresetsFrame::DoHide(bool aAnimated)
{
  // Without a host, or when not animated, the panel hides at once, and a running slide is stopped
  // so it cannot move the panel again.
  if (aAnimated && fParent) {
    StartSlide(0, fParent->width() - cPanelWidth, fParent->width());
  } else {
    FloatAnimation_SlideIn->stop();
    fSlideTag = 0;
    Rectangle_Main->hide();
  }
}

bool tExSetupPresetsFrame::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  if (aWatched == fParent && aEvent->type() == QEvent::Resize) {
    Parent_Resize();
  } else if (aWatched == Rectangle_Main && aEvent->type() == QEvent::Resize) {
    const int h = Rectangle_Main->height();
    // The toolbar takes the bottom 52 pixels and the list the rest. For example, a height of 400
    // puts the toolbar at y 348 and gives the list 348 pixels.
    Rectangle_Toolbar->setGeometry(0, h - 52, cPanelWidth, 52);
    ListBox_Presets->setGeometry(0, 0, cPanelWidth, std::max(0, h - 52));
  } else if (aWatched == ListBox_Presets->viewport() && aEvent->type() == QEvent::MouseButtonPress) {
    // A click on the row that is already selected runs the selection handling again.
    QListWidgetItem* item = ListBox_Presets->itemAt(static_cast<QMouseEvent*>(aEvent)->position().toPoint());
    // Only a click on a preset row that is already current runs here; the cast leaves out heading
    // rows.
    if (item && item == ListBox_Presets->currentItem() &&
        dynamic_cast<tListBoxItemPreset*>(ListBox_Presets->itemWidget(item)))
      HandleSelection();
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

void tExSetupPresetsFrame::Parent_Resize()
{
  // A hidden panel is left alone; PrepareToShow sets its geometry on the next show.
  if (fParent && IsVisible())
    Rectangle_Main->setGeometry(fParent->width() - cPanelWidth, 0, cPanelWidth, fParent->height());
}

void tExSetupPresetsFrame::AddHeading(int aProgStrID)
{
  auto* item = new QListWidgetItem(ListBox_Presets);
  item->setSizeHint(QSize(0, 22));
  // Headings are selectable, so they can become current; HandleSelection then moves the selection
  // back to the selected preset's row.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  auto* label = new QLabel(gProgStr[aProgStrID]);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setContentsMargins(0, 0, 12, 0);
  QFont font = label->font();
  font.setPixelSize(12);
  font.setBold(true);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: #C0C0C0; background: transparent;"));
  ListBox_Presets->setItemWidget(item, label);
}

tListBoxItemPreset* tExSetupPresetsFrame::AddPresetItem(tExSetupPreset* aPreset, int aInsertIndex)
{
  auto* row = new tListBoxItemPreset(ListBox_Presets, aPreset, aInsertIndex);
  row->OnPresetRename = [this](tListBoxItemPreset* aSender, tExSetupPreset* aP, const QString& aTitle) {
    DoPresetRename(aSender, aP, aTitle);
  };
  return row;
}

void tExSetupPresetsFrame::FillPresetList()
{
  // The selection is read before the list is cleared, so it can be found again among the new rows.
  tExSetupPreset* selected = fExSetupPresets ? fExSetupPresets->GetSelected(fExerciseID) : nullptr;
  int selectedRow = -1;
  {
    // Signals are blocked while the list is cleared and filled, so the rebuild triggers no
    // selection handling.
    const QSignalBlocker blocker(ListBox_Presets);
    // The property is set even when the presets pointer is null; rows then find no presets object.
    ListBox_Presets->setProperty(cPresetsProperty, QVariant::fromValue<void*>(fExSetupPresets));
    ListBox_Presets->clear();
    // Factory presets come under heading 2430 and user presets under 2400. Both headings appear
    // even when there are no presets, and each group keeps the presets object's order for this
    // exercise.
    for (bool factory : {true, false}) {
      AddHeading(factory ? 2430 : 2400);
      if (!fExSetupPresets)
        continue;
      for (int i = 0; i < fExSetupPresets->Count(); ++i) {
        tExSetupPreset* preset = fExSetupPresets->Items(i);
        if (preset->ExerciseID() != fExerciseID || preset->IsFactory() != factory)
          continue;
        AddPresetItem(preset, -1);
        if (preset == selected)
          selectedRow = ListBox_Presets->count() - 1;
      }
    }
    UpdateButtons(selected);
  }
  fIgnoreListBoxChanges = true;
  // Signals are live again here, so the flag keeps HandleSelection from running. A selection that
  // was not found (-1) leaves no current row.
  ListBox_Presets->setCurrentRow(selectedRow);
  if (tListBoxItemPreset* row = PresetRow(selectedRow))
    row->UpdateSelectedStatus();
  fIgnoreListBoxChanges = false;
  if (QListWidgetItem* item = ListBox_Presets->currentItem())
    ListBox_Presets->scrollToItem(item);
}

void tExSetupPresetsFrame::UpdateButtons(const tExSetupPreset* aPreset)
{
  // Save and Delete work only on a user preset; Save As is always enabled, even with nothing
  // selected.
  const bool user = aPreset && !aPreset->IsFactory();
  SkinButton_Save->setEnabled(user);
  SkinButton_Delete->setEnabled(user);
  SkinButton_SaveAs->setEnabled(true);
}

void tExSetupPresetsFrame::ListBox_PresetsChange()
{
  if (fIgnoreListBoxChanges)
    return;
  HandleSelection();
}

void tExSetupPresetsFrame::HandleSelection()
{
  if (!fExSetupPresets)
    return;
  tListBoxItemPreset* row = PresetRow(ListBox_Presets->currentRow());
  if (!row) {
    // A heading or nothing: back to the selected preset's row, without events.
    SelectListItemOfPreset(fExSetupPresets->GetSelected(fExerciseID), true);
    return;
  }
  // Every row is refreshed: a row that lost the selection ends its edit, and the new row shows its
  // edit button.
  for (int i = 0; i < RowCount(); ++i)
    if (tListBoxItemPreset* r = PresetRow(i))
      r->UpdateSelectedStatus();
  // Without an OnPresetSelected handler the choice is not stored in the presets object at all.
  if (!OnPresetSelected)
    return;
  tExSetupPreset* newPreset = row->Preset();
  tExSetupPreset* previous = fExSetupPresets->GetSelected(fExerciseID);
  if (previous && previous->IsModified()) {
    // The confirmation is posted on a zero-delay timer, outside the list's signal handling. OK
    // switches presets, Cancel moves back to the previous row without events, and nothing happens
    // if the frame is gone by then.
    QTimer::singleShot(0, this, [this, newPreset, previous] {
      OSMessageDialog(tOSMessageType::omtGeneral, OSFormat(gProgStr[2406], {previous->Title()}), QString(),
                      {tMsgDlgBtn::mbOK, tMsgDlgBtn::mbCancel}, tMsgDlgType::mtConfirmation,
                      [self = QPointer<tExSetupPresetsFrame>(this), newPreset, previous](tModalResult aResult) {
                        if (!self)
                          return;
                        if (aResult == mrOk)
                          self->SelectPreset(newPreset);
                        else if (newPreset != previous)
                          self->SelectListItemOfPreset(previous, true);
                      });
    });
    return;
  }
  SelectPreset(newPreset);
}

void tExSetupPresetsFrame::SelectPreset(tExSetupPreset* aPreset)
{
  // The selection is stored first, so handlers of OnPresetSelected read the new preset from the
  // presets object.
  fExSetupPresets->SetSelected(fExerciseID, aPreset);
  UpdateButtons(aPreset);
  if (OnPresetSelected)
    OnPresetSelected(this, aPreset);
}

void tExSetupPresetsFrame::SelectListItemOfPreset(tExSetupPreset* aPreset, bool aIgnoreChanges)
{
  tListBoxItemPreset* row = RowOfPreset(aPreset);
  // A preset without a row, null included, changes nothing.
  if (!row)
    return;
  // With aIgnoreChanges false, the change of current item goes through HandleSelection like a
  // user's click.
  fIgnoreListBoxChanges = aIgnoreChanges;
  ListBox_Presets->setCurrentItem(row->Item());
  for (int i = 0; i < RowCount(); ++i)
    if (tListBoxItemPreset* r = PresetRow(i))
      r->UpdateSelectedStatus();
  fIgnoreListBoxChanges = false;
  ListBox_Presets->scrollToItem(row->Item());
}

void tExSetupPresetsFrame::SkinButton_SaveClick()
{
  // Saves the current row's preset.
  if (tListBoxItemPreset* row = PresetRow(ListBox_Presets->currentRow()); row && fExSetupPresets)
    fExSetupPresets->SavePreset(row->Preset());
}

void tExSetupPresetsFrame::SkinButton_SaveAsClick()
{
  tListBoxItemPreset* row = PresetRow(ListBox_Presets->currentRow());
  if (!row || !fExSetupPresets)
    return;
  tExSetupPreset* source = row->Preset();
  tExSetupPreset* created = fExSetupPresets->SavePresetAs(source);
  // A null result from SavePresetAs adds no row.
  if (!created)
    return;
  // A copy of a factory preset is appended to the end of the list, where the user group lies; a
  // copy of a user preset goes just below its source. For example, a source at row 5 gives a new
  // row at 6.
  const int insertAt = source->IsFactory() ? -1 : ListBox_Presets->row(row->Item()) + 1;
  tListBoxItemPreset* newRow = AddPresetItem(created, insertAt);
  // This is not blocked, so the new row's selection runs through HandleSelection, including the
  // unsaved-changes question.
  ListBox_Presets->setCurrentItem(newRow->Item());
  ListBox_Presets->scrollToItem(newRow->Item());
  // Title editing starts at once, unless the row's OnEditTitle handler takes it.
  newRow->SetEditMode(true);
}

void tExSetupPresetsFrame::SkinButton_DeleteClick()
{
  tListBoxItemPreset* row = PresetRow(ListBox_Presets->currentRow());
  if (!row || !fExSetupPresets)
    return;
  tExSetupPreset* preset = row->Preset();
  {
    // Signals are blocked so that removing the current row does not select a neighbour through
    // HandleSelection.
    const QSignalBlocker blocker(ListBox_Presets);
    delete ListBox_Presets->takeItem(ListBox_Presets->row(row->Item()));
  }
  // The row is removed before the preset itself. Whatever the presets object then reports as
  // selected is shown without events and announced once.
  fExSetupPresets->RemovePreset(preset);
  tExSetupPreset* selected = fExSetupPresets->GetSelected(fExerciseID);
  SelectListItemOfPreset(selected, true);
  UpdateButtons(selected);
  if (OnPresetSelected)
    OnPresetSelected(this, selected);
}

void tExSetupPresetsFrame::DoPresetRename(tListBoxItemPreset* /*aSender*/, tExSetupPreset* aPreset,
                                          const QString& aTitle)
{
  // Without a presets object the rename is dropped.
  if (fExSetupPresets)
    fExSetupPresets->RenamePreset(aPreset, aTitle);
}
