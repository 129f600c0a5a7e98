// The encoding a page reaches its reader in, which its content-type line
// declares: the text encoding its table was opened for, its settings and
// regional values were read in (base/text_encoding.h).
#pragma once

#include "base/text_encoding.h"

namespace page {

using PageEncoding = base::TextEncoding;

}  // namespace page
