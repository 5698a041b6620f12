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
# The tracer's reference is the mean of two long renders with other sample patterns than
# the ladder's and than each other's; half their distance is the reference's own noise, which
# is taken out of every error of the ladder (errors of independent noise add as squares), so
# that the error of many samples is not floored by the reference's. Every time is given as
# wall seconds and as CPU seconds (user and system, all threads).
#
#   bench/trace_vs_povray.sh TESSERIN_CLI [BOXES...]      (default 10000 100000)
# Environment: SIZE (default 640x480), PEERS (default "povray sunflow"), WORK (a folder to
# keep the pictures in; default a temporary one), OLD (another tesserin-cli whose tracer is
# measured in the same run, e.g. a build of main), DENOISE=1 (a ladder with --denoise too),
# LADDER (the samples of the ladder, default 1 2 4 ... 2048), KEEP=1 (keep the references
# already in WORK from an earlier run of the same scenes and size: they take the longest).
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
old=${OLD:+$(realpath "$OLD")}
read -r -a ladder <<< "${LADDER:-1 2 4 8 16 32 64 128 256 512 1024 2048}"
# The tracer's references take other sample patterns than the pictures measured against them.
referenceSpp=4096

# Whether a reference may be kept from an earlier run.
kept() {
    [ -n "${KEEP:-}" ] && [ -f "$1" ]
}

# "wall cpu" seconds of a command, its output thrown away; "nan nan" (and a word on standard
# error) when it fails, so that no figure is read off a picture it did not make.
seconds() {
    local times
    times=$(mktemp)
    if /usr/bin/time -f "%e %U %S" -o "$times" "$@" > /dev/null 2>&1; then
        tail -n 1 "$times" | awk '{printf "%.3f %.3f\n", $1, $2 + $3}'
    else
        echo "failed: $*" >&2
        echo "nan nan"
    fi
    rm -f "$times"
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

# The tracer's reference of the script: the mean of two renders of other seeds; its own
# noise (half the two renders' distance) into $1.trace-ref-noise.
traceReference() {
    local script=$1
    kept "$script.trace-ref.png" && [ -f "$script.trace-ref-noise" ] && return
    local common=(-q --renderer trace --size "$size" --camera fit --view iso --ground)
    for seed in 1 2; do
        "$cli" "${common[@]}" --spp $referenceSpp --trace-seed $seed \
            -o "$script.trace-ref$seed.png" "$script"
    done
    convert "$script.trace-ref1.png" "$script.trace-ref2.png" -evaluate-sequence mean \
        -depth 16 "$script.trace-ref.png"
    echo "$(rmse "$script.trace-ref1.png" "$script.trace-ref2.png") / 2" | bc -l \
        > "$script.trace-ref-noise"
}

# A ladder of the tracer's pictures of the script at 1, 2, 4 ... samples: a line "spp wall
# cpu error raw-error" for each into $1.$2, the error less the reference's noise.
traceLadder() {
    local script=$1 name=$2 tracer=$3
    shift 3
    local common=(-q --renderer trace --size "$size" --camera fit --view iso --ground "$@")
    local table=$script.$name noise
    noise=$(cat "$script.trace-ref-noise")
    : > "$table"
    for spp in "${ladder[@]}"; do
        local times raw
        times=$(seconds "$tracer" "${common[@]}" --spp "$spp" -o "$script.$name-$spp.png" "$script")
        raw=$(rmse "$script.$name-$spp.png" "$script.trace-ref.png")
        echo "$spp $times $(echo "$raw $noise" | awk '{e = $1 * $1 - $2 * $2; printf "%.5f", (e > 0 ? sqrt(e) : 0)}') $raw" \
            >> "$table"
    done
}

# The ladders measured: "name tesserin-cli options...".
ladders() {
    echo "tracer $cli"
    [ -n "$old" ] && echo "old $old"
    [ -n "${DENOISE:-}" ] && echo "denoised $cli --denoise"
    return 0
}

# The samples, wall and CPU time of the ladder $1 at the error $2: between the two rungs
# whose errors enclose it, with the error falling as a power of the samples and the times
# growing as one (straight lines on log scales).
traceTimeAt() {
    awk -v e="$2" '
        $4 <= e {
            if (NR == 1) { print $1, $2, $3; found = 1; exit }
            f = (log(e) - log(pe)) / (log($4) - log(pe))
            printf "%.0f %.3f %.3f\n", exp(log(ps) + f * (log($1) - log(ps))),
                exp(log(pw) + f * (log($2) - log(pw))), exp(log(pc) + f * (log($3) - log(pc)))
            found = 1
            exit
        }
        { ps = $1; pw = $2; pc = $3; pe = $4 }
        END { if (!found) print "-", "-", "-" }' "$1"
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
    if ! kept "$script.pov-ref.png"; then
        povScene "$script" "$script.ref.pov" "${povray_reference%%|*}"
        # shellcheck disable=SC2086 # the antialiasing options are words
        echo "    POV-Ray reference: $(seconds povray +W"$width" +H"$height" -D -V \
            ${povray_reference#*|} +I"$script.ref.pov" +O"$script.pov-ref.png") (wall, CPU s)"
    fi
    for level in "${povray_levels[@]}"; do
        local name=${level%%|*} rest=${level#*|}
        local radiosity=${rest%%|*} aa=${rest#*|}
        povScene "$script" "$script.$name.pov" "$radiosity"
        local t e
        # shellcheck disable=SC2086
        t=$(seconds povray +W"$width" +H"$height" -D -V $aa +I"$script.$name.pov" \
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
    if ! kept "$script.sf-ref.png"; then
        sunflowScene "$script" "$script.ref.sc" "$sunflow_reference"
        echo "    Sunflow reference: $(seconds "$root/scripts/render-sunflow" "$script.ref.sc" \
            "$script.sf-ref.png" "$width" "$height") (wall, CPU s)"
    fi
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
    local name=$1 times=$2 e=$3 script=$4 wall cpu run
    read -r wall cpu <<< "$times"
    printf '%-8s %-18s %8.2f s (CPU %7.2f s)  rmse %.4f\n' "$boxes" "$name" "$wall" "$cpu" "$e"
    while read -r run _; do
        local spp traced tracedCpu
        read -r spp traced tracedCpu <<< "$(traceTimeAt "$script.$run" "$e")"
        if [ "$spp" = - ]; then
            printf '    %-9s not reached at %s spp\n' "$run" "${ladder[-1]}"
        else
            printf '    %-9s %5d spp %6.2f s (CPU %6.2f s)  %6.1f x wall  %6.1f x CPU\n' \
                "$run" "$spp" "$traced" "$tracedCpu" "$(echo "$wall / $traced" | bc -l)" \
                "$(echo "$cpu / $tracedCpu" | bc -l)"
        fi
    done < <(ladders)
}

echo "size $size, $(nproc) cores, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for n in "${counts[@]}"; do
    script="$work/boxes-$n.vn"
    lattice "$n" > "$script"
    boxes=$("$cli" -q "$script" | awk '{print $1}')
    traceReference "$script"
    echo "$boxes boxes: the tracer's reference noise $(cat "$script.trace-ref-noise")"
    while read -r name tracer options; do
        # shellcheck disable=SC2086 # the options are words
        traceLadder "$script" "$name" "$tracer" $options
        echo "  $name: samples, wall s, CPU s, error, error before the reference's noise is taken out:"
        sed 's/^/    /' "$script.$name"
    done < <(ladders)
    for peer in $peers; do
        "$peer" "$script"
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
