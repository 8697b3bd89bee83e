#!/bin/sh
# Runs one harness for a bounded time: fuzz/run.sh <build dir> <harness> <seconds>
# Corpus in <build>/corpus/<harness> (seeded from <build>/seeds), findings in <build>/artifacts/<harness>/.
set -eu
build=$1; name=$2; seconds=$3
mkdir -p "$build/corpus/$name" "$build/artifacts/$name"
[ -d "$build/seeds/$name" ] && cp -n "$build/seeds/$name"/* "$build/corpus/$name"/ 2>/dev/null || true
exec "$build/fuzz/$name" "$build/corpus/$name" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$build/artifacts/$name/" -close_fd_mask=3 -detect_leaks=0
