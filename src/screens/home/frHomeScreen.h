#pragma once
// The home screen: the first screen after log-in and the one every exercise returns to. It owns
// the home screen's view model (tVMHomeScreen) and shows two pages in one layout, Layout_Main:
//   - the training-mode page: the list of courses and the customised exercises, the round tool
//     buttons with their hover captions, the online login button and status, the live-information
//     panel, the one-time hint and, for teachers, the teacher tiles with the teacher/student switch;
//   - the lesson-choice page: the course title with its icon and description callout, the
//     activity step (exercise tiles) and/or the lesson step (the lesson tree), the buttons that
//     switch between the steps, Back and Begin.
// The main window creates the frame once; Layout_Main moves into the main window when the home
// screen is shown. The four teacher tiles and Button_Settings are bound by the main window.
//
// Units: frHomeScreen.cpp (structure, creation, texts, notifications, showing, live information,
// hint, branding, teacher view, online status), frHomeScreen_Choice.cpp (training-mode list,
// steps, activity tiles, course icon and description, Begin), frHomeScreen_Tree.cpp (the lesson
// tree).
//
// The placement rules are functions on numbers and rectangles (tested exactly); the widgets take
// them rounded. Main thread only.

#include "screens/home/uVMHomeScreen.h"
#include "controls/uCustomListBoxItems.h"
#include "foundation/uOSCommon_Notify.h"

#include <QColor>
#include <QIODevice>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class QPainterPath;
class QPropertyAnimation;
class QPushButton;
class QTimer;
class tCtrlCollection;
class tCtrlSkinBtn;
class tCtrlSkinBtnIcon;
class tCtrlVectorSymbol;
class tSkinBtnHost;

// A rectangle with rounded corners and a triangular callout on its top edge (pointing up at
// whatever opened it); its children sit below the callout.
class tCalloutRectangle : public QWidget
{
public:
  // aEdge: a 1-px line drawn along the outline (none when invalid).
  tCalloutRectangle(QWidget* aParent, QColor aFill, double aCornerRadius, double aCalloutWidth, double aCalloutLength,
                    double aCalloutOffset, QColor aEdge = QColor());
  double CalloutLength() const { return fCalloutLength; }
  double CalloutOffset() const { return fCalloutOffset; }
  QColor Edge() const { return fEdge; }
  // The callout's outline in widget coordinates, moved aInset inside the widget's edges.
  QPainterPath Outline(double aInset = 0) const;

protected:
  void paintEvent(QPaintEvent* aEvent) override;

private:
  QColor fFill;
  double fCornerRadius;
  double fCalloutWidth;
  double fCalloutLength;
  double fCalloutOffset;
  QColor fEdge;
};

// A filled rectangle (optionally stroked and rounded) that reports clicks and resizes.
class tHomeRectangle : public QWidget
{
public:
  tHomeRectangle(QWidget* aParent, QColor aFill, QColor aStroke = QColor(), double aCornerRadius = 0);
  std::function<void()> OnClick;
  std::function<void()> OnResize;

protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;

private:
  QColor fFill;
  QColor fStroke;
  double fCornerRadius;
};

// One entry of the training-mode list: the course icon at its left, the caption at a left
// margin that follows the list's scale, the entry's training mode (not owned).
class tHomeModeListItem : public tListBoxItemModeList
{
public:
  explicit tHomeModeListItem(QWidget* aOwner);
  QImage Bitmap;
  double LabelLeftMargin() const { return fLabelLeftMargin; }
  void SetLabelLeftMargin(double aValue);
  tTrainingModeItem* Item = nullptr;
  // Places the caption after the base layout.
  void PlaceCaption();
  void Paint(QPainter& aCanvas) override;

protected:
  void Resized() override;

private:
  double fLabelLeftMargin = 66;
};

// One entry of the lesson tree: a module (TagModule) or a lesson (TagLesson), with the pass-state
// symbol at its left and the details text at its right. Both are item data that the tree's
// delegate paints (no widget per row): a change of them repaints the row.
class tMyTreeViewItem : public QTreeWidgetItem
{
public:
  // The item data roles of the marks.
  enum tMarkRole : int {
    mrSymbol = Qt::UserRole + 1,  // tVectorSymbolID (int); absent: no marks yet
    mrSymbolColor,                // ARGB (uint)
    mrDetails,                    // the details text
    mrDetailsColor,               // ARGB (uint)
    mrDetailsShown,               // bool
  };

  tMyTreeViewItem() = default;
  tCourseModule* TagModule = nullptr;
  tCourseLesson* TagLesson = nullptr;
  int ModuleIndex = -1;
  int LessonIndex = -1;

  bool HasMarks() const { return data(0, mrSymbol).isValid(); }
  tVectorSymbolID SymbolID() const { return tVectorSymbolID(data(0, mrSymbol).toInt()); }
  uint32_t SymbolColor() const { return data(0, mrSymbolColor).toUInt(); }
  QString DetailsText() const { return data(0, mrDetails).toString(); }
  uint32_t DetailsColor() const { return data(0, mrDetailsColor).toUInt(); }
  bool DetailsShown() const { return data(0, mrDetailsShown).toBool(); }
  void SetDetailsShown(bool aShown) { setData(0, mrDetailsShown, aShown); }
};

class tHomeScreenFrame : public QWidget
{
  Q_OBJECT
public:
  static constexpr int cDesignWidth = 1024;
  static constexpr int cDesignHeight = 750;
  static constexpr double cMaxModeItemHeight = 88;
  static constexpr int cTreeItemHeight = 21;
  static constexpr int cHintX = 286;
  static constexpr int cHintY = 681;
  static constexpr int cHintHeight = 50;
  static constexpr int cHintSwitchGap = 8;
  // The round buttons at the bottom left (settings, results, help) and the gap between a button
  // (whose hover ring fills it) and its caption below, so that the two never touch.
  static constexpr int cRoundButtonY = 669;
  static constexpr int cRoundCaptionGap = 6;
  // The faint "β" stands right of the logo and below it (the design's -63 put the logo's word
  // across the symbol's top).
  static constexpr int cAlphaBetaY = -6;
  static constexpr int cCourseDescriptionWidth = 420;
  // The course description's edge: a slate grey that stands out from the page's dark blue ground
  // (#172130, about 3.7 : 1) and from the description's own fill.
  static constexpr uint32_t cCourseDescriptionEdge = 0xFF6B7A90;
  static constexpr int cHintIntervalMS = 6000;
  static constexpr int cHintSlideMS = 600;

  explicit tHomeScreenFrame(QWidget* aOwner = nullptr);
  ~tHomeScreenFrame() override;
  tHomeScreenFrame(const tHomeScreenFrame&) = delete;
  tHomeScreenFrame& operator=(const tHomeScreenFrame&) = delete;

  tVMHomeScreen& VMHomeScreen() { return *fVMHomeScreen; }
  tLessonSelectionStep LessonSelectionStep() const { return fLessonSelectionStep; }
  bool HasCustomBranding() const { return fHasCustomBranding; }
  tMyTreeViewItem* SelectedLessonItem() const { return fSelectedLessonItem; }
  // The timer's tick count (the hint shows once per run).
  int HintTicks() const { return fHintTicks; }
  QPropertyAnimation* HintAnimation() const { return FloatAnimation_AnyQuestions; }

  // ---- Placement rules (numbers only) ----
  struct tModeListPlacement
  {
    QRectF List;
    double ItemHeight = 0;
    double FontSize = 35;
    double Scale = 1;
  };
  // The list of aCount entries on a page aPageWidth x aPageHeight whose list starts at aTop.
  static tModeListPlacement PlaceModeList(int aCount, double aTop, double aPageWidth, double aPageHeight,
                                          bool aTeacherSwitchShown);
  static double LabelLeftMargin(double aScale) { return aScale * 50 + 16; }
  // The width of an entry's extra button; at least the item height.
  static double CustomButtonWidth(double aListWidth, double aLeftMargin, double aScale, double aTextWidth,
                                  double aItemHeight);
  // The square config button right under the last entry.
  static QRectF TrainingModeConfigRect(const QRectF& aList, double aItemHeight, int aCount);
  // The two halves of the teacher/student switch (overlapping by 3), aTag pixels above the bottom.
  static QPointF TeacherViewPos(double aPageWidth, double aPageHeight, double aTeacherWidth, int aTag);
  static QPointF StudentViewPos(double aPageWidth, double aPageHeight, int aTag);
  // The top of the hint's band (cHintHeight high) on a page aPageHeight high: the design's place,
  // 69 above the bottom; while the teacher/student switch is shown (aSwitchBottom, else below 0),
  // low enough that the hint's capitals (aTextTop below the band's top) stand cHintSwitchGap clear
  // of the switch, but never lower than the page's bottom.
  static int HintTop(int aPageHeight, int aSwitchBottom, int aTextTop);
  // The logo picture of a branding file: scaled to fit above the lesson tree (aspect kept, one
  // pixel wider than rounded), right-aligned 16 pixels from the edge.
  static QRectF BrandingRect(QSize aPicture, double aTreeTop, double aMainWidth, double aY);
  // The shared data root's "Branding.png" as read from aDevice: at most 8 MB and 4096 x 4096,
  // else (or when it is no picture) an exception naming the reason.
  static QImage ReadBrandingPicture(QIODevice& aDevice);
  struct tCourseIconPlacement
  {
    QRectF Icon;
    QPointF DescriptionButton;
  };
  // The icon left of the centred course title and the description button right of it; aTitle
  // is the title label's rectangle, aTextSize its text's size.
  static tCourseIconPlacement PlaceCourseIcon(const QRectF& aTitle, QSizeF aTextSize, double aPageWidth,
                                              QSizeF aButtonSize);
  // The description callout's height: the text's height + 40, cut at the page's bottom.
  static double CourseDescriptionHeight(double aCalloutY, double aTextHeight, double aPageHeight);

  // ---- Handlers (public: the main window and tests call them) ----
  void Button_BackClick();
  void Button_CloudLoginClick();
  void Button_HelpClick();
  void Button_ResultsClick();
  void Button_TrainingModeConfigClick();
  void Button_BeginClick();
  void Button_LessonClick(QPushButton* aSender);
  void Button_CourseDescriptionClick();
  void Layout_MainClick();
  void Layout_AnyQuestionsClick();
  void Rectangle_CloudPopupClick();
  void SkinButton_TeacherViewClick(QObject* aSender);
  void Timer_AnyQuestionsTimer();
  void HtPanel_CourseDescriptionUrlClick(const QUrl& aUrl);
  void ListBox_ModeItemClick(QObject* aSender);
  void ClickCourseNotFound(QObject* aSender);
  void RemoveCourseButtonClick(QObject* aSender);
  void Collection_ActivityItemSelected(int aSectionIndex, int aItemIndex);
  void Collection_ActivityItemDblClick(int aSectionIndex, int aItemIndex);
  void Collection_ActivityClick();
  void TreeView_LessonItemClick(QTreeWidgetItem* aSender);
  void TreeView_LessonItemDblClick(QTreeWidgetItem* aSender);
  void TreeView_ModuleItemDblClick(QTreeWidgetItem* aSender);
  void DoShowWindowAction(tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction,
                          tNotifyEvent aEvent);
  void UpdateCloudLoginStatus();
  void DoLiveInfoReceived(const QString& aHTMLtext);
  void DoGUINotify(tSender aSender, tGUINotifyEventType aNotification);
  void DoSetVisible(bool aVisible);
  void Layout_TrainingModeResize();
  void Layout_LessonChoiceResize();
  // Scrolls the tree's content by (aDX, aDY) pixels (positive: the content moves down).
  void ScrollTreeBy(int aDX, int aDY);
  // The content y of an entry (0 at the tree's top when scrolled to the top).
  int TreeItemY(QTreeWidgetItem* aItem) const;
  // The selected-item delay's work, run 10 ms after a rebuild that marked a lesson.
  void DelayedTreeSelection();

  // The long and short notices of the live-information panel.
  static QString LiveInfoLongNotice();
  static QString LiveInfoShortNotice();

  // ---- Components ----
  QWidget* Layout_Main;
  QWidget* Layout_TrainingMode;
  QLabel* Label_AlphaBetaSymbol;
  TListBox* ListBox_TrainingMode;
  QPushButton* Button_Settings;
  QPushButton* Button_Results;
  QPushButton* Button_Help;
  QLabel* Image_Settings;
  QLabel* Image_Results;
  QLabel* Image_Help;
  QLabel* Label_Settings;
  QLabel* Label_Results;
  QLabel* Label_Help;
  QLabel* Label_TeachingTools;
  QPushButton* Button_TrainingModeConfig;
  QLabel* Image_TrainingModeConfig;
  QLabel* Label_TrainingModeConfig;
  QLabel* Label_CloudLogin;
  QPushButton* Button_CloudLogin;
  QLabel* Image_CloudLogin;
  QLabel* Label_CloudLoginHover;
  tHomeRectangle* Rectangle_LiveInfo;
  QTextBrowser* HtPanel_LiveInfo;
  tCtrlSkinBtn* SkinButton_TeacherView;
  tCtrlSkinBtn* SkinButton_StudentView;
  tHomeRectangle* Layout_AnyQuestions;
  QLabel* Label_AnyQuestions;
  QPropertyAnimation* FloatAnimation_AnyQuestions;
  QLabel* Image_AnyQuestions;
  QWidget* Layout_TeacherView;
  tCtrlSkinBtn* SkinButton_UsersResults;
  tCtrlSkinBtn* SkinButton_Assignments;
  tCtrlSkinBtn* SkinButton_CourseEditor;
  tCtrlSkinBtn* SkinButton_MusicLibrary;
  QLabel* Image_BackgroundTxt;
  tHomeRectangle* Rectangle_CloudPopup;
  tCalloutRectangle* CalloutRectangle_CloudLogin;

  QWidget* Layout_LessonChoice;
  QPushButton* Button_Begin;
  QTreeWidget* TreeView_Lesson;
  QLabel* Label_Activity;
  QPushButton* Button_Lesson;
  QPushButton* Button_Activity;
  QLabel* Label_SelectedLessonHead;
  QLabel* Label_SelectedLesson;
  QLabel* Label_SelectedActivityHead;
  QLabel* Label_SelectedActivity;
  QLabel* Label_SelectedMode;
  tCtrlCollection* Collection_Activity;
  QLabel* Label_CourseTitle;
  QLabel* Label_NextUp;
  tCalloutRectangle* CalloutRectangle_CourseDescription;
  QTextBrowser* HtPanel_CourseDescription;
  QPushButton* Button_CourseDescription;
  QPushButton* Button_Help2;
  tCtrlSkinBtnIcon* SkinButton_Back;
  tCtrlSkinBtnIcon* SkinButton_Help;
  QLabel* fImageCourseIcon = nullptr;

  QTimer* Timer_AnyQuestions;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;

private:
  // Creation (frHomeScreen.cpp).
  void BuildTrainingModePage();
  void BuildLessonChoicePage();
  void CreateSteps();
  void DoLanguageLoaded(tSender aSender);
  bool LoadCustomBranding();
  void RequestLiveInfo();
  void PlaceTrainingModePage();
  void FitHint();
  void SetHoverCaption(QPushButton* aButton, QLabel* aCaption);
  void ButtonMouseEnter(QObject* aButton);
  void ButtonMouseLeave(QObject* aButton);
  void CreateCourseIconImage();
  void FollowParent();

  // Training modes and lesson choice (frHomeScreen_Choice.cpp).
  void DoUpdateModeList(tSender aSender, tTrainingModeList& aTrainingModeList);
  void DoSelectedModeChanged(tSender aSender, bool aHasActivityList, bool aHasLessonList);
  void DoUpdateExerciselist(tSender aSender, tExerciseSet aEnabledExercises, tExerciseID aSelectedExercise);
  void DoSelectedActivityChanged(tSender aSender, tExerciseID aSelectedExercise);
  void DoSelectedModuleChanged(tSender aSender, int aSelectedModule, int aSelectedLesson, tCourseLesson* aLesson);
  void PlaceTrainingModeConfigButton();
  void SetLessonSelectionStep(tLessonSelectionStep aStep);
  void ShowSelectionStep(tLessonSelectionStep aStep, bool aShow);
  void ShowLessonChoice(bool aShow);
  void DoReset();
  void CheckUpdateSelectedLesson();
  void SetCourseIcon(tTrainingModeItem* aItem);
  void PlaceCourseIcon();
  void ShowCourseDescription(bool aVisible);
  tSkinBtnHost* GetModeListButtonHost(int aKind);
  const QImage* LargeExerciseIcon(tExerciseID aExerciseID);

  // The lesson tree (frHomeScreen_Tree.cpp).
  void InstallTreeMarksDelegate();
  void DoUpdateLessonList(tSender aSender, int aSelectedModule, int aSelectedLesson, tCourseLesson* aLesson);
  void AddPassStateMarks(tTrainingModeItem* aItem, const tCourseModule* aModule, int aModuleIndex, int aLessonIndex,
                         tMyTreeViewItem* aTreeItem, bool aSelected);
  static void ShowPassStateDetails(tMyTreeViewItem* aTreeItem, bool aShow, bool aWithParent);
  void SetSelectedLessonItem(tMyTreeViewItem* aTreeItem);

  std::unique_ptr<tVMHomeScreen> fVMHomeScreen;
  std::array<std::unique_ptr<tSkinBtnHost>, 2> fModeListCustomSkinBtnHost;
  tLessonSelectionStep fLessonSelectionStep = tLessonSelectionStep::lsTrainingMode;
  tMyTreeViewItem* fSelectedLessonItem = nullptr;
  bool fHasCustomBranding = false;
  bool fCloudStatusHooked = false;
  int fHintTicks = 0;
  int fTeacherViewTag = 0;
  // The activity tiles' pictures (the tiles keep pointers to them).
  std::array<QImage, 14> fLargeExerciseIcons;
  std::array<QImage, 4> fTileIcons;
  QImage fCourseIcon;
};
