/*
 * Manages exercise setup presets. Each tExSetupPreset keeps a saved setup, an optional modified
 * copy holding unsaved changes, a private score library, and a tone-definition list that is held
 * only while loading. tCustomExSetupPresets owns the preset list, keeps a default and a selected
 * preset for each exercise, and reports changes through two callbacks, one of which can ask for an
 * immediate save. Loading runs LoadFromXMLStream, then ReadFromXMLnode for each preset element,
 * then PostProcessPresetLoad, which binds scores, merges custom tones and checks chords. Writing
 * emits only user presets, modified presets and selected non-default presets, so the output stays
 * small.
 */
#include "setup/uExSetupPresets.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uXmlDoc.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary_Stream.h"
#include "theory/uToneLibrary.h"

#include <QBuffer>
#include <QDomNodeList>

#include <algorithm>

namespace {

// Factory ID of the per-exercise default presets built in the constructor. When ReadFromXMLnode
// meets this ID in a "factory" attribute, it resolves it through fDefaultPreset rather than
// through GetFactory.
const QString cDefaultID = QStringLiteral("default");

// A consistency check whose operation goes on: the assertion channel reports it, and an
// assertion failure it raises is not passed on.
void AssertAndContinue(const QString& aText)
{
  try {
    kvAssert(false, aText);
  } catch (const eAssertionFailed&) {
  }
}

QString ToBase64(const QByteArray& aBytes)
{
  // Base64 output is pure ASCII, so the Latin-1 conversion loses nothing.
  return QString::fromLatin1(aBytes.toBase64());
}

QByteArray FromBase64(const QString& aText)
{
  // Line breaks between groups are allowed.
  QByteArray bytes = aText.toLatin1();
  // Both CR and LF are removed, so text that was wrapped with either line ending in the XML still
  // decodes to the same bytes.
  bytes.replace('\r', QByteArray()).replace('\n', QByteArray());
  return QByteArray::fromBase64(bytes);
}

// Rhythm and melody setups are the ones treated as score-library setups through AsScoreLib. A null
// pointer gives false, so the possibly absent modified copy can be passed straight in.
bool IsScoreLibType(const tExSetupBase* aExSetup)
{
  return aExSetup != nullptr && (aExSetup->ExerciseSetupType() == tExerciseSetupType::xstRhythm ||
                                 aExSetup->ExerciseSetupType() == tExerciseSetupType::xstMelody);
}

// Chord setups are the ones accessed through AsChord. As with IsScoreLibType, null gives false so
// a missing modified copy is simply skipped.
bool IsChordType(const tExSetupBase* aExSetup)
{
  return aExSetup != nullptr && aExSetup->ExerciseSetupType() == tExerciseSetupType::xstChord;
}

// Only the permission record goes back to its defaults (SetDefaultValues(True) would also reset
// the question count, keys, tonic and tone range).
void ResetPermissions(tExSetupBase& aSetup)
{
  aSetup.Permissions().SetDefaultValues();
  aSetup.SetIgnorePermissionEnabledSettings(false);
  aSetup.UpdatePermissions();
}

}  // namespace

// Parses an ID of the form "fi" followed by an integer. For example, "fi12" sets aNumber to 12 and
// returns true. An ID without the prefix issues a warning that names aCaller and leaves aNumber
// untouched. "fi" alone or "fiab" fails toInt, sets aNumber to 0, issues a warning and returns
// false.
bool FactoryPresetNumber(const QString& aFactoryID, int& aNumber, const char* aCaller)
{
  const QString caller = QString::fromLatin1(aCaller);
  if (!aFactoryID.startsWith(QLatin1String("fi"))) {
    kvWarnInternal(caller + QStringLiteral(": Expected Factory Preset ID to begin with \"fi\": ") + aFactoryID);
    return false;
  }
  bool ok = false;
  aNumber = aFactoryID.mid(2).toInt(&ok);
  if (!ok) {
    kvWarnInternal(caller + QStringLiteral(": Invalid Factory Preset ID: ") + aFactoryID);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// tExSetupPreset

tExSetupPreset::tExSetupPreset(tExerciseID aExerciseID, const QString& aFactoryID, const QString& aTitle)
    : fFactoryID(aFactoryID), fTitle(aTitle), fExSetup(tExSetupBase::CreateType(aExerciseID))
{
  // Throwing here keeps the invariant that every preset has a saved setup, which the methods below
  // dereference without checking.
  if (!fExSetup)
    throw std::invalid_argument("tExSetupPreset.Create: no exercise");
}

// Copies the factory ID, the title, the saved setup and any modified copy into a fresh preset. The
// internal score library and any loaded tone list are not copied.
std::unique_ptr<tExSetupPreset> tExSetupPreset::CreateFrom(const tExSetupPreset& aFromPreset)
{
  auto preset = std::make_unique<tExSetupPreset>(aFromPreset.ExerciseID(), aFromPreset.fFactoryID, aFromPreset.fTitle);
  preset->fExSetup->Assign(*aFromPreset.fExSetup);
  if (aFromPreset.fExSetupModified) {
    preset->fExSetupModified = tExSetupBase::CreateType(aFromPreset.ExerciseID());
    preset->fExSetupModified->Assign(*aFromPreset.fExSetupModified);
  }
  return preset;
}

tExSetupPreset::~tExSetupPreset() = default;

// The score library is created on first use. Callers that need one go through this method and do
// not read fInternalScoreLib directly.
tStreamScoreLib& tExSetupPreset::EnsureInternalScoreLib()
{
  if (!fInternalScoreLib)
    fInternalScoreLib = std::make_unique<tStreamScoreLib>();
  return *fInternalScoreLib;
}

// Commits the unsaved changes into the saved setup and drops the copy. Does nothing when there is
// no copy.
void tExSetupPreset::SaveModified()
{
  if (!fExSetupModified)
    return;
  fExSetup->Assign(*fExSetupModified);
  fExSetupModified.reset();
}

QString tExSetupPreset::TitleCheckModified() const
{
  // While changes are pending, the title is wrapped by program string 2404. Otherwise the plain
  // title is returned.
  return IsModified() ? OSFormat(gProgStr.Lines(2404), {fTitle}) : fTitle;
}

// Drops the modified copy when it has become equal to the saved setup again, for example after
// VerifySelectedChords adjusted both. Returns true only when a copy was dropped.
bool tExSetupPreset::CheckModified()
{
  if (fExSetupModified && fExSetup->IsEqual(*fExSetupModified)) {
    fExSetupModified.reset();
    return true;
  }
  return false;
}

// Brings the modified copy in line with aExSetup and returns true only when the modified state
// flips. For example, an unmodified preset that now differs gets a new copy and returns true. A
// modified preset that is again equal loses its copy and also returns true. A modified preset that
// still differs only takes the new values and returns false.
bool tExSetupPreset::CheckSetModified(const tExSetupBase& aExSetup)
{
  const bool modified = IsModified();
  const bool differs = !fExSetup->IsEqual(aExSetup);
  if (modified != differs) {
    if (!differs)
      fExSetupModified.reset();
    else
      fExSetupModified = tExSetupBase::CreateType(aExSetup.ExerciseID());
  }
  // This runs after the state switch, so an existing copy is also refreshed with the latest
  // values, not only a newly created one.
  if (fExSetupModified)
    fExSetupModified->Assign(aExSetup);
  return modified != differs;
}

bool tExSetupPreset::UsesCustomTones() const
{
  // Either setup counts, so the custom tones are written out while the saved setup or the pending
  // copy still refers to them.
  return fExSetup->UsesCustomizedTones() || (fExSetupModified && fExSetupModified->UsesCustomizedTones());
}

bool tExSetupPreset::HasScores() const
{
  return tExSetupBase::ExSetupHasScores(fExSetup.get()) || tExSetupBase::ExSetupHasScores(fExSetupModified.get());
}

// The score is copied into this preset's own library, and aDestScore receives a pointer to that
// copy, not the source.
void tExSetupPreset::AddCopyOfScore(tLibScore* aSourceScore, tLibScore*& aDestScore)
{
  aDestScore = EnsureInternalScoreLib().AddCopyOfScore(aSourceScore);
}

// Copies scores from aSrcScoreLib with no ID filter. Then, for rhythm and melody setups, it
// rebinds only the saved setup's score references to the copies. The modified copy is left alone.
void tExSetupPreset::CopyScoreLibrary(const tScoreLibraryBase& aSrcScoreLib)
{
  tStreamScoreLib& lib = EnsureInternalScoreLib();
  lib.CopyScoresFromLibrary(aSrcScoreLib, nullptr);
  if (IsScoreLibType(fExSetup.get()))
    fExSetup->AsScoreLib()->ScoreReferenceList().PopulateScores(lib);
}

void tExSetupPreset::GetScoreIDs(std::vector<int64_t>& aScoreIds) const
{
  // Gathers IDs from both the saved setup and the modified copy into the caller's vector. The
  // vector is not cleared first.
  for (const tExSetupBase* setup : {fExSetup.get(), fExSetupModified.get()})
    if (IsScoreLibType(setup))
      setup->AsScoreLib()->ScoreReferenceList().GetScoreIDs(aScoreIds);
}

// Mutates as well as reads. When no setup references a score, the library is discarded and an
// empty string is returned. When scores are referenced but no library exists, an assertion is
// reported and an empty string is returned. Otherwise scores not in the ID list are removed before
// the library is streamed at vlv80 and encoded.
QString tExSetupPreset::GetScoreLibAsBase64()
{
  std::vector<int64_t> ids;
  GetScoreIDs(ids);
  if (ids.empty()) {
    fInternalScoreLib.reset();
    return QString();
  }
  if (!fInternalScoreLib) {
    AssertAndContinue(QStringLiteral("tExSetupPreset.GetScoreLibAsBase64: Preset has scores but no library: ") +
                      fTitle);
    return QString();
  }
  fInternalScoreLib->RemoveUnusedScores(ids);
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  fInternalScoreLib->SaveToStream(stream, tVoiceListVersion::vlv80);
  return ToBase64(stream.data());
}

// Reads an ID and size header and loads the library only when the ID is cChunkIdKS75. The library
// is created before that check. So after an unreadable or mismatched text, the preset still has an
// empty library, and PostProcessLoad will not refill it from the shared library.
void tExSetupPreset::SetScoreLibFromBase64(const QString& aText)
{
  QByteArray bytes = FromBase64(aText);
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  tStreamScoreLib& lib = EnsureInternalScoreLib();
  uint32_t id = 0;
  uint32_t size = 0;
  if (StreamReadCardinalPair(stream, id, size) && id == cChunkIdKS75)
    lib.LoadFromStream(stream, size);
}

// Collects the custom tone indexes used by either chord setup. Only those tones are copied from
// the saved setup's tone list into a fresh list of the same definition type, and that list is
// encoded for aLessonVersion. An empty string results when no custom index is used or when either
// list is missing.
QString tExSetupPreset::GetCustomTonesAsBase64(tLessonVersion aLessonVersion) const
{
  tUniqueIntegerList ids;
  if (IsChordType(fExSetup.get()))
    fExSetup->AsChord()->GetCustomIndexes(ids);
  if (IsChordType(fExSetupModified.get()))
    fExSetupModified->AsChord()->GetCustomIndexes(ids);
  if (ids.Count() == 0)
    return QString();
  const tToneDefinitionList* source = fExSetup->AsPitch()->ToneDefinitionList();
  auto list = tToneLibrary::CreateToneDefList(fExSetup->ToneDefinitionType());
  if (source == nullptr || !list)
    return QString();
  source->CopyCustomTonesToList(ids.Values(), *list);
  return list->GetAsBase64String(aLessonVersion);
}

// Only one toneslib block is accepted per preset, unless the preset is a modified factory preset.
// A later block then triggers a warning and is ignored. For a modified factory preset, no new list
// is created, and the text is loaded into the list already held, if any. The first byte selects
// the tone definition type. Zero or an ordinal beyond the enum rejects the text.
void tExSetupPreset::SetCustomTonesFromBase64(const QString& aText, tLessonVersion aLessonVersion)
{
  const bool factoryModified = IsFactory() && IsModified();
  if (fLoadedToneDefList && !factoryModified)
    kvWarnInternal(OSFormat(QStringLiteral("tExSetupPreset.SetCustomTonesFromBase64: fLoadedToneDefList Assigned:%d "
                                           "lIsFactoryModified:%d"),
                            {1, factoryModified ? 1 : 0}));
  if (fLoadedToneDefList && !factoryModified)
    return;
  QByteArray bytes = FromBase64(aText);
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  uint8_t type = 0;
  if (!StreamReadByte(stream, type) || type == 0 || type >= EnumCount<tToneDefinitionType>())
    return;
  if (!factoryModified)
    fLoadedToneDefList = tToneLibrary::CreateToneDefList(EnumFromOrd<tToneDefinitionType>(type));
  // A failed load discards the list, so MapCustomToneDefs does nothing for this preset.
  if (fLoadedToneDefList && !fLoadedToneDefList->LoadFromStream(stream, aLessonVersion))
    fLoadedToneDefList.reset();
}

// Merges the loaded custom tones into the saved chord setup's tone list when both lists have the
// same definition type. The resulting old-to-new index remap is applied to both the saved setup
// and the modified copy. The loaded list is always released at the end, so the merge happens at
// most once per load.
void tExSetupPreset::MapCustomToneDefs()
{
  if (!fLoadedToneDefList)
    return;
  tToneDefinitionList* target = IsChordType(fExSetup.get()) ? fExSetup->AsPitch()->ToneDefinitionList() : nullptr;
  if (target != nullptr && target->ToneDefinitionType() == fLoadedToneDefList->ToneDefinitionType()) {
    tIntegerRemap remap;
    target->MergeList(*fLoadedToneDefList, nullptr, remap, false);
    fExSetup->AsChord()->RemapCustomIndexes(remap);
    if (IsChordType(fExSetupModified.get()))
      fExSetupModified->AsChord()->RemapCustomIndexes(remap);
  }
  fLoadedToneDefList.reset();
}

// Runs after all presets are read, and only for rhythm and melody presets. A setup set to take
// scores from the library but holding no references falls back to a generated source. For example,
// a melody setup becomes msGeneratedPitch and a rhythm setup becomes msGeneratedRhythm. When
// scores are referenced, the preset keeps the library it read from a scorelib node. Without one,
// it copies just the referenced IDs from aScoreLib, then binds the references of both setups to
// its library.
void tExSetupPreset::PostProcessLoad(tScoreLibraryBase* aScoreLib)
{
  if (!IsScoreLibType(fExSetup.get()))
    return;
  for (tExSetupBase* setup : {fExSetup.get(), fExSetupModified.get()}) {
    if (setup == nullptr)
      continue;
    tScoreLibExSetup* scoreLib = setup->AsScoreLib();
    if (scoreLib->MelodySource() == tMelodySource::msScoreLibrary && scoreLib->ScoreReferenceList().Count() == 0)
      scoreLib->SetMelodySource(setup->ExerciseSetupType() == tExerciseSetupType::xstMelody
                                    ? tMelodySource::msGeneratedPitch
                                    : tMelodySource::msGeneratedRhythm);
  }
  if (!HasScores())
    return;
  if (!fInternalScoreLib) {
    std::vector<int64_t> ids;
    GetScoreIDs(ids);
    tStreamScoreLib& lib = EnsureInternalScoreLib();
    if (aScoreLib != nullptr)
      lib.CopyScoresFromLibrary(*aScoreLib, &ids);
  }
  // fInternalScoreLib is non-null here: it either existed already or was created just above.
  for (tExSetupBase* setup : {fExSetup.get(), fExSetupModified.get()})
    if (setup != nullptr)
      setup->AsScoreLib()->ScoreReferenceList().PopulateScores(*fInternalScoreLib);
}

// Builds "ID[*]:title". For example, a modified factory preset "fi3" titled "X" gives "fi3*:X",
// and an unmodified user preset gives "user:X".
QString tExSetupPreset::GetPresetNameAnalytics() const
{
  QString name = IsFactory() ? fFactoryID : QStringLiteral("user");
  if (IsModified())
    name += QLatin1Char('*');
  return name + QLatin1Char(':') + fTitle;
}

// Reads one preset element. The result comes from the last base64 child. Without any base64 child
// the result is false, even when other children loaded. A base64modified child that fails to
// decode removes the modified copy. An exception is reported with the last step and child index
// and turns into false.
bool tExSetupPreset::ReadFromXMLnode(const QDomElement& aPresetNode, tLessonVersion aLessonVersion,
                                     bool aIsFactoryPreload)
{
  if (aPresetNode.isNull()) {
    kvWarnInternal(QStringLiteral("tExSetupPreset.ReadFromXMLnode: aPresetNode not assigned"));
    return false;
  }
  fTitle = aPresetNode.attribute(QStringLiteral("title"));
  bool result = false;
  bool hasBase64 = false;
  int debugStep = 0;
  int debugStepLoop = 0;
  try {
    const QDomNodeList children = aPresetNode.childNodes();
    for (int i = 0; i < children.count(); ++i) {
      debugStepLoop = i;
      const QDomElement child = children.at(i).toElement();
      if (child.isNull())
        continue;
      const QString name = child.tagName();
      if (name == QLatin1String("base64")) {
        debugStep = 1;
        // A preset read during factory preload is expected to carry a factory ID, but the node is
        // still read when it does not.
        if (aIsFactoryPreload && !IsFactory())
          kvWarnInternal(QStringLiteral("tExSetupPreset.ReadFromXMLnode: FactoryPreload does not contain factoryID!"));
        hasBase64 = true;
        result = fExSetup->SetAsBase64(aLessonVersion, child.text());
      } else if (name == QLatin1String("base64modified")) {
        debugStep = 2;
        if (aIsFactoryPreload)
          kvWarnInternal(
              QStringLiteral("tExSetupPreset.ReadFromXMLnode: FactoryPreload contains a \"modified\" node!"));
        if (!fExSetupModified)
          fExSetupModified = tExSetupBase::CreateType(ExerciseID());
        debugStep = 3;
        if (!fExSetupModified->SetAsBase64(aLessonVersion, child.text()))
          fExSetupModified.reset();
      } else if (name == QLatin1String("scorelib")) {
        debugStep = 4;
        SetScoreLibFromBase64(child.text());
      } else if (name == QLatin1String("toneslib")) {
        debugStep = 5;
        SetCustomTonesFromBase64(child.text(), aLessonVersion);
      }
    }
    debugStep = 6;
    if (!hasBase64)
      result = false;
    // Files older than lv71 carry permission records that are not kept. Both setups get their
    // permissions reset, and their other values stay as read.
    if (aLessonVersion < tLessonVersion::lv71) {
      ResetPermissions(*fExSetup);
      if (fExSetupModified)
        ResetPermissions(*fExSetupModified);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtExceptionInternal,
                    OSFormat(QStringLiteral("tExSetupPreset.ReadFromXMLnode: DebugStep:%d lDebugStepLoop:%d"),
                             {debugStep, debugStepLoop}),
                    e);
    return false;
  }
  return result;
}

// Appends a preset element with its exid, title, selected flag and factory ID as attributes. For a
// selected, unmodified factory preset, only these attributes are written. The list reader then
// just reselects the existing factory preset, because the element has no base64modified child.
// Writing scorelib calls GetScoreLibAsBase64, which also prunes unused scores from the library.
QDomElement tExSetupPreset::WriteToXMLnode(QDomElement& aMainNode, tLessonVersion aLessonVersion, bool aIsSelected)
{
  QDomDocument doc = aMainNode.ownerDocument();
  QDomElement node = doc.createElement(QStringLiteral("preset"));
  aMainNode.appendChild(node);
  node.setAttribute(QStringLiteral("exid"), QString::number(Ord(ExerciseID())));
  node.setAttribute(QStringLiteral("title"), fTitle);
  if (aIsSelected)
    node.setAttribute(QStringLiteral("selected"), QStringLiteral("true"));
  if (IsFactory())
    node.setAttribute(QStringLiteral("factory"), fFactoryID);
  auto addText = [&](const char* aName, const QString& aText) {
    QDomElement child = doc.createElement(QString::fromLatin1(aName));
    child.appendChild(doc.createTextNode(aText));
    node.appendChild(child);
  };
  if (IsFactory() && aIsSelected && !IsModified())
    return node;
  addText("base64", fExSetup->GetAsBase64(aLessonVersion));
  if (fExSetupModified)
    addText("base64modified", fExSetupModified->GetAsBase64(aLessonVersion));
  // If scores are referenced but no library exists, a warning is issued and no scorelib child is
  // written, so the scores are lost from the file.
  if (HasScores()) {
    if (!fInternalScoreLib)
      kvWarnInternal(QStringLiteral("tExSetupPreset.WriteToXMLnode: Preset has scores but no library: ") + fTitle);
    else
      addText("scorelib", GetScoreLibAsBase64());
  }
  if (UsesCustomTones())
    addText("toneslib", GetCustomTonesAsBase64(aLessonVersion));
  return node;
}

// ---------------------------------------------------------------------------------------------
// tCustomExSetupPresets

tCustomExSetupPresets::tCustomExSetupPresets()
{
  // Ordinal 0 is skipped, matching the exid range accepted by ReadFromXMLnode. Each remaining
  // exercise gets a preset with cDefaultID that starts out as both its default and its selected
  // preset.
  for (int ex = 1; ex < EnumCount<tExerciseID>(); ++ex) {
    const auto id = EnumFromOrd<tExerciseID>(ex);
    tExSetupPreset* preset = Append(std::make_unique<tExSetupPreset>(id, cDefaultID, gProgStr.Lines(2432)));
    fDefaultPreset[id] = preset;
    fSelectedPreset[id] = preset;
  }
}

tCustomExSetupPresets::~tCustomExSetupPresets() = default;

// A linear search by pointer that returns -1 when the preset is absent. The query callbacks use it
// to confirm that their preset still exists when the dialog returns.
int tCustomExSetupPresets::IndexOf(const tExSetupPreset* aPreset) const
{
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].get() == aPreset)
      return int(i);
  return -1;
}

tExSetupPreset* tCustomExSetupPresets::Append(std::unique_ptr<tExSetupPreset> aPreset)
{
  fItems.push_back(std::move(aPreset));
  return fItems.back().get();
}

tExSetupPreset* tCustomExSetupPresets::InsertAt(int aIndex, std::unique_ptr<tExSetupPreset> aPreset)
{
  tExSetupPreset* preset = aPreset.get();
  // The index is clamped to the range 0 to Count(). For example, -5 inserts at the front and any
  // index past the end appends.
  fItems.insert(fItems.begin() + std::clamp(aIndex, 0, Count()), std::move(aPreset));
  return preset;
}

void tCustomExSetupPresets::DoSelectedModifiedChanged(tExSetupPreset* aPreset)
{
  if (fOnSelectedModifiedChanged)
    fOnSelectedModifiedChanged(this, aPreset);
}

void tCustomExSetupPresets::DoPresetsModified(bool aSaveImmediately, tExSetupPreset* aPreset, const char* aCaller)
{
  if (fOnPresetsModified)
    fOnPresetsModified(this, aSaveImmediately, aPreset, QString::fromLatin1(aCaller));
}

// Removes this list's user presets and appends copies of every preset in the source, factory ones
// included. The default and selected maps are not taken from the source.
void tCustomExSetupPresets::Assign(const tCustomExSetupPresets& aCustomExSetupPresets)
{
  if (&aCustomExSetupPresets == this)
    return;
  RemoveUserPresets();
  for (const auto& preset : aCustomExSetupPresets.fItems)
    Append(tExSetupPreset::CreateFrom(*preset));
}

// Uses the selection map first. When no preset is selected for the exercise, it falls back to the
// first preset in the list for that exercise, or null if there is none.
tExSetupPreset* tCustomExSetupPresets::GetSelected(tExerciseID aExerciseID) const
{
  if (tExSetupPreset* selected = fSelectedPreset[aExerciseID])
    return selected;
  for (const auto& preset : fItems)
    if (preset->ExerciseID() == aExerciseID)
      return preset.get();
  return nullptr;
}

// The previously selected preset always loses its unsaved changes, even when it is selected again.
// The change notification fires only when the selected pointer actually changes, and it does not
// request an immediate save.
void tCustomExSetupPresets::SetSelected(tExerciseID aExerciseID, tExSetupPreset* aValue)
{
  tExSetupPreset* previous = fSelectedPreset[aExerciseID];
  if (previous != nullptr)
    previous->ClearModified();
  fSelectedPreset[aExerciseID] = aValue;
  if (aValue != previous)
    DoPresetsModified(false, aValue, "tCustomExSetupPresets.SetSelected");
}

// Returns one cached setup object, which is recreated whenever the requested exercise differs from
// the cached one. It is filled from the preset selected for fActiveExerciseID, not for
// aExerciseID, and is copied only when it differs. The default preset shows the setup's automatic
// title. Other presets show their title with the modified marker.
tExSetupBase* tCustomExSetupPresets::GetSelectedExSetup(tExerciseID aExerciseID)
{
  if (fExSetupForExercise && fExSetupForExercise->ExerciseID() != aExerciseID)
    fExSetupForExercise.reset();
  if (!fExSetupForExercise)
    fExSetupForExercise = tExSetupBase::CreateType(aExerciseID);
  if (!fExSetupForExercise)
    return nullptr;
  tExSetupPreset* preset = GetSelected(fActiveExerciseID);
  if (preset != nullptr) {
    tExSetupBase* active = preset->ExSetupGetActive();
    if (!fExSetupForExercise->IsEqual(*active))
      fExSetupForExercise->Assign(*active);
    fExSetupForExercise->SetCustomizedPresetAnalytics(preset->GetPresetNameAnalytics());
    fExSetupForExercise->SetCustomizedPresetTitle(IsDefaultPreset(preset) ? active->GetAutoTitle()
                                                                          : preset->TitleCheckModified());
  }
  return fExSetupForExercise.get();
}

// Lists the titles and preset pointers of one exercise in list order. aSelectedIndex is the
// position within the returned list, or -1 when the selected preset is not among them.
void tCustomExSetupPresets::FillStrings(tExerciseID aExerciseID, std::vector<tPresetTitle>& aStrings,
                                        int& aSelectedIndex) const
{
  aStrings.clear();
  aSelectedIndex = -1;
  const tExSetupPreset* selected = GetSelected(aExerciseID);
  for (const auto& preset : fItems)
    if (preset->ExerciseID() == aExerciseID) {
      if (preset.get() == selected)
        aSelectedIndex = int(aStrings.size());
      aStrings.push_back({preset->Title(), preset.get()});
    }
}

// True when every preset is an unmodified factory preset, which includes an empty list.
bool tCustomExSetupPresets::IsEmpty() const
{
  for (const auto& preset : fItems)
    if (!preset->IsFactory() || preset->IsModified())
      return false;
  return true;
}

tExSetupPreset* tCustomExSetupPresets::GetPresetByName(tExerciseID aExerciseID, const QString& aTitle) const
{
  for (const auto& preset : fItems)
    if (preset->ExerciseID() == aExerciseID && preset->Title() == aTitle)
      return preset.get();
  return nullptr;
}

QString tCustomExSetupPresets::MakeUniquePresetName(tExerciseID aExerciseID) const
{
  // A text without the number (a language file that lacks the line) would never give a new
  // title: the number is appended then.
  QString format = gProgStr.Lines(2402);
  if (!format.contains(QLatin1String("%d")))
    format += format.isEmpty() ? QStringLiteral("%d") : QStringLiteral(" %d");
  // Tries 1, 2, 3 and so on until no preset of this exercise has the resulting title. For example,
  // with titles for 1 and 2 taken, the title for 3 is returned. The loop ends because the list is
  // finite.
  for (int n = 1;; ++n) {
    const QString title = OSFormat(format, {n});
    if (GetPresetByName(aExerciseID, title) == nullptr)
      return title;
  }
}

QString tCustomExSetupPresets::GetSuggestedPresetName(const tExSetupPreset* aBasePreset) const
{
  return aBasePreset != nullptr ? MakeUniquePresetName(aBasePreset->ExerciseID()) : QString();
}

tExSetupPreset* tCustomExSetupPresets::NewPreset(tExerciseID aExerciseID)
{
  return Append(std::make_unique<tExSetupPreset>(aExerciseID, QString(), MakeUniquePresetName(aExerciseID)));
}

// The clone is a user preset with an empty factory ID. Its title is the original title followed by
// program string 2300 in parentheses. Only the saved setup is copied, without pending changes or
// scores. It is placed directly after the original, and no change notification is raised.
tExSetupPreset* tCustomExSetupPresets::ClonePreset(tExSetupPreset* aPreset)
{
  if (aPreset == nullptr)
    return nullptr;
  auto clone = std::make_unique<tExSetupPreset>(
      aPreset->ExerciseID(), QString(), OSFormat(QStringLiteral("%s (%s)"), {aPreset->Title(), gProgStr.Lines(2300)}));
  clone->ExSetup()->Assign(*aPreset->ExSetup());
  const int index = IndexOf(aPreset);
  if (index < 0) {
    kvAssert(false, "_ERRINTERNAL_tCustomExSetupPresets.ClonePreset");
    return Append(std::move(clone));
  }
  return InsertAt(index + 1, std::move(clone));
}

// Commits the pending changes, then fires both notifications, with the presets one requesting an
// immediate save.
void tCustomExSetupPresets::SavePreset(tExSetupPreset* aPreset)
{
  if (aPreset == nullptr)
    return;
  aPreset->SaveModified();
  DoSelectedModifiedChanged(aPreset);
  DoPresetsModified(true, aPreset, "tCustomExSetupPresets.SavePreset");
}

// The new user preset takes the pending changes if there are any, and the source then reverts to
// its saved setup. Otherwise it takes the saved setup. The source's scores are copied only when
// the new setup uses scores. The copy goes right after a user source, and is appended after a
// factory source or one not found in the list. The notification names the source preset.
tExSetupPreset* tCustomExSetupPresets::SavePresetAs(tExSetupPreset* aPreset)
{
  if (aPreset == nullptr)
    return nullptr;
  auto created =
      std::make_unique<tExSetupPreset>(aPreset->ExerciseID(), QString(), MakeUniquePresetName(aPreset->ExerciseID()));
  if (aPreset->IsModified()) {
    created->ExSetup()->Assign(*aPreset->ExSetupModified());
    aPreset->ClearModified();
  } else {
    created->ExSetup()->Assign(*aPreset->ExSetup());
  }
  if (tExSetupBase::ExSetupHasScores(created->ExSetup()) && aPreset->InternalScoreLib() != nullptr)
    created->CopyScoreLibrary(*aPreset->InternalScoreLib());
  const int index = IndexOf(aPreset);
  if (index < 0)
    kvWarnInternal(QStringLiteral("tCustomExSetupPresets.SavePresetAs: Didnt find aPreset in list"));
  tExSetupPreset* result =
      (aPreset->IsFactory() || index < 0) ? Append(std::move(created)) : InsertAt(index + 1, std::move(created));
  DoPresetsModified(true, aPreset, "tCustomExSetupPresets.SavePresetAs");
  return result;
}

void tCustomExSetupPresets::SavePresetAsQuery(tExSetupPreset* aPreset, tPresetEventProc aSuccessProc)
{
  if (!aSuccessProc)
    kvAssert(false, "_ERRINTERNAL_tCustomExSetupPresets.SavePresetAsQuery: aSuccessProc not assigned");
  // Asynchronous: the dialog result arrives in the lambda. A cancelled dialog, an empty name, or a
  // preset removed in the meantime leaves everything unchanged.
  OSInputQuery(gProgStr.Lines(2410), gProgStr.Lines(2412), GetSuggestedPresetName(aPreset),
               [this, aPreset, aSuccessProc](bool aOk, const QString& aValue) {
                 if (!aOk || aValue.isEmpty() || IndexOf(aPreset) < 0)
                   return;
                 tExSetupPreset* created = SavePresetAs(aPreset);
                 // SavePresetAs has already moved the pending changes into created, so clearing
                 // the previous selection's changes here discards nothing unsaved.
                 SetSelected(created->ExerciseID(), created);
                 created->SetTitle(aValue);
                 if (aSuccessProc)
                   aSuccessProc(created);
                 DoSelectedModifiedChanged(created);
                 DoPresetsModified(true, created, "tCustomExSetupPresets.SavePresetAsQuery");
               });
}

// Sets the new title and notifies with an immediate-save request. The title is not checked for
// being empty or unique.
void tCustomExSetupPresets::RenamePreset(tExSetupPreset* aPreset, const QString& aTitle)
{
  if (aPreset == nullptr)
    return;
  aPreset->SetTitle(aTitle);
  DoPresetsModified(true, aPreset, "tCustomExSetupPresets.RenamePreset");
}

void tCustomExSetupPresets::RenamePresetQuery(tExSetupPreset* aPreset, tEventProc aSuccessProc)
{
  if (!aSuccessProc)
    kvAssert(false, "_ERRINTERNAL_tCustomExSetupPresets.RenamePresetQuery: aSuccessProc not assigned");
  if (aPreset == nullptr)
    return;
  // The current title is the suggested text, and the lambda checks again that the preset is still
  // in the list before renaming it.
  OSInputQuery(gProgStr.Lines(2414), gProgStr.Lines(2416), aPreset->Title(),
               [this, aPreset, aSuccessProc](bool aOk, const QString& aValue) {
                 if (!aOk || aValue.isEmpty() || IndexOf(aPreset) < 0)
                   return;
                 aPreset->SetTitle(aValue);
                 if (aSuccessProc)
                   aSuccessProc();
                 DoSelectedModifiedChanged(aPreset);
                 DoPresetsModified(true, aPreset, "tCustomExSetupPresets.RenamePresetQuery");
               });
}

int tCustomExSetupPresets::RemovePreset(tExSetupPreset* aPreset)
{
  // Listeners are notified before the removal, so aPreset is still alive while they run.
  DoPresetsModified(true, aPreset, "tCustomExSetupPresets.RemovePreset");
  return Remove(aPreset);
}

// Returns the removed index, or -1 when the preset is absent. A removed selected preset hands the
// selection to the exercise's default. A removed default preset empties the default slot.
int tCustomExSetupPresets::Remove(tExSetupPreset* aPreset)
{
  const int index = IndexOf(aPreset);
  if (index < 0)
    return -1;
  const tExerciseID ex = aPreset->ExerciseID();
  if (fSelectedPreset[ex] == aPreset)
    fSelectedPreset[ex] = fDefaultPreset[ex];
  if (fDefaultPreset[ex] == aPreset)
    fDefaultPreset[ex] = nullptr;
  fItems.erase(fItems.begin() + index);
  return index;
}

void tCustomExSetupPresets::RemoveUserPresets()
{
  // Iterating backwards keeps the indexes not yet visited valid while items are erased.
  for (int i = Count() - 1; i >= 0; --i)
    if (!fItems[size_t(i)]->IsFactory())
      Remove(fItems[size_t(i)].get());
}

bool tCustomExSetupPresets::IsDefaultPreset(const tExSetupPreset* aPreset) const
{
  return aPreset != nullptr && fDefaultPreset[aPreset->ExerciseID()] == aPreset;
}

bool tCustomExSetupPresets::IsSelectedPreset(const tExSetupPreset* aPreset) const
{
  return aPreset != nullptr && fSelectedPreset[aPreset->ExerciseID()] == aPreset;
}

tExSetupPreset* tCustomExSetupPresets::GetFactory(tExerciseID aExerciseID, const QString& aFactoryID) const
{
  // An empty ID still triggers a search after the warning and matches presets whose factory ID is
  // empty.
  if (aFactoryID.isEmpty())
    kvWarnInternal(QStringLiteral("tCustomExSetupPresets.GetFactory: Factory ID empty"));
  for (const auto& preset : fItems)
    if (preset->ExerciseID() == aExerciseID && preset->FactoryID() == aFactoryID)
      return preset.get();
  return nullptr;
}

// Checks the chord selections of every chord preset, in both the saved setup and the modified
// copy. A false result from either check counts as a change. A changed preset may lose a copy that
// is now equal, and gets a non-immediate notification. The selected-changed notification goes only
// to the selected preset of aExerciseID, and excNone suppresses it. Returns false if any preset
// changed.
bool tCustomExSetupPresets::VerifySelectedChords(tExerciseID aExerciseID)
{
  const tExSetupPreset* selected = aExerciseID == tExerciseID::excNone ? nullptr : GetSelected(aExerciseID);
  bool result = true;
  for (const auto& preset : fItems) {
    if (!IsChordType(preset->ExSetup()))
      continue;
    bool changed = !preset->ExSetup()->AsChord()->VerifySelectedChords();
    if (IsChordType(preset->ExSetupModified()) && !preset->ExSetupModified()->AsChord()->VerifySelectedChords())
      changed = true;
    if (changed) {
      preset->CheckModified();
      if (preset.get() == selected)
        DoSelectedModifiedChanged(preset.get());
      DoPresetsModified(false, preset.get(), "tCustomExSetupPresets.VerifySelectedChords");
      result = false;
    }
  }
  return result;
}

// Handles edits to the active setup by syncing the selected preset's modified copy. Notifications
// fire only when the preset switches between modified and unmodified, not on every edit.
void tCustomExSetupPresets::DoSelectedExSetupChanged(tSender /*aSender*/, tExSetupBase* aExSetup)
{
  if (aExSetup == nullptr) {
    AssertAndContinue(QStringLiteral("tCustomExSetupPresets.DoSelectedChanged: aExSetup not assigned"));
    return;
  }
  tExSetupPreset* preset = GetSelected(aExSetup->ExerciseID());
  if (preset != nullptr && preset->CheckSetModified(*aExSetup)) {
    DoSelectedModifiedChanged(preset);
    DoPresetsModified(false, preset, "tCustomExSetupPresets.DoSelectedExSetupChanged");
  }
}

// ---- the presets XML ----

void tCustomExSetupPresets::LoadFromXMLStream(QIODevice& aStream, bool aIsFactoryPreload)
{
  // Only a plain-text document whose root is "presets" with version "lv71" is read, and any other
  // document is silently ignored. Exceptions are reported and not passed on.
  try {
    bool invalid = false;
    IXMLDocument doc = tXmlDoc::CreateXMLDoc(aStream, tXMLEncryption::xePlainText, invalid);
    if (!doc)
      return;
    const QDomElement root = doc->documentElement();
    if (root.tagName() == QLatin1String("presets") &&
        root.attribute(QStringLiteral("version")) == QLatin1String("lv71"))
      ReadFromXMLnode(root, tLessonVersion::lv71, aIsFactoryPreload);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCustomExSetupPresets.LoadFromXMLStream"), e);
  }
}

void tCustomExSetupPresets::ReadFromXMLnode(const QDomElement& aMainNode, tLessonVersion aLessonVersion,
                                            bool aIsFactoryPreload)
{
  // User presets are cleared first, while factory and default presets stay to receive the stored
  // changes.
  RemoveUserPresets();
  const QDomNodeList children = aMainNode.childNodes();
  for (int i = 0; i < children.count(); ++i) {
    int step = 1;
    try {
      const QDomElement node = children.at(i).toElement();
      if (node.isNull() || node.tagName() != QLatin1String("preset"))
        continue;
      bool ok = false;
      const int exid = node.attribute(QStringLiteral("exid")).toInt(&ok);
      // A missing or non-numeric exid, or one outside 1 to count minus 1, skips the element.
      if (!ok || exid < 1 || exid >= EnumCount<tExerciseID>())
        continue;
      const auto exercise = EnumFromOrd<tExerciseID>(exid);
      step = 2;
      const bool selected = node.attribute(QStringLiteral("selected")) == QLatin1String("true");
      const QString factoryID = node.attribute(QStringLiteral("factory"));
      if (aIsFactoryPreload && factoryID.isEmpty())
        kvWarnInternal(QStringLiteral("tCustomExSetupPresets.ReadFromXMLnode: Factory preload with no factory ID"));
      step = 3;
      tExSetupPreset* found = nullptr;
      // Only a normal load reuses existing factory or default presets. During factory preload,
      // every element creates and appends a new preset.
      if (!aIsFactoryPreload && !factoryID.isEmpty())
        found = factoryID == cDefaultID ? fDefaultPreset[exercise] : GetFactory(exercise, factoryID);
      step = 4;
      // This mirrors WriteToXMLnode. A selected factory preset without stored changes is only
      // reselected, and its element is not read.
      if (found != nullptr && selected && node.firstChildElement(QStringLiteral("base64modified")).isNull()) {
        fSelectedPreset[exercise] = found;
        continue;
      }
      step = 5;
      std::unique_ptr<tExSetupPreset> created;
      tExSetupPreset* preset = found;
      if (preset == nullptr) {
        created = std::make_unique<tExSetupPreset>(exercise, factoryID, QString());
        preset = created.get();
      }
      step = 6;
      // If reading fails, an existing preset only loses its pending changes, and a newly built one
      // is discarded without being added.
      if (!preset->ReadFromXMLnode(node, aLessonVersion, aIsFactoryPreload)) {
        if (found != nullptr)
          found->ClearModified();
        continue;  // a new preset is freed with `created`
      }
      step = 7;
      if (created)
        Append(std::move(created));
      if (selected)
        fSelectedPreset[exercise] = preset;
    } catch (const std::exception& e) {
      // A failing element is reported with its step, and the loop moves on to the next element.
      OSShowException(tOSMessageType::omtExceptionInternal,
                      QStringLiteral("tCustomExSetupPresets.ReadFromXMLnode: DebugStep=") + QString::number(step), e);
    }
  }
}

void tCustomExSetupPresets::WriteToXMLnode(QDomElement& aMainNode, tLessonVersion aLessonVersion)
{
  for (const auto& preset : fItems) {
    const bool selected = IsSelectedPreset(preset.get());
    // For example, an unmodified factory preset that is not selected is skipped, while a selected,
    // unmodified default preset is also skipped.
    if (!preset->IsFactory() || preset->IsModified() || (selected && !IsDefaultPreset(preset.get())))
      preset->WriteToXMLnode(aMainNode, aLessonVersion, selected);
  }
}

void tCustomExSetupPresets::PostProcessPresetLoad()
{
  // The order matters. The shared library is refreshed before presets copy scores from it, and
  // custom tones are merged before the chords are verified.
  if (fScoreLibrary != nullptr)
    fScoreLibrary->Refresh();
  for (const auto& preset : fItems)
    preset->PostProcessLoad(fScoreLibrary);
  for (const auto& preset : fItems)
    preset->MapCustomToneDefs();
  // excNone means no preset counts as selected, so no selected-changed notification fires during
  // loading.
  VerifySelectedChords(tExerciseID::excNone);
}

// ---- factory titles ----

void tCustomExSetupPresets::LoadFactoryTitlesLanguage(tSender /*aSender*/)
{
  for (const auto& preset : fItems) {
    if (IsDefaultPreset(preset.get()) || preset->IsFactoryDefault()) {
      preset->SetTitle(gProgStr.Lines(2432));
      continue;
    }
    if (!preset->IsFactory())
      continue;
    int n = 0;
    if (!FactoryPresetNumber(preset->FactoryID(), n, "tCustomExSetupPresets.LoadFactoryTitlesLanguage"))
      continue;
    const QString& title = gProgStr.Lines(2500 + n);
    if (!title.isEmpty())
      preset->SetTitle(title);
  }
}

void tCustomExSetupPresets::CopyFactoryPresetTitlesToClipboard()
{
  QString text;
  for (const auto& preset : fItems) {
    if (!preset->IsFactory())
      continue;
    int n = 0;
    if (!FactoryPresetNumber(preset->FactoryID(), n, "tCustomExSetupPresets.LoadFactoryTitlesLanguage"))
      continue;
    // Writes CRLF-separated lines of the form "number=title". For example, "fi7" titled "X" gives
    // "2507=X", using the same numbering that LoadFactoryTitlesLanguage reads.
    text += OSFormat(QStringLiteral("%d=%s"), {2500 + n, preset->Title()}) + QStringLiteral("\r\n");
  }
  OSSetClipboardText(text);
}
