#!/usr/bin/env bash
# The README's GNU Parallel recipes, run on this machine: the bands of a traced picture put
# together with ImageMagick are the whole picture pixel for pixel, and the frames of a
# turntable rendered one job each are the whole run's files byte for byte.
#   parallel_recipe.sh TESSERIN_CLI SCRIPT WORKDIR
# Exits 77 (skipped) when GNU Parallel or ImageMagick is not installed.
set -euo pipefail
cli="$1" script="$2" work="$3"
for tool in parallel convert compare; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (Debian: parallel, imagemagick)"
        exit 77
    fi
done
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$script" structure.vn
PATH="$(dirname "$cli"):$PATH"
export PATH
picture=(-q --renderer trace --size 64x47 --spp 8 --ground)

# Bands of uneven heights, which cut the tracer's own squares of pixels.
tesserin-cli "${picture[@]}" -o whole.png structure.vn
seq 0 4 | parallel --will-cite tesserin-cli "${picture[@]}" --tile {}/5 -o band-{}.png structure.vn
convert $(printf 'band-%d.png ' $(seq 0 4)) -append +repage joined.png
differing=$(compare -metric AE whole.png joined.png null: 2>&1 || true)
if [ "$differing" != "0" ]; then
    echo "the bands put together differ from the whole picture in $differing pixels"
    exit 1
fi

turntable=(-q --renderer trace --size 32x24 --spp 2 --camera fit --turntable 3)
tesserin-cli "${turntable[@]}" -o all-%d.png structure.vn
seq 0 2 | parallel --will-cite tesserin-cli "${turntable[@]}" --frame {} -o one-%d.png structure.vn
for frame in 0 1 2; do
    cmp all-$frame.png one-$frame.png
done
echo "bands and frames match the whole run"
