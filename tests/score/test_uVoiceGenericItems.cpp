/*
 * Tests tVoiceGenericItemList, the list of answer items (claps, pitches, dynamics) tied to staff
 * voices. The fixture adds a second voice and gives the two voices ids 2 and 3, with a lookup that
 * maps ids to voices; Assign and the stream readers rely on it to reattach items. The tests cover
 * lookup by voice and kind, clearing and recording tempo, copying whole lists and ranges, and two
 * stream forms: vlv80in60, a counted list that carries dynamics only, and vlv80, tagged values
 * with clap and pitch tags read back through tAddValueTagStreamer. Byte expectations are written
 * by hand in Hex strings and read through tReader.
 */
#include "score/uVoiceGenericItems.h"

#include "score/kvScoreTestEnv.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "support/kvStreamBytes.h"

#include <QBuffer>
#include <gtest/gtest.h>

using enum tVoiceGenericItemType;
using enum tAnswerInputMethod;

namespace {

// Two staff voices (ids 2 and 3) of one score, with the score's voice lookup.
class tGenericItemsTest : public tStaffVoiceTest
{
protected:
  void SetUp() override
  {
    tStaffVoiceTest::SetUp();
    fVoice->SetVoiceId(2);
    fOther = std::make_unique<tVoiceStaff>(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    fOther->SetSystem(&fSystem);
    fOther->SetTimeSignature(&fTime);
    fOther->SetVoiceId(3);
    // Any id other than the two voices' yields nullptr, which the readers treat as an unknown
    // voice.
    fLookup = [this](int32_t aId) -> tVoiceStaff* {
      if (aId == fVoice->VoiceId())
        return fVoice.get();
      if (aId == fOther->VoiceId())
        return fOther.get();
      return nullptr;
    };
  }

  tVoiceItemClapList* AddClaps(tVoiceGenericItemList& aList, tVoiceStaff* aVoice, std::initializer_list<int> aTimes)
  {
    // The cast holds because the item was created as a clap list; each time in aTimes becomes one
    // clap.
    auto* item = static_cast<tVoiceItemClapList*>(aList.AddRelatedItemType(aVoice, vgtClapList));
    for (int t : aTimes)
      item->ListOfClaps().Add(std::make_unique<tClap>(t, 0, -1, 0, aipKeyboard));
    return item;
  }

  std::unique_ptr<tVoiceStaff> fOther;
  tGetVoiceFromVoiceIdCallback fLookup;
};

QByteArray WriteList(const tVoiceGenericItemList& aList, tVoiceListVersion aVersion)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // vlv80 writes through a tag streamer that must be ended; other versions write directly and
  // return the byte count, which must match the buffer.
  if (aVersion == tVoiceListVersion::vlv80) {
    tAddValueTagStreamer tags;
    tags.BeginWriteTags(buffer);
    aList.WriteStream(buffer, aVersion, &tags);
    EXPECT_TRUE(tags.EndWriteTags());
  } else {
    const int n = aList.WriteStream(buffer, aVersion, nullptr);
    EXPECT_EQ(n, buffer.data().size());
  }
  return buffer.data();
}

// The dynamics list of one "p" at note 0, its line count 1.
const char* cDynamicsP = "01 00 00 00  01 00 00 00"
                         "01 00 00  00 00 00 00  00 00 00 00  00 00 00 00  06  FF FF FF FF  01 00 70"
                         "00 00 00 00  00  00";

}  // namespace

// ---------------------------------------------------------------------------------------------
// The list

TEST_F(tGenericItemsTest, ItemsAreFoundByVoiceAndKind)
{
  tWarnCatcher warnings;
  tVoiceGenericItemList list;
  auto* claps = AddClaps(list, fVoice.get(), {100});
  auto* pitches = list.AddRelatedItemType(fOther.get(), vgtPitchList);
  // With true the dynamics list is created when missing; the next call finds the same one.
  auto* dynamics = list.GetVoiceDynamicsList(fVoice.get(), true);
  ASSERT_NE(dynamics, nullptr);
  EXPECT_EQ(list.GetVoiceDynamicsList(fVoice.get(), true), dynamics) << "created once";
  EXPECT_EQ(list.GetVoiceDynamicsList(fOther.get(), false), nullptr);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetTypesInList(), (tVoiceGenericItemTypeSet{vgtClapList, vgtPitchList, vgtDynamicsList}));

  EXPECT_EQ(list.GetRelatedClapList(fVoice.get()), claps);
  EXPECT_EQ(list.GetRelatedPitchList(fOther.get()), pitches);
  EXPECT_EQ(list.GetRelated(nullptr, vgtClapList), nullptr);
  EXPECT_EQ(list.GetRelatedDynamicsList(fOther.get(), false), nullptr);
  EXPECT_EQ(warnings.Count(), 0);

  // Only a clap item: it is the real-time item, and the missing pitch item is reported.
  EXPECT_EQ(list.GetRelatedRealtimeList(fVoice.get()), claps);
  EXPECT_EQ(warnings.Count(), 2);
  EXPECT_TRUE(warnings.Contains("GetRelatedRealtimeList: lVoiceGenericItem not assigned"));

  EXPECT_TRUE(claps->CheckItemType(vgtClapList));
  EXPECT_FALSE(claps->CheckItemType(vgtPitchList));
  EXPECT_TRUE(warnings.Contains("CheckItemType: Error value of ItemType:PitchList"));
  // A known but unsupported kind gets a different report from a mismatched one.
  EXPECT_FALSE(claps->CheckItemType(vgtLyricsList));
  EXPECT_TRUE(warnings.Contains("CheckItemType: Unsupported value of ItemType:LyricsList"));

  // A second item of one kind is not supported: the first one answers.
  auto* second = AddClaps(list, fVoice.get(), {});
  // The list accepts a second clap item, but lookups keep answering with the first and report the
  // duplicate.
  EXPECT_EQ(list.GetRelated(fVoice.get(), vgtClapList), claps);
  EXPECT_NE(second, claps);
  EXPECT_TRUE(warnings.Contains("GetRelated: multiple items not supported Count:2 ItemType:ClapList"));

  warnings.Clear();
  EXPECT_EQ(list.AddRelatedItemType(fVoice.get(), vgtLyricsList), nullptr);
  EXPECT_TRUE(warnings.Contains("AddRelatedItemType: Unsupported value of ItemType:LyricsList"));
}

TEST_F(tGenericItemsTest, ClearingAndTempo)
{
  tVoiceGenericItemList list;
  auto* claps = AddClaps(list, fVoice.get(), {100, 200});
  auto* pitches = static_cast<tVoiceItemPitchList*>(list.AddRelatedItemType(fVoice.get(), vgtPitchList));
  pitches->ListOfPitch().Add(std::make_unique<tPitchItem>(60, int8_t(0), 0, 100));
  AddClaps(list, fOther.get(), {300});

  // The tempo goes to every item of the voice.
  EXPECT_TRUE(list.SetRelatedRecordingTempo(fVoice.get(), 120));
  EXPECT_EQ(claps->RecordedTempo(), 120);
  EXPECT_EQ(pitches->RecordedTempo(), 120);
  EXPECT_TRUE(pitches->OctaveIndependent());

  // Clearing empties an item's content but keeps the item in the list.
  EXPECT_TRUE(list.ClearRelatedClapList(fVoice.get()));
  EXPECT_FALSE(claps->HasContent());
  EXPECT_TRUE(pitches->HasContent());
  EXPECT_TRUE(list.ClearRelatedRealtimeList(fVoice.get()));
  EXPECT_FALSE(pitches->HasContent());
  EXPECT_EQ(list.Count(), 3) << "cleared items stay";

  // Clear with a voice drops that voice's items; with nullptr it drops all.
  list.Clear(fVoice.get());
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->RelatedVoice(), fOther.get());
  // Fails because the voice has no items left.
  EXPECT_FALSE(list.ClearRelatedAllTypes(fVoice.get()));
  list.Clear(nullptr);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(tGenericItemsTest, CopyingAScoreLeavesEmptyAnswerItemsAndNoDynamics)
{
  tVoiceGenericItemList source;
  AddClaps(source, fVoice.get(), {100});
  auto* pitches = static_cast<tVoiceItemPitchList*>(source.AddRelatedItemType(fOther.get(), vgtPitchList));
  pitches->ListOfPitch().Add(std::make_unique<tPitchItem>(60, int8_t(0), 0, 100));
  auto* dynamics = source.GetVoiceDynamicsList(fVoice.get(), true);
  dynamics->AddDynamics(std::make_unique<tVoiceDynamicsMarking>("p", QString(), 0, -1, false));
  AddClaps(source, fOther.get(), {});  // no content: not copied

  // The copy's voices are found by the source voices' ids.
  tVoiceGenericItemList copy;
  // An empty kind set copies all kinds; the items come across empty, and the clap item without
  // content is left out.
  copy.Assign(&source, fLookup, tVoiceGenericItemTypeSet());
  ASSERT_EQ(copy.Count(), 3);
  const auto* clapCopy = copy.GetRelatedClapList(fVoice.get());
  ASSERT_NE(clapCopy, nullptr);
  EXPECT_FALSE(clapCopy->HasContent());
  const auto* pitchCopy = copy.GetRelatedPitchList(fOther.get());
  ASSERT_NE(pitchCopy, nullptr);
  EXPECT_FALSE(pitchCopy->HasContent());
  const auto* dynamicsCopy = copy.GetRelatedDynamicsList(fVoice.get(), true);
  ASSERT_NE(dynamicsCopy, nullptr);
  EXPECT_FALSE(dynamicsCopy->HasContent());

  // A range copy of one voice's items, filtered by kind.
  tVoiceGenericItemList range;
  // Copies fVoice's items from the source between the two positions, re-tied to fOther and
  // filtered to clap lists.
  range.AssignRange(fOther.get(), &source, fVoice.get(), tNotePosition::Create(0, 0), tNotePosition::Create(1, 0),
                    {vgtClapList}, tAssignMode::amPreview);
  ASSERT_EQ(range.Count(), 1);
  EXPECT_EQ(range[0]->ItemType(), vgtClapList);
  EXPECT_EQ(range[0]->RelatedVoice(), fOther.get());

  tVoiceGenericItemList nothing;
  // A null source or an empty lookup copies nothing.
  nothing.Assign(nullptr, fLookup, {});
  nothing.AssignRange(&source, tGetVoiceFromVoiceIdCallback(), tNotePosition::Create(0, 0), tNotePosition::Create(1, 0),
                      {}, tAssignMode::amGrayed);
  EXPECT_EQ(nothing.Count(), 0);
}

// ---------------------------------------------------------------------------------------------
// The older stream: dynamics only

TEST_F(tGenericItemsTest, OlderStreamWritesDynamicsOnly)
{
  tVoiceGenericItemList empty;
  // An empty list is only a zero count, and it reads back.
  EXPECT_EQ(WriteList(empty, tVoiceListVersion::vlv80in60), Hex("00 00 00 00"));
  bool unknown = false;
  tReader emptyReader(Hex("00 00 00 00"));
  EXPECT_TRUE(empty.ReadStream(emptyReader.Buffer, tVoiceListVersion::vlv80in60, unknown, fLookup));

  tVoiceGenericItemList list;
  AddClaps(list, fVoice.get(), {100});
  // An empty dynamics list and any clap item are left out of this form, so the count is 1.
  list.GetVoiceDynamicsList(fOther.get(), true);  // empty: not written
  auto* dynamics = list.GetVoiceDynamicsList(fVoice.get(), true);
  auto* p = dynamics->AddDynamics(std::make_unique<tVoiceDynamicsMarking>("p", QString(), 0, -1, false));
  p->Point.Position = tNotePosition::Create(0, 0);
  EXPECT_EQ(WriteList(list, tVoiceListVersion::vlv80in60),
            Hex("01 00 00 00  03  02 00  01 00 00 00") + Hex(cDynamicsP));
  // vlv60 writes nothing at all.
  EXPECT_EQ(WriteList(list, tVoiceListVersion::vlv60), QByteArray());

  tVoiceGenericItemList back;
  tReader reader(Hex("01 00 00 00  03  02 00  01 00 00 00") + Hex(cDynamicsP));
  ASSERT_TRUE(back.ReadStream(reader.Buffer, tVoiceListVersion::vlv80in60, unknown, fLookup));
  EXPECT_FALSE(unknown);
  ASSERT_EQ(back.Count(), 1);
  // The item is tied to voice 2 again through the lookup.
  EXPECT_EQ(back[0]->RelatedVoice(), fVoice.get());
  tVoiceDynamicsList* read = back.GetVoiceDynamicsList(fVoice.get(), false);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Count(), 1);
  EXPECT_EQ(read->Items(0)->Point.DM, tDynamicsMarking::dmP);

  tReader other(Hex("00 00 00 00"));
  // The same reader fails when asked to read the vlv80 form.
  EXPECT_FALSE(back.ReadStream(other.Buffer, tVoiceListVersion::vlv80, unknown, fLookup));
}

TEST_F(tGenericItemsTest, OlderStreamDropsDynamicsOfAnUnknownVoice)
{
  // Two items: one of voice 9 (not in the score), then one of voice 3.
  const QByteArray bytes =
      Hex("02 00 00 00  03  09 00  01 00 00 00") + Hex(cDynamicsP) + Hex("03  03 00  01 00 00 00") + Hex(cDynamicsP);
  tVoiceGenericItemList list;
  bool unknown = false;
  tReader reader(bytes);
  ASSERT_TRUE(list.ReadStream(reader.Buffer, tVoiceListVersion::vlv80in60, unknown, fLookup));
  // The item of the unknown voice is read past, so the buffer still ends, and only the voice-3
  // item is kept.
  EXPECT_TRUE(unknown);
  EXPECT_TRUE(reader.Buffer.atEnd());
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->RelatedVoice(), fOther.get());

  // Without a lookup every item is read past and dropped.
  tVoiceGenericItemList none;
  tReader again(bytes);
  ASSERT_TRUE(none.ReadStream(again.Buffer, tVoiceListVersion::vlv80in60, unknown, tGetVoiceFromVoiceIdCallback()));
  EXPECT_EQ(none.Count(), 0);
  EXPECT_TRUE(again.Buffer.atEnd());
}

TEST_F(tGenericItemsTest, OlderStreamHeaderThatCannotBeUsedFailsTheRead)
{
  tWarnCatcher warnings;
  struct tCase
  {
    const char* Header;
    const char* Report;
  };
  // Each header fails the read for the reason its warning names, and nothing is added.
  const tCase cases[] = {
      {"01  02 00  01 00 00 00", "ReadStream: Unsupported value of ItemType:ClapList"},
      {"00  02 00  01 00 00 00", "ReadStream: Unsupported value of ItemType:NotSet"},
      {"03  00 00  01 00 00 00", "ReadStream: Error VoiceId:0 lCount:1"},
      {"03  02 00  02 00 00 00", "ReadStream: Error VoiceId:2 lCount:2"},
  };
  for (const auto& c : cases) {
    tVoiceGenericItemList list;
    bool unknown = false;
    tReader reader(Hex("01 00 00 00") + Hex(c.Header) + Hex(cDynamicsP));
    EXPECT_FALSE(list.ReadStream(reader.Buffer, tVoiceListVersion::vlv80in60, unknown, fLookup)) << c.Header;
    EXPECT_EQ(list.Count(), 0) << c.Header;
    EXPECT_TRUE(warnings.Contains(c.Report)) << c.Report;
  }

  tVoiceGenericItemList list;
  bool unknown = false;
  tReader beyond(Hex("01 00 00 00  05  02 00  01 00 00 00"));
  // An item kind beyond the highest one throws instead of returning false.
  try {
    (void)list.ReadStream(beyond.Buffer, tVoiceListVersion::vlv80in60, unknown, fLookup);
    ADD_FAILURE() << "no exception";
  } catch (const eUnsupportedFeature& e) {
    EXPECT_STREQ(e.what(), "tVoiceGenericItemList.ReadStream: Unsupported value of ItemType:5 Max:4 LyricsList");
  }

  const QByteArray whole = Hex("01 00 00 00  03  02 00  01 00 00 00") + Hex(cDynamicsP);
  // Every cut of a valid stream, down to empty, fails the read.
  for (int cut = 0; cut < whole.size(); ++cut) {
    tVoiceGenericItemList partial;
    tReader shortReader(whole.left(cut));
    EXPECT_FALSE(partial.ReadStream(shortReader.Buffer, tVoiceListVersion::vlv80in60, unknown, fLookup)) << cut;
  }
}

// ---------------------------------------------------------------------------------------------
// The current stream: clap and pitch tags

TEST_F(tGenericItemsTest, ClapAndPitchTagsFollowTheHandBuiltLayout)
{
  tVoiceGenericItemList list;
  fOther->SetVoiceId(3);
  AddClaps(list, fOther.get(), {500, 1000});
  auto* pitches = static_cast<tVoiceItemPitchList*>(list.AddRelatedItemType(fVoice.get(), vgtPitchList));
  auto item = std::make_unique<tPitchItem>(60, int8_t(0), 0, 500);
  item->SetOption(tPitchItemOption::pioIsMIDI, true);
  item->SetTimeEndRelative(500);
  pitches->ListOfPitch().Add(std::move(item));
  list.GetVoiceDynamicsList(fVoice.get(), true)
      ->AddDynamics(std::make_unique<tVoiceDynamicsMarking>("p", QString(), 0, -1, false));
  AddClaps(list, fVoice.get(), {});  // no content

  const QByteArray expected = Hex("02 00"
                                  // clap tag of voice 3: 12 bytes
                                  "0C 00 10 10  03  01  5A 00  02 00  F4 01 00  E8 03 00"
                                  // pitch tag of voice 2: 18 bytes; a MIDI item from 0 to 500 ms, tone 60
                                  "12 00 20 10  02  23  5A 00  00 00 DC 43  01 00 00 00  01  00 00  F4 01  3C");
  // Only the clap item of voice 3 and the pitch item are written; the empty clap item and the
  // dynamics are not.
  EXPECT_EQ(WriteList(list, tVoiceListVersion::vlv80), expected);
  EXPECT_EQ(list.CountIncludeInWrite({vgtClapList, vgtPitchList}), 2);

  // Read back through the tag list, as the score does.
  tVoiceGenericItemList back;
  bool unknown = false;
  tReader reader(expected);
  // Tags the list can read go to ReadStreamAddItem, and a failed read aborts the walk; other tags
  // are left to the streamer.
  const bool ok = tAddValueTagStreamer::ReadAll(
      reader.Buffer, [&](const tAddValueTag& aTag, uint32_t, bool& aAbort, bool& aConsumed) {
        tVoiceGenericItemType type;
        if (!tVoiceGenericItemList::SupportsTagId(aTag.TagId(), type))
          return;
        aAbort = !back.ReadStreamAddItem(reader.Buffer, tVoiceListVersion::vlv80, aTag.TagId(), unknown, fLookup);
        aConsumed = true;
      });
  ASSERT_TRUE(ok);
  EXPECT_FALSE(unknown);
  const tVoiceItemClapList* claps = back.GetRelatedClapList(fOther.get());
  ASSERT_NE(claps, nullptr);
  ASSERT_EQ(claps->ListOfClaps().Count(), 2);
  EXPECT_EQ(claps->ListOfClaps()[1].TimeOffset(), 1000);
  EXPECT_EQ(claps->RecordedTempo(), 90);
  const tVoiceItemPitchList* readPitches = back.GetRelatedPitchList(fVoice.get());
  ASSERT_NE(readPitches, nullptr);
  ASSERT_EQ(readPitches->ListOfPitch().Count(), 1);
  EXPECT_EQ(readPitches->ListOfPitch()[0].MidiTone(), 60);
  EXPECT_EQ(readPitches->ListOfPitch()[0].TimeEnd(), 500);
}

TEST_F(tGenericItemsTest, WhatTheCurrentStreamLeavesOut)
{
  tVoiceGenericItemList list;
  fOther->SetVoiceId(0);
  AddClaps(list, fOther.get(), {100});  // voice id 0
  // A voice id of 0 keeps the item out of the stream, leaving only the zero count.
  EXPECT_EQ(WriteList(list, tVoiceListVersion::vlv80), Hex("00 00"));
  EXPECT_EQ(list.CountIncludeInWrite({vgtClapList, vgtPitchList}), 0);

  tVoiceGenericItemType type;
  // Four tag ids map to kinds, but only the clap and pitch tags are read by the list.
  EXPECT_TRUE(tVoiceGenericItemList::TagIdToItemType(0x103, type));
  EXPECT_EQ(type, vgtDynamicsList);
  EXPECT_TRUE(tVoiceGenericItemList::TagIdToItemType(0x104, type));
  EXPECT_FALSE(tVoiceGenericItemList::TagIdToItemType(0x105, type));
  EXPECT_FALSE(tVoiceGenericItemList::TagIdToItemType(0x100, type));
  EXPECT_TRUE(tVoiceGenericItemList::SupportsTagId(0x101, type));
  EXPECT_TRUE(tVoiceGenericItemList::SupportsTagId(0x102, type));
  EXPECT_FALSE(tVoiceGenericItemList::SupportsTagId(0x103, type));
  EXPECT_FALSE(tVoiceGenericItemList::SupportsTagId(0x104, type));

  // Tags the list does not read are left alone and reported.
  for (int tag : {0x103, 0x104, 0x105}) {
    bool unknown = false;
    tReader reader(Hex("02 01 02 03"));
    // Unread tags still succeed, set the unknown flag and leave the buffer where it was.
    EXPECT_TRUE(list.ReadStreamAddItem(reader.Buffer, tVoiceListVersion::vlv80, tag, unknown, fLookup)) << tag;
    EXPECT_TRUE(unknown) << tag;
    EXPECT_EQ(reader.Buffer.pos(), 0) << tag;
  }
}

TEST_F(tGenericItemsTest, AnswersOfAnUnknownVoiceAreReadPastAndDropped)
{
  const QByteArray payload = Hex("09  00  5A 00  01 00  64 00 00 00  00");
  tVoiceGenericItemList list;
  bool unknown = false;
  tReader reader(payload);
  // A clap payload for a voice the lookup cannot find is consumed to its end, flagged and dropped.
  EXPECT_TRUE(list.ReadStreamAddItem(reader.Buffer, tVoiceListVersion::vlv80, 0x101, unknown, fLookup));
  EXPECT_TRUE(unknown);
  EXPECT_TRUE(reader.Buffer.atEnd());
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(tGenericItemsTest, AnswerPayloadsThatCannotBeUsed)
{
  struct tCase
  {
    const char* Name;
    int Tag;
    const char* Payload;
    bool Result;
    bool Unknown;
  };
  // A true result with the unknown flag means the payload was used despite bits or values the
  // reader skips; false means it was rejected.
  const tCase cases[] = {
      {"clap options beyond the known", 0x101, "02  E0  5A 00  01 00  64 00 00 00  00", true, true},
      {"clap tempo 0", 0x101, "02  00  00 00  01 00  64 00 00 00  00", false, false},
      {"clap tempo below 0", 0x101, "02  00  FF FF  00 00", false, false},
      {"clap missing", 0x101, "02  00  5A 00  02 00  64 00 00 00  00", false, false},
      {"pitch with the skipped value", 0x102,
       "02  81  5A 00  00 00 DC 43  11 22 33 44  01 00 00 00  01  00 00 00 00  3C", true, true},
      {"pitch tempo 0", 0x102, "02  21  00 00  00 00 DC 43  00 00 00 00", false, false},
      {"pitch item missing", 0x102, "02  21  5A 00  00 00 DC 43  01 00 00 00", false, false},
  };
  for (const auto& c : cases) {
    tVoiceGenericItemList list;
    bool unknown = false;
    tReader reader(Hex(c.Payload));
    EXPECT_EQ(list.ReadStreamAddItem(reader.Buffer, tVoiceListVersion::vlv80, c.Tag, unknown, fLookup), c.Result)
        << c.Name;
    EXPECT_EQ(unknown, c.Unknown) << c.Name;
  }
}
