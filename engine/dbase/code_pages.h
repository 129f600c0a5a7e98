// The language driver byte of a .dbf header (offset 29) and the code page it
// names (docs/formats/dbase.md, "Language driver ids"); for a table whose byte
// is 0, the .cpg file that GIS tools put beside it.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/io/sibling_files.h"
#include "engine/table_source.h"

namespace engine::dbase {

// The code page of language driver id `id`; 0 for id 0 and for ids no list
// gives (the texts then pass unconverted).
int CodePageOfLanguageDriver(uint8_t id);

// The code page a .cpg file's text names ("UTF-8", "ANSI 1251", "866" and the
// like, on its first line), when the converter knows it; 0 otherwise.
int CodePageOfCpg(std::string_view text);

// The code page of a table with language byte `id`: the byte's, or for 0 the
// .cpg file's when it names one. A .cpg that cannot be read counts as absent;
// one that is no regular file is refused (NotRegularFile) like any companion.
TextCodePage TableCodePage(uint8_t id, const io::SiblingFiles& siblings);

}  // namespace engine::dbase
