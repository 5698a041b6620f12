#!/usr/bin/env bash
# The whole command, one after the other in the same run: Context Free (cfdg) writing an SVG
# of a million squares, then tesserin-cli exporting a million boxes to .glb and .ply, and
# the counting build of the same script. Prints the output size, wall time, MB/s and peak
# resident set of each.
#   bench/meshexport_vs_cfdg.sh build/bench/src/cli/tesserin-cli
set -euo pipefail
cli=${1:?tesserin-cli path}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/squares.cfdg" <<'CFDG'
startshape field
shape field {
    loop 1000 [x 1] {
        loop 1000 [y 1] SQUARE [s 0.8]
    }
}
CFDG
cat > "$work/boxes.vn" <<'VN'
set maxobjects 1000000
1000 * { x 1 hue 0.3 } 1000 * { y 1 b 0.999 } box
VN

# name, output file (or -), command...
measure() {
    local name=$1 output=$2
    shift 2
    local start end seconds peak bytes
    start=$(date +%s.%N)
    /usr/bin/time -f "%M" -o "$work/rss" "$@" > "$work/stdout" 2> /dev/null
    end=$(date +%s.%N)
    seconds=$(echo "$end - $start" | bc -l)
    peak=$(( $(cat "$work/rss") / 1024 ))
    if [ "$output" = - ]; then bytes=0; else bytes=$(stat -c %s "$output"); fi
    printf '%-22s %10.1f MB %8.2f s %9.1f MB/s %7d MiB peak\n' "$name" \
        "$(echo "$bytes / 1000000" | bc -l)" "$seconds" \
        "$(echo "$bytes / 1000000 / $seconds" | bc -l)" "$peak"
}

measure "cfdg SVG" "$work/squares.svg" cfdg -q -V -m 1100000 -s 1000 "$work/squares.cfdg" "$work/squares.svg"
measure "tesserin-cli count" - "$cli" -q "$work/boxes.vn"
measure "tesserin-cli .glb" "$work/boxes.glb" "$cli" -q "$work/boxes.vn" -o "$work/boxes.glb"
measure "tesserin-cli .ply" "$work/boxes.ply" "$cli" -q "$work/boxes.vn" -o "$work/boxes.ply"
