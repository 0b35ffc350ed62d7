// The whole-file form of a publication for an output of one file, and the
// stream buffer it writes through.

#include <array>
#include <cerrno>
#include <streambuf>

#include "inspector/publish/output_publication.h"
#include "platform/common/output_files.h"

namespace stinfo::publish {

namespace {

constexpr std::size_t kStagingBuffer = std::size_t{16} * 1024;

// A stream buffer over a new file's descriptor that keeps the first write
// error, so that the message can say why (a full disk, the size limit).
class StagedFileBuffer : public std::streambuf {
 public:
  explicit StagedFileBuffer(int fd) : fd_(fd) { setp(data_.data(), data_.data() + data_.size()); }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) {
      return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    if (count < static_cast<std::streamsize>(data_.size())) {
      return std::streambuf::xsputn(text, count);
    }
    if (!drain()) {
      return 0;
    }
    error_ = v2to3::platform::write_fully(fd_, text, static_cast<std::size_t>(count));
    return error_ == 0 ? count : 0;
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const auto length = static_cast<std::size_t>(pptr() - pbase());
    if (error_ == 0 && length > 0) {
      error_ = v2to3::platform::write_fully(fd_, pbase(), length);
    }
    setp(data_.data(), data_.data() + data_.size());
    return error_ == 0;
  }

  int fd_;
  int error_ = 0;
  std::array<char, kStagingBuffer> data_{};
};

bool write_to_standard_output(const OutputRules& rules,
                              const std::function<void(std::ostream&)>& write,
                              std::ostream& standard_output, std::ostream& err) {
  write(standard_output);
  if (!standard_output.flush()) {
    err << "stinfo: standard output: cannot write " << rules.what << '\n';
    // Said once: the end of the run need not say it again.
    standard_output.clear();
    return false;
  }
  return true;
}

}  // namespace

bool publish_single_output(const std::string& out, const OutputRules& rules,
                           const std::function<void(std::ostream&)>& write,
                           std::ostream& standard_output, std::ostream& err) {
  if (out == "-") {
    return write_to_standard_output(rules, write, standard_output, err);
  }
  OutputPublication publication(rules, err);
  if (!publication.begin({out})) {
    return false;
  }
  int fd = -1;
  int error = publication.create_staged(out, fd);
  if (error == 0) {
    StagedFileBuffer buffer(fd);
    std::ostream stream(&buffer);
    try {
      write(stream);
    } catch (...) {
      (void)v2to3::platform::close_output(fd);
      throw;
    }
    stream.flush();
    error = buffer.error() != 0 ? buffer.error() : (stream ? 0 : EIO);
    const int closed = v2to3::platform::close_output(fd);
    error = error != 0 ? error : closed;
  }
  if (error != 0) {
    publication.report_failure(out, error);
  }
  return error == 0 && publication.publish({publication.staged_path(out)});
}

}  // namespace stinfo::publish
