#!/usr/bin/env bash
# The program and every test suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (GCC, RelWithDebInfo) in a build folder of their own, the whole ctest run with them, and
# the unattended runs on the sample. Any report of either sanitizer fails the run; leaks
# that are no fault of the program are named with their reason in tests/support/lsan.supp.
#
#   scripts/check-sanitize.sh            (make check-sanitize)
#   SANITIZE_BUILD=dir JOBS=n CTEST_ARGS="-R Legende" scripts/check-sanitize.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${SANITIZE_BUILD:-build-sanitize}
jobs=${JOBS:-4}
beginn=$(date +%s)

# How much more time and memory the suites' work needs in this build: the tests multiply
# their bounds of processor time and memory growth by it (tests/support/kostenfaktor.h).
faktor=10
# GCC's "undefined" leaves out the conversion of a floating-point value that does not fit
# into the integer type it is converted to; a number read from a file or a service must be
# bounded before such a conversion, so that check is named on its own.
pruefungen="address,undefined,float-cast-overflow"
san="-fsanitize=$pruefungen -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer"

# Configured every time (cheap when nothing changed), so that a build folder made with older
# flags takes the current ones. Its temporaries lie in /tmp, as the Makefile says why.
env -u TMPDIR cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKATAVO_BENCH=OFF \
  -DCMAKE_C_FLAGS="$san" \
  -DCMAKE_CXX_FLAGS="$san -DKATAVO_SANITIZER_FAKTOR=$faktor" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$pruefungen" >/dev/null

# halt_on_error: the first report ends the process, so the test fails where it happened.
# The quarantine keeps freed memory unused for a while to catch late reads; 64 MB of it is
# enough for the suites and keeps the memory bounds of the tests meaningful. Set before the
# build: it lists each suite's tests by running the suite.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:quarantine_size_mb=64:malloc_context_size=20"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
cmake --build "$build" -j "$jobs"

fehler=0
# shellcheck disable=SC2086
(cd "$build" && ctest --output-on-failure -j "$jobs" ${CTEST_ARGS:-}) || fehler=1

# The unattended runs on a copy of the sample: each ends with 0, writes its file and leaves
# the input byte for byte as it was.
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
mkdir -p "$arbeit/cache" "$arbeit/einstellungen"
export XDG_CACHE_HOME="$arbeit/cache" XDG_CONFIG_HOME="$arbeit/einstellungen" QT_QPA_PLATFORM=offscreen
lauf() {
  local name=$1 ergebnis=$2; shift 2
  mkdir -p "$arbeit/$name"
  cp samples/bestandsdatenauszug.xml "$arbeit/$name/"
  local datei="$arbeit/$name/bestandsdatenauszug.xml"
  local vorher; vorher=$(sha256sum < "$datei")
  local code=0
  "$build/bin/katavo" "$datei" "$@" > "$arbeit/$name.log" 2>&1 || code=$?
  if [ "$code" -ne 0 ]; then
    echo "check-sanitize: katavo $* ended with $code"; cat "$arbeit/$name.log"; fehler=1
  elif [ ! -s "$arbeit/$name/$ergebnis" ]; then
    echo "check-sanitize: katavo $* wrote no $ergebnis"; cat "$arbeit/$name.log"; fehler=1
  elif [ "$(sha256sum < "$datei")" != "$vorher" ]; then
    echo "check-sanitize: katavo $* changed its input"; fehler=1
  else
    echo "check-sanitize: katavo $* passed"
  fi
}
lauf ggout bestandsdatenauszug.out /ggout /still
lauf txtsch bestandsdatenauszug.out /ggout /still /txt-sch
lauf dxfout bestandsdatenauszug.dxf /dxfout /still

dauer=$(( $(date +%s) - beginn ))
if [ "$fehler" -ne 0 ]; then
  echo "check-sanitize: FAILED after ${dauer} s"
  exit 1
fi
echo "check-sanitize: passed in ${dauer} s"
