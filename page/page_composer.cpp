#include "page/page_composer.h"

namespace page {

PageLines ComposePage(const PageSettings&, TableView&) { return {}; }
void SavePage(const PageLines&, const std::string&) {}

}  // namespace page
