// The language driver byte of a .dbf header (offset 29) and the code page it
// names. See docs/formats/dbase.md, "Language driver ids".
#pragma once

#include <cstdint>

namespace engine::dbase {

// The code page of language driver id `id`; 0 for id 0 and for ids no list
// gives (the texts then pass unconverted).
int CodePageOfLanguageDriver(uint8_t id);

}  // namespace engine::dbase
