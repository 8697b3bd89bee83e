// The screen check on faults the program showed, each re-created on a small window: a ring drawn
// against the window's edge, a first-use hint whose backdrop lets the page show through or whose
// arrow runs through the page's words or touches a control it does not point at. The rule must
// find each, and nothing on the same window put right.
#include "kvScreenCheck.h"
#include "kvScreenCheckFindings.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The findings of aRule in a window of aSize built by aBuild, shown.
std::vector<tScreenFinding> FindingsIn(const QString& aRule, QSize aSize, const std::function<void(QWidget*)>& aBuild)
{
  auto window = std::make_unique<QWidget>();
  window->setObjectName(QStringLiteral("CheckWindow"));
  window->setStyleSheet(QStringLiteral("#CheckWindow { background: #272727; } QLabel { color: #FFFFFF; }"));
  window->resize(aSize);
  aBuild(window.get());
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  return kvScreenCheckTest::FindingsOfRule(aRule);
}

using kvScreenCheckTest::FindingLines;

// ---- outside ----

// A ring of 2 px drawn along the inside of its control, as the help's rings and the microphone's
// level rings are.
class tRing : public QWidget
{
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x4C, 0xAF, 0x50), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
};

TEST(ScreenCheckPlantsReal, OutsideFindsARingDrawnAgainstTheWindowsEdge)
{
  struct tCase
  {
    const char* What;
    // Between the ring's last row and the window's bottom edge.
    int Gap;
    bool Fault;
  };
  const tCase cases[] = {
      {"the ring's last row on the window's last row", 0, true},
      {"the ring ending 1 px above the window's bottom edge", 1, true},
      {"the ring 8 px above the edge", 8, false},
  };
  for (const tCase& c : cases) {
    const auto found = FindingsIn(QStringLiteral("outside"), QSize(300, 200), [&](QWidget* aWindow) {
      (new tRing(aWindow))->setGeometry(120, 200 - 50 - c.Gap, 50, 50);
    });
    EXPECT_EQ(!found.empty(), c.Fault) << c.What << "\n" << qPrintable(FindingLines(found));
  }
}

// ---- overlap: a first-use hint over the page ----

// Five lines of a staff across the control.
class tStaffLines : public QWidget
{
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.setPen(QPen(Qt::white, 1));
    for (int i = 0; i < 5; ++i)
      painter.drawLine(QPointF(0, 10.5 + 8 * i), QPointF(width(), 10.5 + 8 * i));
  }
};

TEST(ScreenCheckPlantsReal, OverlapFindsAHintBackdropThePageShowsThrough)
{
  struct tCase
  {
    const char* What;
    const char* Backdrop;
    bool Fault;
  };
  const tCase cases[] = {
      {"a backdrop that lets the staff's lines through", "rgba(34, 34, 34, 235)", true},
      {"an opaque backdrop", "rgb(34, 34, 34)", false},
  };
  for (const tCase& c : cases) {
    const auto found = FindingsIn(QStringLiteral("overlap"), QSize(400, 200), [&](QWidget* aWindow) {
      (new tStaffLines(aWindow))->setGeometry(0, 40, 400, 60);
      auto* hint = new QWidget(aWindow);
      hint->setObjectName(QStringLiteral("Layout_ExOptionsHere"));
      hint->setGeometry(60, 40, 300, 60);
      auto* words = new QLabel(QStringLiteral("Change the exercise options here"), hint);
      words->setStyleSheet(QStringLiteral("color: #F58934; background-color: %1; padding: 2px 10px;")
                               .arg(QString::fromLatin1(c.Backdrop)));
      words->setGeometry(0, 14, 280, 30);
    });
    EXPECT_EQ(!found.empty(), c.Fault) << c.What << "\n" << qPrintable(FindingLines(found));
  }
}

TEST(ScreenCheckPlantsReal, OverlapFindsAHintArrowThroughWordsOrOnAControl)
{
  struct tCase
  {
    const char* What;
    // Where the page's label and button stand.
    QRect Label;
    QRect Button;
    bool Fault;
  };
  // The arrow: a 3 px stroke down the middle of its 40 x 100 picture, at (100, 50) in the window.
  const tCase cases[] = {
      {"the arrow's shaft through a tile's caption", QRect(80, 90, 80, 20), QRect(300, 20, 60, 30), true},
      {"the arrow's shaft touching a button", QRect(200, 90, 80, 20), QRect(121, 100, 60, 30), true},
      {"the arrow clear of both", QRect(200, 90, 80, 20), QRect(300, 20, 60, 30), false},
  };
  for (const tCase& c : cases) {
    const auto found = FindingsIn(QStringLiteral("overlap"), QSize(400, 200), [&](QWidget* aWindow) {
      new QLabel(QStringLiteral("Count-in"), aWindow);
      aWindow->findChild<QLabel*>()->setGeometry(c.Label);
      (new QPushButton(QStringLiteral("Zoom"), aWindow))->setGeometry(c.Button);
      auto* hint = new QWidget(aWindow);
      hint->setObjectName(QStringLiteral("Layout_InstructionsHere"));
      hint->setGeometry(100, 50, 40, 100);
      QPixmap picture(40, 100);
      picture.fill(Qt::transparent);
      {
        QPainter painter(&picture);
        painter.fillRect(QRect(18, 0, 3, 100), QColor(0xF5, 0x89, 0x34));
      }
      auto* arrow = new QLabel(hint);
      arrow->setObjectName(QStringLiteral("Image_Arrow"));
      arrow->setGeometry(0, 0, 40, 100);
      arrow->setPixmap(picture);
    });
    EXPECT_EQ(!found.empty(), c.Fault) << c.What << "\n" << qPrintable(FindingLines(found));
  }
}

}  // namespace
