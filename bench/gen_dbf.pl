#!/usr/bin/perl
# Writes a dBASE III table of N records with Perl XBase (the real writer),
# deterministic by seed: NAME C20, CITY C40, QTY N10.0, PRICE N12.2, DAY D,
# FLAG L, CODE C10, NUM N6.0; texts in code page 866 (language byte 0x26), some
# blanks, every 997th record deleted.
#
#   perl gen_dbf.pl N SEED OUT.dbf
use strict;
use warnings;
use utf8;
use Encode qw(encode);
use XBase;

my ($n, $seed, $out) = @ARGV;
die "usage: gen_dbf.pl N SEED OUT.dbf\n" unless defined $out;

# A 31-bit linear congruential generator: the same numbers on every Perl,
# unlike srand/rand.
my $state = $seed % 2147483648;
sub below {
  $state = ($state * 1103515245 + 12345) % 2147483648;
  return ($state >> 8) % $_[0];
}

my @surnames = qw(Иванов Петрова Сидоренко Кузнецов Смирнова Попов Васильева Соколов
  Михайлова Новиков Фёдоров Морозова Волков Алексеева Лебедев Семёнова Егоров Павлова Козлов Степанова);
my @cities = ('Москва', 'Санкт-Петербург', 'Новосибирск', 'Екатеринбург', 'Казань',
  'Нижний Новгород', 'Челябинск', 'Самара', 'Омск', 'Ростов-на-Дону', 'Уфа', 'Красноярск');
my @streets = qw(Ленина Мира Садовая Школьная Лесная Советская Молодёжная Центральная);
my @initials = split //, 'АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЭЮЯ';

unlink $out;
my $table = XBase->create(
  name => $out, version => 3, codepage => 0x26,
  field_names => [qw(NAME CITY QTY PRICE DAY FLAG CODE NUM)],
  field_types => [qw(C C N N D L C N)],
  field_lengths => [20, 40, 10, 12, 8, 1, 10, 6],
  field_decimals => [0, 0, 0, 2, 0, 0, 0, 0]) or die XBase->errstr;

for my $i (0 .. $n - 1) {
  my $name = below(40) == 0 ? undef
    : sprintf('%s %s.%s.', $surnames[below(scalar @surnames)], $initials[below(scalar @initials)], $initials[below(scalar @initials)]);
  my $city = below(25) == 0 ? undef
    : sprintf('%s, ул. %s, %d', $cities[below(scalar @cities)], $streets[below(scalar @streets)], 1 + below(199));
  my $qty = below(30) == 0 ? undef : below(20000000) - 1000000;
  my $price = below(30) == 0 ? undef : sprintf('%.2f', below(100000000) / 100);
  my $day = below(20) == 0 ? undef
    : sprintf('%04d%02d%02d', 1950 + below(80), 1 + below(12), 1 + below(28));
  my $flag_roll = below(10);
  my $flag = $flag_roll == 0 ? undef : $flag_roll & 1;
  my $code = sprintf('%c%c-%06d', 65 + below(26), 65 + below(26), below(1000000));
  my $num = below(15) == 0 ? undef : below(1000000);
  $table->set_record($i, map { defined $_ ? encode('cp866', $_) : undef }
    $name, $city, $qty, $price, $day, $flag, $code, $num) or die $table->errstr;
  $table->delete_record($i) if $i % 997 == 996;
}
$table->close;

# The header keeps the date of the last change; fix it so two runs give the same bytes.
open my $fh, '+<:raw', $out or die "$out: $!";
seek $fh, 1, 0;
print $fh pack('C3', 101, 2, 3);
close $fh or die "$out: $!";
