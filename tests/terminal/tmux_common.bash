# Shared by the tmux tests: the build and source folders from the test's
# arguments, skip without tmux (fail under CI), a private tmux server, a
# scratch folder, waiting for text in a pane, failing with the pane shown.
# Before sourcing: session (the session name), and app (the program of the
# build's apps/ to run) or bin (its path).

set -u
build=$(cd "${1:?build folder}" && pwd)
src=$(cd "${2:?source folder}" && pwd)
bin=${bin:-$build/apps/$app}

if ! command -v tmux >/dev/null 2>&1; then
    if [ "${CI:-}" = true ]; then
        echo "FAIL: tmux is not installed"
        exit 1
    fi
    echo "SKIP: tmux is not installed"
    exit 77
fi
if [ ! -x "$bin" ]; then
    echo "FAIL: $bin is not built"
    exit 1
fi

export LANG=C.UTF-8
sock="tavro-$session-$$"
tm() { tmux -u -L "$sock" -f /dev/null "$@"; }
work=$(mktemp -d)
trap 'tm kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

wait_for() {  # text, then capture-pane options
    local i
    for i in $(seq 1 100); do
        tm capture-pane -p ${2:-} -t "$session" | grep -q -- "$1" && return 0
        sleep 0.05
    done
    return 1
}

fail() {
    echo "FAIL: $1"
    tm capture-pane -p -t "$session"
    exit 1
}

# A plain shell of its own in the session: folder, then columns and rows (80x25).
start_shell() {
    tm new-session -d -s "$session" -x "${2:-80}" -y "${3:-25}" -c "$1" \
        "env -i PATH='$PATH' HOME='$1' TERM=screen LANG=C.UTF-8 PS1='sh$ ' \
        bash --norc --noprofile -i"
    wait_for 'sh\$' || fail "no shell prompt"
}
type_line() { tm send-keys -t "$session" -l "$1" && tm send-keys -t "$session" Enter; }

# TAVRO just started in a run folder without tavro.par: the defaults' notice,
# then the banner, each passed with a key.
past_the_banner() {
    wait_for "Defaults Will Be Used" || fail "TAVRO did not start"
    tm send-keys -t "$session" " "
    wait_for "PRESS ANY KEY TO CONTINUE" || fail "no banner"
    tm send-keys -t "$session" " "
}
