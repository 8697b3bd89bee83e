// The home screen's lesson tree: one entry per module of the course's active list that has
// lessons, its lessons below it; each entry with its pass-state symbol and, for the marked lesson
// and its module, the details text.
#include "screens/home/frHomeScreen.h"

#include "screens/home/frHomeScreen_Internal.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uFontNames.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>

using namespace kvHomeScreen;

namespace {

// Paints an entry's marks over its row: the symbol at the left of the entry's cell, the details
// (150 wide, 5 pixels from the right edge) when shown. One delegate for every row: rows cost what
// a plain tree's rows cost.
class tTreeMarksDelegate : public QStyledItemDelegate
{
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Draws the row normally first, then lays the marks over it. A row that never went through
  // AddPassStateMarks has no mrSymbol value, so it gets only the plain painting.
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override
  {
    QStyledItemDelegate::paint(aPainter, aOption, aIndex);
    const QVariant symbol = aIndex.data(tMyTreeViewItem::mrSymbol);
    if (!symbol.isValid())
      return;
    const QRect cell = aOption.rect;
    aPainter->save();
    aPainter->setRenderHint(QPainter::Antialiasing);
    // The symbol is anchored 9 pixels in from the cell's left edge and 5 below its vertical
    // centre, at scale 1.0. For example, a cell with top 100 and height 30 gives y 120. The colour
    // is the ARGB value stored with the entry.
    tVectorSymbols::DrawColor(*aPainter, cell.left() + 9.0, cell.top() + cell.height() / 2.0 + 5, 1.0,
                              tVectorSymbolID(symbol.toInt()), aIndex.data(tMyTreeViewItem::mrSymbolColor).toUInt());
    if (aIndex.data(tMyTreeViewItem::mrDetailsShown).toBool()) {
      aPainter->setFont(DetailsFont());
      aPainter->setPen(ToQColor(aIndex.data(tMyTreeViewItem::mrDetailsColor).toUInt()));
      // The details box is 150 wide, and its right edge sits 5 pixels inside the cell. For
      // example, with cell.right() 399 the box starts at 399+1-5-150 = 245 and covers 245..394,
      // leaving 395..399 free.
      aPainter->drawText(QRect(cell.right() + 1 - 5 - 150, cell.top(), 150, cell.height()),
                         int(Qt::AlignRight | Qt::AlignVCenter), aIndex.data(tMyTreeViewItem::mrDetails).toString());
    }
    // Restoring undoes the font, pen and antialiasing set above, so the next row's painting starts
    // from the painter as it was handed in.
    aPainter->restore();
  }

  static const QFont& DetailsFont();
};

// Built once, on the first call, as a function-local static, and shared by every paint after that.
const QFont& tTreeMarksDelegate::DetailsFont()
{
  static const QFont font = [] {
    QFont f{QString::fromLatin1(cFontProportional)};
    f.setPixelSize(12);
    return f;
  }();
  return font;
}

}  // namespace

// The tree becomes the delegate's parent, so Qt deletes the delegate with the tree. Without this
// delegate, the symbols and details stored by AddPassStateMarks are never drawn.
void tHomeScreenFrame::InstallTreeMarksDelegate()
{
  TreeView_Lesson->setItemDelegate(new tTreeMarksDelegate(TreeView_Lesson));
}

// Rebuilds the whole tree from the selected training-mode entry's course. aSelectedModule and
// aSelectedLesson are indexes into the course's active module list, and the matching entries get
// their details shown.
void tHomeScreenFrame::DoUpdateLessonList(tSender /*aSender*/, int aSelectedModule, int aSelectedLesson,
                                          tCourseLesson* /*aLesson*/)
{
  // 1.-2. The course.
  tTrainingModeItem* item = fVMHomeScreen->TrainingMode().SelectedItem();
  if (!item) {
    kvWarnInternal(QStringLiteral("tHomeScreenFrame.DoUpdateLessonList: SelectedItem not assigned"));
    return;
  }
  // Only a course entry is asked for its full course, because FullCourse raises for the customised
  // entry.
  tCourse* course = item->ExSetupSource() == tExSetupSource::ceCourse ? item->FullCourse() : nullptr;
  if (!course) {
    kvWarnInternal(QStringLiteral("tHomeScreenFrame.DoUpdateLessonList: FullCourse not assigned SelectedItem:") +
                   item->Title());
    return;
  }
  // 3. The entries.
  bool marked = false;
  // Painting is held off while entries are added one by one. It is switched back on after the try
  // block, so it returns even when the rebuild fails partway.
  TreeView_Lesson->setUpdatesEnabled(false);
  try {
    TreeView_Lesson->clear();
    // clear() deletes the old entries, so the pointer is dropped here. Otherwise
    // SetSelectedLessonItem would later compare against, and write to, a deleted entry.
    fSelectedLessonItem = nullptr;
    const tCourseModuleList* modules = course->GetActiveModuleList();
    // When the header's option 0 is set, module titles get a 1-based number and a colon. For
    // example, m = 2 gives "3" + colon + title.
    const bool numbered = course->Header().HasOption(0);
    for (int m = 0; modules && m < modules->Count(); ++m) {
      tCourseModule* module = modules->Items(m);
      // An empty module gets no entry, but m still advances. ModuleIndex and the shown number
      // therefore keep the list's position: with an empty module 0, the first entry is numbered
      // "2".
      if (module->Count() == 0)
        continue;
      auto* moduleEntry = new tMyTreeViewItem();
      QString title = tProgStr::EscapeAmp(AccidentalSignsForDisplay(module->GetTitle()));
      if (numbered)
        title = QString::number(m + 1) + gProgStr.GetColon(1) + title;
      moduleEntry->setText(0, title);
      moduleEntry->TagModule = module;
      moduleEntry->ModuleIndex = m;
      moduleEntry->setSizeHint(0, QSize(-1, cTreeItemHeight));
      TreeView_Lesson->addTopLevelItem(moduleEntry);
      // Module marks use lesson index -1. The module's details are shown when it is the selected
      // module.
      AddPassStateMarks(item, module, m, -1, moduleEntry, aSelectedModule == m);
      for (int l = 0; l < module->Count(); ++l) {
        tCourseLesson* lesson = module->Items(l);
        auto* lessonEntry = new tMyTreeViewItem();
        lessonEntry->setText(0, tProgStr::EscapeAmp(AccidentalSignsForDisplay(lesson->GetNumberedTitle())));
        lessonEntry->TagModule = module;
        lessonEntry->TagLesson = lesson;
        lessonEntry->ModuleIndex = m;
        lessonEntry->LessonIndex = l;
        lessonEntry->setSizeHint(0, QSize(-1, cTreeItemHeight));
        // The lesson is attached before SetSelectedLessonItem runs, because that call reaches the
        // module entry through parent() to show its details as well.
        moduleEntry->addChild(lessonEntry);
        const bool selected = aSelectedModule == m && aSelectedLesson == l;
        AddPassStateMarks(item, module, m, l, lessonEntry, selected);
        if (selected) {
          SetSelectedLessonItem(lessonEntry);
          marked = true;
        }
      }
    }
  } catch (const std::exception& e) {
    // The entries built before the failure stay in the tree, and the failure is reported rather
    // than passed on.
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tHomeScreenFrame.DoUpdateLessonList: lSelectedMode:") + item->Title(), e);
  }
  TreeView_Lesson->setUpdatesEnabled(true);
  // 4. The marked lesson is brought into view once the tree has its rows.
  if (marked) {
    // Selection waits until the tree has laid out its new rows. The QPointer becomes null if the
    // frame is destroyed in the meantime, and then the call is skipped.
    QPointer<tHomeScreenFrame> self(this);
    tDelayProcThread::Create(10, [self] {
      if (self)
        HomeGuarded("tHomeScreenFrame.DoUpdateLessonList: Delayed selection failed",
                    [&] { self->DelayedTreeSelection(); });
    });
  }
}

// Brings the marked lesson into view, preferring to show its module's row above it when both fit.
void tHomeScreenFrame::DelayedTreeSelection()
{
  tMyTreeViewItem* entry = fSelectedLessonItem;
  if (!entry)
    return;
  // A lesson of a collapsed module has no row: its module opens.
  auto* moduleEntry = dynamic_cast<tMyTreeViewItem*>(entry->parent());
  if (moduleEntry)
    moduleEntry->setExpanded(true);
  TreeView_Lesson->setCurrentItem(entry);
  entry->setSelected(true);
  // Forces the layout now, so visualItemRect below returns the rows' actual geometry.
  TreeView_Lesson->doItemsLayout();
  // A large positive amount lowers the scroll value by 2000. QScrollBar clamps that at its
  // minimum, which in practice puts the view at the top before the offsets below are measured.
  ScrollTreeBy(0, 2000);
  if (!moduleEntry)
    return;
  const int entryY = TreeItemY(entry);
  const int moduleY = TreeItemY(moduleEntry);
  const int entryHeight = TreeView_Lesson->visualItemRect(entry).height();
  // If everything from the module row down to the end of the lesson row fits in the viewport, the
  // module row goes to the top; otherwise the lesson row does. For example, viewport 300, moduleY
  // 400, entryY 600, height 30: 300 > 230, so the view scrolls to 400.
  if (TreeView_Lesson->viewport()->height() > entryY + entryHeight - moduleY)
    ScrollTreeBy(0, -moduleY);
  else
    ScrollTreeBy(0, -entryY);
}

// A positive aDY lowers the scroll value, moving the content down. aDX is ignored, and QScrollBar
// clamps the result to its range.
void tHomeScreenFrame::ScrollTreeBy(int /*aDX*/, int aDY)
{
  QScrollBar* bar = TreeView_Lesson->verticalScrollBar();
  bar->setValue(bar->value() - aDY);
}

// Adds the scroll value back to the row's visible y, giving its position within the whole list
// whatever the current scroll.
int tHomeScreenFrame::TreeItemY(QTreeWidgetItem* aItem) const
{
  return TreeView_Lesson->visualItemRect(aItem).y() + TreeView_Lesson->verticalScrollBar()->value();
}

// aLessonIndex -1 marks a module entry. Without a full course, the entry gets no marks at all.
void tHomeScreenFrame::AddPassStateMarks(tTrainingModeItem* aItem, const tCourseModule* aModule, int aModuleIndex,
                                         int aLessonIndex, tMyTreeViewItem* aTreeItem, bool aSelected)
{
  tCourse* course = aItem->FullCourse();
  if (!course)
    return;
  // 1.-2. The state.
  const uint64_t id = course->Header().GetUniqueCourseID();
  // Start at -1; GetPassState fills them in for the state it finds.
  int score = -1;
  int completed = -1;
  const tPassState state = fVMHomeScreen->GetPassState(id, aModule, aModuleIndex, aLessonIndex, score, completed);
  const QString text = tVMHomeScreen::GetPassStateDetails(aLessonIndex >= 0, state, score, completed);
  const uint32_t color = tVMHomeScreen::GetPassStateDetailsColor(state);
  const tVectorSymbolID symbol = tVMHomeScreen::GetPassStateSymbol(state);
  // 3. The symbol at the left, in the state's colour (painted by the tree's delegate).
  aTreeItem->setData(0, tMyTreeViewItem::mrSymbol, int(symbol));
  // A colour of 0 falls back to opaque white for the symbol here, and to light grey for the
  // details below.
  aTreeItem->setData(0, tMyTreeViewItem::mrSymbolColor, uint(color != 0 ? color : 0xFFFFFFFF));
  // 4. Room for the symbol.
  aTreeItem->setText(0, QStringLiteral("    ") + aTreeItem->text(0));
  // 5. The details at the right.
  aTreeItem->setData(0, tMyTreeViewItem::mrDetails, text);
  aTreeItem->setData(0, tMyTreeViewItem::mrDetailsColor, uint(color != 0 ? color : 0xFFC0C0C0));
  // 6. Shown for the marked entries only.
  ShowPassStateDetails(aTreeItem, aSelected, false);
}

// Does nothing for a null entry or one without marks. With aWithParent set, the entry's module
// gets the same setting when it has marks.
void tHomeScreenFrame::ShowPassStateDetails(tMyTreeViewItem* aTreeItem, bool aShow, bool aWithParent)
{
  if (!aTreeItem || !aTreeItem->HasMarks())
    return;
  aTreeItem->SetDetailsShown(aShow);
  if (aWithParent) {
    auto* parent = dynamic_cast<tMyTreeViewItem*>(aTreeItem->parent());
    if (parent && parent->HasMarks())
      parent->SetDetailsShown(aShow);
  }
}

// Hiding comes before showing. When the old and new lessons share a module, the module's details
// are switched off and then on again; the other order would leave them hidden.
void tHomeScreenFrame::SetSelectedLessonItem(tMyTreeViewItem* aTreeItem)
{
  if (aTreeItem == fSelectedLessonItem)
    return;
  ShowPassStateDetails(fSelectedLessonItem, false, true);
  fSelectedLessonItem = aTreeItem;
  ShowPassStateDetails(fSelectedLessonItem, true, true);
}

// Only lesson entries react; a module entry is rejected with a warning. The view model gets the
// lesson's own module and lesson indexes, with the module narrowed to int16_t.
void tHomeScreenFrame::TreeView_LessonItemClick(QTreeWidgetItem* aSender)
{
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
  fVMHomeScreen->SetLessonClicked(int16_t(entry->TagLesson->ModuleIndex()), entry->TagLesson->LessonIndex(), true);
}

// The click is handled first, so Begin starts only if it is still enabled after the view model has
// taken the new lesson.
void tHomeScreenFrame::TreeView_LessonItemDblClick(QTreeWidgetItem* aSender)
{
  TreeView_LessonItemClick(aSender);
  if (Button_Begin->isEnabled())
    Button_BeginClick();
}

// Toggles the module. Collapsing puts the current item back on the marked lesson. Expanding
// selects the first lesson and handles it as a click; a module with no children is only expanded.
void tHomeScreenFrame::TreeView_ModuleItemDblClick(QTreeWidgetItem* aSender)
{
  if (!aSender)
    return;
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
