#pragma once

#include "platform/kernel/types.h"

// Fixed-width integers with the widths the data formats and interfaces use.
using plat::i16;
using plat::i32;
using plat::i64;
using plat::i8;
using plat::u16;
using plat::u32;
using plat::u64;
using plat::u8;
using f64 = double;
