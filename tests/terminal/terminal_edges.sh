#!/usr/bin/env bash
# Terminals that will not do: one that cannot move the cursor is refused at
# start like an unknown type; one shrunk below 80x25 while the program runs
# says so, and shows the program's screen again once it is large enough.
# Arguments: the build folder and the source folder.
app=tavro
session=edges
source "$(dirname "$0")/tmux_common.bash"

(cd "$src" && scripts/run-folder.sh "$build" "$work") >/dev/null 2>&1

start_shell "$work"

for t in dumb no-such-terminal; do
    type_line "clear; TERM=$t '$bin'; echo EXIT=\$?"
    wait_for "^EXIT=1" || fail "TERM=$t was not refused with status 1"
    wait_for "^Cannot use the terminal type $t" || fail "TERM=$t was not named"
done

type_line "clear; '$bin'; echo EXIT=\$?"
past_the_banner
wait_for "PC Memory" || fail "no main screen"

tm resize-window -t edges -x 70 -y 20
wait_for "needs a terminal of at least 80 columns and 25 rows" ||
    fail "the small terminal was not told"
wait_for "70 columns and 20 rows" || fail "the small size was not named"
tm resize-window -t edges -x 80 -y 25
wait_for "PC Memory" || fail "the screen did not come back"
wait_for "DEVICE OBJECTS" || fail "the main screen file did not come back"
pane=$(tm capture-pane -p -t edges)
grep -q "needs a terminal" <<<"$pane" && fail "the notice stayed"

tm send-keys -t edges q
wait_for "ARE YOU SURE \[N/Y\]" || fail "QUIT did not ask"
tm send-keys -t edges y
wait_for "^EXIT=0" || fail "TAVRO did not end with status 0"
echo "PASS"
