#include "cli/completion.h"

#include <string_view>

#include "cli/flags.h"

namespace cli {
namespace {

std::string Spellings(const FlagDef& f) {
  std::string text = std::string("--") + f.long_name;
  if (f.short_name != 0) text = std::string("-") + f.short_name + "|" + text;
  return text;
}

bool TakesPath(const FlagDef& f) {
  const std::string_view value = f.value_name;
  return value == "PATH" || value == "FILE";
}

}  // namespace

std::string BashCompletion() {
  std::string words, paths, choices, texts;
  for (const FlagDef& f : Flags()) {
    words += words.empty() ? "" : " ";
    words += std::string("--") + f.long_name;
    if (f.short_name != 0) words += std::string(" -") + f.short_name;
    if (f.value_name == nullptr) continue;
    if (f.values != nullptr) {
      choices +=
          "    " + Spellings(f) + ") COMPREPLY=($(compgen -W '" + f.values + "' -- \"$cur\")); return ;;\n";
    } else if (TakesPath(f)) {
      paths += paths.empty() ? "" : "|";
      paths += Spellings(f);
    } else {
      texts += texts.empty() ? "" : "|";
      texts += Spellings(f);
    }
  }
  std::string script =
      "# bash completion for lumtabra-cli; made by \"lumtabra-cli --completion bash\", do not edit.\n"
      "_lumtabra_cli() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} f\n"
      "  # bash splits \"--flag=value\" at the \"=\".\n"
      "  if [[ $cur == = ]]; then\n"
      "    cur=\n"
      "  elif [[ $prev == = ]]; then\n"
      "    prev=${COMP_WORDS[COMP_CWORD-2]}\n"
      "  fi\n"
      "  COMPREPLY=()\n"
      "  case $prev in\n";
  script += choices;
  script += "    " + paths +
            ") compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
  script += "    " + texts + ") return ;;\n";
  script +=
      "  esac\n"
      "  if [[ $cur == -* ]]; then\n"
      "    COMPREPLY=($(compgen -W '" +
      words +
      "' -- \"$cur\"))\n"
      "    return\n"
      "  fi\n"
      "  compopt -o filenames 2>/dev/null\n"
      "  while IFS= read -r f; do\n"
      "    if [[ -d $f ]]; then\n"
      "      COMPREPLY+=(\"$f\")\n"
      "    else\n"
      "      case ${f,,} in *.db | *.dbf | *.txt) COMPREPLY+=(\"$f\") ;; esac\n"
      "    fi\n"
      "  done < <(compgen -f -- \"$cur\")\n"
      "}\n"
      "complete -F _lumtabra_cli lumtabra-cli\n";
  return script;
}

}  // namespace cli
