// The OPTIONS section of lumtabra-cli's man page, made from the flag table so
// that it never falls behind the flags, as --help and the completion script.
#pragma once

#include <string>

namespace cli {

// One ".TP" entry a flag, in the order of --help: the flag's spellings and
// value, then its manual paragraph or else its help text as a sentence.
std::string ManOptions();

}  // namespace cli
