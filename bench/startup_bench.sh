#!/usr/bin/env bash
# Start-up of the real app on generated books, under a virtual display:
#   bench/startup_bench.sh [BUILD_DIR] [RUNS]
# For each book it starts the app RUNS times (3 unless given) and prints the
# median of: the app's own mark of the home's first rows (ms since main), the
# time until this script saw that mark (ms since the process was spawned), the
# app's mark of the whole period loaded (figures and dashboards), the
# resident memory at the mark and 8 s later, and how many times the period
# was published again after it (an unchanged period must not load again),
# and whether a GL driver was mapped at the mark (it should come only with
# a web page); "settled" is the later of the rows and the whole period.
# Each book runs warm (its file in the page cache) and cold (the file's
# pages dropped from the cache before the start, other files left alone).
# The "-stat" and "-search" cases open that page over the home at start;
# "prev" is a file of an older index set, which the app upgrades (its
# "window" column: the upgrade's window shown, ms since main).
# The table of the last run is kept, and each median is followed by its
# ratio to that run's (x1.00: the same).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-bench}
RUNS=${2:-3}
APP=$BUILD/dovane
DEMO=$BUILD/tools/demo_data/dovane_demo_data
DATA=$BUILD/bench-data/startup
SETTLE_S=${STARTUP_SETTLE_S:-8}
[ -x "$APP" ] && [ -x "$DEMO" ] || { echo "startup bench: build $APP and $DEMO first" >&2; exit 2; }
mkdir -p "$DATA"

# name, bills over ten years, extra bills in the current month, a page
# opened over the home (its memory after the statistics and search pages)
CASES=(
  "10k 10000 0 -"
  "1m 1000000 0 -"
  "dense 1000000 200000 -"
  "prev 1000000 0 -"
  "1m-stat 1000000 0 BillStatPage"
  "1m-search 1000000 0 SearchPage"
)
[ -n "${STARTUP_CASES:-}" ] && read -r -a only <<<"$STARTUP_CASES"

# The books are dated from today: made again on another day, and when the
# file's layout changed (a book of the old layout would be upgraded anew at
# every start of its copy).
LAYOUT=$(sha1sum tests/fixtures/database/schema_*.txt | sha1sum | cut -c1-12)
book_for() { # name bills dense (books of the same size are one book)
  local dir=$DATA/${1%%-*} stamp extra=()
  stamp="$2 $3 $(date +%F) $LAYOUT"
  [ "${1%%-*}" = prev ] && extra=(--previous-indexes)
  if [ ! -f "$dir/.made" ] || [ "$(cat "$dir/.made")" != "$stamp" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ "$3" -gt 0 ]; then extra+=(--dense "$3"); fi
    "$DEMO" "$dir" "$2" "${extra[@]}" >&2
    echo "$stamp" >"$dir/.made"
  fi
  echo "$dir"
}

cat >"$DATA/one_run.sh" <<'RUN'
# one start: DATA_DIR APP SETTLE_S cold|warm [ROUTE]; prints
# "app_ms seen_ms rss_mark_kb rss_settled_kb loads_after whole_ms gl window_ms"
data=$1; app=$2; settle=$3; temp=$4; route=${5:-}
open=()
[ -n "$route" ] && open=(--open-route "$route")
work=$(mktemp -d)
cp -r "$data"/. "$work"/
# Cold: the copy's pages written out and dropped from the cache (only this
# file's: the machine's other caches stay as they are). Warm: read once.
for f in "$work"/*.db*; do
  if [ "$temp" = cold ]; then
    python3 -c 'import os, sys; fd = os.open(sys.argv[1], os.O_RDONLY); os.fsync(fd); os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)' "$f"
  else
    cat "$f" >/dev/null
  fi
done
log=$work/log.txt
start=$(date +%s%N)
# The signed-in demo user syncs at start: its requests go to a closed port
# of this machine, never to the built-in hosts, over https as theirs do.
DOVANE_DATA_DIR="$work" QT_LOGGING_RULES="dovane.home.load.debug=true;dovane.startup.debug=true" "$app" \
  --server https://127.0.0.1:1 "${open[@]}" >"$log" 2>&1 &
pid=$!
seen=""
for _ in $(seq 1 6000); do
  if grep -q '\[startup-mark\] home_rows_shown' "$log" 2>/dev/null; then seen=$(date +%s%N); break; fi
  kill -0 $pid 2>/dev/null || break
  sleep 0.005
done
rss() { awk '/^VmRSS/ {print $2}' /proc/$pid/status 2>/dev/null || echo -1; }
if [ -z "$seen" ]; then echo "no-mark"; kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$work"; exit 0; fi
rss_mark=$(rss)
gl=no
grep -qE '(_dri|libGLX_mesa|libLLVM|libEGL_mesa)[.-]' /proc/$pid/maps 2>/dev/null && gl=yes
marked_lines=$(wc -l <"$log")
sleep "$settle"
rss_settled=$(rss)
app_ms=$(sed -nE 's/.*\[startup-mark\] home_rows_shown ms=([0-9]+).*/\1/p' "$log" | head -n1)
whole_ms=$(sed -nE 's/.*\[startup-mark\] home_period_loaded ms=([0-9]+).*/\1/p' "$log" | head -n1)
window_ms=$(sed -nE 's/.*\[startup-mark\] upgrade_window_shown ms=([0-9]+).*/\1/p' "$log" | head -n1)
# Loads published after the whole period was: each is one redraw of it.
after=$(grep -n 'home_period_loaded' "$log" | head -n1 | cut -d: -f1)
[ -z "$after" ] && after=$marked_lines
loads_after=$(tail -n +"$((after + 1))" "$log" | grep -c '主界面 加载 ' || true)
kill $pid 2>/dev/null; wait $pid 2>/dev/null || true
echo "$app_ms $(((seen - start) / 1000000)) $rss_mark $rss_settled $loads_after ${whole_ms:--} $gl ${window_ms:--}"
rm -rf "$work"
RUN

median() { sort -n | awk '{a[NR]=$1} END {print (NR ? a[int((NR + 1) / 2)] : "-")}'; }

LAST=$DATA/last_run.txt
touch "$LAST"
THIS=$(mktemp)
# A median followed by its ratio to the last run's figure of the same row and column.
with_ratio() { # row_key column value
  local old
  old=$(awk -v k="$1" -v c="$2" '$1 == k {print $c}' "$LAST")
  echo "$3" >>"$THIS.$1"
  awk -v n="$3" -v o="${old:--}" 'BEGIN {
    if (n == "-" || o == "-" || o + 0 == 0) printf "%s", n; else printf "%s(x%.2f)", n, n / o }'
}

printf "%-9s %-5s %13s %13s %13s %13s %13s %13s %11s %4s\n" book temp rows_ms seen_ms whole_ms settled_ms \
  rss_mark_MB rss_settled_MB loads_after gl
for c in "${CASES[@]}"; do
  read -r name bills dense route <<<"$c"
  [ "$route" = "-" ] && route=""
  if [ -n "${only:-}" ] && [[ ! " ${only[*]} " == *" $name "* ]]; then continue; fi
  dir=$(book_for "$name" "$bills" "$dense")
  for temp in warm cold; do
    results=()
    for _ in $(seq 1 "$RUNS"); do
      results+=("$(xvfb-run -a -s "-screen 0 1600x1000x24" bash "$DATA/one_run.sh" "$dir" "$APP" "$SETTLE_S" "$temp" "$route")")
    done
    col() { for r in "${results[@]}"; do echo "$r" | awk -v i="$1" '{print $i}'; done | grep -E '^[0-9-]+$' | median; }
    mb() { awk -v k="$1" 'BEGIN { if (k == "-" || k < 0) print "-"; else printf "%.0f", k / 1024 }'; }
    settled=$(for r in "${results[@]}"; do echo "$r" | awk '$1 ~ /^[0-9]+$/ {print ($6 ~ /^[0-9]+$/ && $6 > $1) ? $6 : $1}'; done | median)
    gl=$(for r in "${results[@]}"; do echo "$r" | awk '{print $7}'; done | grep -c yes || true)
    key=$name-$temp
    rm -f "$THIS.$key"
    row="$(with_ratio "$key" 2 "$(col 1)") $(with_ratio "$key" 3 "$(col 2)") $(with_ratio "$key" 4 "$(col 6)")"
    row="$row $(with_ratio "$key" 5 "$settled") $(with_ratio "$key" 6 "$(mb "$(col 3)")")"
    row="$row $(with_ratio "$key" 7 "$(mb "$(col 4)")") $(with_ratio "$key" 8 "$(col 5)")"
    read -r r1 r2 r3 r4 r5 r6 r7 <<<"$row"
    printf "%-9s %-5s %13s %13s %13s %13s %13s %13s %11s %4s\n" "$name" "$temp" "$r1" "$r2" "$r3" "$r4" "$r5" \
      "$r6" "$r7" "$([ "$gl" -gt 0 ] && echo yes || echo no)"
    [ "$name" = prev ] && echo "  (prev $temp: the upgrade's window at $(col 8) ms)"
    echo "$key $(tr '\n' ' ' <"$THIS.$key")" >>"$THIS"
    rm -f "$THIS.$key"
    for r in "${results[@]}"; do
      if [ "$r" = "no-mark" ]; then echo "  ($name $temp: a run showed no rows)"; failed=1; fi
    done
  done
done
# The rows of this run replace those of the same books in the kept table.
awk 'NR == FNR {seen[$1] = 1; print; next} !($1 in seen)' "$THIS" "$LAST" >"$LAST.new" && mv "$LAST.new" "$LAST"
rm -f "$THIS"
# Only a run that showed no rows is a failure; the loop's own last test is not.
exit "${failed:-0}"
