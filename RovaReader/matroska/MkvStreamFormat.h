#pragma once
// What the Matroska demuxers read from a source reader's media types: the
// stream format code of a video subtype, the audio decoder of an audio
// subtype and the ITU-T H.273 codes of the colour attributes. Stateless.

#include "RovaReader/audiodecoders/AudioDecoderFactories.h"
#include "platform/mf/MediaTypes.h"
#include "platform/win/Types.h"

// The stream format code of a video subtype the demuxers decode; 0 for
// any other.
UINT MkvVideoFormatCode(REFGUID subtype);

// The coding of an audio subtype; Unsupported for AC-3 and the others the
// demuxers have no decoder for.
AudioCoding MkvAudioCoding(REFGUID subtype);

// Media Foundation colour values as ITU-T H.273 codes (2, unspecified, for
// a value without a code); the nominal range as the range record's value.
INT PrimariesFromMF(UINT value);
INT TransferFromMF(UINT value);
INT MatrixFromMF(UINT value);
INT RangeFromMF(UINT value);
