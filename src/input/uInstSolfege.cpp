/*
 * Drives a piano-like solfege keyboard with one tSolfegeButton per semitone, counted up from the
 * settings' first button tone. The settings live in the question's voice list:
 * UpdateLayoutFromRange fits them to the question's tone ranges and stores them back, and every
 * tone-to-button mapping reads them again through GetSettings. ProcessManagerEvent runs the
 * updates in a fixed order: first the range, then the first-tone mark, then the answer states.
 * Each button can show two question relations and a first-tone mark. LayoutButtons puts scale
 * steps in a lower row and chromatic tones half a key to the left in an upper row.
 */
#include "input/uInstSolfege.h"

#include "controls/uCtrlPaint.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceEditable.h"
#include "theory/uKey.h"

#include <QPainter>

#include <algorithm>

namespace {

// The white key of a tone class (0..11): C, D, E, F, G, A, B.
bool IsWhiteKey(int aToneClass)
{
  switch (aToneClass) {
    case 0:
    case 2:
    case 4:
    case 5:
    case 7:
    case 9:
    // Callers pass a class already reduced to 0..11; any other value counts as black.
    case 11: return true;
    default: return false;
  }
}

// Fits a range (aLow, aHigh) around step I: False when it needs more than two octaves.
bool FitRange(int aLow, int aHigh, int aStepI, tSolfegeSettings& aSettings)
{
  // Both counts round up to whole octaves. Example: with step I 60, low 55 and high 72, up is
  // (12+11)/12 = 1 and down is (5+11)/12 = 1, so two octaves fit and the offset becomes -1.
  const int up = (aHigh - aStepI + 11) / 12;
  const int down = (aStepI - aLow + 11) / 12;
  const int octaves = up + down;
  if (octaves > 2)
    return false;
  aSettings.SetOption(tSolfegeOption::soTwoOctaves, octaves > 1);
  aSettings.SetOption(tSolfegeOption::soAddTopTone, octaves > 2 || (aHigh - aStepI + 36) % 12 == 0);
  aSettings.OctaveOffsetFromStepI = -down;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tSolfegeButton

void tSolfegeButton::SetIsFirstTone(bool aValue)
{
  // An unchanged value returns early and causes no repaint.
  if (fIsFirstTone == aValue)
    return;
  fIsFirstTone = aValue;
  FullRepaint();
}

int tSolfegeButton::OwnerFrameThickness() const
{
  const auto* owner = dynamic_cast<const tInstButton*>(parentWidget());
  // Falls back to 3 when the parent is not a tInstButton.
  return owner ? owner->FrameThickness() : 3;
}

void tSolfegeButton::SetQuestionRelation(tQuestionRelation aValue)
{
  tCtrlSkinBtnFramed::SetQuestionRelation(aValue);
  // Setting the primary relation always clears the second one, so the reset pass in
  // UpdateButtonStates clears both.
  SetQuestionRelationTwo(tQuestionRelation::qrNotSelected);
}

void tSolfegeButton::SetQuestionRelationTwo(tQuestionRelation aValue)
{
  if (aValue == fQuestionRelationTwo)
    return;
  fQuestionRelationTwo = aValue;
  if (aValue != tQuestionRelation::qrNotSelected) {
    // The frame grows one pixel past the owner's thickness to make room for the 2-pixel outline,
    // and goes back to the owner's thickness when the relation is cleared.
    SetFrameThickness(OwnerFrameThickness() + 1);
    if (Frame())
      Frame()->SetStroke(tStrokeBrush::Solid(QuestionRelationColor(aValue), 2));
  } else {
    SetFrameThickness(OwnerFrameThickness());
    if (Frame())
      Frame()->SetStroke(tStrokeBrush::None(0));
  }
}

QRectF tSolfegeButton::FirstToneRect() const
{
  // The rectangle is inset by 2, its height is capped at 26 and centred, and then it is made
  // square. Example: a 40-high target becomes 36 after the inset, cut 5 on each side gives 26, so
  // the mark is 26 by 26.
  QRectF r = TargetRect().adjusted(2, 2, -2, -2);
  if (r.height() > 26) {
    const double cut = (r.height() - 26) / 2;
    r.adjust(0, cut, 0, -cut);
  }
  r.setWidth(r.height());
  if (width() < 120) {
    // On buttons narrower than 120 the mark shrinks by 6 (long text or width under 70) or by 3,
    // and is pinned at (4,4). Example: a 100-wide button with a two-letter text turns a 26-square
    // into 20 by 20.
    const double shrink = (Text().length() > 2 || width() < 70) ? 6 : 3;
    r.adjust(shrink, shrink, -shrink, -shrink);
    r.moveTopLeft(QPointF(4, 4));
  } else {
    r.translate(4, 0);
  }
  return r;
}

void tSolfegeButton::InternalPaint(QPainter& aCanvas)
{
  tCtrlSkinBtnFramed::InternalPaint(aCanvas);
  // The mark is drawn after the framed button, on a rectangle rounded to whole pixels.
  if (fIsFirstTone)
    tImagesTone::DrawFirstTone(&aCanvas, QRectF(FirstToneRect().toRect()));
}

// ---------------------------------------------------------------------------------------------
// tInstSolfege

tInstSolfege::tInstSolfege(QWidget* aParent) : tInstButton(tInstrumentType::instSolfege, aParent)
{
  SetCaption(QStringLiteral("xSolfege Keyboard"));
  // The forced height is set from the start, before any screen-size or margin change calls for it.
  UpdateForcedHeight();
}

tCtrlSkinBtnFramed* tInstSolfege::CreateButton(int aIndex, tCtrlSkinBtnFramed* aButton)
{
  // A supplied button is reused; otherwise a tSolfegeButton is created. Mouse-up runs inside
  // Guarded, so an error there is reported under "ButtonMouseUp".
  auto* button = tInstButton::CreateButton(aIndex, aButton ? aButton : new tSolfegeButton(this, &ButtonTextSettings()));
  button->OnMouseUp = [this](tSender, Qt::MouseButton aMouseButton, Qt::KeyboardModifiers aShift, QPointF aPoint) {
    Guarded("ButtonMouseUp", [&] { LimitedMouseUp(aMouseButton, aShift, aPoint); });
  };
  return button;
}

void tInstSolfege::ButtonMouseDown(tCtrlSkinBtnFramed* aSender, Qt::MouseButton aButton, Qt::KeyboardModifiers aShift,
                                   double aX, double aY)
{
  if (aSender == nullptr)
    return;
  // The button's Tag is used as its index. The hover tone is set before the limited press, so the
  // press acts on this button's tone.
  SetHoverMidiTone(ButtonIndexToTone(aSender->Tag()));
  LimitedMouseDown(aButton, aShift, QPointF(aX, aY));
}

tSolfegeSettings tInstSolfege::GetSettings() const
{
  if (const tVoiceListQuestion* question = GetVoiceListQuestion())
    return question->SolfegeSettings();
  return tSolfegeSettings{};
}

int tInstSolfege::GetKeyStepTone() const
{
  const tKey* key = GetKey();
  return key ? key->StepImiditone() : 60;
}

int tInstSolfege::ButtonIndexToTone(int aIndex) const
{
  const tSolfegeSettings settings = GetSettings();
  if (aIndex >= 0 && aIndex < ButtonCount())
    return settings.GetFirstButtonTone() + aIndex;
  kvWarnInternal(
      OSFormat("tInstSolfege.ButtonIndexToTone: out of range Index:%d FirstButtonTone:%d ButtonList.Count:%d",
               {aIndex, settings.GetFirstButtonTone(), ButtonCount()}));
  return -1;
}

bool tInstSolfege::IsWithinRange(const tSolfegeSettings& aSettings, int aTone) const
{
  return aTone >= aSettings.GetFirstButtonTone() && aTone < aSettings.GetFirstButtonTone() + ButtonCount();
}

int tInstSolfege::ToneToButtonIndex(const tSolfegeSettings& aSettings, int aTone) const
{
  // The inverse of ButtonIndexToTone for a given settings copy; a tone outside the buttons gives
  // -1.
  return IsWithinRange(aSettings, aTone) ? aTone - aSettings.GetFirstButtonTone() : -1;
}

int tInstSolfege::GetLowestTone() const
{
  return GetSettings().GetFirstButtonTone();
}

int tInstSolfege::GetHighestTone() const
{
  return GetSettings().GetHighestButtonTone();
}

QString tInstSolfege::GetButtonToneName(const tSolfegeSettings& aSettings, int aIndex) const
{
  const tKey* key = GetKey();
  const tToneNamingFileV6 naming = gTonesNaming().CurrentToneNaming();
  // Standard and fixed-do naming give absolute names: white keys get accidental 0 and the others
  // -1. The double modulo keeps the class in 0..11 for negative tones.
  if (naming == tToneNamingFileV6::tnStandard || naming == tToneNamingFileV6::tnFixedDo) {
    const int tone = aSettings.GetFirstButtonTone() + aIndex;
    const tAccidental accidental(tAccidentalUse::auAbsolute, IsWhiteKey(((tone % 12) + 12) % 12) ? 0 : -1);
    return gTonesNaming().GetToneNameWoctaveMarkings(tone, &accidental, key, false);
  }
  // Degree naming counts from step I. A la-based minor key shifts by 9, so button 0 is named as
  // degree 9.
  int relative = aIndex;
  if (key != nullptr && key->SolfegeMinorScale())
    relative += 9;
  const tAccidental accidental(tAccidentalUse::auAbsolute, key ? key->GetPreferredAccidentalRelative(relative) : 0);
  const tToneNamingFileV6 preserve = aSettings.HasOption(tSolfegeOption::soPrefRomanTonenaming)
                                         ? tToneNamingFileV6::tnDegreeRoman
                                         : tToneNamingFileV6::tnDegreeArabic;
  QString name = key ? key->GetRelativeToneName(relative, &accidental, preserve)
                     : gTonesNaming().GetRelativeToneName(relative, &accidental, nullptr, preserve);
  // Octave markings use the index shifted by the stored octave offset: with offset -1, index 5 is
  // marked as -7. They are skipped when the key numbers across two octaves.
  if (key == nullptr || !key->TwoOctaveNumbering())
    tTonesNaming::AddRelativeOctaveMarkings(aIndex + 12 * aSettings.OctaveOffsetFromStepI, name);
  return name;
}

void tInstSolfege::UpdateButtons()
{
  // The count is set first, so the text loop covers the new buttons.
  SetButtonCount(GetSettings().GetButtonCount());
  UpdateButtonTexts();
}

void tInstSolfege::UpdateButtonTexts()
{
  // With no voices, the existing texts stay.
  if (GetVoices() == nullptr)
    return;
  const tSolfegeSettings settings = GetSettings();
  for (int i = 0; i < ButtonCount(); ++i)
    fBtnList[size_t(i)]->SetText(TextWithToneNamesShown([&] { return GetButtonToneName(settings, i); }));
}

void tInstSolfege::UpdateButtonStates()
{
  // Every button is reset first, so tones that left the voice lose their marking.
  for (tCtrlSkinBtnFramed* button : fBtnList)
    button->SetQuestionRelation(tQuestionRelation::qrNotSelected);
  if (const tVoiceBase* voice = GetLimitedVoice()) {
    const tSolfegeSettings settings = GetSettings();
    for (const tNote* note : *voice) {
      const int index = ToneToButtonIndex(settings, note->Tone());
      if (index < 0)
        continue;
      auto* button = static_cast<tSolfegeButton*>(fBtnList[size_t(index)]);
      // The first note on a button sets its primary relation and a second note sets the outline. A
      // third or later note overwrites the outline.
      if (button->QuestionRelation() == tQuestionRelation::qrNotSelected)
        button->SetQuestionRelation(note->QuestionRelation());
      else
        button->SetQuestionRelationTwo(note->QuestionRelation());
    }
  }
  for (tCtrlSkinBtnFramed* button : fBtnList)
    button->FullRepaint();
}

void tInstSolfege::UpdateFirstToneMark()
{
  int firstIndex = -1;
  if (tVoiceListEdit* edit = GetVoiceListEdit()) {
    const tVoiceEdit* voice = edit->EditVoice();
    // A mark is shown only for a visible first tone of the edit voice. A tone outside the buttons
    // maps to -1, so no button is marked.
    if (voice != nullptr && voice->VisibleFirstTone())
      firstIndex = ToneToButtonIndex(GetSettings(), voice->FirstTone()->Tone());
  }
  for (int i = 0; i < ButtonCount(); ++i)
    static_cast<tSolfegeButton*>(fBtnList[size_t(i)])->SetIsFirstTone(i == firstIndex);
}

void tInstSolfege::UpdateLayoutFromRange(bool aToneRangeChanged, bool& aLayoutChanged, bool& aTextsChanged)
{
  aLayoutChanged = false;
  aTextsChanged = false;
  tVoiceListQuestion* question = GetVoiceListQuestion();
  if (question == nullptr) {
    kvWarnInternal(QStringLiteral("tInstSolfege.UpdateLayoutFromRange: VoiceList not assigned"));
    return;
  }
  using enum tSolfegeOption;
  const tSolfegeSettings stored = question->SolfegeSettings();
  tSolfegeSettings settings;
  settings.Clear();
  settings.KeyStepI = GetKeyStepTone();
  const std::array<tPitchRangeFileV6, 4> ranges = GetToneRanges();
  // The four ranges are tried in order, and the first set range that fits in two octaves wins. If
  // none fits, chosen stays 2 and the cleared layout is kept.
  int chosen = 2;
  for (int i = 0; i < 4; ++i)
    if (ranges[size_t(i)].IsSet() &&
        FitRange(ranges[size_t(i)].Lo, ranges[size_t(i)].Hi, settings.KeyStepI, settings)) {
      chosen = i;
      break;
    }
  // A sticky range does not shrink.
  if (stored.HasOption(soStickyUpdate) && !(settings.HasOption(soTwoOctaves) && settings.HasOption(soAddTopTone))) {
    if (stored.HasOption(soTwoOctaves) && stored.HasOption(soAddTopTone)) {
      settings.SetOption(soTwoOctaves, true);
      settings.SetOption(soAddTopTone, true);
    } else if (stored.HasOption(soTwoOctaves)) {
      settings.SetOption(soTwoOctaves, true);
      settings.SetOption(soAddTopTone, false);
    } else if (stored.HasOption(soAddTopTone) && !settings.HasOption(soTwoOctaves)) {
      settings.SetOption(soAddTopTone, true);
    }
  }
  settings.SetOption(soPrefRomanTonenaming, stored.HasOption(soPrefRomanTonenaming));
  // Sticky mode starts with the first tone-range change and then stays on.
  settings.SetOption(soStickyUpdate, aToneRangeChanged || stored.HasOption(soStickyUpdate));
  // In sticky mode with range 1 chosen, a new octave offset is moved back one step when the window
  // overshoots that range by an octave. Example: the offset rises from -1 to 0 and the highest
  // button is at least range.Hi+12, so the offset returns to -1.
  if (settings.HasOption(soStickyUpdate) && chosen == 1 &&
      settings.OctaveOffsetFromStepI != stored.OctaveOffsetFromStepI) {
    const tPitchRangeFileV6& range = ranges[1];
    if (settings.OctaveOffsetFromStepI > stored.OctaveOffsetFromStepI) {
      if (settings.GetHighestButtonTone() >= range.Hi + 12)
        --settings.OctaveOffsetFromStepI;
    } else if (settings.GetFirstButtonTone() <= range.Lo - 12) {
      ++settings.OctaveOffsetFromStepI;
    }
  }
  // The new settings are stored first; the change flags below compare them with the earlier copy.
  question->SetSolfegeSettings(settings);
  aLayoutChanged = settings.HasOption(soTwoOctaves) != stored.HasOption(soTwoOctaves) ||
                   settings.HasOption(soAddTopTone) != stored.HasOption(soAddTopTone);
  aTextsChanged = settings.OctaveOffsetFromStepI != stored.OctaveOffsetFromStepI;
}

void tInstSolfege::UpdateRange(bool aToneRangeChanged)
{
  bool layoutChanged = false;
  bool textsChanged = false;
  UpdateLayoutFromRange(aToneRangeChanged, layoutChanged, textsChanged);
  // A layout change needs a new button count, new texts and new positions; an offset change alone
  // only renames the buttons.
  if (layoutChanged) {
    UpdateButtons();
    LayoutButtons();
  } else if (textsChanged) {
    UpdateButtonTexts();
  }
}

void tInstSolfege::GetKeyHeights(int& aKeyHeight, int& aGap) const
{
  if (!IsSmallSize()) {
    aKeyHeight = 45;
    aGap = 8;
  } else if (fReduceHeight) {
    aKeyHeight = 24;
    aGap = 0;
  } else {
    aKeyHeight = 30;
    aGap = 4;
  }
}

void tInstSolfege::LayoutButtons()
{
  if (ButtonCount() == 0)
    return;
  const tSolfegeSettings settings = GetSettings();
  const tKey* key = GetKey();
  const bool minor = key != nullptr && key->SolfegeMinorScale();
  // Counts the white keys: 7, plus 7 for two octaves, plus 1 for the top tone. Two octaves with
  // the top tone give 15.
  const int whiteKeys = 7 * (settings.HasOption(tSolfegeOption::soTwoOctaves) ? 1 : 0) +
                        (settings.HasOption(tSolfegeOption::soAddTopTone) ? 1 : 0) + 7;
  const int w = RoundInt(width() - Margins().left() - Margins().right());
  // The white keys and their 11-pixel gaps share the width, and a minor key adds half a key.
  // Example: w 700 with 8 keys and no minor gives (700-77)*2/16 = 77.
  const int keyWidth = ((w - (whiteKeys - 1) * 11) * 2) / (2 * whiteKeys + (minor ? 1 : 0));
  int keyHeight = 0;
  int gap = 0;
  GetKeyHeights(keyHeight, gap);
  // Maps a tone class to its white-key column. Class 6 maps to column 4 and then moves half a
  // pitch left, so it sits between columns 3 and 4.
  static constexpr int cStep[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
  const int pitch = keyWidth + 11;
  const int left = RoundInt(Margins().left());
  for (int i = 0; i < ButtonCount(); ++i) {
    int m = i % 12;
    int step = cStep[m];
    if (minor) {
      // In minor, button 0 is class 9 and lands in column (5+2)%7 = 0. Class 8 is the last button
      // in the octave and is forced to column 7; otherwise the formula would wrap it to 0.
      m = (i + 9) % 12;
      step = m == 8 ? 7 : (cStep[m] + 2) % 7;
    }
    int x = left + pitch * (step + (i / 12) * 7);
    int y = GetTopOffset();
    if (IsWhiteKey(m))
      y += gap + keyHeight + 2 * FrameThickness();
    else
      x -= pitch / 2;
    PlaceButton(fBtnList[size_t(i)], x, y, keyWidth, keyHeight);
  }
}

void tInstSolfege::UpdateForcedHeight()
{
  int keyHeight = 0;
  int gap = 0;
  GetKeyHeights(keyHeight, gap);
  // Two rows, two gaps and three frame thicknesses. A safe bottom margin wider than gap plus frame
  // adds only the excess.
  fForcedHeight = GetTopOffset() + 2 * keyHeight + 2 * gap + 3 * FrameThickness();
  if (SafeBottomMargin() > gap + FrameThickness())
    fForcedHeight += SafeBottomMargin() - (gap + FrameThickness());
}

void tInstSolfege::ApplyForcedHeight()
{
  // Only a height that differs after rounding sets new bounds.
  if (height() != RoundInt(fForcedHeight))
    SetBounds(x(), y(), width(), fForcedHeight);
}

void tInstSolfege::SetReduceHeight(bool aValue)
{
  fReduceHeight = aValue;
  // Recomputes the forced height without applying it to the bounds.
  UpdateForcedHeight();
}

void tInstSolfege::SetScreenSizeAdaption(tScreenSizeAdaption aValue)
{
  tInstButton::SetScreenSizeAdaption(aValue);
  // Only small sizes recompute and apply the forced height.
  if (IsSmallSize()) {
    UpdateForcedHeight();
    ApplyForcedHeight();
  }
}

void tInstSolfege::SetSafeBottomMargin(int aValue)
{
  // An unchanged margin causes no resize.
  if (aValue == SafeBottomMargin())
    return;
  tInstButton::SetSafeBottomMargin(aValue);
  UpdateForcedHeight();
  ApplyForcedHeight();
}

void tInstSolfege::DoButtonNavigation(int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDownEvent)
{
  switch (aNavigation) {
    case tButtonNavigation::bnTabFwd:
    case tButtonNavigation::bnTabBwd:
      // Tab passes the button's Tag to OnTabAction, and only on key-down for a valid index.
      if (aIsKeyDownEvent && OnTabAction && aButtonID >= 0 && aButtonID < ButtonCount())
        OnTabAction(tVisibleElement::ewSolfege, aNavigation == tButtonNavigation::bnTabFwd,
                    fBtnList[size_t(aButtonID)]->Tag());
      break;
    case tButtonNavigation::bnSpace:
      if (aIsKeyDownEvent) {
        // Space acts like a mouse press: key-down sets the hover tone and posts a mouse-down, and
        // key-up posts a mouse-up with the same hover tone.
        SetHoverMidiTone(ButtonIndexToTone(aButtonID));
        PostInstEvent(tInstEvent::ieMouseDown, InstrumentsHoverTone());
      } else {
        PostInstEvent(tInstEvent::ieMouseUp, InstrumentsHoverTone());
      }
      break;
    default: tInstButton::DoButtonNavigation(aButtonID, aNavigation, aIsKeyDownEvent); break;
  }
}

void tInstSolfege::ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData)
{
  using enum tInstEvent;
  switch (aEvent) {
    case ieMouseUp:
    case ieSelectedVoiceChanged:
      // The range is updated before the first-tone mark and the states, since both map tones
      // through the stored settings.
      UpdateRange(false);
      UpdateFirstToneMark();
      UpdateButtonStates();
      break;
    case ieStaffCursorUpdate:
    case ieSelectedAdd:
    case ieSelectedDel: UpdateButtonStates(); break;
    case ieCompleteRefresh:
      // Here the count is rebuilt before the range is updated; the exercise-assigned case lays the
      // buttons out directly without fitting the range.
      UpdateButtons();
      UpdateRange(false);
      UpdateFirstToneMark();
      UpdateButtonStates();
      break;
    case ieToneRangeChanged: UpdateRange(true); break;
    case ieExerciseAssigned:
      UpdateButtons();
      LayoutButtons();
      UpdateButtonStates();
      break;
    default: break;
  }
  // The base class gets every event after the solfege updates.
  tInstButton::ProcessManagerEvent(aSender, aEvent, aData);
}
