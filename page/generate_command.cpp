#include "page/generate_command.h"

#include "page/generate_table_view.h"

namespace page {

PageSettings SettingsFromEdits(const EditTexts& e) {
  PageSettings s;
  s.Keywords = e[0];          // LE1
  s.PageTitle = e[1];         // LE2
  s.TableHeading = e[2];      // LE3
  s.TableBackground = e[3];   // LE4
  s.PageColor = e[4];         // LE5
  s.BorderSize = e[5];        // LE6
  s.BorderColor = e[6];       // LE7
  s.TableAlign = e[7];        // LE8
  s.CellPadding = e[8];       // LE9
  s.CellSpacing = e[9];       // LE10
  s.TableWidth = e[10];       // LE11
  s.Author = e[11];           // LE12
  s.PageBackground = e[12];   // LE13
  s.TextColor = e[14];        // LE15
  return s;
}

void GenerateWith(GenerateComponents& c, const EditTexts& edits, const PageSaver& save) {
  c.Table1.Close();
  // A cancelled dialog keeps the table chosen last, which is then read again.
  if (c.OpenDialog1.Execute()) c.Table1.SetTableName(c.OpenDialog1.FileName);
  // The table opens in its default order; only this run's list orders it.
  c.Table1.Open();
  c.Table1.SetIndexFieldNames(edits[kSortEdit]);
  const PageSettings settings = SettingsFromEdits(edits);
  // Read once per page, so the whole page shows the settings of this moment.
  const ports::RegionalSettings regional = c.Regional.Read();
  OpenTableView view(c.Table1, regional);
  const PageLines lines = ComposePage(settings, view);
  if (c.SaveDialog1.Execute()) save(lines, c.SaveDialog1.FileName);
}

void Button1Click(GenerateComponents& components, const EditTexts& edits) {
  GenerateWith(components, edits, [](const PageLines& lines, const std::string& path) { SavePage(lines, path); });
}

}  // namespace page
