#pragma once
// The main window's view model: which window each layer of the main window shows, the current
// screen derived from that, the screen reports to analytics and to error reports, and main-window
// commands that need the kernel.
//
// Layers: 0 the background, 1 the main screens, 2 modal windows, 3 and 4 pop-ups, 5 the home
// screen's views, 6 the help overlay. Showing a window replaces whatever its layer holds; hiding
// one empties its layer. Slot 7 of the list holds the current screen.

#include "foundation/uBasicDef.h"
#include "foundation/uOSDialogs.h"

#include <QRectF>
#include <QString>

#include <array>

class tCourseLesson;

class tVMMain
{
public:
  static constexpr int cLayerCount = 8;
  static constexpr int cCurrentSlot = 7;

  // Layer 1 shows the home screen, every other layer is empty; registers the screen description as
  // diagnostic provider 0.
  tVMMain();
  ~tVMMain();
  tVMMain(const tVMMain&) = delete;
  tVMMain& operator=(const tVMMain&) = delete;

  // The layer a window belongs to (0..6).
  static int LayerOf(tWindowShowing aWindow);
  // "None", "Main", "Modal", "Popup", "Popup2", "Home", "Overlay", "Current".
  static QString LayerName(int aLayer);

  // aShow: the window replaces its layer's content; otherwise the layer is emptied.
  void SetWindowShowing(tWindowShowing aWindow, bool aShow);
  // Layer 1's window; wsHome when empty. Writing wsNone writes wsHome.
  tWindowShowing WindowShowingMain() const;
  void SetWindowShowingMain(tWindowShowing aValue);
  tWindowShowing GetLayerWindow(int aLayer) const;
  // In layer 1 wsNone becomes wsHome; a changed value runs the screen-change step.
  void SetLayerWindow(int aLayer, tWindowShowing aWindow);

  // Modal, else Popup, else Popup2, else Main (the home screen's view when Main is the home).
  tWindowShowing GetCurrentScreen() const;
  tWindowShowing PreviousScreen() const { return fWindowShowingPrev[cCurrentSlot]; }
  // The current screen's name; with details " - " and the occupied layers as "Layer:Name" joined
  // by ";" (for example "MusicLibrary - Modal:MusicLibrary;Previous:Exercise").
  QString GetScreenDescription(bool aWithDetails) const;
  QString GetDiagnosticInfo() const { return GetScreenDescription(true); }

  // ---- toolbar and progress texts of the kernel's selected exercise ----
  // Each needs a selected exercise: without one its assertion fails (eAssertionFailed).
  int GetQuestionsAskedCount() const;
  // "?" while the question is not answered; the rounded score with "%" for percent-evaluated
  // exercises, else the texts of a correct or a wrong answer.
  QString GetLastResultStr() const;
  // Questions asked of the lesson's count ("∞" in free practice) and the score so far.
  QString GetQuestionResultShort() const;
  // Correct answers of answered questions; empty for percent-evaluated exercises.
  QString GetLabelCorrectTotal() const;
  QString GetLabelQuestionXresult() const;
  // The rounded total score, "% - " and its rating.
  QString GetLabelScoreValue() const;
  // "Lesson m.n - title" (an instruction lesson without the title); without a lesson the
  // customized-exercise text and the selected exercise's title.
  QString GetCurrentLessonShort(const tCourseLesson* aLesson) const;

  // A course file opened by the user: only on the home screen (with a selected exercise it is
  // reported internally and nothing changes). A loaded course is remembered as the user's
  // assigned course; one that did not load is shown as a message with the path.
  void SetUserAssignedCourse(const QString& aCoursePath);

  // The add-interval command: the selected exercise's note-editing manager adds a tone at that
  // diatonic interval from the current one, when the exercise can add intervals and is active;
  // otherwise nothing.
  void AddRelativeTone(int aDiatonicInterval);

  // The bitmap scaled to cover the client area, aspect kept, centred. A bitmap without size (a
  // picture that did not load) gives the client rectangle.
  static QRectF CalcBackgroundImageBounds(double aClientWidth, double aClientHeight, double aBitmapWidth,
                                          double aBitmapHeight);

  // The update check is not available yet in this build: reported internally, nothing else.
  void ManualCheckForUpdates();
  // No earlier program version to import from on this platform.
  bool SupportsPreviousVersionImport() const { return false; }
  void ImportPreviousVersionData(const tCloseQueryEvent& /*aOnDoImportEvent*/ = {}) {}

private:
  void ScreenChanged();

  std::array<tWindowShowing, cLayerCount> fWindowShowingList{};
  std::array<tWindowShowing, cLayerCount> fWindowShowingPrev{};
};
