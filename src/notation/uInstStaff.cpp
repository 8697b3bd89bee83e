/*
 * Lays out and measures a score sheet for display on staves, driven by a line height that the zoom
 * sets and shares with the font renderer (fTTF), the vector symbols and the sheet parameters.
 * Setters only record the work still needed through SetRecalculate; DoRecalculateStep later runs
 * the stages in order: basic values, size change, note change, then input cursor. Layout helpers
 * work in pixels or in hundredths of a line height and give the width of a note value, the least
 * room between neighbouring notes, the positions before the first bar and each stave's top and
 * bottom margins. The file also handles the selected voice and its solo state, the tone range that
 * dragging allows, the play cursor's room and help topics.
 */
#include "notation/uInstStaff.h"

#include "controls/dmStyling.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "input/uMngr.h"
#include "input/uMngrMsg.h"
#include "notation/uStaffRules.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoices.h"
#include "theory/uKey.h"
#include "theory/uNote_Diatonic.h"
#include "theory/uTimeSignature.h"

#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
// The factor of the zoom on small screens.
constexpr double cSmallScreenZoom = 0.7;

// Ticks of a note value; not set counts as a whole note.
int NoteValueTicks(tNoteValue aValue)
{
  // A quarter is 1680 ticks and each value is half the next longer one. Example: an eighth is 840
  // and a whole is 6720.
  switch (aValue) {
    case tNoteValue::nv32nd: return 210;
    case tNoteValue::nv16th: return 420;
    case tNoteValue::nvEighth: return 840;
    case tNoteValue::nvQuarter: return 1680;
    case tNoteValue::nvHalf: return 3360;
    case tNoteValue::nvNotSet:
    case tNoteValue::nvWhole: return 6720;
  }
  return 6720;
}

// A rhythm view: every stave a one-line or percussion stave (the rhythm kinds' staves).
bool IsRhythmView(const tSheetParams& aSheet)
{
  // A sheet without staves is not a rhythm view, so it is spaced like any other sheet.
  if (aSheet.Staves().Count() == 0)
    return false;
  for (const auto& stave : aSheet.Staves())
    if (stave->ClefType() != tClefType::ctPercussionLine && stave->ClefType() != tClefType::ctPercussionStaff)
      return false;
  return true;
}

// The diatonic step of a written (natural) tone: seven a octave.
int DiatonicStep(int aNaturalTone)
{
  // Maps a pitch class to its step within the octave, with a raised tone sharing its natural's
  // step.
  static constexpr int cStepOfPitchClass[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
  const int tone = std::max(aNaturalTone, 0);
  // Negative tones count as 0. Example: 60 gives 5*7+0 = 35, 64 gives 35+2 = 37, and 61 gives 35
  // like 60.
  return tone / 12 * 7 + cStepOfPitchClass[tone % 12];
}
}  // namespace

double tInstStaff::StaffScreenScale()
{
  const double scale = ScreenScale();
  // A scale of zero or less falls back to 1, so the divisions by this value stay defined.
  return scale > 0 ? scale : 1.0;
}

tInstStaff::tInstStaff(QWidget* aParent) : tInstOffscreenBase(tInstrumentType::instStaff, aParent)
{
  SetZoom(100);
  // Everything is recalculated on the first step.
  fCalcNeeded = tCalcNeeded::cnAll;
  fVisibleRows.Clear();
  fTmpDragAccidental = std::make_unique<tAccidental>(tAccidentalUse::auCursor, 0);
  fBarPlayingScrollTimer = new QTimer(this);
  fBarPlayingScrollTimer->setInterval(40);
  fPlayCursorPosition = GetPlayCursorStartPosition();
  fSelectedVoiceSelectedItem.SetInvalid();
  fPlayCursorSelectedNote.SetInvalid();
  fCanVScroll = true;
  fScrollBar = new QScrollBar(Qt::Vertical, this);
  fScrollBar->hide();
  fScrollBar->setSingleStep(10);
  fScrollBar->setFocusPolicy(Qt::NoFocus);
  fScrollBar->setStyleSheet(TDataModule_Styling::StyleSheet(QStringLiteral("paperscrollbarstyle")));
  // Every change of the scroll bar's value goes to ScrollBarChange; the value itself is ignored.
  QObject::connect(fScrollBar, &QScrollBar::valueChanged, this, [this](int) { ScrollBarChange(); });
  SetTTFStyle(tTTFStyle::ttClassical);
  // CreateInteraction runs last, after the scroll bar, timer and font style exist.
  CreateInteraction();
}

tInstStaff::~tInstStaff()
{
  // The scroll timer is stopped before the font renderer is released.
  fBarPlayingScrollTimer->stop();
  ReleaseTTF();
}

// ---------------------------------------------------------------------------------------------
// Artwork and help

void tInstStaff::SetFrames(tImagesFrame* aValue)
{
  tInstOffscreenBase::SetFrames(aValue);
  // The result is null when the frames are not tImagesStaff.
  fStaffFrames = dynamic_cast<tImagesStaff*>(aValue);
}

bool tInstStaff::DebugTest() const
{
  return fTTF && fTTF->Canvas() != nullptr;
}

tHelpTopicDataArray tInstStaff::GetHelpTopics()
{
  tHelpTopicDataArray topics;
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return topics;
  const double scale = StaffScreenScale();
  auto add = [&](int aStringId, int aX, int aY, QSizeF aHold = {}) {
    // Sheet coordinates become widget coordinates: the viewport top is subtracted, then the result
    // is divided by the screen scale. Example: y 500, viewport top 200 and scale 2 give 150.
    QPoint point(aX, aY - int(std::nearbyint(fViewportTop)));
    if (scale != 1)
      point = QPoint(int(std::nearbyint(point.x() / scale)), int(std::nearbyint(point.y() / scale)));
    // Topics whose point falls outside the widget are dropped.
    if (!rect().contains(point))
      return;
    tHelpTopicData topic;
    topic.SetData(aStringId, point, tReferencePoint::rpsTopLeft, 0);
    // The hold size is divided by the scale too, so that it matches the point.
    topic.fHoldSize = aHold / scale;
    topics.push_back(topic);
  };
  const tSheetParams& sheet = voices->SheetParams();
  // The tonic chord's ring holds the chord and its brackets.
  if (const tStave* stave = sheet.Staves().Items(sheet.ShowsTonicOnStave())) {
    const tRect& r = stave->TonicTonesRect();
    const tRect held = TonicBracketsRect(r);
    // The topic sits at the centre of the tonic tones, while its hold size spans the bracket
    // rectangle around them.
    add(6738, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, QSizeF(held.Right - held.Left, held.Bottom - held.Top));
  }
  // Only the first stave with a normal marking gets a topic.
  for (const auto& stave : sheet.Staves())
    if (stave->GetMarkingType(tStaveVoiceType::svtNormal) != tStaveMarkingType::smtNotSet) {
      const tRect r = stave->GetRowRectMarkingRect(0);
      add(6740, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      break;
    }
  const tPoint cursor = GetPlayCursorPoint();
  // A cursor at (0,0) counts as no cursor.
  if (cursor.X != 0 || cursor.Y != 0)
    add(6736, cursor.X, cursor.Y);
  return topics;
}

// ---------------------------------------------------------------------------------------------
// Options

void tInstStaff::ReleaseTTF()
{
  // With ttNone nothing is released and fTTF is left as it is.
  if (fTTFStyle == tTTFStyle::ttNone)
    return;
  fTTF.reset();
  fTTFStyle = tTTFStyle::ttNone;
}

void tInstStaff::SetTTFStyle(tTTFStyle aValue)
{
  if (aValue == fTTFStyle)
    return;
  ReleaseTTF();
  fTTF = CreateStaffTruetype(aValue);
  // When creation fails or ttNone is asked for, fTTFStyle stays ttNone from ReleaseTTF, so the
  // next call with the same style tries again.
  if (fTTF && aValue != tTTFStyle::ttNone) {
    fTTFStyle = aValue;
    fTTF->SetLineheight(fLineHeight);
  }
  // The new font changes every measure, so all stages run again.
  SetRecalculate(tCalcNeeded::cnAll, true, "tInstStaff.SetTTFStyle");
}

void tInstStaff::SetTimeNotationMode(tStaffTimeNotationMode aValue)
{
  fTimeNotationMode = aValue;
  SetRecalculate(tCalcNeeded::cnAll, true, "tInstStaff.SetTimeNotationMode");
}

void tInstStaff::SetShowPitchCurve(bool aValue)
{
  if (aValue == fShowPitchCurve)
    return;
  fShowPitchCurve = aValue;
  SetRecalculate(tCalcNeeded::cnAll, true, "tInstStaff.SetShowPitchCurve");
}

void tInstStaff::SetShowClaps(bool aValue)
{
  if (aValue == fShowClaps)
    return;
  fShowClaps = aValue;
  SetRecalculate(tCalcNeeded::cnAll, true, "tInstStaff.SetShowClaps");
}

// ---------------------------------------------------------------------------------------------
// Recalculation

void tInstStaff::SetRecalculate(tCalcNeeded aValue, bool aInvalidateAll, const char* /*aCaller*/)
{
  // min merges the requests and keeps the larger amount of work, given the order in which
  // DoRecalculateStep runs the stages. Example: a pending cnNoteChange plus a request for
  // cnSizeChange leaves cnSizeChange.
  fCalcNeeded = std::min(fCalcNeeded, aValue);
  if (aInvalidateAll)
    update();
}

void tInstStaff::DoRecalculateStep()
{
  // Whatever stage runs, what is drawn follows from it: the drawing is prepared again.
  if (fCalcNeeded != tCalcNeeded::cnNone)
    fDrawingPrepared = false;
  if (fCalcNeeded == tCalcNeeded::cnAll) {
    // cnAll runs the basic values and then falls through to the size change in the same call.
    DoRecalculateBasicValues();
    fCalcNeeded = tCalcNeeded::cnSizeChange;
  }
  if (fCalcNeeded == tCalcNeeded::cnSizeChange) {
    DoRecalculateSizeChange();
    fCalcNeeded = tCalcNeeded::cnNoteChange;
    // The return ends the call after the size change. The note change runs on the next call, so a
    // full recalculation takes two calls.
    return;
  }
  if (fCalcNeeded == tCalcNeeded::cnNoteChange) {
    DoRecalculateNoteChange();
    fCalcNeeded = tCalcNeeded::cnInputCursor;
    // A note change is always followed by the input cursor in the same call.
    DoRecalculateInputCursor();
  } else if (fCalcNeeded == tCalcNeeded::cnInputCursor)
    DoRecalculateInputCursor();
  fCalcNeeded = tCalcNeeded::cnNone;
}

void tInstStaff::DoRecalculateBasicValues()
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return;
  tSheetParams& sheet = voices->SheetParams();
  // The sheet gets the current line height before anything is measured from it.
  sheet.SetLineHeight(fLineHeight);
  // Notes are spaced from the sheet's shortest value: it gets a fixed room (CalcNoteWidth),
  // longer values room in proportion. With a metre a whole counts as a half. A rhythm view (the
  // one-line and percussion staves of the rhythm kinds) is spaced from an eighth at the longest,
  // so that a bar of half notes there takes the room of a bar of the eighths the kind shows.
  int ticks = NoteValueTicks(sheet.ShortestNoteValue());
  // Example: with a metre and a shortest value of a whole, 6720 ticks are capped at 3360. In a
  // rhythm view they are capped at 840, and a sixteenth keeps its 420.
  if (voices->TimeSignature().HasRhythm()) {
    ticks = std::min(ticks, NoteValueTicks(tNoteValue::nvHalf));
    if (IsRhythmView(sheet))
      ticks = std::min(ticks, NoteValueTicks(tNoteValue::nvEighth));
  }
  // CalcNoteWidth multiplies by this inverse. Example: 1/840 when the spacing starts from an
  // eighth.
  fShortestNoteLengthInv = 1.0 / ticks;

  // Room before the first bar for the tonic tones and the first tone only where the painting
  // draws them (PaintTonicTones): the first tone no longer once the question is answered, which
  // left the first bar wide with nothing in the room.
  bool doubleAccidentals = false;
  bool firstTones = false;
  if (auto* edit = dynamic_cast<tVoiceListEdit*>(voices)) {
    const auto* mngr = dynamic_cast<const tMngrBase*>(InstrumentManager());
    // A missing manager counts as not answered, so the first tones stay.
    firstTones = edit->HasVisibleFirstTones(doubleAccidentals) && !(mngr != nullptr && mngr->IsAnswered());
    // Double accidentals matter only while the first tones are drawn.
    if (!firstTones)
      doubleAccidentals = false;
  }
  sheet.SetOption(tSheetParamsOption::soShowTonicOrFirstTone,
                  voices->Key().TonicType() != tTonicType::tncNone || firstTones);
  sheet.SetOption(tSheetParamsOption::soTonicDoubleAccidentals, doubleAccidentals);
}

void tInstStaff::DoRecalculateSizeChange()
{
  fDrawingPrepared = false;
  // PrepareSheet lays out the sheet again for the new size.
  PrepareSheet();
}

void tInstStaff::DoRecalculateNoteChange()
{
  tVoiceListStaff* voices = GetVoices();
  // Without bars nothing is positioned.
  if (voices == nullptr || voices->SheetParams().Bars().Count() == 0)
    return;
  // The notes get their positions anew: painting moves heads apart again.
  fDrawingPrepared = false;
  fNotesArranged = false;
  tVoiceListBase& visible = voices->VisibleItems();
  for (int i = 0; i < visible.Count(); ++i) {
    tVoiceStaff* voice = visible.Items(i);
    // One voice that fails IsSane stops the whole pass, and the click rects, sub-bar positions and
    // generic items keep their old values.
    if (voice == nullptr || !voice->IsSane()) {
      kvWarnInternal(OSFormat("tInstStaff.DoRecalculateNoteChange: Voice is insane. lVoiceIndex:%d Count:%d",
                              {i, visible.Count()}));
      return;
    }
    // PrepareNotes takes the voice's index in the visible list, not in the whole list.
    PrepareNotes(i);
  }
  if (tVoiceStaff* selected = GetSelectedVoice())
    CalculateClickRects(selected, {}, 0);
  CalculateSubBarPositions();
  CalculateGenericItems();
}

void tInstStaff::DoRecalculateInputCursor()
{
  tVoiceListStaff* voices = GetVoices();
  tVoiceStaff* selected = GetSelectedVoice();
  if (voices == nullptr || selected == nullptr || !selected->Visible() || voices->SheetParams().Bars().Count() == 0)
    return;
  // The selected-item mode takes precedence over the input cursor.
  if (fSelectedVoiceSelectedItemMode)
    UpdateSelectedVoiceSelectedItem();
  else if (tVoiceEdit* edit = selected->AsVoiceEdit(); edit != nullptr && edit->GetInputCursorVisible())
    GetInputCursorRect(edit->GetInputCursor(), true);
}

// ---------------------------------------------------------------------------------------------
// Layout

int tInstStaff::CalcNoteWidth(int aLength, bool aFixed) const
{
  // Both guards return 0 before any division or width is computed from a bad value.
  if (fShortestNoteLengthInv <= 0) {
    kvWarnInternal(QStringLiteral("tInstStaff.CalcNoteWidth: fShortestNoteLengthInv <= 0"));
    return 0;
  }
  if (aLength <= 0) {
    kvWarnInternal(QStringLiteral("tInstStaff.CalcNoteWidth: aLength <= 0"));
    return 0;
  }
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return 0;
  const tSheetParams& sheet = voices->SheetParams();
  // The value the sheet is spaced from gets 4.2 line heights. With a sixteenth or thirty-second as
  // the shortest value it gets 2.1 without accidentals, or 3.15 with accidentals in proportional
  // mode.
  double base = 4.2;
  const tNoteValue shortest = sheet.ShortestNoteValue();
  if (shortest == tNoteValue::nv16th || shortest == tNoteValue::nv32nd) {
    if (!sheet.ContainsAccidentals())
      base = 2.1;
    else if (fTimeNotationMode == tStaffTimeNotationMode::tnTimeProportional)
      base = 3.15;
  }
  // Example: base 4.2 and spacing from an eighth (840 ticks) give a quarter (1680 ticks) 8.4 line
  // heights.
  double proportional = base * fShortestNoteLengthInv * aLength;
  if (!aFixed) {
    // With a metre no value gets less than the least room engravers give it (StaffLeastRoom):
    // the value spaced from keeps its proportions with longer ones (a half spaced from the half
    // gets 4.5 line heights, a whole twice that); a value shorter than it (an entered answer's)
    // its own least room.
    const double spacedFrom = StaffLeastRoom(int(std::nearbyint(1.0 / fShortestNoteLengthInv)));
    if (spacedFrom > base)
      proportional *= spacedFrom / base;
    proportional = std::max(proportional, StaffLeastRoom(aLength));
  }
  double width = proportional;
  if (!aFixed) {
    // aFixed skips both the least room and this blending. Example: with base 4.2 and a
    // proportional width of 8.4, tnPropFixed1 gives 2.52+3.36 = 5.88 line heights.
    switch (fTimeNotationMode) {
      case tStaffTimeNotationMode::tnTimeProportional: break;
      case tStaffTimeNotationMode::tnPropFixed1: width = 0.6 * base + 0.4 * proportional; break;
      case tStaffTimeNotationMode::tnPropFixed2: width = 0.8 * base + 0.2 * proportional; break;
      case tStaffTimeNotationMode::tnFixedSpace: width = base; break;
    }
  }
  // Line heights become pixels. Example: 5.88 at line height 10 gives 59.
  return int(std::nearbyint(width * fLineHeight));
}

int tInstStaff::LeastRoomBetween(int aPosition, const std::vector<int>& aFrom, int aNext,
                                 const std::vector<int>& aTo) const
{
  // Without a renderer or line height there is no minimum, which 0 stands for.
  if (!fTTF || fLineHeight <= 0)
    return 0;
  auto& ttf = *fTTF;
  const double lh = fLineHeight;
  auto headWidth = [&](const tNote& aNote) {
    return ttf.GetNoteHeadWidth(aNote.NoteValue(), tNoteHeadStyle::nsNormal, false);
  };
  // A chord with a second (or a unison) sets a head beside the stem: a head further right
  // with the stem up and with it down alike (ArrangeChord).
  auto hasSecond = [](const std::vector<tNote*>& aChord) {
    // Only pairs of non-percussive tones at most one step apart count. Example: tones 60 and 62
    // give steps 35 and 36, so the chord has a second.
    for (size_t a = 0; a < aChord.size(); ++a)
      for (size_t b = a + 1; b < aChord.size(); ++b)
        if (!aChord[a]->IsPercussive() && !aChord[b]->IsPercussive() &&
            std::abs(DiatonicStep(aChord[a]->NotationMidiTone()) - DiatonicStep(aChord[b]->NotationMidiTone())) <= 1)
          return true;
    return false;
  };
  // Right of the place: half a head, a head beside the stem, the dots after the heads, an up
  // stem's flag (from the heads' right edge).
  double right = 0;
  for (const std::vector<tNote*>& group : NotesAtPosition(aPosition, aFrom))
    for (const std::vector<tNote*>& chord : ChordsOf(group)) {
      double reach = 0;
      for (const tNote* tone : chord) {
        // The reach is measured from the head's centre.
        double tip = headWidth(*tone) / 2;
        // A dotted tone reaches past its dot by half a line height.
        if (tone->NoteType() == tNoteType::ntDotted)
          tip = std::max(tip, ttf.GetDotOffsetXToNote(tone->NoteValue()) + 0.5 * lh);
        // The flag is counted only for an unbeamed tone of a chord with an up stem whose value's
        // ordinal is at most nvEighth's.
        if (ChordHasStem(chord) && ChordStemUp(chord) && !tone->IsBeamed() &&
            Ord(tone->NoteValue()) <= Ord(tNoteValue::nvEighth))
          tip = std::max(tip, headWidth(*tone) / 2 + ttf.GetFlagWidth(true));
        reach = std::max(reach, tip);
      }
      // The head set beside the stem adds one whole head width, taken from the chord's first tone.
      if (hasSecond(chord))
        reach += headWidth(*chord.front());
      right = std::max(right, reach);
    }
  // Left of a place: half a head and the signs in columns before the heads (signs of tones less
  // than an octave apart in columns of their own), as SetAccidentalColumns sets them.
  const double beforeHeads = std::max(0.2 * lh, 2.0);
  const double columnGap = std::max(0.15 * lh, 1.5);
  auto leftOf = [&](const std::vector<std::vector<tNote*>>& aGroups) {
    double left = 0;
    for (const std::vector<tNote*>& group : aGroups)
      for (const std::vector<tNote*>& chord : ChordsOf(group)) {
        double heads = 0;
        std::vector<std::pair<int, double>> signs;  // step, width
        for (tNote* tone : chord) {
          heads = std::max(heads, headWidth(*tone) / 2);
          if (tone->IsPercussive())
            continue;
          double width = 0;
          // The wider of the absolute and the drawn accidental counts, plus a natural sign when
          // DrawExtraNatural is set.
          for (const int code : {int(tone->AbsoluteAccidental().Code()), int(tone->DrawnAccidental().Code())})
            if (code != 0)
              width = std::max(width, ttf.AccidentalInkWidth(code) +
                                          (tone->DrawnAccidental().DrawExtraNatural() ? ttf.NaturalSignWidth() : 0.0));
          if (width > 0)
            signs.push_back({DiatonicStep(tone->NotationMidiTone()), width});
        }
        // Signs are placed from the highest step down.
        std::sort(signs.begin(), signs.end(), [](const auto& aA, const auto& aB) { return aA.first > aB.first; });
        std::vector<std::pair<std::vector<int>, double>> columns;  // steps, widest sign
        for (const auto& sign : signs) {
          const int step = sign.first;
          // A sign joins the first column in which every step is at least an octave (7 steps)
          // away, otherwise it opens a new column. Example: steps 40, 38 and 33 give the columns
          // {40,33} and {38}.
          auto column = std::find_if(columns.begin(), columns.end(), [&](const auto& aColumn) {
            return std::all_of(aColumn.first.begin(), aColumn.first.end(),
                               [&](int aStep) { return std::abs(aStep - step) >= 7; });
          });
          if (column == columns.end())
            columns.push_back({{step}, sign.second});
          else {
            column->first.push_back(step);
            column->second = std::max(column->second, sign.second);
          }
        }
        double signRoom = 0;
        for (const auto& column : columns)
          signRoom += column.second + columnGap;
        // The left room is half a head, plus, when there are signs, the gap before the heads and
        // each column's widest sign with its column gap.
        left = std::max(left, heads + (signRoom > 0 ? beforeHeads + signRoom : 0.0));
      }
    return left;
  };
  const double left = leftOf(NotesAtPosition(aNext, aTo));
  // When either side draws nothing, no minimum is imposed.
  if (right <= 0 || left <= 0)
    return 0;
  // The first notes of a bar move right where their signs need more than the bar's left margin
  // (SetAccidentalColumns: clear of the clef, key or time signature before the first bar): the
  // room after them holds that too.
  double opening = 0;
  if (tVoiceListStaff* voices = GetVoices()) {
    tVoiceListBase& visible = voices->VisibleItems();
    bool opens = false;
    // aFrom holds one note index per visible voice, in the same order as the visible list.
    for (int v = 0; v < visible.Count() && v < int(aFrom.size()); ++v) {
      const int i = aFrom[size_t(v)];
      tVoiceStaff* voice = visible.Items(v);
      // A note opens a bar when it is its voice's first note or when its bar number differs from
      // the previous note's.
      if (i >= 0 && i < voice->Count() && voice->GetNoteAbsolutePosition(i) == aPosition &&
          (i == 0 || voice->Items(i - 1)->BarNum() != voice->Items(i)->BarNum()))
        opens = true;
    }
    if (opens)
      opening = std::max(0.0, leftOf(NotesAtPosition(aPosition, aFrom)) - voices->SheetParams().BarMarginLeft());
  }
  // The total is rounded up. Example: at line height 10 with right 6, left 8 and no opening: 6+3+8
  // = 17.
  return int(std::ceil(opening + right + std::max(2.0, 0.3 * lh) + left));
}

int tInstStaff::GetRestNotationTone(tClefType aClefType)
{
  // The tone at which a rest is drawn for each clef; clefs not listed use 72.
  switch (aClefType) {
    case tClefType::ctF: return 52;
    case tClefType::ctC: return 63;
    case tClefType::ctPercussionLine: return 67;
    case tClefType::ctG_8vb: return 60;
    default: return 72;
  }
}

void tInstStaff::CalculateFirstBarElements(int aLeft)
{
  // Exceptions are reported here and not propagated to the layout caller.
  try {
    tVoiceListStaff* voices = GetVoices();
    if (voices == nullptr) {
      kvWarnInternal(QStringLiteral("tInstStaff.CalculateFirstBarElements: Voices not assigned"));
      return;
    }
    if (!fTTF)
      return;
    tSheetParams& sheet = voices->SheetParams();
    // Each element's left edge is the previous element's left edge plus its width and a scaled
    // gap, in the order clef, key signature, tonic tones, time signature, first bar.
    sheet.ClefLeft = int16_t(aLeft + GetScaled(20));
    int clefWidth = 0;
    // The widest clef on any stave is used, so that every stave's key signature starts at the same
    // x.
    for (const auto& stave : sheet.Staves())
      clefWidth = std::max(clefWidth, fTTF->ClefWidth(stave->ClefType()));
    sheet.KeySignatureLeft = int16_t(sheet.ClefLeft + clefWidth);

    int keyRoom = 0;
    const int keySignature = voices->Key().Signature();
    // A hidden key signature or one without signs takes no room.
    if (sheet.GetOption(tSheetParamsOption::soShowKeySignatures) && keySignature != 0) {
      sheet.KeySignatureLeft = int16_t(sheet.KeySignatureLeft + GetScaled(110));
      int width = GetScaled(100);
      if (fTTFStyle == tTTFStyle::ttJazz) {
        width = GetScaled(113);
        sheet.KeySignatureLeft = int16_t(sheet.KeySignatureLeft + GetScaled(100));
      }
      // Each sign takes at least its own ink and a clearance before the next (the music fonts'
      // sharp is a whole space wide: a space from sign to sign made neighbours touch).
      const double clearance = std::max(2.0, 0.2 * fLineHeight);
      const int code = keySignature < 0 ? 1 : -1;
      // The sign width is at least the ink of the sign the key signature draws plus the clearance.
      width = std::max(width, int(std::ceil(fTTF->AccidentalInkWidth(code) + clearance)));
      sheet.KeySignWidth = int16_t(width);
      // Example: three signs of width 12 take 36 pixels.
      keyRoom = std::abs(keySignature) * sheet.KeySignWidth;
    }

    sheet.TonicTonesLeft = int16_t(sheet.KeySignatureLeft + keyRoom);
    int tonicRoom = 0;
    if (sheet.GetOption(tSheetParamsOption::soShowTonicOrFirstTone)) {
      sheet.TonicTonesLeft = int16_t(sheet.TonicTonesLeft + GetScaled(80));
      tonicRoom = fTTF->TonicTonesWidth(sheet.GetOption(tSheetParamsOption::soTonicDoubleAccidentals));
    }

    sheet.TimeSignatureLeft = int16_t(sheet.TonicTonesLeft + tonicRoom);
    if (sheet.GetOption(tSheetParamsOption::soShowTimeSignatures)) {
      sheet.TimeSignatureLeft = int16_t(sheet.TimeSignatureLeft + GetScaled(80));
      const tTimeSignature& time = voices->TimeSignature();
      sheet.TimeSignatureWidth = fTTF->TimeSignatureWidth(time.BeatsInBar(), time.BeatNoteNumber());
    } else
      sheet.TimeSignatureWidth = 0;
    sheet.FirstBarLeft = int16_t(sheet.TimeSignatureLeft + sheet.TimeSignatureWidth + GetScaled(100));
    // The page label is updated from the positions just set.
    UpdatePageLabel(sheet);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstStaff.CalculateFirstBarElements"), e);
  }
}

void tInstStaff::ExpandStaffMargins(bool aSetMinimum, int aStaveIndex, int aHighestTone, int aLowestTone)
{
  // Margins are in hundredths of a line height, and errors are reported here.
  try {
    tVoiceListStaff* voices = GetVoices();
    if (voices == nullptr)
      return;
    tStave* stave = voices->SheetParams().Staves().Items(aStaveIndex);
    if (stave == nullptr)
      return;
    // The swing marking counts only on the first stave.
    const bool swing = aStaveIndex == 0 && voices->Swing8th();
    const bool label = stave->StaveLabel() != nullptr;
    const bool grand = stave->IsPartOfGrandStaff();
    const tClefType clef = stave->ClefType();
    auto heightOf = [stave](int aTone) { return stave->GetUnScaled(stave->CalculateNoteY(aTone)); };

    if (aSetMinimum) {
      // A stave on its own gets both minimums. In a grand staff the lower stave gets only a bottom
      // minimum and the G-clef stave only a top minimum.
      if (!grand) {
        stave->SetMinimumTopMarginScaled(300);
        stave->SetMinimumBottomMarginScaled(260);
      } else if (clef != tClefType::ctG)
        stave->SetMinimumBottomMarginScaled(260);
      else
        stave->SetMinimumTopMarginScaled(300);
    }

    // A stave has no notes of its own when it has no highest tone, or when it belongs to a grand
    // staff without a G clef.
    const bool ownNotes = !(aHighestTone < 1 || (grand && clef != tClefType::ctG));
    int least = stave->MinimumTopMarginScaled();
    if (!ownNotes && clef == tClefType::ctPercussionLine)
      least = swing ? (label ? 690 : 550) : (label ? 490 : 350);
    int notes = 0;
    int top = StaveDrawsAbove(*stave, ownNotes ? aHighestTone : 0, 50, least, &notes);
    // The room the notes need becomes the new top minimum.
    if (ownNotes && aSetMinimum)
      stave->SetMinimumTopMarginScaled(notes);
    if (label && swing)
      top = std::max(top, 600);
    else if (label || swing)
      top = std::max(top, 400);
    if (aStaveIndex == 0 && voices->EvaluatedVoiceIsChords())
      top = std::max(top, 600);
    if (label)
      top = std::max(top, StaveLabelRoom(*stave, aStaveIndex, ownNotes ? aHighestTone : 0));

    // The play cursor's room below the stave in scaled units: its pixel room at line height 10
    // (155), so that it grows with the zoom and the screen scale as the other margins do.
    const int cursorSpace = fLineHeight > 0 ? int(std::nearbyint(GetPlayCursorSpace(true) * 10.0 / fLineHeight)) : 0;
    int bottom = 0;
    // A stave without a lowest tone, or in a grand staff without an F clef, gets only the cursor
    // space above its bottom minimum.
    if (aLowestTone < 1 || (grand && clef != tClefType::ctF))
      bottom = cursorSpace + stave->MinimumBottomMarginScaled();
    else {
      bottom = std::max(heightOf(aLowestTone) - 350, 0);
      // Without a stem-down tone the cursor space and 100 more are added; otherwise the bottom
      // must reach that tone's height less 10.
      if (stave->LowestNotationToneStemDown < 1)
        bottom += cursorSpace + 100;
      else
        bottom = std::max(bottom, heightOf(stave->LowestNotationToneStemDown) - 10);
      if (aSetMinimum)
        stave->SetMinimumBottomMarginScaled(bottom);
      if (stave->HasLabelsBelow)
        bottom += 320;
      if (stave->HasSymbols)
        bottom += 200;
      // The result never falls below the stave's bottom minimum.
      bottom = std::max(bottom, stave->MinimumBottomMarginScaled());
    }
    stave->SetTopMarginScaled(top);
    stave->SetBottomMarginScaled(bottom);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstStaff.ExpandStaffMargins"), e);
  }
}

int tInstStaff::StaveDrawsAbove(const tStave& aStave, int aHighestTone, int aHeadReach, int aLeast, int* aNotes) const
{
  // aLeast is the starting room, so the result never drops below it.
  int above = aLeast;
  if (aHighestTone > 0) {
    auto heightOf = [&aStave](int aTone) { return aStave.GetUnScaled(aStave.CalculateNoteY(aTone)); };
    // Example: with a head reach of 50 and a highest tone at height -200, at least 250 are needed.
    above = std::max(above, aHeadReach - heightOf(aHighestTone));
    if (aStave.HighestNotationToneStemUp > 0)
      above = std::max(above, 400 - heightOf(aStave.HighestNotationToneStemUp) + 10);
    // aNotes gets the room before the labels and chords are added, and it is left untouched when
    // there is no highest tone.
    if (aNotes != nullptr)
      *aNotes = above;
    if (aStave.HasLabelsAbove)
      above += 320;
    if (aStave.HasLeadSheetChords)
      above += 250;
  }
  // A tuplet's number stands above its stems; on the one-line stave those rise from the line
  // itself, so the number reaches higher above the stave.
  if (aStave.HasTuplets)
    above += aStave.ClefType() == tClefType::ctPercussionLine ? 170 : 140;
  return above;
}

std::vector<const tNote*> tInstStaff::TonicTonesShown(bool aTonics, bool aFirst) const
{
  // The tonic tones that are shown come first, then the edited voice's first tone.
  std::vector<const tNote*> shown;
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return shown;
  if (aTonics) {
    const tNoteList& tonics = voices->Key().TonicTones();
    for (int i = 0; i < tonics.Count(); ++i)
      if (const tNote* note = tonics.Items(i); note && note->GetOption(tNoteOption::opVisible))
        shown.push_back(note);
  }
  if (aFirst)
    if (auto* edit = dynamic_cast<tVoiceListEdit*>(voices);
        edit && edit->EditVoice() && edit->EditVoice()->VisibleFirstTone())
      if (const tNote* first = edit->EditVoice()->FirstTone())
        shown.push_back(first);
  return shown;
}

int tInstStaff::StaveLabelRoom(const tStave& aStave, int aStaveIndex, int aHighestTone) const
{
  tVoiceListStaff* voices = GetVoices();
  const tLabelStave* label = aStave.StaveLabel();
  if (voices == nullptr || label == nullptr || !fTTF || fLineHeight <= 0)
    return 0;
  const double lh = fLineHeight;
  auto heightOf = [&aStave](int aTone) { return aStave.GetUnScaled(aStave.CalculateNoteY(aTone)); };
  // Pixels become hundredths of a line height, rounded up. Example: 15 pixels at line height 10
  // give 150.
  auto scaled = [lh](double aPixels) { return int(std::ceil(aPixels * 100 / lh)); };
  const int text = scaled(StaveLabelHeight(*label));
  // Over a stave without anything above it the label keeps the gap DrawStaveLabels gives it.
  int gap = 170;
  if (aStave.ClefType() == tClefType::ctF || aStave.ClefType() == tClefType::ctC)
    gap = 50;
  else if (aStave.ClefType() == tClefType::ctPercussionLine)
    gap = 350 + (aStave.HasTuplets ? 220 : 0);
  int room = gap + text;

  // The highest sign a head can carry, over the head's centre.
  int sign = 0;
  // These accidentals' boxes are checked, and a glyph without valid metrics counts as 200.
  for (const int code : {1, 2, int(tAccidental::cNoSign), -1, -2}) {
    const tSmuflGlyphMetrics box = MusicGlyphMetrics(fTTFStyle, tStaffTruetype::SelectAccidentalGlyph(code));
    sign = std::max(sign, box.Valid ? int(std::ceil(box.BoxNE.y() * 100)) : 200);
  }
  // What the stave draws over its top line (hundredths of a line height), as the notes (their
  // highest sign), the tonic tones and the key signature stand.
  // (no least: low notes leave the label room down to the bare stave's gap)
  int above = StaveDrawsAbove(aStave, aHighestTone, sign, std::numeric_limits<int>::min() / 2);
  const tSheetParams& sheet = voices->SheetParams();
  if (sheet.GetOption(tSheetParamsOption::soShowTonicOrFirstTone))
    // Their signs, and the brackets 0.8 line heights past the heads with their pen.
    for (const tNote* note : TonicTonesShown(true, true))
      if (note->DestStave() == aStaveIndex && note->NotationMidiTone() > 0)
        above = std::max(above, std::max(sign, 100) + 30 - heightOf(note->NotationMidiTone()));
  if (const tRect key = KeySignatureBox(aStave, 0); !key.IsEmpty() && key.Top < 0)
    above = std::max(above, scaled(-key.Top + StaveLabelKeyPad()));
  // The label moves up only when something is drawn above the top line.
  if (above > 0)
    room = std::max(room, above + scaled(StaveLabelClearance()) + text + 10);
  return room;
}

void tInstStaff::ExpandAllStaffMargins(bool aSetMinimum)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return;
  // In the voice-edit manager the margins change only while no drag is under way (hover or off).
  if (dynamic_cast<tMngrEditVoice*>(InstrumentManager()) != nullptr) {
    const tDragState drag = GetDragState();
    if (drag != tDragState::dsHover && drag != tDragState::dsOff)
      return;
  }
  tSystem& staves = voices->SheetParams().Staves();
  for (int i = 0; i < staves.Count(); ++i)
    ExpandStaffMargins(aSetMinimum, i, staves.Items(i)->HighestNotationMidiTone,
                       staves.Items(i)->LowestNotationMidiTone);
}

// ---------------------------------------------------------------------------------------------
// Play cursor

void tInstStaff::SetPlayCursorEnabled(bool aValue)
{
  if (aValue == fPlayCursorEnabled)
    return;
  fPlayCursorEnabled = aValue;
  // Disabling also clears the playing and click state.
  if (!aValue) {
    fPlayCursorPlaying = false;
    fPlayCursorEnabledClick = false;
  }
}

int tInstStaff::GetPlayCursorSpace(bool aLarge) const
{
  if (!fPlayCursorEnabled)
    return 0;
  // The large room is 12 plus 3.5 line heights; the small room is 1.2. Example: line height 10
  // gives 155 and 12.
  const double f = aLarge ? 1.0 : 0.1;
  int space = int(std::nearbyint(f * fLineHeight * 12));
  if (aLarge)
    space += int(std::nearbyint(f * fLineHeight * 3.5));
  return space;
}

// ---------------------------------------------------------------------------------------------
// Zoom

void tInstStaff::SetZoom(double aZoom)
{
  // A zoom set from outside replaces a fitted one.
  fZoomBeforeFit = 0;
  // The zoom is clamped to 50..300 and then reduced on small screens. Example: 100 becomes 70.
  double zoom = aZoom > 50 ? aZoom : 50;
  if (zoom >= 300)
    zoom = 300;
  if (IsSmallSize())
    zoom *= cSmallScreenZoom;
  // At screen scale 1, a zoom of 100 gives line height 10; at scale 2 it gives 20.
  const int lineHeight = int(std::nearbyint(StaffScreenScale() * zoom * 0.1));
  bool changed = false;
  if (lineHeight != fLineHeight) {
    fLineHeight = lineHeight;
    fNoteHeadVertMargin = lineHeight / 2;
    fVectorSymbols->SetScaling(lineHeight / 10.0);
    changed = true;
  }
  // The renderer and the sheet are checked on their own, so any of them that is out of step is
  // updated and triggers a recalculation.
  if (fTTF && fTTF->Lineheight() != lineHeight) {
    fTTF->SetLineheight(lineHeight);
    changed = true;
  }
  if (tVoiceListStaff* voices = GetVoices(); voices && voices->SheetParams().LineHeight() != lineHeight) {
    voices->SheetParams().SetLineHeight(lineHeight);
    changed = true;
  }
  // Without a change there is neither a recalculation nor a callback.
  if (!changed)
    return;
  SetRecalculate(tCalcNeeded::cnSizeChange, true, "tInstStaff.SetZoom");
  if (OnZoomChanged)
    OnZoomChanged(this, GetZoom());
}

double tInstStaff::GetZoom() const
{
  // Reverses SetZoom from the rounded line height, so a zoom can come back changed. Example: 105
  // gives line height 11, which reads back as 110.
  double zoom = fLineHeight * 10 * (1 / StaffScreenScale());
  if (IsSmallSize())
    zoom *= 1 / cSmallScreenZoom;
  return zoom;
}

QString tInstStaff::ZoomStr() const
{
  return QString::number(int(std::nearbyint(GetZoom()))) + QStringLiteral("%");
}

// ---------------------------------------------------------------------------------------------
// Selected voice and tone range

tVoiceStaff* tInstStaff::GetSelectedVoice() const
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return nullptr;
  // A list that is not a tVoiceListEdit has a selected voice only with soSelectedVoice set.
  if (dynamic_cast<tVoiceListEdit*>(voices) == nullptr &&
      !voices->SheetParams().GetOption(tSheetParamsOption::soSelectedVoice))
    return nullptr;
  return voices->GetSelectedVoice();
}

int tInstStaff::GetSelectedVoiceIndex() const
{
  tVoiceListStaff* voices = GetVoices();
  return voices ? voices->GetSelectedVoiceIndex() : -1;
}

void tInstStaff::SetSelectedVoice(tVoiceStaff* aVoice)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || aVoice == GetSelectedVoice() ||
      !voices->SheetParams().GetOption(tSheetParamsOption::soSelectedVoice))
    return;
  // Solo is switched off before the selection changes.
  SetSoloSelectedVoice(false);
  voices->SetSelectedVoice(aVoice);
  PostInstEvent(tInstEvent::ieSelectedVoiceChanged, tInstData());
}

bool tInstStaff::GetAutoChangeSelectedVoice() const
{
  tVoiceListStaff* voices = GetVoices();
  return voices && voices->SheetParams().GetOption(tSheetParamsOption::soAutoChangeSelectedVoice);
}

bool tInstStaff::GetSoloSelectedVoiceEnabled() const
{
  tVoiceListStaff* voices = GetVoices();
  return voices && voices->SheetParams().GetOption(tSheetParamsOption::soSoloSelectedVoice) &&
         GetSelectedVoice() != nullptr && voices->SoloSelectedVoiceEnabled();
}

bool tInstStaff::GetSoloSelectedVoice() const
{
  // The enabled check already requires voices, so GetVoices is not null here.
  return GetSoloSelectedVoiceEnabled() && GetVoices()->SoloSelectedVoice();
}

void tInstStaff::SetSoloSelectedVoice(bool aValue)
{
  if (!GetSoloSelectedVoiceEnabled() || GetVoices()->SoloSelectedVoice() == aValue)
    return;
  GetVoices()->SetSoloSelectedVoice(aValue);
  PostInstEvent(tInstEvent::ieSoloSelectedVoiceChanged, tInstData());
}

bool tInstStaff::IsShowingTonicInRow(int aRowIndex) const
{
  tVoiceListStaff* voices = GetVoices();
  return voices && voices->SheetParams().GetOption(tSheetParamsOption::soIsShowingTonic) && aRowIndex == 0;
}

bool tInstStaff::IsCountInClickRow(int aRowIndex) const
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || !voices->TimeSignature().HasRhythm())
    return false;
  const tSheetParams& sheet = voices->SheetParams();
  return sheet.GetOption(tSheetParamsOption::soPlayCursorAtCountIn) &&
         sheet.GetOption(tSheetParamsOption::soShowTimeSignatures) && aRowIndex == 0;
}

bool tInstStaff::IsOnTonicTones(const tStave* aStave, int aRowIndex, int aX, int aY) const
{
  tVoiceListStaff* voices = GetVoices();
  return voices != nullptr && IsShowingTonicInRow(aRowIndex) && voices->Key().TonicType() != tTonicType::tncNone &&
         aStave != nullptr && RectContains(aStave->GetRowRectTonicTonesClickRect(aRowIndex), aX, aY);
}

bool tInstStaff::IsOnCountInClick(int aStaveIndex, int aRowIndex, int aX, int aY) const
{
  return IsCountInClickRow(aRowIndex) && PlayCursorSetMode() &&
         RectContains(GetCountInClickRect(aStaveIndex, aRowIndex), aX, aY);
}

bool tInstStaff::IsOnStaveMarking(const tStave* aStave, int aRowIndex, int aX, int aY) const
{
  return aStave != nullptr && RectContains(aStave->GetRowRectMarkingClickRect(aRowIndex), aX, aY);
}

void tInstStaff::PlayTonicTones()
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || voices->Key().TonicType() == tTonicType::tncNone)
    return;
  // The message data is owned here and passed to the event as a pointer.
  const std::unique_ptr<tInstMsgData> data = tInstMsgData::CreatePlayLeadInInfo(true, false, false);
  PostInstEvent(tInstEvent::iePlayLeadIn, tInstData(data.get()));
}

tStave* tInstStaff::ToneRangeStave(bool aLowest) const
{
  tVoiceStaff* voice = GetSelectedVoice();
  if (voice == nullptr)
    return nullptr;
  tSystem& staves = GetVoices()->SheetParams().Staves();
  tStave* stave = staves.Items(voice->StaffDestStave());
  // For the lowest tone, a grand staff's second stave is used.
  if (aLowest && stave && stave->GroupType() == tStaveGroupType::sgtGrandStaffBegin &&
      staves.ValidIndex(voice->StaffDestStave() + 1))
    stave = staves.Items(voice->StaffDestStave() + 1);
  return stave;
}

int tInstStaff::ToneRangeMargin(const tStave& aStave, bool aLowest) const
{
  const tDragState drag = GetDragState();
  // While dragging, the range reaches 14 line heights beyond the stave in either direction.
  if (drag == tDragState::dsDragOn || drag == tDragState::dsDragPlay)
    return 14 * fLineHeight;
  return aLowest ? aStave.BottomMargin() : aStave.TopMargin();
}

int tInstStaff::GetLowestTone() const
{
  const tStave* stave = ToneRangeStave(true);
  if (stave == nullptr)
    return 48;
  // The margin is turned into semitones and moves the clef's base tone down; clefs not listed give
  // 48.
  const int k = PixelsToSemitones(ToneRangeMargin(*stave, true));
  int tone = 0;
  switch (stave->ClefType()) {
    case tClefType::ctG: tone = 65 - k; break;
    case tClefType::ctF: tone = 45 - k; break;
    case tClefType::ctC: tone = 55 - k; break;
    case tClefType::ctG_8vb: tone = 53 - k; break;
    default: return 48;
  }
  // The tone is kept at 21 or above, then moved up one when IsDiatonicMidiTone rejects it.
  tone = std::max(tone, 21);
  if (!tDiatonic::IsDiatonicMidiTone(tone))
    ++tone;
  return tone;
}

int tInstStaff::GetHighestTone() const
{
  const tStave* stave = ToneRangeStave(false);
  if (stave == nullptr)
    return 72;
  const int k = PixelsToSemitones(ToneRangeMargin(*stave, false));
  int tone = 0;
  switch (stave->ClefType()) {
    case tClefType::ctG: tone = 76 + k; break;
    case tClefType::ctF: tone = 55 + k; break;
    case tClefType::ctC: tone = 65 + k; break;
    case tClefType::ctG_8vb: tone = 64 + k; break;
    default: return 72;
  }
  // The tone is kept at 108 or below, then moved down one when IsDiatonicMidiTone rejects it.
  tone = std::min(tone, 108);
  if (!tDiatonic::IsDiatonicMidiTone(tone))
    --tone;
  return tone;
}

// ---------------------------------------------------------------------------------------------
// Renderer binding and size

void tInstStaff::SetTargetCanvas(QPainter* aCanvas)
{
  // The canvas is stored even without a renderer.
  fTargetCanvas = aCanvas;
  if (!fTTF)
    return;
  fTTF->SetCanvas(aCanvas);
  // A null canvas only detaches the renderer, with no update.
  if (aCanvas != nullptr) {
    fTTF->SetLineheight(fLineHeight);
    fTTF->Update();
  }
}
