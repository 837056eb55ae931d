#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/foundation/Value.h"

// Conversion between the clips on the wire (AMR-NB at 12.2 kbit/s in the single-channel AMR
// storage format, "#!AMR\n" then frames; downloads may also be 3GP files holding such frames)
// and the device's linear PCM (a recorded CAF file in, WAV data out). The speech codec and the
// AMR framing are the platform's (sys::AmrCodec); the containers, the sample layouts and the
// WAV header are here. Every size and offset read from the input is checked against its length.

// A recording (CAF file of 16-bit mono samples at 8 kHz, or bare PCM) as AMR file data. None
// when there is no audio after the CAF header, for a CAF file whose chunks are not "desc",
// "free" and "data" in that order or whose sizes run past its end, and for layouts other than
// 1 or 2 channels of 8 or 16 bits. A final partial 20 ms frame is dropped.
std::optional<sys::Data> wav_encode_to_amr(const sys::Data& data, int channels, int bitsPerSample);

// AMR (or 3GP-wrapped AMR) as WAV data: a 48-byte header, then 16-bit mono samples at 8 kHz.
// None for empty data and for data that is neither; the (unwrapped) input itself when not even
// a first frame can be read. Every frame is taken to have the first frame's header byte: bytes
// between such frames are skipped.
std::optional<sys::Data> amr_decode_to_wav(const sys::Data& data);

// The length of a frame, header byte included, from its header byte: 13, 14, 16, 18, 20, 21,
// 27 or 32 bytes for the speech modes, 6 for a comfort-noise frame, 1 for the others (which
// end decoding).
int amr_frame_size(std::uint8_t header);

// "#!AMR\n" followed by the payload of the second box of a 3GP file whose first box is "ftyp";
// any other data (shorter than 50 bytes, another first box, boxes that do not fit) unchanged.
sys::Data amr_unwrap_3gp(const sys::Data& data);

// Where the samples of a CAF recording start: 0 for data that is no CAF file (it is taken as
// bare PCM), none for a CAF file of another layout or with sizes past its end.
std::optional<std::size_t> caf_data_offset(const sys::Data& data);
