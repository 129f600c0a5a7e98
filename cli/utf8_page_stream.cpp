#include "cli/utf8_page_stream.h"

#include "base/cp1251.h"

namespace cli {
namespace {

// The page's third line, the same in every page. Chunks end at whole lines and
// the first two lines are fixed too, so the first chunk holds it.
constexpr std::string_view kDeclared =
    "<meta http-equiv=\"content-type\" content=\"text/html;charset=windows-1251\">\r\n";
constexpr std::string_view kUtf8 =
    "<meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\">\r\n";

}  // namespace

void Utf8PageStream::Write(std::string_view chunk) {
  std::string utf8 = base::Cp1251ToUtf8(chunk);
  if (!declared_) {
    declared_ = true;
    std::size_t third = utf8.find("\r\n");
    if (third != std::string::npos) third = utf8.find("\r\n", third + 2);
    if (third != std::string::npos && std::string_view(utf8).substr(third + 2).starts_with(kDeclared)) {
      utf8.replace(third + 2, kDeclared.size(), kUtf8);
    }
  }
  inner_->Write(utf8);
}

}  // namespace cli
