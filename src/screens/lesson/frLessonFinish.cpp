/*
 * Shows the end-of-lesson panel: a score percentage, a row of stars, a header, an info text, a
 * back button and three navigation buttons. One frame is made on demand and held in a guarded
 * global pointer. Its view model fills the panel through OnLessonFinishConfig and
 * OnNavOptionConfig, and its close request goes to the main window services. ShowIt prepares the
 * model, then moves the panel onto the caller's widget and centres it there, and the layout is
 * recomputed whenever the panel or the button row is resized.
 */
#include "screens/lesson/frLessonFinish.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "engine/uExcBaseStats.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <array>
#include <cmath>
#include <functional>

namespace {

using enum tNavigationOptionID;

// The guarded pointer becomes null when the frame is destroyed, so CheckCreate then makes a new
// frame.
QPointer<tLessonFinishFrame> gLessonFinishFrame;

// This dynamic property holds each button's current style name, which ButtonStyleName reads back.
const char* const cStyleProperty = "kvButtonStyle";

// The panel: dark blue-grey with a grey border and round corners; runs the layout on resize.
class tFinishPanel : public QWidget
{
public:
  // With aPaint false the widget is a transparent container, used for the button row; aOnResize
  // runs after every resize.
  tFinishPanel(QWidget* aParent, std::function<void()> aOnResize, bool aPaint)
      : QWidget(aParent), fOnResize(std::move(aOnResize)), fPaint(aPaint)
  {}

protected:
  void paintEvent(QPaintEvent* /*aEvent*/) override
  {
    if (!fPaint)
      return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(0xFF4B4B4B), 1));
    painter.setBrush(QColor::fromRgba(0xFF1E293A));
    // The rectangle is inset by half a pixel so the 1-pixel pen falls on whole pixels inside the
    // widget; 8 is the corner radius.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
  void resizeEvent(QResizeEvent* aEvent) override
  {
    // The base handler runs first, so the layout callback reads the new size.
    QWidget::resizeEvent(aEvent);
    if (fOnResize)
      fOnResize();
  }

private:
  std::function<void()> fOnResize;
  bool fPaint;
};

// Text is white, centred and wrapped on a transparent background, with its size set in pixels
// rather than points.
QLabel* MakeLabel(QWidget* aParent, int aFontSize)
{
  auto* label = new QLabel(aParent);
  QFont font = label->font();
  font.setPixelSize(aFontSize);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// The star rating, painted by the frame.
class tStarsPaintBox : public QWidget
{
public:
  tStarsPaintBox(QWidget* aParent, tLessonFinishFrame* aFrame) : QWidget(aParent), fFrame(aFrame)
  {
    // Mouse events pass through the stars to the widgets below them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent* /*aEvent*/) override
  {
    QPainter painter(this);
    if (fFrame)
      fFrame->PaintBox_StarsPaint(painter);
  }

private:
  // The pointer is guarded, so a paint after the frame is gone draws nothing.
  QPointer<tLessonFinishFrame> fFrame;
};

// Builds the panel and all its children hidden, connects the view model's events to the frame,
// then gives the panel its design size and lays it out once.
tLessonFinishFrame::tLessonFinishFrame(QWidget* aOwner)
    : QWidget(aOwner), fVMLessonFinish(std::make_unique<tVMLessonFinish>())
{
  setVisible(false);
  // The panel stays a child of the frame until ShowIt moves it to another parent.
  Rectangle_Main = new tFinishPanel(
      this, [this] { LayoutPanel(); }, true);
  Rectangle_Main->setVisible(false);
  Label_Percent = MakeLabel(Rectangle_Main, 120);
  Label_Percent->setWordWrap(false);
  PaintBox_Stars = new tStarsPaintBox(Rectangle_Main, this);
  Label_InfoHeader = MakeLabel(Rectangle_Main, 40);
  Label_InfoText = MakeLabel(Rectangle_Main, 20);
  SkinButton_Back = new tCtrlSkinBtnIcon(Rectangle_Main);
  SkinButton_Back->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_Transparent);
  SkinButton_Back->SetVectorSymbolID(tVectorSymbolID::vsCircleArrowBack);
  SkinButton_Back->SetVectorSymbolScale(1.1);
  SkinButton_Back->setGeometry(0, 0, 66, 38);
  SkinButton_Back->OnClick = [this] { fVMLessonFinish->DoBackClicked(); };
  Layout_Buttons = new tFinishPanel(
      Rectangle_Main, [this] { Layout_ButtonsResize(); }, false);
  auto makeButton = [this](std::function<void()> aClick) {
    auto* button = new QPushButton(Layout_Buttons);
    QFont font = button->font();
    font.setPixelSize(22);
    button->setFont(font);
    SetButtonStyle(button, false);
    // The click functor is moved into the connection; with the frame as context, the connection
    // ends when the frame is destroyed.
    connect(button, &QPushButton::clicked, this, [click = std::move(aClick)] { click(); });
    return button;
  };
  Button_PreviousLesson = makeButton([this] { fVMLessonFinish->DoPreviousLessonClicked(); });
  Button_RepeatLesson = makeButton([this] { fVMLessonFinish->DoRepeatLessonClicked(); });
  Button_NextLesson = makeButton([this] { fVMLessonFinish->DoNextLessonClicked(); });
  // Word wrap: QPushButton has none of its own; a button's text is broken at blanks by the label
  // inside it.
  for (QPushButton* button : {Button_PreviousLesson, Button_RepeatLesson, Button_NextLesson}) {
    auto* label = new QLabel(button);
    // ButtonText, SetButtonStyle, DoNavOptionConfig and Layout_ButtonsResize all find the caption
    // label by this object name.
    label->setObjectName(QStringLiteral("wrap"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(WrapLabelStyle(false));
    label->setFont(button->font());
  }

  fVMLessonFinish->OnNavOptionConfig = [this](tSender, tNavigationOptionID aOption, bool aVisible, bool aEnabled,
                                              const QString& aText, const QString&) {
    DoNavOptionConfig(aOption, aVisible, aEnabled, aText);
  };
  fVMLessonFinish->OnLessonFinishConfig = [this](tSender, tExerciseStatistics* aStats, tNavigationOptionID aSuggested,
                                                 const QString& aHeader, const QString& aInfo) {
    DoLessonFinishConfig(aStats, aSuggested, aHeader, aInfo);
  };
  // The services are looked up on each close; the close is passed on only when the look-up returns
  // them.
  fVMLessonFinish->OnCloseLessonFinish = [](tSender aSender, tNavigationOptionID aChoice) {
    if (iMainWindowServices* services =
            MainWindowServicesOrWarn(QStringLiteral("tLessonFinishFrame.OnCloseLessonFinish")))
      services->DoCloseLessonFinish(aSender, aChoice);
  };
  // The resize fires resizeEvent, and the explicit LayoutPanel call covers the case where the size
  // did not change.
  Rectangle_Main->resize(cDesignWidth, cDesignHeight);
  LayoutPanel();
}

tLessonFinishFrame::~tLessonFinishFrame()
{
  // Once ShowIt has moved the panel to another parent, the frame no longer owns it, so it is
  // deleted here. While it is still the frame's child, QWidget deletes it instead.
  if (Rectangle_Main && Rectangle_Main->parent() != this)
    delete Rectangle_Main.data();
}

tLessonFinishFrame* tLessonFinishFrame::CheckCreate()
{
  if (!gLessonFinishFrame)
    gLessonFinishFrame = new tLessonFinishFrame();
  return gLessonFinishFrame;
}

tLessonFinishFrame* tLessonFinishFrame::Instance()
{
  return gLessonFinishFrame;
}

void tLessonFinishFrame::ShowIt(QWidget* aParent, tExerciseStatistics* aExerciseStats, bool aIsCourseMode,
                                bool aShowHomeButton)
{
  fVMLessonFinish->PrepareToShow(aExerciseStats, aIsCourseMode);
  SkinButton_Back->setVisible(aShowHomeButton);
  // A null parent puts the panel back on the hidden frame itself.
  Rectangle_Main->setParent(aParent ? aParent : static_cast<QWidget*>(this));
  Rectangle_Main->setVisible(true);
  Rectangle_Main->raise();
  // The panel is centred only with a parent; on the frame it keeps its last position.
  if (aParent)
    ParentPositionChanged(QRectF(aParent->rect()));
}

QPoint tLessonFinishFrame::CenteredPosition(const QRectF& aParentBounds, QSizeF aPanelSize)
{
  // For example, a 1000×800 parent and a 600×500 panel give (200, 150). A panel larger than its
  // parent gets a negative offset.
  return QPoint(int((aParentBounds.width() - aPanelSize.width()) * 0.5),
                int((aParentBounds.height() - aPanelSize.height()) * 0.5));
}

void tLessonFinishFrame::ParentPositionChanged(const QRectF& aParentBounds)
{
  Rectangle_Main->move(CenteredPosition(aParentBounds, QSizeF(Rectangle_Main->size())));
}

QString tLessonFinishFrame::ButtonText(const QPushButton* aButton)
{
  const auto* label = aButton->findChild<QLabel*>(QStringLiteral("wrap"));
  // The wrap label holds the caption; the button's own text is used only when that label is
  // missing.
  return label ? label->text() : aButton->text();
}

QString tLessonFinishFrame::ButtonStyleName(const QPushButton* aButton)
{
  return aButton->property(cStyleProperty).toString();
}

void tLessonFinishFrame::SetButtonStyle(QPushButton* aButton, bool aSuggested)
{
  const QString name = aSuggested ? QStringLiteral("ButtonOrangeStyle") : QStringLiteral("ButtonBlueStyle");
  aButton->setProperty(cStyleProperty, name);
  aButton->setStyleSheet(TDataModule_Styling::StyleSheet(name));
  // The caption is drawn by the wrapping label inside: it takes the caption colours of the
  // button's look (near-black on the orange, white on the blue, grey when disabled).
  if (auto* label = aButton->findChild<QLabel*>(QStringLiteral("wrap")))
    label->setStyleSheet(WrapLabelStyle(aSuggested));
}

QString tLessonFinishFrame::WrapLabelStyle(bool aSuggested)
{
  return QStringLiteral("QLabel { color: %1; background: transparent; } QLabel:disabled { color: #A0A0A0; }")
      .arg(aSuggested ? QStringLiteral("#181818") : QStringLiteral("#FFFFFF"));
}

void tLessonFinishFrame::DoLessonFinishConfig(tExerciseStatistics* aExerciseStats, tNavigationOptionID aSuggestedOption,
                                              const QString& aInfoHeader, const QString& aInfoText)
{
  // The score is rounded under the current rounding mode, which rounds ties to even by default:
  // 72.5 shows as 72 % and 72.6 as 73 %. Missing stats show 0 % and rating 0.
  const double score = aExerciseStats ? double(aExerciseStats->TotalScore()) : 0;
  Label_Percent->setText(OSFormat(QStringLiteral("%d %%"), {qint64(std::nearbyint(score))}));
  fStarRating = aExerciseStats ? aExerciseStats->LastResultStars() : 0;
  QFont font = Label_InfoHeader->font();
  font.setPixelSize(int(HeaderFontSize(aInfoHeader, fFontScale)));
  Label_InfoHeader->setFont(font);
  Label_InfoHeader->setText(aInfoHeader);
  Label_InfoText->setText(aInfoText);
  SetButtonStyle(Button_PreviousLesson, aSuggestedOption == noiPreviousLesson);
  SetButtonStyle(Button_RepeatLesson, aSuggestedOption == noiRepeat);
  // Next lesson and edit setup share the third button, so either suggestion highlights it.
  SetButtonStyle(Button_NextLesson, aSuggestedOption == noiNextLesson || aSuggestedOption == noiEditExerciseSetup);
  // The stars are repainted so the new fStarRating is drawn.
  PaintBox_Stars->update();
}

void tLessonFinishFrame::DoNavOptionConfig(tNavigationOptionID aNavOption, bool aVisible, bool aEnabled,
                                           const QString& aOptionText)
{
  QPushButton* button = nullptr;
  switch (aNavOption) {
    case noiPreviousLesson: button = Button_PreviousLesson; break;
    case noiRepeat: button = Button_RepeatLesson; break;
    case noiNextLesson:
    case noiEditExerciseSetup: button = Button_NextLesson; break;
    // Back has no button in this row; the back button is wired in the constructor.
    case noiBackClicked: break;
  }
  if (!button)
    return;
  // A disabled option is hidden rather than greyed out.
  button->setVisible(aVisible && aEnabled);
  if (auto* label = button->findChild<QLabel*>(QStringLiteral("wrap")))
    label->setText(aOptionText);
}

// Places the children from the panel's size. For h = 600: the button row sits at y 482, the info
// text spans 348 to 492, the stars end at 264, and the header spans 235 to 388. The stars overlap
// the percentage by 10 pixels, and the header overlaps both the stars and the info text.
void tLessonFinishFrame::LayoutPanel()
{
  const int w = Rectangle_Main->width();
  const int h = Rectangle_Main->height();
  Label_Percent->setGeometry(0, 0, w, 137);
  PaintBox_Stars->setGeometry(0, 137 - 10, w, 138);
  Layout_Buttons->setGeometry(30, h - 30 - 88, w - 60, 88);
  const int infoBottom = Layout_Buttons->y() + 10;
  Label_InfoText->setGeometry(40, infoBottom - 144, w - 80, 144);
  const int headerTop = PaintBox_Stars->geometry().bottom() + 1 - 30;
  const int headerBottom = Label_InfoText->y() + 40;
  Label_InfoHeader->setGeometry(20, headerTop, w - 40, headerBottom - headerTop);
  // Raising it keeps the back button above every other child, including the button row made after
  // it.
  SkinButton_Back->raise();
}

void tLessonFinishFrame::Layout_ButtonsResize()
{
  const int rowWidth = Layout_Buttons->width();
  // The buttons sit side by side with 4-pixel gaps, so a width of 200 places them at x 0, 204 and
  // 408. Each caption label is inset 8 pixels across and 4 pixels down.
  const int w = ButtonWidth(rowWidth);
  const int h = Layout_Buttons->height();
  const std::array<QPushButton*, 3> buttons{Button_PreviousLesson, Button_RepeatLesson, Button_NextLesson};
  for (int i = 0; i < 3; ++i) {
    QPushButton* button = buttons[size_t(i)];
    if (!button)
      continue;
    button->setGeometry(i * (w + 4), 0, w, h);
    if (auto* label = button->findChild<QLabel*>(QStringLiteral("wrap")))
      label->setGeometry(button->rect().adjusted(8, 4, -8, -4));
  }
}

void tLessonFinishFrame::PaintBox_StarsPaint(QPainter& aPainter)
{
  if (!gAssetContainer)
    return;
  const double boxWidth = PaintBox_Stars->width();
  const double boxHeight = PaintBox_Stars->height();
  aPainter.setRenderHint(QPainter::SmoothPixmapTransform);
  aPainter.setOpacity(1.0);
  auto draw = [&](const QString& aId, double aX) {
    const QImage& image = gAssetContainer->GetBitmap(aId);
    // Images are drawn at half their pixel size and centred vertically in the box.
    const QSizeF size(image.width() / 2.0, image.height() / 2.0);
    aPainter.drawImage(QRectF(QPointF(aX, (boxHeight - size.height()) / 2), size), image);
  };
  // Ratings 0 to 5 draw five stars with the first fStarRating of them lit. Rating 6 draws one
  // centred perfect star, and any other value draws nothing.
  if (fStarRating >= 0 && fStarRating <= 5) {
    for (int i = 1; i <= 5; ++i) {
      const QString id = i <= fStarRating ? QStringLiteral("AID_StarOn") : QStringLiteral("AID_StarOff");
      const double starWidth = gAssetContainer->GetBitmap(id).width() / 2.0;
      draw(id, StarX(i, boxWidth, starWidth));
    }
  } else if (fStarRating == 6) {
    const QString id = QStringLiteral("AID_StarPerfect");
    draw(id, (boxWidth - gAssetContainer->GetBitmap(id).width() / 2.0) / 2);
  }
}

void FreeLessonFinishFrame()
{
  // Deleting through the guarded pointer also clears it, so a later CheckCreate builds a new
  // frame; with no frame, the delete does nothing.
  delete gLessonFinishFrame.data();
}
