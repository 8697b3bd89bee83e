// Exercise-setup sections and Base64 setup texts. The first input byte chooses the exercise
// (bits 0-2: one of the seven chord kinds, or with bit 7 set one of the rhythm and melody kinds),
// the lesson version (bits 3-5: lv60 .. lv72, others lv72) and the form (bit 6: the rest is a
// Base64 text, else the stream section itself).
// What was accepted is used (titles, comparison, settings) and stored again. An lv72 chord
// section stored again must load back equal; an lv72 rhythm or melody section stored again must
// store the same bytes once more and load back equal.
#include "kvFuzzSupport.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "setup/uExSetup.h"
#include "theory/uToneLibrary.h"

#include <QBuffer>

#include <cstdlib>
#include <stdexcept>

namespace {

// Setup sections in course files are small; larger inputs only slow the search down.
constexpr size_t cMaxInput = 16 * 1024;

constexpr tExerciseID cChordKinds[8] = {
    tExerciseID::excChordId, tExerciseID::excIntvalId,  tExerciseID::excIntvalComp, tExerciseID::excChordInv,
    tExerciseID::excScaleId, tExerciseID::excChordProg, tExerciseID::excIntvalSing, tExerciseID::excChordId};
constexpr tExerciseID cScoreKinds[8] = {
    tExerciseID::excRhythmImit, tExerciseID::excRhythmRead, tExerciseID::excRhythmCorr, tExerciseID::excRhythmDict,
    tExerciseID::excMelodyDict, tExerciseID::excMelodyRead, tExerciseID::excMelodyImit, tExerciseID::excRhythmImit};
constexpr tLessonVersion cVersions[8] = {tLessonVersion::lv60, tLessonVersion::lv61, tLessonVersion::lv63,
                                         tLessonVersion::lv70, tLessonVersion::lv71, tLessonVersion::lv72,
                                         tLessonVersion::lv72, tLessonVersion::lv72};

bool Load(tExSetupBase& aSetup, QIODevice& aStream, tLessonVersion aVersion)
{
  try {
    return aSetup.LoadFromStream(aStream, aVersion);
  } catch (const eUnsupportedFeature&) {
  } catch (const eAssertionFailed&) {
  }
  return false;
}

QByteArray Stored(tExSetupBase& aSetup, tLessonVersion aVersion)
{
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  aSetup.SaveToStream(out, aVersion);
  return bytes;
}

// What the screens and generators ask of a rhythm or melody setup.
void UseScoreSetup(tExSetupBase& aSetup)
{
  tScoreLibExSetup* scoreLib = aSetup.AsScoreLib();
  (void)scoreLib->GetHasRhythm();
  (void)scoreLib->GetSupportedSettings();
  (void)scoreLib->ValidateData();
  (void)scoreLib->NoteTypesInUse();
  (void)scoreLib->TimeSignature();
  int32_t tempo = 0;
  (void)scoreLib->GetTempo(tempo);
  if (tMelodyExSetup* melody = dynamic_cast<tMelodyExSetup*>(&aSetup)) {
    (void)melody->GetPlayTonicScaleMode();
    (void)melody->GetPlayTonicScaleTones();
    (void)melody->GetNoteDurationAtTempoStr();
    (void)melody->PlayTonicType();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  gToneLibrary = std::make_unique<tToneLibrary>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize < 1 || aSize > cMaxInput)
    return 0;
  const bool chord = (aData[0] & 0x80) == 0;
  const tExerciseID exercise = chord ? cChordKinds[aData[0] & 7] : cScoreKinds[aData[0] & 7];
  const tLessonVersion version = cVersions[(aData[0] >> 3) & 7];
  const bool base64 = (aData[0] & 0x40) != 0;
  const QByteArray body = FuzzBytes(aData + 1, aSize - 1);

  auto setup = tExSetupBase::CreateType(exercise);
  bool loaded = false;
  if (base64)
    loaded = setup->SetAsBase64(version, QString::fromLatin1(body));
  else {
    QByteArray bytes = body;
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    loaded = Load(*setup, stream, version);
  }
  if (!loaded)
    return 0;

  (void)setup->GetAutoTitle();
  (void)setup->GetAutoDescription();
  (void)setup->IsEqual(*setup);
  if (chord) {
    tUniqueIntegerList custom;
    if (setup->UsesCustomizedTones())
      setup->AsChord()->GetCustomIndexes(custom);
    setup->AsChord()->VerifySelectedChords();
  } else
    UseScoreSetup(*setup);

  QByteArray stored;
  QBuffer out(&stored);
  out.open(QIODevice::ReadWrite);
  try {
    setup->SaveToStream(out, version);
  } catch (const eUnsupportedFeature&) {
    return 0;
  } catch (const eAssertionFailed&) {
    return 0;  // values a version cannot hold (a key mode without V6 code)
  }
  if (version == tLessonVersion::lv72) {
    out.seek(0);
    auto again = tExSetupBase::CreateType(exercise);
    if (!Load(*again, out, version))
      std::abort();
    again->SetQuestionCount(setup->QuestionCount());  // the Base64 text carries it, the section not
    if (chord) {
      if (!again->IsEqual(*setup))
        std::abort();
      return 0;
    }
    // A melody setup without transposition stores the user's voice as its tone range, so the
    // first reload may differ from what was read; from then on the section is a fixed point.
    const QByteArray second = Stored(*again, version);
    if (second != stored)
      std::abort();
    QByteArray bytes = second;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    auto third = tExSetupBase::CreateType(exercise);
    if (!Load(*third, in, version))
      std::abort();
    third->SetQuestionCount(again->QuestionCount());
    if (!third->IsEqual(*again))
      std::abort();
  }
  return 0;
}
