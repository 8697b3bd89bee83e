/*
 * An on-screen piano keyboard drawn from frame images. The key area's width sets how many white
 * keys fit. CalculateKeys picks the top and bottom keys and moves them to cover the exercise's
 * tone range, EnsureKeys gives each key a rect object with its tone and place, and
 * CalculateDisplays places the octave and instrument selector buttons. Resized runs these three in
 * that order after any change of size, frames, options or tone range. Painting layers white keys,
 * black keys, hovers, labels and note icons. Mouse presses on the selectors move the keyboard by
 * octaves or step through the profile's instrument list.
 */
#include "input/uInstPiano.h"

#include "controls/uCtrlPaint.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSDialogs.h"
#include "input/uMngr.h"
#include "score/uVoiceEditable.h"
#include "sound/uProfiles.h"
#include "theory/uKey.h"
#include "theory/uNote_Diatonic.h"

#include <QActionGroup>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

// For each pitch class, the index of a white key within its octave (0..6). A black key shares the
// index of the white key above it, and RectByMidiTone centres it on that key's left edge.
constexpr std::array<int, 12> cWhiteKeyIndex = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
// Shift of a black key from its centred place, as a fraction of its width, per pitch class;
// negative moves left. White keys have 0.
constexpr std::array<double, 12> cBlackKeyOffset = {0, -0.1, 0, 0.1, 0, 0, -0.2, 0, 0.0, 0, 0.2, 0};
constexpr std::array<int, 7> cMajorSteps = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> cMinorSteps = {0, 2, 3, 5, 7, 8, 10};
// Indexed by the semitone step above the scale root, as in cMajorSteps and cMinorSteps.
const std::array<const char*, 12> cDegreeLabels = {"I",  "bII", "II",  "bIII", "III",  "IV",
                                                   "bV", "V",   "bVI", "VI",   "bVII", "VII"};

// The maker's name some sound banks put into their instrument names.
const QString cMakerName = QStringLiteral("Yamaha");

// Floor division by 7: 6 gives 0, -1 gives -1, -8 gives -2.
int FloorDiv7(int aValue)
{
  return aValue >= 0 ? aValue / 7 : -((-aValue + 6) / 7);
}

int Mod12(int aValue)
{
  return ((aValue % 12) + 12) % 12;
}

QRectF ToRectF(const tRect& aRect)
{
  return QRectF(aRect.Left, aRect.Top, aRect.Width(), aRect.Height());
}

// Right and bottom edges are excluded, so a point on a shared border matches only one key.
bool KeyContains(const tRect& aRect, int aX, int aY)
{
  return aRect.Left <= aX && aX < aRect.Right && aRect.Top <= aY && aY < aRect.Bottom;
}

bool RectFContains(const QRectF& aRect, QPointF aPoint)
{
  return aRect.left() <= aPoint.x() && aPoint.x() < aRect.right() && aRect.top() <= aPoint.y() &&
         aPoint.y() < aRect.bottom();
}

// -1 marks an entry without a program object, and such an entry cannot be selected.
int ProgramOf(const tStringObject& aEntry)
{
  const auto* program = static_cast<const tIntObject*>(aEntry.Object);
  return program ? program->Value() : -1;
}

void DrawTextIn(QPainter& aCanvas, const QRectF& aRect, const QString& aText, Qt::Alignment aAlign, bool aWrap)
{
  QTextOption option(aAlign);
  option.setWrapMode(aWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
  aCanvas.drawText(aRect, aText, option);
}

}  // namespace

tInstPiano::tInstPiano(QWidget* aParent) : tInstLimited(tInstrumentType::instPiano, aParent)
{
  // Tracking delivers moves with no button held, which the hover tone needs.
  setMouseTracking(true);
  fPopupInstrumentNames = new QMenu(this);
}

tInstPiano::~tInstPiano() = default;

void tInstPiano::SetOptions(tPianoOptions aValue)
{
  // Options can change the layout, so any real change relays the keys and repaints everything.
  if (aValue == fOptions)
    return;
  fOptions = aValue;
  Resized();
  InvalidateAll();
}

void tInstPiano::SetProfile(tProfile* aProfile)
{
  SetHoverMidiTone(-1);
  fProfile = aProfile;
  if (fProfile) {
    // fPopUpMenuIndex takes the profile's Instrument() value. SyncInstrumentIndex, run on each
    // selector paint, replaces it with the list position whose program matches.
    fProfile->GetInstrumentList(&fInstrumentNames);
    if (!fInstrumentNames.empty())
      fPopUpMenuIndex = fProfile->Instrument();
  }
  InvalidateAll();
}

QString tInstPiano::OctaveDisplayText() const
{
  // Whole octaves between the current and the default top key, rounded down. The +72 keeps the
  // dividend positive for downward shifts. Example: default 84, top 96 gives 84/12 − 6 = "1"; top
  // 72 gives 60/12 − 6 = "-1".
  const int shifted = fTopKey - fDefaultTopKey + 72;
  return QString::number((shifted >= 0 ? shifted / 12 : -((-shifted + 11) / 12)) - 6);
}

bool tInstPiano::IsBlackKey(int aTone) const
{
  switch (Mod12(aTone)) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10: return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Sizes

double tInstPiano::GetTruncWidth(double aWidth) const
{
  // Rounds a width down to whole white keys, between 8 and 52, plus the frame sides. Example: keys
  // 24 wide and a width of 500 give 20 keys, so 480 plus both frame widths. The width passes
  // unchanged without key images or with a key width of zero.
  if (!fPianoFrames || !fPianoFrames->HasWhiteKey())
    return aWidth;
  const int w = RoundInt(fKeyWidthScaling * fPianoFrames->WhiteKeyWidth());
  if (w <= 0)
    return aWidth;
  const int n = std::clamp(RoundInt(aWidth) / w, 8, 52);
  return w * n + fPianoFrames->LeftWidth() + fPianoFrames->RightWidth();
}

double tInstPiano::GetMinimumHeight() const
{
  if (!fPianoFrames)
    return 0;
  const int white = fPianoFrames->WhiteKeyHeight();
  // Smaller sizes show a smaller share of the key image, skip the top frame and keep the 10-pixel
  // top offset that CalculateKeys uses.
  switch (ScreenSizeAdaption()) {
    case tScreenSizeAdaption::ssaNormal:
      return RoundInt(white * 0.5) + fPianoFrames->TopHeight() + fPianoFrames->BottomHeight();
    case tScreenSizeAdaption::ssaSmall: return RoundInt(white * 0.38) + fPianoFrames->BottomHeight() + 10;
    default: return RoundInt(white * 0.3) + fPianoFrames->BottomHeight() + 10;
  }
}

double tInstPiano::GetMaximumHeight() const
{
  if (!fPianoFrames)
    return 0;
  if (IsSmallSize())
    return fPianoFrames->BottomHeight() + fPianoFrames->WhiteKeyHeight() + 10;
  return fPianoFrames->TopHeight() + fPianoFrames->BottomHeight() + fPianoFrames->WhiteKeyHeight();
}

double tInstPiano::GetMaximumWidth() const
{
  if (!fPianoFrames)
    return 0;
  // 52 white keys, the upper bound in GetTruncWidth.
  return fKeyWidthScaling * fPianoFrames->WhiteKeyWidth() * 52 + fPianoFrames->LeftWidth() + fPianoFrames->RightWidth();
}

double tInstPiano::GetPreferredHeight(double aRequestedHeight) const
{
  // Heights go down to a multiple of 6 and are then clamped. Example: 200 becomes 198 before the
  // clamp.
  int height = RoundInt(aRequestedHeight);
  height -= height % 6;
  double result = std::max(double(height), MinimumHeight());
  return std::min(result, MaximumHeight());
}

void tInstPiano::SetScreenSizeAdaption(tScreenSizeAdaption aValue)
{
  tInstLimited::SetScreenSizeAdaption(aValue);
  // Any reduced size narrows the keys to 60% of the image width.
  if (aValue != tScreenSizeAdaption::ssaNormal)
    fKeyWidthScaling = 0.6F;
}

void tInstPiano::SetBounds(double aLeft, double aTop, double aWidth, double aHeight)
{
  // Every width passes through GetTruncWidth, so the frames always hold whole white keys.
  tInstLimited::SetBounds(aLeft, aTop, GetTruncWidth(aWidth), aHeight);
}

void tInstPiano::SetWidth(double aWidth)
{
  SetBounds(x(), y(), aWidth, height());
}

// ---------------------------------------------------------------------------------------------
// Layout

int tInstPiano::GetRangeLowLimit() const
{
  const tVoiceListStaff* voices = GetVoices();
  if (!voices)
    return -1;
  // A low limit between 1 and 20 becomes 21, the lowest bottom key the octave-down button allows.
  // The high limit is capped at 108, the top the octave-up button allows.
  const int low = voices->ToneRangeLimits().Lo;
  return (low >= 1 && low <= 20) ? 21 : low;
}

int tInstPiano::GetRangeHighLimit() const
{
  const tVoiceListStaff* voices = GetVoices();
  if (!voices)
    return -1;
  return std::min(int(voices->ToneRangeLimits().Hi), 108);
}

void tInstPiano::CalculateKeys(int aKeyAreaWidth, int aHighLimit, int aLowLimit)
{
  if (!fPianoFrames)
    return;
  aKeyAreaWidth = std::max(aKeyAreaWidth, 0);
  const int frameTop = fPianoFrames->TopHeight();
  const int frameBottom = fPianoFrames->BottomHeight();
  const int whiteImageHeight = fPianoFrames->WhiteKeyHeight();
  // White keys fill the height left by the frames; small sizes use a 10-pixel top instead of the
  // top frame. They never grow beyond the image height.
  fScaledWhiteKeyHeight = IsSmallSize() ? height() - frameBottom - 10 : height() - frameTop - frameBottom;
  fScaledWhiteKeyHeight = std::min(fScaledWhiteKeyHeight, whiteImageHeight);

  const double ratio = whiteImageHeight == 0 ? 1.0 : double(fPianoFrames->BlackKeyHeight()) / whiteImageHeight;
  fScaledBlackKeyHeight = RoundInt(fScaledWhiteKeyHeight * ratio);
  // Keep at least 90 pixels of white key below the black keys.
  if ((1 - ratio) * fScaledWhiteKeyHeight < 90)
    fScaledBlackKeyHeight =
        fScaledWhiteKeyHeight > 185.4 ? fScaledWhiteKeyHeight - 90 : RoundInt(fScaledWhiteKeyHeight * 0.53);

  fScaledBlackKeyWidth = RoundInt(fKeyWidthScaling * fPianoFrames->BlackKeyWidth());
  fScaledWhiteKeyWidth = RoundInt(fKeyWidthScaling * fPianoFrames->WhiteKeyWidth());
  // A key width of zero gives one key instead of a division by zero.
  fWhiteKeyCount = fScaledWhiteKeyWidth == 0 ? 1 : aKeyAreaWidth / fScaledWhiteKeyWidth;
  fTopLeftKeyPoint =
      IsSmallSize() ? QPoint(fPianoFrames->LeftWidth(), 10) : QPoint(fPianoFrames->LeftWidth(), frameTop);

  // The default top key follows the number of white keys; counts outside 18..52 fall back to 72.
  if (fWhiteKeyCount < 18 || fWhiteKeyCount > 52)
    fDefaultTopKey = 72;
  else if (fWhiteKeyCount <= 31)
    fDefaultTopKey = 84;
  else if (fWhiteKeyCount <= 43)
    fDefaultTopKey = 96;
  else
    fDefaultTopKey = 108;
  fTopKey = fDefaultTopKey;
  const int below = std::max(fWhiteKeyCount - 1, 0);
  // The bottom key lies (count − 1) white keys below the top: whole octaves of 12 semitones, then
  // the remaining diatonic steps.
  fBottomKey = tDiatonic::MidiAddDiatonic(fTopKey - 12 * (below / 7), -(below % 7));

  // Fit the keyboard to the exercise's range.
  if (aHighLimit >= 0 && IsBlackKey(aHighLimit))
    ++aHighLimit;
  if (aLowLimit >= 0 && IsBlackKey(aLowLimit))
    --aLowLimit;
  // f and g are the white-key slack at the top and the bottom. A missing limit counts as 35, so it
  // never forces a shift. With no negative slack the keyboard stays put.
  const int f = aHighLimit < 0 ? 35 : tDiatonic::DiatonicDistance(aHighLimit, fTopKey);
  const int g = aLowLimit < 0 ? 35 : tDiatonic::DiatonicDistance(fBottomKey, aLowLimit);
  if (f >= 0 && g >= 0)
    return;
  const int octavesF = FloorDiv7(f);
  const int octavesG = FloorDiv7(g);
  int shift;
  // If whole octaves of slack suffice, the keyboard moves by octaves, down when the bottom is
  // short and up when the top is short. If only single steps suffice, it moves exactly as far as
  // needed. Otherwise the bottom side decides, by whole octaves. Example: f = -3, g = 10 gives
  // octaves -1 and 1, so a move of 7 steps up.
  if (octavesF + octavesG >= 0)
    shift = octavesG < 0 ? 7 * octavesG : -7 * octavesF;
  else if (f + g >= 0)
    shift = f < 0 ? -f : g;
  else
    shift = 7 * octavesG;
  fTopKey = tDiatonic::MidiAddDiatonic(fTopKey, shift);
  fBottomKey = tDiatonic::MidiAddDiatonic(fBottomKey, shift);
}

void tInstPiano::EnsureKeys()
{
  if (!fPianoFrames || !fPianoFrames->HasWhiteKey() || !fPianoFrames->HasBlackKey()) {
    kvWarnInternal(QStringLiteral("tInstPiano.EnsureKeys: not Initialized, PianoFrames is missing key images."));
    return;
  }
  const int whiteCount = std::max(fWhiteKeyCount, 0);
  // Existing key objects are reused; the list only grows or shrinks to the count.
  while (int(fWhiteKeys.size()) < whiteCount)
    fWhiteKeys.push_back(std::make_unique<tRectObject>());
  fWhiteKeys.resize(whiteCount);

  fBlackKeyCount = 0;
  int tone = fBottomKey;
  for (int i = 0; i < whiteCount; ++i) {
    fWhiteKeys[i]->SetMidiTone(tone);
    ++tone;
    // A black key is made only between two white keys, never after the last one.
    if (IsBlackKey(tone) && i < whiteCount - 1) {
      ++fBlackKeyCount;
      if (int(fBlackKeys.size()) < fBlackKeyCount)
        fBlackKeys.push_back(std::make_unique<tRectObject>());
      fBlackKeys[fBlackKeyCount - 1]->SetMidiTone(tone);
      ++tone;
    }
  }
  fBlackKeys.resize(fBlackKeyCount);

  if (int(fWhiteKeys.size()) != whiteCount) {
    kvWarnInternal(QStringLiteral("tInstPiano.EnsureKeys: Wrong number of white keys on the WhiteKeys list"));
    return;
  }
  if (int(fBlackKeys.size()) != fBlackKeyCount) {
    kvWarnInternal(QStringLiteral("tInstPiano.EnsureKeys: Wrong number of black keys on the BlackKeys list"));
    return;
  }

  // White keys are laid side by side from fTopLeftKeyPoint.
  tRect rect{0, 0, fScaledWhiteKeyWidth, fScaledWhiteKeyHeight};
  rect.Offset(fTopLeftKeyPoint.x(), fTopLeftKeyPoint.y());
  for (auto& key : fWhiteKeys) {
    key->SetRect(rect);
    rect.Offset(fScaledWhiteKeyWidth, 0);
  }
  if (fBlackKeys.empty() || fWhiteKeys.empty())
    return;
  rect = tRect{0, 0, fScaledBlackKeyWidth, fScaledBlackKeyHeight};
  rect.Offset(fTopLeftKeyPoint.x(), fTopLeftKeyPoint.y());
  // The first black key is centred on the border after the first white key. If the keyboard starts
  // just below a gap, it moves one more white width: a bottom key of 64 puts the first black key
  // at 66, one key further.
  rect.Offset(fScaledWhiteKeyWidth - fScaledBlackKeyWidth / 2, 0);
  rect.Offset((fBlackKeys.front()->MidiTone() - fWhiteKeys.front()->MidiTone() - 1) * fScaledWhiteKeyWidth, 0);
  for (auto& key : fBlackKeys) {
    key->SetRect(rect);
    rect.Offset(fScaledWhiteKeyWidth, 0);
    const int semitone = Mod12(key->MidiTone());
    // After pitch classes 3 and 10 an extra white width skips the gap where no black key lies.
    if (semitone == 3 || semitone == 10)
      rect.Offset(fScaledWhiteKeyWidth, 0);
  }
  for (auto& key : fBlackKeys) {
    const double factor = cBlackKeyOffset[Mod12(key->MidiTone())];
    if (factor != 0) {
      tRect moved = key->Rect();
      moved.Offset(RoundInt(factor * fScaledBlackKeyWidth), 0);
      key->SetRect(moved);
    }
  }
}

void tInstPiano::CalculateDisplays()
{
  if (!fPianoFrames)
    return;
  using enum tPianoImageType;
  // Both octave buttons are placed on the same line, so their images must share a height.
  kvAssert(fPianoFrames->GetDstRectByType(pitOctavePlusUp).height() ==
               fPianoFrames->GetDstRectByType(pitOctaveMinusUp).height(),
           QStringLiteral("tInstPiano.CalculateDisplays: Invalid button height"));
  // Octave buttons run left to right from the left frame, 5 pixels apart. The instrument selector
  // is built right to left from the right frame: plus button, a display of fixed width 120, then
  // the minus button.
  double x = fPianoFrames->LeftWidth() + 10;
  fOctaveMinusRect = fPianoFrames->GetDstRectByType(pitOctaveMinusUp).translated(x, 12);
  x += fOctaveMinusRect.width() + 5;
  fOctaveDisplayRect = fPianoFrames->GetDstRectByType(pitOctaveDisplay).translated(x, 12);
  fOctavePlusRect = fPianoFrames->GetDstRectByType(pitOctavePlusUp).translated(x + fOctaveDisplayRect.width() + 5, 12);

  const QRectF plus = fPianoFrames->GetDstRectByType(pitMidiInstPlusUp);
  const double r = width() - 15 - plus.width() - fPianoFrames->RightWidth();
  fMidiInstPlusRect = plus.translated(r, 11);
  QRectF display = fPianoFrames->GetDstRectByType(pitMidiInstDisplay);
  display.setWidth(120);
  fMidiInstDisplayRect = display.translated(r - 120, 11);
  const QRectF minus = fPianoFrames->GetDstRectByType(pitMidiInstMinusUp);
  fMidiInstMinusRect = minus.translated(r - 120 - minus.width(), 11);
}

void tInstPiano::LayOut()
{
  // fPianoFrames is dereferenced without a check, so callers check it first, as Resized does.
  const int keyArea = width() - fPianoFrames->LeftWidth() - fPianoFrames->RightWidth();
  CalculateKeys(keyArea, GetRangeHighLimit(), GetRangeLowLimit());
}

void tInstPiano::Resized()
{
  // The order matters: LayOut sets the key count and range, and EnsureKeys builds from them.
  // Without both key images none of it runs.
  if (fPianoFrames && fPianoFrames->HasWhiteKey() && fPianoFrames->HasBlackKey()) {
    LayOut();
    EnsureKeys();
    CalculateDisplays();
  }
  tInstLimited::Resized();
}

void tInstPiano::SetFrames(tImagesFrame* aValue)
{
  tInstLimited::SetFrames(aValue);
  // Frames of any other type leave fPianoFrames null, and all drawing and layout then stays off.
  fPianoFrames = dynamic_cast<tImagesPiano*>(Frames());
}

void tInstPiano::FramesChanged(int aKind)
{
  tInstLimited::FramesChanged(aKind);
  Resized();
}

void tInstPiano::FramesDestroyed()
{
  // Cleared before the base handles the loss, so nothing reaches the destroyed frames through this
  // pointer.
  fPianoFrames = nullptr;
  tInstLimited::FramesDestroyed();
}

// ---------------------------------------------------------------------------------------------
// Tones and keys

bool tInstPiano::RectByMidiTone(int aTone, tRect& aRect, bool aBetweenBlackKeys) const
{
  // Computes a key's rect from the tone alone, counting white keys back from the top key. Example:
  // top 84, 21 white keys, tone 83 gives (21 + 6 − 0 − 7 − 1) = slot 19, one left of the top key's
  // slot 20. With aBetweenBlackKeys, a white key is narrowed to the room between its black
  // neighbours, which are found by calling again without narrowing.
  if (aTone < fBottomKey || aTone > fTopKey)
    return false;
  const int s = Mod12(aTone);
  int x = (fWhiteKeyCount + cWhiteKeyIndex[s] - cWhiteKeyIndex[Mod12(fTopKey)] -
           7 * ((12 * (fTopKey / 12) - aTone + 11) / 12) - 1) *
          fScaledWhiteKeyWidth;
  tRect rect;
  if (IsBlackKey(aTone)) {
    rect = tRect{0, 0, fScaledBlackKeyWidth, fScaledBlackKeyHeight};
    x += RoundInt(-0.5 * fScaledBlackKeyWidth + cBlackKeyOffset[s] * fScaledBlackKeyWidth);
  } else {
    int left = 0;
    int right = fScaledWhiteKeyWidth;
    if (aBetweenBlackKeys) {
      tRect neighbour;
      if (aTone > fBottomKey && (s == 2 || s == 4 || s == 7 || s == 9 || s == 11)) {
        if (!RectByMidiTone(aTone - 1, neighbour, false))
          kvWarnInternal(QStringLiteral("tInstPiano.RectByMidiTone A"));
        else {
          left = neighbour.Right - fTopLeftKeyPoint.x() - x;
          if (left <= 0)
            kvWarnInternal(QStringLiteral("tInstPiano.RectByMidiTone B"));
        }
      }
      if (aTone < fTopKey && (s == 0 || s == 2 || s == 5 || s == 7 || s == 9)) {
        if (!RectByMidiTone(aTone + 1, neighbour, false))
          kvWarnInternal(QStringLiteral("tInstPiano.RectByMidiTone C"));
        else {
          right = neighbour.Left - fTopLeftKeyPoint.x() - x;
          if (right <= 0)
            kvWarnInternal(QStringLiteral("tInstPiano.RectByMidiTone D"));
        }
      }
    }
    rect = tRect{left, 0, right, fScaledWhiteKeyHeight};
  }
  rect.Offset(fTopLeftKeyPoint.x() + x, fTopLeftKeyPoint.y());
  aRect = rect;
  return true;
}

int tInstPiano::ToneAtPoint(double aX, double aY) const
{
  // Points left of the key area or outside the white key height hit nothing.
  if (!(aX > fTopLeftKeyPoint.x() && fTopLeftKeyPoint.y() < aY && aY < fTopLeftKeyPoint.y() + fScaledWhiteKeyHeight))
    return -1;
  const int px = RoundInt(aX);
  const int py = RoundInt(aY);
  // Black keys are tested first, because they lie over the white keys.
  for (const auto& key : fBlackKeys)
    if (KeyContains(key->Rect(), px, py))
      return key->MidiTone();
  for (const auto& key : fWhiteKeys)
    if (KeyContains(key->Rect(), px, py))
      return key->MidiTone();
  return -1;
}

tRectObject* tInstPiano::KeyByMidiTone(int aTone) const
{
  // Finds the key by its offset from the first key of the same colour: 5 black or 7 white keys per
  // octave. The cases cover every possible first key. Example: first white 60 and tone 65 give d =
  // 5 and index 3.
  const bool black = IsBlackKey(aTone);
  const auto& keys = black ? fBlackKeys : fWhiteKeys;
  if (keys.empty() || aTone < keys.front()->MidiTone())
    return nullptr;
  const int d = aTone - keys.front()->MidiTone();
  int index = 0;
  if (black) {
    switch (d % 12) {
      case 2:
      case 3: index = 1; break;
      case 4:
      case 5: index = 2; break;
      case 7:
      case 8: index = 3; break;
      case 9:
      case 10: index = 4; break;
      default: index = 0;
    }
    index += 5 * (d / 12);
  } else {
    switch (d % 12) {
      case 0: index = 0; break;
      case 1:
      case 2: index = 1; break;
      case 3:
      case 4: index = 2; break;
      case 5: index = 3; break;
      // A distance of 6 reaches a white key only from B (to F, index 4) or from F (to B, index 3).
      case 6: index = Mod12(keys.front()->MidiTone()) == 11 ? 4 : 3; break;
      case 7: index = 4; break;
      case 8:
      case 9: index = 5; break;
      default: index = 6;
    }
    index += 7 * (d / 12);
  }
  return index < int(keys.size()) ? keys[index].get() : nullptr;
}

bool tInstPiano::SelectorAtPoint(QPointF aPoint, tPianoImageType& aPart) const
{
  using enum tPianoImageType;
  const std::array<std::pair<const QRectF*, tPianoImageType>, 6> parts = {{
      {&fOctaveMinusRect, pitOctaveMinusUp},
      {&fOctaveDisplayRect, pitOctaveDisplay},
      {&fOctavePlusRect, pitOctavePlusUp},
      {&fMidiInstMinusRect, pitMidiInstMinusUp},
      {&fMidiInstPlusRect, pitMidiInstPlusUp},
      {&fMidiInstDisplayRect, pitMidiInstDisplay},
  }};
  // The first rect containing the point wins; with no hit, aPart is set to pitNone.
  for (const auto& [rect, part] : parts)
    if (RectFContains(*rect, aPoint)) {
      aPart = part;
      return true;
    }
  aPart = pitNone;
  return false;
}

void tInstPiano::InvalidateTone(int aTone)
{
  // -1 means no tone. While the hover tone is a rest, no key is repainted, whatever aTone is.
  if (aTone == -1)
    return;
  if (HoverTone() && HoverTone()->IsRest())
    return;
  tRect rect;
  if (!RectByMidiTone(aTone, rect, false))
    return;
  QRect area(rect.Left, rect.Top, rect.Width(), rect.Height());
  // The name that PaintKeys draws above a hovered key reaches beyond the key rect, so the
  // repainted area grows to cover it.
  if (fOptions.Contains(tPianoOption::poShowToneName))
    area.adjust(-4, -17, 4, 0);
  update(area);
}

void tInstPiano::InvalidatePrevTone()
{
  InvalidateTone(PrevTone());
}

void tInstPiano::ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData)
{
  tInstLimited::ProcessManagerEvent(aSender, aEvent, aData);
  using enum tInstEvent;
  // Hover and mouse events repaint only the affected key. Selection changes repaint everything,
  // and a new tone range lays the keyboard out again.
  switch (aEvent) {
    case ieToneEnter:
    case ieToneLeave:
      if (HoverTone())
        InvalidateTone(HoverTone()->Tone());
      break;
    case ieMouseDown:
    case ieMouseUp:
      if (tNote* note = DataNote(aData))
        InvalidateTone(note->Tone());
      break;
    case ieSelectedVoiceChanged:
    case ieStaffCursorUpdate:
    case ieSelectedAdd:
    case ieSelectedDel: InvalidateAll(); break;
    case ieToneRangeChanged:
      Resized();
      InvalidateAll();
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Instruments

QString tInstPiano::InstrumentDisplayText(const QString& aEntry)
{
  // Keeps the text two characters after the first dash and removes the maker's name. Example: "12
  // - Grand Piano" gives "Grand Piano". Text without a dash is kept whole.
  QString text = aEntry;
  const int dash = text.indexOf(QLatin1Char('-'));
  if (dash >= 0)
    text = text.mid(dash + 2);
  text.remove(cMakerName, Qt::CaseSensitive);
  return text;
}

void tInstPiano::SelectInstrument(int aIndex)
{
  // Out-of-range indices and a missing profile are ignored.
  if (aIndex < 0 || aIndex >= int(fInstrumentNames.size()) || !fProfile)
    return;
  // An entry without a program (a percussion kit) cannot be chosen.
  const int program = ProgramOf(fInstrumentNames[aIndex]);
  if (program < 0)
    return;
  // The program is stored in the profile and also sent at once.
  fProfile->SetInstrument(int16_t(program));
  fProfile->SendMidiProgramChange();
}

void tInstPiano::SyncInstrumentIndex()
{
  if (!fProfile)
    return;
  // The first entry whose program matches the profile wins. If none matches, both fields keep
  // their values.
  for (int i = 0; i < int(fInstrumentNames.size()); ++i) {
    const int program = ProgramOf(fInstrumentNames[i]);
    if (program >= 0 && program == fProfile->Instrument()) {
      fMidiInstrumentId = program;
      fPopUpMenuIndex = i;
      return;
    }
  }
}

void tInstPiano::FillInstrumentPopup()
{
  // Rebuilt on each opening. The exclusive group allows only one checked entry, and each click
  // goes through Guarded.
  fPopupInstrumentNames->clear();
  auto* group = new QActionGroup(fPopupInstrumentNames);
  group->setExclusive(true);
  for (const auto& entry : fInstrumentNames) {
    QAction* action = fPopupInstrumentNames->addAction(entry.Text);
    action->setData(ProgramOf(entry));
    action->setCheckable(true);
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, this,
                     [this, action] { Guarded("PopupItemClick", [&] { PopupItemClick(action); }); });
  }
}

void tInstPiano::PopupItemClick(QAction* aSender)
{
  if (!aSender)
    return;
  const int tag = aSender->data().toInt();
  // Choosing the current program again does nothing.
  if (tag == fMidiInstrumentId)
    return;
  fMidiInstrumentId = tag;
  // The menu's order matches fInstrumentNames, so the action's position is the list index.
  fPopUpMenuIndex = int(fPopupInstrumentNames->actions().indexOf(aSender));
  SelectInstrument(fPopUpMenuIndex);
  InvalidateAll();
}

tHelpTopicDataArray tInstPiano::GetHelpTopics()
{
  tHelpTopicDataArray topics;
  // Small sizes paint no selectors, so they offer no topics.
  if (IsSmallSize())
    return topics;
  tHelpTopicData octave;
  const QPoint octaveCentre = fOctaveDisplayRect.center().toPoint();
  octave.SetData(6712, octaveCentre.x(), octaveCentre.y(), tReferencePoint::rpsTopLeft, 0);
  topics.push_back(octave);
  tHelpTopicData instrument;
  const QPointF instCentre = fMidiInstDisplayRect.center();
  // The x is taken from the right edge with a top-right reference, so the topic follows the
  // selector as the width changes.
  instrument.SetData(6714, RoundInt(instCentre.x() - width()), RoundInt(instCentre.y()), tReferencePoint::rpsTopRight,
                     0);
  topics.push_back(instrument);
  return topics;
}

// ---------------------------------------------------------------------------------------------
// Mouse

void tInstPiano::DoMouseDown(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint)
{
  // At a press, the hover tone is picked again from the point under the mouse.
  if (GetDragState() == tDragState::dsOff && InstrumentsHoverTone()) {
    SetHoverMidiTone(-1);
    const int tone = ToneAtPoint(aPoint.x(), aPoint.y());
    if (tone != -1)
      SetHoverMidiTone(tone);
  }
  LimitedMouseDown(aButton, aShift, aPoint);
  tPianoImageType part = tPianoImageType::pitNone;
  // Selectors react only when no hover tone is in use and the press hits one.
  if (InstrumentsHoverTone() || !SelectorAtPoint(aPoint, part))
    return;
  fButtonDown = part;
  using enum tPianoImageType;
  switch (part) {
    case pitOctavePlusUp:
    case pitOctaveMinusUp:
    case pitOctaveDisplay:
      // Octave moves keep the keyboard within 21..108. A click on the display runs LayOut, which
      // restores the default and refits the range.
      if (part == pitOctavePlusUp && fTopKey + 12 <= 108) {
        fTopKey += 12;
        fBottomKey += 12;
      } else if (part == pitOctaveMinusUp && fBottomKey - 12 >= 21) {
        fTopKey -= 12;
        fBottomKey -= 12;
      } else if (part == pitOctaveDisplay)
        LayOut();
      // EnsureKeys gives the key objects their new tones after any octave move.
      EnsureKeys();
      InvalidateAll();
      break;
    case pitMidiInstPlusUp:
      if (fPopUpMenuIndex < int(fInstrumentNames.size()) - 1)
        ++fPopUpMenuIndex;
      // At either end of the list the index stays, and the same program is sent again.
      SelectInstrument(fPopUpMenuIndex);
      InvalidateAll();
      break;
    case pitMidiInstMinusUp:
      if (fPopUpMenuIndex > 0)
        --fPopUpMenuIndex;
      SelectInstrument(fPopUpMenuIndex);
      InvalidateAll();
      break;
    case pitMidiInstDisplay: {
      FillInstrumentPopup();
      const QList<QAction*> actions = fPopupInstrumentNames->actions();
      if (fPopUpMenuIndex >= 0 && fPopUpMenuIndex < actions.size())
        actions[fPopUpMenuIndex]->setChecked(true);
      fPopupInstrumentNames->popup(mapToGlobal(QPoint(15, -4)));
      break;
    }
    default: break;
  }
  if (InstrumentManager())
    PostInstEvent(tInstEvent::ieMouseUp, tInstData{});
}

void tInstPiano::DoMouseMove(QPointF aPoint)
{
  if (!MouseEntered())
    return;
  // While nothing is dragged, the hover tone is reset before the new one is looked up.
  if (GetDragState() == tDragState::dsOff && InstrumentsHoverTone())
    SetHoverMidiTone(-1);
  const int tone = ToneAtPoint(aPoint.x(), aPoint.y());
  // The hover is set only when the tone changes, sparing repaints on moves within one key.
  if (tone != GetHoverMidiTone())
    SetHoverMidiTone(tone);
}

void tInstPiano::mouseMoveEvent(QMouseEvent* aEvent)
{
  Guarded("MouseMove", [&] { DoMouseMove(aEvent->position()); });
  tInstLimited::mouseMoveEvent(aEvent);
}

void tInstPiano::DoMouseUp(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint)
{
  LimitedMouseUp(aButton, aShift, aPoint);
  // Releasing the button restores the unpressed button image.
  if (fButtonDown != tPianoImageType::pitNone) {
    fButtonDown = tPianoImageType::pitNone;
    InvalidateAll();
  }
}

// ---------------------------------------------------------------------------------------------
// Painting

void tInstPiano::PaintClient(QPainter& aCanvas, const QRectF& aClientRect)
{
  // step records how far painting got, so the error message shows where it failed.
  int step = 0;
  try {
    step = 1;
    tVoiceListStaff* voices = GetVoices();
    auto* editScore = dynamic_cast<tVoiceListEdit*>(voices);
    aCanvas.fillRect(aClientRect, ToQColor(0xFF000000));
    if (!fPianoFrames || !fPianoFrames->HasWhiteKey() || !fPianoFrames->HasBlackKey())
      return;

    step = 2;
    aCanvas.setFont(KitFont(14, false, aCanvas.device()));
    // One entry per MIDI tone. Dragged tones and selected tonics show as pressed keys.
    std::vector<bool> pressed(128, false);
    const tNote* dragTone = HoverTone();
    const tDragState dragState = GetDragState();
    const bool dragging = dragState == tDragState::dsDragOn || dragState == tDragState::dsDragPlay;
    if (dragTone && dragging && dragTone->Tone() >= 0 && dragTone->Tone() < 128)
      pressed[dragTone->Tone()] = true;
    if (voices)
      for (const tNote* tonic : voices->Key().TonicTones())
        if (tonic->Options().Contains(tNoteOption::opSelected) && tonic->Tone() >= 0 && tonic->Tone() < 128)
          pressed[tonic->Tone()] = true;

    step = 3;
    // White keys, then the hover on a white key, then the black keys over both, then the hover on
    // a black key. This keeps a white hover from covering black keys.
    PaintKeys(aCanvas, true, pressed);
    step = 4;
    if (dragTone && !IsBlackKey(dragTone->Tone()) && !dragging)
      PaintHover(aCanvas, dragTone->Tone());
    step = 5;
    PaintKeys(aCanvas, false, pressed);
    step = 6;
    if (dragTone && IsBlackKey(dragTone->Tone()) && !dragging)
      PaintHover(aCanvas, dragTone->Tone());
    step = 7;
    if (editScore && editScore->EditVoiceOptions().Contains(tEditVoiceOption::soShowScaleDegrees))
      PaintScaleDegrees(aCanvas);
    step = 8;
    if (editScore && editScore->EditVoice())
      PaintFirstTone(aCanvas, editScore->EditVoice());
    PaintTones(aCanvas, GetLimitedVoice());
    if (!IsSmallSize()) {
      step = 10;
      PaintInstrumentSelector(aCanvas);
      step = 11;
      PaintOctaveSelector(aCanvas);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstPiano.PaintClient: Step:%1 failed").arg(step),
                    e);
  }
}

void tInstPiano::PaintKeys(QPainter& aCanvas, bool aWhite, const std::vector<bool>& aPressed)
{
  const auto& keys = aWhite ? fWhiteKeys : fBlackKeys;
  // Label offsets are in units of 1/40 of the white key height.
  const int unit = fScaledWhiteKeyHeight / 40;
  const tNote* dragTone = HoverTone();
  for (const auto& key : keys) {
    const int tone = key->MidiTone();
    const bool pressed = tone >= 0 && tone < 128 && aPressed[tone];
    QRectF rect = ToRectF(key->Rect());
    if (aWhite) {
      if (pressed)
        fPianoFrames->DrawWhiteKeyDown(&aCanvas, rect);
      else
        fPianoFrames->DrawWhiteKey(&aCanvas, rect);
      // Only C keys carry their name. A pressed key moves its name one unit down.
      if (Mod12(tone) == 0) {
        int offset = pressed ? unit : 2 * unit;
        if (offset < SafeBottomMargin())
          offset += 7;
        // The key hole sits at the bottom of middle C, and the name moves up past it.
        if (tone == 60 && fOptions.Contains(tPianoOption::poShowKeyHole) && fPianoFrames->HasKeyHole()) {
          QRectF hole = fPianoFrames->RectKeyHole();
          if (IsSmallSize()) {
            hole.setSize(QSizeF(int(hole.width() * 2 / 3), int(hole.height() * 2 / 3)));
            offset += 3 * unit;
          }
          hole.moveLeft(rect.left() + (rect.width() - hole.width()) / 2);
          hole.moveBottom(rect.bottom());
          offset += 2 * unit;
          fPianoFrames->DrawKeyHole(&aCanvas, hole.translated(1, -offset));
          // The name stands above the key hole.
          offset += RoundInt(hole.height());
        }
        aCanvas.save();
        aCanvas.setFont(KitFont(14, true, aCanvas.device()));
        // A mid grey that still reads on the white keys (4.5 : 1 or better).
        aCanvas.setPen(ToQColor(0xFF666666));
        DrawTextIn(aCanvas, rect.adjusted(0, 0, 0, -offset), gTonesNaming().GetStdToneNameWoctave(tone, true),
                   Qt::AlignHCenter | Qt::AlignBottom, false);
        aCanvas.restore();
      }
    } else if (pressed)
      fPianoFrames->DrawBlackKeyDown(&aCanvas, rect);
    else
      fPianoFrames->DrawBlackKey(&aCanvas, rect);

    // The hover name is drawn above the key, widened by 20 pixels on each side.
    if (fOptions.Contains(tPianoOption::poShowToneName) && dragTone && !IsSmallSize() && InstrumentsHoverTone() &&
        dragTone->Tone() == tone) {
      const tDragState state = GetDragState();
      if (state == tDragState::dsHover || state == tDragState::dsDragOn || state == tDragState::dsDragPlay) {
        aCanvas.save();
        aCanvas.setFont(KitFont(14, true, aCanvas.device()));
        const double textHeight = QFontMetricsF(aCanvas.font(), aCanvas.device()).height();
        aCanvas.setPen(ToQColor(0xFFCCCCCC));
        auto* drag = const_cast<tNote*>(dragTone);
        DrawTextIn(aCanvas, rect.translated(0, -textHeight).adjusted(-20, 0, 20, 0),
                   GetToneNameForDisplay(tone, &drag->AbsoluteAccidental()), Qt::AlignHCenter | Qt::AlignTop, false);
        aCanvas.restore();
      }
    }
  }
}

void tInstPiano::PaintHover(QPainter& aCanvas, int aTone)
{
  if (!ToneImages())
    return;
  // While the mouse is inside, the given tone is used; otherwise the stored hover tone. Only the
  // dsHover state draws.
  tRectObject* key = KeyByMidiTone(MouseEntered() ? aTone : GetHoverMidiTone());
  if (!key || GetDragState() != tDragState::dsHover)
    return;
  QRectF rect = ToRectF(key->Rect());
  // Black keys get a narrower hover that is cut at 87% of the height; white keys are inset by 2
  // pixels.
  if (IsBlackKey(aTone)) {
    rect.adjust(7, 0, -7, 0);
    rect.setHeight(RoundInt(rect.height() * 0.87));
  } else {
    rect.adjust(2, 0, -2, 0);
    rect.setHeight(RoundInt(rect.height() * 0.98));
  }
  ToneImages()->DrawHover(&aCanvas, rect);
}

void tInstPiano::PaintTones(QPainter& aCanvas, tVoiceBase* aVoice)
{
  if (!InstrumentManager() || !aVoice)
    return;
  std::vector<tNote*> notes;
  auto* editVoice = dynamic_cast<tVoiceEdit*>(aVoice);
  // When the edit voice shows its input cursor, only the note at the cursor is drawn; otherwise
  // all notes are. Notes being dragged are skipped in both cases.
  if (editVoice && editVoice->GetInputCursorVisible()) {
    const tInputCursor cursor = editVoice->InputCursor();
    if (cursor.IsValid() && !cursor.IsBefore() && cursor.Index < aVoice->Count()) {
      tNote* note = aVoice->Items(cursor.Index);
      if (!note->Options().Contains(tNoteOption::opDragNote))
        notes.push_back(note);
    }
  } else {
    for (int i = 0; i < aVoice->Count(); ++i) {
      tNote* note = aVoice->Items(i);
      // An insane note stops painting all icons, not just that one.
      if (!tNote::IsSaneNote(note)) {
        kvWarnInternal(QStringLiteral("tInstPiano.PaintTones: Note Index:%1 is insane").arg(i));
        return;
      }
      if (!note->Options().Contains(tNoteOption::opDragNote))
        notes.push_back(note);
    }
  }
  // The stable sort keeps equal tones in voice order, so the stacking is repeatable.
  std::stable_sort(notes.begin(), notes.end(), [](const tNote* a, const tNote* b) { return a->Tone() < b->Tone(); });

  int prev = -1;
  QRectF rect;
  for (tNote* note : notes) {
    const int tone = note->Tone();
    // A tone off the keyboard resets the stack, so the next in-range note starts fresh.
    if (tone < fBottomKey || tone > fTopKey) {
      prev = -1;
      continue;
    }
    // Notes on the same tone stack upward by 42% of the icon height. Example: 20-pixel icons move
    // 8 pixels each.
    if (tone == prev)
      rect.translate(0, -RoundInt(rect.height() * 0.42));
    else {
      tRect keyRect;
      if (!RectByMidiTone(tone, keyRect, false))
        continue;
      if (IsBlackKey(tone))
        keyRect.Bottom = keyRect.Top + RoundInt(keyRect.Height() * 0.87);
      // Icons are 20 pixels high and sit 6% of the key height above its bottom. Black keys are
      // first cut to 87%, matching PaintHover, and white keys keep clear of the safe bottom
      // margin.
      int d = RoundInt(keyRect.Height() * 0.06);
      if (!IsBlackKey(tone) && d < SafeBottomMargin())
        d = SafeBottomMargin() - 2;
      const int bottom = keyRect.Bottom - d;
      rect = QRectF(keyRect.Left, bottom - 20, keyRect.Width(), 20);
      prev = tone;
    }
    // A rest still takes a stack position but draws nothing.
    if (note->IsRest() || !ToneImages())
      continue;
    ToneImages()->DrawToneIcon(&aCanvas, rect, note->QuestionRelation());
    ToneImages()->DrawToneName(&aCanvas, rect, GetToneNameForDisplay(tone, &note->AbsoluteAccidental()),
                               note->Permanent() ? 0xFFFF0000 : 0xFF000000);
  }
}

void tInstPiano::PaintFirstTone(QPainter& aCanvas, const tVoiceEdit* aEditVoice)
{
  if (!aEditVoice->VisibleFirstTone())
    return;
  tRect keyRect;
  // The between-black-keys rect centres the marker in the key's visible white part.
  if (!RectByMidiTone(aEditVoice->FirstTone()->Tone(), keyRect, true))
    return;
  const int size = RoundInt(fKeyWidthScaling * 26);
  const int inset = (keyRect.Width() - size) / 2;
  const QRectF rect(keyRect.Left + inset, keyRect.Top + 6, keyRect.Width() - 2 * inset, size);
  tImagesTone::DrawFirstTone(&aCanvas, rect);
}

void tInstPiano::PaintScaleDegrees(QPainter& aCanvas)
{
  const tKey* key = GetKey();
  if (!key)
    return;
  // Degrees outside the keyboard are skipped.
  const auto& steps = key->GetScaleMode() == tScaleMode::roMinor ? cMinorSteps : cMajorSteps;
  aCanvas.save();
  aCanvas.setOpacity(1);
  for (int step : steps) {
    const int tone = key->ScaleRootMidiTone() + step;
    tRect keyRect;
    if (!RectByMidiTone(tone, keyRect, false))
      continue;
    QRectF rect = ToRectF(keyRect);
    const bool black = IsBlackKey(tone);
    // Labels on white keys move down by the black key height, so they sit below the black keys.
    if (!black && !fBlackKeys.empty())
      rect.translate(0, fBlackKeys.front()->Height());
    const QString label = QString::fromLatin1(cDegreeLabels[step]);
    aCanvas.setPen(ToQColor(black ? 0xFF808080 : 0xFFC0C0C0));
    // A shadow copy at (1, 1) is drawn first, then the label over it.
    DrawTextIn(aCanvas, rect.translated(1, 1), label, Qt::AlignHCenter | Qt::AlignTop, false);
    aCanvas.setPen(ToQColor(black ? 0xFFFFFFFF : 0xFF000000));
    DrawTextIn(aCanvas, rect, label, Qt::AlignHCenter | Qt::AlignTop, false);
  }
  aCanvas.restore();
}

void tInstPiano::PaintInstrumentSelector(QPainter& aCanvas)
{
  // Synced on every paint, so a profile change elsewhere shows in the display.
  SyncInstrumentIndex();
  if (!fPianoFrames)
    return;
  using enum tPianoImageType;
  aCanvas.save();
  aCanvas.setOpacity(1);
  fPianoFrames->PaintByType(fButtonDown == pitMidiInstMinusUp ? pitMidiInstMinusDown : pitMidiInstMinusUp, &aCanvas,
                            fMidiInstMinusRect);
  fPianoFrames->PaintByType(pitMidiInstDisplay, &aCanvas, fMidiInstDisplayRect);
  fPianoFrames->PaintByType(fButtonDown == pitMidiInstPlusUp ? pitMidiInstPlusDown : pitMidiInstPlusUp, &aCanvas,
                            fMidiInstPlusRect);
  // The name is shown only for an index inside the list; it wraps within the display.
  if (fPopUpMenuIndex >= 0 && fPopUpMenuIndex < int(fInstrumentNames.size())) {
    aCanvas.setFont(KitFont(12, false, aCanvas.device()));
    aCanvas.setPen(ToQColor(0xFFCCCCCC));
    DrawTextIn(aCanvas, fMidiInstDisplayRect, InstrumentDisplayText(fInstrumentNames[fPopUpMenuIndex].Text),
               Qt::AlignCenter, true);
  }
  aCanvas.restore();
}

void tInstPiano::PaintOctaveSelector(QPainter& aCanvas)
{
  if (!fPianoFrames)
    return;
  using enum tPianoImageType;
  aCanvas.save();
  aCanvas.setOpacity(1);
  // Each button shows its pressed image while fButtonDown names it.
  fPianoFrames->PaintByType(fButtonDown == pitOctaveMinusUp ? pitOctaveMinusDown : pitOctaveMinusUp, &aCanvas,
                            fOctaveMinusRect);
  fPianoFrames->PaintByType(pitOctaveDisplay, &aCanvas, fOctaveDisplayRect);
  fPianoFrames->PaintByType(fButtonDown == pitOctavePlusUp ? pitOctavePlusDown : pitOctavePlusUp, &aCanvas,
                            fOctavePlusRect);
  aCanvas.setFont(KitFont(15, true, aCanvas.device()));
  aCanvas.setPen(ToQColor(0xFFFFFFFF));
  DrawTextIn(aCanvas, fOctaveDisplayRect, OctaveDisplayText(), Qt::AlignCenter, false);
  aCanvas.restore();
}
