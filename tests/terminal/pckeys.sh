#!/usr/bin/env bash
# Keys typed into a real terminal (tmux) reach the PC's BIOS queue decoded:
# arrows, F-keys with modifiers, keypad keys, Alt+letter, DEL as Backspace,
# a lone Esc, Ctrl-C as Ctrl-Break; a fatal signal leaves the terminal sane.
# Arguments: the build folder and the source folder.
app=pcdemo
session=keys
source "$(dirname "$0")/tmux_common.bash"

start() {  # terminal type
    tm kill-session -t keys >/dev/null 2>&1
    tm new-session -d -s keys -x 100 -y 40 \
        "TERM=$1 LANG=C.UTF-8 '$bin' keys; echo \"EXIT=\$?\"; stty -a | tr ' ' '\\n' | grep -qx icanon && echo SANE; sleep 60"
    wait_for "Keys (q ends)"
}

# Each key in turn, with the line the program shows for it.
expect_key() {  # tmux key name, expected line
    tm send-keys -t keys "$1"
    wait_for "$2" || fail "$1 did not give '$2'"
}

start screen
expect_key a "key 97 shift 00"
expect_key Up "key 0 72 shift 00"
expect_key F1 "key 0 59 shift 00"
expect_key F10 "key 0 68 shift 00"
expect_key Home "key 0 71 shift 00"
expect_key NPage "key 0 81 shift 00"
expect_key DC "key 0 83 shift 00"
expect_key BSpace "key 8 shift 00"
expect_key M-x "key 0 45 shift 08"
expect_key C-c "BREAK"
expect_key Escape "key 27 shift 00"
expect_key KP+ "key 0 78 shift 00"
expect_key KP- "key 0 74 shift 00"
expect_key KP5 "key 0 76 shift 00"
tm send-keys -t keys q
wait_for "EXIT=0" || fail "q did not end the program"
wait_for "SANE" || fail "the terminal was not restored"

# xterm's modifier forms.
start xterm
expect_key S-F1 "key 0 84 shift 01"
expect_key C-F2 "key 0 95 shift 04"
expect_key S-Down "key 0 80 shift 01"
expect_key C-Left "key 0 115 shift 04"

# A terminal that speaks the kitty keyboard protocol: it answers the query,
# then reports modifier keys pressed and let go by themselves.
send_bytes() {  # printf format of the bytes the terminal sends
    tm send-keys -t keys -H $(printf "$1" | od -An -tx1)
}
expect_bytes() {  # bytes, expected line
    send_bytes "$1"
    wait_for "$2" || fail "$1 did not give '$2'"
}
start xterm
send_bytes '\e[?0u'
expect_bytes '\e[57441;2u\e[1;2B' "key 0 80 shift 02"
expect_bytes '\e[57441;1:3u\e[97;1;97u' "key 97 shift 00"
expect_bytes '\e[57447;2u\e[57442;6u\e[1;6P' "key 0 94 shift 05"
expect_bytes '\e[57447;5:3u\e[57442;1:3u\e[98;2;66u' "key 66 shift 01"
expect_bytes '\e[99;5u' "BREAK"

# A fatal signal: the process dies, the terminal is restored.
pid=$(pgrep -n -f "$bin keys")
[ -n "$pid" ] || fail "no pcdemo process"
kill -TERM "$pid"
wait_for "EXIT=143" || fail "SIGTERM did not end the program"
wait_for "SANE" || fail "the terminal was not restored after SIGTERM"
echo "PASS"
