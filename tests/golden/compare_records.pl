#!/usr/bin/perl
# compare_records.pl EXPECTED ACTUAL SCRIPT: compares two streams of
# frames-mode records (8001 bytes each: presented flag, 4000 character and
# attribute pairs). On a difference it names each differing frame by its
# script line and lists the cells that differ (column, row, expected and
# actual character/attribute in hex). Exit status 1 on any difference.
use strict;
use warnings;

my ($expected_path, $actual_path, $script_path) = @ARGV;
my $record = 8001;
my $cells_shown = 12;

sub slurp {
    my ($path) = @_;
    open(my $fh, "<:raw", $path) or die "$path: $!\n";
    local $/;
    my $data = <$fh>;
    return defined $data ? $data : "";
}

my $expected = slurp($expected_path);
my $actual = slurp($actual_path);

# The script lines that make frames, in order (comments and blanks make none).
my @lines;
open(my $sfh, "<", $script_path) or die "$script_path: $!\n";
while (my $line = <$sfh>) {
    chomp $line;
    next if $line =~ /^\s*(#|$)/;
    push @lines, "line $. ($line)";
}

my $failed = 0;
my $expected_frames = length($expected) / $record;
my $actual_frames = length($actual) / $record;
if (length($expected) != length($actual)) {
    printf "frame count: expected %d records, got %s bytes (%.2f records)\n", $expected_frames,
        length($actual), length($actual) / $record;
    $failed = 1;
}

my $frames = $expected_frames < $actual_frames ? $expected_frames : $actual_frames;
for my $f (0 .. int($frames) - 1) {
    my $e = substr($expected, $f * $record, $record);
    my $a = substr($actual, $f * $record, $record);
    next if $e eq $a;
    $failed = 1;
    my $where = $lines[$f] // "no script line";
    my ($ef, $af) = (ord(substr($e, 0, 1)), ord(substr($a, 0, 1)));
    my @diff;
    for my $i (0 .. 3999) {
        my $ec = substr($e, 1 + 2 * $i, 2);
        my $ac = substr($a, 1 + 2 * $i, 2);
        push @diff, $i if $ec ne $ac;
    }
    printf "frame %d, script %s: presented %d, expected %d; %d of 4000 cells differ\n", $f, $where, $af, $ef,
        scalar @diff;
    for my $i (@diff[0 .. ($#diff < $cells_shown - 1 ? $#diff : $cells_shown - 1)]) {
        my ($ech, $eat) = unpack("CC", substr($e, 1 + 2 * $i, 2));
        my ($ach, $aat) = unpack("CC", substr($a, 1 + 2 * $i, 2));
        printf "  cell (%2d,%2d): expected %02x/%02x, got %02x/%02x\n", $i % 80, int($i / 80), $ech, $eat, $ach,
            $aat;
    }
    print "  ...\n" if @diff > $cells_shown;
}
exit $failed;
