/*
 * Pins down the stored and derived forms of the basic definitions. These are enum ordinals written
 * to files, the exercise classification table and its four-byte packing, the voice-list version
 * byte, cloud API version parsing, frequency/MIDI conversion and the tAppStateInfo builders. The
 * classification tests go both ways, from an exercise id to a tExerciseType and back, so a change
 * to the table, the packing or the reverse lookup shows up as a mismatch. The last test checks
 * cExerciseDisplayOrder against ExerciseDisplayPosition for all 15 listed ids.
 */
#include "foundation/uBasicDef.h"
#include "foundation/uBasicDef_Order.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(BasicDef, StoredOrdinalsStayPut)
{
  // Ordinals are stored in files; a value inserted in the wrong place shifts them all.
  EXPECT_EQ(Ord(tExerciseID::excMelodyImit), 14);
  EXPECT_EQ(Ord(tExSourceMaterial::esmLibScale), 12);
  EXPECT_EQ(Ord(tExAnswerType::eatNotateRhythm), 7);
  EXPECT_EQ(Ord(tAnswerInputMethod::aipAudio), 11);
  EXPECT_EQ(Ord(tLessonVersion::lvFuture), 7);
  EXPECT_EQ(Ord(tCloudApiVersion::cavApi12), 4);
  EXPECT_EQ(Ord(tAppStateInfoId::asiSettings), 5);
  EXPECT_EQ(Ord(tWindowShowing::wsHelpOverlay), 34);
  EXPECT_EQ(Ord(tAppStateChanged::ascSettings), 29);
  EXPECT_EQ(Ord(tExerciseProperty::epUsesMidiPlayerEventList), 21);

  const tAnswerInputMethods methods{tAnswerInputMethod::aipStaff, tAnswerInputMethod::aipMidi};
  // The mask sets one bit per ordinal: aipStaff is bit 1 and aipMidi is bit 10.
  EXPECT_EQ(methods.Bits(), (1u << 1) | (1u << 10));
}

TEST(BasicDef, EveryTableRowMapsBackToItsExercise)
{
  // For every id, a row built with esmNotSet equals the table row. The row maps back to its id,
  // and the packed cardinal from ExerciseIDToExerciseType equals the one packed from the row and
  // unpacks to the same row.
  for (int i = 0; i < EnumCount<tExerciseID>(); ++i) {
    const auto id = EnumFromOrd<tExerciseID>(i);
    tExerciseType type;
    type.SetFromExerciseID(id, tExSourceMaterial::esmNotSet);
    EXPECT_EQ(type, cExerciseTypeTable[id]) << i;
    EXPECT_EQ(ExerciseTypeToExerciseID(type), id) << i;

    const uint32_t stored = ExerciseIDToExerciseType(id, tExSourceMaterial::esmNotSet);
    EXPECT_EQ(stored, ExerciseTypeToCardinal(type)) << i;
    EXPECT_EQ(CardinalToExerciseType(stored), type) << i;
  }
}

TEST(BasicDef, StoredClassificationIsFourBytesInFieldOrder)
{
  // excChordId: esmLibChord (9), exmNoModification (1), eqpPlayContent (1), eatIdentifyLibItem (1).
  EXPECT_EQ(ExerciseIDToExerciseType(tExerciseID::excChordId, tExSourceMaterial::esmNotSet), 0x01010109u);

  // Unpacked from the low byte up: source material 6, modifier 3, presentation 4, answer type 7
  // (the eatNotateRhythm ordinal pinned above).
  const tExerciseType type = CardinalToExerciseType(0x07040306u);
  EXPECT_EQ(type.fSourceMaterial, tExSourceMaterial::esmLibScore);
  EXPECT_EQ(type.fSourceModifier, tExSourceModifier::exmAddRhythmErrors);
  EXPECT_EQ(type.fQuestionPresentation, tExQuestionPresentation::eqpPlayShowVariants);
  EXPECT_EQ(type.fAnswerType, tExAnswerType::eatNotateRhythm);
}

TEST(BasicDef, ClassificationWithOverriddenSourceOrOddCombination)
{
  using enum tExerciseID;
  using enum tExSourceMaterial;
  struct tCase
  {
    tExerciseID fRow;
    tExSourceMaterial fOverride;
    tExerciseID fExpected;
  };
  // The override always replaces the row's source material. The reverse lookup keeps the id for
  // compatible sources and gives excNone for incompatible ones; for library sources the source
  // itself picks the exercise, so chord becomes scale identification.
  const tCase cases[] = {
      {excRhythmRead, esmLibScore, excRhythmRead},        // another rhythm source
      {excRhythmCorr, esmGenPitchRhythm, excRhythmCorr},  // ditto
      {excRhythmDict, esmGenRhythm, excRhythmDict},
      {excMelodyImit, esmGenPitch, excMelodyImit},  // another pitch source
      {excMelodyDict, esmLibScore, excMelodyDict},
      {excMelodyRead, esmAnyRhythm, excNone},  // a rhythm source cannot be sung
      {excRhythmImit, esmAnyPitch, excNone},
      {excChordId, esmLibScale, excScaleId},  // the library source decides
      {excIntvalComp, esmLibChord, excNone},
      {excIntvalSing, esmLibInterval, excNone},
      {excNone, esmLibChord, excNone},
  };
  for (const tCase& c : cases) {
    tExerciseType type;
    type.SetFromExerciseID(c.fRow, c.fOverride);
    EXPECT_EQ(type.fSourceMaterial, c.fOverride);
    EXPECT_EQ(ExerciseTypeToExerciseID(type), c.fExpected) << Ord(c.fRow) << " " << Ord(c.fOverride);
  }

  // Showing a chord to be identified is no listed exercise, so the lookup gives excNone rather
  // than the nearest row.
  tExerciseType type;
  type.SetValues(esmLibChord, tExSourceModifier::exmNoModification, tExQuestionPresentation::eqpShowContent,
                 tExAnswerType::eatIdentifyLibItem);
  EXPECT_EQ(ExerciseTypeToExerciseID(type), excNone);
  EXPECT_EQ(ExerciseTypeToExerciseID(tExerciseType{}), excNone);
  // Codes outside the enumerations, as a damaged stored value may carry.
  EXPECT_EQ(ExerciseTypeToExerciseID(CardinalToExerciseType(0xFFFFFFFFu)), excNone);
}

TEST(BasicDef, VoiceListVersionByte)
{
  using enum tVoiceListVersion;
  // Bytes 1 to 3 read as versions directly, 60 and 80 are also accepted, and every other non-zero
  // byte is vlvFuture. Writing is not symmetric: vlv60 writes 60, vlv80in60 writes 80 and vlv80
  // writes 3. Each of the three still reads back to itself.
  const std::pair<uint8_t, tVoiceListVersion> reading[] = {
      {0, vlvNotSet}, {1, vlv60},      {2, vlv80in60},  {3, vlv80},      {4, vlvFuture},
      {60, vlv60},    {61, vlvFuture}, {80, vlv80in60}, {79, vlvFuture}, {255, vlvFuture},
  };
  for (const auto& [byte, version] : reading)
    EXPECT_EQ(ByteToVoiceListVersion(byte), version) << int(byte);

  EXPECT_EQ(VoiceListVersionToByte(vlv60), 60);
  EXPECT_EQ(VoiceListVersionToByte(vlv80in60), 80);
  EXPECT_EQ(VoiceListVersionToByte(vlv80), 3);
  EXPECT_EQ(VoiceListVersionToByte(vlvNotSet), 0);
  for (tVoiceListVersion v : {vlv60, vlv80in60, vlv80})
    EXPECT_EQ(ByteToVoiceListVersion(VoiceListVersionToByte(v)), v);
}

TEST(BasicDef, CloudApiVersionFromText)
{
  using enum tCloudApiVersion;
  struct tCase
  {
    const char* fText;
    tCloudApiVersion fDefault;
    tCloudApiVersion fExpected;
  };
  // Only exact texts are recognised: an empty text, a trailing blank or an unknown version such as
  // "1.3" gives the default passed in, and "?" gives cavRequest.
  const tCase cases[] = {
      {"", cavApi11, cavApi11},     {"1.2", cavNotSet, cavApi12},   {"1.1", cavNotSet, cavApi11},
      {"?", cavNotSet, cavRequest}, {"1.1 ", cavDetect, cavDetect}, {"1.3", cavApi12, cavApi12},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(StrToCloudApiVersion(QString::fromUtf8(c.fText), c.fDefault), c.fExpected) << c.fText;
}

TEST(BasicDef, FreqToMidiBoundsAndKnownTones)
{
  struct tCase
  {
    double fFreq;
    double fConcert;
    int fTone;
    int fCents;
  };
  // Frequencies at 9.0 Hz and below or at 12500 Hz and above give tone -1 and 0 cents. 440 Hz
  // against a 415 Hz concert pitch is 1200 * log2(440 / 415) = 101.4 cents above tone 69, so tone
  // 70 and +1 cent.
  const tCase cases[] = {
      {440.0, 440.0, 69, 0}, {9.0, 440.0, -1, 0},     {12500.0, 440.0, -1, 0},
      {8.0, 440.0, -1, 0},   {20000.0, 440.0, -1, 0}, {261.6256, 440.0, 60, 0},
      {880.0, 440.0, 81, 0}, {415.0, 415.0, 69, 0},   {440.0, 415.0, 70, 1},  // 101.4 cents above A at 415
  };
  for (const tCase& c : cases) {
    // The sentinel 99 shows that both outputs are written, even for a rejected frequency.
    int tone = 99;
    int cents = 99;
    tPitchData::FreqToMidi(c.fFreq, c.fConcert, tone, cents);
    EXPECT_EQ(tone, c.fTone) << c.fFreq;
    EXPECT_EQ(cents, c.fCents) << c.fFreq;
  }
}

TEST(BasicDef, FreqToMidiDeviationStaysWithinHalfATone)
{
  // Sweep 9.5 Hz .. 12 kHz in steps of 7 cents; tone and cents together give the pitch, and
  // the deviation never leaves -50 .. +50.
  for (double concert : {440.0, 880.0})
    for (double cents = -4000; cents < 7000; cents += 7) {
      // The sweep steps 7 cents at a time from 440 Hz, skipping frequencies outside (9.5, 12000).
      // exact is the pitch in cents on the MIDI scale, so tone*100 + dev must match it within a
      // cent.
      const double freq = 440.0 * std::pow(2.0, cents / 1200.0);
      if (freq <= 9.5 || freq >= 12000.0)
        continue;
      const double exact = 1200.0 * std::log2(freq / concert) + 6900.0;
      int tone = 0;
      int dev = 0;
      tPitchData::FreqToMidi(freq, concert, tone, dev);
      ASSERT_GE(dev, -50) << freq << " at " << concert;
      ASSERT_LE(dev, 50) << freq << " at " << concert;
      EXPECT_NEAR(tone * 100 + dev, exact, 1.0) << freq << " at " << concert;
    }

  // Exactly halfway between two tones (x = 76.5 and 77.5 as 32-bit floats): whichever tone is
  // chosen, the deviation points back to the same pitch.
  for (double half : {76.5, 77.5}) {
    int tone = 0;
    int dev = 0;
    // At exactly halfway, 7650 may come out as 76 + 50 or 77 - 50; either way the sum must equal
    // the pitch.
    tPitchData::FreqToMidi(440.0 * std::pow(2.0, (half - 69.0) / 12.0), 440.0, tone, dev);
    EXPECT_EQ(tone * 100 + dev, int(half * 100)) << half;
  }

  // Below tone 0 (high concert pitch, low frequency): -9.4 is tone -9 and 40 cents below it.
  int tone = 0;
  int dev = 0;
  // The pitch is 69 - 78.4 = -9.4. The tone is rounded to the nearest (-9, -40 cents) rather than
  // floored (-10, +60 cents).
  tPitchData::FreqToMidi(880.0 * std::pow(2.0, -78.4 / 12.0), 880.0, tone, dev);
  EXPECT_EQ(tone, -9);
  EXPECT_EQ(dev, -40);
}

TEST(BasicDef, MidiToFreq)
{
  float f = 0;
  // Here the concert pitch is the last argument, unlike in FreqToMidi, and the frequency comes
  // back through a float reference.
  tPitchData::MidiToFreq(69, f, 440.0);
  EXPECT_FLOAT_EQ(f, 440.0f);
  tPitchData::MidiToFreq(81, f, 440.0);
  EXPECT_FLOAT_EQ(f, 880.0f);
  tPitchData::MidiToFreq(60, f, 440.0);
  EXPECT_NEAR(f, 261.6256f, 0.001f);
  tPitchData::MidiToFreq(69, f, 442.0);
  EXPECT_FLOAT_EQ(f, 442.0f);

  // Converting each whole tone to a frequency and back must give the same tone with exactly 0
  // cents.
  for (int t = 20; t < 110; ++t) {
    tPitchData::MidiToFreq(t, f, 440.0);
    int tone = 0;
    int cents = 99;
    tPitchData::FreqToMidi(f, 440.0, tone, cents);
    EXPECT_EQ(tone, t);
    EXPECT_EQ(cents, 0);
  }
}

TEST(BasicDef, AppStateBuildersTouchOnlyTheirPart)
{
  tAppStateInfo info;
  // Each builder sets Id and fills only its own section, so earlier sections survive and Id
  // reflects the last builder called.
  info.AppStateScreen(tWindowShowing::wsResults, tWindowShowing::wsHome, "details");
  info.AppStateSettings("out", "piano", 20, 30);
  info.AppStateMessage("text", "hint", "func", "screen", "lesson", "collected");

  EXPECT_EQ(info.Id, tAppStateInfoId::asiMessage);
  EXPECT_EQ(info.Message.Text, "text");
  EXPECT_EQ(info.Message.Hint, "hint");
  EXPECT_EQ(info.Message.Func, "func");
  EXPECT_EQ(info.Message.ContextScreen, "screen");
  EXPECT_EQ(info.Message.ContextLesson, "lesson");
  EXPECT_EQ(info.Message.Collected, "collected");
  EXPECT_EQ(info.Screen.Current, tWindowShowing::wsResults);
  EXPECT_EQ(info.Screen.Previous, tWindowShowing::wsHome);
  EXPECT_EQ(info.Screen.Details, "details");
  EXPECT_EQ(info.Settings.Output, "out");
  EXPECT_EQ(info.Settings.Instrument, "piano");
  EXPECT_EQ(info.Settings.Latency, 20);
  EXPECT_EQ(info.Settings.InputLatency, 30);

  info.Exercise.CourseTitle = "old";
  info.Exercise.CourseId = 7;
  info.Exercise.Finished = true;
  // Resets only the Exercise section: empty title, id 0, not finished, and -1 for every counter;
  // Message and Settings keep their values.
  info.AppStateExerciseDefault();
  EXPECT_EQ(info.Id, tAppStateInfoId::asiExercise);
  EXPECT_TRUE(info.Exercise.CourseTitle.isEmpty());
  EXPECT_EQ(info.Exercise.CourseId, 0u);
  EXPECT_FALSE(info.Exercise.Finished);
  for (int v : {info.Exercise.LessonNumber, info.Exercise.ModuleNumber, info.Exercise.QuestionsAsked,
                info.Exercise.QuestionsAnswered, info.Exercise.TotalScore})
    EXPECT_EQ(v, -1);
  EXPECT_EQ(info.Message.Text, "text");
  EXPECT_EQ(info.Settings.Latency, 20);
}

}  // namespace

TEST(BasicDef, ExerciseDisplayOrderListsEveryKindOnceWithItsPosition)
{
  using enum tExerciseID;
  EXPECT_EQ(cExerciseDisplayOrder[0], excNone);
  EXPECT_EQ(cExerciseDisplayOrder[1], excIntvalComp);
  EXPECT_EQ(cExerciseDisplayOrder[7], excScaleId);
  EXPECT_EQ(cExerciseDisplayOrder[14], excMelodyDict);
  // Position and order are inverse for the 15 listed ids.
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(ExerciseDisplayPosition(cExerciseDisplayOrder[size_t(i)]), i);
  // An ordinal past the listed ids gets position 0, the same as excNone.
  EXPECT_EQ(ExerciseDisplayPosition(EnumFromOrd<tExerciseID>(15)), 0);
}
