#!/usr/bin/env bash
# A printer mapped to a command gets what it was handed also when the program
# ends abnormally: the allocation log of a diagnostic run goes to the printer,
# then the main screen file is missing and error_abort ends the run.
# Arguments: the build folder and the source folder.
app=tavro
session=abortjob
source "$(dirname "$0")/tmux_common.bash"
mkdir "$work/run"
(cd "$src" && scripts/run-folder.sh "$build" "$work/run") >/dev/null 2>&1
start_shell "$work/run"

# Mode 99 written to tavro.par from the parameter screen, as a user would.
type_line "'$bin'; echo EXIT=\$?"
past_the_banner
wait_for "PC Memory" || fail "no main screen"
tm send-keys -t "$session" n
wait_for "PARAMETER CHANGE" || fail "NEW did not open the parameter screen"
tm send-keys -t "$session" -l 99
tm send-keys -t "$session" Enter
sleep 0.5
tm send-keys -t "$session" C-f
wait_for "Update tavro.par File" || fail "Ctrl+F did not ask"
tm send-keys -t "$session" y
wait_for "FILE WRITTEN" || fail "tavro.par not written"
# The message's pause swallows keys; Esc once the screen is back.
wait_for "Update Parameter File" || fail "the parameter screen did not come back"
tm send-keys -t "$session" Escape
for i in $(seq 1 50); do
    tm capture-pane -p -t "$session" | grep -q "PARAMETER CHANGE" || break
    sleep 0.1
done
tm send-keys -t "$session" q
wait_for "ARE YOU SURE \[N/Y\]" || fail "QUIT did not ask"
tm send-keys -t "$session" y
wait_for "^EXIT=0" || fail "the first run did not end with status 0"
grep -q '^99 ' "$work/run/tavro.par" || fail "tavro.par does not hold Mode 99"

# The diagnostic run: log to the printer only, then the fatal end.
echo 'lpt1 = |cat >> jobs.txt; echo END >> jobs.txt' >"$work/run/pc.cfg"
rm -f "$work/run/tavrom.scr"
type_line "clear; '$bin'; echo EXIT=\$?"
wait_for "PRESS ANY KEY TO CONTINUE" || fail "no banner"
tm send-keys -t "$session" " "
wait_for "Log Memory Allocate" || fail "the diagnostic run did not ask for the log"
tm send-keys -t "$session" y
wait_for "Log To FILE" || fail "no question for a log file"
tm send-keys -t "$session" n
wait_for "Use printer" || fail "no question for the printer"
tm send-keys -t "$session" y
wait_for "Program Will Be ABORTED" || fail "no fatal end"
tm send-keys -t "$session" " "
wait_for "^EXIT=3" || fail "TAVRO did not end with status 3"
for i in $(seq 1 100); do
    grep -q '^END$' "$work/run/jobs.txt" 2>/dev/null && break
    sleep 0.1
done
grep -q 'Allocate' "$work/run/jobs.txt" 2>/dev/null || fail "the printer got no job"
[ "$(grep -c '^END$' "$work/run/jobs.txt")" = 1 ] || fail "not one job"
echo "PASS"
