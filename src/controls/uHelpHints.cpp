/*
 * Stores help topics on widgets and finds them again for display. Each topic is packed into one
 * number, written into the widget's "TagString" property as "$" and ten hex digits, optionally
 * followed by ";" and a full hint text; several topics on one widget are joined with "|".
 * tHelpTopics adds, edits and parses these strings. SearchTopicControls walks the widget tree,
 * turns each topic into an absolute circle centre (a placer stored in another property may move
 * it) and passes the result to a callback. tShowHelpList collects those results, sorts them by
 * height, finds the one that was clicked and picks a vertical spot for the text.
 */
#include "controls/uHelpHints.h"

#include "controls/uCtrlPaint.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uProgStr.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Both are dynamic property names set on the widgets themselves.
const char* const cTagStringProperty = "TagString";
const char* const cListBoxRowProperty = "kvListBoxRow";

// Bits of a stored topic.
constexpr uint64_t cIdMask = 0x1FFF;
// The layout is: bits 0-12 hold the string id, bit 13 and bits 14-21 the sign and magnitude of X,
// bit 22 and bits 23-30 the same for Y, bits 31-33 the reference point, and bit 34 the pop-up
// flag.
constexpr int cSignXBit = 13;
constexpr int cMagXShift = 14;
constexpr int cSignYBit = 22;
constexpr int cMagYShift = 23;
constexpr int cRefShift = 31;
constexpr int cPopUpBit = 34;

// "$" and hexadecimal digits, or a decimal number; the toolkit's integer conversion.
bool ParseTopicNumber(const QString& aText, uint64_t& aValue)
{
  bool ok = false;
  // At most 16 hex digits are accepted after "$", which is as many as a uint64_t holds. A negative
  // decimal number is read as its two's-complement value.
  if (aText.startsWith(QLatin1Char('$'))) {
    const QString digits = aText.mid(1);
    if (digits.isEmpty() || digits.size() > 16)
      return false;
    aValue = digits.toULongLong(&ok, 16);
    return ok;
  }
  const qint64 value = aText.toLongLong(&ok, 10);
  if (ok)
    aValue = static_cast<uint64_t>(value);
  return ok;
}

uint64_t Magnitude(int32_t aOffset, bool aRelative)
{
  // Absolute offsets are stored in steps of 5 pixels, relative ones as they are. Either way only 8
  // bits are kept.
  const uint64_t magnitude = uint64_t(std::abs(int64_t(aOffset)));
  return (aRelative ? magnitude : magnitude / 5) & 0xFF;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tHelpTopicData

void tHelpTopicData::SetData(int32_t aProgStringID, int32_t aPosOffsetX, int32_t aPosOffsetY,
                             tReferencePoint aReferencePoint, int32_t aPopUpOffsetX)
{
  fProgStringID = aProgStringID;
  fPositionOffsetX = aPosOffsetX;
  fPositionOffsetY = aPosOffsetY;
  fReferencePoint = aReferencePoint;
  fPopUpOffsetX = aPopUpOffsetX;
}

void tHelpTopicData::SetData(int32_t aProgStringID, QPoint aPositionOffset, tReferencePoint aReferencePoint,
                             int32_t aPopUpOffsetX)
{
  SetData(aProgStringID, aPositionOffset.x(), aPositionOffset.y(), aReferencePoint, aPopUpOffsetX);
}

QString tHelpTopicData::GetHelpHintStr() const
{
  // A stored full text wins over the program string looked up by id.
  if (!fFullHelpText.isEmpty())
    return fFullHelpText;
  return tHtml::ToText(gProgStr.Lines(fProgStringID));
}

QString tHelpTopicData::ToTagString() const
{
  const bool relative = fReferencePoint == tReferencePoint::rpsIsRelative;
  // Example: id 100 with an absolute X offset of -10, Y 0, a reference point of ordinal 0 and
  // pop-up 0. That gives 0x64, sign bit 0x2000 and magnitude 2<<14 = 0x8000, so the tag is
  // "$000000A064". Only bit 0 of fPopUpOffsetX survives.
  uint64_t value = uint64_t(uint32_t(fProgStringID)) & cIdMask;
  if (fPositionOffsetX < 0)
    value |= uint64_t(1) << cSignXBit;
  value |= Magnitude(fPositionOffsetX, relative) << cMagXShift;
  if (fPositionOffsetY < 0)
    value |= uint64_t(1) << cSignYBit;
  value |= Magnitude(fPositionOffsetY, relative) << cMagYShift;
  value |= uint64_t(Ord(fReferencePoint) & 7) << cRefShift;
  value |= uint64_t(fPopUpOffsetX & 1) << cPopUpBit;
  // Zero-padding to ten digits gives a fixed width that covers bit 34.
  QString text = QStringLiteral("$") + QString::number(value, 16).toUpper().rightJustified(10, QLatin1Char('0'));
  if (!fFullHelpText.isEmpty())
    text += QLatin1Char(';') + fFullHelpText;
  return text;
}

bool tHelpTopicData::FromTagString(const QString& aText)
{
  const qsizetype semicolon = aText.indexOf(QLatin1Char(';'));
  uint64_t value = 0;
  // Only the part before the first ";" must be a number. Everything after it, including further
  // semicolons, is the full text. On failure the topic is left unchanged.
  if (!ParseTopicNumber(semicolon < 0 ? aText : aText.left(semicolon), value))
    return false;
  fFullHelpText = semicolon < 0 ? QString() : aText.mid(semicolon + 1);
  fProgStringID = int32_t(value & cIdMask);
  // Codes 5 to 7 name no reference point: read as the centre.
  const int ref = int((value >> cRefShift) & 7);
  fReferencePoint = EnumInRange<tReferencePoint>(ref) ? EnumFromOrd<tReferencePoint>(ref) : tReferencePoint::rpsCenter;
  // Absolute offsets come back as multiples of 5: an X of 12 is stored as 2 and read back as 10.
  const int32_t factor = fReferencePoint == tReferencePoint::rpsIsRelative ? 1 : 5;
  fPositionOffsetX = int32_t((value >> cMagXShift) & 0xFF) * factor;
  fPositionOffsetY = int32_t((value >> cMagYShift) & 0xFF) * factor;
  if (value & (uint64_t(1) << cSignXBit))
    fPositionOffsetX = -fPositionOffsetX;
  if (value & (uint64_t(1) << cSignYBit))
    fPositionOffsetY = -fPositionOffsetY;
  fPopUpOffsetX = int32_t((value >> cPopUpBit) & 1);
  return true;
}

void tHelpTopicData::SetFullHelpText(const QString& aText)
{
  QString text = aText;
  // "|" separates topics in the tag string, so it must not occur inside a hint text.
  text.replace(QLatin1Char('|'), QLatin1Char(' '));
  fFullHelpText = TruncateHelpText(tHtml::ToText(text));
}

QString tHelpTopicData::AsDebugString() const
{
  static const tEnumArray<tReferencePoint, QString> cNames = {
      QStringLiteral("Center"), QStringLiteral("CenterLeft"), QStringLiteral("rpsTopLeft"),
      QStringLiteral("rpsTopRight"), QStringLiteral("IsRelative")};
  const QString position =
      fReferencePoint == tReferencePoint::rpsIsRelative
          ? OSFormat(QStringLiteral("x:%6.2f y:%6.2f"), {fPositionOffsetX / 200.0, fPositionOffsetY / 200.0})
          : OSFormat(QStringLiteral("x:%d y:%d"), {fPositionOffsetX, fPositionOffsetY});
  return OSFormat(QStringLiteral("Ref:%s %s Str:%d"), {cNames[fReferencePoint], position, fProgStringID});
}

// ---------------------------------------------------------------------------------------------
// Properties and texts

QString TagString(const QWidget* aControl)
{
  return aControl ? aControl->property(cTagStringProperty).toString() : QString();
}

void SetTagString(QWidget* aControl, const QString& aValue)
{
  if (aControl)
    aControl->setProperty(cTagStringProperty, aValue);
}

void SetIsListBoxRow(QWidget* aControl, bool aValue)
{
  if (aControl)
    aControl->setProperty(cListBoxRowProperty, aValue);
}

bool IsListBoxRow(const QWidget* aControl)
{
  return aControl && aControl->property(cListBoxRowProperty).toBool();
}

QString TruncateHelpText(const QString& aText, int aLimit)
{
  // Example: with a limit of 10, "Abc. Def ghi" is cut to "Abc. Def g" and then back to "Abc". The
  // cut happens at the last full stop, ideographic full stop or line break, falling back to the
  // last space, and the cut character itself is dropped.
  if (aText.size() <= aLimit)
    return aText;
  QString text = aText;
  // Doubled line breaks are collapsed only when the text is too long; shorter texts keep them.
  text.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
  text.truncate(aLimit);
  const qsizetype stop = std::max(text.lastIndexOf(QLatin1Char('.')), text.lastIndexOf(QChar(0x3002)));
  const qsizetype lineBreak = text.lastIndexOf(QStringLiteral("\r\n"));
  qsizetype cut = std::max(stop, lineBreak);
  if (cut < 0)
    cut = text.lastIndexOf(QLatin1Char(' '));
  if (cut >= 0)
    text.truncate(cut);
  return text;
}

// ---------------------------------------------------------------------------------------------
// tHelpTopics

void tHelpTopics::Add(QWidget* aControl, int32_t aProgStringID, int32_t aPositionOffsetX, int32_t aPositionOffsetY,
                      tReferencePoint aReferencePoint)
{
  tHelpTopicData topic;
  topic.SetData(aProgStringID, aPositionOffsetX, aPositionOffsetY, aReferencePoint, 0);
  Add(aControl, topic);
}

void tHelpTopics::Add(QWidget* aControl, const tHelpTopicData& aTopicData)
{
  if (!aControl)
    return;
  // New topics are appended, so a control can carry several topics joined by "|".
  const QString current = TagString(aControl);
  SetTagString(aControl,
               current.isEmpty() ? aTopicData.ToTagString() : current + QLatin1Char('|') + aTopicData.ToTagString());
}

void tHelpTopics::Add(QWidget* aControl, const QString& aHintText, int32_t aPositionOffsetX, int32_t aPositionOffsetY,
                      tReferencePoint aReferencePoint)
{
  // A text made only of spaces and control characters, or an empty one, adds no topic.
  if (std::all_of(aHintText.begin(), aHintText.end(), [](QChar c) { return c.unicode() <= 32; }))
    return;
  tHelpTopicData topic;
  // String id 0 with a full text: GetHelpHintStr then returns that text.
  topic.SetData(0, aPositionOffsetX, aPositionOffsetY, aReferencePoint, 0);
  topic.SetFullHelpText(aHintText);
  Add(aControl, topic);
}

void tHelpTopics::Add(QWidget* aControl, int32_t aProgStringID, double aRelativeX, double aRelativeY,
                      int32_t aPopUpOffsetX)
{
  tHelpTopicData topic;
  // Fractions of the control's size become 1/200ths, so 0.5 is stored as 100.
  topic.SetData(aProgStringID, RoundInt(aRelativeX * 200), RoundInt(aRelativeY * 200), tReferencePoint::rpsIsRelative,
                aPopUpOffsetX);
  Add(aControl, topic);
}

void tHelpTopics::Clear(QWidget* aControl)
{
  SetTagString(aControl, QString());
}

namespace {

// Reads the control's whole TagString as one topic, changes it and writes it back.
template <class F>
void ModifySingleTopic(QWidget* aControl, F aChange)
{
  // The whole tag is parsed as one topic, so these edits suit controls carrying a single topic.
  // The full text is kept, since SetData does not touch it.
  if (!tHelpTopics::HasHelpTopic(aControl))
    return;
  tHelpTopicData topic;
  if (!topic.FromTagString(TagString(aControl)))
    return;
  aChange(topic);
  SetTagString(aControl, topic.ToTagString());
}

}  // namespace

void tHelpTopics::ModifyPosition(QWidget* aControl, double aRelativeX, double aRelativeY)
{
  ModifySingleTopic(aControl, [&](tHelpTopicData& aTopic) {
    // Both position edits also reset the pop-up flag to 0.
    aTopic.SetData(aTopic.fProgStringID, RoundInt(aRelativeX * 200), RoundInt(aRelativeY * 200),
                   tReferencePoint::rpsIsRelative, 0);
  });
}

void tHelpTopics::ModifyPosition(QWidget* aControl, int32_t aOffsetX, int32_t aOffsetY, tReferencePoint aRefPoint)
{
  ModifySingleTopic(aControl, [&](tHelpTopicData& aTopic) {
    aTopic.SetData(aTopic.fProgStringID, aOffsetX, aOffsetY, aRefPoint, 0);
  });
}

void tHelpTopics::ModifyStringID(QWidget* aControl, int32_t aNewStringID)
{
  ModifySingleTopic(aControl, [&](tHelpTopicData& aTopic) { aTopic.fProgStringID = aNewStringID; });
}

bool tHelpTopics::HasHelpTopic(QWidget* aControl)
{
  if (!aControl)
    return false;
  // Controls that supply their own topics count, whatever their tag. Otherwise only the first
  // topic is checked, and only a "$" form passes this test.
  if (dynamic_cast<iMultiHelpTopic*>(aControl))
    return true;
  const QString tag = TagString(aControl);
  if (!tag.contains(QLatin1Char('$')))
    return false;
  QString first = tag.section(QLatin1Char('|'), 0, 0);
  first = first.section(QLatin1Char(';'), 0, 0);
  uint64_t value = 0;
  return ParseTopicNumber(first, value);
}

tHelpTopicDataArray tHelpTopics::GetControlTopics(QWidget* aControl)
{
  tHelpTopicDataArray topics;
  if (!aControl)
    return topics;
  if (auto* multi = dynamic_cast<iMultiHelpTopic*>(aControl)) {
    topics = multi->GetHelpTopics();
  } else {
    const QString tag = TagString(aControl);
    if (!tag.isEmpty())
      for (const QString& piece : tag.split(QLatin1Char('|'))) {
        tHelpTopicData topic;
        if (topic.FromTagString(piece))
          topics.push_back(topic);
      }
  }
  // Topics with no text to show are dropped, whichever source they came from.
  std::erase_if(topics, [](const tHelpTopicData& aTopic) { return aTopic.GetHelpHintStr().isEmpty(); });
  return topics;
}

QPointF tHelpTopics::CircleCenter(const tHelpTopicData& aTopic, const QRectF& aBounds, QPointF aParentTopLeft)
{
  QPointF base;
  switch (aTopic.fReferencePoint) {
    case tReferencePoint::rpsCenter:
    // For relative topics the base point is the centre, and the offset below is scaled by the
    // bounds. Example: bounds 100x40 at (10,20) with X 100 give (60,40) + (50,0) = (110,40),
    // before the parent's offset is added.
    case tReferencePoint::rpsIsRelative: base = aBounds.center(); break;
    case tReferencePoint::rpsCenterLeft: base = QPointF(aBounds.left(), aBounds.center().y()); break;
    case tReferencePoint::rpsTopLeft: base = aBounds.topLeft(); break;
    // The top-right corner is left plus width, which equals right for a QRectF.
    case tReferencePoint::rpsTopRight: base = QPointF(aBounds.left() + aBounds.width(), aBounds.top()); break;
  }
  base += aParentTopLeft;
  if (aTopic.fReferencePoint == tReferencePoint::rpsIsRelative)
    return base +
           QPointF(aBounds.width() * aTopic.fPositionOffsetX / 200, aBounds.height() * aTopic.fPositionOffsetY / 200);
  return base + QPointF(aTopic.fPositionOffsetX, aTopic.fPositionOffsetY);
}

namespace {

const char* const cPlacerProperty = "kvHelpTopicPlacer";

// A control's placer, carried by the control itself in a dynamic property (so it goes with it).
struct tPlacerValue
{
  std::shared_ptr<const tHelpTopicPlacer> Placer;
  bool operator==(const tPlacerValue& aOther) const { return Placer == aOther.Placer; }
};

std::shared_ptr<const tHelpTopicPlacer> PlacerOf(const QWidget* aControl)
{
  const QVariant value = aControl->property(cPlacerProperty);
  // A missing or foreign property value counts as no placer.
  return value.canConvert<tPlacerValue>() ? value.value<tPlacerValue>().Placer : nullptr;
}

}  // namespace

void tHelpTopics::SetPlacer(QWidget* aControl, tHelpTopicPlacer aPlacer)
{
  if (!aControl)
    return;
  // An invalid value removes the property.
  aControl->setProperty(cPlacerProperty, aPlacer ? QVariant::fromValue(tPlacerValue{
                                                       std::make_shared<const tHelpTopicPlacer>(std::move(aPlacer))})
                                                 : QVariant());
}

tHelpTopicPlacer tHelpTopics::NearestChildPlacer(std::function<bool(const QWidget*)> aIsButton)
{
  return [aIsButton](QWidget* aControl, const tHelpTopicData& aTopic) -> std::optional<QPointF> {
    // The stored centre and the children's geometry are both relative to aControl. The returned
    // point is also relative to the control, and the caller shifts it.
    const QPointF stored = CircleCenter(aTopic, QRectF(QPointF(0, 0), QSizeF(aControl->size())), QPointF(0, 0));
    std::optional<QPointF> best;
    double bestDistance = 0;
    for (QWidget* child : aControl->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // Skipped are invisible or empty children, those whose centre lies outside the control, and,
      // when a filter is given, those it rejects. With no candidate left, an empty result keeps
      // the stored centre.
      if (!child->isVisibleTo(aControl) || child->width() <= 0 || child->height() <= 0 ||
          !aControl->rect().contains(child->geometry().center()) || (aIsButton && !aIsButton(child)))
        continue;
      const QRectF bounds(child->geometry());
      // The nearest point of the button decides; the ring goes to its centre.
      const QPointF nearest(std::clamp(stored.x(), bounds.left(), bounds.right()),
                            std::clamp(stored.y(), bounds.top(), bounds.bottom()));
      const double distance = std::hypot(nearest.x() - stored.x(), nearest.y() - stored.y());
      if (!best || distance < bestDistance) {
        best = bounds.center();
        bestDistance = distance;
      }
    }
    return best;
  };
}

void tHelpTopics::SearchTopicControls(QWidget* aParent, QPointF aAbsoluteTopLeft, const tAddTopicProc& aAddTopicProc)
{
  if (!aParent)
    return;
  // aAbsoluteTopLeft is the absolute origin of aParent's parent. Each level adds its own position,
  // so the offsets add up along the recursion.
  const QPointF parentTopLeft = aAbsoluteTopLeft + QPointF(aParent->pos());
  for (QObject* object : aParent->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isWindow() || child->isHidden())
      continue;
    if (HasHelpTopic(child)) {
      const QRectF bounds(child->geometry());
      bool counts = true;
      // A list box row counts only while its centre, shifted by the parent's y, lies within the
      // parent's height. This leaves out rows that are scrolled away.
      if (IsListBoxRow(child)) {
        const double y = bounds.center().y() + aParent->y();
        counts = y >= 0 && y <= aParent->height();
      }
      if (counts && aAddTopicProc) {
        const std::shared_ptr<const tHelpTopicPlacer> placer = PlacerOf(child);
        for (const tHelpTopicData& topic : GetControlTopics(child)) {
          QPointF center = CircleCenter(topic, bounds, parentTopLeft);
          if (placer)
            if (const std::optional<QPointF> placed = (*placer)(child, topic))
              center = parentTopLeft + bounds.topLeft() + *placed;
          aAddTopicProc(topic, center, child, bounds.translated(parentTopLeft));
        }
      }
    }
    // Children are searched whether or not this control had topics or was counted.
    SearchTopicControls(child, parentTopLeft, aAddTopicProc);
  }
}

Qt::Corner tHelpTopics::GetPopUpDirection(QPointF aCircleCenter, QSizeF aFrameSize, double aPopupHeight)
{
  // The pop-up opens downward when the circle is in the top 30% of the frame or there is no room
  // above it, and leftward when it is in the right 30%. Example: a 1000x800 frame and a centre at
  // (750,200) give BottomLeftCorner.
  const bool down = 0.3 * aFrameSize.height() > aCircleCenter.y() || aPopupHeight >= aCircleCenter.y();
  const bool left = aCircleCenter.x() >= 0.7 * aFrameSize.width();
  if (down)
    return left ? Qt::BottomLeftCorner : Qt::BottomRightCorner;
  return left ? Qt::TopLeftCorner : Qt::TopRightCorner;
}

QPoint tHelpTopics::GetDirectionSigns(Qt::Corner aCorner)
{
  switch (aCorner) {
    case Qt::TopLeftCorner: return {-1, -1};
    case Qt::TopRightCorner: return {1, -1};
    case Qt::BottomLeftCorner: return {-1, 1};
    case Qt::BottomRightCorner: return {1, 1};
  }
  return {1, 1};
}

QPoint tHelpTopics::GetDirectionSigns(QPointF aCircleCenter, QSizeF aFrameSize)
{
  return GetDirectionSigns(GetPopUpDirection(aCircleCenter, aFrameSize, 0));
}

// ---------------------------------------------------------------------------------------------
// tShowHelpList

tShowHelpData::~tShowHelpData()
{
  // Each entry owns the widget in Control, so Clear and the list's destruction delete those
  // widgets too.
  delete Control.data();
}

void tShowHelpList::AddTopics(QWidget* aRootControl, QPointF aAbsoluteTopLeft)
{
  tHelpTopics::SearchTopicControls(
      aRootControl, aAbsoluteTopLeft,
      [this](const tHelpTopicData& aTopic, const QPointF& aCenter, QWidget* aControl, const QRectF& aControlBounds) {
        auto entry = std::make_unique<tShowHelpData>();
        entry->CircleCenter = aCenter;
        entry->HelpTopicData = aTopic;
        entry->TopicControl = aControl;
        entry->ControlBounds = aControlBounds;
        fItems.push_back(std::move(entry));
      });
}

void tShowHelpList::Clear()
{
  fItems.clear();
}

void tShowHelpList::Sort()
{
  // The sort is stable, so topics at the same height keep the order they were found in.
  // GetYposForText relies on this order.
  std::stable_sort(fItems.begin(), fItems.end(),
                   [](const auto& a, const auto& b) { return a->CircleCenter.y() < b->CircleCenter.y(); });
}

int tShowHelpList::GetClickedIndex(QPointF aClickedPoint) const
{
  int best = -1;
  double bestDistance = 0;
  for (size_t i = 0; i < fItems.size(); ++i) {
    const QPointF d = fItems[i]->CircleCenter - aClickedPoint;
    const double distance = std::hypot(d.x(), d.y());
    if (best < 0 || distance < bestDistance) {
      best = int(i);
      bestDistance = distance;
    }
  }
  // The nearest circle wins, with ties going to the earlier entry, but only within 24 pixels. An
  // empty list or a miss returns -1.
  return best >= 0 && bestDistance < 24 ? best : -1;
}

double tShowHelpList::GetYposForText(double aTextHeight) const
{
  if (fItems.size() < 2)
    return 20;
  size_t chosen = 0;
  double chosenGap = -1;
  // Expects the sorted order. The first gap between neighbours wider than the text plus 24 is
  // taken; otherwise the widest gap. Example: centres at 50, 100 and 300 with a text height of 40
  // give 100 + (200 - 40) / 2 = 180.
  for (size_t i = 0; i + 1 < fItems.size(); ++i) {
    const double gap = fItems[i + 1]->CircleCenter.y() - fItems[i]->CircleCenter.y();
    if (gap > aTextHeight + 24) {
      chosen = i;
      chosenGap = gap;
      break;
    }
    if (gap > chosenGap) {
      chosen = i;
      chosenGap = gap;
    }
  }
  return fItems[chosen]->CircleCenter.y() + (chosenGap - aTextHeight) * 0.5;
}
