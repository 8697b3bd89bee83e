// The screen check's rules, each on a small window that shows its fault (the rule must find it)
// and on the same window put right (the rule must find nothing there).
#include "foundation/uFontNames.h"
#include "kvScreenCheck.h"
#include "kvScreenCheck_Rules.h"

#include "foundation/uElidedText.h"
#include "controls/uHelpHints.h"
#include "kernel/frInfoLayer.h"
#include "controls/uCtrlSwitch.h"

#include <QAbstractButton>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

// A window of a given size, shown, with whatever a case builds in it.
struct tCheckWindow
{
  std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
  explicit tCheckWindow(QSize aSize = QSize(400, 200))
  {
    Window->setObjectName(QStringLiteral("CheckWindow"));
    Window->setStyleSheet(QStringLiteral("#CheckWindow { background: #202020; } QLabel { color: #FFFFFF; }"));
    Window->resize(aSize);
  }
  void Show()
  {
    Window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  }
};

// The findings of one rule in the windows shown now.
std::vector<tScreenFinding> FindingsOf(const QString& aRule, tScreenCheck& aCheck)
{
  std::vector<tScreenFinding> of;
  for (const tScreenFinding& finding : aCheck.CheckState(QStringLiteral("test")))
    if (finding.Rule == aRule)
      of.push_back(finding);
  return of;
}

std::vector<tScreenFinding> FindingsOf(const QString& aRule)
{
  tScreenCheck check(1, QString());
  return FindingsOf(aRule, check);
}

QString Lines(const std::vector<tScreenFinding>& aFindings)
{
  QStringList lines;
  for (const tScreenFinding& finding : aFindings)
    lines << finding.Line();
  return lines.join(u'\n');
}

// A case of a rule's table: what it shows, how its window is built, whether the rule must find it.
struct tBuiltCase
{
  const char* What;
  std::function<void(QWidget*)> Build;
  bool Fault;
};

// Builds each case in a window of aSize and asks whether aRule finds something there.
void ExpectCases(const QString& aRule, const std::vector<tBuiltCase>& aCases, QSize aSize = QSize(400, 200))
{
  for (const tBuiltCase& c : aCases) {
    tCheckWindow w(aSize);
    c.Build(w.Window.get());
    w.Show();
    const auto found = FindingsOf(aRule);
    EXPECT_EQ(!found.empty(), c.Fault) << c.What << "\n" << qPrintable(Lines(found));
  }
}

// The findings of aRule with the help overlay shown over aRoot in aWindow (hidden again after);
// aChange, when given, changes the overlay's rings before the check (a fault laid by hand).
std::vector<tScreenFinding> FindingsWithHelp(const QString& aRule, QWidget* aRoot, QWidget* aWindow,
                                             const std::function<void(QWidget* aRing)>& aChange = {})
{
  tInfoLayerFrame::CreateShow(
      aRoot, [](tSender, tWindowShowing, bool, tWindowShowingAction, tNotifyEvent) {}, aWindow);
  QCoreApplication::processEvents();
  if (aChange) {
    tInfoLayerFrame* help = tInfoLayerFrame::Instance();
    for (QObject* child : help->Rectangle_Background->children())
      if (auto* ring = qobject_cast<QWidget*>(child); ring && ring != help->Rectangle_Popup)
        aChange(ring);
    QCoreApplication::processEvents();
  }
  auto found = FindingsOf(aRule);
  tInfoLayerFrame::Instance()->HideInfoLayer();
  FreeInfoLayer();
  return found;
}

QLabel* Label(QWidget* aParent, const QString& aText, QRect aGeometry, const QString& aName = QString())
{
  auto* label = new QLabel(aText, aParent);
  label->setObjectName(aName);
  label->setGeometry(aGeometry);
  return label;
}

// A control that paints one text shortened through the program's helper to aRoom pixels.
class tElidingPainter : public QWidget
{
public:
  tElidingPainter(QWidget* aParent, QString aText, double aRoom, double aNextAt = 0)
      : QWidget(aParent), fText(std::move(aText)), fRoom(aRoom), fNextAt(aNextAt)
  {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.setPen(Qt::white);
    const QString shown = ElidedText(painter.fontMetrics(), font(), fText, Qt::ElideRight, fRoom);
    painter.drawText(QPointF(2, 20), shown);
    // The row's next column.
    if (fNextAt > 0)
      painter.drawText(QPointF(fNextAt, 20), QStringLiteral("G major"));
  }

private:
  QString fText;
  double fRoom;
  double fNextAt;
};

// A caption button: one text shortened to aRoom pixels and a chevron drawn as a path at aChevronAt.
class tChevronCaption : public QWidget
{
public:
  tChevronCaption(QWidget* aParent, QString aText, double aRoom, double aChevronAt)
      : QWidget(aParent), fText(std::move(aText)), fRoom(aRoom), fChevronAt(aChevronAt)
  {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(2, 20), ElidedText(painter.fontMetrics(), font(), fText, Qt::ElideRight, fRoom));
    QPainterPath chevron;
    chevron.moveTo(fChevronAt, 11);
    chevron.lineTo(fChevronAt + 4, 15);
    chevron.lineTo(fChevronAt, 19);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevron);
  }

private:
  QString fText;
  double fRoom;
  double fChevronAt;
};

// A control that draws a picture into a rectangle of its own.
class tPicturePainter : public QWidget
{
public:
  tPicturePainter(QWidget* aParent, QPixmap aPicture, QRect aTarget)
      : QWidget(aParent), fPicture(std::move(aPicture)), fTarget(aTarget)
  {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.drawPixmap(fTarget, fPicture);
  }

private:
  QPixmap fPicture;
  QRect fTarget;
};

// Pictures of aSize: an icon (a ring on transparent), a flat colour, a frame's edge (a vertical
// edge's colours across, a gradient from top to bottom), and a strip with lines across it.
enum class tPictureKind { Icon, Flat, Edge, Lines };
QPixmap Picture(tPictureKind aKind, QSize aSize)
{
  QPixmap picture(aSize);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  switch (aKind) {
    case tPictureKind::Icon:
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(Qt::white, aSize.width() / 8.0));
      painter.drawEllipse(QRectF(QPointF(0, 0), QSizeF(aSize)).adjusted(2, 2, -2, -2));
      break;
    case tPictureKind::Flat: painter.fillRect(picture.rect(), QColor(0x3A, 0x3A, 0x3A)); break;
    case tPictureKind::Edge: {
      QLinearGradient panel(0, 0, 0, aSize.height());
      panel.setColorAt(0, QColor(0x3A, 0x3A, 0x3A));
      panel.setColorAt(1, QColor(0x2A, 0x2A, 0x2A));
      painter.fillRect(picture.rect(), panel);
      painter.fillRect(QRect(0, 0, 2, aSize.height()), QColor(0x14, 0x14, 0x14));
      break;
    }
    case tPictureKind::Lines:
      painter.fillRect(picture.rect(), QColor(0x3A, 0x3A, 0x3A));
      for (int y = 4; y < aSize.height(); y += 8)
        painter.fillRect(QRect(0, y, aSize.width(), 2), QColor(0xD0, 0xD0, 0xD0));
      break;
  }
  painter.end();
  return picture;
}

// A control that paints one text in a font of aPixels, drawn at aScale.
class tScaledTextPainter : public QWidget
{
public:
  tScaledTextPainter(QWidget* aParent, int aPixels, double aScale) : QWidget(aParent), fPixels(aPixels), fScale(aScale)
  {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.scale(fScale, fScale);
    QFont font = painter.font();
    font.setPixelSize(fPixels);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(4, 2 * fPixels), QStringLiteral("Multiple choice"));
  }

private:
  int fPixels;
  double fScale;
};

// Two cards a control paints side by side, 10 px apart.
class tCardStrip : public QWidget
{
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, 165, 100), QColor(0x6A, 0x4C, 0xC8));
    painter.fillRect(QRect(175, 0, 165, 100), QColor(0xF2, 0xD0, 0x10));
  }
};

// An instrument's keys: one tone name painted on each, side by side.
class tToneKeys : public QWidget
{
public:
  tToneKeys(QWidget* aParent, QStringList aNames) : QWidget(aParent), fNames(std::move(aNames)) {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.setPen(Qt::white);
    for (qsizetype i = 0; i < fNames.size(); ++i)
      painter.drawText(QPointF(4 + 60 * i, 24), fNames[i]);
  }

private:
  QStringList fNames;
};

// A status line a control paints itself (no label: a ring on it is on its own subject).
class tStatusLine : public QWidget
{
public:
  tStatusLine(QWidget* aParent, QString aText) : QWidget(aParent), fText(std::move(aText)) {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, fText);
  }

private:
  QString fText;
};

// ---- cut ----

TEST(ScreenCheckRules, CutFindsATextPartlyOutsideItsParentAndNotOneWithinIt)
{
  for (const bool fault : {true, false}) {
    tCheckWindow w;
    auto* card = new QFrame(w.Window.get());
    card->setGeometry(20, 20, 150, 40);
    card->resize(fault ? 150 : 300, 40);
    Label(card, QStringLiteral("Count-in before each question"), QRect(10, 10, 250, 20));
    w.Show();
    const auto found = FindingsOf(QStringLiteral("cut"));
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << qPrintable(Lines(found));
  }
}

// The settings' About page: a value right-aligned in a label made exactly as wide as its text
// (its size hint), in the proportional font, whose hinted whole-pixel advances add up to more than
// the fractional ones it is drawn with. It shows whole and is no fault; the same label a few pixels
// narrower than its text cuts the first figure.
TEST(ScreenCheckRules, CutMeasuresATextWhereItsGlyphsAreDrawn)
{
  for (const int narrower : {0, 4}) {
    tCheckWindow w;
    QLabel* value = Label(w.Window.get(), QStringLiteral("7.0.1 BETA 64bit"), QRect(100, 20, 10, 24));
    QFont font(QString::fromLatin1(cFontProportional));
    font.setPointSizeF(11.25);
    value->setFont(font);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->adjustSize();
    value->setGeometry(100, 20, value->sizeHint().width() - narrower, 24);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("cut"));
    EXPECT_EQ(found.size(), narrower > 0 ? 1u : 0u) << narrower << "\n" << qPrintable(Lines(found));
  }
}

TEST(ScreenCheckRules, CutLeavesAListRowScrolledHalfOutOfView)
{
  tCheckWindow w;
  auto* table = new QTableWidget(30, 1, w.Window.get());
  table->setGeometry(10, 10, 300, 125);
  for (int row = 0; row < 30; ++row)
    table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Row %1").arg(row)));
  table->verticalHeader()->setDefaultSectionSize(24);
  w.Show();
  const auto found = FindingsOf(QStringLiteral("cut"));
  EXPECT_TRUE(found.empty()) << qPrintable(Lines(found));
}

// ---- elided with room ----

TEST(ScreenCheckRules, ElidedWithRoomFindsAShortenedTextBesideFreeRoom)
{
  struct tCase
  {
    const char* What;
    int ObstacleX;  // a button to the right of the text (0: none)
    bool Fault;
  };
  const tCase cases[] = {
      {"nothing beside it: 300 px free", 0, true},
      {"a button right after the room it was given", 96, false},
  };
  for (const tCase& c : cases) {
    tCheckWindow w;
    auto* row = new QWidget(w.Window.get());
    row->setGeometry(0, 0, 400, 40);
    (void)row;
    auto* text = new tElidingPainter(row, QStringLiteral("Wolfgang Amadeus Mozart"), 80);
    text->setGeometry(0, 0, 90, 40);
    if (c.ObstacleX > 0) {
      auto* button = new QPushButton(QStringLiteral("?"), row);
      button->setGeometry(c.ObstacleX, 5, 30, 30);
    }
    w.Show();
    const auto found = FindingsOf(QStringLiteral("elided-with-room"));
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << c.What << "\n" << qPrintable(Lines(found));
  }
}

TEST(ScreenCheckRules, ElidedWithRoomFindsAPaintedRowThatLeavesRoomAtItsEnd)
{
  struct tCase
  {
    const char* What;
    int RowWidth;
    bool Fault;
  };
  const tCase cases[] = {
      {"the next column follows, 200 px free after it", 360, true},
      {"the next column ends the row", 160, false},
  };
  for (const tCase& c : cases) {
    tCheckWindow w;
    auto* row = new tElidingPainter(w.Window.get(), QStringLiteral("Wolfgang Amadeus Mozart"), 80, 90);
    row->setGeometry(0, 0, c.RowWidth, 40);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("elided-with-room"));
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << c.What << "\n" << qPrintable(Lines(found));
  }
}

// Columns are shared by the rows of a list: room at one row's end is not free where the list's
// title row (or any other row) writes.
TEST(ScreenCheckRules, ElidedWithRoomSeesTheOtherRowsOfItsList)
{
  for (const bool titleAtEnd : {false, true}) {
    tCheckWindow w;
    auto* list = new QWidget(w.Window.get());
    list->setGeometry(0, 0, 360, 80);
    auto* title = new tElidingPainter(list, QStringLiteral("Lesson"), 200, titleAtEnd ? 290 : 0);
    title->setGeometry(0, 0, 360, 40);
    auto* row = new tElidingPainter(list, QStringLiteral("Wolfgang Amadeus Mozart"), 80, 90);
    row->setGeometry(0, 40, 360, 40);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("elided-with-room"));
    EXPECT_EQ(found.size(), titleAtEnd ? 0u : 1u) << "title row writes at the end: " << titleAtEnd << "\n"
                                                  << qPrintable(Lines(found));
  }
}

// The chevron a caption button paints right after its text takes its room: the text is shortened
// rightly when text and chevron would not fit together, wrongly when the chevron stands far off.
TEST(ScreenCheckRules, ElidedWithRoomCountsTheChevronAfterATextAsTaken)
{
  struct tCase
  {
    const char* What;
    int ChevronAt;
    int Width;
    bool Fault;
  };
  const tCase cases[] = {
      {"the chevron right after the text, at the button's end", 88, 100, false},
      {"the chevron 200 px after the text", 280, 300, true},
  };
  for (const tCase& c : cases) {
    tCheckWindow w;
    auto* row = new QWidget(w.Window.get());
    row->setGeometry(0, 0, 400, 40);
    auto* caption = new tChevronCaption(row, QStringLiteral("Wolfgang Amadeus Mozart"), 80, c.ChevronAt);
    caption->setGeometry(0, 0, c.Width, 40);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("elided-with-room"));
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << c.What << "\n" << qPrintable(Lines(found));
  }
}

TEST(ScreenCheckRules, ElidedWithRoomFindsATableColumnShortenedWhileAnotherIsHalfEmpty)
{
  for (const bool fault : {true, false}) {
    tCheckWindow w(QSize(420, 200));
    auto* table = new QTableWidget(1, 2, w.Window.get());
    table->setGeometry(10, 10, 400, 120);
    table->setWordWrap(false);
    table->setHorizontalHeaderLabels({QStringLiteral("Lesson"), QStringLiteral("Course")});
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Chord Identification in root position")));
    table->setItem(
        0, 1,
        new QTableWidgetItem(fault ? QStringLiteral("Ear") : QStringLiteral("Ear training for the advanced student")));
    table->horizontalHeader()->resizeSection(0, 150);
    table->horizontalHeader()->setStretchLastSection(true);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("elided-with-room"));
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << qPrintable(Lines(found));
  }
}

// ---- overlap ----

TEST(ScreenCheckRules, OverlapFindsTextsThatMeetAndMarksThatTouchThem)
{
  ExpectCases(QStringLiteral("overlap"),
              {
                  {"two labels over each other",
                   [](QWidget* aWindow) {
                     Label(aWindow, QStringLiteral("Metronome"), QRect(20, 20, 100, 20));
                     Label(aWindow, QStringLiteral("Count-in"), QRect(60, 24, 100, 20));
                   },
                   true},
                  {"two labels side by side",
                   [](QWidget* aWindow) {
                     Label(aWindow, QStringLiteral("Metronome"), QRect(20, 20, 100, 20));
                     Label(aWindow, QStringLiteral("Count-in"), QRect(140, 20, 100, 20));
                   },
                   false},
                  {"a band mark that touches its caption",
                   [](QWidget* aWindow) {
                     auto* mark = new QFrame(aWindow);
                     mark->setStyleSheet(QStringLiteral("background: #FFFFFF;"));
                     mark->setGeometry(24, 29, 8, 1);
                     Label(aWindow, QStringLiteral("Ideal volume"), QRect(33, 20, 116, 20));
                   },
                   true},
                  {"a band mark clear of its caption",
                   [](QWidget* aWindow) {
                     auto* mark = new QFrame(aWindow);
                     mark->setStyleSheet(QStringLiteral("background: #FFFFFF;"));
                     mark->setGeometry(14, 29, 8, 1);
                     Label(aWindow, QStringLiteral("Ideal volume"), QRect(34, 20, 116, 20));
                   },
                   false},
                  {"a hint over the screen's texts, its own parts apart",
                   [](QWidget* aWindow) {
                     Label(aWindow, QStringLiteral("Chord Identification"), QRect(20, 20, 200, 20));
                     auto* hint = new QWidget(aWindow);
                     hint->setObjectName(QStringLiteral("Layout_InstructionsHere"));
                     hint->setGeometry(10, 10, 300, 60);
                     Label(hint, QStringLiteral("Start here"), QRect(20, 12, 100, 20));
                   },
                   false},
                  {"two parts of a hint over each other",
                   [](QWidget* aWindow) {
                     auto* hint = new QWidget(aWindow);
                     hint->setObjectName(QStringLiteral("Layout_InstructionsHere"));
                     hint->setGeometry(10, 10, 300, 60);
                     Label(hint, QStringLiteral("Start here"), QRect(20, 12, 100, 20));
                     Label(hint, QStringLiteral("Change the options"), QRect(40, 16, 150, 20));
                   },
                   true},
              });
}

// A control that draws one hairline, 1 px thick, from aFrom to aTo (a staff's ledger line, a stem).
class tHairline : public QWidget
{
public:
  tHairline(QWidget* aParent, QPointF aFrom, QPointF aTo) : QWidget(aParent), fFrom(aFrom), fTo(aTo) {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 1));
    painter.drawLine(fFrom, fTo);
  }

private:
  QPointF fFrom, fTo;
};

// A hairline under a page laid over it whole cannot be seen, so a text on that page near it
// touches nothing; a hairline the page leaves uncovered, in whole or in part, is seen.
TEST(ScreenCheckRules, OverlapLeavesAHairlineUnderAnOpaquePageAndSeesOneUncovered)
{
  struct tCase
  {
    const char* What;
    QPointF From, To;
    // The page laid over the hairline (empty: none) and whether it fills its background.
    QRect Page;
    bool Filled;
    bool Fault;
  };
  const tCase cases[] = {
      {"a ledger line under an opaque page", {40.5, 60.5}, {100.5, 60.5}, QRect(0, 0, 400, 200), true, false},
      {"a stem under an opaque page", {60.5, 46.5}, {60.5, 74.5}, QRect(0, 0, 400, 200), true, false},
      {"a ledger line under a page that fills nothing",
       {40.5, 60.5},
       {100.5, 60.5},
       QRect(0, 0, 400, 200),
       false,
       true},
      {"a ledger line the page covers in part", {20.5, 60.5}, {100.5, 60.5}, QRect(0, 0, 36, 200), true, true},
  };
  for (const tCase& c : cases) {
    tCheckWindow w;
    auto* line = new tHairline(w.Window.get(), c.From, c.To);
    line->setGeometry(0, 0, 400, 200);
    auto* page = new QFrame(w.Window.get());
    page->setGeometry(c.Page);
    if (c.Filled)
      page->setStyleSheet(QStringLiteral("background: #1E293A;"));
    // The text stands on the page when the page holds it, beside it otherwise.
    const QRect textAt(40, 52, 150, 20);
    Label(c.Page.contains(textAt) ? page : w.Window.get(), QStringLiteral("Generated melody"),
          c.Page.contains(textAt) ? textAt.translated(-c.Page.topLeft()) : textAt);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("overlap"));
    const bool touches = std::any_of(found.begin(), found.end(), [](const tScreenFinding& aFinding) {
      return aFinding.Element.contains(QStringLiteral("touches mark of"));
    });
    EXPECT_EQ(touches, c.Fault) << c.What << "\n" << qPrintable(Lines(found));
  }
}

// A page that tiles its paper from pictures, lays an opaque fill over part of them and writes a
// caption on top, across a tile's edge; with an icon over part of the caption when asked.
class tTiledPage : public QWidget
{
public:
  tTiledPage(QWidget* aParent, bool aIcon) : QWidget(aParent), fIcon(aIcon) {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    const QPixmap tile = Picture(tPictureKind::Flat, QSize(64, 64));
    for (int x = 0; x < 256; x += 64)
      painter.drawPixmap(x, 0, tile);
    // The paper laid over all of the first tile but its last 2 px.
    painter.fillRect(QRect(0, 0, 62, 64), QColor(0x3A, 0x3A, 0x3A));
    painter.setPen(Qt::white);
    painter.drawText(QPointF(40, 36), QStringLiteral("Major 3rd"));
    if (fIcon)
      painter.drawPixmap(QRect(90, 22, 16, 16), Picture(tPictureKind::Icon, QSize(16, 16)));
  }

private:
  bool fIcon;
};

// What an opaque fill trims off a background picture lies under a caption as well: a remnant of a
// tile is background, an icon over the caption is not.
TEST(ScreenCheckRules, OverlapTakesARemnantOfATiledBackgroundAsBackground)
{
  for (const bool icon : {false, true}) {
    tCheckWindow w;
    auto* page = new tTiledPage(w.Window.get(), icon);
    page->setGeometry(20, 20, 256, 64);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("overlap"));
    EXPECT_EQ(!found.empty(), icon) << "icon: " << icon << "\n" << qPrintable(Lines(found));
  }
}

// ---- outside ----

TEST(ScreenCheckRules, OutsideFindsAControlBeyondTheWindowAndAPageThatScrollsSideways)
{
  ExpectCases(
      QStringLiteral("outside"),
      {
          {"a button past the right edge",
           [](QWidget* aWindow) { (new QPushButton(QStringLiteral("Minor"), aWindow))->setGeometry(350, 20, 100, 30); },
           true},
          {"a button inside",
           [](QWidget* aWindow) { (new QPushButton(QStringLiteral("Minor"), aWindow))->setGeometry(250, 20, 100, 30); },
           false},
          {"a page wider than its window",
           [](QWidget* aWindow) {
             auto* area = new QScrollArea(aWindow);
             area->setGeometry(0, 0, 400, 200);
             auto* page = new QWidget;
             page->setMinimumSize(700, 100);
             Label(page, QStringLiteral("Results"), QRect(10, 10, 600, 20));
             area->setWidget(page);
           },
           true},
          {"a page that fits",
           [](QWidget* aWindow) {
             auto* area = new QScrollArea(aWindow);
             area->setGeometry(0, 0, 400, 200);
             area->setWidgetResizable(true);
             auto* page = new QWidget;
             Label(page, QStringLiteral("Results"), QRect(10, 10, 300, 20));
             area->setWidget(page);
           },
           false},
      });
}

// ---- contrast ----

TEST(ScreenCheckRules, ContrastFindsPaleTextsExceptLargeOnesAndThoseOfDisabledControls)
{
  struct tCase
  {
    const char* What;
    const char* Style;
    bool Enabled;
    bool Fault;
  };
  const tCase cases[] = {
      {"grey on dark grey", "color: #777777; background: #555555; font-size: 13px;", true, true},
      {"white on dark grey", "color: #FFFFFF; background: #333333; font-size: 13px;", true, false},
      // 3.4 : 1, enough for large text only.
      {"mid grey on black, small", "color: #6A6A6A; background: #000000; font-size: 13px;", true, true},
      {"mid grey on black, 24 px", "color: #6A6A6A; background: #000000; font-size: 24px;", true, false},
      {"grey on dark grey, disabled", "color: #777777; background: #555555; font-size: 13px;", false, false},
      // Nearly or quite the colour of what lies behind it, and large faint texts: none is
      // decoration.
      {"dark grey on almost the same grey", "color: #343434; background: #303030; font-size: 13px;", true, true},
      {"the same grey as its background", "color: #303030; background: #303030; font-size: 13px;", true, true},
      {"a 72 px title at 1.5 : 1", "color: #5A5A5A; background: #303030; font-size: 72px;", true, true},
      {"a 72 px title at 5 : 1", "color: #B0B0B0; background: #303030; font-size: 72px;", true, false},
  };
  for (const tCase& c : cases) {
    tCheckWindow w(QSize(600, 200));
    QLabel* label = Label(w.Window.get(), QStringLiteral("Ideal volume"), QRect(20, 20, 500, 120));
    label->setStyleSheet(QString::fromLatin1(c.Style));
    label->setEnabled(c.Enabled);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("contrast"));
    EXPECT_EQ(!found.empty(), c.Fault) << c.What << "\n" << qPrintable(Lines(found));
  }
}

// A small text drawn thinner than a pixel shows paler than its pen: it is judged by the colour
// its strokes reach.
TEST(ScreenCheckRules, ContrastJudgesASmallTextByTheColourItsStrokesShow)
{
  struct tCase
  {
    const char* What;
    const char* Style;
    bool Fault;
  };
  const tCase cases[] = {
      // 3.0 : 1 by its pen already.
      {"dark grey on black, 7 px", "color: #5A5A5A; background: #000000; font-size: 7px;", true},
      // 6.7 : 1 by its pen, less than 4.5 : 1 as its thin strokes show it.
      {"light grey on black, 7 px", "color: #949494; background: #000000; font-size: 7px;", true},
      {"light grey on black, 16 px", "color: #949494; background: #000000; font-size: 16px;", false},
      {"white on black, 7 px", "color: #FFFFFF; background: #000000; font-size: 7px;", false},
  };
  for (const tCase& c : cases) {
    tCheckWindow w;
    QLabel* label = Label(w.Window.get(), QStringLiteral("Multiple choice"), QRect(20, 20, 200, 40));
    label->setStyleSheet(QString::fromLatin1(c.Style));
    w.Show();
    const auto found = FindingsOf(QStringLiteral("contrast"));
    EXPECT_EQ(!found.empty(), c.Fault) << c.What << "\n" << qPrintable(Lines(found));
  }
}

// ---- tiny ----

TEST(ScreenCheckRules, TinyFindsATextDrawnSmallerThanNinePixels)
{
  struct tCase
  {
    const char* What;
    int Pixels;
    double Scale;
    bool Fault;
  };
  const tCase cases[] = {
      {"8 px", 8, 1, true},
      {"9 px", 9, 1, false},
      {"13 px", 13, 1, false},
      {"16 px drawn at half size", 16, 0.5, true},
      {"6 px drawn at twice the size", 6, 2, false},
  };
  for (const tCase& c : cases) {
    tCheckWindow w;
    auto* text = new tScaledTextPainter(w.Window.get(), c.Pixels, c.Scale);
    text->setGeometry(10, 10, 300, 80);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("tiny"));
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << c.What << "\n" << qPrintable(Lines(found));
  }
}

// ---- written like code ----

TEST(ScreenCheckRules, WrittenLikeCodeFindsPlaceholdersMarkupAndSharpsAndFlatsInLetters)
{
  const char* faults[] = {
      "Dominant 7th #5",
      "Locrian #6",
      "[D3-C#5]",
      "C# major",
      "Bb",
      "Eb clarinet",
      "Transpose for Bb trumpet",
      "%d points",
      "Correct: %s",
      "{b}3",
      "Tom &amp; Jerry",
      "<b>Start</b>",
      "English_US",
      "English_US.lan",
      "Dominant 7th b9",
      "excChordId",
  };
  for (const char* text : faults)
    EXPECT_FALSE(kvScreenCheck::CodeLikePart(QString::fromUtf8(text)).isEmpty()) << text;
  const char* sound[] = {
      "Lab",  "Verb",     "Abbey Road",    "Ebb and flow",
      "Bob",  "C\u266F5", "B\u266D major", "Dominant 7th \u266F5",
      "50 %", "Lesson 3", "Rock & Roll",   "English (United States)",
      "Web",  "Grab",     "Bar 2 of 4",    "Lesson #3 of the course is next",
  };
  for (const char* text : sound)
    EXPECT_TRUE(kvScreenCheck::CodeLikePart(QString::fromUtf8(text)).isEmpty())
        << text << " holds " << qPrintable(kvScreenCheck::CodeLikePart(QString::fromUtf8(text)));

  // Through a window: only the text a user reads as code.
  tCheckWindow w;
  Label(w.Window.get(), QStringLiteral("Locrian #6"), QRect(20, 20, 200, 20));
  Label(w.Window.get(), QStringLiteral("Locrian \u266F6"), QRect(20, 60, 200, 20));
  w.Show();
  const auto found = FindingsOf(QStringLiteral("written-like-code"));
  ASSERT_EQ(found.size(), 1u) << qPrintable(Lines(found));
  EXPECT_TRUE(found[0].Element.contains(QStringLiteral("Locrian #6")));
}

// Fixed-do names with "#" or "b" for the sign. A sharp is never a word; a "b" only where tone
// names stand: with an octave's number, beside other tone names or numbers, before a chord's
// quality, in a text (or after a caption's colon) of tone names only, or spelt as no word is.
TEST(ScreenCheckRules, WrittenLikeCodeFindsFixedDoNamesButNotTheWordsTheySpell)
{
  const char* faults[] = {
      "Fa#",
      "Do# major",
      "sol#4",
      "Re##",
      "Lab4",
      "Mib",
      "Solb",
      "Sol Lab Sib",
      "Key: Sib",
      "Lab major",
      "Lab, Sib",
      "Do Re Mib",
      "Range: Reb3 \u2013 Sol5",
      "Tonic Sib 3",
      "Si\u266D Lab",
      "Intervals from Fa# to Do",
  };
  for (const char* text : faults)
    EXPECT_FALSE(kvScreenCheck::CodeLikePart(QString::fromUtf8(text)).isEmpty()) << text;
  const char* sound[] = {
      "Lab",      "Lab results are in", "The lab is open", "Back to the lab.", "Sibelius",        "Sob story",
      "Fab four", "Do you read music?", "Si\u266D major",  "Do\u266F",         "The Lab's piano", "Re: Lab report",
      "Solfege",  "La la land",         "Mi casa",         "Do it again, Sam",
  };
  for (const char* text : sound)
    EXPECT_TRUE(kvScreenCheck::CodeLikePart(QString::fromUtf8(text)).isEmpty())
        << text << " holds " << qPrintable(kvScreenCheck::CodeLikePart(QString::fromUtf8(text)));
  // A syllable alone is a tone name where the texts around it are.
  EXPECT_FALSE(kvScreenCheck::CodeLikePart(QStringLiteral("Lab"), true).isEmpty());

  // Through windows: a control that names tones one by one, and a label of the word alone.
  tCheckWindow w;
  auto* keys = new tToneKeys(w.Window.get(), {QStringLiteral("Sol"), QStringLiteral("Lab"), QStringLiteral("La"),
                                              QStringLiteral("Sib"), QStringLiteral("Si")});
  keys->setGeometry(10, 10, 380, 40);
  Label(w.Window.get(), QStringLiteral("Lab"), QRect(20, 100, 100, 20));
  w.Show();
  const auto found = FindingsOf(QStringLiteral("written-like-code"));
  EXPECT_EQ(found.size(), 2u) << qPrintable(Lines(found));
  for (const tScreenFinding& finding : found)
    EXPECT_LT(finding.Rect.top(), 60) << "the label \"Lab\" alone is a word\n" << qPrintable(Lines(found));
}

// ---- soft ----

// Enlarged in a direction in which the picture holds detail; a flat colour or a gradient drawn
// larger shows nothing blurred.
TEST(ScreenCheckRules, SoftFindsAPictureWithDetailDrawnLargerThanItsPixels)
{
  struct tCase
  {
    const char* What;
    tPictureKind Kind;
    QSize Pixels;
    QRect Target;
    bool Fault;
  };
  const tCase cases[] = {
      {"an icon of 16 px drawn over 48", tPictureKind::Icon, QSize(16, 16), QRect(0, 0, 48, 48), true},
      {"the icon at its own size", tPictureKind::Icon, QSize(48, 48), QRect(0, 0, 48, 48), false},
      {"a flat colour of 16 px drawn over 48", tPictureKind::Flat, QSize(16, 16), QRect(0, 0, 48, 48), false},
      {"a frame's edge stretched along its gradient", tPictureKind::Edge, QSize(20, 80), QRect(0, 0, 20, 140), false},
      {"the frame's edge stretched across its stroke", tPictureKind::Edge, QSize(20, 80), QRect(0, 0, 40, 80), true},
      {"a strip with lines across it stretched along", tPictureKind::Lines, QSize(20, 80), QRect(0, 0, 20, 140), true},
      {"the strip stretched along its lines", tPictureKind::Lines, QSize(20, 80), QRect(0, 0, 60, 80), false},
  };
  for (const tCase& c : cases) {
    tCheckWindow w;
    auto* painter = new tPicturePainter(w.Window.get(), Picture(c.Kind, c.Pixels), c.Target);
    painter->setGeometry(20, 20, 160, 160);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("soft"));
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << c.What << "\n" << qPrintable(Lines(found));
  }
}

// A label that scales its picture to its size draws a copy the toolkit scaled smoothly to the
// screen's pixels: the picture it was given is what sets how sharp it shows.
TEST(ScreenCheckRules, SoftJudgesALabelThatScalesItsPictureByThePictureItWasGiven)
{
  for (const int pixels : {16, 48}) {
    tCheckWindow w;
    auto* label = new QLabel(w.Window.get());
    label->setGeometry(20, 20, 48, 48);
    label->setScaledContents(true);
    label->setPixmap(Picture(tPictureKind::Icon, QSize(pixels, pixels)));
    w.Show();
    const auto found = FindingsOf(QStringLiteral("soft"));
    EXPECT_EQ(found.size(), pixels < 48 ? 1u : 0u) << pixels << " px over 48\n" << qPrintable(Lines(found));
  }
}

// ---- pointer ----

TEST(ScreenCheckRules, PointerFindsAHintArrowThatEndsBesideItsControl)
{
  for (const bool fault : {true, false}) {
    tCheckWindow w(QSize(400, 300));
    auto* target = new QPushButton(QStringLiteral("New question"), w.Window.get());
    target->setObjectName(QStringLiteral("Button_NewQuestion"));
    // The arrow's tip is at (150, 130): on the button, or 100 px left of it.
    target->setGeometry(fault ? 240 : 120, 120, 120, 30);
    auto* hint = new QWidget(w.Window.get());
    hint->setObjectName(QStringLiteral("Layout_Hint"));
    hint->setGeometry(10, 10, 150, 122);
    Label(hint, QStringLiteral("Start here"), QRect(0, 0, 80, 20));
    // A line from the arrow's tail (top left) to its head (bottom right).
    QPixmap arrow(60, 100);
    arrow.fill(Qt::transparent);
    {
      QPainter painter(&arrow);
      const QColor orange(0xF5, 0x89, 0x34);
      painter.setPen(QPen(orange, 3));
      painter.drawLine(QPointF(2, 2), QPointF(56, 96));
      painter.setPen(Qt::NoPen);
      painter.setBrush(orange);
      painter.drawPolygon(QPolygonF{QPointF(59, 99), QPointF(38, 88), QPointF(52, 74)});
    }
    QLabel* arrowLabel = Label(hint, QString(), QRect(82, 20, 60, 100), QStringLiteral("Image_HintArrow"));
    arrowLabel->setPixmap(arrow);
    w.Show();
    tScreenCheck check(1, QString());
    check.DeclarePointer(QStringLiteral("Layout_Hint"), QStringLiteral("Image_HintArrow"),
                         QStringLiteral("Button_NewQuestion"));
    const auto found = FindingsOf(QStringLiteral("pointer"), check);
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << qPrintable(Lines(found));
  }
}

TEST(ScreenCheckRules, PointerFindsAHelpRingOnASeamOrOnAnotherControlsWords)
{
  struct tCase
  {
    const char* What;
    // Where the ring goes, from the centre of the first card.
    int OffsetX;
    bool OnLabel;
    bool Fault;
  };
  const tCase cases[] = {
      {"on the first card", 0, false, false},
      {"on the seam between the cards", 85, false, true},
      {"on the words beside the progress", 0, true, true},
  };
  // Cards one control paints itself: a ring between two of them.
  for (const int offsetX : {0, 85}) {
    tCheckWindow w(QSize(400, 300));
    auto* root = new QWidget(w.Window.get());
    root->setGeometry(0, 0, 400, 300);
    auto* strip = new tCardStrip(root);
    strip->setGeometry(20, 40, 340, 100);
    tHelpTopics::Add(strip, QStringLiteral("The bars of the rhythm"), offsetX - 85, 0, tReferencePoint::rpsCenter);
    w.Show();
    const auto found = FindingsWithHelp(QStringLiteral("pointer"), root, w.Window.get());
    EXPECT_EQ(found.size(), offsetX == 85 ? 1u : 0u) << "painted cards, ring at " << offsetX << "\n"
                                                     << qPrintable(Lines(found));
  }
  for (const tCase& c : cases) {
    tCheckWindow w(QSize(400, 300));
    auto* root = new QWidget(w.Window.get());
    root->setGeometry(0, 0, 400, 300);
    // Captions the ring holds whole: a ring through them would be a fault of its own.
    auto* first = new QPushButton(QStringLiteral("One"), root);
    first->setGeometry(20, 40, 160, 100);
    auto* second = new QPushButton(QStringLiteral("Two"), root);
    second->setGeometry(190, 40, 160, 100);
    QLabel* of = Label(root, QStringLiteral("of 15"), QRect(20, 200, 80, 24));
    auto* progress = new QPushButton(QStringLiteral("3"), root);
    progress->setGeometry(110, 190, 60, 44);
    if (c.OnLabel)
      tHelpTopics::Add(progress, QStringLiteral("How far the lesson has come"), -100, 0, tReferencePoint::rpsCenter);
    else
      tHelpTopics::Add(first, QStringLiteral("Opens the exercise"), c.OffsetX, 0, tReferencePoint::rpsCenter);
    (void)of;
    w.Show();
    const auto found = FindingsWithHelp(QStringLiteral("pointer"), root, w.Window.get());
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << c.What << "\n" << qPrintable(Lines(found));
  }
  // A label that is the topic itself: the layer puts a band round all its words, which holds the
  // text and lies on none of its words.
  {
    tCheckWindow w(QSize(400, 300));
    auto* root = new QWidget(w.Window.get());
    root->setGeometry(0, 0, 400, 300);
    QLabel* status = Label(root, QStringLiteral("Question 2 of 15 - Score: 50%"), QRect(40, 120, 300, 24));
    tHelpTopics::Add(status, QStringLiteral("How far the exercise has come"), 0, 0, tReferencePoint::rpsCenter);
    w.Show();
    const auto found = FindingsWithHelp(QStringLiteral("pointer"), root, w.Window.get());
    EXPECT_TRUE(found.empty()) << "a band round the label it marks\n" << qPrintable(Lines(found));
  }
}

// ---- cut, sharpened ----

// A scroll bar excuses only a cut by the viewport it scrolls: a label cut by its own row inside a
// scrolling page is a fault, a row half scrolled out of view is none; a bar of another list far
// off excuses nothing; a large picture cut by its parent is cut too.
TEST(ScreenCheckRules, CutJudgesACutInsideAScrollAreaByItsViewport)
{
  ExpectCases(QStringLiteral("cut"),
              {
                  {"a label cut by its row in a page that scrolls",
                   [](QWidget* aWindow) {
                     auto* area = new QScrollArea(aWindow);
                     area->setGeometry(10, 10, 300, 150);
                     auto* page = new QWidget;
                     page->setFixedSize(280, 600);
                     auto* row = new QWidget(page);
                     row->setGeometry(0, 20, 280, 10);
                     Label(row, QStringLiteral("Extra questions for mistakes"), QRect(4, -5, 250, 20));
                     area->setWidget(page);
                   },
                   true},
                  {"a label half scrolled out of the viewport",
                   [](QWidget* aWindow) {
                     auto* area = new QScrollArea(aWindow);
                     area->setGeometry(10, 10, 300, 150);
                     auto* page = new QWidget;
                     page->setFixedSize(280, 600);
                     Label(page, QStringLiteral("Extra questions for mistakes"), QRect(4, 138, 250, 20));
                     area->setWidget(page);
                   },
                   false},
                  {"a label cut by its card, a list's scroll bar elsewhere",
                   [](QWidget* aWindow) {
                     auto* card = new QWidget(aWindow);
                     card->setGeometry(10, 10, 200, 12);
                     Label(card, QStringLiteral("Extra questions for mistakes"), QRect(4, -4, 190, 20));
                     auto* bar = new QScrollBar(Qt::Vertical, aWindow);
                     bar->setRange(0, 100);
                     bar->setGeometry(370, 100, 16, 90);
                   },
                   true},
                  {"a large picture cut by its parent",
                   [](QWidget* aWindow) {
                     auto* card = new QWidget(aWindow);
                     card->setGeometry(10, 10, 150, 150);
                     auto* painter = new tPicturePainter(card, Picture(tPictureKind::Lines, QSize(200, 120)),
                                                         QRect(0, 0, 200, 120));
                     painter->setGeometry(0, 0, 220, 130);
                   },
                   true},
              },
              QSize(800, 400));
}

// ---- elided with room, wherever it happens ----

// A title painted through the font metrics' own elidedText, with the whole text as its property.
class tTitlePainter : public QWidget
{
public:
  tTitlePainter(QWidget* aParent, QString aText, int aRoom) : QWidget(aParent), fRoom(aRoom)
  {
    setProperty("text", std::move(aText));
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(2, 20), fontMetrics().elidedText(property("text").toString(), Qt::ElideRight, fRoom));
  }

private:
  int fRoom;
};

TEST(ScreenCheckRules, ElidedWithRoomSeesTabBarsAndCaptionsThatElideByThemselves)
{
  ExpectCases(
      QStringLiteral("elided-with-room"),
      {
          {"a painted title shortened to 80 px, 300 px free",
           [](QWidget* aWindow) {
             (new tTitlePainter(aWindow, QStringLiteral("Chord Identification"), 80))->setGeometry(0, 0, 100, 40);
           },
           true},
          {"the title shortened with a button right after it",
           [](QWidget* aWindow) {
             (new tTitlePainter(aWindow, QStringLiteral("Chord Identification"), 80))->setGeometry(0, 0, 100, 40);
             (new QPushButton(QStringLiteral("?"), aWindow))->setGeometry(96, 5, 30, 30);
           },
           false},
          {"a tab bar that shortens its tabs, the row free after it",
           [](QWidget* aWindow) {
             auto* tabs = new QTabBar(aWindow);
             tabs->setElideMode(Qt::ElideRight);
             tabs->setUsesScrollButtons(false);
             tabs->addTab(QStringLiteral("Chord definitions"));
             tabs->addTab(QStringLiteral("Scale definitions"));
             tabs->setGeometry(0, 0, 150, 30);
           },
           true},
      });
}

// ---- overlap, sharpened ----

// A panel of opaque colour (a button's face, a header band) laid over the words of a label is a
// fault; a panel as large as a screen's part slid over the page is laid there on purpose.
TEST(ScreenCheckRules, OverlapFindsAControlLaidOverATextButNotAPageUnderASlidInPanel)
{
  struct tCase
  {
    const char* What;
    QRect Cover;
    bool Fault;
  };
  const tCase cases[] = {
      {"a header laid over half the words", QRect(10, 28, 380, 30), true},
      {"a header laid over all the words", QRect(10, 15, 380, 40), true},
      {"a slid-in panel over the page", QRect(0, 0, 800, 400), false},
      {"the header below the words", QRect(10, 45, 380, 30), false},
  };
  for (const tCase& c : cases) {
    tCheckWindow w(QSize(800, 400));
    Label(w.Window.get(), QStringLiteral("Extra questions for mistakes"), QRect(20, 20, 300, 20));
    auto* header = new QLabel(w.Window.get());
    header->setStyleSheet(QStringLiteral("background: #3A3A3A;"));
    header->setGeometry(c.Cover);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("overlap"));
    EXPECT_EQ(!found.empty(), c.Fault) << c.What << "\n" << qPrintable(Lines(found));
  }
}

// The help's pop-up over a control other than the one its ring marks.
TEST(ScreenCheckRules, OverlapFindsAHelpCalloutOverAControlItDoesNotExplain)
{
  for (const bool fault : {true, false}) {
    tCheckWindow w(QSize(600, 400));
    auto* root = new QWidget(w.Window.get());
    root->setGeometry(0, 0, 600, 400);
    auto* settings = new QPushButton(QStringLiteral("Settings"), root);
    settings->setObjectName(QStringLiteral("Button_Settings"));
    settings->setGeometry(40, 40, 100, 40);
    auto* more = new QPushButton(QStringLiteral("More"), root);
    more->setObjectName(QStringLiteral("Button_More"));
    more->setGeometry(450, 330, 80, 40);
    tHelpTopics::Add(settings, QStringLiteral("Opens the settings"), 0, 0, tReferencePoint::rpsCenter);
    w.Show();
    tInfoLayerFrame::CreateShow(
        root, [](tSender, tWindowShowing, bool, tWindowShowingAction, tNotifyEvent) {}, w.Window.get());
    QCoreApplication::processEvents();
    tInfoLayerFrame* help = tInfoLayerFrame::Instance();
    QWidget* ring = nullptr;
    for (QObject* child : help->Rectangle_Background->children())
      if (auto* r = qobject_cast<QWidget*>(child); r && r != help->Rectangle_Popup)
        ring = r;
    ASSERT_NE(ring, nullptr);
    help->ShowPopup(ring);
    QCoreApplication::processEvents();
    // The overlay keeps its pop-up clear of other controls itself: the fault is laid by hand.
    if (fault) {
      QWidget* popup = help->Rectangle_Popup;
      popup->move(popup->parentWidget()->mapFromGlobal(more->mapToGlobal(QPoint(-10, -10))));
      QCoreApplication::processEvents();
    }
    const auto found = FindingsOf(QStringLiteral("overlap"));
    const bool over = std::any_of(found.begin(), found.end(), [](const tScreenFinding& aFinding) {
      return aFinding.Element.contains(QStringLiteral("callout")) &&
             aFinding.Element.contains(QStringLiteral("over Button_More"));
    });
    EXPECT_EQ(over, fault) << qPrintable(Lines(found));
    help->HideInfoLayer();
    FreeInfoLayer();
  }
}

// A layer that dims the page under it: a half-transparent fill over all of it.
class tDimmingLayer : public QWidget
{
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 0x80)); }
};

// A pop-up's panel: an opaque fill.
class tPopupPanel : public QWidget
{
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x1E, 0x29, 0x3A)); }
};

// A pop-up on a dimming layer may cover what lies under the layer, but its edge must not stop
// short against it: a panel whose edge lies within 2 px of a picture or text it leaves uncovered
// (or covers by a pixel) is a fault; one clear of it, or covering it plainly, is none.
TEST(ScreenCheckRules, OverlapFindsAPopupPanelTouchingWhatLiesUnderItsDimmingLayer)
{
  struct tCase
  {
    const char* What;
    // The panel's right edge; the picture under the layer starts at x 220, the text at x 220.
    int PanelRight;
    bool Text;
    bool Fault;
  };
  const tCase cases[] = {
      {"the panel's edge a pixel short of a picture", 219, false, true},
      {"the panel over a picture's first pixel", 221, false, true},
      {"the panel's edge at a text's first letter", 221, true, true},
      {"the panel 10 px clear of the picture", 210, false, false},
      {"the panel over a third of the picture", 233, false, false},
      {"the panel over all of the picture", 280, false, false},
  };
  for (const tCase& c : cases) {
    tCheckWindow w(QSize(400, 300));
    if (c.Text)
      Label(w.Window.get(), QStringLiteral("Ear Training"), QRect(220, 100, 150, 24));
    else
      (new tPicturePainter(w.Window.get(), Picture(tPictureKind::Flat, QSize(40, 40)), QRect(220, 100, 40, 40)))
          ->setGeometry(0, 0, 400, 300);
    auto* layer = new tDimmingLayer(w.Window.get());
    layer->setGeometry(0, 0, 400, 300);
    auto* panel = new tPopupPanel(layer);
    panel->setGeometry(QRect(QPoint(20, 40), QPoint(c.PanelRight - 1, 220)));
    w.Show();
    const auto found = FindingsOf(QStringLiteral("overlap"));
    EXPECT_EQ(!found.empty(), c.Fault) << c.What << "\n" << qPrintable(Lines(found));
  }
  // A dialog laid over the page's content (it plainly covers a text there) is seen to lie on the
  // page: its edge may meet another text under the layer.
  {
    tCheckWindow w(QSize(400, 300));
    Label(w.Window.get(), QStringLiteral("Ear Training"), QRect(220, 100, 150, 24));
    Label(w.Window.get(), QStringLiteral("Musicianship"), QRect(60, 150, 150, 24));
    auto* layer = new tDimmingLayer(w.Window.get());
    layer->setGeometry(0, 0, 400, 300);
    (new tPopupPanel(layer))->setGeometry(QRect(QPoint(20, 40), QPoint(220, 220)));
    w.Show();
    const auto found = FindingsOf(QStringLiteral("overlap"));
    EXPECT_TRUE(found.empty()) << qPrintable(Lines(found));
  }
  // What is not dimmed is the panel's own page: its layout, not a pop-up's, places it.
  tCheckWindow w(QSize(400, 300));
  (new tPicturePainter(w.Window.get(), Picture(tPictureKind::Flat, QSize(40, 40)), QRect(220, 100, 40, 40)))
      ->setGeometry(0, 0, 400, 300);
  (new tPopupPanel(w.Window.get()))->setGeometry(QRect(QPoint(20, 40), QPoint(218, 220)));
  w.Show();
  EXPECT_TRUE(FindingsOf(QStringLiteral("overlap")).empty());
}

// ---- part contrast ----

TEST(ScreenCheckRules, PartContrastFindsAThumbOrKnobThatDoesNotStandOut)
{
  // A scroll bar in the look of the program's, its thumb in aThumb.
  const auto makeBar = [](QWidget* aWindow, const char* aThumb, int aRange, int aPageStep, QSize aSize) {
    auto* bar = new QScrollBar(Qt::Vertical, aWindow);
    bar->setRange(0, aRange);
    bar->setPageStep(aPageStep);
    bar->setGeometry(QRect(QPoint(20, 20), aSize));
    bar->setStyleSheet(QStringLiteral("QScrollBar { background: #E6E6E6; border: none; width: %2px; }"
                                      "QScrollBar::handle { background: %1; min-height: 30px; border: none; }"
                                      "QScrollBar::add-line, QScrollBar::sub-line { height: 0px; border: none; }"
                                      "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
                           .arg(QString::fromLatin1(aThumb))
                           .arg(aSize.width()));
  };
  // A thumb that fills most of its track (a page a little taller than its view) must stand out
  // from the little of the track beside it all the same.
  struct tCase
  {
    const char* What;
    const char* Thumb;
    int Range, PageStep;
    bool Fault;
  };
  const tCase cases[] = {
      {"a white thumb on a light grey track", "#F7F7F7", 100, 40, true},
      {"a dark grey thumb on the track", "#606060", 100, 40, false},
      {"a white thumb on nine tenths of the track", "#F7F7F7", 10, 90, true},
      {"a white thumb on all but 3 px of the track", "#F7F7F7", 2, 100, true},
      {"a white thumb on all but 2 px of the track", "#F7F7F7", 1, 80, true},
      {"a white thumb on all but a pixel of the track", "#F7F7F7", 1, 160, true},
      {"a dark grey thumb on all but 2 px of the track", "#606060", 1, 80, false},
  };
  for (const tCase& c : cases) {
    tCheckWindow w;
    makeBar(w.Window.get(), c.Thumb, c.Range, c.PageStep, QSize(14, 160));
    w.Show();
    const auto found = FindingsOf(QStringLiteral("part-contrast"));
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << c.What << "\n" << qPrintable(Lines(found));
  }
  // A wide bar (as a bar is at 200 %), its thumb on all but 2 px of the track, at every height
  // over a span: the strip of track is seen wherever it falls.
  for (int height = 150; height <= 170; ++height) {
    tCheckWindow w;
    makeBar(w.Window.get(), "#F7F7F7", 1, 80, QSize(60, height));
    w.Show();
    const auto found = FindingsOf(QStringLiteral("part-contrast"));
    EXPECT_EQ(found.size(), 1u) << "a wide bar " << height << " px high\n" << qPrintable(Lines(found));
  }
  // A switch's white knob on a white track.
  for (const bool fault : {true, false}) {
    tCheckWindow w;
    auto* control = new tCtrlSwitch(w.Window.get());
    control->setGeometry(20, 20, 60, 30);
    control->SetColorOn(fault ? 0xFFF4F4F4 : 0xFF2A6FDB);
    control->SetIsChecked(true);
    control->setFocusPolicy(Qt::NoFocus);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("part-contrast"));
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << "knob on its track, fault: " << fault << "\n"
                                             << qPrintable(Lines(found));
  }
}

// ---- pointer: a ring's size and place ----

TEST(ScreenCheckRules, PointerFindsAHelpRingSmallerThanItsControlOrOffIt)
{
  struct tCase
  {
    const char* What;
    const char* Text;
    QSize Button;
    int OffsetX;
    // The ring laid by hand at the overlay's usual size on the button's middle (the overlay
    // itself rings a wide button whole).
    bool Usual;
    bool Fault;
    // A second button this close beside it (0: none): the overlay then finds no room to ring the
    // whole button and keeps its ring of one size.
    int NeighbourGap = 0;
  };
  const tCase cases[] = {
      {"a ring around a button it holds", "\u2026", QSize(40, 30), 0, false, false},
      {"the overlay's ring round a wide button", "More settings here", QSize(110, 40), 0, false, false},
      {"a ring on a button wider than it", "More settings here", QSize(110, 40), 0, true, true},
      {"the overlay's ring on a wide button with a neighbour close beside", "More settings here", QSize(110, 40), 0,
       false, true, 2},
      {"a ring 150 px off its button", "\u2026", QSize(40, 30), 150, false, true},
  };
  for (const tCase& c : cases) {
    tCheckWindow w(QSize(500, 300));
    auto* root = new QWidget(w.Window.get());
    root->setGeometry(0, 0, 500, 300);
    auto* button = new QPushButton(QString::fromUtf8(c.Text), root);
    button->setGeometry(QRect(QPoint(100, 100), c.Button));
    if (c.NeighbourGap > 0)
      (new QPushButton(QStringLiteral("Other"), root))
          ->setGeometry(QRect(QPoint(100 + c.Button.width() + c.NeighbourGap, 100), c.Button));
    tHelpTopics::Add(button, QStringLiteral("More"), c.OffsetX, 0, tReferencePoint::rpsCenter);
    w.Show();
    const auto usual = [button](QWidget* aRing) {
      QRect ring(0, 0, tInfoLayerFrame::cCircleSize, tInfoLayerFrame::cCircleSize);
      ring.moveCenter(aRing->parentWidget()->mapFromGlobal(button->mapToGlobal(button->rect().center())));
      aRing->setGeometry(ring);
    };
    const auto found = FindingsWithHelp(QStringLiteral("pointer"), root, w.Window.get(),
                                        c.Usual ? std::function<void(QWidget*)>(usual) : nullptr);
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << c.What << "\n" << qPrintable(Lines(found));
  }
}

// A ring must not run through the letters of any text, those of the words it marks included; a
// ring round a short text, or beside one, is sound.
TEST(ScreenCheckRules, PointerFindsAHelpRingRunningThroughTheWordsItMarks)
{
  enum class tAt { Middle, FirstWord, Beside };
  struct tCase
  {
    const char* What;
    const char* Text;
    tAt At;
    bool Fault;
  };
  const tCase cases[] = {
      {"a ring on the middle of a long status line", "Question 2 of 15 - Score: 50%", tAt::Middle, true},
      {"a ring whose side runs through the first word", "Question 2 of 15 - Score: 50%", tAt::FirstWord, true},
      {"a ring round a short text it holds", "50%", tAt::Middle, false},
      {"a ring beside the status line", "Question 2", tAt::Beside, false},
  };
  for (const tCase& c : cases) {
    tCheckWindow w(QSize(500, 300));
    auto* root = new QWidget(w.Window.get());
    root->setGeometry(0, 0, 500, 300);
    auto* status = new tStatusLine(root, QString::fromUtf8(c.Text));
    status->setGeometry(20, 100, 460, 30);
    // Where the ring's centre goes, from the middle of the line: on the first word's left edge
    // (its right side then crosses the word), or 40 px right of the text's end.
    QFont font = status->font();
    font.setPixelSize(16);
    const double half = QFontMetricsF(font).horizontalAdvance(QString::fromUtf8(c.Text)) / 2;
    const int offset = c.At == tAt::Middle ? 0 : c.At == tAt::FirstWord ? int(-half) : int(half + 40);
    tHelpTopics::Add(status, QStringLiteral("How far the exercise has come"), offset, 0, tReferencePoint::rpsCenter);
    w.Show();
    // A ring of the usual size where the topic puts it (the layer itself keeps its rings off words).
    const auto usual = [status, offset](QWidget* aRing) {
      QRect ring(0, 0, tInfoLayerFrame::cCircleSize, tInfoLayerFrame::cCircleSize);
      ring.moveCenter(
          aRing->parentWidget()->mapFromGlobal(status->mapToGlobal(status->rect().center() + QPoint(offset, 0))));
      aRing->setGeometry(ring);
    };
    const auto found = FindingsWithHelp(QStringLiteral("pointer"), root, w.Window.get(), usual);
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << c.What << "\n" << qPrintable(Lines(found));
  }
}

// A button that shows one picture: a round icon of strokes.
class tIconButton : public QAbstractButton
{
public:
  using QAbstractButton::QAbstractButton;

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.drawPixmap(rect(), Picture(tPictureKind::Icon, size()));
  }
};

// A ring shrunk to lie inside the one picture its control shows runs through the icon, though
// no piece of the icon lies partly in the ring.
TEST(ScreenCheckRules, PointerFindsAHelpRingLyingInsideItsControlsIcon)
{
  for (const bool fault : {true, false}) {
    tCheckWindow w(QSize(500, 300));
    auto* root = new QWidget(w.Window.get());
    root->setGeometry(0, 0, 500, 300);
    auto* button = new tIconButton(root);
    button->setGeometry(100, 100, 96, 96);
    tHelpTopics::Add(button, QStringLiteral("Settings"), 0, 0, tReferencePoint::rpsCenter);
    w.Show();
    tInfoLayerFrame::CreateShow(
        root, [](tSender, tWindowShowing, bool, tWindowShowingAction, tNotifyEvent) {}, w.Window.get());
    QCoreApplication::processEvents();
    tInfoLayerFrame* help = tInfoLayerFrame::Instance();
    ASSERT_NE(help, nullptr);
    if (fault)
      for (QObject* child : help->Rectangle_Background->children())
        if (auto* ring = qobject_cast<QWidget*>(child); ring && ring != help->Rectangle_Popup && ring->isVisible()) {
          QRect small(0, 0, 30, 30);
          small.moveCenter(ring->parentWidget()->mapFrom(w.Window.get(), QPoint(148, 148)));
          ring->setGeometry(small);
        }
    QCoreApplication::processEvents();
    const auto found = FindingsOf(QStringLiteral("pointer"));
    help->HideInfoLayer();
    FreeInfoLayer();
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << "fault: " << fault << "\n" << qPrintable(Lines(found));
  }
}

// ---- margins ----

TEST(ScreenCheckRules, MarginsFindsABoxWhoseContentStandsNearerOneEdge)
{
  struct tCase
  {
    const char* What;
    QRect Text;
    QRect Button;
    bool Fault;
  };
  // A box of 300 x 120.
  const tCase cases[] = {
      {"even: 16 px around", QRect(16, 16, 268, 20), QRect(184, 74, 100, 30), false},
      {"buttons 4 px from the bottom, the text 20 px from the top", QRect(16, 20, 268, 20), QRect(184, 86, 100, 30),
       true},
      {"the content 8 px from the left, 40 px from the right", QRect(8, 16, 252, 20), QRect(160, 74, 100, 30), true},
  };
  for (const tCase& c : cases) {
    tCheckWindow w(QSize(800, 400));
    auto* box = new QFrame(w.Window.get());
    box->setObjectName(QStringLiteral("Box"));
    box->setStyleSheet(QStringLiteral("#Box { background: #3A3A3A; }"));
    box->setGeometry(40, 40, 300, 120);
    Label(box, QStringLiteral("Save the changes to the course?"), c.Text);
    (new QPushButton(QStringLiteral("Save"), box))->setGeometry(c.Button);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("margins"));
    EXPECT_EQ(!found.empty(), c.Fault) << c.What << "\n" << qPrintable(Lines(found));
  }
  // A bar in its box, 12 px from one side and 30 from the other, or in its middle.
  for (const bool fault : {true, false}) {
    tCheckWindow w;
    auto* box = new QFrame(w.Window.get());
    box->setObjectName(QStringLiteral("Box"));
    box->setStyleSheet(QStringLiteral("#Box { background: #3A3A3A; }"));
    box->setGeometry(40, 40, 300, 40);
    auto* bar = new QFrame(box);
    bar->setStyleSheet(QStringLiteral("background: #2A6FDB;"));
    bar->setGeometry(fault ? 12 : 21, 12, 258, 16);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("margins"));
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << "a bar in its box, fault: " << fault << "\n"
                                             << qPrintable(Lines(found));
  }
}

// ---- empty heading ----

TEST(ScreenCheckRules, EmptyHeadingFindsAHeadingWithNothingUnderIt)
{
  for (const bool fault : {true, false}) {
    tCheckWindow w(QSize(400, 300));
    auto* section = new QWidget(w.Window.get());
    section->setGeometry(20, 20, 360, 260);
    QLabel* heading = Label(section, QStringLiteral("Microphone"), QRect(0, 0, 200, 24));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    Label(section, QStringLiteral("Level"), QRect(0, 200, 200, 20));
    if (!fault)
      Label(section, QStringLiteral("Input device"), QRect(0, 40, 200, 20));
    // The next section's heading.
    QLabel* next = Label(section, QStringLiteral("Speakers"), QRect(0, 160, 200, 24));
    next->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    w.Show();
    const auto found = FindingsOf(QStringLiteral("empty-heading"));
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << qPrintable(Lines(found));
  }
}

// A band (a label that fills its own background across its panel) heads what lies under it, in
// the body text's size too.
TEST(ScreenCheckRules, EmptyHeadingFindsABandWithNothingUnderIt)
{
  for (const bool fault : {true, false}) {
    tCheckWindow w(QSize(400, 300));
    auto* panel = new QWidget(w.Window.get());
    panel->setGeometry(20, 20, 360, 260);
    QLabel* band = Label(panel, QStringLiteral("Lesson properties"), QRect(0, 0, 360, 30));
    band->setStyleSheet(QStringLiteral("background: #4F5E76; padding-left: 8px;"));
    if (!fault)
      Label(panel, QStringLiteral("Number of questions"), QRect(10, 50, 200, 20));
    // The window's other texts, of the band's size.
    Label(w.Window.get(), QStringLiteral("Lesson"), QRect(20, 285, 100, 14));
    w.Show();
    const auto found = FindingsOf(QStringLiteral("empty-heading"));
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << "fault: " << fault << "\n" << qPrintable(Lines(found));
  }
}

// A large line that is the only text of an empty page is a hint, not a heading.
TEST(ScreenCheckRules, EmptyHeadingLeavesAHintAloneInAnEmptyPage)
{
  for (const bool bold : {false, true}) {
    tCheckWindow w(QSize(500, 300));
    // The window's body text, in a bar above the page.
    auto* bar = new QWidget(w.Window.get());
    bar->setGeometry(0, 0, 500, 40);
    Label(bar, QStringLiteral("Lesson:"), QRect(10, 10, 100, 20));
    Label(bar, QStringLiteral("Instruction lesson"), QRect(200, 10, 200, 20));
    auto* page = new QWidget(w.Window.get());
    page->setGeometry(0, 40, 500, 260);
    // The arrow over the hint, pointing up at the control to use.
    auto* arrow = new tPicturePainter(page, Picture(tPictureKind::Icon, QSize(40, 40)), QRect(0, 0, 40, 40));
    arrow->setGeometry(380, 10, 40, 40);
    QLabel* hint = Label(page, QStringLiteral("Choose the activity of the lesson"), QRect(20, 60, 470, 36));
    hint->setStyleSheet(QStringLiteral("font-size: 22px; color: #E07020;") +
                        (bold ? QStringLiteral(" font-weight: bold;") : QString()));
    w.Show();
    const auto found = FindingsOf(QStringLiteral("empty-heading"));
    // Bold, it heads an empty page.
    EXPECT_EQ(found.size(), bold ? 1u : 0u) << "bold: " << bold << "\n" << qPrintable(Lines(found));
  }
}

// ---- needless scroll ----

TEST(ScreenCheckRules, NeedlessScrollFindsAnAreaThatScrollsThoughItsContentFits)
{
  for (const bool fault : {true, false}) {
    tCheckWindow w;
    auto* area = new QScrollArea(w.Window.get());
    area->setGeometry(10, 10, 300, 150);
    area->setWidgetResizable(true);
    auto* page = new QWidget;
    page->setMinimumHeight(400);
    Label(page, QStringLiteral("First"), QRect(4, 4, 200, 20));
    Label(page, QStringLiteral("Last"), QRect(4, fault ? 100 : 370, 200, 20));
    area->setWidget(page);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("needless-scroll"));
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << qPrintable(Lines(found));
  }
}

// The program's scrolling pages are lists: one whose rows all show, followed by a blank row that
// makes it scroll, scrolls needlessly; one whose rows run on below does not.
TEST(ScreenCheckRules, NeedlessScrollFindsAListThatScrollsThoughItsRowsFit)
{
  for (const bool fault : {true, false}) {
    tCheckWindow w;
    auto* list = new QListWidget(w.Window.get());
    list->setGeometry(10, 10, 300, 150);
    for (int i = 0; i < (fault ? 3 : 12); ++i)
      (new QListWidgetItem(QStringLiteral("Lesson %1").arg(i + 1), list))->setSizeHint(QSize(280, 24));
    if (fault) {
      auto* blank = new QListWidgetItem(list);
      blank->setFlags(Qt::NoItemFlags);
      blank->setSizeHint(QSize(1, 300));
    }
    w.Show();
    ASSERT_TRUE(list->verticalScrollBar()->isVisible());
    const auto found = FindingsOf(QStringLiteral("needless-scroll"));
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << "fault: " << fault << "\n" << qPrintable(Lines(found));
  }
}

// ---- switch look ----

TEST(ScreenCheckRules, SwitchLookFindsASwitchOnButDrawnAsDisabled)
{
  for (const bool fault : {true, false}) {
    tCheckWindow w;
    auto* control = new tCtrlSwitch(w.Window.get());
    control->setGeometry(20, 20, 60, 30);
    control->SetColorOn(0xFF2A6FDB);
    control->SetColorDisabled(0xFF6A6A6A);
    if (fault)
      control->SetColorOn(control->ColorDisabled());
    control->SetIsChecked(true);
    w.Show();
    const auto found = FindingsOf(QStringLiteral("switch-look"));
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << qPrintable(Lines(found));
  }
}

// ---- row alignment ----

TEST(ScreenCheckRules, RowAlignFindsARowWhoseTextStartsAside)
{
  for (const bool fault : {true, false}) {
    tCheckWindow w(QSize(400, 240));
    auto* list = new QWidget(w.Window.get());
    list->setGeometry(10, 10, 380, 220);
    const char* names[] = {"Major third", "Perfect fifth", "Minor sixth", "Octave"};
    for (int i = 0; i < 4; ++i) {
      auto* row = new QFrame(list);
      row->setGeometry(0, i * 40, 380, 36);
      Label(row, QString::fromLatin1(names[i]), QRect(fault && i == 2 ? 18 : 10, 8, 200, 20));
    }
    w.Show();
    const auto found = FindingsOf(QStringLiteral("row-align"));
    EXPECT_EQ(found.size(), fault ? 1u : 0u) << qPrintable(Lines(found));
  }
}

// A list's rows as a program's list paints them: each row's text at the indent and alignment it
// holds, in a row of the height it holds.
class tRowDelegate : public QStyledItemDelegate
{
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override
  {
    const int by = aIndex.data(Qt::UserRole).toInt();
    const QRect room = aOption.rect.adjusted(by, 0, by - 200, 0);
    aPainter->setPen(Qt::white);
    aPainter->drawText(room, aIndex.data(Qt::TextAlignmentRole).toInt() | Qt::AlignVCenter, aIndex.data().toString());
  }
};

struct tListRow
{
  const char* Text;
  int Indent;
  int Height;
  Qt::Alignment Align = Qt::AlignLeft;
};

TEST(ScreenCheckRules, RowAlignComparesRowsOfOneKindByTheEdgeTheirTextsShare)
{
  struct tCase
  {
    const char* What;
    std::vector<tListRow> Rows;
    bool Fault;
  };
  const Qt::Alignment right = Qt::AlignRight;
  const Qt::Alignment centre = Qt::AlignHCenter;
  const tCase cases[] = {
      {"labels of different widths aligned right",
       {{"Channel:", 0, 29, right},
        {"Channel:", 0, 29, right},
        {"Channel:", 0, 29, right},
        {"Message:", 0, 29, right},
        {"Velocity range:", 0, 29, right}},
       false},
      {"a label aligned right that ends 10 px aside",
       {{"Channel:", 0, 29, right},
        {"Message:", 0, 29, right},
        {"Number:", -10, 29, right},
        {"Velocity:", 0, 29, right}},
       true},
      {"captions of different widths centred",
       {{"Reset settings", 0, 50, centre},
        {"Reset settings", 0, 50, centre},
        {"Reset settings", 0, 50, centre},
        {"Delete all results", 0, 50, centre}},
       false},
      {"modules and their lessons, each kind at its own indent",
       {{"1: Major and minor triads", 30, 40},
        {"1.1 How chord identification works", 46, 28},
        {"1.2 Major or minor", 46, 28},
        {"1.3 Adding the diminished triad", 46, 28},
        {"1.4 Adding the augmented triad", 46, 28},
        {"2: Suspended chords", 30, 40},
        {"3: Seventh chords", 30, 40}},
       false},
      {"a lesson that starts aside of the other lessons",
       {{"1: Major and minor triads", 30, 40},
        {"1.1 How chord identification works", 46, 28},
        {"1.2 Major or minor", 56, 28},
        {"1.3 Adding the diminished triad", 46, 28},
        {"1.4 Adding the augmented triad", 46, 28}},
       true},
  };
  for (const tCase& c : cases) {
    tCheckWindow w(QSize(600, 400));
    auto* list = new QListWidget(w.Window.get());
    list->setGeometry(10, 10, 580, 380);
    list->setItemDelegate(new tRowDelegate(list));
    for (const tListRow& row : c.Rows) {
      auto* item = new QListWidgetItem(QString::fromUtf8(row.Text), list);
      item->setData(Qt::UserRole, row.Indent);
      item->setTextAlignment(row.Align);
      item->setSizeHint(QSize(500, row.Height));
    }
    w.Show();
    const auto found = FindingsOf(QStringLiteral("row-align"));
    EXPECT_EQ(found.size(), c.Fault ? 1u : 0u) << c.What << "\n" << qPrintable(Lines(found));
  }
}

// ---- switching a rule off ----

TEST(ScreenCheckRules, ARuleNamedInTheOffSwitchIsNotRun)
{
  tCheckWindow w;
  Label(w.Window.get(), QStringLiteral("C# major"), QRect(20, 20, 200, 20));
  w.Show();
  EXPECT_EQ(FindingsOf(QStringLiteral("written-like-code")).size(), 1u);
  qputenv("KV_SCREENCHECK_OFF", "cut,written-like-code");
  EXPECT_TRUE(FindingsOf(QStringLiteral("written-like-code")).empty());
  qunsetenv("KV_SCREENCHECK_OFF");
}

// ---- the allow-list ----

TEST(ScreenCheckRules, AnAllowedFindingIsKeptBackAndAStaleEntryIsReported)
{
  tCheckWindow w;
  Label(w.Window.get(), QStringLiteral("C# major"), QRect(20, 20, 200, 20));
  w.Show();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("allow.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("# kept\n"
             "test\twritten-like-code\t[CheckWindow] \"C# major\" (\"C#\")\tthe name as the score writes it\n"
             "other\tcut\t\"Gone\"\tno longer shown\n");
  file.close();
  tScreenCheck check(1, path);
  EXPECT_TRUE(FindingsOf(QStringLiteral("written-like-code"), check).empty());
  EXPECT_EQ(check.UnusedAllowed(), QStringList{QStringLiteral("other\tcut\t\"Gone\"")});
}

// The allow-list and the open list are read together; "*" stands for what changes between runs
// (a score), and nothing else is held back.
TEST(ScreenCheckRules, TwoListsAreReadTogetherAndAStarStandsForChangingNumbers)
{
  tCheckWindow w;
  Label(w.Window.get(), QStringLiteral("C# major, score 53%"), QRect(20, 20, 300, 20));
  Label(w.Window.get(), QStringLiteral("D# minor"), QRect(20, 60, 200, 20));
  w.Show();
  QTemporaryDir dir;
  const QString allowed = dir.filePath(QStringLiteral("allow.txt"));
  const QString open = dir.filePath(QStringLiteral("open.txt"));
  for (const auto& [path, text] :
       {std::pair{allowed, QByteArray("")},
        std::pair{open, QByteArray("test\twritten-like-code\t[CheckWindow] \"C# major, score *%\" "
                                   "(\"C#\")\topen\n")}}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  tScreenCheck check(1, allowed + QDir::listSeparator() + open);
  const auto found = FindingsOf(QStringLiteral("written-like-code"), check);
  ASSERT_EQ(found.size(), 1u) << qPrintable(Lines(found));
  EXPECT_TRUE(found[0].Element.contains(QStringLiteral("D# minor")));
  EXPECT_TRUE(check.UnusedAllowed().isEmpty());
}

}  // namespace
