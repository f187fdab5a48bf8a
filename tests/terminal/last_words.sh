#!/usr/bin/env bash
# What a program says last stays readable in the terminal after it ends, as
# the DOS screen stayed: QUELLON's result with a printer that is not there and
# with one that is, MADRIGO's failure, and TAVRO's fatal end when its main
# screen file is missing.
# Arguments: the build folder and the source folder.
app=quellon
session=words
source "$(dirname "$0")/tmux_common.bash"
[ -x "$build/apps/tavro" ] || fail "$build/apps/tavro is not built"

start_shell "$work"
type_line "clear; echo BEFORE-MARK"
wait_for "^BEFORE-MARK" || fail "the shell did not answer"

# LPT1 on a device that is not there: the printer is not ready.
echo "lpt1 = /dev/tavro-no-such-printer" >"$work/pc.cfg"
type_line "'$bin' 3; echo EXIT=\$?"
wait_for "^EXIT=0" || fail "QUELLON 3 did not end with status 0"
wait_for "^Quellon: No action!" || fail "QUELLON's last words are gone"
wait_for "^BEFORE-MARK" || fail "the shell's screen was not given back"

# LPT1 on a file: the reset goes out and is reported.
echo "lpt1 = $work/out.prn" >"$work/pc.cfg"
type_line "clear; '$bin' 0; echo EXIT=\$?"
wait_for "^EXIT=0" || fail "QUELLON 0 did not end with status 0"
wait_for "^Printer Reset!" || fail "QUELLON's reset report is gone"
[ "$(od -An -c "$work/out.prn" | tr -d ' \n')" = '033E' ] || fail "the printer did not get ESC E"

# MADRIGO that cannot create its output clears its screen and ends with 1:
# the screen before that clear stays.
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\14\0\220\74\144\140\200\74\0\0\377\57\0' \
    >"$work/song.mid"
type_line "clear; '$build/apps/madrigo'; echo EXIT=\$?"
wait_for "PATHNAME\[.MID\]" || fail "MADRIGO did not ask for its input"
type_line "song"
wait_for "\[K/M\]" || fail "MADRIGO did not read the file"
tm send-keys -t words m
wait_for "name\[.MID\]" || fail "MADRIGO did not ask for the output"
type_line 'nodir\out'
wait_for "^EXIT=1" || fail "MADRIGO did not end with status 1"
wait_for "^Error.. Can Not Open  nodir.out.MID" || fail "MADRIGO's last words are gone"

# TAVRO without its main screen file: error_abort's words and the abort stay.
rm -f "$work/pc.cfg"
mkdir "$work/run"
(cd "$src" && scripts/run-folder.sh "$build" "$work/run") >/dev/null 2>&1
rm -f "$work/run/tavrom.scr"
type_line "clear; cd run; '$build/apps/tavro'; echo EXIT=\$?"
past_the_banner
wait_for "Program Will Be ABORTED" || fail "no fatal end"
tm send-keys -t words " "
wait_for "^EXIT=3" || fail "TAVRO did not end with status 3"
wait_for "Error reading screen file" || fail "error_abort's message is gone"
wait_for "Program Will Be ABORTED!! \[Any Key\]" || fail "the abort's notice is gone"
wait_for "^Abnormal program termination" || fail "no abnormal termination"
echo "PASS"
