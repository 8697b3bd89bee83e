// The cut rule on a control cut as a whole: the course editor's lesson properties showed the
// stepper of "Extra questions for mistakes" with 22 of its 25 px, its value and its buttons whole.
// The stepper's field is a fill over all of it, which the rule took for a background, so nothing of
// the stepper was reported wherever it was cut. Re-created with the program's own row and stepper
// at the band's sizes.
#include "kvScreenCheck.h"
#include "kvScreenCheckFindings.h"

#include "controls/uCtrlStepper.h"
#include "controls/uCustomListBoxItems.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The detail list's rows as the lesson properties make them: a stepper row of 29 px per setting,
// the stepper at the row's right, its caption at the left.
void AddStepperRow(TListBox* aList, const QString& aCaption, int aValue)
{
  auto* row = new tListBoxItemSubControls(aList, true, false, 0);
  row->SetHeight(29);
  row->resize(aList->width(), 29);
  tCtrlStepperBase* stepper = row->AddStepper(aCaption);
  stepper->SetValueMin(0);
  stepper->SetValueMax(100);
  stepper->SetValue(aValue);
}

bool NamesAStepper(const std::vector<tScreenFinding>& aFindings)
{
  return std::any_of(aFindings.begin(), aFindings.end(), [](const tScreenFinding& aFinding) {
    return aFinding.Element.startsWith(QStringLiteral("[CutWindow] part of ")) &&
           aFinding.Element.contains(QStringLiteral("Stepper"));
  });
}

}  // namespace

// Three stepper rows in a band without a scroll bar: a band 3 px too short for the third row shows
// 22 of its stepper's 25 px, the value and buttons whole; it must be reported as a cut part of the
// stepper. The band tall enough is no fault, and neither is a list that scrolls on past the
// cut row (a scroll area may cut what it scrolls).
TEST(ScreenCheckCut, CutFindsAStepperWhoseFootTheBandCuts)
{
  struct tCase
  {
    const char* What;
    int Height;
    int Rows;
    bool ListScrolls;
    bool Fault;
  };
  const tCase cases[] = {
      {"a list without a scroll bar, its third stepper 3 px short", 82, 3, false, true},
      {"a list holding its three rows", 87, 3, false, false},
      {"a list that scrolls on to five rows, its third stepper 3 px short", 82, 5, true, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("CutWindow"));
    window->setStyleSheet(QStringLiteral("#CutWindow { background: #1E293A; }"));
    window->resize(520, 160);
    auto* list = new TListBox(window.get());
    list->setObjectName(QStringLiteral("ListBox_DetailList"));
    list->setGeometry(20, 20, 481, c.Height);
    list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"));
    if (!c.ListScrolls)
      list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->BeginUpdate();
    const char* captions[] = {"Number of questions", "Adaptive questions", "Extra questions for mistakes",
                              "Fail below", "Pass from"};
    for (int i = 0; i < c.Rows; ++i)
      AddStepperRow(list, QString::fromLatin1(captions[i]), 10 + i);
    list->EndUpdate();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    ASSERT_EQ(list->verticalScrollBar()->isVisible(), c.ListScrolls);
    const auto found = kvScreenCheckTest::FindingsOfRule(QStringLiteral("cut"));
    EXPECT_EQ(NamesAStepper(found), c.Fault) << qPrintable(kvScreenCheckTest::FindingLines(found));
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << qPrintable(kvScreenCheckTest::FindingLines(found));
  }
}

namespace {

// A button that shows one cell of a strip of two 40 x 40 states: the first holds its mark in its
// left half, the second at its right edge.
class tStripButton : public QAbstractButton
{
public:
  tStripButton(QWidget* aParent, int aCell) : QAbstractButton(aParent), fCell(aCell)
  {
    fStrip = QPixmap(80, 40);
    fStrip.fill(Qt::transparent);
    QPainter painter(&fStrip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF5, 0x89, 0x34));
    painter.drawEllipse(QRectF(2, 10, 18, 18));
    painter.drawEllipse(QRectF(60, 10, 18, 18));
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.drawPixmap(QRectF(0, 0, 40, 40), fStrip, QRectF(40 * fCell, 0, 40, 40));
  }

private:
  QPixmap fStrip;
  int fCell;
};

}  // namespace

// A switch that overhangs its window on purpose (the clap pad's sound switch shows the left part
// of its cell only): what it draws is the cell it shows, not the ink of the strip's other cells.
// The first cell's mark stands inside the window, no fault; the second's lies in the overhang, cut.
TEST(ScreenCheckCut, AnOverhangingControlIsJudgedByTheCellOfItsStripItDraws)
{
  for (const int cell : {0, 1}) {
    SCOPED_TRACE(cell);
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("CutWindow"));
    window->setStyleSheet(QStringLiteral("#CutWindow { background: #1E293A; }"));
    window->resize(200, 80);
    auto* button = new tStripButton(window.get(), cell);
    button->setGeometry(200 - 25, 20, 40, 40);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    const auto found = kvScreenCheckTest::FindingsOfRule(QStringLiteral("cut"));
    EXPECT_EQ(found.size(), cell == 1 ? 1u : 0u) << qPrintable(kvScreenCheckTest::FindingLines(found));
  }
}
