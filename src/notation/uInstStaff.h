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
//   ClickRect for the selected voice. Once per layout, before anything is drawn, the paint
//   moves heads that meet (ArrangeNotes per time position), sets the accidental columns and
//   brings beamed stems' rectangles to their beams (PrepareDrawing); ties across rows and the
//   drawing of rows read the note's bar row: Bars()[note->BarNum()].RowIndex.
// - the cursors: CachedInputCursorRect(), GetPlayCursorRect(), GetCountInClickRect().

#include "controls/uCtrlSkinBtn.h"
#include "controls/uHelpHints.h"
#include "controls/uVectorSymbols.h"
#include "glyphs/uTruetype.h"
#include "input/uInstBase.h"
#include "input/uMngrMsg.h"
#include "score/uVoiceLists.h"

#include <QLineF>
#include <QPointer>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QScrollBar;
class QTimer;
class tCtrlSkinBtnIcon;
class tVoiceItemClapList;
class tClap;
class tKey;
class tLabelPage;
class tLabelStave;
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
// The sender, the floating note toolbar's position (-1: below the view) and the scroll bar's
// margin (0 while the scroll bar is hidden).
using tFitFloatingBarProc = std::function<void(QObject*, int, int)>;

// What the note toolbar's current tool makes of a click on the staff.
enum class tNoteToolbarState : uint8_t { ntsNormal, ntsNoNote, ntsRest, ntsTie, ntsEraser, ntsPlayCursor };

// Which sub-bar mark a press has grabbed.
enum class tIsSubBarMouseDownMode : uint8_t { smdOff, smdStartBar, smdEndBar };
// The sender and the new position of the dragged mark (a note's position).
using tOnSubBarPositionChangedEvent = std::function<void(QObject*, const tNotePosition&)>;
// The pointer's shape by what a click would do.
enum class tMouseCursorMode : uint8_t {
  mcmNotSet,
  mcmNone,
  mcmInitialize,
  mcmDefault,
  mcmInputCursor,
  mcmSelectNote,
  mcmInsertNote,
  mcmChangeNote
};
// How the mouse looks for a note: notes only, notes and rests, the nearest note.
enum class tDetectNoteMode : uint8_t { dnmNotes, dnmNotesAndRests, dnmNearest };
KV_ENUM_LAST(tDetectNoteMode, dnmNearest)
using tDetectNoteModes = tSet<tDetectNoteMode>;
// A note of a voice with its distance (pixels) from the pointer; -1, -1, -1 when empty.
struct tVoiceNoteIndexDist
{
  int VoiceIndex = -1;
  int NoteIndex = -1;
  double Dist = -1;
};

// The tallest offscreen bitmap the staff makes (pixels). The bitmap holds the view only, so no
// score is cut by it.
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
  // Unassigned again once that manager is gone.
  tAccidental* CursorAccidental() const { return fCursorAccidentalOwner ? fCursorAccidental : nullptr; }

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
  // Out of the mode the selected voice's selected item is no longer marked.
  void SetSelectedVoiceSelectedItemMode(bool aValue);
  // The voice is being entered: its input cursor shows, or (selected-item mode) its selected item.
  bool IsEntered(tVoiceStaff* aVoice) const;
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
  // Performs the next stage of the pending work (see the file comment). Painting runs it before
  // it draws (RunLayout).
  void DoRecalculateStep();
  double ShortestNoteLengthInv() const { return fShortestNoteLengthInv; }

  // ---- layout ----
  // The pixel width of aLength ticks: the score's shortest note value gets a base width, longer
  // notes proportionally more, spaced by the time-notation mode unless aFixed (proportional).
  // 0 without score and for lengths not above 0.
  int CalcNoteWidth(int aLength, bool aFixed) const;
  // The least room (pixels) from the notes that start at aPosition to those that start at aNext
  // (aFrom and aTo per visible voice the index of its first note there, as NotesAtPosition has
  // them): what the first stand right of their place (heads, a head set beside the stem, dots, a
  // flag) and the next left of theirs (heads and their signs in columns), with a clearance. The
  // merge gives two times of one bar at least this room whatever their values.
  int LeastRoomBetween(int aPosition, const std::vector<int>& aFrom, int aNext, const std::vector<int>& aTo) const;
  // The notation tone at whose height a rest sits on a stave of the clef.
  static int GetRestNotationTone(tClefType aClefType);
  // The x positions in front of the first bar, from aLeft: clef, key signature, tonic tones,
  // time signature and the first bar itself (into the sheet).
  void CalculateFirstBarElements(int aLeft);
  // The stave's top and bottom margins (hundredths of a line height) from its highest and lowest
  // tone (below 1: none) and what it shows above and below the notes; aSetMinimum also stores
  // the margins the tones need as the stave's minimums.
  void ExpandStaffMargins(bool aSetMinimum, int aStaveIndex, int aHighestTone, int aLowestTone);
  // The room (hundredths of a line height) a stave's label needs above the stave: the label's
  // line a clearance above what the stave draws over its lines (aHighestTone below 1: no notes
  // of its own count), or its gap above the bare stave. 0 without a label.
  int StaveLabelRoom(const tStave& aStave, int aStaveIndex, int aHighestTone) const;
  // What a stave draws over its top line (hundredths of a line height): its highest tone's head
  // reaching aHeadReach over the head's centre and the stems up, at least aLeast (into aNotes,
  // when given); the note labels above, lead-sheet chords; and tuplets' numbers (higher on the
  // one-line stave, whose stems rise from the line itself). aHighestTone below 1: no notes count.
  int StaveDrawsAbove(const tStave& aStave, int aHighestTone, int aHeadReach, int aLeast, int* aNotes = nullptr) const;
  // The tonic tones shown (aTonics) and the first tone shown beside them (aFirst).
  std::vector<const tNote*> TonicTonesShown(bool aTonics, bool aFirst) const;
  // Every stave from its own highest and lowest tones; never while a tone is being dragged.
  void ExpandAllStaffMargins(bool aSetMinimum);

  // The sheet stage (cnSizeChange): first-bar elements, note x positions (relative to their
  // bar), stave margins, bar widths, the flow of bars into rows for the view's width, the
  // score's height in pixels (at least the client's: ScoreHeight()), the floating bar and the
  // visible rows.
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
  // A chord's heads stand on the two sides of its stem (ArrangeChord); a head that meets a rest
  // or an earlier voice's head (same x, less than a line height apart) moves right by the width
  // of the heads (at a second, too); its accidental moves one column (painting then sets the
  // accidentals of the position in columns: SetAccidentalColumns).
  // Painting calls it for every time position once per layout, before anything is drawn.
  void ArrangeNotes(int aPosition, const std::vector<int>& aIndexes, int aHigh);
  // The notes of each visible voice that start at aPosition (aIndexes as ArrangeNotes has them),
  // one list per voice; a voice whose notes are not drawn has an empty list unless
  // aWithHiddenNotes.
  std::vector<std::vector<tNote*>> NotesAtPosition(int aPosition, const std::vector<int>& aIndexes,
                                                   bool aWithHiddenNotes = false) const;
  // The labels of the notes at aPosition, once their heads and accidentals are set: each clears
  // the heads, signs and stems of its time, the lines of every stave of its row and the labels
  // placed before it.
  void ArrangeLabels(int aPosition, const std::vector<int>& aIndexes);
  // The labels of one voice in one row on one side of their notes (a chord progression's chord
  // symbols) stand on one line: the one that clears what each of them cleared where it was
  // arranged. A label that meets a neighbour of its line there passes it.
  void AlignLabelRows();
  // The click rectangles of the voice's notes in aBarList (all bars when empty). aMode 0
  // computes every note, 1 only notes whose rectangle is empty, 2 empties every rectangle.
  // True when any rectangle changed.
  bool CalculateClickRects(tVoiceStaff* aVoice, const std::vector<int32_t>& aBarList, int aMode);
  // CalculateClickRects of the bar at the point for each listed voice (indexes of the score);
  // the result of the last voice computed, false when none.
  bool CalculateClickRectsAtPoint(int aX, int aY, const std::vector<int32_t>& aVoiceIndexes, int aMode);
  // The add-on items (claps, pitches) of every visible voice against the sheet.
  void CalculateGenericItems();
  // The sub-bar range's marks (uInstStaff_SubBars.cpp).
  void CalculateSubBarPositions();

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
  // play-cursor rectangle of the bar, its foot (where the triangle ends) raised to
  // CursorBottomUnder. Empty while disabled, without soShowBarPlaying or anchor.
  tRectF GetPlayCursorRect() const;
  // Where the triangle at aX in bar aBar ends below the stave of aReference (the lower stave of
  // a grand staff): 0.7 line heights below the stave's bottom line and below what the stave
  // draws under itself in the triangle's width (heads, stems, evaluation symbols, labels below
  // the notes), never below the foot of the room the stave keeps below itself.
  double CursorBottomUnder(const tVoiceStaff& aReference, int aBar, double aX) const;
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
  // Stave, ledger and tuplet lines: 1 pixel below line height 20, else 2, the line height and the
  // width counted in logical pixels, so that a staff zoomed small is drawn with the lines of the
  // others at every screen scale.
  int GetThinLineWidth() const
  {
    const double scale = StaffScreenScale();
    return std::max(1, int(std::nearbyint(scale * (fLineHeight < 20 * scale ? 1 : 2))));
  }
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
  // The score's height (ScoreHeight()): what is drawn, the lowest row and the note labels placed
  // below it with two pixels (× scale) of clearance, at least the client's height; not the sheet's bottom
  // margin, of which the drawing uses only part. Called when the rows are laid out and again
  // when the labels are arranged; tells OnFitFloatingBar of a new floating position or scroll
  // bar margin.
  void FitScoreHeight(int aFloatingPosition);
  int DrawnScoreBottom() const;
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
  // One automatic zoom step: two rows into the view's height, room for a second first-bar-wide
  // bar into its width; true when it set a zoom (uInstStaff_Zoom.cpp).
  bool DoAutoZoom2rows();
  // The next paint, once the layout is current, brings every staff of the row in view wholly
  // into view, the lowest with aBottomRoom control pixels below it (a note toolbar's row at the
  // view's bottom; within the score's bottom margin at the last row): it scrolls down, and when
  // the staves are taller than the view it first lowers the zoom for this view only (the zoom
  // is not reported through OnZoomChanged). ScrollToTop and ScrollToStart drop a pending request
  // and return to the zoom that was set before.
  void ScrollLowestStavesIntoView(int aBottomRoom = 0)
  {
    fScrollLowestStaves = true;
    fScrollLowestStavesRoom = std::max(0, aBottomRoom);
    update();
  }
  bool LowestStavesScrollPending() const { return fScrollLowestStaves; }
  // That scroll; true when it moved the view (uInstStaff_Zoom.cpp).
  bool DoScrollLowestStavesIntoView();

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
  // Moves a label that lies below its note down past the end of aStemmed's stem when that stem
  // points down and the label spans it (the stem stands at the head's left edge).
  void LowerLabelPastStem(tLabelNote& aLabel, const tNote& aStemmed) const;
  // The boxes a label keeps clear of: the note's head with its ledger lines (up to aStaveRect),
  // its accidental and (aWithStem) its stem as drawn.
  void AddNoteBoxes(const tNote& aNote, const tRect& aStaveRect, std::vector<tRect>& aBoxes,
                    bool aWithStem = true) const;
  // The key signature's signs on the stave whose top line is at aRowTop, as one box (empty when
  // the stave shows none).
  tRect KeySignatureBox(const tStave& aStave, int aRowTop) const;
  // What the row aRowIndex draws before its first bar on the stave, box by box: the clef, the key
  // signature and (in the first row) the time signature as drawn.
  std::vector<tRect> RowStartBoxes(const tStave& aStave, int aRowIndex) const;
  // Where DrawClefs draws the stave's clef in the row aRow.
  QPoint ClefPoint(const tStave& aStave, const tRect& aRow) const;
  // The height of a stave label's line of text as DrawStaveLabels draws it (pixels).
  double StaveLabelHeight(const tLabelStave& aLabel) const;
  // Calls aMeasure with a painter set to the staff's text font at aSize (as its texts are drawn):
  // the bound one, or with aScratch (or none bound) a painter of its own that shows nothing.
  void WithStaffTextFont(tAlphaColor aColor, int aSize, const std::function<void(QPainter&, const QFont&)>& aMeasure,
                         bool aScratch = false) const;
  // What the first row draws that a stave label keeps clear of, once the notes are arranged: the
  // staves' lines and key signatures, the notes' heads with their ledger lines, signs and stems
  // (beamed ones to the beam), every note label of the row, and the tonic tones and the first
  // tone with their signs and brackets (boxes in pixels).
  // What the tonic tones' brackets take round the heads' centres aTonicTones (a stave's
  // TonicTonesRect).
  tRect TonicBracketsRect(const tRect& aTonicTones) const;
  std::vector<tRect> StaveLabelObstacles() const;
  // The line joining the staves of a row at its start (none with one stave), as drawn.
  std::optional<QLineF> SystemLine(int aRowIndex) const;
  // The least room (pixels) between a stave label and what it stands above.
  double StaveLabelClearance() const { return std::max(2.0, 0.3 * fLineHeight); }
  // What a stave label keeps from the key signature besides the clearance (pixels).
  int StaveLabelKeyPad() const { return std::max(2, GetScaled(40)); }
  // Moves a label below its note down (one above it up) until a pixel or more lies between it
  // and each of aBoxes.
  void MoveLabelPastBoxes(tLabelNote& aLabel, const std::vector<tRect>& aBoxes) const;
  // The accidentals of the heads of one time position (aIndexes as ArrangeNotes has them), per
  // stave: from the top, each sign into the first column where it touches no other; the first
  // column ends 0.2 line heights before the leftmost head, the others follow leftwards.
  void SetAccidentalColumns(int aPosition, const std::vector<int>& aIndexes);
  // One comparison of ArrangeNotes: aNote against the earlier aEarlier (a rest, or notes of
  // different voices).
  void ArrangeNotePair(tNote& aNote, const tNote& aEarlier) const;
  // The chords of aGroup (one voice's notes at one time): per stave, its tones that hang on one
  // stem (not rests; a beamed chord's stem reaches the beam: DrawBeams).
  static std::vector<std::vector<tNote*>> ChordsOf(const std::vector<tNote*>& aGroup);
  // The side of a chord's stem (up, down), and whether it has one (not a whole note's).
  static bool ChordStemUp(const std::vector<tNote*>& aChord);
  static bool ChordHasStem(const std::vector<tNote*>& aChord);
  // The heads of a chord on the two sides of its stem, as in print: from the stem's foot, a head
  // a second (or a unison) from one on the stem's side stands on the other side, a head's width
  // aside; every head's stem origin becomes the stem's (ArrangeNotes).
  void ArrangeChord(const std::vector<tNote*>& aChord) const;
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
  tPlacementLog* fPlacements = nullptr;  // while RecordPlacements runs
  bool fPaintingStraight = false;        // while PaintClientStraight runs
  // A box in the target canvas's coordinates recorded in device pixels (with a log only).
  void Place(tPlacedKind aKind, const QRectF& aBox);
  // What aDraw places is recorded as one item of aKind: the box around all of it (a drawing of
  // several pieces that stands as one thing, like the swing marking).
  void PlaceAsOne(tPlacedKind aKind, const std::function<void()>& aDraw);
  // The box a straight line of aThickness covers.
  static QRectF LineBox(QPointF aFrom, QPointF aTo, double aThickness);
  // The rooms the notes of the visible voices get, and the input cursor's place, into the log.
  void RecordSpans(tPlacementLog& aLog);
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
  bool fScrollLowestStaves = false;
  int fScrollLowestStavesRoom = 0;
  double fZoomBeforeFit = 0;                 // the set zoom while a fitted one shows; 0: none
  QScrollBar* fScrollBar = nullptr;          // child widget
  QTimer* fBarPlayingScrollTimer = nullptr;  // child object, stopped until bar following scrolls
  int fToolbarScrollbarMargin = 0;
  int fToolbarFloatingPosition = 0;

  // =============================================================================================
  // Painting (uInstStaff_Paint*.cpp)
  //
  // The layout is in score pixels (y from the score's top; the scroll bar scrolls over
  // ScoreHeight()). The offscreen bitmap holds only the view: BufferTop() is the score y of its
  // first pixel row, and it follows the viewport when the view scrolls (the part still valid is
  // moved, only the uncovered band is drawn). A paint runs pending layout first (the stages of
  // DoRecalculateStep in their order, then what drawing derives from them once: heads moved
  // apart, accidental columns, beams, tonic tones, stave markings), then draws only the rows that
  // intersect the part of the view that is exposed and not yet drawn (PaintRows). The order
  // within rows: background, per row the stave lines, brackets, clefs, stave markings, key and
  // time signatures and bar numbers; the tonic tones, stave labels and swing marking; the input
  // cursor; the notes time position by time position, then per voice beams, tuplets, ties,
  // rests and tone steps; bar lines; page label, add-on items (claps, pitch curve), play cursor
  // and the bar being played. Every section reports its own exception and drawing goes on; an
  // insane note ends it.
public:
  // The paint of the control: pending layout, the bitmap brought to the view, the exposed part
  // that is not yet drawn drawn (the whole view when called outside a paint event).
  void PaintToOffscreenBmp(const QRectF& aClientRect) override;
  // Shows the view's part of the bitmap in the client.
  void PaintClient(QPainter& aCanvas, const QRectF& aClientRect) override;
  // The rows the view shows drawn straight onto aCanvas where the bitmap's copy would stand
  // (clipped to the client), the bitmap brought up to date first so that the view is the same;
  // the stave labels as texts. Always true.
  bool PaintClientStraight(QPainter& aCanvas, const QRectF& aClientRect) override;
  // Replaces the renderer, the style staying (tests install a recording renderer).
  void ReplaceTTF(std::unique_ptr<tStaffTruetype> aTTF);
  // The full pass: pending layout, then the whole view drawn anew (nothing without a score).
  void PaintStaff(const QRectF& aClientRect);
  // Draws the rows that intersect score pixels aTop..aBottom (exclusive) onto aCanvas, whose
  // transformation maps score pixels onto its device; nothing outside that band is touched and
  // no layout is done. The whole score: PaintRows(canvas, 0, ScoreHeight()).
  void PaintRows(QPainter& aCanvas, int aTop, int aBottom);
  // The height of the laid-out score in bitmap pixels, at least the view's.
  int ScoreHeight() const { return fScoreHeight; }
  // What the whole score places when painted (glyphs/uPlacements.h), for tests and tools: the
  // pending layout, then every row drawn with a log installed onto a scratch canvas (aPicture,
  // when given, receives the drawing: the bitmap's width, the score's height). The rooms the
  // notes get and the insertion cursor's place are in the log too. The view is not touched.
  tPlacementLog RecordPlacements(QImage* aPicture = nullptr);
  // The score y of the offscreen bitmap's first pixel row.
  int BufferTop() const { return fBufferTop; }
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

  // ---- notes ----
  // The time-position loop; false when an insane note ended it.
  bool DrawNotesAtTimePositions();
  void DrawLedgerLines(const tNote& aNote, const tRect& aStaveRect);
  // aChord: the chord of the note (ChordsOf), null for none.
  void DrawNote(tVoiceStaff& aVoice, tNote& aNote, const std::vector<tNote*>* aChord = nullptr);
  // A tone of a chord of several with a stem: its head, sign and dot, and the chord's stem and
  // flag once (with the head nearest the stem's end).
  void DrawChordTone(tNote& aNote, const std::vector<tNote*>& aChord);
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
  // The tonic tones and first tone in their parentheses (DrawTonicTones after its checks).
  bool PaintTonicTones(int aRowIndex);
  // The pending layout stages in their order (none without a score), then PrepareDrawing; true
  // when anything was laid out since the last drawing, here or by DoRecalculateStep called
  // directly (the drawn view is then marked out of date).
  bool RunLayout();
  // What drawing derives from the layout, once per layout: the stave markings, the heads of one
  // time position moved apart (only after the note stage ran: moving is not repeatable), the
  // accidental columns, and the beamed stems' ends and the rests inside beamed groups.
  void PrepareDrawing();
  // ArrangeNotes for every time position of the visible voices.
  void ArrangeAllNotes();
  // The beams' effect on the notes of the visible voice: note rectangles reach the beam, rests
  // inside a group move to the height of its extreme note.
  void ArrangeBeams(int aVisibleVoiceIndex);
  // The row painted by the PaintRows under way (all rows outside one); a note's row is its bar's.
  bool RowInPaint(int aRow) const { return aRow >= fPaintRowFirst && aRow <= fPaintRowLast; }
  bool NoteInPaint(const tNote& aNote) const;
  bool BarInPaint(int aBarNum) const;
  // The bitmap given the view's size and moved to the viewport's top: what stays in view is
  // moved, the rest of the view is marked to be drawn. False while a painter is open on it.
  bool SyncBuffer();
  // Draws the marked parts of the view that lie in aTop..aBottom (score pixels).
  void PaintBuffer(int aTop, int aBottom);
  // Opens aCanvas on the bitmap in score pixels (for drawing at once: bar highlight, claps,
  // pitches); false when the bitmap is null or already painted on.
  bool BeginBufferCanvas(QPainter& aCanvas);

  QPointF fCurrentPoint;
  int fPitchCurvePreviousRowIndex = 0;
  int fScoreHeight = 1;
  int fBufferTop = 0;
  QRegion fBufferDirty;                // score pixels of the view still to draw
  bool fBufferStale = true;            // the whole view is to be drawn
  QRect fExposed;                      // the paint event's rectangle (control coordinates) while one runs
  bool fNotesArranged = false;         // ArrangeAllNotes ran after the last note stage
  std::vector<tRect> fArrangedLabels;  // the labels ArrangeAllNotes placed so far
  // Each label ArrangeLabels placed: its voice, row and side, what it cleared (its time's notes,
  // the row's stave lines and starts) and its entry in fArrangedLabels.
  struct tArrangedLabel
  {
    tLabelNote* Label = nullptr;
    int Voice = 0;
    int Row = 0;
    bool Below = true;
    std::vector<tRect> Boxes;
    size_t Arranged = 0;
  };
  std::vector<tArrangedLabel> fLabelRows;
  // The ledger lines of the position SetAccidentalColumns arranged last: a sign of the next one
  // keeps clear of their right ends.
  struct tEarlierLedger
  {
    int Stave = 0;
    int Row = 0;
    double Top = 0;
    double Bottom = 0;
    double Right = 0;
  };
  std::vector<tEarlierLedger> fEarlierLedgers;
  bool fDrawingPrepared = false;  // PrepareDrawing ran after the last layout stage
  int fPaintRowFirst = 0;
  int fPaintRowLast = std::numeric_limits<int>::max();
  int fPaintTop = std::numeric_limits<int>::min();
  int fPaintBottom = std::numeric_limits<int>::max();

  // =============================================================================================
  // Interaction: sub-bar range and claps (uInstStaff_SubBars.cpp), zoom and scrolling
  // (uInstStaff_Zoom.cpp), play cursor, bar following and the manager's events
  // (uInstStaff_Events.cpp), hit testing and the mouse (uInstStaff_Mouse.cpp).
public:
  // ---- sub-bar range ----
  // Assigned: sub-bar selection is enabled; told the new position of a dragged mark.
  tOnSubBarPositionChangedEvent OnSubBarPositionChanged;
  bool GetSubBarPositionEnabled() const { return bool(OnSubBarPositionChanged); }
  // The marks: the bar and the x (bitmap pixels) in PositionInBar; invalid when none.
  const tNotePosition& SubBarPositionStart() const { return fSubBarPositionStart; }
  const tNotePosition& SubBarPositionEnd() const { return fSubBarPositionEnd; }
  tIsSubBarMouseDownMode IsSubBarMouseDownMode() const { return fIsSubBarMouseDownMode; }
  // The orange band over the range's bars (after the notes); nothing for a range in one bar.
  void DrawSubBars();
  void DrawSubBar(int aBarNum);
  // The clap being entered, drawn at once onto the bitmap and its rectangle repainted.
  void DrawClapNow(tVoiceItemClapList& aClapList);
  // The last clap once it has its end note; nothing for an empty list or an open clap.
  void DrawClapRelease(tVoiceItemClapList& aClapList);

  // ---- zoom and scrolling ----
  // The zoom buttons (plus: tag +10, minus: tag -10) and the label that shows the zoom.
  tCtrlSkinBtnIcon* ZoomButtonPlus() const { return fZoomButtonPlus; }
  tCtrlSkinBtnIcon* ZoomButtonMinus() const { return fZoomButtonMinus; }
  QLabel* ZoomLabel() const { return fZoomLabel; }
  // The host whose look the zoom buttons share (owned by the staff).
  tSkinBtnHost* ZoomButtonSkinBtnHost() const { return fZoomButtonSkinBtnHost.get(); }
  // A zoom button's click: the zoom changes by the button's tag and the label shows it.
  void ZoomButtonClick(tCtrlSkinBtnIcon* aButton);
  // Lowers the zoom from 100 in steps of 10 until aBarsPerRow bars fit the control's width.
  void AutoAdjustZoom(int aBarsPerRow);
  // The control width (logical units) aBarsPerRow bars of the time signature need in one row.
  double GetMinimumStaffWidth(int aBarsPerRow);
  void ScrollToTop();
  // To the top of the play cursor's row (the top for bar 0, an invalid or disabled cursor).
  void ScrollToStart();
  // Panning: a zero position starts a gesture, any other moves the view by its y (logical).
  // aAutoSwitch: only when panning is allowed.
  void SetScrollValues(QPointF aPosition, bool aAutoSwitch);
  // One step of the automatic scroll toward the bar being played.
  void BarPlayingScrollTimerEvent();
  QTimer* BarPlayingScrollTimer() const { return fBarPlayingScrollTimer; }
  int BarPlayingScrollDelta() const { return fBarPlayingScrollDelta; }
  int BarPlayingScrollTarget() const { return fBarPlayingScrollTarget; }

  // ---- play cursor and the manager's events ----
  // Stores and (aPost) posts the position when enabled and changed (or aForce); then a full
  // recalculation.
  void UpdatePlayCursorPosition(const tNotePosition& aPosition, tPlayCursorEventType aUpdateType, bool aForce,
                                bool aPost);
  void ResetPlayCursorSelectedNote() { fPlayCursorSelectedNote.SetInvalid(); }
  // Clears the selected note and moves the cursor to the start.
  void ResetPlayCursor();
  // To the first note of the question voices, or to the start (alternating).
  void RewindPlayCursor();
  // The first note of the question voices (in the selected voice's index); invalid without.
  tVoiceNoteIndex GetFirstVoiceNoteIndex() const;
  // The note clicked at the bitmap point; with click placement the cursor moves to it. Invalid
  // unless a note was hit directly.
  tVoiceNoteIndex SetSelectedNotePositionClick(int aX, int aY);
  void DoNoteToolbarChanged(tToolbarEventType aEvent, tNote* aNote);
  int BarPlaying() const { return fBarPlaying; }
  // Highlights the bar being played and keeps the coming bars in view.
  void SetBarPlaying(int aBarNum);
  void ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData) override;

  // ---- hit testing and the mouse (bitmap pixels unless said otherwise) ----
  // The MIDI tone at a height: -1 for none, -2 on a percussion stave; sets Row().
  int YToNote(int aY);
  int Row() const { return fRow; }
  bool DetectMouseNoteInVoice(int aX, int aY, tVoiceStaff* aVoice, bool aNoRestFallback, tInputCursor& aCursor);
  tVoiceNoteIndex DetectMouseNoteInVoices(int aX, int aY, const std::vector<int32_t>& aVoiceIndexes,
                                          bool aNoRestFallback);
  tVoiceNoteIndexDist DetectMouseNearestNoteInVoice(int aX, int aY, tVoiceStaff* aVoice);
  tVoiceNoteIndex DetectMouseNearestNote(int aX, int aY, const std::vector<int32_t>& aVoiceIndexes);
  tVoiceNoteIndex DetectMouseNote(int aX, int aY, tSpecificVoiceProperty aProperty, tDetectNoteModes aModes,
                                  bool& aHit);
  tVoiceNoteIndex DetectSubBarPositionNote(int aX, int aY, bool aMouseDown, bool& aGrabbed);
  bool DoSubBarPositionClick(int aX, int aY, bool aMouseDown, tVoiceNoteIndex& aNote);
  bool UpdateMouseHover(int aX, int aY);
  bool UpdateMouseCursorMode(tVoiceStaff* aVoice, const tInputCursor& aCursor, tNote* aNote, bool aHit, bool aOnMarking,
                             bool aOnTonicTones, bool aOnSubBar);
  tMouseCursorMode MouseCursorMode() const { return fMouseCursorMode; }
  void SetMouseCursorMode(tMouseCursorMode aMode);
  bool MouseCursorVisible() const { return fMouseCursorVisible; }
  void SetMouseCursorVisible(bool aVisible);
  // Steps count flats positive; the key's fixed accidental at the tone matters for 0 and 10.
  int AccidentalToDragStep(int aCode, int aTone) const;
  int DragStepToAccidental(int aStep, int aTone) const;
  void UpdateDragAccidental(int aTone, int aX);
  // The stored value, only for an editable score whose edit voice allows accidentals.
  bool GetMouseControlsAccidentals() const;
  int GetHoverMidiTone() const override;
  bool IsPanningAllowed() const;
  bool GetIsAnswered() const;
  tNote* MouseHoverNote() const { return fMouseHoverNote; }
  // The handlers (control coordinates), public for the screens' and tests' direct calls.
  void StaffMouseDown(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint);
  void StaffMouseMove(Qt::KeyboardModifiers aShift, QPointF aPoint);
  void StaffMouseUp(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint);
  // True when handled (the scroll bar is shown).
  bool StaffMouseWheel(int aWheelDelta);

protected:
  void DoMouseDown(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint) override;
  void DoMouseUp(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void wheelEvent(QWheelEvent* aEvent) override;
  bool event(QEvent* aEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  // Keeps the exposed rectangle for PaintToOffscreenBmp while the base paints.
  void paintEvent(QPaintEvent* aEvent) override;

private:
  // Draws a clap onto the bitmap (unless it is being painted) and repaints the clap's rectangle.
  void DrawClapOnBitmap(const tClap& aClap);
  // The zoom buttons, the label and the scroll timer's handler (the constructor).
  void CreateInteraction();
  void PlaceZoomButtons();
  // A bitmap rectangle as the control rectangle to repaint.
  QRect BitmapToControlRect(const QRectF& aRect) const;
  // MouseDown's steps after the pointer checks; false ends the handling.
  void MouseDownLeft(int aX, int aY, bool& aGrab, bool& aCursorComputed, bool& aCursorUnchanged);
  int ToneAt(int aTop, tClefType aClef, bool aSplit, int aY) const;

  tNotePosition fSubBarPositionStart;
  tNotePosition fSubBarPositionEnd;
  tIsSubBarMouseDownMode fIsSubBarMouseDownMode = tIsSubBarMouseDownMode::smdOff;
  tCtrlSkinBtnIcon* fZoomButtonPlus = nullptr;   // child widget
  tCtrlSkinBtnIcon* fZoomButtonMinus = nullptr;  // child widget
  QLabel* fZoomLabel = nullptr;                  // child widget
  std::unique_ptr<tSkinBtnHost> fZoomButtonSkinBtnHost;
  QPointF fScrollBeginScrollPos;
  int fBarPlayingScrollDelta = 0;
  int fBarPlayingScrollTarget = 0;
  QPointer<QObject> fCursorAccidentalOwner;  // the edit manager fCursorAccidental belongs to
  int fMouseClickXpos = 0;
  tNote* fMouseHoverNote = nullptr;  // not owned
  tMouseCursorMode fMouseCursorMode = tMouseCursorMode::mcmNotSet;
  bool fMouseCursorVisible = true;
  int fRow = -1;
  bool fMouseDownEnded = false;  // MouseDownLeft ended the press handling
};
