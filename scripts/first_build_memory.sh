#!/usr/bin/env bash
# The README's first command as a new user meets it: on a fresh copy of the
# sources (the files git knows, as a clone has them), configure and build with
# the README's options, then check that the build prepared the sample family
# and the help file the program started in build/sample finds. Reports the peak
# memory of the build: the resident sizes of all its processes added up,
# sampled every tenth of a second. Exit code 1 when the build fails, the sample
# is missing or the peak reaches the limit (KF_MEMORY_LIMIT_MB, default 4096).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
limit_mb=${KF_MEMORY_LIMIT_MB:-4096}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$work")

# The resident size in KB of a process and everything it started.
tree_rss() {
    ps -e -o pid=,ppid=,rss= | awk -v root="$1" '
        { parent[$1] = $2; rss[$1] = $3 }
        END {
            total = 0
            for (p in parent) {
                q = p
                for (depth = 0; depth < 64 && q != "" && q != 0; depth++) {
                    if (q == root) { total += rss[p]; break }
                    q = parent[q]
                }
            }
            print total
        }'
}

(cd "$work" && cmake -S . -B build >"$work/build.log" 2>&1 && cmake --build build -j4 >>"$work/build.log" 2>&1) &
build=$!
peak=0
while kill -0 "$build" 2>/dev/null; do
    now=$(tree_rss "$build")
    if [ "$now" -gt "$peak" ]; then peak=$now; fi
    sleep 0.1
done
status=0
wait "$build" || status=$?

peak_mb=$((peak / 1024))
echo "first build: peak memory ${peak_mb} MB (limit ${limit_mb} MB), exit code ${status}"
if [ "$status" -ne 0 ]; then
    tail -20 "$work/build.log"
    exit 1
fi
for file in build/kinfolio build/kinsetup build/askchar build/sample/SAMPLE.CRD build/sample/SAMPLE.KEY \
    build/sample/SAMPLE.RPD build/doc/kinfolio.hlp; do
    if [ ! -e "$work/$file" ]; then
        echo "first build: $file is missing"
        exit 1
    fi
done
if [ -e "$work/build/test_shell" ] || ls "$work"/build/bench_* >/dev/null 2>&1; then
    echo "first build: tests or benchmarks were built as well"
    exit 1
fi
if [ "$peak_mb" -ge "$limit_mb" ]; then exit 1; fi
