#!/usr/bin/env bash
# scripts/run-folder.sh on a copy of data/: a cache older than its definition
# files is made again, a newer one (the program's own build) and tavro.par are
# kept, and a folder without caches gets them.
# Usage: run_folder.sh BUILD_DIR SOURCE_DIR
set -eu
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
if [ ! -x "$build/apps/mkdata" ]; then
    echo "FAIL: $build/apps/mkdata is not built"
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree"
cp -rp "$src/data" "$src/scripts" "$work/tree/"
cd "$work/tree"
fail() {
    echo "FAIL: $1"
    exit 1
}

scripts/run-folder.sh "$build" run
for f in tavro01.raw tavro05.raw tavrop.par; do
    [ -s "run/$f" ] || fail "a new run folder has no $f"
done

echo 'old cache' >run/tavro05.raw
touch -d '2001-01-01' run/tavro05.raw
echo 'built by the program' >run/tavro01.raw
echo 'my settings' >run/tavro.par
touch data/tavro05.stn data/tavro01.ohs
touch -d '+1 minute' run/tavro01.raw
scripts/run-folder.sh "$build" run

! grep -aqx 'old cache' run/tavro05.raw || fail "tavro05.raw older than tavro05.stn was kept"
mkdir "$work/fresh"
cp -p data/* "$work/fresh/"
"$build/apps/mkdata" "$work/fresh" >/dev/null
cmp -s run/tavro05.raw "$work/fresh/tavro05.raw" || fail "tavro05.raw is not the one made from data/"
[ "$(cat run/tavro01.raw)" = 'built by the program' ] || fail "a cache newer than its files was replaced"
[ "$(cat run/tavro.par)" = 'my settings' ] || fail "tavro.par was replaced"
echo "PASS"
