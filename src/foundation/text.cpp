/*
 * Folds case and compares code page 1252 text through 256-entry tables worked out at compile time,
 * and keeps the current language id. SetLanguageFromCountry has to run first: it copies the
 * weights into the live table, derives the lower-case weights from them and picks the language.
 * CompareText then reads both the weights and the language on each call. Before that call the
 * weights are all zero, so CompareText orders text by lower-cased byte values alone.
 */
#include "foundation/text.h"

#include <array>

namespace {

constexpr QVCCountryRow kCountries[] = {
    {"BP", "ptb", 1046}, {"DE", "dan", 1030}, {"FI", "fin", 1035}, {"FR", "fra", 1036}, {"GE", "deu", 1031},
    {"IT", "ita", 1040}, {"JP", "jpn", 1041}, {"KO", "kor", 1042}, {"NO", "nor", 1044}, {"SP", "esp", 1034},
    {"SW", "sve", 1053}, {"UK", "eng", 2057}, {"US", "usa", 1033},
};

constexpr u16 kJapanese = 1041;
constexpr u16 kKorean = 1042;

using ByteTable = std::array<u8, 256>;

constexpr ByteTable MakeLowerTable() {
    ByteTable t{};
    for (int c = 0; c < 256; ++c) {
        int v = c;
        if (c >= 'A' && c <= 'Z') v = c + 32;
        else if (c >= 0xC0 && c <= 0xDE) v = c + 32;
        t[c] = static_cast<u8>(v);
    }
    return t;
}

constexpr ByteTable MakeUpperTable() {
    ByteTable t{};
    for (int c = 0; c < 256; ++c) {
        int v = c;
        if (c >= 'a' && c <= 'z') v = c - 32;
        else if (c >= 0xE0 && c <= 0xFE) v = c - 32;
        t[c] = static_cast<u8>(v);
    }
    return t;
}

// Letters are four apart (A is 4, B is 8, Z is 104), which leaves gaps for ligatures. Both cases
// and the accented forms of a letter share one weight. Weight 0 marks a byte that is no letter
// here; CompareText orders those by value.
constexpr ByteTable MakeWeightTable() {
    ByteTable t{};
    for (int c = 'A'; c <= 'Z'; ++c) {
        t[c] = static_cast<u8>(4 * (c - 'A' + 1));
        t[c + 32] = t[c];
    }
    auto set = [&t](int from, int to, u8 w) {
        for (int c = from; c <= to; ++c) t[c] = w;
    };
    // The upper-case row at 0xC0 and the lower-case row at 0xE0 have the same layout, so one set
    // of offsets serves both. Offset 0x1F is a different letter in each row and is set separately
    // below.
    for (int base : {0xC0, 0xE0}) {
        set(base + 0x00, base + 0x05, 4);  // A
        set(base + 0x06, base + 0x06, 6);  // AE, between A and B
        set(base + 0x07, base + 0x07, 12); // C
        set(base + 0x08, base + 0x0B, 20); // E
        set(base + 0x0C, base + 0x0F, 36); // I
        set(base + 0x11, base + 0x11, 56); // N
        set(base + 0x12, base + 0x16, 60); // O
        set(base + 0x18, base + 0x18, 60); // O stroke
        set(base + 0x19, base + 0x1C, 84); // U
        set(base + 0x1D, base + 0x1D, 100); // Y acute
    }
    t[0xFF] = 100;     // y diaeresis
    t[0xDF] = 77;      // sharp s, between S and T
    t[0x8C] = 62;      // OE, between O and P
    t[0x9C] = 62;
    return t;
}

constexpr ByteTable kLower = MakeLowerTable();
constexpr ByteTable kUpper = MakeUpperTable();
constexpr ByteTable kWeights = MakeWeightTable();

// The live weight table and, derived from it, the weight of each byte's lower case. Both are zero until
// SetLanguageFromCountry puts the weights in place.
ByteTable g_Weights{};
ByteTable g_LowerWeights{};
u16 g_LanguageId = 0;

// The terminator takes part in the comparison, so a shorter text sorts first and the loop cannot
// run past its end.
int CompareLoweredBytes(const u8* a, const u8* b) {
    for (;; ++a, ++b) {
        const u8 ca = kLower[*a];
        const u8 cb = kLower[*b];
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

} // namespace

u8 CharToLower(u8 c) { return kLower[c]; }
u8 CharToUpper(u8 c) { return kUpper[c]; }
u8 CharWeight(u8 c) { return g_Weights[c]; }
u16 GetLanguageId() { return g_LanguageId; }

int CompareText(const char* a, const char* b) {
    const u8* pa = reinterpret_cast<const u8*>(a ? a : "");
    const u8* pb = reinterpret_cast<const u8*>(b ? b : "");
    if (g_LanguageId == kJapanese || g_LanguageId == kKorean) return CompareLoweredBytes(pa, pb);
    if (*pa == 0) return *pb == 0 ? 0 : -1;

    // Holds the first accent difference and counts only if the texts match to the end. With
    // weights in place, "cote" against the same word with o circumflex gives 111 - 244 = -133, so
    // callers may rely on the sign only.
    int accent = 0;
    for (; *pa != 0; ++pa) {
        if (*pb == 0) return 1; // b is a proper prefix of a
        const u8 ca = kLower[*pa];
        const u8 cb = kLower[*pb];
        const u8 wa = g_LowerWeights[*pa];
        const u8 wb = g_LowerWeights[*pb];
        if (wa != wb) return wa < wb ? -1 : 1;
        // Two bytes without weight, such as digits, are ordered by value at once. A digit against
        // a letter was already settled above, the digit first.
        if (wa != 0) {
            if (ca != cb && accent == 0) accent = static_cast<int>(ca) - static_cast<int>(cb);
        } else if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        ++pb;
    }
    return *pb == 0 ? accent : -1;
}

// The weights must be in place before the loop, which uses CompareText itself. Letter case in the
// setting is ignored: "de" gives 1030 and "deu" gives 1031. An unknown setting keeps
// versionLanguage.
void SetLanguageFromCountry(u16 versionLanguage, const char* countrySetting) {
    g_LanguageId = versionLanguage;
    g_Weights = kWeights;
    for (int c = 0; c < 256; ++c) g_LowerWeights[c] = g_Weights[kLower[c]];
    if (countrySetting == nullptr || *countrySetting == 0) return;
    for (const QVCCountryRow& row : kCountries) {
        if (CompareText(row.m_Code, countrySetting) == 0 || CompareText(row.m_Abbreviation, countrySetting) == 0) {
            g_LanguageId = row.m_LanguageId;
            return;
        }
    }
}

const char* GetCountryCode() {
    for (const QVCCountryRow& row : kCountries)
        if (row.m_LanguageId == g_LanguageId) return row.m_Code;
    return nullptr;
}

const QVCCountryRow* GetCountryTable(int* count) {
    if (count) *count = static_cast<int>(sizeof kCountries / sizeof kCountries[0]);
    return kCountries;
}
