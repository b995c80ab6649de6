#pragma once

// The Letters page: one display object ("Letters") that holds a letter field taking the keys (a limited
// text editor) and, beside it, the readers' letters in a text that scrolls by its keys and by a text scroll
// bar at its right.

#include "foundation/types.h"

class QVCEditText;
class QVCKeyMessage;

namespace sampletitle {

// Where the parts lie in the content panel (the object's rectangle is the whole panel): the headings' top,
// the letter field, the readers' letters and their bar, which the object finds by its window number.
inline constexpr int kHeadingTop = 16;
inline constexpr int kLetterLeft = 12, kLetterTop = 44, kLetterRight = 252, kLetterBottom = 236;
inline constexpr int kLettersLeft = 272, kLettersTop = 44, kLettersRight = 462, kLettersBottom = 332;
inline constexpr i32 kLettersBarWindow = 101;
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
