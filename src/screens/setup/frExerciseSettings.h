#pragma once
// The exercise options panel: the element tree of the options view model shown as one scrolling
// list, a header row per section and one row per visible main element with its switch, stepper
// or combo box at the right edge; elements with several values get further lines of label and
// control below their row. Every user change goes to the view model; the tree's change events keep
// the rows in step with the running exercise.
//
// The frame itself is never shown: its list box moves into the slide-in area the main window
// gives. One frame lives from the first CreateShow until FreeFrame (or the application's end).
// Main thread only.

#include "controls/uCustomListBoxItems.h"
#include "screens/setup/uVMExerciseSettingsTree.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QLabel;
class QVariantAnimation;
class tCtrlComboBox;
class tCtrlStepperBase;
class tCtrlStepperCustom;
class tCtrlSwitch;
class tVMExerciseSettings;

// The model a control of the panel stands for (the main element of a switch or stepper, the
// choice of a combo box); nullptr when none was set.
tUIEbase* TagObject(const QWidget* aControl);
void SetTagObject(QWidget* aControl, tUIEbase* aValue);

// One line below a row: its label and its control (a stepper or a combo box).
struct tSubItem
{
  tCtrlStepperBase* Stepper = nullptr;
  tCtrlComboBox* ComboBox = nullptr;
  QLabel* Text = nullptr;
  // The control stands on the line below its label (the value it shows is too long to stand beside
  // it); the label and the value then start at the same x.
  bool OwnLine = false;
  // The line shows (its sub-variable is visible).
  bool Shown = false;

  QWidget* Control() const;
  // The top of the label and the control within the row (the control a line lower on its own line);
  // their x and width stay as placed.
  void SetPositionY(double aPosY);
  // The lines the item takes.
  int LineCount() const { return OwnLine ? 2 : 1; }
  void SetVisible(bool aVisible);
};

// One row of an element.
class tListBoxItemExSetting : public TListBoxItem
{
public:
  static constexpr int cLineHeight = 30;
  static constexpr int cStepperWidth = 70;
  static constexpr int cAnimationMs = 200;

  explicit tListBoxItemExSetting(QWidget* aOwner);
  ~tListBoxItemExSetting() override;

  tCtrlComboBox* ComboBox() const { return fComboBox; }
  tCtrlSwitch* Switch() const { return fSwitch; }
  tCtrlStepperCustom* Stepper() const { return fStepper; }
  const std::vector<tSubItem>& SubItems() const { return fSubItems; }
  bool ControlsAlignRight() const { return fAlignRight; }
  // The row's combo box stands on the line below the row's text, its value starting where the
  // text starts (the value it shows does not fit beside the text).
  bool ComboBoxOnOwnLine() const { return fComboBoxOwnLine; }
  // The running height animation (nullptr when none runs).
  QVariantAnimation* HeightAnimation() const { return fAnimation; }

  tCtrlSwitch* AddSwitch(tUIEbase* aBaseSetting, int aSubIndex);
  tCtrlStepperCustom* AddStepper(tUIEexerciseSettingSubVar* aUIsetting, int aSubIndex);
  tCtrlComboBox* AddComboBox(tUIESubRadio* aSubRadio, int aSubIndex);
  // Refills the box (options visible or enabled changed) and reselects the choice's option; the
  // box's change event stays silent meanwhile. aComboBox nil: the row's box, else the line whose
  // choice has aSubRadio's key.
  void UpdateComboBox(tUIESubRadio* aSubRadio, tSettingChangeTypes aUpdateWhat, tCtrlComboBox* aComboBox);
  void SetControlsAlign(bool aAlignRight);
  // Shows the lines of the visible sub-variables and sets the row's height (animated on request).
  void SetVisibleSubItems(tUIEexerciseSettingSubVar* aSettingSubVar, bool aAnimate);
  // Each combo box to the line the value it shows now needs: beside its text when it fits there,
  // else on the line below; the row's height follows (animated on request). After a value was
  // picked in a box or set by the model.
  void FitComboBoxes(bool aAnimate);

  // The width of a fitted combo box in a list aListWidth wide beside a text aTextWidth wide.
  static double ComboBoxWidth(double aListWidth, double aTextWidth);
  // The width of the row's text in the row's font.
  double TextWidth() const;
  // The width a combo box needs to show the value it shows whole.
  static double ComboBoxNeededWidth(const tCtrlComboBox& aComboBox);
  // The room a combo box takes beside its value: its left margin and its chevron.
  static constexpr double cComboBoxTextLeft = 3;
  static constexpr double cComboBoxChevron = 19;
  static constexpr double cComboBoxChrome = cComboBoxTextLeft + cComboBoxChevron;

  void Paint(QPainter& aCanvas) override;

protected:
  void Resized() override;

private:
  // The row's width; before its list places it, the list's.
  double RowWidth() const;
  // Position of a control on line aLineTop; a combo box (aFitToTextWidth not negative) is also
  // sized to leave room for a text that wide.
  void PlaceControl(QWidget* aControl, double aFitToTextWidth, double aLineTop);
  void PlaceRightAligned();
  // The controls to the row's right edge again (the list's scroll bar came or went).
  void FollowRightEdge();
  QLabel* AddLabel(const QString& aTitle);
  // Places a combo box beside a text aFitToTextWidth wide, or, when the value it shows does not fit
  // there (whole, and for the row's own text, aTextGap clear of the text's end at aTextRight),
  // on the line below it; true when it went below.
  bool PlaceComboBox(tCtrlComboBox* aComboBox, double aFitToTextWidth, double aTextRight);
  // Places every combo box and the labels of the lines (x and width; the lines' y is
  // LayoutLines'); true when a box changed its line.
  bool PlaceComboBoxes();
  // Places a line's label: before its control, or over its value on its own line.
  void PlaceSubLabel(const tSubItem& aItem);
  // The shown lines one below the other and the row's height (animated on request).
  void LayoutLines(bool aAnimate);

  tCtrlComboBox* fComboBox = nullptr;
  tCtrlSwitch* fSwitch = nullptr;
  tCtrlStepperCustom* fStepper = nullptr;
  std::vector<tSubItem> fSubItems;
  bool fAlignRight = false;
  bool fComboBoxOwnLine = false;
  QVariantAnimation* fAnimation = nullptr;
};

class tExerciseSettingsFrame : public QObject
{
public:
  // The width the rows are laid out for, and the main window's drawer that holds the panel: the
  // rows and beside them the list's scroll bar (12 wide in the window's style), so that a list
  // longer than the drawer keeps its rows as wide.
  static constexpr int cRowDesignWidth = 350;
  static constexpr int cDrawerWidth = cRowDesignWidth + 12;

  // Creates the frame on the first call (its list box moves into aParent and fills it), then
  // shows the panel: the view model prepares, the rows are built from the tree.
  static void CreateShow(QWidget* aParent, tVMExerciseSettings* aVMExerciseSettings);
  // Frees every row and unbinds the tree's view callbacks.
  static void ClearAll();
  // Frees the frame and its list box; the next CreateShow starts afresh. The owner of the view
  // model calls it before freeing the view model.
  static void FreeFrame();
  // FreeFrame when the frame shows aVMExerciseSettings (the view model's destructor calls it).
  static void FreeFrameOf(const tVMExerciseSettings* aVMExerciseSettings);
  // The single frame (nullptr before the first CreateShow).
  static tExerciseSettingsFrame* Frame();
  // The list width the rows were last built for.
  static double ListBoxWidth();

  TListBox* ListBox_ExerciseSettings() const { return fListBox; }
  tGUIExerciseSetting IsUpdating() const { return fIsUpdating; }
  int ListBoxItemCount() const { return fListBoxItemCount; }
  // The row of an element (nullptr when it has none).
  tListBoxItemExSetting* RowOf(tGUIExerciseSetting aExerciseSetting) const;

  void Switch_BooleanValueChanged(QObject* aSender);
  void Stepper_IntegerValueChanged(QObject* aSender);
  void ComboBox_SelectedValueChanged(QObject* aSender);
  void DoElementChanged(tUIEbase* aSender, QObject* aDestViewElement, tSettingChangeTypes aSettingsChanged);
  void DoElementBooleanChanged(tUIEMainExerciseSettingBase* aSender, QObject* aDestViewElement);

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  explicit tExerciseSettingsFrame(tVMExerciseSettings* aVMExerciseSettings);
  ~tExerciseSettingsFrame() override;

  void MoveInto(QWidget* aParent);
  void DoClearAll();
  void BuildRows();
  void AddHeader(const QString& aTitle);
  void AddElement(tUIEMainExerciseSettingBase* aElement);

  QPointer<TListBox> fListBox;
  QPointer<QWidget> fParent;
  tGUIExerciseSetting fIsUpdating = tGUIExerciseSetting::xseNone;
  int fListBoxItemCount = 0;
  tVMExerciseSettings* fVMExerciseSettings;
};
