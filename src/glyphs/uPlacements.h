#pragma once
// What a drawing placed, for tests and tools: each glyph, line, path and text the renderer and
// the staff drew, with its kind and its box in device pixels. Nothing is recorded unless a log
// is installed (tStaffTruetypeBase::SetPlacementLog, tInstStaff::RecordPlacements), so the
// program pays nothing for it.
//
// A glyph's box is the music font's own outline box for the glyph (the SMuFL metadata), a text's
// its ink, a line's or a filled rectangle's the pixels it covers, a path's (an evaluation mark's
// too) its outline with the pen.

#include "foundation/uEnum.h"

#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

enum class tPlacedKind : uint8_t {
  pkHead,
  pkAccidental,
  pkStem,
  pkFlag,
  pkBeam,
  pkDot,
  pkLedgerLine,
  pkStaveLine,
  pkBarLine,
  pkClef,
  pkKeySignature,
  pkTimeSignature,
  pkBracket,
  pkBrace,
  pkTieOrSlur,
  pkRest,
  pkLabel,
  pkChip,
  pkChordSymbol,
  pkText,
  pkEvaluationMark,
  pkCursor,
  pkTupletBracket,
  pkStaveMarking,
  pkPitchCurve,
  pkClap
};
KV_ENUM_LAST(tPlacedKind, pkClap)

// "head", "accidental", "ledger line", ...
QString PlacedKindName(tPlacedKind aKind);

struct tPlacedItem
{
  tPlacedKind Kind = tPlacedKind::pkText;
  QRectF Box;
  // What the item belongs to (0: nothing): a head, its accidental, stem, flag, dot, ledger
  // lines and label share their note's; tones of one chord of one voice share it too. Each text
  // that belongs to no note (a bar number, a stave label, a tuplet's number with its bracket, a
  // step label) has an owner of its own (tPlacementLog::NewOwner), so that two of them are never
  // taken for pieces of one.
  int Owner = 0;
  // Drawn inside the brackets of the tonic tones (the brackets themselves included).
  bool InBrackets = false;
  // The glyph code of a glyph (0 for lines, paths and texts).
  int Code = 0;
};

// The room a note of a voice gets: its x, the next note's x in the same voice and row, and its
// duration (ticks). The spacing rules read them.
struct tPlacedSpan
{
  int Row = 0;
  int Voice = 0;
  int Bar = 0;
  double X = 0;
  double NextX = 0;
  int Duration = 0;
};

// The stave being entered while the insertion cursor shows: its lines' box (device pixels).
struct tPlacedCursor
{
  QRectF EnteredStave;
  // Where the next note goes (its head's centre), when it is known (NaN: not known).
  double NextNoteX = 0;
  // A voice is being entered (its input cursor shows); else the cursor marks where play starts.
  bool Entering = false;
};

class tPlacementLog
{
public:
  // Adds an item with the log's current owner and bracket state; the kind set with tPlaceAs
  // (when set) replaces aKind; nothing while muted.
  void Add(tPlacedKind aKind, const QRectF& aBox, int aCode = 0);
  // An owner no item of the log has had yet (above 0).
  int NewOwner() { return ++fLastOwner; }

  std::vector<tPlacedItem> Items;
  std::vector<tPlacedSpan> Spans;
  std::vector<tPlacedCursor> Cursors;
  // The distance of two stave lines (device pixels) of the drawing.
  double LineHeight = 0;

  int Owner = 0;
  bool InBrackets = false;
  bool HasKindOverride = false;
  tPlacedKind KindOverride = tPlacedKind::pkText;
  int Muted = 0;

private:
  int fLastOwner = 0;
};

// While it lives, what is added to aLog (may be null) belongs to a new owner of its own.
class tPlaceOwned
{
public:
  explicit tPlaceOwned(tPlacementLog* aLog) : fLog(aLog), fOwner(aLog ? aLog->Owner : 0)
  {
    if (fLog)
      fLog->Owner = fLog->NewOwner();
  }
  ~tPlaceOwned()
  {
    if (fLog)
      fLog->Owner = fOwner;
  }
  tPlaceOwned(const tPlaceOwned&) = delete;
  tPlaceOwned& operator=(const tPlaceOwned&) = delete;

private:
  tPlacementLog* fLog;
  int fOwner;
};

// While it lives, what is added to aLog (may be null) is recorded as aKind.
class tPlaceAs
{
public:
  tPlaceAs(tPlacementLog* aLog, tPlacedKind aKind);
  ~tPlaceAs();
  tPlaceAs(const tPlaceAs&) = delete;
  tPlaceAs& operator=(const tPlaceAs&) = delete;

private:
  tPlacementLog* fLog;
  bool fHad;
  tPlacedKind fKind;
};

// While it lives, nothing is added to aLog (may be null): for parts of a drawing another item
// stands for (a chip's caption).
class tPlaceMuted
{
public:
  explicit tPlaceMuted(tPlacementLog* aLog) : fLog(aLog)
  {
    if (fLog)
      ++fLog->Muted;
  }
  ~tPlaceMuted()
  {
    if (fLog)
      --fLog->Muted;
  }
  tPlaceMuted(const tPlaceMuted&) = delete;
  tPlaceMuted& operator=(const tPlaceMuted&) = delete;

private:
  tPlacementLog* fLog;
};
