/*
 * Numbers the notices that a component gives its partner as plain u32 constants, running from 1 to
 * 13 with 10 left out.
 */
#pragma once

#include "foundation/types.h"

// Partner notification codes.
enum : u32 {
    kPartnerTextChanged = 1,
    kPartnerEditDestroyed = 2,
    kPartnerSelection = 3,
    kPartnerScrolled = 4,
    kPartnerRefreshed = 5,
    kPartnerCollageDestroyed = 6,
    kPartnerScrollBarMoved = 7,
    kPartnerScrollBarDestroyed = 8,
    kPartnerButtonDestroyed = 9,
    kPartnerUpdateRequest = 11,
    kPartnerExtraMoved = 12,
    kPartnerExtraDestroyed = 13,
};
