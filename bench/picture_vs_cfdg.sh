#!/usr/bin/env bash
# The million-box picture against Context Free: tesserin-cli drawing a million boxes
# (framed, 800 x 600, 4 samples) into a PNG and cfdg drawing a million squares into an
# 800-pixel PNG, alternating in rounds of hyperfine runs; an older tesserin-cli may run
# beside them. Prints per command the median wall time, the mean CPU time (user + system,
# llvmpipe's threads included) and the peak resident set, the ratios to cfdg, and the load.
#   bench/picture_vs_cfdg.sh build/release/src/cli/tesserin-cli [OLD_TESSERIN_CLI]
# ROUNDS (default 3) and RUNS (a round, default 3) set how many.
set -euo pipefail
cli=${1:?tesserin-cli path}
old=${2:-}
rounds=${ROUNDS:-3}
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/squares.cfdg" <<'CFDG'
startshape Grid
shape Grid { loop 1000 [x 1] Row [] }
shape Row { loop 1000 [y 1] SQUARE [] }
CFDG
cat > "$work/million.vn" <<'VN'
set maxobjects 1000000
1000 * { x 1 hue 0.3 } 1000 * { y 1 b 0.999 } box
VN

names=(cfdg tesserin-cli)
commands=("cfdg -q -s 800 $work/squares.cfdg $work/squares.png"
          "$cli -q --camera fit --size 800x600 $work/million.vn -o $work/new.png")
if [ -n "$old" ]; then
    names+=(old-tesserin-cli)
    commands+=("$old -q --camera fit --size 800x600 $work/million.vn -o $work/old.png")
fi

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
    env -u DISPLAY -u WAYLAND_DISPLAY hyperfine -N --style none --warmup 1 --runs "$runs" \
        --export-json "$work/round$round.json" "${commands[@]}" > /dev/null
done
for i in "${!commands[@]}"; do
    /usr/bin/time -f "%M" -o "$work/peak$i" env -u DISPLAY ${commands[$i]} > /dev/null 2>&1
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$work" "$rounds" "${names[@]}" <<'PY'
import json, statistics, sys
work, rounds, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
wall = {n: [] for n in names}
cpu = {n: [] for n in names}
for r in range(1, rounds + 1):
    results = json.load(open(f"{work}/round{r}.json"))["results"]
    for name, result in zip(names, results):
        wall[name] += result["times"]
        cpu[name].append(result["user"] + result["system"])  # hyperfine gives their means
base_wall = statistics.median(wall["cfdg"])
base_cpu = statistics.mean(cpu["cfdg"])
for i, name in enumerate(names):
    w, c = statistics.median(wall[name]), statistics.mean(cpu[name])
    peak = int(open(f"{work}/peak{i}").read().split()[-1]) // 1024
    print(f"{name:18} wall {w:6.3f} s ({w / base_wall:4.2f} x cfdg, {min(wall[name]):.3f}-"
          f"{max(wall[name]):.3f})  cpu {c:6.3f} s ({c / base_cpu:4.2f} x cfdg)  peak {peak} MiB")
PY
