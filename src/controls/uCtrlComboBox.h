#pragma once
// The program's own drop-down choice: one line with the selected item's text and a chevron that
// opens a pop-up list of (text, id) items under itself. The pop-up is a Qt::Popup frame holding
// the list; the list ignores keys, the combo box handles them.

#include "controls/uCtrlBase.h"

#include <QListWidget>
#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class QFrame;
class tCtrlComboBox;

struct tTextWithID
{
  QString Text;
  int ID = 0;
  friend bool operator==(const tTextWithID&, const tTextWithID&) = default;
};

// The pop-up's list: a click (press and release within 10 units) picks an item and closes the
// pop-up; keys go to the combo box.
class tPopupComboListBox : public QListWidget
{
  Q_OBJECT
public:
  tPopupComboListBox(QWidget* aParent, tCtrlComboBox* aComboBox);
  int ItemHeight() const { return 20; }

protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
  tCtrlComboBox* fComboBox;
  QPointF fPressedPosition{-1, -1};
};

class tCtrlComboBox : public tCtrlBase
{
  Q_OBJECT
public:
  explicit tCtrlComboBox(QWidget* aOwner = nullptr);
  ~tCtrlComboBox() override;

  // Appends; the selection and the shown text stay.
  void AddItem(const QString& aText, int aID);
  // Replaces an item's text when the index is in range; the shown text follows at the next selection.
  void SetItemText(int aIndex, const QString& aText);
  // No items (capacity 5), ItemIndex -1 (which fires when allowed).
  void Clear();
  tTextWithID GetItem(int aIndex) const;
  int ItemCount() const { return fItemCount; }
  int Capacity() const { return int(fItems.size()); }
  int ItemIndex() const { return fItemIndex; }
  // Stores the index (-1 .. count - 1, else an assertion fails), shows its text and fires
  // OnChanged when allowed, also when the index did not change.
  void SetItemIndex(int aValue);
  int GetSelectedID() const;
  // Selects the first item with that id without firing; False (and nothing selected) when none.
  bool SelectItemByID(int aID);
  void SetStyleIsDark(bool aStyleIsDark);
  // Opens a closed pop-up (when there are items) or closes an open one.
  void DropDown();
  void CloseUp();

  bool IsFramed() const { return fIsFramed; }
  void SetIsFramed(bool aValue);
  bool DroppedDown() const { return fDroppedDown; }
  bool AllowFireOnChanged() const { return fAllowFireOnChanged; }
  void SetAllowFireOnChanged(bool aValue) { fAllowFireOnChanged = aValue; }
  double FontSize() const { return fFontSize; }
  void SetFontSize(double aValue);
  // The text shown on the control.
  const QString& ShownText() const { return fText; }
  tAlphaColor TextColor() const { return fTextColor; }
  std::function<void(tSender aSender)> OnChanged;

  // The pop-up and its list (nullptr before the first drop-down).
  QFrame* Popup() const { return fPopup; }
  tPopupComboListBox* ListBox() const { return fListBox; }
  // Keys that reach the open pop-up come here.
  void HandleKey(QKeyEvent* aEvent);

protected:
  void InternalPaint(QPainter& aCanvas) override;
  void DoStateChanged() override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void focusOutEvent(QFocusEvent* aEvent) override;

private:
  friend class tPopupComboListBox;
  void CreatePopup();
  void FillPopup(bool aByMouse);
  void PopupClosed();

  std::vector<tTextWithID> fItems;
  int fItemCount = 0;
  bool fIsFramed = false;
  int fItemIndex = -1;
  QString fText;
  double fFontSize = 13;
  tAlphaColor fTextColor = 0xFFDCDCDC;
  tSkinStateColorArray fStateColors;
  bool fDroppedDown = false;
  QFrame* fPopup = nullptr;
  tPopupComboListBox* fListBox = nullptr;
  bool fAllowFireOnChanged = true;
};
