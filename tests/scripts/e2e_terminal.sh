#!/bin/sh
# The real program in a real terminal (tmux, 80x50): it draws, ignores keys
# other than Escape, quits on Escape with status 0, and leaves the terminal
# as it found it (normal screen, cursor visible, same tty modes). A second
# run, killed with SIGTERM, must leave it the same way. Shrunk below 80x50
# it says so; suspending (Ctrl+Z) gives the terminal back, the window title
# included, and resuming (fg) takes it again.
set -eu

: "${GLYPHWERK:?}" "${BUILD_DIR:?}"
command -v tmux >/dev/null || { echo "e2e_terminal: tmux is not installed"; exit 1; }

work=$(mktemp -d)
sock="$work/tmux.sock"
t() { tmux -S "$sock" "$@"; }
cleanup() { t kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

fail() {
    echo "e2e_terminal: $*"
    echo "--- pane:"
    t capture-pane -p 2>/dev/null | grep -v '^$' | tail -8 || true
    exit 1
}

# Every wait below ends as soon as its state is there; the limit is for a
# machine busy with other work (measured at a few seconds with both cores
# busy), and a failure says what was waited for and how long.
limit=30
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# wait_until COMMAND...: until COMMAND succeeds ($limit s at most; past
# that, it says what it waited for and fails).
wait_until() {
    waited_from=$(now_ms)
    until "$@"; do
        [ $(( $(now_ms) - waited_from )) -lt $((limit * 1000)) ] || { echo "e2e_terminal: waited $limit s for: $*"; return 1; }
        sleep 0.1
    done
}

# wait_for FORMAT VALUE: until the pane's FORMAT reads VALUE.
reads() { [ "$(t display -p -t e2e "$1")" = "$2" ]; }
wait_for() { wait_until reads "$1" "$2"; }
wait_for_file() { wait_until test -s "$1"; }
# pane_has PATTERN...: the pane shows one of the grep patterns (-e P ...).
pane_has() { t capture-pane -p -t e2e | grep -q "$@"; }
pane_lacks() { ! pane_has "$@"; }

type_line() { t send-keys -t e2e -l "$1" && t send-keys -t e2e Enter; }

t -f /dev/null new-session -d -s e2e -x 80 -y 50 "cd '$BUILD_DIR' && PS1='$ ' exec sh"
t set-option -t e2e remain-on-exit on >/dev/null
type_line "stty -g > '$work/modes.before'"
wait_for_file "$work/modes.before" || fail "the shell in the pane did not start"
type_line "printf '\\033]2;users-title\\033\\\\'"
wait_for '#{pane_title}' 'users-title' || fail "the pane did not take the user's title"

# Run 1: draw, ignore other keys, quit on Escape.
# One job, so that a suspend stops all of it.
type_line "sh -c '\"\$0\" --mute; echo \$? > \"\$1/status\"; stty -g > \"\$1/modes.after\"' '$GLYPHWERK' '$work'"
wait_for '#{alternate_on} #{cursor_flag}' '1 0' || fail "no alternate screen with a hidden cursor"
wait_for '#{pane_title}' 'Velmora Glyphwerk 2.0' || fail "the show did not set its title"
# The show opens on black; the checker planes come in after about 3.6 s.
wait_until pane_has -e '▄' -e '▀' || fail "no half blocks drawn"
t send-keys -t e2e x
t send-keys -t e2e Up
t send-keys -t e2e F5
sleep 0.5
[ "$(t display -p -t e2e '#{alternate_on}')" = 1 ] || fail "a key other than Escape ended the show"
[ ! -e "$work/status" ] || fail "the program exited on a key other than Escape"
t resize-window -t e2e -x 70 -y 40
wait_until pane_has 'Terminal is 70x40, the show needs 80x50' || fail "no word on the small terminal"
t resize-window -t e2e -x 80 -y 50
wait_until pane_lacks 'Terminal is' || fail "the small-terminal line stayed after growing back"
t send-keys -t e2e C-z
wait_for '#{alternate_on} #{cursor_flag}' '0 1' || fail "suspend did not give back the normal screen and cursor"
wait_for '#{pane_title}' 'users-title' || fail "suspend left the show's title on the terminal"
type_line "fg"
wait_for '#{alternate_on} #{cursor_flag}' '1 0' || fail "resume did not take the screen again"
wait_for '#{pane_title}' 'Velmora Glyphwerk 2.0' || fail "resume did not set the show's title again"
wait_until pane_has -e '▄' -e '▀' || fail "nothing drawn after resume"
t send-keys -t e2e Escape
wait_for '#{alternate_on} #{cursor_flag}' '0 1' || fail "Escape did not give back the normal screen and cursor"
wait_for '#{pane_title}' 'users-title' || fail "Escape did not give back the user's title"
wait_for_file "$work/modes.after" || fail "the program did not exit on Escape"
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status") after Escape, wanted 0"
cmp -s "$work/modes.before" "$work/modes.after" || fail "tty modes differ after the run"
if t capture-pane -p -t e2e | grep -q -e '▄' -e '▀'; then fail "half blocks left on the normal screen"; fi

# Run 2: SIGTERM.
rm -f "$work/modes.after"
type_line "sh -c 'echo \$\$ > \"$work/pid\"; exec \"$GLYPHWERK\" --mute'; stty -g > '$work/modes.after'"
wait_for '#{alternate_on} #{cursor_flag}' '1 0' || fail "second run did not take the screen"
wait_for_file "$work/pid" || fail "no pid from the second run"
sleep 0.3
kill -TERM "$(cat "$work/pid")"
wait_for '#{alternate_on} #{cursor_flag}' '0 1' || fail "SIGTERM left the terminal taken"
wait_for_file "$work/modes.after" || fail "the program did not end on SIGTERM"
cmp -s "$work/modes.before" "$work/modes.after" || fail "tty modes differ after SIGTERM"
echo "e2e_terminal: ok"
