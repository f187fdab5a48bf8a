#!/usr/bin/env bash
# The layers: every include in src/ points to the folder's own layer or one
# below it, and BRISTAN holds no editor code.
# Usage: layers.sh BUILD_DIR SOURCE_DIR
set -eu
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
status=0
fail() {
    echo "FAIL: $1"
    status=1
}

# What each folder may include besides itself.
declare -A below=(
    [pc]=""
    [sim]="pc"
    [shell]="pc"
    [midi]="shell pc"
    [objects]="device midi shell pc"
    [device]="objects midi shell pc"
    [editor]="device objects midi shell pc"
    [madrigo]="device objects midi shell pc"
    [quellon]="shell pc"
    [app]="device objects midi shell pc"
)
for dir in "$src"/src/*/; do
    folder=$(basename "$dir")
    [ -n "${below[$folder]+set}" ] || fail "src/$folder has no place among the layers"
    allowed=" $folder ${below[$folder]:-} "
    while IFS=: read -r file line text; do
        target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$text")
        case "$allowed" in
        *" $target "*) ;;
        *) fail "${file#"$src"/}:$line includes $target/, above src/$folder" ;;
        esac
    done < <(grep -Hn '#include "[a-z_]*/' "$dir"* || true)
done

# No symbol that the editor library defines is in the librarian's program.
if [ -x "$build/apps/bristan" ] && [ -f "$build/libtavro_editor.a" ]; then
    shared=$(comm -12 <(nm -C --defined-only "$build/libtavro_editor.a" 2>/dev/null |
        awk '$2 ~ /[TDBR]/ {$1=""; $2=""; print}' | sort -u) \
        <(nm -C --defined-only "$build/apps/bristan" | awk '{$1=""; $2=""; print}' | sort -u))
    [ -z "$shared" ] || fail "BRISTAN holds editor code: $(head -3 <<<"$shared" | tr '\n' ' ')"
else
    fail "bristan or the editor library is not built in $build"
fi
[ "$status" = 0 ] && echo "ok: every include points down; BRISTAN links no editor"
exit "$status"
