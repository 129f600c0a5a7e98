// A page stream that writes the Windows-1251 page in UTF-8; the page was
// composed declaring so.
#pragma once

#include <memory>

#include "page/generate_command.h"

namespace cli {

class Utf8PageStream : public page::PageStream {
 public:
  explicit Utf8PageStream(std::unique_ptr<page::PageStream> inner) : inner_(std::move(inner)) {}
  void Write(std::string_view chunk) override;
  void Commit() override { inner_->Commit(); }

 private:
  std::unique_ptr<page::PageStream> inner_;
};

}  // namespace cli
