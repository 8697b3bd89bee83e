// The score-library panel's import and export: MusicXML files as new library scores (a single
// file previewed in the score viewer), and the exchange of score-database files.
#include "screens/editors/frToneLibraryScores.h"

#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "library/uMusicXML.h"
#include "library/uScoreLibrary.h"
#include "library/uScoreLibrary_Database.h"
#include "score/uVoiceLists.h"
#include "users/uUserSettings.h"

#include <QFileInfo>

#include <memory>

namespace {

// CR LF line break that joins the parts of every report and error text built below.
const QString cCrLf = QStringLiteral("\r\n");
// Display name and pattern list separated by a bar, as passed to the OS file dialogs; it covers
// the three MusicXML extensions.
const QString cMusicXMLFilter = QStringLiteral("MusicXML|*.xml; *.mxl; *.musicxml");

// Filter for both database dialogs: the localized name, a bar, then the pattern for .db files.
QString DatabaseFilter()
{
  return gProgStr[1996] + QStringLiteral("|*") + QStringLiteral(".db");
}

// Start folder for the database dialogs; an empty string while gUserSettings is null.
QString LastCourseDir()
{
  return gUserSettings ? gUserSettings->GetLastDir(true) : QString();
}

// At most five entries, two line breaks apart; "..." stands for the rest.
QString JoinEntries(const QStringList& aEntries)
{
  QString text;
  // For seven entries, the first five are joined with two breaks each and "..." is added after
  // them. An empty list gives empty text, and ShowImportReport then skips that message.
  for (int i = 0; i < aEntries.count() && i < 5; ++i) {
    if (i > 0)
      text += cCrLf + cCrLf;
    text += aEntries[i];
  }
  if (aEntries.count() > 5)
    text += cCrLf + cCrLf + QStringLiteral("...");
  return text;
}

}  // namespace

QString tToneLibraryScoresFrame::MusicXMLHelpAddress()
{
  return QStringLiteral("https://") + QLatin1String(tContactInfo::cWebHost) +
         QStringLiteral("/support/tutorials.html#xml");
}

QString tToneLibraryScoresFrame::FilterCategoryForImport() const
{
  const QString category = fScoreLibFilter->Category();
  // The comparison is on text, so the filter must hold exactly the localized all-categories string
  // for this to return empty.
  return category == gProgStr[1983] ? QString() : category;
}

// ---------------------------------------------------------------------------------------------
// MusicXML

void tToneLibraryScoresFrame::Button_ImportXMLClick()
{
  tPostModalStack stack;
  // This closure acts only when the import still holds a score in fImportedScore. A rejected file
  // or a discarded preview sets that back to null.
  stack.Add([this](bool) {
    if (fImportedScore == nullptr)
      return;
    UpdateScoreList();
    UpdateCategoryFilter();
    SelectScore(fImportedScore);
  });
  // Cleared first, so this stack's closure can't pick up a score from an earlier import.
  fImportedScore = nullptr;
  ImportMusicXMLClicked(stack);
}

void tToneLibraryScoresFrame::ImportMusicXMLClicked(tPostModalStack& aStack)
{
  // Shared with the closure so the stack can clear the list whenever it runs, even after this
  // function has returned.
  auto files = std::make_shared<QStringList>();
  aStack.Add([files](bool) { files->clear(); });
  // The window-showing state is raised just around the modal dialog and lowered again whatever the
  // user chose.
  ShowWindowAction(tWindowShowing::wsMusicXmlImport, true, tWindowShowingAction::wsaNone);
  const bool chosen = OSOpenFilesDialog(this, *files, gProgStr[2217], cMusicXMLFilter, QString());
  ShowWindowAction(tWindowShowing::wsMusicXmlImport, false, tWindowShowingAction::wsaNone);
  // Cancel or an empty choice still runs the stack, with false, so every closure added so far sees
  // a failed import.
  if (!chosen || files->isEmpty()) {
    aStack.ExecuteAll(false);
    return;
  }
  // One file goes through the viewer preview; several are written straight to the library and
  // reported together.
  if (files->count() == 1) {
    QString errorText;
    ImportMusicXMLFile(files->at(0), 0, true, errorText, aStack);
  } else {
    ImportMusicXMLFiles(*files, aStack);
  }
}

tMusicXMLImportResult tToneLibraryScoresFrame::ImportMusicXMLFile(const QString& aFileName, int /*aIndex*/,
                                                                  bool aSingleFile, QString& aErrorText,
                                                                  tPostModalStack& aStack)
{
  using enum tMusicXMLImportResult;
  aErrorText.clear();
  const QString shortName = QFileInfo(aFileName).fileName();
  auto importer = std::make_unique<tMusicXMLImporter>();
  auto voiceList = std::make_unique<tVoiceListEdit>(false);
  tMusicXMLImporterStats stats;
  tMusicXMLImportResult result = xiNotSet;
  QString details;
  // Any exception from the importer counts as invalid XML, with the exception message as the
  // details.
  try {
    result = importer->ImportXmlFile(aFileName, voiceList.get(), stats);
    details = importer->UnsupportedElements();
  } catch (const std::exception& e) {
    result = xiRejectInvalidXML;
    details = QString::fromUtf8(e.what());
  }
  // A lambda, so the text reflects result after the reject reassignment further down.
  const auto errorTextOf = [&] {
    return gProgStr[1999] + QLatin1Char(' ') + MusicXMLImportResultText(result) + cCrLf + details;
  };

  bool viewerOpened = false;
  // Three results yield a score; of these, only xiSuccess needs no report.
  const bool accepted = result == xiSuccess || result == xiAcceptUnsupported || result == xiAcceptPartly;
  if (accepted && fScoreLibrary != nullptr) {
    // The unique_ptr holds the new score while its fields are set; release leaves it held only as
    // the raw fImportedScore.
    std::unique_ptr<tLibScore> score = fScoreLibrary->CreateNewScore();
    score->AssignVoiceList(voiceList.get());
    score->SetTitle(importer->Title());
    score->SetComposer(importer->Composer());
    score->SetTempo(importer->TempoBPM());
    score->SetChords(importer->GetContains(tMusicXMLImporterContains::xicChords));
    // A category chosen in the filter is given to the import, so the new score lands in the
    // category being shown.
    const QString category = FilterCategoryForImport();
    if (!category.isEmpty())
      score->SetCategory(category);
    fImportedScore = score.release();

    // Accepted with losses: the caller gets the error text, and a lone file also shows its note at
    // once.
    if (result != xiSuccess) {
      aErrorText = errorTextOf();
      if (aSingleFile)
        ShowImportReport({}, {OSFormat(gProgStr[7064], {shortName}) + cCrLf + cCrLf + aErrorText});
    }
    if (aSingleFile) {
      tLibScore* imported = fImportedScore;
      // Decides the preview's fate: a true result writes the score, anything else frees it.
      // fImportedScore is cleared only if it still points to this score, so the freed pointer
      // isn't used through it.
      aStack.Add([this, imported](bool aResult) {
        if (aResult && fScoreLibrary) {
          fScoreLibrary->WriteScore(imported, true);
        } else {
          delete imported;
          if (fImportedScore == imported)
            fImportedScore = nullptr;
        }
      });
      // ShowScore receives the stack, so the stack runs when the viewer closes rather than here;
      // viewerOpened skips the run at the end.
      ShowScore(imported, aStack, true);
      viewerOpened = true;
    } else {
      // Several files: each accepted score is written at once, with no preview.
      fScoreLibrary->WriteScore(fImportedScore, true);
    }
  } else {
    // With no library, an accepted result is turned into invalid XML, so callers count the file as
    // rejected.
    if (accepted)
      result = xiRejectInvalidXML;  // no library to take the score
    aErrorText = errorTextOf();
    if (aSingleFile)
      ShowImportReport({gProgStr[4351] + gProgStr.GetColon(1) + shortName + cCrLf + aErrorText}, {});
    fImportedScore = nullptr;
  }
  // With no viewer, the stack runs now with false; in multi-file runs this is the file's own
  // stack.
  if (!viewerOpened)
    aStack.ExecuteAll(false);
  return result;
}

void tToneLibraryScoresFrame::ImportMusicXMLFiles(const QStringList& aFiles, tPostModalStack& aStack)
{
  using enum tMusicXMLImportResult;
  QStringList rejected;
  QStringList notes;
  bool allSuccessful = true;
  bool anyWritten = false;
  // Each file gets its own stack, so that file's closures run within its own call and never reach
  // aStack.
  for (int i = 0; i < aFiles.count(); ++i) {
    tPostModalStack fileStack;
    QString errorText;
    const tMusicXMLImportResult result = ImportMusicXMLFile(aFiles[i], i, false, errorText, fileStack);
    const QString shortName = QFileInfo(aFiles[i]).fileName();
    // Example: files a (success), b (partly), c (rejected) give notes "* b…" and rejected "c: …".
    // anyWritten is true, allSuccessful is false, so the report is shown.
    if (result == xiAcceptUnsupported || result == xiAcceptPartly) {
      notes << QStringLiteral("* ") + shortName + errorText;
      anyWritten = true;
    } else if (result == xiSuccess) {
      anyWritten = true;
    } else {
      rejected << shortName + gProgStr.GetColon(1) + errorText;
    }
    allSuccessful = allSuccessful && result == xiSuccess;
  }
  if (!allSuccessful)
    ShowImportReport(rejected, notes);
  // Scores written from earlier files show even when the last file was rejected.
  if (anyWritten && fImportedScore == nullptr) {
    UpdateScoreList();
    UpdateCategoryFilter();
  }
  // aStack gets true only when every file returned xiSuccess.
  aStack.ExecuteAll(allSuccessful);
}

void tToneLibraryScoresFrame::ShowImportReport(const QStringList& aRejected, const QStringList& aNotes)
{
  // Help line and address appended to each of the two messages.
  const QString help = cCrLf + cCrLf + gProgStr[5118] + cCrLf + MusicXMLHelpAddress();
  const QString rejectedText = JoinEntries(aRejected);
  // Rejections and notes are separate alerts; an empty list shows no alert of its own.
  if (!rejectedText.isEmpty())
    OSShowMessageHint(tOSMessageType::omtAlert, gProgStr[2217], gProgStr[1998] + cCrLf + cCrLf + rejectedText + help);
  const QString noteText = JoinEntries(aNotes);
  if (!noteText.isEmpty()) {
    QString message;
    // Several notes get a heading formatted with an asterisk, matching the "* " that starts each
    // multi-file note; a single note goes without it.
    if (aNotes.count() > 1)
      message = OSFormat(gProgStr[7064], {QStringLiteral("*")}) + cCrLf + cCrLf;
    OSShowMessageHint(tOSMessageType::omtAlert, gProgStr[2217], message + noteText + help);
  }
}

// ---------------------------------------------------------------------------------------------
// Score databases

void tToneLibraryScoresFrame::Button_ImportDBClick()
{
  // The list is rebuilt only when at least one score came in.
  if (ImportDatabaseClicked())
    UpdateScoreList();
}

bool tToneLibraryScoresFrame::ImportDatabaseClicked()
{
  // Database exchange needs the SQLite library; any other library only logs an internal warning.
  auto* library = dynamic_cast<tSQLiteScoreLib*>(fScoreLibrary);
  if (library == nullptr) {
    kvWarnInternal(QStringLiteral("tToneLibraryScoresFrame.ImportDatabaseClicked: fScoreLibrary not tSQLiteScoreLib"));
    return false;
  }
  QString path;
  if (!OSFileDialog(this, false, path, gProgStr[1988], DatabaseFilter(), LastCourseDir()))
    return false;
  // -1 marks failure, whether returned or caught. A count of 0 is reported as a success but
  // doesn't refresh the list.
  int count = -1;
  try {
    count = library->ImportDatabase(path);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tToneLibraryScoresFrame.ImportDatabaseClicked"), e);
    count = -1;
  }
  if (count < 0)
    OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr[1990], QString());
  else
    OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr[1989] + QLatin1Char(' ') + QString::number(count),
                      QString());
  return count > 0;
}

void tToneLibraryScoresFrame::ButtonExportDBClick()
{
  ExportDatabaseClicked();
}

void tToneLibraryScoresFrame::ExportDatabaseClicked()
{
  auto* library = dynamic_cast<tSQLiteScoreLib*>(fScoreLibrary);
  if (library == nullptr) {
    kvWarnInternal(QStringLiteral("tToneLibraryScoresFrame.ExportDatabaseClicked: fScoreLibrary not tSQLiteScoreLib"));
    return;
  }
  // Export writes the selected scores, so an empty selection shows a message before any dialog
  // opens.
  if (fSelectedScores->Count() == 0) {
    OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr[1993], QString());
    return;
  }
  QString path;
  if (!OSFileDialog(this, true, path, gProgStr[4021], DatabaseFilter(), LastCourseDir()))
    return;
  // An exception counts as a failed export and shows the same message as a false result.
  bool done = false;
  try {
    // The save dialog has asked before overwriting.
    done = library->ExportDatabase(path, *fSelectedScores, true);
  } catch (const std::exception&) {
    done = false;
  }
  // The success message is formatted with the number of selected scores.
  if (done)
    OSShowMessageHint(tOSMessageType::omtGeneral, OSFormat(gProgStr[1992], {fSelectedScores->Count()}), QString());
  else
    OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr[1995], QString());
}
