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
//
// What the layout leaves for painting (all in offscreen-bitmap pixels, y growing downward):
// - the sheet (GetVoices()->SheetParams()): ClefLeft, KeySignatureLeft, KeySignWidth,
//   TonicTonesLeft, TimeSignatureLeft, TimeSignatureWidth, FirstBarLeft; RowHeight and
//   SystemRowRects (one per row, margins included); ScoreRect (the whole score);
// - each bar (Bars()[b]): BarRect (absolute; a row's bars share its top and bottom), RowIndex,
//   StaveLinesTop/StaveLinesBottom and LineType (from the last notes placed in the bar);
// - each stave: RowRects[row] (the rectangle of its lines in that row: Top is the top line,
//   Bottom the bottom line + 1), its pixel margins and TonicTonesRect;
// - each note of a visible voice after the note stage: XPos (absolute head centre), YPos (head
//   centre), Width (distance to the next note), NoteRect (head plus stem), StemOriginOffset,
//   IsOnStaveLine, VoiceIndex (index among the visible voices), DrawnAccidental and
//   AccidentalOffset (columns to the left, -1 without accidental), the label's place;
//   ClickRect for the selected voice. ArrangeNotes (called by painting per time position) moves
//   heads that meet; beams, ties across rows and stems to beams are painting's (they read the
//   note's bar row: Bars()[note->BarNum()].RowIndex).
// - the cursors: CachedInputCursorRect(), GetPlayCursorRect(), GetCountInClickRect().

#include "controls/uHelpHints.h"
#include "controls/uVectorSymbols.h"
#include "glyphs/uTruetype.h"
#include "input/uInstBase.h"
#include "score/uVoiceLists.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QScrollBar;
class QTimer;
class tLabelPage;
class tVoiceStaff;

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
// The sender, the floating note toolbar's position (-1: below the view) and the scroll bar's
// margin (0 while the scroll bar is hidden).
using tFitFloatingBarProc = std::function<void(QObject*, int, int)>;

// What the note toolbar's current tool makes of a click on the staff.
enum class tNoteToolbarState : uint8_t { ntsNormal, ntsNoNote, ntsRest, ntsTie, ntsEraser, ntsPlayCursor };

// The tallest offscreen bitmap the staff makes (pixels); a longer score is cut there.
inline constexpr int cStaffMaxBitmapSize = 32767;

class tInstStaff : public tInstOffscreenBase, public iMultiHelpTopic
{
public:
  explicit tInstStaff(QWidget* aParent = nullptr);
  ~tInstStaff() override;

  // ---- artwork and help ----
  // The base's handling; the frames are kept as staff artwork when they are (else none).
  void SetFrames(tImagesFrame* aValue) override;
  // The staff artwork (background, input cursor, accidental pop-up); nullptr without.
  tImagesStaff* StaffFrames() const { return fStaffFrames.data(); }
  // Up to three topics in control coordinates: the tonic tones (6738), the first stave marking
  // (6740) and the play cursor (6736), each only while its point lies inside the control.
  tHelpTopicDataArray GetHelpTopics() override;
  // The renderer is bound to a painter.
  bool DebugTest() const;
  // The accidental chosen by dragging (cursor use, value 0), owned.
  tAccidental& TmpDragAccidental() const { return *fTmpDragAccidental; }
  // The edit manager's cursor accidental; nullptr until an exercise is assigned.
  tAccidental* CursorAccidental() const { return fCursorAccidental; }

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
  // Told the floating position and the scroll-bar margin whenever either changes (PrepareSheet).
  tFitFloatingBarProc OnFitFloatingBar;
  // The staff's own page label (nullptr until the score names a page label); it shows the
  // score's caption above the first row. Laid out in the bitmap's pixels.
  tLabelPage* PageLabel() const { return fPageLabel.get(); }
  tNoteToolbarState NoteToolbarState() const { return fNoteToolbarState; }
  void SetNoteToolbarState(tNoteToolbarState aValue) { fNoteToolbarState = aValue; }

  // ---- recalculation ----
  tCalcNeeded CalcNeeded() const { return fCalcNeeded; }
  // Stores the level as it is (no comparison with the pending one).
  void SetCalcNeeded(tCalcNeeded aValue) { fCalcNeeded = aValue; }
  // The pending level becomes the lower of it and aValue; aInvalidateAll repaints the control.
  // aCaller names the requester for diagnostics only.
  void SetRecalculate(tCalcNeeded aValue, bool aInvalidateAll, const char* aCaller);
  // Performs the next stage of the pending work (see the file comment). The sheet stage may give
  // the offscreen bitmap a new height, so no painter may be open on the bitmap during the call:
  // bind a painter (SetTargetCanvas) and open it on the bitmap after the call.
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

  // The sheet stage (cnSizeChange): first-bar elements, note x positions (relative to their
  // bar), stave margins, bar widths, the flow of bars into rows for the view's width, the
  // bitmap's height (at least the client's, at most cStaffMaxBitmapSize), the floating bar and
  // the visible rows.
  void PrepareSheet();
  // The horizontal merge of all visible voices: every note's x (relative to its bar) and width
  // (the distance to the next note; its own length for a voice's last note), every bar's width
  // and line type. aFirstChangedBar: the first bar whose width changed, -1 when none.
  void CalculateNotePositions(int& aFirstChangedBar);
  // The note stage of the visible voice aVoiceIndex: each note's voice index, position and
  // rectangles (SetNotePositionRect), drawn accidental and accidental offset.
  void PrepareNotes(int aVoiceIndex);
  // Makes the note's x absolute and sets its y (head centre), on-a-line flag, stem origin
  // offset, note rectangle and the place of its label. Also used for tonic tones.
  void SetNotePositionRect(tNote* aNote, tVoiceStaff* aVoice);
  // Moves apart the heads of the notes that start at aPosition (absolute ticks): aIndexes holds
  // per visible voice the index of its first note there, aHigh is the last index of aIndexes.
  // A head that meets an earlier head (same x, less than a line height apart) moves right by
  // the earlier head's extent, by two thirds of it at a second; its accidental moves one column.
  // Painting calls it for every time position before drawing the notes there.
  void ArrangeNotes(int aPosition, const std::vector<int>& aIndexes, int aHigh);
  // The click rectangles of the voice's notes in aBarList (all bars when empty). aMode 0
  // computes every note, 1 only notes whose rectangle is empty, 2 empties every rectangle.
  // True when any rectangle changed.
  bool CalculateClickRects(tVoiceStaff* aVoice, const std::vector<int32_t>& aBarList, int aMode);
  // CalculateClickRects of the bar at the point for each listed voice (indexes of the score);
  // the result of the last voice computed, false when none.
  bool CalculateClickRectsAtPoint(int aX, int aY, const std::vector<int32_t>& aVoiceIndexes, int aMode);
  // The add-on items (claps, pitches) of every visible voice against the sheet.
  void CalculateGenericItems();
  // The sub-bar range's marks; empty until sub-bar selection is built.
  void CalculateSubBarPositions() {}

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
  const tNotePosition& PlayCursorPosition() const { return fPlayCursorPosition; }
  const tVoiceNoteIndex& PlayCursorSelectedNote() const { return fPlayCursorSelectedNote; }
  // Stores a changed value only.
  void SetPlayCursorSelectedNote(const tVoiceNoteIndex& aValue);
  // The note toolbar's play-cursor tool is active.
  bool PlayCursorSetMode() const { return fNoteToolbarState == tNoteToolbarState::ntsPlayCursor; }
  // Bar -1, position -1 when the count-in mark is shown in row 0, else bar 0, position 0.
  tNotePosition GetPlayCursorStartPosition() const;
  // The note PlayCursorSelectedNote names; nullptr when none.
  tNote* GetPlayCursorNote() const;
  // The play cursor's line in bitmap pixels: one pixel wide at the middle of its anchor note (or
  // of the count-in mark, or of an empty voice's input cursor), spanning the sheet's
  // play-cursor rectangle of the bar. Empty while disabled, without soShowBarPlaying or anchor.
  tRectF GetPlayCursorRect() const;
  // Where the play cursor's help points: (0, 0) for an empty cursor rectangle.
  tPoint GetPlayCursorPoint() const;
  // The count-in mark's click rectangle: the stave's grand-row rectangle narrowed to the time
  // signature. Empty without score or for a negative stave.
  tRect GetCountInClickRect(int aStaveIndex, int aRowIndex) const;

  // ---- selected item of the selected voice ----
  // Marks the selected voice's selected item (opSelected) and unmarks the previous one.
  void UpdateSelectedVoiceSelectedItem();
  // Moves the selected option from aOld to aNew (either may be invalid); a change asks for a
  // full recalculation.
  void SetSelectedVoiceSelectedItemOptions(const tVoiceNoteIndex& aNew, const tVoiceNoteIndex& aOld);
  const tVoiceNoteIndex& SelectedVoiceSelectedItem() const { return fSelectedVoiceSelectedItem; }

  // ---- input cursor ----
  // The rectangle (bitmap pixels) of the selected voice's input cursor: without aRecalculate
  // the cached one; else computed from the click rectangles and cached.
  virtual tRect GetInputCursorRect(const tInputCursor& aCursor, bool aRecalculate);
  // The input cursor's rectangle as last calculated; the painting draws the cursor there.
  const tRect& CachedInputCursorRect() const { return fCachedInputCursorRect; }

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
  // The score's screen scale (bitmap pixels per logical unit); 1 until the program has set it.
  static double StaffScreenScale();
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
  // The point (bitmap pixels) lies in the stave's tonic-tones click rectangle of a row that
  // shows the tonic of a key with a tonic type.
  bool IsOnTonicTones(const tStave* aStave, int aRowIndex, int aX, int aY) const;
  // The point lies in the count-in mark of a row that has one, with the play-cursor tool active.
  bool IsOnCountInClick(int aStaveIndex, int aRowIndex, int aX, int aY) const;
  // The point lies in the stave's marking click rectangle of the row.
  bool IsOnStaveMarking(const tStave* aStave, int aRowIndex, int aX, int aY) const;
  // Asks the manager to play the key's tonic tones (iePlayLeadIn), when the key has a tonic type.
  void PlayTonicTones();

  // ---- tone range offered for input on the selected voice's stave ----
  int GetLowestTone() const override;
  int GetHighestTone() const override;

  // ---- scrolling ----
  // The vertical scroll bar at the client's right: shown while the bitmap is taller than the
  // view, maximum = bitmap height - viewport height, page step = viewport height.
  QScrollBar* ScrollBar() const { return fScrollBar; }
  // The scroll bar's width in logical units, whether shown or not.
  int ScrollBarWidth() const;
  void UpdateScrollBar();
  // The scroll bar's change: the viewport's top follows, the visible rows are recalculated and
  // the control repaints.
  void ScrollBarChange();
  // The rows and bars fully inside the viewport.
  void CalculateVisibleRows();
  const tStaffVisibleRows& VisibleRows() const { return fVisibleRows; }
  // 150, 120 on small and 100 on very small screens.
  double GetMinimumHeight() const override;
  // The next paint fits two rows into the view (DoAutoZoom2rows).
  void AutoZoom2rows() { fDoAutoZoom = true; }
  bool AutoZoomPending() const { return fDoAutoZoom; }
  // One automatic zoom step; true when it set a zoom. The step itself comes with the zoom
  // buttons: until then it only clears the pending request.
  bool DoAutoZoom2rows();

  // Binds the renderer to the painter about to draw on the bitmap (nullptr: unbound).
  void SetTargetCanvas(QPainter* aCanvas);
  QPainter* TargetCanvas() const { return fTargetCanvas; }

  // The base's resize, the scroll bar (placed at the client's right and brought up to date), the
  // page label's size and a request for the sheet stage.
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
  // The accidental column of a block-chord note (PrepareNotes).
  void StaggerAccidental(tNote& aNote, tNote* aPrevious, tNote* aBeforePrevious) const;
  // Places the note's label above or below it (SetNotePositionRect).
  void PlaceNoteLabel(tNote& aNote, const tVoiceStaff& aVoice, const tStave& aStave, const tRect& aRowRect);
  // One comparison of ArrangeNotes: aNote against the earlier aEarlier.
  void ArrangeNotePair(tNote& aNote, const tNote& aEarlier) const;
  // Page label step of CalculateFirstBarElements.
  void UpdatePageLabel(const tSheetParams& aSheet);

  int fLineHeight = 0;
  bool fMouseControlsAccidentals = false;
  int fNoteHeadVertMargin = 0;
  bool fAllowMouseMovement = true;
  tCalcNeeded fCalcNeeded = tCalcNeeded::cnAll;
  tRect fCachedInputCursorRect;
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
  tVoiceNoteIndex fSelectedVoiceSelectedItem;
  tNotePosition fPlayCursorPosition;
  tVoiceNoteIndex fPlayCursorSelectedNote;
  tNoteToolbarState fNoteToolbarState = tNoteToolbarState::ntsNormal;
  std::unique_ptr<tLabelPage> fPageLabel;
  QPointer<tImagesStaff> fStaffFrames;
  std::unique_ptr<tAccidental> fTmpDragAccidental;
  tAccidental* fCursorAccidental = nullptr;
  bool fDoAutoZoom = false;
  QScrollBar* fScrollBar = nullptr;          // child widget
  QTimer* fBarPlayingScrollTimer = nullptr;  // child object, stopped until bar following scrolls
  int fToolbarScrollbarMargin = 0;
  int fToolbarFloatingPosition = 0;
};
