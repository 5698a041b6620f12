#!/usr/bin/env bash
# The path tracer against POV-Ray 3.7 with radiosity and against Sunflow, at equal error, in
# one run. Every renderer's error is the RMSE (ImageMagick's, normalised to 0..1) of a picture
# against a long reference render by the same renderer of the same scene, over the middle of
# the picture: the renderers light and frame the scene differently, so each is measured
# against its own converged picture where every one shows the structure.
#
# The scenes are lattices of boxes with gaps between them (the light between them is what
# radiosity is for). POV-Ray and Sunflow get the scene through the project's own templates;
# POV-Ray's with radiosity switched on in its global settings, at a few qualities. For each
# quality of a peer the tracer is timed at the fewest samples (a power of two) whose error is
# no larger, and the ratio of the two wall times, each for the whole command (reading the
# script or scene, building, rendering, writing the PNG), is the speed-up at equal error.
#
#   bench/trace_vs_povray.sh TESSERIN_CLI [BOXES...]      (default 10000 100000)
# Environment: SIZE (default 640x480), PEERS (default "povray sunflow"), WORK (a folder to
# keep the pictures in; default a temporary one).
set -euo pipefail
cli=$(realpath "${1:?usage: $0 TESSERIN_CLI [BOXES...]}")
shift
counts=("${@:-10000 100000}")
read -r -a counts <<< "${counts[*]}"
size=${SIZE:-640x480}
width=${size%x*} height=${size#*x}
peers=${PEERS:-povray sunflow}
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${WORK:-}" ]; then
    work=$WORK
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
# The tracer's reference takes another sample pattern than the pictures measured against it.
referenceSpp=4096

# Wall seconds of a command, its output thrown away.
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

# The error over the middle of the picture, which shows the structure in every renderer's
# framing: over the whole picture a renderer that frames it smaller would gain from more
# background, which every renderer gets exactly right. compare exits 1 when the pictures
# differ, as they do.
rmse() {
    convert "$1" "$2" -gravity center -crop 30%x30%+0+0 +repage miff:- |
        { compare -metric RMSE - null: 2>&1 || true; } | sed -n 's/.*(\(.*\)).*/\1/p'
}

# The lattice script of about N boxes, each 0.8 of its size from the next, in a cube of 12
# units about the origin, which Sunflow's fixed camera sees whole.
lattice() {
    local n=$1 side step
    side=$(echo "e(l($n)/3)" | bc -l | awk '{printf "%d", $1 + 0.999}')
    step=$(echo "12 / (1.8 * $side)" | bc -l | awk '{printf "%.6f", $1}')
    cat <<VN
set maxobjects $((side * side * side + 1))
set background white
1 * { x -6 y -6 z -6 s $step color #c08060 } $side * { x 1.8 hue 3 } $side * { y 1.8 } $side * { z 1.8 sat 0.99 } box
VN
}

# The tracer's pictures of the script: the reference, then 1, 2, 4 ... samples; a line
# "spp seconds rmse" for each into $1.table.
traceLadder() {
    local script=$1 table=$1.trace
    local common=(-q --renderer trace --size "$size" --camera fit --view iso --ground)
    "$cli" "${common[@]}" --spp $referenceSpp --trace-seed 1 -o "$script.trace-ref.png" "$script"
    : > "$table"
    for spp in 1 2 4 8 16 32 64 128 256 512 1024; do
        local t
        t=$(seconds "$cli" "${common[@]}" --spp $spp -o "$script.trace-$spp.png" "$script")
        echo "$spp $t $(rmse "$script.trace-$spp.png" "$script.trace-ref.png")" >> "$table"
    done
}

# The tracer's samples and time at the error $2: between the two samples of the ladder whose
# errors enclose it, with the error falling as a power of the samples and the time growing
# as one (straight lines on log scales).
traceTimeAt() {
    awk -v e="$2" '
        $3 <= e {
            if (NR == 1) { print $1, $2; found = 1; exit }
            f = (log(e) - log(pe)) / (log($3) - log(pe))
            printf "%.0f %.3f\n", exp(log(ps) + f * (log($1) - log(ps))),
                exp(log(pt) + f * (log($2) - log(pt)))
            found = 1
            exit
        }
        { ps = $1; pt = $2; pe = $3 }
        END { if (!found) print "-", "-" }' "$1.trace"
}

# A POV-Ray scene of the script with radiosity of the given settings in its global ones.
povScene() {
    local script=$1 out=$2 radiosity=$3
    "$cli" -q -t "$root/Misc/povray.rendertemplate" -o "$out.plain" "$script"
    sed "s|^global_settings { assumed_gamma 1.0 max_trace_level 12 }|global_settings { assumed_gamma 1.0 max_trace_level 12 radiosity { $radiosity } }|" \
        "$out.plain" > "$out"
    grep -q "radiosity {" "$out" || { echo "the POV-Ray export has no global settings to add radiosity to" >&2; exit 1; }
}

povray_levels=(
    "fast|pretrace_start 0.08 pretrace_end 0.04 count 35 nearest_count 5 error_bound 1.8 recursion_limit 1|+A0.3"
    "normal|pretrace_start 0.08 pretrace_end 0.02 count 100 nearest_count 8 error_bound 0.8 recursion_limit 2|+A0.3"
    "high|pretrace_start 0.08 pretrace_end 0.01 count 400 nearest_count 10 error_bound 0.3 recursion_limit 2|+A0.1"
)
povray_reference="pretrace_start 0.08 pretrace_end 0.004 count 1600 nearest_count 20 error_bound 0.1 recursion_limit 2|+A0.02 +AM2 +R4"

povray() {
    local script=$1
    povScene "$script" "$script.ref.pov" "${povray_reference%%|*}"
    # shellcheck disable=SC2086 # the antialiasing options are words
    command povray +W"$width" +H"$height" -D -V ${povray_reference#*|} +I"$script.ref.pov" \
        +O"$script.pov-ref.png" > /dev/null 2>&1
    for level in "${povray_levels[@]}"; do
        local name=${level%%|*} rest=${level#*|}
        local radiosity=${rest%%|*} aa=${rest#*|}
        povScene "$script" "$script.$name.pov" "$radiosity"
        local t e
        # shellcheck disable=SC2086
        t=$(seconds command povray +W"$width" +H"$height" -D -V $aa +I"$script.$name.pov" \
            +O"$script.pov-$name.png")
        e=$(rmse "$script.pov-$name.png" "$script.pov-ref.png")
        report "POV-Ray $name" "$t" "$e" "$script"
    done
}

# Sunflow's qualities: antialiasing, light samples, ambient occlusion samples.
sunflow_levels=("low|0 0|1|4|4" "template|0 1|4|16|16" "high|0 2|4|32|64")
sunflow_reference="1 2|4|64|256"

sunflowScene() {
    local script=$1 out=$2 aa samples light gi
    IFS='|' read -r aa samples light gi <<< "$3"
    "$cli" -q -t "$root/Misc/sunflow.rendertemplate" -o "$out.plain" "$script"
    awk -v aa="$aa" -v s="$samples" -v light="$light" -v gi="$gi" '
        /^image \{/ { block = "image" } /^light \{/ { block = "light" } /^gi \{/ { block = "gi" }
        /^\}/ { block = "" }
        block == "image" && $1 == "aa" { $0 = "    aa " aa }
        block == "image" && $1 == "samples" { $0 = "    samples " s }
        block == "light" && $1 == "samples" { $0 = "    samples " light }
        block == "gi" && $1 == "samples" { $0 = "    samples " gi }
        { print }' "$out.plain" > "$out"
}

sunflow() {
    local script=$1
    sunflowScene "$script" "$script.ref.sc" "$sunflow_reference"
    "$root/scripts/render-sunflow" "$script.ref.sc" "$script.sf-ref.png" "$width" "$height" \
        > /dev/null 2>&1
    for level in "${sunflow_levels[@]}"; do
        local name=${level%%|*}
        sunflowScene "$script" "$script.$name.sc" "${level#*|}"
        local t e
        t=$(seconds "$root/scripts/render-sunflow" "$script.$name.sc" "$script.sf-$name.png" \
            "$width" "$height")
        e=$(rmse "$script.sf-$name.png" "$script.sf-ref.png")
        report "Sunflow $name" "$t" "$e" "$script"
    done
}

report() {
    local name=$1 t=$2 e=$3 script=$4 spp traced
    read -r spp traced <<< "$(traceTimeAt "$script" "$e")"
    if [ "$spp" = - ]; then
        printf '%-8s %-18s %8.2f s  rmse %.4f   tracer: not reached at 1024 spp\n' \
            "$boxes" "$name" "$t" "$e"
    else
        printf '%-8s %-18s %8.2f s  rmse %.4f   tracer %4d spp %6.2f s  %6.1f x\n' \
            "$boxes" "$name" "$t" "$e" "$spp" "$traced" "$(echo "$t / $traced" | bc -l)"
    fi
}

echo "size $size, $(nproc) cores, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for n in "${counts[@]}"; do
    script="$work/boxes-$n.vn"
    lattice "$n" > "$script"
    boxes=$("$cli" -q "$script" | awk '{print $1}')
    traceLadder "$script"
    echo "$boxes boxes: the tracer's samples, wall seconds and error:"
    sed 's/^/    /' "$script.trace"
    for peer in $peers; do
        "$peer" "$script"
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
