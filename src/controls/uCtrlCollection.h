#pragma once
// A vertically scrolling collection of tiles grouped in sections: each section a full-width header
// and its tiles flowed into as many equal columns as fit. A click selects a tile (reported with
// its section and item index), a double click is reported too; the collection scrolls by its
// scroll bar, the mouse wheel and by dragging the content.

#include "controls/uCtrlPaint.h"
#include "foundation/uBasicDef.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QScrollBar;
class tCtrlCollection;

using tSectionClicked = std::function<void(int aSectionIndex, int aItemIndex)>;

// The looks shared by a collection's sections; zero until the screen sets them.
struct tCtrlCollectionOptions
{
  int SectionHeaderHeight = 0;
  tAlphaColor SectionHeaderBackgroundColor = 0;
  double SectionHeaderFontSize = 0;
  int ItemHeight = 0;
  int ItemWidth = 0;
  tAlphaColor BackgroundColor = 0;
};

// One tile; its tag is its index in its section.
class tCtrlCollectionItem : public QWidget
{
  Q_OBJECT
public:
  explicit tCtrlCollectionItem(QWidget* aParent);

  const QImage* ImageActivityIcon = nullptr;
  QString ActivityTitle;
  QString ActivityDescription;
  const QImage* LockIcon = nullptr;
  QString LockText;
  tAlphaColor LockTextColor = 0xFFFFFFFF;
  bool IsSelected() const { return fIsSelected; }
  void SetIsSelected(bool aValue);
  int Tag() const { return fTag; }
  void SetTag(int aValue) { fTag = aValue; }

  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  std::function<void(QMouseEvent*)> OnDragMove;

protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* aEvent) override;

private:
  bool fIsSelected = false;
  bool fPressed = false;
  int fTag = 0;
};

class tCtrlCollectionHeader : public QWidget
{
  Q_OBJECT
public:
  explicit tCtrlCollectionHeader(QWidget* aParent);
  QString Text;
  tAlphaColor BackgroundColor = 0;
  double FontSize = 0;

protected:
  void paintEvent(QPaintEvent* aEvent) override;
};

class tCtrlCollectionSection
{
public:
  tCtrlCollectionSection(QWidget* aOwner, tCtrlCollectionOptions* aOptions, int aIndexInList);
  tCtrlCollectionSection(const tCtrlCollectionSection&) = delete;
  tCtrlCollectionSection& operator=(const tCtrlCollectionSection&) = delete;

  tCtrlCollectionItem* AddItem();
  int Count() const { return int(fItems.size()); }
  tCtrlCollectionItem* Items(int aIndex) const { return fItems.at(size_t(aIndex)).get(); }
  tCtrlCollectionHeader* Header() const { return fCollectionHeader.get(); }
  int IndexInList() const { return fIndexInList; }
  // Lays the header and tiles out from (aLeft, aTop) in width aWidth; the top of the next section.
  int Layout(double aLeft, double aTop, double aWidth, const std::function<void(QMouseEvent*)>& aDragMove);

  tSectionClicked fOnSectionClicked;
  tSectionClicked fOnSectionDblClick;

private:
  QWidget* fOwner;
  std::unique_ptr<tCtrlCollectionHeader> fCollectionHeader;
  tCtrlCollectionOptions* fOptions;
  int fIndexInList;
  std::vector<std::unique_ptr<tCtrlCollectionItem>> fItems;
};

class tCtrlCollection : public QWidget
{
  Q_OBJECT
public:
  explicit tCtrlCollection(QWidget* aOwner = nullptr);
  ~tCtrlCollection() override;

  tCtrlCollectionSection* AddSection();
  int SectionCount() const { return int(fSections.size()); }
  tCtrlCollectionSection* Sections(int aIndex) const { return fSections.at(size_t(aIndex)).get(); }
  tCtrlCollectionOptions& Options() { return fOptions; }
  void UpdateControls();
  void Clear();
  void SelectItem(int aSectionIndex, int aItemIndex);
  int SelectedSection() const { return fSelectedSection; }
  int SelectedItem() const { return fSelectedItem; }
  // The widest tile that lets aColumnCount columns fit beside the scroll bar.
  int GetMinItemWidth(int aColumnCount) const;
  tSectionClicked OnItemSelected;
  tSectionClicked OnItemDblClick;

  QWidget* Pane() const { return fPaneControl; }
  QScrollBar* ScrollBar() const { return fVScrollBar; }
  bool ScrollBarShown() const;
  bool IsDragging() const { return fIsDragging; }

protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void wheelEvent(QWheelEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;

private:
  void DragScroll(QMouseEvent* aEvent);
  void ItemSelected(int aSectionIndex, int aItemIndex);
  void ScrollIntoView(int aSectionIndex, int aItemIndex);
  int LayoutSections(double aWidth);

  std::vector<std::unique_ptr<tCtrlCollectionSection>> fSections;
  tCtrlCollectionOptions fOptions;
  int fSelectedSection = -1;
  int fSelectedItem = -1;
  QWidget* fPaneControl;
  QScrollBar* fVScrollBar;
  QWidget* fScrollBarBackground;
  double fScrollAtClick = -1;
  bool fIsDragging = false;
  double fGlobalPressY = 0;
};
