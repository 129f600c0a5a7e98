// The generate command: asks for a table, opens and orders it, composes the page
// from its records and the page settings, asks where to save it and saves it.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "page/page_composer.h"
#include "platform/ports/file_dialog.h"
#include "platform/ports/regional_settings.h"
#include "table/ttable.h"

namespace page {

// The texts of LE1..LE15 (index 0 is LE1), Windows-1251, exactly as typed.
using EditTexts = std::array<std::string, 15>;

// LE14 holds the sort field list; the others are page settings.
inline constexpr std::size_t kSortEdit = 13;

// What the command works on: the window's components and the regional settings.
struct GenerateComponents {
  table::TTable& Table1;
  ports::FileDialog& OpenDialog1;
  ports::FileDialog& SaveDialog1;
  const ports::RegionalSettingsSource& Regional;
};

void Button1Click(GenerateComponents& components, const EditTexts& edits);

// Writes the composed page to the path confirmed in the save dialog.
using PageSaver = std::function<void(const PageLines& lines, const std::string& path)>;

// The command with the last step's writer given: Button1Click passes SavePage,
// the command-line program one that also knows standard output.
void GenerateWith(GenerateComponents& components, const EditTexts& edits, const PageSaver& save);

// The fourteen page settings from the edits that feed them.
PageSettings SettingsFromEdits(const EditTexts& edits);

}  // namespace page
