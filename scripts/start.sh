#!/usr/bin/env bash
# Installs what is needed, builds Metrolog in Release and starts it.
#
#   scripts/start.sh            talks to a simulated meter on a pseudo-terminal
#   scripts/start.sh /dev/ttyUSB0
#                               talks to a real meter on that device
#
# Either way the program gets a scratch settings folder naming that device,
# so your own ~/.config/Metrolog/Metrolog.ini is not touched.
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

scratch=$(mktemp -d /tmp/metrolog-demo.XXXXXX)
sim=""
trap '[ -n "$sim" ] && kill $sim 2>/dev/null; rm -rf "$scratch"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ $# -ge 1 ]; then
  device=$1
else
  sim_out=$scratch/simulator.out
  "$bin/metrolog-cli" simulate >"$sim_out" &
  sim=$!
  for _ in $(seq 50); do
    [ -s "$sim_out" ] && break
    sleep 0.1
  done
  device=$(head -n 1 "$sim_out")
  [ -n "$device" ] || { echo "The simulated meter did not start." >&2; exit 1; }
  echo "Simulated meter on $device"
fi

mkdir -p "$scratch/config/Metrolog"
printf '\n[SERIAL]\nserialport=%s\n' "$device" >"$scratch/config/Metrolog/Metrolog.ini"
XDG_CONFIG_HOME=$scratch/config run_window "$bin/metrolog"
