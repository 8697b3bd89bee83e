#pragma once
// The presets panel of the exercise setup screen: slides in over the right edge of the host the
// screen gives and lists the exercise's factory presets and the user's own. The user picks the
// preset the screen edits (asked first when the current one has unsaved changes), saves it,
// saves it as a new user preset whose title is then edited in place, renames and deletes user
// presets. The presets and their persistence are tCustomExSetupPresets'; the panel shows them and
// calls their operations.
//
// The panel itself is never shown: its Rectangle_Main is moved into the host. Main thread only.

#include "foundation/uBasicDef.h"
#include "setup/uExSetupPresets.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QVariantAnimation;
class tCtrlSkinBtnIcon;

class tListBoxItemPreset;
using tPresetRenameNotifyEvent =
    std::function<void(tListBoxItemPreset* aSender, tExSetupPreset* aPreset, const QString& aTitle)>;

// One row of a preset: its title, and on user presets the edit button of the selected row.
class tListBoxItemPreset : public QWidget
{
public:
  static constexpr int cHeight = 38;

  // Appended with aInsertIndex below 0, else inserted at that row.
  tListBoxItemPreset(QListWidget* aOwner, tExSetupPreset* aPreset, int aInsertIndex);

  tExSetupPreset* Preset() const { return fPreset; }
  QListWidgetItem* Item() const { return fItem; }
  bool EditMode() const { return fEditMode; }
  void SetEditMode(bool aValue);
  // Edit mode ends on an unselected row; the edit button shows only on the selected row.
  void UpdateSelectedStatus();
  void RenamePreset(const QString& aTitle);
  bool IsSelected() const;

  QLabel* Text() const { return fText; }
  QLineEdit* EditBox() const { return fEditBox; }
  tCtrlSkinBtnIcon* EditButton() const { return fEditButton; }

  // When bound, it replaces the editing in place.
  tNotifyEvent OnEditTitle;
  tPresetRenameNotifyEvent OnPresetRename;

protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  void LayoutChildren();

  QListWidget* fList;
  QListWidgetItem* fItem;
  QLabel* fText;
  tExSetupPreset* fPreset;
  bool fEditMode = false;
  QPointer<QLineEdit> fEditBox;
  tCtrlSkinBtnIcon* fEditButton = nullptr;
};

class tExSetupPresetsFrame : public QWidget
{
public:
  static constexpr int cPanelWidth = 210;
  static constexpr int cSlideMs = 200;

  explicit tExSetupPresetsFrame(QWidget* aOwner = nullptr);
  ~tExSetupPresetsFrame() override;

  bool IsVisible() const;
  void PrepareToShow(QWidget* aParent, tCustomExSetupPresets* aExSetupPresets, tExerciseID aExerciseID);
  void DoHide(bool aAnimated);

  tPresetNotifyEvent OnPresetSelected;

  // The rows of the list, top to bottom (nullptr for heading rows).
  int RowCount() const;
  tListBoxItemPreset* PresetRow(int aRow) const;
  tListBoxItemPreset* RowOfPreset(const tExSetupPreset* aPreset) const;

  QWidget* Rectangle_Main;
  QListWidget* ListBox_Presets;
  QWidget* Rectangle_Toolbar;
  tCtrlSkinBtnIcon* SkinButton_Save;
  tCtrlSkinBtnIcon* SkinButton_Delete;
  tCtrlSkinBtnIcon* SkinButton_SaveAs;

  void SkinButton_SaveClick();
  void SkinButton_SaveAsClick();
  void SkinButton_DeleteClick();

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  void LanguageChanged(tSender aSender);
  void FillPresetList();
  void AddHeading(int aProgStrID);
  tListBoxItemPreset* AddPresetItem(tExSetupPreset* aPreset, int aInsertIndex);
  void UpdateButtons(const tExSetupPreset* aPreset);
  void ListBox_PresetsChange();
  void HandleSelection();
  void SelectPreset(tExSetupPreset* aPreset);
  void SelectListItemOfPreset(tExSetupPreset* aPreset, bool aIgnoreChanges);
  void DoPresetRename(tListBoxItemPreset* aSender, tExSetupPreset* aPreset, const QString& aTitle);
  void Parent_Resize();
  void StartSlide(int aTag, int aFrom, int aTo);

  QPointer<QWidget> fParent;
  tExerciseID fExerciseID = tExerciseID::excNone;
  tCustomExSetupPresets* fExSetupPresets = nullptr;
  bool fIgnoreListBoxChanges = false;
  QVariantAnimation* FloatAnimation_SlideIn;
  int fSlideTag = 0;
};
