# Sourced by the end-to-end tests that watch the show in a tmux pane. They
# set $work, $looks_watch (the pane_looks.pl --watch command line, up to
# the pane) and call fail MESSAGE; need_alt=0 where the show does not use
# the alternate screen (wine's console). The show runs with GLYPHWERK_SCENE_REPORT
# naming $work/scenes; its lines (wall ms, show ms, order, row, scene) put
# every capture on the show's own clock, whatever the machine's load did to
# the start-up.
#
# A state is looked for in a window of the show's clock, at least a second
# either side of the moment it is expected (its whole stretch where the
# neighbouring states differ from it), and the states must be seen in the
# order they are expected: each is looked for only in captures after the one
# that showed the state before it. A state shorter than a second is given
# the window between its neighbours.

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# wait_file FILE SECONDS WHAT: until FILE has a line.
wait_file() {
    waited_from=$(now_ms)
    until [ -s "$1" ]; do
        [ $(( $(now_ms) - waited_from )) -lt $(( $2 * 1000 )) ] || fail "no $3 within $2 s"
        sleep 0.05
    done
}

# show_clock SECONDS: waits for the show's first scene line; sets origin (the
# wall ms at which the show's clock read 0) and starts the pane watch.
show_clock() {
    wait_file "$work/scenes" "$1" "scene report from the show (GLYPHWERK_SCENE_REPORT)"
    origin=$(awk 'NR == 1 { printf "%.0f\n", $1 - $2 }' "$work/scenes")
    : > "$work/watch"  # there before the watcher, which may start late
    $looks_watch >> "$work/watch" 2> /dev/null &
    watch_pid=$!
    seen_line=0
}

stop_watch() {
    [ -z "${watch_pid:-}" ] || kill "$watch_pid" 2> /dev/null || true
    watch_pid=
}

# expect_state FROM_MS TO_MS WHAT TEST: waits for a capture after the last
# state's, taken no earlier than FROM_MS on the show's clock, whose pane is
# on its alternate screen (unless need_alt=0) and passes TEST (an awk
# condition on lit, text, halves and red); it must have been taken by
# TO_MS. Sets seen_line.
expect_state() {
    from=$1 to=$2 what=$3 test=$4
    last_line_at=$(now_ms)
    last_count=0
    while :; do
        verdict=$(awk -v skip="$seen_line" -v need_alt="${need_alt:-1}" -v origin="$origin" -v from="$from" -v to="$to" '
            function field(name,   i) { for (i = 3; i <= NF; i++) if (index($i, name "=") == 1) return substr($i, length(name) + 2) + 0; return -1 }
            NR <= skip { next }
            {
                before = $1 - origin; after = $2 - origin
                if (after < from) next
                alt = field("alt"); lit = field("lit"); text = field("text"); halves = field("halves"); red = field("red")
                if (before > to) { print "late", NR, before, (last == "" ? "no capture in the window" : last); done = 1; exit }
                if ((alt == 1 || !need_alt) && ('"$test"')) { s = $3; for (i = 4; i <= NF; i++) s = s " " $i; print "seen", NR, before, s; done = 1; exit }
                s = $3; for (i = 4; i <= NF; i++) s = s " " $i; last = "last in the window at " before " ms: " s
            }
            END { if (!done) print "lines", NR }' "$work/watch")
        case $verdict in
            seen*)
                seen_line=$(echo "$verdict" | cut -d' ' -f2)
                echo "ok: $what, seen at $(echo "$verdict" | cut -d' ' -f3) ms of the show ($(echo "$verdict" | cut -d' ' -f4-))"
                return 0 ;;
            late*)
                fail "$what ($test) not seen from $from to $to ms of the show after the state before it; $(echo "$verdict" | cut -d' ' -f4-)" ;;
        esac
        count=${verdict#lines }
        if [ "$count" != "$last_count" ]; then last_count=$count; last_line_at=$(now_ms); fi
        [ $(( $(now_ms) - last_line_at )) -lt 30000 ] || fail "the pane watch gave no capture for 30 s while waiting for $what"
        sleep 0.1
    done
}

# watch_summary: how often the pane was captured (a busy machine shows here).
watch_summary() {
    awk 'NR > 1 { gap = $1 - previous; if (gap > longest) longest = gap; total += gap }
         { previous = $1 }
         END { if (NR > 1) printf "pane watch: %d captures, %.0f ms apart on average, %d ms at most\n", NR, total / (NR - 1), longest }' "$work/watch"
}
