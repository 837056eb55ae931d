// Converting a 60-second voice clip: the recording to AMR before an upload, a downloaded clip to
// WAV before it plays. Each conversion sits beside a bare opencore-amr loop over the same
// samples, so the cost of the framing and container code shows as the difference. Both sides
// follow one allocation rule: each conversion writes into a fresh output buffer, reserved and
// not cleared first.
// "clip_fraction" is the time of one conversion as a fraction of the clip's 60 seconds.
#include <benchmark/benchmark.h>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/media/AudioFile.h"
#include "summon/voice/AmrWavConversion.h"

namespace {

constexpr int kRate = 8000;
constexpr int kSeconds = 60;
constexpr int kFrameSamples = 160;

// A voiced sound with a wandering pitch and syllable-like loudness.
const sys::PcmBuffer& clip() {
    static const sys::PcmBuffer pcm = [] {
        sys::PcmBuffer out;
        double phase = 0;
        for (int i = 0; i < kRate * kSeconds; ++i) {
            const double t = static_cast<double>(i) / kRate;
            phase += 2 * std::numbers::pi * (130 + 25 * std::sin(2 * std::numbers::pi * 0.7 * t)) /
                     kRate;
            double v = 0;
            for (int k = 1; k <= 8; ++k) v += std::sin(k * phase) / k;
            const double envelope =
                std::pow(std::max(0.0, std::sin(2 * std::numbers::pi * 2 * t)), 2);
            out.samples.push_back(static_cast<std::int16_t>(6000 * envelope * v));
        }
        return out;
    }();
    return pcm;
}

const sys::Data& recording() {
    static const sys::Data caf = sys::AudioFile::encodeCaf(clip());
    return caf;
}

const sys::Data& amrClip() {
    static const sys::Data amr = wav_encode_to_amr(recording(), 1, 16).value();
    return amr;
}

void reportClipFraction(benchmark::State& state) {
    state.counters["clip_fraction"] = benchmark::Counter(
        kSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BareOpencoreEncode(benchmark::State& state) {
    const auto& samples = clip().samples;
    for (auto _ : state) {
        const auto out =
            std::make_unique_for_overwrite<unsigned char[]>(samples.size() / kFrameSamples * 32);
        void* encoder = Encoder_Interface_init(0);
        std::size_t written = 0;
        for (std::size_t at = 0; at + kFrameSamples <= samples.size(); at += kFrameSamples) {
            written += static_cast<std::size_t>(Encoder_Interface_Encode(
                encoder, MR122, samples.data() + at, out.get() + written, 0));
        }
        Encoder_Interface_exit(encoder);
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
    reportClipFraction(state);
}
BENCHMARK(BM_BareOpencoreEncode)->Unit(benchmark::kMillisecond);

void BM_WavEncodeToAmr(benchmark::State& state) {
    const sys::Data& wav = recording();  // made before the timing, as for the bare loop
    for (auto _ : state) {
        auto amr = wav_encode_to_amr(wav, 1, 16);
        benchmark::DoNotOptimize(amr);
    }
    reportClipFraction(state);
}
BENCHMARK(BM_WavEncodeToAmr)->Unit(benchmark::kMillisecond);

void BM_BareOpencoreDecode(benchmark::State& state) {
    const sys::Data& amr = amrClip();
    for (auto _ : state) {
        const auto out =
            std::make_unique_for_overwrite<short[]>((amr.size() - 6) / 32 * kFrameSamples);
        void* decoder = Decoder_Interface_init();
        std::size_t written = 0;
        for (std::size_t at = 6; at + 32 <= amr.size(); at += 32, written += kFrameSamples) {
            Decoder_Interface_Decode(decoder, amr.data() + at, out.get() + written, 0);
        }
        Decoder_Interface_exit(decoder);
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
    reportClipFraction(state);
}
BENCHMARK(BM_BareOpencoreDecode)->Unit(benchmark::kMillisecond);

void BM_AmrDecodeToWav(benchmark::State& state) {
    const sys::Log::Capture quiet;     // one "frame = N" line per conversion
    const sys::Data& amr = amrClip();  // made before the timing, as for the bare loop
    for (auto _ : state) {
        auto wav = amr_decode_to_wav(amr);
        benchmark::DoNotOptimize(wav);
    }
    reportClipFraction(state);
}
BENCHMARK(BM_AmrDecodeToWav)->Unit(benchmark::kMillisecond);

}  // namespace
