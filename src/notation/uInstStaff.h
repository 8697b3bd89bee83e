#pragma once
// The staff instrument: shows the manager's score in staff notation, laid out in rows of bars
// and painted into the offscreen bitmap.
//
// The layout is kept current lazily. A change (score, size, options) only lowers the pending
// level (CalcNeeded) through SetRecalculate; the work is done when the staff paints, by
// DoRecalculateStep, one stage per call:
//   cnAll          basic values (shortest note, tonic options), then the sheet stage
//   cnSizeChange   the sheet (first-bar elements, note positions, margins, bars, rows, bitmap)
//   cnNoteChange   note details and click rectangles, then the input cursor
//   cnInputCursor  the input cursor's rectangle
//   cnNone         the layout is current
// A request never raises the pending level, so cnAll survives any later smaller requests.

#include "controls/uVectorSymbols.h"
#include "glyphs/uTruetype.h"
#include "input/uInstBase.h"
#include "score/uVoiceLists.h"

#include <functional>
#include <memory>
#include <vector>

class tClap;
class tKey;
class tListOfClaps;
class tListOfPitch;
class tPitchItem;
class tVoiceItemPitchList;
class tVoiceStaff;
struct tInputCursor;

enum class tCalcNeeded : uint8_t { cnAll, cnSizeChange, cnNoteChange, cnInputCursor, cnNone };

// The rows and bars fully in view; -1 when none.
struct tStaffVisibleRows
{
  int TopVisibleRowFull = -1;
  int BottomVisibleRowFull = -1;
  int FirstFullBar = -1;
  int LastFullBar = -1;
  void Clear() { *this = tStaffVisibleRows(); }
};

// The sender and the new zoom.
using tStaffZoomChangedEvent = std::function<void(QObject*, double)>;

class tInstStaff : public tInstOffscreenBase
{
public:
  explicit tInstStaff(QWidget* aParent = nullptr);
  ~tInstStaff() override;

  // ---- options ----
  tTTFStyle TTFStyle() const { return fTTFStyle; }
  // A new style replaces the renderer and requests a full recalculation; the same style does nothing.
  void SetTTFStyle(tTTFStyle aValue);
  tStaffTruetype* TTF() const { return fTTF.get(); }
  tStaffTimeNotationMode TimeNotationMode() const { return fTimeNotationMode; }
  // Always requests a full recalculation, even for an unchanged mode.
  void SetTimeNotationMode(tStaffTimeNotationMode aValue);
  bool ShowPitchCurve() const { return fShowPitchCurve; }
  void SetShowPitchCurve(bool aValue);
  bool ShowClaps() const { return fShowClaps; }
  void SetShowClaps(bool aValue);
  bool ShowBarNumbers() const { return fShowBarNumbers; }
  void SetShowBarNumbers(bool aValue) { fShowBarNumbers = aValue; }
  bool SelectedVoiceSelectedItemMode() const { return fSelectedVoiceSelectedItemMode; }
  void SetSelectedVoiceSelectedItemMode(bool aValue) { fSelectedVoiceSelectedItemMode = aValue; }
  bool MouseControlsAccidentals() const { return fMouseControlsAccidentals; }
  void SetMouseControlsAccidentals(bool aValue) { fMouseControlsAccidentals = aValue; }
  tStaffZoomChangedEvent OnZoomChanged;

  // ---- recalculation ----
  tCalcNeeded CalcNeeded() const { return fCalcNeeded; }
  // Stores the level as it is (no comparison with the pending one).
  void SetCalcNeeded(tCalcNeeded aValue) { fCalcNeeded = aValue; }
  // The pending level becomes the lower of it and aValue; aInvalidateAll repaints the control.
  // aCaller names the requester for diagnostics only.
  void SetRecalculate(tCalcNeeded aValue, bool aInvalidateAll, const char* aCaller);
  // Performs the next stage of the pending work (see the file comment).
  void DoRecalculateStep();
  double ShortestNoteLengthInv() const { return fShortestNoteLengthInv; }

  // ---- layout ----
  // The pixel width of aLength ticks: the score's shortest note value gets a base width, longer
  // notes proportionally more, spaced by the time-notation mode unless aFixed (proportional).
  // 0 without score and for lengths not above 0.
  int CalcNoteWidth(int aLength, bool aFixed) const;
  // The notation tone at whose height a rest sits on a stave of the clef.
  static int GetRestNotationTone(tClefType aClefType);
  // The x positions in front of the first bar, from aLeft: clef, key signature, tonic tones,
  // time signature and the first bar itself (into the sheet).
  void CalculateFirstBarElements(int aLeft);
  // The stave's top and bottom margins (hundredths of a line height) from its highest and lowest
  // tone (below 1: none) and what it shows above and below the notes; aSetMinimum also stores
  // the margins the tones need as the stave's minimums.
  void ExpandStaffMargins(bool aSetMinimum, int aStaveIndex, int aHighestTone, int aLowestTone);
  // Every stave from its own highest and lowest tones; never while a tone is being dragged.
  void ExpandAllStaffMargins(bool aSetMinimum);

  // ---- play cursor ----
  bool PlayCursorEnabled() const { return fPlayCursorEnabled; }
  // Switching off also stops playing and placing by click.
  void SetPlayCursorEnabled(bool aValue);
  bool PlayCursorPlaying() const { return fPlayCursorEnabled && fPlayCursorPlaying; }
  void SetPlayCursorPlaying(bool aValue) { fPlayCursorPlaying = aValue; }
  bool PlayCursorEnabledClick() const { return fPlayCursorEnabled && fPlayCursorEnabledClick; }
  void SetPlayCursorEnabledClick(bool aValue) { fPlayCursorEnabledClick = aValue; }
  // The room below a stave the play cursor's mark takes (pixels); 0 while the cursor is disabled.
  int GetPlayCursorSpace(bool aLarge) const;

  // ---- zoom ----
  // Clamped to 50..300 (times 0.7 on small screens); the line height follows the screen scale.
  void SetZoom(double aZoom);
  double GetZoom() const;
  // The zoom rounded, followed by "%".
  QString ZoomStr() const;
  int LineHeight() const { return fLineHeight; }
  int NoteHeadVertMargin() const { return fNoteHeadVertMargin; }
  // The vector symbols, scaled to the line height (1 at line height 10).
  const tInstVectorSymbols& VectorSymbols() const { return *fVectorSymbols; }

  // ---- measures (pixels of the bitmap) ----
  int GetScaled(int aPercent) const { return (aPercent * fLineHeight + 50) / 100; }
  double GetScaledF(double aScale) const { return aScale * fLineHeight; }
  int GetThinLineWidth() const { return fLineHeight < 20 ? 1 : 2; }
  int PixelsToSemitones(int aPixels) const { return aPixels * 24 / (7 * fLineHeight); }

  // ---- selected voice ----
  // The voice list's selected voice when the list is editable or shows a selected voice.
  tVoiceStaff* GetSelectedVoice() const;
  // -1 without score.
  int GetSelectedVoiceIndex() const;
  // With the selected-voice option on and another voice: solo off, aVoice selected, and
  // ieSelectedVoiceChanged posted.
  void SetSelectedVoice(tVoiceStaff* aVoice);
  bool GetAutoChangeSelectedVoice() const;
  // The option is on, a voice is selected and the score allows its solo.
  bool GetSoloSelectedVoiceEnabled() const;
  bool GetSoloSelectedVoice() const;
  // When enabled and different: the score's solo flag, and ieSoloSelectedVoiceChanged posted.
  void SetSoloSelectedVoice(bool aValue);
  // The tonic is shown in the first row only.
  bool IsShowingTonicInRow(int aRowIndex) const;
  // The count-in click sits in the first row of a timed score that shows its time signature.
  bool IsCountInClickRow(int aRowIndex) const;

  // ---- tone range offered for input on the selected voice's stave ----
  int GetLowestTone() const override;
  int GetHighestTone() const override;

  // Binds the renderer to the painter about to draw on the bitmap (nullptr: unbound).
  void SetTargetCanvas(QPainter* aCanvas);

  void Resized() override;

protected:
  // The stages of DoRecalculateStep.
  void DoRecalculateBasicValues();
  void DoRecalculateSizeChange();
  void DoRecalculateNoteChange();
  void DoRecalculateInputCursor();

private:
  void ReleaseTTF();
  // The tone range's margin in pixels: 14 line heights while a tone is dragged, else the
  // stave's bottom (aLowest) or top margin.
  int ToneRangeMargin(const tStave& aStave, bool aLowest) const;
  // The selected voice's destination stave (for the lowest tone the F part of a grand staff).
  tStave* ToneRangeStave(bool aLowest) const;

  int fLineHeight = 0;
  bool fMouseControlsAccidentals = false;
  int fNoteHeadVertMargin = 0;
  bool fAllowMouseMovement = true;
  tCalcNeeded fCalcNeeded = tCalcNeeded::cnAll;
  QRect fCachedInputCursorRect;
  std::unique_ptr<tInstVectorSymbols> fVectorSymbols = std::make_unique<tInstVectorSymbols>();
  tTTFStyle fTTFStyle = tTTFStyle::ttNone;
  std::unique_ptr<tStaffTruetype> fTTF;
  double fShortestNoteLengthInv = 1.0 / 300;
  QPainter* fTargetCanvas = nullptr;
  bool fShowClaps = true;
  bool fShowPitchCurve = false;
  tStaffTimeNotationMode fTimeNotationMode = tStaffTimeNotationMode::tnTimeProportional;
  bool fShowBarNumbers = false;
  int fBarPlaying = -1;
  tStaffVisibleRows fVisibleRows;
  bool fPlayCursorEnabled = false;
  bool fPlayCursorPlaying = false;
  bool fPlayCursorEnabledClick = false;
  bool fSelectedVoiceSelectedItemMode = false;

  // =============================================================================================
  // Painting (uInstStaff_Paint*.cpp)
  //
  // The whole score is drawn into the offscreen bitmap in one pass (PaintStaff) whenever a
  // recalculation is pending: background, then per row the stave lines, brackets, clefs, stave
  // markings, key and time signatures and bar numbers; the tonic tones, stave labels and swing
  // marking; the input cursor; the notes time position by time position (heads moved apart
  // first), then per voice beams, tuplets, ties, rests and tone steps; bar lines; page label,
  // add-on items (claps, pitch curve), play cursor and the bar being played. Every section
  // reports its own exception and the pass goes on; an insane note ends the pass.
public:
  // Runs the paint pass when a recalculation is pending (once more after an automatic zoom).
  void PaintToOffscreenBmp(const QRectF& aClientRect) override;
  // The base's handling; the staff artwork is kept when the frames are a tImagesStaff.
  void SetFrames(tImagesFrame* aValue) override;
  tImagesStaff* StaffFrames() const { return fStaffFrames; }
  // Replaces the renderer, the style staying (tests install a recording renderer).
  void ReplaceTTF(std::unique_ptr<tStaffTruetype> aTTF);
  // The paint pass over the whole bitmap (nothing without a score).
  void PaintStaff(const QRectF& aClientRect);
  // Brush (aFill) and pen (aStroke) colour: silver for grayed items, else black.
  void SetDrawColor(bool aGrayed, bool aFill, bool aStroke);
  // The colour of a note, and of a rest (no drag colour), by its options and relation.
  static tAlphaColor NoteColor(const tNote& aNote);
  static tAlphaColor RestColor(const tNote& aNote);

  // ---- per row ----
  void DrawStaffLines(int aRowIndex);
  void DrawBrackets(int aRowIndex);
  void DrawClefs(int aRowIndex);
  void DrawStaveMarkings(int aRowIndex);
  void DrawKeySignature(int aRowIndex, const tKey& aKey);
  void DrawTimeSignatures(int aRowIndex);
  void CalculateStaveMarkings();
  // aKind 1: question voices, 2: answer voices.
  void CalculateStaveMarkingVoices(const tStaffVoiceArray& aVoices, int aKind, bool aAnswered, bool aChords);
  // True when there was something to show; aRowIndex is the row whose staves the ledger lines use.
  bool DrawTonicTones(int aRowIndex);
  void DrawStaveLabels();
  void DrawSwingMarking();
  void DrawBarLines();
  void DrawPageLabel();
  void DrawGenericItems();
  // Draws (aVisible) or covers with the background the bar being played.
  void DrawBarPlayingLine(int aBarNum, bool aVisible);
  void DrawPlayCursor(const QRectF& aRect, bool aVisible);
  void DrawClap(const tClap& aClap);
  // Each clap in order; the first exception is reported and ends the drawing.
  void DrawClaps(const tListOfClaps& aClaps);
  void DrawPitchCurve(tVoiceItemPitchList& aItem, const tListOfPitch& aList, bool aIncremental);
  // The input cursor's rectangle; without aRecalculate the cached one.
  virtual QRect GetInputCursorRect(const tInputCursor& aCursor, bool aRecalculate);

  // ---- notes ----
  // The time-position loop; false when an insane note ended it.
  bool DrawNotesAtTimePositions();
  void DrawLedgerLines(const tNote& aNote, const tRect& aStaveRect);
  void DrawNote(tVoiceStaff& aVoice, tNote& aNote);
  void DrawNoteLabel(tNote& aNote);
  void DrawEvaluation(const tNote& aNote);
  // Per visible voice index.
  void DrawBeams(int aVisibleVoiceIndex);
  void DrawTuplets(int aVisibleVoiceIndex);
  void DrawTupletBracket(tVoiceStaff& aVoice, int aFirst, int aLast);
  void DrawTies(int aVisibleVoiceIndex);
  void DrawRests(int aVisibleVoiceIndex);
  void DrawToneSteps(int aVisibleVoiceIndex);

private:
  void DrawPitchCurvePoint(tVoiceItemPitchList& aItem, const tPitchItem& aPitch);
  void DrawPitchCurveSegment(tVoiceItemPitchList& aItem, const tPitchItem& aPitch);
  // Fills a beam rectangle (top and bottom exchanged when reversed).
  void DrawBeamRect(double aLeft, double aTop, double aRight, double aBottom);
  // The staff background over aRect; opaque white without staff artwork.
  void DrawBackground(const QRectF& aRect);
  // What the painting reads of the play cursor and the page label (uInstStaff_Paint.cpp).
  tRectF PaintPlayCursorRect() const;
  bool PaintPlayCursorSetMode() const;
  tLabelPage* PaintPageLabel() const;
  // The tonic tones and first tone in their parentheses (DrawTonicTones after its checks).
  bool PaintTonicTones(int aRowIndex);
  // Moves the heads at one time position apart (the layout's ArrangeNotes).
  void PaintArrangeNotes(int32_t aPosition, const std::vector<int>& aIndexes);

  tImagesStaff* fStaffFrames = nullptr;
  QPointF fCurrentPoint;
  int fPitchCurvePreviousRowIndex = 0;
};
