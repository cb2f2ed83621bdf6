// Windows that keep a fixed set of named lists (price lists, custom pages)
// start with the lists named "1", "2", ... in order.
#pragma once

#include <cstddef>
#include <string>

template <class Lists> Lists MakeNumberedLists()
{
    Lists lists{};
    for (size_t i = 0; i < lists.size(); ++i)
        lists[i].Name = std::to_string(i + 1);
    return lists;
}
