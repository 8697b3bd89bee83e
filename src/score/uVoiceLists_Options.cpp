// The multiple-choice options of a question (one button per option, each a list of tones or
// chords) and the keyboard shortcuts of the buttons.

#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "theory/uTimeSignature.h"

#include <array>

// ---------------------------------------------------------------------------------------------
// tKeyboardShortCut

void tKeyboardShortCut::SetValues(uint16_t aKey, char16_t aKeyChar, Qt::KeyboardModifiers aShift)
{
  // Assign and Clear both go through this setter, so it is the one place where all three parts
  // (key code, character and modifiers) are written.
  fKey = aKey;
  fKeyChar = aKeyChar;
  fShift = aShift;
}

void tKeyboardShortCut::Assign(const tKeyboardShortCut& aShortcut)
{
  SetValues(aShortcut.fKey, aShortcut.fKeyChar, aShortcut.fShift);
}

// The cleared state is key 0, character 0 and an empty modifier set.
void tKeyboardShortCut::Clear()
{
  SetValues(0, 0, Qt::KeyboardModifiers());
}

// All three parts must be equal; CharMatch below ignores the key code and compares only the
// character and the modifiers.
bool tKeyboardShortCut::IsSame(const tKeyboardShortCut& aShortCut) const
{
  return fKey == aShortCut.fKey && fKeyChar == aShortCut.fKeyChar && fShift == aShortCut.fShift;
}

// The modifier set must match exactly, so a shortcut stored with Shift does not match the same
// character given without Shift.
bool tKeyboardShortCut::CharMatch(char16_t aKeyChar, Qt::KeyboardModifiers aShift) const
{
  return fKeyChar == aKeyChar && fShift == aShift;
}

// ---------------------------------------------------------------------------------------------
// Elements

tMultipleChoiceOptElem::tMultipleChoiceOptElem(int32_t aMidiTone, int8_t aAccidental)
    : fMidiTone(aMidiTone), fAccidental(aAccidental)
{}

// SetAsBasicNote fills the tone, the accidental and the chord quality from the note.
tMultipleChoiceOptElem::tMultipleChoiceOptElem(const tBasicNote& aBasicNote)
{
  SetAsBasicNote(aBasicNote);
}

void tMultipleChoiceOptElem::Assign(const tMultipleChoiceOptElem* aElem)
{
  if (aElem == nullptr)
    return;
  // A null source returns above and leaves this element unchanged; otherwise all three stored
  // fields are copied.
  fMidiTone = aElem->fMidiTone;
  fAccidental = aElem->fAccidental;
  fChordQuality = aElem->fChordQuality;
}

tBasicNote tMultipleChoiceOptElem::AsBasicNote() const
{
  // Only the low byte of fMidiTone goes into the int8_t tone: 60 stays 60, while 200 (0xC8)
  // becomes -56. The third field of the note is always 0.
  return tBasicNote{int8_t(uint8_t(fMidiTone & 0xFF)), fAccidental, 0, fChordQuality};
}

void tMultipleChoiceOptElem::SetAsBasicNote(const tBasicNote& aValue)
{
  fMidiTone = aValue.Tone;
  fAccidental = aValue.Accidental;
  fChordQuality = aValue.ChordQuality;
}

int tMultipleChoiceElemList::Add(std::unique_ptr<tMultipleChoiceOptElem> aElem)
{
  // Returns the index of the new element, which is Count() minus one after the push.
  fItems.push_back(std::move(aElem));
  return Count() - 1;
}

void tMultipleChoiceElemList::AddFromVoice(const tVoiceStaff& aVoice, int aFromIndex, int aToIndex)
{
  // A negative start begins at the first note, and a negative end means the last note. With 5
  // notes, (-1, -1) adds notes 0 to 4 and (2, 10) adds notes 2 to 4. With an empty voice, to is -1
  // and nothing is added. Elements are appended to the existing ones.
  const int from = std::max(aFromIndex, 0);
  // An end beyond the voice stops at its last note.
  const int to = aToIndex < 0 ? aVoice.Count() - 1 : std::min(aToIndex, aVoice.Count() - 1);
  for (int i = from; i <= to; ++i)
    Add(std::make_unique<tMultipleChoiceOptElem>(aVoice.Items(i)->AsBasicNote()));
}

void tMultipleChoiceElemList::ConvertToVoice(tVoiceStaff& aVoice) const
{
  // A stand-alone voice is switched to tsNoTime here. Any other voice must already be tsNoTime;
  // this is only asserted, not set.
  if (dynamic_cast<tVoiceStandAlone*>(&aVoice) != nullptr)
    aVoice.TimeSignature()->SetIndex(tTimeSignatureIndex::tsNoTime);
  else
    kvAssert(aVoice.TimeSignature() != nullptr && aVoice.TimeSignature()->Index() == tTimeSignatureIndex::tsNoTime,
             QStringLiteral("tMultipleChoiceElemList.ConvertToVoice: Expected tsNoTime here"));
  for (const auto& elem : fItems) {
    // Each element becomes an unevaluated whole note that keeps the element's chord quality, and
    // the notes are added monophonically in list order.
    auto* note = new tNote(elem->MidiTone(), elem->Accidental(), 0, tNoteEvaluation::neNotEvaluated);
    note->SetChordQuality(elem->ChordQuality());
    note->SetNoteValue(tNoteValue::nvWhole);
    aVoice.AddMonophonicNote(note);
  }
}

// ---------------------------------------------------------------------------------------------
// tMultipleChoiceOption

tMultipleChoiceOption::tMultipleChoiceOption() = default;

tMultipleChoiceOption::~tMultipleChoiceOption() = default;

void tMultipleChoiceOption::AddFromVoice(const tVoiceStaff& aVoice, int aFromIndex, int aToIndex)
{
  // The option's own elements are appended from the given range. If the voice has a backward
  // voice, that whole voice replaces the backward list: the list is cleared when it exists and
  // created otherwise, so repeated calls never pile up backward notes.
  tMultipleChoiceElemList::AddFromVoice(aVoice, aFromIndex, aToIndex);
  if (const tVoiceStaff* backward = aVoice.BackwardVoice()) {
    if (fBackwardPlaying)
      fBackwardPlaying->Clear();
    else
      fBackwardPlaying = std::make_unique<tMultipleChoiceElemList>();
    fBackwardPlaying->AddFromVoice(*backward, -1, -1);
  }
}

void tMultipleChoiceOption::Assign(const tMultipleChoiceOption& aOption)
{
  if (&aOption == this)
    return;
  // Each element is copied into a new object, so the two options share no elements.
  Clear();
  for (const auto& elem : aOption) {
    auto copy = std::make_unique<tMultipleChoiceOptElem>(0, 0);
    copy->Assign(elem.get());
    Add(std::move(copy));
  }
  fTitle = aOption.fTitle;
  fOptionID = aOption.fOptionID;
  // Going through SetGroupId applies its range check to the copied group.
  SetGroupId(aOption.fGroupId);
  fQuestionRelation = aOption.fQuestionRelation;
}

void tMultipleChoiceOption::SetGroupId(tGroupId aValue)
{
  // An out-of-range id is only reported; it is still stored below.
  if (!EnumInRange<tGroupId>(Ord(aValue)))
    kvAssert(false, QStringLiteral("Wrong group id"));
  fGroupId = aValue;
}

tHandledKeyboardShortCut& tMultipleChoiceOption::KeyboardShortcut()
{
  // The shortcut is created on first access, so the returned reference is never null.
  if (!fKeyboardShortcut)
    fKeyboardShortcut = std::make_unique<tHandledKeyboardShortCut>();
  return *fKeyboardShortcut;
}

void tMultipleChoiceOption::SetKeyboardShortCut(uint16_t aKey, char16_t aKeyChar, Qt::KeyboardModifiers aShift)
{
  KeyboardShortcut().SetValues(aKey, aKeyChar, aShift);
}

// ---------------------------------------------------------------------------------------------
// tMultipleChoiceOptionList

void tMultipleChoiceOptionList::Assign(const tMultipleChoiceOptionList& aList)
{
  if (&aList == this)
    return;
  // The self-check above matters here: without it, fItems.clear() would empty the source before it
  // is copied. Each option is then deep-copied through tMultipleChoiceOption::Assign.
  fItems.clear();
  for (const auto& option : aList) {
    auto copy = std::make_unique<tMultipleChoiceOption>();
    copy->Assign(*option);
    fItems.push_back(std::move(copy));
  }
  fLayout = aList.fLayout;
  fGroupNames = aList.fGroupNames;
}

int tMultipleChoiceOptionList::Add(std::unique_ptr<tMultipleChoiceOption> aOption)
{
  fItems.push_back(std::move(aOption));
  return Count() - 1;
}

tMultipleChoiceOption* tMultipleChoiceOptionList::GetClearedItem(int aIndex, bool& aIsNew)
{
  tMultipleChoiceOption* option = nullptr;
  // Any index outside 0..Count()-1, including -1, appends a new option and sets aIsNew. With 3
  // options, index 3 or -1 both add a fourth option at index 3. Otherwise the existing option is
  // cleared and reused.
  aIsNew = aIndex < 0 || aIndex >= Count();
  if (aIsNew) {
    option = Items(Add(std::make_unique<tMultipleChoiceOption>()));
  } else {
    option = Items(aIndex);
    option->Clear();
  }
  // Both new and reused options start as not selected.
  option->SetQuestionRelation(tQuestionRelation::qrNotSelected);
  return option;
}

bool tMultipleChoiceOptionList::SetSelectedID(int32_t aSelectedID)
{
  bool result = false;
  try {
    // Every option whose ID equals aSelectedID becomes selected, including duplicates, and all
    // others become not selected. The result is true only if at least one relation actually
    // changed.
    for (const auto& option : fItems) {
      const tQuestionRelation relation =
          option->OptionID() == aSelectedID ? tQuestionRelation::qrSelected : tQuestionRelation::qrNotSelected;
      if (option->QuestionRelation() != relation) {
        option->SetQuestionRelation(relation);
        result = true;
      }
    }
  } catch (const std::exception& e) {
    // An exception ends the loop; it is shown, and whatever changes were made before it stay in
    // place and are reported.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMultipleChoiceOptionList.SetSelectedID"), e);
  }
  return result;
}

bool tMultipleChoiceOptionList::SetCorrectWrongID(int32_t aCorrectID, int32_t aWrongID)
{
  bool result = false;
  try {
    for (const auto& option : fItems) {
      // Unlike SetSelectedID, options that match neither ID keep their current relation. If both
      // IDs are equal, the option becomes correct, because that test comes first.
      tQuestionRelation relation = option->QuestionRelation();
      if (option->OptionID() == aCorrectID)
        relation = tQuestionRelation::qrCorrect;
      else if (option->OptionID() == aWrongID)
        relation = tQuestionRelation::qrWrong;
      if (option->QuestionRelation() != relation) {
        option->SetQuestionRelation(relation);
        result = true;
      }
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMultipleChoiceOptionList.SetCorrectWrongID"), e);
  }
  return result;
}

void tMultipleChoiceOptionList::DetectGroups(tToneDefinitionType aContentType)
{
  using enum tGroupId;
  switch (aContentType) {
    case tToneDefinitionType::tdtInterval: {
      for (const auto& option : fItems) {
        // Integer division picks the group: IDs 0 to 11 go to giOne, 12 to 23 to giTwo, 24 to 35
        // to giThree, and 36 upward to giFour. For example, ID 19 gives octave 1 and so giTwo.
        const int octave = option->OptionID() / 12;
        option->SetGroupId(octave == 0 ? giOne : octave == 1 ? giTwo : octave == 2 ? giThree : giFour);
      }
      for (int i = 0; i < 4; ++i)
        fGroupNames[size_t(i)] = gProgStr.OctaveNames(i);
      fLayout = tMultipleChoiceLayout::mlPiano;
      break;
    }
    case tToneDefinitionType::tdtChord:
    case tToneDefinitionType::tdtChordInversion: {
      // Kinds by number of tones: 0 triads, 1 four-note chords, 2 larger chords (5 to 9).
      const auto kindOf = [](int aCount) {
        // Options with 1, 2 or more than 9 tones get -1. They are neither counted nor given a new
        // group.
        return aCount == 3 ? 0 : aCount == 4 ? 1 : aCount >= 5 && aCount <= 9 ? 2 : -1;
      };
      std::array<int, 3> counts{};
      for (const auto& option : fItems)
        if (const int kind = kindOf(option->Count()); kind >= 0)
          ++counts[size_t(kind)];
      // Grouping needs at least two kinds. If every option is a triad, the layout becomes
      // mlDefault and the group ids stay as they were.
      if (std::count_if(counts.begin(), counts.end(), [](int c) { return c > 0; }) < 2) {
        fLayout = tMultipleChoiceLayout::mlDefault;
        break;
      }
      fLayout = tMultipleChoiceLayout::mlGroups;
      static constexpr std::array<int, 3> cGroupNameLines{525, 526, 527};
      // Only the kinds that occur get group ids, numbered from ordinal 0 in the order triads,
      // four-note chords, larger chords. With only four-note and larger chords present, they get
      // ordinals 0 and 1. Each group's name goes into the slot of its own ordinal.
      std::array<tGroupId, 3> groups{giOne, giOne, giOne};
      int next = 0;
      for (size_t kind = 0; kind < counts.size(); ++kind) {
        if (counts[kind] == 0)
          continue;
        groups[kind] = EnumFromOrd<tGroupId>(next++);
        fGroupNames[size_t(Ord(groups[kind]))] = gProgStr.Lines(cGroupNameLines[kind]);
      }
      for (const auto& option : fItems) {
        if (const int kind = kindOf(option->Count()); kind >= 0)
          option->SetGroupId(groups[size_t(kind)]);
        // Options outside the three kinds keep their earlier group, so any option still at giFour
        // is reported here.
        if (option->GroupId() == giFour)
          kvAssert(false, QStringLiteral("Wrong group id"));
      }
      break;
    }
    // Other content types get the default layout, and their group ids are not changed.
    default: fLayout = tMultipleChoiceLayout::mlDefault; break;
  }
}
