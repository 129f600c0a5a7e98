// What both platforms' code page converters share.
#pragma once

namespace base {

// The Far East pages whose characters take one or two bytes: they cannot go
// through a byte table.
bool IsMultiByteCodePage(int code_page);

}  // namespace base
