#pragma once
// The writes present targets made straight into the pixels of their
// windows, each told by the image's cache key before and after it. Qt gives
// an image a new cache key whenever anything may write into it (its bits
// taken, a painter begun on it), so a region of an image is as a write left
// it while every later change of key is a noted write that kept out of the
// region. Used on the UI thread only.

#include <QImage>
#include <QRect>
#include <deque>

namespace platform::gfx {

class WindowPixelWrites {
 public:
  // The image went from key before to key after by a write into region
  // alone.
  void Note(qint64 before, qint64 after, const QRect& region);
  // Whether region of an image whose key is now has been left as it was
  // when the image's key was since.
  [[nodiscard]] bool Untouched(qint64 since, qint64 now, const QRect& region) const;

 private:
  struct Write {
    qint64 before;
    qint64 after;
    QRect region;
  };
  // The latest writes, enough for every present target of a window to
  // paint between two paints of one of them.
  static constexpr std::size_t kKept = 64;
  std::deque<Write> writes_;
};

}  // namespace platform::gfx
