# Shared by the golden-frame and walk scripts (sourced, not run as a test).
# golden_data_dir DIR: lays out DIR/data with the build's generated data
# files; a file the build does not make (yet) is replaced by a deterministic
# fixture of the right size, and the script says so.

golden_fixture() {
    # $1 file name, $2 destination
    perl -e '
        my ($name, $out) = @ARGV;
        my $bytes = "";
        my $cells = sub {  # patterned text cells: letters, colours by row
            my ($rows, $width) = @_;
            my $s = "";
            for my $r (0 .. $rows - 1) {
                for my $c (0 .. $width - 1) {
                    $s .= pack("CC", 65 + ($r * 7 + $c) % 26, (($r % 7) + 1) << 4 | (($c + $r) % 15 + 1));
                }
            }
            return $s;
        };
        if    ($name eq "fontti.raw")       { $bytes = pack("C*", map { ($_ * 7 + int($_ / 512)) % 3 } 0 .. 8191); }
        elsif ($name eq "cloud.raw")        { $bytes = pack("C*", map { 32 + (($_ & 255) ^ ($_ >> 8)) % 128 } 0 .. 65535); }
        elsif ($name eq "credits.bin")      { $bytes = $cells->(214, 80); }
        elsif ($name eq "velmora.bin")      { $bytes = $cells->(50, 80); }
        elsif ($name eq "vaduzevurir3.bin") { $bytes = $cells->(45, 280); }
        elsif ($name eq "tml4.bin")         { $bytes = $cells->(462, 80); }
        elsif ($name eq "kukka01.3df")      {  # flags 0, three vertices, one face
            $bytes = pack("vvv", 0, 3, 1) . ("\0" x 10) . pack("l<*", 0, 0, 0, 65536, 0, 0, 0, 65536, 0) . pack("l<*", 0, 4, 8);
        }
        else { die "no fixture for $name\n"; }
        open(my $fh, ">:raw", $out) or die "$out: $!\n";
        print $fh $bytes;
        close($fh) or die "$out: $!\n";
    ' "$1" "$2"
}

# The files frames mode reads (the music module is not played there).
GOLDEN_DATA_FILES="fontti.raw cloud.raw kukka01.3df credits.bin velmora.bin vaduzevurir3.bin tml4.bin"

golden_data_dir() {
    mkdir -p "$1/data"
    for name in $GOLDEN_DATA_FILES; do
        if [ -f "$DATA_DIR/$name" ]; then
            cp "$DATA_DIR/$name" "$1/data/$name"
        else
            echo "note: $DATA_DIR/$name is not built; using a fixture of its size"
            golden_fixture "$name" "$1/data/$name"
        fi
    done
}

# SHA-256 of the data a run used, one line per file, for the golden notes.
golden_data_sums() {
    (cd "$1/data" && sha256sum $GOLDEN_DATA_FILES)
}
