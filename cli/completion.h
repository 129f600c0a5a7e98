// Shell completion for lumtabra-cli, made from the flag table so that it never
// falls behind the flags.
#pragma once

#include <string>

namespace cli {

// A bash script defining the completion of lumtabra-cli: the flags, the words
// a flag's value may be, file names where a flag takes a path, and tables
// (.db, .dbf, .txt and folders) elsewhere.
std::string BashCompletion();

}  // namespace cli
