// The course properties panel.
#include "screens/editors/frCourseEditHeader.h"

#include "courses/uCourse.h"
#include "foundation/uProgStr.h"
#include "screens/editors/uFrameHosting.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The one panel behind CreateShow, Instance and FreeInstance. It stays nullptr until the first
// CreateShow and is reset to nullptr by FreeInstance.
tCoursePropertiesFrame* gCoursePropertiesFrame = nullptr;

}  // namespace

// Only the first call constructs the panel. Each later call reuses it and replaces the header, the
// show/hide callback and the host parent of the previous call.
tCoursePropertiesFrame* tCoursePropertiesFrame::CreateShow(QWidget* aParent, tCourseHeader* aHeader,
                                                           tBoolean2NotifyEvent aShowHideAction)
{
  if (!gCoursePropertiesFrame)
    gCoursePropertiesFrame = new tCoursePropertiesFrame();
  gCoursePropertiesFrame->PrepareToShow(aParent, aHeader, std::move(aShowHideAction));
  return gCoursePropertiesFrame;
}

tCoursePropertiesFrame* tCoursePropertiesFrame::Instance()
{
  return gCoursePropertiesFrame;
}

void tCoursePropertiesFrame::FreeInstance()
{
  delete gCoursePropertiesFrame;
  gCoursePropertiesFrame = nullptr;
}

// The controls are built inside Rectangle_Main rather than in the panel itself, because
// tFrameHosting moves that rectangle between the panel (parked) and whatever parent PrepareToShow
// hosts it in.
tCoursePropertiesFrame::tCoursePropertiesFrame() : QWidget(nullptr)
{
  setObjectName(QStringLiteral("tCoursePropertiesFrame"));
  resize(385, 401);
  Rectangle_Main = new QFrame(this);
  Rectangle_Main->setObjectName(QStringLiteral("Rectangle_Main"));
  Rectangle_Main->resize(385, 401);
  Rectangle_Main->setStyleSheet(
      QStringLiteral("#Rectangle_Main { background: #1E293A; border: 1px solid #3C4A63; border-radius: 3px; }"
                     "QLabel { color: #DCDCDC; background: transparent; font-size: 13px; }"
                     "QLineEdit, QPlainTextEdit { background: #2A3650; color: #FFFFFF; border: 1px solid #3C4A63;"
                     " border-radius: 2px; padding: 3px; font-size: 14px; }"));

  auto* layout = new QVBoxLayout(Rectangle_Main);
  layout->setContentsMargins(0, 0, 0, 12);
  layout->setSpacing(4);
  Rectangle_Header = new QFrame(Rectangle_Main);
  Rectangle_Header->setObjectName(QStringLiteral("Rectangle_Header"));
  Rectangle_Header->setFixedHeight(42);
  Rectangle_Header->setStyleSheet(QStringLiteral("#Rectangle_Header { background: #9D9D9D; border: none;"
                                                 " border-top-left-radius: 3px; border-top-right-radius: 3px; }"));
  auto* headerLayout = new QVBoxLayout(Rectangle_Header);
  headerLayout->setContentsMargins(0, 0, 0, 0);
  Label_Header = new QLabel(Rectangle_Header);
  Label_Header->setAlignment(Qt::AlignCenter);
  Label_Header->setTextFormat(Qt::PlainText);
  Label_Header->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent; font-size: 18pt;"));
  headerLayout->addWidget(Label_Header);
  layout->addWidget(Rectangle_Header);

  auto* body = new QVBoxLayout();
  body->setContentsMargins(15, 8, 15, 0);
  body->setSpacing(4);
  Label_Title = new QLabel(Rectangle_Main);
  Edit_Title = new QLineEdit(Rectangle_Main);
  Label_Description = new QLabel(Rectangle_Main);
  Memo_Description = new QPlainTextEdit(Rectangle_Main);
  Memo_Description->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Label_Author = new QLabel(Rectangle_Main);
  Edit_Author = new QLineEdit(Rectangle_Main);
  for (QLabel* label : {Label_Title, Label_Description, Label_Author})
    label->setTextFormat(Qt::PlainText);
  body->addWidget(Label_Title);
  body->addWidget(Edit_Title);
  body->addSpacing(6);
  body->addWidget(Label_Description);
  // Stretch factor 1: the description memo takes whatever height the title and author rows leave.
  body->addWidget(Memo_Description, 1);
  body->addSpacing(6);
  body->addWidget(Label_Author);
  body->addWidget(Edit_Author);
  layout->addLayout(body, 1);

  auto* buttons = new QHBoxLayout();
  buttons->setContentsMargins(15, 8, 15, 0);
  buttons->addStretch(1);
  Button_Close = new QPushButton(Rectangle_Main);
  Button_Close->setObjectName(QStringLiteral("buttonbluestyle"));
  Button_Close->setMinimumWidth(90);
  Button_Close->setStyleSheet(QStringLiteral("QPushButton { background: #2F6FD0; color: #FFFFFF; border: none;"
                                             " border-radius: 3px; padding: 6px 14px; font-size: 14px; }"
                                             "QPushButton:hover { background: #3C82EA; }"));
  buttons->addWidget(Button_Close);
  layout->addLayout(buttons);
  connect(Button_Close, &QPushButton::clicked, this, [this] { Button_CloseClick(); });

  // The rectangle is parked at once, so it lives in the panel until PrepareToShow hosts it.
  fHosting = new tFrameHosting(this, Rectangle_Main, tFrameHosting::tPlacement::fpCentre);
  fHosting->Park();
  gProgStr.AddNotifyMeOnLoad(this, &tCoursePropertiesFrame::LanguageChanged,
                             QStringLiteral("tCoursePropertiesFrame.Create"));
  // Before the first language load (tests, early start-up) the texts come from the table as it is.
  LanguageChanged(this);
}

tCoursePropertiesFrame::~tCoursePropertiesFrame()
{
  // Unregistering here keeps a later language load from calling LanguageChanged on a deleted
  // panel.
  gProgStr.RemoveNotify(this, &tCoursePropertiesFrame::LanguageChanged);
  // A main rectangle still in a host goes with the panel.
  fHosting->DeleteMain();
}

void tCoursePropertiesFrame::LanguageChanged(tSender)
{
  // Every text comes from the program-string table by number, so a language load refreshes all of
  // them through this one method.
  Label_Header->setText(gProgStr.Lines(6108));
  Label_Title->setText(gProgStr.Lines(4350));
  Label_Description->setText(gProgStr.Lines(4354));
  Label_Author->setText(gProgStr.Lines(4356));
  Button_Close->setText(tProgStr::EscapeAmp(gProgStr.Lines(95)));
}

void tCoursePropertiesFrame::PrepareToShow(QWidget* aParent, tCourseHeader* aHeader,
                                           tBoolean2NotifyEvent aShowHideAction)
{
  // A null aHeader is accepted: the fields are emptied, and both IsDataChanged and
  // SaveDataToHeader then do nothing.
  fHeader = aHeader;
  fShowHideAction = std::move(aShowHideAction);
  fHosting->Host(aParent);
  Edit_Title->setText(aHeader ? aHeader->fTitle : QString());
  Edit_Author->setText(aHeader ? aHeader->fAuthor : QString());
  Memo_Description->setPlainText(aHeader ? aHeader->fDescription : QString());
  // The arguments (this, true, true) ask the owner to show the panel. Button_CloseClick sends
  // (this, false, true) to hide it.
  if (fShowHideAction)
    fShowHideAction(this, true, true);
  // Focus is set after the owner has been asked to show the panel.
  Edit_Title->setFocus(Qt::OtherFocusReason);
}

bool tCoursePropertiesFrame::IsDataChanged() const
{
  // With no header there is nothing to compare, so nothing counts as changed. A text edited and
  // then typed back to its original value also counts as unchanged, because each control is
  // compared with the header's current value.
  if (!fHeader)
    return false;
  return Edit_Title->text() != fHeader->fTitle || Edit_Author->text() != fHeader->fAuthor ||
         Memo_Description->toPlainText() != fHeader->fDescription;
}

void tCoursePropertiesFrame::SaveDataToHeader()
{
  // Without a header the texts are dropped, as IsDataChanged reports them unchanged.
  if (!fHeader)
    return;
  fHeader->fTitle = Edit_Title->text();
  fHeader->fAuthor = Edit_Author->text();
  fHeader->fDescription = Memo_Description->toPlainText();
}

void tCoursePropertiesFrame::Button_CloseClick()
{
  if (fShowHideAction)
    fShowHideAction(this, false, true);
}

// Called by the owner after its hide animation, so the rectangle is not pulled out of its host
// while still visible.
void tCoursePropertiesFrame::Park()
{
  fHosting->Park();
}
