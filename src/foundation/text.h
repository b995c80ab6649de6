#pragma once

#include "foundation/types.h"

// Text functions of code page 1252: case, collation weights, the interface language.

// Three-way comparison ignoring letter case: letter weights first, accents only when nothing else differs.
int CompareText(const char* a, const char* b);

// C-runtime case rules below 128 (only A-Z and a-z change), the Latin-1 case tables from 128.
u8 CharToLower(u8 c);
u8 CharToUpper(u8 c);

// Primary collation weight of a byte; all zero until SetLanguageFromCountry has run.
u8 CharWeight(u8 c);

u16 GetLanguageId();

// Sets the language from the version resource's language, puts the weight table in place, then lets a
// non-empty country setting (a code or an abbreviation of the country table) choose the language.
void SetLanguageFromCountry(u16 versionLanguage, const char* countrySetting);

// The two-letter code of the first country whose language is the current one; null when none.
const char* GetCountryCode();

struct QVCCountryRow {
    const char* m_Code;
    const char* m_Abbreviation;
    u16 m_LanguageId;
};

// The country table, in its fixed order.
const QVCCountryRow* GetCountryTable(int* count);
