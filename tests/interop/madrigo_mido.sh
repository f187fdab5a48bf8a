#!/usr/bin/env bash
# MADRIGO's outputs read back by python3-mido. $1 the build folder, $2 the sources.
set -u
build=$1
src=$2
py=python3
if ! "$py" -c 'import mido' 2>/dev/null && [ -x /usr/bin/python3 ]; then
  py=/usr/bin/python3
fi
if ! "$py" -c 'import mido' 2>/dev/null; then
  if [ "${CI:-}" = true ]; then
    echo "python3-mido is not installed (apt-get install python3-mido)" >&2
    exit 1
  fi
  echo "skipped: python3-mido is not installed (apt-get install python3-mido)"
  exit 77
fi
if [ ! -x "$build/tests/test_madrigo" ]; then
  echo "test_madrigo is not built in $build" >&2
  exit 1
fi
exec "$py" "$src/tests/interop/madrigo_mido.py" "$build" "$src"
