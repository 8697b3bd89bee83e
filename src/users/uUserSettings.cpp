/*
 * Encodes a user's settings as a fixed-size little-endian binary record and keeps one such record
 * per user in a shared settings file. tRecordWriter and tRecordReader append or consume primitive
 * values in a strict sequence. tFileSettingsV6::ToBytes and FromBytes walk every field in the same
 * order and hand the MIDI and wave blocks to tMidiV6file and tWaveV6file, so the write and read
 * sequences must stay in step and add up to cSize bytes. tUserSettings holds the live copy in D.
 * It loads that copy by scanning the file record by record for a matching user ID, writes it back
 * in place or at a record boundary, and maps exercise-level controls onto single fields. Defaults
 * come from one shared tFileSettingsV6 instance whose window rectangles are fitted to the work
 * area before it is copied.
 */
#include "users/uUserSettings.h"

#include "foundation/uClock.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uSharedFiles.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstring>

// ---- Little-endian record writer and reader -------------------------------------------------

class tRecordWriter
{
public:
  // Output buffer. Each call appends at its end, so the order of calls fixes the layout of the
  // record.
  QByteArray fBytes;
  // Writes sizeof(T) bytes, lowest first, whatever the host byte order. Signed values go through
  // their unsigned twin, so int16_t -2 becomes FE FF and the reader's Int<int16_t>() restores -2.
  // Example: uint16_t 0x1234 gives the bytes 34 12.
  template <class T>
  void Int(T aValue)
  {
    using U = std::make_unsigned_t<T>;
    const U u = static_cast<U>(aValue);
    for (size_t i = 0; i < sizeof(T); ++i)
      fBytes.append(char(uint8_t(u >> (8 * i))));
  }
  // One byte: 1 for true, 0 for false.
  void Bool(bool aValue) { fBytes.append(char(aValue ? 1 : 0)); }
  // One byte holding the ordinal; only ordinals 0 to 255 survive the cast unchanged.
  template <class E>
  void Enum(E aValue)
  {
    fBytes.append(char(uint8_t(Ord(aValue))));
  }
  // Copies all N bytes of the array verbatim, with no length prefix.
  template <size_t N>
  void Bytes(const std::array<uint8_t, N>& aValue)
  {
    fBytes.append(reinterpret_cast<const char*>(aValue.data()), int(N));
  }
  // Stores the 8-byte bit pattern of the double as a little-endian uint64_t, so the value comes
  // back bit for bit through tRecordReader::Double.
  void Double(double aValue)
  {
    uint64_t u;
    std::memcpy(&u, &aValue, 8);
    Int(u);
  }
  // Five uint16_t values, 10 bytes, in the order Channel, Instrument, Attack, Tone, Bank;
  // tRecordReader::Sound reads them back in the same order.
  void Sound(const tInstrumentSoundV6& aSound)
  {
    for (uint16_t v : {aSound.Channel, aSound.Instrument, aSound.Attack, aSound.Tone, aSound.Bank})
      Int(v);
  }
};

// Mirror of tRecordWriter that consumes bytes from a raw buffer at an advancing position. It
// checks no length, so the caller must make sure the buffer holds at least as many bytes as are
// read; FromBytes does this by accepting only exactly cSize bytes.
class tRecordReader
{
public:
  explicit tRecordReader(const char* aData) : fData(reinterpret_cast<const uint8_t*>(aData)) {}
  // Reassembles sizeof(T) bytes lowest first, then casts to T, which restores signed values
  // written by tRecordWriter::Int.
  template <class T>
  T Int()
  {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
      u |= U(U(fData[fPos++]) << (8 * i));
    return static_cast<T>(u);
  }
  // Any nonzero byte reads as true.
  bool Bool() { return fData[fPos++] != 0; }
  // Codes are carried as stored, also those the enumeration does not name.
  template <class E>
  E Enum()
  {
    return static_cast<E>(fData[fPos++]);
  }
  // Copies exactly N bytes into the array and moves past them.
  template <size_t N>
  void Bytes(std::array<uint8_t, N>& aValue)
  {
    std::memcpy(aValue.data(), fData + fPos, N);
    fPos += N;
  }
  double Double()
  {
    const uint64_t u = Int<uint64_t>();
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }
  void Sound(tInstrumentSoundV6& aSound)
  {
    for (uint16_t* v : {&aSound.Channel, &aSound.Instrument, &aSound.Attack, &aSound.Tone, &aSound.Bank})
      *v = Int<uint16_t>();
  }
  // Count of bytes consumed so far; FromBytes compares it to cSize.
  size_t Pos() const { return fPos; }

private:
  const uint8_t* fData;
  size_t fPos = 0;
};

namespace {

// Decodes text from a fixed-size field, using only its first N-1 bytes.
template <size_t N>
QString FieldText(const std::array<uint8_t, N>& aField)
{
  return FixedUtf8ToString(aField.data(), int(N) - 1);
}

// Writes at most N-1 bytes of text into the field, the same span FieldText reads.
template <size_t N>
void SetFieldText(std::array<uint8_t, N>& aField, const QString& aText)
{
  StringToFixedUtf8(aText, aField.data(), int(N) - 1);
}

// Masks to the low 24 bits and pads to six upper-case hex digits for warning texts: 10 gives
// 00000A, -1 gives FFFFFF.
QString Hex6(int aValue)
{
  return QString::number(uint32_t(aValue) & 0xFFFFFF, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

}  // namespace

// ---- tMidiInRemoteMessage -------------------------------------------------------------------

void tMidiInRemoteMessage::SetType(int aValue)
{
  // Only types 0 to 2 are accepted; anything else is reported and stored as 0.
  if (aValue < 0 || aValue > 2) {
    kvWarnInternal(QStringLiteral("tMidiInRemoteMessage.SetType: out of range aValue:") + Hex6(aValue));
    aValue = 0;
  }
  // The type lives in bits 12 to 15 of Data and the other bits are kept. Example: Data 0x0040 with
  // aValue 1 becomes 0x1040.
  Data = (Data & ~0xF000u) | (uint32_t(aValue) << 12);
}

tMidiInMessageType tMidiInRemoteMessage::GetMidiInMessageType(uint32_t aValue)
{
  // Ordinals above 2 all map to mitOther.
  return aValue <= 2 ? EnumFromOrd<tMidiInMessageType>(int(aValue)) : tMidiInMessageType::mitOther;
}

QString tMidiInRemoteMessage::RemoteMessageStr() const
{
  // Channels are shown one-based, or as * when the message matches every channel.
  QString text = QStringLiteral("CH ") + (GetAllChannels() ? QStringLiteral("*") : QString::number(GetChannel() + 1)) +
                 QLatin1Char(' ');
  const QString on = GetIsOn() ? QStringLiteral("ON") : QString();
  switch (GetType()) {
    case tMidiInMessageType::mitTone: return text + gProgStr.Lines(4709) + ' ' + QString::number(GetValue()) + ' ' + on;
    case tMidiInMessageType::mitController:
      return text + gProgStr.Lines(4710) + ' ' + QString::number(GetValue()) + ' ' + on;
    case tMidiInMessageType::mitProgramChange:
      // Program numbers are shown one-based, unlike tone and controller values.
      return text + gProgStr.Lines(4711) + ' ' + QString::number(GetValue() + 1) + ' ' + on;
    case tMidiInMessageType::mitOther: break;
  }
  // mitOther shows a dash instead of a type word.
  return text + QStringLiteral("- ") + QString::number(GetValue()) + ' ' + on;
}

QString tMidiInRemoteMessage::PrintRemoteMessageStr() const
{
  static const char* const cTypeNames[] = {"Tone", "CtrlChg", "ProgChg", "Other"};
  const QString channel = GetAllChannels() ? QStringLiteral("*") : QString::number(GetChannel() + 1);
  // Debug line: Data as eight hex digits, then each decoded part with fixed-width padding.
  return QString::number(Data, 16).toUpper().rightJustified(8, QLatin1Char('0')) + QStringLiteral(" Channel:") +
         channel.leftJustified(2) + QStringLiteral(" Type:") +
         QString::fromLatin1(cTypeNames[Ord(GetType())]).leftJustified(8) + QStringLiteral(" Value:") +
         QString::number(GetValue()) + QStringLiteral(" IsOff:") + QString::number(int(GetIsOff())) +
         QStringLiteral(" IsOn:") + QString::number(int(GetIsOn())) + QStringLiteral(" Enabled:") +
         QString::number(int(GetEnabled()));
}

// ---- tWindowPosition ------------------------------------------------------------------------

void tWindowPosition::KeepWithin(int aScreenWidth, int aScreenHeight)
{
  // Clips the height to the screen first, so the shift below can bring both edges inside. Example
  // with screen height 1000: Top 900, Bottom 1100 moves to Top 800, Bottom 1000; Top -50, Bottom
  // 300 moves to Top 0, Bottom 350.
  if (Bottom - Top > aScreenHeight)
    Bottom = Top + aScreenHeight;
  if (Top < 0) {
    Bottom -= Top;
    Top = 0;
  } else if (Bottom > aScreenHeight) {
    Top -= Bottom - aScreenHeight;
    Bottom = aScreenHeight;
  }
  // Same clip-then-shift for the horizontal edges.
  if (Right - Left > aScreenWidth)
    Right = Left + aScreenWidth;
  if (Left < 0) {
    Right -= Left;
    Left = 0;
  } else if (Right > aScreenWidth) {
    Left -= Right - aScreenWidth;
    Right = aScreenWidth;
  }
}

void tWindowPosition::GetFromForm(const QWidget& aForm)
{
  const Qt::WindowStates state = aForm.windowState();
  // 2 for maximized, 1 for minimized, 0 otherwise; maximized wins if both flags are set.
  Window_State = state & Qt::WindowMaximized ? 2 : state & Qt::WindowMinimized ? 1 : 0;
  // The rectangle is only taken from a normal window, so while the form is maximized or minimized
  // the stored rectangle stays the last normal geometry.
  if (Window_State == 0) {
    const QRect r = aForm.geometry();
    Left = r.x();
    Top = r.y();
    Right = r.x() + r.width();
    Bottom = r.y() + r.height();
  }
}

void tWindowPosition::SetToForm(QWidget& aForm) const
{
  // Clearing the state first makes setGeometry apply to the normal window. The stored state is
  // applied afterwards, so restoring from maximized returns to this rectangle.
  aForm.setWindowState(Qt::WindowNoState);
  aForm.setGeometry(Left, Top, Right - Left, Bottom - Top);
  if (Window_State == 2)
    aForm.setWindowState(Qt::WindowMaximized);
  else if (Window_State == 1)
    aForm.setWindowState(Qt::WindowMinimized);
}

// ---- tMidiV6file ----------------------------------------------------------------------------

tMidiV6file::tMidiV6file()
{
  using enum tMidiInRemoteMessageType;
  // Default remote controls: each listed slot listens on all channels for the given value, with
  // the type left as constructed. The insert-tone slot below is switched to a controller message
  // with value 64.
  const std::pair<tMidiInRemoteMessageType, int> notes[] = {
      {mrtNewQuestion, 36}, {mrtRepeatQuestion, 38}, {mrtButton3, 40}, {mrtButton4, 41}, {mrtStop, 43}, {mrtUndo, 45}};
  for (auto [slot, note] : notes) {
    tMidiInRemoteMessage& m = MidiInRemoteMessages[size_t(Ord(slot))];
    m.SetAllChannels(true);
    m.SetValue(note);
  }
  tMidiInRemoteMessage& pedal = MidiInRemoteMessages[size_t(Ord(mrtInsertTone))];
  pedal.SetAllChannels(true);
  pedal.SetType(int(Ord(tMidiInMessageType::mitController)));
  pedal.SetValue(64);
}

void tMidiV6file::SetDefaultMidiProfile(bool aReducedGM)
{
  // The reduced set uses fixed sounds and sets every string-group entry to instrument 1.
  if (aReducedGM) {
    Piano = {0, 0, 95, 60, 0};
    Guitar = {1, 1, 95, 60, 0};
    Metro = {9, 0, 110, 77, 128};
    Metro1beat = {9, 0, 125, 76, 128};
    StringGroupInstruments.fill(1);
    return;
  }
  // Otherwise the five sound fields are copied from a freshly constructed tMidiV6file, and all
  // other members keep their current values.
  const tMidiV6file defaults;
  Piano = defaults.Piano;
  Guitar = defaults.Guitar;
  Metro = defaults.Metro;
  Metro1beat = defaults.Metro1beat;
  StringGroupInstruments = defaults.StringGroupInstruments;
}

// Writes the MIDI block of the record. The order here and in Read must match field by field, since
// any change shifts every later byte of the record.
void tMidiV6file::Write(tRecordWriter& w) const
{
  for (const tMidiInRemoteMessage& m : MidiInRemoteMessages)
    w.Int(m.Data);
  w.Int(xMidiINtranspose);
  w.Bytes(xVolume);
  w.Int(xSyncroDelay);
  w.Sound(Piano);
  w.Sound(Guitar);
  w.Sound(Metro);
  w.Sound(Metro1beat);
  for (const tInstrumentSoundV6& s : RhythmInstr)
    w.Sound(s);
  for (uint16_t v : StringGroupInstruments)
    w.Int(v);
  // Seven flags, one byte each, in the order Read expects.
  for (bool b : {MidiINEnabled, AllowProgramChange, RemoteByKeys, xPlayOctaveLower, MidiInOneNote, xMidiThruEnabled,
                 xPercussionSameAsPitch})
    w.Bool(b);
  w.Int(xFluidBufferSize);
  w.Bytes(xxEmpty);
  w.Bytes(_SoundFontFiles);
  w.Bytes(xSoundFontReverbs);
  w.Bytes(xSoundFontVolumes);
}

// Reads the MIDI block in exactly the order and widths Write emits it.
void tMidiV6file::Read(tRecordReader& r)
{
  for (tMidiInRemoteMessage& m : MidiInRemoteMessages)
    m.Data = r.Int<uint32_t>();
  xMidiINtranspose = r.Int<int16_t>();
  r.Bytes(xVolume);
  xSyncroDelay = r.Int<int32_t>();
  r.Sound(Piano);
  r.Sound(Guitar);
  r.Sound(Metro);
  r.Sound(Metro1beat);
  for (tInstrumentSoundV6& s : RhythmInstr)
    r.Sound(s);
  for (uint16_t& v : StringGroupInstruments)
    v = r.Int<uint16_t>();
  for (bool* b : {&MidiINEnabled, &AllowProgramChange, &RemoteByKeys, &xPlayOctaveLower, &MidiInOneNote,
                  &xMidiThruEnabled, &xPercussionSameAsPitch})
    *b = r.Bool();
  xFluidBufferSize = r.Int<uint16_t>();
  r.Bytes(xxEmpty);
  r.Bytes(_SoundFontFiles);
  r.Bytes(xSoundFontReverbs);
  r.Bytes(xSoundFontVolumes);
}

// ---- tWaveV6file ----------------------------------------------------------------------------

QString tWaveV6file::GetCorrectSound() const
{
  return FieldText(_CorrectSound);
}
void tWaveV6file::SetCorrectSound(const QString& aValue)
{
  SetFieldText(_CorrectSound, aValue);
}
QString tWaveV6file::GetWrongSound() const
{
  return FieldText(_WrongSound);
}
void tWaveV6file::SetWrongSound(const QString& aValue)
{
  SetFieldText(_WrongSound, aValue);
}
QString tWaveV6file::GetClapSound(int aIndex) const
{
  // Only indices 0 and 1 exist; any other index gives an empty string.
  return aIndex == 0 || aIndex == 1 ? FieldText(_ClapSound[size_t(aIndex)]) : QString();
}
void tWaveV6file::SetClapSound(int aIndex, const QString& aValue)
{
  // Other indices are ignored.
  if (aIndex == 0 || aIndex == 1)
    SetFieldText(_ClapSound[size_t(aIndex)], aValue);
}

// Wave block of the record; Read must consume the same fields in the same order and widths.
void tWaveV6file::Write(tRecordWriter& w) const
{
  w.Bool(SoundeffectsEnabled);
  w.Int(x1);
  w.Int(VolumeOut);
  w.Bytes(_CorrectSound);
  w.Bytes(_WrongSound);
  w.Bytes(_ClapSound[0]);
  w.Bytes(_ClapSound[1]);
  w.Bool(xMicWizardCalled);
  w.Bool(LowRangeDetection);
  w.Int(xToneTranspose);
  w.Int(RhythmSensitiv);
  w.Int(xToneMinimumDB);
  w.Int(AutoInsertDelay);
  w.Int(ConcertPitch);
  w.Bytes(x2x3x4);
}

// The widths here must match the types Write was given, for example one byte for x1 and two for
// VolumeOut.
void tWaveV6file::Read(tRecordReader& r)
{
  SoundeffectsEnabled = r.Bool();
  x1 = r.Int<uint8_t>();
  VolumeOut = r.Int<uint16_t>();
  r.Bytes(_CorrectSound);
  r.Bytes(_WrongSound);
  r.Bytes(_ClapSound[0]);
  r.Bytes(_ClapSound[1]);
  xMicWizardCalled = r.Bool();
  LowRangeDetection = r.Bool();
  xToneTranspose = r.Int<int16_t>();
  RhythmSensitiv = r.Int<uint8_t>();
  xToneMinimumDB = r.Int<int8_t>();
  AutoInsertDelay = r.Int<uint16_t>();
  ConcertPitch = r.Int<uint16_t>();
  r.Bytes(x2x3x4);
}

// ---- tFileSettingsV6 ------------------------------------------------------------------------

tFileSettingsV6::tFileSettingsV6()
{
  // Every window starts at the origin with 640 by 480, and entries 8 and 9 are larger.
  // SetDefaultWindowRects later replaces the rectangles of the shared default.
  for (tWindowPosition& p : WindowPositions)
    p = tWindowPosition{0, 0, 640, 480};
  WindowPositions[8] = tWindowPosition{0, 0, 760, 600};
  WindowPositions[9] = tWindowPosition{0, 0, 800, 600};
  using enum tAnswerInstrument;
  using enum tExerciseID;
  // Exercise IDs are one-based, so an exercise's modes sit at index Ord(aID)-1. Each entry holds
  // the allowed answer instruments as a bit set.
  auto set = [this](tExerciseID aID, tAnswerInstruments aModes) {
    _Answermodes[size_t(Ord(aID) - 1)] = uint16_t(aModes.Bits());
  };
  for (tExerciseID id : {excChordId, excIntvalId, excChordInv, excScaleId})
    set(id, {aiMultipleChoice, aiPiano, aiStaff});
  set(excIntvalComp, {aiPiano, aiStaff});
  for (tExerciseID id : {excRhythmImit, excRhythmRead, excRhythmCorr, excRhythmDict})
    set(id, {aiStaff});
  set(excMelodyDict, {aiPiano, aiStaff, aiSolfege});
  set(excChordProg, {aiMultipleChoice, aiStaff, aiSolfege});
  set(excIntvalSing, {aiStaff, aiWave});
  set(excMelodyImit, {aiStaff, aiWave});
  set(excMelodyRead, {aiStaff, aiInstToneNames, aiWave});
}

void tFileSettingsV6::SetUserID(int aValue)
{
  // Accepts 0 to cMaxUserID; other values are reported and the stored ID is left unchanged.
  if (aValue < 0 || aValue > cMaxUserID) {
    kvWarnInternal(QStringLiteral("tFileSettingsV6.SetUserID: out of range aValue:") + Hex6(aValue));
    return;
  }
  // The ID is split over two fields: the low 16 bits and the next 8. Example: 70000 (0x11170)
  // gives low 0x1170 and high 1.
  _UserIDlow = uint16_t(aValue & 0xFFFF);
  _UserIDhi = uint8_t(aValue >> 16);
}

int tFileSettingsV6::GetMidiInRemoteMessageTypeIndex(tMidiInRemoteMessageType aMessageType)
{
  // Only ordinals 0 to 9 are valid indices; larger ones are reported and give -1.
  if (Ord(aMessageType) >= 10) {
    kvWarnInternal(QStringLiteral("tFileSettingsV6.GetMidiInRemoteMessage: aMessageType:%1 (%2) >= 10")
                       .arg(QString::number(Ord(aMessageType)), QString::number(Ord(aMessageType))));
    return -1;
  }
  return Ord(aMessageType);
}

QString tFileSettingsV6::GetLastExSetupLoadSaveDir() const
{
  return FieldText(_LastExSetupLoadSaveDir);
}
void tFileSettingsV6::SetLastExSetupLoadSaveDir(const QString& aValue)
{
  SetFieldText(_LastExSetupLoadSaveDir, aValue);
}
QString tFileSettingsV6::GetLastTutorLoadSaveDir() const
{
  return FieldText(_LastTutorLoadSaveDir);
}
void tFileSettingsV6::SetLastTutorLoadSaveDir(const QString& aValue)
{
  SetFieldText(_LastTutorLoadSaveDir, aValue);
}
QString tFileSettingsV6::GetRecentFile(int aIndex) const
{
  // There are four recent-file slots, 0 to 3. Other indices give an empty string here, and
  // SetRecentFile ignores them.
  return aIndex >= 0 && aIndex < 4 ? FieldText(_RecentFiles[size_t(aIndex)]) : QString();
}
void tFileSettingsV6::SetRecentFile(int aIndex, const QString& aValue)
{
  if (aIndex >= 0 && aIndex < 4)
    SetFieldText(_RecentFiles[size_t(aIndex)], aValue);
}

// Serializes every field in a fixed order into exactly cSize bytes, which the assertion at the end
// checks; FromBytes must read in this same order.
QByteArray tFileSettingsV6::ToBytes() const
{
  tRecordWriter w;
  w.fBytes.reserve(cSize);
  // The low ID bytes come first, so StoredUserID can read them at offset 0 without decoding the
  // record.
  w.Int(_UserIDlow);
  // Each window takes four int32 edges, one state byte, then the Align bytes.
  for (const tWindowPosition& p : WindowPositions) {
    for (int32_t v : {p.Left, p.Top, p.Right, p.Bottom})
      w.Int(v);
    w.Int(p.Window_State);
    w.Bytes(p.Align);
  }
  w.Bytes(xToolVisibles);
  w.Bytes(xLockToolbars);
  w.Bytes(xUserListCols);
  w.Bytes(xUserListDetailedResults);
  w.Int(xUserList_SplitterPercPos);
  w.Bool(xInfoPanelVisible);
  w.Int(x0);
  w.Enum(MetronomeClickType);
  w.Bool(xResults_ShowOnlyBestResultForLesson);
  w.Int(xResults_ShowOnly);
  w.Bytes(xResultListCols);
  w.Int(xSumationperiodMenu);
  w.Int(UserfilterSelection);
  w.Bytes(xTutorListSettings);
  w.Bytes(xFont_Name);
  w.Int(xFont_Charset);
  w.Int(xFont_Size);
  w.Int(xFont_Style);
  w.Bytes(xLanguage);
  w.Int(FilterResultsDaysBack);
  for (uint16_t modes : _Answermodes)
    w.Int(modes);
  w.Int(xExSetupInstrument);
  w.Bytes(xNoteIdentification);
  w.Bool(MouseControlsAccidentals);
  w.Bool(xShowKeySignature);
  w.Bool(xxx_ShowKeyname);
  w.Enum(NoteArticulation);
  w.Bytes(xStaffClef);
  w.Enum(ToneNaming);
  w.Enum(ToneNamingProg);
  w.Bool(xPlayToneOnClick);
  w.Int(xAutoAnswer);
  w.Int(_TransposingInstrument);
  w.Enum(GuitarTuningSelection);
  w.Bytes(GuitarCustomStringTones);
  w.Bool(_GuitarCustomPlayOctaveLower);
  w.Int(GuitarOptions);
  // The MIDI block sits in the middle of the record, so its size moves every field written after
  // it.
  Midi.Write(w);
  w.Enum(GuitarFretboard);
  w.Enum(ToneNamingSinging);
  w.Enum(ToneNamingScales);
  w.Int(_UserIDhi);
  w.Bool(_ShowFirstTone);
  w.Enum(StaffTimeNotationMode);
  w.Bool(xMetronomeVisible);
  w.Bool(xMetronomeSound);
  w.Int(MetronomeSpeed);
  for (bool b :
       {PlayWithMetronome, xStrictWaitForAnswer, _PlayLeadInToRhythm, AutoShowRhythm, _RhythmEvaluateNotelength})
    w.Bool(b);
  Wave.Write(w);
  w.Bool(_AutoReplayQuestion);
  w.Int(AutoReplayQuestionDelay);
  w.Int(AnswerTimeLimit);
  w.Int(MaxPlayQuestion);
  w.Bool(AutoNewQuestion);
  w.Int(AutoNewQuestionDelay);
  w.Bool(AutoNewDisableIfWrong);
  w.Int(xResultCorrectLevel);
  w.Int(xResultWrongLevel);
  w.Bool(PrimaryProfileIsStrings);
  w.Int(xTooltips);
  w.Bool(xIntromusic);
  w.Int(_ShowFirstToneSpecific);
  w.Int(xResultFilterDateRange);
  w.Bool(xTutorEdit_confirmChanges);
  w.Int(xTutorEdit_SplitterPercPos);
  w.Enum(UserClapInstr);
  w.Bytes(_LastExSetupLoadSaveDir);
  w.Bytes(_LastTutorLoadSaveDir);
  for (const auto& f : _RecentFiles)
    w.Bytes(f);
  // Flags are stored as a 32-bit bit set.
  w.Int(uint32_t(Flags.Bits()));
  w.Double(FilterResultsFrom);
  w.Double(FilterResultsTo);
  w.Bytes(xFilterCoursename);
  w.Double(DateAndDurationSum);
  kvAssert(w.fBytes.size() == cSize, "tFileSettingsV6.ToBytes: size");
  return w.fBytes;
}

// Rejects any buffer whose length is not cSize, without changing this object.
bool tFileSettingsV6::FromBytes(const QByteArray& aBytes)
{
  if (aBytes.size() != cSize)
    return false;
  // Decodes into a local copy that starts from the constructor's defaults. The copy is assigned to
  // *this only after the whole record has been read.
  tFileSettingsV6 d;
  tRecordReader r(aBytes.constData());
  d._UserIDlow = r.Int<uint16_t>();
  for (tWindowPosition& p : d.WindowPositions) {
    for (int32_t* v : {&p.Left, &p.Top, &p.Right, &p.Bottom})
      *v = r.Int<int32_t>();
    p.Window_State = r.Int<uint8_t>();
    r.Bytes(p.Align);
  }
  r.Bytes(d.xToolVisibles);
  r.Bytes(d.xLockToolbars);
  r.Bytes(d.xUserListCols);
  r.Bytes(d.xUserListDetailedResults);
  d.xUserList_SplitterPercPos = r.Int<uint8_t>();
  d.xInfoPanelVisible = r.Bool();
  d.x0 = r.Int<uint8_t>();
  // Enum bytes are kept as stored, even when the enumeration names no such value.
  d.MetronomeClickType = r.Enum<tMetronomeClickTypeFileV6>();
  d.xResults_ShowOnlyBestResultForLesson = r.Bool();
  d.xResults_ShowOnly = r.Int<uint8_t>();
  r.Bytes(d.xResultListCols);
  d.xSumationperiodMenu = r.Int<uint16_t>();
  d.UserfilterSelection = r.Int<int16_t>();
  r.Bytes(d.xTutorListSettings);
  r.Bytes(d.xFont_Name);
  d.xFont_Charset = r.Int<int32_t>();
  d.xFont_Size = r.Int<int32_t>();
  d.xFont_Style = r.Int<uint8_t>();
  r.Bytes(d.xLanguage);
  d.FilterResultsDaysBack = r.Int<int32_t>();
  for (uint16_t& modes : d._Answermodes)
    modes = r.Int<uint16_t>();
  d.xExSetupInstrument = r.Int<uint8_t>();
  r.Bytes(d.xNoteIdentification);
  d.MouseControlsAccidentals = r.Bool();
  d.xShowKeySignature = r.Bool();
  d.xxx_ShowKeyname = r.Bool();
  d.NoteArticulation = r.Enum<tNoteArticulationFileV6>();
  r.Bytes(d.xStaffClef);
  d.ToneNaming = r.Enum<tToneNamingFileV6>();
  d.ToneNamingProg = r.Enum<tToneNamingFileV6>();
  d.xPlayToneOnClick = r.Bool();
  d.xAutoAnswer = r.Int<uint8_t>();
  d._TransposingInstrument = r.Int<int8_t>();
  d.GuitarTuningSelection = r.Enum<tStringScheme>();
  r.Bytes(d.GuitarCustomStringTones);
  d._GuitarCustomPlayOctaveLower = r.Bool();
  d.GuitarOptions = r.Int<uint8_t>();
  d.Midi.Read(r);
  d.GuitarFretboard = r.Enum<tStringFretboard>();
  d.ToneNamingSinging = r.Enum<tToneNamingFileV6>();
  d.ToneNamingScales = r.Enum<tToneNamingFileV6>();
  d._UserIDhi = r.Int<uint8_t>();
  d._ShowFirstTone = r.Bool();
  d.StaffTimeNotationMode = r.Enum<tStaffTimeNotationMode>();
  d.xMetronomeVisible = r.Bool();
  d.xMetronomeSound = r.Bool();
  d.MetronomeSpeed = r.Int<int16_t>();
  for (bool* b : {&d.PlayWithMetronome, &d.xStrictWaitForAnswer, &d._PlayLeadInToRhythm, &d.AutoShowRhythm,
                  &d._RhythmEvaluateNotelength})
    *b = r.Bool();
  d.Wave.Read(r);
  d._AutoReplayQuestion = r.Bool();
  d.AutoReplayQuestionDelay = r.Int<uint8_t>();
  d.AnswerTimeLimit = r.Int<uint8_t>();
  d.MaxPlayQuestion = r.Int<uint8_t>();
  d.AutoNewQuestion = r.Bool();
  d.AutoNewQuestionDelay = r.Int<uint8_t>();
  d.AutoNewDisableIfWrong = r.Bool();
  d.xResultCorrectLevel = r.Int<uint8_t>();
  d.xResultWrongLevel = r.Int<uint8_t>();
  d.PrimaryProfileIsStrings = r.Bool();
  d.xTooltips = r.Int<uint32_t>();
  d.xIntromusic = r.Bool();
  d._ShowFirstToneSpecific = r.Int<uint8_t>();
  d.xResultFilterDateRange = r.Int<uint8_t>();
  d.xTutorEdit_confirmChanges = r.Bool();
  d.xTutorEdit_SplitterPercPos = r.Int<uint8_t>();
  d.UserClapInstr = r.Enum<tUserClapInstr>();
  r.Bytes(d._LastExSetupLoadSaveDir);
  r.Bytes(d._LastTutorLoadSaveDir);
  for (auto& f : d._RecentFiles)
    r.Bytes(f);
  d.Flags = tSettingsOptions::FromBits(r.Int<uint32_t>());
  d.FilterResultsFrom = r.Double();
  d.FilterResultsTo = r.Double();
  r.Bytes(d.xFilterCoursename);
  d.DateAndDurationSum = r.Double();
  kvAssert(r.Pos() == size_t(cSize), "tFileSettingsV6.FromBytes: size");
  *this = d;
  return true;
}

// Reads a record's user ID straight from raw bytes: the low 16 bits little-endian from bytes 0 and
// 1, and bits 16 to 23 from byte 2198, the same split SetUserID makes. The caller must pass at
// least 2199 bytes.
int tFileSettingsV6::StoredUserID(const char* aBytes)
{
  const auto* b = reinterpret_cast<const uint8_t*>(aBytes);
  return b[0] + 256 * b[1] + 65536 * b[2198];
}

// One shared default instance, built on first use. Changes made to it, as by
// SetDefaultWindowRects, are seen by every later copy.
tFileSettingsV6& tFileSettingsV6::Default()
{
  static tFileSettingsV6 sDefault;
  return sDefault;
}

// Fits the default window rectangles, centered, to the work area. A work area taller than 850
// gives a height of 90%. A work area at least 1280 wide gives a width of 90%, capped at 1200. The
// height is then held to three quarters of that width. Example 1920 by 1080: window 0 is 1200 by
// 900 at offset 360, 90; windows 1 to 3 and 5 to 9 are 1160 by 860; window 4 is 1400 wide and
// keeps the 860 height set on the step before it.
void tFileSettingsV6::SetDefaultWindowRects(const QRect& aWorkArea)
{
  const double ww = aWorkArea.width();
  const double wh = aWorkArea.height();
  double h = wh > 850 ? std::nearbyint(wh * 0.9) : wh;
  double width0 = ww < 1280 ? ww : std::nearbyint(std::min(ww * 0.9, 1200.0));
  if (h > width0 * 0.75)
    h = std::nearbyint(width0 * 0.75);
  const double h0 = h;
  for (int i = 0; i < 10; ++i) {
    double width;
    if (i == 0)
      width = width0;
    else if (i == 4)
      width = std::min(ww, 1400.0);
    else {
      width = width0 - 40;
      h = h0 - 40;
    }
    // Writes into the shared default instance, so the rectangles reach a user only when that
    // instance is next copied, as in ResetToDefault.
    tWindowPosition& p = Default().WindowPositions[size_t(i)];
    p.Left = aWorkArea.left() + int(std::nearbyint((ww - width) / 2));
    p.Right = p.Left + int(width);
    p.Top = aWorkArea.top() + int(std::nearbyint((wh - h) / 2));
    p.Bottom = p.Top + int(h);
  }
}

// ---- tUserSettings --------------------------------------------------------------------------

double gTodaysDurationSum = 0;
std::unique_ptr<tUserSettings> gUserSettings;

// Supplies the work area for SetDefaultWindowRects: the primary screen's available geometry, or
// 1024 by 768 at the origin when there is no screen. Being a static std::function, it can be
// reassigned.
std::function<QRect()> tUserSettings::fWorkAreaProvider = [] {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
};

tUserSettings::tUserSettings()
{
  ResetToDefault();
}

void tUserSettings::ResetToDefault()
{
  // Copies the shared default, then sets the default sound effect file names.
  D = tFileSettingsV6::Default();
  D.Wave.SetCorrectSound(QStringLiteral("Correct.wav"));
  D.Wave.SetWrongSound(QStringLiteral("Wrong.wav"));
  D.Wave.SetClapSound(0, QStringLiteral("TapClap.wav"));
  D.Wave.SetClapSound(1, QStringLiteral("TapPiano.wav"));
}

void tUserSettings::SetFlag(tSettingsOption aFlag, bool aChecked)
{
  // Flags outside the enumeration's range are ignored.
  if (EnumInRange<tSettingsOption>(Ord(aFlag)))
    D.Flags.Set(aFlag, aChecked);
}

namespace {

// The index of the first whole record from the stream's start that carries aUserID (-1: none),
// reading record by record; a short tail is never searched. aWhole receives the number of whole
// records read (all of them when none matched).
int FindRecord(QIODevice& aFile, int aUserID, QByteArray& aRecord, int& aWhole)
{
  aWhole = 0;
  if (!aFile.seek(0))
    return -1;
  // Stops at the first short read. On a miss, aRecord then holds those trailing bytes, possibly
  // none, which SaveToFile keeps aside.
  while ((aRecord = aFile.read(tFileSettingsV6::cSize)).size() == tFileSettingsV6::cSize) {
    if (tFileSettingsV6::StoredUserID(aRecord.constData()) == aUserID)
      return aWhole;
    ++aWhole;
  }
  return -1;
}

// Moves the bytes after the last whole record aside, beside the settings file.
void KeepTailAside(const QString& aFileName, const QByteArray& aTail)
{
  // The name of the copy comes from OSDamagedFileName. The warning is issued even if the copy
  // cannot be written.
  const QString aside = OSDamagedFileName(aFileName);
  QFile file(aside);
  if (file.open(QIODevice::WriteOnly))
    file.write(aTail);
  kvWarnInternal(QStringLiteral("tUserSettings.SaveToFile: %1 bytes after the last whole record kept in %2")
                     .arg(aTail.size())
                     .arg(aside));
}

}  // namespace

bool tUserSettings::LoadFromFile(int aUserID)
{
  const QString fileName = gPath.SettingFile();
  try {
    bool opened = false;
    QByteArray record;
    bool found = false;
    try {
      if (auto file = tSharedFiles::OpenForRead(fileName, true)) {
        opened = true;
        int whole = 0;
        // Looks for the user's own record first. For IDs above 1, it then falls back to the record
        // of user 1.
        found =
            FindRecord(*file, aUserID, record, whole) >= 0 || (aUserID > 1 && FindRecord(*file, 1, record, whole) >= 0);
      }
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException, QStringLiteral("Error loading program settings"), e);
    }
    // A found record that fails to decode is treated like an absent one.
    if (found && D.FromBytes(record)) {
      // DateAndDurationSum carries a day number in its whole part and that day's accumulated
      // duration in its fraction, and only a sum from today is carried over. Example: with today
      // at 45000, a stored 45000.25 gives 0.25 and a stored 44999.5 gives 0.
      gTodaysDurationSum = 0;
      const double today = std::floor(gClock().Now());
      if (D.DateAndDurationSum > 0 && std::floor(D.DateAndDurationSum) == today)
        gTodaysDurationSum = D.DateAndDurationSum - today;
      return true;
    }
    // Rectangles are fitted before ResetToDefault copies the shared default, so the defaults
    // include them.
    tFileSettingsV6::SetDefaultWindowRects(fWorkAreaProvider());
    ResetToDefault();
    // An existing file without a usable record is left alone. Only a file that could not be opened
    // for reading gets a default record appended.
    if (opened)
      return false;
    auto out = tSharedFiles::OpenForWrite(fileName, gProgStr.Lines(5038), false);
    bool written = false;
    if (out) {
      // Appends at the current end of the file.
      out->seek(out->size());
      // Succeeds only if all cSize bytes were written and the commit worked.
      written = out->write(D.ToBytes()) == tFileSettingsV6::cSize && out->Commit();
    }
    if (!written)
      OSShowMessage(tOSMessageType::omtException, 1,
                    QStringLiteral("Error saving program settings. Do you have sufficient file rights?"), fileName);
    return written;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tUserSettings.LoadFromFile"), e);
    return false;
  }
}

// Overwrites the user's record in place, or adds one at the last whole-record boundary. Each
// record keeps its fixed position of index times cSize.
bool tUserSettings::SaveToFile(int aUserID)
{
  const QString fileName = gPath.SettingFile();
  auto file = tSharedFiles::OpenForWrite(fileName, gProgStr.Lines(5038), false);
  if (!file)
    return false;
  QByteArray record;
  int whole = 0;
  int n = FindRecord(*file, aUserID, record, whole);
  if (n < 0) {
    // A new record goes at the last whole-record boundary; bytes of a cut-short record there
    // are kept aside, so that this and every later record stays aligned.
    n = whole;
    // Example: three whole records followed by a cut-short one give a boundary of 3 times cSize.
    // The tail is saved and cut off, and the new record becomes index 3.
    const qsizetype boundary = qsizetype(whole) * tFileSettingsV6::cSize;
    if (file->size() > boundary) {
      KeepTailAside(fileName, record);
      // The save is abandoned if the tail cannot be cut off.
      if (!file->resize(boundary))
        return false;
    }
  }
  // The ID is set on a copy, so D keeps its own ID.
  tFileSettingsV6 copy = D;
  copy.SetUserID(aUserID);
  // Commit runs only after a successful seek and a full write.
  return file->seek(qsizetype(n) * tFileSettingsV6::cSize) && file->write(copy.ToBytes()) == tFileSettingsV6::cSize &&
         file->Commit();
}

// Marks the user's record as deleted by zeroing the bytes StoredUserID reads, so the record then
// reads as user ID 0. The record stays in place, so later records do not move. A user with no
// record counts as success.
bool tUserSettings::DeleteSettings(int aUserID)
{
  auto file = tSharedFiles::OpenForWrite(gPath.SettingFile(), gProgStr.Lines(5039), false);
  if (!file)
    return false;
  QByteArray record;
  int whole = 0;
  const int n = FindRecord(*file, aUserID, record, whole);
  if (n < 0)
    return true;
  const qsizetype at = qsizetype(n) * tFileSettingsV6::cSize;
  const char zero[2] = {0, 0};
  return file->seek(at) && file->write(zero, 2) == 2 && file->seek(at + 2198) && file->write(zero, 1) == 1 &&
         file->Commit();
}

// Reads a per-exercise or global switch into aChecked. Returns false, leaving aChecked untouched,
// for settings that are not switches.
bool tUserSettings::GetControlledSettingBool(tControlledSetting aControlledSetting, tExerciseID aExerciseID,
                                             bool& aChecked) const
{
  using enum tControlledSetting;
  using enum tAnswerInstrument;
  // Exercise IDs are one-based. Only slots 0 to 13 have answer modes; other exercises read as
  // unchecked.
  const int slot = Ord(aExerciseID) - 1;
  auto mode = [&](tAnswerInstrument aInstrument) {
    if (slot < 0 || slot >= 14)
      return false;
    return tAnswerInstruments::FromBits(D._Answermodes[size_t(slot)]).Contains(aInstrument);
  };
  switch (aControlledSetting) {
    case lsMultipleChoice: aChecked = mode(aiMultipleChoice); return true;
    case lsPiano: aChecked = mode(aiPiano); return true;
    case lsGuitar: aChecked = mode(aiGuitar); return true;
    case lsStaff: aChecked = mode(aiStaff); return true;
    case lsSolfege: aChecked = mode(aiSolfege); return true;
    case lsInstToneNames: aChecked = mode(aiInstToneNames); return true;
    case lsInstToneLadder: aChecked = mode(aiInstToneLadder); return true;
    case lsWave: aChecked = mode(aiWave); return true;
    case lsMidiIn: aChecked = D.Midi.MidiINEnabled; return true;
    case lsShowClaps: aChecked = D.Flags.Contains(tSettingsOption::settingShowClaps); return true;
    case lsShowPitchCurve: aChecked = D.Flags.Contains(tSettingsOption::settingShowPitchCurve); return true;
    // Melody imitation has its own play-first-tone flag; every other exercise shares one.
    case lsPlayFirstTone:
      aChecked =
          D.Flags.Contains(aExerciseID == tExerciseID::excMelodyImit ? tSettingsOption::settingPlayFirstToneImitation
                                                                     : tSettingsOption::settingPlayFirstTone);
      return true;
    case lsShowFirstTone:
      // Interval singing uses bit 0 of _ShowFirstToneSpecific; the others share _ShowFirstTone.
      aChecked = aExerciseID == tExerciseID::excIntvalSing ? (D._ShowFirstToneSpecific & 1) != 0 : D._ShowFirstTone;
      return true;
    case lsEvaluateLength: aChecked = D._RhythmEvaluateNotelength; return true;
    case lsAutoNewQuestion: aChecked = D.AutoNewQuestion; return true;
    case lsPlayQuestionWithMetro: aChecked = D.PlayWithMetronome; return true;
    case lsPlayCountIn: aChecked = D._PlayLeadInToRhythm; return true;
    case lsAutoReplayQuestion: aChecked = D._AutoReplayQuestion; return true;
    default: return false;
  }
}

// Counterpart of GetControlledSettingBool that writes the same fields; it returns false only for
// settings that are not switches.
bool tUserSettings::SetControlledSettingBool(tControlledSetting aControlledSetting, tExerciseID aExerciseID,
                                             bool aChecked)
{
  using enum tControlledSetting;
  using enum tAnswerInstrument;
  const int slot = Ord(aExerciseID) - 1;
  auto mode = [&](tAnswerInstrument aInstrument) {
    if (slot >= 0 && slot < 14) {
      // Sets or clears the instrument's bit in the exercise's mask. Example: Ord 2 on a mask of
      // 0b0001 gives 0b0101 when checked. An exercise outside slots 0 to 13 changes nothing but
      // still reports true.
      const uint16_t bit = uint16_t(1u << Ord(aInstrument));
      D._Answermodes[size_t(slot)] =
          uint16_t(aChecked ? D._Answermodes[size_t(slot)] | bit : D._Answermodes[size_t(slot)] & ~bit);
    }
    return true;
  };
  switch (aControlledSetting) {
    case lsMultipleChoice: return mode(aiMultipleChoice);
    case lsPiano: return mode(aiPiano);
    case lsGuitar: return mode(aiGuitar);
    case lsStaff: return mode(aiStaff);
    case lsSolfege: return mode(aiSolfege);
    case lsInstToneNames: return mode(aiInstToneNames);
    case lsInstToneLadder: return mode(aiInstToneLadder);
    case lsWave: return mode(aiWave);
    case lsMidiIn: D.Midi.MidiINEnabled = aChecked; return true;
    case lsShowClaps: D.Flags.Set(tSettingsOption::settingShowClaps, aChecked); return true;
    case lsShowPitchCurve: D.Flags.Set(tSettingsOption::settingShowPitchCurve, aChecked); return true;
    case lsPlayFirstTone:
      D.Flags.Set(aExerciseID == tExerciseID::excMelodyImit ? tSettingsOption::settingPlayFirstToneImitation
                                                            : tSettingsOption::settingPlayFirstTone,
                  aChecked);
      return true;
    case lsShowFirstTone:
      if (aExerciseID == tExerciseID::excIntvalSing)
        D._ShowFirstToneSpecific = uint8_t((D._ShowFirstToneSpecific & ~1) | (aChecked ? 1 : 0));
      else
        D._ShowFirstTone = aChecked;
      return true;
    case lsEvaluateLength: D._RhythmEvaluateNotelength = aChecked; return true;
    case lsAutoNewQuestion: D.AutoNewQuestion = aChecked; return true;
    case lsPlayQuestionWithMetro: D.PlayWithMetronome = aChecked; return true;
    case lsPlayCountIn: D._PlayLeadInToRhythm = aChecked; return true;
    case lsAutoReplayQuestion: D._AutoReplayQuestion = aChecked; return true;
    default: return false;
  }
}

namespace {
// Picks which of the four tone-naming fields an exercise uses, as a member pointer, so the integer
// getter and setter share one mapping. Exercises not listed use ToneNaming.
tToneNamingFileV6 tFileSettingsV6::*ToneNamingField(tExerciseID aExerciseID)
{
  using enum tExerciseID;
  switch (aExerciseID) {
    case excScaleId: return &tFileSettingsV6::ToneNamingScales;
    case excMelodyDict:
    case excIntvalSing:
    case excMelodyRead:
    case excMelodyImit: return &tFileSettingsV6::ToneNamingSinging;
    case excChordProg: return &tFileSettingsV6::ToneNamingProg;
    default: return &tFileSettingsV6::ToneNaming;
  }
}
}  // namespace

int tUserSettings::GetControlledSettingInt(tControlledSetting aControlledSetting, tExerciseID aExerciseID) const
{
  using enum tControlledSetting;
  switch (aControlledSetting) {
    // Three-way code: 0 off, 1 on and disabled after a wrong answer, 2 on.
    case lsAutoNewQuestion: return !D.AutoNewQuestion ? 0 : D.AutoNewDisableIfWrong ? 1 : 2;
    case lsMaxPlayQuestion: return D.MaxPlayQuestion;
    case lsAnswerTimeLimit: return D.AnswerTimeLimit;
    case lsNoteArticulation: return Ord(D.NoteArticulation);
    case lsToneNaming: return Ord(D.*ToneNamingField(aExerciseID));
    case lsAutoNewQuestionDelay: return D.AutoNewQuestionDelay;
    case lsAutoReplayQuestionDelay: return D.AutoReplayQuestionDelay;
    // Settings without an integer value give -1.
    default: return -1;
  }
}

void tUserSettings::SetControlledSettingInt(tControlledSetting aControlledSetting, tExerciseID aExerciseID, int aValue)
{
  using enum tControlledSetting;
  // Byte-sized fields take only the low 8 bits, so 300 is stored as 44.
  const uint8_t low = uint8_t(aValue & 0xFF);
  switch (aControlledSetting) {
    case lsAutoNewQuestion:
      // Only 0, 1 and 2 are accepted, and other values change nothing. 0 turns the feature off and
      // leaves AutoNewDisableIfWrong as it was.
      if (aValue == 0)
        D.AutoNewQuestion = false;
      else if (aValue == 1 || aValue == 2) {
        D.AutoNewQuestion = true;
        D.AutoNewDisableIfWrong = aValue == 1;
      }
      return;
    case lsMaxPlayQuestion: D.MaxPlayQuestion = low; return;
    case lsAnswerTimeLimit: D.AnswerTimeLimit = low; return;
    // Stored as the raw byte, even when the enumeration names no such value.
    case lsNoteArticulation: D.NoteArticulation = static_cast<tNoteArticulationFileV6>(low); return;
    case lsToneNaming: D.*ToneNamingField(aExerciseID) = static_cast<tToneNamingFileV6>(low); return;
    case lsAutoNewQuestionDelay: D.AutoNewQuestionDelay = low; return;
    case lsAutoReplayQuestionDelay: D.AutoReplayQuestionDelay = low; return;
    default: return;
  }
}

QString tUserSettings::GetLastDir(bool aIsCourse) const
{
  // Courses use the tutor directory; other setups use the exercise-setup directory.
  return aIsCourse ? D.GetLastTutorLoadSaveDir() : D.GetLastExSetupLoadSaveDir();
}

namespace {
// The entry of StringGroupInstruments of a string profile; -1 for the other profiles.
int StringGroupEntry(tSoundProfileID aProfileID)
{
  using enum tSoundProfileID;
  switch (aProfileID) {
    case spGuitar:
    case spMandolin: return 1;
    case spBass: return 2;
    case spViolin: return 3;
    case spCello: return 4;
    case spBanjo: return 5;
    case spCustomString: return 0;
    default: return -1;
  }
}
}  // namespace

// String profiles share every part of the guitar sound except the instrument, which comes from
// their StringGroupInstruments entry; guitar and mandolin share entry 1. Unsupported profiles are
// reported and fall back to the piano sound.
tInstrumentSoundV6 tUserSettings::GetSoundProfile(tSoundProfileID aProfileID) const
{
  using enum tSoundProfileID;
  const int entry = StringGroupEntry(aProfileID);
  if (entry >= 0) {
    tInstrumentSoundV6 sound = D.Midi.Guitar;
    sound.Instrument = D.Midi.StringGroupInstruments[size_t(entry)];
    return sound;
  }
  switch (aProfileID) {
    case spPiano: return D.Midi.Piano;
    case spMetronome: return D.Midi.Metro;
    case spMetronomeBeat: return D.Midi.Metro1beat;
    case spClap: return D.Midi.RhythmInstr[0];
    case spClapSustained: return D.Midi.RhythmInstr[1];
    default:
      kvWarnInternal(QStringLiteral("tFileSettingsV6.GetSoundProfile: Unsupported ProfileID:sp") +
                     SoundProfileIDText(aProfileID));
      return D.Midi.Piano;
  }
}

void tUserSettings::SetSoundProfile(tSoundProfileID aProfileID, const tInstrumentSoundV6& aValue)
{
  using enum tSoundProfileID;
  const int entry = StringGroupEntry(aProfileID);
  // Stores the instrument in the profile's entry and the rest into Guitar, keeping Guitar's own
  // Instrument. Changing the channel or any other part of one string profile therefore changes it
  // for every string profile.
  if (entry >= 0) {
    D.Midi.StringGroupInstruments[size_t(entry)] = aValue.Instrument;
    const uint16_t instrument = D.Midi.Guitar.Instrument;
    D.Midi.Guitar = aValue;
    D.Midi.Guitar.Instrument = instrument;
    return;
  }
  switch (aProfileID) {
    case spPiano: D.Midi.Piano = aValue; return;
    case spMetronome: D.Midi.Metro = aValue; return;
    case spMetronomeBeat: D.Midi.Metro1beat = aValue; return;
    case spClap: D.Midi.RhythmInstr[0] = aValue; return;
    case spClapSustained: D.Midi.RhythmInstr[1] = aValue; return;
    // Unsupported profiles are reported and nothing changes.
    default:
      kvWarnInternal(QStringLiteral("tFileSettingsV6.SetSoundProfile: Unsupported ProfileID:sp") +
                     SoundProfileIDText(aProfileID));
      return;
  }
}
