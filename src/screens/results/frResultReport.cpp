// The report export panel.
#include "screens/results/frResultReport.h"

#include "controls/uCtrlSwitch.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uElidedText.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QButtonGroup>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The one frame that CreateShow and Instance hand out. FreeInstance deletes it and resets this to
// null.
tResultReportFrame* gResultReportFrame = nullptr;

// Unlike the login panel, the size is set through the font in points. Vertical centring is always
// added to the alignment that is passed in.
QLabel* MakeLabel(QWidget* aParent, const char* aName, int aPointSize, const char* aColor, Qt::Alignment aAlign)
{
  auto* label = new QLabel(aParent);
  label->setObjectName(QString::fromLatin1(aName));
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPointSize(aPointSize);
  label->setFont(font);
  label->setAlignment(aAlign | Qt::AlignVCenter);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(aColor)));
  return label;
}

}  // namespace

tResultReportFrame* tResultReportFrame::CreateShow(QWidget* aParent, const tResultReportData& aReportData)
{
  // The frame is made on first use only, and later calls reuse it.
  if (gResultReportFrame == nullptr)
    gResultReportFrame = new tResultReportFrame();
  tResultReportFrame* frame = gResultReportFrame;
  // On every call the visible panel moves into aParent. The frame itself stays without a parent
  // and is never shown.
  frame->Rectangle_Main->setParent(aParent);
  frame->Rectangle_Main->show();
  frame->Rectangle_Main->raise();
  // The report data is copied in after the panel is placed. PrepareToShow also decides whether the
  // include-all switch is visible for this data.
  frame->PrepareToShow(aReportData);
  return frame;
}

tResultReportFrame* tResultReportFrame::Instance()
{
  return gResultReportFrame;
}

void tResultReportFrame::FreeInstance()
{
  delete gResultReportFrame;
  gResultReportFrame = nullptr;
}

tResultReportFrame::tResultReportFrame() : QWidget(nullptr)
{
  setObjectName(QStringLiteral("tResultReportFrame"));
  resize(524, 437);
  fReportGenerator = std::make_unique<tReportGenerator>();

  Rectangle_Main = new QFrame(this);
  Rectangle_Main->setObjectName(QStringLiteral("Rectangle_Main"));
  // The guard becomes null if a host deletes the panel along with itself. Park, IsShown and the
  // destructor check it before touching Rectangle_Main.
  fMainGuard = Rectangle_Main;
  Rectangle_Main->resize(290, 213);
  Rectangle_Main->setStyleSheet(
      QStringLiteral("#Rectangle_Main { background: #FF474747; border-bottom-left-radius: 4px;"
                     " border-bottom-right-radius: 4px; }"
                     "QRadioButton { color: #FFFFFFFF; }"));

  Label_Title = MakeLabel(Rectangle_Main, "Label_Title", 15, "#FFFFFFFF", Qt::AlignHCenter);
  Label_Title->setGeometry(8, 6, 274, 26);
  Label_CurrentSelection = MakeLabel(Rectangle_Main, "Label_CurrentSelection", 10, "#FFB0B0B0", Qt::AlignHCenter);
  Label_CurrentSelection->setWordWrap(true);
  Label_CurrentSelection->setGeometry(12, 32, 266, 40);

  Label_IncludeAllResults = MakeLabel(Rectangle_Main, "Label_IncludeAllResults", 11, "#FFFFFFFF", Qt::AlignLeft);
  Label_IncludeAllResults->setGeometry(16, 78, 200, 24);
  Switch_IncludeAllResults = new tCtrlSwitch(Rectangle_Main);
  Switch_IncludeAllResults->setObjectName(QStringLiteral("Switch_IncludeAllResults"));
  Switch_IncludeAllResults->setGeometry(224, 80, 50, 20);
  // The switch starts off. Button_GenerateClick reads it into IncludeAllResults, replacing the
  // value copied from the caller's data.
  Switch_IncludeAllResults->SetIsChecked(false);

  Label_Format = MakeLabel(Rectangle_Main, "Label_Format", 11, "#FFFFFFFF", Qt::AlignLeft);
  Label_Format->setGeometry(16, 108, 74, 24);
  Radio_HtmlExport = new QRadioButton(Rectangle_Main);
  Radio_HtmlExport->setObjectName(QStringLiteral("Radio_HtmlExport"));
  Radio_HtmlExport->setGeometry(90, 108, 104, 24);
  Radio_HtmlExport->setChecked(true);
  Radio_CsvExport = new QRadioButton(Rectangle_Main);
  Radio_CsvExport->setObjectName(QStringLiteral("Radio_CsvExport"));
  Radio_CsvExport->setGeometry(196, 108, 90, 24);
  // A dark circle with a light outline and a light dot: the choice reads on the dark panel.
  for (QRadioButton* radio : {Radio_HtmlExport, Radio_CsvExport}) {
    QPalette palette = radio->palette();
    palette.setColor(QPalette::Base, QColor(0x2E, 0x2E, 0x2E));
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    radio->setPalette(palette);
  }
  // The group is owned by the panel and keeps exactly one of the two formats chosen.
  auto* group = new QButtonGroup(Rectangle_Main);
  group->addButton(Radio_HtmlExport);
  group->addButton(Radio_CsvExport);
  // toggled fires both when CSV is checked and when it is unchecked. The handler reads the current
  // state, so this one connection covers both radio buttons.
  connect(Radio_CsvExport, &QRadioButton::toggled, this, [this] { Radio_CsvExportChange(); });

  Label_Destination = MakeLabel(Rectangle_Main, "Label_Destination", 11, "#FFB8B8B8", Qt::AlignRight);
  Label_Destination->setGeometry(8, 138, 272, 22);
  Label_Destination->hide();

  Button_Generate = new QPushButton(Rectangle_Main);
  Button_Generate->setObjectName(QStringLiteral("Button_Generate"));
  // The button is centred in the 290-pixel panel: (290 - 147) / 2 = 71.
  Button_Generate->setGeometry((290 - 147) / 2, 176, 147, 22);
  Button_Generate->setStyleSheet(
      QStringLiteral("QPushButton { background: #FF0066FF; color: #FFFFFFFF; border: none; border-radius: 3px; }"
                     "QPushButton:pressed { background: #FF0050C8; }"));
  connect(Button_Generate, &QPushButton::clicked, this, [this] { Button_GenerateClick(); });

  // The panel stays hidden until CreateShow places it in a host.
  Rectangle_Main->hide();
  gProgStr.AddNotifyMeOnLoad(this, &tResultReportFrame::LanguageChanged, QStringLiteral("tResultReportFrame.Create"));
  LanguageChanged(this);
}

tResultReportFrame::~tResultReportFrame()
{
  // Unregisters from language loads before the panel can go away.
  gProgStr.RemoveNotify(this, &tResultReportFrame::LanguageChanged);
  // A host that still holds the panel does not own it.
  // A host that was destroyed took the panel along; one that still holds it does not own it.
  if (fMainGuard != nullptr && Rectangle_Main->parentWidget() != this)
    delete Rectangle_Main;
}

void tResultReportFrame::LanguageChanged(tSender)
{
  Label_Title->setText(gProgStr.Lines(6040));
  Label_CurrentSelection->setText(gProgStr.Lines(6038));
  Label_IncludeAllResults->setText(gProgStr.Lines(6070));
  Label_Format->setText(gProgStr.Lines(6044));
  Radio_HtmlExport->setText(gProgStr.Lines(6045));
  Radio_CsvExport->setText(gProgStr.Lines(6046));
  Button_Generate->setText(gProgStr.Lines(6042));
  // The destination line is built from translated parts, so it has to be rebuilt on every language
  // change.
  UpdateDestination();
}

void tResultReportFrame::UpdateDestination()
{
  // A destination other than the desktop is named by its path.
  const QString where = CsvFolderOnDesktop() ? gProgStr.Lines(6047) + QStringLiteral("/KorvaneCSV/")
                                             : QDir::toNativeSeparators(CsvFolder()) + QDir::separator();
  // The text is the caption, then the translated colon, then the place. The place is either the
  // desktop name with the folder name or the full native path with a trailing separator.
  const QString text = gProgStr.Lines(6064) + gProgStr.GetColon(1) + where;
  // A long path is shortened in its middle; the whole of it is the hint.
  Label_Destination->setText(
      ElidedText(QFontMetrics(Label_Destination->font()), Label_Destination->font(), text, Qt::ElideMiddle,
                 Label_Destination->width()));
  Label_Destination->setToolTip(text);
}

void tResultReportFrame::PrepareToShow(const tResultReportData& aReportData)
{
  // The data is copied field by field, and the result filter through its own Assign.
  fReportData.CloudUserList = aReportData.CloudUserList;
  fReportData.SingleUser = aReportData.SingleUser;
  fReportData.MergedStructure = aReportData.MergedStructure;
  fReportData.ResultFilter.Assign(aReportData.ResultFilter);
  fReportData.IncludeAllResults = aReportData.IncludeAllResults;
  // The include-all option appears only when there is a merged structure and the data covers all
  // results.
  const bool allResults = fReportData.MergedStructure != nullptr && fReportData.IsAllResults();
  Label_IncludeAllResults->setVisible(allResults);
  Switch_IncludeAllResults->setVisible(allResults);
}

void tResultReportFrame::Park()
{
  // If a host already destroyed the panel, there is nothing left to park.
  if (fMainGuard == nullptr)
    return;
  Rectangle_Main->hide();
  Rectangle_Main->setParent(this);
}

bool tResultReportFrame::IsShown() const
{
  // The panel counts as shown only when it is alive, sits in a host rather than the frame, and is
  // visible relative to that host.
  return fMainGuard != nullptr && Rectangle_Main->parentWidget() != this && Rectangle_Main->isVisibleTo(Rectangle_Main->parentWidget());
}

namespace {

QString WithoutTrailingSlash(QString aPath)
{
  // Strips trailing slashes but keeps a lone "/". For example, "/home/u/Desktop//" becomes
  // "/home/u/Desktop".
  while (aPath.size() > 1 && aPath.endsWith(u'/'))
    aPath.chop(1);
  return aPath;
}

// The folder is known and is not the home folder itself (a desktop or documents entry set to the
// home folder means that folder is switched off).
bool KnownFolder(const QString& aFolder, const QString& aHome)
{
  // cleanPath on both sides makes "/home/u/" compare equal to "/home/u".
  return !aFolder.isEmpty() && QDir::cleanPath(aFolder) != QDir::cleanPath(aHome);
}

}  // namespace

QString tResultReportFrame::CsvFolderIn(const QString& aDesktop, const QString& aDocuments, const QString& aHome)
{
  // The folder is chosen in order: desktop, then documents, then home. For example, with an empty
  // desktop, documents "/h/Docs/" and home "/h", the result is "/h/Docs/KorvaneCSV".
  QString base = aHome;
  if (KnownFolder(aDesktop, aHome))
    base = aDesktop;
  else if (KnownFolder(aDocuments, aHome))
    base = aDocuments;
  return WithoutTrailingSlash(base) + QStringLiteral("/KorvaneCSV");
}

QString tResultReportFrame::CsvFolder()
{
  // Reads the live OS folders on every call, so a changed desktop setting is picked up at once.
  return CsvFolderIn(OSGetDesktopPath(), OSGetDocumentsPath(), QDir::homePath());
}

bool tResultReportFrame::CsvFolderOnDesktop()
{
  // This uses the same test as CsvFolderIn's first choice, so true means the CSV folder is on the
  // desktop.
  return KnownFolder(OSGetDesktopPath(), QDir::homePath());
}

void tResultReportFrame::Button_GenerateClick()
{
  // The switch is read at the moment of the click, not when the panel is shown.
  fReportData.IncludeAllResults = Switch_IncludeAllResults->IsChecked();
  // An HTML report is generated and shown, and no message follows it.
  if (Radio_HtmlExport->isChecked()) {
    fReportGenerator->GenerateShowHTMLReport(fReportData);
    return;
  }
  // The folder hint appears only when CSV generation reports success and the folder is not on the
  // desktop.
  const QString folder = CsvFolder();
  // Written somewhere else than the desktop, the files are looked for: the user is told where.
  if (fReportGenerator->GenerateCSVReport(folder, fReportData) && !CsvFolderOnDesktop())
    OSShowMessageHint(
        tOSMessageType::omtGeneral,
        OSFormat(QStringLiteral("The CSV files were saved in the folder \"%s\"."), {QDir::toNativeSeparators(folder)}),
        QString());
}

void tResultReportFrame::Radio_CsvExportChange()
{
  // The path is refreshed only when CSV is chosen, because the label is hidden otherwise.
  if (Radio_CsvExport->isChecked())
    UpdateDestination();
  Label_Destination->setVisible(Radio_CsvExport->isChecked());
}
