#pragma once

#include "components/mapping_data.h"

// The title's column set of the mapping data: set 0, 34 columns, the search's pre-step in column 8.
class IndexTable : public QVCMapColumnSet {
public:
    static constexpr i32 kColumns = 34;
    static constexpr i32 kPreStepColumn = 8;
    IndexTable() : QVCMapColumnSet(0, kColumns, kPreStepColumn) {}
};
