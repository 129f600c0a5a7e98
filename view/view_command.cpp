#include "view/view_command.h"

#include <string>

namespace view {

void Button2Click(ViewComponents& c) {
  const int32_t count = c.Table1.RecordCount();
  // "Число записей в таблице равно " / "Количество записей" in Windows-1251.
  const std::string text =
      "\xD7\xE8\xF1\xEB\xEE \xE7\xE0\xEF\xE8\xF1\xE5\xE9 \xE2 \xF2\xE0\xE1\xEB\xE8\xF6\xE5 "
      "\xF0\xE0\xE2\xED\xEE " +
      std::to_string(count);
  c.Box.Show(text, "\xCA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE \xE7\xE0\xEF\xE8\xF1\xE5\xE9",
             ports::MessageIcon::kNone);
  // Only once the box is closed: the page is opened after the count was seen.
  // No page saved yet hands over an empty path, never none.
  const std::string path = c.SaveDialog1.FileName;
  c.Shell.Open(path);
}

}  // namespace view
