/*
 * Builds and runs the lesson intro panel: a top bar with the lesson title, course icon, back and
 * help buttons, an HTML description, an example column (staff or tone ladder with an example list
 * or a row of play buttons) and a bottom bar with the lesson info and Begin buttons. One frame
 * exists per process; CreateShow makes it on first use, and DoShow moves Rectangle_Main into the
 * caller's parent. SetAnimationFinished either reveals the description or hides the panel and
 * hands it back to the frame. The view model set up in the constructor pushes content changes
 * through callbacks (lesson, example list, playing, background). Geometry comes from the static
 * layout rules and from the tPanel resize hooks.
 */
#include "screens/lesson/frLessonIntro.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlBase.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uHelpHints.h"
#include "courses/uCourse.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uInstImages.h"
#include "input/uInstNoteNames.h"
#include "input/uMngr.h"
#include "kernel/frCustomMessageBox.h"
#include "kernel/frInfoLayer.h"
#include "kernel/iMainWindowServices.h"
#include "kernel/uVMMain.h"
#include "notation/uInstStaff.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uUserPreferences.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The single frame shared by CreateShow, Instance and FreeLessonIntroFrame; the QPointer turns
// null when the frame is deleted, so the next CreateShow builds a new one.
QPointer<tLessonIntroFrame> gLessonIntroFrame;

// The caller name given when registering for language and GUI notifications.
const QString cCaller = QStringLiteral("tLessonIntroFrame.Create");

// A widget that fills itself with one colour (optionally with a border) and reports resizes.
class tPanel : public QWidget
{
public:
  // An invalid aStroke (the default) draws no border, and a null aOnResize means no resize
  // callback.
  tPanel(QWidget* aParent, QColor aFill, QColor aStroke = QColor(), std::function<void()> aOnResize = nullptr)
      : QWidget(aParent), fFill(aFill), fStroke(aStroke), fOnResize(std::move(aOnResize))
  {}

protected:
  void paintEvent(QPaintEvent* /*aEvent*/) override
  {
    QPainter painter(this);
    // A fully transparent fill is skipped, so Layout_Examples and Layout_Buttons paint nothing of
    // their own.
    if (fFill.alpha() > 0)
      painter.fillRect(rect(), fFill);
    if (fStroke.isValid()) {
      painter.setPen(fStroke);
      painter.setBrush(Qt::NoBrush);
      // The half-pixel inset puts the 1-pixel pen inside the widget, so all four border sides stay
      // visible.
      painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
  }
  void resizeEvent(QResizeEvent* aEvent) override
  {
    QWidget::resizeEvent(aEvent);
    // The callback runs after the base handling, so the hooks read the new width() and height().
    if (fOnResize)
      fOnResize();
  }

private:
  QColor fFill;
  QColor fStroke;
  std::function<void()> fOnResize;
};

// White text on a transparent background, with the font size in pixels rather than points.
QLabel* MakeLabel(QWidget* aParent, int aFontSize, Qt::Alignment aAlignment = Qt::AlignCenter)
{
  auto* label = new QLabel(aParent);
  QFont font = label->font();
  font.setPixelSize(aFontSize);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
  label->setAlignment(aAlignment);
  return label;
}

QPushButton* MakeButton(QWidget* aParent, const char* aStyle)
{
  auto* button = new QPushButton(aParent);
  QFont font = button->font();
  font.setPixelSize(16);
  button->setFont(font);
  // The style sheet is looked up by name in the styling data module, e.g. "ButtonBlueStyle".
  button->setStyleSheet(TDataModule_Styling::StyleSheet(QString::fromLatin1(aStyle)));
  return button;
}

tCtrlSkinBtnIcon* MakeIconButton(QWidget* aParent, tVectorSymbolID aSymbol)
{
  auto* button = new tCtrlSkinBtnIcon(aParent);
  button->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_Transparent);
  button->SetVectorSymbolID(aSymbol);
  button->SetVectorSymbolScale(1.1);
  return button;
}

tLoginUser* CurrentLoginUser()
{
  // Null when there is no local user store, as well as when nobody is logged in.
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

tLessonHtmlPanel::tLessonHtmlPanel(QWidget* aParent, tLessonIntroFrame* aFrame) : QTextBrowser(aParent), fFrame(aFrame)
{}

// Images in the description come only from the course assets, fetched through the view model by
// the URL string; empty or undecodable bytes give an empty QVariant, so the image is simply left
// out.
QVariant tLessonHtmlPanel::loadResource(int aType, const QUrl& aName)
{
  if (aType == QTextDocument::ImageResource && fFrame) {
    const QByteArray bytes = fFrame->VMLessonIntro().GetCourseAssetBytes(aName.toString());
    if (!bytes.isEmpty()) {
      QImage image;
      if (image.loadFromData(bytes))
        return image;
    }
    return QVariant();
  }
  // Nothing is read from files or the network.
  return QVariant();
}

// ---------------------------------------------------------------------------------------------
// Layout rules

QRectF tLessonIntroFrame::PanelBounds(const QRectF& aParentBounds, double aPanelWidth)
{
  // The width is capped by the parent; a parent taller than 700 loses 30, and the height is capped
  // at 850. Example: parent 1200x900 with panel width 843 gives w 843, h 870 capped to 850, x
  // (1200-843)/2 = 178.5; y is always 0.
  const double w = std::min(aParentBounds.width(), aPanelWidth);
  double h = aParentBounds.height();
  if (h > 700)
    h -= 30;
  h = std::min(h, 850.0);
  return QRectF((aParentBounds.width() - w) * 0.5, 0, w, h);
}

QRectF tLessonIntroFrame::BackgroundBounds(QSizeF aPanelSize, QSizeF aBitmapSize)
{
  // A zero-height bitmap or a collapsed panel gives an empty rect, and Rectangle_MainResize then
  // hides the image.
  if (aBitmapSize.height() < 1 || aPanelSize.height() <= 0)
    return {};
  const double r = aBitmapSize.width() / aBitmapSize.height();
  QSizeF size;
  // Cover scaling: the bitmap is scaled until it fills both sides, and extra height is centred
  // vertically. Example: panel 843x562 (ratio 1.5) with bitmap 1000x500 (r 2) takes the else
  // branch, giving 1124x562 at y 0; x is always 0, so surplus width runs off the right edge.
  if (aPanelSize.width() / aPanelSize.height() > r)
    size = QSizeF(aPanelSize.width(), aPanelSize.width() / r);
  else
    size = QSizeF(aPanelSize.height() * r, aPanelSize.height());
  return QRectF(QPointF(0, (aPanelSize.height() - size.height()) * 0.5), size);
}

int tLessonIntroFrame::WantedWidth(bool aHasExamples, double aScreenWidth)
{
  // With examples the panel uses the design width; without, it uses the rounded screen width
  // capped at cMaxWidthWithoutExamples.
  if (aHasExamples)
    return cDesignWidth;
  return std::min(int(std::lround(aScreenWidth)), cMaxWidthWithoutExamples);
}

int tLessonIntroFrame::ExampleListHeight(double aAvailable, double aShare, int aItemHeight, int aItemCount,
                                         double aStaffMinHeight)
{
  // The list takes its share of the space, but is never taller than all items together, always
  // leaves aStaffMinHeight for the staff, and is never negative. Example: available 400, share
  // 0.63, item 40, 5 items, staff minimum 150 gives 252, then 200, then min(200, 250) = 200.
  int height = int(aShare * aAvailable);
  height = std::min(height, aItemHeight * aItemCount);
  height = std::min(height, int(aAvailable - aStaffMinHeight));
  return std::max(height, 0);
}

// ---------------------------------------------------------------------------------------------
// Construction

tLessonIntroFrame::tLessonIntroFrame(QWidget* aOwner) : QWidget(aOwner)
{
  // The frame itself stays hidden; it only hosts Rectangle_Main while the panel is not shown
  // elsewhere.
  setVisible(false);
  // One standalone instrument manager is shared by the staff, the tone ladder and the view model.
  MngrStandalone = new tMngrStandalone(this);
  // A resize of the panel first refits the background, then lays out the bars, text and example
  // column.
  Rectangle_Main = new tPanel(this, QColor(0x1E, 0x29, 0x3A), QColor::fromRgba(0xFF4B4B4B), [this] {
    Rectangle_MainResize();
    LayoutPanel();
  });
  // The panel stays hidden until DoShow puts it into a parent.
  Rectangle_Main->setVisible(false);
  Image_Background = new QLabel(Rectangle_Main);
  Image_Background->setScaledContents(true);
  Image_Background->setAttribute(Qt::WA_TransparentForMouseEvents);

  Rectangle_Topbar = new tPanel(Rectangle_Main, QColor::fromRgba(0x5A000000));
  Label_LessonTitle = MakeLabel(Rectangle_Topbar, 22, Qt::AlignLeading | Qt::AlignVCenter);
  fImageCourseIcon = new QLabel(Rectangle_Topbar);
  fImageCourseIcon->setScaledContents(true);
  fImageCourseIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
  fImageCourseIcon->setGeometry(0, 0, 32, 32);
  // The icon stays hidden until UpdateCourseIcon finds a course image.
  fImageCourseIcon->setVisible(false);
  SkinButton_Back = MakeIconButton(Rectangle_Topbar, tVectorSymbolID::vsCircleArrowBack);
  SkinButton_Back->OnClick = [this] { Button_BackClick(); };
  SkinButton_Help = MakeIconButton(Rectangle_Topbar, tVectorSymbolID::vsCircleQuestionMark);
  SkinButton_Help->OnClick = [this] { SkinButton_HelpClick(); };

  HtmlText = new tLessonHtmlPanel(Rectangle_Main, this);
  HtmlText->setFrameShape(QFrame::NoFrame);
  HtmlText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  HtmlText->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // The browser follows no links itself; anchorClicked hands them to HtmlTextOnUrlClick.
  HtmlText->setOpenLinks(false);
  HtmlText->setOpenExternalLinks(false);
  HtmlText->document()->setDefaultStyleSheet(QStringLiteral("body {margin: 10px}"));
  HtmlText->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
  // A transparent viewport lets the background picture show behind the text.
  HtmlText->viewport()->setAutoFillBackground(false);
  connect(HtmlText, &QTextBrowser::anchorClicked, this, [this](const QUrl& aUrl) { HtmlTextOnUrlClick(aUrl); });

  Layout_Examples = new tPanel(Rectangle_Main, QColor(Qt::transparent), QColor(), [this] { Layout_ExamplesResize(); });
  Label_ExerciseTask = MakeLabel(Layout_Examples, 18);
  Label_ExampleDescription = MakeLabel(Layout_Examples, 15);
  Label_ExampleDescription->setWordWrap(true);
  Staff = new tInstStaff(Layout_Examples);
  Staff->SetZoom(100);
  Staff->SetInstrumentManager(MngrStandalone);
  // The example's paper is the exercise staff's: its background picture, not bare white.
  auto* staffImages = new tImagesStaff(this);
  if (gAssetContainer)
    staffImages->SetStaffBackground(gAssetContainer->GetBitmap(QStringLiteral("AID_Staff_Background")));
  Staff->SetFrames(staffImages);
  Label_ExampleStaff = MakeLabel(Staff, 14);
  // Dark grey replaces MakeLabel's white because this caption sits on the staff paper.
  Label_ExampleStaff->setStyleSheet(QStringLiteral("color: #404040; background: transparent;"));
  ToneLadder = new tInstToneLadder(Layout_Examples);
  ToneLadder->SetInstrumentManager(MngrStandalone);
  ToneLadder->setVisible(false);
  Label_ExampleToneLadder = MakeLabel(ToneLadder, 14);
  ListBox_ExampleList = new QListWidget(Layout_Examples);
  ListBox_ExampleList->setFrameShape(QFrame::NoFrame);
  ListBox_ExampleList->setStyleSheet(
      QStringLiteral("QListWidget { background: transparent; color: #FFFFFF; }"
                     "QListWidget::item { border-bottom: 1px solid #33FFFFFF; }"
                     "QListWidget::item:selected { background: #402F6FD0; color: #FFFFFF; }"));
  ListBox_ExampleList->setVisible(false);
  connect(ListBox_ExampleList, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* aItem) { ListBox_ExampleListItemClick(ListBox_ExampleList->row(aItem)); });
  Layout_Buttons = new tPanel(Layout_Examples, QColor(Qt::transparent), QColor(), [this] { Layout_ButtonsResize(); });
  Button_NewExample = MakeButton(Layout_Buttons, "ButtonBlueStyle");
  Button_Play = MakeButton(Layout_Buttons, "ButtonBlueStyle");
  Button_Play2 = MakeButton(Layout_Buttons, "ButtonBlueStyle");
  // The play buttons pass 1 and 2, the same numbers DoPlayingChanged receives.
  connect(Button_NewExample, &QPushButton::clicked, this, [this] { fVMLessonIntro->NewExample(true); });
  connect(Button_Play, &QPushButton::clicked, this, [this] { fVMLessonIntro->DoPlayClicked(1); });
  connect(Button_Play2, &QPushButton::clicked, this, [this] { fVMLessonIntro->DoPlayClicked(2); });

  Rectangle_Bottombar = new tPanel(Rectangle_Main, QColor::fromRgba(0x5A000000));
  SkinButton_LessonInfo = MakeIconButton(Rectangle_Bottombar, tVectorSymbolID::vsBracketUp);
  SkinButton_LessonInfo->SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaTextTrailing);
  SkinButton_LessonInfo->SetVectorSymbolOffsetX(15);
  SkinButton_LessonInfo->resize(518, 33);
  // Clicking the lesson info button takes the same path as Begin; DoShow enables it only in
  // drop-down mode.
  SkinButton_LessonInfo->OnClick = [this] { Button_BeginClick(); };
  Button_Begin = MakeButton(Rectangle_Bottombar, "ButtonOrangeStyle");
  Button_Begin->resize(160, 33);
  connect(Button_Begin, &QPushButton::clicked, this, [this] { Button_BeginClick(); });

  // The view model is created after the widgets because its callbacks, set next, touch them.
  fVMLessonIntro = std::make_unique<tVMLessonIntro>(MngrStandalone);
  fVMLessonIntro->OnExampleListChanged = [this](tSender, bool aHasList) { DoExampleListChanged(aHasList); };
  fVMLessonIntro->OnPlayingChanged = [this](tSender, int32_t aButton) { DoPlayingChanged(aButton); };
  fVMLessonIntro->OnLessonChanged = [this](tSender) { DoLessonChanged(); };
  // Example changes need nothing here, so the callback is empty.
  fVMLessonIntro->OnExampleChanged = [](tSender, tVoiceListStaff*) {};
  fVMLessonIntro->OnBackgroundChanged = [this](tSender) { DoBackgroundChanged(); };
  // Both registrations are removed again in the destructor.
  gProgStr.AddNotifyMeOnLoad(this, &tLessonIntroFrame::LoadLanguage, cCaller);
  tGUINotify::AddNotifyEvent(tGUINotifyEvent(this, &tLessonIntroFrame::UpdateFromUserSettings), cCaller);
  AttachHelpTopics();
  // The width DoLessonChanged uses whenever the lesson has examples.
  fDesignWidthTag = cDesignWidth;
  Rectangle_Main->resize(cDesignWidth, cDesignHeight);
  // Fills the fixed texts once; later language loads come through the notification.
  LoadLanguage(nullptr);
}

tLessonIntroFrame::~tLessonIntroFrame()
{
  // Notifications are removed first so no callback reaches a frame that is being torn down; the
  // view model goes before the instrument manager is detached.
  gProgStr.RemoveNotify(this, &tLessonIntroFrame::LoadLanguage);
  tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, &tLessonIntroFrame::UpdateFromUserSettings));
  fVMLessonIntro.reset();
  Staff->SetInstrumentManager(nullptr);
  ToneLadder->SetInstrumentManager(nullptr);
  // While shown, the panel belongs to another parent that would not delete it with this frame, so
  // it is deleted here; as the frame's own child Qt deletes it anyway.
  if (Rectangle_Main && Rectangle_Main->parent() != this)
    delete Rectangle_Main.data();
}

void tLessonIntroFrame::AttachHelpTopics()
{
  using enum tReferencePoint;
  // Each widget gets a help string ID, an offset and the reference point the hint is placed from.
  tHelpTopics::Add(SkinButton_Back, 6650, 0, 0, rpsCenter);
  tHelpTopics::Add(Label_LessonTitle, 6640, 0, 0, rpsCenter);
  tHelpTopics::Add(SkinButton_LessonInfo, 6642, 0, 0, rpsCenter);
  tHelpTopics::Add(HtmlText, 6644, 100, 50, rpsTopLeft);
  tHelpTopics::Add(Staff, 6646, 150, 80, rpsTopLeft);
  // The staff and the tone ladder share one help topic, since only one of them is visible.
  tHelpTopics::Add(ToneLadder, 6646, 150, 80, rpsTopLeft);
  tHelpTopics::Add(ListBox_ExampleList, 6648, 50, 65, rpsTopLeft);
  tHelpTopics::Add(Button_Begin, 6654, 0, 0, rpsCenter);
}

void tLessonIntroFrame::CreateShow(QWidget* aParent, bool aIsDropDown)
{
  // On the first call aParent also becomes the frame's Qt owner.
  if (!gLessonIntroFrame)
    gLessonIntroFrame = new tLessonIntroFrame(aParent);
  gLessonIntroFrame->DoShow(aParent, aIsDropDown);
}

tLessonIntroFrame* tLessonIntroFrame::Instance()
{
  return gLessonIntroFrame;
}

void tLessonIntroFrame::LoadLanguage(tSender /*aSender*/)
{
  Button_NewExample->setText(tProgStr::EscapeAmp(gProgStr.Lines(4379)));
  Label_ExampleStaff->setText(gProgStr.Lines(4375));
  Label_ExampleToneLadder->setText(gProgStr.Lines(4375));
  Label_ExerciseTask->setText(gProgStr.Lines(4377));
}

void tLessonIntroFrame::UpdateFromUserSettings(tSender /*aSender*/, tGUINotifyEventType aEventType)
{
  // Only logins and preference changes can switch the staff style.
  if (aEventType != tGUINotifyEventType::gnyAfterUserLogin && aEventType != tGUINotifyEventType::gnyPreferencesChanged)
    return;
  tLoginUser* user = CurrentLoginUser();
  // Without a logged-in user the staff falls back to the classical style.
  const bool jazz = user && user->Preferences().GetOption(tUserSettingBoolean::usbStaffJazzStyle);
  Staff->SetTTFStyle(jazz ? tTTFStyle::ttJazz : tTTFStyle::ttClassical);
}

// ---------------------------------------------------------------------------------------------
// Showing

void tLessonIntroFrame::DoShow(QWidget* aParent, bool aIsDropDown)
{
  fIsDropDown = aIsDropDown;
  // The view model is prepared before the buttons and icon read its state.
  fVMLessonIntro->PrepareToShow();
  SkinButton_Back->setVisible(!aIsDropDown);
  // The lesson info button is active, and shows its symbol, only in drop-down mode.
  SkinButton_LessonInfo->setEnabled(aIsDropDown);
  SkinButton_LessonInfo->SetVectorSymbolVisible(aIsDropDown);
  // Begin sits in the bottom bar: the drop-down hides it.
  Button_Begin->setVisible(!aIsDropDown);
  if (aIsDropDown)
    Button_Begin->setText(tProgStr::EscapeAmp(gProgStr.Lines(5114)));
  UpdateCourseIcon();
  // The description stays hidden until SetAnimationFinished(true), and Button_BeginClick ignores
  // clicks until then.
  HtmlText->setVisible(false);
  // A null parent keeps the panel inside the frame.
  Rectangle_Main->setParent(aParent ? aParent : static_cast<QWidget*>(this));
  Rectangle_Main->setVisible(true);
  Rectangle_Main->raise();
  // Empty bounds make ParentPositionChanged use the new parent's own rect.
  ParentPositionChanged(QRectF());
}

void tLessonIntroFrame::SetAnimationFinished(bool aIsShowing, const QString& /*aCaller*/)
{
  // After sliding in, the description is shown; after sliding out, the panel is hidden and
  // returned to the frame.
  HtmlText->setVisible(aIsShowing);
  if (!aIsShowing && Rectangle_Main) {
    Rectangle_Main->setVisible(false);
    Rectangle_Main->setParent(this);
  }
}

void tLessonIntroFrame::UpdateCourseIcon()
{
  QImage icon;
  // A null image means no course icon, which hides the icon label.
  fVMLessonIntro->AssignCourseImageToBitmap(&icon);
  if (!icon.isNull()) {
    fImageCourseIcon->setPixmap(QPixmap::fromImage(icon));
    fImageCourseIcon->setVisible(true);
  } else {
    fImageCourseIcon->setVisible(false);
  }
  ArrangeTitle();
}

void tLessonIntroFrame::ArrangeTitle()
{
  // The title label is sized to its measured text width plus 2 and the full bar height; the icon
  // is a square as tall as the font, centred vertically in the bar.
  const QFontMetricsF metrics(Label_LessonTitle->font());
  const double w = metrics.horizontalAdvance(Label_LessonTitle->text());
  const double h = metrics.height();
  const double barWidth = Rectangle_Topbar->width();
  Label_LessonTitle->setGeometry(int(std::lround(TitleX(barWidth, w))), 0, int(std::ceil(w)) + 2, cBarHeight);
  // Icon geometry is skipped for an empty title or a hidden icon.
  if (w > 0 && h > 0 && !fImageCourseIcon->isHidden()) {
    const double iconSize = h;
    const double titleY = Label_LessonTitle->y();
    fImageCourseIcon->setGeometry(int(std::lround(IconX(barWidth, w, iconSize))),
                                  int(std::lround(titleY + (cBarHeight - iconSize) / 2)), int(std::lround(iconSize)),
                                  int(std::lround(iconSize)));
  }
}

void tLessonIntroFrame::DoLessonChanged()
{
  tCourseLesson* lesson = fVMLessonIntro->Lesson();
  // 1. The current-lesson button.
  QString lessonShort;
  iMainWindowServices* services = MainWindowServices();
  // The main view model's short lesson text is preferred, then the lesson's numbered title; with
  // neither, the button text is just the space.
  if (tVMMain* vm = services ? services->VMMain() : nullptr)
    lessonShort = vm->GetCurrentLessonShort(lesson);
  else if (lesson)
    lessonShort = lesson->GetNumberedTitle();
  SkinButton_LessonInfo->SetText(tProgStr::EscapeAmp(AccidentalSignsForDisplay(lessonShort) + QLatin1Char(' ')));
  // 2. The title (a label: "&" is shown as it is).
  Label_LessonTitle->setText(lesson ? AccidentalSignsForDisplay(lesson->GetNumberedTitle()) : QString());
  ArrangeTitle();
  // 3. The instrument.
  const bool ladder = fVMLessonIntro->ExamplesInstrument() == tInstrumentType::instToneLadder;
  ToneLadder->setVisible(ladder);
  Staff->setVisible(!ladder);
  // 4. The description.
  HtmlText->clear();
  // The callback records the font size the description ends up with in fHtmlTextFontSize.
  tHtml::SetHtPanelText(lesson ? lesson->GetDescriptionHTML() : QString(), *HtmlText, true,
                        [this](int32_t aFontSize) { fHtmlTextFontSize = aFontSize; });
  // 5. The example column.
  const bool examples = fVMLessonIntro->HasExamples();
  Layout_Examples->setVisible(examples);
  int wanted;
  if (examples) {
    // Updates are off while the column's contents change, so it repaints only once.
    Layout_Examples->setUpdatesEnabled(false);
    const bool exerciseLesson = !fVMLessonIntro->IsInstructionLesson();
    Label_ExerciseTask->setVisible(exerciseLesson);
    Label_ExampleDescription->setVisible(exerciseLesson);
    Label_ExampleDescription->setText(fVMLessonIntro->GetExampleDescription());
    Button_NewExample->setVisible(fVMLessonIntro->IsNewExampleButtonVisible());
    Button_Play->setText(tProgStr::EscapeAmp(fVMLessonIntro->GetPlayButtonText()));
    Button_Play2->setVisible(fVMLessonIntro->Has2PlayButtons());
    if (fVMLessonIntro->Has2PlayButtons())
      Button_Play2->setText(tProgStr::EscapeAmp(fVMLessonIntro->GetPlayButton2Text()));
    Layout_ExamplesResize();
    Layout_ButtonsResize();
    Layout_Examples->setUpdatesEnabled(true);
    // With examples the width comes from fDesignWidthTag; otherwise WantedWidth uses the screen
    // width, e.g. 1000.4 rounds to 1000 before the cap.
    wanted = fDesignWidthTag;
  } else {
    wanted = WantedWidth(false, ScreenMetrics.ScreenSize.width());
  }
  // 6. The panel's width.
  if (wanted != Rectangle_Main->width()) {
    Rectangle_Main->resize(wanted, Rectangle_Main->height());
    ParentPositionChanged(QRectF());
  }
  LayoutPanel();
  // 7. Begin and its help topic.
  if (!fIsDropDown)
    Button_Begin->setText(tProgStr::EscapeAmp(fVMLessonIntro->GetBeginButtonText()));
  tHelpTopics::ModifyStringID(Button_Begin, BeginHelpStringID());
}

int tLessonIntroFrame::BeginHelpStringID() const
{
  // Exercise lessons use help string 6654; instruction lessons use 6650 for the last lesson and
  // 6653 otherwise.
  if (!fVMLessonIntro->IsInstructionLesson())
    return 6654;
  return fVMLessonIntro->IsLastLesson() ? 6650 : 6653;
}

void tLessonIntroFrame::DoExampleListChanged(bool aHasList)
{
  if (aHasList) {
    ListBox_ExampleList->setUpdatesEnabled(false);
    ListBox_ExampleList->clear();
    QStringList names;
    fVMLessonIntro->GetExampleList(names);
    // The row height depends on how many examples there are.
    const int itemHeight = ListItemHeight(int(names.size()));
    QFont font = ListBox_ExampleList->font();
    font.setPixelSize(18);
    for (const QString& name : names) {
      // The nine leading spaces leave room for the play symbol drawn at the item's left.
      auto* item = new QListWidgetItem(QString(9, QLatin1Char(' ')) + name, ListBox_ExampleList);
      item->setFont(font);
      item->setForeground(Qt::white);
      item->setSizeHint(QSize(0, itemHeight));
      // The play symbol at the item's left; clicks go to the item.
      auto* cell = new QWidget();
      // The cell and its symbol let mouse events through, so clicks reach the list item.
      cell->setAttribute(Qt::WA_TransparentForMouseEvents);
      auto* symbol = new tCtrlSkinBtnIcon(cell);
      symbol->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_Transparent);
      symbol->SetVectorSymbolID(tVectorSymbolID::vsCirclePlay);
      symbol->SetVectorSymbolScale(0.75);
      symbol->SetVectorSymbolOffsetY(-3);
      symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
      symbol->setGeometry(4, 3, 40, itemHeight - 3);
      ListBox_ExampleList->setItemWidget(item, cell);
    }
    // The first example is preselected whenever the list has items.
    if (ListBox_ExampleList->count() > 0)
      ListBox_ExampleList->setCurrentRow(0);
    // The row height is kept as a property so Layout_ExamplesResize can size the list.
    ListBox_ExampleList->setProperty("ItemHeight", itemHeight);
    // Chord progressions use zoom 100 and half of the space for the list; scales use zoom 110, and
    // anything else 120, both with 0.63.
    switch (fVMLessonIntro->GetToneDefinitionType()) {
      case tToneDefinitionType::tdtChordProgression:
        Staff->SetZoom(100);
        fListShare = 0.5;
        break;
      case tToneDefinitionType::tdtScale:
        Staff->SetZoom(110);
        fListShare = 0.63;
        break;
      default:
        Staff->SetZoom(120);
        fListShare = 0.63;
        break;
    }
    ListBox_ExampleList->setUpdatesEnabled(true);
  } else {
    // Without a list the zoom returns to 100; fListShare keeps its last value.
    Staff->SetZoom(100);
  }
  // The example list and the play-button row are never shown together.
  ListBox_ExampleList->setVisible(aHasList);
  Layout_Buttons->setVisible(!aHasList);
  Button_Play->setVisible(!aHasList);
  Layout_ExamplesResize();
}

void tLessonIntroFrame::DoPlayingChanged(int aButton)
{
  // The button that is playing shows string 805, and the other keeps its normal text; any other
  // number restores both.
  Button_Play->setText(tProgStr::EscapeAmp(aButton == 1 ? gProgStr.Lines(805) : fVMLessonIntro->GetPlayButtonText()));
  Button_Play2->setText(tProgStr::EscapeAmp(aButton == 2 ? gProgStr.Lines(805) : fVMLessonIntro->GetPlayButton2Text()));
}

void tLessonIntroFrame::DoBackgroundChanged()
{
  // The old height tells whether a background existed before; only the first loaded one (old
  // height 0) is placed right away.
  const double oldHeight = fBackground.height();
  fBackground = QImage();
  fVMLessonIntro->AssignCourseBackgroundImageToBitmap(&fBackground);
  // On failure fBackground stays null, so BackgroundBounds returns an empty rect and the picture
  // is hidden at the next resize.
  if (fBackground.isNull()) {
    kvWarnInternal(QStringLiteral("tLessonIntroFrame.DoBackgroundChanged: Background image not loaded"));
    Image_Background->clear();
    return;
  }
  Image_Background->setPixmap(QPixmap::fromImage(fBackground));
  if (oldHeight <= 0)
    Rectangle_MainResize();
}

// ---------------------------------------------------------------------------------------------
// Layout

void tLessonIntroFrame::ParentPositionChanged(const QRectF& aParentBounds)
{
  QRectF bounds = aParentBounds;
  // Whenever the panel sits in another widget, that widget's rect replaces aParentBounds; in the
  // frame itself the given bounds are kept and a warning is logged.
  if (auto* parent = Rectangle_Main ? Rectangle_Main->parentWidget() : nullptr; parent && parent != this)
    bounds = QRectF(parent->rect());
  else
    kvWarnInternal(QStringLiteral("tLessonIntroFrame.ParentPositionChanged: Rectangle_Main.Parent not TControl"));
  // Nowhere to lay out yet (the panel is not in a parent): the panel keeps its size.
  if (bounds.isEmpty())
    return;
  // The panel's current width is the input, so a width set just before in DoLessonChanged carries
  // through.
  const QRectF panel = PanelBounds(bounds, Rectangle_Main->width());
  Rectangle_Main->setGeometry(panel.toRect());
  ArrangeTitle();
}

void tLessonIntroFrame::Rectangle_MainResize()
{
  const QRectF image = BackgroundBounds(QSizeF(Rectangle_Main->size()), QSizeF(fBackground.size()));
  if (image.isEmpty()) {
    Image_Background->setVisible(false);
    return;
  }
  Image_Background->setVisible(true);
  Image_Background->setGeometry(image.toRect());
  // The picture is lowered beneath the bars, text and example column.
  Image_Background->lower();
}

void tLessonIntroFrame::LayoutPanel()
{
  // The QPointer is null once the panel has been deleted.
  if (!Rectangle_Main)
    return;
  const int w = Rectangle_Main->width();
  const int h = Rectangle_Main->height();
  Rectangle_Topbar->setGeometry(0, 0, w, cBarHeight);
  SkinButton_Back->setGeometry(0, 0, 66, cBarHeight);
  // Fixed pixel layout: back 66 wide at the left, help 64 at the right, lesson info 518x33
  // centred, and Begin 160x33 with 12 from the right edge, both centred vertically in the bar.
  SkinButton_Help->setGeometry(w - 64, 0, 64, cBarHeight);
  Rectangle_Bottombar->setGeometry(0, h - cBarHeight, w, cBarHeight);
  SkinButton_LessonInfo->setGeometry((w - 518) / 2, (cBarHeight - 33) / 2, 518, 33);
  Button_Begin->setGeometry(w - 160 - 12, (cBarHeight - 33) / 2, 160, 33);
  const int contentTop = cBarHeight;
  const int contentHeight = h - 2 * cBarHeight;
  // isHidden is used rather than isVisible, since isVisible is false while the panel itself is not
  // yet shown.
  const bool examples = !Layout_Examples->isHidden();
  if (examples)
    Layout_Examples->setGeometry(w - cExamplesWidth, contentTop, cExamplesWidth, contentHeight);
  const int htmlRight = examples ? w - cExamplesWidth : w;
  // The description fills the space left of the column, inset 21 left, 11 top, 4 right and 1
  // bottom.
  HtmlText->setGeometry(21, contentTop + 11, htmlRight - 21 - 4, contentHeight - 11 - 1);
  ArrangeTitle();
}

void tLessonIntroFrame::Layout_ButtonsResize()
{
  const double rowWidth = Layout_Buttons->width();
  // Three equal widths with two 4-pixel gaps. Example: row 300 gives widths 97.33 (rounded to 97)
  // at x 0, 101 and 203.
  const double width = (rowWidth - 8) / 3;
  const int h = Layout_Buttons->height();
  const std::array<QPushButton*, 3> buttons{Button_NewExample, Button_Play, Button_Play2};
  for (int i = 0; i < 3; ++i)
    buttons[size_t(i)]->setGeometry(int(std::lround(i * (width + 4))), 0, int(std::lround(width)), h);
}

void tLessonIntroFrame::Layout_ExamplesResize()
{
  const int w = Layout_Examples->width();
  const int h = Layout_Examples->height();
  const int margin = 12;
  int y = 11;
  // From the top: the task line (28), then the description (40 plus a 4-pixel gap); the instrument
  // starts below them.
  Label_ExerciseTask->setGeometry(margin, y, w - 2 * margin, 28);
  y += 28;
  Label_ExampleDescription->setGeometry(margin, y, w - 2 * margin, 40);
  y += 44;
  const int staffTop = y;
  const int bottomMargin = 12;
  int bottom = h - bottomMargin;
  // From the bottom: the 44-pixel button row plus an 8-pixel gap, then the list; the staff or tone
  // ladder takes what remains, never less than 0.
  if (!Layout_Buttons->isHidden()) {
    Layout_Buttons->setGeometry(margin, bottom - 44, w - 2 * margin, 44);
    bottom -= 44 + 8;
  }
  if (!ListBox_ExampleList->isHidden()) {
    // The space is measured from staffTop to the bottom margin, leaving out the buttons, which
    // never show together with the list.
    const double available = std::trunc(double(h) - staffTop - bottomMargin);
    const int itemHeight = ListBox_ExampleList->property("ItemHeight").toInt();
    const int listHeight =
        ExampleListHeight(available, fListShare, itemHeight, ListBox_ExampleList->count(), Staff->GetMinimumHeight());
    ListBox_ExampleList->setGeometry(margin, bottom - listHeight, w - 2 * margin, listHeight);
    bottom -= listHeight + 8;
  }
  // Both instruments get the same rect; only the one for the lesson's instrument is visible.
  const QRect instrument(margin, staffTop, w - 2 * margin, std::max(0, bottom - staffTop));
  Staff->setGeometry(instrument);
  ToneLadder->setGeometry(instrument);
  Label_ExampleStaff->setGeometry(0, 2, instrument.width(), 20);
  Label_ExampleToneLadder->setGeometry(0, 2, instrument.width(), 20);
}

// ---------------------------------------------------------------------------------------------
// User actions

void tLessonIntroFrame::Button_BeginClick()
{
  // During the slide the description is hidden: Begin waits for the frame to be in place.
  if (HtmlText->isHidden())
    return;
  // A successful begin hides the description and closes the drop-down view; on the last
  // instruction lesson a refused begin goes home like Back.
  if (fVMLessonIntro->DoBeginClicked()) {
    HtmlText->setVisible(false);
    if (iMainWindowServices* services = MainWindowServicesOrWarn(QStringLiteral("tLessonIntroFrame.Button_BeginClick")))
      services->ShowDropDownView(false, true);
  } else if (fVMLessonIntro->IsInstructionLesson() && fVMLessonIntro->IsLastLesson()) {
    Button_BackClick();
  }
}

void tLessonIntroFrame::Button_BackClick()
{
  // Without main window services the click does nothing.
  if (iMainWindowServices* services = MainWindowServicesOrWarn(QStringLiteral("tLessonIntroFrame.Button_BackClick")))
    services->SpeedButton_HomeClick(this);
}

void tLessonIntroFrame::SkinButton_HelpClick()
{
  // Help opens the info layer over the panel.
  tInfoLayerFrame::CreateShow(Rectangle_Main, MainWindowShowWindowAction(), nullptr);
}

void tLessonIntroFrame::ListBox_ExampleListItemClick(int aIndex)
{
  // A negative index, or a list with no current row, is ignored.
  if (aIndex >= 0 && ListBox_ExampleList->currentRow() >= 0)
    fVMLessonIntro->DoExampleItemClicked(aIndex);
}

void tLessonIntroFrame::HtmlTextOnUrlClick(const QUrl& aUrl)
{
  QString href;
  // Only links that parse into an href are opened.
  if (tHtml::ParseUrlElement(aUrl, href))
    OpenTextLink(href, QStringLiteral("tLessonIntroFrame.HtmlTextOnUrlClick"));
}

void FreeLessonIntroFrame()
{
  // Deletes nothing when no frame was made; the destructor also deletes a panel still sitting in
  // another parent.
  delete gLessonIntroFrame.data();
}
