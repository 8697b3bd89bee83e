// A stave label (an answer's name at the stave's top left) beside the key signature: it keeps the
// room a text keeps from a drawn part elsewhere on the staff (0.7 line heights, as from the line
// joining staves), at every zoom step and both screen scales; a few pixels from the first sharp
// it read as a caption on the sign. With KV_SAVE_RENDERS=<folder> each drawing is written there.
#include "controls/uCtrlBase.h"
#include "notation/kvTestStaff.h"
#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "notation/uStaffRules.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace kvStaveLabelBesideTheKey {

using enum tNoteValue;

class tStaveLabelBesideTheKeyTest : public tStaffOnManagerTest
{
protected:
};

TEST_F(tStaveLabelBesideTheKeyTest, AStaveLabelKeepsATextsRoomFromTheKeySignature)
{
  struct tCase
  {
    tClefType Clef;
    int Signature;
    std::vector<int> Tones;
  };
  const tCase cases[] = {
      {tClefType::ctG, 4, {73, 75, 76, 78}},  // C# minor on the treble, four sharps
      {tClefType::ctF, 3, {54, 56, 57, 59}},  // F# minor on the bass, three sharps
      {tClefType::ctG, -4, {65, 67, 68, 70}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "signature " << c.Signature);
    tVoiceListStaff score(true, 0);
    score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    for (tSheetParamsOption option : {tSheetParamsOption::soShowBarlines, tSheetParamsOption::soShowKeySignatures})
      score.SheetParams().SetOption(option, true);
    score.SheetParams().Staves().AddStave(c.Clef, tStaveGroupType::sgtNotGrouped);
    score.Key().SetSignature(c.Signature);
    tVoiceStaff* voice = kvScoreTest::AddVoice(score, tVoiceRole::vrQuestion, 0);
    voice->BeginUpdate();
    for (const int tone : c.Tones)
      kvScoreTest::Append(*voice, tone, nvWhole);
    voice->EndUpdate();
    score.SheetParams().SetStaveLabel(0, QStringLiteral("Aeolian (natural minor)"), tLabelStyle::lsCorrect);
    fMngr.SetVoiceList(&score);
    fStaff.SetInstrumentManager(&fMngr);
    for (const double scale : {1.0, 2.0}) {
      SetScale(scale);
      for (int zoom = 50; zoom <= 200; zoom += 10) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom << " scale " << scale);
        fStaff.SetZoom(zoom);
        fStaff.SetBounds(0, 0, 700, 300);
        fStaff.SetCalcNeeded(tCalcNeeded::cnAll);
        fStaff.PaintStaff(QRectF());
        QImage picture;
        const tPlacementLog log = fStaff.RecordPlacements(&picture);
        // KV_SAVE_RENDERS=<folder>: each drawing for a look.
        if (qEnvironmentVariableIsSet("KV_SAVE_RENDERS")) {
          QDir().mkpath(qEnvironmentVariable("KV_SAVE_RENDERS"));
          picture.save(qEnvironmentVariable("KV_SAVE_RENDERS") +
                       QStringLiteral("/stave-label-key%1-zoom%2-scale%3.png").arg(c.Signature).arg(zoom).arg(scale));
        }
        const tPlacedItem* label = nullptr;
        int signs = 0;
        for (const tPlacedItem& item : log.Items)
          if (item.Kind == tPlacedKind::pkText)
            label = &item;
        ASSERT_NE(label, nullptr) << "no stave label drawn";
        for (const tPlacedItem& item : log.Items)
          if (item.Kind == tPlacedKind::pkKeySignature) {
            ++signs;
            // (boxes are measured on whole pixels)
            EXPECT_GE(BoxGap(label->Box, item.Box), 0.7 * log.LineHeight - 1)
                << "the label " << label->Box.left() << "," << label->Box.top() << " " << label->Box.width() << "x"
                << label->Box.height() << " beside a sign at " << item.Box.left() << "," << item.Box.top();
          }
        // (every row begins with the key signature)
        EXPECT_GE(signs, std::abs(c.Signature));
      }
    }
    fStaff.SetInstrumentManager(nullptr);
    fMngr.SetVoiceList(nullptr);
    SetScale(1);
  }
}

}  // namespace kvStaveLabelBesideTheKey
