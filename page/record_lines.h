// One record's lines as the page holds them, shared by the page composed on
// one thread and the runs composed on several, so both give the same bytes.
#pragma once

#include <cstddef>
#include <string>

#include "page/page_composer.h"

namespace page {

// Appends the lines of `view`'s current record (`fields` cells) to `out`,
// calling `line_ended()` after each line's CR LF. Inline: it runs per record.
template <class LineEnded>
inline void AppendRecordLines(TableView& view, std::size_t fields, std::string& out,
                              const LineEnded& line_ended) {
  // The record's lines in whole appends, their CR LF included: they are most
  // of the page.
  out.append("<tr>\r\n", 6);
  line_ended();
  for (std::size_t field = 0; field < fields; ++field) {
    out.append("<td>", 4);
    const std::size_t start = out.size();
    view.AppendText(field, out);
    // Only a text of no characters at all takes the placeholder.
    if (out.size() == start) out.push_back('_');
    out.append("</td>\r\n", 7);
    line_ended();
  }
  out.append("</tr>\r\n", 7);
  line_ended();
}

}  // namespace page
