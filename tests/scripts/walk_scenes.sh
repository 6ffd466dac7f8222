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

check() {
    start=$1
    walk_script "$2" > "$work/walk.script"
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
