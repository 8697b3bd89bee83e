#pragma once
// The page model of a score: its staves (tStave, grouped into grand staffs, braces and brackets,
// owned by a tSystem), its bars (tStaffBars) and the sheet parameters that flow the bars into
// rows for a given width and answer the notation view's hit tests (tSheetParams).
//
// Units: integer pixels at the current line height (the distance between two stave lines).
// Sizes named "scaled" are percentages of the line height:
//   pixels = (scaled x LineHeight + 50) div 100, scaled = (pixels x 100 - 50) div LineHeight.
// Rectangles are (Left, Top, Right, Bottom) with Right and Bottom exclusive.

#include "foundation/uEnum.h"
#include "theory/uExSetupDataV6.h"
#include "theory/uLabels.h"
#include "theory/uNote.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;
class tSheetParams;

// ---------------------------------------------------------------------------------------------
// Geometry helpers

// A floating-point rectangle with exclusive right and bottom edges.
struct tRectF
{
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;

  constexpr double Width() const { return Right - Left; }
  constexpr double Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend constexpr bool operator==(const tRectF&, const tRectF&) = default;
};

// Left <= aX < Right and Top <= aY < Bottom.
bool RectContains(const tRect& aRect, int32_t aX, int32_t aY);
// The rectangle grown by aDeltaX on the left and right and aDeltaY on the top and bottom.
tRect RectInflated(const tRect& aRect, int32_t aDeltaX, int32_t aDeltaY);
tRectF RectToRectF(const tRect& aRect);

// pixels = (aScaled x aLineHeight + 50) div 100.
int32_t ScaledToPixels(int32_t aScaled, int32_t aLineHeight);
// scaled = (aPixels x 100 - 50) div aLineHeight; 0 (reported) for a line height not above 0.
int32_t PixelsToScaled(int32_t aPixels, int32_t aLineHeight);

// The display scale factor the notation view works with; 0 until the program sets it at start-up.
double ScreenScale();
void SetScreenScale(double aValue);

// ---------------------------------------------------------------------------------------------
// Enumerations (ordinals are stored codes)

enum class tBarLineType : uint8_t {
  blNone,
  blStandard,
  blDouble,
  blEnd,
  blBeginRepeat,
  blEndRepeat,
  blBeginAndEndRepeat
};
KV_ENUM_LAST(tBarLineType, blBeginAndEndRepeat)

enum class tSheetParamsOption : uint8_t {
  soShowKeySignatures,
  soShowTimeSignatures,
  soShowBarPlaying,
  soShowClaps,
  soShowInputCursor,
  soShowTonicOrFirstTone,
  soTonicDoubleAccidentals,
  soIsShowingTonic,
  soIsShowingFirstTone,
  soUseArrowCursor,
  soEnsureBarPlayingIsVisible,
  soShowBarlines,
  soHorizontalNotation,  // all bars in one row
  soSelectedVoice,
  soAutoChangeSelectedVoice,
  soSoloSelectedVoice,
  soShowStaveMarkings,
  soPlayCursorAtCountIn
};
KV_ENUM_LAST(tSheetParamsOption, soPlayCursorAtCountIn)
using tSheetParamsOptions = tSet<tSheetParamsOption>;

// A grand staff is a ctG stave with sgtGrandStaffBegin directly followed by a ctF stave with
// sgtGrandStaffEnd.
enum class tStaveGroupType : uint8_t {
  sgtNotGrouped,
  sgtGrandStaffBegin,
  sgtGrandStaffEnd,
  sgtBraceCurlyBegin,
  sgtBraceCurlyInside,
  sgtBraceCurlyEnd,
  sgtBracketCurlyBegin,
  sgtBracketCurlyInside,
  sgtBracketCurlyEnd,
  sgtBracketSimpleBegin,
  sgtBracketSimpleEnd
};
KV_ENUM_LAST(tStaveGroupType, sgtBracketSimpleEnd)

// Bracket and brace parts of imported scores.
enum class tInGroupPartType : uint8_t {
  igpNotSet,
  igpBracketStart,
  igpBracketInside,
  igpBracketStop,
  igpBraceStart,
  igpBraceInside,
  igpBraceStop
};
KV_ENUM_LAST(tInGroupPartType, igpBraceStop)

// svtNormal: the stave's note voices; svtChords: the chord-symbol voice shown on the first stave.
enum class tStaveVoiceType : uint8_t { svtNormal, svtChords };
KV_ENUM_LAST(tStaveVoiceType, svtChords)

// The evaluation mark drawn at a stave's start.
enum class tStaveMarkingType : uint8_t { smtNotSet, smtEvaluated, smtWrong, smtCorrect, smtQuestion, smtSolo };
KV_ENUM_LAST(tStaveMarkingType, smtSolo)

// The value name ("ctG_8vb"), for reports.
QString ClefTypeName(tClefType aClefType);

// ---------------------------------------------------------------------------------------------
// Staves

class tStave
{
public:
  // The clef, line height 10, margins 300 % on top and 260 % below (minimums the same), not
  // grouped, no labels, no markings, no content facts.
  explicit tStave(tClefType aClefType);
  ~tStave();
  tStave(const tStave&) = delete;
  tStave& operator=(const tStave&) = delete;

  // Copies clef, row rectangles, group, the highest, lowest and first notation tones with the
  // accidental flag, both labels (a label the source lacks is removed here), line height, pixel
  // and scaled margins and the dynamics lines. Markings, minimum margins, the tonic-tones
  // rectangle and the other content facts stay as they are. Nothing for nullptr.
  void Assign(const tStave* aStave);

  // A stave with rhythm voices gets ctPercussionLine; ctNoClef chooses ctF or ctG by the range
  // of notation tones; any other clef is taken as it is.
  void AutoSetClef(tClefType aVocalRangeClef);

  // y of a notation tone relative to the top stave line, growing downwards.
  int32_t CalculateNoteY(int aNotationMidiTone) const;
  bool IsOnAStaveLine(int aNotationMidiTone) const;
  // Diatonic steps (lines and spaces) from the middle line of a five-line stave up to a notation
  // tone: 0 on the middle line, negative below it; whatever the line height.
  int StepsAboveMiddleLine(int aNotationMidiTone) const;

  bool IsPartOfGrandStaff() const;
  // 1 pixel below line height 20, else 2.
  int32_t GetLineWidth() const;
  int32_t GetScaled(int32_t aPercent) const { return ScaledToPixels(aPercent, fLineHeight); }
  int32_t GetUnScaled(int32_t aPixel) const { return PixelsToScaled(aPixel, fLineHeight); }
  double GetScaledF(double aScale) const { return aScale * fLineHeight; }

  tClefType ClefType() const { return fClefType; }
  void SetClefType(tClefType aValue) { fClefType = aValue; }
  tStaveGroupType GroupType() const { return fGroupType; }
  void SetGroupType(tStaveGroupType aValue) { fGroupType = aValue; }
  // Maps the part type to its group type.
  void SetInGroupPartType(tInGroupPartType aValue);

  // Setting the line height recomputes both pixel margins from the scaled ones.
  int32_t LineHeight() const { return fLineHeight; }
  void SetLineHeight(int32_t aValue);
  // Pixel margins; setting one also stores its scaled value.
  int32_t TopMargin() const { return fTopMarginPixel; }
  void SetTopMargin(int32_t aValue);
  int32_t BottomMargin() const { return fBottomMarginPixel; }
  void SetBottomMargin(int32_t aValue);
  // Scaled margins; setting one also stores its pixel value.
  int32_t TopMarginScaled() const { return fTopMarginScaled; }
  void SetTopMarginScaled(int32_t aValue);
  int32_t BottomMarginScaled() const { return fBottomMarginScaled; }
  void SetBottomMarginScaled(int32_t aValue);
  int32_t MinimumTopMarginScaled() const { return fMinimumTopMarginScaled; }
  void SetMinimumTopMarginScaled(int32_t aValue) { fMinimumTopMarginScaled = aValue; }
  int32_t MinimumBottomMarginScaled() const { return fMinimumBottomMarginScaled; }
  void SetMinimumBottomMarginScaled(int32_t aValue) { fMinimumBottomMarginScaled = aValue; }

  bool IsPercussive() const;
  bool IsPercussivePitch() const { return fClefType == tClefType::ctPercussionStaff; }
  bool HasDynamics() const { return fDynamicsLines > 0; }
  int32_t DynamicsLines() const { return fDynamicsLines; }
  void SetDynamicsLines(int32_t aValue) { fDynamicsLines = aValue; }
  const tRect& TonicTonesRect() const { return fTonicTonesRect; }
  void SetTonicTonesRect(const tRect& aValue) { fTonicTonesRect = aValue; }

  // LineHeight + 1 for a one-line percussion stave, else 4 x LineHeight + 1.
  int32_t StaveHeight() const;
  // Top margin + StaveHeight + bottom margin (pixels).
  int32_t GetTotalHeight() const;
  static constexpr int32_t DynamicsHeight() { return 300; }
  static constexpr int32_t DynamicsExtraHeight() { return DynamicsHeight() / 2; }
  int32_t DynamicsTotalHeight() const;

  // Labels and markings, one per voice type.
  tLabelStave* StaveLabel() const { return GetStaveLabel(tStaveVoiceType::svtNormal); }
  tLabelStave* GetStaveLabel(tStaveVoiceType aType) const { return fStaveLabel[size_t(Ord(aType))].get(); }
  // Replaces the label (nullptr removes it).
  void SetStaveLabel(tStaveVoiceType aType, std::unique_ptr<tLabelStave> aLabel);
  // A label of that type exists, is visible and has a caption.
  bool HasVisibleLabelType(tStaveVoiceType aType) const;
  tStaveMarkingType GetMarkingType(tStaveVoiceType aType) const { return fMarkingType[size_t(Ord(aType))]; }
  void SetMarkingType(tStaveVoiceType aType, tStaveMarkingType aValue) { fMarkingType[size_t(Ord(aType))] = aValue; }
  bool GetIsMarkingDimmed(tStaveVoiceType aType) const { return fIsMarkingDimmed[size_t(Ord(aType))]; }
  void SetIsMarkingDimmed(tStaveVoiceType aType, bool aValue) { fIsMarkingDimmed[size_t(Ord(aType))] = aValue; }

  // Rectangles of one row; empty for a row outside RowRects.
  tRect GetRowRectWithMargins(int aRowIndex) const;
  tRect GetRowRectMarkingRect(int aRowIndex) const;
  tRect GetRowRectMarkingClickRect(int aRowIndex) const;
  tRectF GetRowRectMarkingShowRect(int aRowIndex) const;
  tRect GetRowRectTonicTonesShowRect(int aRowIndex) const;
  tRect GetRowRectTonicTonesClickRect(int aRowIndex) const;

  // Codes of the stave records of the score stream.
  tStaveFileV6 GetAsStaveV6() const;
  static tClefFileV6 ClefTypeAsV6(tClefType aClefType);
  // 0..4 and 6 are the clefs of the same ordinal; every other code is ctNoClef.
  static tClefType ClefTypeFromV6(int aClefV6);
  static uint8_t ClefTypeAsV8(tClefType aClefType);
  // False (aClef ctG) for a byte that is none of the known clefs.
  static bool ClefTypeFromV8(uint8_t aClefV8, tClefType& aClef);
  static uint8_t GroupTypeAsV8(tStaveGroupType aGroupType);
  // 1..10 give that group; anything else sgtNotGrouped and False.
  static bool GroupTypeFromV8(uint8_t aGroupV8, tStaveGroupType& aGroupType);
  uint8_t MarkingAsV8(tStaveVoiceType aType) const { return uint8_t(Ord(GetMarkingType(aType))); }
  // 1..5 give that marking; anything else smtNotSet and False.
  static bool MarkingFromV8(uint8_t aMarkingV8, tStaveMarkingType& aMarking);

  // One stave-lines rectangle per row of the sheet.
  std::vector<tRect> RowRects;

  // Facts about the notes on the stave, filled by the staff voices and read by the notation view.
  bool HasRhythmVoices = false;
  int16_t HighestNotationMidiTone = -1;
  int16_t LowestNotationMidiTone = -1;
  int16_t HighestNotationToneStemUp = -1;
  int16_t LowestNotationToneStemDown = -1;
  int16_t FirstNotationMidiTone = -1;
  bool FirstNotationMidiToneHasAccidental = false;
  bool HasLeadSheetChords = false;
  bool HasLabelsAbove = false;
  bool HasLabelsBelow = false;
  bool HasSymbols = false;
  bool HasTuplets = false;

private:
  tClefType fClefType;
  std::array<std::unique_ptr<tLabelStave>, 2> fStaveLabel;
  std::array<tStaveMarkingType, 2> fMarkingType{tStaveMarkingType::smtNotSet, tStaveMarkingType::smtNotSet};
  std::array<bool, 2> fIsMarkingDimmed{false, false};
  tStaveGroupType fGroupType = tStaveGroupType::sgtNotGrouped;
  int32_t fLineHeight = 10;
  int32_t fTopMarginPixel = 0;
  int32_t fBottomMarginPixel = 0;
  int32_t fTopMarginScaled = 300;
  int32_t fBottomMarginScaled = 260;
  int32_t fMinimumTopMarginScaled = 300;
  int32_t fMinimumBottomMarginScaled = 260;
  int32_t fDynamicsLines = 0;
  tRect fTonicTonesRect;
};

// The ordered, owning list of the staves of one score.
class tSystem
{
public:
  // aOwner sizes the row rectangles of every stave added (nullptr: no rows).
  explicit tSystem(tSheetParams* aOwner = nullptr);
  tSystem(const tSystem&) = delete;
  tSystem& operator=(const tSystem&) = delete;

  void SetOwner(tSheetParams* aOwner) { fOwner = aOwner; }

  int Count() const { return int(fItems.size()); }
  // nullptr for an index outside the list.
  tStave* Items(int aIndex) const;
  tStave* operator[](int aIndex) const { return Items(aIndex); }
  bool ValidIndex(int aIndex) const { return aIndex >= 0 && aIndex < Count(); }

  // Removes every stave; no stave is selected afterwards.
  void Clear();
  // Clears, then (for a source) takes its line height and a copy of each of its staves.
  void Assign(const tSystem* aSystem);

  // Takes ownership; returns the index.
  int Add(std::unique_ptr<tStave> aStave);
  // A new stave with the system's line height.
  int AddStave(tClefType aClefType, tStaveGroupType aGroupType);
  // As a single stave, or as the ctG or ctF part of a grand staff.
  int AddStave(tClefType aClefType, bool aIsPartOfGrandStaff);
  // aIndex from 0 to Count.
  void InsertStave(int aIndex, tClefType aClefType, tStaveGroupType aGroupType);
  // Appends a ctG and a ctF stave forming a grand staff; the index of the ctG stave.
  int AddGrandStaff();
  void ChangeToGrandStaff(int aIndex);
  // aIndex names either part; the ctG part stays.
  void ChangeGrandStaffToSingle(int aIndex);
  // Removes the stave, or both parts of a grand staff.
  void RemoveStave(int aIndex);
  void ResetToClef(tCleffSettingV6 aClefSetting);

  int32_t LineHeight() const { return fLineHeight; }
  void SetLineHeight(int32_t aValue);
  int SelectedStaveIndex() const { return fSelectedStaveIndex; }
  void SetSelectedStaveIndex(int aValue);

  // The stave's row rectangle with margins; a grand staff's parts reach over both staves.
  tRect GetGrandRowRect(int aStaveIndex, int aRowIndex) const;

  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }

private:
  void Notify(tStave* aStave);

  std::vector<std::unique_ptr<tStave>> fItems;
  tSheetParams* fOwner;
  int32_t fLineHeight = 10;
  int fSelectedStaveIndex = -1;
};

// ---------------------------------------------------------------------------------------------
// Bars

class tStaffBar
{
public:
  int16_t RowIndex = 0;
  // y of the top stave's top line and of the bottom stave's bottom line in this bar.
  int32_t StaveLinesTop = 0;
  int32_t StaveLinesBottom = 0;
  tBarLineType LineType = tBarLineType::blNone;

  void Assign(const tStaffBar& aStaffBar);
  const tRect& BarRect() const { return fBarRect; }
  void SetBarRect(const tRect& aRect) { fBarRect = aRect; }
  // When the width differs: Left := 0, Right := aNewWidth and True.
  bool SetBarWidth(int32_t aNewWidth);
  int32_t GetBarWidth() const { return fBarRect.Right - fBarRect.Left; }

private:
  tRect fBarRect;
};

class tStaffBars
{
public:
  tStaffBars() = default;
  virtual ~tStaffBars() = default;
  tStaffBars(const tStaffBars&) = delete;
  tStaffBars& operator=(const tStaffBars&) = delete;

  // Copies every bar and RealBarCountIsZero (not the placeholder rectangle). A missing source
  // fails an assertion.
  virtual void Assign(const tStaffBars* aStaffBars);

  int Count() const { return int(fItems.size()); }
  // Appends bars aInitWidth wide or removes bars from the end; kept bars keep their rectangles.
  void SetBarCount(int aBarCount, int32_t aInitWidth, bool aRealBarCountIsZero);
  // Out of range: with no bars throws std::out_of_range, else reports and answers bar 0.
  tStaffBar& GetItems(int aBarNum) const;
  tStaffBar& operator[](int aBarNum) const { return GetItems(aBarNum); }
  // The bar under the point, -1 if none.
  int GetBarAtPoint(int32_t aX, int32_t aY) const;
  int GetFirstBarInRow(int aRow) const;
  int GetLastBarInRow(int aRow) const;

  // The score has no bars and one placeholder bar is shown.
  bool RealBarCountIsZero() const { return fRealBarCountIsZero; }
  // The clickable area of the placeholder; only in the placeholder case (else reported, empty).
  tRect RealBarCountIsZeroRect() const;
  void SetRealBarCountIsZeroRect(const tRect& aValue);

private:
  bool IsPlaceholder() const { return fRealBarCountIsZero && !fItems.empty(); }

  std::vector<std::unique_ptr<tStaffBar>> fItems;
  bool fRealBarCountIsZero = false;
  tRect fRealBarCountIsZeroRect;
};

// ---------------------------------------------------------------------------------------------
// Sheet parameters

class tStaticSheetParams
{
public:
  tStaticSheetParams();
  virtual ~tStaticSheetParams();
  tStaticSheetParams(const tStaticSheetParams&) = delete;
  tStaticSheetParams& operator=(const tStaticSheetParams&) = delete;

  virtual void SetDefaultValues();
  virtual void Assign(const tStaticSheetParams* aSheetParams);

  bool GetOption(tSheetParamsOption aOption) const { return fOptions.Contains(aOption); }
  void SetOption(tSheetParamsOption aOption, bool aNewValue) { fOptions.Set(aOption, aNewValue); }
  tSheetParamsOptions Options() const { return fOptions; }
  void SetOptions(tSheetParamsOptions aValue) { fOptions = aValue; }

  int32_t GetScaled(int32_t aPercent) const { return ScaledToPixels(aPercent, fLineHeight); }

  int32_t LineHeight() const { return fLineHeight; }
  void SetLineHeight(int32_t aValue);
  int16_t BarMarginLeftScaled() const { return fBarMarginLeftScaled; }
  void SetBarMarginLeftScaled(int16_t aValue);
  int16_t BarMarginRightScaled() const { return fBarMarginRightScaled; }
  void SetBarMarginRightScaled(int16_t aValue);
  int16_t BarMarginLeft() const { return fBarMarginLeftPixel; }
  int16_t BarMarginRight() const { return fBarMarginRightPixel; }
  // Margins of the whole system (Left, Top, Right, Bottom hold the four margins).
  const tRect& SystemMarginsScaled() const { return fSystemMarginsScaled; }
  // A side of -1 keeps its value; the pixel margins follow, at least the minimum margins.
  void SetSystemMarginsScaled(const tRect& aValue);
  const tRect& SystemMargins() const { return fSystemMarginsPixels; }
  const tRect& MinimumSystemMargins() const { return fMinSystemMarginsPixels; }
  // Pixels; a side of -1 keeps its value.
  void SetMinimumSystemMargins(const tRect& aValue);
  const tRect& ScoreRect() const { return fScoreRect; }
  void SetScoreRect(const tRect& aValue) { fScoreRect = aValue; }
  tNoteValue ShortestNoteValue() const { return fShortestNoteValue; }
  void SetShortestNoteValue(tNoteValue aValue) { fShortestNoteValue = aValue; }
  bool ContainsAccidentals() const { return fContainsAccidentals; }
  void SetContainsAccidentals(bool aValue) { fContainsAccidentals = aValue; }
  int32_t ShowsTonicOnStave() const { return fShowsTonicOnStave; }
  void SetShowsTonicOnStave(int32_t aValue) { fShowsTonicOnStave = aValue; }

  tStaffBars& Bars() const { return *fBars; }
  tSystem& Staves() const { return *fStaves; }

  // Page label: nullptr until set.
  tLabelPage* PageLabel() const { return fPageLabel.get(); }
  void SetPageLabel(const QString& aCaption);
  [[nodiscard]] bool SetPageLabelFromStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData);

  // Stave labels; a stave index outside the staves is ignored (nullptr, False).
  void SetStaveLabel(int aStaveIndex, const QString& aCaption, tLabelStyle aStyle);
  void SetStaveLabel(tStaveVoiceType aType, int aStaveIndex, const QString& aCaption, tLabelStyle aStyle);
  [[nodiscard]] bool SetStaveLabelFromStream(tStaveVoiceType aType, int aStaveIndex, QIODevice& aStream,
                                             tVoiceListVersion aVersion, bool& aHasUnknownData);
  void RemoveStaveLabel(tStaveVoiceType aType, int aStaveIndex);
  tLabelStave* GetStaveLabel(tStaveVoiceType aType, int aStaveIndex) const;

  tRectF GetBarPlayingRect(int aBarNum, bool aAllowBarNumAboveCount) const;
  tRectF GetPlayCursorRect(int aBarNum) const;
  // The destination stave's row rectangle in the row of the note's bar; empty (reported) when
  // the stave or the bar does not exist.
  tRect GetStaveRectOfNote(const tNote* aNote, const QString& aDebugCallStack) const;

  // Appends a grand staff (ctG, ctF).
  void MakeTestSetup();

  // Layout positions written by the notation view.
  int16_t ClefLeft = 0;
  int16_t KeySignatureLeft = 0;
  int16_t KeySignWidth = 0;
  int16_t TonicTonesLeft = 0;
  int16_t TimeSignatureLeft = 0;
  int32_t TimeSignatureWidth = 0;
  int16_t FirstBarLeft = 0;  // x where the first bar of every row starts
  int16_t RowHeight = 0;
  std::vector<tRect> SystemRowRects;  // one per row

private:
  std::unique_ptr<tStaffBars> fBars;
  std::unique_ptr<tSystem> fStaves;
  tNoteValue fShortestNoteValue = tNoteValue::nvWhole;
  tSheetParamsOptions fOptions;
  tRect fSystemMarginsPixels;
  tRect fSystemMarginsScaled;
  tRect fMinSystemMarginsPixels;
  int32_t fLineHeight = 10;
  tRect fScoreRect;
  int16_t fBarMarginLeftScaled = 0;
  int16_t fBarMarginRightScaled = 0;
  int16_t fBarMarginLeftPixel = 0;
  int16_t fBarMarginRightPixel = 0;
  bool fContainsAccidentals = true;
  int32_t fShowsTonicOnStave = -1;
  std::unique_ptr<tLabelPage> fPageLabel;
};

class tSheetParams : public tStaticSheetParams
{
public:
  tSheetParams();

  void SetDefaultValues() override;
  void Assign(const tStaticSheetParams* aSheetParams) override;

  int RowCount() const { return fRowCount; }
  // Also sizes SystemRowRects and every stave's RowRects.
  void SetRowCount(int aValue);

  // aInitWidth -1: five line heights.
  void SetBarCount(int aBarCount, int32_t aInitWidth, bool aRealBarCountIsZero);
  // Flows the bars into rows of at most aStaffWidth pixels and lays out rows and staves.
  void CalculateBarsAndRows(int32_t aStaffWidth);

  int GetSystemRowOfPoint(int32_t aX, int32_t aY) const;
  // Always True; the out values carry the answer (-1 when none).
  bool GetStaveAndRow(int32_t aX, int32_t aY, int& aStaveIndex, int& aRowIndex, bool aIncludeStaveMarkingRect) const;
  // The chord line's marking of a stave, moved to the top of the row.
  tRectF GetRowRectMarkingChordsShowRect(int aStaveIndex, int aRowIndex) const;

private:
  void FlowBars(int32_t aStaffWidth);
  int32_t FiveLineHeights() const;

  int fRowCount = 0;
};
