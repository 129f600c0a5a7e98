#!/usr/bin/perl
# Perl XBase's walk of one .mdx tag: the record numbers in the tag's order, one a line.
#   perl mdx_walk.pl INDEX.mdx TAG
use strict;
use warnings;
use XBase;
use XBase::Index;

my ($path, $tag) = @ARGV;
my $index = XBase::Index->new($path, tag => $tag) or die XBase::Index->errstr;
$index->prepare_select or die $index->errstr;
while (my ($key, $recno) = $index->fetch) {
  print "$recno\n";
}
