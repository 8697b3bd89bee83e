/*
 * Keeps each developer setting as an integer in two arrays: fStartup, what the outside switches
 * (canvas flags, audio switches, built-in latency defaults) held when the settings were
 * initialised, and fCurrent, the working values. Load takes that snapshot, then overlays the
 * settings file and pushes the file's values out to the switches. The Set… methods change only
 * fCurrent. WriteFile stores the settings whose current value differs from start-up, and
 * ApplyToExternal pushes fCurrent out. Booleans are stored as 0 or 1, and the loops start at index
 * 1, skipping dsNone.
 */
#include "foundation/uDeveloperSettings.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uSharedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using enum tDeveloperSettingId;

struct tSettingInfo
{
  const char* fFileName;
  const char* fDisplayName;
  int fBuiltIn;  // the default of settings that have no external switch
};

// Indexed by ordinal, so the rows must follow the order of tDeveloperSettingId; fBuiltIn is read
// only for the latency rows, where it is both the start-up value and what ApplyToExternal compares
// with.
constexpr tSettingInfo kSettings[tDeveloperSettings::Count] = {
    {"None", "None", 0},
    {"UseDX", "UseDX", 0},
    {"UseDXInDX9Mode", "UseDXInDX9Mode", 0},
    {"UseDXSoftware", "UseDXSoftware", 0},
    {"UseDirect2D", "UseDirect2D", 0},
    {"UseGDIPlusClearType", "UseGDIPlusClearType", 0},
    {"UseGPUCanvas", "UseGPUCanvas", 0},
    {"UseMetal", "UseMetal", 0},
    {"UseVulkan", "UseVulkan", 0},
    {"UseSkia", "UseSkia", 0},
    {"UseSkiaRaster", "UseSkiaRaster", 0},
    {"UseSamplerate48000", "UseSamplerate48000", 0},
    {"UseLowLatencyInput", "UseLowLatencyInput", 0},
    {"ShowRhythmTiming", "Show Rhythm Timing", 0},
    {"ShowNoteVelocity", "Show Note Velocity", 0},
    {"LatencyCompensateInputKeyboard", "Keyboard", 40},
    {"LatencyCompensateInputMouse", "Mouse", 60},
    {"LatencyCompensateInputTouch", "Touch", 60},
    {"LatencyCompensateInputMidi", "MIDI", 60},
    {"LatencyCompensateInputAudio", "Audio", 0},
};

constexpr int kFirstCanvas = Ord(dsUseDX);
constexpr int kLastCanvas = Ord(dsUseSkiaRaster);
// Defaults of the canvas switches, dsUseDX to dsUseSkiaRaster.
constexpr std::array<bool, kLastCanvas - kFirstCanvas + 1> kCanvasDefaults = {true,  false, false, true,  true,
                                                                              false, false, false, false, false};

// Indexed by ordinal minus kFirstCanvas: dsUseDirect2D (ordinal 4) is at index 3 and starts true.
std::array<bool, kCanvasDefaults.size()> gCanvas = kCanvasDefaults;
// Not owned; while null the two audio settings read false and writes to them are dropped.
tDeveloperAudioSwitches* gAudioSwitches = nullptr;

bool IsCanvas(tDeveloperSettingId aId)
{
  return Ord(aId) >= kFirstCanvas && Ord(aId) <= kLastCanvas;
}

bool IsLatency(tDeveloperSettingId aId)
{
  return Ord(aId) >= Ord(dsLatencyCompensateInputKeyboard) && Ord(aId) <= Ord(dsLatencyCompensateInputAudio);
}

// Reports through kvAssert with the method name and the id's display name; callers then carry on
// with a neutral result.
void WarnUnsupported(const char* aMethod, tDeveloperSettingId aId)
{
  kvAssert(false, OSFormat("_WARNINTERNAL_tDeveloperSettings.%s: Unsupported value of SettingID:%s",
                           {QString::fromLatin1(aMethod), tDeveloperSettings::DisplayName(aId)}));
}

// The "name=value" lines of the settings file; nothing when there is no file, or when the file
// is larger than any settings file can be (a warning says so; nothing of it is read).
std::optional<std::vector<std::pair<QString, QString>>> ReadLines(const QString& aPath)
{
  QFile file(aPath);
  if (!file.exists() || !file.open(QIODevice::ReadOnly))
    return std::nullopt;
  if (file.size() > cDeveloperSettingsMaxBytes) {
    kvAssert(false, OSFormat("_WARNINTERNAL_tDeveloperSettings.ReadFile: The file is too large (%d bytes, at most %d); "
                             "it is not read: %s",
                             {file.size(), cDeveloperSettingsMaxBytes, aPath}));
    return std::nullopt;
  }
  std::vector<std::pair<QString, QString>> lines;
  const QString text = QString::fromUtf8(file.read(file.size()));  // no more than was checked
  for (QString line : text.split(QLatin1Char('\n'))) {
    // Dropping a trailing carriage return lets files with CRLF line ends parse like LF ones.
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    // The line is split at the first '=', so "A=b=c" gives name "A" and value "b=c"; the name is
    // not trimmed, so "UseDX =true" matches no setting.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
      continue;
    lines.emplace_back(line.left(eq), line.mid(eq + 1));
  }
  return lines;
}

// The value of a setting in the file's lines (the first line of that name, without regard to
// case); nothing when the file has none or an integer value is not a number.
std::optional<int> ValueInLines(const std::vector<std::pair<QString, QString>>& aLines, tDeveloperSettingId aId)
{
  const QString name = tDeveloperSettings::FileName(aId);
  for (const auto& [lineName, value] : aLines) {
    if (lineName.compare(name, Qt::CaseInsensitive) != 0)
      continue;
    // Only the exact lowercase text "true" reads as 1; "True", "1" or anything else reads as 0,
    // not as missing.
    if (tDeveloperSettings::IsBoolean(aId))
      return value == QLatin1String("true") ? 1 : 0;
    bool ok = false;
    // A value that is not a number counts as missing, so the setting keeps its current value.
    const int number = value.toInt(&ok);
    if (!ok)
      return std::nullopt;
    return number;
  }
  return std::nullopt;
}

}  // namespace

// The one instance the program reads; both arrays are all zeros until InitValues or Load runs.
tDeveloperSettings gDeveloperSettings;

bool CanvasSwitch(tDeveloperSettingId aId)
{
  return IsCanvas(aId) && gCanvas[static_cast<size_t>(Ord(aId) - kFirstCanvas)];
}

void SetCanvasSwitch(tDeveloperSettingId aId, bool aValue)
{
  if (IsCanvas(aId))
    gCanvas[static_cast<size_t>(Ord(aId) - kFirstCanvas)] = aValue;
}

void ResetCanvasSwitches()
{
  gCanvas = kCanvasDefaults;
}

void SetDeveloperAudioSwitches(tDeveloperAudioSwitches* aSwitches)
{
  gAudioSwitches = aSwitches;
}

QString tDeveloperSettings::FileName(tDeveloperSettingId aId)
{
  return QString::fromLatin1(kSettings[Ord(aId)].fFileName);
}

QString tDeveloperSettings::DisplayName(tDeveloperSettingId aId)
{
  return QString::fromLatin1(kSettings[Ord(aId)].fDisplayName);
}

bool tDeveloperSettings::IsBoolean(tDeveloperSettingId aId)
{
  return Ord(aId) >= Ord(dsUseDX) && Ord(aId) <= Ord(dsShowNoteVelocity);
}

bool tDeveloperSettings::IsExternal(tDeveloperSettingId aId)
{
  return Ord(aId) >= Ord(dsUseDX) && Ord(aId) <= Ord(dsUseLowLatencyInput);
}

QString tDeveloperSettings::FilePath()
{
  return gPath.DeveloperSettingsFile();
}

bool tDeveloperSettings::GetExternalSettingBool(tDeveloperSettingId aId) const
{
  if (IsCanvas(aId))
    return CanvasSwitch(aId);
  switch (aId) {
    case dsUseSamplerate48000: return gAudioSwitches && gAudioSwitches->UseSamplerate48000();
    case dsUseLowLatencyInput: return gAudioSwitches && gAudioSwitches->UseLowLatencyInput();
    // These two switches have no outside store and report false, so their start-up value is 0;
    // dsNone and the latency ids fall to the warning.
    case dsShowRhythmTiming:
    case dsShowNoteVelocity: return false;
    default: WarnUnsupported("GetExternalSettingBool", aId); return false;
  }
}

void tDeveloperSettings::SetExternalSettingBool(tDeveloperSettingId aId, bool aValue)
{
  if (IsCanvas(aId)) {
    SetCanvasSwitch(aId, aValue);
    return;
  }
  switch (aId) {
    case dsUseSamplerate48000:
      if (gAudioSwitches)
        gAudioSwitches->SetUseSamplerate48000(aValue);
      return;
    case dsUseLowLatencyInput:
      if (gAudioSwitches)
        gAudioSwitches->SetUseLowLatencyInput(aValue);
      return;
    case dsShowRhythmTiming:
    case dsShowNoteVelocity: return;
    default: WarnUnsupported("SetExternalSettingBool", aId);
  }
}

int tDeveloperSettings::GetExternalSettingInteger(tDeveloperSettingId aId) const
{
  // The latency settings are stored nowhere outside this record; their outside value is the
  // built-in default, e.g. 40 for the keyboard.
  if (IsLatency(aId))
    return kSettings[Ord(aId)].fBuiltIn;
  WarnUnsupported("GetExternalSettingInteger", aId);
  return 0;
}

void tDeveloperSettings::SetExternalSettingInteger(tDeveloperSettingId aId, int aValue)
{
  Q_UNUSED(aValue);
  // The latency settings have no place outside this record.
  if (!IsLatency(aId))
    WarnUnsupported("SetExternalSettingInteger", aId);
}

void tDeveloperSettings::InitValues(bool aFromExternal)
{
  // With aFromExternal the start-up snapshot is retaken from the switches; either way fCurrent is
  // then reset to it, which drops any change not yet saved.
  if (aFromExternal) {
    fStartup[0] = 0;
    for (int i = 1; i < Count; ++i) {
      const auto id = EnumFromOrd<tDeveloperSettingId>(i);
      fStartup[i] = IsBoolean(id) ? (GetExternalSettingBool(id) ? 1 : 0) : GetExternalSettingInteger(id);
    }
  }
  fCurrent = fStartup;
}

void tDeveloperSettings::Load()
{
  // The snapshot must come first: the file then overrides fCurrent and is applied, while fStartup
  // keeps the values from before the file, which WriteFile compares against.
  InitValues(true);
  ReadFile(true, false);
}

bool tDeveloperSettings::ReadFile(bool aApply, bool aCompareOnly)
{
  const auto lines = ReadLines(FilePath());
  if (!lines)
    return false;
  // Set when any setting named in the file differs from fCurrent. Settings the file omits are
  // neither compared nor changed, and without a readable file the method returns false.
  bool differs = false;
  for (int i = 1; i < Count; ++i) {
    const auto id = EnumFromOrd<tDeveloperSettingId>(i);
    const std::optional<int> value = ValueInLines(*lines, id);
    if (!value)
      continue;
    if (*value != fCurrent[i])
      differs = true;
    if (!aCompareOnly)
      fCurrent[i] = *value;
    if (aApply) {
      if (IsBoolean(id))
        SetExternalSettingBool(id, *value != 0);
      else
        SetExternalSettingInteger(id, *value);
    }
  }
  return differs;
}

bool tDeveloperSettings::WriteFile()
{
  QString text;
  // Only settings that differ from start-up are written, in id order; e.g. keyboard latency
  // changed from 40 to 55 gives the line "LatencyCompensateInputKeyboard=55".
  for (int i = 1; i < Count; ++i) {
    if (fCurrent[i] == fStartup[i])
      continue;
    const auto id = EnumFromOrd<tDeveloperSettingId>(i);
    const QString value =
        IsBoolean(id) ? QString::fromLatin1(fCurrent[i] != 0 ? "true" : "false") : QString::number(fCurrent[i]);
    text += FileName(id) + QLatin1Char('=') + value + QLatin1Char('\n');
  }
  const QString path = FilePath();
  bool ok;
  if (text.isEmpty()) {
    // With no differences there should be no file, so a file that is already absent counts as
    // success.
    ok = !QFileInfo::exists(path) || QFile::remove(path);
  } else {
    // The data folder may not exist yet, so its parent path is created before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    const std::unique_ptr<tSafeWriteFile> file = tSafeWriteFile::Create(path, false, error);
    const QByteArray bytes = text.toUtf8();
    // Success needs the file object, every byte written and Commit succeeding; a short write fails
    // the whole save.
    ok = file && file->write(bytes) == bytes.size() && file->Commit();
  }
  if (!ok)
    kvAssert(false, QStringLiteral("_WARNINTERNAL_tDeveloperSettings.WriteFile: Unable to write ") + path);
  return ok;
}

bool tDeveloperSettings::Reset()
{
  const QString path = FilePath();
  const bool existed = QFileInfo::exists(path);
  // The result of remove is not checked: the return value tells only whether a file was there, and
  // only fCurrent goes back to start-up while the switches are left as they are.
  if (existed)
    QFile::remove(path);
  InitValues(false);
  return existed;
}

bool tDeveloperSettings::EqualsStartup() const
{
  return fCurrent == fStartup;
}

// Whether the file holds exactly the current values: every setting the file names has its
// current value and every setting it leaves out is at its start-up value.
bool tDeveloperSettings::FileMatchesCurrent() const
{
  const auto lines = ReadLines(FilePath());
  if (!lines)
    return false;
  for (int i = 1; i < Count; ++i) {
    const std::optional<int> value = ValueInLines(*lines, EnumFromOrd<tDeveloperSettingId>(i));
    // A setting the file omits is expected at its start-up value, since WriteFile leaves such
    // settings out.
    if (value.value_or(fStartup[i]) != fCurrent[i])
      return false;
  }
  return true;
}

bool tDeveloperSettings::IsModified() const
{
  const bool fileExists = QFileInfo::exists(FilePath());
  // With nothing changed, an existing file still counts as a modification, since WriteFile would
  // delete it.
  if (EqualsStartup())
    return fileExists;
  if (!fileExists)
    return true;
  // When values have changed and a file exists, the state counts as modified only if the file does
  // not already hold those values.
  return !FileMatchesCurrent();
}

void tDeveloperSettings::SaveIfModified(bool& aModified, bool aWrite, bool aApply)
{
  // aModified always receives the result; writing and applying happen only when it is true.
  aModified = IsModified();
  if (!aModified)
    return;
  if (aWrite)
    WriteFile();
  if (aApply)
    ApplyToExternal();
}

bool tDeveloperSettings::ApplyToExternal()
{
  bool differed = false;
  for (int i = 1; i < Count; ++i) {
    const auto id = EnumFromOrd<tDeveloperSettingId>(i);
    // Booleans are compared with the switch's actual state and integers with their built-in
    // default, so a latency equal to its default counts as no difference.
    if (IsBoolean(id)) {
      if (fCurrent[i] != (GetExternalSettingBool(id) ? 1 : 0)) {
        SetExternalSettingBool(id, fCurrent[i] != 0);
        differed = true;
      }
    } else if (fCurrent[i] != kSettings[i].fBuiltIn) {
      SetExternalSettingInteger(id, fCurrent[i]);
      differed = true;
    }
  }
  return differed;
}

bool tDeveloperSettings::GetSettingBool(tDeveloperSettingId aId) const
{
  const int value = fCurrent[Ord(aId)];
  if (value == 0)
    return false;
  // Any value other than 0 or 1, e.g. 2 stored through SetSettingInteger, triggers a warning but
  // still reads as true.
  if (value != 1)
    kvAssert(false, OSFormat("_WARNINTERNAL_tDeveloperSettings.GetSettingBool: Unsupported value:%d for SettingID:%s",
                             {value, DisplayName(aId)}));
  return true;
}

int tDeveloperSettings::GetSettingInteger(tDeveloperSettingId aId) const
{
  return fCurrent[Ord(aId)];
}

void tDeveloperSettings::SetSettingBool(tDeveloperSettingId aId, bool aValue)
{
  fCurrent[Ord(aId)] = aValue ? 1 : 0;
}

void tDeveloperSettings::SetSettingInteger(tDeveloperSettingId aId, int aValue)
{
  fCurrent[Ord(aId)] = aValue;
}

int tDeveloperSettings::GetInputLatencyCompensation(tAnswerInputMethod aInputMethod) const
{
  using enum tAnswerInputMethod;
  switch (aInputMethod) {
    case aipMouse: return fCurrent[Ord(dsLatencyCompensateInputMouse)];
    case aipTouch: return fCurrent[Ord(dsLatencyCompensateInputTouch)];
    case aipMidi: return fCurrent[Ord(dsLatencyCompensateInputMidi)];
    case aipAudio: return fCurrent[Ord(dsLatencyCompensateInputAudio)];
    // The keyboard and any input method not listed above use the keyboard compensation.
    default: return fCurrent[Ord(dsLatencyCompensateInputKeyboard)];
  }
}
