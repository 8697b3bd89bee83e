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
};
