// The exercise options panel: rows built from the options tree, user changes passed to the view
// model, model changes shown in the rows.
#include "screens/setup/frExerciseSettings.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlStepper.h"
#include "controls/uCtrlSwitch.h"
#include "foundation/uElidedText.h"
#include "foundation/uOSDialogs.h"
#include "screens/setup/uVMExerciseSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using enum tGUIExerciseSetting;
using enum tSettingChangeType;

namespace {

// Dynamic property under which a control keeps the address of its model element as an integer;
// SetTagObject writes it, TagObject reads it.
constexpr char cTagObjectProperty[] = "kvTagObject";
// Font size of the labels on the lines below a row; rows use cRowFontSize and headers
// cHeaderFontSize.
constexpr double cSubLabelFontSize = 12;
// Rows: white text under a faint white line; headers: grey text on nothing.
constexpr tAlphaColor cRowTextColor = 0xFFFFFFFF;
constexpr tAlphaColor cRowTopLineColor = 0x40FFFFFF;
constexpr tAlphaColor cHeaderTextColor = 0xFFA0A0A0;
constexpr double cRowFontSize = 14;
constexpr double cHeaderFontSize = 13;
// X at which a row's text starts; a combo box or line label moved to its own line puts its value
// at this same x.
constexpr double cTextLeft = 15;
// The least room between a row's text and the control beside it.
constexpr double cTextGap = 10;

// The single frame: CreateShow sets it, and FreeFrame or the frame's destructor sets it back to
// nullptr.
tExerciseSettingsFrame* gExerciseSettingsFrame = nullptr;
// List width taken in CreateShow just before the rows are built; a row not yet sized by its list
// lays out against it through RowWidth. FreeFrame resets it to 0.
double gListBoxWidth = 0;

}  // namespace

// A null control gives nullptr; a control without the property also gives nullptr, because an
// unset QVariant converts to 0.
tUIEbase* TagObject(const QWidget* aControl)
{
  return aControl ? reinterpret_cast<tUIEbase*>(aControl->property(cTagObjectProperty).value<quintptr>()) : nullptr;
}

void SetTagObject(QWidget* aControl, tUIEbase* aValue)
{
  // Only the address is stored, so the control neither owns nor keeps alive the element it points
  // to.
  aControl->setProperty(cTagObjectProperty, QVariant::fromValue(reinterpret_cast<quintptr>(aValue)));
}

// ---- tSubItem ----------------------------------------------------------------------------------

QWidget* tSubItem::Control() const
{
  // A line holds either a stepper or a combo box; the stepper wins if both are set, and nullptr
  // means the line has no control yet.
  return Stepper ? static_cast<QWidget*>(Stepper) : static_cast<QWidget*>(ComboBox);
}

void tSubItem::SetPositionY(double aPosY)
{
  QWidget* control = Control();
  if (!control)
    return;
  // Centres the control in a line of cLineHeight. Example: aPosY 30 and a control 24 high give top
  // 30 + (30 - 24) / 2 = 33. On its own line the control goes one line lower, to 63, while the
  // label stays at 33.
  const int top = RoundInt(aPosY + (tListBoxItemExSetting::cLineHeight - control->height()) / 2.0);
  control->move(control->x(), OwnLine ? top + tListBoxItemExSetting::cLineHeight : top);
  if (Text)
    Text->move(Text->x(), top);
}

void tSubItem::SetVisible(bool aVisible)
{
  if (QWidget* control = Control())
    control->setVisible(aVisible);
  if (Text)
    Text->setVisible(aVisible);
}

// ---- tListBoxItemExSetting ---------------------------------------------------------------------

tListBoxItemExSetting::tListBoxItemExSetting(QWidget* aOwner) : TListBoxItem(aOwner)
{
  // Row text settings that Paint and TextWidth both read through FontSize and FontColor.
  SetFontSize(cRowFontSize);
  SetFontColor(cRowTextColor);
}

tListBoxItemExSetting::~tListBoxItemExSetting()
{
  // The height animation is created as a child of the row; it is stopped here so that it does not
  // call SetHeight while the row is being destroyed.
  if (fAnimation)
    fAnimation->stop();
}

double tListBoxItemExSetting::ComboBoxWidth(double aListWidth, double aTextWidth)
{
  // At least 40% of the list, otherwise what is left after the text plus 35. Example: a list 350
  // wide and text 100 wide give max(140, 215) = 215; text 250 wide gives max(140, 65) = 140.
  return std::max(0.4 * aListWidth, aListWidth - aTextWidth - 35);
}

double tListBoxItemExSetting::TextWidth() const
{
  // Measured with the same font that Paint draws the text in, so that the fitting in
  // PlaceComboBoxes matches what is shown.
  return QFontMetricsF(KitFont(FontSize(), false, PaintDevice())).horizontalAdvance(Text());
}

double tListBoxItemExSetting::RowWidth() const
{
  // The width is 0 until the list sizes the row, so the list width taken in CreateShow is used
  // instead.
  return width() > 0 ? width() : tExerciseSettingsFrame::ListBoxWidth();
}

void tListBoxItemExSetting::PlaceControl(QWidget* aControl, double aFitToTextWidth, double aLineTop)
{
  const double listWidth = RowWidth();
  // A negative width keeps the control's own width (switches and steppers); any width of zero or
  // more resizes a combo box with ComboBoxWidth.
  if (aFitToTextWidth >= 0)
    aControl->resize(RoundInt(ComboBoxWidth(listWidth, aFitToTextWidth)), aControl->height());
  const double y = (cLineHeight - aControl->height()) / 2.0;
  aControl->move(RoundInt(listWidth - aControl->width() - 5), RoundInt(aLineTop + y));
}

double tListBoxItemExSetting::ComboBoxNeededWidth(const tCtrlComboBox& aComboBox)
{
  const QFontMetricsF metrics(KitFont(aComboBox.FontSize(), false, &aComboBox));
  // The value's advance is rounded up, then the left margin and chevron are added. Example: a
  // value 80.3 wide needs 81 + 22 = 103.
  return std::ceil(metrics.horizontalAdvance(aComboBox.ShownText())) + cComboBoxChrome;
}

bool tListBoxItemExSetting::PlaceComboBox(tCtrlComboBox* aComboBox, double aFitToTextWidth, double aTextRight)
{
  PlaceControl(aComboBox, aFitToTextWidth, 0);
  const double needed = ComboBoxNeededWidth(*aComboBox);
  // The value stands right-aligned before the chevron.
  const double valueLeft = aComboBox->x() + aComboBox->width() - needed + cComboBoxTextLeft;
  // Stays beside when the box is wide enough for its whole value and, for the row's own text only
  // (aTextRight not negative), the value starts at least cTextGap past the text's end. Example:
  // list 350, text 100 gives a box 215 wide at x 130; needed 103 gives valueLeft 130 + 215 - 103 +
  // 3 = 245, which is at least 115 + 10, so it stays.
  if (aComboBox->width() >= needed && (aTextRight < 0 || valueLeft >= aTextRight + cTextGap))
    return false;
  // On the line below, as wide as its value (at most to the row's right margin), the value starting
  // where the row's text starts.
  const double left = cTextLeft - cComboBoxTextLeft;
  // Left is 15 - 3 = 12, so the value starts at cTextLeft. The width is clipped to the row: at
  // most 350 - 5 - 12 = 333 in a 350 row.
  const double width = std::min(needed, RowWidth() - 5 - left);
  aComboBox->setGeometry(RoundInt(left), RoundInt(cLineHeight + (cLineHeight - aComboBox->height()) / 2.0),
                         std::max(0, RoundInt(width)), aComboBox->height());
  return true;
}

void tListBoxItemExSetting::PlaceSubLabel(const tSubItem& aItem)
{
  QWidget* control = aItem.Control();
  if (!aItem.Text || !control)
    return;
  // Only x, width, height and alignment are set here; the label's y comes from SetPositionY.
  if (!aItem.OwnLine) {
    // Aligned right, ending 10 before its control.
    aItem.Text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label spans from x 0 up to 10 before the control, right-aligned, so it ends next to its
    // control.
    aItem.Text->setGeometry(0, aItem.Text->y(), std::max(0, control->x() - 10), control->height());
    return;
  }
  // The label and the value start at the same x, as far right as both still end inside the row.
  const double rowRight = RowWidth() - 5;
  const double label = std::ceil(QFontMetricsF(aItem.Text->font()).horizontalAdvance(aItem.Text->text()));
  // Start is as far right as the longer of label and value still fits, but never left of
  // cTextLeft. Example: rowRight 345, label 60, box 103 wide (value area 100) gives start 245, box
  // x 242, label 245 to 345.
  const double start = std::max(cTextLeft, rowRight - std::max(label, control->width() - cComboBoxTextLeft));
  control->move(RoundInt(start - cComboBoxTextLeft), control->y());
  aItem.Text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  aItem.Text->setGeometry(RoundInt(start), aItem.Text->y(), std::max(0, RoundInt(rowRight - start)), control->height());
}

bool tListBoxItemExSetting::PlaceComboBoxes()
{
  bool changed = false;
  if (fComboBox) {
    // The row's own box must keep its value clear of the painted row text, which ends at cTextLeft
    // + TextWidth.
    const bool ownLine = PlaceComboBox(fComboBox, TextWidth(), cTextLeft + TextWidth());
    changed = ownLine != fComboBoxOwnLine;
    fComboBoxOwnLine = ownLine;
  }
  for (tSubItem& item : fSubItems) {
    if (item.ComboBox) {
      // A line's box leaves room for its own label; its line's y stays (LayoutLines sets it).
      const int y = item.ComboBox->y();
      // Lines pass -1 as text right, so only the box's width is checked; the label width is
      // measured at the row's font size.
      const bool ownLine = PlaceComboBox(
          item.ComboBox, QFontMetricsF(KitFont(FontSize(), false, PaintDevice())).horizontalAdvance(item.Text->text()),
          -1);
      item.ComboBox->move(item.ComboBox->x(), y);
      changed = changed || ownLine != item.OwnLine;
      item.OwnLine = ownLine;
    }
    // Every line's label is placed again, stepper lines included, because the row's width may have
    // changed.
    PlaceSubLabel(item);
  }
  // True if any box, the row's own or a line's, switched between beside and below.
  return changed;
}

void tListBoxItemExSetting::FitComboBoxes(bool aAnimate)
{
  // The row height and line positions are recomputed only when a box changed its line; otherwise
  // only x and width moved.
  if (PlaceComboBoxes())
    LayoutLines(aAnimate);
}

QLabel* tListBoxItemExSetting::AddLabel(const QString& aTitle)
{
  // The label is a child of the row's widget, so it is freed with the row.
  auto* label = new QLabel(aTitle, EnsureWidget());
  label->setFont(KitFont(cSubLabelFontSize, false, label));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Its own style, so that a style sheet of the area the list moves into does not colour it.
  label->setStyleSheet(QStringLiteral("QLabel { color: #DCDCDC; background: transparent; }"));
  // Clicks go through the label to whatever lies beneath it.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

tCtrlSwitch* tListBoxItemExSetting::AddSwitch(tUIEbase* aBaseSetting, int aSubIndex)
{
  // fSwitch holds the last switch added; a second call makes it point to the new one.
  auto* control = new tCtrlSwitch(EnsureWidget());
  fSwitch = control;
  SetTagObject(control, aBaseSetting);
  // The sub index is stored as the tag: -1 for a plain boolean element, otherwise the
  // sub-variable's index. Switch_BooleanValueChanged reads it back.
  control->SetTag(aSubIndex);
  PlaceControl(control, -1, 0);
  control->setEnabled(aBaseSetting->Enabled());
  control->show();
  return control;
}

tCtrlStepperCustom* tListBoxItemExSetting::AddStepper(tUIEexerciseSettingSubVar* aUIsetting, int aSubIndex)
{
  // Only an index within range whose sub-variable is an integer gives a sub; anything else leaves
  // sub null for the assertion below.
  auto* sub = aUIsetting && aSubIndex >= 0 && aSubIndex < aUIsetting->SubVariableCount()
                  ? dynamic_cast<tUIESubInteger*>(aUIsetting->GetSubVariable(aSubIndex))
                  : nullptr;
  kvAssert(sub != nullptr, QStringLiteral("tListBoxItemExSetting.AddStepper"));
  auto* control = new tCtrlStepperCustom(EnsureWidget());
  control->resize(cStepperWidth, control->height());
  control->SetFormatString(sub->ShortFormatStr());
  SetTagObject(control, aUIsetting);
  control->SetTag(aSubIndex);
  control->SetValueMin(sub->MinValue());
  control->SetValueMax(sub->MaxValue());
  control->SetValue(sub->Value());
  // Enabled only while both the element and its integer sub-variable are enabled.
  control->setEnabled(aUIsetting->Enabled() && sub->Enabled());
  control->show();
  PlaceControl(control, -1, 0);
  // Index 0 becomes the stepper on the row's own line; any other index gets its own line with a
  // label, added to fSubItems in call order.
  if (aSubIndex == 0) {
    fStepper = control;
  } else {
    tSubItem item;
    item.Text = AddLabel(sub->Title());
    item.Stepper = control;
    PlaceSubLabel(item);
    fSubItems.push_back(item);
  }
  return control;
}

tCtrlComboBox* tListBoxItemExSetting::AddComboBox(tUIESubRadio* aSubRadio, int aSubIndex)
{
  auto* control = new tCtrlComboBox(EnsureWidget());
  control->SetTag(aSubIndex);
  // The tag object is the choice itself, not the element; UpdateComboBox finds a line's box by
  // comparing that choice's ExerciseSetting.
  SetTagObject(control, aSubRadio);
  control->show();
  if (aSubIndex == 0) {
    fComboBox = control;
  } else {
    tSubItem item;
    item.Text = AddLabel(aSubRadio->Title());
    item.ComboBox = control;
    fSubItems.push_back(item);
  }
  // Filled first: where the box stands depends on the value it shows.
  UpdateComboBox(aSubRadio, {sctSubSetting, sctSubVisible, sctSubEnabled}, control);
  PlaceComboBoxes();
  return control;
}

void tListBoxItemExSetting::UpdateComboBox(tUIESubRadio* aSubRadio, tSettingChangeTypes aUpdateWhat,
                                           tCtrlComboBox* aComboBox)
{
  // With no box given, the row's own box is used; only when the row has none are the lines
  // searched, and the last line with a matching choice wins.
  tCtrlComboBox* box = aComboBox ? aComboBox : fComboBox;
  if (!box)
    for (const tSubItem& item : fSubItems)
      if (auto* radio = dynamic_cast<tUIESubRadio*>(TagObject(item.ComboBox));
          radio && radio->ExerciseSetting() == aSubRadio->ExerciseSetting())
        box = item.ComboBox;
  if (!box || !aSubRadio)
    return;
  // Kept silent so that the refill and SelectItemByID do not fire OnChanged and send the model's
  // own value back through DoRadioClicked.
  box->SetAllowFireOnChanged(false);
  if (aUpdateWhat.Contains(sctSubVisible) || aUpdateWhat.Contains(sctSubEnabled)) {
    box->Clear();
    // A locked choice lists every option, so that it can show any value.
    const bool listAll =
        !aSubRadio->Enabled() || (Widget() != nullptr ? Widget()->testAttribute(Qt::WA_Disabled) : !isEnabled());
    for (int i = 0; i < aSubRadio->Count(); ++i) {
      const tUIEbase* option = aSubRadio->GetItem(i);
      if (listAll || (option->Enabled() && option->Visible()))
        box->AddItem(option->Title(), option->TagValue());
    }
  }
  // An empty change set skips the reselect and only updates the enabled state.
  if (!aUpdateWhat.IsEmpty())
    box->SelectItemByID(aSubRadio->SelectedTagValue());
  box->setEnabled(aSubRadio->Enabled());
  box->SetAllowFireOnChanged(true);
}

void tListBoxItemExSetting::SetControlsAlign(bool aAlignRight)
{
  // False only records the flag and moves nothing; LayoutLines switches it off while lines are
  // shown.
  fAlignRight = aAlignRight;
  if (fAlignRight)
    PlaceRightAligned();
}

void tListBoxItemExSetting::PlaceRightAligned()
{
  for (QWidget* control :
       {static_cast<QWidget*>(fSwitch), static_cast<QWidget*>(fStepper), static_cast<QWidget*>(fComboBox)})
    if (control && !(control == fComboBox && fComboBoxOwnLine))
      control->move(width() - control->width() - 5, RoundInt((cLineHeight - control->height()) / 2.0));
}

void tListBoxItemExSetting::FollowRightEdge()
{
  const double rowWidth = RowWidth();
  // Only x changes; y stays as LayoutLines set it. Line combo boxes are not moved here, because
  // PlaceComboBoxes refits them.
  for (QWidget* control : {static_cast<QWidget*>(fSwitch), static_cast<QWidget*>(fStepper)})
    if (control)
      control->move(RoundInt(rowWidth - control->width() - 5), control->y());
  for (const tSubItem& item : fSubItems)
    if (item.Stepper)
      item.Stepper->move(RoundInt(rowWidth - item.Stepper->width() - 5), item.Stepper->y());
  // The boxes are fitted again; one whose value no longer fits beside its text (or fits again)
  // changes its line.
  if (PlaceComboBoxes())
    LayoutLines(false);
}

void tListBoxItemExSetting::Resized()
{
  // The row is as wide as the list's viewport: its controls keep to its right edge, clear of the
  // list's scroll bar.
  FollowRightEdge();
  if (fAlignRight)
    PlaceRightAligned();
}

void tListBoxItemExSetting::SetVisibleSubItems(tUIEexerciseSettingSubVar* aSettingSubVar, bool aAnimate)
{
  // Line k is matched to sub-variable k + 1; a null element or an index past its count hides the
  // line.
  for (size_t k = 0; k < fSubItems.size(); ++k) {
    const int index = static_cast<int>(k) + 1;
    fSubItems[k].Shown = aSettingSubVar && index < aSettingSubVar->SubVariableCount() &&
                         aSettingSubVar->GetSubVariable(index)->Visible();
    fSubItems[k].SetVisible(fSubItems[k].Shown);
  }
  LayoutLines(aAnimate);
}

void tListBoxItemExSetting::LayoutLines(bool aAnimate)
{
  // Right alignment is off while lines are laid out and comes back only if no line is shown.
  SetControlsAlign(false);
  int visible = 0;
  int lines = fComboBoxOwnLine ? 2 : 1;
  for (tSubItem& item : fSubItems)
    if (item.Shown) {
      ++visible;
      // Example: the row box beside its text, and two shown lines with the first on its own line.
      // The first goes at y 30 and lines becomes 3; the second goes at y 90 and lines becomes 4,
      // for a height of 120.
      item.SetPositionY(cLineHeight * lines);
      lines += item.LineCount();
    }
  if (visible == 0)
    SetControlsAlign(true);
  const double target = cLineHeight * lines;
  // Any running animation is dropped, so that two animations never fight over the height.
  if (fAnimation) {
    fAnimation->stop();
    fAnimation->deleteLater();
    fAnimation = nullptr;
  }
  if (!aAnimate || target == Height()) {
    SetHeight(target);
    return;
  }
  fAnimation = new QVariantAnimation(this);
  fAnimation->setDuration(cAnimationMs);
  fAnimation->setEasingCurve(QEasingCurve::Linear);
  fAnimation->setStartValue(Height());
  fAnimation->setEndValue(target);
  QVariantAnimation* animation = fAnimation;
  QObject::connect(animation, &QVariantAnimation::valueChanged, this,
                   [this](const QVariant& aValue) { SetHeight(aValue.toDouble()); });
  // Clears fAnimation only if no newer animation has replaced this one in the meantime.
  QObject::connect(animation, &QVariantAnimation::finished, this, [this, animation] {
    if (fAnimation == animation)
      fAnimation = nullptr;
    animation->deleteLater();
  });
  animation->start();
}

void tListBoxItemExSetting::Paint(QPainter& aCanvas)
{
  // A 1-pixel line across the top of the row separates it from the row above.
  aCanvas.fillRect(QRectF(0, 0, width(), 1), ToQColor(cRowTopLineColor));
  if (Text().isEmpty())
    return;
  aCanvas.setFont(KitFont(FontSize(), false, aCanvas.device()));
  aCanvas.setPen(ToQColor(FontColor()));
  // The text ends a gap before the switch or stepper on its line (a combo box beside it keeps its
  // value clear of the text by its width).
  double right = width() - 5;
  for (const QWidget* control : {static_cast<QWidget*>(fSwitch), static_cast<QWidget*>(fStepper)})
    if (control && !control->isHidden() && control->y() < cLineHeight)
      right = std::min(right, control->x() - cTextGap);
  // The text is elided at the right to a box that is never narrower than 0.
  const QRectF r(cTextLeft, 0, std::max(0.0, right - cTextLeft), cLineHeight);
  aCanvas.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   ElidedText(aCanvas.fontMetrics(), aCanvas.font(), Text(), Qt::ElideRight, r.width()));
}

// ---- tExerciseSettingsFrame --------------------------------------------------------------------

tExerciseSettingsFrame::tExerciseSettingsFrame(tVMExerciseSettings* aVMExerciseSettings)
    : QObject(QCoreApplication::instance()), fVMExerciseSettings(aVMExerciseSettings)
{}

tExerciseSettingsFrame::~tExerciseSettingsFrame()
{
  // Clears the global only when it points to this frame.
  if (gExerciseSettingsFrame == this)
    gExerciseSettingsFrame = nullptr;
  if (fParent)
    fParent->removeEventFilter(this);
  if (fListBox) {
    // Dropping every connection from the list to the frame first keeps the destroyed handler in
    // MoveInto from running during this delete.
    fListBox->disconnect(this);
    delete fListBox.data();
  }
}

tExerciseSettingsFrame* tExerciseSettingsFrame::Frame()
{
  return gExerciseSettingsFrame;
}

double tExerciseSettingsFrame::ListBoxWidth()
{
  return gListBoxWidth;
}

void tExerciseSettingsFrame::CreateShow(QWidget* aParent, tVMExerciseSettings* aVMExerciseSettings)
{
  // aVMExerciseSettings is used only when the frame is first made; later calls keep the frame's
  // own view model.
  if (!gExerciseSettingsFrame) {
    gExerciseSettingsFrame = new tExerciseSettingsFrame(aVMExerciseSettings);
    gExerciseSettingsFrame->MoveInto(aParent);
  } else if (!gExerciseSettingsFrame->fListBox) {
    // The list box went with the area it was moved into: a new one fills the area given now.
    gExerciseSettingsFrame->MoveInto(aParent);
  }
  tExerciseSettingsFrame& frame = *gExerciseSettingsFrame;
  frame.fVMExerciseSettings->PrepareToShow();
  // Taken before BuildRows, because new rows are resized to this width.
  gListBoxWidth = frame.fListBox->width();
  frame.BuildRows();
}

void tExerciseSettingsFrame::MoveInto(QWidget* aParent)
{
  // Only the newest parent is watched; each call creates a new list box.
  if (fParent)
    fParent->removeEventFilter(this);
  fParent = aParent;
  auto* list = new TListBox(aParent);
  fListBox = list;
  list->setObjectName(QStringLiteral("ListBox_ExerciseSettings"));
  list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"));
  list->setFrameShape(QFrame::NoFrame);
  list->setFocusPolicy(Qt::NoFocus);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->viewport()->setAutoFillBackground(false);
  // No event of the tree may reach a row that went with the list.
  QObject::connect(list, &QObject::destroyed, this, [this] {
    if (fVMExerciseSettings)
      fVMExerciseSettings->ClearViewCallbacks();
    fListBoxItemCount = 0;
  });
  if (aParent) {
    list->setGeometry(aParent->rect());
    aParent->installEventFilter(this);
    list->show();
  }
}

bool tExerciseSettingsFrame::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  // Keeps the list filling its parent; the event is always passed on and never consumed.
  if (aWatched == fParent && aEvent->type() == QEvent::Resize && fListBox)
    fListBox->setGeometry(fParent->rect());
  return QObject::eventFilter(aWatched, aEvent);
}

void tExerciseSettingsFrame::ClearAll()
{
  // Does nothing before the first CreateShow.
  if (gExerciseSettingsFrame)
    gExerciseSettingsFrame->DoClearAll();
}

void tExerciseSettingsFrame::FreeFrame()
{
  if (!gExerciseSettingsFrame)
    return;
  // The rows and callbacks are cleared while the list still exists, before the frame and its list
  // are deleted.
  gExerciseSettingsFrame->DoClearAll();
  delete gExerciseSettingsFrame;
  gExerciseSettingsFrame = nullptr;
  gListBoxWidth = 0;
}

void tExerciseSettingsFrame::FreeFrameOf(const tVMExerciseSettings* aVMExerciseSettings)
{
  if (gExerciseSettingsFrame && gExerciseSettingsFrame->fVMExerciseSettings == aVMExerciseSettings)
    FreeFrame();
}

void tExerciseSettingsFrame::DoClearAll()
{
  // Null-checked because the list may have gone with its area while the frame still lives.
  if (fListBox)
    fListBox->BeginUpdate();
  fVMExerciseSettings->ClearViewCallbacks();
  if (fListBox) {
    fListBox->Clear();
    fListBox->EndUpdate();
  }
  // The order counter restarts at 0 for the next build.
  fListBoxItemCount = 0;
}

void tExerciseSettingsFrame::BuildRows()
{
  fListBox->BeginUpdate();
  // DoClearAll's own BeginUpdate/EndUpdate pair runs inside this outer one.
  DoClearAll();
  fVMExerciseSettings->ClearGUIorders();
  // The four sections are always built in this fixed order.
  for (tUIEsection* section : {fVMExerciseSettings->MetronomeSettings(), fVMExerciseSettings->AnswerInput(),
                               fVMExerciseSettings->QuestionFlow(), fVMExerciseSettings->ExerciseSettings()}) {
    // A section with nothing to show gets no heading (it keeps its place in the order).
    bool anyShown = false;
    for (int i = 0; i < section->Count() && !anyShown; ++i)
      if (tUIEMainExerciseSettingBase* element = section->GetItem(i))
        anyShown = element->Visible();
    if (anyShown)
      AddHeader(section->Title());
    else
      ++fListBoxItemCount;
    for (int i = 0; i < section->Count(); ++i)
      if (tUIEMainExerciseSettingBase* element = section->GetItem(i))
        AddElement(element);
  }
  fListBox->EndUpdate();
}

void tExerciseSettingsFrame::AddHeader(const QString& aTitle)
{
  auto* row = new TListBoxItem(fListBox);
  row->SetSelectable(false);
  // Tag -1 marks a header; RowOf skips headers because they are not tListBoxItemExSetting.
  row->SetTag(-1);
  row->setObjectName(QStringLiteral("ListBoxItemHeaderStyle"));
  row->SetFontSize(cHeaderFontSize);
  row->SetFontColor(cHeaderTextColor);
  row->SetText(aTitle);
  row->SetHeight(aTitle.isEmpty() ? 20 : 35);
  ++fListBoxItemCount;
}

void tExerciseSettingsFrame::AddElement(tUIEMainExerciseSettingBase* aElement)
{
  // The order is given only once (while negative) and counts even invisible elements.
  if (aElement->ViewObjectGUIOrder < 0)
    aElement->ViewObjectGUIOrder = fListBoxItemCount++;
  if (!aElement->Visible()) {
    // An invisible element gets no row, and its view object is cleared.
    aElement->ViewElementObject = nullptr;
    return;
  }
  auto* row = new tListBoxItemExSetting(fListBox);
  row->SetHeight(tListBoxItemExSetting::cLineHeight);
  row->SetSelectable(false);
  row->SetText(aElement->Title());
  row->setEnabled(aElement->Enabled());
  row->SetTag((Ord(aElement->ExerciseSetting())));
  // Sized before controls are added, so that they are placed against the list's width.
  row->resize(RoundInt(gListBoxWidth), row->height());
  fVMExerciseSettings->CheckAddHelpTopic(row->EnsureWidget(), aElement->ExerciseSetting());
  aElement->ViewElementObject = row;
  aElement->OnViewElementChanged = [this](tUIEbase* aSender, QObject* aDest, tSettingChangeTypes aChanges) {
    DoElementChanged(aSender, aDest, aChanges);
  };

  if (auto* boolean = dynamic_cast<tUIEexerciseSettingBool*>(aElement)) {
    tCtrlSwitch* control = row->AddSwitch(boolean, -1);
    control->SetIsChecked(boolean->CheckedGUI());
    control->SetOnSwitch([this, control](tSender) { Switch_BooleanValueChanged(control); });
    boolean->OnCheckedChanged = [this](tUIEMainExerciseSettingBase* aSender, QObject* aDest) {
      DoElementBooleanChanged(aSender, aDest);
    };
    row->SetControlsAlign(true);
    return;
  }
  auto* subVar = dynamic_cast<tUIEexerciseSettingSubVar*>(aElement);
  if (!subVar)
    return;
  // Each sub-variable adds one control by its type, in index order, matching the order
  // SetVisibleSubItems expects.
  for (int i = 0; i < subVar->SubVariableCount(); ++i) {
    tUIESubVariable* sub = subVar->GetSubVariable(i);
    switch (sub->VarType()) {
      case tUIEVariableType::vtBoolean: {
        tCtrlSwitch* control = row->AddSwitch(subVar, i);
        control->SetIsChecked(static_cast<tUIESubBoolean*>(sub)->Checked());
        control->SetOnSwitch([this, control](tSender) { Switch_BooleanValueChanged(control); });
        break;
      }
      case tUIEVariableType::vtInteger: {
        tCtrlStepperCustom* control = row->AddStepper(subVar, i);
        control->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_ExerciseSettings_Stepper);
        control->SetOnValueChanged([this, control](tSender) { Stepper_IntegerValueChanged(control); });
        break;
      }
      case tUIEVariableType::vtRadio: {
        auto* radio = static_cast<tUIESubRadio*>(sub);
        tCtrlComboBox* control = row->AddComboBox(radio, i);
        control->setEnabled(radio->Enabled() && subVar->Enabled());
        // The value picked may need another line than the one before.
        control->OnChanged = [this, control, exRow = QPointer<tListBoxItemExSetting>(row)](tSender) {
          ComboBox_SelectedValueChanged(control);
          if (exRow)
            exRow->FitComboBoxes(true);
        };
        break;
      }
    }
  }
  // Sets the first height without animation.
  row->SetVisibleSubItems(subVar, false);
}

tListBoxItemExSetting* tExerciseSettingsFrame::RowOf(tGUIExerciseSetting aExerciseSetting) const
{
  if (!fListBox)
    return nullptr;
  // Linear scan; a row matches when its tag equals the setting's Ord.
  for (int i = 0; i < fListBox->Count(); ++i)
    if (auto* row = dynamic_cast<tListBoxItemExSetting*>(fListBox->ListItems(i));
        row && row->Tag() == (Ord(aExerciseSetting)))
      return row;
  return nullptr;
}

// ---- user changes ------------------------------------------------------------------------------

void tExerciseSettingsFrame::Switch_BooleanValueChanged(QObject* aSender)
{
  auto* control = dynamic_cast<tCtrlSwitch*>(aSender);
  if (!control) {
    kvWarnInternal(QStringLiteral("tExerciseSettingsFrame.Switch_BooleanValueChanged: aSender not tCtrlSwitch"));
    return;
  }
  auto* element = dynamic_cast<tUIEMainExerciseSettingBase*>(TagObject(control));
  if (!element) {
    kvWarnInternal(
        QStringLiteral("tExerciseSettingsFrame.Switch_BooleanValueChanged: TagObject not tUIEMainExerciseSettingBase"));
    return;
  }
  // For a sub-variable switch, the sub is set while fIsUpdating marks the element, so
  // DoElementChanged skips the echo. A plain boolean shown inverted sends the opposite value: a
  // switch turned on sends false.
  bool value = control->IsChecked();
  if (auto* subVar = dynamic_cast<tUIEexerciseSettingSubVar*>(element)) {
    fIsUpdating = subVar->ExerciseSetting();
    const int index = control->Tag();
    if (index >= 0 && index < subVar->SubVariableCount())
      if (auto* sub = dynamic_cast<tUIESubBoolean*>(subVar->GetSubVariable(index)))
        sub->SetChecked(value);
    fIsUpdating = xseNone;
  } else if (auto* boolean = dynamic_cast<tUIEexerciseSettingBool*>(element); boolean && boolean->IsInvertedInGUI()) {
    value = !value;
  }
  fVMExerciseSettings->SetCheckedElement(element, value, true);
}

void tExerciseSettingsFrame::Stepper_IntegerValueChanged(QObject* aSender)
{
  auto* control = dynamic_cast<tCtrlStepperBase*>(aSender);
  if (!control) {
    kvWarnInternal(QStringLiteral("tExerciseSettingsFrame.Stepper_IntegerValueChanged: aSender not tCtrlStepperBase"));
    return;
  }
  auto* element = dynamic_cast<tUIEexerciseSettingSubVar*>(TagObject(control));
  if (!element) {
    kvWarnInternal(
        QStringLiteral("tExerciseSettingsFrame.Stepper_IntegerValueChanged: TagObject not tUIEexerciseSettingSubVar"));
    return;
  }
  const int index = control->Tag();
  // An index out of range is dropped without a warning.
  if (index < 0 || index >= element->SubVariableCount())
    return;
  // Marks the element during the call, so that its change event does not overwrite the stepper.
  fIsUpdating = element->ExerciseSetting();
  fVMExerciseSettings->DoIntegerClicked(element->ExerciseSetting(), element->GetSubVariable(index)->ExerciseSetting(),
                                        control->Value());
  fIsUpdating = xseNone;
}

void tExerciseSettingsFrame::ComboBox_SelectedValueChanged(QObject* aSender)
{
  auto* control = dynamic_cast<tCtrlComboBox*>(aSender);
  if (!control) {
    kvWarnInternal(QStringLiteral("tExerciseSettingsFrame.ComboBox_SelectedValueChanged: aSender not tCtrlComboBox"));
    return;
  }
  const int id = control->GetSelectedID();
  // A negative id means no option is selected, and nothing is sent.
  if (id < 0)
    return;
  int value = 0;
  tGUIExerciseSetting master = xseNone;
  tGUIExerciseSetting sub = xseNone;
  // Only the master setting is used from the decoded tag, to mark which element's events to skip.
  tUIESubRadio::ExtractTagValue(id, value, master, sub);
  fIsUpdating = master;
  fVMExerciseSettings->DoRadioClicked(id);
  fIsUpdating = xseNone;
}

// ---- model changes -----------------------------------------------------------------------------

void tExerciseSettingsFrame::DoElementBooleanChanged(tUIEMainExerciseSettingBase* aSender, QObject* aDestViewElement)
{
  auto* row = dynamic_cast<tListBoxItemExSetting*>(aDestViewElement);
  if (!row) {
    kvWarnInternal(
        QStringLiteral("tExerciseSettingsFrame.DoElementBooleanChanged: aDestViewElement not tListBoxItemExSetting"));
    return;
  }
  auto* element = dynamic_cast<tUIEexerciseSettingBool*>(aSender);
  if (!element) {
    kvWarnInternal(
        QStringLiteral("tExerciseSettingsFrame.DoElementBooleanChanged: aSender not tUIEexerciseSettingBool"));
    return;
  }
  // The switch follows CheckedGUI, so an inverted element shows the opposite of its stored value.
  if (row->Switch())
    row->Switch()->SetIsChecked(element->CheckedGUI());
}

void tExerciseSettingsFrame::DoElementChanged(tUIEbase* aSender, QObject* aDestViewElement,
                                              tSettingChangeTypes aSettingsChanged)
{
  auto* row = dynamic_cast<TListBoxItem*>(aDestViewElement);
  if (!row) {
    kvWarnInternal(QStringLiteral("tExerciseSettingsFrame.DoElementChanged: aDestViewElement not TListBoxItem"));
    return;
  }
  auto* element = dynamic_cast<tUIEMainExerciseSettingBase*>(aSender);
  if (!element)
    return;
  // Visibility, enabled state and text apply to headers and element rows alike; visibility hides
  // the list entry itself.
  if (aSettingsChanged.Contains(sctVisible) && row->Item())
    row->Item()->setHidden(!element->Visible());
  if (aSettingsChanged.Contains(sctEnabled))
    row->setEnabled(element->Enabled());
  if (aSettingsChanged.Contains(sctText))
    row->SetText(element->Title());

  if (auto* boolean = dynamic_cast<tUIEexerciseSettingBool*>(element)) {
    if (aSettingsChanged.Contains(sctEnabled)) {
      auto* exRow = dynamic_cast<tListBoxItemExSetting*>(row);
      if (!exRow)
        kvWarnInternal(
            QStringLiteral("tExerciseSettingsFrame.DoElementChanged: tUIEexerciseSettingBool: aDestViewElement not "
                           "tListBoxItemExSetting"));
      else if (!exRow->Switch())
        kvWarnInternal(QStringLiteral("tExerciseSettingsFrame.DoElementChanged: aDestViewElement.Switch not assigned"));
      else
        exRow->Switch()->setEnabled(boolean->Enabled());
    }
    // Sub-change flags do not concern a plain boolean element.
    return;
  }
  if (!aSettingsChanged.Contains(sctSubVisible) && !aSettingsChanged.Contains(sctSubEnabled) &&
      !aSettingsChanged.Contains(sctSubSetting))
    return;
  auto* subVar = dynamic_cast<tUIEexerciseSettingSubVar*>(element);
  if (!subVar) {
    kvWarnInternal(QStringLiteral("tExerciseSettingsFrame.DoElementChanged: aSender not tUIEexerciseSettingSubVar"));
    return;
  }
  auto* exRow = dynamic_cast<tListBoxItemExSetting*>(row);
  if (!exRow) {
    kvWarnInternal(
        QStringLiteral("tExerciseSettingsFrame.DoElementChanged: aDestViewElement not tListBoxItemExSetting"));
    return;
  }
  if (aSettingsChanged.Contains(sctSubVisible))
    exRow->SetVisibleSubItems(subVar, true);
  if (fIsUpdating == subVar->ExerciseSetting())
    return;  // the change came from this panel
  if (tUIESubRadio* radio = subVar->GetSubRadio()) {
    // Null selects the row's own box, or the line whose choice matches the radio.
    exRow->UpdateComboBox(radio, aSettingsChanged, nullptr);
    exRow->FitComboBoxes(true);
  }
  // Only the row's own stepper (index 0) is updated; steppers on the lines below are not.
  if (aSettingsChanged.Contains(sctSubSetting) && exRow->Stepper())
    if (tUIESubInteger* integer = subVar->GetSubInteger())
      exRow->Stepper()->SetValue(integer->Value());
}
