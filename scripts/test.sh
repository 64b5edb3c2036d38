#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: a Release build with
# the system compiler and a check of its Debian package, then a clang build
# under AddressSanitizer and UndefinedBehaviorSanitizer that also carries the
# fuzz targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
jobs=$(nproc)

echo "== Release build"
# Built as the package is, with Debian's hardening flags.
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DMETROLOG_TESTS=ON -DMETROLOG_BENCH=ON \
  -DMETROLOG_HARDENING=ON
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== Debian package"
bash scripts/check-package.sh build/release

echo "== Sanitizer build (clang, ASan + UBSan, fuzz targets)"
bash scripts/build.sh build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DMETROLOG_SANITIZE=ON -DMETROLOG_FUZZ=ON -DMETROLOG_BENCH=OFF

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Quoted for the sanitizer's own option parser, which splits at blanks.
export LSAN_OPTIONS="suppressions='$root/tests/lsan.supp':print_suppressions=0"

fuzz_seconds=${METROLOG_FUZZ_SECONDS:-20}
for fuzzer in build/sanitize/bin/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus=build/sanitize/fuzz-corpus/$name
  mkdir -p "$corpus"
  # The corpus, then the committed seeds when the fuzzer has any.
  folders=("$corpus")
  seeds=tests/fuzz/seeds/$name
  [ -d "$seeds" ] && folders+=("$seeds")
  log=build/sanitize/$name.log
  echo "== Fuzzing $name for ${fuzz_seconds}s"
  "$fuzzer" -max_total_time="$fuzz_seconds" -rss_limit_mb=512 -timeout=5 -print_final_stats=0 \
    "${folders[@]}" 2>"$log" \
    || { tail -n 60 "$log"; exit 1; }
done

echo "== Sanitizer tests"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
