#!/usr/bin/env bash
# Runs the fuzz targets (libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer), one after
# the other, each for SECONDS: the PDU codec (fuzz_pdu), the CSV reader (fuzz_csv) and the .xlsx
# sheet reader (fuzz_xlsx). FUZZ_TARGETS="fuzz_csv" runs only the ones named.
#
#   bench/run_fuzz.sh [SECONDS] [libFuzzer options...]      (default 60 seconds each)
#
# Builds a separate clang tree (build-fuzz/, or $FUZZ_BUILD) and installs clang and its fuzzer
# runtime from Debian when they are missing: the normal build does not need them. Each target's
# corpus grows in <build>/fuzz/corpus-<target>, seeded from fuzz/corpus (the codec) or
# fuzz/corpus_csv, fuzz/corpus_xlsx; a crashing input is written to <build>/fuzz/<target>-crash-*
# and can be replayed with: <build>/fuzz/<target> <build>/fuzz/<target>-crash-...
# At the end one line per target gives the inputs run and whether it crashed; the exit status is
# 1 when any target crashed.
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
TARGETS=(${FUZZ_TARGETS:-fuzz_pdu fuzz_csv fuzz_xlsx})
cmake --build "$BUILD" --target "${TARGETS[@]}" -j2

seeds() {
  case "$1" in
    fuzz_pdu) echo fuzz/corpus ;;
    *) echo "fuzz/corpus_${1#fuzz_}" ;;
  esac
}

summary=()
failed=0
for target in "${TARGETS[@]}"; do
  corpus="$BUILD/fuzz/corpus-$target"
  log="$BUILD/fuzz/$target.log"
  mkdir -p "$corpus"
  cp -n "$(seeds "$target")"/* "$corpus/"
  echo "== $target: $DURATION s"
  status=0
  "$BUILD/fuzz/$target" -max_total_time="$DURATION" -print_final_stats=1 \
    -artifact_prefix="$BUILD/fuzz/$target-" "$@" "$corpus" >"$log" 2>&1 || status=$?
  grep -E '^#[0-9]+ +DONE|ERROR|SUMMARY|^stat::' "$log" || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -ne 0 ]; then
    failed=1
    summary+=("$target: ${runs:-?} inputs run, CRASHED (exit $status, see $log and $BUILD/fuzz/$target-crash-*)")
  else
    summary+=("$target: ${runs:-?} inputs run, 0 crashes, corpus $(ls "$corpus" | wc -l) inputs")
  fi
done

echo
printf '%s\n' "${summary[@]}"
exit "$failed"
