/*
 * A colour of three one-byte channels, zero unless given, whose equality rests on those channels
 * alone.
 */
#pragma once

#include "foundation/root_object.h"
#include "foundation/types.h"

class QVCColour : public QVCRootObject {
public:
    QVCColour() = default;
    QVCColour(u8 r, u8 g, u8 b) : red(r), green(g), blue(b) {}
    // One of the eight standard colours, 0 (black) to 7 (white).
    explicit QVCColour(int standardIndex);
    QVCColour(const QVCColour&) = default;
    QVCColour& operator=(const QVCColour&) = default;

    bool operator==(const QVCColour& o) const { return red == o.red && green == o.green && blue == o.blue; }
    // Built on operator==, so the two tests cannot disagree when a channel is added.
    bool operator!=(const QVCColour& o) const { return !(*this == o); }

    u8 red = 0;
    u8 green = 0;
    u8 blue = 0;
};
