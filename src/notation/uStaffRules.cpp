#include "notation/uStaffRules.h"

#include "theory/uNote.h"

#include <algorithm>
#include <cmath>

namespace {

using enum tPlacedKind;

QString Describe(const tPlacedItem& aItem)
{
  if (aItem.Box.isNull())
    return PlacedKindName(aItem.Kind);
  const QRectF& b = aItem.Box;
  return QStringLiteral("%1 (%2,%3 %4x%5)")
      .arg(PlacedKindName(aItem.Kind))
      .arg(b.left(), 0, 'f', 1)
      .arg(b.top(), 0, 'f', 1)
      .arg(b.width(), 0, 'f', 1)
      .arg(b.height(), 0, 'f', 1);
}

bool IsOneOf(tPlacedKind aKind, std::initializer_list<tPlacedKind> aKinds)
{
  return std::find(aKinds.begin(), aKinds.end(), aKind) != aKinds.end();
}

bool IsText(tPlacedKind aKind)
{
  return IsOneOf(aKind, {pkLabel, pkChip, pkChordSymbol, pkText});
}

// Two pieces of one text (a caption and its flat sign) of the same owner on one line. A text of
// owner 0 belongs to nothing: it is never a piece of another.
bool OneText(const tPlacedItem& aFirst, const tPlacedItem& aSecond)
{
  if (aFirst.Owner == 0 || aFirst.Owner != aSecond.Owner || aFirst.Kind != aSecond.Kind)
    return false;
  const double overlap =
      std::min(aFirst.Box.bottom(), aSecond.Box.bottom()) - std::max(aFirst.Box.top(), aSecond.Box.top());
  return overlap > 0.5 * std::min(aFirst.Box.height(), aSecond.Box.height());
}

// The tones of one column: heads above one another, at least a stave space apart.
bool Stacked(const tPlacedItem& aFirst, const tPlacedItem& aSecond, double aLineHeight)
{
  return std::abs(aFirst.Box.center().x() - aSecond.Box.center().x()) < 1.0 &&
         std::abs(aFirst.Box.center().y() - aSecond.Box.center().y()) >= aLineHeight - 1.0;
}

// Two heads of one chord beside each other (a displaced second): less than half the narrower
// head's width over one another.
bool Beside(const tPlacedItem& aFirst, const tPlacedItem& aSecond)
{
  const double over =
      std::min(aFirst.Box.right(), aSecond.Box.right()) - std::max(aFirst.Box.left(), aSecond.Box.left());
  return over < 0.5 * std::min(aFirst.Box.width(), aSecond.Box.width());
}

}  // namespace

QString tStaffCollision::Text() const
{
  if (Second.Box.isNull() && Second.Kind == First.Kind)
    return Describe(First);
  return Describe(First) + QStringLiteral(" and ") + Describe(Second);
}

const std::vector<QString>& StaffRuleNames()
{
  static const std::vector<QString> cNames = [] {
    std::vector<QString> names;
    for (int r = 0; r < EnumCount<tStaffRule>(); ++r)
      names.push_back(StaffRuleName(EnumFromOrd<tStaffRule>(r)));
    return names;
  }();
  return cNames;
}

QString StaffRuleName(tStaffRule aRule)
{
  using enum tStaffRule;
  switch (aRule) {
    case srAccidental: return QStringLiteral("accidental");
    case srHeads: return QStringLiteral("heads");
    case srTexts: return QStringLiteral("texts");
    case srMarks: return QStringLiteral("marks");
    case srBrackets: return QStringLiteral("brackets");
    case srSpacing: return QStringLiteral("spacing");
    case srCursor: return QStringLiteral("cursor");
  }
  return QStringLiteral("?");
}

double StaffLeastRoom(int aTicks)
{
  if (aTicks <= 0)
    return 0;
  return std::max(cSpacingLeastShort, cSpacingLeast * cSpacingQuarter * std::sqrt(double(aTicks) / cTicksPerQuarter));
}

double BoxGap(const QRectF& aFirst, const QRectF& aSecond)
{
  const double dx = std::max(aSecond.left() - aFirst.right(), aFirst.left() - aSecond.right());
  const double dy = std::max(aSecond.top() - aFirst.bottom(), aFirst.top() - aSecond.bottom());
  if (dx >= 0 && dy >= 0)
    return std::hypot(dx, dy);
  return std::max(dx, dy);
}

std::vector<tStaffCollision> CheckStaffPlacements(const tPlacementLog& aLog, tSet<tStaffRule> aRules)
{
  using enum tStaffRule;
  std::vector<tStaffCollision> found;
  const std::vector<tPlacedItem>& items = aLog.Items;
  const double lh = aLog.LineHeight;
  auto add = [&](tStaffRule aRule, const tPlacedItem& aFirst, const tPlacedItem& aSecond) {
    if (aRules.Contains(aRule))
      found.push_back({StaffRuleName(aRule), aFirst, aSecond});
  };
  // What stands in the staff's notation, which no text, sign or mark may meet.
  const std::initializer_list<tPlacedKind> signMeets{
      pkHead, pkStem, pkLedgerLine, pkBracket, pkClef,      pkKeySignature,  pkBarLine,
      pkDot,  pkFlag, pkBeam,       pkRest,    pkTieOrSlur, pkTimeSignature, pkTupletBracket};
  // (a head keeps only a pixel: the layout measures its sign's room from the note's rectangle,
  // which is a little narrower than the head's outline)
  const std::initializer_list<tPlacedKind> signRoom{pkStem, pkLedgerLine, pkAccidental};
  const std::initializer_list<tPlacedKind> textMeets{
      pkHead,         pkStem,      pkBeam,    pkFlag,          pkLedgerLine,   pkAccidental,
      pkKeySignature, pkStaveLine, pkClef,    pkTimeSignature, pkBarLine,      pkRest,
      pkDot,          pkTieOrSlur, pkBracket, pkBrace,         pkStaveMarking, pkTupletBracket};
  const std::initializer_list<tPlacedKind> markMeets{
      pkHead, pkStem, pkBeam, pkFlag, pkLedgerLine, pkAccidental, pkStaveLine, pkTupletBracket, pkEvaluationMark};

  for (size_t i = 0; i < items.size(); ++i) {
    for (size_t j = i + 1; j < items.size(); ++j) {
      const tPlacedItem& a = items[i];
      const tPlacedItem& b = items[j];
      const double gap = BoxGap(a.Box, b.Box);
      if (gap >= std::max(cStaffClearance, cSignClearance))
        continue;
      const bool meet = gap < cStaffClearance;
      // accidental
      for (const auto& [sign, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        if (sign->Kind != pkAccidental)
          continue;
        // Beside it: the two overlap vertically.
        const bool beside =
            std::min(sign->Box.bottom(), other->Box.bottom()) > std::max(sign->Box.top(), other->Box.top());
        const bool room = beside && IsOneOf(other->Kind, signRoom);
        if ((room && gap < cSignClearance) || (meet && IsOneOf(other->Kind, signMeets))) {
          add(srAccidental, *sign, *other);
          break;
        }
      }
      // two signs of a key signature beside each other keep a sign's room too
      if (a.Kind == pkKeySignature && b.Kind == pkKeySignature && gap < cSignClearance &&
          std::min(a.Box.bottom(), b.Box.bottom()) > std::max(a.Box.top(), b.Box.top()))
        add(srAccidental, a, b);
      if (!meet)
        continue;
      // heads: of two notes unless stacked in a column; of one chord unless stacked or beside
      // each other
      if (a.Kind == pkHead && b.Kind == pkHead && !Stacked(a, b, lh) && (a.Owner != b.Owner || !Beside(a, b)))
        add(srHeads, a, b);
      if ((a.Kind == pkHead && b.Kind == pkTupletBracket) || (b.Kind == pkHead && a.Kind == pkTupletBracket))
        add(srHeads, a.Kind == pkHead ? a : b, a.Kind == pkHead ? b : a);
      // texts (a tuplet's number and its own bracket belong together)
      const bool textA = IsText(a.Kind);
      const bool textB = IsText(b.Kind);
      auto textMeetsItem = [&](const tPlacedItem& aText, const tPlacedItem& aOther) {
        if (!IsOneOf(aOther.Kind, textMeets))
          return false;
        return aOther.Kind != pkTupletBracket || aOther.Owner != aText.Owner;
      };
      if ((textA && textB && !OneText(a, b)) || (textA && textMeetsItem(a, b)) || (textB && textMeetsItem(b, a)))
        add(srTexts, textA ? a : b, textA ? b : a);
      // marks
      for (const auto& [mark, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        if (mark->Kind == pkEvaluationMark && (IsOneOf(other->Kind, markMeets) || IsText(other->Kind))) {
          add(srMarks, *mark, *other);
          break;
        }
      }
      // brackets
      if (a.InBrackets != b.InBrackets) {
        const tPlacedItem& inside = a.InBrackets ? a : b;
        const tPlacedItem& outside = a.InBrackets ? b : a;
        if (IsOneOf(outside.Kind, {pkHead, pkAccidental, pkStem, pkFlag, pkDot, pkLedgerLine, pkRest, pkBeam,
                                   pkTieOrSlur, pkLabel, pkChip, pkEvaluationMark, pkTimeSignature}))
          add(srBrackets, inside, outside);
      }
    }
  }

  // spacing (a note's room stands as a line from its x to the next note's)
  static const std::vector<tPlacedSpan> cNone;
  const std::vector<tPlacedSpan>& spacing = aRules.Contains(srSpacing) ? aLog.Spans : cNone;
  auto room = [](const tPlacedSpan& aSpan) {
    return tPlacedItem{pkHead, QRectF(QPointF(aSpan.X, 0), QPointF(aSpan.NextX, 0))};
  };
  // (the layout rounds each room to a whole pixel)
  for (const tPlacedSpan& span : spacing)
    if (lh > 0 && span.NextX - span.X < StaffLeastRoom(span.Duration) * lh - 0.5)
      add(srSpacing, room(span), tPlacedItem{pkHead, QRectF()});
  for (const tPlacedSpan& longer : spacing)
    for (const tPlacedSpan& shorter : spacing) {
      if (longer.Duration <= shorter.Duration)
        continue;
      const double roomLonger = longer.NextX - longer.X;
      const double roomShorter = shorter.NextX - shorter.X;
      const double least = longer.Row == shorter.Row ? roomShorter - cStaffClearance : cSpacingAcrossRows * roomShorter;
      if (roomLonger < least)
        add(srSpacing, room(longer), room(shorter));
    }

  // cursor
  for (const tPlacedCursor& cursor : aLog.Cursors) {
    for (const tPlacedItem& mark : items) {
      if (mark.Kind != pkCursor)
        continue;
      const QRectF& stave = cursor.EnteredStave;
      const double top = mark.Box.top();
      // What stands above the triangle or beside it within its width, from the stave's top down
      // (the clef, key and time signature too, also while it marks the count-in): the triangle
      // must stand below the lowest of it and not far further down. Lines of another stave there
      // mean it stands under that one.
      const tPlacedItem* lowest = nullptr;
      bool underOther = false;
      for (const tPlacedItem& item : items) {
        if (item.Kind == pkCursor || item.Box.right() <= mark.Box.left() || item.Box.left() >= mark.Box.right() ||
            item.Box.top() >= mark.Box.bottom() || item.Box.bottom() <= stave.top())
          continue;
        if (item.Kind == pkStaveLine && item.Box.top() > stave.bottom() + 0.5)
          underOther = true;
        if (lowest == nullptr || item.Box.bottom() > lowest->Box.bottom())
          lowest = &item;
      }
      const tPlacedItem staveItem{pkStaveLine, stave};
      const tPlacedItem& above = lowest != nullptr && lowest->Box.bottom() > stave.bottom() ? *lowest : staveItem;
      const double floor = above.Box.bottom();
      // (boxes and the triangle's place are rounded to whole pixels)
      bool wrong = underOther || top < floor - 0.5 || top > floor + cCursorReach * lh + 0.5 ||
                   mark.Box.center().x() < stave.left() || mark.Box.center().x() > stave.right();
      if (cursor.Entering && !std::isnan(cursor.NextNoteX) &&
          std::abs(mark.Box.center().x() - cursor.NextNoteX) > 0.5 * lh)
        wrong = true;
      const tPlacedItem* under = nullptr;
      if (cursor.Entering)
        for (const tPlacedItem& item : items)
          if (IsOneOf(item.Kind, {pkClef, pkKeySignature, pkTimeSignature}) && item.Box.top() < stave.bottom() &&
              item.Box.bottom() > stave.top() && mark.Box.center().x() >= item.Box.left() &&
              mark.Box.center().x() <= item.Box.right())
            under = &item;
      if (under != nullptr)
        add(srCursor, mark, *under);
      else if (wrong)
        add(srCursor, mark, above);
    }
  }
  return found;
}
