// The encoding a page reaches its reader in, which its content-type line
// declares. The composer writes Windows-1251 texts either way; a page in UTF-8
// is converted on its way out.
#pragma once

namespace page {

enum class PageEncoding { kWindows1251, kUtf8 };

}  // namespace page
