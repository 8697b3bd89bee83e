/*
 * Splits a span of tick positions into notes that fill it bar by bar and, inside each bar, group
 * by group of the time signature. Each note becomes a tNoteInsert record holding its position,
 * note type, note value and the span of the group it belongs to. The tNoteInsertList constructor
 * walks the bars and hands each group's share to AddNoteInsertsInGroup, which picks notes greedily
 * from the longest value down. CheckSumLength then compares the summed note lengths with the
 * requested span and empties the list on a mismatch.
 */
#include "theory/uTimeSignature.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

namespace {

// The shortest value the splitter hands out: a 32nd.
constexpr int32_t cNoteLengthMin = 210;
// A whole note in ticks; a fully covered bar of exactly this length becomes one whole note instead
// of notes built group by group.
constexpr int32_t cWholeNoteTicks = 6720;

}  // namespace

tNoteInsert tNoteInsert::Create(int32_t aPos, tNoteType aNoteType, tNoteValue aNoteValue, int32_t aGroupIndex,
                                int32_t aGroupStartPosition, int32_t aGroupEndPosition)
{
  return tNoteInsert{aPos, aNoteType, aNoteValue, aGroupIndex, aGroupStartPosition, aGroupEndPosition};
}

// A positive length is what lets the splitting loop in AddNoteInsertsInGroup shrink its remaining
// ticks and advance its position.
int32_t tNoteInsert::GetLengthTicks() const
{
  const int32_t result = tNote::GetLengthTicks(NoteType, NoteValue);
  if (result <= 0)
    kvAssert(false, QStringLiteral("_WARNINTERNAL_tNoteInsert.GetLengthTicks: result <= 0"));
  return result;
}

tNoteInsertList::tNoteInsertList(const tTimeSignature* aTimeSignature, int32_t aStartPosition, int32_t aEndPosition)
    : fTimeSignature(aTimeSignature), fStartPosition(aStartPosition), fEndPosition(aEndPosition)
{
  if (fTimeSignature == nullptr) {
    kvAssert(false, QStringLiteral("_WARNINTERNAL_tNoteInsertList.Create: TimeSignature not assigned"));
    return;
  }
  const tTimeSignature& ts = *fTimeSignature;
  const int32_t barLength = ts.BarLength();
  const int groupCount = ts.EffectiveGroupCount();
  if (barLength <= 0)
    return;
  // The end position is exclusive, so the last bar is the one that holds aEndPosition - 1.
  const int32_t firstBar = ts.GetBarNum(aStartPosition);
  const int32_t lastBar = ts.GetBarNum(aEndPosition - 1);
  for (int32_t bar = firstBar; bar <= lastBar; ++bar) {
    // s and e are offsets within the bar: only the first bar can start mid-bar and only the last
    // can end mid-bar. Example with a 6720-tick bar: a start of 8400 gives s = 1680, and an end of
    // 13440 is a multiple of the bar, so e = 6720 (the bar's end) rather than 0.
    const int32_t s = bar == firstBar ? aStartPosition % barLength : 0;
    const int32_t e = (bar == lastBar && aEndPosition % barLength != 0) ? aEndPosition % barLength : barLength;
    if (s == 0 && e == barLength && barLength == cWholeNoteTicks) {
      fItems.push_back(tNoteInsert::Create(0, tNoteType::ntNormal, tNoteValue::nvWhole, ts.GetCurrentGroup(0),
                                           ts.GetPositionInGroup(0), ts.GetPositionInGroup(barLength)));
      continue;
    }
    const int gs = ts.GetCurrentGroup(s);
    const int32_t os = ts.GetPositionInGroup(s);
    int ge = ts.GetCurrentGroup(e);
    int32_t oe = ts.GetPositionInGroup(e);
    // An end on a group boundary belongs to the group it closes, so the code steps back one group
    // and takes that group's full length; the modulo wraps group 0 to the last group.
    if (oe == 0) {
      ge = (ge + groupCount - 1) % groupCount;
      oe = ts.GetGroupLength(ge);
    }
    if (ge < gs) {
      kvAssert(false, "_WARNINTERNAL_" +
                          OSFormat(QStringLiteral("tNoteInsertList.Create: error GroupIndex Position: Start:%d End:%d "
                                                  "BarNum: Start:%d End:%d GroupIndex: Start:%d End:%d"),
                                   {aStartPosition, aEndPosition, firstBar, lastBar, gs, ge}));
      continue;
    }
    // pos advances by each group's share, so every note keeps an offset from the bar's start
    // rather than an absolute position.
    int32_t pos = s;
    for (int g = gs; g <= ge; ++g) {
      const int32_t from = g == gs ? os : 0;
      const int32_t to = g == ge ? oe : ts.GetGroupLength(g);
      AddNoteInsertsInGroup(g, from, to, pos);
      pos += to - from;
    }
  }
  CheckSumLength();
}

void tNoteInsertList::AddNoteInsertsInGroup(int32_t aGroupIndex, int32_t aFrom, int32_t aTo, int32_t aPos)
{
  static constexpr tNoteValue cValues[] = {tNoteValue::nvWhole, tNoteValue::nvHalf, tNoteValue::nvQuarter,
                                           tNoteValue::nvEighth, tNoteValue::nv16th};
  // Dotted notes are only produced when the time signature's IsEven reports false.
  const bool dottedAllowed = !fTimeSignature->IsEven();
  int32_t ticksLeft = aTo - aFrom;
  int32_t p = aPos;
  while (ticksLeft > 0) {
    // Less than a 32nd cannot be filled; if the assertion returns, the 32nd fallback below
    // overshoots, ticksLeft turns negative, the loop ends and CheckSumLength later empties the
    // list.
    if (ticksLeft < cNoteLengthMin)
      kvAssert(
          false,
          "_WARNINTERNAL_" +
              OSFormat(QStringLiteral("tNoteInsertList.AddNoteInsertsInGroup: error lTicksLeft:%d < cNoteLengthMin:%d"),
                       {ticksLeft, cNoteLengthMin}));
    // Greedy choice: the longest plain value from whole down to 16th whose length fits, else a
    // 32nd. A dotted form is used only when it fills the remainder exactly; if a half were 3360
    // ticks and a dotted half 5040, a remainder of 5040 would give one dotted half in an odd meter
    // but a half and further notes in an even one.
    tNoteValue value = tNoteValue::nv32nd;
    for (tNoteValue candidate : cValues)
      if (tNote::GetLengthTicks(tNoteType::ntNormal, candidate) <= ticksLeft) {
        value = candidate;
        break;
      }
    const bool dotted = dottedAllowed && ticksLeft == tNote::GetLengthTicks(tNoteType::ntDotted, value);
    const tNoteInsert entry =
        tNoteInsert::Create(p, dotted ? tNoteType::ntDotted : tNoteType::ntNormal, value, aGroupIndex, aFrom, aTo);
    fItems.push_back(entry);
    ticksLeft -= entry.GetLengthTicks();
    p += entry.GetLengthTicks();
  }
}

// The sum is kept in 64 bits so long spans cannot overflow it. On a mismatch the list is emptied,
// so callers receive no notes rather than notes that fail to fill the span.
void tNoteInsertList::CheckSumLength()
{
  int64_t sum = 0;
  for (const tNoteInsert& item : fItems)
    sum += item.GetLengthTicks();
  const int64_t length = int64_t(fEndPosition) - fStartPosition;
  if (sum != length) {
    kvAssert(false,
             "_WARNINTERNAL_" +
                 OSFormat(QStringLiteral("tNoteInsertList.CheckSumLength: error: Length:%d Sum:%d"), {length, sum}));
    fItems.clear();
  }
}
