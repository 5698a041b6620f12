#!/usr/bin/env bash
# Remakes the application icons in dist/icons: the Menger sponge example rendered through
# the POV-Ray template with a transparent background, trimmed, squared and scaled.
# Needs a built tesserin-cli, povray and ImageMagick.
#   dist/make-icons.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli="${1:?usage: $0 BUILD_DIR}/src/cli/tesserin-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cli" --quiet -t "$root/Misc/povray.rendertemplate" -o "$work/scene.pov" \
    "$root/Examples/Abstract/MengerSponge.vn"
# Without the sky and the floor, POV-Ray's alpha channel leaves only the sponge.
sed -i '/^sky_sphere {/,/^object { Tesserin_Structure }/{/^object { Tesserin_Structure }/!d}' \
    "$work/scene.pov"
povray +W1024 +H1024 +A0.3 +UA -D +O"$work/render.png" "$work/scene.pov"
convert "$work/render.png" -trim +repage "$work/trimmed.png"
read -r w h < <(identify -format "%w %h\n" "$work/trimmed.png")
side=$(( (w > h ? w : h) * 104 / 100 ))
convert "$work/trimmed.png" -gravity center -background none -extent "${side}x${side}" \
    "$work/square.png"
for size in 16 22 24 32 48 64 128 256; do
    convert "$work/square.png" -filter Lanczos -resize "${size}x${size}" -strip \
        "PNG32:$root/dist/icons/tesserin-$size.png"
done
