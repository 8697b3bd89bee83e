#pragma once
// The model behind the help overlay: help topics stored on the controls themselves (the widget's
// "TagString" property, "$" and 10 hexadecimal digits, optionally ";" and a literal text, several
// topics joined by "|"), the class methods that attach, change and collect them, and the list of
// shown topics with the overlay's geometry helpers. Nothing here draws.

#include "foundation/uEnum.h"

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The point of a control's bounds from which a topic's offset is measured (stored in 3 bits).
enum class tReferencePoint : uint8_t { rpsCenter, rpsCenterLeft, rpsTopLeft, rpsTopRight, rpsIsRelative };
KV_ENUM_LAST(tReferencePoint, rpsIsRelative)

// One help topic.
struct tHelpTopicData
{
  // The help text's line in the UI string table; 0 for a literal text.
  int32_t fProgStringID = 0;
  QString fFullHelpText;
  // Pixels, or with rpsIsRelative a fraction of the control's width (height) times 200.
  int32_t fPositionOffsetX = 0;
  int32_t fPositionOffsetY = 0;
  tReferencePoint fReferencePoint = tReferencePoint::rpsCenter;
  // 0 or 1 (only bit 0 is stored): the overlay opens the pop-up a further 40 px out.
  int32_t fPopUpOffsetX = 0;
  // What the ring must hold round its point (a staff's bracketed tonic chord, taller than a ring);
  // empty: a ring of the usual size. Given by a control that supplies its own topics; not kept in
  // the tag string.
  QSizeF fHoldSize;

  void SetData(int32_t aProgStringID, int32_t aPosOffsetX, int32_t aPosOffsetY, tReferencePoint aReferencePoint,
               int32_t aPopUpOffsetX);
  void SetData(int32_t aProgStringID, QPoint aPositionOffset, tReferencePoint aReferencePoint, int32_t aPopUpOffsetX);
  // The literal text, or the string-table line reduced from HTML to plain text.
  QString GetHelpHintStr() const;
  QString ToTagString() const;
  // False (and nothing changed) when the number before the first ";" does not convert.
  bool FromTagString(const QString& aText);
  // Stores the text with "|" made blank, reduced to plain text and cut to 300 characters.
  void SetFullHelpText(const QString& aText);
  QString AsDebugString() const;
  friend bool operator==(const tHelpTopicData&, const tHelpTopicData&) = default;
};

using tHelpTopicDataArray = std::vector<tHelpTopicData>;

// A control whose topics cannot be one fixed position supplies them itself; it is asked instead of
// its TagString (found by dynamic_cast).
class iMultiHelpTopic
{
public:
  virtual ~iMultiHelpTopic() = default;
  virtual tHelpTopicDataArray GetHelpTopics() = 0;
};

// A topic found on aControl, whose bounds (in the same coordinates as the circle centre) are
// aControlBounds.
using tAddTopicProc = std::function<void(const tHelpTopicData& aHelpTopicData, const QPointF& aCircleCenter,
                                         QWidget* aControl, const QRectF& aControlBounds)>;

// Where a topic's ring goes on a control whose parts move with its contents (cells, answer
// buttons): the centre in the control's own coordinates, asked when the overlay opens; nothing
// keeps the topic's stored position.
using tHelpTopicPlacer = std::function<std::optional<QPointF>(QWidget* aControl, const tHelpTopicData& aTopic)>;

// The widget's free-text property that carries its topics.
QString TagString(const QWidget* aControl);
void SetTagString(QWidget* aControl, const QString& aValue);
// Rows of a list box count only while their centre lies inside the list.
void SetIsListBoxRow(QWidget* aControl, bool aValue);
bool IsListBoxRow(const QWidget* aControl);

// A literal help text of at most aLimit characters, cut at the end of a sentence or line, else a
// word, where possible.
QString TruncateHelpText(const QString& aText, int aLimit = 300);

class tHelpTopics
{
public:
  tHelpTopics() = delete;

  // A string-table topic at a pixel offset.
  static void Add(QWidget* aControl, int32_t aProgStringID, int32_t aPositionOffsetX, int32_t aPositionOffsetY,
                  tReferencePoint aReferencePoint);
  static void Add(QWidget* aControl, const tHelpTopicData& aTopicData);
  // A literal-text topic; nothing for a text of blanks only.
  static void Add(QWidget* aControl, const QString& aHintText, int32_t aPositionOffsetX, int32_t aPositionOffsetY,
                  tReferencePoint aReferencePoint);
  // A topic at a fraction of the control's size from its centre (-0.5 is the left edge).
  static void Add(QWidget* aControl, int32_t aProgStringID, double aRelativeX, double aRelativeY,
                  int32_t aPopUpOffsetX);
  static void Clear(QWidget* aControl);
  // For controls with one topic: change its position or string id.
  static void ModifyPosition(QWidget* aControl, double aRelativeX, double aRelativeY);
  static void ModifyPosition(QWidget* aControl, int32_t aOffsetX, int32_t aOffsetY, tReferencePoint aRefPoint);
  static void ModifyStringID(QWidget* aControl, int32_t aNewStringID);
  static bool HasHelpTopic(QWidget* aControl);
  // The control's topics that have a text.
  static tHelpTopicDataArray GetControlTopics(QWidget* aControl);
  // The placer asked for aControl's rings (empty: none; the stored positions hold).
  static void SetPlacer(QWidget* aControl, tHelpTopicPlacer aPlacer);
  // A placer for a control of buttons: each ring on the centre of the visible child nearest to its
  // stored position (of the children aIsButton accepts; all without it); the stored position when
  // none shows.
  static tHelpTopicPlacer NearestChildPlacer(std::function<bool(const QWidget*)> aIsButton = {});
  // Reports every topic below aParent with its circle centre in absolute coordinates.
  static void SearchTopicControls(QWidget* aParent, QPointF aAbsoluteTopLeft, const tAddTopicProc& aAddTopicProc);
  // The circle centre of a topic on a control with bounds aBounds (parent coordinates).
  static QPointF CircleCenter(const tHelpTopicData& aTopic, const QRectF& aBounds, QPointF aParentTopLeft);
  static Qt::Corner GetPopUpDirection(QPointF aCircleCenter, QSizeF aFrameSize, double aPopupHeight);
  static QPoint GetDirectionSigns(Qt::Corner aCorner);
  static QPoint GetDirectionSigns(QPointF aCircleCenter, QSizeF aFrameSize);
};

struct tShowHelpData
{
  tShowHelpData() = default;
  tShowHelpData(const tShowHelpData&) = delete;
  tShowHelpData& operator=(const tShowHelpData&) = delete;
  // Frees the marker control.
  ~tShowHelpData();

  QPointF CircleCenter;
  tHelpTopicData HelpTopicData;
  // The control that carries the topic and its bounds, in the coordinates of CircleCenter.
  QPointer<QWidget> TopicControl;
  QRectF ControlBounds;
  // The overlay's marker for the entry (owned); nullptr when added.
  QPointer<QWidget> Control;
};

class tShowHelpList
{
public:
  void AddTopics(QWidget* aRootControl, QPointF aAbsoluteTopLeft);
  // Frees every marker control and entry.
  void Clear();
  // By circle centre y, ascending.
  void Sort();
  // The entry whose centre is nearest to the point (first of equals); -1 when none is nearer than 24.
  int GetClickedIndex(QPointF aClickedPoint) const;
  // Where a text of that height sits between the (sorted) markers.
  double GetYposForText(double aTextHeight) const;

  int Count() const { return int(fItems.size()); }
  tShowHelpData& Items(int aIndex) { return *fItems.at(size_t(aIndex)); }

private:
  std::vector<std::unique_ptr<tShowHelpData>> fItems;
};
