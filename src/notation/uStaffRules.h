#pragma once
// The rules what a staff places must keep (read by tests and tools, never by the program): pairs
// that must not meet, the rooms of note values, and the insertion cursor's place. They work on a
// placement log (glyphs/uPlacements.h, tInstStaff::RecordPlacements), in device pixels.
//
//   accidental  an accidental and any head, stem, ledger line, other accidental, bracket, clef,
//               key signature, bar line, dot, flag, beam, rest, tie, time signature or tuplet
//               bracket; from a stem, ledger line or other accidental beside it it keeps
//               cSignClearance (the room the layout gives it), as two signs of a key signature
//               beside each other do
//   heads       two heads of different notes, and two heads of one chord on one place (a
//               unison, a displaced second that was not displaced: the tones of one chord stand
//               beside or above each other by design, a column of thirds, a displaced second);
//               a head and a tuplet bracket
//   texts       a label, chip, chord symbol or text and any head, stem, beam, flag, ledger line,
//               accidental, key signature, stave line, clef, time signature, bar line, rest, dot,
//               tie, bracket, brace, stave marking, another's tuplet bracket or other label, chip,
//               symbol or text (the pieces of one text, of one owner on one line, excepted; a
//               text of owner 0 is nobody's, never a piece of another)
//   marks       an evaluation mark (the tick, cross or arrow under an answered note) and any head,
//               stem, beam, flag, ledger line, accidental, stave line, tuplet bracket, label,
//               chip, chord symbol, text or other evaluation mark
//   brackets    what stands in the tonic tones' brackets (and the brackets) and any note item
//               outside them
//   spacing     in one row a longer value never gets less room than a shorter one; across the
//               view's rows never less than cSpacingAcrossRows of it; and no value gets less
//               than its least room (StaffLeastRoom)
//   cursor      the cursor's triangle under the entered stave: below the lowest thing drawn above
//               it within its width (the stave's bottom line when nothing stands there; a low
//               note with its ledger lines, label or evaluation mark; the time signature where
//               it marks the count-in), within cCursorReach line heights of that, and not under
//               another stave; while a voice is entered under the next note's place and never
//               under the clef, key or time signature
// Meeting: less than cClearance pixels between the two boxes.

#include "foundation/uEnum.h"
#include "glyphs/uPlacements.h"

#include <QString>

#include <vector>

inline constexpr double cStaffClearance = 1.0;
// An accidental's room from a stem, ledger line or another accidental beside it: more than a
// pixel (the layout gives it a pixel and a half, measured on whole pixels).
inline constexpr double cSignClearance = 1.25;
inline constexpr double cSpacingAcrossRows = 0.6;
inline constexpr double cCursorReach = 1.0;
// The room engravers give a quarter note (stave spaces); each doubling of the value gets about
// the square root of two times more (an eighth about 2.5 spaces, a half 5, a whole 7).
inline constexpr double cSpacingQuarter = 3.5;
// A row may press that room to this share of it, not further.
inline constexpr double cSpacingLeast = 0.9;
// Whatever its value, a note's room holds its head and half a space after it.
inline constexpr double cSpacingLeastShort = 1.5;

struct tStaffCollision
{
  QString Rule;
  tPlacedItem First;
  tPlacedItem Second;
  // "accidental (120,40 8x22) and ledger line (118,58 20x1)"
  QString Text() const;
};

enum class tStaffRule : uint8_t { srAccidental, srHeads, srTexts, srMarks, srBrackets, srSpacing, srCursor };
KV_ENUM_LAST(tStaffRule, srCursor)

// The rule names in the order above.
const std::vector<QString>& StaffRuleNames();
QString StaffRuleName(tStaffRule aRule);
// Every pair or item of aLog that breaks one of aRules (all of them unless a test switches some
// off), rule by rule.
std::vector<tStaffCollision> CheckStaffPlacements(const tPlacementLog& aLog,
                                                  tSet<tStaffRule> aRules = tSet<tStaffRule>::All());
// The least room (stave spaces, to the next note of its voice) a note or rest of aTicks may get.
double StaffLeastRoom(int aTicks);
// The gap between two boxes (negative: they overlap by that much in both directions).
double BoxGap(const QRectF& aFirst, const QRectF& aSecond);
