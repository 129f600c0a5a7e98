// The generate command: asks for a table, opens and orders it, composes the page
// from its records and the page settings, asks where to save it and saves it.
#pragma once

#include <array>
#include <string>

#include "platform/ports/file_dialog.h"
#include "platform/ports/regional_settings.h"
#include "table/ttable.h"

namespace page {

// The texts of LE1..LE15 (index 0 is LE1), Windows-1251, exactly as typed.
using EditTexts = std::array<std::string, 15>;

// What the command works on: the window's components and the regional settings.
struct GenerateComponents {
  table::TTable& Table1;
  ports::FileDialog& OpenDialog1;
  ports::FileDialog& SaveDialog1;
  const ports::RegionalSettingsSource& Regional;
};

void Button1Click(GenerateComponents& components, const EditTexts& edits);

}  // namespace page
