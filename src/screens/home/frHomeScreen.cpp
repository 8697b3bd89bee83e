// The home screen frame: structure, creation, texts, notifications, showing and hiding, the live
// information, the one-time hint, the branding picture, the teacher view and the online status.
#include "screens/home/frHomeScreen.h"

#include "screens/home/frHomeScreen_Internal.h"
#include "controls/dmStyling.h"
#include "controls/uCtrlCollection.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCustomListBoxItems.h"
#include "controls/uHelpHints.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uFontNames.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uOSCommon_Forms.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/frCustomMessageBox.h"
#include "kernel/frInfoLayer.h"
#include "kernel/iMainWindowServices.h"
#include "online/uCloudSync.h"
#include "screens/results/frCloudLogin.h"
#include "users/uLogin.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kvHomeScreen {

// Builds the proportional font at the given pixel size, rounded to the nearest integer and never
// below 1, and then makes it thin; a size of 0.4 rounds to 0 and is raised to 1.
QFont ThinFont(double aPixelSize)
{
  QFont font{QString::fromLatin1(cFontProportional)};
  font.setPixelSize(std::max(1, int(std::lround(aPixelSize))));
  OSFontSetThin(font);
  return font;
}

// The label's colour lives only in its style sheet, written as #AARRGGBB so that the alpha
// survives, together with a transparent background. The pixel size is rounded and kept at 1 or
// more, as in ThinFont.
QLabel* MakeLabel(QWidget* aParent, double aFontSize, tAlphaColor aColor, Qt::Alignment aAlignment)
{
  auto* label = new QLabel(aParent);
  QFont font{QString::fromLatin1(cFontProportional)};
  font.setPixelSize(std::max(1, int(std::lround(aFontSize))));
  label->setFont(font);
  label->setStyleSheet(
      QStringLiteral("color: %1; background: transparent;").arg(ToQColor(aColor).name(QColor::HexArgb)));
  label->setAlignment(aAlignment);
  return label;
}

// Replaces the label's whole style sheet with the same colour-and-transparent rule that MakeLabel
// writes, so any other rule set on the label before is lost.
void SetLabelColor(QLabel* aLabel, tAlphaColor aColor)
{
  aLabel->setStyleSheet(
      QStringLiteral("color: %1; background: transparent;").arg(ToQColor(aColor).name(QColor::HexArgb)));
}

// The styling module's sheet for the lookup name comes first. Only when it has none does
// HomeStyleSheet's built-in sheet apply, and when neither knows the name the button gets an empty
// sheet.
QPushButton* MakeStyledButton(QWidget* aParent, const QString& aStyleLookup)
{
  auto* button = new QPushButton(aParent);
  QString sheet = TDataModule_Styling::StyleSheet(aStyleLookup);
  if (sheet.isEmpty())
    sheet = HomeStyleSheet(aStyleLookup);
  button->setStyleSheet(sheet);
  // Keyboard focus never lands on these buttons; they react to the mouse only.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// Knows three lookup names. Any other name gives an empty string, which MakeStyledButton passes on
// unchanged. The 30-pixel radius of the first sheet makes a 60-pixel button a full circle.
QString HomeStyleSheet(const QString& aStyleLookup)
{
  // The round tool buttons: no face of their own, a faint ring while hovered.
  if (aStyleLookup == QLatin1String("transparentcirclebuttonstyle"))
    return QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 30px; }"
                          "QPushButton:hover { background-color: rgba(255, 255, 255, 22); }"
                          "QPushButton:pressed { background-color: rgba(255, 255, 255, 40); }");
  // The step buttons of the lesson choice: a half-transparent dark bar.
  if (aStyleLookup == QLatin1String("ButtonSemiTransStyle"))
    return QStringLiteral(
        "QPushButton { background-color: rgba(0, 0, 0, 90); border: 1px solid rgba(255, 255, 255, 40);"
        " border-radius: 4px; }"
        "QPushButton:hover { background-color: rgba(255, 255, 255, 30); }"
        "QPushButton:pressed { background-color: rgba(255, 255, 255, 50); }");
  // The round "i" beside the course title.
  if (aStyleLookup == QLatin1String("ButtonInfoTransparentStyle"))
    return QStringLiteral("QPushButton { background: transparent; color: #C0C0C0; border: 2px solid #C0C0C0;"
                          " border-radius: 16px; font-weight: bold; }"
                          "QPushButton:hover { color: #FFFFFF; border-color: #FFFFFF; }");
  // Unknown names, for example "ButtonOrangeStyle", end here.
  return {};
}

// Without the global asset container a null image comes back, and SetLabelImage then clears the
// label.
QImage AssetBitmap(const QString& aAssetID)
{
  if (!gAssetContainer)
    return {};
  return gAssetContainer->GetBitmap(aAssetID);
}

void SetLabelImage(QLabel* aLabel, const QImage& aImage)
{
  // A null image clears the label, so a missing asset leaves no old picture behind.
  if (aImage.isNull())
    aLabel->clear();
  else
    aLabel->setPixmap(QPixmap::fromImage(aImage));
}

QRect Rounded(const QRectF& aRect)
{
  // Each of x, y, width and height is rounded on its own, half away from zero: (10.5, 2.4, 99.6,
  // 20.5) becomes (11, 2, 100, 21).
  return QRect(int(std::lround(aRect.x())), int(std::lround(aRect.y())), int(std::lround(aRect.width())),
               int(std::lround(aRect.height())));
}

}  // namespace kvHomeScreen

using namespace kvHomeScreen;

namespace {

// The context name given to both notification registrations and reported with any exception thrown
// during construction.
const QString cCreate = QStringLiteral("tHomeScreenFrame.Create");
// 8 << 20 bytes is 8 MiB, the largest branding file ReadBrandingPicture accepts.
constexpr qint64 cMaxBrandingBytes = qint64(8) << 20;
// The largest width or height, in pixels, that a branding picture may have.
constexpr int cMaxBrandingSide = 4096;

// The notices under the live information (the beta program's wording).
const QString cLongNotice = QStringLiteral(
    "This is a fully functional beta version.<br><br>Please report any errors or unexpected behavior, and if "
    "possible, include a screen dump showing the situation.<br><br>\u2709 <a href=\"EmailFeedback\">Report issue "
    "&gt;&gt;</a>");
// The short notice is appended under a received live-information text; the long one stands alone
// when no text arrives. Their "EmailFeedback" link target is caught by
// HtPanel_CourseDescriptionUrlClick, which sends the feedback mail.
const QString cShortNotice =
    QStringLiteral("This is a fully functional beta version.<br>Please report unexpected behavior.<br>\u2709 <a "
                   "href=\"EmailFeedback\">Report issue &gt;&gt;</a>");

// A read-only HTML view with no frame, scroll bars or background of its own. Links react to the
// mouse, but the browser follows none of them itself, so anchorClicked reaches the frame's handler
// and the shown text stays in place.
QTextBrowser* MakeHtmlPanel(QWidget* aParent)
{
  auto* panel = new QTextBrowser(aParent);
  panel->setFrameShape(QFrame::NoFrame);
  panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  panel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  panel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  panel->setOpenLinks(false);
  panel->setOpenExternalLinks(false);
  panel->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
  // With the viewport's own fill off, the painted rectangle under the panel shows through.
  panel->viewport()->setAutoFillBackground(false);
  panel->document()->setDocumentMargin(4);
  return panel;
}

// A round tool button with its picture filling it.
QPushButton* MakeRoundButton(QWidget* aParent, QLabel*& aImage, int aSize)
{
  // The "transparentcirclebuttonstyle" sheet rounds the button fully only at a size of 60, its
  // radius being 30.
  QPushButton* button = MakeStyledButton(aParent, QStringLiteral("transparentcirclebuttonstyle"));
  button->resize(aSize, aSize);
  // The picture label is handed back through aImage, so that the caller can set its picture later.
  aImage = new QLabel(button);
  aImage->setScaledContents(true);
  // Clicks and the Enter and Leave events used for hover captions pass through the picture to the
  // button.
  aImage->setAttribute(Qt::WA_TransparentForMouseEvents);
  aImage->setGeometry(0, 0, aSize, aSize);
  return button;
}

tCtrlSkinBtn* MakeSkinButton(QWidget* aParent, tSkinBtnHost* aHost, QSize aSize)
{
  // The host supplies the button's look; the caller places it.
  auto* button = new tCtrlSkinBtn(aParent);
  button->SetSkinBtnHost(aHost);
  button->resize(aSize);
  return button;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Painted helpers

tCalloutRectangle::tCalloutRectangle(QWidget* aParent, QColor aFill, double aCornerRadius, double aCalloutWidth,
                                     double aCalloutLength, double aCalloutOffset, QColor aEdge)
    : QWidget(aParent), fFill(aFill), fCornerRadius(aCornerRadius), fCalloutWidth(aCalloutWidth),
      fCalloutLength(aCalloutLength), fCalloutOffset(aCalloutOffset), fEdge(aEdge)
{
  // A top margin as long as the point keeps the contents below the point, inside the body.
  setContentsMargins(0, int(aCalloutLength), 0, 0);
}

QPainterPath tCalloutRectangle::Outline(double aInset) const
{
  QPainterPath path;
  // The body starts below the point, at y = fCalloutLength, and is inset on every side by aInset.
  const QRectF body =
      QRectF(0, fCalloutLength, width(), height() - fCalloutLength).adjusted(aInset, aInset, -aInset, -aInset);
  path.addRoundedRect(body, fCornerRadius, fCornerRadius);
  // The point's base reaches half a pixel into the body, so that the two join without a seam.
  QPainterPath callout;
  // With a width of 23, a length of 11, an offset of 48 and no inset, the base runs from x 48 to
  // 71 at y 11.5 and the tip stands at x 59.5, y 0.
  callout.moveTo(fCalloutOffset, body.top() + 0.5);
  callout.lineTo(fCalloutOffset + fCalloutWidth / 2, aInset);
  callout.lineTo(fCalloutOffset + fCalloutWidth, body.top() + 0.5);
  callout.closeSubpath();
  // The union is a single path, so filling or stroking it draws no line between the point and the
  // body.
  return path.united(callout);
}

void tCalloutRectangle::paintEvent(QPaintEvent* /*aEvent*/)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Without an edge colour the outline is only filled, at no inset.
  if (!fEdge.isValid()) {
    painter.fillPath(Outline(), fFill);
    return;
  }
  // The line's middle half a pixel inside the widget, so that it is drawn whole.
  painter.setPen(QPen(fEdge, 1));
  painter.setBrush(fFill);
  painter.drawPath(Outline(0.5));
}

tHomeRectangle::tHomeRectangle(QWidget* aParent, QColor aFill, QColor aStroke, double aCornerRadius)
    : QWidget(aParent), fFill(aFill), fStroke(aStroke), fCornerRadius(aCornerRadius)
{}

void tHomeRectangle::paintEvent(QPaintEvent* /*aEvent*/)
{
  // Fully transparent rectangles with no stroke, such as the layout pages, paint nothing at all.
  if (fFill.alpha() == 0 && !fStroke.isValid())
    return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A half-pixel inset keeps a 1-pixel stroke wholly inside the widget.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // An invalid stroke colour means no outline is drawn.
  painter.setPen(fStroke.isValid() ? QPen(fStroke) : QPen(Qt::NoPen));
  painter.setBrush(fFill);
  painter.drawRoundedRect(r, fCornerRadius, fCornerRadius);
}

void tHomeRectangle::mouseReleaseEvent(QMouseEvent* aEvent)
{
  QWidget::mouseReleaseEvent(aEvent);
  // OnClick fires only when the button is released inside the rectangle; a press dragged out and
  // released outside does not count.
  if (OnClick && rect().contains(aEvent->position().toPoint()))
    HomeGuarded("tHomeRectangle.Click", OnClick);
}

void tHomeRectangle::resizeEvent(QResizeEvent* aEvent)
{
  QWidget::resizeEvent(aEvent);
  // The layout pages use this to lay out their parts again after each size change.
  if (OnResize)
    OnResize();
}

// ---------------------------------------------------------------------------------------------
// Placement rules

tHomeScreenFrame::tModeListPlacement tHomeScreenFrame::PlaceModeList(int aCount, double aTop, double aPageWidth,
                                                                     double aPageHeight, bool aTeacherSwitchShown)
{
  // The list takes the room between aTop and a bottom that stands one maximum item height plus 3
  // above the page's bottom, and one more item height higher when the teacher switch shows.
  tModeListPlacement placement;
  // With no items the placement keeps its default values.
  if (aCount <= 0)
    return placement;
  double bottom = aPageHeight - cMaxModeItemHeight - 3;
  if (aTeacherSwitchShown)
    bottom -= cMaxModeItemHeight;
  const double room = bottom - aTop;
  // The items share the room evenly, truncated to whole pixels.
  double h = std::trunc(room / aCount);
  double y = aTop;
  double height = room;
  // When the share exceeds the maximum, the items take the maximum height and the list moves down
  // by a fifth of the unused room: with 300 pixels left over, it starts 60 below aTop.
  if (h > cMaxModeItemHeight) {
    y = aTop + (room - cMaxModeItemHeight * aCount) * 0.2;
    height = bottom - y;
    h = cMaxModeItemHeight;
  }
  // On a page 1024 wide, x is 299.6 and the width is min(1024 − 299.6 − 80, 1000) = 644.4.
  const double x = aPageWidth * 0.4 - 110;
  const double width = std::min(aPageWidth - x - 80, 1000.0);
  placement.List = QRectF(x, y, width, height);
  placement.ItemHeight = h;
  // The font is 35 px at item heights of 60 or more and scales in proportion below that: an item
  // height of 48 gives 28 px and a scale of 0.8.
  placement.FontSize = h < 60 ? h / 60 * 35 : 35;
  placement.Scale = placement.FontSize / 35;
  return placement;
}

double tHomeScreenFrame::CustomButtonWidth(double aListWidth, double aLeftMargin, double aScale, double aTextWidth,
                                           double aItemHeight)
{
  // The list width left over after the left margin, a gap of ten times the scale and the text, but
  // never narrower than one item height: 644 − (20 + 8 + 300) gives 316 at a scale of 0.8.
  return std::max(aListWidth - (aLeftMargin + aScale * 10 + aTextWidth), aItemHeight);
}

QRectF tHomeScreenFrame::TrainingModeConfigRect(const QRectF& aList, double aItemHeight, int aCount)
{
  // An item height of zero or less gives an empty rectangle, which also avoids dividing by zero
  // below.
  if (aItemHeight <= 0)
    return {};
  // A square of one item height, placed below the last of aCount items. At the maximum item height
  // it has no shift; at half the maximum it moves 8 pixels to the right.
  return QRectF(aList.x() + (cMaxModeItemHeight / aItemHeight - 1) * 8, aList.y() + aCount * aItemHeight, aItemHeight,
                aItemHeight);
}

QPointF tHomeScreenFrame::StudentViewPos(double aPageWidth, double aPageHeight, int aTag)
{
  // aTag is the switch's distance from the page bottom, fTeacherViewTag. The student half starts
  // at the rounded page centre.
  return QPointF(std::round(aPageWidth * 0.5), aPageHeight - aTag);
}

QPointF tHomeScreenFrame::TeacherViewPos(double aPageWidth, double aPageHeight, double aTeacherWidth, int aTag)
{
  // The teacher half ends 3 pixels past the centre, so the two halves overlap by 3 pixels and meet
  // without a gap.
  return QPointF(std::round(aPageWidth * 0.5) - aTeacherWidth + 3, aPageHeight - aTag);
}

int tHomeScreenFrame::HintTop(int aPageHeight, int aSwitchBottom, int aTextTop)
{
  // The design's hint position, moved down by however much the page is taller than the design.
  int top = cHintY + aPageHeight - cDesignHeight;
  // A negative aSwitchBottom means the switch is hidden. Otherwise the hint moves down until its
  // text top, aTextTop into the hint, stands cHintSwitchGap below the switch. The page-bottom
  // limit of page height − cHintHeight wins over the gap.
  if (aSwitchBottom >= 0)
    top = std::min(std::max(top, aSwitchBottom + cHintSwitchGap - aTextTop), aPageHeight - cHintHeight);
  return top;
}

QRectF tHomeScreenFrame::BrandingRect(QSize aPicture, double aTreeTop, double aMainWidth, double aY)
{
  // Pictures no taller than the room keep their size, and so does a picture with a height of 0.
  double h = aPicture.height();
  double w = aPicture.width();
  // The picture may reach up to 32 pixels above the lesson tree's top.
  const double maxH = std::round(aTreeTop - 32);
  if (h > maxH && h > 0) {
    // The aspect ratio is kept, plus one pixel of width: a 400 × 200 picture with a tree top of
    // 140 gets a height of 108 and a width of round(2 × 108) + 1 = 217.
    w = std::round(w / h * maxH) + 1;
    h = maxH;
  }
  // Right-aligned 16 pixels inside the main width, at the given y.
  return QRectF(aMainWidth - 16 - w, aY, w, h);
}

tHomeScreenFrame::tCourseIconPlacement tHomeScreenFrame::PlaceCourseIcon(const QRectF& aTitle, QSizeF aTextSize,
                                                                         double aPageWidth, QSizeF aButtonSize)
{
  tCourseIconPlacement placement;
  const double w = aTextSize.width();
  const double h = aTextSize.height();
  // An empty text size gives the default placement, with nothing placed.
  if (w <= 0 || h <= 0)
    return placement;
  const double left = (aPageWidth - w) / 2;
  // The title text is centred on the page. The icon is a square as high as the text, 8 pixels left
  // of it and centred in the title's height: a 400 × 36 text on a page 1024 wide starts at 312, so
  // the icon starts at 268.
  placement.Icon = QRectF(left - h - 8, aTitle.y() + (aTitle.height() - h) / 2, h, h);
  // The description button stands 8 pixels right of the text, at 720 in the same example, centred
  // in the title's height by its own height.
  placement.DescriptionButton = QPointF(left + w + 8, aTitle.y() + (aTitle.height() - aButtonSize.height()) / 2);
  return placement;
}

double tHomeScreenFrame::CourseDescriptionHeight(double aCalloutY, double aTextHeight, double aPageHeight)
{
  // The text plus 40, cut so that it ends at the page bottom: a callout at 600 with a 150-pixel
  // text on a 750-pixel page gives 150 instead of 190.
  double d = aTextHeight + 40;
  if (aCalloutY + d > aPageHeight)
    d = aPageHeight - aCalloutY;
  return d;
}

QString tHomeScreenFrame::LiveInfoLongNotice()
{
  return cLongNotice;
}

QString tHomeScreenFrame::LiveInfoShortNotice()
{
  return cShortNotice;
}

// ---------------------------------------------------------------------------------------------
// Creation

tHomeScreenFrame::tHomeScreenFrame(QWidget* aOwner) : QWidget(aOwner)
{
  // 1. The components.
  resize(cDesignWidth, cDesignHeight);
  // Layout_Main is the root of everything shown. It starts as this frame's child at design size;
  // DoSetVisible may later move it into the main window, which is why the resize handling and the
  // destructor check its parent.
  Layout_Main = new tHomeRectangle(this, QColor(Qt::transparent));
  static_cast<tHomeRectangle*>(Layout_Main)->OnClick = [this] { Layout_MainClick(); };
  Layout_Main->setGeometry(0, 0, cDesignWidth, cDesignHeight);
  // Each timeout is one step of Timer_AnyQuestionsTimer's show-then-hide sequence.
  Timer_AnyQuestions = new QTimer(this);
  Timer_AnyQuestions->setInterval(cHintIntervalMS);
  connect(Timer_AnyQuestions, &QTimer::timeout, this,
          [this] { HomeGuarded("tHomeScreenFrame.Timer_AnyQuestionsTimer", [this] { Timer_AnyQuestionsTimer(); }); });
  // Both pages are built before the try block, because every later step uses their widgets.
  BuildTrainingModePage();
  BuildLessonChoicePage();
  // A failure in any later step is reported and skips the steps after it, but
  // PlaceTrainingModePage still runs.
  try {
    // 2. The thin titles.
    Label_SelectedMode->setFont(ThinFont(20));
    Label_CourseTitle->setFont(ThinFont(30));
    // 3. The view model, handed to the kernel.
    fVMHomeScreen = std::make_unique<tVMHomeScreen>(Button_Begin);
    fVMHomeScreen->OnUpdateModeList = [this](tSender aSender, tTrainingModeList& aList) {
      DoUpdateModeList(aSender, aList);
    };
    fVMHomeScreen->OnSelectedModeChanged = [this](tSender aSender, bool aActivity, bool aLesson) {
      DoSelectedModeChanged(aSender, aActivity, aLesson);
    };
    fVMHomeScreen->OnSelectedActivityChanged = [this](tSender aSender, tExerciseID aExercise) {
      DoSelectedActivityChanged(aSender, aExercise);
    };
    fVMHomeScreen->OnUpdateExerciselist = [this](tSender aSender, tExerciseSet aEnabled, tExerciseID aSelected) {
      DoUpdateExerciselist(aSender, aEnabled, aSelected);
    };
    fVMHomeScreen->OnUpdateLessonList = [this](tSender aSender, int aModule, int aLesson,
                                               tCourseLesson* aCourseLesson) {
      DoUpdateLessonList(aSender, aModule, aLesson, aCourseLesson);
    };
    fVMHomeScreen->OnSelectedModuleChanged = [this](tSender aSender, int aModule, int aLesson,
                                                    tCourseLesson* aCourseLesson) {
      DoSelectedModuleChanged(aSender, aModule, aLesson, aCourseLesson);
    };
    fVMHomeScreen->OnSetVisible = [this](tSender, bool aVisible) { DoSetVisible(aVisible); };
    // Without a kernel the view model stays with the frame only.
    if (KorKernel)
      KorKernel->SetVMHomeScreen(fVMHomeScreen.get());
    // 4. The steps.
    CreateSteps();
    // 5. Pop-ups closed.
    Rectangle_CloudPopup->setVisible(false);
    CalloutRectangle_CourseDescription->setVisible(false);
    // 6. The hint.
    SetLabelImage(Image_AnyQuestions, AssetBitmap(QStringLiteral("AID_HorzLeftArrow")));
    Layout_AnyQuestions->setVisible(false);
    QFont hintFont{QString::fromLatin1(cFontProportional)};
    hintFont.setPixelSize(30);
    hintFont.setBold(true);
    Label_AnyQuestions->setFont(hintFont);
    // 7. Texts now and after every language load.
    gProgStr.AddNotifyMeOnLoad(this, &tHomeScreenFrame::DoLanguageLoaded, cCreate);
    if (gProgStr.LanguageIsLoaded())
      DoLanguageLoaded(nullptr);
    // 8. Branding or the program's logo. A branding file that is no picture is reported; the
    // standard logo and the remaining steps stay.
    try {
      // LoadCustomBranding throws when a branding file exists but cannot be opened or read. The
      // error is reported here and the frame goes on with the standard logo.
      fHasCustomBranding = LoadCustomBranding();
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException, cCreate, e);
      fHasCustomBranding = false;
    }
    SetLabelColor(Label_AlphaBetaSymbol, 0x7F706959);
    // With custom branding, the live-information box and the beta symbol stay hidden;
    // DoLiveInfoReceived also ignores every text then, so the box never appears.
    if (fHasCustomBranding) {
      Rectangle_LiveInfo->setVisible(false);
      Label_AlphaBetaSymbol->setVisible(false);
    } else {
      QImage logo;
      // The standard logo is set only when its resource loads; otherwise the label stays empty.
      if (OSLoadBitmapFromResource(logo, QStringLiteral("KorvaneLogoTxt")))
        SetLabelImage(Image_BackgroundTxt, logo);
    }
    // 9. The teacher tiles' pictures.
    static const std::array<const char*, 4> cTileIcons{"AID_StudentResults", "AID_AssignmentManager",
                                                       "AID_WorkbookEditor", "AID_MusicLibrary"};
    // The images are kept in the member fTileIcons because each tile receives a pointer to its
    // image, so the image must outlive this block. A null image passes nullptr.
    const std::array<tCtrlSkinBtn*, 4> tiles{SkinButton_UsersResults, SkinButton_Assignments, SkinButton_CourseEditor,
                                             SkinButton_MusicLibrary};
    for (size_t i = 0; i < tiles.size(); ++i) {
      fTileIcons[i] = AssetBitmap(QString::fromLatin1(cTileIcons[i]));
      tiles[i]->SetIconImage(fTileIcons[i].isNull() ? nullptr : &fTileIcons[i]);
      // The first three tiles draw their picture 20 pixels higher; the music-library tile keeps no
      // offset.
      if (i < 3)
        tiles[i]->SetIconImageOffset(QPointF(0, -20));
    }
    // 10. The teacher view starts hidden; the switch keeps its distance from the bottom.
    Layout_TeacherView->setVisible(false);
    SkinButton_StudentView->setVisible(false);
    SkinButton_TeacherView->setVisible(false);
    // The switch's distance from the page bottom, measured at design size: 750 − 660 gives 90.
    // PlaceTrainingModePage and the view positions measure from the bottom with it.
    fTeacherViewTag = int(std::lround(Layout_TrainingMode->height() - SkinButton_TeacherView->y()));
    // 11. The round buttons' pictures.
    SetLabelImage(Image_Settings, AssetBitmap(QStringLiteral("AID_Settings")));
    SetLabelImage(Image_Results, AssetBitmap(QStringLiteral("AID_Results")));
    SetLabelImage(Image_Help, AssetBitmap(QStringLiteral("AID_Help")));
    SetLabelImage(Image_TrainingModeConfig, AssetBitmap(QStringLiteral("AID_More")));
    // 12. Hover captions, hidden.
    SetHoverCaption(Button_Settings, Label_Settings);
    SetHoverCaption(Button_Results, Label_Results);
    SetHoverCaption(Button_Help, Label_Help);
    SetHoverCaption(Button_TrainingModeConfig, Label_TrainingModeConfig);
    SetHoverCaption(Button_CloudLogin, Label_CloudLoginHover);
    // 13. The course icon.
    CreateCourseIconImage();
    // 14. Help topics.
    using enum tReferencePoint;
    // The tree and the lesson step button share one topic, and so do the activity collection and
    // its step button.
    tHelpTopics::Add(Button_Results, 6602, 0, 0, rpsCenter);
    tHelpTopics::Add(Button_Settings, 6604, 0, 0, rpsCenter);
    tHelpTopics::Add(Button_CloudLogin, 6608, 0, 0, rpsCenter);
    tHelpTopics::Add(TreeView_Lesson, 6622, 0, 0, rpsCenter);
    tHelpTopics::Add(Button_Lesson, 6622, 0, 0, rpsCenter);
    tHelpTopics::Add(Collection_Activity, 6624, 0, 0, rpsCenter);
    tHelpTopics::Add(Button_Activity, 6624, 0, 0, rpsCenter);
    tHelpTopics::Add(Button_Begin, 6629, 0, 0, rpsCenter);
    tHelpTopics::Add(Button_CourseDescription, 6630, 0, 0, rpsCenter);
    tHelpTopics::Add(Button_TrainingModeConfig, 6631, 0, 0, rpsCenter);
    // The logo's ring on its mark, the circle at the left end of the word mark (as high as the picture).
    tHelpTopics::Add(Image_BackgroundTxt, 6610, Image_BackgroundTxt->height() / 2, 0, rpsCenterLeft);
    // 15. The app-wide notifications.
    tGUINotify::AddNotifyEvent(tGUINotifyEvent(this, &tHomeScreenFrame::DoGUINotify), cCreate);
    // 16. The live information appears with its first text.
    Rectangle_LiveInfo->setVisible(false);
  } catch (const std::exception& e) {
    // Reports whatever step 2 to 16 threw; the steps after it are skipped.
    OSShowException(tOSMessageType::omtException, cCreate, e);
  }
  // Lays out the anchored parts for the current size, even after a failed step.
  PlaceTrainingModePage();
}

// The order matters: the listeners, the online-status hook, the timer and the animation go first,
// so that nothing reaches a half-destroyed frame. The selected-item pointer is cleared before the
// tree deletes its items.
tHomeScreenFrame::~tHomeScreenFrame()
{
  // Both listeners go, so that no later notification reaches a freed frame; so does the online
  // status event and a pending hint.
  gProgStr.RemoveNotify(this, &tHomeScreenFrame::DoLanguageLoaded);
  tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, &tHomeScreenFrame::DoGUINotify));
  if (fCloudStatusHooked && gCloudSync)
    gCloudSync->SetOnOnlineStatusChanged(nullptr);
  Timer_AnyQuestions->stop();
  FloatAnimation_AnyQuestions->stop();
  fSelectedLessonItem = nullptr;
  if (TreeView_Lesson)
    TreeView_Lesson->clear();
  ListBox_TrainingMode->Clear();
  fVMHomeScreen.reset();
  // Once Layout_Main lives in the main window it is no longer this frame's child, so Qt would not
  // delete it with the frame. Its host stops sending events to this filter, and the layout is
  // deleted here. While it is still a child, Qt deletes it.
  if (Layout_Main->parent() != this) {
    if (Layout_Main->parentWidget())
      Layout_Main->parentWidget()->removeEventFilter(this);
    delete Layout_Main;
  }
}

void tHomeScreenFrame::BuildTrainingModePage()
{
  // The page starts hidden. Its size changes run Layout_TrainingModeResize, and clicks on its
  // empty parts go to Layout_MainClick.
  Layout_TrainingMode = new tHomeRectangle(Layout_Main, QColor(Qt::transparent));
  static_cast<tHomeRectangle*>(Layout_TrainingMode)->OnResize = [this] {
    HomeGuarded("tHomeScreenFrame.Layout_TrainingModeResize", [this] { Layout_TrainingModeResize(); });
  };
  static_cast<tHomeRectangle*>(Layout_TrainingMode)->OnClick = [this] { Layout_MainClick(); };
  Layout_TrainingMode->setGeometry(0, 0, cDesignWidth, cDesignHeight);
  Layout_TrainingMode->setVisible(false);
  QWidget* page = Layout_TrainingMode;

  // All positions here are design coordinates; PlaceTrainingModePage moves the right-anchored
  // parts by the width difference and the bottom ones by the height difference.
  Label_AlphaBetaSymbol = MakeLabel(page, 240, 0x7F706959, Qt::AlignCenter);
  Label_AlphaBetaSymbol->setText(QStringLiteral("\u03B2"));
  // Clicks pass through the symbol to the page beneath.
  Label_AlphaBetaSymbol->setAttribute(Qt::WA_TransparentForMouseEvents);
  Label_AlphaBetaSymbol->setGeometry(822, cAlphaBetaY, 121, 313);

  Image_BackgroundTxt = new QLabel(page);
  // The logo stretches to the label's geometry, which LoadCustomBranding sets to the picture's
  // shape.
  Image_BackgroundTxt->setScaledContents(true);
  Image_BackgroundTxt->setGeometry(768, 16, 236, 36);

  ListBox_TrainingMode = new TListBox(page);
  // Neither the list nor its selection paints a background, so only what each item draws itself
  // shows.
  ListBox_TrainingMode->setStyleSheet(
      QStringLiteral("QListWidget { background: transparent; border: none; outline: none; }"
                     "QListWidget::item { background: transparent; border: none; }"
                     "QListWidget::item:selected { background: transparent; }"));
  ListBox_TrainingMode->viewport()->setAutoFillBackground(false);
  ListBox_TrainingMode->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox_TrainingMode->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox_TrainingMode->setFrameShape(QFrame::NoFrame);
  ListBox_TrainingMode->setGeometry(80, 140, 864, 525);

  // A caption 40 pixels wider than its button and centred under it: a 60-pixel button at x 20 gets
  // a caption from 0 to 100.
  const auto roundCaption = [page](QPushButton* aButton) {
    QLabel* caption = MakeLabel(page, 10, 0xFFA9A9A9, Qt::AlignHCenter | Qt::AlignTop);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    caption->setGeometry(aButton->x() - 20, aButton->y() + aButton->height() + cRoundCaptionGap, aButton->width() + 40,
                         16);
    return caption;
  };
  Button_Settings = MakeRoundButton(page, Image_Settings, 60);
  Button_Settings->move(20, cRoundButtonY);
  Label_Settings = roundCaption(Button_Settings);
  Button_Results = MakeRoundButton(page, Image_Results, 60);
  Button_Results->move(120, cRoundButtonY);
  Label_Results = roundCaption(Button_Results);
  Button_Help = MakeRoundButton(page, Image_Help, 60);
  Button_Help->move(220, cRoundButtonY);
  Label_Help = roundCaption(Button_Help);
  connect(Button_Results, &QPushButton::clicked, this,
          [this] { HomeGuarded("tHomeScreenFrame.Button_ResultsClick", [this] { Button_ResultsClick(); }); });
  connect(Button_Help, &QPushButton::clicked, this,
          [this] { HomeGuarded("tHomeScreenFrame.Button_HelpClick", [this] { Button_HelpClick(); }); });

  // Kept hidden; DoLanguageLoaded gives it an empty text and SkinButton_TeacherViewClick hides it
  // again.
  Label_TeachingTools = MakeLabel(page, 14, 0xFF6682A6, Qt::AlignCenter);
  Label_TeachingTools->setVisible(false);

  // Made at 88 pixels and not placed here.
  Button_TrainingModeConfig = MakeRoundButton(page, Image_TrainingModeConfig, 88);
  Label_TrainingModeConfig = MakeLabel(page, 10, 0xFFA9A9A9, Qt::AlignHCenter | Qt::AlignTop);
  Label_TrainingModeConfig->setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(Button_TrainingModeConfig, &QPushButton::clicked, this, [this] {
    HomeGuarded("tHomeScreenFrame.Button_TrainingModeConfigClick", [this] { Button_TrainingModeConfigClick(); });
  });

  Label_CloudLogin = MakeLabel(page, 12, 0xFFFFFFFF, Qt::AlignHCenter | Qt::AlignTop);
  Label_CloudLogin->setWordWrap(true);
  Label_CloudLogin->setAttribute(Qt::WA_TransparentForMouseEvents);
  Label_CloudLogin->setGeometry(2, 88, 156, 81);
  // The 75-pixel round button is then widened to 80 × 75 by its geometry, with the picture placed
  // inside it.
  Button_CloudLogin = MakeRoundButton(page, Image_CloudLogin, 75);
  Button_CloudLogin->setGeometry(40, 33, 80, 75);
  // The pictures are made at twice this size: sharp at a screen scale of 2.
  Image_CloudLogin->setGeometry(8, 6, 64, 64);
  Label_CloudLoginHover = MakeLabel(page, 10, 0xFFA9A9A9, Qt::AlignHCenter | Qt::AlignTop);
  Label_CloudLoginHover->setAttribute(Qt::WA_TransparentForMouseEvents);
  Label_CloudLoginHover->setGeometry(2, 110, 156, 16);
  connect(Button_CloudLogin, &QPushButton::clicked, this,
          [this] { HomeGuarded("tHomeScreenFrame.Button_CloudLoginClick", [this] { Button_CloudLoginClick(); }); });

  // A half-transparent black box with a faint grey edge. DoLiveInfoReceived fits its height to the
  // received text.
  Rectangle_LiveInfo = new tHomeRectangle(page, QColor::fromRgba(0x81000000), QColor::fromRgba(0x3CC0C0C0), 3);
  Rectangle_LiveInfo->setGeometry(768, 70, 222, 145);
  HtPanel_LiveInfo = MakeHtmlPanel(Rectangle_LiveInfo);
  HtPanel_LiveInfo->setGeometry(0, 0, 222, 145);
  // Links in the live information share the course description's handler, which also handles
  // "EmailFeedback".
  connect(HtPanel_LiveInfo, &QTextBrowser::anchorClicked, this, [this](const QUrl& aUrl) {
    HomeGuarded("tHomeScreenFrame.HtPanel_CourseDescriptionUrlClick",
                [this, aUrl] { HtPanel_CourseDescriptionUrlClick(aUrl); });
  });

  // Both halves of the switch share one host and are marked as the left and right parts of a
  // group; the teacher half starts checked.
  tSkinBtnHost* orangeDown = &GetDataModuleStyling().SkinBtnHost_HomeScreen_OrangeDown;
  SkinButton_TeacherView = MakeSkinButton(page, orangeDown, QSize(160, 36));
  SkinButton_TeacherView->SetButtonPosInGroup(tButtonPosInGroup::pigLeft);
  SkinButton_TeacherView->SetChecked(true);
  SkinButton_TeacherView->move(352, 660);
  SkinButton_StudentView = MakeSkinButton(page, orangeDown, QSize(160, 36));
  SkinButton_StudentView->SetButtonPosInGroup(tButtonPosInGroup::pigRight);
  SkinButton_StudentView->move(509, 660);
  // Each half calls the same handler with itself as the sender, and the handler picks the mode by
  // comparing the sender with SkinButton_TeacherView.
  SkinButton_TeacherView->OnClick = [this] {
    HomeGuarded("tHomeScreenFrame.SkinButton_TeacherViewClick",
                [this] { SkinButton_TeacherViewClick(SkinButton_TeacherView); });
  };
  SkinButton_StudentView->OnClick = [this] {
    HomeGuarded("tHomeScreenFrame.SkinButton_TeacherViewClick",
                [this] { SkinButton_TeacherViewClick(SkinButton_StudentView); });
  };

  Layout_AnyQuestions = new tHomeRectangle(page, QColor(Qt::transparent));
  Layout_AnyQuestions->setGeometry(cHintX, cHintY, 734, cHintHeight);
  // A click anywhere on the hint hides it.
  Layout_AnyQuestions->OnClick = [this] { Layout_AnyQuestionsClick(); };
  Image_AnyQuestions = new QLabel(Layout_AnyQuestions);
  Image_AnyQuestions->setScaledContents(true);
  Image_AnyQuestions->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The arrow picture is centred in the hint's height.
  Image_AnyQuestions->setGeometry(0, (cHintHeight - 33) / 2, 82, 33);
  Label_AnyQuestions = MakeLabel(Layout_AnyQuestions, 30, 0xFFF58934, Qt::AlignLeft | Qt::AlignVCenter);
  Label_AnyQuestions->setAttribute(Qt::WA_TransparentForMouseEvents);
  Label_AnyQuestions->setGeometry(90, 0, 734 - 90, cHintHeight);
  // Slides the hint by its position; Timer_AnyQuestionsTimer sets the start and end points for
  // each run.
  FloatAnimation_AnyQuestions = new QPropertyAnimation(Layout_AnyQuestions, "pos", this);
  FloatAnimation_AnyQuestions->setDuration(cHintSlideMS);
  FloatAnimation_AnyQuestions->setEasingCurve(QEasingCurve::OutCubic);

  // Four 200-pixel tiles, 220 apart from x 14, end at 874 in the 885-wide view.
  // PlaceTrainingModePage centres the view on the page.
  Layout_TeacherView = new QWidget(page);
  Layout_TeacherView->resize(885, 385);
  TDataModule_Styling& styling = GetDataModuleStyling();
  SkinButton_UsersResults = MakeSkinButton(Layout_TeacherView, &styling.SkinBtnHost_HomeScreen_Orange, QSize(200, 230));
  SkinButton_UsersResults->move(14, 119);
  SkinButton_Assignments = MakeSkinButton(Layout_TeacherView, &styling.SkinBtnHost_HomeScreen_Purple, QSize(200, 230));
  SkinButton_Assignments->move(234, 119);
  SkinButton_CourseEditor = MakeSkinButton(Layout_TeacherView, &styling.SkinBtnHost_HomeScreen_Blue, QSize(200, 230));
  SkinButton_CourseEditor->move(454, 119);
  SkinButton_MusicLibrary = MakeSkinButton(Layout_TeacherView, &styling.SkinBtnHost_HomeScreen_Green, QSize(200, 230));
  SkinButton_MusicLibrary->move(674, 119);

  // A half-transparent dark cover that closes the login when clicked. DoShowWindowAction sizes it
  // to the page when it opens.
  Rectangle_CloudPopup = new tHomeRectangle(page, QColor::fromRgba(0x80000000));
  Rectangle_CloudPopup->OnClick = [this] { Rectangle_CloudPopupClick(); };
  // The login panel stands 8 left of the design's place (its point 8 further in, under the same
  // part of the cloud): at the narrowest page the design's panel touched the course pictures of the
  // training-mode list beside it (at 0.4 x page width - 110 + 4).
  CalloutRectangle_CloudLogin =
      new tCalloutRectangle(Rectangle_CloudPopup, QColor::fromRgba(0xFF1E293A), 2, 23, 11, 48);
  // The login panel, with its point 48 pixels in from its left edge.
  CalloutRectangle_CloudLogin->setGeometry(20, 96, 256, 361);
}

void tHomeScreenFrame::BuildLessonChoicePage()
{
  // Unlike the training-mode page, this page is not hidden here. Its size changes run
  // Layout_LessonChoiceResize.
  Layout_LessonChoice = new tHomeRectangle(Layout_Main, QColor(Qt::transparent));
  static_cast<tHomeRectangle*>(Layout_LessonChoice)->OnResize = [this] {
    HomeGuarded("tHomeScreenFrame.Layout_LessonChoiceResize", [this] { Layout_LessonChoiceResize(); });
  };
  static_cast<tHomeRectangle*>(Layout_LessonChoice)->OnClick = [this] { Layout_MainClick(); };
  Layout_LessonChoice->setGeometry(0, 0, cDesignWidth, cDesignHeight);
  QWidget* page = Layout_LessonChoice;

  // The selected mode stands above the course title, both 42 pixels high.
  Label_SelectedMode = MakeLabel(page, 20, 0xFFD3D3D3, Qt::AlignCenter);
  Label_SelectedMode->setGeometry(100, 20, 825, 42);
  Label_CourseTitle = MakeLabel(page, 30, 0xFFFFFFFF, Qt::AlignCenter);
  Label_CourseTitle->setGeometry(100, 62, 825, 42);
  Label_NextUp = MakeLabel(page, 14, 0xFFFFFFFF, Qt::AlignCenter);
  Label_NextUp->setVisible(false);
  Label_Activity = MakeLabel(page, 14, 0xFFFFFFFF, Qt::AlignCenter);
  Label_Activity->setGeometry(200, 105, 624, 36);

  TreeView_Lesson = new QTreeWidget(page);
  TreeView_Lesson->setGeometry(271, 140, 482, 500);
  TreeView_Lesson->setHeaderHidden(true);
  TreeView_Lesson->setColumnCount(1);
  TreeView_Lesson->setUniformRowHeights(true);
  // A double click never expands or collapses a module; the click handlers below decide what
  // happens.
  TreeView_Lesson->setExpandsOnDoubleClick(false);
  // The frame scrolls the tree itself; selecting an entry of a closed module leaves it closed.
  TreeView_Lesson->setAutoScroll(false);
  TreeView_Lesson->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  TreeView_Lesson->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TreeView_Lesson->setFocusPolicy(Qt::NoFocus);
  InstallTreeMarksDelegate();
  TreeView_Lesson->setFrameShape(QFrame::NoFrame);
  TreeView_Lesson->setIndentation(18);
  TreeView_Lesson->setFont(ThinFont(14));
  // "treeviewSemiTransStyle": a half-transparent dark panel, white entries, the mark in orange.
  // No padding on the entries: the style sheet applies an entry's padding only in the states that
  // paint a background, so the marked entry's text would stand further right than the others'.
  TreeView_Lesson->setStyleSheet(QStringLiteral(
      "QTreeWidget { background-color: rgba(0, 0, 0, 96); color: #FFFFFF; border: 1px solid rgba(255, 255, 255, 30);"
      " border-radius: 4px; outline: none; }"
      "QTreeWidget::item { height: 21px; }"
      "QTreeWidget::item:hover { background-color: rgba(255, 255, 255, 24); }"
      "QTreeWidget::item:selected { background-color: rgba(240, 138, 36, 110); color: #FFFFFF; }"
      "QScrollBar:vertical { background: transparent; width: 8px; }"
      "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 70); border-radius: 4px; min-height: 24px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"));
  TreeView_Lesson->viewport()->setAutoFillBackground(false);
  // A single click on a module entry, one with a module tag and no lesson tag, goes to the module
  // handler. Every other entry, including one that is no tMyTreeViewItem, goes to the lesson click
  // handler.
  connect(TreeView_Lesson, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* aItem, int) {
    HomeGuarded("tHomeScreenFrame.TreeView_LessonItemClick", [this, aItem] {
      auto* entry = dynamic_cast<tMyTreeViewItem*>(aItem);
      if (entry && entry->TagModule && !entry->TagLesson)
        TreeView_ModuleItemDblClick(aItem);
      else
        TreeView_LessonItemClick(aItem);
    });
  });
  // Double clicks count only on lesson entries; on a module entry they do nothing here.
  connect(TreeView_Lesson, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* aItem, int) {
    HomeGuarded("tHomeScreenFrame.TreeView_LessonItemDblClick", [this, aItem] {
      auto* entry = dynamic_cast<tMyTreeViewItem*>(aItem);
      if (entry && entry->TagLesson)
        TreeView_LessonItemDblClick(aItem);
    });
  });

  Collection_Activity = new tCtrlCollection(page);
  Collection_Activity->setGeometry(100, 140, 844, 500);
  Collection_Activity->OnItemSelected = [this](int aSection, int aItem) {
    HomeGuarded("tHomeScreenFrame.Collection_ActivityItemSelected",
                [this, aSection, aItem] { Collection_ActivityItemSelected(aSection, aItem); });
  };
  Collection_Activity->OnItemDblClick = [this](int aSection, int aItem) {
    HomeGuarded("tHomeScreenFrame.Collection_ActivityItemDblClick",
                [this, aSection, aItem] { Collection_ActivityItemDblClick(aSection, aItem); });
  };
  // This frame's eventFilter reports each mouse press on the collection to
  // Collection_ActivityClick.
  Collection_Activity->installEventFilter(this);

  // Builds one step button with a small head, a larger value and a swap symbol at the right. The
  // labels let clicks through to the button. Both step buttons get the same geometry.
  const auto stepButton = [this, page](QLabel*& aHead, QLabel*& aValue) {
    QPushButton* button = MakeStyledButton(page, QStringLiteral("ButtonSemiTransStyle"));
    button->setGeometry(236, 665, 553, 60);
    aHead = MakeLabel(button, 12, 0xFFC0C0C0, Qt::AlignLeft | Qt::AlignTop);
    aHead->setGeometry(14, 6, 480, 20);
    aHead->setAttribute(Qt::WA_TransparentForMouseEvents);
    aValue = MakeLabel(button, 15, 0xFFFFFFFF, Qt::AlignLeft | Qt::AlignBottom);
    aValue->setGeometry(14, 24, 480, 30);
    aValue->setAttribute(Qt::WA_TransparentForMouseEvents);
    QLabel* swap = MakeLabel(button, 30, 0xFFE0E0E0, Qt::AlignRight | Qt::AlignVCenter);
    QFont symbols{QString::fromLatin1(cFontSymbols)};
    symbols.setPixelSize(30);
    swap->setFont(symbols);
    swap->setText(QStringLiteral("\u21C6"));
    swap->setGeometry(553 - 60, 0, 48, 60);
    swap->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Both step buttons share one handler and pass themselves as the sender; CreateSteps tags them
    // 1 and 2.
    connect(button, &QPushButton::clicked, this, [this, button] {
      HomeGuarded("tHomeScreenFrame.Button_LessonClick", [this, button] { Button_LessonClick(button); });
    });
    return button;
  };
  Button_Lesson = stepButton(Label_SelectedLessonHead, Label_SelectedLesson);
  Button_Activity = stepButton(Label_SelectedActivityHead, Label_SelectedActivity);

  // "ButtonOrangeStyle" is none of HomeStyleSheet's names, so this sheet comes from the styling
  // module or stays empty.
  Button_Begin = MakeStyledButton(page, QStringLiteral("ButtonOrangeStyle"));
  Button_Begin->setGeometry(905, 689, 96, 33);
  QFont beginFont{QString::fromLatin1(cFontProportional)};
  beginFont.setPixelSize(16);
  Button_Begin->setFont(beginFont);
  connect(Button_Begin, &QPushButton::clicked, this,
          [this] { HomeGuarded("tHomeScreenFrame.Button_BeginClick", [this] { Button_BeginClick(); }); });

  Button_CourseDescription = MakeStyledButton(page, QStringLiteral("ButtonInfoTransparentStyle"));
  Button_CourseDescription->resize(32, 32);
  Button_CourseDescription->setText(QStringLiteral("i"));
  QFont infoFont{QString::fromLatin1(cFontProportional)};
  infoFont.setPixelSize(18);
  infoFont.setBold(true);
  Button_CourseDescription->setFont(infoFont);
  // Hidden until a course description can be shown.
  Button_CourseDescription->setVisible(false);
  connect(Button_CourseDescription, &QPushButton::clicked, this, [this] {
    HomeGuarded("tHomeScreenFrame.Button_CourseDescriptionClick", [this] { Button_CourseDescriptionClick(); });
  });

  // The picture label is needed only here: its image is set once and never changes.
  QLabel* help2Image = nullptr;
  Button_Help2 = MakeRoundButton(page, help2Image, 60);
  Button_Help2->move(20, 673);
  SetLabelImage(help2Image, AssetBitmap(QStringLiteral("AID_Help")));
  connect(Button_Help2, &QPushButton::clicked, this,
          [this] { HomeGuarded("tHomeScreenFrame.Button_HelpClick", [this] { Button_HelpClick(); }); });

  SkinButton_Back = new tCtrlSkinBtnIcon(page);
  SkinButton_Back->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_Transparent);
  SkinButton_Back->SetVectorSymbolID(tVectorSymbolID::vsCircleArrowBack);
  SkinButton_Back->SetVectorSymbolScale(1.1);
  SkinButton_Back->SetVectorSymbolOffsetX(14);
  // The back symbol stands at the button's leading side, 14 pixels in, with room for a text beside
  // it.
  SkinButton_Back->SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaLeading);
  SkinButton_Back->setGeometry(8, 2, 409, 38);
  SkinButton_Back->OnClick = [this] {
    HomeGuarded("tHomeScreenFrame.Button_BackClick", [this] { Button_BackClick(); });
  };
  SkinButton_Help = new tCtrlSkinBtnIcon(page);
  SkinButton_Help->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_Transparent);
  SkinButton_Help->SetVectorSymbolID(tVectorSymbolID::vsCircleQuestionMark);
  // Hidden, with no place given here.
  SkinButton_Help->setVisible(false);
  SkinButton_Help->OnClick = [this] {
    HomeGuarded("tHomeScreenFrame.Button_HelpClick", [this] { Button_HelpClick(); });
  };

  // The description lies over the page's dark ground, nearly its colour: an edge sets it apart.
  CalloutRectangle_CourseDescription = new tCalloutRectangle(page, QColor::fromRgba(0xFF0E1727), 2, 23, 11, 30,
                                                             QColor::fromRgba(cCourseDescriptionEdge));
  // Starts at a height of 200; the HTML panel inside gets no geometry here.
  CalloutRectangle_CourseDescription->resize(cCourseDescriptionWidth, 200);
  HtPanel_CourseDescription = MakeHtmlPanel(CalloutRectangle_CourseDescription);
  connect(HtPanel_CourseDescription, &QTextBrowser::anchorClicked, this, [this](const QUrl& aUrl) {
    HomeGuarded("tHomeScreenFrame.HtPanel_CourseDescriptionUrlClick",
                [this, aUrl] { HtPanel_CourseDescriptionUrlClick(aUrl); });
  });
}

void tHomeScreenFrame::CreateSteps()
{
  // Both choice lists start hidden. The step buttons are tagged 1 for the activity and 2 for the
  // lesson, and DoReset runs after the tags are set.
  Collection_Activity->setVisible(false);
  TreeView_Lesson->setVisible(false);
  Button_Activity->setProperty("Tag", 1);
  Button_Lesson->setProperty("Tag", 2);
  DoReset();
}

void tHomeScreenFrame::CreateCourseIconImage()
{
  // A 32-pixel course icon on the lesson-choice page, hidden and passing clicks through.
  fImageCourseIcon = new QLabel(Layout_LessonChoice);
  fImageCourseIcon->setScaledContents(true);
  fImageCourseIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
  fImageCourseIcon->setGeometry(0, 0, 32, 32);
  fImageCourseIcon->setVisible(false);
}

void tHomeScreenFrame::SetHoverCaption(QPushButton* aButton, QLabel* aCaption)
{
  // The caption is stored on the button as a QObject, and this frame filters the button's events.
  // eventFilter handles Enter and Leave only on objects that carry this property.
  aButton->setProperty("TagObject", QVariant::fromValue(static_cast<QObject*>(aCaption)));
  aButton->installEventFilter(this);
  aCaption->setVisible(false);
}

void tHomeScreenFrame::ButtonMouseEnter(QObject* aButton)
{
  auto* caption = qobject_cast<QLabel*>(aButton->property("TagObject").value<QObject*>());
  // Shows the caption only when its "Tag" is 0 or unset. UpdateCloudLoginStatus sets it to 1 while
  // a status text shows in Label_CloudLogin, which covers the same place.
  if (caption && caption->property("Tag").toInt() == 0)
    caption->setVisible(true);
}

void tHomeScreenFrame::ButtonMouseLeave(QObject* aButton)
{
  // Leaving always hides the caption, whatever its tag.
  if (auto* caption = qobject_cast<QLabel*>(aButton->property("TagObject").value<QObject*>()))
    caption->setVisible(false);
}

// One filter serves every watched object: hover buttons through "TagObject", clickable widgets
// through "HomeClick", presses on Collection_Activity, and resizes of the widget hosting
// Layout_Main.
bool tHomeScreenFrame::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  switch (aEvent->type()) {
    case QEvent::Enter:
      if (aWatched->property("TagObject").isValid())
        HomeGuarded("tHomeScreenFrame.Button_SettingsMouseEnter", [this, aWatched] { ButtonMouseEnter(aWatched); });
      break;
    case QEvent::Leave:
      if (aWatched->property("TagObject").isValid())
        HomeGuarded("tHomeScreenFrame.Button_SettingsMouseLeave", [this, aWatched] { ButtonMouseLeave(aWatched); });
      break;
    case QEvent::MouseButtonRelease: {
      // A "HomeClick" of 1 marks a training-mode item. Any other non-zero value marks a course
      // that was not found, and 0 or no property means no click handling.
      const int click = aWatched->property("HomeClick").toInt();
      auto* widget = qobject_cast<QWidget*>(aWatched);
      if (click != 0 && widget && widget->rect().contains(static_cast<QMouseEvent*>(aEvent)->position().toPoint())) {
        if (click == 1)
          HomeGuarded("tHomeScreenFrame.ListBox_ModeItemClick", [this, aWatched] { ListBox_ModeItemClick(aWatched); });
        else
          HomeGuarded("tHomeScreenFrame.ClickCourseNotFound", [this, aWatched] { ClickCourseNotFound(aWatched); });
        // A release inside the widget is used up here, so the widget itself never handles it too.
        return true;
      }
      break;
    }
    case QEvent::MouseButtonPress:
      if (aWatched == Collection_Activity)
        HomeGuarded("tHomeScreenFrame.Collection_ActivityClick", [this] { Collection_ActivityClick(); });
      break;
    case QEvent::Resize:
      // Only while Layout_Main lives outside this frame do the host's resizes lay it out.
      if (aWatched == Layout_Main->parentWidget() && Layout_Main->parent() != this)
        FollowParent();
      break;
    default: break;
  }
  // Every other event goes on to the base filter, which lets it through.
  return QWidget::eventFilter(aWatched, aEvent);
}

void tHomeScreenFrame::resizeEvent(QResizeEvent* aEvent)
{
  QWidget::resizeEvent(aEvent);
  // While Layout_Main is still this frame's child, the frame's own size drives it; after moving to
  // a host, the host's resizes do.
  if (Layout_Main->parent() == this)
    FollowParent();
}

void tHomeScreenFrame::FollowParent()
{
  QWidget* parent = Layout_Main->parentWidget();
  if (!parent)
    return;
  // Both pages fill Layout_Main, and their OnResize handlers then lay out their parts.
  Layout_Main->setGeometry(parent->rect());
  Layout_TrainingMode->setGeometry(Layout_Main->rect());
  Layout_LessonChoice->setGeometry(Layout_Main->rect());
}

// ---------------------------------------------------------------------------------------------
// Texts

void tHomeScreenFrame::DoLanguageLoaded(tSender /*aSender*/)
{
  // Captions take the texts without ampersands; button texts pass through EscapeAmp instead.
  Label_Results->setText(gProgStr.LineWithoutAmp(46));
  Label_Help->setText(gProgStr.LineWithoutAmp(80));
  Label_Settings->setText(gProgStr.LineWithoutAmp(100));
  Label_TrainingModeConfig->setText(gProgStr.Lines(4771));
  Label_CloudLoginHover->setText(gProgStr.Lines(4154));
  Label_TeachingTools->setText(QString());
  SkinButton_Back->SetText(QString());
  Button_Begin->setText(tProgStr::EscapeAmp(gProgStr.Lines(5112)));
  Label_AnyQuestions->setText(gProgStr.Lines(5102));
  // Runs after the hint's text is set, because the font size it chooses depends on the text's
  // width.
  FitHint();
  SkinButton_StudentView->SetText(tProgStr::EscapeAmp(gProgStr.Lines(5291)));
  SkinButton_TeacherView->SetText(tProgStr::EscapeAmp(gProgStr.Lines(5290)));
  SkinButton_UsersResults->SetText(tProgStr::EscapeAmp(gProgStr.Lines(47)));
  SkinButton_Assignments->SetText(tProgStr::EscapeAmp(gProgStr.Lines(19)));
  SkinButton_CourseEditor->SetText(tProgStr::EscapeAmp(gProgStr.Lines(17)));
  SkinButton_MusicLibrary->SetText(tProgStr::EscapeAmp(gProgStr.Lines(72)));
}

// ---------------------------------------------------------------------------------------------
// Notifications and showing

void tHomeScreenFrame::DoGUINotify(tSender /*aSender*/, tGUINotifyEventType aNotification)
{
  switch (aNotification) {
    case tGUINotifyEventType::gnyAfterUserLogin: {
      // After a login the view switch shows only for a teacher, and the mode is set: the teacher
      // view for a teacher, the student view otherwise.
      const bool teacher = gLocalUsers && gLocalUsers->TeacherMode();
      SkinButton_StudentView->setVisible(teacher);
      SkinButton_TeacherView->setVisible(teacher);
      SkinButton_TeacherViewClick(teacher ? SkinButton_TeacherView : SkinButton_StudentView);
      RequestLiveInfo();
      fVMHomeScreen->CreateResults();
      // The selected lesson entry is forgotten after a login.
      fSelectedLessonItem = nullptr;
      break;
    }
    // A change of preferences refreshes with the first flag set; assignments and organized results
    // refresh with both flags clear, the results being updated first.
    case tGUINotifyEventType::gnyPreferencesChanged: fVMHomeScreen->RefreshContents(true, false); break;
    case tGUINotifyEventType::gnyAssignmentsUpdated: fVMHomeScreen->RefreshContents(false, false); break;
    case tGUINotifyEventType::gnyUpdateOrganizedResults:
      fVMHomeScreen->UpdateResults();
      fVMHomeScreen->RefreshContents(false, false);
      break;
    default: break;
  }
}

void tHomeScreenFrame::DoSetVisible(bool aVisible)
{
  iMainWindowServices* services = MainWindowServices();
  if (aVisible) {
    // The online status is shown and followed only while a user is logged in. fCloudStatusHooked
    // lets the destructor remove the hook later.
    if (gLocalUsers && gLocalUsers->LoginUser()) {
      UpdateCloudLoginStatus();
      if (gCloudSync) {
        gCloudSync->SetOnOnlineStatusChanged([this](tSender) {
          HomeGuarded("tHomeScreenFrame.UpdateCloudLoginStatus", [this] { UpdateCloudLoginStatus(); });
        });
        fCloudStatusHooked = true;
      }
    }
    // Layout_Main is shown in the main window's widget, or in MainForm when there is none.
    QWidget* host = services ? services->MainWindowWidget() : nullptr;
    if (!host)
      host = MainForm();
    // It moves only when its parent changes, and the resize filter moves with it. The frame itself
    // is never filtered, so it is left out.
    if (host && Layout_Main->parentWidget() != host) {
      if (Layout_Main->parentWidget() && Layout_Main->parentWidget() != this)
        Layout_Main->parentWidget()->removeEventFilter(this);
      Layout_Main->setParent(host);
      host->installEventFilter(this);
    }
    // Fills the host before it is shown and raised above its siblings.
    FollowParent();
    Layout_Main->setVisible(true);
    Layout_Main->raise();
    if (services) {
      services->SetBackgroundImageVisible(true);
      services->BringExerciseScreenToFront();
    }
    // Restarted on every show, but once the hint has been shown, the next tick only stops the
    // timer.
    Timer_AnyQuestions->start();
  } else {
    // The hint is shown once: leaving the screen while it shows ends it.
    Timer_AnyQuestions->stop();
    Layout_AnyQuestionsClick();
    Layout_Main->setVisible(false);
    if (services)
      services->SetBackgroundImageVisible(false);
  }
}

void tHomeScreenFrame::DoShowWindowAction(tSender aSender, tWindowShowing aWindow, bool aShow,
                                          tWindowShowingAction /*aAction*/, tNotifyEvent /*aEvent*/)
{
  if (aWindow == tWindowShowing::wsCloudLogin) {
    // The cloud login shows through the cover, which then spans the whole training-mode page and
    // lies on top.
    Rectangle_CloudPopup->setVisible(aShow);
    if (aShow) {
      Rectangle_CloudPopup->setGeometry(Layout_TrainingMode->rect());
      Rectangle_CloudPopup->raise();
    }
  }
  // Every window action is passed on to the main window, always as wsaNone and with no event,
  // whatever action came in.
  if (iMainWindowServices* services = MainWindowServicesOrWarn(QStringLiteral("tHomeScreenFrame.DoShowWindowAction")))
    services->ShowWindowAction(aSender, aWindow, aShow, tWindowShowingAction::wsaNone, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The hint

void tHomeScreenFrame::Timer_AnyQuestionsTimer()
{
  // The first tick slides the hint in from Layout_Main's right edge to cHintX at its current
  // height.
  if (fHintTicks == 0) {
    const int y = Layout_AnyQuestions->y();
    const int outside = Layout_Main->width();
    FloatAnimation_AnyQuestions->stop();
    FloatAnimation_AnyQuestions->setStartValue(QPoint(outside, y));
    FloatAnimation_AnyQuestions->setEndValue(QPoint(cHintX, y));
    Layout_AnyQuestions->move(outside, y);
    Layout_AnyQuestions->setVisible(true);
    Layout_AnyQuestions->raise();
    FloatAnimation_AnyQuestions->start();
  } else if (fHintTicks == 1) {
    FloatAnimation_AnyQuestions->stop();
    Layout_AnyQuestions->setVisible(false);
    Timer_AnyQuestions->stop();
  } else {
    // Later ticks come only from a restarted timer and just stop it.
    Timer_AnyQuestions->stop();
  }
  // fHintTicks never goes back, so the hint is shown at most once in the frame's life.
  ++fHintTicks;
}

void tHomeScreenFrame::Layout_AnyQuestionsClick()
{
  // Hides the hint at once without touching the tick count or the timer.
  FloatAnimation_AnyQuestions->stop();
  Layout_AnyQuestions->setVisible(false);
}

// ---------------------------------------------------------------------------------------------
// Live information and branding

void tHomeScreenFrame::RequestLiveInfo()
{
  // The answer may arrive after the frame is gone; the QPointer then reads null and the text is
  // dropped.
  QPointer<tHomeScreenFrame> self(this);
  fVMHomeScreen->RequestInfoText(
      [self](tSender, const QString& aText) {
        if (self)
          HomeGuarded("tHomeScreenFrame.DoLiveInfoReceived", [&] { self->DoLiveInfoReceived(aText); });
      },
      tLiveInfo::tBehavior::cibNormal);
}

void tHomeScreenFrame::DoLiveInfoReceived(const QString& aHTMLtext)
{
  // With custom branding every text is ignored and the box stays hidden.
  if (fHasCustomBranding)
    return;
  QString text = tHtml::FontToDiv(aHTMLtext);
  // An empty answer shows the long notice alone; any other text gets a grey rule and the short
  // notice under it.
  if (aHTMLtext.isEmpty())
    text = cLongNotice;
  else
    text += QStringLiteral("<hr color=\"#8F8F8F\">") + cShortNotice;
  HtPanel_LiveInfo->setHtml(
      tHtml::GetWrapped(text, 12, QStringLiteral("#FFFFFF"), QStringLiteral(" text-align: center")));
  // The width is set first, so that the height is measured at the box's width.
  HtPanel_LiveInfo->setGeometry(0, 0, Rectangle_LiveInfo->width(), HtPanel_LiveInfo->height());
  const int height = int(std::lround(tHtml::GetRenderTextHeight(*HtPanel_LiveInfo))) + 4;
  HtPanel_LiveInfo->setGeometry(0, 0, Rectangle_LiveInfo->width(), height);
  // The box ends 10 pixels below the panel: a render height of 100 gives a 104-pixel panel, bottom
  // 103, and a 114-pixel box.
  Rectangle_LiveInfo->resize(Rectangle_LiveInfo->width(), HtPanel_LiveInfo->geometry().bottom() + 1 + 10);
  Rectangle_LiveInfo->setVisible(true);
}

void tHomeScreenFrame::HtPanel_CourseDescriptionUrlClick(const QUrl& aUrl)
{
  QString href;
  // An empty target is ignored, "EmailFeedback" sends the feedback mail, and any other target is
  // opened as a text link.
  tHtml::ParseUrlElement(aUrl, href);
  if (href == QLatin1String("EmailFeedback"))
    OSSendFeedbackMail();
  else if (!href.isEmpty())
    OpenTextLink(href, QStringLiteral("tHomeScreenFrame.HtPanel_CourseDescriptionUrlClick"));
}

QImage tHomeScreenFrame::ReadBrandingPicture(QIODevice& aDevice)
{
  // A branding picture is a logo: more than 8 MB or a picture larger than 4096 x 4096 is no
  // picture of ours (also when its header does not tell the size before decoding).
  if (aDevice.size() > cMaxBrandingBytes)
    throw std::runtime_error("Branding.png is larger than 8 MB");
  QImageReader reader(&aDevice);
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  // The header's size is checked when the reader can tell it; an unknown size goes on to decoding.
  if (size.isValid() && (size.width() > cMaxBrandingSide || size.height() > cMaxBrandingSide))
    throw std::runtime_error("Branding.png is larger than 4096 x 4096");
  QImage image;
  if (!reader.read(&image) || image.isNull())
    throw std::runtime_error(("Branding.png cannot be read: " + reader.errorString()).toStdString());
  // The decoded size is checked again, for headers that tell no size.
  if (image.width() > cMaxBrandingSide || image.height() > cMaxBrandingSide)
    throw std::runtime_error("Branding.png is larger than 4096 x 4096");
  return image;
}

bool tHomeScreenFrame::LoadCustomBranding()
{
  const QString path = gPath.BrandingFile();
  // No branding path or no file means standard branding, with no error.
  if (path.isEmpty() || !QFile::exists(path))
    return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(("Branding.png cannot be opened: " + file.errorString()).toStdString());
  const QImage image = ReadBrandingPicture(file);
  SetLabelImage(Image_BackgroundTxt, image);
  // The picture is fitted above the lesson tree and right-aligned in Layout_Main's width at the
  // moment of loading; PlaceTrainingModePage keeps it at the right edge later.
  const QRectF r = BrandingRect(image.size(), TreeView_Lesson->y(), Layout_Main->width(), Image_BackgroundTxt->y());
  Image_BackgroundTxt->setGeometry(Rounded(r));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Teacher view, online status, pop-ups

void tHomeScreenFrame::SkinButton_TeacherViewClick(QObject* aSender)
{
  // The sender picks the mode, and the two halves are checked in turn: exactly one is checked.
  const bool teacher = aSender == SkinButton_TeacherView;
  SkinButton_TeacherView->SetChecked(teacher);
  SkinButton_StudentView->SetChecked(!teacher);
  Layout_TeacherView->setVisible(teacher);
  Label_TeachingTools->setVisible(false);
  // The teacher view replaces the training-mode list and its config button, and the student view
  // brings them back.
  ListBox_TrainingMode->setVisible(!teacher);
  Button_TrainingModeConfig->setVisible(!teacher);
  PlaceTrainingModePage();
  Layout_TrainingModeResize();
  // The main window hears of the change, with the teacher view shown or hidden.
  DoShowWindowAction(this, tWindowShowing::wsTeacherView, teacher, tWindowShowingAction::wsaNone, nullptr);
}

void tHomeScreenFrame::UpdateCloudLoginStatus()
{
  const QString status = fVMHomeScreen->GetCloudLoginStatus();
  Label_CloudLogin->setText(status);
  // The label gets its own copy of the view model's picture.
  SetLabelImage(Image_CloudLogin, fVMHomeScreen->GetCloudLoginBitmap().copy());
  // A non-empty status keeps the hover caption from showing over it.
  Label_CloudLoginHover->setProperty("Tag", status.isEmpty() ? 0 : 1);
  Label_CloudLoginHover->setVisible(false);
}

void tHomeScreenFrame::Button_CloudLoginClick()
{
  // No hint beside the login: one that shows now ends (it is shown once).
  Timer_AnyQuestions->stop();
  Layout_AnyQuestionsClick();
  QPointer<tHomeScreenFrame> self(this);
  // The login frame opens inside the callout. Both callbacks check the QPointer, so they do
  // nothing once the frame is gone.
  tLoginFrame::CreateShow(
      CalloutRectangle_CloudLogin,
      [self](tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction, tNotifyEvent aEvent) {
        if (self)
          self->DoShowWindowAction(aSender, aWindow, aShow, aAction, std::move(aEvent));
      },
      [self](tSender) {
        if (self)
          self->UpdateCloudLoginStatus();
      });
}

void tHomeScreenFrame::Rectangle_CloudPopupClick()
{
  // A click on the cover closes the login through the same path that opens it.
  DoShowWindowAction(this, tWindowShowing::wsCloudLogin, false, tWindowShowingAction::wsaNone, nullptr);
}

void tHomeScreenFrame::Button_HelpClick()
{
  QPointer<tHomeScreenFrame> self(this);
  // The info layer lies over Layout_Main and reports its showing through the QPointer-guarded
  // callback.
  tInfoLayerFrame::CreateShow(
      Layout_Main,
      [self](tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction, tNotifyEvent aEvent) {
        if (self)
          self->DoShowWindowAction(aSender, aWindow, aShow, aAction, std::move(aEvent));
      },
      nullptr);
}

void tHomeScreenFrame::Button_ResultsClick()
{
  // Nothing happens when the main-window services are missing; MainWindowServicesOrWarn is given
  // this context.
  if (iMainWindowServices* services = MainWindowServicesOrWarn(QStringLiteral("tHomeScreenFrame.Button_ResultsClick")))
    services->ShowResults(true, nullptr);
}

void tHomeScreenFrame::Button_TrainingModeConfigClick()
{
  if (iMainWindowServices* services =
          MainWindowServicesOrWarn(QStringLiteral("tHomeScreenFrame.Button_TrainingModeConfigClick")))
    services->ShowPreferences(true, 110);
}

// The hint stands from its place to the page's right edge, less a margin: narrower than its design
// width on a narrower page, and a text wider than that room is set smaller (down to 16 px), so that
// it is never cut at the window's edge.
void tHomeScreenFrame::FitHint()
{
  constexpr int cDesignHintWidth = 734;
  constexpr int cTextX = 90;
  constexpr int cRightMargin = 16;
  // The hint reaches from cHintX to 16 pixels short of the page's right edge, kept between 90 and
  // 734 pixels: with 500 pixels of room the hint is 500 wide and its text 410.
  const int width = std::clamp(Layout_TrainingMode->width() - cHintX - cRightMargin, cTextX, cDesignHintWidth);
  Layout_AnyQuestions->resize(width, Layout_AnyQuestions->height());
  Label_AnyQuestions->setGeometry(cTextX, 0, width - cTextX, Layout_AnyQuestions->height());
  QFont font = Label_AnyQuestions->font();
  int size = 30;
  font.setPixelSize(size);
  // The font shrinks by one pixel at a time from 30 while the text is wider than its label,
  // stopping at 16 even when the text is still wider.
  while (size > 16 && QFontMetrics(font).horizontalAdvance(Label_AnyQuestions->text()) > Label_AnyQuestions->width())
    font.setPixelSize(--size);
  Label_AnyQuestions->setFont(font);
}

// The anchored parts of the training-mode page follow its size (the design is 1024 x 750).
void tHomeScreenFrame::PlaceTrainingModePage()
{
  const int w = Layout_TrainingMode->width();
  const int h = Layout_TrainingMode->height();
  // A page of 1280 × 800 gives dx = 256 and dy = 50, so the beta symbol moves to x 1078.
  const int dx = w - cDesignWidth;
  const int dy = h - cDesignHeight;
  Label_AlphaBetaSymbol->move(822 + dx, cAlphaBetaY);
  // The custom picture keeps its own width and stays 16 pixels from the right edge.
  if (!fHasCustomBranding)
    Image_BackgroundTxt->move(768 + dx, 16);
  else
    Image_BackgroundTxt->move(w - 16 - Image_BackgroundTxt->width(), Image_BackgroundTxt->y());
  Rectangle_LiveInfo->move(768 + dx, 70);
  for (auto [button, caption, x] :
       {std::tuple{Button_Settings, Label_Settings, 20}, std::tuple{Button_Results, Label_Results, 120},
        std::tuple{Button_Help, Label_Help, 220}}) {
    // The round buttons keep their x and move down with the page's extra height; each caption is
    // 100 wide, 40 more than its 60-pixel button.
    button->move(x, cRoundButtonY + dy);
    caption->setGeometry(x - 20, cRoundButtonY + dy + button->height() + cRoundCaptionGap, 100, 16);
  }
  // Runs before the height rule, because the hint's font, and with it its text top, depends on the
  // width.
  FitHint();
  // The hint keeps clear of the teacher/student switch (placed at the same distance from the
  // bottom by Layout_TrainingModeResize).
  const int switchBottom = SkinButton_TeacherView->isHidden()
                               ? -1
                               : h - fTeacherViewTag + SkinButton_TeacherView->height();
  const QFontMetrics hintMetrics(Label_AnyQuestions->font());
  // The distance from the hint's top to the top of its capitals, with the line centred in the
  // hint's height.
  const int textTop = (cHintHeight - hintMetrics.height()) / 2 + hintMetrics.ascent() - hintMetrics.capHeight();
  const int hintTop = HintTop(h, switchBottom, textTop);
  // A running slide is not disturbed. A visible hint keeps its x and a hidden one goes back to
  // cHintX, both at the new height.
  if (!FloatAnimation_AnyQuestions || FloatAnimation_AnyQuestions->state() != QAbstractAnimation::Running)
    Layout_AnyQuestions->move(Layout_AnyQuestions->isVisible() ? Layout_AnyQuestions->x() : cHintX, hintTop);
  // The teacher view is centred on the page, and its caption stands 60 pixels below the view's
  // top, across the full width.
  Layout_TeacherView->move((w - Layout_TeacherView->width()) / 2, (h - Layout_TeacherView->height()) / 2);
  Label_TeachingTools->setGeometry(0, Layout_TeacherView->y() + 60, w, 30);
  // An open cover is refitted to the page's new size.
  if (Rectangle_CloudPopup->isVisible())
    Rectangle_CloudPopup->setGeometry(Layout_TrainingMode->rect());
}
