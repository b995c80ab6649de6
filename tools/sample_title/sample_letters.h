#pragma once

// The Letters page: a letter field that takes the keys (a limited text editor, "SampleLetterField") and,
// beside it, the readers' letters in a text that scrolls by its keys ("SampleScrollText").

#include "foundation/types.h"

class QVCEditText;
class QVCKeyMessage;

namespace sampletitle {

// Where the two lie in the content panel.
inline constexpr int kLetterLeft = 12, kLetterTop = 44, kLetterRight = 252, kLetterBottom = 236;
inline constexpr int kLettersLeft = 272, kLettersTop = 44, kLettersRight = 462, kLettersBottom = 332;
// The letter's limits, and the em height of the readers' letters.
inline constexpr i32 kLetterLines = 12, kLetterChars = 400, kLettersEm = 13;

// The words the letter field starts with, and the readers' letters in markup.
const char* LetterStart();
const char* ReaderLetters();
// Lays the readers' letters out into the field as the page does.
void LayOutReaderLetters(QVCEditText& field);
// The editor's key code of a key message (QVCTextEditor::kNoKey when it has none), and its character.
u32 EditorKeyCode(const QVCKeyMessage& key, u16* character);

} // namespace sampletitle
