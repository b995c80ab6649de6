#pragma once

#include "compound_file_writer.h"

#include <string>

// The index and data file that the compound-file target damages: storages with data windows (one reaching
// past the data's end), linked members, a member at the root and one naming an outside file, "Z:\OUT.BIN".
namespace compoundfuzz {

struct GoodPair {
    testsupport::CompoundFileWriter m_Index;
    std::string m_Data;
};

inline GoodPair MakeGoodPair() {
    GoodPair pair;
    const std::string one(300, '1'), two(9000, '2'), wave(120, 'a');
    pair.m_Data = one + two + wave + "top";
    testsupport::CompoundFileWriter& w = pair.m_Index;
    w.AddStorage("PICS", 1, 0, 9300);
    w.AddStream("PICS/ONE.PNG", testsupport::LinkStub(0, 300, one));
    w.AddStream("PICS/TWO.PNG", testsupport::LinkStub(300, 9000, two));
    w.AddStorage("SND", 1, 9300, 200); // beyond the data's end
    w.AddStream("SND/A.WAV", testsupport::LinkStub(9300, 120, wave));
    w.AddStream("TOP", testsupport::LinkStub(9420, 3, "top"));
    w.AddStream("REF", testsupport::RefStub("Z:\\OUT.BIN"));
    w.SetMiniPadding(5);
    return pair;
}

} // namespace compoundfuzz
