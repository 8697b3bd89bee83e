#pragma once
// Messages to the user, exception reports and assertions.
//
// Every message the program shows, every caught exception it reports and every consistency
// check it makes goes through this unit. A message carries a kind (tOSMessageType) that decides
// whether it is shown at all and which application-state event it reports to usage analytics.
//
// The unit sits at the bottom of the program, so the services it needs from above are hooks
// that the higher layers install at start-up:
//   - the analytics sink (SetAnalyticsSink); without one, reports skip analytics;
//   - the two diagnostic-context providers (SetDiagnosticInfoProvider with gDiagnosticInfo);
//   - the dialog presenter (SetDialogPresenter); the program installs tQtDialogPresenter
//     (uOSDialogs_Widgets.h),
//     tests a recording fake; without one nothing is shown (the text goes to the log) and
//     dialogs answer as if closed without a choice (mrNone, not OK, no file);
//   - gShowCustomMessageBoxHtml, the in-window HTML message box of the user-interface layer.
//
// Threads: OSShowMessage (and the routines built on it: OSShowMessageHint, OSShowException) and
// the assertion handler may be called on any thread. Off the main thread, the report and the
// message box are queued to the main thread and the call returns at once, so the diagnostic
// providers and the analytics sink are only ever called on the main thread. Every other dialog
// routine must be called on the main thread.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>

class QWidget;

// ---------------------------------------------------------------------------------------------
// Message kinds

enum class tOSMessageType : uint8_t {
  omtGeneral,
  omtAlert,
  _omtAlertDebug,
  omtAlertInternal,
  omtException,
  _omtExceptionDebug,
  omtExceptionInternal,
  omtAssert,
  omtPending
};
KV_ENUM_LAST(tOSMessageType, omtPending)

// True for the kinds that are shown to the user (general, alert, exception, assert, pending);
// the debug and internal kinds are only reported.
bool OSMessageTypeIsShown(tOSMessageType aKind);
// The analytics event a kind is reported as; ascNotSet for the kinds that are not reported.
tAppStateChanged OSMessageTypeEvent(tOSMessageType aKind);

// ---------------------------------------------------------------------------------------------
// Dialog vocabulary

enum class tMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation };
KV_ENUM_LAST(tMsgDlgType, mtConfirmation)

enum class tMsgDlgBtn : uint8_t { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbClose };
KV_ENUM_LAST(tMsgDlgBtn, mbClose)

using tMsgDlgButtons = tSet<tMsgDlgBtn>;

// The answer of a modal dialog: which button closed it (mrNone while none did).
using tModalResult = int32_t;
inline constexpr tModalResult mrNone = 0;
inline constexpr tModalResult mrOk = 1;
inline constexpr tModalResult mrCancel = 2;
inline constexpr tModalResult mrAbort = 3;
inline constexpr tModalResult mrRetry = 4;
inline constexpr tModalResult mrIgnore = 5;
inline constexpr tModalResult mrYes = 6;
inline constexpr tModalResult mrNo = 7;
inline constexpr tModalResult mrClose = 8;

// The modal result of the button.
tModalResult ModalResultOfButton(tMsgDlgBtn aButton);

// How a dialog is shown: the platform's own way (here: the call waits until the user answers),
// without waiting (the close procedure runs later), or waiting.
enum class tDialogMode : uint8_t { dmPlatformDefault, dmAsync, dmSync };
KV_ENUM_LAST(tDialogMode, dmSync)

// The mode of the dialogs that do not ask for one: the platform default, for the whole run.
tDialogMode OSDefaultDialogMode();

// Receives the modal result of a message dialog.
using tCloseDialogProc = std::function<void(tModalResult aModalResult)>;
// Receives whether OK closed an input query, and the text entered.
using tCloseQueryStrEvent = std::function<void(bool aOk, const QString& aValue)>;
// Receives whether OK closed a query.
using tCloseQueryEvent = std::function<void(bool aOk)>;

// ---------------------------------------------------------------------------------------------
// The dialog presenter: the one place where dialogs meet the screen.

// What a file dialog is asked to show.
struct tFileDialogRequest
{
  bool Save = false;         // a save dialog (asks before overwriting) or an open dialog
  bool MultiSelect = false;  // open dialog only: several files may be chosen
  QString Title;             // without "&"
  QString Filter;            // in the toolkit's form: "Courses (*.tut);;MusicXML (*.xml *.mxl)"
  QString DefaultSuffix;     // without the dot; empty for none
  QString InitialFolder;
  QString FileName;  // save dialog: the name it starts with
};

class tDialogPresenter
{
public:
  virtual ~tDialogPresenter() = default;

  // An information box with an OK button.
  virtual void ShowMessage(const QString& aText, tDialogMode aMode) = 0;
  // A message dialog with the given buttons. aOnClose (when set) receives the modal result: in
  // dmAsync mode after the call returned, in the other modes before it returns.
  virtual void MessageDialog(const QString& aText, tMsgDlgType aDlgType, tMsgDlgButtons aButtons,
                             tMsgDlgBtn aDefaultButton, tDialogMode aMode, tCloseDialogProc aOnClose) = 0;
  // A one-line text input; aOnClose as for MessageDialog.
  virtual void InputQuery(const QString& aCaption, const QString& aPrompt, const QString& aDefaultValue,
                          tDialogMode aMode, tCloseQueryStrEvent aOnClose) = 0;
  // A modal open or save dialog; true when the user chose, with the chosen paths in aChosen.
  virtual bool FileDialog(QWidget* aOwner, const tFileDialogRequest& aRequest, QStringList& aChosen) = 0;
};

// Installs the presenter (not owned; nullptr: none). Returns the one installed before.
tDialogPresenter* SetDialogPresenter(tDialogPresenter* aPresenter);
tDialogPresenter* DialogPresenter();

// The program's presenter, tQtDialogPresenter, is in foundation/uOSDialogs_Widgets.h.

// ---------------------------------------------------------------------------------------------
// Usage analytics

// Receives application-state events. The analytics service installs itself when it is created.
// It must not throw (an exception is swallowed).
class tAnalyticsSink
{
public:
  virtual ~tAnalyticsSink() = default;
  virtual void AppStateChanged(tAppStateChanged aState, const tAppStateInfo& aStateInfo) = 0;
};

// Installs the sink (not owned; nullptr: none). Returns the one installed before.
tAnalyticsSink* SetAnalyticsSink(tAnalyticsSink* aSink);
tAnalyticsSink* AnalyticsSink();

// ---------------------------------------------------------------------------------------------
// Diagnostic context: two slots whose texts are attached to every report. Slot 0 gives the
// current screen, slot 1 the current exercise or lesson.

using tDiagnosticInfoProvider = std::function<QString()>;

struct tDiagnosticInfoSlots
{
  std::array<tDiagnosticInfoProvider, 2> fProviders;
};

// The slots of the process.
extern tDiagnosticInfoSlots gDiagnosticInfo;

// Stores the provider in slot 0 or 1 (an empty function clears the slot).
void SetDiagnosticInfoProvider(tDiagnosticInfoSlots& aSlots, int aSlot, tDiagnosticInfoProvider aProvider);
// The texts of the assigned providers whose bit is set in aSlotMask (bit 0 slot 0, bit 1 slot 1),
// empty texts left out, joined with ";".
QString GetDiagnosticInfo(const tDiagnosticInfoSlots& aSlots, unsigned aSlotMask);

// ---------------------------------------------------------------------------------------------
// Exception context: what the program is doing while objects are freed at shutdown. A destructor
// that frees several objects keeps a copy of the record as it found it, sets Context to that
// copy's context followed by its own step names, and restores Context and Prefix at its end; the
// shutdown's failure report reads Context. Saved is for the caller that wants to keep a context
// across several steps.

struct tExceptionContext
{
  QString Context;
  QString Prefix;
  QString Saved;
};
extern tExceptionContext gExceptionContext;

// ---------------------------------------------------------------------------------------------
// Messages

// Reports the message to analytics, then shows it in an information box when its kind is
// shown. The text shown is aMessage, followed by an empty line and aHint when aHint is not
// empty. aMode: 0 waits until the box is closed, 1 uses the default dialog mode, 2 does not
// wait, 3 shows the box 100 ms later in the default mode. Off the main thread the report and
// the box are queued to the main thread and the call returns at once.
void OSShowMessage(tOSMessageType aKind, int aMode, const QString& aMessage, const QString& aHint);
// OSShowMessage in mode 1.
void OSShowMessageHint(tOSMessageType aKind, const QString& aMessage, const QString& aHint);
// Reports a caught exception: aLocation (the class and method, for example
// "tKorvanePath.CreateDataFiles" or "tX.Load: Step:3 failed") is the message and the
// exception's text the hint.
void OSShowException(tOSMessageType aKind, const QString& aLocation, const std::exception& aException);
// An OK-only message dialog of the given type (through OSMessageDialog).
void OSShowMessage(tOSMessageType aKind, tMsgDlgType aDlgType, const QString& aMessage, const QString& aHint);

// Reports, then shows a modal dialog and returns the modal result of the button pressed; a kind
// that is not shown returns mrNone without a dialog.
tModalResult OSMessageDlg(tOSMessageType aKind, const QString& aMessage, const QString& aHint, tMsgDlgButtons aButtons,
                          tMsgDlgType aDlgType);
// Reports, then shows a dialog in the default mode with OK as the default button; aOnClose
// receives the modal result. A kind that is not shown shows nothing and calls nothing.
void OSMessageDialog(tOSMessageType aKind, const QString& aMessage, const QString& aHint, tMsgDlgButtons aButtons,
                     tMsgDlgType aDlgType, tCloseDialogProc aOnClose);
// As OSMessageDialog, but waits for the answer.
void OSMessageDialogSync(tOSMessageType aKind, const QString& aMessage, const QString& aHint, tMsgDlgButtons aButtons,
                         tMsgDlgType aDlgType, tCloseDialogProc aOnClose);

// The in-window HTML message box of the user-interface layer: HTML text, button captions and a
// procedure that receives the index of the button clicked. Empty until that layer installs it.
using tShowCustomMessageBoxHtml =
    std::function<void(const QString& aHtmlText, const QStringList& aButtonTitles, tRefProcInteger aOnClickProc)>;
extern tShowCustomMessageBoxHtml gShowCustomMessageBoxHtml;
// The same box with a title and a plain text; also installed by the user-interface layer.
using tShowCustomMessageBox = std::function<void(const QString& aTitle, const QString& aText,
                                                 const QStringList& aButtonTitles, tRefProcInteger aOnClickProc)>;
extern tShowCustomMessageBox gShowCustomMessageBox;

// Passes its arguments to gShowCustomMessageBoxHtml; without it, warns (internal) and shows
// nothing.
void OSCustomMessageBoxHtml(const QString& aHtmlText, const QStringList& aButtonTitles, tRefProcInteger aOnClickProc);

// ---------------------------------------------------------------------------------------------
// Input and file dialogs (main thread only)

// A one-line input query; aOnClose receives whether OK was pressed and the text entered.
void OSInputQuery(const QString& aCaption, const QString& aPrompt, const QString& aDefaultValue,
                  tCloseQueryStrEvent aOnClose);

// An open dialog (the file must exist) or a save dialog (asks before overwriting, starts with
// aFileName). aFilter lists description and mask pairs separated by "|" ("Courses|*.tut");
// every "&" is removed from aTitle. True when the user chose a file, which is then in aFileName.
bool OSFileDialog(QWidget* aOwner, bool aSave, QString& aFileName, const QString& aTitle, const QString& aFilter,
                  const QString& aInitialFolder);
// Clears aList and shows an open dialog in which several existing files may be chosen; true
// when the user chose, with the chosen paths in aList.
bool OSOpenFilesDialog(QWidget* aOwner, QStringList& aList, const QString& aTitle, const QString& aFilter,
                       const QString& aInitialFolder);

// The default extension of a "|" filter: up to three letters or digits starting three
// characters after the first "|" ("xml" for "MusicXML|*.xml"); empty without a "|".
QString OSFilterDefaultExt(const QString& aFilter);
// A "|" filter in the toolkit's form: "MusicXML|*.xml; *.mxl|All|*" gives
// "MusicXML (*.xml *.mxl);;All (*)"; empty for a filter without a "|".
QString OSFilterToQt(const QString& aFilter);

// ---------------------------------------------------------------------------------------------
// Assertions
//
//   kvAssert(index >= 0, "_WARNINTERNAL_tVoice.Note: index out of range");
//
// When the condition is false, the text goes to the process-wide assertion handler with the
// source file and line. The text begins with a kind prefix:
//   "_WARN_"          reported, then shown as a message box; execution continues
//   "_WARNDEBUG_", "_WARNINTERNAL_", "_ERRDEBUG_", "_ERRINTERNAL_", "_DEBUG_"
//                     reported, execution continues silently
//   "_WARNHTTP_"      neither reported nor shown
//   "_ERR_" or none   reported, then eAssertionFailed is thrown
// After the prefix, texts name the class and method, ": " and the detail, so that analytics
// receives the method as the function.

// The error an assertion throws; its text is "<text> (<file>, line <n>)".
class eAssertionFailed : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// The assertion handler: classifies aMessage by its prefix, reports and shows it as its kind
// asks, and throws eAssertionFailed for "_ERR_" and unprefixed texts.
void OSAssertHandler(const QString& aMessage, const char* aFileName, int aLineNumber);

#define kvAssert(aCondition, aText)                                                                                    \
  do {                                                                                                                 \
    if (!(aCondition))                                                                                                 \
      ::OSAssertHandler((aText), __FILE__, __LINE__);                                                                  \
  } while (false)

// An internal consistency report ("_WARNINTERNAL_" followed by the class and method, ": " and the
// detail), reported with the caller's file and line; execution continues.
#define kvWarnInternal(aText) ::OSAssertHandler(QStringLiteral("_WARNINTERNAL_") + (aText), __FILE__, __LINE__)

// True on the thread of the application object, and on every thread before that object exists.
bool OSIsMainThread();

// State that belongs to the main thread (the string table, the tone library, the screen scale)
// checks its caller in debug builds: a call from another thread is reported as "_ERRDEBUG_"
// with aWhere (a string literal: class and method). Release builds check nothing.
#ifdef NDEBUG
#define kvAssertMainThread(aWhere)                                                                                     \
  do {                                                                                                                 \
  } while (false)
#else
#define kvAssertMainThread(aWhere)                                                                                     \
  kvAssert(::OSIsMainThread(), QStringLiteral("_ERRDEBUG_" aWhere ": called off the main thread"))
#endif

// ---------------------------------------------------------------------------------------------
// Start-up

// Installs the reporter of failed formats (gOSFormatExceptionHook: kind omtExceptionInternal,
// so reported and never shown). main() calls it first; calling it again does no harm.
void OSDialogsInit();

// Before the application object exists no box can be shown. The start-up calls OSHoldMessages()
// first: from then on messages for the user go to the log and are kept, until
// OSShowHeldMessages(), called once the application object and the presenter exist, stops
// holding and shows each kept message (in the order they came) as a message box.
void OSHoldMessages();
void OSShowHeldMessages();
