# Walks frames mode over every order 0..35 (each row split), then jumps back
# and forth, very long scene clocks, a clock that steps backwards, negative
# positions and a tick that wraps past 2^32. Every line must give exactly one
# record, presented unless the order is past the last scene. Run in the
# sanitizer build too, where any bad access or undefined shift fails it.
set -eu
. "$SOURCE_DIR/tests/golden/common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
golden_data_dir "$work" > /dev/null

# $1 start tick, $2 first tick of the script
make_script() {
    tick=$2
    order=0
    while [ $order -le 35 ]; do
        for row in 0 15 16 31 32 51 52 55 56 59 60 63; do
            echo "$tick $order $row"
            tick=$(( (tick + 37) % 4294967296 ))
        done
        order=$((order + 1))
    done
    for pair in "20 0" "3 10" "34 20" "0 0" "30 40" "6 5" "26 0" "13 0" "-5 -7" "36 0" "7 99" "2147483647 2147483647" "-2147483648 -2147483648"; do
        echo "$tick $pair"
        tick=$(( (tick + 1234567) % 4294967296 ))
    done
    # long scene clocks: hours, days, then a clock that runs backwards
    for step in 10000000 100000000 2000000000 2200000000; do
        tick=$(( (tick + step) % 4294967296 ))
        for pair in "6 0" "7 40" "11 10" "12 0" "19 0" "24 0" "33 0" "34 40" "3 0"; do
            echo "$tick $pair"
        done
    done
}

check() {
    start=$1
    make_script "$start" "$2" > "$work/walk.script"
    (cd "$work" && "$GLYPHWERK" --frames --start-tick "$start" < walk.script > walk.bin)
    lines=$(wc -l < "$work/walk.script")
    perl -e '
        my ($records, $script, $lines) = @ARGV;
        open(my $fh, "<:raw", $records) or die "$records: $!\n";
        local $/; my $data = <$fh>;
        die "expected $lines records, got " . length($data) / 8001 . "\n" if length($data) != $lines * 8001;
        open(my $sf, "<", $script) or die;
        my $n = 0;
        while (my $line = <$sf>) {
            my (undef, $order) = split " ", $line;
            my $flag = ord(substr($data, $n * 8001, 1));
            my $want = ($order >= 35) ? 0 : 1;
            die "record $n ($line): presented $flag, expected $want\n" if $flag != $want;
            $n++;
        }
    ' "$work/walk.bin" "$work/walk.script" "$lines"
    echo "walk from tick $start: $lines frames"
}

check 0 0
check 4294960000 4294967000
