/*
 * Checks the shown windows against a set of named rules and reports what the rules find, minus
 * what an allow-list keeps. The constructor reads the allow-list files and the rules switched off
 * by environment. Each CheckState call records every visible top-level window, drops hidden
 * elements, and runs each rule that is switched on over that recording. It names each hit by its
 * window and removes repeats and allowed findings. The remaining findings are returned and added
 * to Findings(); allow-list entries never matched stay available through UnusedAllowed().
 */
#include "kvScreenCheck.h"

#include "kvScreenCheck_Recording.h"
#include "kvScreenCheck_Rules.h"

#include "foundation/uElidedText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextStream>
#include <QWidget>

#include <algorithm>
#include <cmath>

using namespace kvScreenCheck;

namespace {

// One entry of the allow-list: a finding the design keeps, with its reason.
struct tAllowed
{
  QString State;
  QString Rule;
  QString Element;
  QString Reason;
  // Set once any finding matches this entry; entries still false are what UnusedAllowed() lists.
  bool Used = false;
};

// The allow-list: one entry a line, "state<TAB>rule<TAB>element<TAB>reason" ("*" in the element
// stands for any run of characters); "#" starts a comment.
// aPaths may name several files, separated by ":".
std::vector<tAllowed> ReadAllowList(const QString& aPaths)
{
  std::vector<tAllowed> entries;
  // QDir::listSeparator() is ":" on Unix and ";" on Windows; a file that cannot be opened is
  // skipped without a message.
  for (const QString& path : aPaths.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
      continue;
    QTextStream in(&file);
    while (!in.atEnd()) {
      const QString line = in.readLine();
      if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
        continue;
      const QStringList fields = line.split(u'\t');
      if (fields.size() < 4) {
        std::fprintf(stderr, "screen check: allow-list line without state, rule, element and reason: %s\n",
                     qPrintable(line));
        continue;
      }
      // The reason is every field from the fourth on, joined again with tabs, so a reason may
      // itself hold tabs; the other three fields are trimmed.
      entries.push_back({fields[0].trimmed(), fields[1].trimmed(), fields[2].trimmed(), fields.mid(3).join(u'\t')});
    }
  }
  return entries;
}

// An entry's element as written, or with "*" standing for any run of characters (numbers that
// change from run to run: a score, a time).
bool ElementMatches(const QString& aPattern, const QString& aElement)
{
  if (!aPattern.contains(u'*'))
    return aPattern == aElement;
  // Each piece between stars is escaped so that its characters match literally; the anchored
  // pattern must match the whole element, so "a*b" matches "a12b" and "ab" but not "a12bc".
  QStringList parts = aPattern.split(u'*');
  for (QString& part : parts)
    part = QRegularExpression::escape(part);
  return QRegularExpression(QRegularExpression::anchoredPattern(parts.join(QStringLiteral(".*"))))
      .match(aElement)
      .hasMatch();
}

}  // namespace

struct tScreenCheck::tImpl
{
  // Copied into every finding; Line() prints it times 100, so 2 shows as 200.
  int Scale = 1;
  // Rules switched off (KV_SCREENCHECK_OFF=rule,rule), to show what a rule alone finds.
  QSet<QString> Off;
  // Time spent recording and in each rule (milliseconds), printed at the end with
  // KV_SCREENCHECK_TIMES=1.
  QHash<QString, double> Spent;
  // Accumulates across every CheckState call, in call order.
  std::vector<tScreenFinding> Findings;
  std::vector<tAllowed> Allowed;
  // Starts with the program's default pointers; DeclarePointer appends to them.
  std::vector<tPointerTarget> Pointers = DefaultPointers();
};

QString tScreenFinding::Line() const
{
  // The .arg calls fill %1 to %8 in order; rectangle values are rounded, so a width of 50.5 prints
  // as 51.
  return QStringLiteral("%1  %2  %3  %4  %5,%6 %7x%8")
      .arg(State)
      .arg(Scale * 100)
      .arg(Rule, Element)
      .arg(std::lround(Rect.x()))
      .arg(std::lround(Rect.y()))
      .arg(std::lround(Rect.width()))
      .arg(std::lround(Rect.height()));
}

tScreenCheck::tScreenCheck(int aScale, const QString& aAllowListPath) : fImpl(std::make_unique<tImpl>())
{
  fImpl->Scale = aScale;
  fImpl->Allowed = ReadAllowList(aAllowListPath);
  for (const QString& rule : qEnvironmentVariable("KV_SCREENCHECK_OFF").split(u',', Qt::SkipEmptyParts))
    fImpl->Off.insert(rule.trimmed());
}

QString ElementInWindow(const QWidget* aWindow, const QString& aElement)
{
  // A window of its own (a dialog, a drop-down) names itself in the element.
  if (!aWindow || aWindow->inherits("tMainForm"))
    return aElement;
  const QString windowName =
      aWindow->objectName().isEmpty() ? QString::fromLatin1(aWindow->metaObject()->className()) : aWindow->objectName();
  return QStringLiteral("[%1] %2").arg(windowName, aElement);
}

bool FindingNames(const QString& aFindingElement, const QString& aElement)
{
  // An empty name matches nothing, not even an empty finding element.
  if (aElement.isEmpty())
    return false;
  if (aFindingElement == aElement)
    return true;
  // The element followed by what the rule measured (" #777777 on #555555, 1.30 : 1", " (\"C#\")").
  return aFindingElement.startsWith(aElement) && QStringLiteral(" ,:").contains(aFindingElement.at(aElement.size()));
}

tScreenCheck::~tScreenCheck()
{
  if (!qEnvironmentVariableIsSet("KV_SCREENCHECK_TIMES"))
    return;
  for (auto it = fImpl->Spent.cbegin(); it != fImpl->Spent.cend(); ++it)
    std::fprintf(stderr, "screen check: %s %.0f ms\n", qPrintable(it.key()), it.value());
}

std::vector<tScreenFinding> tScreenCheck::CheckState(const QString& aState)
{
  std::vector<tScreenFinding> found;
  // Lets pending layout and paint events run, so the recording sees the windows as they now stand.
  QCoreApplication::processEvents();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || window->width() <= 0 || window->height() <= 0 || window->windowType() == Qt::ToolTip)
      continue;
    std::vector<tElision> elisions;
    // The observer captures a local vector by reference, so it is cleared again right after
    // recording.
    SetElisionObserver([&elisions](const tElision& aElision) { elisions.push_back(aElision); });
    QElapsedTimer clock;
    clock.start();
    tRecording recording = Record(window);
    fImpl->Spent[QStringLiteral("(recording)")] += double(clock.nsecsElapsed()) / 1e6;
    SetElisionObserver({});
    // What the user cannot see is no element of the rules; the texts and pictures a control lies
    // over whole are kept aside, for the rule that asks what lies over them.
    std::vector<tElement> covered;
    for (const tElement& e : recording.Elements)
      if (e.Hidden && e.Kind != tElementKind::Shape)
        covered.push_back(e);
    // Hidden elements leave the rule input only after the covered texts and pictures have been
    // copied aside.
    std::erase_if(recording.Elements, [](const tElement& aElement) { return aElement.Hidden; });
    if (qEnvironmentVariableIsSet("KV_SCREENCHECK_DUMP"))
      for (const tElement& e : recording.Elements)
        std::fprintf(
            stderr, "%d %s%s %s [%g,%g %gx%g] box [%g,%g %gx%g] clip [%g,%g %gx%g] shown [%g,%g %gx%g] %s\n", e.Order,
            e.Kind == tElementKind::Text      ? "text"
            : e.Kind == tElementKind::Picture ? "picture"
                                              : "shape",
            e.Opaque ? " opaque" : "", qPrintable(WidgetName(e.Widget)), e.Rect.x(), e.Rect.y(), e.Rect.width(),
            e.Rect.height(), e.Box.x(), e.Box.y(), e.Box.width(), e.Box.height(), e.Clip.x(), e.Clip.y(),
            e.Clip.width(), e.Clip.height(), e.Shown.x(), e.Shown.y(), e.Shown.width(), e.Shown.height(),
            qPrintable(e.Kind == tElementKind::Picture
                           ? QStringLiteral("source %1x%2 px").arg(e.SourcePixels.width()).arg(e.SourcePixels.height())
                           : e.Text));
    tContext context{recording, FindOverlays(window), std::move(elisions), fImpl->Pointers, std::move(covered)};
    for (const tNamedRule& rule : Rules()) {
      if (fImpl->Off.contains(rule.Name))
        continue;
      // Repeats are dropped per rule and per window: the same element at the same x and y is
      // reported once.
      QSet<QString> once;
      clock.restart();
      const std::vector<tHit> hits = rule.Run(context);
      fImpl->Spent[rule.Name] += double(clock.nsecsElapsed()) / 1e6;
      for (const tHit& hit : hits) {
        const QString key = hit.Element + QString::number(hit.Rect.x()) + QString::number(hit.Rect.y());
        // A rule may report under a name other than its own, so the hit's rule name is checked
        // against the switched-off set as well.
        if (once.contains(key) || fImpl->Off.contains(hit.Rule))
          continue;
        once.insert(key);
        tScreenFinding finding{aState, fImpl->Scale, hit.Rule, ElementInWindow(window, hit.Element), hit.Rect};
        // State and rule are compared exactly; only the element may use "*". The first matching
        // entry wins.
        const auto allowed = std::find_if(fImpl->Allowed.begin(), fImpl->Allowed.end(), [&](const tAllowed& aEntry) {
          return aEntry.State == finding.State && aEntry.Rule == finding.Rule &&
                 ElementMatches(aEntry.Element, finding.Element);
        });
        if (allowed != fImpl->Allowed.end()) {
          // An allowed finding is neither returned nor kept.
          allowed->Used = true;
          continue;
        }
        found.push_back(finding);
      }
    }
  }
  fImpl->Findings.insert(fImpl->Findings.end(), found.begin(), found.end());
  return found;
}

const std::vector<tScreenFinding>& tScreenCheck::Findings() const
{
  return fImpl->Findings;
}

QStringList tScreenCheck::UnusedAllowed() const
{
  QStringList unused;
  for (const tAllowed& entry : fImpl->Allowed)
    if (!entry.Used)
      unused << QStringLiteral("%1\t%2\t%3").arg(entry.State, entry.Rule, entry.Element);
  return unused;
}

void tScreenCheck::DeclarePointer(const QString& aHint, const QString& aArrow, const QString& aTarget)
{
  // The target is looked up by object name in the window each time the pointer is checked;
  // findChild yields nullptr when there is no such child.
  fImpl->Pointers.push_back(
      {aHint, aArrow, [aTarget](QWidget* aWindow) { return aWindow->findChild<QWidget*>(aTarget); }});
}
