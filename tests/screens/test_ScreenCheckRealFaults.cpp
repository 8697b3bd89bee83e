// Faults the screen check once let through, each re-created on a small window built as the
// program builds the screen that showed it (the same widget classes and paint calls, at the same
// sizes): the rule must report it, naming the element.
#include "kvScreenCheck.h"
#include "kvScreenCheck_Rules.h"

#include "controls/uCtrlSwitch.h"
#include "controls/uCustomListBoxItems.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A window of a given size in the program's dark look, shown, with whatever a case builds in it.
struct tFaultWindow
{
  std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
  explicit tFaultWindow(QSize aSize)
  {
    Window->setObjectName(QStringLiteral("FaultWindow"));
    Window->setStyleSheet(QStringLiteral("#FaultWindow { background: #172130; }"));
    Window->resize(aSize);
  }
  void Show()
  {
    Window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  }
};

// The findings of one rule in the windows shown now.
std::vector<tScreenFinding> FindingsOf(const QString& aRule)
{
  tScreenCheck check(1, QString());
  std::vector<tScreenFinding> of;
  for (const tScreenFinding& finding : check.CheckState(QStringLiteral("test")))
    if (finding.Rule == aRule)
      of.push_back(finding);
  return of;
}

QString Lines(const std::vector<tScreenFinding>& aFindings)
{
  QStringList lines;
  for (const tScreenFinding& finding : aFindings)
    lines << finding.Line();
  return lines.join(u'\n');
}

// Whether one of aFindings names aElement.
bool Names(const std::vector<tScreenFinding>& aFindings, const QString& aElement)
{
  return std::any_of(aFindings.begin(), aFindings.end(),
                     [&](const tScreenFinding& aFinding) { return FindingNames(aFinding.Element, aElement); });
}

QLabel* Label(QWidget* aParent, const QString& aText, QRect aGeometry, const QString& aStyle = QString())
{
  auto* label = new QLabel(aText, aParent);
  label->setGeometry(aGeometry);
  label->setStyleSheet(aStyle.isEmpty() ? QStringLiteral("color: #FFFFFF;") : aStyle);
  return label;
}

}  // namespace

// ---- switch-look ----

// An exercise option's row that is locked is disabled before its switch is made in it: the switch
// is disabled with it, but keeps the look it has when enabled (the track in the on colour), its
// knob alone grey. Switched on it must be reported, named by its row's text; a switch disabled
// when its row is already shown takes the disabled look and is no fault.
TEST(ScreenCheckRealFaults, SwitchLookFindsALockedSwitchDrawnAsAnEnabledOne)
{
  for (const bool fault : {true, false}) {
    tFaultWindow w(QSize(420, 120));
    auto* row = new QWidget(w.Window.get());
    row->setGeometry(10, 30, 400, 40);
    Label(row, QStringLiteral("Count-in"), QRect(15, 0, 200, 40));
    if (fault)
      row->setEnabled(false);
    auto* control = new tCtrlSwitch(row);
    control->move(400 - control->width() - 5, (40 - control->height()) / 2);
    control->SetIsChecked(true);
    if (!fault)
      row->setEnabled(false);
    w.Show();
    ASSERT_FALSE(control->isEnabled());
    const auto found = FindingsOf(QStringLiteral("switch-look"));
    EXPECT_EQ(Names(found, QStringLiteral("tCtrlSwitch \"Count-in\" is disabled but drawn")), fault)
        << "fault: " << fault << "\n"
        << qPrintable(Lines(found));
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << qPrintable(Lines(found));
  }
}

// ---- needless-scroll ----

// An instrument that paints its staff itself and scrolls it with a scroll bar of its own at its
// right, the bar's page as high as the view and its range what the score is taller: a score of
// one staff that fits with room to spare, though the bar scrolls a few pixels, scrolls for
// nothing; a score whose second staff runs on below the view does not.
class tOwnScrollStaff : public QWidget
{
public:
  tOwnScrollStaff(QWidget* aParent, int aScoreHeight) : QWidget(aParent), fScoreHeight(aScoreHeight)
  {
    fBar = new QScrollBar(Qt::Vertical, this);
  }
  QScrollBar* Bar() const { return fBar; }

protected:
  void resizeEvent(QResizeEvent*) override
  {
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    fBar->setGeometry(width() - extent, 0, extent, height());
    fBar->setRange(0, std::max(0, fScoreHeight - height()));
    fBar->setPageStep(height());
  }
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xFF, 0xFF, 0xFF));
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
    // A staff of five lines every 140 px of the score, the view scrolled to its top.
    for (int top = 60; top < fScoreHeight; top += 140)
      for (int line = 0; line < 5; ++line)
        painter.drawLine(QPointF(20, top + 8 * line), QPointF(width() - 40, top + 8 * line));
  }

private:
  int fScoreHeight;
  QScrollBar* fBar = nullptr;
};

TEST(ScreenCheckRealFaults, NeedlessScrollFindsAnInstrumentsOwnBarThatScrollsThoughItsStaffFits)
{
  struct tCase
  {
    const char* What;
    int ScoreHeight;
    bool Fault;
  };
  const tCase cases[] = {
      {"one staff, the score 6 px taller than the view", 226, true},
      {"two staves, the second below the view", 360, false},
  };
  for (const tCase& c : cases) {
    tFaultWindow w(QSize(700, 300));
    auto* staff = new tOwnScrollStaff(w.Window.get(), c.ScoreHeight);
    staff->setObjectName(QStringLiteral("Staff"));
    staff->setGeometry(20, 40, 640, 220);
    w.Show();
    ASSERT_TRUE(staff->Bar()->isVisible());
    ASSERT_GT(staff->Bar()->maximum(), 0);
    const auto found = FindingsOf(QStringLiteral("needless-scroll"));
    EXPECT_EQ(Names(found, QStringLiteral("Staff (QWidget) scrolls by")), c.Fault) << c.What << "\n"
                                                                                   << qPrintable(Lines(found));
  }
}

// ---- empty-heading ----

// The exercise options list: each section's header, grey text a little smaller than the rows',
// over the rows of its section. A last section left without rows leaves its header alone at the
// list's end.
TEST(ScreenCheckRealFaults, EmptyHeadingFindsAListsSectionHeaderWithNoRowsUnderIt)
{
  for (const bool fault : {true, false}) {
    tFaultWindow w(QSize(460, 520));
    auto* list = new TListBox(w.Window.get());
    list->setGeometry(10, 10, 440, 500);
    list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"));
    const auto header = [&](const QString& aTitle) {
      auto* row = new TListBoxItem(list);
      row->SetSelectable(false);
      row->SetFontSize(13);
      row->SetFontColor(0xFFA0A0A0);
      row->SetText(aTitle);
      row->SetHeight(35);
    };
    const auto setting = [&](const QString& aTitle) {
      auto* row = new TListBoxItem(list);
      row->SetSelectable(false);
      row->SetFontSize(14);
      row->SetFontColor(0xFFFFFFFF);
      row->SetText(aTitle);
      row->SetHeight(40);
    };
    list->BeginUpdate();
    header(QStringLiteral("Metronome"));
    setting(QStringLiteral("Count-in"));
    setting(QStringLiteral("Tempo"));
    header(QStringLiteral("Answer input"));
    setting(QStringLiteral("Tap with the keyboard"));
    header(QStringLiteral("Question flow"));
    setting(QStringLiteral("Next question after a right answer"));
    header(QStringLiteral("Exercise settings"));
    if (!fault)
      setting(QStringLiteral("Show the tempo"));
    list->EndUpdate();
    w.Show();
    const auto found = FindingsOf(QStringLiteral("empty-heading"));
    EXPECT_EQ(Names(found, QStringLiteral("\"Exercise settings\" has nothing under it")), fault)
        << "fault: " << fault << "\n"
        << qPrintable(Lines(found));
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << qPrintable(Lines(found));
  }
}

// ---- part-contrast ----

// The lesson properties' check box in the panel's style: ticked, its indicator is a purple square
// with no tick, near the panel's colour; it must be reported. Unticked (an outlined square) or
// ticked in a fill that stands out, it is no fault.
TEST(ScreenCheckRealFaults, PartContrastFindsATickedCheckBoxWithNoMarkNearItsPanelsColour)
{
  struct tCase
  {
    const char* What;
    const char* Checked;
    bool Tick;
    bool Fault;
  };
  const tCase cases[] = {
      {"ticked: a purple square with no tick", "background: #6200C4;", true, true},
      {"unticked", "background: #6200C4;", false, false},
      {"ticked: a light square", "background: #E0D0FF;", true, false},
  };
  for (const tCase& c : cases) {
    tFaultWindow w(QSize(500, 120));
    auto* panel = new QFrame(w.Window.get());
    panel->setObjectName(QStringLiteral("Rectangle_Main"));
    panel->setGeometry(0, 0, 500, 120);
    panel->setStyleSheet(
        QStringLiteral("#Rectangle_Main { background: #1E293A; border: none; }"
                       "QCheckBox { color: #FFFFFF; background: transparent; spacing: 6px; }"
                       "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid #A0A8B8; border-radius: 2px;"
                       " background: #2A3650; }"
                       "QCheckBox::indicator:checked { %1 }")
            .arg(QString::fromLatin1(c.Checked)));
    auto* box = new QCheckBox(QStringLiteral("Show the examples of the exercise"), panel);
    box->setGeometry(20, 40, 300, 22);
    box->setChecked(c.Tick);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("part-contrast"));
    EXPECT_EQ(Names(found, QStringLiteral("indicator of QCheckBox \"Show the examples of the exercise\"")), c.Fault)
        << c.What << "\n"
        << qPrintable(Lines(found));
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << c.What << "\n" << qPrintable(Lines(found));
  }
}
