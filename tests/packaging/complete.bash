# Runs the cwsuite completion for one command line, as bash would on Tab at
# its end, and prints the candidates one a line.
# Usage: bash complete.bash COMPLETION_FILE 'LINE'
# The line is split into words as readline splits it (at blanks, and at "="
# and ":", which COMP_WORDBREAKS holds), and the completion function is
# called with those words.
source /usr/share/bash-completion/bash_completion || exit 3
source "$1" || exit 3
# compopt works only inside a completion that bash itself started.
compopt() { :; }
line=$2
read -ra blank_words <<<"$line"
[[ -z $line || $line == *' ' ]] && blank_words+=("")
COMP_WORDS=()
for word in "${blank_words[@]}"; do
    while [[ $word =~ ^([^=:]*)([=:])(.*)$ ]]; do
        [[ -n ${BASH_REMATCH[1]} ]] && COMP_WORDS+=("${BASH_REMATCH[1]}")
        COMP_WORDS+=("${BASH_REMATCH[2]}")
        word=${BASH_REMATCH[3]}
    done
    COMP_WORDS+=("$word")
done
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$line
COMP_POINT=${#line}
COMPREPLY=()
_cwsuite "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
