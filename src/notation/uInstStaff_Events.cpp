// The staff's play cursor (reset, rewind, placing by click, the note toolbar's play-cursor tool),
// the bar being played with the scroll that keeps the coming bars in view, and what the staff
// makes of the events its manager broadcasts.
#include "notation/uInstStaff.h"

#include "foundation/uOSDialogs.h"
#include "input/uMngr.h"
#include "input/uMngrMsg.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoices.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

// ---------------------------------------------------------------------------------------------
// Play cursor

void tInstStaff::UpdatePlayCursorPosition(const tNotePosition& aPosition, tPlayCursorEventType aUpdateType, bool aForce,
                                          bool aPost)
{
  // Returns early when the cursor is off, or when the position is unchanged and aForce is false;
  // every caller in this file passes aForce true, so a reset, rewind or click posts again even for
  // the same position.
  if (!fPlayCursorEnabled || (!aForce && aPosition.IsEqual(fPlayCursorPosition)))
    return;
  fPlayCursorPosition = aPosition;
  if (aPost) {
    tVoiceListStaff* voices = GetVoices();
    // With no voices the bar length is 0, and the absolute position is worked out from that 0 as
    // it stands.
    const int32_t barLength = voices ? voices->TimeSignature().BarLength() : 0;
    const std::unique_ptr<tInstMsgData> info = tInstMsgData::CreatePlayCursorInfo(
        fPlayCursorPosition, fPlayCursorPosition.AbsolutePosition(barLength), aUpdateType);
    // info lives only until the end of this block; PostInstEvent is handed its raw pointer.
    PostInstEvent(tInstEvent::ieSetPlayCursorPosition, info.get());
  }
  // The staff is marked for full recalculation whether or not the position was posted.
  SetRecalculate(tCalcNeeded::cnAll, true, "tInstStaff.UpdatePlayCursorPosition");
}

void tInstStaff::ResetPlayCursor()
{
  // Clearing the selected note first means the next RewindPlayCursor no longer finds it equal to
  // the first note, so a rewind after a reset goes to the first note again.
  ResetPlayCursorSelectedNote();
  UpdatePlayCursorPosition(GetPlayCursorStartPosition(), tPlayCursorEventType::petReset, true, true);
}

tVoiceNoteIndex tInstStaff::GetFirstVoiceNoteIndex() const
{
  tVoiceNoteIndex result;
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || voices->Count() == 0)
    return result;
  // With no voice selected (a negative index), voice 0 is used.
  result.VoiceIndex = std::max(GetSelectedVoiceIndex(), 0);
  result.NoteIndex = StaffVoicesGetFirstNoteIndex(voices->QuestionVoices());
  return result;
}

void tInstStaff::RewindPlayCursor()
{
  tVoiceNoteIndex first = GetFirstVoiceNoteIndex();
  // Rewind alternates: the first press selects the first note and moves the cursor there; a second
  // press finds it equal to the selected note, clears both and falls back to the start position.
  // An invalid first note, or one already at the start position, goes straight to the start
  // position.
  if (!first.IsValid() || first.IsAtStartPosition() || first.IsEqual(fPlayCursorSelectedNote)) {
    fPlayCursorSelectedNote.SetInvalid();
    first.SetInvalid();
  } else
    fPlayCursorSelectedNote = first;
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return;
  const tNotePosition target =
      first.IsValid() ? voices->GetVoiceNoteIndexPosition(first) : GetPlayCursorStartPosition();
  UpdatePlayCursorPosition(target, tPlayCursorEventType::petRewind, true, true);
}

tVoiceNoteIndex tInstStaff::SetSelectedNotePositionClick(int aX, int aY)
{
  tVoiceNoteIndex result;
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr) {
    kvWarnInternal(QStringLiteral("tInstStaff.SetSelectedNotePositionClick: Voices not assigned"));
    return result;
  }
  const tSheetParams& sheet = voices->SheetParams();
  int stave = -1;
  int row = -1;
  // stave and row stay -1 when the point is on no stave; GetBarAtPoint gives a negative bar when
  // it is in no bar.
  sheet.GetStaveAndRow(aX, aY, stave, row, false);
  const int bar = sheet.Bars().GetBarAtPoint(aX, aY);
  tVoiceNoteIndex note;
  bool hit = false;
  if (stave >= 0 && bar >= 0 && bar < sheet.Bars().Count()) {
    const std::vector<int32_t> visible = voices->GetSpecificVoices(tSpecificVoiceProperty::svpVisible, stave);
    if (!visible.empty()) {
      // Mode 1 fills the click rectangles of the clicked bar's notes that have none, so
      // DetectMouseNote has something to test; when that changed anything, mode 2 empties that
      // bar's rectangles again afterwards.
      const bool changed = CalculateClickRectsAtPoint(aX, aY, visible, 1);
      // In nearest mode a note can come back without a direct hit; hit tells whether the point lay
      // on it.
      note = DetectMouseNote(aX, aY, tSpecificVoiceProperty::svpVisible,
                             {tDetectNoteMode::dnmNotesAndRests, tDetectNoteMode::dnmNearest}, hit);
      if (changed)
        CalculateClickRectsAtPoint(aX, aY, visible, 2);
    }
  }
  // The cursor moves to the nearest note even without a hit, but the note is returned only when it
  // was hit.
  if (PlayCursorEnabledClick() && note.IsValid()) {
    const tNote* target = voices->GetVoiceNoteIndexNote(note);
    // If the note cannot be looked up, the cursor goes to the start of the clicked bar.
    UpdatePlayCursorPosition(target ? target->Position() : tNotePosition::Create(bar, 0),
                             tPlayCursorEventType::petClick, true, true);
    SetPlayCursorSelectedNote(note);
  }
  if (hit)
    result = note;
  return result;
}

void tInstStaff::DoNoteToolbarChanged(tToolbarEventType aEvent, tNote* aNote)
{
  using enum tToolbarEventType;
  using enum tNoteToolbarState;
  // Tied-backward is tested before rest, so a note that is both counts as a tie; no note, or one
  // with an unset value, gives ntsNoNote.
  auto followNote = [&] {
    if (aNote == nullptr || aNote->NoteValue() == tNoteValue::nvNotSet)
      fNoteToolbarState = ntsNoNote;
    else if (aNote->IsTiedBackward())
      fNoteToolbarState = ntsTie;
    else if (aNote->IsRest())
      fNoteToolbarState = ntsRest;
    else
      fNoteToolbarState = ntsNormal;
  };
  // placing is computed from the state before it changes, so the play-cursor tool toggles: pressed
  // while already in ntsPlayCursor it turns click-placing off and the state follows the note
  // again.
  const bool placing = fPlayCursorEnabled && aEvent == tetPlayCursorSet && fNoteToolbarState != ntsPlayCursor;
  // Only the note, eraser and play-cursor events change click-placing; a rewind leaves it as it
  // is.
  if (aEvent == tetNote || aEvent == tetEraser || aEvent == tetPlayCursorSet)
    SetPlayCursorEnabledClick(placing);
  switch (aEvent) {
    case tetPlayCursorSet:
      if (placing)
        fNoteToolbarState = ntsPlayCursor;
      else
        followNote();
      // Entering the play-cursor state moves the cursor at once to the note GetPlayCursorNote
      // gives, if there is one.
      if (fNoteToolbarState == ntsPlayCursor)
        if (const tNote* note = GetPlayCursorNote())
          UpdatePlayCursorPosition(note->Position(), tPlayCursorEventType::petClick, true, true);
      SetRecalculate(tCalcNeeded::cnAll, true, "tInstStaff.DoNoteToolbarChanged");
      break;
    case tetPlayCursorRewind: RewindPlayCursor(); break;
    case tetEraser: fNoteToolbarState = ntsEraser; break;
    case tetNote: followNote(); break;
  }
}

// ---------------------------------------------------------------------------------------------
// Bar following

QRect tInstStaff::BitmapToControlRect(const QRectF& aRect) const
{
  // Bitmap coordinates are scaled and scrolled; dividing by the scale and adding the client origin
  // gives control coordinates. Example: scale 2, top 300, fViewportTop 100 gives (300 - 100) / 2 +
  // client.Top = 100 + client.Top.
  const double scale = StaffScreenScale();
  const tRect& client = FrameRects().frClient;
  const QRectF r(aRect.left() / scale + client.Left, (aRect.top() - fViewportTop) / scale + client.Top,
                 aRect.width() / scale, aRect.height() / scale);
  // toAlignedRect rounds outward, so the repainted area covers every partly touched pixel.
  return r.toAlignedRect();
}

void tInstStaff::SetBarPlaying(int aBarNum)
{
  // The new bar is stored even while hidden or unchanged, so it is current when the staff is next
  // shown.
  const int old = fBarPlaying;
  fBarPlaying = aBarNum;
  if (!isVisible() || old == aBarNum)
    return;
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return;
  const tSheetParams& sheet = voices->SheetParams();
  const bool showBarPlaying = sheet.GetOption(tSheetParamsOption::soShowBarPlaying);
  if (showBarPlaying) {
    // The highlight may reach above the bar only when barlines are hidden.
    const bool allowAbove = !sheet.GetOption(tSheetParamsOption::soShowBarlines);
    // The old bar's highlight is drawn off and the new one on, straight into the buffer; the
    // previous target canvas is put back so later drawing is not redirected.
    if (QPainter canvas; BeginBufferCanvas(canvas)) {
      QPainter* previous = fTargetCanvas;
      SetTargetCanvas(&canvas);
      if (old >= 0)
        DrawBarPlayingLine(old, false);
      if (aBarNum >= 0)
        DrawBarPlayingLine(aBarNum, true);
      SetTargetCanvas(previous);
    }
    // Only the two bars' rectangles are repainted instead of the whole control.
    for (int bar : {old, aBarNum})
      if (bar >= 0) {
        const tRectF rect = sheet.GetBarPlayingRect(bar, allowAbove);
        if (!rect.IsEmpty())
          update(BitmapToControlRect(QRectF(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom))));
      }
  }
  // With no bar playing, or no highlight shown, any smooth scroll is stopped.
  if (aBarNum < 0 || !showBarPlaying) {
    fBarPlayingScrollTimer->stop();
    return;
  }
  if (!sheet.GetOption(tSheetParamsOption::soEnsureBarPlayingIsVisible) || fScrollBar->isHidden())
    return;
  const tStaffBars& bars = sheet.Bars();
  const int barCount = bars.Count();
  if (barCount == 0)
    return;
  // Bars past the end read the last bar's row, so rowOf(aBarNum + 2) stays in range.
  auto rowOf = [&](int aBar) { return int(bars[std::min(aBar, barCount - 1)].RowIndex); };
  const int row = rowOf(aBarNum);
  // A jump: when the bar is not among the fully visible bars (the first full bar counts as
  // outside) and no smooth scroll runs, its row's top becomes the scroll value; row 0 is never
  // jumped to.
  if ((fVisibleRows.FirstFullBar >= aBarNum || fVisibleRows.LastFullBar < aBarNum) &&
      !fBarPlayingScrollTimer->isActive() && row > 0 && row < int(sheet.SystemRowRects.size()))
    fScrollBar->setValue(sheet.SystemRowRects[size_t(row)].Top);
  // A smooth scroll is wanted when the bar two ahead lies below the last fully visible row while
  // the current row is not the top visible one, or when the next bar already lies below it.
  bool ahead = false;
  if (aBarNum + 2 < barCount && rowOf(aBarNum + 2) > fVisibleRows.BottomVisibleRowFull &&
      fVisibleRows.TopVisibleRowFull < row)
    ahead = true;
  else if (aBarNum + 1 < barCount && rowOf(aBarNum + 1) > fVisibleRows.BottomVisibleRowFull)
    ahead = true;
  // Only a real-time voice list has a recorded tempo, so other lists never scroll smoothly.
  auto* realTime = dynamic_cast<tVoiceListRealTime*>(voices);
  if (!ahead || realTime == nullptr) {
    fBarPlayingScrollTimer->stop();
    return;
  }
  // From the last row there is nothing further to scroll to.
  if (row >= sheet.RowCount() - 1) {
    fBarPlayingScrollTimer->stop();
    return;
  }
  // No tempo, no bar length: no automatic scroll rather than a division by zero.
  const int32_t barMs = voices->TimeSignature().BarLengthAtTempo(realTime->RecordedTempo());
  if (barMs <= 0) {
    fBarPlayingScrollTimer->stop();
    return;
  }
  // Each 40 ms tick moves by about a row height per bar's duration. Example: RowHeight 200, barMs
  // 2000 gives 200 * 40 / 2000 + 1 = 5 pixels; the +1 keeps a fast bar from rounding to 0. The
  // target is one row below the current top.
  fBarPlayingScrollDelta = sheet.RowHeight * 40 / barMs + 1;
  fBarPlayingScrollTarget = int(std::nearbyint(fViewportTop)) + sheet.RowHeight;
  fBarPlayingScrollTimer->setInterval(40);
  fBarPlayingScrollTimer->start();
}

// ---------------------------------------------------------------------------------------------
// The manager's events

void tInstStaff::ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData)
{
  // The base class handles the event first.
  tInstOffscreenBase::ProcessManagerEvent(aSender, aEvent, aData);
  using enum tInstEvent;
  tVoiceListStaff* voices = GetVoices();
  switch (aEvent) {
    case ieToneEnter:
    case ieToneLeave:
    case ieMouseDown:
    case ieMouseUp:
    case ieMouseMoveOnNote:
    case ieStaffCursorUpdate:
    case ieChordQualityUpdate:
    case ieNoteValueChange:
    case ieCompleteRefresh:
    case ieSelectedAdd:
    case ieSelectedDel: {
      // The name is kept in a QByteArray so constData stays valid for the SetRecalculate call.
      const QByteArray text = QStringLiteral("tInstStaff.ProcessManagerEvent: %1").arg(InstEventName(aEvent)).toUtf8();
      SetRecalculate(tCalcNeeded::cnAll, false, text.constData());
      break;
    }
    case iePitchData:
      if (isVisible() && fShowPitchCurve) {
        // get_if gives null when aData holds another type, which is warned about like a null list.
        auto* const* pitches = std::get_if<tListOfPitch*>(&aData);
        if (pitches == nullptr || *pitches == nullptr)
          kvWarnInternal(QStringLiteral("tInstStaff.ProcessManagerEvent: aData not tListOfPitch"));
        else if (voices != nullptr) {
          tVoiceStaff* question = voices->QuestionVoiceSelected();
          tVoiceItemPitchList* item = voices->GenericItemList().GetRelatedPitchList(question);
          // BeginBufferCanvas is called only when there is a pitch list to draw.
          if (QPainter canvas; item != nullptr && BeginBufferCanvas(canvas)) {
            QPainter* previous = fTargetCanvas;
            SetTargetCanvas(&canvas);
            DrawPitchCurve(*item, **pitches, true);
            SetTargetCanvas(previous);
          }
        }
      }
      break;
    case ieBarPlayingUpdated:
      if (voices != nullptr)
        SetBarPlaying(voices->BarPlaying());
      break;
    case ieToneRangeChanged:
      if (tVoiceStaff* selected = GetSelectedVoice(); selected != nullptr && InstrumentManager() != nullptr) {
        // The limits are widened to take in the key's tonic tones before the selected voice's
        // stave margins expand to fit Hi and Lo.
        tPitchRangeFileV6 range = voices->ToneRangeLimits();
        if (range.IsSet()) {
          range = voices->Key().ExtendToneRangeWithTonicTones(range);
          ExpandStaffMargins(true, selected->StaffDestStave(), range.Hi, range.Lo);
        }
      }
      break;
    case ieNoteToolbarChanged: {
      auto* const* msg = std::get_if<tInstMsgData*>(&aData);
      if (msg == nullptr || *msg == nullptr || !(*msg)->IsToolbarInfo())
        kvWarnInternal(QStringLiteral("tInstStaff.ProcessManagerEvent: aData not tToolbarInfo"));
      else
        DoNoteToolbarChanged((*msg)->ToolbarInfo().Event, (*msg)->ToolbarInfo().Note);
      break;
    }
    case ieExerciseAssigned:
      // Only a voice-editing manager as sender replaces the cursor accidental and its owner; from
      // any other sender the earlier ones stay, but the mouse cursor mode is reinitialised either
      // way.
      if (auto* edit = dynamic_cast<tMngrEditVoice*>(aSender)) {
        fCursorAccidental = &edit->CursorAccidental();
        fCursorAccidentalOwner = edit;
      }
      SetMouseCursorMode(tMouseCursorMode::mcmInitialize);
      break;
    case ieClapDown:
    case ieClapUp:
      // Claps are drawn at once only for a rhythm voice list on a visible staff.
      if (auto* rhythm = dynamic_cast<tVoiceListRhythm*>(voices); rhythm != nullptr && isVisible()) {
        tVoiceItemClapList* claps = rhythm->GenericItemList().GetRelatedClapList(rhythm->QuestionVoiceSelected());
        if (claps != nullptr) {
          if (aEvent == ieClapDown)
            DrawClapNow(*claps);
          else
            DrawClapRelease(*claps);
        }
      }
      break;
    default: break;
  }
  // Bar playing and clap events repaint just their own areas; every other event, unknown ones
  // included, invalidates the whole staff.
  if (aEvent != ieBarPlayingUpdated && aEvent != ieClapDown && aEvent != ieClapUp)
    InvalidateAll();
}
