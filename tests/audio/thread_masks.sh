# Sourced by the end-to-end scripts: every thread of a running program
# but its main one must block the signals a user or terminal sends, so
# that only the main thread handles them.
#
#   check_thread_masks PID LABEL   prints the threads and their masks;
#                                  returns 1 naming a thread that does not
#                                  block them all

# SIGHUP SIGINT SIGQUIT SIGPIPE SIGALRM SIGTERM SIGCONT SIGTSTP SIGTTIN
# SIGTTOU SIGWINCH: all below 33, so the low 32 bits of SigBlk hold them.
user_signals="1 2 3 13 14 15 18 20 21 22 28"

check_thread_masks() {
    masks_ok=0
    for task in /proc/"$1"/task/*; do
        tid=${task##*/}
        [ "$tid" = "$1" ] && continue
        name=$(cat "$task/comm" 2>/dev/null) || continue
        mask=$(sed -n 's/^SigBlk:[[:space:]]*//p' "$task/status" 2>/dev/null)
        [ -n "$mask" ] || continue
        low=$((0x${mask#????????}))
        missing=""
        for sig in $user_signals; do
            [ $(( (low >> (sig - 1)) & 1 )) = 1 ] || missing="$missing $sig"
        done
        if [ -n "$missing" ]; then
            echo "FAIL ($2): thread $tid ($name) takes signals$missing (SigBlk $mask)"
            masks_ok=1
        else
            echo "$2: thread $tid ($name) blocks them (SigBlk $mask)"
        fi
    done
    return $masks_ok
}
