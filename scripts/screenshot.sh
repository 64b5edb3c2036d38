#!/usr/bin/env bash
# scripts/screenshot.sh [OUTPUT.png]: remakes the README's picture of the
# main window: the program on the simulated meter's "dc" scenario, under
# Xvfb, 46 s into a recording started with a click on the record button.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/docs/main-window.png}")
bin=$root/build/release/bin
[ -x "$bin/metrolog" ] || { echo "build first: bash scripts/start.sh or scripts/build.sh" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config/Metrolog"
printf '[Serial]\nserialport=%s/meter\n' "$scratch" > "$scratch/config/Metrolog/Metrolog.ini"

cat > "$scratch/run.sh" <<SCRIPT
set -e
"$bin/metrolog-cli" simulate --scenario dc --link "$scratch/meter" > "$scratch/sim.out" 2>&1 & sim=\$!
sleep 1
XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" "$bin/metrolog" & program=\$!
sleep 3
window=\$(xdotool search --name '^Metrolog\$' | head -n 1)
# The record button's centre, in the window's coordinates.
xdotool mousemove --window "\$window" 40 236 click 1
sleep 46
import -window "\$window" "$out"
kill \$program \$sim
SCRIPT
xvfb-run -a -s "-screen 0 800x650x24" bash "$scratch/run.sh"
echo "wrote $out"
