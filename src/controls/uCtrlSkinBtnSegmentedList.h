#pragma once
// A row of skinned buttons acting as one exclusive choice: one button (or none) is checked; the
// buttons share one look preset and round only the outer corners of the group.

#include "controls/uCtrlSkinBtn.h"

#include <QWidget>

#include <functional>
#include <vector>

class tCtrlSkinBtnSegmentedList : public QWidget
{
  Q_OBJECT
public:
  explicit tCtrlSkinBtnSegmentedList(QWidget* aOwner = nullptr, int aButtonCount = 0);

  int ButtonCount() const { return int(fButtons.size()); }
  void SetButtonCount(int aValue);
  // The button at aIndex (0 .. count - 1); callers set its text, hint and tag.
  tCtrlSkinBtnBase* GetButton(int aIndex) const { return fButtons.at(size_t(aIndex)); }
  int ItemIndex() const { return fItemIndex; }
  // A negative value means -1; a value not below the count, or the current one, does nothing.
  void SetItemIndex(int aValue);
  tSkinBtnHost* SkinBtnHost() const { return fSkinBtnHost; }
  void SetSkinBtnHost(tSkinBtnHost* aValue);
  // Called after every change of the checked button.
  std::function<void(tSender aSender)> OnChanged;

protected:
  void resizeEvent(QResizeEvent* aEvent) override;
  void changeEvent(QEvent* aEvent) override;

private:
  void Layout();

  std::vector<tCtrlSkinBtnInternal*> fButtons;
  tSkinBtnHost* fSkinBtnHost = nullptr;
  int fItemIndex = -1;
};
