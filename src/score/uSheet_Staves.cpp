// Staves and the stave system; the geometry helpers of the sheet.

#include "score/uSheet.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

#include <algorithm>
#include <cmath>

namespace {

// Scale shared through ScreenScale and SetScreenScale; it starts at 0 until SetScreenScale is
// called, and both accessors assert they run on the main thread.
double gScreenScale = 0;

// Diatonic step (C 0 .. B 6) of each pitch class.
constexpr std::array<int, 12> cStepOfPitchClass{0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};

// Inner margin between the two staves of a grand staff, in scaled units. Read by ScaledToPixels,
// 180 is 1.8 line heights, so 36 pixels at a line height of 20.
constexpr int32_t cGrandStaffInnerMarginScaled = 180;

int32_t RoundToInt(double aValue)
{
  // std::nearbyint follows the current rounding mode; under the default mode halves go to the even
  // neighbour, so 2.5 gives 2 and 3.5 gives 4.
  return int32_t(std::nearbyint(aValue));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Geometry helpers

bool RectContains(const tRect& aRect, int32_t aX, int32_t aY)
{
  // Half-open test: the left and top edges count as inside, the right and bottom edges do not.
  return aX >= aRect.Left && aX < aRect.Right && aY >= aRect.Top && aY < aRect.Bottom;
}

tRect RectInflated(const tRect& aRect, int32_t aDeltaX, int32_t aDeltaY)
{
  return {aRect.Left - aDeltaX, aRect.Top - aDeltaY, aRect.Right + aDeltaX, aRect.Bottom + aDeltaY};
}

tRectF RectToRectF(const tRect& aRect)
{
  return {double(aRect.Left), double(aRect.Top), double(aRect.Right), double(aRect.Bottom)};
}

int32_t ScaledToPixels(int32_t aScaled, int32_t aLineHeight)
{
  // Scaled units are hundredths of the line height, rounded to nearest: 180 scaled at line height
  // 20 gives (3600 + 50) / 100 = 36 pixels.
  return (aScaled * aLineHeight + 50) / 100;
}

int32_t PixelsToScaled(int32_t aPixels, int32_t aLineHeight)
{
  // A zero or negative line height would divide by zero or flip the sign, so it is reported and 0
  // is returned.
  if (aLineHeight <= 0) {
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("PixelsToScaled: LineHeight:%d", {aLineHeight}));
    return 0;
  }
  // Subtracting 50 before the truncating division biases the result down: 10 pixels at line height
  // 20 gives (1000 - 50) / 20 = 47.
  return (aPixels * 100 - 50) / aLineHeight;
}

double ScreenScale()
{
  kvAssertMainThread("ScreenScale");
  return gScreenScale;
}

void SetScreenScale(double aValue)
{
  kvAssertMainThread("SetScreenScale");
  gScreenScale = aValue;
}

QString ClefTypeName(tClefType aClefType)
{
  // Names are indexed by clef, so this list must follow the order of tClefType; a value outside
  // the enum is printed as its number instead.
  static const tEnumArray<tClefType, const char*> cNames{
      "ctG", "ctF", "ctC", "ctPercussionLine", "ctPercussionStaff", "ctNoClef", "ctG_8vb"};
  if (!EnumInRange<tClefType>(Ord(aClefType)))
    return QString::number(Ord(aClefType));
  return QString::fromLatin1(cNames[aClefType]);
}

// ---------------------------------------------------------------------------------------------
// tStave

tStave::tStave(tClefType aClefType) : fClefType(aClefType)
{
  // Pixel margins are derived from the scaled margins, so the scaled values are the ones that
  // survive later line-height changes.
  fTopMarginPixel = GetScaled(fTopMarginScaled);
  fBottomMarginPixel = GetScaled(fBottomMarginScaled);
}

tStave::~tStave() = default;

void tStave::Assign(const tStave* aStave)
{
  // A null or self source leaves the stave untouched; copying from itself would otherwise reset
  // and reassign its own labels.
  if (aStave == nullptr || aStave == this)
    return;
  fClefType = aStave->fClefType;
  RowRects = aStave->RowRects;
  fGroupType = aStave->fGroupType;
  HighestNotationMidiTone = aStave->HighestNotationMidiTone;
  LowestNotationMidiTone = aStave->LowestNotationMidiTone;
  FirstNotationMidiTone = aStave->FirstNotationMidiTone;
  FirstNotationMidiToneHasAccidental = aStave->FirstNotationMidiToneHasAccidental;
  // Labels are matched slot by slot: an empty source slot clears the target, and a filled one
  // reuses the existing target label or creates a blank one before copying into it.
  for (size_t i = 0; i < fStaveLabel.size(); ++i) {
    const tLabelStave* source = aStave->fStaveLabel[i].get();
    if (source == nullptr) {
      fStaveLabel[i].reset();
      continue;
    }
    if (!fStaveLabel[i])
      fStaveLabel[i] = std::make_unique<tLabelStave>(QString());
    fStaveLabel[i]->Assign(source);
  }
  fLineHeight = aStave->fLineHeight;
  fTopMarginPixel = aStave->fTopMarginPixel;
  fBottomMarginPixel = aStave->fBottomMarginPixel;
  fTopMarginScaled = aStave->fTopMarginScaled;
  fBottomMarginScaled = aStave->fBottomMarginScaled;
  fDynamicsLines = aStave->fDynamicsLines;
}

void tStave::AutoSetClef(tClefType aVocalRangeClef)
{
  // Priority order: rhythm voices always force the percussion line, then an explicit vocal-range
  // clef wins, and only then is the clef guessed from the tone range.
  if (HasRhythmVoices) {
    fClefType = tClefType::ctPercussionLine;
    return;
  }
  if (aVocalRangeClef != tClefType::ctNoClef) {
    fClefType = aVocalRangeClef;
    return;
  }
  const int high = HighestNotationMidiTone;
  const int low = LowestNotationMidiTone;
  // F is chosen when both tones are known (above 0) and their midpoint lies below 60. High 64 and
  // low 48 give 4 < 12, so F; high 72 and low 55 give 12 < 5 false, so G. An unknown tone of 0
  // always gives G.
  fClefType = (high > 0 && low > 0 && high - 60 < 60 - low) ? tClefType::ctF : tClefType::ctG;
}

namespace {

// Half spaces from E5 (the top line of a treble stave) down to a notation tone, counted as on a
// stave with the clef's octave (a treble clef an octave down counts its tones an octave up).
int HalfSpacesBelowE5(int aNotationMidiTone, tClefType aClef)
{
  // Floor division keeps the table index valid for any tone.
  const int octave = aNotationMidiTone >= 0 ? aNotationMidiTone / 12 : -((11 - aNotationMidiTone) / 12);
  // The table maps pitch classes to the seven diatonic steps, so sharps share the step of the note
  // below; 61 and 60 both give step 0.
  const int step = cStepOfPitchClass[size_t(aNotationMidiTone - 12 * octave)];
  // The octave-down treble clef adds one to the octave, moving its tones seven half spaces up the
  // stave.
  const int k = aClef == tClefType::ctG_8vb ? 1 : 0;
  // Positive results lie below the reference. Tone 60 gives 4 - 0 - 0 = 4, tone 64 gives 2, tone
  // 67 gives 0 and tone 72 gives 4 - 0 - 7 = -3.
  return 4 - step - 7 * (octave - 5 + k);
}

// Whole spaces from that reference down to the clef's top stave line.
int TopLineShift(tClefType aClef)
{
  switch (aClef) {
    case tClefType::ctG:
    case tClefType::ctPercussionStaff:
    // The shift is in whole spaces, so it moves notes by whole line heights and never changes
    // which tones fall on a line.
    case tClefType::ctG_8vb: return 3;
    case tClefType::ctF: return -3;
    default: return 0;
  }
}

}  // namespace

int32_t tStave::CalculateNoteY(int aNotationMidiTone) const
{
  // Y offset from the stave's top line in pixels. Tone 60 on a G clef at line height 10 gives 10 *
  // 4 / 2 + 3 * 10 = 50; with an odd line height the half-space part truncates, so 11 * 3 / 2
  // gives 16.
  return (fLineHeight * HalfSpacesBelowE5(aNotationMidiTone, fClefType)) / 2 + TopLineShift(fClefType) * fLineHeight;
}

int tStave::StepsAboveMiddleLine(int aNotationMidiTone) const
{
  // The middle line lies four half spaces below the top line.
  return 4 - HalfSpacesBelowE5(aNotationMidiTone, fClefType) - 2 * TopLineShift(fClefType);
}

bool tStave::IsOnAStaveLine(int aNotationMidiTone) const
{
  const int octave = aNotationMidiTone >= 0 ? aNotationMidiTone / 12 : -((11 - aNotationMidiTone) / 12);
  const int step = cStepOfPitchClass[size_t(aNotationMidiTone - 12 * octave)];
  const bool k = fClefType == tClefType::ctG_8vb;
  // A tone sits on a line when the step parity, the octave parity and the octave-down flag combine
  // to odd. Tone 64 has step 2 and octave 5, so it is on a line; tone 65 has step 3, so it is not.
  // Only the octave-down clef changes the answer, because the other clefs shift by whole spaces.
  return (k != ((step % 2) != 0)) != ((octave % 2) != 0);
}

bool tStave::IsPartOfGrandStaff() const
{
  return fGroupType == tStaveGroupType::sgtGrandStaffBegin || fGroupType == tStaveGroupType::sgtGrandStaffEnd;
}

int32_t tStave::GetLineWidth() const
{
  // Lines thicken to 2 pixels once the line height reaches 20.
  return fLineHeight < 20 ? 1 : 2;
}

void tStave::SetInGroupPartType(tInGroupPartType aValue)
{
  using enum tStaveGroupType;
  static const tEnumArray<tInGroupPartType, tStaveGroupType> cGroupOfPart{
      sgtNotGrouped,      sgtBracketCurlyBegin, sgtBracketCurlyInside, sgtBracketCurlyEnd,
      sgtBraceCurlyBegin, sgtBraceCurlyInside,  sgtBraceCurlyEnd};
  // Parts map to group types by ordinal; a value outside the enum leaves the current group type
  // unchanged.
  if (EnumInRange<tInGroupPartType>(Ord(aValue)))
    fGroupType = cGroupOfPart[aValue];
}

void tStave::SetLineHeight(int32_t aValue)
{
  fLineHeight = aValue;
  // Only the pixel margins are recomputed; the scaled margins stay fixed, so margins scale with
  // the line height.
  fTopMarginPixel = GetScaled(fTopMarginScaled);
  fBottomMarginPixel = GetScaled(fBottomMarginScaled);
}

void tStave::SetTopMargin(int32_t aValue)
{
  fTopMarginPixel = aValue;
  // Setting a margin in pixels also stores its scaled equivalent, keeping the two fields in step.
  fTopMarginScaled = GetUnScaled(aValue);
}

void tStave::SetBottomMargin(int32_t aValue)
{
  fBottomMarginPixel = aValue;
  fBottomMarginScaled = GetUnScaled(aValue);
}

void tStave::SetTopMarginScaled(int32_t aValue)
{
  fTopMarginScaled = aValue;
  fTopMarginPixel = GetScaled(aValue);
}

void tStave::SetBottomMarginScaled(int32_t aValue)
{
  fBottomMarginScaled = aValue;
  fBottomMarginPixel = GetScaled(aValue);
}

bool tStave::IsPercussive() const
{
  return fClefType == tClefType::ctPercussionLine || fClefType == tClefType::ctPercussionStaff;
}

int32_t tStave::StaveHeight() const
{
  // Five lines span four spaces plus one pixel for the last line; a percussion line takes a single
  // line-height band instead.
  return fClefType == tClefType::ctPercussionLine ? fLineHeight + 1 : 4 * fLineHeight + 1;
}

int32_t tStave::GetTotalHeight() const
{
  return fTopMarginPixel + StaveHeight() + fBottomMarginPixel;
}

int32_t tStave::DynamicsTotalHeight() const
{
  // Dynamics add one DynamicsHeight per dynamics line plus a fixed extra, and nothing at all when
  // the stave has no dynamics.
  return HasDynamics() ? DynamicsHeight() * fDynamicsLines + DynamicsExtraHeight() : 0;
}

void tStave::SetStaveLabel(tStaveVoiceType aType, std::unique_ptr<tLabelStave> aLabel)
{
  fStaveLabel[size_t(Ord(aType))] = std::move(aLabel);
}

bool tStave::HasVisibleLabelType(tStaveVoiceType aType) const
{
  const tLabelStave* label = GetStaveLabel(aType);
  // A label counts only when it exists, is visible and has a non-empty caption.
  return label != nullptr && label->Visible() && !label->Caption().isEmpty();
}

tRect tStave::GetRowRectWithMargins(int aRowIndex) const
{
  // An out-of-range row yields an empty rectangle instead of failing.
  if (aRowIndex < 0 || aRowIndex >= int(RowRects.size()))
    return {};
  tRect result = RowRects[size_t(aRowIndex)];
  result.Top -= fTopMarginPixel;
  result.Bottom += fBottomMarginPixel;
  return result;
}

tRect tStave::GetRowRectMarkingRect(int aRowIndex) const
{
  tRect row;
  if (aRowIndex >= 0 && aRowIndex < int(RowRects.size()))
    row = RowRects[size_t(aRowIndex)];
  const int32_t w = GetLineWidth();
  tRect result;
  result.Right = row.Left - w + 1;
  // The marking sits just left of the row: its right edge stops a line width short of the row, and
  // it is 1.33 line heights wide. At line height 12 and row left 100 with line width 1, Right is
  // 100 and Left is round(84.04) = 84.
  result.Left = RoundToInt(row.Left - 1.33 * fLineHeight);
  result.Top = row.Top + 1 - w;
  result.Bottom = row.Bottom;
  // A percussion line is only one line high, so its marking is stretched by 1.5 line heights above
  // and below; at line height 12 that is 18 pixels each way.
  if (fClefType == tClefType::ctPercussionLine) {
    const int32_t extra = RoundToInt(1.5 * fLineHeight);
    result.Top -= extra;
    result.Bottom += extra;
  }
  return result;
}

tRect tStave::GetRowRectMarkingClickRect(int aRowIndex) const
{
  // The click target grows the marking by one line height on every side, making it easier to hit
  // than what is drawn.
  return RectInflated(GetRowRectMarkingRect(aRowIndex), fLineHeight, fLineHeight);
}

tRectF tStave::GetRowRectMarkingShowRect(int aRowIndex) const
{
  tRectF result = RectToRectF(GetRowRectMarkingRect(aRowIndex));
  // The drawn rectangle is widened by a tenth of a pixel vertically.
  result.Top -= 0.1;
  result.Bottom += 0.1;
  return result;
}

tRect tStave::GetRowRectTonicTonesShowRect(int aRowIndex) const
{
  // Tonic tones are only shown on the first row and only after their rectangle has been set.
  if (aRowIndex != 0 || fTonicTonesRect.IsEmpty())
    return {};
  tRect result = fTonicTonesRect;
  result.Left -= fLineHeight;
  result.Top -= fLineHeight;
  result.Bottom += fLineHeight;
  return result;
}

tRect tStave::GetRowRectTonicTonesClickRect(int aRowIndex) const
{
  if (aRowIndex != 0 || fTonicTonesRect.IsEmpty())
    return {};
  tRect result = fTonicTonesRect;
  // Unlike the show rectangle, the click rectangle also reaches up through the top margin before
  // the line-height padding is added.
  result.Top = fTonicTonesRect.Top - fTopMarginPixel;
  result.Left -= fLineHeight;
  result.Top -= fLineHeight;
  result.Bottom += fLineHeight;
  return result;
}

tStaveFileV6 tStave::GetAsStaveV6() const
{
  tStaveFileV6 result;
  // The version 6 record keeps only the clef and two flags, grand staff and has label.
  result._Clef = ClefTypeAsV6(fClefType);
  result._Options.Set(tStaveOptionFileV6::ssoV6GrandStaff, IsPartOfGrandStaff());
  result._Options.Set(tStaveOptionFileV6::ssoV6HasLabel, StaveLabel() != nullptr);
  return result;
}

tClefFileV6 tStave::ClefTypeAsV6(tClefType aClefType)
{
  if (!EnumInRange<tClefType>(Ord(aClefType))) {
    kvAssert(false, "_WARNINTERNAL_tStave.ClefTypeAsV6: Unsupported value of ClefType");
    return tClefFileV6::ctV6G;
  }
  return EnumFromOrd<tClefFileV6>(Ord(aClefType));
}

tClefType tStave::ClefTypeFromV6(int aClefV6)
{
  // Values 0 to 4 and 6 map by ordinal; anything else, including 5, falls back to ctNoClef.
  if ((aClefV6 >= 0 && aClefV6 <= 4) || aClefV6 == 6)
    return EnumFromOrd<tClefType>(aClefV6);
  return tClefType::ctNoClef;
}

namespace {

// Clef byte: bits 0-1 the kind (1 G, 2 F, 3 C, 0 special); for G, F and C bits 2-4 the line
// counted from the bottom line as 0 and bits 5-7 the octave shift (3-bit signed); for a special
// clef bits 2-3 its number (0 none, 1 percussion line, 2 percussion staff).
constexpr uint8_t ClefByte(int aKind, int aLine, int aOctave)
{
  // The octave is masked to three bits, so -1 is stored as 7 in bits 5 to 7.
  return uint8_t(aKind | (aLine << 2) | ((aOctave & 7) << 5));
}

constexpr uint8_t SpecialClefByte(int aSpecial)
{
  // Special clefs keep the kind bits at 0 and store their number from bit 2.
  return uint8_t(aSpecial << 2);
}

}  // namespace

uint8_t tStave::ClefTypeAsV8(tClefType aClefType)
{
  switch (aClefType) {
    case tClefType::ctG: return ClefByte(1, 1, 0);
    case tClefType::ctF: return ClefByte(2, 3, 0);
    case tClefType::ctC: return ClefByte(3, 2, 0);
    case tClefType::ctPercussionLine: return SpecialClefByte(1);
    case tClefType::ctPercussionStaff: return SpecialClefByte(2);
    case tClefType::ctNoClef: return SpecialClefByte(0);
    // The octave-down treble clef is the treble byte with octave -1: 1 | 4 | (7 << 5) gives 229.
    case tClefType::ctG_8vb: return ClefByte(1, 1, -1);
  }
  kvAssert(false, "_WARNINTERNAL_" + OSFormat("tStave.ClefTypeAsV8: Unsupported ClefType: %d", {Ord(aClefType)}));
  return ClefByte(1, 1, 0);
}

bool tStave::ClefTypeFromV8(uint8_t aClefV8, tClefType& aClef)
{
  aClef = tClefType::ctG;
  const int kind = aClefV8 & 3;
  if (kind == 0) {
    int special = aClefV8 >> 2;
    // Shifting right by 2 leaves up to 6 bits, so numbers above 15 are reported and treated as 0,
    // which still decodes as ctNoClef and returns true.
    if (special > 15) {
      kvAssert(false, "_WARNINTERNAL_" + OSFormat("tClefFileV8.GetCustomClef: Out of range: %d", {special}));
      special = 0;
    }
    switch (special) {
      case 0: aClef = tClefType::ctNoClef; return true;
      case 1: aClef = tClefType::ctPercussionLine; return true;
      case 2: aClef = tClefType::ctPercussionStaff; return true;
      default: return false;
    }
  }
  // Non-special bytes are matched exactly against the four encodings this code writes, so any
  // other line or octave is rejected and aClef stays ctG.
  for (tClefType clef : {tClefType::ctG, tClefType::ctF, tClefType::ctC, tClefType::ctG_8vb})
    if (ClefTypeAsV8(clef) == aClefV8) {
      aClef = clef;
      return true;
    }
  return false;
}

uint8_t tStave::GroupTypeAsV8(tStaveGroupType aGroupType)
{
  // The value 0 is reserved for not grouped and is never written as a group; GroupTypeFromV8
  // rejects it in turn.
  if (aGroupType == tStaveGroupType::sgtNotGrouped || !EnumInRange<tStaveGroupType>(Ord(aGroupType))) {
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tStave.GroupTypeAsV8: Unsupported GroupType: %d", {Ord(aGroupType)}));
    return 0;
  }
  return uint8_t(Ord(aGroupType));
}

bool tStave::GroupTypeFromV8(uint8_t aGroupV8, tStaveGroupType& aGroupType)
{
  // Ordinals 1 and up map directly; 0 and out-of-range values return false and reset the group to
  // sgtNotGrouped.
  if (aGroupV8 >= 1 && EnumInRange<tStaveGroupType>(aGroupV8)) {
    aGroupType = EnumFromOrd<tStaveGroupType>(aGroupV8);
    return true;
  }
  aGroupType = tStaveGroupType::sgtNotGrouped;
  return false;
}

bool tStave::MarkingFromV8(uint8_t aMarkingV8, tStaveMarkingType& aMarking)
{
  // As with groups, ordinal 0 is not a valid stored marking; rejected values reset the marking to
  // smtNotSet.
  if (aMarkingV8 >= 1 && EnumInRange<tStaveMarkingType>(aMarkingV8)) {
    aMarking = EnumFromOrd<tStaveMarkingType>(aMarkingV8);
    return true;
  }
  aMarking = tStaveMarkingType::smtNotSet;
  return false;
}

// ---------------------------------------------------------------------------------------------
// tSystem

tSystem::tSystem(tSheetParams* aOwner) : fOwner(aOwner) {}

tStave* tSystem::Items(int aIndex) const
{
  // An invalid index returns null, so callers must check the result before using it.
  return ValidIndex(aIndex) ? fItems[size_t(aIndex)].get() : nullptr;
}

void tSystem::Clear()
{
  fItems.clear();
  // Clearing also drops the selection to -1, since no stave remains to point at.
  fSelectedStaveIndex = -1;
}

void tSystem::Assign(const tSystem* aSystem)
{
  // Self-assignment is caught before Clear, which would otherwise empty the source too; a null
  // source just leaves the system empty.
  if (aSystem == this)
    return;
  Clear();
  if (aSystem == nullptr)
    return;
  fLineHeight = aSystem->fLineHeight;
  for (const auto& source : aSystem->fItems) {
    // Added first, then copied: the copy keeps the source's row rectangles.
    const int index = Add(std::make_unique<tStave>(source->ClefType()));
    fItems[size_t(index)]->Assign(source.get());
  }
}

void tSystem::Notify(tStave* aStave)
{
  // Every stave keeps one row rectangle per sheet row; with no owner, or a negative row count, the
  // list becomes empty.
  aStave->RowRects.resize(size_t(std::max(0, fOwner != nullptr ? fOwner->RowCount() : 0)));
}

int tSystem::Add(std::unique_ptr<tStave> aStave)
{
  // A null stave is rejected with -1, which no valid index can be.
  if (!aStave)
    return -1;
  fItems.push_back(std::move(aStave));
  Notify(fItems.back().get());
  // Returns the index of the stave just appended.
  return Count() - 1;
}

int tSystem::AddStave(tClefType aClefType, tStaveGroupType aGroupType)
{
  auto stave = std::make_unique<tStave>(aClefType);
  stave->SetGroupType(aGroupType);
  stave->SetLineHeight(fLineHeight);
  return Add(std::move(stave));
}

int tSystem::AddStave(tClefType aClefType, bool aIsPartOfGrandStaff)
{
  tStaveGroupType group = tStaveGroupType::sgtNotGrouped;
  if (aIsPartOfGrandStaff) {
    if (aClefType == tClefType::ctG)
      group = tStaveGroupType::sgtGrandStaffBegin;
    else if (aClefType == tClefType::ctF)
      group = tStaveGroupType::sgtGrandStaffEnd;
    else
      kvAssert(false, "_WARNINTERNAL_" +
                          OSFormat("tSystem.AddStave: unsupported value of tClefType:%s", {ClefTypeName(aClefType)}));
  }
  return AddStave(aClefType, group);
}

void tSystem::InsertStave(int aIndex, tClefType aClefType, tStaveGroupType aGroupType)
{
  // Count itself is a valid position and appends at the end.
  if (aIndex < 0 || aIndex > Count()) {
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tSystem.InsertStave: Error index:%d Count:%d", {aIndex, Count()}));
    return;
  }
  auto stave = std::make_unique<tStave>(aClefType);
  stave->SetGroupType(aGroupType);
  stave->SetLineHeight(fLineHeight);
  tStave* added = stave.get();
  fItems.insert(fItems.begin() + aIndex, std::move(stave));
  Notify(added);
}

int tSystem::AddGrandStaff()
{
  // The treble stave is added first so it gets the lower index; the returned index is that of the
  // upper stave.
  const int result = AddStave(tClefType::ctG, tStaveGroupType::sgtGrandStaffBegin);
  tStave* upper = Items(result);
  // The inner margins face each other across the pair, and the minimum margins stop them shrinking
  // below that gap.
  upper->SetBottomMarginScaled(cGrandStaffInnerMarginScaled);
  upper->SetMinimumBottomMarginScaled(cGrandStaffInnerMarginScaled);
  tStave* lower = Items(AddStave(tClefType::ctF, tStaveGroupType::sgtGrandStaffEnd));
  lower->SetTopMarginScaled(cGrandStaffInnerMarginScaled);
  lower->SetMinimumTopMarginScaled(cGrandStaffInnerMarginScaled);
  return result;
}

void tSystem::ChangeToGrandStaff(int aIndex)
{
  tStave* upper = Items(aIndex);
  if (upper == nullptr) {
    kvAssert(false,
             "_WARNINTERNAL_" + OSFormat("tSystem.ChangeToGrandStaff: Error index:%d Count:%d", {aIndex, Count()}));
    return;
  }
  upper->SetClefType(tClefType::ctG);
  upper->SetGroupType(tStaveGroupType::sgtGrandStaffBegin);
  InsertStave(aIndex + 1, tClefType::ctF, tStaveGroupType::sgtGrandStaffEnd);
  tStave* lower = Items(aIndex + 1);
  // The new lower stave inherits the old bottom margin before the upper stave's margin becomes the
  // inner gap, so the space below the pair is kept.
  lower->SetBottomMarginScaled(upper->BottomMarginScaled());
  upper->SetBottomMarginScaled(cGrandStaffInnerMarginScaled);
  lower->SetTopMarginScaled(cGrandStaffInnerMarginScaled);
}

void tSystem::ChangeGrandStaffToSingle(int aIndex)
{
  const tStave* named = Items(aIndex);
  // Either stave of the pair may be named; a lower stave is redirected to the upper one above it.
  const int upperIndex =
      named != nullptr && named->GroupType() == tStaveGroupType::sgtGrandStaffEnd ? aIndex - 1 : aIndex;
  tStave* upper = Items(upperIndex);
  const tStave* lower = Items(upperIndex + 1);
  if (upper == nullptr || lower == nullptr || upper->GroupType() != tStaveGroupType::sgtGrandStaffBegin ||
      lower->GroupType() != tStaveGroupType::sgtGrandStaffEnd) {
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tSystem.ChangeGrandStaffToSingle: not a grand staff index:%d Count:%d",
                                                {aIndex, Count()}));
    return;
  }
  upper->SetGroupType(tStaveGroupType::sgtNotGrouped);
  // The remaining stave takes over the lower stave's bottom margin before the lower stave is
  // erased.
  upper->SetBottomMarginScaled(lower->BottomMarginScaled());
  fItems.erase(fItems.begin() + upperIndex + 1);
}

void tSystem::RemoveStave(int aIndex)
{
  const tStave* stave = Items(aIndex);
  if (stave == nullptr) {
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tSystem.RemoveStave: Error index:%d Count:%d", {aIndex, Count()}));
    return;
  }
  if (!stave->IsPartOfGrandStaff()) {
    fItems.erase(fItems.begin() + aIndex);
    return;
  }
  // Naming either stave of a grand staff removes the whole pair, so a lone half is never left
  // behind.
  const int first = stave->GroupType() == tStaveGroupType::sgtGrandStaffBegin ? aIndex : aIndex - 1;
  const tStave* upper = Items(first);
  const tStave* lower = Items(first + 1);
  if (upper == nullptr || lower == nullptr || upper->GroupType() != tStaveGroupType::sgtGrandStaffBegin ||
      lower->GroupType() != tStaveGroupType::sgtGrandStaffEnd) {
    kvAssert(false, "_WARNINTERNAL_tSystem.RemoveStave: Trying to remove Grandstaff, but this is not a Grandstaff");
    return;
  }
  // Both staves go in one erase, starting at the upper index.
  fItems.erase(fItems.begin() + first, fItems.begin() + first + 2);
}

void tSystem::ResetToClef(tCleffSettingV6 aClefSetting)
{
  Clear();
  using enum tCleffSettingV6;
  switch (aClefSetting) {
    case csGrandStaff: AddGrandStaff(); break;
    case csF: AddStave(tClefType::ctF, tStaveGroupType::sgtNotGrouped); break;
    case csC: AddStave(tClefType::ctC, tStaveGroupType::sgtNotGrouped); break;
    case csPercussion: AddStave(tClefType::ctPercussionLine, tStaveGroupType::sgtNotGrouped); break;
    case csG_8vb: AddStave(tClefType::ctG_8vb, tStaveGroupType::sgtNotGrouped); break;
    // Any setting not listed, including a plain G setting, resets to a single ungrouped treble
    // stave.
    default: AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped); break;
  }
}

void tSystem::SetLineHeight(int32_t aValue)
{
  fLineHeight = aValue;
  // The system keeps its own line height so that staves added later start with the same value.
  for (const auto& stave : fItems)
    stave->SetLineHeight(aValue);
}

void tSystem::SetSelectedStaveIndex(int aValue)
{
  // Indices past the end are rejected; any negative value clears the selection to -1.
  if (aValue >= Count()) {
    kvAssert(false, "_WARNINTERNAL_tSystem.SetSelectedStaveIndex");
    return;
  }
  fSelectedStaveIndex = aValue < 0 ? -1 : aValue;
}

tRect tSystem::GetGrandRowRect(int aStaveIndex, int aRowIndex) const
{
  const tStave* stave = Items(aStaveIndex);
  if (stave == nullptr)
    return {};
  tRect result = stave->GetRowRectWithMargins(aRowIndex);
  // For a grand staff the rectangle spans the whole pair, from the upper stave's top margin to the
  // lower stave's bottom margin, whichever stave is named.
  if (stave->GroupType() == tStaveGroupType::sgtGrandStaffBegin) {
    if (const tStave* lower = Items(aStaveIndex + 1))
      result.Bottom = lower->GetRowRectWithMargins(aRowIndex).Bottom;
  } else if (stave->GroupType() == tStaveGroupType::sgtGrandStaffEnd) {
    if (const tStave* upper = Items(aStaveIndex - 1))
      result.Top = upper->GetRowRectWithMargins(aRowIndex).Top;
  }
  return result;
}
