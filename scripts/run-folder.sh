#!/usr/bin/env bash
# Brings the run folder up to date: the files of data/ are refreshed, the files
# the program writes itself are left as they are, and MADRIGO is linked in.
set -eu
build=$1
run=$2
mkdir -p "$run"
for f in data/*; do
  [ -f "$f" ] || continue
  cp -p "$f" "$run/"
done
for prog in madrigo quellon; do
  if [ -x "$build/apps/$prog" ]; then
    ln -sf "$(cd "$build/apps" && pwd)/$prog" "$run/$(echo $prog | tr a-z A-Z)"
  fi
done
