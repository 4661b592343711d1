#!/usr/bin/env bash
# Kills a process in the middle of the writes that span several rows (or rows
# and the settings file) and checks what it left:
#   bench/kill_loop.sh [BUILD_DIR] [KILLS] [OP...]
# For each OP (all of them unless given) it starts `kill_driver work OP DIR`
# on one scratch folder KILLS times (50 unless given), sends SIGKILL after a
# random delay of up to 400 ms once the driver said it is ready, and runs
# `kill_driver check OP DIR`, which reopens the folder as a start does and
# prints each broken invariant. The folder carries over from kill to kill, so
# every run starts from what the previous kill left. Exit 1 on any violation.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-bench}
KILLS=${2:-50}
shift $(( $# < 2 ? $# : 2 ))
DRIVER=$BUILD/bench/kill_driver
[ -x "$DRIVER" ] || { echo "kill loop: build $DRIVER first (-DDOVANE_BENCH=ON)" >&2; exit 2; }
OPS=("$@")
[ ${#OPS[@]} -gt 0 ] || OPS=(bill_save installment repeat_task deposit category_delete merge sync_reset account_erase)
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
export QT_QPA_PLATFORM=offscreen
total=0
printf '%-16s %6s %11s %8s\n' op kills violations checks
for op in "${OPS[@]}"; do
  dir=$SCRATCH/$op
  violations=0
  for ((i = 0; i < KILLS; i++)); do
    fifo=$SCRATCH/ready
    rm -f "$fifo"; mkfifo "$fifo"
    "$DRIVER" work "$op" "$dir" >"$fifo" 2>>"$SCRATCH/$op.log" &
    pid=$!
    # Wait for the driver to open its folder, then let it run a random while.
    read -r _ <"$fifo" || true
    sleep "0.$(printf '%03d' $((RANDOM % 400)))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if ! "$DRIVER" check "$op" "$dir" >>"$SCRATCH/$op.check" 2>>"$SCRATCH/$op.log"; then
      violations=$((violations + 1))
    fi
  done
  printf '%-16s %6d %11d %8s\n' "$op" "$KILLS" "$violations" "$KILLS"
  grep -h VIOLATION "$SCRATCH/$op.check" 2>/dev/null | sort | uniq -c | head -5 || true
  total=$((total + violations))
done
[ "$total" -eq 0 ]
