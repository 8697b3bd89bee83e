/*
 * Gives each placement kind a readable name and implements the log's Add together with tPlaceAs,
 * the scoped kind override. tPlaceAs saves the log's previous override when built and puts it back
 * when destroyed, so overrides nest and the innermost one decides the kind of every item Add
 * records while it lives.
 */
#include "glyphs/uPlacements.h"

QString PlacedKindName(tPlacedKind aKind)
{
  using enum tPlacedKind;
  switch (aKind) {
    case pkHead: return QStringLiteral("head");
    case pkAccidental: return QStringLiteral("accidental");
    case pkStem: return QStringLiteral("stem");
    case pkFlag: return QStringLiteral("flag");
    case pkBeam: return QStringLiteral("beam");
    case pkDot: return QStringLiteral("dot");
    case pkLedgerLine: return QStringLiteral("ledger line");
    case pkStaveLine: return QStringLiteral("stave line");
    case pkBarLine: return QStringLiteral("bar line");
    case pkClef: return QStringLiteral("clef");
    case pkKeySignature: return QStringLiteral("key signature");
    case pkTimeSignature: return QStringLiteral("time signature");
    case pkBracket: return QStringLiteral("bracket");
    case pkBrace: return QStringLiteral("brace");
    case pkTieOrSlur: return QStringLiteral("tie or slur");
    case pkRest: return QStringLiteral("rest");
    case pkLabel: return QStringLiteral("label");
    case pkChip: return QStringLiteral("chip");
    case pkChordSymbol: return QStringLiteral("chord symbol");
    case pkText: return QStringLiteral("text");
    case pkEvaluationMark: return QStringLiteral("evaluation mark");
    case pkCursor: return QStringLiteral("cursor");
    case pkTupletBracket: return QStringLiteral("tuplet bracket");
    case pkStaveMarking: return QStringLiteral("stave marking");
    case pkPitchCurve: return QStringLiteral("pitch curve");
    case pkClap: return QStringLiteral("clap");
  }
  // Reached only for a value outside the enumeration, since every enumerator has its own case.
  return QStringLiteral("?");
}

void tPlacementLog::Add(tPlacedKind aKind, const QRectF& aBox, int aCode)
{
  // Muted is a nesting count kept by tPlaceMuted; boxes with zero width or height are dropped as
  // well.
  if (Muted > 0 || aBox.isEmpty())
    return;
  // The owner and bracket flag are copied from the log as they stand at the moment of this call.
  Items.push_back({HasKindOverride ? KindOverride : aKind, aBox, Owner, InBrackets, aCode});
}

// fHad and fKind capture the log's state before it is changed; without a log nothing is saved or
// set.
tPlaceAs::tPlaceAs(tPlacementLog* aLog, tPlacedKind aKind)
    : fLog(aLog), fHad(aLog && aLog->HasKindOverride), fKind(aLog ? aLog->KindOverride : aKind)
{
  if (fLog) {
    fLog->HasKindOverride = true;
    fLog->KindOverride = aKind;
  }
}

tPlaceAs::~tPlaceAs()
{
  if (fLog) {
    fLog->HasKindOverride = fHad;
    fLog->KindOverride = fKind;
  }
}
