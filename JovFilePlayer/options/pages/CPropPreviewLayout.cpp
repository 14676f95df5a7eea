/*
 * Lets the user fix the layout and channel the player starts with, or have it return to those in
 * use when it was closed. The two choices are independent settings, each shown as a list whose
 * item data is the stored number. OnInitDialog fills both lists before it selects anything, and
 * WriteValues stores the two selected numbers.
 */
#include "JovFilePlayer/options/pages/CPropPreviewLayout.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "JovFilePlayer/options/pages/PageControls.h"

namespace {

// Last channel number offered, inclusive, since the loop in FillChannels counts from 1.
constexpr int kChannelCount = 4;

}  // namespace

CPropPreviewLayout::CPropPreviewLayout(IJovPlayerSetting* settings, QWidget* parent)
    : CPropPage(QStringLiteral("General settings::Preview::Preview layout"), parent),
      settings_(settings),
      layoutBox_(ValueList(this, 1026)),
      channelBox_(ValueList(this, 1027)) {
  setObjectName(QStringLiteral("510"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Preview layout and selected channels at application startup."), this));
  auto* form = new QFormLayout();
  // Added without a label, so each list spans both columns of the form; the label above serves the
  // two of them.
  form->addRow(layoutBox_);
  form->addRow(channelBox_);
  layout->addLayout(form);
  layout->addStretch(1);
}

// Expects an empty list, because it appends: a second call would add the five rows again.
void CPropPreviewLayout::FillChannels() {
  channelBox_->addItem(QStringLiteral("Same as the display channel when closing"), 0);
  for (int channel = 1; channel <= kChannelCount; ++channel)
    channelBox_->addItem(QStringLiteral("Channel %1").arg(channel), channel);
}

void CPropPreviewLayout::OnInitDialog() {
  AddValueItems(*layoutBox_, {{QStringLiteral("Same as the display mode when closing"), 0},
                              {QStringLiteral("Equal split preview display"), 1},
                              {QStringLiteral("Main preview of selected channel"), 2},
                              {QStringLiteral("Picture-in-picture"), 3},
                              {QStringLiteral("Preview selected channels only"), 4}});
  FillChannels();
  // Selection comes after filling, as it can only land on a row that exists. A stored track number
  // of 3 then selects "Channel 3", and 0 the row that follows the last session.
  SelectItemData(*layoutBox_, settings_->GetStartupPreviewLayoutMode());
  SelectItemData(*channelBox_, settings_->GetStartupPreviewTrackNo());
}

void CPropPreviewLayout::WriteValues() {
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetStartupPreviewLayoutMode(layoutBox_->currentData().toInt());
  (void)settings_->SetStartupPreviewTrackNo(channelBox_->currentData().toInt());
}
