// Faults the screen check once let through, each re-created on a small window built as the
// program builds the screen that showed it (the same widget classes and paint calls, at the same
// sizes): the rule must report it, naming the element.
#include "kvScreenCheck.h"
#include "kvScreenCheckFindings.h"
#include "kvScreenCheck_Rules.h"

#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSwitch.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCustomListBoxItems.h"
#include "screens/home/frHomeScreen.h"

#include <QCheckBox>
#include <QFrame>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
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


using kvScreenCheckTest::FindingLines;

// Whether one of aFindings names aElement (of the fault's window, a window of its own).
bool Names(const std::vector<tScreenFinding>& aFindings, const QString& aElement)
{
  const QString element = QStringLiteral("[FaultWindow] ") + aElement;
  return std::any_of(aFindings.begin(), aFindings.end(),
                     [&](const tScreenFinding& aFinding) { return FindingNames(aFinding.Element, element); });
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

// An exercise option's row that is locked was disabled before its switch was made in it: the
// switch was disabled with it but never heard so, and kept the look it has when enabled (the track
// in the on colour), its knob alone grey. The switch now takes the disabled look however it comes
// to be disabled; the fault is re-created by keeping the change from the switch. Switched on it
// must be reported, named by its row's text; a switch that heard it was disabled is no fault.
TEST(ScreenCheckRealFaults, SwitchLookFindsALockedSwitchDrawnAsAnEnabledOne)
{
  struct tDeaf : QObject
  {
    bool eventFilter(QObject*, QEvent* aEvent) override { return aEvent->type() == QEvent::EnabledChange; }
  };
  for (const bool fault : {true, false}) {
    tFaultWindow w(QSize(420, 120));
    auto* row = new QWidget(w.Window.get());
    row->setGeometry(10, 30, 400, 40);
    Label(row, QStringLiteral("Count-in"), QRect(15, 0, 200, 40));
    auto* control = new tCtrlSwitch(row);
    control->move(400 - control->width() - 5, (40 - control->height()) / 2);
    control->SetIsChecked(true);
    tDeaf deaf;
    if (fault)
      control->installEventFilter(&deaf);
    row->setEnabled(false);
    w.Show();
    ASSERT_FALSE(control->isEnabled());
    const auto found = kvScreenCheckTest::FindingsOfRule(QStringLiteral("switch-look"));
    EXPECT_EQ(Names(found, QStringLiteral("tCtrlSwitch \"Count-in\" is disabled but drawn")), fault)
        << "fault: " << fault << "\n"
        << qPrintable(FindingLines(found));
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << qPrintable(FindingLines(found));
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
    for (int top = 60; top + 32 <= fScoreHeight; top += 140) {
      for (int line = 0; line < 5; ++line)
        painter.drawLine(QPointF(20, top + 8 * line), QPointF(width() - 40, top + 8 * line));
      // The bar lines across the staff.
      painter.drawLine(QPointF(20, top), QPointF(20, top + 32));
      painter.drawLine(QPointF(width() - 40, top), QPointF(width() - 40, top + 32));
    }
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
      {"two staves, the second cut by the view's foot", 360, false},
  };
  for (const tCase& c : cases) {
    tFaultWindow w(QSize(700, 300));
    auto* staff = new tOwnScrollStaff(w.Window.get(), c.ScoreHeight);
    staff->setObjectName(QStringLiteral("Staff"));
    staff->setGeometry(20, 40, 640, 220);
    w.Show();
    ASSERT_TRUE(staff->Bar()->isVisible());
    ASSERT_GT(staff->Bar()->maximum(), 0);
    const auto found = kvScreenCheckTest::FindingsOfRule(QStringLiteral("needless-scroll"));
    EXPECT_EQ(Names(found, QStringLiteral("Staff (QWidget) scrolls by")), c.Fault) << c.What << "\n"
                                                                                   << qPrintable(FindingLines(found));
  }
}

// ---- empty-heading ----

// The exercise options list: each section's header, grey text a little smaller than the rows',
// over the rows of its section. A last section left without rows leaves its header alone at the
// list's end.
TEST(ScreenCheckRealFaults, EmptyHeadingFindsAListsSectionHeaderWithNoRowsUnderIt)
{
  for (const bool fault : {true, false}) {
    tFaultWindow w(QSize(460, 600));
    auto* list = new TListBox(w.Window.get());
    list->setGeometry(10, 10, 440, 580);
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
    setting(QStringLiteral("Tempo (BPM)"));
    setting(QStringLiteral("Metronome sound"));
    setting(QStringLiteral("Count-in"));
    header(QStringLiteral("Answer input"));
    setting(QStringLiteral("Upper answer instrument"));
    header(QStringLiteral("Question flow"));
    setting(QStringLiteral("Automatic new question"));
    setting(QStringLiteral("Replays of a question"));
    setting(QStringLiteral("Time limit for an answer"));
    header(QStringLiteral("Exercise settings"));
    if (!fault)
      setting(QStringLiteral("Show the tempo"));
    list->EndUpdate();
    w.Show();
    const auto found = kvScreenCheckTest::FindingsOfRule(QStringLiteral("empty-heading"));
    EXPECT_EQ(Names(found, QStringLiteral("\"Exercise settings\" has nothing under it")), fault)
        << "fault: " << fault << "\n"
        << qPrintable(FindingLines(found));
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << qPrintable(FindingLines(found));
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
    const auto found = kvScreenCheckTest::FindingsOfRule(QStringLiteral("part-contrast"));
    EXPECT_EQ(Names(found, QStringLiteral("indicator of QCheckBox \"Show the examples of the exercise\"")), c.Fault)
        << c.What << "\n"
        << qPrintable(FindingLines(found));
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << c.What << "\n" << qPrintable(FindingLines(found));
  }
}

// The settings' About page: a list whose last row, the credits, is a label as tall as the room
// left under the rows above it and a few pixels more, its words ending far above its foot: the
// list scrolls those pixels, though everything it shows fits. With more credits than the room
// holds, the words run on below and the list scrolls for them.
TEST(ScreenCheckRealFaults, NeedlessScrollFindsAListWhoseTallLastRowShowsNothingInItsFoot)
{
  for (const bool fault : {true, false}) {
    tFaultWindow w(QSize(600, 560));
    auto* list = new TListBox(w.Window.get());
    list->setObjectName(QStringLiteral("ListBox_Detail"));
    list->setGeometry(10, 10, 560, 540);
    list->setStyleSheet(QStringLiteral("QListWidget { background: #FFFFFF; border: none; }"));
    list->BeginUpdate();
    for (const char* name : {"Korvane build", "OS", "Check for updates"}) {
      auto* row = new TListBoxItem(list);
      row->SetSelectable(false);
      row->SetFontColor(0xFF000000);
      row->SetText(QString::fromLatin1(name));
      row->SetHeight(30);
    }
    auto* credits = new TListBoxItem(list);
    credits->SetSelectable(false);
    credits->SetHeight(540 - 3 * 30 + 6);
    list->EndUpdate();
    QStringList lines;
    for (int i = 0; i < (fault ? 6 : 40); ++i)
      lines << QStringLiteral("Thanks to everyone who tested the program, line %1").arg(i + 1);
    // The credits: a label filling the row's own widget, its words from the top.
    auto* label = new QLabel(lines.join(u'\n'), credits->EnsureWidget());
    label->setStyleSheet(QStringLiteral("color: #000000;"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(15, 0, 500, int(credits->Height()));
    w.Show();
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
    const auto found = kvScreenCheckTest::FindingsOfRule(QStringLiteral("needless-scroll"));
    EXPECT_EQ(Names(found, QStringLiteral("ListBox_Detail (TListBox) scrolls by")), fault)
        << "fault: " << fault << "\n"
        << qPrintable(FindingLines(found));
  }
}

// ---- margins ----

// A settings page: a title bar (a filled band holding the page's title) over the page's list.
// The list's first row set 2 px under the bar stands on it; 14 px under it, as the other pages
// have it, is no fault.
TEST(ScreenCheckRealFaults, MarginsFindsTheFirstRowOfAPageAgainstItsTitleBar)
{
  for (const int gap : {2, 14}) {
    tFaultWindow w(QSize(972, 400));
    auto* detail = new QFrame(w.Window.get());
    detail->setObjectName(QStringLiteral("Rectangle_Detail"));
    detail->setGeometry(402, 0, 570, 400);
    detail->setStyleSheet(QStringLiteral("#Rectangle_Detail { background: #FFFFFF; }"));
    auto* layout = new QVBoxLayout(detail);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QFrame(detail);
    bar->setObjectName(QStringLiteral("Rectangle_DetailTopBar"));
    bar->setFixedHeight(40);
    bar->setStyleSheet(QStringLiteral("#Rectangle_DetailTopBar { background: #FFF0F0F0; }"));
    auto* barLayout = new QVBoxLayout(bar);
    auto* title = new QLabel(QStringLiteral("Fingerboard"), bar);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: #202020; font-size: 20px;"));
    barLayout->addWidget(title);
    layout->addWidget(bar);
    auto* page = new QWidget(detail);
    layout->addWidget(page, 1);
    Label(page, QStringLiteral("String instrument"), QRect(15, gap, 200, 26), QStringLiteral("color: #000000;"));
    auto* combo = new tCtrlComboBox(page);
    combo->setGeometry(360, gap, 200, 26);
    combo->AddItem(QStringLiteral("Guitar"), 0);
    combo->SelectItemByID(0);
    w.Show();
    const auto found = kvScreenCheckTest::FindingsOfRule(QStringLiteral("margins"));
    EXPECT_EQ(Names(found, QStringLiteral("\"String instrument\" stands")) ||
                  Names(found, QStringLiteral("tCtrlComboBox stands")),
              gap < 10)
        << "gap " << gap << "\n"
        << qPrintable(FindingLines(found));
  }
}

// ---- row-align ----

// The home screen's lesson tree in its style sheet: a module and its lessons. Every lesson's text
// must start where the others' do, the selected one's too.
TEST(ScreenCheckRealFaults, RowAlignFindsTheSelectedLessonOfTheTreeStartingAside)
{
  tFaultWindow w(QSize(520, 300));
  auto* tree = new QTreeWidget(w.Window.get());
  tree->setGeometry(20, 20, 482, 260);
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  tree->setUniformRowHeights(true);
  tree->setFrameShape(QFrame::NoFrame);
  tree->setIndentation(18);
  tree->setItemDelegate(new QStyledItemDelegate(tree));
  QFont font = tree->font();
  font.setPixelSize(14);
  tree->setFont(font);
  tree->setStyleSheet(QStringLiteral(
      "QTreeWidget { background-color: rgba(0, 0, 0, 96); color: #FFFFFF; border: 1px solid rgba(255, 255, 255, 30);"
      " border-radius: 4px; outline: none; }"
      "QTreeWidget::item { height: 21px; padding-left: 2px; }"
      "QTreeWidget::item:hover { background-color: rgba(255, 255, 255, 24); }"
      "QTreeWidget::item:selected { background-color: rgba(240, 138, 36, 110); color: #FFFFFF; }"));
  auto* module = new QTreeWidgetItem(tree, QStringList{QStringLiteral("1: Major and minor triads")});
  for (const char* lesson : {"1.1 How chord identification works", "1.2 Major or minor", "1.3 Adding the diminished triad",
                             "1.4 Adding the augmented triad"})
    new QTreeWidgetItem(module, QStringList{QString::fromLatin1(lesson)});
  new QTreeWidgetItem(tree, QStringList{QStringLiteral("2: Suspended chords")});
  tree->expandAll();
  w.Show();
  // Nothing selected, the lessons agree.
  EXPECT_TRUE(kvScreenCheckTest::FindingsOfRule(QStringLiteral("row-align")).empty());
  tree->setCurrentItem(module->child(0));
  QCoreApplication::processEvents();
  const auto found = kvScreenCheckTest::FindingsOfRule(QStringLiteral("row-align"));
  EXPECT_TRUE(Names(found, QStringLiteral("a row of QTreeWidget starts its text"))) << qPrintable(FindingLines(found));
}

// An exercise option whose drop-down took a line of its own, under the option's text: the value
// it shows stands alone at the line's right end, far from the text above it ("Off" under
// "Continuous questions"). A drop-down beside its text is judged as a row.
TEST(ScreenCheckRealFaults, RowAlignFindsAValueAloneOnTheLineUnderItsOption)
{
  for (const bool ownLine : {true, false}) {
    tFaultWindow w(QSize(380, 140));
    auto* row = new QWidget(w.Window.get());
    row->setGeometry(5, 20, 352, 80);
    Label(row, QStringLiteral("Continuous questions"), QRect(15, 0, 200, 30));
    auto* combo = new tCtrlComboBox(row);
    combo->AddItem(QStringLiteral("Off"), 0);
    combo->AddItem(QStringLiteral("After a right answer"), 1);
    combo->SelectItemByID(0);
    if (ownLine)
      combo->setGeometry(5, 30 + (30 - combo->height()) / 2, 342, combo->height());
    else
      combo->setGeometry(352 - 130 - 5, (30 - combo->height()) / 2, 130, combo->height());
    w.Show();
    const auto found = kvScreenCheckTest::FindingsOfRule(QStringLiteral("row-align"));
    EXPECT_EQ(Names(found, QStringLiteral("\"Continuous questions\" stands over tCtrlComboBox \"Off\"")), ownLine)
        << "own line: " << ownLine << "\n"
        << qPrintable(FindingLines(found));
  }
}

// A course's description pops up over the lesson list, a panel a shade darker than the page it
// lies on and without a border: where it ends cannot be seen. With a border that stands out, it
// can.
TEST(ScreenCheckRealFaults, PartContrastFindsAPopupPanelWhoseEdgeDoesNotStandOut)
{
  for (const bool fault : {true, false}) {
    tFaultWindow w(QSize(700, 360));
    Label(w.Window.get(), QStringLiteral("1.1 How chord identification works"), QRect(300, 40, 300, 21));
    auto* popup = new QFrame(w.Window.get());
    popup->setObjectName(QStringLiteral("Rectangle_Description"));
    popup->setGeometry(460, 20, 230, 200);
    popup->setStyleSheet(fault ? QStringLiteral("#Rectangle_Description { background: #0E1727; border: none; }")
                               : QStringLiteral("#Rectangle_Description { background: #0E1727; border: 1px solid #8090B0; }"));
    Label(popup, QStringLiteral("A complete ear-training course."), QRect(14, 14, 200, 40));
    w.Show();
    const auto found = kvScreenCheckTest::FindingsOfRule(QStringLiteral("part-contrast"));
    EXPECT_EQ(Names(found, QStringLiteral("edge of Rectangle_Description (QFrame)")), fault)
        << "fault: " << fault << "\n"
        << qPrintable(FindingLines(found));
  }
}

// The home screen's course description: a callout (a panel with a point on its top edge) a shade
// darker than the page, set apart by a 1-px edge. The edge is what the user sees of where the
// panel ends: an edge at 3.7 : 1 is no fault (the check once weighed it against the fill beside it
// and the page above the point, and reported it), one at 2.8 : 1 is.
TEST(ScreenCheckRealFaults, PartContrastJudgesAPopupsOnePixelEdgeWhereItIsDrawn)
{
  struct tCase
  {
    const char* What;
    QRgb Edge;
    bool Fault;
  };
  const tCase cases[] = {
      {"an edge at 3.7 : 1", 0xFF6B7A90, false},
      {"an edge at 2.8 : 1", 0xFF58667C, true},
  };
  for (const tCase& c : cases) {
    tFaultWindow w(QSize(700, 360));
    Label(w.Window.get(), QStringLiteral("1.1 How chord identification works"), QRect(300, 60, 300, 21));
    auto* popup =
        new tCalloutRectangle(w.Window.get(), QColor::fromRgba(0xFF0E1727), 2, 23, 11, 30, QColor::fromRgba(c.Edge));
    popup->setGeometry(420, 30, 260, 200);
    Label(popup, QStringLiteral("A complete ear-training course."), QRect(14, 25, 220, 40));
    w.Show();
    const auto found = kvScreenCheckTest::FindingsOfRule(QStringLiteral("part-contrast"));
    EXPECT_EQ(Names(found, QStringLiteral("edge of tCalloutRectangle")), c.Fault) << c.What << "\n"
                                                                                  << qPrintable(FindingLines(found));
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << c.What << "\n" << qPrintable(FindingLines(found));
  }
}

// ---- contrast ----

// The exercise's status line after a right answer: bold white words in the interface font on the
// dark bar, with a flat sign the font draws as a hairline, so that it shows grey and "B♭ Minor"
// reads "B Minor". The text as a whole reads; its sign does not, and must be reported. The same
// line without a sign is no fault.
TEST(ScreenCheckRealFaults, ContrastFindsAHairlineSignAmongBoldLetters)
{
  struct tCase
  {
    const char* Text;
    bool Fault;
  };
  const tCase cases[] = {
      {"Correct: B\u266D Minor (1st inversion)", true},
      {"Correct: A Major (2nd inversion)", false},
  };
  for (const tCase& c : cases) {
    tFaultWindow w(QSize(420, 60));
    w.Window->setStyleSheet(QStringLiteral("#FaultWindow { background: #272727; }"));
    QLabel* line = Label(w.Window.get(), QString::fromUtf8(c.Text), QRect(20, 20, 380, 20),
                         QStringLiteral("color: #FFFFFF; background: transparent;"));
    line->setFont(KitFont(14, true, line));
    w.Show();
    const auto found = kvScreenCheckTest::FindingsOfRule(QStringLiteral("contrast"));
    EXPECT_EQ(Names(found, QStringLiteral("\"%1\", its \"\u266D\"").arg(QString::fromUtf8(c.Text))), c.Fault)
        << c.Text << "\n"
        << qPrintable(FindingLines(found));
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << c.Text << "\n" << qPrintable(FindingLines(found));
  }
}

// ---- cut ----

// The course editor's lesson properties: a list of groups, each row (66 px) a name over a summary
// line. In a band too short for two rows the list shows a row and most of the next, whose summary
// ("Number of questions: 10 (+0)") is cut at its foot wherever the list is scrolled. A list two
// rows high shows both whole; a list of four and a half rows cuts its last row as any list that
// scrolls does.
TEST(ScreenCheckRealFaults, CutFindsARowsWordsCutByAListTooShortForTwoRows)
{
  class tGroupRow : public TListBoxItem
  {
  public:
    tGroupRow(QWidget* aOwner, const QString& aDetail) : TListBoxItem(aOwner), fDetail(aDetail) {}
    void Paint(QPainter& aCanvas) override
    {
      const QRectF r = QRectF(rect()).adjusted(15, 4, -6, -6);
      aCanvas.setPen(ToQColor(FontColor()));
      aCanvas.setFont(KitFont(FontSize(), false, aCanvas.device()));
      const QRectF top(r.left(), r.top(), r.width(), r.height() * 0.6);
      aCanvas.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, Text());
      aCanvas.setPen(QColor(0xA0, 0xA8, 0xB8));
      aCanvas.setFont(KitFont(13, false, aCanvas.device()));
      aCanvas.drawText(QRectF(r.left(), top.bottom(), r.width(), r.height() - top.height()),
                       Qt::AlignLeft | Qt::AlignTop, fDetail);
    }

  private:
    QString fDetail;
  };
  struct tCase
  {
    const char* What;
    int Height;
    bool Fault;
  };
  const tCase cases[] = {
      {"a row and most of the next", 115, true},
      {"two rows", 132, false},
      {"four rows and a half", 310, false},
  };
  for (const tCase& c : cases) {
    tFaultWindow w(QSize(440, 340));
    auto* list = new TListBox(w.Window.get());
    list->setObjectName(QStringLiteral("ListBox_MasterList"));
    list->setGeometry(15, 15, 409, c.Height);
    list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"));
    list->BeginUpdate();
    const std::pair<const char*, const char*> groups[] = {{"Description", ""},
                                                          {"Questions and settings", "Number of questions: 10 (+0)"},
                                                          {"Lesson unlocks", "After the previous lesson"},
                                                          {"Exercise", "Interval Identification"},
                                                          {"Material", "3 intervals"}};
    for (const auto& [name, detail] : groups) {
      auto* row = new tGroupRow(list, QString::fromUtf8(detail));
      row->SetHeight(66);
      row->SetFontSize(20);
      row->SetFontColor(0xFFFFFFFF);
      row->SetText(QString::fromUtf8(name));
    }
    list->EndUpdate();
    w.Show();
    const auto found = kvScreenCheckTest::FindingsOfRule(QStringLiteral("cut"));
    EXPECT_EQ(Names(found, QStringLiteral("\"Number of questions: 10 (+0)\"")), c.Fault)
        << c.What << "\n"
        << qPrintable(FindingLines(found));
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << c.What << "\n" << qPrintable(FindingLines(found));
  }
}

// ---- overlap: a first-use hint's words over the page's marks ----

namespace {

// A staff as the exercise screen shows it before the first question: five lines across, a clef,
// a note and a double bar, drawn as the staff draws them (the symbols as text in a music font).
class tHintedStaff : public QWidget
{
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF3, 0xF0, 0xE8));
    painter.setPen(QPen(Qt::black, 1));
    for (int line = 0; line < 5; ++line)
      painter.drawLine(QPointF(10, 40.5 + 10 * line), QPointF(width() - 10, 40.5 + 10 * line));
    QFont font = painter.font();
    font.setPixelSize(24);
    painter.setFont(font);
    painter.drawText(QPointF(300, 68), QStringLiteral("o"));
    painter.fillRect(QRectF(420, 40, 2, 41), Qt::black);
    painter.fillRect(QRectF(426, 40, 4, 41), Qt::black);
  }
};

}  // namespace

// The options hint stood on the staff's first row, and its text, on a backdrop of its own, hid a
// melody's notes and a rhythm's double bar. Laid over a note or a bar line it must be reported,
// named by its hint; over the stave's lines alone (or under the staff's last row) it is no fault.
TEST(ScreenCheckRealFaults, OverlapFindsAHintsTextHidingTheStaffsMarks)
{
  struct tCase
  {
    const char* What;
    QRect Text;
    bool Fault;
  };
  const tCase cases[] = {
      {"over the note", QRect(260, 46, 200, 26), true},
      {"over the double bar", QRect(400, 50, 200, 26), true},
      {"over the stave's lines alone", QRect(460, 46, 200, 26), false},
      {"under the staff's last row", QRect(260, 100, 200, 26), false},
  };
  for (const tCase& c : cases) {
    tFaultWindow w(QSize(700, 200));
    auto* staff = new tHintedStaff(w.Window.get());
    staff->setObjectName(QStringLiteral("Staff"));
    staff->setGeometry(0, 20, 700, 160);
    auto* hint = new QWidget(w.Window.get());
    hint->setObjectName(QStringLiteral("Layout_ExOptionsHere"));
    hint->setGeometry(0, 20, 700, 160);
    Label(hint, QStringLiteral("Change the exercise options here"), c.Text,
          QStringLiteral("color: #F58934; background-color: #222222; border-radius: 8px; padding: 2px 10px;"));
    w.Show();
    const auto found = kvScreenCheckTest::FindingsOfRule(QStringLiteral("overlap"));
    const bool named = std::any_of(found.begin(), found.end(), [](const tScreenFinding& aFinding) {
      return aFinding.Element.startsWith(QStringLiteral("[FaultWindow] ")) &&
             aFinding.Element.endsWith(QStringLiteral(" under the words of Layout_ExOptionsHere (QWidget)"));
    });
    EXPECT_EQ(named, c.Fault) << c.What << "\n" << qPrintable(FindingLines(found));
  }
}
