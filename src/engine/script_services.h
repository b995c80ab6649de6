#pragma once

#include "foundation/extension.h"

// What the engine asks of the script runtime. The runtime registers, under key 1, an object-extension
// factory that makes an object's script scope (a QVCObjectExtension whose Load reads the variable list,
// then the function list) and a product-extension factory that makes the product-level script context (a
// QVCProductExtension whose ReadRecord reads its record from the product definition). Without them
// nothing is read and there is no script context.
constexpr i32 kScriptExtensionKey = 1;

// The object kinds of the runtime's own objects: their scopes stay out of the product's context.
constexpr u32 kScriptObjectKind = 5;
constexpr u32 kScriptObjectKind2 = 6;
