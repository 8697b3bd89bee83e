#pragma once
// The screen check: renders each visible window of the running program once more through a
// paint device that records what is painted (texts, pictures, lines, shapes, each with the widget
// that painted it) and runs named rules over that recording, so that a fault a user would see
// (a cut text, a text shortened though it had room, two texts that meet, poor contrast, ...) is
// found without reading pictures by eye. The screen tour (kv_screentour --check) calls it for
// every state it reaches.

#include <QRectF>
#include <QString>

class QWidget;

#include <memory>
#include <vector>

// One finding: the state, the screen scale, the rule's name, the element (its text, or its
// widget's object name and class) and its rectangle in the window, in device-independent pixels.
struct tScreenFinding
{
  QString State;
  int Scale = 1;
  QString Rule;
  QString Element;
  QRectF Rect;
  // "state  scale  rule  element  rect", the line the tour prints.
  QString Line() const;
};

// aElement as the findings of aWindow name it: a window of its own (a dialog, a drop-down) puts its
// name before the element, "[name] element".
QString ElementInWindow(const QWidget* aWindow, const QString& aElement);
// Whether a finding's element names aElement: the same, or aElement followed by what the rule
// measured (a contrast's colours and ratio, the part of a text written like code).
bool FindingNames(const QString& aFindingElement, const QString& aElement);

class tScreenCheck
{
public:
  // aAllowListPath: the files of findings that are not reported, separated by ":" (empty: none).
  // The rules named in KV_SCREENCHECK_OFF (comma-separated, e.g. "contrast,cut") are not run, so
  // that a planted fault can be shown to go unreported without its rule.
  tScreenCheck(int aScale, const QString& aAllowListPath);
  ~tScreenCheck();
  tScreenCheck(const tScreenCheck&) = delete;
  tScreenCheck& operator=(const tScreenCheck&) = delete;

  // Checks every visible top-level window as it stands now, as state aState. Returns the findings
  // the allow-list does not hold; they are also kept for Findings().
  std::vector<tScreenFinding> CheckState(const QString& aState);
  const std::vector<tScreenFinding>& Findings() const;
  // Entries of the allow-list that matched no finding (stale entries).
  QStringList UnusedAllowed() const;

  // A first-use hint (a widget named aHint) whose arrow picture (a label named aArrow inside it)
  // must end on the control named aTarget. The program's own hints are declared already.
  void DeclarePointer(const QString& aHint, const QString& aArrow, const QString& aTarget);

private:
  struct tImpl;
  std::unique_ptr<tImpl> fImpl;
};
