/*
 * Recodes chunk by chunk, since no Windows-1251 character spans two chunks.
 */
#include "cli/utf8_page_stream.h"

#include "base/cp1251.h"

namespace cli {

void Utf8PageStream::Write(std::string_view chunk) { inner_->Write(base::Cp1251ToUtf8(chunk)); }

}  // namespace cli
