/*
 * Shows the twelve semitones from the current scale's root as a one-octave keyboard of skin
 * buttons and keeps them in step with fTones, the chord definition holding the checked notes.
 * Diatonic tones form one row and the other tones a row above it, shifted half a column left; with
 * sharps and flats on, each non-diatonic tone also gets a linked twin button in a third row.
 * TonesToButtons and ButtonsToTones translate between notes and checked buttons: with twins
 * present, a checked main button stores accidental -1 and a checked twin +1. Changing the scale or
 * the sharps-and-flats mode rebuilds the twins, the layout and the captions, and clicks are
 * reported through OnChanged.
 */
#include "controls/uCtrlBtnPiano.h"

#include "foundation/uOSDialogs.h"
#include "theory/uNote_Diatonic.h"

#include <QEvent>

#include <cmath>

namespace {

// The white-key column of each pitch class, C to B.
constexpr int cStep[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};

int PitchClass(int aTone)
{
  // Wraps negative differences into 0 to 11; -3 gives 9.
  return ((aTone % 12) + 12) % 12;
}

}  // namespace

tCtrlBtnPiano::tCtrlBtnPiano(QWidget* aOwner) : QWidget(aOwner)
{
  for (int i = 0; i < 12; ++i) {
    auto* button = new tCtrlSkinBtnInternal(this);
    button->SetTag(i);
    // Main buttons report clicks with aLinked false; i is the offset from the root, not an
    // absolute pitch class.
    button->OnClick = [this, i] { ButtonClicked(i, false); };
    fButtons[size_t(i)] = button;
  }
  Layout();
  UpdateButtonText();
}

tScaleMode tCtrlBtnPiano::LayoutScale() const
{
  // An unknown scale is laid out and named as major.
  return fScale == tScaleMode::roUnknown ? tScaleMode::roMajor : fScale;
}

int tCtrlBtnPiano::Root() const
{
  return tDiatonic::ScaleModeToMidiTone(LayoutScale());
}

void tCtrlBtnPiano::SetSkinBtnHost(tSkinBtnHost* aValue)
{
  fSkinBtnHost = aValue;
  for (tCtrlSkinBtnInternal* button : fButtons)
    button->SetSkinBtnHost(aValue);
}

void tCtrlBtnPiano::SetScale(tScaleMode aValue)
{
  // Twins depend on the root, so they are rebuilt before the layout and captions. The tones are
  // then checked onto the new buttons and read back, so fTones holds only what the new layout can
  // show; unlike the other setters, an unchanged value still runs all of this.
  fScale = aValue;
  RecreateLinkedButtons();
  Layout();
  UpdateButtonText();
  TonesToButtons();
  ButtonsToTones();
  update();
  if (OnChanged)
    OnChanged(this);
}

void tCtrlBtnPiano::SetSharpsAndFlats(bool aValue)
{
  if (aValue == fSharpsAndFlats)
    return;
  fSharpsAndFlats = aValue;
  // Only the twins, the layout and the captions are rebuilt; newly created twins start unchecked.
  RecreateLinkedButtons();
  Layout();
  UpdateButtonText();
}

void tCtrlBtnPiano::SetRelativeTonenaming(bool aValue)
{
  fRelativeTonenaming = aValue;
  UpdateButtonText();
}

void tCtrlBtnPiano::SetTones(const tChordDefinitionBase& aValue)
{
  fTones.Assign(aValue);
  // Checks the buttons from the copied tones without calling OnChanged.
  TonesToButtons();
}

bool tCtrlBtnPiano::GetButtonChecked(int aIndex) const
{
  return aIndex >= 0 && aIndex < 12 && fButtons[size_t(aIndex)]->Checked();
}

void tCtrlBtnPiano::SetButtonChecked(int aIndex, bool aValue)
{
  if (aIndex >= 0 && aIndex < 12)
    fButtons[size_t(aIndex)]->SetChecked(aValue);
}

void tCtrlBtnPiano::SetAbsoluteTonename(int aSemiTone, bool aSharp, const QString& aText)
{
  kvAssert(aSemiTone >= 0 && aSemiTone < 12, QStringLiteral("tCtrlBtnPiano.SetAbsoluteTonename"));
  (aSharp ? fAbsoluteTonenamesSharp : fAbsoluteTonenamesFlat)[size_t(aSemiTone)] = aText;
}

QString tCtrlBtnPiano::ToneName(int aPitchClass, bool aSharp) const
{
  if (!fRelativeTonenaming)
    return (aSharp ? fAbsoluteTonenamesSharp : fAbsoluteTonenamesFlat)[size_t(aPitchClass)];
  // In relative naming the caption is the scale degree counted from 1, prefixed with the
  // accidental's sign.
  const int accidental = tDiatonic::NoteToAccidental(aPitchClass, aSharp);
  // Shown only: the degree's sign as the user reads it.
  const QString prefix = accidental < 0   ? QStringLiteral("\u266D")
                         : accidental > 0 ? QStringLiteral("\u266F")
                                          : QString();
  return prefix + QString::number(tDiatonic::NoteToStep(aPitchClass, LayoutScale(), aSharp) + 1);
}

void tCtrlBtnPiano::UpdateButtonText()
{
  const int root = Root();
  for (int i = 0; i < 12; ++i) {
    // Button i lies i semitones above the root, so its pitch class is (root + i) mod 12; twins are
    // always named with aSharp false, main buttons by the current mode.
    const int t = (root + i) % 12;
    fButtons[size_t(i)]->SetText(ToneName(t, fSharpsAndFlats));
    if (fLinkedButtons[size_t(i)])
      fLinkedButtons[size_t(i)]->SetText(ToneName(t, false));
  }
}

void tCtrlBtnPiano::RecreateLinkedButtons()
{
  for (tCtrlSkinBtnInternal*& twin : fLinkedButtons) {
    delete twin;
    twin = nullptr;
  }
  // Without sharps and flats every slot stays null, which the rest of the class treats as having
  // no twin.
  if (!fSharpsAndFlats)
    return;
  const int root = Root();
  for (int i = 0; i < 12; ++i) {
    if (tDiatonic::IsDiatonicMidiTone(root + i))
      continue;
    // Twins are created while the widget may already be visible, so they take its host and enabled
    // state and are shown explicitly; their negative tag sets them apart from the main buttons.
    auto* twin = new tCtrlSkinBtnInternal(this);
    twin->SetTag(-i);
    twin->SetSkinBtnHost(fSkinBtnHost);
    twin->setEnabled(isEnabled());
    twin->OnClick = [this, i] { ButtonClicked(i, true); };
    twin->show();
    fLinkedButtons[size_t(i)] = twin;
  }
}

void tCtrlBtnPiano::Layout()
{
  const QMargins padding = contentsMargins();
  const tScaleMode scale = LayoutScale();
  // Major and lydian reserve 7 columns, other scales 7.5. Example: width 300, no padding, 7
  // columns gives (300 − 18) / 7 = 40.3, truncated to 40; two rows in a height of 100 give h = 48.
  const double columns = scale == tScaleMode::roMajor || scale == tScaleMode::roLydian ? 7 : 7.5;
  const double w = std::trunc((width() - padding.left() - padding.right() - (columns - 1) * 3) / columns);
  const int rows = fSharpsAndFlats ? 3 : 2;
  const double h = std::trunc((height() - padding.top() - padding.bottom() - (rows - 1) * 3.0) / rows);
  const int root = Root();
  for (int i = 0; i < 12; ++i) {
    const int t = root + i;
    // Tones past the octave continue seven columns further, and every column is shifted by the
    // scale's ordinal.
    const int column = cStep[t % 12] + (t / 12) * 7 - Ord(scale);
    const double x = padding.left() + (w + 3) * column;
    QRectF rect;
    // Diatonic tones take the second row; the others take the first, half a column left, and their
    // twin's rectangle lies two row pitches below, in the third row.
    if (tDiatonic::IsDiatonicMidiTone(t)) {
      rect = QRectF(x, padding.top() + 3 + h, w, h);
      fLinkedRects[size_t(i)] = QRectF();
    } else {
      rect = QRectF(x - (w + 3) / 2, padding.top(), w, h);
      fLinkedRects[size_t(i)] = rect.translated(0, 2 * (h + 3));
    }
    fButtonRects[size_t(i)] = rect;
    auto place = [](QWidget* aButton, const QRectF& aRect) {
      aButton->setGeometry(int(std::lround(aRect.left())), int(std::lround(aRect.top())), int(aRect.width()),
                           int(aRect.height()));
    };
    place(fButtons[size_t(i)], rect);
    if (fLinkedButtons[size_t(i)])
      place(fLinkedButtons[size_t(i)], fLinkedRects[size_t(i)]);
  }
}

void tCtrlBtnPiano::ButtonClicked(int aIndex, bool aLinked)
{
  tCtrlSkinBtnInternal* main = fButtons[size_t(aIndex)];
  tCtrlSkinBtnInternal* twin = fLinkedButtons[size_t(aIndex)];
  if (!aLinked) {
    // A main button and its twin exclude each other: checking one clears the other, while
    // unchecking leaves both clear.
    main->SetChecked(!main->Checked());
    if (main->Checked() && twin)
      twin->SetChecked(false);
  } else if (twin) {
    twin->SetChecked(!twin->Checked());
    if (twin->Checked())
      main->SetChecked(false);
  }
  ButtonsToTones();
  if (OnChanged)
    OnChanged(this);
}

void tCtrlBtnPiano::ButtonsToTones()
{
  const int root = Root();
  fTones.Tones.clear();
  for (int j = 0; j < 12; ++j) {
    const bool mainChecked = fButtons[size_t(j)]->Checked();
    const bool twinChecked = fLinkedButtons[size_t(j)] && fLinkedButtons[size_t(j)]->Checked();
    if (!mainChecked && !twinChecked)
      continue;
    tBasicNote note;
    // Notes are stored as 60 plus the root plus the button's offset.
    note.Tone = int8_t(root + j + 60);
    if (tDiatonic::IsDiatonicMidiTone(root + j))
      note.Accidental = 0;
    else
      note.Accidental = fSharpsAndFlats && mainChecked ? -1 : 1;
    fTones.Tones.push_back(note);
  }
}

void tCtrlBtnPiano::TonesToButtons()
{
  for (int i = 0; i < 12; ++i) {
    fButtons[size_t(i)]->SetChecked(false);
    if (fLinkedButtons[size_t(i)])
      fLinkedButtons[size_t(i)]->SetChecked(false);
  }
  const int root = Root();
  for (const tBasicNote& note : fTones.Tones) {
    // Notes map by pitch class relative to the root, so any octave lands on the same button;
    // accidental +1 goes to the twin when one exists, and everything else to the main button.
    const int index = PitchClass(note.Tone - root);
    tCtrlSkinBtnInternal* twin = fLinkedButtons[size_t(index)];
    if (fSharpsAndFlats && twin && note.Accidental == 1)
      twin->SetChecked(true);
    else
      fButtons[size_t(index)]->SetChecked(true);
  }
}

void tCtrlBtnPiano::resizeEvent(QResizeEvent* aEvent)
{
  QWidget::resizeEvent(aEvent);
  Layout();
}

void tCtrlBtnPiano::changeEvent(QEvent* aEvent)
{
  QWidget::changeEvent(aEvent);
  // Only enabled changes matter; the new state is copied to every main button and every existing
  // twin.
  if (aEvent->type() != QEvent::EnabledChange)
    return;
  for (tCtrlSkinBtnInternal* button : fButtons)
    button->setEnabled(isEnabled());
  for (tCtrlSkinBtnInternal* twin : fLinkedButtons)
    if (twin)
      twin->setEnabled(isEnabled());
}
