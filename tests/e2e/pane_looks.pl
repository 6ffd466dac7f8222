#!/usr/bin/perl
# Reads `tmux capture-pane -e -p` and prints what the pane shows, by cell:
#   lit=N   cells that show any colour other than black (or the default)
#   text=N  cells holding a character other than a blank or a block glyph
# With --foreground, lit counts only colours a cell shows through its
# foreground, and halves=N (cells holding the lower half block) follows.
# A cell shows its background through a space, its foreground through a full
# block, and both through a half block.
use strict;
use warnings;
use utf8;
binmode(STDIN, ':encoding(UTF-8)');

my $foreground_only = @ARGV && $ARGV[0] eq '--foreground';
my ($lit, $text, $halves) = (0, 0, 0);
my ($fg, $bg) = (-1, -1);    # -1: the terminal's default
while (my $line = <STDIN>) {
    chomp $line;
    while (length $line) {
        if ($line =~ s/^\e\[([0-9;:]*)m//) {
            my @p = split /[;:]/, ($1 eq '' ? '0' : $1);
            while (@p) {
                my $n = shift @p;
                if ($n == 0) { ($fg, $bg) = (-1, -1) }
                elsif ($n >= 30 && $n <= 37) { $fg = $n - 30 }
                elsif ($n >= 90 && $n <= 97) { $fg = $n - 82 }
                elsif ($n == 39) { $fg = -1 }
                elsif ($n >= 40 && $n <= 47) { $bg = $n - 40 }
                elsif ($n >= 100 && $n <= 107) { $bg = $n - 92 }
                elsif ($n == 49) { $bg = -1 }
                elsif ($n == 38 || $n == 48) {    # 24-bit colour: black or not
                    my $kind = shift @p // 0;
                    my $v = 0;
                    if ($kind == 2) { $v += shift(@p) // 0 for 1 .. 3 } else { $v = shift(@p) // 0 }
                    my $c = $v ? 15 : 0;
                    if ($n == 38) { $fg = $c } else { $bg = $c }
                }
            }
        } elsif ($line =~ s/^\e\[[0-9;?]*[A-Za-z]//) {
        } else {
            my $ch = substr($line, 0, 1, '');
            my ($showsFg, $showsBg) = $ch eq ' ' ? (0, 1) : $ch eq '█' ? (1, 0) : (1, 1);
            $showsBg = 0 if $foreground_only;
            $lit++ if ($showsFg && $fg > 0) || ($showsBg && $bg > 0);
            $halves++ if $ch eq '▄';
            $text++ unless $ch =~ /^[ █▀▄]$/;
        }
    }
}
print $foreground_only ? "lit=$lit text=$text halves=$halves\n" : "lit=$lit text=$text\n";
