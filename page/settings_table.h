// The fifteen settings of a page, each once: the fourteen page settings and the
// sort field list. The window makes its edits from this table, the command
// line its options and --help, the settings file its names, the man page its
// entries, and the generate command reads the edits' texts into the page's
// fields by it.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "page/page_settings.h"

namespace page {

struct Setting {
  const char* component;   // the window's edit: "LE1".."LE15"
  const char* label;       // the edit's caption, UTF-8 (Windows-1251 on the screen)
  const char* option;      // the long option without "--", also the name in a settings file
  char short_option;       // 0 when there is none
  const char* value_name;  // what --help calls the value
  std::size_t edit;        // the edit's index among the texts (0 is LE1)
  std::size_t tab;         // the edit's place in the tab order, which runs through the buttons first
  std::string PageSettings::*member;  // where the text goes; nullptr for the sort field list
  const char* help;                   // the --help text
  const char* manual = nullptr;       // the man page's paragraph (roff); nullptr: the help text as a sentence
};

// In the order --help, the completion script and the man page list them.
inline constexpr std::array<Setting, 15> kSettings{{
    {"LE14", "Сортировка по индексу", "sort", 's', "LIST", 13, 13, nullptr,
     "the sort field list: field names joined by \";\"",
     R"(The sort field list: field names joined by
.B ;
with nothing around the separators.
It picks the index whose fields are the list, else one whose fields begin with
it (letter case does not count); the records come in that index's order.
A table with no such index fails.)"},
    {"LE1", "Ключевые слова", "keywords", 0, "TEXT", 0, 0, &PageSettings::Keywords, "the page's key words"},
    {"LE12", "Автор", "author", 0, "TEXT", 11, 11, &PageSettings::Author, "the page's author"},
    {"LE2", "Заголовок", "title", 0, "TEXT", 1, 1, &PageSettings::PageTitle, "the page's title"},
    {"LE5", "Цвет страницы", "page-color", 0, "TEXT", 4, 4, &PageSettings::PageColor, "the page's colour"},
    {"LE15", "Цвет текста на странице", "text-color", 0, "TEXT", 14, 14, &PageSettings::TextColor,
     "the colour of the page's text"},
    {"LE13", "Фоновый рисунок страницы", "page-background", 0, "TEXT", 12, 12, &PageSettings::PageBackground,
     "the page's background picture"},
    {"LE3", "Название таблицы", "heading", 0, "TEXT", 2, 2, &PageSettings::TableHeading,
     "the heading above the table"},
    {"LE6", "Величина рамки таблицы", "border", 0, "TEXT", 5, 5, &PageSettings::BorderSize,
     "the size of the table's border"},
    {"LE7", "Цвет рамки таблицы", "border-color", 0, "TEXT", 6, 6, &PageSettings::BorderColor,
     "the colour of the table's border"},
    {"LE11", "Ширина", "width", 0, "TEXT", 10, 10, &PageSettings::TableWidth, "the table's width"},
    {"LE9", "Расстояние от текста в ячейке до рамки", "cellpadding", 0, "TEXT", 8, 8,
     &PageSettings::CellPadding, "the distance from a cell's text to its border"},
    {"LE10", "Расстояние между ячейками", "cellspacing", 0, "TEXT", 9, 9, &PageSettings::CellSpacing,
     "the distance between cells"},
    {"LE8", "Выравнивание таблицы", "align", 0, "TEXT", 7, 7, &PageSettings::TableAlign,
     "the table's alignment"},
    {"LE4", "Фоновый рисунок таблицы", "table-background", 0, "TEXT", 3, 3, &PageSettings::TableBackground,
     "the table's background picture"},
}};

// The texts of LE1..LE15 (index 0 is LE1), Windows-1251, exactly as typed.
using EditTexts = std::array<std::string, kSettings.size()>;

// The setting of a long option or settings-file name, or nullptr.
constexpr const Setting* FindSetting(std::string_view option) {
  for (const Setting& s : kSettings) {
    if (option == s.option) return &s;
  }
  return nullptr;
}

// The setting shown in edit `edit` (0 is LE1).
constexpr const Setting& SettingOfEdit(std::size_t edit) {
  for (const Setting& s : kSettings) {
    if (s.edit == edit) return s;
  }
  throw std::out_of_range("no setting is shown in that edit");
}

// The edits' indexes in tab order.
constexpr std::array<std::size_t, kSettings.size()> EditsInTabOrder() {
  std::array<std::size_t, kSettings.size()> order{};
  for (const Setting& s : kSettings) order.at(s.tab) = s.edit;
  return order;
}

// The edit that holds the sort field list; the others are page settings.
inline constexpr std::size_t kSortEdit = [] {
  for (const Setting& s : kSettings) {
    if (s.member == nullptr) return s.edit;
  }
  return kSettings.size();
}();

}  // namespace page
