#include "page/page_runs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "page/record_lines.h"

namespace page {
namespace {

// A run is never longer than this many places, whatever the estimate says.
constexpr std::size_t kMostPlaces = 65536;
// Runs issued and not yet handed over, per worker and at most: enough that
// no worker waits while the head run is written, few enough to bound memory.
constexpr std::size_t kRunsPerWorker = 2;
constexpr std::size_t kMostInFlight = 32;

// Where a run's lines are composed; kept from run to run, so the page's
// memory is had once and not again for every run.
struct Buffer {
  std::string lines;
  std::vector<std::size_t> record_ends;
};

struct Run {
  std::size_t begin = 0;
  std::size_t end = 0;
  Buffer* buffer = nullptr;
  bool taken = false;  // by a worker
  bool done = false;
  // Where the run stopped: its end, or the place after the record that
  // filled its buffer, from which the rest is composed as a run of its own.
  std::size_t stop = 0;
  // After a failure: the bytes of its lines up to the last line end.
  std::size_t complete = 0;
  std::exception_ptr error;
};

class Composer {
 public:
  Composer(RecordRuns& runs, std::size_t places, std::size_t fields, const ComposeOptions& options,
           const RunLines& take, std::size_t workers, std::size_t estimate)
      : runs_(runs),
        places_(places),
        fields_(fields),
        options_(options),
        take_(take),
        workers_(workers),
        estimate_(estimate),
        buffers_(std::clamp(kRunsPerWorker * workers, std::size_t{2}, kMostInFlight)) {
    for (Buffer& b : buffers_) free_.push_back(&b);
  }

  // Issues the runs, hands them over in order; throws what ends the page.
  void Compose() {
    std::size_t next = 0;
    uint64_t bytes = 0;
    uint64_t places = 0;
    for (;;) {
      while (next < places_ && !free_.empty()) {
        const std::size_t end = next + std::min(places_ - next, Length());
        Issue(next, end, TakeBuffer(), false);
        next = end;
      }
      std::unique_lock<std::mutex> lock(mutex_);
      if (queue_.empty()) return;
      ready_.wait(lock, [this] { return queue_.front().done; });
      Run head = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();

      const Buffer& b = *head.buffer;
      if (head.error) {
        // Later runs are not needed any more; the lines before the failing
        // record go on as one walk would have appended them.
        StopFrom(head.begin + 1);
        take_(std::string_view(b.lines).substr(0, head.complete), b.record_ends);
        std::rethrow_exception(head.error);
      }
      take_(b.lines, b.record_ends);
      bytes += b.lines.size();
      places += head.stop - head.begin;
      estimate_ =
          static_cast<std::size_t>(std::clamp<uint64_t>(bytes / std::max<uint64_t>(1, places), 1, SIZE_MAX));
      Release(head.stop);
      if (head.stop < head.end) {
        // The rest of an overfull run comes next on the page: first in line.
        Issue(head.stop, head.end, head.buffer, true);
      } else {
        Recycle(head.buffer);
      }
      // Cores another table let go of serve this one from now on.
      options_.workers->Grow(workers_);
    }
  }

  // Lets every run go and waits until no worker reads one.
  void Stop() {
    StopFrom(0);
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return outstanding_ == 0; });
  }

 private:
  // A run is cut for run_bytes by the estimate, which the runs' records
  // stray about; one that passes half as much again ends at that record.
  std::size_t Overfull() const { return options_.shape.run_bytes + options_.shape.run_bytes / 2; }

  std::size_t Length() const {
    return std::clamp<std::size_t>(options_.shape.run_bytes / estimate_, 1, kMostPlaces);
  }

  Buffer* TakeBuffer() {
    Buffer* b = free_.back();
    free_.pop_back();
    return b;
  }

  // A buffer that grew far past a run's bytes (a record of great size) gives
  // its memory back.
  void Recycle(Buffer* b) {
    if (b->lines.capacity() > 2 * Overfull()) std::string().swap(b->lines);
    free_.push_back(b);
  }

  void Issue(std::size_t begin, std::size_t end, Buffer* buffer, bool first) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      Run run;
      run.begin = begin;
      run.end = end;
      run.buffer = buffer;
      if (first) {
        queue_.push_front(std::move(run));
      } else {
        queue_.push_back(std::move(run));
      }
      ++outstanding_;
    }
    options_.workers->Post([this] { Work(); });
  }

  // Giving the table's memory back takes the system a while: a worker does
  // it, so that the thread that writes the page never waits for it.
  void Release(std::size_t place) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++outstanding_;
    }
    options_.workers->Post([this, place] {
      {
        const std::lock_guard<std::mutex> lock(release_mutex_);
        if (place > released_) {
          runs_.Passed(place);
          released_ = place;
        }
      }
      const std::lock_guard<std::mutex> lock(mutex_);
      --outstanding_;
      ready_.notify_all();
    });
  }

  void StopFrom(std::size_t place) {
    std::size_t from = stop_from_.load(std::memory_order_relaxed);
    while (place < from && !stop_from_.compare_exchange_weak(from, place, std::memory_order_relaxed)) {
    }
  }

  // A run after one that failed, or of a page that ended, is of no use.
  bool Abandoned(const Run& run) const { return run.begin >= stop_from_.load(std::memory_order_relaxed); }

  // One worker's turn: the first run in line that no worker has taken.
  void Work() {
    Run* run = nullptr;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      for (Run& r : queue_) {
        if (!r.taken) {
          r.taken = true;
          run = &r;
          break;
        }
      }
    }
    ComposeRun(*run);
    // Told under the lock: once the count is 0 the composer may be gone.
    const std::lock_guard<std::mutex> lock(mutex_);
    run->done = true;
    --outstanding_;
    ready_.notify_all();
  }

  void ComposeRun(Run& run) {
    Buffer& b = *run.buffer;
    std::string& out = b.lines;
    out.clear();
    b.record_ends.clear();
    run.stop = run.end;
    if (Abandoned(run)) return;
    std::size_t complete = 0;
    try {
      if (out.capacity() < options_.shape.run_bytes)
        out.reserve(options_.shape.run_bytes + options_.shape.run_bytes / 8);
      const std::unique_ptr<TableView> view = runs_.Open(run.begin, run.end);
      const auto line_ended = [&] { complete = out.size(); };
      while (view->NextRecord()) {
        AppendRecordLines(*view, fields_, out, line_ended);
        if (b.record_ends.size() < kNotedRecords) b.record_ends.push_back(out.size());
        if (out.size() >= Overfull()) {
          const std::size_t at = view->Position();
          if (at < run.end) {
            run.stop = at;
            break;
          }
        }
        if (Abandoned(run)) break;
      }
    } catch (...) {
      run.error = std::current_exception();
      run.complete = complete;
    }
  }

  RecordRuns& runs_;
  const std::size_t places_;
  const std::size_t fields_;
  const ComposeOptions& options_;
  const RunLines& take_;
  const std::size_t workers_;  // wanted
  std::size_t estimate_;       // page bytes per place
  std::vector<Buffer> buffers_;
  std::vector<Buffer*> free_;  // the composing thread's alone

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Run> queue_;  // issued, not yet handed over, in page order
  std::size_t outstanding_ = 0;
  std::atomic<std::size_t> stop_from_{SIZE_MAX};  // runs beginning here or later are abandoned
  // The table's memory before this place has been given back; one worker at a time does it.
  std::mutex release_mutex_;
  std::size_t released_ = 0;
};

}  // namespace

bool ComposeInRuns(RecordRuns& runs, std::size_t places, std::size_t fields, const ComposeOptions& options,
                   const RunLines& take) {
  if (places == 0 || options.workers == nullptr || options.shape.run_bytes == 0) return false;
  const std::size_t estimate = std::max<std::size_t>(1, runs.BytesPerPlace());
  const uint64_t planned = uint64_t{places} * estimate / options.shape.run_bytes;
  if (planned < options.shape.min_runs) return false;
  const std::size_t wanted =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::min<uint64_t>(planned / 2, SIZE_MAX)), 1,
                              std::max<std::size_t>(1, options.workers->most()));
  if (options.workers->Grow(wanted) == 0) return false;
  Composer composer(runs, places, fields, options, take, wanted, estimate);
  try {
    composer.Compose();
  } catch (...) {
    composer.Stop();
    runs.Ended(std::current_exception());
    throw;
  }
  composer.Stop();
  runs.Ended(nullptr);
  return true;
}

}  // namespace page
