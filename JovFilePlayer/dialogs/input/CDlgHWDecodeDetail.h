#pragma once
// Dialog 509, "Advanced settings": which of the four channels decode on
// hardware, as a bit set (bit 0 channel 1 to bit 3 channel 4). OK is
// usable only while at least one channel is checked, so the set never
// comes back empty. UI thread only.

#include <QDialog>
#include <array>

#include "platform/win/Types.h"

class QCheckBox;

class CDlgHWDecodeDetail final : public QDialog {
 public:
  static constexpr int kDialogId = 509;
  static constexpr int kFirstChannelId = 1065;
  static constexpr int kChannelCount = 4;

  CDlgHWDecodeDetail(QWidget* parent, UINT channels);

  // IDOK when accepted; GetChannels then holds the checked channels.
  int DoModal();
  UINT GetChannels() const { return channels_; }
  QCheckBox& Channel(int index) const { return *boxes_[static_cast<std::size_t>(index)]; }

 protected:
  void accept() override;

 private:
  UINT Checked() const;
  void UpdateOk();

  UINT channels_;
  std::array<QCheckBox*, kChannelCount> boxes_{};
};
