#!/usr/bin/env bash
# Times the program as a whole process, from its start to the summary shown (then it
# quits), on the demo association and on a generated association of 200 lots and
# 5 000 invoices. Run from the source folder after a build.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${MERVALO_BUILD_DIR:-build}" && pwd)
dir=${MERVALO_BENCH_DIR:-$(mktemp -d)}
MERVALO_BENCH_DIR="$dir" MERVALO_BIN_DIR="$build/bin" QT_QPA_PLATFORM=offscreen \
  "$build/tests/test_app" --gtest_filter='BenchInstallations.*' >/dev/null
for name in demo large; do
  root="$dir/$name"
  for run in 1 2 3; do
    start=$(date +%s%N)
    MERVALO_INSTALL_DIR="$root/opt/Mervalo" MERVALO_PROGRAM_FILES="$root/opt" \
      MERVALO_COMMON_APPDATA="$root/var" XDG_DATA_HOME="$root/home" QT_QPA_PLATFORM=offscreen \
      "$build/bin/mervalo" --quit-when-shown 2>/dev/null | sed "s/^/$name run $run: /"
    end=$(date +%s%N)
    echo "$name run $run: whole process $(((end - start) / 1000000)) ms"
  done
done
