/* Writes a keyed Paradox 7 table of N records and its primary index with pxlib,
 * deterministic by seed: ID Long (the key, ascending), NAME A20 and CITY A40 in
 * code page 866, QTY Number, PRICE Currency, DAY Date, FLAG Logical, CODE A10,
 * with some blanks.
 *
 *   gen_px N SEED OUT.db     (OUT.px and OUT.X02 are written beside it)
 *
 * OUT.X02 is a maintained secondary index on NAME. pxlib has no builder for
 * one, but an index file is itself a keyed table (NAME, the table's key ID,
 * the block number as a hint), so pxlib writes it as a table and the few header
 * bytes that make it an index are set afterwards: the file type, the first
 * indexed field and the table field numbers of the index fields.
 *
 * pxlib seeks and re-reads before every small write on a disk FILE, which makes
 * a million records take many minutes, so the table is written into a memory
 * FILE and copied out. pxlib also copies stack addresses into unused header
 * fields: run under `setarch -R env -i` and faketime for byte-identical files. */
#include <iconv.h>
#include <paradox.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static uint64_t state;

static uint32_t next_random(void) {
  /* splitmix64: fixed on every platform, unlike rand(). */
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return (uint32_t)((z ^ (z >> 31)) >> 32);
}

static uint32_t below(uint32_t n) { return next_random() % n; }

static const char* const kSurnames[] = {"Иванов",   "Петрова",   "Сидоренко", "Кузнецов",  "Смирнова",
                                        "Попов",    "Васильева", "Соколов",   "Михайлова", "Новиков",
                                        "Фёдоров",  "Морозова",  "Волков",    "Алексеева", "Лебедев",
                                        "Семёнова", "Егоров",    "Павлова",   "Козлов",    "Степанова"};
static const char* const kCities[] = {"Москва", "Санкт-Петербург", "Новосибирск", "Екатеринбург",
                                      "Казань", "Нижний Новгород", "Челябинск",   "Самара",
                                      "Омск",   "Ростов-на-Дону",  "Уфа",         "Красноярск"};
static const char* const kStreets[] = {"Ленина", "Мира",      "Садовая",    "Школьная",
                                       "Лесная", "Советская", "Молодёжная", "Центральная"};
static const char kInitials[] = "АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЭЮЯ";

#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

static iconv_t to_866;

/* Converts UTF-8 to code page 866 into out (size cap, NUL ended, cut to fit). */
static void cp866(const char* utf8, char* out, size_t cap) {
  char* in = (char*)utf8;
  size_t in_left = strlen(utf8);
  char* o = out;
  size_t o_left = cap - 1;
  iconv(to_866, NULL, NULL, NULL, NULL);
  iconv(to_866, &in, &in_left, &o, &o_left);
  *o = '\0';
}

/* The UTF-8 initial at position i of kInitials (each letter takes two bytes). */
static void initial(unsigned i, char out[3]) {
  out[0] = kInitials[2 * i];
  out[1] = kInitials[2 * i + 1];
  out[2] = '\0';
}

static void error_handler(pxdoc_t* p, int type, const char* msg, void* data) {
  (void)p;
  (void)data;
  fprintf(stderr, "gen_px: pxlib error %d: %s\n", type, msg);
  if (type != PX_Warning) exit(1);
}

static unsigned u16le(const unsigned char* p) { return p[0] | (unsigned)p[1] << 8; }

struct entry {
  unsigned char name[20];
  unsigned char id[4];
  int block;
};

static int by_name_then_id(const void* a, const void* b) {
  const struct entry* x = a;
  const struct entry* y = b;
  const int c = memcmp(x->name, y->name, sizeof x->name);
  return c ? c : memcmp(x->id, y->id, sizeof x->id); /* the flipped big-endian bytes sort as numbers */
}

static int write_file(const char* path, const char* bytes, size_t size) {
  FILE* out = fopen(path, "wb");
  if (!out || fwrite(bytes, 1, size, out) != size || fclose(out) != 0) {
    perror(path);
    return -1;
  }
  return 0;
}

/* Bytes written into a memory FILE so far. */
static size_t written(FILE* mem) {
  fflush(mem);
  fseek(mem, 0, SEEK_END);
  return (size_t)ftell(mem);
}

/* Writes the index on NAME of the table in `table` (its bytes as pxlib wrote them). */
static int write_secondary(const unsigned char* table, size_t n, const char* path) {
  const unsigned header_size = u16le(table + 2);
  const size_t block_size = (size_t)table[5] * 1024;
  const unsigned record_size = u16le(table);
  struct entry* entries = malloc((n ? n : 1) * sizeof *entries);
  size_t count = 0;
  for (unsigned b = u16le(table + 0x0E); b != 0;) {
    const unsigned char* block = table + header_size + (size_t)(b - 1) * block_size;
    const int16_t last = (int16_t)u16le(block + 4);
    for (int at = 0; last >= 0 && at <= last && count < n; at += (int)record_size) {
      const unsigned char* record = block + 6 + at;
      memcpy(entries[count].id, record, 4);
      memcpy(entries[count].name, record + 4, 20);
      entries[count].block = (int)b;
      ++count;
    }
    b = u16le(block);
  }
  qsort(entries, count, sizeof *entries, by_name_then_id);

  const size_t capacity = (count / 30 + 64) * 3072 + (1u << 20);
  char* memory = calloc(1, capacity);
  FILE* mem = memory ? fmemopen(memory, capacity, "w+") : NULL;
  if (!mem) return -1;
  pxdoc_t* px = PX_new2(error_handler, NULL, NULL, NULL);
  pxfield_t* f = px->malloc(px, 3 * sizeof(pxfield_t), "index fields");
  f[0] = (pxfield_t){PX_strdup(px, "NAME"), pxfAlpha, 20, 0};
  f[1] = (pxfield_t){PX_strdup(px, "ID"), pxfLong, 4, 0};
  f[2] = (pxfield_t){PX_strdup(px, "Blk Num"), pxfShort, 2, 0};
  if (PX_create_fp(px, f, 3, mem, pxfFileTypIndexDB) < 0) return -1;
  PX_set_value(px, "numprimkeys", 2);
  PX_set_value(px, "codepage", 866);
  PX_set_tablename(px, "big7");
  char record[26];
  for (size_t i = 0; i < count; ++i) {
    memcpy(record, entries[i].name, 20);
    memcpy(record + 20, entries[i].id, 4);
    PX_put_data_short(px, record + 24, 2, (short)entries[i].block);
    if (PX_put_record(px, record) < 0) return -1;
  }
  PX_close(px);
  PX_delete(px);
  const size_t size = written(mem);

  /* What makes the table an index: a maintained secondary index (type 5) whose
   * first indexed field is table field 2, and the field-number array (after the
   * descriptors, the pointers, the 261-byte table name and the field names)
   * naming NAME and ID by their numbers in the table. */
  unsigned char* h = (unsigned char*)memory;
  h[0x04] = 5;
  h[0x15] = 2;
  size_t at = 0x78 + 2 * 3 + 4 + 4 * 3 + 261;
  for (int i = 0; i < 3; ++i) at += strlen((const char*)h + at) + 1;
  h[at] = 2;
  h[at + 1] = 0;
  h[at + 2] = 1;
  h[at + 3] = 0;
  const int rc = write_file(path, memory, size);
  fclose(mem);
  free(memory);
  free(entries);
  return rc;
}

static pxfield_t* make_fields(pxdoc_t* px, int* count) {
  static const struct {
    const char* name;
    char type;
    int len;
  } spec[] = {{"ID", pxfLong, 4},      {"NAME", pxfAlpha, 20},    {"CITY", pxfAlpha, 40},
              {"QTY", pxfNumber, 8},   {"PRICE", pxfCurrency, 8}, {"DAY", pxfDate, 4},
              {"FLAG", pxfLogical, 1}, {"CODE", pxfAlpha, 10}};
  *count = (int)COUNT(spec);
  pxfield_t* f = px->malloc(px, COUNT(spec) * sizeof(pxfield_t), "fields");
  for (size_t i = 0; i < COUNT(spec); ++i) {
    f[i].px_fname = PX_strdup(px, spec[i].name);
    f[i].px_ftype = spec[i].type;
    f[i].px_flen = spec[i].len;
    f[i].px_fdc = 0;
  }
  return f;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fputs("usage: gen_px N SEED OUT.db\n", stderr);
    return 2;
  }
  const long n = strtol(argv[1], NULL, 10);
  state = strtoull(argv[2], NULL, 10);
  const char* out_path = argv[3];
  to_866 = iconv_open("CP866", "UTF-8");
  if (to_866 == (iconv_t)-1) {
    perror("gen_px: iconv");
    return 1;
  }

  /* Room for every block (at least 2 records of 95 bytes per 3 KB block) plus headers. */
  const size_t capacity = (size_t)(n / 30 + 64) * 3072 + (1u << 20);
  char* memory = malloc(capacity);
  FILE* mem = memory ? fmemopen(memory, capacity, "w+") : NULL;
  if (!mem) {
    perror("gen_px: memory file");
    return 1;
  }

  PX_boot();
  pxdoc_t* px = PX_new2(error_handler, NULL, NULL, NULL);
  int field_count = 0;
  pxfield_t* fields = make_fields(px, &field_count);
  if (PX_create_fp(px, fields, field_count, mem, pxfFileTypIndexDB) < 0) return 1;
  PX_set_value(px, "numprimkeys", 1);
  PX_set_value(px, "codepage", 866);
  PX_set_tablename(px, "big7");

  const int record_size = PX_get_recordsize(px);
  char* record = malloc((size_t)record_size);
  char text[96];
  char utf8[160];
  for (long i = 0; i < n; ++i) {
    memset(record, 0, (size_t)record_size);
    char* at = record;
    PX_put_data_long(px, at, 4, (int)(3 * i + 1));
    at += 4;
    if (below(40) != 0) {
      char a[3], b[3];
      initial(below(COUNT(kInitials) / 2), a);
      initial(below(COUNT(kInitials) / 2), b);
      snprintf(utf8, sizeof utf8, "%s %s.%s.", kSurnames[below(COUNT(kSurnames))], a, b);
      cp866(utf8, text, 21);
      memcpy(at, text, strlen(text));
    }
    at += 20;
    if (below(25) != 0) {
      snprintf(utf8, sizeof utf8, "%s, ул. %s, %u", kCities[below(COUNT(kCities))],
               kStreets[below(COUNT(kStreets))], 1 + below(199));
      cp866(utf8, text, 41);
      memcpy(at, text, strlen(text));
    }
    at += 40;
    if (below(30) != 0) PX_put_data_double(px, at, 8, (double)((int)below(2000000) - 100000) / 8.0);
    at += 8;
    if (below(30) != 0) PX_put_data_double(px, at, 8, (double)below(100000000) / 100.0);
    at += 8;
    if (below(20) != 0) {
      const long day = PX_GregorianToSdn(1950 + (int)below(80), 1 + (int)below(12), 1 + (int)below(28));
      PX_put_data_long(px, at, 4, (int)(day - 1721425));
    }
    at += 4;
    const uint32_t flag = below(10);
    if (flag != 0) PX_put_data_byte(px, at, 1, flag & 1 ? 1 : 0);
    at += 1;
    snprintf(text, sizeof text, "%c%c-%06u", 'A' + (int)below(26), 'A' + (int)below(26), below(1000000));
    memcpy(at, text, strlen(text));
    if (PX_put_record(px, record) < 0) return 1;
  }

  pxdoc_t* pi = PX_new2(error_handler, NULL, NULL, NULL);
  pxfield_t* key = pi->malloc(pi, sizeof(pxfield_t), "key");
  key[0].px_fname = PX_strdup(pi, "ID");
  key[0].px_ftype = pxfLong;
  key[0].px_flen = 4;
  key[0].px_fdc = 0;
  char px_path[4096];
  snprintf(px_path, sizeof px_path, "%.*s.px", (int)(strlen(out_path) - 3), out_path);
  if (PX_create_file(pi, key, 1, px_path, pxfFileTypPrimIndex) < 0) return 1;
  if (PX_write_primary_index(px, pi) < 0) return 1;
  PX_close(pi);
  PX_delete(pi);
  PX_close(px);
  PX_delete(px);

  const size_t size = written(mem);
  if (write_file(out_path, memory, size) != 0) return 1;
  snprintf(px_path, sizeof px_path, "%.*s.X02", (int)(strlen(out_path) - 3), out_path);
  if (write_secondary((const unsigned char*)memory, (size_t)n, px_path) != 0) return 1;
  fclose(mem);
  free(memory);
  free(record);
  PX_shutdown();
  return 0;
}
