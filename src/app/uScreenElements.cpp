/*
 * Lays out an exercise screen's controls inside a work area and moves the keyboard focus between
 * them. Each element pairs a control with its visible-element type and options, and passes safe
 * margins and size adaption on to whichever concrete control it holds. The element list keeps the
 * work area, the size adaption and the visible order. SetWorkArea fixes the widths, and UpdateAll
 * does the rest: it sets the bottom margin, shrinks fixed-height controls until the notation fits,
 * sizes the piano, guitar and notation from the room left, and spreads what remains as equal gaps.
 * DoMainTabAction walks that same visible order in a circle to find the next element that takes
 * focus.
 */
#include "app/uScreenElements.h"

#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlClap.h"
#include "controls/uCtrlImitationBars.h"
#include "controls/uCtrlMicrophone.h"
#include "controls/uCtrlQuestionProgress.h"
#include "foundation/uOSDialogs.h"
#include "input/uInstBase.h"
#include "input/uInstButtons.h"
#include "input/uInstGuitar.h"
#include "input/uInstImages.h"

#include <QAction>

#include <algorithm>
#include <cmath>

namespace {

// std::lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int RoundPx(double aValue)
{
  return int(std::lround(aValue));
}

// Height and position go through SetBounds for the framed controls (it runs their layout).
void SetControlHeight(QWidget* aControl, double aHeight)
{
  // A framed control gets the unrounded height and keeps its x, y and width. A plain widget gets
  // the height rounded and clamped at 0, so -3.2 becomes 0.
  if (auto* ctrl = dynamic_cast<tCtrlBackground*>(aControl))
    ctrl->SetBounds(ctrl->x(), ctrl->y(), ctrl->width(), aHeight);
  else
    aControl->resize(aControl->width(), std::max(0, RoundPx(aHeight)));
}

// Only the y changes; the x stays as UpdateWidths left it.
void SetControlTop(QWidget* aControl, double aTop)
{
  aControl->move(aControl->x(), RoundPx(aTop));
}

// A tab stop of the screen: an element that Tab can focus (the clap pad, the control buttons and the
// instruments of buttons; Tab reaching any other would leave the focus where it is and end the
// cycle there) whose control takes the focus by Tab, or whose own buttons do (the control-button
// bar takes no focus itself, its enabled buttons do).
bool IsTabStop(tVisibleElement aType, const QWidget* aControl)
{
  using enum tVisibleElement;
  // Only these five types can ever be tab stops; every other type is refused before its focus
  // policy is looked at.
  if (aType != ewClap && aType != ewControlButtons && aType != ewChordQuality && aType != ewMultipleChoice &&
      aType != ewSolfege)
    return false;
  // Qt::StrongFocus and Qt::WheelFocus include the TabFocus bit, so both pass this test.
  if (aControl->focusPolicy() & Qt::TabFocus)
    return true;
  // Only direct children count, and only those that are enabled and not hidden relative to the
  // control. A host whose buttons are all disabled is therefore skipped.
  const auto children = aControl->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  return std::any_of(children.begin(), children.end(), [aControl](const QWidget* aChild) {
    return (aChild->focusPolicy() & Qt::TabFocus) && aChild->isEnabled() && aChild->isVisibleTo(aControl);
  });
}

}  // namespace

// A null control gives zero margins. The instrument, button-host and bar-light types report their
// own fractional margins; any other widget's integer contentsMargins are used.
QMarginsF ScreenControlPadding(const QWidget* aControl)
{
  if (!aControl)
    return {};
  if (auto* inst = dynamic_cast<const tInstBase*>(aControl))
    return inst->Margins();
  if (auto* host = dynamic_cast<const tCtrlBtnHost*>(aControl))
    return host->Margins();
  if (auto* bars = dynamic_cast<const tCtrlImitationBars*>(aControl))
    return bars->Margins();
  return QMarginsF(aControl->contentsMargins());
}

// ---------------------------------------------------------------------------------------------
// tScreenElement

tScreenElement::tScreenElement(tVisibleElement aElementType, QWidget* aControl, tScreenElementOptions aOptions)
    : tScreenElementBase(aElementType), fControl(aControl), fOptions(aOptions)
{}

// Only the bar lights and the control buttons have a side margin, and they get the value
// unrounded. The other types ignore it.
void tScreenElement::SetSafeSideMargin(double aValue)
{
  QWidget* control = ScreenControl();
  if (ElementType() == tVisibleElement::ewBarLights) {
    if (auto* bars = dynamic_cast<tCtrlImitationBars*>(control))
      bars->SetSafeSideMargin(aValue);
  } else if (ElementType() == tVisibleElement::ewControlButtons) {
    if (auto* host = dynamic_cast<tCtrlBtnHost*>(control))
      host->SetSafeSideMargin(aValue);
  }
}

// The clap pad and the microphone get a rounded whole-pixel margin. The control buttons keep the
// fraction, and only their bottom margin is replaced.
void tScreenElement::SetSafeBottomMargin(double aValue)
{
  QWidget* control = ScreenControl();
  switch (ElementType()) {
    case tVisibleElement::ewClap:
      if (auto* clap = dynamic_cast<tCtrlClap*>(control))
        clap->SetSafeBottomMargin(RoundPx(aValue));
      break;
    case tVisibleElement::ewMicrophone:
      if (auto* mic = dynamic_cast<tCtrlMicrophone*>(control))
        mic->SetSafeBottomMargin(RoundPx(aValue));
      break;
    case tVisibleElement::ewControlButtons:
      if (auto* host = dynamic_cast<tCtrlBtnHost*>(control)) {
        QMarginsF margins = host->Margins();
        margins.setBottom(aValue);
        host->SetMargins(margins);
      }
      break;
    default: break;
  }
}

// The microphone and the question progress know only normal or small, so both ssaSmall and
// ssaVerySmall make them small. The clap pad, the bar lights and the button host get the exact
// level.
void tScreenElement::SetScreenSizeAdaption(tScreenSizeAdaption aValue)
{
  QWidget* control = ScreenControl();
  const bool small = aValue != tScreenSizeAdaption::ssaNormal;
  switch (ElementType()) {
    case tVisibleElement::ewClap:
      if (auto* clap = dynamic_cast<tCtrlClap*>(control))
        clap->SetScreenSizeAdaption(aValue);
      break;
    case tVisibleElement::ewMicrophone:
      if (auto* mic = dynamic_cast<tCtrlMicrophone*>(control))
        mic->SetIsSmallSize(small);
      break;
    case tVisibleElement::ewBarLights:
      if (auto* bars = dynamic_cast<tCtrlImitationBars*>(control))
        bars->SetScreenSizeAdaption(aValue);
      break;
    case tVisibleElement::ewControlButtons:
      if (auto* host = dynamic_cast<tCtrlBtnHost*>(control))
        host->SetScreenSizeAdaption(aValue);
      break;
    case tVisibleElement::ewQuestionProgress:
      if (auto* progress = dynamic_cast<tCtrlQuestionProgress*>(control))
        progress->SetIsSmallSize(small);
      break;
    default: break;
  }
}

// The height counts the padding, so padding 8 at the top and 12 at the bottom around a 100-pixel
// control gives 120. Both FixedHeightSum and PlaceVertically measure with this.
double tScreenElement::FullControlHeight() const
{
  const QWidget* control = ScreenControl();
  if (!control)
    return 0;
  const QMarginsF padding = ScreenControlPadding(control);
  return padding.top() + control->height() + padding.bottom();
}

// ---------------------------------------------------------------------------------------------
// tInstScreenElement

tInstScreenElement::tInstScreenElement(tVisibleElement aElementType, tInstBase* aInstrument,
                                       tScreenElementOptions aOptions)
    : tScreenElement(aElementType, aInstrument, aOptions)
{}

// The static cast holds because the constructor only accepts a tInstBase as the control.
tInstBase* tInstScreenElement::Instrument() const
{
  return static_cast<tInstBase*>(ScreenControl());
}

// Instruments take whole pixels, so the margin is rounded first.
void tInstScreenElement::SetSafeSideMargin(double aValue)
{
  if (tInstBase* inst = Instrument())
    inst->SetSafeSideMargin(RoundPx(aValue));
}

void tInstScreenElement::SetSafeBottomMargin(double aValue)
{
  if (tInstBase* inst = Instrument())
    inst->SetSafeBottomMargin(RoundPx(aValue));
}

void tInstScreenElement::SetScreenSizeAdaption(tScreenSizeAdaption aValue)
{
  if (tInstBase* inst = Instrument())
    inst->SetScreenSizeAdaption(aValue);
}

// ---------------------------------------------------------------------------------------------
// tScreenElements

tScreenElement* tScreenElements::Add(std::unique_ptr<tScreenElement> aElement)
{
  // The list owns the element. The pointer it returns stays valid while the element is in the
  // list, because a reallocating vector moves the unique_ptr and not the element.
  fItems.push_back(std::move(aElement));
  return fItems.back().get();
}

// Nothing happens when the level is unchanged. Otherwise every element gets the level, reducible
// or not.
void tScreenElements::SetScreenSizeAdaption(tScreenSizeAdaption aValue)
{
  if (aValue == fScreenSizeAdaption)
    return;
  fScreenSizeAdaption = aValue;
  for (const auto& element : fItems)
    element->SetScreenSizeAdaption(aValue);
}

// Only an exact change of the rectangle triggers UpdateWidths.
void tScreenElements::SetWorkArea(const QRectF& aValue)
{
  if (aValue.x() == fWorkArea.x() && aValue.y() == fWorkArea.y() && aValue.width() == fWorkArea.width() &&
      aValue.height() == fWorkArea.height())
    return;
  fWorkArea = aValue;
  UpdateWidths();
}

// The first element of a type wins, so a later duplicate is never found.
tScreenElement* tScreenElements::FindElement(tVisibleElement aType) const
{
  for (const auto& element : fItems)
    if (element->ElementType() == aType)
      return element.get();
  return nullptr;
}

// Each control whose type is not in aVisible is hidden. Elements without a control are skipped.
void tScreenElements::UpdateVisible(tVisibleElements aVisible)
{
  for (const auto& element : fItems)
    if (QWidget* control = element->ScreenControl())
      control->setVisible(aVisible.Contains(element->ElementType()));
}

void tScreenElements::SetSafeSideMargin(double aValue)
{
  for (const auto& element : fItems)
    element->SetSafeSideMargin(aValue);
}

// Every control is first stretched to the full work-area width at x 0. It is then centred if it
// kept a different width, so a control that stays 600 wide in an 800-wide area is moved to x 100.
void tScreenElements::UpdateWidths()
{
  const double width = fWorkArea.width();
  for (const auto& element : fItems) {
    QWidget* control = element->ScreenControl();
    if (!control)
      continue;
    if (auto* ctrl = dynamic_cast<tCtrlBackground*>(control))
      ctrl->SetBounds(0, ctrl->y(), width, ctrl->height());
    else
      control->setGeometry(0, control->y(), std::max(0, RoundPx(width)), control->height());
    const int x = element->HorizCenter() ? RoundPx((width - control->width()) / 2) : 0;
    control->move(x, control->y());
  }
}

// This does not change fScreenSizeAdaption, so UpdateAll can shrink elements for one layout
// without changing the level the list reports.
void tScreenElements::ReduceFixedHeights(tScreenSizeAdaption aValue)
{
  for (const auto& element : fItems)
    if (element->CanReduceFixedHeight() && !element->AutoAdjustHeight())
      element->SetScreenSizeAdaption(aValue);
}

// Elements that adjust their height themselves, and elements the state hides, add nothing to the
// sum.
double tScreenElements::FixedHeightSum(const tExGuiState& aState) const
{
  double sum = 0;
  for (const auto& element : fItems) {
    const tVisibleElement type = element->ElementType();
    if (element->AutoAdjustHeight() || !aState.IsVisible(type, true))
      continue;
    // The placeholder of a hidden group takes the group's place (or the room left between the
    // progress and the bar lights), never a height of its own: counting the height it was given
    // last would take that room twice.
    if (type == aState.TempHiddenGroupPlaceholder &&
        std::find(fVisibleOrder.begin(), fVisibleOrder.end(), type) == fVisibleOrder.end())
      continue;
    sum += element->FullControlHeight();
  }
  return sum;
}

// The layout runs in order: bottom margin, staff target, fixed heights, instrument heights,
// vertical placement, and last the placeholder.
void tScreenElements::UpdateAll(const tExGuiState& aState)
{
  fVisibleOrder = aState.GetVisibleOrder(true);
  // The state's visible elements, a temporarily hidden group included: its place is kept (the
  // placeholder takes it) and sized as when it is shown.
  const tVisibleElements visible = aState.VisibleElementsRaw;

  // Every element is reset first, so that the element which was last before a reorder loses its
  // old margin.
  for (const auto& element : fItems)
    element->SetSafeBottomMargin(0);
  if (fSafeBottomMargin > 0 && !fVisibleOrder.empty())
    if (tScreenElement* last = FindElement(fVisibleOrder.back()))
      last->SetSafeBottomMargin(fSafeBottomMargin);

  // The target staff height is 420 when a large staff is requested, 170 when the list is not at
  // normal size, and 310 otherwise.
  if (aState.LargeStaffRequested)
    fDesiredStaffHeight = 420;
  else if (fScreenSizeAdaption != tScreenSizeAdaption::ssaNormal)
    fDesiredStaffHeight = 170;
  else
    fDesiredStaffHeight = 310;

  // This is decided once, before any reduction, so that a layout with nothing to shrink skips the
  // second FixedHeightSum.
  bool anyReducible = false;
  for (const auto& element : fItems)
    anyReducible = anyReducible || (element->CanReduceFixedHeight() && !element->AutoAdjustHeight());
  // Each layout starts from normal sizes, so a reduction made by an earlier UpdateAll does not
  // stick.
  ReduceFixedHeights(tScreenSizeAdaption::ssaNormal);
  // For example, a 700-high work area with 300 of fixed controls leaves 400, and 310 for the staff
  // fits.
  double spare = fWorkArea.height() - FixedHeightSum(aState);

  bool notationFits = true;
  // The staff is checked first, then the tone names against their minimum height, then the tone
  // ladder against the target staff height.
  if (visible.Contains(tVisibleElement::ewStaff)) {
    notationFits = fDesiredStaffHeight <= spare;
  } else if (visible.Contains(tVisibleElement::ewInstToneNames)) {
    auto* names = dynamic_cast<tInstScreenElement*>(FindElement(tVisibleElement::ewInstToneNames));
    notationFits = !(names && names->Instrument() && names->Instrument()->MinimumHeight() > spare);
  } else if (visible.Contains(tVisibleElement::ewInstToneLadder)) {
    notationFits = fDesiredStaffHeight <= spare;
  }
  // The clap pad and the microphone meter go small while the notation area does not fit, and
  // also while the elements shown do not fit at all; when even that leaves an element below the
  // work area's bottom (the instruments at their minimum heights), they go smaller still.
  if (!notationFits || spare < 0) {
    ReduceFixedHeights(tScreenSizeAdaption::ssaSmall);
    if (anyReducible)
      spare = fWorkArea.height() - FixedHeightSum(aState);
  }
  // This takes the instruments' heights out of spare. If spare is negative afterwards, the
  // very-small level is tried and the instruments are sized again.
  AdjustInstrumentHeights(spare, visible);
  if (spare < 0 && anyReducible) {
    ReduceFixedHeights(tScreenSizeAdaption::ssaVerySmall);
    spare = fWorkArea.height() - FixedHeightSum(aState);
    AdjustInstrumentHeights(spare, visible);
  }
  // Whatever room is left becomes the gaps between elements.
  PlaceVertically(0, spare);
  // The placeholder copies positions that PlaceVertically has just set, so it is placed after it.
  if (aState.TempHiddenGroupPlaceholder != tVisibleElement::ewNone)
    PlaceTempGroupPlaceholder(aState);
}

// At most one notation element is used: the staff before the tone names, and the tone names before
// the ladder. Its reserve and the guitar's padding come off first, and the piano and guitar split
// the rest in half when both are shown.
void tScreenElements::AdjustInstrumentHeights(double& aSpare, tVisibleElements aVisible)
{
  auto instrumentOf = [this](tVisibleElement aType) -> tInstBase* {
    auto* element = dynamic_cast<tInstScreenElement*>(FindElement(aType));
    return element ? element->Instrument() : nullptr;
  };
  tInstBase* staff = instrumentOf(tVisibleElement::ewStaff);
  tInstBase* toneNames = instrumentOf(tVisibleElement::ewInstToneNames);
  tInstBase* toneLadder = instrumentOf(tVisibleElement::ewInstToneLadder);
  tInstBase* piano = instrumentOf(tVisibleElement::ewPiano);
  tInstBase* guitar = instrumentOf(tVisibleElement::ewGuitar);

  const bool staffVisible = aVisible.Contains(tVisibleElement::ewStaff) && staff;
  const bool namesVisible = !staffVisible && aVisible.Contains(tVisibleElement::ewInstToneNames) && toneNames;
  const bool ladderVisible =
      !staffVisible && !namesVisible && aVisible.Contains(tVisibleElement::ewInstToneLadder) && toneLadder;
  const bool pianoVisible = aVisible.Contains(tVisibleElement::ewPiano) && piano;
  const bool guitarVisible = aVisible.Contains(tVisibleElement::ewGuitar) && guitar;

  double available = aSpare;
  double notationReserve = 0;
  if (staffVisible)
    notationReserve = fDesiredStaffHeight;
  else if (namesVisible)
    notationReserve = toneNames->MinimumHeight();
  else if (ladderVisible)
    notationReserve = fDesiredStaffHeight;
  available -= notationReserve;

  double guitarPadding = 0;
  if (guitarVisible) {
    const QMarginsF padding = ScreenControlPadding(guitar);
    guitarPadding = padding.top() + padding.bottom();
  }
  available -= guitarPadding;

  double pianoHeight = 0;
  double guitarHeight = 0;
  if (pianoVisible && guitarVisible) {
    pianoHeight = piano->GetPreferredHeight(available * 0.5);
    guitarHeight = guitar->GetPreferredHeight(available * 0.5);
  } else if (pianoVisible) {
    pianoHeight = piano->GetPreferredHeight(available);
  } else if (guitarVisible) {
    guitarHeight = guitar->GetPreferredHeight(available);
  }

  double notationHeight = 0;
  tInstBase* notation = staffVisible ? staff : namesVisible ? toneNames : ladderVisible ? toneLadder : nullptr;
  // The notation gets what the piano and guitar leave, but never less than its minimum. With 500
  // spare, a 310 reserve and 20 of guitar padding, 170 is left, and the piano and guitar are each
  // offered 85. If they take 80 and 85, the notation gets max(min, 170+310-80-85) = 315.
  if (notation)
    notationHeight = std::max(notation->MinimumHeight(), available + notationReserve - pianoHeight - guitarHeight);

  if (pianoHeight > 0)
    SetControlHeight(piano, pianoHeight);
  if (guitarHeight > 0) {
    int frameHeight = 0;
    if (tImagesFrame* frames = guitar->Frames())
      frameHeight = frames->TopHeight() + frames->BottomHeight();
    // A tInstGuitar sets its fret board, which is the height without its frame's top and bottom.
    if (auto* guitarInst = dynamic_cast<tInstGuitar*>(guitar))
      guitarInst->SetFretBoardHeight(RoundPx(guitarHeight - frameHeight));
    else
      SetControlHeight(guitar, guitarHeight);
  }
  if (notation && notationHeight > 0)
    SetControlHeight(notation, notationHeight);

  // In the example above spare ends at 0. It can go negative when minimum or preferred heights go
  // beyond the room offered.
  aSpare -= notationHeight + pianoHeight + guitarHeight + guitarPadding;
}

void tScreenElements::PlaceVertically(double aTop, double aSpare)
{
  std::vector<tScreenElement*> order;
  for (tVisibleElement type : fVisibleOrder)
    if (tScreenElement* element = FindElement(type))
      order.push_back(element);

  // An element gets a gap above it only if it allows one and the element before it, if there is
  // one, allows space below.
  auto gapAbove = [&order](size_t aIndex) {
    return order[aIndex]->AllowSpaceAbove() && (aIndex == 0 || order[aIndex - 1]->AllowSpaceBelow());
  };

  double gap = 0;
  // A spare of 2 or less adds no gaps. Otherwise it is divided evenly, one more share going below
  // the last element if it allows space below; 90 spare over three gaps gives 30 each.
  if (aSpare > 2) {
    int count = 0;
    for (size_t i = 0; i < order.size(); ++i)
      if (gapAbove(i))
        ++count;
    if (!order.empty() && order.back()->AllowSpaceBelow())
      ++count;
    if (count > 0)
      gap = aSpare / count;
  }
  fLastGap = gap;

  double y = aTop;
  for (size_t i = 0; i < order.size(); ++i) {
    if (gapAbove(i))
      y += gap;
    QWidget* control = order[i]->ScreenControl();
    // An element without a control takes no height, but a gap may already have been added above
    // it.
    if (!control)
      continue;
    // The top is moved down by the padding because FullControlHeight, which advances y, includes
    // it.
    SetControlTop(control, y + ScreenControlPadding(control).top());
    y += order[i]->FullControlHeight();
  }
}

void tScreenElements::PlaceTempGroupPlaceholder(const tExGuiState& aState)
{
  tScreenElement* placeholder = FindElement(aState.TempHiddenGroupPlaceholder);
  if (!placeholder || !placeholder->ScreenControl()) {
    kvAssert(false, QStringLiteral("_WARNINTERNAL_Placeholder not found in list of screen elements"));
    return;
  }
  QWidget* target = placeholder->ScreenControl();

  // The placeholder copies the height and top of the first element, in element order, of the set
  // made from the hidden group and the raw visible elements.
  const tVisibleElements group = aState.TempHiddenGroup * aState.VisibleElementsRaw;
  tScreenElement* first = nullptr;
  if (!group.IsEmpty())
    for (tVisibleElement type : aState.GetElementOrder())
      if (group.Contains(type)) {
        first = FindElement(type);
        break;
      }

  if (first && first->ScreenControl()) {
    QWidget* source = first->ScreenControl();
    SetControlHeight(target, source->height());
    SetControlTop(target, source->y());
    return;
  }
  tScreenElement* progress = FindElement(tVisibleElement::ewQuestionProgress);
  tScreenElement* bars = FindElement(tVisibleElement::ewBarLights);
  if (!progress || !progress->ScreenControl() || !bars || !bars->ScreenControl())
    return;
  // geometry().bottom() is y + height - 1, so adding 1 gives the first row below. A progress bar
  // at 40 with height 30 gives a top of 70, and bar lights at 200 give a height of 130.
  const int top = progress->ScreenControl()->geometry().bottom() + 1;
  SetControlHeight(target, bars->ScreenControl()->y() - top);
  SetControlTop(target, top);
}

// The leaving element's focused button index is saved in the state first, so that coming back to
// it restores that button.
void tScreenElements::DoMainTabAction(tVisibleElement aFrom, bool aForward, int aCurrentIndex)
{
  tExGuiState* state = OnGetGuiState ? OnGetGuiState() : nullptr;
  if (!state)
    return;

  switch (aFrom) {
    case tVisibleElement::ewControlButtons: state->CtrlBtnSettings().FocusedButtonIndex = aCurrentIndex; break;
    case tVisibleElement::ewChordQuality: state->QualityBtnIndex = aCurrentIndex; break;
    case tVisibleElement::ewMultipleChoice: state->MultipleChoiceBtnIndex = aCurrentIndex; break;
    case tVisibleElement::ewSolfege: state->SolfegeBtnIndex = aCurrentIndex; break;
    default: break;
  }

  const int count = int(fVisibleOrder.size());
  if (count == 0)
    return;
  const auto found = std::find(fVisibleOrder.begin(), fVisibleOrder.end(), aFrom);
  int start = 0;
  // When aFrom is not in the visible order, the start is chosen so the first step lands on the
  // first element going forward, or on the last going back.
  if (found != fVisibleOrder.end())
    start = int(found - fVisibleOrder.begin());
  else
    start = aForward ? count - 1 : 0;

  int position = start;
  tScreenElement* reached = nullptr;
  do {
    // With 4 visible elements, position 3 goes forward to 0 and position 0 goes back to 3.
    position = aForward ? (position + 1) % count : (position + count - 1) % count;
    tScreenElement* element = FindElement(fVisibleOrder[size_t(position)]);
    QWidget* control = element ? element->ScreenControl() : nullptr;
    kvAssert(control, QStringLiteral("tScreenElements.DoMainTabAction: lControl not assigned"));
    if (state->IsVisible(element->ElementType(), false) && IsTabStop(element->ElementType(), control)) {
      reached = element;
      break;
    }
  } while (position != start);
  // When no other element takes focus, the focus stays where it is.
  if (!reached || reached->ElementType() == aFrom)
    return;

  QWidget* control = reached->ScreenControl();
  switch (reached->ElementType()) {
    case tVisibleElement::ewClap:
      if (auto* clap = dynamic_cast<tCtrlClap*>(control))
        clap->SetDisableFocusEffect(false);
      control->setFocus(Qt::TabFocusReason);
      break;
    case tVisibleElement::ewControlButtons: {
      auto* host = dynamic_cast<tCtrlBtnHost*>(control);
      kvAssert(host, QStringLiteral("tScreenElements.DoMainTabAction: not tCtrlBtnHost"));
      const int remembered = state->CtrlBtnSettings().FocusedButtonIndex;
      // The remembered control button, 0 to 3, is used if its action is enabled. Otherwise focus
      // goes to the first button the state accepts.
      QAction* action = remembered >= 0 && remembered <= 3 ? host->GetButtonAction(remembered) : nullptr;
      if (action && action->isEnabled()) {
        host->SetFocusedButton(remembered, true);
      } else {
        for (int button = 0; button <= 3; ++button)
          if (state->SetCtrlBtnFocus(button))
            break;
      }
      break;
    }
    case tVisibleElement::ewChordQuality:
      // The button instruments get the index saved in the state when focus last left them.
      if (auto* inst = dynamic_cast<tInstButton*>(control))
        inst->SetFocusedButton(state->QualityBtnIndex);
      break;
    case tVisibleElement::ewMultipleChoice:
      if (auto* inst = dynamic_cast<tInstButton*>(control))
        inst->SetFocusedButton(state->MultipleChoiceBtnIndex);
      break;
    case tVisibleElement::ewSolfege:
      if (auto* inst = dynamic_cast<tInstButton*>(control))
        inst->SetFocusedButton(state->SolfegeBtnIndex);
      break;
    default: break;
  }
}
