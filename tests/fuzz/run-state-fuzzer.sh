#!/usr/bin/env bash
# Seeds the corpus with real saved-state blocks, then fuzzes for a bounded time.
set -euo pipefail
corpus_tool=$1 fuzzer=$2 work=$3 seconds=${4:-60}

rm -rf "$work"
mkdir -p "$work/seeds" "$work/corpus"
"$corpus_tool" "$work/seeds"
cd "$work"
"$fuzzer" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 corpus seeds
