#!/usr/bin/perl
# Reads `tmux capture-pane -e -p` and prints what the pane shows, by cell:
#   lit=N   cells that show any colour other than black (or the default)
#   text=N  cells holding a character other than a blank or a block glyph
# With --foreground, lit counts only colours a cell shows through its
# foreground, and halves=N (cells holding the lower half block) and red=N
# (cells showing a red foreground, dark or bright) follow.
# A cell shows its background through a space, its foreground through a full
# block, and both through a half block.
#
# --watch SOCKET PANE [--foreground]: captures the pane over and over (as
# often as the machine lets it) and prints one line a capture,
#   <wall ms before> <wall ms after> alt=A lit=N text=N [halves=N red=N]
# (alt=1 while the pane is on its alternate screen), until the pane or its
# tmux server is gone. The capture shows the pane at some moment between the
# two times. One process for the whole watch, so that a busy machine still
# samples often enough to catch a state of a few hundred ms.
use strict;
use warnings;
use utf8;
use Time::HiRes qw(time sleep);

my $foreground_only = grep { $_ eq '--foreground' } @ARGV;
my ($watch) = grep { $ARGV[$_] eq '--watch' } 0 .. $#ARGV;

sub looks {
    my ($lines) = @_;
    my ($lit, $text, $halves, $red) = (0, 0, 0, 0);
    my ($fg, $bg) = (-1, -1);    # -1: the terminal's default
    for my $line (@$lines) {
        chomp $line;
        # One pass over the line: a colour sequence, another sequence, or a cell.
        while ($line =~ /\G(?:\e\[([0-9;:]*)m|\e\[[0-9;?]*[A-Za-z]|(.))/gcs) {
            if (defined $2) {
                my $ch = $2;
                my ($showsFg, $showsBg) = $ch eq ' ' ? (0, 1) : $ch eq '█' ? (1, 0) : (1, 1);
                $showsBg = 0 if $foreground_only;
                $lit++ if ($showsFg && $fg > 0) || ($showsBg && $bg > 0);
                $halves++ if $ch eq '▄';
                $red++ if $showsFg && ($fg == 1 || $fg == 9);
                $text++ unless $ch =~ /^[ █▀▄]$/;
            } elsif (defined $1) {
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
            }
        }
    }
    return $foreground_only ? "lit=$lit text=$text halves=$halves red=$red" : "lit=$lit text=$text";
}

if (!defined $watch) {
    binmode(STDIN, ':encoding(UTF-8)');
    my @lines = <STDIN>;
    print looks(\@lines), "\n";
    exit 0;
}

my ($socket, $pane) = @ARGV[$watch + 1, $watch + 2];
$| = 1;
for (;;) {
    my $before = int(time * 1000);
    # One tmux call: the pane's screen mode on the first line, then its cells.
    open(my $tmux, '-|:encoding(UTF-8)', 'tmux', '-S', $socket, 'display', '-p', '-t', $pane, '#{alternate_on}',
         ';', 'capture-pane', '-e', '-p', '-t', $pane) or exit 0;
    my @lines = <$tmux>;
    close $tmux or exit 0;
    my $after = int(time * 1000);
    my $alt = shift(@lines) // '';
    chomp $alt;
    print "$before $after alt=$alt ", looks(\@lines), "\n";
    sleep 0.01;
}
