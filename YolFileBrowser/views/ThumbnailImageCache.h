#pragma once
// The pictures a tile view drew, by clip index, kept at the size they were
// drawn so that later paints need no file: first in, first out, at most
// "maxClipThumbnailCacheCount" - 1 entries (0 turns the cache off) and a
// byte budget, since a long list scrolled through would otherwise hold
// gigabytes of pictures.

#include <QImage>
#include <deque>
#include <map>

class ThumbnailImageCache {
 public:
  static constexpr qsizetype kByteBudget = 256LL * 1024 * 1024;

  const QImage* Find(int index) const;
  // Keeps the picture for the index (an index already kept stays as it was).
  void Add(int index, QImage picture, int maxCount);
  void Remove(int index);
  void Clear();
  size_t Count() const { return pictures_.size(); }
  qsizetype Bytes() const { return bytes_; }

 private:
  std::deque<int> order_;
  std::map<int, QImage> pictures_;
  qsizetype bytes_ = 0;
};
