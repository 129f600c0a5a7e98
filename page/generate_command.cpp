#include "page/generate_command.h"

namespace page {

void Button1Click(GenerateComponents&, const EditTexts&) {}

}  // namespace page
