// Rows that are no widgets: the list hands the pointer to the row under it in row coordinates (a
// pressed row keeps it until the release, as a widget would), repaints a row's cell when the row
// asks, and shows a row's widget (the one holding its live controls) only while the row is in view.
#include "controls/uCustomListBoxItems.h"

#include "kvControlsTest.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

// A row that notes what the pointer did to it, in its own coordinates; it takes presses when told.
// Its press handler ends with OnPress (which may free the row), and a row given a ledger notes
// there, by its tag, each time it is freed.
class tRecordingRow : public TListBoxItem
{
public:
  using TListBoxItem::TListBoxItem;
  ~tRecordingRow() override
  {
    if (Frees != nullptr)
      ++(*Frees)[Tag()];
  }
  struct tCall
  {
    QEvent::Type Type;
    QPoint Pos;
    bool operator==(const tCall&) const = default;
  };
  std::vector<tCall> Calls;
  bool TakePresses = false;
  std::function<void()> OnPress;
  std::map<int, int>* Frees = nullptr;

protected:
  void mousePressEvent(QMouseEvent* aEvent) override
  {
    Calls.push_back({aEvent->type(), aEvent->position().toPoint()});
    aEvent->setAccepted(TakePresses);
    if (OnPress) {
      const std::function<void()> press = OnPress;  // the row may go with its handler
      press();
    }
  }
  void mouseReleaseEvent(QMouseEvent* aEvent) override
  {
    Calls.push_back({aEvent->type(), aEvent->position().toPoint()});
    aEvent->ignore();
  }
  void mouseMoveEvent(QMouseEvent* aEvent) override
  {
    Calls.push_back({aEvent->type(), aEvent->position().toPoint()});
    aEvent->ignore();
  }
  void enterEvent(QEnterEvent*) override { Calls.push_back({QEvent::Enter, {}}); }
  void leaveEvent(QEvent*) override { Calls.push_back({QEvent::Leave, {}}); }
};

using tCall = tRecordingRow::tCall;

// A shown list of aCount recording rows 20 high, tagged from 0. Frees counts the rows freed, by
// tag (it outlives the list).
struct tPointerList
{
  std::map<int, int> Frees;
  TListBox Box;
  std::vector<tRecordingRow*> Rows;

  explicit tPointerList(int aCount = 40)
  {
    Box.resize(300, 200);
    Fill(aCount, 0);
    Box.show();
    QCoreApplication::processEvents();
  }
  void Fill(int aCount, int aFirstTag)
  {
    Box.BeginUpdate();
    for (int i = 0; i < aCount; ++i) {
      Rows.push_back(new tRecordingRow(&Box));
      Rows.back()->SetHeight(20);
      Rows.back()->SetTag(aFirstTag + i);
      Rows.back()->Frees = &Frees;
    }
    Box.EndUpdate();
  }
  // What a screen does when it rebuilds its list: clears it and fills it anew (tags from 100).
  void Rebuild()
  {
    Box.Clear();
    Rows.clear();
    Fill(40, 100);
  }
  QWidget* Port() { return Box.viewport(); }
  // A point of row aIndex, given in the row's coordinates, in the viewport's.
  QPointF At(int aIndex, QPointF aInRow) { return QPointF(Rows[size_t(aIndex)]->geometry().topLeft()) + aInRow; }
  void ClearCalls()
  {
    for (tRecordingRow* row : Rows)
      row->Calls.clear();
  }
};

}  // namespace

// A press reaches the row under it in the row's coordinates (also with the list scrolled by part of
// a row); moves and the release follow the pressed row wherever the pointer goes; the list selects
// the row when the row lets the press go, and leaves the selection when the row takes it. Moves
// without a button enter and leave the rows under the pointer.
TEST(tListBoxPointerTest, PressesMovesAndReleasesReachTheRowInRowCoordinates)
{
  tPointerList list;
  list.Box.verticalScrollBar()->setValue(47);
  QCoreApplication::processEvents();
  ASSERT_EQ(list.Box.ItemByPoint(QPointF(5, 0)), list.Rows[2]);
  std::vector<QPointF> reported;
  list.Box.OnMouseMove = [&](tSender, Qt::KeyboardModifiers, double aX, double aY) { reported.emplace_back(aX, aY); };

  MouseDown(list.Port(), list.At(5, {12, 4}));
  EXPECT_EQ(list.Box.ItemIndex(), 5);
  MouseMove(list.Port(), list.At(7, {30, 9}), Qt::LeftButton);
  MouseUp(list.Port(), list.At(7, {30, 9}));
  EXPECT_EQ(list.Rows[5]->Calls, (std::vector<tCall>{{QEvent::MouseButtonPress, {12, 4}},
                                                     {QEvent::MouseMove, {30, 49}},
                                                     {QEvent::MouseButtonRelease, {30, 49}}}));
  EXPECT_TRUE(list.Rows[7]->Calls.empty()) << "the pressed row keeps the pointer";
  EXPECT_EQ(reported, (std::vector<QPointF>{list.At(7, {30, 9})})) << "moves over rows are the list's too";

  list.ClearCalls();
  list.Rows[6]->TakePresses = true;
  const int selected = list.Box.ItemIndex();
  MouseDown(list.Port(), list.At(6, {3, 3}));
  MouseUp(list.Port(), list.At(6, {3, 3}));
  EXPECT_EQ(list.Rows[6]->Calls.size(), 2u);
  EXPECT_EQ(list.Box.ItemIndex(), selected) << "a press the row takes does not select it";

  // A disabled row hears nothing and the list goes on with the press.
  list.ClearCalls();
  list.Rows[8]->setEnabled(false);
  MouseDown(list.Port(), list.At(8, {3, 3}));
  MouseUp(list.Port(), list.At(8, {3, 3}));
  EXPECT_TRUE(list.Rows[8]->Calls.empty());
  EXPECT_EQ(list.Box.ItemIndex(), 8);

  list.ClearCalls();
  MouseMove(list.Port(), list.At(3, {1, 1}));
  MouseMove(list.Port(), list.At(3, {2, 2}));
  MouseMove(list.Port(), list.At(4, {1, 1}));
  MouseLeave(list.Port());
  EXPECT_EQ(list.Rows[3]->Calls,
            (std::vector<tCall>{
                {QEvent::Enter, {}}, {QEvent::MouseMove, {1, 1}}, {QEvent::MouseMove, {2, 2}}, {QEvent::Leave, {}}}));
  EXPECT_EQ(list.Rows[4]->Calls,
            (std::vector<tCall>{{QEvent::Enter, {}}, {QEvent::MouseMove, {1, 1}}, {QEvent::Leave, {}}}));
}

// A row freed by the list's move handler, or by its own press handler's consequences, is freed
// once and not touched again (the address sanitizer fails the test on a freed row touched).
// The handler rebuilds the list and then looks up and changes the row under the pointer, as a
// screen's handler does. The pointer events that follow belonged to the freed row: no new row
// hears a press or a release of them.
TEST(tListBoxPointerTest, ClearingTheListFromAPointerHandlerIsSafe)
{
  enum class tRebuiltBy : uint8_t { ListMove, RowPress, RowWidgetPress, ListMoveOverRowWidget };
  struct tCase
  {
    const char* What;
    tRebuiltBy By;
    bool RowTakesPress;
  };
  const tCase cases[] = {
      {"the list's move handler during a drag", tRebuiltBy::ListMove, false},
      {"the pressed row's press handler, taking the press", tRebuiltBy::RowPress, true},
      {"the pressed row's press handler, letting the press go", tRebuiltBy::RowPress, false},
      {"the press handler of a row with a widget, taking the press", tRebuiltBy::RowWidgetPress, true},
      {"the list's move handler over a row's widget", tRebuiltBy::ListMoveOverRowWidget, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    tPointerList list;
    const int oldCount = int(list.Rows.size());
    const QPointF over2 = list.At(2, {5, 5});
    const QPointF over3 = list.At(3, {5, 5});
    int rebuilds = 0;
    TListBoxItem* found = nullptr;
    const auto rebuild = [&](QPointF aAt) {
      ++rebuilds;
      list.Rebuild();
      found = list.Box.ItemByPoint(aAt);
      if (found != nullptr)
        found->SetText(QStringLiteral("under the pointer"));
    };
    tRecordingRow* pressed = list.Rows[2];
    pressed->TakePresses = c.RowTakesPress;
    QWidget* rowWidget = nullptr;
    if (c.By == tRebuiltBy::RowWidgetPress || c.By == tRebuiltBy::ListMoveOverRowWidget) {
      rowWidget = (c.By == tRebuiltBy::RowWidgetPress ? pressed : list.Rows[3])->EnsureWidget();
      QCoreApplication::processEvents();
      ASSERT_TRUE(rowWidget->isVisible());
    }

    switch (c.By) {
      case tRebuiltBy::ListMove:
        MouseDown(list.Port(), over2);
        list.Box.OnMouseMove = [&](tSender, Qt::KeyboardModifiers, double aX, double aY) {
          if (rebuilds == 0)
            rebuild({aX, aY});
        };
        MouseMove(list.Port(), over3, Qt::LeftButton);
        break;
      case tRebuiltBy::RowPress:
        pressed->OnPress = [&] { rebuild(over2); };
        MouseDown(list.Port(), over2);
        MouseMove(list.Port(), over3, Qt::LeftButton);
        break;
      case tRebuiltBy::RowWidgetPress:
        pressed->OnPress = [&] { rebuild(over2); };
        MouseDown(rowWidget, {5, 5});
        MouseMove(list.Port(), over3, Qt::LeftButton);
        break;
      case tRebuiltBy::ListMoveOverRowWidget:
        MouseDown(list.Port(), over2);
        list.Box.OnMouseMove = [&](tSender, Qt::KeyboardModifiers, double aX, double aY) {
          if (rebuilds == 0)
            rebuild({aX, aY});
        };
        MouseMove(rowWidget, {5, 5}, Qt::LeftButton);
        break;
    }
    MouseUp(list.Port(), over3);

    ASSERT_EQ(rebuilds, 1);
    for (int tag = 0; tag < oldCount; ++tag)
      EXPECT_EQ(list.Frees[tag], 1) << "row " << tag;
    ASSERT_EQ(list.Box.Count(), 40);
    for (const tRecordingRow* row : list.Rows) {
      EXPECT_EQ(list.Frees[row->Tag()], 0) << "row " << row->Tag();
      for (const tCall& call : row->Calls)
        EXPECT_TRUE(call.Type != QEvent::MouseButtonPress && call.Type != QEvent::MouseButtonRelease)
            << "row " << row->Tag() << " heard the freed row's button";
    }
    // The handler found the new row under the pointer.
    ASSERT_NE(found, nullptr);
    EXPECT_GE(found->Tag(), 100);
    EXPECT_EQ(found->Text(), QStringLiteral("under the pointer"));
  }
}

// A row's update repaints its own cell and nothing else; rows out of view ask for no paint.
TEST(tListBoxPointerTest, ARowsUpdateRepaintsItsCell)
{
  tPointerList list;
  struct tPaints : QObject
  {
    QRegion Painted;
    bool eventFilter(QObject*, QEvent* aEvent) override
    {
      if (aEvent->type() == QEvent::Paint)
        Painted += static_cast<QPaintEvent*>(aEvent)->region();
      return false;
    }
  } paints;
  list.Port()->installEventFilter(&paints);
  QCoreApplication::processEvents();
  paints.Painted = QRegion();
  list.Rows[3]->SetText(QStringLiteral("changed"));
  list.Rows[30]->SetText(QStringLiteral("out of view"));
  QCoreApplication::processEvents();
  EXPECT_EQ(paints.Painted, QRegion(list.Rows[3]->geometry()));
  // And what it paints lands in that cell.
  list.Rows[3]->SetFontColor(0xFF000000);
  const QImage image = list.Port()->grab().toImage();
  const QRect cell = list.Rows[3]->geometry();
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < 100; ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        ++inked;
        EXPECT_TRUE(cell.contains(x, y)) << x << "," << y;
      }
  EXPECT_GT(inked, 0);
}

// A row with a live control gets a widget over its cell, shown only while the row is in view; the
// control lives in it; a press on the widget reaches the row in row coordinates and, let go, selects
// the row. Plain rows make no widget.
TEST(tListBoxPointerTest, ARowsWidgetIsShownOnlyInView)
{
  tPointerList list;
  QCheckBox* box = new QCheckBox(list.Rows[20]->EnsureWidget());
  QWidget* widget = list.Rows[20]->Widget();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(box->parentWidget(), widget);
  EXPECT_EQ(widget->parentWidget(), list.Port());
  EXPECT_EQ(list.Box.itemWidget(list.Rows[20]->Item()), widget);
  EXPECT_EQ(TListBoxItem::RowOfWidget(widget), list.Rows[20]);
  EXPECT_EQ(list.Rows[19]->Widget(), nullptr);
  EXPECT_TRUE(widget->isHidden()) << "row 20 is out of view";
  EXPECT_EQ(widget->size(), list.Rows[20]->size());

  list.Box.scrollToItem(list.Rows[20]->Item(), QAbstractItemView::PositionAtCenter);
  QCoreApplication::processEvents();
  EXPECT_FALSE(widget->isHidden());
  EXPECT_EQ(widget->geometry(), list.Rows[20]->geometry());
  MouseDown(widget, {7, 6});
  MouseUp(widget, {7, 6});
  EXPECT_EQ(list.Rows[20]->Calls,
            (std::vector<tCall>{{QEvent::MouseButtonPress, {7, 6}}, {QEvent::MouseButtonRelease, {7, 6}}}));
  EXPECT_EQ(list.Box.ItemIndex(), 20);

  list.Box.scrollToTop();
  QCoreApplication::processEvents();
  EXPECT_TRUE(widget->isHidden());
  EXPECT_FALSE(list.Rows[20]->IsInView());
  int widgets = 0;
  for (QObject* child : list.Port()->children())
    widgets += child->isWidgetType() ? 1 : 0;
  EXPECT_EQ(widgets, 1) << "only the row with the control has a widget";

  // Made while the list is not shown yet, a widget out of view stays hidden when the list shows.
  TListBox later;
  later.resize(300, 200);
  std::vector<TListBoxItem*> rows;
  for (int i = 0; i < 30; ++i) {
    rows.push_back(new TListBoxItem(&later));
    rows.back()->SetHeight(20);
    rows.back()->EnsureWidget();
  }
  later.show();
  QCoreApplication::processEvents();
  for (TListBoxItem* row : rows) {
    EXPECT_EQ(row->Widget()->isVisible(), row->IsInView()) << row->Index();
    if (row->IsInView())
      EXPECT_EQ(row->Widget()->geometry(), row->geometry()) << row->Index();
  }
  EXPECT_FALSE(rows.back()->IsInView());

  // A row made in no list (a header put in later) opens no window of its own; inserted at the
  // top, its widget comes into view over its cell.
  auto* loose = new TListBoxItem();
  loose->SetHeight(20);
  QWidget* looseWidget = loose->EnsureWidget();
  EXPECT_FALSE(looseWidget->isVisible());
  later.InsertItem(0, loose);
  QCoreApplication::processEvents();
  EXPECT_EQ(looseWidget->parentWidget(), later.viewport());
  EXPECT_TRUE(looseWidget->isVisible());
  EXPECT_EQ(looseWidget->geometry(), loose->geometry());
}
