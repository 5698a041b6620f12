#!/usr/bin/env bash
# The whole `tesserin-cli -q --check` on 10 MB scripts of one shape each: the peak resident
# set (with the start-up's, a script of one box), and the time from start to exit through
# `hyperfine -N`, user and system time included. Given a second tesserin-cli, each measure
# runs both, old and new in turn, twice, so that a loaded machine weighs on both alike.
#   bench/frontend_whole_process.sh build/bench/src/cli/tesserin-cli [OLD-tesserin-cli]
set -euo pipefail
new=${1:?tesserin-cli path}
old=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mib=$((10 * 1024 * 1024))

# file, head, piece[, tail]: the head, the piece as often as fits in 10 MiB, the tail.
repeated() {
    awk -v head="$2" -v piece="$3" -v tail="${4:-}" -v size=$mib 'BEGIN {
        n = int((size - length(head) - length(tail)) / length(piece)); printf "%s", head
        for (i = 0; i < n; i++) printf "%s", piece
        printf "%s", tail }' > "$work/$1"
}
# file, head, format with one %d: the head, then the format for 0, 1, 2 ... up to 10 MiB.
numbered() {
    awk -v head="$2" -v format="$3" -v size=$mib 'BEGIN {
        printf "%s", head; total = length(head)
        for (i = 0; ; i++) { p = sprintf(format, i); if (total + length(p) > size) break
            printf "%s", p; total += length(p) } }' > "$work/$1"
}
printf 'box' > "$work/one-box.vn"
repeated box.vn '' 'box '
repeated calls.vn 'rule q { box } ' 'q '
repeated braces-box.vn '' '{} box '
repeated loops-under-one-call.vn '' '1 * {} ' box
repeated two-rules.vn 'rule q { box } rule r { box } ' 'q r '
repeated two-lists.vn 'rule q { box } ' '{x 1}q{x 2}q'
repeated set-seed.vn '' 'set seed 1 '
numbered every-loop-different.vn 'rule q { box } ' '{x %d}q'
numbered long-lists-different.vn 'rule q { box } ' '{x %d ry 30 s 0.9 hue 10}q'
# As the front-end benchmark makes them: its typical script of 13,000 rules of four bodies,
# and 10,000,000 characters in which each name is defined twice.
awk 'BEGIN { rules = 13000
    printf "/* generated benchmark script */\nset maxdepth 400\nset background #fff\n"
    printf "set translation [0 0 -20]\nr0\n"
    for (i = 0; i < rules; i++) { nx = (i + 1) % rules
        printf "rule r%d md 10 > r%d w 1/2 {\n", i, nx
        for (k = 0; k < 4; k++) {
            printf "  { x 1 ry 30 s 0.95 hue 10 sat 0.9 } r%d\n", nx
            printf "  3 * { z 1.5 rx -45 } 2 * { s 1 2 3 color #f80 } box::shiny"
            printf " // a line comment\n  { matrix 1 0 0 0 1 0 0 0 1 fx a 0.5 } sphere\n"
            printf "  set seed %d\n", i }
        printf "}\n" } }' > "$work/typical.vn"
awk 'BEGIN { for (i = 0; total < 10000000; i++) {
    p = sprintf("rule name%d { box { x 1 } dot }\nrule name%d { sphere }\n", i, i)
    printf "%s", p; total += length(p) } }' > "$work/defined-twice.vn"

cli_list=("$new")
[ -n "$old" ] && cli_list=("$old" "$new" "$old" "$new")

peak() { /usr/bin/time -f %M "$1" -q --check "$2" 2>&1 > /dev/null | tail -1; }

start=$(peak "$new" "$work/one-box.vn")
echo "peak resident set (MB; x = (peak - start-up) / script), start-up $((start / 1000)) MB"
for file in "$work"/*.vn; do
    [ "$(basename "$file")" = one-box.vn ] && continue
    size=$(stat -c %s "$file")
    line=$(printf '%-28s' "$(basename "$file" .vn)")
    for cli in "${cli_list[@]}"; do
        kb=$(peak "$cli" "$file")
        line+=$(printf ' %6.1f MB %5.2f x' "$(echo "$kb / 1000" | bc -l)" \
            "$(echo "($kb - $start) * 1024 / $size" | bc -l)")
    done
    echo "$line"
done

echo "whole process, start to exit"
for name in typical defined-twice every-loop-different; do
    file=$work/$name.vn
    [ -f "$file" ] || continue
    for cli in "${cli_list[@]}"; do
        echo "$name: $cli"
        hyperfine -N --warmup 3 --runs 20 --style basic "$cli -q --check $file" 2>&1 |
            grep -E 'Time|Range'
    done
done
