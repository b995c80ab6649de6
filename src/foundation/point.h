/*
 * Defines integer points and sizes as values compared field by field. A point derives from
 * QVCRootObject, so lists and arrays that delete items through that class can hold heap points; a
 * size is a bare struct.
 */
#pragma once

#include "foundation/root_object.h"
#include "foundation/types.h"
#include "platform/window/types.h"

class QVCPoint : public QVCRootObject {
public:
    QVCPoint() = default;
    QVCPoint(i32 px, i32 py) : x(px), y(py) {}
    QVCPoint(const QVCPoint&) = default;
    QVCPoint& operator=(const QVCPoint&) = default;

    bool operator==(const QVCPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const QVCPoint& o) const { return !(*this == o); }
    QVCPoint operator-(const QVCPoint& o) const { return QVCPoint(x - o.x, y - o.y); }
    plat::Point GetPOINT() const { return plat::Point{x, y}; }

    i32 x = 0;
    i32 y = 0;
};

struct QVCSize {
    i32 cx = 0;
    i32 cy = 0;
    bool operator==(const QVCSize&) const = default;
};
