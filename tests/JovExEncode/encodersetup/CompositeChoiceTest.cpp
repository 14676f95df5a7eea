/*
 * Checks ChooseComposite against a fixed list of video, audio and container codes, each with the
 * composite expected for it. One test walks the list, so a new combination needs just one more
 * row. Rows that expect None matter as much as the others: they fix which combinations must not be
 * matched.
 */
#include <gtest/gtest.h>

#include "JovExEncode/encodersetup/CompositeChoice.h"

namespace {

struct ChoiceCase {
  UINT video, audio, container;
  EncodeComposite composite;
};

using C = EncodeComposite;

// Video 0x10000005, 06, 07 and 12 share VfwPcmAvi while 08 gives None, so the accepted codes are
// not one unbroken range. With audio 0x20001000 the container settles the result: video 0x10000001
// gives M2vAacMpts in 0x40000002 but M2vMpaM2ps in 0x40000001.
const ChoiceCase kChoiceCases[] = {
    {0x10000001, 0x20000002, 0x40000002, C::M2vAacMpts},
    {0x10000001, 0x20000001, 0x40000001, C::M2vMpaM2ps},
    {0x10000001, 0x20000002, 0x40000001, C::None},  // MPEG-2 with AAC has no PS composite
    {0x10000002, 0x20000002, 0x40000003, C::AvcAacMp4},
    {0x10000002, 0x20000002, 0x40000002, C::AvcAacMpts},
    {0x10000004, 0x20000005, 0x40000005, C::Wmv},
    {0x10000009, 0x20000004, 0x40000004, C::MJpegPcmAvi},
    {0x10000015, 0x20000002, 0x40000003, C::HevcAacMp4},
    {0x10000015, 0x20000002, 0x40000002, C::HevcAacMpts},
    {0x10000005, 0x20000004, 0x40000004, C::VfwPcmAvi},
    {0x10000006, 0x20000004, 0x40000004, C::VfwPcmAvi},
    {0x10000007, 0x20000004, 0x40000004, C::VfwPcmAvi},
    {0x10000012, 0x20000004, 0x40000004, C::VfwPcmAvi},
    {0x10000008, 0x20000004, 0x40000004, C::None},
    {0x10000000, 0x20000002, 0x40000003, C::AacM4a},
    {0x10000100, 0x20000002, 0x40000003, C::AacM4a},
    {0x10000000, 0x20000004, 0x40001001, C::PcmWave},
    {0x10000002, 0x20000004, 0x40000003, C::None},
    // Audio off goes with every row; "no audio" with none.
    {0x10000001, 0x20001000, 0x40000002, C::M2vAacMpts},
    {0x10000001, 0x20001000, 0x40000001, C::M2vMpaM2ps},
    {0x10000002, 0x20001000, 0x40000003, C::AvcAacMp4},
    {0x10000004, 0x20001000, 0x40000005, C::Wmv},
    {0x10000009, 0x20001000, 0x40000004, C::MJpegPcmAvi},
    {0x10000015, 0x20001000, 0x40000002, C::HevcAacMpts},
    {0x10000002, 0x20000000, 0x40000003, C::None},
    {0x10000009, 0x20000000, 0x40000004, C::None},
    {0x10000000, 0x20000000, 0x40000003, C::None},
};

TEST(CompositeChoice, TakesTheFirstRowOfTheTableThatMatches) {
  // EXPECT_EQ lets the loop go on after a mismatch; the streamed codes tell which row failed.
  for (const ChoiceCase& c : kChoiceCases)
    EXPECT_EQ(c.composite, ChooseComposite(c.video, c.audio, c.container))
        << std::hex << c.video << " " << c.audio << " " << c.container;
}

}  // namespace
