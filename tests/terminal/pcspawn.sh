#!/usr/bin/env bash
# A child program on the terminal: the PC hands the terminal over in its
# ordinary (cooked) mode, the child reads a line, and when it ends the PC
# takes the terminal back and repaints its screen with the child's status.
# Arguments: the build folder and the source folder.
app=pcdemo
session=spawn
source "$(dirname "$0")/tmux_common.bash"

cat >"$work/child" <<'CHILD'
#!/bin/sh
stty -a | tr ' ' '\n' | grep -qx icanon && echo "COOKED"
echo "CHILD RAN, type a line"
read line
echo "got $line"
exit 5
CHILD
chmod +x "$work/child"

tm new-session -d -s spawn -x 100 -y 30 -c "$work" \
    "TERM=screen LANG=C.UTF-8 '$bin' spawn CHILD; echo \"EXIT=\$?\"; sleep 60"
wait_for "CHILD RAN" || fail "the child did not run"
wait_for "COOKED" || fail "the child did not get a cooked terminal"
tm send-keys -t spawn "hello" Enter
wait_for "child status 5" || fail "the parent did not show the child's status"
pane=$(tm capture-pane -p -t spawn)
grep -q "╔═══" <<<"$pane" || fail "the screen was not repainted"
grep -q "CHILD RAN" <<<"$pane" && fail "the child's output was not painted over"
tm send-keys -t spawn x
wait_for "EXIT=0" || fail "pcdemo did not end after a key"
echo "PASS"
