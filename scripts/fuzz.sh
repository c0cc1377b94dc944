#!/usr/bin/env bash
# make fuzz: builds the fuzz targets of fuzz/ with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, then runs each for FUZZ_S seconds (default 60),
# at most FUZZ_JOBS at once (default: half the cores). Arguments name targets ("nas dat");
# none runs all. Each target works on build-fuzz/corpus/<target>/, seeded from
# fuzz/corpus/<target>/ (which it only reads); findings go to build-fuzz/findings/<target>/,
# its log to build-fuzz/logs/<target>.log. A finding does not end the target's time: the run
# goes on with the rest of it (at most FUZZ_FUNDE findings, default 5). The end prints one
# line per target (executions, exec/s, cov, ft, corpus, findings) and the findings' paths,
# and the exit code is 1 when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."
WURZEL=$PWD
BAU=$WURZEL/build-fuzz
FUZZ_S=${FUZZ_S:-60}
FUZZ_JOBS=${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
FUZZ_FUNDE=${FUZZ_FUNDE:-5}
# The readers' work files (databases, files written through a temporary name and synced)
# go to a memory file system where there is one: a sync there costs nothing.
if [ -z "${FUZZ_TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  FUZZ_TMPDIR=/dev/shm
fi
export TMPDIR=${FUZZ_TMPDIR:-${TMPDIR:-/tmp}}

# The largest input of each format: service answers, XML files and legacy databases (pages of
# 4 KiB) larger than the others.
max_len() {
  case "$1" in
    infoseite|xmltabelle|dienstantwort|nas|albxml|mdb) echo 65536 ;;
    *) echo 16384 ;;
  esac
}

# One target for its time; writes its summary line to $BAU/logs/<target>.summe.
ein_ziel() {
  local ziel=$1 prog=$BAU/bin/fuzz_$1
  local korpus=$BAU/corpus/$ziel funde=$BAU/findings/$ziel log=$BAU/logs/$ziel.log
  mkdir -p "$korpus" "$funde"
  : >"$log"
  local args=(-timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$ziel")" -print_final_stats=1
              -artifact_prefix="$funde/")
  [ -f "$WURZEL/fuzz/$ziel.dict" ] && args+=(-dict="$WURZEL/fuzz/$ziel.dict")
  local seeds=()
  [ -d "$WURZEL/fuzz/corpus/$ziel" ] && seeds=("$WURZEL/fuzz/corpus/$ziel")
  local ende=$(( SECONDS + FUZZ_S )) laeufe=0 rest
  while rest=$(( ende - SECONDS )); [ "$rest" -gt 0 ]; do
    laeufe=$(( laeufe + 1 ))
    # The working folder of the run is the findings folder, so that nothing lands elsewhere.
    # The grid and the readers take blocks of megabytes for every input: a small quarantine
    # and no fill of new memory keep the sanitizer's cost of them within bounds.
    ( cd "$funde" && ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16:max_malloc_fill_size=0} \
        LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$WURZEL/fuzz/lsan.supp:print_suppressions=0} \
        UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} QT_QPA_PLATFORM=offscreen \
        "$prog" "${args[@]}" -max_total_time="$rest" "$korpus" "${seeds[@]}" ) >>"$log" 2>&1 || true
    local anzahl
    anzahl=$(find "$funde" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    [ "$anzahl" -ge "$FUZZ_FUNDE" ] && break
    # A run that ended on its own time leaves no time over; one that found something goes on.
    grep -q 'Done [0-9]* runs in' <(tail -n 30 "$log") && break
  done
  local execs=0 eps=0 cov=0 ft=0 corp
  execs=$(grep -oE 'stat::number_of_executed_units:[[:space:]]*[0-9]+' "$log" | awk '{s+=$2} END {print s+0}')
  eps=$(grep -oE 'stat::average_exec_per_sec:[[:space:]]*[0-9]+' "$log" | awk '{s+=$2; n++} END {print n ? int(s/n) : 0}')
  read -r cov ft < <(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1 | awk '{print $2, $4}') || true
  corp=$(find "$korpus" -type f | wc -l)
  local gefunden
  gefunden=$(find "$funde" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
  {
    printf 'fuzz_%-16s %10s runs %7s exec/s  cov %6s  ft %7s  corpus %5s  findings %s\n' \
      "$ziel" "$execs" "$eps" "${cov:-0}" "${ft:-0}" "$corp" "$(printf '%s' "$gefunden" | grep -c . || true)"
    [ -n "$gefunden" ] && printf '%s\n' "$gefunden" | sed 's/^/    finding: /'
  } >"$BAU/logs/$ziel.summe"
  cat "$BAU/logs/$ziel.summe"
}

if [ "${1:-}" = "--ein" ]; then
  ein_ziel "$2"
  exit 0
fi

alle=$(sed -n 's/^  \([a-z_]*\):[a-z]*)\{0,1\}$/\1/p' fuzz/CMakeLists.txt)
ziele=${*:-$alle}

bash scripts/install-deps.sh fuzz
if [ ! -f "$BAU/build.ninja" ]; then
  cmake -S . -B "$BAU" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DKATAVO_FUZZ=ON -DKATAVO_TESTS=OFF -DKATAVO_BENCH=OFF
fi
cmake --build "$BAU" --target $(printf 'fuzz_%s ' $ziele) -j "${JOBS:-$(nproc)}"
mkdir -p "$BAU/logs"

echo "fuzzing $(echo $ziele | wc -w) targets for ${FUZZ_S} s each, ${FUZZ_JOBS} at once"
export FUZZ_S FUZZ_FUNDE
printf '%s\n' $ziele | xargs -P "$FUZZ_JOBS" -I{} bash "$0" --ein {}
echo
status=0
for z in $ziele; do
  cat "$BAU/logs/$z.summe"
  grep -q 'finding:' "$BAU/logs/$z.summe" && status=1
done
exit $status
