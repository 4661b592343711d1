#!/usr/bin/env bash
# Lists every route name the sources open (push, build, buildContent, has,
# pushForResult, and the small helpers and targets that pass a name on to
# them) and every name they define, and fails when an opened name is neither
# defined nor waiting in tools/routes_waiting.txt for the page of an open
# issue. A waiting name that is defined fails too: the list only shrinks.
#   tools/route_check.sh          check
#   tools/route_check.sh --list   print "opened|defined|waiting NAME FILE"
set -euo pipefail
cd "$(dirname "$0")/.."

list=0
[ "${1:-}" = "--list" ] && list=1

mapfile -t files < <(find src -name '*.cpp' -o -name '*.h' | sort)

perl -e '
use strict;
use warnings;
my ($list, $waitingFile, @files) = @ARGV;
my %text;
for my $f (@files) {
    open(my $fh, "<", $f) or die "$f: $!";
    local $/;
    my $t = <$fh>;
    close $fh;
    $t =~ s{//[^\n]*}{}g;    # comments may quote names that nothing opens
    $text{$f} = $t;
}

# Route-name constants of classes: class name and constant to its text.
my %classConst;
for my $f (@files) {
    my $t = $text{$f};
    my $class = "";
    for my $line (split /\n/, $t) {
        $class = $1 if $line =~ /^\s*(?:class|struct)\s+(\w+)\b(?!;)/;
        if ($line =~ /\b(k\w*Route\w*)\s*(?:\[\])?\s*=\s*"([^"]+)"/) {
            $classConst{"$class\::$1"} = $2 if $class;
        }
    }
    while ($t =~ /\b(\w+)::(k\w*Route\w*)\s*=\s*QStringLiteral\("([^"]+)"\)/g) {
        $classConst{"$1::$2"} = $3;
    }
}

sub header_of { my ($f) = @_; (my $h = $f) =~ s/\.cpp$/.h/; return $h; }

# The text an argument stands for, or undef when it is passed through.
sub resolve {
    my ($f, $arg, $pos) = @_;
    $arg =~ s/^\s+|\s+$//g;
    return $1 if $arg =~ /^QStringLiteral\("([^"]+)"\)$/;
    return $1 if $arg =~ /^QLatin1String\("([^"]+)"\)$/;
    return $1 if $arg =~ /^"([^"]+)"$/;
    if ($arg =~ /^(?:QString::fromLatin1\()?(\w+)::(k\w+)\)?$/) {
        return $classConst{"$1::$2"};
    }
    if ($arg =~ /^(?:QString::fromLatin1\()?(k\w*Route\w*)\)?$/) {
        my $c = $1;
        for my $src ($f, header_of($f)) {
            next unless exists $text{$src};
            return $1 if $text{$src} =~ /\b\Q$c\E\s*(?:\[\])?\s*=\s*"([^"]+)"/;
            return $1 if $text{$src} =~ /\b\Q$c\E\s*=\s*QStringLiteral\("([^"]+)"\)/;
        }
        return undef;
    }
    if ($arg =~ /^(\w+)$/) {
        # A local name: its nearest assignment above the call.
        my $v = $1;
        my $before = substr($text{$f}, 0, $pos);
        my $found;
        while ($before =~ /\b(?:const\s+)?(?:QString\s+)?\Q$v\E\s*=\s*([^;]+);/g) { $found = $1; }
        return undef unless defined $found;
        return resolve($f, $found, length($before)) unless $found =~ /^\s*\Q$v\E\s*$/;
    }
    return undef;
}

my (%opened, %defined);
for my $f (@files) {
    next if $f eq "src/ui/navigator/named_routes.cpp";
    my $t = $text{$f};
    while ($t =~ /NamedRoutes::(define|push|build|buildContent|has|pushForResult)\(\s*((?:QStringLiteral\("[^"]*"\)|QString::fromLatin1\([\w:]+\)|QLatin1String\("[^"]*"\)|[\w:.>-]+))/g) {
        my ($what, $arg, $pos) = ($1, $2, pos($t));
        my $name = resolve($f, $arg, $pos);
        next unless defined $name;
        if ($what eq "define") { $defined{$name} //= $f; } else { $opened{$name} //= $f; }
    }
    # Helpers that take the name first (after a context) and push it.
    while ($t =~ /(?:^|[^\w:.>])(?:openRoute|openPage|embeddedRoutePage|open|push)\(\s*(?:\w+,\s*)?QStringLiteral\("([^"]+)"\)/g) {
        $opened{$1} //= $f;
    }
    # Targets that the goto actions and the home panes open by name.
    while ($t =~ /\.page\s*=\s*QStringLiteral\("([^"]+)"\)/g) { $opened{$1} //= $f; }
    if ($f =~ /_routes\.cpp$/) {
        while ($t =~ /return\s*\{\s*QStringLiteral\("([^"]+)"\)\s*,/g) { $opened{$1} //= $f; }
    }
}

my %waiting;
open(my $wf, "<", $waitingFile) or die "$waitingFile: $!";
my $bad = 0;
while (my $line = <$wf>) {
    chomp $line;
    next if $line =~ /^\s*(#|$)/;
    my ($name, $title) = split /\t+/, $line, 2;
    if (!defined $title || $title !~ /\S/) {
        print STDERR "$waitingFile: \"$name\" names no issue title\n";
        $bad = 1;
    }
    $waiting{$name} = $title // "";
}
close $wf;

if ($list) {
    print "opened $_ $opened{$_}\n" for sort keys %opened;
    print "defined $_ $defined{$_}\n" for sort keys %defined;
    print "waiting $_ $waiting{$_}\n" for sort keys %waiting;
    exit 0;
}
for my $name (sort keys %opened) {
    next if exists $defined{$name} || exists $waiting{$name};
    print STDERR "$opened{$name}: opens the route \"$name\", which nothing defines\n";
    $bad = 1;
}
for my $name (sort keys %waiting) {
    if (exists $defined{$name}) {
        print STDERR "$waitingFile: \"$name\" is defined now ($defined{$name}); take it off the list\n";
        $bad = 1;
    } elsif (!exists $opened{$name}) {
        print STDERR "$waitingFile: nothing opens \"$name\"; take it off the list\n";
        $bad = 1;
    }
}
exit 1 if $bad;
printf "route_check: %d opened, %d defined, %d waiting for their pages\n",
    scalar(keys %opened), scalar(keys %defined), scalar(keys %waiting);
' "$list" tools/routes_waiting.txt "${files[@]}"
