#!/usr/bin/env bash
# Measures the targets of the generated code against its peers and prints one table; see
# bench/run_targets.py for the options. Examples:
#
#   bench/run_targets.sh build/bench                      # a configured bench build
#   bench/run_targets.sh --source . /tmp/build-targets    # configure this tree there first
#   bench/run_targets.sh --source ../other --bench-from . /tmp/build-other
set -euo pipefail
exec python3 "$(dirname "$0")/run_targets.py" "$@"
