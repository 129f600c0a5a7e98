#!/usr/bin/python3
"""Reads lumtabra-cli's pages with a real HTML5 parser (html5lib); an HTML5
page must parse without a single error (the HTML 4.0 page's doctype is one).

  site_check.py index SITE   the rows of SITE/index.html, one a line:
                             table, href (or -), records, fields, kind,
                             code page, tab-separated; fails when a link
                             does not lead to a file
  site_check.py modern PAGE  fails unless PAGE is an HTML5 page of the
                             modern style: doctype, lang, viewport, caption,
                             thead with th scope=col, tbody
  site_check.py rows PAGE    the number of rows in the table's body
"""
import os
import sys
import urllib.parse

import html5lib

NS = "{http://www.w3.org/1999/xhtml}"


def parse(path):
    with open(path, "rb") as f:
        data = f.read()
    parser = html5lib.HTMLParser(strict=data.startswith(b"<!DOCTYPE html>"), namespaceHTMLElements=True)
    try:
        return data, parser.parse(data)
    except html5lib.html5parser.ParseError as e:
        sys.exit(f"{path}: {e} (line {parser.errors[-1][0] if parser.errors else '?'})")


def text(el):
    return "".join(el.itertext())


def body_rows(doc):
    table = doc.find(f".//{NS}table")
    rows = table.findall(f"{NS}tbody/{NS}tr")
    # The HTML 4.0 page's rows sit in the tbody the parser makes.
    return [r for r in rows if r.find(f"{NS}td") is not None]


def index(site):
    path = os.path.join(site, "index.html")
    _, doc = parse(path)
    for row in body_rows(doc):
        cells = row.findall(f"{NS}td")
        link = cells[0].find(f"{NS}a")
        href = "-"
        if link is not None:
            href = link.get("href")
            target = os.path.join(site, urllib.parse.unquote(href))
            if not os.path.isfile(target):
                sys.exit(f"{path}: the link {href} leads nowhere")
        print("\t".join([text(cells[0]), href] + [text(c) for c in cells[1:]]))


def modern(path):
    data, doc = parse(path)
    if not data.startswith(b"<!DOCTYPE html>\r\n"):
        sys.exit(f"{path}: no HTML5 doctype")
    html = doc.getroot() if hasattr(doc, "getroot") else doc
    if not html.get("lang"):
        sys.exit(f"{path}: no lang")
    metas = doc.findall(f".//{NS}head/{NS}meta")
    if not any(m.get("name") == "viewport" for m in metas):
        sys.exit(f"{path}: no viewport")
    if not any(m.get("charset") for m in metas):
        sys.exit(f"{path}: no charset")
    table = doc.find(f".//{NS}table")
    if table.find(f"{NS}caption") is None or not text(table.find(f"{NS}caption")):
        sys.exit(f"{path}: no caption")
    heads = table.findall(f"{NS}thead/{NS}tr/{NS}th")
    if any(th.get("scope") != "col" for th in heads):
        sys.exit(f"{path}: a header cell without scope=col")
    if table.find(f"{NS}tbody") is None:
        sys.exit(f"{path}: no tbody")
    print("ok")


def main():
    what, path = sys.argv[1], sys.argv[2]
    if what == "index":
        index(path)
    elif what == "modern":
        modern(path)
    elif what == "rows":
        print(len(body_rows(parse(path)[1])))


main()
