/* The pxlib peer of the benchmark: reads a Paradox table and writes every cell
 * as text (tab between cells, a line per record), Alpha converted to
 * Windows-1251 by pxlib itself, so it does the same work as a page without the
 * markup.
 *
 *   px_peer_dump TABLE.db OUT.txt
 *
 * It follows the data-block chain itself and decodes each field with pxlib's
 * PX_get_data_*(): pxlib's own record lookup walks the chain from its start for
 * every record, which no one would time on a million records. */
#include <paradox.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void error_handler(pxdoc_t* p, int type, const char* msg, void* data) {
  (void)p;
  (void)data;
  if (type != PX_Warning) fprintf(stderr, "px_peer_dump: pxlib error %d: %s\n", type, msg);
}

static int all_zero(const char* at, int len) {
  for (int i = 0; i < len; ++i)
    if (at[i] != 0) return 0;
  return 1;
}

static void cell(pxdoc_t* px, const pxfield_t* f, char* at, FILE* out) {
  switch (f->px_ftype) {
    case pxfAlpha: {
      char* s = NULL;
      if (PX_get_data_alpha(px, at, f->px_flen, &s) > 0 && s) {
        fputs(s, out);
        px->free(px, s);
      }
      break;
    }
    case pxfShort: {
      short v;
      if (!all_zero(at, 2) && PX_get_data_short(px, at, 2, &v) > 0) fprintf(out, "%d", v);
      break;
    }
    case pxfLong:
    case pxfAutoInc: {
      long v;
      /* pxlib misreads a blank Long as a number, so test for null here. */
      if (!all_zero(at, 4) && PX_get_data_long(px, at, 4, &v) > 0) fprintf(out, "%ld", v);
      break;
    }
    case pxfNumber:
    case pxfCurrency: {
      double v;
      if (!all_zero(at, 8) && PX_get_data_double(px, at, 8, &v) > 0)
        fprintf(out, f->px_ftype == pxfCurrency ? "%.2f" : "%.15g", v);
      break;
    }
    case pxfDate: {
      long v;
      if (!all_zero(at, 4) && PX_get_data_long(px, at, 4, &v) > 0) {
        int y, m, d;
        PX_SdnToGregorian(v + 1721425, &y, &m, &d);
        fprintf(out, "%02d.%02d.%04d", d, m, y);
      }
      break;
    }
    case pxfLogical: {
      char v;
      if (PX_get_data_byte(px, at, 1, &v) > 0) fputs(v ? "True" : "False", out);
      break;
    }
    default: break;
  }
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: px_peer_dump TABLE.db OUT.txt\n", stderr);
    return 2;
  }
  PX_boot();
  pxdoc_t* px = PX_new2(error_handler, NULL, NULL, NULL);
  if (PX_open_file(px, argv[1]) < 0) return 1;
  PX_set_targetencoding(px, "CP1251");
  const pxhead_t* head = px->px_head;
  const int fields = PX_get_num_fields(px);
  const pxfield_t* field = PX_get_fields(px);
  const long block_size = (long)head->px_maxtablesize * 1024;
  const int record_size = head->px_recordsize;

  FILE* in = fopen(argv[1], "rb");
  FILE* out = fopen(argv[2], "wb");
  if (!in || !out) {
    perror("px_peer_dump");
    return 1;
  }
  static char out_buffer[1 << 16];
  setvbuf(out, out_buffer, _IOFBF, sizeof out_buffer);
  char* block = malloc((size_t)block_size);
  unsigned blocks_seen = 0;
  for (unsigned b = head->px_firstblock; b != 0 && blocks_seen++ <= head->px_fileblocks;) {
    if (fseek(in, head->px_headersize + (long)(b - 1) * block_size, SEEK_SET) != 0 ||
        fread(block, 1, (size_t)block_size, in) != (size_t)block_size)
      break;
    const unsigned next = (unsigned char)block[0] | (unsigned char)block[1] << 8;
    const int16_t last = (int16_t)((unsigned char)block[4] | (unsigned char)block[5] << 8);
    const int records = last < 0 ? 0 : last / record_size + 1;
    for (int r = 0; r < records && 6 + (long)(r + 1) * record_size <= block_size; ++r) {
      char* at = block + 6 + (long)r * record_size;
      for (int i = 0; i < fields; ++i) {
        if (i) fputc('\t', out);
        cell(px, &field[i], at, out);
        at += field[i].px_flen;
      }
      fputc('\n', out);
    }
    b = next;
  }
  free(block);
  fclose(in);
  if (fclose(out) != 0) {
    perror(argv[2]);
    return 1;
  }
  PX_close(px);
  PX_delete(px);
  PX_shutdown();
  return 0;
}
