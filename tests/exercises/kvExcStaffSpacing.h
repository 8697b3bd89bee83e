#pragma once
// The room a real staff gives the bars of an exercise's view, and the room it gives a 4/4 bar of
// eighths spaced on the eighth (a bar of the rhythm kinds whose setups show eighths): a bar of
// the view is measured beside that reference, on a staff of the same size and zoom.

#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "notation/uStaffRules.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "theory/uTimeSignature.h"

#include <QString>

#include <gtest/gtest.h>

namespace kvExcTest {

struct tStaffViewRooms
{
  double FirstBarWidth = 0;
  // What the spacing rule finds in the view (the first finding, "" none).
  int SpacingFindings = 0;
  QString FirstFinding;
};

// The default exercise area's staff at zoom 100 and screen scale 1.
inline void LayOut(tInstStaff& aStaff)
{
  EXPECT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR)));
  SetScreenScale(1.0);
  aStaff.SetZoom(100);
  aStaff.SetBounds(0, 0, 972, 579);
  aStaff.SetCalcNeeded(tCalcNeeded::cnAll);
  aStaff.PaintStaff(QRectF());
}

inline tStaffViewRooms Rooms(tInstStaff& aStaff)
{
  tStaffViewRooms rooms;
  const tPlacementLog log = aStaff.RecordPlacements();
  for (const tStaffCollision& c : CheckStaffPlacements(log))
    if (c.Rule == QLatin1String("spacing")) {
      if (rooms.SpacingFindings++ == 0)
        rooms.FirstFinding = c.Text();
    }
  if (aStaff.GetVoices() && aStaff.GetVoices()->SheetParams().Bars().Count() > 0)
    rooms.FirstBarWidth = aStaff.GetVoices()->SheetParams().Bars()[0].GetBarWidth();
  return rooms;
}

// The view of the voice list registered with aManager, laid out on a real staff.
inline tStaffViewRooms ViewRooms(tMngrBase& aManager)
{
  tInstStaff staff;
  staff.SetInstrumentManager(&aManager);
  LayOut(staff);
  const tStaffViewRooms rooms = Rooms(staff);
  staff.SetInstrumentManager(nullptr);
  return rooms;
}

// The width of a 4/4 bar of eighths spaced on the eighth, on the same staff.
inline double EighthsBarWidth()
{
  tVoiceListStaff score{true, 0};
  score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  for (tSheetParamsOption option : {tSheetParamsOption::soShowBarlines, tSheetParamsOption::soShowTimeSignatures})
    score.SheetParams().SetOption(option, true);
  score.SheetParams().Staves().AddStave(tClefType::ctPercussionLine, tStaveGroupType::sgtNotGrouped);
  score.SheetParams().SetShortestNoteValue(tNoteValue::nvEighth);
  tVoiceStaff* voice = kvScoreTest::AddVoice(score, tVoiceRole::vrQuestion, 0);
  voice->BeginUpdate();
  for (int i = 0; i < 8; ++i)
    kvScoreTest::Append(*voice, 67, tNoteValue::nvEighth);
  voice->EndUpdate();
  tMngrStandalone manager;
  manager.SetVoiceList(&score);
  tInstStaff staff;
  staff.SetInstrumentManager(&manager);
  LayOut(staff);
  const double width = Rooms(staff).FirstBarWidth;
  staff.SetInstrumentManager(nullptr);
  return width;
}

}  // namespace kvExcTest
