#!/usr/bin/env bash
# Seed batches: `--seeds` of Examples/Default.vn (1-64) and of a million boxes (1-8,
# framed), each on one job, with the default jobs and with --jobs 8, alternating in rounds
# of hyperfine runs; an older tesserin-cli may run beside it. Prints per case the median wall
# time, the mean CPU time (user + system, llvmpipe's threads included), the speed-up over one
# job and that speed-up over the number of workers the case can use, and the load.
#   bench/seed_batches.sh build/release/src/cli/tesserin-cli [OLD_TESSERIN_CLI]
# ROUNDS (default 2) and RUNS (a round, default 2) set how many.
set -euo pipefail
cli=${1:?tesserin-cli path}
old=${2:-}
rounds=${ROUNDS:-2}
runs=${RUNS:-2}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/million.vn" <<'VN'
set maxobjects 1000000
1000 * { x 1 hue 0.3 } 1000 * { y 1 b 0.999 } box
VN

programs=(new)
declare -A binary=([new]=$cli)
if [ -n "$old" ]; then
    programs+=(old)
    binary[old]=$old
fi
cases=("default:--seeds 1-64 $here/Examples/Default.vn"
       "million:--camera fit --seeds 1-8 $work/million.vn")
jobs=("one:--jobs 1" "default:" "eight:--jobs 8")

names=()
commands=()
for c in "${cases[@]}"; do
    for j in "${jobs[@]}"; do
        for p in "${programs[@]}"; do
            names+=("$p ${c%%:*} ${j%%:*}")
            commands+=("${binary[$p]} -q ${j#*:} ${c#*:} -o $work/$p-%d.png")
        done
    done
done

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
for round in $(seq "$rounds"); do
    env -u DISPLAY -u WAYLAND_DISPLAY hyperfine -N --style none --runs "$runs" \
        --export-json "$work/round$round.json" "${commands[@]}" > /dev/null
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$work" "$rounds" "$(nproc)" "${names[@]}" <<'PY'
import json, statistics, sys
work, rounds, cores, names = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
wall = {n: [] for n in names}
cpu = {n: [] for n in names}
for r in range(1, rounds + 1):
    for name, result in zip(names, json.load(open(f"{work}/round{r}.json"))["results"]):
        wall[name] += result["times"]
        cpu[name].append(result["user"] + result["system"])  # hyperfine gives their means
seeds = {"default": 64, "million": 8}
for name in names:
    program, case, jobs = name.split()
    w, c = statistics.median(wall[name]), statistics.mean(cpu[name])
    line = f"{program:4} {case:8} {jobs:8} wall {w:6.2f} s  cpu {c:6.2f} s"
    if jobs != "one":
        alone = statistics.median(wall[f"{program} {case} one"])
        workers = min(seeds[case], 8 if jobs == "eight" else cores)
        line += f"  speed-up {alone / w:5.2f} x ({alone / w / workers:4.2f} a worker of {workers})"
    print(line)
PY
