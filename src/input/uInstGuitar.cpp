/*
 * Lays out and paints an on-screen fretboard widget, and maps notated tones to string and fret
 * cells and back. Resized sizes the fret list and string rows and spaces the frets with
 * CalculateFrets. It may then step the fret count until the first fret fits the width bounds,
 * which re-enters Resized through SetFretCount. Every tone lookup goes through ScreenTone or
 * StringFretToMidiTone, which add or subtract fTransposeToMelody around the profile's
 * notation/screen conversion, so a changed transposition moves every cell. PaintClient draws the
 * board, frets and strings, then the tone markers, giving strings to unplaced tones with
 * CalculateOnString during the paint.
 */
#include "input/uInstGuitar.h"

#include "controls/uCtrlPaint.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "score/uVoiceEditable.h"
#include "sound/uProfiles.h"
#include "theory/uKey.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Semitone offsets of the major scale degrees from the root, used as indexes into cDegreeLabels.
constexpr std::array<int, 7> cMajorSteps = {0, 2, 4, 5, 7, 9, 11};
// Natural minor offsets; for example, 3 selects "bIII" and 10 selects "bVII".
constexpr std::array<int, 7> cMinorSteps = {0, 2, 3, 5, 7, 8, 10};
// Indexed by semitone distance from the scale root (0..11), not by degree number.
const std::array<const char*, 12> cDegreeLabels = {"I",  "bII", "II",  "bIII", "III",  "IV",
                                                   "bV", "V",   "bVI", "VI",   "bVII", "VII"};
// Each fret takes this share of the remaining scale length (the 12th root of 2 rule).
constexpr double cFretDivisor = 17.817;

// tRect keeps edges, and QRectF takes a size, so the width and height are derived from them.
QRectF ToRectF(const tRect& aRect)
{
  return QRectF(aRect.Left, aRect.Top, aRect.Width(), aRect.Height());
}

// Half-open test: a point on the right or bottom edge belongs to the next cell, so adjacent fret
// and string rects never both claim a pixel.
bool Contains(const tRect& aRect, int aX, int aY)
{
  return aRect.Left <= aX && aX < aRect.Right && aRect.Top <= aY && aY < aRect.Bottom;
}

// Edges that only touch (Right == Left) count as no overlap and give an empty tRect.
tRect Intersect(const tRect& aA, const tRect& aB)
{
  tRect r{std::max(aA.Left, aB.Left), std::max(aA.Top, aB.Top), std::min(aA.Right, aB.Right),
          std::min(aA.Bottom, aB.Bottom)};
  if (r.Right <= r.Left || r.Bottom <= r.Top)
    return tRect{};
  return r;
}

// The proportional text font at a size in logical units.
QFont TextFont(double aSize, const QPaintDevice* aDevice)
{
  QFont font(QStringLiteral("Liberation Sans"));
  // Falls back to 96 dpi without a device or a usable dpi; size 11 at 96 dpi gives 11 * 72 / 96 =
  // 8.25 pt.
  const int dpi = aDevice != nullptr && aDevice->logicalDpiY() > 0 ? aDevice->logicalDpiY() : 96;
  font.setPointSizeF(aSize * 72.0 / dpi);
  return font;
}

void DrawTextIn(QPainter& aCanvas, const QRectF& aRect, const QString& aText, Qt::Alignment aAlign)
{
  // NoWrap keeps a label on one line even when the rect is narrower than the text.
  QTextOption option(aAlign);
  option.setWrapMode(QTextOption::NoWrap);
  aCanvas.drawText(aRect, aText, option);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tGuitarStringList

void tGuitarStringList::Create(const tProfileString& aProfile)
{
  // Rows start with an empty tRect; they only get real positions on the next Resized.
  fItems.clear();
  // Walks the profile backwards so the profile's last string ends up as row 0.
  for (int i = aProfile.NumberOfStrings() - 1; i >= 0; --i)
    fItems.push_back(std::make_unique<tRectObject>(tRect{}, aProfile.GetStringTuning(i)));
}

// ---------------------------------------------------------------------------------------------
// tInstGuitar

tInstGuitar::tInstGuitar(QWidget* aParent)
    : tInstLimited(tInstrumentType::instGuitar, aParent), fProfile(std::make_unique<tProfileStringCustom>())
{
  // Needed so mouseMoveEvent arrives without a pressed button, which is how the hover cell is
  // tracked.
  setMouseTracking(true);
  fStrings.Create(*fProfile);
  // The dot scheme is filled for all 24 frets, so a later fret-count change needs no new lookup.
  for (int fret = 1; fret <= cMaxFretCount; ++fret)
    fDotInlayScheme[size_t(fret - 1)] = fProfile->GetFretDots(fret);
  // fFretCount + 1 entries: entry 0 is the nut, then one per fret.
  for (int i = 0; i <= fFretCount; ++i)
    fFrets.push_back(std::make_unique<tFretRect>());
}

tInstGuitar::~tInstGuitar() = default;

int tInstGuitar::DotCount(int aFret) const
{
  // The nut (0) and fret numbers past cMaxFretCount have no dots.
  return aFret >= 1 && aFret <= cMaxFretCount ? fDotInlayScheme[size_t(aFret - 1)] : 0;
}

void tInstGuitar::Relayout()
{
  // The rects are recomputed before the repaint, so the repaint uses the new layout.
  Resized();
  InvalidateAll();
}

void tInstGuitar::SetProfile(const tProfileString* aProfile)
{
  // Checked before anything changes: a missing profile leaves the fretboard as it was.
  kvAssert(aProfile != nullptr, QStringLiteral("tInstGuitar.SetProfile: aStringProfile not assigned"));
  // The hover tone is cleared before the strings change.
  SetHoverMidiTone(-1);
  fProfile->Assign(*aProfile);
  fStrings.Create(*fProfile);
  for (int fret = 1; fret <= cMaxFretCount; ++fret)
    fDotInlayScheme[size_t(fret - 1)] = aProfile->GetFretDots(fret);
  // Bowed profiles show the violin fret scheme and put markers on the fret wire rather than before
  // it.
  if (fGuitarFrames) {
    const bool bowed = aProfile->IsBowedInstrument();
    fGuitarFrames->SetFretsVisible(bowed ? tGuitarFretInlayScheme::fsViolinFretsVisible
                                         : tGuitarFretInlayScheme::fsAllFretsVisible);
    fGuitarFrames->SetPlaceOnFret(bowed);
  }
  // Resized places the new rows; SetBounds then recomputes the height from the new string count.
  Resized();
  SetBounds(x(), y(), width(), height());
  InvalidateAll();
}

void tInstGuitar::SetFretBoardHeight(int aValue)
{
  // Equal height and zero strings return early; the second check keeps the division below from
  // dividing by zero.
  if (aValue == FretBoardHeight() || fStrings.Count() == 0)
    return;
  // Integer division: 100 for 6 strings gives a string height of 16, so FretBoardHeight becomes
  // 96, not 100.
  SetStringHeight(aValue / fStrings.Count());
}

void tInstGuitar::SetStringHeight(int aValue)
{
  if (aValue == fStringHeight)
    return;
  fStringHeight = aValue;
  // Current values are passed on; the SetBounds override replaces the height with the one for the
  // new string height.
  SetBounds(x(), y(), width(), height());
}

void tInstGuitar::SetFretCount(int aValue)
{
  // Compared against the laid-out count (fFrets.size() - 1), not fFretCount, so a count the layout
  // has not applied yet still relayouts.
  aValue = std::clamp(aValue, cMinFretCount, cMaxFretCount);
  if (aValue == int(fFrets.size()) - 1)
    return;
  fFretCount = aValue;
  Relayout();
}

void tInstGuitar::SetFretRightSpace(int aValue)
{
  if (aValue == fFretRightSpace)
    return;
  fFretRightSpace = aValue;
  Relayout();
}

void tInstGuitar::SetFretWidthMaximum(int aValue)
{
  if (aValue == fFretWidthMax)
    return;
  fFretWidthMax = aValue;
  Relayout();
}

void tInstGuitar::SetFretWidthMinimum(int aValue)
{
  if (aValue == fFretWidthMin)
    return;
  fFretWidthMin = aValue;
  Relayout();
}

void tInstGuitar::SetNutLeft(int aValue)
{
  if (aValue == fNutLeft)
    return;
  fNutLeft = aValue;
  Relayout();
}

tGuitarOptions tInstGuitar::Options() const
{
  using enum tGuitarOption;
  // Built fresh from the profile copy on every call; there is no cached option set.
  tGuitarOptions options;
  if (fProfile->ShowFrets())
    options.Include(gtShowFrets);
  if (fProfile->ShowDots())
    options.Include(gtShowDotInlays);
  if (fProfile->LeftHanded())
    options.Include(gtLeftHanded);
  if (fProfile->DisplayStringTuning())
    options.Include(gtStringTuning);
  return options;
}

void tInstGuitar::SetOptions(tGuitarOptions aValue)
{
  using enum tGuitarOption;
  fProfile->SetShowFrets(aValue.Contains(gtShowFrets));
  fProfile->SetShowDots(aValue.Contains(gtShowDotInlays));
  fProfile->SetLeftHanded(aValue.Contains(gtLeftHanded));
  fProfile->SetDisplayStringTuning(aValue.Contains(gtStringTuning));
  // Left-handedness mirrors the fret rects, so every option change redoes the layout and the
  // bounds.
  Resized();
  SetBounds(x(), y(), width(), height());
  InvalidateAll();
}

bool tInstGuitar::UseScalePositioning() const
{
  const tVoiceListStaff* voices = GetVoices();
  if (!voices || voices->Count() == 0)
    return false;
  return !voices->Items(0)->StaffBlockChords();
}

// ---------------------------------------------------------------------------------------------
// Sizes and layout

double tInstGuitar::GetMinimumHeight() const
{
  // Pixels per string row by screen size: 20 normally, 18 small, 14 very small.
  int perString = 20;
  if (ScreenSizeAdaption() == tScreenSizeAdaption::ssaSmall)
    perString = 18;
  else if (ScreenSizeAdaption() == tScreenSizeAdaption::ssaVerySmall)
    perString = 14;
  const int frame = fGuitarFrames ? fGuitarFrames->TopHeight() + fGuitarFrames->BottomHeight() : 0;
  // For example, 6 strings at normal size with a 10 + 10 frame give 6 * 20 + 20 = 140.
  return fStrings.Count() * perString + frame;
}

double tInstGuitar::GetMaximumHeight() const
{
  const int frame = fGuitarFrames ? fGuitarFrames->TopHeight() + fGuitarFrames->BottomHeight() : 0;
  // 40 pixels per string plus the frame's top and bottom.
  return fStrings.Count() * 40 + frame;
}

void tInstGuitar::SetScreenSizeAdaption(tScreenSizeAdaption aValue)
{
  tInstLimited::SetScreenSizeAdaption(aValue);
  // Small and very small sizes drop the widget's contents margins.
  if (IsSmallSize())
    setContentsMargins(0, 0, 0, 0);
  if (aValue == tScreenSizeAdaption::ssaVerySmall && fGuitarFrames) {
    // The very small fretboard is drawn without its frame.
    fGuitarFrames->SetFrameImage(QImage());
    Resized();
  }
}

void tInstGuitar::SetSafeBottomMargin(int aValue)
{
  tInstLimited::SetSafeBottomMargin(aValue);
  // On small sizes a positive safe bottom margin gives an 11-pixel bottom contents margin.
  if (IsSmallSize() && aValue > 0)
    setContentsMargins(0, 0, 0, 11);
}

void tInstGuitar::SetBounds(double aLeft, double aTop, double aWidth, double aHeight)
{
  // The caller's height is ignored; the height always follows the string rows and the frame.
  aHeight = FretBoardHeight();
  if (fGuitarFrames)
    aHeight += fGuitarFrames->TopHeight() + fGuitarFrames->BottomHeight();
  tInstLimited::SetBounds(aLeft, aTop, aWidth, aHeight);
}

void tInstGuitar::SetFrames(tImagesFrame* aValue)
{
  tInstLimited::SetFrames(aValue);
  // dynamic_cast gives null for frames that are not guitar images, and every frame-dependent path
  // checks fGuitarFrames.
  fGuitarFrames = dynamic_cast<tImagesGuitar*>(Frames());
}

void tInstGuitar::FramesDestroyed()
{
  // Cleared before the base handling runs.
  fGuitarFrames = nullptr;
  tInstLimited::FramesDestroyed();
}

void tInstGuitar::CalculateFrets(const tRect& aArea)
{
  // n is the number of frets; it is negative only for an empty list.
  const int n = int(fFrets.size()) - 1;
  if (n < 0)
    return;
  const double w = aArea.Width();
  // The full scale length whose first n frets span exactly w: 12 frets over 600 px give 600 / (1 -
  // 1/2) = 1200. With n = 0 the scale is 0 and every fret gets zero width.
  const double scale = n > 0 ? w / (1 - 1 / std::pow(2.0, n / 12.0)) : 0;
  // The nut column reaches left over fNutLeft and the safe margin and ends 1 px past the area's
  // left edge.
  fFrets[0]->SetRect(tRect{aArea.Left - fNutLeft - SafeSideMargin(), aArea.Top, aArea.Left + 1, aArea.Bottom});
  double x = 0;
  for (int i = 1; i <= n; ++i) {
    // Each fret takes a 1/17.817 share of what remains; with the 1200 example fret 1 ends near 67
    // px and fret 12 near 600 px, the width of the area.
    x += (scale - x) / cFretDivisor;
    // Each fret starts where the previous one ends, so rounding never leaves gaps or overlaps.
    fFrets[size_t(i)]->SetRect(
        tRect{fFrets[size_t(i - 1)]->Rect().Right, aArea.Top, aArea.Left + RoundInt(x) + 1, aArea.Bottom});
  }
  if (!fProfile->LeftHanded())
    return;
  // Mirrored: the highest fret leftmost, the nut rightmost, every width kept.
  const int nutLeft = fFrets[0]->Left();
  // The highest fret starts fFretRightSpace past where the nut started, and each lower fret then
  // follows the next one's right edge.
  fFrets[size_t(n)]->SetLeft(nutLeft + fFretRightSpace);
  for (int i = n - 1; i >= 0; --i)
    fFrets[size_t(i)]->SetLeft(fFrets[size_t(i + 1)]->Rect().Right);
}

int tInstGuitar::FretWidth(int aFret) const
{
  // 0 for an index outside the fret list.
  return aFret >= 0 && aFret < int(fFrets.size()) ? fFrets[size_t(aFret)]->Width() : 0;
}

void tInstGuitar::Resized()
{
  // Grows the list with fresh rects and truncates it, so it always has fFretCount + 1 entries
  // before CalculateFrets.
  while (int(fFrets.size()) < fFretCount + 1)
    fFrets.push_back(std::make_unique<tFretRect>());
  fFrets.resize(size_t(fFretCount + 1));

  const int frameLeft = fGuitarFrames ? fGuitarFrames->LeftWidth() : 0;
  const int frameRight = fGuitarFrames ? fGuitarFrames->RightWidth() : 0;
  // The fret area starts after the nut and safe margin and leaves fFretRightSpace free at the
  // right.
  tRect area{fNutLeft + SafeSideMargin(), 0, width() - fFretRightSpace, height()};
  if (fGuitarFrames) {
    area.Left += frameLeft;
    area.Top = fGuitarFrames->TopHeight();
    area.Right -= frameLeft + frameRight;
    area.Bottom -= fGuitarFrames->BottomHeight();
  }
  CalculateFrets(area);

  const int c = width() - frameLeft - frameRight;
  // Rows span the width inside the frame and are stacked fStringHeight apart from the area's top.
  tRect row{frameLeft, area.Top, frameLeft + c, area.Top + fStringHeight};
  for (int i = 0; i < fStrings.Count(); ++i) {
    fStrings.Items(i)->SetRect(row);
    row.Offset(0, fStringHeight);
  }

  // One fret more or less per pass until the first fret fits. The count only moves one way in
  // one adaptation, so bounds that no count satisfies cannot make it swing back and forth.
  if (fFrets.size() > 1) {
    // Fret 1 is the widest fret, so it decides the adaptation.
    const int first = fFrets[1]->Width();
    int direction = 0;
    if (fFretWidthMin >= 1 && first < fFretWidthMin)
      direction = -1;
    else if (fFretWidthMax > 0 && first > fFretWidthMax)
      direction = 1;
    // For example, a first fret of 50 px below a minimum of 64 gives -1. SetFretCount(19)
    // re-enters Resized with fAdaptDirection -1, which steps again while the fret is too narrow
    // but stops once the fret is too wide. It also stops at the clamp of 12, where SetFretCount
    // returns early.
    if (direction != 0 && (fAdaptDirection == 0 || fAdaptDirection == direction)) {
      const int outer = fAdaptDirection;
      fAdaptDirection = direction;
      SetFretCount(fFretCount + direction);
      // Restores the outer value so the outermost call leaves fAdaptDirection at 0.
      fAdaptDirection = outer;
    }
  }
  // Runs once per nested Resized level, after the fret count has settled.
  tInstLimited::Resized();
}

// ---------------------------------------------------------------------------------------------
// Places

int tInstGuitar::ScreenTone(int aNotationTone) const
{
  // Tones outside MIDI 0..127 give -1, which MidiToneToStringFret treats as unplayable.
  if (aNotationTone < 0 || aNotationTone > 127)
    return -1;
  return fProfile->NotationToScreen(aNotationTone) + fTransposeToMelody;
}

bool tInstGuitar::NoteToStringFret(const tNote* aNote, int& aString, int& aFret, int aFirstString) const
{
  aString = -1;
  aFret = -1;
  kvAssert(fStrings.Count() > 0 && !fFrets.empty(), QStringLiteral("fStrings or fFrets unassigned"));
  if (!aNote || aNote->Tone() < 1)
    return false;
  const int t = ScreenTone(aNote->Tone());
  const int string = aNote->OnString();
  // The note's own string is only honoured when it is at or after aFirstString and can play the
  // tone; for example, an open screen tone of 64 and a screen tone of 69 give fret 5.
  if (string >= aFirstString && string >= 0 && string < fStrings.Count()) {
    const int base = fStrings.Items(string)->MidiTone();
    if (base <= t && t <= base + fFretCount) {
      aString = string;
      aFret = t - base;
      return true;
    }
  }
  // Passes the notated tone with aConvert set, so the fallback applies ScreenTone itself.
  return MidiToneToStringFret(aNote->Tone(), aString, aFret, aFirstString, true);
}

bool tInstGuitar::MidiToneToStringFret(int aTone, int& aString, int& aFret, int aFirstString, bool aConvert) const
{
  aString = -1;
  aFret = -1;
  const int t = aConvert ? ScreenTone(aTone) : aTone;
  if (t < 0)
    return false;
  // Scans from row 0 down and takes the first row whose range 0..fFretCount holds the tone; with
  // rows at 64 and 59, tone 67 goes to row 0, fret 3. A negative aFirstString counts as 0.
  for (int i = std::max(aFirstString, 0); i < fStrings.Count(); ++i) {
    const int base = fStrings.Items(i)->MidiTone();
    if (base <= t && t <= base + fFretCount) {
      aString = i;
      aFret = t - base;
      return true;
    }
  }
  return false;
}

int tInstGuitar::StringFretToMidiTone(int aString, int aFret) const
{
  if (aString < 0 || aString >= fStrings.Count())
    return -1;
  // Undoes ScreenTone: removes fTransposeToMelody before the profile converts back, and gives -1
  // outside 0..127.
  const int screen = fStrings.Items(aString)->MidiTone() + aFret - fTransposeToMelody;
  if (screen < 0 || screen > 127)
    return -1;
  return fProfile->ScreenToNotation(screen);
}

int tInstGuitar::GetLowestTone() const
{
  // The bottom row's open string; with no strings the index is -1 and the result is -1.
  return StringFretToMidiTone(fStrings.Count() - 1, 0);
}

int tInstGuitar::GetHighestTone() const
{
  // Row 0 at the last fret; with no strings this is -1 as well.
  return StringFretToMidiTone(0, fFretCount);
}

tRect tInstGuitar::FretStringRect(int aFret, int aString) const
{
  if (aFret < 0 || aFret >= int(fFrets.size()) || aString < 0 || aString >= fStrings.Count())
    return tRect{};
  // The cell is where the fret column crosses the string row.
  return Intersect(fFrets[size_t(aFret)]->Rect(), fStrings.Items(aString)->Rect());
}

tRect tInstGuitar::ToneRect(int aString, int aFret, int aOffset) const
{
  tRect rect = FretStringRect(aFret, aString);
  // Markers take one third of the cell's width.
  const int third = rect.Width() / 3;
  const int fretWidth = FretWidth(aFret);
  const bool onFret = fGuitarFrames && fGuitarFrames->PlaceOnFret();
  // The nut cell moves its marker twice as far as the other cells.
  const int offset = aFret == 0 ? 2 * aOffset : aOffset;
  if (!fProfile->LeftHanded()) {
    // Right-handed markers sit at the cell's right third, next to the fret wire. With PlaceOnFret
    // a 60-px cell moves its marker from 40..60 by 30 - 20 - 2 = 8 to 48..68, straddling the wire.
    rect.Left = rect.Right - third;
    rect.Offset(onFret ? fretWidth / 2 - third - 2 : offset, 0);
  } else {
    // Left-handed mirrors this: the left third, shifted the other way.
    rect.Right = rect.Left + third;
    rect.Offset(onFret ? third + 2 - fretWidth / 2 : -offset, 0);
  }
  return rect;
}

void tInstGuitar::InvalidateFretString(int aFret, int aString)
{
  // A rest as hover tone has no cell, so nothing is repainted.
  if (HoverTone() && HoverTone()->IsRest())
    return;
  tRect rect;
  // -1 for one index repaints the whole column or row given by the other.
  if (aFret != -1 && aString != -1)
    rect = FretStringRect(aFret, aString);
  else if (aFret >= 0 && aFret < int(fFrets.size()))
    rect = fFrets[size_t(aFret)]->Rect();
  else if (aString >= 0 && aString < fStrings.Count())
    rect = fStrings.Items(aString)->Rect();
  else
    return;
  update(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
}

void tInstGuitar::InvalidatePrevTone()
{
  int s = -1;
  int f = -1;
  if (MidiToneToStringFret(PrevTone(), s, f, 0, true))
    InvalidateFretString(f, s);
}

// ---------------------------------------------------------------------------------------------
// Events

void tInstGuitar::PostInstEvent(tInstEvent aEvent, tInstData aData)
{
  // Stamps the string under the mouse (-1 when off the rows) onto the note before the base class
  // posts it.
  if (tNote* note = DataNote(aData))
    note->SetOnString(fMouseStringIndex);
  tInstLimited::PostInstEvent(aEvent, aData);
}

void tInstGuitar::ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData)
{
  // The base class handles the event first; only the repaint follows here.
  tInstLimited::ProcessManagerEvent(aSender, aEvent, aData);
  using enum tInstEvent;
  switch (aEvent) {
    case ieToneEnter:
    case ieToneLeave:
    case ieMouseDown:
    case ieMouseUp: {
      int s = -1;
      int f = -1;
      // Tone and mouse events repaint just the affected cell.
      if (const tNote* note = DataNote(aData); note && NoteToStringFret(note, s, f, 0))
        InvalidateFretString(f, s);
      break;
    }
    case ieStaffCursorUpdate:
    case ieSelectedAdd:
    case ieSelectedDel:
      // Cursor and selection changes repaint everything, but only for tones inside the fretboard's
      // range.
      if (const tNote* note = DataNote(aData);
          note && note->Tone() >= GetLowestTone() && note->Tone() <= GetHighestTone())
        InvalidateAll();
      break;
    // A new tone range can change the octave transposition.
    case ieToneRangeChanged: UpdateTransposeToMelody(); break;
    default: break;
  }
}

void tInstGuitar::UpdateTransposeToMelody()
{
  // Reset first: GetLowestTone and GetHighestTone subtract fTransposeToMelody, so the checks below
  // measure the untransposed fretboard.
  fTransposeToMelody = 0;
  const tVoiceListStaff* voices = GetVoices();
  if (!voices)
    return;
  const tPitchRangeFileV6 limits = voices->ToneRangeLimits();
  const int low = limits.Lo;
  const int high = limits.Hi;
  // An unset or inverted range leaves no transposition.
  if (low <= 0 || high < low)
    return;
  // Whole octaves up when the range starts below the fretboard; for example, a lowest tone of 40
  // and a range starting at 30 give 10 / 12 * 12 + 12 = 12. A low end that does not fit wins over
  // a high end that does not fit.
  if (low < GetLowestTone())
    fTransposeToMelody = (GetLowestTone() - low) / 12 * 12 + 12;
  else if (GetHighestTone() < high)
    fTransposeToMelody = -((high - GetHighestTone()) / 12 * 12) - 12;
}

QString tInstGuitar::TransposeInfoText() const
{
  // The octave count is the transposition divided by 12; downward and upward use different
  // prepared strings.
  if (fTransposeToMelody < 0)
    return OSFormat(gProgStr.Lines(3713), {QString::number(-fTransposeToMelody / 12)});
  if (fTransposeToMelody > 0)
    return OSFormat(gProgStr.Lines(3714), {QString::number(fTransposeToMelody / 12)});
  return QString();
}

void tInstGuitar::DoMouseMove(QPointF aPoint)
{
  if (!MouseEntered())
    return;
  // Outside a drag, a hover tone set by the instruments is dropped on every move.
  if (GetDragState() == tDragState::dsOff && InstrumentsHoverTone())
    SetHoverMidiTone(-1);
  const int px = RoundInt(aPoint.x());
  const int py = RoundInt(aPoint.y());
  int fret = -1;
  // The first column and first row holding the point win; either stays -1 off the board.
  for (int i = 0; i < int(fFrets.size()); ++i)
    if (Contains(fFrets[size_t(i)]->Rect(), px, py)) {
      fret = i;
      break;
    }
  int string = -1;
  for (int i = 0; i < fStrings.Count(); ++i)
    if (Contains(fStrings.Items(i)->Rect(), px, py)) {
      string = i;
      break;
    }
  const bool changed = fret != fMouseFretIndex || string != fMouseStringIndex;
  fMouseFretIndex = fret;
  fMouseStringIndex = string;
  // The hover tone only changes when the cell changes.
  if (!changed)
    return;
  if (fret == -1 || string == -1)
    SetHoverMidiTone(-1);
  else
    SetHoverMidiTone(StringFretToMidiTone(string, fret));
}

void tInstGuitar::mouseMoveEvent(QMouseEvent* aEvent)
{
  // The fretboard's own handling runs before the base class's.
  Guarded("MouseMove", [&] { DoMouseMove(aEvent->position()); });
  tInstLimited::mouseMoveEvent(aEvent);
}

void tInstGuitar::DoMouseLeave()
{
  // Reset so that re-entering the same cell counts as a change in DoMouseMove.
  fMouseFretIndex = -1;
  fMouseStringIndex = -1;
  tInstLimited::DoMouseLeave();
}

// ---------------------------------------------------------------------------------------------
// Strings of the answer's tones

void tInstGuitar::CalculateOnString(tVoiceBase* aVoice)
{
  if (!aVoice)
    return;
  const int strings = fStrings.Count();
  const bool scalePositioning = UseScalePositioning();
  int cursor = 0;
  int firstFret = -1;
  int s = -1;
  int f = -1;
  // Walks the voice from its last note back to its first; cursor is the first string a lookup may
  // use.
  for (int i = aVoice->Count() - 1; i >= 0; --i) {
    tNote* note = aVoice->Items(i);
    // Stops at the first bad note; notes already handled keep their strings.
    if (!tNote::IsSaneNote(note)) {
      kvWarnInternal(OSFormat("tInstGuitar.CalculateOnString: Note Index:%d is insane", {i}));
      return;
    }
    // A block-chord boundary or running past the last string starts again at row 0.
    if (note->LastInBlockChord() || cursor >= strings)
      cursor = 0;
    // Notes that already have a string skip the lookup, so s and f keep the values from the last
    // lookup.
    if (note->OnString() == -1 && NoteToStringFret(note, s, f, cursor))
      note->SetOnString(s);
    if (!scalePositioning) {
      // Without scale positioning the next note must use a lower row than this one, which spreads
      // chord tones over separate strings.
      cursor = s + 1;
      continue;
    }
    if (firstFret == -1)
      firstFret = f;
    // Keep a melody in one hand position: a next tone far below it goes to a lower string.
    if (i > 0 && NoteToStringFret(aVoice->Items(i - 1), s, f, cursor) && firstFret - f > 4)
      ++cursor;
  }
}

// ---------------------------------------------------------------------------------------------
// Painting

void tInstGuitar::PaintClient(QPainter& aCanvas, const QRectF& aClientRect)
{
  // Without guitar frame images nothing is drawn at all.
  if (!fGuitarFrames)
    return;
  aCanvas.save();
  // An exception while painting is shown to the user, and the painter state is still restored
  // below.
  try {
    const bool leftHanded = fProfile->LeftHanded();
    const tGuitarOptions options = Options();
    const tRect nut = fFrets.front()->Rect();
    if (!fGuitarFrames->FretBoard().isNull()) {
      QRectF board = aClientRect;
      // The board image covers everything on the fret side of the nut; the nut column gets the
      // head colour.
      if (leftHanded)
        board.setRight(nut.Left);
      else
        board.setLeft(nut.Right);
      fGuitarFrames->DrawFretBoard(&aCanvas, board);
      aCanvas.fillRect(QRectF(nut.Left, aClientRect.top(), nut.Width(), aClientRect.height()),
                       ToQColor(fGuitarFrames->HeadColor()));
    }
    fGuitarFrames->DrawFret(&aCanvas, ToRectF(nut), true, leftHanded);
    if (options.Contains(tGuitarOption::gtShowFrets) || options.Contains(tGuitarOption::gtShowDotInlays)) {
      const uint32_t visible = fGuitarFrames->VisibleFrets();
      for (int i = 1; i < int(fFrets.size()); ++i) {
        const QRectF cell = ToRectF(fFrets[size_t(i)]->Rect());
        // Bit i of the VisibleFrets mask decides whether fret i's wire is drawn.
        if (options.Contains(tGuitarOption::gtShowFrets) && (visible & (1u << i)) != 0)
          fGuitarFrames->DrawFret(&aCanvas, cell, false, leftHanded);
        if (options.Contains(tGuitarOption::gtShowDotInlays) && DotCount(i) > 0)
          fGuitarFrames->DrawDotInlay(&aCanvas, cell, DotCount(i), options);
      }
    }

    tVoiceListStaff* voices = GetVoices();
    if (voices) {
      auto* editScore = dynamic_cast<tVoiceListEdit*>(voices);
      if (ToneImages() && editScore && editScore->EditVoice())
        PaintFirstTone(aCanvas, editScore->EditVoice());
      aCanvas.setPen(ToQColor(fGuitarFrames->StringTextColor()));
      aCanvas.setFont(KitFont(12, true, aCanvas.device()));
      if (fTransposeToMelody != 0)
        PaintTransposeInfo(aCanvas);
      // Strings are drawn after the board and frets, so they lie on top of them.
      for (int i = 0; i < fStrings.Count(); ++i)
        fGuitarFrames->DrawString(&aCanvas, ToRectF(fStrings.Items(i)->Rect()), fStrings.Items(i)->MidiTone());
      const bool showDegrees =
          editScore && editScore->EditVoiceOptions().Contains(tEditVoiceOption::soShowScaleDegrees);
      if (showDegrees)
        PaintScaleDegrees(aCanvas);

      if (ToneImages()) {
        const tDragState state = GetDragState();
        const bool dragging = state == tDragState::dsDragOn || state == tDragState::dsDragPlay;
        tNote* dragTone = HoverTone();
        if (dragTone) {
          kvAssert(tNote::IsSaneNote(dragTone), QStringLiteral("_ERR_tInstGuitar.PaintClient: DragTone is insane"));
          if (state == tDragState::dsHover && MouseEntered())
            PaintDragOrHover(aCanvas, dragTone, aClientRect, false);
        } else if (!dragging && InstrumentsHoverTone()) {
          const QRectF cell = ToRectF(FretStringRect(fMouseFretIndex, fMouseStringIndex)).intersected(aClientRect);
          if (!cell.isEmpty())
            ToneImages()->DrawHover(&aCanvas, cell);
        }
        for (const tNote* tonic : voices->Key().TonicTones())
          if (tonic->Options().Contains(tNoteOption::opSelected))
            PaintDragOrHover(aCanvas, tonic, aClientRect, false);
        uint16_t used = 0;
        if (tVoiceBase* limited = GetLimitedVoice()) {
          // Strings are assigned during the paint, so PaintTones below already finds a place for
          // each note.
          CalculateOnString(limited);
          // used collects the rows that carry a tone, so PaintStringTuning skips their open-string
          // markers.
          PaintTones(aCanvas, limited, used);
        }
        // String tuning names are only shown when scale degrees are not.
        PaintStringTuning(aCanvas, used, !showDegrees);
        // The drag marker is painted last, so it lies above every other marker.
        if (dragging && dragTone)
          PaintDragOrHover(aCanvas, dragTone, aClientRect, true);
      }
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstGuitar.PaintClient"), e);
  }
  aCanvas.restore();
}

void tInstGuitar::PaintTones(QPainter& aCanvas, tVoiceBase* aVoice, uint16_t& aUsedStrings)
{
  // Counts markers per string and fret, so a second tone in the same cell is moved aside.
  std::array<std::array<int, cMaxFretCount + 1>, tProfileStringCustom::cMaxStrings> counters{};
  const bool leftHanded = fProfile->LeftHanded();
  for (int i = 0; i < aVoice->Count(); ++i) {
    tNote* note = aVoice->Items(i);
    int s = -1;
    int f = -1;
    // Rests, dragged notes and tones the fretboard cannot play are skipped.
    if (note->IsRest() || note->Options().Contains(tNoteOption::opDragNote) || !NoteToStringFret(note, s, f, 0))
      continue;
    tRect rect = ToneRect(s, f, -5);
    // The string index is clamped to the array's last row.
    int& counter = counters[size_t(std::min(s, tProfileStringCustom::cMaxStrings - 1))][size_t(f)];
    if (counter > 0)
      rect.Offset(leftHanded ? rect.Width() : -rect.Width(), 0);
    ++counter;
    // Only rows 0..15 fit the 16-bit mask.
    if (s <= 15)
      aUsedStrings |= uint16_t(1u << s);
    const QRectF place = ToRectF(rect);
    ToneImages()->DrawToneIcon(&aCanvas, place, note->QuestionRelation());
    // Permanent notes get a red name, the others black; the last flag is set for a note with no
    // string of its own.
    ToneImages()->DrawToneName(&aCanvas, place, GetToneNameForDisplay(note->Tone(), &note->AbsoluteAccidental()),
                               note->Permanent() ? 0xFFFF0000 : 0xFF000000, false, note->OnString() == -1);
  }
}

void tInstGuitar::PaintStringTuning(QPainter& aCanvas, uint16_t aUsedStrings, bool aShowNames)
{
  const bool leftHanded = fProfile->LeftHanded();
  const tKey* key = GetKey();
  for (int i = 0; i < fStrings.Count(); ++i) {
    if (i <= 15 && (aUsedStrings & (1u << i)) != 0)
      continue;
    // A 30-px marker at the nut end of each string row without a tone, raised by 1 px.
    tRect rect = ToneRect(i, 0, 0);
    rect.Offset(0, -1);
    if (leftHanded)
      rect.Right = rect.Left + 30;
    else
      rect.Left = rect.Right - 30;
    QRectF place = ToRectF(rect);
    ToneImages()->DrawToneIcon(&aCanvas, place, tQuestionRelation::qrNotSelected);
    if (!aShowNames || !key)
      continue;
    const int tone = StringFretToMidiTone(i, 0);
    if (tone < 0)
      continue;
    // The name uses the accidental the key prefers for that tone.
    const tAccidental accidental(tAccidentalUse::auAbsolute, key->GetPreferredAccidental(tone));
    // The text area is widened 40 px to the outer side of the nut.
    if (leftHanded)
      place.setRight(place.right() + 40);
    else
      place.setLeft(place.left() - 40);
    aCanvas.save();
    aCanvas.setPen(ToQColor(0xFF808080));
    DrawTextIn(aCanvas, place, GetToneNameForDisplay(tone, &accidental), Qt::AlignCenter);
    aCanvas.restore();
  }
}

void tInstGuitar::PaintDragOrHover(QPainter& aCanvas, const tNote* aNote, const QRectF& aClip, bool aDrag)
{
  int s = -1;
  int f = -1;
  if (!NoteToStringFret(aNote, s, f, 0))
    return;
  // Clipped to the paint rect; a cell wholly outside it draws nothing.
  const QRectF cell = ToRectF(FretStringRect(f, s)).intersected(aClip);
  if (cell.isEmpty())
    return;
  if (!aDrag) {
    ToneImages()->DrawHover(&aCanvas, cell);
    return;
  }
  ToneImages()->DrawDrag(&aCanvas, cell);
  // The drag marker's name comes from the current hover tone, not from aNote.
  tNote* dragTone = HoverTone();
  if (dragTone && !dragTone->IsRest())
    ToneImages()->DrawToneName(&aCanvas, cell, GetToneNameForDisplay(dragTone->Tone(), &dragTone->AbsoluteAccidental()),
                               ToneImages()->DragFontColor());
}

void tInstGuitar::PaintFirstTone(QPainter& aCanvas, const tVoiceEdit* aEditVoice)
{
  int s = -1;
  int f = -1;
  if (!aEditVoice->VisibleFirstTone() || !NoteToStringFret(aEditVoice->FirstTone(), s, f, 0))
    return;
  tRect rect = ToneRect(s, f, -5);
  // Square side is 1.3 string heights, at most 26: a string height of 12 gives 16.
  const int size = std::min(RoundInt(fStringHeight * 1.3), 26);
  // Centred vertically in the tone rect and starting at its left edge.
  const int inset = (rect.Height() - size) / 2;
  rect.Top += inset;
  rect.Bottom -= inset;
  rect.Right = rect.Left + size;
  tImagesTone::DrawFirstTone(&aCanvas, ToRectF(rect));
}

void tInstGuitar::PaintScaleDegrees(QPainter& aCanvas)
{
  const tKey* key = GetKey();
  if (!key)
    return;
  const auto& steps = key->GetScaleMode() == tScaleMode::roMinor ? cMinorSteps : cMajorSteps;
  aCanvas.save();
  aCanvas.setOpacity(1);
  aCanvas.setFont(TextFont(11, aCanvas.device()));
  const QFontMetricsF metrics(aCanvas.font(), aCanvas.device());
  for (int step : steps) {
    int s = -1;
    int f = -1;
    // Each degree is the key's root plus the step, looked up as a notated tone; a degree the
    // fretboard cannot play is skipped.
    if (!MidiToneToStringFret(key->ScaleRootMidiTone() + step, s, f, 0, true))
      continue;
    const tRect rect = ToneRect(s, f, -5);
    const QString label = QString::fromLatin1(cDegreeLabels[size_t(step)]);
    const int textWidth = RoundInt(metrics.horizontalAdvance(label));
    const int textHeight = RoundInt(metrics.height());
    // A degree on the nut is placed 2 px inside the row's left edge; the others are centred in the
    // tone rect.
    const int x = f == 0 ? fStrings.Items(s)->Left() + 2 : rect.Left + (rect.Width() - textWidth) / 2;
    const int y = rect.Top + (rect.Height() - textHeight) / 2;
    aCanvas.setPen(ToQColor(0xFF808080));
    // A grey copy 1 px down and right under the white label gives it a shadow; the 200 x 100 rect
    // only anchors the unwrapped text.
    DrawTextIn(aCanvas, QRectF(x + 1, y + 1, 200, 100), label, Qt::AlignLeft | Qt::AlignTop);
    aCanvas.setPen(ToQColor(0xFFFFFFFF));
    DrawTextIn(aCanvas, QRectF(x, y, 200, 100), label, Qt::AlignLeft | Qt::AlignTop);
  }
  aCanvas.restore();
}

void tInstGuitar::PaintTransposeInfo(QPainter& aCanvas)
{
  if (fTransposeToMelody == 0 || fFrets.empty())
    return;
  const QFont previous = aCanvas.font();
  // 9 or 10 units by screen size, keeping the bold state of the current font.
  const QFont font = KitFont(IsSmallSize() ? 9 : 10, previous.bold(), aCanvas.device());
  aCanvas.setFont(font);
  const double textHeight = QFontMetricsF(font, aCanvas.device()).height();
  // Centred on the widget's height, just right of the nut column; the previous font is restored
  // afterwards.
  const double top = (height() - textHeight) * 0.5;
  const double left = fFrets.front()->Rect().Right + 2;
  DrawTextIn(aCanvas, QRectF(left, top, 400, 14), TransposeInfoText(), Qt::AlignLeft | Qt::AlignTop);
  aCanvas.setFont(previous);
}
