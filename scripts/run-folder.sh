#!/usr/bin/env bash
# Brings the run folder up to date: the files of data/ are refreshed, the
# files the program writes itself (tavro.par, tavrop.par, the .raw caches) are
# copied only when the folder has none yet, so the user's settings stay, but a
# cache older than one of its definition files is made again; MADRIGO and
# QUELLON are linked in. Names are compared without regard to case,
# as the PC's drive sees them, so no name ends up there twice.
# Usage: scripts/run-folder.sh BUILD_DIR RUN_DIR (from the source tree)
set -eu
build=$1
run=$2
mkdir -p "$run"

# The run folder's own name for a file, whatever its case; empty when absent.
existing() {
    find "$run" -maxdepth 1 -iname "$1" -printf '%f\n' | head -n 1
}

program_written() {
    case "$(echo "$1" | tr 'A-Z' 'a-z')" in
    tavro.par | tavrop.par | *.raw) return 0 ;;
    *) return 1 ;;
    esac
}

for f in data/*; do
    [ -f "$f" ] || continue
    name=$(basename "$f")
    have=$(existing "$name")
    if program_written "$name"; then
        [ -n "$have" ] && continue
    elif [ -n "$have" ] && [ "$have" != "$name" ]; then
        rm -f "$run/$have"
    fi
    cp -p "$f" "$run/$name"
done

# A cache (tavroNN.raw) is stale when one of its set's definition files
# (tavroNN.stn, .ext, .ohs) in the run folder is newer than it.
stale_cache() {
    local cache=$1 set def
    case "$(echo "$cache" | tr 'A-Z' 'a-z')" in
    *.raw) set=${cache%.*} ;;
    *) return 1 ;;
    esac
    for ext in stn ext ohs; do
        def=$(existing "$set.$ext")
        [ -n "$def" ] && [ "$run/$def" -nt "$run/$(existing "$cache")" ] && return 0
    done
    return 1
}

# The caches and tavrop.par come from the program's own writers (mkdata), made
# from data/ in a scratch folder; they join the run folder when absent, and a
# cache also when it is stale.
if [ -x "$build/apps/mkdata" ]; then
    scratch=$(mktemp -d)
    cp -p data/* "$scratch/"
    if "$build/apps/mkdata" "$scratch" >/dev/null; then
        for f in "$scratch"/*; do
            name=$(basename "$f")
            program_written "$name" || continue
            have=$(existing "$name")
            if [ -z "$have" ]; then
                cp -p "$f" "$run/$name"
            elif stale_cache "$name"; then
                cp "$f" "$run/$have"
            fi
        done
    else
        echo "run-folder: the structure caches could not be made" >&2
    fi
    rm -rf "$scratch"
fi

for prog in madrigo quellon; do
    if [ -x "$build/apps/$prog" ]; then
        upper=$(echo "$prog" | tr 'a-z' 'A-Z')
        ln -sfn "$(cd "$build/apps" && pwd)/$prog" "$run/$upper"
    fi
done
