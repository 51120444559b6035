#!/usr/bin/env bash
# Runs the PDU codec fuzzer (libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer).
#
#   bench/run_fuzz.sh [SECONDS] [libFuzzer options...]      (default 60 seconds)
#
# Builds a separate clang tree (build-fuzz/, or $FUZZ_BUILD) and installs clang and its fuzzer
# runtime from Debian when they are missing: the normal build does not need them. The corpus grows
# in <build>/fuzz/corpus, seeded from fuzz/corpus; a crashing input is written to <build>/fuzz/crash-*
# and can be replayed with: <build>/fuzz/fuzz_pdu <build>/fuzz/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

DURATION=${1:-60}
if [ $# -gt 0 ]; then shift; fi
if ! [[ "$DURATION" =~ ^[0-9]+$ ]]; then
  echo "usage: bench/run_fuzz.sh [SECONDS] [libFuzzer options...]" >&2
  exit 2
fi

PACKAGES=(clang libclang-rt-dev)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD=${FUZZ_BUILD:-build-fuzz}
if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DSMS_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" --target fuzz_pdu -j2

CORPUS="$BUILD/fuzz/corpus"
mkdir -p "$CORPUS"
cp -n fuzz/corpus/* "$CORPUS/"

exec "$BUILD/fuzz/fuzz_pdu" -max_total_time="$DURATION" -print_final_stats=1 -artifact_prefix="$BUILD/fuzz/" \
  "$@" "$CORPUS"
