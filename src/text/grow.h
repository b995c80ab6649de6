#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Room for one more item of a table that grows by a fixed step: by the step at first and at least doubling
// after, so that a table as long as the text it is read from is filled in time linear in that text.
template <class T>
void MakeRoomForOne(std::vector<T>& items, std::size_t step) {
    if (items.size() == items.capacity()) items.reserve(std::max(items.size() + step, items.size() * 2));
}
