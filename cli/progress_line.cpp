#include "cli/progress_line.h"

#include "cli/terminal_size.h"
#include "cli/terminal_text.h"

namespace cli {
namespace {

// Runs shorter than this show no line at all.
constexpr auto kQuietStart = std::chrono::milliseconds(300);

std::string Count(std::size_t done, std::size_t total) {
  std::string text = std::to_string(done);
  if (total > 0) text += " / " + std::to_string(total);
  return text + " records";
}

// Cut to the terminal's width less one column, so the cursor never wraps to a
// new row that "\r" would not return from; never inside a UTF-8 sequence.
std::string CutTo(std::string text, std::size_t columns) {
  const std::size_t room = columns > 1 ? columns - 1 : 1;
  if (text.size() <= room) return text;
  std::size_t cut = room;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* err, bool enabled, std::vector<std::string> tables)
    : err_(err),
      enabled_(enabled),
      tables_(std::move(tables)),
      slots_(std::make_unique<Slot[]>(tables_.size())),
      start_(std::chrono::steady_clock::now()) {
  // The line is only ever drawn on a terminal.
  for (std::string& name : tables_) name = Printable(name);
}

std::string ProgressLine::Text() const {
  std::size_t running = 0, ended = 0, done = 0, total = 0, last = 0;
  bool total_known = true;
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    const int state = slots_[i].state.load(std::memory_order_acquire);
    if (state == kEnded) ++ended;
    if (state != kRunning) continue;
    ++running;
    last = i;
    done += slots_[i].walk.done.load(std::memory_order_relaxed);
    const std::size_t t = slots_[i].walk.total.load(std::memory_order_relaxed);
    total += t;
    total_known &= t > 0;
  }
  if (running == 0) return "";
  std::string text;
  if (tables_.size() > 1)
    text = "[" + std::to_string(ended) + "/" + std::to_string(tables_.size()) + " done] ";
  text += running == 1 ? tables_[last] : std::to_string(running) + " tables";
  return text + ": " + Count(done, total_known ? total : 0);
}

void ProgressLine::Draw() {
  if (!enabled_ || std::chrono::steady_clock::now() - start_ < kQuietStart) return;
  const std::string text = CutTo(Text(), TerminalColumns(err_));
  if (text == shown_) return;
  if (text.empty()) {
    Wipe();
    return;
  }
  // Back to the row's start, the text, then the rest of the row erased.
  std::fprintf(err_, "\r%s\033[K", text.c_str());
  std::fflush(err_);
  shown_ = text;
}

void ProgressLine::Wipe() {
  if (shown_.empty()) return;
  std::fputs("\r\033[K", err_);
  std::fflush(err_);
  shown_.clear();
}

}  // namespace cli
