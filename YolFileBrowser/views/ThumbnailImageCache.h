#pragma once
// The pictures a tile view drew, by clip index, kept at the size they were
// drawn so that later paints need no file: first in, first out, at most
// "maxClipThumbnailCacheCount" - 1 entries (0 turns the cache off) and a
// byte budget, since a long list scrolled through would otherwise hold
// gigabytes of pictures.

#include <QImage>
#include <list>
#include <unordered_map>
#include <vector>

class ThumbnailImageCache {
 public:
  static constexpr qsizetype kByteBudget = 256LL * 1024 * 1024;

  const QImage* Find(int index) const;
  // Keeps the picture for the index (an index already kept stays as it
  // was, queued again: it leaves with its last entry). Every entry counts
  // towards the limit.
  void Add(int index, QImage picture, int maxCount);
  void Remove(int index);
  void Clear();
  size_t Count() const { return pictures_.size(); }
  qsizetype Bytes() const { return bytes_; }

 private:
  // A kept picture and its entries in the queue, oldest first.
  struct Kept {
    QImage picture;
    std::vector<std::list<int>::iterator> entries;
  };
  // Drops the oldest entry, and its picture when that was the picture's last entry.
  void DropOldest();

  std::list<int> order_;
  std::unordered_map<int, Kept> pictures_;
  qsizetype bytes_ = 0;
};
