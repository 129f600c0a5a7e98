# bash completion for lumtabra-cli; made by "lumtabra-cli --completion bash", do not edit.
_lumtabra_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} f
  # bash splits "--flag=value" at the "=".
  if [[ $cur == = ]]; then
    cur=
  elif [[ $prev == = ]]; then
    prev=${COMP_WORDS[COMP_CWORD-2]}
  fi
  COMPREPLY=()
  case $prev in
    --encoding) COMPREPLY=($(compgen -W 'windows-1251 utf-8' -- "$cur")); return ;;
    --style) COMPREPLY=($(compgen -W 'classic modern' -- "$cur")); return ;;
    --completion) COMPREPLY=($(compgen -W 'bash' -- "$cur")); return ;;
    -o|--output|--settings|--password-file|--index-file) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- "$cur")); return ;;
    -s|--sort|--keywords|--author|--title|--page-color|--text-color|--page-background|--heading|--border|--border-color|--width|--cellpadding|--cellspacing|--align|--table-background|--index|--code-page|--rows-per-page|-j|--jobs|--threads) return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--output -o --sort -s --keywords --author --title --page-color --text-color --page-background --heading --border --border-color --width --cellpadding --cellspacing --align --table-background --settings --password-file --index-file --index --images --encoding --code-page --memo --escape --rows-per-page --style --jobs -j --threads --info --help -h --version --completion' -- "$cur"))
    return
  fi
  compopt -o filenames 2>/dev/null
  while IFS= read -r f; do
    if [[ -d $f ]]; then
      COMPREPLY+=("$f")
    else
      case ${f,,} in *.db | *.dbf | *.txt) COMPREPLY+=("$f") ;; esac
    fi
  done < <(compgen -f -- "$cur")
}
complete -F _lumtabra_cli lumtabra-cli
