#pragma once
// The course properties panel: title, description and author of a course header, edited in the
// course editor's pop-up layer. The editor stores the texts when the pop-up closes.

#include "foundation/uBasicDef.h"

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class tCourseHeader;
class tFrameHosting;

class tCoursePropertiesFrame : public QWidget
{
  Q_OBJECT
public:
  // Creates the panel on the first call and prepares it for aHeader.
  static tCoursePropertiesFrame* CreateShow(QWidget* aParent, tCourseHeader* aHeader,
                                            tBoolean2NotifyEvent aShowHideAction);
  // The panel, nullptr before the first CreateShow.
  static tCoursePropertiesFrame* Instance();
  // Frees the panel (the program's end; tests).
  static void FreeInstance();

  // Takes the header's texts, moves the main rectangle into aParent, asks the owner to show it
  // (animated) and focuses the title.
  void PrepareToShow(QWidget* aParent, tCourseHeader* aHeader, tBoolean2NotifyEvent aShowHideAction);
  // A text in the controls differs from the header's.
  bool IsDataChanged() const;
  void SaveDataToHeader();
  // Asks the owner to hide the panel (animated).
  void Button_CloseClick();
  // Moves the main rectangle back into the panel once the owner has hidden it.
  void Park();

  QFrame* Rectangle_Main = nullptr;
  QFrame* Rectangle_Header = nullptr;
  QLabel* Label_Header = nullptr;
  QLabel* Label_Title = nullptr;
  QLineEdit* Edit_Title = nullptr;
  QLabel* Label_Description = nullptr;
  QPlainTextEdit* Memo_Description = nullptr;
  QLabel* Label_Author = nullptr;
  QLineEdit* Edit_Author = nullptr;
  QPushButton* Button_Close = nullptr;

private:
  tCoursePropertiesFrame();
  ~tCoursePropertiesFrame() override;
  void LanguageChanged(tSender aSender);

  tCourseHeader* fHeader = nullptr;
  tBoolean2NotifyEvent fShowHideAction;
  tFrameHosting* fHosting = nullptr;
};
