# Shared by the tests of the scripts and the documents: a scratch clone of the
# source tree as it stands (its commit, and the edits of tracked files not yet
# committed), whose scripts use this build. Sourced, not run.
#   $1 build folder  $2 source folder  $3 ON with the window
set -euo pipefail
build=$1 source=$2 gui=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumtabra-scripts.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
skip() { echo "SKIP: $*"; exit 77; }
finish() { [ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }; }

command -v git >/dev/null || skip "git is missing"
git -C "$source" rev-parse --verify -q HEAD >/dev/null || skip "$source is no git checkout"

# A fresh clone holds what the repository ships, and nothing a build or a user
# left beside it (a new file counts once git knows it: git add).
clone=$scratch/clone
git clone -q --no-checkout "$source" "$clone"
git -C "$clone" fetch -q "$source" HEAD
git -C "$clone" checkout -q --detach FETCH_HEAD
git -C "$source" diff --binary HEAD >"$scratch/edits.diff"
[ ! -s "$scratch/edits.diff" ] || git -C "$clone" apply --binary "$scratch/edits.diff"

# run.sh and setup.sh build into this build folder instead of one of the clone's.
export LUMTABRA_BUILD_DIR=$build

# The scripts' silence is asked of a build that is up to date.
! "$source/scripts/needs_build.sh" "$build" programs || skip "the programs in $build are not up to date: build them first"
