/*
 * Carries messages, dialogs and assertions from any caller to the installed presenter and
 * analytics sink, both held in atomic pointers that the hook setters swap. Each message routine
 * first reports its kind to analytics: ReportMessage splits the text at ": " and SendToAnalytics
 * adds the two diagnostic slots. Only then does it show the text, if the kind is shown, through
 * the presenter or, without one, the log. OSShowMessage and OSAssertHandler queue to the main
 * thread when called off it. Between OSHoldMessages and OSShowHeldMessages, information boxes are
 * logged and kept under a mutex instead of shown.
 */
#include "foundation/uOSDialogs.h"

#include "foundation/uBaseUtils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <mutex>
#include <utility>

// Process-wide hooks, empty until the higher layers assign them; the two diagnostic slots stay
// empty until SetDiagnosticInfoProvider fills them.
tDiagnosticInfoSlots gDiagnosticInfo;
tShowCustomMessageBoxHtml gShowCustomMessageBoxHtml;
tShowCustomMessageBox gShowCustomMessageBox;
tExceptionContext gExceptionContext;

bool OSIsMainThread()
{
  // A null instance means no application object yet; every thread then counts as main, so the
  // callers run inline instead of queuing to an object that does not exist.
  const QCoreApplication* app = QCoreApplication::instance();
  return app == nullptr || QThread::currentThread() == app->thread();
}

namespace {

// Not owned. Atomic so that the setters and the readers need no lock; each reader loads once and
// uses that pointer throughout.
std::atomic<tDialogPresenter*> gPresenter{nullptr};
std::atomic<tAnalyticsSink*> gAnalyticsSink{nullptr};

// True when an application object exists and the caller is not on its thread.
bool OffMainThread()
{
  return !OSIsMainThread();
}

void QueueToMainThread(std::function<void()> aProc)
{
  // Runs aProc later in the application object's thread's event loop. Callers only queue after
  // OffMainThread returned true, which guarantees the instance exists.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(aProc), Qt::QueuedConnection);
}

// The message, then an empty line and the hint when there is one.
QString MessageText(const QString& aMessage, const QString& aHint)
{
  if (aHint.isEmpty())
    return aMessage;
  // For example "Saved" with the hint "Disk full" gives "Saved\r\n\r\nDisk full".
  return aMessage + QStringLiteral("\r\n\r\n") + aHint;
}

// Hands one message event to analytics, with the diagnostic context. Main thread only. Neither a
// provider nor the sink may break the caller: their exceptions end the report.
void SendToAnalytics(tAppStateChanged aEvent, const QString& aFunc, const QString& aText, const QString& aHint)
{
  tAnalyticsSink* sink = gAnalyticsSink.load();
  if (sink == nullptr)
    return;
  try {
    tAppStateInfo info;
    // Mask 1u selects only slot 0 (the screen) and 2u only slot 1 (the exercise), so each context
    // fills its own field; the last field stays empty.
    info.AppStateMessage(aText, aHint, aFunc, GetDiagnosticInfo(gDiagnosticInfo, 1u),
                         GetDiagnosticInfo(gDiagnosticInfo, 2u), QString());
    sink->AppStateChanged(aEvent, info);
  } catch (...) {
  }
}

// Splits a reported text at its first ": " into the function and the text; an empty message
// becomes aEmptyText.
void SplitFuncText(const QString& aMessage, const QString& aEmptyText, QString& aFunc, QString& aText)
{
  // Cleared first so that a message without ": " reports no function. For example "tX.Load: Step:3
  // failed" gives the function "tX.Load" and the text "Step:3 failed"; "Step:3" has no space after
  // the colon, so only the first separator counts.
  aFunc.clear();
  if (aMessage.isEmpty()) {
    aText = aEmptyText;
    return;
  }
  const qsizetype pos = aMessage.indexOf(QStringLiteral(": "));
  if (pos < 0) {
    aText = aMessage;
    return;
  }
  aFunc = aMessage.left(pos);
  aText = aMessage.mid(pos + 2);
}

// The report every message routine makes before it decides to show (main thread).
void ReportMessage(tOSMessageType aKind, const QString& aMessage, const QString& aHint)
{
  const tAppStateChanged event = OSMessageTypeEvent(aKind);
  // Kinds without an event (general, assert, pending) and a missing sink skip the splitting
  // altogether.
  if (event == tAppStateChanged::ascNotSet || gAnalyticsSink.load() == nullptr)
    return;
  QString func;
  QString text;
  SplitFuncText(aMessage, QStringLiteral("Unknown Message"), func, text);
  SendToAnalytics(event, func, text, aHint);
}

// Messages kept while the start-up holds them (OSHoldMessages).
struct tHeldMessages
{
  // Guards both Holding and Texts; every access in this unit takes it.
  std::mutex Lock;
  bool Holding = false;
  QStringList Texts;
};

tHeldMessages& HeldMessages()
{
  // A function-local static is built on first use with thread-safe initialisation, so holding
  // works from the very start of main().
  static tHeldMessages held;
  return held;
}

void PresentMessage(const QString& aText, tDialogMode aMode)
{
  {
    tHeldMessages& held = HeldMessages();
    const std::lock_guard lock(held.Lock);
    // While holding, the text is kept even if a presenter is already installed; it is still logged
    // at once.
    if (held.Holding) {
      qWarning().noquote() << aText;
      held.Texts.append(aText);
      return;
    }
  }
  if (tDialogPresenter* presenter = gPresenter.load())
    presenter->ShowMessage(aText, aMode);
  else
    qWarning().noquote() << aText;
}

void PresentDialog(const QString& aText, tMsgDlgType aDlgType, tMsgDlgButtons aButtons, tDialogMode aMode,
                   tCloseDialogProc aOnClose)
{
  // Dialogs are never held. The default button is always OK, whatever buttons were asked for.
  if (tDialogPresenter* presenter = gPresenter.load()) {
    presenter->MessageDialog(aText, aDlgType, aButtons, tMsgDlgBtn::mbOK, aMode, std::move(aOnClose));
    return;
  }
  qWarning().noquote() << aText;
  // Without a presenter the close procedure still runs, at once and with mrNone, so a caller
  // waiting for the answer sees "closed without a choice".
  if (aOnClose)
    aOnClose(mrNone);
}

// ---------------------------------------------------------------------------------------------
// Assertion kinds

enum class tAssertAction : uint8_t { aaShow, aaSilent, aaRaise };

struct tAssertKind
{
  const char* fPrefix;
  tAppStateChanged fEvent;  // ascNotSet: not reported
  tAssertAction fAction;
};

// Looked up in this order; the first prefix that matches wins.
constexpr tAssertKind cAssertKinds[] = {
    {"_WARN_", tAppStateChanged::ascMessageAssertWarning, tAssertAction::aaShow},
    {"_WARNDEBUG_", tAppStateChanged::ascMessageAssertWarningDebug, tAssertAction::aaSilent},
    {"_WARNINTERNAL_", tAppStateChanged::ascMessageAssertWarningInternal, tAssertAction::aaSilent},
    {"_WARNHTTP_", tAppStateChanged::ascNotSet, tAssertAction::aaSilent},
    {"_ERR_", tAppStateChanged::ascMessageAssertError, tAssertAction::aaRaise},
    {"_ERRDEBUG_", tAppStateChanged::ascMessageAssertErrorDebug, tAssertAction::aaSilent},
    {"_ERRINTERNAL_", tAppStateChanged::ascMessageAssertErrorInternal, tAssertAction::aaSilent},
    {"_DEBUG_", tAppStateChanged::ascMessageAssertDebug, tAssertAction::aaSilent},
};
// The empty prefix strips nothing in OSAssertHandler; such texts are reported as plain assertions
// and thrown.
constexpr tAssertKind cAssertWithoutPrefix = {"", tAppStateChanged::ascMessageAssert, tAssertAction::aaRaise};

const tAssertKind& AssertKindOf(const QString& aMessage)
{
  // The prefixes cannot shadow each other: "_ERRDEBUG_x" does not match "_ERR_" because the
  // character after "ERR" is "D", not "_".
  for (const tAssertKind& kind : cAssertKinds)
    if (aMessage.startsWith(QLatin1String(kind.fPrefix)))
      return kind;
  return cAssertWithoutPrefix;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Message kinds

bool OSMessageTypeIsShown(tOSMessageType aKind)
{
  using enum tOSMessageType;
  switch (aKind) {
    case omtGeneral:
    case omtAlert:
    case omtException:
    case omtAssert:
    case omtPending: return true;
    case _omtAlertDebug:
    case omtAlertInternal:
    case _omtExceptionDebug:
    case omtExceptionInternal: return false;
  }
  // Reached only for a value outside the enumerators.
  return false;
}

tAppStateChanged OSMessageTypeEvent(tOSMessageType aKind)
{
  using enum tOSMessageType;
  switch (aKind) {
    case omtAlert: return tAppStateChanged::ascMessageAlert;
    case _omtAlertDebug: return tAppStateChanged::ascMessageAlertDebug;
    case omtAlertInternal: return tAppStateChanged::ascMessageAlertInternal;
    case omtException: return tAppStateChanged::ascMessageException;
    case _omtExceptionDebug: return tAppStateChanged::ascMessageExceptionDebug;
    case omtExceptionInternal: return tAppStateChanged::ascMessageExceptionInternal;
    case omtGeneral:
    case omtAssert:
    // Assertions are reported by OSAssertHandler from its own table. Mapping omtAssert to
    // ascNotSet keeps the box that "_WARN_" shows from making a second report.
    case omtPending: return tAppStateChanged::ascNotSet;
  }
  return tAppStateChanged::ascNotSet;
}

tModalResult ModalResultOfButton(tMsgDlgBtn aButton)
{
  using enum tMsgDlgBtn;
  switch (aButton) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbClose: return mrClose;
  }
  // Reached only for a value outside the enumerators.
  return mrNone;
}

tDialogMode OSDefaultDialogMode()
{
  return tDialogMode::dmPlatformDefault;
}

// ---------------------------------------------------------------------------------------------
// Hooks

tDialogPresenter* SetDialogPresenter(tDialogPresenter* aPresenter)
{
  // Returns the previous presenter, so a test can install a fake and restore the program's
  // presenter afterwards.
  return gPresenter.exchange(aPresenter);
}

tDialogPresenter* DialogPresenter()
{
  return gPresenter.load();
}

tAnalyticsSink* SetAnalyticsSink(tAnalyticsSink* aSink)
{
  return gAnalyticsSink.exchange(aSink);
}

tAnalyticsSink* AnalyticsSink()
{
  return gAnalyticsSink.load();
}

void SetDiagnosticInfoProvider(tDiagnosticInfoSlots& aSlots, int aSlot, tDiagnosticInfoProvider aProvider)
{
  // An out-of-range slot is ignored without a report.
  if (aSlot < 0 || aSlot >= static_cast<int>(aSlots.fProviders.size()))
    return;
  aSlots.fProviders[static_cast<std::size_t>(aSlot)] = std::move(aProvider);
}

QString GetDiagnosticInfo(const tDiagnosticInfoSlots& aSlots, unsigned aSlotMask)
{
  QString result;
  // Bit n selects slot n. With slot 0 giving "Main" and slot 1 "Lesson 4", mask 3 gives
  // "Main;Lesson 4" and mask 2 gives "Lesson 4". Empty texts are skipped, so no stray ";" appears.
  for (std::size_t slot = 0; slot < aSlots.fProviders.size(); ++slot) {
    const tDiagnosticInfoProvider& provider = aSlots.fProviders[slot];
    if ((aSlotMask & (1u << slot)) == 0 || !provider)
      continue;
    const QString text = provider();
    if (text.isEmpty())
      continue;
    if (!result.isEmpty())
      result += QLatin1Char(';');
    result += text;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Messages

void OSShowMessage(tOSMessageType aKind, int aMode, const QString& aMessage, const QString& aHint)
{
  if (OffMainThread()) {
    // The lambda captures copies, because the caller's strings may be gone when the queued call
    // runs. On the main thread the call then takes the normal path.
    QueueToMainThread([aKind, aMode, aMessage, aHint]() { OSShowMessage(aKind, aMode, aMessage, aHint); });
    return;
  }
  // Reporting comes before the shown check, so debug and internal kinds still reach analytics.
  ReportMessage(aKind, aMessage, aHint);
  if (!OSMessageTypeIsShown(aKind))
    return;
  const QString text = MessageText(aMessage, aHint);
  // Mode 1 and any unknown value fall to the default mode. Mode 3 passes 100 (the header's 100 ms)
  // to tDelayProcThread. Every mode goes through PresentMessage, so held messages stay held.
  switch (aMode) {
    case 0: PresentMessage(text, tDialogMode::dmSync); break;
    case 2: PresentMessage(text, tDialogMode::dmAsync); break;
    case 3: tDelayProcThread::Create(100, [text]() { PresentMessage(text, OSDefaultDialogMode()); }); break;
    default: PresentMessage(text, OSDefaultDialogMode()); break;
  }
}

void OSShowMessageHint(tOSMessageType aKind, const QString& aMessage, const QString& aHint)
{
  OSShowMessage(aKind, 1, aMessage, aHint);
}

void OSShowException(tOSMessageType aKind, const QString& aLocation, const std::exception& aException)
{
  OSShowMessage(aKind, 1, aLocation, QString::fromUtf8(aException.what()));
}

void OSShowMessage(tOSMessageType aKind, tMsgDlgType aDlgType, const QString& aMessage, const QString& aHint)
{
  // A no-op close procedure. Routing through OSMessageDialog gives the default mode and an OK-only
  // dialog.
  OSMessageDialog(aKind, aMessage, aHint, tMsgDlgButtons{tMsgDlgBtn::mbOK}, aDlgType, [](tModalResult) {});
}

tModalResult OSMessageDlg(tOSMessageType aKind, const QString& aMessage, const QString& aHint, tMsgDlgButtons aButtons,
                          tMsgDlgType aDlgType)
{
  ReportMessage(aKind, aMessage, aHint);
  if (!OSMessageTypeIsShown(aKind))
    return mrNone;
  tModalResult result = mrNone;
  PresentDialog(MessageText(aMessage, aHint), aDlgType, aButtons, tDialogMode::dmSync,
                [&result](tModalResult aModalResult) { result = aModalResult; });
  return result;
}

void OSMessageDialog(tOSMessageType aKind, const QString& aMessage, const QString& aHint, tMsgDlgButtons aButtons,
                     tMsgDlgType aDlgType, tCloseDialogProc aOnClose)
{
  ReportMessage(aKind, aMessage, aHint);
  // A kind that is not shown never calls aOnClose.
  if (!OSMessageTypeIsShown(aKind))
    return;
  PresentDialog(MessageText(aMessage, aHint), aDlgType, aButtons, OSDefaultDialogMode(), std::move(aOnClose));
}

void OSMessageDialogSync(tOSMessageType aKind, const QString& aMessage, const QString& aHint, tMsgDlgButtons aButtons,
                         tMsgDlgType aDlgType, tCloseDialogProc aOnClose)
{
  ReportMessage(aKind, aMessage, aHint);
  if (!OSMessageTypeIsShown(aKind))
    return;
  PresentDialog(MessageText(aMessage, aHint), aDlgType, aButtons, tDialogMode::dmSync, std::move(aOnClose));
}

void OSCustomMessageBoxHtml(const QString& aHtmlText, const QStringList& aButtonTitles, tRefProcInteger aOnClickProc)
{
  if (!gShowCustomMessageBoxHtml) {
    // This goes out as an internal warning: it is reported with "OSCustomMessageBoxHtml" as the
    // function and never shown or thrown.
    kvAssert(false, QStringLiteral("_WARNINTERNAL_OSCustomMessageBoxHtml: gShowCustomMessageBoxHtml not assigned"));
    return;
  }
  gShowCustomMessageBoxHtml(aHtmlText, aButtonTitles, std::move(aOnClickProc));
}

// ---------------------------------------------------------------------------------------------
// Input and file dialogs

void OSInputQuery(const QString& aCaption, const QString& aPrompt, const QString& aDefaultValue,
                  tCloseQueryStrEvent aOnClose)
{
  if (tDialogPresenter* presenter = gPresenter.load()) {
    presenter->InputQuery(aCaption, aPrompt, aDefaultValue, OSDefaultDialogMode(), std::move(aOnClose));
    return;
  }
  // Without a presenter the query answers not-OK with the default value unchanged.
  if (aOnClose)
    aOnClose(false, aDefaultValue);
}

QString OSFilterDefaultExt(const QString& aFilter)
{
  const qsizetype bar = aFilter.indexOf(QLatin1Char('|'));
  if (bar < 0)
    return {};
  // The mask after the first "|" starts with "*."; the extension follows it. A mask list such
  // as "*.db;*.sqlite" or a wildcard extension ends the extension early.
  QString ext;
  // For "MusicXML|*.xml" the bar is at 8, so the three characters from index 11 are "xml". For
  // "All|*", mid starts past the end and gives an empty extension.
  for (const QChar c : aFilter.mid(bar + 3, 3)) {
    if (!c.isLetterOrNumber())
      break;
    ext += c;
  }
  return ext;
}

QString OSFilterToQt(const QString& aFilter)
{
  if (!aFilter.contains(QLatin1Char('|')))
    return {};
  const QStringList parts = aFilter.split(QLatin1Char('|'));
  QStringList entries;
  // "MusicXML|*.xml; *.mxl|All|*" splits into four parts, taken as description and mask pairs. A
  // trailing description without a mask fails i + 1 < size and is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& mask : masks)
      mask = mask.trimmed();
    // Trimming can leave masks that were only spaces empty; they are removed so that no double
    // space appears in the joined list.
    masks.removeAll(QString());
    entries << parts[i].trimmed() + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return entries.join(QStringLiteral(";;"));
}

namespace {

bool RunFileDialog(QWidget* aOwner, tFileDialogRequest aRequest, const QString& aTitle, const QString& aFilter,
                   QStringList& aChosen)
{
  aRequest.Title = QString(aTitle).remove(QLatin1Char('&'));
  aRequest.Filter = OSFilterToQt(aFilter);
  aRequest.DefaultSuffix = OSFilterDefaultExt(aFilter);
  aChosen.clear();
  tDialogPresenter* presenter = gPresenter.load();
  // aChosen is cleared again on failure, so paths a presenter left in it before answering false
  // never reach the caller.
  if (presenter == nullptr || !presenter->FileDialog(aOwner, aRequest, aChosen)) {
    aChosen.clear();
    return false;
  }
  // Empty paths are discarded; an answer made only of them counts as no choice.
  aChosen.removeAll(QString());
  return !aChosen.isEmpty();
}

}  // namespace

bool OSFileDialog(QWidget* aOwner, bool aSave, QString& aFileName, const QString& aTitle, const QString& aFilter,
                  const QString& aInitialFolder)
{
  tFileDialogRequest request;
  request.Save = aSave;
  request.InitialFolder = aInitialFolder;
  // Only a save dialog starts with the caller's file name.
  if (aSave)
    request.FileName = aFileName;
  QStringList chosen;
  if (!RunFileDialog(aOwner, request, aTitle, aFilter, chosen))
    return false;
  // The dialog is single-select here, so only the first path is taken.
  aFileName = chosen.first();
  return true;
}

bool OSOpenFilesDialog(QWidget* aOwner, QStringList& aList, const QString& aTitle, const QString& aFilter,
                       const QString& aInitialFolder)
{
  // Cleared first, so a cancelled dialog leaves the list empty.
  aList.clear();
  tFileDialogRequest request;
  request.MultiSelect = true;
  request.InitialFolder = aInitialFolder;
  QStringList chosen;
  if (!RunFileDialog(aOwner, request, aTitle, aFilter, chosen))
    return false;
  aList = chosen;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Assertions

void OSAssertHandler(const QString& aMessage, const char* aFileName, int aLineNumber)
{
  const tAssertKind& kind = AssertKindOf(aMessage);
  const QString stripped = aMessage.mid(static_cast<qsizetype>(qstrlen(kind.fPrefix)));
  // Only the last path component is kept; a null file name gives an empty one.
  const QString fileName = QFileInfo(QString::fromUtf8(aFileName != nullptr ? aFileName : "")).fileName();
  const QString assertText = stripped.isEmpty() ? QStringLiteral("Assertion failed") : stripped;
  const QString display = assertText + QStringLiteral(" (") + fileName + QStringLiteral(", line ") +
                          QString::number(aLineNumber) + QLatin1Char(')');

  if (kind.fEvent != tAppStateChanged::ascNotSet && gAnalyticsSink.load() != nullptr) {
    QString func;
    QString text;
    SplitFuncText(stripped, QStringLiteral("Assertion failed"), func, text);
    const QString hint = fileName + QLatin1Char('(') + QString::number(aLineNumber) + QLatin1Char(')');
    // The hint reads "x.cpp(12)" in that example. Captures are copies, because a queued report
    // outlives this call; the report is made before any throw below, so raising kinds are reported
    // too.
    auto report = [event = kind.fEvent, func, text, hint]() { SendToAnalytics(event, func, text, hint); };
    if (OffMainThread())
      QueueToMainThread(std::move(report));
    else
      report();
  }

  switch (kind.fAction) {
    case tAssertAction::aaShow: OSShowMessageHint(tOSMessageType::omtAssert, display, QString()); break;
    // The throw happens on the caller's own thread, even off the main thread, where only the
    // report was queued.
    case tAssertAction::aaRaise: throw eAssertionFailed(display.toStdString());
    case tAssertAction::aaSilent: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Start-up

void OSHoldMessages()
{
  tHeldMessages& held = HeldMessages();
  const std::lock_guard lock(held.Lock);
  held.Holding = true;
}

void OSShowHeldMessages()
{
  QStringList texts;
  {
    tHeldMessages& held = HeldMessages();
    const std::lock_guard lock(held.Lock);
    held.Holding = false;
    // The kept texts are swapped out under the lock and presented after it is released.
    // PresentMessage takes the same non-recursive mutex, and messages arriving meanwhile show
    // directly because Holding is already false.
    texts.swap(held.Texts);
  }
  for (const QString& text : texts)
    PresentMessage(text, tDialogMode::dmSync);
}

void OSDialogsInit()
{
  // Each call assigns the same lambda again, which is why repeated calls do no harm.
  gOSFormatExceptionHook = [](const QString& aLocation, const std::exception& aError) {
    OSShowException(tOSMessageType::omtExceptionInternal, aLocation, aError);
  };
}
