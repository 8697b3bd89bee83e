// The home screen's lesson tree: one entry per module of the course's active list that has
// lessons, its lessons below it; each entry with its pass-state symbol and, for the marked lesson
// and its module, the details text.
#include "app/frHomeScreen.h"

#include "app/frHomeScreen_Internal.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uFontNames.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

using namespace kvHomeScreen;

namespace {

// The item widget of a tree entry: the symbol at the left, the details (150 wide) at the right,
// 5 pixels from the edge.
class tTreeMarks : public QWidget
{
public:
  // Both attributes let clicks reach the tree row under the widget and let the row's own painting
  // show through.
  tTreeMarks()
  {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
  }
  QWidget* Symbol = nullptr;
  QWidget* Details = nullptr;

protected:
  // When resized, the symbol takes the left 18 pixels and the details take 150 pixels ending 5
  // from the right. For example, at width 400 the details span x 245 to 395.
  void resizeEvent(QResizeEvent* aEvent) override
  {
    QWidget::resizeEvent(aEvent);
    if (Symbol)
      Symbol->setGeometry(0, 0, 18, height());
    if (Details)
      Details->setGeometry(width() - 5 - 150, 0, 150, height());
  }
};

// The details text in the pass state's colour, painted by itself (the tree's style sheet would
// otherwise decide the colour; a style sheet per row would cost more than the row itself).
class tDetailsLabel : public QLabel
{
public:
  tDetailsLabel(QWidget* aParent, tAlphaColor aColor) : QLabel(aParent), fColor(aColor) {}

protected:
  // Only the text is drawn, with the label's font, alignment and stored colour; QLabel's own
  // painting is not called.
  void paintEvent(QPaintEvent* /*aEvent*/) override
  {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ToQColor(fColor));
    painter.drawText(rect(), int(alignment()), text());
  }

private:
  tAlphaColor fColor;
};

// The font is built once, on the first call, and every details label shares it.
const QFont& DetailsFont()
{
  static const QFont font = [] {
    QFont f{QString::fromLatin1(cFontProportional)};
    f.setPixelSize(12);
    return f;
  }();
  return font;
}

}  // namespace

// aSelectedModule and aSelectedLesson are positions in the active module list; the lesson pointer
// is ignored.
void tHomeScreenFrame::DoUpdateLessonList(tSender /*aSender*/, int aSelectedModule, int aSelectedLesson,
                                          tCourseLesson* /*aLesson*/)
{
  // 1.-2. The course.
  tTrainingModeItem* item = fVMHomeScreen->TrainingMode().SelectedItem();
  if (!item) {
    kvWarnInternal(QStringLiteral("tHomeScreenFrame.DoUpdateLessonList: SelectedItem not assigned"));
    return;
  }
  // Only items whose setup comes from a course get a tree; any other item warns and leaves the
  // tree as it was.
  tCourse* course = item->ExSetupSource() == tExSetupSource::ceCourse ? item->FullCourse() : nullptr;
  if (!course) {
    kvWarnInternal(QStringLiteral("tHomeScreenFrame.DoUpdateLessonList: FullCourse not assigned SelectedItem:") +
                   item->Title());
    return;
  }
  // 3. The entries.
  bool marked = false;
  // Updates stay off during the rebuild and are turned back on after the try block, even when an
  // exception was caught.
  TreeView_Lesson->setUpdatesEnabled(false);
  try {
    TreeView_Lesson->clear();
    // clear() deletes the entries, so the stored pointer is reset before it can dangle.
    fSelectedLessonItem = nullptr;
    const tCourseModuleList* modules = course->GetActiveModuleList();
    // With header option 0 set, module titles get their one-based position in the full list. Empty
    // modules still count, so m = 2 gives "3" followed by the colon text.
    const bool numbered = course->Header().HasOption(0);
    for (int m = 0; modules && m < modules->Count(); ++m) {
      tCourseModule* module = modules->Items(m);
      // A skipped empty module still uses up its index m, so ModuleIndex always matches the active
      // list and not the tree row.
      if (module->Count() == 0)
        continue;
      auto* moduleEntry = new tMyTreeViewItem();
      QString title = tProgStr::EscapeAmp(module->GetTitle());
      if (numbered)
        title = QString::number(m + 1) + gProgStr.GetColon(1) + title;
      moduleEntry->setText(0, title);
      moduleEntry->TagModule = module;
      moduleEntry->ModuleIndex = m;
      moduleEntry->setSizeHint(0, QSize(-1, cTreeItemHeight));
      TreeView_Lesson->addTopLevelItem(moduleEntry);
      // The marks are added after the entry is in the tree, so setItemWidget has an index to
      // attach to. The module's details show whenever its index is the selected module.
      AddPassStateMarks(item, module, m, -1, moduleEntry, aSelectedModule == m);
      for (int l = 0; l < module->Count(); ++l) {
        tCourseLesson* lesson = module->Items(l);
        auto* lessonEntry = new tMyTreeViewItem();
        lessonEntry->setText(0, tProgStr::EscapeAmp(lesson->GetNumberedTitle()));
        lessonEntry->TagModule = module;
        lessonEntry->TagLesson = lesson;
        lessonEntry->ModuleIndex = m;
        lessonEntry->LessonIndex = l;
        lessonEntry->setSizeHint(0, QSize(-1, cTreeItemHeight));
        moduleEntry->addChild(lessonEntry);
        const bool selected = aSelectedModule == m && aSelectedLesson == l;
        AddPassStateMarks(item, module, m, l, lessonEntry, selected);
        if (selected) {
          // This also shows the details of the lesson's module; marked then asks for the scroll
          // below.
          SetSelectedLessonItem(lessonEntry);
          marked = true;
        }
      }
    }
  } catch (const std::exception& e) {
    // After an exception the tree keeps whatever entries were added before it.
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tHomeScreenFrame.DoUpdateLessonList: lSelectedMode:") + item->Title(), e);
  }
  TreeView_Lesson->setUpdatesEnabled(true);
  // 4. The marked lesson is brought into view once the tree has its rows.
  if (marked) {
    // The QPointer lets the delayed call skip its work if the frame has been deleted during the
    // delay of 10.
    QPointer<tHomeScreenFrame> self(this);
    tDelayProcThread::Create(10, [self] {
      if (self)
        HomeGuarded("tHomeScreenFrame.DoUpdateLessonList: Delayed selection failed",
                    [&] { self->DelayedTreeSelection(); });
    });
  }
}

void tHomeScreenFrame::DelayedTreeSelection()
{
  // Nothing happens when no lesson was marked, or when the entry was cleared by a rebuild before
  // the delay ended.
  tMyTreeViewItem* entry = fSelectedLessonItem;
  if (!entry)
    return;
  // A lesson of a collapsed module has no row: its module opens.
  auto* moduleEntry = dynamic_cast<tMyTreeViewItem*>(entry->parent());
  if (moduleEntry)
    moduleEntry->setExpanded(true);
  TreeView_Lesson->setCurrentItem(entry);
  entry->setSelected(true);
  // The layout is forced so that visualItemRect already covers the rows of the module just
  // expanded.
  TreeView_Lesson->doItemsLayout();
  // Scrolling content down by 2000 lowers the bar's value toward its start; the relative scrolls
  // below count from there.
  ScrollTreeBy(0, 2000);
  // An entry without a module parent is only selected and not scrolled further.
  if (!moduleEntry)
    return;
  const int entryY = TreeItemY(entry);
  const int moduleY = TreeItemY(moduleEntry);
  const int entryHeight = TreeView_Lesson->visualItemRect(entry).height();
  // The positions are content coordinates. If the module row through the lesson row fits, the
  // module goes to the top; otherwise the lesson does. Example, starting from value 0: module 300,
  // lesson 420, height 24, span 144. A viewport of 200 moves the bar to 300.
  if (TreeView_Lesson->viewport()->height() > entryY + entryHeight - moduleY)
    ScrollTreeBy(0, -moduleY);
  else
    ScrollTreeBy(0, -entryY);
}

void tHomeScreenFrame::ScrollTreeBy(int /*aDX*/, int aDY)
{
  QScrollBar* bar = TreeView_Lesson->verticalScrollBar();
  // A positive aDY moves the content down, so it is subtracted from the bar's value; aDX is
  // ignored.
  bar->setValue(bar->value() - aDY);
}

int tHomeScreenFrame::TreeItemY(QTreeWidgetItem* aItem) const
{
  // Adding the scroll value gives the row's y in the whole content, which stays the same however
  // the tree is scrolled.
  return TreeView_Lesson->visualItemRect(aItem).y() + TreeView_Lesson->verticalScrollBar()->value();
}

void tHomeScreenFrame::AddPassStateMarks(tTrainingModeItem* aItem, const tCourseModule* aModule, int aModuleIndex,
                                         int aLessonIndex, tMyTreeViewItem* aTreeItem, bool aSelected)
{
  tCourse* course = aItem->FullCourse();
  if (!course)
    return;
  // 1.-2. The state.
  const uint64_t id = course->Header().GetUniqueCourseID();
  // GetPassState fills score and completed; -1 is what they hold if it does not set them.
  int score = -1;
  int completed = -1;
  const tPassState state = fVMHomeScreen->GetPassState(id, aModule, aModuleIndex, aLessonIndex, score, completed);
  // Module entries pass -1 as the lesson index, so the first argument tells lesson details from
  // module details.
  const QString text = tVMHomeScreen::GetPassStateDetails(aLessonIndex >= 0, state, score, completed);
  const uint32_t color = tVMHomeScreen::GetPassStateDetailsColor(state);
  const tVectorSymbolID symbol = tVMHomeScreen::GetPassStateSymbol(state);
  // 3. The symbol at the left, in the state's colour.
  auto* marks = new tTreeMarks();
  auto* symbolControl = new tCtrlVectorSymbol(marks);
  symbolControl->setAttribute(Qt::WA_TransparentForMouseEvents);
  symbolControl->SetVectorSymbolID(symbol);
  symbolControl->SetVectorSymbolOffsetX(0);
  symbolControl->SetVectorSymbolOffsetY(5);
  symbolControl->SetVectorSymbolScale(1.0);
  // A colour of 0 means no state colour, and fixed fallback colours are used: one for the symbol
  // and another for the details.
  symbolControl->SetVectorSymbolColor(color != 0 ? color : 0xFFFFFFFF);
  symbolControl->setGeometry(0, 0, 18, cTreeItemHeight);
  // 4. Room for the symbol.
  aTreeItem->setText(0, QStringLiteral("    ") + aTreeItem->text(0));
  // 5. The details at the right.
  auto* details = new tDetailsLabel(marks, color != 0 ? color : 0xFFC0C0C0);
  details->setAttribute(Qt::WA_TransparentForMouseEvents);
  details->setFont(DetailsFont());
  details->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  details->setText(text);
  marks->Symbol = symbolControl;
  marks->Details = details;
  // The tree owns the marks widget from here on; the entry keeps only raw pointers to it and its
  // children.
  TreeView_Lesson->setItemWidget(aTreeItem, 0, marks);
  aTreeItem->Marks = marks;
  aTreeItem->Symbol = symbolControl;
  aTreeItem->fPassStateDetails = details;
  // 6. Shown for the marked entries only.
  ShowPassStateDetails(aTreeItem, aSelected, false);
}

// With aWithParent, the module entry's details follow the lesson's. A null entry, or one without
// details, changes nothing.
void tHomeScreenFrame::ShowPassStateDetails(tMyTreeViewItem* aTreeItem, bool aShow, bool aWithParent)
{
  if (!aTreeItem || !aTreeItem->fPassStateDetails)
    return;
  aTreeItem->fPassStateDetails->setVisible(aShow);
  if (aWithParent) {
    auto* parent = dynamic_cast<tMyTreeViewItem*>(aTreeItem->parent());
    if (parent && parent->fPassStateDetails)
      parent->fPassStateDetails->setVisible(aShow);
  }
}

void tHomeScreenFrame::SetSelectedLessonItem(tMyTreeViewItem* aTreeItem)
{
  // Choosing the same entry again does nothing, so its details do not flicker off and on.
  if (aTreeItem == fSelectedLessonItem)
    return;
  // The old entry and its module are hidden before the new ones are shown. When both lessons share
  // a module, the module's details end up visible.
  ShowPassStateDetails(fSelectedLessonItem, false, true);
  fSelectedLessonItem = aTreeItem;
  ShowPassStateDetails(fSelectedLessonItem, true, true);
}

void tHomeScreenFrame::TreeView_LessonItemClick(QTreeWidgetItem* aSender)
{
  // Only lesson entries are accepted; a module entry, which has no lesson, gives a warning.
  auto* entry = dynamic_cast<tMyTreeViewItem*>(aSender);
  if (!entry) {
    kvWarnInternal(QStringLiteral("tHomeScreenFrame.TreeView_LessonItemClick: aSender not tMyTreeViewItem"));
    return;
  }
  if (!entry->TagLesson) {
    kvWarnInternal(QStringLiteral("tHomeScreenFrame.TreeView_LessonItemClick: TagObject not tCourseLesson"));
    return;
  }
  SetSelectedLessonItem(entry);
  // The indices come from the lesson object, not from the tree entry, and the module index is
  // narrowed to int16_t.
  fVMHomeScreen->SetLessonClicked(int16_t(entry->TagLesson->ModuleIndex()), entry->TagLesson->LessonIndex(), true);
}

void tHomeScreenFrame::TreeView_LessonItemDblClick(QTreeWidgetItem* aSender)
{
  // A double-click selects the lesson first, then starts it only if the Begin button is enabled.
  TreeView_LessonItemClick(aSender);
  if (Button_Begin->isEnabled())
    Button_BeginClick();
}

void tHomeScreenFrame::TreeView_ModuleItemDblClick(QTreeWidgetItem* aSender)
{
  if (!aSender)
    return;
  // Collapsing a module selects the marked lesson again; expanding one selects its first lesson as
  // if it had been clicked.
  if (aSender->isExpanded()) {
    aSender->setExpanded(false);
    if (fSelectedLessonItem) {
      TreeView_Lesson->setCurrentItem(fSelectedLessonItem);
      fSelectedLessonItem->setSelected(true);
    }
    return;
  }
  aSender->setExpanded(true);
  if (aSender->childCount() > 0) {
    QTreeWidgetItem* first = aSender->child(0);
    TreeView_Lesson->setCurrentItem(first);
    first->setSelected(true);
    TreeView_LessonItemClick(first);
  }
}
