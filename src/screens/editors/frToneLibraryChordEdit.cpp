// The tone library's chord editor.
#include "screens/editors/frToneLibraryChordEdit.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uVectorSymbols.h"
#include "foundation/uFontNames.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "screens/editors/uFrameHosting.h"
#include "screens/editors/uToneLibEditWidgets.h"
#include "theory/uToneLibrary.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <cmath>

namespace {

tToneLibChordEditFrame* gToneLibChordEditFrame = nullptr;

// Makes a white tone-editor label and places its top-left corner at (aX, aY). Callers size it
// afterwards.
QLabel* MakeLabel(QWidget* aParent, int aX, int aY, double aFontSize)
{
  QLabel* label = MakeToneEditLabel(aParent, aFontSize, QStringLiteral("#FFFFFF"));
  label->move(aX, aY);
  return label;
}

// The red pointer at missing input. Its text is the arrow's text; it paints a left arrow built
// from the vector symbols' straight arrow (its shaft lengthened to the glyph's proportions) and
// then " ?" in the proportional font, both in the label's colour and font size.
class tRedArrowLabel : public QLabel
{
public:
  tRedArrowLabel(const QString& aText, QWidget* aParent) : QLabel(aText, aParent) {}

  // The width is the arrow's reserved width plus the tail's advance, and the height is one line of
  // TextFont, both rounded up so the label never clips what paintEvent draws. Example: a capHeight
  // of 9 gives ArrowWidth 15, to which the advance of " ?" is added.
  QSize sizeHint() const override
  {
    const QFontMetricsF metrics(TextFont());
    return QSize(int(std::ceil(ArrowWidth() + metrics.horizontalAdvance(Tail()))), int(std::ceil(metrics.height())));
  }
  // Kept equal to sizeHint so a layout cannot squeeze the label below what paintEvent draws.
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  // This replaces QLabel's own text painting completely. The label's text matters only for the
  // tail after its first space, so the character before that space is never drawn as text.
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = palette().color(QPalette::WindowText);
    const QFontMetricsF metrics(TextFont());
    // The arrow's head spans the height of a capital, centred on the capitals' middle.
    const double scale = metrics.capHeight() / cArrowHeight;
    // The y of the capitals' middle, measured from the label's top. Example: ascent 30 and
    // capHeight 20 give 20.
    const double middle = metrics.ascent() - metrics.capHeight() / 2;
    QPainterPath arrow;
    // The path is built in symbol units around its own origin, and its bounding box is then used
    // to place it.
    AddArrowToPath(arrow, tVectorSymbolID::vsArrowLeft, cShaftLength, 0);
    const QRectF box = arrow.boundingRect();
    // Saved and restored so the translation and scale apply only to the arrow, not to the tail
    // text drawn afterwards.
    painter.save();
    // Because the painter translates and then scales, a path point p lands at offset + scale*p.
    // The offsets are therefore given in scaled units, which brings the box's left edge to x 0 and
    // its vertical centre onto middle.
    painter.translate(-box.left() * scale, middle - box.center().y() * scale);
    painter.scale(scale, scale);
    painter.fillPath(arrow, color);
    painter.restore();
    painter.setFont(TextFont());
    painter.setPen(color);
    // The tail starts right after the arrow's reserved width, on the baseline that sits ascent
    // below the top.
    painter.drawText(QPointF(ArrowWidth(), metrics.ascent()), Tail());
  }

private:
  // The straight arrow's head is 9 units high; its shaft is lengthened from 4 to 10.
  static constexpr double cArrowHeight = 9;
  static constexpr double cShaftLength = 10;

  // What follows the arrow in the text: " ?".
  QString Tail() const
  {
    // Example: cRedArrowText yields " ?", with its leading space. A text without a space yields an
    // empty tail, so only the arrow is painted.
    const QString text = this->text();
    const int space = text.indexOf(u' ');
    return space >= 0 ? text.mid(space) : QString();
  }
  QFont TextFont() const
  {
    // Only the family and point size come from here. The colour comes from the palette, which the
    // style sheet sets to red.
    QFont font(QString::fromLatin1(cFontProportional));
    font.setPointSizeF(this->font().pointSizeF());
    return font;
  }
  double ArrowWidth() const
  {
    const QFontMetricsF metrics(TextFont());
    // The shaft length plus 5 symbol units, scaled by the same capHeight/cArrowHeight factor
    // paintEvent uses. sizeHint, the arrow and the tail's x position therefore agree.
    return (cShaftLength + 5) * metrics.capHeight() / cArrowHeight;
  }
};

}  // namespace

// tRedArrowLabel paints only the part after the first space as text and draws the arrow itself.
const QString tToneLibChordEditFrame::cRedArrowText = QStringLiteral("\U0001F844 ?");

// Creates the frame on the first call only; every later call returns the same object.
tToneLibChordEditFrame* tToneLibChordEditFrame::CheckCreate()
{
  if (!gToneLibChordEditFrame)
    gToneLibChordEditFrame = new tToneLibChordEditFrame();
  return gToneLibChordEditFrame;
}

tToneLibChordEditFrame* tToneLibChordEditFrame::Instance()
{
  return gToneLibChordEditFrame;
}

// After this, Instance returns nullptr and a later CheckCreate builds a fresh frame.
void tToneLibChordEditFrame::FreeInstance()
{
  delete gToneLibChordEditFrame;
  gToneLibChordEditFrame = nullptr;
}

// A parentless widget. Its visible content lives in Rectangle_Main, which fHosting moves into
// whatever parent ShowIt is given.
tToneLibChordEditFrame::tToneLibChordEditFrame() : QWidget(nullptr)
{
  setObjectName(QStringLiteral("tToneLibChordEditFrame"));
  resize(507, 458);
  Rectangle_Main = new QFrame(this);
  Rectangle_Main->setObjectName(QStringLiteral("Rectangle_Main"));
  Rectangle_Main->resize(507, 458);
  // The background rule is scoped to the frame's object name so child widgets do not inherit it.
  // The font-size rule reaches every line edit and combo box inside.
  Rectangle_Main->setStyleSheet(QStringLiteral("#Rectangle_Main { background: #293445; border: none; }"
                                               "QLineEdit, QComboBox { font-size: 13px; }"));

  Label_Name = MakeLabel(Rectangle_Main, 16, 28, 18);
  Label_Name->resize(380, 30);
  Label_NameHeading = MakeLabel(Rectangle_Main, 16, 26, 10);
  Label_NameHeading->resize(200, 20);
  Label_NameHeading->move(16, 26);
  // Edit_Name and ComboBox_BaseChord share one position. SetEditState shows at most one of them:
  // the edit for other definitions, the combo for inversions.
  Edit_Name = new QLineEdit(Rectangle_Main);
  Edit_Name->setObjectName(QStringLiteral("clearingeditstyle"));
  Edit_Name->setClearButtonEnabled(true);
  Edit_Name->setGeometry(16, 48, 201, 22);
  ComboBox_BaseChord = new QComboBox(Rectangle_Main);
  ComboBox_BaseChord->setGeometry(16, 48, 169, 22);
  Label_InversionHeading = MakeLabel(Rectangle_Main, 236, 26, 10);
  Label_InversionHeading->resize(145, 20);
  ComboBox_Inversion = new QComboBox(Rectangle_Main);
  ComboBox_Inversion->setGeometry(236, 48, 145, 22);
  Label_StaffHeading = MakeLabel(Rectangle_Main, 16, 74, 10);
  Label_StaffHeading->resize(420, 20);

  Staff = new tInstStaff(Rectangle_Main);
  Staff->setGeometry(16, 96, 475, 305);
  Staff->SetZoom(100);
  // The zoom skin is applied only when the staff offers a zoom-button host.
  if (tSkinBtnHost* zoomHost = Staff->ZoomButtonSkinBtnHost())
    zoomHost->Assign(GetDataModuleStyling().SkinBtnHost_StaffZoom);

  // The 40-point font sets the arrow's size through capHeight. adjustSize takes sizeHint, and
  // mouse transparency keeps the overlapping pointer from swallowing clicks on the controls
  // underneath.
  Label_RedArrow = new tRedArrowLabel(cRedArrowText, Rectangle_Main);
  Label_RedArrow->setTextFormat(Qt::PlainText);
  QFont arrowFont(QString::fromLatin1(cFontProportional));
  arrowFont.setPointSizeF(40);
  Label_RedArrow->setFont(arrowFont);
  Label_RedArrow->setStyleSheet(QStringLiteral("color: #FF0000; background: transparent;"));
  Label_RedArrow->adjustSize();
  Label_RedArrow->move(250, 28);
  Label_RedArrow->setAttribute(Qt::WA_TransparentForMouseEvents);

  Button_Edit = MakeToneEditButton(Rectangle_Main, 406, 12, QStringLiteral("ButtonOrangeStyle"));
  Button_Cancel = MakeToneEditButton(Rectangle_Main, 304, 424, QStringLiteral("ButtonBlueStyle"));
  Button_Save = MakeToneEditButton(Rectangle_Main, 396, 424, QStringLiteral("ButtonOrangeStyle"));

  SkinButton_Play = new tCtrlSkinBtnIcon(Rectangle_Main);
  SkinButton_Play->setGeometry(452, 65, 40, 28);
  SkinButton_Play->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_ToolButton);
  SkinButton_Play->SetVectorSymbolID(tVectorSymbolID::vsPlayTriangle);
  SkinButton_Play->SetVectorSymbolScale(1.6);
  // The skin button reports clicks through its OnClick callback rather than a Qt signal.
  SkinButton_Play->OnClick = [this] { Button_PlayClick(); };

  connect(Button_Edit, &QPushButton::clicked, this, [this] { Button_EditClick(); });
  connect(Button_Save, &QPushButton::clicked, this, [this] { Button_SaveClick(); });
  connect(Button_Cancel, &QPushButton::clicked, this, [this] { Button_CancelClick(); });
  // Typing into the name answers the pointer that IsInputValid shows when the name is empty.
  connect(Edit_Name, &QLineEdit::textEdited, this, [this] { Label_RedArrow->hide(); });
  // currentIndexChanged also fires on programmatic changes. ShowDefinition and SelectBaseChord
  // block it and call the handler themselves, so it runs once per selection.
  connect(ComboBox_BaseChord, &QComboBox::currentIndexChanged, this, [this] { ComboBox_BaseChordChange(); });
  connect(ComboBox_Inversion, &QComboBox::currentIndexChanged, this, [this] { ComboBox_InversionChange(); });

  // The view model works on Staff, so the staff must exist before this line.
  fVMToneLibraryEdit = std::make_unique<tVMToneLibraryEdit>(Staff);
  fVMToneLibraryEdit->fOnUpdateFromToneDefinition = [this](tSender aSender) { UpdateFromToneDefinition(aSender); };
  fVMToneLibraryEdit->Manager()->SetCallback(
      [this](QObject* aSender, tManagerEvent aEvent, tInstData aDataObject, int aDataInteger) {
        ManagerEvent(aSender, aEvent, aDataObject, aDataInteger);
      });

  // Everything belonging to editing or inversions starts hidden. ShowDefinition and SetEditState
  // later decide what appears.
  for (QWidget* widget : std::initializer_list<QWidget*>{Label_RedArrow, Label_NameHeading, Edit_Name,
                                                         ComboBox_BaseChord, Label_InversionHeading, ComboBox_Inversion,
                                                         Button_Save, Button_Cancel, Button_Edit})
    widget->hide();

  fHosting = new tFrameHosting(this, Rectangle_Main, tFrameHosting::tPlacement::fpCentre);
  fHosting->Park();
  // Registered for later language loads and also called once now, so every text is set before the
  // first show.
  gProgStr.AddNotifyMeOnLoad(this, &tToneLibChordEditFrame::LanguageChanged,
                             QStringLiteral("tToneLibChordEditFrame.Create"));
  LanguageChanged(this);
}

tToneLibChordEditFrame::~tToneLibChordEditFrame()
{
  // Unregistered first so a language reload cannot call into a dying frame. The view model is
  // dropped before fHosting deletes Rectangle_Main, which holds the Staff the model was given.
  gProgStr.RemoveNotify(this, &tToneLibChordEditFrame::LanguageChanged);
  fVMToneLibraryEdit.reset();
  fHosting->DeleteMain();
}

void tToneLibChordEditFrame::LanguageChanged(tSender)
{
  Button_Edit->setText(tProgStr::EscapeAmp(gProgStr.Lines(315)));
  Button_Save->setText(tProgStr::EscapeAmp(gProgStr.Lines(12)));
  Button_Cancel->setText(tProgStr::EscapeAmp(gProgStr.Lines(93)));
  Label_NameHeading->setText(gProgStr.Lines(310));
  Label_InversionHeading->setText(gProgStr.Lines(1502));
  // The staff heading is set only once a definition is current; before that it keeps its previous
  // text.
  if (fVMToneLibraryEdit && fVMToneLibraryEdit->CurrentToneDefinition())
    Label_StaffHeading->setText(fVMToneLibraryEdit->GetStaffDescriptionStr());
}

bool tToneLibChordEditFrame::IsInversion() const
{
  // Reads the view model's current definition type, so it is meaningful only after PrepareToShow.
  return fVMToneLibraryEdit->CurrentToneDefinitionType() == tToneDefinitionType::tdtChordInversion;
}

// ---------------------------------------------------------------------------------------------
// Showing

void tToneLibChordEditFrame::ShowIt(QWidget* aParent, tToneDefinitionList* aToneDefinitionList, int aToneDefinitionID)
{
  // Stored even when null. With a null list nothing is loaded into the view model, but the frame
  // is still hosted.
  fToneDefinitionList = aToneDefinitionList;
  if (aToneDefinitionList)
    ShowDefinition(aToneDefinitionList->GetDefinedByIDDynamic(aToneDefinitionID),
                   aToneDefinitionList->ToneDefinitionType());
  fHosting->Host(aParent);
}

void tToneLibChordEditFrame::ShowDefinition(tChordDefinitionDynamic* aToneDefinition,
                                            tToneDefinitionType aToneDefinitionType)
{
  // PrepareToShow receives the list stored by ShowIt, so ShowIt must assign fToneDefinitionList
  // before calling this.
  fVMToneLibraryEdit->PrepareToShow(aToneDefinition, aToneDefinitionType, fToneDefinitionList);
  // Resets to the read-only layout, in which only the name label remains from the name and
  // inversion controls.
  for (QWidget* widget :
       std::initializer_list<QWidget*>{Label_RedArrow, Label_NameHeading, Edit_Name, ComboBox_BaseChord,
                                       Label_InversionHeading, ComboBox_Inversion})
    widget->hide();
  Label_Name->show();
  Label_StaffHeading->setText(fVMToneLibraryEdit->GetStaffDescriptionStr());
  if (aToneDefinitionType == tToneDefinitionType::tdtChordInversion) {
    tTextWithIDList chords;
    fVMToneLibraryEdit->GetBaseChordList(chords);
    {
      // Blocked while filling so each addItem does not run ComboBox_BaseChordChange against a
      // half-built list.
      const QSignalBlocker block(ComboBox_BaseChord);
      ComboBox_BaseChord->clear();
      for (const tTextWithID& chord : chords)
        ComboBox_BaseChord->addItem(chord.Text, chord.ID);
    }
    // Example: a definition with 2 tones, or with base chord id -1, counts as new and gets the
    // first base chord with inversion 0. Otherwise its stored base chord and inversion are
    // restored.
    const bool isNew = !aToneDefinition || aToneDefinition->TonesCount() < 3 || aToneDefinition->BaseChordID() < 0;
    if (isNew) {
      if (!chords.empty())
        SelectBaseChord(chords.front().ID, 0);
    } else {
      SelectBaseChord(aToneDefinition->BaseChordID(), aToneDefinition->BaseChordInversion());
    }
  }
}

void tToneLibChordEditFrame::UpdateFromToneDefinition(tSender)
{
  const tChordDefinitionDynamic* definition = fVMToneLibraryEdit->CurrentToneDefinition();
  // The edit and the label both follow the stored definition. With no definition, both are
  // emptied.
  const QString name = definition ? definition->Name() : QString();
  Edit_Name->setText(name);
  Label_Name->setText(definition ? FlatSignsForDisplay(definition->NamePlainText()) : QString());
}

// ---------------------------------------------------------------------------------------------
// Base chord and inversion

void tToneLibChordEditFrame::SelectBaseChord(int aChordID, int aInversion)
{
  // Consumed by ComboBox_BaseChordChange in place of the inversion combo's index, which at this
  // point still belongs to the previous chord.
  fPendingInversion = aInversion;
  // findData gives -1 for an id that is not in the list. That leaves the combo without a
  // selection, and the handler then returns at once.
  const int index = ComboBox_BaseChord->findData(aChordID);
  {
    const QSignalBlocker block(ComboBox_BaseChord);
    ComboBox_BaseChord->setCurrentIndex(index);
  }
  // Called directly because the signal was blocked above.
  ComboBox_BaseChordChange();
}

void tToneLibChordEditFrame::ComboBox_BaseChordChange()
{
  // Only inversion definitions use a base chord. An empty selection has nothing to apply.
  if (ComboBox_BaseChord->currentIndex() < 0 || !IsInversion())
    return;
  int inversion = ComboBox_Inversion->currentIndex();
  // A pending inversion is used once. Later user changes of the base chord keep the inversion
  // combo's current index.
  if (fPendingInversion >= 0) {
    inversion = fPendingInversion;
    fPendingInversion = -1;
  }
  const int chordID = ComboBox_BaseChord->currentData().toInt();
  // The chord is applied to the view model even when read-only. Its result, whether the chord can
  // be inverted, decides whether an inversion list exists.
  const bool canInvert = fVMToneLibraryEdit->BaseChordSelected(chordID, inversion);
  // The inversion controls appear only while editing. Visibility depends on ReadOnly, so
  // SetEditState must call this after SetReadOnly.
  const bool show = canInvert && !fVMToneLibraryEdit->ReadOnly();
  ComboBox_Inversion->setVisible(show);
  Label_InversionHeading->setVisible(show);
  if (canInvert) {
    QStringList inversions;
    fVMToneLibraryEdit->GetInversionList(inversions, chordID);
    // Blocked so refilling and setting the index do not re-enter ComboBox_InversionChange.
    // Example: inversion 2 selects the list's third entry.
    const QSignalBlocker block(ComboBox_Inversion);
    ComboBox_Inversion->clear();
    ComboBox_Inversion->addItems(inversions);
    ComboBox_Inversion->setCurrentIndex(inversion);
  }
}

void tToneLibChordEditFrame::ComboBox_InversionChange()
{
  // Guards against the -1 index the combos report while cleared or empty.
  if (ComboBox_BaseChord->currentIndex() < 0 || ComboBox_Inversion->currentIndex() < 0 || !IsInversion())
    return;
  int inversion = ComboBox_Inversion->currentIndex();
  // Re-applies the same base chord with the new inversion. The list does not change, so the result
  // is not needed.
  fVMToneLibraryEdit->BaseChordSelected(ComboBox_BaseChord->currentData().toInt(), inversion);
}

// ---------------------------------------------------------------------------------------------
// Editing

void tToneLibChordEditFrame::ManagerEvent(QObject*, tManagerEvent aEvent, tInstData, int)
{
  // A voice change on the staff answers the pointer that IsInputValid placed next to the staff.
  if (aEvent == tManagerEvent::meVoiceChanged && !Label_RedArrow->isHidden())
    Label_RedArrow->hide();
}

bool tToneLibChordEditFrame::IsInputValid()
{
  // Only definitions other than inversions have a name edit, so only they require a name.
  if (!IsInversion() && Edit_Name->text().isEmpty()) {
    // Only the pointer's y changes; its x stays 250 from the constructor. Example: with Edit_Name
    // at y 48 it moves to y 28.
    Label_RedArrow->move(Label_RedArrow->x(), Edit_Name->y() - 20);
    Label_RedArrow->show();
    // Raised so it draws above the edits and the staff it overlaps.
    Label_RedArrow->raise();
    return false;
  }
  if (!fVMToneLibraryEdit->IsVoiceContentValid()) {
    // Example: with the staff at y 96 the pointer stands at y 146, beside the notes.
    Label_RedArrow->move(Label_RedArrow->x(), Staff->y() + 50);
    Label_RedArrow->show();
    Label_RedArrow->raise();
    return false;
  }
  return true;
}

bool tToneLibChordEditFrame::SaveEdit()
{
  if (!IsInputValid())
    return false;
  // Save receives the edit's current text, and its result says whether the stored definition
  // changed.
  const bool changed = fVMToneLibraryEdit->Save(Edit_Name->text());
  if (changed)
    UpdateFromToneDefinition(this);  // the name shown outside the edit is the stored one
  // A save that changed nothing ends editing as a cancel.
  SetEditState(changed ? tToneEditState::tesEditSaved : tToneEditState::tesEditCancelled);
  // True whenever the input was valid, whether or not anything changed. CloseRequest passes this
  // on.
  return true;
}

void tToneLibChordEditFrame::Button_SaveClick()
{
  SaveEdit();
}

void tToneLibChordEditFrame::Button_EditClick()
{
  SetEditState(tToneEditState::tesEditBegin);
}

void tToneLibChordEditFrame::Button_CancelClick()
{
  Label_RedArrow->hide();
  // Puts the staff's voice back to the stored definition, discarding unsaved notes before leaving
  // edit mode.
  fVMToneLibraryEdit->UpdateVoiceFromToneDef();
  SetEditState(tToneEditState::tesEditCancelled);
}

void tToneLibChordEditFrame::Button_PlayClick()
{
  fVMToneLibraryEdit->Play();
}

void tToneLibChordEditFrame::SetEditState(tToneEditState aEditState)
{
  using enum tToneEditState;
  // Stored first, so anything reached from here, including fOnEditStateChanged, sees the new state
  // through EditState.
  fEditState = aEditState;
  const bool editing = aEditState == tesEditBegin;
  const bool inversion = IsInversion();
  // The Edit button shows only in these three states. It is hidden while editing and in any other
  // state, such as tesReadOnly.
  Button_Edit->setVisible(aEditState == tesEditAllowed || aEditState == tesEditSaved || aEditState == tesEditCancelled);
  // The staff is editable only in tesEditBegin.
  fVMToneLibraryEdit->SetReadOnly(!editing);
  Label_NameHeading->setVisible(editing);
  Edit_Name->setVisible(editing && !inversion);
  Label_Name->setVisible(!editing);
  ComboBox_BaseChord->setVisible(editing && inversion);
  // Must follow SetReadOnly, because the handler shows the inversion controls only when the view
  // model is not read-only.
  if (inversion)
    ComboBox_BaseChordChange();
  Button_Save->setVisible(editing);
  Button_Cancel->setVisible(editing);
  // The listener is told last, once every control matches the new state.
  if (fOnEditStateChanged)
    fOnEditStateChanged(this, aEditState);
}

bool tToneLibChordEditFrame::CloseRequest()
{
  // With valid notes on a definition that is not an inversion, closing attempts a save. A missing
  // name returns false and keeps the window open. In every other case editing is cancelled and the
  // close is allowed.
  if (fVMToneLibraryEdit->IsVoiceContentValid() && !IsInversion())
    return SaveEdit();
  SetEditState(tToneEditState::tesEditCancelled);
  return true;
}
