// The help overlay: circles per topic, the pop-up's size, direction and line, what closes the
// layer, and the reports to the main window.
#include "kernel/frInfoLayer.h"
#include "support/kvPaintedPixels.h"

#include "kernel/iMainWindowServices.h"
#include "support/kvWarnCatcher.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QLabel>
#include <QLineF>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

namespace {

// A help text of aLength characters in words.
QString Words(int aLength)
{
  QString text;
  while (text.size() < aLength)
    text += QStringLiteral("Plays the example again. ");
  return text.left(aLength);
}

bool IsOrange(QRgb aPixel)
{
  return qRed(aPixel) > 200 && qGreen(aPixel) > 100 && qGreen(aPixel) < 200 && qBlue(aPixel) < 60;
}

class tInfoLayerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    fForm = std::make_unique<QWidget>();
    fForm->resize(1000, 700);
    fForm->setAutoFillBackground(true);
    QPalette palette = fForm->palette();
    palette.setColor(QPalette::Window, Qt::white);
    fForm->setPalette(palette);
    fScreen = new QWidget(fForm.get());
    fScreen->setGeometry(0, 0, 1000, 700);
    fControl = new QWidget(fScreen);
    fControl->setGeometry(875, 575, 50, 50);
    fOther = new QWidget(fScreen);
    fOther->setGeometry(100, 100, 80, 30);
    fForm->show();
    SetMainForm(fForm.get());
  }
  void TearDown() override
  {
    FreeInfoLayer();
    SetMainForm(nullptr);
    fForm.reset();
  }
  tShowWindowAction Recorder()
  {
    return [this](tSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction, tNotifyEvent) {
      fReports.push_back({aWindow, aShow});
      EXPECT_EQ(aAction, tWindowShowingAction::wsaNone);
    };
  }
  static void Enter(QWidget* aCircle)
  {
    QEnterEvent enter(QPointF(25, 25), QPointF(25, 25), QPointF(25, 25));
    QCoreApplication::sendEvent(aCircle, &enter);
  }
  static void Leave(QWidget* aCircle)
  {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(aCircle, &leave);
  }

  std::unique_ptr<QWidget> fForm;
  QWidget* fScreen = nullptr;
  QWidget* fControl = nullptr;
  QWidget* fOther = nullptr;
  std::vector<std::pair<tWindowShowing, bool>> fReports;
  tWarnCatcher fWarnings;
};

TEST_F(tInfoLayerTest, PopupRulesOnNumbers)
{
  EXPECT_EQ(tInfoLayerFrame::PopupWidth(200), 200);
  EXPECT_EQ(tInfoLayerFrame::PopupWidth(201), 300);
  const QSizeF size(200, 60);
  // Each direction opens away from the circle by 50 (90 with the pop-up offset) in x and 50 in y.
  EXPECT_EQ(tInfoLayerFrame::PopupPosition({900, 600}, Qt::TopLeftCorner, size, 0), QPointF(650, 490));
  EXPECT_EQ(tInfoLayerFrame::PopupPosition({100, 600}, Qt::TopRightCorner, size, 0), QPointF(150, 490));
  EXPECT_EQ(tInfoLayerFrame::PopupPosition({900, 100}, Qt::BottomLeftCorner, size, 1), QPointF(610, 150));
  EXPECT_EQ(tInfoLayerFrame::PopupPosition({100, 100}, Qt::BottomRightCorner, size, 1), QPointF(190, 150));
  const QRectF popup(10, 20, 200, 60);
  EXPECT_EQ(tInfoLayerFrame::PopupCorner(popup, Qt::TopLeftCorner), QPointF(210, 80));
  EXPECT_EQ(tInfoLayerFrame::PopupCorner(popup, Qt::TopRightCorner), QPointF(10, 80));
  EXPECT_EQ(tInfoLayerFrame::PopupCorner(popup, Qt::BottomLeftCorner), QPointF(210, 20));
  EXPECT_EQ(tInfoLayerFrame::PopupCorner(popup, Qt::BottomRightCorner), QPointF(10, 20));
}

TEST_F(tInfoLayerTest, CirclesPopupAndLine)
{
  tHelpTopics::Add(fControl, Words(200), 0, 0, tReferencePoint::rpsCenter);
  tHelpTopics::Add(fOther, QStringLiteral("Begins the lesson."), 0, 0, tReferencePoint::rpsCenter);
  tInfoLayerFrame::CreateShow(fScreen, Recorder(), nullptr);
  tInfoLayerFrame* frame = tInfoLayerFrame::Instance();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsVisible());
  EXPECT_EQ(fReports, (std::vector<std::pair<tWindowShowing, bool>>{{tWindowShowing::wsHelpOverlay, true}}));
  EXPECT_EQ(frame->Rectangle_Background->parentWidget(), fForm.get());
  EXPECT_EQ(frame->Rectangle_Background->geometry(), fForm->rect());
  ASSERT_EQ(frame->HelpTopicList().Count(), 2);
  QWidget* circle = nullptr;
  for (int i = 0; i < 2; ++i) {
    QWidget* c = frame->HelpTopicList().Items(i).Control;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->size(), QSize(50, 50));
    if (c->geometry().center() == QPoint(900, 600) || QRectF(c->geometry()).center() == QPointF(900, 600))
      circle = c;
  }
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->pos(), QPoint(875, 575));

  QImage image = fForm->grab().toImage();
  // The dark layer over white, and the ring.
  EXPECT_NEAR(qRed(image.pixel(500, 300)), 255 - 0x70, 3);
  EXPECT_TRUE(IsOrange(image.pixel(900, 576))) << std::hex << image.pixel(900, 576);
  EXPECT_FALSE(IsOrange(image.pixel(900, 600)));  // no fill

  // 200 characters: 200 wide; the pop-up opens above-left with its bottom-right 50 from the circle.
  Enter(circle);
  ASSERT_TRUE(frame->Rectangle_Popup->isVisible());
  EXPECT_EQ(frame->PopupDirection(), Qt::TopLeftCorner);
  const QRect popup = frame->Rectangle_Popup->geometry();
  EXPECT_EQ(popup.width(), 200);
  const QRect measured = frame->Label_Popup->fontMetrics().boundingRect(
      QRect(0, 0, 200 - 17, 10000), Qt::TextWordWrap | Qt::AlignLeading, Words(200));
  EXPECT_EQ(popup.height(), measured.height() + 20);
  EXPECT_EQ(QRectF(popup).bottomRight(), QPointF(850, 550));
  image = fForm->grab().toImage();
  QDir().mkpath(QStringLiteral(KV_TEST_OUTPUT_DIR));
  image.save(QStringLiteral(KV_TEST_OUTPUT_DIR "/help_overlay.png"));
  // The line towards the pop-up's corner starts at the ring: nothing of it crosses what the ring
  // holds.
  EXPECT_TRUE(IsOrange(image.pixel(870, 570))) << std::hex << image.pixel(870, 570);
  EXPECT_TRUE(IsOrange(image.pixel(860, 560)));
  EXPECT_FALSE(IsOrange(image.pixel(870, 590)));
  for (const QPoint inside : {QPoint(900, 600), QPoint(893, 593), QPoint(886, 586)})
    EXPECT_FALSE(IsOrange(image.pixel(inside))) << inside.x() << "," << inside.y();
  Leave(circle);
  EXPECT_FALSE(frame->Rectangle_Popup->isVisible());

  // 201 characters: 300 wide.
  tHelpTopics::Clear(fControl);
  tHelpTopics::Add(fControl, Words(201), 0, 0, tReferencePoint::rpsCenter);
  frame->ShowInfoLayer(fScreen, nullptr);
  for (int i = 0; i < frame->HelpTopicList().Count(); ++i)
    if (QWidget* c = frame->HelpTopicList().Items(i).Control; c->pos() == QPoint(875, 575))
      Enter(c);
  EXPECT_EQ(frame->Rectangle_Popup->width(), 300);
}

// The pop-up's text stands in the middle of its box: the rows left empty above the text and below
// it differ by a few pixels at most, for one line and for several.
TEST_F(tInfoLayerTest, APopupsTextStandsInTheMiddleOfItsBox)
{
  for (const QString& text :
       {QStringLiteral("Begins the lesson."),
        QStringLiteral("Settings: instruments, sound, input devices and the look of the exercises."), Words(260)}) {
    SCOPED_TRACE(text.toStdString());
    tHelpTopics::Clear(fControl);
    tHelpTopics::Add(fControl, text, 0, 0, tReferencePoint::rpsCenter);
    tInfoLayerFrame::CreateShow(fScreen, Recorder(), nullptr);
    tInfoLayerFrame* frame = tInfoLayerFrame::Instance();
    ASSERT_EQ(frame->HelpTopicList().Count(), 1);
    Enter(frame->HelpTopicList().Items(0).Control);
    ASSERT_TRUE(frame->Rectangle_Popup->isVisible());
    const QRect popup = frame->Rectangle_Popup->geometry();
    const QImage image = fForm->grab().toImage();
    // The text's white rows inside the orange border (2 pixels).
    int first = -1;
    int last = -1;
    for (int y = popup.top() + 2; y <= popup.bottom() - 2; ++y)
      for (int x = popup.left() + 2; x <= popup.right() - 2; ++x)
        if (const QRgb p = image.pixel(x, y); qRed(p) > 160 && qGreen(p) > 160 && qBlue(p) > 160) {
          first = first < 0 ? y : first;
          last = y;
          break;
        }
    ASSERT_GE(first, 0);
    const int above = first - (popup.top() + 2);
    const int below = popup.bottom() - 2 - last;
    EXPECT_LE(std::abs(above - below), 4) << above << " rows above the text, " << below << " below";
    frame->HideInfoLayer();
  }
}

TEST_F(tInfoLayerTest, ACircleKeepsTheLayerElsewhereOrAResizeClosesIt)
{
  tHelpTopics::Add(fControl, QStringLiteral("Plays the example."), 0, 0, tReferencePoint::rpsCenter);
  tInfoLayerFrame::CreateShow(fScreen, Recorder(), nullptr);
  tInfoLayerFrame* frame = tInfoLayerFrame::Instance();
  QWidget* circle = frame->HelpTopicList().Items(0).Control;
  QTest::mouseClick(circle, Qt::LeftButton);
  EXPECT_TRUE(frame->IsVisible());
  QTest::mouseClick(frame->Rectangle_Background, Qt::LeftButton, {}, QPoint(300, 300));
  EXPECT_FALSE(frame->IsVisible());
  EXPECT_EQ(frame->HelpTopicList().Count(), 0);
  EXPECT_EQ(frame->Rectangle_Background->parentWidget(), frame);
  EXPECT_EQ(fReports.back(), std::make_pair(tWindowShowing::wsHelpOverlay, false));

  tInfoLayerFrame::CreateShow(fScreen, Recorder(), nullptr);
  EXPECT_TRUE(frame->IsVisible());
  fForm->resize(900, 650);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->IsVisible(); }, 2000));
  EXPECT_EQ(fReports.size(), 4u);

  // With a parent: the layer fills it and the circles are placed relative to the root control.
  QWidget panel(fForm.get());
  panel.setGeometry(0, 0, 600, 400);
  panel.show();
  fScreen->move(200, 100);
  tInfoLayerFrame::CreateShow(fScreen, Recorder(), &panel);
  EXPECT_EQ(frame->Rectangle_Background->parentWidget(), &panel);
  ASSERT_EQ(frame->HelpTopicList().Count(), 1);
  EXPECT_EQ(frame->HelpTopicList().Items(0).CircleCenter, QPointF(900, 600));
  frame->HideInfoLayer();
}

TEST_F(tInfoLayerTest, WithoutTopicsOnlyTheLayerAndWithoutCallbackAWarning)
{
  tInfoLayerFrame::CreateShow(fScreen, nullptr, nullptr);
  tInfoLayerFrame* frame = tInfoLayerFrame::Instance();
  EXPECT_TRUE(frame->IsVisible());
  EXPECT_EQ(frame->HelpTopicList().Count(), 0);
  EXPECT_TRUE(fWarnings.Contains(QStringLiteral("tInfoLayerFrame.ShowWindowAction: ShowWindowAction not assigned")));
  const QImage image = fForm->grab().toImage();
  EXPECT_NEAR(qRed(image.pixel(900, 576)), 255 - 0x70, 3);
}

}  // namespace

// The layer covers the whole form, menu bar included, while the screen the topics come from lies
// below the menu bar and inside other frames: each ring must still sit on its control, at every
// depth of nesting.
TEST_F(tInfoLayerTest, RingsSitOnTheirControlsBelowAMenuBarAndInsideFrames)
{
  struct tCase
  {
    QPoint fScreenOffset;  // the screen's top-left inside its frame
    QPoint fFrameOffset;   // the frame's top-left in the form (a menu bar's height, say)
  };
  for (const tCase& c : {tCase{{0, 0}, {0, 19}}, tCase{{0, 40}, {0, 19}}, tCase{{30, 10}, {12, 38}}}) {
    QWidget* frame = new QWidget(fForm.get());
    frame->setGeometry(QRect(c.fFrameOffset, QSize(1000, 600)));
    QWidget* screen = new QWidget(frame);
    screen->setGeometry(QRect(c.fScreenOffset, QSize(900, 500)));
    QWidget* gear = new QWidget(screen);
    gear->setGeometry(700, 300, 50, 50);
    frame->show();
    tHelpTopics::Add(gear, QStringLiteral("Opens the settings."), 0, 0, tReferencePoint::rpsCenter);
    tInfoLayerFrame::CreateShow(screen, Recorder(), nullptr);
    tInfoLayerFrame* layer = tInfoLayerFrame::Instance();
    ASSERT_EQ(layer->HelpTopicList().Count(), 1);
    const QPoint gearCentre = gear->mapTo(fForm.get(), QPoint(25, 25));
    const QImage image = fForm->grab().toImage();
    // The ring's top and bottom at the control's centre column, nothing orange in its middle.
    EXPECT_TRUE(IsOrange(image.pixel(gearCentre + QPoint(0, -24)))) << c.fFrameOffset.y() << " " << c.fScreenOffset.y();
    EXPECT_TRUE(IsOrange(image.pixel(gearCentre + QPoint(0, 23)))) << c.fFrameOffset.y() << " " << c.fScreenOffset.y();
    EXPECT_FALSE(IsOrange(image.pixel(gearCentre)));
    layer->HideInfoLayer();
    delete frame;
  }
}

// A ring centred on a small control that is about as high as it is wide and larger than a ring (a
// round button of 60 or 88, the cloud of 80 x 75) goes round the whole control, not through what
// it shows; on a control no larger than a ring, on a wide one, on a panel, or set off the centre,
// the ring keeps its own size.
TEST_F(tInfoLayerTest, RingsGoRoundTheSmallRoundControlsTheyAreCentredOn)
{
  struct tCase
  {
    QRect Control;
    QPoint Offset;  // of the topic from the control's centre
    bool Encloses;
  };
  const tCase cases[] = {
      {{20, 560, 60, 60}, {0, 0}, true},     {{280, 450, 88, 88}, {0, 0}, true},
      {{40, 33, 80, 75}, {0, 0}, true},      {{500, 100, 50, 50}, {0, 0}, false},
      {{600, 200, 200, 40}, {0, 0}, false},  {{100, 200, 300, 300}, {0, 0}, false},
      {{700, 450, 88, 88}, {-25, 0}, false},
  };
  std::vector<QPushButton*> buttons;
  for (const tCase& c : cases) {
    auto* button = new QPushButton(fScreen);
    button->setGeometry(c.Control);
    tHelpTopics::Add(button, QStringLiteral("Explains it."), c.Offset.x(), c.Offset.y(), tReferencePoint::rpsCenter);
    button->show();
    buttons.push_back(button);
  }
  tInfoLayerFrame::CreateShow(fScreen, Recorder(), nullptr);
  tInfoLayerFrame* frame = tInfoLayerFrame::Instance();
  ASSERT_EQ(frame->HelpTopicList().Count(), int(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const tCase& c = cases[i];
    SCOPED_TRACE(i);
    QWidget* ring = nullptr;
    for (int k = 0; k < frame->HelpTopicList().Count(); ++k)
      if (frame->HelpTopicList().Items(k).TopicControl == buttons[i])
        ring = frame->HelpTopicList().Items(k).Control;
    ASSERT_NE(ring, nullptr);
    // The ring's centre stays on the topic's place.
    EXPECT_LE(QLineF(QRectF(ring->geometry()).center(), QRectF(c.Control).center() + c.Offset).length(), 1.0);
    if (c.Encloses) {
      // The whole control inside the circle's box, with a little room, and not much larger.
      EXPECT_TRUE(QRectF(ring->geometry()).adjusted(1, 1, -1, -1).contains(QRectF(c.Control)));
      EXPECT_LE(ring->width(), std::max(c.Control.width(), c.Control.height()) + 8);
    } else {
      EXPECT_EQ(ring->size(), QSize(tInfoLayerFrame::cCircleSize, tInfoLayerFrame::cCircleSize));
    }
  }
}

// A button painted by a function, as a control of the kit paints itself.
class tPaintedButton : public QAbstractButton
{
public:
  using tPaint = std::function<void(QPainter&, const QAbstractButton&)>;
  tPaintedButton(QWidget* aParent, tPaint aPaint) : QAbstractButton(aParent), fPaint(std::move(aPaint)) {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fPaint(painter, *this);
  }

private:
  tPaint fPaint;
};

// A control button as the exercise screen's bar shows it: a face with a play glyph and a badge at
// the glyph's top right, the caption under the face.
void PaintFaceButton(QPainter& aPainter, const QAbstractButton& aButton)
{
  aPainter.setPen(QPen(QColor(0x16, 0x16, 0x16), 1.5));
  aPainter.setBrush(QColor(0x48, 0x48, 0x48));
  aPainter.drawRoundedRect(QRectF(7, 5, 81, 64), 11, 11);
  aPainter.setPen(Qt::NoPen);
  aPainter.setBrush(QColor(0xEC, 0xEC, 0xEC));
  aPainter.drawPolygon(QPolygonF({QPointF(39, 18), QPointF(39, 40), QPointF(57, 29)}));
  aPainter.setBrush(QColor(0xF5, 0x89, 0x34));
  aPainter.drawEllipse(QPointF(61.5, 18.5), 9, 9);
  aPainter.setPen(Qt::white);
  aPainter.drawText(QRectF(0, 0, aButton.width(), aButton.height() - 2), Qt::AlignHCenter | Qt::AlignBottom,
                    aButton.text());
}

// A toolbar button: a round icon at its leading end, its caption after it.
void PaintIconButton(QPainter& aPainter, const QAbstractButton& aButton)
{
  aPainter.setPen(QPen(Qt::white, 2));
  aPainter.drawEllipse(QPointF(17, 19), 12, 12);
  aPainter.drawLine(QPointF(11, 19), QPointF(23, 19));
  QFont font = aPainter.font();
  font.setPixelSize(17);
  aPainter.setFont(font);
  aPainter.drawText(QRectF(37, 0, aButton.width() - 37, aButton.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    aButton.text());
}

// The exercise toolbar's Finish button at its leading end.
tPaintedButton* FinishButton(QWidget* aParent)
{
  auto* finish = new tPaintedButton(aParent, PaintIconButton);
  finish->setText(QStringLiteral("Finish"));
  finish->setGeometry(8, 2, 108, 38);
  return finish;
}

// The exercise toolbar's status line, starting at aX.
QLabel* StatusLine(QWidget* aParent, int aX)
{
  auto* status = new QLabel(QStringLiteral("Question 2 of 15 - Score: 50%"), aParent);
  status->setStyleSheet(QStringLiteral("color: silver; font-size: 17px;"));
  status->setGeometry(aX, 4, status->sizeHint().width(), 34);
  return status;
}

// A ring that a ring of its own size would run through what a small control shows (a control
// button's face and badge, ringed by the bar's topic; a toolbar button's icon and caption, ringed
// off its centre) runs through none of it, still marks the control and is not cut by the layer's
// edge.
TEST_F(tInfoLayerTest, ARingRunsThroughNothingTheControlItMarksShows)
{
  // The bar at the foot of the screen, as in the exercises whose staff takes the room above it.
  auto* bar = new QWidget(fScreen);
  bar->setGeometry(0, 700 - 112, 972, 112);
  auto* repeat = new tPaintedButton(bar, PaintFaceButton);
  repeat->setText(QStringLiteral("Play answer"));
  repeat->setGeometry(123, 10, 95, 89);
  const QPoint offset = QRect(123, 10, 95, 89).center() - QRect(0, 0, 972, 112).center();
  tHelpTopics::Add(bar, QStringLiteral("The control buttons."), offset.x(), offset.y(), tReferencePoint::rpsCenter);
  tPaintedButton* finish = FinishButton(fScreen);
  tHelpTopics::Add(finish, QStringLiteral("Back to the home screen."), -25, 0, tReferencePoint::rpsCenter);
  bar->show();
  finish->show();
  tInfoLayerFrame::CreateShow(fScreen, Recorder(), nullptr);
  tInfoLayerFrame* frame = tInfoLayerFrame::Instance();
  for (QWidget* marked : {static_cast<QWidget*>(repeat), static_cast<QWidget*>(finish)}) {
    SCOPED_TRACE(marked == repeat ? "control button" : "toolbar button");
    const QWidget* topicControl = marked == repeat ? bar : marked;
    QWidget* ring = nullptr;
    for (int k = 0; k < frame->HelpTopicList().Count(); ++k)
      if (frame->HelpTopicList().Items(k).TopicControl == topicControl)
        ring = frame->HelpTopicList().Items(k).Control;
    ASSERT_NE(ring, nullptr);
    const QRectF box(ring->geometry());
    const QRectF control(marked->mapTo(fScreen, QPoint(0, 0)), QSizeF(marked->size()));
    EXPECT_TRUE(control.contains(box.center()));
    // The control's ink: its opaque pixels, painted alone on nothing.
    QImage image(marked->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    marked->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int under = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 64) {
          const QPointF p = control.topLeft() + QPointF(x + 0.5, y + 0.5);
          const double d = QLineF(p, box.center()).length();
          under += d > box.width() / 2 - 3 && d < box.width() / 2 + 1 ? 1 : 0;
        }
    EXPECT_EQ(under, 0) << "ink under the ring " << box.width() << " across";
    // Not cut by the edge of the layer.
    EXPECT_TRUE(QRectF(fForm->rect()).contains(box)) << box.bottom();
  }
  QDir().mkpath(QStringLiteral(KV_TEST_OUTPUT_DIR));
  fForm->grab().save(QStringLiteral(KV_TEST_OUTPUT_DIR "/help_rings_round_controls.png"));
}

// A row of answer buttons, each wider than a ring and with a word wider than one: no circle
// holds the middle one without running through its word or its neighbours, so its ring goes
// round the button, clear of the buttons beside it.
TEST_F(tInfoLayerTest, ARingGoesRoundAWideButtonItCannotHold)
{
  std::vector<tPaintedButton*> row;
  for (int i = 0; i < 3; ++i) {
    auto* button = new tPaintedButton(fScreen, PaintFaceButton);
    button->setText(QStringLiteral("Perfect 5th"));
    button->setGeometry(20 + i * 118, 560, 110, 48);
    button->show();
    row.push_back(button);
  }
  tHelpTopics::Add(row[1], QStringLiteral("Choose the interval you heard."), 0, 0, tReferencePoint::rpsCenter);
  tInfoLayerFrame::CreateShow(fScreen, Recorder(), nullptr);
  tInfoLayerFrame* frame = tInfoLayerFrame::Instance();
  ASSERT_EQ(frame->HelpTopicList().Count(), 1);
  const QRectF ring(frame->HelpTopicList().Items(0).Control->geometry());
  const QRectF button(row[1]->geometry());
  // Everything the button shows lies inside the ring's stroke (2 px) and the ring touches neither
  // neighbour.
  EXPECT_TRUE(ring.adjusted(2, 2, -2, -2).contains(button)) << ring.width() << " x " << ring.height();
  EXPECT_FALSE(ring.intersects(QRectF(row[0]->geometry())));
  EXPECT_FALSE(ring.intersects(QRectF(row[2]->geometry())));
}

namespace {

// An answer button: a dark face 2 px inside its edges, its caption centred on it.
void PaintInsetAnswerButton(QPainter& aPainter, const QAbstractButton& aButton)
{
  aPainter.setPen(Qt::NoPen);
  aPainter.setBrush(QColor(0x2E, 0x2E, 0x2E));
  aPainter.drawRoundedRect(QRectF(aButton.rect()).adjusted(2, 2, -2, -2), 3, 3);
  aPainter.setPen(QColor(0xA0, 0xA0, 0xA0));
  QFont font = aPainter.font();
  font.setPixelSize(aButton.property("CaptionSize").toInt());
  aPainter.setFont(font);
  aPainter.drawText(QRectF(aButton.rect()), Qt::AlignCenter, aButton.text());
}

}  // namespace

// The answer panel's topic, centred on one of its buttons. A caption with room round it gets a band
// inside the button's face, clear of the face's edge; a caption that fills its button (no band
// fits inside) gets a box round the whole face. Either way the ring runs along no edge of the face
// and touches neither neighbour (a band round the caption once lay on the face's edge).
TEST_F(tInfoLayerTest, ARingOnAnAnswerKeepsOffTheEdgesOfItsFace)
{
  // How much wider than its caption the button is: room for a band inside the face, or just
  // enough for a band inside the button's edges, which then lies on the face's edge.
  for (const int room : {60, 30}) {
    SCOPED_TRACE(room);
    QFont font = fScreen->font();
    font.setPixelSize(15);
    const QString caption = QStringLiteral("Major (2nd inversion)");
    const int width = int(std::ceil(QFontMetricsF(font).horizontalAdvance(caption))) + room;
    auto* panel = new QWidget(fScreen);
    panel->setGeometry(0, 480, 3 * (width + 8) + 40, 140);
    std::vector<tPaintedButton*> row;
    for (int i = 0; i < 3; ++i) {
      auto* button = new tPaintedButton(panel, PaintInsetAnswerButton);
      button->setText(caption);
      button->setProperty("CaptionSize", 15);
      button->setGeometry(20 + i * (width + 8), 40, width, 60);
      row.push_back(button);
    }
    panel->show();
    const QPoint centre = row[1]->geometry().center();
    tHelpTopics::Add(panel, QStringLiteral("Choose the chord you heard."), centre.x() - panel->width() / 2,
                     centre.y() - 70, tReferencePoint::rpsCenter);
    tInfoLayerFrame::CreateShow(fScreen, Recorder(), nullptr);
    tInfoLayerFrame* frame = tInfoLayerFrame::Instance();
    ASSERT_EQ(frame->HelpTopicList().Count(), 1);
    const QRectF ring(frame->HelpTopicList().Items(0).Control->geometry());
    const QRectF face = QRectF(row[1]->geometry()).translated(panel->pos()).adjusted(2, 2, -2, -2);
    // Its stroke (2 wide, inside its box) 2 or more clear of the face's edges, inside or outside.
    const bool inside = face.adjusted(2, 2, -2, -2).contains(ring);
    const bool round = ring.adjusted(4, 4, -4, -4).contains(face);
    EXPECT_TRUE(inside || round) << ring.x() << ", " << ring.y() << " " << ring.width() << " x " << ring.height()
                                 << " on a face of " << face.x() << ", " << face.y() << " " << face.width();
    for (int i : {0, 2})
      EXPECT_FALSE(ring.intersects(QRectF(row[size_t(i)]->geometry()).translated(panel->pos()).adjusted(2, 2, -2, -2)));
    frame->HideInfoLayer();
    delete panel;
  }
}

namespace {

// A caption button as wide as a toolbar's middle: its caption at its trailing end, clear of the
// text that may stand over its leading part.
void PaintTrailingCaption(QPainter& aPainter, const QAbstractButton& aButton)
{
  aPainter.setPen(Qt::white);
  QFont font = aPainter.font();
  font.setPixelSize(17);
  aPainter.setFont(font);
  aPainter.drawText(QRectF(0, 0, aButton.width() - 10, aButton.height()), Qt::AlignRight | Qt::AlignVCenter,
                    aButton.text());
}

// The opaque pixels of aControl painted alone on nothing, in aOwner's coordinates.
std::vector<QPoint> InkOf(QWidget* aControl, QWidget* aOwner)
{
  return kvPaintedPixels::PaintedPixels(aControl, aOwner, 64);
}

// How many of aInk's pixels have orange (a ring's stroke or its line) on them or next to them in
// aPicture.
int OrangeOn(const QImage& aPicture, const std::vector<QPoint>& aInk)
{
  int touched = 0;
  for (const QPoint& p : aInk) {
    bool orange = false;
    for (int dy = -1; dy <= 1 && !orange; ++dy)
      for (int dx = -1; dx <= 1 && !orange; ++dx)
        orange = aPicture.rect().contains(p + QPoint(dx, dy)) && IsOrange(aPicture.pixel(p + QPoint(dx, dy)));
    touched += orange ? 1 : 0;
  }
  return touched;
}

}  // namespace

// A text the help marks: its ring runs through none of its words, whether the topic stands on the
// text (a title) or just after its end (a progress text, its ring beside it over a wide caption
// button that starts under it); the ring still holds the words and touches nothing the controls
// beside it show, and the line to the pop-up does not run across the words either.
TEST_F(tInfoLayerTest, ARingGoesRoundTheWordsOfATextItMarks)
{
  tPaintedButton* finish = FinishButton(fScreen);
  auto* caption = new tPaintedButton(fScreen, PaintTrailingCaption);
  caption->setText(QStringLiteral("Customized exercises - Chord Identification"));
  caption->setGeometry(124, 2, 700, 38);
  QLabel* progress = StatusLine(fScreen, 130);
  tHelpTopics::Add(progress, QStringLiteral("Your progress in this exercise."), 0, 0, tReferencePoint::rpsCenter);
  tHelpTopics::SetPlacer(progress, [](QWidget* aControl, const tHelpTopicData&) -> std::optional<QPointF> {
    return QPointF(aControl->width() + 6, aControl->height() / 2.0);
  });
  auto* title = new QLabel(QStringLiteral("Major and minor triads"), fScreen);
  title->setStyleSheet(QStringLiteral("color: #303030; font-size: 24px;"));
  title->setGeometry(300, 300, 400, 40);
  title->setAlignment(Qt::AlignCenter);
  tHelpTopics::Add(title, QStringLiteral("The lesson you are about to begin."), 0, 0, tReferencePoint::rpsCenter);
  for (QWidget* w : {static_cast<QWidget*>(finish), static_cast<QWidget*>(caption), static_cast<QWidget*>(progress),
                     static_cast<QWidget*>(title)})
    w->show();
  tInfoLayerFrame::CreateShow(fScreen, Recorder(), nullptr);
  tInfoLayerFrame* frame = tInfoLayerFrame::Instance();
  ASSERT_EQ(frame->HelpTopicList().Count(), 2);
  for (QLabel* text : {progress, title}) {
    SCOPED_TRACE(text->text().toStdString());
    QWidget* ring = nullptr;
    for (int k = 0; k < frame->HelpTopicList().Count(); ++k)
      if (frame->HelpTopicList().Items(k).TopicControl == text)
        ring = frame->HelpTopicList().Items(k).Control;
    ASSERT_NE(ring, nullptr);
    const std::vector<QPoint> words = InkOf(text, fForm.get());
    ASSERT_FALSE(words.empty());
    // The words inside the ring's box: the ring marks them.
    QRect wordsBox;
    for (const QPoint& p : words)
      wordsBox |= QRect(p, QSize(1, 1));
    EXPECT_TRUE(ring->geometry().contains(wordsBox))
        << "ring " << ring->geometry().x() << ".." << ring->geometry().right() << ", words " << wordsBox.x() << ".."
        << wordsBox.right();
    // Nothing of the ring on the words or beside the words, nor on what the neighbours show.
    QImage picture = fForm->grab().toImage();
    EXPECT_EQ(OrangeOn(picture, words), 0);
    for (QWidget* neighbour : {static_cast<QWidget*>(finish), static_cast<QWidget*>(caption)})
      EXPECT_EQ(OrangeOn(picture, InkOf(neighbour, fForm.get())), 0) << neighbour->metaObject()->className();
    // The pop-up's line leaves the ring without crossing the words.
    Enter(ring);
    ASSERT_TRUE(frame->Rectangle_Popup->isVisible());
    picture = fForm->grab().toImage();
    EXPECT_EQ(OrangeOn(picture, words), 0) << "the line runs across the words";
    Leave(ring);
  }
  QDir().mkpath(QStringLiteral(KV_TEST_OUTPUT_DIR));
  fForm->grab().save(QStringLiteral(KV_TEST_OUTPUT_DIR "/help_rings_round_texts.png"));
}

// The home screen's bottom row: the Settings button's text opens above and right of its ring, as
// the rules place it, where it would lie over the "…" button and its ring; it moves towards its own
// ring's side just enough to leave them clear, still opening to the right of its ring. With
// nothing in the way, it stays where the rules put it.
TEST_F(tInfoLayerTest, APopupKeepsClearOfTheControlsItDoesNotExplain)
{
  auto* settings = new QPushButton(fScreen);
  settings->setGeometry(20, 566, 60, 60);
  auto* more = new QPushButton(fScreen);
  more->setGeometry(280, 450, 88, 88);
  const QString text = QStringLiteral("Settings: instruments, sound, input devices and the look of the exercises.");
  tHelpTopics::Add(settings, text, 0, 0, tReferencePoint::rpsCenter);
  tHelpTopics::Add(more, QStringLiteral("Choose which courses the home screen shows."), 0, 0,
                   tReferencePoint::rpsCenter);
  settings->show();
  more->show();
  const auto show = [&] {
    tInfoLayerFrame::CreateShow(fScreen, Recorder(), nullptr);
    tInfoLayerFrame* frame = tInfoLayerFrame::Instance();
    QWidget* ring = nullptr;
    QWidget* moreRing = nullptr;
    for (int k = 0; k < frame->HelpTopicList().Count(); ++k) {
      const tShowHelpData& entry = frame->HelpTopicList().Items(k);
      (entry.TopicControl == settings ? ring : moreRing) = entry.Control;
    }
    EXPECT_NE(ring, nullptr);
    if (ring)
      Enter(ring);
    return std::make_tuple(frame, ring, moreRing);
  };
  // Where the rules put it: 50 right of and 50 above the ring's centre, 200 wide.
  auto [frame, ring, moreRing] = show();
  ASSERT_NE(ring, nullptr);
  ASSERT_TRUE(frame->Rectangle_Popup->isVisible());
  const QPointF centre = QRectF(ring->geometry()).center();
  const QRectF popup(frame->Rectangle_Popup->geometry());
  const QRectF ruled(tInfoLayerFrame::PopupPosition(centre, Qt::TopRightCorner, popup.size(), 0), popup.size());
  ASSERT_TRUE(ruled.intersects(QRectF(more->geometry()))) << "the case: the ruled place lies over the button";
  EXPECT_EQ(frame->PopupDirection(), Qt::TopRightCorner);
  for (QWidget* other : {static_cast<QWidget*>(more), moreRing}) {
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(popup.intersects(QRectF(other->geometry()))) << other->metaObject()->className();
  }
  EXPECT_GT(popup.left(), centre.x() + 10) << "it still opens right of its ring";
  EXPECT_LE(popup.bottom(), ruled.bottom());
  EXPECT_FALSE(popup.intersects(QRectF(ring->geometry()))) << "it covers its own ring";
  frame->HideInfoLayer();

  // Nothing in the way: the ruled place.
  more->move(600, 300);
  std::tie(frame, ring, moreRing) = show();
  ASSERT_TRUE(frame->Rectangle_Popup->isVisible());
  EXPECT_EQ(QRectF(frame->Rectangle_Popup->geometry()),
            QRectF(tInfoLayerFrame::PopupPosition(QRectF(ring->geometry()).center(), Qt::TopRightCorner,
                                                  QSizeF(frame->Rectangle_Popup->size()), 0),
                   QSizeF(frame->Rectangle_Popup->size())));
}

namespace {

// The exercise's title as the toolbar shows it: its words, then a drop-down chevron at the
// button's trailing end.
void PaintTitleWithChevron(QPainter& aPainter, const QAbstractButton& aButton)
{
  aPainter.setPen(QPen(Qt::white, 2));
  QFont font = aPainter.font();
  font.setPixelSize(17);
  aPainter.setFont(font);
  aPainter.drawText(QRectF(0, 0, aButton.width() - 34, aButton.height()), Qt::AlignRight | Qt::AlignVCenter,
                    aButton.text());
  const double x = aButton.width() - 20;
  const double y = aButton.height() / 2.0;
  aPainter.drawPolyline(QPolygonF({QPointF(x - 6, y - 3), QPointF(x, y + 3), QPointF(x + 6, y - 3)}));
}

// The lesson's progress: a window-wide dark strip of fifteen fields.
void PaintProgressStrip(QPainter& aPainter, const QAbstractButton& aButton)
{
  aPainter.fillRect(aButton.rect(), QColor(0x20, 0x20, 0x20));
  const double cell = (aButton.width() - 16) / 15.0;
  for (int i = 0; i < 15; ++i)
    aPainter.fillRect(QRectF(8 + i * cell + 1, 2, cell - 2, aButton.height() - 4),
                      i == 1 ? QColor(0xC0, 0x30, 0x30) : QColor(0x90, 0x90, 0x90));
}

// A large answer button: a dark face, its caption large and light in the middle.
void PaintAnswerButton(QPainter& aPainter, const QAbstractButton& aButton)
{
  aPainter.setPen(QPen(QColor(0x10, 0x10, 0x10), 1));
  aPainter.setBrush(QColor(0x38, 0x38, 0x38));
  aPainter.drawRect(QRectF(aButton.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  QFont font = aPainter.font();
  font.setPixelSize(34);
  aPainter.setFont(font);
  aPainter.setPen(QColor(0xD0, 0xD0, 0xD0));
  aPainter.drawText(QRectF(aButton.rect()), Qt::AlignCenter, aButton.text());
}

}  // namespace

// Rings placed on a part of a control whose ring of the usual size would run through words of the
// page: the chevron of a title (its own words beside it), the current field of a thin strip under
// the status line (the words above it) and a large answer button (its caption). Each runs through
// no word, and still marks its control.
TEST_F(tInfoLayerTest, ARingKeepsOffTheWordsAroundThePartItMarks)
{
  tPaintedButton* finish = FinishButton(fScreen);
  QLabel* status = StatusLine(fScreen, 128);
  auto* title = new tPaintedButton(fScreen, PaintTitleWithChevron);
  title->setText(QStringLiteral("Customized exercises - Chord Identification"));
  title->setGeometry(400, 2, 480, 38);
  tHelpTopics::Add(title, QStringLiteral("The exercise you are practising."), 0, 0, tReferencePoint::rpsCenter);
  tHelpTopics::SetPlacer(title, [](QWidget* aControl, const tHelpTopicData&) -> std::optional<QPointF> {
    return QPointF(aControl->width() - 20, aControl->height() / 2.0);
  });
  auto* strip = new tPaintedButton(fScreen, PaintProgressStrip);
  strip->setGeometry(0, 44, 1000, 10);
  tHelpTopics::Add(strip, QStringLiteral("The progress of the lesson."), 0, 0, tReferencePoint::rpsCenter);
  tHelpTopics::SetPlacer(strip, [](QWidget* aControl, const tHelpTopicData&) -> std::optional<QPointF> {
    const double cell = (aControl->width() - 16) / 15.0;
    return QPointF(8 + 1.5 * cell, aControl->height() / 2.0);
  });
  auto* answers = new QWidget(fScreen);
  answers->setGeometry(180, 500, 620, 120);
  std::vector<tPaintedButton*> buttons;
  for (const QString& caption : {QStringLiteral("Major"), QStringLiteral("Minor")}) {
    auto* button = new tPaintedButton(answers, PaintAnswerButton);
    button->setText(caption);
    button->setGeometry(int(buttons.size()) * 310, 0, 300, 120);
    buttons.push_back(button);
  }
  tHelpTopics::Add(answers, QStringLiteral("Click the answer you think is right."), 0, 0, tReferencePoint::rpsCenter);
  tHelpTopics::SetPlacer(answers,
                         [](QWidget*, const tHelpTopicData&) -> std::optional<QPointF> { return QPointF(150, 60); });
  for (QWidget* w : std::initializer_list<QWidget*>{finish, status, title, strip, answers})
    w->show();
  tInfoLayerFrame::CreateShow(fScreen, Recorder(), nullptr);
  tInfoLayerFrame* frame = tInfoLayerFrame::Instance();
  ASSERT_EQ(frame->HelpTopicList().Count(), 3);
  const QImage picture = fForm->grab().toImage();
  // The words of the page: every text's ink; of the answer buttons only their light captions.
  std::vector<QPoint> words;
  for (QWidget* text : std::initializer_list<QWidget*>{finish, status, title}) {
    const std::vector<QPoint> ink = InkOf(text, fForm.get());
    words.insert(words.end(), ink.begin(), ink.end());
  }
  for (tPaintedButton* button : buttons) {
    const QImage face = button->grab().toImage();
    const QPoint at = button->mapTo(fForm.get(), QPoint(0, 0));
    for (const QPoint& p : InkOf(button, fForm.get()))
      if (qGray(face.pixel(p - at)) > 150)
        words.push_back(p);
  }
  EXPECT_EQ(OrangeOn(picture, words), 0);
  for (int k = 0; k < frame->HelpTopicList().Count(); ++k) {
    const tShowHelpData& entry = frame->HelpTopicList().Items(k);
    SCOPED_TRACE(entry.TopicControl->metaObject()->className());
    const QRectF ring(entry.Control->geometry());
    const QRectF marked = entry.TopicControl == answers ? QRectF(buttons[0]->geometry().translated(answers->pos()))
                                                        : QRectF(entry.TopicControl->geometry());
    EXPECT_TRUE(marked.adjusted(-10, -10, 10, 10).contains(ring.center()))
        << "ring at " << ring.center().x() << ", " << ring.center().y();
    EXPECT_TRUE(QRectF(fForm->rect()).contains(ring));
    if (entry.TopicControl == answers)
      EXPECT_TRUE(marked.contains(ring)) << "the ring of an answer stays on its button";
  }
  QDir().mkpath(QStringLiteral(KV_TEST_OUTPUT_DIR));
  fForm->grab().save(QStringLiteral(KV_TEST_OUTPUT_DIR "/help_rings_off_the_words.png"));
}

// A topic that asks its ring to hold more than a ring does (a staff's bracketed tonic chord, taller
// than a ring is wide): the ring holds all of it and runs through none of it.
TEST_F(tInfoLayerTest, ARingHoldsWhatItsTopicAsksItToHold)
{
  // The chord: three heads stacked and a bracket either side, 42 x 64 round (80, 60).
  const QRectF chord(59, 28, 42, 64);
  // A control that gives its own topics, as the staff does.
  class tChordStaff : public tPaintedButton, public iMultiHelpTopic
  {
  public:
    using tPaintedButton::tPaintedButton;
    tHelpTopicDataArray GetHelpTopics() override { return {Topic}; }
    tHelpTopicData Topic;
  };
  auto* staff = new tChordStaff(fScreen, [chord](QPainter& aPainter, const QAbstractButton&) {
    aPainter.setPen(QPen(Qt::black, 2));
    aPainter.setBrush(Qt::black);
    for (int i = 0; i < 3; ++i)
      aPainter.drawEllipse(QPointF(chord.center().x(), chord.top() + 12 + i * 20), 9, 7);
    aPainter.setBrush(Qt::NoBrush);
    aPainter.drawArc(QRectF(chord.left() + 1, chord.top() + 1, 12, chord.height() - 2), 100 * 16, 160 * 16);
    aPainter.drawArc(QRectF(chord.right() - 13, chord.top() + 1, 12, chord.height() - 2), -80 * 16, 160 * 16);
  });
  staff->setGeometry(200, 200, 400, 150);
  staff->Topic.SetData(0, chord.center().toPoint(), tReferencePoint::rpsTopLeft, 0);
  staff->Topic.SetFullHelpText(QStringLiteral("The key's tonic chord, played before the melody."));
  staff->Topic.fHoldSize = chord.size();
  staff->show();
  tInfoLayerFrame::CreateShow(fScreen, Recorder(), nullptr);
  tInfoLayerFrame* frame = tInfoLayerFrame::Instance();
  ASSERT_EQ(frame->HelpTopicList().Count(), 1);
  const QRect ring = frame->HelpTopicList().Items(0).Control->geometry();
  const std::vector<QPoint> ink = InkOf(staff, fForm.get());
  ASSERT_FALSE(ink.empty());
  EXPECT_TRUE(ring.contains(kvPaintedPixels::Bounds(ink)))
      << ring.width() << " x " << ring.height() << " at " << ring.x() << ", " << ring.y();
  EXPECT_EQ(OrangeOn(fForm->grab().toImage(), ink), 0);
}

namespace {

// A wide strip that paints pictures on its plate (as the imitation bars paint an icon in each box, a
// control bar its faces): not itself a control a ring would go round.
class tPictureStrip : public QWidget
{
public:
  tPictureStrip(QWidget* aParent, std::vector<std::pair<QRectF, QImage>> aPictures)
      : QWidget(aParent), fPictures(std::move(aPictures))
  {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(60, 90, 200));
    for (const auto& [at, picture] : fPictures)
      painter.drawImage(at, picture);
  }

private:
  std::vector<std::pair<QRectF, QImage>> fPictures;
};

// A picture of aSize: a black shape filling it (a square with rounded corners, as opaque as a
// mode icon, or an ellipse), transparent round it.
QImage Shape(QSize aSize, bool aRound)
{
  QImage image(aSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  if (aRound)
    painter.drawEllipse(QRectF(QPointF(0, 0), QSizeF(aSize)));
  else
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(aSize)), 4, 4);
  return image;
}

}  // namespace

// A ring on a picture goes round all of it: a ring of the usual size centred on an icon larger
// than it (the metronome or tuning fork in a box of the bar lights, a square icon whose corners
// stick out, a microphone) ran through the picture. Each ring holds every opaque pixel of the
// picture it is on, and its orange touches none of them.
TEST_F(tInfoLayerTest, ARingOnAPictureGoesRoundAllOfIt)
{
  struct tCase
  {
    const char* Name;
    QSize Size;
    bool Round;
  };
  for (const tCase& c : {tCase{"square icon", QSize(46, 46), false}, tCase{"tall icon", QSize(30, 70), true},
                         tCase{"wide icon", QSize(64, 40), true}}) {
    SCOPED_TRACE(c.Name);
    const QRectF at(QPointF(200 - c.Size.width() / 2.0, 60 - c.Size.height() / 2.0), QSizeF(c.Size));
    auto* strip = new tPictureStrip(fScreen, {{at, Shape(c.Size, c.Round)}});
    strip->setGeometry(100, 300, 700, 120);
    tHelpTopics::Add(strip, QStringLiteral("Plays the example again."), 200 - 350, 60 - 60, tReferencePoint::rpsCenter);
    strip->show();
    tInfoLayerFrame::CreateShow(fScreen, Recorder(), nullptr);
    tInfoLayerFrame* frame = tInfoLayerFrame::Instance();
    ASSERT_EQ(frame->HelpTopicList().Count(), 1);
    const QRect ring = frame->HelpTopicList().Items(0).Control->geometry();
    const QRectF picture = at.translated(100, 300);
    // The ring's inside (its stroke 2 wide along its box) holds each corner of the picture's ink.
    const QPointF middle = QRectF(ring).center();
    const double inner = ring.width() / 2.0 - 2;
    const QImage shape = Shape(c.Size, c.Round);
    double farthest = 0;
    for (int y = 0; y < shape.height(); ++y)
      for (int x = 0; x < shape.width(); ++x)
        if (qAlpha(shape.pixel(x, y)) > 64)
          for (const QPointF corner : {QPointF(x, y), QPointF(x + 1, y), QPointF(x, y + 1), QPointF(x + 1, y + 1)}) {
            const QPointF p = picture.topLeft() + corner - middle;
            farthest = std::max(farthest, std::hypot(p.x(), p.y()));
          }
    EXPECT_LE(farthest, inner) << ring.width() << " x " << ring.height() << " at " << ring.x() << ", " << ring.y();
    EXPECT_EQ(ring.width(), ring.height());
    EXPECT_LE(ring.width(), 2.5 * tInfoLayerFrame::cCircleSize);
    frame->HideInfoLayer();
    delete strip;
  }
}

// A ring on a picture standing near the window's foot (a control button with its caption, a
// microphone with its level arcs, at the bottom of the exercise screen) reached the window's edge,
// or went round part of what it marks: the ring, a circle where one fits and else a box with
// rounded corners, holds every opaque pixel of the picture and of the pictures that overlap it,
// and lies inside the window with a gap.
TEST_F(tInfoLayerTest, ARingOnAPictureAtTheWindowsFootHoldsItInsideTheWindow)
{
  struct tCase
  {
    const char* Name;
    // The pictures, in the strip's coordinates; the ring's topic on the first one's centre.
    std::vector<std::pair<QRectF, QImage>> Pictures;
  };
  const tCase cases[] = {
      {"a tall icon 12 px above the foot", {{QRectF(180, 8, 40, 70), Shape(QSize(40, 70), true)}}},
      {"a microphone and its level arcs",
       {{QRectF(185, 6, 30, 70), Shape(QSize(30, 70), true)}, {QRectF(168, 12, 64, 32), Shape(QSize(64, 32), true)}}},
      {"an icon with room below it", {{QRectF(180, 4, 46, 46), Shape(QSize(46, 46), false)}}},
  };
  const QRect window = fForm->rect();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* strip = new tPictureStrip(fScreen, c.Pictures);
    strip->setGeometry(100, window.height() - 90, 700, 90);
    const QPointF centre = c.Pictures.front().first.center();
    tHelpTopics::Add(strip, QStringLiteral("Shows the level."), int(centre.x() - 350), int(centre.y() - 45),
                     tReferencePoint::rpsCenter);
    strip->show();
    tInfoLayerFrame::CreateShow(fScreen, Recorder(), nullptr);
    tInfoLayerFrame* frame = tInfoLayerFrame::Instance();
    ASSERT_EQ(frame->HelpTopicList().Count(), 1);
    QWidget* ringWidget = frame->HelpTopicList().Items(0).Control;
    const QRectF ring(ringWidget->geometry());
    // Inside the window, a gap clear of its edges.
    EXPECT_TRUE(QRectF(window).adjusted(2, 2, -2, -2).contains(ring))
        << ring.x() << ", " << ring.y() << " " << ring.width() << " x " << ring.height();
    // Its corners: a circle's, or the box's rounded ones.
    const double half = std::min(ring.width(), ring.height()) / 2;
    const double stored = ringWidget->property(tInfoLayerFrame::cRingCornerProperty).toDouble();
    const double corner = stored > 0 ? std::min(stored, half) : half;
    // How far inside the ring's outer edge a point lies (negative: outside it).
    const auto inside = [&](QPointF aPoint) {
      const QPointF q(std::abs(aPoint.x() - ring.center().x()) - (ring.width() / 2 - corner),
                      std::abs(aPoint.y() - ring.center().y()) - (ring.height() / 2 - corner));
      const double out = std::hypot(std::max(q.x(), 0.0), std::max(q.y(), 0.0)) + std::min(std::max(q.x(), q.y()), 0.0);
      return corner - out;
    };
    double least = 1e9;
    for (const auto& [at, picture] : c.Pictures) {
      const QPointF origin = at.topLeft() + QPointF(strip->pos());
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
          if (qAlpha(picture.pixel(x, y)) > 64)
            for (const QPointF p : {QPointF(x, y), QPointF(x + 1, y), QPointF(x, y + 1), QPointF(x + 1, y + 1)})
              least = std::min(least, inside(origin + p));
    }
    // The stroke is 2 wide along the inside of the box: every pixel lies within it, clear of it.
    EXPECT_GE(least, 2 + 1) << ring.x() << ", " << ring.y() << " " << ring.width() << " x " << ring.height()
                            << " corner " << corner;
    frame->HideInfoLayer();
    delete strip;
  }
}

namespace {

// A strip of cells as the question progress draws them: grey cells 2 px apart, the current one red.
class tCellStrip : public QWidget
{
public:
  tCellStrip(QWidget* aParent, int aCurrent) : QWidget(aParent), fCurrent(aCurrent) {}
  QRect Cell(int aIndex) const { return QRect(2 + aIndex * 66, 1, 64, 7); }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    for (int i = 0; i * 66 + 66 <= width(); ++i)
      painter.fillRect(Cell(i), i == fCurrent ? QColor(200, 40, 40) : QColor(190, 195, 210));
  }

private:
  int fCurrent;
};

}  // namespace

// The ring on the question progress, a strip lower than a ring, is centred on the current
// question's cell: a ring of 38 px ran across that 64 px cell. It is a band round the cell, clear
// of it by the least gap, as high as the cell and that gap.
TEST_F(tInfoLayerTest, ARingOnAStripsCellGoesRoundTheCell)
{
  for (const int current : {1, 3}) {
    SCOPED_TRACE(current);
    auto* strip = new tCellStrip(fScreen, current);
    strip->setGeometry(0, 300, 1000, 10);
    const QRect cell = strip->Cell(current).translated(strip->pos());
    tHelpTopics::Add(strip, QStringLiteral("Your progress."), cell.center().x() - 500, 0, tReferencePoint::rpsCenter);
    strip->show();
    tInfoLayerFrame::CreateShow(fScreen, Recorder(), nullptr);
    tInfoLayerFrame* frame = tInfoLayerFrame::Instance();
    ASSERT_EQ(frame->HelpTopicList().Count(), 1);
    const QRectF ring(frame->HelpTopicList().Items(0).Control->geometry());
    // The band's straight sides run along the cell, 2 clear of it inside the stroke; its rounded
    // ends lie beyond the cell's ends.
    EXPECT_TRUE(ring.adjusted(2, 2, -2, -2).contains(QRectF(cell).adjusted(0, -1, 0, 1)))
        << ring.x() << ", " << ring.y() << " " << ring.width() << " x " << ring.height();
    EXPECT_GT(ring.width(), cell.width());
    EXPECT_LE(ring.height(), cell.height() + 2 * (2 + 2) + 2);
    frame->HideInfoLayer();
    delete strip;
  }
}
