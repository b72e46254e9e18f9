# bash completion for promwork and cfgpeek: options, the words some options
# take, and file names after -i, -o and -l.

_promtools_words() {
  local IFS=$'\n'
  COMPREPLY=($(compgen -W "$1" -- "$2"))
}

_promtools() {
  local cur prev tool
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  tool=${COMP_WORDS[0]##*/}
  tool=${tool%.exe}

  # -i takes one or more input files: keep offering files until an option.
  local i
  for ((i = COMP_CWORD - 1; i > 0; i--)); do
    case ${COMP_WORDS[i],,} in
      -i) [[ $cur != -* ]] && { compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- "$cur")); return 0; }
          break ;;
      -*) break ;;
    esac
  done

  case ${prev,,} in
    -o|-l)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -f -- "$cur"))
      return 0 ;;
    -xopt|-9|-10|-s|-segaddr|-readrange|-maxsize|-base|-reclen)
      return 0 ;;
  esac

  if [[ $tool == promwork ]]; then
    case ${prev,,} in
      -15) _promtools_words $'data\ncfg' "$cur"; return 0 ;;
      -17) _promtools_words $'2\n4' "$cur"; return 0 ;;
      -swap) _promtools_words $'2\n4\nnibble' "$cur"; return 0 ;;
      -fill) _promtools_words $'FF\n00' "$cur"; return 0 ;;
    esac
    _promtools_words "$(printf '%s\n' --help --version -i -o -l -d -xopt -bytecount \
      -0 -1 -2 -3 -4 -5 -6 -7 -8 -9 -10 -11 -12 -13 -14 -15 -16 -17 \
      -signed -nochecksumtest -noaddrgapwarning -s -segaddr -padFF -readrange -usedataaddr \
      -compare -verify -info -base -maxsize -json -reclen -bin2mcs -mcs2bin -fill -swap -crlf -lf)" "$cur"
  else
    _promtools_words "$(printf '%s\n' --help --version -i -o -l -d -xopt -hex -coe -info -json -crlf -lf)" "$cur"
  fi
  return 0
}

complete -F _promtools promwork cfgpeek
