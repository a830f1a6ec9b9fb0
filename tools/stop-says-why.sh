# Sourced first by every command in tools/: stops at the first failing step,
# as before, and says which step it was instead of ending without a word.
set -eEuo pipefail
velmora_said_why=""
trap 'velmora_status=$?
      if [ -z "$velmora_said_why" ]; then
          velmora_said_why=1
          echo "${0##*/}: stopped: \"$BASH_COMMAND\" failed (status $velmora_status) at ${BASH_SOURCE[0]##*/} line $LINENO" >&2
      fi' ERR
