// The table view over the open table: the field names, then each record's
// display texts, read forward once while the page is composed.
#pragma once

#include <vector>

#include "page/display_settings.h"
#include "page/generate_picture_files.h"
#include "page/page_composer.h"
#include "platform/ports/regional_settings.h"
#include "table/ttable.h"

namespace page {

class OpenTableView : public TableView {
 public:
  // `escape`: the field names and cells are escaped (display_html.h).
  OpenTableView(table::TTable& table, const ports::RegionalSettings& regional, bool escape = false)
      : table_(table), settings_(regional, escape) {}

  std::vector<std::string> FieldNames() override;
  bool NextRecord() override;
  // A BCD value the engine cannot deliver shows as an overflow and the walk
  // goes on; any other read error passes through.
  void AppendText(std::size_t field, std::string& out) override;
  // The record count of the table's header.
  std::optional<std::size_t> RecordCountHint() override;
  // Picture cells are written to `pictures` and show as an <img>; null for none.
  void SetPictures(const PictureFiles* pictures) { pictures_ = pictures; }

 private:
  table::TTable& table_;
  // Prepared once for the page's many cells.
  DisplaySettings settings_;
  // The fields by position, taken once: a cell must not look them up again.
  std::vector<const table::TField*> fields_;
  bool started_ = false;
  const PictureFiles* pictures_ = nullptr;
  std::vector<bool> may_hold_picture_;  // per field, with pictures
  std::size_t position_ = 0;            // the record's in the walk, from 1
};

}  // namespace page
