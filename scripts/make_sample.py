#!/usr/bin/python3
"""Writes samples/price.dbf and samples/price.dbt with python3-dbf, and the
production index samples/price.mdx (one tag, NAME) with bench/gen_mdx.py.

A dBASE III price list of a tea shop in code page 866 (language byte 0x65):
Cyrillic text, numbers, a date, a logical and a memo, with a few blank cells.
Run with Debian's interpreter, which sees the python3-dbf package:

    /usr/bin/python3 scripts/make_sample.py [FOLDER]

FOLDER (samples/ by default) is where the files go. The header's date of last update is pinned, so every run writes the same bytes.
"""

import datetime
import os
import sys

import dbf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "bench"))
import gen_mdx  # noqa: E402  (the project's own one-tag .mdx writer)

# The day the price list was last changed; dbf writes "today" into the header.
PINNED_DAY = datetime.date(2024, 3, 15)

FIELDS = (
    "NAME C(28); KIND C(10); PRICE N(8,2); WEIGHT N(5,0); "
    "ARRIVED D; IN_STOCK L; NOTE M"
)

# NAME, KIND, PRICE (roubles), WEIGHT (grams), ARRIVED, IN_STOCK, NOTE
RECORDS = [
    ("Чай чёрный цейлонский", "чай", 245.50, 100, datetime.date(2024, 2, 1), True,
     "Крупный лист, высокогорье."),
    ('Чай зелёный "Сенча"', "чай", 310.00, 100, datetime.date(2024, 2, 1), True,
     "Заваривать водой 80 °C, 2 минуты."),
    ("Улун молочный", "чай", 520.00, 50, datetime.date(2024, 1, 20), True, ""),
    ("Пуэр шу, блин", "чай", 1450.00, 357, datetime.date(2023, 11, 5), False,
     "Ждём новую партию в апреле."),
    ("Иван-чай", "травы", 180.00, 75, datetime.date(2024, 3, 1), True, ""),
    ("Ромашка аптечная", "травы", 95.90, 50, datetime.date(2024, 3, 1), True, ""),
    ('Кофе "Арабика", зерно', "кофе", 890.00, 250, datetime.date(2024, 2, 28), True,
     "Обжарка средняя.\r\nСтрана: Колумбия."),
    ("Кофе молотый", "кофе", 640.00, 250, datetime.date(2024, 2, 28), True, ""),
    ("Кофе растворимый", "кофе", 415.25, 100, None, False, "Снят с продажи."),
    ("Какао-порошок", "какао", 275.00, 200, datetime.date(2024, 1, 15), True, ""),
    ("Мёд липовый", "сладкое", 560.00, 500, datetime.date(2023, 9, 10), True,
     "Алтай, урожай 2023 года."),
    ("Пряники тульские", "сладкое", 120.00, 140, datetime.date(2024, 3, 12), True, ""),
    ("Сахар тростниковый", "сладкое", None, 1000, datetime.date(2024, 3, 12), True, ""),
    ("Чайник заварочный 0,5 л", "посуда", 1290.00, None, datetime.date(2023, 12, 1), True,
     "Стекло, с ситом."),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, os.pardir, "samples")
    os.makedirs(out_dir, exist_ok=True)
    base = os.path.join(out_dir, "price")
    for ext in (".dbf", ".dbt", ".mdx"):
        if os.path.exists(base + ext):
            os.remove(base + ext)

    dbf.Date.today = classmethod(lambda cls: cls(PINNED_DAY))

    table = dbf.Table(base + ".dbf", FIELDS, dbf_type="db3", codepage=0x65)
    table.open(dbf.READ_WRITE)
    for name, kind, price, weight, arrived, in_stock, note in RECORDS:
        table.append({
            "name": name,
            "kind": kind,
            "price": price,
            "weight": weight,
            "arrived": arrived,
            "in_stock": in_stock,
            "note": note,
        })
    table.close()
    # The production index, so that "--sort NAME" and "--info" have a tag to show;
    # it also sets the header's production-index flag.
    gen_mdx.write_mdx(base + ".dbf", "NAME")
    print("wrote %s.dbf, .dbt and .mdx, %d records" % (base, len(RECORDS)), file=sys.stderr)


if __name__ == "__main__":
    main()
