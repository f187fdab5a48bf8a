#!/usr/bin/env bash
# pcdemo in tmux: the pane shows the window's CP437 box characters and a
# blinking cell, and a key ends the program with status 0.
# Arguments: the build folder and the source folder.
app=pcdemo
session=demo
source "$(dirname "$0")/tmux_common.bash"

tm new-session -d -s demo -x 100 -y 30 \
    "TERM=screen LANG=C.UTF-8 '$bin'; echo \"EXIT=\$?\"; sleep 60"

wait_for "Press any key" "" || fail "the window did not appear"
pane=$(tm capture-pane -p -t demo)
for glyph in "╔" "╗" "╚" "╝" "═" "║"; do
    grep -q -- "$glyph" <<<"$pane" || fail "no $glyph in the pane"
done
grep -q "╔═══════════════════════════════════════╗" <<<"$pane" || fail "the top edge is not 39 ═ wide"
# The blinking cell: the '*' drawn with SGR 5, on blue (SGR 44) like its row.
styled=$(tm capture-pane -p -e -t demo)
esc=$'\e'
grep -q -E "$esc\[([0-9]+;)*5(;[0-9]+)*m($esc\[[0-9;]*m)*\*" <<<"$styled" || fail "no blinking cell"
grep -q -E "$esc\[([0-9]+;)*44(;[0-9]+)*m" <<<"$styled" || fail "no blue background"

tm send-keys -t demo x
wait_for "EXIT=0" "" || fail "pcdemo did not end with status 0 after a key"

# A terminal smaller than 80x25 is refused with a message.
tm kill-session -t demo
tm new-session -d -s demo -x 60 -y 20 \
    "TERM=screen LANG=C.UTF-8 '$bin'; echo \"EXIT=\$?\"; sleep 60"
wait_for "EXIT=2" "" || fail "a 60x20 terminal was not refused"
tm capture-pane -p -J -t demo | tr -d '\n' | grep -q "at least 80 columns and 25 rows" ||
    fail "no message for a small terminal"
echo "PASS"
