/*
 * Checks help topics attached to controls: the compact stored form of a topic and how it reads
 * back, and the helpers that add, clear and modify a control's stored topics. It also checks how
 * every visible topic under a root is collected into a tShowHelpList in absolute coordinates. A
 * fixture fills the string-table lines used as ids, because topics without text are dropped.
 * Further tests cover placers that move a ring onto a control's nearest child, hit testing and
 * text placement in the collected list, pop-up directions, and cutting long help texts at
 * sentences.
 */
#include "controls/uHelpHints.h"
#include "foundation/uProgStr.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using enum tReferencePoint;

// Builds a topic through SetData, so each case gives id, offsets, reference point and pop-up flag
// in one call.
tHelpTopicData Topic(int32_t aId, int32_t aX, int32_t aY, tReferencePoint aRef, int32_t aPopUp)
{
  tHelpTopicData topic;
  topic.SetData(aId, aX, aY, aRef, aPopUp);
  return topic;
}

// A control that reports several topics itself through iMultiHelpTopic; the search takes fTopics
// as the test sets them.
class tMultiTopicWidget : public QWidget, public iMultiHelpTopic
{
public:
  using QWidget::QWidget;
  tHelpTopicDataArray GetHelpTopics() override { return fTopics; }
  tHelpTopicDataArray fTopics;
};

// String-table lines the tests read; cleared afterwards.
class tHelpHintsTest : public ::testing::Test
{
protected:
  // Gives each line used as a topic id the text "Help <b>N</b>" so those topics have text;
  // TearDown empties the same lines so later tests do not see them.
  void SetUp() override
  {
    for (int line : {6644, 6622, 6680, 6690, 100})
      gProgStr.SetLines(line, QStringLiteral("Help <b>%1</b>").arg(line));
  }
  void TearDown() override
  {
    for (int line : {6644, 6622, 6680, 6690, 100})
      gProgStr.SetLines(line, QString());
  }
};

}  // namespace

TEST_F(tHelpHintsTest, StoredFormRoundTrips)
{
  // Each case holds a topic, its expected stored form and what reading that form back yields; the
  // second and fourth cases show the read-back can differ from the input.
  for (auto [topic, text, readBack] : std::vector<std::tuple<tHelpTopicData, QString, tHelpTopicData>>{
           {Topic(6644, 100, 50, rpsTopLeft, 0), "$01050519F4", Topic(6644, 100, 50, rpsTopLeft, 0)},
           {Topic(6622, -7, 7, rpsCenter, 1), "$04008079DE", Topic(6622, -5, 5, rpsCenter, 1)},
           {Topic(6680, -40, 0, rpsIsRelative, 0), "$02000A3A18", Topic(6680, -40, 0, rpsIsRelative, 0)},
           // Magnitudes keep their low 8 bits; only bit 0 of the pop-up flag is stored.
           {Topic(100, 1300, -2000, rpsCenterLeft, 2), "$00C8410064", Topic(100, 20, -720, rpsCenterLeft, 0)}}) {
    EXPECT_EQ(topic.ToTagString(), text);
    tHelpTopicData read;
    ASSERT_TRUE(read.FromTagString(text));
    EXPECT_EQ(read, readBack) << text.toStdString();
  }
  // A literal text with a semicolon survives the round trip; a string that does not convert makes
  // FromTagString return false and leaves the earlier fields as they were.
  tHelpTopicData withText = Topic(0, 10, 10, rpsCenter, 0);
  withText.fFullHelpText = QStringLiteral("See; here");
  tHelpTopicData read;
  ASSERT_TRUE(read.FromTagString(withText.ToTagString()));
  EXPECT_EQ(read.fFullHelpText, QStringLiteral("See; here"));
  EXPECT_FALSE(read.FromTagString(QStringLiteral("$zz;text")));
  EXPECT_EQ(read.fFullHelpText, QStringLiteral("See; here")) << "unchanged after a failed read";
  // Reference codes 5 to 7 name nothing: read as the centre.
  ASSERT_TRUE(read.FromTagString(QStringLiteral("$0380000000")));
  EXPECT_EQ(read.fReferencePoint, rpsCenter);
}

TEST_F(tHelpHintsTest, AddAppendsClearRemovesAndTextsAreCleaned)
{
  QWidget control;
  control.resize(300, 100);
  // Fractional offsets store a relative topic, -0.2 kept as -40 (fractions of 200). On the 300 ×
  // 100 control the centre (150, 50) moves by -0.2 × 300 = -60 in x, giving (90, 50).
  tHelpTopics::Add(&control, 6680, -0.2, 0.0, 0);
  EXPECT_EQ(TagString(&control), QStringLiteral("$02000A3A18"));
  const tHelpTopicDataArray topics = tHelpTopics::GetControlTopics(&control);
  ASSERT_EQ(topics.size(), 1u);
  EXPECT_EQ(tHelpTopics::CircleCenter(topics[0], QRectF(control.geometry()), {}), QPointF(90, 50))
      << "60 left of centre";

  // Each Add appends after a | separator. The whitespace-only text adds no topic and the | inside
  // the other text becomes a space, so three topics remain; the 6644 text loses its markup when
  // read as a hint.
  tHelpTopics::Add(&control, 6644, 100, 50, rpsTopLeft);
  EXPECT_EQ(TagString(&control), QStringLiteral("$02000A3A18|$01050519F4"));
  tHelpTopics::Add(&control, QStringLiteral(" \t\r\n "), 0, 0, rpsCenter);
  tHelpTopics::Add(&control, QStringLiteral("left|right"), 0, 0, rpsCenter);
  const tHelpTopicDataArray all = tHelpTopics::GetControlTopics(&control);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].fFullHelpText, QStringLiteral("left right"));
  EXPECT_EQ(all[1].GetHelpHintStr(), QStringLiteral("Help 6644"));
  // Clear removes the stored string, leaving no topic.
  tHelpTopics::Clear(&control);
  EXPECT_TRUE(TagString(&control).isEmpty());
  EXPECT_FALSE(tHelpTopics::HasHelpTopic(&control));

  // Topics without text are dropped; a first topic that does not convert means no topic.
  SetTagString(&control, QStringLiteral("$0000000007|$01050519F4"));
  EXPECT_EQ(tHelpTopics::GetControlTopics(&control).size(), 1u);
  SetTagString(&control, QStringLiteral("note $x|$01050519F4"));
  EXPECT_FALSE(tHelpTopics::HasHelpTopic(&control));
}

TEST_F(tHelpHintsTest, ModifyKeepsTheLiteralTextAndClearsThePopUpFlag)
{
  QWidget control;
  tHelpTopicData topic = Topic(6622, 10, 10, rpsCenter, 1);
  topic.fFullHelpText = QStringLiteral("Literal");
  tHelpTopics::Add(&control, topic);
  // Fractions make the position relative: 0.25 and -0.5 become 50 and -100. The pop-up flag drops
  // to 0 and the literal text is kept.
  tHelpTopics::ModifyPosition(&control, 0.25, -0.5);
  tHelpTopicData read;
  ASSERT_TRUE(read.FromTagString(TagString(&control)));
  EXPECT_EQ(read, ([] {
              tHelpTopicData t = Topic(6622, 50, -100, rpsIsRelative, 0);
              t.fFullHelpText = QStringLiteral("Literal");
              return t;
            }()));
  // An absolute position with a reference point replaces the relative one, and ModifyStringID
  // changes only the id.
  tHelpTopics::ModifyPosition(&control, 20, 30, rpsTopRight);
  tHelpTopics::ModifyStringID(&control, 6644);
  ASSERT_TRUE(read.FromTagString(TagString(&control)));
  EXPECT_EQ(read.fProgStringID, 6644);
  EXPECT_EQ(read.fReferencePoint, rpsTopRight);
  EXPECT_EQ(QPoint(read.fPositionOffsetX, read.fPositionOffsetY), QPoint(20, 30));
}

TEST_F(tHelpHintsTest, SearchCollectsVisibleTopicsInAbsoluteCoordinates)
{
  QWidget root;
  root.setGeometry(10, 20, 500, 400);
  QWidget panel(&root);
  panel.setGeometry(100, 50, 300, 200);
  QWidget button(&panel);
  button.setGeometry(10, 10, 80, 30);
  tHelpTopics::Add(&button, 6644, 5, 5, rpsTopLeft);
  QWidget hidden(&panel);
  hidden.setGeometry(0, 0, 10, 10);
  tHelpTopics::Add(&hidden, 6622, 0, 0, rpsCenter);
  hidden.hide();
  // A row scrolled out of its list gets no marker; one in view does. The rows' parent is the
  // list's content, scrolled up by 50.
  QWidget list(&root);
  list.setGeometry(0, 300, 200, 100);
  QWidget content(&list);
  content.setGeometry(0, -50, 200, 100);
  QWidget rowIn(&content), rowOut(&content);
  rowIn.setGeometry(0, 60, 200, 20);
  rowOut.setGeometry(0, 10, 200, 20);
  for (QWidget* row : {&rowIn, &rowOut}) {
    SetIsListBoxRow(row, true);
    tHelpTopics::Add(row, 100, 0, 0, rpsCenterLeft);
  }
  tMultiTopicWidget multi(&root);
  multi.setGeometry(400, 0, 100, 40);
  multi.fTopics = {Topic(0, 0, 0, rpsCenter, 0), Topic(6690, 0, -10, rpsCenter, 0)};

  tShowHelpList list2;
  // Each control's position is added to the origin (1000, 1000). The hidden control, the
  // scrolled-out row and the multi-topic control's first topic (id 0, no text) are left out,
  // leaving three.
  list2.AddTopics(&root, QPointF(1000, 1000));
  ASSERT_EQ(list2.Count(), 3);
  // root at (1010, 1020); panel at +(100, 50); the button's top-left at +(10, 10), offset (5, 5).
  EXPECT_EQ(list2.Items(0).CircleCenter, QPointF(1125, 1085));
  EXPECT_EQ(list2.Items(0).HelpTopicData.fProgStringID, 6644);
  // The row in view lies at y 60 in content moved up by 50, so at y 10 in the list; its
  // centre-left point is 1020 + 300 - 50 + 60 + 10 = 1340. The multi-topic centre (450, 20), moved
  // by (0, -10) and by root's (1010, 1020), gives (1460, 1030).
  EXPECT_EQ(list2.Items(1).CircleCenter, QPointF(1010, 1020 + 300 - 50 + 70));
  EXPECT_EQ(list2.Items(2).CircleCenter, QPointF(1460, 1030)) << "the multi-topic control's second topic";
}

TEST_F(tHelpHintsTest, APlacerMovesOnlyItsOwnControlsRingsAndGoesWithTheControl)
{
  QWidget root;
  root.setGeometry(0, 0, 400, 300);
  // Two bars of buttons with the same stored topic; only the first has a placer, which puts the
  // ring on its nearest visible button.
  const auto makeBar = [&root](int aTop) {
    auto* bar = new QWidget(&root);
    bar->setGeometry(0, aTop, 400, 50);
    for (int x : {0, 200}) {
      auto* button = new QWidget(bar);
      button->setGeometry(x, 0, 100, 50);
    }
    tHelpTopics::Add(bar, 6644, 0, 0, rpsCenter);
    return bar;
  };
  QWidget* placed = makeBar(0);
  QWidget* plain = makeBar(100);
  tHelpTopics::SetPlacer(placed, tHelpTopics::NearestChildPlacer());
  const auto centres = [&root] {
    tShowHelpList list;
    list.AddTopics(&root, QPointF(0, 0));
    std::vector<QPointF> result;
    for (int i = 0; i < list.Count(); ++i)
      result.push_back(list.Items(i).CircleCenter);
    return result;
  };
  // The stored centre (200, 25) lies on the second button's left edge: its centre is (250, 25).
  EXPECT_EQ(centres(), (std::vector<QPointF>{QPointF(250, 25), QPointF(200, 125)}));
  // A control freed and another made in its place inherit nothing.
  delete placed;
  QWidget* again = makeBar(0);
  // The plain bar's ring now comes first, and the new bar's ring stays at the stored centre.
  EXPECT_EQ(centres(), (std::vector<QPointF>{QPointF(200, 125), QPointF(200, 25)}));
  // An empty placer gives the stored positions back.
  tHelpTopics::SetPlacer(plain, tHelpTopics::NearestChildPlacer());
  // The placer on the plain bar moves its ring onto its second button's centre, (250, 125).
  EXPECT_EQ(centres(), (std::vector<QPointF>{QPointF(250, 125), QPointF(200, 25)}));
  tHelpTopics::SetPlacer(plain, {});
  EXPECT_EQ(centres(), (std::vector<QPointF>{QPointF(200, 125), QPointF(200, 25)}));
  delete again;
}

TEST(tShowHelpList, ClickedIndexTextPositionAndPopUpDirection)
{
  QWidget root;
  root.setGeometry(0, 0, 100, 400);
  std::vector<std::unique_ptr<QWidget>> children;
  // Marker centres lie at x 5 and y 200, 10 and 40; Sort orders them by y as 10, 40, 200.
  for (int y : {200, 10, 40}) {
    children.push_back(std::make_unique<QWidget>(&root));
    children.back()->setGeometry(0, y - 5, 10, 10);
    tHelpTopicData topic = Topic(0, 0, 0, rpsCenter, 0);
    topic.fFullHelpText = QStringLiteral("x");
    tHelpTopics::Add(children.back().get(), topic);
  }
  tShowHelpList list;
  list.AddTopics(&root, {});
  list.Sort();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(0).CircleCenter.y(), 10);
  // A text 50 high is centred in the largest gap, 40 to 200: 40 + (160 - 50) / 2 = 95. A click
  // 23.9 below item 1 hits it; one 24 right of item 2 misses.
  EXPECT_DOUBLE_EQ(list.GetYposForText(50), 95);
  EXPECT_DOUBLE_EQ(list.GetYposForText(200), 40 + (160 - 200) * 0.5) << "no gap is large enough: the largest";
  EXPECT_EQ(list.GetClickedIndex(QPointF(5, 40 + 23.9)), 1);
  EXPECT_EQ(list.GetClickedIndex(QPointF(5 + 24, 200)), -1);

  // The marker controls belong to the entries.
  QPointer<QWidget> marker = new QWidget(&root);
  // Clear deletes the marker widgets the entries hold, which the QPointer shows. With no entries
  // the text position is 20 and no click hits.
  list.Items(0).Control = marker;
  list.Clear();
  EXPECT_TRUE(marker.isNull());
  EXPECT_EQ(list.GetYposForText(50), 20);
  EXPECT_EQ(list.GetClickedIndex({0, 0}), -1);

  const QSizeF frame(1000, 600);
  // In a 1000 × 600 frame, (750, 100) opens to the bottom-left corner and (100, 500) to the
  // top-right. With 500 as the third argument, (100, 500) opens to the bottom-right instead. The
  // signs for (750, 500) are -1 on both axes.
  EXPECT_EQ(tHelpTopics::GetPopUpDirection({750, 100}, frame, 0), Qt::BottomLeftCorner);
  EXPECT_EQ(tHelpTopics::GetPopUpDirection({100, 500}, frame, 0), Qt::TopRightCorner);
  EXPECT_EQ(tHelpTopics::GetPopUpDirection({100, 500}, frame, 500), Qt::BottomRightCorner);
  EXPECT_EQ(tHelpTopics::GetDirectionSigns({750, 500}, frame), QPoint(-1, -1));
}

TEST(tHelpTopicData, LongTextsAreCutAtSentencesAndDebugTextNamesTheReference)
{
  const QString sentence = QStringLiteral("Word word word. ");  // 16 characters
  QString longText;
  // 25 sentences of 16 characters make 400. The cut keeps within 300 and ends at a sentence end
  // without its full stop; 310 letters with no sentence end are cut at 300, and a short text is
  // kept.
  while (longText.size() < 400)
    longText += sentence;
  const QString cut = TruncateHelpText(longText);
  EXPECT_LE(cut.size(), 300);
  EXPECT_TRUE(cut.endsWith(QStringLiteral("Word word word"))) << cut.toStdString();
  EXPECT_EQ(TruncateHelpText(QString(310, QLatin1Char('a'))), QString(300, QLatin1Char('a')));
  EXPECT_EQ(TruncateHelpText(QStringLiteral("short.")), QStringLiteral("short."));

  // Absolute offsets print as integers; relative ones print as fractions of 200, so -40 and 100
  // show as -0.20 and 0.50.
  EXPECT_EQ(Topic(12, 10, -5, rpsTopLeft, 0).AsDebugString(), QStringLiteral("Ref:rpsTopLeft x:10 y:-5 Str:12"));
  EXPECT_EQ(Topic(12, -40, 100, rpsIsRelative, 0).AsDebugString(),
            QStringLiteral("Ref:IsRelative x: -0.20 y:  0.50 Str:12"));
}
