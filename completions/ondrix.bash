# Bash completion for ondrix: its options, a directory after -d and
# --output-directory, files and folders as inputs. Installed as
# share/bash-completion/completions/ondrix, where bash-completion loads it
# the first time ondrix is completed; it needs nothing of bash-completion's.

_ondrix() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local options="-d --output-directory -l --list --json -q --quiet --short-names
    --overwrite --ask --commands --window -h --help --version"
  local i prefix='' wantDirectory=0

  # "--output-directory=DIR" reaches here as three words when "=" breaks
  # words (bash's default), as one otherwise.
  if [[ $cur == --output-directory=* ]]; then
    prefix=--output-directory=
    cur=${cur#*=}
    wantDirectory=1
  elif [[ $cur == = && $prev == --output-directory ]]; then
    cur=
    wantDirectory=1
  elif [[ $prev == = && $COMP_CWORD -ge 2 && ${COMP_WORDS[COMP_CWORD - 2]} == --output-directory ]]; then
    wantDirectory=1
  elif [[ $prev == -d || $prev == --output-directory ]]; then
    wantDirectory=1
  fi
  if ((wantDirectory)); then
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
    return 0
  fi

  # After a lone "--" every word is an input.
  local optionsEnded=0
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && optionsEnded=1
  done
  if ((!optionsEnded)) && [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    return 0
  fi

  # Inputs: files and folders (a folder is decoded as one job).
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  return 0
}
complete -F _ondrix ondrix
