// Exercise-setup sections and Base64 setup texts. The first input byte chooses the exercise
// (bits 0-2: one of the seven chord kinds), the lesson version (bits 3-5: lv60 .. lv72, others
// lv72) and the form (bit 6: the rest is a Base64 text, else the stream section itself).
// What was accepted is used (titles, comparison) and stored again; an lv72 section stored again
// must load back equal.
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

constexpr tExerciseID cChordKinds[8] = {tExerciseID::excChordId,  tExerciseID::excIntvalId,  tExerciseID::excIntvalComp,
                                        tExerciseID::excChordInv, tExerciseID::excScaleId,   tExerciseID::excChordProg,
                                        tExerciseID::excIntvalSing, tExerciseID::excChordId};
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
  const tExerciseID exercise = cChordKinds[aData[0] & 7];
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
  tUniqueIntegerList custom;
  if (setup->UsesCustomizedTones())
    setup->AsChord()->GetCustomIndexes(custom);
  setup->AsChord()->VerifySelectedChords();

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
    if (!again->IsEqual(*setup))
      std::abort();
  }
  return 0;
}
