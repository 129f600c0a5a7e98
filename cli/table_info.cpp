/*
 * Builds the --info text of an open table as one string: fields, indexes, record count, code page.
 * Names and expressions from the table pass through one lambda, which recodes and, for a terminal,
 * escapes them. The words from OptionsText and CodePageText are the program's own and are appended
 * as they are.
 */
#include "cli/table_info.h"

#include "base/code_page_names.h"
#include "base/codepage.h"
#include "cli/terminal_message.h"

namespace cli {
namespace {

// Joins the names of the options that are set, as in "primary,unique". The "-" keeps the column
// from being empty.
std::string OptionsText(const table::IndexOptions& o) {
  std::string text;
  const auto add = [&text](bool on, const char* name) {
    if (!on) return;
    if (!text.empty()) text += ",";
    text += name;
  };
  add(o.primary, "primary");
  add(o.unique, "unique");
  add(o.descending, "descending");
  add(o.case_insensitive, "case-insensitive");
  add(o.expression, "expression");
  return text.empty() ? "-" : text;
}

// The source and the number are worded apart and then joined: 866 from the language byte, with a
// converter for it, gives "code page: 866, from the language byte".
std::string CodePageText(const engine::TextCodePage& cp) {
  using engine::CodePageSource;
  std::string where;
  switch (cp.source) {
    case CodePageSource::kNone: where = "the engine"; break;
    case CodePageSource::kLanguageByte: where = "the language byte"; break;
    case CodePageSource::kCpgFile: where = "the .cpg file"; break;
    case CodePageSource::kOption: where = "--code-page"; break;
    case CodePageSource::kParadoxHeader: where = "the header"; break;
    case CodePageSource::kSortOrder: where = "the header's sort order"; break;
    case CodePageSource::kCharset: where = "the schema's CHARSET"; break;
    case CodePageSource::kNoCharset: where = "the schema, which names no CHARSET"; break;
  }
  std::string page;
  if (cp.code_page == 0) {
    // Zero means that no code page was named, so no number is shown.
    page = "none (the bytes are taken as Windows-1251)";
  } else if (cp.code_page == base::kUtf8CodePage) {
    // Tested ahead of Converts, so UTF-8 never gets the note about a missing converter.
    page = "65001 (UTF-8)";
  } else {
    page = std::to_string(cp.code_page);
    if (!base::CodePageConverter::Converts(cp.code_page))
      page += " (no converter: the bytes are taken as Windows-1251)";
  }
  return "code page: " + page + ", from " + where + "\n";
}

}  // namespace

std::string TableInfo(table::TTable& table, bool terminal) {
  const bool utf8 = table.OpenOptions().text_encoding == base::TextEncoding::kUtf8;
  // The names are in the encoding the table was opened for, so that option, not the terminal,
  // decides how they are read.
  const auto shown = [terminal, utf8](const std::string& text) {
    return utf8 ? ShownUtf8(text, terminal) : ShownCp1251(text, terminal);
  };
  std::string text = "fields:\n";
  for (int i = 0; i < table.FieldCount(); ++i) {
    const table::TField& f = table.Fields(i);
    text += "  " + shown(f.FieldName()) + "\t" + table::FieldClassName(f.field_class()) + "\n";
  }
  text += "indexes:\n";
  for (const auto& index : table.IndexDefs()) {
    const std::string name = index.name.empty() ? "(primary)" : shown(index.name);
    // The expression is shown only when an expression index lists no fields; otherwise the field
    // list is.
    const std::string key =
        index.options.expression && index.fields.empty() ? index.expression : index.fields;
    text += "  " + name + "\t" + shown(key) + "\t" + OptionsText(index.options) + "\n";
  }
  text += "records: " + std::to_string(table.RecordCount()) + "\n";
  text += CodePageText(table.TextCodePage());
  return text;
}

}  // namespace cli
