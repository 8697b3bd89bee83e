/*
 * Moves a user between its in-memory state and the user XML, in a local form (identity,
 * credentials, sync times, options, prefs) and a cloud form (username plus requested sections).
 * Saving runs SaveUserFile, SaveToXMLStream, WriteXMLUserNodes, WriteXMLUserPrefNodes and
 * GetUserPrefsList. Loading runs LoadUserFile, LoadFromXMLStream and ReadXMLUserNodes, which hands
 * classData, teacherData and userData to their readers; userData prefs go through
 * ProcessXMLUserPrefNode before AfterLoad. Unrecognised pref names are kept and written back on
 * the next save. API 1.1 uses classData and teacherData, while 1.2 uses assignments, and cloud
 * change tracking compares three snapshot strings.
 */
#include "users/uUserXML.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uSharedFiles.h"
#include "foundation/uXmlDoc.h"
#include "foundation/uXmlPreferences.h"
#include "setup/uExSetup.h"
#include "setup/uExSetupPresets.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>

// Indexed by tToneRangeOption in enumerator order. It is written as the voiceRange pref and read
// back by the first matching text in LookUp.
const tEnumArray<tToneRangeOption, const char*> cVoiceRangeXmlNames = {
    "1octave", "2octaves",     "3octaves",   "Custom",       "User",     "Soprano", "Alto",    "Tenor",  "Bass",
    "AltoC",   "MezzoSoprano", "ContraAlto", "CounterTenor", "Baritone", "INVALID", "INVALID", "INVALID"};
// Names of the userOptions entries, one per tUserOption in enumerator order.
const tEnumArray<tUserOption, const char*> cUserOptionXmlNames = {"uoIsCloudUser", "uoAutoCheckForUpdates",
                                                                  "uoAutoDownloadUpdates"};

namespace {

using enum tUserXMLSection;

// Cap on the entries GetUserPrefsList returns; any entry past it is dropped.
constexpr int cMaxPrefs = 50;

QString VersionText(tCloudApiVersion aVersion)
{
  // A known enumerator gives its table text and any other value gives its number, so a warning
  // still names an out-of-range version.
  const char* t = EnumInRange<tCloudApiVersion>(Ord(aVersion)) ? cCloudApiVersionText[aVersion] : nullptr;
  return t ? QString::fromLatin1(t) : QString::number(Ord(aVersion));
}

bool IsKnownVersion(tCloudApiVersion aVersion)
{
  // Only API 1.1 and 1.2 count as known. cavDetect and every other value make the warning helpers
  // below report.
  return aVersion == tCloudApiVersion::cavApi11 || aVersion == tCloudApiVersion::cavApi12;
}

void AddText(QDomElement& aParent, const QString& aName, const QString& aText)
{
  QDomDocument doc = aParent.ownerDocument();
  QDomElement e = doc.createElement(aName);
  // An empty text still produces the element, e.g. <email/>. The reader then finds the name and
  // stores the empty text, which clears an earlier value rather than keeping it.
  if (!aText.isEmpty())
    e.appendChild(doc.createTextNode(aText));
  aParent.appendChild(e);
}

// The first table entry equal to the text; false when none.
template <class E, std::size_t N>
bool LookUp(const tEnumArray<E, const char*>& aTable, const QString& aText, E& aValue)
{
  // Scans in index order, so when texts repeat the lowest index wins. When nothing matches aValue
  // is left as it was, which lets callers pass their current value in as the fallback.
  for (int i = 0; i < int(aTable.size()); ++i)
    if (aText == QLatin1String(aTable[E(i)])) {
      aValue = E(i);
      return true;
    }
  return false;
}

template <class E>
bool LookUpName(const tEnumArray<E, const char*>& aTable, const QString& aText, E& aValue)
{
  return LookUp<E, 0>(aTable, aText, aValue);
}

bool LookUpClef(const QString& aText, tCleffSettingV6& aValue)
{
  for (int i = 0; i < cCleffSettingV6Count; ++i)
    if (aText == cCleffSettingV6XmlNames[i]) {
      aValue = tCleffSettingV6(i);
      return true;
    }
  return false;
}

// These are the ranges that GetUserPrefsList writes as trCustom with explicit bounds and that
// AfterLoad turns back into instrument options.
bool IsInstrumentRange(tToneRangeOption aOption)
{
  return aOption == tToneRangeOption::trInstPiano || aOption == tToneRangeOption::trInstGuitar ||
         aOption == tToneRangeOption::trInstBass;
}

void Warn(const QString& aText)
{
  kvWarnInternal(aText);
}

void WarnVersion(const QString& aMessage, tXMLMode aMode, const char* aAction, tCloudApiVersion aVersion)
{
  // Only unknown versions are reported; the callers skip a known version that does not fit a
  // section without a message.
  if (!IsKnownVersion(aVersion))
    Warn(OSFormat(QStringLiteral("%s Mode:%s Action:%s CloudApiVersion:%s"),
                  {aMessage, XMLModeToStr(aMode), aAction, VersionText(aVersion)}));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

tAssignmentIsForMeInfo tXMLuser::IsForMeInfo() const
{
  // Built from the enrolled classes and the cloud username, with "$" in place of an empty
  // username, and handed to every gAssignments read and write in this file.
  return tAssignmentIsForMeInfo::Create(fClasses->EnrolledClasses(),
                                        fCloudUsername.isEmpty() ? QStringLiteral("$") : fCloudUsername);
}

QString tXMLuser::SaveString(const tCourseState* aState, bool aAsXmlState) const
{
  // A null course state gives empty text, which the add helper in GetUserPrefsList leaves out
  // unless the entry is marked always.
  return aState ? aState->GetCourseStateSaveState(aAsXmlState) : QString();
}

// Collects the userData prefs in the order they are written. The own-choice and teacher-chosen
// course entries are always emitted, even when empty, so a reader clears a course that is no
// longer set; other entries are skipped when empty. aAsXmlState picks the format handed to
// GetCourseStateSaveState, and change tracking passes false.
tXmlNameValuePairList tXMLuser::GetUserPrefsList(tCloudApiVersion aCloudApiVersion, tXMLMode aXMLMode, bool aAsXmlState)
{
  tXmlNameValuePairList list;
  bool full = false;
  // Empty values are dropped unless aAlways is set. Once cMaxPrefs entries exist, every further
  // one is dropped, and full makes sure the warning is issued only once.
  const auto add = [&](const QString& aName, const QString& aValue, bool aAlways) {
    if (!aAlways && aValue.isEmpty())
      return;
    if (int(list.size()) >= cMaxPrefs) {
      if (!full)
        Warn(OSFormat(QStringLiteral("tBaseUser.GetUserPrefsList lCount:%d Length(result):%d"),
                      {int(list.size()), cMaxPrefs}));
      full = true;
      return;
    }
    list.push_back({aName, aValue});
  };
  const bool local = aXMLMode == tXMLMode::xmlLocal;

  if (local && fCourseMode->CourseUserAssigned()) {
    const tCourseState* own = fCourseMode->CourseUserAssigned();
    const QString path = own->Path();
    add(QStringLiteral("courseOwnChoice"), path, true);
    // Own-choice courses go only into the local form, and their state text is empty whenever the
    // path is empty.
    add(QStringLiteral("courseStateOwnChoice"), path.isEmpty() ? QString() : SaveString(own, aAsXmlState), true);
  }
  // Cloud paths lose the local cache prefix here, and ProcessXMLUserPrefNode adds it back when
  // reading the cloud form. The state text is computed before the path is changed.
  if (aCloudApiVersion == tCloudApiVersion::cavApi11) {
    const tCourseState* personal = fCourseMode->CoursePersonalAssigned();
    QString path = personal ? personal->Path() : QString();
    const QString state = path.isEmpty() ? QString() : SaveString(personal, aAsXmlState);
    if (!local && !path.isEmpty())
      path = gPath.RemoveCloudCachePath(path, QStringLiteral("tXMLuser.GetUserPrefsList"));
    add(QStringLiteral("courseTeacherChosen"), path, true);
    add(QStringLiteral("courseStateTeacherChosen"), state, true);
  }
  // Each standard course's state is written under the XML id the course services give it; missing
  // or empty states are left out.
  if (tCourseServices* services = CourseServices())
    for (int i = 0; i < services->StandardCount(); ++i) {
      const tCourseType type = services->StandardCourseType(i);
      add(services->GetXmlStateId(type), SaveString(fCourseMode->GetItemByCourseType(type), aAsXmlState), false);
    }
  add(QStringLiteral("visibleCourses"), fCourseMode->VisibleCoursesXML(), false);

  tToneRangeOption range = fVoiceRange;
  tPitchRangeFileV6 custom = fCustomRange;
  // Instrument ranges are written as trCustom with that instrument's bounds, so a guitar range
  // becomes the custom range name plus customRangeLow/High. AfterLoad turns a matching custom
  // range back into the instrument option.
  if (IsInstrumentRange(range)) {
    custom = GetToneRangeForOption(range);
    range = tToneRangeOption::trCustom;
  }
  if (EnumInRange<tToneRangeOption>(Ord(range)))
    add(QStringLiteral("voiceRange"), QString::fromLatin1(cVoiceRangeXmlNames[range]), false);
  add(QStringLiteral("customRangeLow"), QString::number(custom.Lo), false);
  add(QStringLiteral("customRangeHigh"), QString::number(custom.Hi), false);
  if (Ord(fCustomClef) < cCleffSettingV6Count)
    add(QStringLiteral("customRangeClef"), cCleffSettingV6XmlNames[Ord(fCustomClef)], false);

  // Writes every XML preference from xpStaffZoom to xpLanguage in enumerator order, but result
  // column widths stay in the local form only.
  for (int p = Ord(tXMLpreference::xpStaffZoom); p <= Ord(tXMLpreference::xpLanguage); ++p) {
    const auto pref = tXMLpreference(p);
    if (pref == tXMLpreference::xpResultColumnWidths && !local)
      continue;
    // An empty option set is a choice of the user, not a missing entry: reading no entry would
    // bring the defaults back.
    add(cXMLpreferenceNames[pref], fPreferences->GetXMLpref(pref), pref == tXMLpreference::xpBooleans);
  }

  add(QStringLiteral("selectedCourseID"),
      QString::number(fCourseMode->GetSelectedCourseID(tExerciseStateType::estSaveState)), false);
  if (EnumInRange<tExSetupSource>(Ord(fCourseMode->ExSetupSource())))
    add(QStringLiteral("exerciseSetupType"), QString::fromLatin1(cExSetupSourceXmlNames[fCourseMode->ExSetupSource()]),
        false);
  if (EnumInRange<tExerciseID>(Ord(fCourseMode->CustomExerciseID())))
    add(QStringLiteral("customExerciseID"), QString::fromLatin1(cExerciseXmlNames[fCourseMode->CustomExerciseID()]),
        false);
  // The custom exercise setup text is never put into the cloud form.
  if (local)
    add(QStringLiteral("customExSetupData"), fCustomExSetupBase64, false);
  return list;
}

// Writes userData in three steps: first the pref list, then, in the local form, the custom presets
// as a prefx element, and last the unrecognised prefs kept from the previous load. Because of that
// last step, names this code does not handle survive a load followed by a save.
void tXMLuser::WriteXMLUserPrefNodes(tCloudApiVersion aVersion, tXMLMode aXMLMode, QDomElement& aRoot)
{
  QDomDocument doc = aRoot.ownerDocument();
  QDomElement data = doc.createElement(QStringLiteral("userData"));
  aRoot.appendChild(data);
  const auto addPref = [&](const QString& aName, const QString& aValue) {
    QDomElement pref = doc.createElement(QStringLiteral("pref"));
    pref.setAttribute(QStringLiteral("name"), aName);
    if (!aValue.isEmpty())
      pref.appendChild(doc.createTextNode(aValue));
    data.appendChild(pref);
  };
  for (const tXmlNameValuePair& entry : GetUserPrefsList(aVersion, aXMLMode, true))
    addPref(entry.Name, entry.Value);
  if (aXMLMode == tXMLMode::xmlLocal) {
    if (tCustomExSetupPresets* presets = CustomExPresets()) {
      QDomElement prefx = doc.createElement(QStringLiteral("prefx"));
      prefx.setAttribute(QStringLiteral("name"), QStringLiteral("customPresetsv71"));
      data.appendChild(prefx);
      presets->WriteToXMLnode(prefx, tLessonVersion::lv71);
    } else {
      Warn(QStringLiteral("tXMLuser.WriteXMLUserPrefNodes: Saving UserData, but its not LoginUser. Username=") +
           fLocalUsername + u'/' + fCloudUsername);
    }
  }
  // value(i) yields empty text when the text list is shorter than the name list.
  for (int i = 0; i < fXMLuserPrefName.size(); ++i)
    addPref(fXMLuserPrefName[i], fXMLuserPrefText.value(i));
}

// Appends the user's child elements to aRoot. The version and option checks only warn, and writing
// goes on with whatever was passed.
void tXMLuser::WriteXMLUserNodes(tCloudApiVersion aVersion, tUserXMLSections aSections, bool aAllowOverride,
                                 tXMLMode aXMLMode, QDomElement& aRoot)
{
  const bool local = aXMLMode == tXMLMode::xmlLocal;
  if (!IsKnownVersion(aVersion) || (local && aVersion != tCloudApiVersion::cavApi12))
    Warn(OSFormat(QStringLiteral("tXMLuser.WriteXMLUserNodes: CloudApiVersion:%s XMLMode:%s"),
                  {VersionText(aVersion), XMLModeToStr(aXMLMode)}));
  if (local && aAllowOverride)
    Warn(QStringLiteral("tXMLuser.WriteXMLUserNodes: AllowOverride is used for cloud profiles only"));
  if (local && !aSections.Contains(uxTimestamp))
    Warn(QStringLiteral("tXMLuser.WriteXMLUserNodes: It is assumed that uxTimestamp is always included for local "
                        "xml dumps"));
  QDomDocument doc = aRoot.ownerDocument();
  const bool cloudList = MainUserListCloudMode();

  // Writes the local identity, including both passwords. SaveToXMLStream refuses to write this
  // form unencrypted into a file.
  if (local) {
    AddText(aRoot, QStringLiteral("userID"), QString::number(fUserID));
    AddText(aRoot, QStringLiteral("access"), QString::number(Ord(fLocalAccess)));
    AddText(aRoot, QStringLiteral("cloudaccess"), QString::number(Ord(fCloudAccess)));
    AddText(aRoot, QStringLiteral("username"), fLocalUsername);
    AddText(aRoot, QStringLiteral("password"), Password());
    AddText(aRoot, QStringLiteral("firstname"), fFirstname);
    AddText(aRoot, QStringLiteral("lastname"), fLastname);
    AddText(aRoot, QStringLiteral("cloudAccount"), fCloudAccountname);
    AddText(aRoot, QStringLiteral("cloudUsername"), fCloudUsername);
    AddText(aRoot, QStringLiteral("cloudPassword"), CloudPassword());
    AddText(aRoot, QStringLiteral("cloudLastSyncLocaltime"), FloatToStrDot(fCloudLastSyncLocaltime));
    AddText(aRoot, QStringLiteral("cloudLastSyncServertime"), QString::number(fCloudLastSyncServertime));
    AddText(aRoot, QStringLiteral("cloudProfileLastModified"), QString::number(fCloudProfileLastModified));
    AddText(aRoot, QStringLiteral("lastNotifiedUpdateBuilds"), fLastNotifiedUpdateBuilds);
    AddText(aRoot, QStringLiteral("lastNotifiedUpdateTimes"), fLastNotifiedUpdateTimes);
    AddText(aRoot, QStringLiteral("lastNotifiedUpdateOptions"), fLastNotifiedUpdateOptions);
    AddText(aRoot, QStringLiteral("lastRunVersion"),
            OSFormat(QStringLiteral("%d.%d.%d"),
                     {gProgramVersion.fMajor, gProgramVersion.fMinor, gProgramVersion.fRelease}));
    AddText(aRoot, QStringLiteral("lastAvailableLangCourses"), fLastAvailableCoursesInLanguage);
    QDomElement options = doc.createElement(QStringLiteral("userOptions"));
    aRoot.appendChild(options);
    // Every user option is written as 1 or 0, so loading turns off an option that is off here
    // instead of keeping its previous value.
    for (int o = 0; o < EnumCount<tUserOption>(); ++o) {
      QDomElement option = doc.createElement(QStringLiteral("option"));
      option.setAttribute(QStringLiteral("name"), QString::fromLatin1(cUserOptionXmlNames[tUserOption(o)]));
      option.appendChild(doc.createTextNode(HasOption(tUserOption(o)) ? QStringLiteral("1") : QStringLiteral("0")));
      options.appendChild(option);
    }
  } else {
    // The cloud form identifies the user by the cloud username only.
    AddText(aRoot, QStringLiteral("username"), fCloudUsername);
  }

  if (aSections.Contains(uxEmail))
    AddText(aRoot, QStringLiteral("email"), fEmail);
  // Classes go into the cloud form. They go into the local form only when the main user list is in
  // cloud mode, and are then marked type cloud.
  if (aSections.Contains(uxClasses) && (!local || cloudList)) {
    QDomElement classes = doc.createElement(QStringLiteral("classes"));
    if (local)
      classes.setAttribute(QStringLiteral("type"), QStringLiteral("cloud"));
    aRoot.appendChild(classes);
    for (const int32_t id : fClasses->EnrolledClasses())
      AddText(classes, QStringLiteral("class"), QString::number(id));
  }
  // Assignments and assignment states are written only under API 1.2 and only for the login user.
  if (aVersion == tCloudApiVersion::cavApi12 && IsLoginUser()) {
    if (aSections.Contains(uxAssignments)) {
      QDomElement e = doc.createElement(QStringLiteral("assignments"));
      aRoot.appendChild(e);
      gAssignments.WriteXMLassignmentsNodes(e, aXMLMode, IsForMeInfo());
    }
    if (aSections.Contains(uxAssignmentstates)) {
      QDomElement e = doc.createElement(QStringLiteral("assignmentstates"));
      aRoot.appendChild(e);
      gAssignments.WriteXMLassignmentstatesNodes(e, aXMLMode, IsForMeInfo());
    }
  }
  if (aSections.Contains(uxClassData) && (!local || cloudList)) {
    if (aVersion == tCloudApiVersion::cavApi11) {
      QDomElement data = doc.createElement(QStringLiteral("classData"));
      if (local)
        data.setAttribute(QStringLiteral("type"), QStringLiteral("cloud"));
      aRoot.appendChild(data);
      // The cloud form lists every enrolled class, with an empty courseState and path when the
      // class has no state, so the reader clears that class's assignment. The local form skips
      // such classes.
      for (const int32_t id : fClasses->EnrolledClasses()) {
        const tCourseState* state =
            fCourseMode->GetItemByCourseType(tCourseType::ctClassAssigned, tAssignmentTypeID::AssignmentClass(id));
        if (local && !state)
          continue;
        QDomElement c = doc.createElement(QStringLiteral("class"));
        c.setAttribute(QStringLiteral("id"), QString::number(id));
        data.appendChild(c);
        QString path = state ? state->Path() : QString();
        if (!path.isEmpty() || !local)
          AddText(c, QStringLiteral("courseState"), path.isEmpty() ? QString() : SaveString(state, true));
        if (!local && !path.isEmpty())
          path = gPath.RemoveCloudCachePath(path, QStringLiteral("tXMLuser.WriteXMLUserNodes"));
        AddText(c, QStringLiteral("path"), path);
      }
    } else {
      WarnVersion(QStringLiteral("tXMLuser.WriteXMLUserNodes: classData"), aXMLMode, "Save", aVersion);
    }
  }
  if (aSections.Contains(uxTeacherData)) {
    if (aVersion == tCloudApiVersion::cavApi11) {
      QDomElement data = doc.createElement(QStringLiteral("teacherData"));
      aRoot.appendChild(data);
      QDomElement pref = doc.createElement(QStringLiteral("pref"));
      pref.setAttribute(QStringLiteral("name"), QStringLiteral("courseTeacherQueue"));
      data.appendChild(pref);
      // The courseTeacherQueue pref is always written but gets text only when the first personal
      // assignment has a course path. An empty pref makes ReadXMLTeacherPrefNodes clear the
      // personal assignment.
      const tAssignmentTypeID personal = tAssignmentTypeID::AssignmentPersonal(fCloudUsername);
      if (gAssignments.Count(personal) > 0) {
        QString path = gAssignments.GetAssignment(0, personal)->CoursePath();
        if (!local && !path.isEmpty())
          path = gPath.RemoveCloudCachePath(path, QStringLiteral("tXMLuser.WriteXMLUserNodes"));
        if (!path.isEmpty())
          pref.appendChild(doc.createTextNode(path));
      }
    } else {
      WarnVersion(QStringLiteral("tXMLuser.WriteXMLUserNodes: teacherData"), aXMLMode, "Save", aVersion);
    }
  }
  if (aSections.Contains(uxUserData))
    WriteXMLUserPrefNodes(aVersion, aXMLMode, aRoot);
}

bool tXMLuser::SaveToXMLStream(tCloudApiVersion aCloudApiVersion, tUserXMLSections aSections, bool aAllowOverride,
                               tXMLMode aXMLMode, QIODevice& aStream, bool aEncrypted)
{
  // The local form carries passwords, so plain output is refused for file devices only; buffers
  // and other streams still receive plain text.
  if (aXMLMode == tXMLMode::xmlLocal && !aEncrypted && qobject_cast<QFileDevice*>(&aStream)) {
    Warn(QStringLiteral("tXMLuser.SaveToXMLStream: the local form holds passwords and is never written as plain "
                        "text into a file"));
    return false;
  }
  // step records how far the work got, and the exception message reports it.
  int step = 0;
  QByteArray text;
  try {
    const tCloudApiVersion version =
        GetCloudApiVersionCheck(aCloudApiVersion, QStringLiteral("tXMLuser.SaveToXMLStream"));
    step = 1;
    IXMLDocument doc = tXmlDoc::CreateXMLDoc("user");
    QDomElement root = doc->documentElement();
    // Only local API 1.2 output gets the apiversion attribute. LoadFromXMLStream with cavDetect
    // reads it and treats its absence as 1.1.
    if (aXMLMode == tXMLMode::xmlLocal && version == tCloudApiVersion::cavApi12)
      root.setAttribute(QStringLiteral("apiversion"), QStringLiteral("1.2"));
    step = 2;
    WriteXMLUserNodes(version, aSections, aAllowOverride, aXMLMode, root);
    step = 3;
    const QByteArray xml = doc->XML();
    // The declaration line is cut off, so the text starts at the root element. Without any
    // newline, lineEnd is -1, and after the assertion handler runs mid(0) keeps the whole text.
    const qsizetype lineEnd = xml.indexOf('\n');
    if (lineEnd < 0 || !xml.left(lineEnd).contains("?xml"))
      OSAssertHandler(QStringLiteral("tXMLuser.SaveToXMLStream: pos ?xml"), __FILE__, __LINE__);
    text = xml.mid(lineEnd + 1);
    step = 4;
    // The cloud timestamp is a separate line in front of the root element. With
    // fCloudProfileLastModified 42 and override allowed, the line reads <timestamp
    // allowoverride="true">42</timestamp>.
    if (aXMLMode == tXMLMode::xmlCloud && aSections.Contains(uxTimestamp)) {
      QByteArray line = "<timestamp";
      if (aAllowOverride)
        line += " allowoverride=\"true\"";
      line += OSFormat(QStringLiteral(">%d</%s>"), {fCloudProfileLastModified, QStringLiteral("timestamp")}).toUtf8();
      text = line + '\n' + text;
    }
    step = 5;
    // Encrypts the finished text through two in-memory buffers, and the sealed bytes replace it.
    if (aEncrypted) {
      QBuffer input(&text);
      input.open(QIODevice::ReadOnly);
      QByteArray sealed;
      QBuffer output(&sealed);
      output.open(QIODevice::WriteOnly);
      tSharedFiles::Encrypt(input, output);
      text = sealed;
    }
  } catch (const std::exception& error) {
    // An exception at any step is shown with its step number, and nothing is written to aStream.
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tXMLuser.SaveToXMLStream: Step=") + QString::number(step), error);
    return false;
  }
  // Only a complete write counts as success; after a short write the classes stay marked as
  // changed.
  if (aStream.write(text) != text.size())
    return false;
  // The changed flag is cleared only after the bytes are written and only when classes were
  // included, so a failed save leaves them to be sent again.
  if (aSections.Contains(uxClasses))
    fClasses->SetChanged(false);
  return true;
}

bool tXMLuser::SaveUserFile(const QString& aFileName, tUserXMLSections aSections)
{
  // A user that is not fully loaded is refused, so a failed read can never be followed by defaults
  // written over the stored file.
  if (!fFullyLoaded) {
    OSShowMessage(tOSMessageType::omtAlert, 1,
                  QStringLiteral("tUserInfo.SaveToFile: You cannot save a user that has not been fully loaded! User=") +
                      FirstLastName(),
                  QString());
    return false;
  }
  auto file = tSharedFiles::OpenForWrite(aFileName, OSFormat(gProgStr.Lines(5033), {FirstLastName()}), true);
  if (!file)
    return false;
  // The file form is always local, API 1.2 and encrypted. On failure the pending write is
  // discarded; otherwise the result of Commit is returned.
  if (!SaveToXMLStream(tCloudApiVersion::cavApi12, aSections, false, tXMLMode::xmlLocal, *file, true)) {
    file->Discard();
    return false;
  }
  return file->Commit();
}

// ---------------------------------------------------------------------------------------------
// Reading

tUserProfileState tXMLuser::GetUserState(const QDomElement& aUserNode, QString& aUsername, int64_t& aLastModified)
{
  // The username is read whether or not a state element exists. A missing state counts as active,
  // and aLastModified stays -1 when the timestamp is missing or is not a base-10 integer.
  aUsername = aUserNode.firstChildElement(QStringLiteral("username")).text();
  aLastModified = -1;
  const QDomElement state = aUserNode.firstChildElement(QStringLiteral("state"));
  if (state.isNull())
    return tUserProfileState::upsActive;
  bool ok = false;
  const qlonglong stamp = state.attribute(QStringLiteral("timestamp")).toLongLong(&ok, 10);
  if (ok)
    aLastModified = stamp;
  return state.text() == u"inactive" ? tUserProfileState::upsInactive : tUserProfileState::upsActive;
}

void tXMLuser::ReadXMLUserNodes(tCloudApiVersion aCloudApiVersion, const QDomElement& aUserNode, tXMLMode aXMLMode)
{
  QString username;
  int64_t lastModified = -1;
  // An inactive profile changes nothing, not even the username.
  if (GetUserState(aUserNode, username, lastModified) == tUserProfileState::upsInactive)
    return;
  const bool local = aXMLMode == tXMLMode::xmlLocal;
  if (local) {
    SetLocalUsername(username);
  } else {
    SetCloudUsername(username);
    // The cloud form takes its modification time from the state timestamp, so the time becomes -1
    // when that timestamp is absent.
    fCloudProfileLastModified = lastModified;
    fCloudLastUserSyncLocaltime = gClock().Now();
  }
  QSet<int> versionsMet;
  // Trims the text and parses it in base 10. On failure it returns false and leaves aValue at its
  // previous value.
  const auto number = [](const QString& aText, qlonglong& aValue) {
    bool ok = false;
    const qlonglong v = aText.trimmed().toLongLong(&ok, 10);
    if (ok)
      aValue = v;
    return ok;
  };
  for (QDomElement e = aUserNode.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    const QString name = e.tagName();
    const QString text = e.text();
    qlonglong value = 0;
    if (name.compare(QStringLiteral("#text"), Qt::CaseInsensitive) == 0)
      continue;
    if (name == u"access") {
      // In the cloud form the cloud access is set, and the local access follows it only while the
      // local access is xsNotLocked.
      if (number(text, value) && EnumInRange<tUserAccess>(int(value))) {
        if (local) {
          SetLocalAccess(tUserAccess(value));
        } else {
          SetCloudAccess(tUserAccess(value));
          if (fLocalAccess == tUserAccess::xsNotLocked)
            SetLocalAccess(tUserAccess(value));
        }
      }
    } else if (name == u"email") {
      fEmail = text;
    } else if (name == u"firstname") {
      SetFirstname(text);
    } else if (name == u"lastname") {
      SetLastname(text);
    } else if (name == u"classes") {
      // The class list is replaced, not merged. Ids outside the int32 range are skipped, and the
      // list is marked unchanged because it now matches its source.
      fClasses->Clear();
      for (QDomElement c = e.firstChildElement(QStringLiteral("class")); !c.isNull();
           c = c.nextSiblingElement(QStringLiteral("class")))
        if (number(c.text(), value) && value >= INT32_MIN && value <= INT32_MAX)
          fClasses->Enroll(int32_t(value));
      fClasses->SetChanged(false);
    } else if (name == u"assignments" || name == u"assignmentstates") {
      // versionsMet collects the API generations whose sections appear. Finding both triggers the
      // warning at the end, but reading goes on either way.
      versionsMet.insert(Ord(tCloudApiVersion::cavApi12));
      // Sections meant for the login user are ignored for any other user, though they still count
      // in versionsMet.
      if (IsLoginUser()) {
        if (name == u"assignments")
          gAssignments.ReadXMLassignmentsNodes(e, aXMLMode, IsForMeInfo(), true);
        else
          gAssignments.ReadXMLassignmentstatesNodes(e, aXMLMode, IsForMeInfo(), true);
      }
    } else if (name == u"classData") {
      versionsMet.insert(Ord(tCloudApiVersion::cavApi11));
      if (IsLoginUser())
        ReadXMLClassDataNodes(aCloudApiVersion, e, aXMLMode);
    } else if (name == u"teacherData") {
      versionsMet.insert(Ord(tCloudApiVersion::cavApi11));
      if (IsLoginUser())
        ReadXMLTeacherPrefNodes(aCloudApiVersion, e, aXMLMode);
    } else if (name == u"userData") {
      if (IsLoginUser())
        ReadXMLUserPrefNodes(aCloudApiVersion, e, aXMLMode);
    } else if (!local) {
      continue;
    } else if (name == u"password") {
      SetPassword(text);
    } else if (name == u"userID") {
      if (number(text, value) && value >= INT32_MIN && value <= INT32_MAX)
        fUserID = int32_t(value);
    } else if (name == u"cloudaccess") {
      if (number(text, value) && EnumInRange<tUserAccess>(int(value)))
        SetCloudAccess(tUserAccess(value));
    } else if (name == u"cloudAccount") {
      SetCloudAccountname(text);
    } else if (name == u"cloudUsername") {
      SetCloudUsername(text);
    } else if (name == u"cloudPassword") {
      SetCloudPassword(text);
    } else if (name == u"cloudLastSyncLocaltime") {
      double d = 0;
      if (TryStrToFloatAnySep(text, d))
        fCloudLastSyncLocaltime = d;
    } else if (name == u"cloudLastSyncServertime") {
      if (number(text, value))
        fCloudLastSyncServertime = value;
    } else if (name == u"cloudProfileLastModified") {
      if (number(text, value))
        fCloudProfileLastModified = value;
    } else if (name == u"lastNotifiedUpdateBuilds") {
      fLastNotifiedUpdateBuilds = text;
    } else if (name == u"lastNotifiedUpdateTimes") {
      fLastNotifiedUpdateTimes = text;
    } else if (name == u"lastNotifiedUpdateOptions") {
      fLastNotifiedUpdateOptions = text;
    } else if (name == u"lastRunVersion") {
      // Only a stored version lower than the running one marks the first run after an upgrade; an
      // equal or newer stored version clears the flag.
      fFirstRunAfterUpgrade = tProgramVersion::TextToCardinal(text) < gProgramVersion.AsCardinal();
    } else if (name == u"lastAvailableLangCourses") {
      fLastAvailableCoursesInLanguage = text;
    } else if (name == u"userOptions") {
      for (QDomElement o = e.firstChildElement(QStringLiteral("option")); !o.isNull();
           o = o.nextSiblingElement(QStringLiteral("option"))) {
        tUserOption option = tUserOption::uoIsCloudUser;
        // Only the low byte of the value counts, so 1 sets the option and 256 clears it, since 256
        // & 0xFF is 0. Unknown option names and non-numeric texts are skipped.
        if (LookUpName(cUserOptionXmlNames, o.attribute(QStringLiteral("name")), option) && number(o.text(), value))
          SetOption(option, (value & 0xFF) != 0);
      }
    }
  }
  if (versionsMet.size() > 1)
    Warn(OSFormat(QStringLiteral("%s: XMLMode:%s Specified CloudApiVersion:%s Parsed CloudApiVersions:%s lCount:%d"),
                  {QStringLiteral("tXMLuser.ReadXMLUserNodes"), XMLModeToStr(aXMLMode), VersionText(aCloudApiVersion),
                   QStringLiteral("1.1,1.2"), int(versionsMet.size())}));
}

void tXMLuser::ReadXMLClassDataNodes(tCloudApiVersion aVersion, const QDomElement& aNode, tXMLMode aXMLMode)
{
  // Class data belongs to API 1.1. Under any other version it is dropped, with a warning only when
  // that version is unknown.
  if (aVersion != tCloudApiVersion::cavApi11) {
    if (!IsKnownVersion(aVersion))
      WarnVersion(QStringLiteral("tXMLuser.ReadXMLClassDataNodes: Discard Loading Class Assignment States From"),
                  aXMLMode, "Load", aVersion);
    return;
  }
  const bool cloud = aXMLMode == tXMLMode::xmlCloud;
  // withPath collects the classes that still have an assignment path, for the cloud clean-up at
  // the end.
  std::vector<int32_t> withPath;
  for (QDomElement c = aNode.firstChildElement(QStringLiteral("class")); !c.isNull();
       c = c.nextSiblingElement(QStringLiteral("class"))) {
    bool ok = false;
    const int32_t id = c.attribute(QStringLiteral("id")).toInt(&ok, 10);
    // A class without a numeric id is skipped, so in the cloud form any state it had is removed by
    // the clean-up below.
    if (!ok)
      continue;
    const tAssignmentTypeID typeID = tAssignmentTypeID::AssignmentClass(id);
    QString path = c.firstChildElement(QStringLiteral("path")).text();
    // An empty path clears that class's assignment. The class is not added to withPath, so in the
    // cloud form its course state is deleted as well.
    if (path.isEmpty()) {
      gAssignments.Clear(typeID);
      continue;
    }
    if (cloud)
      path = gPath.AddCloudCachePath(path, QStringLiteral("tXMLuser.ReadXMLClassDataNodes"));
    withPath.push_back(id);
    // The course state is created if missing and looked up again after the assignment is created,
    // so the courseState text always reaches an existing item.
    if (!fCourseMode->GetItemByCourseType(tCourseType::ctClassAssigned, typeID))
      fCourseMode->Add(std::make_unique<tCourseStateClassAssigned>(id));
    gAssignments.CreateSingleInstance(typeID, path, QStringLiteral("tXMLuser.ReadXMLClassDataNodes"));
    const QDomElement state = c.firstChildElement(QStringLiteral("courseState"));
    if (!state.isNull())
      fCourseMode->GetItemByCourseType(tCourseType::ctClassAssigned, typeID)->SetAsXmlState(state.text());
  }
  // The cloud form is the complete list, so states of classes it no longer names are deleted.
  // Walking backward keeps the indices of the items not yet visited valid.
  if (cloud)
    for (int i = fCourseMode->Count() - 1; i >= 0; --i) {
      const auto* state = dynamic_cast<const tCourseStateClassAssigned*>(fCourseMode->Items(i));
      if (state && std::find(withPath.begin(), withPath.end(), state->ClassID()) == withPath.end())
        fCourseMode->Delete(i);
    }
}

void tXMLuser::ReadXMLTeacherPrefNodes(tCloudApiVersion aVersion, const QDomElement& aNode, tXMLMode aXMLMode)
{
  for (QDomElement p = aNode.firstChildElement(QStringLiteral("pref")); !p.isNull();
       p = p.nextSiblingElement(QStringLiteral("pref"))) {
    // Only the courseTeacherQueue pref is used. Under any API version other than 1.1 each such
    // pref is dropped.
    if (p.attribute(QStringLiteral("name")) != u"courseTeacherQueue")
      continue;
    QString path = p.text();
    if (aVersion != tCloudApiVersion::cavApi11) {
      if (!IsKnownVersion(aVersion))
        WarnVersion(OSFormat(QStringLiteral("tXMLuser.ReadXMLTeacherPrefNodes: Discard Loading Personal "
                                            "Assignment:%s State From"),
                             {path}),
                    aXMLMode, "Load", aVersion);
      continue;
    }
    // A path without a file name is reported but still used.
    if (!path.isEmpty() && !tKorvanePath::HasFileName(path))
      Warn(OSFormat(QStringLiteral("tXMLuser.ReadXMLTeacherPrefNodes: No filename in Path:%s"), {path}));
    const tAssignmentTypeID personal = tAssignmentTypeID::AssignmentPersonal(fCloudUsername);
    // An empty text clears the personal assignment instead of leaving the old one in place.
    if (path.isEmpty()) {
      gAssignments.Clear(personal);
      continue;
    }
    if (aXMLMode == tXMLMode::xmlCloud)
      path = gPath.AddCloudCachePath(path, QStringLiteral("tXMLuser.ReadXMLTeacherPrefNodes"));
    gAssignments.CreateSingleInstance(personal, path, QStringLiteral("tXMLuser.ReadXMLTeacherPrefNodes"));
  }
}

void tXMLuser::ReadXMLUserPrefNodes(tCloudApiVersion aVersion, const QDomElement& aNode, tXMLMode aXMLMode)
{
  // The lists are cleared first, so only this load's unrecognised and migrating names are carried
  // into the next save. The visible courses restart from their reset state.
  fXMLuserPrefName.clear();
  fXMLuserPrefText.clear();
  fStatesSetFromCurrentName.clear();
  fCourseMode->VisibleCoursesReset();
  QDomElement presets71;
  QDomElement presets70;
  for (QDomElement e = aNode.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    if (e.tagName() == u"pref") {
      ProcessXMLUserPrefNode(aVersion, e.attribute(QStringLiteral("name")), e.text(), aXMLMode);
    } else if (e.tagName() == u"prefx") {
      const QString name = e.attribute(QStringLiteral("name"));
      if (name == u"customPresetsv71")
        presets71 = e;
      else if (name == u"customPresetsv70")
        presets70 = e;
    }
  }
  // Presets 7.1 take precedence over 7.0 wherever each appears among the children, and both are
  // read only after all prefs.
  if (tCustomExSetupPresets* presets = CustomExPresets()) {
    if (!presets71.isNull())
      presets->ReadFromXMLnode(presets71, tLessonVersion::lv71, false);
    else if (!presets70.isNull())
      presets->ReadFromXMLnode(presets70, tLessonVersion::lv70, false);
  }
  // AfterLoad runs only once all prefs are in, because it compares a custom range that is read
  // from two separate prefs.
  AfterLoad();
}

void tXMLuser::ProcessXMLUserPrefNode(tCloudApiVersion aVersion, const QString& aName, const QString& aText,
                                      tXMLMode aXMLMode)
{
  // Matches the name, in order, against the XML preferences, visibleCourses, the course-state
  // names known to the course services and the fixed names below. Anything left over is kept for
  // writing back.
  if (!IsKnownVersion(aVersion))
    Warn(OSFormat(QStringLiteral("tXMLuser.ProcessXMLUserPrefNode: CloudApiVersion:%s XMLMode:%s"),
                  {VersionText(aVersion), XMLModeToStr(aXMLMode)}));
  const bool cloud = aXMLMode == tXMLMode::xmlCloud;
  for (int p = Ord(tXMLpreference::xpStaffZoom); p <= Ord(tXMLpreference::xpLanguage); ++p)
    if (aName == cXMLpreferenceNames[tXMLpreference(p)]) {
      fPreferences->SetXMLpref(tXMLpreference(p), aText);
      return;
    }
  if (aName == u"visibleCourses") {
    fCourseMode->SetVisibleCoursesXML(aText);
    return;
  }
  tCourseType type = tCourseType::ctStandard;
  bool migrating = false;
  tCourseServices* services = CourseServices();
  if (services && services->GetCourseTypeFromXmlName(aName, type, migrating)) {
    tCourseState* state = fCourseMode->GetItemByCourseType(type);
    // A migrating name is kept for writing back. It is applied only if no current-name state of
    // that type was read in this load and the state was not already set from XML. A current name
    // always applies and records that it did. So migrating then current applies both, the current
    // one last, while current then migrating ignores the migrating one.
    if (migrating) {
      fXMLuserPrefName << aName;
      fXMLuserPrefText << aText;
      if (state && !fStatesSetFromCurrentName.contains(Ord(type)) && !state->HasBeenSetFromXML())
        state->SetAsXmlState(aText);
    } else if (state) {
      state->SetAsXmlState(aText);
      fStatesSetFromCurrentName.insert(Ord(type));
    }
    return;
  }
  if (aName == u"courseTeacherChosen") {
    // Teacher-chosen course prefs belong to API 1.1 and are dropped under any other version;
    // WarnVersion reports only unknown versions.
    if (aVersion != tCloudApiVersion::cavApi11) {
      WarnVersion(QStringLiteral("tXMLuser.ProcessXMLUserPrefNode: Discard Process Personal Assignment From"), aXMLMode,
                  "Process", aVersion);
      return;
    }
    QString path = aText;
    if (!path.isEmpty() && !tKorvanePath::HasFileName(path))
      Warn(OSFormat(QStringLiteral("tXMLuser.ProcessXMLUserPrefNode: cXMLcoursePersonalAssigned: No filename in "
                                   "Path:%s"),
                    {path}));
    // Cloud paths get the local cache prefix back, which GetUserPrefsList removed when writing.
    if (cloud && !path.isEmpty())
      path = gPath.AddCloudCachePath(path, QStringLiteral("tXMLuser.ProcessXMLUserPrefNode"));
    fCourseMode->SetCreateCoursePath(path, tCourseType::ctPersonalAssigned,
                                     tAssignmentTypeID::AssignmentPersonal(fCloudUsername));
    return;
  }
  if (aName == u"courseStateTeacherChosen") {
    if (aVersion != tCloudApiVersion::cavApi11) {
      WarnVersion(QStringLiteral("tXMLuser.ProcessXMLUserPrefNode: Discard Process Personal Assignment State From"),
                  aXMLMode, "Process", aVersion);
      return;
    }
    if (tCourseState* state = fCourseMode->CoursePersonalAssigned())
      state->SetAsXmlState(aText);
    return;
  }
  if (aName == u"courseOwnChoice") {
    if (!aText.isEmpty() && !tKorvanePath::HasFileName(aText))
      Warn(OSFormat(QStringLiteral("tXMLuser.ProcessXMLUserPrefNode: cXMLcourseUserAssigned: No filename in Path:%s"),
                    {aText}));
    // A cloud own-choice course is reported but is still set.
    if (cloud)
      Warn(OSFormat(QStringLiteral("tXMLuser.ProcessXMLUserPrefNode: cXMLcourseUserAssigned: user chosen cloud "
                                   "course not supported Path:%s"),
                    {aText}));
    fCourseMode->SetCreateCoursePath(aText, tCourseType::ctUserAssigned, tAssignmentTypeID::User());
    return;
  }
  if (aName == u"courseStateOwnChoice") {
    if (tCourseState* state = fCourseMode->CourseUserAssigned())
      state->SetAsXmlState(aText);
    return;
  }
  if (aName == u"exerciseSetupType") {
    tExSetupSource source = tExSetupSource::ceNotSet;
    if (LookUpName(cExSetupSourceXmlNames, aText, source))
      fCourseMode->SetExSetupSource(source);
    return;
  }
  if (aName == u"customExerciseID") {
    tExerciseID exercise = tExerciseID::excNone;
    if (LookUpName(cExerciseXmlNames, aText, exercise))
      fCourseMode->SetCustomExerciseID(exercise);
    return;
  }
  if (aName == u"customExSetupData") {
    fCustomExSetupBase64 = aText;
    return;
  }
  if (aName == u"selectedCourseID") {
    bool ok = false;
    // The id is parsed as unsigned base 10, and on failure the selection stays as it was.
    const qulonglong id = aText.trimmed().toULongLong(&ok, 10);
    if (ok)
      fCourseMode->SetSelectedCourseID(id);
    return;
  }
  if (aName == u"voiceRange") {
    // An unknown name leaves fVoiceRange unchanged.
    LookUpName(cVoiceRangeXmlNames, aText, fVoiceRange);
    return;
  }
  if (aName == u"customRangeClef") {
    LookUpClef(aText, fCustomClef);
    return;
  }
  if (aName == u"customRangeLow" || aName == u"customRangeHigh") {
    bool ok = false;
    const qlonglong v = aText.trimmed().toLongLong(&ok, 10);
    if (ok)
      (aName == u"customRangeLow" ? fCustomRange.Lo : fCustomRange.Hi) = int8_t(uint8_t(v & 0xFF));
    return;
  }
  // Each unrecognised name is kept once, and a repeated name keeps its last text.
  const qsizetype known = fXMLuserPrefName.indexOf(aName);
  if (known >= 0) {
    fXMLuserPrefText[known] = aText;
  } else {
    fXMLuserPrefName << aName;
    fXMLuserPrefText << aText;
  }
}

void tXMLuser::AfterLoad()
{
  // Reverses GetUserPrefsList: a custom range equal to the piano, guitar or bass range becomes
  // that option again, with the first match in that order winning.
  if (fVoiceRange == tToneRangeOption::trCustom)
    for (const tToneRangeOption option :
         {tToneRangeOption::trInstPiano, tToneRangeOption::trInstGuitar, tToneRangeOption::trInstBass})
      if (GetToneRangeForOption(option) == fCustomRange) {
        fVoiceRange = option;
        break;
      }
  // Visible courses that the file did not set are filled in for the preferred language.
  fCourseMode->VisibleCoursesUpdateNotSet(fPreferences->Language());
}

bool tXMLuser::LoadFromXMLStream(tCloudApiVersion aCloudApiVersion, tXMLMode aXMLMode, QIODevice& aStream,
                                 bool aEncrypted)
{
  // A stream larger than cMaxUserXmlBytes is refused before anything is parsed.
  if (aStream.size() > cMaxUserXmlBytes) {
    Warn(OSFormat(QStringLiteral("tXMLuser.LoadFromXMLStream: %d bytes refused"), {int64_t(aStream.size())}));
    return false;
  }
  // Parsing always starts at the beginning, whatever the stream's current position.
  aStream.seek(0);
  bool invalid = false;
  IXMLDocument doc = tXmlDoc::CreateXMLDoc(
      aStream, aEncrypted ? tXMLEncryption::xeEncryptedAES : tXMLEncryption::xePlainText, invalid);
  QDomElement root = doc ? doc->documentElement() : QDomElement();
  QDomElement user;
  tCloudApiVersion version = aCloudApiVersion;
  // The local form must have user as its root. With cavDetect the apiversion attribute decides, an
  // absent attribute means 1.1, and any detected value other than 1.1 or 1.2 also falls back to
  // 1.1. A version passed in explicitly is kept as given.
  if (aXMLMode == tXMLMode::xmlLocal) {
    if (root.tagName() == u"user") {
      user = root;
      if (version == tCloudApiVersion::cavDetect)
        version = StrToCloudApiVersion(root.attribute(QStringLiteral("apiversion")), tCloudApiVersion::cavApi11);
      if (version != tCloudApiVersion::cavApi11 && version != tCloudApiVersion::cavApi12 &&
          aCloudApiVersion == tCloudApiVersion::cavDetect)
        version = tCloudApiVersion::cavApi11;
    }
  } else if (!root.isNull()) {
    // The cloud form uses the last user child of the root.
    user = root.lastChildElement(QStringLiteral("user"));
  }
  if (user.isNull()) {
    OSShowMessage(tOSMessageType::omtAlert, 1,
                  QStringLiteral("tXMLuser.LoadFromXMLStream: Error reading User XML data."), QString());
    return false;
  }
  // If reading throws, false is returned and fFullyLoaded and fCloudApiVersion stay untouched,
  // though any fields read before the failure keep their new values.
  try {
    ReadXMLUserNodes(version, user, aXMLMode);
  } catch (const std::exception& error) {
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("tXMLuser.LoadFromXMLStream: XMLMode:%s"), {XMLModeToStr(aXMLMode)}),
                    error);
    return false;
  }
  fFullyLoaded = true;
  fCloudApiVersion = version;
  // A user with a local username is never a cloud user, so the cloud account, username, password
  // and cloud option are cleared after every successful load.
  if (!fLocalUsername.isEmpty()) {
    SetCloudAccountname(QString());
    SetCloudUsername(QString());
    fCloudPassword.clear();
    SetOption(tUserOption::uoIsCloudUser, false);
  }
  return true;
}

bool tXMLuser::LoadUserFile(const QString& aFileName)
{
  // The name of a damaged file kept aside is reset on every attempt.
  fDamagedFileKeptAs.clear();
  auto file = tSharedFiles::OpenForRead(aFileName, false);
  if (!file)
    return false;
  if (LoadFromXMLStream(tCloudApiVersion::cavDetect, tXMLMode::xmlLocal, *file, true))
    return true;
  // The handle is closed before the file is renamed.
  file.reset();
  const QString aside = OSDamagedFileName(aFileName);
  // A file that cannot be read is moved aside so defaults can be saved in its place. If it cannot
  // be moved, fFullyLoaded becomes false so SaveUserFile will not overwrite it.
  if (QFile::rename(aFileName, aside)) {
    fDamagedFileKeptAs = aside;
    fFullyLoaded = true;  // the defaults may be saved: the damaged file is no longer in their way
    OSShowMessage(tOSMessageType::omtAlert, 1,
                  OSFormat(QStringLiteral("tXMLuser.LoadUserFile: The user file could not be read; it was kept as %s "
                                          "and default settings are used."),
                           {aside}),
                  QString());
  } else {
    fFullyLoaded = false;
    OSShowMessage(tOSMessageType::omtAlert, 1,
                  OSFormat(QStringLiteral("tXMLuser.LoadUserFile: The user file %s could not be read and is not "
                                          "replaced."),
                           {aFileName}),
                  QString());
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Change tracking of the online profile

std::array<QString, 3> tXMLuser::GetCloudUserDataChangedValues(tCloudApiVersion aCloudApiVersion)
{
  // Builds three parts. Part 0 holds the values of the cloud-form prefs, each followed by ';', so
  // the values "3" and "de" give "3;de;". Part 1 holds, under API 1.1, each class state as
  // id-path-state. Part 2 holds, under API 1.2, the assignment-state text of gAssignments.
  std::array<QString, 3> values;
  int step = 0;
  try {
    const tCloudApiVersion version =
        GetCloudApiVersionCheck(aCloudApiVersion, QStringLiteral("tXMLuser.GetCloudUserDataChangedValues"));
    step = 1;
    for (const tXmlNameValuePair& entry : GetUserPrefsList(version, tXMLMode::xmlCloud, false))
      values[0] += entry.Value + u';';
    step = 2;
    int classStates = 0;
    for (int i = 0; i < fCourseMode->Count(); ++i)
      if (const auto* state = dynamic_cast<const tCourseStateClassAssigned*>(fCourseMode->Items(i))) {
        ++classStates;
        if (version == tCloudApiVersion::cavApi11)
          values[1] += OSFormat(QStringLiteral("%d-%s-%s;"),
                                {state->ClassID(), state->Path(), state->GetCourseStateSaveState(false)});
      }
    if (version != tCloudApiVersion::cavApi11 && classStates > 0 && !IsKnownVersion(version))
      WarnVersion(OSFormat(QStringLiteral("tXMLuser.GetCloudUserDataChangedValues: Discard Changes To Class "
                                          "Assignment States Count:%d To"),
                           {classStates}),
                  tXMLMode::xmlCloud, "Changes", version);
    step = 3;
    if (version == tCloudApiVersion::cavApi12)
      values[2] = gAssignments.GetAssignmentstateChangedStr();
  } catch (const std::exception&) {
    // Any exception returns three empty strings, which IsCloudUserDataChanged treats as never
    // synchronised.
    kvWarnInternal(OSFormat(QStringLiteral("tCloudUser.GetCloudUserDataChangedValues: CloudApiVersion:%s Step:%d "
                                           "failed"),
                            {VersionText(aCloudApiVersion), step}));
    return {};
  }
  return values;
}

bool tXMLuser::IsEqualCloudUserDataChangedValues(const std::array<QString, 3>& aValues) const
{
  return aValues == fCloudUserDataChangedValues;
}

bool tXMLuser::IsCloudUserDataChanged(tCloudApiVersion aCloudApiVersion, bool /*aOnExit*/, bool /*aCheckChanged*/,
                                      bool aReset, const QString& /*aCaller*/)
{
  // When all three stored strings are empty, the data counts as changed and nothing is computed.
  // aReset leaves them empty here, so only ResetCloudUserDataChanged ends this state.
  const bool neverSynchronised = std::all_of(fCloudUserDataChangedValues.begin(), fCloudUserDataChangedValues.end(),
                                             [](const QString& aValue) { return aValue.isEmpty(); });
  if (neverSynchronised) {
    if (aReset)
      fCloudUserDataChangedValues = {};
    return true;
  }
  const std::array<QString, 3> current = GetCloudUserDataChangedValues(aCloudApiVersion);
  const bool changed = !IsEqualCloudUserDataChangedValues(current);
  // With aReset set, the fresh values become the new baseline, and the next call compares against
  // them.
  if (aReset)
    fCloudUserDataChangedValues = current;
  return changed;
}

void tXMLuser::ResetCloudUserDataChanged(tCloudApiVersion aCloudApiVersion)
{
  // Takes the current values as the baseline; from then on IsCloudUserDataChanged reports changes
  // relative to this point.
  fCloudUserDataChangedValues = GetCloudUserDataChangedValues(aCloudApiVersion);
}
