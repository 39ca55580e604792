// List-directed input: values separated by commas or blanks, quoted texts,
// "/" ending the read, repeat counts and null values.
#include <type_traits>
#include <utility>

#include "util/format/format.hpp"

namespace vardolin {
namespace {

// Splits input lines into values and stores them in the caller's variables, one item call per
// variable. A read runs from begin through the item calls to finish; an item call asks next_value
// for a token and converts it, leaving its variable as it was when no value comes. The line, the
// position in it and the pending repeat count live in the reader, so one line can feed several
// items. A failure, the end of input or a slash sets done_, after which the remaining items of
// that read take nothing.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\0'; }
// A slash ends an unquoted value too, so a/b gives the value a and the slash then ends the read.
bool ends_value(char c) { return is_blank(c) || c == ',' || c == '/'; }

}  // namespace

// The returned source holds a view, not a copy, so the text must outlive it. A last line without a
// newline still counts, and a newline at the very end adds no empty line.
LineSource lines_of(std::string_view text) {
  std::size_t pos = 0;
  return [text, pos](std::string& line) mutable -> int {
    if (pos >= text.size()) return kIoEnd;
    auto nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::size_t end = nl;
    if (end > pos && text[end - 1] == '\r') --end;
    line.assign(text.substr(pos, end - pos));
    pos = nl + 1;
    return 0;
  };
}

ListReader::ListReader(LineSource source, std::string name) : source_(std::move(source)), name_(std::move(name)) {}

void ListReader::begin() {
  have_line_ = false;  // every read starts on a new line
  status_ = 0;
  message_.clear();
  done_ = false;
  after_value_ = false;
  repeat_left_ = 0;
  repeat_null_ = false;
  item_count_ = 0;
}

int ListReader::finish() {
  if (item_count_ == 0 && !done_) {
    // A read without items still passes over one line.
    fill_line();
  }
  have_line_ = false;
  return status_;
}

void ListReader::fail(int status, std::string_view what) {
  status_ = status;
  done_ = true;
  message_.clear();
  if (!name_.empty()) message_ += name_ + ": ";
  message_ += "line " + std::to_string(line_no_) + ": ";
  message_ += what;
}

bool ListReader::fill_line() {
  const int st = source_(line_);
  if (st == 0) {
    ++line_no_;
    pos_ = 0;
    have_line_ = true;
    return true;
  }
  if (st == kIoEnd) {
    status_ = kIoEnd;
    done_ = true;
    message_ = (name_.empty() ? std::string() : name_ + ": ") + "end of file after line " + std::to_string(line_no_);
  } else {
    fail(st, "read error");
  }
  return false;
}

bool ListReader::next_value() {
  ++item_count_;
  if (done_) return false;
  // 3*5 leaves two repeats after the first item, and the next two calls hand out the same token_
  // again without looking at the line.
  if (repeat_left_ > 0) {
    --repeat_left_;
    return !repeat_null_;
  }
  for (;;) {
    if (!have_line_ && !fill_line()) return false;
    while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
    if (pos_ >= line_.size()) {
      have_line_ = false;  // a line end separates like a blank
      continue;
    }
    const char c = line_[pos_];
    if (c == ',') {
      ++pos_;
      // In 1,,3 the first comma only closes the 1 and clears after_value_; the second finds it
      // clear and is the null value.
      if (!after_value_) return false;  // null value
      after_value_ = false;
      continue;
    }
    if (c == '/') {
      ++pos_;
      // status_ stays 0 here, so the end by slash is no error and the items left keep their
      // values.
      done_ = true;
      return false;
    }
    break;
  }
  // Optional repeat count r* in front of the value.
  int repeat = 1;
  {
    std::size_t k = pos_;
    while (k < line_.size() && line_[k] >= '0' && line_[k] <= '9') ++k;
    if (k > pos_ && k < line_.size() && line_[k] == '*') {
      long long r = 0;
      for (std::size_t j = pos_; j < k; ++j) {
        r = r * 10 + (line_[j] - '0');
        // Stopping just past the limit keeps a long run of digits from overflowing r.
        if (r > 1'000'000'000) break;
      }
      if (r < 1 || r > 1'000'000'000) {
        fail(kIoErrRead, "bad repeat count '" + line_.substr(pos_, k - pos_ + 1) + "'");
        return false;
      }
      repeat = static_cast<int>(r);
      pos_ = k + 1;
      if (pos_ >= line_.size() || ends_value(line_[pos_])) {
        // r* : r null values.
        after_value_ = true;
        repeat_null_ = true;
        repeat_left_ = repeat - 1;
        return false;
      }
    }
  }
  token_.clear();
  token_quoted_ = false;
  const char q = line_[pos_];
  if (q == '\'' || q == '"') {
    token_quoted_ = true;
    ++pos_;
    for (;;) {
      if (pos_ >= line_.size()) {
        // A quoted text may go on in the next line.
        if (!fill_line()) {
          // The end of input inside quotes counts as a read error, not as a plain end.
          if (status_ == kIoEnd) fail(kIoErrRead, "text without closing quote");
          return false;
        }
        continue;
      }
      const char c = line_[pos_++];
      if (c == q) {
        // A doubled quote stands for one: 'it''s' gives it's.
        if (pos_ < line_.size() && line_[pos_] == q) {
          token_.push_back(q);
          ++pos_;
          continue;
        }
        break;
      }
      token_.push_back(c);
    }
  } else {
    while (pos_ < line_.size() && !ends_value(line_[pos_])) token_.push_back(line_[pos_++]);
  }
  after_value_ = true;
  repeat_null_ = false;
  repeat_left_ = repeat - 1;
  return true;
}

// One numeric item: an integer read as an Iw field, a real as an Fw.0
// field. A quoted or empty value is no number.
template <class T>
void ListReader::number_item(T& v) {
  if (!next_value()) return;
  T x = 0;
  int st = kIoErrRead;
  if (!token_quoted_ && !token_.empty()) {
    if constexpr (std::is_integral_v<T>) st = read_int_field(token_, x);
    else st = read_real_field(token_, x);
  }
  if (st != 0) {
    fail(kIoErrRead, std::string(std::is_integral_v<T> ? "bad integer '" : "bad real '") + token_ + "'");
    return;
  }
  // Stored only after a good conversion, so a bad field leaves v untouched.
  v = x;
}

void ListReader::item(std::int32_t& v) { number_item(v); }
void ListReader::item(std::int64_t& v) { number_item(v); }
void ListReader::item(float& v) { number_item(v); }
void ListReader::item(double& v) { number_item(v); }

void ListReader::item(bool& v) {
  if (!next_value()) return;
  // Only the first letter after an optional dot decides: .TRUE., T and tango all give true.
  std::size_t i = (!token_.empty() && token_[0] == '.') ? 1 : 0;
  const char c = (i < token_.size()) ? token_[i] : '\0';
  if (!token_quoted_ && (c == 'T' || c == 't')) v = true;
  else if (!token_quoted_ && (c == 'F' || c == 'f')) v = false;
  else fail(kIoErrRead, "bad logical '" + token_ + "'");
}

void ListReader::item(std::string& v) {
  if (!next_value()) return;
  v = token_;
}

}  // namespace vardolin
