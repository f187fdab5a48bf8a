#!/usr/bin/env bash
# `make run` in tmux: TAVRO shows its banner, after a key the main screen, and
# QUIT, Y gives the shell back with the terminal as it was before.
# Arguments: the build folder and the source folder.
app=tavro
session=run
source "$(dirname "$0")/tmux_common.bash"

wait_long() { # text, seconds
    local i
    for i in $(seq 1 $(($2 * 10))); do
        tm capture-pane -p -t run | grep -q -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

start_shell "$work" 100 30
# Built first, so that what make run prints leaves the mark on the screen.
type_line "cmake --build '$build' --target tavro madrigo quellon >/dev/null; echo BUILT=\$?"
wait_long "^BUILT=" 300 || fail "the programs did not build"
wait_for "^BUILT=0" || fail "the programs did not build"
type_line "clear; stty -g > '$work/stty.before'; echo BEFORE-MARK"
wait_for "^BEFORE-MARK" || fail "the shell did not answer"

# A new run folder: no tavro.par yet, so the defaults are announced first.
type_line "make -s -C '$src' run BUILD='$build' RUN='$work/run'; echo EXIT=\$?"
wait_long "Defaults Will Be Used" 60 || fail "TAVRO did not start"
tm send-keys -t run " "
wait_for "PRESS ANY KEY TO CONTINUE" || fail "no banner"
wait_for "LIBRARIAN/EDITOR FOR ORMELAND 1000/1200 SERIES" || fail "no product line"
wait_for "(Rev. 4.3.9)" || fail "no revision on the banner"
tm send-keys -t run " "
# With the default interface on the simulated instrument MIDI opens; should
# it not, the page that says so waits for a key first.
for i in $(seq 1 50); do
    pane=$(tm capture-pane -p -t run)
    grep -q "Press Any Key to continue" <<<"$pane" && tm send-keys -t run " "
    grep -q "PC Memory" <<<"$pane" && break
    sleep 0.1
done
wait_for "TAVRO      NEW      FRONT    EXPD/KBD   GET       PUT      UTILITY     QUIT" ||
    fail "no main menu"
wait_for "DEVICE OBJECTS" || fail "the main screen file is not shown"
wait_for "Rev 4.3.9" || fail "no revision on the main screen"
[ -f "$work/run/tavrom.scr" ] || fail "the run folder has no tavrom.scr"

tm send-keys -t run q
wait_for "ARE YOU SURE \[N/Y\]" || fail "QUIT did not ask"
tm send-keys -t run y
wait_for "^EXIT=0" || fail "TAVRO did not end with status 0"
wait_for "^BEFORE-MARK" || fail "the shell's screen was not given back"
type_line "stty -g > '$work/stty.after'; cmp -s '$work/stty.before' '$work/stty.after' && echo STTY-SAME"
wait_for "^STTY-SAME" || fail "the terminal settings were not restored"
echo "PASS"
