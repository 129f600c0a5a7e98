#!/usr/bin/env bash
# Sets everything up, then starts the window; with arguments, runs lumtabra-cli.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
if [ $# -eq 0 ]; then
  exec build/bin/lumtabra
fi
exec build/bin/lumtabra-cli "$@"
