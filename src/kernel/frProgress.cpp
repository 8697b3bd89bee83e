/*
 * Implements the in-window progress dialog and the two widgets it is built from. tFillLayer paints
 * one colour and, while told to fill its parent, filters the parent's resize events to keep the
 * same size. tProgressFrame uses one such layer as a dimming backdrop around a white panel, and
 * PlacePanel recentres the panel on every layer resize. ShowProgress reparents the layer into the
 * host widget and CloseProgress takes it back; ShowModal runs nested event loops between the two
 * until SetModalResult sets a non-zero result. A single frame is made on demand by ProgressFrame,
 * which InstallProgressDialogFactory hands to the global accessors.
 */
#include "kernel/frProgress.h"

#include "controls/dmStyling.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/iMainWindowServices.h"

#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {
// A QPointer, so it turns null once the frame is deleted, and the next ProgressFrame call builds a
// fresh one.
QPointer<tProgressFrame> gProgressFrame;

tProgressFrame* ProgressFrame()
{
  if (!gProgressFrame)
    gProgressFrame = new tProgressFrame();
  return gProgressFrame;
}

// Shared label setup: font size in pixels, dark text on a transparent background, and word wrap on
// (the title turns it off again).
QLabel* MakeLabel(QWidget* aParent, const QRect& aBounds, int aFontSize)
{
  auto* label = new QLabel(aParent);
  label->setGeometry(aBounds);
  QFont font = label->font();
  font.setPixelSize(aFontSize);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: #202020; background: transparent;"));
  label->setWordWrap(true);
  return label;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// tFillLayer

tFillLayer::tFillLayer(QWidget* aParent, QColor aFill) : QWidget(aParent), fFill(aFill)
{
  // paintEvent fills the whole rectangle itself, so Qt need not clear it first; the
  // half-transparent fill of the dimming layer then lies over the parent's pixels.
  setAttribute(Qt::WA_NoSystemBackground);
}

tFillLayer::~tFillLayer()
{
  if (fWatched)
    fWatched->removeEventFilter(this);
}

void tFillLayer::SetFillParent(bool aValue)
{
  // WatchParent runs first so that the filter matches the new flag. The geometry is then set right
  // away, because the filter only reacts to later resizes.
  fFillParent = aValue;
  WatchParent();
  if (fFillParent && parentWidget()) {
    setGeometry(parentWidget()->rect());
    raise();
  }
}

void tFillLayer::WatchParent()
{
  // Only the current parent is watched, and only while filling. An unchanged target returns early,
  // so the filter is neither removed nor added again.
  QWidget* wanted = fFillParent ? parentWidget() : nullptr;
  if (fWatched == wanted)
    return;
  if (fWatched)
    fWatched->removeEventFilter(this);
  fWatched = wanted;
  if (fWatched)
    fWatched->installEventFilter(this);
}

void tFillLayer::paintEvent(QPaintEvent* /*aEvent*/)
{
  QPainter painter(this);
  painter.fillRect(rect(), fFill);
}

void tFillLayer::resizeEvent(QResizeEvent* aEvent)
{
  QWidget::resizeEvent(aEvent);
  // tProgressFrame hooks this to recentre its panel after the base handling.
  if (OnResize)
    OnResize();
}

bool tFillLayer::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  // The filter only resizes the layer and never consumes the event; the base call returns false,
  // so the parent still gets its resize.
  if (aWatched == fWatched && aEvent->type() == QEvent::Resize && fFillParent)
    setGeometry(fWatched->rect());
  return QWidget::eventFilter(aWatched, aEvent);
}

void tFillLayer::changeEvent(QEvent* aEvent)
{
  QWidget::changeEvent(aEvent);
  // Setting the same flag again after a reparent (as ShowProgress and CloseProgress do) moves the
  // filter to the new parent and resizes the layer to it.
  if (aEvent->type() == QEvent::ParentChange)
    SetFillParent(fFillParent);
}

// ---------------------------------------------------------------------------------------------
// tBusyIndicator

tBusyIndicator::tBusyIndicator(QWidget* aParent) : QWidget(aParent), fTimer(new QTimer(this))
{
  // A 15° step every 40 ms makes one full turn in 24 ticks, that is 960 ms.
  fTimer->setInterval(40);
  connect(fTimer, &QTimer::timeout, this, [this] {
    fAngle = (fAngle + 15) % 360;
    update();
  });
}

void tBusyIndicator::SetRunning(bool aValue)
{
  fRunning = aValue;
  if (aValue)
    fTimer->start();
  else
    fTimer->stop();
}

void tBusyIndicator::paintEvent(QPaintEvent* /*aEvent*/)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The 6 px inset keeps the 5 px pen inside the widget.
  const QRectF circle = QRectF(rect()).adjusted(6, 6, -6, -6);
  painter.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 5));
  painter.drawEllipse(circle);
  painter.setPen(QPen(QColor(0x3B, 0x82, 0xF6), 5, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arc angles in sixteenths of a degree. The negative start makes the 100° arc move
  // clockwise as fAngle grows.
  painter.drawArc(circle, -fAngle * 16, 100 * 16);
}

// ---------------------------------------------------------------------------------------------
// tProgressFrame

tProgressFrame::tProgressFrame(QWidget* aOwner) : QWidget(aOwner)
{
  setVisible(false);
  Rectangle_Main = new tFillLayer(this, QColor(0, 0, 0, 0x7F));
  Rectangle_Main->setVisible(false);
  // Recentres the panel whenever the layer takes a new size, for example when it follows its host.
  Rectangle_Main->OnResize = [this] { PlacePanel(); };
  Rectangle_Form = new tFillLayer(Rectangle_Main, QColor(Qt::white));
  Rectangle_Form->resize(cPanelWidth, cPanelHeight);
  Label_Title = MakeLabel(Rectangle_Form, QRect(11, 7, 390, 26), 16);
  Label_Title->setWordWrap(false);
  AniIndicator1 = new tBusyIndicator(Rectangle_Form);
  AniIndicator1->setGeometry(8, 40, 50, 50);
  AniIndicator1->setVisible(false);
  // The text beside the indicator ends where the Cancel button does (the design's 353 ran to 4 px
  // from the panel's edge).
  Label_InfProgress = MakeLabel(Rectangle_Form, QRect(76, 40, 344, 50), 16);
  Label_Progress = MakeLabel(Rectangle_Form, QRect(8, 32, 420, 33), 14);
  Label_Progress->setVisible(false);
  ProgressBar1 = new QProgressBar(Rectangle_Form);
  ProgressBar1->setGeometry(8, 72, 420, 17);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setStyleSheet(QStringLiteral("QProgressBar { background: #E5E7EB; border: none; border-radius: 3px; }"
                                             "QProgressBar::chunk { background: #3B82F6; border-radius: 3px; }"));
  ProgressBar1->setVisible(false);
  Button_Cancel = new QPushButton(Rectangle_Form);
  Button_Cancel->setGeometry(320, 112, 100, 25);
  Button_Cancel->setStyleSheet(TDataModule_Styling::StyleSheet(QStringLiteral("ButtonBlueStyle")));
  Button_Cancel->setText(tProgStr::EscapeAmp(gProgStr.Lines(7003)));
  // The handler receives the frame as its iProgressGUI interface.
  connect(Button_Cancel, &QPushButton::clicked, this, [this] {
    if (fOnCancel)
      fOnCancel(static_cast<iProgressGUI*>(this));
  });
}

tProgressFrame::~tProgressFrame()
{
  gNewProgressGUI = nullptr;
  gGetProgressGUI = nullptr;
  // The layer may live in another widget while a show is open.
  delete Rectangle_Main.data();
}

tProgressFrame* tProgressFrame::Instance()
{
  return gProgressFrame;
}

void tProgressFrame::SetText(const QString& aText)
{
  Label_Progress->setText(aText);
  Label_InfProgress->setText(aText);
}

bool tProgressFrame::IsIndeterminate() const
{
  // isHidden reports the mode that was set even while neither the frame nor its layer is on
  // screen.
  return !AniIndicator1->isHidden();
}

void tProgressFrame::SetIndeterminate(bool aValue)
{
  // The indicator with its text and the bar with its label exclude each other. SetText writes both
  // labels, so switching modes keeps the text.
  AniIndicator1->setVisible(aValue);
  AniIndicator1->SetRunning(aValue);
  Label_InfProgress->setVisible(aValue);
  ProgressBar1->setVisible(!aValue);
  Label_Progress->setVisible(!aValue);
}

void tProgressFrame::SetMax(int aMax)
{
  ProgressBar1->setMaximum(aMax);
}

int tProgressFrame::GetMax() const
{
  return ProgressBar1->maximum();
}

void tProgressFrame::SetValue(int aValue)
{
  ProgressBar1->setValue(aValue);
}

int tProgressFrame::GetValue() const
{
  return ProgressBar1->value();
}

void tProgressFrame::SetModalResult(int aResult)
{
  fModalResult = aResult;
  // Every nested loop is told to quit, and each one returns once control reaches it. A zero result
  // leaves them running.
  if (aResult != 0)
    for (QEventLoop* loop : fLoops)
      loop->quit();
}

int tProgressFrame::ShowModal()
{
  ShowProgress();
  ProcessUntilModalResult();
  CloseProgress();
  return fModalResult;
}

void tProgressFrame::ProcessUntilModalResult()
{
  // A loop that ends while the result is still zero is replaced by a new one; fLoops lets
  // SetModalResult reach all the running loops.
  while (fModalResult == 0) {
    QEventLoop loop;
    fLoops.push_back(&loop);
    loop.exec();
    fLoops.pop_back();
  }
}

void tProgressFrame::ResetToMainForm()
{
  // MainForm may be null; ShowProgress then uses the frame itself as the host.
  fLayerParent = MainForm();
  Label_Title->setText(gProgStr.Lines(7001));
  Label_Progress->setText(gProgStr.Lines(7002));
  Label_InfProgress->setText(gProgStr.Lines(7002));
}

void tProgressFrame::SetParentAndTitle(QObject* aParent, const QString& aTitle)
{
  if (auto* widget = qobject_cast<QWidget*>(aParent))
    fLayerParent = widget;
  Label_Title->setText(aTitle);
}

void tProgressFrame::ShowProgress()
{
  if (!fOnCancel)
    kvWarnInternal(QStringLiteral("tProgressFrame.ShowProgress: OnCancel not assigned"));
  // The result is cleared only when no show is open, so a repeated ShowProgress keeps a result
  // that is already set.
  if (!fPFVisible) {
    fModalResult = 0;
    fPFVisible = true;
  }
  // The layer is placed only while it is hidden, so a second call just raises fShowCount. With
  // showing disabled, IsShowing is still true while nothing appears.
  if (fShowPFEnabled && Rectangle_Main->isHidden()) {
    QWidget* host = fLayerParent ? fLayerParent.data() : static_cast<QWidget*>(this);
    Rectangle_Main->setParent(host);
    Rectangle_Main->SetFillParent(true);
    Rectangle_Main->setVisible(true);
    Rectangle_Main->raise();
    PlacePanel();
    if (host == this) {
      // No window to show over: the dialog becomes a window of its own.
      resize(cPanelWidth, cPanelHeight);
      setVisible(true);
    }
  }
  ++fShowCount;
}

void tProgressFrame::CloseProgress()
{
  --fShowCount;
  fPFVisible = false;
  // Undoes the show: the layer returns to the frame as a child and stops following the host.
  if (!Rectangle_Main->isHidden()) {
    Rectangle_Main->setVisible(false);
    Rectangle_Main->SetFillParent(false);
    Rectangle_Main->setParent(this);
    setVisible(false);
  }
}

void tProgressFrame::PlacePanel()
{
  const QSize size = Rectangle_Main->size();
  // Integer centring: a 1000×700 host gives (567/2, 551/2) = (283, 275).
  Rectangle_Form->move((size.width() - cPanelWidth) / 2, (size.height() - cPanelHeight) / 2);
}

// ---------------------------------------------------------------------------------------------

void InstallProgressDialogFactory()
{
  // Each new request resets the host and the default texts; gGetProgressGUI returns the frame in
  // whatever state it is in.
  gNewProgressGUI = []() -> iProgressGUI* {
    tProgressFrame* frame = ProgressFrame();
    frame->ResetToMainForm();
    return frame;
  };
  gGetProgressGUI = []() -> iProgressGUI* { return ProgressFrame(); };
}

void FreeProgressDialog()
{
  delete gProgressFrame.data();
}
