#!/usr/bin/perl
# The Perl XBase side of the stand-alone index tests.
#   perl xbase_peer.pl tables DIR
#       empty dBASE III tables for xbase64 to fill (it cannot make them on
#       64-bit systems), and tables with FoxBASE+ .idx files written by
#       XBase::idx, every table with a field RECNO holding its record number
#   perl xbase_peer.pl walk INDEX TABLE [TAG]
#       Perl XBase's walk of the index: the record numbers of its entries in
#       its order, one a line, deleted records included
use strict;
use warnings;
use XBase;
use XBase::Index;

sub table {
	my (%o) = @_;
	my $t = XBase->create(version => 3, %o) or die 'xbase_peer: ' . XBase->errstr;
	return $t;
}

sub fill {
	my ($t, $rows, $deleted) = @_;
	for my $i (0 .. $#$rows) { $t->set_record($i, $i + 1, @{ $rows->[$i] }) or die $t->errstr; }
	$t->delete_record($_) for @$deleted;
	$t->close;
}

sub tables {
	my $dir = shift;
	chdir $dir or die "xbase_peer: $dir: $!";
	# Shells: key lengths multiples of 4, which xbase64 needs for its .ndx.
	table(name => 'a.dbf', field_names => [qw(RECNO NAME CITY QTY DAY)], field_types => [qw(N C C N D)],
		field_lengths => [6, 20, 12, 6, 8], field_decimals => [0, 0, 0, 0, 0])->close;
	table(name => 'b.dbf', field_names => [qw(RECNO NAME)], field_types => [qw(N C)],
		field_lengths => [6, 12], field_decimals => [0, 0])->close;
	table(name => 'c.dbf', field_names => [qw(RECNO NAME)], field_types => [qw(N C)],
		field_lengths => [6, 12], field_decimals => [0, 0])->close;

	# XBase::idx builds a sound tree of up to four leaves: 10 and 100 records
	# with repeated and blank keys, negative numbers and dates.
	my @names = ('Ivanov', 'Petrov', 'alpha', 'Alpha', 'Zeta', '  leading', 'Sidorov', 'Ivanov', 'beta', '');
	my @small;
	for my $i (0 .. $#names) {
		my $day = $i == 6 ? undef : sprintf('%04d%02d%02d', 1990 + ($i * 7) % 30, 1 + $i % 12, 1 + ($i * 5) % 28);
		push @small, [$names[$i], $i == 4 ? undef : (($i * 37) % 19) - 9, $day];
	}
	fill(table(name => 'd.dbf', field_names => [qw(RECNO NAME QTY DAY)], field_types => [qw(N C N D)],
		field_lengths => [6, 12, 6, 8], field_decimals => [0, 0, 0, 0]), \@small, [3, 8]);
	my @mid = map { [$_ % 9 == 4 ? 'SAME' : sprintf('K%05d', ($_ * 7919) % 1000), (($_ * 37) % 101) - 50] } 0 .. 99;
	fill(table(name => 'e.dbf', field_names => [qw(RECNO CODE N)], field_types => [qw(N C N)],
		field_lengths => [6, 12, 6], field_decimals => [0, 0, 0]), \@mid, [10, 55]);
	# Past four leaves the writer leaves most entries out of the tree.
	my @big = map { [sprintf('K%05d', ($_ * 7919) % 1000)] } 0 .. 299;
	fill(table(name => 'f.dbf', field_names => [qw(RECNO CODE)], field_types => [qw(N C)],
		field_lengths => [6, 12], field_decimals => [0, 0]), \@big, []);
	for my $index (['d', 'NAME'], ['d', 'QTY'], ['d', 'DAY'], ['e', 'CODE'], ['e', 'N'], ['f', 'CODE']) {
		my ($name, $field) = @$index;
		my $t = XBase->new("$name.dbf") or die XBase->errstr;
		XBase::idx->create($t, lc("${name}_$field.idx"), $field);
		$t->close;
	}
}

sub walk {
	my ($file, $table, $tag) = @_;
	my $dbf = XBase->new($table) or die 'xbase_peer: ' . XBase->errstr;
	my %options = (dbf => $dbf);
	$options{tag} = $tag if defined $tag;
	# An expression's type cannot be told from the table; ours are texts.
	my $index = XBase::Index->new($file, %options) // XBase::Index->new($file, %options, type => 'C')
		or die 'xbase_peer: ' . XBase::Index->errstr;
	$index->prepare_select or die 'xbase_peer: ' . $index->errstr;
	while (my ($key, $record) = $index->fetch) { print "$record\n"; }
}

my $command = shift // '';
if ($command eq 'tables' && @ARGV == 1) { tables(@ARGV); }
elsif ($command eq 'walk' && (@ARGV == 2 || @ARGV == 3)) { walk(@ARGV); }
else { die "usage: xbase_peer.pl tables DIR | walk INDEX TABLE [TAG]\n"; }
