#!/usr/bin/env bash
# Installs what is needed, builds Metrolog in Release and starts it.
#
#   scripts/start.sh            talks to a simulated meter on a pseudo-terminal,
#                               with a scratch settings folder (your own
#                               ~/.config/Metrolog/Metrolog.ini is not touched)
#   scripts/start.sh /dev/ttyUSB0
#                               talks to a real meter on that device, with your
#                               own settings
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target metrolog metrolog-cli
bin=$root/build/release/bin

run_window() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running under Xvfb; a screenshot is written to build/release/metrolog.png every 5 s."
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
      "$1" & app=$!
      while kill -0 $app 2>/dev/null; do sleep 5; import -window root "$2" 2>/dev/null || true; done' \
      _ "$@" "$root/build/release/metrolog.png"
  else
    "$@"
  fi
}

if [ $# -ge 1 ]; then
  run_window "$bin/metrolog"
  exit 0
fi

scratch=$(mktemp -d /tmp/metrolog-demo.XXXXXX)
sim_out=$scratch/simulator.out
"$bin/metrolog-cli" simulate >"$sim_out" &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -rf "$scratch"' EXIT

for _ in $(seq 50); do
  [ -s "$sim_out" ] && break
  sleep 0.1
done
device=$(head -n 1 "$sim_out")
[ -n "$device" ] || { echo "The simulated meter did not start." >&2; exit 1; }
echo "Simulated meter on $device"

mkdir -p "$scratch/config/Metrolog"
printf '\n[SERIAL]\nserialport=%s\n' "$device" >"$scratch/config/Metrolog/Metrolog.ini"
XDG_CONFIG_HOME=$scratch/config run_window "$bin/metrolog"
