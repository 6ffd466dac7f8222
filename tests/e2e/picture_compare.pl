#!/usr/bin/perl
# Compares two pictures, each a binary PPM (P6, 8 bits a channel) or an X
# window dump as xwd writes it (TrueColor, 24 or 32 bits a pixel, decoded
# here through its colour masks and byte order):
#   picture_compare.pl same A B    A and B are the same picture, pixel for pixel
#   picture_compare.pl rows A B    A is B stretched vertically by nearest
#                                  neighbour: A's rows are B's rows in order,
#                                  each B row at least once, none skipped
#   picture_compare.pl share A B   prints the percentage of equal pixels
# Exits 0 when the comparison holds (always for share), 1 with a reason if not.
use strict;
use warnings;

sub picture {
    my ($w, $h, $rgb) = @_;
    return { w => $w, h => $h, row => sub { substr($rgb, $_[0] * $w * 3, $w * 3) } };
}

sub read_ppm {
    my ($path, $data) = @_;
    $data =~ s/\AP6\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+(\d+)\s//
        or die "$path: not a binary PPM\n";
    my ($w, $h, $max) = ($1, $2, $3);
    die "$path: $max levels a channel, expected 255\n" if $max != 255;
    die "$path: " . length($data) . " bytes of pixels, expected " . $w * $h * 3 . "\n"
        if length($data) < $w * $h * 3;
    return picture($w, $h, $data);
}

sub shift_of { my $m = shift; my $s = 0; $s++ until ($m >> $s) & 1; return $s; }

sub read_xwd {
    my ($path, $data) = @_;
    die "$path: too short for a window dump\n" if length($data) < 100;
    my @h = unpack('N25', $data);
    my ($header, $w, $h, $order, $bpp, $bpl, $rm, $gm, $bm, $ncolors) = @h[0, 4, 5, 7, 11, 12, 14, 15, 16, 19];
    die "$path: $bpp bits a pixel, expected 24 or 32\n" unless $bpp == 24 || $bpp == 32;
    my $at = $header + 12 * $ncolors;
    die "$path: truncated\n" if length($data) < $at + $h * $bpl;
    my ($rs, $gs, $bs) = map { shift_of($_) } ($rm, $gm, $bm);
    my $size = $bpp / 8;
    my $rgb = '';
    for my $y (0 .. $h - 1) {
        my $row = substr($data, $at + $y * $bpl, $w * $size);
        if ($size == 4 && $order == 0 && $rm == 0xFF0000 && $gm == 0xFF00 && $bm == 0xFF) {
            $row =~ s/(.)(.)(.)./$3$2$1/gs;    # the common case, fast: B G R pad
            $rgb .= $row;
            next;
        }
        for my $x (0 .. $w - 1) {
            my $p = substr($row, $x * $size, $size);
            $p .= "\0" if $size == 3;
            my $v = $order == 0 ? unpack('V', $p) : unpack('N', $p) >> ($size == 3 ? 8 : 0);
            $rgb .= pack('C3', ($v & $rm) >> $rs, ($v & $gm) >> $gs, ($v & $bm) >> $bs);
        }
    }
    return picture($w, $h, $rgb);
}

sub read_picture {
    my ($path) = @_;
    open(my $in, '<:raw', $path) or die "$path: $!\n";
    local $/;
    my $data = <$in>;
    return substr($data, 0, 2) eq 'P6' ? read_ppm($path, $data) : read_xwd($path, $data);
}

my ($mode, $pa, $pb) = @ARGV;
die "usage: picture_compare.pl same|rows|share A B\n" unless defined $pb;
my ($wa, $wb) = (read_picture($pa), read_picture($pb));

if ($mode eq 'share') {
    die "sizes differ: $wa->{w}x$wa->{h} and $wb->{w}x$wb->{h}\n" if $wa->{w} != $wb->{w} || $wa->{h} != $wb->{h};
    my $equal = 0;
    for my $y (0 .. $wa->{h} - 1) {
        my ($ra, $rb) = ($wa->{row}->($y), $wb->{row}->($y));
        for my $x (0 .. $wa->{w} - 1) {
            $equal++ if substr($ra, $x * 3, 3) eq substr($rb, $x * 3, 3);
        }
    }
    printf "%d\n", int(100 * $equal / ($wa->{w} * $wa->{h}));
    exit 0;
}

if ($mode eq 'same') {
    if ($wa->{w} != $wb->{w} || $wa->{h} != $wb->{h}) {
        print "sizes differ: $wa->{w}x$wa->{h} and $wb->{w}x$wb->{h}\n";
        exit 1;
    }
    for my $y (0 .. $wa->{h} - 1) {
        my ($ra, $rb) = ($wa->{row}->($y), $wb->{row}->($y));
        next if $ra eq $rb;
        my $x = 0;
        $x++ while substr($ra, $x * 3, 3) eq substr($rb, $x * 3, 3);
        printf "first difference at (%d, %d): %s against %s\n", $x, $y,
            unpack('H6', substr($ra, $x * 3, 3)), unpack('H6', substr($rb, $x * 3, 3));
        exit 1;
    }
    exit 0;
}

if ($mode eq 'rows') {
    if ($wa->{w} != $wb->{w}) {
        print "widths differ: $wa->{w} and $wb->{w}\n";
        exit 1;
    }
    # The picture rows each window row may be, given the rows before it
    # (a set, since picture rows can repeat, black ones especially).
    my %may = (0 => 1);
    for my $y (0 .. $wa->{h} - 1) {
        my $row = $wa->{row}->($y);
        my %next;
        for my $p (keys %may) {
            for my $q ($y == 0 ? ($p) : ($p, $p + 1)) {
                $next{$q} = 1 if $q < $wb->{h} && $row eq $wb->{row}->($q);
            }
        }
        if (!%next) {
            print "window row $y does not continue the picture (it could have been picture row ",
                join(' or ', sort { $a <=> $b } keys %may), " or the next)\n";
            exit 1;
        }
        %may = %next;
    }
    if (!$may{$wb->{h} - 1}) {
        print "the stretched picture does not end with the picture's last row\n";
        exit 1;
    }
    exit 0;
}
die "unknown mode $mode\n";
