#pragma once
// Files dropped on the player's frame: while not refusing every drop and
// while the owner's check allows it, a drop of local files is taken and
// its paths handed to the owner in drop order.
//
// Threads: the UI thread.

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QWidget;

class CClipDropTarget final : public QObject {
 public:
  using AcceptCheck = std::function<bool()>;
  using DropHandler = std::function<void(const std::vector<std::wstring>& paths)>;

  // Registers on owner, which then takes drops.
  CClipDropTarget(QWidget& owner, AcceptCheck accept, DropHandler drop);

  void SetRefuseAll(bool refuse) { refuseAll_ = refuse; }
  bool RefusesAll() const { return refuseAll_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Accepts() const;

  AcceptCheck accept_;
  DropHandler drop_;
  bool refuseAll_ = false;
};
