#pragma once
// The lesson introduction frame: the numbered lesson title in a top bar with the course icon, the
// lesson description as HTML on the left, the example column on the right (staff or tone ladder,
// the list of chords, New Example and Play buttons), and a bottom bar with the current-lesson
// button and Begin, over the course's background picture. It owns the view model
// (tVMLessonIntro) and the stand-alone instrument manager of its staff and tone ladder. One frame
// for the process (CreateShow); the main window shows it normally (before the exercise) or as a
// drop-down over a running exercise.
//
// The layout rules are functions on numbers (tested exactly); the widgets take them rounded.
//
// Main thread only.

#include "screens/lesson/uVMLessonIntro.h"
#include "foundation/uOSCommon_Notify.h"

#include <QPointer>
#include <QRectF>
#include <QTextBrowser>
#include <QWidget>

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class tCtrlSkinBtnIcon;
class tInstStaff;
class tInstToneLadder;
class tMngrStandalone;
class tLessonIntroFrame;

// The description panel: pictures come from the course's assets.
class tLessonHtmlPanel : public QTextBrowser
{
public:
  tLessonHtmlPanel(QWidget* aParent, tLessonIntroFrame* aFrame);
  QVariant loadResource(int aType, const QUrl& aName) override;

private:
  QPointer<tLessonIntroFrame> fFrame;
};

class tLessonIntroFrame : public QWidget
{
  Q_OBJECT
public:
  static constexpr int cDesignWidth = 1024;
  static constexpr int cDesignHeight = 712;
  static constexpr int cBarHeight = 52;
  static constexpr int cExamplesWidth = 549;
  static constexpr int cMaxWidthWithoutExamples = 800;

  explicit tLessonIntroFrame(QWidget* aOwner = nullptr);
  ~tLessonIntroFrame() override;

  // Makes the one frame on first use and shows it in aParent.
  static void CreateShow(QWidget* aParent, bool aIsDropDown);
  static tLessonIntroFrame* Instance();

  // The main window's slide ended: the description shows exactly while showing; hiding takes the
  // panel back into the frame.
  void SetAnimationFinished(bool aIsShowing, const QString& aCaller);
  void ParentPositionChanged(const QRectF& aParentBounds);

  // ---- Layout rules (numbers only) ----
  // The panel in its parent: at most the panel's width, the parent's height less 30 above 700,
  // at most 850 high, centred horizontally at the top.
  static QRectF PanelBounds(const QRectF& aParentBounds, double aPanelWidth);
  // The background picture covering the panel, aspect kept, centred vertically; empty for a
  // picture less than 1 pixel high.
  static QRectF BackgroundBounds(QSizeF aPanelSize, QSizeF aBitmapSize);
  // The title centred in the top bar, the icon 8 pixels left of it (x positions).
  static double TitleX(double aTopBarWidth, double aTextWidth) { return (aTopBarWidth - aTextWidth) / 2; }
  static double IconX(double aTopBarWidth, double aTextWidth, double aIconWidth)
  {
    return TitleX(aTopBarWidth, aTextWidth) - aIconWidth - 8;
  }
  // The wanted panel width: the design width with examples, else the screen width, at most 800.
  static int WantedWidth(bool aHasExamples, double aScreenWidth);
  // The list's height: a share of the room, at most all items, leaving the staff its minimum.
  static int ExampleListHeight(double aAvailable, double aShare, int aItemHeight, int aItemCount,
                               double aStaffMinHeight);
  static int ListItemHeight(int aItemCount) { return aItemCount > 6 ? 30 : 44; }

  tVMLessonIntro& VMLessonIntro() { return *fVMLessonIntro; }
  bool IsDropDown() const { return fIsDropDown; }
  int HtmlTextFontSize() const { return fHtmlTextFontSize; }

  // ---- User actions ----
  void Button_BeginClick();
  void Button_BackClick();
  void SkinButton_HelpClick();
  void ListBox_ExampleListItemClick(int aIndex);
  void HtmlTextOnUrlClick(const QUrl& aUrl);

  // Components.
  QPointer<QWidget> Rectangle_Main;
  QLabel* Image_Background;
  QWidget* Rectangle_Topbar;
  QLabel* Label_LessonTitle;
  QLabel* fImageCourseIcon;
  tCtrlSkinBtnIcon* SkinButton_Help;
  tCtrlSkinBtnIcon* SkinButton_Back;
  tLessonHtmlPanel* HtmlText;
  QWidget* Layout_Examples;
  QLabel* Label_ExerciseTask;
  QLabel* Label_ExampleDescription;
  tInstStaff* Staff;
  tInstToneLadder* ToneLadder;
  QLabel* Label_ExampleStaff;
  QLabel* Label_ExampleToneLadder;
  QListWidget* ListBox_ExampleList;
  QWidget* Layout_Buttons;
  QPushButton* Button_NewExample;
  QPushButton* Button_Play;
  QPushButton* Button_Play2;
  QWidget* Rectangle_Bottombar;
  tCtrlSkinBtnIcon* SkinButton_LessonInfo;
  QPushButton* Button_Begin;
  tMngrStandalone* MngrStandalone;

  // The help topic's string of Begin (6654, 6650 or 6653).
  int BeginHelpStringID() const;

private:
  void DoShow(QWidget* aParent, bool aIsDropDown);
  void LoadLanguage(tSender aSender);
  void UpdateFromUserSettings(tSender aSender, tGUINotifyEventType aEventType);
  void DoLessonChanged();
  void DoExampleListChanged(bool aHasList);
  void DoPlayingChanged(int aButton);
  void DoBackgroundChanged();
  void UpdateCourseIcon();
  void ArrangeTitle();
  void Rectangle_MainResize();
  void LayoutPanel();
  void Layout_ButtonsResize();
  void Layout_ExamplesResize();
  void AttachHelpTopics();

  std::unique_ptr<tVMLessonIntro> fVMLessonIntro;
  int fHtmlTextFontSize = 0;
  bool fIsDropDown = false;
  QImage fBackground;
  double fListShare = 0.63;
  int fDesignWidthTag = cDesignWidth;
};

// Frees the frame (at shutdown, before the application object).
void FreeLessonIntroFrame();
